/*
 * Carries imported attribute values into one destination Settings and works out what changed on
 * the way. The import state sets up the notification manager when it is made; a preparation walk
 * then empties or unspecifies what the filter admits, and the import methods put new values in and
 * cancel the marks that the preparation left. UnspecifyTheseParents has to run before
 * FinishImport, because it can leave further marks, and FinishImport before ReportImportChanges,
 * because it completes the set of changed values that the report sends. The state object is what
 * the steps share: filter, parent map, prepared values, held list items and change sets.
 */
#include "modellib/datamodel/translators/AttributeTranslator.h"

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/KeyCutBack.h"
#include "modellib/vocabulary/FeatureIds.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

template <class F>
void ForEachItem(ListValue& list, F&& f)
{
    ForEachAttributeOf(list, [&](Attribute& item) { f(item); });
}

// Null for a value that is no option and for an option that holds something other than a feature.
// The pointer refers into the value itself, so it is good only as long as that value exists.
const FeatureId* FeatureOfOption(const AttributeValue& value)
{
    if (value.GetAttributeValueType() != AVK::AVTE_OPTION)
        return nullptr;
    const auto& option = static_cast<const OptionValue&>(value);
    if (option.GetValue().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return nullptr;
    return &static_cast<const FeatureId&>(option.GetValue());
}

// An item for a list of values passes the filter's feature-value test and
// the list's element type; a list of features gains the feature the item
// names (handed back in newFeature, recorded once the item is in).
bool AdmitListItem(const SingleSettingsImportState& state, const SettingIdWithContext& parent,
                   const SettingIdWithContext& setting, const ListOfValues& list, const AttributeValue& value,
                   bool isListOfFeatures, std::unique_ptr<FeatureId>& newFeature)
{
    const FeatureId* named = FeatureOfOption(value);
    const AttributeFilter& filter = state.GetFilter();
    // Only a filter that judges feature values one by one is asked here; for the other kinds a
    // named feature passes without a test.
    if (named && filter.FiltersFeatureValues() && !filter.IsFeatureValueIncludedOnImport(parent, setting, *named))
        return false;
    if (!list.AcceptsElementType(value.GetAttributeValueType()))
        return false;
    // A copy, because named points into the value, which ImportNewAttribute moves into the list
    // before it records the feature.
    if (named && isListOfFeatures)
        newFeature = std::make_unique<FeatureId>(*named);
    return true;
}

// The setting is time-zone-offset at the top: the same test as equality
// with that one-entry id, without building the id for every record.
bool IsTopLevelTimeZoneOffset(const SettingIdWithContext& setting)
{
    // Entries compare by their comparison keys: no entry object is read.
    return setting.GetNumberOfEntries() == 1 &&
           setting.GetComparisonKeys()[0] == SettingIdWithContext::FeatureKey(FEATURE_TIME_ZONE_OFFSET);
}

}  // namespace

// Gives the caller a path of its own. A heap path is handed over without a copy, so it can be
// taken once; after that only the in-place object is left, which is not the path in that case.
// GetChildContext must have returned a path before.
std::unique_ptr<SettingIdWithContext> ChildContext::Take()
{
    if (m_pOwned)
        return std::move(m_pOwned);
    return m_oInPlace.Clone();
}

// Tries to build the child's path inside the ChildContext and falls back to a heap object only
// when the id cannot be done that way. The result points into path, so it must not be used after
// path is gone, and it is null when the fallback makes no path.
const SettingIdWithContext* AttributeTranslator::GetChildContext(const SettingIdWithContext& parent,
                                                                 const AttributeId& id, ChildContext& path)
{
    if (GetUpdatedContextForAttributeInto(parent, id, path.m_oInPlace)) {
        path.m_pPath = &path.m_oInPlace;
    } else {
        path.m_pOwned = GetUpdatedContextForAttribute(parent, id, true, false);
        path.m_pPath = path.m_pOwned.get();
    }
    return path.m_pPath;
}

// ---- the supported-feature filter ------------------------------------------------

bool TranslatorSupportedFeatureFilter::IsIncludeAll() const
{
    // The all-features filter is recognised by its type and counts as include-all even when
    // IsTakeAll is false. Accepts does not take this shortcut, since the context rule of that
    // filter can still refuse a single setting.
    return m_rFilter.IsTakeAll() || dynamic_cast<const AllFeaturesAttributeFilter*>(&m_rFilter) != nullptr;
}

// The import test asks whether the setting holds a list, which is the opposite of the flag
// received here: a parent feature is passed on as a list.
bool TranslatorSupportedFeatureFilter::Accepts(const SettingIdWithContext& setting, bool notAParentFeature) const
{
    return m_rFilter.IsTakeAll() || m_rFilter.IsIncludedOnImport(setting, !notAParentFeature);
}

// ---- the state of one import -----------------------------------------------------------

SingleSettingsImportState::SingleSettingsImportState(AttributeTranslator* translator,
                                                     std::unique_ptr<AttributeFilter> filter, Settings& destination,
                                                     ListOfAttributes& root, ListValue& listToPrepare)
    : SingleSettingsImportState(translator, std::move(filter), destination, root, listToPrepare,
                                FeatureIdWithContext(), false)
{
}

// The filter must not be empty: it is dereferenced in the initialiser list, and the
// supported-feature filter refers to it for the life of the state. The root context is cloned, so
// the caller's object may go away, but destination, root and the list to prepare are held by
// reference and must outlive the state.
SingleSettingsImportState::SingleSettingsImportState(AttributeTranslator* translator,
                                                     std::unique_ptr<AttributeFilter> filter, Settings& destination,
                                                     ListOfAttributes& root, ListValue& listToPrepare,
                                                     const SettingIdWithContext& rootContext, bool rootUnspecified)
    : m_pFilter(std::move(filter)), m_pFilterInUse(m_pFilter.get()), m_oSupportedFilter(*m_pFilter),
      m_pTranslator(translator),
      m_rDestination(destination), m_rRoot(root), m_pRootContext(rootContext.Clone()),
      m_bRootUnspecified(rootUnspecified), m_rListToPrepare(listToPrepare)
{
    // The sets of changes are made when first used: their readers take an
    // absent set as an empty one.
    if (m_pTranslator)
        AttributeTranslator::SetupBeforeTranslatorImport(m_rDestination, m_oSupportedFilter);
}

// This form borrows the filter: m_pFilter stays empty, and the caller's filter has to outlive the
// state, because the destructor still hands the supported-feature filter to the clean-up. The root
// context is an empty feature path and the root counts as specified.
SingleSettingsImportState::SingleSettingsImportState(AttributeTranslator* translator, const AttributeFilter& filter,
                                                     Settings& destination, ListOfAttributes& root,
                                                     ListValue& listToPrepare)
    : m_pFilterInUse(&filter), m_oSupportedFilter(filter), m_pTranslator(translator), m_rDestination(destination),
      m_rRoot(root), m_pRootContext(std::make_unique<FeatureIdWithContext>()), m_bRootUnspecified(false),
      m_rListToPrepare(listToPrepare)
{
    if (m_pTranslator)
        AttributeTranslator::SetupBeforeTranslatorImport(m_rDestination, m_oSupportedFilter);
}

const CKString& SingleSettingsImportState::OriginalFeatureListsName()
{
    static const CKString name(u"Original Feature List Cache");
    return name;
}

const CKString& SingleSettingsImportState::NewFeatureListsName()
{
    static const CKString name(u"New Features Cache");
    return name;
}

SingleSettingsImportState::~SingleSettingsImportState()
{
    // The same condition as in the constructors, so a state without a translator, which made no
    // set-up call, makes no clean-up call either.
    if (m_pTranslator) {
        try {
            AttributeTranslator::CleanUpAfterTranslatorImport(m_rDestination, m_oSupportedFilter);
        } catch (...) {
            // The end of the import mark cannot fail the unwinding of an import.
        }
    }
}

// Looks a value up by its address. Up to kuWalkedEntries slots the search is a walk that starts
// behind the last hit and wraps round: with 5 slots and a last hit at 2 it tries 3, 4, 0, 1, 2.
// Lookups in the order of insertion therefore hit at the first comparison. With more slots the
// index answers, and removed slots count towards that limit because the vector never shrinks.
size_t PreparedValues::Find(const AttributeValue* value) const
{
    const size_t count = m_vEntries.size();
    if (count > kuWalkedEntries) {
        const auto found = m_oIndex.find(value);
        return found == m_oIndex.end() ? kNoEntry : found->second;
    }
    for (size_t n = 0, i = m_uNext; n < count; ++n, ++i) {
        if (i == count)
            i = 0;
        if (m_vEntries[i].value == value) {
            m_uNext = i + 1;
            return i;
        }
    }
    return kNoEntry;
}

// Remembers that the preparation took the specified state from this value, together with the
// setting it belongs to. A null value is ignored, and for a value already present the first entry
// stays. As the address is the key, the value must stay where it is while its entry lives.
void PreparedValues::Insert(const AttributeValue* value, const SettingIdWithContext& setting)
{
    if (!value || (m_uLive != 0 && Find(value) != kNoEntry))
        return;
    if (m_vEntries.empty())
        m_vEntries.reserve(16);
    Entry& entry = m_vEntries.emplace_back();
    entry.value = value;
    // A feature path is copied into the entry itself, which spares a heap object for the common
    // kind of id; other kinds are cloned. Id() has to read the member that was filled here.
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        setting.GetCopy(entry.feature);
    else
        entry.other = setting.Clone();
    ++m_uLive;
    if (m_vEntries.size() > kuWalkedEntries) {
        // The index is built at the first insertion beyond the walking limit, or again after
        // removals have emptied it. The loop already covers the entry just appended, so the
        // emplace after it changes nothing in that round and matters for the later insertions,
        // where the loop is skipped.
        if (m_oIndex.empty())
            for (size_t i = 0; i < m_vEntries.size(); ++i)
                if (m_vEntries[i].value)
                    m_oIndex.emplace(m_vEntries[i].value, i);
        m_oIndex.emplace(value, m_vEntries.size() - 1);
    }
}

// True means that the preparation had unspecified exactly this value and that the import has now
// dealt with it. Address and setting must both agree. Entries nobody removes are the values the
// import did not bring back, and FinishImport reports them as changed.
bool PreparedValues::Remove(const AttributeValue* value, const SettingIdWithContext& setting)
{
    if (m_uLive == 0)
        return false;
    const size_t at = Find(value);
    if (at == kNoEntry || !m_vEntries[at].Id().IsEqual(setting))
        return false;
    // The slot is blanked and not erased, because the index and m_uNext hold positions in the
    // vector, which would shift.
    m_vEntries[at].value = nullptr;
    --m_uLive;
    if (!m_oIndex.empty())
        m_oIndex.erase(value);
    return true;
}

void PreparedValues::InsertIdsInto(SetOfSettingIds& set) const
{
    if (m_uLive == 0)
        return;
    for (const Entry& entry : m_vEntries)
        if (entry.value)
            set.InsertSetting(entry.Id());
}

// Keeps the items of a list that is about to be emptied, so that the import can put the same
// attribute objects back. The shared pointers keep them alive after the list lets go of them.
// Entries are found by the address of the list, and holding the same list a second time replaces
// its earlier items.
void SingleSettingsImportState::HoldReplacedItems(const ListValue& list,
                                                  const std::vector<SharedPtr<Attribute>>& items)
{
    for (auto& [held, kept] : m_vHeldItems)
        if (held == &list) {
            kept.assign(items.begin(), items.end());
            return;
        }
    m_vHeldItems.emplace_back(&list, HeldItems(items.begin(), items.end()));
}

// Null means that the caller has to make a new item. The pointer refers into the held items and
// can become invalid when HoldReplacedItems runs again.
SharedPtr<Attribute>* SingleSettingsImportState::GetHeldItem(const ListValue& list, uint32_t position)
{
    const size_t count = m_vHeldItems.size();
    if (count == 0)
        return nullptr;
    // The items of one list come one after the other: its entry first.
    for (size_t n = 0, i = m_uLastHeld; n < count; ++n, ++i) {
        if (i >= count)
            i = 0;
        auto& [held, kept] = m_vHeldItems[i];
        if (held != &list)
            continue;
        m_uLastHeld = i;
        if (position >= kept.size() || !kept[position])
            return nullptr;
        // Only an item numbered by its position, as a new one would be.
        const AttributeId& id = kept[position]->GetAttributeId();
        // After earlier deletions an item can carry another number than its place: an item with
        // index 3 at position 2 is refused, since putting it back would give the new list a
        // different numbering from that of freshly made items.
        if (id.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID ||
            static_cast<const ListOfValuesItemId&>(id).GetItemIndex() != position)
            return nullptr;
        return &kept[position];
    }
    return nullptr;
}

// With notifications enabled any setting passes. When changes are only recorded, just the settings
// that are a list of values of attribute lists do, so scalar changes leave no trace in that mode.
bool SingleSettingsImportState::PassesRecordingTest(const SettingIdWithContext& setting) const
{
    const SettingsNotificationManager& notifications = m_rDestination.GetSettingsNotificationManager();
    if (notifications.AreNotificationsEnabled())
        return true;
    return notifications.AreChangesRecorded() && setting.IsListOfValuesOfListOfAttributes();
}

bool SingleSettingsImportState::HasSupportedFeatureNotificationManager() const
{
    return m_rDestination.GetSettingsContext().GetSupportedFeatureNotificationManager() != nullptr;
}

// Does nothing when a supported-feature notification manager exists: FinishImport then lets that
// manager fill the same set from the finished lists.
void SingleSettingsImportState::RecordValueChanged(const SettingIdWithContext& setting)
{
    if (PassesRecordingTest(setting) && !HasSupportedFeatureNotificationManager())
        ValueChanged().InsertSetting(setting);
}

// ---- transformer ------------------------------------------------------------------------

ListOfAttributes& AttributeTransformer::GetListOfAttributesFromSettings(Settings& settings)
{
    return settings.GetRootListOfAttributes();
}

const ListOfAttributes& AttributeTransformer::GetListOfAttributesFromSettings(const Settings& settings)
{
    return settings.GetRootListOfAttributes();
}

// An import state of another kind is passed over without a report.
void AttributeTransformer::ReportImportChanges(ImportState& baseState)
{
    if (auto* state = dynamic_cast<SingleSettingsImportState*>(&baseState))
        ReportSingleSettingsImportChanges(*state);
}

void AttributeTransformer::ReportSingleSettingsImportChanges(SingleSettingsImportState& singleState)
{
    SingleSettingsImportState* const state = &singleState;
    // Comes first, so that the dates already carry their offset when observers are told below. It
    // cannot be done while importing, since time-zone-offset may arrive after the dates it applies
    // to.
    AssignTimeZoneOffsetToImportedDateTimeAttributes(*state);
    Settings& destination = state->GetDestination();
    ChangeMap& changes = state->GetChanges();
    if (IListOfFeaturesNotifier* notifier = destination.GetSettingsContext().GetListOfFeaturesNotifier()) {
        ListOfFeaturesSetCache& original = state->GetOriginalFeatureLists();
        for (auto it = original.Begin(); it != original.End(); ++it) {
            const SettingIdWithContext& setting = *ListOfFeaturesSetCache::GetKey(it);
            const SharedFeatureIdSet& before = ListOfFeaturesSetCache::GetFeatureSet(it);
            const SharedFeatureIdSet now = destination.GetFeatureListCaches().GetSet(
                setting, nullptr, [&destination](const SettingIdWithContext& id) -> const ListValue* {
                    // A setting without a value, or whose value is not a list, gives null here and
                    // so no list to read features from.
                    const AttributeValue* value =
                        destination.FindValue(destination.GetRootListOfAttributes(), id, nullptr);
                    return value && value->IsList() ? &value->GetListValue() : nullptr;
                });
            SharedFeatureIdSet removed;
            // Removed is what was held before the import and is not held now; added is what the
            // import put in. With REPLACE of {A, B} by {B, C} removed is {A}, while added is {B,
            // C}, because each admitted item counts as new even if the old list had it.
            for (const auto& feature : before.GetSet())
                if (!now.IsFeatureIdInSet(feature))
                    removed.Insert(feature);
            const SharedFeatureIdSet added = state->GetNewFeatureLists().GetCachedSet(setting);
            notifier->CollectListOfFeaturesChanges(setting, added, removed, changes, false);
        }
    }
    ReportAllSettingsAffectedByImportOperation(destination, changes);
}

void AttributeTransformer::ReportAllSettingsAffectedByImportOperation(Settings& settings, ChangeMap& changes)
{
    // An absent set reports nothing: none is made for the report.
    const auto valueChanged = changes.find(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
    const auto parentSpecified = changes.find(FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
    // One missing set is replaced by the empty one, so that both can be passed by reference; when
    // both are missing the call is left out altogether.
    if (valueChanged != changes.end() || parentSpecified != changes.end()) {
        SetOfSettingIds none;
        ReportSettingsAffectedByOperation(settings, valueChanged != changes.end() ? valueChanged->second : none,
                                          parentSpecified != changes.end() ? parentSpecified->second : none);
    }
    if (settings.GetSettingsContext().GetListOfFeaturesNotifier()) {
        for (FeatureChangeEnum kind :
             {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED, FEAT_CHANGE_USER_DEFINABLE_CHANGED})
            ReportSpecificChangeType(settings, kind, changes);
    }
    auto imported = changes.find(FeatureChangeId(FEAT_CHANGE_FEATURE_IMPORTED));
    auto* upgrade = dynamic_cast<TranslatorUpgradeServices*>(settings.GetSettingsContext().GetUpgradeServices());
    // The cast gives null both for absent services and for services of another type. The list of
    // ids is only built when there are observers and something was imported.
    if (upgrade && upgrade->HasObservers() && imported != changes.end() && !imported->second.IsEmpty()) {
        std::vector<SharedPtr<SettingIdWithContext>> list;
        imported->second.PopulateVector(list);
        upgrade->AddUpgradeNotification(settings.GetSettingsInstanceId(), list);
        upgrade->NotifyUpgradeObservers();
    }
}

void AttributeTransformer::ReportSettingsAffectedByOperation(Settings& settings, SetOfSettingIds& valueChanged,
                                                             SetOfSettingIds& parentSpecified)
{
    SettingsNotificationManager& notifications = settings.GetSettingsNotificationManager();
    if (notifications.AreNotificationsEnabled() || notifications.AreChangesRecorded())
        notifications.ReportChanges(valueChanged, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
    if (notifications.AreNotificationsEnabled() || notifications.AreChangesRecorded())
        notifications.ReportChanges(parentSpecified, FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
}

void AttributeTransformer::ReportSpecificChangeType(Settings& settings, FeatureChangeEnum kind, ChangeMap& changes)
{
    SettingsNotificationManager& notifications = settings.GetSettingsNotificationManager();
    auto found = changes.find(FeatureChangeId(kind));
    // Stricter than ReportSettingsAffectedByOperation: merely recording changes is not enough
    // here, notifications must be enabled.
    if (notifications.AreNotificationsEnabled() && found != changes.end() && !found->second.IsEmpty())
        notifications.ReportChanges(found->second, FeatureChangeId(kind));
}

void AttributeTransformer::RevokeNotificationsForDeletedSettings(Settings& settings, SetOfSettingIds& deleted)
{
    settings.GetSettingsNotificationManager().RevokeNotifications(deleted, FeatureChangeId(FEAT_CHANGE_ANY));
}

// Returns whether the list is a list of features that a notifier follows, which decides if its
// items are collected as new features. It has to run before the list is emptied, because it reads
// the features from it.
bool AttributeTransformer::PrepareToImportListOfFeatures(SingleSettingsImportState& state,
                                                         const SettingIdWithContext& setting, const ListValue& list)
{
    Settings& destination = state.GetDestination();
    if (list.GetAttributeValueType() != AVK::AVTE_LISTOFVALUES ||
        !destination.GetSettingsContext().GetListOfFeaturesNotifier() ||
        !Settings::IsListOfFeaturesCapabilityId(setting))
        return false;
    // Only the first call for a setting takes the copy. A later preparation of the same setting
    // would see a list that the import has already altered, and the removed features would be
    // computed from the wrong start.
    if (!state.GetOriginalFeatureLists().Contains(setting)) {
        // A copy of the features held now: the destination's cached set changes with the import.
        const SharedFeatureIdSet now = destination.GetFeatureListCaches().GetSet(setting, &list);
        SharedFeatureIdSet copy;
        for (const auto& feature : now.GetSet())
            copy.Insert(feature);
        state.GetOriginalFeatureLists().AddFeatures(setting, copy);
    }
    return true;
}

// Files the features gathered from the items just imported under the setting of their list. It has
// to be called after each list of features and before the items of the next one, since a single
// collecting set serves them all.
void AttributeTransformer::DoPostProcessingForImportOfListOfFeatures(SingleSettingsImportState& state,
                                                                     const SettingIdWithContext& setting)
{
    if (!state.HasNewFeatures())
        return;
    SharedFeatureIdSet& added = state.GetNewFeatures();
    SharedFeatureIdSet copy;
    for (const auto& feature : added.GetSet())
        copy.Insert(feature);
    state.GetNewFeatureLists().ReplaceFeatures(setting, copy);
    state.GetDestination().GetFeatureListCaches().AddFeatures(setting, copy);
    // A fresh set for the next list; otherwise its setting would be credited with the features of
    // this one.
    added = SharedFeatureIdSet();
}

// Needs an integer time-zone-offset with a value and at least one collected date, and otherwise
// leaves the dates alone. The attributes are reached by plain pointers gathered during the import,
// so they must still exist when this runs.
void AttributeTransformer::AssignTimeZoneOffsetToImportedDateTimeAttributes(SingleSettingsImportState& state)
{
    Attribute* zone = state.GetTimeZoneAttribute();
    if (!zone || !zone->GetValuePtr() || zone->GetValue().GetAttributeValueType() != AVK::AVTE_INTEGER ||
        state.GetDateTimeAttributes().empty())
        return;
    // time-zone-offset holds minutes east of UTC, the unit UtcTime takes.
    const int32_t offset = static_cast<const IntegerValue&>(zone->GetValue()).GetValue();
    for (Attribute* attribute : state.GetDateTimeAttributes()) {
        AttributeValue* value = attribute->GetValuePtr();
        if (!value || value->GetAttributeValueType() != AVK::AVTE_DATETIME)
            continue;
        auto& dateTime = static_cast<DateTimeValue&>(*value);
        UtcTime time = dateTime.GetValue();
        // The time is a copy, so it has to be written back, and that is done only when the offset
        // was accepted.
        if (time.SetOriginalTimeZoneOffset(offset))
            dateTime.SetValue(time);
    }
}

// ---- translator ---------------------------------------------------------------------------

AttributeTranslator::AttributeTranslator(std::unique_ptr<AttributeFilter> filter) : m_pFilter(std::move(filter))
{
    // A missing filter becomes the all-features one, so the other methods can rely on having a
    // filter.
    if (!m_pFilter)
        m_pFilter = std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_INCLUSIVE,
                                                                 AttributeFilter::E_INCLUDE_UNSPECIFIED);
}

CKString AttributeTranslator::GetDebugDisplayString(SourceOfTranslatorDataEnum source)
{
    switch (source) {
    case E_INTERNAL_DATA_CURRENT_VERSION:
        return CKString(u"E_INTERNAL_DATA_CURRENT_VERSION");
    case E_EXTERNAL_DATA_MAY_BE_OLD_VERSION:
        return CKString(u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION");
    }
    return CKString(u"UNKNOWN!");
}

CKString AttributeTranslator::GetDebugDisplayString(ImportListOfValuesActionEnum action)
{
    switch (action) {
    case E_ACTION_REPLACE:
        return CKString(u"E_ACTION_REPLACE");
    case E_ACTION_ADD:
        return CKString(u"E_ACTION_ADD");
    case E_ACTION_MERGE:
        return CKString(u"E_ACTION_MERGE");
    }
    return CKString(u"UNKNOWN!");
}

void AttributeTranslator::SetupBeforeTranslatorImport(Settings& destination, const SupportedFeatureFilter& filter)
{
    if (SupportedFeatureNotificationManager* manager =
            destination.GetSettingsContext().GetSupportedFeatureNotificationManager())
        manager->SetupBeforeTranslatorImport(destination.GetSettingsInstanceId(), filter);
}

void AttributeTranslator::CleanUpAfterTranslatorImport(Settings& destination, const SupportedFeatureFilter& filter)
{
    if (SupportedFeatureNotificationManager* manager =
            destination.GetSettingsContext().GetSupportedFeatureNotificationManager())
        manager->CleanUpAfterTranslatorImport(destination.GetSettingsInstanceId(), filter);
}

// The walk begins at the state's root context and list with neither flag set: nothing above has
// been reset, and the whole content is to be prepared. States of other kinds are left alone.
void AttributeTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum source,
                                                      ImportListOfValuesActionEnum action, ImportState& baseState)
{
    auto* state = dynamic_cast<SingleSettingsImportState*>(&baseState);
    if (!state)
        return;
    PrepareAttributeListForImport(state->GetFilter(), source, action, *state, state->GetRootContext(),
                                  state->GetListToPrepare(), false, false);
}

// Entry to the walk for callers with a constant key. The walk appends entries to its key and cuts
// them off again, so it works on a copy and the caller's path stays untouched. With parentReset,
// scalars below are left as they are because a collection above was just set to its defaults; with
// contentOnly, the list itself is not reset and lists of values are not emptied.
void AttributeTranslator::PrepareAttributeListForImport(const AttributeFilter& filter,
                                                        SourceOfTranslatorDataEnum source,
                                                        ImportListOfValuesActionEnum action,
                                                        SingleSettingsImportState& state,
                                                        const SettingIdWithContext& setting, ListValue& list,
                                                        bool parentReset, bool contentOnly)
{
    // One copy of the key for the whole walk.
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        FeatureIdWithContext key;
        setting.GetCopy(key);
        PrepareListOnKey(filter, source, action, state, key, list, parentReset, contentOnly);
        return;
    }
    const std::unique_ptr<SettingIdWithContext> key = setting.Clone();
    PrepareListOnKey(filter, source, action, state, *key, list, parentReset, contentOnly);
}

// Prepares the list itself and then its items. The key must be back at its incoming length when a
// child returns, since the next child and the entry for the parent map both build on it.
void AttributeTranslator::PrepareListOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                                           ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                           SettingIdWithContext& setting, ListValue& list, bool parentReset,
                                           bool contentOnly)
{
    const AVK::AttributeValueEnum kind = list.GetAttributeValueType();
    // Serves a list of values that is itself the start of the walk; PrepareValueOnKey deals with
    // nested ones and does not pass them on to here.
    if (kind == AVK::AVTE_LISTOFVALUES && !contentOnly) {
        const bool listOfFeatures = PrepareToImportListOfFeatures(state, setting, list);
        if (action == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(state, setting, list, listOfFeatures);
    }
    const bool isCollection = kind == AVK::AVTE_LISTOFATTRIBUTES && !contentOnly && !setting.EndsInItemId();
    // An item of a list of values is excluded through isCollection: only a collection reached by
    // its own name can be set back to defaults or enter the parent map.
    if (isCollection && filter.IsManagedAndContextParent(setting)) {
        // A managed context parent starts again from its defaults.
        const bool wasSpecified = list.IsSpecified();
        std::unique_ptr<AttributeValue> defaults = state.GetDestination().GetDefaultValueFromProvider(
            setting, setting.GetSetting(), SettingIdWithContext::ItemIdPtr(), true);
        auto& collection = static_cast<ListOfAttributes&>(list);
        if (defaults && defaults->GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES)
            collection = static_cast<const ListOfAttributes&>(defaults->GetListValue());
        else
            collection = ListOfAttributes();
        // The assignment replaces the whole collection, so the specified state it had before is
        // put back afterwards.
        collection.SetIsSpecified(wasSpecified);
        // From here on the scalars are defaults that were just filled in. The flag makes
        // PrepareInstanceOnKey leave them, where it would otherwise unspecify them again.
        parentReset = true;
        if (state.PassesRecordingTest(setting)) {
            state.RecordValueChanged(setting);
            if (wasSpecified)
                state.ParentSpecified().InsertSetting(setting);
        }
    }
    ForEachItem(list, [&](Attribute& item) {
        PrepareInstanceOnKey(filter, source, action, state, setting, item, parentReset, contentOnly);
    });
    // Remembers the parent, still specified, so that UnspecifyTheseParents can unspecify it later.
    // The key is cloned because the walk goes on changing the original, and the children's entries
    // are already off it at this point.
    if (isCollection && list.IsSpecified() && filter.IsManagedContextParent(setting))
        state.GetParentMap()[SharedPtr<SettingIdWithContext>(setting.Clone().release())] = &list;
}

void AttributeTranslator::PrepareInstanceOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                                               ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                               SettingIdWithContext& parent, Attribute& attribute, bool parentReset,
                                               bool contentOnly)
{
    AttributeValue* value = attribute.GetValuePtr();
    if (!value)
        return;
    // A scalar that stays as it is needs no path.
    const bool isList = value->IsList();
    // Nothing would change in either case: a scalar below a reset parent keeps its default, and
    // one that is already unspecified has nothing to lose.
    if (!isList && (parentReset || !value->IsSpecified()))
        return;
    // The value's step on the child's key.
    const auto prepare = [&](SettingIdWithContext& setting) {
        PrepareValueOnKey(filter, source, action, state, setting, *value, parentReset, contentOnly, false);
    };
    // The child's entries go onto the walk's key and come off again however
    // this returns; a translator without that form makes the child's key
    // (the room for it is made only then).
    const SettingIdWithContext::Mark mark = parent.GetMark();
    if (PushChildContext(parent, attribute.GetAttributeId())) {
        const KeyCutBack cutBack{&parent, mark};
        prepare(parent);
        return;
    }
    ChildContext path;
    // When no path can be made for the child, its value is left unprepared.
    if (GetChildContext(parent, attribute.GetAttributeId(), path))
        prepare(*path.GetMutable());
}

// Applies the filter and then acts by kind of value: a list of values may be emptied, a collection
// is walked, a scalar loses its specified state. A refusal by the filter ends the walk for
// everything below the setting. A caller that has already asked the filter passes included as true
// to skip the test.
void AttributeTranslator::PrepareValueOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                                            ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                            SettingIdWithContext& setting, AttributeValue& value, bool parentReset,
                                            bool contentOnly, bool included)
{
    const bool isList = value.IsList();
    if (!included && !filter.IsTakeAll() && !filter.IsIncludedOnImport(setting, isList))
        return;
    if (isList) {
        auto& list = static_cast<ListValue&>(value);
        if (value.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES) {
            if (contentOnly)
                return;
            const bool listOfFeatures = PrepareToImportListOfFeatures(state, setting, list);
            // Items keep their state: REPLACE empties the list, the other
            // actions add to what is there.
            if (action == E_ACTION_REPLACE)
                PrepareToReplaceListOfValues(state, setting, list, listOfFeatures);
            return;
        }
        if (contentOnly && filter.IsManagedAndContextParent(setting))
            return;
        PrepareListOnKey(filter, source, action, state, setting, list, parentReset, contentOnly);
        return;
    }
    // The scalar keeps its content, which lets the import compare against it. If copies was a
    // specified 2 and the import brings a specified 2, the entry made here is removed again and no
    // change is recorded; if nothing comes, the entry survives and becomes a change in
    // FinishImport.
    value.SetIsSpecified(false);
    if (state.PassesRecordingTest(setting))
        state.UnspecifiedByPreparation().Insert(&value, setting);
}

void AttributeTranslator::PrepareToReplaceListOfValues(SingleSettingsImportState& state,
                                                       const SettingIdWithContext& setting, ListValue& list,
                                                       bool isListOfFeatures)
{
    // Taken before the list is emptied, because the report of deleted items needs the old count.
    // An empty list returns at once and so records no change.
    const uint32_t count = list.GetSize();
    if (count == 0)
        return;
    // Has to come before the deletion, which drops the list's own hold on the items.
    if (list.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES)
        state.HoldReplacedItems(list, static_cast<const ListOfValues&>(list).GetItems());
    list.DeleteAllAttributes();
    // The cached features describe the items just deleted, and items imported later add theirs
    // anew.
    if (isListOfFeatures)
        state.GetDestination().GetFeatureListCaches().RemoveEntry(setting);
    if (state.PassesRecordingTest(setting)) {
        state.RecordValueChanged(setting);
        state.GetDestination().GetSettingsNotificationManager().ReportAllListItemsDeleted(setting, count);
    }
}

// Compares the effective state of a list before and after, where an unspecified parent makes the
// list count as unspecified too. If the parent goes from unspecified to specified and the list is
// specified both times, wasUnspecified is true and isUnspecified false, so a change is recorded
// although the list's own flag stays the same. Both results are set on the early return as well.
void AttributeTranslator::ProcessListValueSpecifiedState(SingleSettingsImportState& state,
                                                         const SettingIdWithContext& setting, ListValue& list,
                                                         bool specified, bool oldCountsUnspecified,
                                                         bool newCountsUnspecified, bool& wasUnspecified,
                                                         bool& isUnspecified)
{
    bool before = list.IsSpecified();
    if (state.UnspecifiedByPreparation().Remove(&list, setting))
        before = true;
    wasUnspecified = oldCountsUnspecified || !before;
    isUnspecified = newCountsUnspecified || !specified;
    if (wasUnspecified == isUnspecified)
        return;
    if (list.IsSpecified() != specified)
        list.SetIsSpecified(specified);
    if (state.PassesRecordingTest(setting)) {
        state.RecordValueChanged(setting);
        if (!isUnspecified)
            state.ParentSpecified().InsertSetting(setting);
    }
}

// Finds the list that imported content should go into, or null. In a collection the id decides. A
// list of values offers its item only when one source item is merged into a list that had exactly
// one: 1 into 1 merges with that item, while 1 into 2, or ADD into 1, gives null. The count is the
// one from before the import, so items added meanwhile do not disturb the rule.
ListValue* AttributeTranslator::FindChildAttributeList(ListValue& parent, uint32_t itemCountBefore,
                                                      const AttributeId& id, ImportListOfValuesActionEnum action,
                                                      bool singleSourceItem)
{
    if (parent.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES) {
        Attribute* existing = parent.GetAttribute(id);
        if (existing && existing->GetValuePtr() && existing->GetValue().IsList())
            return &existing->GetValue().GetListValue();
    } else if (singleSourceItem && itemCountBefore == 1 && action == E_ACTION_MERGE) {
        auto it = parent.GetListValueIterator();
        if (parent.IsIteratorNotAtEnd(*it)) {
            Attribute* first = parent.GetAttributeAtIterator(*it);
            if (first && first->GetValuePtr() && first->GetValue().IsList())
                return &first->GetValue().GetListValue();
        }
    }
    return nullptr;
}

SharedPtr<ListValue> AttributeTranslator::GetOrCreateChildAttributeList(ListValue& parent, uint32_t itemCountBefore,
                                                                        const AttributeId& id,
                                                                        AttributeValue::AttributeValueEnum kind,
                                                                        ImportListOfValuesActionEnum action,
                                                                        bool singleSourceItem, bool& found,
                                                                        bool create)
{
    if (ListValue* existing = FindChildAttributeList(parent, itemCountBefore, id, action, singleSourceItem)) {
        found = true;
        // The existing list goes on belonging to its attribute, so the pointer is made without
        // ownership.
        return SharedPtr<ListValue>(existing, false);
    }
    found = false;
    if (!create)
        return SharedPtr<ListValue>();
    // A new list is not yet attached to the parent; the caller has to import it there. Any kind
    // other than a list of attributes gives a list of values.
    if (kind == AVK::AVTE_LISTOFATTRIBUTES)
        return SharedPtr<ListValue>(new ListOfAttributes());
    return SharedPtr<ListValue>(new ListOfValues());
}

// Takes over the id and the value. True means that an item was added to a list of values; for a
// collection the answer is false even when a value was changed or created. The two flags say
// whether the parent counted as unspecified before and counts so now.
bool AttributeTranslator::ImportNewAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                             const SettingIdWithContext& parent, ListValue& parentList,
                                             const SettingIdWithContext& setting, bool oldCountsUnspecified,
                                             bool newCountsUnspecified, bool isListOfFeatures,
                                             std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value)
{
    if (!value)
        return false;
    if (parentList.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES) {
        auto& list = static_cast<ListOfValues&>(parentList);
        std::unique_ptr<FeatureId> newFeature;
        if (!AdmitListItem(state, parent, setting, list, *value, isListOfFeatures, newFeature))
            return false;
        Attribute* added = nullptr;
        if (action == E_ACTION_MERGE) {
            // Null means that an equal value is already in the list, so nothing is added, recorded
            // or collected as a new feature.
            added = list.AddAttributeValueIfAbsent(std::move(value));
            if (!added)
                return false;
            if (!state.HasSupportedFeatureNotificationManager()) {
                state.RecordValueChanged(setting);
                state.RecordValueChanged(parent);
            }
        } else {
            added = list.AddAttributeValue(std::move(value));
            // The list is recorded only at its step from empty to one item: adding 3 items to an
            // empty list records it once. MERGE, above, records both the item and the list at each
            // addition.
            if (list.GetSize() == 1)
                state.RecordValueChanged(parent);
        }
        CollectTimeZoneRelatedAttributes(state, setting, added);
        if (newFeature)
            state.GetNewFeatures().Insert(*newFeature);
        return true;
    }

    bool changed = false;
    Attribute* target = parentList.GetAttribute(*id);
    if (target && target->GetValuePtr()) {
        // Compared where it is held: a value the preparation made
        // unspecified counts as specified again, and is replaced below.
        AttributeValue& held = target->GetValue();
        // Undoes the preparation before anything is compared. Without this a value that was
        // specified all along would look unspecified, and importing the same value would be
        // recorded as a change.
        const bool restored = state.UnspecifiedByPreparation().Remove(&held, setting);
        if (restored)
            held.SetIsSpecified(true);
        const bool before = held.IsSpecified();
        const bool differ = !held.IsEqual(*value);
        const bool specifiedAfter = value->IsSpecified();
        // This can destroy the held value, so its state and the comparison are read beforehand and
        // held is not used again.
        if (differ || restored)
            target->SetValue(std::move(value));
        // Equal values still count as changed when the effective state flips: if the parent was
        // unspecified before and is specified now, an equal and specified value gives true on the
        // left and false on the right.
        changed = differ || ((oldCountsUnspecified || !before) != (newCountsUnspecified || !specifiedAfter));
    } else if (target) {
        target->SetValue(std::move(value));
        changed = true;
    } else {
        target = parentList.AddAttribute(std::make_unique<Attribute>(std::move(id), std::move(value)));
        changed = true;
    }
    if (changed) {
        CollectTimeZoneRelatedAttributes(state, setting, target);
        state.RecordValueChanged(setting);
    }
    return false;
}

// The counterpart of ImportNewAttribute for an item kept by HoldReplacedItems: the attribute
// object itself goes back into the list and no new one is made. Admission and recording follow the
// ADD and REPLACE path there. False leaves the list as it was.
bool AttributeTranslator::ImportHeldListItem(SingleSettingsImportState& state, const SettingIdWithContext& parent,
                                             ListValue& parentList, const SettingIdWithContext& setting,
                                             bool isListOfFeatures, const SharedPtr<Attribute>& item)
{
    if (!item || !item->GetValuePtr() || parentList.GetAttributeValueType() != AVK::AVTE_LISTOFVALUES)
        return false;
    auto& list = static_cast<ListOfValues&>(parentList);
    std::unique_ptr<FeatureId> newFeature;
    if (!AdmitListItem(state, parent, setting, list, item->GetValue(), isListOfFeatures, newFeature))
        return false;
    Attribute* added = list.AddAttribute(item);
    if (list.GetSize() == 1)
        state.RecordValueChanged(parent);
    CollectTimeZoneRelatedAttributes(state, setting, added);
    if (newFeature)
        state.GetNewFeatures().Insert(*newFeature);
    return true;
}

// For a value whose content stays and whose specified state alone is imported; target must have a
// value. The preparation's mark is undone first, so a value that was specified, was unspecified by
// the preparation and is imported as specified ends with before and after both true and records
// nothing.
void AttributeTranslator::ImportSpecifiedStateOfHeldValue(SingleSettingsImportState& state,
                                                          const SettingIdWithContext& setting, Attribute& target,
                                                          bool specified, bool oldCountsUnspecified,
                                                          bool newCountsUnspecified)
{
    AttributeValue& held = target.GetValue();
    if (state.UnspecifiedByPreparation().Remove(&held, setting))
        held.SetIsSpecified(true);
    const bool before = held.IsSpecified();
    if (before != specified)
        held.SetIsSpecified(specified);
    // Read back from the value instead of taken from the argument, so that the comparison uses the
    // state the value really has.
    const bool after = held.IsSpecified();
    if (before != after || (oldCountsUnspecified || !before) != (newCountsUnspecified || !after)) {
        CollectTimeZoneRelatedAttributes(state, setting, &target);
        state.RecordValueChanged(setting);
    }
}

// Gathers what AssignTimeZoneOffsetToImportedDateTimeAttributes needs at the end. It keeps the
// attribute and not its value, since a later import may replace the value inside the same
// attribute. Dates count at any depth and are listed once, while the offset counts at the top
// level only, and the last one seen is used.
bool AttributeTranslator::CollectTimeZoneRelatedAttributes(SingleSettingsImportState& state,
                                                           const SettingIdWithContext& setting, Attribute* attribute)
{
    if (!attribute || !attribute->GetValuePtr())
        return false;
    if (attribute->GetValue().GetAttributeValueType() == AVK::AVTE_DATETIME) {
        std::vector<Attribute*>& dates = state.GetDateTimeAttributes();
        for (Attribute* known : dates)
            if (known == attribute)
                return true;
        dates.push_back(attribute);
        return true;
    }
    if (IsTopLevelTimeZoneOffset(setting)) {
        state.SetTimeZoneAttribute(attribute);
        return true;
    }
    return false;
}

// Unspecifies the parents that are still in the map from the preparation. Has to run before
// FinishImport, because the walk over their content can add marks to the prepared values.
void AttributeTranslator::UnspecifyTheseParents(SourceOfTranslatorDataEnum source,
                                                ImportListOfValuesActionEnum action,
                                                SingleSettingsImportState& state)
{
    const AttributeFilter& filter = state.GetFilter();
    for (auto& [setting, list] : state.GetParentMap()) {
        // Skips a parent that is already unspecified itself or that the destination does not
        // regard as specified, so no change is recorded for it.
        if (!list || !list->IsSpecified() || !state.GetDestination().IsSpecified(*setting))
            continue;
        list->SetIsSpecified(false);
        // The last argument limits the walk to the content. This also keeps the walk from adding
        // to the parent map, which is being iterated here.
        if (filter.IsManagedAndContextParent(*setting))
            PrepareAttributeListForImport(filter, source, action, state, *setting, *list, false, true);
        state.RecordValueChanged(*setting);
    }
    // The map holds plain pointers to lists in the destination, which must not be used after this
    // pass.
    state.GetParentMap().clear();
}

void AttributeTranslator::UseSupportedFeatureNotificationManagerToAddNotifications(const AttributeFilter& filter,
                                                                                   SingleSettingsImportState& state)
{
    SupportedFeatureNotificationManager* manager =
        state.GetDestination().GetSettingsContext().GetSupportedFeatureNotificationManager();
    if (!manager)
        return;
    const TranslatorSupportedFeatureFilter supported(filter);
    ProcessParticipatingParentLists(*manager, supported, filter, state, state.GetRootContext(),
                                    state.IsRootUnspecified(), state.GetListToPrepare(), false);
}

// Goes down through the nested lists and lets the manager collect changed settings from them. An
// unspecified list makes everything below it count as unspecified, and a list the filter refuses
// ends the descent there.
void AttributeTranslator::ProcessParticipatingParentLists(SupportedFeatureNotificationManager& manager,
                                                          const SupportedFeatureFilter& supported,
                                                          const AttributeFilter& filter,
                                                          SingleSettingsImportState& state,
                                                          const SettingIdWithContext& setting,
                                                          bool parentUnspecified, const ListValue& list,
                                                          bool alreadyCollected)
{
    const bool unspecified = parentUnspecified || !list.IsSpecified();
    if (!filter.IsTakeAll() && !filter.IsIncludedOnImport(setting, true))
        return;
    // Set by the manager and passed down: once a call reports the settings as collected, the lists
    // below are still visited but the manager is not asked about them again.
    bool collected = alreadyCollected;
    if (!alreadyCollected)
        manager.CollectSupportedChildSettings(setting, !unspecified, list, supported, state.ValueChanged(),
                                              collected);
    // The cast serves the shared helper, which takes a mutable list; the items are only read here.
    ForEachItem(const_cast<ListValue&>(list), [&](Attribute& item) {
        AttributeValue* value = item.GetValuePtr();
        if (!value || !value->IsList())
            return;
        std::unique_ptr<SettingIdWithContext> child =
            GetUpdatedContextForAttribute(setting, item.GetAttributeId(), true, false);
        if (child)
            ProcessParticipatingParentLists(manager, supported, filter, state, *child, unspecified,
                                            value->GetListValue(), collected);
    });
}

// Completes the set of changed values in one of two ways. With a supported-feature notification
// manager, nothing was recorded during the import, and the manager collects it all now. Without
// one, the values that the preparation unspecified and the import did not bring back are added to
// what was recorded. The check for live entries avoids creating an empty change set.
void AttributeTranslator::FinishImport(SingleSettingsImportState& state)
{
    if (state.HasSupportedFeatureNotificationManager())
        UseSupportedFeatureNotificationManagerToAddNotifications(state.GetFilter(), state);
    else if (state.UnspecifiedByPreparation().HasLiveEntries())
        state.UnspecifiedByPreparation().InsertIdsInto(state.ValueChanged());
}
