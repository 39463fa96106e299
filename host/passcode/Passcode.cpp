/*
 * Prints a status report on the user's pass-code store as it applies to one queue.
 * RunPasscodeCommand checks the command line, opens the queue, reads the store through the queue's
 * handle and writes labelled lines to stdout, with errors going to stderr. StateName and TimeText
 * turn the store's raw state and time into words. Entries are listed by index and name, which
 * keeps the pass codes themselves out of the output.
 */
#include "host/passcode/Passcode.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "host/Options.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/User.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host passcode -p QUEUE status\n"
    "Shows the user's stored secure-print and saved-job pass codes as the queue's\n"
    "driver sees them: the mode, the store's state, the entries by index and name,\n"
    "the entry selected for the queue and when a pass code was last entered at\n"
    "print time. Pass codes themselves are never shown.\n"
    "  -p, --queue QUEUE  the queue\n"
    "exit codes: 0 done; 1 unknown queue; 2 bad arguments\n";

enum { kQueue = 1 };

const char* StateName(int32_t state) {
    switch (state) {
    case PasscodeDatabase::kNothingStored: return "nothing stored";
    case PasscodeDatabase::kNoManagement: return "no mode chosen yet";
    case PasscodeDatabase::kSingle: return "single pass code";
    case PasscodeDatabase::kDatabase: return "database of named pass codes";
    default: return "not loaded";
    }
}

std::string TimeText(FileTime time) {
    if (time == 0)
        return "never";
    // FILETIME: 100 ns units since 1601-01-01.
    constexpr uint64_t kUnixEpoch = 116444736000000000ull;
    // The subtraction below is unsigned, so an earlier time would wrap round to a huge number of
    // seconds instead of going negative.
    if (time < kUnixEpoch)
        return "before 1970";
    // Ten million units make a second: 116444736010000000 leaves 10000000 after the subtraction,
    // which is 1 second, shown as 1970-01-01 00:00:01 UTC.
    const std::time_t seconds = static_cast<std::time_t>((time - kUnixEpoch) / 10000000ull);
    std::tm utc{};
    char text[32];
    if (!gmtime_r(&seconds, &utc) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0)
        return "unknown";
    return text;
}

}  // namespace

int RunPasscodeCommand(int argc, char** argv) {
    CommandLine line;
    // An answer of zero or more means the command is finished, as after --help, and is the exit
    // code. A negative answer means go on.
    if (const int rc = ParseCommandLine("passcode", argc, argv, {{kQueue, "queue", 'p', "a queue"}}, kUsage, line, 1);
        rc >= 0)
        return rc;
    const std::string* queue = line.Last(kQueue);
    if (!queue)
        return UsageFault("passcode", "-p needs a queue", kUsage);
    // The empty check comes first in both places, because operands[0] does not exist when no
    // action was given.
    if (line.operands.empty() || line.operands[0] != "status")
        return UsageFault("passcode", line.operands.empty() ? "status?" : "unknown action \"" + line.operands[0] + "\"",
                          kUsage);
    plat::PrinterHandle printer = nullptr;
    if (plat::OpenPrinter(plat::Utf8ToUtf16(*queue), &printer, nullptr) != plat::ERROR_SUCCESS || !printer) {
        std::fprintf(stderr, "host passcode: unknown queue \"%s\"\n", queue->c_str());
        return 1;
    }
    int rc = 0;
    // The handle is open from here on, so a KovraException sets rc instead of returning and
    // ClosePrinter still runs. The store was given the handle and lives inside the try block, so
    // it is gone before the handle is closed.
    try {
        const PasscodeDatabase store(nullptr, printer);
        const User user(CKString(u"PrinterDriver"));
        const int32_t next = user.GetUserDataLongFromRegistry(CKString(u"UserPreferenceVerticalFeature"),
                                                              CKString(u"PasscodeNextAvailableIndex"), 1, true);
        std::printf("queue:      %s\n", queue->c_str());
        std::printf("state:      %s\n", StateName(store.GetManagementState()));
        std::printf("entries:    %zu\n", store.GetEntries().size());
        for (const PasscodeRecord& e : store.GetEntries())
            std::printf("  %d  %s%s\n", e.index, e.name.IsEmpty() ? "(no name)" : e.name.ToUtf8().c_str(),
                        e.index == store.GetCurrentIndex() ? "  (selected for this queue)" : "");
        // Index 0 is a valid selection; a negative index means there is none.
        if (store.GetCurrentIndex() < 0)
            std::printf("selected:   none\n");
        else
            std::printf("selected:   %d\n", store.GetCurrentIndex());
        std::printf("next index: %d\n", next);
        std::printf("entered:    %s\n", TimeText(store.GetPasscodeTime()).c_str());
    } catch (const KovraException& e) {
        std::fprintf(stderr, "host passcode: %s\n", e.GetMessage().ToUtf8().c_str());
        rc = 1;
    }
    plat::ClosePrinter(printer);
    return rc;
}

}  // namespace host
