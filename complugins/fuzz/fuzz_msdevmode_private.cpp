// libFuzzer target for the core driver's private part read at its known
// offsets: the input is the devmode (public part, size words, dmDriverExtra
// and private bytes as they come), its first byte picks the driver class.
// Every feature is read and written; out-of-bounds and not-found failures
// are the expected answers, anything else (or a read past the bytes) is a
// fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "toolbox/core/KovraException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const MsDevmodeBase::DriverClasses kClasses[] = {
        {msdm::kPdlPostScript, msdm::kColor, msdm::kBasePScript},
        {msdm::kPdlPostScript, msdm::kMonochrome, msdm::kBasePScript},
        {msdm::kPdlHpgl2, msdm::kColor, msdm::kBaseUnidrv},
        {msdm::kPdlHpgl2, msdm::kMonochrome, msdm::kBaseUnidrv},
        {msdm::kPdlPclXl, msdm::kColor, msdm::kBaseUnidrv},
        {msdm::kPdlPclXl, msdm::kMonochrome, msdm::kBaseUnidrv},
        {msdm::kPdlXps, msdm::kColor, msdm::kBaseXpsPsUi},
        {msdm::kPdlXps, msdm::kColor, msdm::kBaseXpsUnidrvUi},
    };
    const MsDevmodeBase::DriverClasses& classes = kClasses[data[0] % 8];
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> devmode(data + 1, data + size);
    MsDevmodeUsingReverseEngineering accessor(nullptr, devmode.data(), devmode.size(), 1, classes);
    for (int32_t feature = 3; feature <= 35; ++feature) {
        try {
            const int32_t value = accessor.GetMsFeatureValue(feature, 1);
            accessor.SetMsFeatureValue(feature, value, 1);
        } catch (const KovraException&) {
        }
    }
    return 0;
}
