#pragma once
// CExtEscape: bytes for the printer handed through the PASSTHROUGH escape of
// a device context, gathered in a fixed buffer and sent in pieces (each a
// 16-bit count and the bytes, as the escape takes them).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/DeviceContext.h"

class CExtEscape {
public:
    static constexpr size_t kBufferSize = 0x2000;

    explicit CExtEscape(HDC deviceContext) : m_hDC(deviceContext) { m_vBuffer.reserve(kBufferSize + 2); }
    CExtEscape(const CExtEscape&) = delete;
    CExtEscape& operator=(const CExtEscape&) = delete;

    // Appends the bytes, sending the buffer whenever it fills; false when an
    // escape was refused (the bytes after it are dropped).
    bool SendBlockToBuffer(const void* bytes, size_t size);
    // Sends what the buffer holds.
    bool FlushBuffer();
    // Bytes the device context took so far.
    size_t GetSentCount() const noexcept { return m_uSent; }

private:
    HDC m_hDC;
    std::vector<uint8_t> m_vBuffer;
    size_t m_uSent = 0;
    bool m_bFailed = false;
};
