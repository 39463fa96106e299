// libFuzzer target for the fax settings of a job's devmode: arbitrary bytes
// as the devmode (a copy of exactly their length), read into the fax
// settings block and its render-side tail; nothing may be read or written
// past the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "toolbox/core/KovraException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::vector<uint8_t> devmode(data, data + size);
    LanFaxVerticalFeature feature;
    try {
        if (feature.LoadFaxJobSettings(devmode.data(), devmode.size()))
            (void)LanFaxVerticalFeature::FaxSettingsTail(feature.GetFaxSettingsBlock());
    } catch (const KovraException&) {
        // A clear error is an answer.
    }
    return 0;
}
