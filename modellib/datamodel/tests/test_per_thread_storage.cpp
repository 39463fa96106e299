// Per-thread storage: one object per thread, the pools, the constant caches,
// the context-set cache, thread exit and unload.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/datamodel/ValueId.h"

using namespace DataModelIds;

namespace {

template <class F>
void OnNewThread(F&& work)
{
    std::thread thread(std::forward<F>(work));
    thread.join();
}

TEST(CoreDllPerThreadStorage, OneObjectPerThread)
{
    CoreDllPerThreadStorage& mine = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    EXPECT_EQ(&CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), &mine);
    const size_t before = CoreDllPerThreadStorage::GetAllocatedObjectCount();
    CoreDllPerThreadStorage* theirs = nullptr;
    size_t during = 0;
    OnNewThread([&] {
        theirs = &CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
        during = CoreDllPerThreadStorage::GetAllocatedObjectCount();
        EXPECT_NE(theirs->GetSerial(), mine.GetSerial());
    });
    EXPECT_NE(theirs, &mine);
    EXPECT_EQ(during, before + 1);
    // The thread's exit released its object.
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), before);
}

TEST(CoreDllPerThreadStorage, PooledObjectsComeFromTheThreadsPoolOfTheirName)
{
    CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    delete new FeatureId(FEATURE_SIDES);
    FixedBlockSizeMemoryPool* pool = storage.GetPoolIfCreated(E_POOL_FEATURE_ID);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(std::u16string_view(pool->GetName()), u"FeatureId");
    EXPECT_EQ(pool->GetRefillCount(), 400u);
    const uint64_t allocations = pool->GetStatistics().m_uAllocations;
    std::unique_ptr<AttributeId> ids[3] = {FeatureId(FEATURE_SIDES).Clone(), FeatureId().Clone(), FeatureId().Clone()};
    EXPECT_EQ(pool->GetStatistics().m_uAllocations, allocations + 3);
    EXPECT_EQ(std::u16string_view(storage.GetPool(E_POOL_VALUE_DICTIONARY_ENTRY, sizeof(ValueDictionaryEntry)).GetName()),
              u"ValueDictionaryEntry");
}

TEST(CoreDllPerThreadStorage, ConstantIdentifiers)
{
    const FeatureId& jobLevel = FeatureId::GetConstantFeatureId(tagFeatureEnum(46));
    EXPECT_EQ(jobLevel.GetFeatureEnum(), FEATURE_JOB_LEVEL);
    EXPECT_EQ(&FeatureId::GetConstantFeatureId(tagFeatureEnum(46)), &jobLevel);
    EXPECT_EQ(&FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL), &jobLevel);
    for (tagFeatureEnum listed : CoreDllPerThreadStorage::kConstantFeatureEnums) {
        const FeatureId& constant = FeatureId::GetConstantFeatureId(listed);
        EXPECT_EQ(constant.GetFeatureEnum(), listed);
        EXPECT_EQ(&FeatureId::GetConstantFeatureId(listed), &constant);
    }
    const CapabilityId& fallback = CapabilityId::GetConstantCapabilityId(tagFeatureEnum(162), CAPTYPE_INT_RANGE);
    EXPECT_EQ(fallback, CapabilityId(FEATURE_JOB_LEVEL, CAPTYPE_SUPPORTED_FEATURES));
    const CapabilityId& listed = CapabilityId::GetConstantCapabilityId(tagFeatureEnum(162), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(listed, CapabilityId(tagFeatureEnum(162), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_EQ(&CapabilityId::GetConstantCapabilityId(tagFeatureEnum(162), CAPTYPE_SUPPORTED_VALUES), &listed);
}

struct FakeContextSet {
    int number;
};

TEST(CoreDllPerThreadStorage, ContextSetCacheKeepsTheFirstValue)
{
    OnNewThread([] {
        CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
        EXPECT_FALSE(storage.GetCachedContextSet<FakeContextSet>(917));
        storage.SetCachedContextSet(917, SharedPtr<FakeContextSet>(new FakeContextSet{1}));
        storage.SetCachedContextSet(917, SharedPtr<FakeContextSet>(new FakeContextSet{2}));
        SharedPtr<FakeContextSet> cached = storage.GetCachedContextSet<FakeContextSet>(917);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->number, 1);
        EXPECT_EQ(cached.GetReferenceCount(), 2);
    });
}

TEST(CoreDllPerThreadStorage, BlockFreedOnAnotherThreadAfterItsThreadEnded)
{
    FeatureId* made = nullptr;
    ValueDictionaryEntry* entry = nullptr;
    OnNewThread([&] {
        made = new FeatureId(FEATURE_SIDES);
        EXPECT_EQ(made->GetUniqueName(), CKString(u"sides"));
        entry = new ValueDictionaryEntry(tagValueEnum(11034 + 500), FeatureIdList(FEATURE_SIDES),
                                         AttributeValueKinds::AVTE_OPTION, CKString(u"x"));
    });
    OnNewThread([&] {
        // The identifier's entry belonged to the ended thread: it is looked
        // up again in this thread's dictionary.
        EXPECT_EQ(made->GetUniqueName(), CKString(u"sides"));
        delete made;
        delete entry;
        FixedBlockSizeMemoryPool* pool =
            CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetPoolIfCreated(E_POOL_FEATURE_ID);
        ASSERT_NE(pool, nullptr);
        EXPECT_GE(pool->GetStatistics().m_uReturns, 1u);
    });
}

TEST(CoreDllPerThreadStorage, DictionaryBuiltOncePerThread)
{
    FeatureDictionary* mine = &FeatureId::GetFeatureDictionaryInstance();
    EXPECT_EQ(&FeatureId::GetFeatureDictionaryInstance(), mine);
    OnNewThread([&] {
        FeatureDictionary& theirs = FeatureId::GetFeatureDictionaryInstance();
        EXPECT_NE(&theirs, mine);
        EXPECT_EQ(theirs.GetNumberOfEntries(), 1275u);
    });
}

// Unload with live threads: every object freed, the slot given back, and a
// second unload does nothing. In a child process, as it ends the data model.
TEST(CoreDllPerThreadStorageDeathTest, UnloadFreesTheObjectsOfLiveThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::latch ready(3);
            std::latch release(1);
            std::vector<std::thread> threads;
            for (int i = 0; i < 3; ++i) {
                threads.emplace_back([&] {
                    FeatureId(FEATURE_SIDES).GetUniqueName();
                    ready.count_down();
                    release.wait();
                });
            }
            ready.wait();
            const bool three = CoreDllPerThreadStorage::GetAllocatedObjectCount() >= 3;
            CoreDllPerThreadStorage::CleanUpDueToProcessDetach();
            const bool empty = CoreDllPerThreadStorage::GetAllocatedObjectCount() == 0;
            const bool released = !CoreDllPerThreadStorage::IsInitialized();
            CoreDllPerThreadStorage::CleanUpDueToProcessDetach();
            release.count_down();
            for (std::thread& thread : threads)
                thread.join();
            std::_Exit(three && empty && released ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
