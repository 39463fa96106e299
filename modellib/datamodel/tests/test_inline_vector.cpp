// InlineVector copies: every pair of sizes around the inline room, for plain
// elements (copied as bytes) and for elements with a copy of their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modellib/datamodel/InlineVector.h"

namespace {

template <class T>
T Element(uint32_t i);
template <>
uint64_t Element<uint64_t>(uint32_t i)
{
    return 0x1000000000ull * i + 7;
}
template <>
std::string Element<std::string>(uint32_t i)
{
    return "element number " + std::to_string(i) + " long enough to live on the heap";
}

template <class T>
InlineVector<T, 3> Filled(uint32_t n, uint32_t first)
{
    InlineVector<T, 3> v;
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(Element<T>(first + i));
    return v;
}

template <class T>
void ExpectHolds(const InlineVector<T, 3>& v, uint32_t n, uint32_t first)
{
    ASSERT_EQ(v.size(), n);
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(v[i], Element<T>(first + i)) << i;
}

template <class T>
void CheckCopies()
{
    for (uint32_t from : {0u, 1u, 3u, 4u, 9u}) {
        for (uint32_t to : {0u, 2u, 3u, 5u, 12u}) {
            SCOPED_TRACE(testing::Message() << "from " << from << " over " << to);
            const InlineVector<T, 3> source = Filled<T>(from, 100);
            InlineVector<T, 3> target = Filled<T>(to, 500);
            target = source;
            ExpectHolds(target, from, 100);
            ExpectHolds(source, from, 100);
            // The copy is its own: growing it leaves the source as it was.
            target.push_back(Element<T>(999));
            ExpectHolds(source, from, 100);
            EXPECT_EQ(target.back(), Element<T>(999));
            const InlineVector<T, 3> constructed(source);
            ExpectHolds(constructed, from, 100);
        }
        InlineVector<T, 3> self = Filled<T>(from, 40);
        const InlineVector<T, 3>& alias = self;
        self = alias;
        ExpectHolds(self, from, 40);
    }
}

TEST(InlineVector, PlainElementsCopyAtEverySize)
{
    CheckCopies<uint64_t>();
}

TEST(InlineVector, ElementsWithTheirOwnCopyCopyAtEverySize)
{
    CheckCopies<std::string>();
}

}  // namespace
