#include "modellib/datamodel/FeatureChangeObserverManager.h"

#include <exception>
#include <memory>

using namespace DataModelIds;

void FeatureChangeRegisterOperator::operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject)
{
    m_manager.ObserverManager::RegisterObserver(ref, subject);
}

void FeatureChangeRegisterOperator::ApplyToExact(const SharedPtr<ObserverRef>& ref,
                                                 const FeatureChangeObserverSubject& settingSource,
                                                 const SettingsInstanceId& instance, const FeatureChangeId& change)
{
    m_manager.RegisterFeatureChangeObserver(ref, settingSource, instance, change);
}

void BaseFeatureChangeRegistrationOperator::ApplyToExactPairs(const SharedPtr<ObserverRef>& ref,
                                                              const FeatureChangeObserverSubject& settingSource,
                                                              const ObserverManager::FeatureChangePair* pairs,
                                                              size_t count)
{
    for (size_t i = 0; i < count; ++i)
        ApplyToExact(ref, settingSource, SettingsInstanceId(pairs[i].instance), FeatureChangeId(pairs[i].change));
}

void FeatureChangeRegisterOperator::ApplyToExactPairs(const SharedPtr<ObserverRef>& ref,
                                                      const FeatureChangeObserverSubject& settingSource,
                                                      const ObserverManager::FeatureChangePair* pairs, size_t count)
{
    unsigned made = 0;
    m_manager.RegisterExactFeatureChangeObservers(ref, settingSource.GetSharedSettingIdWithContext(), pairs, count,
                                                  made);
}

void FeatureChangeUnregisterOperator::operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject)
{
    m_manager.ObserverManager::UnregisterObserver(ref, subject);
}

void FeatureChangeWithdrawOperator::operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject)
{
    m_manager.ObserverManager::WithdrawObserver(ref, subject);
}

void FeatureChangeReviveOperator::operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject)
{
    if (!m_manager.ReviveObserver(m_rObserver, ref->GetObserverPriority(), subject))
        m_bAllRevived = false;
}

FeatureChangeObserverManager::FeatureChangeObserverManager(const CKString& name)
    : ObserverManagerWithNotificationBundling(name, true)
{
}

FeatureChangeObserverManager::~FeatureChangeObserverManager() = default;

CKString FeatureChangeObserverManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"FeatureChangeObserverManager : ObserverManagerWithNotificationBundling : ObserverManager : "
                    u"IObserver");
}

void FeatureChangeObserverManager::RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                    const SharedPtr<SettingIdWithContext>& setting,
                                                    const FeatureChangeId& change, unsigned priority)
{
    FeatureChangeRegisterOperator op(*this);
    ApplyRegistrationOperator(op, observer.GetObserverRef(priority), instance, setting, change);
}

void FeatureChangeObserverManager::RegisterObserver(const SharedPtr<ObserverRef>& ref,
                                                    const SettingsInstanceId& instance,
                                                    const SharedPtr<SettingIdWithContext>& setting,
                                                    const FeatureChangeId& change)
{
    FeatureChangeRegisterOperator op(*this);
    ApplyRegistrationOperator(op, ref, instance, setting, change);
}

void FeatureChangeObserverManager::UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                      const SharedPtr<SettingIdWithContext>& setting,
                                                      const FeatureChangeId& change, unsigned priority)
{
    // The registrations are found by priority and observer id: a ref that
    // is not linked to the observer serves as the probe.
    ObserverRef probe(nullptr, observer.GetObserverId(), priority);
    FeatureChangeUnregisterOperator op(*this);
    ApplyRegistrationOperator(op, SharedPtr<ObserverRef>(&probe, false), instance, setting, change);
}

void FeatureChangeObserverManager::WithdrawObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                    const SettingIdWithContext& setting, const FeatureChangeId& change,
                                                    unsigned priority)
{
    ObserverRef probe(nullptr, observer.GetObserverId(), priority);
    FeatureChangeWithdrawOperator op(*this);
    ApplyRegistrationOperator(op, SharedPtr<ObserverRef>(&probe, false), instance,
                              SharedPtr<SettingIdWithContext>(const_cast<SettingIdWithContext*>(&setting), false),
                              change);
}

void FeatureChangeObserverManager::RestoreObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                   const SettingIdWithContext& setting, const FeatureChangeId& change,
                                                   unsigned priority)
{
    {
        // The caller's setting serves the lookups, uncopied.
        ObserverRef probe(nullptr, observer.GetObserverId(), priority);
        FeatureChangeReviveOperator op(*this, observer);
        ApplyRegistrationOperator(op, SharedPtr<ObserverRef>(&probe, false), instance,
                                  SharedPtr<SettingIdWithContext>(const_cast<SettingIdWithContext*>(&setting), false),
                                  change);
        if (op.AllRevived())
            return;
    }
    // The registrations revived exist and stay as they are.
    RegisterObserver(observer, instance, SharedPtr<SettingIdWithContext>(setting.Clone().release()), change, priority);
}

void FeatureChangeObserverManager::ApplyRegistrationOperator(BaseFeatureChangeRegistrationOperator& op,
                                                             const SharedPtr<ObserverRef>& ref,
                                                             const SettingsInstanceId& instance,
                                                             const SharedPtr<SettingIdWithContext>& setting,
                                                             const FeatureChangeId& change)
{
    ApplyToSubject(op, ref, FeatureChangeObserverSubject(instance, setting, change));
}

void FeatureChangeObserverManager::ApplyToSubject(BaseFeatureChangeRegistrationOperator& op,
                                                  const SharedPtr<ObserverRef>& ref,
                                                  const FeatureChangeObserverSubject& subject)
{
    if (StandsForItself(subject)) {
        op(ref, subject);
        return;
    }

    const SettingsInstanceId& instance = subject.GetSettingsInstanceId();
    const int32_t firstInstance = instance.IsWildcard() ? SETTINGS_CURRENT : instance.GetSettingsEnum();
    const int32_t lastInstance = instance.IsWildcard() ? SETTINGS_TEMP : instance.GetSettingsEnum();
    // The subject's change (a capability may have turned 22003 into 22010 to 22012).
    const FeatureChangeId& subjectChange = subject.GetFeatureChangeId();
    int32_t firstChange = subjectChange.GetFeatureChangeEnum();
    int32_t lastChange = firstChange;
    if (subjectChange == FEAT_CHANGE_ANY) {
        firstChange = FEAT_CHANGE_STATE_CHANGED;
        lastChange = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
    } else if (subjectChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED) {
        firstChange = FEAT_CHANGE_STATE_CHANGED;
        lastChange = FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED;
    }
    // The exact subjects in turn: instance by instance, each change in order.
    constexpr size_t kMostPairs = (SETTINGS_TEMP - SETTINGS_CURRENT + 1) *
                                  (FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED - FEAT_CHANGE_STATE_CHANGED + 1);
    ObserverManager::FeatureChangePair pairs[kMostPairs];
    size_t count = 0;
    for (int32_t i = firstInstance; i <= lastInstance; ++i) {
        for (int32_t c = firstChange; c <= lastChange; ++c) {
            if (c == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
                continue;
            pairs[count++] = {static_cast<SettingsEnum>(i), static_cast<FeatureChangeEnum>(c)};
        }
    }
    op.ApplyToExactPairs(ref, subject, pairs, count);
}

FeatureChangeObserverSubject FeatureChangeObserverManager::GroupSubject(const FeatureChangeObserverSubject& first,
                                                                        const SharedPtr<SettingIdWithContext>& setting,
                                                                        const InstanceAndChange& pair)
{
    const SettingsInstanceId instance(pair.instance);
    const FeatureChangeId change(pair.change);
    // A capability's setting is replaced, and its change may be: only a
    // setting taken as it is can be shared with the first subject.
    if (setting->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
        return FeatureChangeObserverSubject(instance, setting, change);
    return FeatureChangeObserverSubject(first, instance, change, false);
}

bool FeatureChangeObserverManager::AllPairsExact(const InstanceAndChange* pairs, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (SettingsInstanceId(pairs[i].instance).IsWildcard() || FeatureChangeId(pairs[i].change).IsWildcard())
            return false;
    return true;
}

void FeatureChangeObserverManager::RegisterObservers(const SharedPtr<ObserverRef>& ref,
                                                     const SharedPtr<SettingIdWithContext>& setting,
                                                     const InstanceAndChange* pairs, size_t count, unsigned& made,
                                                     bool leavePending)
{
    if (count == 0)
        return;
    const bool capability = setting->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID;
    const bool settingWildcards = !capability && setting->ContainsWildcards();
    if (!capability && !settingWildcards && AllPairsExact(pairs, count)) {
        // Every subject stands for itself and is exact: one group.
        RegisterExactFeatureChangeObservers(ref, setting, pairs, count, made, leavePending);
        return;
    }
    FeatureChangeRegisterOperator op(*this);
    const FeatureChangeObserverSubject first(SettingsInstanceId(pairs[0].instance), setting,
                                             FeatureChangeId(pairs[0].change));
    ApplyToSubject(op, ref, first);
    ++made;
    for (size_t i = 1; i < count; ++i) {
        const SettingsInstanceId instance(pairs[i].instance);
        const FeatureChangeId change(pairs[i].change);
        if (capability) {
            ApplyToSubject(op, ref, GroupSubject(first, setting, pairs[i]));
        } else if (!settingWildcards && !instance.IsWildcard() && !change.IsWildcard()) {
            // No wildcards: a subject that stands for itself, made only when
            // it is new, in its set's block.
            RegisterFeatureChangeObserver(ref, first, instance, change);
        } else {
            const FeatureChangeObserverSubject subject(first, instance, change, false);
            if (StandsForItself(subject))
                ObserverManager::RegisterObserver(ref, subject);
            else
                ApplyToSubject(op, ref, subject);
        }
        ++made;
    }
}

void FeatureChangeObserverManager::RegisterObservers(const SharedPtr<ObserverRef>& ref,
                                                     const SharedPtr<SettingIdWithContext>& setting,
                                                     const CheckedPairs& group, unsigned& made, bool leavePending)
{
    if (group.GetCount() == 0)
        return;
    if (group.AreAllExact() && setting->GetAttributeIdType() != AttributeId::E_CAPABILITY_ID &&
        !setting->ContainsWildcards()) {
        // Every subject stands for itself and is exact: one group.
        RegisterExactFeatureChangeObservers(ref, setting, group, made, leavePending);
        return;
    }
    RegisterObservers(ref, setting, group.GetPairs(), group.GetCount(), made, leavePending);
}

void FeatureChangeObserverManager::UnregisterObservers(IObserver& observer, const SettingIdWithContext& setting,
                                                       const InstanceAndChange* pairs, size_t count,
                                                       unsigned priority)
{
    if (count == 0)
        return;
    // Unregistration only compares the setting: the caller's serves, uncopied.
    const SharedPtr<SettingIdWithContext> shared(const_cast<SettingIdWithContext*>(&setting), false);
    ObserverRef probe(nullptr, observer.GetObserverId(), priority);
    const SharedPtr<ObserverRef> ref(&probe, false);
    FeatureChangeUnregisterOperator op(*this);
    const FeatureChangeObserverSubject first(SettingsInstanceId(pairs[0].instance), shared,
                                             FeatureChangeId(pairs[0].change));
    std::exception_ptr failure;
    for (size_t i = 0; i < count; ++i) {
        try {
            if (i == 0)
                ApplyToSubject(op, ref, first);
            else
                ApplyToSubject(op, ref, GroupSubject(first, shared, pairs[i]));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
