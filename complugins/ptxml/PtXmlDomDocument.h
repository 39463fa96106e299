#pragma once
// PtXmlDomDocument: the IXMLDOMDocument2 of the print-ticket interfaces over
// the libraries' DOM (toolbox/persist/XmlDom.h). Loading goes through the
// DOM's safe reader (no network, no DTD, no entities, size caps).
//
// GetXmlDom answers the DOM behind any IXMLDOMDocument2 made here (null for
// another implementation), so the print-schema classes can work on it.

#include <memory>

#include "platform/com/ComObject.h"
#include "platform/com/XmlDomDocument2.h"
#include "toolbox/persist/XmlDom.h"

class PtXmlDomDocument : public ComObject<IXMLDOMDocument2> {
public:
    // {6E0C1F3A-3B7D-4C51-9B8E-2F4A7D9C1E05}: answers the object itself.
    static constexpr GUID kIidSelf = {0x6E0C1F3A, 0x3B7D, 0x4C51, {0x9B, 0x8E, 0x2F, 0x4A, 0x7D, 0x9C, 0x1E, 0x05}};

    // A new, empty document with a reference count of 1.
    static PtXmlDomDocument* Create();

    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) override;
    HRESULT get_xml(BSTR* text) override;
    HRESULT get_documentElementName(BSTR* name) override;

    XmlDomDocument& Dom() noexcept { return m_dom; }

private:
    PtXmlDomDocument() : ComObject<IXMLDOMDocument2>(IID_IXMLDOMDocument2) {}
    ~PtXmlDomDocument() override = default;

    XmlDomDocument m_dom;
};

namespace ptxml {

// The DOM of a document made by PtXmlDomDocument; null otherwise.
XmlDomDocument* GetXmlDom(IXMLDOMDocument2* document) noexcept;

// A new BSTR holding text (the caller frees it).
BSTR AllocBstr(const CKString& text);

// Releases a COM object when it goes.
template <class T>
struct ComReleaser {
    void operator()(T* p) const noexcept {
        if (p)
            p->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComReleaser<T>>;

}  // namespace ptxml
