#pragma once
// TrayHandler: the mapping between the printer's paper bins and the data
// model's input-tray values for one printer.
//
// The mapping set a user or administrator sets up is printer data of the
// queue, so every process that opens the printer sees it: "TrayMappings"
// holds the image below in compressed-buffer form, "TrayMappingCRC" (a
// DWORD) its CRC. Another process's change is noticed through the CRC on
// the next BuildTrayMappings.
//
// Image (docs/formats.md, "Tray mappings"), little-endian, 524 + 178 N bytes:
//   0 CRC, 4 N, 8 mapping name (256 UTF-16 units), 520 version 1,
//   then per entry: bin (WORD), the tray value's CPSS name (64 units), the
//   bin name (24 units); names NUL-terminated within their fields.
// The CRC is that of the whole image with its CRC field 0, continued from
// kTrayMappingSeed. An image of another version, one whose entries do not
// fit its length, or whose CRC does not match is ignored.
//
// Bins the stored set lacks are added at run time (AddTrayMapping).
// Used on the data model's thread.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/handlers/InputBinRec.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class AttributeBytesReader;
class ICapabilitiesIntegrator;
class MSDeviceCapabilities;
class ProductData;
class ProductStringLoader;

namespace traymap {

inline constexpr uint32_t kTrayMappingSeed = 0x4B54524D;
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 524;
inline constexpr size_t kEntrySize = 178;
inline constexpr size_t kNameChars = 256, kTrayNameChars = 64, kBinNameChars = 24;

struct Entry {
    uint16_t bin = 0;
    CKString trayName;  // CPSS name of the tray value
    CKString binName;
};

ByteBuffer MakeImage(const CKString& mappingName, const std::vector<Entry>& entries);
// The entries and name of a valid image (version 1, entries within its
// size, CRC matching); false otherwise. `crc` receives the computed CRC.
bool ReadImage(const ByteBuffer& image, CKString& mappingName, std::vector<Entry>& entries, uint32_t& crc);

}  // namespace traymap

class TrayHandler {
public:
    static constexpr int32_t kAutomatic = 7165;
    static constexpr int32_t kUnspecified = 5001;
    static constexpr uint32_t kFormSourceBin = 15;

    TrayHandler(ProductStringLoader* strings, AttributeBytesReader* devmodeReader, plat::PrinterHandle printer,
                MSDeviceCapabilities* deviceCapabilities);
    virtual ~TrayHandler();

    // Brings the bin list in line with the stored mapping set.
    void BuildTrayMappings();
    // Drops the added mappings, re-reads the stored set and keeps only bins
    // whose tray the model offers (input-tray in media-col; without a model
    // every bin stays).
    void RebuildTrayMappings(ICapabilitiesIntegrator* capabilities);
    // Offers the model's vocabulary media types that name an input tray as
    // trays as well (tray-name of input-trays-col, input-tray of media-col),
    // then rebuilds the mappings. Nothing on a device that has the PCL
    // paper-source collection or whose product keeps media types out of
    // trays.
    void RefreshTrays(ICapabilitiesIntegrator* capabilities);
    bool IsMediaTypeInTraysAllowed();
    void ClearAddedTrayMappings();
    void AddTrayMapping(int32_t trayValue, uint32_t bin, const CKString& name);
    bool UpdateTrayMappings(const CKString& name, const std::vector<_tag_InputBinRec>& list);
    bool WriteTrayMappings(const CKString& name);

    void GetBinList(std::vector<_tag_InputBinRec>& out);
    CKString GetTrayMappingName();
    CKString GetTrayMappingDebugText(uint32_t bin);
    bool HasTrayMappings();
    uint32_t GetBinForTrayValue(int32_t trayValue, bool skipBinList);
    int32_t GetTrayValueForBin(uint32_t bin);
    int32_t GetTrayValueEnumForBin(uint32_t bin);
    bool IsTrayValueSupported(int32_t trayValue);
    bool IsBinSupported(uint32_t bin);

    // Names: the mapped bin's name, else the product string of the tray
    // value, else "Printer Auto Select".
    CKString GetBinNameForBin(uint32_t bin);
    CKString GetBinNameForTrayValue(int32_t trayValue, bool skipBinList);
    // The media-type value of a tray named like a vocabulary media type,
    // else unspecified.
    int32_t GetMediaTypeForTrayValue(int32_t trayValue);
    static bool IsTrayValueAMediaTypeName(int32_t trayValue);

    uint32_t GetCachedCrc() const noexcept { return m_cachedCrc; }

private:
    void LoadIfNeeded();
    static CKString CpssNameOf(int32_t trayValue);

    std::map<uint32_t, std::pair<int32_t, CKString>> m_added;
    std::vector<_tag_InputBinRec> m_bins;
    ProductStringLoader* m_strings;
    AttributeBytesReader* m_devmodeReader;
    plat::PrinterHandle m_printer;
    MSDeviceCapabilities* m_deviceCapabilities;
    bool m_binsLoaded = false;
    bool m_loading = false;
    uint32_t m_cachedCrc = 0;
    CKString m_mappingName;
    std::unique_ptr<ProductData> m_ownProductData;  // when the string loader has none
};
