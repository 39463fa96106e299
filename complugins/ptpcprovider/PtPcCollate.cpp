/*
 * Gives the collate feature of the print capabilities and its two options display names from the
 * product's strings. It only renames nodes that are already there: a document without the feature
 * is left as it is and counts as success.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

namespace {
constexpr uint32_t kStringCollate = 3252;
constexpr uint32_t kStringCollated = 1161;
constexpr uint32_t kStringUncollated = 4332;
}  // namespace

HRESULT PtPcCollate::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument&,
                                             plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcCollate::UpdatePrintCapabilities";
        XmlDomElement feature;
        if (capabilities.GetFeatureNode(Keywords(capabilities, where), ptpc::kDocumentCollate, feature) != S_OK)
            return S_OK;
        HRESULT hr = capabilities.ReplaceDisplayNamePropertyValue(feature, String(kStringCollate));
        std::vector<XmlDomElement> options;
        capabilities.GetChildOptionNodes(feature, options);
        const struct {
            const char16_t* option;
            uint32_t string;
        } names[] = {{ptpc::kCollated, kStringCollated}, {ptpc::kUncollated, kStringUncollated}};
        for (const auto& name : names) {
            const CKString text = String(name.string);
            // A missing string leaves the option's present name in place instead of blanking it.
            if (text.IsEmpty())
                continue;
            for (XmlDomElement& option : options) {
                CKString uri, local;
                // Compares the resolved namespace as well as the local name, so the document's
                // choice of prefix doesn't matter and a same-named option from another namespace
                // keeps its name.
                if (PrintSchemaXmlDocument::ResolveNameAttribute(option, uri, local) && local == name.option &&
                    uri == ptxml::kPrintSchemaKeywordsUri)
                    hr = capabilities.ReplaceOptionDisplayNamePropertyValue(option, text);
            }
        }
        return hr;
    });
}
