/*
 * Implements thread and process ids, sleeping, a tick count, and events and threads that can be
 * waited for singly or together. A wait on one object sleeps on that object's own condition
 * variable. WaitForAny instead leaves one link with the objects through TryTake, sleeps on the
 * link, probes again when woken, and withdraws the link through Forget. Where both locks are
 * needed, the object's is taken before the link's.
 */
#include "platform/threads/Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace plat {

uint32_t GetCurrentThreadId() noexcept {
    static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

namespace {

// The process id, asked of the kernel once per process; a child made by fork
// forgets its parent's and asks again.
std::atomic<uint32_t> g_processId{0};

void ForgetProcessId() noexcept { g_processId.store(0, std::memory_order_relaxed); }

}  // namespace

// Zero means not asked yet. The id is kept only if the fork handler could be installed; otherwise
// each call asks the kernel again.
uint32_t GetCurrentProcessId() noexcept {
    uint32_t id = g_processId.load(std::memory_order_relaxed);
    if (id != 0)
        return id;
    // Installed before any id is kept, so that no child inherits one.
    static const bool forgetInChild = pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
    id = static_cast<uint32_t>(getpid());
    if (forgetInChild)
        g_processId.store(id, std::memory_order_relaxed);
    return id;
}

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint64_t GetTickCount64() noexcept {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

namespace {
// The caller holds the lock on entry and again on return, so it can act on what pred saw. INFINITE
// needs its own branch: wait_for would take it as a finite time.
template <typename Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t milliseconds, Pred pred) {
    if (milliseconds == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), pred);
}
}  // namespace

namespace detail {
// One waiter of WaitForAny: woken by any of the objects it is linked to.
struct WaitLink {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
};
}  // namespace detail

namespace {
// Under the object's own lock.
void WakeLinks(const std::vector<detail::WaitLink*>& links) {
    // The link lives on the stack of WaitForAny, whose Forget needs the object lock held here. So
    // the link cannot vanish between setting woken and notifying, even if the waiter has already
    // seen the flag.
    for (detail::WaitLink* link : links) {
        {
            std::lock_guard<std::mutex> hold(link->mutex);
            link->woken = true;
        }
        link->cv.notify_all();
    }
}

void Unlink(std::vector<detail::WaitLink*>& links, detail::WaitLink* link) {
    // Removes every copy, since an object listed twice in one WaitForAny can be linked twice; an
    // absent link is no error.
    links.erase(std::remove(links.begin(), links.end(), link), links.end());
}
}  // namespace

uint32_t WaitForAny(std::initializer_list<Waitable*> objects, uint32_t milliseconds) {
    if (objects.size() == 0)
        return WAIT_FAILED;
    for (Waitable* object : objects)
        if (!object)
            return WAIT_FAILED;
    detail::WaitLink link;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    uint32_t result = WAIT_TIMEOUT;
    bool linked = false;
    // The first pass links each unsignalled object under that object's lock, so a signal that
    // comes after the probe sets woken. Later passes send null because the links are still in
    // place. Being woken is only a hint: another waiter may have taken an auto-reset event first,
    // and the loop then sleeps again until the same deadline.
    for (;;) {
        uint32_t index = 0;
        bool done = false;
        for (Waitable* object : objects) {
            const Waitable::Probe probe = object->TryTake(linked ? nullptr : &link);
            if (probe != Waitable::Probe::NotSignalled) {
                // With three objects of which only the second is signalled, index is 1 and the
                // answer is WAIT_OBJECT_0 + 1. Stopping here leaves later auto-reset events
                // unconsumed.
                result = probe == Waitable::Probe::Signalled ? WAIT_OBJECT_0 + index : WAIT_FAILED;
                done = true;
                break;
            }
            ++index;
        }
        linked = true;
        if (done)
            break;
        std::unique_lock<std::mutex> lock(link.mutex);
        if (milliseconds == INFINITE) {
            link.cv.wait(lock, [&] { return link.woken; });
        } else if (!link.cv.wait_until(lock, deadline, [&] { return link.woken; })) {
            result = WAIT_TIMEOUT;
            break;
        }
        // Cleared before the next probing pass: a signal during that pass sets it again, and the
        // next wait returns at once.
        link.woken = false;
    }
    for (Waitable* object : objects)
        object->Forget(&link);
    return result;
}

Event::Event(bool manualReset, bool initiallySet) : m_manual(manualReset), m_set(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_set = true;
        // All links are woken even for an auto-reset event; the first waiter to take the flag
        // clears it and the others sleep on. Setting an event twice before a wait still lets only
        // one waiter through.
        WakeLinks(m_links);
    }
    if (m_manual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_set = false;
}

uint32_t Event::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!WaitFor(m_cv, lock, milliseconds, [this] { return m_set; }))
        return WAIT_TIMEOUT;
    if (!m_manual)
        m_set = false;
    return WAIT_OBJECT_0;
}

Waitable::Probe Event::TryTake(detail::WaitLink* link) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_set) {
        if (!m_manual)
            m_set = false;
        return Probe::Signalled;
    }
    if (link)
        m_links.push_back(link);
    return Probe::NotSignalled;
}

void Event::Forget(detail::WaitLink* link) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Unlink(m_links, link);
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_set;
}

struct Thread::State {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    uint32_t exitCode = STILL_ACTIVE;
    uint32_t threadId = 0;
    std::vector<detail::WaitLink*> links;
};

Thread::~Thread() {
    if (m_thread.joinable())
        m_thread.join();
}

bool Thread::Start(std::function<uint32_t()> body) {
    if (m_state || !body)
        return false;
    // The new thread shares this state. m_state is assigned only once the thread exists, so after
    // a failed creation Start may be tried again.
    auto state = std::make_shared<State>();
    try {
        m_thread = std::thread([state, body = std::move(body)]() {
            {
                std::lock_guard<std::mutex> hold(state->mutex);
                state->threadId = GetCurrentThreadId();
            }
            state->cv.notify_all();
            const uint32_t code = body();
            {
                std::lock_guard<std::mutex> hold(state->mutex);
                state->exitCode = code;
                state->done = true;
                WakeLinks(state->links);
            }
            state->cv.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_state = std::move(state);
    return true;
}

bool Thread::IsRunning() const {
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> hold(m_state->mutex);
    return !m_state->done;
}

uint32_t Thread::Wait(uint32_t milliseconds) {
    if (!m_state)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (!WaitFor(m_state->cv, lock, milliseconds, [this] { return m_state->done; }))
        return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
}

Waitable::Probe Thread::TryTake(detail::WaitLink* link) {
    if (!m_state)
        return Probe::Invalid;
    std::lock_guard<std::mutex> hold(m_state->mutex);
    if (m_state->done)
        return Probe::Signalled;
    if (link)
        m_state->links.push_back(link);
    return Probe::NotSignalled;
}

void Thread::Forget(detail::WaitLink* link) {
    if (!m_state)
        return;
    std::lock_guard<std::mutex> hold(m_state->mutex);
    Unlink(m_state->links, link);
}

uint32_t Thread::GetExitCode() const {
    if (!m_state)
        return 0;
    std::lock_guard<std::mutex> hold(m_state->mutex);
    return m_state->exitCode;
}

uint32_t Thread::GetThreadId() const {
    if (!m_state)
        return 0;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // Start can return before the new thread has stored its id, so this blocks until it has.
    m_state->cv.wait(lock, [this] { return m_state->threadId != 0 || m_state->done; });
    return m_state->threadId;
}

}  // namespace plat
