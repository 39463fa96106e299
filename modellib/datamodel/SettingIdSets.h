#pragma once
// The containers of identifiers that the settings store, the capability
// queries and the notifications pass around:
// - SharedFeatureIdSet: an ordered set of feature ids whose body is shared
//   between copies (CreateDeepCopy makes an independent one);
// - SharedFeatureIdIndexedSets: one such set per item index of a list
//   setting, the vector shared between copies;
// - SetOfSettingIds: a hash set of settings keys (hashed by the key
//   checksum, equal by the key comparison);
// - ListOfFeaturesSetCache: for each list-of-features setting, the set of
//   features its list holds.
//
// THREADING: bodies are reference counted without atomics; these objects
// belong to one thread's data model.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ListValue;

using SharedFeatureIdPtr = SharedPtr<const FeatureId>;

// Orders shared feature ids by feature number (null first).
struct SharedFeatureIdPtrLess {
    bool operator()(const SharedFeatureIdPtr& a, const SharedFeatureIdPtr& b) const noexcept
    {
        if (!a || !b)
            return !a && b;
        return a->GetFeatureEnum() < b->GetFeatureEnum();
    }
};
// Nodes from the thread's pools (a model holds many small sets).
using FeatureIdSharedPtrSet = std::set<SharedFeatureIdPtr, SharedFeatureIdPtrLess, PooledAllocator<SharedFeatureIdPtr>>;

class SharedFeatureIdSet {
public:
    // A new empty body.
    SharedFeatureIdSet();
    // A new body holding a copy of the set.
    explicit SharedFeatureIdSet(const FeatureIdSharedPtrSet& features);
    // Shares the other's body.
    SharedFeatureIdSet(const SharedFeatureIdSet& other) noexcept = default;
    SharedFeatureIdSet& operator=(const SharedFeatureIdSet& other) noexcept = default;
    ~SharedFeatureIdSet() = default;

    bool IsEmpty() const noexcept { return m_pBody->empty(); }
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_pBody->size()); }
    bool IsFeatureIdInSet(const FeatureId& feature) const;
    bool IsFeatureIdInSet(const SharedFeatureIdPtr& feature) const;

    // The body, shared by every copy of this set.
    FeatureIdSharedPtrSet& GetSet() const noexcept { return *m_pBody; }
    const SharedPtr<FeatureIdSharedPtrSet>& GetBodyPtr() const noexcept { return m_pBody; }
    bool SharesBodyWith(const SharedFeatureIdSet& other) const noexcept
    {
        return m_pBody.get() == other.m_pBody.get();
    }
    // Changes of the body (seen by every copy).
    void Insert(const FeatureId& feature);
    void Insert(const SharedFeatureIdPtr& feature);
    bool Erase(const FeatureId& feature);
    void Clear() noexcept { m_pBody->clear(); }

    // Same feature numbers in the same order.
    bool operator==(const SharedFeatureIdSet& other) const;
    bool operator!=(const SharedFeatureIdSet& other) const { return !(*this == other); }
    // Lexicographic over the feature numbers (a proper prefix is less).
    bool operator<(const SharedFeatureIdSet& other) const;

    // A new body with this set's entries whose feature is also in the other.
    SharedFeatureIdSet GetIntersection(const SharedFeatureIdSet& other) const;
    // A new body with the same entries.
    static SharedFeatureIdSet CreateDeepCopy(const SharedFeatureIdSet& source);
    void Dump() const {}

private:
    explicit SharedFeatureIdSet(const SharedPtr<FeatureIdSharedPtrSet>& body) noexcept : m_pBody(body) {}
    friend class SharedFeatureIdIndexedSets;

    SharedPtr<FeatureIdSharedPtrSet> m_pBody;
};

class SharedFeatureIdIndexedSets {
public:
    // No vector.
    SharedFeatureIdIndexedSets() = default;
    // A new vector with the set (shared) at index 0.
    explicit SharedFeatureIdIndexedSets(const SharedFeatureIdSet& set);
    // A new vector with one set on that body.
    explicit SharedFeatureIdIndexedSets(const SharedPtr<FeatureIdSharedPtrSet>& body);
    // A new vector with one set holding a copy.
    explicit SharedFeatureIdIndexedSets(const FeatureIdSharedPtrSet& features);
    // Shares the vector.
    SharedFeatureIdIndexedSets(const SharedFeatureIdIndexedSets& other) noexcept = default;
    SharedFeatureIdIndexedSets& operator=(const SharedFeatureIdIndexedSets& other) noexcept = default;

    bool IsVectorMemberInitialized() const noexcept { return m_pSets.get() != nullptr; }
    std::vector<SharedFeatureIdSet>& GetOrCreateVectorOfSharedFeatureIdSet();

    uint32_t GetNumSharedFeatureIdSets() const noexcept
    {
        return m_pSets ? static_cast<uint32_t>(m_pSets->size()) : 0;
    }
    bool AreAllEmpty() const noexcept;
    // A feature in two sets counts twice.
    uint32_t GetTotalSize() const noexcept;
    bool IsFeatureIdInAnySet(const FeatureId& feature) const;
    bool IsFeatureIdInAnySet(const SharedFeatureIdPtr& feature) const;

    // Creates the vector when missing; the set at the index, or the set at
    // index 0 when the index is not below the size (a collection without any
    // set gets one empty set first).
    SharedFeatureIdSet& GetSharedFeatureIdSetRef(uint32_t index);
    const SharedFeatureIdSet& GetSharedFeatureIdSetRef(uint32_t index) const;
    // The set at the index is made to share set's body; beyond the end,
    // empty sets are appended so that set lands at the index.
    void SetSharedFeatureIdSet(SharedFeatureIdSet& set, uint32_t index);

    // The union of this collection's sets intersected with the union of the
    // other's; empty when either has no vector.
    SharedFeatureIdSet GetIntersection(const SharedFeatureIdIndexedSets& other) const;
    // Whether that intersection holds anything, without making it.
    bool HasFeatureInCommon(const SharedFeatureIdIndexedSets& other) const;
    static SharedFeatureIdIndexedSets CreateDeepCopy(const SharedFeatureIdIndexedSets& source);
    void Dump() const {}

private:
    std::vector<SharedFeatureIdSet>& Sets() const;

    mutable SharedPtr<std::vector<SharedFeatureIdSet>> m_pSets;
};

// ---------------------------------------------------------------------------

namespace SetOfSettingIdsDetail {
struct Entry {
    // The pointer may be redirected to an equal key (same hash, same place).
    mutable SharedPtr<SettingIdWithContext> m_pKey;
};
struct KeyHash {
    using is_transparent = void;
    size_t operator()(const Entry& e) const { return e.m_pKey->GetSettingIdWithContextChecksum(); }
    size_t operator()(const SettingIdWithContext& k) const { return k.GetSettingIdWithContextChecksum(); }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(const Entry& a, const Entry& b) const { return a.m_pKey->IsEqual(*b.m_pKey); }
    bool operator()(const SettingIdWithContext& a, const Entry& b) const { return a.IsEqual(*b.m_pKey); }
    bool operator()(const Entry& a, const SettingIdWithContext& b) const { return a.m_pKey->IsEqual(b); }
};
using Table = std::unordered_set<Entry, KeyHash, KeyEqual, PooledAllocator<Entry>>;
} // namespace SetOfSettingIdsDetail

class SetOfSettingIds {
public:
    KOVRA_DATAMODEL_POOLED(SetOfSettingIds, E_POOL_SET_OF_SETTING_IDS)

    using KeyPtr = SharedPtr<SettingIdWithContext>;

    class const_iterator {
    public:
        explicit const_iterator(SetOfSettingIdsDetail::Table::const_iterator it) noexcept : m_it(it) {}
        const KeyPtr& operator*() const noexcept { return m_it->m_pKey; }
        const KeyPtr* operator->() const noexcept { return &m_it->m_pKey; }
        const_iterator& operator++() noexcept
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& other) const noexcept { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const noexcept { return m_it != other.m_it; }

    private:
        SetOfSettingIdsDetail::Table::const_iterator m_it;
    };

    SetOfSettingIds() = default;
    // Clones of the other's ids.
    SetOfSettingIds(const SetOfSettingIds& other);
    SetOfSettingIds& operator=(const SetOfSettingIds& other);
    ~SetOfSettingIds() = default;
    void swap(SetOfSettingIds& other) noexcept { m_oTable.swap(other.m_oTable); }

    bool IsEmpty() const noexcept { return m_oTable.empty(); }
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_oTable.size()); }
    bool Contains(const SettingIdWithContext& id) const { return m_oTable.find(id) != m_oTable.end(); }
    const_iterator begin() const noexcept { return const_iterator(m_oTable.begin()); }
    const_iterator end() const noexcept { return const_iterator(m_oTable.end()); }

    // Inserts the shared id; nothing when an equal one is present.
    void InsertSetting(const KeyPtr& id);
    // Inserts a Clone.
    void InsertSetting(const SettingIdWithContext& id);
    // The other's shared ids.
    void InsertSettings(const SetOfSettingIds& other);
    // Clones of the other's ids.
    void InsertCopyOfSettings(const SetOfSettingIds& other);
    // The source's shared ids; where this set held an equal id already, the
    // source's entry is pointed at this set's object, so that both sets
    // share one object per id afterwards.
    void InsertSettingsAndSyncSource(SetOfSettingIds& source);
    // The same for one id: inserted, or pointed at this set's equal object.
    void InsertSettingAndSyncSource(KeyPtr& id);

    bool RemoveSetting(const SettingIdWithContext& id);
    void RemoveEachThatContainsWildcards();
    void RemoveSettingsIfInThisSet(const SetOfSettingIds& other);
    // Removes the ids that no one but this set holds.
    void RemoveUnsharedIds();
    // RemoveUnsharedIds; true when the table then has room for `count` ids
    // more without growing, so that ids put in and taken out again before
    // the next insertion leave every other id where it was.
    bool RemoveUnsharedIdsLeavingRoomFor(size_t count);
    // RemoveUnsharedIds, then InsertSettingAndSyncSource of an id equal to
    // `id` (the place of one removed id serves the inserted one): answers
    // the object the set then holds for it. That is the set's equal object
    // when one is shared, else `made` when given, else an equal object that
    // only this set held (taken again rather than copied), else a clone of
    // `id`. The set ends with the same ids in the same order either way.
    KeyPtr RemoveUnsharedIdsAndInsertSettingEqualTo(const SettingIdWithContext& id, const KeyPtr& made);

    // The operator's action for every id.
    void ForEach(SettingIdWithContextOperator& op) const;
    // Removes every id for which the operator's test answers true.
    void ForEachConditionallyRemove(SettingIdWithContextOperator& op);
    // Every id for which the test answers true moves to target (nothing
    // when target is this set); the test may redirect the pointer, and the
    // redirected key is the one that moves.
    void ForEach(SettingIdWithContextOperator& op, SetOfSettingIds& target);
    // Runs the test on every id, keeping the keys it redirects to (an index
    // changer re-indexes the whole set this way), and rebuilds the table.
    void ForEachAndRebuild(SettingIdWithContextOperator& op);

    // The vector is emptied, then receives every id (shared), in the set's order.
    void PopulateVector(std::vector<KeyPtr>& out) const;
    // The same, as read-only ids (still shared with the set).
    void PopulateVector(std::vector<SharedPtr<const SettingIdWithContext>>& out) const;

    // EnsureParentListOfValuesHaveItemIds on every id (which may change its
    // hash: the table is rebuilt); false when any call answered false.
    bool EnsureParentListOfValuesHaveItemIds();

private:
    SetOfSettingIdsDetail::Table m_oTable;
};

// ---------------------------------------------------------------------------

class ListOfFeaturesSetCache {
public:
    using KeyPtr = SharedPtr<SettingIdWithContext>;
    using Map = std::map<KeyPtr, SharedFeatureIdSet, SettingIdWithContextLessThanComparator,
                         PooledAllocator<std::pair<const KeyPtr, SharedFeatureIdSet>>>;
    using const_iterator = Map::const_iterator;
    // Finds the list value of a setting in a settings instance (null when it has none).
    using ListValueFinder = std::function<const ListValue*(const SettingIdWithContext&)>;

    // An empty, unlimited cache; the name serves diagnostics.
    explicit ListOfFeaturesSetCache(const CKString& name) : m_sName(name) {}
    ListOfFeaturesSetCache(const ListOfFeaturesSetCache& other) = default;
    // Copies the map; the feature sets are shared.
    ListOfFeaturesSetCache& operator=(const ListOfFeaturesSetCache& other) = default;

    const CKString& GetName() const noexcept { return m_sName; }
    bool Contains(const SettingIdWithContext& setting) const { return m_oMap.find(setting) != m_oMap.end(); }
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_oMap.size()); }
    // out shares the cached set; false when there is none.
    bool GetCachedSet(const SettingIdWithContext& setting, SharedFeatureIdSet& out) const;
    // The cached set, or a new empty one (not cached).
    SharedFeatureIdSet GetCachedSet(const SettingIdWithContext& setting) const;
    // The cached set; otherwise computed from the list (or, without one,
    // from the setting's list value that finder gives, for a setting of
    // unique syntax AVTE_LISTOFVALUES) and cached under a Clone. The
    // FeatureId of every item that is an option holding a feature goes in;
    // a setting without a list value gets an empty set, cached too.
    SharedFeatureIdSet GetSet(const SettingIdWithContext& setting, const ListValue* list,
                              const ListValueFinder& finder = ListValueFinder());
    // The cached set, or a new empty one cached (never computed), with the features added.
    SharedFeatureIdSet AddFeatures(const SettingIdWithContext& setting, const SharedFeatureIdSet& features);
    SharedFeatureIdSet RemoveFeature(const SettingIdWithContext& setting, const FeatureId& feature);
    // The setting's entry becomes a new set with the features (none shared
    // with the argument's body), as if dropped and then AddFeatures.
    void ReplaceFeatures(const SettingIdWithContext& setting, const SharedFeatureIdSet& features);
    void ReplaceFeatures(const SettingIdWithContext& setting, const FeatureIdSharedPtrSet& features);
    // Drops the setting's entry; true when there was one.
    bool RemoveEntry(const SettingIdWithContext& setting);
    void Clear() noexcept { m_oMap.clear(); }

    const_iterator Begin() const noexcept { return m_oMap.begin(); }
    const_iterator End() const noexcept { return m_oMap.end(); }
    static const KeyPtr& GetKey(const_iterator it) noexcept { return it->first; }
    static const SharedFeatureIdSet& GetFeatureSet(const_iterator it) noexcept { return it->second; }

private:
    SharedFeatureIdSet& GetOrCreateEntry(const SettingIdWithContext& setting);

    CKString m_sName;
    Map m_oMap;
};
