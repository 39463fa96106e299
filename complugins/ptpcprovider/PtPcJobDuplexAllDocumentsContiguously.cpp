/*
 * Carries the duplex choice between the print ticket and the data model's sides feature, and
 * offers the choices in the capabilities. One table drives all three operations, so a name written
 * into a ticket is also one that can be read back. Each operation first checks that the model
 * supports the sides feature and otherwise returns S_OK without touching the document or the
 * model.
 */
#include "complugins/ptpcprovider/PtPcJobTranslators.h"

#include "modellib/datamodel/CapabilityViews.h"

namespace {

constexpr uint32_t kStringDuplex = 4083;

// One row ties a print-schema option name to its data-model value and display string. isPublic
// selects the namespace prefix: public keywords when true, the document's user keywords when
// false.
struct DuplexOption {
    const char16_t* name;
    bool isPublic;
    int32_t value;
    uint32_t string;
};
// The row order is the order in which the options appear in the capabilities. A new choice needs
// only a row here, provided that both its name and its value are unique, since lookups run in both
// directions.
constexpr DuplexOption kOptions[] = {
    {ptpc::kOneSided, true, ptpc::kValueOneSided, 2376},
    {ptpc::kTwoSidedLongEdge, true, ptpc::kValueTwoSidedLongEdge, 3451},
    {ptpc::kTwoSidedShortEdge, true, ptpc::kValueTwoSidedShortEdge, 2926},
    {ptpc::kPrinterDefault, false, ptpc::kValueUnspecified, 2685},
};

}  // namespace

HRESULT PtPcJobDuplexAllDocumentsContiguously::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                                       PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobDuplexAllDocumentsContiguously::UpdatePrintCapabilities";
        if (!IsSupported(ptpc::kFeatureSides))
            return S_OK;
        const CKString psk = Keywords(capabilities, where);
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kJobDuplexAllDocumentsContiguously);
        XmlDomElement feature;
        Check(capabilities.CreatePickOneFeature(ptpc::kJobDuplexAllDocumentsContiguously, String(kStringDuplex),
                                                feature),
              where);
        // A required sides feature must hold a definite value, so the printer-default row, the one
        // private entry, is then left out and three options remain instead of four.
        const bool required = Services().GetOptionFeature(Feature(ptpc::kFeatureSides)).GetCapabilities()->IsRequired();
        HRESULT hr = S_OK;
        for (const DuplexOption& o : kOptions) {
            if (!o.isPublic && required)
                continue;
            const CKString prefix = o.isPublic ? psk : UserKeywords(capabilities, where);
            XmlDomElement option;
            hr = capabilities.CreateAndAppendOption(feature, o.name, prefix, String(o.string), ptpc::kNone, option);
            Check(hr, where);
        }
        hr = capabilities.AppendChildToRootNode(feature);
        Check(hr, where);
        return hr;
    });
}

HRESULT PtPcJobDuplexAllDocumentsContiguously::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket,
                                                                           plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        if (!IsSupported(ptpc::kFeatureSides))
            return S_OK;
        CKString option, prefix;
        // A ticket that doesn't mention duplex leaves the model's current sides value as it was.
        if (ticket.GetFeatureOption(ptpc::kJobDuplexAllDocumentsContiguously, option, prefix) == kHrNotFound)
            return S_OK;
        OptionFeatureRef sides = Services().GetOptionFeature(Feature(ptpc::kFeatureSides));
        // The ticket's choice replaces a sides value that the model already marks as specified; an
        // unspecified one stays untouched.
        if (!sides.IsSpecified())
            return S_OK;
        // A name that isn't in the table matches no row, so the model keeps its value and the
        // result is still S_OK.
        for (const DuplexOption& o : kOptions)
            if (option == o.name) {
                sides.SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(o.value)));
                break;
            }
        return S_OK;
    });
}

HRESULT PtPcJobDuplexAllDocumentsContiguously::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket,
                                                                           KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcJobDuplexAllDocumentsContiguously::ConvertDevmodeToPrintTicket";
        if (!IsSupported(ptpc::kFeatureSides))
            return S_OK;
        const int32_t value =
            static_cast<int32_t>(Services().GetOptionFeature(Feature(ptpc::kFeatureSides)).GetValue().GetValueEnum());
        const DuplexOption* found = nullptr;
        for (const DuplexOption& o : kOptions)
            if (o.value == value)
                found = &o;
        // This return comes before the deletion below, so a model value without a row leaves any
        // duplex feature already in the ticket in place.
        if (!found)
            return S_OK;
        ticket.DeleteFeatureNodeIfExists(Keywords(ticket, where), ptpc::kJobDuplexAllDocumentsContiguously);
        XmlDomElement feature, option;
        // The option's namespace follows the row: the long-edge value gives a public option name,
        // the unspecified value gives the private printer-default name.
        Check(ticket.CreateFeatureOptionPair(true, ptpc::kJobDuplexAllDocumentsContiguously, found->isPublic,
                                             found->name, feature, option),
              where);
        const HRESULT hr = ticket.AppendChildToRootNode(feature);
        Check(hr, where);
        return hr;
    });
}
