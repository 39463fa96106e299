// libFuzzer target for the formatter: an arbitrary format text against a
// fixed set of arguments of every kind. A format may be refused
// (KFormatError); nothing may read past an argument or the format.

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolbox/core/CKString.h"
#include "toolbox/core/KFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const CKString text(u"a CKString");
    const KFormatArg args[] = {KFormatArg(int32_t(-42)), KFormatArg(uint64_t(1) << 40), KFormatArg(3.25),
                               KFormatArg(u"wide"),       KFormatArg("narrow\xe9"),         KFormatArg(text),
                               KFormatArg(static_cast<const void*>(data)), KFormatArg(char16_t(u'x'))};
    // The first byte says how many arguments are passed.
    const size_t count = data[0] % (sizeof args / sizeof args[0] + 1);
    const std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
    std::u16string wide(narrow.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<uint8_t>(narrow[2 * i]) | (static_cast<uint8_t>(narrow[2 * i + 1]) << 8));
    try {
        (void)KFormat::FormatNarrow(narrow.c_str(), args, count);
    } catch (const KFormatError&) {
    }
    try {
        (void)KFormat::FormatWide(wide.c_str(), args, count);
    } catch (const KFormatError&) {
    }
    return 0;
}
