// Every row of every production-family rule table composes (each name
// resolves through its owning feature) into the definition the golden dump
// shows; the dump was checked name by name and number by number against the
// family's rule tables. Also the parts of the notation this family brought
// in: lengths in hundredths of a millimetre.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/production/ProductionRules.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using namespace DataModelIds;

namespace {

std::string DataPath(const char* name)
{
    return std::string(KOVRA_TEST_DATA_DIR) + "/" + name;
}

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    std::ifstream in(DataPath(name), std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << name;
}

struct Handlers {
    MediaSizeRangeConditionHandler range{nullptr, nullptr};
    MediaSizeTypeConditionHandler type{nullptr, nullptr};
    NotationEnvironment environment;
    Handlers()
    {
        environment.mediaSizeRangeHandler = &range;
        environment.mediaSizeTypeHandler = &type;
    }
};

TEST(ProductionRuleTables, EveryRowComposes)
{
    Handlers handlers;
    std::string dump;
    size_t rows = 0;
    for (const RuleTable* table : ProductionRules::kAllTables) {
        unsigned previous = 0;
        for (const RuleRow& row : table->rows) {
            EXPECT_GT(row.number, previous) << table->method;
            previous = row.number;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                RuleFrame::ComposeRow(row, handlers.environment, trigger, target, options);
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
    // Sets 1 to 3 (68, 64 and 2 rules), output destinations (56), FQNR (18), halftones (32).
    EXPECT_EQ(rows, 240u);
    ExpectGolden(dump, "production_rule_tables.golden");
}

Condition Compose(const char* text)
{
    static Handlers handlers;
    return ParseRuleCondition(text, handlers.environment);
}

TEST(ProductionRuleNotation, LengthsInHundredthsOfAMillimetre)
{
    const Condition size = Compose("size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` \xE2\x89\xA0 "
                                   "range (process 1397 tenths of a mm to 4699 tenths of a mm, cross-process 2032 "
                                   "tenths of a mm to 32004 hundredths of a mm)");
    const auto* sizes = dynamic_cast<const MediaSizeRangeCondition*>(size.GetICondition());
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->GetMaxCrossProcessDimension().GetUnits(), Dimension::UNITS_100THS_OF_MMS);
    EXPECT_DOUBLE_EQ(sizes->GetMaxCrossProcessDimension().GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 320.04);
    EXPECT_EQ(sizes->GetMinCrossProcessDimension().GetUnits(), Dimension::UNITS_10THS_OF_MMS);
}

} // namespace
