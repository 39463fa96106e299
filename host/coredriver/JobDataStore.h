#pragma once
// The rendering side's per-job store of the core-driver emulation: the
// items the plug-in leaves for the renderer through the private escapes of
// a device context.
//
//   0xF43574AA set:  item id (4), length n (4), n bytes; 8 + n must not
//                    exceed the input size, bytes behind the value are ignored
//   0xF43574AB size: item id (4) -> the item's length (4 bytes)
//   0xF43574AC read: item id (4) -> the item's bytes; the output size must
//                    be the item's length
// An escape it refuses (short input or output, unknown item) answers 0, as
// an escape the renderer does not support. Item 11 (the internal-job mark,
// which lets a job pass without accounting, secure print or LDAP print) is
// taken with a non-zero value only on a context the plug-in made itself,
// and reads 0 until it is set, as every job starts as an application's.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace coredriver {

class JobDataStore {
public:
    // A new store registered as the escape handler of the device context;
    // null when the context is not one of ours. The handler keeps the store.
    static std::shared_ptr<JobDataStore> AttachTo(HDC deviceContext);
    explicit JobDataStore(bool trustedContext = false) : m_bTrustedContext(trustedContext) {}

    int32_t HandleEscape(uint32_t escape, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
    size_t GetItemCount() const;

private:
    bool m_bTrustedContext;
    mutable std::mutex m_lock;
    std::map<uint32_t, std::vector<uint8_t>> m_mItems;
};

}  // namespace coredriver
