/*
 * Announces a private Base64 parameter for an XML job ticket and keeps its value out of tickets
 * made from a devmode. Both operations depend on the same PDL flag; without it they return S_OK
 * and change nothing.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

HRESULT PtPcJobKovraKpifJobTicket::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                           PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobKovraKpifJobTicket::UpdatePrintCapabilities";
        if (!(Provider().GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket))
            return S_OK;
        // The limit counts encoded characters. Base64 turns 3 bytes into 4 characters, so 3500000
        // characters carry at most 2625000 bytes.
        return AppendBase64ParameterDef(capabilities, ptpc::kJobKovraKpifJobTicket, kMaximumEncodedLength, where);
    });
}

HRESULT PtPcJobKovraKpifJobTicket::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        if (!(Provider().GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket))
            return S_OK;
        // The application that prints supplies the value; none is written here.
        ticket.DeleteParameterInitNodeIfExists(UserKeywords(ticket, "PtPcJobKovraKpifJobTicket::ConvertDevmodeToPrintTicket"),
                                               ptpc::kJobKovraKpifJobTicket);
        return S_OK;
    });
}
