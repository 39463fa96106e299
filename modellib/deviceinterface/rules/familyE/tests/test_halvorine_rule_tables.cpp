// Every row of every family E rule table composes (each name resolves
// through its owning feature) into the definition the golden dump shows; the
// dump, with the numbers the names resolved to, was checked against the
// family's rule tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;

namespace {

// KOVRA_TEST_DATA_DIR is joined to a string literal, so the build must define it as a quoted path;
// the slash is added here.
std::string DataPath(const char* name)
{
    return std::string(KOVRA_TEST_DATA_DIR) + "/" + name;
}

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    // Only the exact value "1" asks for an update. That run returns before the comparison, so it
    // says nothing about whether the dump was right.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    // A golden file that cannot be opened reads as empty text, so the comparison below fails for a
    // dump that holds rows instead of passing unnoticed.
    std::ifstream in(DataPath(name), std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << name;
}

// The tables with the number of rows each must hold.
struct TableCase {
    const RuleTable* table;
    size_t rows;
};
// The dump follows the order of this list, so moving an entry changes the golden text even when no
// rule changed.
const TableCase kTables[] = {
    {&HalvorineRules::kHalvorineConstraintsRules, 30},
    {&HalvorineRules::kHalvorineInstallableOptRules, 4},
    {&HalvorineRules::kHBSAOutputDestinationRules, 32},
    {&HalvorineRules::kHAKVInstallableOptRules, 9},
    {&HalvorineRules::kHAKVFinishingRules, 18},
    {&HalvorineRules::kHAKVOutputDestinationRules, 19},
    {&HalvorineRules::kHAKVTrayRules, 7},
    {&HalvorineRules::kHGYBInstallableOptRules, 5},
    {&HalvorineRules::kHGYBFinishingRules, 8},
    {&HalvorineRules::kHGYBOutputDestinationRules, 9},
    {&HalvorineRules::kHGYBTrayRules, 9},
    {&HalvorineRules::kHFQFInstallableOptRules, 3},
    {&HalvorineRules::kHFQFOutputDestinationRules, 6},
    {&HalvorineRules::kHFQFFinishingRules, 2},
    {&HalvorineRules::kHNQAInstallableOptRules, 5},
    {&HalvorineRules::kHNQAFinishingRules, 1},
    {&HalvorineRules::kHGEFTrayRules, 7},
    {&HalvorineRules::kHGEFOutputDestinationRules, 11},
    {&HalvorineRules::kHGEFFinishingRules, 21},
    {&HalvorineRules::kHWIFTrayRules, 27},
    {&HalvorineRules::kHWIFOutputDestinationRules, 25},
};

TEST(HalvorineRuleTables, EveryRowComposes)
{
    // The handlers only have to exist so that rows naming them can be composed; the test describes
    // conditions and evaluates none.
    MediaSizeRangeConditionHandler range{nullptr, nullptr};
    MediaSizeTypeConditionHandler type{nullptr, nullptr};
    TrayMediaTypeHandler tray{nullptr};
    NotationEnvironment environment;
    environment.mediaSizeRangeHandler = &range;
    environment.mediaSizeTypeHandler = &type;
    environment.trayMediaTypeHandler = &tray;
    std::string dump;
    for (const TableCase& c : kTables) {
        // Rows numbered 1 to n without a gap.
        ASSERT_EQ(c.table->rows.size(), c.rows) << c.table->method;
        unsigned expected = 1;
        for (const RuleRow& row : c.table->rows) {
            // RuleFrame finds a row by its index, number - 1, when a table is numbered in order,
            // so the numbering is checked along with the texts.
            EXPECT_EQ(row.number, expected++) << c.table->method;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                // ComposeRow reads the row's texts directly, without the pattern cache that
                // RuleFrame::Rule consults first.
                RuleFrame::ComposeRow(row, environment, trigger, target, options);
            } catch (const KovraException& e) {
                ADD_FAILURE() << c.table->method << " rule " << row.number << ": " << e.what();
                // A row that throws may have left its conditions unset, so it must not reach the
                // describing code below. The loop goes on, and one run reports every row that
                // fails to compose.
                continue;
            }
            dump += std::string(c.table->method) + " rule " + std::to_string(row.number) + ": when " +
                    DescribeCondition(*trigger.GetICondition()) + " then " + DescribeCondition(*target.GetICondition()) +
                    " options " + DescribeRuleOptions(options) + "\n";
        }
    }
    // Reached only when every row count matched: ASSERT_EQ leaves the test at once, so a wrong
    // count also keeps an update run from rewriting the golden file.
    ExpectGolden(dump, "halvorine_rule_tables.golden");
}

} // namespace
