// libFuzzer target for stored data-cache values (registry values with their
// trailer). A value that decodes must be the payload that encodes to it.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/fuzz/fuzz_support.h"
#include "toolbox/persist/DataCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t crc : {0u, 0x1234ABCDu}) {
        ByteBuffer out;
        uint64_t time = 0;
        if (!DataCache::DecodeValue(data, size, crc, out, &time)) continue;
        for (bool plain : {true, false}) {
            const ByteBuffer again = DataCache::EncodeValue(out, crc, time, plain);
            ByteBuffer back;
            uint64_t backTime = 0;
            fuzzsupport::Require(DataCache::DecodeValue(again.data(), again.size(), crc, back, &backTime));
            fuzzsupport::Require(back == out && backTime == time);
        }
    }
    return 0;
}
