// Every row of every family B rule table composes (each name resolves
// through its owning feature) into the definition the golden dump shows;
// the dump was checked against the family's rule tables, value by value.

#include <gtest/gtest.h>

#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/familyB/WintrellRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using commonrules_test::ExpectGolden;

namespace {

TEST(WintrellRuleTables, EveryRowComposes)
{
    MediaSizeRangeConditionHandler range(nullptr, nullptr);
    MediaSizeTypeConditionHandler type(nullptr, nullptr);
    NotationEnvironment environment;
    environment.mediaSizeRangeHandler = &range;
    environment.mediaSizeTypeHandler = &type;
    std::string dump;
    size_t rows = 0;
    for (const RuleTable* table : WintrellRules::kAllTables) {
        unsigned expected = 1;
        for (const RuleRow& row : table->rows) {
            // Each table numbers its rows 1, 2, 3, ... as its set does.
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
    EXPECT_EQ(WintrellRules::kAllTables.size(), 30u);
    EXPECT_EQ(rows, 315u);
    ExpectGolden(dump, "wintrell_rule_tables.golden");
}

} // namespace
