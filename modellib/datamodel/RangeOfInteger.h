#pragma once
// RangeOfInteger: an inclusive range of integers (lower <= upper always:
// the constructors and SetValue swap bounds given the wrong way round), and
// the result of comparing two ranges.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace DataModelIds {
// This range A against another range B.
enum RangeCompareEnum : int32_t {
    E_RANGE_SAME = 0,          // both bounds equal
    E_RANGE_CONTAINS = 1,      // A starts at or below B and ends at or above B's end
    E_RANGE_INSIDE = 2,        // A starts above B and ends at or below B's end
    E_RANGE_STARTS_BELOW = 3,  // A starts at or below B and ends below B's end
    E_RANGE_STARTS_ABOVE = 4,  // A starts above B and ends above B's end
    E_RANGE_UNORDERED = 5,     // (dimensions only) the ranges have no common point
};
} // namespace DataModelIds

class RangeOfInteger {
public:
    constexpr RangeOfInteger() noexcept = default;
    constexpr RangeOfInteger(int32_t lower, int32_t upper) noexcept : m_iLower(lower), m_iUpper(upper) { MakeValid(); }
    constexpr RangeOfInteger(const RangeOfInteger&) noexcept = default;
    constexpr RangeOfInteger& operator=(const RangeOfInteger&) noexcept = default;

    constexpr void SetValue(int32_t lower, int32_t upper) noexcept
    {
        m_iLower = lower;
        m_iUpper = upper;
        MakeValid();
    }
    constexpr int32_t GetLowerBound() const noexcept { return m_iLower; }
    constexpr int32_t GetUpperBound() const noexcept { return m_iUpper; }

    constexpr bool operator==(const RangeOfInteger& other) const noexcept
    {
        return m_iLower == other.m_iLower && m_iUpper == other.m_iUpper;
    }
    constexpr bool operator!=(const RangeOfInteger& other) const noexcept { return !(*this == other); }
    // By lower bound, then by upper bound.
    constexpr bool operator<(const RangeOfInteger& other) const noexcept
    {
        return m_iLower != other.m_iLower ? m_iLower < other.m_iLower : m_iUpper < other.m_iUpper;
    }
    // Both ends included.
    constexpr bool IsInRange(int32_t value) const noexcept { return m_iLower <= value && value <= m_iUpper; }
    // Never E_RANGE_UNORDERED.
    constexpr DataModelIds::RangeCompareEnum Compare(const RangeOfInteger& other) const noexcept
    {
        if (*this == other)
            return DataModelIds::E_RANGE_SAME;
        if (m_iLower <= other.m_iLower)
            return m_iUpper < other.m_iUpper ? DataModelIds::E_RANGE_STARTS_BELOW : DataModelIds::E_RANGE_CONTAINS;
        return m_iUpper > other.m_iUpper ? DataModelIds::E_RANGE_STARTS_ABOVE : DataModelIds::E_RANGE_INSIDE;
    }
    // Swaps the bounds when the upper one is below the lower one.
    constexpr void MakeValid() noexcept
    {
        if (m_iUpper < m_iLower) {
            const int32_t t = m_iLower;
            m_iLower = m_iUpper;
            m_iUpper = t;
        }
    }
    // "(%ld, %ld)"
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool = false) const {}

private:
    int32_t m_iLower = 0;
    int32_t m_iUpper = 0;
};
