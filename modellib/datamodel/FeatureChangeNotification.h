#pragma once
// FeatureChangeNotification: a setting of a settings instance changed.
//
// The copy delivered to one registration also carries the setting under
// which the observer registered (GetOriginallyRegisteredSetting), so that an
// observer registered with a wildcard setting learns which of its
// registrations matched.

#include <memory>
#include <optional>

#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/Notification.h"

class FeatureChangeNotification : public Notification {
public:
    KOVRA_DATAMODEL_POOLED(FeatureChangeNotification, E_POOL_FEATURE_CHANGE_NOTIFICATION)

    FeatureChangeNotification(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                              const FeatureChangeId& change)
        : m_subject(instance, setting, change)
    {
    }
    // Shares the subject's setting and the registered setting.
    FeatureChangeNotification(const FeatureChangeNotification& other);
    FeatureChangeNotification& operator=(const FeatureChangeNotification& other);
    ~FeatureChangeNotification() override = default;

    // Becomes the notification the constructor makes of these arguments
    // (a notification kept for reuse, see ReleaseForReuse).
    void Reassign(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                  const FeatureChangeId& change)
    {
        m_subject.Assign(instance, setting, change);
    }
    // Reassign of a capability setting whose feature key and capability
    // type are known (FeatureChangeObserverSubject::AssignCapabilityFeature).
    void ReassignCapabilityFeature(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& feature,
                                   DataModelIds::CapabilityTypeEnum type, const FeatureChangeId& change)
    {
        m_subject.AssignCapabilityFeature(instance, feature, type, change);
    }
    // Reassign and ReassignCapabilityFeature with the subject hash known
    // (FeatureChangeObserverSubject::AssignHashed, AssignCapabilityFeatureHashed).
    void ReassignHashed(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                        const FeatureChangeId& change, uint32_t hash)
    {
        m_subject.AssignHashed(instance, setting, change, hash);
    }
    void ReassignCapabilityFeatureHashed(const SettingsInstanceId& instance,
                                         const SharedPtr<SettingIdWithContext>& feature,
                                         DataModelIds::CapabilityTypeEnum type, const FeatureChangeId& change,
                                         uint32_t hash)
    {
        m_subject.AssignCapabilityFeatureHashed(instance, feature, type, change, hash);
    }
    // Lets go of the settings it holds, as its destruction would; it is
    // then kept only to be reassigned.
    void ReleaseForReuse() noexcept
    {
        m_pRegisteredSetting.reset();
        m_subject.ReleaseSetting();
    }

    bool IsEqual(const INotification& other) const override;
    bool LessThan(const INotification& other) const override;
    // LessThan of two feature-change notifications, without the virtual call.
    static bool Less(const FeatureChangeNotification& a, const FeatureChangeNotification& b) noexcept
    {
        if (const int order = a.m_subject.Compare(b.m_subject); order != 0)
            return order < 0;
        if (!a.m_pRegisteredSetting || !b.m_pRegisteredSetting)
            return !a.m_pRegisteredSetting && b.m_pRegisteredSetting;
        return (*a.m_pRegisteredSetting)->LessThan(**b.m_pRegisteredSetting);
    }
    std::unique_ptr<INotification> Clone() const override;
    const IObserverSubject& GetObserverSubject() const override { return m_subject; }
    // A feature-change subject's setting becomes the registered setting.
    void ProcessMatchingRegisteredObserverSubject(const IObserverSubject& registered) override;
    bool IsEqualWithWildcards(const INotification& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const INotification& other) const override;

    const FeatureChangeObserverSubject& GetFeatureChangeObserverSubject() const noexcept { return m_subject; }
    const SettingsInstanceId& GetSettingsInstanceId() const noexcept { return m_subject.GetSettingsInstanceId(); }
    const SettingIdWithContext& GetSettingIdWithContext() const noexcept
    {
        return m_subject.GetSettingIdWithContext();
    }
    const SharedPtr<SettingIdWithContext>& GetSharedSettingIdWithContext() const noexcept
    {
        return m_subject.GetSharedSettingIdWithContext();
    }
    const FeatureChangeId& GetFeatureChangeId() const noexcept { return m_subject.GetFeatureChangeId(); }
    // Null except on a delivered copy.
    const SettingIdWithContext* GetOriginallyRegisteredSetting() const noexcept
    {
        return m_pRegisteredSetting ? m_pRegisteredSetting->get() : nullptr;
    }

private:
    FeatureChangeObserverSubject m_subject;
    // The registered subject's own setting, shared (a registered subject
    // does not change).
    std::optional<SharedPtr<SettingIdWithContext>> m_pRegisteredSetting;
};
