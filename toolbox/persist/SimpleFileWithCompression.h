#pragma once
// SimpleFileWithCompression: a CRC-checked file whose payload is the
// compressed-buffer state of the data (flags 1). The layout and the failures
// of ReadTheFile are those of SimpleFileWithCrc; WriteTheFile compresses the
// data and creates or replaces the file atomically, throwing
// ExceptionCreateFileForWriting or ExceptionWriteFile when that fails (and
// the compressed-buffer exceptions for data it cannot compress).

#include "toolbox/persist/SimpleFileWithCrc.h"

class SimpleFileWithCompression : public SimpleFileWithCrc {
public:
    explicit SimpleFileWithCompression(const CKString& path,
                                       int32_t characterEncodingMode = eCharacterEncodingModeBytes);
    ~SimpleFileWithCompression() override;

    void WriteTheFile(const ByteBuffer& data, int32_t attributeAction = eFileAttributeActionNormal) override;
};
