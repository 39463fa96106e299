/*
 * Renames the resolution options of a capabilities document to the device's own names and deletes
 * those the device does not report. Options are matched to the provider's records by their two
 * numeric values, not by name.
 */
#include "complugins/ptpcprovider/PtPcPageTranslators.h"

namespace {
constexpr uint32_t kStringResolution = 533;
}

HRESULT PtPcPageResolution::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                    PrintTicketXmlDocument&, plat::DevModeView devmode) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageResolution::UpdatePrintCapabilities";
        std::vector<PtPcTranslatorHost::Resolution> records;
        Provider().GetResolutions(devmode, records);
        // Without records each option would count as unmatched and be deleted, so the method fails
        // before it touches the document.
        if (records.empty())
            return E_FAIL;
        XmlDomElement feature;
        // Nothing to rename when the core driver listed no resolutions.
        if (capabilities.GetFeatureNode(Keywords(capabilities, where), ptpc::kPageResolution, feature) != S_OK)
            return S_OK;
        capabilities.ReplaceDisplayNamePropertyValue(feature, String(kStringResolution));
        // The options are collected before the loop, so deleting a node does not disturb the walk.
        std::vector<XmlDomElement> options;
        Check(capabilities.GetChildOptionNodes(feature, options), where);
        HRESULT hr = S_OK;
        for (XmlDomElement& option : options) {
            int32_t x = 0, y = 0;
            // Both numbers must be readable, or the option finds no match and is deleted. With a
            // single 600 x 600 record, an option of 600 x 1200 is deleted too.
            const bool known = capabilities.GetChildScoredPropertyValueAsInteger(option, u"ResolutionX", x) == S_OK &&
                               capabilities.GetChildScoredPropertyValueAsInteger(option, u"ResolutionY", y) == S_OK;
            const PtPcTranslatorHost::Resolution* match = nullptr;
            for (const auto& r : records)
                if (known && r.x == x && r.y == y) {
                    match = &r;
                    break;
                }
            if (match)
                capabilities.ReplaceOptionDisplayNamePropertyValue(option, match->name);
            else
                hr = capabilities.DeleteNode(option);
        }
        return hr;
    });
}
