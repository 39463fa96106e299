#pragma once
// IXMLDOMDocument2: the XML document that the print-ticket interfaces pass
// (print tickets, print capabilities), reduced to what the provider and its
// callers use. The print-schema library (complugins/ptxml) implements it
// over the libraries' own DOM; it is a COM object (the last Release deletes
// it).
//
// loadXML replaces the document with the text and sets *ok to VARIANT_TRUE,
// or leaves it unchanged and sets VARIANT_FALSE for text that is no
// acceptable document (S_FALSE then). get_xml answers the document as text
// in a new BSTR that the caller frees.

#include "platform/com/Com.h"
#include "platform/com/ComMemory.h"

// {2933BF95-7B36-11D2-B20E-00C04F983E60}
inline constexpr GUID IID_IXMLDOMDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

class IXMLDOMDocument2 : public IUnknown {
public:
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) = 0;
    virtual HRESULT get_xml(BSTR* text) = 0;
    // S_OK and the qualified name of the document element, S_FALSE and an
    // empty string for a document without one.
    virtual HRESULT get_documentElementName(BSTR* name) = 0;
};
