// Dimension: unit conversions, rounding and text forms of a length.

#include "toolbox/core/Dimension.h"

#include <cmath>

#include "toolbox/core/KovraException.h"

namespace {

// Thousandths of a millimetre per unit, as numerator / denominator, so that
// every conversion is one exact product and one division.
struct UnitFactor {
    // One unit equals numerator / denominator thousandths of a millimetre, so a tenth of a point
    // is 25400 / 720 = 35.277...; keeping the two apart avoids storing a quotient that is already
    // rounded.
    double numerator;
    double denominator;
    const char16_t* name;
};

// Indexed directly by UnitsEnum, so the rows must stay in the order of the enum values. A unit
// added to the enum without a row here would still compile and pass IsValidUnits, with zero
// factors and a null name.
constexpr UnitFactor kUnits[Dimension::UNITS_NO_MORE_ENUMS] = {
    {25400.0, 1.0, u"[Inches]"},
    {25400.0, 10.0, u"[10ths of Inches]"},
    {25400.0, 100.0, u"[100ths of Inches]"},
    {25400.0, 1000.0, u"[1,000ths of Inches]"},
    {25400.0, 10000.0, u"[10,000ths of Inches]"},
    {1000.0, 1.0, u"[MMs]"},
    {100.0, 1.0, u"[10ths of MMs]"},
    {10.0, 1.0, u"[100ths of MMs]"},
    {1.0, 1.0, u"[1,000ths of MMs]"},
    {25400.0, 72.0, u"[Pts]"},
    {25400.0, 720.0, u"[10ths of Pts]"},
    {25400.0, 7200.0, u"[100ths of Pts]"},
    {25400.0, 96.0, u"[DIUs]"},
    {25400.0, 960.0, u"[10ths of DIUs]"},
};

// Checks before indexing, so an unknown unit throws instead of reading outside the table.
const UnitFactor& FactorOf(Dimension::UnitsEnum units) {
    if (!Dimension::IsValidUnits(units)) {
        KOVRA_THROW(ExceptionInvalidArgument, u"Dimension: unknown units %d", static_cast<int>(units));
    }
    return kUnits[units];
}

}  // namespace

Dimension::Dimension(double value, UnitsEnum units) : m_oValue(value), m_eUnits(units) {
    // Called only for its exception; the result is dropped. No object can be constructed with a
    // unit that has no factor.
    FactorOf(units);
}

Dimension::Dimension(const Number& value, UnitsEnum units) : m_oValue(value), m_eUnits(units) {
    FactorOf(units);
}

double Dimension::Convert(double value, UnitsEnum from, UnitsEnum to) {
    const UnitFactor& f = FactorOf(from);
    const UnitFactor& t = FactorOf(to);
    // Comes after both lookups, so an invalid unit throws even when from and to are equal. The
    // value is returned without any arithmetic and keeps every bit.
    if (from == to) return value;
    // Both bracketed products are whole numbers that a double holds exactly. 8.5 inches in
    // millimetres: 8.5 * (25400 * 1) / (1 * 1000) = 215.9.
    return value * (f.numerator * t.denominator) / (f.denominator * t.numerator);
}

Number Dimension::GetValue(UnitsEnum units) const {
    return Number(Convert(m_oValue.GetDoubleValue(), m_eUnits, units));
}

Number Dimension::GetValue(UnitsEnum units, unsigned decimals, double rounding) const {
    // Rounds after converting, so the decimals count in the requested unit and not in the stored
    // one.
    return Number(Number::Round(Convert(m_oValue.GetDoubleValue(), m_eUnits, units), decimals, rounding));
}

double Dimension::GetDoubleValue(UnitsEnum units, unsigned decimals, double rounding) const {
    return Number::Round(Convert(m_oValue.GetDoubleValue(), m_eUnits, units), decimals, rounding);
}

void Dimension::SetValue(const Number& value, UnitsEnum units) {
    // Validates before either member changes, so a throw leaves the old length intact.
    FactorOf(units);
    m_oValue = value;
    m_eUnits = units;
}

void Dimension::SetDoubleValue(double value, UnitsEnum units) { SetValue(Number(value), units); }

CKString Dimension::GetStringValue(UnitsEnum units, unsigned decimals, double rounding, bool trimTrailingZeros,
                                   bool useTextResources) const {
    // Passes the unrounded conversion on, so rounding happens once, in the formatter.
    return GetValue(units).GetStringValue(decimals, rounding, false, trimTrailingZeros, useTextResources);
}

CKString Dimension::GetDumpDisplayString(bool) const {
    // Shows the stored value in its own unit, without conversion, to at most six decimals.
    CKString text = m_oValue.GetStringValue(6, Number::kdRoundHalfAwayFromZero, false, true, false);
    text += u" ";
    text += GetDebugDisplayString(m_eUnits);
    return text;
}

CKString Dimension::GetDebugDisplayString(UnitsEnum units) {
    if (!IsValidUnits(units)) return CKString(u"UNKNOWN!");
    return CKString(kUnits[units].name);
}

bool Dimension::IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, unsigned decimals,
                             double rounding) {
    return a.GetValue(units).IsEquivalent(b.GetValue(units), decimals, rounding);
}

bool Dimension::IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, double tolerance) {
    const double difference = a.GetValue(units).GetDoubleValue() - b.GetValue(units).GetDoubleValue();
    // The limit itself counts as equivalent; a NaN difference or a negative tolerance gives false.
    return std::fabs(difference) <= tolerance;
}

double Dimension::GetWholeThousandthsOfMillimetres() const {
    // Whole thousandths of a millimetre already: the rounding would give
    // the value back (a negative zero as zero).
    if (m_eUnits == UNITS_1000THS_OF_MMS) {
        const double value = m_oValue.GetDoubleValue();
        // NaN, infinities and magnitudes from 2^53 up fail the first test and go to Number::Round.
        // Adding 0.0 turns -0.0 into 0.0.
        if (std::fabs(value) < 9007199254740992.0 && value == std::floor(value)) return value + 0.0;
    }
    // Lengths that round to the same whole number compare equal: 1 point is 352.777..., gives 353,
    // and so equals 353 thousandths of a millimetre.
    return Number::Round(Convert(m_oValue.GetDoubleValue(), m_eUnits, UNITS_1000THS_OF_MMS), 0,
                         Number::kdRoundHalfAwayFromZero);
}
