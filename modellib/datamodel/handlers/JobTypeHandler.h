#pragma once
// JobTypeHandler: the job types (kdrv-job-type) a device offers, the
// job-type and secure-saved-job defaults, the three rules that tie
// "delayed-print" to the hold-until time, and the hold-until times of print
// and LAN-fax jobs kept in step with their delay hour, minute and AM/PM.
//
// Job types: "normal-print" and "none" always; the others where the
// features behind them are supported. A hold time is kept inside the coming
// day; a new delay hour or minute rebuilds it as the next such local time.
// The hour follows the user's clock (LocaleTime): on a 12-hour clock "PM"
// adds 12 below 12 and "12" with "AM" is midnight; an hour outside 0-23 or
// a minute outside 0-59 becomes 0 on either clock.
//
// Its own writes happen with its hold-time registrations withdrawn, inside
// a mass set that is always ended (ScopedMassSet).
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class JobTypeHandler : public DataSource, public IObserver {
public:
    JobTypeHandler() = default;
    ~JobTypeHandler() override = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& featureServices) override
    {
        m_pFeatureServices = &featureServices;
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
    void Dump(bool) const override {}

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"JobTypeHandler"); }

    // The hour of the day (0-23) of a delay hour, minute and AM/PM choice on
    // the given clock; minute outside 0-59 gives 0 in *minuteOut.
    static int ComputeHoldHour(int hour, bool pm, bool twentyFourHourClock) noexcept;
    static int ComputeHoldMinute(int minute) noexcept;

private:
    void RegisterUpgradeObservers(const SettingsInstanceId& instance);
    void RegisterHoldObservers(const SettingsInstanceId& instance);
    void UnregisterHoldObservers(const SettingsInstanceId& instance);
    void KeepHoldTimeAhead(ListOfFeaturesRef& features, const SettingsInstanceId& instance, bool fax);
    void RebuildHoldTime(ListOfFeaturesRef& features, const SettingsInstanceId& instance, bool fax);

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
};

// The manager's way of making one.
std::unique_ptr<JobTypeHandler> CreateJobTypeHandler();
