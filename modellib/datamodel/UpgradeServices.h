#pragma once
// UpgradeServices: lets observers follow the settings that an import of
// outside data (devmode, saved settings, job ticket) touched, so that data
// written by another driver version can be upgraded, and keeps the version
// records of this driver and of the data being imported.

#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"

class UpgradeServices {
public:
    virtual ~UpgradeServices() = default;

    // Slots 1 to 10.
    virtual bool HasObservers() const = 0;
    virtual const DriverVersionAttributes& GetDriverVersionAttributes() const = 0;
    virtual const DriverVersionAttributes& GetDriverVersionAttributes() = 0;
    // Empty between imports.
    virtual SharedPtr<DriverVersionAttributes> GetSharedSourceDriverVersionAttributes() const = 0;
    virtual SharedPtr<DriverVersionAttributes> GetSharedSourceDriverVersionAttributes() = 0;
    // Registrations for FEAT_CHANGE_FEATURE_IMPORTED of one setting; only the
    // current, default and context-based-restriction settings take part.
    virtual void RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                         const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual void UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                           const SettingIdWithContext& setting, unsigned priority) = 0;
    // Registrations for EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE.
    virtual void RegisterForUpgradeEvent(IObserver& observer, unsigned priority) = 0;
    virtual void UnregisterForUpgradeEvent(IObserver& observer, unsigned priority) = 0;
    virtual void Dump() const = 0;

protected:
    UpgradeServices() = default;
    UpgradeServices(const UpgradeServices&) = default;
    UpgradeServices& operator=(const UpgradeServices&) = default;
};
