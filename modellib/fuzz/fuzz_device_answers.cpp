// libFuzzer target for the device's own answer documents: the acceptance
// test, the creation-time strip (never longer than the answer) and the
// LDAP settings read from the document through the safe XML reader.
//
// Seeds: modellib/fuzz/corpus/fuzz_device_answers/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/DeviceQuery.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DeviceStatusKBDS* reader = new DeviceStatusKBDS(nullptr, 0, false);
    const ByteBuffer answer(data, size);
    const ByteBuffer stripped = DeviceQuery::StripCreationTime(answer);
    if (stripped.size() > answer.size())
        std::abort();
    if (reader->UpdateLDAPServerDataWithKBDSDataXML(answer) && !DeviceQuery::IsDeviceAnswer(answer))
        std::abort();
    return 0;
}
