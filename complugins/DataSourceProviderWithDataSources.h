#pragma once
// DataSourceProviderWithDataSources: the owner of every data source the
// plug-in contributes to a printer's data model (device capabilities, the
// platform devmode mapping, layout, saved settings, the vertical features)
// and of the private devmode block. Members are created on first use and
// handed to the workflow library as one ordered list (GetDataSources); the
// provider also prepares and runs the instantiation of the data model.
//
// Slots whose class comes with a later part of the plug-in:
// - the platform feature manager and the saved-settings manager are owned as
//   data sources with a typed view beside them (AdoptMsFeatureManager,
//   AdoptSavedSettingsMgr); null until created;
// - smart card, print warning, user preference and LAN fax hold
//   an InterimVerticalFeature that records its printer context; a real
//   feature takes its slot by changing the slot's type and its creation line
//   below.
//
// THREADING: the thread that initialised the owning workflow object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "complugins/DataSourceProvider.h"
#include "complugins/InterimVerticalFeature.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "toolbox/core/CKString.h"

class ApplicationFeatureServices;
class FinishingVerticalFeature;
class KDevmode;
class LayoutFeatureManager;
class MSDeviceCapabilities;
class MsFeatureManager;
class SavedSettingsMgr;
class WatermarkVerticalFeature;
class WorkflowObject;

class DataSourceProviderWithDataSources : public DataSourceProvider {
public:
    static constexpr const char16_t* kLastChosenModelValue = u"LastChosenModel";
    static constexpr const char16_t* kPrepFailedText =
        u"Exception thrown while instantiating a DataModel and updating devmode.";

    explicit DataSourceProviderWithDataSources(PrinterHandle printer = nullptr);
    ~DataSourceProviderWithDataSources() override;

    // (kind, data source) in the list's fixed order; the watermark and
    // LAN-fax features are created here when missing.
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources) override;

    // ---- members, created on first use and kept
    KDevmode* GetKDevmode();
    // The address the workflow reads the current KDevmode through (the
    // pointer is null until the KDevmode is created).
    KDevmode** GetKDevmodeSlot() noexcept { return &m_pKDevmode; }
    MSDeviceCapabilities* GetMSDeviceCapabilities();
    LayoutFeatureManager* GetLayoutFeatureManager();
    FinishingVerticalFeature* GetFinishingVerticalFeature();
    WatermarkVerticalFeature* GetWatermarkVerticalFeature();
    JobAccountingVerticalFeature* GetJobAccountingVerticalFeature();
    AdvSecurePrintVerticalFeature* GetAdvSecurePrintVerticalFeature();
    LDAPPrintVerticalFeature* GetLDAPPrintVerticalFeature();
    InterimVerticalFeature* GetCACVerticalFeature();
    InterimVerticalFeature* GetPrintWarningVerticalFeature();
    InterimVerticalFeature* GetLanFaxVerticalFeature();
    // Always a new one for the controller family, replacing the old.
    UserPreferenceVerticalFeature* CreateUserPreferenceVerticalFeature(int32_t controllerFamily);
    // ---- members that only return (null until created)
    UserPreferenceVerticalFeature* GetUserPreferenceVerticalFeature() const noexcept { return m_pUserPreference.get(); }
    MsFeatureManager* GetMsFeatureManager() const noexcept { return m_pMsFeatureManager; }
    SavedSettingsMgr* GetSavedSettingsMgr() const noexcept { return m_pSavedSettingsMgr; }
    ApplicationFeatureServices* GetApplicationFeatureServices() const noexcept { return m_pServices.get(); }

    // Takes ownership of a platform feature manager (its data-source part
    // and the same object's typed view), replacing the old one.
    void AdoptMsFeatureManager(std::unique_ptr<DataSource> source, MsFeatureManager* manager);
    void AdoptSavedSettingsMgr(std::unique_ptr<DataSource> source, SavedSettingsMgr* manager);
    void AdoptApplicationFeatureServices(std::unique_ptr<ApplicationFeatureServices> services);
    // Creates and stores the saved-settings manager for the registry key
    // (the application's name), printer, workflow type and scope (non-zero:
    // for the document property sheets), once; the manager's own
    // exceptions (ExceptionUserFailure) reach the caller.
    bool CreateSavedSettingsMgr(const CKString& registryKey, PrinterHandle printer, int32_t workflowType,
                                int32_t scope);

    // Deletes the platform feature manager, the KDevmode and every other
    // member, in that order (the workflow must have let go of them first).
    void ReleaseMembers() noexcept;

    // Has the workflow build the printer's data model at the level (0 none,
    // 1 device capabilities only, 2 full, 3 full with user interface) with
    // this provider's data sources, and with `update` writes the devmode back
    // from it. False, after telling the user (unless the thread runs with low
    // permissions), when the system's exception stopped it.
    bool PrepDataSourcesInstantiateDataModelAndUpdateDevmode(WorkflowObject& workflow, PrinterHandle printer,
                                                             int32_t level, uint8_t* devmode, size_t devmodeSize,
                                                             ApplicationFeatureServices* services, bool update);
    // Whether the last preparation found common configuration settings (or
    // was for a workflow of type 2) and so built the full model.
    bool WasConfigured() const noexcept { return m_bConfigured; }
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }

private:
    bool InstantiateDataModel(WorkflowObject& workflow, PrinterHandle printer, int32_t level,
                              ApplicationFeatureServices* services);
    InterimVerticalFeature* Interim(std::unique_ptr<InterimVerticalFeature>& slot, const char16_t* name);

    // In the order of creation's documentation: the lazily created members.
    std::unique_ptr<WatermarkVerticalFeature> m_pWatermark;
    std::unique_ptr<InterimVerticalFeature> m_pLanFax;
    std::unique_ptr<DataSource> m_pMsFeatureManagerSource;
    MsFeatureManager* m_pMsFeatureManager = nullptr;  // view of m_pMsFeatureManagerSource
    KDevmode* m_pKDevmode = nullptr;                  // owned; its address is given to the workflow
    std::unique_ptr<DataSource> m_pSavedSettingsSource;
    SavedSettingsMgr* m_pSavedSettingsMgr = nullptr;  // view of m_pSavedSettingsSource
    std::unique_ptr<UserPreferenceVerticalFeature> m_pUserPreference;
    std::unique_ptr<InterimVerticalFeature> m_pCAC;
    std::unique_ptr<MSDeviceCapabilities> m_pDeviceCapabilities;
    std::unique_ptr<LayoutFeatureManager> m_pLayout;
    std::unique_ptr<JobAccountingVerticalFeature> m_pJobAccounting;
    std::unique_ptr<AdvSecurePrintVerticalFeature> m_pAdvSecurePrint;
    std::unique_ptr<LDAPPrintVerticalFeature> m_pLDAPPrint;
    std::unique_ptr<FinishingVerticalFeature> m_pFinishing;
    std::unique_ptr<InterimVerticalFeature> m_pPrintWarning;
    PrinterHandle m_hPrinter = nullptr;
    // The application feature services the workflow object created for the
    // printer (kept here so a re-initialisation re-targets the same object).
    std::unique_ptr<ApplicationFeatureServices> m_pServices;
    bool m_bConfigured = false;
};
