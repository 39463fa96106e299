// The device interface's construction with the real readers against an
// SNMP simulator: detection, the device's product data and the validity
// state, the status reader's kind (or none), the readers' modes by bidi
// mode, the job reader only with bit 0 of the caller's flags, the
// compatibility-pack attempt of the universal driver for a device of ours
// no product data describe, destruction while a reader waits on a device
// gone silent, and the device's LAN-fax and directory values.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/tests/dcp_pack_support.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "modellib/deviceinterface/readers/DeviceDetection.h"
#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"
#include "modellib/deviceinterface/readers/JobStatus.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "modellib/deviceinterface/readers/tests/status_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/http/KHttp.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "toolbox/env/ProductDataDemo.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

using namespace readertest;

namespace {

constexpr char kAddress[] = "127.0.0.161";

// A queue of the family D demo model (product "RLQV", system object id
// 1.3.6.1.4.1.53900.1.7055) or another demo model, optionally under another
// product id.
class ConstructionRoot {
public:
    explicit ConstructionRoot(const char16_t* productId = nullptr, const char16_t* model = u"Kovra Demo 7055")
    {
        CKString error;
        EXPECT_TRUE(ProductDataDemo::InstallDemoProductDataForQueue(root.Queue(), CKString(model), &error))
            << error.ToUtf8();
        if (productId != nullptr) {
            std::vector<uint8_t> bytes;
            for (const char16_t* c = productId; *c; ++c) {
                bytes.push_back(uint8_t(*c));
                bytes.push_back(0);
            }
            bytes.insert(bytes.end(), {0, 0});
            EXPECT_EQ(plat::SetPrinterData(root.Queue(), u"kProdUID", plat::REG_SZ, bytes.data(),
                                           uint32_t(bytes.size())),
                      0u);
        }
        product = std::make_unique<ProductData>(root.Queue(), CKString(), ProductData::eModelTypeQueueModelId);
        EXPECT_TRUE(product->IsValidated());
    }
    std::unique_ptr<DeviceInterface> Make(int bidi, uint64_t flags)
    {
        return std::make_unique<DeviceInterface>(CKString(u"Reader Queue"), CKString(kAddress), root.Queue(), bidi,
                                                 flags, product.get(), nullptr, CKString(u"public"),
                                                 CKString(u"private"), false);
    }
    ReaderRoot root;
    std::unique_ptr<ProductData> product;
};

// An agent of the device (with further rows when given).
std::unique_ptr<snmppeers::SnmpsimAgent> StartAgent(const std::string& sysObjectId, std::vector<SnmpRow> more = {})
{
    CSNMPTransaction::ResetProcessStateForTests();
    std::vector<SnmpRow> rows = {{"1.3.6.1.2.1.1.2.0", "6|" + sysObjectId},
                                 {"1.3.6.1.2.1.1.4.0", "4|ops"},
                                 {"1.3.6.1.2.1.1.5.0", "4|front-desk"},
                                 {"1.3.6.1.2.1.1.6.0", "4|Hall"},
                                 {"1.3.6.1.2.1.25.3.2.1.3.1", "4|Kovra Demo 7055"}};
    rows.insert(rows.end(), more.begin(), more.end());
    auto agent = std::make_unique<snmppeers::SnmpsimAgent>(
        kAddress, std::vector<std::pair<std::string, std::string>>{{"public", Snmprec(rows)}});
    EXPECT_NE(agent->Port(), 0);
    NetioPorts::SetSnmpPortOverride(agent->Port());
    return agent;
}

TEST(DeviceInterfaceConstruction, ValidityReadersAndModesFollowTheDeviceAndTheBidiMode)
{
    ConstructionRoot setup;
    const auto agent = StartAgent("1.3.6.1.4.1.53900.1.7055.3");
    const struct {
        int bidi;
        uint64_t flags;
        int validity;
        bool statusReader;
        ThreadedBidi::_TerminationMode autoConfigMode;
        bool jobReaderStarted;
    } rows[] = {
        {0, 3, DeviceInterface::kValidityUndecided, false, ThreadedBidi::TERMINATION_MODE_2, false},
        {1, 3, DeviceInterface::kValidityValid, true, ThreadedBidi::TERMINATION_MODE_4, true},
        {1, 2, DeviceInterface::kValidityValid, true, ThreadedBidi::TERMINATION_MODE_4, false},
        {2, 3, DeviceInterface::kValidityValid, true, ThreadedBidi::TERMINATION_MODE_2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("bidi " + std::to_string(r.bidi) + ", flags " + std::to_string(r.flags));
        std::unique_ptr<DeviceInterface> device = setup.Make(r.bidi, r.flags);
        EXPECT_EQ(device->GetValidityState(), r.validity);
        EXPECT_EQ(device->IsValid(), r.validity == DeviceInterface::kValidityValid);
        ASSERT_EQ(device->GetDeviceStatusReader() != nullptr, r.statusReader);
        if (r.statusReader) {
            EXPECT_NE(dynamic_cast<DeviceStatusSNMP*>(device->GetDeviceStatusReader()), nullptr);
            // Only bidi 1 starts the status reader's repeated reading.
            EXPECT_EQ(device->GetDeviceStatusReader()->GetTerminationMode() == ThreadedBidi::TERMINATION_MODE_5,
                      r.bidi == 1);
        }
        EXPECT_EQ(device->GetAutoConfigReader()->GetTerminationMode(), r.autoConfigMode);
        EXPECT_EQ(device->GetJobStatusReader()->GetTerminationMode() == ThreadedBidi::TERMINATION_MODE_5,
                  r.jobReaderStarted);
        if (r.validity == DeviceInterface::kValidityValid) {
            EXPECT_EQ(device->GetModelName(), CKString(u"Kovra Demo 7055"));
            // The printer's product data now describe the detected device.
            EXPECT_EQ(setup.product->GetPrinterProductUniqueId(), CKString(u"RLQV"));
        } else {
            EXPECT_TRUE(device->GetModelName().IsEmpty());
            EXPECT_FALSE(device->DoesPrinterTrackJobs());
            EXPECT_EQ(device->DeleteActivePrintJob(7), -1);
            _CompletedJob job;
            EXPECT_FALSE(device->FindCompletedZandrelJob(job));
        }
    }
    NetioPorts::SetSnmpPortOverride(0);
}

// Polls until the request log holds the line; false after 20 s.
bool WaitForLine(const std::string& path, const std::string& wanted)
{
    for (int i = 0; i < 2000; ++i) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (line == wanted)
                return true;
        usleep(10000);
    }
    return false;
}

// One construction asks the device for its system object id once: the
// option reader that follows the detection takes the detection's answer as
// the sign that the device is there, and still reads its options.
TEST(DeviceInterfaceConstruction, TheDeviceIsAskedForItsSystemObjectIdOnce)
{
    for (int bidi : {1, 2}) {
        SCOPED_TRACE("bidi " + std::to_string(bidi));
        ConstructionRoot setup(nullptr, u"Kovra Demo 4050");
        CSNMPTransaction::ResetProcessStateForTests();
        const std::string log = snmppeers::Scratch("requests") + "/bidi-" + std::to_string(bidi) + ".log";
        {
            snmppeers::FakeAgent agent(kAddress, "good",
                                       {"1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.53900.1.4050", "1.3.6.1.2.1.1.4.0=s:ops",
                                        "1.3.6.1.2.1.1.5.0=s:front-desk", "1.3.6.1.2.1.1.6.0=s:Hall",
                                        "1.3.6.1.2.1.25.3.2.1.3.1=s:Kovra Demo 4050",
                                        "1.3.6.1.4.1.53900.2.1.1.0=i:1"},
                                       0, log);
            ASSERT_NE(agent.Port(), 0);
            NetioPorts::SetSnmpPortOverride(agent.Port());
            std::unique_ptr<DeviceInterface> device = setup.Make(bidi, 0);
            EXPECT_EQ(device->GetValidityState(), DeviceInterface::kValidityValid);
            // The option reader's last rule asks the storage column.
            EXPECT_TRUE(WaitForLine(log, "getnext 1.3.6.1.2.1.25.2.3.1.3"));
            device.reset();
        }
        NetioPorts::SetSnmpPortOverride(0);
        std::ifstream in(log);
        int asked = 0, optionReads = 0;
        for (std::string line; std::getline(in, line);) {
            asked += line == "get 1.3.6.1.2.1.1.2.0";
            optionReads += line == "get 1.3.6.1.4.1.53900.2.1.1.0";
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(optionReads, 1);
    }
}

TEST(DeviceInterfaceConstruction, AnUnknownDeviceOrNoAnswerLeavesItInvalidWithoutStatusReader)
{
    ConstructionRoot setup;
    {
        // The device answers with an object id no mapping names: 1.
        const auto agent = StartAgent("1.3.6.1.4.1.53900.9.1");
        std::unique_ptr<DeviceInterface> device = setup.Make(1, 3);
        EXPECT_EQ(device->GetValidityState(), DeviceInterface::kValidityNoProductData);
        EXPECT_EQ(device->GetDeviceStatusReader(), nullptr);
        EXPECT_EQ(device->GetAutoConfigReader()->GetTerminationMode(), ThreadedBidi::TERMINATION_MODE_2);
        EXPECT_EQ(device->DeleteActivePrintJob(7), -1);
        NetioPorts::SetSnmpPortOverride(0);
    }
    // Nobody answers (no agent on the port): 2, and construction still ends.
    CSNMPTransaction::ResetProcessStateForTests();
    NetioPorts::SetSnmpPortOverride(snmppeers::FreeUdpPort(kAddress));
    std::unique_ptr<DeviceInterface> device = setup.Make(1, 3);
    EXPECT_EQ(device->GetValidityState(), DeviceInterface::kValidityUndecided);
    EXPECT_EQ(device->GetDeviceStatusReader(), nullptr);
    device->ForcedRefreshDeviceStatus();  // no status reader: nothing happens
    NetioPorts::SetSnmpPortOverride(0);
}

TEST(DeviceInterfaceConstruction, ProductsWithoutStatusReaderAndTheRefreshInterval)
{
    for (const char16_t* id : {u"RHLK", u"SIWW"}) {
        ConstructionRoot setup(id);
        const auto agent = StartAgent("1.3.6.1.4.1.53900.1.7055");
        std::unique_ptr<DeviceInterface> device = setup.Make(1, 2);
        EXPECT_EQ(device->GetValidityState(), DeviceInterface::kValidityValid) << CKString(id).ToUtf8();
        EXPECT_EQ(device->GetDeviceStatusReader(), nullptr) << CKString(id).ToUtf8();
        device->ForcedRefreshDeviceStatus();
        NetioPorts::SetSnmpPortOverride(0);
    }
    ConstructionRoot setup;
    const auto agent = StartAgent("1.3.6.1.4.1.53900.1.7055");
    std::unique_ptr<DeviceInterface> device = setup.Make(2, 2);
    ASSERT_NE(device->GetDeviceStatusReader(), nullptr);
    EXPECT_EQ(device->SetRefreshInterval(30000, 12000), DeviceInterface::kDefaultRefreshIntervalMs);
    EXPECT_EQ(device->SetRefreshInterval(6000, 6000), 30000);
    EXPECT_EQ(device->GetRefreshInterval(), 6000);
    NetioPorts::SetSnmpPortOverride(0);
}

// The demo product whose devices answer over their web services
// ("KBDS_SUPPORT") gets the web-service status reader; the others the SNMP one.
TEST(DeviceInterfaceConstruction, TheStatusReaderFollowsTheProductsWebServiceSupport)
{
    const struct {
        const char16_t* model;
        const char* sysObjectId;
        bool webServices;
    } cases[] = {{u"Kovra Demo 4060", "1.3.6.1.4.1.53900.1.4060", true},
                 {u"Kovra Demo 4050", "1.3.6.1.4.1.53900.1.4050", false}};
    for (const auto& c : cases) {
        ConstructionRoot setup(nullptr, c.model);
        const auto agent = StartAgent(c.sysObjectId);
        std::unique_ptr<DeviceInterface> device = setup.Make(2, 2);
        EXPECT_EQ(device->GetValidityState(), DeviceInterface::kValidityValid) << c.sysObjectId;
        ASSERT_NE(device->GetDeviceStatusReader(), nullptr) << c.sysObjectId;
        EXPECT_EQ(dynamic_cast<DeviceStatusKBDS*>(device->GetDeviceStatusReader()) != nullptr, c.webServices)
            << c.sysObjectId;
        NetioPorts::SetSnmpPortOverride(0);
    }
}

TEST(DeviceInterfaceConstruction, TheUniversalDriverFetchesThePackOfAnUnknownDeviceOfOurs)
{
    // The pack of PX01 describes the devices 1.3.6.1.4.1.908.1.77 (our
    // enterprise arc) and 1.3.6.1.4.1.99.1 (another maker's); the manifest
    // is served over verified HTTPS.
    kovra_test::HttpTestServer server;
    server.Start("127.0.0.1", kovra_test::HttpTestServer::Tls::Trusted);
    const std::string packs = kovra_test::MakeTempDir("kovra-packs");
    const std::string cab = dcp_test::MakePack(packs, "1.0.0.2", {},
                                              "Model: Kovra PX 100, 1.3.6.1.4.1.908.1.77\n"
                                              "Model: Kovra PX 200, 1.3.6.1.4.1.99.1\n");
    const std::string base = server.BaseUrl(true);
    server.SetRoute("/packs/PX01_3.2_1.0.0.2.cab", 200, kovra_test::ReadFile(cab), "application/octet-stream");
    server.SetRoute("/dcp/3.2_manifest.xml", 200,
                    dcp_test::Manifest(base + "/packs/PX01_3.2_1.0.0.2.cab", "1.0.0.2", "1.3.6.1.4.1"));
    std::filesystem::remove_all(packs);

    const struct {
        const char* name;
        const char16_t* productId;  // the queue's product
        const char* sysObjectId;    // the device's
        int validity;
    } rows[] = {
        {"universal driver, device of ours", u"UNIV", "1.3.6.1.4.1.908.1.77", DeviceInterface::kValidityValid},
        {"family driver", nullptr, "1.3.6.1.4.1.908.1.77", DeviceInterface::kValidityNoProductData},
        {"another maker's device", u"UNIV", "1.3.6.1.4.1.99.1", DeviceInterface::kValidityNoProductData},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ConstructionRoot setup(r.productId);
        kovra_test::TrustTestCa();
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, DCPUpdateHandler::kSettingsKey,
                                                         plat::KEY_ALL_ACCESS);
        key.SetStringValue(DCPUpdateHandler::kManifestBaseValue, CKString::FromUtf8(base + "/dcp/"));
        const auto agent = StartAgent(r.sysObjectId);
        server.ForgetLastRequest();
        std::unique_ptr<DeviceInterface> device = setup.Make(2, 2);
        EXPECT_EQ(device->GetValidityState(), r.validity);
        // Every row fetches the pack (the others in the check without a
        // device that follows an invalid state); only the attempt for the
        // device identifies it again by the pack's product.
        EXPECT_NE(server.LastRequest().find("GET /packs/PX01_3.2_1.0.0.2.cab"), std::string::npos);
        if (r.validity == DeviceInterface::kValidityValid) {
            EXPECT_NE(device->GetDeviceStatusReader(), nullptr);
            EXPECT_EQ(setup.product->GetPrinterProductUniqueId(), CKString(u"PX01"));
        } else {
            EXPECT_EQ(device->GetDeviceStatusReader(), nullptr);
            EXPECT_NE(setup.product->GetPrinterProductUniqueId(), CKString(u"PX01"));
        }
        NetioPorts::SetSnmpPortOverride(0);
    }
}

// A model of the device interface whose rules are only recorded (the
// family's builders are not run).
class RecordedModel {
public:
    explicit RecordedModel(DeviceInterface& device)
        : m_engines(SetDataModelConstraintEngineFactory(&sat::MakeRecordingEngine))
    {
        DeviceInterface::SetRuleBuildersSkippedForTesting(true);
        model = std::make_unique<Model>(std::vector<DataSource*>{&device});
    }
    ~RecordedModel()
    {
        model.reset();
        DeviceInterface::SetRuleBuildersSkippedForTesting(false);
        SetDataModelConstraintEngineFactory(m_engines);
    }
    std::unique_ptr<Model> model;

private:
    DataModelConstraintEngineFactory m_engines;
};

// A UDP socket on the agent's address and port that takes requests and
// never answers.
class SilentUdpPeer {
public:
    SilentUdpPeer(const char* address, uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~SilentUdpPeer() { ::close(m_fd); }
    bool Bound() const { return m_bound; }
    // Whether a request arrives within the time (it stays unanswered).
    bool RequestArrives(int ms) const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

TEST(DeviceInterfaceConstruction, DestructionWhileTheStatusReaderWaitsOnASilentDeviceIsBounded)
{
    ConstructionRoot setup;
    auto agent = StartAgent("1.3.6.1.4.1.53900.1.7055");
    const uint16_t port = agent->Port();
    std::unique_ptr<DeviceInterface> device = setup.Make(1, 2);
    ASSERT_NE(device->GetDeviceStatusReader(), nullptr);
    // The device goes silent after detection; once the model is built the
    // status reader reads again and waits on the silent peer.
    agent.reset();
    SilentUdpPeer silent(kAddress, port);
    ASSERT_TRUE(silent.Bound());
    device->SetRefreshInterval(100, 100);
    auto model = std::make_unique<RecordedModel>(*device);
    EXPECT_TRUE(PumpUntil(*device->GetDeviceStatusReader(), [&] { return silent.RequestArrives(0); }));
    const auto start = std::chrono::steady_clock::now();
    model.reset();
    device.reset();
    // Far below the readers' SNMP time-outs and the owning-thread deadline.
    EXPECT_LT(MillisecondsSince(start), 1000);
    NetioPorts::SetSnmpPortOverride(0);
}

TEST(DeviceInterfaceConstruction, TheDevicesLanFaxAndDirectoryValuesReachTheUsersValuesOfThePrinter)
{
    ConstructionRoot setup;
    const std::string ldap = "1.3.6.1.4.1.908.8.74.6.2.1.9.7.155";
    std::vector<SnmpRow> rows = {
        {ldap + ".114.11", "4|ldap.corp.example"}, {ldap + ".114.21", "4|10.0.0.9"},
        {ldap + ".113.11", "2|389"}, {ldap + ".113.21", "2|636"}, {ldap + ".382.11", "4|Exchange"},
        {ldap + ".118.1", "4|dc=corp"}, {ldap + ".384", "2|1"}, {"1.3.6.1.4.1.908.8.52.2.120", "2|64"},
    };
    // The attribute names; the name attribute left empty falls back to "cn".
    const char* attributes[] = {"uid", "", "email", "tel", "street", "office", "l", "st", "zip", "c", "fax"};
    for (int i = 0; i < 11; ++i)
        rows.push_back({ldap + ".385." + std::to_string(i + 1), std::string("4|") + attributes[i]});
    const auto agent = StartAgent("1.3.6.1.4.1.53900.1.7055", rows);
    std::unique_ptr<DeviceInterface> device = setup.Make(1, 2);
    ASSERT_NE(device->GetDeviceStatusReader(), nullptr);
    {
        RecordedModel model(*device);
        FeatureServices& services = model.model->manager;
        services.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_OBTAIN_LANFAX_REGISTRY_VALUES)));
    }
    CKString name, port;
    Printer::GetPrinterName(setup.root.Queue(), name);
    Printer::GetPrinterPort(setup.root.Queue(), port);
    const CKString key = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(name, port, setup.root.Queue());
    User user(CKString(u"PrinterDriver"));
    const struct {
        const char16_t* value;
        int32_t number;
    } numbers[] = {{u"KLANFaxMem", 64}, {u"KLDAPPriPort", 389}, {u"KLDAPBackPort", 636}, {u"KLDAPServerFlag", 1},
                   {u"KLDAPServerType", 3}};
    for (const auto& n : numbers)
        EXPECT_EQ(user.GetUserDataLongFromRegistry(key, CKString(n.value), -1, true), n.number)
            << CKString(n.value).ToUtf8();
    const struct {
        const char16_t* value;
        const char* text;
    } texts[] = {{u"KLDAPAttribLoginName", "uid"}, {u"KLDAPAttribName", "cn"},        {u"KLDAPAttribEmail", "email"},
                 {u"KLDAPAttribPhone", "tel"},     {u"KLDAPAttribAddress", "street"}, {u"KLDAPAttribOffice", "office"},
                 {u"KLDAPAttribCity", "l"},        {u"KLDAPAttribState", "st"},      {u"KLDAPAttribZip", "zip"},
                 {u"KLDAPAttribCountry", "c"},     {u"KLDAPAttribFax", "fax"},
                 {u"KLDAPPriHostName", "ldap.corp.example"},
                 {u"KLDAPBackHostName", "10.0.0.9"},
                 // Only a host of four numbers is an IPv4 address.
                 {u"KLDAPPriIP", ""},
                 {u"KLDAPBackIP", "10.0.0.9"},
                 {u"KLDAPDirRoot", "dc=corp"}};
    for (const auto& t : texts)
        EXPECT_EQ(user.GetUserDataStringFromRegistry(key, CKString(t.value), CKString(u"(absent)"), true).ToUtf8(),
                  t.text)
            << CKString(t.value).ToUtf8();
    NetioPorts::SetSnmpPortOverride(0);
}

}  // namespace
