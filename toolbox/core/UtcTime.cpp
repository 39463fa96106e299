// UtcTime: ISO 8601 texts, calendar conversions and the clock helpers.

#include "toolbox/core/UtcTime.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

// time_t and int64_t are cast to each other below, and this width keeps those casts from losing
// bits.
static_assert(sizeof(time_t) == 8, "a 64-bit time_t is assumed");

StaticLibCriticalResource UtcTime::m_StaticLibCriticalResource;

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) noexcept {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before. 2024-03-01 gives era 5, yoe 24, doy 0 and doe 24 * 365 + 6 =
    // 8766, and 5 * 146097 + 8766 - 719468 = 19783 days.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted by 399 first to land in the
    // era below: year -1 gives era -1 and yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, the fraction gives the days before a month: 155 / 5 = 31 for April,
    // 308 / 5 = 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeapYear(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12 because it indexes the table unchecked; ParseIso8601 and FieldsInRange
// test it before they call.
unsigned DaysInMonth(int y, unsigned m) noexcept {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

int32_t Saturate32(int64_t v) noexcept {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A strict reader of one ISO 8601 extended-format text.
class Iso8601Reader {
public:
    // Keeps a view, not a copy, so the text has to outlive the reader.
    explicit Iso8601Reader(std::u16string_view text) : m_t(text) {}

    // Fixed-width decimal field.
    bool Digits(size_t width, int& value) {
        // m_i never passes the end, so the subtraction cannot wrap. A failed read changes neither
        // the position nor value.
        if (m_t.size() - m_i < width) return false;
        int v = 0;
        for (size_t k = 0; k < width; ++k) {
            const char16_t c = m_t[m_i + k];
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        m_i += width;
        value = v;
        return true;
    }
    bool Take(char16_t c) {
        if (m_i < m_t.size() && m_t[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return m_i == m_t.size(); }
    // Zero stands for the end of the text, so callers can compare without a length test; Skip may
    // follow only when Peek has shown a real character.
    char16_t Peek() const { return m_i < m_t.size() ? m_t[m_i] : 0; }
    void Skip() { ++m_i; }

private:
    std::u16string_view m_t;
    size_t m_i = 0;
};

struct ParsedIso8601 {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasZone = false;
    int zoneSeconds = 0;  // east of UTC
};

// Fills a local result and copies it to out as the last step, so a rejected text leaves out
// untouched. A date alone is enough, and a zone is looked for only after a time.
bool ParseIso8601(std::u16string_view text, ParsedIso8601& out) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' ||
                             text.back() == u'\n'))
        text.remove_suffix(1);

    Iso8601Reader r(text);
    ParsedIso8601 p;
    if (!r.Digits(4, p.year) || !r.Take(u'-') || !r.Digits(2, p.month) || !r.Take(u'-') || !r.Digits(2, p.day))
        return false;
    if (p.month < 1 || p.month > 12) return false;
    // Has to follow the month test, since the day limit is looked up by month. 2023-02-29 fails
    // here, 2024-02-29 passes.
    if (p.day < 1 || static_cast<unsigned>(p.day) > DaysInMonth(p.year, static_cast<unsigned>(p.month))) return false;

    if (!r.AtEnd()) {
        if (!r.Take(u'T') && !r.Take(u't') && !r.Take(u' ')) return false;
        if (!r.Digits(2, p.hour) || !r.Take(u':') || !r.Digits(2, p.minute)) return false;
        // Seconds are optional, so 14:07Z is accepted. A fraction is possible only after seconds
        // and needs at least one digit.
        if (r.Take(u':')) {
            if (!r.Digits(2, p.second)) return false;
            if (r.Peek() == u'.' || r.Peek() == u',') {
                r.Skip();
                int digit = 0;
                if (!r.Digits(1, digit)) return false;
                while (r.Peek() >= u'0' && r.Peek() <= u'9') r.Skip();  // fractions of a second are dropped
            }
        }
        if (p.hour > 23 || p.minute > 59 || p.second > 60) return false;  // 60: a leap second

        if (r.Take(u'Z') || r.Take(u'z')) {
            p.hasZone = true;
        } else if (r.Peek() == u'+' || r.Peek() == u'-') {
            const bool west = r.Peek() == u'-';
            r.Skip();
            int zh = 0, zm = 0;
            if (!r.Digits(2, zh)) return false;
            // "+01:30" and "+0130" both give 90 minutes and "+01" gives 60; after a colon the
            // minutes are mandatory.
            if (r.Take(u':')) {
                if (!r.Digits(2, zm)) return false;
            } else if (!r.AtEnd()) {
                if (!r.Digits(2, zm)) return false;
            }
            if (zh > 23 || zm > 59) return false;
            p.hasZone = true;
            // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
            p.zoneSeconds = (west ? -1 : 1) * (zh * 3600 + zm * 60);
        }
        if (!r.AtEnd()) return false;
    }
    out = p;
    return true;
}

// strftime's format from ours: "%#" before a numeric conversion drops the
// leading zeros; unknown conversions are written as text.
std::string TranslateFormat(const CKString& format) {
    // "%#d.%m.%Y" becomes "%-d.%m.%Y", and an unknown "%Q" becomes "%%Q", which strftime prints as
    // "%Q".
    const std::string f = format.ToUtf8();
    static const char kKnown[] = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
    static const char kNumeric[] = "dHIjmMSUwWyYgGCeVu";
    std::string out;
    out.reserve(f.size() + 8);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out.push_back(f[i]);
            continue;
        }
        // A lone percent sign at the end is doubled; otherwise it would combine with the space
        // that FormatTmStruct appends.
        if (i + 1 >= f.size()) {
            out += "%%";
            break;
        }
        char c = f[++i];
        bool dropZeros = false;
        if (c == '#') {
            if (i + 1 >= f.size()) {
                out += "%%#";
                break;
            }
            dropZeros = true;
            c = f[++i];
        }
        // strchr also finds the terminating zero of kKnown, so a zero character needs its own
        // test.
        if (c == '\0' || std::strchr(kKnown, c) == nullptr) {
            out += "%%";
            out.push_back(c);
            continue;
        }
        // With the flag, these two expand to a long date, the first with the time added, and the
        // day of the month has no leading zero.
        if (dropZeros && c == 'c') {
            out += "%A, %B %-d, %Y, %H:%M:%S";
        } else if (dropZeros && c == 'x') {
            out += "%A, %B %-d, %Y";
        } else if (dropZeros && std::strchr(kNumeric, c) != nullptr) {
            out += "%-";
            out.push_back(c);
        } else {
            // The flag has no effect on conversions outside kNumeric: "%#A" is written as "%A".
            out.push_back('%');
            out.push_back(c);
        }
    }
    return out;
}

// Checks the month before DaysInMonth uses it. The week day and day of the year are not checked,
// because FillWeekDayAndYearDay replaces them.
bool FieldsInRange(const struct tm& t) noexcept {
    if (!(t.tm_sec >= 0 && t.tm_sec <= 60 && t.tm_min >= 0 && t.tm_min <= 59 && t.tm_hour >= 0 && t.tm_hour <= 23 &&
          t.tm_mon >= 0 && t.tm_mon <= 11 && t.tm_mday >= 1))
        return false;
    // Widened first because tm_year + 1900 can overflow an int; the bounds on the next line then
    // make the cast back to int lossless.
    const int64_t year = static_cast<int64_t>(t.tm_year) + 1900;
    if (year < -100000 || year > 100000) return false;
    return static_cast<unsigned>(t.tm_mday) <= DaysInMonth(static_cast<int>(year), static_cast<unsigned>(t.tm_mon) + 1);
}

// Week day and day of the year from the date fields (callers may leave them unset).
void FillWeekDayAndYearDay(struct tm& t) noexcept {
    const int64_t year = static_cast<int64_t>(t.tm_year) + 1900;
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(t.tm_mon) + 1, static_cast<unsigned>(t.tm_mday));
    // Day 0 gives 11 % 7 = 4, Thursday when Sunday is 0. Adding 11 also lifts the negative
    // remainders of earlier dates: day -1 gives 10 % 7 = 3, Wednesday.
    t.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
}

}  // namespace

UtcTime::UtcTime() { SetToCurrentTime(); }

void UtcTime::SetToCurrentTime() { m_i64Seconds = static_cast<int64_t>(::time(nullptr)); }

bool UtcTime::ThreadSafe_gmtime(struct tm& out, const time_t& t) {
    OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
    std::memset(&out, 0, sizeof out);
    return ::gmtime_r(&t, &out) != nullptr;
}

bool UtcTime::ThreadSafe_gmtime64(struct tm& out, const int64_t& t) {
    const time_t tt = static_cast<time_t>(t);
    return ThreadSafe_gmtime(out, tt);
}

// mktime normalises the fields of local in place and settles tm_isdst, so a caller that still
// needs its own values has to pass a copy.
time_t UtcTime::ThreadSafe_mktime(struct tm& local) {
    OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
    return ::mktime(&local);
}

int64_t UtcTime::ThreadSafe_mktime64(struct tm& local) { return static_cast<int64_t>(ThreadSafe_mktime(local)); }

bool UtcTime::ThreadSafe_localtime(struct tm& out, const time_t& t) {
    // One lock spans tzset and localtime_r, so a caller that changes TZ under the same lock cannot
    // get between them.
    OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
    std::memset(&out, 0, sizeof out);
    ::tzset();  // follow changes of TZ, as mktime does
    return ::localtime_r(&t, &out) != nullptr;
}

bool UtcTime::ThreadSafe_localtime64(struct tm& out, const int64_t& t) {
    const time_t tt = static_cast<time_t>(t);
    return ThreadSafe_localtime(out, tt);
}

int32_t UtcTime::GetCurrentTimeZoneOffsetSeconds(int64_t secondsSinceEpoch) {
    struct tm local;
    // A moment that the C library cannot convert counts as having offset 0.
    if (!ThreadSafe_localtime64(local, secondsSinceEpoch)) return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

CKString UtcTime::GetAsIso8601String() const {
    struct tm local;
    if (!ThreadSafe_localtime64(local, m_i64Seconds)) return CKString();
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, since dividing a negative offset would lose it below one
    // hour: -1800 / 3600 is 0. For -19800 the magnitude gives 05 and (19800 % 3600) / 60 = 30, so
    // "-05:30".
    const long magnitude = offset < 0 ? -offset : offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  magnitude / 3600, (magnitude % 3600) / 60);
    return CKString(buffer);
}

bool UtcTime::SetWithIso8601String(const CKString& text, bool noZoneMeansLocalTime) {
    ParsedIso8601 p;
    if (!ParseIso8601(text.View(), p)) return false;

    int64_t seconds = 0;
    if (p.hasZone || !noZoneMeansLocalTime) {
        // The zone is subtracted to reach UTC: 14:07:09+01:00 becomes 13:07:09Z. A leap second
        // 23:59:60 gives the same value as 00:00:00 of the next day.
        seconds = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) * kSecondsPerDay +
                  p.hour * 3600 + p.minute * 60 + p.second - p.zoneSeconds;
    } else {
        struct tm local;
        std::memset(&local, 0, sizeof local);
        local.tm_year = p.year - 1900;
        local.tm_mon = p.month - 1;
        local.tm_mday = p.day;
        local.tm_hour = p.hour;
        local.tm_min = p.minute;
        local.tm_sec = p.second;
        // A negative value makes mktime decide whether daylight saving applies on that date.
        local.tm_isdst = -1;
        seconds = ThreadSafe_mktime64(local);
    }
    m_i64Seconds = seconds;
    // The zone in the text serves only to compute the moment. Any original offset stored before is
    // dropped, so SetOriginalTimeZoneOffset has to be called after this, not before.
    m_bHasOriginalOffset = false;
    m_iOriginalOffsetMinutes = 0;
    return true;
}

struct tm UtcTime::GetTimeInCurrentTimeZone() const {
    struct tm local;
    ThreadSafe_localtime64(local, m_i64Seconds);
    return local;
}

bool UtcTime::SetWithTmStructInCurrentTimeZone(const struct tm& local) {
    // Works on a copy because mktime rewrites its argument; the normalised copy is also what the
    // check below compares.
    struct tm copy = local;
    copy.tm_isdst = -1;
    const int64_t seconds = ThreadSafe_mktime64(copy);
    if (seconds == -1) {
        // -1 is also 1969-12-31T23:59:59Z; only a normalised result proves it.
        struct tm check;
        if (!ThreadSafe_localtime64(check, -1) || check.tm_year != copy.tm_year || check.tm_mon != copy.tm_mon ||
            check.tm_mday != copy.tm_mday || check.tm_hour != copy.tm_hour || check.tm_min != copy.tm_min ||
            check.tm_sec != copy.tm_sec)
            return false;
    }
    m_i64Seconds = seconds;
    return true;
}

CKString UtcTime::FormatTmStruct(const struct tm& fields, const CKString& format) {
    struct tm t = fields;
    // Fields out of range go through mktime, so 32 January becomes 1 February. If they are still
    // out of range afterwards, the result is an empty text.
    if (!FieldsInRange(t)) {
        t.tm_isdst = -1;
        ThreadSafe_mktime(t);  // normalises the fields
        if (!FieldsInRange(t)) return CKString();
    }
    FillWeekDayAndYearDay(t);
    // A trailing space tells an empty result from one that did not fit.
    const std::string f = TranslateFormat(format) + " ";
    std::string buffer(256, '\0');
    for (;;) {
        const size_t n = ::strftime(buffer.data(), buffer.size(), f.c_str(), &t);
        // strftime returns 0 when the text does not fit. Otherwise the count includes the appended
        // space, which the resize cuts off.
        if (n != 0) {
            buffer.resize(n - 1);
            return CKString::FromUtf8(buffer);
        }
        // The buffer grows from 256 by factors of 4 up to 65536; a text that does not fit even
        // then gives an empty result.
        if (buffer.size() >= 65536) return CKString();
        buffer.resize(buffer.size() * 4);
    }
}

CKString UtcTime::FormatTimeInCurrentTimeZone(const CKString& format) const {
    struct tm local;
    if (!ThreadSafe_localtime64(local, m_i64Seconds)) return CKString();
    return FormatTmStruct(local, format);
}

bool UtcTime::EnsureTimeIsWithinOneDayAfterCurrentTime() {
    const int64_t now = static_cast<int64_t>(::time(nullptr));
    if (m_i64Seconds >= now && m_i64Seconds <= now + kSecondsPerDay) return false;

    struct tm mine, next;
    // Without calendar fields for both moments no hour and minute can be carried over, so the time
    // becomes now.
    if (!ThreadSafe_localtime64(mine, m_i64Seconds) || !ThreadSafe_localtime64(next, now)) {
        m_i64Seconds = now;
        return true;
    }
    // Takes today's date from now and the hour and minute from the stored time.
    next.tm_hour = mine.tm_hour;
    next.tm_min = mine.tm_min;
    next.tm_sec = 0;
    next.tm_isdst = -1;
    // mktime changes what it is given, so it gets a copy and next keeps the wanted hour and minute
    // for the second attempt.
    struct tm today = next;
    int64_t candidate = ThreadSafe_mktime64(today);
    // At 10:30:20, a stored 10:30 gives 10:30:00 today, which is already past, so it moves to
    // tomorrow; a stored 11:00 stays today.
    if (candidate < now) {
        next.tm_mday += 1;  // mktime carries into the month and year
        next.tm_isdst = -1;
        candidate = ThreadSafe_mktime64(next);
    }
    m_i64Seconds = candidate;
    return true;
}

int32_t UtcTime::GetDeltaInSecondsBetweenTwoClocks(const UtcTime& other) const {
    auto wallClock = [](const UtcTime& t) -> int64_t {
        // Minutes are widened before the multiplication, so a large stored offset cannot overflow.
        // For the same moment with offsets of 60 here and 120 in other, the result is 3600.
        const int64_t offset = t.m_bHasOriginalOffset ? static_cast<int64_t>(t.m_iOriginalOffsetMinutes) * 60
                                                      : GetCurrentTimeZoneOffsetSeconds(t.m_i64Seconds);
        return t.m_i64Seconds + offset;
    };
    return Saturate32(wallClock(other) - wallClock(*this));
}

bool UtcTime::SetOriginalTimeZoneOffset(int32_t offsetMinutes) {
    // An offset of 0 that was set differs from none set, so the flag is compared along with the
    // number.
    if (m_bHasOriginalOffset && m_iOriginalOffsetMinutes == offsetMinutes) return false;
    m_bHasOriginalOffset = true;
    m_iOriginalOffsetMinutes = offsetMinutes;
    return true;
}

CKString UtcTime::GetDumpDisplayString(bool) const {
    CKString text = GetAsIso8601String();
    if (m_bHasOriginalOffset) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, " (original time-zone offset %+d minutes)",
                      static_cast<int>(m_iOriginalOffsetMinutes));
        text += buffer;
    }
    return text;
}
