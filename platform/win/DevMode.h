#pragma once
// The platform's public devmode (DEVMODEW) as bytes: its 220-byte layout,
// the DM_* field bits, and a view that reads and writes the fields one by one
// (little-endian) over a caller's buffer of known length. A devmode crosses
// every boundary here as bytes plus length, never as a C++ struct; the
// layout is described in docs/formats.md ("Public devmode").
//
// The view never reaches past the length it was given: a field that does not
// lie wholly inside reads as 0 and is not written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#ifndef KOVRA_DEVMODE_FIELDS_DEFINED
#define KOVRA_DEVMODE_FIELDS_DEFINED
// dmFields bits.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_SCALE = 0x00000010;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr uint32_t DM_COLOR = 0x00000800;
inline constexpr uint32_t DM_DUPLEX = 0x00001000;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr uint32_t DM_TTOPTION = 0x00004000;
inline constexpr uint32_t DM_COLLATE = 0x00008000;
inline constexpr uint32_t DM_FORMNAME = 0x00010000;
inline constexpr uint32_t DM_LOGPIXELS = 0x00020000;
inline constexpr uint32_t DM_NUP = 0x00000040;
inline constexpr uint32_t DM_ICMMETHOD = 0x00800000;
inline constexpr uint32_t DM_ICMINTENT = 0x01000000;
inline constexpr uint32_t DM_MEDIATYPE = 0x02000000;
inline constexpr uint32_t DM_DITHERTYPE = 0x04000000;

// The fields a device-capabilities DC_FIELDS answer names: paper size,
// length, width, copies, colour, duplex, collate, form name, media type.
inline constexpr uint32_t DC_FIELDS_ANSWER = 0x0201990E;

// dmICMMethod values.
inline constexpr uint32_t DMICMMETHOD_NONE = 1;
inline constexpr uint32_t DMICMMETHOD_SYSTEM = 2;
inline constexpr uint32_t DMICMMETHOD_DRIVER = 3;
inline constexpr uint32_t DMICMMETHOD_DEVICE = 4;

// dmPaperSize values the system names.
inline constexpr int16_t DMPAPER_LETTER = 1;
inline constexpr int16_t DMPAPER_LETTERSMALL = 2;
inline constexpr int16_t DMPAPER_TABLOID = 3;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_11X17 = 17;
inline constexpr int16_t DMPAPER_USER = 256;
#endif  // KOVRA_DEVMODE_FIELDS_DEFINED

namespace plat {

// Offsets and sizes of the fields (bytes from the start of the devmode).
struct DevModeLayout {
    static constexpr size_t kDeviceName = 0;         // 32 UTF-16 units
    static constexpr size_t kNameChars = 32;
    static constexpr size_t kSpecVersion = 64;       // u16
    static constexpr size_t kDriverVersion = 66;     // u16
    static constexpr size_t kSize = 68;              // u16 dmSize
    static constexpr size_t kDriverExtra = 70;       // u16 dmDriverExtra
    static constexpr size_t kFields = 72;            // u32 dmFields
    static constexpr size_t kOrientation = 76;       // i16
    static constexpr size_t kPaperSize = 78;         // i16
    static constexpr size_t kPaperLength = 80;       // i16, tenths of a millimetre
    static constexpr size_t kPaperWidth = 82;        // i16
    static constexpr size_t kScale = 84;             // i16
    static constexpr size_t kCopies = 86;            // i16
    static constexpr size_t kDefaultSource = 88;     // i16
    static constexpr size_t kPrintQuality = 90;      // i16
    static constexpr size_t kColor = 92;             // i16
    static constexpr size_t kDuplex = 94;            // i16
    static constexpr size_t kYResolution = 96;       // i16
    static constexpr size_t kTTOption = 98;          // i16
    static constexpr size_t kCollate = 100;          // i16
    static constexpr size_t kFormName = 102;         // 32 UTF-16 units
    static constexpr size_t kLogPixels = 166;        // u16
    static constexpr size_t kBitsPerPel = 168;       // u32
    static constexpr size_t kPelsWidth = 172;        // u32
    static constexpr size_t kPelsHeight = 176;       // u32
    static constexpr size_t kNup = 180;              // u32 (dmDisplayFlags)
    static constexpr size_t kDisplayFrequency = 184; // u32
    static constexpr size_t kICMMethod = 188;        // u32
    static constexpr size_t kICMIntent = 192;        // u32
    static constexpr size_t kMediaType = 196;        // u32
    static constexpr size_t kDitherType = 200;       // u32
    static constexpr size_t kReserved1 = 204;        // u32
    static constexpr size_t kReserved2 = 208;        // u32
    static constexpr size_t kPanningWidth = 212;     // u32
    static constexpr size_t kPanningHeight = 216;    // u32
    static constexpr size_t kFullSize = 220;         // the size of the public part
    static constexpr uint16_t kSpecVersionValue = 0x0401;
};

// Reads and writes the fields of a devmode inside (bytes, length).
class DevModeView {
public:
    DevModeView() = default;
    DevModeView(uint8_t* bytes, size_t length) noexcept : m_pBytes(bytes), m_uLength(bytes ? length : 0) {}

    uint8_t* Bytes() const noexcept { return m_pBytes; }
    size_t Length() const noexcept { return m_uLength; }
    bool IsNull() const noexcept { return m_pBytes == nullptr; }

    // The field accessors are asked many times per devmode: defined here.
    uint16_t Word(size_t offset) const noexcept {
        if (!Inside(offset, 2))
            return 0;
        return static_cast<uint16_t>(m_pBytes[offset] | m_pBytes[offset + 1] << 8);
    }
    int16_t Short(size_t offset) const noexcept { return static_cast<int16_t>(Word(offset)); }
    uint32_t Dword(size_t offset) const noexcept {
        if (!Inside(offset, 4))
            return 0;
        return static_cast<uint32_t>(m_pBytes[offset]) | static_cast<uint32_t>(m_pBytes[offset + 1]) << 8 |
               static_cast<uint32_t>(m_pBytes[offset + 2]) << 16 | static_cast<uint32_t>(m_pBytes[offset + 3]) << 24;
    }
    void SetWord(size_t offset, uint16_t value) noexcept {
        if (!Inside(offset, 2))
            return;
        m_pBytes[offset] = static_cast<uint8_t>(value);
        m_pBytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void SetShort(size_t offset, int16_t value) noexcept { SetWord(offset, static_cast<uint16_t>(value)); }
    void SetDword(size_t offset, uint32_t value) noexcept {
        if (!Inside(offset, 4))
            return;
        for (int i = 0; i < 4; ++i)
            m_pBytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // A 32-unit name field up to its first NUL (or all 32 units).
    std::u16string Name(size_t offset) const;
    // Zeroes the field and copies at most 31 units of the name (the last
    // unit stays NUL).
    void SetName(size_t offset, std::u16string_view name) noexcept;
    // Writes NUL into the last unit of a name field.
    void TerminateName(size_t offset) noexcept { SetWord(offset + 2 * (DevModeLayout::kNameChars - 1), 0); }

    uint16_t Size() const noexcept { return Word(DevModeLayout::kSize); }
    uint16_t DriverExtra() const noexcept { return Word(DevModeLayout::kDriverExtra); }
    uint32_t Fields() const noexcept { return Dword(DevModeLayout::kFields); }
    void SetFields(uint32_t fields) noexcept { SetDword(DevModeLayout::kFields, fields); }

    // dmSize is at least 220 and dmSize + dmDriverExtra lies inside the
    // length: the whole devmode, public and private part, can be read.
    bool IsFullSize() const noexcept {
        if (!Inside(0, DevModeLayout::kFullSize))
            return false;
        const size_t size = Size();
        return size >= DevModeLayout::kFullSize && size + DriverExtra() <= m_uLength;
    }
    // The private area (dmDriverExtra bytes behind dmSize) of a full-size
    // devmode; null otherwise.
    uint8_t* PrivateArea() const noexcept { return IsFullSize() ? m_pBytes + Size() : nullptr; }

    // A full-size devmode of 220 bytes with `driverExtra` private bytes,
    // all zero but dmSpecVersion, dmSize and dmDriverExtra.
    static void InitializeFullSize(uint8_t* bytes, uint16_t driverExtra) noexcept;

private:
    bool Inside(size_t offset, size_t size) const noexcept {
        return m_pBytes && offset <= m_uLength && size <= m_uLength - offset;
    }

    uint8_t* m_pBytes = nullptr;
    size_t m_uLength = 0;
};

}  // namespace plat
