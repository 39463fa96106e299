#pragma once
// Compressed buffers: zlib (deflate) data followed by a 12-byte footer of our
// own (docs/formats.md, "Compressed buffers"):
//
//   u32 original length, u32 CRC-32 of the original bytes, "KCB" + version 1
//
// CompressBuffer and UncompressBuffer run under the named lock
// "CabCompressedBuffer" (m_scCabCompressedBufferResource). A damaged buffer
// (too short, unknown footer, a stated length the data cannot hold, an
// inflate error, more or fewer bytes than stated, bytes after the deflate
// data, a CRC mismatch) throws ExceptionUnhandledSyntax; nothing is read
// past the buffer and no more than the stated length is ever produced.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CriticalResource.h"

// The object form of a compressed buffer.
class CompressedBuffer {
public:
    virtual ~CompressedBuffer();
    // Compresses the bytes, replacing what was stored.
    virtual void Store(const uint8_t* bytes, size_t length) = 0;
    void Store(const ByteBuffer& bytes) { Store(bytes.data(), bytes.size()); }
    // The compressed bytes with their footer.
    virtual void GetCompressedBufferState(ByteBuffer& out) const = 0;
    virtual uint32_t GetOriginalDataSize() const = 0;
    // Decompresses and checks the stored bytes; throws when they are damaged.
    virtual void GetOriginalData(ByteBuffer& out) const = 0;

protected:
    CompressedBuffer() = default;
};

class CabCompressedBuffer : public CompressedBuffer {
public:
    static constexpr size_t kFooterSize = 12;
    static constexpr uint8_t kFooterMagic[3] = {0x4B, 0x43, 0x42};  // "KCB"
    static constexpr uint8_t kFooterVersion = 1;
    // The largest original length accepted either way (256 MiB).
    static constexpr uint32_t kMaxOriginalSize = 256u * 1024u * 1024u;
    // Deflate expands at most 1032:1; a stated length beyond that is a lie.
    static constexpr uint64_t kMaxDeflateRatio = 1032;

    // level: -1 (the default level) or 0-9; anything else throws ExceptionInvalidArgument.
    explicit CabCompressedBuffer(int level = -1);
    ~CabCompressedBuffer() override;

    void Store(const uint8_t* bytes, size_t length) override;
    using CompressedBuffer::Store;
    void GetCompressedBufferState(ByteBuffer& out) const override;
    uint32_t GetOriginalDataSize() const override;
    void GetOriginalData(ByteBuffer& out) const override;

    // Rebuilds a buffer from its state. The footer is checked here (length,
    // magic, plausible size); the data itself when GetOriginalData runs.
    static std::unique_ptr<CabCompressedBuffer> CreateWithBufferState(const ByteBuffer& state);

    // Replaces `out` with the compressed form of the bytes (with its footer).
    // More than kMaxOriginalSize bytes, or a bad level, throw ExceptionInvalidArgument.
    static void CompressBuffer(const uint8_t* bytes, size_t length, ByteBuffer& out, int level = -1);
    // Replaces `out` with the original bytes of a compressed form. On failure
    // `out` is left empty and the exception passes on.
    static void UncompressBuffer(const ByteBuffer& in, ByteBuffer& out);
    static void UncompressBuffer(const uint8_t* bytes, size_t length, ByteBuffer& out);

    // The original length a compressed form states, after checking its
    // footer (as CreateWithBufferState does).
    static uint32_t GetStatedOriginalSize(const uint8_t* bytes, size_t length);

    static CriticalResource m_scCabCompressedBufferResource;

private:
    int m_iLevel;
    ByteBuffer m_oState;
};
