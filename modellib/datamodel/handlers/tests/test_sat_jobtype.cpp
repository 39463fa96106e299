// Job types per supported paths, the clock format of the user's locale, and
// the hold-until time rebuilt from the delay features in several time zones
// and clock formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/JobTypeHandler.h"
#include "modellib/datamodel/handlers/LocaleTime.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "toolbox/core/UtcTime.h"

using namespace sat;
using plat::ScopedEnvironmentVariable;

namespace {

// Covers which job types a device offers, how a clock format is recognised, and how a hold time is
// put together from separate hour, minute and AM/PM features. The model tests describe a device
// through a hook, populate the model with a job type handler and read the results; the others call
// static helpers directly. The time zone and the clock override are shared by the whole process,
// so a test that sets them also puts them back, and changes TZ before calling tzset.
constexpr int kNormal = 7890, kSecure = 7891, kDelayed = 7893, kFax = 7894, kSave = 7895, kPersonal = 7897,
              kPersonalSaved = 7898, kProof = 7899, kSaved = 7900, kPrintWith = 7901, kHoldJob = 7902,
              kBackgroundForm = 7903, kNone = 7904;

// One device and the job types it should offer; each row is run on a model of its own.
struct JobTypeCase {
    const char* name;
    std::vector<int> rootFeatures;
    std::vector<std::vector<int>> nested;  // further supported paths: parent..., feature
    // Left empty, the options of 153 are not touched at all.
    std::vector<int> holdOptions;
    // Compared as a list, so the order counts as well.
    std::vector<int> expected;
};

class JobTypeTest : public ModelFixture {};

TEST_F(JobTypeTest, JobTypesFollowTheSupportedPaths)
{
    // Normal and none are offered in every row. For saving, 202 alone gives the personal saved
    // type, 66 below 203 turns that into saved, and 839 as well into save. For holding, 7090 with
    // 7092 gives personal, 7090 alone hold job, and neither of them nothing.
    const std::vector<JobTypeCase> cases = {
        {"nothing optional", {}, {}, {}, {kNormal, kNone}},
        {"password, proof, hold time, fax", {638, 642, 827, 332}, {}, {}, {kNormal, kNone, kSecure, kProof, kDelayed, kFax}},
        {"save disposition alone", {202}, {}, {}, {kNormal, kNone, kPersonalSaved}},
        {"save location", {202}, {{202, 203}, {202, 203, 66}}, {}, {kNormal, kNone, kSaved}},
        {"mailbox", {202}, {{202, 203}, {202, 203, 66}, {202, 203, 839}}, {}, {kNormal, kNone, kSave}},
        {"hold until personal release", {153}, {}, {7090, 7092}, {kNormal, kNone, kPersonal}},
        {"hold until indefinite", {153}, {}, {7090}, {kNormal, kNone, kHoldJob}},
        {"hold until other", {153}, {}, {}, {kNormal, kNone}},
        {"print with, form save", {636, 204}, {}, {}, {kNormal, kNone, kPrintWith, kBackgroundForm}},
    };
    for (const JobTypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the row by reference, which is sound because Populate runs the hook within the
        // same loop pass.
        device.integrate = [&c](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // The vocabulary's own capabilities support them all: start bare.
            for (int f : {638, 642, 827, 332, 202, 153, 636, 204})
                caps.RemoveFeatureCapability(Path({f}));
            std::vector<FeatureId> root;
            for (int f : c.rootFeatures)
                root.emplace_back(Fe(f));
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
            // Supporting 202 can bring its nested paths along. They are removed again, so that
            // just the paths listed in the row are supported.
            if (std::find(c.rootFeatures.begin(), c.rootFeatures.end(), 202) != c.rootFeatures.end())
                for (const FeatureIdWithContext& nested : {Path({202, 203, 839}), Path({202, 203, 66})})
                    caps.RemoveFeatureCapability(nested);
            for (const auto& nested : c.nested) {
                FeatureIdWithContext parent;
                // All but the last number form the parent: {202, 203, 66} puts 66 below 202/203,
                // and {202, 203} puts 203 below 202.
                for (size_t i = 0; i + 1 < nested.size(); ++i)
                    parent.PushFeature(FeatureId(Fe(nested[i])));
                caps.AddListOfFeaturesSupportedCapability(parent, FeatureId(Fe(nested.back())), true);
            }
            if (!c.holdOptions.empty()) {
                std::vector<ValueId> values;
                for (int v : c.holdOptions)
                    values.emplace_back(Va(v));
                caps.AddOptionsCapability(Path({153}), values, false);
            }
        };
        JobTypeHandler handler;
        Populate({&handler});
        EXPECT_EQ(OptionsOf(Caps(), Path({36})), c.expected);
        EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({36})));
        ValueId type;
        // Read from the default settings: whatever else the device offers, the default stays
        // normal.
        ASSERT_TRUE(model->GetDefaultSettings().GetOptionFeature(FeatureId(Fe(36))).GetValue(type));
        EXPECT_EQ(type.GetValueEnum(), kNormal);
        // The handler is local to this loop pass, so the model using it has to go first; the next
        // row then starts fresh.
        model.reset();
    }
}

TEST_F(JobTypeTest, SecureFeaturesAndRulesJoinTheModel)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {638, 202, 827});
        caps.AddListOfFeaturesSupportedCapability(Path({202}), FeatureId(Fe(203)), true);
        caps.AddListOfFeaturesSupportedCapability(Path({202, 203}), FeatureId(Fe(839)), true);
    };
    JobTypeHandler handler;
    Populate({&handler});
    // The device hook adds none of these three, so their support comes from the handler.
    for (int f : {38, 960, 965})
        EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({f}))) << f;
    bool secure = false;
    ASSERT_TRUE(model->GetDefaultSettings().GetBooleanFeature(FeatureId(Fe(38))).GetValue(secure));
    EXPECT_TRUE(secure);
    // Fatal, because the rules are indexed below. Their order matters too: the preference rule is
    // the third.
    ASSERT_EQ(RecordedRules().size(), 3u);
    EXPECT_EQ(RecordedRules()[2]->GetConstraintOptions().GetConstraintType(),
              ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(RecordedRules()[0]->GetConstraintOptions().GetDisableBehaviorEnum(),
              ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
}

TEST(JobTypeHours, TwelveAndTwentyFourHourClocks)
{
    // On a 12-hour clock PM adds 12 to 1 through 11, so 11 PM is 23, while 12 PM stays 12 and 12
    // AM becomes 0. An hour such as 13 is kept as it is and not raised to 25. On a 24-hour clock
    // the PM flag is ignored. Hours outside 0 to 23 give 0 on both clocks.
    struct Case {
        int hour;
        bool pm;
        bool clock24;
        int expected;
    } cases[] = {
        {11, true, false, 23}, {12, true, false, 12}, {12, false, false, 0}, {0, false, false, 0},
        {1, false, false, 1},  {13, true, false, 13}, {24, false, false, 0}, {-1, true, false, 0},
        {30, true, false, 0},  {12, false, true, 12}, {23, true, true, 23},  {24, false, true, 0},
        {-3, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobTypeHandler::ComputeHoldHour(c.hour, c.pm, c.clock24), c.expected)
            << c.hour << (c.pm ? " PM" : " AM") << (c.clock24 ? " 24h" : " 12h");
    EXPECT_EQ(JobTypeHandler::ComputeHoldMinute(59), 59);
    // A minute out of range becomes 0; it is neither cut to 59 nor carried into the hour.
    EXPECT_EQ(JobTypeHandler::ComputeHoldMinute(60), 0);
    EXPECT_EQ(JobTypeHandler::ComputeHoldMinute(-5), 0);
}

TEST(LocaleTimeFormat, TwentyFourHourConversions)
{
    EXPECT_TRUE(LocaleTime::IsTwentyFourHourTimeFormat("%H:%M:%S"));
    EXPECT_TRUE(LocaleTime::IsTwentyFourHourTimeFormat("%T"));
    EXPECT_TRUE(LocaleTime::IsTwentyFourHourTimeFormat("%k.%M"));
    // The O modifier may stand between the percent sign and the letter, and the hour must still be
    // recognised.
    EXPECT_TRUE(LocaleTime::IsTwentyFourHourTimeFormat("%OH:%M"));
    // %R and %T stand for formats with a 24-hour hour, %r for one with a 12-hour hour, so the
    // short forms count even though no %H appears.
    EXPECT_TRUE(LocaleTime::IsTwentyFourHourTimeFormat("%R"));
    EXPECT_FALSE(LocaleTime::IsTwentyFourHourTimeFormat("%r"));
    EXPECT_FALSE(LocaleTime::IsTwentyFourHourTimeFormat("%I:%M:%S %p"));
    EXPECT_FALSE(LocaleTime::IsTwentyFourHourTimeFormat("%l:%M %p"));
    EXPECT_FALSE(LocaleTime::IsTwentyFourHourTimeFormat("%%H %I"));
    EXPECT_FALSE(LocaleTime::IsTwentyFourHourTimeFormat(""));
}

// A locale compiled for the test under LOCPATH (skipped without localedef).
bool CompileLocale(const std::string& dir, const char* source, const char* name)
{
    const std::string command = "localedef -i " + std::string(source) + " -f UTF-8 " + dir + "/" + name +
                                " >/dev/null 2>&1";
    // localedef can report failure over mere warnings and still write the locale, so an existing
    // result counts as success.
    return std::system(command.c_str()) == 0 || std::filesystem::exists(dir + "/" + name);
}

// The clock item of a locale, asked in a child process (glibc keeps
// allocations of a LOCPATH locale for good): 0 or 1, 2 on failure.
int ItemInChild(const char* lcAll, const char* forced)
{
    const pid_t child = fork();
    // The environment is changed in the child only; the parent and the later tests keep theirs.
    if (child == 0) {
        setenv("LC_ALL", lcAll, 1);
        if (forced)
            setenv("KOVRA_LOCALE_ITIME", forced, 1);
        else
            unsetenv("KOVRA_LOCALE_ITIME");
        // The answer travels as the exit status. _exit ends the child at once, without running the
        // exit handlers and buffers it inherited from the test program.
        _exit(LocaleTime::GetUserTimeFormatItem() == CKString(u"1") ? 1 : 0);
    }
    int status = 0;
    // 2 matches neither expected answer, so a failed child cannot pass as a clock format.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 2;
    return WEXITSTATUS(status);
}

TEST(LocaleTimeFormat, UserLocaleAndOverride)
{
    const std::string dir = ::testing::TempDir() + "/sat-locales";
    std::filesystem::create_directories(dir);
    // Set in the parent, as the forked children inherit it.
    ScopedEnvironmentVariable locpath("LOCPATH", dir.c_str());
    // The C locale needs no compiling, so these two checks run even where the rest is skipped.
    EXPECT_EQ(ItemInChild("C", nullptr), 1);
    EXPECT_EQ(ItemInChild("C", "0"), 0);
    if (!CompileLocale(dir, "en_US", "en_US.UTF-8") || !CompileLocale(dir, "de_DE", "de_DE.UTF-8"))
        GTEST_SKIP() << "localedef cannot compile test locales";
    // Without an override the locale decides, 12 hours for en_US and 24 for de_DE. The two lines
    // after these turn each answer round through the variable.
    EXPECT_EQ(ItemInChild("en_US.UTF-8", nullptr), 0);
    EXPECT_EQ(ItemInChild("de_DE.UTF-8", nullptr), 1);
    EXPECT_EQ(ItemInChild("de_DE.UTF-8", "0"), 0);
    EXPECT_EQ(ItemInChild("en_US.UTF-8", "1"), 1);
}

TEST(LocaleTimeFormat, TheProcessOverrideWins)
{
    LocaleTime::SetLocaleTimeFormatOverride(false);
    EXPECT_FALSE(LocaleTime::UserUsesTwentyFourHourClock());
    LocaleTime::SetLocaleTimeFormatOverride(true);
    EXPECT_EQ(LocaleTime::GetUserTimeFormatItem(), CKString(u"1"));
    // The override holds for the whole process; left set, it would decide the clock in later
    // tests.
    LocaleTime::SetLocaleTimeFormatOverride(std::nullopt);
}

class HoldTimeTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the hook is assigned, and Populate comes last
        // because it runs the hook.
        ModelFixture::SetUp();
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // 39 is the hour, 40 the minute and 41 the half of the day, where 8000 acts as AM and
            // 8001 as PM.
            SupportAtRoot(caps, {827, 39, 40, 41, 638});
            Options(caps, Path({41}), {8000, 8001});
        };
        Populate({&handler});
    }
    // Sets the delay features in one bundle and answers the hold time's
    // local hour and minute (-1 when unspecified).
    std::pair<int, int> Delay(int jobType, const char16_t* hour, const char16_t* minute, int amPm)
    {
        {
            // Bundles the four changes until the end of the block, so that no hold time is built
            // from a new hour and an old minute.
            ScopedMassSet mass(Services());
            Services().GetOptionFeature(Path({36})).SetValue(ValueId(Va(jobType)), true, false);
            Services().GetOptionFeature(Path({41})).SetValue(ValueId(Va(amPm)), true, false);
            Services().GetStringFeature(Path({40})).SetValue(CKString(minute));
            Services().GetStringFeature(Path({39})).SetValue(CKString(hour));
        }
        // The delay features reach the handler as imported settings.
        auto& upgrades = dynamic_cast<TranslatorUpgradeServices&>(Services().GetUpgradeServicesRef());
        std::vector<SharedPtr<SettingIdWithContext>> imported;
        for (int f : {39, 40, 41})
            imported.emplace_back(new FeatureIdWithContext(Path({f})));
        upgrades.AddUpgradeNotification(SETTINGS_CURRENT, imported);
        // Adding the notification only queues the paths; this call delivers them, and the hold
        // time can be read after it.
        upgrades.NotifyUpgradeObservers();
        const DateTimeFeatureRef hold = Services().GetDateTimeFeature(Path({827}));
        if (!hold.IsSpecified())
            return {-1, -1};
        UtcTime time;
        EXPECT_TRUE(hold.GetValue(time));
        const UtcTime now;
        // The seconds are cut to zero, so a time in the current minute may lie up to 59 seconds
        // back. The 120 seconds cover that and the run time of the test; the upper limit is one
        // day ahead.
        EXPECT_GE(time.GetSecondsSinceEpoch(), now.GetSecondsSinceEpoch() - 120);
        EXPECT_LE(time.GetSecondsSinceEpoch(), now.GetSecondsSinceEpoch() + 86400);
        // Converted with the time zone in force now, so the caller must keep TZ unchanged until
        // Delay returns.
        const struct tm local = time.GetTimeInCurrentTimeZone();
        EXPECT_EQ(local.tm_sec, 0);
        return {local.tm_hour, local.tm_min};
    }
    JobTypeHandler handler;
};

TEST_F(HoldTimeTest, DelayFeaturesRebuildTheHoldTimeInSeveralZonesAndClocks)
{
    // The zones include offsets with half hours, where a mistake would show in the minutes. Bad
    // input is replaced part by part: 27:99 becomes 0:00, and 13:61 becomes 13:00. In Berlin the
    // 24-hour clock makes 18 stay 18 although AM is set.
    struct Case {
        const char* tz;
        bool clock24;
        const char16_t* hour;
        const char16_t* minute;
        int amPm;
        int hourOut;
        int minuteOut;
    } cases[] = {
        {"UTC", false, u"11", u"30", 8001, 23, 30},           {"UTC", false, u"12", u"0", 8001, 12, 0},
        {"UTC", false, u"12", u"15", 8000, 0, 15},           {"America/New_York", false, u"11", u"5", 8001, 23, 5},
        {"Asia/Kolkata", false, u"7", u"45", 8000, 7, 45},   {"Europe/Berlin", true, u"18", u"20", 8000, 18, 20},
        {"Europe/Berlin", true, u"27", u"99", 8001, 0, 0},   {"Australia/Adelaide", false, u"13", u"61", 8000, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedEnvironmentVariable tz("TZ", c.tz);
        // Makes the C library take up the changed TZ before any local time is computed.
        tzset();
        LocaleTime::SetLocaleTimeFormatOverride(c.clock24);
        const auto [h, m] = Delay(kDelayed, c.hour, c.minute, c.amPm);
        EXPECT_EQ(h, c.hourOut);
        EXPECT_EQ(m, c.minuteOut);
    }
    LocaleTime::SetLocaleTimeFormatOverride(std::nullopt);
    // The last scoped variable has already restored TZ at the end of its loop pass; this makes the
    // library follow.
    tzset();
}

TEST_F(HoldTimeTest, AnotherJobTypeLeavesTheHoldTimeUnspecified)
{
    LocaleTime::SetLocaleTimeFormatOverride(false);
    EXPECT_EQ(Delay(kSecure, u"9", u"0", 8000), std::make_pair(-1, -1));
    // The same time on the same model, with just the job type changed, so the type alone decides
    // whether a hold time exists.
    EXPECT_EQ(Delay(kDelayed, u"9", u"0", 8000), std::make_pair(9, 0));
    LocaleTime::SetLocaleTimeFormatOverride(std::nullopt);
}

TEST_F(HoldTimeTest, AHoldTimeOutsideTheComingDayMovesIntoIt)
{
    const UtcTime now;
    // Three days back plus one hour, thus 71 hours ago. Moved on by three whole days it lies one
    // hour ahead, inside the coming day.
    UtcTime old(now.GetSecondsSinceEpoch() - 3 * 86400 + 3600);
    // The job type comes first, since a hold time is kept for a delayed job.
    Services().GetOptionFeature(Path({36})).SetValue(ValueId(Va(kDelayed)), true, false);
    Services().GetDateTimeFeature(Path({827})).SetValue(old);
    UtcTime kept;
    ASSERT_TRUE(Services().GetDateTimeFeature(Path({827})).GetValue(kept));
    EXPECT_GE(kept.GetSecondsSinceEpoch(), now.GetSecondsSinceEpoch() - 60);
    EXPECT_LE(kept.GetSecondsSinceEpoch(), now.GetSecondsSinceEpoch() + 86400);
    // The minute of the hour must survive the move, so the time is shifted and not replaced by the
    // present.
    EXPECT_EQ(kept.GetTimeInCurrentTimeZone().tm_min, old.GetTimeInCurrentTimeZone().tm_min);
}

TEST_F(JobTypeTest, TheFaxHoldTimeFollowsTheFaxDelay)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {332});
        // The fax collection has its own hour, minute and AM/PM features, 342 to 344, and its own
        // hold time 827 below 332.
        caps.AddListOfFeaturesSupportedCapability(
            Path({332}),
            std::vector<FeatureId>{FeatureId(Fe(341)), FeatureId(Fe(342)), FeatureId(Fe(343)), FeatureId(Fe(344)),
                                   FeatureId(Fe(827))},
            true);
    };
    JobTypeHandler handler;
    Populate({&handler});
    LocaleTime::SetLocaleTimeFormatOverride(false);
    // Held by pointer so that TZ can be restored before the last tzset; a plain local would
    // restore it only after that call.
    auto tz = std::make_unique<ScopedEnvironmentVariable>("TZ", "UTC");
    tzset();
    Services().GetOptionFeature(Path({332, 341})).SetValue(ValueId(Va(8231)), true, false);
    Services().GetStringFeature(Path({332, 342})).SetValue(CKString(u"11"));
    Services().GetStringFeature(Path({332, 343})).SetValue(CKString(u"20"));
    Services().GetOptionFeature(Path({332, 344})).SetValue(ValueId(Va(8001)), true, false);
    auto& upgrades = dynamic_cast<TranslatorUpgradeServices&>(Services().GetUpgradeServicesRef());
    std::vector<SharedPtr<SettingIdWithContext>> imported;
    // The full paths below 332 are announced, which sets them apart from the job's own delay
    // features at the root.
    for (int f : {342, 343, 344})
        imported.emplace_back(new FeatureIdWithContext(Path({332, f})));
    upgrades.AddUpgradeNotification(SETTINGS_CURRENT, imported);
    upgrades.NotifyUpgradeObservers();
    UtcTime hold;
    ASSERT_TRUE(Services().GetDateTimeFeature(Path({332, 827})).GetValue(hold));
    // 11 with 8001 is 11 PM, so 23, by the same rule as for the job's hold time.
    EXPECT_EQ(hold.GetTimeInCurrentTimeZone().tm_hour, 23);
    EXPECT_EQ(hold.GetTimeInCurrentTimeZone().tm_min, 20);
    LocaleTime::SetLocaleTimeFormatOverride(std::nullopt);
    tz.reset();
    tzset();
}

}  // namespace
