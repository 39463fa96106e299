#pragma once
// WorkflowDataModelSource: the provider's data model through the plug-in's
// reusable-model workflow object (the workflow library, the plug-in's data
// sources). The provider's default source.
//
// The platform feature manager (the devmode value mapper) is not part of
// the plug-in yet: its creation fails and is passed over, so the model is
// built from the private attributes alone and the public devmode fields do
// not reach it until the manager arrives (the step is marked below).

#include <memory>

#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/ptpcprovider/PtPcDataModelSource.h"

class WorkflowDataModelSource : public PtPcDataModelSource {
public:
    bool LoadWorkflowForPrinter(PrinterHandle printer) override;
    bool IsWorkflowLoaded() const override;
    ProductData* GetProductData() override;
    FeatureServices* BuildDataModel(const ByteBuffer& devmode) override;
    void ReinitializeDataModel(const ByteBuffer& devmode) override;
    bool UpdateDevmodeWithDataModelData() override;
    KDevmode& GetKDevmode() override;
    ByteBuffer GetDevmodeBytes() override;
    ApplicationFeatureServicesBase* GetApplicationFeatureServices() override;

private:
    PrinterHandle m_hPrinter = nullptr;
    std::unique_ptr<WorkflowObjectWithReusableDataModel> m_pWorkflow;
    ByteBuffer m_oDevmode;  // the wrapper's own copy
    ApplicationFeatureServices* m_pServices = nullptr;  // the workflow's
};
