/*
 * Keeps one table of slots for the process and, for each thread that stores a value, a table of
 * entries made on the first store. Each entry records the slot generation it was stored under, and
 * reads and clean-up ignore it once the slot has moved on. Allocating and freeing take the mutex,
 * while reading and storing values rely on the atomics alone. A guard object made with the
 * thread's table runs the clean-up when the thread ends.
 */
#include "platform/threads/ThreadLocal.h"

#include <atomic>
#include <mutex>
#include <new>

namespace plat {

namespace {

constexpr uint32_t kMaxSlots = 1024;
constexpr int kCleanupRounds = 4;

// A slot's generation is odd while it is allocated; a thread's value counts
// only when it was stored under the current generation, so a freed and
// reallocated slot starts null everywhere.
struct SlotTable {
    std::mutex mutex;
    std::atomic<uint32_t> generation[kMaxSlots] = {};
    std::atomic<ThreadSlotCleanup> cleanup[kMaxSlots] = {};
};

SlotTable& Slots() {
    static SlotTable* table = new SlotTable;  // never destroyed: threads may end after static destruction
    return *table;
}

struct Entry {
    uint32_t generation;
    void* value;
};

struct ThreadValues {
    Entry entries[kMaxSlots];
};

// Trivial thread-locals stay readable while other thread-local objects of
// the thread are destroyed; the guard object runs the clean-up.
thread_local ThreadValues* t_values = nullptr;
thread_local bool t_ended = false;

void RunCleanup() {
    ThreadValues* values = t_values;
    if (!values)
        return;
    SlotTable& slots = Slots();
    for (int round = 0; round < kCleanupRounds; ++round) {
        bool any = false;
        for (uint32_t i = 0; i < kMaxSlots; ++i) {
            Entry& e = values->entries[i];
            if (!e.value)
                continue;
            const uint32_t gen = slots.generation[i].load(std::memory_order_acquire);
            void* value = e.value;
            // Emptied before the callback, so that a value the callback stores in this slot
            // survives for the next round. Values still present after the last round are dropped
            // without a call.
            e.value = nullptr;
            if (e.generation != gen || (gen & 1) == 0)
                continue;
            if (ThreadSlotCleanup fn = slots.cleanup[i].load(std::memory_order_acquire)) {
                fn(value);
                any = true;
            }
        }
        if (!any)
            break;
    }
}

struct ThreadEndGuard {
    ~ThreadEndGuard() {
        RunCleanup();
        delete t_values;
        t_values = nullptr;
        // Set last: callbacks may still store values while the table exists, but afterwards
        // EnsureValues must not make a new one that nobody would delete.
        t_ended = true;
    }
};

ThreadValues* EnsureValues() {
    if (t_values || t_ended)
        return t_values;
    static thread_local ThreadEndGuard guard;
    (void)guard;
    t_values = new (std::nothrow) ThreadValues();
    return t_values;
}

}  // namespace

uint32_t AllocThreadSlot(ThreadSlotCleanup cleanup) noexcept {
    SlotTable& slots = Slots();
    std::lock_guard<std::mutex> hold(slots.mutex);
    for (uint32_t i = 0; i < kMaxSlots; ++i) {
        const uint32_t gen = slots.generation[i].load(std::memory_order_relaxed);
        if (gen & 1)
            continue;
        // Stored before the generation's release, so a thread that sees the slot allocated also
        // sees its clean-up function.
        slots.cleanup[i].store(cleanup, std::memory_order_relaxed);
        slots.generation[i].store(gen + 1, std::memory_order_release);
        return i;
    }
    return kInvalidThreadSlot;
}

bool FreeThreadSlot(uint32_t slot) noexcept {
    if (slot >= kMaxSlots)
        return false;
    SlotTable& slots = Slots();
    std::lock_guard<std::mutex> hold(slots.mutex);
    const uint32_t gen = slots.generation[slot].load(std::memory_order_relaxed);
    if ((gen & 1) == 0)
        return false;
    slots.generation[slot].store(gen + 1, std::memory_order_release);
    slots.cleanup[slot].store(nullptr, std::memory_order_relaxed);
    return true;
}

void* GetThreadSlotValue(uint32_t slot) noexcept {
    if (slot >= kMaxSlots || !t_values)
        return nullptr;
    const Entry& e = t_values->entries[slot];
    // A first allocation moves the generation from 0 to 1, freeing makes it 2 and the next
    // allocation 3. A value stored under 1 then no longer matches and reads as null, without any
    // thread's table being touched.
    return e.generation == Slots().generation[slot].load(std::memory_order_acquire) ? e.value : nullptr;
}

bool SetThreadSlotValue(uint32_t slot, void* value) noexcept {
    if (slot >= kMaxSlots)
        return false;
    const uint32_t gen = Slots().generation[slot].load(std::memory_order_acquire);
    if ((gen & 1) == 0)
        return false;
    ThreadValues* values = EnsureValues();
    if (!values)
        return false;
    values->entries[slot] = Entry{gen, value};
    return true;
}

}  // namespace plat
