// libFuzzer target for the answer functions the SNMP readers share: the
// bytes become an SNMP answer record (type, integer, length, elements), a
// DateAndTime and an OID text. Nothing may read past the record; the text
// form of an octet string is either the text itself or three characters an
// element less the last blank.
//
// Seeds: modellib/fuzz/corpus/fuzz_bidi_answers/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "netio/snmp/SimpleOID.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    SimpleOID answer;
    answer.type = data[0];
    answer.integer = static_cast<int32_t>(data[1] | (data[2] << 8));
    answer.length = static_cast<uint32_t>(data[3] | (data[4] << 8));  // may exceed the record
    size_t n = 0;
    for (size_t i = 5; i + 1 < size && n < static_cast<size_t>(SimpleOID::kValueSize); i += 2)
        answer.value[n++] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const CKString text = ThreadedBidi::ConvertSNMPAnswerToString(answer);
    if (answer.type != 0x02 && text.GetLength() > 3 * SimpleOID::kValueSize)
        std::abort();

    ThreadedBidi::ConvertSNMPDateAndTimeToString(data, size);
    const std::string oid(reinterpret_cast<const char*>(data), size);
    const int32_t last = ThreadedBidi::GetLastOIDComponent(oid.c_str());
    if (last < -1)
        std::abort();
    ThreadedBidi::GetJobStateFromDeviceCode(answer.integer);
    return 0;
}
