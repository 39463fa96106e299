// Per-thread storage: one object per thread, the pools, the constant caches,
// the context-set cache, thread exit and unload.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ValueDictionary.h"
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

// The dictionaries of the calling thread, by kind.
struct ThreadDictionaries {
    FeatureDictionary* feature;
    ValueDictionary* value;
    CapabilityDictionary* capability;
};
ThreadDictionaries CallingThreadDictionaries()
{
    return {&FeatureId::GetFeatureDictionaryInstance(), &ValueId::GetValueDictionaryInstance(),
            &CapabilityId::GetCapabilityDictionaryInstance()};
}

FeatureId MakeRunTimeFeature(const CKString& name)
{
    return FeatureId::CreateNewFeature(name, AttributeValueKinds::AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
                                       E_IS_CPSS_DEFINED, E_REQUIRED_NEVER, E_IMMUTABLE_MAYBE, E_NOT_STATUS,
                                       E_KPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION,
                                       E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                                       E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
                                       E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
                                       E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
                                       CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), FEATURE_ANY, nullptr);
}

// A thread that ends leaves its dictionaries, as built, to the next thread;
// identifiers made on the first thread still read their entries there and are
// freed there.
TEST(CoreDllPerThreadStorage, DictionariesAsBuiltServeTheNextThread)
{
    ThreadDictionaries left{};
    FeatureId* madeThere = nullptr;
    OnNewThread([&] {
        left = CallingThreadDictionaries();
        madeThere = new FeatureId(FEATURE_JOB_LEVEL);
        EXPECT_EQ(madeThere->GetUniqueName(), FeatureId(FEATURE_JOB_LEVEL).GetUniqueName());
        // The indexes made on use.
        EXPECT_NE(left.value->FindEntryByName(tagFeatureEnum(168), u"na-letter"), nullptr);
        EXPECT_TRUE(left.feature->DoesFeatureNameExist(madeThere->GetUniqueName()));
    });
    OnNewThread([&] {
        const ThreadDictionaries taken = CallingThreadDictionaries();
        EXPECT_EQ(taken.feature, left.feature);
        EXPECT_EQ(taken.value, left.value);
        EXPECT_EQ(taken.capability, left.capability);
        EXPECT_EQ(taken.feature->GetNumberOfEntries(), 1275u);
        const FeatureId fresh(FEATURE_JOB_LEVEL);
        EXPECT_EQ(madeThere->GetUniqueName(), fresh.GetUniqueName());
        EXPECT_EQ(madeThere->GetSyntax(), fresh.GetSyntax());
        delete madeThere;
        // As a new dictionary: its name index is made after a change of the
        // entry's owners and holds it (an index kept from the thread before
        // would not follow the change).
        const ValueDictionaryEntry& letter = taken.value->GetEntry(tagValueEnum(6430));
        ValueDictionaryEntry replacement(letter);
        FeatureIdList features(letter.GetFeatures());
        features.AddFeature(tagFeatureEnum(46));
        replacement.SetFeatures(features);
        taken.value->UpdateEntry(letter, replacement);
        EXPECT_EQ(taken.value->FindEntryByName(tagFeatureEnum(46), u"na-letter"), &letter);
    });
    // Changed there: the thread after finds the entry as loaded again.
    OnNewThread([&] {
        ValueDictionary& next = ValueId::GetValueDictionaryInstance();
        EXPECT_EQ(next.FindEntryByName(tagFeatureEnum(46), u"na-letter"), nullptr);
        EXPECT_FALSE(next.GetEntry(tagValueEnum(6430)).GetFeatures().IsFeatureInList(FeatureId(tagFeatureEnum(46))));
        EXPECT_EQ(next.FindEntryByName(tagFeatureEnum(168), u"na-letter"), &next.GetEntry(tagValueEnum(6430)));
    });
}

// A value dictionary that a thread changed is put back as built for the next
// thread: the values made there, the owners added there and the display
// strings changed there are not seen there; the ids the first thread made
// read their entries there while it lives, and the next thread makes the
// same run-time value again under the same number.
TEST(CoreDllPerThreadStorage, ChangedValueDictionaryIsPutBackForTheNextThread)
{
    const CKString name(u"per-thread-put-back-value");
    const FeatureId media(tagFeatureEnum(46));
    ValueDictionary* first = nullptr;
    size_t built = 0;
    CKString loadedDisplay;
    uint32_t loadedOwners = 0;
    tagValueEnum madeEnum = VALUE_ANY;
    OnNewThread([&] {
        ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
        first = &dictionary;
        built = dictionary.GetNumberOfEntries();
        const ValueId letter(tagValueEnum(6430));
        loadedDisplay = letter.GetDisplayString();
        loadedOwners = letter.GetAssociatedFeatures().GetNumberOfFeatures();
        letter.ChangeAssociatedDisplayString(CKString(u"Letter, changed"));
        const ValueId made = ValueId::CreateNewValue(media, name, VALUE_ANY);
        madeEnum = made.GetValueEnum();
        ValueId::AssociateFeatureWithValues(media, {&dictionary.GetEntry(tagValueEnum(6430))});
        EXPECT_FALSE(dictionary.IsAsBuilt());
        EXPECT_EQ(made.GetValueName(), name);
        EXPECT_EQ(dictionary.FindEntryByName(tagFeatureEnum(46), name.View()), &dictionary.GetEntry(madeEnum));
        EXPECT_EQ(letter.GetDisplayString(), CKString(u"Letter, changed"));
        EXPECT_EQ(&dictionary.GetEntryByName(media, CKString(u"na-letter")), &dictionary.GetEntry(tagValueEnum(6430)));
    });
    OnNewThread([&] {
        ValueDictionary& next = ValueId::GetValueDictionaryInstance();
        EXPECT_EQ(&next, first);  // taken over, not built again
        EXPECT_TRUE(next.IsAsBuilt());
        EXPECT_EQ(next.GetNumberOfEntries(), built);
        EXPECT_EQ(next.FindEntry(madeEnum), nullptr);
        EXPECT_FALSE(next.DoesValueNameExist(media, name));
        const ValueDictionaryEntry& letter = next.GetEntry(tagValueEnum(6430));
        EXPECT_EQ(letter.GetDisplayString(), loadedDisplay);
        EXPECT_EQ(letter.GetFeatures().GetNumberOfFeatures(), loadedOwners);
        EXPECT_EQ(next.FindEntryByName(tagFeatureEnum(46), u"na-letter"), nullptr);
        if (next.HasValuesForFeature(tagFeatureEnum(46))) {
            for (const ValueDictionaryEntry* entry : next.GetEntriesForFeature(tagFeatureEnum(46)))
                EXPECT_NE(entry, &letter);
        }
        // Made anew here, under the number the process gave it.
        ValueId again;
        ASSERT_NO_THROW(again = ValueId::CreateNewValue(media, name, VALUE_ANY));
        EXPECT_EQ(again.GetValueEnum(), madeEnum);
        EXPECT_EQ(again.GetValueName(), name);
    });
    // What the second thread made goes with its end too.
    OnNewThread([&] {
        ValueDictionary& next = ValueId::GetValueDictionaryInstance();
        EXPECT_EQ(next.FindEntry(madeEnum), nullptr);
        EXPECT_EQ(next.GetNumberOfEntries(), built);
    });
}

// A dictionary that took an entry at run time is not left: the next thread
// never sees what another thread added, and starts from the generated rows.
TEST(CoreDllPerThreadStorage, DictionaryWithRunTimeEntriesIsNotLeft)
{
    const CKString name(u"per-thread-left-dictionary-feature");
    size_t built = 0;
    FeatureDictionary* altered = nullptr;
    OnNewThread([&] {
        built = FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries();
        MakeRunTimeFeature(name);
        altered = &FeatureId::GetFeatureDictionaryInstance();
        EXPECT_TRUE(altered->DoesFeatureNameExist(name));
        EXPECT_FALSE(altered->IsAsBuilt());
    });
    OnNewThread([&] {
        FeatureDictionary& next = FeatureId::GetFeatureDictionaryInstance();
        EXPECT_TRUE(next.IsAsBuilt());
        EXPECT_FALSE(next.DoesFeatureNameExist(name));
        EXPECT_EQ(next.GetNumberOfEntries(), built);
        // The feature made there is made anew here.
        EXPECT_NO_THROW(MakeRunTimeFeature(name));
        EXPECT_TRUE(next.DoesFeatureNameExist(name));
    });
}

// The interned entries of a thread that ends serve the next thread when the
// first thread's table was their only holder; a copy kept elsewhere keeps
// them from being left. Each entry is what its key stands for.
TEST(CoreDllPerThreadStorage, InternedEntriesHeldOnlyByTheTableServeTheNextThread)
{
    const uint64_t sides = SettingIdWithContext::GetComparisonKey(FeatureId(FEATURE_SIDES));
    const uint64_t item = SettingIdWithContext::GetComparisonKey(ListOfValuesItemId(0));
    const uint64_t capability =
        SettingIdWithContext::GetComparisonKey(CapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES));
    struct Seen {
        const AttributeId* sides;
        const AttributeId* item;
        const AttributeId* capability;
    };
    auto intern = [&] {
        return Seen{SettingIdWithContext::InternedEntry(sides).get(), SettingIdWithContext::InternedEntry(item).get(),
                    SettingIdWithContext::InternedEntry(capability).get()};
    };
    Seen first{};
    OnNewThread([&] { first = intern(); });
    Seen second{};
    SettingIdWithContext::EntryPtr kept;
    OnNewThread([&] {
        second = intern();
        EXPECT_TRUE(second.sides->IsEqual(FeatureId(FEATURE_SIDES)));
        EXPECT_TRUE(second.item->IsEqual(ListOfValuesItemId(0)));
        EXPECT_TRUE(second.capability->IsEqual(CapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES)));
        EXPECT_EQ(SettingIdWithContext::GetComparisonKey(*second.sides), sides);
        kept = SettingIdWithContext::InternedEntry(sides);  // a holder besides the table
    });
    EXPECT_EQ(second.sides, first.sides);
    EXPECT_EQ(second.item, first.item);
    EXPECT_EQ(second.capability, first.capability);
    Seen third{};
    OnNewThread([&] { third = intern(); });
    EXPECT_NE(third.sides, kept.get());
    EXPECT_TRUE(third.sides->IsEqual(*kept));
    kept.Reset();
}

// Threads that start together after one has ended: one may take the left
// dictionaries, the others build their own; no two threads share one.
TEST(CoreDllPerThreadStorage, LeftDictionariesGoToOneThreadAtATime)
{
    OnNewThread([] {
        CallingThreadDictionaries();
        SettingIdWithContext::InternedEntry(SettingIdWithContext::GetComparisonKey(FeatureId(FEATURE_SIDES)));
    });
    constexpr int kThreads = 4;
    std::latch holding(kThreads);
    ThreadDictionaries seen[kThreads] = {};
    const AttributeId* interned[kThreads] = {};
    const uint64_t sides = SettingIdWithContext::GetComparisonKey(FeatureId(FEATURE_SIDES));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            seen[i] = CallingThreadDictionaries();
            interned[i] = SettingIdWithContext::InternedEntry(sides).get();
            EXPECT_EQ(seen[i].feature->GetNumberOfEntries(), 1275u);
            EXPECT_TRUE(FeatureId(FEATURE_JOB_LEVEL).GetUniqueName().GetLength() > 0);
            holding.arrive_and_wait();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        for (int j = i + 1; j < kThreads; ++j) {
            EXPECT_NE(seen[i].feature, seen[j].feature);
            EXPECT_NE(seen[i].value, seen[j].value);
            EXPECT_NE(seen[i].capability, seen[j].capability);
            EXPECT_NE(interned[i], interned[j]);
        }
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
