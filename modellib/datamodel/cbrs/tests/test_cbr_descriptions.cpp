// Texts of restrictions built from a restrictions settings instance: the
// report pairs for the user interface and the message of a disabled value.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrDescriptions.h"
#include "modellib/datamodel/cbrs/CbrList.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace cbrtest;

namespace {

// Builds restriction lists from settings and compares the texts made from them with expected
// strings. Expected labels are loaded by number from the same loader that the descriptions use, so
// the checks cover the composition of the text and not its wording. A text is put together from
// the restricted values, the time windows and the applications, in that order, and parts without
// content are left out.
class CbrTexts : public CbrSettingsFixture {
protected:
    CbrTexts()
    {
        strings.SetStringForValue(kMonday, u"Mon");
        strings.SetStringForValue(Value(FEATURE_SIDES, u"two-sided-long-edge").GetValueEnum(), u"Two-sided");
    }
    // Items made here restrict the same value of one feature and differ in user and application,
    // so their texts can be joined into one.
    void AddItem(uint32_t i, const char16_t* user, const char16_t* application)
    {
        AddUserContext(i, user);
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}),
                                {Value(FEATURE_APPLICATIONS, application)});
        AddCollections(i);
        RestrictValues(i, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
    }
    CKString S(uint32_t id) const { return strings.LoadStringW(id); }
    ProductStringLoader strings;
};

}  // namespace

TEST_F(CbrTexts, ReportAndMessageOfOneFeature)
{
    const ValueId winword = Value(FEATURE_APPLICATIONS, u"winword"), excel = Value(FEATURE_APPLICATIONS, u"excel");
    AddItem(0, u"alice", u"winword");
    AddWindow(0, 0, {kMonday}, {{9 * 3600, 17 * 3600}});
    AddItem(1, u"bob", u"excel");
    // Built for winword at 10:00 on a Monday: item 0 matches both its application and its window,
    // while item 1 lists excel and is inactive.
    auto list = CbrList::Build(FeatureIdWithContext(), settings, 0, winword, LocalTime(1, 10, 0));
    ASSERT_EQ(list->GetSize(), 2u);
    EXPECT_TRUE(list->GetCbrInstance(0)->IsActive());
    EXPECT_FALSE(list->GetCbrInstance(1)->IsActive());  // another application

    const CKString values = S(2959) + u" Two-sided";
    const CKString times = S(3878) + u" Mon/9AM-5PM";
    // Application names come in the order of their value ids. The test compares the ids instead of
    // assuming which of the two is lower.
    const CKString apps = S(2842) + u" " +
                          (winword < excel ? CKString(u"winword, excel") : CKString(u"excel, winword"));

    std::vector<std::pair<CKString, CKString>> report;
    CbrDescriptions::GetCbrReportForUi(*list, strings, report);
    ASSERT_EQ(report.size(), 1u);  // both restrictions are of one feature
    EXPECT_EQ(report[0].first, strings.GetStringForFeature(FEATURE_SIDES));
    // Two-sided is named once although both items restrict it, and excel appears although its item
    // is inactive. The applications follow CR CR LF here but a plain CR LF in the message below.
    EXPECT_EQ(report[0].second, values + u"\r\n" + times + u"\r\r\n" + apps);

    const CKString message =
        CbrDescriptions::GetCbrDescriptionForSingleFeature(list->GetInstances(), strings, true);
    EXPECT_EQ(message, values + u"\r\n" + times + u"\r\n" + apps);

    // Only inactive restrictions: a message names no time or application.
    const CbrDescriptions::InstanceList inactive = {list->GetCbrInstance(1)};
    EXPECT_EQ(CbrDescriptions::GetCbrDescriptionForSingleFeature(inactive, strings, true), values);
}

TEST_F(CbrTexts, ApplicationAndValueTexts)
{
    AddUserContext(0, u"alice");
    settings.SetOptionsList(ItemKey(0, {FEATURE_CONTEXT, FEATURE_APPLICATIONS_ALL_BUT}),
                            {Value(FEATURE_APPLICATIONS, u"notepad"), Value(FEATURE_APPLICATIONS, u"excel")});
    AddCollections(0);
    // The item restricts two save attributes, yet its description below consists of the label and
    // one single text, 4173.
    RestrictValues(0, FEATURE_SAVE_DISPOSITION, {Value(FEATURE_SAVE_DISPOSITION, u"save-only")});
    RestrictValues(0, FEATURE_SAVE_CONTEXT, {Value(FEATURE_SAVE_CONTEXT, u"public")});
    AddItem(1, u"bob", u"excel");
    auto list = CbrList::Build(FeatureIdWithContext(), settings, 0, Value(FEATURE_APPLICATIONS, u"winword"),
                               LocalTime(1, 10, 0));
    ASSERT_EQ(list->GetSize(), 2u);
    // All but notepad and excel, and excel listed: all but notepad.
    EXPECT_EQ(CbrDescriptions::GetApplicationContextDescription(list->GetInstances(), strings),
              S(1721) + u" notepad");
    const CbrDescriptions::InstanceList first = {list->GetCbrInstance(0)};
    EXPECT_EQ(CbrDescriptions::GetRestrictedValuesDescription(first, strings), S(2959) + u" " + S(4173));
    // Without any window the result is empty, not a label with nothing after it.
    EXPECT_EQ(CbrDescriptions::GetDateTimeContextDescription(first, strings), CKString());
}
