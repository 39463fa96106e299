// The collaborators of a settings instance.

#include "modellib/datamodel/SettingsContext.h"

// Builds, copies and names the bundle of collaborators that a settings instance works with,
// layered on its notification manager. Pointers are stored as given, with no null check and no
// deletion here, so whoever supplies them must keep them alive while a context or a copy of it may
// still use them.
SettingsContext::SettingsContext(const SettingsInstanceId& instance, FeatureChangeObserverManager& featureChangeManager,
                                 EventObserverManager& eventManager, IAttributeFilterCreator* filterCreator,
                                 IListOfFeaturesNotifier* listOfFeaturesNotifier,
                                 IDefaultValuesProvider* defaultValuesProvider, const FeaturePolicies* featurePolicies,
                                 UpgradeServices* upgradeServices, bool ownerFlag,
                                 DataModelIds::IncludeOrExcludeContextsEnum contexts, bool mayCreateSettings,
                                 bool activeDefaultsMark, int32_t word)
    : SettingsNotificationManager(instance, &featureChangeManager, &eventManager), m_oInstance(instance),
      m_bMayCreateSettings(mayCreateSettings), m_pUpgradeServices(upgradeServices),
      m_bActiveDefaultsMark(activeDefaultsMark), m_pFilterCreator(filterCreator),
      m_pListOfFeaturesNotifier(listOfFeaturesNotifier), m_pDefaultValuesProvider(defaultValuesProvider),
      m_pFeaturePolicies(featurePolicies), m_bOwnerFlag(ownerFlag), m_eContexts(contexts), m_iWord(word)
{
}

// The collaborator pointers are shared, not cloned, and a manager attached to the source after
// this point is not seen by the copy. A new member must be added to this list by hand, or the copy
// gets its default instead.
SettingsContext::SettingsContext(const SettingsContext& other)
    : SettingsNotificationManager(other), m_oInstance(other.m_oInstance),
      m_bMayCreateSettings(other.m_bMayCreateSettings), m_pUpgradeServices(other.m_pUpgradeServices),
      m_bActiveDefaultsMark(false), m_bDefaultsOriginMark(false), m_pFilterCreator(other.m_pFilterCreator),
      m_pListOfFeaturesNotifier(other.m_pListOfFeaturesNotifier),
      m_pDefaultValuesProvider(other.m_pDefaultValuesProvider), m_pFeaturePolicies(other.m_pFeaturePolicies),
      m_bOwnerFlag(other.m_bOwnerFlag), m_eContexts(other.m_eContexts), m_iWord(other.m_iWord),
      m_pSupportedFeatureNotificationManager(other.m_pSupportedFeatureNotificationManager)
{
}

SettingsContext::~SettingsContext() = default;

CKString SettingsContext::GetObserverClassNameHeirarchy() const
{
    // The base class appends its own chain, so the text runs from the derived class towards the
    // base.
    CKString name(u"SettingsContext : ");
    name += SettingsNotificationManager::GetObserverClassNameHeirarchy();
    return name;
}
