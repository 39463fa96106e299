#include "toolbox/persist/CabCompressedBuffer.h"

#include <zlib.h>

#include <cstring>

#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"

CriticalResource CabCompressedBuffer::m_scCabCompressedBufferResource(u"CabCompressedBuffer");

namespace {

void CheckLevel(int level) {
    if (level < -1 || level > 9) {
        KOVRA_THROW(ExceptionInvalidArgument, u"CabCompressedBuffer: compression level %ld", static_cast<int32_t>(level));
    }
}

// Frees the inflate or deflate state on every exit.
struct InflateStream {
    z_stream z{};
    bool open = false;
    ~InflateStream() {
        if (open) inflateEnd(&z);
    }
};
struct DeflateStream {
    z_stream z{};
    bool open = false;
    ~DeflateStream() {
        if (open) deflateEnd(&z);
    }
};

}  // namespace

CompressedBuffer::~CompressedBuffer() = default;

// ---- static forms -------------------------------------------------------------

void CabCompressedBuffer::CompressBuffer(const uint8_t* bytes, size_t length, ByteBuffer& out, int level) {
    CheckLevel(level);
    if (length > kMaxOriginalSize) {
        KOVRA_THROW(ExceptionInvalidArgument, u"CabCompressedBuffer: %I64u bytes are more than can be stored",
                    static_cast<uint64_t>(length));
    }
    if (length != 0 && !bytes) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"CabCompressedBuffer: no bytes");
    OwnedCriticalResource lock(m_scCabCompressedBufferResource, __FILE__, __LINE__);

    DeflateStream s;
    if (deflateInit(&s.z, level) != Z_OK) KOVRA_THROW(ExceptionOutOfMemory, u"CabCompressedBuffer: deflateInit failed");
    s.open = true;
    const uLong bound = deflateBound(&s.z, static_cast<uLong>(length));
    ByteBuffer result(static_cast<size_t>(bound) + kFooterSize, 0);
    // zlib takes non-const input pointers but does not write through them.
    static const uint8_t kNothing = 0;
    s.z.next_in = const_cast<Bytef*>(length ? bytes : &kNothing);
    s.z.avail_in = static_cast<uInt>(length);
    s.z.next_out = result.getLpbyte();
    s.z.avail_out = static_cast<uInt>(bound);
    const int rc = deflate(&s.z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        KOVRA_THROW(ExceptionOutOfMemory, u"CabCompressedBuffer: deflate failed (%ld)", static_cast<int32_t>(rc));
    }
    const size_t compressed = static_cast<size_t>(s.z.total_out);
    result.resize(compressed);
    result.appendDword(static_cast<uint32_t>(length));
    result.appendDword(Crc32::GetCrc(bytes, length));
    result.appendLpbyte(kFooterMagic, sizeof kFooterMagic);
    result.appendByte(kFooterVersion);
    out = std::move(result);
}

uint32_t CabCompressedBuffer::GetStatedOriginalSize(const uint8_t* bytes, size_t length) {
    if (length < kFooterSize || !bytes) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %I64u bytes cannot hold the footer",
                    static_cast<uint64_t>(length));
    }
    const uint8_t* footer = bytes + length - kFooterSize;
    if (std::memcmp(footer + 8, kFooterMagic, sizeof kFooterMagic) != 0 || footer[11] != kFooterVersion) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: unknown footer %02lX %02lX %02lX %02lX",
                    static_cast<uint32_t>(footer[8]), static_cast<uint32_t>(footer[9]),
                    static_cast<uint32_t>(footer[10]), static_cast<uint32_t>(footer[11]));
    }
    const uint32_t original = ByteBufferReader(footer, kFooterSize).readDword();
    const uint64_t dataLength = length - kFooterSize;
    if (original > kMaxOriginalSize || original > dataLength * kMaxDeflateRatio) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %lu bytes stated for %I64u compressed bytes",
                    original, dataLength);
    }
    return original;
}

void CabCompressedBuffer::UncompressBuffer(const ByteBuffer& in, ByteBuffer& out) {
    UncompressBuffer(in.data(), in.size(), out);
}

void CabCompressedBuffer::UncompressBuffer(const uint8_t* bytes, size_t length, ByteBuffer& out) {
    out.clear();
    const uint32_t original = GetStatedOriginalSize(bytes, length);
    ByteBufferReader footer(bytes + length - kFooterSize, kFooterSize);
    footer.skip(4);  // the original length, checked above
    const uint32_t statedCrc = footer.readDword();
    const size_t dataLength = length - kFooterSize;
    if (dataLength > UINT32_MAX) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %I64u compressed bytes are more than can be read",
                    static_cast<uint64_t>(dataLength));
    }
    OwnedCriticalResource lock(m_scCabCompressedBufferResource, __FILE__, __LINE__);

    InflateStream s;
    s.z.next_in = const_cast<Bytef*>(bytes);
    s.z.avail_in = static_cast<uInt>(dataLength);
    if (inflateInit(&s.z) != Z_OK) KOVRA_THROW(ExceptionOutOfMemory, u"CabCompressedBuffer: inflateInit failed");
    s.open = true;
    // One byte more than stated: a stream that fills it holds more than it says.
    ByteBuffer result(static_cast<size_t>(original) + 1, 0);
    s.z.next_out = result.getLpbyte();
    s.z.avail_out = static_cast<uInt>(result.size());
    const int rc = inflate(&s.z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: the data does not inflate to %lu bytes (%ld: %S)",
                    original, static_cast<int32_t>(rc), s.z.msg ? s.z.msg : "incomplete");
    }
    if (s.z.total_out != original) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %I64u bytes inflated, %lu stated",
                    static_cast<uint64_t>(s.z.total_out), original);
    }
    if (s.z.avail_in != 0) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %lu bytes after the compressed data",
                    static_cast<uint32_t>(s.z.avail_in));
    }
    result.resize(original);
    const uint32_t crc = Crc32::GetCrc(result.data(), result.size());
    if (crc != statedCrc) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: CRC %08lX, %08lX stated", crc, statedCrc);
    }
    out = std::move(result);
}

// ---- object form --------------------------------------------------------------

CabCompressedBuffer::CabCompressedBuffer(int level) : m_iLevel(level) {
    CheckLevel(level);
    CompressBuffer(nullptr, 0, m_oState, m_iLevel);
}

CabCompressedBuffer::~CabCompressedBuffer() = default;

void CabCompressedBuffer::Store(const uint8_t* bytes, size_t length) { CompressBuffer(bytes, length, m_oState, m_iLevel); }

void CabCompressedBuffer::GetCompressedBufferState(ByteBuffer& out) const { out = m_oState; }

uint32_t CabCompressedBuffer::GetOriginalDataSize() const {
    return ByteBufferReader(m_oState.data() + m_oState.size() - kFooterSize, kFooterSize).readDword();
}

void CabCompressedBuffer::GetOriginalData(ByteBuffer& out) const { UncompressBuffer(m_oState, out); }

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithBufferState(const ByteBuffer& state) {
    GetStatedOriginalSize(state.data(), state.size());
    auto buffer = std::make_unique<CabCompressedBuffer>();
    buffer->m_oState = state;
    return buffer;
}
