// Threads: each builds its own dictionaries; identifiers move between
// threads and outlive the thread that made them; run-time features and
// values get one number per name in the process.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

namespace {

// Apart from the name and the number, all properties are fixed, so calls differ only in what these
// tests examine. With FEATURE_ANY no particular number is asked for. The feature is entered in the
// dictionary of the calling thread, so a second call with the same name on one thread throws.
FeatureId MakeFeature(const CKString& name, tagFeatureEnum requested = FEATURE_ANY)
{
    return FeatureId::CreateNewFeature(name, AV::AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, E_IS_CPSS_DEFINED,
                                       E_REQUIRED_NEVER, E_IMMUTABLE_MAYBE, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION,
                                       E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION,
                                       E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                                       E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
                                       E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
                                       E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
                                       CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), requested, nullptr);
}

TEST(CrossThread, ThreadsExchangeIdentifiersAndEachReadsItsOwnDictionary)
{
    std::unique_ptr<FeatureId> fromA;
    std::unique_ptr<CapabilityId> capabilityFromA;
    FeatureDictionary* dictionaryA = nullptr;
    std::latch made(1);
    // Keeps thread A, and with it A's dictionary, alive until B has finished reading. Without it A
    // could end early, and comparing the two dictionary addresses would prove nothing.
    std::latch readByB(1);
    std::thread a([&] {
        fromA = std::make_unique<FeatureId>(CKString(u"media-col"));
        capabilityFromA = std::make_unique<CapabilityId>(tagFeatureEnum(151), CAPTYPE_SUPPORTED_VALUES);
        EXPECT_EQ(capabilityFromA->GetUniqueName(), CKString(u"adjust-bw-darkness-mode-supported"));
        dictionaryA = &FeatureId::GetFeatureDictionaryInstance();
        // The count-down also publishes the plain pointers written above: B reads them only after
        // its wait returns, so they need no lock.
        made.count_down();
        readByB.wait();
    });
    std::thread b([&] {
        made.wait();
        EXPECT_NE(&FeatureId::GetFeatureDictionaryInstance(), dictionaryA);
        // The copy carries A's entry pointer; B reads its own entry.
        const FeatureId copy(*fromA);
        // The entry is found through the dictionary of the reading thread, so the copy made from
        // A's identifier must lead to B's entry for the same number.
        EXPECT_EQ(&copy.GetFeatureDictionaryEntry(), FeatureId::GetFeatureDictionaryInstance().FindEntry(copy.GetFeatureEnum()));
        EXPECT_EQ(copy.GetUniqueName(), CKString(u"media-col"));
        EXPECT_EQ(capabilityFromA->GetUniqueName(), CKString(u"adjust-bw-darkness-mode-supported"));
        EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(FeatureId(tagFeatureEnum(151)), CAPTYPE_SUPPORTED_VALUES));
        readByB.count_down();
    });
    a.join();
    b.join();
    // A has ended and its dictionaries are gone; its identifiers still work here.
    EXPECT_EQ(fromA->GetUniqueName(), CKString(u"media-col"));
    EXPECT_EQ(capabilityFromA->GetSyntax(), AV::AVTE_OPTION);
    // Destroying the identifiers here, after their thread has ended, is part of the test: their
    // destructors must not need A's dictionaries.
    fromA.reset();
    capabilityFromA.reset();
}

TEST(CrossThread, OneNumberPerRunTimeNameAcrossThreads)
{
    constexpr int kThreads = 6;
    // Each thread writes only the element at its own index, and the vectors are read after the
    // joins, so no lock is needed.
    std::vector<int32_t> features(kThreads);
    std::vector<int32_t> values(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Holds the threads until all six have arrived, so that they ask for a number for the
            // same new name at nearly the same time.
            start.arrive_and_wait();
            const FeatureId feature = MakeFeature(CKString(u"cross-thread-feature"));
            features[i] = feature.GetFeatureEnum();
            values[i] = ValueId::GetValueIdForStringValue(feature, CKString(u"cross-thread-value")).GetValueEnum();
            // The same name again on this thread is refused.
            EXPECT_THROW(MakeFeature(CKString(u"cross-thread-feature")), ExceptionDuplicateDictionaryIndexEntry);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A set drops duplicates, so a size of 1 means that all six threads received the same number.
    EXPECT_EQ(std::set<int32_t>(features.begin(), features.end()).size(), 1u);
    EXPECT_EQ(std::set<int32_t>(values.begin(), values.end()).size(), 1u);
    EXPECT_GE(features[0], 1052);
    EXPECT_GE(values[0], 11035);

    // On a later thread too, and a different number for that name is refused.
    std::thread other([&] {
        EXPECT_EQ(MakeFeature(CKString(u"cross-thread-feature")).GetFeatureEnum(), features[0]);
    });
    other.join();
    std::thread another([&] {
        // Name and number must match as a pair: here a known name asks for another number, and
        // next a new name asks for a number that is already taken.
        EXPECT_THROW(MakeFeature(CKString(u"cross-thread-feature"), tagFeatureEnum(features[0] + 5000)),
                     ExceptionDuplicateDictionaryIndexEntry);
        EXPECT_THROW(MakeFeature(CKString(u"cross-thread-other"), tagFeatureEnum(features[0])),
                     ExceptionDuplicateDictionaryIndexEntry);
        // This succeeds only if the two refused calls left nothing behind in this thread's
        // dictionary, since a name already entered there would throw.
        EXPECT_EQ(MakeFeature(CKString(u"cross-thread-feature"), tagFeatureEnum(features[0])).GetFeatureEnum(),
                  features[0]);
    });
    another.join();
}

} // namespace

// The generated rows' name keys are shared by the threads: two threads that
// make their name indexes at once each resolve every name to an entry of
// their own, and a feature one of them adds is known to that thread only.
TEST(CrossThread, NameLookUpsStayWithTheThreadsOwnEntries)
{
    CKString withDefaults;
    ForEachFeatureTableRow([&](const FeatureTableRow& row) {
        // The IsEmpty test keeps the first suitable row, as the walk goes on over the remaining
        // rows.
        if (withDefaults.IsEmpty() && row.HasDefaultName())
            withDefaults = CKString(row.name);
    });
    ASSERT_FALSE(withDefaults.IsEmpty());
    const CKString names[2] = {CKString(u"made-on-thread-a"), CKString(u"made-on-thread-b")};
    std::latch start(2);
    // Both features must exist before either thread looks for the other's. Otherwise a name could
    // be missing merely because it had not been made yet.
    std::latch made(2);
    // Each flag starts at the value that fails the checks at the end, so a step that was not
    // reached cannot pass. Each thread fills its own slot.
    struct Seen {
        bool ownEntries = false;
        bool ownFeatureByName = false;
        bool otherFeatureByName = true;
        bool generatedNameRefused = false;
    } seen[2];
    auto work = [&](int i) {
        start.arrive_and_wait();
        FeatureDictionary& dictionary = FeatureId::GetFeatureDictionaryInstance();
        const FeatureDictionaryEntry& mediaCol = dictionary.GetEntryByName(CKString(u"media-col"));
        const FeatureDictionaryEntry& defaults = dictionary.GetEntryByName(withDefaults + u"-default");
        // Addresses are compared, not contents: the look-up by name must give the very object that
        // the look-up by number finds in this dictionary. The name with "-default" must lead to
        // the same entry as the plain name.
        seen[i].ownEntries = &mediaCol == dictionary.FindEntry(mediaCol.GetFeatureEnum()) &&
                             &defaults == &dictionary.GetEntryByName(withDefaults) &&
                             &defaults == dictionary.FindEntry(defaults.GetFeatureEnum());
        const FeatureId own = MakeFeature(names[i]);
        // The expected exception is caught inside the thread, because one that leaves a thread
        // function ends the process.
        try {
            MakeFeature(CKString(u"media-col"));
        } catch (const ExceptionDuplicateDictionaryIndexEntry&) {
            seen[i].generatedNameRefused = true;
        }
        made.arrive_and_wait();
        seen[i].ownFeatureByName = &dictionary.GetEntryByName(names[i]) == dictionary.FindEntry(own.GetFeatureEnum());
        // 1 - i picks the name used by the other thread: 1 for thread 0 and 0 for thread 1.
        seen[i].otherFeatureByName = dictionary.DoesFeatureNameExist(names[1 - i]);
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.ownEntries);
        EXPECT_TRUE(s.ownFeatureByName);
        EXPECT_FALSE(s.otherFeatureByName);
        EXPECT_TRUE(s.generatedNameRefused);
    }
}
