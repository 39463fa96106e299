#pragma once
// The start-document steps of the vertical features the plug-in has, in
// the slots of the start-document work (StartDocumentRunner).

#include <cstdint>
#include <memory>
#include <string>

#include "complugins/verticalfeatures/StartDocumentRunner.h"

class ProductData;
class LanFaxVerticalFeature;
class WatermarkVerticalFeature;
class WorkflowObject;

class PluginStartDocumentSteps : public StartDocumentSteps {
public:
    PluginStartDocumentSteps();
    // With the document's workflow, already loaded for the job's printer by
    // the events before (borrowed, it outlives the steps): the product comes
    // from it instead of from a workflow loaded for the steps alone.
    explicit PluginStartDocumentSteps(WorkflowObject* documentWorkflow);
    ~PluginStartDocumentSteps() override;

    void PrepareFeatures(StartDocumentJob& job) override;
    bool Watermark(StartDocumentJob& job) override;
    bool JobAccounting(StartDocumentJob& job) override;
    bool PrintWarning(StartDocumentJob& job) override;
    // With the devmode's kdrv-access-and-verification (961) true: the reader
    // check, then the card's identity (SmartCardIdentity.h) with its domain
    // in the job's cardDomain; without a believed card the job does not go on.
    bool SmartCard(StartDocumentJob& job, bool& applies, CKString& identity) override;
    bool SecurePrint(StartDocumentJob& job, CKString& passCode) override;
    // LDAP print when the job's devmode has the device switch (1029) on;
    // the step identifies the user with the directory (a non-interactive
    // process cannot, so its job does not go on).
    bool IsLdapPrintRequested(StartDocumentJob& job) override;
    bool LdapPrint(StartDocumentJob& job) override;

    // Whether secure print applies to the job: not when hold-for-
    // authentication (943) is user-id (10221); yes when the device setting
    // 486 is secure-print-only-enabled (8620); else when the job type (36)
    // is secure-print (7891).
    static bool SecurePrintApplies(KDevmode* devmode, int32_t securePrintOnly);

    // XPS drivers: the job description (fields 37, 38, 44) when the
    // devmode has the plug-in's block.
    void WriteDevmodeClientJobData(StartDocumentJob& job, ClientJobDataVerticalFeature& data) override;

    // The product of the job's printer (from its workflow; empty without one).
    // The workflow is the document's when it was loaded for the job's
    // printer, else one loaded here.
    ProductData& Product(StartDocumentJob& job);

    void SetUpLanFax(StartDocumentJob& job) override;
    bool LanFaxJob(StartDocumentJob& job) override;
    void LanFaxCleanUp(StartDocumentJob& job) override;

private:
    WorkflowObject& Workflow(StartDocumentJob& job);

    WorkflowObject* m_pDocumentWorkflow = nullptr;
    std::unique_ptr<WorkflowObject> m_pWorkflow;
    std::unique_ptr<ProductData> m_pProduct;
    std::unique_ptr<WatermarkVerticalFeature> m_pWatermark;
    std::unique_ptr<LanFaxVerticalFeature> m_pLanFax;
};

namespace docevents {
// The lines STARTDOCPOST writes into an output it is given: "step:
// passed|refused" per step, then "printed" or "cancelled by <step>".
std::string DescribeResult(const StartDocumentRunner::Result& result);
}  // namespace docevents
