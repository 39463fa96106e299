#pragma once
// Files whose content is guarded by a CRC, optionally compressed.
//
// Layout (little-endian, docs/formats.md "CRC-checked and compressed
// files"):
//
//   offset 0  u32  CRC-32 of the payload (every byte after the header)
//   offset 4  u32  flags: bit 0 set = the payload is a compressed-buffer
//                  state (CabCompressedBuffer); no other bit is defined
//   offset 8       payload
//
// SimpleFileWithCrc writes the data itself as the payload (flags 0);
// SimpleFileWithCompression writes the compressed-buffer state of the data
// (flags 1). Both read either form. Writing replaces the file atomically, as
// SimpleFile does.
//
// ReadTheFile (out, maximum) gives back the bytes that were written. It
// throws, leaving out empty:
//   ExceptionCreateFileForReading / ExceptionReadFile  the file cannot be
//       opened or read (as SimpleFile)
//   ExceptionReadFile  the file is shorter than the header, its CRC does not
//       match, it has unknown flags (0xd, invalid data), or the data it holds
//       (for a compressed file: the original size it states, checked before
//       anything is decompressed) is larger than maximum (0xdf); maximum 0
//       allows any size the compressed-buffer form accepts
//   the compressed-buffer exceptions (ExceptionUnhandledSyntax) when a
//       compressed payload with a matching CRC still does not decompress.

#include <cstdint>

#include "toolbox/persist/SimpleFile.h"

class SimpleFileWithCrc : public SimpleFile {
public:
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kFlagCompressed = 0x1;

    explicit SimpleFileWithCrc(const CKString& path, int32_t characterEncodingMode = eCharacterEncodingModeBytes);
    ~SimpleFileWithCrc() override;

    uint32_t ReadTheFile(ByteBuffer& out, uint32_t maximumBytes = 0) const override;
    void WriteTheFile(const ByteBuffer& data, int32_t attributeAction = eFileAttributeActionNormal) override;

    // The file's bytes for a payload: the header followed by the payload.
    static ByteBuffer BuildFileContent(const ByteBuffer& payload, uint32_t flags);

protected:
    void WritePayload(const ByteBuffer& payload, uint32_t flags, int32_t attributeAction);
};
