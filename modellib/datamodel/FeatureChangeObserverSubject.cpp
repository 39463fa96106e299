#include "modellib/datamodel/FeatureChangeObserverSubject.h"

#include <functional>

#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

FeatureChangeObserverSubject::FeatureChangeObserverSubject(const SettingsInstanceId& instance,
                                                           const SharedPtr<SettingIdWithContext>& setting,
                                                           const FeatureChangeId& change)
    : IObserverSubject(IOSET_FEATURECHANGE), m_pSetting(setting), m_change(change), m_instance(instance)
{
    Derive(setting);
}

void FeatureChangeObserverSubject::DeriveFromCapability(const SharedPtr<SettingIdWithContext>& setting)
{
    const auto& capabilitySetting = static_cast<const CapabilityIdWithContext&>(*setting);
    const CapabilityTypeEnum capabilityType = capabilitySetting.GetCapabilityId().GetCapabilityTypeEnum();
    {
        // The feature's key made in place (no copy of a key made for the purpose).
        auto* feature = new FeatureIdWithContext();
        m_pSetting = SharedPtr<SettingIdWithContext>(feature);
        capabilitySetting.AppendFeatureIdWithContext(*feature);
    }
    SetHasWildcards(m_instance.IsWildcard() || m_change.IsWildcard() || m_pSetting->ContainsWildcards());
    m_change = ChangeOfCapability(m_change, capabilityType);
    ComputeHashValue();
}

FeatureChangeObserverSubject::FeatureChangeObserverSubject(const FeatureChangeObserverSubject& settingSource,
                                                           const SettingsInstanceId& instance,
                                                           const FeatureChangeId& change, bool exact)
    : IObserverSubject(IOSET_FEATURECHANGE), m_pSetting(settingSource.m_pSetting), m_change(change),
      m_instance(instance)
{
    SetHasWildcards(!exact && (m_instance.IsWildcard() || m_change.IsWildcard() || m_pSetting->ContainsWildcards()));
    ComputeHashValue();
}

bool FeatureChangeObserverSubject::LessThan(const IObserverSubject& other) const
{
    if (other.GetIObserverSubjectType() != IOSET_FEATURECHANGE)
        return std::less<const void*>()(this, &other);
    return Compare(static_cast<const FeatureChangeObserverSubject&>(other)) < 0;
}

bool FeatureChangeObserverSubject::IsEqualWithWildcards(const IObserverSubject& other) const
{
    if (other.GetIObserverSubjectType() != IOSET_FEATURECHANGE)
        return false;
    const auto& o = static_cast<const FeatureChangeObserverSubject&>(other);
    return m_change.IsEqualWithWildcards(o.m_change) && m_instance.IsEqualWithWildcards(o.m_instance) &&
           m_pSetting->IsEqualWithWildcards(*o.m_pSetting);
}

bool FeatureChangeObserverSubject::IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& other) const
{
    if (other.GetIObserverSubjectType() != IOSET_FEATURECHANGE)
        return false;
    const auto& o = static_cast<const FeatureChangeObserverSubject&>(other);
    return m_change.IsEqualWithWildcardsOnlyOnRight(o.m_change) &&
           m_instance.IsEqualWithWildcardsOnlyOnRight(o.m_instance) &&
           m_pSetting->IsEqualFeatureWithWildcardsOnlyOnRight(*o.m_pSetting);
}

std::unique_ptr<IObserverSubject> FeatureChangeObserverSubject::Clone() const
{
    return std::unique_ptr<IObserverSubject>(new FeatureChangeObserverSubject(*this));
}

CKString FeatureChangeObserverSubject::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"FeatureChangeObserverSubject: %s | %s | %s",
                                        m_instance.GetEnumDebugDisplayString(), m_change.GetDumpDisplayString(verbose),
                                        m_pSetting->GetDumpDisplayString(verbose));
}
