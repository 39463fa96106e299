// Every row of every common rule table composes (each name resolves through
// its owning feature) into the definition the golden dump shows; the dump
// was reviewed against the rule tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"
#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using commonrules_test::ExpectGolden;

namespace {


TEST(CommonRuleTables, EveryRowComposes)
{
    MediaSizeTypeConditionHandler handler(nullptr, nullptr);
    NotationEnvironment environment;
    environment.mediaSizeTypeHandler = &handler;
    std::string dump;
    for (const RuleTable* table : CommonRules::AllTables()) {
        unsigned previous = 0;
        for (const RuleRow& row : table->rows) {
            EXPECT_GT(row.number, previous) << table->method;
            previous = row.number;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                RuleFrame::ComposeRow(row, environment, trigger, target, options);
            } catch (const KovraException& e) {
                ADD_FAILURE() << table->method << " rule " << row.number << ": " << e.what();
                continue;
            }
            dump += std::string(table->method) + " rule " + std::to_string(row.number) + ": when " +
                    DescribeCondition(*trigger.GetICondition()) + " then " + DescribeCondition(*target.GetICondition()) +
                    " options " + DescribeRuleOptions(options) + "\n";
        }
    }
    ExpectGolden(dump, "common_rule_tables.golden");
}

} // namespace
