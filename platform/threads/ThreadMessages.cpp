/*
 * Keeps one first-in, first-out message queue per thread id in a process-wide map guarded by a
 * single mutex. A post appends to the queue of the id it names, while a peek reads the front of
 * the calling thread's own queue.
 */
#include "platform/threads/ThreadMessages.h"

#include <deque>
#include <map>
#include <mutex>

#include "platform/threads/Thread.h"
#include "platform/win/WinError.h"

namespace plat {

namespace {

struct Queues {
    std::mutex mutex;
    std::map<uint32_t, std::deque<ThreadMessage>> byThread;
};

Queues& AllQueues() {
    static Queues* queues = new Queues;  // outlives every thread that posts
    return *queues;
}

}  // namespace

bool PostThreadMessageW(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (threadId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Queues& q = AllQueues();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The first post to an id creates its queue here. The limit is above zero, so a refused post
    // never leaves an empty entry behind.
    std::deque<ThreadMessage>& queue = q.byThread[threadId];
    if (queue.size() >= kMaximumPendingMessages) {
        SetLastError(kErrorQueueFull);
        return false;
    }
    queue.push_back(ThreadMessage{message, wParam, lParam});
    return true;
}

bool PeekMessageW(ThreadMessage* out, uint32_t removeFlags) {
    Queues& q = AllQueues();
    std::lock_guard<std::mutex> lock(q.mutex);
    const auto it = q.byThread.find(GetCurrentThreadId());
    if (it == q.byThread.end() || it->second.empty())
        return false;
    // With a null out, PM_REMOVE still discards the front message.
    if (out)
        *out = it->second.front();
    if (removeFlags & PM_REMOVE) {
        it->second.pop_front();
        // A drained queue leaves the map, and the next post makes it anew.
        if (it->second.empty())
            q.byThread.erase(it);
    }
    return true;
}

size_t GetPendingThreadMessageCount(uint32_t threadId) {
    Queues& q = AllQueues();
    std::lock_guard<std::mutex> lock(q.mutex);
    const auto it = q.byThread.find(threadId);
    return it == q.byThread.end() ? 0 : it->second.size();
}

}  // namespace plat
