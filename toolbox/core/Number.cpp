// Number: parsing, rounding and the text form.

#include "toolbox/core/Number.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>

CKString Number::m_scsDecimalPoint;

namespace {

std::atomic<Number::TextResourceLoader> g_textResourceLoader{nullptr};

std::mutex& DecimalPointLock() {
    static std::mutex lock;
    return lock;
}

bool IsWhiteSpace(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0x00A0;
}

bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

int HexDigitValue(char16_t c) noexcept {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

std::u16string_view Trimmed(std::u16string_view text) noexcept {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Five decimal places of a non-negative fraction. The small addend keeps a
// decimal value whose binary form lies a hair below it (1.005 * 100 gives
// 100.49999999999999) on the decimal side it was written on.
double FiveDecimalPlaces(double fraction) noexcept { return std::floor(fraction * 1e5 + 1e-6); }

// Hexadecimal digits from the start of text; saturates far beyond 64 bits.
double ReadHex(std::u16string_view text) noexcept {
    uint64_t value = 0;
    bool saturated = false;
    for (char16_t c : text) {
        const int v = HexDigitValue(c);
        if (v < 0) break;
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) saturated = true;
        if (!saturated) value = (value << 4) | static_cast<uint64_t>(v);
    }
    return saturated ? static_cast<double>(std::numeric_limits<uint64_t>::max()) : static_cast<double>(value);
}

// Decimal digits with at most one separator from the start of text.
double ReadDecimal(std::u16string_view text, std::u16string_view separator) noexcept {
    std::string ascii;
    ascii.reserve(text.size() + 1);
    size_t i = 0;
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        ascii.push_back(static_cast<char>(text[i]));
        digits = true;
        ++i;
    }
    if (!separator.empty() && text.substr(i, separator.size()) == separator) {
        i += separator.size();
        ascii.push_back('.');
        while (i < text.size() && IsDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i]));
            digits = true;
            ++i;
        }
    }
    if (!digits) return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc()) return 0.0;
    return value;
}

std::u16string GroupThousands(const std::u16string& digits, std::u16string_view separator) {
    if (separator.empty() || digits.size() <= 3) return digits;
    std::u16string grouped;
    grouped.reserve(digits.size() + (digits.size() / 3) * separator.size());
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && i >= lead && (i - lead) % 3 == 0) grouped.append(separator);
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

void Number::SetTextResourceLoader(TextResourceLoader loader) noexcept {
    g_textResourceLoader.store(loader);
    std::lock_guard<std::mutex> hold(DecimalPointLock());
    m_scsDecimalPoint.Empty();
}

Number::TextResourceLoader Number::GetTextResourceLoader() noexcept { return g_textResourceLoader.load(); }

CKString Number::LoadTextOrDefault(unsigned id, const char16_t* fallback) {
    // Hook for the product's text resources: the environment registers its
    // loader through SetTextResourceLoader; without one the defaults apply.
    if (TextResourceLoader loader = g_textResourceLoader.load()) {
        CKString text = loader(id);
        if (!text.IsEmpty()) return text;
    }
    return CKString(fallback);
}

CKString Number::GetDecimalPoint() {
    std::lock_guard<std::mutex> hold(DecimalPointLock());
    if (m_scsDecimalPoint.IsEmpty()) m_scsDecimalPoint = LoadTextOrDefault(TEXT_ID_DECIMAL_POINT, u".");
    return m_scsDecimalPoint;
}

Number::Number(const CKString& text, bool useTextResources) {
    std::u16string_view t = Trimmed(text.View());
    if (t.empty()) return;

    std::u16string_view body = t;
    bool negative = false;
    if (body.front() == u'-' || body.front() == u'+') {
        negative = body.front() == u'-';
        body.remove_prefix(1);
    }

    if (body.starts_with(u"0x") || body.starts_with(u"0X")) {
        m_dValue = ReadHex(body.substr(2));
    } else if (body.starts_with(u"#")) {
        m_dValue = ReadHex(body.substr(1));
    } else {
        // The decimal separator: the first of the candidates that the text holds.
        CKString preferred = useTextResources ? GetDecimalPoint() : CKString(u".");
        std::u16string_view candidates[] = {preferred.View(), u".", u","};
        std::u16string_view separator;
        for (std::u16string_view c : candidates) {
            if (!c.empty() && body.find(c) != std::u16string_view::npos) {
                separator = c;
                break;
            }
        }
        m_dValue = ReadDecimal(body, separator);
    }
    if (negative) m_dValue = -m_dValue;
}

double Number::Round(double value, unsigned decimals, double rounding) noexcept {
    if (!std::isfinite(value)) return value;
    // The powers of ten up to 10^22 are doubles exactly (std::pow gives
    // them so); from the table without a pow call each time.
    static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double scale = decimals < std::size(kExactPowersOfTen) ? kExactPowersOfTen[decimals]
                                                                 : std::pow(10.0, static_cast<double>(decimals));
    const double magnitude = std::fabs(value) * scale;
    // Beyond 2^53 a double has no fraction left to round.
    if (!std::isfinite(magnitude) || magnitude >= 9007199254740992.0) return value;
    double whole = std::floor(magnitude);
    const double fraction5 = FiveDecimalPlaces(magnitude - whole);
    const double threshold5 = rounding >= 0 ? FiveDecimalPlaces(rounding) : -FiveDecimalPlaces(-rounding);
    if (fraction5 > threshold5) whole += 1.0;
    const double result = whole / scale;
    return value < 0 ? -result : result;
}

int32_t Number::GetIntValue(double rounding) const noexcept {
    const double r = Round(m_dValue, 0, rounding);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t Number::GetLongValue(double rounding) const noexcept { return GetIntValue(rounding); }

bool Number::IsEquivalent(const Number& other, unsigned decimals, double rounding) const noexcept {
    return Round(m_dValue, decimals, rounding) == Round(other.m_dValue, decimals, rounding);
}

CKString Number::GetStringValue(unsigned decimals, double rounding, bool groupSeparators, bool trimTrailingZeros,
                                bool useTextResources) const {
    double r = Round(m_dValue, decimals, rounding);
    if (!std::isfinite(r)) r = 0.0;
    const bool negative = r < 0;
    const int places = static_cast<int>(decimals > 40 ? 40 : decimals);

    const int needed = std::snprintf(nullptr, 0, "%.*f", places, std::fabs(r));
    std::string printed(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
    // The string's own terminator slot takes snprintf's closing zero.
    std::snprintf(printed.data(), printed.size() + 1, "%.*f", places, std::fabs(r));

    const size_t dot = printed.find('.');
    std::u16string whole(printed.begin(), dot == std::string::npos ? printed.end() : printed.begin() + dot);
    std::u16string fraction;
    if (dot != std::string::npos) fraction.assign(printed.begin() + dot + 1, printed.end());
    if (trimTrailingZeros) {
        while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
    }

    if (groupSeparators) {
        const CKString separator =
            useTextResources ? LoadTextOrDefault(TEXT_ID_GROUP_SEPARATOR, u",") : CKString(u",");
        whole = GroupThousands(whole, separator.View());
    }
    std::u16string number = whole;
    if (!fraction.empty()) {
        const CKString point = useTextResources ? GetDecimalPoint() : CKString(u".");
        number.append(point.View());
        number.append(fraction);
    }

    // The sign format holds one "%d" standing for the unsigned number text.
    const char16_t* defaultFormat = negative ? u"-%d" : u"%d";
    std::u16string format(defaultFormat);
    if (useTextResources) {
        const CKString resource = LoadTextOrDefault(
            negative ? TEXT_ID_NEGATIVE_INTEGER_FORMAT : TEXT_ID_POSITIVE_INTEGER_FORMAT, defaultFormat);
        const std::u16string_view v = resource.View();
        const size_t at = v.find(u"%d");
        if (at != std::u16string_view::npos && v.find(u"%d", at + 2) == std::u16string_view::npos) format = v;
    }
    const size_t at = format.find(u"%d");
    format.replace(at, 2, number);
    return CKString(std::u16string_view(format));
}

CKString Number::GetDumpDisplayString(bool) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Number: %.15g", m_dValue);
    return CKString(buffer);
}
