#pragma once
// TraditionalWorkflow: the workflow object of this library, for one printer.
// It holds the devmode wrapper used when no outside one is bound; the data
// model, the settings loads and the user interface come with the workflow
// library's own work.

#include "complugins/KDevmode.h"
#include "workflow/WorkflowBase.h"

class TraditionalWorkflow : public WorkflowBase {
public:
    explicit TraditionalWorkflow(DataSourceProvider* provider);
    ~TraditionalWorkflow() override;

    int32_t GetWorkFlowType() override;
    // The active devmode wrapper: the bound one, else the own one.
    KDevmode& GetActiveKDevmode();

private:
    KDevmode m_oOwnDevmode;
};
