/*
 * Supplies the concrete workflow object, of type 1, and the C exports that create and delete it,
 * so both happen inside this library.
 */
#include "workflow/TraditionalWorkflow.h"

#include <new>

TraditionalWorkflow::TraditionalWorkflow(DataSourceProvider* provider) : WorkflowBase(provider) {}

TraditionalWorkflow::~TraditionalWorkflow() = default;

int32_t TraditionalWorkflow::GetWorkFlowType() { return 1; }

KDevmode& TraditionalWorkflow::GetActiveKDevmode() {
    // Both levels are tested, as the outer pointer may be bound while it points at no wrapper.
    return m_ppExternalDevmode && *m_ppExternalDevmode ? **m_ppExternalDevmode : m_oOwnDevmode;
}

// ---- the library's exports

extern "C" __attribute__((visibility("default"))) WorkflowBase* GetWorkflowObject(DataSourceProvider* provider) {
    return new (std::nothrow) TraditionalWorkflow(provider);
}

extern "C" __attribute__((visibility("default"))) void ReleaseWorkflowObject(WorkflowBase* workflow) {
    delete workflow;
}
