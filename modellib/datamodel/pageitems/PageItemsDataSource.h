#pragma once
// SpecialPagesDataSource: brings the special pages into a data model and
// keeps their summary flags current.
//
// It integrates nothing from the product family's knowledge; it watches the
// capabilities of "page-overrides", "insert-sheet", "cover-front" and
// "cover-back" instead, and when one of them becomes supported it adds the
// features and capabilities that belong to it (the one-or-more flags of
// exceptions and inserts, the cover options, the covers' custom-size
// members, the insert page list with its numbering range). Once the current
// settings are in use it keeps "kdrv-one-or-more-exceptions",
// "kdrv-one-or-more-inserts" and "kdrv-insert-Before-one" in step with them,
// and it upgrades the exception and insert lists of settings imported from
// an older driver (merging entries that differ only in their locations).
//
// The integration-time interfaces it needs beyond DataSource's are
// SpecialPagesIntegratorInterfaces below, which the data-model manager
// serves beside its SourceDataIntegratorInterfaces (the resolver given at
// construction finds them); the special-pages services of the current
// settings come from the feature services (ServesSpecialPages,
// GetSpecialPagesServices, GetTemporarySpecialPagesServicesForSpecificSettings).
//
// THREADING: the thread that owns the data model; runs inside the
// manager's population phases and inside notification delivery.

#include <functional>
#include <memory>
#include <vector>

#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/Observer.h"

class FeatureChangeNotification;
class FeatureServices;
class SpecialPagesServices;
class UpgradeServices;

// The capability reads and writes of the integration.
class SpecialPagesCapabilitiesIntegrator {
public:
    virtual ~SpecialPagesCapabilitiesIntegrator() = default;
    virtual bool IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const = 0;
    virtual void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& parent,
                                                      const std::vector<FeatureId>& features, bool flag) = 0;
    virtual void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& parent, const FeatureId& feature,
                                                     bool flag) = 0;
    virtual void AddOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                      bool merge) = 0;
    // True when a range is held (lower and upper are then written).
    virtual bool GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const = 0;
    virtual void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) = 0;
};

// What the data source uses of the integrator interfaces of its model.
class SpecialPagesIntegratorInterfaces {
public:
    virtual ~SpecialPagesIntegratorInterfaces() = default;
    virtual SpecialPagesCapabilitiesIntegrator& GetCapabilitiesIntegrator() = 0;
    // The root of the default settings.
    virtual ListOfFeaturesRef GetDefaultSettings() = 0;
    virtual UpgradeServices& GetUpgradeServices() = 0;
    // Null when there are no such settings.
    virtual std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& instance) = 0;
};

class SpecialPagesDataSource : public DataSource, public IObserver {
public:
    // Finds the special-pages part of the model's integrator interfaces (null: none).
    using IntegratorResolver = std::function<SpecialPagesIntegratorInterfaces*(SourceDataIntegratorInterfaces&)>;
    // Reads the driver version of imported data; false when none can be read.
    using DriverVersionReader = std::function<bool(const DriverVersionAttributes&, DriverVersion&)>;

    explicit SpecialPagesDataSource(IntegratorResolver resolver = IntegratorResolver(),
                                    DriverVersionReader versionReader = DriverVersionReader());
    ~SpecialPagesDataSource() override = default;

    // DataSource slots 2 to 8 (the others keep the base behaviour).
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integrator) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    // Withdraws nothing: the capability observers stay.
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override {}
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
    void Dump(bool) const override {}

    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // The same as slots 3 and 4 with the special-pages interfaces at hand.
    void KeepIntegratorInterfaces(SpecialPagesIntegratorInterfaces& integrator) noexcept { m_pIntegrator = &integrator; }

    bool AreExceptionsSupported() const noexcept { return m_bExceptionsSupported; }
    bool AreInsertsSupported() const noexcept { return m_bInsertsSupported; }

    // Data of this driver version needs no upgrade: the current build's, one
    // strictly between 5125.300.0.0 and 5126.0.0.0, or 5130.0.0.0 and later.
    static bool IsVersionWithoutUpgrade(const DriverVersion& version, const DriverVersion& currentBuild);

private:
    void RefreshExceptionsFlag();
    void RefreshInsertsFlags();
    void ProcessSupportChange(const FeatureChangeNotification& change);
    void ProcessImportedSetting(const FeatureChangeNotification& change);
    bool NeedsUpgrade(UpgradeServices& upgrades) const;

    IntegratorResolver m_resolver;
    DriverVersionReader m_versionReader;
    SpecialPagesIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pServices = nullptr;
    bool m_bExceptionsSupported = false;
    bool m_bInsertsSupported = false;
};
