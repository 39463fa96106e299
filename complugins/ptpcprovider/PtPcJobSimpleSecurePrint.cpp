/*
 * Moves the secure-print pass code between a private Base64 ticket parameter and the model's
 * pass-code feature, and validates it. Support requires both the pass-code feature and a
 * secure-print job type. ReadPassCode is the single decoder: conversion lets its exceptions become
 * the operation's failure result, while validation catches them and removes the parameter.
 * Conversion into the model clears the old code before reading the new one, so a bad ticket can't
 * leave the previous job's code behind.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

#include "modellib/datamodel/CapabilityViews.h"

// Feature support alone isn't enough: the job-type feature may exist without offering secure
// print, so its option list is searched for that value.
bool PtPcJobSimpleSecurePrint::IsSecurePrintSupported() const {
    FeatureServices& services = Services();
    if (!services.IsFeatureSupported(Feature(ptpc::kFeaturePassCode), true) ||
        !services.IsFeatureSupported(Feature(ptpc::kFeatureJobType), true))
        return false;
    const std::unique_ptr<OptionCapability> jobTypes =
        services.GetOptionFeature(Feature(ptpc::kFeatureJobType)).GetOptionCapabilities();
    for (int32_t i = 0; i < jobTypes->GetNumberOfValues(); ++i)
        if (static_cast<int32_t>(jobTypes->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum()) ==
            ptpc::kValueJobTypeSecurePrint)
            return true;
    return false;
}

// Three outcomes: false when the parameter is absent, true with the decoded text when it is
// present, and a KovraComException when it is too long or not Base64. A present but empty
// parameter gives true with an empty code.
bool PtPcJobSimpleSecurePrint::ReadPassCode(PrintTicketXmlDocument& ticket, CKString& passCode,
                                            const char* where) const {
    XmlDomElement value;
    const HRESULT hr = ticket.GetParameterInitValueNodeIfExists(UserKeywords(ticket, where),
                                                                ptpc::kJobSimpleSecurePrint, value);
    Check(hr, where);
    // Check has already raised failures, so what remains here is a success code other than S_OK,
    // taken to mean that the ticket has no such parameter.
    if (hr != S_OK)
        return false;
    CKString encoded = value.GetTextValue();
    // Trimmed before the length test, so surrounding white space doesn't count towards the limit.
    // 512 Base64 characters hold at most 384 bytes, or 192 UTF-16 units.
    encoded.Trim();
    // Checked before decoding: the ticket comes from an application.
    if (encoded.GetLength() > kMaximumEncodedLength)
        KOVRA_THROW_COM(E_FAIL, "%s: pass-code parameter longer than %d characters", where, kMaximumEncodedLength);
    passCode.Empty();
    // The decoder is skipped for empty text, which therefore counts as an empty code and not as
    // bad Base64.
    if (!encoded.IsEmpty() && !passCode.Base64DecodeAsUnicodeString(encoded))
        KOVRA_THROW_COM(E_FAIL, "%s: pass-code parameter is not Base64", where);
    return true;
}

HRESULT PtPcJobSimpleSecurePrint::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                          PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobSimpleSecurePrint::UpdatePrintCapabilities";
        if (!IsSecurePrintSupported()) {
            // Removes a definition that the document may already hold, so that an unsupported
            // printer doesn't advertise the parameter.
            capabilities.DeleteParameterDefNodeIfExists(UserKeywords(capabilities, where), ptpc::kJobSimpleSecurePrint);
            return S_OK;
        }
        return AppendBase64ParameterDef(capabilities, ptpc::kJobSimpleSecurePrint, kMaximumEncodedLength, where);
    });
}

HRESULT PtPcJobSimpleSecurePrint::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobSimpleSecurePrint::ConvertPrintTicketToDevmode";
        FeatureServices& services = Services();
        // No earlier pass code survives a conversion.
        if (services.IsFeatureSupported(Feature(ptpc::kFeaturePassCode), true)) {
            StringFeatureRef code = services.GetStringFeature(Feature(ptpc::kFeaturePassCode));
            code.SetValue(CKString());
            code.SetIsSpecified(false);
        }
        if (!IsSecurePrintSupported())
            return S_OK;
        CKString passCode;
        if (ReadPassCode(ticket, passCode, where))
            services.GetStringFeature(Feature(ptpc::kFeaturePassCode)).SetValue(passCode);
        return S_OK;
    });
}

HRESULT PtPcJobSimpleSecurePrint::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobSimpleSecurePrint::ConvertDevmodeToPrintTicket";
        const CKString kk = UserKeywords(ticket, where);
        // Deleted before the support and empty-code checks, so both early returns leave a ticket
        // without a stale pass code.
        ticket.DeleteParameterInitNodeIfExists(kk, ptpc::kJobSimpleSecurePrint);
        if (!IsSecurePrintSupported())
            return S_OK;
        CKString passCode;
        Services().GetStringFeature(Feature(ptpc::kFeaturePassCode)).GetValue(passCode);
        if (passCode.IsEmpty())
            return S_OK;
        XmlDomElement parameter;
        Check(ticket.CreateStringParameterInit(kk, ptpc::kJobSimpleSecurePrint, passCode.Base64EncodeUnicodeString(),
                                               parameter),
              where);
        const HRESULT hr = ticket.InsertAsFirstChildOfRoot(parameter);
        Check(hr, where);
        return S_OK;
    });
}

HRESULT PtPcJobSimpleSecurePrint::ValidatePrintTicket(PrintTicketXmlDocument& ticket) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobSimpleSecurePrint::ValidatePrintTicket";
        CKString passCode;
        bool valid = true;
        // The inner try keeps a malformed code from reaching RunTranslator, which would report a
        // failure; here it becomes a conflict that can be resolved by removal.
        try {
            if (!ReadPassCode(ticket, passCode, where))
                return S_PT_NO_CONFLICT;
        } catch (const KovraComException&) {
            valid = false;  // too long or not Base64: no pass code at all
        }
        if (valid) {
            const std::unique_ptr<StringCapability> constraints =
                Services().GetBytesFeature(Feature(ptpc::kFeatureJobPassword)).GetStringCapabilities();
            // Lengths are those of the decoded text, not of the Base64. With limits of 4 to 8,
            // "123" fails and "1234" passes.
            valid = passCode.GetLength() >= constraints->GetMinCharacters() &&
                    passCode.GetLength() <= constraints->GetMaxCharacters();
            const CKString permitted = constraints->GetSupportedCharacters();
            // An empty set of permitted characters means no restriction. Otherwise the loop stops
            // at the first character outside the set: with digits only, "12a4" fails at index 2.
            if (valid && !permitted.IsEmpty())
                for (int i = 0; valid && i < passCode.GetLength(); ++i)
                    valid = permitted.Find(passCode[i]) >= 0;
        }
        if (valid)
            return S_PT_NO_CONFLICT;
        // An invalid code is dropped, not shortened or repaired, and the result tells the caller
        // that the ticket was changed.
        ticket.DeleteParameterInitNodeIfExists(UserKeywords(ticket, where), ptpc::kJobSimpleSecurePrint);
        return S_PT_CONFLICT_RESOLVED;
    });
}
