// Every row of every family D rule table composes (each name resolves
// through its owning feature) into the definition the golden dump shows;
// the dump was reviewed against the family's rule tables. Also the parts of
// the notation that this family brought in: size ranges with their units,
// tray types, unions and local context sets, texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/deviceinterface/rules/familyD/VontaRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/tests/rule_table_test_support.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using namespace DataModelIds;

namespace {

using ruletables_test::ExpectGolden;

// Everything that the table notation can refer to, in one object. The environment holds pointers
// to the sibling members, so the object must outlive whatever uses the environment, and a copy of
// it would still point into the original.
struct Handlers {
    // Null instead of a page size dictionary: composing a row only records the bounds. Matching
    // them against real sizes needs one, which SizesInRange supplies.
    MediaSizeRangeConditionHandler range{nullptr, nullptr};
    MediaSizeTypeConditionHandler type{nullptr, nullptr};
    TrayMediaTypeHandler tray{nullptr};
    ContextSet jobMedia = ContextSet::JobEffectiveMediaCol();
    ContextSet job = ContextSet::Job();
    NotationEnvironment environment;
    Handlers()
    {
        environment.mediaSizeRangeHandler = &range;
        environment.mediaSizeTypeHandler = &type;
        environment.trayMediaTypeHandler = &tray;
        // Gives the names that rows use after "in" for sets which a builder works out at run time.
        // Here they stand for the job's sets alone, so the golden dump shows the rows without
        // exception pages.
        environment.localContextSets = {{"job media set", &jobMedia}, {"job set", &job}};
    }
};

TEST(VontaRuleTables, EveryRowComposes)
{
    Handlers handlers;
    // Filled by ComposeAll through a reference, so the total below comes from the same pass that
    // wrote the dump.
    size_t rows = 0;
    const std::string dump = ruletables_test::ComposeAll(VontaRules::kAllTables, handlers.environment, rows);
    // 33 tables; the first feed-edge set lists its two product variants as rows 17 to 20.
    EXPECT_EQ(VontaRules::kAllTables.size(), 33u);
    // Adding or removing a row changes this total as well as the golden file, and both have to be
    // updated together.
    EXPECT_EQ(rows, 706u);
    ExpectGolden(dump, "vonta_rule_tables.golden");
}

// Parses one condition in the notation of the tables. Text that it cannot accept leaves as
// ExceptionInvalidArgument, which the last checks of TrayTypesTextsUnionsAndLocalSets rely on.
Condition Compose(const char* text)
{
    // Static, so that the handlers and context sets still exist while the caller examines the
    // returned condition.
    static Handlers handlers;
    return ParseRuleCondition(text, handlers.environment);
}

TEST(VontaRuleNotation, SizeRangesKeepTheirBoundsAndUnits)
{
    // The lower cross-process bound is given in tenths and the upper one in millimetres. Both are
    // the same length, 1397 tenths being 139.7 mm, so only a parser that keeps each bound's own
    // unit passes the checks below.
    const Condition c = Compose("size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` \xE2\x89\xA0 "
                                "range (process 182 mm to 488 mm, cross-process 1397 tenths of a mm to 139.7 mm) "
                                "[AND_VALUE_IS_NOT_UNSPECIFIED]");
    const auto* range = dynamic_cast<const MediaSizeRangeCondition*>(c.GetICondition());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetComparisonEnum(), NOT_EQUAL_TO);
    EXPECT_EQ(range->GetMinProcessDimension().GetUnits(), Dimension::UNITS_MMS);
    EXPECT_DOUBLE_EQ(range->GetMaxProcessDimension().GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 488.0);
    EXPECT_EQ(range->GetMinCrossProcessDimension().GetUnits(), Dimension::UNITS_10THS_OF_MMS);
    EXPECT_DOUBLE_EQ(range->GetMinCrossProcessDimension().GetValue(Dimension::UNITS_10THS_OF_MMS).GetDoubleValue(),
                     1397.0);
    EXPECT_EQ(range->GetMaxCrossProcessDimension().GetUnits(), Dimension::UNITS_MMS);
    EXPECT_DOUBLE_EQ(range->GetMaxCrossProcessDimension().GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 139.7);
    EXPECT_EQ(range->GetConditionOptions().GetInterpretedTreatmentOfUnspecified(),
              ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

TEST(VontaRuleNotation, TrayTypesTextsUnionsAndLocalSets)
{
    // The words "does not have" have to come out as NOT_EQUAL_TO, and the type number has to
    // survive as written.
    const Condition tray = Compose("`media-col` / `input-tray` does not have tray type 0");
    const auto* trays = dynamic_cast<const TrayTypeCondition*>(tray.GetICondition());
    ASSERT_NE(trays, nullptr);
    EXPECT_EQ(trays->GetComparisonEnum(), NOT_EQUAL_TO);
    EXPECT_EQ(static_cast<int>(trays->GetTrayType()), 0);

    const Condition text = Compose("`kdrv-dk-secure-print-bypass` \xE2\x89\xA0 \"\" [AND_VALUE_IS_NOT_UNSPECIFIED]");
    const auto* single = dynamic_cast<const SingleValueCondition*>(text.GetICondition());
    ASSERT_NE(single, nullptr);
    // The feature's number is taken from the enum, so the expected text follows if the features
    // are renumbered.
    EXPECT_EQ(DescribeCondition(*single), "kdrv-dk-secure-print-bypass(" +
                                              std::to_string(int(FEATURE_KDRV_DK_SECURE_PRINT_BYPASS)) +
                                              ") \xE2\x89\xA0 \"\" [AND_VALUE_IS_NOT_UNSPECIFIED]");

    const Condition both = Compose("`media` in `AnyCover` \xE2\x88\xAA `AnyInsert` = `unspecified`");
    const auto* simple = dynamic_cast<const SimpleCondition*>(both.GetICondition());
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(*simple->GetConstrainableFeature()->GetContextSet(), ContextSet::AnyCover() | ContextSet::AnyInsert());

    // `job set` is not a context set of the model but an entry in localContextSets, and it must
    // resolve to the set that the entry points to.
    const Condition local = Compose("`sides` in `job set` = `one-sided`");
    const auto* job = dynamic_cast<const SimpleCondition*>(local.GetICondition());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(*job->GetConstrainableFeature()->GetContextSet(), ContextSet::Job());

    // Three texts that must be refused: a context set nobody registered, a fraction for a copy
    // count, and a range from 1 in to 2 mm. Mixed units alone are not what stops the last one,
    // since the range of tenths and millimetres in the test above is accepted.
    EXPECT_THROW(Compose("`sides` in `no such set` = `one-sided`"), ExceptionInvalidArgument);
    EXPECT_THROW(Compose("`kdrv-ms-copies` = 1.5"), ExceptionInvalidArgument);
    EXPECT_THROW(Compose("size of `kdrv-media-size-option` \xE2\x89\xA0 range (process 1 in to 2 mm, cross-process 1 mm "
                         "to 2 mm)"),
                 ExceptionInvalidArgument);
}


// The size ranges of the tray rules, as the handler reads them against the
// page sizes: bounds inclusive to the whole millimetre, either orientation.
class VontaRuleBounds : public ::testing::Test {
protected:
    // Being a member, it is in place before the test body creates its dictionary and goes away
    // only after the body has finished.
    plat::ScopedKovraRoot root;
};

// The supported sizes within the range of one table row's size-range condition.
std::set<std::string> SizesInRange(const RuleTable& table, unsigned number, PageSizeDictionary& dictionary)
{
    // Unlike in Handlers, the handlers get the dictionary here, because the range is looked up
    // against its sizes.
    MediaSizeRangeConditionHandler range(&dictionary, nullptr);
    MediaSizeTypeConditionHandler type(&dictionary, nullptr);
    // Without a tray type handler and local context sets, so this helper is meant for rows whose
    // notation uses neither.
    NotationEnvironment environment;
    environment.mediaSizeRangeHandler = &range;
    environment.mediaSizeTypeHandler = &type;
    Condition trigger, target;
    ConstraintMkIIOptions options;
    // The result of Find is dereferenced at once, so the number must exist in the table.
    RuleFrame::ComposeRow(*table.Find(number), environment, trigger, target, options);
    // Points into the condition tree that trigger owns, so it is valid only as long as trigger is.
    const MediaSizeRangeCondition* condition = nullptr;
    // Looks at the direct parts of a compound trigger only. A range nested deeper, or one that is
    // the whole trigger, is not found, and with several ranges the last one counts.
    if (const auto* complex = dynamic_cast<const ComplexCondition*>(trigger.GetICondition())) {
        for (const auto& part : complex->GetConditions())
            if (const auto* r = dynamic_cast<const MediaSizeRangeCondition*>(part.get()))
                condition = r;
    }
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
    // early return below keeps the null pointer from being used.
    EXPECT_NE(condition, nullptr);
    std::set<std::string> out;
    if (!condition)
        return out;
    ValSet values;
    // Only the bounds are passed on, not the comparison, so a row that says "not within the range"
    // still yields the sizes inside it.
    range.GetSupportedMediaSizesInRange(*condition->GetMediaSizeOptionFeature(), values,
                                        condition->GetMinProcessDimension(), condition->GetMaxProcessDimension(),
                                        condition->GetMinCrossProcessDimension(),
                                        condition->GetMaxCrossProcessDimension());
    for (const ValueId& v : values.GetValues())
        out.insert(v.GetValueName().ToUtf8());
    return out;
}

TEST_F(VontaRuleBounds, CustomSizesOnTheBoundsOfTheTrayRanges)
{
    PageSizeDictionary dictionary(nullptr, false);
    const auto mm = [](double v) { return Dimension(v, Dimension::UNITS_MMS); };
    const auto units = static_cast<tagValueEnum>(7491);
    // The sizes sit on either side of a rounding step: 432.4 mm comes to 432 and 432.5 mm to 433.
    // Each insertion is asserted because a size that was never added would make the checks for
    // absence pass for the wrong reason.
    ASSERT_TRUE(dictionary.AddCustomSize(u"long-edge-in", mm(200), mm(432.4), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"long-edge-out", mm(200), mm(432.5), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"turned-in", mm(432.4), mm(200), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"lower-bounds", mm(182), mm(140), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"small", mm(100), mm(150), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"five-and-a-half", mm(139.7), mm(182), units, 0));
    ASSERT_TRUE(dictionary.AddCustomSize(u"below-five-and-a-half", mm(139.4), mm(182), units, 0));
    // RLQV R8: process 182 to 432 mm, cross-process 140 to 297 mm.
    const std::set<std::string> rlqv = SizesInRange(VontaRules::kRLQVConstraintsTrayRules, 8, dictionary);
    // 200 by 432.4 mm fits with 432 along the process direction and 200 across it, and the turned
    // size fits the same way. The outer size fails both ways: 433 is above 432, and above 297 when
    // turned.
    EXPECT_TRUE(rlqv.count("custom_size[long-edge-in]"));
    EXPECT_TRUE(rlqv.count("custom_size[turned-in]"));
    EXPECT_TRUE(rlqv.count("custom_size[lower-bounds]"));
    EXPECT_FALSE(rlqv.count("custom_size[long-edge-out]"));
    // 100 mm lies below both lower limits, 182 and 140, so turning the size does not help.
    EXPECT_FALSE(rlqv.count("custom_size[small]"));
    // 139.7 mm comes to the bound's whole 140 mm; 139.4 mm does not.
    EXPECT_TRUE(rlqv.count("custom_size[five-and-a-half]"));
    EXPECT_FALSE(rlqv.count("custom_size[below-five-and-a-half]"));
    // RLQV R10 (98 to 483 by 89 to 320 mm) takes the small size.
    EXPECT_TRUE(SizesInRange(VontaRules::kRLQVConstraintsTrayRules, 10, dictionary).count("custom_size[small]"));
    // RFNR R7: cross-process from 1397 tenths of a millimetre.
    const std::set<std::string> rfnr = SizesInRange(VontaRules::kRFNRConstraintsTrayRules, 7, dictionary);
    // The bound of 1397 tenths is 139.7 mm, exactly the narrow side of the first size. The second,
    // at 139.4 mm, comes to 139 and stays out, so a bound in tenths is held to the same whole
    // millimetre as the others.
    EXPECT_TRUE(rfnr.count("custom_size[five-and-a-half]"));
    EXPECT_FALSE(rfnr.count("custom_size[below-five-and-a-half]"));
}

} // namespace
