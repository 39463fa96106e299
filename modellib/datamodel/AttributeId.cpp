/*
 * Implements the non-virtual helpers and default diagnostics of the identifier base, which work
 * from the stored kind alone.
 */
#include "modellib/datamodel/AttributeId.h"

#include "modellib/datamodel/ListOfValuesItemId.h"

CKString AttributeId::GetDumpDisplayString(bool) const { return GetTypeDebugDisplayString(); }

void AttributeId::Dump(bool) const {}

CKString AttributeId::GetDebugDisplayString(AttributeIdEnum kind)
{
    switch (kind) {
    case E_FEATURE_ID:
        return CKString(u"Feature");
    case E_CAPABILITY_ID:
        return CKString(u"Capability");
    case E_LIST_OF_VALUES_ITEM_ID:
        return CKString(u"ItemId");
    case E_VALUE_ID:
        return CKString(u"ValueId");
    }
    return CKString(u"UNKNOWN!");
}

std::unique_ptr<AttributeId> AttributeId::ResolveToSpecificAttributeId(SharedPtr<ListOfValuesItemId>& specific) const
{
    // Both tests must hold: a feature id is cloned even when an item id is supplied, and a list
    // item id without one clones itself, wildcard or not.
    if (m_eAttributeIdType == E_LIST_OF_VALUES_ITEM_ID && specific) {
        std::unique_ptr<AttributeId> resolved(new ListOfValuesItemId(*specific));
        specific.Unshare();
        return resolved;
    }
    return Clone();
}
