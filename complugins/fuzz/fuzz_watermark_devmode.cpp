// libFuzzer target for the watermark settings of a job's devmode: arbitrary
// bytes as the devmode (a copy of exactly their length), read by the
// watermark feature and turned into the flag word; nothing may be read or
// written past the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "toolbox/core/KovraException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::vector<uint8_t> devmode(data, data + size);
    WatermarkVerticalFeature feature;
    try {
        feature.ReadSettingsFromDevmode(nullptr, devmode.data(), devmode.size(), nullptr);
    } catch (const KovraException&) {
        // A clear error is an answer.
    }
    (void)WatermarkVerticalFeature::BuildFlagWord(feature.GetFlagInputs());
    return 0;
}
