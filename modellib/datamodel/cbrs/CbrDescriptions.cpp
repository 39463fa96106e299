// The device clock offset and the composition of restriction texts (see
// CbrDescriptions.h).

#include "modellib/datamodel/cbrs/CbrDescriptions.h"

#include <cstdlib>
#include <map>
#include <set>

#include "modellib/datamodel/cbrs/CbrList.h"
#include "toolbox/env/ProductStringLoader.h"

namespace CbrDescriptions {

// Rounds the device clock offset and, separately, turns restrictions into display text. The text
// builders gather values from a list of instances into ordered sets or maps, so a value named by
// several restrictions appears once. GetCbrDescriptionForSingleFeature decides whether the time
// and application parts count and hands the parts to ComposeSingleFeatureDescription to be joined.
// GetCbrReportForUi does this for each group of features without testing activity.
int32_t GetRoundedDeviceTimeDelta(int32_t seconds) noexcept
{
    constexpr int64_t kHour = 3600;
    const int64_t d = seconds;
    // Worked out in 64 bits, since negating the smallest int32_t would overflow in 32.
    const int64_t magnitude = d < 0 ? -d : d;
    const int64_t rest = magnitude % kHour, hours = magnitude / kHour;
    const int64_t sign = d < 0 ? -1 : 1;
    if (rest == 0)
        return seconds;
    // Just past a whole hour: 3700 has a rest of 100 and becomes 3600, while 3810 has a rest of
    // exactly 210 and is kept.
    if (rest < 210)
        return static_cast<int32_t>(sign * hours * kHour);
    // Just short of the next hour: 7100 has a rest of 3500 and becomes 7200, and -7100 becomes
    // -7200 because the sign is put back after rounding.
    if (rest > 3390) {
        const int64_t rounded = sign * (hours + 1) * kHour;
        if (rounded > INT32_MAX || rounded < INT32_MIN)
            return seconds;
        return static_cast<int32_t>(rounded);
    }
    return seconds;
}

CKString ComposeSingleFeatureDescription(const CKString& restrictedValues, const CKString& timeText,
                                         const CKString& applicationText, bool timeActive, bool applicationActive,
                                         bool forReport)
{
    // The time and application texts only qualify the values, so without values there is no
    // description at all.
    if (restrictedValues.IsEmpty())
        return CKString();
    CKString text = restrictedValues;
    // Records that time text was really added; timeActive alone doesn't tell, as the text may be
    // empty, and the separator below depends on it.
    bool timeAppended = false;
    if (timeActive && !timeText.IsEmpty()) {
        text += u"\r\n";
        text += timeText;
        timeAppended = true;
    }
    if (applicationActive && !applicationText.IsEmpty()) {
        text += (forReport && timeAppended) ? u"\r\r\n" : u"\r\n";
        text += applicationText;
    }
    return text;
}

namespace {

constexpr int32_t kSaveContextPublic = 8785;
constexpr int32_t kSaveContextPrivate = 8786;
constexpr uint32_t kStringPrivate = 564;
constexpr uint32_t kStringAllApplicationsExcept = 1721;
constexpr uint32_t kStringApplications = 2842;
constexpr uint32_t kStringRestrictedTo = 2959;
constexpr uint32_t kStringPublic = 4173;

CKString Join(const std::vector<CKString>& parts)
{
    CKString out;
    for (const CKString& p : parts) {
        // Tests the result and not the position, so a leading empty part adds no comma: "" and "a"
        // give "a".
        if (!out.IsEmpty())
            out += u", ";
        out += p;
    }
    return out;
}

}  // namespace

CKString GetRestrictedValuesDescription(const InstanceList& instances, const ProductStringLoader& strings)
{
    std::set<int32_t> values;
    for (const auto& instance : instances)
        if (const CbrRestrictedFeatureList* list = instance->GetRestrictedFeatures())
            for (const ValueId& v : list->GetRestrictedValues())
                values.insert(v.GetValueEnum());
    // The unspecified value is a placeholder with nothing to show, so it is taken out before texts
    // are loaded.
    values.erase(DataModelIds::VALUE_UNSPECIFIED);
    std::vector<CKString> texts;
    for (int32_t v : values) {
        CKString text;
        if (v == kSaveContextPublic)
            text = strings.LoadStringW(kStringPublic);
        else if (v == kSaveContextPrivate)
            text = strings.LoadStringW(kStringPrivate);
        else
            text = strings.GetStringForValue(v);
        // Different values can share one display text, which the set of numbers can't detect;
        // comparing texts keeps the first and preserves value order.
        bool used = false;
        for (const CKString& t : texts)
            used = used || t.Compare(text) == 0;
        if (!used)
            texts.push_back(text);
    }
    return strings.LoadStringW(kStringRestrictedTo) + u" " + Join(texts);
}

CKString GetApplicationContextDescription(const InstanceList& instances, const ProductStringLoader& strings)
{
    // Keyed by enum number for a stable order; emplace keeps the first ValueId met for a number.
    std::map<int32_t, ValueId> applications, allBut;
    for (const auto& instance : instances) {
        const CbrContext* context = instance->GetContext();
        if (!context)
            continue;
        for (const ValueId& v : context->applications)
            applications.emplace(v.GetValueEnum(), v);
        for (const ValueId& v : context->applicationsAllBut)
            allBut.emplace(v.GetValueEnum(), v);
    }
    applications.erase(DataModelIds::VALUE_UNSPECIFIED);
    allBut.erase(DataModelIds::VALUE_UNSPECIFIED);
    const std::map<int32_t, ValueId>* shown = nullptr;
    uint32_t heading = 0;
    // The all-but list takes precedence. An application that some instance restricts by name is no
    // longer an exception: with applications A and all-but A, B the text names B alone.
    if (!allBut.empty()) {
        for (const auto& [number, value] : applications)
            allBut.erase(number);
        // When no exception is left there is nothing to name, so the text is empty although the
        // instances do name applications.
        if (allBut.empty())
            return CKString();
        heading = kStringAllApplicationsExcept;
        shown = &allBut;
    } else {
        if (applications.empty())
            return CKString();
        heading = kStringApplications;
        shown = &applications;
    }
    std::vector<CKString> names;
    for (const auto& [number, value] : *shown)
        names.push_back(value.GetValueName());
    return strings.LoadStringW(heading) + u" " + Join(names);
}

CKString GetDateTimeContextDescription(const InstanceList& instances, const ProductStringLoader& strings)
{
    CbrTimeWindowList merged;
    bool any = false;
    for (const auto& instance : instances) {
        const CbrContext* context = instance->GetContext();
        if (!context || !context->hasTimeWindows)
            continue;
        // Windows of all instances are gathered into one list first, so the text is made once from
        // the merged result.
        CbrTimeWindows::Merge(merged, context->timeWindows);
        any = true;
    }
    return any ? CbrTimeWindows::GetDisplayText(merged, strings) : CKString();
}

CKString GetCbrDescriptionForSingleFeature(const InstanceList& instances, const ProductStringLoader& strings,
                                           bool testActivity)
{
    // For the report both parts count from the start, so each appears whenever its text is not
    // empty.
    bool timeActive = true, applicationActive = true;
    if (testActivity) {
        timeActive = applicationActive = false;
        for (const auto& instance : instances) {
            const CbrContext* context = instance->GetContext();
            if (!instance->IsActive() || !context)
                continue;
            // The flags add up over the active instances: one with a current time window and
            // another with a matching application turn on both parts.
            timeActive = timeActive || context->timeWindowActive;
            applicationActive = applicationActive || context->applicationRestricted;
        }
    }
    const CKString restricted = GetRestrictedValuesDescription(instances, strings);
    if (restricted.IsEmpty())
        return CKString();
    return ComposeSingleFeatureDescription(restricted, GetDateTimeContextDescription(instances, strings),
                                           GetApplicationContextDescription(instances, strings), timeActive,
                                           applicationActive, !testActivity);
}

void GetCbrReportForUi(const CbrList& list, const ProductStringLoader& strings,
                       std::vector<std::pair<CKString, CKString>>& out)
{
    // Earlier contents of out are replaced, not extended.
    out.clear();
    out.reserve(list.GetSize());
    std::vector<CbrFeatureGroup> groups;
    list.GroupByFeatureText(strings, groups);
    for (const CbrFeatureGroup& group : groups)
        out.emplace_back(strings.GetStringForFeature(group.feature.GetFeatureEnum()),
                         GetCbrDescriptionForSingleFeature(group.instances, strings, false));
}

}  // namespace CbrDescriptions
