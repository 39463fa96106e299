#pragma once
// FeatureChangeObserverSubject: the subject of a feature-change notification
// or registration: a settings instance, a setting (shared, never copied
// deeply) and a change. The hash is computed once, at construction, and
// compared first, so that most comparisons never touch the setting.

#include <cstdint>

#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IObserverSubject.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/SharedPtr.h"

class FeatureChangeObserverSubject final : public IObserverSubject {
public:
    KOVRA_DATAMODEL_POOLED(FeatureChangeObserverSubject, E_POOL_FEATURE_CHANGE_OBSERVER_SUBJECT)

    // A capability setting is replaced by the key of its feature; with
    // FEAT_CHANGE_VALUE_CHANGED the change of a supported-features,
    // required-features or user-definable capability becomes 22010, 22011
    // or 22012.
    FeatureChangeObserverSubject(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                                 const FeatureChangeId& change);
    // Shares the other subject's setting as it is. With exact set the new
    // subject has no wildcards.
    FeatureChangeObserverSubject(const FeatureChangeObserverSubject& settingSource, const SettingsInstanceId& instance,
                                 const FeatureChangeId& change, bool exact);
    // An exact subject (no wildcard in the instance, the change or the
    // setting, which is not a capability's) whose hash ComputeHash gave.
    FeatureChangeObserverSubject(const SharedPtr<SettingIdWithContext>& setting, const SettingsInstanceId& instance,
                                 const FeatureChangeId& change, uint32_t hash) noexcept
        : IObserverSubject(IOSET_FEATURECHANGE), m_pSetting(setting), m_change(change), m_instance(instance),
          m_uHash(hash)
    {
    }
    FeatureChangeObserverSubject(const FeatureChangeObserverSubject& other) = default;
    // Becomes the subject the first constructor makes of these arguments.
    void Assign(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                const FeatureChangeId& change)
    {
        m_pSetting = setting;
        m_change = change;
        m_instance = instance;
        Derive(setting);
    }
    // Assign for a setting that is not a capability's, whose subject hash
    // (ComputeHash of its checksum, the change and the instance) is known.
    void AssignHashed(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                      const FeatureChangeId& change, uint32_t hash)
    {
        m_pSetting = setting;
        m_change = change;
        m_instance = instance;
        SetHasWildcards(m_instance.IsWildcard() || m_change.IsWildcard() || m_pSetting->ContainsWildcards());
        m_uHash = hash;
    }
    // Assign for a capability setting whose feature key (as this subject
    // made it of an equal setting: GetSharedSettingIdWithContext) and
    // capability type are known: the subject is the one Assign makes of the
    // setting, sharing that key in place of making one.
    void AssignCapabilityFeature(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& feature,
                                 DataModelIds::CapabilityTypeEnum type, const FeatureChangeId& change)
    {
        m_pSetting = feature;
        m_change = ChangeOfCapability(change, type);
        m_instance = instance;
        SetHasWildcards(m_instance.IsWildcard() || change.IsWildcard() || m_pSetting->ContainsWildcards());
        ComputeHashValue();
    }
    // AssignCapabilityFeature with the subject hash known (ComputeHash of
    // the key's checksum, the change told and the instance).
    void AssignCapabilityFeatureHashed(const SettingsInstanceId& instance,
                                       const SharedPtr<SettingIdWithContext>& feature,
                                       DataModelIds::CapabilityTypeEnum type, const FeatureChangeId& change,
                                       uint32_t hash)
    {
        m_pSetting = feature;
        m_change = ChangeOfCapability(change, type);
        m_instance = instance;
        SetHasWildcards(m_instance.IsWildcard() || change.IsWildcard() || m_pSetting->ContainsWildcards());
        m_uHash = hash;
    }
    // The change a subject of a capability setting of this type tells for `change`.
    static FeatureChangeId ChangeOfCapability(const FeatureChangeId& change, DataModelIds::CapabilityTypeEnum type) noexcept
    {
        if (change != DataModelIds::FEAT_CHANGE_VALUE_CHANGED)
            return change;
        switch (type) {
        case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
            return DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED;
        case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
            return DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED;
        case DataModelIds::CAPTYPE_USER_DEFINABLE:
            return DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED;
        default:
            return change;
        }
    }
    // Lets go of the setting; only Assign or destruction may follow.
    void ReleaseSetting() noexcept { m_pSetting = SharedPtr<SettingIdWithContext>(); }
    FeatureChangeObserverSubject& operator=(const FeatureChangeObserverSubject& other) = default;
    ~FeatureChangeObserverSubject() override = default;

    unsigned GetHashValue() const override { return m_uHash; }
    bool IsEqual(const IObserverSubject& other) const override
    {
        if (other.GetIObserverSubjectType() != IOSET_FEATURECHANGE)
            return false;
        const auto& o = static_cast<const FeatureChangeObserverSubject&>(other);
        return m_uHash == o.m_uHash && m_change == o.m_change && m_instance == o.m_instance &&
               (m_pSetting.get() == o.m_pSetting.get() || m_pSetting->IsEqual(*o.m_pSetting));
    }
    bool IsEqualWithWildcards(const IObserverSubject& other) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& other) const override;
    bool LessThan(const IObserverSubject& other) const override;
    // The order of LessThan in one pass: negative when this subject orders
    // first, 0 when neither does (exactly when IsEqual), positive otherwise.
    int Compare(const FeatureChangeObserverSubject& other) const noexcept
    {
        if (m_uHash != other.m_uHash)
            return m_uHash < other.m_uHash ? -1 : 1;
        if (m_instance != other.m_instance)
            return m_instance < other.m_instance ? -1 : 1;
        if (m_change != other.m_change)
            return m_change < other.m_change ? -1 : 1;
        if (m_pSetting.get() == other.m_pSetting.get() || m_pSetting->IsEqual(*other.m_pSetting))
            return 0;
        return m_pSetting->LessThan(*other.m_pSetting) ? -1 : 1;
    }
    std::unique_ptr<IObserverSubject> Clone() const override;
    // "FeatureChangeObserverSubject: <instance> | <change> | <setting>"
    CKString GetDumpDisplayString(bool verbose) const override;
    int32_t GetPrimaryEnum() const override { return m_pSetting->GetSetting().GetFeatureEnum(); }

    const SettingsInstanceId& GetSettingsInstanceId() const noexcept { return m_instance; }
    const FeatureChangeId& GetFeatureChangeId() const noexcept { return m_change; }
    const SettingIdWithContext& GetSettingIdWithContext() const noexcept { return *m_pSetting; }
    const SharedPtr<SettingIdWithContext>& GetSharedSettingIdWithContext() const noexcept { return m_pSetting; }

    // The subject hash (a Park-Miller step in Schrage's form over the
    // setting's checksum, the change and the instance).
    static uint32_t ComputeHash(uint32_t settingChecksum, int32_t change, int32_t instance) noexcept
    {
        // Signed 32-bit arithmetic with wrap-around, done in unsigned to stay defined.
        const int32_t x = static_cast<int32_t>(settingChecksum + 13312u * static_cast<uint32_t>(change) +
                                               7168u * static_cast<uint32_t>(instance));
        const int32_t q = x / 127773;
        const int32_t r = x % 127773;
        int32_t h = static_cast<int32_t>(16807u * static_cast<uint32_t>(r) - 2836u * static_cast<uint32_t>(q));
        if (h < 0)
            h = static_cast<int32_t>(static_cast<uint32_t>(h) + 2147483647u);
        return static_cast<uint32_t>(h);
    }

protected:
    const char16_t* GetSubjectClassName() const override { return u"FeatureChangeObserverSubject"; }

private:
    // What the settings instance, the setting and the change make of the
    // subject's setting, change, wildcards and hash.
    // Inline: every notification made or reassigned derives its subject.
    void Derive(const SharedPtr<SettingIdWithContext>& setting)
    {
        if (setting->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID) {
            DeriveFromCapability(setting);
            return;
        }
        SetHasWildcards(m_instance.IsWildcard() || m_change.IsWildcard() || m_pSetting->ContainsWildcards());
        ComputeHashValue();
    }
    // Derive for a capability setting (replaced by its feature's key).
    void DeriveFromCapability(const SharedPtr<SettingIdWithContext>& setting);
    void ComputeHashValue() noexcept
    {
        m_uHash = ComputeHash(m_pSetting->GetSettingIdWithContextChecksum(), m_change.GetFeatureChangeEnum(),
                              m_instance.GetSettingsEnum());
    }

    SharedPtr<SettingIdWithContext> m_pSetting;
    FeatureChangeId m_change;
    SettingsInstanceId m_instance;
    uint32_t m_uHash = 0;
};
