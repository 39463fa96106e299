/*
 * Finds the USB printers that sysfs shows, learns each one's model from its device ID and copies
 * files to device nodes. ListPrinterInterfaces is the common start: discovery filters its list by
 * vendor id and model, while ConnectToPort picks one entry and keeps its node path for a later
 * WriteFile. Folder roots and node opening go through SysRoot, DevRoot and OpenNode, which read
 * test overrides from one mutex-guarded object shared by the whole process. Missing attributes and
 * unreadable device IDs become empty values, and discovery leaves such printers out.
 */
#include "netio/discovery/USBUtilities.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/os/Files.h"
#include "netio/device/PrintingDevice.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/SimpleFile.h"

namespace fs = std::filesystem;

namespace {

// The usblp driver's device-ID query (its length prefix is big-endian).
constexpr unsigned kIocnrGetDeviceId = 1;
// The buffer size is encoded in the request number itself, so length must be the size of the
// buffer handed to ioctl.
inline unsigned long LpiocGetDeviceId(unsigned length) {
    return _IOC(_IOC_READ, 'P', kIocnrGetDeviceId, length);
}

struct Seams {
    std::mutex lock;
    std::string sysRoot;
    std::string devRoot;
    USBUtilities::NodeOpener opener;
};

// A function-local static is built on first use, so the setters work even when called during
// another file's static initialisation.
Seams& TheSeams() {
    static Seams seams;
    return seams;
}

// Skips the two letters of "lp", so "lp10" gives 10. The name must already have passed the check
// in ListPrinterInterfaces.
int NumberOf(const std::string& name) {
    return std::atoi(name.c_str() + 2);
}

}  // namespace

USBUtilities::~USBUtilities() = default;

void USBUtilities::SetRootsForTesting(const std::string& sysRoot, const std::string& devRoot) {
    std::lock_guard<std::mutex> guard(TheSeams().lock);
    TheSeams().sysRoot = sysRoot;
    TheSeams().devRoot = devRoot;
}

void USBUtilities::SetNodeOpenerForTesting(NodeOpener opener) {
    std::lock_guard<std::mutex> guard(TheSeams().lock);
    TheSeams().opener = std::move(opener);
}

std::string USBUtilities::SysRoot() {
    std::lock_guard<std::mutex> guard(TheSeams().lock);
    return TheSeams().sysRoot.empty() ? std::string("/sys") : TheSeams().sysRoot;
}

std::string USBUtilities::DevRoot() {
    std::lock_guard<std::mutex> guard(TheSeams().lock);
    return TheSeams().devRoot.empty() ? std::string("/dev") : TheSeams().devRoot;
}

int USBUtilities::OpenNode(const std::string& path, int flags) {
    // The opener is copied under the lock and called after it is released. The mutex is not
    // recursive, so an opener that called SysRoot or DevRoot with the lock held would deadlock.
    NodeOpener opener;
    {
        std::lock_guard<std::mutex> guard(TheSeams().lock);
        opener = TheSeams().opener;
    }
    if (opener)
        return opener(path, flags);
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
}

CKString USBUtilities::ReadAttribute(const std::string& dir, const char* name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in)
        return CKString();
    std::string text(4096, '\0');
    // A file shorter than the buffer sets the stream's fail bit, which is expected here; gcount
    // still tells how many bytes arrived.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    CKString value(text.c_str());
    value.Trim();
    return value;
}

std::vector<USBUtilities::PrinterInterface> USBUtilities::ListPrinterInterfaces() {
    std::vector<PrinterInterface> list;
    const fs::path classDir = fs::path(SysRoot()) / "class" / "usbmisc";
    std::error_code ec;
    // A missing class folder sets ec, so the loop body never runs and the list stays empty. An
    // error while advancing ends the walk but keeps the entries found so far.
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 3 || name.compare(0, 2, "lp") != 0 ||
            name.find_first_not_of("0123456789", 2) != std::string::npos)
            continue;
        std::error_code linkError;
        // The link has to be resolved before parent_path is taken below: the parent of the real
        // interface folder is the USB device folder, while the parent of the unresolved path would
        // be the lpN class entry.
        const fs::path interfaceDir = fs::canonical(it->path() / "device", linkError);
        if (linkError)
            continue;
        PrinterInterface p;
        p.name = name;
        p.node = (fs::path(DevRoot()) / "usb" / name).string();
        p.interfaceDir = interfaceDir.string();
        p.deviceDir = interfaceDir.parent_path().string();
        p.vendorId = ReadAttribute(p.deviceDir, "idVendor");
        p.productId = ReadAttribute(p.deviceDir, "idProduct");
        p.revision = ReadAttribute(p.deviceDir, "bcdDevice");
        list.push_back(p);
    }
    // Directory order is unspecified, and sorting by text would put lp10 before lp2. ConnectToPort
    // relies on this order when it takes the first printer.
    std::sort(list.begin(), list.end(),
              [](const PrinterInterface& a, const PrinterInterface& b) { return NumberOf(a.name) < NumberOf(b.name); });
    return list;
}

CKString USBUtilities::GetRegistryProperty(const PrinterInterface& printer) {
    return KovraUtilities::formatString(u"USB\\VID_%s&PID_%s&REV_%s", printer.vendorId, printer.productId,
                                        printer.revision);
}

std::string USBUtilities::ReadDeviceId(const PrinterInterface& printer) {
    std::ifstream in(printer.interfaceDir + "/ieee1284_id", std::ios::binary);
    if (in) {
        // An empty or newline-only sysfs attribute counts as no answer and falls through to the
        // query of the node.
        std::string text(kDeviceIdBufferSize, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty())
            return text;
    }
    // Ask the printer itself: sharing with a print job in progress, the
    // node is opened for writing only long enough for the query.
    const int fd = OpenNode(printer.node, O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return std::string();
    unsigned char buffer[kDeviceIdBufferSize] = {};
    std::string id;
    if (ioctl(fd, LpiocGetDeviceId(sizeof buffer), buffer) >= 0) {
        // Two length bytes (big-endian, counting themselves), then the text.
        size_t length = (static_cast<size_t>(buffer[0]) << 8) | buffer[1];
        // The length prefix comes from the printer, so it is capped at the buffer before use.
        // Bytes 0x00 0x2C mean 44, which leaves 42 characters of text; a prefix of 2 or less
        // leaves the ID empty.
        length = std::min(length, sizeof buffer);
        if (length > 2)
            id.assign(reinterpret_cast<const char*>(buffer) + 2, length - 2);
        const size_t zero = id.find('\0');
        if (zero != std::string::npos)
            id.resize(zero);
    }
    ::close(fd);
    return id;
}

CKString USBUtilities::ModelFromDeviceId(const std::string& deviceId) {
    const CKString text(deviceId.c_str(), static_cast<int>(std::min(deviceId.size(), kDeviceIdBufferSize)));
    // "MFG:X;MDL:Model 7;" yields "Model 7". The first matching part decides: "MDL:A:B" splits
    // into three pieces and gives an empty model, even if a usable "MODEL:" part follows.
    for (const CKString& part : text.Tokenize(u';')) {
        if (part.Find(u"MDL:") < 0 && part.Find(u"MODEL:") < 0)
            continue;
        const std::vector<CKString> pieces = part.Tokenize(u':');
        if (pieces.size() == 2)
            return pieces[1];
        return CKString();
    }
    return CKString();
}

bool USBDiscovery::DiscoverDevices(std::vector<USBDeviceEntry>& devices) {
    for (const PrinterInterface& p : ListPrinterInterfaces()) {
        // Tested before ReadDeviceId, so a printer without a vendor id never has its node opened.
        if (p.vendorId.IsEmpty())
            continue;
        const CKString model = ModelFromDeviceId(ReadDeviceId(p));
        if (model.IsEmpty())
            continue;
        USBDeviceEntry entry;
        entry.vendorId = p.vendorId;
        entry.productId = p.productId;
        entry.modelName = model;
        entry.interfacePath = CKString::FromUtf8(p.node);
        devices.push_back(entry);
    }
    return false;
}

bool USBDiscovery::DiscoverDevices(std::vector<PrintingDevice>& devices) {
    std::vector<USBDeviceEntry> found;
    // Overload resolution picks the USBDeviceEntry version. Its interfacePath is not carried over
    // into the PrintingDevice.
    DiscoverDevices(found);
    for (const USBDeviceEntry& entry : found) {
        PrintingDevice device;
        device.SetDiscoveryType(PrintingDevice::DISCOVERY_USB);
        device.SetUsbVendorId(entry.vendorId);
        device.SetUsbProductId(entry.productId);
        device.SetModel(entry.modelName);
        devices.push_back(device);
    }
    return false;
}

bool USBPrint::ConnectToPort(const CKString& productId) {
    // Both sides are lowered before the search, so "5A7F" matches "5a7f". The leading "&" ties the
    // match to the product field of the hardware id.
    CKString wanted = KovraUtilities::formatString(u"&Pid_%s", productId);
    wanted.MakeLower();
    for (const PrinterInterface& p : ListPrinterInterfaces()) {
        // Stored before the test, so every return of true leaves the matching node here. With no
        // printers listed, the earlier path stays.
        m_interfacePath = CKString::FromUtf8(p.node);
        if (productId.IsEmpty())
            return true;
        CKString hardwareId = GetRegistryProperty(p);
        hardwareId.MakeLower();
        if (hardwareId.Find(wanted) >= 0)
            return true;
    }
    return false;
}

int USBPrint::WriteFile(const CKString& filePath) {
    ByteBuffer bytes;
    try {
        // The whole file is read into memory before the node is opened, so a file that cannot be
        // read never touches the printer.
        SimpleFile(filePath).ReadTheFile(bytes);
    } catch (...) {
        return 0;
    }
    const int fd = OpenNode(m_interfacePath.ToUtf8(), O_WRONLY);
    if (fd < 0)
        return 0;
    const size_t written = plat::WriteToDescriptor(fd, bytes.data(), bytes.size());
    ::close(fd);
    // The count is capped because the result is an int and size_t may hold more.
    return static_cast<int>(std::min<size_t>(written, INT_MAX));
}
