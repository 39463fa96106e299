#include "toolbox/persist/SimpleFileWithCrc.h"

#include <zlib.h>

#include <algorithm>

#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"

namespace {

constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorFileTooLarge = 223;

}  // namespace

SimpleFileWithCrc::SimpleFileWithCrc(const CKString& path, int32_t characterEncodingMode)
    : SimpleFile(path, characterEncodingMode) {}

SimpleFileWithCrc::~SimpleFileWithCrc() = default;

ByteBuffer SimpleFileWithCrc::BuildFileContent(const ByteBuffer& payload, uint32_t flags) {
    ByteBuffer content;
    content.bytes().reserve(kHeaderSize + payload.size());
    content.appendDword(Crc32::GetCrc(payload.data(), payload.size()));
    content.appendDword(flags);
    content.append(payload);
    return content;
}

void SimpleFileWithCrc::WritePayload(const ByteBuffer& payload, uint32_t flags, int32_t attributeAction) {
    SimpleFile::WriteTheFile(BuildFileContent(payload, flags), attributeAction);
}

void SimpleFileWithCrc::WriteTheFile(const ByteBuffer& data, int32_t attributeAction) {
    WritePayload(data, 0, attributeAction);
}

uint32_t SimpleFileWithCrc::ReadTheFile(ByteBuffer& out, uint32_t maximumBytes) const {
    out.clear();
    // The file may be somewhat larger than the data it holds (header, and a
    // compressed form of data that does not compress), never more than that.
    uint32_t fileLimit = 0;
    if (maximumBytes != 0) {
        const uint64_t bound = uint64_t{kHeaderSize} + compressBound(maximumBytes) + CabCompressedBuffer::kFooterSize + 64;
        fileLimit = static_cast<uint32_t>(std::min<uint64_t>(bound, UINT32_MAX));
    }
    ByteBuffer raw;
    SimpleFile::ReadTheFile(raw, fileLimit);
    if (raw.size() < kHeaderSize)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s): %u bytes are too few for the file header: 0x%x", GetPath(),
                    raw.getDword(), kErrorInvalidData);
    ByteBufferReader header(raw);
    const uint32_t storedCrc = header.readDword();
    const uint32_t flags = header.readDword();
    const uint8_t* payload = raw.data() + kHeaderSize;
    const size_t payloadSize = raw.size() - kHeaderSize;
    const uint32_t actualCrc = Crc32::GetCrc(payload, payloadSize);
    if (actualCrc != storedCrc)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s): CRC 0x%08x does not match the stored 0x%08x: 0x%x", GetPath(),
                    actualCrc, storedCrc, kErrorInvalidData);
    if ((flags & ~kFlagCompressed) != 0)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s): unknown flags 0x%08x: 0x%x", GetPath(), flags,
                    kErrorInvalidData);

    if ((flags & kFlagCompressed) == 0) {
        if (maximumBytes != 0 && payloadSize > maximumBytes)
            KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s): %u bytes of data, more than the %u allowed: 0x%x", GetPath(),
                        static_cast<uint32_t>(payloadSize), maximumBytes, kErrorFileTooLarge);
        out.setWithLpbyte(payload, payloadSize);
        return out.getDword();
    }

    const uint32_t originalSize = CabCompressedBuffer::GetStatedOriginalSize(payload, payloadSize);
    if (maximumBytes != 0 && originalSize > maximumBytes)
        KOVRA_THROW(ExceptionReadFile, u"ReadFile(%s): %u bytes of data, more than the %u allowed: 0x%x", GetPath(),
                    originalSize, maximumBytes, kErrorFileTooLarge);
    CabCompressedBuffer::UncompressBuffer(payload, payloadSize, out);
    return out.getDword();
}
