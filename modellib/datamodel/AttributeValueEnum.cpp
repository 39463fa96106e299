#include "modellib/datamodel/AttributeValueEnum.h"

#include "toolbox/core/CKString.h"

namespace {

constexpr const char* kNames[] = {
    "AVTE_UNSPECIFIED", "AVTE_OPTION", "AVTE_INTEGER", "AVTE_DIMENSION", "AVTE_STRING",
    "AVTE_BOOLEAN", "AVTE_RANGEOFINTEGER", "AVTE_RANGEOFDIMENSION", "AVTE_PAGESIZE", "AVTE_RESOLUTION",
    "AVTE_LISTOFVALUES", "AVTE_LISTOFATTRIBUTES", "AVTE_BYTES", "AVTE_DATETIME",
};

} // namespace

const char* AttributeValueKinds::GetDebugDisplayName(AttributeValueEnum kind) noexcept
{
    if (kind < AVTE_UNSPECIFIED || kind > AVTE_DATETIME)
        return "UNKNOWN!";
    return kNames[kind - AVTE_UNSPECIFIED];
}

CKString AttributeValueKinds::GetDebugDisplayString(AttributeValueEnum kind)
{
    return CKString(GetDebugDisplayName(kind));
}
