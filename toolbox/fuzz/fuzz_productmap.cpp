// libFuzzer target for the product map file reader. The input is the file's
// text (UTF-8); the parser must stay within its bounds and never crash.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CKString text = CKString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::pair<CKString, CKString>> entries;
    try {
        ProductData::ParseMapText(text, entries);
    } catch (const KovraException&) {
    }
    return 0;
}
