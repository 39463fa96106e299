/*
 * Offers the job types that the device's capabilities allow, and keeps the hold time of delayed
 * printing in step with the separate hour, minute and AM/PM settings, for print and for fax alike.
 * IntegrateSourceData builds the job type list, its default and the rules between job type and
 * hold time. Afterwards ProcessNotification sorts changes by settings instance and by print or
 * fax. A changed hold time goes to KeepHoldTimeAhead, and changed delay fields go to
 * RebuildHoldTime. Both remove the hold time observers while they write and register them again on
 * the way out.
 */
#include "modellib/datamodel/handlers/JobTypeHandler.h"

#include <ctime>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/LocaleTime.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "toolbox/core/Number.h"
#include "toolbox/core/UtcTime.h"

using namespace DataModelIds;

namespace {

constexpr tagFeatureEnum kJobType = static_cast<tagFeatureEnum>(36);           // kdrv-job-type
constexpr tagFeatureEnum kSecureSavedJob = static_cast<tagFeatureEnum>(38);    // kdrv-secure-saved-job
// ProcessNotification tests the three delay fields as one range from kDelayHour to kDelayAmPm, so
// their numbers must stay consecutive.
constexpr tagFeatureEnum kDelayHour = static_cast<tagFeatureEnum>(39);         // kdrv-delay-print-hour
constexpr tagFeatureEnum kDelayMinute = static_cast<tagFeatureEnum>(40);       // kdrv-delay-print-minute
constexpr tagFeatureEnum kDelayAmPm = static_cast<tagFeatureEnum>(41);         // kdrv-delay-print-am-pm
constexpr tagFeatureEnum kSaveDisposition = static_cast<tagFeatureEnum>(63);   // save-disposition
constexpr tagFeatureEnum kSaveLocation = static_cast<tagFeatureEnum>(66);      // save-location
constexpr tagFeatureEnum kJobHoldUntil = static_cast<tagFeatureEnum>(153);     // job-hold-until
constexpr tagFeatureEnum kJobSaveDisposition = static_cast<tagFeatureEnum>(202);
constexpr tagFeatureEnum kSaveInfo = static_cast<tagFeatureEnum>(203);
constexpr tagFeatureEnum kFormSave = static_cast<tagFeatureEnum>(204);
constexpr tagFeatureEnum kFaxOutCol = static_cast<tagFeatureEnum>(332);
// The four fax fields are likewise tested as one range, from kLanFaxSend to kLanFaxDelayAmPm.
constexpr tagFeatureEnum kLanFaxSend = static_cast<tagFeatureEnum>(341);
constexpr tagFeatureEnum kLanFaxDelayHour = static_cast<tagFeatureEnum>(342);
constexpr tagFeatureEnum kLanFaxDelayMinute = static_cast<tagFeatureEnum>(343);
constexpr tagFeatureEnum kLanFaxDelayAmPm = static_cast<tagFeatureEnum>(344);
constexpr tagFeatureEnum kPrintWithSavedJobs = static_cast<tagFeatureEnum>(636);
constexpr tagFeatureEnum kJobPassword = static_cast<tagFeatureEnum>(638);
constexpr tagFeatureEnum kProofPrint = static_cast<tagFeatureEnum>(642);
constexpr tagFeatureEnum kHoldTime = static_cast<tagFeatureEnum>(827);         // job-hold-until-time
constexpr tagFeatureEnum kMailboxNumber = static_cast<tagFeatureEnum>(839);    // save-location-mailbox-number
constexpr tagFeatureEnum kPasswordOverride = static_cast<tagFeatureEnum>(960);
constexpr tagFeatureEnum kPasswordBackup = static_cast<tagFeatureEnum>(965);

constexpr tagValueEnum V(int32_t n) { return static_cast<tagValueEnum>(n); }
constexpr tagValueEnum kNormalPrint = V(7890), kSecurePrint = V(7891), kDelayedPrint = V(7893), kFax = V(7894),
                       kSave = V(7895), kPersonalPrint = V(7897), kPersonalSavedPrint = V(7898),
                       kProofPrintValue = V(7899), kSavedPrint = V(7900), kPrintWith = V(7901), kHoldJob = V(7902),
                       kCreateBackgroundForm = V(7903), kNone = V(7904), kIndefinite = V(7090),
                       kPersonalRelease = V(7092), kPm = V(8001), kLanFaxSendAt = V(8231);

// The empty path names the root, where features outside any collection are declared.
const FeatureIdWithContext kRoot;
FeatureIdWithContext P(tagFeatureEnum a) { return FeatureIdWithContext(FeatureId(a)); }
// Builds a path with the outer collection first and the feature inside it last.
FeatureIdWithContext P(tagFeatureEnum a, tagFeatureEnum b)
{
    FeatureIdWithContext path{FeatureId(a)};
    path.PushFeature(FeatureId(b));
    return path;
}
FeatureIdWithContext P(tagFeatureEnum a, tagFeatureEnum b, tagFeatureEnum c)
{
    FeatureIdWithContext path = P(a, b);
    path.PushFeature(FeatureId(c));
    return path;
}

// The print and fax hold times end in the same feature and differ only in the fax collection
// before it. Code that tells them apart therefore has to compare whole paths.
FeatureIdWithContext HoldPath(bool fax) { return fax ? P(kFaxOutCol, kHoldTime) : P(kHoldTime); }

bool Supported(ICapabilitiesIntegrator& caps, const FeatureIdWithContext& path)
{
    return HandlerSupport::IsPathSupported(caps, path);
}

// Reads a text setting as a number, from the default or the current value. A failed read gives 0,
// which both the hour and the minute computation accept.
int ReadNumber(const StringFeatureRef& feature, bool defaults)
{
    CKString text;
    const bool read = defaults ? feature.GetDefaultValue(text, FeatureRef::E_ASSERT_IF_UNSUPPORTED)
                               : feature.GetValue(text, FeatureRef::E_ASSERT_IF_UNSUPPORTED);
    if (!read)
        return 0;
    return Number(text).GetLongValue(0.499999);
}

}  // namespace

std::unique_ptr<JobTypeHandler> CreateJobTypeHandler() { return std::make_unique<JobTypeHandler>(); }

// Turns the hour setting into 0 to 23. On a twelve-hour clock 3 PM gives 15, 12 PM stays 12 and 12
// AM gives 0. On a twenty-four-hour clock the AM/PM setting is ignored, so 15 stays 15. An hour
// still out of range, such as 24, becomes 0.
int JobTypeHandler::ComputeHoldHour(int hour, bool pm, bool twentyFourHourClock) noexcept
{
    if (!twentyFourHourClock) {
        // The cast makes a negative hour a very large number, so it does not get the 12 added: -1
        // PM ends as 0 through the range check, not as 11.
        if (pm && static_cast<unsigned>(hour) < 12u)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;  // 12 AM is midnight
    }
    return (hour < 0 || hour > 23) ? 0 : hour;
}

// An out-of-range minute becomes 0 without carrying into the hour, so 60 gives 0.
int JobTypeHandler::ComputeHoldMinute(int minute) noexcept { return (minute < 0 || minute > 59) ? 0 : minute; }

// Watches the fields from which RebuildHoldTime makes the hold time, for one settings instance.
void JobTypeHandler::RegisterUpgradeObservers(const SettingsInstanceId& instance)
{
    if (m_pObserverInterfaces == nullptr)
        return;
    for (const FeatureIdWithContext& path :
         {P(kDelayHour), P(kDelayMinute), P(kDelayAmPm), P(kFaxOutCol, kLanFaxSend), P(kFaxOutCol, kLanFaxDelayHour),
          P(kFaxOutCol, kLanFaxDelayMinute), P(kFaxOutCol, kLanFaxDelayAmPm)})
        m_pObserverInterfaces->RegisterUpgradeObserver(*this, instance, path, OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Observes the print and the fax hold time together. The arguments must match those of
// UnregisterHoldObservers, which removes exactly this pair.
void JobTypeHandler::RegisterHoldObservers(const SettingsInstanceId& instance)
{
    if (m_pObserverInterfaces == nullptr)
        return;
    for (bool fax : {false, true})
        m_pObserverInterfaces->RegisterObserver(*this, instance, HoldPath(fax), FEAT_CHANGE_VALUE_CHANGED,
                                                OBSERVER_PRIORITY_FEATURE_SYNC);
}

void JobTypeHandler::UnregisterHoldObservers(const SettingsInstanceId& instance)
{
    if (m_pObserverInterfaces == nullptr)
        return;
    for (bool fax : {false, true})
        m_pObserverInterfaces->UnregisterObserver(*this, instance, HoldPath(fax), FEAT_CHANGE_VALUE_CHANGED,
                                                  OBSERVER_PRIORITY_FEATURE_SYNC);
}

void JobTypeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    // Must be stored first: the two helpers below return without registering anything while the
    // pointer is null.
    m_pObserverInterfaces = &observerInterfaces;
    RegisterUpgradeObservers(SETTINGS_DEFAULT);
    RegisterHoldObservers(SETTINGS_DEFAULT);
}

void JobTypeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
    RegisterUpgradeObservers(SETTINGS_CURRENT);
    RegisterHoldObservers(SETTINGS_CURRENT);
    // Besides the pairs above, the current settings observe the features from which the job types
    // are derived, at the default feature priority.
    for (const FeatureIdWithContext& path :
         {P(kJobPassword), P(kProofPrint), P(kHoldTime), P(kFaxOutCol), P(kJobSaveDisposition, kSaveInfo, kMailboxNumber),
          P(kJobSaveDisposition, kSaveInfo, kSaveLocation), P(kJobSaveDisposition, kSaveDisposition), P(kJobHoldUntil),
          P(kPrintWithSavedJobs), P(kFormSave)})
        observerInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, path, FEAT_CHANGE_VALUE_CHANGED,
                                            OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void JobTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();

    // Job types.
    caps.AddListOfFeaturesSupportedCapability(kRoot, FeatureId(kJobType), true);
    // Normal print and none are offered on every device. The other types are added as the
    // capabilities call for them.
    std::vector<ValueId> types{ValueId(kNormalPrint), ValueId(kNone)};
    if (Supported(caps, P(kJobPassword)))
        types.emplace_back(kSecurePrint);
    if (Supported(caps, P(kProofPrint)))
        types.emplace_back(kProofPrintValue);
    if (Supported(caps, P(kHoldTime)))
        types.emplace_back(kDelayedPrint);
    if (Supported(caps, P(kFaxOutCol)))
        types.emplace_back(kFax);
    // Looked up once because it decides three things: the kind of save type, the secure-saved-job
    // feature and that feature's default.
    const bool mailbox = Supported(caps, P(kJobSaveDisposition, kSaveInfo, kMailboxNumber));
    // Exactly one save type is offered when saving is supported: the mailbox form if there is a
    // mailbox number, otherwise saved print if there is a save location, otherwise personal saved
    // print.
    if (Supported(caps, P(kJobSaveDisposition))) {
        if (mailbox)
            types.emplace_back(kSave);
        else if (Supported(caps, P(kJobSaveDisposition, kSaveInfo, kSaveLocation)))
            types.emplace_back(kSavedPrint);
        else
            types.emplace_back(kPersonalSavedPrint);
    }
    if (Supported(caps, P(kJobHoldUntil))) {
        std::vector<ValueId> holds;
        caps.GetOptions(P(kJobHoldUntil), holds);
        auto has = [&holds](tagValueEnum v) {
            for (const ValueId& h : holds)
                if (h.GetValueEnum() == v)
                    return true;
            return false;
        };
        // At most one hold type is added. Personal release takes precedence over an indefinite
        // hold, and a device that lists neither gets no hold type.
        if (has(kPersonalRelease))
            types.emplace_back(kPersonalPrint);
        else if (has(kIndefinite))
            types.emplace_back(kHoldJob);
    }
    if (Supported(caps, P(kPrintWithSavedJobs)))
        types.emplace_back(kPrintWith);
    if (Supported(caps, P(kFormSave)))
        types.emplace_back(kCreateBackgroundForm);
    // The options are declared once the list is complete. The default set below, normal print, is
    // in the list on every device.
    caps.AddOptionsCapability(P(kJobType), types, false);
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetOptionFeature(FeatureId(kJobType)).SetValue(ValueId(kNormalPrint), true, false);

    // Secure and password features.
    std::vector<FeatureId> secure;
    if (mailbox)
        secure.emplace_back(kSecureSavedJob);
    if (Supported(caps, P(kJobPassword))) {
        secure.emplace_back(kPasswordOverride);
        secure.emplace_back(kPasswordBackup);
    }
    // An empty list is not passed on. The default for the secure saved job is set only after its
    // feature has been declared here.
    if (!secure.empty())
        caps.AddListOfFeaturesSupportedCapability(kRoot, secure, true);
    if (mailbox)
        defaults.GetBooleanFeature(FeatureId(kSecureSavedJob)).SetValue(true);

    // Delayed printing and the hold time (no rules without a constraint engine).
    if (!GetDataModelConstraintEngineFactory())
        return;
    IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
    const ConstrainableFeature hold{P(kHoldTime)};
    const ConstrainableFeature jobType{P(kJobType)};
    // The three definitions pair an unspecified hold time with a job type other than delayed
    // print, a specified one with delayed print, and, in the reverse direction, a type other than
    // delayed print with an unspecified hold time. Only the third carries the interattribute
    // preference. No definition leads from delayed print to a hold time.
    rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(hold, EQUAL_TO, VALUE_UNSPECIFIED), Condition(jobType, NOT_EQUAL_TO, kDelayedPrint),
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING))));
    rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(hold, NOT_EQUAL_TO, VALUE_UNSPECIFIED), Condition(jobType, EQUAL_TO, kDelayedPrint),
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING))));
    rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(jobType, NOT_EQUAL_TO, kDelayedPrint), Condition(hold, EQUAL_TO, VALUE_UNSPECIFIED),
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING) |
            ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE))));
}

// Corrects a hold time that was itself changed, for the current or the default settings, and
// writes it back only if a correction was reported.
void JobTypeHandler::KeepHoldTimeAhead(ListOfFeaturesRef& features, const SettingsInstanceId& instance, bool fax)
{
    // The write below changes the very feature these observers watch. Taking them off first keeps
    // the handler from being called for its own write.
    UnregisterHoldObservers(instance);
    // The destructor registers the observers again however the function is left, including by an
    // exception, so a failed write does not end the observation.
    struct Renew {
        JobTypeHandler* self;
        SettingsInstanceId instance;
        ~Renew() { self->RegisterHoldObservers(instance); }
    } renew{this, instance};
    const DateTimeFeatureRef time = features.GetDateTimeFeature(HoldPath(fax));
    UtcTime value;
    // The defaults are read through GetDefaultValue and the current settings through GetValue; the
    // write below goes through the same call for both.
    const bool read = instance == SETTINGS_DEFAULT ? time.GetDefaultValue(value, FeatureRef::E_ASSERT_IF_UNSUPPORTED)
                                                   : time.GetValue(value, FeatureRef::E_ASSERT_IF_UNSUPPORTED);
    // A failed read, or a time for which the call returns false, leaves the setting untouched, so
    // no needless change is made.
    if (read && value.EnsureTimeIsWithinOneDayAfterCurrentTime())
        time.SetValue(value);
}

// Composes the hold time from the separate hour, minute and AM/PM settings, then withdraws it
// again if the job is not a delayed one. The observers are off for the whole function, which may
// write the hold time twice.
void JobTypeHandler::RebuildHoldTime(ListOfFeaturesRef& features, const SettingsInstanceId& instance, bool fax)
{
    UnregisterHoldObservers(instance);
    struct Renew {
        JobTypeHandler* self;
        SettingsInstanceId instance;
        ~Renew() { self->RegisterHoldObservers(instance); }
    } renew{this, instance};
    const bool defaults = instance == SETTINGS_DEFAULT;
    const int hour = ReadNumber(features.GetStringFeature(fax ? P(kFaxOutCol, kLanFaxDelayHour) : P(kDelayHour)), defaults);
    const int minute =
        ReadNumber(features.GetStringFeature(fax ? P(kFaxOutCol, kLanFaxDelayMinute) : P(kDelayMinute)), defaults);
    const OptionFeatureRef amPm = features.GetOptionFeature(fax ? P(kFaxOutCol, kLanFaxDelayAmPm) : P(kDelayAmPm));
    ValueId amPmValue;
    const bool amPmRead = defaults ? amPm.GetDefaultValue(amPmValue, FeatureRef::E_ASSERT_IF_UNSUPPORTED)
                                   : amPm.GetValue(amPmValue, FeatureRef::E_ASSERT_IF_UNSUPPORTED);
    // An AM/PM setting that cannot be read counts as AM.
    const bool pm = amPmRead && amPmValue.GetValueEnum() == kPm;

    UtcTime now;
    // Starts from the present local date and replaces only the time of day. On a twelve-hour clock
    // the settings 3, 30 and PM give today at 15:30:00.
    struct tm local = now.GetTimeInCurrentTimeZone();
    local.tm_sec = 0;
    local.tm_hour = ComputeHoldHour(hour, pm, LocaleTime::UserUsesTwentyFourHourClock());
    local.tm_min = ComputeHoldMinute(minute);
    UtcTime hold;
    // If the local time cannot be converted, the former hold time stays. Unlike in
    // KeepHoldTimeAhead, the result of the adjustment is not tested, because the composed time is
    // written in either case.
    if (hold.SetWithTmStructInCurrentTimeZone(local)) {
        hold.EnsureTimeIsWithinOneDayAfterCurrentTime();
        features.GetDateTimeFeature(HoldPath(fax)).SetValue(hold);
    }

    // For print the deciding setting is the job type, for fax the send option.
    const OptionFeatureRef kind = features.GetOptionFeature(fax ? P(kFaxOutCol, kLanFaxSend) : P(kJobType));
    ValueId kindValue;
    const bool kindRead = defaults ? kind.GetDefaultValue(kindValue, FeatureRef::E_ASSERT_IF_UNSUPPORTED)
                                   : kind.GetValue(kindValue, FeatureRef::E_ASSERT_IF_UNSUPPORTED);
    const DateTimeFeatureRef time = features.GetDateTimeFeature(HoldPath(fax));
    // This has to follow the write above: the hold time may remain specified only for delayed
    // print, or for a fax with the matching send option. For normal print the time just written
    // becomes unspecified. If the deciding setting cannot be read, the hold time is left as it is.
    if (kindRead && kindValue.GetValueEnum() != (fax ? kLanFaxSendAt : kDelayedPrint) && time.IsSpecified())
        time.SetIsSpecified(false, false);
}

// First reduces the bundle to flags, then runs the passes: changed hold times, then changed delay
// fields, each for the current settings before the defaults. Several changed delay fields, such as
// hour and minute together, thus lead to a single rebuild.
void JobTypeHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    // [0] current, [1] default.
    bool printDelay[2] = {false, false}, faxDelay[2] = {false, false}, hold[2] = {false, false},
         faxHold[2] = {false, false};
    const FeatureIdWithContext holdPath = HoldPath(false);
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const SettingIdWithContext& path = change->GetSettingIdWithContext();
        if (path.GetAttributeIdType() != AttributeId::E_FEATURE_ID || path.IsFeatJob())
            continue;
        // Every instance other than the current one is counted as the default settings.
        const int which = change->GetSettingsInstanceId() == SETTINGS_CURRENT ? 0 : 1;
        const int32_t leaf = path.GetSetting().GetFeatureEnum();
        if (leaf >= kDelayHour && leaf <= kDelayAmPm)
            printDelay[which] = true;
        else if (leaf >= kLanFaxSend && leaf <= kLanFaxDelayAmPm)
            faxDelay[which] = true;
        else if (leaf == kHoldTime)
            (path == holdPath ? hold : faxHold)[which] = true;
    }
    if (m_pFeatureServices != nullptr) {
        for (bool fax : {false, true}) {
            if (!(fax ? faxHold : hold)[0])
                continue;
            // Each pass groups its writes to the current settings in its own mass set. The passes
            // over the defaults work without one.
            ScopedMassSet mass(*m_pFeatureServices);
            ListOfFeaturesRef features = m_pFeatureServices->GetFeatures();
            KeepHoldTimeAhead(features, SETTINGS_CURRENT, fax);
            mass.End();
        }
    }
    if (m_pIntegrator != nullptr) {
        for (bool fax : {false, true}) {
            if (!(fax ? faxHold : hold)[1])
                continue;
            ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
            KeepHoldTimeAhead(defaults, SETTINGS_DEFAULT, fax);
        }
    }
    if (m_pFeatureServices != nullptr) {
        for (bool fax : {false, true}) {
            // When the hold time itself changed in the same delivery, it takes precedence and the
            // rebuild is skipped; otherwise the separate fields would overwrite the time just
            // delivered. Print and fax, and current and default, are judged independently.
            if (!(fax ? faxDelay : printDelay)[0] || (fax ? faxHold : hold)[0])
                continue;
            ScopedMassSet mass(*m_pFeatureServices);
            ListOfFeaturesRef features = m_pFeatureServices->GetFeatures();
            RebuildHoldTime(features, SETTINGS_CURRENT, fax);
            mass.End();
        }
    }
    if (m_pIntegrator != nullptr) {
        for (bool fax : {false, true}) {
            if (!(fax ? faxDelay : printDelay)[1] || (fax ? faxHold : hold)[1])
                continue;
            ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
            RebuildHoldTime(defaults, SETTINGS_DEFAULT, fax);
        }
    }
}
