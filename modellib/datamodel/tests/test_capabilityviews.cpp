// Capability views and the range and resolution value types.

#include <gtest/gtest.h>

#include <climits>

#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "toolbox/core/KovraException.h"

using namespace handletest;
using AVK = AttributeValueKinds;

namespace {

Dimension Mm(double v)
{
    return Dimension(v, Dimension::UNITS_MMS);
}

// GoogleTest builds a fresh fixture for each TEST_F, so what one test writes into the fakes does
// not reach the next. Within a test the fakes are changed between views, and a new view is built
// to pick up each change.
class CapabilityViews : public ::testing::Test {
protected:
    FakePolicies policies;
    FakeCapabilities caps;
    FakeStateInfo stateInfo;
    // Features are looked up by attribute kind instead of by a fixed number. The tests that use
    // option or optionList first assert that the result is not FEATURE_ANY.
    const DataModelIds::tagFeatureEnum option = FindFeature(AVK::AVTE_OPTION, AVK::AVTE_OPTION);
    const DataModelIds::tagFeatureEnum integer = FindFeature(AVK::AVTE_INTEGER, AVK::AVTE_INTEGER);
    const DataModelIds::tagFeatureEnum optionList = FindFeature(AVK::AVTE_OPTION, AVK::AVTE_LISTOFVALUES);
    FeatureIdWithContext Ctx(DataModelIds::tagFeatureEnum f) const { return FeatureIdWithContext(FeatureId(f)); }
};

} // namespace

TEST(RangeTypes, DisjointDimensionRangesHaveNoIntersection)
{
    const RangeOfDimension a(Mm(0), Mm(10));
    const RangeOfDimension b(Mm(20), Mm(30));
    // Neither range touches the other, so the answer is the same in both directions and says
    // nothing about which one lies lower.
    EXPECT_EQ(a.Compare(b), DataModelIds::E_RANGE_UNORDERED);
    EXPECT_EQ(b.Compare(a), DataModelIds::E_RANGE_UNORDERED);
    const RangeOfDimension none = a.Intersect(b);
    EXPECT_TRUE(none.IsEmpty());
    // 15 lies in the gap. The larger lower bound is 20 and the smaller upper bound is 10; since
    // the constructor reorders reversed bounds, building a range from that pair would give 10 to
    // 20 and wrongly accept 15.
    EXPECT_FALSE(none.IsInRange(Mm(15)));
    EXPECT_FALSE(none.IsInRange(Mm(0)));

    // Overlapping and touching ranges intersect to their common part.
    const RangeOfDimension overlap = RangeOfDimension(Mm(0), Mm(25)).Intersect(b);
    EXPECT_FALSE(overlap.IsEmpty());
    EXPECT_EQ(overlap, RangeOfDimension(Mm(20), Mm(25)));
    // Bounds are inclusive: ranges that share just the point 20 intersect to the one-point range
    // 20 to 20, which is not empty.
    EXPECT_EQ(RangeOfDimension(Mm(0), Mm(20)).Intersect(b), RangeOfDimension(Mm(20), Mm(20)));
}

TEST(RangeTypes, DimensionBoundsCompareInRoundedThousandths)
{
    const RangeOfDimension mm(Mm(10), Mm(20));
    // 100 tenths are 10 mm and 200 tenths are 20 mm, so the ranges are equal although their units
    // differ.
    const RangeOfDimension tenths(Dimension(100, Dimension::UNITS_10THS_OF_MMS),
                                  Dimension(200, Dimension::UNITS_10THS_OF_MMS));
    EXPECT_EQ(mm, tenths);
    EXPECT_EQ(mm.Compare(tenths), DataModelIds::E_RANGE_SAME);
    EXPECT_TRUE(mm.IsInRange(Mm(20.0004)));   // rounds to the upper bound
    // 20.0006 mm is 20000.6 thousandths and rounds to 20001, one above the bound of 20000, while
    // 20.0004 mm rounds down to 20000 and is accepted.
    EXPECT_FALSE(mm.IsInRange(Mm(20.0006)));
    // Bounds given in reverse are swapped, so the lower bound is 10.
    EXPECT_EQ(RangeOfDimension(Mm(20), Mm(10)).GetLowerBound().GetValue(Dimension::UNITS_MMS).GetIntValue(0.5), 10);
}

TEST(RangeTypes, IntegerRangeCompareAndOrder)
{
    const RangeOfInteger r(1, 5);
    // Each expected value describes r as seen from the other range. Against 2 to 9, r is 1 to 5:
    // it starts lower and also ends lower, so neither contains the other and the result is
    // E_RANGE_STARTS_BELOW.
    struct Case {
        RangeOfInteger other;
        DataModelIds::RangeCompareEnum expected;
    } cases[] = {
        {RangeOfInteger(1, 5), DataModelIds::E_RANGE_SAME},       {RangeOfInteger(2, 4), DataModelIds::E_RANGE_CONTAINS},
        {RangeOfInteger(0, 6), DataModelIds::E_RANGE_INSIDE},     {RangeOfInteger(2, 9), DataModelIds::E_RANGE_STARTS_BELOW},
        {RangeOfInteger(0, 3), DataModelIds::E_RANGE_STARTS_ABOVE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Compare(c.other), c.expected) << c.other.GetLowerBound() << "," << c.other.GetUpperBound();

    const RangeOfInteger swapped(5, 1);
    EXPECT_EQ(swapped, r);
    EXPECT_TRUE(r.IsInRange(1));
    EXPECT_TRUE(r.IsInRange(5));
    EXPECT_FALSE(r.IsInRange(6));
}

TEST(RangeTypes, DefaultResolutionDumpsAsDotsPerInch)
{
    EXPECT_EQ(Resolution().GetDumpDisplayString(false),
              CKString(u"Resolution Values: Cross Feed=0, Feed Direction=0, units=UNITS_DPI"));
    // A units number of 7 has no name to print, so the text ends right after "units=" and no error
    // is raised.
    EXPECT_EQ(Resolution(300, 600, 7).GetDumpDisplayString(false),
              CKString(u"Resolution Values: Cross Feed=300, Feed Direction=600, units="));
}

TEST_F(CapabilityViews, BaseCopiesPoliciesAndStatesAtConstruction)
{
    // The state-only answer comes from the vocabulary.
    DataModelIds::tagFeatureEnum stateOnly = DataModelIds::FEATURE_ANY;
    // The search stops at the first match. Existence is tested before the FeatureId is built, so
    // numbers that the vocabulary does not have are skipped.
    for (int32_t f = 3; f <= DataModelIds::kLastGeneratedPublicFeatureEnum && stateOnly == DataModelIds::FEATURE_ANY;
         ++f)
        if (FeatureId::DoesFeatureIdExist(DataModelIds::tagFeatureEnum(f)) &&
            FeatureId(DataModelIds::tagFeatureEnum(f)).GetStateOnlyFlagEnum() == DataModelIds::E_IS_STATE_ONLY)
            stateOnly = DataModelIds::tagFeatureEnum(f);
    ASSERT_NE(stateOnly, DataModelIds::FEATURE_ANY);
    policies.required = true;
    BooleanCapability withStates(Ctx(stateOnly), policies, caps, &stateInfo);
    EXPECT_TRUE(withStates.IsRequired());
    EXPECT_FALSE(withStates.IsReadOnly());
    EXPECT_TRUE(withStates.IsStateOnlyFeature());
    EXPECT_FALSE(withStates.IsUnknownFeature());
    EXPECT_TRUE(withStates.GetInterpretedState().IsDisabled());
    // The interpreted and the unspecified state carry different messages in the fake, so mixing up
    // the two would show here.
    EXPECT_EQ(withStates.GetInterpretedState().GetInfoBtnMsg(), CKString(u"info"));
    EXPECT_EQ(withStates.GetUnspecifiedInterpretedState().GetInfoBtnMsg(), CKString(u"u-info"));
    EXPECT_EQ(withStates.GetCapabilityType(), CapabilitiesNode::E_CAPABILITY_BOOLEAN);

    // A snapshot: later changes of the policies are not seen.
    policies.required = false;
    EXPECT_TRUE(withStates.IsRequired());

    // With a null state-info manager the view reports an enabled state with empty messages, so
    // callers need no null check of their own.
    BooleanCapability withoutStates(Ctx(integer), policies, caps, nullptr);
    EXPECT_FALSE(withoutStates.IsStateOnlyFeature());
    EXPECT_FALSE(withoutStates.GetInterpretedState().IsDisabled());
    EXPECT_TRUE(withoutStates.GetInterpretedState().GetInfoBtnMsg().IsEmpty());
    EXPECT_TRUE(withoutStates.GetUnspecifiedInterpretedState().GetCbrBtnMsg().IsEmpty());
}

TEST_F(CapabilityViews, OptionViewPairsValuesWithStates)
{
    ASSERT_NE(option, DataModelIds::FEATURE_ANY);
    caps.options[option] = {ValueId(DataModelIds::tagValueEnum(5002)), ValueId(DataModelIds::tagValueEnum(5003)),
                            ValueId(DataModelIds::tagValueEnum(5004))};
    caps.userDefinable.insert(option);

    // Without a state-info manager: every entry enabled, no messages.
    OptionCapability plain(Ctx(option), policies, caps, nullptr);
    ASSERT_EQ(plain.GetNumberOfValues(), 3);
    EXPECT_TRUE(plain.SupportsUserDefinedValues());
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(plain.GetOptionWithState(i).GetInterpretedState().IsDisabled());
        EXPECT_TRUE(plain.GetOptionWithState(i).GetInterpretedState().GetInfoBtnMsg().IsEmpty());
    }
    EXPECT_TRUE(plain.GetCombinedOptionInfoButtonMsg().IsEmpty());
    // Valid indexes run from 0 to 2 here; an index equal to the count already throws.
    EXPECT_THROW(plain.GetOptionWithState(3), ExceptionIndexOutOfBounds);

    // Fewer states than values: only as many entries as states.
    stateInfo.optionStates = {InterpretedState(false, CKString(), CKString()),
                              InterpretedState(true, CKString(u"no"), CKString())};
    OptionCapability withStates(Ctx(option), policies, caps, &stateInfo);
    ASSERT_EQ(withStates.GetNumberOfValues(), 2);
    EXPECT_TRUE(withStates.GetOptionWithState(1).GetInterpretedState().IsDisabled());
    EXPECT_EQ(withStates.GetOptionWithState(1).GetValueId().GetValueEnum(), 5003);
    // The combined messages come from the state-info manager, which is why the view built without
    // one returned an empty text.
    EXPECT_EQ(withStates.GetCombinedOptionInfoButtonMsg(), CKString(u"combined-info"));
    EXPECT_EQ(withStates.GetCombinedOptionCbrButtonMsg(), CKString(u"combined-cbr"));
    // Disabled entries still count as supported; the dropped value does not.
    EXPECT_TRUE(withStates.ValueIsSupported(ValueId(DataModelIds::tagValueEnum(5003))));
    EXPECT_FALSE(withStates.ValueIsSupported(ValueId(DataModelIds::tagValueEnum(5004))));
}

TEST_F(CapabilityViews, OptionViewOfListItemsIgnoresOptionStates)
{
    ASSERT_NE(optionList, DataModelIds::FEATURE_ANY);
    caps.options[optionList] = {ValueId(DataModelIds::tagValueEnum(5002))};
    // With no states, pairing by position would leave the view without entries. The single entry
    // found below shows that the states are not applied to an item of a list.
    stateInfo.optionStates = {};
    FeatureIdWithContext item(FeatureId(optionList), ListOfValuesItemId(0));
    OptionCapability view(item, policies, caps, &stateInfo);
    ASSERT_EQ(view.GetNumberOfValues(), 1);
    EXPECT_FALSE(view.GetOptionWithState(0).GetInterpretedState().IsDisabled());
    // The fake would supply "combined-info" for a plain option, so the empty text shows that the
    // combined message is skipped for list items too.
    EXPECT_TRUE(view.GetCombinedOptionInfoButtonMsg().IsEmpty());
}

TEST_F(CapabilityViews, RangeViewIsNeverEmpty)
{
    RangeCapability unbounded(Ctx(integer), policies, caps, nullptr);
    // When no range is known the view holds one entry that spans the whole int32_t range, so code
    // that reads the first entry needs no empty case.
    ASSERT_EQ(unbounded.GetNumberOfValues(), 1u);
    EXPECT_EQ(unbounded.GetLargestAndSmallestRangeValues(), RangeOfInteger(INT32_MIN, INT32_MAX));

    caps.integerRanges[integer] = {-5, 10};
    RangeCapability single(Ctx(integer), policies, caps, nullptr);
    int32_t lo = 0, hi = 0;
    single.GetRangeValues(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 10);

    // The list takes precedence over the single range of -5 to 10, which is still set. Its entries
    // are unsorted and overlap on purpose: they must be neither sorted nor merged.
    caps.rangeLists[integer] = {RangeOfInteger(10, 20), RangeOfInteger(-3, 4), RangeOfInteger(15, 40)};
    RangeCapability several(Ctx(integer), policies, caps, nullptr);
    ASSERT_EQ(several.GetNumberOfValues(), 3u);
    EXPECT_EQ(several.GetRangeValueByIndex(1), RangeOfInteger(-3, 4));
    // The span takes the smallest lower bound, -3 from the second entry, and the largest upper
    // bound, 40 from the third.
    EXPECT_EQ(several.GetLargestAndSmallestRangeValues(), RangeOfInteger(-3, 40));
    Dimension dlo, dhi;
    several.GetDimensionRangeValuesByIndex(dlo, dhi, 2);
    // Integer bounds are read as thousandths of a millimetre, so the 40 of entry 2 becomes 0.040
    // mm.
    EXPECT_DOUBLE_EQ(dhi.GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 0.040);
    several.GetDimensionRangeValues(dlo, dhi);
    // Without an index the first entry, 10 to 20, is returned and not the overall span, whose
    // lower bound would be -3.
    EXPECT_EQ(dlo.GetValue(Dimension::UNITS_1000THS_OF_MMS).GetIntValue(0.5), 10);
    EXPECT_THROW(several.GetRangeValueByIndex(3), ExceptionIndexOutOfBounds);
    EXPECT_THROW(several.GetDimensionRangeValuesByIndex(dlo, dhi, 3), ExceptionIndexOutOfBounds);
}

TEST_F(CapabilityViews, StringResolutionAndDimensionViews)
{
    StringCapability defaults(Ctx(integer), policies, caps, nullptr);
    // With no integer range set, the length limits fall back to 0 and 1024.
    EXPECT_EQ(defaults.GetMinCharacters(), 0);
    EXPECT_EQ(defaults.GetMaxCharacters(), 1024);
    // For a string feature the integer range gives the smallest and largest number of characters.
    caps.integerRanges[integer] = {2, 8};
    caps.characters[integer] = CKString(u"abc");
    StringCapability limited(Ctx(integer), policies, caps, nullptr);
    EXPECT_EQ(limited.GetMinCharacters(), 2);
    EXPECT_EQ(limited.GetMaxCharacters(), 8);
    EXPECT_EQ(limited.GetSupportedCharacters(), CKString(u"abc"));

    ResolutionCapability none(Ctx(integer), policies, caps, nullptr);
    // Unlike the range view, a resolution view may be empty, and then even index 0 throws.
    EXPECT_EQ(none.GetNumberOfValues(), 0u);
    EXPECT_THROW(none.GetResolutionByIndex(0), ExceptionIndexOutOfBounds);
    caps.resolutions[integer] = {Resolution(300, 300, 3), Resolution(600, 600, 3)};
    ResolutionCapability two(Ctx(integer), policies, caps, nullptr);
    // The vector starts with an unrelated entry to show that GetResolutions replaces the contents
    // and does not append.
    std::vector<Resolution> out{Resolution(1, 1, 4)};
    two.GetResolutions(out);
    EXPECT_EQ(out, (std::vector<Resolution>{Resolution(300, 300, 3), Resolution(600, 600, 3)}));
    EXPECT_THROW(two.GetResolutionByIndex(2), ExceptionIndexOutOfBounds);

    RangeOfDimensionCapability zero(Ctx(integer), policies, caps, nullptr);
    // Starting from 5 mm shows that GetRangeValues really writes zero when no range is set, and
    // does not leave its arguments untouched.
    Dimension lo(5, Dimension::UNITS_MMS), hi(5, Dimension::UNITS_MMS);
    zero.GetRangeValues(lo, hi);
    EXPECT_TRUE(Dimension::IsEquivalent(lo, Dimension(), Dimension::UNITS_1000THS_OF_MMS, 0, 0.499999));
    caps.dimensionRanges[integer] = {Mm(1), Mm(2)};
    RangeOfDimensionCapability filled(Ctx(integer), policies, caps, nullptr);
    filled.GetRangeValues(lo, hi);
    EXPECT_EQ(RangeOfDimension(lo, hi), RangeOfDimension(Mm(1), Mm(2)));
}

TEST_F(CapabilityViews, ListOfFeaturesViewAndJobTicketSets)
{
    const DataModelIds::tagFeatureEnum collection =
        FindFeature(AVK::AVTE_LISTOFATTRIBUTES, AVK::AVTE_LISTOFATTRIBUTES, true);
    ASSERT_NE(collection, DataModelIds::FEATURE_ANY);
    // The numbers are chosen so that the order of the sets and plain ascending order differ, and
    // the empty set in the middle must not take up an index.
    caps.supportedFeatures[collection] = {{30, 10}, {}, {20}};
    policies.imported = {10, 20};
    policies.exported = {30};
    policies.printed = {20};

    // Without "kdrv-print-kpif" the job-ticket sets stay empty.
    ListOfFeaturesCapability plain(Ctx(collection), policies, caps, nullptr);
    EXPECT_EQ(plain.GetCapabilityType(), CapabilitiesNode::E_CAPABILITY_LIST_OF_FEATURES);
    ASSERT_EQ(plain.GetNumberOfFeatures(), 3u);
    EXPECT_TRUE(plain.IsSupported(FeatureId(F(20))));
    EXPECT_FALSE(plain.IsSupported(FeatureId(F(40))));
    // 10 is in the imported policy, yet the answer is false because the gating feature is not
    // supported.
    EXPECT_FALSE(plain.IsLoadedFromKpif(FeatureId(F(10))));
    EXPECT_FALSE(plain.IsPrintedInKpif(FeatureId(F(20))));
    // Set by set, each in its order; the empty set is skipped.
    EXPECT_EQ(plain.GetFeatureId(0).GetFeatureEnum(), 10);
    // Within the first set 10 comes before 30, but 20 follows both because its set comes later.
    EXPECT_EQ(plain.GetFeatureId(1).GetFeatureEnum(), 30);
    EXPECT_EQ(plain.GetFeatureId(2).GetFeatureEnum(), 20);
    EXPECT_THROW(plain.GetFeatureId(3), ExceptionIndexOutOfBounds);

    caps.supported.insert(DataModelIds::FEATURE_KDRV_PRINT_KPIF);
    // The policies are unchanged; the newly supported feature alone fills the sets. They are
    // independent: 20 is loaded and printed, 10 only loaded, 30 only saved.
    ListOfFeaturesCapability ticket(Ctx(collection), policies, caps, nullptr);
    EXPECT_TRUE(ticket.IsLoadedFromKpif(FeatureId(F(10))));
    EXPECT_TRUE(ticket.IsLoadedFromKpif(FeatureId(F(20))));
    EXPECT_FALSE(ticket.IsLoadedFromKpif(FeatureId(F(30))));
    EXPECT_TRUE(ticket.IsSavedInKpif(FeatureId(F(30))));
    EXPECT_TRUE(ticket.IsPrintedInKpif(FeatureId(F(20))));
    EXPECT_FALSE(ticket.IsPrintedInKpif(FeatureId(F(10))));
    // A context parent: each member is asked about below the collection.
    ASSERT_FALSE(policies.asked.empty());
    // The key starts with the collection and ends with 10, the first member in view order.
    EXPECT_EQ(policies.asked[0], Key({collection, 10}));
}
