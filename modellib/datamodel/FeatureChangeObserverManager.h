#pragma once
// FeatureChangeObserverManager: the bundling manager of feature-change
// notifications ("DataModelFeatureChangeObserverManager" of a data model,
// and the managers for upgrades and context-based restrictions).
//
// A registration whose wildcards lie only in the settings instance or the
// change is expanded into exact registrations (instances 23002 to 23008,
// changes 22002 to 22014 without 22013, or 22002 to 22012 for 22013), so a
// send costs one hash lookup; a registration whose setting holds a wildcard
// stays one wildcard registration.

#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"

class FeatureChangeObserverManager;

// Applies registration or unregistration to one (ref, subject).
class BaseFeatureChangeRegistrationOperator {
public:
    explicit BaseFeatureChangeRegistrationOperator(FeatureChangeObserverManager& manager) noexcept
        : m_manager(manager)
    {
    }
    virtual ~BaseFeatureChangeRegistrationOperator() = default;
    virtual void operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) = 0;
    // The operator for FeatureChangeObserverSubject(settingSource, instance, change, true), whose
    // instance, change and setting have no wildcards.
    virtual void ApplyToExact(const SharedPtr<ObserverRef>& ref, const FeatureChangeObserverSubject& settingSource,
                              const SettingsInstanceId& instance, const FeatureChangeId& change)
    {
        const FeatureChangeObserverSubject exact(settingSource, instance, change, true);
        (*this)(ref, exact);
    }
    // ApplyToExact for each pair in turn (none of them a wildcard), on the
    // setting of `settingSource`, which has no wildcard and is not a
    // capability's.
    virtual void ApplyToExactPairs(const SharedPtr<ObserverRef>& ref, const FeatureChangeObserverSubject& settingSource,
                                   const ObserverManager::FeatureChangePair* pairs, size_t count);

protected:
    FeatureChangeObserverManager& m_manager;
};

class FeatureChangeRegisterOperator : public BaseFeatureChangeRegistrationOperator {
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) override;
    // The subject is made only when it is new, in its set's block.
    void ApplyToExact(const SharedPtr<ObserverRef>& ref, const FeatureChangeObserverSubject& settingSource,
                      const SettingsInstanceId& instance, const FeatureChangeId& change) override;
    // One group registration: the ref and the setting's checksum are read
    // once, and each new subject is made in its set's block.
    void ApplyToExactPairs(const SharedPtr<ObserverRef>& ref, const FeatureChangeObserverSubject& settingSource,
                           const ObserverManager::FeatureChangePair* pairs, size_t count) override;
};

class FeatureChangeUnregisterOperator : public BaseFeatureChangeRegistrationOperator {
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) override;
};

class FeatureChangeWithdrawOperator : public BaseFeatureChangeRegistrationOperator {
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) override;
};

// ReviveObserver for each subject; notes whether one needs a registration.
class FeatureChangeReviveOperator : public BaseFeatureChangeRegistrationOperator {
public:
    FeatureChangeReviveOperator(FeatureChangeObserverManager& manager, const IObserver& observer) noexcept
        : BaseFeatureChangeRegistrationOperator(manager), m_rObserver(observer)
    {
    }
    void operator()(const SharedPtr<ObserverRef>& ref, const IObserverSubject& subject) override;
    bool AllRevived() const noexcept { return m_bAllRevived; }

private:
    const IObserver& m_rObserver;
    bool m_bAllRevived = true;
};

class FeatureChangeObserverManager : public ObserverManagerWithNotificationBundling {
public:
    explicit FeatureChangeObserverManager(const CKString& name);
    ~FeatureChangeObserverManager() override;

    CKString GetObserverClassNameHeirarchy() const override;

    using ObserverManager::RegisterObserver;
    using ObserverManager::UnregisterObserver;
    void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                          const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change,
                          unsigned priority);
    // The same with a ref the caller took (one ref may serve several
    // registrations of its observer at its priority).
    void RegisterObserver(const SharedPtr<ObserverRef>& ref, const SettingsInstanceId& instance,
                          const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change);
    // The same arguments as the registration reach the same registrations.
    void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                            const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change,
                            unsigned priority);

    // One (instance, change) of a group of registrations on one setting.
    using InstanceAndChange = ObserverManager::FeatureChangePair;
    // RegisterObserver(ref, pair.instance, setting, pair.change) for each
    // pair in turn; the subject is derived from the setting once for the
    // group. `made` counts the pairs registered, so that a failure leaves
    // the caller knowing which of them exist. `leavePending`: the subjects of
    // a group without wildcards that have no set yet are left pending
    // (ObserverManager::RegisterExactFeatureChangeObservers).
    void RegisterObservers(const SharedPtr<ObserverRef>& ref, const SharedPtr<SettingIdWithContext>& setting,
                           const InstanceAndChange* pairs, size_t count, unsigned& made, bool leavePending = false);
    // The same for a group checked once.
    void RegisterObservers(const SharedPtr<ObserverRef>& ref, const SharedPtr<SettingIdWithContext>& setting,
                           const CheckedPairs& group, unsigned& made, bool leavePending = false);
    // UnregisterObserver for the first `count` pairs in turn, each tried
    // even when one before it failed; the first failure is rethrown after.
    void UnregisterObservers(IObserver& observer, const SettingIdWithContext& setting, const InstanceAndChange* pairs,
                             size_t count, unsigned priority);

    // WithdrawObserver for the registrations the same arguments reach.
    void WithdrawObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority);
    // The same as RegisterObserver with a copy of the setting; the entries
    // that exist (a withdrawn one among them) are taken back first, and
    // nothing is copied or made when every one of them did.
    void RestoreObserver(IObserver& observer, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                         const FeatureChangeId& change, unsigned priority);

private:
    void ApplyRegistrationOperator(BaseFeatureChangeRegistrationOperator& op, const SharedPtr<ObserverRef>& ref,
                                   const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                                   const FeatureChangeId& change);
    // The operator for the registrations the subject made of the arguments
    // stands for.
    void ApplyToSubject(BaseFeatureChangeRegistrationOperator& op, const SharedPtr<ObserverRef>& ref,
                        const FeatureChangeObserverSubject& subject);
    // A subject that is registered as it is (no wildcards, or a wildcard in
    // its setting), not expanded into exact ones.
    static bool StandsForItself(const FeatureChangeObserverSubject& subject)
    {
        return !subject.HasWildcards() || subject.GetSettingIdWithContext().ContainsWildcards();
    }
    // The subject the first constructor makes of (pair, setting), where
    // `first` is that of the group's first pair.
    // No pair has a wildcard instance or change.
    static bool AllPairsExact(const InstanceAndChange* pairs, size_t count) noexcept;
    static FeatureChangeObserverSubject GroupSubject(const FeatureChangeObserverSubject& first,
                                                     const SharedPtr<SettingIdWithContext>& setting,
                                                     const InstanceAndChange& pair);
};
