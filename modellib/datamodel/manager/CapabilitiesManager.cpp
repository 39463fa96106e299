/*
 * Answers what a feature supports, requires and allows from one capabilities store, and holds the
 * answers to repeated questions. Reads go through FindCapability, which tries the capability's own
 * place and then the more general contexts that CapabilityContextWalker lists; IsSupported climbs
 * from a feature towards the root through the supported lists of its parents. Held lists and
 * answers are checked against change counts, so a writer has to note its change before it tells
 * the observers. Aliases are kept up by copying the target's capabilities to them, when they are
 * added and again on notifications.
 */
#include "modellib/datamodel/manager/CapabilitiesManager.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <set>
#include <typeinfo>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "modellib/datamodel/manager/CapabilitiesHelper.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/StatusFeatureManager.h"
#include "toolbox/core/DebugMessageManager.h"

using namespace DataModelIds;

// Counts of the features and values made at run time. They are static and so shared by the
// managers of the whole process, and atomic because managers on different threads may raise them
// at once. AcceptRunTimeName compares them with the caps.
std::atomic<int32_t> CapabilitiesManager::s_iRunTimeFeatures{0};
std::atomic<int32_t> CapabilitiesManager::s_iRunTimeValues{0};

namespace {

// Names the list of members that a writer is writing while it writes it.
class MembersListWrite {
public:
    // Saves what the slot named before, so a write begun inside another write puts the outer list
    // back when it ends. The slot gets the address of the list, not a copy: the list has to
    // outlive this object.
    MembersListWrite(const SettingIdWithContext*& slot, const SettingIdWithContext& list) noexcept
        : m_rSlot(slot), m_pOuter(slot)
    {
        m_rSlot = &list;
    }
    // Runs when the write throws as well, so the slot does not go on pointing at a capability that
    // has left its scope.
    ~MembersListWrite() { m_rSlot = m_pOuter; }
    MembersListWrite(const MembersListWrite&) = delete;
    MembersListWrite& operator=(const MembersListWrite&) = delete;

private:
    const SettingIdWithContext*& m_rSlot;
    const SettingIdWithContext* m_pOuter;
};

// The feature whose supported-features capability holds the list of a
// collection (feature 2 for the root).
int32_t ListOwnerNumber(const FeatureIdWithContext& collection)
{
    // This number is the key under which NoteSupportedListChanged records a change. It has to
    // agree with the owner that IsFeatureInSupportedList stores with a held list, or a change
    // would leave that list looking current.
    return collection.IsFeatJob() ? FEATURE_JOB_LEVEL : collection.GetFeatureId().GetFeatureEnum();
}

bool IsFeatureSetting(const SettingIdWithContext& setting)
{
    return setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !setting.IsFeatJob();
}

// The parent context of a feature context: empty at the top.
FeatureIdWithContext ParentOf(const FeatureIdWithContext& feature)
{
    std::unique_ptr<FeatureIdWithContext> context = feature.GetContext();
    return context ? *context : FeatureIdWithContext();
}

// Where the list of that type of a collection is stored: supported features
// as the collection's own capability, required and user-definable features
// as capabilities of feature 2 inside the collection. The root stands for
// feature 2, whose key is the root's own (empty) key.
CapabilityIdWithContext ListCapability(const FeatureIdWithContext& collection, CapabilityTypeEnum type)
{
    // For a collection C inside P, the supported list is the capability of C with parent P, while
    // the required list is a capability of feature 2 with parent P/C. GetListChangeMembers turns
    // such a key back into the collection, so the two have to be changed together.
    if (type == CAPTYPE_SUPPORTED_FEATURES)
        return CapabilityIdWithContext(collection, type);
    if (collection.IsFeatJob())
        return CapabilityIdWithContext(FeatureIdWithContext(), CapabilityId(FEATURE_JOB_LEVEL, type));
    return CapabilityIdWithContext(collection, CapabilityId(FEATURE_JOB_LEVEL, type));
}

// Lists apply to collections and to feature 286; a supported list only to
// a feature whose vocabulary has that capability (the CPSS context features
// have none: reading one would fail).
bool HasListOfFeatures(const FeatureId& owner, CapabilityTypeEnum type)
{
    if (owner.GetSyntax() != AttributeValueKinds::AVTE_LISTOFATTRIBUTES &&
        owner.GetFeatureEnum() != FEATURE_KDRV_PRINT_KPIF)
        return false;
    return type != CAPTYPE_SUPPORTED_FEATURES || CapabilityId::DoesCapabilityIdExist(owner, type);
}

// Reads of a capability that the vocabulary does not define for the feature
// answer "absent" without searching (the store could not even name it).
bool HasCapability(const FeatureIdWithContext& feature, CapabilityTypeEnum type)
{
    // The job has no entry of its own to look up in the vocabulary, so it is ruled out before
    // GetFeatureId is asked.
    return !feature.IsFeatJob() && CapabilityId::DoesCapabilityIdExist(feature.GetFeatureId(), type);
}

// The sorted, distinct feature numbers of a supported list just read from
// the store. A list of the store is read from the store's cached set of it
// (the set its reference would copy first); an empty one, which may be the
// reference's own list, through the reference's sets as before.
std::vector<int32_t> MemberNumbers(const Settings& store, const ListOfFeaturesSettingsReference& reference)
{
    std::vector<int32_t> members;
    auto take = [&members](const SharedFeatureIdSet& set) {
        for (const SharedFeatureIdPtr& member : set.GetSet())
            if (member)
                members.push_back(member->GetFeatureEnum());
    };
    if (!reference.GetListOfValuesRef().IsEmpty()) {
        // One set, ordered by feature number and holding each once: its
        // numbers come sorted and distinct.
        const SharedFeatureIdSet set =
            store.GetFeatureListCaches().GetSet(reference.GetSettingIdWithContext(), &reference.GetListOfValuesRef());
        members.reserve(set.GetSet().size());
        take(set);
        return members;
    }
    const SharedFeatureIdIndexedSets& sets = reference.GetAsSharedFeatureIdIndexedSets();
    for (uint32_t i = 0; i < sets.GetNumSharedFeatureIdSets(); ++i)
        take(sets.GetSharedFeatureIdSetRef(i));
    // Several sets may repeat a number: sets of 3, 7 and 3, 9 give 3, 7, 3, 9, which becomes 3, 3,
    // 7, 9 and then 3, 7, 9. The callers use std::binary_search on the result, so the order is
    // part of the contract; std::unique needs it too, as it drops neighbours alone.
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    return members;
}

// Whether a list just read from the store holds the feature, as its
// reference's sets would answer: from the store's cached set of the list
// (the set they would copy first); an empty list, which may be the
// reference's own, through the reference.
bool ListHolds(const Settings& store, const ListOfFeaturesSettingsReference& reference, const FeatureId& feature)
{
    if (reference.GetListOfValuesRef().IsEmpty())
        return reference.IsFeatureIdInList(feature);
    return store.GetFeatureListCaches()
        .GetSet(reference.GetSettingIdWithContext(), &reference.GetListOfValuesRef())
        .IsFeatureIdInSet(feature);
}

FeatureIdSharedPtrSet ToSharedSet(const std::vector<FeatureId>& features)
{
    FeatureIdSharedPtrSet set;
    // The set gets its own copies of the features, owned by its pointers, and so does not depend
    // on the caller's vector afterwards.
    for (const FeatureId& feature : features)
        set.insert(SharedFeatureIdPtr(new FeatureId(feature)));
    return set;
}

void PushComponent(FeatureIdWithContext& context, const FeatureIdWithContext& component, const FeatureId* replacement)
{
    // Without a replacement the component goes in whole. With one, the feature alone is exchanged
    // and the component's item id, if it has one, is carried over, so the changed path still
    // speaks of the same item.
    if (!replacement) {
        context.PushSettingIdWithContext(component);
        return;
    }
    SettingIdWithContext::ItemIdPtr item;
    component.GetFeatureId(item);
    if (item)
        context.PushSetting(*replacement, item);
    else
        context.PushSetting(*replacement);
}

std::unique_ptr<FeatureId> ContextFeatureFor(const FeatureId& feature)
{
    // Works in both directions: a feature gives its context feature, and a context feature gives
    // the feature it belongs to. Null means there is no counterpart, and the walk then uses the
    // component unchanged.
    if (std::unique_ptr<FeatureId> context = feature.TryToGetCorrespondingContextFeature())
        return context;
    return feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
}

// Drops from `current` every entry that `listed` holds; false when nothing went.
template <typename T>
bool RemoveListed(std::vector<T>& current, const std::vector<T>& listed)
{
    // Removing B and D from A, B, C leaves A, C and returns true, as the size went from 3 to 2.
    // Removing D alone returns false, which the Remove methods take as the sign to write nothing
    // and tell nobody.
    const size_t before = current.size();
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [&listed](const T& entry) {
                                     return std::find(listed.begin(), listed.end(), entry) != listed.end();
                                 }),
                  current.end());
    return current.size() != before;
}

} // namespace

// =====================================================================================
// CapabilityContextWalker
// =====================================================================================

std::vector<CapabilityContextWalker::Subset> CapabilityContextWalker::GetSubsetOrder(uint32_t components)
{
    // Gives the subsets of a path's components in the order in which a walk tries them. Each round
    // drops one more leading component, and the first one left is in every subset of its round.
    // Three components give 0 1 2, 0 1, 0 2, 0, then with one dropped 0 1, 0, then with two
    // dropped 0: seven subsets. The indexes count from the first component not dropped, so a user
    // has to add the dropped count to them. Zero components give an empty order.
    std::vector<Subset> order;
    for (uint32_t dropped = 0; dropped < components; ++dropped) {
        const uint32_t n = components - dropped;
        // Made anew for each round, because equal indexes mean other components once one more is
        // dropped. Inside a round the steps below overlap: for n = 3 the pair 0 1 comes from
        // leaving out 2 and again from the pairs, and keeps its first place.
        std::set<std::vector<uint32_t>> seen;
        const auto add = [&](std::vector<uint32_t> indexes) {
            if (seen.insert(indexes).second)
                order.push_back(Subset{dropped, std::move(indexes)});
        };
        std::vector<uint32_t> whole(n);
        for (uint32_t i = 0; i < n; ++i)
            whole[i] = i;
        add(whole);
        // Without one component, the last first; the first is never dropped.
        for (uint32_t d = n - 1; d >= 1 && n > 1; --d) {
            // For n = 4 this gives 0 1 2, then 0 1 3, then 0 2 3: the component nearest the leaf
            // is given up first.
            std::vector<uint32_t> without;
            for (uint32_t i = 0; i < n; ++i)
                if (i != d)
                    without.push_back(i);
            add(without);
        }
        if (n == 5)
            for (const std::vector<uint32_t>& three : {std::vector<uint32_t>{0, 1, 2}, std::vector<uint32_t>{0, 1, 3},
                                                       std::vector<uint32_t>{0, 2, 3}, std::vector<uint32_t>{0, 1, 4},
                                                       std::vector<uint32_t>{0, 2, 4}, std::vector<uint32_t>{0, 3, 4}})
                add(three);
        // Up to five components a round now covers each subset that holds the first one: 1 + 4 + 6
        // + 4 + 1 = 16 for n = 5. From six on the middle sizes are left out: n = 6 gives 1 + 5 + 5
        // + 1 = 12, which keeps long paths from growing exponentially.
        for (uint32_t j = 1; j < n; ++j)
            add({0, j});
        if (n > 2)
            add({0});
    }
    return order;
}

namespace {

// The walk orders of the component counts that contexts have, made once for
// the process (they depend on the count alone); null past the table.
constexpr uint32_t kTabledSubsetOrders = 12;

const std::vector<CapabilityContextWalker::Subset>* TabledSubsetOrder(uint32_t components)
{
    using Orders = std::array<std::vector<CapabilityContextWalker::Subset>, kTabledSubsetOrders>;
    // Never destroyed: a walk may still run while the process ends.
    static const Orders* const orders = [] {
        // Runs once, on the first call; the language makes other threads wait until a local static
        // is initialised. Afterwards the table is just read, so the walks share it without a lock.
        auto made = new Orders;
        for (uint32_t n = 0; n < kTabledSubsetOrders; ++n)
            (*made)[n] = CapabilityContextWalker::GetSubsetOrder(n);
        return made;
    }();
    // Counts 0 to 11 have an entry. From 12 on the caller gets null and has to compute the order
    // itself, as Walk does.
    return components < kTabledSubsetOrders ? &(*orders)[components] : nullptr;
}

}  // namespace

void CapabilityContextWalker::AddCandidate(const FeatureIdWithContext& context, bool exact)
{
    // Different subsets can lead to the same path, for instance when a component has no context
    // feature to be exchanged for. The first occurrence keeps its position and its exact flag;
    // without this test the search would read the same place again.
    for (const Candidate& candidate : m_vCandidates)
        if (candidate.context.IsEqual(context))
            return;
    m_vCandidates.push_back(Candidate{context, exact});
}

namespace {

// A walk reads nothing but the place it starts from and the feature
// vocabulary (parents, context features and their names). While the
// thread's vocabulary is the one built from the tables, the same place
// always gives the same walk, on every thread whose vocabulary is as built:
// such walks are kept for the process (keys and candidates are values; a
// kept list is never changed), and each thread keeps those it used. Once a
// feature is added or changed at run time on a thread, its walks are made
// afresh and kept nowhere.
struct WalkPlace {
    // A copy of the comparison keys, so an entry of the map does not depend on the setting from
    // which its walk began.
    std::vector<uint64_t> keys;
    bool keepLeaf;
};

// A place as the walker is given it, looked up without copying its keys.
struct WalkProbe {
    // Points into the keys of the setting that is being walked and owns nothing: a probe may be
    // used for a lookup but must not be stored.
    const uint64_t* keys;
    size_t count;
    bool keepLeaf;
};

struct WalkPlaceHash {
    using is_transparent = void;
    static size_t Hash(const uint64_t* keys, size_t count, bool keepLeaf) noexcept
    {
        // Stored places and probes both hash here. A lookup by probe depends on that: equal keys
        // and an equal flag have to give the same number in both forms. The start value differs by
        // the flag, since the two walks of one place have different candidates.
        uint64_t h = keepLeaf ? 0x9e3779b97f4a7c15ull : 0x2545f4914f6cdd1dull;
        for (size_t i = 0; i < count; ++i)
            h = (h ^ keys[i]) * 0x100000001b3ull + (h >> 29);
        return static_cast<size_t>(h);
    }
    size_t operator()(const WalkPlace& place) const noexcept
    {
        return Hash(place.keys.data(), place.keys.size(), place.keepLeaf);
    }
    size_t operator()(const WalkProbe& probe) const noexcept { return Hash(probe.keys, probe.count, probe.keepLeaf); }
};

struct WalkPlaceEqual {
    using is_transparent = void;
    // The sizes are compared before std::equal, which reads as many entries from keys as the place
    // has and would run past the end of a shorter probe.
    static bool Same(const WalkPlace& place, const uint64_t* keys, size_t count, bool keepLeaf) noexcept
    {
        return place.keepLeaf == keepLeaf && place.keys.size() == count &&
               std::equal(place.keys.begin(), place.keys.end(), keys);
    }
    bool operator()(const WalkPlace& a, const WalkPlace& b) const noexcept
    {
        return Same(a, b.keys.data(), b.keys.size(), b.keepLeaf);
    }
    bool operator()(const WalkPlace& a, const WalkProbe& b) const noexcept { return Same(a, b.keys, b.count, b.keepLeaf); }
    bool operator()(const WalkProbe& a, const WalkPlace& b) const noexcept { return Same(b, a.keys, a.count, a.keepLeaf); }
};

using RememberedWalks = std::unordered_map<WalkPlace, std::shared_ptr<const std::vector<CapabilityContextWalker::Candidate>>,
                                           WalkPlaceHash, WalkPlaceEqual>;

// Bounded: a thread that walks from ever new places starts over.
constexpr size_t kMaxRememberedWalks = 1024;

RememberedWalks& ThreadWalks()
{
    // Belongs to one thread, so it is searched and filled without a lock. Its entries share the
    // candidate lists with the process map.
    thread_local RememberedWalks walks;
    return walks;
}

// The walks made on threads whose vocabulary was as built.
struct ProcessWalks {
    // Guards the map alone. The lists in it are constant, so a thread that has copied a shared
    // pointer under the lock may read the list after letting go of it.
    std::mutex lock;
    RememberedWalks walks;
};
ProcessWalks& SharedWalks()
{
    // Never destroyed: a thread may still walk while the process ends.
    static ProcessWalks* const walks = new ProcessWalks;
    return *walks;
}

}  // namespace

CapabilityContextWalker::CapabilityContextWalker(const SettingIdWithContext& parent, bool keepLeaf)
{
    // The job level and keys that are not features have no path to generalise: such a walker has
    // no candidates, and the search ends with what the capability's own place gave.
    if (parent.GetAttributeIdType() != AttributeId::E_FEATURE_ID || parent.IsFeatJob())
        return;
    // A walk made here stays in m_vCandidates and m_pRemembered stays null. The remembered paths
    // below do the reverse: m_vCandidates is left empty and m_pRemembered names the shared list.
    if (!FeatureId::GetFeatureDictionaryInstance().IsAsBuilt()) {
        Walk(parent, keepLeaf);
        return;
    }
    const SettingIdWithContext::ComparisonKeyVector& keys = parent.GetComparisonKeys();
    const WalkProbe probe{keys.begin(), static_cast<size_t>(keys.end() - keys.begin()), keepLeaf};
    RememberedWalks& walks = ThreadWalks();
    // The thread's own map comes first, so a place that this thread has walked before costs
    // neither a lock nor a copy of its keys.
    if (const auto found = walks.find(probe); found != walks.end()) {
        m_pRemembered = found->second;
        return;
    }
    // The owning copy of the keys is made after the first map has missed; the probe, which still
    // borrows the parent's keys, goes on to serve the second lookup.
    WalkPlace place{std::vector<uint64_t>(keys.begin(), keys.end()), keepLeaf};
    ProcessWalks& shared = SharedWalks();
    {
        // The lock covers the lookup and later the insertion, but not the walk between them, so a
        // long walk holds up no other thread. Two threads may therefore walk the same place at
        // once; the insertion decides whose list stays.
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (const auto found = shared.walks.find(probe); found != shared.walks.end())
            m_pRemembered = found->second;
    }
    if (!m_pRemembered) {
        Walk(parent, keepLeaf);
        auto made = std::make_shared<const std::vector<Candidate>>(std::move(m_vCandidates));
        m_vCandidates.clear();
        const std::lock_guard<std::mutex> hold(shared.lock);
        // Clearing gives up the map's share of the lists, not the lists themselves: threads and
        // walkers that hold a pointer keep a valid list.
        if (shared.walks.size() >= kMaxRememberedWalks)
            shared.walks.clear();
        // Another thread may have kept the same walk meanwhile: one list serves.
        m_pRemembered = shared.walks.emplace(place, std::move(made)).first->second;
    }
    // The thread keeps the pointer on which the process map settled, so its next walk from this
    // place ends at the first lookup. When the map is full it is emptied as a whole; m_pRemembered
    // already holds its own share.
    if (walks.size() >= kMaxRememberedWalks)
        walks.clear();
    walks.emplace(std::move(place), m_pRemembered);
}

void CapabilityContextWalker::Walk(const SettingIdWithContext& parent, bool keepLeaf)
{
    // Lists the more general places for a path. Take A/B/leaf, where A and B are context parents
    // with context features a and b and the leaf is not: the candidates are A/b/leaf, a/B/leaf,
    // A/leaf, a/leaf, B/leaf, b/leaf and at the end the leaf alone. The order is the search order,
    // as the first place that holds a value wins.
    FeatureIdWithContext p(parent);
    // The leaf, unless it is a context parent itself, is kept aside and put
    // back on every candidate.
    std::unique_ptr<FeatureIdWithContext> leaf;
    // keepLeaf treats the last feature as the leaf even if it is a context parent. Without it such
    // a feature takes part in the dropping and exchanging like the ones above it.
    if (keepLeaf || !p.GetFeatureId().IsContextParentFeature()) {
        leaf = std::make_unique<FeatureIdWithContext>(p.GetFeatureId());
        p = ParentOf(p);
    }
    // Features between the leaf and the nearest context parent are passed over and do not appear
    // in the candidates.
    while (!p.IsFeatJob() && !p.GetFeatureId().IsContextParentFeature())
        p = ParentOf(p);
    // Takes its argument by value because the leaf is pushed onto it; the path built by the loop
    // stays as it was.
    const auto finish = [&](FeatureIdWithContext candidate) {
        if (leaf)
            candidate.PushSettingIdWithContext(*leaf);
        return candidate;
    };
    // No context parent was found on the way up, so there is nothing to vary. The leaf by itself
    // is a candidate just when the caller asked to keep it.
    if (p.IsFeatJob()) {
        if (keepLeaf)
            AddCandidate(*leaf, false);
        return;
    }

    std::vector<FeatureIdWithContext> components;
    p.GetComponents(components);
    const uint32_t count = static_cast<uint32_t>(components.size());
    std::vector<Subset> untabled;
    const std::vector<Subset>* order = TabledSubsetOrder(count);
    // Only a path of 12 or more components gets here; its order is built for this walk and lives
    // in the local vector that the pointer then names.
    if (!order) {
        untabled = GetSubsetOrder(count);
        order = &untabled;
    }
    for (const Subset& subset : *order) {
        // True for one subset, the complete path. Its unchanged form is not added as a candidate,
        // because the caller has already read the capability in that place.
        const bool firstWhole = subset.dropped == 0 && subset.indexes.size() == count;
        std::vector<const FeatureIdWithContext*> chosen;
        // The indexes are relative to the round: index 1 with one component dropped is the third
        // component of the path.
        for (uint32_t index : subset.indexes)
            chosen.push_back(&components[subset.dropped + index]);
        if (!firstWhole) {
            FeatureIdWithContext candidate;
            for (const FeatureIdWithContext* component : chosen)
                PushComponent(candidate, *component, nullptr);
            AddCandidate(finish(candidate), false);
        }
        // One variant for each chosen component, the one nearest the leaf first, with that
        // component exchanged for its counterpart. The other components stay, except that a
        // context feature among them goes back to the feature it belongs to, so a variant does not
        // collect further context features from the starting path.
        for (size_t i = chosen.size(); i-- > 0;) {
            FeatureIdWithContext candidate;
            for (size_t k = 0; k < chosen.size(); ++k) {
                const FeatureId& feature = chosen[k]->GetFeatureId();
                std::unique_ptr<FeatureId> replacement;
                if (k == i) {
                    replacement = ContextFeatureFor(feature);
                } else if (feature.IsCpssContextFeature()) {
                    replacement = feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
                }
                PushComponent(candidate, *chosen[k], replacement.get());
            }
            // exact marks the variants that keep the full length of the path; a variant of a
            // shortened path is added without it.
            AddCandidate(finish(candidate), firstWhole);
        }
    }
    // The most general place comes last: the leaf outside any context or, where no leaf was set
    // aside, the root.
    AddCandidate(leaf ? *leaf : FeatureIdWithContext(), false);
}

// =====================================================================================
// CapabilitiesManager: construction and state
// =====================================================================================

CapabilitiesManager::CapabilitiesManager(DataModelFeatureServices& services, DataModelModeEnum mode, bool readOnly,
                                         FeatureChangeObserverManager& featureChangeManager,
                                         EventObserverManager& eventManager)
    : FeaturePolicies(mode), m_rFeatureServices(services), m_rFeatureChangeManager(featureChangeManager),
      m_rEventManager(eventManager), m_bReadOnly(readOnly)
{
}

CapabilitiesManager::~CapabilitiesManager()
{
    // When the whole model goes, its observer managers go after this and
    // never deliver to the refs of a destroyed observer: the registrations
    // stay to them.
    if (const auto* model = dynamic_cast<const DataModelManager*>(&m_rFeatureServices);
        model && model->IsBeingDestroyed())
        return;
    // The aliases are keyed by target, so two aliases of one target repeat the key. The set brings
    // that down to one withdrawal for each target.
    std::set<FeatureIdWithContext> targets;
    for (const auto& entry : m_oAliases)
        targets.insert(entry.first);
    for (const FeatureIdWithContext& target : targets) {
        // Destructors are noexcept by default, so an exception that left this one would end the
        // process. Catching inside the loop lets the remaining targets be withdrawn after one of
        // them failed.
        try {
            RegisterForTarget(target, false);
        } catch (...) {
            // The observer manager may be going away with the model.
        }
    }
}

Settings& CapabilitiesManager::GetCapabilitiesSettings() const
{
    // Made on first use, also by const readers; the context wants a manager it may call back,
    // hence the cast. There is no lock here, so two threads must not make the first call together.
    if (!m_pCapabilitiesSettings) {
        auto* self = const_cast<CapabilitiesManager*>(this);
        const SettingsContext context(SettingsInstanceId(SETTINGS_CAPABILITIES), m_rFeatureChangeManager,
                                      m_rEventManager, &m_rFeatureServices, self, nullptr, nullptr, nullptr, false,
                                      IOECONTEXT_INCLUSIVE, true, false, 0);
        m_pCapabilitiesSettings = std::make_unique<Settings>(context);
    }
    return *m_pCapabilitiesSettings;
}

void CapabilitiesManager::Notify()
{
    // The change is noted before the observers hear of it. An observer may ask this manager again
    // at once and would otherwise be answered from a list held since before the change.
    NoteCapabilitiesChanged();
    m_rFeatureServices.NotifyObservers();
}

void CapabilitiesManager::NotifyOutsideSupportedLists()
{
    // Keeps the order of Notify with a narrower note, for changes that leave the supported lists
    // as they were: those that are held can go on being used.
    NoteListsChangedOutsideSupported();
    m_rFeatureServices.NotifyObservers();
}

void CapabilitiesManager::NoteSupportedListChanged(int32_t owner) const
{
    // Say the lists' count is 7 and the list of feature 286 changes: the count becomes 8 and 286
    // is recorded at 8. A list of 286 read at 7 is then out of date, while one of another feature
    // read at 7 stays current. The record goes by feature and not by context, because contexts of
    // one feature inherit lists from each other.
    ++m_uChangeCount;
    ++m_uListsChangeCount;
    m_oSupportedListsChangedAt[owner] = m_uListsChangeCount;
    m_uLatestOwnedListsChangeAt = m_uListsChangeCount;
}

bool CapabilitiesManager::IsHeldListCurrent(const HeldSupportedList& list) const
{
    // A change that may have touched any supported list overrides the record by owner, so it is
    // tested first.
    if (list.readAt < m_uSupportedListsChangedAt)
        return false;
    // Read after the latest change of any feature's lists: after its own.
    if (list.readAt >= m_uLatestOwnedListsChangeAt)
        return true;
    // No record means that no change of this owner's lists was noted by number. Equality counts as
    // current, because readAt is the count taken before the reading and a change raises the count
    // first.
    const auto changed = m_oSupportedListsChangedAt.find(list.owner);
    return changed == m_oSupportedListsChangedAt.end() || list.readAt >= changed->second;
}

bool CapabilitiesManager::IsSupportedListHeld(const FeatureIdWithContext& collection) const
{
    // The map as a whole is older than a change that may concern any list. It is emptied at the
    // next question to IsFeatureInSupportedList; until then its entries must not count as held.
    if (m_uSupportedListsChangedAt > m_uHeldListsChangeCount)
        return false;
    const auto it = m_oHeldSupportedLists.find(collection);
    return it != m_oHeldSupportedLists.end() && IsHeldListCurrent(it->second);
}

uint32_t CapabilitiesManager::GetNumberOfHeldSupportedLists() const
{
    uint32_t held = 0;
    // Outdated entries stay in the map until their collection is asked about or the map is
    // emptied, so its size would be too high an answer.
    for (const auto& entry : m_oHeldSupportedLists)
        if (IsHeldListCurrent(entry.second))
            ++held;
    return held;
}

void CapabilitiesManager::NotifyOutsideLists()
{
    NoteCapabilitiesChangedOutsideLists();
    m_rFeatureServices.NotifyObservers();
}

const CapabilitiesManager* CapabilitiesManager::CountingManagerFor(const ICapabilitiesIntegrator* capabilities,
                                                                   const FeatureIdWithContext& feature)
{
    // Compares the exact type, so a class derived from this one gets null: it could answer by
    // other rules than the ones the counts describe. The exact match also makes the static_cast
    // below valid.
    if (!capabilities || typeid(*capabilities) != typeid(CapabilitiesManager) ||
        feature.GetFeatureId().GetStatusFlagEnum() == DataModelIds::E_IS_STATUS)
        return nullptr;
    return static_cast<const CapabilitiesManager*>(capabilities);
}

bool CapabilitiesManager::IsStatusContext(const FeatureIdWithContext& feature) const
{
    return !feature.IsFeatJob() && IsStatusFeature(feature.GetFeatureId());
}

const FeatureIdWithContext& CapabilitiesManager::Resolve(const FeatureIdWithContext& feature,
                                                         FeatureIdWithContext& target) const
{
    // The result refers to one of the two arguments, so both have to live as long as it is used.
    // The writers therefore keep aliasTarget in a local variable beside it.
    return GetCapabilitiesAlias(feature, target) ? target : feature;
}

void CapabilitiesManager::StoreAnswer(const FeatureIdWithContext& context, bool answer, uint64_t checkedAt) const
{
    // One search: a key already held takes the new answer. What its key is
    // does not change with the answer.
    const auto [it, added] = m_oSupportedAnswers.try_emplace(context, CachedAnswer{answer, checkedAt});
    // checkedAt 0 stands for no statement about the key: a mark from an earlier IsSupported stays
    // when IsFeatureSupportedInParent stores an answer without one.
    if (!added) {
        it->second.supported = answer;
        if (checkedAt != 0)
            it->second.checkedAt = checkedAt;
    }
}

bool CapabilitiesManager::LookUpAnswer(const FeatureIdWithContext& context, bool& answer) const
{
    // On a miss the answer is left as the caller set it.
    if (m_oSupportedAnswers.empty())
        return false;
    const auto it = m_oSupportedAnswers.find(context);
    if (it == m_oSupportedAnswers.end())
        return false;
    answer = it->second.supported;
    return true;
}

void CapabilitiesManager::ForgetAnswers() const
{
    m_oSupportedAnswers.clear();
}

bool CapabilitiesManager::GetCachedSupportedAnswer(const SettingIdWithContext& context, bool& answer) const
{
    // The cache compares entries only: a key of another kind with the same
    // entries finds the same answer.
    if (const auto* feature = dynamic_cast<const FeatureIdWithContext*>(&context))
        return LookUpAnswer(*feature, answer);
    return LookUpAnswer(FeatureIdWithContext(context), answer);
}

void CapabilitiesManager::ClearSupportedAnswers()
{
    // The lists' counts move as well, so the next question about support reads the lists again and
    // does not rebuild the answers from held ones.
    NoteCapabilitiesChanged();
    ForgetAnswers();
}

void CapabilitiesManager::SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* manager)
{
    // The first manager stays; null withdraws it (the model's teardown).
    if (!manager || !m_pSupportedFeatureNotificationManager)
        m_pSupportedFeatureNotificationManager = manager;
}

bool CapabilitiesManager::AreStatusFeaturesHeldIn(SettingsEnum instance, DefaultSettingsEnum kind) const
{
    // Without a status feature manager no instance holds status features.
    return m_pStatusFeatureManager && m_pStatusFeatureManager->IsStatusProviderFor(SettingsInstanceId(instance), kind);
}

// =====================================================================================
// The inheritance search
// =====================================================================================

int CapabilitiesManager::FindCapability(CapabilitiesHelper& helper, const FeatureIdWithContext& feature,
                                        const SettingIdWithContext& capability, bool copy, bool* inherited,
                                        bool* copied) const
{
    // Cleared before the first return, so the flags are defined on each way out, including absent
    // and found in its own place.
    if (inherited)
        *inherited = false;
    if (copied)
        *copied = false;
    // Other capabilities exist just for a supported feature, and the test may use and fill the
    // cache of answers. Supported lists have to skip it: IsSupported is answered by reading those
    // lists through this method and would call itself without end.
    const CapabilityTypeEnum type = helper.GetCapabilityType();
    if (type != CAPTYPE_SUPPORTED_FEATURES && !IsSupported(feature, true, true))
        return Settings::E_ABSENT;

    // The capability held in its own place needs no walk: the context it
    // would start from is made only when the walk is taken.
    Settings& settings = GetCapabilitiesSettings();
    // The helper writes into the caller's variables here. A value that is present but unspecified
    // ends the search as well; nothing but E_ABSENT leads on to inheritance.
    const int code = helper.ReadCapability(settings, capability);
    if (code != Settings::E_ABSENT)
        return code;
    // A capability of the root (nothing but its own entry) has no more
    // general context to inherit from: the walk would have no candidates.
    if (capability.GetComparisonKeys().size() <= 1)
        return code;
    return FindInheritedCapability(helper, feature, capability, copy, inherited, copied);
}

// Kept apart from FindCapability: most reads end in the capability's own
// place and need none of the walk's state.
[[gnu::noinline]] int CapabilitiesManager::FindInheritedCapability(CapabilitiesHelper& helper,
                                                                   const FeatureIdWithContext& feature,
                                                                   const SettingIdWithContext& capability, bool copy,
                                                                   bool* inherited, bool* copied) const
{
    const CapabilityTypeEnum type = helper.GetCapabilityType();
    Settings& settings = GetCapabilitiesSettings();
    int code = Settings::E_ABSENT;
    // The place from which the walk starts: the path that holds the capability, without the
    // capability's own entry. It stays the root if that path is not made of features.
    FeatureIdWithContext parent;
    if (std::unique_ptr<SettingIdWithContext> p = capability.GetSettingParent();
        p && p->GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        parent = FeatureIdWithContext(*p);
    // The search varies the context alone and keeps this id, so a list is inherited just from
    // capabilities of the same feature and type. The cast needs the key to end in a capability, as
    // the keys that the callers build do.
    const CapabilityId& id = static_cast<const CapabilityId&>(capability.GetSetting());
    const bool listOfMembers = type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE;
    std::unique_ptr<ListOfFeaturesSettingsReference> parentSupported;
    // A supported list is looked for up to the job's own list and no further.
    std::optional<CapabilityIdWithContext> rootList;
    if (type == CAPTYPE_SUPPORTED_FEATURES)
        rootList.emplace(FeatureIdWithContext(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)),
                         CAPTYPE_SUPPORTED_FEATURES);
    const CapabilityContextWalker walker(parent);
    // Candidates run from the closest context to the most general one, and the first hit returns,
    // so a value set for a closer context hides the more general ones.
    for (const CapabilityContextWalker::Candidate& candidate : walker.GetCandidates()) {
        const CapabilityIdWithContext candidateCapability(candidate.context, id);
        if (listOfMembers) {
            // Only a context that shares a supported member with the asking
            // one passes its required or user-definable list on.
            if (!parentSupported)
                parentSupported = std::make_unique<ListOfFeaturesSettingsReference>(
                    GetSupportedFeaturesReference(parent, nullptr, nullptr, false, true, false));
            // The candidate's supported list is itself looked up with inheritance. That search is
            // of the supported type and does not enter this branch again, so the nesting ends
            // there.
            const ListOfFeaturesSettingsReference candidateSupported =
                GetSupportedFeaturesReference(candidate.context, nullptr, nullptr, false, true, false);
            if (!candidateSupported.HasAtLeastOneFeatureInCommon(*parentSupported))
                continue;
        }
        code = helper.ReadCapability(settings, candidateCapability);
        if (code != Settings::E_ABSENT) {
            if (inherited)
                *inherited = true;
            if (copy || m_bCopyInherited) {
                // A supported list copied into the asking place is found
                // there from now on, also by the other contexts of that
                // feature's lists that walk through it.
                if (type == CAPTYPE_SUPPORTED_FEATURES)
                    for (auto held = m_oHeldSupportedLists.begin(); held != m_oHeldSupportedLists.end();)
                        held = held->second.owner == id.GetFeatureEnum() ? m_oHeldSupportedLists.erase(held)
                                                                         : std::next(held);
                // Copies from the place of the hit to the place that was asked about, so the next
                // read succeeds without a walk. The held lists of the owner went before it: a
                // collection whose list was inherited through this place would otherwise keep what
                // it had found further up.
                helper.CopyCapability(settings, candidateCapability, capability, feature);
                if (copied)
                    *copied = true;
            }
            return code;
        }
        // Tested after the read, so the job's own list is still tried before the search stops.
        if (rootList && candidateCapability.IsEqual(*rootList))
            break;
    }
    return Settings::E_ABSENT;
}

// =====================================================================================
// Lists of features
// =====================================================================================

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeatures(const FeatureIdWithContext& collection,
                                                                       CapabilityTypeEnum type, bool useInheritance,
                                                                       bool copy, bool* inherited, bool* copied) const
{
    if (inherited)
        *inherited = false;
    if (copied)
        *copied = false;
    Settings& settings = GetCapabilitiesSettings();
    const CapabilityIdWithContext capability = ListCapability(collection, type);
    // Names the collection's own place from the start, so a caller that gets it back without a
    // found list still holds a reference to the place where such a list would be.
    ListOfFeaturesSettingsReference reference(settings, capability);
    const FeatureId& owner = collection.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)
                                                    : collection.GetFeatureId();
    // Checked before a read because the store cannot name a list that the vocabulary does not give
    // to the owner.
    if (!HasListOfFeatures(owner, type))
        return reference;
    // The helper keeps a reference to the local variable, and the reads below fill it in place:
    // what is returned is the list found, also when it came from another context or was just
    // copied.
    ListOfFeaturesCapabilitiesHelper helper(*this, type, reference);
    if (useInheritance)
        FindCapability(helper, collection, capability, copy, inherited, copied);
    else
        helper.ReadCapability(settings, capability);
    return reference;
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetSupportedFeaturesReference(
    const FeatureIdWithContext& context, bool* inherited, bool* copied, bool includeStatus, bool useInheritance,
    bool copy) const
{
    // Local flags are used even if the caller passes null, because the decision to forget answers
    // further down needs them.
    bool wasInherited = false;
    bool wasCopied = false;
    ListOfFeaturesSettingsReference reference =
        GetListOfFeatures(context, CAPTYPE_SUPPORTED_FEATURES, useInheritance, copy, &wasInherited, &wasCopied);
    if (inherited)
        *inherited = wasInherited;
    if (copied)
        *copied = wasCopied;
    const bool kpif = !context.IsFeatJob() && context.GetFeatureId().GetFeatureEnum() == FEATURE_KDRV_PRINT_KPIF;
    // Forgotten answers are asked again: whatever was read before this
    // point is read again after it. A copy wrote the list of that feature
    // alone; without one the lists are as they were.
    if (wasInherited && !kpif) {
        // A copy changes one feature's lists, so the held lists of other features survive it. A
        // purely inherited read moves the general count alone, which ends the held member lists
        // but not the held supported ones.
        if (wasCopied)
            NoteSupportedListChanged(ListOwnerNumber(context));
        else
            NoteListsChangedOutsideSupported();
        ForgetAnswers();
    }
    // The stored list says nothing about status features: they come from their own manager and are
    // added at index 1, apart from the stored members. Feature 286 gets none.
    if (includeStatus && !kpif && m_pStatusFeatureManager) {
        SharedFeatureIdSet status = m_pStatusFeatureManager->GetSupportedStatusFeatures(context);
        if (!status.IsEmpty())
            reference.AddFeaturesAtSpecificIndex(status, 1);
    }
    return reference;
}

namespace {

// The context whose supported-features list a setting's key asks about: the
// feature path of a feature key without its contexts' settings; the job
// level for any other key.
FeatureIdWithContext SupportedListContextOf(const SettingIdWithContext& setting)
{
    FeatureIdWithContext context;
    // A key of another kind leaves the context empty, which the callers read as the job level.
    // CPSS context settings are taken out because supported lists are looked up by the plain
    // feature path.
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        context = FeatureIdWithContext(setting);
        if (context.ContainsCpssContextSettings())
            context = FeatureIdWithContext(*context.GetWithoutCpssContextSettings());
    }
    return context;
}

}  // namespace

SharedFeatureIdIndexedSets CapabilitiesManager::GetSupportedFeatures(const SettingIdWithContext& setting,
                                                                     bool includeStatusFeatures) const
{
    const FeatureIdWithContext context = SupportedListContextOf(setting);
    return GetSupportedFeaturesReference(context, nullptr, nullptr, includeStatusFeatures, true, false)
        .GetAsSharedFeatureIdIndexedSets();
}

bool CapabilitiesManager::IsFeatureInSupportedFeatures(const SettingIdWithContext& setting, const FeatureId& feature,
                                                       bool includeStatusFeatures) const
{
    const FeatureIdWithContext context = SupportedListContextOf(setting);
    const FeatureId& owner =
        context.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL) : context.GetFeatureId();
    // Asked every time: the vocabulary may give the owner the list later.
    if (HasListOfFeatures(owner, CAPTYPE_SUPPORTED_FEATURES)) {
        // These lists are tied to one count, not to a feature: any noted change of a list empties
        // the whole map. That is coarser than the check by owner in IsHeldListCurrent, but needs
        // no record for each entry.
        if (m_uHeldMembersChangeCount != m_uListsChangeCount) {
            m_oHeldSupportedMembers.clear();
            m_uHeldMembersChangeCount = m_uListsChangeCount;
        }
        bool member = false;
        if (const auto it = m_oHeldSupportedMembers.find(context); it != m_oHeldSupportedMembers.end()) {
            member = std::binary_search(it->second.begin(), it->second.end(), feature.GetFeatureEnum());
        } else {
            // The count before the read. Reading an inherited list raises it, so comparing it
            // afterwards tells whether the numbers still belong to the present state of the store.
            const uint64_t before = m_uListsChangeCount;
            bool inherited = false;
            const ListOfFeaturesSettingsReference reference =
                GetSupportedFeaturesReference(context, &inherited, nullptr, false, true, false);
            std::vector<int32_t> members = MemberNumbers(GetCapabilitiesSettings(), reference);
            member = std::binary_search(members.begin(), members.end(), feature.GetFeatureEnum());
            // An inherited list is read again every time, with what its
            // reading does; so is one whose reading changed the capabilities.
            if (!inherited && m_uListsChangeCount == before && m_uHeldMembersChangeCount == before)
                m_oHeldSupportedMembers.emplace(context, std::move(members));
        }
        if (member)
            return true;
    }
    const bool kpif = !context.IsFeatJob() && context.GetFeatureId().GetFeatureEnum() == FEATURE_KDRV_PRINT_KPIF;
    if (!includeStatusFeatures || kpif || !m_pStatusFeatureManager)
        return false;
    // Reached when the stored list does not hold the feature or the owner has no such list.
    // Nothing is held for this part: the status feature manager is asked again each time.
    return m_pStatusFeatureManager->GetSupportedStatusFeatures(context).IsFeatureIdInSet(feature);
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetUserDefinableFeatures(
    const FeatureIdWithContext& collection) const
{
    // The capabilities store holds no user-definable list for a status feature, so no search is
    // made and the reference is built on the collection's own key.
    if (IsStatusContext(collection))
        return ListOfFeaturesSettingsReference(GetCapabilitiesSettings(), collection);
    return GetListOfFeatures(collection, CAPTYPE_USER_DEFINABLE, true, false, nullptr, nullptr);
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetRequiredFeatures(const FeatureIdWithContext& collection) const
{
    return GetListOfFeatures(collection, CAPTYPE_REQUIRED_FEATURES, true, false, nullptr, nullptr);
}

bool CapabilitiesManager::IsFeatureInList(const FeatureIdWithContext& collection, CapabilityTypeEnum type,
                                          const FeatureId& feature, bool useInheritance, bool dflt) const
{
    // Status features do not stand in the stored lists. Whether one counts as supported depends on
    // its having a value, and the caller's default plays no part.
    if (type == CAPTYPE_SUPPORTED_FEATURES && IsStatusFeature(feature))
        return m_pStatusFeatureManager && m_pStatusFeatureManager->IsStatusValueSpecified(collection, feature);
    // The two common questions, with inheritance, go to methods that hold the numbers of the
    // lists. For the three list types the code after them serves the reads without inheritance,
    // which look at the collection's own place and hold nothing.
    if (type == CAPTYPE_SUPPORTED_FEATURES && useInheritance)
        return IsFeatureInSupportedList(collection, feature, dflt);
    if (useInheritance && (type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE))
        return IsFeatureInMembersList(collection, type, feature, dflt);
    Settings& settings = GetCapabilitiesSettings();
    const CapabilityIdWithContext capability = ListCapability(collection, type);
    ListOfFeaturesSettingsReference reference(settings, capability);
    const FeatureId& owner = collection.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)
                                                    : collection.GetFeatureId();
    if (!HasListOfFeatures(owner, type))
        return dflt;
    ListOfFeaturesCapabilitiesHelper helper(*this, type, reference);
    // A membership test leaves the cache of supported answers alone (the
    // support questions without caching must not touch it).
    const int code = useInheritance
                         ? FindCapability(helper, collection, capability, false, nullptr, nullptr)
                         : helper.ReadCapability(settings, capability);
    if (code == Settings::E_ABSENT)
        return dflt;
    // The reference has to be read before this, as helper did above: ListHolds looks at the items
    // that the read left in it.
    return ListHolds(settings, reference, feature);
}

namespace {

// Some feature of the key is a status feature: whether the key is supported
// is then the status feature manager's answer (never counted here). A key
// with CPSS context settings is answered through other features: it counts
// as one too.
bool HasStatusFeatureEntry(const SettingIdWithContext& key)
{
    if (key.ContainsCpssContextSettings())
        return true;
    // The keys are walked as numbers, without building a setting for each level. IsFeatureKey
    // comes first because the cast is right for entries that are features and for no others.
    for (const uint64_t entry : key.GetComparisonKeys())
        if (SettingIdWithContext::IsFeatureKey(entry) &&
            static_cast<const FeatureId&>(*SettingIdWithContext::InternedEntry(entry)).GetStatusFlagEnum() ==
                E_IS_STATUS)
            return true;
    return false;
}

}  // namespace

bool CapabilitiesManager::IsFeatureInMembersList(const FeatureIdWithContext& collection, CapabilityTypeEnum type,
                                                 const FeatureId& feature, bool dflt) const
{
    Settings& settings = GetCapabilitiesSettings();
    const FeatureId& owner = collection.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)
                                                    : collection.GetFeatureId();
    // Asked every time, as for the lists that are not held.
    if (!HasListOfFeatures(owner, type))
        return dflt;
    // Index 0 holds the required lists and index 1 the user-definable ones. Each has its own
    // marks, so emptying one map leaves the other until it is asked.
    HeldMembersLists& held = m_aHeldMembersLists[type == CAPTYPE_REQUIRED_FEATURES ? 0 : 1];
    // Every list held was read at the lists' count of the map: a change
    // since then that may have touched any list takes them all. So does
    // copying of inherited capabilities switched on: the next search copies
    // what it inherits into the collection.
    if (held.readAt != m_uListsChangeCount || held.copying != m_bCopyInherited) {
        held.lists.clear();
        held.readAt = m_uListsChangeCount;
        held.copying = m_bCopyInherited;
    }
    // Adding a feature to the dictionary moves no list count, so each entry carries the
    // dictionary's count as well. It is taken before the search: a feature made during it leaves
    // the entry outdated, not wrongly current.
    const uint64_t dictionaryAt = FeatureDictionary::GetChangeCount();
    if (const auto it = held.lists.find(collection); it != held.lists.end() && it->second.dictionaryAt == dictionaryAt)
        return it->second.present ? std::binary_search(it->second.features.begin(), it->second.features.end(),
                                                       feature.GetFeatureEnum())
                                  : dflt;

    // FindCapability first asks whether the collection is supported, which can read inherited
    // supported lists and so raise the count. Such a result is still returned, but not held.
    const uint64_t before = m_uListsChangeCount;
    const CapabilityIdWithContext capability = ListCapability(collection, type);
    ListOfFeaturesSettingsReference reference(settings, capability);
    ListOfFeaturesCapabilitiesHelper helper(*this, type, reference);
    // A membership test leaves the cache of supported answers alone (the
    // support questions without caching must not touch it).
    const bool present = FindCapability(helper, collection, capability, false, nullptr, nullptr) != Settings::E_ABSENT;
    // The default is applied to the result and not stored: an entry records that the list is
    // absent, and the next caller may bring another default.
    const bool result = present ? ListHolds(settings, reference, feature) : dflt;
    // Whether the list is found depends on the collection's support: one
    // that a status feature decides is asked every time. So is a search
    // that changed the lists (an inherited supported list read on its way).
    if (m_uListsChangeCount == before && held.readAt == before && !HasStatusFeatureEntry(collection)) {
        HeldMembersList list;
        list.present = present;
        if (present)
            list.features = MemberNumbers(settings, reference);
        list.dictionaryAt = dictionaryAt;
        // insert_or_assign, because an entry from an earlier dictionary count may still sit under
        // this key and has to give way; a plain emplace would keep the old one.
        held.lists.insert_or_assign(collection, std::move(list));
    }
    return result;
}

bool CapabilitiesManager::IsFeatureInSupportedList(const FeatureIdWithContext& collection, const FeatureId& feature,
                                                   bool dflt) const
{
    Settings& settings = GetCapabilitiesSettings();
    const FeatureId& owner = collection.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL)
                                                    : collection.GetFeatureId();
    // Asked every time: the vocabulary may give the owner the capability later.
    if (!HasListOfFeatures(owner, CAPTYPE_SUPPORTED_FEATURES))
        return dflt;
    // Absence is held too. A collection without a list is thus answered with each caller's own
    // default and without another walk through its contexts.
    const auto answer = [&](const HeldSupportedList& list) {
        return list.present ? std::binary_search(list.features.begin(), list.features.end(), feature.GetFeatureEnum())
                            : dflt;
    };
    // Every list held was read at or before the last look: a change since
    // then that may have touched any list takes them all.
    if (m_uSupportedListsChangedAt > m_uHeldListsChangeCount)
        m_oHeldSupportedLists.clear();
    // Marks the map as looked at now, after any emptying. Entries older than a change of their own
    // owner may remain; they are tested one by one below.
    m_uHeldListsChangeCount = m_uListsChangeCount;
    if (const auto it = m_oHeldSupportedLists.find(collection); it != m_oHeldSupportedLists.end()) {
        if (IsHeldListCurrent(it->second))
            return answer(it->second);
        // Just this collection's entry goes. Others that are out of date wait until they are asked
        // about, which saves a pass through the map after each write.
        m_oHeldSupportedLists.erase(it);
    }

    const uint64_t before = m_uListsChangeCount;
    const CapabilityIdWithContext capability = ListCapability(collection, CAPTYPE_SUPPORTED_FEATURES);
    ListOfFeaturesSettingsReference reference(settings, capability);
    ListOfFeaturesCapabilitiesHelper helper(*this, CAPTYPE_SUPPORTED_FEATURES, reference);
    // A membership test leaves the cache of supported answers alone (the
    // support questions without caching must not touch it).
    const int code = FindCapability(helper, collection, capability, false, nullptr, nullptr);
    HeldSupportedList list;
    list.present = code != Settings::E_ABSENT;
    if (list.present)
        list.features = MemberNumbers(settings, reference);
    // Worked out before the list is moved into the map; afterwards its numbers are gone from the
    // local variable.
    const bool result = answer(list);
    // Dated with the count from before the search, so a change made while searching makes the
    // entry look older than the change, never newer.
    list.readAt = before;
    list.owner = owner.GetFeatureEnum();
    // A search that changed the capabilities (a copy of what it inherited)
    // is not held: the next one reads the changed store.
    if (m_uListsChangeCount == before && m_uHeldListsChangeCount == before)
        m_oHeldSupportedLists.emplace(collection, std::move(list));
    return result;
}

SharedPtr<std::vector<SharedPtr<const FeatureId>>> CapabilitiesManager::GetRequiredChildFeatures(
    const FeatureIdWithContext& context) const
{
    const FeatureId& owner =
        context.IsFeatJob() ? FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL) : context.GetFeatureId();
    // The vocabulary may give a feature these lists later without any list count moving. The two
    // flags are stored with the entry and compared again, so such a change leads to a new reading.
    const bool supportedList = HasListOfFeatures(owner, CAPTYPE_SUPPORTED_FEATURES);
    const bool requiredList = HasListOfFeatures(owner, CAPTYPE_REQUIRED_FEATURES);
    if (m_uHeldRequiredChildrenChangeCount != m_uListsChangeCount) {
        m_oHeldRequiredChildren.clear();
        m_uHeldRequiredChildrenChangeCount = m_uListsChangeCount;
    }
    if (const auto it = m_oHeldRequiredChildren.find(context); it != m_oHeldRequiredChildren.end()) {
        // Returns the held shared pointer, not a copy of the vector. A caller that altered the
        // vector would alter the answers that follow until the next change of a list.
        if (it->second.supportedList == supportedList && it->second.requiredList == requiredList)
            return it->second.members;
        m_oHeldRequiredChildren.erase(it);
    }
    const uint64_t before = m_uListsChangeCount;
    SharedPtr<std::vector<SharedPtr<const FeatureId>>> result(new std::vector<SharedPtr<const FeatureId>>());
    const ListOfFeaturesSettingsReference supported =
        GetSupportedFeaturesReference(context, nullptr, nullptr, false, true, false);
    // Only supported members are considered, so a feature named in the required list that the
    // collection does not support does not appear in the result.
    std::vector<FeatureId> members;
    supported.GetVectorOfFeatures(members);
    std::unique_ptr<ListOfFeaturesSettingsReference> required;
    // The required list's set in the store's cache, asked once for all the
    // members (as ListHolds asks it for a list that holds items).
    std::optional<SharedFeatureIdSet> requiredSet;
    for (const FeatureId& member : members) {
        // The policy decides alone for always and never. For other policies the collection's
        // required list is consulted, so it does not need to be read if no member has such a
        // policy.
        const RequiredPolicyEnum policy = member.GetRequiredPolicyEnum();
        bool take = policy == E_REQUIRED_ALWAYS;
        if (policy != E_REQUIRED_ALWAYS && policy != E_REQUIRED_NEVER) {
            // Read at most once in this loop, at the first member that needs it. An empty list
            // leaves requiredSet unset, and the membership test then goes through ListHolds.
            if (!required) {
                required = std::make_unique<ListOfFeaturesSettingsReference>(GetRequiredFeatures(context));
                if (!required->GetListOfValuesRef().IsEmpty())
                    requiredSet = GetCapabilitiesSettings().GetFeatureListCaches().GetSet(
                        required->GetSettingIdWithContext(), &required->GetListOfValuesRef());
            }
            take = requiredSet ? requiredSet->IsFeatureIdInSet(member)
                               : ListHolds(GetCapabilitiesSettings(), *required, member);
        }
        if (take)
            result->push_back(SharedPtr<const FeatureId>(new FeatureId(member)));
    }
    // A read that changed the capabilities (an inherited list) is not held:
    // the next one reads the changed store.
    if (m_uListsChangeCount == before && m_uHeldRequiredChildrenChangeCount == before)
        m_oHeldRequiredChildren[context] = HeldRequiredChildren{supportedList, requiredList, result};
    return result;
}

void CapabilitiesManager::AddToParentsRequiredFeatures(const SettingIdWithContext& setting)
{
    // A feature without a parent setting is left out: this method writes to the list of a parent
    // collection and does not touch the job's list.
    if (!IsFeatureSetting(setting) || !setting.HasSettingParent())
        return;
    const FeatureIdWithContext feature(setting);
    AddListOfFeaturesRequiredCapability(ParentOf(feature), feature.GetFeatureId(), true);
    // Tells the observers whether or not the write changed the list, and drops the held supported
    // lists as well, which the write by itself would keep.
    Notify();
}

// =====================================================================================
// Supported answers
// =====================================================================================

bool CapabilitiesManager::IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const
{
    // A held key found to be this function's own at the dictionary's
    // present count passes the tests below as it did then: its answer is
    // given without them. This is the one search of the cache made here.
    const uint64_t dictionaryAt = FeatureDictionary::GetChangeCount();
    CachedAnswer* held = nullptr;
    if (useCache && !m_oSupportedAnswers.empty()) {
        if (const auto it = m_oSupportedAnswers.find(feature); it != m_oSupportedAnswers.end()) {
            // The mark says that this key was found to be neither the job, a status feature nor a
            // key with CPSS context settings. A new feature in the dictionary moves the count, and
            // the key then goes through those tests once more before its answer is used.
            if (it->second.checkedAt == dictionaryAt)
                return it->second.supported;
            held = &it->second;
        }
    }
    // The job level ends the climb through the parents.
    if (feature.IsFeatJob())
        return true;
    if (IsStatusContext(feature))
        return m_pStatusFeatureManager && m_pStatusFeatureManager->IsSupported(feature);
    // Answered and cached under the key without those settings. The longer key gets no entry, so
    // one answer serves its variants.
    if (feature.ContainsCpssContextSettings())
        return IsSupported(FeatureIdWithContext(*feature.GetFeatureWithoutCpssContextSettings()), useCache,
                           cacheForAncestors);
    // Nothing has touched the cache since the search, which found the held
    // answer or none.
    if (held) {
        // The tests have passed again for this key; the new mark lets the next question return at
        // the lookup until the dictionary changes again.
        held->checkedAt = dictionaryAt;
        return held->supported;
    }
    bool answer = true;
    // A feature without a parent setting keeps the answer true, and no list is read for it.
    if (feature.HasSettingParent()) {
        // The context as a value: no copy on the heap first.
        const FeatureIdWithContext parent = feature.GetContextValue();
        const FeatureId& member = feature.GetFeatureId();
        // The parent's question about this feature is asked under the very
        // key just missed (the parent's entries and the leaf feature's, with
        // no item id after it): answered and stored once here.
        const SettingIdWithContext::ComparisonKeyVector& keys = feature.GetComparisonKeys();
        // If the leaf carries an item id its last key differs from the key of the feature alone,
        // and the parent's question has an entry of its own. If the keys are the same, caching is
        // switched off for the inner call, which would otherwise search and store under the key
        // that this call handles.
        const bool sameKey = useCache && cacheForAncestors && SettingIdWithContext::IsFeatureKey(keys.back()) &&
                             member.GetFeatureEnum() != FEATURE_JOB_LEVEL &&
                             keys.back() == SettingIdWithContext::GetComparisonKey(member);
        answer = IsFeatureSupportedInParent(parent, member, cacheForAncestors && !sameKey, cacheForAncestors);
    }
    if (useCache)
        StoreAnswer(feature, answer, dictionaryAt);
    return answer;
}

bool CapabilitiesManager::IsFeatureSupportedInParent(const FeatureIdWithContext& parent, const FeatureId& feature,
                                                     bool useCache, bool cacheForAncestors) const
{
    // A status feature's support is the status feature manager's matter and is not put into the
    // cache here.
    if (IsStatusFeature(feature))
        return m_pStatusFeatureManager && m_pStatusFeatureManager->IsStatusValueSpecified(parent, feature);
    // A parent whose held answer IsSupported found its own at the
    // dictionary's present count has no CPSS context settings, and
    // IsSupported would give that answer at once: it is taken here.
    std::optional<bool> plainParent;
    // Valid for the present dictionary count alone; an older mark would need the tests of
    // IsSupported, so plainParent stays empty and the parent is asked in the ordinary way.
    if (cacheForAncestors && !parent.IsFeatJob() && !m_oSupportedAnswers.empty())
        if (const auto it = m_oSupportedAnswers.find(parent);
            it != m_oSupportedAnswers.end() && it->second.checkedAt == FeatureDictionary::GetChangeCount())
            plainParent = it->second.supported;
    // The same question is put to the plain parent, and its answer is kept under the plain
    // parent's key.
    if (!plainParent && parent.ContainsCpssContextSettings())
        return IsFeatureSupportedInParent(FeatureIdWithContext(*parent.GetFeatureWithoutCpssContextSettings()),
                                          feature, useCache, cacheForAncestors);
    // The key is built only for the cache.
    std::optional<FeatureIdWithContext> asked;
    bool answer = true;
    // A held answer is returned before the parent is looked at, so whatever changes a supported
    // list has to clear these answers too; the cache has no counts that would tell.
    if (useCache) {
        asked.emplace(parent, feature);
        if (LookUpAnswer(*asked, answer))
            return answer;
    }
    // The parent has to be supported before its list counts. If it is not, the answer is false and
    // the list is not read, even if it names the feature. Under the job there is no such
    // condition, and the root's list decides.
    answer = true;
    if (plainParent)
        answer = *plainParent;
    else if (!parent.IsFeatJob())
        answer = IsSupported(parent, cacheForAncestors, cacheForAncestors);
    if (answer) {
        // The feature itself is no status feature (asked above): its
        // membership is the supported list's.
        if (!feature.IsCpssContextFeature()) {
            answer = IsFeatureInSupportedList(parent, feature, false);
        } else {
            // A supported list names the owning feature and not its context feature. Without a
            // known owner the feature is looked up as itself.
            FeatureId member = feature;
            if (std::unique_ptr<FeatureId> owner = member.TryToGetParentFeatureCorrespondingToThisContextFeature())
                member = *owner;
            answer = IsFeatureInList(parent, CAPTYPE_SUPPORTED_FEATURES, member, true, false);
        }
    }
    if (asked)
        StoreAnswer(*asked, answer);
    return answer;
}

// =====================================================================================
// Readers
// =====================================================================================

bool CapabilitiesManager::GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const
{
    // Status features can have an integer range, kept by their own manager. Without that manager
    // the bounds stay as the caller set them.
    if (IsStatusContext(feature))
        return m_pStatusFeatureManager && m_pStatusFeatureManager->GetIntegerRange(feature, lower, upper);
    if (!HasCapability(feature, CAPTYPE_INT_RANGE))
        return false;
    RangeValuesCapabilitiesHelper helper(lower, upper);
    // Any code other than absent counts as found, including a range that is present but
    // unspecified. Callers learn of a missing range by the return value, not by the bounds.
    return FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_INT_RANGE), false, nullptr,
                          nullptr) != Settings::E_ABSENT;
}

bool CapabilitiesManager::GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower,
                                            Dimension& upper) const
{
    // Unlike the integer range, a dimension range is not asked of the status feature manager: for
    // a status feature the answer is false.
    if (IsStatusContext(feature) || !HasCapability(feature, CAPTYPE_DIMENSION_RANGE))
        return false;
    RangeOfDimensionValuesCapabilitiesHelper helper(lower, upper);
    return FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_DIMENSION_RANGE), false, nullptr,
                          nullptr) != Settings::E_ABSENT;
}

void CapabilitiesManager::GetResolutions(const FeatureIdWithContext& feature, std::vector<Resolution>& resolutions,
                                         bool* found) const
{
    bool present = false;
    if (!IsStatusContext(feature) && HasCapability(feature, CAPTYPE_SUPPORTED_VALUES)) {
        // Resolutions and options use the same capability type. The helper decides in which form
        // the stored values are read, so the feature has to be one whose values are resolutions.
        ResolutionValuesCapabilitiesHelper helper(resolutions);
        present = FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_VALUES), false,
                                 nullptr, nullptr) != Settings::E_ABSENT;
    }
    if (found)
        *found = present;
}

void CapabilitiesManager::GetListOfRanges(const FeatureIdWithContext& feature, std::vector<RangeOfInteger>& ranges,
                                          bool* found) const
{
    bool present = false;
    // Without the capability in the vocabulary the vector is not touched: a caller that reuses one
    // has to look at found, not at its size.
    if (!IsStatusContext(feature) && HasCapability(feature, CAPTYPE_LIST_OF_RANGES)) {
        RangeOfIntegerValuesCapabilitiesHelper helper(ranges);
        present = FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_LIST_OF_RANGES), false,
                                 nullptr, nullptr) != Settings::E_ABSENT;
    }
    if (found)
        *found = present;
}

ListOfValuesSettingsReference CapabilitiesManager::GetOptions(const FeatureIdWithContext& feature, bool* found) const
{
    // The leaf feature read once for the status test and HasCapability's.
    const FeatureId* leaf = feature.IsFeatJob() ? nullptr : &feature.GetFeatureId();
    if (leaf && IsStatusFeature(*leaf)) {
        // The status feature manager sets found itself on this way.
        if (m_pStatusFeatureManager)
            return m_pStatusFeatureManager->GetSupportedValues(feature, found);
        if (found)
            *found = false;
        return ListOfValuesSettingsReference();
    }
    // A null leaf is the job level, which has no options. The tests run in this order so that the
    // leaf is not dereferenced for it.
    if (!leaf || !CapabilityId::DoesCapabilityIdExist(*leaf, CAPTYPE_SUPPORTED_VALUES)) {
        if (found)
            *found = false;
        return ListOfValuesSettingsReference();
    }
    // The reference of the list found; an empty one is made only when none is.
    std::optional<ListOfValuesSettingsReference> reference;
    // Built on the optional, so the helper makes a reference in place when it finds a list and
    // nothing otherwise.
    ListOfValuesCapabilitiesHelper helper(reference);
    const int code = FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_VALUES), false,
                                    nullptr, nullptr);
    if (found)
        *found = code != Settings::E_ABSENT;
    if (!reference)
        return ListOfValuesSettingsReference();
    // The optional is about to be destroyed, so its reference is moved out and not copied.
    return std::move(*reference);
}

bool CapabilitiesManager::GetOptions(const FeatureIdWithContext& feature, std::vector<ValueId>& values) const
{
    bool found = false;
    const ListOfValuesSettingsReference reference = GetOptions(feature, &found);
    // The values are read just when a list was found; otherwise the caller's vector stays as it
    // was. IsReadOnlyFeature depends on this when it counts the options of a feature that has none
    // stored.
    if (found)
        reference.GetVectorOfValues(values);
    return found;
}

CKString CapabilitiesManager::GetSupportedCharacters(const FeatureIdWithContext& feature, bool* found) const
{
    CKString characters;
    bool present = false;
    if (!IsStatusContext(feature) && HasCapability(feature, CAPTYPE_SUPPORTED_CHARS)) {
        CharactersCapabilitiesHelper helper(characters);
        present = FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_CHARS), false,
                                 nullptr, nullptr) != Settings::E_ABSENT;
    }
    if (found)
        *found = present;
    // What the helper wrote counts just for a found capability. The empty result by itself does
    // not tell an absent capability from an empty stored text; found does.
    return present ? characters : CKString();
}

bool CapabilitiesManager::GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
    const FeatureIdWithContext& feature, bool* found) const
{
    bool value = false;
    bool present = false;
    if (!IsStatusContext(feature) && HasCapability(feature, CAPTYPE_IS_SUPPORTED)) {
        IsSupportedCapabilitiesHelper helper(value);
        present = FindCapability(helper, feature, CapabilityIdWithContext(feature, CAPTYPE_IS_SUPPORTED), false,
                                 nullptr, nullptr) != Settings::E_ABSENT;
    }
    if (found)
        *found = present;
    // The value is a stored capability of that type. False means stored as false or not stored at
    // all, and found tells the two apart.
    return present && value;
}

void CapabilitiesManager::GetFeaturesWithCapabilities(std::vector<FeatureId>& features) const
{
    // The root's supported features, filtered by a test that no feature of a
    // model passes: the answer is always empty. Nothing calls it; the filter
    // is kept as it is until a caller says which features it should keep.
    features.clear();
    const ListOfFeaturesSettingsReference root =
        GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, false, false);
    root.GetVectorOfFeatures(features);
    features.erase(std::remove_if(features.begin(), features.end(), [](const FeatureId&) { return true; }),
                   features.end());
}

void CapabilitiesManager::GetAllSupportedContextsForFeature(const FeatureId& feature,
                                                            std::vector<FeatureIdWithContext>& contexts) const
{
    // Returns with the caller's vector unchanged.
    if (IsStatusFeature(feature))
        return;
    m_rFeatureServices.GetAllSupportedContextsForFeature(feature, contexts);
}

bool CapabilitiesManager::IsFeatureRequired(const SettingIdWithContext& setting, bool flag) const
{
    return IsRequiredFeature(setting, flag);
}

bool CapabilitiesManager::IsFeatureUserDefinable(const FeatureIdWithContext& collection, const FeatureId& feature,
                                                 bool) const
{
    // A status feature's value does not come from the user, so no list is read.
    if (IsStatusFeature(feature))
        return false;
    return IsFeatureInList(collection, CAPTYPE_USER_DEFINABLE, feature, true, false);
}

bool CapabilitiesManager::IsFeatureUserDefinableInParent(const FeatureIdWithContext& feature, bool flag) const
{
    // A feature without a parent setting belongs to no collection whose list could name it: the
    // answer is false without a read, and the root's list is not asked.
    if (feature.IsFeatJob() || IsStatusContext(feature) || !feature.HasSettingParent())
        return false;
    return IsFeatureUserDefinable(ParentOf(feature), feature.GetFeatureId(), flag);
}

// =====================================================================================
// Writers
// =====================================================================================

void CapabilitiesManager::AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection,
                                                               const FeatureId& feature, bool merge)
{
    // The other overload sets this flag at its end. Clearing it first tells a write that ran to
    // the end from one that returned early, as for a status collection; in that case Notify treats
    // the lists as changed as a whole.
    m_bLastSupportedWriteOwned = false;
    AddListOfFeaturesSupportedCapability(collection, std::vector<FeatureId>{feature}, merge);
    // The write noted what it changed; the observers hear of it again.
    if (m_bLastSupportedWriteOwned)
        m_rFeatureServices.NotifyObservers();
    else
        Notify();
}

bool CapabilitiesManager::AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection,
                                                               const std::vector<FeatureId>& features, bool merge)
{
    if (IsStatusContext(collection))
        return false;
    FeatureIdWithContext aliasTarget;
    // The write goes to the target of an alias, not to the alias itself, whose copy is brought up
    // to date from the target.
    const FeatureIdWithContext& target = Resolve(collection, aliasTarget);
    // Nothing is written for an empty vector, not even without merge, so a list cannot be emptied
    // this way. The observers are told all the same.
    if (features.empty()) {
        Notify();
        return false;
    }
    bool changed = false;
    Settings& settings = GetCapabilitiesSettings();
    const CapabilityIdWithContext capability = ListCapability(target, CAPTYPE_SUPPORTED_FEATURES);
    // Only this feature's supported lists are written here (the copy into
    // the place included).
    const int32_t owner = ListOwnerNumber(target);
    const FeatureIdSharedPtrSet set = ToSharedSet(features);
    if (merge) {
        // The search finds a list held in its own place there, and then
        // neither inherits nor copies anything: it is made for a list that
        // is not held (an inherited one is copied into the place first).
        bool copied = false;
        Settings::ItemIdPtr item;
        bool parentUnspecified = false;
        // Looks for the list in the place itself, without inheritance. Finding it saves the full
        // search and gives the merge the list it has to extend.
        const ListOfValues* held =
            settings.GetContainingListOfValues(settings.GetRootListOfAttributes(), capability, item,
                                               AttributeValueKinds::AVTE_OPTION, &parentUnspecified);
        // Copies the inherited list into the place before the merge. With 3 and 7 inherited,
        // merging 9 gives 3, 7, 9; without the copy the place would hold 9 alone and would hide
        // the inherited members.
        if (!held)
            GetSupportedFeaturesReference(target, nullptr, &copied, false, true, true);
        changed = copied;
        // The merge stands to the left of the ||, so it runs even when the copy has already set
        // changed. Written the other way round, a copied list would never receive the new
        // features.
        changed = settings.MergeListOfFeatures(capability, set, held) || changed;
    } else {
        changed = settings.SetListOfFeatures(capability, set);
    }
    // A write that changed nothing leaves the lists and answers held.
    if (changed) {
        // The counts and answers are renewed before the observers are called below, so that their
        // questions see the new list.
        NoteSupportedListChanged(owner);
        ForgetAnswers();
    }
    m_rFeatureServices.NotifyObservers();
    // Set after the observers ran, because one of them may have written a feature through the
    // other overload and cleared the flag.
    m_bLastSupportedWriteOwned = true;
    return changed;
}

void CapabilitiesManager::AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection,
                                                              const FeatureId& feature, bool merge)
{
    AddListOfFeaturesRequiredCapability(collection, std::vector<FeatureId>{feature}, merge);
}

void CapabilitiesManager::AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection,
                                                              const std::vector<FeatureId>& features, bool merge)
{
    if (IsStatusContext(collection))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext& target = Resolve(collection, aliasTarget);
    Settings& settings = GetCapabilitiesSettings();
    const CapabilityIdWithContext capability = ListCapability(target, CAPTYPE_REQUIRED_FEATURES);
    bool changed;
    {
        // While this object lives, a report of exactly this list counts as a change outside the
        // supported lists. Without it NoteListReport would take the report for one of unknown
        // reach and drop the held supported lists too.
        const MembersListWrite write(m_pWritingMembersList, capability);
        if (merge) {
            // The look-up copies an inherited list into the place first; it
            // only reads while copying is off (the model's build), and the
            // merge reads for itself.
            if (m_bCopyInherited)
                GetRequiredFeatures(target);
            changed = settings.MergeListOfFeaturesFromVector(capability, features);
        } else {
            changed = settings.SetListOfFeaturesFromVector(capability, features);
        }
    }
    // Outside the block on purpose: the slot has been restored by now, so writes that observers
    // start in answer are not taken for part of this one.
    if (changed)
        NotifyOutsideSupportedLists();
}

void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const FeatureIdWithContext& collection, const FeatureId& feature, bool merge)
{
    AddListOfFeaturesSupportingUserDefinedValuesCapability(collection, std::vector<FeatureId>{feature}, merge);
}

void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const FeatureIdWithContext& collection, const std::vector<FeatureId>& features, bool merge)
{
    if (IsStatusContext(collection))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext& target = Resolve(collection, aliasTarget);
    Settings& settings = GetCapabilitiesSettings();
    const CapabilityIdWithContext capability = ListCapability(target, CAPTYPE_USER_DEFINABLE);
    {
        const MembersListWrite write(m_pWritingMembersList, capability);
        if (merge) {
            // As with the required lists: the look-up is made for its side effect, the copy of an
            // inherited list into the place, and its result is not used.
            if (m_bCopyInherited)
                GetUserDefinableFeatures(target);
            settings.MergeListOfFeaturesFromVector(capability, features);
        } else {
            settings.SetListOfFeaturesFromVector(capability, features);
        }
    }
    // Told after each call, also when the list already held the features: the results of the two
    // writes are not looked at here.
    NotifyOutsideSupportedLists();
}

void CapabilitiesManager::AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    // Resolve may return aliasTarget itself, which therefore has to exist before this statement
    // and live until it ends.
    GetCapabilitiesSettings().SetRangeValue(CapabilityIdWithContext(Resolve(feature, aliasTarget), CAPTYPE_INT_RANGE),
                                            lower, upper);
    // A range belongs to no list of features, so the note leaves the held lists alone. The writers
    // of the other values below do the same, except the yes/no capability, which uses Notify.
    NotifyOutsideLists();
}

void CapabilitiesManager::AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                                      const Dimension& upper)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    GetCapabilitiesSettings().SetRangeOfDimensionValue(
        CapabilityIdWithContext(Resolve(feature, aliasTarget), CAPTYPE_DIMENSION_RANGE), lower, upper);
    NotifyOutsideLists();
}

void CapabilitiesManager::AddResolutionsCapability(const FeatureIdWithContext& feature,
                                                   const std::vector<Resolution>& resolutions, bool merge)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    // With merge the store adds to the values in this place. Inherited values are not copied here
    // first, as they are for the lists of features.
    const CapabilityIdWithContext capability(Resolve(feature, aliasTarget), CAPTYPE_SUPPORTED_VALUES);
    if (merge)
        GetCapabilitiesSettings().MergeResolutionsList(capability, resolutions);
    else
        GetCapabilitiesSettings().SetResolutionsList(capability, resolutions);
    NotifyOutsideLists();
}

void CapabilitiesManager::AddListOfRangesCapability(const FeatureIdWithContext& feature,
                                                    const std::vector<RangeOfInteger>& ranges, bool merge)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const CapabilityIdWithContext capability(Resolve(feature, aliasTarget), CAPTYPE_LIST_OF_RANGES);
    if (merge)
        GetCapabilitiesSettings().MergeRangesList(capability, ranges);
    else
        GetCapabilitiesSettings().SetRangesList(capability, ranges);
    NotifyOutsideLists();
}

void CapabilitiesManager::AddOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                               bool merge)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const CapabilityIdWithContext capability(Resolve(feature, aliasTarget), CAPTYPE_SUPPORTED_VALUES);
    if (merge)
        GetCapabilitiesSettings().MergeOptionsList(capability, values);
    else
        GetCapabilitiesSettings().SetOptionsList(capability, values);
    NotifyOutsideLists();
}

void CapabilitiesManager::AddSupportedCharactersCapability(const FeatureIdWithContext& feature,
                                                           const CKString& characters)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    GetCapabilitiesSettings().SetStringValue(
        CapabilityIdWithContext(Resolve(feature, aliasTarget), CAPTYPE_SUPPORTED_CHARS), characters);
    NotifyOutsideLists();
}

void CapabilitiesManager::AddIsSupportedCapability(const FeatureIdWithContext& feature, bool supported)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    GetCapabilitiesSettings().SetBooleanValue(
        CapabilityIdWithContext(Resolve(feature, aliasTarget), CAPTYPE_IS_SUPPORTED), supported);
    // Uses the wide note: the held supported, required and user-definable lists are read again
    // after this write.
    Notify();
}

void CapabilitiesManager::RemoveOptionsCapability(const FeatureIdWithContext& feature,
                                                  const std::vector<ValueId>& values)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext target = Resolve(feature, aliasTarget);
    std::vector<ValueId> current;
    // Reads with inheritance. If the options come from a more general context, the shortened list
    // is written to the target's own place, and the context it came from keeps its options.
    if (!GetOptions(target, current))
        return;
    // If none of the values was listed, nothing is written. This matters for inherited options,
    // which would otherwise be fixed in the target's place without any change.
    if (!RemoveListed(current, values))
        return;
    GetCapabilitiesSettings().SetOptionsList(CapabilityIdWithContext(target, CAPTYPE_SUPPORTED_VALUES), current);
    NotifyOutsideLists();
}

void CapabilitiesManager::RemoveResolutionsCapability(const FeatureIdWithContext& feature,
                                                      const std::vector<Resolution>& resolutions)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext target = Resolve(feature, aliasTarget);
    std::vector<Resolution> current;
    bool found = false;
    // Same course as for options: read with inheritance, take out what is listed, and write the
    // rest to the target's own place.
    GetResolutions(target, current, &found);
    if (!found)
        return;
    if (!RemoveListed(current, resolutions))
        return;
    GetCapabilitiesSettings().SetResolutionsList(CapabilityIdWithContext(target, CAPTYPE_SUPPORTED_VALUES), current);
    NotifyOutsideLists();
}

void CapabilitiesManager::RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                                       const std::vector<RangeOfInteger>& ranges)
{
    if (IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext target = Resolve(feature, aliasTarget);
    std::vector<RangeOfInteger> current;
    bool found = false;
    GetListOfRanges(target, current, &found);
    // Without found an empty vector could mean a stored list without ranges or none at all, and a
    // list would be made for a feature that had none.
    if (!found)
        return;
    if (!RemoveListed(current, ranges))
        return;
    GetCapabilitiesSettings().SetRangesList(CapabilityIdWithContext(target, CAPTYPE_LIST_OF_RANGES), current);
    NotifyOutsideLists();
}

void CapabilitiesManager::RemoveFeatureCapability(const FeatureIdWithContext& feature)
{
    if (feature.IsFeatJob() || IsStatusContext(feature))
        return;
    FeatureIdWithContext aliasTarget;
    const FeatureIdWithContext target = Resolve(feature, aliasTarget);
    bool cached = true;
    // A held answer of false says that the feature is already unsupported, so there is nothing to
    // take out and nobody to tell. A missing answer leads on to the list itself.
    if (LookUpAnswer(target, cached) && !cached)
        return;
    const FeatureIdWithContext parent = ParentOf(target);
    // Read with copying: an inherited list is first copied into the parent's own place. The
    // removal then concerns this parent alone, and the context from which the list came goes on
    // supporting the feature.
    ListOfFeaturesSettingsReference list = GetSupportedFeaturesReference(parent, nullptr, nullptr, false, true, true);
    if (!GetCapabilitiesSettings().RemoveFeatureFromListOfFeatures(ListCapability(parent, CAPTYPE_SUPPORTED_FEATURES),
                                                                   target.GetFeatureId(), list))
        return;
    NoteCapabilitiesChanged();
    // Answers for features inside a parent feature rest on it, so removing one takes the whole
    // cache. For a feature without members its own answer is the one known to change, and it is
    // set to false.
    if (target.GetFeatureId().IsParentFeature())
        ForgetAnswers();
    else
        StoreAnswer(target, false);
    Notify();
}

// =====================================================================================
// Aliases and copies
// =====================================================================================

void CapabilitiesManager::RegisterForTarget(const FeatureIdWithContext& target, bool reg)
{
    const SettingsInstanceId instance(SETTINGS_CAPABILITIES);
    // The observer manager takes a shared pointer, so a copy of the target is made for it and the
    // caller's object need not stay alive.
    const SharedPtr<SettingIdWithContext> setting(target.Clone().release());
    std::vector<FeatureChangeEnum> kinds;
    // What is registered has to be what is withdrawn. Both directions build the kinds from the
    // same test, so a target has to give the same answer to it while an alias exists.
    if (target.GetFeatureId().IsParentFeature())
        kinds = {FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
                 FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED};
    else
        kinds = {FEAT_CHANGE_VALUE_CHANGED};
    for (FeatureChangeEnum kind : kinds) {
        if (reg)
            m_rFeatureChangeManager.RegisterObserver(*this, instance, setting, FeatureChangeId(kind),
                                                     OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
        else
            m_rFeatureChangeManager.UnregisterObserver(*this, instance, setting, FeatureChangeId(kind),
                                                       OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
    }
}

void CapabilitiesManager::AddCapabilitiesAlias(const FeatureIdWithContext& alias, const FeatureIdWithContext& target)
{
    // Neither side may be the job or a status feature. The call returns before an existing alias
    // of the same name is touched.
    if (IsStatusContext(alias) || IsStatusContext(target) || alias.IsFeatJob() || target.IsFeatJob())
        return;
    // The old alias goes first: withdrawing its target's registrations after
    // making the new ones could take away those of the same target.
    RemoveCapabilitiesAlias(alias);
    RegisterForTarget(target, true);
    // The store is read without aliases: no supported list is found
    // elsewhere for one.
    NoteListsChangedOutsideSupported();
    // Entered before the first copy, under the target, so that the target's later notifications
    // find the alias by key.
    m_oAliases.emplace(target, alias);
    CopyTargetCapabilitiesToAlias(alias, target);
}

bool CapabilitiesManager::GetCapabilitiesAlias(const SettingIdWithContext& alias, FeatureIdWithContext& target) const
{
    // The map is keyed by target, so the alias is searched entry by entry. The first match is the
    // one match, because AddCapabilitiesAlias removes an old entry of an alias before it adds a
    // new one.
    for (const auto& entry : m_oAliases)
        if (entry.second.IsEqual(alias)) {
            target = entry.first;
            return true;
        }
    return false;
}

void CapabilitiesManager::RemoveCapabilitiesAlias(const FeatureIdWithContext& alias)
{
    for (auto it = m_oAliases.begin(); it != m_oAliases.end(); ++it) {
        if (!it->second.IsEqual(alias))
            continue;
        // A copy, because the erase below destroys the key to which it->first refers.
        const FeatureIdWithContext target = it->first;
        // Several aliases may share one target. The registrations go with the last of them;
        // withdrawn earlier, they would leave the other aliases without updates. The entry is
        // still in the map here, so 1 means this alias alone.
        if (m_oAliases.count(target) == 1)
            RegisterForTarget(target, false);
        NoteCapabilitiesChanged();
        m_oAliases.erase(it);
        return;
    }
}

void CapabilitiesManager::CopyTargetCapabilitiesToAlias(const FeatureIdWithContext& alias,
                                                        const FeatureIdWithContext& target)
{
    // The copying needs a definite source, as a key with wildcards names no place in the store.
    // The first supported context that matches stands for the pattern.
    FeatureIdWithContext resolved = target;
    if (target.ContainsWildcards()) {
        std::vector<FeatureIdWithContext> contexts;
        GetAllSupportedContextsForFeature(target.GetFeatureId(), contexts);
        for (const FeatureIdWithContext& context : contexts)
            if (context.IsEqualWithWildcards(target)) {
                resolved = context;
                break;
            }
    }
    // A target that no supported context resolves has nothing to give.
    if (resolved.ContainsWildcards())
        return;
    std::vector<FeatureIdWithContext> aliases;
    // An alias with wildcards is written once for each supported context that matches it; none
    // matching means that nothing is copied. New contexts that match later are reached at the next
    // copy.
    if (alias.ContainsWildcards()) {
        std::vector<FeatureIdWithContext> contexts;
        GetAllSupportedContextsForFeature(alias.GetFeatureId(), contexts);
        for (const FeatureIdWithContext& context : contexts)
            if (context.IsEqualWithWildcards(alias))
                aliases.push_back(context);
    } else {
        aliases.push_back(alias);
    }
    // A pattern may match the target itself, and copying a place onto itself is passed over.
    for (const FeatureIdWithContext& one : aliases)
        if (!one.IsEqual(resolved))
            CopyAliasCapabilities(one, resolved);
    // Capabilities other than lists of features were copied.
    NotifyOutsideSupportedLists();
}

void CapabilitiesManager::CopyAliasCapabilities(const FeatureIdWithContext& alias, const FeatureIdWithContext& target)
{
    const FeatureId& targetFeature = target.GetFeatureId();
    const FeatureId& aliasFeature = alias.GetFeatureId();
    Settings& settings = GetCapabilitiesSettings();
    // Both features have to know the type: the store cannot name a capability that the vocabulary
    // does not define. This copies what is stored in the target's own place, without a search
    // through its contexts.
    const auto copyIfBoth = [&](CapabilityTypeEnum type) {
        if (CapabilityId::DoesCapabilityIdExist(targetFeature, type) &&
            CapabilityId::DoesCapabilityIdExist(aliasFeature, type))
            settings.CopyValue(CapabilityIdWithContext(target, type), CapabilityIdWithContext(alias, type));
    };
    // The target's syntax chooses which capabilities are copied; the alias's syntax is not looked
    // at except through the vocabulary test. Lists of attributes fall to the default, so the lists
    // of members are not copied by this method.
    switch (targetFeature.GetSyntax()) {
    case AttributeValueKinds::AVTE_DIMENSION:
    case AttributeValueKinds::AVTE_RANGEOFDIMENSION:
        copyIfBoth(CAPTYPE_DIMENSION_RANGE);
        break;
    case AttributeValueKinds::AVTE_INTEGER:
    case AttributeValueKinds::AVTE_RANGEOFINTEGER:
        copyIfBoth(CAPTYPE_INT_RANGE);
        copyIfBoth(CAPTYPE_LIST_OF_RANGES);
        break;
    case AttributeValueKinds::AVTE_OPTION: {
        copyIfBoth(CAPTYPE_INT_RANGE);
        copyIfBoth(CAPTYPE_SUPPORTED_CHARS);
        std::vector<ValueId> options;
        // Options are read through GetOptions, so the alias also gets options that the target
        // inherits. Without any found, the alias keeps the ones it has.
        if (GetOptions(target, options) && CapabilityId::DoesCapabilityIdExist(aliasFeature, CAPTYPE_SUPPORTED_VALUES))
            settings.SetOptionsList(CapabilityIdWithContext(alias, CAPTYPE_SUPPORTED_VALUES), options);
        break;
    }
    case AttributeValueKinds::AVTE_BOOLEAN:
        copyIfBoth(CAPTYPE_IS_SUPPORTED);
        break;
    case AttributeValueKinds::AVTE_STRING:
    case AttributeValueKinds::AVTE_BYTES:
        copyIfBoth(CAPTYPE_INT_RANGE);
        copyIfBoth(CAPTYPE_SUPPORTED_CHARS);
        copyIfBoth(CAPTYPE_IS_SUPPORTED);
        break;
    default:
        break;
    }
}

void CapabilitiesManager::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    // Pairs of alias and target, gathered first and worked on afterwards. Copying writes to the
    // store and calls observers, which could add or remove aliases while the loop still runs over
    // the map.
    std::vector<std::pair<FeatureIdWithContext, FeatureIdWithContext>> work;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const FeatureChangeEnum kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
        if (kind != FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED && kind != FEAT_CHANGE_REQUIRED_FEATURES_CHANGED &&
            kind != FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext target(setting);
        // Several aliases may have this target, and each gives one entry of work. A target without
        // an alias gives an empty range.
        const auto range = m_oAliases.equal_range(target);
        for (auto a = range.first; a != range.second; ++a)
            work.emplace_back(a->second, a->first);
    }
    for (const auto& [alias, target] : work)
        CopyTargetCapabilitiesToAlias(alias, target);
}

CKString CapabilitiesManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"IObserver::CapabilitiesManager");
}

void CapabilitiesManager::CopyCapabilityType(const FeatureIdWithContext& source, const FeatureIdWithContext& destination,
                                             CapabilityTypeEnum type)
{
    if (IsStatusContext(source))
        return;
    // Copies the stored value from place to place: aliases are not resolved and nothing inherited
    // is looked for.
    GetCapabilitiesSettings().CopyValue(CapabilityIdWithContext(source, type),
                                        CapabilityIdWithContext(destination, type));
    Notify();
}

void CapabilitiesManager::CopyListOfAttributesCapabilities(const FeatureIdWithContext& source,
                                                           const FeatureIdWithContext& destination)
{
    if (IsStatusContext(source) || source.IsFeatJob() || destination.IsFeatJob())
        return;
    // Both sides have to be collections, since the supported list and the value copied below
    // belong to that syntax.
    if (source.GetFeatureId().GetSyntax() != AttributeValueKinds::AVTE_LISTOFATTRIBUTES ||
        destination.GetFeatureId().GetSyntax() != AttributeValueKinds::AVTE_LISTOFATTRIBUTES)
        return;
    Settings& settings = GetCapabilitiesSettings();
    settings.CopyValue(CapabilityIdWithContext(source, CAPTYPE_SUPPORTED_FEATURES),
                       CapabilityIdWithContext(destination, CAPTYPE_SUPPORTED_FEATURES));
    // Besides the capability, what the store holds under the feature key itself is copied.
    settings.CopyValue(source, destination);
    // A new supported list changes the answers for the members of the destination, so the count
    // and the cached answers go before the observers are told.
    NoteCapabilitiesChanged();
    ForgetAnswers();
    Notify();
}

void CapabilitiesManager::CopyOptionCapabilities(const FeatureIdWithContext& source,
                                                 const FeatureIdWithContext& destination)
{
    CopyCapabilityType(source, destination, CAPTYPE_SUPPORTED_VALUES);
}

void CapabilitiesManager::CopyRangeOfIntegerCapabilities(const FeatureIdWithContext& source,
                                                         const FeatureIdWithContext& destination)
{
    CopyCapabilityType(source, destination, CAPTYPE_INT_RANGE);
}

void CapabilitiesManager::CopyRangeOfDimensionCapabilities(const FeatureIdWithContext& source,
                                                           const FeatureIdWithContext& destination)
{
    CopyCapabilityType(source, destination, CAPTYPE_DIMENSION_RANGE);
}

void CapabilitiesManager::CopySupportedCharactersCapabilities(const FeatureIdWithContext& source,
                                                              const FeatureIdWithContext& destination)
{
    CopyCapabilityType(source, destination, CAPTYPE_SUPPORTED_CHARS);
}

void CapabilitiesManager::CopyIsSupportedCapabilities(const FeatureIdWithContext& source,
                                                      const FeatureIdWithContext& destination)
{
    CopyCapabilityType(source, destination, CAPTYPE_IS_SUPPORTED);
}

// =====================================================================================
// List-change reports
// =====================================================================================

bool CapabilitiesManager::IsStatusFeaturesReport(const SharedFeatureIdSet& added, const SharedFeatureIdSet& removed,
                                                 bool quiet) const
{
    // An empty report is not taken for one about status features; otherwise the loop below,
    // finding nothing against it, would answer true.
    if (!quiet || (added.IsEmpty() && removed.IsEmpty()))
        return false;
    // A single feature that is null or no status feature is enough to refuse, since then the
    // stored lists may have changed.
    for (const SharedFeatureIdSet* set : {&added, &removed})
        for (const SharedFeatureIdPtr& feature : set->GetSet())
            if (!feature || !IsStatusFeature(*feature))
                return false;
    return true;
}

void CapabilitiesManager::NoteListReport(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                         const SharedFeatureIdSet& removed, bool quiet) const
{
    // A status features report is the status feature manager's.
    if (IsStatusFeaturesReport(added, removed, quiet)) {
        // Status features are not in the held lists, so those may stay.
        NoteCapabilitiesChangedOutsideLists();
        return;
    }
    if (capability.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID && !capability.IsFeatJob()) {
        const auto& id = static_cast<const CapabilityId&>(capability.GetSetting());
        const CapabilityTypeEnum type = id.GetCapabilityTypeEnum();
        if (type == CAPTYPE_SUPPORTED_FEATURES) {
            // The key names the feature whose list changed, so the lists of other features stay
            // held.
            NoteSupportedListChanged(id.GetFeatureEnum());
            return;
        }
        // The required or user-definable list this manager is writing.
        if ((type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE) && m_pWritingMembersList &&
            capability.IsEqual(*m_pWritingMembersList)) {
            NoteListsChangedOutsideSupported();
            return;
        }
    }
    // The report fits none of the narrower cases, so it is treated as a change that may have
    // touched any list. A wrong guess in this direction costs a new reading, while one in the
    // other would leave old answers in use.
    NoteCapabilitiesChanged();
}

void CapabilitiesManager::CollectListOfFeaturesChanges(const SettingIdWithContext& capability,
                                                       const SharedFeatureIdSet& added,
                                                       const SharedFeatureIdSet& removed, ChangeMap& changes,
                                                       bool quiet)
{
    // The changes of an import come list by list, and the import may have
    // changed lists it does not report: every held list goes.
    if (IsStatusFeaturesReport(added, removed, quiet))
        NoteCapabilitiesChangedOutsideLists();
    else
        NoteCapabilitiesChanged();
    // Follows the note, so whoever reacts to the collected changes already finds the counts moved.
    CollectChanges(capability, added, removed, changes, quiet);
}

bool CapabilitiesManager::GetListChangeMembers(const SettingIdWithContext& capability,
                                               const SharedFeatureIdSet& added, const SharedFeatureIdSet& removed,
                                               ListChangeMembers& members) const
{
    if (added.IsEmpty() && removed.IsEmpty())
        return false;
    if (capability.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID || capability.IsFeatJob())
        return false;
    const auto& id = static_cast<const CapabilityId&>(capability.GetSetting());
    // Feature 286 keeps a list for the printing of its members, not their support: a change to it
    // is no change of the members themselves.
    if (id.GetFeatureEnum() == FEATURE_KDRV_PRINT_KPIF)
        return false;
    const CapabilityTypeEnum type = id.GetCapabilityTypeEnum();
    switch (type) {
    case CAPTYPE_SUPPORTED_FEATURES:
        members.kind = FEAT_CHANGE_SUPPORTED_CHANGED;
        break;
    case CAPTYPE_REQUIRED_FEATURES:
        members.kind = FEAT_CHANGE_REQUIRED_CHANGED;
        break;
    case CAPTYPE_USER_DEFINABLE:
        members.kind = FEAT_CHANGE_USER_DEFINABLE_CHANGED;
        break;
    default:
        return false;
    }
    // The kind of list decides both the context below and whether the gained members are reported
    // under further kinds.
    members.supportedList = type == CAPTYPE_SUPPORTED_FEATURES;

    // The context of the members: the collection for a supported list (the
    // root for feature 2's own), the context the list is kept in otherwise.
    if (std::unique_ptr<SettingIdWithContext> parent = capability.GetSettingParent();
        parent && parent->GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        members.context = FeatureIdWithContext(*parent);
    // Undoes ListCapability. The supported list of C in P has the parent P, so C is added and the
    // members lie in P/C. A required list of C already has the parent P/C and takes nothing more,
    // and the supported list of feature 2 leaves the root.
    if (members.supportedList && id.GetFeatureEnum() != FEATURE_JOB_LEVEL)
        members.context = FeatureIdWithContext(members.context, FeatureId(id.GetFeatureEnum()));

    const Settings& settings = GetCapabilitiesSettings();
    const auto enter = [&](const SharedFeatureIdSet& features, std::vector<SharedPtr<SettingIdWithContext>>& ids) {
        ids.reserve(features.GetSize());
        for (const SharedFeatureIdPtr& feature : features.GetSet()) {
            // For a policy of always or never the required list has no say, so listing such a
            // feature changes no answer and it is not reported.
            if (type == CAPTYPE_REQUIRED_FEATURES && feature->GetRequiredPolicyEnum() != E_REQUIRED_MAYBE)
                continue;
            // A member for which the store makes no setting id is left out, so the vectors can be
            // shorter than the sets, or empty although the result is true.
            if (std::unique_ptr<SettingIdWithContext> child = settings.CreateChildSettingId(members.context, *feature,
                                                                                            false))
                ids.emplace_back(child.release());
        }
    };
    enter(added, members.added);
    enter(removed, members.removed);
    return true;
}

void CapabilitiesManager::ReportSupportedMembers(const ListChangeMembers& members, const SetOfSettingIds& supported,
                                                 const SetOfSettingIds& unsupported, bool quiet)
{
    // A quiet report does not reach this manager, and neither does one without members on either
    // side.
    if (!quiet && m_pSupportedFeatureNotificationManager && (!supported.IsEmpty() || !unsupported.IsEmpty()))
        m_pSupportedFeatureNotificationManager->SupportedFeaturesHaveChanged(members.context, supported, unsupported);
}

void CapabilitiesManager::CollectChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                         const SharedFeatureIdSet& removed, ChangeMap& changes, bool quiet)
{
    ListChangeMembers members;
    if (!GetListChangeMembers(capability, added, removed, members))
        return;
    // The four entries are made first, even if they stay empty. Afterwards the lookups below find
    // existing entries and insert nothing, so the references and pointers taken from the map stay
    // valid.
    for (FeatureChangeEnum k : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED,
                                FEAT_CHANGE_USER_DEFINABLE_CHANGED})
        changes[FeatureChangeId(k)];
    // The sets of the map may hold the changes of lists collected before.
    SetOfSettingIds& ofKind = changes[FeatureChangeId(members.kind)];
    // Gained and lost members go into the same set: the change says that the answer is a different
    // one, not in which direction.
    for (const auto* ids : {&members.added, &members.removed})
        for (const SharedPtr<SettingIdWithContext>& id : *ids)
            ofKind.InsertSetting(id);
    if (!members.supportedList)
        return;
    // A supported list's gained members are members whose required and
    // user-definable answers changed too.
    SetOfSettingIds supported;
    SetOfSettingIds unsupported;
    // Example: a supported list that gains X and loses Y puts X and Y under supported changed, and
    // X alone under required changed and user-definable changed. The local sets then tell the
    // notification manager that X is newly supported and Y no longer.
    for (SetOfSettingIds* set : {&changes[FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED)],
                                 &changes[FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_CHANGED)], &supported})
        for (const SharedPtr<SettingIdWithContext>& id : members.added)
            set->InsertSetting(id);
    for (const SharedPtr<SettingIdWithContext>& id : members.removed)
        unsupported.InsertSetting(id);
    ReportSupportedMembers(members, supported, unsupported, quiet);
}

void CapabilitiesManager::ReportListOfFeaturesChanges(const SettingIdWithContext& capability,
                                                      const SharedFeatureIdSet& added,
                                                      const SharedFeatureIdSet& removed, bool quiet)
{
    // The report of one list's change, the only one made: it counts once.
    NoteListReport(capability, added, removed, quiet);
    ListChangeMembers members;
    // The change has been noted already, so a report without members to name, such as one for
    // feature 286, still makes outdated lists be read again.
    if (!GetListChangeMembers(capability, added, removed, members))
        return;
    SettingsNotificationManager& notifications = GetCapabilitiesSettings().GetSettingsNotificationManager();
    // One member changed, with no supported members to tell: each kind is
    // the one-key report that the report of a set of that one key makes.
    if (members.added.size() + members.removed.size() == 1 &&
        !(members.supportedList && !quiet && m_pSupportedFeatureNotificationManager)) {
        // The sizes add up to 1, so one of the two vectors is empty and the other has a front
        // element to take.
        const bool gainedOne = !members.added.empty();
        const SettingIdWithContext& member = gainedOne ? *members.added.front() : *members.removed.front();
        notifications.ReportChange(member, FeatureChangeId(members.kind));
        // A lost member is reported under the list's own kind alone, as in the general case below.
        if (members.supportedList && gainedOne) {
            notifications.ReportChange(member, FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED));
            notifications.ReportChange(member, FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
        }
        return;
    }
    // The sets CollectChanges would fill, each built once: a supported list's
    // gained members stand for its required and user-definable changes and
    // for its newly supported members; without lost members they are the
    // list's own change as well.
    SetOfSettingIds gained;
    SetOfSettingIds lost;
    SetOfSettingIds all;
    // Points at the set to report, so that the members need not be inserted twice. A supported
    // list that gained X and Z and lost nothing reports gained itself. If it also lost Y, all is
    // filled with X, Z and Y, and so it is for the other two kinds of list.
    const SetOfSettingIds* ofKind = &all;
    if (members.supportedList) {
        for (const SharedPtr<SettingIdWithContext>& id : members.added)
            gained.InsertSetting(id);
        for (const SharedPtr<SettingIdWithContext>& id : members.removed)
            lost.InsertSetting(id);
        if (members.removed.empty())
            ofKind = &gained;
    }
    if (ofKind == &all)
        for (const auto* ids : {&members.added, &members.removed})
            for (const SharedPtr<SettingIdWithContext>& id : *ids)
                all.InsertSetting(id);
    // Comes before the change reports, so the manager of supported features learns of the members
    // first.
    if (members.supportedList)
        ReportSupportedMembers(members, gained, lost, quiet);

    // Reported in the order of the kinds, as the map of CollectChanges holds them.
    if (!ofKind->IsEmpty())
        notifications.ReportChanges(*ofKind, FeatureChangeId(members.kind));
    // A required or user-definable list leaves gained empty and stops at its own kind.
    if (members.supportedList && !gained.IsEmpty()) {
        notifications.ReportChanges(gained, FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED));
        notifications.ReportChanges(gained, FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    }
}

// =====================================================================================
// FeaturePolicies with capabilities
// =====================================================================================

bool CapabilitiesManager::IsRequiredFeature(const SettingIdWithContext& setting, bool) const
{
    if (setting.IsFeatJob())
        return true;
    // The setting may be a key of another kind, so the number is read from it and the feature is
    // made anew from that number.
    const int32_t number = setting.GetSetting().GetFeatureEnum();
    if (number == FEATURE_JOB_LEVEL)
        return true;
    const FeatureId feature(static_cast<tagFeatureEnum>(number));
    switch (feature.GetRequiredPolicyEnum()) {
    case E_REQUIRED_ALWAYS:
        return true;
    case E_REQUIRED_MAYBE: {
        // With the policy maybe a list has to decide, and this needs a parent path that only a
        // feature key has; a capability key, for example, gets false.
        if (!IsFeatureSetting(setting))
            return false;
        // A top-level feature's parent is the job: its required-features
        // list decides, as a collection's list does for its members.
        const FeatureIdWithContext parent =
            setting.HasSettingParent() ? ParentOf(FeatureIdWithContext(setting)) : FeatureIdWithContext();
        // No list found means not required. The list is searched with inheritance, so it may stand
        // in a more general context.
        return IsFeatureInList(parent, CAPTYPE_REQUIRED_FEATURES, feature, true, false);
    }
    default:
        return false;
    }
}

bool CapabilitiesManager::IsReadOnlyFeature(const FeatureIdWithContext& feature, bool flag) const
{
    // A model opened read-only answers so for everything, the job included, hence before the job
    // test.
    if (m_bReadOnly)
        return true;
    if (feature.IsFeatJob())
        return false;
    // Reasons that hold whatever the capabilities say. They come before the reads below, which may
    // have to search the store.
    if (IsStatusFeature(feature) || IsNonDocumentFeatureInDocumentMode(feature) ||
        IsNonDeviceFeatureInDeviceMode(feature) || IsCodeDriven(feature.GetFeatureId()) || IsImmutable(feature))
        return true;
    // An optional feature can be left out, which is a choice in itself; just a required one with a
    // single possible value is fixed by its capabilities.
    if (!IsRequiredFeature(feature, flag))
        return false;
    switch (feature.GetFeatureId().GetSyntax()) {
    case AttributeValueKinds::AVTE_OPTION: {
        std::vector<ValueId> options;
        GetOptions(feature, options);
        // One option leaves nothing to choose unless the user may define further values. Without a
        // stored list the count is 0 and the feature stays writable.
        return options.size() == 1 && !IsFeatureUserDefinableInParent(feature, flag);
    }
    case AttributeValueKinds::AVTE_INTEGER:
    case AttributeValueKinds::AVTE_RANGEOFINTEGER: {
        // The bounds start equal: a required integer feature without a
        // stored range counts as read-only. Callers rely on this answer.
        int32_t lower = 0;
        int32_t upper = 0;
        GetIntegerRange(feature, lower, upper);
        return lower == upper;
    }
    case AttributeValueKinds::AVTE_DIMENSION:
    case AttributeValueKinds::AVTE_RANGEOFDIMENSION: {
        // As for integers: no stored range reads as two equal bounds.
        Dimension lower;
        Dimension upper;
        GetDimensionRange(feature, lower, upper);
        return lower == upper;
    }
    default:
        return false;
    }
}

bool CapabilitiesManager::IsExportKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    return IsExportKpifCapable(feature);
}

bool CapabilitiesManager::IsImportKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    return IsImportKpifCapable(feature);
}

bool CapabilitiesManager::IsPrintedKpifCapableFeature(const FeatureIdWithContext& feature) const
{
    if (feature.IsFeatJob() || !IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities(feature))
        return false;
    // The list asked about belongs to feature 286 under the same parent, so each collection has
    // its own list of printed members.
    const FeatureIdWithContext kpif(ParentOf(feature), FeatureId(FEATURE_KDRV_PRINT_KPIF));
    // Read without inheritance and with true as the default: where no such list is stored, the
    // policy tested above is enough, and a stored list restricts it.
    return IsFeatureInList(kpif, CAPTYPE_SUPPORTED_FEATURES, feature.GetFeatureId(), false, true);
}

// =====================================================================================
// Features and values made from device data
// =====================================================================================

bool CapabilitiesManager::AcceptRunTimeName(const CKString& name, std::atomic<int32_t>& count, int32_t cap,
                                            const char16_t* what)
{
    // Tested before the count is raised, so a refused name uses up nothing of the cap. The message
    // gives the length and not the name, which may be empty or very long.
    if (name.IsEmpty() || static_cast<uint32_t>(name.GetLength()) > kMaxRunTimeNameLength) {
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                          u"CapabilitiesManager: %s name of %d characters skipped", what,
                                          static_cast<int32_t>(name.GetLength()));
        return false;
    }
    // Adds first and compares the value from before, so two threads cannot both take the last
    // place. With a cap of 3 and a count of 2 the call gets 2 and is accepted; the next gets 3, is
    // refused, and puts the count back to 3.
    if (count.fetch_add(1) >= cap) {
        count.fetch_sub(1);
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                          u"CapabilitiesManager: %s limit of %d reached, '%s' skipped", what, cap,
                                          name);
        return false;
    }
    return true;
}

FeatureId CapabilitiesManager::GetOrCreateFeature(const CKString& name, AttributeValueKinds::AttributeValueEnum syntax,
                                                  const CpssSyntax& cpssSyntax, DataModelModeEnum mode, bool addToRoot)
{
    FeatureId feature;
    // The name decides. For an existing feature the syntax, mode and CPSS syntax passed in are not
    // applied, so the result may have other ones than requested.
    if (FeatureId::DoesFeatureIdExist(name)) {
        feature = FeatureId(name);
    } else {
        // A refused name gives a default FeatureId, which the caller has to expect, and nothing is
        // added to the root's list.
        if (!AcceptRunTimeName(name, s_iRunTimeFeatures, kMaxRunTimeFeatures, u"run-time feature"))
            return FeatureId();
        feature = FeatureId::CreateNewFeature(
            name, syntax, mode, E_CAPSOURCE_DEVICE, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER,
            E_NOT_STATUS, E_KPIF_PRINT_EXPORT_AND_IMPORT, E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD,
            E_SAVED_SETTINGS_SAVE_AND_LOAD, E_DEFAULT_SETTINGS_SAVE_AND_LOAD, E_DRIVER_DEFAULTS_FULL_PARTICIPATION,
            E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
            E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), cpssSyntax, FEATURE_ANY, nullptr);
    }
    // Also done for a feature that existed before. Reads through HasCapability answer absent for a
    // type that the vocabulary does not define, so the ids have to be there before capabilities
    // are added.
    CapabilityId::EnsureCapabilityIdsExistForFeature(feature);
    // Merged, so the other features of the root stay listed.
    if (addToRoot)
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), feature, true);
    return feature;
}

void CapabilitiesManager::GetOrCreateIntegerFeatures(const std::vector<IntegerFeatureRequest>& features,
                                                     DataModelModeEnum mode, bool addToRoot)
{
    // Collects the features for a single write at the end: one merge and one round of
    // notifications for the whole batch, where a write for each would drop the cached answers
    // again and again.
    std::vector<FeatureId> made;
    for (const auto& [name, number] : features) {
        FeatureId feature;
        // Name first, then number, and a new feature last. FEATURE_ANY stands for no particular
        // number and is not looked up.
        if (FeatureId::DoesFeatureIdExist(name)) {
            feature = FeatureId(name);
        } else if (number != FEATURE_ANY && FeatureId::DoesFeatureIdExist(number)) {
            feature = FeatureId(number);
        } else {
            // A refused name skips this request alone; the others in the batch are still handled.
            if (!AcceptRunTimeName(name, s_iRunTimeFeatures, kMaxRunTimeFeatures, u"run-time feature"))
                continue;
            feature = FeatureId::CreateNewFeature(
                name, AttributeValueKinds::AVTE_INTEGER, mode, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED,
                E_REQUIRED_MAYBE, E_IMMUTABLE_ALWAYS, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
                E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_NOT_VALIDATED,
                E_IS_STATE_ONLY, E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
                CpssSyntax(CpssSyntax::ECPSS_INTEGER), number, nullptr);
        }
        CapabilityId::EnsureCapabilityIdsExistForFeature(feature);
        made.push_back(feature);
    }
    // An empty vector would write nothing and still notify the observers, so the call is left out.
    if (addToRoot && !made.empty())
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), made, true);
}

FeatureId CapabilitiesManager::GetOrCreateIntegerFeature(const CKString& name, tagFeatureEnum number,
                                                         DataModelModeEnum mode, bool addToRoot)
{
    GetOrCreateIntegerFeatures({IntegerFeatureRequest(name, number)}, mode, addToRoot);
    return FeatureId(number);
}

FeatureId CapabilitiesManager::GetOrCreateFeatureWithPolicies(
    const CKString& name, tagFeatureEnum number, AttributeValueKinds::AttributeValueEnum syntax,
    DriverDefaultsParticipationEnum driverDefaults, const CpssSyntax& cpssSyntax, RequiredPolicyEnum required,
    ImmutablePolicyEnum immutable, CodeDrivenFlagEnum codeDriven, DevmodeParticipationEnum devmode,
    SavedSettingsParticipationEnum savedSettings, DefaultSettingsParticipationEnum defaultSettings,
    StockListParticipateEnum stockList, CapabilitiesValidationPolicyEnum validation, ParentTypeEnum parentType,
    XxxDefaultFlagEnum xxxDefault, const FeatureIdList& featuresWithSameValues, DataModelModeEnum mode,
    const CKString* displayName)
{
    FeatureId feature;
    // The policies passed in serve for a new feature. One that is found by name or number keeps
    // its own, so the arguments do not change an existing feature.
    if (FeatureId::DoesFeatureIdExist(name)) {
        feature = FeatureId(name);
    } else if (number != FEATURE_ANY && FeatureId::DoesFeatureIdExist(number)) {
        feature = FeatureId(number);
    } else {
        // Draws on the same process-wide count as the other ways of making features, so they share
        // one cap.
        if (!AcceptRunTimeName(name, s_iRunTimeFeatures, kMaxRunTimeFeatures, u"run-time feature"))
            return FeatureId();
        feature = FeatureId::CreateNewFeature(name, syntax, mode, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED, required,
                                              immutable, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION, codeDriven, devmode,
                                              savedSettings, defaultSettings, driverDefaults, stockList, validation,
                                              E_NOT_STATE_ONLY, parentType, xxxDefault, featuresWithSameValues,
                                              cpssSyntax, number, displayName);
    }
    // The feature is known to the vocabulary after this, but stands in no supported list; a caller
    // that wants it supported has to add it.
    CapabilityId::EnsureCapabilityIdsExistForFeature(feature);
    return feature;
}

ValueId CapabilitiesManager::GetOrCreateValue(const FeatureId& feature, const CKString& name, tagValueEnum number,
                                              const CKString* displayString)
{
    // A name is looked up among the values of this feature.
    if (ValueId::DoesValueIdExist(feature, name))
        return ValueId(feature, name);
    // The lookup by number does not involve the feature, so a value found this way is returned
    // even if it was made under another name.
    if (number != VALUE_ANY && ValueId::DoesValueIdExist(number))
        return ValueId(number);
    // Values are counted apart from features and have their own cap. A refused name gives a
    // default ValueId.
    if (!AcceptRunTimeName(name, s_iRunTimeValues, kMaxRunTimeValues, u"run-time value"))
        return ValueId();
    if (displayString)
        return ValueId::CreateNewValue(feature, name, *displayString, number);
    return ValueId::CreateNewValue(feature, name, number);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& feature, const CKString& text,
                                                      const CKString& displayText) const
{
    return ValueId::GetValueIdForStringValue(feature, text, displayText);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const
{
    return ValueId::GetValueIdForStringValue(feature, text);
}

void CapabilitiesManager::ChangeValueDisplayString(const ValueId& value, const CKString& displayString)
{
    value.ChangeAssociatedDisplayString(displayString);
}
