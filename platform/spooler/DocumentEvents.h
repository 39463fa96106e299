#pragma once
// The document events the print system hands a driver's UI plug-in, with
// the structures their inputs and outputs point to.
//
// GDI and XPS paths: one call per event of a device context (codes
// kCreateDcPre .. kQueryFilter). The XPS print path calls with the device
// context (HDC)-1 and the XPS codes (kXps...), whose inputs for the
// sequence, document and page events are a PrintPropertiesCollection.

#include <cstdint>

#include "platform/gdi/DeviceContext.h"

namespace docevent {

inline constexpr int32_t kCreateDcPre = 1, kCreateDcPost = 2, kResetDcPre = 3, kResetDcPost = 4, kStartDoc = 5,
                         kStartPage = 6, kEndPage = 7, kEndDoc = 8, kAbortDoc = 9, kDeleteDc = 10, kEscape = 11,
                         kEndDocPost = 12, kStartDocPost = 13, kQueryFilter = 14;

// The XPS print path's events.
inline constexpr int32_t kXpsSequencePre = 1, kXpsDocumentPre = 2, kXpsFixedPagePre = 3, kXpsDocumentPost = 4,
                         kXpsSequencePost = 5, kXpsCancelJob = 6, kXpsSequencePrintTicketPre = 7,
                         kXpsDocumentPrintTicketPre = 8, kXpsPagePrintTicketPre = 9,
                         kXpsPagePrintTicketPost = 10, kXpsDocumentPrintTicketPost = 11,
                         kXpsSequencePrintTicketPost = 12, kXpsFixedPagePost = 13, kXpsQueryFilter = 14;

// The device context of the XPS print path's calls.
inline HDC XpsPrintPathContext() noexcept { return reinterpret_cast<HDC>(~uintptr_t(0)); }

}  // namespace docevent

// Input of CREATEDCPRE.
struct DOCEVENT_CREATEDCPRE {
    const char16_t* pszDriver;
    const char16_t* pszDevice;
    uint8_t* pdm;   // the application's devmode, may be null
    int32_t bIC;    // non-zero: an information context
};

// Output of QUERYFILTER: the events the plug-in wants. aDocEventCall holds
// cElementsAllocated codes.
struct DOCEVENT_FILTER {
    uint32_t cbSize;
    uint32_t cElementsAllocated;
    uint32_t cElementsNeeded;
    uint32_t cElementsReturned;
    uint32_t aDocEventCall[1];
};
inline constexpr uint32_t kDocEventFilterHeaderSize = 16;

// Input of the XPS print path's sequence, document and page events.
enum EPrintPropertyType : int32_t {
    kPropertyTypeString = 1,
    kPropertyTypeInt32 = 2,
    kPropertyTypeInt64 = 3,
    kPropertyTypeByte = 4,
    kPropertyTypeTime = 5,
    kPropertyTypeDevMode = 6,
    kPropertyTypeSD = 7,
    kPropertyTypeNotificationReply = 8,
    kPropertyTypeNotificationOptions = 9,
    kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue {
    EPrintPropertyType ePropertyType;
    union {
        uint8_t propertyByte;
        char16_t* propertyString;
        int32_t propertyInt32;
        int64_t propertyInt64;
        struct {
            uint32_t cbBuf;
            void* pBuf;
        } propertyBlob;
    } value;
};

struct PrintNamedProperty {
    char16_t* propertyName;
    PrintPropertyValue propertyValue;
};

struct PrintPropertiesCollection {
    uint32_t numberOfProperties;
    PrintNamedProperty* propertiesCollection;
};

// Input of STARTDOC: the application's document information.
struct DOCINFOW {
    int32_t cbSize;
    const char16_t* lpszDocName;
    const char16_t* lpszOutput;   // an output file, may be null
    const char16_t* lpszDatatype;
    uint32_t fwType;
};
// The least input size STARTDOC takes its document information from.
inline constexpr uint32_t kDocInfoInputSize = 20;
