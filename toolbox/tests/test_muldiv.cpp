// MulDiv: rounding half away from zero in both signs, the 64-bit
// intermediate, and -1 for a zero divisor or a result beyond 32 bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "toolbox/core/MulDiv.h"

TEST(MulDiv, RoundsHalfAwayFromZeroWithAWideIntermediate)
{
    struct Case {
        int32_t number, numerator, denominator, expected;
    } const cases[] = {
        {210000, 100, 215900, 97},    // A4 width on Letter width
        {297000, 100, 279400, 106},
        {5, 1, 2, 3},                 // half rounds up
        {-5, 1, 2, -3},               // and away from zero below it
        {5, -1, 2, -3},
        {-5, -1, -2, -3},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {2000000000, 2000000000, 4000000000 / 4, -1},  // too large for 32 bits
        {2000000000, 3, 4, 1500000000},                // product past 32 bits
        {std::numeric_limits<int32_t>::min(), 1, 1, std::numeric_limits<int32_t>::min()},
        {0, 100, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MulDiv(c.number, c.numerator, c.denominator))
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(MulDiv, ZeroDivisorGivesMinusOne)
{
    EXPECT_EQ(-1, MulDiv(210000, 100, 0));
    EXPECT_EQ(-1, MulDiv(0, 0, 0));
}
