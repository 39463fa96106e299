// libFuzzer target for the Reader version key of the print warning: any
// version text either gives no key or a key "9.x", "10.x" or "11.x" whose
// minor part is the text's second part.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "complugins/verticalfeatures/PrintWarningVerticalFeature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    CKString key(u"unchanged");
    const bool made = PrintWarningVerticalFeature::MakeReaderVersionKey(CKString(std::u16string_view(text)), key);
    const std::u16string out = key.ToU16String();
    if (!made && out != u"unchanged")
        std::abort();
    if (made && out.rfind(u"9.", 0) != 0 && out.rfind(u"10.", 0) != 0 && out.rfind(u"11.", 0) != 0)
        std::abort();
    if (made && text.substr(0, out.size()) != out)
        std::abort();
    return 0;
}
