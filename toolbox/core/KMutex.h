#pragma once
// KMutex: a named system mutex shared between threads and processes.
//
// Constructing a KMutex creates the mutex of that name, or opens it when it
// exists, without taking it; when that fails the object holds no mutex and
// every wait answers 6 (invalid handle). Wait answers the system's wait
// result: 0 acquired, 0x80 acquired after its previous owner ended while
// holding it (abandoned), 0x102 (258) timed out, 0xFFFFFFFF failed.
// The destructor releases what this object acquired and closes the mutex.
//
// A KMutex object is used by one thread; the mutex itself serialises the
// threads and processes that use the same name.

#include <cstdint>
#include <memory>

#include "toolbox/core/CKString.h"

namespace plat {
class NamedMutex;
}

class KMutex {
public:
    static constexpr uint32_t kWaitAcquired = 0;
    static constexpr uint32_t kWaitAbandoned = 0x80;
    static constexpr uint32_t kWaitTimeout = 0x102;
    static constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
    static constexpr uint32_t kNoMutex = 6;

    explicit KMutex(const CKString& name);
    virtual ~KMutex();
    KMutex(const KMutex&) = delete;
    KMutex& operator=(const KMutex&) = delete;

    // Waits up to `milliseconds` for the mutex.
    uint32_t Wait(uint32_t milliseconds);
    // Waits once and, while the wait times out, again, at most `retries`
    // more times; true when the last wait acquired the mutex, an abandoned
    // one included (the caller owns it then).
    bool WaitWithRetry(uint32_t milliseconds, uint32_t retries);

    bool HasMutex() const noexcept { return m_pMutex != nullptr; }
    const CKString& GetName() const noexcept { return m_csName; }

private:
    std::unique_ptr<plat::NamedMutex> m_pMutex;  // null when creation failed
    CKString m_csName;
    uint32_t m_uAcquisitions = 0;                // waits of this object that took the mutex
};
