#pragma once
// USB printers attached to this computer, without the print spooler.
//
// A USB printer is a printer-class interface bound to the kernel's usblp
// driver: SYS/class/usbmisc/lpN, whose "device" link leads to the interface
// folder (with "ieee1284_id") below the USB device folder (with "idVendor",
// "idProduct", "bcdDevice", "busnum", "devnum"); its device node is
// DEV/usb/lpN. SYS and DEV are "/sys" and "/dev" unless a test points them
// at a fake tree, and device nodes are opened through one opener that a
// test may replace (a fake tree's nodes are socket pairs, which no path
// opens).
//
// USBDiscovery lists the printers that report a model in their IEEE 1284
// device ID; USBPrint finds a printer (by product id) and copies a file to
// its node. USBStatus (USBStatus.h) talks to the status end points.

#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"

class PrintingDevice;

class USBUtilities {
public:
    // One printer interface as the system shows it.
    struct PrinterInterface {
        std::string name;          // "lp0"
        std::string node;          // DEV/usb/lp0
        std::string interfaceDir;  // SYS/.../1-1:1.0
        std::string deviceDir;     // SYS/.../1-1
        CKString vendorId;         // four hexadecimal digits, empty when unknown
        CKString productId;
        CKString revision;
    };
    using NodeOpener = std::function<int(const std::string& path, int flags)>;

    static constexpr size_t kDeviceIdBufferSize = 2048;

    USBUtilities() = default;
    virtual ~USBUtilities();

    // Test seams: empty texts / a null opener restore the system's.
    static void SetRootsForTesting(const std::string& sysRoot, const std::string& devRoot);
    static void SetNodeOpenerForTesting(NodeOpener opener);
    static std::string SysRoot();
    static std::string DevRoot();
    // Opens a device node (O_CLOEXEC added); -1 when it cannot be opened.
    static int OpenNode(const std::string& path, int flags);

    // The printer interfaces in the order of their numbers.
    static std::vector<PrinterInterface> ListPrinterInterfaces();
    // A sysfs attribute's first line, trimmed (at most 4,096 bytes read).
    static CKString ReadAttribute(const std::string& dir, const char* name);
    // The interface's hardware id: "USB\VID_%s&PID_%s&REV_%s".
    static CKString GetRegistryProperty(const PrinterInterface& printer);
    // The IEEE 1284 device ID: from sysfs, else by asking the node.
    static std::string ReadDeviceId(const PrinterInterface& printer);
    // The model of a device ID: the first ";"-part holding "MDL:" or
    // "MODEL:", when it splits at ":" into exactly two pieces.
    static CKString ModelFromDeviceId(const std::string& deviceId);
};

// A USB printer that discovery found.
struct USBDeviceEntry {
    CKString vendorId;
    CKString productId;
    CKString modelName;
    CKString interfacePath;
};

class USBDiscovery : public USBUtilities {
public:
    // Fills devices with the printers that have a vendor id and a model;
    // always answers false (callers use the list).
    bool DiscoverDevices(std::vector<USBDeviceEntry>& devices);
    // The same as devices of discovery type 0 (USB), without an address,
    // with their USB ids and model.
    bool DiscoverDevices(std::vector<PrintingDevice>& devices);
};

class USBPrint : public USBUtilities {
public:
    // With an empty product id the first printer; otherwise the first whose
    // hardware id holds "&pid_<id>" (case ignored). False when none does
    // (the interface path then names the last printer seen).
    bool ConnectToPort(const CKString& productId);
    const CKString& GetInterfaceName() const noexcept { return m_interfacePath; }
    // Copies the whole file to the printer; the number of bytes written (0
    // when the printer or the file cannot be opened).
    int WriteFile(const CKString& filePath);

private:
    CKString m_interfacePath;
};
