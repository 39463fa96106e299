/*
 * Maps the number of pages per sheet between the print ticket and the data model's page-layout
 * feature, and lists the supported counts in the capabilities. The options have no names; the
 * PagesPerSheet scored property tells them apart, so reading and writing both go through that
 * number. The two lookup functions share one table and fall back to one page, which means that
 * neither direction can fail on an unknown input.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

namespace {

constexpr uint32_t kStringPagesPerSheet = 2913;

struct NUpOption {
    int32_t pages;
    int32_t value;
    uint32_t string;
};
// Each count and each value occurs once, so the lookups are inverse for listed entries: 4 gives
// 7242, and 7242 gives 4 again.
constexpr NUpOption kOptions[] = {
    {1, ptpc::kValueOneUp, 722}, {2, 7241, 4336}, {4, 7242, 3289}, {6, 7243, 2881}, {9, 7244, 2096}, {16, 7245, 342},
};

}  // namespace

// Unlisted counts don't round to a neighbour: 3 gives the one-up value, and reading that back
// gives 1, not 3.
int32_t PtPcJobNUpAllDocumentsContiguously::ValueForPagesPerSheet(int32_t pages) noexcept {
    for (const NUpOption& o : kOptions)
        if (o.pages == pages)
            return o.value;
    return ptpc::kValueOneUp;
}

// The fallback also covers layout values that this translator doesn't know; a ticket made from
// such a model says one page per sheet.
int32_t PtPcJobNUpAllDocumentsContiguously::PagesPerSheetForValue(int32_t value) noexcept {
    for (const NUpOption& o : kOptions)
        if (o.value == value)
            return o.pages;
    return 1;
}

HRESULT PtPcJobNUpAllDocumentsContiguously::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                                    PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobNUpAllDocumentsContiguously::UpdatePrintCapabilities";
        const CKString psk = Keywords(capabilities, where);
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kJobNUpAllDocumentsContiguously);
        XmlDomElement feature;
        Check(capabilities.CreatePickOneFeature(ptpc::kJobNUpAllDocumentsContiguously, String(kStringPagesPerSheet),
                                                feature),
              where);
        for (const NUpOption& o : kOptions) {
            XmlDomElement option;
            // The empty name is deliberate input to the option: a consumer recognises it by the
            // scored property appended below, not by a name.
            Check(capabilities.CreateAndAppendOption(feature, CKString(), psk, String(o.string), ptpc::kNone, option),
                  where);
            // Only the one-page option is marked as the identity option, the choice that leaves
            // the pages as they are.
            if (o.pages == 1)
                Check(capabilities.AppendChildQNameScoredProperty(option, ptpc::kIdentityOption,
                                                                  PrintSchemaXmlDocument::MakeQName(psk, ptpc::kTrue)),
                      where);
            Check(capabilities.AppendChildIntegerScoredProperty(option, ptpc::kPagesPerSheet, o.pages), where);
        }
        const HRESULT hr = capabilities.AppendChildToRootNode(feature);
        Check(hr, where);
        return hr;
    });
}

HRESULT PtPcJobNUpAllDocumentsContiguously::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket,
                                                                        plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        int32_t pages = 0;
        // A ticket without the property leaves the model's layout alone instead of resetting it to
        // one page.
        if (ticket.GetScoredPropertyValue(ptpc::kJobNUpAllDocumentsContiguously, ptpc::kPagesPerSheet, pages) ==
            kHrNotFound)
            return S_OK;
        const int32_t value = ValueForPagesPerSheet(pages);
        OptionFeatureRef layout = Services().GetOptionFeature(Feature(ptpc::kFeaturePageLayout));
        // One-up is written only over a layout that is already specified, so a plain ticket
        // doesn't turn an unspecified layout into an explicit one. With 4 pages, 7242 is set in
        // either case; with 1 page, an unspecified layout stays unspecified.
        if (value != ptpc::kValueOneUp || layout.IsSpecified())
            layout.SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(value)));
        return S_OK;
    });
}

HRESULT PtPcJobNUpAllDocumentsContiguously::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobNUpAllDocumentsContiguously::ConvertDevmodeToPrintTicket";
        const int32_t pages = PagesPerSheetForValue(static_cast<int32_t>(
            Services().GetOptionFeature(Feature(ptpc::kFeaturePageLayout)).GetValue().GetValueEnum()));
        ticket.DeleteFeatureNodeIfExists(Keywords(ticket, where), ptpc::kJobNUpAllDocumentsContiguously);
        XmlDomElement feature, option;
        Check(ticket.CreateFeatureOptionPair(true, ptpc::kJobNUpAllDocumentsContiguously, true, CKString(), feature,
                                             option),
              where);
        // The count goes on the option element, the same place the capabilities put it, before the
        // feature is attached to the root.
        Check(ticket.AppendChildIntegerScoredProperty(option, ptpc::kPagesPerSheet, pages), where);
        const HRESULT hr = ticket.AppendChildToRootNode(feature);
        Check(hr, where);
        return hr;
    });
}
