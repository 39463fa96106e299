#pragma once
// The XML DOM of the libraries: documents, elements, nodes and attribute maps
// over libxml2.
//
// Handles
//   XmlDomNode, XmlDomElement and XmlDomNamedNodeMap are small handles (a node
//   and a shared reference to its document). Copies refer to the same node.
//   Every handle keeps its document's tree alive, so a node stays usable after
//   the XmlDomDocument object or the parser that made it is gone. A handle
//   that refers to no node is "invalid": isValid() is false, readers answer
//   empty values (empty text, 0, invalid nodes) and changing operations throw
//   ExceptionInvalidArgument. A document must not be used by two threads at
//   once; different documents may be used on different threads.
//
// Parsed documents
//   Text between elements that consists of white space only (blank, tab, CR,
//   LF) is not kept as a node, except inside an element that has
//   xml:space="preserve" in effect, or everywhere when the parser was made
//   to keep white space (MicrosoftXmlParser's keepWhiteSpaceText). Comments, processing instructions and
//   CDATA sections are kept. Line ends inside text read as "\n" (XML line-end
//   normalisation). See MicrosoftXmlParser.h for what a document may contain.
//
// Names
//   getNodeName gives the qualified name of an element or attribute
//   ("prefix:local"), "#text", "#cdata-section", "#comment", "#document", a
//   processing instruction's target, or a document type's name. All name
//   lookups (FindNamedChildElementNode, GetAttribute, getNamedItem, ...)
//   compare the qualified name exactly (case matters).
//
// Saved form (XmlDomDocument::SaveToBytes, convertToXmlStream; the output
// bytes are fixed):
//   - UTF-8 without a byte-order mark.
//   - The XML declaration, when the document has one:
//     <?xml version="V" encoding="E" standalone="S"?> with the encoding and
//     standalone parts only when the document's declaration has them. An
//     encoding that names UTF-8 is kept as written ("utf-8" stays "utf-8");
//     any other encoding name is written as "UTF-8", the encoding actually
//     used.
//   - Each top-level node (declaration, document type, comments, processing
//     instructions, the document element) is followed by "\r\n".
//   - The document type: <!DOCTYPE name SYSTEM "s"> or
//     <!DOCTYPE name PUBLIC "p" "s">, with an internal subset in brackets.
//   - Inside the document element nothing is added: no line breaks, no
//     indentation; white space appears only where text nodes hold it.
//   - An element without children is written "<name/>"; otherwise
//     "<name ...>children</name>".
//   - Attributes follow the name, each as ' name="value"' (double quotes,
//     one blank before each). Namespace declarations (' xmlns="u"',
//     ' xmlns:p="u"') come first, in declaration order, then the other
//     attributes in document order.
//   - Escaping: in text "&" "<" ">" become "&amp;" "&lt;" "&gt;"; in
//     attribute values also '"' becomes "&quot;" and CR, LF and tab become
//     "&#13;" "&#10;" "&#9;" (so values read back unchanged). Carriage
//     returns, line feeds and tabs in text are written as they are, unless
//     the document escapes line breaks in text (SetEscapeLineBreaksInText):
//     then CR and LF in text become "&#13;" and "&#10;" too, except in
//     layout text (white space only, every line break a CR LF pair), which
//     stays as it is. A character that XML 1.0 does not allow (a control
//     character) is written as a character reference "&#N;".
//   - Comments "<!--text-->", processing instructions "<?target data?>",
//     CDATA sections "<![CDATA[text]]>" (a "]]>" inside is split over two
//     sections).
//   getXml gives the same text as CKString, except that the declaration
//   carries no encoding part (the text is UTF-16).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlOutputCallback.h"

struct _xmlNode;

class ByteBuffer;
class XmlDomElement;
class XmlDomNamedNodeMap;
class XmlDomNodePtr;

namespace xmldom_detail {
struct DocHolder;
}

// Node types, numbered as in the DOM.
enum XmlDomNodeType : int32_t {
    XMLDOM_NODE_INVALID = 0,
    XMLDOM_NODE_ELEMENT = 1,
    XMLDOM_NODE_ATTRIBUTE = 2,
    XMLDOM_NODE_TEXT = 3,
    XMLDOM_NODE_CDATA_SECTION = 4,
    XMLDOM_NODE_ENTITY_REFERENCE = 5,
    XMLDOM_NODE_PROCESSING_INSTRUCTION = 7,
    XMLDOM_NODE_COMMENT = 8,
    XMLDOM_NODE_DOCUMENT = 9,
    XMLDOM_NODE_DOCUMENT_TYPE = 10,
    XMLDOM_NODE_OTHER = 99,
};

class XmlDomNode {
public:
    XmlDomNode() noexcept = default;  // invalid

    // ---- identity ---------------------------------------------------------
    bool isValid() const noexcept { return m_node != nullptr; }
    explicit operator bool() const noexcept { return isValid(); }
    XmlDomNodeType getNodeType() const noexcept;
    bool isElement() const noexcept;
    bool isText() const noexcept;  // a text node (not CDATA)
    bool isComment() const noexcept;
    // Same node (two invalid handles are equal).
    friend bool operator==(const XmlDomNode& a, const XmlDomNode& b) noexcept { return a.m_node == b.m_node; }

    // ---- names and values -------------------------------------------------
    CKString getNodeName() const;
    // The local part of the name (no prefix); the node name for other nodes.
    CKString getBaseName() const;
    CKString getPrefix() const;
    // The namespace of an element or attribute; empty when it has none.
    CKString getNamespaceURI() const;
    // The value of an attribute, text, CDATA, comment or processing
    // instruction; empty for elements and documents.
    CKString getNodeValue() const;
    // Sets the value of an attribute, text, CDATA, comment or processing
    // instruction; for an element, replaces its children with one text node.
    void setNodeValue(const CKString& value);
    // The text of the node: for an element or document the text of all text
    // and CDATA nodes below it, in document order, unchanged (no trimming);
    // otherwise the node's value.
    CKString GetTextValue() const;
    // The text as a signed 32-bit decimal number: leading white space, an
    // optional sign, the digits up to the first other character; 0 when
    // there are none; clamped to the 32-bit range.
    int32_t GetLongValue() const;

    // ---- navigation (invalid nodes where there is none) -------------------
    XmlDomNode getParentNode() const;
    XmlDomNode getFirstChild() const;
    XmlDomNode getLastChild() const;
    XmlDomNode getNextSibling() const;
    XmlDomNode getPreviousSibling() const;
    bool hasChildNodes() const noexcept;
    // Number of child nodes of every kind.
    int32_t getChildNodeCount() const noexcept;
    // Number of element children; with a name, of those with that name.
    int32_t GetNumberOfElementNodes(const char16_t* name = nullptr) const;

    // The first element child with that name; empty when there is none.
    XmlDomNodePtr FindNamedChildElementNode(const CKString& name) const;
    // The index-th (0 = first) element with that name anywhere below this
    // node, in document order; empty when there is none.
    XmlDomNodePtr FindNamedChildElementNodeRecursive(const CKString& name, int32_t index) const;
    // Every element below this node with that name ("*": every element), in
    // document order.
    std::vector<XmlDomElement> getElementsByTagName(const CKString& name) const;

    // ---- attributes (elements) --------------------------------------------
    XmlDomNamedNodeMap getAttributes() const;
    // True and the value when the element has the attribute; "xmlns" and
    // "xmlns:p" answer the namespace declarations of the element.
    bool GetAttribute(const CKString& name, CKString& value) const;
    // The element itself as an element handle (invalid when it is none).
    XmlDomElement AsElement() const;

    // ---- changes ----------------------------------------------------------
    // Appends child as the last child and answers it. A node that is already
    // in the tree is moved. A node of another document is copied into this
    // one (the original stays where it is) and the copy is answered.
    // Adjacent text nodes are never merged. Throws ExceptionInvalidArgument
    // for an invalid node, an attribute or document as child, a child that
    // is this node or one of its ancestors, a parent that cannot have
    // children, or a second element under a document.
    XmlDomNode appendChild(const XmlDomNode& child);
    // Appends a new text node holding text as the last child of this
    // element and answers it: createTextNode and appendChild in one step.
    // Throws ExceptionInvalidArgument when this is no element.
    XmlDomNode appendTextChild(const CKString& text);
    // The same with the text in UTF-8.
    XmlDomNode appendTextChildUtf8(const std::string& text);
    // Takes child out of this node's children and answers it (it stays
    // usable and may be appended elsewhere). Throws ExceptionInvalidArgument
    // when it is not a child of this node.
    XmlDomNode removeChild(const XmlDomNode& child);
    // A copy of the node (with its attributes; with deep, with everything
    // below it) that belongs to the same document and has no parent yet.
    XmlDomNode cloneNode(bool deep) const;
    // Moves every child of this element under newNode (after newNode's own
    // children) and makes newNode the only child of this element. Throws
    // ExceptionInvalidArgument when either is not an element, when they are
    // the same node or newNode is an ancestor of this one.
    void insertNodeBetweenThisAndItsChildren(const XmlDomNode& newNode);

    // ---- XPath ------------------------------------------------------------
    // XPath 1.0 from this node; prefixes are those of the document's
    // selection namespaces (XmlDomDocument::setSelectionNamespaces). A bad
    // expression throws ExceptionInvalidArgument. Namespace nodes are left
    // out of the results.
    std::vector<XmlDomNode> selectNodes(const CKString& xpath) const;
    XmlDomNodePtr selectSingleNode(const CKString& xpath) const;

    // The node in the saved form (elements and their contents; no trailing
    // line break), as text.
    CKString getXml() const;

    // The libxml2 node, for the library's own adapters.
    _xmlNode* GetRawNode() const noexcept { return m_node; }

protected:
    XmlDomNode(std::shared_ptr<xmldom_detail::DocHolder> holder, _xmlNode* node) noexcept
        : m_holder(std::move(holder)), m_node(node) {}

    std::shared_ptr<xmldom_detail::DocHolder> m_holder;
    _xmlNode* m_node = nullptr;

    friend class XmlDomDocument;
    friend class XmlDomElement;
    friend class XmlDomNamedNodeMap;
    friend struct XmlDomAccess;
};

// The result of the Find operations: an owning pointer to a node that is
// empty when no node was found. Dereferencing an empty one gives an invalid
// node instead of failing, so both "if (p)" and "p->isValid()" are sound
// tests. Converts to std::unique_ptr<XmlDomNode> (null when empty).
class XmlDomNodePtr {
public:
    XmlDomNodePtr() noexcept = default;
    explicit XmlDomNodePtr(XmlDomNode node) noexcept : m_node(std::move(node)) {}

    explicit operator bool() const noexcept { return m_node.isValid(); }
    XmlDomNode* get() noexcept { return m_node.isValid() ? &m_node : nullptr; }
    const XmlDomNode* get() const noexcept { return m_node.isValid() ? &m_node : nullptr; }
    XmlDomNode* operator->() noexcept { return &m_node; }
    const XmlDomNode* operator->() const noexcept { return &m_node; }
    XmlDomNode& operator*() noexcept { return m_node; }
    const XmlDomNode& operator*() const noexcept { return m_node; }
    void reset() noexcept { m_node = XmlDomNode(); }

    operator std::unique_ptr<XmlDomNode>() && {
        return m_node.isValid() ? std::make_unique<XmlDomNode>(std::move(m_node)) : nullptr;
    }
    friend bool operator==(const XmlDomNodePtr& p, std::nullptr_t) noexcept { return !p.m_node.isValid(); }

private:
    XmlDomNode m_node;
};

class XmlDomElement : public XmlDomNode {
public:
    XmlDomElement() noexcept = default;  // invalid
    // The element behind a node handle; invalid when the node is no element.
    explicit XmlDomElement(const XmlDomNode& node) noexcept;

    // The element as a plain node handle.
    const XmlDomNode& GetXmlDomNode() const noexcept { return *this; }

    // Sets or replaces an attribute. A "p:name" whose prefix is declared in
    // scope gets that namespace; "xmlns" / "xmlns:p" declare a namespace on
    // the element. Throws ExceptionInvalidArgument for a name that is not an
    // XML name.
    void setAttribute(const CKString& name, const CKString& value);
    // The same with name and value in UTF-8 (for writers that keep the
    // names and values they write often in that form).
    void setAttributeUtf8(std::string_view name, std::string_view value);
    // Sets or replaces an attribute in a namespace; the prefix of the
    // qualified name is declared on the element when no declaration of the
    // namespace with that prefix is in scope.
    void setAttributeNS(const CKString& namespaceUri, const CKString& qualifiedName, const CKString& value);
    // Removes an attribute; false when there was none.
    bool removeAttribute(const CKString& name);

    using XmlDomNode::appendChild;
    // Appends a child element and answers it as an element.
    XmlDomElement appendChild(const XmlDomElement& child);

    // Replaces the children with one text node (none for an empty text).
    void setText(const CKString& text);
    // The same with the text in UTF-8.
    void setTextUtf8(std::string_view text);

private:
    XmlDomElement(std::shared_ptr<xmldom_detail::DocHolder> holder, _xmlNode* node) noexcept
        : XmlDomNode(std::move(holder), node) {}
    void SetAttributeFromUtf8(const std::string& name, const std::string& value);
    void SetTextFromUtf8(const std::string& text);
    friend class XmlDomDocument;
    friend class XmlDomNode;
    friend struct XmlDomAccess;
};

// The attributes of an element.
class XmlDomNamedNodeMap {
public:
    XmlDomNamedNodeMap() noexcept = default;
    explicit XmlDomNamedNodeMap(const XmlDomNode& element) noexcept;

    // The attribute node with that qualified name; invalid when absent.
    XmlDomNode getNamedItem(const CKString& name) const;
    int32_t getLength() const noexcept;
    // The index-th attribute in document order; invalid out of range.
    XmlDomNode getItem(int32_t index) const;

private:
    XmlDomNode m_element;
};

class XmlDomDocument {
public:
    // A new, empty document (no declaration, no document element).
    XmlDomDocument();
    ~XmlDomDocument();
    XmlDomDocument(const XmlDomDocument&) = delete;
    XmlDomDocument& operator=(const XmlDomDocument&) = delete;

    // The document element; invalid when there is none.
    XmlDomElement getDocumentElement() const;
    // The document node (its children are the top-level nodes).
    XmlDomNode AsNode() const;

    // New nodes of this document, not yet in the tree. Names must be XML
    // names (ExceptionInvalidArgument otherwise); "p:name" keeps the prefix
    // as part of the name without a namespace.
    std::unique_ptr<XmlDomElement> createElement(const CKString& name) const;
    // The same with the name in UTF-8, answered as a handle.
    XmlDomElement createElementUtf8(std::string_view name) const;
    // An element in a namespace; the namespace is declared on the element
    // and the declaration is dropped again when the element is appended
    // where the same prefix already names that namespace.
    std::unique_ptr<XmlDomElement> createElementNS(const CKString& namespaceUri, const CKString& qualifiedName) const;
    std::unique_ptr<XmlDomNode> createTextNode(const CKString& text) const;
    std::unique_ptr<XmlDomNode> createComment(const CKString& text) const;
    std::unique_ptr<XmlDomNode> createCDATASection(const CKString& text) const;

    // Replaces the content with the document in text (the encoding named in
    // its declaration is ignored). False, with the content unchanged, when
    // the text is not an acceptable document (MicrosoftXmlParser.h).
    bool loadXML(const CKString& text);
    // The document in the saved form as text (see above).
    CKString getXml() const;

    // The XML declaration written on save.
    bool HasXmlDeclaration() const noexcept;
    CKString GetXmlDeclarationEncoding() const;
    // Gives the document a declaration (version "1.0") with that encoding
    // name (empty: none) and standalone text ("yes", "no" or empty: none).
    void SetXmlDeclaration(const CKString& encoding, const CKString& standalone = CKString());
    void RemoveXmlDeclaration() noexcept;

    // The prefixes that XPath expressions may use, in the form
    // "xmlns:a='uri-a' xmlns:b=\"uri-b\"" (replaces the earlier set). False,
    // leaving the set unchanged, when the text is not of that form.
    bool setSelectionNamespaces(const CKString& declarations);

    // Whether CR and LF in text other than layout text are written as
    // character references (see "Saved form"); off for a new or parsed
    // document. Documents whose lines travel inside another line protocol
    // switch it on, so that no text can start a line of its own.
    void SetEscapeLineBreaksInText(bool escape) noexcept;
    bool GetEscapeLineBreaksInText() const noexcept;

    // The saved form (UTF-8 bytes, see above).
    std::string SaveToBytes() const;
    void SaveToByteBuffer(ByteBuffer& out) const;
    // The document into a sink (see XmlOutputCallback.h).
    void convertToXmlStream(XmlOutputCallback& sink) const;

private:
    explicit XmlDomDocument(std::shared_ptr<xmldom_detail::DocHolder> holder) noexcept;
    std::shared_ptr<xmldom_detail::DocHolder> m_holder;
    friend class MicrosoftXmlParser;
    friend struct XmlDomAccess;
};
