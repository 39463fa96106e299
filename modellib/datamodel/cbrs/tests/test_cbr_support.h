/*
 * Builds context-based restriction settings by writing their keys directly, so that a test can set
 * up a restriction without importing a document, and turns results into plain values that can be
 * compared. The fixture's writing helpers form their keys through ItemKey and store into whatever
 * Target() returns, so overriding Target() redirects them together. The export test shows the
 * order of use: context and collections of an item first, then restricted values below them. The
 * recorder classes keep what they are handed, and the Describe overloads turn constraint
 * definitions into strings.
 */
#pragma once
// A restrictions settings instance filled directly, as the restrictions
// translator leaves it after an import.

#include <ctime>
#include <initializer_list>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/cbrs/tests/cbr_standalone.h"
#include "modellib/datamodel/tests/test_settings_support.h"

namespace cbrtest {

using namespace settingstest;

// The values run without a gap from Sunday, 8775, to Saturday, 8781, so kSunday plus a tm_wday
// gives the value of that day. Thursday has no constant here; its number is 8779.
constexpr int32_t kMonday = 8776, kTuesday = 8777, kWednesday = 8778, kFriday = 8780, kSaturday = 8781,
                  kSunday = 8775;

inline ValueId Day(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }

// wday counts as in struct tm, from 0 for Sunday to 6 for Saturday. It is stored as given, since
// nothing here calls mktime to work it out from the date.
inline struct tm LocalTime(int wday, int hour, int minute, int second = 0)
{
    // The braces zero the fields not set below, such as tm_yday and tm_isdst.
    struct tm t {};
    t.tm_year = 127;
    t.tm_mon = 0;
    t.tm_mday = 4 + wday;  // 4 January 2027 is a Monday... tm_wday is what counts
    t.tm_wday = wday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class CbrSettingsFixture : public SettingsFixture {
protected:
    CbrSettingsFixture() : SettingsFixture(SETTINGS_CBRS) {}
    // The restrictions settings the helpers below fill.
    virtual Settings& Target() { return settings; }

    // The key of restriction item i, then the features and items given.
    static FeatureIdWithContext ItemKey(uint32_t i, std::initializer_list<int32_t> rest = {})
    {
        FeatureIdWithContext key = Key({FEATURE_CONTEXT_BASED_RESTRICTIONS, Item(i)});
        for (int32_t p : rest) {
            // One list carries both kinds of key part: numbers of -1000 and below are list item
            // ids, counted downwards, and the others are features. So -1000 is item 0 and -1003 is
            // item 3.
            if (p <= -1000)
                key.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(-1000 - p)));
            else
                key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(p)));
        }
        return key;
    }

    // A context with a user name (and an empty domain and application lists).
    void AddUserContext(uint32_t i, const char16_t* user)
    {
        // The empty domain is stored as a value rather than left unset, a difference the export
        // test depends on.
        Target().SetStringValue(ItemKey(i, {FEATURE_CONTEXT, FEATURE_USER_NAME}), CKString(user));
        Target().SetStringValue(ItemKey(i, {FEATURE_CONTEXT, FEATURE_USER_DOMAIN}), CKString());
        Target().SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}), {});
        Target().SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS_ALL_BUT}), {});
    }

    // An empty days vector is still written, as an empty list, while empty periods leave the
    // periods key unwritten.
    void AddWindow(uint32_t i, uint32_t w, const std::vector<int32_t>& days, const std::vector<RangeOfInteger>& periods)
    {
        std::vector<ValueId> values;
        for (int32_t d : days)
            values.push_back(Day(d));
        Target().SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_JOB_CREATION_TIMES, Item(w), FEATURE_DAYS_OF_WEEK}),
                                values);
        if (!periods.empty())
            Target().SetRangesList(
                ItemKey(i, {FEATURE_CONTEXT, FEATURE_JOB_CREATION_TIMES, Item(w), FEATURE_DAY_TIME_PERIODS}), periods);
    }

    // The key of a capability inside the item's restricted collection.
    std::unique_ptr<SettingIdWithContext> RestrictedKey(uint32_t i, tagFeatureEnum feature, CapabilityTypeEnum type,
                                                        int32_t collection = FEATURE_RESTRICTED)
    {
        // The result belongs to the caller and is tested for null before use in the helpers below.
        return Target().CreateChildSettingId(ItemKey(i, {collection}), CapabilityId(feature, type), false);
    }

    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on unless it
    // checks for fatal failures itself.
    void RestrictValues(uint32_t i, tagFeatureEnum feature, const std::vector<ValueId>& values,
                        int32_t collection = FEATURE_RESTRICTED)
    {
        auto key = RestrictedKey(i, feature, CAPTYPE_SUPPORTED_VALUES, collection);
        ASSERT_TRUE(key);
        ASSERT_TRUE(Target().SetOptionsList(*key, values));
    }

    void RestrictFeatures(uint32_t i, tagFeatureEnum feature, const std::vector<FeatureId>& features)
    {
        auto key = RestrictedKey(i, feature, CAPTYPE_SUPPORTED_FEATURES);
        ASSERT_TRUE(key);
        ASSERT_TRUE(Target().SetListOfFeaturesFromVector(*key, features));
    }

    // Empty restricted and restricted-all-but collections.
    void AddCollections(uint32_t i)
    {
        // Call this before RestrictValues or RestrictFeatures, as the export test does, because
        // their keys lie below these collections.
        Target().SetValue(ItemKey(i, {FEATURE_RESTRICTED}), std::make_unique<ListOfAttributes>());
        Target().SetValue(ItemKey(i, {FEATURE_RESTRICTED_ALL_BUT}), std::make_unique<ListOfAttributes>());
    }
};

// Keeps every definition it is given.
class RecordingIntegrator : public IConstraintsIntegratorMkII {
public:
    // Keeping the shared pointer keeps the definition alive, so a test can describe it after the
    // code that produced it has finished.
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override { definitions.push_back(d); }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

// Observer interfaces that only count the events sent.
class EventRecorder : public QuietObservers {
public:
    // The event numbers are stored in order of arrival, so a test can check which events came and
    // in what order, as well as how many.
    void ProcessEvent(const EventNotification& n) override { events.push_back(n.GetEventId().GetEventEnum()); }
    std::vector<int32_t> events;
};

// A condition as text: "feature=values" or "feature!=values" (value
// numbers), "@context-leaf" when the feature is not at job level, members of
// a complex condition joined by " & ".
inline std::string Describe(const IConditionMkII& condition)
{
    // Members are described recursively and joined without brackets, so a nested complex condition
    // reads the same as a flat one. One with no members gives an empty string.
    if (const auto* complex = dynamic_cast<const ComplexCondition*>(&condition)) {
        std::string out;
        for (const auto& member : complex->GetConditions())
            out += (out.empty() ? "" : " & ") + Describe(*member);
        return out;
    }
    const auto* simple = dynamic_cast<const SimpleCondition*>(&condition);
    if (simple == nullptr)
        return "?";
    const ConstrainableFeature& feature = *simple->GetConstrainableFeature();
    std::string out = std::to_string(feature.GetFeatureId().GetFeatureEnum());
    const auto& contexts = feature.GetContextSet()->GetContexts();
    // The suffix needs exactly one context that is not the job; with several contexts or none the
    // text does not show them.
    if (contexts.size() == 1 && !contexts[0]->IsFeatJob())
        out += "@" + std::to_string(contexts[0]->GetSetting().GetFeatureEnum());
    // Any comparison other than EQUAL_TO is written as "!=".
    out += simple->GetComparisonEnum() == EQUAL_TO ? "=" : "!=";
    // Values keep the order of the value set and stand in braces: feature 12 equal to values 3 and
    // 4 reads "12={3,4}". A simple condition without a value set ends in "true", as in "12=true".
    if (const auto* multi = dynamic_cast<const MultiValueCondition*>(simple)) {
        std::string values;
        for (const ValueId& v : multi->GetValSet()->GetValues())
            values += (values.empty() ? "" : ",") + std::to_string(v.GetValueEnum());
        out += "{" + values + "}";
    } else {
        out += "true";
    }
    return out;
}

inline std::string Describe(const ConstraintMkIIDefinition& d)
{
    return Describe(d.GetTriggerCondition()) + " => " + Describe(d.GetTargetCondition());
}

}  // namespace cbrtest
