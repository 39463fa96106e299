#include "host/Status.h"
#include "host/Root.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "netio/common/NetioPorts.h"
#include "netio/device/PrintingDevice.h"
#include "netio/discovery/USBStatus.h"
#include "netio/discovery/USBUtilities.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPMediator.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "platform/spooler/Spooler.h"
#include "platform/threads/Thread.h"
#include "platform/win/Text.h"
#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/RegistryKey.h"

namespace host {

namespace {

constexpr int kExitInterrupted = 130;

// SIGINT and SIGTERM end the command: a thread of its own takes them and
// sets the stop that the device's HTTP query holds, so a device that
// drips its answer does not hold the command until the query's deadline.
struct Interruption {
    plat::Event stop{true, false};
    std::atomic<bool> interrupted{false};

    void Watch() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
        std::thread([this, set] {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) return;
            interrupted = true;
            stop.Set();
            // A step that holds no stop (an SNMP wait, a watch cycle) is
            // not waited for beyond a moment.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            static const char kText[] = "host status: interrupted (a step did not stop in time)\n";
            (void)!::write(2, kText, sizeof kText - 1);
            ::_exit(kExitInterrupted);
        }).detach();
    }
};

Interruption& StatusInterruption()
{
    // Never destroyed: the watching thread may still wait on it at exit.
    static Interruption* interruption = new Interruption;
    return *interruption;
}

constexpr const char16_t* kPortKeyFormat = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\Ports\\%s";
constexpr const char16_t* kFailedIdentificationKey = u"Software\\Kovra\\utility\\LastFailedGetIdentification";

constexpr const char16_t* kDeviceTypeColumn = u"1.3.6.1.2.1.25.3.2.1.2";
constexpr const char16_t* kDeviceStatusFormat = u"1.3.6.1.2.1.25.3.2.1.5.%d";
constexpr const char16_t* kPrinterStatusFormat = u"1.3.6.1.2.1.25.3.5.1.1.%d";
constexpr const char16_t* kPrinterErrorStateFormat = u"1.3.6.1.2.1.25.3.5.1.2.%d";
constexpr const char16_t* kSupplyDescriptionColumn = u"1.3.6.1.2.1.43.11.1.1.6";
constexpr const char16_t* kSupplyColumnFormat = u"1.3.6.1.2.1.43.11.1.1.%d.%s";

// The most rows a column walk reads: a device that keeps answering rows
// cannot keep the command running.
constexpr int kMaximumRows = 256;

std::string U8(const CKString& s) { return s.ToUtf8(); }
std::string OrDash(const CKString& s) { return s.IsBlank() ? std::string("-") : s.ToUtf8(); }

void PrintStatusUsage(FILE* to) {
    std::fputs(
        "usage: host status [-t SECONDS] [-r RETRIES] [--community NAME] [--snmp-port PORT]\n"
        "                   [--sys-root DIR --dev-root DIR] [--jobs] [--wait S] [--watch N] QUEUE\n"
        "\n"
        "Asks the device behind the print queue QUEUE for its identification, its\n"
        "capabilities, its printer and device status, its alerts and its supplies.\n"
        "A standard TCP/IP port names the device's address; a USB port names its\n"
        "printer through the port record's \"Device\" value.\n"
        "\n"
        "  -t, --timeout SECONDS  one SNMP try's wait (default 1)\n"
        "  -r, --retries N   the tries after the first (default 1): a silent device\n"
        "                    costs about (N + 1) x SECONDS per protocol version tried\n"
        "  --community NAME  SNMP community (default: the port's, else \"public\")\n"
        "  --snmp-port PORT  the agent's UDP port (default 161)\n"
        "  --sys-root DIR    look for USB printers below DIR instead of /sys\n"
        "  --dev-root DIR    ... and their device nodes below DIR instead of /dev\n"
        "\n"
        "A network queue whose product data know its model is then built through the\n"
        "device interface, and what its status reader brings into the model is shown:\n"
        "  --jobs            also read the device's jobs\n"
        "  --wait S          wait at most S seconds for the status reader (default 10)\n"
        "  --watch N         then print N further status cycles\n"
        "\n"
        "Exit codes: 0 the device answered, 1 unknown queue or no device address,\n"
        "2 bad command line, 3 the device is silent or not identified, 130 interrupted.\n",
        to);
}

// ---------------------------------------------------------------- SNMP

class Agent {
public:
    Agent(const CKString& address, const CKString& community) : m_address(address) {
        if (!community.IsBlank()) {
            const std::u16string wide = community.ToU16String();
            const std::string narrow = AnsiCodePage::Encode(wide.data(), wide.size());
            m_transaction.initialize(narrow.c_str(), narrow.c_str());
        }
    }

    bool Get(const CKString& oid, SimpleOID& record) {
        record = SimpleOID(oid);
        return m_transaction.ExecuteOneOID(m_address, &record) == 1;
    }

    bool GetInteger(const CKString& oid, int32_t& value) {
        SimpleOID record;
        if (!Get(oid, record) || record.type != 2) return false;
        value = record.integer;
        return true;
    }

    // Calls visit(record, index text after the column) for each row of the
    // column; visit answers false to stop.
    template <class Visit>
    void Walk(const CKString& column, Visit visit) {
        SimpleOID record(column);
        const CKString under = column + u".";
        for (int rows = 0; rows < kMaximumRows; ++rows) {
            if (m_transaction.ExecuteGetNextOID(m_address, nullptr, &record) != 1) return;
            const CKString oid(record.oid);
            if (oid.Find(under.c_str()) != 0) return;
            if (!visit(record, oid.Mid(under.GetLength()))) return;
        }
    }

    bool GetList(CSimpleOIDList& list) { return m_transaction.ExecuteMultOID(m_address, &list) == 1; }

private:
    CKString m_address;
    CSNMPTransaction m_transaction;
};

const char* PrinterStatusText(int32_t v) {
    static const char* const names[] = {"other", "unknown", "idle", "printing", "warming up"};
    return v >= 1 && v <= 5 ? names[v - 1] : "unknown value";
}

const char* DeviceStatusText(int32_t v) {
    static const char* const names[] = {"unknown", "running", "warning", "testing", "down"};
    return v >= 1 && v <= 5 ? names[v - 1] : "unknown value";
}

const char* SupplyTypeText(int32_t v) {
    static const char* const names[] = {
        "other",          "unknown",       "toner",           "waste toner",       "ink",
        "ink cartridge",  "ink ribbon",    "waste ink",       "photoconductor",    "developer",
        "fuser oil",      "solid wax",     "ribbon wax",      "waste wax",         "fuser",
        "corona wire",    "fuser oil wick", "cleaner unit",   "fuser cleaning pad", "transfer unit",
        "toner cartridge", "fuser oiler",  "water",           "waste water",       "glue water additive",
        "waste paper",    "binding supply", "banding supply", "stitching wire",    "shrink wrap",
        "paper wrap",     "staples",       "inserts",         "covers"};
    return v >= 1 && v <= static_cast<int32_t>(sizeof names / sizeof names[0]) ? names[v - 1] : "supply";
}

// The bytes of an OCTET STRING answer: texts without a zero byte arrive
// decoded from the ANSI code page, others byte by byte.
std::vector<uint8_t> OctetBytes(const SimpleOID& record) {
    std::vector<uint8_t> bytes;
    const size_t n = std::min<size_t>(record.length, SimpleOID::kValueSize - 1);
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = record.value[i];
        uint8_t b = 0;
        if (c <= 0xFF && (c < 0x80 || c >= 0xA0))
            b = static_cast<uint8_t>(c);
        else if (!AnsiCodePage::FromUnicode(c, b))
            b = static_cast<uint8_t>(c);
        bytes.push_back(b);
    }
    return bytes;
}

// hrPrinterDetectedErrorState: bit 0 is the high bit of the first byte.
std::string AlertsText(const std::vector<uint8_t>& bytes) {
    static const char* const bits[] = {"low paper",         "no paper",           "low toner",
                                       "no toner",          "door open",          "jammed",
                                       "offline",           "service requested",  "input tray missing",
                                       "output tray missing", "marker supply missing", "output near full",
                                       "output full",       "input tray empty",   "overdue preventive maintenance"};
    std::string text;
    for (size_t bit = 0; bit < sizeof bits / sizeof bits[0]; ++bit) {
        const size_t byte = bit / 8;
        if (byte < bytes.size() && (bytes[byte] & (0x80 >> (bit % 8)))) {
            if (!text.empty()) text += ", ";
            text += bits[bit];
        }
    }
    return text.empty() ? "none" : text;
}

std::string LevelText(int32_t level, int32_t maximum, bool haveMaximum) {
    if (level == -1) return "no restriction";
    if (level == -2) return "unknown";
    if (level == -3) return "some remaining";
    if (level < 0) return "unknown";
    if (haveMaximum && maximum > 0) {
        const long long percent = (static_cast<long long>(level) * 100 + maximum / 2) / maximum;
        return std::to_string(level) + " of " + std::to_string(maximum) + " (" + std::to_string(percent) + "%)";
    }
    return std::to_string(level);
}

void PrintSupplies(Agent& agent) {
    struct Row {
        CKString index;
        CKString description;
    };
    std::vector<Row> rows;
    agent.Walk(CKString(kSupplyDescriptionColumn), [&](const SimpleOID& record, const CKString& index) {
        rows.push_back(Row{index, CKString(record.value)});
        return true;
    });
    if (rows.empty()) {
        std::printf("supplies:     not reported\n");
        return;
    }
    for (const Row& row : rows) {
        CSimpleOIDList list;
        for (int column : {5, 8, 9}) {
            CKString oid;
            oid.Format(kSupplyColumnFormat, column, row.index.c_str());
            list.AddOID(oid);
        }
        std::string detail;
        if (agent.GetList(list) && list.GetSize() == 3) {
            const SimpleOID* type = list.GetItem(0);
            const SimpleOID* maximum = list.GetItem(1);
            const SimpleOID* level = list.GetItem(2);
            if (type->type == 2) detail += std::string(" (") + SupplyTypeText(type->integer) + ")";
            if (level->type == 2)
                detail += ": " + LevelText(level->integer, maximum->integer, maximum->type == 2);
        }
        const std::string label = "supply " + U8(row.index) + ":";
        std::printf("%-13s %s%s\n", label.c_str(), OrDash(row.description).c_str(), detail.c_str());
    }
}

// The first printer of hrDeviceTable (hrDeviceType ending in ".5"); 1 when
// the table names none.
int32_t PrinterDeviceIndex(Agent& agent) {
    int32_t index = 1;
    agent.Walk(CKString(kDeviceTypeColumn), [&](const SimpleOID& record, const CKString& row) {
        const CKString value(record.value);
        if (value.GetLength() >= 2 && value.Right(2) == CKString(u".5") && row.IsContainNumericCharsOnly() &&
            row.GetLength() <= 9) {
            index = std::atoi(row.ToUtf8().c_str());
            return false;
        }
        return true;
    });
    return index;
}

}  // namespace

// A status request is an explicit ask: an earlier failure of the address
// (which the library would answer from memory for 10 minutes) is forgotten
// first. A new failure is remembered as usual.
void ForgetEarlierFailure(const CKString& address) {
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, CKString(kFailedIdentificationKey),
                                         plat::KEY_ALL_ACCESS))
            key.DeleteValue(address);
    } catch (...) {
    }
}

namespace {

// Which protocol the device answers, tried in the device library's order
// (SNMPv1, then SNMPv3 with SHA and with MD5 where the machine has SNMPv3
// credentials), a line on standard error per step. False when none answers.
bool ProbeProtocols(const CKString& address, const CKString& community) {
    CSNMPTransaction probe;
    if (!community.IsBlank()) {
        const std::u16string wide = community.ToU16String();
        const std::string narrow = AnsiCodePage::Encode(wide.data(), wide.size());
        probe.initialize(narrow.c_str(), narrow.c_str());
    }
    SnmpV3Credentials credentials;
    const bool v3 = CKvrSNMPV3::LoadCredentials(credentials) && credentials.IsComplete();
    for (std::string* secret : {&credentials.authPassphrase, &credentials.privPassphrase})
        std::fill(secret->begin(), secret->end(), '\0');
    const struct {
        SNMP_VERSION_SUPPORTED version;
        const char* name;
    } tries[] = {{SNMP_V1, "SNMPv1"}, {SNMP_V3_SHA, "SNMPv3 (SHA)"}, {SNMP_V3_MD5, "SNMPv3 (MD5)"}};
    const size_t count = v3 ? 3 : 1;
    const std::string where = U8(address);
    for (size_t i = 0; i < count; ++i) {
        SimpleOID record{CKString(u"1.3.6.1.2.1.1.2.0")};  // sysObjectID.0
        if (probe.ExecuteOneOID(address, &record, tries[i].version) == 1) return true;
        if (i + 1 < count)
            std::fprintf(stderr, "host status: no %s answer from %s; trying %s\n", tries[i].name, where.c_str(),
                         tries[i + 1].name);
        else if (!v3)
            std::fprintf(stderr, "host status: no %s answer from %s; SNMPv3 is not set up here (host queue snmpv3)\n",
                         tries[i].name, where.c_str());
        else
            std::fprintf(stderr, "host status: no %s answer from %s\n", tries[i].name, where.c_str());
    }
    std::fprintf(stderr, "host status: the device at %s does not answer\n", where.c_str());
    return false;
}

int NetworkStatus(const CKString& address, const CKString& community) {
    ForgetEarlierFailure(address);
    std::fprintf(stderr, "host status: asking %s ...\n", U8(address).c_str());
    const bool answered = ProbeProtocols(address, community);
    if (StatusInterruption().interrupted) return kExitInterrupted;
    if (!answered) return kExitSilent;
    PrintingDevice device;
    device.SetStopEvent(&StatusInterruption().stop);
    const bool identified = device.GetIdentification(address, false, false, false, community);
    device.SetStopEvent(nullptr);
    if (StatusInterruption().interrupted) return kExitInterrupted;
    if (!identified) {
        std::fprintf(stderr, "host status: the device at %s answers but reports no model (hrDeviceDescr.1)\n",
                     U8(address).c_str());
        return kExitSilent;
    }
    std::printf("address:      %s\n", U8(address).c_str());
    std::printf("name:         %s\n", OrDash(device.GetPrinterName()).c_str());
    std::printf("model:        %s\n", OrDash(device.GetModel()).c_str());
    std::printf("object id:    %s\n", OrDash(device.GetSysObjectId()).c_str());
    std::printf("maker device: %s\n", device.IsKovraDevice() ? "yes" : "no");
    std::printf("location:     %s\n", OrDash(device.GetLocation()).c_str());
    std::printf("contact:      %s\n", OrDash(device.GetContact()).c_str());

    std::fprintf(stderr, "host status: walking the device's capabilities ...\n");
    const bool printer = device.IsPrinter(community);
    std::printf("printer:      %s\n", printer ? "yes" : "no");
    std::printf("duplex:       %s\n", device.CanDuplex(community) ? "yes" : "no");
    std::printf("color:        %s\n", device.SupportsColorPrinting(community) ? "yes" : "no");
    std::string languages;
    const struct {
        PrintingDevice::PDLs pdl;
        const char* name;
    } pdls[] = {{PrintingDevice::PDL_POSTSCRIPT, "PostScript"},
                {PrintingDevice::PDL_PCL, "PCL"},
                {PrintingDevice::PDL_PCLXL, "PCL XL"}};
    for (const auto& p : pdls) {
        if (device.SupportsPDL(p.pdl, community)) languages += (languages.empty() ? "" : ", ") + std::string(p.name);
    }
    std::printf("languages:    %s\n", languages.empty() ? "-" : languages.c_str());

    std::fprintf(stderr, "host status: reading status and supplies ...\n");
    Agent agent(address, community);
    const int32_t index = PrinterDeviceIndex(agent);
    CKString oid;
    int32_t value = 0;
    oid.Format(kPrinterStatusFormat, index);
    if (agent.GetInteger(oid, value))
        std::printf("status:       %s (%d)\n", PrinterStatusText(value), value);
    else
        std::printf("status:       not reported\n");
    oid.Format(kDeviceStatusFormat, index);
    if (agent.GetInteger(oid, value))
        std::printf("device:       %s (%d)\n", DeviceStatusText(value), value);
    else
        std::printf("device:       not reported\n");
    oid.Format(kPrinterErrorStateFormat, index);
    SimpleOID errors;
    if (agent.Get(oid, errors) && errors.type == 4)
        std::printf("alerts:       %s\n", AlertsText(OctetBytes(errors)).c_str());
    else
        std::printf("alerts:       not reported\n");
    PrintSupplies(agent);
    return kExitAnswered;
}

int UsbStatus(const CKString& portName, const CKString& deviceName) {
    for (const USBUtilities::PrinterInterface& p : USBUtilities::ListPrinterInterfaces()) {
        if (CKString::FromUtf8(p.name).CompareNoCase(deviceName) != 0) continue;
        const std::string deviceId = USBUtilities::ReadDeviceId(p);
        std::printf("device:       %s (%s)\n", p.name.c_str(), p.node.c_str());
        std::printf("usb ids:      %s:%s\n", OrDash(p.vendorId).c_str(), OrDash(p.productId).c_str());
        std::printf("model:        %s\n", OrDash(USBUtilities::ModelFromDeviceId(deviceId)).c_str());
        std::printf("device id:    %s\n", deviceId.empty() ? "-" : CKString(AnsiCodePage::Decode(deviceId.data(), deviceId.size())).ToUtf8().c_str());
        return kExitAnswered;
    }
    std::fprintf(stderr, "host status: the USB printer \"%s\" of port \"%s\" is not attached\n",
                 U8(deviceName).c_str(), U8(portName).c_str());
    return kExitSilent;
}

}  // namespace

PortFacts ReadPort(const CKString& portName) {
    PortFacts facts;
    std::vector<plat::PortInfo> ports;
    if (plat::EnumPorts(u"", 2, ports) != plat::ERROR_SUCCESS) return facts;
    for (const plat::PortInfo& port : ports) {
        if (CKString(port.name).CompareNoCase(portName) != 0) continue;
        facts.found = true;
        facts.tcp = plat::EqualsNoCase(port.monitorName, plat::kTcpPortMonitor);
        try {
            RegistryKey key;
            const CKString path =
                KovraUtilities::formatString(kPortKeyFormat, CKString(port.monitorName), CKString(port.name));
            if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ)) {
                if (facts.tcp) {
                    facts.address = key.GetStringValue(u"HostName", CKString());
                    if (key.GetLongValue(u"SNMP Enabled", 0) != 0)
                        facts.community = key.GetStringValue(u"SNMP Community", CKString());
                } else {
                    facts.device = key.GetStringValue(USBStatus::kDeviceValue, CKString());
                }
            }
        } catch (...) {
        }
        facts.address.Trim();
        facts.device.Trim();
        break;
    }
    return facts;
}

namespace {
enum { kCommunity = kDeviceOptionIds, kSnmpPort, kSysRoot, kDevRoot, kTimeout, kRetries };
}  // namespace

std::vector<Option> DeviceOptionTable() {
    return {{kTimeout, "timeout", 't', "a number of seconds"},
            {kRetries, "retries", 'r', "a number of retries"},
            {kCommunity, "community", 0, "a community name"},
            {kSnmpPort, "snmp-port", 0, "a UDP port"},
            {kSysRoot, "sys-root", 0, "a folder"},
            {kDevRoot, "dev-root", 0, "a folder"}};
}

int TakeDeviceOption(const OptionValue& option, DeviceOptions& options, const char* command) {
    const std::string& value = option.value;
    switch (option.id) {
    case kCommunity: options.community = value; return 1;
    case kSysRoot: options.sysRoot = value; return 1;
    case kDevRoot: options.devRoot = value; return 1;
    case kTimeout: {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        if (value.empty() || *end || !(seconds >= 0.01 && seconds <= 60)) {
            std::fprintf(stderr, "host %s: -t wants seconds from 0.01 to 60, not \"%s\"\n", command, value.c_str());
            return -1;
        }
        options.timeoutMs = static_cast<uint32_t>(seconds * 1000 + 0.5);
        return 1;
    }
    case kRetries: {
        char* end = nullptr;
        const long retries = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || retries < 0 || retries > 10) {
            std::fprintf(stderr, "host %s: -r wants a number of retries from 0 to 10, not \"%s\"\n", command,
                         value.c_str());
            return -1;
        }
        options.retries = static_cast<int32_t>(retries);
        return 1;
    }
    case kSnmpPort: {
        char* end = nullptr;
        const long port = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || port < 1 || port > 65535) {
            std::fprintf(stderr, "host %s: \"%s\" is not a UDP port\n", command, value.c_str());
            return -1;
        }
        options.snmpPort = static_cast<uint16_t>(port);
        return 1;
    }
    default: return 0;
    }
}

void ApplyDeviceOptions(const DeviceOptions& options) {
    if (options.snmpPort) NetioPorts::SetSnmpPortOverride(options.snmpPort);
    // SNMPv1 sends once and waits for the tries' time; SNMPv3 retries.
    const uint32_t tryMs = options.timeoutMs ? options.timeoutMs : 1000;
    const uint32_t tries = static_cast<uint32_t>(options.retries < 0 ? 1 : options.retries) + 1;
    CSNMPMediator::SetDefaultResponseWait(tryMs * tries);
    CKvrSNMPV3::SetTimeout(static_cast<int32_t>(tryMs * 1000), options.retries < 0 ? 1 : options.retries);
    if (!options.sysRoot.empty() || !options.devRoot.empty())
        USBUtilities::SetRootsForTesting(options.sysRoot.empty() ? "/sys" : options.sysRoot,
                                         options.devRoot.empty() ? "/dev" : options.devRoot);
}

int RunStatusCommand(int argc, char** argv) {
    enum { kJobs = 1, kWait, kWatch };
    std::vector<Option> table = DeviceOptionTable();
    table.push_back({kJobs, "jobs", 0, nullptr});
    table.push_back({kWait, "wait", 0, "a number of seconds"});
    table.push_back({kWatch, "watch", 0, "a number of cycles"});
    CommandLine line;
    if (const int rc = ParseCommandLine("status", argc, argv, table, PrintStatusUsage, line, 1); rc >= 0)
        return rc;
    DeviceOptions options;
    DeviceStatusRequest request;
    for (const OptionValue& o : line.options) {
        const int taken = TakeDeviceOption(o, options, "status");
        if (taken < 0) return kExitUsage;
        if (taken) continue;
        if (o.id == kJobs) {
            request.jobs = true;
            continue;
        }
        char* end = nullptr;
        const long v = std::strtol(o.value.c_str(), &end, 10);
        if (o.value.empty() || *end || v < 0 || v > 3600)
            return UsageFault("status",
                              o.spelling + " needs " + (o.id == kWait ? "a number of seconds" : "a number of cycles"),
                              PrintStatusUsage);
        (o.id == kWait ? request.waitSeconds : request.watch) = v;
    }
    if (line.operands.empty()) return UsageFault("status", "which queue?", PrintStatusUsage);
    const std::string queue = line.operands.front();
    ApplyDeviceOptions(options);

    const CKString queueName = CKString::FromUtf8(queue);
    Printer printer;
    const plat::PrinterInfo* info = printer.CreateHandle(queueName) ? printer.GetPrinterInfo(2) : nullptr;
    if (!info) {
        std::fprintf(stderr, "host status: %s\n", NoSuchQueue(plat::Utf8ToUtf16(queue)).c_str());
        return kExitNoDevice;
    }
    // A pooled queue lists several ports: the first one is asked.
    CKString portName(info->portName);
    const int comma = portName.Find(u',');
    if (comma >= 0) portName = portName.Left(comma);
    portName.Trim();
    std::printf("queue:        %s\n", plat::Utf16ToUtf8(info->printerName).c_str());
    std::printf("port:         %s\n", OrDash(portName).c_str());

    const PortFacts port = ReadPort(portName);
    if (port.tcp && !port.address.IsEmpty()) {
        const CKString community =
            !options.community.empty() ? CKString::FromUtf8(options.community) : port.community;
        StatusInterruption().Watch();
        const int rc = NetworkStatus(port.address, community);
        if (rc == kExitInterrupted) std::fprintf(stderr, "host status: interrupted\n");
        if (rc != kExitAnswered) return rc;
        return DeviceInterfaceStatus(plat::Utf8ToUtf16(queue), community, request);
    }
    if (port.found && !port.device.IsEmpty()) return UsbStatus(portName, port.device);
    std::fprintf(stderr, "host status: the port \"%s\" of queue \"%s\" names no device address\n",
                 U8(portName).c_str(), queue.c_str());
    return kExitNoDevice;
}

}  // namespace host
