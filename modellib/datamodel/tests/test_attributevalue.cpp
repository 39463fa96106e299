// Attribute values: text forms, conversions from text, equality and order,
// assignment, change brackets; and the range and resolution value types.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/RangeOfDimension.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/Transactor.h"
#include "modellib/datamodel/tests/test_transactor_support.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

using transactortest::CountingTransactor;

Dimension Mm(double v)
{
    return Dimension(v, Dimension::UNITS_MMS);
}

std::string Text(const AttributeValue& value)
{
    return value.GetAsCpssString().ToUtf8();
}

TEST(AttributeValueText, EveryKind)
{
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        std::unique_ptr<AttributeValue> value;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<IntegerValue>(-3), "-3"});
    cases.push_back({std::make_unique<IntegerValue>(CKString(u"2.5")), "3"});
    cases.push_back({std::make_unique<IntegerValue>(CKString(u"-2.5")), "-3"});
    cases.push_back({std::make_unique<IntegerValue>(CKString(u"2.49999")), "2"});
    cases.push_back({std::make_unique<DimensionValue>(Mm(210)), "21000"});
    cases.push_back({std::make_unique<DimensionValue>(Dimension(8.5, Dimension::UNITS_INCHES)), "21590"});
    cases.push_back({std::make_unique<DimensionValue>(CKString(u"8.5"), Dimension::UNITS_INCHES), "21590"});
    cases.push_back({std::make_unique<DimensionValue>(Dimension(0.005, Dimension::UNITS_MMS)), "1"});
    cases.push_back({std::make_unique<StringValue>(CKString(u"Letter Head")), "Letter Head"});
    cases.push_back({std::make_unique<BooleanValue>(true), "true"});
    cases.push_back({std::make_unique<BooleanValue>(false), "false"});
    cases.push_back({std::make_unique<RangeOfIntegerValue>(1, 999), "1x999"});
    cases.push_back({std::make_unique<RangeOfIntegerValue>(10, 2), "2x10"});
    cases.push_back({std::make_unique<RangeOfDimensionValue>(Mm(90), Mm(216)), "9000x21600"});
    cases.push_back({std::make_unique<PageSizeValue>(), "0x0"});
    cases.push_back({std::make_unique<PageSizeValue>(Mm(210), Mm(297)), "21000x29700"});
    cases.push_back({std::make_unique<ResolutionValue>(600, 600, 3), "600x600x3"});
    cases.push_back({std::make_unique<ResolutionValue>(300, 150, 4), "300x150x4"});
    const uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xFF};
    cases.push_back({std::make_unique<BytesValue>(ByteBuffer(bytes, 4)), "01AB00FF"});
    cases.push_back({std::make_unique<BytesValue>(ByteBuffer()), ""});
    cases.push_back({std::make_unique<DateTimeValue>(UtcTime(1709644029)), "2024-03-05T13:07:09+00:00"});
    cases.push_back({std::make_unique<OptionValue>(FeatureId(FEATURE_SIDES)), "sides"});
    cases.push_back({std::make_unique<OptionValue>(), ""});
    cases.push_back({std::make_unique<IntegerValue>(), "0"});  // unspecified: its placeholder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value->GetDumpDisplayString(false).ToUtf8());
        EXPECT_EQ(Text(*c.value), c.text);
    }
}

TEST(AttributeValueText, ConversionsFromText)
{
    struct BoolCase {
        const char16_t* text;
        bool value;
    };
    for (const BoolCase& c : {BoolCase{u"true", true}, BoolCase{u"TRUE", true}, BoolCase{u"1", true},
                              BoolCase{u"yes", true}, BoolCase{u"True", false}, BoolCase{u"Yes", false},
                              BoolCase{u"false", false}, BoolCase{u"no", false}, BoolCase{u"0", false},
                              BoolCase{u"", false}}) {
        SCOPED_TRACE(CKString(c.text).ToUtf8());
        const BooleanValue value{CKString(c.text)};
        EXPECT_EQ(value.GetValue(), c.value);
        EXPECT_TRUE(value.IsSpecified());
    }

    const RangeOfIntegerValue range(CKString(u"5"), CKString(u"x"));
    EXPECT_EQ(range.GetLowerBound(), 0);
    EXPECT_EQ(range.GetUpperBound(), 5);
    const RangeOfIntegerValue signs(CKString(u"  -7"), CKString(u"+3abc"));
    EXPECT_EQ(signs.GetLowerBound(), -7);
    EXPECT_EQ(signs.GetUpperBound(), 3);
    const RangeOfIntegerValue huge(CKString(u"99999999999"), CKString(u"-99999999999"));
    EXPECT_EQ(huge.GetLowerBound(), INT32_MIN);
    EXPECT_EQ(huge.GetUpperBound(), INT32_MAX);

    const ResolutionValue resolution(CKString(u"600"), CKString(u"1200"), CKString(u"7"));
    EXPECT_EQ(resolution.GetUnits(), 3);
    EXPECT_EQ(Text(resolution), "600x1200x3");
    const std::string dump = resolution.GetDumpDisplayString(false).ToUtf8();
    EXPECT_EQ(dump, "AVTE_RESOLUTION is Specified: (1200, 600, UNITS_DPI)");
    EXPECT_EQ(ResolutionValue(CKString(u"300"), CKString(u"300"), CKString(u"4")).GetUnits(), 4);

    const BytesValue hex(CKString(u"01 ab-CD"));
    EXPECT_EQ(Text(hex), "01ABCD");
    const BytesValue bad(CKString(u"0g"));
    EXPECT_EQ(bad.GetValue().size(), 0u);
    EXPECT_TRUE(bad.IsSpecified());

    const DateTimeValue time(CKString(u"2024-03-05T14:07:09+01:00"));
    EXPECT_EQ(time.GetValue().GetSecondsSinceEpoch(), 1709644029);
    EXPECT_EQ(DateTimeValue(time.GetAsCpssString()).GetValue().GetSecondsSinceEpoch(), 1709644029);

    const RangeOfDimensionValue dims(CKString(u"20"), CKString(u"10"), Dimension::UNITS_MMS);
    EXPECT_EQ(Text(dims), "1000x2000");
}

TEST(AttributeValueDump, Texts)
{
    EXPECT_EQ(BooleanValue(true).GetDumpDisplayString(false).ToUtf8(), "AVTE_BOOLEAN is Specified: true");
    EXPECT_EQ(IntegerValue().GetDumpDisplayString(false).ToUtf8(), "AVTE_INTEGER is Unspecified: 0");
    EXPECT_EQ(StringValue(CKString(u"a")).GetDumpDisplayString(false).ToUtf8(), "AVTE_STRING is Specified: 'a'");
    EXPECT_EQ(RangeOfIntegerValue(1, 2).GetDumpDisplayString(false).ToUtf8(),
              "AVTE_RANGEOFINTEGER is Specified: (1, 2)");
    EXPECT_EQ(PageSizeValue(Mm(210), Mm(297)).GetDumpDisplayString(false).ToUtf8(),
              "AVTE_PAGESIZE is Specified: (210.00,297.00) in millimeters");
    EXPECT_EQ(AttributeValue::GetDebugDisplayString(AttributeValue::AVTE_DATETIME).ToUtf8(), "AVTE_DATETIME");
}

// ---------------------------------------------------------------------------
// Equality and order
// ---------------------------------------------------------------------------

TEST(AttributeValueCompare, EqualityNeedsTheSameFlag)
{
    const IntegerValue zero(0);
    const IntegerValue unspecified;
    EXPECT_FALSE(zero.IsEqual(unspecified));
    EXPECT_FALSE(zero.LessThan(unspecified));
    EXPECT_FALSE(unspecified.LessThan(zero));
    EXPECT_TRUE(zero.IsEqual(IntegerValue(0)));

    const ResolutionValue dpi(600, 600, 3);
    const ResolutionValue dpcm(600, 600, 4);
    EXPECT_FALSE(dpi.IsEqual(dpcm));
    EXPECT_FALSE(dpi.LessThan(dpcm));
    EXPECT_FALSE(dpcm.LessThan(dpi));

    // Dimensions compare by length, not units.
    EXPECT_TRUE(DimensionValue(Mm(10)).IsEqual(DimensionValue(Dimension(100, Dimension::UNITS_10THS_OF_MMS))));
    EXPECT_FALSE(IntegerValue(1).IsEqual(RangeOfIntegerValue(1, 1)));
}

TEST(AttributeValueCompare, OrderWithinAndAcrossKinds)
{
    struct Case {
        std::unique_ptr<AttributeValue> smaller;
        std::unique_ptr<AttributeValue> larger;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<IntegerValue>(1000), std::make_unique<DimensionValue>(Mm(1))});
    cases.push_back({std::make_unique<OptionValue>(ValueId(tagValueEnum(9000))), std::make_unique<IntegerValue>(-5)});
    cases.push_back({std::make_unique<IntegerValue>(-5), std::make_unique<IntegerValue>(3)});
    cases.push_back({std::make_unique<BooleanValue>(false), std::make_unique<BooleanValue>(true)});
    cases.push_back({std::make_unique<StringValue>(CKString(u"abc")), std::make_unique<StringValue>(CKString(u"abd"))});
    cases.push_back({std::make_unique<RangeOfIntegerValue>(1, 9), std::make_unique<RangeOfIntegerValue>(2, 3)});
    cases.push_back({std::make_unique<RangeOfIntegerValue>(1, 3), std::make_unique<RangeOfIntegerValue>(1, 4)});
    cases.push_back({std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(9)), std::make_unique<RangeOfDimensionValue>(Mm(2), Mm(3))});
    cases.push_back({std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(3)), std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(4))});
    cases.push_back({std::make_unique<PageSizeValue>(Mm(210), Mm(297)), std::make_unique<PageSizeValue>(Mm(216), Mm(279))});
    cases.push_back({std::make_unique<ResolutionValue>(300, 1200, 3), std::make_unique<ResolutionValue>(600, 300, 3)});
    const uint8_t ab[] = {0x01, 0x02};
    const uint8_t a[] = {0x01};
    const uint8_t ff[] = {0xFF};
    cases.push_back({std::make_unique<BytesValue>(ByteBuffer(a, 1)), std::make_unique<BytesValue>(ByteBuffer(ab, 2))});
    cases.push_back({std::make_unique<BytesValue>(ByteBuffer(ab, 2)), std::make_unique<BytesValue>(ByteBuffer(ff, 1))});
    cases.push_back({std::make_unique<DateTimeValue>(UtcTime(100)), std::make_unique<DateTimeValue>(UtcTime(200))});
    cases.push_back({std::make_unique<OptionValue>(FeatureId(FEATURE_SIDES)),
                     std::make_unique<OptionValue>(ValueId(tagValueEnum(5002)))});  // features before values
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_TRUE(c.smaller->LessThan(*c.larger));
        EXPECT_FALSE(c.larger->LessThan(*c.smaller));
        EXPECT_FALSE(c.smaller->IsEqual(*c.larger));
    }
}

TEST(AttributeValueCompare, ClonesAreEqual)
{
    std::vector<std::unique_ptr<AttributeValue>> values;
    for (int kind = AttributeValue::AVTE_OPTION; kind <= AttributeValue::AVTE_DATETIME; ++kind)
        values.push_back(AttributeValueFactory::CreateAttributeValue(AttributeValue::AttributeValueEnum(kind)));
    values.push_back(std::make_unique<OptionValue>(ValueId(tagValueEnum(6000))));
    values.push_back(std::make_unique<StringValue>(CKString(u"x")));
    for (const auto& value : values) {
        SCOPED_TRACE(value->GetDumpDisplayString(false).ToUtf8());
        std::unique_ptr<AttributeValue> clone = value->Clone();
        EXPECT_EQ(clone->GetAttributeValueType(), value->GetAttributeValueType());
        EXPECT_TRUE(clone->IsEqual(*value));
        EXPECT_TRUE(value->ShallowClone()->IsEqual(*value));
    }
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

TEST(OptionValue, UnspecifiedValueCannotBecomeSpecified)
{
    CountingTransactor parent;
    OptionValue option{ValueId(VALUE_UNSPECIFIED)};
    EXPECT_FALSE(option.IsSpecified());
    option.ProcessTransactorChange(&parent);
    option.SetIsSpecified(true);
    EXPECT_FALSE(option.IsSpecified());
    EXPECT_EQ(parent.begins, 0);

    OptionValue chosen{ValueId(tagValueEnum(7000))};
    EXPECT_TRUE(chosen.IsSpecified());
    chosen.SetIsSpecified(false);
    EXPECT_EQ(chosen.GetValueIdValueIncludeUnspecified().GetValueEnum(), VALUE_UNSPECIFIED);
    EXPECT_EQ(chosen.GetValueIdValue().GetValueEnum(), 7000);
    chosen.SetValue(std::make_unique<ValueId>(VALUE_UNSPECIFIED));
    EXPECT_FALSE(chosen.IsSpecified());
    chosen.SetValue(std::make_unique<ValueId>(tagValueEnum(7001)));
    EXPECT_TRUE(chosen.IsSpecified());
}

TEST(OptionValue, HeldKindIsChecked)
{
    const OptionValue feature{FeatureId(FEATURE_SIDES)};
    EXPECT_THROW(feature.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(feature.GetValueIdValueAsSharedPtr(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(feature.GetValueIdValueIncludeUnspecified(), ExceptionAttributeValueTypeMismatch);
    EXPECT_EQ(feature.GetFeatureIdValue().GetFeatureEnum(), FEATURE_SIDES);
    EXPECT_EQ(feature.GetFeatureIdValueAsSharedPtr()->GetFeatureEnum(), FEATURE_SIDES);
    const OptionValue value{ValueId(tagValueEnum(7000))};
    EXPECT_THROW(value.GetFeatureIdValue(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(IntegerValue(1).GetListValue(), ExceptionAttributeValueTypeMismatch);
}

TEST(OptionValue, SharedIdsAndCopies)
{
    OptionValue::AttributeIdPtr id(new ValueId(tagValueEnum(7000)));
    const OptionValue shared(id);
    EXPECT_EQ(shared.GetValueAsSharedPtr().get(), id.get());
    const OptionValue copy(shared);
    EXPECT_NE(copy.GetValueAsSharedPtr().get(), id.get());
    EXPECT_TRUE(copy == shared);
}

// ---------------------------------------------------------------------------
// Assignment and change brackets
// ---------------------------------------------------------------------------

TEST(AttributeValueAssign, SameKindOnly)
{
    IntegerValue target(5);
    EXPECT_FALSE(target.Assign(StringValue(CKString(u"7"))));
    EXPECT_EQ(target.GetValue(), 5);
    EXPECT_TRUE(target.IsSpecified());
    EXPECT_EQ(target.GetAttributeValueType(), AttributeValue::AVTE_INTEGER);

    CountingTransactor parent;
    target.ProcessTransactorChange(&parent);
    EXPECT_TRUE(target.Assign(IntegerValue()));
    EXPECT_FALSE(target.IsSpecified());
    EXPECT_EQ(target.GetValue(), 0);
    EXPECT_GT(parent.begins, 0);
    EXPECT_EQ(parent.begins, parent.ends);
    EXPECT_EQ(target.GetTransactor(), &parent);

    OptionValue option{ValueId(tagValueEnum(7000))};
    EXPECT_TRUE(option.Assign(OptionValue(FeatureId(FEATURE_SIDES))));
    EXPECT_EQ(option.GetFeatureIdValue().GetFeatureEnum(), FEATURE_SIDES);
}

TEST(AttributeValueAssign, SettersRunInsideABracket)
{
    CountingTransactor parent;
    RangeOfDimensionValue range;
    range.ProcessTransactorChange(&parent);
    range.SetValue(Mm(20), Mm(10));
    EXPECT_TRUE(range.IsSpecified());
    EXPECT_TRUE(range.GetLowerBound() == Mm(10));
    EXPECT_TRUE(range.GetUpperBound() == Mm(20));
    EXPECT_GT(parent.begins, 0);
    EXPECT_EQ(parent.begins, parent.ends);
    EXPECT_EQ(parent.GetChangeDepth(), 0);
    // A copy does not inherit the parent.
    EXPECT_EQ(range.Clone()->GetTransactor(), nullptr);
    // Without a parent nothing is bracketed.
    IntegerValue loose;
    loose.SetValue(4);
    EXPECT_TRUE(loose.IsSpecified());
}

TEST(AttributeValueFactory, KindsAndRefusals)
{
    for (int kind = AttributeValue::AVTE_OPTION; kind <= AttributeValue::AVTE_DATETIME; ++kind) {
        std::unique_ptr<AttributeValue> value =
            AttributeValueFactory::CreateAttributeValue(AttributeValue::AttributeValueEnum(kind));
        EXPECT_EQ(value->GetAttributeValueType(), kind);
        EXPECT_EQ(value->IsSpecified(), value->IsList());
    }
    EXPECT_THROW(AttributeValueFactory::CreateAttributeValue(AttributeValue::AVTE_UNSPECIFIED),
                 ExceptionUnhandledSyntax);
    EXPECT_THROW(AttributeValueFactory::CreateAttributeValue(AttributeValue::AttributeValueEnum(15)),
                 ExceptionUnhandledSyntax);
}

// ---------------------------------------------------------------------------
// Range and resolution value types
// ---------------------------------------------------------------------------

TEST(RangeOfInteger, OrderAndCompare)
{
    const RangeOfInteger range(5, 1);
    EXPECT_EQ(range.GetLowerBound(), 1);
    EXPECT_EQ(range.GetUpperBound(), 5);
    EXPECT_TRUE(range.IsInRange(1));
    EXPECT_TRUE(range.IsInRange(5));
    EXPECT_FALSE(range.IsInRange(6));
    const RangeOfInteger base(1, 5);
    EXPECT_EQ(base.Compare(RangeOfInteger(1, 5)), E_RANGE_SAME);
    EXPECT_EQ(base.Compare(RangeOfInteger(2, 4)), E_RANGE_CONTAINS);
    EXPECT_EQ(base.Compare(RangeOfInteger(0, 6)), E_RANGE_INSIDE);
    EXPECT_EQ(base.Compare(RangeOfInteger(2, 9)), E_RANGE_STARTS_BELOW);
    EXPECT_EQ(base.Compare(RangeOfInteger(0, 3)), E_RANGE_STARTS_ABOVE);
    EXPECT_TRUE(RangeOfInteger(1, 5) < RangeOfInteger(1, 6));
    EXPECT_EQ(base.GetDumpDisplayString().ToUtf8(), "(1, 5)");
}

TEST(RangeOfDimension, CompareAndIntersect)
{
    const RangeOfDimension tenToTwenty(Mm(10), Mm(20));
    EXPECT_TRUE(tenToTwenty ==
                RangeOfDimension(Dimension(100, Dimension::UNITS_10THS_OF_MMS), Dimension(200, Dimension::UNITS_10THS_OF_MMS)));
    EXPECT_TRUE(RangeOfDimension(Mm(20), Mm(10)) == tenToTwenty);
    struct Case {
        RangeOfDimension other;
        RangeCompareEnum compare;
    };
    const Case cases[] = {
        {RangeOfDimension(Mm(10), Mm(20)), E_RANGE_SAME},
        {RangeOfDimension(Mm(12), Mm(18)), E_RANGE_CONTAINS},
        {RangeOfDimension(Mm(5), Mm(25)), E_RANGE_INSIDE},
        {RangeOfDimension(Mm(12), Mm(30)), E_RANGE_STARTS_BELOW},
        {RangeOfDimension(Mm(5), Mm(15)), E_RANGE_STARTS_ABOVE},
        {RangeOfDimension(Mm(20), Mm(30)), E_RANGE_STARTS_BELOW},  // touching
        {RangeOfDimension(Mm(21), Mm(30)), E_RANGE_UNORDERED},     // no common point
        {RangeOfDimension(Mm(0), Mm(9)), E_RANGE_UNORDERED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.GetDumpDisplayString().ToUtf8());
        EXPECT_EQ(tenToTwenty.Compare(c.other), c.compare);
    }
    const RangeOfDimension overlap = tenToTwenty.Intersect(RangeOfDimension(Mm(15), Mm(30)));
    EXPECT_FALSE(overlap.IsEmpty());
    EXPECT_TRUE(overlap == RangeOfDimension(Mm(15), Mm(20)));
    const RangeOfDimension point = tenToTwenty.Intersect(RangeOfDimension(Mm(20), Mm(30)));
    EXPECT_TRUE(point == RangeOfDimension(Mm(20), Mm(20)));
    // Disjoint ranges: the empty range, not the gap between them.
    const RangeOfDimension none = RangeOfDimension(Mm(0), Mm(10)).Intersect(RangeOfDimension(Mm(20), Mm(30)));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.IsInRange(Mm(15)));
    EXPECT_FALSE(none.IsInRange(Mm(0)));
    EXPECT_FALSE(none == RangeOfDimension());
    EXPECT_EQ(none.Compare(tenToTwenty), E_RANGE_UNORDERED);
    EXPECT_TRUE(tenToTwenty.IsInRange(Mm(10)));
    EXPECT_TRUE(tenToTwenty.IsInRange(Mm(20)));
    EXPECT_FALSE(tenToTwenty.IsInRange(Mm(20.01)));
}

TEST(Resolution, DumpAndOrder)
{
    EXPECT_EQ(Resolution().GetDumpDisplayString().ToUtf8(),
              "Resolution Values: Cross Feed=0, Feed Direction=0, units=UNITS_DPI");
    EXPECT_TRUE(Resolution(600, 600, 3) < Resolution(600, 600, 4));
    EXPECT_FALSE(Resolution(600, 600, 3) == Resolution(600, 600, 4));
}

} // namespace
