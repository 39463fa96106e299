#pragma once
// Threads, events and thread identifiers.
//
// Thread runs a function on a new thread; its exit code is the function's
// result. Waits take milliseconds (INFINITE: no time-out) and answer
// WAIT_OBJECT_0 or WAIT_TIMEOUT. Destroying a Thread waits for the thread to
// end: a thread is never left running detached.
//
// WaitForAny waits for the first of several events and threads: it answers
// WAIT_OBJECT_0 + the index of a signalled one (the lowest index when
// several are; an auto-reset event it answers for is reset), WAIT_TIMEOUT
// when none was signalled in time, WAIT_FAILED for an empty list, a null
// entry or a thread that was never started.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <thread>
#include <vector>

#include "platform/win/WinError.h"

namespace plat {

// The kernel's id of the calling thread (unique among live threads of the
// system) and of the process (asked once per process; a forked child
// answers its own).
uint32_t GetCurrentThreadId() noexcept;
uint32_t GetCurrentProcessId() noexcept;
void Sleep(uint32_t milliseconds);
// Milliseconds since an arbitrary start, never going backwards.
uint64_t GetTickCount64() noexcept;

namespace detail {
struct WaitLink;
}

// What WaitForAny can wait for.
class Waitable {
public:
    virtual ~Waitable() = default;

protected:
    Waitable() = default;
    friend uint32_t WaitForAny(std::initializer_list<Waitable*> objects, uint32_t milliseconds);
    enum class Probe { Signalled, NotSignalled, Invalid };
    // Takes the signal when there is one; otherwise, with a link, keeps the
    // link to wake when the signal comes.
    virtual Probe TryTake(detail::WaitLink* link) = 0;
    virtual void Forget(detail::WaitLink* link) = 0;
};

uint32_t WaitForAny(std::initializer_list<Waitable*> objects, uint32_t milliseconds);

// A manual-reset event stays set until Reset; an auto-reset one lets one
// waiter through and resets itself.
class Event : public Waitable {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    uint32_t Wait(uint32_t milliseconds);
    bool IsSet() const;

private:
    Probe TryTake(detail::WaitLink* link) override;
    void Forget(detail::WaitLink* link) override;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    const bool m_manual;
    bool m_set;
    std::vector<detail::WaitLink*> m_links;
};

class Thread : public Waitable {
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
    Probe TryTake(detail::WaitLink* link) override;
    void Forget(detail::WaitLink* link) override;

    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace plat
