#include "modellib/datamodel/FeatureChangeObserverManager.h"

using namespace DataModelIds;

void FeatureChangeRegisterOperator::operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject)
{
    m_manager.ObserverManager::RegisterObserver(ref, subject);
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
    const FeatureChangeObserverSubject subject(instance, setting, change);
    if (!subject.HasWildcards() || subject.GetSettingIdWithContext().ContainsWildcards()) {
        op(ref, subject);
        return;
    }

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
    for (int32_t i = firstInstance; i <= lastInstance; ++i) {
        for (int32_t c = firstChange; c <= lastChange; ++c) {
            if (c == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
                continue;
            const FeatureChangeObserverSubject exact(subject, SettingsInstanceId(static_cast<SettingsEnum>(i)),
                                                     FeatureChangeId(static_cast<FeatureChangeEnum>(c)), true);
            op(ref, exact);
        }
    }
}
