// The walk-up install listener's message checks on arbitrary datagrams.
#include <cstddef>
#include <cstdint>

#include "netio/discovery/DeviceDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int type = -1;
    DeviceDiscovery::ParseWalkupMessage(data, size, type);
    return 0;
}
