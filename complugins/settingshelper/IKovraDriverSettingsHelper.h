#pragma once
// IKovraDriverSettingsHelper: the driver settings interface for
// applications. An application creates the object through the plug-in's
// class factory (DllGetClassObject, then IClassFactory::CreateInstance with
// IID_IKovraDriverSettingsHelper), binds it once to a printer through one of
// the four session operations, reads and changes settings by keyword, asks
// what the printer supports and asks product questions, and finally calls
// Apply to write the settings back where the session was opened.
//
// Layout for callers: the operations below, in this order. Strings are
// NUL-terminated UTF-16; booleans are one byte. Every string and string
// array handed out is owned by the object and stays valid until the object
// is released (an array until a later call with the same key replaces it);
// the caller frees nothing. An array is a block of string pointers ending
// with a null pointer; the count excludes that pointer.
//
// Keywords: the names of data-model features joined by "/" (list items as
// decimal indexes), or a virtual keyword ending in ".helper" or ".alias".
// A keyword longer than kMaxKeywordLength units or holding a control
// character is not recognised (0x80580008); a value text longer than
// kMaxValueLength units is an unknown value (0x8058000A).
//
// Threading: one object is used from one thread. The data model is built on
// the thread of the first operation that needs it and is bound to it; an
// operation that needs the model called from any other thread answers
// 0x80580007 (the model is not available to that thread) and changes
// nothing.

#include <cstdint>

#include "platform/com/Com.h"
#include "platform/com/PrintOem.h"

namespace KovraDriverSettings {

// Access codes of the session operations: the first two open a session
// read-write, the third read-only; any other is refused (0x80580003).
inline constexpr int32_t kAccessReadWrite = 0x4B565257;         // "KVRW"
inline constexpr int32_t kAccessReadWriteAlt = 0x4B565241;       // "KVRA"
inline constexpr int32_t kAccessReadOnly = 0x4B56524F;          // "KVRO"

inline constexpr int32_t kMaxKeywordLength = 1024;
inline constexpr int32_t kMaxValueLength = 4096;

// The object's failure codes (facility 0x58).
inline constexpr HRESULT E_KVR_ACCESS_CODE = MakeHresult(0x80580003u);
inline constexpr HRESULT E_KVR_EXCEPTION = MakeHresult(0x80580004u);
inline constexpr HRESULT E_KVR_NO_SESSION = MakeHresult(0x80580005u);
inline constexpr HRESULT E_KVR_READ_ONLY = MakeHresult(0x80580006u);
inline constexpr HRESULT E_KVR_SETUP = MakeHresult(0x80580007u);
inline constexpr HRESULT E_KVR_KEYWORD = MakeHresult(0x80580008u);
inline constexpr HRESULT E_KVR_UNSUPPORTED = MakeHresult(0x80580009u);
inline constexpr HRESULT E_KVR_UNKNOWN_VALUE = MakeHresult(0x8058000Au);
inline constexpr HRESULT E_KVR_VALUE_UNSUPPORTED = MakeHresult(0x8058000Bu);
inline constexpr HRESULT E_KVR_RANGE = MakeHresult(0x8058000Cu);
inline constexpr HRESULT E_KVR_CUSTOM_COLOR = MakeHresult(0x8058000Du);
inline constexpr HRESULT E_KVR_KIND = MakeHresult(0x8058000Eu);
inline constexpr HRESULT E_KVR_PROTECTED = MakeHresult(0x80580010u);
inline constexpr HRESULT E_KVR_POCKET_TRANSIT = MakeHresult(0x80580011u);
inline constexpr HRESULT E_KVR_SYSOBJECTID = MakeHresult(0x80580012u);
inline constexpr HRESULT E_KVR_NO_ANSWER = MakeHresult(0x80580013u);
inline constexpr HRESULT E_KVR_NEEDS_PROPERTIES = MakeHresult(0x80580016u);
inline constexpr HRESULT E_KVR_NO_CONTROLLER = MakeHresult(0x80580018u);

// The meaning of one of the codes above (or of a common HRESULT), for
// messages; "unknown error" for any other.
inline const char* DescribeResult(HRESULT hr) noexcept {
    switch (static_cast<uint32_t>(hr)) {
    case 0x00000000u: return "success";
    case 0x80580003u: return "access code not accepted";
    case 0x80580004u: return "an exception was caught";
    case 0x80580005u: return "no session open";
    case 0x80580006u: return "the session is read-only";
    case 0x80580007u: return "the data model or the product data could not be set up";
    case 0x80580008u: return "keyword not recognised";
    case 0x80580009u: return "feature not supported by this printer";
    case 0x8058000Au: return "value name unknown to the feature";
    case 0x8058000Bu: return "value not supported";
    case 0x8058000Cu: return "integer outside the supported range";
    case 0x8058000Du: return "custom-color-output cannot be set";
    case 0x8058000Eu: return "the feature has another kind of value";
    case 0x80580010u: return "the value is protected and cannot be read";
    case 0x80580011u: return "the printer's driver is of the PocketTransit kind";
    case 0x80580012u: return "not a dotted sysObjectID, or no PDL answer";
    case 0x80580013u: return "no answer for the sysObjectID or model";
    case 0x80580016u: return "the operation needs a printer-properties session";
    case 0x80580018u: return "no controller known";
    case 0x80004001u: return "not implemented";
    case 0x80004002u: return "no such interface";
    case 0x80004003u: return "null pointer";
    case 0x80004005u: return "failed";
    case 0x80070005u: return "access denied";
    default: return "unknown error";
    }
}

}  // namespace KovraDriverSettings

using KovraStringArray = const char16_t* const*;

class IKovraDriverSettingsHelper : public IUnknown {
public:
    // Sessions: access code, printer name (and the caller's devmode, which
    // Apply then changes in place; its size is read from its own header; it
    // must stay valid until the object is released).
    virtual HRESULT CreatePrintingPreferencesSessionObject(int32_t access, const char16_t* printer) = 0;
    virtual HRESULT CreatePrintingDefaultsSessionObject(int32_t access, const char16_t* printer) = 0;
    virtual HRESULT CreatePrinterPropertiesSessionObject(int32_t access, const char16_t* printer) = 0;
    virtual HRESULT CreateDevmodeSessionObject(int32_t access, const char16_t* printer, uint8_t* devmode) = 0;
    // Values by keyword.
    virtual HRESULT GetStringOrKeywordValue(const char16_t* keyword, const char16_t** value, bool* specified) = 0;
    virtual HRESULT SetStringOrKeywordValue(const char16_t* keyword, const char16_t* value) = 0;
    virtual HRESULT GetIntValue(const char16_t* keyword, int32_t* value, bool* specified) = 0;
    virtual HRESULT SetIntValue(const char16_t* keyword, int32_t value) = 0;
    virtual HRESULT GetBooleanValue(const char16_t* keyword, bool* value, bool* specified) = 0;
    virtual HRESULT SetBooleanValue(const char16_t* keyword, bool value) = 0;
    virtual HRESULT UnspecifyAttribute(const char16_t* keyword) = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT BeginMassSet() = 0;
    virtual HRESULT EndMassSet() = 0;
    virtual HRESULT RestoreDefaults() = 0;
    // Fifteen 16-bit numbers: 1, 0, 0, 0, 3, 1, 1, 0, the driver version's
    // four parts, the build's year, month and day.
    virtual HRESULT GetVersionInfo(const uint16_t** record) = 0;
    // Supported values and features.
    virtual HRESULT IsFeatureSupported(const char16_t* keyword, bool* supported) = 0;
    virtual HRESULT GetSupportedKeywordValues(const char16_t* keyword, KovraStringArray* values, int32_t* count) = 0;
    virtual HRESULT ReservedOperation(void* reserved) = 0;
    virtual HRESULT GetSupportedIntValues(const char16_t* keyword, int32_t* lowest, int32_t* highest) = 0;
    virtual HRESULT GetSupportedFeatures(const char16_t* key, KovraStringArray* features, int32_t* count) = 0;
    virtual HRESULT GetSupportedStaplingFinishers(const char16_t* key, KovraStringArray* finishers,
                                                  int32_t* count) = 0;
    // Product queries.
    virtual HRESULT GetSysObjectIdsFromPrinterModel(const char16_t* model, KovraStringArray* ids, int32_t* count) = 0;
    virtual HRESULT GetPrinterModelFromSysObjectId(const char16_t* sysObjectId, const char16_t** model) = 0;
    virtual HRESULT UpdateDCPs(const char16_t* location) = 0;
    virtual HRESULT GetPrinterControllerFromSysObjectId(const char16_t* sysObjectId, const char16_t** controller) = 0;
    virtual HRESULT GetPrinterControllerFromModel(const char16_t* model, const char16_t** controller) = 0;
    virtual HRESULT GetPrinterColorModeSupportedFromSysObjectId(const char16_t* sysObjectId,
                                                                const char16_t** colorMode) = 0;
    virtual HRESULT GetPrinterColorModeSupportedFromModel(const char16_t* model, const char16_t** colorMode) = 0;
    virtual HRESULT GetSupportedModelsFromController(const char16_t* controller, KovraStringArray* models,
                                                     int32_t* count) = 0;
    virtual HRESULT GetSupportedPDLsFromSysObjectId(const char16_t* sysObjectId, KovraStringArray* pdls,
                                                    int32_t* count) = 0;
    virtual HRESULT GetSupportedPDLsFromModel(const char16_t* model, KovraStringArray* pdls, int32_t* count) = 0;
    // Reserved: E_NOTIMPL.
    virtual HRESULT ReservedSlot01() = 0;
    virtual HRESULT ReservedSlot02() = 0;
    virtual HRESULT ReservedSlot03() = 0;
    virtual HRESULT ReservedSlot04() = 0;
    virtual HRESULT ReservedSlot05() = 0;
    virtual HRESULT ReservedSlot06() = 0;
    virtual HRESULT ReservedSlot07() = 0;
    virtual HRESULT ReservedSlot08() = 0;
    virtual HRESULT ReservedSlot09() = 0;
    virtual HRESULT ReservedSlot10() = 0;
    virtual HRESULT ReservedSlot11() = 0;
    virtual HRESULT ReservedSlot12() = 0;
    virtual HRESULT ReservedSlot13() = 0;
    virtual HRESULT ReservedSlot14() = 0;
    virtual HRESULT ReservedSlot15() = 0;
    virtual HRESULT ReservedSlot16() = 0;
    virtual HRESULT ReservedSlot17() = 0;
    virtual HRESULT ReservedSlot18() = 0;
    virtual HRESULT ReservedSlot19() = 0;
    virtual HRESULT ReservedSlot20() = 0;
    virtual HRESULT ReservedSlot21() = 0;
    virtual HRESULT ReservedSlot22() = 0;
    virtual HRESULT ReservedSlot23() = 0;

protected:
    virtual ~IKovraDriverSettingsHelper() = default;

public:
    virtual void Dump() const = 0;
};

// The plug-in's constructor of the object (reference count 1), for its
// class factory; null when out of memory.
extern "C" IKovraDriverSettingsHelper* CreateKovraPrintDriverApiHandler();
