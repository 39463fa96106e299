#pragma once
// `host status QUEUE`: what the device behind a print queue says about
// itself.
//
// The queue's port gives the device: a standard TCP/IP port its host
// address, a USB port ("USB001") the printer interface named by the value
// "Device" of its port record ("lp0"). A network device is identified over
// SNMP (system object id, name, model, location, contact), its capabilities
// are walked (Printer MIB, Host Resources MIB), and its hrPrinterStatus,
// hrDeviceStatus, hrPrinterDetectedErrorState and the Printer-MIB marker
// supplies are read. A USB printer is reported with its ids and its IEEE 1284
// device ID.
//
// Then, for a queue whose product data know its model, the queue's model is
// built through the device interface with bidirectional communication on
// (as the driver's user interface builds it): the device interface's
// validity, the detected model, the product id and sys-obj-id, and what the
// status reader brought into the model once its first answer arrived
// (--wait S, default 10): connection, location, alerts, toner, trays, the
// saved-jobs disk and the web links. --jobs also starts the job reader and
// counts the device's jobs; --watch N prints N further status cycles.
//
// Exit codes: 0 the device answered, 1 unknown queue or no device address,
// 2 bad command line, 3 the device is silent or not identified.

#include <cstdint>
#include <string>
#include <vector>

#include "host/Options.h"
#include "toolbox/core/CKString.h"

namespace host {

inline constexpr int kExitAnswered = 0;
inline constexpr int kExitNoDevice = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSilent = 3;

// Options the device commands share: -t/--timeout SECONDS and -r/--retries N
// (as snmpwalk takes them: one SNMP try's wait, default 1 s, and the tries
// after it, default 1), --community NAME, --snmp-port PORT
// (agents on another UDP port than 161), --sys-root DIR and --dev-root DIR
// (USB printers looked for below DIR instead of /sys and /dev).
struct DeviceOptions {
    std::string community;
    uint16_t snmpPort = 0;
    uint32_t timeoutMs = 0;  // -t SECONDS: one try's wait (0: 1 s)
    int32_t retries = -1;    // -r N: the tries after the first (-1: 1)
    std::string sysRoot;
    std::string devRoot;
};

// The shared options, for a command's table of options (host/Options.h);
// their ids start at kDeviceOptionIds.
inline constexpr int kDeviceOptionIds = 1000;
std::vector<Option> DeviceOptionTable();
// Takes a parsed option when it is one of the shared ones: 1 taken, 0 not
// one of them, -1 a bad value (message on standard error).
int TakeDeviceOption(const OptionValue& option, DeviceOptions& options, const char* command);
// Points the communications library at the options' port and roots.
void ApplyDeviceOptions(const DeviceOptions& options);

// Forgets an earlier failed identification of the device address (which
// the communications library would answer from memory for 10 minutes):
// for a command the user asks of the device now.
void ForgetEarlierFailure(const CKString& address);

// The device-interface half of `host status`.
struct DeviceStatusRequest {
    bool jobs = false;
    long waitSeconds = 10;
    long watch = 0;
};
int DeviceInterfaceStatus(const std::u16string& queue, const CKString& community, const DeviceStatusRequest& request);

// What the port record of a queue's port says: for a standard TCP/IP port
// its host address and SNMP community; for a local port the value "Device".
struct PortFacts {
    bool found = false;
    bool tcp = false;
    CKString address;
    CKString community;
    CKString device;
};
PortFacts ReadPort(const CKString& portName);

// `host status ...`: argv[0] is "status".
int RunStatusCommand(int argc, char** argv);

}  // namespace host
