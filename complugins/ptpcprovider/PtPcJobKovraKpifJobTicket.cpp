#include "complugins/ptpcprovider/PtPcJobTranslators.h"

HRESULT PtPcJobKovraKpifJobTicket::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                           PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobKovraKpifJobTicket::UpdatePrintCapabilities";
        if (!(Provider().GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket))
            return S_OK;
        const CKString kk = UserKeywords(capabilities, where);
        capabilities.DeleteParameterDefNodeIfExists(kk, ptpc::kJobKovraKpifJobTicket);
        XmlDomElement parameter;
        Check(capabilities.CreateStringParameterDef(kk, ptpc::kJobKovraKpifJobTicket, ptpc::kOptional, CKString(),
                                                    CKString(), 0, kMaximumEncodedLength, u"base64", parameter),
              where);
        const HRESULT hr = capabilities.AppendChildToRootNode(parameter);
        Check(hr, where);
        return hr;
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
