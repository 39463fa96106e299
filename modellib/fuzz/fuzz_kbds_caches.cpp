// libFuzzer target for the "KBDSDevCaps" cache bytes: blocks are taken
// only while their lengths fit the bytes, every block taken is a document
// of the device's own format, and the blocks pack into no more bytes than
// they came from (plus the closing zero length).
//
// Seeds: modellib/fuzz/corpus/fuzz_kbds_caches/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/AutoConfigKBDS.h"
#include "modellib/deviceinterface/readers/DeviceQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, size);
    const auto documents = DeviceCapabilitiesKBDS::UnpackDocuments(bytes);
    for (const auto& d : documents)
        if (!d || !DeviceQuery::IsDeviceAnswer(*d))
            std::abort();
    if (DeviceCapabilitiesKBDS::PackDocuments(documents).size() > size + 4)
        std::abort();
    return 0;
}
