#pragma once
// PrintSchemaXmlDocument: reading and changing a print ticket or print
// capabilities document (psf:PrintTicket / psf:PrintCapabilities).
//
// Names. Every element and every QName value is matched by namespace URI and
// local name, so documents that bind unusual prefixes (or the default
// namespace) read the same. A QName whose prefix is not declared matches
// nothing. A (prefix, name) pair passed in names the namespace the prefix is
// bound to in the document (a prefix from GetNsPrefix); names of
// properties and scored properties passed without a prefix are in the
// public keywords namespace.
//
// Prefixes. GetNsPrefix answers the prefix the root element binds to the
// namespace; when the root binds none, the namespace is declared on the
// root under its preferred prefix (psf, psk, xsi, xsd, kk), or that prefix
// followed by a number when the document uses the preferred one otherwise.
//
// Results. HRESULTs: S_OK; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) (0x80070490)
// or S_FALSE for "absent", as each operation says; E_FAIL for a document
// that is not a print-schema document or a change the DOM refuses;
// E_INVALIDARG for bad arguments. No operation lets an exception out.
//
// Untrusted documents. CheckDocumentBounds refuses (E_FAIL) a document whose
// root is not a print-schema element, that nests deeper than kMaximumDepth
// or holds more elements, features, options or parameters than the bounds
// below; callers run it on every document that comes from an application.

#include <cstdint>
#include <vector>

#include "complugins/ptxml/PrintSchemaNamespaces.h"
#include "platform/com/XmlDomDocument2.h"
#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlDom.h"

namespace ptxml {

// Runs body and answers E_FAIL for any exception it lets out.
template <class F>
HRESULT Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace ptxml

inline constexpr HRESULT kHrNotFound = MakeHresult(0x80070490u);  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)

class PrintSchemaXmlDocument {
public:
    static constexpr int32_t kMaximumDepth = 32;
    static constexpr int32_t kMaximumElements = 100000;
    static constexpr int32_t kMaximumFeatures = 2000;
    static constexpr int32_t kMaximumOptions = 20000;
    static constexpr int32_t kMaximumParameters = 2000;

    // Works on the DOM behind document (a PtXmlDomDocument) and keeps a
    // reference to it; IsValid is false for another implementation.
    explicit PrintSchemaXmlDocument(IXMLDOMDocument2* document);
    virtual ~PrintSchemaXmlDocument();
    PrintSchemaXmlDocument(const PrintSchemaXmlDocument&) = delete;
    PrintSchemaXmlDocument& operator=(const PrintSchemaXmlDocument&) = delete;

    bool IsValid() const noexcept { return m_pDom != nullptr; }
    IXMLDOMDocument2* GetDocument() const noexcept { return m_pDocument; }
    XmlDomDocument* GetDom() const noexcept { return m_pDom; }
    XmlDomElement GetRootElement() const;

    HRESULT CheckDocumentBounds() const;

    // ---- prefixes
    HRESULT GetNsPrefix(MsPrintTicketNamespacesEnum ns, CKString& prefix);
    HRESULT GetKeywordsNsPrefix(CKString& prefix) { return GetNsPrefix(eMsPtNsPrintSchemaKeywords, prefix); }
    HRESULT GetUserKeywordsNsPrefix(CKString& prefix) { return GetNsPrefix(eMsPtNsUserKeywords, prefix); }
    // prefix:name, or name alone for an empty prefix.
    static CKString MakeQName(const CKString& prefix, const CKString& name);

    // ---- root-level nodes by (prefix, name); S_OK when found or deleted,
    // kHrNotFound / S_FALSE as said.
    // The first psf:Feature child of the root with that name; kHrNotFound.
    HRESULT GetFeatureNode(const CKString& prefix, const CKString& name, XmlDomElement& feature);
    // Deletes every such feature; S_FALSE when there was none.
    HRESULT DeleteFeatureNodeIfExists(const CKString& prefix, const CKString& name);
    // Deletes all but the first such feature; S_FALSE when there is one or none.
    HRESULT DeleteFeatureNodeIfADuplicateExists(const CKString& prefix, const CKString& name);
    HRESULT DeleteParameterDefNodeIfExists(const CKString& prefix, const CKString& name);
    HRESULT DeleteParameterInitNodeIfExists(const CKString& prefix, const CKString& name);
    // Root-level psf:Property nodes of that name; S_FALSE when none.
    HRESULT DeletePropertyNodesIfExist(const CKString& prefix, const CKString& name);
    // Takes node out of its parent; E_INVALIDARG for a node without one.
    HRESULT DeleteNode(const XmlDomNode& node);

    // ---- children
    HRESULT GetChildOptionNodes(const XmlDomElement& feature, std::vector<XmlDomElement>& options) const;
    // The integer value of the child psf:ScoredProperty of that (keywords)
    // name; kHrNotFound when there is none or its value is no integer. A
    // property holding a psf:ParameterRef reads the root's psf:ParameterInit
    // of that name.
    HRESULT GetChildScoredPropertyValueAsInteger(const XmlDomElement& element, const CKString& name,
                                                 int32_t& value) const;

    // ---- appending
    HRESULT AppendChildToRootNode(const XmlDomNode& child);
    // <psf:ScoredProperty name="psk:NAME"><psf:Value xsi:type="xsd:integer">N</psf:Value></psf:ScoredProperty>
    HRESULT AppendChildIntegerScoredProperty(XmlDomElement& element, const CKString& name, int32_t value);
    // The same with a QName value (xsi:type xsd:QName).
    HRESULT AppendChildQNameScoredProperty(XmlDomElement& element, const CKString& name, const CKString& qname);
    // <psf:ScoredProperty name="P:N"><psf:ParameterRef name="Q:M"/></psf:ScoredProperty>
    HRESULT AppendChildParameterRefScoredProperty(XmlDomElement& element, const CKString& propertyPrefix,
                                                  const CKString& propertyName, const CKString& parameterPrefix,
                                                  const CKString& parameterName);

    // ---- display names (psf:Property psk:DisplayName with a string value)
    HRESULT ReplaceDisplayNamePropertyValue(XmlDomElement& feature, const CKString& displayName);
    HRESULT ReplaceOptionDisplayNamePropertyValue(XmlDomElement& option, const CKString& displayName);

    // ---- document
    // The document's declaration becomes <?xml version="1.0" encoding="UTF-8"?>.
    HRESULT SetProcessingInstructionsEncodingUtf8();
    // Debug builds only (S_FALSE otherwise): writes the document to fileName
    // in the user's own folder, with every pass-code parameter value replaced.
    HRESULT DebugDumpXmlToFileInTempDirectory(const CKString& fileName) const;

    // ---- helpers for the derived documents and the translators
    // Whether element is the framework element local (namespace and name).
    bool IsFrameworkElement(const XmlDomNode& node, const char16_t* local) const;
    // The namespace URI and local name of the QName value of element's
    // "name" attribute; false when it has none or its prefix is undeclared.
    static bool ResolveNameAttribute(const XmlDomNode& element, CKString& uri, CKString& local);
    // The namespace a prefix is bound to at node (empty prefix: the default
    // namespace); false when undeclared.
    static bool LookupNamespaceUri(const XmlDomNode& node, const CKString& prefix, CKString& uri);
    // New framework element psf:local, not yet in the tree.
    XmlDomElement CreateFrameworkElement(const char16_t* local);
    // <psf:Value xsi:type="xsd:TYPE">text</psf:Value>
    XmlDomElement CreateValueElement(const char16_t* xsdType, const CKString& text);
    // Element children of parent that are psf:local named (uri, name).
    std::vector<XmlDomElement> FindNamedChildren(const XmlDomNode& parent, const char16_t* local,
                                                 const CKString& uri, const CKString& name) const;
    // The decimal 32-bit integer text of a psf:Value; false for anything else.
    static bool ReadIntegerValue(const XmlDomNode& value, int32_t& number);
    // The namespace URI for a prefix of this document (the root's scope).
    bool PrefixToUri(const CKString& prefix, CKString& uri) const;

protected:
    HRESULT DeleteNamedRootChildren(const char16_t* local, const CKString& prefix, const CKString& name,
                                    bool keepFirst);
    HRESULT AppendScoredProperty(XmlDomElement& element, const CKString& name, XmlDomElement value);
    HRESULT ReplaceDisplayName(XmlDomElement& element, const CKString& displayName);

private:
    IXMLDOMDocument2* m_pDocument = nullptr;
    XmlDomDocument* m_pDom = nullptr;
};
