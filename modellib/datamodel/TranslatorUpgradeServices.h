#pragma once
// TranslatorUpgradeServices: the upgrade services of a data model. The
// translators set the source version record, queue one
// FEAT_CHANGE_FEATURE_IMPORTED per imported setting (AddUpgradeNotification)
// and then deliver them (NotifyUpgradeObservers): priority-0 observers are
// served while the notifications are queued, the others in one bundle each,
// before EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE goes to the
// event observers. Every import ends with the source version record dropped,
// also when an observer throws, so that no import inherits the version of
// an earlier one.
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <vector>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/UpgradeServices.h"

class TranslatorUpgradeServices : public UpgradeServices {
public:
    // The event manager is the data model's; it is not owned.
    explicit TranslatorUpgradeServices(EventObserverManager& eventManager);
    ~TranslatorUpgradeServices() override;
    TranslatorUpgradeServices(const TranslatorUpgradeServices&) = delete;
    TranslatorUpgradeServices& operator=(const TranslatorUpgradeServices&) = delete;

    bool HasObservers() const override;
    const DriverVersionAttributes& GetDriverVersionAttributes() const override { return m_oDriverVersionAttributes; }
    const DriverVersionAttributes& GetDriverVersionAttributes() override { return m_oDriverVersionAttributes; }
    SharedPtr<DriverVersionAttributes> GetSharedSourceDriverVersionAttributes() const override { return m_pSource; }
    SharedPtr<DriverVersionAttributes> GetSharedSourceDriverVersionAttributes() override { return m_pSource; }
    void RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                 const SettingIdWithContext& setting, unsigned priority) override;
    void UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                   const SettingIdWithContext& setting, unsigned priority) override;
    void RegisterForUpgradeEvent(IObserver& observer, unsigned priority) override;
    void UnregisterForUpgradeEvent(IObserver& observer, unsigned priority) override;
    void Dump() const override {}

    // Queues FEAT_CHANGE_FEATURE_IMPORTED for every setting, in order. An
    // exception from an observer served at once ends the import: the source
    // version record is dropped before it passes on.
    void AddUpgradeNotification(const SettingsInstanceId& instance,
                                const std::vector<SharedPtr<SettingIdWithContext>>& settings);
    // Delivers the queued notifications, then the upgrade event; the source
    // version record is dropped afterwards, whether or not an observer threw.
    void NotifyUpgradeObservers();

    // The held source record, created of the kind when none is held.
    DriverVersionAttributes& GetSourceDriverVersionAttributes(DataModelIds::KindOfDriverDataEnum kind);
    void SetSourceDriverVersionAttributes(const DriverVersionAttributes& attributes);

    FeatureChangeObserverManager& GetUpgradeObserverManager() noexcept { return *m_pUpgradeManager; }

private:
    static bool TakesPartInUpgrades(const SettingsInstanceId& instance) noexcept;
    void DropSourceDriverVersionAttributes() noexcept;

    EventObserverManager* m_pEventManager;
    DriverVersionAttributes m_oDriverVersionAttributes;
    SharedPtr<DriverVersionAttributes> m_pSource;
    std::unique_ptr<FeatureChangeObserverManager> m_pUpgradeManager;
};
