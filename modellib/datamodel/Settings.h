#pragma once
// Settings: the value store of one settings instance (the current
// settings, the default settings, the capabilities, temporary settings).
//
// Every setting is an Attribute in one tree of list values below the root
// attribute (feature 2, a ListOfAttributes). A setting is named by its key
// (SettingIdWithContext): the chain of context settings, each a collection
// or a list of values, ends in the setting and optionally in the item of a
// list that it picks. The store finds and creates the lists on that chain,
// stores, replaces, merges and deletes values, and reports every change to
// the notification manager of its own context.
//
// Value states, as every typed getter answers them:
//   1 specified: present, of the kind asked, specified, and no list on the
//     way from the root is unspecified;
//   2 present but unspecified: present and of the kind asked, but the value
//     or a list above it is unspecified;
//   3 absent, or a value of another kind.
// Out parameters are written only for 1 and 2.
//
// Changes. The store never opens or closes a transaction: callers open one
// before they call a setter (on the current settings). Every change runs
// through the attributes and values, which bracket it with BeginChange and
// EndChange of their parent transactor, so transactions see it. A value
// that does not fit the setting (wrong kind, an option of another feature)
// is dropped without a report; list setters answer false then.
//
// THREADING: the thread that built the data model.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/SettingsReferences.h"

class AttributeFilter;

// Orders values by AttributeValue::LessThan (the list sorts use it).
class AttributeValueLessComparison {
public:
    virtual ~AttributeValueLessComparison() = default;
    bool operator()(const AttributeValue& a, const AttributeValue& b) const { return a.LessThan(b); }
};

// Shared values ordered by LessThan: equal values are kept once.
struct SharedAttributeValueLess {
    bool operator()(const SharedPtr<AttributeValue>& a, const SharedPtr<AttributeValue>& b) const
    {
        return a->LessThan(*b);
    }
};
using SetOfAttributeValues = std::set<SharedPtr<AttributeValue>, SharedAttributeValueLess>;

class Settings {
public:
    // Answers of the typed getters.
    enum ValueStateEnum : int {
        E_SPECIFIED = 1,
        E_PRESENT_BUT_UNSPECIFIED = 2,
        E_ABSENT = 3,
    };

    using ItemIdPtr = SharedPtr<ListOfValuesItemId>;
    using FeatureIdVector = std::vector<SharedPtr<FeatureId>>;
    using ItemMove = std::pair<ListOfValuesItemId, ListOfValuesItemId>;

    // An empty tree below a specified root collection.
    explicit Settings(const SettingsContext& context);
    // The context, the whole tree and the caches.
    Settings(const Settings& other);
    // Keeps this instance's context and root; imports the other's settings,
    // so that this instance's notification manager reports the changes.
    Settings& operator=(const Settings& other);
    ~Settings();

    SettingsContext& GetSettingsContext() noexcept { return m_oContext; }
    const SettingsContext& GetSettingsContext() const noexcept { return m_oContext; }
    SettingsNotificationManager& GetSettingsNotificationManager() noexcept { return m_oContext; }
    const SettingsInstanceId& GetSettingsInstanceId() const noexcept { return m_oContext.GetSettingsInstanceIdRef(); }
    // The cached feature sets of the list-of-features settings.
    ListOfFeaturesSetCache& GetFeatureListCaches() const noexcept { return m_oFeatureListCaches; }

    // ---- typed getters (1, 2 or 3) -------------------------------------------
    int GetOptionValue(const SettingIdWithContext& id, ValueId& value) const;
    // A clone of the option's id, empty for 3.
    std::unique_ptr<AttributeId> GetOptionAttributeId(const SettingIdWithContext& id, int& code) const;
    int GetIntegerValue(const SettingIdWithContext& id, int32_t& value) const;
    int GetDimensionValue(const SettingIdWithContext& id, Dimension& value) const;
    int GetStringValue(const SettingIdWithContext& id, CKString& value) const;
    int GetBooleanValue(const SettingIdWithContext& id, bool& value) const;
    int GetRangeValue(const SettingIdWithContext& id, int32_t& lower, int32_t& upper) const;
    int GetRangeOfDimensionValue(const SettingIdWithContext& id, Dimension& lower, Dimension& upper) const;
    int GetResolutionValue(const SettingIdWithContext& id, int32_t& crossFeed, int32_t& feed,
                           ResolutionValue::UnitsEnum& units) const;
    int GetBytesValue(const SettingIdWithContext& id, ByteBuffer& value) const;
    int GetDateTimeValue(const SettingIdWithContext& id, UtcTime& value) const;
    int GetResolutionValues(const SettingIdWithContext& id, std::vector<Resolution>& values) const;
    int GetStringValues(const SettingIdWithContext& id, std::vector<CKString>& values) const;
    int GetRangeOfIntegerValues(const SettingIdWithContext& id, std::vector<RangeOfInteger>& values) const;
    ListOfFeaturesSettingsReference GetListOfFeaturesValue(const SettingIdWithContext& id, int& code) const;
    // GetListOfFeaturesValue into `out` when the list is held; an absent one
    // (E_ABSENT) leaves `out` as it was, and no view of it is made.
    int ReadListOfFeaturesValue(const SettingIdWithContext& id, ListOfFeaturesSettingsReference& out) const;
    ListOfValuesSettingsReference GetListOfValuesReference(const SettingIdWithContext& id, int& code) const;
    int GetVectorOfValues(const SettingIdWithContext& id, std::vector<ValueId>& values) const;

    // ---- other queries ---------------------------------------------------------
    bool IsSpecified(const SettingIdWithContext& id) const;
    // The held value's own specified state: E_SPECIFIED or
    // E_PRESENT_BUT_UNSPECIFIED for a value present below specified lists
    // only, E_ABSENT for one absent or below an unspecified list. E_SPECIFIED
    // exactly when IsSpecified answers true; with 1 or 2, SetIsSpecified to
    // that same state changes nothing and makes at most the deferred report
    // that MayReportDeferredValueChange announces.
    int GetHeldSpecifiedState(const SettingIdWithContext& id) const;
    // A value is held whose own specified state is the one given (the lists
    // above it whatever they are): SetIsSpecified to it changes nothing.
    bool HoldsOwnSpecifiedState(const SettingIdWithContext& id, bool specified) const;
    // A write that changes nothing may still report a deferred value change
    // (no deferral open, and value changes wait).
    bool MayReportDeferredValueChange() const;
    uint32_t GetNumberOfListItems(const SettingIdWithContext& id) const;
    void GetChildSettingIds(const SettingIdWithContext& id, std::vector<SharedPtr<SettingIdWithContext>>& ids) const;
    std::unique_ptr<AttributeValue> GetAttributeValueCopy(const SettingIdWithContext& id, int& code) const;
    bool AreValuesTheSameExceptFor(const SettingIdWithContext& a, const SettingIdWithContext& b,
                                   const FeatureIdVector& ignoredMembers) const;
    bool AreValuesTheSame(const SettingIdWithContext& a, const SettingIdWithContext& b) const;
    ListOfAttributes& GetRootListOfAttributes() noexcept;
    const ListOfAttributes& GetRootListOfAttributes() const noexcept;
    // The id of every attribute of the list (and of the lists inside it) below parent.
    void CollectSettingIds(const SettingIdWithContext& parent, const ListValue& list, SetOfSettingIds& ids) const;
    // Copies of the specified values stored for the id, every item of a
    // list of values on the way taken.
    void CollectValuesPresent(const SettingIdWithContext& id, SetOfAttributeValues& values) const;
    // The specified status-feature members of a specified collection.
    void ForEachCollectionMember(const SettingIdWithContext& id, FeatureIdSharedPtrSet& members) const;

    // ---- setters ---------------------------------------------------------------
    void SetValue(const SettingIdWithContext& id, std::unique_ptr<AttributeValue> value);
    void SetOptionValue(const SettingIdWithContext& id, const ValueId& value, bool specified);
    void SetIntegerValue(const SettingIdWithContext& id, int32_t value);
    void SetDimensionValue(const SettingIdWithContext& id, const Dimension& value);
    void SetStringValue(const SettingIdWithContext& id, const CKString& value);
    void SetBooleanValue(const SettingIdWithContext& id, bool value);
    void SetRangeValue(const SettingIdWithContext& id, int32_t lower, int32_t upper);
    void SetRangeOfDimensionValue(const SettingIdWithContext& id, const Dimension& lower, const Dimension& upper);
    void SetResolutionValue(const SettingIdWithContext& id, int32_t crossFeed, int32_t feed,
                            ResolutionValue::UnitsEnum units);
    void SetBytesValue(const SettingIdWithContext& id, const ByteBuffer& value);
    void SetDateTimeValue(const SettingIdWithContext& id, const UtcTime& value);
    void SetIsSpecified(const SettingIdWithContext& id, bool specified);
    // The name the translators and rule sets use for SetIsSpecified: the
    // setting keeps (or, made specified without a value, gets its default)
    // and only its specified state changes.
    void RemoveValue(const SettingIdWithContext& id, bool specified) { SetIsSpecified(id, specified); }

    bool SetOptionsList(const SettingIdWithContext& id, const std::vector<ValueId>& values);
    bool SetResolutionsList(const SettingIdWithContext& id, const std::vector<Resolution>& values);
    bool SetRangesList(const SettingIdWithContext& id, const std::vector<RangeOfInteger>& values);
    bool MergeOptionsList(const SettingIdWithContext& id, const std::vector<ValueId>& values);
    bool MergeResolutionsList(const SettingIdWithContext& id, const std::vector<Resolution>& values);
    bool MergeRangesList(const SettingIdWithContext& id, const std::vector<RangeOfInteger>& values);
    bool SetListOfValues(const SettingIdWithContext& id, std::vector<SharedPtr<AttributeValue>>& values, bool merge,
                         const bool* specified);

    bool SetListOfFeatures(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features);
    bool SetListOfFeaturesFromVector(const SettingIdWithContext& id, const std::vector<FeatureId>& features);
    // held: the setting's list of values as GetContainingListOfValues has
    // just found it, written without a second walk to it.
    bool MergeListOfFeatures(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features,
                             const ListOfValues* held = nullptr);
    bool MergeListOfFeaturesFromVector(const SettingIdWithContext& id, const std::vector<FeatureId>& features);
    bool SetListOfFeaturesHelper(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features, bool merge,
                                 const bool* specified, ListOfValues* found = nullptr);
    bool RemoveFeatureFromListOfFeatures(const SettingIdWithContext& id, const FeatureId& feature,
                                         ListOfFeaturesSettingsReference& reference);

    // The deleters answer whether the list lost items; SwapListItems whether
    // two different items changed places (a swap of an item with itself is
    // reported all the same).
    bool DeleteListItem(const SettingIdWithContext& itemId);
    bool DeleteListItems(const SettingIdWithContext& id, const std::vector<ListOfValuesItemId>& items);
    bool DeleteAllListItems(const SettingIdWithContext& id);
    bool SwapListItems(const SettingIdWithContext& id, const ListOfValuesItemId& a, const ListOfValuesItemId& b);

    // ---- copying, intersecting -------------------------------------------------
    void SetValueOrClear(std::unique_ptr<AttributeValue> value, const SettingIdWithContext& id, bool keepUnspecified);
    void SetValueFromCopy(const SettingIdWithContext& id, const AttributeValue& value);
    void CopyValueFrom(const Settings& source, const SettingIdWithContext& sourceId,
                       const SettingIdWithContext& targetId, bool keepUnspecified);
    void CopyValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId);
    void CopySpecifiedValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId,
                            const FeatureIdVector& members);
    void CopyCollectionValue(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId,
                             const FeatureIdVector* members);
    void IntersectValueWith(const SettingIdWithContext& sourceId, const SettingIdWithContext& targetId);

    // Puts the root attribute (and so the whole tree) under a parent transactor.
    void SetParentTransactor(Transactor* parent);

    // A list changed other than through the list-of-features writers: its
    // cached feature set, if any, is read from the list again when next asked.
    void ForgetFeatureSetOf(const SettingIdWithContext& listId)
    {
        if (m_oFeatureListCaches.GetSize() != 0)
            m_oFeatureListCaches.RemoveEntry(listId);
    }

    // ---- reports (gated by the notification manager's state) -------------------
    void ReportValueChanged(const SettingIdWithContext& id);
    void ReportValuesChanged(const SetOfSettingIds& ids);
    void ReportListItemsDeleted(const SettingIdWithContext& listId, const std::vector<ListOfValuesItemId>& items,
                                uint32_t oldCount);
    void ReportAllListItemsDeleted(const SettingIdWithContext& listId, uint32_t oldCount);
    void ReportListItemsReordered(const SettingIdWithContext& listId, const std::vector<ItemMove>& moves);
    void ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(const SettingIdWithContext& parentId,
                                                                              ListValue& list, bool forceParentReport,
                                                                              bool reportParentCreated);

    // The key of an item of a list setting; empty when none can be formed.
    std::unique_ptr<SettingIdWithContext> CreateChildSettingId(const SettingIdWithContext& parentId,
                                                               const AttributeId& child, bool mapCpssContext) const;
    // The same key built in `out`, for a feature key and a child feature or
    // item (the walks of the translators); false, out untouched, otherwise.
    bool CreateChildSettingIdInto(const SettingIdWithContext& parentId, const AttributeId& child, bool mapCpssContext,
                                  FeatureIdWithContext& out) const;
    // The same entries appended to `key` itself (a walk that cuts the key
    // back to its mark afterwards); false, key untouched, otherwise.
    bool PushChildSettingId(SettingIdWithContext& key, const AttributeId& child, bool mapCpssContext) const;
    // The default of a setting (provider first, else a fresh value).
    std::unique_ptr<AttributeValue> GetDefaultValueFromProvider(const SettingIdWithContext& id, const SettingId& setting,
                                                                const ItemIdPtr& item, bool listWanted) const;
    // A capability of unique syntax 11, syntax option, CPSS syntax 419 and
    // type supported, required or user-definable features.
    static bool IsListOfFeaturesCapabilityId(const SettingIdWithContext& id);

    // ---- walks of the tree -----------------------------------------------------
    // The reading walk's answer for a key, made by a caller before a write
    // (the tree unchanged since): the list that holds the setting, or null
    // where a list on the way is missing, the interned item id after the
    // leaf setting and the state of the lists above.
    struct WalkedContainer {
        const ListValue* list = nullptr;
        const ListOfValuesItemId* item = nullptr;
        bool parentUnspecified = false;
    };
    ListValue* FindOrCreateContainingList(ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item,
                                          bool createLast, bool createParents, bool* memberCreated,
                                          bool* parentUnspecified);
    const ListValue* GetContainingList(const ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item,
                                       bool* parentUnspecified) const;
    ListValue* CreateParentLists(ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item, bool createLast,
                                 bool* memberCreated, bool* parentUnspecified);
    const ListOfValues* GetContainingListOfValues(const ListValue& root, const SettingIdWithContext& id,
                                                  ItemIdPtr& item, AttributeValue::AttributeValueEnum kind,
                                                  bool* parentUnspecified) const;
    const Attribute* FindAttribute(const ListValue& root, const SettingIdWithContext& id,
                                   bool* parentUnspecified) const;
    const AttributeValue* FindValue(const ListValue& root, const SettingIdWithContext& id,
                                    bool* parentUnspecified) const;

private:
    // The list of values of a list-of-values setting, created with its
    // parents, given the specified state when one is asked for; changed
    // tells whether that state changed where it shows (under no unspecified
    // parent). Null when the setting holds no list of values.
    ListOfValues* PrepareListOfValuesToSet(const SettingIdWithContext& id, const bool* specified, bool& changed);
    // The list of values (of options) that a settings reference views, and
    // its state in code (E_ABSENT and null when there is none).
    ListOfValues* FindListOfValuesToView(const SettingIdWithContext& id, int& code, bool& parentUnspecified) const;
    // The write of a scalar where the setting holds a scalar already; false,
    // nothing done, where it holds none. A new value replaces the held one
    // (`owned`, when given, is taken), or is copied into it in place where
    // the held value is of its class and held by its attribute alone.
    // walked receives the walk's answer where it answers false.
    bool SetHeldScalar(const SettingIdWithContext& id, const SettingId& setting, const AttributeValue& value,
                       std::unique_ptr<AttributeValue>* owned, WalkedContainer& walked);
    // SetValue of a copy of a scalar that is no option.
    void SetScalarValue(const SettingIdWithContext& id, const AttributeValue& value);
    // walked, when given, is the reading walk of the key just made: the
    // write's creating walk starts from it instead of walking again.
    void SetValueHelper(const SettingIdWithContext& id, std::unique_ptr<AttributeValue> value,
                        const bool* specifiedRequest, bool anySyntax, bool onlySpecified,
                        const FeatureIdVector* members, const WalkedContainer* walked = nullptr);
    // leaf, when given, is the key's leaf setting (id.GetSetting()) as the
    // walk found it.
    const AttributeValue* FindValueInList(const ListValue& list, const SettingIdWithContext& id,
                                          const ListOfValuesItemId* item, const SettingId* leaf = nullptr) const;
    // The list that holds the setting, found without creating anything (the
    // walk of GetContainingList); leafItem receives the interned item id
    // that follows the leaf setting (null when none does), itemCopy, when
    // given, a copy of it. leafSetting, when given, receives the key's leaf
    // setting (the entry id.GetSetting() answers) where the walk looked it
    // up, null otherwise (a root-feature leaf, a key without a setting).
    const ListValue* WalkToContainingList(const ListValue& root, const SettingIdWithContext& id,
                                          const ListOfValuesItemId*& leafItem, ItemIdPtr* itemCopy,
                                          bool& parentUnspecified, const SettingId** leafSetting = nullptr) const;
    // The walk's one level for a key of one entry that is the setting given
    // (the key's own leaf setting), other than the root feature.
    const ListValue* ContainingListOfOuterSetting(const ListValue& root, const SettingId& setting,
                                                  bool& parentUnspecified) const;
    void CollectChildChanges(const SettingIdWithContext& parentId, const ListValue& list, const AttributeFilter* filter,
                             bool parentUnspecified, SetOfSettingIds& valueChanged, SetOfSettingIds& parentSpecified,
                             bool skipSupported);
    void CollectMatchingValues(const ListValue& list, const SettingIdWithContext& id, uint32_t index,
                               SetOfAttributeValues& values) const;
    std::unique_ptr<AttributeFilter> CreateFilter(bool custom) const;
    ListOfValues* GetContainingListOfValuesForChange(const SettingIdWithContext& id, ItemIdPtr& item);
    void ReportDeferredOrUnchanged(const SettingIdWithContext& id, bool& changed);
    template <class V>
    int FindTyped(const SettingIdWithContext& id, const V*& value) const;
    template <class V, class T>
    int GetTypedValue(const SettingIdWithContext& id, T& value) const;
    template <class V, class T>
    int GetTypedBounds(const SettingIdWithContext& id, T& lower, T& upper) const;
    template <class V, class T>
    int GetListItems(const SettingIdWithContext& id, AttributeValue::AttributeValueEnum kind,
                     std::vector<T>& values) const;

    SettingsContext m_oContext;
    std::unique_ptr<Attribute> m_pRoot;
    mutable ListOfFeaturesSetCache m_oFeatureListCaches;
};
