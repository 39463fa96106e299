#pragma once
// The eight capability groups the device-capability answers are read from,
// and their stored block formats (docs/formats.md, "Capability groups").
//
// A block is stored as printer-cache data and inside devmodes, so every
// offset is part of the format; blocks are read and written field by field,
// little-endian. Every block carries the CRC-32 of the whole block, computed
// with its CRC field 0 and continued from kCapabilitySeed; the field is at
// offset 0, in the papers block at offset 4.
//
// Blocks come from outside (the registry, any program's devmode): a block
// is usable only when its header fits and header + N records fit in its
// length (CheckedCount); every reader below takes a record index below that
// checked count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

namespace devcaps {

// Seed of every block's CRC (a constant of ours, the same for every process).
inline constexpr uint32_t kCapabilitySeed = 0x4B435053;

enum class Group : uint8_t { None, Papers, Device, Bins, Resolutions, DependentFiles, MediaReady, Staple, MediaTypes };

// Changed-group bits.
inline constexpr uint32_t kDeviceBits = 0x7FF;
inline constexpr uint32_t kResolutionsBit = 0x800;
inline constexpr uint32_t kDependentFilesBit = 0x1000;
inline constexpr uint32_t kPapersBit = 0x2000;
inline constexpr uint32_t kBinsBit = 0x4000;
inline constexpr uint32_t kMediaTypesBit = 0x8000;
inline constexpr uint32_t kStapleBit = 0x10000;
inline constexpr uint32_t kMediaReadyBit = 0x20000;

struct GroupFormat {
    Group group;
    const char16_t* valueName;   // the printer-cache value
    uint16_t devmodeAttribute;   // attribute id in the devmode's capability list
    uint32_t changedBit;
    size_t headerSize;           // smallest valid block
    size_t recordSize;           // 0: a fixed block without records
    size_t crcOffset;
    size_t countOffset;
};

const GroupFormat& FormatOf(Group group) noexcept;
// The group that answers a query index; Group::None for the others.
Group GroupOfIndex(uint32_t index) noexcept;

// N when the header and N records fit in the block; false otherwise.
bool CheckedCount(const GroupFormat& format, const ByteBuffer& block, uint32_t& count) noexcept;
// CRC-32 of the block with its CRC field taken as 0, from kCapabilitySeed.
// The block must hold the format's header.
uint32_t ComputeBlockCrc(const GroupFormat& format, const ByteBuffer& block) noexcept;
uint32_t StoredBlockCrc(const GroupFormat& format, const ByteBuffer& block) noexcept;
void StampBlockCrc(const GroupFormat& format, ByteBuffer& block) noexcept;

// Little-endian field access; the caller has checked the range.
inline uint32_t ReadDword(const ByteBuffer& block, size_t offset) noexcept {
    const uint8_t* p = block.data() + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t ReadWord(const ByteBuffer& block, size_t offset) noexcept {
    const uint8_t* p = block.data() + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void WriteDword(uint8_t* at, uint32_t value) noexcept {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
// A fixed field of `chars` UTF-16 units: the text up to its NUL, never past
// the field.
CKString ReadName(const ByteBuffer& block, size_t offset, size_t chars);
// Appends the text as a field of `chars` units: at most chars - 1 of them and
// a NUL, the rest zero.
void AppendName(ByteBuffer& block, const CKString& text, size_t chars);

// ---- record offsets
inline constexpr size_t kPaperHeader = 16, kPaperRecord = 152, kPaperNameChars = 64;
inline constexpr size_t kBinHeader = 8, kBinRecord = 56, kBinNameChars = 24;
inline constexpr size_t kMediaHeader = 8, kMediaRecord = 132, kMediaNameChars = 64;
inline constexpr size_t kMediaReadyHeader = 8, kMediaReadyRecord = 256, kMediaReadyNameChars = 64;
inline constexpr size_t kResolutionHeader = 12, kResolutionRecord = 76, kResolutionTextChars = 32;
inline constexpr size_t kDeviceSize = 48;
inline constexpr size_t kStapleSize = 8;
inline constexpr size_t kFileHeader = 8, kFileRecord = 128, kFileNameChars = 64;

// Device validity bits.
inline constexpr uint32_t kDevCollate = 0x1, kDevColor = 0x2, kDevCopies = 0x4, kDevDuplex = 0x8,
                          kDevMemory = 0x10, kDevPrintRate = 0x20, kDevPagesPerMinute = 0x40,
                          kDevPrintRateUnit = 0x80, kDevExtents = 0x100, kDevTrayMapping = 0x40000;

// ---- the records as the builders make them
struct PaperRecord {
    uint16_t paperId = 0;        // platform paper number, 256 a user-defined size
    uint16_t formNumber = 0;     // form of that name in the printer's forms, 0 none
    int32_t width = 0;           // tenths of a millimetre
    int32_t length = 0;
    int32_t mediaSizeValue = 0;
    int32_t unitsValue = 0;      // 7491 millimetres, 7492 inches
    int32_t pageSizeType = 0;    // 25001 and up
    CKString name;
};

struct BinRecord {
    uint16_t bin = 0;
    int32_t trayValue = 0;
    CKString name;
};

struct MediaTypeRecord {
    int32_t value = 0;
    CKString name;
};

struct MediaReadyRecord {
    CKString sizeName;
    CKString mediaName;
};

struct ResolutionRecord {
    int32_t kind = 1;            // 0 the default, 1 another, 2 200 x 200 dpi
    int32_t horizontal = 0;
    int32_t vertical = 0;
    CKString text;
};

struct DeviceRecord {
    uint32_t validity = 0;
    uint32_t collate = 0, color = 0, maxCopies = 0, duplex = 0, memory = 0, pagesPerMinute = 0, printRate = 0,
             printRateUnit = 0;
    uint16_t maxWidth = 0, maxLength = 0, minWidth = 0, minLength = 0;
};

// Each makes a complete block with its CRC stamped.
ByteBuffer MakePapersBlock(uint32_t formsCrc, uint32_t customFormsCrc, const std::vector<PaperRecord>& papers);
ByteBuffer MakeBinsBlock(const std::vector<BinRecord>& bins);
ByteBuffer MakeMediaTypesBlock(const std::vector<MediaTypeRecord>& media);
ByteBuffer MakeMediaReadyBlock(const std::vector<MediaReadyRecord>& entries);
ByteBuffer MakeResolutionsBlock(const std::vector<ResolutionRecord>& resolutions);
ByteBuffer MakeDeviceBlock(const DeviceRecord& device);
ByteBuffer MakeStapleBlock(bool staple);
ByteBuffer MakeDependentFilesBlock(const std::vector<CKString>& files);

// The records of a checked block (empty when the block does not check).
std::vector<PaperRecord> ReadPapers(const ByteBuffer& block);
std::vector<BinRecord> ReadBins(const ByteBuffer& block);

// The devmode form of a block: its CRC continued from `seed`, then the block.
ByteBuffer MakeDevmodeBlob(const ByteBuffer& block, uint32_t seed);
// The block of a devmode blob whose CRC matches; false (block empty) for a
// blob shorter than 4 bytes or a CRC that does not match.
bool BlockFromDevmodeBlob(const ByteBuffer& blob, uint32_t seed, ByteBuffer& block);

}  // namespace devcaps
