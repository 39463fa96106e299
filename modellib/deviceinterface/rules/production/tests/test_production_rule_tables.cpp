// Every row of every production-family rule table composes (each name
// resolves through its owning feature) into the definition the golden dump
// shows; the dump was checked name by name and number by number against the
// family's rule tables. Also the parts of the notation this family brought
// in: lengths in hundredths of a millimetre.

#include <gtest/gtest.h>

#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/framework/tests/rule_table_test_support.h"
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace RuleSets;
using namespace DataModelIds;

namespace {

using ruletables_test::ExpectGolden;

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
    size_t rows = 0;
    const std::string dump = ruletables_test::ComposeAll(ProductionRules::kAllTables, handlers.environment, rows);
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
