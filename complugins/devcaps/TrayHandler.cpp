/*
 * Keeps the table that ties printer bin numbers to tray values and names, and answers lookups in
 * both directions. Two lists feed the answers: m_bins, the mappings stored as a compressed,
 * CRC-checked image in the printer's driver data, and m_added, the bins reported by the device
 * capabilities or added by a caller. Queries load on demand through LoadIfNeeded, which compares
 * the stored CRC on each call, so a mapping written elsewhere is picked up by the next query.
 * Where both lists are searched, m_bins comes first. Against a data model, RefreshTrays first adds
 * media-type trays to the offered options, then RebuildTrayMappings drops mappings whose tray is
 * not offered.
 */
#include "complugins/devcaps/TrayHandler.h"

#include <algorithm>

#include "complugins/KDevmode.h"
#include "complugins/devcaps/CapabilityGroups.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/CabCompressedBuffer.h"

namespace traymap {

namespace {

// The CRC covers the image as if its first dword were zero: four zero bytes are fed in, then
// everything from offset 4. The result is therefore the same before and after MakeImage stores it
// in that dword, which lets ReadImage check an image without changing it. The image must hold at
// least 4 bytes, or the length passed on would wrap.
uint32_t ImageCrc(const ByteBuffer& image) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint32_t crc = Crc32::GetCrc(zero, 4, kTrayMappingSeed);
    return Crc32::GetCrc(image.data() + 4, image.size() - 4, crc);
}

}  // namespace

// Layout: CRC at 0, entry count at 4, mapping name at 8, version at 520, then the entries. Each
// entry is a bin WORD, a tray name at +2 and a bin name at +130. ReadImage uses these offsets as
// plain numbers, so a change to a field or its length has to be made in both functions.
ByteBuffer MakeImage(const CKString& mappingName, const std::vector<Entry>& entries) {
    ByteBuffer image;
    image.appendDword(0);
    image.appendDword(static_cast<uint32_t>(entries.size()));
    devcaps::AppendName(image, mappingName, kNameChars);
    image.appendDword(kVersion);
    for (const Entry& e : entries) {
        image.appendWord(e.bin);
        devcaps::AppendName(image, e.trayName, kTrayNameChars);
        devcaps::AppendName(image, e.binName, kBinNameChars);
    }
    // Comes last because the CRC covers every byte appended above; the zero dword at the start
    // only reserved its place.
    devcaps::WriteDword(image.getLpbyte(), ImageCrc(image));
    return image;
}

// On failure the entries are empty and mappingName is untouched, but crc is not a sign of success:
// after a CRC mismatch it holds the computed value.
bool ReadImage(const ByteBuffer& image, CKString& mappingName, std::vector<Entry>& entries, uint32_t& crc) {
    entries.clear();
    crc = 0;
    // The version first, then the entries against the size.
    if (image.size() < kHeaderSize || devcaps::ReadDword(image, 520) != kVersion) return false;
    const uint32_t n = devcaps::ReadDword(image, 4);
    // The product is taken in 64 bits so that a damaged count such as 0xFFFFFFFF cannot wrap to a
    // small number and pass. The subtraction cannot wrap, since the header size was checked first.
    if (static_cast<uint64_t>(n) * kEntrySize > image.size() - kHeaderSize) return false;
    crc = ImageCrc(image);
    if (crc != devcaps::ReadDword(image, 0)) return false;
    mappingName = devcaps::ReadName(image, 8, kNameChars);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = kHeaderSize + size_t(i) * kEntrySize;
        Entry e;
        e.bin = devcaps::ReadWord(image, at);
        e.trayName = devcaps::ReadName(image, at + 2, kTrayNameChars);
        e.binName = devcaps::ReadName(image, at + 130, kBinNameChars);
        entries.push_back(std::move(e));
    }
    return true;
}

}  // namespace traymap

namespace {

const char16_t* const kMappingsValue = u"TrayMappings";
const char16_t* const kMappingCrcValue = u"TrayMappingCRC";

// Cuts the name to 23 characters and zero-fills the rest, so the field always ends in a NUL: a
// name of 30 characters keeps its first 23.
void CopyName(char16_t (&field)[24], const CKString& name) {
    const size_t n = std::min<size_t>(static_cast<size_t>(name.GetLength()), 23);
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy(name.c_str(), name.c_str() + n, field);
}

bool ReadPrinterData(plat::PrinterHandle printer, const char16_t* name, ByteBuffer& out) {
    out.clear();
    uint32_t type = 0, needed = 0;
    // A sizing call with no buffer. Its result is ignored, as such a call normally reports failure
    // while giving the size; a needed size of 0 is taken as no value.
    Printer::GetPrinterDataExMandatoryWrapper(printer, plat::kPrinterDriverDataKey, name, &type, nullptr, 0, &needed);
    if (needed == 0) return false;
    out.resize(needed);
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, plat::kPrinterDriverDataKey, name, &type,
                                                   out.getLpbyte(), needed, &needed)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

TrayHandler::TrayHandler(ProductStringLoader* strings, AttributeBytesReader* devmodeReader,
                         plat::PrinterHandle printer, MSDeviceCapabilities* deviceCapabilities)
    : m_strings(strings), m_devmodeReader(devmodeReader), m_printer(printer),
      m_deviceCapabilities(deviceCapabilities) {}

TrayHandler::~TrayHandler() = default;

// Gives an empty name instead of an exception for a value that ValueId rejects.
CKString TrayHandler::CpssNameOf(int32_t trayValue) {
    try {
        return ValueId(static_cast<DataModelIds::tagValueEnum>(trayValue)).GetAsCpssString();
    } catch (const std::exception&) {
        return CKString();
    }
}

// Rereads the stored mappings only when the list is empty or the printer's CRC differs from the
// one last taken, so frequent calls cost one small read. With an invalid handle the list in memory
// stays as it is.
void TrayHandler::BuildTrayMappings() {
    if (!Printer::IsValidHandle(m_printer)) return;
    ByteBuffer crcBytes;
    const uint32_t stored =
        ReadPrinterData(m_printer, kMappingCrcValue, crcBytes) && crcBytes.size() >= 4 ? devcaps::ReadDword(crcBytes, 0)
                                                                                      : 0;
    if (!m_bins.empty() && stored == m_cachedCrc) return;
    ByteBuffer compressed, image;
    std::vector<traymap::Entry> entries;
    CKString name;
    uint32_t crc = 0;
    bool kept = false;
    if (ReadPrinterData(m_printer, kMappingsValue, compressed)) {
        try {
            CabCompressedBuffer::UncompressBuffer(compressed, image);
        } catch (const std::exception&) {
            image.clear();  // damaged: ignored
        }
        // The image must agree with its own CRC and with the separately stored one. While another
        // writer has stored a new image but not yet its CRC, the two differ and the list is left
        // empty; a later call tries again.
        kept = !image.empty() && traymap::ReadImage(image, name, entries, crc) && crc == stored;
    }
    m_bins.clear();
    if (!kept) {
        m_cachedCrc = 0;
        return;
    }
    m_cachedCrc = crc;
    m_mappingName = name;
    for (const traymap::Entry& e : entries) {
        _tag_InputBinRec r;
        r.bin = e.bin;
        // A tray name that is no known input tray value leaves the entry in the list, mapped to
        // automatic.
        r.trayValue = kAutomatic;
        try {
            const FeatureId tray(DataModelIds::FEATURE_INPUT_TRAY);
            if (ValueId::DoesValueIdExist(tray, e.trayName))
                r.trayValue = static_cast<int32_t>(ValueId(tray, e.trayName).GetValueEnum());
        } catch (const std::exception&) {
        }
        CopyName(r.name, e.binName);
        m_bins.push_back(r);
    }
}

// Resetting the flag makes the next LoadIfNeeded ask the device capabilities for the bins again.
void TrayHandler::ClearAddedTrayMappings() {
    m_binsLoaded = false;
    m_added.clear();
}

// A second call for the same bin replaces the first. Setting m_binsLoaded also keeps LoadIfNeeded
// from asking the device capabilities, so after this call the added list holds what callers put
// there until ClearAddedTrayMappings.
void TrayHandler::AddTrayMapping(int32_t trayValue, uint32_t bin, const CKString& name) {
    CKString text = name;
    if (text.IsEmpty() && m_strings) text = m_strings->GetStringForValue(trayValue);
    m_added[bin] = {trayValue, text};
    m_binsLoaded = true;
}

// The list is taken into memory before the write, so it is in use even when the handle is invalid
// and the result is false.
bool TrayHandler::UpdateTrayMappings(const CKString& name, const std::vector<_tag_InputBinRec>& list) {
    m_bins = list;
    m_mappingName = name;
    return WriteTrayMappings(name);
}

// True means that the handle was valid and the write was tried, not that the printer data holds
// the mappings.
bool TrayHandler::WriteTrayMappings(const CKString& name) {
    if (!Printer::IsValidHandle(m_printer)) return false;
    std::vector<traymap::Entry> entries;
    for (const _tag_InputBinRec& r : m_bins) {
        traymap::Entry e;
        e.bin = static_cast<uint16_t>(r.bin);
        // Trays are stored by name, not by number; BuildTrayMappings looks the name up again when
        // reading.
        e.trayName = CpssNameOf(r.trayValue);
        // The search stops at the end of the field, so a caller's name that fills all 24
        // characters without a NUL is still read within bounds.
        const char16_t* end = std::find(std::begin(r.name), std::end(r.name), u'\0');
        e.binName = CKString(r.name, static_cast<int>(end - std::begin(r.name)));
        entries.push_back(std::move(e));
    }
    const ByteBuffer image = traymap::MakeImage(name, entries);
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(image.data(), image.size(), compressed, -1);
    // Failures to write are not reported; the CRC goes last so that a reader
    // never takes a new CRC for the old image.
    Printer::SetPrinterDataExMandatoryWrapper(m_printer, plat::kPrinterDriverDataKey, kMappingsValue, plat::REG_BINARY,
                                              compressed.data(), compressed.getDword());
    ByteBuffer crc(image.data(), 4);
    Printer::SetPrinterDataExMandatoryWrapper(m_printer, plat::kPrinterDriverDataKey, kMappingCrcValue, plat::REG_DWORD,
                                              crc.data(), 4);
    // With the cached CRC equal to the stored one, the next BuildTrayMappings keeps this list. If
    // the CRC did not reach the printer, the two differ and the stored state replaces the list.
    m_cachedCrc = devcaps::ReadDword(image, 0);
    Printer::Invalidate1stLevelDevmodeCache(m_printer);
    m_mappingName = name;
    return true;
}

// The stored mappings are checked on every call, the device capabilities only until they have
// given a bin. m_loading stops a nested call from starting the capability query again while it
// runs.
void TrayHandler::LoadIfNeeded() {
    BuildTrayMappings();
    if (m_binsLoaded || m_loading || !Printer::IsValidHandle(m_printer) || !m_devmodeReader || !m_deviceCapabilities)
        return;
    m_loading = true;
    // The printer's bins as the device capabilities report them (from the
    // cache, or carried by the devmode).
    std::vector<MSDeviceCapabilities::BinRecordBytes> records;
    // Compared with E_FAIL rather than S_OK, because MSDeviceCapabilities also has a success code
    // of its own, 0x0004DC01.
    if (m_deviceCapabilities->GetInputBinDataCachedDeviceCapabilitiesVector(
            m_printer, dynamic_cast<KDevmode*>(m_devmodeReader), records) != E_FAIL) {
        // ReadBins takes a whole group block, so the records get its 8-byte header back: a zero in
        // place of the CRC, then the count. Three records of 56 bytes make 8 + 168 = 176 bytes.
        ByteBuffer block;
        block.appendDword(0);
        block.appendDword(static_cast<uint32_t>(records.size()));
        for (const auto& r : records) block.appendLpbyte(r.data(), r.size());
        for (const devcaps::BinRecord& r : devcaps::ReadBins(block)) {
            const bool listed = std::any_of(m_bins.begin(), m_bins.end(),
                                            [&](const _tag_InputBinRec& b) { return b.bin == r.bin; });
            // Only bins without a stored mapping are added, so a mapping is not doubled by the
            // printer's own report of the same bin.
            if (!listed) m_added[r.bin] = {r.trayValue, r.name};
        }
    }
    // With nothing added the flag stays false, and the next query asks again.
    m_binsLoaded = !m_added.empty();
    m_loading = false;
}

void TrayHandler::GetBinList(std::vector<_tag_InputBinRec>& out) {
    LoadIfNeeded();
    out = m_bins;
}

CKString TrayHandler::GetTrayMappingName() {
    LoadIfNeeded();
    // m_mappingName can outlive its list, since BuildTrayMappings clears the bins but not the
    // name; an empty list therefore answers with no name.
    return m_bins.empty() ? CKString() : m_mappingName;
}

// Looks at the stored mappings only: a bin known just from the device capabilities, say 7, gives
// "Unmapped (7)".
CKString TrayHandler::GetTrayMappingDebugText(uint32_t bin) {
    LoadIfNeeded();
    CKString text;
    for (const _tag_InputBinRec& r : m_bins) {
        if (r.bin != bin) continue;
        const char16_t* end = std::find(std::begin(r.name), std::end(r.name), u'\0');
        text.Format(u"\"%s\" (%d) is mapped to \"%s\"",
                    CKString(r.name, static_cast<int>(end - std::begin(r.name))).c_str(), static_cast<int32_t>(bin),
                    CpssNameOf(r.trayValue).c_str());
        return text;
    }
    text.Format(u"Unmapped (%d)", static_cast<int32_t>(bin));
    return text;
}

// Calls BuildTrayMappings instead of LoadIfNeeded, as bins from the device capabilities do not
// count as mappings.
bool TrayHandler::HasTrayMappings() {
    BuildTrayMappings();
    return !m_bins.empty();
}

// Returns 0 when no bin has the tray value. skipBinList leaves out the stored mappings and
// searches the added bins alone.
uint32_t TrayHandler::GetBinForTrayValue(int32_t trayValue, bool skipBinList) {
    LoadIfNeeded();
    if (!skipBinList)
        for (const _tag_InputBinRec& r : m_bins)
            if (r.trayValue == trayValue) return r.bin;
    for (const auto& [bin, mapping] : m_added)
        if (mapping.first == trayValue) return bin;
    return 0;
}

// Folds an unknown bin into automatic; callers that must tell the two apart use
// GetTrayValueEnumForBin, which returns kUnspecified.
int32_t TrayHandler::GetTrayValueForBin(uint32_t bin) {
    LoadIfNeeded();
    if (bin == kFormSourceBin) return kAutomatic;
    const int32_t v = GetTrayValueEnumForBin(bin);
    return v == kUnspecified ? kAutomatic : v;
}

int32_t TrayHandler::GetTrayValueEnumForBin(uint32_t bin) {
    LoadIfNeeded();
    for (const _tag_InputBinRec& r : m_bins)
        if (r.bin == bin) return r.trayValue;
    const auto it = m_added.find(bin);
    return it != m_added.end() ? it->second.first : kUnspecified;
}

bool TrayHandler::IsTrayValueSupported(int32_t trayValue) {
    if (trayValue == kAutomatic) return true;
    LoadIfNeeded();
    for (const _tag_InputBinRec& r : m_bins)
        if (r.trayValue == trayValue) return true;
    for (const auto& entry : m_added)
        if (entry.second.first == trayValue) return true;
    return false;
}

bool TrayHandler::IsBinSupported(uint32_t bin) {
    if (bin == kFormSourceBin) return true;
    LoadIfNeeded();
    for (const _tag_InputBinRec& r : m_bins)
        if (r.bin == bin) return true;
    return m_added.count(bin) != 0;
}

// Tries the sources in order: stored mapping, added bin, string loader, the value's display
// string, and last a fixed resource text. An added bin ends the search even if its name is empty.
CKString TrayHandler::GetBinNameForTrayValue(int32_t trayValue, bool skipBinList) {
    LoadIfNeeded();
    CKString name;
    if (!skipBinList)
        for (const _tag_InputBinRec& r : m_bins)
            if (r.trayValue == trayValue) {
                const char16_t* end = std::find(std::begin(r.name), std::end(r.name), u'\0');
                name = CKString(r.name, static_cast<int>(end - std::begin(r.name)));
            }
    if (!name.IsEmpty()) return name;
    for (const auto& [bin, mapping] : m_added)
        if (mapping.first == trayValue) return mapping.second;
    if (m_strings) {
        int32_t textOf = trayValue;
        const int32_t media = GetMediaTypeForTrayValue(trayValue);
        // A tray value that shares its name with a media type is shown with the media type's text.
        if (media != kUnspecified) textOf = media;
        name = m_strings->GetStringForValue(textOf);
        if (name.IsEmpty()) {
            try {
                name = ValueId(static_cast<DataModelIds::tagValueEnum>(textOf)).GetDisplayString();
            } catch (const std::exception&) {
            }
        }
    }
    return name.IsEmpty() ? TextResourceLoader::LoadStringW(2218) : name;
}

CKString TrayHandler::GetBinNameForBin(uint32_t bin) {
    LoadIfNeeded();
    // Bin 0 is not looked up, matching GetBinForTrayValue, which returns 0 for no bin; it gets the
    // fallback text.
    if (bin != 0) {
        for (const _tag_InputBinRec& r : m_bins)
            if (r.bin == bin) {
                const char16_t* end = std::find(std::begin(r.name), std::end(r.name), u'\0');
                return CKString(r.name, static_cast<int>(end - std::begin(r.name)));
            }
        const auto it = m_added.find(bin);
        if (it != m_added.end()) return it->second.second;
    }
    return TextResourceLoader::LoadStringW(2218);
}

// Tray and media type values are numbered apart, so they are matched through their common name.
bool TrayHandler::IsTrayValueAMediaTypeName(int32_t trayValue) {
    try {
        return ValueId::DoesValueIdExist(FeatureId(DataModelIds::FEATURE_MEDIA_TYPE), CpssNameOf(trayValue));
    } catch (const std::exception&) {
        return false;
    }
}

int32_t TrayHandler::GetMediaTypeForTrayValue(int32_t trayValue) {
    LoadIfNeeded();
    if (!IsTrayValueAMediaTypeName(trayValue)) return kUnspecified;
    const int32_t media = static_cast<int32_t>(
        ValueId(FeatureId(DataModelIds::FEATURE_MEDIA_TYPE), CpssNameOf(trayValue)).GetValueEnum());
    // Values from 11035 up are refused, the same limit as kFirstRunTimeValue below: 11034 is
    // returned, 11035 becomes kUnspecified.
    return media < 11035 ? media : kUnspecified;
}

// ---------------------------------------------------------------------------
// The model's trays
// ---------------------------------------------------------------------------

namespace {

// The list must not be empty: its first feature is read before the loop, which then pushes the
// others in order.
FeatureIdWithContext TrayPath(std::initializer_list<DataModelIds::tagFeatureEnum> features) {
    auto it = features.begin();
    FeatureIdWithContext path{FeatureId(*it)};
    for (++it; it != features.end(); ++it) path.PushFeature(FeatureId(*it));
    return path;
}

constexpr int32_t kFirstRunTimeValue = 11035;

}  // namespace

// Prefers the string loader's product data. Without it, an own copy is initialized from the
// printer once and kept for later calls.
bool TrayHandler::IsMediaTypeInTraysAllowed() {
    if (!m_strings) return false;
    if (ProductData* product = m_strings->GetProductDataPointer()) return product->IsMediaTypeInTraysAllowed();
    if (!m_ownProductData) {
        m_ownProductData = std::make_unique<ProductData>();
        m_ownProductData->Initialize(m_printer, CKString(), ProductData::eModelTypeQueueModelId, CKString());
    }
    return m_ownProductData->IsMediaTypeInTraysAllowed();
}

void TrayHandler::RebuildTrayMappings(ICapabilitiesIntegrator* capabilities) {
    ClearAddedTrayMappings();
    BuildTrayMappings();
    if (!capabilities) return;
    std::vector<ValueId> offered;
    capabilities->GetOptions(TrayPath({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_INPUT_TRAY}), offered);
    // Only the list in memory is shortened, not the printer data. Because m_cachedCrc is
    // unchanged, later BuildTrayMappings calls keep the shortened list as long as an entry remains
    // in it.
    m_bins.erase(std::remove_if(m_bins.begin(), m_bins.end(),
                                [&](const _tag_InputBinRec& r) {
                                    return std::none_of(offered.begin(), offered.end(), [&](const ValueId& v) {
                                        return static_cast<int32_t>(v.GetValueEnum()) == r.trayValue;
                                    });
                                }),
                 m_bins.end());
}

// Does nothing at all when the model supports the PCL paper source collection or the product does
// not allow media types in trays. Without a model the mappings are still rebuilt, but none are
// dropped.
void TrayHandler::RefreshTrays(ICapabilitiesIntegrator* capabilities) {
    if (capabilities &&
        capabilities->IsSupported(TrayPath({DataModelIds::FEATURE_PCL_PAPER_SOURCE_COL}), true, true))
        return;
    if (!IsMediaTypeInTraysAllowed()) return;
    if (capabilities) {
        std::vector<ValueId> mediaTypes, trays;
        capabilities->GetOptions(TrayPath({DataModelIds::FEATURE_KDRV_EFFECTIVE_COL, DataModelIds::FEATURE_MEDIA_COL,
                                           DataModelIds::FEATURE_MEDIA_TYPE}),
                                 mediaTypes);
        const FeatureId inputTray(DataModelIds::FEATURE_INPUT_TRAY);
        for (const ValueId& type : mediaTypes) {
            if (static_cast<int32_t>(type.GetValueEnum()) >= kFirstRunTimeValue) continue;
            const CKString name = CpssNameOf(static_cast<int32_t>(type.GetValueEnum()));
            // Only media types whose name is also an input tray value can be offered as trays.
            if (!name.IsEmpty() && ValueId::DoesValueIdExist(inputTray, name)) trays.emplace_back(inputTray, name);
        }
        if (!trays.empty()) {
            capabilities->AddOptionsCapability(
                TrayPath({DataModelIds::FEATURE_INPUT_TRAYS_COL, DataModelIds::FEATURE_TRAY_NAME}), trays, true);
            capabilities->AddOptionsCapability(
                TrayPath({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_INPUT_TRAY}), trays, true);
        }
    }
    // Has to follow the additions above: RebuildTrayMappings reads the media collection's input
    // tray options, and a mapping to a media-type tray not yet among them would be dropped.
    RebuildTrayMappings(capabilities);
}
