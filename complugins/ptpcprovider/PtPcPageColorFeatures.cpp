#include "complugins/msdevmode/MsDevmodeTables.h"
#include "complugins/ptpcprovider/PtPcPageTranslators.h"

namespace {

constexpr int32_t kFeatureIcmMethod = 15;
constexpr int32_t kFeatureIcmIntent = 16;
constexpr uint64_t kColorModeGroup = 0x1800;
constexpr uint64_t kColorMode = 0x800;

struct NamedOption {
    const char16_t* name;
    uint32_t displayString;
};

}  // namespace

const MsValueTableRow* PtPcPageColorFeatures::ValueTable(int32_t feature) {
    return msdm::ValueTableFor(feature, Provider().GetPdlFlags() & msdm::kPdlMask,
                               Provider().GetBaseDriverCapabilities() & msdm::kBaseMask);
}

int32_t PtPcPageColorFeatures::ModelValueFromDevmodeValue(int32_t feature, int32_t devmodeValue) {
    const MsValueTableRow* table = ValueTable(feature);
    if (!table)
        return devmodeValue;
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (r->platformValue == devmodeValue)
            return r->modelValue;
    return table[0].modelValue;
}

int32_t PtPcPageColorFeatures::DevmodeValueFromModelValue(int32_t feature, int32_t modelValue) {
    const MsValueTableRow* table = ValueTable(feature);
    if (!table)
        return modelValue;
    for (const MsValueTableRow* r = table; r->displayName; ++r)
        if (r->modelValue == modelValue)
            return r->platformValue;
    // A model value the table lacks reads as the table's first.
    return table[0].platformValue;
}

HRESULT PtPcPageColorFeatures::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                       PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageColorFeatures::UpdatePrintCapabilities";
        const CKString psk = Keywords(capabilities, where);
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageColorManagement);
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageICMRenderingIntent);
        if (!Provider().IsColorDevice())
            return S_OK;
        const bool wcs = Provider().IsWcsSupported();
        const bool xps = (Provider().GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket) != 0;
        auto build = [&](const char16_t* name, uint32_t display, const std::vector<NamedOption>& options) {
            XmlDomElement feature;
            Check(capabilities.CreateFeature(psk, name, String(display), feature), where);
            for (const NamedOption& o : options) {
                XmlDomElement option;
                Check(capabilities.CreateAndAppendOption(feature, o.name, psk, String(o.displayString), ptpc::kNone,
                                                         option),
                      where);
            }
            Check(capabilities.AppendChildToRootNode(feature), where);
        };
        std::vector<NamedOption> methods;
        if (wcs)
            methods.push_back({u"None", 1316});
        methods.push_back({u"Device", 3697});
        if (wcs && !xps)
            methods.push_back({u"System", 3339});
        build(ptpc::kPageColorManagement, 2747, methods);
        if (wcs)
            build(ptpc::kPageICMRenderingIntent, 3662,
                  {{u"AbsoluteColorimetric", 2233},
                   {u"RelativeColorimetric", 63},
                   {u"Photographs", 3105},
                   {u"BusinessGraphics", 1093}});
        return S_OK;
    });
}

HRESULT PtPcPageColorFeatures::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageColorFeatures::ConvertPrintTicketToDevmode";
        if (!Provider().IsColorDevice() || !Provider().IsWcsSupported())
            return S_OK;
        CKString option, prefix;
        if (ticket.GetFeatureOption(ptpc::kPageColorManagement, option, prefix) == kHrNotFound)
            return S_OK;
        int32_t method = 4;
        if (prefix == Keywords(ticket, where)) {
            if (option == u"None")
                method = 1;
            else if (option == u"Driver")
                method = 3;
            else if (option == u"System")
                method = 2;
        }
        Services()
            .GetOptionFeature(Feature(kFeatureIcmMethod))
            .SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(
                          ModelValueFromDevmodeValue(kFeatureIcmMethod, method))),
                      true, false);
        return S_OK;
    });
}

HRESULT PtPcPageColorFeatures::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageColorFeatures::ConvertDevmodeToPrintTicket";
        const CKString psk = Keywords(ticket, where);
        ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageColorManagement);
        ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageICMRenderingIntent);
        if (!(Provider().GetDriverCapability(kColorModeGroup) & kColorMode) || !Provider().IsColorDevice())
            return S_OK;
        const int32_t method = DevmodeValueFromModelValue(
            kFeatureIcmMethod,
            static_cast<int32_t>(Services().GetOptionFeature(Feature(kFeatureIcmMethod)).GetValue().GetValueEnum()));
        const int32_t intent = DevmodeValueFromModelValue(
            kFeatureIcmIntent,
            static_cast<int32_t>(Services().GetOptionFeature(Feature(kFeatureIcmIntent)).GetValue().GetValueEnum()));
        const bool wcs = Provider().IsWcsSupported();
        const char16_t* methodName = u"Device";
        if (wcs)
            methodName = method == 1 ? u"None" : method == 2 ? u"System" : method == 3 ? u"Driver" : u"Device";
        auto write = [&](const char16_t* feature, const char16_t* option) {
            XmlDomElement f, o;
            Check(ticket.CreateFeatureOptionPair(true, feature, true, option, f, o), where);
            Check(ticket.AppendChildToRootNode(f), where);
        };
        write(ptpc::kPageColorManagement, methodName);
        if (wcs)
            write(ptpc::kPageICMRenderingIntent, intent == 1   ? u"BusinessGraphics"
                                                 : intent == 3 ? u"RelativeColorimetric"
                                                 : intent == 4 ? u"AbsoluteColorimetric"
                                                               : u"Photographs");
        return S_OK;
    });
}
