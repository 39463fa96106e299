// The host's priority features: the table, the skipping rule and the
// numbers the engine gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "modellib/constraintengine/engine/tests/test_engine_support.h"
#include "modellib/constraintengine/host/PriorityFeatureList.h"
#include "toolbox/core/KovraException.h"

using namespace enginetest;

namespace {

std::vector<CKString> NamesOf(const FeatureIdWithContext& key)
{
    std::vector<CKString> out;
    for (const auto& entry : key)
        if (entry->GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            out.push_back(FeatureId(static_cast<tagFeatureEnum>(entry->GetValueForChecksum())).GetUniqueName());
    return out;
}

// Makes, on the calling thread, the feature that one entry of the priority
// list outside the fixed vocabulary names.
void MakeFeatureOfAPriorityEntry()
{
    using AV = AttributeValueKinds;
    FeatureId::CreateNewFeature(CKString(u"kdrv-vonta-features"), AV::AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
                                E_IS_CPSS_DEFINED, E_REQUIRED_NEVER, E_IMMUTABLE_MAYBE, E_NOT_STATUS,
                                E_KPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION,
                                E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                                E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
                                E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
                                E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
                                CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), FEATURE_ANY, nullptr);
}

}  // namespace

TEST(PriorityFeatureListTest, HoldsTheFullListInOrder)
{
    // The landed vocabulary lacks two of the names; their entries are
    // skipped and the later ones move up.
    std::string missing;
    std::vector<bool> present;
    int byLength[5] = {};
    for (size_t i = 0; i < PriorityFeatureList::kNumberOfEntries; ++i) {
        const PriorityFeaturePath& entry = PriorityFeatureList::GetEntry(i);
        ++byLength[entry.count];
        bool all = true;
        for (int n = 0; n < entry.count; ++n) {
            if (!FeatureId::DoesFeatureIdExist(CKString(entry.names[n]))) {
                missing += std::to_string(i + 1) + ":" + CKString(entry.names[n]).ToUtf8() + " ";
                all = false;
            }
        }
        present.push_back(all);
    }
    EXPECT_EQ(byLength[1], 373);
    EXPECT_EQ(byLength[2], 79);
    EXPECT_EQ(byLength[3], 27);
    EXPECT_EQ(byLength[4], 8);
    EXPECT_EQ(missing, "94:kdrv-vonta-features 100:kdrv-priv-ui-lanfax-fax-locked ");

    std::vector<FeatureIdWithContext> list;
    PriorityFeatureList::BuildPriorityFeatureList(list);
    ASSERT_EQ(list.size(), 485u);
    size_t built = 0;
    for (size_t i = 0; i < PriorityFeatureList::kNumberOfEntries; ++i) {
        if (!present[i])
            continue;
        const PriorityFeaturePath& entry = PriorityFeatureList::GetEntry(i);
        const std::vector<CKString> names = NamesOf(list[built++]);
        ASSERT_EQ(names.size(), static_cast<size_t>(entry.count)) << i + 1;
        for (int n = 0; n < entry.count; ++n)
            EXPECT_EQ(names[n].Compare(entry.names[n]), 0) << i + 1;
    }

    EXPECT_EQ(list[0], Key(FEATURE_KDRV_DRIVER_PDL));
    for (size_t i = 22; i < 42; ++i)
        EXPECT_EQ(CKString(PriorityFeatureList::GetEntry(i).names[0]).ToUtf8(), "installable-options-actual-col") << i + 1;
    EXPECT_EQ(NamesOf(list[89]), (std::vector<CKString>{CKString(u"job-save-disposition"), CKString(u"save-info"),
                                                       CKString(u"save-name")}));
    EXPECT_EQ(CKString(PriorityFeatureList::GetEntry(167).names[0]).ToUtf8(), "sides");
    EXPECT_EQ(NamesOf(list.back())[0].ToUtf8(), "kdrv-ui-installable-fax-passcode");
    EXPECT_THROW(PriorityFeatureList::GetEntry(487), ExceptionIndexOutOfBounds);
}

TEST(PriorityFeatureListTest, SkipsEntriesWithUnknownNames)
{
    std::vector<FeatureIdWithContext> list;
    EXPECT_FALSE(PriorityFeatureList::AddPriorityFeature(list, CKString(u"no-such-feature-x")));
    EXPECT_FALSE(PriorityFeatureList::AddPriorityFeature(list, CKString(u"media-col"), CKString(u"no-such-feature-x")));
    EXPECT_FALSE(PriorityFeatureList::AddPriorityFeature(list, CKString(u"no-such-feature-x"), CKString(u"media-type")));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(PriorityFeatureList::AddPriorityFeature(list, CKString(u"media-col"), CKString(u"media-type")));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(NamesOf(list[0]).size(), 2u);
}

// The table is resolved once per process, but a name missing from the
// fixed vocabulary is looked up on each build: a thread that made that
// feature at run time has its entry, in its place.
TEST(PriorityFeatureListTest, AFeatureMadeAtRunTimeJoinsTheListOfItsThread)
{
    std::vector<FeatureIdWithContext> before;
    PriorityFeatureList::BuildPriorityFeatureList(before);
    ASSERT_EQ(before.size(), 485u);
    std::vector<FeatureIdWithContext> withFeature;
    std::vector<CKString> entry94;
    std::thread thread([&] {
        MakeFeatureOfAPriorityEntry();
        PriorityFeatureList::BuildPriorityFeatureList(withFeature);
        if (withFeature.size() > 93)
            entry94 = NamesOf(withFeature[93]);
    });
    thread.join();
    ASSERT_EQ(withFeature.size(), 486u);
    EXPECT_EQ(entry94, (std::vector<CKString>{CKString(u"kdrv-vonta-features")}));
    EXPECT_EQ(withFeature[92], before[92]);
    EXPECT_EQ(withFeature[94], before[93]);
    std::vector<FeatureIdWithContext> after;
    PriorityFeatureList::BuildPriorityFeatureList(after);
    EXPECT_EQ(after.size(), 485u);
}

class PriorityNumbersTest : public EngineFixture {};

TEST_F(PriorityNumbersTest, TheFirstEntryGetsTheLowestNaturalNumber)
{
    PriorityFeatureList::ProvidePriorityFeatures(*engine);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(Key(FEATURE_KDRV_DRIVER_PDL)), 11);
    std::vector<FeatureIdWithContext> list;
    PriorityFeatureList::BuildPriorityFeatureList(list);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(list[1]), 12);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(list.back()), 11 + static_cast<int32_t>(list.size()) - 1);
    // The next feature numbered afterwards gets the following number.
    FeatureIdWithContext other = Key(FEATURE_MEDIA_SIZE);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(other), 0);
    EXPECT_EQ(engine->AssignFeatureNaturalNumber(other), 11 + static_cast<int32_t>(list.size()));
}

// Every run of comparison keys of every entry (the runs ComputeNaturalPriority
// asks for: prefixes, middles, tails, whole keys) gets the number of the
// first entry equal to it, counted over the distinct keys before it, and
// none when no entry equals it; so does a run longer than every entry. A
// key numbered later, longer than every entry, is found too, whether
// assigned or registered with a second list.
TEST_F(PriorityNumbersTest, EveryRunOfAnEntryGetsTheNumberOfTheFirstEqualEntry)
{
    PriorityFeatureList::ProvidePriorityFeatures(*engine);
    std::vector<FeatureIdWithContext> list;
    PriorityFeatureList::BuildPriorityFeatureList(list);
    using Keys = std::vector<uint64_t>;
    std::vector<Keys> distinct;
    for (const FeatureIdWithContext& entry : list) {
        Keys keys(entry.GetComparisonKeys().begin(), entry.GetComparisonKeys().end());
        if (std::find(distinct.begin(), distinct.end(), keys) == distinct.end())
            distinct.push_back(keys);
    }
    const auto expected = [&distinct](const Keys& run) {
        const auto it = std::find(distinct.begin(), distinct.end(), run);
        return it == distinct.end() ? 0 : 11 + static_cast<int32_t>(it - distinct.begin());
    };
    size_t numbered = 0;
    size_t unnumbered = 0;
    for (const FeatureIdWithContext& entry : list) {
        const uint64_t* keys = entry.GetComparisonKeys().data();
        const uint32_t count = entry.GetNumberOfEntries();
        for (uint32_t from = 0; from < count; ++from) {
            for (uint32_t to = from + 1; to <= count; ++to) {
                const int32_t want = expected(Keys(keys + from, keys + to));
                ++(want ? numbered : unnumbered);
                ASSERT_EQ(engine->GetFeatureNaturalNumber(keys + from, to - from), want)
                    << NamesOf(entry).size() << " entries, run " << from << "-" << to;
            }
        }
    }
    EXPECT_GT(unnumbered, 0u);
    EXPECT_GT(numbered, distinct.size());

    // Two entries of four joined: longer than every entry.
    const auto joined = [&list](size_t first, uint32_t entries) {
        FeatureIdWithContext out = list[first];
        for (size_t i = first + 1; i < list.size() && entries > 0; ++i) {
            if (list[i].GetNumberOfEntries() != 4)
                continue;
            for (uint32_t e = 0; e < 4 && entries > 0; ++e, --entries)
                out.PushSetting(static_cast<const SettingId&>(list[i].GetEntry(e)));
        }
        return out;
    };
    size_t four = 0;
    while (four < list.size() && list[four].GetNumberOfEntries() != 4)
        ++four;
    ASSERT_LT(four, list.size());
    const FeatureIdWithContext five = joined(four, 1);
    const FeatureIdWithContext eight = joined(four, 4);
    ASSERT_EQ(five.GetNumberOfEntries(), 5u);
    ASSERT_EQ(eight.GetNumberOfEntries(), 8u);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(five), 0);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(eight), 0);
    const int32_t next = 11 + static_cast<int32_t>(distinct.size());
    EXPECT_EQ(engine->AssignFeatureNaturalNumber(five), next);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(five), next);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(eight), 0);
    engine->RegisterPriorityFeatures({list[0], eight, five});
    EXPECT_EQ(engine->GetFeatureNaturalNumber(eight), next + 1);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(five), next);
    EXPECT_EQ(engine->GetFeatureNaturalNumber(list[0]), 11);
}

// An engine is given the list its thread built before only while the
// entries outside the fixed vocabulary look up the same: a feature the
// thread makes afterwards is numbered at its entry's place in the next
// engine, and the entries after it move one number on.
TEST(PriorityNumbersOfThreadTest, AFeatureMadeBetweenTwoEnginesIsNumberedInTheSecond)
{
    std::vector<FeatureIdWithContext> before;
    PriorityFeatureList::BuildPriorityFeatureList(before);
    ASSERT_EQ(before.size(), 485u);
    std::vector<int32_t> numbers;
    std::thread thread([&] {
        Model firstModel;
        ConstraintEngineMkII first(SharedPtr<IConstraintEngineMkIIHost>(new TestHost(firstModel)));
        PriorityFeatureList::ProvidePriorityFeatures(first);
        MakeFeatureOfAPriorityEntry();
        Model secondModel;
        ConstraintEngineMkII second(SharedPtr<IConstraintEngineMkIIHost>(new TestHost(secondModel)));
        PriorityFeatureList::ProvidePriorityFeatures(second);
        const FeatureIdWithContext made{FeatureId(CKString(u"kdrv-vonta-features"))};
        numbers = {first.GetFeatureNaturalNumber(made), second.GetFeatureNaturalNumber(made),
                   first.GetFeatureNaturalNumber(before[93]), second.GetFeatureNaturalNumber(before[93]),
                   first.GetFeatureNaturalNumber(before[92]), second.GetFeatureNaturalNumber(before[92])};
    });
    thread.join();
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 11 + 93, 11 + 93, 11 + 94, 11 + 92, 11 + 92}));
}

// The list and its numbers are shared between threads whose entries look up
// the same keys. Two threads at once, one of which made a feature of an
// entry outside the fixed vocabulary, each get the numbers of their own
// vocabulary, and a later thread without that feature is not given the list
// the other one published last (nor one without the feature after it made
// it).
TEST(PriorityNumbersOfThreadTest, ThreadsShareOnlyAListTheirOwnEntriesGive)
{
    std::vector<FeatureIdWithContext> before;
    PriorityFeatureList::BuildPriorityFeatureList(before);
    ASSERT_EQ(before.size(), 485u);
    // For each engine: the made feature's number, then entries 93 and 94.
    const auto numbersOf = [&before](const ConstraintEngineMkII& engine, bool made) {
        const int32_t own =
            made ? engine.GetFeatureNaturalNumber(FeatureIdWithContext{FeatureId(CKString(u"kdrv-vonta-features"))})
                 : -1;
        return std::vector<int32_t>{own, engine.GetFeatureNaturalNumber(before[92]),
                                    engine.GetFeatureNaturalNumber(before[93])};
    };
    const auto build = [&](bool makeFirst, bool makeAfter, std::vector<int32_t>& out) {
        if (makeFirst)
            MakeFeatureOfAPriorityEntry();
        Model model;
        ConstraintEngineMkII engine(SharedPtr<IConstraintEngineMkIIHost>(new TestHost(model)));
        PriorityFeatureList::ProvidePriorityFeatures(engine);
        out = numbersOf(engine, makeFirst);
        if (!makeAfter)
            return;
        MakeFeatureOfAPriorityEntry();
        Model second;
        ConstraintEngineMkII later(SharedPtr<IConstraintEngineMkIIHost>(new TestHost(second)));
        PriorityFeatureList::ProvidePriorityFeatures(later);
        const std::vector<int32_t> more = numbersOf(later, true);
        out.insert(out.end(), more.begin(), more.end());
    };
    const std::vector<int32_t> plain{-1, 11 + 92, 11 + 93};
    const std::vector<int32_t> withMade{11 + 93, 11 + 92, 11 + 94};
    for (int round = 0; round < 3; ++round) {
        std::vector<int32_t> made, other, later, plainAgain;
        std::thread a([&] { build(true, false, made); });
        std::thread b([&] { build(false, false, other); });
        a.join();
        b.join();
        EXPECT_EQ(made, withMade) << round;
        EXPECT_EQ(other, plain) << round;
        // The list published last may be either thread's.
        std::thread c([&] { build(false, true, later); });
        c.join();
        std::vector<int32_t> expected = plain;
        expected.insert(expected.end(), withMade.begin(), withMade.end());
        EXPECT_EQ(later, expected) << round;
        // The last one published holds the made feature.
        std::thread d([&] { build(false, false, plainAgain); });
        d.join();
        EXPECT_EQ(plainAgain, plain) << round;
    }
}
