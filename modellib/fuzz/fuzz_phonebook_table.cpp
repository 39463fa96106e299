// libFuzzer target for the CSV and text tables faxdir imports: bytes are
// read as both; a table that reads writes back and reads again to the same
// rows (quoting and formula defusing round-trip).
//
// Seeds: modellib/fuzz/corpus/fuzz_phonebook_table/.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "modellib/lanfax/PhonebookTable.h"

namespace {

bool Same(const std::vector<PhonebookRow>& a, const std::vector<PhonebookRow>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].fax != b[i].fax || a[i].organization != b[i].organization ||
            a[i].voice != b[i].voice || a[i].email != b[i].email || a[i].mailbox != b[i].mailbox ||
            a[i].groups.size() != b[i].groups.size())
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char separator : {',', '\t'}) {
        std::vector<PhonebookRow> rows, again;
        std::string error;
        if (!PhonebookTable::Read(bytes, separator, rows, error))
            continue;
        if (rows.size() > PhonebookTable::kMaxRows)
            std::abort();
        if (separator != ',')
            continue;  // text cells lose tabs and line breaks on export
        const std::string written = PhonebookTable::Write(rows, separator);
        if (!PhonebookTable::Read(written, separator, again, error) || !Same(rows, again))
            std::abort();
    }
    return 0;
}
