#pragma once
// SettingsContext: the collaborators of one settings instance, and the
// notification manager through which the instance reports its changes.
// The owner builds one on its stack and hands it to the Settings
// constructor, which keeps a copy.

#include <cstdint>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/SettingsNotificationManager.h"

class FeaturePolicies;
class IAttributeFilterCreator;
class IDefaultValuesProvider;
class IListOfFeaturesNotifier;
class SupportedFeatureNotificationManager;
class UpgradeServices;

class SettingsContext : public SettingsNotificationManager {
public:
    SettingsContext(const SettingsInstanceId& instance, FeatureChangeObserverManager& featureChangeManager,
                    EventObserverManager& eventManager, IAttributeFilterCreator* filterCreator,
                    IListOfFeaturesNotifier* listOfFeaturesNotifier, IDefaultValuesProvider* defaultValuesProvider,
                    const FeaturePolicies* featurePolicies, UpgradeServices* upgradeServices, bool ownerFlag,
                    DataModelIds::IncludeOrExcludeContextsEnum contexts, bool mayCreateSettings,
                    bool activeDefaultsMark, int32_t word);
    // Keeps everything but the two marks, which it clears.
    SettingsContext(const SettingsContext& other);
    SettingsContext& operator=(const SettingsContext&) = delete;
    ~SettingsContext() override;

    CKString GetObserverClassNameHeirarchy() const override;

    // The instance id given to the notification manager.
    const SettingsInstanceId& GetSettingsInstanceIdRef() const noexcept { return m_oInstance; }
    bool MayCreateSettings() const noexcept { return m_bMayCreateSettings; }
    UpgradeServices* GetUpgradeServices() const noexcept { return m_pUpgradeServices; }
    IAttributeFilterCreator* GetAttributeFilterCreator() const noexcept { return m_pFilterCreator; }
    IListOfFeaturesNotifier* GetListOfFeaturesNotifier() const noexcept { return m_pListOfFeaturesNotifier; }
    IDefaultValuesProvider* GetDefaultValuesProvider() const noexcept { return m_pDefaultValuesProvider; }
    const FeaturePolicies* GetFeaturePolicies() const noexcept { return m_pFeaturePolicies; }
    bool GetOwnerFlag() const noexcept { return m_bOwnerFlag; }
    DataModelIds::IncludeOrExcludeContextsEnum GetContextsSelection() const noexcept { return m_eContexts; }
    int32_t GetWord() const noexcept { return m_iWord; }

    // Set by the default settings; not read by the store.
    void SetActiveDefaultsMark(bool mark) noexcept { m_bActiveDefaultsMark = mark; }
    void SetDefaultsOriginMark(bool mark) noexcept { m_bDefaultsOriginMark = mark; }
    bool GetActiveDefaultsMark() const noexcept { return m_bActiveDefaultsMark; }
    bool GetDefaultsOriginMark() const noexcept { return m_bDefaultsOriginMark; }

    // Null until the manager attaches itself.
    void SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* manager) noexcept
    {
        m_pSupportedFeatureNotificationManager = manager;
    }
    SupportedFeatureNotificationManager* GetSupportedFeatureNotificationManager() const noexcept
    {
        return m_pSupportedFeatureNotificationManager;
    }

private:
    SettingsInstanceId m_oInstance;
    bool m_bMayCreateSettings;
    UpgradeServices* m_pUpgradeServices;
    bool m_bActiveDefaultsMark;
    bool m_bDefaultsOriginMark = false;
    IAttributeFilterCreator* m_pFilterCreator;
    IListOfFeaturesNotifier* m_pListOfFeaturesNotifier;
    IDefaultValuesProvider* m_pDefaultValuesProvider;
    const FeaturePolicies* m_pFeaturePolicies;
    bool m_bOwnerFlag;
    DataModelIds::IncludeOrExcludeContextsEnum m_eContexts;
    int32_t m_iWord;
    SupportedFeatureNotificationManager* m_pSupportedFeatureNotificationManager = nullptr;
};
