#pragma once
// UpgradeImportedDataHandler: settings imported from older drivers
// (devmodes, saved settings, job tickets) may carry features and values that
// this model has replaced. The handler registers as an upgrade observer for
// those old features in the current and in the default settings and, when
// an import set them, writes the equivalent new features into the same
// settings instance: the banner sheet, draft mode, personal saved-and-print,
// the old enhancement collections, colour trapping, the deprecated binding
// edges and feed edge, the tray without a parent, the colour features of
// data from drivers before 5092.0.0.0, and scaling with fit-to-new-size.
// Its registrations last for the life of the data model.
//
// THREADING: the thread that owns the data model, inside the delivery of
// upgrade notifications.

#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"

class FeatureServices;
class SettingsInstanceId;
class UpgradeServices;

class UpgradeImportedDataHandler : public DataSource, public IObserver {
public:
    UpgradeImportedDataHandler() = default;

    // Slots 2 and 6: the upgrade registrations for the default and for the
    // current settings; 3 and 7 keep the interfaces the upgrades use.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& featureServices) override
    {
        m_pFeatureServices = &featureServices;
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }

    // One bundle of upgrade notifications (imported features).
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"UpgradeImportedDataHandler"); }

    // The upgrades, each on the settings given (current or default).
    void ProcessJobSheetUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessDraftModeUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessPersonalSavedAndPrintUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessBlackEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessEdgeEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessColorTrappingUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessFinishingBindingEdgeUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessFeedEdgeUpgradeInParticularSettings(ListOfFeaturesRef& settings);
    void ProcessScalingAndFitToSizeInParticularSettings(ListOfFeaturesRef& settings);
    // Each old tray moves to its parent's media-col/input-tray.
    void ProcessInputTrayUpgradeInParticularSettings(const std::vector<SharedPtr<FeatureIdWithContext>>& oldTrays,
                                                     ListOfFeaturesRef& settings);
    // The colour correction and adjustment set follow the imported colour
    // effects, only for data of drivers before 5092.0.0.0 that are not of
    // the kdrv-lumtar controller family.
    void ProcessColorUpgradeInParticularSettings(UpgradeServices& upgradeServices, const std::set<FeatureId>& changed,
                                                 ListOfFeaturesRef& settings);

    // The old features followed, in registration order.
    static std::vector<FeatureIdWithContext> GetUpgradePaths();

private:
    void RegisterFor(DataModelObserverInterfaces& observerInterfaces, const SettingsInstanceId& instance);
    // Whether kdrv-fit-to-new-size is offered (asked level by level of the
    // capabilities; the feature services' test when those are unknown).
    bool IsFitToNewSizeSupported();

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
};

// The manager's way of making one (it takes no arguments).
std::unique_ptr<UpgradeImportedDataHandler> CreateUpgradeImportedDataHandler();
