#pragma once
// WorkflowObject: loads the workflow library chosen for a print queue from
// the plug-in's own folder, holds the one workflow object it hands out, and
// forwards to it; every other part of the plug-in reaches the workflow here.
//
// The choice is the printer-data value "KWorkflowDLL" (REG_DWORD): 1
// "flowlib.dll" (ours), 2 "flowlib2.dll", 3 "flowlib3.dll"; 0, missing or of
// another type: derived from the driver's dependent files (and then written
// back when non-zero). A choice picks one of the three fixed names, which
// stand for "libflowlib.so", ... beside the plug-in; the file is loaded only
// through the checked loader. A library without "GetWorkflowObject", or
// whose object is null, counts as not loaded and is unloaded again.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class ApplicationFeatureServicesBase;
class DataSourceProvider;
class MsFeatureManager;
class ProductData;
class WorkflowBase;

class WorkflowObject {
public:
    static constexpr const char16_t* kChoiceValue = u"KWorkflowDLL";
    static constexpr const char16_t* kDefsValue = u"Defs";

    WorkflowObject();
    explicit WorkflowObject(PrinterHandle printer);
    virtual ~WorkflowObject();
    WorkflowObject(const WorkflowObject&) = delete;
    WorkflowObject& operator=(const WorkflowObject&) = delete;

    virtual bool UpdateRegistryWithDataModelData();
    virtual bool UpdatePublicAndPrivateDevmodeWithDataModelData();
    virtual bool LoadWorkflowForPrinter(PrinterHandle printer);
    virtual void Dump() const {}

    void EnsureWorkflowLoaded(PrinterHandle printer);
    bool IsLoaded() const noexcept { return m_bLoaded; }
    // The printer the workflow was loaded for (none before a load).
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }
    void* GetModule() const noexcept { return m_hModule; }
    // The steps of the load; module and workflow are in and out.
    bool LoadWorkflowLibrary(PrinterHandle printer, void*& module, WorkflowBase*& workflow,
                             DataSourceProvider* provider);
    // 0 to 3 from the driver's dependent files, written back when non-zero.
    static int32_t DetermineWorkflowLibraryChoice(PrinterHandle printer);
    // The "name=value" lines of the profile section as REG_SZ printer data,
    // and their names as the REG_MULTI_SZ "Defs"; false when a line has no
    // equals sign or a write fails.
    static bool ReadIniSectionPairs(PrinterHandle printer, const CKString& section, const CKString& profileFile);
    // The file name a choice stands for ("" outside 1 to 3).
    static CKString GetWorkflowLibraryFileName(int32_t choice);
    // With test automation switched on, the version of the printer's driver
    // as the recorded printer build type ("a.b.c.d").
    static void RecordPrinterBuildType(PrinterHandle printer);

    // ---- forwarding; ExceptionWorkflowObjectNotInitialized without a workflow
    ProductData* GetProductDataObj();
    void SetMsFeatureManager(MsFeatureManager* manager);
    void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* services);
    void SetDataSourceProviderPtr(DataSourceProvider* provider);
    void SetUserPrivileges(bool noDevicePermission);
    // Also needs a data-source provider set in the workflow.
    bool InstantiateDatamodel(int32_t mode, int32_t level);
    bool LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, int32_t level, int32_t mode,
                                                        bool applyAdminDocDefaults, bool writeDevmode);
    bool LoadCommonlyUsedFeaturesFromXmlConfigFile(int32_t featureKey);
    int32_t GetWorkFlowType();
    WorkflowBase* GetWorkflowPtr();

protected:
    // Gives the workflow object back to its library and unloads that.
    void Release() noexcept;
    // Gives the workflow object back to its library; the library stays
    // loaded for the next load of the same choice (another choice unloads
    // it), so that a workflow made and released per call does not map and
    // check its file each time.
    void ReleaseWorkflowKeepingLibrary() noexcept;

private:
    static int32_t ReadChoice(PrinterHandle printer);

    bool m_bLoaded = false;
    PrinterHandle m_hPrinter = nullptr;
    void* m_hModule = nullptr;
    WorkflowBase* m_pWorkflow = nullptr;
    int32_t m_nModuleChoice = 0;  // the choice m_hModule was loaded for
    // The library kept by ReleaseWorkflowKeepingLibrary and its choice.
    void* m_hKeptModule = nullptr;
    int32_t m_nKeptChoice = 0;
};
