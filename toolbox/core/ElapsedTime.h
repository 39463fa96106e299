#pragma once
// The library's elapsed-time clock.
//
// The clock is chosen once, under its own lock: the high-resolution
// monotonic counter when the system reports its resolution, else a
// millisecond tick count. Ticks are counted from an arbitrary start; only
// differences matter.

#include <cstdint>

class ElapsedTime {
public:
    // The current value of the chosen clock and its ticks per second.
    static uint64_t GetCurrentTicks() noexcept;
    static uint64_t GetTicksPerSecond() noexcept;
    // Milliseconds from startTicks (a value of GetCurrentTicks) until now.
    static double GetElapsedMilliseconds(uint64_t startTicks) noexcept;
    static double TicksToMilliseconds(uint64_t ticks) noexcept;
    // True when the high-resolution counter was chosen.
    static bool IsHighResolution() noexcept;
    // Milliseconds since the system started, wrapping at 32 bits.
    static uint32_t GetTickCount32() noexcept;

    // A stopwatch started at construction.
    ElapsedTime() noexcept : m_startTicks(GetCurrentTicks()) {}
    void Restart() noexcept { m_startTicks = GetCurrentTicks(); }
    double GetElapsedMilliseconds() const noexcept { return GetElapsedMilliseconds(m_startTicks); }
    uint64_t GetStartTicks() const noexcept { return m_startTicks; }

private:
    uint64_t m_startTicks;
};
