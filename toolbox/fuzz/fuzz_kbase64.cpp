// libFuzzer target for the Base64 decoder: text that decodes encodes back
// to text that decodes to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/KBase64.h"
#include "toolbox/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input as UTF-16 units (two bytes each) and as one unit a byte.
    std::u16string wide(size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::u16string narrow(data, data + size);
    for (const std::u16string* text : {static_cast<const std::u16string*>(&wide), &narrow}) {
        std::vector<uint8_t> bytes;
        if (!KBase64::Decode(text->data(), text->size(), bytes)) continue;
        for (bool pad : {true, false}) {
            const std::u16string again = KBase64::Encode(bytes.data(), bytes.size(), pad, pad ? 76 : 0);
            std::vector<uint8_t> back;
            fuzzsupport::Require(KBase64::Decode(again.data(), again.size(), back) && back == bytes);
        }
    }
    return 0;
}
