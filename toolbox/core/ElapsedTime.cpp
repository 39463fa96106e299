/*
 * Measures elapsed time from the system's monotonic clock. The first call that needs the tick unit
 * decides between nanosecond and millisecond ticks and stores the choice for the whole process.
 * Reading ticks and converting them both consult that choice, so a difference of two readings
 * always matches the reported ticks per second.
 */
#include "toolbox/core/ElapsedTime.h"

#include <time.h>

#include <atomic>

#include "toolbox/core/CriticalResource.h"

namespace {

StaticLibCriticalResource g_clockChoiceResource;
std::atomic<int> g_clockChoice{0};  // 0 not chosen, 1 high resolution, 2 tick count

uint64_t ReadClock(clockid_t id, uint64_t divisor) noexcept {
    timespec ts{};
    // A failed read yields 0 ticks, since the callers are noexcept and get no error.
    if (clock_gettime(id, &ts) != 0) return 0;
    uint64_t ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    return ns / divisor;
}

int ChooseClock() noexcept {
    int choice = g_clockChoice.load(std::memory_order_acquire);
    if (choice != 0) return choice;
    OwnedCriticalResource lock(g_clockChoiceResource, __FILE__, __LINE__);
    // Checked again under the lock, because another thread may have chosen while this one waited.
    choice = g_clockChoice.load(std::memory_order_relaxed);
    if (choice == 0) {
        timespec res{};
        // Nanosecond ticks need a reported resolution of 1 to 1000 ns.
        bool highResolution = clock_getres(CLOCK_MONOTONIC, &res) == 0 && res.tv_sec == 0 && res.tv_nsec > 0 &&
                              res.tv_nsec <= 1000;
        choice = highResolution ? 1 : 2;
        g_clockChoice.store(choice, std::memory_order_release);
    }
    return choice;
}

}  // namespace

uint64_t ElapsedTime::GetCurrentTicks() noexcept {
    return ChooseClock() == 1 ? ReadClock(CLOCK_MONOTONIC, 1) : ReadClock(CLOCK_MONOTONIC, 1000000);
}

uint64_t ElapsedTime::GetTicksPerSecond() noexcept { return ChooseClock() == 1 ? 1000000000ull : 1000ull; }

bool ElapsedTime::IsHighResolution() noexcept { return ChooseClock() == 1; }

double ElapsedTime::TicksToMilliseconds(uint64_t ticks) noexcept {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(GetTicksPerSecond());
}

double ElapsedTime::GetElapsedMilliseconds(uint64_t startTicks) noexcept {
    uint64_t now = GetCurrentTicks();
    // A start later than now gives 0 instead of a huge unsigned difference.
    return now >= startTicks ? TicksToMilliseconds(now - startTicks) : 0.0;
}

uint32_t ElapsedTime::GetTickCount32() noexcept {
    // Always milliseconds, whichever clock was chosen.
    return static_cast<uint32_t>(ReadClock(CLOCK_MONOTONIC, 1000000));
}
