// The handler controller: its rows at their positions, made once, and the
// three registries it answers for.

#include <gtest/gtest.h>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/FeatureCloningHandler.h"
#include "modellib/datamodel/handlers/HandlerController.h"
#include "modellib/datamodel/handlers/NamedPaperImportEventHandler.h"
#include "modellib/datamodel/handlers/JobNotificationHandler.h"
#include "modellib/datamodel/handlers/TonerSaverHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "toolbox/core/KovraException.h"

using namespace sat;

namespace {

// Builds a controller over the fixture's loader and checks that its rows are created once, keep
// their table order and are the same objects its getters return. The rows come into being when the
// data sources are asked for, and a getter used before that throws. A second test populates a
// model with and without application services.
class ControllerTest : public ModelFixture {};

TEST_F(ControllerTest, RowsAreMadeOnceInTheirOrder)
{
    ApplicationFeatureServicesStandIn application(&loader);
    HandlerController controller(&loader, &application);
    EXPECT_THROW(controller.GetTrayMediaTypeHandler(), ExceptionApplicationFailure);

    std::vector<DataSource*> first, second;
    controller.ProvideAdditionalDataSourceObjects(first);
    controller.ProvideAdditionalDataSourceObjects(second);
    // Compares pointers, so equal lists mean the second call returned the same objects.
    EXPECT_EQ(first, second);
    // Fatal on purpose, as the lines below index up to the last row.
    ASSERT_EQ(first.size(), 25u);
    // Every row in table order.
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(first[static_cast<size_t>(row - 1)], controller.GetRow(row)) << row;
    EXPECT_NE(dynamic_cast<NamedPaperImportEventHandler*>(controller.GetRow(21)), nullptr);
    EXPECT_NE(dynamic_cast<FeatureCloningHandler*>(controller.GetRow(6)), nullptr);
    EXPECT_NE(dynamic_cast<JobNotificationHandler*>(controller.GetRow(23)), nullptr);
    EXPECT_NE(dynamic_cast<TonerSaverHandler*>(controller.GetRow(25)), nullptr);

    // Getters 7-9 of the table: rows 12, 13 and 14.
    EXPECT_EQ(static_cast<DataSource*>(&controller.GetMediaSizeRangeConditionHandler()), first[11]);
    // Rows count from 1 and the list from 0, so row 13 is first[12].
    EXPECT_EQ(static_cast<DataSource*>(&controller.GetMediaSizeTypeConditionHandler()), first[12]);
    EXPECT_EQ(static_cast<DataSource*>(&controller.GetTrayMediaTypeHandler()), first[13]);
}

TEST_F(ControllerTest, AModelPopulatesWithEveryRowAndWithoutApplicationServices)
{
    for (bool withApplication : {true, false}) {
        ApplicationFeatureServicesStandIn application(&loader);
        HandlerController controller(&loader, withApplication ? &application : nullptr);
        Populate({&controller});
        EXPECT_NE(controller.GetRow(25), nullptr);
        EXPECT_NE(controller.GetRow(1), nullptr);
        // The model was populated with this controller, so it is dropped before the controller
        // ends with the loop pass.
        model.reset();
    }
}

}  // namespace
