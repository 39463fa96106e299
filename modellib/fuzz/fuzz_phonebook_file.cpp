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

#include "modellib/lanfax/PhonebookDB.h"
#include "toolbox/env/UiPrompts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t unicode = -1;
    if (PbkCheckBookBytes(data, size, &unicode) != 0)
        return 0;
    static ScriptedUiPrompts prompts;
    UiPrompts::SetCurrent(&prompts);
    static const std::string path = "/tmp/fuzz-phonebook-" + std::to_string(getpid()) + (unicode ? ".kpb" : ".pb");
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
