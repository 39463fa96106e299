// libFuzzer target for the margin section of a product file: arbitrary
// lines as the section's entries, then the choice for a few papers. Every
// record read has a positive size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "complugins/verticalfeatures/ImageableArea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CKString> lines;
    std::u16string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            lines.emplace_back(std::u16string_view(line));
            line.clear();
        } else {
            line.push_back(static_cast<char16_t>(data[i]));
        }
    }
    const std::vector<ImageableAreaRecord> records = ParseImageableAreaSection(lines);
    for (const ImageableAreaRecord& r : records)
        if (r.width <= 0 || r.length <= 0)
            std::abort();
    int32_t margins[4];
    ChooseImageableArea(records, 9, 210000, 297000, margins);
    ChooseImageableArea(records, 34, 176000, 250000, margins);
    ChooseImageableArea(records, 13, 176000, 250000, margins);
    return 0;
}
