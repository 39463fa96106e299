/*
 * Packs bytes into a zlib stream followed by a footer, and unpacks such blocks after checking
 * them. The footer holds the original length, a CRC-32 of the original bytes, a magic and a
 * version byte. The static functions do the work; an object keeps one complete block in m_oState
 * and passes it to them. Deflate state and the last result are kept per thread, while one static
 * lock is held around the zlib work in both directions.
 */
#include "toolbox/persist/CabCompressedBuffer.h"

#include <zlib.h>

#include <cstring>

#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"

CriticalResource CabCompressedBuffer::m_scCabCompressedBufferResource(u"CabCompressedBuffer");

namespace {

// The range is zlib's own: 0 stores without compressing, 9 compresses hardest, and -1 asks for the
// default level.
void CheckLevel(int level) {
    if (level < -1 || level > 9) {
        KOVRA_THROW(ExceptionInvalidArgument, u"CabCompressedBuffer: compression level %ld", static_cast<int32_t>(level));
    }
}

// Frees the inflate or deflate state on every exit.
struct InflateStream {
    z_stream z{};
    // Set only after inflateInit has succeeded, so the destructor never ends a stream that was not
    // set up.
    bool open = false;
    ~InflateStream() {
        if (open) inflateEnd(&z);
    }
};

// Each thread keeps its deflate state between calls (a fresh one costs
// about 256 KB of tables, made and cleared again on every call), and the
// last buffer it compressed with the answer: the same settings are stored
// again and again while nothing changed, and deflate gives the same bytes
// for the same input and level, so the answer is kept instead of made anew.
struct ThreadDeflater {
    z_stream z{};
    bool open = false;
    int level = 0;
    // True only while lastInput, lastLevel and lastOutput belong together.
    bool haveLast = false;
    int lastLevel = 0;
    std::vector<uint8_t> lastInput;
    ByteBuffer lastOutput;
    ~ThreadDeflater() {
        if (open) deflateEnd(&z);
    }
    // Ready for a new stream at `level`.
    void Start(int wanted) {
        // Levels are compared as given, so -1 and 6 count as different. If the reset fails, the
        // state is freed and a new one is built below.
        if (open && level == wanted) {
            if (deflateReset(&z) == Z_OK) return;
            deflateEnd(&z);
            open = false;
        }
        if (open) {
            deflateEnd(&z);
            open = false;
        }
        // Zeroed allocator fields make zlib use its own default allocation. If deflateInit then
        // fails, `open` is still false, so nothing is freed twice and the next call starts afresh.
        z = z_stream{};
        if (deflateInit(&z, wanted) != Z_OK) KOVRA_THROW(ExceptionOutOfMemory, u"CabCompressedBuffer: deflateInit failed");
        open = true;
        level = wanted;
    }
};
thread_local ThreadDeflater t_deflater;
// Inputs larger than this are not kept for the next call.
constexpr size_t kMaxKeptInput = 1u << 20;

}  // namespace

CompressedBuffer::~CompressedBuffer() = default;

// ---- static forms -------------------------------------------------------------

void CabCompressedBuffer::CompressBuffer(const uint8_t* bytes, size_t length, ByteBuffer& out, int level) {
    CheckLevel(level);
    // Reading refuses lengths above the same limit, and the length field in the footer has only 32
    // bits.
    if (length > kMaxOriginalSize) {
        KOVRA_THROW(ExceptionInvalidArgument, u"CabCompressedBuffer: %I64u bytes are more than can be stored",
                    static_cast<uint64_t>(length));
    }
    if (length != 0 && !bytes) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"CabCompressedBuffer: no bytes");
    ThreadDeflater& d = t_deflater;
    // A hit needs the same level, length and bytes. memcmp is left out for length 0, where `bytes`
    // may be null. The kept data belongs to this thread, so no lock is needed yet.
    if (d.haveLast && d.lastLevel == level && d.lastInput.size() == length &&
        (length == 0 || std::memcmp(d.lastInput.data(), bytes, length) == 0)) {
        out = d.lastOutput;
        return;
    }
    OwnedCriticalResource lock(m_scCabCompressedBufferResource, __FILE__, __LINE__);

    // Cleared first and set again only after all the parts are stored, so an exception in between
    // cannot leave a mismatched pair for the next call.
    d.haveLast = false;
    d.Start(level);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
    // The buffer also gets room for the footer, but avail_out offers zlib the bound only.
    const uLong bound = deflateBound(&d.z, static_cast<uLong>(length));
    ByteBuffer result(static_cast<size_t>(bound) + kFooterSize, 0);
    // zlib takes non-const input pointers but does not write through them.
    static const uint8_t kNothing = 0;
    d.z.next_in = const_cast<Bytef*>(length ? bytes : &kNothing);
    d.z.avail_in = static_cast<uInt>(length);
    d.z.next_out = result.getLpbyte();
    d.z.avail_out = static_cast<uInt>(bound);
    const int rc = deflate(&d.z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        KOVRA_THROW(ExceptionOutOfMemory, u"CabCompressedBuffer: deflate failed (%ld)", static_cast<int32_t>(rc));
    }
    const size_t compressed = static_cast<size_t>(d.z.total_out);
    // Cuts off the unused tail so that the footer follows the data directly. With 100 compressed
    // bytes, the length is at 100, the CRC at 104, the magic at 108 and the version at 111.
    result.resize(compressed);
    result.appendDword(static_cast<uint32_t>(length));
    result.appendDword(Crc32::GetCrc(bytes, length));
    result.appendLpbyte(kFooterMagic, sizeof kFooterMagic);
    result.appendByte(kFooterVersion);
    // A larger input leaves haveLast false, so the pair kept before it is not used again either.
    if (length <= kMaxKeptInput) {
        d.lastInput.assign(bytes, bytes + length);
        d.lastOutput = result;
        d.lastLevel = level;
        d.haveLast = true;
    }
    // Assigned last: when anything above throws, `out` keeps its old contents.
    out = std::move(result);
}

// Checks the footer only; whether the data inflates and matches its CRC is left to
// UncompressBuffer.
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
    // Refuses a length that the compressed bytes could not produce, because UncompressBuffer
    // allocates by this number before inflating. The product is computed in 64 bits.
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
    // A failed call leaves `out` empty. The input must therefore not lie inside `out`.
    out.clear();
    const uint32_t original = GetStatedOriginalSize(bytes, length);
    ByteBufferReader footer(bytes + length - kFooterSize, kFooterSize);
    footer.skip(4);  // the original length, checked above
    const uint32_t statedCrc = footer.readDword();
    const size_t dataLength = length - kFooterSize;
    // zlib's avail_in is 32 bits wide, and the cast below would cut off a larger length.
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
    // With 10 bytes stated the buffer has 11: a longer stream either fails to finish here or is
    // caught by the total_out check below, as is a shorter one.
    if (rc != Z_STREAM_END) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: the data does not inflate to %lu bytes (%ld: %S)",
                    original, static_cast<int32_t>(rc), s.z.msg ? s.z.msg : "incomplete");
    }
    if (s.z.total_out != original) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %I64u bytes inflated, %lu stated",
                    static_cast<uint64_t>(s.z.total_out), original);
    }
    // inflate stops at the end of its own stream, so leftover input means extra bytes in front of
    // the footer.
    if (s.z.avail_in != 0) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"compressed buffer: %lu bytes after the compressed data",
                    static_cast<uint32_t>(s.z.avail_in));
    }
    // Drops the spare byte first, as the CRC covers the original bytes only.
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
    // Even an object that has stored nothing holds a complete block, of length 0;
    // GetOriginalDataSize counts back from the end without checking and needs this.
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
    // Only the footer is checked here, so damaged data shows up later, in GetOriginalData.
    GetStatedOriginalSize(state.data(), state.size());
    // The footer does not record a level, so a later Store uses the constructor's default,
    // whatever `state` was made with.
    auto buffer = std::make_unique<CabCompressedBuffer>();
    buffer->m_oState = state;
    return buffer;
}
