/*
 * Lets callers work in model values while an accessor stores the settings in the devmode, and
 * keeps linked settings in step: paper number, dimensions and form name, or the two colour
 * features. GetMsFeatureSettingsList gathers the current values and feeds both the settings hash
 * and the copy from another mapper. UpdatePersistentAttributesInDevmode rebuilds the attributes
 * kept through KDevmode and writes them back. The accessor is required, but the KDevmode and the
 * services may be null, and the steps that depend on them then use a fallback. AttachDevmode moves
 * accessor and KDevmode to a new buffer together.
 */
#include "complugins/msdevmode/MsDevmodeValueMapper.h"

#include "complugins/KDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "netio/discovery/NetworkInterfaces.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/PersistentAttributes.h"

using plat::DevModeLayout;

namespace {
constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr int32_t kMonochromeCustom = 5972;
constexpr int32_t kMonochromeGrayscale = 5971;
constexpr int32_t kColorValue = 5970;
constexpr int32_t kTonerSaver = 150;
constexpr int32_t kTonerSaverStandard = 7060;

// The first entry of a row's value table serves as its default; a row without a table gives 0.
int32_t DefaultOf(const MsFeatureTableRow& row) { return row.values ? row.values[0].modelValue : 0; }

// Writes the low byte first whatever the host's byte order, so hashed bytes do not depend on it:
// 5970 (0x1752) becomes 52 17 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

MsDevmodeValueMapper::MsDevmodeValueMapper(MsDevmodeBase* accessor, KDevmode* kdevmode,
                                           ApplicationFeatureServicesBase* services)
    : m_pAccessor(accessor), m_pKDevmode(kdevmode), m_pServices(services) {
    if (!m_pAccessor)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
}

MsDevmodeValueMapper::~MsDevmodeValueMapper() = default;

int32_t MsDevmodeValueMapper::GetMsOptionFeatureDefaultDmValue(int32_t feature, bool& found) {
    return m_pAccessor->GetMsOptionFeatureDefaultDmValue(feature, found);
}

int32_t MsDevmodeValueMapper::GetMsOptionFeatureDefaultValueEnum(int32_t feature, bool& found) {
    return m_pAccessor->GetMsOptionFeatureDefaultValueEnum(feature, found);
}

int32_t MsDevmodeValueMapper::GetMsFeatureValue(int32_t feature) {
    return m_pAccessor->GetMsFeatureValue(feature, MsDevmodeBase::kModelValue);
}

void MsDevmodeValueMapper::SetMsPaperSize(int32_t type, int16_t paperSize, int16_t width, int16_t length,
                                          const std::u16string& formName) {
    SetMsPaperSizeFeaturesCurrentValues(type, paperSize, width, length, formName, true);
}

void MsDevmodeValueMapper::SetMsPaperSizeFeaturesCurrentValues(int32_t type, int16_t paperSize, int16_t width,
                                                               int16_t length, const std::u16string& formName,
                                                               bool reconcile) {
    // Paper number 0 needs both dimensions. Any other number takes both or neither: (9, 0, 0)
    // passes, while (9, 2100, 0) raises.
    const bool usable = paperSize == 0 ? (width != 0 && length != 0) : ((width == 0) == (length == 0));
    if (!usable)
        KOVRA_THROW(ExceptionInvalidPaperSizeData, "");
    // A name of exactly kNameChars characters is refused too, since it would leave no room for the
    // terminating null.
    if (formName.size() >= DevModeLayout::kNameChars)
        KOVRA_THROW(ExceptionInvalidFormName, "");
    plat::DevModeView dm = m_pAccessor->GetDevmode();
    const uint32_t fields = dm.Fields();
    // DMPAPER_USER alone does not count as custom; both dimension bits must be set as well.
    const bool customNow = dm.Short(DevModeLayout::kPaperSize) == DMPAPER_USER && (fields & kSizeBits) == kSizeBits;
    if (customNow || type == kPageSizeTypeCustom) {
        dm.SetShort(DevModeLayout::kPaperSize, DMPAPER_USER);
        dm.SetShort(DevModeLayout::kPaperWidth, width);
        dm.SetShort(DevModeLayout::kPaperLength, length);
        dm.SetName(DevModeLayout::kFormName, u"");
        // A custom size is described by its dimensions alone, so the bits for form name and paper
        // number are cleared to stop a driver from using those fields.
        dm.SetFields((fields | kSizeBits) & ~(DM_FORMNAME | DM_PAPERSIZE));
    } else {
        // The old number must be read before it is overwritten, because the form name is touched
        // only when the number changes.
        const int16_t old = dm.Short(DevModeLayout::kPaperSize);
        dm.SetShort(DevModeLayout::kPaperSize, paperSize);
        dm.SetShort(DevModeLayout::kPaperLength, length);
        dm.SetShort(DevModeLayout::kPaperWidth, width);
        uint32_t f = fields | DM_PAPERSIZE;
        // Here the dimensions count together with the number, so both bits are set. A form name
        // left from another paper would contradict them and is dropped.
        if (type == kPageSizeTypeStandardWithDimensions) {
            f |= kSizeBits;
            if (old != paperSize) {
                dm.SetName(DevModeLayout::kFormName, u"");
                f &= ~DM_FORMNAME;
            }
        } else if (old != paperSize) {
            f &= ~kSizeBits;
            dm.SetName(DevModeLayout::kFormName, formName);
            f |= DM_FORMNAME;
        }
        dm.SetFields(f);
    }
    if (reconcile)
        ReconcilePaperSize();
}

// True only if the product supports custom halftoning and the toner saver is stored with its
// standard value. A missing service, product, KDevmode or stored option gives false.
bool MsDevmodeValueMapper::UsesCustomMonochrome() {
    ProductData* product = m_pServices ? m_pServices->GetProductData() : nullptr;
    if (!product || !m_pKDevmode || !product->DoesDriverSupportPCL5CustomHalftoning())
        return false;
    bool found = false;
    const int32_t tonerSaver = m_pKDevmode->GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kTonerSaver), &found);
    return found && tonerSaver == kTonerSaverStandard;
}

// The linked feature is written through the accessor and not through this method, so the two
// colour features cannot trigger each other endlessly. With custom monochrome in use, 5971 for the
// colour mode stores 5971 there and 5972 as the printing mode. Setting the printing mode to 5972
// stores 5971 as the colour mode.
void MsDevmodeValueMapper::SetMsFeatureValue(int32_t feature, int32_t modelValue) {
    m_pAccessor->SetMsFeatureValue(feature, modelValue, MsDevmodeBase::kModelValue);
    if (feature == FEAT_MS_COLOR_MODE && m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE)) {
        // A monochrome job of a driver with its own halftoning prints with
        // the custom monochrome mode while the toner saver is standard.
        if (modelValue != kColorValue && UsesCustomMonochrome())
            modelValue = kMonochromeCustom;
        m_pAccessor->SetMsFeatureValue(FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE, modelValue,
                                       MsDevmodeBase::kModelValue);
    } else if (feature == FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE && m_pAccessor->HasMsFeature(FEAT_MS_COLOR_MODE)) {
        m_pAccessor->SetMsFeatureValue(FEAT_MS_COLOR_MODE,
                                       modelValue == kMonochromeCustom ? kMonochromeGrayscale : modelValue,
                                       MsDevmodeBase::kModelValue);
    }
}

// Both must be given the same buffer, or feature values and stored attributes would describe
// different devmodes.
void MsDevmodeValueMapper::AttachDevmode(uint8_t* devmode, size_t length) {
    m_pAccessor->AttachDevmode(devmode, length);
    if (m_pKDevmode)
        m_pKDevmode->LoadFromDevmode(devmode, length, true);
}

// Returns false when the paper source had to be replaced by kFormSourceBin. Without services no
// other source can be confirmed, so any other value is replaced.
bool MsDevmodeValueMapper::ValidateDefaultSource() {
    plat::DevModeView dm = m_pAccessor->GetDevmode();
    const int16_t source = dm.Short(DevModeLayout::kDefaultSource);
    if (source == MsDevmodeBase::kFormSourceBin)
        return true;
    // The cast through uint16_t prevents sign extension: a stored -1 is looked up as 65535, not
    // 4294967295.
    if (m_pServices && m_pServices->IsBinSupported(static_cast<uint32_t>(static_cast<uint16_t>(source))))
        return true;
    dm.SetShort(DevModeLayout::kDefaultSource, MsDevmodeBase::kFormSourceBin);
    return false;
}

// Works on the raw buffer through a static function, so it needs no KDevmode object.
void MsDevmodeValueMapper::ReconcilePaperSize() {
    const plat::DevModeView dm = m_pAccessor->GetDevmode();
    KDevmode::ReconcilePaperSizeWithForms(m_pAccessor->GetPrinter(), dm.Bytes(), dm.Length(), m_pServices);
}

// The pairs follow the order of the accessor's rows, and ComputeDevmodeSettingsHash depends on
// that order. Orientation, scale, copies and the TrueType option are left out, so a change in one
// of them does not alter the pairs.
std::vector<MsDevmodeValueMapper::Setting> MsDevmodeValueMapper::GetMsFeatureSettingsList(const ProductData* product) {
    const bool lumtar = product && product->GetControllerFamily() == kControllerFamilyLumtar;
    const bool oneCopy = m_pAccessor->GetDevmode().Short(DevModeLayout::kCopies) == 1;
    std::vector<Setting> list;
    for (const MsFeatureTableRow& row : m_pAccessor->GetApplicableRows()) {
        switch (row.feature) {
            case FEAT_MS_ORIENTATION:
            case FEAT_MS_SCALE:
            case FEAT_MS_COPIES:
            case FEAT_MS_TRUE_TYPE_OPTION: continue;
            case FEAT_MS_COLLATION:
                // Collation means nothing for a single copy, so it is listed then only for the
                // Lumtar family.
                if (!lumtar && oneCopy)
                    continue;
                break;
            default: break;
        }
        int32_t value;
        // Only these two exceptions become defaults; any other leaves the method and no list is
        // returned.
        try {
            value = GetMsFeatureValue(row.feature);
        } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
            value = DefaultOf(row);  // an unknown private layout reads as the defaults
        } catch (const ExceptionMicrosoftFeatureNotFound&) {
            value = DefaultOf(row);  // a feature this driver keeps nowhere
        }
        list.emplace_back(row.feature, value);
    }
    return list;
}

// Hashes in two steps: first the feature and value pairs, 8 bytes each, then a 16-byte block of
// that result and three KDevmode hashes. Changing the order or width of any part changes every
// hash computed.
uint32_t MsDevmodeValueMapper::ComputeDevmodeSettingsHash(const ProductData* product) {
    const std::vector<Setting> list = GetMsFeatureSettingsList(product);
    std::vector<uint8_t> pairs(list.size() * 8);
    for (size_t i = 0; i < list.size(); ++i) {
        PutLe32(&pairs[8 * i], static_cast<uint32_t>(list[i].first));
        PutLe32(&pairs[8 * i + 4], static_cast<uint32_t>(list[i].second));
    }
    uint8_t block[16];
    PutLe32(block, Hash32::GetHash32(pairs.data(), pairs.size()));
    // Without a KDevmode these three slots hold 0, so the hash rests on the feature settings
    // alone.
    PutLe32(block + 4, m_pKDevmode ? m_pKDevmode->GetStoredSettingsHash() : 0);
    PutLe32(block + 8, m_pKDevmode ? m_pKDevmode->GetCommonConfigurationHash() : 0);
    PutLe32(block + 12, m_pKDevmode ? m_pKDevmode->GetPersistentAttributesHash() : 0);
    return Hash32::GetHash32(block, sizeof block);
}

void MsDevmodeValueMapper::CopyMsFeatureValuesFrom(MsDevmodeValueMapper& other, const ProductData* product) {
    // The list comes from this object and is complete before the first write. It decides which
    // features are copied; the values come from the other mapper.
    for (const Setting& s : GetMsFeatureSettingsList(product)) {
        // Paper size features are left out by number range, so the enumerators between these two
        // must remain paper features.
        if (s.first >= FEAT_MS_INTERNAL_PAPER_SIZE && s.first <= FEAT_MS_INTERNAL_PAPER_LENGTH)
            continue;
        SetMsFeatureValue(s.first, other.GetMsFeatureValue(s.first));
    }
}

// Returns false without a KDevmode, without stored persistent attributes, or when the new state is
// too large. The paper size is reconciled in every case, since that comes first.
bool MsDevmodeValueMapper::UpdatePersistentAttributesInDevmode(MSDeviceCapabilities* capabilities,
                                                               ProductData* product,
                                                               SavedDataModelInformation* workflow,
                                                               void* printer) {
    ReconcilePaperSize();
    if (!m_pKDevmode)
        return false;
    const ByteBuffer* stored = m_pKDevmode->GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES);
    if (!stored || stored->empty())
        return false;
    AttributeBytesRawList storedList;
    PersistentAttributes(*stored, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), storedList);
    // The user's preferences of the printer's controller family as they are
    // stored now: the pass codes and the name preferences.
    UserPreferenceVerticalFeature preferences(product ? product->GetControllerFamily() : 0);
    // The stored properties are the starting point, and BuildUserPreferenceAttributes updates them
    // in place. The list is moved from, so storedList must not be used after this.
    AttributeBytesIndexedList refreshed(std::move(storedList));
    preferences.BuildUserPreferenceAttributes(refreshed, workflow, printer);
    AttributeBytesRawList documentProperties;
    documentProperties.ImportFromIndexedList(refreshed);
    m_pKDevmode->SetStringAttribute(KDM_ATTR_USER_PREFERENCES, preferences.GetLoginName());
    const std::vector<_NetworkAttributes> interfaces = NetworkInterfaces::GetInterfaces();
    // Takes the address of the first interface reported, or an empty string when there is none.
    m_pKDevmode->SetStringAttribute(KDM_ATTR_NETWORK_INTERFACE,
                                    interfaces.empty() ? CKString() : interfaces.front().m_csIPAddress);
    // The new state starts empty and receives two name spaces: the document properties and the
    // device capabilities.
    AttributeBytesNameSpaces nameSpaces;
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), documentProperties);
    AttributeBytesRawList deviceCapabilities;
    AttributeBytesNameSpacesId capabilitiesNameSpace = PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId();
    // Without capabilities the list stays empty, but its name space is still set below.
    if (capabilities)
        capabilities->ExportSettings(capabilitiesNameSpace, deviceCapabilities);
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), deviceCapabilities);
    ByteBuffer state;
    PersistentAttributes(nameSpaces).GetPersistentAttributesState(state);
    // The size is checked before the attribute is replaced, so an oversized state leaves the
    // stored one as it was and nothing is written to the OEM block.
    if (state.size() > KDevmode::kMaximumPersistentAttributesSize)
        return false;
    m_pKDevmode->SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state);
    return m_pKDevmode->WriteAttributesToOemBlock(false);
}
