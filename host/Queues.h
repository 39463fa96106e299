#pragma once
// Print queues of the stand-in spooler, managed as an administrator would.
//
//   host queue add --name NAME --driver DRIVER --port PORT [--model MODEL]
//                  [--host ADDRESS] [--share SHARE] [--comment TEXT]
//       adds a queue; with --host, PORT is created as a standard TCP/IP
//       port to ADDRESS when it doesn't exist yet. The demo driver
//       (kDemoDriverName) is installed on first use.
//   host queue remove --name NAME
//   host queue list
//
// Adding and removing needs the spooler's administrator: uid 0, the owner of
// the store below the Kovra root, or a member of the administrators' group
// the machine names (plat::IsSpoolerAdministrator).

#include <string>
#include <vector>

#include "platform/spooler/Spooler.h"

namespace host {

inline constexpr char16_t kDemoQueueName[] = u"Kovra Demo Printer";
inline constexpr char16_t kDemoAccountingQueueName[] = u"Kovra Accounting Demo";
inline constexpr char16_t kDemoSettingsQueueName[] = u"Kovra Settings Demo";
inline constexpr char16_t kDemoXpsQueueName[] = u"Kovra XPS Demo";
inline constexpr char16_t kDemoDriverName[] = u"Kovra Universal Driver";
inline constexpr char16_t kDemoModelName[] = u"Kovra H10 Copier-Printer";
inline constexpr char16_t kDemoPortName[] = u"K_127_0_0_1";
inline constexpr char16_t kDemoPortAddress[] = u"127.0.0.1";

struct QueueRequest {
    std::u16string name;
    std::u16string driver;
    std::u16string port;
    std::u16string model;
    std::u16string hostAddress;  // creates the port as a TCP/IP port when set
    std::u16string share;
    std::u16string comment;
};

// Installs the demo driver (its files from a setup information file the
// host writes) unless it is installed; ERROR_SUCCESS or the spooler's result.
uint32_t EnsureDemoDriver();

// Adds the queue (ERROR_PRINTER_ALREADY_EXISTS when it exists) and gives it
// its model's printer data.
uint32_t AddQueue(const QueueRequest& request);
// What every user of the machine's print system needs of the store and only
// the administrator may make (the shared key of the users' driver caches);
// made where a store of an earlier version lacks it. ERROR_SUCCESS, or why
// not.
uint32_t PrepareStoreForUsers();
uint32_t RemoveQueue(const std::u16string& name);

// Where the product data of a queue's model comes from: the model's product
// cabinet is unpacked into the driver folder and the queue's product facts
// are written to its printer data. Until the product-data services exist
// this records the model name only ("kModelId") and answers false ("no
// cabinet installed").
bool InstallProductCabinetForQueue(plat::PrinterHandle queue, const std::u16string& model);

// Prints one queue's record (name, port, driver, driver files, data).
void PrintQueueRecord(const std::u16string& name);

// The queue opened with all access where the caller may, else for use;
// closed with the object. Empty (get() null) for a queue that can't be
// opened.
class OpenedQueue {
public:
    explicit OpenedQueue(const std::u16string& name);
    ~OpenedQueue();
    OpenedQueue(const OpenedQueue&) = delete;
    OpenedQueue& operator=(const OpenedQueue&) = delete;
    plat::PrinterHandle get() const noexcept { return m_handle; }

private:
    plat::PrinterHandle m_handle = nullptr;
};

// The text of a platform error code with the code: "Access is denied. (5)".
std::string ErrorText(uint32_t code);

// `host queue ...`: argv[0] is "queue".
int RunQueueCommand(int argc, char** argv);

}  // namespace host
