#pragma once
// WorkflowObjectWithReusableDataModel: the object through which the UI
// plug-in, the print-ticket provider and the driver-settings interface reach
// the data model of a printer. A WorkflowObject that carries the plug-in's
// data-source provider: initialised for a printer in a mode (0 none, 1
// device capabilities only, 2 full, 3 full with user interface), it creates
// the application feature services, loads the workflow, initialises the
// vertical features in their fixed order and has the workflow build the
// model with the provider's data sources.
//
// The model is reused only on the thread that initialised the object
// (GetInitializingThreadId); users on another thread make their own object.
// The workflow is released before the data sources it uses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/WorkflowObject.h"
#include "toolbox/core/ByteBuffer.h"

class ApplicationFeatureServices;
class FeatureServices;
class IPrintCoreHelper;
class IPrintOemDriverUI;
class MSDeviceCapabilities;
struct OEMCUIPPARAM;

class WorkflowObjectWithReusableDataModel : public WorkflowObject {
public:
    explicit WorkflowObjectWithReusableDataModel(PrinterHandle printer);
    ~WorkflowObjectWithReusableDataModel() override;

    // The base load; on success the workflow gets the provider and the
    // address of the provider's KDevmode, so it always sees the current one.
    bool LoadWorkflowForPrinter(PrinterHandle printer) override;

    // Creates the application feature services for printer, devmode and
    // capabilities object, or re-targets the ones the provider holds.
    ApplicationFeatureServices* CreateApplicationFeatureServices(PrinterHandle printer, uint8_t* devmode,
                                                                 size_t devmodeSize,
                                                                 MSDeviceCapabilities* capabilities);
    // Always true. Outside mode 1 the platform feature manager is made from
    // the devmode first (`flag` goes to it).
    bool InitializeForPrinter(int32_t mode, PrinterHandle printer, uint8_t* devmode, size_t devmodeSize, bool flag);
    void InitializeVerticalFeatures(PrinterHandle printer, ApplicationFeatureServices* services, bool platformAnswer,
                                    bool userInterface);
    // The platform feature manager of the devmode, bound to the workflow;
    // true when the devmode itself carried the private block.
    // ExceptionWorkflowObjectNotInitialized without a workflow,
    // ExceptionWorkflowObjectCreateMsFeatureMgrFailed without a block or
    // when no manager could be made. The manager reaches the devmode at the
    // known offsets of the core driver's private part; `kind` is its
    // workflow type.
    bool CreateMsFeatureManagerFromDevmode(PrinterHandle printer, uint8_t* devmode, size_t devmodeSize, int32_t kind,
                                           bool flag, ApplicationFeatureServices* services);
    // The property sheets' form: through the core driver's helper when it
    // published one (the helper works on its current devmode), else through
    // the sheet's option items and the driver's UI services; workflow type 1.
    bool CreateMsFeatureManagerFromDevmodeForGui(PrinterHandle printer, uint8_t* devmode, size_t devmodeSize,
                                                 IPrintCoreHelper* helper, OEMCUIPPARAM* optItems,
                                                 IPrintOemDriverUI* driverUi, ApplicationFeatureServices* services);
    // Reloads the provider's KDevmode from the devmode (forced).
    bool LoadKDevmodeFromDevmode(uint8_t* devmode, size_t devmodeSize);
    // Releases the workflow object (its library stays loaded for the next
    // load of the same choice), then deletes the data sources and the
    // devmode buffer.
    void ReleaseDataSources() noexcept;
    // The provider's preparation with this object as the workflow.
    bool PrepDataSourcesInstantiateDataModelAndUpdateDevmode(PrinterHandle printer, int32_t level, uint8_t* devmode,
                                                             size_t devmodeSize, ApplicationFeatureServices* services,
                                                             bool update) {
        return m_provider.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(*this, printer, level, devmode,
                                                                              devmodeSize, services, update);
    }

    DataSourceProviderWithDataSources& GetProvider() noexcept { return m_provider; }
    // The feature services of the workflow's data model; null before the
    // model is instantiated.
    FeatureServices* GetModelFeatureServices();
    int32_t GetMode() const noexcept { return m_nMode; }
    std::thread::id GetInitializingThreadId() const noexcept { return m_threadId; }
    // The last public devmode copied in.
    ByteBuffer& GetDevmodeBuffer() noexcept { return m_devmodeBuffer; }

    // How many calls of the owner use the data sources now
    // (WorkflowObjectWithReusableDataModelLock).
    int32_t GetUseCount() const noexcept { return m_nUseCount; }
    void IncrementUseCount() noexcept { ++m_nUseCount; }
    void DecrementUseCount() noexcept { --m_nUseCount; }

private:
    // Keeps the manager in the provider and binds it to the workflow;
    // ExceptionWorkflowObjectCreateMsFeatureMgrFailed for none.
    void AdoptMsFeatureManager(std::unique_ptr<MsFeatureManager> manager);

    DataSourceProviderWithDataSources m_provider;
    int32_t m_nMode = 0;
    std::thread::id m_threadId;
    ByteBuffer m_devmodeBuffer;
    int32_t m_nUseCount = 0;
};
