// libFuzzer target for phone-book files read from outside (faxdir -f): the
// engine's reader of both formats on the bytes, and, for a file it takes,
// PhonebookDB's open and load. A file is taken whole or refused; a load
// never holds more than 1000 records and every text ends inside its field.
//
// Seeds: modellib/fuzz/corpus/fuzz_phonebook_file/.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "modellib/lanfax/PhonebookDB.h"
#include "toolbox/env/UiPrompts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    // Half the inputs get a matching CRC footer, so that the checks behind
    // it see mutated books too.
    std::vector<uint8_t> bytes(input, input + size);
    if (size >= 20 && (input[size - 1] & 1)) {
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(size - 4)));
        for (int i = 0; i < 4; ++i)
            bytes[size - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    }
    const uint8_t* data = bytes.data();
    int32_t unicode = -1;
    if (PbkCheckBookBytes(data, size, &unicode) != 0)
        return 0;
    static ScriptedUiPrompts prompts;
    UiPrompts::SetCurrent(&prompts);
    static const std::string path = [] {
        std::string p = "/tmp/fuzz-phonebook-" + std::to_string(getpid());
        std::atexit([] { unlink(("/tmp/fuzz-phonebook-" + std::to_string(getpid())).c_str()); });
        return p;
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PhonebookDB db;
    db.Initialize(nullptr, CKString(), false);
    if (!db.OpenPhonebook(CKString::FromUtf8(path), true))
        std::abort();  // the engine took the bytes: the book opens
    if (db.IsPhonebookUnicode() != (unicode != 0))
        std::abort();
    FaxRecipientList list;
    db.SetPhonebookFilter(CKString(reinterpret_cast<const char*>(data), static_cast<int>(size < 8 ? size : 8)));
    db.LoadPhonebook(list, true);
    db.SetPhonebookFilter(CKString());
    db.LoadPhonebook(list, true);
    if (list.size() > 1000)
        std::abort();
    for (const auto& r : list) {
        if (r->IsGroup() && db.SetCurrentGroupId(static_cast<int16_t>(r->id))) {
            FaxRecipientList members;
            db.LoadGroupMembers(members);
            if (members.size() > 1000)
                std::abort();
        }
        if (FaxRecipientFieldText(r->name, FAX_RECIPIENT::kNameLength).GetLength() >= 32)
            std::abort();
    }
    db.ClosePhonebook();
    UiPrompts::SetCurrent(nullptr);
    prompts.TakeShown();
    return 0;
}
