// The settings store: storing, replacing, merging and deleting values.

#include <optional>

#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/SettingsKeys.h"
#include "toolbox/core/KovraException.h"

namespace {

using AVK = AttributeValueKinds;
using SettingsKeys::LeafIsItem;
using SettingsKeys::WithoutTrailingItem;

// True for an option value whose held id is a ValueId equal to VALUE_UNSPECIFIED. Both kind checks
// must come before the casts: an option value can hold another kind of id, such as a feature id,
// and that answers false.
bool HoldsUnspecifiedOption(const AttributeValue& value)
{
    if (value.GetAttributeValueType() != AVK::AVTE_OPTION)
        return false;
    const AttributeId& id = static_cast<const OptionValue&>(value).GetValue();
    return id.GetAttributeIdType() == AttributeId::E_VALUE_ID &&
           static_cast<const ValueId&>(id).GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED;
}

// The setting's own attribute id, or the item it names, for a lookup.
const AttributeId& ResolvedSettingIdForLookUp(const SettingId& setting, const ListOfValuesItemId* item)
{
    const AttributeId& own = setting.GetAttributeId();
    if (own.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID && item)
        return *item;
    // The answer is a reference into the setting or to the caller's item, so both must outlive its
    // use. Without an item the setting's own id is used, even when it is an item id.
    return own;
}

// CreateParentLists on the root for a write. Where every list on the way
// is held already, the creating walk would find the same lists, create and
// report nothing and answer the same states: the reading walk (no parent
// keys made) answers then. Anything missing takes the creating walk. A
// reading walk the caller has just made (walked) is not made again.
ListValue* ContainingListForWrite(Settings& settings, const SettingIdWithContext& id, Settings::ItemIdPtr& item,
                                  bool createLast, bool& memberCreated, bool& parentUnspecified,
                                  const Settings::WalkedContainer* walked)
{
    ListOfAttributes& root = settings.GetRootListOfAttributes();
    // A walk handed in that found no list skips the second reading walk and goes straight to
    // CreateParentLists. With createLast false neither shortcut applies.
    if (createLast && walked) {
        if (walked->list) {
            // The caller's ItemIdPtr gets an id object of its own with the same index, because
            // walked only points at the item it found. The else branch clears whatever item was
            // there before.
            if (walked->item)
                item.Reset(new ListOfValuesItemId(walked->item->GetItemIndex()));
            else
                item.Reset();
            parentUnspecified = walked->parentUnspecified;
            return const_cast<ListValue*>(walked->list);
        }
    } else if (createLast) {
        bool unspecified = false;
        // memberCreated is left untouched on both reading paths, so it keeps the false that the
        // caller starts with: nothing was made on the way.
        if (const ListValue* held = settings.GetContainingList(root, id, item, &unspecified)) {
            parentUnspecified = unspecified;
            return const_cast<ListValue*>(held);
        }
    }
    return settings.CreateParentLists(root, id, item, createLast, &memberCreated, &parentUnspecified);
}

} // namespace

// ---------------------------------------------------------------------------
// The general setters

void Settings::ReportDeferredOrUnchanged(const SettingIdWithContext& id, bool& changed)
{
    // Without deferred value changes there is nothing to look up.
    if (changed || !MayReportDeferredValueChange())
        return;
    // An equal value can still owe a report when its change was deferred earlier. Setting changed
    // tells the caller that a report went out, not that the stored value differs.
    if (m_oContext.IsChangeDeferred(id, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED))) {
        ReportValueChanged(id);
        changed = true;
    }
}

// The general write behind the setters. Either value or specifiedRequest must be given: with a
// null value the request is dereferenced below. With anySyntax the value may have any kind the
// setting accepts, otherwise its kind must match exactly. With onlySpecified, unspecified values
// are left out. A non-null walked must come from a walk for this same id with no change to the
// tree since.
void Settings::SetValueHelper(const SettingIdWithContext& id, std::unique_ptr<AttributeValue> value,
                              const bool* specifiedRequest, bool anySyntax, bool onlySpecified,
                              const FeatureIdVector* members, const WalkedContainer* walked)
{
    // 1. The kind must fit the setting.
    const SettingId& setting = id.GetSetting();
    const bool leafIsSetting = !LeafIsItem(id);
    const AVK::AttributeValueEnum syntax = setting.GetSyntax();
    const AVK::AttributeValueEnum uniqueSyntax = setting.GetUniqueSyntax();
    // A key that ends at the setting stands for the whole value, one that ends in an item for a
    // single element. For a list of options, the setting key expects AVTE_LISTOFVALUES and an item
    // key expects AVTE_OPTION.
    const AVK::AttributeValueEnum expected = leafIsSetting ? uniqueSyntax : syntax;
    if (value) {
        const AVK::AttributeValueEnum kind = value->GetAttributeValueType();
        // A kind that does not fit ends the call here, before step 2 can create lists, so a
        // refused value leaves the tree as it was and reports nothing.
        if (anySyntax ? !setting.IsValidSyntax(kind) : kind != expected)
            return;
    }

    // 2. The list that holds the setting.
    const bool createLast =
        anySyntax || specifiedRequest || uniqueSyntax != AVK::AVTE_LISTOFVALUES || !leafIsSetting;
    ItemIdPtr item;
    bool memberCreated = false;
    bool parentUnspecified = false;
    ListValue* list = ContainingListForWrite(*this, id, item, createLast, memberCreated, parentUnspecified, walked);

    // 3. The attribute worked on: the setting's own id, or the item it
    // names, looked up as it is (a copy is made only for a new attribute).
    const AttributeId& named = anySyntax || specifiedRequest ? setting.GetAttributeId() : id.GetLeafAttributeId();
    const AttributeId& resolved = named.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID && item
                                      ? static_cast<const AttributeId&>(*item)
                                      : named;
    // attribute stays null for a request about the specified state, which works on current alone.
    // Replacing a value in step 5 needs the attribute and so tests for it.
    Attribute* attribute = nullptr;
    AttributeValue* current = nullptr;
    if (!anySyntax && specifiedRequest) {
        // FindValueInList on the id resolved above.
        Attribute* found = list->GetAttribute(resolved);
        // A root feature without an attribute of its own falls back to the containing list, so the
        // specified state is then read and set on that list and step 4 is not entered.
        current = found ? found->GetValuePtr() : SettingsKeys::IsRootFeature(setting) ? list : nullptr;
    } else {
        attribute = list->GetAttribute(resolved);
        current = attribute ? attribute->GetValuePtr() : nullptr;
    }
    // The list itself counts as a parent too: if it is unspecified, the value below is treated as
    // having an unspecified parent even when the lists above are specified.
    if (!parentUnspecified)
        parentUnspecified = !list->IsSpecified();

    bool changed = false;
    std::unique_ptr<AttributeValue> pendingList;
    if (!current) {
        // 4. A new attribute.
        if (!m_oContext.MayCreateSettings())
            KOVRA_THROW(ExceptionFeatureNotFound, "");
        // A null value here means that a specified state was asked for something not stored yet.
        // The attribute is then created from the provider's default, and the state asked for is
        // put on that default. Without a default nothing is stored or reported.
        if (!value) {
            // The item a list of values will hold, when the list is the container.
            ItemIdPtr defaultItem = item;
            if (!defaultItem && list->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES &&
                resolved.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                defaultItem.Reset(new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(resolved)));
            value = GetDefaultValueFromProvider(id, setting, defaultItem, true);
            if (!value)
                return;
            value->SetIsSpecified(*specifiedRequest);
        }
        changed = true;
        std::unique_ptr<AttributeValue> toStore;
        // A list is not stored as given. A fresh list of the setting's kind goes into the tree
        // first, and the given one waits in pendingList until step 7 imports its content, so the
        // filter and the importer see it.
        if (value->IsList()) {
            toStore = AttributeValueFactory::CreateAttributeValue(anySyntax ? syntax : expected);
            if (!toStore->IsList()) {
                // A list given for a scalar place: nothing fits.
                return;
            }
            pendingList = std::move(value);
        } else {
            toStore = std::move(value);
        }
        // Where an unspecified value is left out, current stays null, and that also keeps step 7
        // from running.
        if (!onlySpecified || toStore->IsSpecified()) {
            ItemIdPtr specific = item;
            Attribute* added = list->AddAttribute(
                std::make_unique<Attribute>(named.ResolveToSpecificAttributeId(specific), std::move(toStore)));
            // toStore has been moved from, so the value is reached through the stored attribute
            // from here on. Step 7 relies on this pointer.
            current = added->GetValuePtr();
            if (current->IsList())
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(id, current->GetListValue(), true,
                                                                                  true);
            // A new item changes its list as well, so the list is reported under the key without
            // the item. The item's own report follows in step 8.
            if (list->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES)
                ReportValueChanged(*WithoutTrailingItem(id));
        }
    } else if (value) {
        // 5. A new value for an attribute.
        if (current->IsList()) {
            // The list object in the tree is kept and filled by the import in step 7. Only scalar
            // values are exchanged through the attribute.
            pendingList = std::move(value);
        } else if (attribute && !current->IsEqual(*value) && (!onlySpecified || value->IsSpecified())) {
            attribute->SetValue(std::move(value));
            // current is read again because it pointed at the value that has just been replaced.
            current = attribute->GetValuePtr();
            changed = true;
        }
    } else if (current->IsSpecified() != *specifiedRequest) {
        // 6. A change of the specified state only.
        if (*specifiedRequest && HoldsUnspecifiedOption(*current)) {
            if (std::unique_ptr<AttributeValue> defaults = GetDefaultValueFromProvider(id, setting, item, false))
                current->Assign(*defaults);
        }
        // The state is set after the default has been copied, so the request decides the outcome
        // whatever state the default carried.
        current->SetIsSpecified(*specifiedRequest);
        changed = true;
        // Under an unspecified parent the children are not reported here; a specified parent is
        // needed for the change of this list to be passed down.
        if (!parentUnspecified && current->IsList())
            ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(id, current->GetListValue(), false,
                                                                              false);
    }

    // 7. A list value is imported into the list held.
    if (pendingList && current && current->IsList()) {
        // The filter is completely set up before it is moved into the importer below. If
        // CreateFilter gives none, the import runs without a selection.
        std::unique_ptr<AttributeFilter> filter = CreateFilter(members != nullptr);
        if (filter && members)
            if (auto* custom = dynamic_cast<CustomAttributeFilter*>(filter.get())) {
                CustomAttributeFilter::IdVector ids;
                // The selection gets clones, so its ids do not depend on the caller's vector. Null
                // members are skipped. The same ids are set for export and import.
                for (const SharedPtr<FeatureId>& member : *members)
                    if (member)
                        ids.emplace_back(member->Clone().release());
                custom->SetExportSelection(ids, 1, false, 1, false);
                custom->SetImportSelection(ids, 1, false, 1, false);
            }
        if (filter)
            filter->SetUnspecifiedValuesClass(onlySpecified ? AttributeFilter::E_EXCLUDE_UNSPECIFIED
                                                            : AttributeFilter::E_INCLUDE_UNSPECIFIED);
        // The importer starts at this id and writes into the list held in the tree, with
        // parentUnspecified as worked out in steps 2 and 3.
        SettingsImporter importer(std::move(filter), *this, id, parentUnspecified, &current->GetListValue());
        importer.ImportSettings(pendingList->GetListValue(), AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE, onlySpecified);
        // An import counts as a change without comparing the content before and after, so
        // importing the same list again is reported too.
        changed = true;
    }

    // 8. Reports. An item written in a list, or a list imported whole,
    // leaves any cached feature set of that list behind.
    if (changed && m_oFeatureListCaches.GetSize() != 0) {
        if (!leafIsSetting && list->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES)
            ForgetFeatureSetOf(*WithoutTrailingItem(id));
        else if (pendingList)
            ForgetFeatureSetOf(id);
    }
    if (changed)
        ReportValueChanged(id);
    else
        ReportDeferredOrUnchanged(id, changed);
    // Writing an element of a list of scalars is reported twice: first for the item above, then
    // for the whole list. For item 2 of an option list, the second key is the first without its
    // trailing item. This second report is skipped when the walk created the member or when the
    // elements are lists themselves.
    if (changed && !memberCreated && !leafIsSetting && uniqueSyntax == AVK::AVTE_LISTOFVALUES &&
        syntax != AVK::AVTE_LISTOFVALUES && syntax != AVK::AVTE_LISTOFATTRIBUTES)
        ReportValueChanged(*WithoutTrailingItem(id));
}

// Sorts a value by kind before storing it: plain lists go to the list setters, scalars first try
// SetHeldScalar, and the rest goes to SetValueHelper. A null value is ignored.
void Settings::SetValue(const SettingIdWithContext& id, std::unique_ptr<AttributeValue> value)
{
    if (!value)
        return;
    const SettingId& setting = id.GetSetting();
    const AVK::AttributeValueEnum kind = value->GetAttributeValueType();
    if (kind == AVK::AVTE_OPTION) {
        const AttributeId& held = static_cast<const OptionValue&>(*value).GetValue();
        // An option may also hold something other than a ValueId, and then this test does not
        // apply. A ValueId that passes neither association check is dropped without a report.
        if (held.GetAttributeIdType() == AttributeId::E_VALUE_ID) {
            const auto& valueId = static_cast<const ValueId&>(held);
            if (!valueId.IsAssociatedWithAnyFeature() &&
                !valueId.IsAssociatedWithThisFeature(FeatureId(setting.GetFeatureEnum())))
                return;
        }
    }
    const AVK::AttributeValueEnum syntax = setting.GetSyntax();
    if (kind == AVK::AVTE_LISTOFVALUES && syntax != AVK::AVTE_LISTOFVALUES && syntax != AVK::AVTE_LISTOFATTRIBUTES) {
        auto& list = static_cast<ListOfValues&>(*value);
        const Attribute* first = list.GetAttributeByIndexOrNull(0);
        // The first entry decides whether the list holds plain values. An empty list counts as
        // plain and so empties the stored list; a list whose first entry is itself a list goes on
        // to the general setter.
        if (!first || !first->GetValuePtr() || !first->GetValue().IsList()) {
            // The specified state is read before the content is moved out below, and is then
            // passed on separately, since the helpers receive just the values.
            const bool specified = list.IsSpecified();
            if (IsListOfFeaturesCapabilityId(id)) {
                SharedFeatureIdSet features;
                list.MoveFeatureIdsIntoSet(features);
                SetListOfFeaturesHelper(id, features.GetSet(), false, &specified);
            } else {
                std::vector<SharedPtr<AttributeValue>> values;
                list.TakeAllAttributeValues(values);
                SetListOfValues(id, values, false, &specified);
            }
            return;
        }
    }
    if (!value->IsList() && setting.IsValidSyntax(kind)) {
        WalkedContainer walked;
        // SetHeldScalar moves from value only when it answers true. After false the value is still
        // whole and can be passed on, along with the walk already made.
        if (SetHeldScalar(id, setting, *value, &value, walked))
            return;
        SetValueHelper(id, std::move(value), nullptr, true, false, nullptr, &walked);
        return;
    }
    // A scalar of a kind the setting does not accept also arrives here and is refused by the kind
    // check in SetValueHelper. A list of values must match the expected kind exactly.
    SetValueHelper(id, std::move(value), nullptr, kind != AVK::AVTE_LISTOFVALUES, false, nullptr);
}

// True means the call is finished, including the case where the value was equal. False means
// nothing was touched, and walked then holds the result of the walk for SetValueHelper; its list
// is null when the walk found no container. If owned is given, it must point at the same value as
// the value parameter.
bool Settings::SetHeldScalar(const SettingIdWithContext& id, const SettingId& setting, const AttributeValue& value,
                             std::unique_ptr<AttributeValue>* owned, WalkedContainer& walked)
{
    // A scalar held already: one walk finds it. The same value changes
    // nothing; another replaces it as the general setter would, whose
    // creating walk would find every list on the way and create none.
    const ListOfValuesItemId* item = nullptr;
    bool parentUnspecified = false;
    // A key of one setting: its one level, with the setting the caller has
    // (the walk would look the same entry up again).
    const SettingIdWithContext::ComparisonKeyVector& keys = id.GetComparisonKeys();
    const ListValue* list = nullptr;
    // The short path leaves item null, as a key of a single setting names no item. A
    // FEATURE_JOB_LEVEL key is excluded and takes the full walk.
    if (keys.size() == 1 && SettingIdWithContext::IsSettingKey(keys[0]) &&
        !(SettingIdWithContext::IsFeatureKey(keys[0]) &&
          SettingIdWithContext::FeatureOfKey(keys[0]) == DataModelIds::FEATURE_JOB_LEVEL))
        list = ContainingListOfOuterSetting(GetRootListOfAttributes(), setting, parentUnspecified);
    else
        list = WalkToContainingList(GetRootListOfAttributes(), id, item, nullptr, parentUnspecified);
    // The walks hand out const lists, but they belong to this object's own tree and this method
    // may change it, so the const is cast away.
    Attribute* attribute =
        list ? const_cast<ListValue*>(list)->GetAttribute(ResolvedSettingIdForLookUp(setting, item)) : nullptr;
    AttributeValue* held = attribute ? attribute->GetValuePtr() : nullptr;
    // A held list is left to the general setter, which imports into it instead of exchanging it.
    if (!held || held->IsList()) {
        walked.list = list;
        walked.item = item;
        walked.parentUnspecified = parentUnspecified;
        return false;
    }
    // The comparison comes before the move below, because value refers to the same object as owned
    // when owned is given.
    if (held->IsEqual(value)) {
        bool changed = false;
        ReportDeferredOrUnchanged(id, changed);
        return true;
    }
    // An owned value is moved in. A borrowed one is first offered to the held value for assignment
    // in place, and is cloned just when that is refused.
    if (owned)
        attribute->SetValue(std::move(*owned));
    else if (!attribute->AssignValueInPlace(value))
        attribute->SetValue(value.Clone());
    ReportValueChanged(id);
    // These are the reports of step 8 in SetValueHelper for an item in a list of scalars: the item
    // first, then its list. The cached set is forgotten before the list is reported, so code that
    // reacts to the report does not meet the old set.
    if (LeafIsItem(id) && setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES) {
        const AVK::AttributeValueEnum syntax = setting.GetSyntax();
        if (syntax != AVK::AVTE_LISTOFVALUES && syntax != AVK::AVTE_LISTOFATTRIBUTES) {
            std::unique_ptr<SettingIdWithContext> listId = WithoutTrailingItem(id);
            ForgetFeatureSetOf(*listId);
            ReportValueChanged(*listId);
        }
    }
    return true;
}

void Settings::SetScalarValue(const SettingIdWithContext& id, const AttributeValue& value)
{
    // SetValue of a copy of the value, for a kind that is neither an option
    // nor a list: the copy is made only when the held value cannot take it.
    const SettingId& setting = id.GetSetting();
    if (setting.IsValidSyntax(value.GetAttributeValueType())) {
        WalkedContainer walked;
        if (SetHeldScalar(id, setting, value, nullptr, walked))
            return;
        SetValueHelper(id, value.Clone(), nullptr, true, false, nullptr, &walked);
        return;
    }
    // This kind does not fit the setting, so the kind check in SetValueHelper ends the call
    // without storing anything.
    SetValueHelper(id, value.Clone(), nullptr, true, false, nullptr);
}

void Settings::SetIsSpecified(const SettingIdWithContext& id, bool specified)
{
    // A value already held in the state asked for: the write would find
    // every list on its way and change nothing, so only the deferred report
    // is left to make. Otherwise the write starts from the walk made here.
    WalkedContainer walked;
    const SettingId* leaf = nullptr;
    walked.list =
        WalkToContainingList(GetRootListOfAttributes(), id, walked.item, nullptr, walked.parentUnspecified, &leaf);
    if (walked.list) {
        const AttributeValue* held = FindValueInList(*walked.list, id, walked.item, leaf);
        // The same state on a held value is settled here. A missing value goes on even when false
        // is asked for, because the general setter then creates it from the default with that
        // state.
        if (held && held->IsSpecified() == specified) {
            bool changed = false;
            ReportDeferredOrUnchanged(id, changed);
            return;
        }
    }
    // The null value makes specifiedRequest the whole order. walked is passed even when its list
    // is null, which spares a second reading walk.
    SetValueHelper(id, nullptr, &specified, false, false, nullptr, &walked);
}

void Settings::SetOptionValue(const SettingIdWithContext& id, const ValueId& value, bool specified)
{
    auto option = std::make_unique<OptionValue>(value);
    if (!specified)
        option->SetIsSpecified(false);
    // Options go through SetValue and not SetScalarValue, since the check that a ValueId belongs
    // to the setting's feature is made there.
    SetValue(id, std::move(option));
}

void Settings::SetIntegerValue(const SettingIdWithContext& id, int32_t value)
{
    // The value is a temporary, which SetScalarValue only borrows: writing an equal number makes
    // no clone. The other typed setters that call SetScalarValue work the same way.
    SetScalarValue(id, IntegerValue(value));
}

void Settings::SetDimensionValue(const SettingIdWithContext& id, const Dimension& value)
{
    SetScalarValue(id, DimensionValue(value));
}

void Settings::SetStringValue(const SettingIdWithContext& id, const CKString& value)
{
    SetScalarValue(id, StringValue(value));
}

void Settings::SetBooleanValue(const SettingIdWithContext& id, bool value)
{
    SetScalarValue(id, BooleanValue(value));
}

void Settings::SetRangeValue(const SettingIdWithContext& id, int32_t lower, int32_t upper)
{
    SetScalarValue(id, RangeOfIntegerValue(lower, upper));
}

void Settings::SetRangeOfDimensionValue(const SettingIdWithContext& id, const Dimension& lower, const Dimension& upper)
{
    SetScalarValue(id, RangeOfDimensionValue(lower, upper));
}

void Settings::SetResolutionValue(const SettingIdWithContext& id, int32_t crossFeed, int32_t feed,
                                  ResolutionValue::UnitsEnum units)
{
    SetScalarValue(id, ResolutionValue(crossFeed, feed, units));
}

void Settings::SetBytesValue(const SettingIdWithContext& id, const ByteBuffer& value)
{
    // The value is handed over as owned, so a changed buffer is moved into the attribute without
    // the further clone that SetScalarValue might need.
    SetValue(id, std::make_unique<BytesValue>(value));
}

void Settings::SetDateTimeValue(const SettingIdWithContext& id, const UtcTime& value)
{
    SetScalarValue(id, DateTimeValue(value));
}

// ---------------------------------------------------------------------------
// Lists of values

ListOfValues* Settings::PrepareListOfValuesToSet(const SettingIdWithContext& id, const bool* specified,
                                                 bool& changed)
{
    // Cleared first, so that callers can rely on it after a null answer too.
    changed = false;
    // Checked before the creating walk, so a setting that is not a list of values does not get
    // lists made on its way.
    if (id.GetSetting().GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES)
        return nullptr;
    ItemIdPtr item;
    bool memberCreated = false;
    bool parentUnspecified = false;
    ListValue* held = CreateParentLists(GetRootListOfAttributes(), id, item, true, &memberCreated, &parentUnspecified);
    // ListOfValues is the one list of its kind: the kind tells the class.
    if (held->GetAttributeValueType() != AVK::AVTE_LISTOFVALUES)
        return nullptr;
    auto* list = static_cast<ListOfValues*>(held);
    if (specified && *specified != list->IsSpecified()) {
        list->SetIsSpecified(*specified);
        // Under an unspecified parent the new state is stored but not counted as a change, so on
        // its own it leads to no change report in the callers.
        if (!parentUnspecified)
            changed = true;
    }
    return list;
}

bool Settings::SetListOfValues(const SettingIdWithContext& id, std::vector<SharedPtr<AttributeValue>>& values,
                               bool merge, const bool* specified)
{
    const SettingId& setting = id.GetSetting();
    // The kind is judged by the first value, before PrepareListOfValuesToSet can create lists. An
    // empty vector passes: in a replacement it empties the list.
    if (!values.empty() && (!values.front() || !setting.IsValidSyntax(values.front()->GetAttributeValueType()) ||
                            values.front()->IsList()))
        return false;
    bool changed = false;
    ListOfValues* list = PrepareListOfValuesToSet(id, specified, changed);
    if (!list)
        return false;
    if (merge) {
        if (list->AddMissingAttributeValues(values))
            changed = true;
    } else {
        // The old size is taken before the deletion. Replacing a list that holds something counts
        // as a change even if the new values are equal, since the two are not compared.
        const uint32_t count = list->GetSize();
        if (count > 0) {
            list->DeleteAllAttributes();
            changed = true;
            // Where the list gets shorter, the indexes that no longer exist are reported as
            // deleted. With 5 held and 3 given, these are 3 and 4, with 5 as the old count. A list
            // of the same size or longer loses no index.
            if (values.size() < count) {
                std::vector<ListOfValuesItemId> deleted;
                for (uint32_t i = static_cast<uint32_t>(values.size()); i < count; ++i)
                    deleted.emplace_back(i);
                ReportListItemsDeleted(id, deleted, count);
            }
        }
        if (!values.empty()) {
            list->AddSharedAttributeValues(values);
            changed = true;
        }
    }
    if (!changed)
        return false;
    ForgetFeatureSetOf(id);
    ReportValueChanged(id);
    return true;
}

namespace {

template <class T, class Make>
std::vector<SharedPtr<AttributeValue>> MakeValues(const std::vector<T>& items, Make make)
{
    std::vector<SharedPtr<AttributeValue>> values;
    // Room is reserved beforehand so that emplace_back does not have to grow the vector while a
    // fresh value is still a bare pointer.
    values.reserve(items.size());
    for (const T& item : items)
        values.emplace_back(make(item));
    return values;
}

std::vector<SharedPtr<AttributeValue>> OptionValues(const std::vector<ValueId>& items)
{
    return MakeValues(items, [](const ValueId& v) -> AttributeValue* { return new OptionValue(v); });
}

std::vector<SharedPtr<AttributeValue>> ResolutionValues(const std::vector<Resolution>& items)
{
    return MakeValues(items, [](const Resolution& r) -> AttributeValue* {
        return new ResolutionValue(r.GetCrossFeedValue(), r.GetFeedValue(), r.GetUnits());
    });
}

std::vector<SharedPtr<AttributeValue>> RangeValues(const std::vector<RangeOfInteger>& items)
{
    return MakeValues(items, [](const RangeOfInteger& r) -> AttributeValue* {
        return new RangeOfIntegerValue(r.GetLowerBound(), r.GetUpperBound());
    });
}

FeatureIdSharedPtrSet FeatureSet(const std::vector<FeatureId>& features)
{
    // The set does not keep the order of the vector: the features are later written to the list in
    // the set's order.
    FeatureIdSharedPtrSet set;
    for (const FeatureId& feature : features)
        set.insert(SharedFeatureIdPtr(new FeatureId(feature)));
    return set;
}

} // namespace

bool Settings::SetOptionsList(const SettingIdWithContext& id, const std::vector<ValueId>& values)
{
    auto list = OptionValues(values);
    // The null state leaves the specified state of a held list as it is; false asks for
    // replacement, where the merge variants below pass true and add what is missing.
    return SetListOfValues(id, list, false, nullptr);
}

bool Settings::SetResolutionsList(const SettingIdWithContext& id, const std::vector<Resolution>& values)
{
    auto list = ResolutionValues(values);
    return SetListOfValues(id, list, false, nullptr);
}

bool Settings::SetRangesList(const SettingIdWithContext& id, const std::vector<RangeOfInteger>& values)
{
    auto list = RangeValues(values);
    return SetListOfValues(id, list, false, nullptr);
}

bool Settings::MergeOptionsList(const SettingIdWithContext& id, const std::vector<ValueId>& values)
{
    auto list = OptionValues(values);
    return SetListOfValues(id, list, true, nullptr);
}

bool Settings::MergeResolutionsList(const SettingIdWithContext& id, const std::vector<Resolution>& values)
{
    auto list = ResolutionValues(values);
    return SetListOfValues(id, list, true, nullptr);
}

bool Settings::MergeRangesList(const SettingIdWithContext& id, const std::vector<RangeOfInteger>& values)
{
    auto list = RangeValues(values);
    return SetListOfValues(id, list, true, nullptr);
}

// ---------------------------------------------------------------------------
// Lists of features

bool Settings::SetListOfFeatures(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features)
{
    return SetListOfFeaturesHelper(id, features, false, nullptr);
}

bool Settings::SetListOfFeaturesFromVector(const SettingIdWithContext& id, const std::vector<FeatureId>& features)
{
    return SetListOfFeaturesHelper(id, FeatureSet(features), false, nullptr);
}

bool Settings::MergeListOfFeatures(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features,
                                   const ListOfValues* held)
{
    // A list given here is used as found, without a walk for its parents, so it must be the one
    // that id names in this store.
    return SetListOfFeaturesHelper(id, features, true, nullptr, const_cast<ListOfValues*>(held));
}

bool Settings::MergeListOfFeaturesFromVector(const SettingIdWithContext& id, const std::vector<FeatureId>& features)
{
    return SetListOfFeaturesHelper(id, FeatureSet(features), true, nullptr);
}

bool Settings::SetListOfFeaturesHelper(const SettingIdWithContext& id, const FeatureIdSharedPtrSet& features,
                                       bool merge, const bool* specified, ListOfValues* found)
{
    bool changed = false;
    // A list found by the caller has its parents already; without a
    // specified state to give it, the walk would change nothing.
    ListOfValues* list = found && !specified ? found : PrepareListOfValuesToSet(id, specified, changed);
    if (!list)
        return false;

    // The cached set of the list (its body is the cache entry's). An empty
    // list without an entry that is replaced holds no feature: the entry
    // the look-up would make for it goes again with the replacement below.
    std::optional<SharedFeatureIdSet> current;
    // An empty set for held to refer to when no cached set is looked up. It must live as long as
    // held does, hence a local and not a temporary.
    const FeatureIdSharedPtrSet none;
    // A merge looks the set up even for an empty list, because the code that extends the cache
    // entry below uses current without testing it.
    if (merge || list->GetSize() > 0 || m_oFeatureListCaches.Contains(id))
        current.emplace(m_oFeatureListCaches.GetSet(id, list));
    const FeatureIdSharedPtrSet& held = current ? current->GetSet() : none;
    SharedFeatureIdSet added;
    SharedFeatureIdSet removed;
    IListOfFeaturesNotifier* notifier = m_oContext.GetListOfFeaturesNotifier();
    // Both sets are walked in order: each new entry goes at the end.
    if (merge || notifier) {
        FeatureIdSharedPtrSet& gained = added.GetSet();
        for (const SharedFeatureIdPtr& feature : features)
            if (feature && (held.empty() || held.find(feature) == held.end()))
                gained.insert(gained.end(), feature);
    }
    // With {1, 2} held and {2, 3} given, a replacement has 3 added and 1 removed, while a merge
    // has 3 added and none removed. This must be worked out before ReplaceFeatures, since held
    // looks into the cache entry.
    if (!merge && notifier) {
        FeatureIdSharedPtrSet& lost = removed.GetSet();
        for (const SharedFeatureIdPtr& feature : held)
            if (feature && features.find(feature) == features.end())
                lost.insert(lost.end(), feature);
    }
    // The old items go even when the same features are written again, so such a replacement is
    // still reported, with nothing added or removed.
    if (!merge && list->GetSize() > 0) {
        list->DeleteAllAttributes();
        changed = true;
    }
    const FeatureIdSharedPtrSet& toAppend = merge ? added.GetSet() : features;
    if (!toAppend.empty()) {
        std::vector<SharedPtr<AttributeValue>> values;
        values.reserve(toAppend.size());
        for (const SharedFeatureIdPtr& feature : toAppend)
            values.emplace_back(new OptionValue(*feature));
        list->AddSharedAttributeValues(values);
        changed = true;
    }
    if (!merge) {
        // The new content is known here, so the cache entry is brought up to date and not merely
        // forgotten as in SetListOfValues.
        m_oFeatureListCaches.ReplaceFeatures(id, features);
    } else if (!added.IsEmpty()) {
        // The entry GetSet found or made above, without a second look-up.
        // An empty entry (a list just made) takes the ordered set whole.
        FeatureIdSharedPtrSet& entry = current->GetSet();
        // Inserting into entry changes the cached set itself, because current shares its body with
        // the cache.
        if (entry.empty())
            entry = added.GetSet();
        else
            for (const SharedFeatureIdPtr& feature : added.GetSet())
                entry.insert(feature);
    }

    // changed may also come from PrepareListOfValuesToSet alone, when just the specified state
    // differs. The notifier then gets two empty sets.
    if (changed) {
        ReportValueChanged(id);
        if (notifier)
            notifier->ReportListOfFeaturesChanges(id, added, removed, false);
        return true;
    }
    ReportDeferredOrUnchanged(id, changed);
    // The answer tells whether the list itself changed, so it stays false even if a deferred
    // change has just been reported.
    return false;
}

bool Settings::RemoveFeatureFromListOfFeatures(const SettingIdWithContext& id, const FeatureId& feature,
                                               ListOfFeaturesSettingsReference& reference)
{
    // The reference takes the feature out of the list; what follows brings the cache and the
    // listeners in line. If the reference removes nothing, neither is touched.
    if (!reference.RemoveFeatureIdFromList(feature))
        return false;
    m_oFeatureListCaches.GetSet(id, &reference.GetListOfValuesRef());
    // Works on the entry that the GetSet call above has found or made, so the cached set ends up
    // without the feature.
    m_oFeatureListCaches.RemoveFeature(id, feature);
    ReportValueChanged(id);
    if (IListOfFeaturesNotifier* notifier = m_oContext.GetListOfFeaturesNotifier()) {
        SharedFeatureIdSet removed;
        removed.Insert(feature);
        notifier->ReportListOfFeaturesChanges(id, SharedFeatureIdSet(), removed, false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Deleting and reordering list items

bool Settings::DeleteListItem(const SettingIdWithContext& itemId)
{
    if (!LeafIsItem(itemId))
        return false;
    ItemIdPtr item;
    ListOfValues* list = GetContainingListOfValuesForChange(itemId, item);
    if (!list)
        return false;
    // The LeafIsItem check at the top is what permits this cast.
    const uint32_t index = static_cast<const ListOfValuesItemId&>(itemId.GetLeafAttributeId()).GetItemIndex();
    list->DeleteAttributeByIndex(index);
    std::unique_ptr<SettingIdWithContext> listId = WithoutTrailingItem(itemId);
    ForgetFeatureSetOf(*listId);
    // The size is read after the deletion, so one is added to give the old count: 4 items left
    // means 5 before.
    ReportListItemsDeleted(*listId, {ListOfValuesItemId(index)}, list->GetSize() + 1);
    ReportValueChanged(*listId);
    return true;
}

bool Settings::DeleteListItems(const SettingIdWithContext& id, const std::vector<ListOfValuesItemId>& items)
{
    if (items.empty())
        return false;
    ItemIdPtr item;
    ListOfValues* list = GetContainingListOfValuesForChange(id, item);
    if (!list)
        return false;
    std::set<uint32_t> indexes;
    for (const ListOfValuesItemId& entry : items)
        indexes.insert(entry.GetItemIndex());
    // Every index once: a repeated index must neither count twice in the
    // old size nor make the pending notifications move twice.
    const uint32_t oldCount = list->GetSize();
    // The highest index goes first, because a deletion moves the later items down. To delete 1 and
    // 3 of five items, 3 must go before 1; the other way round, index 3 would by then name the
    // item that was at 4.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        list->DeleteAttributeByIndex(*it);
    std::vector<ListOfValuesItemId> deleted;
    // The set gives the deleted indexes in ascending order, in whatever order the caller listed
    // them.
    for (uint32_t index : indexes)
        deleted.emplace_back(index);
    // id points into the list, while the cache and the reports work with the key of the list,
    // which is id without its trailing item.
    std::unique_ptr<SettingIdWithContext> listId = WithoutTrailingItem(id);
    ForgetFeatureSetOf(*listId);
    ReportListItemsDeleted(*listId, deleted, oldCount);
    ReportValueChanged(*listId);
    return true;
}

bool Settings::DeleteAllListItems(const SettingIdWithContext& id)
{
    ItemIdPtr item;
    ListOfValues* list = GetContainingListOfValuesForChange(id, item);
    // An empty list is left without any report, so true means that items were really deleted.
    if (!list || list->GetSize() == 0)
        return false;
    // Must be read before the deletion, as the report below needs the old number of items.
    const uint32_t count = list->GetSize();
    list->DeleteAllAttributes();
    std::unique_ptr<SettingIdWithContext> listId = WithoutTrailingItem(id);
    ForgetFeatureSetOf(*listId);
    ReportAllListItemsDeleted(*listId, count);
    ReportValueChanged(*listId);
    return true;
}

bool Settings::SwapListItems(const SettingIdWithContext& id, const ListOfValuesItemId& a, const ListOfValuesItemId& b)
{
    ItemIdPtr item;
    ListOfValues* list = GetContainingListOfValuesForChange(id, item);
    // Both indexes must lie inside the list; otherwise nothing is moved or reported.
    if (!list || a.GetItemIndex() >= list->GetSize() || b.GetItemIndex() >= list->GetSize())
        return false;
    list->SwapAttributes(a.GetItemIndex(), b.GetItemIndex());
    std::unique_ptr<SettingIdWithContext> listId = WithoutTrailingItem(id);
    // The two moves describe one exchange: for items 1 and 4, 1 goes to 4 and 4 goes to 1. The
    // list keeps the same members, so a cached feature set stays valid and is not forgotten.
    ReportListItemsReordered(*listId, {ItemMove(a, b), ItemMove(b, a)});
    ReportValueChanged(id);
    // An item swapped with itself leaves the order as it was, so the answer is false, as for a
    // refused call.
    return a.GetItemIndex() != b.GetItemIndex();
}
