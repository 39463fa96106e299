/*
 * Packs lists of paper sizes, bins, resolutions, media and similar device data into flat binary
 * blocks, and unpacks the paper and bin blocks again. A table of formats, one row per group, gives
 * the sizes and offsets that building, count checking and CRC handling share. Each builder sizes
 * or fills its block first and stamps the CRC last, since the CRC covers every other byte. A
 * finished block can then be wrapped in a blob with a second, separately seeded CRC in front, and
 * is taken out again only if that CRC matches.
 */
#include "complugins/devcaps/CapabilityGroups.h"

#include "toolbox/core/Crc32.h"

namespace devcaps {

namespace {

// FormatOf uses the group's numeric value as the row number, so the rows must stay in the order of
// the enum. The last two numbers are the byte offsets of the record count and of the CRC: Papers
// has them at 4 and 12 because its two forms CRCs take offsets 0 and 8. A record size of 0 marks a
// fixed-size block without a count. The index in each row leads back to the same group through
// GroupOfIndex.
const GroupFormat kFormats[] = {
    {Group::None, u"", 0, 0, 0, 0, 0, 0},
    {Group::Papers, u"KPaperCaps", 2, kPapersBit, kPaperHeader, kPaperRecord, 4, 12},
    {Group::Device, u"KDevCaps", 32, kDeviceBits, kDeviceSize, 0, 0, 0},
    {Group::Bins, u"KBinCaps", 6, kBinsBit, kBinHeader, kBinRecord, 0, 4},
    {Group::Resolutions, u"KResolutions", 0xFFF7, kResolutionsBit, kResolutionHeader, kResolutionRecord, 0, 4},
    {Group::DependentFiles, u"KDependentFilesCaps", 14, kDependentFilesBit, kFileHeader, kFileRecord, 0, 4},
    {Group::MediaReady, u"KMediaReady", 29, kMediaReadyBit, kMediaReadyHeader, kMediaReadyRecord, 0, 4},
    {Group::Staple, u"KStaple", 30, kStapleBit, kStapleSize, 0, 0, 0},
    {Group::MediaTypes, u"KMediaCaps", 35, kMediaTypesBit, kMediaHeader, kMediaRecord, 0, 4},
};

void AppendDword(ByteBuffer& b, uint32_t v) { b.appendDword(v); }

ByteBuffer Header(size_t size) { return ByteBuffer(size, 0); }

// Must be the last step of a builder: a byte changed afterwards would no longer agree with the
// stamped CRC.
ByteBuffer Finish(Group group, ByteBuffer block) {
    StampBlockCrc(FormatOf(group), block);
    return block;
}

// A block of `count` records, zero-filled, its count in place: the records
// are written into it field by field.
ByteBuffer CountedBlock(Group group, size_t count) {
    const GroupFormat& f = FormatOf(group);
    ByteBuffer b(f.headerSize + count * f.recordSize, 0);
    WriteDword(b.getLpbyte() + f.countOffset, static_cast<uint32_t>(count));
    return b;
}

// Stores the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Writing bytes
// also puts no alignment demand on the address.
void PutWordAt(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// The text into a zero-filled field of `chars` units: at most chars - 1.
void PutName(uint8_t* at, const CKString& text, size_t chars) {
    // Longer text is cut, and the last unit is left at the zero the block was filled with, which
    // ends the name. The field must have at least one unit, or chars - 1 would wrap round.
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), chars - 1);
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < n; ++i) PutWordAt(at + 2 * i, static_cast<uint16_t>(p[i]));
}

}  // namespace

const GroupFormat& FormatOf(Group group) noexcept { return kFormats[static_cast<size_t>(group)]; }

// Several capability indexes are answered from one block, so this is a many-to-one mapping: 2, 3
// and 16 all lead to Papers. An index not listed gives Group::None, whose table row has no sizes
// and which CheckedCount refuses.
Group GroupOfIndex(uint32_t index) noexcept {
    switch (index) {
    case 2: case 3: case 16: case 0xFFF5: case 0xFFF9:
        return Group::Papers;
    case 4: case 5: case 7: case 18: case 26: case 27: case 28: case 31: case 32: case 0xFFED: case 0xFFFA:
    case 0xFFFD:
        return Group::Device;
    case 6: case 12: case 0xFFF6: case 0xFFFB: case 0xFFFC:
        return Group::Bins;
    case 13: case 0xFFF7:
        return Group::Resolutions;
    case 14:
        return Group::DependentFiles;
    case 29: case 0xFFF8:
        return Group::MediaReady;
    case 30:
        return Group::Staple;
    case 34: case 35:
        return Group::MediaTypes;
    default:
        return Group::None;
    }
}

// Tells whether a block is long enough for its format and for the count it claims. The count is
// zero on failure and also for fixed-size groups, which pass on their length alone. Bytes left
// over after the last record are accepted.
bool CheckedCount(const GroupFormat& format, const ByteBuffer& block, uint32_t& count) noexcept {
    count = 0;
    if (format.group == Group::None || block.size() < format.headerSize) return false;
    if (format.recordSize == 0) return true;
    const uint32_t n = ReadDword(block, format.countOffset);
    // The product is taken in 64 bits because the count comes from the block itself: 0x10000000
    // records of 16 bytes would wrap to 0 in 32 bits and pass. The subtraction cannot wrap, as the
    // header size was checked above. With 100 bytes after the header and 48-byte records, a count
    // of 2 passes and 3 is refused.
    if (static_cast<uint64_t>(n) * format.recordSize > block.size() - format.headerSize) return false;
    count = n;
    return true;
}

// Runs the CRC in three chained pieces, with four zero bytes standing in for the stored CRC. The
// result is therefore the same before and after stamping, and can be compared with StoredBlockCrc.
// The block must reach at least four bytes past crcOffset, otherwise the last length would wrap.
uint32_t ComputeBlockCrc(const GroupFormat& format, const ByteBuffer& block) noexcept {
    const uint8_t zero[4] = {0, 0, 0, 0};
    uint32_t crc = Crc32::GetCrc(block.data(), format.crcOffset, kCapabilitySeed);
    crc = Crc32::GetCrc(zero, 4, crc);
    return Crc32::GetCrc(block.data() + format.crcOffset + 4, block.size() - format.crcOffset - 4, crc);
}

// Returns 0 for a block too short to hold the field, which a caller cannot tell from a stored CRC
// of 0.
uint32_t StoredBlockCrc(const GroupFormat& format, const ByteBuffer& block) noexcept {
    return block.size() < format.crcOffset + 4 ? 0 : ReadDword(block, format.crcOffset);
}

void StampBlockCrc(const GroupFormat& format, ByteBuffer& block) noexcept {
    WriteDword(block.getLpbyte() + format.crcOffset, ComputeBlockCrc(format, block));
}

// Stops at the first zero unit or after `chars` units, so a field filled to the end without a
// terminator is still read within its bounds.
CKString ReadName(const ByteBuffer& block, size_t offset, size_t chars) {
    std::u16string text;
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = static_cast<char16_t>(ReadWord(block, offset + 2 * i));
        if (c == 0) break;
        text.push_back(c);
    }
    return CKString(text.c_str());
}

// Grows the block by exactly 2 * chars bytes whatever the text length, so that fields after it
// keep their offsets. With chars = 8, "A4" becomes two units and six zeros; longer text is cut to
// seven units and one zero.
void AppendName(ByteBuffer& block, const CKString& text, size_t chars) {
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), chars - 1);
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < n; ++i) block.appendWord(static_cast<uint16_t>(p[i]));
    for (size_t i = n; i < chars; ++i) block.appendWord(0);
}

ByteBuffer MakePapersBlock(uint32_t formsCrc, uint32_t customFormsCrc, const std::vector<PaperRecord>& papers) {
    ByteBuffer b = CountedBlock(Group::Papers, papers.size());
    // The two forms CRCs come from the caller and lie on either side of the count at offset 4.
    // They are set before Finish, so the block's own CRC at offset 12 covers them.
    WriteDword(b.getLpbyte(), formsCrc);
    WriteDword(b.getLpbyte() + 8, customFormsCrc);
    uint8_t* r = b.getLpbyte() + kPaperHeader;
    for (const PaperRecord& p : papers) {
        PutWordAt(r, p.paperId);
        PutWordAt(r + 2, p.formNumber);
        WriteDword(r + 4, static_cast<uint32_t>(p.width));
        WriteDword(r + 8, static_cast<uint32_t>(p.length));
        WriteDword(r + 12, static_cast<uint32_t>(p.mediaSizeValue));
        WriteDword(r + 16, static_cast<uint32_t>(p.unitsValue));
        WriteDword(r + 20, static_cast<uint32_t>(p.pageSizeType));
        PutName(r + 24, p.name, kPaperNameChars);
        r += kPaperRecord;
    }
    return Finish(Group::Papers, std::move(b));
}

ByteBuffer MakeBinsBlock(const std::vector<BinRecord>& bins) {
    ByteBuffer b = CountedBlock(Group::Bins, bins.size());
    uint8_t* r = b.getLpbyte() + kBinHeader;
    for (const BinRecord& bin : bins) {
        PutWordAt(r, bin.bin);
        // The bin number fills only two bytes, and bytes 2 and 3 of the record stay zero so that
        // the tray value starts at offset 4. ReadBins skips the same gap.
        WriteDword(r + 4, static_cast<uint32_t>(bin.trayValue));
        PutName(r + 8, bin.name, kBinNameChars);
        r += kBinRecord;
    }
    return Finish(Group::Bins, std::move(b));
}

ByteBuffer MakeMediaTypesBlock(const std::vector<MediaTypeRecord>& media) {
    ByteBuffer b = CountedBlock(Group::MediaTypes, media.size());
    uint8_t* r = b.getLpbyte() + kMediaHeader;
    for (const MediaTypeRecord& m : media) {
        WriteDword(r, static_cast<uint32_t>(m.value));
        PutName(r + 4, m.name, kMediaNameChars);
        r += kMediaRecord;
    }
    return Finish(Group::MediaTypes, std::move(b));
}

ByteBuffer MakeMediaReadyBlock(const std::vector<MediaReadyRecord>& entries) {
    ByteBuffer b = CountedBlock(Group::MediaReady, entries.size());
    uint8_t* r = b.getLpbyte() + kMediaReadyHeader;
    for (const MediaReadyRecord& e : entries) {
        PutName(r, e.sizeName, kMediaReadyNameChars);
        // The second name starts one whole field after the first, at twice the unit count because
        // each unit is two bytes.
        PutName(r + 2 * kMediaReadyNameChars, e.mediaName, kMediaReadyNameChars);
        r += kMediaReadyRecord;
    }
    return Finish(Group::MediaReady, std::move(b));
}

ByteBuffer MakeResolutionsBlock(const std::vector<ResolutionRecord>& resolutions) {
    ByteBuffer b = CountedBlock(Group::Resolutions, resolutions.size());
    bool has200 = false;
    uint8_t* r = b.getLpbyte() + kResolutionHeader;
    for (const ResolutionRecord& res : resolutions) {
        // Both directions must be 200 in the same record: 200 x 200 sets the flag, 200 x 100 does
        // not.
        if (res.horizontal == 200 && res.vertical == 200) has200 = true;
        WriteDword(r, static_cast<uint32_t>(res.kind));
        WriteDword(r + 4, static_cast<uint32_t>(res.horizontal));
        WriteDword(r + 8, static_cast<uint32_t>(res.vertical));
        PutName(r + 12, res.text, kResolutionTextChars);
        r += kResolutionRecord;
    }
    // The flag is known only after the loop, and has to be in the header before Finish computes
    // the CRC.
    WriteDword(b.getLpbyte() + 8, has200 ? 1 : 0);
    return Finish(Group::Resolutions, std::move(b));
}

ByteBuffer MakeDeviceBlock(const DeviceRecord& d) {
    // Fixed-size blocks are grown by appending instead: the four zero bytes hold the place of the
    // CRC at offset 0. Nine dwords and four words follow, 4 + 36 + 8 = 48 bytes in all. The order
    // of the appends is the layout, and the length must agree with the size in the format table,
    // below which CheckedCount refuses the block.
    ByteBuffer b = Header(4);
    for (uint32_t v : {d.validity, d.collate, d.color, d.maxCopies, d.duplex, d.memory, d.pagesPerMinute, d.printRate,
                       d.printRateUnit})
        AppendDword(b, v);
    b.appendWord(d.maxWidth);
    b.appendWord(d.maxLength);
    b.appendWord(d.minWidth);
    b.appendWord(d.minLength);
    return Finish(Group::Device, std::move(b));
}

ByteBuffer MakeStapleBlock(bool staple) {
    ByteBuffer b = Header(4);
    AppendDword(b, staple ? 1 : 0);
    return Finish(Group::Staple, std::move(b));
}

ByteBuffer MakeDependentFilesBlock(const std::vector<CKString>& files) {
    ByteBuffer b = CountedBlock(Group::DependentFiles, files.size());
    uint8_t* r = b.getLpbyte() + kFileHeader;
    for (const CKString& f : files) {
        PutName(r, f, kFileNameChars);
        r += kFileRecord;
    }
    return Finish(Group::DependentFiles, std::move(b));
}

// A refused block gives an empty list, just as a block with a count of zero does. Only the size
// and count are checked here; the stored CRC is not compared. Offsets mirror those in
// MakePapersBlock, so the two must change together. Signed values survive the trip through
// uint32_t: -1 is stored as 0xFFFFFFFF and read back as -1.
std::vector<PaperRecord> ReadPapers(const ByteBuffer& block) {
    std::vector<PaperRecord> out;
    uint32_t n = 0;
    if (!CheckedCount(FormatOf(Group::Papers), block, n)) return out;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = kPaperHeader + size_t(i) * kPaperRecord;
        PaperRecord p;
        p.paperId = ReadWord(block, at);
        p.formNumber = ReadWord(block, at + 2);
        p.width = static_cast<int32_t>(ReadDword(block, at + 4));
        p.length = static_cast<int32_t>(ReadDword(block, at + 8));
        p.mediaSizeValue = static_cast<int32_t>(ReadDword(block, at + 12));
        p.unitsValue = static_cast<int32_t>(ReadDword(block, at + 16));
        p.pageSizeType = static_cast<int32_t>(ReadDword(block, at + 20));
        p.name = ReadName(block, at + 24, kPaperNameChars);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<BinRecord> ReadBins(const ByteBuffer& block) {
    std::vector<BinRecord> out;
    uint32_t n = 0;
    if (!CheckedCount(FormatOf(Group::Bins), block, n)) return out;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = kBinHeader + size_t(i) * kBinRecord;
        BinRecord r;
        r.bin = ReadWord(block, at);
        r.trayValue = static_cast<int32_t>(ReadDword(block, at + 4));
        r.name = ReadName(block, at + 8, kBinNameChars);
        out.push_back(std::move(r));
    }
    return out;
}

// The leading CRC covers the whole block, including the CRC stamped inside it, and starts from the
// caller's seed. Reading the blob back needs the same seed.
ByteBuffer MakeDevmodeBlob(const ByteBuffer& block, uint32_t seed) {
    ByteBuffer blob;
    blob.appendDword(Crc32::GetCrc(block.data(), block.size(), seed));
    blob.append(block);
    return blob;
}

bool BlockFromDevmodeBlob(const ByteBuffer& blob, uint32_t seed, ByteBuffer& block) {
    // Clearing first leaves the output empty on every failure. The output must be a different
    // buffer from the blob, which is still to be read.
    block.clear();
    // A blob of exactly four bytes goes on to the CRC test and, if that matches, yields true with
    // an empty block.
    if (blob.size() < 4) return false;
    const uint32_t stored = ReadDword(blob, 0);
    if (Crc32::GetCrc(blob.data() + 4, blob.size() - 4, seed) != stored) return false;
    block.setWithLpbyte(blob.data() + 4, blob.size() - 4);
    return true;
}

}  // namespace devcaps
