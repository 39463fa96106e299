// InlineVector copies: every pair of sizes around the inline room, for plain
// elements (copied as bytes) and for elements with a copy of their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modellib/datamodel/InlineVector.h"
#include "toolbox/core/MemoryPool.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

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

// The room a vector grows into is a block of the thread's pool of its
// size, given back to that pool (with the size it was taken at) when the
// vector grows again or goes; a move hands the block over.
TEST(InlineVector, HeapRoomComesFromAndGoesBackToTheThreadsPool)
{
    FixedBlockSizeMemoryPool* const pool48 = UtilitiesDllPerThreadStorage::GetMemoryPool(48);
    FixedBlockSizeMemoryPool* const pool96 = UtilitiesDllPerThreadStorage::GetMemoryPool(96);
    ASSERT_TRUE(pool48 && pool96);
    // A free block in each, so that taking one does not refill the pool.
    UtilitiesDllPerThreadStorage::ReturnPooledBlock(UtilitiesDllPerThreadStorage::AllocatePooledBlock(48), 48);
    UtilitiesDllPerThreadStorage::ReturnPooledBlock(UtilitiesDllPerThreadStorage::AllocatePooledBlock(96), 96);
    const size_t free48 = pool48->GetFreeBlockCount();
    const size_t free96 = pool96->GetFreeBlockCount();
    ASSERT_GT(free48, 0u);
    ASSERT_GT(free96, 0u);
    {
        InlineVector<uint64_t, 3> v = Filled<uint64_t>(4, 10);  // room for 6: 48 bytes
        EXPECT_EQ(pool48->GetFreeBlockCount(), free48 - 1);
        for (uint32_t i = 4; i < 7; ++i)
            v.push_back(Element<uint64_t>(10 + i));  // room for 12: 96 bytes
        EXPECT_EQ(pool48->GetFreeBlockCount(), free48);
        EXPECT_EQ(pool96->GetFreeBlockCount(), free96 - 1);
        InlineVector<uint64_t, 3> moved(std::move(v));
        EXPECT_EQ(pool96->GetFreeBlockCount(), free96 - 1);
        ExpectHolds(moved, 7, 10);
    }
    EXPECT_EQ(pool96->GetFreeBlockCount(), free96);
}

// Elements more aligned than a pointer live in blocks of their alignment.
TEST(InlineVector, OverAlignedElementsKeepTheirAlignmentOnTheHeap)
{
    struct alignas(32) Wide {
        uint64_t value;
    };
    std::vector<InlineVector<Wide, 1>> vectors(8);
    for (InlineVector<Wide, 1>& v : vectors) {
        for (uint64_t i = 0; i < 3; ++i)
            v.push_back(Wide{i});
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % alignof(Wide), 0u);
        EXPECT_EQ(v[2].value, 2u);
    }
}

}  // namespace
