#pragma once
// Threads, events and thread identifiers.
//
// Thread runs a function on a new thread; its exit code is the function's
// result. Waits take milliseconds (INFINITE: no time-out) and answer
// WAIT_OBJECT_0 or WAIT_TIMEOUT. Destroying a Thread waits for the thread to
// end: a thread is never left running detached.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/WinError.h"

namespace plat {

// The kernel's id of the calling thread (unique among live threads of the
// system) and of the process.
uint32_t GetCurrentThreadId() noexcept;
uint32_t GetCurrentProcessId() noexcept;
void Sleep(uint32_t milliseconds);
// Milliseconds since an arbitrary start, never going backwards.
uint64_t GetTickCount64() noexcept;

// A manual-reset event stays set until Reset; an auto-reset one lets one
// waiter through and resets itself.
class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    uint32_t Wait(uint32_t milliseconds);
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    const bool m_manual;
    bool m_set;
};

class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a thread was already started or none could be created.
    bool Start(std::function<uint32_t()> body);
    bool IsStarted() const noexcept { return m_state != nullptr; }
    bool IsRunning() const;
    // WAIT_OBJECT_0 once the thread has ended; WAIT_FAILED when none was
    // started.
    uint32_t Wait(uint32_t milliseconds);
    // The thread's result; STILL_ACTIVE while it runs.
    uint32_t GetExitCode() const;
    // The thread's id once it runs (0 before).
    uint32_t GetThreadId() const;

    static constexpr uint32_t STILL_ACTIVE = 259;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace plat
