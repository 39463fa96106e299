#pragma once
// Dimension: a length held as a number together with its unit.
//
// Conversions go through thousandths of a millimetre: an inch is 25,400 of
// them, a point 25,400/72 (352.777...), a device-independent unit 25,400/96
// (264.583...). The comparison operators convert both lengths to whole
// thousandths of a millimetre (rounded with 0.499999), so the units do not
// matter.

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/core/Number.h"

class Dimension {
public:
    enum UnitsEnum : int {
        UNITS_INCHES = 0,
        UNITS_10THS_OF_INCHES = 1,
        UNITS_100THS_OF_INCHES = 2,
        UNITS_1000THS_OF_INCHES = 3,
        UNITS_10000THS_OF_INCHES = 4,
        UNITS_MMS = 5,
        UNITS_10THS_OF_MMS = 6,
        UNITS_100THS_OF_MMS = 7,
        UNITS_1000THS_OF_MMS = 8,
        UNITS_PTS = 9,
        UNITS_10THS_OF_PTS = 10,
        UNITS_100THS_OF_PTS = 11,
        UNITS_DIUS = 12,
        UNITS_10THS_OF_DIUS = 13,
        UNITS_NO_MORE_ENUMS = 14
    };

    // 0 in hundredths of a millimetre.
    Dimension() noexcept = default;
    // A unit outside 0-13 throws ExceptionInvalidArgument.
    Dimension(double value, UnitsEnum units);
    Dimension(const Number& value, UnitsEnum units);

    UnitsEnum GetUnits() const noexcept { return m_eUnits; }
    // The length in the given units.
    Number GetValue(UnitsEnum units) const;
    // The same, rounded to `decimals` places with the rounding constant.
    Number GetValue(UnitsEnum units, unsigned decimals, double rounding) const;
    double GetDoubleValue(UnitsEnum units, unsigned decimals, double rounding) const;
    // The length in whole units, rounded with the rounding addend.
    double GetDoubleValue(UnitsEnum units, double rounding) const { return GetDoubleValue(units, 0, rounding); }
    void SetValue(const Number& value, UnitsEnum units);
    void SetDoubleValue(double value, UnitsEnum units);

    // Number::GetStringValue of the length in the units, without group separators.
    CKString GetStringValue(UnitsEnum units, unsigned decimals, double rounding, bool trimTrailingZeros,
                            bool useTextResources) const;
    // The same, trailing zeros kept, without text resources.
    CKString GetStringValue(UnitsEnum units, unsigned decimals, double rounding) const {
        return GetStringValue(units, decimals, rounding, false, false);
    }
    // "<value> <unit name>", e.g. "215.9 [MMs]".
    CKString GetDumpDisplayString(bool verbose = false) const;
    // The unit's debug name ("[Inches]" ... "[10ths of DIUs]", "UNKNOWN!" for other numbers).
    static CKString GetDebugDisplayString(UnitsEnum units);
    static bool IsValidUnits(int units) noexcept { return units >= UNITS_INCHES && units < UNITS_NO_MORE_ENUMS; }

    // Converts a value between units (exact rational factors).
    static double Convert(double value, UnitsEnum from, UnitsEnum to);

    // True when a and b, both in `units` and rounded to `decimals` places
    // with the rounding constant, give the same number.
    static bool IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, unsigned decimals,
                             double rounding);

    // True when a and b, both in `units`, differ by no more than tolerance.
    static bool IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, double tolerance);

    // The length as whole thousandths of a millimetre (rounded with 0.499999).
    double GetWholeThousandthsOfMillimetres() const;

    friend bool operator==(const Dimension& a, const Dimension& b) {
        return a.GetWholeThousandthsOfMillimetres() == b.GetWholeThousandthsOfMillimetres();
    }
    friend bool operator!=(const Dimension& a, const Dimension& b) { return !(a == b); }
    friend bool operator<(const Dimension& a, const Dimension& b) {
        return a.GetWholeThousandthsOfMillimetres() < b.GetWholeThousandthsOfMillimetres();
    }
    friend bool operator>(const Dimension& a, const Dimension& b) { return b < a; }
    friend bool operator<=(const Dimension& a, const Dimension& b) { return !(b < a); }
    friend bool operator>=(const Dimension& a, const Dimension& b) { return !(a < b); }

private:
    Number m_oValue;
    UnitsEnum m_eUnits = UNITS_100THS_OF_MMS;
};
