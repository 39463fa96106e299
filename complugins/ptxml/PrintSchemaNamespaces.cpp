/*
 * Two parallel switches give each namespace its URI, by which documents are matched, and its
 * first-choice prefix; eMsPtNsCount and other values outside the list give null.
 */
#include "complugins/ptxml/PrintSchemaNamespaces.h"

namespace ptxml {

const char16_t* NamespaceUri(MsPrintTicketNamespacesEnum ns) noexcept {
    switch (ns) {
    case eMsPtNsPrintSchemaFramework: return kPrintSchemaFrameworkUri;
    case eMsPtNsPrintSchemaKeywords: return kPrintSchemaKeywordsUri;
    case eMsPtNsXmlSchemaInstance: return kXmlSchemaInstanceUri;
    case eMsPtNsXmlSchema: return kXmlSchemaUri;
    case eMsPtNsUserKeywords: return kUserKeywordsUri;
    default: return nullptr;
    }
}

// A suggestion, not a guarantee: GetNsPrefix appends a number when a document already binds the
// prefix to something else.
const char16_t* PreferredPrefix(MsPrintTicketNamespacesEnum ns) noexcept {
    switch (ns) {
    case eMsPtNsPrintSchemaFramework: return u"psf";
    case eMsPtNsPrintSchemaKeywords: return u"psk";
    case eMsPtNsXmlSchemaInstance: return u"xsi";
    case eMsPtNsXmlSchema: return u"xsd";
    case eMsPtNsUserKeywords: return u"kk";
    default: return nullptr;
    }
}

}  // namespace ptxml
