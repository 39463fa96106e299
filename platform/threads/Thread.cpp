#include "platform/threads/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace plat {

uint32_t GetCurrentThreadId() noexcept {
    static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

uint32_t GetCurrentProcessId() noexcept { return static_cast<uint32_t>(getpid()); }

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint64_t GetTickCount64() noexcept {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

namespace {
template <typename Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t milliseconds, Pred pred) {
    if (milliseconds == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), pred);
}
}  // namespace

Event::Event(bool manualReset, bool initiallySet) : m_manual(manualReset), m_set(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_set = true;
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
};

Thread::~Thread() {
    if (m_thread.joinable())
        m_thread.join();
}

bool Thread::Start(std::function<uint32_t()> body) {
    if (m_state || !body)
        return false;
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
    m_state->cv.wait(lock, [this] { return m_state->threadId != 0 || m_state->done; });
    return m_state->threadId;
}

}  // namespace plat
