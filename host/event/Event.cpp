/*
 * Turns the last word of the command line into one printer event and sends it to the queue's
 * plug-in through the core driver's user-interface object. The printer data and the queue's
 * registry keys are read before and after the call, and the report is the difference between the
 * two readings. The plug-in's result decides the exit code only at the end, so a refused event
 * still gets its full report.
 */
#include "host/event/Event.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Queues.h"
#include "host/driver/QueueCoreDriver.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host event [QUEUE] install|upgrade|add-connection|remove\n"
    "Hands one printer event to the queue's UI plug-in, as the print system does,\n"
    "and shows the printer data it wrote or changed and the install state.\n"
    "  QUEUE           the queue (default: the demo queue)\n"
    "  install         the queue was installed (PRINTER_EVENT_INITIALIZE)\n"
    "  upgrade         the queue's driver was upgraded (the driver upgrade call)\n"
    "  add-connection  a user connected to the queue (PRINTER_EVENT_ADD_CONNECTION)\n"
    "  remove          the queue is deleted (PRINTER_EVENT_DELETE): the user's and\n"
    "                  the machine's keys of the queue go\n"
    "exit codes: 0 done; 1 unknown queue, or the plug-in refused the event;\n"
    "  2 bad arguments\n";

// One command word and the event number it stands for. RunEventCommand branches on the number, so
// a new word also needs a look at the event names and the key report there.
struct EventWord {
    const char* word;
    int32_t event;  // 0: the driver upgrade call
};

constexpr EventWord kEvents[] = {{"install", 3}, {"upgrade", 0}, {"add-connection", 1}, {"remove", 4}};

const char* StateName(uint16_t state) {
    switch (state) {
    case PrintDriver::kInstallNo: return "not installed";
    case PrintDriver::kInstallPhase1Started: return "installing";
    case PrintDriver::kInstallPhase1Done: return "printer data written";
    case PrintDriver::kInstallPhase2ADone: return "data model bound";
    case PrintDriver::kInstallPhase2BDone: return "capabilities ready";
    case PrintDriver::kInstallCompleted: return "installed";
    default: return "unknown";
    }
}

using Values = std::map<std::u16string, plat::PrinterDataValue>;

// Takes a snapshot keyed by value name, so that two of them can be compared whatever order the
// spooler lists the values in. A failed enumeration gives an empty map, the same as a queue
// without driver data.
Values ReadPrinterData(plat::PrinterHandle h) {
    std::vector<plat::PrinterDataValue> values;
    Values out;
    if (plat::EnumPrinterDataEx(h, plat::kPrinterDriverDataKey, values) == plat::ERROR_SUCCESS)
        for (plat::PrinterDataValue& v : values)
            out[v.name] = std::move(v);
    return out;
}

std::string Utf16Units(const std::vector<uint8_t>& data, size_t from, size_t to) {
    std::u16string text;
    // Joins little-endian byte pairs in the range from, up to but not including to; 4C 00 41 00
    // gives "LA". The i + 1 bound drops an odd last byte instead of reading past the range.
    for (size_t i = from; i + 1 < to; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    return plat::Utf16ToUtf8(text);
}

// A value as users read it: texts quoted, numbers in decimal, other bytes
// by their count.
std::string Show(const plat::PrinterDataValue& v) {
    const std::vector<uint8_t>& d = v.data;
    if (v.type == plat::REG_SZ) {
        size_t end = 0;
        // Stops at the first zero unit or at the end of the data, so text stored without a
        // terminator is still shown in full.
        while (end + 1 < d.size() && (d[end] | d[end + 1]) != 0)
            end += 2;
        return "\"" + Utf16Units(d, 0, end) + "\"";
    }
    if (v.type == plat::REG_MULTI_SZ) {
        std::string out;
        size_t start = 0;
        // Each text ends with a zero unit and an empty text ends the list. For 61 00 00 00 62 00
        // 00 00 00 00 the zero at 2 closes "a", the one at 6 closes "b", and the one at 8 equals
        // start and stops the loop, giving {"a", "b"}.
        for (size_t i = 0; i + 1 < d.size(); i += 2) {
            if ((d[i] | d[i + 1]) != 0)
                continue;
            if (i == start)
                break;
            out += (out.empty() ? "" : ", ") + ("\"" + Utf16Units(d, start, i) + "\"");
            start = i + 2;
        }
        return "{" + out + "}";
    }
    // The size test guards the four reads below; a REG_DWORD of another length falls through to
    // the byte count.
    if (v.type == plat::REG_DWORD && d.size() == 4)
        return std::to_string(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24);
    return "(" + std::to_string(d.size()) + " bytes)";
}

bool KeyExists(plat::HKEY root, const CKString& path) {
    RegistryKey key;
    return RegistryKey::OpenRegistryKey(key, root, path, plat::KEY_READ);
}

}  // namespace

int RunEventCommand(int argc, char** argv) {
    CommandLine line;
    // A result of 0 or more is a finished command's exit code, as for --help; a negative one means
    // go on. At most two operands are accepted.
    if (const int rc = ParseCommandLine("event", argc, argv, {}, kUsage, line, 2); rc >= 0)
        return rc;
    if (line.operands.empty())
        return UsageFault("event", "which event?", kUsage);
    // The event word comes last, so a single operand is the event and the queue falls back to the
    // demo queue.
    const std::string& word = line.operands.back();
    const EventWord* chosen = nullptr;
    for (const EventWord& e : kEvents)
        if (word == e.word)
            chosen = &e;
    if (!chosen)
        return UsageFault("event", "unknown event \"" + word + "\"", kUsage);
    const std::u16string queue =
        line.operands.size() == 2 ? plat::Utf8ToUtf16(line.operands[0]) : std::u16string(kDemoQueueName);
    const std::string queueText = plat::Utf16ToUtf8(queue);
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle) {
        std::fprintf(stderr, "host event: unknown queue \"%s\"\n", queueText.c_str());
        return 1;
    }
    // Declared before core so that it is destroyed after it: the plug-in and the core driver are
    // gone before the printer handle closes, on the early returns below too.
    struct Closer {
        plat::PrinterHandle h;
        ~Closer() { plat::ClosePrinter(h); }
    } closer{handle};
    QueueCoreDriver core;
    if (const std::string why = LoadQueueCoreDriver(handle, core); !why.empty()) {
        std::fprintf(stderr, "host event: %s\n", why.c_str());
        return 1;
    }

    // Both the data and the keys must be read before the event is sent, or there is nothing to
    // compare the later readings with.
    const Values before = ReadPrinterData(handle);
    const CKString keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(queue));
    // One relative path serves both hives; only the root differs.
    const CKString keyPath = User::GetUserBasePathFromRegistry(true) + keyName;
    const bool userKeyBefore = KeyExists(plat::HKEY_CURRENT_USER, keyPath);
    const bool machineKeyBefore = KeyExists(plat::HKEY_LOCAL_MACHINE, keyPath);
    HRESULT hr = E_FAIL;
    const char* name = "the driver upgrade";
    if (chosen->event == 0) {
        // DRIVER_UPGRADE_INFO_1: the printer's name first.
        struct {
            const char16_t* printerName;
            const char16_t* oldDriverDirectory;
        } info{queue.c_str(), u""};
        // The structure and the queue name it points to are locals that live until this function
        // returns, so they outlast the call.
        hr = core.ui->UpgradePrinter(1, reinterpret_cast<uint8_t*>(&info));
    } else {
        hr = core.ui->PrinterEvent(queue.c_str(), chosen->event, 0, 0);
        name = chosen->event == 3 ? "PRINTER_EVENT_INITIALIZE"
               : chosen->event == 1 ? "PRINTER_EVENT_ADD_CONNECTION"
                                    : "PRINTER_EVENT_DELETE";
    }
    if (chosen->event == 0)
        std::printf("event %s for \"%s\"\n", name, queueText.c_str());
    else
        std::printf("event %s (%d) for \"%s\"\n", name, chosen->event, queueText.c_str());

    const Values after = ReadPrinterData(handle);
    bool any = false;
    for (const auto& [valueName, value] : after) {
        const auto was = before.find(valueName);
        // Only the bytes are compared, not the type. The walk goes over the later snapshot, so a
        // value that the event deleted gets no line.
        const char* change = was == before.end() ? "written" : was->second.data != value.data ? "changed" : nullptr;
        if (!change)
            continue;
        if (!any)
            std::printf("printer data:\n");
        any = true;
        std::printf("  %-8s %-26s %s\n", change, plat::Utf16ToUtf8(valueName).c_str(), Show(value).c_str());
    }
    if (!any)
        std::printf("printer data: unchanged\n");
    if (chosen->event == 4) {
        const auto report = [&](const char* hive, bool was, bool is) {
            // A key that exists now is "kept" even if it was not there before; "absent" means it
            // was missing both times.
            std::printf("%s key: %s\n", hive, was && !is ? "removed" : is ? "kept" : "absent");
        };
        report("user's", userKeyBefore, KeyExists(plat::HKEY_CURRENT_USER, keyPath));
        report("machine's", machineKeyBefore, KeyExists(plat::HKEY_LOCAL_MACHINE, keyPath));
    }
    // Read after the event through the same handle, so it shows the state the event left behind,
    // also when the plug-in refused it.
    const uint16_t state = PrintDriver().GetInstallationStateFromHandle(handle);
    std::printf("install state: %u (%s)\n", unsigned(state), StateName(state));
    if (FAILED(hr)) {
        std::fprintf(stderr, "host event: the plug-in refused the event (0x%08" PRIX32 ")\n", uint32_t(hr));
        return 1;
    }
    return 0;
}

}  // namespace host
