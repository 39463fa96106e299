#pragma once
// Internals shared by the XML DOM units (not for use outside toolbox/persist).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

// The error argument of libxml2's structured error functions.
#if LIBXML_VERSION >= 21200
#define KOVRA_XML_ERROR const xmlError*
#else
#define KOVRA_XML_ERROR xmlErrorPtr
#endif

namespace xmldom_detail {

// What the document's XML declaration said (the declaration is no node in
// libxml2's tree).
struct XmlDeclaration {
    bool present = false;
    std::string version = "1.0";
    std::string encoding;    // empty: no encoding part
    std::string standalone;  // empty: no standalone part
};

// One document: the libxml2 tree, the nodes that belong to it but are not in
// the tree (created or taken out), which are freed with it, and the
// document-wide settings of the wrapper.
struct DocHolder {
    xmlDocPtr doc = nullptr;
    // Every node ever made or taken out, in the order of that event (a node
    // may appear more than once); the ones without a parent when the
    // document goes are freed. A vector, not a set: building a document
    // registers every node it makes, and one append to a vector costs far
    // less than a hash-set insertion (with its allocation) for each.
    std::vector<xmlNodePtr> detached;
    // Namespace declarations taken off elements; nodes that are out of the
    // tree may still point at them, so they live as long as the document.
    std::vector<xmlNsPtr> retiredNamespaces;
    XmlDeclaration declaration;
    std::vector<std::pair<std::string, std::string>> selectionNamespaces;  // prefix, URI
    // CR and LF in text are written as character references, except in
    // layout text (XmlDomDocument::SetEscapeLineBreaksInText).
    bool escapeLineBreaksInText = false;

    explicit DocHolder(xmlDocPtr d) noexcept : doc(d) {}
    ~DocHolder();
    DocHolder(const DocHolder&) = delete;
    DocHolder& operator=(const DocHolder&) = delete;

    // A node just made (it cannot be in the list yet).
    void AddCreated(xmlNodePtr node) { detached.push_back(node); }
    // A node taken out of the tree (it may be in the list already).
    void AddDetached(xmlNodePtr node)
    {
        if (node->type == XML_ELEMENT_NODE) elementTakenOut = true;
        detached.push_back(node);
        // Moving the same nodes back and forth must not grow the list
        // without bound: repeated entries go once they may be many.
        if (++redetached > 1024 && redetached > detached.size() / 2)
            CompactDetached();
    }
    // Sorts the list and drops repeated entries.
    void CompactDetached();
    size_t redetached = 0;  // AddDetached calls since the last compaction
    // Whether an element was ever taken out of a tree. Until then every
    // element without a parent was made here and has never stood in a tree:
    // the namespaces its subtree uses are declared inside it (or are the
    // XML namespace, in scope everywhere), wherever it is put.
    bool elementTakenOut = false;

    // A plain name (ASCII letters, digits, '-', '_', '.', starting with a
    // letter or '_') as the document's dictionary holds it, for elements and
    // attributes made here: the name is checked and looked up once, then
    // found in a small table. Null when the name is not plain or the
    // document has no dictionary (its names are then copied as before).
    const xmlChar* PlainName(std::string_view name);

private:
    struct KnownName {
        std::string name;
        const xmlChar* interned = nullptr;
    };
    static constexpr size_t kKnownNameSlots = 32;
    KnownName m_aKnownNames[kKnownNameSlots];
};

// A new empty document.
std::shared_ptr<DocHolder> NewEmptyHolder();

// libxml2 is initialised once per process.
void EnsureLibxmlInitialised();

// Keeps libxml2 quiet on this thread for the scope: generic and structured
// error functions go to a sink that drops them (per-thread settings of
// libxml2, restored afterwards).
class QuietLibxmlScope {
public:
    QuietLibxmlScope() noexcept;
    ~QuietLibxmlScope();
    QuietLibxmlScope(const QuietLibxmlScope&) = delete;
    QuietLibxmlScope& operator=(const QuietLibxmlScope&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

// Parses bytes into a new document. ignoreDeclaredEncoding: the bytes are
// UTF-8 whatever the declaration says (text handed in as a string).
// keepWhiteSpaceText: white-space-only text stays in the tree.
std::shared_ptr<DocHolder> ParseDocument(const unsigned char* bytes, size_t length, bool ignoreDeclaredEncoding,
                                         XmlParseError& error, bool keepWhiteSpaceText = false);

// ---- text ---------------------------------------------------------------

inline const xmlChar* X(const std::string& s) noexcept { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline const char* C(const xmlChar* s) noexcept { return reinterpret_cast<const char*>(s); }
inline CKString ToCK(const xmlChar* s) { return s ? CKString::FromUtf8(C(s)) : CKString(); }
inline CKString ToCK(const std::string& s) { return CKString::FromUtf8(s); }

// The qualified name of an element or attribute ("prefix:local").
std::string QualifiedName(xmlNodePtr node);
// Whether the element's or attribute's qualified name is qname.
bool HasQualifiedName(xmlNodePtr node, std::string_view qname) noexcept;
// The value of an attribute (its text children).
std::string AttributeValue(xmlAttrPtr attr);
// The text of a node as GetTextValue describes it (UTF-8).
void AppendTextContent(xmlNodePtr node, std::string& out);
// Whether the node is a text node of white space only (space, tab, CR, LF;
// an empty one too).
inline bool IsWhiteSpaceText(xmlNodePtr node) noexcept {
    if (node->type != XML_TEXT_NODE) return false;
    for (const xmlChar* p = node->content; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// ---- serialisation ------------------------------------------------------

enum class SaveMode {
    Saved,          // the saved form
    SavedAsText,    // the saved form without the declaration's encoding part
    Legible,        // indented
};
// The whole document.
void SerializeDocument(const DocHolder& holder, SaveMode mode, std::string& out);
// The saved form of one node (no document) and what is below it.
void SerializeNode(xmlNodePtr node, std::string& out, bool escapeLineBreaks = false);

}  // namespace xmldom_detail


// Builds handles (the handle classes' constructors are private).
struct XmlDomAccess {
    static XmlDomNode Node(const std::shared_ptr<xmldom_detail::DocHolder>& holder, xmlNodePtr node) {
        return node ? XmlDomNode(holder, reinterpret_cast<_xmlNode*>(node)) : XmlDomNode();
    }
    static XmlDomElement Element(const std::shared_ptr<xmldom_detail::DocHolder>& holder, xmlNodePtr node) {
        return (node && node->type == XML_ELEMENT_NODE) ? XmlDomElement(holder, node) : XmlDomElement();
    }
    static const std::shared_ptr<xmldom_detail::DocHolder>& Holder(const XmlDomNode& n) noexcept { return n.m_holder; }
    static const std::shared_ptr<xmldom_detail::DocHolder>& Holder(const XmlDomDocument& d) noexcept { return d.m_holder; }
    static std::unique_ptr<XmlDomDocument> Document(std::shared_ptr<xmldom_detail::DocHolder> holder) {
        return std::unique_ptr<XmlDomDocument>(new XmlDomDocument(std::move(holder)));
    }
};

