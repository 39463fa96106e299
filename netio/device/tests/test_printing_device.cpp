// Identification and capability walks against real peers: snmpsim with
// .snmprec files written here, the Python SNMP agent, and a Python HTTP
// server for the device's attribute query.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "netio/common/NetioPorts.h"
#include "netio/device/PrintingDevice.h"
#include "netio/http/KHttp.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPTransaction.h"
#include "platform/threads/Thread.h"
#include "toolbox/persist/RegistryKey.h"

// Has to stand before the include below, which is given its data directory through this macro. The
// two string literals join into one path, from this folder's test data to that of the SNMP tests.
#define KOVRA_SNMP_TEST_DATA KOVRA_TEST_DATA_DIR "/../../../snmp/tests/data"
#include "../../snmp/tests/snmp_peers.h"

using snmppeers::ChildProcess;
using snmppeers::FakeAgent;
using snmppeers::SnmpsimAgent;

namespace {

// A printer (device 2) beside a processor (device 1), duplex paths, CMYK
// colorants, PCL and PostScript interpreters on device 2, the maker's
// private row of the processor.
const char* kPrinterRec =
    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.908.2.7\n"
    "1.3.6.1.2.1.1.4.0|4|ops@lab\n"
    "1.3.6.1.2.1.1.5.0|4|sim-printer\n"
    "1.3.6.1.2.1.1.6.0|4|Room 4\n"
    "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.3\n"
    "1.3.6.1.2.1.25.3.2.1.2.2|6|1.3.6.1.2.1.25.3.1.5\n"
    "1.3.6.1.2.1.25.3.2.1.3.1|4|Kovra Model 7, firmware 2.1\n"
    "1.3.6.1.2.1.25.3.2.1.3.2|4|Print engine\n"
    "1.3.6.1.2.1.43.5.1.1.1.2|2|1\n"
    "1.3.6.1.2.1.43.12.1.1.4.2.1|4|black\n"
    "1.3.6.1.2.1.43.12.1.1.4.2.2|4|cyan\n"
    "1.3.6.1.2.1.43.13.4.1.9.2.1|2|2\n"
    "1.3.6.1.2.1.43.13.4.1.9.2.2|2|4\n"
    "1.3.6.1.2.1.43.15.1.1.2.2.1|2|3\n"
    "1.3.6.1.2.1.43.15.1.1.2.2.2|2|6\n"
    "1.3.6.1.4.1.908.8.64.4.2.1.7.1.22440000|4|PRIVATE-VALUE\n";

// A monochrome simplex PCL-only printer at device 1.
const char* kPlainRec =
    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.9080.1\n"
    "1.3.6.1.2.1.1.4.0|4|\n"
    "1.3.6.1.2.1.1.5.0|4|plain\n"
    "1.3.6.1.2.1.1.6.0|4|\n"
    "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.5\n"
    "1.3.6.1.2.1.25.3.2.1.3.1|4|Other Laser; v3\n"
    "1.3.6.1.2.1.43.5.1.1.1.1|2|1\n"
    "1.3.6.1.2.1.43.12.1.1.4.1.1|4|black\n"
    "1.3.6.1.2.1.43.13.4.1.9.1.1|2|2\n"
    "1.3.6.1.2.1.43.15.1.1.2.1.1|2|3\n";

// Gives each test a known start: SNMP state reset, no SNMPv3 credentials file, HTTP query off. The
// tests use different loopback addresses, so registry entries kept by address do not carry over
// from one to another.
class PrintingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSNMPTransaction::ResetProcessStateForTests();
        ::unlink(CKvrSNMPV3::CredentialsPath().c_str());  // no SNMPv3 here
        // Off by default, so that a remembered HTTP preference cannot answer in place of the SNMP
        // agent under test. Tests of the HTTP query turn it on themselves.
        PrintingDevice::SetHttpQueryEnabledForTests(false);
    }
    // The static settings outlive a test object. GoogleTest runs this after a failed assertion
    // too, so the next test does not inherit ports or the switch.
    void TearDown() override {
        NetioPorts::SetSnmpPortOverride(0);
        KHttp::SetPortsForTesting(0, 0);
        PrintingDevice::SetHttpQueryEnabledForTests(true);
    }
    // Removes both memories of an address. Without it, a failure recorded by a run less than 600
    // seconds ago would make GetIdentification return false unasked, and a kept preference would
    // change which protocol goes first. The hive is the one the device uses outside the spooler's
    // context.
    static void ForgetFailures(const CKString& address) {
        try {
            RegistryKey key = RegistryKey::CreateRegistryKey(
                plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\LastFailedGetIdentification", 0xF003F);
            key.DeleteValue(address);
            RegistryKey kbds = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER,
                                                              u"Software\\Kovra\\utility\\KBDS_Supported", 0xF003F);
            kbds.DeleteValue(address);
        } catch (...) {
        }
    }
};

// Takes one printer through identification and then through each capability question, all on the
// same object.
TEST_F(PrintingDeviceTest, SnmpsimPrinterMibAndHostResources) {
    SnmpsimAgent agent("127.0.0.61", {{"public", kPrinterRec}});
    NetioPorts::SetSnmpPortOverride(agent.Port());
    ForgetFailures(u"127.0.0.61");
    PrintingDevice device;
    // With ping and the private value, without HTTP. The blank community leaves the transaction's
    // own default in place, which has to fit the agent's "public".
    ASSERT_TRUE(device.GetIdentification(u"127.0.0.61", true, true, false, CKString()));
    EXPECT_EQ(device.GetSysObjectId(), u"1.3.6.1.4.1.908.2.7");
    EXPECT_EQ(device.GetPrinterName(), u"sim-printer");
    EXPECT_EQ(device.GetModel(), u"Kovra Model 7");  // cut at the comma
    EXPECT_EQ(device.GetLocation(), u"Room 4");
    EXPECT_EQ(device.GetContact(), u"ops@lab");
    // Device 1 has the type ending in ".3", so index 1 goes into the maker's OID and this row
    // answers. The text is no network mask, so it goes to the discovery text alone.
    EXPECT_EQ(device.GetDiscoveryText(), u"PRIVATE-VALUE");
    EXPECT_TRUE(device.IsKovraDevice());

    EXPECT_TRUE(device.IsPrinter(CKString()));
    // The inner walk runs over the rows of device 2: the first path has type 2 and is passed over,
    // the second has type 4 and is accepted.
    EXPECT_TRUE(device.CanDuplex(u"public"));
    // "black" is passed over and "cyan" is enough; the comparison ignores case.
    EXPECT_TRUE(device.SupportsColorPrinting(CKString()));
    EXPECT_EQ(device.GetColorState(), PrintingDevice::COLOR_YES);
    EXPECT_TRUE(device.SupportsPDL(PrintingDevice::PDL_POSTSCRIPT, CKString()));
    // No row holds 47 here; the yes comes from the PCL row with 3.
    EXPECT_TRUE(device.SupportsPDL(PrintingDevice::PDL_PCLXL, CKString()));
    // Refused by value, before any request.
    EXPECT_FALSE(device.SupportsPDL(PrintingDevice::PDL_NONE, CKString()));
    // Another community is not served by this agent.
    EXPECT_FALSE(device.IsPrinter(u"secret-community"));
}

// The counterpart to the test above: the printer is device 1, and most answers are no.
// Identification runs without ping and without the private value.
TEST_F(PrintingDeviceTest, SnmpsimPlainPrinter) {
    SnmpsimAgent agent("127.0.0.62", {{"public", kPlainRec}});
    NetioPorts::SetSnmpPortOverride(agent.Port());
    ForgetFailures(u"127.0.0.62");
    PrintingDevice device;
    ASSERT_TRUE(device.GetIdentification(u"127.0.0.62", false, false, false, CKString()));
    EXPECT_EQ(device.GetModel(), u"Other Laser");  // cut at the semicolon
    EXPECT_FALSE(device.IsKovraDevice());          // 9080 is another arc
    // The only path has type 2, neither 3 nor 4, so the walk goes to its end.
    EXPECT_FALSE(device.CanDuplex(CKString()));
    EXPECT_FALSE(device.SupportsColorPrinting(CKString()));
    // Shows that the question was asked and answered no; before it the state was COLOR_NOT_ASKED.
    EXPECT_EQ(device.GetColorState(), PrintingDevice::COLOR_NO);
    EXPECT_TRUE(device.SupportsPDL(PrintingDevice::PDL_PCL, CKString()));
    // The single interpreter row with 3 answers yes for PCL and for PCLXL, but not for PostScript
    // below, which needs 6.
    EXPECT_TRUE(device.SupportsPDL(PrintingDevice::PDL_PCLXL, CKString()));
    EXPECT_FALSE(device.SupportsPDL(PrintingDevice::PDL_POSTSCRIPT, CKString()));
}

TEST_F(PrintingDeviceTest, FailuresAreRememberedFor600Seconds) {
    // This agent would answer in full, so the first refusal below can come only from the failure
    // memory.
    FakeAgent agent("127.0.0.63", "good",
                    {"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.1", "1.3.6.1.2.1.1.5.0=s:n",
                     "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Fake", "1.3.6.1.2.1.1.6.0=s:l", "1.3.6.1.2.1.1.4.0=s:c"});
    NetioPorts::SetSnmpPortOverride(agent.Port());
    const CKString address(u"127.0.0.63");
    ForgetFailures(address);
    // The test writes the times itself, in the form SetFailedDetection uses, instead of waiting
    // 600 seconds.
    RegistryKey key = RegistryKey::CreateRegistryKey(
        plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\LastFailedGetIdentification", 0xF003F);

    // Failed 100 s ago: not asked.
    key.SetLongValue(address, static_cast<int32_t>(std::time(nullptr) - 100));
    PrintingDevice device;
    EXPECT_FALSE(device.GetIdentification(address, false, false, false, CKString()));
    // An empty object id shows that no query was made.
    EXPECT_TRUE(device.GetSysObjectId().IsEmpty());

    // Failed 700 s ago: asked again, and the entry is gone.
    key.SetLongValue(address, static_cast<int32_t>(std::time(nullptr) - 700));
    EXPECT_TRUE(device.GetIdentification(address, false, false, false, CKString()));
    EXPECT_EQ(device.GetModel(), u"Kovra Fake");
    // HasFailedDetectionRecently deletes the expired entry before the device is asked, and the
    // success that follows writes none.
    EXPECT_FALSE(key.DoesValueExist(address));
}

TEST_F(PrintingDeviceTest, SilentDeviceFailsAndIsRemembered) {
    FakeAgent agent("127.0.0.64", "silent");
    NetioPorts::SetSnmpPortOverride(agent.Port());
    const CKString address(u"127.0.0.64");
    ForgetFailures(address);
    PrintingDevice device;
    // The first attempt waits for the silent agent and then records the failure.
    EXPECT_FALSE(device.GetIdentification(address, false, false, false, CKString()));
    RegistryKey key = RegistryKey::CreateRegistryKey(
        plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\LastFailedGetIdentification", 0xF003F);
    // Read back through uint32_t, just as the device reads it.
    const int64_t stored = static_cast<uint32_t>(key.GetLongValue(address, 0));
    // Five seconds allow for the time between the write and this comparison.
    EXPECT_LE(std::llabs(static_cast<long long>(std::time(nullptr) - stored)), 5);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device.GetIdentification(address, false, false, false, CKString()));
    // The second attempt has to be answered from the registry, without another round of waiting
    // for the agent; the time limit checks that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// An agent that answers every get-next with one more row, or with the same
// row again, cannot hold the capability walks: each ends within its budget
// and answers no.
TEST_F(PrintingDeviceTest, HostileWalksEnd) {
    // The two modes test two ways to end: "endless" keeps moving forward until the 512 steps are
    // spent, while "repeat" gives an OID that does not come after the one before it and so ends
    // the walk on order.
    for (const char* mode : {"endless", "repeat"}) {
        SCOPED_TRACE(mode);
        // Every row a printer; its duplex, interpreter and colorant rows
        // never what is asked for.
        FakeAgent agent("127.0.0.66", mode,
                        {"1.3.6.1.2.1.25.3.2.1.2=o:1.3.6.1.2.1.25.3.1.5", "1.3.6.1.2.1.43.13.4.1.9=i:1",
                         "1.3.6.1.2.1.43.15.1.1.2=i:1", "1.3.6.1.2.1.43.12.1.1.4=s:black"});
        NetioPorts::SetSnmpPortOverride(agent.Port());
        // Only capability questions follow. They do not look at the failure memory, so there is no
        // entry to forget first.
        PrintingDevice device(u"127.0.0.66");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(device.CanDuplex(CKString()));
        EXPECT_FALSE(device.SupportsPDL(PrintingDevice::PDL_POSTSCRIPT, CKString()));
        EXPECT_FALSE(device.SupportsColorPrinting(CKString()));
        // Three questions with 512 steps each make at most 1536 requests per mode, which leaves
        // about 39 ms for each within the minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

TEST_F(PrintingDeviceTest, HttpAttributeQueryPreference) {
    PrintingDevice::SetHttpQueryEnabledForTests(true);
    // SNMP stays silent, so only the HTTP query can bring the values expected below.
    FakeAgent snmp("127.0.0.65", "silent");
    NetioPorts::SetSnmpPortOverride(snmp.Port());
    const std::string countFile = snmppeers::Scratch("kbds") + "/count";
    ChildProcess web;
    // The count file is how the test learns the number of requests that reached the server.
    web.Start({snmppeers::Python(), std::string(KOVRA_TEST_DATA_DIR) + "/kbds_server.py", "--address", "127.0.0.65", "--good",
               "1", "--count-file", countFile});
    const std::string line = web.ReadLine(10000);
    // Checked before the number is parsed, since stoi throws on text without digits. The five
    // characters of "PORT " are then skipped.
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    const uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(5)));
    // HTTPS has nobody listening; the plain port answers.
    KHttp::SetPortsForTesting(port, snmppeers::FreeUdpPort("127.0.0.65"));
    const CKString address(u"127.0.0.65");
    ForgetFailures(address);

    PrintingDevice device;
    // No preference is stored yet, so SNMP is tried first and HTTP comes in through httpFallback.
    ASSERT_TRUE(device.GetIdentification(address, false, false, true, CKString()));
    EXPECT_EQ(device.GetSysObjectId(), u"1.3.6.1.4.1.908.2.9");
    EXPECT_EQ(device.GetPrinterName(), u"web-printer");
    EXPECT_EQ(device.GetModel(), u"Kovra Web 9");
    RegistryKey kbds =
        RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\KBDS_Supported", 0xF003F);
    // The preference left behind by the success: the number 1 in four bytes, under the address.
    const ByteBuffer flag = kbds.GetBytesValue(address);
    ASSERT_EQ(flag.size(), 4u);
    EXPECT_EQ(flag.getAsLongValue(), 1);

    // Next time HTTP is asked first; it fails now, SNMP fails, and HTTP is
    // not asked a second time.
    PrintingDevice again;
    EXPECT_FALSE(again.GetIdentification(address, false, false, true, CKString()));
    std::ifstream count(countFile);
    int requests = 0;
    count >> requests;
    // One request from the first device and one from the second. Three would mean that HTTP was
    // asked again after SNMP although it had already failed.
    EXPECT_EQ(requests, 2);
}

// A device that drips its HTTP answer a byte a second holds identification
// no longer than its deadline, and a set stop event ends it at once.
TEST_F(PrintingDeviceTest, DrippingHttpAnswerEndsByDeadlineOrStop) {
    PrintingDevice::SetHttpQueryEnabledForTests(true);
    FakeAgent snmp("127.0.0.67", "silent");
    NetioPorts::SetSnmpPortOverride(snmp.Port());
    const std::string countFile = snmppeers::Scratch("kbds-drip") + "/count";
    ChildProcess web;
    web.Start({snmppeers::Python(), std::string(KOVRA_TEST_DATA_DIR) + "/kbds_server.py", "--address", "127.0.0.67",
               "--drip", "--count-file", countFile});
    const std::string line = web.ReadLine(10000);
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    KHttp::SetPortsForTesting(static_cast<uint16_t>(std::stoi(line.substr(5))), snmppeers::FreeUdpPort("127.0.0.67"));
    const CKString address(u"127.0.0.67");

    ForgetFailures(address);
    PrintingDevice device;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device.GetIdentification(address, false, false, true, CKString()));
    const auto took = std::chrono::steady_clock::now() - start;
    // Between 4500 and 15000 ms in all. The lower limit catches an attempt that gives up early;
    // the upper one leaves room for the SNMP attempt that runs before the HTTP query.
    EXPECT_GE(took, std::chrono::milliseconds(PrintingDevice::kHttpIdentificationDeadlineMs - 500));
    EXPECT_LT(took, std::chrono::milliseconds(PrintingDevice::kHttpIdentificationDeadlineMs + 10000));

    // The stop, set once the device has the second request, ends it at once.
    ForgetFailures(address);
    // Declared before the device that keeps a pointer to it, so it outlives that device. The
    // failure recorded by the first part had to be forgotten just above, or this attempt would
    // return before reaching HTTP.
    plat::Event stop(true, false);
    PrintingDevice stopped;
    stopped.SetStopEvent(&stop);
    std::chrono::steady_clock::time_point stoppedAt{};
    std::thread stopper([&] {
        // The first part already caused one request, so a count of 2 means that the stopped
        // device's query has arrived. While the file cannot be read the count stays below 2 and
        // the loop goes on.
        for (int requests = 0; requests < 2;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polls the device's count
            std::ifstream count(countFile);
            count >> requests;
        }
        // Taken before the event is set, so the measured time cannot come out too short.
        stoppedAt = std::chrono::steady_clock::now();
        stop.Set();
    });
    EXPECT_FALSE(stopped.GetIdentification(address, false, false, true, CKString()));
    const auto ended = std::chrono::steady_clock::now();
    // stoppedAt is written by the other thread; it may be read only after the join. The end time
    // is taken before it, so waiting for the thread is not counted.
    stopper.join();
    // One second is far below the 5000 ms deadline, so the deadline cannot be what ended the
    // query.
    EXPECT_LT(ended - stoppedAt, std::chrono::milliseconds(1000));
    // Follows the rule of SetStopEvent: the pointer is cleared once identification is over.
    stopped.SetStopEvent(nullptr);
}

// Covers the arc itself, an OID below it, a leading dot, longer and shorter numbers that share its
// digits, an empty text, and the arc in a place other than the start.
TEST(PrintingDeviceStatic, KovraArcIsMatchedWhole) {
    const struct {
        const char16_t* text;
        bool kovra;
    } cases[] = {{u"1.3.6.1.4.1.908", true},   {u"1.3.6.1.4.1.908.2.7", true}, {u".1.3.6.1.4.1.908.1", true},
                 {u"1.3.6.1.4.1.9080", false}, {u"1.3.6.1.4.1.9080.1", false}, {u"1.3.6.1.4.1.90", false},
                 {u"", false},                  {u"9.1.3.6.1.4.1.908", false}};
    for (const auto& c : cases) EXPECT_EQ(PrintingDevice::IsKovraDevice(CKString(c.text)), c.kovra) << CKString(c.text).ToUtf8();
    // A device without an object id answers no.
    PrintingDevice blank;
    EXPECT_FALSE(blank.IsKovraDevice());
}

TEST(ModelsToDiscoverTest, ArcsUniquenessAndValidation) {
    // Twelve arcs cut to nine; then an id of eight arcs, which is shorter than the limit, and a
    // limit of 0, both of which change nothing.
    EXPECT_EQ(ModelsToDiscover::GetCorrectedSysObjectId(u"1.3.6.1.4.1.908.2.7.1.2.3", 9), u"1.3.6.1.4.1.908.2.7");
    EXPECT_EQ(ModelsToDiscover::GetCorrectedSysObjectId(u"1.3.6.1.4.1.908.2", 9), u"1.3.6.1.4.1.908.2");
    EXPECT_EQ(ModelsToDiscover::GetCorrectedSysObjectId(u"1.3.6.1.4.1.908.2", 0), u"1.3.6.1.4.1.908.2");

    // One device for each case: a USB match, a network match by object id, a network device with
    // another id, and a type that validation does not accept.
    std::vector<PrintingDevice> devices(4);
    devices[0].SetDiscoveryType(PrintingDevice::DISCOVERY_USB);
    // Ids that differ from the model's in letter case only, to show that case is ignored.
    devices[0].SetUsbVendorId(u"1a2b");
    devices[0].SetUsbProductId(u"00FF");
    devices[0].SetModel(u"Model 7");
    devices[1].SetDiscoveryType(PrintingDevice::DISCOVERY_NETWORK_SWEEP);
    // Lies one arc below the model's shortened id and has no model text, so the object id alone
    // must keep it.
    devices[1].SetSysObjectId(u"1.3.6.1.4.1.908.2.7.44");
    devices[2].SetDiscoveryType(PrintingDevice::DISCOVERY_SNMP_BROADCAST);
    // Looks similar, but arc 27 is not arc 2 followed by 7, so the device is removed.
    devices[2].SetSysObjectId(u"1.3.6.1.4.1.908.27");
    devices[3].SetDiscoveryType(PrintingDevice::DISCOVERY_UNKNOWN);
    // Has exactly the model's shortened id and is still removed, because of its discovery type.
    devices[3].SetSysObjectId(u"1.3.6.1.4.1.908.2.7");

    ModelsToDiscover none;
    std::vector<PrintingDevice> all = devices;
    // Without models nothing is filtered, not even the device of unknown type.
    none.ValidateDiscoveredPrintingDevices(all);
    EXPECT_EQ(all.size(), 4u);

    ModelsToDiscover models;
    _ModelToDiscover m{u"Kovra Model 7", u"second", u"1A2B", u"00ff", u"1.3.6.1.4.1.908.2.7.1.2.3", 9};
    models.AddModelIfUnique(m);
    // Recognised as a duplicate by the model as given; the stored copy already has the shorter id
    // and would not compare equal.
    models.AddModelIfUnique(m);
    ASSERT_EQ(models.GetModels().size(), 1u);
    EXPECT_EQ(models.GetModels()[0].sysObjectId, u"1.3.6.1.4.1.908.2.7");
    models.ValidateDiscoveredPrintingDevices(devices);
    // The two survivors keep their order, so the USB device is still first and the swept one
    // second.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].GetModelSecondText(), u"second");  // filled from the model
    // The device had no id of its own and receives the model's shortened one, not the twelve arcs
    // that were given.
    EXPECT_EQ(devices[0].GetSysObjectId(), u"1.3.6.1.4.1.908.2.7");
    EXPECT_EQ(devices[1].GetSysObjectId(), u"1.3.6.1.4.1.908.2.7.44");
}

}  // namespace
