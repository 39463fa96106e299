#pragma once
// Where the constraint host's capability answers come from and how often
// that source has changed since it was made: an answer read at one stamp
// holds while the stamp stays.

#include <cstdint>

struct CapabilitiesStamp {
    const void* source = nullptr;
    uint64_t changes = 0;
    bool operator==(const CapabilitiesStamp&) const = default;
};
