#pragma once
// CbrContext: the context in which one context-based restriction applies:
// a user (any named user), applications (a list, or all but a list) and
// job-creation time windows. It is read from the "context" collection of a
// "context-based-restrictions" item of the restrictions settings and decides
// at that moment whether the restriction is active for the calling
// application and the current time.
//
// The restrictions are advisory: the user name is never checked against the
// user, and the application is the name of the calling executable. The
// device enforces them; nothing here is access control.

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/cbrs/CbrTimeWindow.h"
#include "toolbox/core/CKString.h"

class Settings;
class SettingIdWithContext;

class CbrContext {
public:
    static constexpr int32_t kUnknownApplication = 8835;

    bool active = true;
    bool userRestricted = false;
    CKString userName;
    CKString userDomain;
    ValueId application = ValueId(static_cast<DataModelIds::tagValueEnum>(kUnknownApplication));
    bool applicationRestricted = false;
    bool hasApplications = false;
    std::vector<ValueId> applications;
    bool hasApplicationsAllBut = false;
    std::vector<ValueId> applicationsAllBut;
    bool hasTimeWindows = false;
    bool timeWindowActive = false;
    CbrTimeWindowList timeWindows;

    // The context of one restriction item (item: the item's key below
    // "context-based-restrictions"); null when the item has no valid
    // context. now is the current local time; the windows are moved by the
    // device clock offset (seconds) before they are tested.
    static std::shared_ptr<CbrContext> Read(const SettingIdWithContext& item, const Settings& settings,
                                            const ValueId& callingApplication, int32_t deviceClockOffset,
                                            const struct tm& now);

    bool IsEqual(const CbrContext& other) const;
    bool operator==(const CbrContext& other) const { return IsEqual(other); }
};
