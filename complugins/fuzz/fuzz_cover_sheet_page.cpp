// libFuzzer target for cutting the cover-sheet page out of a printed file:
// arbitrary bytes as the file for each printer language, with and without
// a watermark list taken from the input's first bytes; nothing may be read
// past the file or the list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/lanfax/CoverSheetPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::vector<uint8_t> file(data, data + size);
    const size_t listSize = std::min<size_t>(size, 64);
    const std::vector<uint8_t> list(data, data + listSize);
    ByteBuffer out;
    for (uint64_t pdl : {0x200u, 0x80u, 0x40u})
        for (int32_t drawMode : {7170, 7172}) {
            coversheet::ExtractPage(file.data(), file.size(), pdl, list.data(), list.size(), drawMode, 7202, out);
            coversheet::ExtractPage(file.data(), file.size(), pdl, nullptr, 0, drawMode, 7201, out);
        }
    return 0;
}
