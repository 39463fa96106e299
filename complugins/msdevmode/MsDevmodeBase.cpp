/*
 * Builds, for one printer and one devmode, the list of feature rows that fit the driver's classes,
 * and translates option values between the devmode, model numbers, option keywords and option-item
 * selections. The constructor copies the applicable rows and picks a value table for each; almost
 * every later lookup goes through FindRow and then walks that table up to its row without a
 * display name. The public-field helpers use the same tables to read and write the DEVMODE fields.
 * Derived kinds supply the virtual get, set and support test, then prune the row list. The bin
 * functions are static and use none of this state.
 */
#include "complugins/msdevmode/MsDevmodeBase.h"

#include <strings.h>

#include <algorithm>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"

using plat::DevModeLayout;

MsDevmodeBase::DriverClasses MsDevmodeBase::DriverClasses::Query(PrinterHandle printer) {
    PrintDriver driver;
    DriverClasses c;
    c.pdl = driver.GetDriverCapability(printer, msdm::kPdlMask);
    c.color = driver.GetDriverCapability(printer, msdm::kColorMask);
    c.base = driver.GetDriverCapability(printer, msdm::kBaseMask);
    return c;
}

MsDevmodeBase::MsDevmodeBase(PrinterHandle printer, uint8_t* devmode, size_t length, const DriverClasses& classes)
    : m_hPrinter(printer), m_oClasses(classes) {
    // The qualified name states what happens anyway: during base construction an override in a
    // derived class would not run. The view refers to the caller's bytes, so the buffer must
    // outlive the accessor.
    MsDevmodeBase::AttachDevmode(devmode, length);
    // Masked again because the classes come from the caller and need not have been filled by
    // Query.
    const uint64_t base = classes.base & msdm::kBaseMask;
    m_bPostScriptUi = base == msdm::kBasePScript || base == msdm::kBaseXpsPsUi;
    m_vRows.reserve(37);
    for (const MsFeatureTableRow* row = msdm::FeatureTable(); row->feature; ++row) {
        if (!msdm::RowApplies(*row, classes.pdl, classes.color))
            continue;
        // The row is copied because its table pointer is replaced for this driver; the shared
        // feature table stays as it is. The pointer may be null, and the lookups below allow for
        // that.
        MsFeatureTableRow copy = *row;
        copy.values = msdm::ValueTableFor(row->feature, classes.pdl, classes.base);
        m_vRows.push_back(copy);
    }
}

MsDevmodeBase::~MsDevmodeBase() = default;

void MsDevmodeBase::AttachDevmode(uint8_t* devmode, size_t length) {
    m_oDevmode = plat::DevModeView(devmode, length);
    if (m_oDevmode.Size() >= DevModeLayout::kFullSize) {
        m_oDevmode.TerminateName(DevModeLayout::kDeviceName);
        m_oDevmode.TerminateName(DevModeLayout::kFormName);
    }
}

// The pointer leads into m_vRows, so it must not be kept across RemoveUnsupportedMsFeatures, which
// moves and drops rows.
const MsFeatureTableRow* MsDevmodeBase::FindRow(int32_t feature) const noexcept {
    for (const MsFeatureTableRow& row : m_vRows)
        if (row.feature == feature)
            return &row;
    return nullptr;
}

MsFeatureTableRow* MsDevmodeBase::FindRowForUpdate(int32_t feature) noexcept {
    return const_cast<MsFeatureTableRow*>(FindRow(feature));
}

// The extra row is left blank as the end mark, so n = 3 allocates four rows. The caller must give
// each of the first n rows a display name, or the walks stop early. Each table is its own heap
// object, so pointers handed out earlier stay good when more tables are added.
MsValueTableRow* MsDevmodeBase::AddValueTable(size_t n) {
    m_vBuiltTables.push_back(std::make_unique<std::vector<MsValueTableRow>>(n + 1, MsValueTableRow{}));
    return m_vBuiltTables.back()->data();
}

// Calls the pure virtual IsMsFeatureSupported, so it can't run from this class's constructor; the
// derived object must be ready to answer.
void MsDevmodeBase::RemoveUnsupportedMsFeatures() {
    const bool xps = (m_oClasses.pdl & msdm::kPdlXps) != 0;
    // The support answers are all worked out before the erase, so the virtual call sees the
    // complete row list. An XPS driver keeps the advanced rows whatever the answer is.
    const bool dropAdvanced = !IsMsFeatureSupported(FEAT_MS_ADV_PRINTING_FEATURES) && !xps;
    const bool dropNup = dropAdvanced && (m_oClasses.pdl & (msdm::kPdlHpgl2 | msdm::kPdlPclXl));
    // For a driver that is neither PostScript nor XPS this is false, and a negative-image row, if
    // there is one, stays.
    const bool dropNegative =
        (m_oClasses.pdl & (msdm::kPdlPostScript | msdm::kPdlXps)) && !IsMsFeatureSupported(FEAT_MS_PS_NEGATIVE_IMAGE);
    std::erase_if(m_vRows, [&](const MsFeatureTableRow& row) {
        switch (row.feature) {
            case FEAT_MS_INTERNAL_NUP:
            case FEAT_MS_INTERNAL_BOOKLET: return dropNup;
            case FEAT_MS_PAGE_ORDER:
            case FEAT_MS_ADV_PRINTING_FEATURES: return dropAdvanced;
            case FEAT_MS_PS_NEGATIVE_IMAGE: return dropNegative;
            default: return false;
        }
    });
}

// The default is decided by position, so reordering a value table changes it. A row without a
// table has no default to give and throws, while a missing row is reported through found.
int32_t MsDevmodeBase::GetMsOptionFeatureDefaultValue(int32_t feature, int32_t mode, bool& found) {
    const MsFeatureTableRow* row = FindRow(feature);
    found = row != nullptr;
    if (!row)
        return 0;
    if (!row->values)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    return ValueOf(row->values[0], mode);
}

int32_t MsDevmodeBase::GetMsOptionFeatureDefaultDmValue(int32_t feature, bool& found) {
    // Goes through the virtual function, so a kind that overrides the three-argument form changes
    // this result too.
    return GetMsOptionFeatureDefaultValue(feature, kPlatformValue, found);
}

int32_t MsDevmodeBase::GetMsOptionFeatureDefaultValueEnum(int32_t feature, bool& found) {
    return GetMsOptionFeatureDefaultValue(feature, kModelValue, found);
}

// Throws for a missing row but can return null for a row without a table; callers have to handle
// both.
const MsValueTableRow* MsDevmodeBase::GetDmValueTable_Helper(int32_t feature) const {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    return row->values;
}

int32_t MsDevmodeBase::GetFeatureValueFromIPrintCoreHelperValue_Helper(int32_t feature, const char* keyword,
                                                                       int32_t mode) const {
    if (!keyword)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    const MsValueTableRow* table = GetDmValueTable_Helper(feature);
    // Keywords match without regard to case, and rows that have none are skipped. A null table
    // ends the loop at once and so throws, unlike the selection helpers, which pass the value
    // through.
    for (const MsValueTableRow* r = table; r && r->displayName; ++r)
        if (r->optionKeyword && strcasecmp(r->optionKeyword, keyword) == 0)
            return ValueOf(*r, mode);
    KOVRA_THROW(ExceptionMicrosoftDevmodeValueMappingFailed, "");
}

const char* MsDevmodeBase::GetIPrintCoreHelperValueFromFeatureValue_Helper(int32_t feature, int32_t value,
                                                                           int32_t mode) const {
    const MsValueTableRow* table = GetDmValueTable_Helper(feature);
    for (const MsValueTableRow* r = table; r && r->displayName; ++r)
        if (ValueOf(*r, mode) == value && r->optionKeyword)
            return r->optionKeyword;
    KOVRA_THROW(ExceptionMicrosoftDevmodeValueMappingFailed, "");
}

int32_t MsDevmodeBase::GetFeatureValueFromOptitemSelValue_Helper(int32_t feature, int32_t sel, int32_t mode) const {
    const MsValueTableRow* table = GetDmValueTable_Helper(feature);
    // Without a table the selection number itself serves as the value, in either mode.
    if (!table)
        return sel;
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (r->selIndex == sel)
            return ValueOf(*r, mode);
    KOVRA_THROW(ExceptionMicrosoftDevmodeValueMappingFailed, "");
}

int32_t MsDevmodeBase::GetOptitemSelValueFromFeatureValue_Helper(int32_t feature, int32_t value, int32_t mode) const {
    const MsValueTableRow* table = GetDmValueTable_Helper(feature);
    if (!table)
        return value;
    // The first match wins, so rows sharing a value don't round-trip: if selections 0 and 2 both
    // hold value 1, selection 2 gives 1, and 1 gives back 0.
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (ValueOf(*r, mode) == value)
            return r->selIndex;
    KOVRA_THROW(ExceptionMicrosoftDevmodeValueMappingFailed, "");
}

int32_t MsDevmodeBase::GetValueEnumFromMsDmValue_Helper(int32_t feature, int32_t platformValue) const noexcept {
    const MsFeatureTableRow* row = FindRow(feature);
    const MsValueTableRow* table = row ? row->values : nullptr;
    if (!table)
        return platformValue;
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (r->platformValue == platformValue)
            return r->modelValue;
    // An unknown platform value is read as the first row's model number, so reading a foreign
    // devmode can't fail here. The original value is lost in the result.
    return table[0].modelValue;
}

// Stricter than the opposite direction: a model number absent from the table throws, so no
// substitute gets written to a devmode. A feature with no row or no table passes its number
// through.
int32_t MsDevmodeBase::GetMsDmValueFromValueEnum_Helper(int32_t feature, int32_t modelValue) const {
    const MsFeatureTableRow* row = FindRow(feature);
    const MsValueTableRow* table = row ? row->values : nullptr;
    if (!table)
        return modelValue;
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (r->modelValue == modelValue)
            return r->platformValue;
    KOVRA_THROW(ExceptionMicrosoftDevmodeValueMappingFailed, "");
}

namespace {

// Where a feature lives in the public DEVMODE: a signed 16-bit field, or 32 bits when dword is
// set. The bits are the dmFields flags to raise on a write.
struct PublicField {
    size_t offset;
    bool dword;
    uint32_t bits;
    bool writable;
};

// The public field of features 3 to 18 (8 is handled apart).
PublicField FieldOf(int32_t feature) noexcept {
    switch (feature) {
        case FEAT_MS_ORIENTATION: return {DevModeLayout::kOrientation, false, DM_ORIENTATION, true};
        case FEAT_MS_SCALE: return {DevModeLayout::kScale, false, DM_SCALE, true};
        case FEAT_MS_COPIES: return {DevModeLayout::kCopies, false, DM_COPIES, true};
        case FEAT_MS_COLLATION: return {DevModeLayout::kCollate, false, DM_COLLATE, true};
        case FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE: return {DevModeLayout::kDefaultSource, false, DM_DEFAULTSOURCE, true};
        case FEAT_MS_COLOR_MODE: return {DevModeLayout::kColor, false, DM_COLOR, true};
        case FEAT_MS_INTERNAL_SIDES_IMAGED: return {DevModeLayout::kDuplex, false, DM_DUPLEX, true};
        case FEAT_MS_TRUE_TYPE_OPTION: return {DevModeLayout::kTTOption, false, DM_TTOPTION, true};
        // The three paper fields can be read here but not set; the setter throws on them before it
        // would use the zero bits.
        case FEAT_MS_INTERNAL_PAPER_SIZE: return {DevModeLayout::kPaperSize, false, 0, false};
        case FEAT_MS_INTERNAL_PAPER_WIDTH: return {DevModeLayout::kPaperWidth, false, 0, false};
        case FEAT_MS_INTERNAL_PAPER_LENGTH: return {DevModeLayout::kPaperLength, false, 0, false};
        case FEAT_MS_ICM_METHOD: return {DevModeLayout::kICMMethod, true, DM_ICMMETHOD, true};
        case FEAT_MS_ICM_INTENT: return {DevModeLayout::kICMIntent, true, DM_ICMINTENT, true};
        case FEAT_MS_INTERNAL_MEDIA_TYPE: return {DevModeLayout::kMediaType, true, DM_MEDIATYPE, true};
        case FEAT_MS_INTERNAL_DITHER_TYPE: return {DevModeLayout::kDitherType, true, DM_DITHERTYPE, true};
        // Resolution also lands here, as it spans two fields. Both callers test for it before
        // using the offset, since offset 0 is no real answer.
        default: return {0, false, 0, false};
    }
}

}  // namespace

int32_t MsDevmodeBase::GetPublicDmFeatureValue_Helper(plat::DevModeView devmode, int32_t feature, int32_t mode,
                                                      bool* found) const {
    if (!HasPublicField(feature)) {
        if (!found)
            KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
        *found = false;
        return 0;
    }
    if (found)
        *found = true;
    int32_t value;
    if (feature == FEAT_MS_RESOLUTION) {
        // Packs both resolutions into one number, print quality in the high word: 600 by 1200
        // gives 600 * 65536 + 1200 = 39322800. A negative quality such as -4 makes the whole value
        // negative.
        value = static_cast<int32_t>(uint32_t(devmode.Word(DevModeLayout::kPrintQuality)) << 16 |
                                     devmode.Word(DevModeLayout::kYResolution));
    } else {
        const PublicField f = FieldOf(feature);
        // 16-bit fields are sign-extended. dmFields isn't consulted, so the stored value is
        // returned even when its flag is clear.
        value = f.dword ? static_cast<int32_t>(devmode.Dword(f.offset)) : devmode.Short(f.offset);
    }
    return mode == kModelValue ? GetValueEnumFromMsDmValue_Helper(feature, value) : value;
}

void MsDevmodeBase::SetPublicDmFeatureValue_Helper(plat::DevModeView devmode, int32_t feature, int32_t value,
                                                   int32_t mode) const {
    const PublicField f = FieldOf(feature);
    if (feature != FEAT_MS_RESOLUTION && !f.writable)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    // Converted before the scale test below, so an unknown model number throws even where the
    // write would be skipped.
    const int32_t platformValue = mode == kModelValue ? GetMsDmValueFromValueEnum_Helper(feature, value) : value;
    // For these two driver classes a scale write is silently ignored: neither the field nor its
    // flag changes.
    if (feature == FEAT_MS_SCALE && (m_oClasses.pdl & (msdm::kPdlHpgl2 | msdm::kPdlPclXl)))
        return;
    if (feature == FEAT_MS_RESOLUTION) {
        // Undoes the packing of the getter: 39322800 splits into 600 and 1200. Both flags are
        // raised together because both fields were written.
        devmode.SetWord(DevModeLayout::kPrintQuality, static_cast<uint16_t>(uint32_t(platformValue) >> 16));
        devmode.SetWord(DevModeLayout::kYResolution, static_cast<uint16_t>(platformValue & 0xFFFF));
        devmode.SetFields(devmode.Fields() | DM_PRINTQUALITY | DM_YRESOLUTION);
        return;
    }
    if (f.dword)
        devmode.SetDword(f.offset, static_cast<uint32_t>(platformValue));
    else
        devmode.SetShort(f.offset, static_cast<int16_t>(platformValue));
    // The flag tells the driver that the field holds a meaningful value; the OR keeps the flags
    // already set for other fields.
    devmode.SetFields(devmode.Fields() | f.bits);
}

std::vector<int16_t> MsDevmodeBase::GetSupportedBins(PrinterHandle printer) {
    std::vector<int16_t> bins;
    try {
        MSDeviceCapabilities capabilities;
        capabilities.Initialize(printer, false, 0, 0, false);
        std::vector<uint16_t> ids;
        if (capabilities.GetInputBinIdCachedDeviceCapabilitiesVector(printer, nullptr, ids) != E_FAIL)
            for (uint16_t id : ids)
                bins.push_back(static_cast<int16_t>(id));
    } catch (const KovraException&) {
        // A throw may come after some ids were added; clearing them makes the platform query below
        // run instead of returning a partial list.
        bins.clear();
    }
    if (bins.empty() && printer)
        bins = GetPlatformBins(printer);
    return bins;
}

std::vector<int16_t> MsDevmodeBase::GetPlatformBins(PrinterHandle printer) {
    constexpr uint16_t kDcBins = 6;
    plat::PrinterInfo info;
    // Level 5 is the printer information that carries the printer and port names needed below.
    if (plat::GetPrinter(printer, 5, info) != plat::ERROR_SUCCESS)
        return {};
    // The call comes back into this plug-in's devmode handling, which
    // leaves a devmode with the marker media type alone.
    const std::vector<uint8_t> query = CreateBinQueryDevmode();
    // With no output buffer the call returns just the number of bins; zero or a negative result
    // ends the query with an empty list.
    const int32_t count = plat::DeviceCapabilitiesW(info.printerName, info.portName, kDcBins, nullptr, 0,
                                                    query.data(), query.size());
    if (count <= 0)
        return {};
    std::vector<uint16_t> words(static_cast<size_t>(count));
    // The buffer length is passed in bytes, so four bins make 8.
    const int32_t written = plat::DeviceCapabilitiesW(info.printerName, info.portName, kDcBins, words.data(),
                                                      words.size() * sizeof(uint16_t), query.data(), query.size());
    if (written <= 0)
        return {};
    std::vector<int16_t> bins;
    // The two calls can disagree. If the first said 3 and the second says 5, only the 3 words held
    // are read; if it says 2, the unfilled third is left out.
    for (size_t i = 0; i < std::min(words.size(), static_cast<size_t>(written)); ++i)
        bins.push_back(static_cast<int16_t>(words[i]));
    return bins;
}

std::vector<uint8_t> MsDevmodeBase::CreateBinQueryDevmode() {
    std::vector<uint8_t> devmode(DevModeLayout::kFullSize, 0);
    plat::DevModeView view(devmode.data(), devmode.size());
    view.SetWord(DevModeLayout::kSpecVersion, DevModeLayout::kSpecVersionValue);
    // The size covers the public part alone; the driver-extra length stays zero, so no private
    // data is announced.
    view.SetWord(DevModeLayout::kSize, DevModeLayout::kFullSize);
    view.SetFields(DM_MEDIATYPE);
    view.SetDword(DevModeLayout::kMediaType, kBinQueryMediaType);
    return devmode;
}

bool MsDevmodeBase::IsDevmodeMediaTypeUnset(const uint8_t* devmode, size_t length) noexcept {
    if (!devmode)
        return false;
    // The cast only satisfies the view's constructor; nothing is written. A buffer too short to
    // hold the media type reads as 0, which isn't the marker, and gives false.
    return plat::DevModeView(const_cast<uint8_t*>(devmode), length).Dword(DevModeLayout::kMediaType) ==
           kBinQueryMediaType;
}
