/*
 * Loads a printer's workflow and builds the data model from a devmode for the print-ticket code.
 * LoadWorkflowForPrinter must succeed before BuildDataModel can return feature services. The
 * devmode is held in m_oDevmode, which the build passes to the workflow and GetDevmodeBytes
 * returns.
 */
#include "complugins/ptpcprovider/WorkflowDataModelSource.h"

#include "complugins/ApplicationFeatureServices.h"
#include "toolbox/core/KovraException.h"
#include "workflow/WorkflowBase.h"

bool WorkflowDataModelSource::LoadWorkflowForPrinter(PrinterHandle printer) {
    m_hPrinter = printer;
    m_pWorkflow = std::make_unique<WorkflowObjectWithReusableDataModel>(printer);
    return m_pWorkflow->LoadWorkflowForPrinter(printer);
}

// A failed load still leaves m_pWorkflow set, so the pointer alone does not prove that a workflow
// is loaded.
bool WorkflowDataModelSource::IsWorkflowLoaded() const { return m_pWorkflow && m_pWorkflow->IsLoaded(); }

ProductData* WorkflowDataModelSource::GetProductData() {
    return IsWorkflowLoaded() ? m_pWorkflow->GetProductDataObj() : nullptr;
}

FeatureServices* WorkflowDataModelSource::BuildDataModel(const ByteBuffer& devmode) {
    if (!IsWorkflowLoaded())
        return nullptr;
    m_oDevmode = devmode;
    // The workflow gets a pointer into the member, not into the caller's buffer, so m_oDevmode
    // must not be replaced during the steps below.
    uint8_t* bytes = m_oDevmode.getLpbyte();
    ApplicationFeatureServices* services =
        m_pWorkflow->CreateApplicationFeatureServices(m_hPrinter, bytes, m_oDevmode.size(), nullptr);
    m_pServices = services;
    try {
        // Only this one exception selects the fallback; others reach the caller.
        m_pWorkflow->CreateMsFeatureManagerFromDevmode(m_hPrinter, bytes, m_oDevmode.size(), 5, false, services);
    } catch (const ExceptionWorkflowObjectCreateMsFeatureMgrFailed&) {
        // No platform feature manager yet: the private attributes alone.
        m_pWorkflow->LoadKDevmodeFromDevmode(bytes, m_oDevmode.size());
    }
    if (!m_pWorkflow->PrepDataSourcesInstantiateDataModelAndUpdateDevmode(m_hPrinter, 3, bytes, m_oDevmode.size(),
                                                                         services, false))
        return nullptr;
    WorkflowBase* workflow = m_pWorkflow->GetWorkflowPtr();
    return workflow ? workflow->GetFeatureServices() : nullptr;
}

// Needs an earlier LoadWorkflowForPrinter, as m_pWorkflow is used without a null test. The
// FeatureServices from BuildDataModel are not rebuilt here.
void WorkflowDataModelSource::ReinitializeDataModel(const ByteBuffer& devmode) {
    m_oDevmode = devmode;
    // The platform feature manager re-reads the devmode into the model; until
    // it is part of the plug-in only the wrapper's devmode is replaced.
    m_pWorkflow->LoadKDevmodeFromDevmode(m_oDevmode.getLpbyte(), m_oDevmode.size());
}

bool WorkflowDataModelSource::UpdateDevmodeWithDataModelData() {
    return IsWorkflowLoaded() && m_pWorkflow->UpdatePublicAndPrivateDevmodeWithDataModelData();
}

// Also needs an earlier LoadWorkflowForPrinter; the reference is to the workflow provider's own
// object.
KDevmode& WorkflowDataModelSource::GetKDevmode() { return *m_pWorkflow->GetProvider().GetKDevmode(); }

ByteBuffer WorkflowDataModelSource::GetDevmodeBytes() { return m_oDevmode; }

ApplicationFeatureServicesBase* WorkflowDataModelSource::GetApplicationFeatureServices() {
    return IsWorkflowLoaded() ? m_pServices : nullptr;
}
