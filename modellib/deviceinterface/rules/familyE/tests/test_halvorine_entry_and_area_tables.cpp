// Every row of the tables of the family E entry, its installable-option
// dispatcher and the builders of HAKV, HBSA (output destination), HGYB,
// HFQF, HNQA, HGEF and HWIF composes (each name resolves through its owning
// feature) into the definition the golden dump shows; the dump, with the
// numbers the names resolved to, was checked against the family's rule
// tables. Also custom sizes against the output-bin size ranges.

#include <gtest/gtest.h>

#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using commonrules_test::ExpectGolden;
using vontatest::SizesInRange;

namespace {

// The tables with the number of rows each must hold.
struct TableCase {
    const RuleTable* table;
    size_t rows;
};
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

TEST(HalvorineEntryAndAreaTables, EveryRowComposes)
{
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
            EXPECT_EQ(row.number, expected++) << c.table->method;
            Condition trigger;
            Condition target;
            ConstraintMkIIOptions options;
            try {
                RuleFrame::ComposeRow(row, environment, trigger, target, options);
            } catch (const KovraException& e) {
                ADD_FAILURE() << c.table->method << " rule " << row.number << ": " << e.what();
                continue;
            }
            dump += std::string(c.table->method) + " rule " + std::to_string(row.number) + ": when " +
                    DescribeCondition(*trigger.GetICondition()) + " then " + DescribeCondition(*target.GetICondition()) +
                    " options " + DescribeRuleOptions(options) + "\n";
        }
    }
    ExpectGolden(dump, "halvorine_entry_and_area_tables.golden");
}

// Custom sizes against the size ranges of the family's rules, bounds in
// millimetres and tenths of a millimetre, fitted in either orientation.
class HalvorineAreaRanges : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
};

TEST_F(HalvorineAreaRanges, CustomSizesAgainstTheOutputBinRanges)
{
    PageSizeDictionary dictionary(nullptr, false);
    const auto mm = [](double v) { return Dimension(v, Dimension::UNITS_MMS); };
    const auto units = static_cast<DataModelIds::tagValueEnum>(7491);
    const struct {
        const char16_t* name;
        double width, length;
    } sizes[] = {
        {u"80x80", 80, 80}, {u"220x297", 220, 297}, {u"297x220", 297, 220}, {u"190x190", 190, 190},
        {u"450x250", 450, 250}, {u"98x89", 98, 89}, {u"97x89", 97, 89}, {u"330x483", 330, 483},
    };
    for (const auto& s : sizes)
        ASSERT_TRUE(dictionary.AddCustomSize(s.name, mm(s.width), mm(s.length), units, 0));
    const RuleTable& hbsa = HalvorineRules::kHBSAOutputDestinationRules;
    const RuleTable& hakv = HalvorineRules::kHAKVFinishingRules;
    // Table row, size, and whether the size lies within the row's range.
    const struct {
        const RuleTable* table;
        unsigned rule;
        const char* size;
        bool inside;
    } cases[] = {
        // HBSA 25: 984 tenths of a mm to 432 mm by 889 tenths of a mm to 297 mm.
        {&hbsa, 25, "80x80", false}, {&hbsa, 25, "220x297", true}, {&hbsa, 25, "297x220", true},
        {&hbsa, 25, "98x89", true}, {&hbsa, 25, "97x89", false},
        // HBSA 26: 182 to 432 by 210 to 297 mm.
        {&hbsa, 26, "80x80", false}, {&hbsa, 26, "220x297", true}, {&hbsa, 26, "190x190", false},
        // HBSA 27: 182 to 483 mm by 182 mm to 3302 tenths of a mm.
        {&hbsa, 27, "190x190", true}, {&hbsa, 27, "220x297", true}, {&hbsa, 27, "330x483", true},
        {&hbsa, 27, "80x80", false},
        // HBSA 28: the same from 203 mm across.
        {&hbsa, 28, "190x190", false}, {&hbsa, 28, "220x297", true}, {&hbsa, 28, "80x80", false},
        // HAKV finishing 13 (182 to 432 by 203 to 297 mm) and 15 (to 488 mm).
        {&hakv, 13, "450x250", false}, {&hakv, 15, "450x250", true},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("custom_size[") + c.size + "]";
        EXPECT_EQ(SizesInRange(*c.table, c.rule, dictionary).count(name) == 1, c.inside)
            << c.table->method << " rule " << c.rule << " " << c.size;
    }
}

} // namespace
