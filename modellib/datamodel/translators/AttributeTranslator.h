#pragma once
// The translator framework: every move of settings between a Settings
// instance and another form goes through it.
//
// AttributeTransformer turns what an operation did to a Settings instance
// into change notifications. AttributeTranslator adds import: it owns the
// filter that decides which settings take part, prepares the destination
// (every included scalar is unspecified, included lists of values are
// emptied under REPLACE, managed context parents are reset to their
// defaults), offers the steps that put one imported attribute in place,
// unspecifies the parents the source left out and reports everything as
// one bundle.
//
// One import:
//   1. CreateImportState(filter clone);
//   2. PrepareDestinationForImport;
//   3. the translator reads its source, with ImportNewAttribute,
//      ProcessListValueSpecifiedState and GetOrCreateChildAttributeList;
//   4. UnspecifyTheseParents;
//   5. FinishImport (supported-feature notifications or the settings that
//      preparation unspecified);
//   6. ReportImportChanges.
//
// THREADING: the thread that owns the destination, inside its transaction.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"

class Attribute;
class AttributeValue;
class ListOfAttributes;
class ListValue;
class Settings;
class SettingsContext;
class AttributeTranslator;

// Calls f with each attribute of the list, in the order of its iterator, read
// from the list's own table (no iterator object is made); the items of a
// list of values are read by position, so that the walk sees the list's
// size after every step as the iterator does.
template <class List, class F>
void ForEachAttributeOf(List& list, F&& f)
{
    if (list.GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES) {
        for (const auto& entry : static_cast<const ListOfAttributes&>(list).GetTable())
            if (entry.second)
                f(*entry.second);
        return;
    }
    if (list.GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFVALUES) {
        const std::vector<ListValue::AttributePtr>& items = static_cast<const ListOfValues&>(list).GetItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                f(*items[i]);
        return;
    }
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it))
        if (auto* attribute = list.GetAttributeAtIterator(*it))
            f(*attribute);
}

// The bookkeeping of one import; the kinds of translator that import into
// one Settings instance use SingleSettingsImportState.
class ImportState {
public:
    virtual ~ImportState() = default;

protected:
    ImportState() = default;
};

// What the supported-feature notification manager asks of a translator's filter.
class TranslatorSupportedFeatureFilter : public SupportedFeatureFilter {
public:
    explicit TranslatorSupportedFeatureFilter(const AttributeFilter& filter) noexcept : m_rFilter(filter) {}
    bool IsIncludeAll() const override;
    bool Accepts(const SettingIdWithContext& setting, bool notAParentFeature) const override;

private:
    const AttributeFilter& m_rFilter;
};

// The scalar values that preparation made unspecified, found again by
// where they are held (and their setting's id, which the import compares
// on a hit and reports for those left unspecified at the end). The ids are
// kept in the entries themselves; an import finds its values in about the
// order preparation listed them, so a look-up starts after the last hit.
// Larger sets are found through an index by address.
class PreparedValues {
public:
    // Lists the value under the setting's id; nothing when it is listed already.
    void Insert(const AttributeValue* value, const SettingIdWithContext& setting);
    // Forgets the value held there for this setting; true when preparation
    // had unspecified it.
    bool Remove(const AttributeValue* value, const SettingIdWithContext& setting);
    // The ids of the values still held, inserted into the set.
    void InsertIdsInto(SetOfSettingIds& set) const;
    bool HasLiveEntries() const noexcept { return m_uLive != 0; }

private:
    // Entries looked up by a walk over them up to this many.
    static constexpr size_t kuWalkedEntries = 32;
    static constexpr size_t kNoEntry = static_cast<size_t>(-1);
    struct Entry {
        const AttributeValue* value = nullptr;  // null once removed
        FeatureIdWithContext feature;           // a feature id, held here
        std::unique_ptr<SettingIdWithContext> other;
        const SettingIdWithContext& Id() const noexcept
        {
            if (other)
                return *other;
            return feature;
        }
    };
    // The position of the value's live entry; npos when none.
    size_t Find(const AttributeValue* value) const;
    std::vector<Entry> m_vEntries;
    std::unordered_map<const AttributeValue*, size_t> m_oIndex;
    mutable size_t m_uNext = 0;
    size_t m_uLive = 0;
};

class SingleSettingsImportState : public ImportState {
public:
    using ChangeMap = IListOfFeaturesNotifier::ChangeMap;
    using ParentMap = std::map<SharedPtr<SettingIdWithContext>, ListValue*, SettingIdWithContextLessThanComparator>;

    // Into the whole destination (root context: the job level).
    SingleSettingsImportState(AttributeTranslator* translator, std::unique_ptr<AttributeFilter> filter,
                              Settings& destination, ListOfAttributes& root, ListValue& listToPrepare);
    // The same, reading the caller's filter in place (the caller keeps it,
    // unchanged, until the state is gone).
    SingleSettingsImportState(AttributeTranslator* translator, const AttributeFilter& filter, Settings& destination,
                              ListOfAttributes& root, ListValue& listToPrepare);
    // Into the content of one setting of the destination.
    SingleSettingsImportState(AttributeTranslator* translator, std::unique_ptr<AttributeFilter> filter,
                              Settings& destination, ListOfAttributes& root, ListValue& listToPrepare,
                              const SettingIdWithContext& rootContext, bool rootUnspecified);
    ~SingleSettingsImportState() override;
    SingleSettingsImportState(const SingleSettingsImportState&) = delete;
    SingleSettingsImportState& operator=(const SingleSettingsImportState&) = delete;

    const AttributeFilter& GetFilter() const noexcept { return *m_pFilterInUse; }
    AttributeTranslator* GetTranslator() const noexcept { return m_pTranslator; }
    Settings& GetDestination() const noexcept { return m_rDestination; }
    ListOfAttributes& GetRoot() const noexcept { return m_rRoot; }
    ListValue& GetListToPrepare() const noexcept { return m_rListToPrepare; }
    const SettingIdWithContext& GetRootContext() const noexcept { return *m_pRootContext; }
    bool IsRootUnspecified() const noexcept { return m_bRootUnspecified; }

    // The six sets of changed settings.
    SetOfSettingIds& ValueChanged() { return m_oChanges[FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)]; }
    SetOfSettingIds& Imported() { return m_oChanges[FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED)]; }
    SetOfSettingIds& ParentSpecified()
    {
        return m_oChanges[FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED)];
    }
    ChangeMap& GetChanges() noexcept { return m_oChanges; }
    PreparedValues& UnspecifiedByPreparation() noexcept { return m_oUnspecifiedByPreparation; }
    ParentMap& GetParentMap() noexcept { return m_oParentMap; }
    ListOfFeaturesSetCache& GetOriginalFeatureLists() noexcept { return m_oOriginalFeatureLists; }
    ListOfFeaturesSetCache& GetNewFeatureLists() noexcept { return m_oNewFeatureLists; }
    // The set is made when first used (most imports add no feature).
    SharedFeatureIdSet& GetNewFeatures()
    {
        if (!m_oNewFeatures)
            m_oNewFeatures.emplace();
        return *m_oNewFeatures;
    }
    bool HasNewFeatures() const noexcept { return m_oNewFeatures && !m_oNewFeatures->IsEmpty(); }
    Attribute* GetTimeZoneAttribute() const noexcept { return m_pTimeZone; }
    void SetTimeZoneAttribute(Attribute* attribute) noexcept { m_pTimeZone = attribute; }
    std::vector<Attribute*>& GetDateTimeAttributes() noexcept { return m_vDateTimes; }

    // The items a REPLACE emptied out of a list of values, kept so that an
    // imported item equal to the one that held its position takes that item
    // back instead of a new one. The list is named by its address only (it
    // is never reached through it): an item is taken back only for an equal
    // value, which gives the list what a new item would.
    void HoldReplacedItems(const ListValue& list, const std::vector<SharedPtr<Attribute>>& items);
    // The held item for this position of the list; null when there is none.
    SharedPtr<Attribute>* GetHeldItem(const ListValue& list, uint32_t position);

    // Whether a change of the setting is recorded: the destination reports
    // notifications, or records changes and the setting is a list of values
    // of a list of attributes.
    bool PassesRecordingTest(const SettingIdWithContext& setting) const;
    // Records the setting in value-changed when the recording test passes
    // and no supported-feature notification manager fills that set.
    void RecordValueChanged(const SettingIdWithContext& setting);
    bool HasSupportedFeatureNotificationManager() const;

private:
    std::unique_ptr<AttributeFilter> m_pFilter;  // null when the caller's filter is read
    const AttributeFilter* m_pFilterInUse;
    TranslatorSupportedFeatureFilter m_oSupportedFilter;
    AttributeTranslator* m_pTranslator;
    ChangeMap m_oChanges;
    PreparedValues m_oUnspecifiedByPreparation;
    ParentMap m_oParentMap;
    // The caches' names are made once for all imports.
    static const CKString& OriginalFeatureListsName();
    static const CKString& NewFeatureListsName();
    ListOfFeaturesSetCache m_oOriginalFeatureLists{OriginalFeatureListsName()};
    ListOfFeaturesSetCache m_oNewFeatureLists{NewFeatureListsName()};
    std::optional<SharedFeatureIdSet> m_oNewFeatures;
    Attribute* m_pTimeZone = nullptr;
    std::vector<Attribute*> m_vDateTimes;
    // Short-lived and small: their storage comes from the thread's pools.
    using HeldItems = std::vector<SharedPtr<Attribute>, PooledAllocator<SharedPtr<Attribute>>>;
    using HeldList = std::pair<const ListValue*, HeldItems>;
    std::vector<HeldList, PooledAllocator<HeldList>> m_vHeldItems;
    size_t m_uLastHeld = 0;
    Settings& m_rDestination;
    ListOfAttributes& m_rRoot;
    std::unique_ptr<SettingIdWithContext> m_pRootContext;
    bool m_bRootUnspecified;
    ListValue& m_rListToPrepare;
};

// The path of one child in a walk: built in place where the translator
// can (no new key per attribute), else the translator's new key.
class ChildContext {
public:
    const SettingIdWithContext* Get() const noexcept { return m_pPath; }
    SettingIdWithContext* GetMutable() const noexcept { return m_pPath; }
    // The path as a key of its own (the key made for the child, or a copy).
    std::unique_ptr<SettingIdWithContext> Take();

private:
    friend class AttributeTranslator;
    FeatureIdWithContext m_oInPlace;
    std::unique_ptr<SettingIdWithContext> m_pOwned;
    SettingIdWithContext* m_pPath = nullptr;
};

class AttributeTransformer {
public:
    virtual ~AttributeTransformer() = default;
    // Turns the state's sets into notifications (single-settings states only).
    virtual void ReportImportChanges(ImportState& state);
    // The same for a state known to be a single-settings one (what the
    // base class's ReportImportChanges does for it).
    void ReportSingleSettingsImportChanges(SingleSettingsImportState& state);

protected:
    using ChangeMap = IListOfFeaturesNotifier::ChangeMap;

    AttributeTransformer() = default;

    static ListOfAttributes& GetListOfAttributesFromSettings(Settings& settings);
    static const ListOfAttributes& GetListOfAttributesFromSettings(const Settings& settings);
    void ReportAllSettingsAffectedByImportOperation(Settings& settings, ChangeMap& changes);
    void ReportSettingsAffectedByOperation(Settings& settings, SetOfSettingIds& valueChanged,
                                           SetOfSettingIds& parentSpecified);
    void RevokeNotificationsForDeletedSettings(Settings& settings, SetOfSettingIds& deleted);
    // Remembers the features a list-of-features capability holds before the
    // import; true when the list is one.
    bool PrepareToImportListOfFeatures(SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                       const ListValue& list);
    void DoPostProcessingForImportOfListOfFeatures(SingleSettingsImportState& state,
                                                   const SettingIdWithContext& setting);
    // Gives every imported date-time the imported time-zone offset
    // (minutes), whichever of the two came first.
    void AssignTimeZoneOffsetToImportedDateTimeAttributes(SingleSettingsImportState& state);

private:
    void ReportSpecificChangeType(Settings& settings, DataModelIds::FeatureChangeEnum kind, ChangeMap& changes);
};

class AttributeTranslator : public AttributeTransformer {
public:
    // Where imported data comes from.
    enum SourceOfTranslatorDataEnum : int32_t {
        E_INTERNAL_DATA_CURRENT_VERSION = 5,
        E_EXTERNAL_DATA_MAY_BE_OLD_VERSION = 6,
    };
    // How a destination list of values takes the imported items.
    enum ImportListOfValuesActionEnum : int32_t {
        E_ACTION_REPLACE = 1,
        E_ACTION_ADD = 2,
        E_ACTION_MERGE = 3,
    };

    static CKString GetDebugDisplayString(SourceOfTranslatorDataEnum source);
    static CKString GetDebugDisplayString(ImportListOfValuesActionEnum action);

    static void SetupBeforeTranslatorImport(Settings& destination, const SupportedFeatureFilter& filter);
    static void CleanUpAfterTranslatorImport(Settings& destination, const SupportedFeatureFilter& filter);

    const AttributeFilter& GetFilter() const noexcept { return *m_pFilter; }

protected:
    explicit AttributeTranslator(std::unique_ptr<AttributeFilter> filter);

    virtual std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) = 0;
    // The path of a child attribute under a parent path; empty when it has
    // no place in the destination.
    virtual std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                                const AttributeId& id, bool,
                                                                                bool) = 0;
    // The same path (CPSS contexts mapped) built in `out` without a new
    // key; false when the translator has no such form for this child.
    virtual bool GetUpdatedContextForAttributeInto(const SettingIdWithContext&, const AttributeId&,
                                                   FeatureIdWithContext&)
    {
        return false;
    }
    // The same path built on `key` itself: the child's entries are
    // appended to it (the caller cuts them off again); false, with the key
    // left as it was, when the translator has no such form for this child.
    virtual bool PushChildContext(SettingIdWithContext&, const AttributeId&) { return false; }
    // The child's path (CPSS contexts mapped) held by `path`; null when it
    // has no place in the destination.
    const SettingIdWithContext* GetChildContext(const SettingIdWithContext& parent, const AttributeId& id,
                                                ChildContext& path);
    virtual void PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                             ImportState& state);

    void PrepareAttributeListForImport(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                                       ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                       const SettingIdWithContext& setting, ListValue& list, bool parentReset,
                                       bool contentOnly);
    void PrepareToReplaceListOfValues(SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                      ListValue& list, bool isListOfFeatures);
    void ProcessListValueSpecifiedState(SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                        ListValue& list, bool specified, bool oldCountsUnspecified,
                                        bool newCountsUnspecified, bool& wasUnspecified, bool& isUnspecified);
    // The child list of parent with this id (found: it existed); a new
    // list (owned by the answer) when none exists and create is set. A
    // one-item source list merges into a one-item list of values.
    // The child list of parent with this id that GetOrCreateChildAttributeList
    // finds; null when there is none.
    static ListValue* FindChildAttributeList(ListValue& parent, uint32_t itemCountBefore, const AttributeId& id,
                                             ImportListOfValuesActionEnum action, bool singleSourceItem);
    SharedPtr<ListValue> GetOrCreateChildAttributeList(ListValue& parent, uint32_t itemCountBefore,
                                                       const AttributeId& id, AttributeValue::AttributeValueEnum kind,
                                                       ImportListOfValuesActionEnum action, bool singleSourceItem,
                                                       bool& found, bool create);
    // Puts one imported attribute into parentList; true when an item was
    // added to a list of values.
    bool ImportNewAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                            const SettingIdWithContext& parent, ListValue& parentList,
                            const SettingIdWithContext& setting, bool oldCountsUnspecified,
                            bool newCountsUnspecified, bool isListOfFeatures, std::unique_ptr<AttributeId> id,
                            std::unique_ptr<AttributeValue> value);
    // The REPLACE of a list of values put back the item it had emptied out
    // at this position (its value equals the imported one, specified flag
    // included): the same checks and bookkeeping as ImportNewAttribute's
    // for a new item. True when the item was added.
    bool ImportHeldListItem(SingleSettingsImportState& state, const SettingIdWithContext& parent, ListValue& list,
                            const SettingIdWithContext& setting, bool isListOfFeatures,
                            const SharedPtr<Attribute>& item);
    // The imported value of a collection member equals the held one but for
    // its specified flag: the held value takes the imported flag in place,
    // with the same bookkeeping as ImportNewAttribute's replacement.
    void ImportSpecifiedStateOfHeldValue(SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                         Attribute& target, bool specified, bool oldCountsUnspecified,
                                         bool newCountsUnspecified);
    // The parents that preparation listed and the source did not mention
    // become unspecified with their content.
    void UnspecifyTheseParents(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                               SingleSettingsImportState& state);
    void UseSupportedFeatureNotificationManagerToAddNotifications(const AttributeFilter& filter,
                                                                  SingleSettingsImportState& state);
    // Step 5 of an import.
    void FinishImport(SingleSettingsImportState& state);
    // Preparation of one member of a list on the walk's key `parent`.
    void PrepareInstanceOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                              ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                              SettingIdWithContext& parent, Attribute& attribute, bool parentReset, bool contentOnly);
    // Its step once the member's key `setting` is made (a scalar that
    // stays as it is, unspecified or under a reset parent, is not brought
    // here). `included`: the filter already took the key for a value of
    // this kind (list or not).
    void PrepareValueOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                           ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                           SettingIdWithContext& setting, AttributeValue& value, bool parentReset, bool contentOnly,
                           bool included);
    // Lists a date-time attribute, or the time zone, for FinishImport.
    bool CollectTimeZoneRelatedAttributes(SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                          Attribute* attribute);

private:
    // The walks of preparation: `setting` (`parent`) is the walk's key, with
    // each child's entries appended while the child is prepared.
    void PrepareListOnKey(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                          ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                          SettingIdWithContext& setting, ListValue& list, bool parentReset, bool contentOnly);
    void ProcessParticipatingParentLists(SupportedFeatureNotificationManager& manager,
                                         const SupportedFeatureFilter& supported, const AttributeFilter& filter,
                                         SingleSettingsImportState& state, const SettingIdWithContext& setting,
                                         bool parentUnspecified, const ListValue& list, bool alreadyCollected);

    std::unique_ptr<AttributeFilter> m_pFilter;
};
