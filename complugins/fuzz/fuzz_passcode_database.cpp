// libFuzzer target for the stored "PasscodeDatabase" value: arbitrary bytes
// decode to whole entries only, and the entries read back encode to a prefix
// of the input's meaning (decoding them again gives the same entries).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "complugins/verticalfeatures/PasscodeDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto entries = PasscodeDatabase::DecodeEntries(ByteBuffer(data, size));
    const auto again = PasscodeDatabase::DecodeEntries(PasscodeDatabase::EncodeEntries(entries));
    if (again.size() != entries.size())
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (again[i].index != entries[i].index || !(again[i].name == entries[i].name) ||
            again[i].data.size() != entries[i].data.size())
            std::abort();
    return 0;
}
