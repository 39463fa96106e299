#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"

#include <algorithm>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "toolbox/core/DebugMessageManager.h"

ObserverManagerWithNotificationBundling::ObserverManagerWithNotificationBundling(const CKString& name,
                                                                                 bool exactLookup)
    : ObserverManager(name, exactLookup)
{
}

ObserverManagerWithNotificationBundling::~ObserverManagerWithNotificationBundling() = default;

CKString ObserverManagerWithNotificationBundling::GetObserverClassNameHeirarchy() const
{
    return CKString(u"ObserverManagerWithNotificationBundling : ObserverManager : IObserver");
}

void ObserverManagerWithNotificationBundling::DeliverNotification(const RefPtr& ref, const Notification& notification)
{
    if (ref->GetObserverPriority() == DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION) {
        ObserverManager::DeliverNotification(ref, notification);
        return;
    }
    m_stagingArea.AddNotification(ref, notification);
}

void ObserverManagerWithNotificationBundling::DeliverSharedNotification(const RefPtr& ref,
                                                                        const SharedPtr<Notification>& notification)
{
    if (ref->GetObserverPriority() == DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION) {
        ObserverManager::DeliverNotification(ref, *notification);
        return;
    }
    m_stagingArea.AddNotification(ref, notification);
}

bool ObserverManagerWithNotificationBundling::DeliverSharedNotificationToSet(
    const ObserverSet& observers, const SharedPtr<Notification>& notification)
{
    if (m_stagingArea.AddToGroupStaging(observers.liveKeys, observers.liveKeysNote, notification))
        return true;
    // Nothing pending: the live entries (in delivery order, none called at
    // once) can be staged as one run. Priority 0 orders first.
    const auto first = std::find_if(observers.begin(), observers.end(),
                                    [](const ObserverEntry& entry) { return !entry.removed; });
    if (first == observers.end() ||
        first->ref->GetObserverPriority() == DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION)
        return false;
    return m_stagingArea.StageRunAtOnce(observers.liveKeys, observers.liveKeysNote, notification, [&observers, first](auto&& place) {
        for (auto it = first; it != observers.end(); ++it)
            if (!it->removed)
                place(it->ref);
    });
}

bool ObserverManagerWithNotificationBundling::DeliverSharedNotificationToOnlyEntry(
    const RefPtr& ref, const SharedPtr<Notification>& notification)
{
    if (ref->GetObserverPriority() == DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION)
        return false;
    return m_stagingArea.AddNotificationAlone(ref, notification);
}

void ObserverManagerWithNotificationBundling::EndSharedNotificationRun(const Notification& notification,
                                                                       const ObserverSet* walked)
{
    if (walked)
        m_stagingArea.EndSharedNotification(notification, walked->liveKeys, walked->liveKeysNote);
    else
        m_stagingArea.EndSharedNotification();
}

void ObserverManagerWithNotificationBundling::AddNotification(const Notification& notification,
                                                              const IObserverSubject& subject)
{
    SendNotification(notification, subject);
}

void ObserverManagerWithNotificationBundling::ReplaceNotification(const Notification& oldNotification,
                                                                  const Notification& newNotification)
{
    m_stagingArea.BeginNotificationReplacement(oldNotification);
    struct EndReplacement {
        NotificationStagingArea& area;
        ~EndReplacement() { area.EndNotificationReplacement(); }
    } end{m_stagingArea};
    SendNotification(newNotification, newNotification.GetObserverSubject());
}

void ObserverManagerWithNotificationBundling::RevokeNotification(const Notification& notification)
{
    m_stagingArea.RevokeNotification(notification);
}

void ObserverManagerWithNotificationBundling::ReportEnableWithoutDisable() const
{
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                      u"%s: EnableObserverNotification without a matching disable ignored", GetName());
}

bool ObserverManagerWithNotificationBundling::PlanFeatureChangeNotification(
    const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change,
    SettingChangePlan& plan)
{
    if (setting->GetAttributeIdType() != AttributeId::E_CAPABILITY_ID) {
        // The subject is the instance, the setting and the change as they
        // are: what the send reaches is found before anything is made.
        return PlanFeatureChangeSend(instance, setting, change, plan.send);
    }
    // The subject of a capability setting whose feature key is kept (or
    // made and kept now): that key and the change its capability type tells.
    const CapabilityFeature* kept = KeptOrNewCapabilityFeature(*setting);
    if (!kept)
        return false;
    plan.feature = kept->feature;
    plan.type = kept->type;
    return PlanFeatureChangeSend(instance, plan.feature, FeatureChangeObserverSubject::ChangeOfCapability(change, plan.type),
                                 plan.send);
}

bool ObserverManagerWithNotificationBundling::PlannedSendOnlyStages(const SettingsInstanceId& instance,
                                                                   const SharedPtr<SettingIdWithContext>& setting,
                                                                   const FeatureChangeId& change,
                                                                   const SettingChangePlan& plan) const
{
    // Priority 0 is the one delivered at once (DeliverNotification).
    constexpr unsigned atOnce = DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    if (!plan.feature)
        return PlannedSendServesNoneAt(instance, *setting, change, plan.send, atOnce);
    return PlannedSendServesNoneAt(instance, *plan.feature,
                                   FeatureChangeObserverSubject::ChangeOfCapability(change, plan.type), plan.send,
                                   atOnce);
}

namespace {

// The send of a plan whose exact set holds one live entry, not called at
// once, while no wildcard subject is registered: it tells the notification
// the set's subject, stages it for that entry and finds no wildcard
// registration to serve, and no observer runs. Where the staging area
// stages it alone at once (AddNotificationAlone), that is the whole send;
// false, with the notification told the subject the send tells it again,
// otherwise.
inline bool StageForOnlyEntry(const ObserverManager& manager, NotificationStagingArea& area,
                              const ObserverManager::FeatureChangeSendPlan& send, const SharedPtr<Notification>& made)
{
    const ObserverManager::ObserverSet* exact = send.exact;
    if (!exact || exact->size() != 1 || exact->begin()->removed || manager.GetNumberOfWildcardSubjects() != 0)
        return false;
    const ObserverManager::RefPtr& ref = exact->begin()->ref;
    if (ref->GetObserverPriority() == DataModelIds::OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION)
        return false;
    made->ProcessMatchingRegisteredObserverSubject(exact->Subject());
    return area.AddNotificationAlone(ref, made);
}

}  // namespace

inline void ObserverManagerWithNotificationBundling::SendAlongPlan(const SettingsInstanceId& instance,
                                                                   const SharedPtr<SettingIdWithContext>& setting,
                                                                   const FeatureChangeId& change,
                                                                   SettingChangePlan& plan)
{
    // Made for the send, so that the first observers it reaches share it
    // without a clone; one that a delivered bundle left, or that served no
    // observer, is made anew in place. A change that reaches no one makes
    // nothing.
    if (!plan.ReachesAnyone())
        return;
    SharedPtr<Notification> made = m_stagingArea.TakeSpareFeatureChangeNotification();
    if (!plan.feature) {
        if (made)
            static_cast<FeatureChangeNotification&>(*made).ReassignHashed(instance, setting, change, plan.send.hash);
        else
            made = SharedPtr<Notification>(new FeatureChangeNotification(instance, setting, change));
    } else {
        if (!made)
            made = SharedPtr<Notification>(new FeatureChangeNotification(instance, plan.feature, change));
        static_cast<FeatureChangeNotification&>(*made).ReassignCapabilityFeatureHashed(instance, plan.feature, plan.type,
                                                                                       change, plan.send.hash);
    }
    if (StageForOnlyEntry(*this, m_stagingArea, plan.send, made))
        return;
    if (SharedPtr<Notification> unserved = SendPlannedAndReturnUnserved(std::move(made), plan.send))
        m_stagingArea.KeepUnservedFeatureChangeNotification(std::move(unserved));
}


[[gnu::noinline]] void ObserverManagerWithNotificationBundling::SendUnplanned(
    const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change)
{
    SharedPtr<Notification> made = m_stagingArea.TakeSpareFeatureChangeNotification();
    if (setting->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
        AssignCapabilityNotification(made, instance, setting, change);
    else if (made)
        static_cast<FeatureChangeNotification&>(*made).Reassign(instance, setting, change);
    else
        made = SharedPtr<Notification>(new FeatureChangeNotification(instance, setting, change));
    if (SharedPtr<Notification> unserved = SendNotificationAndReturnUnserved(std::move(made)))
        m_stagingArea.KeepUnservedFeatureChangeNotification(std::move(unserved));
}

[[gnu::flatten]] void ObserverManagerWithNotificationBundling::AddPlannedFeatureChangeNotification(
    const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change,
    SettingChangePlan& plan)
{
    SendAlongPlan(instance, setting, change, plan);
}

// Flattened: the spare notification's round trip is most of the work
// besides the send.
[[gnu::flatten]] void ObserverManagerWithNotificationBundling::AddFeatureChangeNotification(
    const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change)
{
    SettingChangePlan plan;
    if (PlanFeatureChangeNotification(instance, setting, change, plan))
        SendAlongPlan(instance, setting, change, plan);
    else
        SendUnplanned(instance, setting, change);
}

ObserverManagerWithNotificationBundling::CapabilityFeature& ObserverManagerWithNotificationBundling::CapabilityFeatureSlot(
    const SettingIdWithContext& setting) const noexcept
{
    // The checksum folds the high bits of a capability's feature and type
    // away: the last entry's whole comparison key is mixed in too.
    const SettingIdWithContext::ComparisonKeyVector& keys = setting.GetComparisonKeys();
    uint64_t mixed = setting.GetSettingIdWithContextChecksum();
    if (!keys.empty())
        mixed ^= keys[keys.size() - 1] * 0x9E3779B97F4A7C15ull;
    mixed *= 0x9E3779B97F4A7C15ull;
    return m_aCapabilityFeatures[mixed >> (64 - kCapabilityFeatureBits)];
}

[[gnu::noinline]] const ObserverManagerWithNotificationBundling::CapabilityFeature*
ObserverManagerWithNotificationBundling::NewCapabilityFeature(const SettingIdWithContext& setting)
{
    if (!m_aCapabilityFeatures)
        m_aCapabilityFeatures.reset(new CapabilityFeature[kCapabilityFeatures]);
    CapabilityFeature& kept = CapabilityFeatureSlot(setting);
    // The entry is unused while it is being filled; without room for the
    // setting's copy or its key it stays so.
    kept.feature = SharedPtr<SettingIdWithContext>();
    const auto& capability = static_cast<const CapabilityIdWithContext&>(setting);
    // The key a subject makes of the setting (FeatureChangeObserverSubject::DeriveFromCapability).
    auto* made = new FeatureIdWithContext();
    SharedPtr<SettingIdWithContext> feature(made);
    capability.AppendFeatureIdWithContext(*made);
    kept.setting = capability;
    kept.type = capability.GetCapabilityId().GetCapabilityTypeEnum();
    kept.feature = std::move(feature);
    return &kept;
}

[[gnu::noinline]] void ObserverManagerWithNotificationBundling::AssignCapabilityNotification(
    SharedPtr<Notification>& made, const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
    const FeatureChangeId& change)
{
    if (!m_aCapabilityFeatures)
        m_aCapabilityFeatures.reset(new CapabilityFeature[kCapabilityFeatures]);
    CapabilityFeature& kept = CapabilityFeatureSlot(*setting);
    if (kept.feature && kept.setting.IsEqual(*setting)) {
        if (!made)
            made = SharedPtr<Notification>(new FeatureChangeNotification(instance, kept.feature, change));
        static_cast<FeatureChangeNotification&>(*made).ReassignCapabilityFeature(instance, kept.feature, kept.type,
                                                                                 change);
        return;
    }
    if (made)
        static_cast<FeatureChangeNotification&>(*made).Reassign(instance, setting, change);
    else
        made = SharedPtr<Notification>(new FeatureChangeNotification(instance, setting, change));
    // The entry is unused while it is being filled; without room for the
    // setting's copy it stays so.
    kept.feature = SharedPtr<SettingIdWithContext>();
    try {
        const auto& capability = static_cast<const CapabilityIdWithContext&>(*setting);
        kept.setting = capability;
        kept.type = capability.GetCapabilityId().GetCapabilityTypeEnum();
        kept.feature = static_cast<const FeatureChangeNotification&>(*made).GetSharedSettingIdWithContext();
    } catch (...) {
        kept.feature = SharedPtr<SettingIdWithContext>();
    }
}

void ObserverManagerWithNotificationBundling::AddFeatureChangeNotifications(
    const SettingsInstanceId& instance, const std::vector<SharedPtr<SettingIdWithContext>>& settings,
    const FeatureChangeId& change)
{
    for (const SharedPtr<SettingIdWithContext>& setting : settings)
        AddFeatureChangeNotification(instance, setting, change);
}

void ObserverManagerWithNotificationBundling::RevokeFeatureChangeNotification(const SettingsInstanceId& instance,
                                                                              const SettingIdWithContext& setting,
                                                                              const FeatureChangeId& change)
{
    const FeatureChangeNotification notification(instance, SharedPtr<SettingIdWithContext>(setting.Clone().release()),
                                                 change);
    RevokeNotification(notification);
}
