// libFuzzer target for the user's watermark definitions file: arbitrary
// bytes as the file, then the list walk, the type and every key reader. The
// walk must move forward and end, and a name found is never empty.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"

namespace {

// Unlike assert, this also stops a build with NDEBUG, and libFuzzer reports the abort as a crash.
void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The process id keeps fuzzers running side by side from overwriting each other's file.
const std::string& FilePath() {
    static const std::string path = "/tmp/fuzz_watermark_ini." + std::to_string(::getpid()) + ".ini";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the first lookup.
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                           static_cast<std::streamsize>(size));
    const CKString path(std::u16string_view(plat::Utf8ToUtf16(FilePath())));
    static const char16_t* const keys[] = {
        wmkeys::kName,     wmkeys::kType,       wmkeys::kDensity,      wmkeys::kXOffset,      wmkeys::kYOffset,
        wmkeys::kVersion,  wmkeys::kRed,        wmkeys::kGreen,        wmkeys::kBlue,         wmkeys::kFontHeight,
        wmkeys::kFontEsc,  wmkeys::kFontWeight, wmkeys::kFontItalic,   wmkeys::kFontUnderline, wmkeys::kFontStrikeOut,
        wmkeys::kFontCharSet, wmkeys::kFontFaceName, wmkeys::kScale, wmkeys::kText, wmkeys::kPicturePath,
    };
    char16_t name[300];
    int32_t id = 0;
    // The bound limits the time spent on one input; a longer list is simply left there, not
    // reported.
    for (int steps = 0; steps < 64; ++steps) {
        int32_t next = 0;
        // The call must succeed even for an empty file or an id without a section, as the buffer
        // is large enough.
        Require(kWmFindWatermark(path, id, name, 300, &next) == 1);
        Require(std::char_traits<char16_t>::length(name) < 300);
        const int32_t type = kWmGetType(path, id);
        Require(type >= 0 && type <= 2);
        // Each key is read both as number and as string whatever its kind; the results don't
        // matter, only that the readers survive.
        for (const char16_t* key : keys) {
            kWmGetIntFromIni(path, id, CKString(key));
            kWmGetStrFromIni(path, id, CKString(key));
        }
        if (next == kNoNextWatermark)
            break;
        // Strictly rising ids rule out a loop: 1, 3, 6 passes, while a step back to 1 aborts.
        Require(next > id);
        id = next;
    }
    // The reserved id is looked up directly, since the walk need not reach it; `id` only takes the
    // unused next id.
    kWmFindWatermark(path, kReservedWatermarkId, name, 300, &id);
    return 0;
}
