// Read views over list settings.

#include "modellib/datamodel/SettingsReferences.h"

#include <typeinfo>

#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KovraException.h"

namespace {

// The option value of an item, or null.
const OptionValue* ItemOption(const Attribute* item)
{
    // A null item and an item without a value both end as null here, since dynamic_cast of a null
    // pointer gives null. The callers therefore need one null test for a missing item, a missing
    // value and a value that is no option.
    return item ? dynamic_cast<const OptionValue*>(item->GetValuePtr()) : nullptr;
}

// The feature id an item holds, or null for an item of another kind. The pointer leads into the
// item's own value, so it must not be used after the item is deleted or replaced.
const FeatureId* ItemFeature(const Attribute* item)
{
    const OptionValue* option = ItemOption(item);
    // The id kind is tested before the static-cast accessor below is used, so an option holding a
    // value id gives null instead of being read as a feature.
    if (!option || option->GetValue().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return nullptr;
    return &option->GetFeatureIdValueStaticCast();
}

const ValueId* ItemValue(const Attribute* item)
{
    const OptionValue* option = ItemOption(item);
    if (!option || option->GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return nullptr;
    return &option->GetValueIdValueStaticCast();
}

} // namespace

// ---------------------------------------------------------------------------

ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(const Settings& settings,
                                                                 const SettingIdWithContext& setting)
    : ListOfFeaturesSettingsReference(settings, setting, nullptr, false)
{
}

// The initialisers rely on the declaration order of the members: m_pOwnList is made before m_pList
// reads it. With a null list, m_pList points at the new empty list and ViewsOwnList answers true;
// with a given list, m_pOwnList stays null and the caller must keep the list alive.
ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(const Settings& settings,
                                                                 const SettingIdWithContext& setting,
                                                                 ListOfValues* list, bool flag)
    : m_pSettings(&settings), m_pSetting(setting.Clone()), m_pOwnList(list ? nullptr : new ListOfValues()),
      m_pList(list ? list : m_pOwnList.get()), m_bFlag(flag)
{
}

// The key is cloned because each reference owns its own, while a list of the reference's own is
// shared: m_pList and m_pOwnList are taken over together, so ViewsOwnList answers the same for the
// copy, and the list lives until the last sharer goes.
ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(const ListOfFeaturesSettingsReference& other)
    : m_pSettings(other.m_pSettings), m_pSetting(other.m_pSetting->Clone()), m_pOwnList(other.m_pOwnList),
      m_pList(other.m_pList), m_bFlag(other.m_bFlag), m_bSetsBuilt(other.m_bSetsBuilt), m_oSets(other.m_oSets)
{
}

ListOfFeaturesSettingsReference& ListOfFeaturesSettingsReference::operator=(
    const ListOfFeaturesSettingsReference& other)
{
    if (this != &other) {
        m_pSettings = other.m_pSettings;
        m_pSetting = other.m_pSetting->Clone();
        m_pOwnList = other.m_pOwnList;
        m_pList = other.m_pList;
        m_bFlag = other.m_bFlag;
        m_bSetsBuilt = other.m_bSetsBuilt;
        m_oSets = other.m_oSets;
    }
    return *this;
}

// Leaves the other without a key, so it must not be queried or copied from afterwards: the copy
// operations dereference m_pSetting.
ListOfFeaturesSettingsReference& ListOfFeaturesSettingsReference::operator=(
    ListOfFeaturesSettingsReference&& other) noexcept = default;

ListOfFeaturesSettingsReference::~ListOfFeaturesSettingsReference() = default;

// Unlike the constructor, this makes no empty list for a null pointer, so the list must not be
// null: IsEmpty, GetSize and the loops dereference it.
void ListOfFeaturesSettingsReference::ViewList(const Settings& settings, const SettingIdWithContext& setting,
                                               ListOfValues* list, bool flag)
{
    // A read at the very key the reference was made for (the capability's
    // own place) needs no copy of it.
    const SettingIdWithContext* held = m_pSetting.get();
    // The null test comes first because typeid on a dereferenced null pointer throws. The
    // comparison of the dynamic types keeps a key of one class from standing in for a key of
    // another that compares equal to it.
    if (!held || typeid(*held) != typeid(setting) || !held->IsEqual(setting))
        m_pSetting = setting.Clone();
    m_pSettings = &settings;
    m_pOwnList = SharedPtr<ListOfValues>();
    m_pList = list;
    m_bFlag = flag;
    // Sets built for the list viewed before would otherwise go on answering for the new one.
    m_bSetsBuilt = false;
    m_oSets = SharedFeatureIdIndexedSets();
}

SharedFeatureIdIndexedSets& ListOfFeaturesSettingsReference::GetAsNonConstSharedFeatureIdIndexedSets() const
{
    if (!m_bSetsBuilt) {
        // A list of the settings goes through (and into) the settings' cache;
        // the sets are a copy of the cached set, so that adding to them
        // leaves the cache as it is.
        SharedFeatureIdSet set;
        // A reference on its own empty list never asks the cache; its sets are made from an empty
        // set.
        if (!ViewsOwnList())
            set = SharedFeatureIdSet::CreateDeepCopy(PeekCachedSet());
        m_oSets = SharedFeatureIdIndexedSets(set);
        m_bSetsBuilt = true;
    }
    return m_oSets;
}

const SharedFeatureIdIndexedSets& ListOfFeaturesSettingsReference::GetAsSharedFeatureIdIndexedSets() const
{
    return GetAsNonConstSharedFeatureIdIndexedSets();
}

bool ListOfFeaturesSettingsReference::IsFeatureIdInList(const FeatureId& feature) const
{
    return GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
}

bool ListOfFeaturesSettingsReference::IsFeatureIdInList(const SharedPtr<const FeatureId>& feature) const
{
    return GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
}

SharedFeatureIdSet ListOfFeaturesSettingsReference::PeekCachedSet() const
{
    // What the sets would be built from, asked of the cache in the same way,
    // without the copy that building them makes.
    if (ViewsOwnList())
        return SharedFeatureIdSet();
    return m_pSettings->GetFeatureListCaches().GetSet(*m_pSetting, m_pList);
}

bool ListOfFeaturesSettingsReference::HasAtLeastOneFeatureInCommon(const ListOfFeaturesSettingsReference& other) const
{
    // Built sets can hold features put in by AddFeaturesAtSpecificIndex, which the cache does not
    // know. Once one side is built, both are therefore compared through their sets, which also
    // builds the other side.
    if (m_bSetsBuilt || other.m_bSetsBuilt) {
        const SharedFeatureIdIndexedSets& mine = GetAsSharedFeatureIdIndexedSets();
        return mine.HasFeatureInCommon(other.GetAsSharedFeatureIdIndexedSets());
    }
    // Neither side has built its sets: each would be the one set of its
    // list in the cache, so the cached sets are compared as they are.
    const SharedFeatureIdSet mine = PeekCachedSet();
    const SharedFeatureIdSet theirs = other.PeekCachedSet();
    for (const SharedFeatureIdPtr& feature : theirs.GetSet())
        if (mine.IsFeatureIdInSet(feature))
            return true;
    return false;
}

bool ListOfFeaturesSettingsReference::IsEmpty() const
{
    // Features added to the sets are not in the list, so once the sets exist they decide the
    // answer here and in GetSize.
    return m_bSetsBuilt ? m_oSets.AreAllEmpty() : m_pList->IsEmpty();
}

uint32_t ListOfFeaturesSettingsReference::GetSize() const
{
    return m_bSetsBuilt ? m_oSets.GetTotalSize() : m_pList->GetSize();
}

// In list order while the sets are not built; afterwards set by set in index order, including
// features that were added to the sets.
void ListOfFeaturesSettingsReference::GetVectorOfFeatures(std::vector<FeatureId>& features) const
{
    features.clear();
    if (m_bSetsBuilt) {
        for (uint32_t i = 0; i < m_oSets.GetNumSharedFeatureIdSets(); ++i)
            for (const SharedFeatureIdPtr& feature : m_oSets.GetSharedFeatureIdSetRef(i).GetSet())
                features.push_back(*feature);
        return;
    }
    for (const auto& item : m_pList->GetItems())
        if (const FeatureId* feature = ItemFeature(item.get()))
            features.push_back(*feature);
}

void ListOfFeaturesSettingsReference::AddFeaturesAtSpecificIndex(SharedFeatureIdSet& features, uint32_t index)
{
    SharedFeatureIdIndexedSets& sets = GetAsNonConstSharedFeatureIdIndexedSets();
    // An index in use merges the features into the set there; any other index hands the whole set
    // over. With two sets held, index 1 adds to the second and index 2 goes to
    // SetSharedFeatureIdSet.
    if (index < sets.GetNumSharedFeatureIdSets()) {
        SharedFeatureIdSet& target = sets.GetSharedFeatureIdSetRef(index);
        for (const SharedFeatureIdPtr& feature : features.GetSet())
            target.Insert(feature);
    } else {
        sets.SetSharedFeatureIdSet(features, index);
    }
}

bool ListOfFeaturesSettingsReference::RemoveFeatureIdFromList(const FeatureId& feature)
{
    for (auto it = m_pList->GetListValueIterator(); m_pList->IsIteratorNotAtEnd(*it); m_pList->AdvanceIterator(*it)) {
        const FeatureId* held = ItemFeature(m_pList->GetAttributeAtIterator(*it));
        // Features are matched by their enum alone. The search returns right after the deletion,
        // so the iterator is not advanced once its item is gone; later items naming the same
        // feature stay.
        if (held && held->GetFeatureEnum() == feature.GetFeatureEnum()) {
            m_pList->DeleteAttributeAtIterator(*it);
            // Dropping the sets also drops features that were added to them and are not in the
            // list. When nothing matches, the sets are left as they are.
            m_bSetsBuilt = false;
            m_oSets = SharedFeatureIdIndexedSets();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

ListOfValuesSettingsReference::ListOfValuesSettingsReference() : ListOfValuesSettingsReference(nullptr, false) {}

// A given list is viewed without being kept alive; a null one is replaced by an empty list that
// copies of this reference share.
ListOfValuesSettingsReference::ListOfValuesSettingsReference(ListOfValues* list, bool flag)
    : m_pKeptList(list ? nullptr : new ListOfValues()), m_pList(list ? list : m_pKeptList.get()), m_bFlag(flag)
{
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(const SharedPtr<ListOfValues>& list, bool flag)
    : m_pKeptList(list ? list : SharedPtr<ListOfValues>(new ListOfValues())), m_pList(m_pKeptList.get()),
      m_bFlag(flag)
{
}

bool ListOfValuesSettingsReference::IsValueIdInList(const ValueId& value) const
{
    for (const auto& item : m_pList->GetItems()) {
        const ValueId* held = ItemValue(item.get());
        if (held && held->GetValueEnum() == value.GetValueEnum())
            return true;
    }
    return false;
}

void ListOfValuesSettingsReference::GetVectorOfValues(std::vector<ValueId>& values) const
{
    values.clear();
    // Sized once: the copy grows no further.
    values.reserve(m_pList->GetItems().size());
    // Items holding no value id are passed over, so the result can be shorter than the list: three
    // items of which one holds a feature id give two values.
    for (const auto& item : m_pList->GetItems())
        if (const ValueId* held = ItemValue(item.get()))
            values.push_back(*held);
}

void ListOfValuesSettingsReference::GetSetOfValues(std::set<ValueId>& values) const
{
    values.clear();
    for (const auto& item : m_pList->GetItems())
        if (const ValueId* held = ItemValue(item.get()))
            values.insert(*held);
}

SharedPtr<std::vector<ValueId>> ListOfValuesSettingsReference::GetSharedVectorOfValues() const
{
    SharedPtr<std::vector<ValueId>> values(new std::vector<ValueId>());
    GetVectorOfValues(*values);
    return values;
}

CKString ListOfValuesSettingsReference::GetCpssDisplayStringForValueList() const
{
    CKString text;
    bool first = true;
    for (const auto& item : m_pList->GetItems()) {
        const ValueId* held = ItemValue(item.get());
        if (!held)
            continue;
        // The separator depends on what has been written, not on the position in the list. If the
        // first item is skipped and the next two give A and B, the text is "A, B" without a
        // leading comma.
        if (!first)
            text += u", ";
        text += held->GetAsCpssString();
        first = false;
    }
    return text;
}

// A walk asks IsValid before each GetValue and then calls Increment. The iterator does not hold
// the list, so both calls have to go to the reference that made it, while its list lives.
std::unique_ptr<ListOfValuesSettingsReferenceIterator> ListOfValuesSettingsReference::GetIterator() const
{
    return std::make_unique<ListOfValuesSettingsReferenceIterator>(m_pList->GetListValueIterator());
}

bool ListOfValuesSettingsReference::IsValid(const ListOfValuesSettingsReferenceIterator& it) const
{
    return m_pList->IsIteratorNotAtEnd(it.GetListIterator());
}

void ListOfValuesSettingsReference::Increment(ListOfValuesSettingsReferenceIterator& it) const
{
    m_pList->AdvanceIterator(it.GetListIterator());
}

const ValueId& ListOfValuesSettingsReference::GetValue(const ListOfValuesSettingsReferenceIterator& it) const
{
    // The iterator must have passed IsValid. Unlike the collecting methods, this one does not skip
    // an item that holds no option but throws.
    const OptionValue* option = ItemOption(m_pList->GetAttributeAtIterator(it.GetListIterator()));
    if (!option)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return option->GetValueIdValue();
}
