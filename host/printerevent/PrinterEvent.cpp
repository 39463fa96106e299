/*
 * Runs one printer event against a queue and reports its effects by surveying the same registry
 * keys and files before and after. The event's name is turned into a numeric code, which goes
 * first to the creation of the user's folder and then to the fax feature. The feature needs the
 * open printer handle before either survey, since it is also asked for its data file's path. Both
 * surveys list their entries in the same order, so they are compared by index, and an empty state
 * means absent throughout.
 */
#include "host/printerevent/PrinterEvent.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "host/Options.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host printer-event -p QUEUE initialize|cache-refresh|delete-printer|upgrade|force-install\n"
    "Runs one printer event of the plug-in for the queue and shows the registry\n"
    "keys and files of the fax feature it made, changed or removed.\n"
    "  -p, --queue QUEUE  the queue\n"
    "  initialize, cache-refresh, upgrade, force-install: the user's folder, the\n"
    "    phone-book document type and the default phone book are set up\n"
    "  delete-printer: the fax data file and the phone-book help location go\n"
    "exit codes: 0 done; 1 unknown queue; 2 bad arguments\n";

enum { kQueue = 1 };

// No event may have the code 0, because the lookup in RunPrinterEventCommand uses 0 for a name it
// didn't find.
const std::pair<const char*, uint32_t> kEvents[] = {
    {"initialize", 3}, {"cache-refresh", 5}, {"delete-printer", 4}, {"upgrade", 10500}, {"force-install", 10501}};

struct Thing {
    std::string name;
    std::string state;  // "" when absent
};

std::string U8(const CKString& s) { return s.ToUtf8(); }

// The quotes keep two cases apart: a key that can't be opened gives an empty string and counts as
// absent, while a key holding an empty value gives a pair of quotes and counts as present.
std::string KeyDefault(plat::HKEY root, const char16_t* key, const char16_t* value) {
    RegistryKey k;
    if (!RegistryKey::OpenRegistryKey(k, root, CKString(key), plat::KEY_READ))
        return std::string();
    return "\"" + U8(k.GetStringValue(CKString(value))) + "\"";
}

// Tells whether the path exists and nothing about its content, so a file rewritten by the event is
// still reported as unchanged.
std::string FileState(const CKString& path) {
    return !path.IsEmpty() && OperatingSystem().FileExists(path) ? std::string("present") : std::string();
}

// The number and order of entries must not depend on what exists, or the index comparison of the
// two surveys would pair different things. An absent key or file therefore still gets an entry,
// with an empty state.
std::vector<Thing> Survey(LanFaxVerticalFeature& feature) {
    std::vector<Thing> things;
    for (const char16_t* key : {u".kpb", u".kpb\\shell\\open\\command", u"KovraPhoneBook.Document",
                                u"KovraPhoneBook.Document\\DefaultIcon",
                                u"KovraPhoneBook.Document\\shell\\open\\command"})
        things.push_back({"HKEY_CLASSES_ROOT\\" + U8(CKString(key)), KeyDefault(plat::HKEY_CLASSES_ROOT, key, u"")});
    things.push_back({"HKEY_LOCAL_MACHINE\\Software\\Kovra\\PhoneBookAppHelpPath HelpPath",
                      KeyDefault(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\PhoneBookAppHelpPath", u"HelpPath")});
    CKString folder;
    // When the user's folder can't be found out, the path stays empty, FileState gives an empty
    // state, and the survey goes on with the folder as absent.
    try {
        folder = User(CKString(u"PrinterDriver")).GetUserApplicationDirectory() + u"\\Kovra";
    } catch (const ExceptionUserFailure&) {
    }
    things.push_back({"folder " + U8(folder), FileState(folder)});
    const CKString book = LanFaxVerticalFeature::GetDefaultPhonebookPath();
    things.push_back({"default phone book " + U8(book), FileState(book)});
    things.push_back({"fax data file " + U8(feature.GetFaxDataFilePath()), FileState(feature.GetFaxDataFilePath())});
    return things;
}

}  // namespace

int RunPrinterEventCommand(int argc, char** argv) {
    CommandLine line;
    // A result of 0 or more is an exit code and ends the command here; a negative one means the
    // line was parsed and the work goes on.
    if (const int rc = ParseCommandLine("printer-event", argc, argv, {{kQueue, "queue", 'p', "a queue"}}, kUsage,
                                        line, 1);
        rc >= 0)
        return rc;
    const std::string* queue = line.Last(kQueue);
    if (!queue || line.operands.size() != 1)
        return UsageFault("printer-event", !queue ? "-p needs a queue" : "which event?", kUsage);
    uint32_t event = 0;
    for (const auto& [name, code] : kEvents)
        if (line.operands[0] == name)
            event = code;
    if (event == 0)
        return UsageFault("printer-event", "unknown event \"" + line.operands[0] + "\"", kUsage);
    plat::PrinterHandle printer = nullptr;
    if (plat::OpenPrinter(plat::Utf8ToUtf16(*queue), &printer, nullptr) != plat::ERROR_SUCCESS || !printer) {
        std::fprintf(stderr, "host printer-event: unknown queue \"%s\"\n", queue->c_str());
        return 1;
    }
    // Errors inside the try block set rc instead of returning, so that the handle is closed on the
    // way out. The feature is local to that block and is destroyed before the printer it was given
    // is closed.
    int rc = 0;
    try {
        LanFaxVerticalFeature feature;
        feature.SetPrinterContext(printer, nullptr, true, false);
        // The first survey has to come before both calls below; a folder made earlier would show
        // as unchanged instead of made.
        const std::vector<Thing> before = Survey(feature);
        WatermarkVerticalFeature::CreateUserApplicationFolder(event);
        feature.ProcessPrinterEvent(event);
        const std::vector<Thing> after = Survey(feature);
        std::printf("event %s (%u) for \"%s\"\n", line.operands[0].c_str(), event, queue->c_str());
        for (size_t i = 0; i < after.size(); ++i) {
            const std::string& was = before[i].state;
            const std::string& is = after[i].state;
            // Each label is padded to nine characters to keep the names aligned. On a first
            // initialize, .kpb goes from an empty state to "KovraPhoneBook.Document" and is shown
            // as made; on a later upgrade both states are equal and it is shown as unchanged.
            // Equal and empty on both sides gives absent.
            const char* change = was == is ? (is.empty() ? "absent   " : "unchanged")
                                 : was.empty() ? "made     "
                                 : is.empty()  ? "removed  "
                                               : "changed  ";
            std::printf("  %s %s%s%s\n", change, after[i].name.c_str(), is.empty() ? "" : " = ", is.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "host printer-event: %s\n", e.what());
        rc = 1;
    }
    plat::ClosePrinter(printer);
    return rc;
}

}  // namespace host
