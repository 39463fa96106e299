#include "modellib/datamodel/IdWithContext.h"

#include <optional>

#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "toolbox/core/KovraException.h"

namespace {

constexpr int kCopyItemsAsTheyAre = 0;
constexpr int kCopyItemsZeroed = 1;
constexpr int kCopyItemsWildcarded = 2;
constexpr int kCopyItemsDropped = 3;

// One step of the minimal-standard generator in Schrage's form over the
// folded values taken as a signed number; the products cannot overflow
// because r and q carry the sign of x.
inline uint32_t SchrageStep(uint32_t h) noexcept
{
    const int32_t x = static_cast<int32_t>(h);
    const int32_t q = x / 127773;
    const int32_t r = x % 127773;
    int32_t t = 16807 * r - 2836 * q;
    if (t < 0)
        t += 2147483647;
    return static_cast<uint32_t>(t);
}

const FeatureId& JobLevelFeature()
{
    return FeatureId::GetConstantFeatureId(DataModelIds::FEATURE_JOB_LEVEL);
}

bool IsJobLevelFeature(const AttributeId& id) noexcept
{
    return id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           static_cast<const FeatureId&>(id).GetFeatureEnum() == DataModelIds::FEATURE_JOB_LEVEL;
}

// A shared entry taking over an identifier the caller owns. The entry owns
// it from release() on: should no control block be had, the SharedPtr
// deletes the identifier itself.
SettingIdWithContext::EntryPtr AdoptEntry(std::unique_ptr<AttributeId> owned)
{
    return SettingIdWithContext::EntryPtr(owned.release());
}

// Matches a against b where only b may hold wildcards: isWildcard (b[j])
// marks a wildcard of b, which stands for any run of a's elements (none
// included); matches (a[i], b[j]) compares two other elements.
template <class Seq, class IsWildcard, class Matches>
bool MatchWithWildcardsOnlyOnRight(const Seq& a, const Seq& b, IsWildcard isWildcard, Matches matches)
{
    uint32_t i = 0;
    uint32_t j = 0;
    bool run = false;
    while (i < a.size()) {
        if (j >= b.size())
            return run;
        if (isWildcard(b[j])) {
            run = true;
            ++j;
        } else if (run) {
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
    for (; j < b.size(); ++j)
        if (!isWildcard(b[j]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison keys and checksum
// ---------------------------------------------------------------------------

uint64_t SettingIdWithContext::GetComparisonKey(const AttributeId& entry)
{
    const uint32_t value = entry.GetValueForChecksum();
    const uint32_t kind = static_cast<uint32_t>(entry.GetAttributeIdType());
    uint32_t low = (kind & 7u) << 29;
    if (kind == AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
        // The checksum value keeps the index's low 20 bits.
        low |= static_cast<const ListOfValuesItemId&>(entry).GetItemIndex() >> 20;
    } else if (kind == AttributeId::E_CAPABILITY_ID) {
        // The checksum value keeps the feature's low 16 bits (and the type).
        low |= (static_cast<uint32_t>(static_cast<const CapabilityId&>(entry).GetFeatureEnum()) >> 16) & 0x1FFFFFFFu;
    }
    return (static_cast<uint64_t>(value) << 32) | low;
}

uint32_t SettingIdWithContext::ComputeChecksumOfValues(const uint32_t* values, uint32_t count) noexcept
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < count; ++i)
        h = (h << 5) + values[i];
    return SchrageStep(h);
}

bool SettingIdWithContext::FillComparisonKeys(bool stopAtWildcard) const
{
    m_aComparisonKeys.clear();
    m_aComparisonKeys.reserve(m_aEntries.size());
    uint32_t h = 0;
    for (const EntryPtr& entry : m_aEntries) {
        if (stopAtWildcard && entry->ContainsWildcard())
            return false;
        const uint64_t key = GetComparisonKey(*entry);
        m_aComparisonKeys.push_back(key);
        h = (h << 5) + static_cast<uint32_t>(key >> 32);
    }
    m_uChecksum = SchrageStep(h);
    m_bChecksumValid = true;
    return true;
}

void SettingIdWithContext::ComputeChecksum() const
{
    FillComparisonKeys(false);
}

std::vector<uint32_t> SettingIdWithContext::GetSettingIdWithContextVectorChecksum() const
{
    const ComparisonKeyVector& keys = GetComparisonKeys();
    std::vector<uint32_t> values;
    values.reserve(keys.size());
    for (uint64_t key : keys)
        values.push_back(static_cast<uint32_t>(key >> 32));
    return values;
}

bool SettingIdWithContext::ContainsWildcards() const
{
    if (m_iWildcardState == E_WILDCARD_STATE_NONE)
        return false;
    if (m_iWildcardState == E_WILDCARD_STATE_CONTAINS)
        return true;
    if (!m_bChecksumValid)
        return ContainsWildcardsAndCalculateChecksumIfNone();
    for (const EntryPtr& entry : m_aEntries) {
        if (entry->ContainsWildcard()) {
            m_iWildcardState = E_WILDCARD_STATE_CONTAINS;
            return true;
        }
    }
    m_iWildcardState = E_WILDCARD_STATE_NONE;
    return false;
}

bool SettingIdWithContext::ContainsWildcardsAndCalculateChecksumIfNone() const
{
    m_bChecksumValid = false;
    if (!FillComparisonKeys(true)) {
        // The checksum stays invalid; it is computed when asked for.
        m_iWildcardState = E_WILDCARD_STATE_CONTAINS;
        return true;
    }
    m_iWildcardState = E_WILDCARD_STATE_NONE;
    return false;
}

// ---------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------

SettingIdWithContext& SettingIdWithContext::operator=(const SettingIdWithContext& other)
{
    if (this != &other) {
        m_aEntries = other.m_aEntries;
        m_aComparisonKeys = other.m_aComparisonKeys;
        m_iWildcardState = other.m_iWildcardState;
        m_bChecksumValid = other.m_bChecksumValid;
        m_uChecksum = other.m_uChecksum;
    }
    return *this;
}

void SettingIdWithContext::AppendClone(const AttributeId& id)
{
    m_aEntries.push_back(AdoptEntry(id.Clone()));
}

SettingIdWithContext::EntryPtr SettingIdWithContext::MakeItemEntry(uint32_t index)
{
    return EntryPtr(new ListOfValuesItemId(index));
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

int32_t SettingIdWithContext::GetLeafSettingIndex() const noexcept
{
    for (int32_t i = static_cast<int32_t>(m_aEntries.size()) - 1; i >= 0; --i)
        if (IsSettingEntry(*m_aEntries[i]))
            return i;
    return -1;
}

const SettingId& SettingIdWithContext::GetSetting() const
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0)
        return JobLevelFeature();
    return static_cast<const SettingId&>(*m_aEntries[leaf]);
}

const SettingId& SettingIdWithContext::GetSetting(ItemIdPtr& item) const
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0) {
        item.Reset();
        return JobLevelFeature();
    }
    const uint32_t next = static_cast<uint32_t>(leaf) + 1;
    if (next < m_aEntries.size() && IsItemId(*m_aEntries[next]))
        item.Reset(new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*m_aEntries[next])));
    else
        item.Reset();
    return static_cast<const SettingId&>(*m_aEntries[leaf]);
}

const AttributeId& SettingIdWithContext::GetLeafAttributeId() const
{
    if (m_aEntries.empty())
        return JobLevelFeature();
    return *m_aEntries.back();
}

bool SettingIdWithContext::EndsInMediaCollection() const noexcept
{
    if (m_aEntries.empty())
        return false;
    const AttributeId& last = *m_aEntries.back();
    return last.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           static_cast<const FeatureId&>(last).GetFeatureEnum() == DataModelIds::FEATURE_MEDIA_COL;
}

bool SettingIdWithContext::IsListOfValuesOfListOfAttributes() const
{
    if (m_aEntries.empty() || !IsSettingEntry(*m_aEntries.back()))
        return false;
    return static_cast<const SettingId&>(*m_aEntries.back()).IsListOfValuesOfListOfAttributes();
}

bool SettingIdWithContext::Contains(const AttributeId& id) const
{
    if (IsJobLevelFeature(id))
        return true;
    for (const EntryPtr& entry : m_aEntries)
        if (entry->IsEqual(id))
            return true;
    return false;
}

bool SettingIdWithContext::Contains(AttributeId::AttributeIdEnum kind) const noexcept
{
    if (kind == AttributeId::E_FEATURE_ID)
        return true;
    for (const EntryPtr& entry : m_aEntries)
        if (entry->GetAttributeIdType() == kind)
            return true;
    return false;
}

bool SettingIdWithContext::IsCpssContextSetting(const AttributeId& entry)
{
    if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureId&>(entry).IsCpssContextFeature();
    if (entry.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
        return FeatureId(static_cast<const CapabilityId&>(entry).GetFeatureEnum()).IsCpssContextFeature();
    return false;
}

bool SettingIdWithContext::ContainsCpssContextSettings() const
{
    for (const EntryPtr& entry : m_aEntries)
        if (IsCpssContextSetting(*entry))
            return true;
    return false;
}

bool SettingIdWithContext::IsListOfValuesOfListOfAttributesFeature(const AttributeId& entry)
{
    return entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           static_cast<const FeatureId&>(entry).IsListOfValuesOfListOfAttributes();
}

bool SettingIdWithContext::ContainsListOfValuesOfListOfAttributes() const
{
    for (const EntryPtr& entry : m_aEntries)
        if (IsListOfValuesOfListOfAttributesFeature(*entry))
            return true;
    return false;
}

uint32_t SettingIdWithContext::GetNumberOfListOfValuesOfListOfAttributes() const
{
    uint32_t count = 0;
    for (const EntryPtr& entry : m_aEntries) {
        if (IsListOfValuesOfListOfAttributesFeature(*entry)) {
            ++count;
        } else if (entry->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID) {
            const FeatureId feature(static_cast<const CapabilityId&>(*entry).GetFeatureEnum());
            if (feature.IsListOfValuesOfListOfAttributes())
                ++count;
        }
    }
    return count;
}

bool SettingIdWithContext::ContainsListOfValuesItemId() const noexcept
{
    for (const EntryPtr& entry : m_aEntries)
        if (IsItemId(*entry))
            return true;
    return false;
}

bool SettingIdWithContext::ContainsNonZeroListOfValuesItemId() const noexcept
{
    for (const EntryPtr& entry : m_aEntries)
        if (IsItemId(*entry) && static_cast<const ListOfValuesItemId&>(*entry).GetItemIndex() != 0)
            return true;
    return false;
}

bool SettingIdWithContext::StartsWith(const SettingIdWithContext& prefix) const
{
    const ComparisonKeyVector& a = GetComparisonKeys();
    const ComparisonKeyVector& p = prefix.GetComparisonKeys();
    if (p.size() > a.size())
        return false;
    for (uint32_t i = 0; i < p.size(); ++i)
        if (a[i] != p[i])
            return false;
    return true;
}

bool SettingIdWithContext::StartsWith(const SettingIdWithContext& prefix, int32_t& nextIndex) const
{
    nextIndex = -1;
    if (!StartsWith(prefix))
        return false;
    if (prefix.m_aEntries.size() < m_aEntries.size())
        nextIndex = static_cast<int32_t>(prefix.m_aEntries.size());
    return true;
}

void SettingIdWithContext::WalkEqualEntriesIgnoringItemIds(const EntryVector& a, const EntryVector& b, bool& aEnded,
                                                           bool& bEnded)
{
    uint32_t i = 0;
    uint32_t j = 0;
    for (;;) {
        while (i < a.size() && IsItemId(*a[i]))
            ++i;
        while (j < b.size() && IsItemId(*b[j]))
            ++j;
        aEnded = i >= a.size();
        bEnded = j >= b.size();
        if (aEnded || bEnded || !a[i]->IsEqual(*b[j]))
            return;
        ++i;
        ++j;
    }
}

bool SettingIdWithContext::StartsWithIgnoringListOfValuesItemIds(const SettingIdWithContext& prefix) const
{
    bool keyEnded = false;
    bool prefixEnded = false;
    WalkEqualEntriesIgnoringItemIds(m_aEntries, prefix.m_aEntries, keyEnded, prefixEnded);
    return prefixEnded;
}

bool SettingIdWithContext::IsEqualIgnoringListOfValuesItemIds(const SettingIdWithContext& other) const
{
    if (m_eType != other.m_eType)
        return false;
    bool thisEnded = false;
    bool otherEnded = false;
    WalkEqualEntriesIgnoringItemIds(m_aEntries, other.m_aEntries, thisEnded, otherEnded);
    return thisEnded && otherEnded;
}

SettingIdWithContextIterator SettingIdWithContext::GetIterator() const noexcept
{
    return SettingIdWithContextIterator(m_aEntries);
}

const AttributeId& SettingIdWithContextIterator::GetNext()
{
    if (m_uPosition >= m_pEntries->size())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    return *(*m_pEntries)[m_uPosition++];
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
    if (IsJobLevelFeature(setting))
        return;
    AppendClone(setting);
    MarkChanged();
}

void SettingIdWithContext::PushSetting(const SettingId& setting, const ListOfValuesItemId& item)
{
    AppendClone(setting);
    m_aEntries.push_back(MakeItemEntry(item.GetItemIndex()));
    MarkChanged();
}

void SettingIdWithContext::PushSetting(const SettingId& setting, const ItemIdPtr& item)
{
    AppendClone(setting);
    if (item)
        m_aEntries.push_back(MakeItemEntry(item->GetItemIndex()));
    MarkChanged();
}

void SettingIdWithContext::PushListOfValuesItemId(const ListOfValuesItemId& item)
{
    m_aEntries.push_back(MakeItemEntry(item.GetItemIndex()));
    MarkChecksumStale();
}

void SettingIdWithContext::PushListOfValuesItemId(const ItemIdPtr& item)
{
    if (!item)
        return;
    PushListOfValuesItemId(*item);
}

void SettingIdWithContext::PushSettingIdWithContext(const SettingIdWithContext& other)
{
    if (other.m_aEntries.empty())
        return;
    if (&other == this) {
        const EntryVector copy(other.m_aEntries);
        for (const EntryPtr& entry : copy)
            m_aEntries.push_back(entry);
    } else {
        m_aEntries.reserve(m_aEntries.size() + other.m_aEntries.size());
        for (const EntryPtr& entry : other.m_aEntries)
            m_aEntries.push_back(entry);
    }
    MarkChanged();
}

void SettingIdWithContext::SetSettingId(const SettingId& setting)
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0) {
        PushSetting(setting);
        return;
    }
    EntryPtr entry = AdoptEntry(setting.Clone());
    m_aEntries.resize_down(static_cast<uint32_t>(leaf));
    m_aEntries.push_back(entry);
    MarkChanged();
}

bool SettingIdWithContext::ChangeLastListOfValuesItemId(const ListOfValuesItemId& item)
{
    for (int32_t i = static_cast<int32_t>(m_aEntries.size()) - 1; i >= 0; --i) {
        if (IsItemId(*m_aEntries[i])) {
            m_aEntries[i] = MakeItemEntry(item.GetItemIndex());
            MarkChecksumStale();
            return true;
        }
    }
    return false;
}

void SettingIdWithContext::Clear() noexcept
{
    m_aEntries.clear();
    m_aComparisonKeys.clear();
    m_uChecksum = 0;
    m_iWildcardState = E_WILDCARD_STATE_NONE;
    m_bChecksumValid = true;
}

bool SettingIdWithContext::SwapSidwcContents(SettingIdWithContext& other)
{
    if (m_eType != other.m_eType)
        return false;
    if (this == &other)
        return true;
    m_aEntries.swap(other.m_aEntries);
    m_aComparisonKeys.swap(other.m_aComparisonKeys);
    std::swap(m_iWildcardState, other.m_iWildcardState);
    std::swap(m_bChecksumValid, other.m_bChecksumValid);
    std::swap(m_uChecksum, other.m_uChecksum);
    return true;
}

bool SettingIdWithContext::IsListOfValuesSetting(const AttributeId& entry)
{
    const SettingId& setting = static_cast<const SettingId&>(entry);
    return setting.GetFeatureEnum() != DataModelIds::FEATURE_ANY &&
           setting.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES;
}

bool SettingIdWithContext::EnsureParentListOfValuesHaveItemIds()
{
    bool pending = false;
    bool changed = false;
    // Made on the first insertion only; every insertion shares it.
    std::optional<EntryPtr> itemZero;
    for (uint32_t i = 0; i < m_aEntries.size(); ++i) {
        const AttributeId& entry = *m_aEntries[i];
        if (IsItemId(entry)) {
            pending = false;
            continue;
        }
        if (!IsSettingEntry(entry))
            continue;
        if (pending) {
            if (!itemZero)
                itemZero = MakeItemEntry(0);
            m_aEntries.insert(i, *itemZero);
            ++i;
            changed = true;
            pending = false;
        }
        if (i + 1 < m_aEntries.size() && IsListOfValuesSetting(*m_aEntries[i]))
            pending = true;
    }
    if (changed)
        MarkChecksumStale();
    return !changed;
}

bool SettingIdWithContext::CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(const SettingIdWithContext& other)
{
    // Asked before copying: other may be this key itself.
    const bool allItemIdsZero = !other.ContainsNonZeroListOfValuesItemId();
    other.CopyItemIdsAs(*this, kCopyItemsZeroed);
    const bool noneInserted = EnsureParentListOfValuesHaveItemIds();
    return allItemIdsZero && noneInserted;
}

void SettingIdWithContext::SplitAtListOfValuesOfListOfAttributes(uint32_t n, SettingIdWithContext& before,
                                                                 SettingIdWithContext& after, ItemIdPtr& item) const
{
    // The outputs may be this key itself: work from a copy of the entries.
    const EntryVector entries(m_aEntries);
    before.Clear();
    after.Clear();
    before.MarkChanged();
    after.MarkChanged();
    uint32_t count = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        if (!IsListOfValuesOfListOfAttributesFeature(*entries[i]))
            continue;
        if (count++ != n)
            continue;
        for (uint32_t k = 0; k <= i; ++k)
            before.m_aEntries.push_back(entries[k]);
        uint32_t rest = i + 1;
        if (rest < entries.size() && IsItemId(*entries[rest])) {
            item.Reset(new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*entries[rest])));
            ++rest;
        }
        for (uint32_t k = rest; k < entries.size(); ++k)
            after.m_aEntries.push_back(entries[k]);
        return;
    }
}

// ---------------------------------------------------------------------------
// Derived keys
// ---------------------------------------------------------------------------

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetSettingParent() const
{
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0)
        return nullptr;
    bool holdsCapability = false;
    for (int32_t i = 0; i < leaf; ++i)
        if (m_aEntries[i]->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID)
            holdsCapability = true;
    std::unique_ptr<SettingIdWithContext> parent;
    if (m_eType == AttributeId::E_CAPABILITY_ID && holdsCapability)
        parent = CreateDefaultObject();
    else
        parent = std::make_unique<FeatureIdWithContext>();
    parent->m_aEntries.reserve(static_cast<uint32_t>(leaf));
    for (int32_t i = 0; i < leaf; ++i)
        parent->m_aEntries.push_back(m_aEntries[i]);
    parent->MarkChanged();
    return parent;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutLeafListOfValuesItemId(ItemIdPtr& item) const
{
    std::unique_ptr<SettingIdWithContext> copy = Clone();
    if (!copy->m_aEntries.empty() && IsItemId(*copy->m_aEntries.back())) {
        item.Reset(new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*copy->m_aEntries.back())));
        copy->m_aEntries.pop_back();
    } else {
        item.Reset();
    }
    copy->MarkChecksumStale();
    return copy;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetCopyWithoutFirstParentSettingId() const
{
    if (m_aEntries.empty())
        return nullptr;
    uint32_t first = 1;
    while (first < m_aEntries.size() && IsItemId(*m_aEntries[first]))
        ++first;
    if (first >= m_aEntries.size())
        return nullptr;
    std::unique_ptr<SettingIdWithContext> copy = CreateDefaultObject();
    for (uint32_t i = first; i < m_aEntries.size(); ++i)
        copy->m_aEntries.push_back(m_aEntries[i]);
    copy->MarkChanged();
    return copy;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutCpssContextSettings() const
{
    std::unique_ptr<SettingIdWithContext> copy = Clone();
    for (EntryPtr& entry : copy->m_aEntries) {
        if (entry->GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
            const FeatureId& feature = static_cast<const FeatureId&>(*entry);
            if (!feature.IsCpssContextFeature())
                continue;
            std::unique_ptr<FeatureId> parent = feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
            if (parent)
                entry = AdoptEntry(std::move(parent));
        } else if (entry->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID) {
            const CapabilityId& capability = static_cast<const CapabilityId&>(*entry);
            const FeatureId feature(capability.GetFeatureEnum());
            if (!feature.IsCpssContextFeature())
                continue;
            std::unique_ptr<FeatureId> parent = feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
            if (parent)
                entry = EntryPtr(new CapabilityId(parent->GetFeatureEnum(), capability.GetCapabilityTypeEnum()));
        }
    }
    copy->MarkChanged();
    return copy;
}

void SettingIdWithContext::CopyItemIdsAs(SettingIdWithContext& out, int mode) const
{
    // out may be this key itself.
    const EntryVector entries(m_aEntries);
    out.Clear();
    // Made for the first item id replaced only; every replacement shares it.
    std::optional<EntryPtr> replacement;
    for (const EntryPtr& entry : entries) {
        if (!IsItemId(*entry) || mode == kCopyItemsAsTheyAre) {
            out.m_aEntries.push_back(entry);
            continue;
        }
        if (mode == kCopyItemsDropped)
            continue;
        if (!replacement) {
            replacement = mode == kCopyItemsZeroed ? MakeItemEntry(0)
                                                   : EntryPtr(new FeatureId(DataModelIds::FEATURE_ANY));
        }
        out.m_aEntries.push_back(*replacement);
    }
    out.MarkChanged();
}

void SettingIdWithContext::GetCopy(SettingIdWithContext& out) const
{
    CopyItemIdsAs(out, kCopyItemsAsTheyAre);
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
    const EntryVector& a = m_aEntries;
    const EntryVector& b = other.m_aEntries;
    const uint32_t n = a.size() < b.size() ? a.size() : b.size();
    for (uint32_t i = 0; i < n; ++i) {
        if (a[i]->LessThan(*b[i]))
            return true;
        if (b[i]->LessThan(*a[i]))
            return false;
    }
    return a.size() < b.size();
}

bool SettingIdWithContext::IsEqualWithWildcards(const SettingIdWithContext& other) const
{
    if (!ContainsWildcards() && !other.ContainsWildcards())
        return IsEqual(other);
    const EntryVector& a = m_aEntries;
    const EntryVector& b = other.m_aEntries;
    uint32_t i = 0;
    uint32_t j = 0;
    bool runHere = false;
    bool runThere = false;
    while (i < a.size()) {
        if (j >= b.size()) {
            if (runThere)
                return true;
            for (; i < a.size(); ++i)
                if (!a[i]->IsWildcard())
                    return false;
            return true;
        }
        if (a[i]->IsWildcard()) {
            runHere = true;
            ++i;
        } else if (b[j]->IsWildcard()) {
            runThere = true;
            ++j;
        } else if (runHere) {
            while (j < b.size() && !a[i]->IsEqualWithWildcards(*b[j]))
                ++j;
            if (j >= b.size())
                return false;
            runHere = false;
            runThere = b[j]->IsWildcard();
            ++j;
            if (!runThere)
                ++i;
        } else if (runThere) {
            while (i < a.size() && !a[i]->IsEqualWithWildcards(*b[j]))
                ++i;
            if (i >= a.size())
                return false;
            runHere = a[i]->IsWildcard();
            runThere = false;
            if (!runHere)
                ++j;
            ++i;
        } else {
            if (!a[i]->IsEqualWithWildcards(*b[j]))
                return false;
            ++i;
            ++j;
        }
    }
    if (runHere)
        return true;
    for (; j < b.size(); ++j)
        if (!b[j]->IsWildcard())
            return false;
    return true;
}

bool SettingIdWithContext::IsEqualWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const
{
    if (!other.ContainsWildcards())
        return IsEqual(other);
    return MatchWithWildcardsOnlyOnRight(
        m_aEntries, other.m_aEntries, [](const EntryPtr& entry) { return entry->IsWildcard(); },
        [](const EntryPtr& mine, const EntryPtr& theirs) { return mine->IsEqualWithWildcardsOnlyOnRight(*theirs); });
}

bool SettingIdWithContext::IsEqualFeatureWithWildcardsOnlyOnRight(const SettingIdWithContext& other) const
{
    return MatchWithWildcardsOnlyOnRight(
        GetComparisonKeys(), other.GetComparisonKeys(),
        [](uint64_t key) { return key == kWildcardFeatureComparisonKey; },
        [](uint64_t mine, uint64_t theirs) { return mine == theirs; });
}

// ---------------------------------------------------------------------------
// FeatureIdWithContext
// ---------------------------------------------------------------------------

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature) : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    PushSetting(feature);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature, const ListOfValuesItemId& item)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    PushSetting(feature);
    PushListOfValuesItemId(item);
    MarkChanged();
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& feature, const ItemIdPtr& item)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
    PushSetting(feature);
    PushListOfValuesItemId(item);
    MarkChanged();
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureIdWithContext& context, const FeatureId& feature)
    : FeatureIdWithContext(context)
{
    PushSetting(feature);
}

FeatureIdWithContext::FeatureIdWithContext(const SettingIdWithContext& other)
    : SettingIdWithContext(AttributeId::E_FEATURE_ID)
{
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

std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::CreateDefaultObject() const
{
    return std::make_unique<FeatureIdWithContext>();
}

const FeatureId& FeatureIdWithContext::GetFeatureId() const
{
    const SettingId& setting = GetSetting();
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureId&>(setting);
    return JobLevelFeature();
}

const FeatureId& FeatureIdWithContext::GetFeatureId(ItemIdPtr& item) const
{
    const SettingId& setting = GetSetting(item);
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureId&>(setting);
    item.Reset();
    return JobLevelFeature();
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetContext() const
{
    std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
    if (!parent)
        return std::make_unique<FeatureIdWithContext>();
    // The parent of a feature key is always a feature key.
    return std::unique_ptr<FeatureIdWithContext>(static_cast<FeatureIdWithContext*>(parent.release()));
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetFeatureWithoutCpssContextSettings() const
{
    std::unique_ptr<SettingIdWithContext> copy = GetWithoutCpssContextSettings();
    return std::unique_ptr<FeatureIdWithContext>(static_cast<FeatureIdWithContext*>(copy.release()));
}

void FeatureIdWithContext::GetComponents(std::vector<FeatureIdWithContext>& components) const
{
    components.clear();
    const EntryVector& entries = Entries();
    for (uint32_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            continue;
        FeatureIdWithContext component;
        component.AppendEntry(entries[i]);
        if (i + 1 < entries.size() &&
            entries[i + 1]->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            component.AppendEntry(entries[i + 1]);
        component.MarkChanged();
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
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantCapabilityIdWithContext(featureEnum,
                                                                                                         type);
}

CapabilityIdWithContext::CapabilityIdWithContext(const FeatureIdWithContext& context,
                                                 DataModelIds::CapabilityTypeEnum type)
    : SettingIdWithContext(AttributeId::E_CAPABILITY_ID)
{
    CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(context);
    SetSettingId(CapabilityId(context.GetFeatureId().GetFeatureEnum(), type));
}

CapabilityIdWithContext::CapabilityIdWithContext(const SettingIdWithContext& context, const CapabilityId& capability)
    : SettingIdWithContext(AttributeId::E_CAPABILITY_ID)
{
    if (context.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(context);
    else
        SettingIdWithContext::operator=(context);
    PushSetting(capability);
    EnsureParentListOfValuesHaveItemIds();
}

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
    return CapabilityId::GetConstantCapabilityId(DataModelIds::FEATURE_JOB_LEVEL,
                                                 DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
}

SharedPtr<FeatureIdWithContext> CapabilityIdWithContext::GetFeatureIdWithContext() const
{
    SharedPtr<FeatureIdWithContext> result(new FeatureIdWithContext());
    const int32_t leaf = GetLeafSettingIndex();
    if (leaf < 0)
        return result;
    if (Entries()[leaf]->GetAttributeIdType() != AttributeId::E_CAPABILITY_ID) {
        // Not a capability key after all: the key's own entries.
        result->PushSettingIdWithContext(*this);
        return result;
    }
    std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
    if (parent && !IsJobLevelFeature(parent->GetSetting()))
        result->PushSettingIdWithContext(*parent);
    const CapabilityId& capability = static_cast<const CapabilityId&>(*Entries()[leaf]);
    const DataModelIds::tagFeatureEnum featureEnum = capability.GetFeatureEnum();
    if (featureEnum != DataModelIds::FEATURE_JOB_LEVEL) {
        // A member's capability key names its feature inside the media collection.
        if (FeatureId::IsMediaCollectionMember(featureEnum) && !result->EndsInMediaCollection())
            result->PushSetting(FeatureId(DataModelIds::FEATURE_MEDIA_COL));
        result->PushSetting(FeatureId(featureEnum));
    }
    return result;
}

// ---------------------------------------------------------------------------
// SettingIdWithContextIndexChanger
// ---------------------------------------------------------------------------

SettingIdWithContextIndexChanger::SettingIdWithContextIndexChanger(const SettingIdWithContext& prefix,
                                                                   uint32_t newIndex, bool flag)
    : m_pPrefix(prefix.Clone().release()), m_uNewIndex(newIndex), m_bFlag(flag)
{
}

SettingIdWithContextIndexChanger::SettingIdWithContextIndexChanger(uint32_t newIndex, bool flag)
    : m_uNewIndex(newIndex), m_bFlag(flag)
{
}

bool SettingIdWithContextIndexChanger::operator()(SharedPtr<SettingIdWithContext>& key)
{
    if (!key)
        return false;
    const SettingIdWithContext& shared = *key;
    const SettingIdWithContext::EntryVector& entries = shared.m_aEntries;
    int32_t position = -1;
    if (m_pPrefix) {
        if (!shared.StartsWith(*m_pPrefix, position) || position < 0)
            return false;
        if (!SettingIdWithContext::IsItemId(*entries[position]))
            return false;
    } else {
        for (int32_t i = static_cast<int32_t>(entries.size()) - 1; i >= 0; --i) {
            if (SettingIdWithContext::IsItemId(*entries[i])) {
                position = i;
                break;
            }
        }
        if (position < 0)
            return false;
    }
    if (static_cast<const ListOfValuesItemId&>(*entries[position]).GetItemIndex() == m_uNewIndex)
        return false;  // nothing to change: the key is not copied
    std::unique_ptr<SettingIdWithContext> changed = shared.Clone();
    changed->m_aEntries[position] = SettingIdWithContext::MakeItemEntry(m_uNewIndex);
    changed->MarkChecksumStale();
    key.Reset(changed.release());
    return true;
}
