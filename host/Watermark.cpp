/*
 * Runs the watermark command: the command line is checked, the queue is opened, and a watermark
 * feature bound to that printer handle supplies the path through which the kWm functions list or
 * delete. Apart from the number in the id, the arguments are judged before a printer handle
 * exists. Once it is open, both actions and a KovraException put their outcome in one result code
 * and leave by the same way out, where the handle is closed.
 */
#include "host/Watermark.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "host/Options.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "toolbox/core/KovraException.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host watermark -p QUEUE list\n"
    "       host watermark -p QUEUE delete ID --yes\n"
    "Lists the user's watermarks as the queue's watermark feature offers them\n"
    "(the stock watermarks are written on first use), or deletes one.\n"
    "  -p, --queue QUEUE  the queue\n"
    "  --yes              delete without asking (required: there is nobody to ask)\n"
    "exit codes: 0 done; 1 unknown queue, no such watermark, a delete without\n"
    "  --yes or one that failed; 2 bad arguments\n";

enum { kQueue = 1, kYes };

int Fail(const std::string& message) {
    std::fprintf(stderr, "host watermark: %s\n", message.c_str());
    return 1;
}

const char* TypeName(int32_t type) { return type == 1 ? "picture" : type == 2 ? "text" : "unknown"; }

}  // namespace

int RunWatermarkCommand(int argc, char** argv) {
    const Option options[] = {{kQueue, "queue", 'p', "a queue"}, {kYes, "yes", 0, nullptr}};
    CommandLine line;
    // A result of 0 or more is a finished exit code; only a negative one lets the command go on.
    if (const int rc = ParseCommandLine("watermark", argc, argv, {options[0], options[1]}, kUsage, line, 2); rc >= 0)
        return rc;
    const std::string* queue = line.Last(kQueue);
    if (!queue || line.operands.empty())
        return UsageFault("watermark", !queue ? "-p needs a queue" : "list or delete?", kUsage);
    const std::string& action = line.operands[0];
    if (action != "list" && action != "delete")
        return UsageFault("watermark", "unknown action \"" + action + "\"", kUsage);
    if (action == "list" && line.operands.size() != 1)
        return UsageFault("watermark", "list takes no operand", kUsage);
    if (action == "delete" && line.operands.size() != 2)
        return UsageFault("watermark", "delete needs the watermark's id", kUsage);

    plat::PrinterHandle printer = nullptr;
    if (plat::OpenPrinter(plat::Utf8ToUtf16(*queue), &printer, nullptr) != plat::ERROR_SUCCESS || !printer)
        return Fail("unknown queue \"" + *queue + "\"");
    int rc = 0;
    try {
        WatermarkVerticalFeature feature;
        feature.Initialize(printer, true);
        const CKString path = feature.GetWatermarkIniPath();
        std::vector<char16_t> name(1024, u'\0');
        if (action == "list") {
            std::printf("%-6s %-8s %s\n", "ID", "TYPE", "NAME");
            int32_t id = 0, next = 0;
            do {
                // The buffer is shared by all rounds, so it is emptied first; a call that writes
                // no name then can't show the previous watermark again.
                name[0] = u'\0';
                // The walk starts at id 0 and follows next until it is 0 or less. If 0 gives 3 and
                // 3 gives 0, ids 0 and 3 are looked up, and a row is printed only where a name
                // came back.
                kWmFindWatermark(path, id, name.data(), 1024, &next);
                if (name[0] != u'\0')
                    std::printf("%-6d %-8s %s\n", id, TypeName(kWmGetType(path, id)),
                                plat::Utf16ToUtf8(std::u16string(name.data())).c_str());
                id = next;
            } while (next > 0);
        } else {
            char* end = nullptr;
            const long id = std::strtol(line.operands[1].c_str(), &end, 10);
            // The order of the checks matters: the lookup comes before the test for --yes, so that
            // the refusal can show the watermark's name.
            int32_t next = 0;
            // The number must use up the whole operand: "3x" stops at the x and is refused, and an
            // empty operand reads as 0, below the lowest id. The upper bound is tested on the
            // long, before the narrowing to int32_t.
            if (!end || *end || id < 1 || id >= WatermarkVerticalFeature::kReservedId)
                rc = UsageFault("watermark", "\"" + line.operands[1] + "\" is no watermark id", kUsage);
            else if (!kWmFindWatermark(path, static_cast<int32_t>(id), name.data(), 1024, &next) || !name[0])
                rc = Fail("no watermark " + line.operands[1]);
            else if (!line.Has(kYes))
                rc = Fail("delete watermark " + line.operands[1] + " (" +
                          plat::Utf16ToUtf8(std::u16string(name.data())) + ")? Give --yes to delete it");
            else if (!kWmDelete(path, static_cast<int32_t>(id)))
                rc = Fail("watermark " + line.operands[1] + " could not be deleted");
            else
                std::printf("deleted watermark %ld (%s)\n", id, plat::Utf16ToUtf8(std::u16string(name.data())).c_str());
        }
    } catch (const KovraException& e) {
        rc = Fail(e.what());
    }
    plat::ClosePrinter(printer);
    return rc;
}

}  // namespace host
