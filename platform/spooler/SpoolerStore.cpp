/*
 * Keeps the spooler's ports and print jobs in the registry, on top of typed helpers for reading
 * and writing values. A port lives below its monitor's key, a job as a numbered key below its
 * queue. Machine jobs and users' jobs have separate folders and id ranges, and a JobPlace tells
 * which folder and owner a job has. Creating a job claims an id before the record is written;
 * deleting a single job removes the record before the claim is released. The initialized store's
 * path is shared under a mutex, while remembered job positions belong to one thread.
 */
#include "platform/spooler/SpoolerStore.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Text.h"

namespace plat::spooler_detail {

// ====================================================================== values

std::optional<std::u16string> ReadString(HKEY key, RegName name) {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS) return std::nullopt;
    // An expandable string is accepted as text as well, in line with what ProbeValue counts as a
    // match for REG_SZ.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    return RegDecodeString(data.data(), data.size());
}

std::optional<uint32_t> ReadDword(HKEY key, RegName name) {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    uint32_t v = 0;
    // The type alone does not prove the length; data that does not decode as a number is treated
    // like an absent value.
    if (!RegDecodeDword(data.data(), data.size(), v)) return std::nullopt;
    return v;
}

std::optional<uint64_t> ReadQword(HKEY key, RegName name) {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS || type != REG_QWORD) return std::nullopt;
    uint64_t v = 0;
    if (!RegDecodeQword(data.data(), data.size(), v)) return std::nullopt;
    return v;
}

std::optional<std::vector<uint8_t>> ReadBinary(HKEY key, RegName name) {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
    return data;
}

std::optional<std::vector<std::u16string>> ReadMulti(HKEY key, RegName name) {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &type, &data) != ERROR_SUCCESS || type != REG_MULTI_SZ) return std::nullopt;
    return RegDecodeMultiString(data.data(), data.size());
}

// Three answers: 0 when the value cannot be read, 1 when it is there with the wanted type, -1 when
// it is there but of another type or size. The Read helpers fold the first and last into one.
int ProbeValue(HKEY key, RegName name, uint32_t type) {
    uint32_t t = REG_NONE;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, &t, &data) != ERROR_SUCCESS) return 0;
    if (type == REG_SZ) return (t == REG_SZ || t == REG_EXPAND_SZ) ? 1 : -1;
    if (t != type) return -1;
    // A number of the right type but the wrong length counts as a mismatch, for example a
    // REG_DWORD holding 2 bytes.
    if (type == REG_DWORD && data.size() != 4) return -1;
    if (type == REG_QWORD && data.size() != 8) return -1;
    return 1;
}

uint32_t WriteString(HKEY key, RegName name, std::u16string_view text) {
    const std::vector<uint8_t> b = RegEncodeString(text);
    // The registry takes the length in bytes, so it is the size of the encoded text and not its
    // number of characters.
    return RegSetValueEx(key, name, REG_SZ, b.data(), static_cast<uint32_t>(b.size()));
}

uint32_t WriteDword(HKEY key, RegName name, uint32_t value) {
    const std::vector<uint8_t> b = RegEncodeDword(value);
    return RegSetValueEx(key, name, REG_DWORD, b.data(), 4);
}

uint32_t WriteQword(HKEY key, RegName name, uint64_t value) {
    const std::vector<uint8_t> b = RegEncodeQword(value);
    return RegSetValueEx(key, name, REG_QWORD, b.data(), 8);
}

uint32_t WriteBinary(HKEY key, RegName name, const std::vector<uint8_t>& bytes) {
    return RegSetValueEx(key, name, REG_BINARY, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint32_t WriteMulti(HKEY key, RegName name, const std::vector<std::u16string>& texts) {
    // An empty string is what ends a REG_MULTI_SZ list, so one in the middle would cut off the
    // rest. "a", "", "b" is therefore stored as "a", "b".
    std::vector<std::u16string> nonEmpty;
    for (const std::u16string& t : texts)
        if (!t.empty()) nonEmpty.push_back(t);
    const std::vector<uint8_t> b = RegEncodeMultiString(nonEmpty);
    return RegSetValueEx(key, name, REG_MULTI_SZ, b.data(), static_cast<uint32_t>(b.size()));
}

// ====================================================================== layout

std::u16string PrintRootPath() { return u"SYSTEM\\CurrentControlSet\\Control\\Print"; }
std::u16string PrintersPath() { return PrintRootPath() + u"\\Printers"; }

// A backslash separates keys in a registry path, so a queue name holding one would open nested
// keys. With commas, \\srv\queue becomes the single key name ,,srv,queue.
std::u16string QueueKeyName(std::u16string_view queueName) {
    std::u16string key(queueName);
    std::replace(key.begin(), key.end(), u'\\', u',');
    return key;
}

uint32_t OpenQueueKey(std::u16string_view queueName, uint32_t access, RegKey& out) {
    // Names of 1 to 260 characters pass. The test runs on the name as given, which has the same
    // length as the key name.
    if (queueName.empty() || queueName.size() > 260) return ERROR_INVALID_NAME;
    return RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintersPath() + u"\\" + QueueKeyName(queueName), 0, access, out.put());
}

// Runs test on the queues in turn and stops at the first true. The handle it receives belongs to
// the loop, so test must not keep it. Queues that cannot be opened are passed over, and without a
// Printers key the answer is false.
bool AnyQueue(const std::function<bool(HKEY queue)>& test) {
    RegKey printers;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintersPath(), 0, KEY_READ, printers.put()) != ERROR_SUCCESS) return false;
    std::vector<std::u16string> queues;
    RegEnumKeyNames(printers.get(), queues);
    for (const std::u16string& q : queues) {
        RegKey queue;
        if (RegOpenKeyEx(printers.get(), q, 0, KEY_READ, queue.put()) != ERROR_SUCCESS) continue;
        if (test(queue.get())) return true;
    }
    return false;
}

namespace {
// Guards g_initializedStore and is held for the whole set-up. It is not recursive, so nothing
// called during the set-up may call EnsureSpoolerInitialized or ForgetSpoolerInitialization.
std::mutex g_initLock;
// The path of the store last set up, not a plain flag: when the registry store path changes, the
// new store is set up in its turn.
std::string g_initializedStore;

std::u16string MonitorPortsPath(std::u16string_view monitor) {
    return PrintRootPath() + u"\\Monitors\\" + std::u16string(monitor) + u"\\Ports";
}
}  // namespace

// Cheap to call again: once the store's path is recorded, later calls return after the comparison.
// It creates the monitors' keys with the default local ports and, where jobs are kept in the
// machine store, the keys for users' jobs.
void EnsureSpoolerInitialized() {
    const std::string store = GetRegistryStorePath();
    std::lock_guard<std::mutex> lock(g_initLock);
    if (g_initializedStore == store) return;
    RegKey root;
    // The Monitors key marks a store that already has its ports. The defaults are written when it
    // cannot be opened, so a default port that was deleted does not come back at the next start.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintRootPath() + u"\\Monitors", 0, KEY_READ, root.put()) !=
        ERROR_SUCCESS) {
        // In force until the end of this block, so the keys and ports below are written under it.
        AsSpooler self;
        RegKey local;
        // On failure the function leaves before the path is recorded, so the next call tries
        // again.
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kLocalPortMonitor), 0, KEY_ALL_ACCESS,
                           local.put()) != ERROR_SUCCESS)
            return;
        // A local port is just a value name with empty data; ListPorts reads the names and never
        // the data.
        for (const char16_t* port : {u"LPT1:", u"COM1:", u"FILE:", u"PORTPROMPT:", u"nul:"})
            WriteString(local.get(), port, u"");
        RegKey tcp;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kTcpPortMonitor), 0, KEY_ALL_ACCESS, tcp.put());
    }
    if (KeepsJobsInMachineStore()) EnsureUserJobKeys();
    g_initializedStore = store;
}

// Makes the next EnsureSpoolerInitialized go through the checks again. It deletes nothing in the
// registry.
void ForgetSpoolerInitialization() {
    std::lock_guard<std::mutex> lock(g_initLock);
    g_initializedStore.clear();
}

// ====================================================================== ports

namespace {
// The flag tcp stands for ports stored as keys, and StoreWsdPort sets it too. There a backslash
// would split the key path. Local ports are value names and may contain one, as a file path does.
bool IsValidPortName(std::u16string_view name, bool tcp) {
    // 63 characters plus a terminator fill the 64-unit name field of the port record, so a valid
    // name is never cut there.
    if (name.empty() || name.size() > 63) return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == u',') return false;
        if (tcp && c == u'\\') return false;
    }
    return true;
}
}  // namespace

// Ignores case and returns the first match in ListPorts order. The name in out has the stored
// spelling, which later steps use to open or delete the entry. On false, out is unchanged.
bool FindPort(std::u16string_view name, PortInfo& out) {
    if (name.empty()) return false;
    std::vector<PortInfo> all;
    ListPorts(all);
    for (PortInfo& p : all) {
        if (EqualsNoCase(p.name, name)) {
            out = std::move(p);
            return true;
        }
    }
    return false;
}

// Replaces out with the local ports, then TCP/IP, then WSD. A monitor whose key cannot be opened
// adds nothing, so a store without WSD ports still lists the others.
void ListPorts(std::vector<PortInfo>& out) {
    out.clear();
    RegKey local;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kLocalPortMonitor), 0, KEY_READ, local.put()) ==
        ERROR_SUCCESS) {
        std::vector<std::u16string> names;
        // Local ports are values of the Ports key, while the ports of the two network monitors are
        // subkeys; hence value names here and key names below.
        RegEnumValueNames(local.get(), names);
        for (const std::u16string& n : names)
            out.push_back(PortInfo{n, kLocalPortMonitor, u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ});
    }
    RegKey tcp;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kTcpPortMonitor), 0, KEY_READ, tcp.put()) ==
        ERROR_SUCCESS) {
        std::vector<std::u16string> names;
        RegEnumKeyNames(tcp.get(), names);
        for (const std::u16string& n : names)
            out.push_back(PortInfo{n, kTcpPortMonitor, u"Standard TCP/IP Port", PORT_TYPE_WRITE | PORT_TYPE_READ});
    }
    RegKey wsd;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kWsdPortMonitor), 0, KEY_READ, wsd.put()) ==
        ERROR_SUCCESS) {
        std::vector<std::u16string> names;
        RegEnumKeyNames(wsd.get(), names);
        for (const std::u16string& n : names)
            out.push_back(PortInfo{n, kWsdPortMonitor, u"WSD Port", PORT_TYPE_WRITE | PORT_TYPE_READ});
    }
}

uint32_t StoreWsdPort(std::u16string_view name, std::u16string_view deviceId) {
    if (!IsValidPortName(name, true) || deviceId.empty() || deviceId.size() > 1024) return ERROR_INVALID_PARAMETER;
    PortInfo existing;
    // Names are unique across the three monitors, not within one, since a queue refers to its port
    // by name alone.
    if (FindPort(name, existing)) return ERROR_ALREADY_EXISTS;
    RegKey port;
    const uint32_t rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kWsdPortMonitor) + u"\\" + std::u16string(name),
                                       0, KEY_ALL_ACCESS, port.put());
    if (rc != ERROR_SUCCESS) return rc;
    return WriteString(port.get(), u"DeviceID", deviceId);
}

// Tells two failures apart: ERROR_UNKNOWN_PORT when no monitor has the port, ERROR_FILE_NOT_FOUND
// when the port has no device id or is not a WSD port. In both cases deviceId is left empty.
uint32_t ReadPortDeviceId(std::u16string_view name, std::u16string& deviceId) {
    deviceId.clear();
    PortInfo info;
    if (!FindPort(name, info)) return ERROR_UNKNOWN_PORT;
    if (info.monitorName != kWsdPortMonitor) return ERROR_FILE_NOT_FOUND;
    RegKey port;
    const uint32_t rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kWsdPortMonitor) + u"\\" + info.name, 0,
                                     KEY_READ, port.put());
    if (rc != ERROR_SUCCESS) return rc;
    const std::optional<std::u16string> id = ReadString(port.get(), u"DeviceID");
    if (!id) return ERROR_FILE_NOT_FOUND;
    deviceId = *id;
    return ERROR_SUCCESS;
}

uint32_t StoreLocalPort(std::u16string_view name) {
    if (!IsValidPortName(name, false)) return ERROR_INVALID_PARAMETER;
    PortInfo existing;
    if (FindPort(name, existing)) return ERROR_ALREADY_EXISTS;
    RegKey local;
    const uint32_t rc =
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kLocalPortMonitor), 0, KEY_ALL_ACCESS, local.put());
    if (rc != ERROR_SUCCESS) return rc;
    return WriteString(local.get(), name, u"");
}

// With replace the port must exist and belong to the TCP/IP monitor; without it the name must be
// free in every monitor. All checks come before the key is created, so refused settings leave no
// key behind.
uint32_t StoreTcpPort(const PortData1& port, bool replace) {
    if (!IsValidPortName(port.portName, true)) return ERROR_INVALID_PARAMETER;
    // 48 characters are what the record's 49-unit host field can hold with its terminator.
    if (port.hostAddress.empty() || port.hostAddress.size() > 48) return ERROR_INVALID_PARAMETER;
    if (port.protocol != PROTOCOL_RAWTCP_TYPE && port.protocol != PROTOCOL_LPR_TYPE) return ERROR_INVALID_PARAMETER;
    // Raw TCP needs a port number from 1 to 65535, so 0 and 65536 are refused. For LPR the number
    // is stored without a check.
    if (port.protocol == PROTOCOL_RAWTCP_TYPE && (port.portNumber == 0 || port.portNumber > 65535))
        return ERROR_INVALID_PARAMETER;
    PortInfo existing;
    const bool exists = FindPort(port.portName, existing);
    if (replace && (!exists || existing.monitorName != kTcpPortMonitor)) return ERROR_UNKNOWN_PORT;
    if (!replace && exists) return ERROR_ALREADY_EXISTS;
    RegKey key;
    // A replacement goes to the stored spelling of the name, not to the caller's, which may differ
    // in case.
    const uint32_t rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE,
                                       MonitorPortsPath(kTcpPortMonitor) + u"\\" +
                                           (replace ? existing.name : port.portName),
                                       0, KEY_ALL_ACCESS, key.put());
    if (rc != ERROR_SUCCESS) return rc;
    WriteString(key.get(), u"HostName", port.hostAddress);
    WriteString(key.get(), u"IPAddress", port.ipAddress);
    WriteDword(key.get(), u"Protocol", port.protocol);
    // Stored as 1 whatever version the caller's record carries.
    WriteDword(key.get(), u"Version", 1);
    WriteDword(key.get(), u"PortNumber", port.portNumber);
    WriteString(key.get(), u"Queue", port.queue);
    WriteString(key.get(), u"SNMP Community", port.snmpCommunity);
    WriteDword(key.get(), u"SNMP Enabled", port.snmpEnabled);
    WriteDword(key.get(), u"SNMP Index", port.snmpDevIndex);
    return WriteDword(key.get(), u"Double Spool", port.doubleSpool);
}

// The name goes straight into the key path with no search through the ports. When the key cannot
// be opened out is untouched; when it opens but lacks a needed value, out has already been reset.
bool ReadTcpPort(std::u16string_view name, PortData1& out) {
    RegKey key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(kTcpPortMonitor) + u"\\" + std::u16string(name), 0,
                     KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    out = PortData1();
    out.portName = std::u16string(name);
    const std::optional<std::u16string> host = ReadString(key.get(), u"HostName");
    const std::optional<uint32_t> protocol = ReadDword(key.get(), u"Protocol");
    // Without a host or protocol the entry cannot be used as a port, so these two are required.
    // The other values fall back to defaults, such as 9100 for the port number.
    if (!host || !protocol) return false;
    out.hostAddress = *host;
    out.protocol = *protocol;
    out.ipAddress = ReadString(key.get(), u"IPAddress").value_or(u"");
    out.portNumber = ReadDword(key.get(), u"PortNumber").value_or(9100);
    out.queue = ReadString(key.get(), u"Queue").value_or(u"");
    out.snmpCommunity = ReadString(key.get(), u"SNMP Community").value_or(u"");
    out.snmpEnabled = ReadDword(key.get(), u"SNMP Enabled").value_or(0);
    out.snmpDevIndex = ReadDword(key.get(), u"SNMP Index").value_or(1);
    out.doubleSpool = ReadDword(key.get(), u"Double Spool").value_or(0);
    return true;
}

// Order matters: the port is found first, which also gives its monitor and stored spelling, then
// the queues are checked, and the entry goes last.
uint32_t RemovePort(std::u16string_view name) {
    PortInfo info;
    if (!FindPort(name, info)) return ERROR_UNKNOWN_PORT;
    // A port in use by a queue stays.
    const bool inUse = AnyQueue([&](HKEY queue) {
        // A queue with a Server value does not hold the port, even if its Port value has the same
        // name; that takes an empty or absent Server.
        return EqualsNoCase(ReadString(queue, u"Port").value_or(u""), info.name) &&
               ReadString(queue, u"Server").value_or(u"").empty();
    });
    if (inUse) return ERROR_BUSY;
    RegKey monitor;
    uint32_t rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, MonitorPortsPath(info.monitorName), 0, KEY_ALL_ACCESS,
                               monitor.put());
    if (rc != ERROR_SUCCESS) return rc;
    // The deletion follows the storage: a local port is a value, the other kinds are keys with
    // values of their own.
    if (info.monitorName == kLocalPortMonitor) return RegDeleteValue(monitor.get(), info.name);
    return RegDeleteTree(monitor.get(), info.name);
}

// ====================================================================== jobs

namespace {

// Pads to ten digits, the most a 32-bit number can have, so 42 becomes 0000000042. A job's record
// and its id claim use the same name, and code that knows the id can open either without a search.
std::u16string JobKeyName(uint32_t id) {
    std::string digits = std::to_string(id);
    while (digits.size() < 10) digits.insert(digits.begin(), '0');
    return std::u16string(digits.begin(), digits.end());
}

std::u16string JobIdsPath() { return PrintRootPath() + u"\\JobIds"; }

// Eight 16-bit fields, low byte first, 16 bytes in all. The day of the week sits between month and
// day, and DecodeSystemTime relies on that order. 999 milliseconds, 0x03E7, is stored as E7 03.
std::vector<uint8_t> EncodeSystemTime(const SystemTime& t) {
    std::vector<uint8_t> b;
    for (uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    }
    return b;
}

SystemTime DecodeSystemTime(const std::vector<uint8_t>& b) {
    SystemTime t;
    // An absent value arrives here as an empty vector and yields a default time instead of an
    // error.
    if (b.size() != 16) return t;
    uint16_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = uint16_t(b[2 * i] | (b[2 * i + 1] << 8));
    t.year = v[0], t.month = v[1], t.dayOfWeek = v[2], t.day = v[3];
    t.hour = v[4], t.minute = v[5], t.second = v[6], t.milliseconds = v[7];
    return t;
}

SystemTime NowUtc() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    gmtime_r(&ts.tv_sec, &parts);
    SystemTime t;
    // The C library counts years from 1900 and months from 0, so both are shifted: a tm_mon of 0
    // is stored as month 1.
    t.year = uint16_t(parts.tm_year + 1900);
    t.month = uint16_t(parts.tm_mon + 1);
    t.dayOfWeek = uint16_t(parts.tm_wday);
    t.day = uint16_t(parts.tm_mday);
    t.hour = uint16_t(parts.tm_hour);
    t.minute = uint16_t(parts.tm_min);
    t.second = uint16_t(parts.tm_sec);
    // Nanoseconds cut down to whole milliseconds, 0 to 999.
    t.milliseconds = uint16_t(ts.tv_nsec / 1000000);
    return t;
}

// Writes the job's record; with before (the record as read), only the
// fields that differ from it.
uint32_t WriteJobFields(HKEY key, const JobInfo& job, const JobInfo* before) {
    // The first error is kept and the remaining fields are still written. The job's id and queue
    // are not among them: the id is the record's key name and the queue is the key above it.
    uint32_t rc = ERROR_SUCCESS;
    const auto keep = [&rc](uint32_t r) {
        if (rc == ERROR_SUCCESS) rc = r;
    };
    // Takes a pointer to a member, so the same field is compared in before and read from job.
    // Without before every field is written.
    const auto text = [&](const char16_t* name, std::u16string JobInfo::*field) {
        if (!before || before->*field != job.*field) keep(WriteString(key, name, job.*field));
    };
    const auto number = [&](const char16_t* name, uint32_t JobInfo::*field) {
        if (!before || before->*field != job.*field) keep(WriteDword(key, name, job.*field));
    };
    text(u"Document", &JobInfo::document);
    text(u"User", &JobInfo::userName);
    text(u"Machine", &JobInfo::machineName);
    text(u"NotifyName", &JobInfo::notifyName);
    text(u"Datatype", &JobInfo::dataType);
    text(u"PrintProcessor", &JobInfo::printProcessor);
    text(u"Parameters", &JobInfo::parameters);
    text(u"Driver", &JobInfo::driverName);
    if (!before || before->devMode != job.devMode) keep(WriteBinary(key, u"DevMode", job.devMode));
    text(u"StatusText", &JobInfo::statusText);
    number(u"Status", &JobInfo::status);
    number(u"Priority", &JobInfo::priority);
    number(u"Position", &JobInfo::position);
    number(u"StartTime", &JobInfo::startTime);
    number(u"UntilTime", &JobInfo::untilTime);
    number(u"TotalPages", &JobInfo::totalPages);
    number(u"Size", &JobInfo::size);
    const std::vector<uint8_t> submitted = EncodeSystemTime(job.submitted);
    // The times are compared in their encoded form, which is exactly what would be stored.
    if (!before || EncodeSystemTime(before->submitted) != submitted) keep(WriteBinary(key, u"Submitted", submitted));
    number(u"Time", &JobInfo::time);
    number(u"PagesPrinted", &JobInfo::pagesPrinted);
    return rc;
}

uint32_t WriteJob(HKEY key, const JobInfo& job) { return WriteJobFields(key, job, nullptr); }

std::u16string UserJobIdsPath() { return PrintRootPath() + u"\\UserJobIds"; }

std::u16string UserJobsFolder(uint32_t uid) { return std::u16string(kUserJobsKey) + u"\\" + GetUserSidString(uid); }

// A job key's name back to its id; false for any other name.
bool ParseJobKeyName(std::u16string_view name, uint32_t& id) {
    // Ten digits at most keep the sum below well inside 64 bits, so it cannot wrap before the
    // range check.
    if (name.empty() || name.size() > 10) return false;
    uint64_t v = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + static_cast<uint64_t>(c - u'0');
    }
    // Zero is no job id, and ids stay within a positive signed 32-bit number. On false, id keeps
    // its former value.
    if (v == 0 || v > 0x7FFFFFFF) return false;
    id = static_cast<uint32_t>(v);
    return true;
}

// For a job operation a queue key that is gone means the printer was deleted, so the plain file
// error is translated. Other errors pass through.
uint32_t OpenQueueForJobs(const std::u16string& queueName, RegKey& queue) {
    const uint32_t rc = OpenQueueKey(queueName, KEY_READ, queue);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_PRINTER_DELETED : rc;
}

// Asks for full access and creates the Jobs key when it is absent, so this is the path for adding
// a machine job, not for reading.
uint32_t OpenJobsKey(const std::u16string& queueName, RegKey& out) {
    RegKey queue;
    uint32_t rc = OpenQueueKey(queueName, KEY_ALL_ACCESS, queue);
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_PRINTER_DELETED;
    if (rc != ERROR_SUCCESS) return rc;
    return RegCreateKeyEx(queue.get(), u"Jobs", 0, KEY_ALL_ACCESS, out.put());
}

// The claim of a job id: below "JobIds" for the machine's jobs, below the
// user's own key of "UserJobIds" for a user's.
void ReleaseJobId(const JobPlace& place, uint32_t id) {
    // Nothing is reported: by now the record is gone or was never made, and a claim that stays
    // behind merely keeps its id out of use.
    RegKey ids;
    const std::u16string path =
        place.userStore ? UserJobIdsPath() + u"\\" + GetUserSidString(place.owner) : JobIdsPath();
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, ids.put()) == ERROR_SUCCESS)
        RegDeleteKey(ids.get(), JobKeyName(id));
}

// The job folders of the queue the caller may read: the machine's, then the
// users' in uid order (the caller's own, and for uid 0 every user's store).
std::vector<JobPlace> JobFolders(HKEY queue) {
    std::vector<JobPlace> folders{JobPlace{0, u"Jobs", false}};
    // An ordered set gives the uid order and removes doubles, as the same uid can come from the
    // key names, the calling thread and the list of user stores.
    std::set<uint32_t> uids;
    RegKey users;
    // Without the key for users' jobs the queue can hold machine jobs alone, so the list ends
    // there.
    if (RegOpenKeyEx(queue, kUserJobsKey, 0, KEY_READ, users.put()) != ERROR_SUCCESS) return folders;
    std::vector<std::u16string> names;
    RegEnumKeyNames(users.get(), names);
    for (const std::u16string& n : names) {
        uint32_t uid = 0;
        if (ParseUserSidString(n, uid)) uids.insert(uid);
    }
    uids.insert(GetThreadUid());
    for (uint32_t uid : ListUserStoreUids()) uids.insert(uid);
    for (uint32_t uid : uids) {
        RegKey probe;
        // Opening the key tests both that this user has jobs here and that the caller may read
        // them; a failed probe leaves the folder out.
        if (RegOpenKeyEx(users.get(), GetUserSidString(uid), 0, KEY_READ, probe.put()) == ERROR_SUCCESS)
            folders.push_back(JobPlace{uid, UserJobsFolder(uid), true});
    }
    return folders;
}

// A claimed id: the claim's key is new to this call. The machine's ids run
// 1-99999 and wrap; a user's run through the user's range and wrap.
uint32_t ClaimJobId(HKEY counter, HKEY ids, uint32_t first, uint32_t count, const std::u16string& queueKey,
                    uint32_t& id) {
    // For the machine 1 + 99999 - 1 = 99999, the last id that may be given out.
    const uint32_t last = first + count - 1;
    id = ReadDword(counter, u"NextJobId").value_or(first);
    // A stored counter outside the range, be it damaged or from another range, starts over at the
    // first id.
    if (id < first || id > last) id = first;
    for (uint32_t attempt = 0;; ++attempt) {
        // After count attempts every id has been tried once, so the search ends instead of
        // circling for ever.
        if (attempt >= count) return ERROR_NOT_ENOUGH_MEMORY;  // every id of the range is in use
        RegKey claim;
        uint32_t disposition = 0;
        const uint32_t rc = RegCreateKeyEx(ids, JobKeyName(id), 0, KEY_ALL_ACCESS, claim.put(), &disposition);
        if (rc != ERROR_SUCCESS) return rc;
        // Creating the key is both the test and the claim: if two callers try the same id, one of
        // them sees a new key and the other moves on. A separate test for existence would let both
        // take it.
        if (disposition == REG_CREATED_NEW_KEY) {
            WriteString(claim.get(), u"Queue", queueKey);
            break;
        }
        id = id >= last ? first : id + 1;
    }
    // Points the counter behind the id just taken, so the next claim seldom has to search. After
    // 99999 the machine's counter goes back to 1.
    return WriteDword(counter, u"NextJobId", id >= last ? first : id + 1);
}

}  // namespace

bool UserJobIdRange(uint32_t uid, uint32_t& first) {
    // Computed in 64 bits because a large uid times the range size would wrap in 32 and land in
    // another user's range.
    const uint64_t start = kFirstUserJobId + static_cast<uint64_t>(uid) * kUserJobIdCount;
    // The whole range has to fit, not just its start. A uid too large for that gets no range, and
    // first is left alone.
    if (start + kUserJobIdCount - 1 > 0x7FFFFFFF) return false;
    first = static_cast<uint32_t>(start);
    return true;
}

namespace {
// Makes the key (when missing) and opens it up for every user.
uint32_t MakeKeyOpenToEveryone(HKEY parent, const std::u16string& path) {
    RegKey key;
    uint32_t disposition = 0;
    uint32_t rc = RegCreateKeyEx(parent, path, 0, KEY_ALL_ACCESS, key.put(), &disposition);
    if (rc != ERROR_SUCCESS) return rc;
    bool open = false;
    // A new key is always opened up. An existing one is changed just when the query succeeds and
    // says it is not open yet, which avoids a needless write and a failure for callers who may not
    // change it.
    if (disposition == REG_CREATED_NEW_KEY || (RegIsKeyWritableByEveryone(key.get(), open) == ERROR_SUCCESS && !open))
        rc = RegSetKeyWritableByEveryone(key.get(), true);
    return rc;
}
}  // namespace

uint32_t OpenUserJobKeys(HKEY queue) { return MakeKeyOpenToEveryone(queue, kUserJobsKey); }

uint32_t OpenUserJobIdsKey() { return MakeKeyOpenToEveryone(HKEY_LOCAL_MACHINE, UserJobIdsPath()); }

void EnsureUserJobKeys() {
    RegKey ids;
    // The ids' key is the mark that the work is done, so a store that has it costs a single open.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, UserJobIdsPath(), 0, KEY_READ, ids.put()) == ERROR_SUCCESS) return;
    // A store of an earlier version: every queue gets its key for the
    // users' jobs, then the ids' key marks the store as done.
    AsSpooler self;
    RegKey printers;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintersPath(), 0, KEY_READ, printers.put()) == ERROR_SUCCESS) {
        std::vector<std::u16string> queues;
        RegEnumKeyNames(printers.get(), queues);
        for (const std::u16string& q : queues) {
            RegKey queue;
            // Any failure ends the run before the mark is written, and the whole pass is repeated
            // on a later call. Queues already done are simply found open.
            if (RegOpenKeyEx(printers.get(), q, 0, KEY_ALL_ACCESS, queue.put()) != ERROR_SUCCESS ||
                OpenUserJobKeys(queue.get()) != ERROR_SUCCESS)
                return;
        }
    }
    // Must stay the last step: written earlier, it would mark the store as done while some queues
    // still had no key for users' jobs.
    OpenUserJobIdsKey();
}

namespace {
// The stored fields of one job record.
void ReadJobFields(HKEY key, uint32_t level, JobInfo& j) {
    // Every field has a default, so a partly written record is still readable. The id and printer
    // name are not set here; the caller fills them in.
    j.machineName = ReadString(key, u"Machine").value_or(u"");
    j.userName = ReadString(key, u"User").value_or(u"");
    j.document = ReadString(key, u"Document").value_or(u"");
    j.dataType = ReadString(key, u"Datatype").value_or(u"");
    j.statusText = ReadString(key, u"StatusText").value_or(u"");
    j.status = ReadDword(key, u"Status").value_or(0);
    j.priority = ReadDword(key, u"Priority").value_or(1);
    j.position = ReadDword(key, u"Position").value_or(0);
    j.totalPages = ReadDword(key, u"TotalPages").value_or(0);
    j.pagesPrinted = ReadDword(key, u"PagesPrinted").value_or(0);
    j.submitted = DecodeSystemTime(ReadBinary(key, u"Submitted").value_or(std::vector<uint8_t>()));
    // Below level 2 these fields keep their defaults. A job read that way must not be written back
    // whole, or they would be stored as empty.
    if (level >= 2) {
        j.notifyName = ReadString(key, u"NotifyName").value_or(u"");
        j.printProcessor = ReadString(key, u"PrintProcessor").value_or(u"");
        j.parameters = ReadString(key, u"Parameters").value_or(u"");
        j.driverName = ReadString(key, u"Driver").value_or(u"");
        j.devMode = ReadBinary(key, u"DevMode").value_or(std::vector<uint8_t>());
        j.startTime = ReadDword(key, u"StartTime").value_or(0);
        j.untilTime = ReadDword(key, u"UntilTime").value_or(0);
        j.size = ReadDword(key, u"Size").value_or(0);
        j.time = ReadDword(key, u"Time").value_or(0);
    }
}

// Where the job of that id is kept: the machine's jobs have the ids
// 1-99999, each user's the ids of the user's range.
bool JobPlaceOfId(uint32_t jobId, JobPlace& place) {
    // The id alone decides the place, with no search: machine ids lie below kFirstUserJobId, and
    // above it the division gives the uid. With a range size of N, the offsets 0 to N - 1 belong
    // to uid 0 and offset N to uid 1.
    if (jobId >= 1 && jobId < kFirstUserJobId) {
        place = JobPlace{0, u"Jobs", false};
        return true;
    }
    if (jobId < kFirstUserJobId) return false;
    const uint32_t uid = (jobId - kFirstUserJobId) / kUserJobIdCount;
    uint32_t first = 0;
    // The reverse calculation confirms that the uid's complete range exists; an id in a last,
    // incomplete range belongs to nobody.
    if (!UserJobIdRange(uid, first)) return false;
    place = JobPlace{uid, UserJobsFolder(uid), true};
    return true;
}

// Calls visit(folder, id, key) for the record of every job of the caller's
// view of the queue, folder by folder.
template <class Visit>
void VisitJobRecords(HKEY queue, Visit visit) {
    for (const JobPlace& folder : JobFolders(queue)) {
        RegKey jobs;
        if (RegOpenKeyEx(queue, folder.folder, 0, KEY_READ, jobs.put()) != ERROR_SUCCESS) continue;
        std::vector<std::u16string> names;
        RegEnumKeyNames(jobs.get(), names);
        // A user writes its own keys: a record there with an id outside the
        // user's range (one that could pass for somebody else's job) is not
        // a job.
        uint32_t first = 1, count = 99999;
        // Also sets first to the start of this user's range. A user without a range can have no
        // valid job, so the folder is skipped.
        if (folder.userStore && !UserJobIdRange(folder.owner, first)) continue;
        if (folder.userStore) count = kUserJobIdCount;
        for (const std::u16string& n : names) {
            uint32_t id = 0;
            // The comparison with first has to come before the subtraction, which would wrap for a
            // smaller id. For the machine, 99999 - 1 = 99998 passes and 100000 - 1 = 99999 does
            // not.
            if (!ParseJobKeyName(n, id) || id < first || id - first >= count) continue;
            RegKey key;
            // A job deleted since the names were listed fails to open here and is passed over.
            if (RegOpenKeyEx(jobs.get(), n, 0, KEY_READ, key.put()) != ERROR_SUCCESS) continue;
            visit(folder, id, key.get());
        }
    }
}

// Calls visit(id, stored position) for every job of the caller's view.
template <class Visit>
void VisitJobPositions(HKEY queue, Visit visit) {
    VisitJobRecords(queue, [&](const JobPlace&, uint32_t id, HKEY key) {
        // A record without a position counts as 0 and so stands ahead of the numbered ones.
        visit(id, ReadDword(key, u"Position").value_or(0));
    });
}

// What SetJob at level 1 or 2 changes of a job.
void ApplyJobFields(uint32_t level, const JobInfo& info, JobInfo& job) {
    job.document = info.document;
    // An empty data type keeps the stored one, as do an empty print processor and driver below.
    // The other texts are taken as they come, so an empty document name clears it. Status and
    // position are not changed here.
    if (!info.dataType.empty()) job.dataType = info.dataType;
    job.statusText = info.statusText;
    job.priority = info.priority;
    job.totalPages = info.totalPages;
    job.pagesPrinted = info.pagesPrinted;
    if (level == 2) {
        job.notifyName = info.notifyName;
        if (!info.printProcessor.empty()) job.printProcessor = info.printProcessor;
        job.parameters = info.parameters;
        if (!info.driverName.empty()) job.driverName = info.driverName;
        job.devMode = info.devMode;
    }
}

}  // namespace

// Counts what the caller may see, so two users can get different numbers for the same queue.
uint32_t CountJobs(HKEY queue) {
    uint32_t count = 0;
    VisitJobPositions(queue, [&](uint32_t, uint32_t) { ++count; });
    return count;
}

namespace {
// The highest stored position of the caller's view of the queue: a new job
// goes after every job there, whatever gaps deleted jobs left.
uint32_t LastJobPosition(HKEY queue) {
    // An empty queue gives 0, so its first job gets position 1. If the jobs at 1 and 4 remain, the
    // next one gets 5.
    uint32_t last = 0;
    VisitJobPositions(queue, [&](uint32_t, uint32_t position) { last = std::max(last, position); });
    return last;
}
}  // namespace

// Removes the jobs from every folder the caller can open with full access; others are skipped.
void PurgeJobs(HKEY queue) {
    for (const JobPlace& place : JobFolders(queue)) {
        RegKey jobs;
        if (RegOpenKeyEx(queue, place.folder, 0, KEY_ALL_ACCESS, jobs.put()) != ERROR_SUCCESS) continue;
        std::vector<std::u16string> names;
        RegEnumKeyNames(jobs.get(), names);
        uint32_t id = 0;
        // The claims are released while the key names are still at hand, because the deletion
        // below takes away the record of which ids were used.
        for (const std::u16string& n : names)
            if (ParseJobKeyName(n, id)) ReleaseJobId(place, id);
        // A user's folder goes together with its key. The machine's Jobs key is emptied but stays,
        // which is what the null name asks for.
        if (place.userStore)
            RegDeleteTree(queue, place.folder);
        else
            RegDeleteTree(jobs.get(), nullptr);
    }
}

// For use while the queue's key still exists: the claims lie outside the queue, so deleting the
// queue alone would leave its ids taken.
void ReleaseJobIdsOfQueue(HKEY printers, const std::u16string& queueKey) {
    RegKey queue;
    if (RegOpenKeyEx(printers, queueKey, 0, KEY_ALL_ACCESS, queue.put()) == ERROR_SUCCESS) PurgeJobs(queue.get());
}

// Returns the new id in jobId on success and leaves it unset on failure. The position and the
// submission time are decided here, whatever jobIn says.
uint32_t CreateJobRecord(const std::u16string& queueName, const JobInfo& jobIn, uint32_t ownerUid, uint32_t& jobId) {
    const bool machine = KeepsJobsInMachineStore();
    RegKey queue;
    uint32_t rc = OpenQueueForJobs(queueName, queue);
    if (rc != ERROR_SUCCESS) return rc;
    RegKey jobs;
    RegKey counter;
    RegKey ids;
    uint32_t first = 1, count = 99999;
    JobPlace place{ownerUid, u"Jobs", false};
    if (machine) {
        // The read handle has shown that the queue exists; OpenJobsKey opens the queue anew with
        // full access.
        queue.reset();
        if ((rc = OpenJobsKey(queueName, jobs)) != ERROR_SUCCESS) return rc;
        if ((rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, PrintRootPath(), 0, KEY_ALL_ACCESS, counter.put())) !=
            ERROR_SUCCESS)
            return rc;
        if ((rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, JobIdsPath(), 0, KEY_ALL_ACCESS, ids.put())) != ERROR_SUCCESS)
            return rc;
    } else {
        // The user's own keys below the keys open to every user; the
        // registry keeps them in the user's store.
        if (!UserJobIdRange(ownerUid, first)) return ERROR_NOT_SUPPORTED;
        count = kUserJobIdCount;
        place = JobPlace{ownerUid, UserJobsFolder(ownerUid), true};
        if ((rc = RegCreateKeyEx(queue.get(), place.folder, 0, KEY_ALL_ACCESS, jobs.put())) != ERROR_SUCCESS)
            return rc;
        if ((rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, UserJobIdsPath() + u"\\" + GetUserSidString(ownerUid), 0,
                                 KEY_ALL_ACCESS, ids.put())) != ERROR_SUCCESS)
            return rc;
    }
    uint32_t id = 0;
    // The machine's counter lies on the print root. For a user no counter key was opened, so the
    // key holding the claims carries NextJobId as well.
    if ((rc = ClaimJobId(counter.get() != kNullKey ? counter.get() : ids.get(), ids.get(), first, count, QueueKeyName(queueName), id)) != ERROR_SUCCESS) return rc;
    JobInfo job = jobIn;
    RegKey readable;
    // Opened again because the first handle was closed in the machine case. If this fails, the job
    // keeps the position it came with.
    if (OpenQueueForJobs(queueName, readable) == ERROR_SUCCESS) job.position = LastJobPosition(readable.get()) + 1;
    job.submitted = NowUtc();
    RegKey key;
    rc = RegCreateKeyEx(jobs.get(), JobKeyName(id), 0, KEY_ALL_ACCESS, key.put());
    if (rc != ERROR_SUCCESS) {
        // Without this the claim would hold the id with no job behind it.
        ReleaseJobId(place, id);
        return rc;
    }
    WriteJob(key.get(), job);
    // Kept apart from the job's other fields, so later updates through WriteJobFields do not touch
    // the owner.
    WriteDword(key.get(), u"OwnerUid", ownerUid);
    jobId = id;
    return ERROR_SUCCESS;
}

// Fills out in queue order and, if places is given, a second list in which the same index means
// the same job. UpdateJobRecord depends on that pairing.
void ReadJobs(HKEY queue, const std::u16string& queueName, uint32_t level, std::vector<JobInfo>& out,
              std::vector<JobPlace>* places) {
    out.clear();
    if (places) places->clear();
    struct Entry {
        JobInfo job;
        JobPlace place;
    };
    std::vector<Entry> entries;
    VisitJobRecords(queue, [&](const JobPlace& folder, uint32_t id, HKEY key) {
        JobInfo j;
        j.jobId = id;
        j.printerName = queueName;
        ReadJobFields(key, level, j);
        // A user's job is the user's whose key holds it, whatever its
        // record says.
        JobPlace place = folder;
        if (!folder.userStore) place.owner = ReadDword(key, u"OwnerUid").value_or(0);
        entries.push_back(Entry{std::move(j), std::move(place)});
    });
    // Equal positions can occur when jobs are added from different views of the queue; the lower
    // id then goes first, so the order is the same on each read.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.job.position != b.job.position ? a.job.position < b.job.position : a.job.jobId < b.job.jobId;
    });
    uint32_t position = 1;
    for (Entry& e : entries) {
        // Callers see 1, 2, 3 without gaps: stored positions 1, 4 and 9 come out as 1, 2 and 3.
        // The registry is not changed.
        e.job.position = position++;
        if (places) places->push_back(std::move(e.place));
        out.push_back(std::move(e.job));
    }
}

namespace {

// The ids and stored positions of the jobs of the caller's view of one
// queue, as this thread last walked them. Answered again while what the walk
// read holds (plat::RegReadsHold): no other thread's or process's write (a
// job added, moved or removed, a user's first job among them: its id is
// claimed in the machine's store), no key made or removed, no write of this
// thread to a position it read, the same identity, and at least once a
// second. This thread's writes to the jobs' other fields keep it.
struct JobPositionsMemo {
    // What the last walk read; RegReadsHold judges from it whether the list may be used again.
    RegReads reads;
    // False while a walk is running or after one that was disturbed, so such a list is never taken
    // for a current one.
    bool kept = false;
    std::u16string queueName;
    // Pairs of job id and stored position, in the order of the walk and not sorted by position.
    std::vector<std::pair<uint32_t, uint32_t>> jobs;
};
// One for each thread, so it needs no lock. It holds one queue; a thread that switches between two
// queues walks again each time.
thread_local JobPositionsMemo t_jobPositions;

// The reference points into the thread's memo and is good until the next call on the same thread,
// which may clear the list.
const std::vector<std::pair<uint32_t, uint32_t>>& StoredJobPositions(HKEY queue, const std::u16string& queueName) {
    JobPositionsMemo& memo = t_jobPositions;
    if (memo.kept && queueName == memo.queueName && RegReadsHold(memo.reads)) return memo.jobs;
    // Cleared before the walk, so that leaving it early cannot mark a half-filled list as valid.
    memo.kept = false;
    memo.jobs.clear();
    {
        // Records the reads of the walk for as long as it lives. The inner block ends the
        // recording before the reads are checked.
        RegReadRecorder recorder(memo.reads);
        VisitJobPositions(queue, [&](uint32_t id, uint32_t position) { memo.jobs.emplace_back(id, position); });
    }
    // Kept only when nothing moved while the walk read.
    if (RegReadsHold(memo.reads)) {
        memo.kept = true;
        memo.queueName = queueName;
    }
    return memo.jobs;
}

}  // namespace

// Reads one job without loading the others' records; for those it needs their positions alone. The
// result has the same place number that ReadJobs would give. An id that is out of range or has no
// record returns ERROR_INVALID_PARAMETER.
uint32_t ReadJob(HKEY queue, const std::u16string& queueName, uint32_t jobId, uint32_t level, JobInfo& out,
                 JobPlace& place) {
    if (!JobPlaceOfId(jobId, place)) return ERROR_INVALID_PARAMETER;
    RegKey key;
    if (RegOpenKeyEx(queue, place.folder + u"\\" + JobKeyName(jobId), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    JobInfo j;
    j.jobId = jobId;
    j.printerName = queueName;
    ReadJobFields(key.get(), level, j);
    if (!place.userStore) place.owner = ReadDword(key.get(), u"OwnerUid").value_or(0);
    // Its place in the queue: after every job of a lower stored position (or
    // of the same one and a lower id).
    const uint32_t stored = j.position;
    uint32_t position = 1;
    // With jobs 10, 11 and 12 at stored positions 1, 4 and 4, job 12 comes after both others and
    // gets 3. The job's own entry adds nothing, as its id is not below itself.
    for (const auto& [id, other] : StoredJobPositions(queue, queueName))
        if (other < stored || (other == stored && id < jobId)) ++position;
    j.position = position;
    out = std::move(j);
    return ERROR_SUCCESS;
}

// The short way for changes that leave the order alone: it touches one record and takes no job
// list. At level 0 command counts and info is not read; at other levels info must not be null. A
// position in info has no effect here.
uint32_t UpdateJobInPlace(const std::u16string& queueName, uint32_t jobId, const JobPlace& place, uint32_t level,
                          const JobInfo* info, uint32_t command) {
    RegKey queue;
    uint32_t rc = OpenQueueForJobs(queueName, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (level == 0 && (command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE)) {
        RegKey folder;
        rc = RegOpenKeyEx(queue.get(), place.folder, 0, KEY_ALL_ACCESS, folder.put());
        if (rc == ERROR_SUCCESS) rc = RegDeleteTree(folder.get(), JobKeyName(jobId));
        // Released after the record is gone. The other way round, a new job could receive the id
        // while the old record still stood under it.
        if (rc == ERROR_SUCCESS) ReleaseJobId(place, jobId);
        return rc;
    }
    if (level == 0 && command != JOB_CONTROL_PAUSE && command != JOB_CONTROL_RESUME && command != JOB_CONTROL_RESTART)
        return ERROR_INVALID_PARAMETER;
    if (level != 0 && (info->priority < 1 || info->priority > 99)) return ERROR_INVALID_PARAMETER;
    RegKey key;
    rc = RegOpenKeyEx(queue.get(), place.folder + u"\\" + JobKeyName(jobId), 0, KEY_ALL_ACCESS, key.put());
    if (rc != ERROR_SUCCESS) return rc;
    JobInfo before;
    // Read at level 2 even for a level 1 change, so the comparison in WriteJobFields covers every
    // stored field.
    ReadJobFields(key.get(), 2, before);
    JobInfo job = before;
    if (level == 0) {
        if (command == JOB_CONTROL_PAUSE) job.status |= JOB_STATUS_PAUSED;
        if (command == JOB_CONTROL_RESUME) job.status &= ~JOB_STATUS_PAUSED;
        if (command == JOB_CONTROL_RESTART) {
            job.status &= ~JOB_STATUS_PRINTED;
            job.pagesPrinted = 0;
        }
    } else {
        ApplyJobFields(level, *info, job);
    }
    // With before given, the fields that differ are the ones written. Pausing a job writes Status
    // alone and leaves its position untouched, so the remembered positions can stay in use.
    return WriteJobFields(key.get(), job, &before);
}

// Changes a job and renumbers the queue. jobs and placesIn must run in parallel, index must be
// valid, and jobs is altered in place. As the job is written back whole, the list has to come from
// a level 2 read.
uint32_t UpdateJobRecord(const std::u16string& queueName, std::vector<JobInfo>& jobs,
                         const std::vector<JobPlace>& placesIn, size_t index, uint32_t level, const JobInfo* info,
                         uint32_t command) {
    RegKey queue;
    uint32_t rc = OpenQueueForJobs(queueName, queue);
    if (rc != ERROR_SUCCESS) return rc;
    // A copy, because a move reorders it along with jobs while the caller's list is constant.
    std::vector<JobPlace> places = placesIn;
    JobInfo& job = jobs[index];
    const auto jobPath = [&](size_t i) { return places[i].folder + u"\\" + JobKeyName(jobs[i].jobId); };
    if (level == 0) {
        switch (command) {
            case JOB_CONTROL_PAUSE: job.status |= JOB_STATUS_PAUSED; break;
            case JOB_CONTROL_RESUME: job.status &= ~JOB_STATUS_PAUSED; break;
            case JOB_CONTROL_RESTART: job.status &= ~JOB_STATUS_PRINTED; job.pagesPrinted = 0; break;
            case JOB_CONTROL_CANCEL:
            case JOB_CONTROL_DELETE:
            {
                RegKey folder;
                rc = RegOpenKeyEx(queue.get(), places[index].folder, 0, KEY_ALL_ACCESS, folder.put());
                if (rc == ERROR_SUCCESS) rc = RegDeleteTree(folder.get(), JobKeyName(job.jobId));
                if (rc == ERROR_SUCCESS) ReleaseJobId(places[index], job.jobId);
                return rc;
            }
            default: return ERROR_INVALID_PARAMETER;
        }
    } else {
        if (info->priority < 1 || info->priority > 99) return ERROR_INVALID_PARAMETER;
        ApplyJobFields(level, *info, job);
        if (info->position != JOB_POSITION_UNSPECIFIED) {
            // Copied out before the erase, since job is a reference into the vector and would then
            // name another element.
            JobInfo moved = job;
            JobPlace movedPlace = places[index];
            jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(index));
            places.erase(places.begin() + static_cast<ptrdiff_t>(index));
            // Positions count from 1 and the index from 0, and the job has already been taken out.
            // In a queue of three, position 2 gives index 1, and position 9 is cut to index 2, the
            // end.
            const size_t to = std::min<size_t>(info->position - 1, jobs.size());
            jobs.insert(jobs.begin() + static_cast<ptrdiff_t>(to), moved);
            places.insert(places.begin() + static_cast<ptrdiff_t>(to), movedPlace);
            // The loop below recognises the job by its index, so this must follow the move.
            index = to;
        }
    }
    // The job itself must take the change; the others' places follow where
    // the caller may write them.
    for (size_t i = 0; i < jobs.size(); ++i) {
        RegKey key;
        rc = RegOpenKeyEx(queue.get(), jobPath(i), 0, KEY_ALL_ACCESS, key.put());
        if (rc != ERROR_SUCCESS) {
            // For another job a key that cannot be opened is passed over, as it may belong to a
            // different user; for the job itself it is the error of the call.
            if (i == index) return rc;
            continue;
        }
        WriteDword(key.get(), u"Position", static_cast<uint32_t>(i + 1));
        if (i == index) {
            JobInfo stored = jobs[i];
            // The list still carries the old position, and WriteJob writes that field too; without
            // this line it would undo the write above.
            stored.position = static_cast<uint32_t>(i + 1);
            if ((rc = WriteJob(key.get(), stored)) != ERROR_SUCCESS) return rc;
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace plat::spooler_detail
