#pragma once
// RangeOfDimension: an inclusive range of lengths (lower <= upper always).
//
// Bounds are equal when they round to the same whole number of thousandths
// of a millimetre, whatever their units; below and above compare the same
// rounded numbers. Two ranges without a common point compare as
// E_RANGE_UNORDERED, and their intersection is the empty range (IsEmpty),
// which contains no length.

#include "modellib/datamodel/RangeOfInteger.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

// A length held as a whole number of thousandths of a millimetre.
inline Dimension ThousandthsOfMillimetres(int32_t value)
{
    return Dimension(static_cast<double>(value), Dimension::UNITS_1000THS_OF_MMS);
}

class RangeOfDimension {
public:
    // Two zero lengths in millimetres.
    RangeOfDimension();
    RangeOfDimension(const Dimension& lower, const Dimension& upper);
    RangeOfDimension(const RangeOfDimension&) = default;
    RangeOfDimension& operator=(const RangeOfDimension&) = default;

    // The empty range (the intersection of ranges without a common point).
    static RangeOfDimension Empty();
    bool IsEmpty() const noexcept { return m_bIsEmpty; }

    void SetValue(const Dimension& lower, const Dimension& upper);
    Dimension GetLowerBound() const { return m_oLower; }
    Dimension GetUpperBound() const { return m_oUpper; }

    // Both bounds equal (two empty ranges are equal).
    bool operator==(const RangeOfDimension& other) const;
    bool operator!=(const RangeOfDimension& other) const { return !(*this == other); }
    // By lower bound, then by upper bound (the empty range first).
    bool operator<(const RangeOfDimension& other) const;
    // Both ends included; false for the empty range.
    bool IsInRange(const Dimension& value) const;
    // As RangeOfInteger::Compare; E_RANGE_UNORDERED when the ranges have no
    // common point (or either is empty).
    DataModelIds::RangeCompareEnum Compare(const RangeOfDimension& other) const;
    // From the larger lower bound to the smaller upper bound; the empty
    // range when the ranges have no common point.
    RangeOfDimension Intersect(const RangeOfDimension& other) const;
    // Swaps the bounds when the upper one is below the lower one.
    void MakeValid();

    // "(%s, %s)" of the bounds' dump texts; "(empty)" for the empty range.
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool = false) const {}

    // Equal in whole thousandths of a millimetre.
    static bool BoundsEqual(const Dimension& a, const Dimension& b);

private:
    Dimension m_oLower;
    Dimension m_oUpper;
    bool m_bIsEmpty = false;
};
