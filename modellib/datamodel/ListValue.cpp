#include "modellib/datamodel/ListValue.h"

#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/KovraException.h"

ListValue& ListValue::AddListAttribute(AttributeId& id, AttributeValueEnum syntax)
{
    std::unique_ptr<AttributeValue> value = AttributeValueFactory::CreateAttributeValue(syntax);
    if (!value->IsList())
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    ChangeBracket bracket(*this);
    ListValue& list = value->GetListValue();
    Attribute* added = AddAttribute(std::make_unique<Attribute>(id, std::move(value)));
    const AttributeId& addedId = added->GetAttributeId();
    if (!addedId.IsEqual(id) && addedId.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID &&
        id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        static_cast<ListOfValuesItemId&>(id) = static_cast<const ListOfValuesItemId&>(addedId);
    list.ProcessTransactorChange(added);
    return list;
}

bool ListValue::ContainsSpecifiedValue() const
{
    for (std::unique_ptr<ListValueIterator> it = GetListValueIterator(); IsIteratorNotAtEnd(*it); AdvanceIterator(*it)) {
        const Attribute* item = GetAttributeAtIterator(*it);
        const AttributeValue* value = item ? item->GetValuePtr() : nullptr;
        if (!value)
            continue;
        if (value->IsSpecified())
            return true;
        if (value->IsList() && value->GetListValue().ContainsSpecifiedValue())
            return true;
    }
    return false;
}
