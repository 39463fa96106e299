// Every row of every family E rule table composes (each name resolves
// through its owning feature) into the definition the golden dump shows;
// the dump was reviewed against the family's rule tables.

#include "modellib/deviceinterface/rules/familyE/tests/halvorine_test_support.h"

#include <string>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using namespace halvtest;
using namespace DataModelIds;

namespace {

TEST(HalvorineBuilderTables, EveryRowComposes)
{
    MediaSizeRangeConditionHandler range{nullptr, nullptr};
    MediaSizeTypeConditionHandler type{nullptr, nullptr};
    NotationEnvironment environment;
    environment.mediaSizeRangeHandler = &range;
    environment.mediaSizeTypeHandler = &type;
    std::string dump;
    size_t rows = 0;
    for (const RuleTable* table : HalvorineRules::kAllTables) {
        unsigned expected = 1;
        for (const RuleRow& row : table->rows) {
            // Every table numbers its rules 1, 2, 3, ... in hand-over order.
            EXPECT_EQ(row.number, expected++) << table->method;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                RuleFrame::ComposeRow(row, environment, trigger, target, options);
            } catch (const KovraException& e) {
                ADD_FAILURE() << table->method << " rule " << row.number << ": " << e.what();
                continue;
            }
            ++rows;
            dump += std::string(table->method) + " rule " + std::to_string(row.number) + ": when " +
                    DescribeCondition(*trigger.GetICondition()) + " then " + DescribeCondition(*target.GetICondition()) +
                    " options " + DescribeRuleOptions(options) + "\n";
        }
    }
    EXPECT_EQ(HalvorineRules::kAllTables.size(), 28u);
    EXPECT_EQ(rows, 368u);
    ExpectGolden(dump, "halvorine_builder_tables.golden");
}

} // namespace
