#pragma once
// Mutexes shared between processes, found by name.
//
// A named mutex is a robust, process-shared, recursive pthread mutex in a
// POSIX shared-memory object (/dev/shm). The object's name is derived from
// the mutex name and the Kovra root, so that programs working on different
// roots (tests above all) never meet; names compare case-sensitively, as
// the platform's do. The object goes away when the last process that has
// the mutex open closes it.
//
// Wait answers WAIT_OBJECT_0 when the caller now owns the mutex,
// WAIT_TIMEOUT, or WAIT_ABANDONED when its previous owner (a thread or a
// process) ended while owning it: the caller then owns it, and the data it
// guards may be inconsistent. The owning thread may wait again; it must
// release as often as it acquired. Closing a mutex does not release it:
// ownership ends with Release or with the owning thread.
//
// An empty name gives a mutex of this process (shared with its forked
// children only).

#include <cstdint>
#include <string_view>

#include "platform/win/WinError.h"

namespace plat {

namespace detail {
struct NamedMutexShared;
struct NamedMutexMapping;
}  // namespace detail

class NamedMutex {
public:
    NamedMutex() = default;
    // Creates or opens; see IsOpen and GetLastError for the outcome.
    explicit NamedMutex(std::u16string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex or opens the existing one. ERROR_SUCCESS, or
    // ERROR_ALREADY_EXISTS when it was opened rather than created (it is
    // open then too); ERROR_ACCESS_DENIED, ERROR_INVALID_DATA (the shared
    // object is not a mutex of ours) or ERROR_INVALID_HANDLE otherwise.
    uint32_t Open(std::u16string_view name);
    bool IsOpen() const noexcept { return m_shared != nullptr; }
    void Close();

    uint32_t Wait(uint32_t milliseconds);
    // False (last error ERROR_NOT_OWNER) when the calling thread doesn't own
    // the mutex.
    bool Release();

    // The /dev/shm object name used for a mutex name under the current root.
    static std::string SharedObjectName(std::u16string_view name);

private:
    detail::NamedMutexShared* m_shared = nullptr;
    detail::NamedMutexMapping* m_mapping = nullptr;
};

}  // namespace plat
