/*
 * Adds, removes, lists and prints the spooler's print queues, and installs the demo driver when a
 * queue asks for it. RunQueueCommand turns the command line into a QueueRequest for AddQueue, or
 * just a name for RemoveQueue; both return a spooler error code, which it turns into a message and
 * an exit code. AddQueue works in a set order: demo driver, TCP/IP port, queue, product data, then
 * the store shared by the users. AddQueue, RemoveQueue and PrepareStoreForUsers ask for the
 * spooler's administrator before they change anything. What lasts between calls lives in the
 * spooler, the registry and the driver folders, not in variables here.
 */
#include "host/Queues.h"
#include "host/Options.h"
#include "host/Snmpv3Setup.h"
#include "host/Root.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/paths/Paths.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductDataDemo.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/DataCache.h"

namespace host {

std::string ErrorText(uint32_t code) {
    return KovraUtilities::FormatLastErrorDisplayString(code, true).ToUtf8() + " (" + std::to_string(code) + ")";
}

namespace {

std::string U8(std::u16string_view s) { return plat::Utf16ToUtf8(s); }
// Takes a null pointer as empty text.
std::u16string U16(const char* s) { return plat::Utf8ToUtf16(s ? s : ""); }


// The demo driver's setup information and files.
constexpr const char* kDemoInf =
    "; Kovra Universal Driver (demo)\r\n"
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "Provider=%Kovra%\r\n"
    "\r\n"
    "[Manufacturer]\r\n"
    "%Kovra%=Kovra,NTamd64\r\n"
    "\r\n"
    "[Kovra.NTamd64]\r\n"
    "\"Kovra Universal Driver\" = KOVRA_UNIV, KovraUniversalDriver\r\n"
    "\r\n"
    "[KOVRA_UNIV]\r\n"
    "CopyFiles=KOVRA_FILES\r\n"
    "DriverFile=unidrv.dll\r\n"
    "ConfigFile=unidrvui.dll\r\n"
    "DataFile=KUNIVUVL.GPD\r\n"
    "HelpFile=unidrv.hlp\r\n"
    "DefaultDataType=RAW\r\n"
    "\r\n"
    "[KOVRA_FILES]\r\n"
    "uiplug.dll\r\n"
    "modellib.dll\r\n"
    "flowlib.dll\r\n"
    "netio.dll\r\n"
    "kvrdrv.ini\r\n"
    "\r\n"
    "[Strings]\r\n"
    "Kovra=\"Kovra\"\r\n";
// These nine names are the ones kDemoInf mentions: four as the driver's own files, five under
// KOVRA_FILES. EnsureDemoDriver writes one file for each, so a name added to kDemoInf needs an
// entry here too, or the setup information lists a file that its folder lacks.
constexpr const char* kDemoFiles[] = {"unidrv.dll", "unidrvui.dll", "KUNIVUVL.GPD", "unidrv.hlp", "uiplug.dll",
                                      "modellib.dll", "flowlib.dll", "netio.dll", "kvrdrv.ini"};

// The driver's data file: the model identity that installation writes for
// the driver's name.
constexpr const char* kDemoDriverDataFile =
    "[ModelNames]\r\n"
    "kModelName0=Kovra Universal Driver\r\n"
    "[ModelIds]\r\n"
    "kModelId0=Kovra H10 Copier-Printer\r\n"
    "kModelVersion0=1\r\n";

// The driver modules this build makes (as "lib<name>.so").
constexpr const char* kDemoModules[] = {"unidrvui", "ps5ui", "uiplug", "flowlib", "ticketsvc"};

// Follows the /proc/self/exe link, which names the running program whatever the working directory
// is. An unreadable link gives an empty string, which the callers take as having no build to
// compare with or copy from.
std::string OwnProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// Replaces an existing file whole. A failed open leaves the stream in its fail state, so the write
// does nothing and the answer is false.
bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// True unless a module library built beside this program is newer than the
// copy the installed driver holds (or that copy is missing): a root made by
// an earlier build then still holds that build's libraries.
bool DemoModulesAsBuilt() {
    const std::string own = OwnProgramFolder();
    std::u16string drivers;
    std::string installed;
    // Without both folders there is nothing to compare. The answer is then true, so that a failed
    // lookup alone doesn't make EnsureDemoDriver install again.
    if (own.empty() || plat::GetPrinterDriverDirectory(u"", plat::kEnvironmentX64, 1, drivers) != plat::ERROR_SUCCESS ||
        plat::MapWindowsPath(drivers + u"\\3", installed) != plat::ERROR_SUCCESS)
        return true;
    for (const char* f : kDemoModules) {
        const std::string library = std::string("lib") + f + ".so";
        std::error_code builtError, installedError;
        const auto built = std::filesystem::last_write_time(own + "/" + library, builtError);
        if (builtError) continue;  // not built beside this program
        const auto held = std::filesystem::last_write_time(installed + "/" + library, installedError);
        // One old or missing copy is enough to decide. A library built at 10:00 with a held copy
        // from 09:00 gives false; equal times count as up to date.
        if (installedError || held < built) return false;
    }
    return true;
}

// There are three outcomes. An installed driver that is current, or whose caller may not change
// it, is left alone with success; a driver that is not installed is refused to a caller who isn't
// the administrator; otherwise the setup folder is written and the driver installed from it.
uint32_t EnsureDemoDriver() {
    std::vector<plat::DriverInfo> drivers;
    plat::EnumPrinterDrivers(u"", plat::kEnvironmentX64, 1, drivers);
    bool installed = false;
    for (const plat::DriverInfo& d : drivers)
        installed = installed || plat::EqualsNoCase(d.name, kDemoDriverName);
    // An installed driver is installed again (its newer files copied) when
    // this program was built after it: the queue then loads this build's
    // modules, not an earlier build's.
    if (installed && (DemoModulesAsBuilt() || !plat::IsSpoolerAdministrator())) return plat::ERROR_SUCCESS;
    if (!plat::IsSpoolerAdministrator()) return plat::ERROR_ACCESS_DENIED;

    // One folder in two spellings: AddPrintDriver gets the Windows path, this program's own file
    // calls use the mapped one.
    const std::u16string folder = plat::GetKnownFolderPath(plat::KnownFolder::CommonAppData) + u"\\Kovra\\DemoDriver";
    std::string linuxFolder;
    if (plat::MapWindowsPath(folder, linuxFolder) != plat::ERROR_SUCCESS || !plat::EnsureDirectory(linuxFolder, 0755))
        return plat::ERROR_PATH_NOT_FOUND;
    // The build's own libraries for the driver's modules ("uiplug.dll" is
    // "libuiplug.so" beside it), copied from beside this program when built.
    std::string inf = kDemoInf;
    // Collects a setup line only for a library whose copy succeeded, so the setup information
    // doesn't ask for a module this build didn't make.
    std::string copyFiles;
    const std::string own = OwnProgramFolder();
    for (const char* f : kDemoModules) {
        const std::string library = std::string("lib") + f + ".so";
        // With an error_code argument, copy_file answers false for a library that isn't there
        // instead of throwing, and the loop goes on to the next module.
        std::error_code ignored;
        if (!own.empty() &&
            std::filesystem::copy_file(own + "/" + library, linuxFolder + "/" + library,
                                       std::filesystem::copy_options::overwrite_existing, ignored))
            copyFiles += library + "\r\n";
    }
    // Puts the copied libraries into the KOVRA_FILES section, just before its last entry. With
    // only libuiplug.so copied, the section ends in netio.dll, libuiplug.so, kvrdrv.ini. The
    // search text has to stay in kDemoInf: if find() didn't meet it, insert() would throw
    // std::out_of_range.
    inf.insert(inf.find("kvrdrv.ini\r\n"), copyFiles);
    if (!WriteTextFile(linuxFolder + "/kvrdemo.inf", inf)) return plat::ERROR_WRITE_FAULT;
    // kvrdrv.ini gets the model identity; each other file gets one line with its own name, such as
    // "Kovra demo driver file unidrv.dll".
    for (const char* f : kDemoFiles)
        if (!WriteTextFile(linuxFolder + "/" + f, std::string(f) == "kvrdrv.ini"
                                                      ? std::string(kDemoDriverDataFile)
                                                      : std::string("Kovra demo driver file ") + f + "\n"))
            return plat::ERROR_WRITE_FAULT;
    // Comes last because the setup information and the files it names have to be in the folder by
    // now. If the call fails without a last error, ERROR_INVALID_FUNCTION is returned, so that the
    // failure can't be read as ERROR_SUCCESS.
    if (!PrintDriver::AddPrintDriver(u"kvrdemo.inf", kDemoDriverName, CKString(std::u16string_view(folder))))
        return plat::GetLastError() ? plat::GetLastError() : plat::ERROR_INVALID_FUNCTION;
    return plat::ERROR_SUCCESS;
}

bool InstallProductCabinetForQueue(plat::PrinterHandle queue, const std::u16string& model) {
    // The product-data services unpack the model's product cabinet and store
    // the queue's product facts ("KProductData").
    return ProductDataDemo::InstallDemoProductDataForQueue(queue, CKString(std::u16string_view(model)));
}

uint32_t AddQueue(const QueueRequest& request) {
    if (!plat::IsSpoolerAdministrator()) return plat::ERROR_ACCESS_DENIED;
    // Only the demo driver is installed on demand, its name compared without regard to case. Any
    // other driver name goes to AddPrinter as given.
    if (plat::EqualsNoCase(request.driver, kDemoDriverName)) {
        const uint32_t rc = EnsureDemoDriver();
        if (rc != plat::ERROR_SUCCESS) return rc;
    }
    // Without an address no port is made, and the port name is passed on as it is. With one, a
    // port that already has this name is kept unchanged, even if the request gives a different
    // address.
    if (!request.hostAddress.empty()) {
        std::vector<plat::PortInfo> ports;
        plat::EnumPorts(u"", 1, ports);
        bool exists = false;
        for (const plat::PortInfo& p : ports) exists = exists || plat::EqualsNoCase(p.name, request.port);
        if (!exists) {
            plat::PortData1 port;
            port.portName = request.port;
            port.hostAddress = request.hostAddress;
            const uint32_t rc = plat::AddTcpPort(port);
            if (rc != plat::ERROR_SUCCESS) return rc;
        }
    }
    plat::PrinterInfo info;
    info.printerName = request.name;
    info.driverName = request.driver;
    info.portName = request.port;
    info.shareName = request.share;
    info.comment = request.comment;
    // The share name and the attribute go together: the bit is set exactly when a name is given.
    if (!request.share.empty()) info.attributes |= plat::PRINTER_ATTRIBUTE_SHARED;
    plat::PrinterHandle handle = nullptr;
    const uint32_t rc = plat::AddPrinter(info, &handle);
    if (rc != plat::ERROR_SUCCESS) return rc;
    // Needs the handle that AddPrinter opened, so it has to come before ClosePrinter. The queue
    // stays added whether or not product data could be installed for the model.
    InstallProductCabinetForQueue(handle, request.model);
    plat::ClosePrinter(handle);
    EnsureSnmpv3Credentials();
    // The result of this last step becomes AddQueue's own, so an error from here is reported
    // although the queue exists by then.
    return PrepareStoreForUsers();
}

uint32_t PrepareStoreForUsers() {
    // Asked before the identity changes below, while the thread still runs as the caller.
    if (!plat::IsSpoolerAdministrator()) return plat::ERROR_ACCESS_DENIED;
    // The users' own caches of the driver sit below a shared key that the
    // installation makes, as the system.
    plat::ScopedThreadIdentity system(0);
    // The object `system` has to be in scope during this call, since the identity it sets is tied
    // to its lifetime.
    return DataCache::PrepareLowIntegrityBase();
}

uint32_t RemoveQueue(const std::u16string& name) {
    if (!plat::IsSpoolerAdministrator()) return plat::ERROR_ACCESS_DENIED;
    plat::PrinterDefaults defaults;
    defaults.desiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::PrinterHandle handle = nullptr;
    // The access needed for deleting is requested at opening. RunQueueCommand has a message of its
    // own for ERROR_INVALID_PRINTER_NAME, so the code is passed back unchanged.
    uint32_t rc = plat::OpenPrinter(name, &handle, &defaults);
    if (rc != plat::ERROR_SUCCESS) return rc;
    // The handle is closed whatever the deletion gave, and rc keeps the deletion's result.
    rc = plat::DeletePrinter(handle);
    plat::ClosePrinter(handle);
    return rc;
}

// Tries full access first, then an open without requested rights, so that a caller with fewer
// rights can still use the queue. The constructor doesn't report a failure itself: callers have to
// test get() for null.
OpenedQueue::OpenedQueue(const std::u16string& name) {
    plat::PrinterDefaults all;
    all.desiredAccess = plat::PRINTER_ALL_ACCESS;
    if (plat::OpenPrinter(name, &m_handle, &all) == plat::ERROR_SUCCESS && m_handle) return;
    // Cleared before the second try, and again if that fails, so the destructor closes only a
    // handle that came from a successful open.
    m_handle = nullptr;
    if (plat::OpenPrinter(name, &m_handle) != plat::ERROR_SUCCESS) m_handle = nullptr;
}

OpenedQueue::~OpenedQueue() {
    if (m_handle) plat::ClosePrinter(m_handle);
}

// Prints the queue's own record, then its driver's, then the stored driver data. A queue that
// can't be opened gives one line with the reason and nothing else.
void PrintQueueRecord(const std::u16string& name) {
    Printer printer;
    if (!printer.CreateHandle(CKString(std::u16string_view(name)))) {
        std::printf("queue \"%s\": %s\n", U8(name).c_str(), ErrorText(plat::GetLastError()).c_str());
        return;
    }
    // Both the handle and the record below are obtained from `printer`, which therefore stays
    // alive to the end of the function.
    const PrinterHandle h = printer.GetPrinterHandle();
    const plat::PrinterInfo* info = printer.GetPrinterInfo(2);
    if (!info) return;
    std::printf("queue:      %s\n", U8(info->printerName).c_str());
    std::printf("port:       %s\n", U8(info->portName).c_str());
    std::printf("driver:     %s\n", U8(info->driverName).c_str());
    std::printf("data type:  %s\n", U8(info->dataType).c_str());
    std::printf("attributes: 0x%08X\n", info->attributes);
    // A KovraException in this block ends only this block: lines already printed stay, and the
    // printer data below is still listed.
    try {
        PrintDriver driver;
        const plat::DriverInfo* d = driver.GetDriverInfo(h, 3);
        std::printf("driver path:   %s\n", U8(d->driverPath).c_str());
        std::printf("config module: %s\n", U8(d->configFile).c_str());
        std::printf("data file:     %s\n", U8(d->dataFile).c_str());
        std::printf("help file:     %s\n", U8(d->helpFile).c_str());
        for (const std::u16string& f : d->dependentFiles) std::printf("dependent:     %s\n", U8(f).c_str());
        std::printf("driver folder: %s\n", driver.GetDriverPathFromHandle(h).ToUtf8().c_str());
        std::printf("product cab:   %s\n", driver.GetDriverFiles(h, PrintDriver::ProductDataCab).ToUtf8().c_str());
        std::printf("capabilities:  0x%016llX\n", static_cast<unsigned long long>(driver.GetCapabilities(h)));
        std::printf("install state: %u\n", unsigned(driver.GetInstallationStateFromHandle(h)));
    } catch (const KovraException& e) {
        std::printf("driver: %s\n", e.what());
    }
    std::vector<plat::PrinterDataValue> values;
    if (plat::EnumPrinterDataEx(h, plat::kPrinterDriverDataKey, values) == plat::ERROR_SUCCESS) {
        for (const plat::PrinterDataValue& v : values) {
            // Only REG_SZ is decoded as text. Other values show their type number and size, so
            // four bytes of type 4 print as "(type 4, 4 bytes)".
            if (v.type == plat::REG_SZ)
                std::printf("data %-20s %s\n", U8(v.name).c_str(),
                            U8(plat::RegDecodeString(v.data.data(), v.data.size())).c_str());
            else
                std::printf("data %-20s (type %u, %zu bytes)\n", U8(v.name).c_str(), v.type, v.data.size());
        }
    }
}

namespace {

// The device address of a standard TCP/IP port, "-" for other ports.
std::string PortAddress(const std::u16string& portName) {
    std::vector<plat::PortInfo> ports;
    // Level 2 is requested because the monitor's name is needed as well; AddQueue compares port
    // names only and uses level 1.
    if (plat::EnumPorts(u"", 2, ports) != plat::ERROR_SUCCESS) return "-";
    for (const plat::PortInfo& port : ports) {
        // Both names have to match, because the address is looked up below the TCP/IP monitor's
        // key. A port of another monitor is passed over and ends as "-".
        if (!plat::EqualsNoCase(port.name, portName) || !plat::EqualsNoCase(port.monitorName, plat::kTcpPortMonitor))
            continue;
        const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + port.monitorName +
                                   u"\\Ports\\" + port.name;
        plat::HKEY h = plat::kNullKey;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, key, 0, plat::KEY_READ, &h) != plat::ERROR_SUCCESS) break;
        std::vector<uint8_t> data;
        uint32_t type = 0;
        // A HostName of another type counts as no address, so its bytes aren't decoded as text.
        const bool ok = plat::RegQueryValue(h, u"HostName", &type, &data) == plat::ERROR_SUCCESS && type == plat::REG_SZ;
        plat::RegCloseKey(h);
        const std::string address = ok ? U8(plat::RegDecodeString(data.data(), data.size())) : std::string();
        return address.empty() ? "-" : address;
    }
    return "-";
}

// An IPv4 or IPv6 address, or a host name of letters, digits, '-' and '.'
// labels (at most 253 characters, labels of 1 to 63, no '-' at either end).
bool IsDeviceAddress(const std::string& text) {
    // Large enough for either family: inet_pton writes 4 bytes for IPv4 and 16 for IPv6. Only its
    // return value is used.
    unsigned char buffer[sizeof(struct in6_addr)];
    if (::inet_pton(AF_INET, text.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, text.c_str(), buffer) == 1)
        return true;
    if (text.empty() || text.size() > 253) return false;
    size_t label = 0;
    // Runs one step past the end, where a '.' is supplied, so the last label gets the same check
    // as the others. "ab.c" closes "ab" at i = 2 and "c" at i = 4; "ab." closes an empty label at
    // i = 3 and is refused.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '.';
        if (c == '.') {
            // The order of the tests matters: a dot at i = 0 has label == 0, so text[i - 1] isn't
            // read there.
            if (label == 0 || label > 63 || text[i - 1] == '-') return false;
            label = 0;
            continue;
        }
        // A '-' needs a character before it in its label; one at the label's end is caught at the
        // next dot.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c == '-' && label > 0);
        if (!ok) return false;
        ++label;
    }
    // All digits and dots is a malformed IPv4 address, not a name.
    return text.find_first_not_of("0123456789.") != std::string::npos;
}

void PrintQueueUsage(FILE* to) {
    std::fputs(
        "usage: host queue add --name NAME --driver DRIVER --port PORT [--model MODEL] [--host ADDRESS]\n"
        "                      [--share SHARE] [--comment TEXT]\n"
        "       host queue remove [--name] NAME\n"
        "       host queue list\n"
        "       host queue snmpv3 ... (host queue snmpv3 --help)\n",
        to);
}

}  // namespace

int RunQueueCommand(int argc, char** argv) {
    if (argc < 2) {
        PrintQueueUsage(stderr);
        return 2;
    }
    const std::string sub = argv[1];
    if (sub == "--help" || sub == "-h") {
        PrintQueueUsage(stdout);
        return 0;
    }
    if (sub != "add" && sub != "remove" && sub != "list")
        return UsageFault("queue", "unknown sub-command \"" + sub + "\" (add, remove, list, snmpv3)", PrintQueueUsage);
    // These values index fields[] below, so the two lists have to keep the same order: kHost is 4,
    // and fields[4] is hostAddress.
    enum { kName, kDriver, kPort, kModel, kHost, kShare, kComment };
    const std::string what = "queue " + sub;
    std::vector<Option> options;
    if (sub != "list") options.push_back({kName, "name", 0, "a queue name"});
    if (sub == "add") {
        options.insert(options.end(), {{kDriver, "driver", 0, "a driver name"},
                                       {kPort, "port", 0, "a port name"},
                                       {kModel, "model", 0, "a model name"},
                                       {kHost, "host", 0, "an address"},
                                       {kShare, "share", 0, "a share name"},
                                       {kComment, "comment", 0, "a text"}});
    }
    CommandLine line;
    // A result of 0 or more is the exit code to return at once; a negative one means that `line`
    // is filled and the command goes on. Only remove allows an operand, the bare queue name.
    if (const int rc = ParseCommandLine(what.c_str(), argc - 1, argv + 1, options, PrintQueueUsage, line,
                                        sub == "remove" ? 1 : 0);
        rc >= 0)
        return rc;
    if (sub == "list") {
        std::vector<plat::PrinterInfo> queues;
        const uint32_t rc =
            plat::EnumPrinters(plat::PRINTER_ENUM_LOCAL | plat::PRINTER_ENUM_CONNECTIONS, u"", 2, queues);
        if (rc != plat::ERROR_SUCCESS) {
            std::fprintf(stderr, "host queue list: %s\n", ErrorText(rc).c_str());
            return 1;
        }
        for (const plat::PrinterInfo& q : queues)
            std::printf("%s\t%s\t%s\t%s\n", U8(q.printerName).c_str(), U8(q.driverName).c_str(),
                        U8(q.portName).c_str(), PortAddress(q.portName).c_str());
        return 0;
    }
    QueueRequest request;
    std::u16string* fields[] = {&request.name,        &request.driver, &request.port,   &request.model,
                                &request.hostAddress, &request.share,  &request.comment};
    // A later option with the same id overwrites an earlier one.
    for (const OptionValue& o : line.options) *fields[o.id] = U16(o.value.c_str());
    if (!line.operands.empty()) {
        // Two names are refused even when they are equal, so that remove doesn't have to choose
        // between them.
        if (!request.name.empty()) return UsageFault(what.c_str(), "the queue is named twice", PrintQueueUsage);
        request.name = U16(line.operands.front().c_str());
    }
    if (request.name.empty()) return UsageFault(what.c_str(), "which queue? (--name NAME)", PrintQueueUsage);
    if (sub == "remove") {
        const uint32_t rc = RemoveQueue(request.name);
        if (rc == plat::ERROR_INVALID_PRINTER_NAME) {
            std::fprintf(stderr, "host queue remove: %s\n", NoSuchQueue(request.name).c_str());
            return 1;
        }
        if (rc != plat::ERROR_SUCCESS) {
            std::fprintf(stderr, "host queue remove \"%s\": %s\n", U8(request.name).c_str(), ErrorText(rc).c_str());
            return 1;
        }
        std::printf("removed \"%s\"\n", U8(request.name).c_str());
        return 0;
    }
    // This check and the next one come before AddQueue, so a faulty command line doesn't install a
    // driver or make a port.
    if (request.driver.empty() || request.port.empty())
        return UsageFault(what.c_str(), "a queue needs --driver and --port", PrintQueueUsage);
    if (!request.hostAddress.empty() && !IsDeviceAddress(U8(request.hostAddress)))
        return UsageFault(what.c_str(),
                          "\"" + U8(request.hostAddress) + "\" is not an IPv4 or IPv6 address or a host name",
                          PrintQueueUsage);
    const uint32_t rc = AddQueue(request);
    if (rc != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "host queue add \"%s\": %s\n", U8(request.name).c_str(), ErrorText(rc).c_str());
        return 1;
    }
    std::printf("added \"%s\"\n", U8(request.name).c_str());
    return 0;
}

}  // namespace host
