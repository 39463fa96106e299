/*
 * Replaces the page resolution feature with the device's print quality levels in capabilities and
 * tickets, and sets the model's level from a ticket. The three translator methods share one list
 * of levels, built on first use and then kept, so the names written to a document are the ones
 * looked up when a ticket is read back. With an empty list no quality is written, and the
 * resolution feature is removed only if the device can do without it.
 */
#include "complugins/ptpcprovider/PtPcPageTranslators.h"

#include "modellib/datamodel/CapabilityViews.h"

namespace {

constexpr uint32_t kStringOutputQuality = 1720;

struct PublicQuality {
    int32_t value;
    const char16_t* option;
};
// Model values that have a public option name. 5473 is written as Draft with isPublic true; a
// value not listed here keeps the name the model gives it and stays private.
constexpr PublicQuality kPublicQualities[] = {
    {5471, u"Normal"}, {5472, u"Photographic"}, {5473, u"Draft"}, {5479, u"High"}};

}  // namespace

// Fills a local list and installs it only at the end, so an exception part way leaves
// m_pQualityList null and the next call builds again. An unsupported feature still installs an
// empty list, which stops further attempts.
void PtPcPageOutputQuality::BuildOutputQualityList() {
    auto list = std::make_unique<std::vector<Entry>>();
    FeatureServices& services = Services();
    if (services.IsFeatureSupported(Feature(ptpc::kFeaturePrintQualityLevel), true)) {
        const std::unique_ptr<OptionCapability> levels =
            services.GetOptionFeature(Feature(ptpc::kFeaturePrintQualityLevel)).GetOptionCapabilities();
        for (int32_t i = 0; i < levels->GetNumberOfValues(); ++i) {
            const ValueId& value = levels->GetOptionWithState(static_cast<unsigned>(i)).GetValueId();
            Entry entry{Provider().LoadProductStringForValue(static_cast<int32_t>(value.GetValueEnum())),
                        static_cast<int32_t>(value.GetValueEnum()), value.GetValueName(), false};
            for (const PublicQuality& q : kPublicQualities)
                if (q.value == entry.value) {
                    entry.optionName = q.option;
                    entry.isPublic = true;
                }
            list->push_back(entry);
        }
    }
    m_pQualityList = std::move(list);
}

// The reference stays valid as long as this object, since nothing replaces the list once it is
// set.
const std::vector<PtPcPageOutputQuality::Entry>& PtPcPageOutputQuality::GetOutputQualityList() {
    if (!m_pQualityList)
        BuildOutputQualityList();
    return *m_pQualityList;
}

// True when the resolution option is unsupported or its capability is not marked required. This is
// asked only when there are no quality levels; otherwise resolution is removed regardless.
bool PtPcPageOutputQuality::CanRemovePageResolution() const {
    FeatureServices& services = Services();
    if (!services.IsFeatureSupported(Feature(ptpc::kFeaturePrinterResolutionOption), true))
        return true;
    return !services.GetOptionFeature(Feature(ptpc::kFeaturePrinterResolutionOption)).GetCapabilities()->IsRequired();
}

HRESULT PtPcPageOutputQuality::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                       PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageOutputQuality::UpdatePrintCapabilities";
        const CKString psk = Keywords(capabilities, where);
        // The existing node goes first, so the append below does not add a second one.
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageOutputQuality);
        const std::vector<Entry>& list = GetOutputQualityList();
        if (list.empty()) {
            if (CanRemovePageResolution())
                capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageResolution);
            return S_OK;
        }
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageResolution);
        return AppendPickOneFeature(capabilities, ptpc::kPageOutputQuality, String(kStringOutputQuality), list,
                                    [](const Entry& e) { return e.displayName; }, where);
    });
}

HRESULT PtPcPageOutputQuality::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const std::vector<Entry>& list = GetOutputQualityList();
        CKString option, prefix;
        if (list.empty() || ticket.GetFeatureOption(ptpc::kPageOutputQuality, option, prefix) == kHrNotFound)
            return S_OK;
        // The prefix tells public names from private ones. Name and kind must both agree, so a
        // private option called Draft is not taken for the public 5473.
        const bool ticketPublic = ticket.IsKeywordsPrefix(prefix);
        OptionFeatureRef quality = Services().GetOptionFeature(Feature(ptpc::kFeaturePrintQualityLevel));
        // Starting from the default means that a ticket naming an unknown level resets the model
        // instead of keeping its present value.
        ValueId value = quality.GetDefaultValue();
        for (const Entry& entry : list)
            if (entry.optionName == option && entry.isPublic == ticketPublic)
                value = ValueId(static_cast<DataModelIds::tagValueEnum>(entry.value));
        quality.SetValue(value, true, false);
        return S_OK;
    });
}

HRESULT PtPcPageOutputQuality::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageOutputQuality::ConvertDevmodeToPrintTicket";
        const CKString psk = Keywords(ticket, where);
        ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageOutputQuality);
        const std::vector<Entry>& list = GetOutputQualityList();
        if (list.empty()) {
            if (CanRemovePageResolution())
                ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageResolution);
            return S_OK;
        }
        ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageResolution);
        const int32_t current = static_cast<int32_t>(
            Services().GetOptionFeature(Feature(ptpc::kFeaturePrintQualityLevel)).GetValue().GetValueEnum());
        // Only the entry equal to the model's current value is written; without one, the ticket
        // gets no quality feature.
        for (const Entry& entry : list) {
            if (entry.value != current)
                continue;
            XmlDomElement feature, option;
            Check(ticket.CreateFeatureOptionPair(true, ptpc::kPageOutputQuality, entry.isPublic, entry.optionName,
                                                 feature, option),
                  where);
            Check(ticket.AppendChildToRootNode(feature), where);
        }
        return S_OK;
    });
}
