// The DOM handles over libxml2's tree (see XmlDom.h).
//
// Nodes are linked and unlinked here rather than with xmlAddChild and its
// relatives, which merge adjacent text nodes and free one of them; a handle
// to the freed node would be left dangling.

#include "toolbox/persist/XmlDom.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDomInternal.h"

using namespace xmldom_detail;

namespace xmldom_detail {

// Marks namespace declarations that createElementNS made.
static char g_autoDeclared;

// Three groups are freed in order: detached subtrees, dropped namespaces, then the document. The
// document must go last, since libxml2 asks the document's dictionary whether a node's name is its
// own to free.
DocHolder::~DocHolder() {
    QuietLibxmlScope quiet;
    // Decide what to free before freeing anything: a detached node may sit
    // inside another detached subtree.
    if (redetached != 0) CompactDetached();
    // A listed node that has a parent again was linked back into a tree, so its top or the
    // document frees it. Example: a child moved from one element to another stays listed, but its
    // parent is set, and xmlFreeDoc releases it. Freeing it here as well would free it twice.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : detached)
        if (!node->parent) roots.push_back(node);
    for (xmlNodePtr node : roots) xmlFreeNode(node);
    // These were cut out of their element's nsDef list, so freeing the elements does not reach
    // them.
    for (xmlNsPtr ns : retiredNamespaces) xmlFreeNs(ns);
    if (doc) xmlFreeDoc(doc);
}

// See below, with the other checks of names.
bool IsPlainAsciiName(std::string_view name) noexcept;

// Gives the dictionary's copy of a plain name, or null when the caller must take the general path.
// Null does not mean the name is invalid: a name longer than 64 bytes, one with a colon or a
// document without a dictionary also gives null.
const xmlChar* DocHolder::PlainName(std::string_view name) {
    if (!doc || !doc->dict || name.empty() || name.size() > 64) return nullptr;
    // Direct-mapped by length and end characters: the names of one kind of
    // document are few, and a miss only costs the look-up it saves.
    const size_t slot = (name.size() * 31u + static_cast<unsigned char>(name.front()) * 7u +
                         static_cast<unsigned char>(name.back())) %
                        kKnownNameSlots;
    KnownName& known = m_aKnownNames[slot];
    // Different names can share a slot, so the whole name is compared. "node" and "name" have the
    // same length and the same first and last letters, and therefore the same slot; whichever is
    // asked for replaces the other.
    if (known.interned && known.name == name) return known.interned;
    // The check comes before the name enters the table, so a later hit can skip it: whatever
    // stands in a slot has passed as a plain name.
    if (!IsPlainAsciiName(name)) return nullptr;
    // The dictionary owns the returned string, which stays in place as long as the dictionary
    // lives. Nodes can therefore share the pointer without copying the name.
    const xmlChar* interned =
        xmlDictLookup(doc->dict, reinterpret_cast<const xmlChar*>(name.data()), static_cast<int>(name.size()));
    if (!interned) return nullptr;
    known.name.assign(name);
    known.interned = interned;
    return interned;
}

// Removes repeated entries, which would make the destructor free a node twice. Sorting by address
// puts equal pointers side by side, as std::unique needs; the order itself has no meaning.
void DocHolder::CompactDetached() {
    std::sort(detached.begin(), detached.end());
    detached.erase(std::unique(detached.begin(), detached.end()), detached.end());
    redetached = 0;
}

std::shared_ptr<DocHolder> NewEmptyHolder() {
    EnsureLibxmlInitialised();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML document");
    // From here the holder owns the document and its destructor frees it.
    return std::make_shared<DocHolder>(doc);
}

namespace {

// The namespace of an element or attribute (an attribute keeps it in its own record).
xmlNsPtr NamespaceOf(xmlNodePtr node) noexcept {
    // Callers must not pass a document node: xmlDoc has other fields where elements and attributes
    // keep their namespace.
    return node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
}

// Elements and the document hold a child list.
bool HoldsChildren(xmlNodePtr node) noexcept {
    // Null answers false, so callers use this as their check for an invalid handle too. An HTML
    // document has a type of its own and counts as holding no children here.
    return node && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE);
}

// Visits every node below top in document order, going down into elements
// only (entity references and the like are visited, not entered). visit
// answers false to stop the walk, which then answers false too.
template <class Visit>
bool VisitDescendants(xmlNodePtr top, Visit visit) {
    // Walks by links, without recursion, so deep nesting costs no stack. For a top holding b and
    // d, with c inside b, the order is b, c, d: after c the walk climbs to b, steps to d, then
    // climbs to top and ends. The visitor must not unlink or free the node it is given, because
    // its links are read afterwards.
    xmlNodePtr n = top->children;
    while (n) {
        if (!visit(n)) return false;
        // The children of an entity reference belong to the entity's declaration and do not have
        // the reference as their parent. Going down there would make the climb below miss top.
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n != top && !n->next) n = n->parent;
        if (n == top) break;
        n = n->next;
    }
    return true;
}

// A node in the tree's parent and sibling links: attributes hang off their
// element outside them.
bool IsLinkedInTree(xmlNodePtr node) noexcept { return node && node->type != XML_ATTRIBUTE_NODE; }

}  // namespace

std::string QualifiedName(xmlNodePtr node) {
    std::string name;
    xmlNsPtr ns = NamespaceOf(node);
    // An element in a default namespace has a namespace record without a prefix, so its bare local
    // name is the result.
    if (ns && ns->prefix) {
        name = C(ns->prefix);
        name += ':';
    }
    if (node->name) name += C(node->name);
    return name;
}

// Compares in place, without building the joined name as QualifiedName does; searches call this
// for node after node. A name stored whole with its colon and without a namespace, as
// SetAttributeFromUtf8 does for an undeclared prefix, is matched by the last line.
bool HasQualifiedName(xmlNodePtr node, std::string_view qname) noexcept {
    if (!node->name) return false;
    xmlNsPtr ns = NamespaceOf(node);
    std::string_view local(C(node->name));
    if (ns && ns->prefix) {
        std::string_view prefix(C(ns->prefix));
        // The length test comes first and keeps the later positions inside qname. For "xs:element"
        // it is 2 + 1 + 7 = 10, and the colon is then looked for at index 2.
        return qname.size() == prefix.size() + 1 + local.size() && qname.compare(0, prefix.size(), prefix) == 0 &&
               qname[prefix.size()] == ':' && qname.compare(prefix.size() + 1, local.size(), local) == 0;
    }
    return qname == local;
}

std::string AttributeValue(xmlAttrPtr attr) {
    // The value may be spread over several text nodes, which are joined. An attribute without
    // children gives the empty text.
    std::string value;
    for (xmlNodePtr c = attr->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE && c->content) value += C(c->content);
    return value;
}

void AppendTextContent(xmlNodePtr node, std::string& out) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
        // Comments and processing instructions below an element add nothing here, while a handle
        // to a comment itself gives its content through the default case.
        VisitDescendants(node, [&out](xmlNodePtr n) {
            if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
                out += C(n->content);
            return true;
        });
        break;
    case XML_ATTRIBUTE_NODE:
        out += AttributeValue(reinterpret_cast<xmlAttrPtr>(node));
        break;
    default:
        if (node->content) out += C(node->content);
        break;
    }
}

}  // namespace xmldom_detail

namespace {

// The message is passed as an argument and not as the format, so a percent sign in it would be
// printed as it stands.
[[noreturn]] void ThrowInvalid(const char16_t* what) { KOVRA_THROW(ExceptionInvalidArgument, u"%s", what); }

// Methods that change the tree throw on an invalid handle through this check. Most readers instead
// test the raw pointer and answer with an empty value, 0 or false.
void RequireValid(const XmlDomNode& node, const char16_t* what) {
    if (!node.isValid()) ThrowInvalid(what);
}

xmlNodePtr Raw(const XmlDomNode& node) noexcept { return reinterpret_cast<xmlNodePtr>(node.GetRawNode()); }

}  // namespace

// A name of ASCII letters, digits, '-', '_' and '.' that starts with a letter
// or '_' is a valid qualified name; any other goes to libxml2's check.
bool xmldom_detail::IsPlainAsciiName(std::string_view name) noexcept {
    // Plain range tests keep the result independent of the locale, and bytes above 0x7F fail them.
    // The colon is left out on purpose of the test: a prefixed name must go to the full check.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name[0])) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

namespace {

bool IsValidQualifiedName(const std::string& name) {
    // The second argument 0 forbids white space around the name, and a result of 0 means valid.
    // Empty names are refused before libxml2 is asked.
    return IsPlainAsciiName(name) || (!name.empty() && xmlValidateQName(X(name), 0) == 0);
}

// The child must already be out of its former list: its old links are simply overwritten, and the
// former neighbours would go on pointing at it. A document can be the parent, since xmlDoc begins
// with the same link fields as xmlNode.
void LinkAsLastChild(xmlNodePtr parent, xmlNodePtr child) noexcept {
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

// Calls f(element) for an element and every element below it.
template <class F>
void ForEachElement(xmlNodePtr top, F f) {
    // Does nothing for text, comments and the like. The callback may change namespace pointers and
    // declarations but not the tree links, which the walk still follows.
    if (top->type != XML_ELEMENT_NODE) return;
    f(top);
    VisitDescendants(top, [&f](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE) f(node);
        return true;
    });
}

// After a subtree was put in a new place: every namespace it uses must be
// the one its prefix names there; a namespace that is no longer in scope is
// declared again on the subtree's top.
void ReconcileNamespaces(xmlDocPtr doc, xmlNodePtr top) {
    if (top->type != XML_ELEMENT_NODE) return;
    // Takes the pointer by reference so that it can redirect the element's or attribute's own
    // namespace field. A namespace found in scope with the same URI is taken over; otherwise one
    // is declared on top, where later nodes of the subtree can find and share it.
    auto fix = [&](xmlNsPtr& used, xmlNodePtr at) {
        if (!used) return;
        xmlNsPtr inScope = xmlSearchNs(doc, at, used->prefix);
        // Being the same record is the common case and ends the check. A different record under
        // the same prefix may still carry the same URI, which the next test settles.
        if (inScope == used) return;
        if (inScope && xmlStrEqual(inScope->href, used->href)) {
            used = inScope;
            return;
        }
        // xmlNewNs refuses a second declaration of a prefix on one element, so a prefix that top
        // already uses needs a replacement name.
        for (xmlNsPtr own = top->nsDef; own; own = own->next)
            if (xmlStrEqual(own->prefix, used->prefix)) {
                // The prefix is taken on the top by another namespace: declare
                // the namespace under a prefix that is free there.
                const std::string base = used->prefix ? C(used->prefix) : "ns";
                // If "p" is taken, p1 is tried, then p2 and so on; for the default namespace the
                // names are ns1, ns2. A candidate visible from top is passed over, so that no
                // outer declaration gets hidden.
                for (int i = 1; i < 10000; ++i) {
                    const std::string candidate = base + std::to_string(i);
                    if (xmlSearchNs(doc, top, X(candidate))) continue;
                    if (xmlNsPtr other = xmlNewNs(top, used->href, X(candidate))) used = other;
                    break;
                }
                return;
            }
        if (xmlNsPtr declared = xmlNewNs(top, used->href, used->prefix)) used = declared;
    };
    ForEachElement(top, [&](xmlNodePtr element) {
        fix(element->ns, element);
        // Attributes hold namespace pointers of their own and need the same treatment as their
        // element; the search starts from the element because declarations are kept there.
        for (xmlAttrPtr a = element->properties; a; a = a->next) fix(a->ns, element);
    });
}

// Namespace declarations that createElementNS put on an element are dropped
// once the element stands where the same prefix already names the same
// namespace.
void DropRedundantDeclarations(DocHolder& holder, xmlNodePtr element) {
    // Under the document, or standing alone, the element has no outer element that could supply
    // the declaration, so it keeps its own.
    if (element->type != XML_ELEMENT_NODE || !element->parent || element->parent->type != XML_ELEMENT_NODE) return;
    // link is the address of the pointer that leads to the current declaration. Removing one just
    // overwrites that pointer, and link then already leads to the next, with no special case for
    // the first.
    xmlNsPtr* link = &element->nsDef;
    while (xmlNsPtr ns = *link) {
        // The search starts at the parent; started at the element it would find this very
        // declaration. Declarations without the mark, such as those set as attributes or read from
        // a file, are left alone.
        xmlNsPtr outer = ns->_private == &g_autoDeclared ? xmlSearchNs(holder.doc, element->parent, ns->prefix)
                                                         : nullptr;
        if (!outer || !xmlStrEqual(outer->href, ns->href)) {
            link = &ns->next;
            continue;
        }
        // Nodes refer to the declaration by raw pointer, so its users in the subtree are moved to
        // the outer one before it is unlinked. Example: a root declares x as "u" and a created
        // x:item with its own x as "u" is appended; x:item ends up using the root's record.
        ForEachElement(element, [&](xmlNodePtr e) {
            if (e->ns == ns) e->ns = outer;
            for (xmlAttrPtr a = e->properties; a; a = a->next)
                if (a->ns == ns) a->ns = outer;
        });
        *link = ns->next;
        ns->next = nullptr;
        // Kept until the holder goes instead of being freed now, because a node taken out of this
        // subtree earlier can still point at it and is not reached by the walk above.
        holder.retiredNamespaces.push_back(ns);
    }
}

// Guards against cycles: linking a node below itself would make the walks over the tree run
// without end.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) noexcept {
    for (xmlNodePtr p = node; p; p = p->parent)
        if (p == candidate) return true;
    return false;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qname) noexcept {
    if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
    // Only real attributes are in this list. Namespace declarations are kept in nsDef, so a search
    // for "xmlns:p" finds nothing here and GetAttribute looks for it separately.
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (HasQualifiedName(reinterpret_cast<xmlNodePtr>(a), qname)) return a;
    return nullptr;
}

// "xmlns" / "xmlns:p": the declaration's prefix (null for the default one).
bool IsNamespaceDeclarationName(const std::string& name, std::string& prefix) {
    if (name == "xmlns") {
        prefix.clear();
        return true;
    }
    // The colon is part of the comparison, so a name such as "xmlnsfoo" remains an ordinary
    // attribute. "xmlns:p" gives the prefix "p".
    if (name.compare(0, 6, "xmlns:") == 0) {
        prefix = name.substr(6);
        return true;
    }
    return false;
}

// Looks at this element's declarations alone, whereas xmlSearchNs also climbs through the
// ancestors. Callers use it where the question is what this element itself declares.
xmlNsPtr FindOwnDeclaration(xmlNodePtr element, const std::string& prefix) noexcept {
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (prefix.empty() ? ns->prefix == nullptr : (ns->prefix && prefix == C(ns->prefix))) return ns;
    }
    return nullptr;
}

// Takes the value nodes out of an attribute without freeing them: a handle
// (from an XPath selection) may still refer to one.
void DetachAttributeChildren(DocHolder& holder, xmlAttrPtr attr) {
    // Unlinking moves attr->children on to the next node, which is what ends the loop.
    while (xmlNodePtr c = attr->children) {
        xmlUnlinkNode(c);
        holder.AddDetached(c);
    }
}

// Whether libxml2 may treat an attribute without a prefix as an ID (and
// report a repeated one): only where a document type declares something.
bool MayDeclareIds(xmlDocPtr doc) noexcept {
    // An internal subset without content, as in <!DOCTYPE a>, declares nothing and does not count.
    return doc->type == XML_HTML_DOCUMENT_NODE || doc->extSubset || (doc->intSubset && doc->intSubset->children);
}

// A text node of doc. A short text (the white space of a layout, a number,
// an attribute value such as "integer") is held in the node itself, in the
// two link fields that only elements use, the compact form of libxml2's own
// parser: no copy of the text to make and to free. libxml2 frees no text in
// that place and copies it before changing it.
xmlNodePtr NewDocText(xmlDocPtr doc, const std::string& text) {
    // The length runs to the first NUL, which is also where xmlNewDocText stops, so both branches
    // hold the same text.
    const size_t length = std::strlen(text.c_str());
    xmlNodePtr node = nullptr;
    // With 8-byte pointers there are 16 bytes of room: 15 for text and one for the terminator.
    // With 4-byte pointers it is 7 and one, which "integer" just fills. A text of 16 bytes goes
    // the other way on both.
    if (length < 2 * sizeof(void*)) {
        node = xmlNewDocText(doc, nullptr);
        if (node) {
            auto* inside = reinterpret_cast<xmlChar*>(&node->properties);
            std::memcpy(inside, text.c_str(), length);
            inside[length] = 0;
            // content now points into the node itself. libxml2 recognises the compact form by
            // exactly this address, so it must be the address of properties and nothing else.
            node->content = inside;
        }
    } else {
        node = xmlNewDocText(doc, X(text));
    }
    return node;
}

// The former text nodes go to the holder and are not reused, so a handle to one keeps its old text
// and does not see the new value.
void SetAttributeText(DocHolder& holder, xmlAttrPtr attr, const std::string& value) {
    DetachAttributeChildren(holder, attr);
    xmlNodePtr text = NewDocText(attr->doc, value);
    if (!text) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML text node");
    text->parent = reinterpret_cast<xmlNodePtr>(attr);
    attr->children = attr->last = text;
}

// Sets an attribute by local name and namespace (null: none). `interned`,
// when given, is the same name as the document's dictionary holds it (see
// DocHolder::PlainName): a new attribute takes it without a look-up.
void SetAttributeValue(DocHolder& holder, xmlNodePtr element, xmlNsPtr ns, const xmlChar* local,
                       const std::string& value, const xmlChar* interned = nullptr) {
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (!xmlStrEqual(a->name, local)) continue;
        // Namespaces are compared by URI, not by prefix. If p and q both name "u", then p:x and
        // q:x are the same attribute, and setting q:x changes the value of p:x and renames it,
        // instead of adding a second one that would make the element malformed.
        const bool sameNamespace = ns ? (a->ns && xmlStrEqual(a->ns->href, ns->href)) : a->ns == nullptr;
        if (!sameNamespace) continue;
        a->ns = ns;  // the prefix asked for now
        SetAttributeText(holder, a, value);
        return;
    }
    // Attributes in a namespace go to xmlSetNsProp below, and so does xml:id, which is an ID even
    // without a document type.
    if (!ns && !MayDeclareIds(holder.doc)) {
        // A new plain attribute where nothing can make it an ID: its value
        // may be held in its text node (see NewDocText).
        xmlAttrPtr attr = interned ? xmlNewNsPropEatName(element, nullptr, const_cast<xmlChar*>(interned), nullptr)
                                   : xmlNewNsProp(element, nullptr, local, nullptr);
        if (!attr) KOVRA_THROW(ExceptionOutOfMemory, u"cannot set an attribute");
        // The attribute was made without a value, so it has no children yet and the text node can
        // be linked directly.
        xmlNodePtr text = NewDocText(holder.doc, value);
        if (!text) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML text node");
        text->parent = reinterpret_cast<xmlNodePtr>(attr);
        attr->children = attr->last = text;
        return;
    }
    if (!xmlSetNsProp(element, ns, local, X(value))) KOVRA_THROW(ExceptionOutOfMemory, u"cannot set an attribute");
}

void SetAttributeValue(DocHolder& holder, xmlNodePtr element, xmlNsPtr ns, const std::string& local,
                       const std::string& value) {
    SetAttributeValue(holder, element, ns, X(local), value);
}

// Reads a number much as atoi does, but with defined limits: " -42abc" gives -42, "abc" and the
// empty text give 0, and "99999999999" gives INT32_MAX. One sign is accepted, so "+-5" gives 0.
int32_t ParseLong(const std::string& text) noexcept {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops as soon as the value is past 2147483648, long before int64_t could overflow. That
        // number itself must pass, because with a minus sign it is INT32_MIN. The remaining digits
        // no longer matter: the limits below decide the result.
        if (value > int64_t(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// The general form has no definition, so using LibxmlPtr for a type without its own deleter fails
// to compile.
template <class T>
struct LibxmlDeleter;
template <>
struct LibxmlDeleter<xmlXPathContext> {
    void operator()(xmlXPathContextPtr p) const noexcept { xmlXPathFreeContext(p); }
};
template <>
struct LibxmlDeleter<xmlXPathObject> {
    void operator()(xmlXPathObjectPtr p) const noexcept { xmlXPathFreeObject(p); }
};
template <class T>
using LibxmlPtr = std::unique_ptr<T, LibxmlDeleter<T>>;

// The message is discarded because selectNodes detects a bad expression from the missing result
// and throws its own exception.
void IgnoreXPathError(void*, KOVRA_XML_ERROR) {}

}  // namespace

// ---------------------------------------------------------------------------
// XmlDomNode
// ---------------------------------------------------------------------------

XmlDomNodeType XmlDomNode::getNodeType() const noexcept {
    if (!m_node) return XMLDOM_NODE_INVALID;
    switch (Raw(*this)->type) {
    case XML_ELEMENT_NODE: return XMLDOM_NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return XMLDOM_NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return XMLDOM_NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return XMLDOM_NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return XMLDOM_NODE_ENTITY_REFERENCE;
    case XML_PI_NODE: return XMLDOM_NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return XMLDOM_NODE_COMMENT;
    case XML_DOCUMENT_NODE: return XMLDOM_NODE_DOCUMENT;
    case XML_DTD_NODE: return XMLDOM_NODE_DOCUMENT_TYPE;
    // Kinds without a case of their own, such as an HTML document, are reported as other.
    default: return XMLDOM_NODE_OTHER;
    }
}

bool XmlDomNode::isElement() const noexcept { return m_node && Raw(*this)->type == XML_ELEMENT_NODE; }
bool XmlDomNode::isText() const noexcept { return m_node && Raw(*this)->type == XML_TEXT_NODE; }
bool XmlDomNode::isComment() const noexcept { return m_node && Raw(*this)->type == XML_COMMENT_NODE; }

CKString XmlDomNode::getNodeName() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return CKString();
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return ToCK(QualifiedName(n));
    case XML_TEXT_NODE: return CKString(u"#text");
    case XML_CDATA_SECTION_NODE: return CKString(u"#cdata-section");
    case XML_COMMENT_NODE: return CKString(u"#comment");
    case XML_DOCUMENT_NODE: return CKString(u"#document");
    // For a processing instruction the name is its target.
    default: return ToCK(n->name);
    }
}

CKString XmlDomNode::getBaseName() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return CKString();
    if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) return ToCK(n->name);
    return getNodeName();
}

CKString XmlDomNode::getPrefix() const {
    xmlNodePtr n = Raw(*this);
    if (!n || (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE)) return CKString();
    xmlNsPtr ns = NamespaceOf(n);
    return ns ? ToCK(ns->prefix) : CKString();
}

CKString XmlDomNode::getNamespaceURI() const {
    xmlNodePtr n = Raw(*this);
    if (!n || (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE)) return CKString();
    xmlNsPtr ns = NamespaceOf(n);
    return ns ? ToCK(ns->href) : CKString();
}

CKString XmlDomNode::getNodeValue() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return CKString();
    switch (n->type) {
    case XML_ATTRIBUTE_NODE: return ToCK(AttributeValue(reinterpret_cast<xmlAttrPtr>(n)));
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return ToCK(n->content);
    // An element has no node value; its text is read with GetTextValue. setNodeValue is wider and
    // does accept an element, replacing its content.
    default: return CKString();
    }
}

void XmlDomNode::setNodeValue(const CKString& value) {
    RequireValid(*this, u"setNodeValue on an invalid node");
    xmlNodePtr n = Raw(*this);
    const std::string text = value.ToUtf8();
    switch (n->type) {
    case XML_ATTRIBUTE_NODE:
        SetAttributeText(*m_holder, reinterpret_cast<xmlAttrPtr>(n), text);
        return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // For these kinds libxml2 copies the text as it stands. For an element the same call would
        // read entity references in the text and free the children, so elements go through
        // setText.
        xmlNodeSetContent(n, X(text));
        return;
    case XML_ELEMENT_NODE:
        XmlDomElement(*this).setText(value);
        return;
    default:
        ThrowInvalid(u"this node has no value");
    }
}

CKString XmlDomNode::GetTextValue() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return CKString();
    std::string text;
    AppendTextContent(n, text);
    return ToCK(text);
}

// Converts the joined text with ParseLong. An invalid handle, an empty text and a text that does
// not start with a number give 0, so the result alone cannot tell these from a real 0.
int32_t XmlDomNode::GetLongValue() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return 0;
    std::string text;
    AppendTextContent(n, text);
    return ParseLong(text);
}

XmlDomNode XmlDomNode::getParentNode() const {
    xmlNodePtr n = Raw(*this);
    if (!IsLinkedInTree(n)) return XmlDomNode();
    return XmlDomAccess::Node(m_holder, n->parent);
}

XmlDomNode XmlDomNode::getFirstChild() const {
    xmlNodePtr n = Raw(*this);
    // libxml2 keeps an attribute's value as child nodes, but a handle to an attribute reports no
    // children; getNodeValue reads the value.
    if (!HoldsChildren(n)) return XmlDomNode();
    return XmlDomAccess::Node(m_holder, n->children);
}

XmlDomNode XmlDomNode::getLastChild() const {
    xmlNodePtr n = Raw(*this);
    if (!HoldsChildren(n)) return XmlDomNode();
    return XmlDomAccess::Node(m_holder, n->last);
}

XmlDomNode XmlDomNode::getNextSibling() const {
    xmlNodePtr n = Raw(*this);
    // For an attribute, next leads to the element's next attribute, which is not a sibling in DOM
    // terms.
    if (!IsLinkedInTree(n)) return XmlDomNode();
    return XmlDomAccess::Node(m_holder, n->next);
}

XmlDomNode XmlDomNode::getPreviousSibling() const {
    xmlNodePtr n = Raw(*this);
    if (!IsLinkedInTree(n)) return XmlDomNode();
    return XmlDomAccess::Node(m_holder, n->prev);
}

bool XmlDomNode::hasChildNodes() const noexcept { return getFirstChild().isValid(); }

// Counts nodes of every kind, including comments and the white space between elements. Use
// GetNumberOfElementNodes for elements alone.
int32_t XmlDomNode::getChildNodeCount() const noexcept {
    int32_t count = 0;
    xmlNodePtr n = Raw(*this);
    if (!HoldsChildren(n)) return 0;
    for (xmlNodePtr c = n->children; c; c = c->next) ++count;
    return count;
}

// A null name counts the element children whatever their names.
int32_t XmlDomNode::GetNumberOfElementNodes(const char16_t* name) const {
    xmlNodePtr n = Raw(*this);
    if (!HoldsChildren(n)) return 0;
    std::string wanted;
    if (name) wanted = CKString(name).ToUtf8();
    int32_t count = 0;
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || HasQualifiedName(c, wanted))) ++count;
    return count;
}

XmlDomNodePtr XmlDomNode::FindNamedChildElementNode(const CKString& name) const {
    xmlNodePtr n = Raw(*this);
    if (!HoldsChildren(n)) return XmlDomNodePtr();
    const std::string wanted = name.ToUtf8();
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && HasQualifiedName(c, wanted))
            return XmlDomNodePtr(XmlDomAccess::Node(m_holder, c));
    return XmlDomNodePtr();
}

XmlDomNodePtr XmlDomNode::FindNamedChildElementNodeRecursive(const CKString& name, int32_t index) const {
    xmlNodePtr top = Raw(*this);
    if (index < 0 || !HoldsChildren(top)) return XmlDomNodePtr();
    const std::string wanted = name.ToUtf8();
    int32_t seen = 0;
    xmlNodePtr match = nullptr;
    VisitDescendants(top, [&](xmlNodePtr n) {
        // seen grows only when kind and name match, as the conditions before it end the test
        // otherwise. With index 1 the first match leaves seen at 1 without being taken, and the
        // second becomes the result. Setting match also ends the walk.
        if (n->type == XML_ELEMENT_NODE && HasQualifiedName(n, wanted) && seen++ == index) match = n;
        return !match;
    });
    return match ? XmlDomNodePtr(XmlDomAccess::Node(m_holder, match)) : XmlDomNodePtr();
}

// Collects at any depth below this node in document order, without the node itself. The result is
// a snapshot: later changes to the tree do not alter it.
std::vector<XmlDomElement> XmlDomNode::getElementsByTagName(const CKString& name) const {
    std::vector<XmlDomElement> found;
    xmlNodePtr top = Raw(*this);
    if (!HoldsChildren(top)) return found;
    const std::string wanted = name.ToUtf8();
    const bool all = wanted == "*";
    VisitDescendants(top, [&](xmlNodePtr n) {
        if (n->type == XML_ELEMENT_NODE && (all || HasQualifiedName(n, wanted)))
            found.push_back(XmlDomAccess::Element(m_holder, n));
        return true;
    });
    return found;
}

XmlDomNamedNodeMap XmlDomNode::getAttributes() const { return XmlDomNamedNodeMap(*this); }

// When the answer is false, value is left as it was. A declaration such as "xmlns:p" gives its
// URI, but only if it stands on this element; one inherited from an ancestor is not reported.
bool XmlDomNode::GetAttribute(const CKString& name, CKString& value) const {
    xmlNodePtr n = Raw(*this);
    if (!n || n->type != XML_ELEMENT_NODE) return false;
    const std::string wanted = name.ToUtf8();
    if (xmlAttrPtr a = FindAttribute(n, wanted)) {
        value = ToCK(AttributeValue(a));
        return true;
    }
    std::string prefix;
    if (IsNamespaceDeclarationName(wanted, prefix)) {
        if (xmlNsPtr ns = FindOwnDeclaration(n, prefix)) {
            value = ToCK(ns->href);
            return true;
        }
    }
    return false;
}

XmlDomElement XmlDomNode::AsElement() const { return XmlDomElement(*this); }

XmlDomNode XmlDomNode::appendChild(const XmlDomNode& child) {
    RequireValid(*this, u"appendChild on an invalid node");
    RequireValid(child, u"appendChild of an invalid node");
    xmlNodePtr parent = Raw(*this);
    xmlNodePtr c = Raw(child);
    if (!HoldsChildren(parent)) ThrowInvalid(u"this node cannot have children");
    switch (c->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        break;
    default:
        ThrowInvalid(u"this kind of node cannot be a child");
    }
    if (parent->type == XML_DOCUMENT_NODE) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) ThrowInvalid(u"text cannot stand outside the document element");
        if (c->type == XML_ELEMENT_NODE) {
            // Appending the present document element again is allowed and moves it to the end, for
            // example behind a comment.
            xmlNodePtr root = xmlDocGetRootElement(m_holder->doc);
            if (root && root != c) ThrowInvalid(u"the document has a document element already");
        }
    }
    // Copying a node may make libxml2 report; linking and the namespace
    // fixes below report nothing (they fail only for want of memory).
    bool reconcile = true;
    if (XmlDomAccess::Holder(child) != m_holder) {
        // A node of another document: a copy of it joins this one.
        QuietLibxmlScope quiet;
        // The given handle goes on referring to the node in its own document, which is left
        // unchanged. Callers must continue with the returned handle to work on the copy.
        c = xmlDocCopyNode(c, m_holder->doc, 1);
        if (!c) KOVRA_THROW(ExceptionOutOfMemory, u"cannot copy an XML node");
        m_holder->AddCreated(c);
    } else if (IsAncestorOrSelf(c, parent)) {
        ThrowInvalid(u"a node cannot be appended to itself or below itself");
    } else {
        // A subtree that never stood in a tree takes its namespaces along
        // (see DocHolder::elementTakenOut): nothing to reconcile.
        reconcile = c->parent || m_holder->elementTakenOut;
    }
    if (c->parent) {
        xmlUnlinkNode(c);
        m_holder->AddDetached(c);  // freed with the document should it stay out of the tree
    }
    // Linking comes first because the namespace searches climb through the parent links.
    // Reconciling then settles which records the subtree uses, before declarations that have
    // become superfluous are dropped.
    LinkAsLastChild(parent, c);
    if (reconcile) ReconcileNamespaces(m_holder->doc, c);
    DropRedundantDeclarations(*m_holder, c);
    return XmlDomAccess::Node(m_holder, c);
}

XmlDomNode XmlDomNode::appendTextChild(const CKString& text) { return appendTextChildUtf8(text.ToUtf8()); }

// Adds a separate text node each time, even next to another text node or for an empty text. The
// node is linked at once, so it needs no entry in the holder: the tree frees it.
XmlDomNode XmlDomNode::appendTextChildUtf8(const std::string& text) {
    RequireValid(*this, u"appendTextChild on an invalid node");
    xmlNodePtr parent = Raw(*this);
    if (parent->type != XML_ELEMENT_NODE) ThrowInvalid(u"only an element can hold text");
    xmlNodePtr node = NewDocText(m_holder->doc, text);
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML text node");
    LinkAsLastChild(parent, node);
    return XmlDomAccess::Node(m_holder, node);
}

XmlDomNode XmlDomNode::removeChild(const XmlDomNode& child) {
    RequireValid(*this, u"removeChild on an invalid node");
    RequireValid(child, u"removeChild of an invalid node");
    xmlNodePtr c = Raw(child);
    // An attribute's parent is its element, so the comparison of parents alone would let one
    // through; attributes are taken out with removeAttribute.
    if (c->type == XML_ATTRIBUTE_NODE || c->parent != Raw(*this)) ThrowInvalid(u"the node is not a child of this node");
    xmlUnlinkNode(c);
    m_holder->AddDetached(c);
    // The node stays alive in the holder's care, so the handle remains usable and the node can be
    // appended again.
    return child;
}

XmlDomNode XmlDomNode::cloneNode(bool deep) const {
    RequireValid(*this, u"cloneNode of an invalid node");
    xmlNodePtr n = Raw(*this);
    QuietLibxmlScope quiet;
    xmlNodePtr copy = nullptr;
    if (n->type == XML_ATTRIBUTE_NODE) {
        copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(n)));
    } else if (n->type == XML_DOCUMENT_NODE || n->type == XML_DTD_NODE) {
        ThrowInvalid(u"documents and document types cannot be copied as nodes");
    } else {
        // Mode 2 copies an element with its attributes and namespaces but without children; 0
        // would lose the attributes as well.
        copy = xmlDocCopyNode(n, m_holder->doc, deep ? 1 : 2);
    }
    if (!copy) KOVRA_THROW(ExceptionOutOfMemory, u"cannot copy an XML node");
    // The copy stands alone, and this entry is what frees it if it is not put into a tree.
    m_holder->AddCreated(copy);
    return XmlDomAccess::Node(m_holder, copy);
}

// Puts newNode below this element and moves the former children into it. If this element holds a
// and b, and newNode holds m, the result is newNode as the sole child, holding m, a, b.
void XmlDomNode::insertNodeBetweenThisAndItsChildren(const XmlDomNode& newNode) {
    RequireValid(*this, u"insertNodeBetweenThisAndItsChildren on an invalid node");
    RequireValid(newNode, u"insertNodeBetweenThisAndItsChildren with an invalid node");
    xmlNodePtr self = Raw(*this);
    xmlNodePtr middle = Raw(newNode);
    if (self->type != XML_ELEMENT_NODE || middle->type != XML_ELEMENT_NODE) ThrowInvalid(u"both nodes must be elements");
    if (XmlDomAccess::Holder(newNode) != m_holder) ThrowInvalid(u"the node belongs to another document");
    if (IsAncestorOrSelf(middle, self)) ThrowInvalid(u"the node is this node or one of its ancestors");
    QuietLibxmlScope quiet;
    // newNode may come from below this very element. It has to be taken out before the loop, which
    // could otherwise move it into itself.
    if (middle->parent) {
        xmlUnlinkNode(middle);
        m_holder->AddDetached(middle);
    }
    // Taking the first child each time keeps the order. The children are linked again at once, so
    // they are not entered as detached.
    while (xmlNodePtr c = self->children) {
        xmlUnlinkNode(c);
        LinkAsLastChild(middle, c);
    }
    LinkAsLastChild(self, middle);
    // This covers the moved children too. If they use p for "u" while newNode declares p for "v",
    // "u" is declared again on newNode under a free prefix such as p1.
    ReconcileNamespaces(m_holder->doc, middle);
    DropRedundantDeclarations(*m_holder, middle);
}

// Evaluates the expression with this node as the starting point of relative paths. Prefixes used
// in it must have been given to setSelectionNamespaces; declarations in the document itself are
// not consulted.
std::vector<XmlDomNode> XmlDomNode::selectNodes(const CKString& xpath) const {
    RequireValid(*this, u"selectNodes on an invalid node");
    std::vector<XmlDomNode> result;
    QuietLibxmlScope quiet;
    LibxmlPtr<xmlXPathContext> context(xmlXPathNewContext(m_holder->doc));
    if (!context) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XPath context");
    context->node = Raw(*this);
    context->error = &IgnoreXPathError;
    for (const auto& [prefix, uri] : m_holder->selectionNamespaces) xmlXPathRegisterNs(context.get(), X(prefix), X(uri));
    const std::string expression = xpath.ToUtf8();
    LibxmlPtr<xmlXPathObject> object(xmlXPathEvalExpression(X(expression), context.get()));
    // A wrong expression yields no object, and one like count(a) yields a number; both throw. An
    // expression that merely finds nothing passes and gives an empty vector.
    if (!object || object->type != XPATH_NODESET)
        KOVRA_THROW(ExceptionInvalidArgument, u"the XPath expression \"%s\" does not select nodes", xpath);
    if (xmlNodeSetPtr set = object->nodesetval) {
        result.reserve(size_t(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            // Namespace nodes in a result are copies that belong to the XPath object and are freed
            // with it at the end of this method, so a handle to one would dangle.
            if (!n || n->type == XML_NAMESPACE_DECL) continue;
            result.push_back(XmlDomAccess::Node(m_holder, n));
        }
    }
    return result;
}

// Runs the complete selection and keeps its first node, so it costs as much as selectNodes. No
// match gives an empty pointer, while a wrong expression throws.
XmlDomNodePtr XmlDomNode::selectSingleNode(const CKString& xpath) const {
    std::vector<XmlDomNode> nodes = selectNodes(xpath);
    return nodes.empty() ? XmlDomNodePtr() : XmlDomNodePtr(nodes.front());
}

CKString XmlDomNode::getXml() const {
    xmlNodePtr n = Raw(*this);
    if (!n) return CKString();
    std::string out;
    QuietLibxmlScope quiet;
    if (n->type == XML_DOCUMENT_NODE)
        SerializeDocument(*m_holder, SaveMode::SavedAsText, out);
    else
        SerializeNode(n, out, m_holder->escapeLineBreaksInText);
    return ToCK(out);
}

// ---------------------------------------------------------------------------
// XmlDomElement
// ---------------------------------------------------------------------------

XmlDomElement::XmlDomElement(const XmlDomNode& node) noexcept
    : XmlDomNode(node.isElement() ? node : XmlDomNode()) {}

void XmlDomElement::setAttribute(const CKString& name, const CKString& value) {
    RequireValid(*this, u"setAttribute on an invalid element");
    SetAttributeFromUtf8(name.ToUtf8(), value.ToUtf8());
}

void XmlDomElement::setAttributeUtf8(std::string_view name, std::string_view value) {
    RequireValid(*this, u"setAttribute on an invalid element");
    // A plain name that declares no namespace, where no document type can
    // make it an ID: what SetAttributeFromUtf8 does for it, with the name
    // checked and looked up once per document.
    if (name != "xmlns" && !MayDeclareIds(m_holder->doc))
        if (const xmlChar* plain = m_holder->PlainName(name)) {
            // A plain name has no colon, so there is no prefix to resolve and the namespace is
            // none. "xmlns:p" fails the plain test for the same reason and takes the general path,
            // whereas "xmlns" would pass it and is therefore excluded by name above.
            SetAttributeValue(*m_holder, Raw(*this), nullptr, plain, std::string(value), plain);
            return;
        }
    SetAttributeFromUtf8(std::string(name), std::string(value));
}

// Tells three cases apart in this order: a namespace declaration, a name whose prefix is in scope,
// and a plain name. Declarations must come first, since they are kept in nsDef and not among the
// attributes.
void XmlDomElement::SetAttributeFromUtf8(const std::string& qname, const std::string& text) {
    xmlNodePtr element = Raw(*this);
    if (!IsValidQualifiedName(qname))
        KOVRA_THROW(ExceptionInvalidArgument, u"\"%s\" is no attribute name", CKString::FromUtf8(qname));
    // Converts the name when an error message needs it, which spares the normal path the work.
    const auto name = [&qname] { return CKString::FromUtf8(qname); };
    std::string prefix;
    if (IsNamespaceDeclarationName(qname, prefix)) {
        QuietLibxmlScope quiet;
        // XML Namespaces 1.0 lets xmlns="" cancel the default namespace but has no such form for a
        // prefix.
        if (!prefix.empty() && text.empty())
            KOVRA_THROW(ExceptionInvalidArgument, u"the prefix \"%s\" cannot be declared empty", name());
        if (xmlNsPtr own = FindOwnDeclaration(element, prefix)) {
            // The new text is copied before the old one is freed, so a failed allocation leaves
            // the declaration intact. Changing the record in place carries along every node that
            // points at it: they are in the new namespace from now on.
            xmlChar* href = xmlStrdup(X(text));
            if (!href) KOVRA_THROW(ExceptionOutOfMemory, u"");
            xmlFree(const_cast<xmlChar*>(own->href));
            own->href = href;
        } else if (!xmlNewNs(element, X(text), prefix.empty() ? nullptr : X(prefix))) {
            KOVRA_THROW(ExceptionInvalidArgument, u"cannot declare \"%s\"", name());
        }
        return;
    }
    // "p:name" takes the namespace of p when p is declared here; otherwise
    // the whole text is the name.
    const size_t colon = qname.find(':');
    // With p declared on this element or an ancestor, "p:x" is stored as x in that namespace.
    // Without it, "p:x" is stored whole as the local name, and FindAttribute still finds it under
    // the same text.
    if (colon != std::string::npos) {
        QuietLibxmlScope quiet;
        if (xmlNsPtr ns = xmlSearchNs(m_holder->doc, element, X(qname.substr(0, colon)))) {
            SetAttributeValue(*m_holder, element, ns, qname.substr(colon + 1), text);
            return;
        }
    }
    // A document type may declare the attribute an ID, and libxml2 reports
    // a repeated ID; without one, setting a plain attribute reports nothing.
    std::optional<QuietLibxmlScope> quiet;
    if (MayDeclareIds(m_holder->doc)) quiet.emplace();
    SetAttributeValue(*m_holder, element, nullptr, qname, text);
}

void XmlDomElement::setAttributeNS(const CKString& namespaceUri, const CKString& qualifiedName, const CKString& value) {
    RequireValid(*this, u"setAttributeNS on an invalid element");
    const std::string uri = namespaceUri.ToUtf8();
    const std::string qname = qualifiedName.ToUtf8();
    if (uri.empty()) {
        setAttribute(qualifiedName, value);
        return;
    }
    if (!IsValidQualifiedName(qname))
        KOVRA_THROW(ExceptionInvalidArgument, u"\"%s\" is no attribute name", qualifiedName);
    const size_t colon = qname.find(':');
    // An attribute without a prefix is in no namespace, even where a default namespace is
    // declared, so the request could not be met without one.
    if (colon == std::string::npos)
        KOVRA_THROW(ExceptionInvalidArgument, u"an attribute in a namespace needs a prefix: \"%s\"", qualifiedName);
    const std::string prefix = qname.substr(0, colon);
    const std::string local = qname.substr(colon + 1);
    xmlNodePtr element = Raw(*this);
    QuietLibxmlScope quiet;
    xmlNsPtr ns = xmlSearchNs(m_holder->doc, element, X(prefix));
    // A prefix that already names this URI is reused. If an ancestor gives it another URI, a
    // declaration on this element hides that one: with p as "a" above, setting p:x in "b" adds
    // xmlns:p="b" here. A conflicting declaration on this element itself cannot be added to, hence
    // the exception.
    if (!ns || !xmlStrEqual(ns->href, X(uri))) {
        if (FindOwnDeclaration(element, prefix))
            KOVRA_THROW(ExceptionInvalidArgument, u"the prefix of \"%s\" names another namespace here", qualifiedName);
        ns = xmlNewNs(element, X(uri), X(prefix));
        if (!ns) KOVRA_THROW(ExceptionInvalidArgument, u"cannot declare the prefix of \"%s\"", qualifiedName);
    }
    SetAttributeValue(*m_holder, element, ns, local, value.ToUtf8());
}

// Answers false, without throwing, for an invalid handle or a missing attribute. Namespace
// declarations are not found here and cannot be removed this way. The attribute is kept by the
// holder, so handles to it stay usable.
bool XmlDomElement::removeAttribute(const CKString& name) {
    xmlNodePtr element = Raw(*this);
    if (!element) return false;
    xmlAttrPtr attr = FindAttribute(element, name.ToUtf8());
    if (!attr) return false;
    xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(attr));
    m_holder->AddDetached(reinterpret_cast<xmlNodePtr>(attr));
    return true;
}

XmlDomElement XmlDomElement::appendChild(const XmlDomElement& child) {
    return XmlDomElement(XmlDomNode::appendChild(static_cast<const XmlDomNode&>(child)));
}

void XmlDomElement::setText(const CKString& text) {
    RequireValid(*this, u"setText on an invalid element");
    SetTextFromUtf8(text.ToUtf8());
}

void XmlDomElement::setTextUtf8(std::string_view text) {
    RequireValid(*this, u"setText on an invalid element");
    SetTextFromUtf8(std::string(text));
}

// Takes out every child, elements included, and puts one text node in their place. The removed
// nodes are detached and not freed, as handles may refer to them.
void XmlDomElement::SetTextFromUtf8(const std::string& text) {
    xmlNodePtr element = Raw(*this);
    while (xmlNodePtr c = element->children) {
        xmlUnlinkNode(c);
        m_holder->AddDetached(c);
    }
    // An empty text leaves the element without children instead of giving it an empty text node.
    if (text.empty()) return;
    xmlNodePtr node = NewDocText(m_holder->doc, text);
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML text node");
    LinkAsLastChild(element, node);
}

// ---------------------------------------------------------------------------
// XmlDomNamedNodeMap
// ---------------------------------------------------------------------------

XmlDomNamedNodeMap::XmlDomNamedNodeMap(const XmlDomNode& element) noexcept
    : m_element(element.isElement() ? element : XmlDomNode()) {}

XmlDomNode XmlDomNamedNodeMap::getNamedItem(const CKString& name) const {
    xmlAttrPtr attr = FindAttribute(Raw(m_element), name.ToUtf8());
    return attr ? XmlDomAccess::Node(XmlDomAccess::Holder(m_element), reinterpret_cast<xmlNodePtr>(attr))
                : XmlDomNode();
}

// Namespace declarations are not counted, as they are not in the attribute list.
int32_t XmlDomNamedNodeMap::getLength() const noexcept {
    xmlNodePtr element = Raw(m_element);
    int32_t count = 0;
    if (element)
        for (xmlAttrPtr a = element->properties; a; a = a->next) ++count;
    return count;
}

XmlDomNode XmlDomNamedNodeMap::getItem(int32_t index) const {
    xmlNodePtr element = Raw(m_element);
    if (!element || index < 0) return XmlDomNode();
    // Counts index down to 0 along the list, so item 2 is reached after two steps. Each call
    // starts again at the first attribute; fetching them one by one this way takes quadratic time.
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (index-- == 0) return XmlDomAccess::Node(XmlDomAccess::Holder(m_element), reinterpret_cast<xmlNodePtr>(a));
    return XmlDomNode();
}

// ---------------------------------------------------------------------------
// XmlDomDocument
// ---------------------------------------------------------------------------

XmlDomDocument::XmlDomDocument() : m_holder(NewEmptyHolder()) {}
XmlDomDocument::XmlDomDocument(std::shared_ptr<DocHolder> holder) noexcept : m_holder(std::move(holder)) {}
XmlDomDocument::~XmlDomDocument() = default;

XmlDomElement XmlDomDocument::getDocumentElement() const {
    return XmlDomAccess::Element(m_holder, xmlDocGetRootElement(m_holder->doc));
}

XmlDomNode XmlDomDocument::AsNode() const {
    // The cast works because xmlDoc and xmlNode share their leading fields. Code that gets this
    // node must check its type before touching fields beyond those.
    return XmlDomAccess::Node(m_holder, reinterpret_cast<xmlNodePtr>(m_holder->doc));
}

std::unique_ptr<XmlDomElement> XmlDomDocument::createElement(const CKString& name) const {
    return std::make_unique<XmlDomElement>(createElementUtf8(name.ToUtf8()));
}

XmlDomElement XmlDomDocument::createElementUtf8(std::string_view name) const {
    // A plain name is checked and looked up once per document.
    if (const xmlChar* plain = m_holder->PlainName(name)) {
        // The node takes the dictionary's string itself, without a copy. libxml2 does not free a
        // name that the document's dictionary owns.
        xmlNodePtr node = xmlNewDocNodeEatName(m_holder->doc, nullptr, const_cast<xmlChar*>(plain), nullptr);
        if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML element");
        // A new element stands in no tree, so the holder has to know it in order to free it if it
        // is not appended.
        m_holder->AddCreated(node);
        return XmlDomAccess::Element(m_holder, node);
    }
    const std::string qname(name);
    if (!IsValidQualifiedName(qname))
        KOVRA_THROW(ExceptionInvalidArgument, u"\"%s\" is no element name", CKString::FromUtf8(qname));
    // A name with a colon is stored whole and without a namespace; createElementNS is the way to
    // bind a prefix.
    xmlNodePtr node = xmlNewDocNode(m_holder->doc, nullptr, X(qname), nullptr);
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML element");
    m_holder->AddCreated(node);
    return XmlDomAccess::Element(m_holder, node);
}

std::unique_ptr<XmlDomElement> XmlDomDocument::createElementNS(const CKString& namespaceUri,
                                                               const CKString& qualifiedName) const {
    const std::string uri = namespaceUri.ToUtf8();
    const std::string qname = qualifiedName.ToUtf8();
    if (!IsValidQualifiedName(qname))
        KOVRA_THROW(ExceptionInvalidArgument, u"\"%s\" is no element name", qualifiedName);
    if (uri.empty()) return createElement(qualifiedName);
    const size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    xmlNodePtr node = xmlNewDocNode(m_holder->doc, nullptr, X(local), nullptr);
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML element");
    // Entered before the namespace is declared, so that the node is still freed if the declaration
    // fails and throws.
    m_holder->AddCreated(node);
    QuietLibxmlScope quiet;
    // The element stands alone and has no ancestor to inherit from, so it must carry the
    // declaration itself.
    xmlNsPtr ns = xmlNewNs(node, X(uri), prefix.empty() ? nullptr : X(prefix));
    if (!ns) KOVRA_THROW(ExceptionInvalidArgument, u"cannot declare the namespace of \"%s\"", qualifiedName);
    // The mark lets DropRedundantDeclarations tell this declaration from one the caller set, and
    // remove it once an ancestor supplies the same one.
    ns->_private = &g_autoDeclared;
    xmlSetNs(node, ns);
    return std::make_unique<XmlDomElement>(XmlDomAccess::Element(m_holder, node));
}

std::unique_ptr<XmlDomNode> XmlDomDocument::createTextNode(const CKString& text) const {
    // The temporary UTF-8 text lives to the end of this statement, which is enough because libxml2
    // makes its own copy.
    xmlNodePtr node = xmlNewDocText(m_holder->doc, X(text.ToUtf8()));
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML text node");
    m_holder->AddCreated(node);
    return std::make_unique<XmlDomNode>(XmlDomAccess::Node(m_holder, node));
}

std::unique_ptr<XmlDomNode> XmlDomDocument::createComment(const CKString& text) const {
    xmlNodePtr node = xmlNewDocComment(m_holder->doc, X(text.ToUtf8()));
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML comment");
    m_holder->AddCreated(node);
    return std::make_unique<XmlDomNode>(XmlDomAccess::Node(m_holder, node));
}

std::unique_ptr<XmlDomNode> XmlDomDocument::createCDATASection(const CKString& text) const {
    const std::string utf8 = text.ToUtf8();
    // xmlNewCDataBlock wants an explicit length; strlen ends the text at the first NUL, as happens
    // with the other kinds of node.
    xmlNodePtr node = xmlNewCDataBlock(m_holder->doc, X(utf8), int(std::strlen(utf8.c_str())));
    if (!node) KOVRA_THROW(ExceptionOutOfMemory, u"cannot create an XML CDATA section");
    m_holder->AddCreated(node);
    return std::make_unique<XmlDomNode>(XmlDomAccess::Node(m_holder, node));
}

// The text is parsed into a new holder, so a failed load leaves the present document untouched.
// After a successful one, handles taken earlier still refer to the former tree. Selection
// namespaces and the line break setting are kept in the holder, so they have to be set after
// loading, not before.
bool XmlDomDocument::loadXML(const CKString& text) {
    const std::string utf8 = text.ToUtf8();
    XmlParseError error;
    auto holder = ParseDocument(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), true, error);
    if (!holder) return false;
    m_holder = std::move(holder);
    return true;
}

CKString XmlDomDocument::getXml() const {
    std::string out;
    QuietLibxmlScope quiet;
    SerializeDocument(*m_holder, SaveMode::SavedAsText, out);
    return ToCK(out);
}

bool XmlDomDocument::HasXmlDeclaration() const noexcept { return m_holder->declaration.present; }

CKString XmlDomDocument::GetXmlDeclarationEncoding() const {
    return m_holder->declaration.present ? ToCK(m_holder->declaration.encoding) : CKString();
}

// The new declaration is checked as a whole before it replaces the old one, so an exception
// changes nothing. An empty encoding is accepted, and standalone may be empty, "yes" or "no".
void XmlDomDocument::SetXmlDeclaration(const CKString& encoding, const CKString& standalone) {
    XmlDeclaration decl;
    decl.present = true;
    decl.encoding = encoding.ToUtf8();
    decl.standalone = standalone.ToUtf8();
    // This character set keeps out quotes, white space and angle brackets, which could end the
    // declaration early when it is written.
    auto plain = [](const std::string& s) {
        for (char c : s)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.'))
                return false;
        return true;
    };
    if (!plain(decl.encoding) || !(decl.standalone.empty() || decl.standalone == "yes" || decl.standalone == "no"))
        KOVRA_THROW(ExceptionInvalidArgument, u"unusable XML declaration \"%s\" \"%s\"", encoding, standalone);
    m_holder->declaration = decl;
}

// The encoding text stays in the record, but GetXmlDeclarationEncoding looks at present first and
// reports the empty text.
void XmlDomDocument::RemoveXmlDeclaration() noexcept { m_holder->declaration.present = false; }

// Reads a list such as xmlns:a='u' xmlns:b="v" into pairs (a, u) and (b, v) for selectNodes. White
// space may stand around the equals sign. The new list replaces the old one as a whole and only
// when everything was read; on false the old one stays, and an empty text clears it.
bool XmlDomDocument::setSelectionNamespaces(const CKString& declarations) {
    const std::string text = declarations.ToUtf8();
    std::vector<std::pair<std::string, std::string>> parsed;
    size_t at = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (;;) {
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size()) break;
        size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && !blank(text[at])) ++at;
        std::string name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') return false;
        ++at;
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
        const char quote = text[at++];
        // The value ends at the same quote that opened it, so the other kind may appear inside.
        size_t end = text.find(quote, at);
        if (end == std::string::npos) return false;
        std::string uri = text.substr(at, end - at);
        at = end + 1;
        std::string prefix;
        if (!IsNamespaceDeclarationName(name, prefix)) return false;
        // A default declaration is accepted but has no effect; elements in such a namespace need a
        // prefix in the expression.
        if (prefix.empty()) continue;  // XPath 1.0 has no default namespace for names
        if (xmlValidateNCName(X(prefix), 0) != 0 || uri.empty()) return false;
        parsed.emplace_back(prefix, uri);
    }
    m_holder->selectionNamespaces = std::move(parsed);
    return true;
}

void XmlDomDocument::SetEscapeLineBreaksInText(bool escape) noexcept { m_holder->escapeLineBreaksInText = escape; }

bool XmlDomDocument::GetEscapeLineBreaksInText() const noexcept { return m_holder->escapeLineBreaksInText; }

std::string XmlDomDocument::SaveToBytes() const {
    std::string out;
    QuietLibxmlScope quiet;
    SerializeDocument(*m_holder, SaveMode::Saved, out);
    return out;
}

void XmlDomDocument::SaveToByteBuffer(ByteBuffer& out) const {
    const std::string bytes = SaveToBytes();
    out.setWithLpbyte(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void XmlDomDocument::convertToXmlStream(XmlOutputCallback& sink) const {
    // Room for as much as the last document of this thread took (up to a
    // limit): the documents a thread writes are mostly alike, and a text
    // grown step by step copies itself over and over.
    constexpr size_t kLargestHint = size_t(1) << 20;
    thread_local size_t sizeHint = 0;
    std::string bytes;
    // The first document of a thread reserves nothing. A later one starts with the size of the one
    // before, at most 1 MiB: after a document of 3 MiB the hint is 1048576 bytes, and a larger
    // text simply grows as needed.
    bytes.reserve(sizeHint);
    {
        // The inner block ends the silencing of libxml2 before the sink is called, so the sink's
        // own code runs outside it.
        QuietLibxmlScope quiet;
        SerializeDocument(*m_holder, sink.IsLegibilityEnabled() ? SaveMode::Legible : SaveMode::Saved, bytes);
    }
    sizeHint = std::min(bytes.size(), kLargestHint);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const size_t length = MicrosoftXmlParser::LengthWithoutOneTrailingLineBreak(data, bytes.size());
    // HandleOutput takes a 32-bit length, and the cast below would cut a larger one short.
    if (length > UINT32_MAX) KOVRA_THROW(ExceptionIndexOutOfBounds, u"the XML document is too large");
    if (length > 0) sink.HandleOutput(data, uint32_t(length));
    // Called even when there was nothing to output, so the sink can rely on it to finish its work.
    // It is not reached if serializing or HandleOutput throws.
    sink.DoProcessingAtEndOfXmlOutput();
}

