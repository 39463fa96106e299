// libFuzzer target for the print capabilities document the core driver
// hands to the provider to complete: loaded, bounded, its features and
// options localised and replaced the way the translators do it, saved again.

#include <cstddef>
#include <cstdint>

#include "complugins/ptxml/PrintCapabilitiesXmlDocument.h"
#include "complugins/fuzz/PrintSchemaFuzzInput.h"

// Loads the input as a DOM document and edits it through a capabilities wrapper built over that
// same document, so the final save covers whatever the edits left. Input that doesn't load or
// fails the bounds check ends the run early. Three features are looked up under the keywords
// prefix read from the document, and one integer parameter is then deleted and created anew.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ptxml::ComPtr<IXMLDOMDocument2> doc = LoadFuzzDocument(data, size);
    if (!doc)
        return 0;
    PrintCapabilitiesXmlDocument caps(doc.get());
    if (caps.CheckDocumentBounds() != S_OK)
        return 0;
    CKString psk;
    caps.GetKeywordsNsPrefix(psk);
    for (const char16_t* name : {u"DocumentCollate", u"PageResolution", u"PageMediaSize"}) {
        XmlDomElement feature;
        if (caps.GetFeatureNode(psk, name, feature) != S_OK)
            continue;
        caps.ReplaceDisplayNamePropertyValue(feature, u"Name");
        std::vector<XmlDomElement> options;
        caps.GetChildOptionNodes(feature, options);
        for (XmlDomElement& option : options) {
            int32_t x = 0;
            caps.GetChildScoredPropertyValueAsInteger(option, u"ResolutionX", x);
            caps.ReplaceOptionDisplayNamePropertyValue(option, u"Option");
        }
        // Runs after the loop over the options, so no option is read or renamed once its node is
        // deleted. A feature without options is skipped, as back() needs a non-empty vector.
        if (!options.empty())
            caps.DeleteNode(options.back());
    }
    caps.DeleteFeatureNodeIfExists(psk, u"JobNUpAllDocumentsContiguously");
    // Goes before the creation below, so that a definition already in the input doesn't end up
    // beside the new one of the same name.
    caps.DeleteParameterDefNodeIfExists(psk, u"JobCopiesAllDocuments");
    XmlDomElement parameter;
    if (caps.CreateIntegerParameterDef(psk, u"JobCopiesAllDocuments", u"Unconditional", u"Copies", 1, 1, 99, 1,
                                       u"copies", parameter) == S_OK)
        caps.AppendChildToRootNode(parameter);
    plat::ScopedBstr xml;
    doc->get_xml(xml.receive());
    return 0;
}
