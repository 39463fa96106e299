// The workflow's data model: source order, the workflow's own features and
// their fixed defaults.

#include "workflow/tests/WorkflowFixture.h"

using namespace workflowtest;

TEST_F(WorkflowFixture, BuildsTheModelOnce) {
    TraditionalWorkflow& wf = Make();
    EXPECT_TRUE(wf.InstantiateDatamodel(1, 3));
    ASSERT_NE(wf.GetDataModel(), nullptr);
    DataModelManager* first = wf.GetDataModel();
    wf.InstantiateDatamodel(2, 1);  // a model exists: nothing changes
    EXPECT_EQ(wf.GetDataModel(), first);
    EXPECT_EQ(wf.GetDataModelLevel(), 3);
}
