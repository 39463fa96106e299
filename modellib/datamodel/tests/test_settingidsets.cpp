// Identifier sets (shared feature sets, indexed sets, sets of settings keys,
// the list-of-features cache) and settings-instance ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"

using namespace DataModelIds;

namespace {

// Each call builds a set with a body of its own, so the results of two calls are never linked,
// even for equal numbers. The order of the arguments does not survive: what comes back out follows
// the set's own order.
SharedFeatureIdSet Features(std::initializer_list<int> enums)
{
    SharedFeatureIdSet set;
    for (int e : enums)
        set.Insert(FeatureId(tagFeatureEnum(e)));
    return set;
}

// The numbers come in the set's iteration order, which lets a test compare contents and order in
// one step. Each entry is dereferenced unchecked, so a set holding a null pointer must not be
// passed here.
std::vector<int> Enums(const SharedFeatureIdSet& set)
{
    std::vector<int> enums;
    for (const SharedFeatureIdPtr& f : set.GetSet())
        enums.push_back(f->GetFeatureEnum());
    return enums;
}

// The numbers form the path of one key from its first entry on: {210, 174} is one key with two
// entries, not two keys. The pointer returned is the only holder of the object, so a temporary
// KeyPtr leaves nothing behind but what a set took from it, and reference counts in the tests can
// be predicted.
SharedPtr<SettingIdWithContext> KeyPtr(std::initializer_list<int> features)
{
    FeatureIdWithContext* key = new FeatureIdWithContext();
    for (int f : features)
        key->PushFeature(FeatureId(tagFeatureEnum(f)));
    return SharedPtr<SettingIdWithContext>(key);
}

// ---------------------------------------------------------------------------
// Settings instances
// ---------------------------------------------------------------------------

TEST(SettingsInstanceId, NamesAndWildcards)
{
    // The position matters: entry i is the name expected for the value 23001 + i, so the list has
    // to stay in the order of the enum values.
    const char* names[] = {"SETTINGS_ANY", "SETTINGS_CURRENT", "SETTINGS_DEFAULT", "SETTINGS_CAPABILITIES",
                           "SETTINGS_SUPPLEMENTAL_DEFAULT", "SETTINGS_PRINTER_DEFAULT", "SETTINGS_CBRS",
                           "SETTINGS_TEMP"};
    for (int i = 0; i < 8; ++i) {
        const SettingsInstanceId id(SettingsEnum(23001 + i));
        EXPECT_EQ(id.GetEnumDebugDisplayString().ToUtf8(), names[i]);
        EXPECT_EQ(id.GetValueForChecksum(), uint32_t(23001 + i));
        // The wildcard instance is its own parent here: for i = 0 GetParent still answers
        // SETTINGS_ANY, and only HasParent tells that there is nothing above it.
        EXPECT_EQ(id.GetParent(), SettingsInstanceId(SETTINGS_ANY));
        EXPECT_EQ(id.HasParent(), i != 0);
    }
    // 23009 and 23000 lie just outside the named range 23001 to 23008, so a lookup that is off by
    // one at either end shows up here.
    EXPECT_EQ(SettingsInstanceId::GetDebugDisplayString(SettingsEnum(23009)).ToUtf8(), "UNKNOWN!");
    EXPECT_EQ(SettingsInstanceId::GetDebugDisplayString(SettingsEnum(23000)).ToUtf8(), "UNKNOWN!");
    EXPECT_EQ(SettingsInstanceId().GetSettingsEnum(), SETTINGS_ANY);

    const SettingsInstanceId any;
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const SettingsInstanceId defaults(SETTINGS_DEFAULT);
    // The plain wildcard comparison accepts the wildcard on either side. The OnlyOnRight form
    // honours it only in the argument, so swapping object and argument changes the answer.
    EXPECT_TRUE(current.IsEqualWithWildcards(any));
    EXPECT_TRUE(any.IsEqualWithWildcards(current));
    EXPECT_FALSE(current.IsEqualWithWildcards(defaults));
    EXPECT_TRUE(current.IsEqualWithWildcardsOnlyOnRight(any));
    EXPECT_FALSE(any.IsEqualWithWildcardsOnlyOnRight(current));
    EXPECT_TRUE(current < defaults);
}

// ---------------------------------------------------------------------------
// Shared feature sets
// ---------------------------------------------------------------------------

TEST(SharedFeatureIdSet, EqualityOrderAndSharing)
{
    // Equality ignores insertion order. The order compares feature by feature, and where one set
    // is the beginning of the other the shorter one comes first.
    EXPECT_TRUE(Features({1, 2}) == Features({2, 1}));
    EXPECT_TRUE(Features({1, 2}) < Features({1, 3}));
    EXPECT_TRUE(Features({1, 2}) < Features({1, 2, 3}));
    EXPECT_FALSE(Features({1, 2, 3}) < Features({1, 2}));

    SharedFeatureIdSet a = Features({5});
    SharedFeatureIdSet b = Features({6});
    // Assignment shares the body instead of copying it, so the insert through b on the next line
    // is seen through a, and the 5 that a held before is gone from it.
    a = b;
    b.Insert(FeatureId(tagFeatureEnum(7)));
    EXPECT_TRUE(a.IsFeatureIdInSet(FeatureId(tagFeatureEnum(7))));
    // A deep copy cuts that link: a keeps {6, 7} while b goes on to {6, 7, 8}.
    a = SharedFeatureIdSet::CreateDeepCopy(b);
    b.Insert(FeatureId(tagFeatureEnum(8)));
    EXPECT_FALSE(a.IsFeatureIdInSet(FeatureId(tagFeatureEnum(8))));
    EXPECT_EQ(Enums(a), (std::vector<int>{6, 7}));

    // The same feature twice is one entry; the intersection keeps this set's objects.
    SharedFeatureIdSet c = Features({1, 2, 3});
    c.Insert(FeatureId(tagFeatureEnum(2)));
    EXPECT_EQ(c.GetSize(), 3u);
    SharedFeatureIdSet i = c.GetIntersection(Features({2, 3, 4}));
    EXPECT_EQ(Enums(i), (std::vector<int>{2, 3}));
    // This compares addresses, not values: the first member of {2, 3} must be the very object that
    // stands second in c, not the equal one from the argument.
    EXPECT_EQ(i.GetSet().begin()->get(), std::next(c.GetSet().begin())->get());
    // Erase answers whether it removed something, so the second call for the same feature is
    // false.
    EXPECT_TRUE(c.Erase(FeatureId(tagFeatureEnum(1))));
    EXPECT_FALSE(c.Erase(FeatureId(tagFeatureEnum(1))));
}

TEST(SharedFeatureIdIndexedSets, SetsPerIndex)
{
    SharedFeatureIdIndexedSets sets;
    // A fresh collection has no vector yet. The queries must cope with that and answer as for an
    // empty collection.
    EXPECT_FALSE(sets.IsVectorMemberInitialized());
    EXPECT_EQ(sets.GetNumSharedFeatureIdSets(), 0u);
    EXPECT_TRUE(sets.AreAllEmpty());
    SharedFeatureIdSet third = Features({9});
    // Setting index 3 grows the collection to four sets, and 0 to 2 are filled with empty ones.
    // The set stored shares its body with the one passed in.
    sets.SetSharedFeatureIdSet(third, 3);
    ASSERT_EQ(sets.GetNumSharedFeatureIdSets(), 4u);
    EXPECT_TRUE(sets.GetSharedFeatureIdSetRef(0).IsEmpty());
    EXPECT_TRUE(sets.GetSharedFeatureIdSetRef(3).SharesBodyWith(third));
    // An index past the end does not fail but answers the set at index 0. A caller that writes
    // through the reference would therefore change set 0.
    EXPECT_EQ(&sets.GetSharedFeatureIdSetRef(9), &sets.GetSharedFeatureIdSetRef(0));
    EXPECT_FALSE(sets.AreAllEmpty());
    EXPECT_TRUE(sets.IsFeatureIdInAnySet(FeatureId(tagFeatureEnum(9))));

    // The constructor puts its set at index 0. With the sets added at index 1, left is {1, 2} and
    // {5}, right is {2} and {5, 7}; the intersection is one flat set {2, 5}, and the total size of
    // left is 2 + 1 = 3.
    SharedFeatureIdIndexedSets left(Features({1, 2}));
    SharedFeatureIdSet five = Features({5});
    left.SetSharedFeatureIdSet(five, 1);
    SharedFeatureIdIndexedSets right(Features({2}));
    SharedFeatureIdSet fiveSeven = Features({5, 7});
    right.SetSharedFeatureIdSet(fiveSeven, 1);
    EXPECT_EQ(Enums(left.GetIntersection(right)), (std::vector<int>{2, 5}));
    EXPECT_TRUE(left.GetIntersection(SharedFeatureIdIndexedSets()).IsEmpty());
    EXPECT_EQ(left.GetTotalSize(), 3u);

    // A plain copy of the collection still shares the bodies of its sets, so the 6 inserted
    // through left shows up in it. The deep copy has bodies of its own and keeps both index
    // positions.
    SharedFeatureIdIndexedSets shared = left;
    SharedFeatureIdIndexedSets deep = SharedFeatureIdIndexedSets::CreateDeepCopy(left);
    left.GetSharedFeatureIdSetRef(1).Insert(FeatureId(tagFeatureEnum(6)));
    EXPECT_TRUE(shared.IsFeatureIdInAnySet(FeatureId(tagFeatureEnum(6))));
    EXPECT_FALSE(deep.IsFeatureIdInAnySet(FeatureId(tagFeatureEnum(6))));
    EXPECT_EQ(deep.GetNumSharedFeatureIdSets(), 2u);
    // Copying a collection without a vector must not create one.
    EXPECT_FALSE(SharedFeatureIdIndexedSets::CreateDeepCopy(SharedFeatureIdIndexedSets()).IsVectorMemberInitialized());
}

// Whether two collections share a feature: any set of one against any set of
// the other, the answer the intersection gives.
TEST(SharedFeatureIdIndexedSets, FeatureInCommonAcrossTheSetsOfBoth)
{
    using Sets = std::vector<std::vector<int>>;
    // An empty outer list never reaches SetSharedFeatureIdSet, so the collection stays without a
    // vector. That is a different state from one holding a single empty set, and the rows cover
    // both.
    const auto collection = [](const Sets& sets) {
        SharedFeatureIdIndexedSets made;
        uint32_t index = 0;
        for (const std::vector<int>& enums : sets) {
            SharedFeatureIdSet set;
            for (int e : enums)
                set.Insert(FeatureId(tagFeatureEnum(e)));
            made.SetSharedFeatureIdSet(set, index++);
        }
        return made;
    };
    struct Row {
        Sets left, right;
        bool common;
    };
    const Row rows[] = {
        {{{1, 2}}, {{2}}, true},
        {{{1, 2}}, {{3, 4}}, false},
        {{{1}, {5}}, {{7}, {5}}, true},   // in the second set of each
        {{{1}, {}}, {{}, {1}}, true},     // in different places
        {{{1, 2}, {3}}, {{4}, {6, 9}}, false},
        {{{}}, {{1}}, false},
        {{}, {{1}}, false},              // no vector at all
        {{{8}}, {}, false},
    };
    for (const Row& row : rows) {
        const SharedFeatureIdIndexedSets left = collection(row.left);
        const SharedFeatureIdIndexedSets right = collection(row.right);
        // The question is symmetric, so both directions are asked. The third check ties the answer
        // to GetIntersection, so neither can change its meaning without the other.
        EXPECT_EQ(left.HasFeatureInCommon(right), row.common);
        EXPECT_EQ(right.HasFeatureInCommon(left), row.common);
        EXPECT_EQ(!left.GetIntersection(right).IsEmpty(), row.common);
    }
}

// ---------------------------------------------------------------------------
// Sets of settings keys
// ---------------------------------------------------------------------------

TEST(SetOfSettingIds, InsertRemoveAndShare)
{
    SetOfSettingIds set;
    // This pointer stays alive through the whole test. It is the second holder that later lets
    // {46} survive the sweep.
    SharedPtr<SettingIdWithContext> a = KeyPtr({46});
    set.InsertSetting(a);
    set.InsertSetting(*KeyPtr({46}));  // equal: nothing
    set.InsertSetting(*KeyPtr({210, 174}));
    EXPECT_EQ(set.GetSize(), 2u);
    EXPECT_TRUE(set.Contains(*KeyPtr({210, 174})));
    // Keys whose checksum values coincide are two members.
    FeatureIdWithContext item1;
    item1.PushListOfValuesItemId(ListOfValuesItemId(1));
    set.InsertSetting(item1);
    set.InsertSetting(*KeyPtr({4096}));
    // Four members: {46}, {210, 174}, the key made of an item id alone, and {4096}. Membership is
    // decided by the full key, not by its checksum.
    EXPECT_EQ(set.GetSize(), 4u);

    SetOfSettingIds copy(set);  // clones
    std::vector<SharedPtr<SettingIdWithContext>> members;
    copy.PopulateVector(members);
    EXPECT_EQ(members.size(), 4u);
    for (const auto& m : members)
        EXPECT_NE(m.get(), a.get());
    {
        // Read-only copies share the set's objects and counts.
        std::vector<SharedPtr<const SettingIdWithContext>> readOnly;
        // The null put in beforehand has to disappear: PopulateVector replaces what the vector
        // held, so the size is 4 and not 5.
        readOnly.push_back(SharedPtr<const SettingIdWithContext>());
        copy.PopulateVector(readOnly);
        ASSERT_EQ(readOnly.size(), 4u);
        for (const auto& m : readOnly) {
            EXPECT_EQ(m.GetReferenceCount(), 3);  // the set, members, readOnly
            EXPECT_TRUE(copy.Contains(*m));
        }
        // Assigning a mutable pointer to a read-only one joins the same count: the set, members,
        // readOnly and now assigned make 4.
        SharedPtr<const SettingIdWithContext> assigned;
        assigned = members[0];
        EXPECT_EQ(assigned.get(), members[0].get());
        EXPECT_EQ(members[0].GetReferenceCount(), 4);
    }
    // With the block's read-only pointers gone, the set and members are the two holders left.
    for (const auto& m : members)
        EXPECT_EQ(m.GetReferenceCount(), 2);
    {
        // The last holder deletes the object through the read-only pointer.
        SharedPtr<const SettingIdWithContext> last(KeyPtr({46}));
        EXPECT_EQ(last.GetReferenceCount(), 1);
    }

    // Only the ids someone else holds survive.
    members.clear();
    set.RemoveUnsharedIds();
    // Of the four ids only {46} has a holder outside the set. The others went in by reference, so
    // the set alone holds their objects and the sweep drops them. The vector cleared above held
    // objects of the copy, not of this set.
    EXPECT_EQ(set.GetSize(), 1u);
    EXPECT_TRUE(set.Contains(*a));
    EXPECT_TRUE(set.RemoveSetting(*a));
    EXPECT_FALSE(set.RemoveSetting(*a));

    // The set is given to itself, so it loses members while it is also the list of what to remove.
    // This must end in an empty set rather than trip over its own iteration.
    copy.RemoveSettingsIfInThisSet(copy);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(SetOfSettingIds, SyncSourceSharesOneObjectPerId)
{
    SetOfSettingIds target;
    SharedPtr<SettingIdWithContext> held = KeyPtr({46});
    target.InsertSetting(held);
    SetOfSettingIds source;
    // Source gets its own object for {46}, equal to the held one but at another address. Without
    // that difference the address check below would prove nothing.
    source.InsertSetting(*KeyPtr({46}));
    source.InsertSetting(*KeyPtr({210}));
    target.InsertSettingsAndSyncSource(source);
    EXPECT_EQ(target.GetSize(), 2u);
    // Each pair of equal ids is compared by address: after the call both sets must point to one
    // object per id. The size of 2 shows that the common {46} was not entered twice.
    for (const auto& key : source) {
        for (const auto& mine : target) {
            if (key->IsEqual(*mine)) {
                EXPECT_EQ(key.get(), mine.get());
            }
        }
    }
}

// The reported-set step of a change: the ids only the set holds go, the id
// asked for ends in the set once, and the object answered is the one the set
// holds for it.
TEST(SetOfSettingIds, RemoveUnsharedIdsAndInsertEqualIdAnswersTheHeldObject)
{
    // An equal id held elsewhere too (in flight) is answered as it is; the
    // unshared ones go.
    {
        SetOfSettingIds set;
        const SharedPtr<SettingIdWithContext> inFlight = KeyPtr({46});
        set.InsertSetting(inFlight);
        set.InsertSetting(KeyPtr({210}));
        // The second argument is an object ready to be inserted when the set keeps no equal id.
        // Null means that none was prepared, and the set then makes a copy of the first argument
        // if it needs one.
        const auto key = set.RemoveUnsharedIdsAndInsertSettingEqualTo(*KeyPtr({46}), SharedPtr<SettingIdWithContext>());
        EXPECT_EQ(key.get(), inFlight.get());
        EXPECT_EQ(set.GetSize(), 1u);
        EXPECT_FALSE(set.Contains(*KeyPtr({210})));
    }
    // An equal id that only the set held is taken again, not copied; the
    // other unshared id goes.
    {
        SetOfSettingIds set;
        SharedPtr<SettingIdWithContext> onlyInSet = KeyPtr({46});
        // The raw pointer serves only as an address to compare with. It is never dereferenced,
        // since it keeps nothing alive.
        const SettingIdWithContext* object = onlyInSet.get();
        set.InsertSetting(onlyInSet);
        set.InsertSetting(KeyPtr({210}));
        // Giving up the local pointer leaves the set as the only holder, so a plain sweep would
        // delete this object. The call has to recognise it as the id asked for and keep it.
        onlyInSet = SharedPtr<SettingIdWithContext>();
        const auto key = set.RemoveUnsharedIdsAndInsertSettingEqualTo(*KeyPtr({46}), SharedPtr<SettingIdWithContext>());
        EXPECT_EQ(key.get(), object);
        EXPECT_EQ(set.GetSize(), 1u);
        EXPECT_TRUE(set.Contains(*KeyPtr({46})));
        // The two holders are the set and the pointer answered.
        EXPECT_EQ(key.GetReferenceCount(), 2);
    }
    // No equal id: a copy of the one asked for, or the one made, ends in the set.
    for (const bool given : {false, true}) {
        SetOfSettingIds set;
        const SharedPtr<SettingIdWithContext> kept = KeyPtr({210});
        set.InsertSetting(kept);
        const SharedPtr<SettingIdWithContext> asked = KeyPtr({46});
        const SharedPtr<SettingIdWithContext> made = given ? KeyPtr({46}) : SharedPtr<SettingIdWithContext>();
        const auto key = set.RemoveUnsharedIdsAndInsertSettingEqualTo(*asked, made);
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->IsEqual(*asked));
        // The key asked for is passed by reference and stays the caller's: the set must never take
        // in that object itself, only a copy or the one made.
        EXPECT_NE(key.get(), asked.get());
        if (given) {
            EXPECT_EQ(key.get(), made.get());
        }
        EXPECT_EQ(set.GetSize(), 2u);
        EXPECT_TRUE(set.Contains(*asked));
        EXPECT_TRUE(set.Contains(*kept));
    }
}

// The step leaves the set's ids in the order that RemoveUnsharedIds followed
// by InsertSettingAndSyncSource leaves them, wherever the id asked for stands
// and whoever holds the others.
TEST(SetOfSettingIds, RemoveUnsharedIdsAndInsertEqualIdKeepsTheOrderOfTheTwoSteps)
{
    // The case names speak of the place of the id in the set, while the pairs are listed in
    // insertion order. In the cases called "first" the 46 is inserted last, in those called "not
    // first" it is inserted before the others.
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> inserted;  // feature, held elsewhere too; in insertion order
        int asked;
    };
    // Sixty held ids, 100 to 159, followed by an unshared 46. The second list holds the 46
    // elsewhere too and puts an unshared 47 at position 30, so that an id is taken out from among
    // many.
    std::vector<std::pair<int, bool>> crowded;
    for (int f = 100; f < 160; ++f)
        crowded.push_back({f, true});
    crowded.push_back({46, false});
    std::vector<std::pair<int, bool>> crowdedFirstHeld = crowded;
    crowdedFirstHeld.back().second = true;
    crowdedFirstHeld.insert(crowdedFirstHeld.begin() + 30, {47, false});
    const Case cases[] = {
        {"alone", {{46, false}}, 46},
        {"first, the others held", {{210, true}, {300, true}, {46, false}}, 46},
        {"first, another unshared", {{210, false}, {300, true}, {46, false}}, 46},
        {"not first", {{46, false}, {210, true}}, 46},
        {"not first, the others unshared", {{46, false}, {210, false}, {300, false}}, 46},
        {"absent", {{210, false}, {300, true}}, 46},
        {"held", {{46, true}, {210, false}}, 46},
        {"first among many held", crowded, 46},
        {"absent among many", crowdedFirstHeld, 48},
        {"unshared in the middle of many", crowdedFirstHeld, 47},
        {"empty", {}, 46},
    };
    // Checksums stand for the ids because the two sets hold different objects, whose addresses
    // could not be compared.
    auto order = [](const SetOfSettingIds& set) {
        std::vector<uint32_t> checksums;
        for (const auto& key : set)
            checksums.push_back(key->GetSettingIdWithContextChecksum());
        return checksums;
    };
    for (const Case& c : cases) {
        for (const bool given : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (given ? ", made given" : ""));
            SetOfSettingIds fused;
            SetOfSettingIds stepwise;
            std::vector<SharedPtr<SettingIdWithContext>> held;
            for (const auto& [feature, heldElsewhere] : c.inserted) {
                // Two equal objects, one per set. If both sets held the same object, each would
                // count as the other's outside holder, and no id would be unshared. Ids not put
                // into held are left to their set alone when this round ends.
                const SharedPtr<SettingIdWithContext> a = KeyPtr({feature});
                const SharedPtr<SettingIdWithContext> b = KeyPtr({feature});
                fused.InsertSetting(a);
                stepwise.InsertSetting(b);
                if (heldElsewhere) {
                    held.push_back(a);
                    held.push_back(b);
                }
            }
            const SharedPtr<SettingIdWithContext> asked = KeyPtr({c.asked});
            const SharedPtr<SettingIdWithContext> made = given ? KeyPtr({c.asked}) : SharedPtr<SettingIdWithContext>();
            const auto key = fused.RemoveUnsharedIdsAndInsertSettingEqualTo(*asked, made);

            // The sweep has to come first, as the reference result is defined by this order. It
            // also means that made, which the other set may already hold, enters this set only
            // after its unshared ids are gone.
            stepwise.RemoveUnsharedIds();
            SharedPtr<SettingIdWithContext> expected = made ? made : SharedPtr<SettingIdWithContext>(asked->Clone().release());
            stepwise.InsertSettingAndSyncSource(expected);

            ASSERT_TRUE(key);
            EXPECT_TRUE(key->IsEqual(*asked));
            EXPECT_EQ(order(fused), order(stepwise));
            EXPECT_TRUE(fused.Contains(*asked));
            // The object answered is the one the set holds.
            bool holdsAnswer = false;
            for (const auto& k : fused)
                holdsAnswer = holdsAnswer || k.get() == key.get();
            EXPECT_TRUE(holdsAnswer);
            // With a prepared object, an equal id that only the set held is not preferred to it:
            // in the case "alone" the answer is made. In the case "held" the answer is the object
            // that was inserted, which must then be found in held.
            if (given && key.get() != made.get()) {
                // Only an equal id in flight is answered instead of the one made.
                bool inFlight = false;
                for (const auto& h : held)
                    inFlight = inFlight || h.get() == key.get();
                EXPECT_TRUE(inFlight);
            }
        }
    }
}

// Where the sweep answers that there is room for some ids more, putting
// them in leaves the held ids in their order (the table does not grow):
// changes no one hears may then be left out of the set they would only
// pass through.
TEST(SetOfSettingIds, RoomForMoreIdsKeepsTheOrderOfTheHeldIds)
{
    auto order = [](const SetOfSettingIds& set) {
        std::vector<uint32_t> checksums;
        // The key is bound by reference, so looking at it adds no holder. A copy would raise each
        // count to at least 2 and make unshared ids pass as held.
        for (const auto& key : set)
            if (key.GetReferenceCount() > 1)
                checksums.push_back(key->GetSettingIdWithContextChecksum());
        return checksums;
    };
    size_t roomy = 0, full = 0;
    for (int count = 0; count < 120; ++count) {
        for (const bool unshared : {false, true}) {
            for (const size_t more : {size_t(1), size_t(3)}) {
                SCOPED_TRACE(std::to_string(count) + (unshared ? " with unshared ids, " : ", ") +
                             std::to_string(more) + " more");
                SetOfSettingIds set;
                std::vector<SharedPtr<SettingIdWithContext>> held;
                for (int f = 0; f < count; ++f) {
                    // The number ranges are kept apart: held ids run from 1000 to 1833, unshared
                    // ones from 5000 to 5119, and those added later from 900 to 902. No insert can
                    // therefore meet an equal id and leave the size as it was.
                    held.push_back(KeyPtr({1000 + 7 * f}));
                    set.InsertSetting(held.back());
                    // An id no one else holds between the held ones: the sweep takes it.
                    if (unshared)
                        set.InsertSetting(KeyPtr({5000 + f}));
                }
                // The sweep is done whatever the answer: in both branches only the held ids are
                // left. False means just that the order is not promised if more ids go in, so
                // nothing is inserted then.
                if (!set.RemoveUnsharedIdsLeavingRoomFor(more)) {
                    ++full;
                    EXPECT_EQ(set.GetSize(), static_cast<uint32_t>(count));
                    continue;
                }
                ++roomy;
                ASSERT_EQ(set.GetSize(), static_cast<uint32_t>(count));
                const std::vector<uint32_t> before = order(set);
                for (size_t i = 0; i < more; ++i)
                    set.InsertSetting(KeyPtr({900 + static_cast<int>(i)}));
                // The added ids are not filtered by number: their temporaries are gone, so the set
                // alone holds them and order() skips them. What remains must be the held ids in
                // the same sequence as before.
                EXPECT_EQ(order(set), before);
            }
        }
    }
    // Both answers occur: a fresh set has no room, a grown one mostly has.
    EXPECT_GT(roomy, 0u);
    EXPECT_GT(full, 0u);
}

TEST(SetOfSettingIds, Operators)
{
    SetOfSettingIds set;
    set.InsertSetting(*KeyPtr({144}));
    set.InsertSetting(*KeyPtr({1, 46}));
    set.InsertSetting(*KeyPtr({210, 174}));

    // An override of one operator() hides the other overloads of the base class, so the using
    // declaration brings them back into scope.
    struct CountAll : SettingIdWithContextOperator {
        using SettingIdWithContextOperator::operator();
        void operator()(const SharedPtr<SettingIdWithContext>&) const override { ++count; }
        // The overload used for counting is const, so the counter has to be mutable.
        mutable int count = 0;
    } counter;
    set.ForEach(counter);
    EXPECT_EQ(counter.count, 3);

    struct StartsWithMediaCol : SettingIdWithContextOperator {
        using SettingIdWithContextOperator::operator();
        // True picks the key: ForEach with a target moves it there, and ForEachConditionallyRemove
        // drops it. The entry count is checked first because an empty key has no entry 0.
        bool operator()(SharedPtr<SettingIdWithContext>& key) override
        {
            return key->GetNumberOfEntries() > 0 && key->GetEntry(0).IsEqual(FeatureId(FEATURE_MEDIA_COL));
        }
    } mediaCol;
    set.ForEach(mediaCol, set);  // the set itself as target: nothing
    EXPECT_EQ(set.GetSize(), 3u);
    SetOfSettingIds moved;
    // Only {210, 174} starts with the feature looked for, so it changes sets, while {144} and {1,
    // 46} stay.
    set.ForEach(mediaCol, moved);
    EXPECT_EQ(set.GetSize(), 2u);
    EXPECT_EQ(moved.GetSize(), 1u);

    set.RemoveEachThatContainsWildcards();
    EXPECT_EQ(set.GetSize(), 1u);
    // The key left here does not start with that feature, so nothing goes. The same operator then
    // empties the set that received the moved key.
    set.ForEachConditionallyRemove(mediaCol);
    EXPECT_EQ(set.GetSize(), 1u);
    moved.ForEachConditionallyRemove(mediaCol);
    EXPECT_TRUE(moved.IsEmpty());
}

TEST(SetOfSettingIds, ReindexingAndItemIdsRebuildTheTable)
{
    SetOfSettingIds set;
    FeatureIdWithContext listMember;
    listMember.PushFeature(FeatureId(FEATURE_FINISHINGS));
    listMember.PushFeature(FeatureId(FEATURE_SIDES));
    set.InsertSetting(listMember);
    // False says that something had to be changed: the list entry had no item id and was given 0.
    // The second call further down finds nothing left to do and answers true.
    EXPECT_FALSE(set.EnsureParentListOfValuesHaveItemIds());
    FeatureIdWithContext withItem;
    withItem.PushFeature(FeatureId(FEATURE_FINISHINGS), ListOfValuesItemId(0));
    withItem.PushFeature(FeatureId(FEATURE_SIDES));
    // The item id is part of what a key is looked up by, so the key is found in its new form only
    // if the table was rebuilt after the change.
    EXPECT_TRUE(set.Contains(withItem));
    EXPECT_TRUE(set.EnsureParentListOfValuesHaveItemIds());

    const FeatureIdWithContext prefix{FeatureId(FEATURE_FINISHINGS)};
    SettingIdWithContextIndexChanger changer(prefix, 4, false);
    // The changer turns item 0 below the prefix into item 4. Afterwards the key must be found
    // under 4 and no longer under 0, so no entry may stay at its former place in the table.
    set.ForEachAndRebuild(changer);
    FeatureIdWithContext item4;
    item4.PushFeature(FeatureId(FEATURE_FINISHINGS), ListOfValuesItemId(4));
    item4.PushFeature(FeatureId(FEATURE_SIDES));
    EXPECT_TRUE(set.Contains(item4));
    EXPECT_FALSE(set.Contains(withItem));
}

// The fix-up leaves the keys in the order of copies of them, fixed up and
// inserted in the set's order into a table made for that many keys (the
// order the set's changes are posted in); a key that became equal to one
// before it goes.
TEST(SetOfSettingIds, ItemIdFixUpKeepsTheOrderOfFixedCopiesInsertedInTurn)
{
    SetOfSettingIds set;
    for (int f = 10; f < 40; ++f) {
        set.InsertSetting(KeyPtr({f}));
        FeatureIdWithContext member;
        member.PushFeature(FeatureId(FEATURE_FINISHINGS));
        member.PushFeature(FeatureId(tagFeatureEnum(f)));
        set.InsertSetting(member);
    }
    // This key already has the form that the member with feature 12 will get. Before the fix-up
    // the two differ, giving 30 + 30 + 1 = 61 keys; afterwards they are equal and 60 remain.
    FeatureIdWithContext fixedAlready;
    fixedAlready.PushFeature(FeatureId(FEATURE_FINISHINGS), ListOfValuesItemId(0));
    fixedAlready.PushFeature(FeatureId(tagFeatureEnum(12)));
    set.InsertSetting(fixedAlready);
    ASSERT_EQ(set.GetSize(), 61u);

    // The comparison keys are copied out as values, since the expected order comes from clones and
    // the actual one from the set's own objects.
    const auto keysOf = [](const SettingIdWithContext& key) {
        const auto& keys = key.GetComparisonKeys();
        return std::vector<uint64_t>(keys.begin(), keys.end());
    };
    SetOfSettingIdsDetail::Table copies;
    // Room is reserved before the first insert because the iteration order depends on the size of
    // the table as well as on the order of insertion. A table that grew on the way could give
    // another sequence.
    copies.reserve(set.GetSize());
    for (const SharedPtr<SettingIdWithContext>& id : set) {
        // Clones are fixed up, not the set's own ids. Otherwise the set would already be changed
        // before the call under test, which could then no longer answer false.
        SharedPtr<SettingIdWithContext> copy(id->Clone().release());
        copy->EnsureParentListOfValuesHaveItemIds();
        copies.insert(SetOfSettingIdsDetail::Entry{copy});
    }
    std::vector<std::vector<uint64_t>> expected;
    for (const SetOfSettingIdsDetail::Entry& entry : copies)
        expected.push_back(keysOf(*entry.m_pKey));

    EXPECT_FALSE(set.EnsureParentListOfValuesHaveItemIds());
    EXPECT_EQ(set.GetSize(), 60u);
    EXPECT_TRUE(set.Contains(fixedAlready));
    std::vector<std::vector<uint64_t>> order;
    for (const SharedPtr<SettingIdWithContext>& id : set)
        order.push_back(keysOf(*id));
    EXPECT_EQ(order, expected);
}

// ---------------------------------------------------------------------------
// List-of-features cache
// ---------------------------------------------------------------------------

TEST(ListOfFeaturesSetCache, ComputesOnceAndCaches)
{
    ListOfFeaturesSetCache cache(CKString(u"test"));
    FeatureIdWithContext setting(FeatureId(tagFeatureEnum(2001)));
    ListOfValues list;
    list.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(FEATURE_SIDES)));
    list.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(FEATURE_MEDIA_COL)));
    EXPECT_FALSE(cache.Contains(setting));
    SharedFeatureIdSet set = cache.GetSet(setting, &list);
    EXPECT_EQ(Enums(set), (std::vector<int>{46, 210}));
    // Emptying the list after the first request shows whether it is read again: the second GetSet
    // still has two features, so they come from the cache.
    list.DeleteAllAttributes();
    EXPECT_EQ(cache.GetSet(setting, &list).GetSize(), 2u);  // cached
    SharedFeatureIdSet out;
    EXPECT_TRUE(cache.GetCachedSet(setting, out));
    EXPECT_TRUE(out.SharesBodyWith(set));

    // The removal works on the cached body itself. The set handed out earlier shares that body and
    // loses the 46 too, so a caller who needs a stable result has to make a deep copy.
    cache.RemoveFeature(setting, FeatureId(FEATURE_SIDES));
    EXPECT_EQ(Enums(set), (std::vector<int>{210}));
    cache.ReplaceFeatures(setting, Features({5, 6}));
    EXPECT_EQ(Enums(cache.GetCachedSet(setting)), (std::vector<int>{5, 6}));
    EXPECT_EQ(Enums(set), (std::vector<int>{210}));  // the old body is no longer the cache's
    // Nor is the body given: a later change of the entry leaves it as it
    // was; a null entry of the set given is left out.
    SharedFeatureIdSet given = Features({8, 9});
    given.GetSet().insert(SharedFeatureIdPtr());
    cache.ReplaceFeatures(setting, given);
    EXPECT_EQ(Enums(cache.GetCachedSet(setting)), (std::vector<int>{8, 9}));
    cache.RemoveFeature(setting, FeatureId(tagFeatureEnum(8)));
    EXPECT_EQ(Enums(cache.GetCachedSet(setting)), (std::vector<int>{9}));
    // The three entries are 8, 9 and the null put in above: neither the replacement nor the later
    // removal touched the caller's set.
    EXPECT_EQ(given.GetSize(), 3u);
    EXPECT_TRUE(given.IsFeatureIdInSet(FeatureId(tagFeatureEnum(8))));

    // AddFeatures ignores the setting's list and starts from an empty set.
    FeatureIdWithContext other(FeatureId(tagFeatureEnum(2002)));
    ListOfValues full;
    full.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(FEATURE_OUTPUT_BIN)));
    EXPECT_EQ(Enums(cache.AddFeatures(other, Features({7}))), (std::vector<int>{7}));
    // The entry made by AddFeatures now counts as the cached answer, so the feature in the list
    // passed here is not picked up.
    EXPECT_EQ(Enums(cache.GetSet(other, &full)), (std::vector<int>{7}));

    FeatureIdWithContext none(FeatureId(tagFeatureEnum(2003)));
    // A null list gives an empty set, and that empty answer is cached as well: the setting counts
    // as contained and makes the third entry.
    EXPECT_TRUE(cache.GetSet(none, nullptr).IsEmpty());
    EXPECT_TRUE(cache.Contains(none));
    EXPECT_EQ(cache.GetSize(), 3u);
    EXPECT_TRUE(cache.RemoveEntry(none));
    EXPECT_FALSE(cache.Contains(none));
    int entries = 0;
    // The walk goes over the entries left after the removal, those of settings 2001 and 2002, and
    // each must yield a key that is not null.
    for (auto it = cache.Begin(); it != cache.End(); ++it)
        entries += ListOfFeaturesSetCache::GetKey(it) ? 1 : 0;
    EXPECT_EQ(entries, 2);
}

} // namespace
