// The context of a context-based restriction (see CbrContext.h).

#include "modellib/datamodel/cbrs/CbrContext.h"

#include <algorithm>
#include <set>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Settings.h"

using namespace DataModelIds;

namespace {

// Builds a restriction's context from the settings and decides, at the moment of reading, whether
// it applies. Read forms its keys with Child, gives up with null when a needed member is absent,
// then lets the application test and the time test each clear active. The result is a snapshot:
// nothing here works out active again, so a later time or another application needs a new Read.
// IsEqual compares two snapshots, their decisions included.
FeatureIdWithContext Child(const SettingIdWithContext& parent, tagFeatureEnum feature)
{
    FeatureIdWithContext key(parent);
    key.PushFeature(FeatureId(feature));
    return key;
}

bool Holds(const std::vector<ValueId>& values, const ValueId& value)
{
    return std::any_of(values.begin(), values.end(), [&](const ValueId& v) { return v == value; });
}

// Drops order and duplicates by keeping the enum numbers alone: lists 7, 3, 7 and 3, 7 give the
// same set.
std::set<int32_t> AsSet(const std::vector<ValueId>& values)
{
    std::set<int32_t> out;
    for (const ValueId& v : values)
        out.insert(v.GetValueEnum());
    return out;
}

}  // namespace

std::shared_ptr<CbrContext> CbrContext::Read(const SettingIdWithContext& item, const Settings& settings,
                                             const ValueId& callingApplication, int32_t deviceClockOffset,
                                             const struct tm& now)
{
    const FeatureIdWithContext context = Child(item, FEATURE_CONTEXT);
    bool parentUnspecified = false;
    if (!settings.FindValue(settings.GetRootListOfAttributes(), context, &parentUnspecified))
        return nullptr;

    auto c = std::make_shared<CbrContext>();
    const int userState = settings.GetStringValue(Child(context, FEATURE_USER_NAME), c->userName);
    // An absent name rejects the whole context, while a present but unspecified one merely leaves
    // userRestricted false.
    if (userState == Settings::E_ABSENT)
        return nullptr;
    c->userRestricted = userState == Settings::E_SPECIFIED;
    // No flag comes from the domain, but it must be present, and IsEqual compares its text.
    if (settings.GetStringValue(Child(context, FEATURE_USER_DOMAIN), c->userDomain) == Settings::E_ABSENT)
        return nullptr;
    c->application = callingApplication;

    const int appsState = settings.GetVectorOfValues(Child(context, FEATURE_APPLICATIONS), c->applications);
    if (appsState == Settings::E_ABSENT)
        return nullptr;
    // A specified but empty list counts as no list, so it can't switch the restriction off below.
    c->hasApplications = appsState == Settings::E_SPECIFIED && !c->applications.empty();
    const int allButState =
        settings.GetVectorOfValues(Child(context, FEATURE_APPLICATIONS_ALL_BUT), c->applicationsAllBut);
    if (allButState == Settings::E_ABSENT)
        return nullptr;
    c->hasApplicationsAllBut = allButState == Settings::E_SPECIFIED && !c->applicationsAllBut.empty();

    c->applicationRestricted = false;
    if (c->hasApplications || c->hasApplicationsAllBut) {
        // One match is enough when both lists are given. With applications A and all-but A, B: C
        // matches here, A matches in the next test, and B matches neither.
        if (c->hasApplicationsAllBut && !Holds(c->applicationsAllBut, c->application))
            c->applicationRestricted = true;
        else if (c->hasApplications && Holds(c->applications, c->application))
            c->applicationRestricted = true;
        if (!c->applicationRestricted)
            c->active = false;
    }

    if (CbrTimeWindows::ReadAll(context, settings, deviceClockOffset, c->timeWindows)) {
        c->hasTimeWindows = true;
        c->timeWindowActive = std::any_of(c->timeWindows.begin(), c->timeWindows.end(),
                                          [&](const std::shared_ptr<CbrTimeWindow>& w) { return w->Contains(now); });
        // active only goes from true to false in this method, so a matching window can't revive a
        // context that the application test turned off.
        if (!c->timeWindowActive)
            c->active = false;
    } else {
        c->hasTimeWindows = false;
        c->timeWindowActive = false;
        c->timeWindows.clear();
    }

    // Tests which conditions exist, not whether they match: a context for another application is
    // still returned, with active false, and its lists stay available for the texts.
    if (!c->userRestricted && !c->hasApplications && !c->hasApplicationsAllBut && !c->hasTimeWindows)
        return nullptr;
    return c;
}

bool CbrContext::IsEqual(const CbrContext& o) const
{
    if (active != o.active || userRestricted != o.userRestricted || userName != o.userName ||
        userDomain != o.userDomain || application.GetValueEnum() != o.application.GetValueEnum() ||
        applicationRestricted != o.applicationRestricted || hasApplications != o.hasApplications ||
        hasApplicationsAllBut != o.hasApplicationsAllBut || hasTimeWindows != o.hasTimeWindows ||
        timeWindowActive != o.timeWindowActive)
        return false;
    // The flags were found equal above, so testing this side's flag covers both.
    if (hasApplications && AsSet(applications) != AsSet(o.applications))
        return false;
    if (hasApplicationsAllBut && AsSet(applicationsAllBut) != AsSet(o.applicationsAllBut))
        return false;
    if (hasTimeWindows && o.hasTimeWindows && !CbrTimeWindows::AreEqual(timeWindows, o.timeWindows))
        return false;
    return true;
}
