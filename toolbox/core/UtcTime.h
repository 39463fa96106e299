#pragma once
// UtcTime: a moment in time (whole seconds since 1970-01-01T00:00:00Z) and,
// optionally, the time-zone offset of the clock it was taken from.
//
// A default-constructed UtcTime holds the current time; that is also the
// value a date-time keeps when no valid text was given for it.
//
// Texts are ISO 8601 extended format: "2024-03-05T14:07:09+01:00". The
// reader accepts a date with an optional time ("T" then hh:mm[:ss[.fff]])
// and an optional zone ("Z", "+hh:mm", "+hhmm", "+hh"), checks every field,
// and leaves the value unchanged when the text is not such a date.
//
// Calendar conversions use the re-entrant C library functions under the
// static lock, which callers that change the time zone (TZ) take as well.

#include <cstdint>
#include <ctime>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

class UtcTime {
public:
    UtcTime();                                   // the current time
    explicit UtcTime(int64_t secondsSinceEpoch) noexcept : m_i64Seconds(secondsSinceEpoch) {}

    void SetToCurrentTime();
    int64_t GetSecondsSinceEpoch() const noexcept { return m_i64Seconds; }
    void SetSecondsSinceEpoch(int64_t seconds) noexcept { m_i64Seconds = seconds; }

    // The time in the current time zone as ISO 8601 text with its offset.
    CKString GetAsIso8601String() const;
    // Reads ISO 8601 text. A text without a zone is local time when
    // noZoneMeansLocalTime, else UTC. False, and the value unchanged, for
    // any other text.
    bool SetWithIso8601String(const CKString& text, bool noZoneMeansLocalTime);

    struct tm GetTimeInCurrentTimeZone() const;
    // Sets the time from local calendar fields (tm_isdst is worked out anew;
    // out-of-range fields are normalised). False when the fields give no time.
    bool SetWithTmStructInCurrentTimeZone(const struct tm& local);
    // strftime-style formatting in the current time zone; the "#" flag of
    // the numeric conversions drops leading zeros ("%#d" gives "5").
    CKString FormatTimeInCurrentTimeZone(const CKString& format) const;
    // The same formatting of any calendar fields.
    static CKString FormatTmStruct(const struct tm& fields, const CKString& format);

    // A time from now up to one day after now stays (false). Any other time
    // becomes the next moment, today or tomorrow, at its local hour and
    // minute with seconds 0 (true).
    bool EnsureTimeIsWithinOneDayAfterCurrentTime();

    // The other time's wall-clock time minus this time's, each in its own
    // original time zone (the current zone when a time carries none),
    // saturated to 32 bits.
    int32_t GetDeltaInSecondsBetweenTwoClocks(const UtcTime& other) const;

    // The time-zone offset (minutes east of UTC) of the clock the time was
    // taken from. True when that changed the stored value.
    bool SetOriginalTimeZoneOffset(int32_t offsetMinutes);
    bool HasOriginalTimeZoneOffset() const noexcept { return m_bHasOriginalOffset; }
    int32_t GetOriginalTimeZoneOffset() const noexcept { return m_iOriginalOffsetMinutes; }

    CKString GetDumpDisplayString(bool verbose = false) const;

    // Exact equality (moment and original offset); the order is by moment first.
    friend bool operator==(const UtcTime& a, const UtcTime& b) noexcept {
        return a.m_i64Seconds == b.m_i64Seconds && a.m_bHasOriginalOffset == b.m_bHasOriginalOffset &&
               (!a.m_bHasOriginalOffset || a.m_iOriginalOffsetMinutes == b.m_iOriginalOffsetMinutes);
    }
    friend bool operator!=(const UtcTime& a, const UtcTime& b) noexcept { return !(a == b); }
    friend bool operator<(const UtcTime& a, const UtcTime& b) noexcept {
        if (a.m_i64Seconds != b.m_i64Seconds) return a.m_i64Seconds < b.m_i64Seconds;
        if (a.m_bHasOriginalOffset != b.m_bHasOriginalOffset) return !a.m_bHasOriginalOffset;
        return a.m_bHasOriginalOffset && a.m_iOriginalOffsetMinutes < b.m_iOriginalOffsetMinutes;
    }

    // Thread-safe calendar conversions. The gmtime/localtime forms answer
    // false when the time cannot be represented; the mktime forms answer -1.
    static bool ThreadSafe_gmtime(struct tm& out, const time_t& t);
    static bool ThreadSafe_gmtime64(struct tm& out, const int64_t& t);
    static time_t ThreadSafe_mktime(struct tm& local);
    static int64_t ThreadSafe_mktime64(struct tm& local);
    static bool ThreadSafe_localtime(struct tm& out, const time_t& t);
    static bool ThreadSafe_localtime64(struct tm& out, const int64_t& t);

    // Seconds east of UTC of the current time zone at the given moment.
    static int32_t GetCurrentTimeZoneOffsetSeconds(int64_t secondsSinceEpoch);

    static StaticLibCriticalResource m_StaticLibCriticalResource;

private:
    int64_t m_i64Seconds = 0;
    bool m_bHasOriginalOffset = false;
    int32_t m_iOriginalOffsetMinutes = 0;
};
