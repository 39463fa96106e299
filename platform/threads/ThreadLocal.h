#pragma once
// Per-thread storage with clean-up at thread exit.
//
// A slot holds one pointer per thread. A slot may have a clean-up function:
// when a thread ends, it is called with the thread's value of every slot
// whose value is not null (values set during clean-up are cleaned up too, a
// few rounds at most). The main thread's clean-up runs when the process
// exits normally, before static objects are destroyed. Once a thread's
// clean-up has run, reads on that thread answer null and writes fail.
// Freeing a slot calls no clean-up: the owner of the values frees them.

#include <cstdint>

namespace plat {

using ThreadSlotCleanup = void (*)(void* value);

inline constexpr uint32_t kInvalidThreadSlot = 0xFFFFFFFFu;

// A new slot, null on every thread; kInvalidThreadSlot when none is left.
uint32_t AllocThreadSlot(ThreadSlotCleanup cleanup = nullptr) noexcept;
bool FreeThreadSlot(uint32_t slot) noexcept;
// Null for a slot that isn't allocated.
void* GetThreadSlotValue(uint32_t slot) noexcept;
// False for a slot that isn't allocated, or on a thread that has ended.
bool SetThreadSlotValue(uint32_t slot, void* value) noexcept;

// A slot owned by an object.
class ThreadLocalSlot {
public:
    explicit ThreadLocalSlot(ThreadSlotCleanup cleanup = nullptr) noexcept : m_slot(AllocThreadSlot(cleanup)) {}
    ~ThreadLocalSlot() { FreeThreadSlot(m_slot); }
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    bool IsValid() const noexcept { return m_slot != kInvalidThreadSlot; }
    uint32_t Index() const noexcept { return m_slot; }
    void* Get() const noexcept { return GetThreadSlotValue(m_slot); }
    bool Set(void* value) const noexcept { return SetThreadSlotValue(m_slot, value); }

private:
    uint32_t m_slot;
};

}  // namespace plat
