#pragma once
// The print spooler: print queues, their printer data, drivers and their
// files, forms, ports with their port monitors' configuration calls, jobs,
// printer handles with access rights, and the print system's execution data.
//
// Storage. Everything the spooler keeps is in the registry store
// (platform/registry/Registry.h), below HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Print":
//   Printers\<queue key>            the queue record (values "Name", "Port",
//                                   "Printer Driver", "Attributes", ...)
//   Printers\<queue key>\PrinterData\<key>   printer data by key
//   Printers\<queue key>\PerUser\<SID>       per-user default devmode
//   Printers\<queue key>\Jobs\<id>           job records
//   Environments\<environment>\Drivers\Version-3\<driver>   driver records
//   Forms                           user and printer forms, one value a form
//   Monitors\<monitor>\Ports\<port> ports of the local, TCP/IP and WSD monitors
// so every process on one Kovra root sees one spooler. The queue key is the
// queue's name with '\' written as ',' (a connection "\\srv\q" is ",,srv,q").
// The store is written with the spooler's own account (uid 0, as the service
// runs as the system); the spooler itself checks what the caller may do.
//
// Access. Everybody may open a queue for use (PRINTER_ACCESS_USE) and read
// it, its printer data, drivers, forms, ports and jobs. Administering
// (PRINTER_ACCESS_ADMINISTER, PRINTER_ALL_ACCESS, SERVER_ACCESS_ADMINISTER)
// is granted to the spooler's administrator: uid 0 (see
// platform/win/Identity.h), the owner of the registry store below the Kovra
// root (a per-user store is its owner's own print system), or a member of
// the group named by the machine setting "SpoolerAdministratorsGroup" (a
// string value of HKLM "SYSTEM\CurrentControlSet\Control\Print", which only
// the administrator can write); never a low-integrity thread. Tests may grant
// it to their own process with SetSpoolerAdministratorOverride(true). Opening
// with more than the caller is granted answers ERROR_ACCESS_DENIED (callers
// that want "the greatest access allowed" try all access first, then use).
// Changing printer data, the queue record, forms or ports needs an
// administering handle: on a use-only handle those calls answer
// ERROR_ACCESS_DENIED. Adding and deleting queues and drivers needs the
// administrator.
//
// Handles. Printer handles are process-wide, usable from any thread, never
// null or -1. A handle that was never opened (or was closed) answers
// ERROR_INVALID_HANDLE; a handle to a queue that was deleted since answers
// ERROR_PRINTER_DELETED.
//
// Records. The platform's records (PRINTER_INFO_n, DRIVER_INFO_n, JOB_INFO_n,
// FORM_INFO_1, PORT_INFO_n) are given as the structs below: one struct a
// kind, whose level says which fields a call fills (the others stay
// empty). GetRecordSize tells the size the platform's buffer of that record
// would need (64-bit layout, texts UTF-16 with their terminators), for
// callers that report it.
//
// Files. Driver files live in the driver directory of their environment,
// "C:\Windows\System32\spool\drivers\x64\3" for "Windows x64" (mapped below
// the Kovra root, platform/paths/Paths.h). Driver records keep file names;
// the calls answer full Windows-form paths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/win/WinError.h"

namespace plat {

// A printer handle (the platform's HANDLE).
using PrinterHandle = void*;
inline PrinterHandle InvalidPrinterHandle() noexcept { return reinterpret_cast<PrinterHandle>(intptr_t(-1)); }
inline bool IsNullOrInvalidPrinterHandle(PrinterHandle h) noexcept {
    return h == nullptr || h == InvalidPrinterHandle();
}

// Spooler results beyond platform/win/WinError.h.
inline constexpr uint32_t ERROR_INVALID_LEVEL = 124;
inline constexpr uint32_t ERROR_UNKNOWN_PRINT_MONITOR = 3000;
inline constexpr uint32_t ERROR_PRINTER_DRIVER_IN_USE = 3001;
inline constexpr uint32_t ERROR_INVALID_ENVIRONMENT = 1805;
inline constexpr uint32_t ERROR_INVALID_PRINTER_COMMAND = 1803;
inline constexpr uint32_t ERROR_PRINTER_DELETED = 1905;
inline constexpr uint32_t ERROR_INVALID_PRINTER_STATE = 1906;

// Access rights of printer and server handles.
inline constexpr uint32_t SERVER_ACCESS_ADMINISTER = 0x00000001;
inline constexpr uint32_t SERVER_ACCESS_ENUMERATE = 0x00000002;
inline constexpr uint32_t PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr uint32_t PRINTER_ACCESS_USE = 0x00000008;
inline constexpr uint32_t PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
inline constexpr uint32_t STANDARD_RIGHTS_REQUIRED = 0x000F0000;
inline constexpr uint32_t PRINTER_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
inline constexpr uint32_t PRINTER_READ = READ_CONTROL | PRINTER_ACCESS_USE;
inline constexpr uint32_t PRINTER_WRITE = READ_CONTROL | PRINTER_ACCESS_USE;
inline constexpr uint32_t PRINTER_EXECUTE = READ_CONTROL | PRINTER_ACCESS_USE;
inline constexpr uint32_t SERVER_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;
inline constexpr uint32_t SERVER_READ = READ_CONTROL | SERVER_ACCESS_ENUMERATE;

// Queue attributes.
inline constexpr uint32_t PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr uint32_t PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr uint32_t PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr uint32_t PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr uint32_t PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr uint32_t PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
inline constexpr uint32_t PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr uint32_t PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x00000080;
inline constexpr uint32_t PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;
inline constexpr uint32_t PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
inline constexpr uint32_t PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
inline constexpr uint32_t PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
inline constexpr uint32_t PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
inline constexpr uint32_t PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

// EnumPrinters flags.
inline constexpr uint32_t PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr uint32_t PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr uint32_t PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr uint32_t PRINTER_ENUM_NAME = 0x00000008;
inline constexpr uint32_t PRINTER_ENUM_SHARED = 0x00000020;

// SetPrinter level 0 commands.
inline constexpr uint32_t PRINTER_CONTROL_PAUSE = 1;
inline constexpr uint32_t PRINTER_CONTROL_RESUME = 2;
inline constexpr uint32_t PRINTER_CONTROL_PURGE = 3;
inline constexpr uint32_t PRINTER_CONTROL_SET_STATUS = 4;
inline constexpr uint32_t PRINTER_STATUS_PAUSED = 0x00000001;

// SetPrinter level 7 actions (directory publishing).
inline constexpr uint32_t DSPRINT_PUBLISH = 0x00000001;
inline constexpr uint32_t DSPRINT_UPDATE = 0x00000002;
inline constexpr uint32_t DSPRINT_UNPUBLISH = 0x00000004;
inline constexpr uint32_t DSPRINT_REPUBLISH = 0x00000008;

// The printer-data keys the spooler itself keeps.
inline constexpr char16_t kPrinterDriverDataKey[] = u"PrinterDriverData";
inline constexpr char16_t kDsSpoolerKey[] = u"DsSpooler";
inline constexpr char16_t kDsDriverKey[] = u"DsDriver";

// Driver environments and their processor folders below the drivers folder.
inline constexpr char16_t kEnvironmentX64[] = u"Windows x64";       // "x64", the current one
inline constexpr char16_t kEnvironmentX86[] = u"Windows NT x86";    // "W32X86"
inline constexpr char16_t kEnvironmentIa64[] = u"Windows IA64";     // "IA64"

// ------------------------------------------------------------------ records

// PRINTER_DEFAULTS: data type (empty: the queue's), devmode (may be empty)
// and the desired access (0: PRINTER_ACCESS_USE).
struct PrinterDefaults {
    std::u16string dataType;
    std::vector<uint8_t> devMode;
    uint32_t desiredAccess = 0;
};

// PRINTER_INFO_1, 2, 4, 5, 7, 8 and 9 in one: level 1 fills flags,
// description ("name,driver,comment"), name and comment; level 2 everything
// but the DS fields and the per-user devmode; level 4 name, server name and
// attributes; level 5 name, port name, attributes and the two time-outs;
// level 7 the object GUID and the DS action; level 8 the global default
// devmode; level 9 the calling user's default devmode (the global one when
// the user has none).
struct PrinterInfo {
    uint32_t flags = 0;  // level 1: PRINTER_ENUM_ICON8 (0x40) for a queue
    std::u16string description;
    std::u16string serverName;   // "\\server" for a connection, empty for a local queue
    std::u16string printerName;  // "\\server\share" for a connection
    std::u16string shareName;
    std::u16string portName;
    std::u16string driverName;
    std::u16string comment;
    std::u16string location;
    std::vector<uint8_t> devMode;  // levels 2, 8, 9
    std::u16string sepFile;
    std::u16string printProcessor;
    std::u16string dataType;
    std::u16string parameters;
    uint32_t attributes = 0;
    uint32_t priority = 1;
    uint32_t defaultPriority = 0;
    uint32_t startTime = 0;
    uint32_t untilTime = 0;
    uint32_t status = 0;
    uint32_t jobs = 0;
    uint32_t averagePpm = 0;
    uint32_t deviceNotSelectedTimeout = 15000;  // level 5
    uint32_t transmissionRetryTimeout = 45000;  // level 5
    std::u16string objectGuid;                  // level 7
    uint32_t dsAction = 0;                      // level 7
};

// DRIVER_INFO_1 to 8 in one. Level 1: name. 2: version, name, environment,
// driver path, data file, configuration file. 3: and help file, dependent
// files, monitor name, default data type. 4: and previous names. 5: level 3's
// first six and the attributes and versions of the files. 6: level 4 and
// date, version, manufacturer, URL, hardware id, provider. 8: level 6 and
// print processor, vendor setup, colour profiles, INF path, driver
// attributes, core driver dependencies, minimum inbox version. Paths are full
// Windows-form paths in the driver directory.
struct DriverInfo {
    uint32_t version = 3;
    std::u16string name;
    std::u16string environment;
    std::u16string driverPath;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;
    std::vector<std::u16string> dependentFiles;
    std::u16string monitorName;
    std::u16string defaultDataType;
    std::vector<std::u16string> previousNames;
    uint32_t driverAttributes = 0;        // level 5
    uint32_t configVersion = 0;           // level 5
    uint32_t driverFileVersion = 0;       // level 5
    uint64_t driverDate = 0;              // FILETIME
    uint64_t driverVersion = 0;           // four 16-bit parts, most significant first
    std::u16string manufacturer;
    std::u16string oemUrl;
    std::u16string hardwareId;
    std::u16string provider;
    std::u16string printProcessor;
    std::u16string vendorSetup;
    std::vector<std::u16string> colorProfiles;
    std::u16string infPath;
    uint32_t printerDriverAttributes = 0;
    std::vector<std::u16string> coreDriverDependencies;
    uint64_t minInboxDriverVerDate = 0;
    uint64_t minInboxDriverVerVersion = 0;
};

// The SYSTEMTIME of a job's submission (UTC).
struct SystemTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

inline constexpr uint32_t JOB_STATUS_PAUSED = 0x00000001;
inline constexpr uint32_t JOB_STATUS_DELETING = 0x00000004;
inline constexpr uint32_t JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr uint32_t JOB_STATUS_PRINTED = 0x00000080;
inline constexpr uint32_t JOB_CONTROL_PAUSE = 1;
inline constexpr uint32_t JOB_CONTROL_RESUME = 2;
inline constexpr uint32_t JOB_CONTROL_CANCEL = 3;
inline constexpr uint32_t JOB_CONTROL_RESTART = 4;
inline constexpr uint32_t JOB_CONTROL_DELETE = 5;
inline constexpr uint32_t JOB_POSITION_UNSPECIFIED = 0;

// JOB_INFO_1 and 2 in one (level 2 adds notify name, print processor,
// parameters, driver name, devmode, start and until time, size and time).
struct JobInfo {
    uint32_t jobId = 0;
    std::u16string printerName;
    std::u16string machineName;
    std::u16string userName;
    std::u16string document;
    std::u16string notifyName;
    std::u16string dataType;
    std::u16string printProcessor;
    std::u16string parameters;
    std::u16string driverName;
    std::vector<uint8_t> devMode;
    std::u16string statusText;
    uint32_t status = 0;
    uint32_t priority = 1;
    uint32_t position = 0;
    uint32_t startTime = 0;
    uint32_t untilTime = 0;
    uint32_t totalPages = 0;
    uint32_t size = 0;
    SystemTime submitted;
    uint32_t time = 0;
    uint32_t pagesPrinted = 0;
};

inline constexpr uint32_t FORM_USER = 0;
inline constexpr uint32_t FORM_BUILTIN = 1;
inline constexpr uint32_t FORM_PRINTER = 2;

// FORM_INFO_1: sizes in thousandths of a millimetre.
struct FormInfo {
    uint32_t flags = FORM_USER;
    std::u16string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // imageable area
};

inline constexpr uint32_t PORT_TYPE_WRITE = 0x1;
inline constexpr uint32_t PORT_TYPE_READ = 0x2;
inline constexpr uint32_t PORT_TYPE_NET_ATTACHED = 0x8;

// PORT_INFO_1 (name) and 2 (name, monitor, description, type).
struct PortInfo {
    std::u16string name;
    std::u16string monitorName;
    std::u16string description;
    uint32_t type = 0;
};

// The port monitors the spooler has.
inline constexpr char16_t kLocalPortMonitor[] = u"Local Port";
inline constexpr char16_t kTcpPortMonitor[] = u"Standard TCP/IP Port";
inline constexpr char16_t kWsdPortMonitor[] = u"WSD Port";

// The standard TCP/IP port monitor's port record (PORT_DATA_1), 964 bytes
// on the wire: port name (64 UTF-16 units) at 0, version 128, protocol 132,
// size 136, reserved 140, host address (49 units) 144, SNMP community (33)
// 242, double-spool flag 308, queue name (33) 312, IP address (16) 378,
// 540 reserved bytes 410, 2 bytes of alignment 950, port number 952, SNMP
// enabled 956, SNMP device index 960. Texts are zero-terminated within their
// fields.
inline constexpr uint32_t kPortData1Size = 964;
inline constexpr uint32_t PROTOCOL_RAWTCP_TYPE = 1;
inline constexpr uint32_t PROTOCOL_LPR_TYPE = 2;
struct PortData1 {
    std::u16string portName;     // at most 63 units
    uint32_t version = 1;
    uint32_t protocol = PROTOCOL_RAWTCP_TYPE;
    uint32_t size = kPortData1Size;
    std::u16string hostAddress;  // at most 48 units
    std::u16string snmpCommunity;
    uint32_t doubleSpool = 0;
    std::u16string queue;
    std::u16string ipAddress;
    uint32_t portNumber = 9100;
    uint32_t snmpEnabled = 0;
    uint32_t snmpDevIndex = 1;
};
// Writes the record field by field; texts longer than their field are cut.
std::vector<uint8_t> EncodePortData1(const PortData1& data);
// False unless size is at least kPortData1Size; texts stop at their
// terminator or the end of their field.
bool DecodePortData1(const uint8_t* data, size_t size, PortData1& out);
// CONFIG_INFO_DATA_1: 128 reserved bytes and the version (132 bytes).
inline constexpr uint32_t kConfigInfoData1Size = 132;
std::vector<uint8_t> EncodeConfigInfoData1(uint32_t version = 1);

// ------------------------------------------------------------------ who may

// True when the calling thread may administer the spooler (uid 0, the
// store's owner, a member of the administrators' group the machine setting
// names, or the process's programmatic override).
inline constexpr char16_t kSpoolerAdministratorsGroupValue[] = u"SpoolerAdministratorsGroup";
bool IsSpoolerAdministrator() noexcept;
void SetSpoolerAdministratorOverride(bool enabled) noexcept;

// ------------------------------------------------------------------ handles

// Opens a queue ("name", or "\\server\share" for a connection), the local
// server (empty name, or the machine's own "\\name"), a port's
// configuration channel (",XcvPort <port>") or a port monitor's
// (",XcvMonitor <monitor>"); the Xcv forms need SERVER_ACCESS_ADMINISTER.
// ERROR_INVALID_PRINTER_NAME for an unknown queue or a malformed name,
// ERROR_UNKNOWN_PORT / ERROR_UNKNOWN_PRINT_MONITOR for the Xcv forms,
// ERROR_ACCESS_DENIED beyond the caller's rights, ERROR_INVALID_DATATYPE for
// a data type the queue's print processor doesn't know.
uint32_t OpenPrinter(std::u16string_view name, PrinterHandle* handle, const PrinterDefaults* defaults = nullptr);
uint32_t ClosePrinter(PrinterHandle handle);
// ERROR_SUCCESS for an open queue handle whose queue still exists.
uint32_t TestPrinterHandle(PrinterHandle handle);
// The rights the handle was opened with (0 for an invalid handle).
uint32_t GetPrinterHandleAccess(PrinterHandle handle) noexcept;

// ------------------------------------------------------------------ queues

// Adds a queue (level 2 fields: name, port, driver, and optionally share,
// comment, location, print processor (default "winprint"), data type
// (default the driver's, else "RAW"), parameters, attributes, priority,
// devmode). A non-empty server name adds a connection "\\server\name". The
// driver must be installed and (for a local queue) the port must exist.
// Needs the administrator. The new handle has PRINTER_ALL_ACCESS.
uint32_t AddPrinter(const PrinterInfo& info, PrinterHandle* handle);
// Deletes the queue with its data and jobs; needs DELETE on the handle.
uint32_t DeletePrinter(PrinterHandle handle);
uint32_t GetPrinter(PrinterHandle handle, uint32_t level, PrinterInfo& out);
// Level 0 with a PRINTER_CONTROL_* command; level 2 changes the record (not
// its name or server); 7 the directory action; 8 the global default devmode
// (each of these needs an administering handle); 9 the calling user's default
// devmode (any handle).
uint32_t SetPrinter(PrinterHandle handle, uint32_t level, const PrinterInfo* info, uint32_t command);
// PRINTER_ENUM_LOCAL and/or PRINTER_ENUM_CONNECTIONS, optionally with
// PRINTER_ENUM_SHARED (shared queues only); levels 1, 2, 4, 5. Queues come
// in case-insensitive name order.
uint32_t EnumPrinters(uint32_t flags, std::u16string_view serverName, uint32_t level, std::vector<PrinterInfo>& out);

// ------------------------------------------------------------------ printer data

struct PrinterDataValue {
    std::u16string name;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// The platform's calls: with a buffer too small (or null) ERROR_MORE_DATA
// and *needed set; a missing key or value ERROR_FILE_NOT_FOUND. Any valid
// handle may read. The plain forms use the key "PrinterDriverData".
uint32_t GetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t* type, uint8_t* data,
                          uint32_t size, uint32_t* needed);
uint32_t GetPrinterData(PrinterHandle handle, RegName valueName, uint32_t* type, uint8_t* data, uint32_t size,
                        uint32_t* needed);
// The same into a vector (either pointer may be null).
uint32_t GetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t* type,
                          std::vector<uint8_t>* data);
// Needs an administering handle; an empty key name is ERROR_INVALID_PARAMETER.
// Key names may hold '\' for nested keys.
uint32_t SetPrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName, uint32_t type,
                          const uint8_t* data, uint32_t size);
uint32_t SetPrinterData(PrinterHandle handle, RegName valueName, uint32_t type, const uint8_t* data, uint32_t size);
// Every value of a key in the order they were first set.
uint32_t EnumPrinterDataEx(PrinterHandle handle, RegName keyName, std::vector<PrinterDataValue>& out);
// Value number index of "PrinterDriverData"; ERROR_NO_MORE_ITEMS past the end.
uint32_t EnumPrinterData(PrinterHandle handle, uint32_t index, PrinterDataValue& out);
// The subkeys of a key (empty key name: the top-level keys).
uint32_t EnumPrinterKey(PrinterHandle handle, RegName keyName, std::vector<std::u16string>& out);
uint32_t DeletePrinterDataEx(PrinterHandle handle, RegName keyName, RegName valueName);
uint32_t DeletePrinterData(PrinterHandle handle, RegName valueName);
uint32_t DeletePrinterKey(PrinterHandle handle, RegName keyName);

// ------------------------------------------------------------------ drivers

// The driver directory of an environment (empty: the current, "Windows x64")
// on the local machine (server empty or the machine's own name):
// "C:\Windows\System32\spool\drivers\x64". The version folder "3" is below
// it. ERROR_INVALID_ENVIRONMENT for another environment, ERROR_BAD_NETPATH
// for another server.
uint32_t GetPrinterDriverDirectory(std::u16string_view serverName, std::u16string_view environment, uint32_t level,
                                   std::u16string& out);

inline constexpr uint32_t APD_STRICT_UPGRADE = 0x00000001;
inline constexpr uint32_t APD_STRICT_DOWNGRADE = 0x00000002;
inline constexpr uint32_t APD_COPY_ALL_FILES = 0x00000004;
inline constexpr uint32_t APD_COPY_NEW_FILES = 0x00000008;

// Installs a driver record (levels 2, 3, 4, 6, 8). Without a copy flag the
// files must be in the version folder already and the paths may be plain
// file names; with APD_COPY_ALL_FILES (or APD_COPY_NEW_FILES, which keeps a
// file already there) each file is copied from its given path (Windows form
// or absolute Linux path) into the version folder. File names must be plain
// names (no separators, no "."/"..", no characters a Windows name can't
// hold). Installing a name again replaces its record. Needs the
// administrator.
uint32_t AddPrinterDriverEx(std::u16string_view serverName, uint32_t level, const DriverInfo& info, uint32_t flags);
uint32_t AddPrinterDriver(std::u16string_view serverName, uint32_t level, const DriverInfo& info);
// ERROR_PRINTER_DRIVER_IN_USE while a queue uses it. The files stay.
uint32_t DeletePrinterDriver(std::u16string_view serverName, std::u16string_view environment,
                             std::u16string_view driverName);
// The queue's driver record. ERROR_INVALID_DATA when the stored record is
// damaged (a value of the wrong type, an unusable file name).
uint32_t GetPrinterDriver(PrinterHandle handle, std::u16string_view environment, uint32_t level, DriverInfo& out);
uint32_t EnumPrinterDrivers(std::u16string_view serverName, std::u16string_view environment, uint32_t level,
                            std::vector<DriverInfo>& out);

// The print processors of an environment: the built-in "winprint" first,
// then those the installed drivers brought (their level-8 print processor),
// each once (names compared without regard to case).
inline constexpr char16_t kBuiltInPrintProcessor[] = u"winprint";
uint32_t EnumPrintProcessors(std::u16string_view serverName, std::u16string_view environment,
                             std::vector<std::u16string>& out);

// Installs the driver of a model from a setup information file (the print
// UI's "install driver" action, with its arguments given one by one): the
// INF is read as untrusted text; the model is looked up in the models
// section of its manufacturer, and its install section names the files
// (DriverFile, ConfigFile, DataFile, HelpFile, LanguageMonitor,
// DefaultDataType, CopyFiles with file names or sections of file names, and
// Include/Needs are ignored). The files are copied from the INF's folder.
// ERROR_FILE_NOT_FOUND (no INF or a missing file), ERROR_INVALID_DATA (an
// INF that can't be read), ERROR_UNKNOWN_PRINTER_DRIVER (model not in it),
// ERROR_INVALID_ENVIRONMENT, ERROR_ACCESS_DENIED.
uint32_t InstallPrinterDriverFromInf(std::u16string_view infPath, std::u16string_view modelName,
                                     std::u16string_view environment);

// ------------------------------------------------------------------ forms

// Built-in forms (FORM_BUILTIN) come first, in the platform's paper-size
// order (numbers 1 to 118), then the added ones in the order they were added.
uint32_t EnumForms(PrinterHandle handle, uint32_t level, std::vector<FormInfo>& out);
uint32_t GetForm(PrinterHandle handle, std::u16string_view formName, uint32_t level, FormInfo& out);
// Needs an administering handle. ERROR_FILE_EXISTS for a name in use,
// ERROR_INVALID_FORM_NAME for an empty name or one over 63 characters,
// ERROR_INVALID_PARAMETER for a non-positive size or an imageable area
// outside the form. Built-in forms can't be changed or deleted.
uint32_t AddForm(PrinterHandle handle, uint32_t level, const FormInfo& form);
uint32_t SetForm(PrinterHandle handle, std::u16string_view formName, uint32_t level, const FormInfo& form);
uint32_t DeleteForm(PrinterHandle handle, std::u16string_view formName);
size_t GetBuiltInFormCount() noexcept;

// ------------------------------------------------------------------ ports

// Levels 1 and 2; ports in monitor order ("Local Port" first), then by name.
uint32_t EnumPorts(std::u16string_view serverName, uint32_t level, std::vector<PortInfo>& out);
// Adds a port of the local port monitor ("LPT1:", "FILE:", a file path,
// "NUL:"). Needs the administrator.
uint32_t AddLocalPort(std::u16string_view portName);
// Adds a port of the standard TCP/IP monitor.
uint32_t AddTcpPort(const PortData1& port);
// Adds a port of the WSD port monitor: it names a device instance (its
// "DeviceID", kept in the port's record) rather than a host. Needs the
// administrator; ERROR_ALREADY_EXISTS when a port of that name exists.
uint32_t AddWsdPort(std::u16string_view portName, std::u16string_view deviceId);
// The "DeviceID" of a WSD port; ERROR_UNKNOWN_PORT for no such port,
// ERROR_FILE_NOT_FOUND for a port of another monitor.
uint32_t GetPortDeviceId(std::u16string_view portName, std::u16string& deviceId);
// Deletes a port that no queue uses (ERROR_BUSY while one does).
uint32_t DeletePort(std::u16string_view portName);

// The port monitors' configuration call on an Xcv handle: dataName names the
// operation, input its argument bytes; the answer goes into output (its size
// outputSize; *needed receives the size needed) and *status receives the
// monitor's result. The call's own result is ERROR_SUCCESS when the monitor
// was reached (the monitor's verdict is then in *status).
//   ",XcvMonitor Standard TCP/IP Port": "AddPort" (PORT_DATA_1 bytes),
//       "DeletePort" (port name, UTF-16 with terminator)
//   ",XcvMonitor Local Port": "AddPort", "DeletePort" (port name, UTF-16
//       with terminator)
//   ",XcvPort <name>": "GetConfigInfo" (CONFIG_INFO_DATA_1; answers the
//       port's PORT_DATA_1, or ERROR_INVALID_PARAMETER in status for a local
//       port), "ConfigPort" (PORT_DATA_1: new host address, protocol, port
//       number, queue and SNMP settings of a TCP/IP port)
// Unknown operations give ERROR_INVALID_FUNCTION in status. Changes need the
// handle's SERVER_ACCESS_ADMINISTER.
uint32_t XcvData(PrinterHandle xcvHandle, std::u16string_view dataName, const uint8_t* input, uint32_t inputSize,
                 uint8_t* output, uint32_t outputSize, uint32_t* needed, uint32_t* status);

// ------------------------------------------------------------------ jobs

// Adds a job to the queue: the caller is its owner; document, data type
// (the queue's default) and the rest may be set with SetJob. The spool file
// path is a Windows-form path in the spool folder, "<id>.SPL" in
// "C:\Windows\System32\spool\PRINTERS" (for a user other than the
// administrator, in "<LocalAppData>\Kovra\Spool", the user's own); the
// folder is created.
// The administrator's jobs are kept in the machine's store with ids 1-99999;
// every other user's in that user's own store, with the ids 100000 + 1000 *
// uid onwards (1000 of them; a uid whose range would pass 2^31 - 1 gets
// ERROR_NOT_SUPPORTED). A user sees (GetJob, EnumJobs, the queue's job
// count) the administrator's jobs and its own, never another user's; uid 0
// sees every user's.
uint32_t AddJob(PrinterHandle handle, uint32_t* jobId, std::u16string* spoolFilePath);
// Levels 1 and 2. ERROR_INVALID_PARAMETER for a job the queue doesn't have.
uint32_t GetJob(PrinterHandle handle, uint32_t jobId, uint32_t level, JobInfo& out);
// Level 0 with a JOB_CONTROL_* command, or level 1 / 2 with a record whose
// document, data type, status text, priority, position (0 keeps it) and
// page counts (level 2 also notify name, print processor, parameters,
// driver name and devmode) replace the job's. The job's owner may change
// it; anybody else needs an administering handle.
uint32_t SetJob(PrinterHandle handle, uint32_t jobId, uint32_t level, const JobInfo* info, uint32_t command);
// Jobs in queue order (position), from index firstJob, at most count.
uint32_t EnumJobs(PrinterHandle handle, uint32_t firstJob, uint32_t count, uint32_t level,
                  std::vector<JobInfo>& out);

// ------------------------------------------------------------------ record sizes

// The size in bytes of the platform's buffer for the record at that level
// (0 for a level the kind doesn't have).
uint32_t GetRecordSize(const PrinterInfo& info, uint32_t level);
uint32_t GetRecordSize(const DriverInfo& info, uint32_t level);
uint32_t GetRecordSize(const JobInfo& info, uint32_t level);

// ------------------------------------------------------------------ execution data

// The print system's execution data of this process (GetPrintExecutionData).
enum class PrintExecutionContext : uint32_t {
    Application = 0,
    SpoolerService = 1,
    SpoolerIsolationHost = 2,
    FilterPipeline = 3,
    Wow64 = 4,
};
struct PrintExecutionData {
    uint32_t size = 12;  // the platform's version-1 record: version, context, process id
    PrintExecutionContext context = PrintExecutionContext::Application;
    uint32_t clientAppPid = 0;
};
// Unless a role was set, the role comes from the environment variable
// KOVRA_PROCESS_ROLE, read on every call: "spooler", "isolationhost",
// "filterpipeline", "wow64", anything else (or nothing) the application. The
// client process id is 0 unless set.
// Always answers true.
bool GetPrintExecutionData(PrintExecutionData& out) noexcept;
void SetPrintExecutionContext(PrintExecutionContext context, uint32_t clientAppPid = 0) noexcept;
// Forgets a role that was set, so the environment is read again.
void ResetPrintExecutionContext() noexcept;

// The name of the local machine as the spooler gives it in server names
// ("\\" + this); from the host name, upper-cased, up to its first '.'.
std::u16string GetLocalMachineName();

// ---- device capabilities
// The print system's DeviceCapabilitiesW: the answer of the queue's driver
// for a capability index (DC_...), from the driver's configuration module
// (its "Configuration File"), loaded through the opener the process
// installed, at its entry "DrvDeviceCapabilities" (printer handle, device
// name, index, output, devmode). output null asks for the count. outputSize
// (bytes) is our extension, with the devmode's length: the driver reads both
// from the call record of the calling thread, and no answer writes past
// outputSize. Returns the driver's answer, or -1 when the queue, its driver
// or its configuration module cannot be reached (the reason as the last
// error).
int32_t DeviceCapabilitiesW(std::u16string_view printerName, std::u16string_view port, uint16_t index, void* output,
                            size_t outputSize, const uint8_t* devmode, size_t devmodeSize);
using DrvDeviceCapabilitiesFunction = uint32_t (*)(PrinterHandle printer, const char16_t* deviceName, uint16_t index,
                                                   void* output, const uint8_t* devmode);
// Loads a configuration module (the driver record's path) for the calls
// above: a dlopen handle, or null when it is refused. None installed: every
// call fails with ERROR_MOD_NOT_FOUND.
using ConfigModuleOpener = void* (*)(const std::u16string& configFile);
void SetConfigModuleOpener(ConfigModuleOpener opener) noexcept;
ConfigModuleOpener GetConfigModuleOpener() noexcept;
// The DeviceCapabilitiesW call running on this thread (null outside one).
struct DeviceCapabilitiesCall {
    size_t outputSize = 0;
    size_t devmodeSize = 0;
};
const DeviceCapabilitiesCall* GetCurrentDeviceCapabilitiesCall() noexcept;

// Forgets every open handle (the queues stay in the store). For tests that
// switch Kovra roots.
void ResetSpoolerForTests();

}  // namespace plat
