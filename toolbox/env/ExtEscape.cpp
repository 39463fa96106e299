#include "toolbox/env/ExtEscape.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"

bool CExtEscape::SendBlockToBuffer(const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0 && !m_bFailed) {
        const size_t room = kBufferSize - m_vBuffer.size();
        const size_t n = std::min(room, size);
        m_vBuffer.insert(m_vBuffer.end(), p, p + n);
        p += n;
        size -= n;
        if (m_vBuffer.size() == kBufferSize)
            FlushBuffer();
    }
    return !m_bFailed;
}

bool CExtEscape::FlushBuffer() {
    if (m_bFailed)
        return false;
    if (m_vBuffer.empty())
        return true;
    const size_t count = m_vBuffer.size();
    std::vector<uint8_t> piece(count + 2);
    piece[0] = static_cast<uint8_t>(count & 0xFF);
    piece[1] = static_cast<uint8_t>(count >> 8);
    std::copy(m_vBuffer.begin(), m_vBuffer.end(), piece.begin() + 2);
    m_vBuffer.clear();
    const int32_t taken = plat::ExtEscape(m_hDC, plat::PASSTHROUGH, static_cast<int32_t>(piece.size()), piece.data(),
                                          0, nullptr);
    if (taken <= 0) {
        m_bFailed = true;
        return false;
    }
    m_uSent += count;
    return true;
}
