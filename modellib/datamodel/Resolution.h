#pragma once
// Resolution: a cross-feed and a feed resolution with their units (3 dots
// per inch, 4 dots per centimetre).

#include <cstdint>

#include "toolbox/core/CKString.h"

class Resolution {
public:
    enum UnitsEnum : int32_t { UNITS_DPI = 3, UNITS_DPCM = 4 };

    constexpr Resolution() noexcept = default;
    constexpr Resolution(int32_t crossFeed, int32_t feed, int32_t units) noexcept
        : m_iCrossFeed(crossFeed), m_iFeed(feed), m_iUnits(units) {}
    constexpr Resolution(const Resolution&) noexcept = default;
    constexpr Resolution& operator=(const Resolution&) noexcept = default;

    constexpr int32_t GetCrossFeedValue() const noexcept { return m_iCrossFeed; }
    constexpr int32_t GetFeedValue() const noexcept { return m_iFeed; }
    constexpr int32_t GetUnits() const noexcept { return m_iUnits; }

    constexpr bool operator==(const Resolution& other) const noexcept
    {
        return m_iCrossFeed == other.m_iCrossFeed && m_iFeed == other.m_iFeed && m_iUnits == other.m_iUnits;
    }
    constexpr bool operator!=(const Resolution& other) const noexcept { return !(*this == other); }
    // By cross-feed, then feed, then units.
    constexpr bool operator<(const Resolution& other) const noexcept
    {
        if (m_iCrossFeed != other.m_iCrossFeed)
            return m_iCrossFeed < other.m_iCrossFeed;
        if (m_iFeed != other.m_iFeed)
            return m_iFeed < other.m_iFeed;
        return m_iUnits < other.m_iUnits;
    }

    // "Resolution Values: Cross Feed=%ld, Feed Direction=%ld, units=%s"
    // ("UNITS_DPI", "UNITS_DPCM", or empty for other units).
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool = false) const {}

private:
    int32_t m_iCrossFeed = 0;
    int32_t m_iFeed = 0;
    int32_t m_iUnits = UNITS_DPI;
};
