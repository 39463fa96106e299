/*
 * Packs and unpacks the fixed-size cover-sheet block, and cuts one page out of a printed job to
 * join it with parts of a watermark list. MakeBlock and ReadBlock walk the same field table, which
 * keeps the two layouts in step. ExtractPageFromFile loads the whole file and hands the bytes to
 * ExtractPage, which finds the markers with FindPattern, takes views of the list through Part and
 * copies page and parts into one new buffer. Nothing is kept between calls.
 */
#include "complugins/lanfax/CoverSheetPage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Com.h"
#include "toolbox/persist/SimpleFile.h"

namespace coversheet {

namespace {

using namespace std::string_view_literals;

const std::string_view kPsStart = "%%BeginProlog"sv;
const std::string_view kPsEnd = "%%EnDKvRLaNfAx\r"sv;
const std::string_view kPclStarts[] = {"@PJL ENTER LANGUAGE=PCL\n"sv, "@PJL ENTER LANGUAGE=PCL\r"sv};
const std::string_view kPclEnds[] = {"\f"sv, "\x1b%-12345X@PJL EOJ\n\x1b%-12345X"sv,
                                     "\x1b%-12345X@PJL EOJ\r\x1b%-12345X"sv};
// The sv suffix takes the length from the literal itself. Made from a plain char pointer, this
// pattern would end at its first zero byte and lose its wildcards.
const std::string_view kXlStart = "\x41\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48"sv;
const std::string_view kXlEnd = "\x49\x42\x00\x25\x2D\x31\x32\x33\x34\x35"sv;

// Does no bounds check: at + pattern.size() must not pass the end of the bytes. FindPattern
// ensures this by keeping `at` no higher than `last`.
bool MatchesAt(std::string_view bytes, size_t at, std::string_view pattern) noexcept {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '\0' && bytes[at + i] != pattern[i])
            return false;
    return true;
}

// Builds the value from single bytes, low byte first, so neither alignment nor the host's byte
// order matters: 34 12 00 00 gives 0x1234.
uint32_t Field(const uint8_t* list, size_t index) {
    const uint8_t* p = list + 4 * index;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Part 0 (A), 1 (B) or 2 (C) of the list; empty when it lies outside.
std::string_view Part(const uint8_t* list, size_t listSize, size_t part) {
    // 32 bytes are eight fields, just enough to reach the length of part 2 at index 3 + 2 * 2 = 7.
    if (!list || listSize < 32)
        return {};
    const uint64_t offset = Field(list, 2 + 2 * part), length = Field(list, 3 + 2 * part);
    // The offset is compared first so that the subtraction cannot wrap. In a 100-byte list, offset
    // 90 with length 10 passes, while length 11 gives an empty part.
    if (offset > listSize || length > listSize - offset)
        return {};
    return std::string_view(reinterpret_cast<const char*>(list) + offset, length);
}

// Ties a text member to its width in 16-bit units, terminator included. The order of the table is
// the order in the block, so resizing an entry shifts the texts after it.
struct TextField {
    CKString CoverSheetData::*member;
    size_t units;
};
constexpr TextField kTextFields[] = {
    {&CoverSheetData::name, 32},  {&CoverSheetData::faxNumber, 47}, {&CoverSheetData::organisation, 60},
    {&CoverSheetData::voiceNumber, 47}, {&CoverSheetData::email, 60}, {&CoverSheetData::text, 32},
    {&CoverSheetData::watermarkName, 5}};
// Set by hand, not derived from the table, so a change of widths has to be carried over here and
// into kBlockSize.
constexpr size_t kNumbersAt = 568;

}  // namespace

ByteBuffer MakeBlock(const CoverSheetData& data) {
    std::vector<uint8_t> block(kBlockSize, 0);
    size_t at = 0;
    for (const TextField& f : kTextFields) {
        const std::u16string_view text = (data.*f.member).View();
        // Stops one unit short of the width, so the last unit keeps its zero from the vector's
        // fill and ends the text. Of the watermark name, 5 units wide, at most 4 are stored.
        for (size_t k = 0; k < text.size() && k + 1 < f.units; ++k) {
            block[at + 2 * k] = static_cast<uint8_t>(text[k] & 0xFF);
            block[at + 2 * k + 1] = static_cast<uint8_t>(text[k] >> 8);
        }
        at += 2 * f.units;
    }
    const int32_t numbers[] = {data.watermarkNumber, data.drawMode, data.paperWidth, data.paperLength};
    for (size_t i = 0; i < 4; ++i)
        for (size_t b = 0; b < 4; ++b)
            block[kNumbersAt + 4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(numbers[i]) >> (8 * b));
    return ByteBuffer(std::move(block));
}

bool ReadBlock(const ByteBuffer& block, CoverSheetData& data) {
    if (block.size() != kBlockSize)
        return false;
    const uint8_t* p = block.data();
    size_t at = 0;
    for (const TextField& f : kTextFields) {
        std::u16string text;
        // A text without a zero unit ends at its width, so it cannot run on into the next field.
        for (size_t k = 0; k < f.units; ++k) {
            const char16_t c = static_cast<char16_t>(p[at + 2 * k] | p[at + 2 * k + 1] << 8);
            if (c == 0)
                break;
            text.push_back(c);
        }
        data.*f.member = CKString(text);
        at += 2 * f.units;
    }
    int32_t* numbers[] = {&data.watermarkNumber, &data.drawMode, &data.paperWidth, &data.paperLength};
    for (size_t i = 0; i < 4; ++i)
        *numbers[i] = static_cast<int32_t>(Field(p + kNumbersAt, i));
    return true;
}

size_t FindPattern(std::string_view bytes, std::string_view pattern, bool backwards) noexcept {
    if (pattern.empty() || pattern.size() > bytes.size())
        return std::string_view::npos;
    // Cannot wrap, as the pattern is no longer than the bytes here. With 10 bytes and a pattern of
    // 4, the last possible start is 6.
    const size_t last = bytes.size() - pattern.size();
    const bool wildFirst = pattern[0] == '\0';
    // With a fixed first byte memchr finds the candidates forwards.
    if (!backwards && !wildFirst) {
        const char first = pattern[0];
        for (size_t at = 0; at <= last;) {
            // Searching just last - at + 1 bytes makes memchr report possible start positions
            // only, which keeps MatchesAt within the bytes.
            const void* hit = std::memchr(bytes.data() + at, first, last - at + 1);
            if (!hit)
                return std::string_view::npos;
            at = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
            if (MatchesAt(bytes, at, pattern))
                return at;
            ++at;
        }
        return std::string_view::npos;
    }
    if (!backwards) {
        for (size_t at = 0; at <= last; ++at)
            if (MatchesAt(bytes, at, pattern))
                return at;
        return std::string_view::npos;
    }
    // The test sees the index before the decrement, so position 0 is still tried and the unsigned
    // count then stops.
    for (size_t at = last + 1; at-- > 0;)
        if ((wildFirst || bytes[at] == pattern[0]) && MatchesAt(bytes, at, pattern))
            return at;
    return std::string_view::npos;
}

int32_t ExtractPage(const uint8_t* file, size_t fileSize, uint64_t pdlFlags, const uint8_t* list, size_t listSize,
                    int32_t drawMode, int32_t watermarkType, ByteBuffer& out) {
    if (!file || fileSize == 0 || fileSize > kMaxPrintedFile)
        return E_FAIL;
    const std::string_view bytes(reinterpret_cast<const char*>(file), fileSize);
    size_t begin = std::string_view::npos, end = std::string_view::npos;
    const bool postScript = (pdlFlags & 0x200) != 0;
    // `begin` lands just behind its marker: the 13-byte PostScript marker found at 100 gives 113.
    // `end` is the first byte of the end marker, so neither marker gets into the page.
    auto findStart = [&](std::string_view marker) {
        if (begin == std::string_view::npos)
            if (const size_t at = FindPattern(bytes, marker, false); at != std::string_view::npos)
                begin = at + marker.size();
    };
    auto findEnd = [&](std::string_view marker) {
        if (end == std::string_view::npos)
            end = FindPattern(bytes, marker, true);
    };
    // PostScript wins when several of these bits are set. With none of the three, both positions
    // stay npos and the call fails below.
    if (postScript) {
        findStart(kPsStart);
        findEnd(kPsEnd);
    } else if (pdlFlags & 0x80) {
        for (std::string_view m : kPclStarts)
            findStart(m);
        // The lambda keeps its first hit, so a form feed anywhere in the file means the two EOJ
        // markers are not looked for.
        for (std::string_view m : kPclEnds)
            findEnd(m);
    } else if (pdlFlags & 0x40) {
        findStart(kXlStart);
        findEnd(kXlEnd);
    }
    // Equal positions pass and give an empty page.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return E_FAIL;
    const std::string_view a = Part(list, listSize, 0), b = Part(list, listSize, 1), c = Part(list, listSize, 2);
    std::vector<uint8_t> page;
    // The 16 spare bytes cover the 9 of "showpage" and CR. The two draw-mode branches exclude each
    // other, so no part is added twice.
    page.reserve(end - begin + a.size() + b.size() + c.size() + 16);
    auto append = [&page](std::string_view part) { page.insert(page.end(), part.begin(), part.end()); };
    if (drawMode == kBackground && watermarkType == kTypeText) {
        append(c);
        append(b);
    }
    append(bytes.substr(begin, end - begin));
    if (drawMode != kBackground) {
        append(c);
        append(a);
        append(b);
    }
    if (postScript)
        append("showpage\r");
    out = ByteBuffer(std::move(page));
    return 0;
}

int32_t ExtractPageFromFile(const CKString& path, uint64_t pdlFlags, const uint8_t* list, size_t listSize,
                            int32_t drawMode, int32_t watermarkType, ByteBuffer& out) {
    std::string linux;
    if (SimpleFile::ConvertToLinuxPath(path, linux) != 0)
        return E_FAIL;
    const int fd = ::open(linux.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return E_FAIL;
    struct stat st{};
    std::vector<uint8_t> bytes;
    // Asked of the open descriptor, so type and size belong to the very file that is read. The
    // limit is tested before the buffer is allocated.
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                 static_cast<uint64_t>(st.st_size) <= kMaxPrintedFile;
    if (whole) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            // read may deliver less than asked for, hence the loop. An error or an early end of
            // file fails the whole call rather than passing on a partial job.
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        whole = got == bytes.size();
    }
    ::close(fd);
    if (!whole)
        return E_FAIL;
    return ExtractPage(bytes.data(), bytes.size(), pdlFlags, list, listSize, drawMode, watermarkType, out);
}

}  // namespace coversheet
