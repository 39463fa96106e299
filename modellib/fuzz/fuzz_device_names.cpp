// libFuzzer target for the conversions of the device's tray, media-type and
// colour names: any text (UTF-8 from the bytes) gets a value number, 5001
// or one of the model's values, never a read past the text.
//
// Seeds: modellib/fuzz/corpus/fuzz_device_names/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modellib/deviceinterface/readers/DeviceNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CKString name = CKString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const int32_t values[] = {DeviceNames::ConvertSNMPTrayIdToTrayId(name),
                              DeviceNames::ConvertSNMPTypeToTrayType(name, CKString(u"2524")),
                              DeviceNames::ConvertSNMPColorToTrayColor(name), DeviceNames::FindVocabularyValue(175, name)};
    for (int32_t v : values)
        if (v < 5001 || v > 11034)
            std::abort();
    return 0;
}
