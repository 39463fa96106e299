// UtcTime (ISO 8601, local calendar, clock helpers) and KDateTime.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "toolbox/core/KDateTime.h"
#include "toolbox/core/UtcTime.h"

namespace {

// Central European time as a POSIX rule, so no zone database is needed:
// +01:00 in winter, +02:00 from the last Sunday of March to the last of October.
constexpr const char* kTestZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// The three instants support each other: 14:07:09 is 50829 seconds into the day, and 1709596800 +
// 50829 = 1709647629. The July one falls in daylight-saving time, the March ones in winter time.
constexpr int64_t k20240305T140709Z = 1709647629;
constexpr int64_t k20240701T120000Z = 1719835200;
constexpr int64_t k20240305T000000Z = 1709596800;

// TZ is shared by the whole process, so the fixture saves it, sets the rule above and puts the old
// state back. That state includes whether TZ was set at all, since unset and empty are different
// things.
class TimeInFixedZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        // Copied into a string before setenv runs, because the pointer from getenv may not survive
        // a change of the environment.
        if (m_hadZone) m_oldZone = old;
        setenv("TZ", kTestZone, 1);
        // Makes the C library take up the changed TZ; the same is needed after restoring it.
        tzset();
    }
    void TearDown() override {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

TEST_F(TimeInFixedZone, Iso8601TextInCurrentZoneRoundTrips) {
    struct Case {
        int64_t seconds;
        const char16_t* text;
    };
    const Case cases[] = {
        {k20240305T140709Z, u"2024-03-05T15:07:09+01:00"},
        {k20240701T120000Z, u"2024-07-01T14:00:00+02:00"},
        {0, u"1970-01-01T01:00:00+01:00"},
    };
    for (const Case& c : cases) {
        const UtcTime t(c.seconds);
        EXPECT_EQ(t.GetAsIso8601String(), CKString(c.text));
        // Starts from an unrelated value, so equality can come only from parsing. The comparison
        // also covers the original zone offset, so reading the text must not record one.
        UtcTime back(12345);
        ASSERT_TRUE(back.SetWithIso8601String(t.GetAsIso8601String(), true)) << CKString(c.text).ToUtf8();
        EXPECT_EQ(back, t);
    }
}

TEST_F(TimeInFixedZone, Iso8601AcceptedForms) {
    struct Case {
        const char16_t* text;
        bool noZoneMeansLocal;
        int64_t expected;
    };
    // A given offset is taken off the clock time: 15:07:09+01:00 and 09:07:09-05:00 both give
    // 14:07:09Z. Leaving out the seconds means zero, hence 9 less. A bare date is midnight, and
    // local midnight in March is 23:00Z the day before, hence 3600 less. Second 60 counts on into
    // the next minute, here the first second of 2017. Times before 1970 are negative.
    const Case cases[] = {
        {u"2024-03-05T14:07:09Z", false, k20240305T140709Z},
        {u"2024-03-05t14:07:09z", false, k20240305T140709Z},
        {u"2024-03-05T15:07:09+01:00", false, k20240305T140709Z},
        {u"2024-03-05T15:07:09+0100", false, k20240305T140709Z},
        {u"2024-03-05T15:07:09+01", false, k20240305T140709Z},
        {u"2024-03-05T09:07:09-05:00", false, k20240305T140709Z},
        {u"2024-03-05T14:07:09.987Z", false, k20240305T140709Z},  // fractions dropped
        {u"2024-03-05 14:07:09Z", false, k20240305T140709Z},
        {u"  2024-03-05T14:07:09Z \r\n", false, k20240305T140709Z},
        {u"2024-03-05T14:07Z", false, k20240305T140709Z - 9},
        {u"2024-03-05T15:07:09", true, k20240305T140709Z},   // no zone: local time
        {u"2024-03-05T14:07:09", false, k20240305T140709Z},  // no zone: UTC
        {u"2024-03-05", false, k20240305T000000Z},
        {u"2024-03-05", true, k20240305T000000Z - 3600},
        {u"2024-02-29T00:00:00Z", false, 1709164800},
        {u"2000-02-29T00:00:00Z", false, 951782400},
        {u"2016-12-31T23:59:60Z", false, 1483228800},  // leap second
        {u"1969-12-31T23:59:59Z", false, -1},
    };
    for (const Case& c : cases) {
        UtcTime t(0);
        EXPECT_TRUE(t.SetWithIso8601String(CKString(c.text), c.noZoneMeansLocal)) << CKString(c.text).ToUtf8();
        EXPECT_EQ(t.GetSecondsSinceEpoch(), c.expected) << CKString(c.text).ToUtf8();
    }
}

TEST_F(TimeInFixedZone, Iso8601BadTextLeavesValueUnchanged) {
    // Fields need their full number of digits and must be in range. 1900 is no leap year, as it
    // divides by 100 but not by 400, while the accepted forms above include 29 February 2000.
    // Second 61 is refused although 60 is allowed, and nothing but white space may follow the
    // text.
    const char16_t* cases[] = {
        u"",
        u"garbage",
        u"2024-3-5T14:07:09Z",
        u"2024-03-5",
        u"20240305T140709Z",
        u"2024-13-01T00:00:00Z",
        u"2024-00-10",
        u"2024-04-31",
        u"2023-02-29",
        u"1900-02-29",
        u"2024-03-05T24:00:00Z",
        u"2024-03-05T14:60:00Z",
        u"2024-03-05T14:07:61Z",
        u"2024-03-05T14",
        u"2024-03-05T14:7:09Z",
        u"2024-03-05X14:07:09",
        u"2024-03-05T14:07:09.Z",
        u"2024-03-05T14:07:09+25:00",
        u"2024-03-05T14:07:09+01:60",
        u"2024-03-05T14:07:09+1",
        u"2024-03-05T14:07:09Zjunk",
        u"2024-03-05T14:07:09 Z",
        u"2024-03-05T14:07:09+01:00:00",
        u"\uFF12\uFF10\uFF12\uFF14-03-05",  // full-width digits are no digits here
        u"-2024-03-05",
    };
    for (const char16_t* text : cases) {
        UtcTime t(777);
        // Gives the object an offset as well as a time, so the comparison with the copy catches a
        // failed parse that clears or changes either one.
        t.SetOriginalTimeZoneOffset(60);
        const UtcTime before = t;
        EXPECT_FALSE(t.SetWithIso8601String(CKString(text), true)) << CKString(text).ToUtf8();
        EXPECT_EQ(t, before) << CKString(text).ToUtf8();
    }
}

TEST_F(TimeInFixedZone, LocalCalendarFields) {
    const UtcTime t(k20240305T140709Z);
    struct tm local = t.GetTimeInCurrentTimeZone();
    // struct tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 5);
    EXPECT_EQ(local.tm_hour, 15);
    EXPECT_EQ(local.tm_min, 7);

    // Today at 00:00:00 local time, the date-time handle's pattern.
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    UtcTime midnight(0);
    ASSERT_TRUE(midnight.SetWithTmStructInCurrentTimeZone(local));
    // Local midnight at +01:00 is 23:00Z on the day before, 3600 seconds ahead of UTC midnight.
    EXPECT_EQ(midnight.GetSecondsSinceEpoch(), k20240305T000000Z - 3600);

    // A summer date from a winter tm: the daylight flag is worked out anew.
    local.tm_mon = 6;
    local.tm_mday = 1;
    local.tm_hour = 14;
    // The struct still carries the winter flag. 14:00 in July is 12:00Z at +02:00; taking the old
    // flag at its word would give 13:00Z.
    ASSERT_TRUE(midnight.SetWithTmStructInCurrentTimeZone(local));
    EXPECT_EQ(midnight.GetSecondsSinceEpoch(), k20240701T120000Z);
}

TEST_F(TimeInFixedZone, FormatInCurrentZone) {
    const UtcTime t(k20240305T140709Z);
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    };
    // The '#' form drops leading zeros, so 15 h becomes 3 with %#I, and day 65 of the year is 31 +
    // 29 + 5. An unknown or unfinished specifier comes out as it was written and does not swallow
    // text.
    const Case cases[] = {
        {u"%#Y-%#m-%#d %#I:%M:%S %p", u"2024-3-5 3:07:09 PM"},
        {u"%Y-%m-%d %H:%M:%S", u"2024-03-05 15:07:09"},
        {u"%A %B %#j", u"Tuesday March 65"},
        {u"100%%", u"100%"},
        {u"", u""},
        {u"trailing %", u"trailing %"},
        {u"odd %Q", u"odd %Q"},
        {u"%#", u"%#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.FormatTimeInCurrentTimeZone(CKString(c.format)), CKString(c.expected)) << CKString(c.format).ToUtf8();
}

TEST_F(TimeInFixedZone, KDateTimeFormatsItsFields) {
    // The arguments run second, minute, hour, day, month from 0, year from 1900.
    const KDateTime d(9, 7, 15, 5, 2, 124);  // 2024-03-05 15:07:09
    EXPECT_EQ(d.FormatTime(CKString(u"%a %d %b %Y %H:%M:%S")), CKString(u"Tue 05 Mar 2024 15:07:09"));
    EXPECT_EQ(d.FormatTime(CKString(u"%#d.%#m.%y")), CKString(u"5.3.24"));
    // Fields out of range are normalised: 32 January is 1 February.
    EXPECT_EQ(KDateTime(0, 0, 0, 32, 0, 124).FormatTime(CKString(u"%Y-%m-%d %A")), CKString(u"2024-02-01 Thursday"));

    // Returns calendar fields, not a count. Just the year is compared with UtcTime, as the clock
    // moves on between the two calls.
    const struct tm now = KDateTime::GetTickCount();
    EXPECT_GE(now.tm_year, 124);
    const struct tm local = UtcTime().GetTimeInCurrentTimeZone();
    EXPECT_EQ(now.tm_year, local.tm_year);
}

// A time less than a day ahead is left alone and gives false. Any other is moved to the next day
// or to today with its local hour and minute kept and its seconds set to zero, and gives true.
TEST_F(TimeInFixedZone, EnsureWithinOneDayAfterNow) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));

    UtcTime soon(now + 3600);
    EXPECT_FALSE(soon.EnsureTimeIsWithinOneDayAfterCurrentTime());
    EXPECT_EQ(soon.GetSecondsSinceEpoch(), now + 3600);

    const int64_t faraway[] = {now - 10 * 86400 + 5000, now + 3 * 86400 + 777, now - 7200, 0};
    for (int64_t original : faraway) {
        UtcTime t(original);
        const struct tm before = t.GetTimeInCurrentTimeZone();
        EXPECT_TRUE(t.EnsureTimeIsWithinOneDayAfterCurrentTime()) << original;
        const int64_t after = static_cast<int64_t>(std::time(nullptr));
        // Setting the seconds to zero can put the result up to 59 seconds before now, which the
        // minute of slack allows for.
        EXPECT_GE(t.GetSecondsSinceEpoch(), now - 60) << original;
        EXPECT_LE(t.GetSecondsSinceEpoch(), after + 86400 + 3600) << original;  // +1 h for a daylight-saving night
        const struct tm moved = t.GetTimeInCurrentTimeZone();
        EXPECT_EQ(moved.tm_hour, before.tm_hour) << original;
        EXPECT_EQ(moved.tm_min, before.tm_min) << original;
        EXPECT_EQ(moved.tm_sec, 0) << original;
    }

    // Two hours ago today: tomorrow at that hour.
    UtcTime earlier(now - 7200);
    earlier.EnsureTimeIsWithinOneDayAfterCurrentTime();
    // The expected move is about 22 hours ahead; the bound of 20 leaves room for a 23-hour day and
    // the dropped seconds.
    EXPECT_GT(earlier.GetSecondsSinceEpoch(), now + 20 * 3600);
}

TEST_F(TimeInFixedZone, DeltaBetweenClocks) {
    const UtcTime a(1000), b(1600);
    // The result is the other clock minus this one, so swapping them changes the sign.
    EXPECT_EQ(a.GetDeltaInSecondsBetweenTwoClocks(b), 600);
    EXPECT_EQ(b.GetDeltaInSecondsBetweenTwoClocks(a), -600);

    // A device clock in +02:00 against ours (+01:00 in January 1970).
    UtcTime device(1600);
    // The return value tells whether the offset changed: true the first time, false for the same
    // value again.
    EXPECT_TRUE(device.SetOriginalTimeZoneOffset(120));
    EXPECT_FALSE(device.SetOriginalTimeZoneOffset(120));
    // The gap between the zones is added to the gap in seconds: 120 - 60 minutes gives +3600 here,
    // and -300 - 60 minutes gives -6 hours below.
    EXPECT_EQ(a.GetDeltaInSecondsBetweenTwoClocks(device), 600 + 3600);
    EXPECT_TRUE(device.SetOriginalTimeZoneOffset(-300));
    EXPECT_EQ(a.GetDeltaInSecondsBetweenTwoClocks(device), 600 - 6 * 3600);

    const UtcTime far(int64_t{1} << 40);
    // The gap does not fit in 32 bits, so it stops at the largest value instead of wrapping round.
    EXPECT_EQ(a.GetDeltaInSecondsBetweenTwoClocks(far), std::numeric_limits<int32_t>::max());
}

// Needs no fixed zone, as it deals with seconds since the epoch and comparisons alone. The default
// time is bracketed by two clock readings, so a second ticking over in between does no harm.
TEST(UtcTimeValue, DefaultIsNowAndOrdering) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const UtcTime t;
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(t.GetSecondsSinceEpoch(), before);
    EXPECT_LE(t.GetSecondsSinceEpoch(), after);

    EXPECT_EQ(UtcTime(5), UtcTime(5));
    EXPECT_LT(UtcTime(5), UtcTime(6));
    EXPECT_FALSE(UtcTime(6) < UtcTime(5));
    UtcTime withOffset(5);
    withOffset.SetOriginalTimeZoneOffset(0);
    // An offset of 0 is not the same as no offset. Since the two values are unequal, the ordering
    // has to place one before the other, or an ordered container would treat them as duplicates.
    EXPECT_NE(withOffset, UtcTime(5));
    EXPECT_TRUE(UtcTime(5) < withOffset || withOffset < UtcTime(5));
}

TEST_F(TimeInFixedZone, DumpText) {
    UtcTime t(k20240305T140709Z);
    EXPECT_EQ(t.GetDumpDisplayString(), CKString(u"2024-03-05T15:07:09+01:00"));
    t.SetOriginalTimeZoneOffset(-300);
    // The recorded offset is appended as a note and does not shift the time shown, which stays in
    // the current zone.
    EXPECT_EQ(t.GetDumpDisplayString(), CKString(u"2024-03-05T15:07:09+01:00 (original time-zone offset -300 minutes)"));
}

}  // namespace
