#pragma once
// ByteBuffer: growable byte vector, the carrier of every binary format, with
// walking readers and writers of little-endian integers, strings and nested
// buffers. Readers check every length against the bytes present and throw
// ExceptionIndexOutOfBounds rather than read past the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const uint8_t* bytes, size_t length);
    ByteBuffer(size_t length, uint8_t fill);
    explicit ByteBuffer(const CKString& text);        // UTF-16LE code units, no terminator
    explicit ByteBuffer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // Size and bytes
    uint32_t getDword() const noexcept { return static_cast<uint32_t>(m_bytes.size()); }
    size_t size() const noexcept { return m_bytes.size(); }
    bool empty() const noexcept { return m_bytes.empty(); }
    uint8_t* getLpbyte() noexcept { return m_bytes.data(); }
    const uint8_t* getLpbyte() const noexcept { return m_bytes.data(); }
    const uint8_t* data() const noexcept { return m_bytes.data(); }
    std::vector<uint8_t>& bytes() noexcept { return m_bytes; }
    const std::vector<uint8_t>& bytes() const noexcept { return m_bytes; }
    void clear() noexcept { m_bytes.clear(); }
    void resize(size_t n, uint8_t fill = 0) { m_bytes.resize(n, fill); }

    // Whole-buffer setters and appenders
    void setWithLpbyte(const uint8_t* bytes, size_t length);
    ByteBuffer& appendLpbyte(const uint8_t* bytes, size_t length);
    ByteBuffer& append(const ByteBuffer& other);
    ByteBuffer& appendByte(uint8_t b);
    ByteBuffer& appendNullByte();                      // one zero byte
    ByteBuffer& appendNullChar();                      // two zero bytes (a UTF-16 terminator)
    ByteBuffer& appendAscii(const CKString& text);     // one byte a character, no terminator
    ByteBuffer& appendWord(uint16_t v);                // little-endian
    ByteBuffer& appendDword(uint32_t v);
    ByteBuffer& appendQword(uint64_t v);

    // Whole-buffer readers
    CKString getAsStringValue() const;                 // UTF-16LE, up to the first zero unit
    CKString getAsStringValueFromAnsiBuffer() const;   // Windows-1252, up to the first zero byte
    int32_t getAsLongValue() const;                    // first 4 bytes LE; ExceptionIndexOutOfBounds when fewer
    int16_t getAsShortValue() const;                   // first 2 bytes LE; ExceptionIndexOutOfBounds when fewer

    // The persisted record: 16-bit LE byte length, then the bytes.
    // persistToByteStream throws ExceptionIndexOutOfBounds above 65535 bytes.
    void persistToByteStream(ByteBuffer& out) const;
    // Reads one record at p, advancing p. The unchecked form trusts its
    // source (our own buffers); the checked form stops at end and throws
    // ExceptionIndexOutOfBounds for a record that does not fit.
    void initializeFromByteStream(const uint8_t*& p);
    void initializeFromByteStream(const uint8_t*& p, const uint8_t* end);

    // Hex text: two digits a byte (upper case).
    static CKString ConvertByteBufferToHexBinaryString(const ByteBuffer& buffer);
    // Replaces out's bytes. An odd digit count gets a leading "0"; a character that is no hex
    // digit empties out and answers false. allowSeparators skips white space, '-' and ':'.
    static bool ConvertHexBinaryStringToByteBuffer(const CKString& text, ByteBuffer& out, bool allowSeparators = false);

    friend bool operator==(const ByteBuffer& a, const ByteBuffer& b) noexcept { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const ByteBuffer& a, const ByteBuffer& b) noexcept { return a.m_bytes != b.m_bytes; }
    friend bool operator<(const ByteBuffer& a, const ByteBuffer& b) noexcept { return a.m_bytes < b.m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Walks a byte range, reading little-endian fields; every read is checked
// against the end and throws ExceptionIndexOutOfBounds when it would pass it.
class ByteBufferReader {
public:
    ByteBufferReader(const uint8_t* begin, size_t length) : m_p(begin), m_end(begin + length), m_begin(begin) {}
    explicit ByteBufferReader(const ByteBuffer& b) : ByteBufferReader(b.data(), b.size()) {}

    size_t remaining() const noexcept { return static_cast<size_t>(m_end - m_p); }
    size_t position() const noexcept { return static_cast<size_t>(m_p - m_begin); }
    bool atEnd() const noexcept { return m_p == m_end; }
    const uint8_t* current() const noexcept { return m_p; }

    uint8_t readByte() {
        need(1);
        return *m_p++;
    }
    uint16_t readWord() { return readLittleEndian<uint16_t>(); }
    uint32_t readDword() { return readLittleEndian<uint32_t>(); }
    uint64_t readQword() { return readLittleEndian<uint64_t>(); }
    int32_t readLong() { return static_cast<int32_t>(readDword()); }
    void readBytes(uint8_t* out, size_t n);
    ByteBuffer readBuffer(size_t n);
    ByteBuffer readRecord();          // 16-bit length + bytes
    void skip(size_t n);

private:
    void need(size_t n) const {
        if (n > remaining()) [[unlikely]]
            ThrowPastEnd(n);
    }
    [[noreturn]] void ThrowPastEnd(size_t n) const;
    template <class T>
    T readLittleEndian() {
        need(sizeof(T));
        T v = 0;
        for (size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | m_p[i]);
        m_p += sizeof(T);
        return v;
    }
    const uint8_t* m_p;
    const uint8_t* m_end;
    const uint8_t* m_begin;
};

// Appends little-endian fields to a ByteBuffer.
class ByteBufferWriter {
public:
    explicit ByteBufferWriter(ByteBuffer& target) : m_b(target) {}
    ByteBufferWriter& writeByte(uint8_t v) { m_b.appendByte(v); return *this; }
    ByteBufferWriter& writeWord(uint16_t v) { m_b.appendWord(v); return *this; }
    ByteBufferWriter& writeDword(uint32_t v) { m_b.appendDword(v); return *this; }
    ByteBufferWriter& writeQword(uint64_t v) { m_b.appendQword(v); return *this; }
    ByteBufferWriter& writeBytes(const uint8_t* p, size_t n) { m_b.appendLpbyte(p, n); return *this; }
    ByteBufferWriter& writeRecord(const ByteBuffer& b) { b.persistToByteStream(m_b); return *this; }
    size_t size() const noexcept { return m_b.size(); }

private:
    ByteBuffer& m_b;
};
