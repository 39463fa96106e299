/*
 * Wraps the toolbox DOM in a COM document. The loading and reading methods check the out pointer,
 * give it a defined value first, and turn C++ exceptions into E_FAIL so that none crosses the
 * interface. GetXmlDom goes the other way, from an interface pointer back to the DOM inside, by
 * asking for the class's own interface id.
 */
#include "complugins/ptxml/PtXmlDomDocument.h"

PtXmlDomDocument* PtXmlDomDocument::Create() { return new PtXmlDomDocument(); }

HRESULT PtXmlDomDocument::QueryInterface(const GUID& riid, void** ppv) {
    if (ppv && riid == kIidSelf) {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    return ComObject<IXMLDOMDocument2>::QueryInterface(riid, ppv);
}

HRESULT PtXmlDomDocument::loadXML(BSTR text, VARIANT_BOOL* ok) {
    if (!ok)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    try {
        const std::u16string_view view = plat::BstrView(text);
        // A failed parse is S_FALSE, which passes SUCCEEDED, so callers have to look at ok.
        if (!m_dom.loadXML(CKString(view)))
            return S_FALSE;
        *ok = VARIANT_TRUE;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT PtXmlDomDocument::get_xml(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    try {
        *text = ptxml::AllocBstr(m_dom.getXml());
        return *text ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT PtXmlDomDocument::get_documentElementName(BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    try {
        const XmlDomElement root = m_dom.getDocumentElement();
        *name = ptxml::AllocBstr(root.isValid() ? root.getNodeName() : CKString());
        // An empty name is still an allocated BSTR; null means the allocation failed.
        if (!*name)
            return E_OUTOFMEMORY;
        return root.isValid() ? S_OK : S_FALSE;
    } catch (...) {
        return E_FAIL;
    }
}

namespace ptxml {

XmlDomDocument* GetXmlDom(IXMLDOMDocument2* document) noexcept {
    if (!document)
        return nullptr;
    void* self = nullptr;
    if (FAILED(document->QueryInterface(PtXmlDomDocument::kIidSelf, &self)) || !self)
        return nullptr;
    auto* ours = static_cast<PtXmlDomDocument*>(self);
    // The returned DOM lives inside the document, so it is valid only while the caller keeps its
    // reference.
    ours->Release();  // the caller holds its own reference
    return &ours->Dom();
}

BSTR AllocBstr(const CKString& text) {
    return SysAllocStringLen(text.c_str(), static_cast<uint32_t>(text.GetLength()));
}

}  // namespace ptxml
