#include "toolbox/persist/SimpleFileWithCompression.h"

#include "toolbox/persist/CabCompressedBuffer.h"

SimpleFileWithCompression::SimpleFileWithCompression(const CKString& path, int32_t characterEncodingMode)
    : SimpleFileWithCrc(path, characterEncodingMode) {}

SimpleFileWithCompression::~SimpleFileWithCompression() = default;

void SimpleFileWithCompression::WriteTheFile(const ByteBuffer& data, int32_t attributeAction) {
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(data.data(), data.size(), compressed);
    WritePayload(compressed, kFlagCompressed, attributeAction);
}
