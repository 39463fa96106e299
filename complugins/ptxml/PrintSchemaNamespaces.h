#pragma once
// The namespaces of print tickets and print capabilities documents and the
// prefixes this library declares for them when a document lacks one.
//
// Readers find a namespace by its URI, never by its prefix: a document may
// bind any prefix (or the default namespace) to it.

#include <cstdint>

enum MsPrintTicketNamespacesEnum : int32_t {
    eMsPtNsPrintSchemaFramework = 0,  // elements: PrintTicket, Feature, Option, ...
    eMsPtNsPrintSchemaKeywords = 1,   // public feature, option and property names
    eMsPtNsXmlSchemaInstance = 2,     // xsi:type
    eMsPtNsXmlSchema = 3,             // the value types (xsd:integer, ...)
    eMsPtNsUserKeywords = 4,          // the driver's private names
    eMsPtNsCount = 5,
};

namespace ptxml {

inline constexpr char16_t kPrintSchemaFrameworkUri[] =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr char16_t kPrintSchemaKeywordsUri[] =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr char16_t kXmlSchemaInstanceUri[] = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char16_t kXmlSchemaUri[] = u"http://www.w3.org/2001/XMLSchema";
// The private keywords namespace (docs/formats.md, "Print tickets").
inline constexpr char16_t kUserKeywordsUri[] =
    u"http://schemas.kovra.example/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11";

// The URI and the preferred prefix of a namespace; null out of range.
const char16_t* NamespaceUri(MsPrintTicketNamespacesEnum ns) noexcept;
const char16_t* PreferredPrefix(MsPrintTicketNamespacesEnum ns) noexcept;

}  // namespace ptxml
