/*
 * Turns event numbers into names by a binary search over a table generated from EventId.inc, so
 * the entries there must stay in ascending order of value.
 */
#include "modellib/datamodel/EventId.h"

#include "toolbox/core/KovraUtilities.h"

namespace {

struct EventName {
    int32_t number;
    const char16_t* name;
};

constexpr EventName kEventNames[] = {
#define KOVRA_EVENT(name, value) {value, u## #name},
#include "modellib/datamodel/EventId.inc"
#undef KOVRA_EVENT
};

} // namespace

CKString EventId::GetDebugDisplayString(DataModelIds::EventEnum event)
{
    // The table is in numeric order.
    size_t lo = 0;
    size_t hi = sizeof(kEventNames) / sizeof(kEventNames[0]);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (kEventNames[mid].number < event)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo is now the first entry not below the event, or the table size when every entry is
    // smaller, so the bound is tested before the entry is read.
    if (lo < sizeof(kEventNames) / sizeof(kEventNames[0]) && kEventNames[lo].number == event)
        return CKString(kEventNames[lo].name);
    return CKString(u"UNKNOWN!");
}

CKString EventId::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"EventId: %s", GetDebugDisplayString(m_eEvent));
}
