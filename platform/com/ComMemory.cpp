/*
 * Allocates, measures and frees BSTRs and task memory on top of malloc and free. A BSTR points
 * just past its length header, so freeing or measuring one first steps back to the start of the
 * block.
 */
#include "platform/com/ComMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kHeader = sizeof(uint32_t);

uint32_t* HeaderOf(BSTR text) noexcept { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kHeader); }

}  // namespace

BSTR SysAllocString(const char16_t* text) {
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    // Checked before the cast below, which would cut a larger length down to its low 32 bits.
    if (length > std::numeric_limits<uint32_t>::max() / 2 - 4)
        return nullptr;
    return SysAllocStringLen(text, static_cast<uint32_t>(length));
}

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
    // Keeps the doubled length within the 32-bit header.
    if (length > std::numeric_limits<uint32_t>::max() / 2 - 4)
        return nullptr;
    const size_t bytes = static_cast<size_t>(length) * 2;
    auto* block = static_cast<char*>(std::malloc(kHeader + bytes + 2));
    if (!block)
        return nullptr;
    const uint32_t byteLength = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteLength, kHeader);
    auto* chars = reinterpret_cast<char16_t*>(block + kHeader);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    // This terminator is not counted in the header.
    chars[length] = 0;
    return chars;
}

void SysFreeString(BSTR text) noexcept {
    if (text)
        std::free(HeaderOf(text));
}

// Reads the stored length instead of scanning, so embedded NULs count.
uint32_t SysStringByteLen(BSTR text) noexcept {
    if (!text)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, HeaderOf(text), kHeader);
    return bytes;
}

uint32_t SysStringLen(BSTR text) noexcept { return SysStringByteLen(text) / 2; }

// malloc(0) may return null, which would look like a failure.
void* CoTaskMemAlloc(size_t bytes) noexcept { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* block) noexcept { std::free(block); }
