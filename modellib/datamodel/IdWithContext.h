#pragma once
// Settings keys: SettingIdWithContext and its two kinds, FeatureIdWithContext
// (a key ending in a feature) and CapabilityIdWithContext (a key ending in a
// capability).
//
// A key is the chain of settings that lead to a setting, outermost first;
// after each list setting may follow the ListOfValuesItemId of the item taken.
// The job level (feature 2) is never stored: the empty key is the job level.
// The leaf setting is the last entry that is not an item id.
//
// A key is a value: each entry is held as its 64-bit comparison key (see
// below), inline for keys of up to kInlineEntries entries, and the 32-bit
// checksum and the wildcard state are kept up to date with every change, so
// copying a key is a copy of a few integers and touches no shared object.
// The entry objects that the readers hand out (GetEntry, GetSetting, the
// iterators) are the calling thread's interned identifiers: one immutable
// object per entry value and thread, kept by the thread's data-model storage
// (see CoreDllPerThreadStorage). A reference to one stays valid while the
// thread's storage lives, whatever happens to the key afterwards.
//
// Comparison. Each entry contributes one 64-bit comparison key: its
// GetValueForChecksum in the high half and, in the low half, its kind and the
// bits that GetValueForChecksum folds away (the high bits of an item index,
// of a capability's feature and type). Keys are equal when their comparison
// keys are, and ordered lexicographically by them (a proper prefix first), so
// a comparison costs one integer per level and never touches a dictionary,
// and keys of different entries never compare equal (feature 4096 and item 1
// share the checksum value 4096 but not the comparison key). The 32-bit
// checksum (a hash) folds the checksum values only.
//
// THREADING: a key holds no pointer, so a copy may go to another thread; the
// entry objects a reader hands out belong to the reading thread.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/InlineVector.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class SettingIdWithContextIterator;
class FeatureIdWithContext;
class CapabilityIdWithContext;

class SettingIdWithContext {
public:
    using EntryPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    using ItemIdPtr = SharedPtr<ListOfValuesItemId>;
    // Entries kept inside the key; a longer key moves them to the heap.
    static constexpr uint32_t kInlineEntries = 6;
    using ComparisonKeyVector = InlineVector<uint64_t, kInlineEntries>;

    // Wildcard states.
    enum WildcardStateEnum : int32_t {
        E_WILDCARD_STATE_UNKNOWN = 1,
        E_WILDCARD_STATE_NONE = 2,
        E_WILDCARD_STATE_CONTAINS = 3,
    };

    // Walks the entries as the calling thread's interned entry objects.
    class EntryIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EntryPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const EntryPtr*;
        using reference = const EntryPtr&;

        EntryIterator() noexcept = default;
        explicit EntryIterator(const uint64_t* key) noexcept : m_pKey(key) {}
        const EntryPtr& operator*() const { return InternedEntry(*m_pKey); }
        const EntryPtr* operator->() const { return &InternedEntry(*m_pKey); }
        EntryIterator& operator++() noexcept
        {
            ++m_pKey;
            return *this;
        }
        EntryIterator operator++(int) noexcept
        {
            EntryIterator before = *this;
            ++m_pKey;
            return before;
        }
        bool operator==(const EntryIterator& other) const noexcept { return m_pKey == other.m_pKey; }
        bool operator!=(const EntryIterator& other) const noexcept { return m_pKey != other.m_pKey; }
        const uint64_t* GetComparisonKeyPointer() const noexcept { return m_pKey; }

    private:
        const uint64_t* m_pKey = nullptr;
    };

    virtual ~SettingIdWithContext() = default;

    // A new key of the same class with the same contents.
    virtual std::unique_ptr<SettingIdWithContext> Clone() const = 0;
    virtual void Dump(bool) const {}

    // 1 for a feature key, 2 for a capability key.
    AttributeId::AttributeIdEnum GetAttributeIdType() const noexcept { return m_eType; }

    // ---- reading ----------------------------------------------------------
    uint32_t GetNumberOfEntries() const noexcept { return m_aKeys.size(); }
    const AttributeId& GetEntry(uint32_t index) const { return *InternedEntry(m_aKeys[index]); }
    const EntryPtr& GetSharedEntry(uint32_t index) const { return InternedEntry(m_aKeys[index]); }

    // The leaf setting; the constant feature 2 when there is none.
    const SettingId& GetSetting() const;
    // The same; item receives a copy of the item id that directly follows
    // the leaf, or is emptied when none follows (or there is no leaf).
    const SettingId& GetSetting(ItemIdPtr& item) const;
    // The last entry of any kind; the constant feature 2 when empty.
    const AttributeId& GetLeafAttributeId() const;

    bool IsFeatJob() const noexcept { return m_aKeys.empty(); }
    // The last entry is the media-collection feature itself ("media-col").
    bool EndsInMediaCollection() const noexcept;
    // Whether the leaf entry is an item id (read from its comparison key: no
    // entry is looked up).
    bool EndsInItemId() const noexcept { return !m_aKeys.empty() && IsItemKey(m_aKeys.back()); }
    // The last entry is a setting held as the items of a list of values.
    bool IsListOfValuesOfListOfAttributes() const;

    // Feature 2 is contained in every key; otherwise some entry IsEqual to id.
    bool Contains(const AttributeId& id) const;
    // True for kind 1; otherwise some entry has that kind.
    bool Contains(AttributeId::AttributeIdEnum kind) const noexcept;
    // Some entry is a CPSS context feature (parent type 134) or a capability of one.
    bool ContainsCpssContextSettings() const;
    // Some feature entry has unique syntax 11 and syntax 12.
    bool ContainsListOfValuesOfListOfAttributes() const;
    // Such features and capabilities of such features.
    uint32_t GetNumberOfListOfValuesOfListOfAttributes() const;
    bool ContainsListOfValuesItemId() const noexcept;
    bool ContainsNonZeroListOfValuesItemId() const noexcept;

    // prefix's entries are, one by one, equal to this key's first entries.
    bool StartsWith(const SettingIdWithContext& prefix) const noexcept;
    // The same; nextIndex receives the position of this key's entry that
    // follows the prefix, or -1 (keys of equal length, or no match).
    bool StartsWith(const SettingIdWithContext& prefix, int32_t& nextIndex) const noexcept;
    // The same with item ids skipped on both sides; true for two empty keys,
    // false for an empty key tested against a non-empty one.
    bool StartsWithIgnoringListOfValuesItemIds(const SettingIdWithContext& prefix) const noexcept;
    // Same kind and, item ids skipped on both sides, the same settings.
    bool IsEqualIgnoringListOfValuesItemIds(const SettingIdWithContext& other) const noexcept;

    SettingIdWithContextIterator GetIterator() const noexcept;
    EntryIterator GetSettingIdIterator() const noexcept { return begin(); }
    bool IsValidSettingIdIterator(const EntryIterator& it) const noexcept
    {
        return it.GetComparisonKeyPointer() >= m_aKeys.begin() && it.GetComparisonKeyPointer() < m_aKeys.end();
    }
    EntryIterator begin() const noexcept { return EntryIterator(m_aKeys.begin()); }
    EntryIterator end() const noexcept { return EntryIterator(m_aKeys.end()); }

    CKString GetDumpDisplayString(bool verbose) const;
    CKString GetDumpDisplayStringMultiLine(bool verbose) const;
    CKString GetDumpDisplayStringHelper(bool verbose, bool multiLine) const;

    // ---- building and changing --------------------------------------------
    // Appends the setting; feature 2 is not stored.
    void PushSetting(const SettingId& setting);
    // The same for a feature given by its number: no entry object is read.
    void PushFeatureNumber(DataModelIds::tagFeatureEnum feature)
    {
        if (feature != DataModelIds::FEATURE_JOB_LEVEL)
            AppendKey(FeatureKey(feature));
    }
    // Appends the setting (feature 2 included), then the item id.
    void PushSetting(const SettingId& setting, const ListOfValuesItemId& item);
    void PushSetting(const SettingId& setting, const ItemIdPtr& item);
    void PushListOfValuesItemId(const ListOfValuesItemId& item);
    void PushListOfValuesItemId(const ItemIdPtr& item);
    // Appends the other key's entries.
    void PushSettingIdWithContext(const SettingIdWithContext& other);
    // Replaces the leaf setting and drops the item ids after it; a key
    // without a leaf gets PushSetting.
    void SetSettingId(const SettingId& setting);
    // Replaces the last item id; false (nothing changed) when there is none.
    bool ChangeLastListOfValuesItemId(const ListOfValuesItemId& item);
    void Clear() noexcept;
    // Exchanges all contents with a key of the same kind; false otherwise.
    bool SwapSidwcContents(SettingIdWithContext& other);
    // Kept for callers of the shared-entry form: entries are values now, so
    // there is nothing to refresh.
    void UpdateToReflectChangeToSharedSettingIdPtrType() noexcept {}
    // Inserts an item 0 after every list-of-values setting that is followed
    // by a further setting without an item id. True when nothing was inserted.
    bool EnsureParentListOfValuesHaveItemIds();
    // EnsureParentListOfValuesHaveItemIds would insert an item id (never
    // for a key of one entry: no setting follows a list there).
    bool LacksParentListOfValuesItemIds() const { return m_aKeys.size() > 1 && LongerKeyLacksParentItemIds(); }
    // This key becomes other with every item id made 0 and the missing item
    // ids inserted. True when nothing was inserted and every item id was 0.
    bool CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(const SettingIdWithContext& other);
    // Splits at the n-th (from 0) list-of-values-of-list-of-attributes
    // feature: before ends in it, item receives the item id after it (when
    // there is one), after gets the rest. Both empty when there is none.
    void SplitAtListOfValuesOfListOfAttributes(uint32_t n, SettingIdWithContext& before, SettingIdWithContext& after,
                                               ItemIdPtr& item) const;

    // ---- derived keys -----------------------------------------------------
    // The entries before the leaf, as a feature key (a capability key when
    // this is one and those entries hold a capability); empty without a leaf.
    std::unique_ptr<SettingIdWithContext> GetSettingParent() const;
    // Entries precede the leaf setting: GetSettingParent answers a key that is not empty.
    bool HasSettingParent() const noexcept { return GetLeafSettingIndex() > 0; }
    // A clone without its last entry when that is an item id (item receives it).
    std::unique_ptr<SettingIdWithContext> GetWithoutLeafListOfValuesItemId(ItemIdPtr& item) const;
    // A clone without its first entry and the item ids that then lead it;
    // empty when nothing is left.
    std::unique_ptr<SettingIdWithContext> GetCopyWithoutFirstParentSettingId() const;
    // CPSS context features replaced by the features they belong to.
    std::unique_ptr<SettingIdWithContext> GetWithoutCpssContextSettings() const;
    // out is cleared and receives this key's entries (item ids: as they are,
    // as index 0, as the wildcard feature, or dropped).
    void GetCopy(SettingIdWithContext& out) const;
    void GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& out) const;
    void GetCopyWithWildcardedListOfValueItemIds(SettingIdWithContext& out) const;
    void GetCopyWithoutListOfValueItemIds(SettingIdWithContext& out) const;

    // ---- walks that push and pop entries on one key ---------------------
    // The key's length with the checksum and wildcard state it had then.
    struct Mark {
        uint32_t entries;
        uint32_t fold;
        uint32_t checksum;
        bool wildcards;
    };
    Mark GetMark() const noexcept { return Mark{m_aKeys.size(), m_uFold, m_uChecksum, m_bWildcards}; }
    // Drops the entries appended since the mark was taken; the key is then
    // the one it was (only appends may have happened in between).
    void CutBackTo(const Mark& mark) noexcept
    {
        m_aKeys.resize_down(mark.entries);
        m_uFold = mark.fold;
        m_uChecksum = mark.checksum;
        m_bWildcards = mark.wildcards;
    }

    // ---- comparing --------------------------------------------------------
    bool IsEqual(const SettingIdWithContext& other) const noexcept
    {
        // Equal keys have equal checksums: a cheap early answer for most unequal ones.
        if (m_aKeys.size() != other.m_aKeys.size() || m_uChecksum != other.m_uChecksum)
            return false;
        return std::memcmp(m_aKeys.data(), other.m_aKeys.data(), m_aKeys.size() * sizeof(uint64_t)) == 0;
    }
    bool operator==(const SettingIdWithContext& other) const noexcept { return IsEqual(other); }
    bool operator!=(const SettingIdWithContext& other) const noexcept { return !IsEqual(other); }
    // Lexicographic over the comparison keys; a proper prefix is less.
    bool LessThan(const SettingIdWithContext& other) const noexcept
    {
        const ComparisonKeyVector& a = m_aKeys;
        const ComparisonKeyVector& b = other.m_aKeys;
        const uint32_t n = a.size() < b.size() ? a.size() : b.size();
        for (uint32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() < b.size();
    }
    bool operator<(const SettingIdWithContext& other) const noexcept { return LessThan(other); }
    // Lexicographic over the entries by AttributeId::LessThan (kind first,
    // then numbers): every descendant follows its parent directly.
    bool ConceptuallyLessThan(const SettingIdWithContext& other) const;
    // A wildcard entry on either side stands for any run of entries.
    bool IsEqualWithWildcards(const SettingIdWithContext& other) const;
    // Only the other key's wildcards form runs.
    bool IsEqualWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const;
    // The same walk over the comparison keys: the wildcard feature of other opens a run.
    bool IsEqualFeatureWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const;
    bool ContainsWildcards() const noexcept { return m_bWildcards; }
    bool ContainsWildcardsAndCalculateChecksumIfNone() const noexcept { return m_bWildcards; }

    // The 32-bit hash (Schrage step over the folded checksum values).
    uint32_t GetSettingIdWithContextChecksum() const noexcept { return m_uChecksum; }
    // The checksum values of the entries (GetValueForChecksum), in order.
    std::vector<uint32_t> GetSettingIdWithContextVectorChecksum() const;
    // The per-entry comparison keys (see the file comment).
    const ComparisonKeyVector& GetComparisonKeys() const noexcept { return m_aKeys; }

    // The comparison key of one entry.
    static uint64_t GetComparisonKey(const AttributeId& entry);
    // The entry that a comparison key stands for (a new object).
    static std::unique_ptr<AttributeId> CreateEntry(uint64_t comparisonKey);
    // The calling thread's interned entry of a comparison key.
    static const EntryPtr& InternedEntry(uint64_t comparisonKey);
    // The key checksum of a sequence of checksum values.
    static uint32_t ComputeChecksumOfValues(const uint32_t* values, uint32_t count) noexcept;
    // The comparison key of the wildcard feature.
    static constexpr uint64_t kWildcardFeatureComparisonKey =
        (uint64_t(1) << 32) | (uint64_t(AttributeId::E_FEATURE_ID) << 29);

    // The parts of a comparison key.
    static AttributeId::AttributeIdEnum KindOfKey(uint64_t key) noexcept
    {
        return static_cast<AttributeId::AttributeIdEnum>((key >> 29) & 7u);
    }
    static bool IsItemKey(uint64_t key) noexcept { return KindOfKey(key) == AttributeId::E_LIST_OF_VALUES_ITEM_ID; }
    static bool IsSettingKey(uint64_t key) noexcept
    {
        return KindOfKey(key) == AttributeId::E_FEATURE_ID || KindOfKey(key) == AttributeId::E_CAPABILITY_ID;
    }
    static bool IsFeatureKey(uint64_t key) noexcept { return KindOfKey(key) == AttributeId::E_FEATURE_ID; }
    static bool IsCapabilityKey(uint64_t key) noexcept { return KindOfKey(key) == AttributeId::E_CAPABILITY_ID; }
    static uint32_t CheckValueOfKey(uint64_t key) noexcept { return static_cast<uint32_t>(key >> 32); }
    // The feature of a feature or capability key.
    static DataModelIds::tagFeatureEnum FeatureOfKey(uint64_t key) noexcept
    {
        if (IsFeatureKey(key))
            return static_cast<DataModelIds::tagFeatureEnum>(static_cast<int32_t>(CheckValueOfKey(key)));
        return static_cast<DataModelIds::tagFeatureEnum>(
            static_cast<int32_t>((CheckValueOfKey(key) & 0xFFFFu) | ((static_cast<uint32_t>(key) & 0xFFFFu) << 16)));
    }
    static DataModelIds::CapabilityTypeEnum CapabilityTypeOfKey(uint64_t key) noexcept
    {
        const uint32_t feature = static_cast<uint32_t>(FeatureOfKey(key));
        const uint32_t low = (CheckValueOfKey(key) - feature) >> 16;
        const uint32_t high = (static_cast<uint32_t>(key) >> 16) & 0x1FFFu;
        return static_cast<DataModelIds::CapabilityTypeEnum>(static_cast<int32_t>(low | (high << 16)));
    }
    static uint32_t ItemIndexOfKey(uint64_t key) noexcept
    {
        return (CheckValueOfKey(key) >> 12) | ((static_cast<uint32_t>(key) & 0xFFFu) << 20);
    }
    static uint64_t FeatureKey(DataModelIds::tagFeatureEnum feature) noexcept
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(feature)) << 32) |
               (uint64_t(AttributeId::E_FEATURE_ID) << 29);
    }
    static uint64_t ItemKey(uint32_t index) noexcept
    {
        return (static_cast<uint64_t>(index << 12) << 32) | (uint64_t(AttributeId::E_LIST_OF_VALUES_ITEM_ID) << 29) |
               (index >> 20);
    }

protected:
    explicit SettingIdWithContext(AttributeId::AttributeIdEnum type) noexcept : m_eType(type) {}
    SettingIdWithContext(const SettingIdWithContext& other) = default;
    // Copies all but the kind.
    SettingIdWithContext& operator=(const SettingIdWithContext& other);

    // A new empty key of the same class.
    virtual std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const = 0;

    // Appends one entry by its comparison key.
    void AppendKey(uint64_t key)
    {
        m_aKeys.push_back(key);
        m_uFold = (m_uFold << 5) + CheckValueOfKey(key);
        m_uChecksum = FinishChecksum(m_uFold);
        if (IsWildcardKey(key))
            m_bWildcards = true;
    }
    // Recomputes the checksum and the wildcard state after the entries changed.
    void Refresh() noexcept;
    bool LongerKeyLacksParentItemIds() const;
    ComparisonKeyVector& Keys() noexcept { return m_aKeys; }
    const ComparisonKeyVector& Keys() const noexcept { return m_aKeys; }
    // Index of the leaf setting, -1 when none.
    int32_t GetLeafSettingIndex() const noexcept
    {
        for (int32_t i = static_cast<int32_t>(m_aKeys.size()) - 1; i >= 0; --i)
            if (IsSettingKey(m_aKeys[i]))
                return i;
        return -1;
    }

private:
    friend class SettingIdWithContextIndexChanger;

    // One step of the minimal-standard generator in Schrage's form over the
    // folded values taken as a signed number; the products cannot overflow
    // because r and q carry the sign of x (inline: every push takes it).
    static uint32_t FinishChecksum(uint32_t fold) noexcept
    {
        const int32_t x = static_cast<int32_t>(fold);
        const int32_t q = x / 127773;
        const int32_t r = x % 127773;
        int32_t t = 16807 * r - 2836 * q;
        if (t < 0)
            t += 2147483647;
        return static_cast<uint32_t>(t);
    }
    // The entry holds a wildcard (ContainsWildcard of its object).
    static bool IsWildcardKey(uint64_t key) noexcept
    {
        if (key == kWildcardFeatureComparisonKey)
            return true;
        return IsCapabilityKey(key) &&
               (FeatureOfKey(key) == DataModelIds::FEATURE_ANY || CapabilityTypeOfKey(key) == DataModelIds::CAPTYPE_ANY);
    }
    static bool IsListOfValuesSetting(uint64_t key);
    static bool IsListOfValuesOfListOfAttributesFeature(uint64_t key);
    static bool IsCpssContextSetting(uint64_t key);
    void CopyItemIdsAs(SettingIdWithContext& out, int mode) const;
    // Walks a and b side by side past their item ids while their other
    // entries are equal; aEnded and bEnded tell which of them ran out (neither
    // when two entries differ).
    static void WalkEqualEntriesIgnoringItemIds(const ComparisonKeyVector& a, const ComparisonKeyVector& b,
                                                bool& aEnded, bool& bEnded) noexcept;

    AttributeId::AttributeIdEnum m_eType;
    bool m_bWildcards = false;
    // The folded checksum values before the final step, and the checksum.
    uint32_t m_uFold = 0;
    uint32_t m_uChecksum = 0;
    ComparisonKeyVector m_aKeys;
};

// Walks a key's entries, outermost first.
class SettingIdWithContextIterator {
public:
    explicit SettingIdWithContextIterator(const SettingIdWithContext& key) noexcept : m_pKey(&key) {}
    bool MoreAttributeIds() const noexcept { return m_uPosition < m_pKey->GetNumberOfEntries(); }
    // The next entry; ExceptionIteratorOutOfBounds at the end.
    const AttributeId& GetNext();
    virtual void Dump(bool) const {}

private:
    const SettingIdWithContext* m_pKey;
    uint32_t m_uPosition = 0;
};

class FeatureIdWithContext : public SettingIdWithContext {
public:
    KOVRA_DATAMODEL_POOLED(FeatureIdWithContext, E_POOL_FEATURE_ID_WITH_CONTEXT)

    // The empty key (the job level).
    FeatureIdWithContext() noexcept : SettingIdWithContext(AttributeId::E_FEATURE_ID) {}
    // One entry, or none for feature 2.
    explicit FeatureIdWithContext(const FeatureId& feature);
    // The feature (unless it is feature 2), then a copy of the item id.
    FeatureIdWithContext(const FeatureId& feature, const ListOfValuesItemId& item);
    FeatureIdWithContext(const FeatureId& feature, const ItemIdPtr& item);
    // A copy of context with PushFeature(feature).
    FeatureIdWithContext(const FeatureIdWithContext& context, const FeatureId& feature);
    // The entries of any key (shared).
    explicit FeatureIdWithContext(const SettingIdWithContext& other);
    FeatureIdWithContext(const FeatureIdWithContext& other) = default;
    FeatureIdWithContext& operator=(const FeatureIdWithContext& other)
    {
        SettingIdWithContext::operator=(other);
        return *this;
    }
    ~FeatureIdWithContext() override = default;

    std::unique_ptr<SettingIdWithContext> Clone() const override;
    std::unique_ptr<FeatureIdWithContext> CloneFeature() const;

    // The leaf feature (feature 2 for the empty key).
    const FeatureId& GetFeatureId() const;
    const FeatureId& GetFeatureId(ItemIdPtr& item) const;
    FeatureIdWithContext& PushFeature(const FeatureId& feature)
    {
        PushSetting(feature);
        return *this;
    }
    FeatureIdWithContext& PushFeature(const FeatureId& feature, const ListOfValuesItemId& item)
    {
        PushSetting(feature, item);
        return *this;
    }
    void SetFeatureId(const FeatureId& feature) { SetSettingId(feature); }

    // The key without its leaf; an empty key when there is none.
    std::unique_ptr<FeatureIdWithContext> GetContext() const;
    // The same key as a value.
    FeatureIdWithContext GetContextValue() const;
    std::unique_ptr<FeatureIdWithContext> GetFeatureWithoutCpssContextSettings() const;
    // One single-feature key per setting entry, each carrying the item id
    // that directly follows it. The key must not begin with an item id.
    void GetComponents(std::vector<FeatureIdWithContext>& components) const;

    // This thread's cached key of the feature (the slot of feature 2 for
    // features without a cache slot).
    static const FeatureIdWithContext& GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum featureEnum);

protected:
    std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override;
};

class CapabilityIdWithContext : public SettingIdWithContext {
public:
    KOVRA_DATAMODEL_POOLED(CapabilityIdWithContext, E_POOL_CAPABILITY_ID_WITH_CONTEXT)

    CapabilityIdWithContext() noexcept : SettingIdWithContext(AttributeId::E_CAPABILITY_ID) {}
    // The context with zeroed and completed item ids, its leaf feature
    // replaced by that feature's capability of the type.
    CapabilityIdWithContext(const FeatureIdWithContext& context, DataModelIds::CapabilityTypeEnum type);
    // A feature context with zeroed and completed item ids (a capability
    // context as it is), then the capability, then the missing item ids.
    CapabilityIdWithContext(const SettingIdWithContext& context, const CapabilityId& capability);
    CapabilityIdWithContext(const CapabilityIdWithContext& other) = default;
    CapabilityIdWithContext& operator=(const CapabilityIdWithContext& other)
    {
        SettingIdWithContext::operator=(other);
        return *this;
    }
    ~CapabilityIdWithContext() override = default;

    // The context's item indexes kept; empty for a context of another kind.
    static std::unique_ptr<CapabilityIdWithContext> CreateCapabilityIdWithContextWithNonZeroItemIds(
        const SettingIdWithContext& context, const CapabilityId& capability);

    std::unique_ptr<SettingIdWithContext> Clone() const override;

    // The leaf capability (the constant feature 2 stands in when there is
    // none: the answer is then the constant capability of feature 2).
    const CapabilityId& GetCapabilityId() const;
    void SetCapabilityId(const CapabilityId& capability) { SetSettingId(capability); }
    // The key of the feature that the leaf capability describes.
    SharedPtr<FeatureIdWithContext> GetFeatureIdWithContext() const;
    // The same key, appended to `result` (an empty key, as made).
    void AppendFeatureIdWithContext(FeatureIdWithContext& result) const;

    // Whatever the arguments: this thread's key of feature 2 with type 24004.
    static const CapabilityIdWithContext& GetConstantCapabilityIdWithContext(
        DataModelIds::tagFeatureEnum featureEnum, DataModelIds::CapabilityTypeEnum type);

protected:
    std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override;
};

// Functor over shared pointers to keys (SetOfSettingIds applies them).
class SettingIdWithContextOperator {
public:
    virtual ~SettingIdWithContextOperator() = default;
    virtual bool operator()(const SharedPtr<SettingIdWithContext>&, const SharedPtr<SettingIdWithContext>&)
    {
        return false;
    }
    // The test (may redirect the pointer).
    virtual bool operator()(SharedPtr<SettingIdWithContext>&) { return false; }
    // The action.
    virtual void operator()(const SharedPtr<SettingIdWithContext>&) const {}
};

// Redirects a key to one with another item index: after the prefix when
// there is one, else at the last item id. The shared key object is left as
// it is; only the caller's pointer sees the changed key.
class SettingIdWithContextIndexChanger : public SettingIdWithContextOperator {
public:
    SettingIdWithContextIndexChanger(const SettingIdWithContext& prefix, uint32_t newIndex, bool flag);
    SettingIdWithContextIndexChanger(uint32_t newIndex, bool flag);
    using SettingIdWithContextOperator::operator();
    // True when the pointer now points at a changed key.
    bool operator()(SharedPtr<SettingIdWithContext>& key) override;
    uint32_t GetNewIndex() const noexcept { return m_uNewIndex; }
    bool GetFlag() const noexcept { return m_bFlag; }

private:
    SharedPtr<SettingIdWithContext> m_pPrefix;
    uint32_t m_uNewIndex;
    bool m_bFlag;
};

// SharedPtr policies and comparators of keys.
struct SettingIdWithContextConceptualCompare {
    static bool IsEqual(const SettingIdWithContext& a, const SettingIdWithContext& b) { return a.IsEqual(b); }
    static bool LessThan(const SettingIdWithContext& a, const SettingIdWithContext& b)
    {
        return a.ConceptuallyLessThan(b);
    }
};
struct SettingIdWithContextConceptualLessThanComparator {
    bool operator()(const SettingIdWithContext& a, const SettingIdWithContext& b) const
    {
        return a.ConceptuallyLessThan(b);
    }
    bool operator()(const SettingIdWithContext* a, const SettingIdWithContext* b) const
    {
        return a->ConceptuallyLessThan(*b);
    }
    template <class C>
    bool operator()(const SharedPtr<SettingIdWithContext, C>& a, const SharedPtr<SettingIdWithContext, C>& b) const
    {
        return a->ConceptuallyLessThan(*b);
    }
};
// Orders keys (or pointers to keys) by LessThan.
struct SettingIdWithContextLessThanComparator {
    using is_transparent = void;
    bool operator()(const SettingIdWithContext& a, const SettingIdWithContext& b) const { return a.LessThan(b); }
    template <class C>
    bool operator()(const SharedPtr<SettingIdWithContext, C>& a, const SharedPtr<SettingIdWithContext, C>& b) const
    {
        return a->LessThan(*b);
    }
    template <class C>
    bool operator()(const SharedPtr<SettingIdWithContext, C>& a, const SettingIdWithContext& b) const
    {
        return a->LessThan(b);
    }
    template <class C>
    bool operator()(const SettingIdWithContext& a, const SharedPtr<SettingIdWithContext, C>& b) const
    {
        return a.LessThan(*b);
    }
};
