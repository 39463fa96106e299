#pragma once
// The fuzz input as a print-schema document: UTF-8 text loaded through the
// provider's XML document; null when it is not an acceptable document.

#include <cstddef>
#include <cstdint>
#include <string>

#include "complugins/ptxml/PtXmlDomDocument.h"

inline ptxml::ComPtr<IXMLDOMDocument2> LoadFuzzDocument(const uint8_t* data, size_t size) {
    const CKString text = CKString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    ptxml::ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    plat::ScopedBstr bstr(text.View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (doc->loadXML(bstr.get(), &ok) != S_OK || ok != VARIANT_TRUE)
        return nullptr;
    return doc;
}
