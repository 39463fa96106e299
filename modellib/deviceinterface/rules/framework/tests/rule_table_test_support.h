#pragma once
// What the tests of the rule tables share: golden files beside each test,
// and the dump of every row of a set of tables composed in one environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/KovraException.h"

namespace ruletables_test {

inline std::string DataPath(const char* name)
{
    return std::string(KOVRA_TEST_DATA_DIR) + "/" + name;
}

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
inline void ExpectGolden(const std::string& actual, const char* name)
{
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    std::ifstream in(DataPath(name), std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << name;
}

// Composes every row of the tables (numbers rising within a table; a row
// that does not compose fails the test) and dumps each as the recording
// integrator writes a rule; rows counts the rows composed.
inline std::string ComposeAll(std::span<const RuleSets::RuleTable* const> tables,
                              const RuleSets::NotationEnvironment& environment, size_t& rows)
{
    std::string dump;
    rows = 0;
    for (const RuleSets::RuleTable* table : tables) {
        unsigned previous = 0;
        for (const RuleSets::RuleRow& row : table->rows) {
            EXPECT_GT(row.number, previous) << table->method;
            previous = row.number;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                RuleSets::RuleFrame::ComposeRow(row, environment, trigger, target, options);
            } catch (const KovraException& e) {
                ADD_FAILURE() << table->method << " rule " << row.number << ": " << e.what();
                continue;
            }
            ++rows;
            dump += std::string(table->method) + " rule " + std::to_string(row.number) + ": when " +
                    RuleSets::DescribeCondition(*trigger.GetICondition()) + " then " +
                    RuleSets::DescribeCondition(*target.GetICondition()) + " options " +
                    RuleSets::DescribeRuleOptions(options) + "\n";
        }
    }
    return dump;
}

} // namespace ruletables_test
