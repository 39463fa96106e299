// libFuzzer target for print tickets from applications: the text is loaded
// as a print-schema document, bounded, and every reader the translators use
// runs over it (features, options, scored properties, the pass-code
// parameter and its Base64), then the writers replace what they read and
// the document is saved again.

#include <cstddef>
#include <cstdint>

#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "complugins/fuzz/PrintSchemaFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ptxml::ComPtr<IXMLDOMDocument2> doc = LoadFuzzDocument(data, size);
    if (!doc)
        return 0;
    PrintTicketXmlDocument ticket(doc.get());
    if (ticket.CheckDocumentBounds() != S_OK)
        return 0;
    CKString psk, kk, name, prefix;
    ticket.GetKeywordsNsPrefix(psk);
    ticket.GetUserKeywordsNsPrefix(kk);
    for (const char16_t* feature : {u"JobDuplexAllDocumentsContiguously", u"PageOrientation", u"PageMediaSize",
                                    u"JobNUpAllDocumentsContiguously"}) {
        ticket.GetFeatureOption(feature, name, prefix);
        ticket.IsKeywordsPrefix(prefix);
        int32_t value = 0;
        ticket.GetScoredPropertyValue(feature, u"PagesPerSheet", value);
        XmlDomElement node;
        if (ticket.GetFeatureNode(psk, feature, node) == S_OK) {
            std::vector<XmlDomElement> options;
            ticket.GetChildOptionNodes(node, options);
            for (const XmlDomElement& option : options)
                ticket.GetChildScoredPropertyValueAsInteger(option, u"MediaSizeWidth", value);
        }
        ticket.DeleteFeatureNodeIfADuplicateExists(psk, feature);
    }
    XmlDomElement value;
    if (ticket.GetParameterInitValueNodeIfExists(kk, u"JobSimpleSecurePrint", value) == S_OK) {
        const CKString encoded = value.GetTextValue();
        if (encoded.GetLength() <= 512)
            encoded.Base64DecodeAsUnicodeString();
    }
    ticket.DeleteParameterInitNodeIfExists(kk, u"JobSimpleSecurePrint");
    XmlDomElement feature, option;
    if (ticket.CreateFeatureOptionPair(true, u"JobDuplexAllDocumentsContiguously", false, u"printer-default", feature,
                                       option) == S_OK)
        ticket.AppendChildToRootNode(feature);
    plat::ScopedBstr xml;
    doc->get_xml(xml.receive());
    return 0;
}
