#include "modellib/datamodel/SettingIdSets.h"

#include <iterator>
#include <typeinfo>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/ListValue.h"

// ---------------------------------------------------------------------------
// SharedFeatureIdSet
// ---------------------------------------------------------------------------

SharedFeatureIdSet::SharedFeatureIdSet() : m_pBody(new FeatureIdSharedPtrSet()) {}

SharedFeatureIdSet::SharedFeatureIdSet(const FeatureIdSharedPtrSet& features)
    : m_pBody(new FeatureIdSharedPtrSet(features))
{
}

bool SharedFeatureIdSet::IsFeatureIdInSet(const FeatureId& feature) const
{
    // Looked up by number with a probe that owns nothing.
    const SharedFeatureIdPtr probe(&feature, false);
    return m_pBody->find(probe) != m_pBody->end();
}

bool SharedFeatureIdSet::IsFeatureIdInSet(const SharedFeatureIdPtr& feature) const
{
    return feature && m_pBody->find(feature) != m_pBody->end();
}

void SharedFeatureIdSet::Insert(const FeatureId& feature)
{
    if (IsFeatureIdInSet(feature))
        return;
    m_pBody->insert(SharedFeatureIdPtr(new FeatureId(feature)));
}

void SharedFeatureIdSet::Insert(const SharedFeatureIdPtr& feature)
{
    if (feature)
        m_pBody->insert(feature);
}

bool SharedFeatureIdSet::Erase(const FeatureId& feature)
{
    const SharedFeatureIdPtr probe(&feature, false);
    return m_pBody->erase(probe) != 0;
}

bool SharedFeatureIdSet::operator==(const SharedFeatureIdSet& other) const
{
    if (m_pBody->size() != other.m_pBody->size())
        return false;
    auto a = m_pBody->begin();
    auto b = other.m_pBody->begin();
    for (; a != m_pBody->end(); ++a, ++b)
        if ((*a)->GetFeatureEnum() != (*b)->GetFeatureEnum())
            return false;
    return true;
}

bool SharedFeatureIdSet::operator<(const SharedFeatureIdSet& other) const
{
    auto a = m_pBody->begin();
    auto b = other.m_pBody->begin();
    for (; a != m_pBody->end() && b != other.m_pBody->end(); ++a, ++b) {
        if ((*a)->GetFeatureEnum() != (*b)->GetFeatureEnum())
            return (*a)->GetFeatureEnum() < (*b)->GetFeatureEnum();
    }
    return a == m_pBody->end() && b != other.m_pBody->end();
}

SharedFeatureIdSet SharedFeatureIdSet::GetIntersection(const SharedFeatureIdSet& other) const
{
    SharedFeatureIdSet result;
    for (const SharedFeatureIdPtr& feature : *m_pBody)
        if (other.m_pBody->find(feature) != other.m_pBody->end())
            result.m_pBody->insert(result.m_pBody->end(), feature);
    return result;
}

SharedFeatureIdSet SharedFeatureIdSet::CreateDeepCopy(const SharedFeatureIdSet& source)
{
    return SharedFeatureIdSet(*source.m_pBody);
}

// ---------------------------------------------------------------------------
// SharedFeatureIdIndexedSets
// ---------------------------------------------------------------------------

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(const SharedFeatureIdSet& set)
    : m_pSets(new std::vector<SharedFeatureIdSet>{set})
{
}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(const SharedPtr<FeatureIdSharedPtrSet>& body)
    : m_pSets(new std::vector<SharedFeatureIdSet>{SharedFeatureIdSet(body)})
{
}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(const FeatureIdSharedPtrSet& features)
    : m_pSets(new std::vector<SharedFeatureIdSet>{SharedFeatureIdSet(features)})
{
}

std::vector<SharedFeatureIdSet>& SharedFeatureIdIndexedSets::Sets() const
{
    if (!m_pSets)
        m_pSets.Reset(new std::vector<SharedFeatureIdSet>());
    return *m_pSets;
}

std::vector<SharedFeatureIdSet>& SharedFeatureIdIndexedSets::GetOrCreateVectorOfSharedFeatureIdSet()
{
    return Sets();
}

bool SharedFeatureIdIndexedSets::AreAllEmpty() const noexcept
{
    if (!m_pSets)
        return true;
    for (const SharedFeatureIdSet& set : *m_pSets)
        if (!set.IsEmpty())
            return false;
    return true;
}

uint32_t SharedFeatureIdIndexedSets::GetTotalSize() const noexcept
{
    uint32_t total = 0;
    if (m_pSets)
        for (const SharedFeatureIdSet& set : *m_pSets)
            total += set.GetSize();
    return total;
}

bool SharedFeatureIdIndexedSets::IsFeatureIdInAnySet(const FeatureId& feature) const
{
    if (m_pSets)
        for (const SharedFeatureIdSet& set : *m_pSets)
            if (set.IsFeatureIdInSet(feature))
                return true;
    return false;
}

bool SharedFeatureIdIndexedSets::IsFeatureIdInAnySet(const SharedFeatureIdPtr& feature) const
{
    return feature && IsFeatureIdInAnySet(*feature);
}

SharedFeatureIdSet& SharedFeatureIdIndexedSets::GetSharedFeatureIdSetRef(uint32_t index)
{
    std::vector<SharedFeatureIdSet>& sets = Sets();
    if (sets.empty())
        sets.emplace_back();
    return index < sets.size() ? sets[index] : sets[0];
}

const SharedFeatureIdSet& SharedFeatureIdIndexedSets::GetSharedFeatureIdSetRef(uint32_t index) const
{
    return const_cast<SharedFeatureIdIndexedSets*>(this)->GetSharedFeatureIdSetRef(index);
}

void SharedFeatureIdIndexedSets::SetSharedFeatureIdSet(SharedFeatureIdSet& set, uint32_t index)
{
    std::vector<SharedFeatureIdSet>& sets = Sets();
    if (index < sets.size()) {
        sets[index] = set;
        return;
    }
    while (sets.size() < index)
        sets.emplace_back();
    sets.push_back(set);
}

SharedFeatureIdSet SharedFeatureIdIndexedSets::GetIntersection(const SharedFeatureIdIndexedSets& other) const
{
    SharedFeatureIdSet result;
    if (!m_pSets || !other.m_pSets)
        return result;
    FeatureIdSharedPtrSet mine;
    for (const SharedFeatureIdSet& set : *m_pSets)
        mine.insert(set.GetSet().begin(), set.GetSet().end());
    for (const SharedFeatureIdSet& set : *other.m_pSets)
        for (const SharedFeatureIdPtr& feature : set.GetSet())
            if (mine.find(feature) != mine.end())
                result.Insert(feature);
    return result;
}

bool SharedFeatureIdIndexedSets::HasFeatureInCommon(const SharedFeatureIdIndexedSets& other) const
{
    if (!m_pSets || !other.m_pSets)
        return false;
    for (const SharedFeatureIdSet& theirs : *other.m_pSets)
        for (const SharedFeatureIdPtr& feature : theirs.GetSet())
            if (feature && IsFeatureIdInAnySet(*feature))
                return true;
    return false;
}

SharedFeatureIdIndexedSets SharedFeatureIdIndexedSets::CreateDeepCopy(const SharedFeatureIdIndexedSets& source)
{
    SharedFeatureIdIndexedSets copy;
    if (!source.m_pSets)
        return copy;
    const std::vector<SharedFeatureIdSet>& sets = *source.m_pSets;
    for (uint32_t i = 0; i < sets.size(); ++i) {
        SharedFeatureIdSet set = SharedFeatureIdSet::CreateDeepCopy(sets[i]);
        copy.SetSharedFeatureIdSet(set, i);
    }
    copy.Sets();
    return copy;
}

// ---------------------------------------------------------------------------
// SetOfSettingIds
// ---------------------------------------------------------------------------

SetOfSettingIds::SetOfSettingIds(const SetOfSettingIds& other)
{
    InsertCopyOfSettings(other);
}

SetOfSettingIds& SetOfSettingIds::operator=(const SetOfSettingIds& other)
{
    if (this != &other) {
        SetOfSettingIds copy(other);
        swap(copy);
    }
    return *this;
}

void SetOfSettingIds::InsertSetting(const KeyPtr& id)
{
    if (id)
        m_oTable.insert(SetOfSettingIdsDetail::Entry{id});
}

void SetOfSettingIds::InsertSetting(const SettingIdWithContext& id)
{
    if (Contains(id))
        return;
    m_oTable.insert(SetOfSettingIdsDetail::Entry{KeyPtr(id.Clone().release())});
}

void SetOfSettingIds::InsertSettings(const SetOfSettingIds& other)
{
    if (&other == this)
        return;
    for (const SetOfSettingIdsDetail::Entry& entry : other.m_oTable)
        m_oTable.insert(entry);
}

void SetOfSettingIds::InsertCopyOfSettings(const SetOfSettingIds& other)
{
    if (&other == this)
        return;
    // Into an empty table the keys of another set go in unasked: they are
    // unique there, so none is held yet (the same inserts, in the same
    // order, as with the membership test).
    if (m_oTable.empty()) {
        for (const SetOfSettingIdsDetail::Entry& entry : other.m_oTable)
            m_oTable.insert(SetOfSettingIdsDetail::Entry{KeyPtr(entry.m_pKey->Clone().release())});
        return;
    }
    for (const SetOfSettingIdsDetail::Entry& entry : other.m_oTable)
        InsertSetting(*entry.m_pKey);
}

void SetOfSettingIds::InsertSettingsAndSyncSource(SetOfSettingIds& source)
{
    if (&source == this)
        return;
    for (const SetOfSettingIdsDetail::Entry& entry : source.m_oTable) {
        auto inserted = m_oTable.insert(entry);
        if (!inserted.second)
            entry.m_pKey = inserted.first->m_pKey;  // an equal key: same hash, same place
    }
}

void SetOfSettingIds::InsertSettingAndSyncSource(KeyPtr& id)
{
    auto inserted = m_oTable.insert(SetOfSettingIdsDetail::Entry{id});
    if (!inserted.second)
        id = inserted.first->m_pKey;
}

bool SetOfSettingIds::RemoveSetting(const SettingIdWithContext& id)
{
    auto found = m_oTable.find(id);
    if (found == m_oTable.end())
        return false;
    m_oTable.erase(found);
    return true;
}

void SetOfSettingIds::RemoveEachThatContainsWildcards()
{
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        if (it->m_pKey->ContainsWildcards())
            it = m_oTable.erase(it);
        else
            ++it;
    }
}

void SetOfSettingIds::RemoveSettingsIfInThisSet(const SetOfSettingIds& other)
{
    if (&other == this) {
        m_oTable.clear();
        return;
    }
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        if (other.Contains(*it->m_pKey))
            it = m_oTable.erase(it);
        else
            ++it;
    }
}

void SetOfSettingIds::RemoveUnsharedIds()
{
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        if (it->m_pKey.GetReferenceCount() < 2)
            it = m_oTable.erase(it);
        else
            ++it;
    }
}

bool SetOfSettingIds::RemoveUnsharedIdsLeavingRoomFor(size_t count)
{
    RemoveUnsharedIds();
    // The table grows (and rehashes its ids in a new order) when an
    // insertion would bring its load to its bucket count, and at its first
    // insertion, which makes room for 11 at least.
    const size_t buckets = m_oTable.bucket_count();
    const double load = static_cast<double>(m_oTable.size() + count) / m_oTable.max_load_factor();
    return buckets > 11 && load < static_cast<double>(buckets);
}

SetOfSettingIds::KeyPtr SetOfSettingIds::RemoveUnsharedIdsAndInsertSettingEqualTo(const SettingIdWithContext& id,
                                                                                  const KeyPtr& made)
{
    // The usual case of a key reported again: its entry is the first of the
    // table and the only one no one else holds. Taking that entry out and
    // putting it back leaves it first again (the first entry of a bucket
    // goes back before the rest of that bucket, and an empty bucket's entry
    // at the front), so it stays where it is and only takes the key.
    const auto first = m_oTable.begin();
    if (first != m_oTable.end() && first->m_pKey.GetReferenceCount() < 2 && first->m_pKey->IsEqual(id)) {
        bool othersHeld = true;
        for (auto it = std::next(first); othersHeld && it != m_oTable.end(); ++it)
            othersHeld = it->m_pKey.GetReferenceCount() >= 2;
        if (othersHeld) {
            if (made)
                first->m_pKey = made;
            return first->m_pKey;
        }
    }
    SetOfSettingIdsDetail::Table::node_type spare;
    KeyPtr shared;
    KeyPtr unshared;
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        if (it->m_pKey.GetReferenceCount() < 2) {
            if (!made && !unshared && it->m_pKey->IsEqual(id))
                unshared = it->m_pKey;
            const auto next = std::next(it);
            if (spare.empty())
                spare = m_oTable.extract(it);
            else
                m_oTable.erase(it);
            it = next;
        } else {
            if (!shared && it->m_pKey->IsEqual(id))
                shared = it->m_pKey;
            ++it;
        }
    }
    // An equal id in flight stays where it is: the insertion would find it.
    if (shared)
        return shared;
    KeyPtr key = made ? made : unshared;
    if (!key) {
        // A copy of id: the key of the entry taken out becomes one when no
        // one else holds it and it is of id's class (the assignment of a
        // key is the copy of its entries and sums, as a clone makes them).
        SettingIdWithContext* old = spare.empty() || spare.value().m_pKey.GetReferenceCount() != 1
                                        ? nullptr
                                        : spare.value().m_pKey.get();
        if (old && typeid(*old) == typeid(FeatureIdWithContext) && typeid(id) == typeid(FeatureIdWithContext)) {
            static_cast<FeatureIdWithContext&>(*old) = static_cast<const FeatureIdWithContext&>(id);
            key = spare.value().m_pKey;
        } else if (old && typeid(*old) == typeid(CapabilityIdWithContext) &&
                   typeid(id) == typeid(CapabilityIdWithContext)) {
            static_cast<CapabilityIdWithContext&>(*old) = static_cast<const CapabilityIdWithContext&>(id);
            key = spare.value().m_pKey;
        } else {
            key = KeyPtr(id.Clone().release());
        }
    }
    if (spare.empty()) {
        m_oTable.insert(SetOfSettingIdsDetail::Entry{key});
    } else {
        spare.value().m_pKey = key;
        m_oTable.insert(std::move(spare));
    }
    return key;
}

void SetOfSettingIds::ForEach(SettingIdWithContextOperator& op) const
{
    const SettingIdWithContextOperator& action = op;
    for (const SetOfSettingIdsDetail::Entry& entry : m_oTable)
        action(entry.m_pKey);
}

void SetOfSettingIds::ForEachConditionallyRemove(SettingIdWithContextOperator& op)
{
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        // The test sees a copy: a key in the table is never changed under it.
        KeyPtr key = it->m_pKey;
        if (op(key))
            it = m_oTable.erase(it);
        else
            ++it;
    }
}

void SetOfSettingIds::ForEach(SettingIdWithContextOperator& op, SetOfSettingIds& target)
{
    if (&target == this)
        return;
    for (auto it = m_oTable.begin(); it != m_oTable.end();) {
        KeyPtr key = it->m_pKey;
        if (op(key)) {
            it = m_oTable.erase(it);
            target.InsertSetting(key);
        } else {
            ++it;
        }
    }
}

void SetOfSettingIds::ForEachAndRebuild(SettingIdWithContextOperator& op)
{
    SetOfSettingIdsDetail::Table rebuilt;
    rebuilt.reserve(m_oTable.size());
    for (const SetOfSettingIdsDetail::Entry& entry : m_oTable) {
        KeyPtr key = entry.m_pKey;
        op(key);
        rebuilt.insert(SetOfSettingIdsDetail::Entry{key});
    }
    m_oTable.swap(rebuilt);
}

void SetOfSettingIds::PopulateVector(std::vector<KeyPtr>& out) const
{
    out.clear();
    out.reserve(m_oTable.size());
    for (const SetOfSettingIdsDetail::Entry& entry : m_oTable)
        out.push_back(entry.m_pKey);
}

void SetOfSettingIds::PopulateVector(std::vector<SharedPtr<const SettingIdWithContext>>& out) const
{
    out.clear();
    out.reserve(m_oTable.size());
    for (const SetOfSettingIdsDetail::Entry& entry : m_oTable)
        out.emplace_back(entry.m_pKey);
}

bool SetOfSettingIds::EnsureParentListOfValuesHaveItemIds()
{
    bool allUnchanged = true;
    SetOfSettingIdsDetail::Table rebuilt;
    rebuilt.reserve(m_oTable.size());
    // Each node moves over in the table's order, as a copy of its entry
    // would go in (a key that became equal to one moved earlier goes).
    // Taking out the first node finds it by the hash it was placed with.
    SetOfSettingIdsDetail::Table::node_type node;
    try {
        while (!m_oTable.empty()) {
            node = m_oTable.extract(m_oTable.begin());
            if (!node.value().m_pKey->EnsureParentListOfValuesHaveItemIds())
                allUnchanged = false;
            rebuilt.insert(std::move(node));
        }
    } catch (...) {
        // A key that could not grow: every key stays in the set (the table
        // had room for all of them, so putting them back makes none).
        if (!node.empty())
            m_oTable.insert(std::move(node));
        while (!rebuilt.empty())
            m_oTable.insert(rebuilt.extract(rebuilt.begin()));
        throw;
    }
    m_oTable.swap(rebuilt);
    return allUnchanged;
}

// ---------------------------------------------------------------------------
// ListOfFeaturesSetCache
// ---------------------------------------------------------------------------

bool ListOfFeaturesSetCache::GetCachedSet(const SettingIdWithContext& setting, SharedFeatureIdSet& out) const
{
    auto found = m_oMap.find(setting);
    if (found == m_oMap.end())
        return false;
    out = found->second;
    return true;
}

SharedFeatureIdSet ListOfFeaturesSetCache::GetCachedSet(const SettingIdWithContext& setting) const
{
    auto found = m_oMap.find(setting);
    if (found == m_oMap.end())
        return SharedFeatureIdSet();
    return found->second;
}

SharedFeatureIdSet& ListOfFeaturesSetCache::GetOrCreateEntry(const SettingIdWithContext& setting)
{
    auto found = m_oMap.find(setting);
    if (found != m_oMap.end())
        return found->second;
    return m_oMap.emplace(KeyPtr(setting.Clone().release()), SharedFeatureIdSet()).first->second;
}

SharedFeatureIdSet ListOfFeaturesSetCache::GetSet(const SettingIdWithContext& setting, const ListValue* list,
                                                  const ListValueFinder& finder)
{
    auto found = m_oMap.find(setting);
    if (found != m_oMap.end())
        return found->second;
    if (!list && finder && setting.GetSetting().GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES)
        list = finder(setting);
    SharedFeatureIdSet computed;
    if (list) {
        for (std::unique_ptr<ListValueIterator> it = list->GetListValueIterator(); list->IsIteratorNotAtEnd(*it);
             list->AdvanceIterator(*it)) {
            const Attribute* item = list->GetAttributeAtIterator(*it);
            const AttributeValue* value = item ? item->GetValuePtr() : nullptr;
            if (!value || value->GetAttributeValueType() != AttributeValueKinds::AVTE_OPTION)
                continue;
            const OptionValue& option = static_cast<const OptionValue&>(*value);
            if (option.GetValue().GetAttributeIdType() == AttributeId::E_FEATURE_ID)
                computed.Insert(option.GetFeatureIdValue());
        }
    }
    m_oMap.emplace(KeyPtr(setting.Clone().release()), computed);
    return computed;
}

SharedFeatureIdSet ListOfFeaturesSetCache::AddFeatures(const SettingIdWithContext& setting,
                                                       const SharedFeatureIdSet& features)
{
    SharedFeatureIdSet& cached = GetOrCreateEntry(setting);
    if (!cached.SharesBodyWith(features))
        for (const SharedFeatureIdPtr& feature : features.GetSet())
            cached.Insert(feature);
    return cached;
}

SharedFeatureIdSet ListOfFeaturesSetCache::RemoveFeature(const SettingIdWithContext& setting, const FeatureId& feature)
{
    SharedFeatureIdSet& cached = GetOrCreateEntry(setting);
    cached.Erase(feature);
    return cached;
}

void ListOfFeaturesSetCache::ReplaceFeatures(const SettingIdWithContext& setting, const SharedFeatureIdSet& features)
{
    ReplaceFeatures(setting, features.GetSet());
}

void ListOfFeaturesSetCache::ReplaceFeatures(const SettingIdWithContext& setting,
                                             const FeatureIdSharedPtrSet& features)
{
    // A new body, copied as a whole (a null entry sorts first and is left
    // out, as Insert leaves it out); an entry already held keeps its key.
    SharedFeatureIdSet replacement(features);
    FeatureIdSharedPtrSet& body = replacement.GetSet();
    if (!body.empty() && !*body.begin())
        body.erase(body.begin());
    auto found = m_oMap.find(setting);
    if (found != m_oMap.end())
        found->second = replacement;
    else
        m_oMap.emplace(KeyPtr(setting.Clone().release()), replacement);
}

bool ListOfFeaturesSetCache::RemoveEntry(const SettingIdWithContext& setting)
{
    auto found = m_oMap.find(setting);
    if (found == m_oMap.end())
        return false;
    m_oMap.erase(found);
    return true;
}
