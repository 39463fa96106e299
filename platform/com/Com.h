#pragma once
// Minimal COM for the plug-ins: HRESULT and its codes, GUID, IUnknown and
// IClassFactory as C++ abstract classes.
//
// The types carry the platform's own names outside any namespace, as the
// callers spell them; KOVRA_COM_TYPES_DEFINED guards them against a second
// definition. Helpers of our own (GUID text, new GUIDs) live in plat.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#ifndef KOVRA_COM_TYPES_DEFINED
#define KOVRA_COM_TYPES_DEFINED

using HRESULT = int32_t;

inline constexpr HRESULT MakeHresult(uint32_t bits) noexcept { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHresult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeHresult(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111u);

inline constexpr uint32_t FACILITY_WIN32 = 7;

inline constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }
inline constexpr uint32_t HRESULT_CODE(HRESULT hr) noexcept { return static_cast<uint32_t>(hr) & 0xFFFFu; }
inline constexpr uint32_t HRESULT_FACILITY(HRESULT hr) noexcept {
    return (static_cast<uint32_t>(hr) >> 16) & 0x1FFFu;
}
// A Windows error code as an HRESULT: 0 stays S_OK, a value that already is
// an HRESULT (negative) stays as it is.
inline constexpr HRESULT HRESULT_FROM_WIN32(uint32_t code) noexcept {
    return static_cast<HRESULT>(code) <= 0 ? static_cast<HRESULT>(code)
                                           : MakeHresult((code & 0xFFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

inline constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline constexpr bool operator!=(const GUID& a, const GUID& b) noexcept { return !(a == b); }
// Field by field, as the text form orders them.
inline constexpr bool operator<(const GUID& a, const GUID& b) noexcept {
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i];
    return false;
}

inline constexpr bool IsEqualGUID(const GUID& a, const GUID& b) noexcept { return a == b; }
inline constexpr bool IsEqualIID(const GUID& a, const GUID& b) noexcept { return a == b; }
inline constexpr bool IsEqualCLSID(const GUID& a, const GUID& b) noexcept { return a == b; }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The root of every interface. The last Release deletes the object.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& riid, void** ppv) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

namespace std {
template <>
struct hash<GUID> {
    size_t operator()(const GUID& g) const noexcept {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &g.Data1, 4);
        a |= static_cast<uint64_t>(g.Data2) << 32 | static_cast<uint64_t>(g.Data3) << 48;
        std::memcpy(&b, g.Data4, 8);
        return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
}  // namespace std

#endif  // KOVRA_COM_TYPES_DEFINED

namespace plat {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::u16string GuidToString(const GUID& guid);
std::string GuidToUtf8(const GUID& guid);
// Accepts that form with or without the braces, in either case; false (and
// GUID_NULL) for anything else.
bool ParseGuid(std::u16string_view text, GUID& out) noexcept;
bool ParseGuid(std::string_view text, GUID& out) noexcept;
// A new random (version 4) GUID.
GUID CreateGuid();

}  // namespace plat
