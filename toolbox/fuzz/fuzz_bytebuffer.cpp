// libFuzzer target for the byte buffer's readers of outside text and
// records: UTF-16 and ANSI strings, hex text, length-prefixed records.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteBuffer bytes(data, size);
    (void)bytes.getAsStringValue().GetLength();
    (void)bytes.getAsStringValueFromAnsiBuffer().GetLength();
    try {
        (void)bytes.getAsLongValue();
        (void)bytes.getAsShortValue();
    } catch (const KovraException&) {
    }
    // Hex text (the input as UTF-16 units): a buffer read from it writes
    // back to the same digits (upper case, even count).
    for (bool separators : {false, true}) {
        ByteBuffer parsed;
        const CKString text = bytes.getAsStringValue();
        if (ByteBuffer::ConvertHexBinaryStringToByteBuffer(text, parsed, separators)) {
            ByteBuffer back;
            fuzzsupport::Require(ByteBuffer::ConvertHexBinaryStringToByteBuffer(
                                     ByteBuffer::ConvertByteBufferToHexBinaryString(parsed), back) &&
                                 back == parsed);
        }
    }
    // Records: 16-bit length, then the bytes; checked against the end.
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    try {
        while (p < end) {
            ByteBuffer record;
            const uint8_t* before = p;
            record.initializeFromByteStream(p, end);
            fuzzsupport::Require(p > before && p <= end);
        }
    } catch (const KovraException&) {
    }
    ByteBufferReader reader(data, size);
    try {
        while (!reader.atEnd()) (void)reader.readRecord();
    } catch (const KovraException&) {
    }
    return 0;
}
