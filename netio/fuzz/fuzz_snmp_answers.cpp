// The request objects' checks of device answers (get, list get, get-next,
// set) on arbitrary datagrams, with and without an out request-id.
#include <cstddef>
#include <cstdint>

#include "netio/common/ErrorMap.h"
#include "netio/snmp/SNMPRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecvFromInfo datagram(data, CIPAddress(), size);
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.2.0");
    list.AddOID(u"1.3.6.1.2.1.2.2.1.6.1");
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    int32_t id = 0;

    CSimpleMultiSNMP get;
    get.SetList(&list);
    get.Parse(datagram, nullptr);
    get.Parse(datagram, &id);
    get.SetList(nullptr);

    CSimpleGetNextSNMP next;
    next.SetList(&list);
    next.Parse(datagram, &id);
    next.SetList(nullptr);

    CSetMultiSNMP set;
    set.SetList(&list);
    set.Parse(datagram, &id);
    set.SetList(nullptr);

    SKError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return 0;
}
