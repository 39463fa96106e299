#pragma once
// The message queues of threads, as far as the driver's code uses them:
// messages posted to a thread by its id and taken off the calling thread's
// own queue. There are no windows: every message is a thread message.
//
// A thread's queue exists from the first message posted to it and holds at
// most kMaximumPendingMessages (a post beyond it fails with
// ERROR_NOT_ENOUGH_QUOTA, as a full queue does).

#include <cstddef>
#include <cstdint>

namespace plat {

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

inline constexpr uint32_t PM_NOREMOVE = 0x0000;
inline constexpr uint32_t PM_REMOVE = 0x0001;
inline constexpr size_t kMaximumPendingMessages = 10000;
// The last error of a post to a full queue.
inline constexpr uint32_t kErrorQueueFull = 1816;  // ERROR_NOT_ENOUGH_QUOTA

// False (last error set) when the queue is full or the id is 0.
bool PostThreadMessageW(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The calling thread's next message, taken off the queue with PM_REMOVE;
// false when none is pending. Never waits.
bool PeekMessageW(ThreadMessage* out, uint32_t removeFlags);
// How many messages wait for the thread.
size_t GetPendingThreadMessageCount(uint32_t threadId);

}  // namespace plat
