#pragma once
// A restrictions settings instance filled directly, as the restrictions
// translator leaves it after an import.

#include <ctime>
#include <initializer_list>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/tests/test_settings_support.h"

namespace cbrtest {

using namespace settingstest;

constexpr int32_t kMonday = 8776, kTuesday = 8777, kWednesday = 8778, kFriday = 8780, kSaturday = 8781,
                  kSunday = 8775;

inline ValueId Day(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }

inline struct tm LocalTime(int wday, int hour, int minute, int second = 0)
{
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

    // The key of restriction item i, then the features and items given.
    static FeatureIdWithContext ItemKey(uint32_t i, std::initializer_list<int32_t> rest = {})
    {
        FeatureIdWithContext key = Key({FEATURE_CONTEXT_BASED_RESTRICTIONS, Item(i)});
        for (int32_t p : rest) {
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
        settings.SetStringValue(ItemKey(i, {FEATURE_CONTEXT, FEATURE_USER_NAME}), CKString(user));
        settings.SetStringValue(ItemKey(i, {FEATURE_CONTEXT, FEATURE_USER_DOMAIN}), CKString());
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}), {});
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS_ALL_BUT}), {});
    }

    void AddWindow(uint32_t i, uint32_t w, const std::vector<int32_t>& days, const std::vector<RangeOfInteger>& periods)
    {
        std::vector<ValueId> values;
        for (int32_t d : days)
            values.push_back(Day(d));
        settings.SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_JOB_CREATION_TIMES, Item(w), FEATURE_DAYS_OF_WEEK}),
                                values);
        if (!periods.empty())
            settings.SetRangesList(
                ItemKey(i, {FEATURE_CONTEXT, FEATURE_JOB_CREATION_TIMES, Item(w), FEATURE_DAY_TIME_PERIODS}), periods);
    }

    // The key of a capability inside the item's restricted collection.
    std::unique_ptr<SettingIdWithContext> RestrictedKey(uint32_t i, tagFeatureEnum feature, CapabilityTypeEnum type,
                                                        int32_t collection = FEATURE_RESTRICTED)
    {
        return settings.CreateChildSettingId(ItemKey(i, {collection}), CapabilityId(feature, type), false);
    }

    void RestrictValues(uint32_t i, tagFeatureEnum feature, const std::vector<ValueId>& values,
                        int32_t collection = FEATURE_RESTRICTED)
    {
        auto key = RestrictedKey(i, feature, CAPTYPE_SUPPORTED_VALUES, collection);
        ASSERT_TRUE(key);
        ASSERT_TRUE(settings.SetOptionsList(*key, values));
    }

    void RestrictFeatures(uint32_t i, tagFeatureEnum feature, const std::vector<FeatureId>& features)
    {
        auto key = RestrictedKey(i, feature, CAPTYPE_SUPPORTED_FEATURES);
        ASSERT_TRUE(key);
        ASSERT_TRUE(settings.SetListOfFeaturesFromVector(*key, features));
    }

    // Empty restricted and restricted-all-but collections.
    void AddCollections(uint32_t i)
    {
        settings.SetValue(ItemKey(i, {FEATURE_RESTRICTED}), std::make_unique<ListOfAttributes>());
        settings.SetValue(ItemKey(i, {FEATURE_RESTRICTED_ALL_BUT}), std::make_unique<ListOfAttributes>());
    }
};

}  // namespace cbrtest
