// Time windows of context-based restrictions: the device clock offset, the
// move by it, normalisation, containment and the display texts.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "modellib/datamodel/cbrs/CbrDescriptions.h"
#include "modellib/datamodel/cbrs/CbrTimeWindow.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace cbrtest;

namespace {

// Derives the flags from the lists, so the two cannot disagree. No days means every day, just as
// seven entries do, and no periods means the whole day. The seven are counted, not checked for
// duplicates.
std::shared_ptr<CbrTimeWindow> Window(std::vector<int32_t> days, std::vector<RangeOfInteger> periods)
{
    auto w = std::make_shared<CbrTimeWindow>();
    for (int32_t d : days)
        w->days.push_back(Day(d));
    w->allDays = days.empty() || days.size() == 7;
    w->periods = std::move(periods);
    w->hasPeriods = !w->periods.empty();
    return w;
}

// The order of the window's days is kept, so comparisons with the result check order as well as
// content.
std::vector<int32_t> Days(const CbrTimeWindow& w)
{
    std::vector<int32_t> out;
    for (const ValueId& d : w.days)
        out.push_back(d.GetValueEnum());
    return out;
}

// Index i matches tm_wday: 0 gives kSunday, 8775, and 6 gives kSaturday, 8781. Only day names are
// set here; tests read the other texts back from the loader instead of spelling them out.
ProductStringLoader DayNames()
{
    ProductStringLoader strings;
    const char16_t* names[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    for (int32_t i = 0; i < 7; ++i)
        strings.SetStringForValue(kSunday + i, names[i]);
    return strings;
}

// Periods are in seconds from midnight, so 24 * kHour, 86400, is the end of a day.
constexpr int32_t kHour = 3600;

}  // namespace

TEST(CbrClock, RoundedDeviceTimeDelta)
{
    // In these cases a delta up to 209 seconds from a whole hour snaps to it, and one 210 seconds
    // away is kept: 3391 becomes 3600 but 3390 stays. The rule holds for both signs, so -7395, 195
    // seconds off, becomes -7200. The extremes stay as they are because they lie 847 seconds from
    // the nearest whole hour.
    const struct {
        int32_t in, out;
    } cases[] = {{7190, 7200},   {-7395, -7200}, {3000, 3000}, {0, 0},        {3400, 3600},  {3390, 3390},
                 {3391, 3600},   {209, 0},       {210, 210},   {-3600, -3600}, {-200, 0},    {INT32_MAX, INT32_MAX},
                 {INT32_MIN + 1, INT32_MIN + 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CbrDescriptions::GetRoundedDeviceTimeDelta(c.in), c.out) << c.in;
}

TEST(CbrTimeWindows, MoveByTheDeviceOffset)
{
    struct Expected {
        std::vector<int32_t> days;
        std::vector<RangeOfInteger> periods;
    };
    // Periods are shifted in seconds and cut at midnight. Monday 82800-86400 plus 1800 is
    // 84600-88200, which leaves 84600-86400 on Monday and puts 0-1800 on Tuesday. A part that
    // would only touch midnight leaves no empty window behind: 79200-82800 plus 7200 starts at
    // 86400 and so belongs wholly to Tuesday. Saturday runs on into Sunday, and a window for every
    // day keeps its empty day list, so only the remaining hour of the offset shows.
    const struct Case {
        const char* name;
        std::vector<std::shared_ptr<CbrTimeWindow>> windows;
        int32_t offset;
        std::vector<Expected> expected;
    } cases[] = {
        {"22-23 h +2 h is 0-1 h the next day", {Window({kMonday}, {{22 * kHour, 23 * kHour}})}, 7200,
         {{{kTuesday}, {{0, kHour}}}}},
        {"23-24 h +30 min splits", {Window({kMonday}, {{23 * kHour, 24 * kHour}})}, 1800,
         {{{kMonday}, {{23 * kHour + 1800, 24 * kHour}}}, {{kTuesday}, {{0, 1800}}}}},
        {"1-2 h -2 h is the previous day", {Window({kMonday}, {{kHour, 2 * kHour}})}, -7200,
         {{{kSunday}, {{23 * kHour, 24 * kHour}}}}},
        {"Saturday whole day +1 h", {Window({kSaturday}, {})}, 3600,
         {{{kSaturday}, {{kHour, 24 * kHour}}}, {{kSunday}, {{0, kHour}}}}},
        {"every day, offset beyond a day", {Window({}, {{0, kHour}})}, 2 * 86400 + 3600,
         {{{}, {{kHour, 2 * kHour}}}}},
        {"any offset moves, whole hours or not", {Window({kMonday}, {{0, 100}})}, 1234,
         {{{kMonday}, {{1234, 1334}}}}},
    };
    for (const Case& c : cases) {
        // Move changes the list it is given and may lengthen it, while the cases are const, so it
        // works on a copy. The copy holds the same window pointers, which does no harm as each
        // case runs once.
        CbrTimeWindowList list = c.windows;
        CbrTimeWindows::Move(list, c.offset);
        // The sizes must match before the loop below indexes the expected entries.
        ASSERT_EQ(list.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(Days(*list[i]), c.expected[i].days) << c.name << " " << i;
            EXPECT_EQ(list[i]->periods, c.expected[i].periods) << c.name << " " << i;
        }
    }
}

TEST(CbrTimeWindows, PeriodsMergeAndDaysJoin)
{
    // Both bounds belong to a period, so 0-100 and 101-200 touch and become 0-200, while second
    // 101 lies uncovered between 0-100 and 102-200 and keeps those apart. Input need not be
    // sorted.
    EXPECT_EQ(CbrTimeWindow::SortAndMerge({{0, 100}, {10, 20}}), (std::vector<RangeOfInteger>{{0, 100}}));
    EXPECT_EQ(CbrTimeWindow::SortAndMerge({{101, 200}, {0, 100}}), (std::vector<RangeOfInteger>{{0, 200}}));
    EXPECT_EQ(CbrTimeWindow::SortAndMerge({{0, 100}, {102, 200}}), (std::vector<RangeOfInteger>{{0, 100}, {102, 200}}));

    // Two windows of one day merge their periods; neighbouring days with the
    // same periods become one window.
    CbrTimeWindowList list = {Window({kMonday}, {{0, 100}}), Window({kMonday}, {{10, 20}}),
                              Window({kTuesday}, {{0, 100}}), Window({kWednesday}, {{0, 100}}),
                              Window({kFriday}, {{5, 6}})};
    // Periods have to be merged per day before days are joined: Monday's 10-20 vanishes into
    // 0-100, and only then does Monday match Tuesday and Wednesday. Friday stays alone, being
    // neither next to Wednesday nor equal in its periods.
    const CbrTimeWindowList n = CbrTimeWindows::Normalised(list);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(Days(*n[0]), (std::vector<int32_t>{kMonday, kTuesday, kWednesday}));
    EXPECT_EQ(n[0]->periods, (std::vector<RangeOfInteger>{{0, 100}}));
    EXPECT_EQ(Days(*n[1]), (std::vector<int32_t>{kFriday}));

    // Merging into an empty list copies; merging a list into itself or an
    // empty one changes nothing.
    CbrTimeWindowList target;
    // Merging into an empty list does not normalise: the target keeps five windows, yet AreEqual
    // finds it equal to the two in n, so equality goes by the times covered and not by the number
    // of windows.
    CbrTimeWindows::Merge(target, list);
    EXPECT_EQ(target.size(), list.size());
    CbrTimeWindows::Merge(target, target);
    EXPECT_EQ(target.size(), list.size());
    CbrTimeWindows::Merge(target, CbrTimeWindowList());
    EXPECT_EQ(target.size(), list.size());
    EXPECT_TRUE(CbrTimeWindows::AreEqual(target, n));

    // Windows without periods keep their days whole (they are not lost).
    EXPECT_FALSE(CbrTimeWindows::AreEqual({Window({kMonday}, {})}, {Window({kTuesday}, {})}));
    // A window without periods covers its whole day, so Monday 0-5 adds nothing to it.
    EXPECT_TRUE(CbrTimeWindows::AreEqual({Window({kMonday}, {}), Window({kMonday}, {{0, 5}})},
                                         {Window({kMonday}, {})}));
    EXPECT_FALSE(CbrTimeWindows::AreEqual({Window({kMonday}, {{0, 5}})}, {Window({kMonday}, {{0, 6}})}));
}

TEST(CbrTimeWindows, ContainsTheCurrentTime)
{
    // 8779 is Thursday, making this Monday to Friday.
    const auto office = Window({kMonday, kTuesday, kWednesday, 8779, kFriday}, {{9 * kHour, 17 * kHour}});
    EXPECT_TRUE(office->Contains(LocalTime(1, 10, 0)));
    // 17:00:00 is second 61200, the upper bound itself; one second later is outside.
    EXPECT_TRUE(office->Contains(LocalTime(5, 17, 0, 0)));  // bounds included
    EXPECT_FALSE(office->Contains(LocalTime(5, 17, 0, 1)));
    EXPECT_FALSE(office->Contains(LocalTime(6, 10, 0)));  // Saturday
    EXPECT_TRUE(Window({kSaturday}, {})->Contains(LocalTime(6, 23, 59, 59)));
    // 00:01 is second 60, again the upper bound, and the empty day list accepts Wednesday.
    EXPECT_TRUE(Window({}, {{0, 60}})->Contains(LocalTime(3, 0, 1)));
}

TEST(CbrTimeWindows, TimeOfDayTextUnderSeveralLocales)
{
    // The name is copied because later setlocale calls may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        // A locale that the system does not have gives null and is skipped.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        // Minutes appear only when they are not zero and then have two digits, seconds are dropped
        // rather than rounded, and 86400 reads as midnight again. 9:30:59 therefore gives
        // "9:30AM".
        const struct {
            int32_t seconds;
            const char16_t* text;
        } cases[] = {{9 * kHour, u"9AM"},           {9 * kHour + 1800, u"9:30AM"}, {9 * kHour + 1859, u"9:30AM"},
                     {0, u"12AM"},                  {86400, u"12AM"},             {12 * kHour, u"12PM"},
                     {86399, u"11:59PM"},           {13 * kHour + 300, u"1:05PM"}};
        for (const auto& c : cases)
            EXPECT_EQ(CbrTimeWindow::FormatTimeOfDay(c.seconds), CKString(c.text)) << locale << " " << c.seconds;
    }
    // The checks above are EXPECT, not ASSERT, so a failure still reaches this line and later
    // tests do not inherit the changed locale.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CbrTimeWindows, DisplayTexts)
{
    const ProductStringLoader strings = DayNames();
    const CKString everyDay = strings.LoadStringW(CbrTimeWindow::kStringEveryDay);
    const CKString allDay = strings.LoadStringW(CbrTimeWindow::kStringAllDay);
    // A run of days may cross the end of the week, so Friday, Saturday and Sunday read "Fri-Sun"
    // although Sunday has the lowest number, while days with a gap are listed. A period of 0-86400
    // counts as all day even with 5-5 beside it. A window that limits neither days nor times has
    // no text.
    const struct {
        std::shared_ptr<CbrTimeWindow> window;
        CKString text;
    } cases[] = {
        {Window({kFriday, kSaturday, kSunday}, {}), CKString(u"Fri-Sun/") + allDay},
        {Window({kMonday, kWednesday}, {{9 * kHour, 17 * kHour + 1800}}), CKString(u"Mon, Wed/9AM-5:30PM")},
        {Window({kMonday, kTuesday, kWednesday}, {{0, 86400}, {5, 5}}), CKString(u"Mon-Wed/") + allDay},
        {Window({}, {{0, 8 * kHour}}), everyDay + u"/12AM-8AM"},
        {Window({}, {}), CKString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window->GetDisplayText(strings), c.text);

    // The unrestricted window in the middle is left out along with its separator, and the leading
    // word appears once for the whole list. If nothing remains, that word is dropped too.
    const CKString list = CbrTimeWindows::GetDisplayText(
        {Window({kFriday, kSaturday, kSunday}, {}), Window({}, {}), Window({kMonday}, {{kHour, 2 * kHour}})}, strings);
    EXPECT_EQ(list, strings.LoadStringW(CbrTimeWindow::kStringAllowed) + u" Fri-Sun/" + allDay + u", Mon/1AM-2AM");
    EXPECT_EQ(CbrTimeWindows::GetDisplayText({Window({}, {})}, strings), CKString());
}

TEST(CbrDescriptions, ReportAndMessageSeparators)
{
    const CKString values(u"Not allowed: Colour"), time(u"Allowed: Mon/9AM-5PM"), app(u"Applications: winword");
    using CbrDescriptions::ComposeSingleFeatureDescription;
    // The first flag admits the time text and the second the application text. The third selects
    // the "\r\r\n" break before the applications, but only where a time text precedes them;
    // directly after the values it stays "\r\n". Without a values text the result is empty,
    // whatever the flags say.
    EXPECT_EQ(ComposeSingleFeatureDescription(values, time, app, true, true, true),
              values + u"\r\n" + time + u"\r\r\n" + app);
    EXPECT_EQ(ComposeSingleFeatureDescription(values, time, app, true, true, false),
              values + u"\r\n" + time + u"\r\n" + app);
    EXPECT_EQ(ComposeSingleFeatureDescription(values, CKString(), app, true, true, true), values + u"\r\n" + app);
    EXPECT_EQ(ComposeSingleFeatureDescription(values, time, app, false, true, true), values + u"\r\n" + app);
    EXPECT_EQ(ComposeSingleFeatureDescription(values, time, app, true, false, false), values + u"\r\n" + time);
    EXPECT_EQ(ComposeSingleFeatureDescription(CKString(), time, app, true, true, true), CKString());
}
