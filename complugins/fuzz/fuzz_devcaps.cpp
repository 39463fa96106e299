// libFuzzer target for capability blocks from the registry and from any
// program's devmode: the input's first bytes choose the query index, the
// output size and the core driver's answer; the rest is the block, answered
// through every index of its group into an output of exactly that size (so
// any write past it is caught), and also read as a devmode copy (forged and
// well-sealed) and as records and as a tray-mapping image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/devcaps/TrayHandler.h"

namespace {

const uint32_t kIndexes[] = {2,  3,  16, 0xFFF5, 0xFFF9, 4,  5,      7,      18,     26,     27,     28,
                             31, 32, 0xFFED, 0xFFFA, 0xFFFD, 6, 12, 0xFFF6, 0xFFFB, 0xFFFC, 13, 0xFFF7,
                             14, 29, 0xFFF8, 30, 34, 35};

uint32_t Take32(const uint8_t*& p, size_t& n) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && n; ++i, --n) v |= uint32_t(*p++) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    size_t n = size;
    const uint32_t outputSize = Take32(p, n) & 0xFFFF;
    const uint32_t oldResult = Take32(p, n);
    const int32_t cellValue = static_cast<int32_t>(Take32(p, n) % 40) - 1;
    const ByteBuffer block(n ? p : nullptr, n);

    for (uint32_t index : kIndexes) {
        int32_t cell = cellValue;
        MSDeviceCapabilities caps(&cell, false);
        uint32_t result = 0;
        std::vector<uint8_t> out(outputSize);
        caps.AnswerFromBlock(index, block, out.empty() ? nullptr : out.data(), out.size(), oldResult, result);
        caps.AnswerFromBlock(index, block, nullptr, 0, oldResult, result);
    }
    ByteBuffer inner;
    if (devcaps::BlockFromDevmodeBlob(block, 0, inner)) {
        uint32_t count = 0;
        devcaps::CheckedCount(devcaps::FormatOf(devcaps::Group::Papers), inner, count);
    }
    // The same bytes carried in a devmode under a good CRC: what comes out
    // is answered as a block of every group.
    if (devcaps::BlockFromDevmodeBlob(devcaps::MakeDevmodeBlob(block, 0x5EED), 0x5EED, inner)) {
        for (uint32_t index : kIndexes) {
            MSDeviceCapabilities caps;
            uint32_t result = 0;
            std::vector<uint8_t> out(outputSize);
            caps.AnswerFromBlock(index, inner, out.empty() ? nullptr : out.data(), out.size(), oldResult, result);
        }
    }
    devcaps::ReadPapers(block);
    devcaps::ReadBins(block);
    // The same bytes as a tray-mapping image.
    CKString name;
    std::vector<traymap::Entry> entries;
    uint32_t crc = 0;
    traymap::ReadImage(block, name, entries, crc);
    return 0;
}
