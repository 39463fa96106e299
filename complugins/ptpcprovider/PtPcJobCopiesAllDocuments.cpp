/*
 * Publishes the job copy count as an integer parameter whose upper limit comes from the printer.
 * Only capabilities are handled here; ticket and devmode conversions keep the base class's S_OK.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

namespace {
constexpr uint32_t kStringCopies = 3659;
}

HRESULT PtPcJobCopiesAllDocuments::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                           PrintTicketXmlDocument&, plat::DevModeView devmode) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobCopiesAllDocuments::UpdatePrintCapabilities";
        // A reported count of 0 or less becomes 1, so the range never ends below its own minimum:
        // 0 gives 1 to 1, 99 gives 1 to 99.
        const int32_t maximum = std::max(1, Provider().GetMaximumCopies(devmode));
        const CKString psk = Keywords(capabilities, where);
        capabilities.DeleteParameterDefNodeIfExists(psk, ptpc::kJobCopiesAllDocuments);
        XmlDomElement parameter;
        Check(capabilities.CreateIntegerParameterDef(psk, ptpc::kJobCopiesAllDocuments, ptpc::kUnconditional,
                                                     String(kStringCopies), 1, 1, maximum, 1, u"copies", parameter),
              where);
        const HRESULT hr = capabilities.AppendChildToRootNode(parameter);
        Check(hr, where);
        return hr;
    });
}
