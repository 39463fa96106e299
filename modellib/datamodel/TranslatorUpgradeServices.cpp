// Upgrade services of a data model: imported-setting notifications and the
// version records of an import.

#include "modellib/datamodel/TranslatorUpgradeServices.h"

#include "modellib/datamodel/EventNotification.h"
#include "toolbox/core/ExecutionContext.h"

namespace {

// Drops the source version record when the scope ends, on every path.
class SourceVersionReset {
public:
    explicit SourceVersionReset(SharedPtr<DriverVersionAttributes>& source) noexcept : m_rSource(source) {}
    ~SourceVersionReset() { m_rSource.Reset(); }
    SourceVersionReset(const SourceVersionReset&) = delete;
    SourceVersionReset& operator=(const SourceVersionReset&) = delete;

private:
    SharedPtr<DriverVersionAttributes>& m_rSource;
};

} // namespace

TranslatorUpgradeServices::TranslatorUpgradeServices(EventObserverManager& eventManager)
    : m_pEventManager(&eventManager), m_oDriverVersionAttributes(DataModelIds::KIND_OF_DRIVER_DATA_ANY),
      m_pUpgradeManager(std::make_unique<FeatureChangeObserverManager>(
          CKString(u"FeatureChangeObserverManagerForUpgrades")))
{
}

TranslatorUpgradeServices::~TranslatorUpgradeServices()
{
    m_pUpgradeManager.reset();
    m_pSource.Reset();
}

bool TranslatorUpgradeServices::HasObservers() const
{
    return m_pUpgradeManager->HasObservers();
}

bool TranslatorUpgradeServices::TakesPartInUpgrades(const SettingsInstanceId& instance) noexcept
{
    switch (instance.GetSettingsEnum()) {
    case DataModelIds::SETTINGS_CURRENT:
    case DataModelIds::SETTINGS_DEFAULT:
    case DataModelIds::SETTINGS_CBRS:
        return true;
    default:
        return false;
    }
}

void TranslatorUpgradeServices::RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                        const SettingIdWithContext& setting, unsigned priority)
{
    if (!TakesPartInUpgrades(instance))
        return;
    SharedPtr<SettingIdWithContext> key(setting.Clone().release());
    m_pUpgradeManager->RegisterObserver(observer, instance, key, FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED),
                                        priority);
}

void TranslatorUpgradeServices::UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                          const SettingIdWithContext& setting, unsigned priority)
{
    if (!TakesPartInUpgrades(instance))
        return;
    SharedPtr<SettingIdWithContext> key(setting.Clone().release());
    m_pUpgradeManager->UnregisterObserver(observer, instance, key,
                                          FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED), priority);
}

void TranslatorUpgradeServices::RegisterForUpgradeEvent(IObserver& observer, unsigned priority)
{
    m_pEventManager->RegisterObserver(
        observer, EventObserverSubject(EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)),
        priority);
}

void TranslatorUpgradeServices::UnregisterForUpgradeEvent(IObserver& observer, unsigned priority)
{
    m_pEventManager->UnregisterObserver(
        observer, EventObserverSubject(EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)),
        priority);
}

void TranslatorUpgradeServices::AddUpgradeNotification(const SettingsInstanceId& instance,
                                                       const std::vector<SharedPtr<SettingIdWithContext>>& settings)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_IMPORTED_FEATURES_ELIGIBLE_FOR_UPGRADE, __FILE__,
                                                               u"TranslatorUpgradeServices::AddUpgradeNotification",
                                                               __LINE__, false, CKString()));
    try {
        m_pUpgradeManager->AddFeatureChangeNotifications(
            instance, settings, FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED));
    } catch (...) {
        // The import ends here: NotifyUpgradeObservers will not follow.
        DropSourceDriverVersionAttributes();
        throw;
    }
}

void TranslatorUpgradeServices::NotifyUpgradeObservers()
{
    SourceVersionReset reset(m_pSource);
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_UPGRADE_OBSERVERS_NOTIFIED_ABOUT_IMPORTED_FEATURES, __FILE__,
        u"TranslatorUpgradeServices::NotifyUpgradeObservers", __LINE__, false, CKString()));
    m_pUpgradeManager->NotifyObservers();
    m_pEventManager->SendNotification(
        EventNotification(EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)));
}

DriverVersionAttributes& TranslatorUpgradeServices::GetSourceDriverVersionAttributes(
    DataModelIds::KindOfDriverDataEnum kind)
{
    if (!m_pSource)
        m_pSource.Reset(new DriverVersionAttributes(kind));
    return *m_pSource;
}

void TranslatorUpgradeServices::SetSourceDriverVersionAttributes(const DriverVersionAttributes& attributes)
{
    if (m_pSource)
        *m_pSource = attributes;
    else
        m_pSource.Reset(new DriverVersionAttributes(attributes));
}

void TranslatorUpgradeServices::DropSourceDriverVersionAttributes() noexcept
{
    m_pSource.Reset();
}
