/*
 * Resolves a nested setting in two levels: first the list value that should hold it, then its
 * attribute inside that list. GetOrCreateAttribute runs the parent walk with lookUp and create
 * both set, so a missing parent is added instead of ending the walk with null. Both levels share
 * the unspecified flag, which is only ever raised here and has to be settled before anything is
 * marked as created. Path records are appended parent first.
 */
#include "modellib/datamodel/NestedAttributeIdPaths.h"

#include "modellib/datamodel/AttributeValueFactory.h"
#include "toolbox/core/KovraException.h"

ListValue* NestedAttributeIdPaths::FindOrCreateParentListValue(const NestedAttributeId& nested, ListValue& top,
                                                               const ItemIdPtr& item, bool lookUp, bool create,
                                                               bool& created, NestedAttributePathRecord& parentRecord,
                                                               bool& unspecified)
{
    created = false;
    // Cleared in place: a fresh record would take a new pointer block.
    parentRecord.m_pAttributeId.Reset();
    parentRecord.m_bCreated = false;
    const SettingId* parent = nested.GetParentSettingId();
    if (!parent)
        return &top;
    if (!lookUp && !item)
        return &top;
    if (!top.IsSpecified())
        unspecified = true;
    Attribute* attribute = top.GetAttribute(*parent);
    if (attribute) {
        AttributeValue* value = attribute->GetValuePtr();
        if (!value)
            KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
        parentRecord.m_pAttributeId = attribute->GetSharedAttributeId();
        return &value->GetListValue();
    }
    if (!create)
        return nullptr;
    std::unique_ptr<AttributeId> parentId = parent->Clone();
    ListValue& list = top.AddListAttribute(*parentId, AttributeValueKinds::AVTE_LISTOFVALUES);
    // The flag may come in already set by the caller; then nothing counts as created, even when
    // the top list value is specified.
    created = !unspecified;
    parentRecord.m_bCreated = created;
    // AddListAttribute returns the list value, not its attribute, so the attribute is fetched
    // again for its shared id.
    if (Attribute* added = top.GetAttribute(*parentId))
        parentRecord.m_pAttributeId = added->GetSharedAttributeId();
    return &list;
}

Attribute* NestedAttributeIdPaths::GetOrCreateAttribute(const NestedAttributeId& nested, ListValue& top,
                                                        ItemIdPtr& item, AttributeValueKinds::AttributeValueEnum syntax,
                                                        bool& created, std::vector<NestedAttributePathRecord>& path,
                                                        bool& listOfValues, bool& unspecified)
{
    NestedAttributePathRecord parentRecord;
    ListValue* list = FindOrCreateParentListValue(nested, top, item, true, true, created, parentRecord, unspecified);
    // A parent that was merely found is recorded too, with m_bCreated clear.
    if (parentRecord.m_pAttributeId)
        path.push_back(parentRecord);
    // The parent's list can be unspecified inside a specified top list value, so it is checked
    // separately, before the created mark is decided.
    if (!list->IsSpecified())
        unspecified = true;
    // Looked up without a copy of the id; the item is consumed as the
    // resolution would consume it.
    const AttributeId& own = nested.GetAttributeId();
    const bool byItem = own.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID && item;
    if (Attribute* found = list->GetAttribute(byItem ? static_cast<const AttributeId&>(*item) : own)) {
        if (byItem)
            item.Unshare();
        // An attribute that was already there adds no record of its own and leaves listOfValues
        // alone.
        return found;
    }
    std::unique_ptr<AttributeId> resolved = own.ResolveToSpecificAttributeId(item);
    std::unique_ptr<AttributeValue> value = AttributeValueFactory::CreateAttributeValue(syntax);
    Attribute* added = list->AddAttribute(std::make_unique<Attribute>(std::move(resolved), std::move(value)));
    const bool markCreated = !unspecified;
    // Only raised, never cleared: the walk above may have set it for a new parent.
    if (markCreated)
        created = true;
    NestedAttributePathRecord record;
    // The id was moved into the attribute, so it is read back from there.
    record.m_pAttributeId = added->GetSharedAttributeId();
    record.m_bCreated = markCreated;
    path.push_back(record);
    if (list->GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFVALUES)
        listOfValues = true;
    return added;
}
