// Number (parsing, rounding, text forms), Dimension (units, comparisons) and DriverVersion.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "toolbox/core/Dimension.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"

namespace {

constexpr double kR = Number::kdRoundHalfAwayFromZero;

// ---------------------------------------------------------------------------
// Number

TEST(NumberRound, Table) {
    struct Case {
        double value;
        unsigned decimals;
        double rounding;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, kR, 3.0},          {-2.5, 0, kR, -3.0},       {0.5, 0, kR, 1.0},
        {-0.5, 0, kR, -1.0},        {2.49999, 0, kR, 2.0},     {2.4999999, 0, kR, 2.0},  // 0.49999 is not above 0.49999
        {2.500001, 0, kR, 3.0},     {-2.4999, 0, kR, -2.0},    {-0.4, 0, kR, 0.0},
        {7.0, 0, kR, 7.0},          {1.2345, 3, kR, 1.235},    {-1.234567, 3, kR, -1.235},
        {1.005, 2, kR, 1.01},       {2.675, 2, kR, 2.68},      // decimal texts whose binary form lies just below
        {330.2, 0, kR, 330.0},      {330.6, 0, kR, 331.0},
        {2.000001, 0, 0.0, 2.0},    {2.00001, 0, 0.0, 3.0},    // rounding 0: any fraction of 5 places rounds up
        {2.95, 0, 0.9, 3.0},        {2.85, 0, 0.9, 2.0},       {2.95, 1, 0.9, 2.9},
        {1e300, 2, kR, 1e300},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Number::Round(c.value, c.decimals, c.rounding), c.expected)
            << c.value << " to " << c.decimals << " places with " << c.rounding;
    }
}

// Every number of places rounds as with the power of ten std::pow gives,
// also beyond the places the powers are kept for.
TEST(NumberRound, AnyNumberOfPlacesAsWithThePowerOfTen) {
    const double values[] = {0.5, 2.675, 1.005, -1234.56789, 98.425, 317.5, 1.0 / 3.0, 123456789.123456789, 7e-12};
    for (unsigned decimals = 0; decimals <= 30; ++decimals) {
        const double scale = std::pow(10.0, static_cast<double>(decimals));
        for (const double value : values) {
            const double magnitude = std::fabs(value) * scale;
            double expected = value;
            if (magnitude < 9007199254740992.0) {
                double whole = std::floor(magnitude);
                if (std::floor((magnitude - whole) * 1e5 + 1e-6) > std::floor(kR * 1e5 + 1e-6)) whole += 1.0;
                expected = value < 0 ? -(whole / scale) : whole / scale;
            }
            EXPECT_EQ(Number::Round(value, decimals, kR), expected) << value << " to " << decimals << " places";
        }
    }
}

TEST(NumberRound, IntValueSaturatesAndKeepsSign) {
    struct Case {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-2.4, -2},
        {2147483646.6, 2147483647},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.value).GetIntValue(kR), c.expected) << c.value;
        EXPECT_EQ(Number(c.value).GetLongValue(kR), c.expected) << c.value;
    }
    EXPECT_EQ(Number(CKString(u"17"), false).GetIntValue(0), 17);
}

TEST(NumberParse, Table) {
    struct Case {
        const char16_t* text;
        double expected;
    };
    const Case cases[] = {
        {u"42", 42.0},
        {u"  -17 \t", -17.0},
        {u"+8", 8.0},
        {u"0.9", 0.9},
        {u"12,5", 12.5},
        {u"-.5", -0.5},
        {u"3.", 3.0},
        {u"4294967296", 4294967296.0},  // no 32-bit limit on the text
        {u"12abc", 12.0},
        {u"12.5abc", 12.5},  // reading stops at the first character that does not fit
        {u"1.2.3", 1.2},
        {u"0x1F", 31.0},
        {u"0XfF", 255.0},
        {u"#10", 16.0},
        {u"-0x10", -16.0},
        {u" 0x7fffffff ", 2147483647.0},
        {u"0x", 0.0},
        {u"0xZZ", 0.0},
        {u"", 0.0},
        {u"   ", 0.0},
        {u"abc", 0.0},
        {u"-", 0.0},
        {u".", 0.0},
        {u"x12", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(CKString(c.text), false).GetDoubleValue(), c.expected) << CKString(c.text).ToUtf8();
    }
}

TEST(NumberText, Table) {
    struct Case {
        double value;
        unsigned decimals;
        bool group;
        bool trim;
        const char16_t* expected;
    };
    const Case cases[] = {
        {1234567.891, 2, true, false, u"1,234,567.89"},
        {1234567.891, 2, false, false, u"1234567.89"},
        {-1234.5, 0, false, false, u"-1235"},
        {-0.4, 0, false, false, u"0"},  // no "-0"
        {2.5, 0, false, false, u"3"},
        {1.5, 3, false, false, u"1.500"},
        {1.5, 3, false, true, u"1.5"},
        {2.0, 2, false, true, u"2"},
        {999.996, 2, false, false, u"1000.00"},
        {123, 0, true, false, u"123"},
        {1234, 0, true, false, u"1,234"},
        {123456, 0, true, false, u"123,456"},
        {-1234567, 0, true, false, u"-1,234,567"},
        {0.05, 1, false, false, u"0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.value).GetStringValue(c.decimals, kR, c.group, c.trim, false), CKString(c.expected))
            << c.value;
    }
}

// Text resources: a stand-in loader, removed again after each test.
CKString GermanStyleTexts(unsigned id) {
    switch (id) {
        case Number::TEXT_ID_NEGATIVE_INTEGER_FORMAT: return CKString(u"(%d)");
        case Number::TEXT_ID_POSITIVE_INTEGER_FORMAT: return CKString(u"+%d");
        case Number::TEXT_ID_GROUP_SEPARATOR: return CKString(u".");
        case Number::TEXT_ID_DECIMAL_POINT: return CKString(u",");
        default: return CKString();
    }
}
CKString BrokenFormats(unsigned id) {
    if (id == Number::TEXT_ID_NEGATIVE_INTEGER_FORMAT) return CKString(u"-%s %n");
    if (id == Number::TEXT_ID_POSITIVE_INTEGER_FORMAT) return CKString(u"%d%d");
    return CKString();
}

class NumberTextResources : public ::testing::Test {
protected:
    void TearDown() override { Number::SetTextResourceLoader(nullptr); }
};

TEST_F(NumberTextResources, LocalisedTextForms) {
    EXPECT_EQ(Number(-1234.5).GetStringValue(1, kR, true, false, true), CKString(u"-1,234.5"));  // no loader yet

    Number::SetTextResourceLoader(&GermanStyleTexts);
    EXPECT_EQ(Number::GetDecimalPoint(), CKString(u","));
    EXPECT_EQ(Number::m_scsDecimalPoint, CKString(u","));
    EXPECT_EQ(Number(-1234.5).GetStringValue(1, kR, true, false, true), CKString(u"(1.234,5)"));
    EXPECT_EQ(Number(1234.5).GetStringValue(2, kR, false, false, true), CKString(u"+1234,50"));
    EXPECT_EQ(Number(-1234.5).GetStringValue(1, kR, true, false, false), CKString(u"-1,234.5"));  // resources not asked for

    // Parsing with the flag: the resources' separator first, then "." and ",".
    EXPECT_EQ(Number(CKString(u"12,5"), true).GetDoubleValue(), 12.5);
    EXPECT_EQ(Number(CKString(u"12.5"), true).GetDoubleValue(), 12.5);

    // A resource that is no single "%d" format is not used.
    Number::SetTextResourceLoader(&BrokenFormats);
    EXPECT_EQ(Number(-3).GetStringValue(0, kR, false, false, true), CKString(u"-3"));
    EXPECT_EQ(Number(3).GetStringValue(0, kR, false, false, true), CKString(u"3"));
    EXPECT_EQ(Number::GetDecimalPoint(), CKString(u"."));  // missing resource: the default
}

TEST(NumberCompare, EquivalenceAndOrder) {
    EXPECT_TRUE(Number(330.2).IsEquivalent(Number(330.4), 0, kR));
    EXPECT_FALSE(Number(330.2).IsEquivalent(Number(330.6), 0, kR));
    EXPECT_TRUE(Number(1.234).IsEquivalent(Number(1.2341), 3, kR));
    EXPECT_FALSE(Number(1.234).IsEquivalent(Number(1.2346), 3, kR));
    EXPECT_TRUE(Number(-2.5).IsEquivalent(Number(-3.0), 0, kR));

    EXPECT_LT(Number(1), Number(1.5));
    EXPECT_GT(Number(-1), Number(-1.5));
    EXPECT_EQ(Number(2), Number(2.0));
    EXPECT_NE(Number(2), Number(2.0000001));
    EXPECT_LE(Number(2), Number(2));
    EXPECT_GE(Number(3), Number(2));
}

// ---------------------------------------------------------------------------
// Dimension

// Whole thousandths of a millimetre: a value held in them comes back as it
// is (a negative zero as zero), any other is rounded half away from zero.
TEST(DimensionWholeThousandths, HeldAndConvertedValues) {
    struct Case {
        double value;
        Dimension::UnitsEnum units;
        double expected;
    };
    const Case cases[] = {
        {215900, Dimension::UNITS_1000THS_OF_MMS, 215900}, {-1250, Dimension::UNITS_1000THS_OF_MMS, -1250},
        {2.5, Dimension::UNITS_1000THS_OF_MMS, 3},         {-2.5, Dimension::UNITS_1000THS_OF_MMS, -3},
        {2.4, Dimension::UNITS_1000THS_OF_MMS, 2},         {9007199254740993.0, Dimension::UNITS_1000THS_OF_MMS, 9007199254740993.0},
        {215.9, Dimension::UNITS_MMS, 215900},             {8.5, Dimension::UNITS_INCHES, 215900},
        {0.0004, Dimension::UNITS_MMS, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dimension(c.value, c.units).GetWholeThousandthsOfMillimetres(), c.expected) << c.value;
    EXPECT_FALSE(std::signbit(Dimension(-0.0, Dimension::UNITS_1000THS_OF_MMS).GetWholeThousandthsOfMillimetres()));
    EXPECT_TRUE(std::isinf(
        Dimension(std::numeric_limits<double>::infinity(), Dimension::UNITS_1000THS_OF_MMS).GetWholeThousandthsOfMillimetres()));
}

TEST(DimensionUnits, Conversions) {
    using D = Dimension;
    struct Case {
        double value;
        D::UnitsEnum from;
        D::UnitsEnum to;
        double expected;
    };
    const Case cases[] = {
        {1, D::UNITS_INCHES, D::UNITS_1000THS_OF_MMS, 25400},
        {1, D::UNITS_INCHES, D::UNITS_MMS, 25.4},
        {1, D::UNITS_INCHES, D::UNITS_PTS, 72},
        {1, D::UNITS_INCHES, D::UNITS_DIUS, 96},
        {1, D::UNITS_PTS, D::UNITS_1000THS_OF_MMS, 352.77777777777777},
        {1, D::UNITS_DIUS, D::UNITS_1000THS_OF_MMS, 264.5833333333333},
        {72, D::UNITS_PTS, D::UNITS_10THS_OF_MMS, 254},
        {3302, D::UNITS_10THS_OF_MMS, D::UNITS_MMS, 330.2},
        {1000, D::UNITS_1000THS_OF_MMS, D::UNITS_MMS, 1},
        {10, D::UNITS_10THS_OF_PTS, D::UNITS_PTS, 1},
        {7200, D::UNITS_100THS_OF_PTS, D::UNITS_INCHES, 1},
        {960, D::UNITS_10THS_OF_DIUS, D::UNITS_INCHES, 1},
        {1, D::UNITS_10000THS_OF_INCHES, D::UNITS_1000THS_OF_MMS, 2.54},
        {850, D::UNITS_100THS_OF_INCHES, D::UNITS_100THS_OF_MMS, 21590},
        {85, D::UNITS_10THS_OF_INCHES, D::UNITS_1000THS_OF_INCHES, 8500},
        {-2, D::UNITS_MMS, D::UNITS_100THS_OF_MMS, -200},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Dimension(c.value, c.from).GetValue(c.to).GetDoubleValue(), c.expected)
            << c.value << " " << Dimension::GetDebugDisplayString(c.from).ToUtf8() << " to "
            << Dimension::GetDebugDisplayString(c.to).ToUtf8();
    }
}

TEST(DimensionUnits, DefaultAndAccessors) {
    const Dimension d;
    EXPECT_EQ(d.GetUnits(), Dimension::UNITS_100THS_OF_MMS);
    EXPECT_EQ(d.GetValue(Dimension::UNITS_INCHES).GetDoubleValue(), 0.0);

    Dimension e(Number(8.5), Dimension::UNITS_INCHES);
    EXPECT_EQ(e.GetDoubleValue(Dimension::UNITS_10THS_OF_MMS, 0, kR), 2159.0);
    EXPECT_EQ(e.GetValue(Dimension::UNITS_MMS, 0, kR).GetDoubleValue(), 216.0);
    EXPECT_EQ(e.GetStringValue(Dimension::UNITS_MMS, 2, kR, false, false), CKString(u"215.90"));
    EXPECT_EQ(e.GetStringValue(Dimension::UNITS_MMS, 2, kR, true, false), CKString(u"215.9"));
    EXPECT_EQ(e.GetStringValue(Dimension::UNITS_1000THS_OF_MMS, 0, kR, false, false), CKString(u"215900"));  // no groups

    EXPECT_EQ(e.GetDoubleValue(Dimension::UNITS_MMS, kR), 216.0);
    EXPECT_EQ(e.GetStringValue(Dimension::UNITS_MMS, 1, kR), CKString(u"215.9"));

    e.SetValue(Number(297), Dimension::UNITS_MMS);
    EXPECT_EQ(e.GetUnits(), Dimension::UNITS_MMS);
    EXPECT_EQ(e.GetDumpDisplayString(), CKString(u"297 [MMs]"));
    e.SetDoubleValue(2159, Dimension::UNITS_10000THS_OF_INCHES);
    EXPECT_EQ(e.GetUnits(), Dimension::UNITS_10000THS_OF_INCHES);
    EXPECT_EQ(e.GetDoubleValue(Dimension::UNITS_10000THS_OF_INCHES, kR), 2159.0);
    EXPECT_EQ(Dimension(215.9, Dimension::UNITS_MMS).GetDumpDisplayString(), CKString(u"215.9 [MMs]"));
}

TEST(DimensionUnits, DebugNames) {
    const char16_t* names[] = {u"[Inches]",     u"[10ths of Inches]", u"[100ths of Inches]", u"[1,000ths of Inches]",
                               u"[10,000ths of Inches]", u"[MMs]", u"[10ths of MMs]", u"[100ths of MMs]",
                               u"[1,000ths of MMs]", u"[Pts]", u"[10ths of Pts]", u"[100ths of Pts]", u"[DIUs]",
                               u"[10ths of DIUs]"};
    for (int u = 0; u < 14; ++u)
        EXPECT_EQ(Dimension::GetDebugDisplayString(Dimension::UnitsEnum(u)), CKString(names[u])) << u;
    EXPECT_EQ(Dimension::GetDebugDisplayString(Dimension::UnitsEnum(14)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(Dimension::GetDebugDisplayString(Dimension::UnitsEnum(-1)), CKString(u"UNKNOWN!"));
}

TEST(DimensionUnits, UnknownUnitsAreRejected) {
    EXPECT_THROW(Dimension(1.0, Dimension::UnitsEnum(14)), ExceptionInvalidArgument);
    Dimension d(1.0, Dimension::UNITS_MMS);
    EXPECT_THROW(d.GetValue(Dimension::UnitsEnum(99)), ExceptionInvalidArgument);
    EXPECT_THROW(d.SetValue(Number(2), Dimension::UnitsEnum(-3)), ExceptionInvalidArgument);
    EXPECT_EQ(d.GetUnits(), Dimension::UNITS_MMS);
}

TEST(DimensionCompare, AcrossUnits) {
    using D = Dimension;
    const D inch(1, D::UNITS_INCHES);
    EXPECT_EQ(inch, D(25.4, D::UNITS_MMS));
    EXPECT_EQ(inch, D(72, D::UNITS_PTS));
    EXPECT_EQ(inch, D(96, D::UNITS_DIUS));
    EXPECT_EQ(inch, D(2540, D::UNITS_100THS_OF_MMS));
    EXPECT_EQ(D(3302, D::UNITS_10THS_OF_MMS), D(330.2, D::UNITS_MMS));

    // Whole thousandths of a millimetre decide: 25400.4 is 25400, 25400.5 is 25401.
    EXPECT_EQ(inch, D(25.4004, D::UNITS_MMS));
    EXPECT_NE(inch, D(25.4005, D::UNITS_MMS));
    EXPECT_LT(inch, D(25.4005, D::UNITS_MMS));
    EXPECT_GT(D(25.4005, D::UNITS_MMS), inch);
    EXPECT_LE(inch, D(25.4004, D::UNITS_MMS));
    EXPECT_GE(inch, D(25.4004, D::UNITS_MMS));
    EXPECT_FALSE(inch < D(25.4004, D::UNITS_MMS));

    // Negative lengths round away from zero as well.
    EXPECT_LT(D(-0.0005, D::UNITS_MMS), D());
    EXPECT_EQ(D(-0.0004, D::UNITS_MMS), D());

    EXPECT_EQ(D(139.7, D::UNITS_MMS), D(5.5, D::UNITS_INCHES));
    EXPECT_FALSE(D(139.7, D::UNITS_MMS) < D(5.5, D::UNITS_INCHES));
}

TEST(DimensionCompare, IsEquivalent) {
    using D = Dimension;
    EXPECT_TRUE(D::IsEquivalent(D(3302, D::UNITS_10THS_OF_MMS), D(330.2, D::UNITS_MMS), D::UNITS_MMS, 0, kR));
    EXPECT_TRUE(D::IsEquivalent(D(330.2, D::UNITS_MMS), D(330.4, D::UNITS_MMS), D::UNITS_MMS, 0, kR));
    EXPECT_FALSE(D::IsEquivalent(D(330.2, D::UNITS_MMS), D(330.6, D::UNITS_MMS), D::UNITS_MMS, 0, kR));
    EXPECT_TRUE(D::IsEquivalent(D(8.5, D::UNITS_INCHES), D(215.9, D::UNITS_MMS), D::UNITS_100THS_OF_MMS, 0, kR));
    EXPECT_FALSE(D::IsEquivalent(D(330.2, D::UNITS_MMS), D(330.4, D::UNITS_MMS), D::UNITS_MMS, 1, kR));
    EXPECT_TRUE(D::IsEquivalent(D(612, D::UNITS_PTS), D(8.5, D::UNITS_INCHES), D::UNITS_PTS, 2, kR));

    // With a tolerance instead of decimal places: the difference in the units decides.
    EXPECT_TRUE(D::IsEquivalent(D(3302, D::UNITS_10THS_OF_MMS), D(330.2, D::UNITS_MMS), D::UNITS_MMS, kR));
    EXPECT_TRUE(D::IsEquivalent(D(330.2, D::UNITS_MMS), D(330.6, D::UNITS_MMS), D::UNITS_MMS, kR));
    EXPECT_TRUE(D::IsEquivalent(D(330.6, D::UNITS_MMS), D(330.2, D::UNITS_MMS), D::UNITS_MMS, kR));
    EXPECT_FALSE(D::IsEquivalent(D(330.2, D::UNITS_MMS), D(330.7, D::UNITS_MMS), D::UNITS_MMS, kR));
    EXPECT_FALSE(D::IsEquivalent(D(1, D::UNITS_INCHES), D(26, D::UNITS_MMS), D::UNITS_MMS, kR));
}

// ---------------------------------------------------------------------------
// DriverVersion

TEST(DriverVersionTest, PartsTextAndOrder) {
    const DriverVersion v(0x00050001u, 0x00020003u);
    EXPECT_EQ(v, DriverVersion(5, 1, 2, 3));
    EXPECT_EQ(v.GetVersionDisplayString(), CKString(u"5.1.2.3"));
    EXPECT_EQ(v.GetDumpDisplayString(), CKString(u"DriverVersion: 5.1.2.3"));
    EXPECT_EQ(DriverVersion(65535, 65535, 65535, 65535).GetVersionDisplayString(), CKString(u"65535.65535.65535.65535"));

    const DriverVersion none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetDumpDisplayString(), CKString(u"DriverVersion: none"));

    // Ordered part by part, most significant first.
    const DriverVersion ordered[] = {DriverVersion(), DriverVersion(1, 65535, 65535, 65535), DriverVersion(5125, 300, 0, 0),
                                     DriverVersion(5125, 300, 0, 1), DriverVersion(5125, 301, 0, 0),
                                     DriverVersion(5126, 0, 0, 0), DriverVersion(5130, 0, 0, 0)};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(ordered[i], ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
        EXPECT_NE(ordered[i], ordered[i + 1]) << i;
    }
    EXPECT_FALSE(gkoCurrentBuildDriverVersion.IsEmpty());
}

}  // namespace
