// libFuzzer target for the UTF-8 INI reader: the input is the file. Every
// reader must answer without crashing; a value written must read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/fuzz/fuzz_support.h"
#include "toolbox/persist/UTF8Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::ScratchFolder() + "/fuzz.ini";
    fuzzsupport::WriteFile(path, data, size);
    const CKString file = CKString::FromUtf8(path);
    std::vector<CKString> lines;
    if (UTF8Ini::GetPrivateProfileSectionW(u"Settings", lines, file)) {
        for (const CKString& line : lines) (void)line.GetLength();
    }
    (void)UTF8Ini::GetPrivateProfileStringW(u"Settings", u"Name", u"none", file);
    (void)UTF8Ini::GetPrivateProfileIntW(u"Settings", u"Count", 7, file);
    ByteBuffer block;
    (void)UTF8Ini::GetPrivateProfileStructW(u"Settings", u"Block", block, 8, file);
    // A write keeps the file readable and the value as written.
    if (UTF8Ini::WritePrivateProfileStringW(u"Fuzz", u"Key", u"value \u00e9", file))
        fuzzsupport::Require(UTF8Ini::GetPrivateProfileStringW(u"Fuzz", u"Key", u"", file) == CKString(u"value \u00e9"));
    return 0;
}
