/*
 * Keeps a single page orientation feature in capabilities and tickets, and carries a ticket's
 * choice into the data model. The two methods that work on outgoing documents only remove a
 * duplicate node. The reading direction acts only when the base driver reports the capability
 * tested below, and then sets one model value.
 */
#include "complugins/ptpcprovider/PtPcPageTranslators.h"

HRESULT PtPcPageOrientation::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                     PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        return capabilities.DeleteFeatureNodeIfADuplicateExists(
            Keywords(capabilities, "PtPcPageOrientation::UpdatePrintCapabilities"), ptpc::kPageOrientation);
    });
}

HRESULT PtPcPageOrientation::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        return ticket.DeleteFeatureNodeIfADuplicateExists(
            Keywords(ticket, "PtPcPageOrientation::ConvertDevmodeToPrintTicket"), ptpc::kPageOrientation);
    });
}

HRESULT PtPcPageOrientation::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        if (!(Provider().GetBaseDriverCapabilities() & ptpc::kBaseDriverXpsWithPostScriptUi))
            return S_OK;
        CKString option, prefix;
        const HRESULT hr = ticket.GetFeatureOption(ptpc::kPageOrientation, option, prefix);
        // A ticket without the feature returns kHrNotFound before Check sees it, and the model
        // keeps its orientation.
        if (hr == kHrNotFound)
            return hr;
        Check(hr, "PtPcPageOrientation::ConvertPrintTicketToDevmode");
        // Any option other than the two landscape names becomes portrait, so an unknown name still
        // sets a value.
        const int32_t value = option == ptpc::kLandscape          ? ptpc::kValueMsLandscape
                              : option == ptpc::kReverseLandscape ? ptpc::kValueMsRotatedLandscape
                                                                  : ptpc::kValueMsPortrait;
        Services().GetOptionFeature(Feature(ptpc::kFeatureMsOrientation))
            .SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(value)), true, false);
        return S_OK;
    });
}
