// libFuzzer target for the devmode snapshot an application's print ticket
// may carry: the ticket's "PageDevmodeSnapshot" parameter is decoded and
// bounded, opened through the checked devmode reader, and the product it
// names is read from its stored document properties, as the provider does
// before it lets a snapshot seed the data model.

#include <cstddef>
#include <cstdint>

#include "complugins/KDevmode.h"
#include "complugins/fuzz/PrintSchemaFuzzInput.h"
#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ptxml::ComPtr<IXMLDOMDocument2> doc = LoadFuzzDocument(data, size);
    if (!doc)
        return 0;
    PrintTicketXmlDocument ticket(doc.get());
    if (ticket.CheckDocumentBounds() != S_OK)
        return 0;
    ByteBuffer snapshot;
    if (ticket.GetDevmodeFromPrintTicket(snapshot) != S_OK)
        return 0;
    KDevmode devmode;
    if (!devmode.LoadFromDevmode(snapshot.getLpbyte(), snapshot.size(), true))
        return 0;
    if (devmode.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES)) {
        bool found = false;
        devmode.GetAttributeBytesIndexedListRef().GetStringValue(AttributeBytesFeatureId(543), &found);
    }
    return 0;
}
