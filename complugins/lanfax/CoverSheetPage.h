#pragma once
// Cutting the cover-sheet page out of the file its internal print job
// produced, and putting the cover-sheet watermark around it.
//
// The page lies between a start marker (searched forwards from the start)
// and an end marker (searched backwards from the end), both byte strings in
// which a zero byte matches any byte:
//     PostScript   "%%BeginProlog"              .. "%%EnDKvRLaNfAx" CR
//     PCL 5        "@PJL ENTER LANGUAGE=PCL" LF (else CR)
//                                                .. FF; else ESC "%-12345X@PJL EOJ" LF ESC "%-12345X"
//                                                   (else the same with CR)
//     PCL XL       41 C0 00 F8 88 C0 00 F8 82 48 .. 49 42 00 25 2D 31 32 33 34 35
// The result is, in order: parts C and B of the watermark list when the
// draw mode is background and the watermark is text; the page; parts C, A
// and B when the draw mode is not background; "showpage" CR for
// PostScript. The list's parts are the (offset, length) pairs in its 32-bit
// fields 3-4 (A), 5-6 (B) and 7-8 (C); a part outside the list is left out.
//
// The file is one we just printed, still read as outside input: opened
// without following a link, at most 64 MiB.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

namespace coversheet {

inline constexpr size_t kMaxPrintedFile = 64u << 20;

// The cover-sheet block: seven UTF-16 texts, each NUL-terminated within its
// width (name 32, fax number 47, organisation 60, voice number 47, e-mail
// 60, text 32 and watermark name 5 units: 566 bytes), 2 bytes of padding,
// then the watermark number, the draw mode value, the paper width and
// length (tenths of a millimetre), signed 32-bit each: 584 bytes.
inline constexpr size_t kBlockSize = 584;
struct CoverSheetData {
    CKString name, faxNumber, organisation, voiceNumber, email, text, watermarkName;
    int32_t watermarkNumber = 0;
    int32_t drawMode = 0;
    int32_t paperWidth = 0, paperLength = 0;
};
ByteBuffer MakeBlock(const CoverSheetData& data);
// False for a block of another size.
bool ReadBlock(const ByteBuffer& block, CoverSheetData& data);
inline constexpr int32_t kBackground = 7170;
inline constexpr int32_t kTypeText = 7202;

// The first (forwards) or last (backwards) place of the pattern, a zero
// byte matching any byte; npos when absent.
size_t FindPattern(std::string_view bytes, std::string_view pattern, bool backwards) noexcept;

// 0 with the page in `out`; E_FAIL (and `out` as it was) for a file that
// cannot be read, is empty or too large, or misses a marker. `list` is the
// watermark's PDLMACRO list (null for none) of `listSize` bytes.
int32_t ExtractPage(const uint8_t* file, size_t fileSize, uint64_t pdlFlags, const uint8_t* list, size_t listSize,
                    int32_t drawMode, int32_t watermarkType, ByteBuffer& out);
int32_t ExtractPageFromFile(const CKString& path, uint64_t pdlFlags, const uint8_t* list, size_t listSize,
                            int32_t drawMode, int32_t watermarkType, ByteBuffer& out);

}  // namespace coversheet
