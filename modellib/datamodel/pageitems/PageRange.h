#pragma once
// PageRange: an inclusive range of page numbers (from <= to, kept by every
// setter). Its text form is the one the page fields of the user interface
// show: "5" for a single page, "3-12" for a range.

#include <cstdint>

#include "toolbox/core/CKString.h"

class PageRange {
public:
    PageRange() noexcept = default;
    // ExceptionFromGreaterThanToRange when to < from.
    PageRange(uint32_t from, uint32_t to);
    PageRange(const PageRange&) noexcept = default;
    PageRange& operator=(const PageRange&) noexcept = default;

    uint32_t GetFrom() const noexcept { return m_uFrom; }
    uint32_t GetTo() const noexcept { return m_uTo; }
    void GetRange(uint32_t& from, uint32_t& to) const noexcept
    {
        from = m_uFrom;
        to = m_uTo;
    }
    // "%lu" for a single page, else "%lu-%lu".
    CKString GetRange() const;

    // Each throws ExceptionFromGreaterThanToRange (from SetRange) when the
    // result would have to < from; the range then keeps its bounds.
    void SetRange(uint32_t from, uint32_t to);
    void SetFrom(uint32_t from);
    void SetTo(uint32_t to);

    // The two share at least one page.
    bool Overlaps(const PageRange& other) const noexcept
    {
        return m_uTo >= other.m_uFrom && other.m_uTo >= m_uFrom;
    }
    // From the smaller from to the larger to (no gap test).
    void Combine(const PageRange& other) noexcept;

    bool operator==(const PageRange& other) const noexcept
    {
        return m_uFrom == other.m_uFrom && m_uTo == other.m_uTo;
    }
    bool operator!=(const PageRange& other) const noexcept { return !(*this == other); }
    bool operator<(const PageRange& other) const noexcept
    {
        return m_uFrom != other.m_uFrom ? m_uFrom < other.m_uFrom : m_uTo < other.m_uTo;
    }
    void Dump(bool) const {}

private:
    uint32_t m_uFrom = 0;
    uint32_t m_uTo = 0;
};
