// The per-thread caches and CKovraVector.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "toolbox/core/CKovraVector.h"
#include "toolbox/core/GlobalCaches.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

namespace {
// Wraps a brace list in a temporary vector, so expected contents can be written in place and
// compared by value.
ByteBuffer Bytes(std::initializer_list<uint8_t> b) { return ByteBuffer(std::vector<uint8_t>(b)); }
// The bytes an entry is made from; lookups compare them.
const uint8_t kBlockA[] = {0x10, 0x20, 0x30, 0x40};
// Differs from kBlockA in the last byte alone, 0x41 against 0x40, so a lookup that compared just
// the first bytes would take one block for the other.
const uint8_t kBlockB[] = {0x10, 0x20, 0x30, 0x41};
// sizeof gives 4 here because kBlockA is an array at this point; applied to a pointer it would
// give the pointer's size.
const KDevmodeVerifiedBytes kA{kBlockA, sizeof kBlockA};
const KDevmodeVerifiedBytes kB{kBlockB, sizeof kBlockB};
}  // namespace

TEST(GlobalCaches, PropertyBagEntriesAreSeenOnlyOnTheirThread) {
    KDevmodePropertyBagList list;
    list.push_back({7, SharedPtr<ByteBuffer>(new ByteBuffer(Bytes({1, 2, 3})))});
    list.push_back({9, SharedPtr<ByteBuffer>(new ByteBuffer(Bytes({4})))});
    GlobalCaches::AddKDevmodePropertyBagCacheEntry(0xCAFEF00Du, kA, list);

    KDevmodePropertyBagList found;
    ASSERT_TRUE(GlobalCaches::CheckKDevmodePropertyBagCache(0xCAFEF00Du, kA, found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, 7);
    EXPECT_EQ(*found[0].second, Bytes({1, 2, 3}));
    // Equal bytes would also pass with a deep copy. This shows that a hit hands out the very
    // buffer that was added.
    EXPECT_TRUE(found[0].second.SharesBlockWith(list[0].second));

    // Starts with one element, so the size checks after the misses show that a failed lookup
    // neither clears nor fills the caller's list.
    KDevmodePropertyBagList untouched{{1, SharedPtr<ByteBuffer>()}};
    EXPECT_FALSE(GlobalCaches::CheckKDevmodePropertyBagCache(0x1234u, kA, untouched));
    EXPECT_EQ(untouched.size(), 1u);
    // The same CRC over other bytes (a forged block) misses.
    EXPECT_FALSE(GlobalCaches::CheckKDevmodePropertyBagCache(0xCAFEF00Du, kB, untouched));
    // The right bytes but a length of 3 instead of 4: a prefix of the stored block is not a match.
    EXPECT_FALSE(GlobalCaches::CheckKDevmodePropertyBagCache(0xCAFEF00Du, KDevmodeVerifiedBytes{kBlockA, 3}, untouched));
    EXPECT_EQ(untouched.size(), 1u);

    // Starts as true so that the test fails if the lookup in the thread doesn't set it. The join
    // comes before the read, so the captured variable needs no lock.
    bool seenElsewhere = true;
    std::thread([&] {
        KDevmodePropertyBagList other;
        seenElsewhere = GlobalCaches::CheckKDevmodePropertyBagCache(0xCAFEF00Du, kA, other);
    }).join();
    EXPECT_FALSE(seenElsewhere);
}

TEST(GlobalCaches, PropertyBagCacheDropsItsOldestEntriesWhenFull) {
    KDevmodePropertyBagCache& cache = UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache();
    // Tests that ran earlier on this thread may have left entries here. They would shift the count
    // at which the first entry falls out.
    cache.Clear();
    // Five more than the cache holds: adding CRCs 1 to n pushes out 1 to 5, which makes 6 the
    // oldest entry left. The checks below sit on both sides of that border.
    const uint32_t n = static_cast<uint32_t>(KDevmodePropertyBagCache::kMaximumEntries) + 5;
    for (uint32_t crc = 1; crc <= n; ++crc)
        GlobalCaches::AddKDevmodePropertyBagCacheEntry(crc, kA, KDevmodePropertyBagList{});
    EXPECT_EQ(cache.GetSize(), KDevmodePropertyBagCache::kMaximumEntries);
    KDevmodePropertyBagList out;
    EXPECT_FALSE(GlobalCaches::CheckKDevmodePropertyBagCache(1, kA, out));
    EXPECT_FALSE(GlobalCaches::CheckKDevmodePropertyBagCache(5, kA, out));
    EXPECT_TRUE(GlobalCaches::CheckKDevmodePropertyBagCache(6, kA, out));
    EXPECT_TRUE(GlobalCaches::CheckKDevmodePropertyBagCache(n, kA, out));
    cache.Clear();
}

namespace {
// Stands in for an attribute list of the higher layer.
struct FakeAttributeList {
    std::vector<int> items;
};
struct OtherList {
    int x = 0;
};
}  // namespace

TEST(GlobalCaches, AttributeListCacheKeysOnNameSpaceAndCrcAndKeepsCopies) {
    FakeAttributeList stored{{1, 2, 3}};
    // The cache name goes in as a label. Lookups are made by name space, CRC and bytes and don't
    // pass it.
    GlobalCaches::AddKDevmodeAttributeBytesIndexedListCacheEntry(CKString(u"KDevmodeDocPropABILCache"), 1, 0xABCu, kA,
                                                                 stored);
    stored.items.push_back(4);  // the cache holds its own copy

    FakeAttributeList out;
    ASSERT_TRUE(GlobalCaches::CheckKDevmodeAttributeBytesIndexedListCache(1, 0xABCu, kA, out));
    EXPECT_EQ(out.items, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(GlobalCaches::CheckKDevmodeAttributeBytesIndexedListCache(3, 0xABCu, kA, out));  // other name space
    EXPECT_FALSE(GlobalCaches::CheckKDevmodeAttributeBytesIndexedListCache(1, 0xABDu, kA, out));  // other CRC
    EXPECT_FALSE(GlobalCaches::CheckKDevmodeAttributeBytesIndexedListCache(1, 0xABCu, kB, out));  // other bytes
    // The key matches in full here, so the miss comes from the type of the list alone. Without
    // that check the stored object would be read as a type it doesn't have.
    OtherList wrongType;
    EXPECT_FALSE(GlobalCaches::CheckKDevmodeAttributeBytesIndexedListCache(1, 0xABCu, kA, wrongType));

    // Goes to this thread's cache directly, because the name stored with an entry isn't among the
    // results of the Check call.
    const auto* entry = UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Find(1, 0xABCu, kA);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_csCacheName, CKString(u"KDevmodeDocPropABILCache"));
}

TEST(GlobalCaches, HalftonesAreCopiedInAndOutByName) {
    PCLHalftonesCacheEntry halftone{SIZE{8, 4}, Bytes({0x10, 0x20})};
    GlobalCaches::AddPCLHalftonesCacheEntry(CKString(u"Photo"), halftone);
    GlobalCaches::AddPCLHalftonesCacheEntry(CKString(u"Photo_TRC"), PCLHalftonesCacheEntry{SIZE{16, 16}, Bytes({1})});
    // Emptied after the add; the lookup below still finds both bytes, so the entry has its own
    // buffer.
    halftone.second.clear();

    PCLHalftonesCacheEntry out{SIZE{0, 0}, ByteBuffer()};
    ASSERT_TRUE(GlobalCaches::CheckPCLHalftonesCache(CKString(u"Photo"), out));
    EXPECT_EQ(out.first.cx, 8);
    EXPECT_EQ(out.first.cy, 4);
    EXPECT_EQ(out.second, Bytes({0x10, 0x20}));
    // Uses the same out value again: a hit replaces the size and bytes that the lookup before it
    // left there.
    ASSERT_TRUE(GlobalCaches::CheckPCLHalftonesCache(CKString(u"Photo_TRC"), out));
    EXPECT_EQ(out.first.cx, 16);
    EXPECT_FALSE(GlobalCaches::CheckPCLHalftonesCache(CKString(u"photo"), out));  // names are exact

    bool seenElsewhere = true;
    std::thread([&] {
        PCLHalftonesCacheEntry other;
        seenElsewhere = GlobalCaches::CheckPCLHalftonesCache(CKString(u"Photo"), other);
    }).join();
    EXPECT_FALSE(seenElsewhere);
}

TEST(CKovraVector, PositionsAreChecked) {
    CKovraVector<int*> v;
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(v.Add(&a), 0);
    EXPECT_EQ(v.Add(&c), 1);
    // Moves &c from position 1 to 2, which is where Find locates it below. Find is given an
    // address, as the elements are pointers.
    EXPECT_EQ(v.InsertAt(1, &b), 1);
    ASSERT_EQ(v.GetSize(), 3);
    EXPECT_EQ(*v[1], 2);
    EXPECT_EQ(v.Find(&c), 2);
    v.RemoveAt(0);
    EXPECT_EQ(v.GetAt(0), &b);
    EXPECT_EQ(v.InsertAt(v.GetSize(), &a), 2);  // at the end is allowed

    // With three elements, positions 0 to 2 can be read or removed, while an insertion also
    // accepts 3, the position just past the last element.
    EXPECT_THROW(v.GetAt(3), ExceptionIndexOutOfBounds);
    EXPECT_THROW(v[-1], ExceptionIndexOutOfBounds);
    EXPECT_THROW(v.RemoveAt(3), ExceptionIndexOutOfBounds);
    EXPECT_THROW(v.InsertAt(5, &a), ExceptionIndexOutOfBounds);
    v.RemoveAll();
    EXPECT_TRUE(v.IsEmpty());
}
