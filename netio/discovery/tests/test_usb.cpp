#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "netio/device/PrintingDevice.h"
#include "netio/discovery/USBStatus.h"
#include "netio/discovery/USBUtilities.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/RegistryKey.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

// A fake sysfs and /dev with four printers and the status interface of the
// first; device nodes are socket pairs handed out by the node opener.
class FakeUsbTree : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = std::make_unique<plat::ScopedKovraRoot>();
        m_sys = fs::path(m_root->Path()) / "sys";
        m_dev = fs::path(m_root->Path()) / "dev";
        AddPrinter("lp0", "1-1", "1a2b", "00c4", "MFG:Kovra;CMD:PCL,PS;MDL:Kovra P1;CLS:PRINTER;");
        AddPrinter("lp10", "1-2", "1a2b", "00c5", "MFG:Kovra;MODEL:Kovra P2");
        AddPrinter("lp1", "1-3", "1a2b", "00c6", "MFG:Kovra;CMD:PCL;");           // no model
        AddPrinter("lp2", "1-4", "1a2b", "00c7", "MFG:Kovra;MDL:A:B;");           // model splits in three
        AddPrinter("lp3", "1-5", "", "00c8", "MFG:Kovra;MDL:No vendor;");          // no vendor id
        const fs::path status = m_sys / "devices/usb1/1-1/1-1:1.1";
        Put(status / "bInterfaceClass", "06\n");
        Put(status / "bInterfaceNumber", "01\n");
        Put(status / "ep_02/type", "Bulk\n");
        Put(status / "ep_02/bEndpointAddress", "02\n");
        Put(status / "ep_81/type", "Bulk\n");
        Put(status / "ep_81/bEndpointAddress", "81\n");
        Put(status / "ep_83/type", "Interrupt\n");
        Put(status / "ep_83/bEndpointAddress", "83\n");
        Put(m_sys / "devices/usb1/1-1/busnum", "1\n");
        Put(m_sys / "devices/usb1/1-1/devnum", "4\n");
        USBUtilities::SetRootsForTesting(m_sys.string(), m_dev.string());
        USBUtilities::SetNodeOpenerForTesting([this](const std::string& path, int) {
            auto it = m_nodes.find(path);
            if (it == m_nodes.end())
                return -1;
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                return -1;
            it->second.push_back(pair[1]);
            return pair[0];
        });
    }
    void TearDown() override {
        USBUtilities::SetRootsForTesting(std::string(), std::string());
        USBUtilities::SetNodeOpenerForTesting(nullptr);
        USBStatus::SetPipeFactoryForTesting(nullptr);
        for (auto& node : m_nodes)
            for (int fd : node.second)
                ::close(fd);
        m_root.reset();
    }
    void AddPrinter(const std::string& lp, const std::string& device, const std::string& vendor,
                    const std::string& product, const std::string& deviceId) {
        const fs::path dir = m_sys / "devices/usb1" / device;
        if (!vendor.empty())
            Put(dir / "idVendor", vendor + "\n");
        Put(dir / "idProduct", product + "\n");
        Put(dir / "bcdDevice", "0100\n");
        Put(dir / (device + ":1.0") / "ieee1284_id", deviceId);
        Put(dir / (device + ":1.0") / "bInterfaceClass", "07\n");
        fs::create_directories(m_sys / "class/usbmisc" / lp);
        fs::create_directory_symlink(dir / (device + ":1.0"), m_sys / "class/usbmisc" / lp / "device");
        m_nodes[(m_dev / "usb" / lp).string()];
    }

    std::unique_ptr<plat::ScopedKovraRoot> m_root;
    fs::path m_sys, m_dev;
    // Node path -> the device ends of the socket pairs handed out for it.
    std::map<std::string, std::vector<int>> m_nodes;
};

TEST_F(FakeUsbTree, DiscoveryListsPrintersWithAModel) {
    USBDiscovery discovery;
    std::vector<USBDeviceEntry> devices;
    EXPECT_FALSE(discovery.DiscoverDevices(devices));
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(CKString(u"Kovra P1"), devices[0].modelName);
    EXPECT_EQ(CKString(u"1a2b"), devices[0].vendorId);
    EXPECT_EQ(CKString(u"00c4"), devices[0].productId);
    EXPECT_EQ(CKString::FromUtf8((m_dev / "usb/lp0").string()), devices[0].interfacePath);
    // lp10 sorts after lp3 by number, not by text.
    EXPECT_EQ(CKString(u"Kovra P2"), devices[1].modelName);

    std::vector<PrintingDevice> printing;
    discovery.DiscoverDevices(printing);
    ASSERT_EQ(2u, printing.size());
    EXPECT_EQ(PrintingDevice::DISCOVERY_USB, printing[0].GetDiscoveryType());
    EXPECT_EQ(CKString(u"Kovra P1"), printing[0].GetModel());
    EXPECT_EQ(CKString(u"00c4"), printing[0].GetUsbProductId());
    EXPECT_TRUE(printing[0].GetAddress().IsEmpty());

    EXPECT_EQ(CKString(u"X"), USBUtilities::ModelFromDeviceId("MFG:K;MODEL:X;"));
    EXPECT_TRUE(USBUtilities::ModelFromDeviceId("MFG:K;CMD:PCL").IsEmpty());
}

TEST_F(FakeUsbTree, PrintConnectsByProductIdAndCopiesTheFile) {
    USBPrint print;
    ASSERT_TRUE(print.ConnectToPort(CKString()));
    EXPECT_EQ(CKString::FromUtf8((m_dev / "usb/lp0").string()), print.GetInterfaceName());
    ASSERT_TRUE(print.ConnectToPort(u"00C6"));
    EXPECT_EQ(CKString::FromUtf8((m_dev / "usb/lp1").string()), print.GetInterfaceName());
    EXPECT_FALSE(print.ConnectToPort(u"ffff"));

    ASSERT_TRUE(print.ConnectToPort(u"00c4"));
    const fs::path job = fs::path(m_root->Path()) / "job.prn";
    const std::string data(100000, 'J');
    Put(job, data);
    EXPECT_EQ(100000, print.WriteFile(CKString::FromUtf8(job.string())));
    const auto& ends = m_nodes[(m_dev / "usb/lp0").string()];
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(data, ReadAll(ends[0]));
    EXPECT_EQ(0, print.WriteFile(u"/nonexistent/file"));
}

// Status pipes over one socket pair: the test plays the printer on the other end.
class SocketPipe : public USBStatusPipe {
public:
    explicit SocketPipe(int fd) : m_fd(fd) {}
    ssize_t Write(const uint8_t* b, size_t n) override { return ::write(m_fd, b, n); }
    ssize_t Read(uint8_t* b, size_t n) override { return ::read(m_fd, b, n); }

private:
    int m_fd;
};

std::string Packet(bool last, const std::string& payload, uint8_t marker = 0x78) {
    USBStatus::packetheader h;
    h.marker = marker;
    h.lastPacket = last ? 1 : 0;
    h.length = static_cast<uint16_t>(payload.size());
    h.kind = 5;
    const std::vector<uint8_t> head = USBStatus::EncodeHeader(h);
    return std::string(head.begin(), head.end()) + payload;
}

class UsbStatusTest : public FakeUsbTree {
protected:
    void SetUp() override {
        FakeUsbTree::SetUp();
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pair));
        USBStatus::SetPipeFactoryForTesting([this](const USBStatusEndpoints& where, std::unique_ptr<USBStatusPipe>& w,
                                                   std::unique_ptr<USBStatusPipe>& r) {
            m_where = where;
            w = std::make_unique<SocketPipe>(m_pair[0]);
            r = std::make_unique<SocketPipe>(m_pair[0]);
            return true;
        });
        plat::SetSpoolerAdministratorOverride(true);
        ASSERT_EQ(0u, plat::AddLocalPort(u"USB001"));
        ASSERT_EQ(0u, plat::AddLocalPort(u"USB002"));
        RegistryKey key = RegistryKey::CreateRegistryKey(
            plat::HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Local Port\\Ports\\USB001",
            plat::KEY_ALL_ACCESS);
        key.SetStringValue(USBStatus::kDeviceValue, u"lp0");
    }
    void TearDown() override {
        plat::SetSpoolerAdministratorOverride(false);
        ::close(m_pair[0]);
        ::close(m_pair[1]);
        FakeUsbTree::TearDown();
    }
    void Answer(const std::string& bytes) { ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(m_pair[1], bytes.data(), bytes.size())); }
    std::string Request(size_t n) {
        std::string s(n, '\0');
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(m_pair[1], s.data() + got, n - got);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        s.resize(got);
        return s;
    }
    int m_pair[2] = {-1, -1};
    USBStatusEndpoints m_where;
};

TEST_F(UsbStatusTest, PortFindsTheStatusEndPoints) {
    USBStatus status;
    char16_t buffer[16];
    uint32_t length = 16;
    EXPECT_EQ(USBStatus::USB_STATUS_PIPES_NOT_OPEN, status.RequestXML(u"<q/>", buffer, length));
    EXPECT_EQ(USBStatus::USB_STATUS_NO_DEVICE_FOR_PORT, status.FindStatusEndPointFromPrinterPort(u"USB002"));
    EXPECT_EQ(USBStatus::USB_STATUS_NO_DEVICE_FOR_PORT, status.FindStatusEndPointFromPrinterPort(u"USB009"));
    ASSERT_EQ(0, status.FindStatusEndPointFromPrinterPort(u"usb001"));
    EXPECT_EQ(1, m_where.interfaceNumber);
    EXPECT_EQ(0x02, m_where.outEndpoint);
    EXPECT_EQ(0x81, m_where.inEndpoint);
    EXPECT_EQ(1, m_where.busNumber);
    EXPECT_EQ(4, m_where.deviceNumber);
}

TEST_F(UsbStatusTest, RequestAndAnswerInPackets) {
    USBStatus status;
    ASSERT_EQ(0, status.FindStatusEndPointFromPrinterPort(u"USB001"));

    // The answer in three packets, in order.
    Answer(Packet(false, "<a>one") + Packet(false, "two") + Packet(true, "three</a>"));
    std::vector<char16_t> buffer(64);
    uint32_t length = 64;
    ASSERT_EQ(0, status.RequestXML(u"<GetStatus/>", buffer.data(), length));
    EXPECT_EQ(CKString(u"<a>onetwothree</a>"), CKString(buffer.data()));
    EXPECT_EQ(19u, length);
    const std::string body = "<soap-env><GetStatus/></soap-env>";
    const std::string request = Request(10 + body.size());
    EXPECT_EQ(std::string("\x78\x01\x01\x00\x00\x21\x00\x01\x00\x02", 10), request.substr(0, 10));
    EXPECT_EQ(body, request.substr(10));

    // A buffer of exactly the answer's size is too small; the length says what fits.
    Answer(Packet(true, "12345"));
    length = 5;
    EXPECT_EQ(USBStatus::USB_STATUS_DOES_NOT_FIT, status.RequestXML(u"x", buffer.data(), length));
    EXPECT_EQ(6u, length);
    Request(10 + 21 + 1);
    Answer(Packet(true, "12345"));
    EXPECT_EQ(0, status.RequestXML(u"x", buffer.data(), length));
    EXPECT_EQ(CKString(u"12345"), CKString(buffer.data()));
    Request(10 + 21 + 1);

    // A request longer than the 499-byte buffer is cut and still one packet.
    Answer(Packet(true, ""));
    length = 64;
    EXPECT_EQ(0, status.RequestXML(CKString(std::u16string(600, u'z')), buffer.data(), length));
    const std::string cut = Request(10 + 499);
    EXPECT_EQ(std::string("\x78\x01\x01\x00\x01\xF3", 6), cut.substr(0, 6));

    Answer(Packet(true, "x", 0x79));
    EXPECT_EQ(USBStatus::USB_STATUS_BAD_HEADER, status.RequestXML(u"x", buffer.data(), length));
    Request(10 + 21 + 1);
}

TEST_F(UsbStatusTest, AnswerToFileIsCheckedPacketByPacket) {
    USBStatus status;
    ASSERT_EQ(0, status.FindStatusEndPointFromPrinterPort(u"USB001"));
    const fs::path file = fs::path(m_root->Path()) / "status.xml";
    Answer(Packet(false, std::string(4146, 'a')) + Packet(true, "end"));
    ASSERT_EQ(0, status.RequestXMLToFile(u"<q/>", CKString::FromUtf8(file.string())));
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(4146, 'a') + "end", content);
    Request(10 + 21 + 4);

    Answer(Packet(true, std::string(4147, 'b')));
    EXPECT_EQ(USBStatus::USB_STATUS_DOES_NOT_FIT, status.RequestXMLToFile(u"<q/>", CKString::FromUtf8(file.string())));
    Request(10 + 21 + 4);
    // The refused payload is left unread; take it off the pipe.
    std::string rest(4147, '\0');
    ASSERT_EQ(4147, ::read(m_pair[0], rest.data(), rest.size()));
    // The device goes away in the middle of a packet.
    Answer(Packet(true, "short").substr(0, 12));
    ::shutdown(m_pair[1], SHUT_WR);
    EXPECT_EQ(USBStatus::USB_STATUS_READ_FAILED,
              status.RequestXMLToFile(u"<q/>", CKString::FromUtf8(file.string())));
}

}  // namespace
