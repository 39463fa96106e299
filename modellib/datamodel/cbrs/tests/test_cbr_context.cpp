// Contexts of context-based restrictions read from a restrictions settings
// instance: users, applications, time windows, validity and equality.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrContext.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"

using namespace cbrtest;

namespace {

// Checks how CbrContext::Read turns the context of one restriction item into an object, or into an
// empty pointer when the item cannot be used. A test writes settings through the fixture's helpers
// and reads them back for a chosen local time, with winword as the calling application. Validity
// and activity are separate results: a context that does not apply now is still returned, with its
// active flag false. Items are told apart by index, so one settings instance can hold several, and
// they must be written before Read is called.
class CbrContextRead : public CbrSettingsFixture {
protected:
    std::shared_ptr<CbrContext> Read(uint32_t i, const struct tm& now, int32_t offset = 0)
    {
        return CbrContext::Read(ItemKey(i), settings, app, offset, now);
    }
    ValueId AppValue(const char16_t* name) { return Value(FEATURE_APPLICATIONS, name); }
    // The first argument is the weekday counted from Sunday as 0, so 1 is Monday and the 6 used
    // below is Saturday.
    const struct tm monday10 = LocalTime(1, 10, 0);
    ValueId app = Value(FEATURE_APPLICATIONS, u"winword");
};

}  // namespace

TEST_F(CbrContextRead, UserOnlyIsValidAndActive)
{
    AddUserContext(0, u"alice");
    auto c = Read(0, monday10);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->active);
    EXPECT_TRUE(c->userRestricted);
    EXPECT_EQ(c->userName, CKString(u"alice"));
    EXPECT_FALSE(c->hasApplications || c->hasApplicationsAllBut || c->hasTimeWindows);
    EXPECT_EQ(c->application.GetValueEnum(), app.GetValueEnum());
}

TEST_F(CbrContextRead, MissingPartsAndNothingRestrictedAreInvalid)
{
    EXPECT_FALSE(Read(0, monday10));  // no item at all
    AddUserContext(0, u"alice");
    // The context itself stays in place; clearing the specified flag takes away its single
    // restricting part, which is enough to make the item invalid.
    settings.SetIsSpecified(ItemKey(0, {FEATURE_CONTEXT, FEATURE_USER_NAME}), false);
    EXPECT_FALSE(Read(0, monday10));  // nothing specified restricts
    AddUserContext(1, u"bob");
    // No user-domain setting.
    settings.SetStringValue(ItemKey(2, {FEATURE_CONTEXT, FEATURE_USER_NAME}), CKString(u"carol"));
    // Both application lists are present though empty, which leaves the missing user domain as the
    // reason for refusing item 2. Item 1 is the complete counterpart that reads well.
    settings.SetOptionsList(ItemKey(2, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}), {});
    settings.SetOptionsList(ItemKey(2, {FEATURE_CONTEXT, FEATURE_APPLICATIONS_ALL_BUT}), {});
    EXPECT_TRUE(Read(1, monday10));
    EXPECT_FALSE(Read(2, monday10));
}

TEST_F(CbrContextRead, ApplicationLists)
{
    // The calling application is winword. A list that names it, or an all-but list that does not,
    // makes the context active; the other two rows still give a context, but an inactive one.
    const struct Case {
        const char* name;
        std::vector<ValueId> applications, allBut;
        bool active, restricted;
    } cases[] = {
        {"listed", {AppValue(u"excel"), AppValue(u"winword")}, {}, true, true},
        {"not listed", {AppValue(u"excel")}, {}, false, false},
        {"all but another", {}, {AppValue(u"excel")}, true, true},
        {"all but this one", {}, {AppValue(u"winword")}, false, false},
    };
    uint32_t i = 0;
    for (const Case& c : cases) {
        AddUserContext(i, u"");
        // With the user name unspecified the user part does not restrict, so the application lists
        // alone decide the outcome.
        settings.SetIsSpecified(ItemKey(i, {FEATURE_CONTEXT, FEATURE_USER_NAME}), false);
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}), c.applications);
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS_ALL_BUT}), c.allBut);
        auto context = Read(i, monday10);
        ASSERT_TRUE(context) << c.name;
        EXPECT_EQ(context->active, c.active) << c.name;
        EXPECT_EQ(context->applicationRestricted, c.restricted) << c.name;
        EXPECT_FALSE(context->userRestricted);
        // Each case gets an item of its own, so no list of an earlier case can leak into the next.
        ++i;
    }
}

TEST_F(CbrContextRead, TimeWindowsDecideActivity)
{
    // Monday to Friday 9:00-17:00, plus a window that is dropped (no
    // days-of-week setting) and periods out of range.
    AddUserContext(0, u"alice");
    // Periods are seconds of the day. 9:00-17:00 is 32400-61200 and is kept; {-5, 100} starts
    // before 0 and {0, 90000} ends after 86400, so both are dropped without voiding the window.
    AddWindow(0, 0, {kMonday, kTuesday, kWednesday, 8779, kFriday}, {{9 * 3600, 17 * 3600}, {-5, 100}, {0, 90000}});
    settings.SetRangesList(ItemKey(0, {FEATURE_CONTEXT, FEATURE_JOB_CREATION_TIMES, Item(1), FEATURE_DAY_TIME_PERIODS}),
                           {{0, 100}});
    auto weekday = Read(0, monday10);
    ASSERT_TRUE(weekday);
    EXPECT_TRUE(weekday->hasTimeWindows);
    EXPECT_TRUE(weekday->timeWindowActive);
    EXPECT_TRUE(weekday->active);
    ASSERT_EQ(weekday->timeWindows.size(), 1u);
    EXPECT_EQ(weekday->timeWindows[0]->periods, (std::vector<RangeOfInteger>{{9 * 3600, 17 * 3600}}));

    // 10:00 lies within the hours, but Saturday is not among the days, so the window fails on the
    // day alone.
    auto saturday = Read(0, LocalTime(6, 10, 0));
    ASSERT_TRUE(saturday);
    EXPECT_FALSE(saturday->timeWindowActive);
    EXPECT_FALSE(saturday->active);

    // With a clock offset of two hours the windows move by it before they
    // are tested.
    auto moved = Read(0, LocalTime(1, 18, 0), 7200);
    ASSERT_TRUE(moved);
    // 18:00 is 64800, past the unshifted end of 61200. Adding 7200 gives 39600-68400, which
    // contains it.
    EXPECT_TRUE(moved->timeWindowActive);
    EXPECT_EQ(moved->timeWindows[0]->periods, (std::vector<RangeOfInteger>{{11 * 3600, 19 * 3600}}));
}

TEST_F(CbrContextRead, OnlyAWindowIsEnoughAndEquality)
{
    AddUserContext(0, u"");
    settings.SetIsSpecified(ItemKey(0, {FEATURE_CONTEXT, FEATURE_USER_NAME}), false);
    AddWindow(0, 0, {kSaturday}, {});
    auto a = Read(0, monday10);
    ASSERT_TRUE(a);
    // The context is valid because a window exists, even though that window does not hold on a
    // Monday.
    EXPECT_FALSE(a->active);
    EXPECT_TRUE(a->hasTimeWindows);

    AddUserContext(1, u"");
    settings.SetIsSpecified(ItemKey(1, {FEATURE_CONTEXT, FEATURE_USER_NAME}), false);
    AddWindow(1, 0, {kSaturday}, {{0, 86400}});
    AddUserContext(2, u"");
    settings.SetIsSpecified(ItemKey(2, {FEATURE_CONTEXT, FEATURE_USER_NAME}), false);
    AddWindow(2, 0, {kSunday}, {});
    auto b = Read(1, monday10), c = Read(2, monday10);
    ASSERT_TRUE(b && c);
    EXPECT_TRUE(*a == *a);
    // These two differ just in the day of their window, so equality has to look into the windows
    // and not merely at whether there are some.
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(*b == *c);
    CbrContext copy = *a;
    EXPECT_TRUE(copy == *a);
    // The domain takes part in equality even where the user name is unspecified.
    copy.userDomain = CKString(u"other");
    EXPECT_FALSE(copy == *a);
}
