#include "netio/discovery/USBStatus.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "netio/discovery/USBUtilities.h"
#include "platform/os/Files.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kBulkTimeoutMs = 5000;

std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

USBStatus::PipeFactory& Factory() {
    static USBStatus::PipeFactory factory;
    return factory;
}

// The claimed still-image interface on a usbfs device node.
struct UsbfsDevice {
    int fd = -1;
    int interfaceNumber = 0;
    ~UsbfsDevice() {
        if (fd >= 0) {
            unsigned int number = static_cast<unsigned int>(interfaceNumber);
            ioctl(fd, USBDEVFS_RELEASEINTERFACE, &number);
            ::close(fd);
        }
    }
};

class UsbfsPipe : public USBStatusPipe {
public:
    UsbfsPipe(std::shared_ptr<UsbfsDevice> device, uint8_t endpoint) : m_device(std::move(device)), m_endpoint(endpoint) {}

    ssize_t Write(const uint8_t* bytes, size_t length) override {
        usbdevfs_bulktransfer transfer{};
        transfer.ep = m_endpoint;
        transfer.len = static_cast<unsigned int>(length);
        transfer.timeout = kBulkTimeoutMs;
        transfer.data = const_cast<uint8_t*>(bytes);
        const int n = ioctl(m_device->fd, USBDEVFS_BULK, &transfer);
        return n < 0 ? -1 : n;
    }

    // Bulk answers arrive as whole transfers: they are buffered and handed
    // out in the pieces the reader asks for.
    ssize_t Read(uint8_t* bytes, size_t length) override {
        if (m_position == m_buffer.size()) {
            m_buffer.assign(16384, 0);
            m_position = 0;
            usbdevfs_bulktransfer transfer{};
            transfer.ep = m_endpoint;
            transfer.len = static_cast<unsigned int>(m_buffer.size());
            transfer.timeout = kBulkTimeoutMs;
            transfer.data = m_buffer.data();
            const int n = ioctl(m_device->fd, USBDEVFS_BULK, &transfer);
            if (n <= 0) {
                m_buffer.clear();
                return n < 0 ? -1 : 0;
            }
            m_buffer.resize(static_cast<size_t>(n));
        }
        const size_t n = std::min(length, m_buffer.size() - m_position);
        std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_position),
                  m_buffer.begin() + static_cast<std::ptrdiff_t>(m_position + n), bytes);
        m_position += n;
        return static_cast<ssize_t>(n);
    }

private:
    std::shared_ptr<UsbfsDevice> m_device;
    uint8_t m_endpoint;
    std::vector<uint8_t> m_buffer;
    size_t m_position = 0;
};

bool OpenUsbfsPipes(const USBStatusEndpoints& where, std::unique_ptr<USBStatusPipe>& write,
                    std::unique_ptr<USBStatusPipe>& read) {
    char node[64];
    std::snprintf(node, sizeof node, "/bus/usb/%03d/%03d", where.busNumber, where.deviceNumber);
    auto device = std::make_shared<UsbfsDevice>();
    device->fd = USBUtilities::OpenNode(USBUtilities::DevRoot() + node, O_RDWR);
    if (device->fd < 0)
        return false;
    unsigned int number = static_cast<unsigned int>(where.interfaceNumber);
    if (ioctl(device->fd, USBDEVFS_CLAIMINTERFACE, &number) < 0)
        return false;
    device->interfaceNumber = where.interfaceNumber;
    write = std::make_unique<UsbfsPipe>(device, where.outEndpoint);
    read = std::make_unique<UsbfsPipe>(device, where.inEndpoint);
    return true;
}

// The device a port record names, as a printer interface.
bool PrinterOfPort(const CKString& portName, USBUtilities::PrinterInterface& printer) {
    std::vector<plat::PortInfo> ports;
    if (plat::EnumPorts(u"", 2, ports) != 0)
        return false;
    CKString device;
    for (const plat::PortInfo& port : ports) {
        if (CKString(port.name).CompareNoCase(portName) != 0)
            continue;
        try {
            RegistryKey key;
            const CKString path =
                KovraUtilities::formatString(USBStatus::kPortsKeyFormat, CKString(port.monitorName), CKString(port.name));
            if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ))
                device = key.GetStringValue(USBStatus::kDeviceValue, CKString());
        } catch (...) {
        }
        break;
    }
    device.Trim();
    if (device.IsEmpty())
        return false;
    for (const auto& p : USBUtilities::ListPrinterInterfaces()) {
        if (CKString::FromUtf8(p.name).CompareNoCase(device) == 0) {
            printer = p;
            return true;
        }
    }
    return false;
}

int HexAttribute(const std::string& dir, const char* name) {
    const std::string text = USBUtilities::ReadAttribute(dir, name).ToUtf8();
    if (text.empty())
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 16);
    return (end && *end == '\0' && value >= 0 && value <= 0xFFFF) ? static_cast<int>(value) : -1;
}

}  // namespace

void USBStatus::SetPipeFactoryForTesting(PipeFactory factory) {
    std::lock_guard<std::mutex> guard(FactoryLock());
    Factory() = std::move(factory);
}

USBStatus::USBStatus() = default;
USBStatus::~USBStatus() = default;

std::vector<uint8_t> USBStatus::EncodeHeader(const packetheader& h) {
    return {h.marker,
            h.version,
            h.lastPacket,
            h.reserved,
            static_cast<uint8_t>(h.length >> 8),
            static_cast<uint8_t>(h.length),
            static_cast<uint8_t>(h.one >> 8),
            static_cast<uint8_t>(h.one),
            static_cast<uint8_t>(h.kind >> 8),
            static_cast<uint8_t>(h.kind)};
}

int USBStatus::DecodeHeader(const uint8_t* b, packetheader& h) {
    if (b[0] != kMarker || b[1] != kVersion || b[2] > 1 || b[3] > 2)
        return USB_STATUS_BAD_HEADER;
    h.marker = b[0];
    h.version = b[1];
    h.lastPacket = b[2];
    h.reserved = b[3];
    h.length = static_cast<uint16_t>((b[4] << 8) | b[5]);
    h.one = static_cast<uint16_t>((b[6] << 8) | b[7]);
    h.kind = static_cast<uint16_t>((b[8] << 8) | b[9]);
    return USB_STATUS_SUCCESS;
}

bool USBStatus::FindStatusEndpoints(const std::string& deviceDir, USBStatusEndpoints& where) {
    const std::string base = fs::path(deviceDir).filename().string() + ":";
    std::vector<fs::path> interfaces;
    std::error_code ec;
    for (fs::directory_iterator it(deviceDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().compare(0, base.size(), base) == 0)
            interfaces.push_back(it->path());
    }
    std::sort(interfaces.begin(), interfaces.end());
    bool found = false;
    for (const fs::path& dir : interfaces) {
        if (HexAttribute(dir.string(), "bInterfaceClass") != 0x06)
            continue;
        std::vector<fs::path> endpoints;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().compare(0, 3, "ep_") == 0)
                endpoints.push_back(it->path());
        }
        std::sort(endpoints.begin(), endpoints.end());
        int out = -1, in = -1;
        for (const fs::path& ep : endpoints) {
            if (USBUtilities::ReadAttribute(ep.string(), "type") != CKString(u"Bulk"))
                continue;
            const int address = HexAttribute(ep.string(), "bEndpointAddress");
            if (address < 0)
                continue;
            if ((address & 0x80) && in < 0)
                in = address;
            else if (!(address & 0x80) && out < 0)
                out = address;
        }
        const int number = HexAttribute(dir.string(), "bInterfaceNumber");
        if (out < 0 || in < 0 || number < 0)
            continue;
        // The last matching interface wins.
        where.deviceDir = deviceDir;
        where.interfaceNumber = number;
        where.outEndpoint = static_cast<uint8_t>(out);
        where.inEndpoint = static_cast<uint8_t>(in);
        where.busNumber = std::atoi(USBUtilities::ReadAttribute(deviceDir, "busnum").ToUtf8().c_str());
        where.deviceNumber = std::atoi(USBUtilities::ReadAttribute(deviceDir, "devnum").ToUtf8().c_str());
        found = true;
    }
    return found;
}

int USBStatus::FindStatusEndPointFromPrinterPort(const CKString& portName) {
    m_writePipe.reset();
    m_readPipe.reset();
    USBUtilities::PrinterInterface printer;
    if (!PrinterOfPort(portName, printer))
        return USB_STATUS_NO_DEVICE_FOR_PORT;
    USBStatusEndpoints where;
    if (!FindStatusEndpoints(printer.deviceDir, where))
        return USB_STATUS_PIPES_NOT_OPEN;
    PipeFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = Factory();
    }
    std::unique_ptr<USBStatusPipe> write, read;
    const bool opened = factory ? factory(where, write, read) : OpenUsbfsPipes(where, write, read);
    if (!opened || !write || !read)
        return USB_STATUS_PIPES_NOT_OPEN;
    m_writePipe = std::move(write);
    m_readPipe = std::move(read);
    return USB_STATUS_SUCCESS;
}

int USBStatus::WriteRequest(const uint8_t* bytes, size_t length, uint16_t kind) {
    if (!m_writePipe)
        return USB_STATUS_PIPES_NOT_OPEN;
    if (length > kMaximumPayload)
        std::fputs("writeRequest: we need to packetize the data.\n", stderr);
    size_t offset = 0;
    do {
        const size_t n = std::min(length - offset, kMaximumPayload);
        packetheader h;
        h.lastPacket = offset + n == length ? 1 : 0;
        h.length = static_cast<uint16_t>(n);
        h.kind = kind;
        std::vector<uint8_t> packet = EncodeHeader(h);
        packet.insert(packet.end(), bytes + offset, bytes + offset + n);
        size_t sent = 0;
        while (sent < packet.size()) {
            const ssize_t w = m_writePipe->Write(packet.data() + sent, packet.size() - sent);
            if (w <= 0) {
                std::fputs("writeRequest: Failed to write data to the printer\n", stderr);
                return USB_STATUS_WRITE_FAILED;
            }
            sent += static_cast<size_t>(w);
        }
        offset += n;
    } while (offset < length);
    return USB_STATUS_SUCCESS;
}

int USBStatus::ReadExactly(uint8_t* bytes, size_t length) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = m_readPipe->Read(bytes + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return USB_STATUS_READ_FAILED;
        got += static_cast<size_t>(n);
    }
    return USB_STATUS_SUCCESS;
}

int USBStatus::ReadHeader(packetheader& header) {
    uint8_t bytes[kHeaderSize];
    if (ReadExactly(bytes, sizeof bytes) != USB_STATUS_SUCCESS)
        return USB_STATUS_READ_FAILED;
    return DecodeHeader(bytes, header);
}

int USBStatus::SendXmlRequest(const CKString& body) {
    if (!m_writePipe || !m_readPipe)
        return USB_STATUS_PIPES_NOT_OPEN;
    CKString text;
    text.Format(u"<soap-env>%s</soap-env>", body);
    std::string request = AnsiCodePage::Encode(text.c_str(), static_cast<size_t>(text.GetLength()));
    if (request.size() > kRequestBufferSize - 1)
        request.resize(kRequestBufferSize - 1);
    return WriteRequest(reinterpret_cast<const uint8_t*>(request.data()), request.size(), kKindXmlRequest);
}

int USBStatus::RequestXML(const CKString& body, char16_t* answer, uint32_t& length) {
    const int sent = SendXmlRequest(body);
    if (sent != USB_STATUS_SUCCESS)
        return sent;
    std::vector<uint8_t> bytes;
    packetheader h;
    do {
        const int rc = ReadHeader(h);
        if (rc != USB_STATUS_SUCCESS)
            return rc;
        if (bytes.size() + h.length > kMaximumAnswerSize)
            return USB_STATUS_DOES_NOT_FIT;
        const size_t at = bytes.size();
        bytes.resize(at + h.length);
        const int read = ReadExactly(bytes.data() + at, h.length);
        if (read != USB_STATUS_SUCCESS)
            return read;
    } while (h.lastPacket != 1);
    const uint32_t given = length;
    length = static_cast<uint32_t>(bytes.size() + 1);
    if (!answer || bytes.size() >= given)
        return USB_STATUS_DOES_NOT_FIT;
    const std::u16string wide = AnsiCodePage::Decode(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::copy(wide.begin(), wide.end(), answer);
    answer[wide.size()] = u'\0';
    return USB_STATUS_SUCCESS;
}

int USBStatus::RequestXMLToFile(const CKString& body, const CKString& filePath) {
    const int sent = SendXmlRequest(body);
    if (sent != USB_STATUS_SUCCESS)
        return sent;
    std::string linuxPath;
    if (SimpleFile::ConvertToLinuxPath(filePath, linuxPath) != 0)
        return USB_STATUS_PIPES_NOT_OPEN;
    const int fd = ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return USB_STATUS_PIPES_NOT_OPEN;
    int result = USB_STATUS_SUCCESS;
    size_t total = 0;
    packetheader h;
    std::vector<uint8_t> payload;
    do {
        result = ReadHeader(h);
        if (result != USB_STATUS_SUCCESS)
            break;
        if (h.length > kMaximumFilePacketPayload || total + h.length > kMaximumFileAnswerSize) {
            result = USB_STATUS_DOES_NOT_FIT;
            break;
        }
        payload.resize(h.length);
        result = ReadExactly(payload.data(), payload.size());
        if (result != USB_STATUS_SUCCESS)
            break;
        if (plat::WriteToDescriptor(fd, payload.data(), payload.size()) < payload.size()) {
            result = USB_STATUS_PIPES_NOT_OPEN;
            break;
        }
        total += payload.size();
    } while (h.lastPacket != 1);
    ::close(fd);
    return result;
}
