// The settings store: change reports, child keys, copying, intersecting,
// comparing and assigning settings.

#include <optional>
#include <vector>

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/SettingsIntersecter.h"
#include "modellib/datamodel/SettingsKeys.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

namespace {

using AVK = AttributeValueKinds;
using SettingsKeys::LeafIsItem;

// The attribute filter as the supported-feature notification manager asks it.
class SupportedFeatureFilterOf : public SupportedFeatureFilter {
public:
    // The filter is borrowed, not owned, and has to outlive this object. A null filter is allowed
    // and lets everything through.
    explicit SupportedFeatureFilterOf(const AttributeFilter* filter) noexcept : m_pFilter(filter) {}
    bool IsIncludeAll() const override { return !m_pFilter || m_pFilter->IsTakeAll(); }
    bool Accepts(const SettingIdWithContext& setting, bool isList) const override
    {
        return !m_pFilter || m_pFilter->IsIncludedOnImport(setting, isList);
    }

private:
    const AttributeFilter* m_pFilter;
};

} // namespace

// ---------------------------------------------------------------------------
// Reports

void Settings::ReportValueChanged(const SettingIdWithContext& id)
{
    // The one-key way to the notification manager, which spares the caller a set;
    // ReportValuesChanged is its counterpart for several keys.
    m_oContext.ReportChange(id, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
}

void Settings::ReportValuesChanged(const SetOfSettingIds& ids)
{
    m_oContext.ReportChanges(ids, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
}

// The manager sends its list events before it tests whether changes are
// recorded; these reports send them only when they are.
void Settings::ReportListItemsDeleted(const SettingIdWithContext& listId, const std::vector<ListOfValuesItemId>& items,
                                      uint32_t oldCount)
{
    if (m_oContext.AreChangesRecorded())
        m_oContext.ReportListItemsDeleted(listId, items, oldCount);
}

void Settings::ReportAllListItemsDeleted(const SettingIdWithContext& listId, uint32_t oldCount)
{
    m_oContext.ReportAllListItemsDeleted(listId, oldCount);
}

void Settings::ReportListItemsReordered(const SettingIdWithContext& listId, const std::vector<ItemMove>& moves)
{
    if (m_oContext.AreChangesRecorded())
        m_oContext.ReportListItemsReordered(listId, moves);
}

void Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
    const SettingIdWithContext& parentId, ListValue& list, bool forceParentReport, bool reportParentCreated)
{
    ExecutionContextLifetime context(KOVRA_CONTEXT_OF_PLACE(
        ECIE_SETTINGS_REPORT_CHANGES_DUE_TO_NEWLY_SPECIFIED_PARENT, __FILE__,
        u"Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren", __LINE__));
    // An unspecified list does not count as a newly specified parent unless the caller forces the
    // report.
    const bool reportParent = forceParentReport || list.IsSpecified();
    SupportedFeatureNotificationManager* supported = m_oContext.GetSupportedFeatureNotificationManager();
    // With a supported-feature manager the short way is not open even to an empty list, because
    // CollectChildChanges may still hand that list to the manager to collect settings for it.
    if (list.IsEmpty() && !supported) {
        // Nothing below the parent to collect (a list just made): the
        // parent's one-key report alone, as the general path below makes it.
        if (reportParent && m_oContext.AreNotificationsEnabled())
            m_oContext.ReportChange(parentId, FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
        return;
    }
    // Without a supported-feature manager, a specified list with one specified plain member gives
    // valueChanged = {member} and an empty parentSpecified, so the parent goes out as a one-key
    // report. If the member is itself a list, it lands in both sets, the parent joins it in
    // parentSpecified, and two keys are reported together.
    SetOfSettingIds valueChanged;
    SetOfSettingIds parentSpecified;
    {
        // The filter is needed for collecting alone, so its scope ends before the first report is
        // made.
        std::unique_ptr<AttributeFilter> filter = CreateFilter(false);
        CollectChildChanges(parentId, list, filter.get(), !list.IsSpecified(), valueChanged, parentSpecified, false);
    }
    // Empty unless the branch for a created parent fills it; then its destructor ends the deferral
    // on leaving the method, after the reports below have been made.
    std::optional<DeferSettingsNotifications> deferral;
    // The parent alone (no member collected, as for a list just made empty)
    // takes the one-key report: the same key, posted the same way, without
    // a set made for it and copied.
    bool parentAlone = false;
    if (reportParentCreated && supported) {
        // The parent is reported before the deferral opens, so it is not held back with its
        // children unless an outer deferral is already open. It is not put into parentSpecified in
        // this branch, which keeps it from being reported a second time below.
        m_oContext.ReportChange(parentId, FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
        deferral.emplace(m_oContext);
    } else if (reportParent) {
        parentAlone = parentSpecified.IsEmpty();
        if (!parentAlone)
            parentSpecified.InsertSetting(parentId);
    }
    if (!valueChanged.IsEmpty())
        ReportValuesChanged(valueChanged);
    // Value changes are handed over above without this test, and the notification manager decides
    // about them; parent changes are made only while notifications are enabled.
    if ((parentAlone || !parentSpecified.IsEmpty()) && m_oContext.AreNotificationsEnabled()) {
        const FeatureChangeId change(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
        if (parentAlone)
            m_oContext.ReportChange(parentId, change);
        else
            m_oContext.ReportChanges(parentSpecified, change);
    }
}

// Walks the list depth first and fills both sets, sending nothing itself. Without a
// supported-feature manager each specified child goes into valueChanged, and a child that is a
// list also into parentSpecified. With one, and a specified parent, the manager supplies the value
// changes and the walk adds only the lists to parentSpecified. Under an unspecified parent the
// manager is not asked: children go into valueChanged and none into parentSpecified.
void Settings::CollectChildChanges(const SettingIdWithContext& parentId, const ListValue& list,
                                   const AttributeFilter* filter, bool parentUnspecified,
                                   SetOfSettingIds& valueChanged, SetOfSettingIds& parentSpecified,
                                   bool skipSupported)
{
    SupportedFeatureNotificationManager* supported = m_oContext.GetSupportedFeatureNotificationManager();
    if (supported && !parentUnspecified && !skipSupported &&
        (!filter || filter->IsTakeAll() || filter->IsIncludedOnImport(parentId, true))) {
        SupportedFeatureFilterOf asked(filter);
        bool collected = false;
        // Once the manager says it has collected, skipSupported is passed down the recursion so
        // that nested lists are not collected again. If it has not, each nested list asks anew.
        supported->CollectSupportedChildSettings(parentId, true, list, asked, valueChanged, collected);
        skipSupported = collected;
    }
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* item = list.GetAttributeAtIterator(*it);
        const AttributeValue* value = item->GetValuePtr();
        // An unspecified child is left out together with whatever lies below it, since the
        // recursion starts from specified lists.
        if (!value || !value->IsSpecified())
            continue;
        // Context features are kept as they are here, not mapped to their parent feature. A null
        // key means an id of a kind that cannot be a child; such an item is skipped.
        std::unique_ptr<SettingIdWithContext> child = CreateChildSettingId(parentId, item->GetAttributeId(), false);
        if (!child)
            continue;
        // Both sets may be given this id, so they share one object instead of each getting a
        // clone.
        SharedPtr<SettingIdWithContext> shared(child.release());
        if (!supported || parentUnspecified)
            valueChanged.InsertSetting(shared);
        if (value->IsList()) {
            if (!parentUnspecified)
                parentSpecified.InsertSetting(shared);
            // parentUnspecified is passed on unchanged: the state of the outermost list decides
            // for the whole tree, whatever the nested lists say of themselves.
            CollectChildChanges(*shared, value->GetListValue(), filter, parentUnspecified, valueChanged,
                                parentSpecified, skipSupported);
        }
    }
}

// ---------------------------------------------------------------------------
// Child keys

namespace {

// What a child key needs to know of a feature: a vocabulary feature is
// answered from a table made once (its entry never changes), any other from
// the caller's id, so that its dictionary entry is looked up once and kept
// for the next child id of the same setting.
enum : uint8_t { kInVocabulary = 1, kCpssContext = 2, kMediaCollectionMember = 4 };

// Made out of line: a child push reads the table with a load or two.
[[gnu::noinline]] std::vector<uint8_t> MakeVocabularyFlagsTable()
{
    // Indexed directly by feature number, hence the one extra slot for the last number. Slots that
    // the loop does not fill stay 0, which reads as "not in the vocabulary".
    std::vector<uint8_t> t(static_cast<size_t>(DataModelIds::kLastGeneratedPublicFeatureEnum) + 1, 0);
    for (int32_t n = DataModelIds::FEATURE_JOB_LEVEL + 1; n <= DataModelIds::kLastGeneratedPublicFeatureEnum; ++n) {
        const auto id = static_cast<DataModelIds::tagFeatureEnum>(n);
        // Numbers without a feature are gaps in the range; their 0 sends a lookup to the feature
        // itself.
        if (!FeatureId::DoesFeatureIdExist(id))
            continue;
        uint8_t flags = kInVocabulary;
        if (FeatureId(id).IsCpssContextFeature())
            flags |= kCpssContext;
        if (FeatureId::IsMediaCollectionMember(id))
            flags |= kMediaCollectionMember;
        t[static_cast<size_t>(n)] = flags;
    }
    return t;
}

uint8_t VocabularyFlagsOf(int32_t n)
{
    // Built on the first call; the language guarantees that a local static is initialised once
    // even if several threads arrive together.
    static const std::vector<uint8_t> table = MakeVocabularyFlagsTable();
    // The same range as the loop that fills the table, so a number outside it is answered with 0
    // and not used as an index.
    if (n > DataModelIds::FEATURE_JOB_LEVEL && n <= DataModelIds::kLastGeneratedPublicFeatureEnum)
        return table[static_cast<size_t>(n)];
    return 0;
}

// Appends the (mapped) feature: a member of the media collection goes
// inside "media-col", which is not doubled.
inline void AppendChildFeature(SettingIdWithContext& key, DataModelIds::tagFeatureEnum feature, bool mediaMember)
{
    const SettingIdWithContext::ComparisonKeyVector& keys = key.GetComparisonKeys();
    // Worked out before anything is pushed, because a push changes the last key that both tests
    // below depend on. The empty test guards back().
    const bool endsInMedia =
        !keys.empty() && keys.back() == SettingIdWithContext::FeatureKey(DataModelIds::FEATURE_MEDIA_COL);
    // A member M pushed on a key ending in X gives X, media-col, M; on a key already ending in
    // media-col it gives just M after it. Pushing media-col itself on such a key adds nothing.
    if (mediaMember && !endsInMedia)
        key.PushFeatureNumber(DataModelIds::FEATURE_MEDIA_COL);
    if (!(feature == DataModelIds::FEATURE_MEDIA_COL && endsInMedia))
        key.PushFeatureNumber(feature);
}

// A feature outside the vocabulary's table, or a context feature to be
// mapped to its parent feature: asked of the feature itself.
[[gnu::noinline]] void PushChildFeatureAsked(SettingIdWithContext& key, const FeatureId& given, bool mapCpssContext,
                                            uint8_t flags)
{
    DataModelIds::tagFeatureEnum feature = given.GetFeatureEnum();
    std::unique_ptr<FeatureId> mapped;
    // A vocabulary feature gets here only as a context feature that is to be mapped, so its flag
    // is enough and the feature is not asked again. If it has no corresponding parent feature, the
    // given one is appended.
    if (mapCpssContext && ((flags & kInVocabulary) || given.IsCpssContextFeature()))
        mapped = given.TryToGetParentFeatureCorrespondingToThisContextFeature();
    if (mapped)
        feature = mapped->GetFeatureEnum();
    // Membership is asked of the feature that is really appended, which after mapping is not the
    // given one; the table's flag would describe the wrong feature.
    AppendChildFeature(key, feature, FeatureId::IsMediaCollectionMember(feature));
}

// Appends a child feature to its parent's key.
void PushChildFeature(SettingIdWithContext& key, const FeatureId& given, bool mapCpssContext)
{
    const DataModelIds::tagFeatureEnum feature = given.GetFeatureEnum();
    const uint8_t flags = VocabularyFlagsOf(feature);
    // A context feature takes the slow way only when mapping is wanted; with mapCpssContext false
    // its table entry is enough.
    if (!(flags & kInVocabulary) || (mapCpssContext && (flags & kCpssContext))) {
        PushChildFeatureAsked(key, given, mapCpssContext, flags);
        return;
    }
    AppendChildFeature(key, feature, (flags & kMediaCollectionMember) != 0);
}

}  // namespace

// Writes the child's key into a key the caller can use again, which saves an allocation per child.
// The result is a feature key, so a capability parent or a capability child is refused with false.
bool Settings::CreateChildSettingIdInto(const SettingIdWithContext& parentId, const AttributeId& child,
                                        bool mapCpssContext, FeatureIdWithContext& out) const
{
    if (parentId.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    switch (child.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        // Copied inside the cases, not before the switch, so that a refused child leaves out as it
        // was.
        parentId.GetCopy(out);
        PushChildFeature(out, static_cast<const FeatureId&>(child), mapCpssContext);
        return true;
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        parentId.GetCopy(out);
        out.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(child));
        return true;
    default:
        return false;
    }
}

// Extends the key in place, and leaves it untouched when it answers false. One feature child can
// add no feature, one or two, depending on media-col, so a caller that shortens the key again must
// not assume a single step.
bool Settings::PushChildSettingId(SettingIdWithContext& key, const AttributeId& child, bool mapCpssContext) const
{
    if (key.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    switch (child.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        PushChildFeature(key, static_cast<const FeatureId&>(child), mapCpssContext);
        return true;
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        key.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(child));
        return true;
    default:
        return false;
    }
}

// The general form: it also makes capability keys and does not refuse a parent that is a
// capability key. The caller owns the result and has to test it for null.
std::unique_ptr<SettingIdWithContext> Settings::CreateChildSettingId(const SettingIdWithContext& parentId,
                                                                     const AttributeId& child,
                                                                     bool mapCpssContext) const
{
    switch (child.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID: {
        std::unique_ptr<SettingIdWithContext> key = parentId.Clone();
        PushChildFeature(*key, static_cast<const FeatureId&>(child), mapCpssContext);
        return key;
    }
    case AttributeId::E_CAPABILITY_ID: {
        const auto& capability = static_cast<const CapabilityId&>(child);
        // Under a feature parent in the SETTINGS_CBRS instance the key is made by the factory for
        // non-zero item ids; in any other case the parent is taken as it stands.
        if (parentId.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
            GetSettingsInstanceId().GetSettingsEnum() == DataModelIds::SETTINGS_CBRS)
            return CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(parentId, capability);
        return std::make_unique<CapabilityIdWithContext>(parentId, capability);
    }
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID: {
        std::unique_ptr<SettingIdWithContext> key = parentId.Clone();
        key->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(child));
        return key;
    }
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Setting or clearing, copying

void Settings::SetValueFromCopy(const SettingIdWithContext& id, const AttributeValue& value)
{
    // SetValue takes ownership, so the caller's value is cloned and stays usable.
    SetValue(id, value.Clone());
}

// Stores the value or, when there is nothing worth storing, clears the target in the way its
// syntax calls for: a list is emptied, a collection becomes an empty one, anything else is marked
// unspecified.
void Settings::SetValueOrClear(std::unique_ptr<AttributeValue> value, const SettingIdWithContext& id,
                               bool keepUnspecified)
{
    // A list is stored even when unspecified. A plain unspecified value is stored only with
    // keepUnspecified; otherwise it falls through to the last branch below, since the branches
    // before it require a null value.
    if (value && (value->IsSpecified() || value->IsList() || keepUnspecified)) {
        // The value is this call's own: it is stored as is, no copy of it made.
        SetValue(id, std::move(value));
        return;
    }
    const SettingId& setting = id.GetSetting();
    // A key ending in an item names one element, not the whole list, so it must not take the
    // branch that empties the list.
    const bool leafIsSetting = !LeafIsItem(id);
    if (!value && setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && leafIsSetting) {
        if (IsListOfFeaturesCapabilityId(id)) {
            SetListOfFeaturesHelper(id, FeatureIdSharedPtrSet(), false, nullptr);
        } else {
            std::vector<SharedPtr<AttributeValue>> none;
            SetListOfValues(id, none, false, nullptr);
        }
    } else if (!value && (setting.GetUniqueSyntax() == AVK::AVTE_LISTOFATTRIBUTES ||
                          (setting.GetSyntax() == AVK::AVTE_LISTOFATTRIBUTES && !leafIsSetting))) {
        // The condition looks at the unique syntax for the setting as a whole and at the plain
        // syntax for a key ending in an item, so one element of a list of collections is cleared
        // like a collection.
        SetValue(id, std::make_unique<ListOfAttributes>());
    } else if (id.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID) {
        // Capability keys do not get here: without a value to store and with no list or collection
        // to empty, they are left unchanged.
        SetIsSpecified(id, false);
    }
}

void Settings::CopyValueFrom(const Settings& source, const SettingIdWithContext& sourceId,
                             const SettingIdWithContext& targetId, bool keepUnspecified)
{
    int code = E_ABSENT;
    // The code is not looked at: an absent source shows as a null copy, which SetValueOrClear
    // turns into clearing the target.
    SetValueOrClear(source.GetAttributeValueCopy(sourceId, code), targetId, keepUnspecified);
}

void Settings::CopyValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId)
{
    // An unspecified source value is copied as such, because keepUnspecified is true. The copy is
    // complete before the target is written, so the two keys may lie in the same tree.
    CopyValueFrom(*this, sourceId, targetId, true);
}

namespace {

// True when the key stands for one collection. For a list of collections, the key of the list
// gives false, as its unique syntax is a list of values, while the key of one of its items gives
// true through the plain syntax.
bool NamesCollection(const SettingIdWithContext& id)
{
    const SettingId& setting = id.GetSetting();
    return LeafIsItem(id) ? setting.GetSyntax() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES
                          : setting.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES;
}

} // namespace

void Settings::CopyCollectionValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId,
                                   const FeatureIdVector* members)
{
    int code = E_ABSENT;
    std::unique_ptr<AttributeValue> copy = GetAttributeValueCopy(sourceId, code);
    // An absent source counts as an empty collection, so the target is still written;
    // CopySpecifiedValue returns in that case and leaves its target alone.
    if (!copy)
        copy = std::make_unique<ListOfAttributes>();
    if (copy->GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES)
        return;
    // Both keys have to name a collection; otherwise the copy is dropped and the target stays
    // unchanged.
    if (NamesCollection(sourceId) && NamesCollection(targetId))
        SetValueHelper(targetId, std::move(copy), nullptr, true, false, members);
}

void Settings::CopySpecifiedValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId,
                                  const FeatureIdVector& members)
{
    int code = E_ABSENT;
    std::unique_ptr<AttributeValue> copy = GetAttributeValueCopy(sourceId, code);
    if (!copy)
        return;
    // A collection is passed on even when it is unspecified, while a plain value is copied only
    // when specified. An empty member list becomes null, so that it is not handed on as a list
    // naming no members.
    if (copy->GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES)
        SetValueHelper(targetId, std::move(copy), nullptr, true, true, members.empty() ? nullptr : &members);
    else if (copy->IsSpecified())
        SetValueFromCopy(targetId, *copy);
}

void Settings::IntersectValueWith(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId)
{
    bool parentUnspecified = false;
    // The value is changed in place below, hence the cast: FindValue returns a const pointer into
    // this store's own tree. A target that does not exist has nothing to narrow.
    auto* target = const_cast<AttributeValue*>(FindValue(GetRootListOfAttributes(), targetId, &parentUnspecified));
    if (!target)
        return;
    int code = E_ABSENT;
    // Working on a copy keeps the source steady while the target is being changed, as both belong
    // to this store.
    std::unique_ptr<AttributeValue> source = GetAttributeValueCopy(sourceId, code);
    if (target->IsList()) {
        // A list target stays as it is without policies or when the source is something other than
        // a list. An absent source still goes on and reaches the intersecter as null.
        const FeaturePolicies* policies = m_oContext.GetFeaturePolicies();
        if (!policies || (source && !source->IsList()))
            return;
        SettingsIntersecter intersecter(CreateFilter(false), policies, *this, targetId, false,
                                        &target->GetListValue());
        intersecter.IntersectSettings(source ? &source->GetListValue() : nullptr, AttributeTranslator::E_ACTION_MERGE);
    } else if (target->IsSpecified() && (!source || !source->IsEqual(*target))) {
        // A plain value survives only if the source holds an equal one: 2 against 2 stays, while 2
        // against 3 or against no source becomes unspecified.
        SetIsSpecified(targetId, false);
    }
}

// ---------------------------------------------------------------------------
// Comparing and assigning

bool Settings::AreValuesTheSameExceptFor(const SettingIdWithContext& a, const SettingIdWithContext& b,
                                         const FeatureIdVector& ignoredMembers) const
{
    bool unspecifiedA = false;
    bool unspecifiedB = false;
    const AttributeValue* valueA = FindValue(GetRootListOfAttributes(), a, &unspecifiedA);
    const AttributeValue* valueB = FindValue(GetRootListOfAttributes(), b, &unspecifiedB);
    // Missing, lying under an unspecified parent and being unspecified itself all count as having
    // no value. Two keys without a value are the same, and one without differs from one with.
    const bool noneA = !valueA || unspecifiedA || !valueA->IsSpecified();
    const bool noneB = !valueB || unspecifiedB || !valueB->IsSpecified();
    if (noneA || noneB)
        return noneA && noneB;
    // Tested before the comparisons below so that GetListValue is called on both values only when
    // both are lists.
    if (valueA->GetAttributeValueType() != valueB->GetAttributeValueType())
        return false;
    if (!valueA->IsList())
        return valueA->IsEqual(*valueB);
    // The ignored members matter for lists alone. Null entries are dropped and the others copied,
    // since IsEquivalent takes a vector of a different pointer type.
    ListValue::AttributeIdPtrVector skipped;
    for (const SharedPtr<FeatureId>& member : ignoredMembers)
        if (member)
            skipped.emplace_back(new FeatureId(*member));
    return valueA->GetListValue().IsEquivalent(valueB->GetListValue(), skipped, true);
}

bool Settings::AreValuesTheSame(const SettingIdWithContext& a, const SettingIdWithContext& b) const
{
    return AreValuesTheSameExceptFor(a, b, FeatureIdVector());
}

Settings& Settings::operator=(const Settings& other)
{
    // Assigning a store to itself would otherwise run a replacing import from the very lists it is
    // writing to.
    if (this == &other)
        return *this;
    m_oFeatureListCaches = other.m_oFeatureListCaches;
    // The content comes over through an import into this store, not member by member; m_oContext
    // is not assigned, so the store keeps its own instance and notification state.
    SettingsImporter importer(CreateFilter(false), *this);
    importer.ImportSettings(other, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE, false);
    // The sets taken above are the other's: this store's own are rebuilt from
    // its lists as they are read.
    m_oFeatureListCaches.Clear();
    return *this;
}
