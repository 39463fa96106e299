#pragma once
// IPrintOemPrintTicketProvider: the print-ticket provider interface the print
// system calls, in slot order after IUnknown. Devmodes are passed as bytes
// with the caller's buffer size; documents as IXMLDOMDocument2.

#include <cstdint>

#include "platform/com/Com.h"
#include "platform/com/ComMemory.h"
#include "platform/com/PrintOem.h"
#include "platform/com/XmlDomDocument2.h"

class IPrintOemPrintTicketProvider : public IUnknown {
public:
    // One CoTaskMemAlloc'ed list of versions, freed by the caller.
    virtual HRESULT GetSupportedVersions(void* printer, int32_t** versions, int32_t* count) = 0;
    // options: the provider's requests (none, 0). The namespace list is one
    // CoTaskMemAlloc'ed array of BSTR pointers (8 bytes each), the caller
    // frees the strings and the array.
    virtual HRESULT BindPrinter(void* printer, int32_t version, int32_t* options, int32_t* namespaceCount,
                                BSTR** namespaces) = 0;
    virtual HRESULT PublishPrintTicketHelperInterface(IUnknown* helper) = 0;
    virtual HRESULT QueryDeviceDefaultNamespace(BSTR* namespaceUri) = 0;
    virtual HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, uint32_t devmodeSize, uint8_t* devmode,
                                                uint32_t privateSize, void* privateDevmode) = 0;
    virtual HRESULT ConvertDevModeToPrintTicket(uint32_t devmodeSize, uint8_t* devmode, uint32_t privateSize,
                                                void* privateDevmode, IXMLDOMDocument2* ticket) = 0;
    virtual HRESULT CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) = 0;
    virtual HRESULT ExpandIntentOptions(IXMLDOMDocument2* ticket) = 0;
    virtual HRESULT ValidatePrintTicket(IXMLDOMDocument2* ticket) = 0;
};
