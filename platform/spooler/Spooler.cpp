/*
 * Carries out the print system's calls inside this process, on records kept in the registry.
 * OpenPrinter turns a name into a handle whose entry holds a kind, a name and the rights granted,
 * and the handle-based calls look that entry up again and reopen the queue by name. Calls that
 * change the machine's store settle the caller's rights first or through the handle, and write
 * under an AsSpooler scope. Handles live in one locked table, with a counter of closes that lets
 * threads reuse an access they looked up earlier. Jobs differ from the other records in that they
 * may belong to a user's own keys, so their writes choose an identity for each job.
 */
#include "platform/spooler/Spooler.h"
#include "platform/spooler/JobControlHook.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/com/Com.h"
#include "platform/paths/Paths.h"
#include "platform/security/Security.h"
#include "platform/spooler/SpoolerStore.h"
#include "platform/win/Identity.h"
#include "platform/win/UserNames.h"
#include "platform/win/Text.h"

namespace plat {

using namespace spooler_detail;

// ====================================================================== who may

namespace {
// Makes callers count as administrators, except threads of low integrity, which are turned away
// before this flag is looked at.
std::atomic<bool> g_adminOverride{false};

// Says whether g_context and g_clientPid hold a context that was set. It is stored last when
// setting and loaded first when reading, so a reader that sees true also sees the values that were
// stored before it.
std::atomic<bool> g_contextSet{false};
std::atomic<uint32_t> g_context{0};
std::atomic<uint32_t> g_clientPid{0};
}  // namespace

namespace {

// The uid that owns this print system: the owner of the registry store, or
// of the Kovra root while the store does not exist yet. -1 when neither can
// be asked.
int64_t StoreOwnerUid() noexcept {
    struct stat st{};
    if (::stat(GetRegistryStorePath().c_str(), &st) == 0) return st.st_uid;
    try {
        if (::stat(GetKovraRoot().c_str(), &st) == 0) return st.st_uid;
    } catch (...) {
    }
    // The 64-bit result leaves room for -1 beside every 32-bit uid, so callers test for a
    // non-negative value before they narrow it.
    return -1;
}

// Whether uid belongs to the group the machine setting names (its primary
// group or a supplementary one).
bool IsInAdministratorsGroup(uint32_t uid) noexcept {
    // The function is noexcept while strings and vectors may throw, so an exception, like every
    // failed lookup below, counts as not being a member.
    try {
        RegKey print;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintRootPath(), 0, KEY_READ, print.put()) != ERROR_SUCCESS) return false;
        const std::optional<std::u16string> name = ReadString(print.get(), kSpoolerAdministratorsGroupValue);
        if (!name || name->empty()) return false;
        AccountEntry group;
        if (!FindGroupByName(Utf16ToUtf8(*name), group)) return false;
        std::vector<char> buffer(4096);
        struct passwd pw{};
        struct passwd* found = nullptr;
        int rc = 0;
        // ERANGE means the buffer was too small for the account's record. It doubles from 4096
        // bytes up to 1 MiB (eight doublings); if that size is still too small, rc stays ERANGE
        // and the test below answers false.
        while ((rc = getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        if (rc != 0 || !found) return false;
        if (pw.pw_gid == group.id) return true;
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        // With too little room for the groups the call fails and leaves the needed number in
        // count, so a second call with that size can succeed. The list may still have grown in
        // between, hence the second check.
        if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<size_t>(count));
            if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) return false;
        }
        groups.resize(static_cast<size_t>(count));
        return std::find(groups.begin(), groups.end(), static_cast<gid_t>(group.id)) != groups.end();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The order of the tests matters. Low integrity refuses first, so neither uid 0 nor the override
// gets past it. The cheap tests follow, then the owner of the store, and the group lookup, which
// reads the registry and the account database, comes last.
bool IsSpoolerAdministrator() noexcept {
    if (IsThreadLowIntegrity()) return false;
    if (IsThreadAdministrator() || g_adminOverride.load()) return true;
    const uint32_t uid = GetThreadUid();
    const int64_t owner = StoreOwnerUid();
    if (owner >= 0 && static_cast<uint32_t>(owner) == uid) return true;
    return IsInAdministratorsGroup(uid);
}

void SetSpoolerAdministratorOverride(bool enabled) noexcept { g_adminOverride.store(enabled); }

namespace spooler_detail {
// uid 0 and the store's owner write the machine's store; a member of the
// administrators' group may not, and keeps its jobs as every user does.
bool KeepsJobsInMachineStore() noexcept {
    if (IsThreadLowIntegrity()) return false;
    if (IsThreadAdministrator() || g_adminOverride.load()) return true;
    // Suppose the store belongs to uid 1000 and uid 1001 is in the administrators' group:
    // IsSpoolerAdministrator says true for 1001 and this says false, so AddJob writes that user's
    // job as the user, not as the spooler.
    const int64_t owner = StoreOwnerUid();
    return owner >= 0 && static_cast<uint32_t>(owner) == GetThreadUid();
}
}  // namespace spooler_detail

// ====================================================================== execution data

bool GetPrintExecutionData(PrintExecutionData& out) noexcept {
    out.size = 12;
    // A context that was set explicitly wins over the environment variable read further down.
    if (g_contextSet.load()) {
        out.context = static_cast<PrintExecutionContext>(g_context.load());
        out.clientAppPid = g_clientPid.load();
        return true;
    }
    out.context = PrintExecutionContext::Application;
    out.clientAppPid = 0;
    // Without the variable, or with a role not listed here, the context stays Application and the
    // call still succeeds.
    const char* role = std::getenv("KOVRA_PROCESS_ROLE");
    if (!role) return true;
    const std::string r(role);
    if (r == "spooler")
        out.context = PrintExecutionContext::SpoolerService;
    else if (r == "isolationhost")
        out.context = PrintExecutionContext::SpoolerIsolationHost;
    else if (r == "filterpipeline")
        out.context = PrintExecutionContext::FilterPipeline;
    else if (r == "wow64")
        out.context = PrintExecutionContext::Wow64;
    return true;
}

// The flag goes up after both values are stored; raising it earlier would let
// GetPrintExecutionData report the new state with an old context or pid.
void SetPrintExecutionContext(PrintExecutionContext context, uint32_t clientAppPid) noexcept {
    g_context.store(static_cast<uint32_t>(context));
    g_clientPid.store(clientAppPid);
    g_contextSet.store(true);
}

// The flag is lowered first so that new readers turn to the environment. g_context keeps its old
// value, which isn't read while the flag is down.
void ResetPrintExecutionContext() noexcept {
    g_contextSet.store(false);
    g_clientPid.store(0);
}

std::u16string GetLocalMachineName() { return GetComputerName(); }

// ====================================================================== handles

namespace {

// Printer is the one kind judged by printer rights. GrantAccess and CanAdminister treat the two
// Xcv kinds like Server, with server rights.
enum class HandleKind { Server, Printer, XcvPort, XcvMonitor };

// What an open handle stands for. It holds a name and no registry key, so each operation opens the
// queue anew and finds out when it has been deleted. The rights are those granted at opening and
// are not worked out again later.
struct HandleEntry {
    HandleKind kind = HandleKind::Printer;
    std::u16string name;  // queue name, port or monitor
    uint32_t access = 0;
    std::u16string dataType;
};

// Guards g_handles and g_nextHandle. g_handleCloses is also raised while it is held, though it may
// be read without it.
std::mutex g_handleLock;
std::map<uintptr_t, HandleEntry> g_handles;
// The number grows by 4 before each use, so the first handle is 0x5104. Handles are keys into the
// map, not addresses, so a closed one is simply not found.
uintptr_t g_nextHandle = 0x5100;
// Raised (under the lock) whenever a handle goes: a handle's value is never
// handed out again and its rights never change while it is open, so an
// access found while no handle has gone since still holds.
std::atomic<uint64_t> g_handleCloses{0};

PrinterHandle NewHandle(HandleEntry entry) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    g_nextHandle += 4;
    g_handles.emplace(g_nextHandle, std::move(entry));
    return reinterpret_cast<PrinterHandle>(g_nextHandle);
}

// Copies the entry out, so the caller works without the lock and keeps valid data even if another
// thread closes the handle meanwhile. False covers null, invalid and closed handles alike.
bool FindHandle(PrinterHandle handle, HandleEntry& out) {
    if (IsNullOrInvalidPrinterHandle(handle)) return false;
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_handles.end()) return false;
    out = it->second;
    return true;
}

// The rights that need an administrator. GrantAccess refuses a request from anyone else if it
// contains even one of them.
constexpr uint32_t kPrinterAdminRights =
    PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_MANAGE_LIMITED | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr uint32_t kServerAdminRights = SERVER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

// The rights a request comes to, or nullopt when the caller isn't granted
// them.
std::optional<uint32_t> GrantAccess(HandleKind kind, uint32_t desired) {
    // Both Xcv kinds count as server objects here, so their requests are read against the SERVER_
    // constants.
    const bool server = kind != HandleKind::Printer;
    const bool admin = IsSpoolerAdministrator();
    const uint32_t all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    const uint32_t read = server ? SERVER_READ : PRINTER_READ;
    // Asking for nothing in particular gives the smallest useful right and needs no administrator.
    // This is what OpenPrinter gets to when it is called without defaults.
    if (desired == 0) return server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
    // The generic bits and MAXIMUM_ALLOWED are taken out here and put back below as the specific
    // rights they stand for, so a granted mask doesn't carry them.
    uint32_t rights = desired & ~(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | MAXIMUM_ALLOWED);
    if (desired & GENERIC_ALL) rights |= all;
    if (desired & (GENERIC_READ | GENERIC_EXECUTE)) rights |= read;
    if (desired & GENERIC_WRITE) rights |= server ? (read | SERVER_ACCESS_ADMINISTER) : PRINTER_WRITE;
    // Unlike GENERIC_ALL, this adapts to the caller: an administrator gets everything, others get
    // read rights, so by itself it doesn't lead to a refusal.
    if (desired & MAXIMUM_ALLOWED) rights |= admin ? all : read;
    const uint32_t adminRights = server ? kServerAdminRights : kPrinterAdminRights;
    // A request is granted whole or not at all. An ordinary user asking for PRINTER_ACCESS_USE |
    // DELETE gets nullopt, not the use right alone.
    if ((rights & adminRights) && !admin) return std::nullopt;
    return rights;
}

// Goes by the rights stored when the handle was opened, not by who calls now. The bit tested
// depends on the kind, since printers and servers have separate administer rights.
bool CanAdminister(const HandleEntry& h) {
    return (h.access & (h.kind == HandleKind::Printer ? PRINTER_ACCESS_ADMINISTER : SERVER_ACCESS_ADMINISTER)) != 0;
}

// Opens the queue key of a printer-kind handle's entry.
uint32_t OpenQueueOf(const HandleEntry& entry, RegKey& queue, uint32_t access) {
    const uint32_t rc = OpenQueueKey(entry.name, access, queue);
    // The queue existed when the handle was opened, so a missing key now means it was deleted
    // since. OpenPrinter calls OpenQueueKey directly and reports the same condition as a bad name.
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_PRINTER_DELETED : rc;
}

// Opens a printer-kind handle's queue key; the handle's result otherwise.
uint32_t ResolveQueue(PrinterHandle handle, HandleEntry& entry, RegKey& queue, uint32_t access = KEY_READ) {
    // The entry is filled before the queue is opened, so callers can go on to test entry.access.
    // Server and Xcv handles have no queue and are refused as invalid here.
    if (!FindHandle(handle, entry) || entry.kind != HandleKind::Printer) return ERROR_INVALID_HANDLE;
    return OpenQueueOf(entry, queue, access);
}

bool IsLocalServerName(std::u16string_view server) {
    std::u16string_view s = server;
    while (!s.empty() && s.front() == u'\\') s.remove_prefix(1);
    // An empty name, or one of backslashes alone, means this machine.
    if (s.empty()) return true;
    const std::u16string local = GetLocalMachineName();
    if (EqualsNoCase(s, local) || EqualsNoCase(s, u"localhost") || s == u"127.0.0.1") return true;
    // A fully qualified form of the local name.
    const size_t dot = s.find(u'.');
    // With the local name PC01, "\\pc01.lan" is stripped to "pc01.lan", and the part before the
    // first dot matches without regard to case. A name without a dot has already failed the whole
    // comparison above.
    return dot != std::u16string_view::npos && EqualsNoCase(s.substr(0, dot), local);
}

// The queue's data type must be one the print processor knows.
bool IsKnownDataType(std::u16string_view t) {
    // Compared without regard to case. CheckQueueRecord and OpenPrinter both use this list, but
    // they let an empty type through before asking, since it means the default.
    static const char16_t* const known[] = {u"RAW", u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.003",
                                            u"NT EMF 1.006", u"NT EMF 1.007", u"NT EMF 1.008", u"TEXT",
                                            u"XPS2GDI", u"XPS_PASS"};
    for (const char16_t* k : known)
        if (EqualsNoCase(t, k)) return true;
    return false;
}

}  // namespace

// Works in three steps: take a local server prefix off the name, find out which kind of object the
// rest names and that it exists, then grant rights and make the handle. The handle is set to null
// first, so it stays null on every failure after that. A name that doesn't exist is reported as
// such before the rights are considered.
uint32_t OpenPrinter(std::u16string_view name, PrinterHandle* handle, const PrinterDefaults* defaults) {
    if (!handle) return ERROR_INVALID_PARAMETER;
    *handle = nullptr;
    const uint32_t desired = defaults ? defaults->desiredAccess : 0;
    EnsureSpoolerInitialized();

    std::u16string_view rest = name;
    if (rest.size() >= 2 && rest[0] == u'\\' && rest[1] == u'\\') {
        const size_t sep = rest.find(u'\\', 2);
        // For "\\PC\Office" the separator is at index 4, so the server is the two characters from
        // index 2, "PC", and the rest starts at index 5, "Office". Without a separator the whole
        // remainder is the server.
        const std::u16string_view server = rest.substr(2, sep == std::u16string_view::npos ? rest.npos : sep - 2);
        if (server.empty()) return ERROR_INVALID_PRINTER_NAME;
        if (IsLocalServerName(server)) {
            // "\\PC" alone leaves nothing and opens the server itself. When the server isn't local
            // this is skipped and the full name stays, because a connection's queue is stored
            // under its whole "\\server\share" name.
            rest = sep == std::u16string_view::npos ? std::u16string_view() : rest.substr(sep + 1);
        }
    }

    HandleEntry entry;
    if (rest.empty()) {
        entry.kind = HandleKind::Server;
    } else if (rest.rfind(u",XcvPort ", 0) == 0 || rest.rfind(u",XcvMonitor ", 0) == 0) {
        // The character at index 4 tells ",XcvPort " from ",XcvMonitor ". The prefixes with their
        // final space are 9 and 12 characters long, which is where the object's name begins.
        const bool port = rest[4] == u'P';
        entry.kind = port ? HandleKind::XcvPort : HandleKind::XcvMonitor;
        entry.name = std::u16string(rest.substr(port ? 9 : 12));
        if (port) {
            PortInfo info;
            if (!FindPort(entry.name, info)) return ERROR_UNKNOWN_PORT;
            // Takes the port's stored spelling in place of the caller's.
            entry.name = info.name;
        } else if (!EqualsNoCase(entry.name, kLocalPortMonitor) && !EqualsNoCase(entry.name, kTcpPortMonitor)) {
            return ERROR_UNKNOWN_PRINT_MONITOR;
        } else {
            // The names were compared without regard to case, but XcvData compares entry.name
            // exactly, so the constant's spelling has to be stored here.
            entry.name = EqualsNoCase(entry.name, kLocalPortMonitor) ? kLocalPortMonitor : kTcpPortMonitor;
        }
    } else {
        entry.kind = HandleKind::Printer;
        std::u16string queueName(rest);
        // Suffixes such as ",LocalsplOnly" or ",Job 12" address the same queue.
        const size_t comma = queueName.find(u',');
        // Cutting at the first comma can't damage a real name, because AddPrinter refuses commas
        // in both queue and server names.
        if (comma != std::u16string::npos) queueName.resize(comma);
        RegKey queue;
        const uint32_t rc = OpenQueueKey(queueName, KEY_READ, queue);
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_INVALID_NAME) return ERROR_INVALID_PRINTER_NAME;
        if (rc != ERROR_SUCCESS) return rc;
        // Keeps the name as the queue's record spells it, whatever case the caller used; the
        // caller's text serves when the value is missing.
        entry.name = ReadString(queue.get(), u"Name").value_or(queueName);
        std::u16string dataType = defaults ? defaults->dataType : std::u16string();
        if (!dataType.empty() && !IsKnownDataType(dataType)) return ERROR_INVALID_DATATYPE;
        // The caller's data type comes first, then the queue's own, then RAW. It stays with the
        // handle, and AddJob gives it to each job made through it.
        entry.dataType = dataType.empty() ? ReadString(queue.get(), u"Datatype").value_or(u"RAW") : dataType;
    }

    const std::optional<uint32_t> granted = GrantAccess(entry.kind, desired);
    if (!granted) return ERROR_ACCESS_DENIED;
    if (entry.kind == HandleKind::XcvPort || entry.kind == HandleKind::XcvMonitor) {
        // A port or monitor channel needs the administer right itself. Opening one with no desired
        // access yields SERVER_ACCESS_ENUMERATE and so fails here even for an administrator; the
        // right has to be asked for.
        if (!(*granted & SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    }
    entry.access = *granted;
    *handle = NewHandle(std::move(entry));
    return ERROR_SUCCESS;
}

// Raising the counter after the erase, still under the lock, makes every thread drop the access it
// kept. Closing twice gives ERROR_INVALID_HANDLE the second time, since the value isn't given to
// another handle.
uint32_t ClosePrinter(PrinterHandle handle) {
    if (IsNullOrInvalidPrinterHandle(handle)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_handleLock);
    if (!g_handles.erase(reinterpret_cast<uintptr_t>(handle))) return ERROR_INVALID_HANDLE;
    g_handleCloses.fetch_add(1, std::memory_order_release);
    return ERROR_SUCCESS;
}

// Opens the queue as well as finding the handle, so a handle to a queue deleted meanwhile gives
// ERROR_PRINTER_DELETED. Server and Xcv handles fail as invalid.
uint32_t TestPrinterHandle(PrinterHandle handle) {
    HandleEntry entry;
    RegKey queue;
    return ResolveQueue(handle, entry, queue);
}

uint32_t GetPrinterHandleAccess(PrinterHandle handle) noexcept {
    // Asked several times in every operation: the thread's last open handle
    // answers again while no handle has gone since (see g_handleCloses).
    struct Kept {
        PrinterHandle handle = nullptr;
        uint64_t closes = 0;
        uint32_t access = 0;
    };
    thread_local Kept kept;
    if (IsNullOrInvalidPrinterHandle(handle)) return 0;
    // This path takes no lock. If the thread kept 0x5104 at count 7 and any thread closes any
    // handle, the count is 8, so the next call goes through the map once and keeps the answer
    // under 8.
    if (kept.handle == handle && kept.closes == g_handleCloses.load(std::memory_order_acquire)) return kept.access;
    try {
        std::lock_guard<std::mutex> lock(g_handleLock);
        const auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
        // A failed lookup or an access of zero is not kept, so the previously kept handle stays in
        // place.
        if (it == g_handles.end() || it->second.access == 0) return 0;
        kept.handle = handle;
        // A relaxed load is enough, since the counter is changed under the lock that is held here
        // and so can't move between the lookup and this line.
        kept.closes = g_handleCloses.load(std::memory_order_relaxed);
        kept.access = it->second.access;
        return kept.access;
    } catch (...) {
        return 0;
    }
}

// The counter must go up along with the clearing, or threads would go on answering for handles
// that are gone. g_nextHandle is not set back, so a handle from before the reset doesn't come to
// mean a new one.
void ResetSpoolerForTests() {
    {
        std::lock_guard<std::mutex> lock(g_handleLock);
        g_handles.clear();
        g_handleCloses.fetch_add(1, std::memory_order_release);
    }
    ForgetSpoolerInitialization();
}

// ====================================================================== queues

namespace {

// A local queue name: not empty, at most 220 characters, no '\', ',' or '!'.
bool IsValidLocalQueueName(std::u16string_view name) {
    if (name.empty() || name.size() > 220) return false;
    // Control characters are refused too. A comma would be cut off by OpenPrinter, and a backslash
    // is what parts server from share in a connection's name.
    for (char16_t c : name)
        if (c == u'\\' || c == u',' || c == u'!' || c < 0x20) return false;
    return true;
}

// An empty share name passes: it means the queue isn't shared, and QueueAttributes then clears the
// SHARED bit.
bool IsValidShareName(std::u16string_view name) {
    if (name.size() > 80) return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c == u',' || c < 0x20) return false;
    return true;
}

// Fills the fields of one level from the queue's values and leaves the others at their defaults,
// because the record is reset first. A missing value turns into a default, so nothing is reported
// as failed. An unknown level gives an empty record, so callers check the level beforehand. The
// SID is passed in because SetPrinter and its like may be running as the spooler by then.
void FillQueueInfo(HKEY queue, uint32_t level, PrinterInfo& out, const std::u16string& sidForUser) {
    out = PrinterInfo();
    const std::u16string name = ReadString(queue, u"Name").value_or(u"");
    const std::u16string server = ReadString(queue, u"Server").value_or(u"");
    const uint32_t attributes = ReadDword(queue, u"Attributes").value_or(0);
    switch (level) {
        case 1:
            out.flags = 0x00800000;  // PRINTER_ENUM_ICON8
            out.printerName = name;
            out.comment = ReadString(queue, u"Description").value_or(u"");
            // Three parts joined by commas, such as "Office,Some Driver,Second floor". An empty
            // part leaves its comma in place.
            out.description = name + u"," + ReadString(queue, u"Printer Driver").value_or(u"") + u"," + out.comment;
            break;
        case 2:
            out.serverName = server;
            out.printerName = name;
            out.shareName = ReadString(queue, u"Share Name").value_or(u"");
            out.portName = ReadString(queue, u"Port").value_or(u"");
            out.driverName = ReadString(queue, u"Printer Driver").value_or(u"");
            out.comment = ReadString(queue, u"Description").value_or(u"");
            out.location = ReadString(queue, u"Location").value_or(u"");
            out.devMode = ReadBinary(queue, u"Default DevMode").value_or(std::vector<uint8_t>());
            out.sepFile = ReadString(queue, u"Separator File").value_or(u"");
            out.printProcessor = ReadString(queue, u"Print Processor").value_or(u"");
            out.dataType = ReadString(queue, u"Datatype").value_or(u"");
            out.parameters = ReadString(queue, u"Parameters").value_or(u"");
            out.attributes = attributes;
            out.priority = ReadDword(queue, u"Priority").value_or(1);
            out.defaultPriority = ReadDword(queue, u"Default Priority").value_or(0);
            out.startTime = ReadDword(queue, u"StartTime").value_or(0);
            out.untilTime = ReadDword(queue, u"UntilTime").value_or(0);
            out.status = ReadDword(queue, u"Status").value_or(0);
            // The number of jobs is counted at each call and isn't a stored value, so level 2
            // costs more than the others.
            out.jobs = CountJobs(queue);
            break;
        case 4:
            out.printerName = name;
            out.serverName = server;
            out.attributes = attributes;
            break;
        case 5:
            out.printerName = name;
            out.portName = ReadString(queue, u"Port").value_or(u"");
            out.attributes = attributes;
            out.deviceNotSelectedTimeout = ReadDword(queue, u"dnsTimeout").value_or(15000);
            out.transmissionRetryTimeout = ReadDword(queue, u"txTimeout").value_or(45000);
            break;
        case 7:
            out.objectGuid = ReadString(queue, u"ObjectGUID").value_or(u"");
            // There is no stored action; it is worked out from the PUBLISHED attribute, the bit
            // that SetPrinter changes at level 7.
            out.dsAction = (attributes & PRINTER_ATTRIBUTE_PUBLISHED) ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH;
            break;
        case 8:
            out.devMode = ReadBinary(queue, u"Default DevMode").value_or(std::vector<uint8_t>());
            break;
        case 9: {
            RegKey perUser;
            if (RegOpenKeyEx(queue, u"PerUser\\" + sidForUser, 0, KEY_READ, perUser.put()) == ERROR_SUCCESS)
                out.devMode = ReadBinary(perUser.get(), u"DevMode").value_or(std::vector<uint8_t>());
            // A user without a record, or with an empty one, gets the queue's default devmode.
            if (out.devMode.empty())
                out.devMode = ReadBinary(queue, u"Default DevMode").value_or(std::vector<uint8_t>());
            break;
        }
        default: break;
    }
}

// Must list the same levels as the switch in FillQueueInfo: a level accepted here but not handled
// there would return an empty record as a success.
bool IsPrinterInfoLevel(uint32_t level) {
    return level == 1 || level == 2 || level == 4 || level == 5 || level == 7 || level == 8 || level == 9;
}

// Writes the directory-service values the spooler keeps for every queue.
void WriteDsSpooler(HKEY queue) {
    // Reads the queue's own values back and copies them, so it has to run after they are written.
    // If the key can't be made it leaves quietly, and the change to the queue still counts as
    // done.
    RegKey ds;
    if (RegCreateKeyEx(queue, std::u16string(u"PrinterData\\") + kDsSpoolerKey, 0, KEY_ALL_ACCESS, ds.put()) !=
        ERROR_SUCCESS)
        return;
    const std::u16string name = ReadString(queue, u"Name").value_or(u"");
    const std::u16string server = ReadString(queue, u"Server").value_or(u"");
    const std::u16string share = ReadString(queue, u"Share Name").value_or(u"");
    const std::u16string machine = GetLocalMachineName();
    std::u16string unc;
    if (!server.empty()) {
        unc = name;
    } else {
        // A local queue Office shared as Off on machine PC01 gets "\\PC01\Off"; unshared it gets
        // "\\PC01\Office". A connection's name is already of this form.
        unc = u"\\\\" + machine + u"\\" + (share.empty() ? name : share);
    }
    // For a connection named "\\srv\Office" the part after the last backslash is "Office", and
    // dropping the two leading characters of its server "\\srv" leaves "srv" for the next two
    // values.
    WriteString(ds.get(), u"printerName", server.empty() ? name : name.substr(name.rfind(u'\\') + 1));
    WriteString(ds.get(), u"serverName", server.empty() ? machine : server.substr(2));
    WriteString(ds.get(), u"shortServerName", server.empty() ? machine : server.substr(2));
    WriteString(ds.get(), u"uNCName", unc);
    WriteString(ds.get(), u"printShareName", share);
    WriteMulti(ds.get(), u"portName", {ReadString(queue, u"Port").value_or(u"")});
    WriteString(ds.get(), u"driverName", ReadString(queue, u"Printer Driver").value_or(u""));
    WriteString(ds.get(), u"description", ReadString(queue, u"Description").value_or(u""));
    WriteString(ds.get(), u"location", ReadString(queue, u"Location").value_or(u""));
    WriteDword(ds.get(), u"priority", ReadDword(queue, u"Priority").value_or(1));
    WriteDword(ds.get(), u"versionNumber", 4);
    WriteString(ds.get(), u"printSpooling", u"PrintAfterSpooled");
}

// Gives the new GUID's text with its letters A to F in lower case; digits and punctuation stay as
// they are.
std::u16string NewObjectGuid() {
    std::u16string text = GuidToString(CreateGuid());
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'F') c = char16_t(c - u'A' + u'a');
    return text;
}

// What a queue record must pass before AddPrinter or SetPrinter (level 2)
// stores it: its share name, its driver, its port (a connection's isn't
// checked) and its data type.
uint32_t CheckQueueRecord(const PrinterInfo& info, bool connection, DriverInfo& driver, PortInfo& port) {
    // The first failing test decides the error. On success the driver and port hold the stored
    // records, whose names the callers write in place of the text they were given. For a
    // connection the port is left untouched, so its name must not be used then.
    if (!IsValidShareName(info.shareName)) return ERROR_INVALID_PARAMETER;
    if (!FindDriver(kEnvironmentX64, info.driverName, driver)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (!connection && !FindPort(info.portName, port)) return ERROR_UNKNOWN_PORT;
    if (!info.dataType.empty() && !IsKnownDataType(info.dataType)) return ERROR_INVALID_DATATYPE;
    return ERROR_SUCCESS;
}

// The attributes a queue keeps: LOCAL or NETWORK by where the queue is, and
// SHARED only with a share name.
uint32_t QueueAttributes(const PrinterInfo& info, bool connection) {
    // What the caller says about LOCAL and NETWORK is ignored. A local queue given NETWORK |
    // SHARED and no share name ends up with LOCAL alone.
    uint32_t attributes = info.attributes & ~(PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_LOCAL);
    attributes |= connection ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
    if (info.shareName.empty()) attributes &= ~PRINTER_ATTRIBUTE_SHARED;
    return attributes;
}

}  // namespace

// Settles the name and checks the record before any key is created, so a refused request leaves
// nothing behind. It then creates the queue's key, writes its values, and finally opens the places
// for users' jobs, which is the one later step that can undo the whole addition.
uint32_t AddPrinter(const PrinterInfo& info, PrinterHandle* handle) {
    if (handle) *handle = nullptr;
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    EnsureSpoolerInitialized();
    std::u16string name = info.printerName;
    std::u16string server = info.serverName;
    const bool connection = !server.empty();
    if (connection) {
        while (!server.empty() && server.front() == u'\\') server.erase(0, 1);
        // The server's leading backslashes are gone by now. One further inside, or a comma, would
        // make the joined name ambiguous when OpenPrinter parses it.
        if (server.empty() || server.find(u'\\') != std::u16string::npos || server.find(u',') != std::u16string::npos)
            return ERROR_INVALID_PRINTER_NAME;
        // A connection's name may be given whole or as the share alone.
        const std::u16string prefix = u"\\\\" + server + u"\\";
        // For server "srv", both "\\srv\Office" and "Office" come down to "Office" here and are
        // rebuilt as "\\srv\Office", so the two ways of writing it lead to the same key. A bare
        // prefix isn't longer than itself, stays whole and then fails on its backslashes.
        if (name.size() > prefix.size() && EqualsNoCase(std::u16string_view(name).substr(0, prefix.size()), prefix))
            name = name.substr(prefix.size());
        if (!IsValidLocalQueueName(name)) return ERROR_INVALID_PRINTER_NAME;
        name = prefix + name;
        server = u"\\\\" + server;
    } else if (!IsValidLocalQueueName(name)) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    DriverInfo driver;
    PortInfo port;
    if (const uint32_t e = CheckQueueRecord(info, connection, driver, port); e != ERROR_SUCCESS) return e;

    // The caller's right was tested above, under the caller's own identity; from here to the end
    // the keys are written as the spooler.
    AsSpooler self;
    RegKey printers;
    uint32_t rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, PrintersPath(), 0, KEY_ALL_ACCESS, printers.put());
    if (rc != ERROR_SUCCESS) return rc;
    RegKey queue;
    uint32_t disposition = 0;
    rc = RegCreateKeyEx(printers.get(), QueueKeyName(name), 0, KEY_ALL_ACCESS, queue.put(), &disposition);
    if (rc != ERROR_SUCCESS) return rc;
    // Creating the key doubles as the test for a duplicate: the disposition tells a new key from
    // one that was there, and an existing queue is left without any value changed.
    if (disposition != REG_CREATED_NEW_KEY) return ERROR_PRINTER_ALREADY_EXISTS;

    const uint32_t attributes = QueueAttributes(info, connection);
    WriteString(queue.get(), u"Name", name);
    WriteString(queue.get(), u"Server", server);
    WriteString(queue.get(), u"Share Name", info.shareName);
    // A connection's port name wasn't looked up and is stored as given; a local queue gets the
    // spelling of the port that was found.
    WriteString(queue.get(), u"Port", connection ? info.portName : port.name);
    WriteString(queue.get(), u"Printer Driver", driver.name);
    WriteString(queue.get(), u"Description", info.comment);
    WriteString(queue.get(), u"Location", info.location);
    WriteString(queue.get(), u"Separator File", info.sepFile);
    WriteString(queue.get(), u"Print Processor", info.printProcessor.empty() ? u"winprint" : info.printProcessor);
    // The record's data type comes first, then the driver's default, then RAW, so OpenPrinter
    // normally finds a type stored.
    WriteString(queue.get(), u"Datatype",
                !info.dataType.empty()          ? info.dataType
                : !driver.defaultDataType.empty() ? driver.defaultDataType
                                                  : u"RAW");
    WriteString(queue.get(), u"Parameters", info.parameters);
    WriteDword(queue.get(), u"Attributes", attributes);
    // Zero means no priority was given and turns into 1, the same default that FillQueueInfo uses
    // for a missing value.
    WriteDword(queue.get(), u"Priority", info.priority ? info.priority : 1);
    WriteDword(queue.get(), u"Default Priority", info.defaultPriority);
    WriteDword(queue.get(), u"StartTime", info.startTime);
    WriteDword(queue.get(), u"UntilTime", info.untilTime);
    WriteDword(queue.get(), u"Status", 0);
    WriteString(queue.get(), u"ObjectGUID", NewObjectGuid());
    if (!info.devMode.empty()) WriteBinary(queue.get(), u"Default DevMode", info.devMode);
    RegKey data;
    RegCreateKeyEx(queue.get(), std::u16string(u"PrinterData\\") + kPrinterDriverDataKey, 0, KEY_ALL_ACCESS,
                   data.put());
    RegKey dsDriver;
    RegCreateKeyEx(queue.get(), std::u16string(u"PrinterData\\") + kDsDriverKey, 0, KEY_ALL_ACCESS, dsDriver.put());
    WriteString(dsDriver.get(), u"driverName", driver.name);
    WriteDword(dsDriver.get(), u"driverVersion", driver.version);
    // Comes after the values above because it reads them back from the queue's key.
    WriteDsSpooler(queue.get());
    // If the users' job keys can't be opened the queue is taken back: its key is closed, the whole
    // tree deleted, and the caller sees the error without a half-made queue.
    if ((rc = OpenUserJobKeys(queue.get())) != ERROR_SUCCESS) {
        queue.reset();
        RegDeleteTree(printers.get(), QueueKeyName(name));
        return rc;
    }

    // The caller passed the administrator test at the top, so full access is stored without going
    // through GrantAccess. A caller that passes no handle has nothing to close.
    if (handle) {
        HandleEntry entry;
        entry.kind = HandleKind::Printer;
        entry.name = name;
        entry.access = PRINTER_ALL_ACCESS;
        entry.dataType = ReadString(queue.get(), u"Datatype").value_or(u"RAW");
        *handle = NewHandle(std::move(entry));
    }
    return ERROR_SUCCESS;
}

// Needs both the DELETE right on the handle and a caller who is an administrator now, so a handle
// passed on to someone else isn't enough. Handles that are still open stay in the table and answer
// ERROR_PRINTER_DELETED from then on.
uint32_t DeletePrinter(PrinterHandle handle) {
    HandleEntry entry;
    RegKey queue;
    const uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (!(entry.access & DELETE) || !IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    // The key opened as the caller is closed before the identity changes and the tree is deleted.
    queue.reset();
    AsSpooler self;
    RegKey printers;
    uint32_t r = RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintersPath(), 0, KEY_ALL_ACCESS, printers.put());
    if (r != ERROR_SUCCESS) return r;
    // Job ids are released while the queue's key is still there; after the deletion its records
    // could no longer be gone through.
    ReleaseJobIdsOfQueue(printers.get(), QueueKeyName(entry.name));
    r = RegDeleteTree(printers.get(), QueueKeyName(entry.name));
    return r == ERROR_FILE_NOT_FOUND ? ERROR_PRINTER_DELETED : r;
}

uint32_t GetPrinter(PrinterHandle handle, uint32_t level, PrinterInfo& out) {
    HandleEntry entry;
    RegKey queue;
    const uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (!IsPrinterInfoLevel(level)) return ERROR_INVALID_LEVEL;
    // The caller's SID matters at level 9 alone, where it picks the per-user devmode.
    FillQueueInfo(queue.get(), level, out, GetThreadUserSidString());
    return ERROR_SUCCESS;
}

// Changes one aspect of a queue for each level: 0 carries out a command, 2 rewrites the record, 7
// changes the published bit, 8 the default devmode and 9 the caller's own devmode. The caller's
// SID has to be taken before AsSpooler switches the identity, or level 9 would store its devmode
// under the spooler's.
uint32_t SetPrinter(PrinterHandle handle, uint32_t level, const PrinterInfo* info, uint32_t command) {
    // The per-user record is the caller's; the queue is changed by the spooler.
    const std::u16string sid = GetThreadUserSidString();
    AsSpooler self;
    HandleEntry entry;
    RegKey queue;
    uint32_t rc = ResolveQueue(handle, entry, queue, KEY_ALL_ACCESS);
    if (rc != ERROR_SUCCESS) return rc;
    if (level != 0 && !info) return ERROR_INVALID_PARAMETER;
    // Level 9 touches just the caller's own PerUser key, so it needs no administer right. The
    // other levels change what all users of the queue see.
    if (level != 9 && !CanAdminister(entry)) return ERROR_ACCESS_DENIED;
    switch (level) {
        case 0: {
            // Pause and resume set or clear one bit and leave the rest of the status alone. Purge
            // and command 0 change no bit, and the same value is written back.
            uint32_t status = ReadDword(queue.get(), u"Status").value_or(0);
            switch (command) {
                case PRINTER_CONTROL_PAUSE: status |= PRINTER_STATUS_PAUSED; break;
                case PRINTER_CONTROL_RESUME: status &= ~PRINTER_STATUS_PAUSED; break;
                case PRINTER_CONTROL_PURGE: PurgeJobs(queue.get()); break;
                case 0: break;
                default: return ERROR_INVALID_PRINTER_COMMAND;
            }
            return WriteDword(queue.get(), u"Status", status);
        }
        case 2: {
            // Whether the queue is a connection comes from its stored record, not from the caller.
            // Neither name nor server is written at this level, so a queue can't be renamed or
            // turned into a connection here.
            const bool connection = !ReadString(queue.get(), u"Server").value_or(u"").empty();
            DriverInfo driver;
            PortInfo port;
            // The whole record is checked before the first write, so a refused one changes
            // nothing.
            if (const uint32_t e = CheckQueueRecord(*info, connection, driver, port); e != ERROR_SUCCESS) return e;
            WriteString(queue.get(), u"Share Name", info->shareName);
            if (!connection) WriteString(queue.get(), u"Port", port.name);
            WriteString(queue.get(), u"Printer Driver", driver.name);
            WriteString(queue.get(), u"Description", info->comment);
            WriteString(queue.get(), u"Location", info->location);
            WriteString(queue.get(), u"Separator File", info->sepFile);
            // Empty means different things by field. An empty print processor, data type or
            // devmode keeps the stored one, while an empty share name, comment, location,
            // separator file or parameter text replaces it.
            if (!info->printProcessor.empty()) WriteString(queue.get(), u"Print Processor", info->printProcessor);
            if (!info->dataType.empty()) WriteString(queue.get(), u"Datatype", info->dataType);
            WriteString(queue.get(), u"Parameters", info->parameters);
            // Worked out afresh from the caller's attributes, so bits the caller leaves out are
            // lost, PUBLISHED among them. A caller that wants to keep them reads the record first.
            WriteDword(queue.get(), u"Attributes", QueueAttributes(*info, connection));
            WriteDword(queue.get(), u"Priority", info->priority ? info->priority : 1);
            WriteDword(queue.get(), u"Default Priority", info->defaultPriority);
            WriteDword(queue.get(), u"StartTime", info->startTime);
            WriteDword(queue.get(), u"UntilTime", info->untilTime);
            if (!info->devMode.empty()) WriteBinary(queue.get(), u"Default DevMode", info->devMode);
            WriteDsSpooler(queue.get());
            return ERROR_SUCCESS;
        }
        case 7: {
            uint32_t attributes = ReadDword(queue.get(), u"Attributes").value_or(0);
            // Publish, republish and update all come down to setting the same bit; an action
            // outside these four is refused before anything is written.
            switch (info->dsAction) {
                case DSPRINT_PUBLISH:
                case DSPRINT_REPUBLISH:
                case DSPRINT_UPDATE: attributes |= PRINTER_ATTRIBUTE_PUBLISHED; break;
                case DSPRINT_UNPUBLISH: attributes &= ~PRINTER_ATTRIBUTE_PUBLISHED; break;
                default: return ERROR_INVALID_PARAMETER;
            }
            WriteDsSpooler(queue.get());
            return WriteDword(queue.get(), u"Attributes", attributes);
        }
        case 8:
            if (info->devMode.empty()) {
                // An empty devmode removes the default. The result isn't looked at, so clearing
                // one that isn't there succeeds as well.
                RegDeleteValue(queue.get(), u"Default DevMode");
                return ERROR_SUCCESS;
            }
            return WriteBinary(queue.get(), u"Default DevMode", info->devMode);
        case 9: {
            RegKey perUser;
            rc = RegCreateKeyEx(queue.get(), u"PerUser\\" + sid, 0, KEY_ALL_ACCESS, perUser.put());
            if (rc != ERROR_SUCCESS) return rc;
            // Removing the user's value makes GetPrinter at level 9 fall back to the queue's
            // default again.
            if (info->devMode.empty()) {
                RegDeleteValue(perUser.get(), u"DevMode");
                return ERROR_SUCCESS;
            }
            return WriteBinary(perUser.get(), u"DevMode", info->devMode);
        }
        default: return ERROR_INVALID_LEVEL;
    }
}

// Goes through the keys below Printers and fills a record for each one the flags let through. The
// list comes in the order in which the registry names the keys.
uint32_t EnumPrinters(uint32_t flags, std::u16string_view serverName, uint32_t level, std::vector<PrinterInfo>& out) {
    out.clear();
    if (!IsLocalServerName(serverName)) return ERROR_INVALID_NAME;
    if (level != 1 && level != 2 && level != 4 && level != 5) return ERROR_INVALID_LEVEL;
    // Flags that ask for neither local queues nor connections select nothing, which is an empty
    // list and not an error.
    if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))) return ERROR_SUCCESS;
    RegKey printers;
    const uint32_t rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrintersPath(), 0, KEY_READ, printers.put());
    // The Printers key is missing until something creates it, so its absence means there are no
    // queues.
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::u16string> names;
    RegEnumKeyNames(printers.get(), names);
    const std::u16string sid = GetThreadUserSidString();
    for (const std::u16string& keyName : names) {
        RegKey queue;
        // A queue may be deleted between the listing of names and this open, so one that can't be
        // opened is passed over and the rest are still returned.
        if (RegOpenKeyEx(printers.get(), keyName, 0, KEY_READ, queue.put()) != ERROR_SUCCESS) continue;
        const bool connection = !ReadString(queue.get(), u"Server").value_or(u"").empty();
        if (connection && !(flags & PRINTER_ENUM_CONNECTIONS)) continue;
        if (!connection && !(flags & PRINTER_ENUM_LOCAL)) continue;
        // SHARED narrows the choice made by the two flags above: LOCAL | SHARED gives local queues
        // that are shared, and SHARED alone has already returned empty.
        if ((flags & PRINTER_ENUM_SHARED) &&
            !(ReadDword(queue.get(), u"Attributes").value_or(0) & PRINTER_ATTRIBUTE_SHARED))
            continue;
        PrinterInfo info;
        FillQueueInfo(queue.get(), level, info, sid);
        out.push_back(std::move(info));
    }
    return ERROR_SUCCESS;
}

// ====================================================================== printer data

namespace {

// Opens the queue's PrinterData key or a key below it. Changing printer
// data needs the right to administer the printer, checked before the queue
// is opened; the spooler opens the queue for changes (callers hold AsSpooler).
uint32_t OpenDataKey(PrinterHandle handle, RegName keyName, bool write, bool create, RegKey& key) {
    HandleEntry entry;
    if (!FindHandle(handle, entry) || entry.kind != HandleKind::Printer) return ERROR_INVALID_HANDLE;
    if (write && !CanAdminister(entry)) return ERROR_ACCESS_DENIED;
    RegKey queue;
    uint32_t rc = OpenQueueOf(entry, queue, write ? KEY_ALL_ACCESS : KEY_READ);
    if (rc != ERROR_SUCCESS) return rc;
    std::u16string path = u"PrinterData";
    // An empty name means PrinterData itself. EnumPrinterKey lets a caller ask for that, and
    // DeletePrinterKey uses it to reach the parent; the calls on single values refuse it
    // beforehand.
    if (!keyName.view().empty()) {
        path += u'\\';
        path += keyName.view();
    }
    if (write) {
        // Setting a value makes the missing keys on the way, while deleting opens what is there
        // and reports a missing key.
        if (create) return RegCreateKeyEx(queue.get(), path, 0, KEY_ALL_ACCESS, key.put());
        return RegOpenKeyEx(queue.get(), path, 0, KEY_ALL_ACCESS, key.put());
    }
    rc = RegOpenKeyEx(queue.get(), path, 0, KEY_READ, key.put());
    // A malformed key name counts as a bad parameter to printer-data callers. This covers reading;
    // SetPrinterDataEx does the same translation itself for its write.
    return rc == ERROR_INVALID_NAME ? ERROR_INVALID_PARAMETER : rc;
}

}  // namespace

// Reads the value whole through the vector form and then copies it, so a short buffer gets no
// partial data. For a 10-byte value and a size of 4, the type is set, needed becomes 10 and
// ERROR_MORE_DATA is returned. A null buffer is the way to ask for the size, and gets
// ERROR_MORE_DATA even for an empty value. After any other error type and needed are left
// untouched.
uint32_t GetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t* type, uint8_t* data,
                          uint32_t size, uint32_t* needed) {
    std::vector<uint8_t> bytes;
    uint32_t t = REG_NONE;
    const uint32_t rc = GetPrinterDataEx(handle, keyName, valueName, &t, &bytes);
    if (rc != ERROR_SUCCESS) return rc;
    if (type) *type = t;
    if (needed) *needed = static_cast<uint32_t>(bytes.size());
    if (!data || size < bytes.size()) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

uint32_t GetPrinterData(PrinterHandle handle, RegName valueName, uint32_t* type, uint8_t* data, uint32_t size,
                        uint32_t* needed) {
    return GetPrinterDataEx(handle, kPrinterDriverDataKey, valueName, type, data, size, needed);
}

namespace {

// The printer-data keys this thread last opened for reading, all under one
// registry change stamp: while it holds, opening the key again would find
// the same key with the same rights (nothing made, removed or renamed, no
// other identity on the thread), so the kept handle answers what a fresh
// one would. Closed when the stamp moves on, and when the thread ends.
struct KeptDataKeys {
    // Holds a plain key handle without a destructor of its own, so the vector can move entries
    // about as it grows without closing anything. KeptDataKeys owns the keys and closes them in
    // Drop.
    struct Entry {
        std::u16string queue;
        std::u16string keyName;
        HKEY key;
    };
    // Limits the registry keys one thread holds open. When the list is full nothing is pushed out;
    // further keys are opened and closed for each call until the stamp changes.
    static constexpr size_t kMaxEntries = 8;
    uint64_t stamp = 0;
    std::vector<Entry> entries;

    ~KeptDataKeys() { Drop(); }
    void Drop() noexcept {
        for (const Entry& e : entries) RegCloseKey(e.key);
        entries.clear();
    }
    // A different stamp empties the list first, so what is left was opened under the current one.
    // Names are compared exactly: another spelling of the same key misses and is opened and kept
    // on its own, which costs time but gives the same answer.
    HKEY Find(uint64_t now, std::u16string_view queue, std::u16string_view keyName) {
        if (now != stamp) {
            Drop();
            stamp = now;
            return kNullKey;
        }
        for (const Entry& e : entries)
            if (e.queue == queue && e.keyName == keyName) return e.key;
        return kNullKey;
    }
};
// One list per thread, so it needs no lock.
thread_local KeptDataKeys t_keptDataKeys;

}  // namespace

uint32_t GetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t* type,
                          std::vector<uint8_t>* data) {
    if (keyName.view().empty()) return ERROR_INVALID_PARAMETER;
    HandleEntry entry;
    // The handle is looked up even when its key is kept, so a closed handle fails and a kept key
    // doesn't outlive the right to use it.
    if (!FindHandle(handle, entry) || entry.kind != HandleKind::Printer) return ERROR_INVALID_HANDLE;
    KeptDataKeys& kept = t_keptDataKeys;
    // Taken before the key is opened so it can be compared again afterwards. A stamp of 0 is
    // treated as having none: nothing is looked up in the list and nothing is added.
    const uint64_t stamp = RegChangeStamp();
    if (stamp != 0) {
        if (const HKEY key = kept.Find(stamp, entry.name, keyName.view()); key != kNullKey)
            return RegQueryValue(key, valueName, type, data);
    }
    RegKey key;
    // If the stamp was 41 before this open and is 42 after it, the key may already be out of date
    // as a kept one; it then serves this call and is closed by its RegKey.
    const uint32_t rc = OpenDataKey(handle, keyName, false, false, key);
    if (rc != ERROR_SUCCESS) return rc;
    // Kept only when nothing changed while it was opened.
    if (stamp == 0 || kept.entries.size() >= KeptDataKeys::kMaxEntries || RegChangeStamp() != stamp)
        return RegQueryValue(key.get(), valueName, type, data);
    // Ownership passes from the RegKey to the list, so the key stays open when this function
    // returns.
    kept.entries.push_back(KeptDataKeys::Entry{entry.name, std::u16string(keyName.view()), key.release()});
    return RegQueryValue(kept.entries.back().key, valueName, type, data);
}

uint32_t SetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t type,
                          const uint8_t* data, uint32_t size) {
    if (keyName.view().empty()) return ERROR_INVALID_PARAMETER;
    // A null pointer is allowed with size 0, which stores an empty value.
    if (size && !data) return ERROR_INVALID_PARAMETER;
    // The key is opened and written as the spooler. The caller's right is still enforced, since
    // OpenDataKey judges it by the rights stored with the handle, which the change of identity
    // doesn't alter.
    AsSpooler self;
    RegKey key;
    uint32_t rc = OpenDataKey(handle, keyName, true, true, key);
    if (rc == ERROR_INVALID_NAME) return ERROR_INVALID_PARAMETER;
    if (rc != ERROR_SUCCESS) return rc;
    return RegSetValueEx(key.get(), valueName, type, data, size);
}

uint32_t SetPrinterData(PrinterHandle handle, RegName valueName, uint32_t type, const uint8_t* data, uint32_t size) {
    return SetPrinterDataEx(handle, kPrinterDriverDataKey, valueName, type, data, size);
}

uint32_t EnumPrinterDataEx(PrinterHandle handle, RegName keyName, std::vector<PrinterDataValue>& out) {
    out.clear();
    if (keyName.view().empty()) return ERROR_INVALID_PARAMETER;
    RegKey key;
    const uint32_t rc = OpenDataKey(handle, keyName, false, false, key);
    if (rc != ERROR_SUCCESS) return rc;
    // Indexes run from 0 until the registry says there are no more. On another error the values
    // read so far stay in the list, so the result has to be checked before it is used.
    for (uint32_t i = 0;; ++i) {
        PrinterDataValue v;
        const uint32_t r = RegEnumValue(key.get(), i, &v.name, &v.type, &v.data);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return r;
        out.push_back(std::move(v));
    }
    return ERROR_SUCCESS;
}

// Reads one value by its index and opens the key anew each time, so a value added or removed
// between calls can shift the later indexes.
uint32_t EnumPrinterData(PrinterHandle handle, uint32_t index, PrinterDataValue& out) {
    RegKey key;
    uint32_t rc = OpenDataKey(handle, kPrinterDriverDataKey, false, false, key);
    // A queue without driver data looks like an empty list, so a caller counting up from 0 ends
    // its loop in the normal way.
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_NO_MORE_ITEMS;
    if (rc != ERROR_SUCCESS) return rc;
    out = PrinterDataValue();
    return RegEnumValue(key.get(), index, &out.name, &out.type, &out.data);
}

// Lists the keys below the named one. An empty name is allowed here and gives the first level, the
// keys directly under PrinterData.
uint32_t EnumPrinterKey(PrinterHandle handle, RegName keyName, std::vector<std::u16string>& out) {
    out.clear();
    RegKey key;
    const uint32_t rc = OpenDataKey(handle, keyName, false, false, key);
    if (rc != ERROR_SUCCESS) return rc;
    return RegEnumKeyNames(key.get(), out);
}

uint32_t DeletePrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName) {
    if (keyName.view().empty()) return ERROR_INVALID_PARAMETER;
    AsSpooler self;
    RegKey key;
    // Opened without creating, so deleting from a key that isn't there reports the error and
    // doesn't leave an empty key behind.
    const uint32_t rc = OpenDataKey(handle, keyName, true, false, key);
    if (rc != ERROR_SUCCESS) return rc;
    return RegDeleteValue(key.get(), valueName);
}

uint32_t DeletePrinterData(PrinterHandle handle, RegName valueName) {
    return DeletePrinterDataEx(handle, kPrinterDriverDataKey, valueName);
}

uint32_t DeletePrinterKey(PrinterHandle handle, RegName keyName) {
    // An empty name stands for PrinterData itself in OpenDataKey, and removing all of a queue's
    // data this way is refused.
    if (keyName.view().empty()) return ERROR_INVALID_PARAMETER;
    AsSpooler self;
    RegKey data;
    // The null name opens PrinterData, the parent, because a tree is deleted by name from the key
    // above it.
    const uint32_t rc = OpenDataKey(handle, nullptr, true, false, data);
    if (rc != ERROR_SUCCESS) return rc;
    return RegDeleteTree(data.get(), keyName);
}

// ====================================================================== forms

uint32_t EnumForms(PrinterHandle handle, uint32_t level, std::vector<FormInfo>& out) {
    // Accepts server and printer handles, since forms belong to the machine and not to one queue.
    // The queue isn't opened, so a printer handle works here even after its queue was deleted.
    out.clear();
    HandleEntry entry;
    if (!FindHandle(handle, entry) || entry.kind == HandleKind::XcvPort || entry.kind == HandleKind::XcvMonitor)
        return ERROR_INVALID_HANDLE;
    if (level != 1) return ERROR_INVALID_LEVEL;
    // The built-in forms come first in the list, and GetForm takes the first name that matches.
    AppendBuiltInForms(out);
    return AppendUserForms(out);
}

// Builds the full list at each call and searches it without regard to case, so its handle and
// level checks are those of EnumForms.
uint32_t GetForm(PrinterHandle handle, std::u16string_view formName, uint32_t level, FormInfo& out) {
    std::vector<FormInfo> all;
    const uint32_t rc = EnumForms(handle, level, all);
    if (rc != ERROR_SUCCESS) return rc;
    for (const FormInfo& f : all) {
        if (EqualsNoCase(f.name, formName)) {
            out = f;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_FORM_NAME;
}

namespace {
// The checks shared by adding, changing and deleting a form, run before any of them switches to
// the spooler. A null form, as DeleteForm passes, skips the tests on its contents.
uint32_t CheckFormChange(PrinterHandle handle, uint32_t level, const FormInfo* form) {
    HandleEntry entry;
    if (!FindHandle(handle, entry) || entry.kind == HandleKind::XcvPort || entry.kind == HandleKind::XcvMonitor)
        return ERROR_INVALID_HANDLE;
    // Forms don't belong to the queue, but a change through a handle whose queue was deleted is
    // still refused.
    if (entry.kind == HandleKind::Printer) {
        RegKey queue;
        const uint32_t rc = OpenQueueOf(entry, queue, KEY_READ);
        if (rc != ERROR_SUCCESS) return rc;
    }
    if (!CanAdminister(entry)) return ERROR_ACCESS_DENIED;
    if (level != 1) return ERROR_INVALID_LEVEL;
    if (form) {
        if (form->name.empty() || form->name.size() > 63) return ERROR_INVALID_FORM_NAME;
        // With FORM_USER 0, FORM_BUILTIN 1 and FORM_PRINTER 2, this lets 0 and 2 through: a caller
        // can't store a form marked as built in.
        if (form->flags == FORM_BUILTIN || form->flags > FORM_PRINTER) return ERROR_INVALID_PARAMETER;
        // The printable area has to lie within the page and have some extent. On a width of
        // 210000, left 5000 with right 205000 passes, right 210000 passes too, right 210001 is
        // outside, and left equal to right leaves no area.
        if (form->width <= 0 || form->height <= 0 || form->left < 0 || form->top < 0 || form->right > form->width ||
            form->bottom > form->height || form->left >= form->right || form->top >= form->bottom)
            return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}
}  // namespace

uint32_t AddForm(PrinterHandle handle, uint32_t level, const FormInfo& form) {
    uint32_t rc = CheckFormChange(handle, level, &form);
    if (rc != ERROR_SUCCESS) return rc;
    // Built-in names are kept from users' forms so that a stored form can't share a name with one
    // of them.
    if (IsBuiltInFormName(form.name)) return ERROR_FILE_EXISTS;
    AsSpooler self;
    return StoreUserForm(form, false);
}

uint32_t SetForm(PrinterHandle handle, std::u16string_view formName, uint32_t level, const FormInfo& form) {
    uint32_t rc = CheckFormChange(handle, level, &form);
    if (rc != ERROR_SUCCESS) return rc;
    if (IsBuiltInFormName(formName)) return ERROR_ACCESS_DENIED;
    // The name in the record must be the one addressed, apart from case, so a form can't be
    // renamed through this call.
    if (!EqualsNoCase(formName, form.name)) return ERROR_INVALID_PARAMETER;
    AsSpooler self;
    return StoreUserForm(form, true);
}

uint32_t DeleteForm(PrinterHandle handle, std::u16string_view formName) {
    uint32_t rc = CheckFormChange(handle, 1, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    if (IsBuiltInFormName(formName)) return ERROR_ACCESS_DENIED;
    AsSpooler self;
    return DeleteUserForm(formName);
}

// ====================================================================== ports

uint32_t EnumPorts(std::u16string_view serverName, uint32_t level, std::vector<PortInfo>& out) {
    out.clear();
    if (!IsLocalServerName(serverName)) return ERROR_INVALID_NAME;
    if (level != 1 && level != 2) return ERROR_INVALID_LEVEL;
    EnsureSpoolerInitialized();
    ListPorts(out);
    // Level 1 promises names alone, so each record is rebuilt with just its name and the rest
    // emptied.
    if (level == 1)
        for (PortInfo& p : out) p = PortInfo{p.name, {}, {}, 0};
    return ERROR_SUCCESS;
}

uint32_t AddLocalPort(std::u16string_view portName) {
    // The administrator test has to come before AsSpooler, because it asks who the thread is
    // running as. The other calls here that add or delete ports keep the same order.
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    EnsureSpoolerInitialized();
    AsSpooler self;
    return StoreLocalPort(portName);
}

uint32_t AddTcpPort(const PortData1& port) {
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    EnsureSpoolerInitialized();
    AsSpooler self;
    return StoreTcpPort(port, false);
}

uint32_t AddWsdPort(std::u16string_view portName, std::u16string_view deviceId) {
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    EnsureSpoolerInitialized();
    AsSpooler self;
    return StoreWsdPort(portName, deviceId);
}

uint32_t GetPortDeviceId(std::u16string_view portName, std::u16string& deviceId) {
    EnsureSpoolerInitialized();
    return ReadPortDeviceId(portName, deviceId);
}

uint32_t DeletePort(std::u16string_view portName) {
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    AsSpooler self;
    return RemovePort(portName);
}

// Reports on two levels. The return value covers the call itself, such as a bad handle or pointer,
// while the command's own outcome goes into status, so ERROR_SUCCESS alone doesn't mean that the
// command worked. A monitor's channel knows AddPort and DeletePort, a port's channel GetConfigInfo
// and ConfigPort; other names give ERROR_INVALID_FUNCTION in status.
uint32_t XcvData(PrinterHandle xcvHandle, std::u16string_view dataName, const uint8_t* input, uint32_t inputSize,
                 uint8_t* output, uint32_t outputSize, uint32_t* needed, uint32_t* status) {
    HandleEntry entry;
    if (!FindHandle(xcvHandle, entry)) return ERROR_INVALID_HANDLE;
    if (entry.kind != HandleKind::XcvPort && entry.kind != HandleKind::XcvMonitor) return ERROR_INVALID_HANDLE;
    if (!status) return ERROR_INVALID_PARAMETER;
    if (inputSize && !input) return ERROR_INVALID_PARAMETER;
    if (needed) *needed = 0;
    // OpenPrinter gives out these handles with the administer right or not at all; the commands
    // that change something test it again for themselves.
    const bool admin = (entry.access & SERVER_ACCESS_ADMINISTER) != 0;
    // Reads the whole input as a string and treats an empty result as no name given.
    auto portNameFromInput = [&](std::u16string& name) {
        name = RegDecodeString(input, inputSize);
        return !name.empty();
    };
    AsSpooler self;
    if (entry.kind == HandleKind::XcvMonitor) {
        const bool tcp = entry.name == kTcpPortMonitor;
        if (dataName == u"AddPort") {
            if (!admin) { *status = ERROR_ACCESS_DENIED; return ERROR_SUCCESS; }
            if (tcp) {
                PortData1 port;
                if (!DecodePortData1(input, inputSize, port) || port.version != 1) {
                    *status = ERROR_INVALID_PARAMETER;
                    return ERROR_SUCCESS;
                }
                *status = StoreTcpPort(port, false);
            } else {
                std::u16string name;
                *status = portNameFromInput(name) ? StoreLocalPort(name) : ERROR_INVALID_PARAMETER;
            }
            return ERROR_SUCCESS;
        }
        if (dataName == u"DeletePort") {
            if (!admin) { *status = ERROR_ACCESS_DENIED; return ERROR_SUCCESS; }
            std::u16string name;
            // For the TCP monitor, 64 units of 2 bytes make 128, so an input of at least that size
            // is taken as the structure and just its name field is read. A shorter one, say 20
            // bytes, is read as a plain name, like every input to the local monitor.
            if (tcp && inputSize >= 128) {
                // DELETE_PORT_DATA_1 starts with the port name (64 units).
                name = RegDecodeString(input, 128);
            } else if (!portNameFromInput(name)) {
                *status = ERROR_INVALID_PARAMETER;
                return ERROR_SUCCESS;
            }
            PortInfo info;
            // The port has to belong to the monitor this handle was opened for, so the TCP channel
            // can't delete a local port. One of another monitor is reported as unknown.
            if (!FindPort(name, info) || info.monitorName != entry.name) {
                *status = ERROR_UNKNOWN_PORT;
                return ERROR_SUCCESS;
            }
            *status = RemovePort(name);
            return ERROR_SUCCESS;
        }
        *status = ERROR_INVALID_FUNCTION;
        return ERROR_SUCCESS;
    }
    // A port's channel.
    PortInfo info;
    // Looked up again at each call, since the port may have been deleted after the handle was
    // opened.
    if (!FindPort(entry.name, info)) {
        *status = ERROR_UNKNOWN_PORT;
        return ERROR_SUCCESS;
    }
    const bool tcp = info.monitorName == kTcpPortMonitor;
    if (dataName == u"GetConfigInfo") {
        if (!tcp) { *status = ERROR_INVALID_PARAMETER; return ERROR_SUCCESS; }
        // The size is tested first so that the four bytes at 128 aren't read beyond a short input.
        // They must be 1, 0, 0, 0, the little-endian number 1.
        if (inputSize < kConfigInfoData1Size || input[128] != 1 || input[129] || input[130] || input[131]) {
            *status = ERROR_INVALID_PARAMETER;
            return ERROR_SUCCESS;
        }
        // Set before the buffer is tested, so a caller whose buffer is missing or too small learns
        // the size to come back with.
        if (needed) *needed = kPortData1Size;
        if (!output || outputSize < kPortData1Size) {
            *status = ERROR_INSUFFICIENT_BUFFER;
            return ERROR_SUCCESS;
        }
        PortData1 data;
        if (!ReadTcpPort(info.name, data)) {
            *status = ERROR_INVALID_DATA;
            return ERROR_SUCCESS;
        }
        const std::vector<uint8_t> bytes = EncodePortData1(data);
        std::memcpy(output, bytes.data(), bytes.size());
        *status = ERROR_SUCCESS;
        return ERROR_SUCCESS;
    }
    if (dataName == u"ConfigPort") {
        if (!tcp) { *status = ERROR_INVALID_PARAMETER; return ERROR_SUCCESS; }
        if (!admin) { *status = ERROR_ACCESS_DENIED; return ERROR_SUCCESS; }
        PortData1 data;
        if (!DecodePortData1(input, inputSize, data)) {
            *status = ERROR_INVALID_PARAMETER;
            return ERROR_SUCCESS;
        }
        // The handle decides which port is changed; a name in the input is replaced, so it can't
        // redirect the change to another port.
        data.portName = info.name;
        *status = StoreTcpPort(data, true);
        return ERROR_SUCCESS;
    }
    *status = ERROR_INVALID_FUNCTION;
    return ERROR_SUCCESS;
}

// ====================================================================== drivers

uint32_t GetPrinterDriver(PrinterHandle handle, std::u16string_view environment, uint32_t level, DriverInfo& out) {
    HandleEntry entry;
    RegKey queue;
    const uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    // The queue stores its driver's name and no environment, so the same name is looked up in
    // whichever environment the caller asks for.
    const std::optional<std::u16string> driverName = ReadString(queue.get(), u"Printer Driver");
    if (!driverName || driverName->empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
    return ReadDriverRecord(environment, *driverName, level, out);
}

uint32_t EnumPrinterDrivers(std::u16string_view serverName, std::u16string_view environment, uint32_t level,
                            std::vector<DriverInfo>& out) {
    out.clear();
    if (!IsLocalServerName(serverName)) return ERROR_BAD_NETPATH;
    return ListDriverRecords(environment, level, out);
}

uint32_t EnumPrintProcessors(std::u16string_view serverName, std::u16string_view environment,
                             std::vector<std::u16string>& out) {
    out.clear();
    if (!IsLocalServerName(serverName)) return ERROR_BAD_NETPATH;
    std::vector<DriverInfo> drivers;
    const uint32_t rc = ListDriverRecords(environment, 8, drivers);
    if (rc != ERROR_SUCCESS) return rc;
    // The built-in processor is listed first, even when there are no drivers.
    out.push_back(kBuiltInPrintProcessor);
    for (const DriverInfo& d : drivers) {
        if (d.printProcessor.empty()) continue;
        // Each processor is listed once, ignoring case: drivers naming "Foo" and "FOO" give one
        // entry, in the spelling that came first.
        bool known = false;
        for (const std::u16string& p : out)
            if (EqualsNoCase(p, d.printProcessor)) known = true;
        if (!known) out.push_back(d.printProcessor);
    }
    return ERROR_SUCCESS;
}

uint32_t GetPrinterDriverDirectory(std::u16string_view serverName, std::u16string_view environment, uint32_t level,
                                   std::u16string& out) {
    out.clear();
    if (!IsLocalServerName(serverName)) return ERROR_BAD_NETPATH;
    if (level != 1) return ERROR_INVALID_LEVEL;
    const std::optional<std::u16string> dir = DriverDirectoryOf(environment);
    if (!dir) return ERROR_INVALID_ENVIRONMENT;
    out = *dir;
    return ERROR_SUCCESS;
}

uint32_t AddPrinterDriverEx(std::u16string_view serverName, uint32_t level, const DriverInfo& info, uint32_t flags) {
    if (!IsLocalServerName(serverName)) return ERROR_BAD_NETPATH;
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    // Of the levels from 2 to 8, 5 and 7 are not accepted. The level goes on to StoreDriverRecord
    // along with the record.
    if (level != 2 && level != 3 && level != 4 && level != 6 && level != 8) return ERROR_INVALID_LEVEL;
    EnsureSpoolerInitialized();
    AsSpooler self;
    return StoreDriverRecord(level, info, flags);
}

uint32_t AddPrinterDriver(std::u16string_view serverName, uint32_t level, const DriverInfo& info) {
    return AddPrinterDriverEx(serverName, level, info, APD_COPY_NEW_FILES);
}

uint32_t DeletePrinterDriver(std::u16string_view serverName, std::u16string_view environment,
                             std::u16string_view driverName) {
    if (!IsLocalServerName(serverName)) return ERROR_BAD_NETPATH;
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    AsSpooler self;
    return RemoveDriverRecord(environment, driverName);
}

uint32_t InstallPrinterDriverFromInf(std::u16string_view infPath, std::u16string_view modelName,
                                     std::u16string_view environment) {
    if (!IsSpoolerAdministrator()) return ERROR_ACCESS_DENIED;
    EnsureSpoolerInitialized();
    DriverInfo info;
    // The INF is read before AsSpooler begins, under the caller's own identity; just the storing
    // of the driver is done as the spooler.
    uint32_t rc = ReadDriverFromInf(infPath, modelName, environment, info);
    if (rc != ERROR_SUCCESS) return rc;
    AsSpooler self;
    return StoreDriverRecord(8, info, APD_COPY_ALL_FILES);
}

// ====================================================================== jobs

uint32_t AddJob(PrinterHandle handle, uint32_t* jobId, std::u16string* spoolFilePath) {
    if (!jobId) return ERROR_INVALID_PARAMETER;
    *jobId = 0;
    HandleEntry entry;
    RegKey queue;
    uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    // Making a job needs the use right on the handle, which is also what an open without any
    // desired access grants.
    if (!(entry.access & PRINTER_ACCESS_USE)) return ERROR_ACCESS_DENIED;
    JobInfo job;
    job.printerName = entry.name;
    job.machineName = u"\\\\" + GetLocalMachineName();
    job.userName = KeptUserNameOfUid(GetThreadUid());
    job.dataType = entry.dataType;
    job.printProcessor = ReadString(queue.get(), u"Print Processor").value_or(u"winprint");
    job.driverName = ReadString(queue.get(), u"Printer Driver").value_or(u"");
    job.priority = 1;
    job.status = JOB_STATUS_SPOOLING;
    // Taken while the thread still has the caller's identity, as this uid becomes the job's owner
    // and later decides who may change it.
    const uint32_t owner = GetThreadUid();
    // The queue's key was opened as the caller and isn't needed any more; CreateJobRecord gets the
    // queue by name.
    queue.reset();
    // The administrator's jobs are written as the spooler; a user's go to
    // the user's own keys, written as the user.
    const bool machine = KeepsJobsInMachineStore();
    std::optional<AsSpooler> self;
    if (machine) self.emplace();
    rc = CreateJobRecord(entry.name, job, owner, *jobId);
    // Ends the spooler's identity before the folder is worked out, so a user's LocalAppData is
    // looked up, and the folder made, as the caller.
    self.reset();
    if (rc != ERROR_SUCCESS) return rc;
    if (spoolFilePath) {
        // A user's spool files are in a folder of the user's own.
        const std::u16string folder = machine ? GetKnownFolderPath(KnownFolder::System) + u"\\spool\\PRINTERS"
                                              : GetKnownFolderPath(KnownFolder::LocalAppData, true) + u"\\Kovra\\Spool";
        std::string linuxFolder;
        if (MapWindowsPath(folder, linuxFolder) == ERROR_SUCCESS) EnsureDirectory(linuxFolder, 0700);
        char16_t number[16];
        const std::string digits = std::to_string(*jobId);
        size_t n = 0;
        // Pads to at least five digits: job 42 gives 00042.SPL and job 123456 gives 123456.SPL. A
        // 32-bit id has at most 10 digits, so 16 units are enough.
        for (size_t pad = digits.size(); pad < 5; ++pad) number[n++] = u'0';
        for (char c : digits) number[n++] = char16_t(c);
        *spoolFilePath = folder + u"\\" + std::u16string(number, n) + u".SPL";
    }
    return ERROR_SUCCESS;
}

// A job's parameter text carries what the driver hands its render side,
// pass codes among it: only the job's owner and the administrator read it.
void HideOthersParameters(const HandleEntry& entry, std::vector<JobInfo>& jobs, const std::vector<JobPlace>& places) {
    // Either is enough to see everything: the administer right on the handle, or being an
    // administrator now.
    if (CanAdminister(entry) || IsSpoolerAdministrator())
        return;
    // The two lists run in parallel, with places[i] describing jobs[i]. Others' jobs stay in the
    // list and lose just their parameter text.
    for (size_t i = 0; i < jobs.size() && i < places.size(); ++i)
        if (places[i].owner != GetThreadUid())
            jobs[i].parameters.clear();
}

uint32_t GetJob(PrinterHandle handle, uint32_t jobId, uint32_t level, JobInfo& out) {
    HandleEntry entry;
    RegKey queue;
    const uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (level != 1 && level != 2) return ERROR_INVALID_LEVEL;
    // Lists of one job, so that the same function hides the parameters here and in EnumJobs. It
    // has to run before the job is moved to the caller.
    std::vector<JobInfo> jobs(1);
    std::vector<JobPlace> places(1);
    if (const uint32_t read = ReadJob(queue.get(), entry.name, jobId, level, jobs[0], places[0]);
        read != ERROR_SUCCESS)
        return read;
    HideOthersParameters(entry, jobs, places);
    out = std::move(jobs[0]);
    return ERROR_SUCCESS;
}

namespace {

// The hook is held through a shared pointer so that SetJob can copy it under the lock and call it
// afterwards. A hook replaced during such a call stays alive until the call is over.
struct JobControlHookSlot {
    std::mutex lock;
    std::shared_ptr<JobControlHook> hook;
};

JobControlHookSlot& JobControlHooks() {
    // As it isn't destroyed, threads still working on jobs while static objects are torn down find
    // a valid slot.
    static JobControlHookSlot* slot = new JobControlHookSlot;  // lives to the end of the process
    return *slot;
}

}  // namespace

void SetJobControlHook(JobControlHook hook) {
    JobControlHookSlot& slot = JobControlHooks();
    std::lock_guard<std::mutex> guard(slot.lock);
    // An empty function is stored as a null pointer, so SetJob has a single test for having no
    // hook.
    slot.hook = hook ? std::make_shared<JobControlHook>(std::move(hook)) : nullptr;
}

// Finds the job, checks that the caller may change it, writes the change under the identity that
// owns the record, and then tells the hook. Reading comes first because both the right and the
// identity depend on the job's place.
uint32_t SetJob(PrinterHandle handle, uint32_t jobId, uint32_t level, const JobInfo* info, uint32_t command) {
    HandleEntry entry;
    RegKey queue;
    uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (level != 0 && level != 1 && level != 2) return ERROR_INVALID_LEVEL;
    if (level != 0 && !info) return ERROR_INVALID_PARAMETER;
    // A change that keeps the job's place (no position, or the one it has)
    // touches that job alone; a move renumbers the queue.
    std::vector<JobInfo> jobs(1);
    std::vector<JobPlace> places(1);
    size_t index = 0;
    // Read at level 2 whatever level the caller gave, since the current position is needed to tell
    // a move from a change in place.
    if ((rc = ReadJob(queue.get(), entry.name, jobId, 2, jobs[0], places[0])) != ERROR_SUCCESS) return rc;
    const bool inPlace =
        level == 0 || info->position == JOB_POSITION_UNSPECIFIED || info->position == jobs[0].position;
    if (!inPlace) {
        // The one-job lists are replaced by the whole queue, so index must be found anew. For a
        // job at position 3, asking for position 1 gets here, while asking for 3 or leaving it
        // unspecified doesn't.
        ReadJobs(queue.get(), entry.name, 2, jobs, &places);
        index = jobs.size();
        for (size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].jobId == jobId) index = i;
        // The job was there a moment ago but may have gone between the two reads.
        if (index == jobs.size()) return ERROR_INVALID_PARAMETER;
    }
    // Owners may change their own jobs through any printer handle; for someone else's job the
    // handle needs the administer right.
    if (places[index].owner != GetThreadUid() && !CanAdminister(entry)) return ERROR_ACCESS_DENIED;
    queue.reset();
    // The inner function limits how long the spooler's identity lasts: it ends when this returns,
    // so the hook below runs as the caller.
    rc = [&] {
        // The machine's records are written as the spooler; the caller's
        // own keys (and, for uid 0, the users' keys) as the caller.
        std::optional<AsSpooler> self;
        if (!places[index].userStore) self.emplace();
        if (inPlace) return UpdateJobInPlace(entry.name, jobId, places[index], level, info, command);
        return UpdateJobRecord(entry.name, jobs, places, index, level, info, command);
    }();
    // The hook hears of commands that were carried out. A failed one, or a change of fields with
    // command 0, is not reported.
    if (rc == ERROR_SUCCESS && command != 0) {
        // Copied under the lock and called without it, so a hook may replace itself or control
        // another job without deadlock.
        std::shared_ptr<JobControlHook> hook;
        {
            JobControlHookSlot& slot = JobControlHooks();
            std::lock_guard<std::mutex> guard(slot.lock);
            hook = slot.hook;
        }
        if (hook)
            (*hook)(entry.name, jobId, command);
    }
    return rc;
}

uint32_t EnumJobs(PrinterHandle handle, uint32_t firstJob, uint32_t count, uint32_t level,
                  std::vector<JobInfo>& out) {
    out.clear();
    HandleEntry entry;
    RegKey queue;
    const uint32_t rc = ResolveQueue(handle, entry, queue);
    if (rc != ERROR_SUCCESS) return rc;
    if (level != 1 && level != 2) return ERROR_INVALID_LEVEL;
    std::vector<JobInfo> jobs;
    std::vector<JobPlace> places;
    ReadJobs(queue.get(), entry.name, level, jobs, &places);
    // Must run on the full list, before the selection below, because places is lined up with jobs
    // and not with out.
    HideOthersParameters(entry, jobs, places);
    // firstJob is a position in the list counted from 0, not a job id. With five jobs, a firstJob
    // of 3 and a count of 10, the last two are returned; a start past the end gives an empty list
    // and success.
    for (size_t i = firstJob; i < jobs.size() && out.size() < count; ++i) out.push_back(std::move(jobs[i]));
    return ERROR_SUCCESS;
}

}  // namespace plat
