#include "complugins/PclHalftone.h"

#include <array>
#include <vector>

#include "complugins/KDevmode.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

constexpr int32_t kFaxOutCollection = 332;  // fax-out-col
constexpr int32_t kOutputQuality = 348;     // output-quality
constexpr int32_t kQualityFine = 8111;       // fine
constexpr int32_t kQualitySuperFine = 8112;  // super-fine

// The ordered-dither (Bayer) threshold of (x, y) in a 2^n square, 0-based.
uint32_t Bayer(uint32_t x, uint32_t y, int n) {
    uint32_t v = 0;
    for (int bit = n - 1; bit >= 0; --bit) {
        const uint32_t bx = (x >> bit) & 1, by = (y >> bit) & 1;
        v = (v << 2) | ((bx ^ by) << 1 | by);
    }
    return v;
}

// A width x height matrix of thresholds 1..255 from the 16 x 16 dither,
// shaped by the kind: 0 other settings, 1 hi-brightness (lighter), 2
// hi-contrast (steeper), and shifted per set and group so that the matrices
// differ.
std::vector<uint8_t> MakeMatrix(int width, int height, int kind, int shift) {
    std::vector<uint8_t> m(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double level = (Bayer((x + shift) % 16, (y + shift) % 16, 4) + 0.5) / 256.0;  // 0..1
            double t = level;
            if (kind == 1)
                t = 0.15 + 0.85 * level;
            else if (kind == 2)
                t = level < 0.5 ? 2 * level * level : 1 - 2 * (1 - level) * (1 - level);
            int v = static_cast<int>(1 + t * 254);
            m[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v < 1 ? 1 : v > 255 ? 255 : v);
        }
    return m;
}

struct TableSetData {
    int32_t width;
    int32_t height;
    // [group][kind]: group 0 PCL 5 (flag set), 1 the others; kind 0 other,
    // 1 hi-brightness, 2 hi-contrast; empty = absent.
    std::array<std::array<std::vector<uint8_t>, 3>, 2> matrices;
};

const std::array<TableSetData, 4>& Sets() {
    static const std::array<TableSetData, 4> sets = [] {
        std::array<TableSetData, 4> s;
        const int sizes[4][2] = {{16, 16}, {16, 16}, {16, 16}, {12, 8}};
        for (int set = 0; set < 4; ++set) {
            s[set].width = sizes[set][0];
            s[set].height = sizes[set][1];
            for (int group = 0; group < 2; ++group) {
                if (set == PclHalftone::kSmall && group == 1)
                    continue;  // the small set has the PCL 5 group only
                for (int kind = 0; kind < 3; ++kind)
                    s[set].matrices[group][kind] = MakeMatrix(sizes[set][0], sizes[set][1], kind, set * 3 + group);
            }
        }
        return s;
    }();
    return sets;
}

}  // namespace

PclHalftone::~PclHalftone() = default;

void PclHalftone::GetNoHalftone(ByteBuffer& out, SIZE& size) {
    out.clear();
    size = SIZE{0, 0};
}

void PclHalftone::GetHalftoneData(ByteBuffer& out, uint64_t pdlFlags, int32_t halftoneSetting, int32_t tableSet,
                                  SIZE& size) {
    out.clear();
    if (tableSet < 0 || tableSet >= static_cast<int32_t>(Sets().size())) {
        size = SIZE{0, 0};
        return;
    }
    const TableSetData& set = Sets()[static_cast<size_t>(tableSet)];
    const int group = (pdlFlags & kPcl5Flag) ? 0 : 1;
    const int kind = halftoneSetting == kHiBrightness ? 1 : halftoneSetting == kHiContrast ? 2 : 0;
    const std::vector<uint8_t>& matrix = set.matrices[group][kind];
    if (size.cx == 0 && size.cy == 0)
        size = SIZE{set.width, set.height};
    // Never more than the set holds.
    if (matrix.empty() || size.cx <= 0 || size.cy <= 0 || size.cx > set.width || size.cy > set.height) {
        size = SIZE{0, 0};
        return;
    }
    for (int32_t y = 0; y < size.cy; ++y)
        out.appendLpbyte(matrix.data() + static_cast<size_t>(y) * set.width, static_cast<size_t>(size.cx));
}

int32_t PclHalftone::TableSetForDevmode(KDevmode* devmode) {
    if (!devmode)
        return kStandard;
    AttributeBytesIndexedList fax;
    if (!devmode->GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kFaxOutCollection), fax))
        return kStandard;
    const int32_t quality = fax.GetOptionValue(AttributeBytesFeatureId(kOutputQuality));
    return quality == kQualityFine ? kFine : quality == kQualitySuperFine ? kSuperFine : kStandard;
}

namespace {

uint64_t PdlFlags(PrinterHandle printer) {
    try {
        return PrintDriver().GetDriverCapability(printer, 1984);
    } catch (const KovraException&) {
        return 0;
    }
}

}  // namespace

void PclHalftone::GetHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode* devmode,
                                    int32_t halftoneSetting, SIZE& size) {
    size = SIZE{0, 0};
    GetHalftoneData(out, PdlFlags(printer), halftoneSetting, TableSetForDevmode(devmode), size);
}

void PclHalftone::GetSmallHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode*, int32_t halftoneSetting,
                                         SIZE& size) {
    size = SIZE{0, 0};
    GetHalftoneData(out, PdlFlags(printer), halftoneSetting, kSmall, size);
}
