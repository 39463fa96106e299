#pragma once
// The SNMP table walk the readers share: GET-NEXT from a start OID while the
// answers stay inside the walked subtree, each beyond the one before, up to
// a step cap and until the stop event is set.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/CKString.h"

namespace SnmpWalk {

// The numbers of a dotted OID (a leading dot allowed); empty for any other text.
std::vector<uint32_t> Components(const CKString& oid);
// The last component, -1 when the text is no OID of two components or more.
int32_t LastComponent(const CKString& oid);
// Device text that may go into an OID: digits and single dots, at most
// maxLength characters, neither starting nor ending with a dot.
bool IsDigitsAndDots(const CKString& text, int maxLength = 64);
// subtree is an OID prefix of oid (component by component).
bool IsInside(const std::vector<uint32_t>& subtree, const std::vector<uint32_t>& oid);

// Calls each(answer) for every answer inside subtree after start; each
// answers false to end the walk. The number of answers handed.
template <class Each>
int Walk(CSNMPTransaction& snmp, const CKString& address, const CKString& subtree, const CKString& start,
         const plat::Event* stop, int stepCap, Each each)
{
    const std::vector<uint32_t> prefix = Components(subtree);
    std::vector<uint32_t> last = Components(start);
    if (prefix.empty() || last.empty())
        return 0;
    CKString current = start;
    int handed = 0;
    for (int step = 0; step < stepCap && !(stop && stop->IsSet()); ++step) {
        SimpleOID answer;
        if (snmp.ExecuteGetNextOID(address, current.c_str(), &answer) != 1)
            break;
        const std::vector<uint32_t> got = Components(answer.GetOID());
        if (!IsInside(prefix, got) || !(last < got))
            break;
        ++handed;
        if (!each(answer))
            break;
        last = got;
        current = answer.GetOID();
    }
    return handed;
}

}  // namespace SnmpWalk
