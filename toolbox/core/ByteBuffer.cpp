// ByteBuffer: growable byte vector, its persisted record form, hex text and
// the checked little-endian reader.

#include "toolbox/core/ByteBuffer.h"

#include <cstring>

#include "toolbox/core/KovraException.h"

namespace {

constexpr size_t kMaxRecordLength = 0xFFFF;

int HexDigitValue(char16_t c) noexcept {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bool IsHexSeparator(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'-' || c == u':';
}

}  // namespace

ByteBuffer::ByteBuffer(const uint8_t* bytes, size_t length) {
    setWithLpbyte(bytes, length);
}

ByteBuffer::ByteBuffer(size_t length, uint8_t fill) : m_bytes(length, fill) {}

ByteBuffer::ByteBuffer(const CKString& text) {
    const std::u16string_view units = text.View();
    m_bytes.reserve(units.size() * 2);
    for (char16_t c : units) {
        m_bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
}

void ByteBuffer::setWithLpbyte(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0) {
        m_bytes.clear();
        return;
    }
    m_bytes.assign(bytes, bytes + length);
}

ByteBuffer& ByteBuffer::appendLpbyte(const uint8_t* bytes, size_t length) {
    if (bytes != nullptr && length != 0) m_bytes.insert(m_bytes.end(), bytes, bytes + length);
    return *this;
}

ByteBuffer& ByteBuffer::append(const ByteBuffer& other) {
    if (&other == this) {
        const std::vector<uint8_t> copy = other.m_bytes;
        m_bytes.insert(m_bytes.end(), copy.begin(), copy.end());
    } else {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    }
    return *this;
}

ByteBuffer& ByteBuffer::appendByte(uint8_t b) {
    m_bytes.push_back(b);
    return *this;
}

ByteBuffer& ByteBuffer::appendNullByte() {
    m_bytes.push_back(0);
    return *this;
}

ByteBuffer& ByteBuffer::appendNullChar() {
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    return *this;
}

ByteBuffer& ByteBuffer::appendAscii(const CKString& text) {
    const std::u16string_view units = text.View();
    m_bytes.reserve(m_bytes.size() + units.size());
    for (char16_t c : units) m_bytes.push_back(c < 0x80 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
    return *this;
}

ByteBuffer& ByteBuffer::appendWord(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    m_bytes.insert(m_bytes.end(), b, b + 2);
    return *this;
}

ByteBuffer& ByteBuffer::appendDword(uint32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    m_bytes.insert(m_bytes.end(), b, b + 4);
    return *this;
}

ByteBuffer& ByteBuffer::appendQword(uint64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    m_bytes.insert(m_bytes.end(), b, b + 8);
    return *this;
}

CKString ByteBuffer::getAsStringValue() const {
    std::u16string text;
    const size_t units = m_bytes.size() / 2;  // an odd last byte is no whole code unit
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(m_bytes[2 * i] | (m_bytes[2 * i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return CKString(std::u16string_view(text));
}

CKString ByteBuffer::getAsStringValueFromAnsiBuffer() const {
    size_t length = 0;
    while (length < m_bytes.size() && m_bytes[length] != 0) ++length;
    if (length == 0) return CKString();
    return CKString(reinterpret_cast<const char*>(m_bytes.data()), static_cast<int>(length));
}

int32_t ByteBuffer::getAsLongValue() const {
    if (m_bytes.size() < 4) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBuffer::getAsLongValue needs 4 bytes, the buffer holds %lu",
                    static_cast<uint32_t>(m_bytes.size()));
    }
    const uint32_t v = static_cast<uint32_t>(m_bytes[0]) | (static_cast<uint32_t>(m_bytes[1]) << 8) |
                       (static_cast<uint32_t>(m_bytes[2]) << 16) | (static_cast<uint32_t>(m_bytes[3]) << 24);
    return static_cast<int32_t>(v);
}

void ByteBuffer::persistToByteStream(ByteBuffer& out) const {
    if (m_bytes.size() > kMaxRecordLength) {
        // The record's length field has 16 bits; cutting the bytes would corrupt the stream.
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBuffer::persistToByteStream: %I64u bytes do not fit a record of at most 65535",
                    static_cast<uint64_t>(m_bytes.size()));
    }
    if (&out == this) {
        const std::vector<uint8_t> copy = m_bytes;
        out.appendWord(static_cast<uint16_t>(copy.size()));
        out.m_bytes.insert(out.m_bytes.end(), copy.begin(), copy.end());
        return;
    }
    out.m_bytes.reserve(out.m_bytes.size() + 2 + m_bytes.size());
    out.appendWord(static_cast<uint16_t>(m_bytes.size()));
    out.m_bytes.insert(out.m_bytes.end(), m_bytes.begin(), m_bytes.end());
}

void ByteBuffer::initializeFromByteStream(const uint8_t*& p) {
    const size_t length = static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
    p += 2;
    m_bytes.assign(p, p + length);
    p += length;
}

void ByteBuffer::initializeFromByteStream(const uint8_t*& p, const uint8_t* end) {
    if (p == nullptr || end == nullptr || end < p) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBuffer::initializeFromByteStream: no room for a record length");
    }
    ByteBufferReader reader(p, static_cast<size_t>(end - p));
    *this = reader.readRecord();
    p = reader.current();
}

int16_t ByteBuffer::getAsShortValue() const {
    if (m_bytes.size() < 2) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBuffer::getAsShortValue needs 2 bytes, the buffer holds %lu",
                    static_cast<uint32_t>(m_bytes.size()));
    }
    return static_cast<int16_t>(static_cast<uint16_t>(m_bytes[0] | (m_bytes[1] << 8)));
}

CKString ByteBuffer::ConvertByteBufferToHexBinaryString(const ByteBuffer& buffer) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(buffer.size() * 2);
    for (uint8_t b : buffer.m_bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return CKString(std::u16string_view(text));
}

bool ByteBuffer::ConvertHexBinaryStringToByteBuffer(const CKString& text, ByteBuffer& out, bool allowSeparators) {
    std::vector<uint8_t> nibbles;
    nibbles.reserve(static_cast<size_t>(text.GetLength()) + 1);
    for (char16_t c : text.View()) {
        const int v = HexDigitValue(c);
        if (v < 0) {
            if (allowSeparators && IsHexSeparator(c)) continue;
            out.clear();
            return false;
        }
        nibbles.push_back(static_cast<uint8_t>(v));
    }
    if (nibbles.size() % 2 != 0) nibbles.insert(nibbles.begin(), 0);  // odd count: a leading "0"
    std::vector<uint8_t> bytes(nibbles.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
    out.m_bytes = std::move(bytes);
    return true;
}

// ---------------------------------------------------------------------------
// ByteBufferReader

void ByteBufferReader::ThrowPastEnd(size_t n) const {
    KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBufferReader: %I64u bytes wanted at offset %I64u, %I64u left",
                static_cast<uint64_t>(n), static_cast<uint64_t>(position()), static_cast<uint64_t>(remaining()));
}

void ByteBufferReader::readBytes(uint8_t* out, size_t n) {
    need(n);
    if (n != 0) std::memcpy(out, m_p, n);
    m_p += n;
}

ByteBuffer ByteBufferReader::readBuffer(size_t n) {
    need(n);
    ByteBuffer b(m_p, n);
    m_p += n;
    return b;
}

ByteBuffer ByteBufferReader::readRecord() {
    need(2);
    const size_t length = static_cast<size_t>(m_p[0]) | (static_cast<size_t>(m_p[1]) << 8);
    if (length > remaining() - 2) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"ByteBufferReader: a record of %lu bytes at offset %I64u, %I64u left",
                    static_cast<uint32_t>(length), static_cast<uint64_t>(position()),
                    static_cast<uint64_t>(remaining() - 2));
    }
    ByteBuffer b(m_p + 2, length);
    m_p += 2 + length;
    return b;
}

void ByteBufferReader::skip(size_t n) {
    need(n);
    m_p += n;
}
