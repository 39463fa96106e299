/*
 * Supplies the default answers and shared helpers on which the print-ticket translators are built.
 * A translator overrides just the operations it needs; the rest fall through to the success
 * results here. The helpers reach the data model through the provider and raise failed HRESULTs as
 * exceptions, which RunTranslator turns back into results.
 */
#include "complugins/ptpcprovider/PtPcFeature.h"

#include "toolbox/core/KovraException.h"

HRESULT PtPcFeature::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument&, PrintTicketXmlDocument&,
                                             plat::DevModeView) {
    return S_OK;
}

HRESULT PtPcFeature::ConvertPrintTicketToDevmode(PrintTicketXmlDocument&, plat::DevModeView) { return S_OK; }

HRESULT PtPcFeature::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument&, KDevmode&) { return S_OK; }

// S_PT_NO_CONFLICT rather than S_OK reports that validation changed nothing in the ticket.
HRESULT PtPcFeature::ValidatePrintTicket(PrintTicketXmlDocument&) { return S_PT_NO_CONFLICT; }

// Looked up on each call because the provider may replace its model between conversions; don't
// keep the reference beyond one.
FeatureServices& PtPcFeature::Services() const {
    FeatureServices* services = m_pProvider ? m_pProvider->GetFeatureServicesPtr() : nullptr;
    if (!services)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, u"the print-ticket translators have no data model");
    return *services;
}

FeatureIdWithContext PtPcFeature::Feature(int32_t number) {
    return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(number)));
}

bool PtPcFeature::IsSupported(int32_t feature) const { return Services().IsFeatureSupported(Feature(feature), true); }

// Success codes other than S_OK pass too: S_FALSE (1) returns normally, E_FAIL (0x80004005)
// raises. A caller that must tell them apart keeps hr itself.
void PtPcFeature::Check(HRESULT hr, const char* where) {
    if (FAILED(hr))
        KOVRA_THROW_COM(hr, "%s failed: 0x%08x", where, static_cast<uint32_t>(hr));
}

CKString PtPcFeature::Keywords(PrintSchemaXmlDocument& document, const char* where) {
    CKString prefix;
    Check(document.GetKeywordsNsPrefix(prefix), where);
    return prefix;
}

CKString PtPcFeature::UserKeywords(PrintSchemaXmlDocument& document, const char* where) {
    CKString prefix;
    Check(document.GetUserKeywordsNsPrefix(prefix), where);
    return prefix;
}

CKString PtPcFeature::OptionPrefix(PrintSchemaXmlDocument& document, bool isPublic, const char* where) {
    return isPublic ? Keywords(document, where) : UserKeywords(document, where);
}

HRESULT PtPcFeature::AppendBase64ParameterDef(PrintCapabilitiesXmlDocument& capabilities, const char16_t* name,
                                              int32_t maximumLength, const char* where) {
    const CKString kk = UserKeywords(capabilities, where);
    // Removed first so that a second run on the same document doesn't leave two definitions of one
    // name.
    capabilities.DeleteParameterDefNodeIfExists(kk, name);
    XmlDomElement parameter;
    Check(capabilities.CreateStringParameterDef(kk, name, ptpc::kOptional, CKString(), CKString(), 0, maximumLength,
                                                u"base64", parameter),
          where);
    const HRESULT hr = capabilities.AppendChildToRootNode(parameter);
    Check(hr, where);
    return hr;
}
