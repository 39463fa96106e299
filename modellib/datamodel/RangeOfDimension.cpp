#include "modellib/datamodel/RangeOfDimension.h"

#include <utility>

#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"

RangeOfDimension::RangeOfDimension()
    : m_oLower(0.0, Dimension::UNITS_MMS), m_oUpper(0.0, Dimension::UNITS_MMS)
{
}

RangeOfDimension::RangeOfDimension(const Dimension& lower, const Dimension& upper) : m_oLower(lower), m_oUpper(upper)
{
    MakeValid();
}

RangeOfDimension RangeOfDimension::Empty()
{
    RangeOfDimension empty;
    empty.m_bIsEmpty = true;
    return empty;
}

void RangeOfDimension::SetValue(const Dimension& lower, const Dimension& upper)
{
    m_oLower = lower;
    m_oUpper = upper;
    m_bIsEmpty = false;
    MakeValid();
}

void RangeOfDimension::MakeValid()
{
    if (m_oUpper < m_oLower)
        std::swap(m_oLower, m_oUpper);
}

bool RangeOfDimension::BoundsEqual(const Dimension& a, const Dimension& b)
{
    return Dimension::IsEquivalent(a, b, Dimension::UNITS_1000THS_OF_MMS, 0, Number::kdRoundHalfAwayFromZero);
}

bool RangeOfDimension::operator==(const RangeOfDimension& other) const
{
    if (m_bIsEmpty || other.m_bIsEmpty)
        return m_bIsEmpty == other.m_bIsEmpty;
    return BoundsEqual(m_oLower, other.m_oLower) && BoundsEqual(m_oUpper, other.m_oUpper);
}

bool RangeOfDimension::operator<(const RangeOfDimension& other) const
{
    if (m_bIsEmpty || other.m_bIsEmpty)
        return m_bIsEmpty && !other.m_bIsEmpty;
    if (BoundsEqual(m_oLower, other.m_oLower))
        return m_oUpper < other.m_oUpper;
    return m_oLower < other.m_oLower;
}

bool RangeOfDimension::IsInRange(const Dimension& value) const
{
    if (m_bIsEmpty)
        return false;
    return (BoundsEqual(value, m_oLower) || value > m_oLower) && (BoundsEqual(value, m_oUpper) || value < m_oUpper);
}

DataModelIds::RangeCompareEnum RangeOfDimension::Compare(const RangeOfDimension& other) const
{
    if (m_bIsEmpty || other.m_bIsEmpty)
        return DataModelIds::E_RANGE_UNORDERED;
    const bool lowerEqual = BoundsEqual(m_oLower, other.m_oLower);
    if (lowerEqual && BoundsEqual(m_oUpper, other.m_oUpper))
        return DataModelIds::E_RANGE_SAME;
    // Without a common point the ranges are not ordered against each other.
    if ((m_oUpper < other.m_oLower && !BoundsEqual(m_oUpper, other.m_oLower)) ||
        (other.m_oUpper < m_oLower && !BoundsEqual(other.m_oUpper, m_oLower)))
        return DataModelIds::E_RANGE_UNORDERED;
    if (lowerEqual || m_oLower < other.m_oLower) {
        return (BoundsEqual(m_oUpper, other.m_oUpper) || m_oUpper > other.m_oUpper) ? DataModelIds::E_RANGE_CONTAINS
                                                                                 : DataModelIds::E_RANGE_STARTS_BELOW;
    }
    if (m_oLower > other.m_oLower) {
        return (BoundsEqual(m_oUpper, other.m_oUpper) || m_oUpper < other.m_oUpper) ? DataModelIds::E_RANGE_INSIDE
                                                                                 : DataModelIds::E_RANGE_STARTS_ABOVE;
    }
    return DataModelIds::E_RANGE_UNORDERED;
}

RangeOfDimension RangeOfDimension::Intersect(const RangeOfDimension& other) const
{
    if (Compare(other) == DataModelIds::E_RANGE_UNORDERED)
        return Empty();
    const Dimension& lower = m_oLower < other.m_oLower ? other.m_oLower : m_oLower;
    const Dimension& upper = m_oUpper < other.m_oUpper ? m_oUpper : other.m_oUpper;
    return RangeOfDimension(lower, upper);
}

CKString RangeOfDimension::GetDumpDisplayString(bool verbose) const
{
    if (m_bIsEmpty)
        return CKString(u"(empty)");
    return KovraUtilities::formatString(u"(%s, %s)", m_oLower.GetDumpDisplayString(verbose),
                                        m_oUpper.GetDumpDisplayString(verbose));
}
