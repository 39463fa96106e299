// The SNMPv1 response readers on arbitrary datagrams: every variable
// position, every reader, small and large output buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "netio/snmp/SNMPWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char oid[512];
    char text[1024];
    char tiny[3];
    for (int n = 0; n < 4; ++n) {
        int32_t id = 0;
        const int32_t type = CSNMPWrapper::ResponseType(data, size, n, &id, oid, sizeof oid);
        if (type <= 0) break;
        CSNMPWrapper::ResponseData(data, size, n, text, sizeof text);
        CSNMPWrapper::ResponseData(data, size, n, tiny, sizeof tiny);
        CSNMPWrapper::ResponseType(data, size, n, nullptr, tiny, sizeof tiny);
    }
    int32_t v = 0;
    CSNMPWrapper::ParseBase256(data, static_cast<int32_t>(size > 8 ? 8 : size), v);
    return 0;
}
