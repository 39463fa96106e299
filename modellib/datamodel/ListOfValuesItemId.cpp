#include "modellib/datamodel/ListOfValuesItemId.h"

CKString ListOfValuesItemId::GetAsCpssString() const { return CKString(u"value"); }

std::unique_ptr<AttributeId> ListOfValuesItemId::Clone() const
{
    return std::unique_ptr<AttributeId>(new ListOfValuesItemId(*this));
}

bool ListOfValuesItemId::IsEqual(const AttributeId& other) const
{
    return other.GetAttributeIdType() == E_LIST_OF_VALUES_ITEM_ID &&
           static_cast<const ListOfValuesItemId&>(other).m_uItemIndex == m_uItemIndex;
}

bool ListOfValuesItemId::LessThan(const AttributeId& other) const
{
    if (other.GetAttributeIdType() != E_LIST_OF_VALUES_ITEM_ID)
        return KindLessThan(other);
    return static_cast<int32_t>(m_uItemIndex) < static_cast<int32_t>(static_cast<const ListOfValuesItemId&>(other).m_uItemIndex);
}

CKString ListOfValuesItemId::GetDumpDisplayString(bool) const
{
    CKString text;
    text.Format(u"ListOfValuesItemId %ld", m_uItemIndex);
    return text;
}
