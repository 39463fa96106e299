// libFuzzer target for the stored "PasscodeDatabase" value: arbitrary bytes
// decode to whole entries only, and the entries read back encode to the same
// entries again (a name may lose one more trailing 0 unit, as reading drops one).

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
        if (again[i].index != entries[i].index || again[i].data.size() != entries[i].data.size() ||
            entries[i].name.View().substr(0, again[i].name.View().size()) != again[i].name.View() ||
            entries[i].name.View().size() > again[i].name.View().size() + 1)
            std::abort();
    return 0;
}
