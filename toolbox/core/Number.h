#pragma once
// Number: a numeric value (held as a double) read from integers, doubles or
// text, with the system's rounding rule and its text form.
//
// Rounding (Round, GetIntValue, GetStringValue, IsEquivalent): the magnitude
// is scaled to the wanted decimal places; its fraction, taken to five decimal
// places, is compared with the rounding constant taken the same way; a larger
// fraction rounds the magnitude away from zero, any other is cut off; the
// sign is put back. With 0.499999 a fraction of one half or more rounds away
// from zero (2.5 -> 3, -2.5 -> -3, 2.49999 -> 2).
//
// Text forms may come from the product's text resources (decimal point,
// group separator, sign formats). Until a loader is registered with
// SetTextResourceLoader, or when a resource is missing, the defaults "-%d",
// "%d", "." and "," apply.

#include <cstdint>
#include <type_traits>

#include "toolbox/core/CKString.h"

class Number {
public:
    // The rounding constant every caller passes: halves round away from zero.
    static constexpr double kdRoundHalfAwayFromZero = 0.499999;

    // Ids of the text resources that localise the text form.
    enum TextResourceIdEnum : unsigned {
        TEXT_ID_NEGATIVE_INTEGER_FORMAT = 2549,  // default "-%d"
        TEXT_ID_POSITIVE_INTEGER_FORMAT = 3188,  // default "%d"
        TEXT_ID_GROUP_SEPARATOR = 3425,          // default ","
        TEXT_ID_DECIMAL_POINT = 3792,            // default "."
    };

    // Gives the text of a resource id, the empty text when there is none.
    using TextResourceLoader = CKString (*)(unsigned id);
    // Registers the product's loader (null: defaults only). Resets the cached decimal point.
    static void SetTextResourceLoader(TextResourceLoader loader) noexcept;
    // The loader registered last (null: none).
    static TextResourceLoader GetTextResourceLoader() noexcept;
    // The decimal point of the text resources ("." when none), cached in m_scsDecimalPoint on first use.
    static CKString GetDecimalPoint();

    Number() noexcept = default;
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Number(T value) noexcept : m_dValue(static_cast<double>(value)) {}
    Number(double value) noexcept : m_dValue(value) {}
    // Reads trimmed text: "0x", "0X" or "#" (after an optional sign) makes
    // it hexadecimal; otherwise decimal with an optional sign and one
    // decimal separator (the text resources' when useTextResources, then "."
    // then ","). Reading stops at the first character that fits no longer;
    // a text that does not begin with a number gives 0. Never fails.
    Number(const CKString& text, bool useTextResources = false);

    int32_t GetIntValue(double rounding) const noexcept;   // rounded, saturated to 32 bits
    int32_t GetLongValue(double rounding) const noexcept;  // the same ("long" is 32 bits)
    double GetDoubleValue() const noexcept { return m_dValue; }

    // The value rounded to the given decimal places by the rule above.
    static double Round(double value, unsigned decimals, double rounding) noexcept;
    Number GetRoundedValue(unsigned decimals, double rounding) const noexcept {
        return Number(Round(m_dValue, decimals, rounding));
    }

    // Decimal text of the rounded value: sign format, whole part (grouped by
    // thousands when asked), decimal point and exactly `decimals` digits
    // (trailing zeros, and a bare decimal point, dropped when asked).
    CKString GetStringValue(unsigned decimals, double rounding, bool groupSeparators, bool trimTrailingZeros,
                            bool useTextResources) const;

    // True when both round (decimals, rounding) to the same number.
    bool IsEquivalent(const Number& other, unsigned decimals, double rounding) const noexcept;

    CKString GetDumpDisplayString(bool verbose = false) const;

    friend bool operator==(const Number& a, const Number& b) noexcept { return a.m_dValue == b.m_dValue; }
    friend bool operator!=(const Number& a, const Number& b) noexcept { return a.m_dValue != b.m_dValue; }
    friend bool operator<(const Number& a, const Number& b) noexcept { return a.m_dValue < b.m_dValue; }
    friend bool operator>(const Number& a, const Number& b) noexcept { return a.m_dValue > b.m_dValue; }
    friend bool operator<=(const Number& a, const Number& b) noexcept { return a.m_dValue <= b.m_dValue; }
    friend bool operator>=(const Number& a, const Number& b) noexcept { return a.m_dValue >= b.m_dValue; }

    // The decimal point of the text resources; empty until first needed.
    static CKString m_scsDecimalPoint;

private:
    // The text of a resource, or the fallback when there is no loader or no text.
    static CKString LoadTextOrDefault(unsigned id, const char16_t* fallback);

    double m_dValue = 0.0;
};
