/*
 * Builds, compares and converts paths of settings, item ids and capabilities, each path held as a
 * vector of 64-bit keys. The object behind a key is looked up in the calling thread's table when
 * its properties are needed; plain equality works on the keys alone. The fold, the checksum and
 * the wildcard flag are derived from the keys, so code that writes the vector directly must call
 * Refresh afterwards. An empty path stands for the job level. Feature paths turn into capability
 * paths in the CapabilityIdWithContext constructors and back again in AppendFeatureIdWithContext.
 */
#include "modellib/datamodel/IdWithContext.h"

#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "toolbox/core/KovraException.h"

namespace {

// The modes of CopyItemIdsAs. For a path L, item 4, F they give in turn: the same entries; L, item
// 0, F; L, wildcard, F; and L, F.
constexpr int kCopyItemsAsTheyAre = 0;
constexpr int kCopyItemsZeroed = 1;
constexpr int kCopyItemsWildcarded = 2;
constexpr int kCopyItemsDropped = 3;

// The answer of the readers below when a path has no fitting entry. They return references, so it
// has to be an object that outlives the call, not a temporary.
const FeatureId& JobLevelFeature()
{
    return FeatureId::GetConstantFeatureId(DataModelIds::FEATURE_JOB_LEVEL);
}

// The kind is tested before the cast. A capability of the job level is of another kind and answers
// false, so PushSetting still stores it.
bool IsJobLevelFeature(const AttributeId& id) noexcept
{
    return id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           static_cast<const FeatureId&>(id).GetFeatureEnum() == DataModelIds::FEATURE_JOB_LEVEL;
}

// Matches a against b where only b may hold wildcards: isWildcard (b[j])
// marks a wildcard of b, which stands for any run of a's elements (none
// included); matches (a[i], b[j]) compares two other elements.
template <class Seq, class IsWildcard, class Matches>
bool MatchWithWildcardsOnlyOnRight(const Seq& a, const Seq& b, IsWildcard isWildcard, Matches matches)
{
    uint32_t i = 0;
    uint32_t j = 0;
    // Set while a wildcard of b is open, that is, while entries of a may be skipped until one
    // matches b[j].
    bool run = false;
    while (i < a.size()) {
        // b is used up with entries of a left over: that is a match only if b ended in a wildcard.
        // Example: 5, 7 against 5, wildcard opens the run at 7 and then returns true here.
        if (j >= b.size())
            return run;
        if (isWildcard(b[j])) {
            run = true;
            ++j;
        } else if (run) {
            // The open wildcard swallows entries of a up to the first that matches. Example: 5, 7,
            // 9 against wildcard, 9 skips 5 and 7, matches 9 and ends in true.
            while (i < a.size() && !matches(a[i], b[j]))
                ++i;
            if (i >= a.size())
                return false;
            run = false;
            ++i;
            ++j;
        } else {
            if (!matches(a[i], b[j]))
                return false;
            ++i;
            ++j;
        }
    }
    // a is used up: what remains of b may only be wildcards, since they also stand for no entry at
    // all.
    for (; j < b.size(); ++j)
        if (!isWildcard(b[j]))
            return false;
    return true;
}

// The entry object of a comparison key (the calling thread's interned one).
inline const AttributeId& EntryOf(uint64_t key)
{
    return *SettingIdWithContext::InternedEntry(key);
}

// A key's setting holds a list of values (SettingIdWithContext's own test).
bool IsListOfValuesSettingKey(uint64_t key)
{
    // The cast holds for feature and capability keys only, so callers test IsSettingKey first.
    // This test and IsListOfValuesSetting must stay the same, or the paths built here would differ
    // from those completed by EnsureParentListOfValuesHaveItemIds.
    const SettingId& setting = static_cast<const SettingId&>(EntryOf(key));
    return setting.GetFeatureEnum() != DataModelIds::FEATURE_ANY &&
           setting.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES;
}

// The entries of a capability key made from the first `end` entries of a
// context and the capability's entry, in one pass: what the copy (item ids
// zeroed with zeroItems), the completion of the item ids and the placing of
// the capability make in turn. Every setting taken has an entry after it
// in the result, so a list of values among them takes item id 0 when no
// item id follows it.
void CompleteCapabilityKeys(const SettingIdWithContext::ComparisonKeyVector& keys, uint32_t end, bool zeroItems,
                            uint64_t capability, SettingIdWithContext::ComparisonKeyVector& out)
{
    using Key = SettingIdWithContext;
    out.reserve(end + 2);
    // True while the last setting written is a list of values that has no item id yet. Example:
    // two such lists L1, L2 become L1, item 0, L2, item 0, capability.
    bool pending = false;
    for (uint32_t i = 0; i < end; ++i) {
        const uint64_t key = keys[i];
        if (Key::IsItemKey(key)) {
            out.push_back(zeroItems ? Key::ItemKey(0) : key);
            pending = false;
            continue;
        }
        if (!Key::IsSettingKey(key)) {
            out.push_back(key);
            continue;
        }
        if (pending)
            out.push_back(Key::ItemKey(0));
        out.push_back(key);
        pending = IsListOfValuesSettingKey(key);
    }
    // The last setting taken also needs its item id, because the capability follows it.
    if (pending)
        out.push_back(Key::ItemKey(0));
    out.push_back(capability);
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison keys and checksum
// ---------------------------------------------------------------------------

namespace {

// The comparison key of the capability of that feature and type (what
// GetComparisonKey makes of such a CapabilityId).
uint64_t CapabilityKey(uint32_t feature, uint32_t type) noexcept
{
    // The type is added over the feature, so a feature above 16 bits runs into the type's half;
    // the low word then tells the keys apart. Feature 0x12345 with type 3 and feature 0x2345 with
    // type 4 both give 0x42345 here, but the low words hold 1 and 0.
    const uint32_t value = (type << 16) + feature;
    uint32_t low = (uint32_t(AttributeId::E_CAPABILITY_ID) & 7u) << 29;
    low |= feature >> 16;
    low |= ((type >> 16) & 0x1FFFu) << 16;
    return (static_cast<uint64_t>(value) << 32) | low;
}

} // namespace

// Packs an entry into 64 bits: its checksum value in the upper half, its kind in the top 3 bits of
// the lower half, and below them the bits that the checksum value dropped. Two entries may share a
// checksum value, so without those bits comparing keys would not be the same as comparing entries.
uint64_t SettingIdWithContext::GetComparisonKey(const AttributeId& entry)
{
    const uint32_t value = entry.GetValueForChecksum();
    const uint32_t kind = static_cast<uint32_t>(entry.GetAttributeIdType());
    uint32_t low = (kind & 7u) << 29;
    if (kind == AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
        // The checksum value keeps the index's low 20 bits.
        low |= static_cast<const ListOfValuesItemId&>(entry).GetItemIndex() >> 20;
    } else if (kind == AttributeId::E_CAPABILITY_ID) {
        // The checksum value keeps the feature's low 16 bits and the type's
        // low 16 bits (over the feature): the rest of each comes here.
        const CapabilityId& capability = static_cast<const CapabilityId&>(entry);
        return CapabilityKey(static_cast<uint32_t>(capability.GetFeatureEnum()),
                             static_cast<uint32_t>(capability.GetCapabilityTypeEnum()));
    }
    return (static_cast<uint64_t>(value) << 32) | low;
}

// The reverse of GetComparisonKey: the entry is rebuilt from the numbers in the key alone, and the
// caller owns it. Any kind other than an item id or a capability becomes a feature.
std::unique_ptr<AttributeId> SettingIdWithContext::CreateEntry(uint64_t key)
{
    switch (KindOfKey(key)) {
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        return std::unique_ptr<AttributeId>(new ListOfValuesItemId(ItemIndexOfKey(key)));
    case AttributeId::E_CAPABILITY_ID:
        return std::unique_ptr<AttributeId>(new CapabilityId(FeatureOfKey(key), CapabilityTypeOfKey(key)));
    default:
        return std::unique_ptr<AttributeId>(new FeatureId(FeatureOfKey(key)));
    }
}

// The entry comes from the storage of the calling thread, so a reference taken from it should stay
// on that thread.
const SettingIdWithContext::EntryPtr& SettingIdWithContext::InternedEntry(uint64_t key)
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetInternedAttributeId(key);
}

// Folds the values in order, each step multiplying by 32 modulo 2^32: 1, 2, 3 give (1 * 32 + 2) *
// 32 + 3 = 1091 before FinishChecksum. Refresh folds the same way, and the two must be changed
// together, or a checksum computed from values would no longer match that of an equal path.
uint32_t SettingIdWithContext::ComputeChecksumOfValues(const uint32_t* values, uint32_t count) noexcept
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < count; ++i)
        h = (h << 5) + values[i];
    return FinishChecksum(h);
}

// Recomputes everything derived from the entries in one walk. It must run after any direct write
// to m_aKeys; until then the checksum and the wildcard flag describe the old entries, and the
// comparisons that ask the flag first would take the wrong branch.
void SettingIdWithContext::Refresh() noexcept
{
    uint32_t h = 0;
    bool wildcards = false;
    for (uint64_t key : m_aKeys) {
        h = (h << 5) + CheckValueOfKey(key);
        wildcards = wildcards || IsWildcardKey(key);
    }
    m_uFold = h;
    m_uChecksum = FinishChecksum(h);
    m_bWildcards = wildcards;
}

// The values that Refresh folds, in entry order: passing them to ComputeChecksumOfValues gives
// this path's checksum.
std::vector<uint32_t> SettingIdWithContext::GetSettingIdWithContextVectorChecksum() const
{
    std::vector<uint32_t> values;
    values.reserve(m_aKeys.size());
    for (uint64_t key : m_aKeys)
        values.push_back(CheckValueOfKey(key));
    return values;
}

// ---------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------

SettingIdWithContext& SettingIdWithContext::operator=(const SettingIdWithContext& other)
{
    // The kind (m_eType) is not copied: a target keeps its own. FeatureIdWithContext uses this to
    // take over the entries of any path, and GetCopy to fill an output of another kind.
    if (this != &other) {
        m_aKeys = other.m_aKeys;
        m_bWildcards = other.m_bWildcards;
        m_uFold = other.m_uFold;
        m_uChecksum = other.m_uChecksum;
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

const SettingId& SettingIdWithContext::GetSetting() const
{
    // A negative index means that the path holds no setting, which stands for the job level.
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0)
        return JobLevelFeature();
    return static_cast<const SettingId&>(EntryOf(m_aKeys[leaf]));
}

// As GetSetting, and also hands out the item id that directly follows the leaf setting. The
// caller's pointer is overwritten in every case: L, item 2 gives item 2, while L alone, or an
// empty path, resets it.
const SettingId& SettingIdWithContext::GetSetting(ItemIdPtr& item) const
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0) {
        item.Reset();
        return JobLevelFeature();
    }
    const uint32_t next = static_cast<uint32_t>(leaf) + 1;
    if (next < m_aKeys.size() && IsItemKey(m_aKeys[next]))
        item.Reset(new ListOfValuesItemId(ItemIndexOfKey(m_aKeys[next])));
    else
        item.Reset();
    return static_cast<const SettingId&>(EntryOf(m_aKeys[leaf]));
}

// The very last entry, which may be an item id, where GetSetting would step back to the setting
// before it.
const AttributeId& SettingIdWithContext::GetLeafAttributeId() const
{
    if (m_aKeys.empty())
        return JobLevelFeature();
    return EntryOf(m_aKeys.back());
}

// Only the last entry counts: a path whose media collection is followed by an item id or a member
// answers false.
bool SettingIdWithContext::EndsInMediaCollection() const noexcept
{
    return !m_aKeys.empty() && m_aKeys.back() == FeatureKey(DataModelIds::FEATURE_MEDIA_COL);
}

// Asks about the last entry, so a path that ends in an item id answers false even when the list
// before it is of this sort.
bool SettingIdWithContext::IsListOfValuesOfListOfAttributes() const
{
    if (m_aKeys.empty() || !IsSettingKey(m_aKeys.back()))
        return false;
    return static_cast<const SettingId&>(EntryOf(m_aKeys.back())).IsListOfValuesOfListOfAttributes();
}

bool SettingIdWithContext::Contains(const AttributeId& id) const
{
    // The job level is the root of every path and PushSetting does not store it, so it counts as
    // contained without a search.
    if (IsJobLevelFeature(id))
        return true;
    // Entries of another kind (value ids) are never held.
    const AttributeId::AttributeIdEnum kind = id.GetAttributeIdType();
    // This test must come before the key is made: a key keeps just 3 bits of the kind, so an entry
    // of a foreign kind could otherwise pass for a held one.
    if (kind != AttributeId::E_FEATURE_ID && kind != AttributeId::E_CAPABILITY_ID &&
        kind != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return false;
    const uint64_t wanted = GetComparisonKey(id);
    for (uint64_t key : m_aKeys)
        if (key == wanted)
            return true;
    return false;
}

bool SettingIdWithContext::Contains(AttributeId::AttributeIdEnum kind) const noexcept
{
    // True even for an empty path, which stands for the job level, itself a feature.
    if (kind == AttributeId::E_FEATURE_ID)
        return true;
    for (uint64_t key : m_aKeys)
        if (KindOfKey(key) == kind)
            return true;
    return false;
}

bool SettingIdWithContext::IsCpssContextSetting(uint64_t key)
{
    if (!IsSettingKey(key))
        return false;
    // A capability key is first turned into the key of its feature, so a capability of a context
    // feature counts as well.
    return static_cast<const FeatureId&>(EntryOf(FeatureKey(FeatureOfKey(key)))).IsCpssContextFeature();
}

bool SettingIdWithContext::ContainsCpssContextSettings() const
{
    for (uint64_t key : m_aKeys)
        if (IsCpssContextSetting(key))
            return true;
    return false;
}

// Plain features only: the kind is tested first, so a capability or item key answers false without
// a lookup.
bool SettingIdWithContext::IsListOfValuesOfListOfAttributesFeature(uint64_t key)
{
    return IsFeatureKey(key) && static_cast<const FeatureId&>(EntryOf(key)).IsListOfValuesOfListOfAttributes();
}

bool SettingIdWithContext::ContainsListOfValuesOfListOfAttributes() const
{
    for (uint64_t key : m_aKeys)
        if (IsListOfValuesOfListOfAttributesFeature(key))
            return true;
    return false;
}

// Counts capability entries too, by the feature they name, which
// ContainsListOfValuesOfListOfAttributes does not. A path holding nothing but the capability of
// such a list gives 1 here and false there.
uint32_t SettingIdWithContext::GetNumberOfListOfValuesOfListOfAttributes() const
{
    uint32_t count = 0;
    for (uint64_t key : m_aKeys) {
        if (IsListOfValuesOfListOfAttributesFeature(key))
            ++count;
        else if (IsCapabilityKey(key) && IsListOfValuesOfListOfAttributesFeature(FeatureKey(FeatureOfKey(key))))
            ++count;
    }
    return count;
}

bool SettingIdWithContext::ContainsListOfValuesItemId() const noexcept
{
    for (uint64_t key : m_aKeys)
        if (IsItemKey(key))
            return true;
    return false;
}

// Entries that GetCopyWithWildcardedListOfValueItemIds put in place of item ids are wildcard
// features, not item ids, and do not count here.
bool SettingIdWithContext::ContainsNonZeroListOfValuesItemId() const noexcept
{
    for (uint64_t key : m_aKeys)
        if (IsItemKey(key) && key != ItemKey(0))
            return true;
    return false;
}

// Equal entries have equal keys, so whole entries can be compared as bytes. Item ids must agree
// too: L, item 1, F does not start with L, item 2. The kinds of the two paths play no part.
bool SettingIdWithContext::StartsWith(const SettingIdWithContext& prefix) const noexcept
{
    const ComparisonKeyVector& p = prefix.m_aKeys;
    if (p.size() > m_aKeys.size())
        return false;
    return std::memcmp(m_aKeys.data(), p.data(), p.size() * sizeof(uint64_t)) == 0;
}

// nextIndex is where this path goes on after the prefix: 2 for a prefix of two entries and a path
// of three. It is -1 both without a match and when the two are equally long, so a caller must
// check it even after true.
bool SettingIdWithContext::StartsWith(const SettingIdWithContext& prefix, int32_t& nextIndex) const noexcept
{
    nextIndex = -1;
    if (!StartsWith(prefix))
        return false;
    if (prefix.m_aKeys.size() < m_aKeys.size())
        nextIndex = static_cast<int32_t>(prefix.m_aKeys.size());
    return true;
}

void SettingIdWithContext::WalkEqualEntriesIgnoringItemIds(const ComparisonKeyVector& a, const ComparisonKeyVector& b,
                                                           bool& aEnded, bool& bEnded) noexcept
{
    uint32_t i = 0;
    uint32_t j = 0;
    for (;;) {
        // Item ids are skipped on both sides before the end is tested, so trailing ones do not
        // keep a path from counting as ended. L, item 3, F and L, F walk in step and both end.
        while (i < a.size() && IsItemKey(a[i]))
            ++i;
        while (j < b.size() && IsItemKey(b[j]))
            ++j;
        aEnded = i >= a.size();
        bEnded = j >= b.size();
        // The two flags tell callers why the walk stopped: both set means equal, only bEnded means
        // that b is a prefix of a, and neither means that two entries differ.
        if (aEnded || bEnded || a[i] != b[j])
            return;
        ++i;
        ++j;
    }
}

bool SettingIdWithContext::StartsWithIgnoringListOfValuesItemIds(const SettingIdWithContext& prefix) const noexcept
{
    bool keyEnded = false;
    bool prefixEnded = false;
    WalkEqualEntriesIgnoringItemIds(m_aKeys, prefix.m_aKeys, keyEnded, prefixEnded);
    return prefixEnded;
}

// Stricter than the prefix test above: the kinds must agree and both walks must reach their end.
bool SettingIdWithContext::IsEqualIgnoringListOfValuesItemIds(const SettingIdWithContext& other) const noexcept
{
    if (m_eType != other.m_eType)
        return false;
    bool thisEnded = false;
    bool otherEnded = false;
    WalkEqualEntriesIgnoringItemIds(m_aKeys, other.m_aKeys, thisEnded, otherEnded);
    return thisEnded && otherEnded;
}

// The iterator reads through a pointer to this path, so the path must outlive it and should not be
// changed while it is in use.
SettingIdWithContextIterator SettingIdWithContext::GetIterator() const noexcept
{
    return SettingIdWithContextIterator(*this);
}

const AttributeId& SettingIdWithContextIterator::GetNext()
{
    // Reading past the last entry throws and leaves the position alone.
    if (m_uPosition >= m_pKey->GetNumberOfEntries())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    return m_pKey->GetEntry(m_uPosition++);
}

CKString SettingIdWithContext::GetDumpDisplayString(bool) const
{
    return CKString();
}

CKString SettingIdWithContext::GetDumpDisplayStringMultiLine(bool) const
{
    return CKString(u"Feature= FEAT_JOB");
}

CKString SettingIdWithContext::GetDumpDisplayStringHelper(bool, bool) const
{
    return CKString();
}

// ---------------------------------------------------------------------------
// Building and changing
// ---------------------------------------------------------------------------

void SettingIdWithContext::PushSetting(const SettingId& setting)
{
    // The job level is implied by every path and would otherwise make equal paths differ by a
    // leading entry.
    if (IsJobLevelFeature(setting))
        return;
    AppendKey(GetComparisonKey(setting));
}

void SettingIdWithContext::PushSetting(const SettingId& setting, const ListOfValuesItemId& item)
{
    AppendKey(GetComparisonKey(setting));
    AppendKey(ItemKey(item.GetItemIndex()));
}

// A null item appends the setting alone; no item id 0 is put in its place.
void SettingIdWithContext::PushSetting(const SettingId& setting, const ItemIdPtr& item)
{
    AppendKey(GetComparisonKey(setting));
    if (item)
        AppendKey(ItemKey(item->GetItemIndex()));
}

void SettingIdWithContext::PushListOfValuesItemId(const ListOfValuesItemId& item)
{
    AppendKey(ItemKey(item.GetItemIndex()));
}

void SettingIdWithContext::PushListOfValuesItemId(const ItemIdPtr& item)
{
    if (!item)
        return;
    PushListOfValuesItemId(*item);
}

void SettingIdWithContext::PushSettingIdWithContext(const SettingIdWithContext& other)
{
    // Taken before anything is appended, because the loop would never end on a path pushed onto
    // itself. A, B pushed onto itself becomes A, B, A, B.
    const uint32_t count = other.m_aKeys.size();
    if (count == 0)
        return;
    m_aKeys.reserve(m_aKeys.size() + count);
    // other may be this key itself: its size was taken first and reserving
    // moved nothing out of reach of the indexes.
    for (uint32_t i = 0; i < count; ++i)
        AppendKey(other.m_aKeys[i]);
}

// Replaces the leaf setting and drops whatever followed it, so an item id of the old leaf does not
// pass to the new one: A, B, item 4 set to C becomes A, C. The parents stay. A path without a
// setting just receives this one.
void SettingIdWithContext::SetSettingId(const SettingId& setting)
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0) {
        PushSetting(setting);
        return;
    }
    const uint64_t key = GetComparisonKey(setting);
    m_aKeys.resize_down(static_cast<uint32_t>(leaf));
    m_aKeys.push_back(key);
    // The vector was cut and extended directly, past AppendKey, so the derived state must be made
    // anew.
    Refresh();
}

// Searches from the back, so the item id changed may belong to a parent rather than to the leaf:
// A, item 1, B with 5 becomes A, item 5, B. Without any item id the path stays as it is and the
// answer is false.
bool SettingIdWithContext::ChangeLastListOfValuesItemId(const ListOfValuesItemId& item)
{
    for (int32_t i = static_cast<int32_t>(m_aKeys.size()) - 1; i >= 0; --i) {
        if (IsItemKey(m_aKeys[i])) {
            m_aKeys[i] = ItemKey(item.GetItemIndex());
            Refresh();
            return true;
        }
    }
    return false;
}

// Leaves the path standing for the job level. Its kind stays.
void SettingIdWithContext::Clear() noexcept
{
    m_aKeys.clear();
    m_uFold = 0;
    m_uChecksum = 0;
    m_bWildcards = false;
}

// The kind is not swapped, so paths of different kinds are refused and left unchanged. The derived
// state moves along with the entries, which saves a Refresh. Swapping a path with itself counts as
// done.
bool SettingIdWithContext::SwapSidwcContents(SettingIdWithContext& other)
{
    if (m_eType != other.m_eType)
        return false;
    if (this == &other)
        return true;
    m_aKeys.swap(other.m_aKeys);
    std::swap(m_bWildcards, other.m_bWildcards);
    std::swap(m_uFold, other.m_uFold);
    std::swap(m_uChecksum, other.m_uChecksum);
    return true;
}

bool SettingIdWithContext::IsListOfValuesSetting(uint64_t key)
{
    // Callers pass feature or capability keys only. The wildcard feature is ruled out before its
    // syntax is asked, so it never receives an item id.
    const SettingId& setting = static_cast<const SettingId&>(EntryOf(key));
    return setting.GetFeatureEnum() != DataModelIds::FEATURE_ANY &&
           setting.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES;
}

// Inserts item id 0 after each list of values that another entry follows directly with a setting,
// and answers true when nothing had to be inserted. L1, L2, F becomes L1, item 0, L2, item 0, F
// and answers false. A list at the very end is the leaf, not a parent, and gets none.
bool SettingIdWithContext::EnsureParentListOfValuesHaveItemIds()
{
    bool pending = false;
    bool changed = false;
    for (uint32_t i = 0; i < m_aKeys.size(); ++i) {
        const uint64_t key = m_aKeys[i];
        if (IsItemKey(key)) {
            pending = false;
            continue;
        }
        if (!IsSettingKey(key))
            continue;
        if (pending) {
            m_aKeys.insert(i, ItemKey(0));
            // The insertion moved the current setting one place on. Stepping after it keeps the
            // loop from visiting it twice and lets the test below see the same setting.
            ++i;
            changed = true;
            pending = false;
        }
        if (i + 1 < m_aKeys.size() && IsListOfValuesSetting(m_aKeys[i]))
            pending = true;
    }
    if (changed)
        Refresh();
    return !changed;
}

// Follows the same walk as EnsureParentListOfValuesHaveItemIds without changing anything, and
// stops at the first gap: true exactly when that method would insert an item id. The two must be
// changed together.
bool SettingIdWithContext::LongerKeyLacksParentItemIds() const
{
    bool pending = false;
    for (uint32_t i = 0; i < m_aKeys.size(); ++i) {
        const uint64_t key = m_aKeys[i];
        if (IsItemKey(key)) {
            pending = false;
            continue;
        }
        if (!IsSettingKey(key))
            continue;
        if (pending)
            return true;
        if (i + 1 < m_aKeys.size() && IsListOfValuesSetting(key))
            pending = true;
    }
    return false;
}

bool SettingIdWithContext::CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(const SettingIdWithContext& other)
{
    // Asked before copying: other may be this key itself.
    const bool allItemIdsZero = !other.ContainsNonZeroListOfValuesItemId();
    other.CopyItemIdsAs(*this, kCopyItemsZeroed);
    const bool noneInserted = EnsureParentListOfValuesHaveItemIds();
    // True means that the copy holds the same entries as the source. L, item 3, F becomes L, item
    // 0, F and answers false, as does L, F, which gains an item id.
    return allItemIdsZero && noneInserted;
}

void SettingIdWithContext::SplitAtListOfValuesOfListOfAttributes(uint32_t n, SettingIdWithContext& before,
                                                                 SettingIdWithContext& after, ItemIdPtr& item) const
{
    // The outputs may be this key itself: work from a copy of the entries.
    const ComparisonKeyVector keys(m_aKeys);
    // Both outputs are emptied even when the path has no such list at position n; item is then
    // left as the caller passed it.
    before.Clear();
    after.Clear();
    uint32_t count = 0;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        if (!IsListOfValuesOfListOfAttributesFeature(keys[i]))
            continue;
        // n counts from 0. With L1, item 2, F, L2, item 5, G and n = 1, before becomes L1, item 2,
        // F, L2, item becomes 5 and after becomes G.
        if (count++ != n)
            continue;
        for (uint32_t k = 0; k <= i; ++k)
            before.AppendKey(keys[k]);
        uint32_t rest = i + 1;
        // The item id goes to neither half. Without one, item keeps the caller's value, so a
        // caller who needs to tell the cases apart must reset it first.
        if (rest < keys.size() && IsItemKey(keys[rest])) {
            item.Reset(new ListOfValuesItemId(ItemIndexOfKey(keys[rest])));
            ++rest;
        }
        for (uint32_t k = rest; k < keys.size(); ++k)
            after.AppendKey(keys[k]);
        return;
    }
}

// ---------------------------------------------------------------------------
// Derived keys
// ---------------------------------------------------------------------------

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetSettingParent() const
{
    const int32_t leaf = GetLeafSettingIndex();
    // Null means that there is no setting to take away. A path of one setting has a parent all the
    // same: the empty path.
    if (leaf < 0)
        return nullptr;
    // The parent is a capability path only if a capability remains among its entries. Otherwise it
    // is a feature path, even when this one is a capability path.
    bool holdsCapability = false;
    for (int32_t i = 0; i < leaf; ++i)
        if (IsCapabilityKey(m_aKeys[i]))
            holdsCapability = true;
    std::unique_ptr<SettingIdWithContext> parent;
    if (m_eType == AttributeId::E_CAPABILITY_ID && holdsCapability)
        parent = CreateDefaultObject();
    else
        parent = std::make_unique<FeatureIdWithContext>();
    parent->m_aKeys.reserve(static_cast<uint32_t>(leaf));
    // The leaf and what follows it are left out, while the item id of the parent stays: L, item 0,
    // F gives L, item 0.
    for (int32_t i = 0; i < leaf; ++i)
        parent->m_aKeys.push_back(m_aKeys[i]);
    // The checksum of the entries taken, made once.
    parent->Refresh();
    return parent;
}

// Works on a clone, so this path stays as it is and the result has its kind. One item id at the
// end is moved to item; without one, item is reset and the clone is equal to this path.
std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutLeafListOfValuesItemId(ItemIdPtr& item) const
{
    std::unique_ptr<SettingIdWithContext> copy = Clone();
    if (!copy->m_aKeys.empty() && IsItemKey(copy->m_aKeys.back())) {
        item.Reset(new ListOfValuesItemId(ItemIndexOfKey(copy->m_aKeys.back())));
        copy->m_aKeys.pop_back();
        copy->Refresh();
    } else {
        item.Reset();
    }
    return copy;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetCopyWithoutFirstParentSettingId() const
{
    if (m_aKeys.empty())
        return nullptr;
    // The item ids behind the first setting belong to it and go with it: A, item 3, B, C gives B,
    // C. When nothing is left, as for A, item 3, the answer is null rather than an empty path,
    // which would stand for the job level.
    uint32_t first = 1;
    while (first < m_aKeys.size() && IsItemKey(m_aKeys[first]))
        ++first;
    if (first >= m_aKeys.size())
        return nullptr;
    std::unique_ptr<SettingIdWithContext> copy = CreateDefaultObject();
    for (uint32_t i = first; i < m_aKeys.size(); ++i)
        copy->AppendKey(m_aKeys[i]);
    return copy;
}

// Entries are replaced, not removed: each context feature gives way to the parent feature it
// corresponds to, so the number of entries and the item ids stay the same. A context feature
// without such a parent is kept.
std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutCpssContextSettings() const
{
    std::unique_ptr<SettingIdWithContext> copy = Clone();
    for (uint64_t& key : copy->m_aKeys) {
        if (!IsSettingKey(key))
            continue;
        const FeatureId& feature = static_cast<const FeatureId&>(EntryOf(FeatureKey(FeatureOfKey(key))));
        if (!feature.IsCpssContextFeature())
            continue;
        std::unique_ptr<FeatureId> parent = feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
        if (!parent)
            continue;
        // A capability keeps its type and changes only the feature it is about.
        if (IsFeatureKey(key))
            key = FeatureKey(parent->GetFeatureEnum());
        else
            key = GetComparisonKey(CapabilityId(parent->GetFeatureEnum(), CapabilityTypeOfKey(key)));
    }
    copy->Refresh();
    return copy;
}

void SettingIdWithContext::CopyItemIdsAs(SettingIdWithContext& out, int mode) const
{
    // out may be this key itself: the entries are made apart first, and
    // their checksum once.
    ComparisonKeyVector keys;
    keys.reserve(m_aKeys.size());
    // A wildcarded item id becomes the wildcard feature, so it is no longer an item key: the
    // comparisons with wildcards let it stand for any run of entries, and IsItemKey no longer
    // finds it.
    const uint64_t replacement = mode == kCopyItemsZeroed ? ItemKey(0) : kWildcardFeatureComparisonKey;
    for (uint64_t key : m_aKeys) {
        if (!IsItemKey(key) || mode == kCopyItemsAsTheyAre)
            keys.push_back(key);
        else if (mode != kCopyItemsDropped)
            keys.push_back(replacement);
    }
    out.m_aKeys.swap(keys);
    // The entries went in by a swap, so the derived state of out still describes its old ones. The
    // kind of out is not touched.
    out.Refresh();
}

void SettingIdWithContext::GetCopy(SettingIdWithContext& out) const
{
    // The entries as they are, with the checksum and wildcard state they
    // give: no walk over them.
    out.SettingIdWithContext::operator=(*this);
}

void SettingIdWithContext::GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& out) const
{
    CopyItemIdsAs(out, kCopyItemsZeroed);
}

void SettingIdWithContext::GetCopyWithWildcardedListOfValueItemIds(SettingIdWithContext& out) const
{
    CopyItemIdsAs(out, kCopyItemsWildcarded);
}

void SettingIdWithContext::GetCopyWithoutListOfValueItemIds(SettingIdWithContext& out) const
{
    CopyItemIdsAs(out, kCopyItemsDropped);
}

// ---------------------------------------------------------------------------
// Comparing
// ---------------------------------------------------------------------------

bool SettingIdWithContext::ConceptuallyLessThan(const SettingIdWithContext& other) const
{
    // Orders by the first pair of entries that decides, and by length when none does, so a path
    // comes before the longer ones that start with it: A, then A, B.
    const ComparisonKeyVector& a = m_aKeys;
    const ComparisonKeyVector& b = other.m_aKeys;
    const uint32_t n = a.size() < b.size() ? a.size() : b.size();
    for (uint32_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;  // equal entries
        // Two features (the interned entries are plain FeatureIds) order by
        // their numbers, which their keys hold: no entry is looked up.
        if (IsFeatureKey(a[i]) && IsFeatureKey(b[i]))
            return FeatureOfKey(a[i]) < FeatureOfKey(b[i]);
        // Entries of different kinds, or not both features, are compared as objects. If neither is
        // less than the other, the walk goes on to the next pair.
        const AttributeId& x = EntryOf(a[i]);
        const AttributeId& y = EntryOf(b[i]);
        if (x.LessThan(y))
            return true;
        if (y.LessThan(x))
            return false;
    }
    return a.size() < b.size();
}

bool SettingIdWithContext::IsEqualWithWildcards(const SettingIdWithContext& other) const
{
    // Without wildcards on either side plain equality gives the answer and no entry is looked up.
    if (!ContainsWildcards() && !other.ContainsWildcards())
        return IsEqual(other);
    const ComparisonKeyVector& a = m_aKeys;
    const ComparisonKeyVector& b = other.m_aKeys;
    const auto wildcard = [](uint64_t key) { return EntryOf(key).IsWildcard(); };
    const auto matches = [](uint64_t x, uint64_t y) { return EntryOf(x).IsEqualWithWildcards(EntryOf(y)); };
    // i and j walk the two paths; runHere and runThere tell that a wildcard of this or of the
    // other path is open and may swallow entries of the opposite one. Example: L, wildcard, F
    // against L, item 4, F matches L, opens runHere, skips item 4, matches F and ends in true.
    uint32_t i = 0;
    uint32_t j = 0;
    bool runHere = false;
    bool runThere = false;
    while (i < a.size()) {
        if (j >= b.size()) {
            // The other path is used up. An open wildcard of its own takes the rest of this path;
            // otherwise the rest may only be wildcards.
            if (runThere)
                return true;
            for (; i < a.size(); ++i)
                if (!wildcard(a[i]))
                    return false;
            return true;
        }
        if (wildcard(a[i])) {
            runHere = true;
            ++i;
        } else if (wildcard(b[j])) {
            runThere = true;
            ++j;
        } else if (runHere) {
            // The wildcard of this path swallows entries of the other up to the first that matches
            // a[i]. If there is none, a[i] has no partner and the paths differ.
            while (j < b.size() && !matches(a[i], b[j]))
                ++j;
            if (j >= b.size())
                return false;
            runHere = false;
            // The partner found may be a wildcard itself. It then opens a run of its own and a[i]
            // is not used up, so that it can still meet a later entry.
            runThere = wildcard(b[j]);
            ++j;
            if (!runThere)
                ++i;
        } else if (runThere) {
            // The same step with the sides exchanged: b[j] is kept when the entry found in this
            // path is a wildcard.
            while (i < a.size() && !matches(a[i], b[j]))
                ++i;
            if (i >= a.size())
                return false;
            runHere = wildcard(a[i]);
            runThere = false;
            if (!runHere)
                ++j;
            ++i;
        } else {
            if (!matches(a[i], b[j]))
                return false;
            ++i;
            ++j;
        }
    }
    // This path is used up: its open wildcard takes whatever is left of the other, and without one
    // only wildcards may be left there.
    if (runHere)
        return true;
    for (; j < b.size(); ++j)
        if (!wildcard(b[j]))
            return false;
    return true;
}

bool SettingIdWithContext::IsEqualWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const
{
    // Only the other path's flag matters. A wildcard in this path is an ordinary entry here that
    // has to be matched, which makes the comparison depend on the order of the two.
    if (!other.ContainsWildcards())
        return IsEqual(other);
    return MatchWithWildcardsOnlyOnRight(
        m_aKeys, other.m_aKeys, [](uint64_t key) { return EntryOf(key).IsWildcard(); },
        [](uint64_t mine, uint64_t theirs) { return EntryOf(mine).IsEqualWithWildcardsOnlyOnRight(EntryOf(theirs)); });
}

// Narrower than IsEqualWithWildcardsOnlyOnRight: only the wildcard feature stands for a run, and
// all other entries must have equal keys. It works on the numbers alone and looks up no entry.
bool SettingIdWithContext::IsEqualFeatureWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const
{
    return MatchWithWildcardsOnlyOnRight(
        m_aKeys, other.m_aKeys, [](uint64_t key) { return key == kWildcardFeatureComparisonKey; },
        [](uint64_t mine, uint64_t theirs) { return mine == theirs; });
}

// ---------------------------------------------------------------------------
// FeatureIdWithContext
// ---------------------------------------------------------------------------

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature) : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    // PushSetting drops the job level, so building from that feature gives the empty path.
    PushSetting(feature);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature, const ListOfValuesItemId& item)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    PushSetting(feature);
    PushListOfValuesItemId(item);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature, const ItemIdPtr& item)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    PushSetting(feature);
    // A null item adds nothing, and the result equals that of the constructor without an item.
    PushListOfValuesItemId(item);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureIdWithContext& context, const FeatureId& feature)
    : FeatureIdWithContext(context)
{
    // The feature goes behind the whole context, item ids included: L, item 2 and F give L, item
    // 2, F. No missing item id is filled in.
    PushSetting(feature);
}

FeatureIdWithContext::FeatureIdWithContext(const SettingIdWithContext& other)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    // The entries are taken as they are, capabilities included; only the kind becomes that of a
    // feature path. GetFeatureId allows for such a leaf.
    SettingIdWithContext::operator=(other);
}

std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::Clone() const
{
    return std::make_unique<FeatureIdWithContext>(*this);
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::CloneFeature() const
{
    return std::make_unique<FeatureIdWithContext>(*this);
}

// Gives the base class an empty path of the same kind, as GetCopyWithoutFirstParentSettingId needs
// for its result.
std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::CreateDefaultObject() const
{
    return std::make_unique<FeatureIdWithContext>();
}

const FeatureId& FeatureIdWithContext::GetFeatureId() const
{
    const SettingId& setting = GetSetting();
    // A path made from a capability path may have a capability as its leaf. The cast would be
    // wrong for it, so the job level is answered.
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureId&>(setting);
    return JobLevelFeature();
}

const FeatureId& FeatureIdWithContext::GetFeatureId(ItemIdPtr& item) const
{
    const SettingId& setting = GetSetting(item);
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureId&>(setting);
    // GetSetting may have filled item with the id behind the capability; it does not belong to the
    // job level answered here.
    item.Reset();
    return JobLevelFeature();
}

// Never null, unlike GetSettingParent: the job level has the empty path as its context.
std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetContext() const
{
    std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
    if (!parent)
        return std::make_unique<FeatureIdWithContext>();
    // The parent of a feature key is always a feature key.
    return std::unique_ptr<FeatureIdWithContext>(static_cast<FeatureIdWithContext*>(parent.release()));
}

FeatureIdWithContext FeatureIdWithContext::GetContextValue() const
{
    // The entries GetSettingParent copies, into a value.
    FeatureIdWithContext context;
    const int32_t leaf = GetLeafSettingIndex();
    const ComparisonKeyVector& keys = Keys();
    // A negative leaf index runs the loop zero times and gives the empty path, as GetContext does.
    for (int32_t i = 0; i < leaf; ++i)
        context.AppendKey(keys[i]);
    return context;
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetFeatureWithoutCpssContextSettings() const
{
    std::unique_ptr<SettingIdWithContext> copy = GetWithoutCpssContextSettings();
    // The cast holds because the copy starts as a Clone of this path, which makes a
    // FeatureIdWithContext. Ownership passes to the new pointer.
    return std::unique_ptr<FeatureIdWithContext>(static_cast<FeatureIdWithContext*>(copy.release()));
}

// Splits the path into paths of one setting each, with the item id directly behind it: L, item 2,
// F gives L, item 2 and F. The parts no longer know their parents. An empty path gives an empty
// vector.
void FeatureIdWithContext::GetComponents(std::vector<FeatureIdWithContext>& components) const
{
    components.clear();
    const ComparisonKeyVector& keys = Keys();
    for (uint32_t i = 0; i < keys.size(); ++i) {
        if (IsItemKey(keys[i]))
            continue;
        FeatureIdWithContext component;
        component.AppendKey(keys[i]);
        if (i + 1 < keys.size() && IsItemKey(keys[i + 1]))
            component.AppendKey(keys[i + 1]);
        components.push_back(std::move(component));
    }
}

const FeatureIdWithContext& FeatureIdWithContext::GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum featureEnum)
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantFeatureIdWithContext(featureEnum);
}

// ---------------------------------------------------------------------------
// CapabilityIdWithContext
// ---------------------------------------------------------------------------

const CapabilityIdWithContext& CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
    DataModelIds::tagFeatureEnum featureEnum, DataModelIds::CapabilityTypeEnum type)
{
    // The reference points into the storage of the calling thread, and the caller does not own it.
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantCapabilityIdWithContext(featureEnum,
                                                                                                         type);
}

CapabilityIdWithContext::CapabilityIdWithContext(const FeatureIdWithContext& context,
                                                 DataModelIds::CapabilityTypeEnum type)
    : SettingIdWithContext(AttributeId::E_CAPABILITY_ID)
{
    // The leaf setting and what follows it give way to the capability, whose
    // feature is the leaf's (the job level without a leaf feature): both
    // read from the keys.
    const ComparisonKeyVector& keys = context.GetComparisonKeys();
    uint32_t end = keys.size();
    DataModelIds::tagFeatureEnum feature = DataModelIds::FEATURE_JOB_LEVEL;
    // Searches from the back for the leaf setting and cuts there. With a list L, the context L,
    // item 3, F gives L, item 0 and then the capability of F; the context L, item 3 gives only the
    // capability of L.
    for (uint32_t i = end; i > 0; --i)
        if (IsSettingKey(keys[i - 1])) {
            end = i - 1;
            if (IsFeatureKey(keys[end]))
                feature = FeatureOfKey(keys[end]);
            break;
        }
    CompleteCapabilityKeys(keys, end, true, CapabilityKey(static_cast<uint32_t>(feature), static_cast<uint32_t>(type)),
                           Keys());
    Refresh();
}

CapabilityIdWithContext::CapabilityIdWithContext(const SettingIdWithContext& context, const CapabilityId& capability)
    : SettingIdWithContext(AttributeId::E_CAPABILITY_ID)
{
    const ComparisonKeyVector& keys = context.GetComparisonKeys();
    // The capability goes behind the whole context here, with no leaf taken away. Item ids are
    // zeroed for a feature context only; a capability context keeps its own. Missing ones are
    // filled in with 0 in both cases.
    CompleteCapabilityKeys(keys, keys.size(), context.GetAttributeIdType() == AttributeId::E_FEATURE_ID,
                           GetComparisonKey(capability), Keys());
    Refresh();
}

// Keeps the item ids of the context, where the constructors zero those of a feature context. A
// context that is neither a feature nor a capability path gives null, so callers must check the
// result.
std::unique_ptr<CapabilityIdWithContext> CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
    const SettingIdWithContext& context, const CapabilityId& capability)
{
    std::unique_ptr<CapabilityIdWithContext> key;
    if (context.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        key = std::make_unique<CapabilityIdWithContext>();
        context.GetCopy(*key);
        key->PushSetting(capability);
    } else if (context.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID) {
        key = std::make_unique<CapabilityIdWithContext>();
        key->SettingIdWithContext::operator=(context);
        key->PushSetting(capability);
        // Must follow the push: a list at the end of the context becomes a parent, and so needs an
        // item id, only once the capability stands behind it.
        key->EnsureParentListOfValuesHaveItemIds();
    }
    return key;
}

std::unique_ptr<SettingIdWithContext> CapabilityIdWithContext::Clone() const
{
    return std::make_unique<CapabilityIdWithContext>(*this);
}

std::unique_ptr<SettingIdWithContext> CapabilityIdWithContext::CreateDefaultObject() const
{
    return std::make_unique<CapabilityIdWithContext>();
}

const CapabilityId& CapabilityIdWithContext::GetCapabilityId() const
{
    const SettingId& setting = GetSetting();
    if (setting.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
        return static_cast<const CapabilityId&>(setting);
    // A path without a capability leaf, such as an empty one, answers with a fixed capability of
    // the job level, so the reference is valid in every case.
    return CapabilityId::GetConstantCapabilityId(DataModelIds::FEATURE_JOB_LEVEL,
                                                 DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
}

SharedPtr<FeatureIdWithContext> CapabilityIdWithContext::GetFeatureIdWithContext() const
{
    SharedPtr<FeatureIdWithContext> result(new FeatureIdWithContext());
    AppendFeatureIdWithContext(*result);
    return result;
}

// Turns the capability back into its feature and appends the path to what result already holds: L,
// item 0, capability of F adds L, item 0, F. The type is lost on the way, so capabilities of
// different types for one feature give the same path.
void CapabilityIdWithContext::AppendFeatureIdWithContext(FeatureIdWithContext& result) const
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0)
        return;
    if (!IsCapabilityKey(Keys()[leaf])) {
        // Not a capability key after all: the key's own entries.
        result.PushSettingIdWithContext(*this);
        return;
    }
    // The setting parent's entries (those before the leaf), held on the
    // stack in place of GetSettingParent's new key: only they are read.
    CapabilityIdWithContext parent;
    parent.Keys().reserve(static_cast<uint32_t>(leaf));
    for (int32_t i = 0; i < leaf; ++i)
        parent.Keys().push_back(Keys()[i]);
    // Without entries before the leaf the parent stands for the job level, and there is nothing to
    // append.
    if (!IsJobLevelFeature(parent.GetSetting()))
        result.PushSettingIdWithContext(parent);
    const DataModelIds::tagFeatureEnum featureEnum = FeatureOfKey(Keys()[leaf]);
    // A capability of the job level adds no feature: on its own it leaves result as it was.
    if (featureEnum != DataModelIds::FEATURE_JOB_LEVEL) {
        // A member's capability key names its feature inside the media collection.
        if (FeatureId::IsMediaCollectionMember(featureEnum) && !result.EndsInMediaCollection())
            result.PushSetting(FeatureId(DataModelIds::FEATURE_MEDIA_COL));
        result.PushSetting(FeatureId(featureEnum));
    }
}

// ---------------------------------------------------------------------------
// SettingIdWithContextIndexChanger
// ---------------------------------------------------------------------------

SettingIdWithContextIndexChanger::SettingIdWithContextIndexChanger(const SettingIdWithContext& prefix,
                                                                   uint32_t newIndex, bool flag)
    : m_pPrefix(prefix.Clone().release()), m_uNewIndex(newIndex), m_bFlag(flag)
{
}

// Without a prefix the changer works on the last item id of each path it is given.
SettingIdWithContextIndexChanger::SettingIdWithContextIndexChanger(uint32_t newIndex, bool flag)
    : m_uNewIndex(newIndex), m_bFlag(flag)
{
}

// Gives a path a new item index by replacing the shared object, not by writing to it, so other
// holders of the old path see no change. The answer tells whether key now points to a new object.
bool SettingIdWithContextIndexChanger::operator()(SharedPtr<SettingIdWithContext>& key)
{
    if (!key)
        return false;
    const SettingIdWithContext& shared = *key;
    const SettingIdWithContext::ComparisonKeyVector& keys = shared.m_aKeys;
    int32_t position = -1;
    if (m_pPrefix) {
        // The item id must stand directly behind the prefix. Position is negative when the path
        // ends with the prefix, and such a path is left alone. With prefix L and index 7, L, item
        // 3, F becomes L, item 7, F.
        if (!shared.StartsWith(*m_pPrefix, position) || position < 0)
            return false;
        if (!SettingIdWithContext::IsItemKey(keys[position]))
            return false;
    } else {
        for (int32_t i = static_cast<int32_t>(keys.size()) - 1; i >= 0; --i) {
            if (SettingIdWithContext::IsItemKey(keys[i])) {
                position = i;
                break;
            }
        }
        if (position < 0)
            return false;
    }
    if (SettingIdWithContext::ItemIndexOfKey(keys[position]) == m_uNewIndex)
        return false;  // nothing to change: the key is not copied
    std::unique_ptr<SettingIdWithContext> changed = shared.Clone();
    changed->m_aKeys[position] = SettingIdWithContext::ItemKey(m_uNewIndex);
    // The key was written in place, so the checksum of the clone is still that of the old index
    // until this call.
    changed->Refresh();
    // This may free the old path, so neither shared nor keys may be read after it.
    key.Reset(changed.release());
    return true;
}
