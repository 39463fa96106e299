#pragma once
// PrintTicketManager: the print-schema helper's conversion of a print
// ticket's text into a printer's devmode, for the plug-in's document events
// (the ticket an XPS job carries). A provider bound to the printer converts
// the user's default devmode with the ticket's settings, as the print system
// does for a ticket without a devmode.
//
// The plug-in reaches it through the library's C entry point
// KovraGetDevmodeFromPrintTicketString (the library is loaded only when a
// job carries a ticket).

#include <cstdint>
#include <vector>

#include "platform/com/Com.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"

class PrintTicketManager {
public:
    // The devmode (dmSize + dmDriverExtra bytes) of the ticket. E_INVALIDARG
    // without a printer or a ticket; E_FAIL when the text is not a print
    // ticket; otherwise the binding's or the conversion's failure. devmode
    // is left alone on failure.
    static HRESULT GetDevmodeFromPrintTicketString(plat::PrinterHandle printer, const CKString& ticket,
                                                   std::vector<uint8_t>& devmode);
};

// The C form: *devmode receives a CoTaskMemAlloc block of *size bytes (the
// caller frees it with CoTaskMemFree); both are cleared first.
extern "C" HRESULT KovraGetDevmodeFromPrintTicketString(void* printer, const char16_t* ticket, uint32_t length,
                                                        uint8_t** devmode, uint32_t* size);
