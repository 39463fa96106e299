// libFuzzer target for the printer-data value "KDCPVersionData": arbitrary
// bytes as the uncompressed form, and as the stored (compressed) form. What
// reads back must write out again and read back the same.
//
// Seeds: modellib/fuzz/corpus/fuzz_dcp_version_data/.

#include <cstddef>
#include <cstdint>
#include <map>

#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, size);
    int32_t format = 0;
    std::map<CKString, CKString> pairs;
    if (DCPUpdateHandler::ParseVersionData(bytes, format, pairs)) {
        int32_t again = 0;
        std::map<CKString, CKString> back;
        if (!DCPUpdateHandler::ParseVersionData(DCPUpdateHandler::SerializeVersionData(format, pairs), again,
                                                back) ||
            again != format || back != pairs)
            __builtin_trap();
    }
    try {
        ByteBuffer plain;
        CabCompressedBuffer::UncompressBuffer(bytes, plain);
        DCPUpdateHandler::ParseVersionData(plain, format, pairs);
    } catch (const KovraException&) {
    }
    return 0;
}
