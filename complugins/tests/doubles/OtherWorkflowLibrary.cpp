// A second workflow library for the loader's tests ("flowlib2.dll"): its
// object is null unless KOVRA_TEST_WORKFLOW_OBJECT is set; each release is
// reported to the test program (KovraTestNoteWorkflowReleased).
#include <dlfcn.h>

#include <cstdlib>

#include "workflow/WorkflowBase.h"

namespace {
class OtherWorkflow : public WorkflowBase {
public:
    explicit OtherWorkflow(DataSourceProvider* provider) : WorkflowBase(provider) {}
    int32_t GetWorkFlowType() override { return 2; }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) WorkflowBase* GetWorkflowObject(DataSourceProvider* provider) {
    return std::getenv("KOVRA_TEST_WORKFLOW_OBJECT") ? new OtherWorkflow(provider) : nullptr;
}

extern "C" __attribute__((visibility("default"))) void ReleaseWorkflowObject(WorkflowBase* workflow) {
    if (auto note = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "KovraTestNoteWorkflowReleased")))
        note();
    delete workflow;
}
