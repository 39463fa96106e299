// The settings store: the tree of a settings instance, its walks, getters
// and setters.

#include "modellib/datamodel/Settings.h"

#include <set>
#include <typeinfo>

#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/IDefaultValuesProvider.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/NestedAttributeIdPaths.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/SettingsKeys.h"
#include "toolbox/core/KovraException.h"

namespace {

using AVK = AttributeValueKinds;
using SettingsKeys::IsRootFeature;
using SettingsKeys::LeafIsItem;
using SettingsKeys::WithoutTrailingItem;

// The setting's own attribute id, resolved to the item when one is given.
std::unique_ptr<AttributeId> ResolvedSettingId(const SettingId& setting, const SharedPtr<ListOfValuesItemId>& item)
{
    // The resolving call works on its own handle, so whatever it does to that handle, the caller's
    // item still points where it did.
    SharedPtr<ListOfValuesItemId> specific = item;
    return setting.GetAttributeId().ResolveToSpecificAttributeId(specific);
}

// The same id for a lookup, without a copy: the item itself, or the
// setting's own attribute id.
const AttributeId& ResolvedSettingIdForLookUp(const SettingId& setting, const ListOfValuesItemId* item)
{
    const AttributeId& own = setting.GetAttributeId();
    // The item replaces the setting's own id only when that id is itself of the item kind and an
    // item was given. A feature id followed by an item in the key still looks up the feature, and
    // an item id without a given item looks up the index it names itself.
    if (own.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID && item)
        return *item;
    return own;
}
const AttributeId& ResolvedSettingIdForLookUp(const SettingId& setting, const SharedPtr<ListOfValuesItemId>& item)
{
    return ResolvedSettingIdForLookUp(setting, item.get());
}

// An unspecified list above outranks the value's own state: StateOf(true, true) gives
// E_PRESENT_BUT_UNSPECIFIED, and only StateOf(false, true) gives E_SPECIFIED. E_ABSENT never comes
// from here, so callers must settle absence before they ask.
int StateOf(bool parentUnspecified, bool specified) noexcept
{
    return (parentUnspecified || !specified) ? Settings::E_PRESENT_BUT_UNSPECIFIED : Settings::E_SPECIFIED;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

Settings::Settings(const SettingsContext& context)
    : m_oContext(context),
      m_pRoot(std::make_unique<Attribute>(FeatureId(DataModelIds::FEATURE_JOB_LEVEL),
                                          std::unique_ptr<AttributeValue>(std::make_unique<ListOfAttributes>()))),
      m_oFeatureListCaches(CKString(u"Feature List Caches"))
{
}

// The copy's lists of features are its own: its cache of their sets starts
// empty and is rebuilt from its lists as they are read (sharing the sets
// would let a write to one store's list change the other's cache).
Settings::Settings(const Settings& other)
    : m_oContext(other.m_oContext), m_pRoot(std::make_unique<Attribute>(*other.m_pRoot)),
      m_oFeatureListCaches(other.m_oFeatureListCaches.GetName())
{
}

Settings::~Settings() = default;

ListOfAttributes& Settings::GetRootListOfAttributes() noexcept
{
    // The cast is unchecked. It rests on the constructor giving the root a ListOfAttributes and on
    // the copy constructor copying another store's root; a root value of another class would break
    // every walk.
    return static_cast<ListOfAttributes&>(m_pRoot->GetValue());
}

const ListOfAttributes& Settings::GetRootListOfAttributes() const noexcept
{
    return static_cast<const ListOfAttributes&>(m_pRoot->GetValue());
}

void Settings::SetParentTransactor(Transactor* parent)
{
    m_pRoot->ProcessParentTransactorChange(parent);
}

// Answers null when the context has no filter creator. FindOrCreateContainingList hands the result
// straight to the importer, so null is an ordinary value for it there. The flag switches two
// arguments together: custom features go with exclusive, all features with inclusive.
std::unique_ptr<AttributeFilter> Settings::CreateFilter(bool custom) const
{
    IAttributeFilterCreator* creator = m_oContext.GetAttributeFilterCreator();
    if (!creator)
        return nullptr;
    return creator->CreateAttributeFilter(custom ? DataModelIds::FPE_CUSTOM_FEATURES : DataModelIds::FPE_ALL_FEATURES,
                                          m_oContext.GetContextsSelection(),
                                          custom ? DataModelIds::IOEFE_EXCLUSIVE : DataModelIds::IOEFE_INCLUSIVE);
}

// Each test narrows the id further, and the order matters: the kind test comes first because the
// capability type at the end is read through an unchecked cast to CapabilityId.
bool Settings::IsListOfFeaturesCapabilityId(const SettingIdWithContext& id)
{
    const SettingId& setting = id.GetSetting();
    if (setting.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID)
        return false;
    // Both syntaxes are needed: the unique syntax says that the setting is a list of values, the
    // plain syntax that its elements are options.
    if (setting.GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES || setting.GetSyntax() != AVK::AVTE_OPTION)
        return false;
    if (!(setting.GetCpssSyntax() == CpssSyntax(static_cast<CpssSyntax::CpssSyntaxEnum>(419))))
        return false;
    switch (static_cast<const CapabilityId&>(setting).GetCapabilityTypeEnum()) {
    case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
    case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
    case DataModelIds::CAPTYPE_USER_DEFINABLE:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Walks

ListValue* Settings::FindOrCreateContainingList(ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item,
                                                bool createLast, bool createParents, bool* memberCreated,
                                                bool* parentUnspecified)
{
    // Callers may pass null for either flag. The locals take their place so that the walk, its
    // recursion and the lambda below can write without testing. Both flags are shared with the
    // recursive calls, so they gather what happened on every level.
    bool localMember = false;
    bool localUnspecified = false;
    if (!memberCreated)
        memberCreated = &localMember;
    if (!parentUnspecified)
        parentUnspecified = &localUnspecified;

    // This call also fills item, the leaf's item, which the nested walk at the end takes as an
    // argument. It therefore has to come before any use of item.
    const SettingId& setting = id.GetSetting(item);
    // A root feature is held by no other list: the root itself is the answer, nothing is created
    // and the flags stay as they were.
    if (IsRootFeature(setting))
        return &root;
    // Creation needs the caller's wish and the context's consent. With either one lacking, a
    // parent that is not there ends the walk with null and the last step only looks up.
    const bool mayCreate = createParents && m_oContext.MayCreateSettings();
    // Once raised, the flag must stay raised: without the test of its old value, a specified inner
    // list would hide an unspecified outer one. The root's own state is not counted here.
    auto noteHolder = [&](const ListValue& holder) {
        if (&holder != &root && !*parentUnspecified)
            *parentUnspecified = !holder.IsSpecified();
    };

    // From here on, reached is the list in which the leaf's own lookup starts: the root, or the
    // list held by the parent setting once that has been found or made.
    ListValue* reached = &root;
    std::unique_ptr<SettingIdWithContext> parent;
    if (id.HasSettingParent())
        parent = id.GetSettingParent();
    // The parent key is resolved first, by recursion, so lists come into being from the outside
    // in. For a key A, B, C the call for C asks for the list holding B, which in turn asks for the
    // one holding A.
    if (parent && !IsRootFeature(parent->GetSetting())) {
        ItemIdPtr parentItem;
        const SettingId& parentSetting = parent->GetSetting(parentItem);
        // A parent of one setting that is no nested member is held in the
        // root list itself: the walk of its key would answer the root and
        // create and report nothing.
        ListValue* holder =
            !parent->HasSettingParent() && !parentSetting.GetNestedAttributeId().GetParentSettingId()
                ? &root
                : FindOrCreateContainingList(root, *parent, parentItem, true, createParents, memberCreated,
                                             parentUnspecified);
        if (!holder)
            return nullptr;
        // The flag speaks of the lists above the answered one. The answered list's own state is
        // left out, and a caller who needs it must add it, as FindAttribute and FindValue do.
        noteHolder(*holder);
        Attribute* parentAttribute = holder->GetAttribute(ResolvedSettingIdForLookUp(parentSetting, parentItem));
        if (parentAttribute) {
            // A parent that is there but holds no list is not overwritten, even when creation is
            // allowed; the walk gives up with null.
            if (!parentAttribute->GetValuePtr() || !parentAttribute->GetValue().IsList())
                return nullptr;
            reached = &parentAttribute->GetValue().GetListValue();
        } else {
            if (!mayCreate)
                return nullptr;
            // The new attribute is added under the same id that the lookup above used, the item
            // where one is named, so that the next walk finds it.
            std::unique_ptr<AttributeId> resolved = ResolvedSettingId(parentSetting, parentItem);
            ListValue& created = holder->AddListAttribute(*resolved, parentSetting.GetSyntax());
            // The holder being a list of values means that an item was just appended to a list
            // setting. The list as a whole has then changed, so it is reported under the key
            // without its trailing item, before anything about the new item.
            if (holder->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES) {
                ReportValueChanged(*WithoutTrailingItem(*parent));
                if (created.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES) {
                    // Defaults are asked for, and the change is reported, under the key of the
                    // list's first item and not of the item just made. The same key is the
                    // importer's base, while the values themselves go into created.
                    std::unique_ptr<SettingIdWithContext> itemKey = SettingsKeys::CloneWithFirstItemOfList(*parent);
                    ItemIdPtr keyItem;
                    itemKey->GetSetting(keyItem);
                    std::unique_ptr<AttributeValue> defaults =
                        GetDefaultValueFromProvider(*itemKey, parentSetting, keyItem, true);
                    ReportValueChanged(*itemKey);
                    // Only a list of attributes can fill the new item; a default of another kind
                    // is ignored and the item stays as AddListAttribute made it.
                    if (defaults && defaults->GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES) {
                        // Holds notifications back while the defaults are imported. It is declared
                        // before the importer, so it is destroyed after it, at the end of this
                        // block.
                        DeferSettingsNotifications defer(m_oContext);
                        SettingsImporter importer(CreateFilter(false), *this, *itemKey, *parentUnspecified, &created);
                        importer.ImportSettings(defaults->GetListValue(),
                                                AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                                AttributeTranslator::E_ACTION_REPLACE, false);
                    }
                }
            }
            // Asked a second time because the add and the import lie between: if the flag is still
            // down, it now follows the holder's present state.
            noteHolder(*holder);
            // Under an unspecified list the new parent does not count as specified, so neither the
            // parent nor its children are reported.
            if (!*parentUnspecified) {
                ReportValueChanged(*parent);
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*parent, created, true, true);
            }
            reached = &created;
        }
    }

    // Separate from memberCreated, which an outer level may already have raised: the report below
    // must concern only a member made by this level's nested walk.
    bool created = false;
    bool walkUnspecified = false;
    NestedAttributePathRecord record;
    const NestedAttributeId& nested = setting.GetNestedAttributeId();
    // The leaf may be a member nested in another setting of the same list, so one more step leads
    // from reached to the list that really holds it. Without leave to create, the looking-up
    // variant runs and a member that is not there gives null.
    ListValue* answer =
        mayCreate ? NestedAttributeIdPaths::FindOrCreateParentListValue(nested, *reached, item, createLast, true,
                                                                         created, record, walkUnspecified)
                  : NestedAttributeIdPaths::FindParentListValue(nested, *reached, item, createLast, created, record,
                                                                walkUnspecified);
    // The recorded attribute id is needed to build the key to report; a creation without a record
    // changes neither memberCreated nor the reports.
    if (answer && created && record.m_pAttributeId) {
        *memberCreated = true;
        // The parent key is moved, not copied, as nothing below reads it again. A setting without
        // a parent gets its member key built on an empty FeatureIdWithContext.
        std::unique_ptr<SettingIdWithContext> base =
            parent ? std::move(parent) : std::unique_ptr<SettingIdWithContext>(std::make_unique<FeatureIdWithContext>());
        std::unique_ptr<SettingIdWithContext> memberId = CreateChildSettingId(*base, *record.m_pAttributeId, false);
        // Some ids give no child key. The member then goes unreported, but memberCreated is raised
        // all the same.
        if (memberId) {
            ReportValueChanged(*memberId);
            ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*memberId, *answer, true, true);
        }
    }
    // A different answer means that the leaf lies one list deeper, so reached is now one of the
    // lists above it and its state counts. Unlike in noteHolder, this includes the root.
    if (answer && answer != reached && !*parentUnspecified)
        *parentUnspecified = !reached->IsSpecified();
    return answer;
}

// For callers that want the leaf's item as an object of their own. FindAttribute and FindValue
// call the walk directly and so spare the allocation of that copy.
const ListValue* Settings::GetContainingList(const ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item,
                                             bool* parentUnspecified) const
{
    bool local = false;
    const ListOfValuesItemId* leafItem = nullptr;
    return WalkToContainingList(root, id, leafItem, &item, parentUnspecified ? *parentUnspecified : local);
}

// The list that holds a setting of a key of that one entry (not the root
// feature): the root list, or the list of its nested parent there.
const ListValue* Settings::ContainingListOfOuterSetting(const ListValue& root, const SettingId& setting,
                                                        bool& parentUnspecified) const
{
    // A setting without a nested parent sits in the root list, with no lookup needed.
    const SettingId* nestedParent = setting.GetNestedAttributeId().GetParentSettingId();
    if (!nestedParent)
        return &root;
    // Two kinds of absence are kept apart: a parent attribute that is not there gives null, while
    // one that is there without a value throws.
    const Attribute* attribute = root.GetAttribute(*nestedParent);
    if (!attribute)
        return nullptr;
    const AttributeValue* value = attribute->GetValuePtr();
    if (!value)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    const ListValue* found = &value->GetListValue();
    if (found != &root && !parentUnspecified)
        parentUnspecified = !root.IsSpecified();
    return found;
}

// The walk of FindOrCreateContainingList without createParents, level by
// level from the outermost setting instead of by recursion over parent keys:
// the same lists are looked up in the same order and the same exceptions
// thrown, but no parent key or item id is made (the entries are the calling
// thread's interned ones).
const ListValue* Settings::WalkToContainingList(const ListValue& root, const SettingIdWithContext& id,
                                                const ListOfValuesItemId*& leafItem, ItemIdPtr* itemCopy,
                                                bool& parentUnspecified, const SettingId** leafSetting) const
{
    using Key = SettingIdWithContext;
    const Key::ComparisonKeyVector& keys = id.GetComparisonKeys();
    const int32_t count = static_cast<int32_t>(keys.size());
    // The item belonging to a setting is the entry directly after it, if that is an item. With the
    // keys setting, item, itemAfter(0) gives the item and itemAfter(1) gives null, since 2 is not
    // below the count of 2. The pointer refers to the interned entry and is not owned.
    auto itemAfter = [&keys, count](int32_t i) -> const ListOfValuesItemId* {
        if (i + 1 < count && Key::IsItemKey(keys[i + 1]))
            return &static_cast<const ListOfValuesItemId&>(*Key::InternedEntry(keys[i + 1]));
        return nullptr;
    };
    // Works on the packed key alone, so the entry need not be fetched to recognise the root
    // feature.
    auto isRoot = [](uint64_t key) {
        return Key::IsFeatureKey(key) && Key::FeatureOfKey(key) == DataModelIds::FEATURE_JOB_LEVEL;
    };
    // Cleared before any return, so an answer of the root list for a root feature leaves it null.
    // Callers then fall back to the id's own GetSetting.
    if (leafSetting)
        *leafSetting = nullptr;

    if (count == 1 && Key::IsSettingKey(keys[0])) {
        // A setting of the root list or of a list nested there: the one
        // level of the walk below, without the search for its bounds.
        leafItem = nullptr;
        if (itemCopy)
            itemCopy->Reset();
        if (isRoot(keys[0]))
            return &root;
        const SettingId& setting = static_cast<const SettingId&>(*Key::InternedEntry(keys[0]));
        // Set before the lookup, as the list found and the setting to look for in it are used
        // together by the caller.
        if (leafSetting)
            *leafSetting = &setting;
        return ContainingListOfOuterSetting(root, setting, parentUnspecified);
    }

    // Steps back over a trailing item to the last setting. With the keys setting, item, leaf goes
    // from 1 to 0 and leafItem is the entry at 1. A key without any setting ends at -1 and is
    // answered with the root below.
    int32_t leaf = count - 1;
    while (leaf >= 0 && !Key::IsSettingKey(keys[leaf]))
        --leaf;
    leafItem = leaf >= 0 ? itemAfter(leaf) : nullptr;
    if (itemCopy) {
        // The caller gets a new object made from the index, not the interned entry itself, which
        // it must not own.
        if (leafItem)
            itemCopy->Reset(new ListOfValuesItemId(leafItem->GetItemIndex()));
        else
            itemCopy->Reset();
    }
    if (leaf < 0 || isRoot(keys[leaf]))
        return &root;
    // The recursion stops below a root-feature setting: the level above it
    // starts from the root.
    int32_t start = 0;
    // Searches backwards for the root feature nearest to the leaf; whatever stands before it has
    // no effect. With the keys A, root, B the leaf is 2, the search stops at 1, start becomes 2
    // and only B is looked up, from the root.
    for (int32_t i = leaf - 1; i >= 0; --i)
        if (isRoot(keys[i])) {
            start = i + 1;
            break;
        }

    // The state carried from round to round: answer is the list that holds previous, and
    // previousIndex finds the item after it. For the keys A, item, B the first round leaves the
    // list holding A, the entry at 1 is skipped, and the round for B opens the list that A or its
    // item holds.
    const ListValue* answer = &root;
    const SettingId* previous = nullptr;
    int32_t previousIndex = 0;
    for (int32_t i = start; i <= leaf; ++i) {
        if (!Key::IsSettingKey(keys[i]))
            continue;
        const SettingId& setting = static_cast<const SettingId&>(*Key::InternedEntry(keys[i]));
        const ListValue* reached = &root;
        if (previous) {
            // The list held by the previous level's setting, in the list
            // that holds that setting: its own id, or the item after it
            // where that id names an item (looked up only then).
            if (answer != &root && !parentUnspecified)
                parentUnspecified = !answer->IsSpecified();
            // A reference to the id or to the interned item is enough for a lookup, so nothing is
            // copied here. The choice is the one ResolvedSettingIdForLookUp makes.
            const AttributeId* named = &previous->GetAttributeId();
            if (named->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                if (const ListOfValuesItemId* previousItem = itemAfter(previousIndex))
                    named = previousItem;
            const Attribute* parentAttribute = answer->GetAttribute(*named);
            const AttributeValue* held = parentAttribute ? parentAttribute->GetValuePtr() : nullptr;
            // A level that is not there, has no value or holds no list ends the walk with null;
            // nothing is created on this path.
            if (!held || !held->IsList())
                return nullptr;
            reached = static_cast<const ListValue*>(held);
        }
        // NestedAttributeIdPaths::FindParentListValue, looking up.
        const ListValue* found = reached;
        // A nested member lies in the list of its nested parent, one step below reached. The
        // parent not being there gives null, but its having no value throws, as in
        // ContainingListOfOuterSetting.
        if (const SettingId* nestedParent = setting.GetNestedAttributeId().GetParentSettingId()) {
            const Attribute* attribute = reached->GetAttribute(*nestedParent);
            if (!attribute)
                return nullptr;
            const AttributeValue* value = attribute->GetValuePtr();
            if (!value)
                KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
            found = &value->GetListValue();
        }
        // The nested step makes reached a list above the answer, so its state counts, the root's
        // included. The flag is only ever raised, never lowered.
        if (found != reached && !parentUnspecified)
            parentUnspecified = !reached->IsSpecified();
        answer = found;
        previous = &setting;
        previousIndex = i;
    }
    // The loop ends at leaf, which is a setting key, so previous is the leaf setting here.
    if (leafSetting)
        *leafSetting = previous;
    return answer;
}

// Turns the walk's null into an exception, so callers need no test. Null is still possible with
// creation asked for: the context may refuse to create, or a parent may hold something other than
// a list.
ListValue* Settings::CreateParentLists(ListValue& root, const SettingIdWithContext& id, ItemIdPtr& item,
                                       bool createLast, bool* memberCreated, bool* parentUnspecified)
{
    ListValue* list = FindOrCreateContainingList(root, id, item, createLast, true, memberCreated, parentUnspecified);
    if (!list)
        KOVRA_THROW(ExceptionFeatureNotFound, "");
    return list;
}

// Null covers three cases that callers cannot tell apart: no list, a list of another kind, and a
// list whose elements are not of the wanted kind. AVTE_UNSPECIFIED as kind accepts every element
// type.
const ListOfValues* Settings::GetContainingListOfValues(const ListValue& root, const SettingIdWithContext& id,
                                                        ItemIdPtr& item, AttributeValue::AttributeValueEnum kind,
                                                        bool* parentUnspecified) const
{
    // ListOfValues is the one list of its kind: the kind tells the class.
    const ListValue* held = GetContainingList(root, id, item, parentUnspecified);
    const auto* list = held && held->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES
                           ? static_cast<const ListOfValues*>(held)
                           : nullptr;
    if (!list || !(kind == AVK::AVTE_UNSPECIFIED || list->AcceptsElementType(kind)))
        return nullptr;
    return list;
}

// The cast only takes back the const that the lookup added: the list belongs to this store's own
// tree and this method is not const. Nothing is created, so null means that the list is not there
// yet.
ListOfValues* Settings::GetContainingListOfValuesForChange(const SettingIdWithContext& id, ItemIdPtr& item)
{
    bool parentUnspecified = false;
    return const_cast<ListOfValues*>(
        GetContainingListOfValues(GetRootListOfAttributes(), id, item, AVK::AVTE_UNSPECIFIED, &parentUnspecified));
}

const Attribute* Settings::FindAttribute(const ListValue& root, const SettingIdWithContext& id,
                                         bool* parentUnspecified) const
{
    bool local = false;
    if (!parentUnspecified)
        parentUnspecified = &local;
    const ListOfValuesItemId* item = nullptr;
    const SettingId* leaf = nullptr;
    const ListValue* list = WalkToContainingList(root, id, item, nullptr, *parentUnspecified, &leaf);
    if (!list)
        return nullptr;
    // The walk leaves leaf null for a root-feature key, and the id's own setting is used then.
    const Attribute* attribute = list->GetAttribute(ResolvedSettingIdForLookUp(leaf ? *leaf : id.GetSetting(), item));
    // The walk reported on the lists above this one; the containing list's own state is added
    // here. A null answer skips it, and so does the root list.
    if (attribute && list != &root && !*parentUnspecified)
        *parentUnspecified = !list->IsSpecified();
    return attribute;
}

// An attribute found in the list wins, even if it has no value, which gives null. Only when there
// is none does a root-feature key stand for the list itself.
const AttributeValue* Settings::FindValueInList(const ListValue& list, const SettingIdWithContext& id,
                                                const ListOfValuesItemId* item, const SettingId* leaf) const
{
    const SettingId& setting = leaf ? *leaf : id.GetSetting();
    if (const Attribute* attribute = list.GetAttribute(ResolvedSettingIdForLookUp(setting, item)))
        return attribute->GetValuePtr();
    return IsRootFeature(setting) ? &list : nullptr;
}

const AttributeValue* Settings::FindValue(const ListValue& root, const SettingIdWithContext& id,
                                          bool* parentUnspecified) const
{
    bool local = false;
    if (!parentUnspecified)
        parentUnspecified = &local;
    const ListOfValuesItemId* item = nullptr;
    const SettingId* leaf = nullptr;
    const ListValue* list = WalkToContainingList(root, id, item, nullptr, *parentUnspecified, &leaf);
    if (!list)
        return nullptr;
    const AttributeValue* value = FindValueInList(*list, id, item, leaf);
    // A value that is the list itself was named by a root-feature key, so it has no list above it
    // to ask.
    if (value && value != list && list != &root && !*parentUnspecified)
        *parentUnspecified = !list->IsSpecified();
    return value;
}

// ---------------------------------------------------------------------------
// Getters

template <class V>
int Settings::FindTyped(const SettingIdWithContext& id, const V*& value) const
{
    // The base of the typed getters. A value of another class than V counts as absent, and value
    // is then left untouched; an unspecified value is still handed out, with
    // E_PRESENT_BUT_UNSPECIFIED as the code.
    bool parentUnspecified = false;
    const Attribute* attribute = FindAttribute(GetRootListOfAttributes(), id, &parentUnspecified);
    const AttributeValue* held = attribute ? attribute->GetValuePtr() : nullptr;
    // The exact kind first (a type compare), else any class derived from it.
    const V* typed = held && typeid(*held) == typeid(V) ? static_cast<const V*>(held) : dynamic_cast<const V*>(held);
    if (!typed)
        return E_ABSENT;
    value = typed;
    return StateOf(parentUnspecified, typed->IsSpecified());
}

// A value kind that holds one value: copies it out when the setting is there.
template <class V, class T>
int Settings::GetTypedValue(const SettingIdWithContext& id, T& value) const
{
    // The caller's variable is written only when the setting is there, so a default put in
    // beforehand survives E_ABSENT. An unspecified value is copied out as well, so the code has to
    // be looked at.
    const V* typed = nullptr;
    const int code = FindTyped(id, typed);
    if (code != E_ABSENT)
        value = typed->GetValue();
    return code;
}

// A range kind: copies both bounds out when the setting is there.
template <class V, class T>
int Settings::GetTypedBounds(const SettingIdWithContext& id, T& lower, T& upper) const
{
    const V* typed = nullptr;
    const int code = FindTyped(id, typed);
    if (code != E_ABSENT) {
        lower = typed->GetLowerBound();
        upper = typed->GetUpperBound();
    }
    return code;
}

// An option may hold an id of another kind than a value id. That too is answered as E_ABSENT,
// which keeps the static cast below to value ids only. The absence test must come first, as option
// is null in that case.
int Settings::GetOptionValue(const SettingIdWithContext& id, ValueId& value) const
{
    const OptionValue* option = nullptr;
    const int code = FindTyped(id, option);
    if (code == E_ABSENT || option->GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return E_ABSENT;
    value = option->GetValueIdValueStaticCast();
    return code;
}

// Takes an option holding any kind of id, where GetOptionValue accepts value ids alone. The clone
// belongs to the caller; null goes with E_ABSENT.
std::unique_ptr<AttributeId> Settings::GetOptionAttributeId(const SettingIdWithContext& id, int& code) const
{
    const OptionValue* option = nullptr;
    code = FindTyped(id, option);
    return code == E_ABSENT ? nullptr : option->GetValue().Clone();
}

int Settings::GetIntegerValue(const SettingIdWithContext& id, int32_t& value) const
{
    return GetTypedValue<IntegerValue>(id, value);
}

int Settings::GetDimensionValue(const SettingIdWithContext& id, Dimension& value) const
{
    return GetTypedValue<DimensionValue>(id, value);
}

int Settings::GetStringValue(const SettingIdWithContext& id, CKString& value) const
{
    return GetTypedValue<StringValue>(id, value);
}

int Settings::GetBooleanValue(const SettingIdWithContext& id, bool& value) const
{
    return GetTypedValue<BooleanValue>(id, value);
}

int Settings::GetRangeValue(const SettingIdWithContext& id, int32_t& lower, int32_t& upper) const
{
    return GetTypedBounds<RangeOfIntegerValue>(id, lower, upper);
}

int Settings::GetRangeOfDimensionValue(const SettingIdWithContext& id, Dimension& lower, Dimension& upper) const
{
    return GetTypedBounds<RangeOfDimensionValue>(id, lower, upper);
}

int Settings::GetResolutionValue(const SettingIdWithContext& id, int32_t& crossFeed, int32_t& feed,
                                 ResolutionValue::UnitsEnum& units) const
{
    const ResolutionValue* typed = nullptr;
    const int code = FindTyped(id, typed);
    if (code != E_ABSENT) {
        crossFeed = typed->GetCrossFeedValue();
        feed = typed->GetFeedValue();
        units = static_cast<ResolutionValue::UnitsEnum>(typed->GetUnits());
    }
    return code;
}

int Settings::GetBytesValue(const SettingIdWithContext& id, ByteBuffer& value) const
{
    return GetTypedValue<BytesValue>(id, value);
}

int Settings::GetDateTimeValue(const SettingIdWithContext& id, UtcTime& value) const
{
    return GetTypedValue<DateTimeValue>(id, value);
}

template <class V, class T>
int Settings::GetListItems(const SettingIdWithContext& id, AttributeValue::AttributeValueEnum kind,
                           std::vector<T>& values) const
{
    ItemIdPtr item;
    bool parentUnspecified = false;
    const ListOfValues* list = GetContainingListOfValues(GetRootListOfAttributes(), id, item, kind, &parentUnspecified);
    if (!list)
        return E_ABSENT;
    // Emptied only once the list is known to be there: with E_ABSENT the caller's old content
    // stays, while an empty list gives an empty vector.
    values.clear();
    for (const auto& entry : list->GetItems()) {
        // Entries without a value or of another class are passed over, so the vector can be
        // shorter than the list and its positions need not match the item indexes.
        const auto* typed = dynamic_cast<const V*>(entry->GetValuePtr());
        if (!typed)
            continue;
        // The choice is made at compile time, and only the chosen branch is instantiated. A new V
        // therefore lands in the last branch and must have both bounds, unless it gets a branch of
        // its own.
        if constexpr (std::is_same_v<V, ResolutionValue>)
            values.emplace_back(typed->GetCrossFeedValue(), typed->GetFeedValue(), typed->GetUnits());
        else if constexpr (std::is_same_v<V, StringValue>)
            values.push_back(typed->GetValue());
        else
            values.emplace_back(typed->GetLowerBound(), typed->GetUpperBound());
    }
    // The state is that of the list and the lists above it; unspecified entries are copied like
    // the others and do not show in the code.
    return StateOf(parentUnspecified, list->IsSpecified());
}

int Settings::GetResolutionValues(const SettingIdWithContext& id, std::vector<Resolution>& values) const
{
    return GetListItems<ResolutionValue>(id, AVK::AVTE_RESOLUTION, values);
}

int Settings::GetStringValues(const SettingIdWithContext& id, std::vector<CKString>& values) const
{
    return GetListItems<StringValue>(id, AVK::AVTE_STRING, values);
}

int Settings::GetRangeOfIntegerValues(const SettingIdWithContext& id, std::vector<RangeOfInteger>& values) const
{
    return GetListItems<RangeOfIntegerValue>(id, AVK::AVTE_RANGEOFINTEGER, values);
}

ListOfValues* Settings::FindListOfValuesToView(const SettingIdWithContext& id, int& code,
                                               bool& parentUnspecified) const
{
    ItemIdPtr item;
    // Has to start false, because the walk raises the flag but never lowers it.
    parentUnspecified = false;
    const ListOfValues* list =
        GetContainingListOfValues(GetRootListOfAttributes(), id, item, AVK::AVTE_OPTION, &parentUnspecified);
    code = list ? StateOf(parentUnspecified, list->IsSpecified()) : E_ABSENT;
    // The reference classes take a list that can be changed, hence the cast in a const method. The
    // list stays owned by the tree, so a reference built on it must not outlive it.
    return const_cast<ListOfValues*>(list);
}

// Without a list the reference still knows the store and the id; with one it also carries the list
// and whether a list above it is unspecified.
ListOfFeaturesSettingsReference Settings::GetListOfFeaturesValue(const SettingIdWithContext& id, int& code) const
{
    bool parentUnspecified = false;
    ListOfValues* list = FindListOfValuesToView(id, code, parentUnspecified);
    if (!list)
        return ListOfFeaturesSettingsReference(*this, id);
    return ListOfFeaturesSettingsReference(*this, id, list, parentUnspecified);
}

// Re-aims a reference that the caller already has instead of making one. When the list is absent,
// out keeps what it viewed before, so the code must be checked first.
int Settings::ReadListOfFeaturesValue(const SettingIdWithContext& id, ListOfFeaturesSettingsReference& out) const
{
    int code = E_ABSENT;
    bool parentUnspecified = false;
    if (ListOfValues* list = FindListOfValuesToView(id, code, parentUnspecified))
        out.ViewList(*this, id, list, parentUnspecified);
    return code;
}

ListOfValuesSettingsReference Settings::GetListOfValuesReference(const SettingIdWithContext& id, int& code) const
{
    bool parentUnspecified = false;
    ListOfValues* list = FindListOfValuesToView(id, code, parentUnspecified);
    if (!list)
        return ListOfValuesSettingsReference();
    return ListOfValuesSettingsReference(list, parentUnspecified);
}

int Settings::GetVectorOfValues(const SettingIdWithContext& id, std::vector<ValueId>& values) const
{
    int code = E_ABSENT;
    ListOfValuesSettingsReference reference = GetListOfValuesReference(id, code);
    // An absent list leaves the caller's vector as it was.
    if (code != E_ABSENT)
        reference.GetVectorOfValues(values);
    return code;
}

// ---------------------------------------------------------------------------
// Other queries

bool Settings::IsSpecified(const SettingIdWithContext& id) const
{
    // The effective state: a specified value under an unspecified list answers false, and so does
    // one that is absent. HoldsOwnSpecifiedState asks for the value's own flag instead.
    bool parentUnspecified = false;
    const AttributeValue* value = FindValue(GetRootListOfAttributes(), id, &parentUnspecified);
    return value && StateOf(parentUnspecified, value->IsSpecified()) == E_SPECIFIED;
}

int Settings::GetHeldSpecifiedState(const SettingIdWithContext& id) const
{
    bool parentUnspecified = false;
    const AttributeValue* value = FindValue(GetRootListOfAttributes(), id, &parentUnspecified);
    // A value under an unspecified list is reported as absent here, where the typed getters would
    // say E_PRESENT_BUT_UNSPECIFIED. The last line therefore speaks of the value's own flag alone.
    if (!value || parentUnspecified)
        return E_ABSENT;
    return value->IsSpecified() ? E_SPECIFIED : E_PRESENT_BUT_UNSPECIFIED;
}

// Passes null for the parents' state on purpose: only the flag on the value counts. An absent
// value answers false for both true and false, so one false does not imply the other state.
bool Settings::HoldsOwnSpecifiedState(const SettingIdWithContext& id, bool specified) const
{
    const AttributeValue* held = FindValue(GetRootListOfAttributes(), id, nullptr);
    return held && held->IsSpecified() == specified;
}

bool Settings::MayReportDeferredValueChange() const
{
    // While any deferral is in force nothing may go out, whatever is waiting.
    if (m_oContext.GetDeferralCount() != 0)
        return false;
    const auto& deferred = m_oContext.GetDeferredChanges();
    const auto held = deferred.find(FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
    // An entry can be there with an empty set, which counts as nothing waiting.
    return held != deferred.end() && !held->second.IsEmpty();
}

namespace {

// The list value of a list-valued setting: the list of values of a
// list-of-values setting named without an item, else the value itself.
const ListValue* ListOfSetting(const Settings& settings, const SettingIdWithContext& id)
{
    const SettingId& setting = id.GetSetting();
    // For the key of a whole list, the walk already ends at the list of values itself. Any element
    // type is accepted, since the caller wants the list and not its elements.
    if (setting.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES && !LeafIsItem(id)) {
        Settings::ItemIdPtr item;
        return settings.GetContainingListOfValues(settings.GetRootListOfAttributes(), id, item,
                                                  AttributeValueKinds::AVTE_UNSPECIFIED, nullptr);
    }
    const AttributeValue* value = settings.FindValue(settings.GetRootListOfAttributes(), id, nullptr);
    return value && value->IsList() ? &value->GetListValue() : nullptr;
}

} // namespace

// An absent setting, one that holds no list and an empty list all give 0.
uint32_t Settings::GetNumberOfListItems(const SettingIdWithContext& id) const
{
    const ListValue* list = ListOfSetting(*this, id);
    return list ? list->GetSize() : 0;
}

void Settings::GetChildSettingIds(const SettingIdWithContext& id,
                                  std::vector<SharedPtr<SettingIdWithContext>>& ids) const
{
    // Emptied before the lookup, so a setting without a list leaves an empty vector and not the
    // caller's old ids.
    ids.clear();
    const ListValue* list = ListOfSetting(*this, id);
    if (!list)
        return;
    // Direct children only; CollectSettingIds is the one that descends.
    for (auto it = list->GetListValueIterator(); list->IsIteratorNotAtEnd(*it); list->AdvanceIterator(*it)) {
        std::unique_ptr<SettingIdWithContext> child =
            CreateChildSettingId(id, list->GetAttributeAtIterator(*it)->GetAttributeId(), false);
        // Ownership passes from the unique pointer to the shared one. Children for which no key
        // can be made are left out, so there can be fewer ids than list items.
        if (child)
            ids.emplace_back(child.release());
    }
}

std::unique_ptr<AttributeValue> Settings::GetAttributeValueCopy(const SettingIdWithContext& id, int& code) const
{
    bool parentUnspecified = false;
    // A list-of-values setting named without an item is the whole list, so
    // that a copy of it keeps every member.
    if (id.GetSetting().GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && !LeafIsItem(id)) {
        ItemIdPtr item;
        const ListOfValues* list =
            GetContainingListOfValues(GetRootListOfAttributes(), id, item, AVK::AVTE_UNSPECIFIED, &parentUnspecified);
        if (!list) {
            code = E_ABSENT;
            return nullptr;
        }
        // The code is set on every path, and the clone is the caller's own: changing it does not
        // touch the store.
        code = StateOf(parentUnspecified, list->IsSpecified());
        return list->Clone();
    }
    const AttributeValue* value = FindValue(GetRootListOfAttributes(), id, &parentUnspecified);
    if (!value) {
        code = E_ABSENT;
        return nullptr;
    }
    code = StateOf(parentUnspecified, value->IsSpecified());
    return value->Clone();
}

// Adds each setting and then everything below it. The set is not cleared, as the recursion gathers
// into the same one, so ids already in it stay.
void Settings::CollectSettingIds(const SettingIdWithContext& parent, const ListValue& list, SetOfSettingIds& ids) const
{
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* attribute = list.GetAttributeAtIterator(*it);
        std::unique_ptr<SettingIdWithContext> child = CreateChildSettingId(parent, attribute->GetAttributeId(), false);
        if (!child)
            continue;
        // The shared pointer takes over the key and keeps it alive for the recursion, even when
        // the set already had an equal id and did not take this one.
        SharedPtr<SettingIdWithContext> shared(child.release());
        ids.InsertSetting(shared);
        // An attribute may have no value, so the pointer is tested before the value is read.
        if (attribute->GetValuePtr() && attribute->GetValue().IsList())
            CollectSettingIds(*shared, attribute->GetValue().GetListValue(), ids);
    }
}

void Settings::CollectMatchingValues(const ListValue& list, const SettingIdWithContext& id, uint32_t index,
                                     SetOfAttributeValues& values) const
{
    // Ends the walk for an index past the key's last entry, and for a key without entries.
    if (index >= id.GetNumberOfEntries())
        return;
    // With three entries, the values at index 0 and 1 are only descended into and the ones at
    // index 2 are collected.
    const bool last = index + 1 == id.GetNumberOfEntries();
    auto take = [&](const AttributeValue& value) {
        // An unspecified value cuts off its whole branch, so nothing collected lies under an
        // unspecified value.
        if (!value.IsSpecified())
            return;
        // The set gets clones, so it stays valid when the store changes later. A value that is no
        // list before the last entry is reached matches nothing.
        if (last)
            values.insert(SharedPtr<AttributeValue>(value.Clone().release()));
        else if (value.IsList())
            CollectMatchingValues(value.GetListValue(), id, index + 1, values);
    };
    const AttributeId& entry = id.GetEntry(index);
    // An item entry stands for every item, whatever its index. For a key of list, first item,
    // member over a list of two items, the member is collected from both.
    if (list.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES &&
        entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
        for (const auto& item : static_cast<const ListOfValues&>(list).GetItems())
            if (item->GetValuePtr())
                take(item->GetValue());
        return;
    }
    // Any other entry names exactly one attribute; if that is not there, this branch adds nothing.
    const Attribute* attribute = list.GetAttribute(entry);
    if (attribute && attribute->GetValuePtr())
        take(attribute->GetValue());
}

void Settings::CollectValuesPresent(const SettingIdWithContext& id, SetOfAttributeValues& values) const
{
    values.clear();
    // The item in this key is only a placeholder for the matching, which takes all items of a list
    // and not just the first.
    std::unique_ptr<SettingIdWithContext> key = SettingsKeys::CloneWithFirstItemOfList(id);
    CollectMatchingValues(GetRootListOfAttributes(), *key, 0, values);
}

void Settings::ForEachCollectionMember(const SettingIdWithContext& id, FeatureIdSharedPtrSet& members) const
{
    // Emptied first, so every early return below leaves an empty set.
    members.clear();
    const FeaturePolicies* policies = m_oContext.GetFeaturePolicies();
    if (!policies)
        return;
    std::unique_ptr<SettingIdWithContext> key = SettingsKeys::CloneWithFirstItemOfList(id);
    bool parentUnspecified = false;
    const AttributeValue* value = FindValue(GetRootListOfAttributes(), *key, &parentUnspecified);
    // The collection counts only if it is a list of attributes, is specified itself and has no
    // unspecified list above it.
    if (!value || value->GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES || !value->IsSpecified() ||
        parentUnspecified)
        return;
    const ListValue& list = value->GetListValue();
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* member = list.GetAttributeAtIterator(*it);
        // The kind test guards the cast to FeatureId below, and the pointer test guards the read
        // of the value.
        if (member->GetAttributeId().GetAttributeIdType() != AttributeId::E_FEATURE_ID || !member->GetValuePtr() ||
            !member->GetValue().IsSpecified())
            continue;
        const auto& feature = static_cast<const FeatureId&>(member->GetAttributeId());
        // The set receives a new FeatureId, so its members do not depend on the attribute staying
        // in the store.
        if (policies->IsStatusFeature(feature))
            members.insert(SharedFeatureIdPtr(new FeatureId(feature)));
    }
}

std::unique_ptr<AttributeValue> Settings::GetDefaultValueFromProvider(const SettingIdWithContext& id,
                                                                      const SettingId& setting, const ItemIdPtr& item,
                                                                      bool listWanted) const
{
    std::unique_ptr<AttributeValue> value;
    IDefaultValuesProvider* provider = m_oContext.GetDefaultValuesProvider();
    // The provider is asked only for ids of the feature kind; others go straight to a value made
    // by the factory.
    if (provider && id.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
        value = provider->GetFeatureDefaultAttributeValue(FeatureIdWithContext(id));
        // A caller that wants a list gets no unspecified one from the provider. It is dropped
        // here, and a fresh value is made below in its place.
        if (value && listWanted && value->IsList() && !value->IsSpecified())
            value.reset();
    }
    if (value)
        return value;
    // A list-of-values setting without an item means the whole list; with an item it means one
    // element, whose kind is the setting's plain syntax.
    const bool wholeList = setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && !item;
    value = AttributeValueFactory::CreateAttributeValue(wholeList ? AVK::AVTE_LISTOFVALUES : setting.GetSyntax());
    // A fresh single value holds nothing that anyone has set, so it is marked unspecified. A fresh
    // list keeps the state it was made with.
    if (!value->IsList())
        value->SetIsSpecified(false);
    return value;
}
