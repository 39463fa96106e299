/*
 * Wraps a print ticket or print capabilities document held in a libxml2 tree and gives the
 * lookups, deletions and node builders that both kinds share. Names are matched by namespace URI
 * and local name, with prefixes resolved at the element that carries them. GetNsPrefix supplies
 * the prefixes for writing and may declare a missing namespace on the root, which the builders
 * rely on. New elements are assembled first and then attached to their parent, and fallible public
 * methods do their work inside ptxml::Guarded, while the element builders themselves throw.
 */
#include "complugins/ptxml/PrintSchemaXmlDocument.h"

#include <libxml/tree.h>

#include <string>

#include "complugins/ptxml/PtXmlDomDocument.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// The pointer refers into the string's own buffer, so the string must outlive its use; a temporary
// may be passed only within a single call.
const xmlChar* X(const std::string& s) noexcept { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// libxml2 uses a null pointer for an absent string, such as the prefix of a default namespace; it
// becomes an empty string here.
CKString U(const xmlChar* s) {
    return s ? CKString::FromUtf8(reinterpret_cast<const char*>(s)) : CKString();
}

bool IsElementNamed(const XmlDomNode& node, const char16_t* uri, const char16_t* local) {
    return node.isElement() && node.getBaseName() == local && node.getNamespaceURI() == uri;
}

}  // namespace

// A document for which GetXmlDom yields nothing leaves the object empty, with no reference taken;
// GetRootElement then returns an invalid element. Otherwise the reference added here keeps the
// document alive as long as this object.
PrintSchemaXmlDocument::PrintSchemaXmlDocument(IXMLDOMDocument2* document) {
    m_pDom = ptxml::GetXmlDom(document);
    if (m_pDom) {
        m_pDocument = document;
        m_pDocument->AddRef();
    }
}

// Gives back the one reference the constructor took, if it took one.
PrintSchemaXmlDocument::~PrintSchemaXmlDocument() {
    if (m_pDocument)
        m_pDocument->Release();
}

XmlDomElement PrintSchemaXmlDocument::GetRootElement() const {
    return m_pDom ? m_pDom->getDocumentElement() : XmlDomElement();
}

// "psk" and "PickOne" give "psk:PickOne". An empty prefix stands for the default namespace and
// adds no colon.
CKString PrintSchemaXmlDocument::MakeQName(const CKString& prefix, const CKString& name) {
    return prefix.IsEmpty() ? name : prefix + u":" + name;
}

bool PrintSchemaXmlDocument::IsFrameworkElement(const XmlDomNode& node, const char16_t* local) const {
    return IsElementNamed(node, ptxml::kPrintSchemaFrameworkUri, local);
}

// Searches the node and its ancestors for the binding in scope there, so the same prefix can mean
// different URIs at different nodes. uri is written only on success.
bool PrintSchemaXmlDocument::LookupNamespaceUri(const XmlDomNode& node, const CKString& prefix, CKString& uri) {
    xmlNodePtr raw = node.GetRawNode();
    if (!raw || raw->type != XML_ELEMENT_NODE)
        return false;
    const std::string p = prefix.ToUtf8();
    // A null prefix makes xmlSearchNs look for the default namespace; an empty string would not
    // match it.
    xmlNsPtr ns = xmlSearchNs(raw->doc, raw, p.empty() ? nullptr : X(p));
    if (!ns || !ns->href)
        return false;
    uri = U(ns->href);
    return true;
}

// Resolves in the scope of the root, so callers must pass a prefix that is declared there, such as
// one from GetNsPrefix.
bool PrintSchemaXmlDocument::PrefixToUri(const CKString& prefix, CKString& uri) const {
    const XmlDomElement root = GetRootElement();
    return root.isValid() && LookupNamespaceUri(root, prefix, uri);
}

// Reads the name attribute as a QName: "psk:PageMediaSize" gives the URI bound to psk and the
// local name PageMediaSize. A name without a colon uses the default namespace, and fails if there
// is none. Use the outputs only when it returns true, since local may be set before the namespace
// lookup fails.
bool PrintSchemaXmlDocument::ResolveNameAttribute(const XmlDomNode& element, CKString& uri, CKString& local) {
    CKString qname;
    if (!element.isElement() || !element.GetAttribute(u"name", qname) || qname.IsEmpty())
        return false;
    const int colon = qname.Find(u':');
    const CKString prefix = colon < 0 ? CKString() : qname.Left(colon);
    local = colon < 0 ? qname : qname.Mid(colon + 1);
    if (local.IsEmpty())
        return false;
    return LookupNamespaceUri(element, prefix, uri);
}

// Rejects a document with a foreign root or with too many elements, features, options, parameters
// or levels. It stops at the first limit passed. The counters cover the whole tree, and
// ParameterDef, ParameterInit and ParameterRef share one of them.
HRESULT PrintSchemaXmlDocument::CheckDocumentBounds() const {
    return ptxml::Guarded([&]() -> HRESULT {
        const XmlDomElement root = GetRootElement();
        if (!IsFrameworkElement(root, u"PrintTicket") && !IsFrameworkElement(root, u"PrintCapabilities"))
            return E_FAIL;
        int32_t elements = 0, features = 0, options = 0, parameters = 0;
        // Iterative walk: the depth is bounded before anything recurses.
        xmlNodePtr top = root.GetRawNode();
        xmlNodePtr node = top;
        int32_t depth = 0;
        while (node) {
            if (node->type == XML_ELEMENT_NODE) {
                // The root is at depth 0, so the deepest element allowed is at kMaximumDepth - 1.
                // The depth is tested for elements, not for the text inside them.
                if (++elements > kMaximumElements || depth >= kMaximumDepth)
                    return E_FAIL;
                const xmlChar* href = node->ns ? node->ns->href : nullptr;
                // Matched by URI, so a Feature element under any prefix counts and one from
                // another namespace does not.
                if (href && U(href) == ptxml::kPrintSchemaFrameworkUri) {
                    const std::string local = reinterpret_cast<const char*>(node->name);
                    if (local == "Feature" && ++features > kMaximumFeatures)
                        return E_FAIL;
                    if (local == "Option" && ++options > kMaximumOptions)
                        return E_FAIL;
                    if ((local == "ParameterDef" || local == "ParameterInit" || local == "ParameterRef") &&
                        ++parameters > kMaximumParameters)
                        return E_FAIL;
                }
                // Children are entered for elements only; text, comments and other nodes are
                // passed over as siblings.
                if (node->children) {
                    node = node->children;
                    ++depth;
                    continue;
                }
            }
            // Climbs until a node has a next sibling, taking one from depth for each level so that
            // it matches the node again. The test against top keeps the walk from leaving the root
            // for the nodes beside it in the document.
            while (node != top && !node->next) {
                node = node->parent;
                --depth;
            }
            if (node == top)
                break;
            node = node->next;
        }
        return S_OK;
    });
}

// Returns the prefix under which the root knows the namespace and declares one if there is none,
// so despite its name it can change the document. An empty prefix with S_OK is a valid result: the
// namespace is the root's default.
HRESULT PrintSchemaXmlDocument::GetNsPrefix(MsPrintTicketNamespacesEnum ns, CKString& prefix) {
    return ptxml::Guarded([&]() -> HRESULT {
        prefix.Empty();
        const char16_t* uri = ptxml::NamespaceUri(ns);
        XmlDomElement root = GetRootElement();
        if (!uri)
            return E_INVALIDARG;
        if (!root.isValid())
            return E_FAIL;
        const std::string wanted = CKString(uri).ToUtf8();
        // A declaration on the root whose prefix still names the namespace
        // there (the default namespace counts too).
        for (xmlNsPtr d = root.GetRawNode()->nsDef; d; d = d->next) {
            if (d->href && wanted == reinterpret_cast<const char*>(d->href)) {
                prefix = U(d->prefix);
                return S_OK;
            }
        }
        const CKString preferred = ptxml::PreferredPrefix(ns);
        CKString candidate = preferred;
        CKString bound;
        // Looks for a prefix not yet bound on the root: if psk names some other URI, psk1 is
        // tried, then psk2, up to psk1000. Without this, the new declaration would rebind a prefix
        // the document already uses.
        for (int i = 1; LookupNamespaceUri(root, candidate, bound); ++i) {
            if (i > 1000)
                return E_FAIL;
            candidate.Format(u"%s%d", preferred.c_str(), i);
        }
        root.setAttribute(u"xmlns:" + candidate, uri);
        prefix = candidate;
        return S_OK;
    });
}

// Looks at direct children only and skips those whose name attribute is missing or does not
// resolve. The matches are collected in document order, which lets callers remove them without
// disturbing a walk over siblings.
std::vector<XmlDomElement> PrintSchemaXmlDocument::FindNamedChildren(const XmlDomNode& parent, const char16_t* local,
                                                                     const CKString& uri, const CKString& name) const {
    std::vector<XmlDomElement> found;
    CKString nodeUri, nodeLocal;
    for (XmlDomNode child = parent.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!IsFrameworkElement(child, local))
            continue;
        if (ResolveNameAttribute(child, nodeUri, nodeLocal) && nodeLocal == name && nodeUri == uri)
            found.emplace_back(child);
    }
    return found;
}

// An undeclared prefix and an absent feature both give kHrNotFound. If the feature occurs more
// than once, the first in document order is returned.
HRESULT PrintSchemaXmlDocument::GetFeatureNode(const CKString& prefix, const CKString& name, XmlDomElement& feature) {
    return ptxml::Guarded([&]() -> HRESULT {
        feature = XmlDomElement();
        CKString uri;
        if (!PrefixToUri(prefix, uri))
            return kHrNotFound;
        std::vector<XmlDomElement> found = FindNamedChildren(GetRootElement(), u"Feature", uri, name);
        if (found.empty())
            return kHrNotFound;
        feature = found.front();
        return S_OK;
    });
}

// Having nothing to delete, be it an undeclared prefix or no match, is S_FALSE, which still passes
// SUCCEEDED, so callers can delete without looking first. With keepFirst the first match stays:
// three features of one name lose the second and third.
HRESULT PrintSchemaXmlDocument::DeleteNamedRootChildren(const char16_t* local, const CKString& prefix,
                                                        const CKString& name, bool keepFirst) {
    return ptxml::Guarded([&]() -> HRESULT {
        CKString uri;
        if (!PrefixToUri(prefix, uri))
            return S_FALSE;
        XmlDomElement root = GetRootElement();
        std::vector<XmlDomElement> found = FindNamedChildren(root, local, uri, name);
        const size_t first = keepFirst ? 1 : 0;
        if (found.size() <= first)
            return S_FALSE;
        for (size_t i = first; i < found.size(); ++i)
            root.removeChild(found[i]);
        return S_OK;
    });
}

HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfExists(const CKString& prefix, const CKString& name) {
    return DeleteNamedRootChildren(u"Feature", prefix, name, false);
}

// Keeps the first of several features, the same one GetFeatureNode returns, so earlier lookups
// still find it.
HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfADuplicateExists(const CKString& prefix, const CKString& name) {
    return DeleteNamedRootChildren(u"Feature", prefix, name, true);
}

HRESULT PrintSchemaXmlDocument::DeleteParameterDefNodeIfExists(const CKString& prefix, const CKString& name) {
    return DeleteNamedRootChildren(u"ParameterDef", prefix, name, false);
}

HRESULT PrintSchemaXmlDocument::DeleteParameterInitNodeIfExists(const CKString& prefix, const CKString& name) {
    return DeleteNamedRootChildren(u"ParameterInit", prefix, name, false);
}

HRESULT PrintSchemaXmlDocument::DeletePropertyNodesIfExist(const CKString& prefix, const CKString& name) {
    return DeleteNamedRootChildren(u"Property", prefix, name, false);
}

// Works at any depth, unlike the named deletions, which act on children of the root. A node
// without a parent gives E_INVALIDARG.
HRESULT PrintSchemaXmlDocument::DeleteNode(const XmlDomNode& node) {
    return ptxml::Guarded([&]() -> HRESULT {
        XmlDomNode parent = node.getParentNode();
        if (!parent.isValid())
            return E_INVALIDARG;
        parent.removeChild(node);
        return S_OK;
    });
}

// The list is emptied first, so it never mixes with earlier results. A feature without options
// gives S_FALSE, which is a success code.
HRESULT PrintSchemaXmlDocument::GetChildOptionNodes(const XmlDomElement& feature,
                                                    std::vector<XmlDomElement>& options) const {
    return ptxml::Guarded([&]() -> HRESULT {
        options.clear();
        for (XmlDomNode child = feature.getFirstChild(); child.isValid(); child = child.getNextSibling())
            if (IsFrameworkElement(child, u"Option"))
                options.emplace_back(child);
        return options.empty() ? S_FALSE : S_OK;
    });
}

// Accepts an optional minus sign and digits, with surrounding blanks trimmed. number is written
// only on success, so a caller's default survives a bad value.
bool PrintSchemaXmlDocument::ReadIntegerValue(const XmlDomNode& value, int32_t& number) {
    CKString text = value.GetTextValue();
    text.Trim();
    const bool negative = !text.IsEmpty() && text[0] == u'-';
    const CKString digits = negative ? text.Mid(1) : text;
    // Ten digits are enough for any int32_t and cannot overflow the 64-bit parse; longer text is
    // refused, even if it has leading zeros.
    if (digits.IsEmpty() || !digits.IsContainNumericCharsOnly() || digits.GetLength() > 10)
        return false;
    const int64_t parsed = std::stoll(digits.ToUtf8()) * (negative ? -1 : 1);
    // Ten digits can still be too large: 2147483648 is refused, while -2147483648 is just
    // accepted, because the sign is applied in 64 bits before the test.
    if (parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    number = static_cast<int32_t>(parsed);
    return true;
}

// Reads a number held directly in the property or, for custom sizes, one step away in a root
// ParameterInit. Among several properties of that name the first counts, and in it the first Value
// or resolvable ParameterRef decides. value is 0 on every failure, so test the result to tell that
// from a real zero.
HRESULT PrintSchemaXmlDocument::GetChildScoredPropertyValueAsInteger(const XmlDomElement& element,
                                                                     const CKString& name, int32_t& value) const {
    return ptxml::Guarded([&]() -> HRESULT {
        value = 0;
        std::vector<XmlDomElement> found =
            FindNamedChildren(element, u"ScoredProperty", ptxml::kPrintSchemaKeywordsUri, name);
        if (found.empty())
            return kHrNotFound;
        for (XmlDomNode child = found.front().getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            if (IsFrameworkElement(child, u"Value"))
                return ReadIntegerValue(child, value) ? S_OK : kHrNotFound;
            // A parameter reference reads the value the root's parameter
            // init of that name gives (custom sizes).
            CKString uri, local;
            if (IsFrameworkElement(child, u"ParameterRef") && ResolveNameAttribute(child, uri, local)) {
                // Inits are matched by the URI the reference resolves to, so the reference and the
                // init may use different prefixes for the same namespace.
                std::vector<XmlDomElement> inits = FindNamedChildren(GetRootElement(), u"ParameterInit", uri, local);
                if (inits.empty())
                    return kHrNotFound;
                for (XmlDomNode v = inits.front().getFirstChild(); v.isValid(); v = v.getNextSibling())
                    if (IsFrameworkElement(v, u"Value"))
                        return ReadIntegerValue(v, value) ? S_OK : kHrNotFound;
                return kHrNotFound;
            }
        }
        return kHrNotFound;
    });
}

// Throws when no prefix can be had, since it returns the node itself; call it inside
// ptxml::Guarded, as the callers here do. The element belongs to the document but has no place in
// the tree until it is appended.
XmlDomElement PrintSchemaXmlDocument::CreateFrameworkElement(const char16_t* local) {
    CKString prefix;
    if (FAILED(GetNsPrefix(eMsPtNsPrintSchemaFramework, prefix)))
        throw std::runtime_error("no framework namespace");
    std::unique_ptr<XmlDomElement> element =
        m_pDom->createElementNS(ptxml::kPrintSchemaFrameworkUri, MakeQName(prefix, local));
    return *element;
}

// The type attribute holds a QName in its text, so the prefix of the XML Schema namespace must be
// declared as well as that of the attribute; GetNsPrefix sees to both before the element is made.
XmlDomElement PrintSchemaXmlDocument::CreateValueElement(const char16_t* xsdType, const CKString& text) {
    CKString xsi, xsd;
    if (FAILED(GetNsPrefix(eMsPtNsXmlSchemaInstance, xsi)) || FAILED(GetNsPrefix(eMsPtNsXmlSchema, xsd)))
        throw std::runtime_error("no schema namespaces");
    XmlDomElement value = CreateFrameworkElement(u"Value");
    value.setAttribute(MakeQName(xsi, u"type"), MakeQName(xsd, xsdType));
    value.setText(text);
    return value;
}

HRESULT PrintSchemaXmlDocument::AppendChildToRootNode(const XmlDomNode& child) {
    return ptxml::Guarded([&]() -> HRESULT {
        XmlDomElement root = GetRootElement();
        if (!root.isValid())
            return E_FAIL;
        root.appendChild(child);
        return S_OK;
    });
}

// The shared last step of the integer and QName forms. The property is attached to the element
// once it has its name and value, so a failure before that leaves the element unchanged.
HRESULT PrintSchemaXmlDocument::AppendScoredProperty(XmlDomElement& element, const CKString& name,
                                                     XmlDomElement value) {
    CKString psk;
    HRESULT hr = GetKeywordsNsPrefix(psk);
    if (FAILED(hr))
        return hr;
    XmlDomElement property = CreateFrameworkElement(u"ScoredProperty");
    property.setAttribute(u"name", MakeQName(psk, name));
    property.appendChild(value);
    element.appendChild(property);
    return S_OK;
}

HRESULT PrintSchemaXmlDocument::AppendChildIntegerScoredProperty(XmlDomElement& element, const CKString& name,
                                                                 int32_t value) {
    return ptxml::Guarded([&]() -> HRESULT {
        CKString text;
        text.Format(u"%d", value);
        return AppendScoredProperty(element, name, CreateValueElement(u"integer", text));
    });
}

// The value is written as text, so its prefix must already be declared where the element will
// stand.
HRESULT PrintSchemaXmlDocument::AppendChildQNameScoredProperty(XmlDomElement& element, const CKString& name,
                                                               const CKString& qname) {
    return ptxml::Guarded([&]() -> HRESULT { return AppendScoredProperty(element, name, CreateValueElement(u"QName", qname)); });
}

// Writes a reference in place of a value; the number itself comes from a ParameterInit of the same
// name at the root, which the caller adds separately.
HRESULT PrintSchemaXmlDocument::AppendChildParameterRefScoredProperty(XmlDomElement& element,
                                                                      const CKString& propertyPrefix,
                                                                      const CKString& propertyName,
                                                                      const CKString& parameterPrefix,
                                                                      const CKString& parameterName) {
    return ptxml::Guarded([&]() -> HRESULT {
        XmlDomElement property = CreateFrameworkElement(u"ScoredProperty");
        property.setAttribute(u"name", MakeQName(propertyPrefix, propertyName));
        XmlDomElement ref = CreateFrameworkElement(u"ParameterRef");
        ref.setAttribute(u"name", MakeQName(parameterPrefix, parameterName));
        property.appendChild(ref);
        element.appendChild(property);
        return S_OK;
    });
}

// Removes each existing display name, not just the first, then writes a single new one as first
// child. The public callers check the element type and supply the ptxml::Guarded scope.
HRESULT PrintSchemaXmlDocument::ReplaceDisplayName(XmlDomElement& element, const CKString& displayName) {
    std::vector<XmlDomElement> found =
        FindNamedChildren(element, u"Property", ptxml::kPrintSchemaKeywordsUri, u"DisplayName");
    for (const XmlDomElement& old : found)
        element.removeChild(old);
    CKString psk;
    HRESULT hr = GetKeywordsNsPrefix(psk);
    if (FAILED(hr))
        return hr;
    XmlDomElement property = CreateFrameworkElement(u"Property");
    property.setAttribute(u"name", MakeQName(psk, u"DisplayName"));
    property.appendChild(CreateValueElement(u"string", displayName));
    // The display name leads the element's children, where it was written.
    XmlDomNode first = element.getFirstChild();
    element.appendChild(property);
    if (first.isValid()) {
        // Appending a child that is already in the tree moves it to the end, so moving each older
        // child once brings the new property to the front in unchanged order: A B P becomes B P A,
        // then P A B. The next sibling is read before the move, because afterwards the child is
        // last.
        for (XmlDomNode child = first; child.isValid() && !(child == property);) {
            XmlDomNode next = child.getNextSibling();
            element.appendChild(child);
            child = next;
        }
    }
    return S_OK;
}

// Serves features and parameter definitions; options have a method of their own, and any other
// element is refused before it is changed.
HRESULT PrintSchemaXmlDocument::ReplaceDisplayNamePropertyValue(XmlDomElement& feature,
                                                                const CKString& displayName) {
    return ptxml::Guarded([&]() -> HRESULT {
        if (!IsFrameworkElement(feature, u"Feature") && !IsFrameworkElement(feature, u"ParameterDef"))
            return E_INVALIDARG;
        return ReplaceDisplayName(feature, displayName);
    });
}

HRESULT PrintSchemaXmlDocument::ReplaceOptionDisplayNamePropertyValue(XmlDomElement& option,
                                                                      const CKString& displayName) {
    return ptxml::Guarded([&]() -> HRESULT {
        if (!IsFrameworkElement(option, u"Option"))
            return E_INVALIDARG;
        return ReplaceDisplayName(option, displayName);
    });
}

HRESULT PrintSchemaXmlDocument::SetProcessingInstructionsEncodingUtf8() {
    return ptxml::Guarded([&]() -> HRESULT {
        if (!m_pDom)
            return E_FAIL;
        m_pDom->SetXmlDeclaration(u"UTF-8");
        return S_OK;
    });
}

// With NDEBUG defined this writes nothing and returns S_FALSE.
HRESULT PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(const CKString& fileName) const {
#ifdef NDEBUG
    (void)fileName;
    return S_FALSE;
#else
    return ptxml::Guarded([&]() -> HRESULT {
        // The name must be a plain file name: a slash or backslash is refused, so it cannot point
        // to another folder.
        if (!m_pDom || fileName.IsEmpty() || fileName.FindOneOf(u"/\\") >= 0)
            return E_INVALIDARG;
        const CKString folder = User::GetCurrentUsersLowIntegrityFolderPath(true);
        if (folder.IsEmpty())
            return E_FAIL;
        // The masking below works on a copy parsed from the document's text, so the live ticket
        // keeps its values.
        XmlDomDocument copy;
        if (!copy.loadXML(m_pDom->getXml()))
            return E_FAIL;
        // Pass codes never reach the file.
        const XmlDomElement root = copy.getDocumentElement();
        // Parameter inits are matched by local name whatever namespace their prefix stands for,
        // and the text of each child element is overwritten before the copy is turned into bytes.
        for (XmlDomNode child = root.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            CKString uri, local;
            if (IsElementNamed(child, ptxml::kPrintSchemaFrameworkUri, u"ParameterInit") &&
                ResolveNameAttribute(child, uri, local) && local == u"JobSimpleSecurePrint")
                for (XmlDomNode v = child.getFirstChild(); v.isValid(); v = v.getNextSibling())
                    if (v.isElement())
                        XmlDomElement(v).setText(u"****");
        }
        ByteBuffer bytes;
        copy.SaveToByteBuffer(bytes);
        SimpleFile file(folder + fileName);
        file.WriteTheFile(bytes);
        return S_OK;
    });
#endif
}
