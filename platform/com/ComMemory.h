#pragma once
// COM strings, booleans and task memory, as the print-ticket interfaces pass
// them.
//
// BSTR: a length-prefixed UTF-16 string. The 32-bit byte length (2 x the
// number of code units) lies just before the first character, and a NUL
// follows the last one, so a BSTR also reads as a NUL-terminated string.
// A null BSTR is an empty string for every reader here. Strings made by
// SysAllocString* are freed by SysFreeString, never by free or delete.
//
// CoTaskMemAlloc / CoTaskMemFree: the memory that crosses an interface and
// is freed by the receiver (the devmodes and namespace lists the provider
// hands out). CoTaskMemAlloc(0) answers a valid, unique block.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/Com.h"

using BSTR = char16_t*;
using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A new BSTR holding text up to its NUL (null for a null text).
BSTR SysAllocString(const char16_t* text);
// A new BSTR of length code units copied from text (zeros when text is null).
// Null when length is out of range or memory is short.
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
void SysFreeString(BSTR text) noexcept;
// Code units and bytes of a BSTR; 0 for null.
uint32_t SysStringLen(BSTR text) noexcept;
uint32_t SysStringByteLen(BSTR text) noexcept;

void* CoTaskMemAlloc(size_t bytes) noexcept;
void CoTaskMemFree(void* block) noexcept;

namespace plat {

// The characters of a BSTR (empty for null).
inline std::u16string_view BstrView(BSTR text) noexcept { return {text ? text : u"", SysStringLen(text)}; }

// Owns one BSTR and frees it when it goes.
class ScopedBstr {
public:
    ScopedBstr() noexcept = default;
    explicit ScopedBstr(BSTR owned) noexcept : m_bstr(owned) {}
    explicit ScopedBstr(std::u16string_view text)
        : m_bstr(SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()))) {}
    ~ScopedBstr() { SysFreeString(m_bstr); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;

    BSTR get() const noexcept { return m_bstr; }
    // For an out parameter: frees the current string first.
    BSTR* receive() noexcept {
        SysFreeString(m_bstr);
        m_bstr = nullptr;
        return &m_bstr;
    }
    std::u16string_view view() const noexcept { return BstrView(m_bstr); }

private:
    BSTR m_bstr = nullptr;
};

}  // namespace plat
