// The job reader: which printers track jobs, the reasons-to-state table,
// the XML pages of family 8430 against the HTTPS peer (an active page that
// cannot be had, an unknown reason), the SNMP job table against the
// simulator (rows, sets, positions in the model), the refusals of a
// cancel, the SNMP cancel against snmpd with and without a community that
// may write, and the KBDS cancel's answers.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/deviceinterface/readers/JobStatus.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "modellib/deviceinterface/readers/tests/status_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "toolbox/env/User.h"

using namespace readertest;

namespace {

ByteBuffer Bytes(const std::string& text)
{
    ByteBuffer b;
    b.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return b;
}

class TestJobStatus : public JobStatus {
public:
    explicit TestJobStatus(const char16_t* writeCommunity = u"private")
        : JobStatus(CKString(u"public"), CKString(writeCommunity))
    {
    }
    ProductFacts facts;
    ProductFacts ReadProductFacts() override { return facts; }
};

TEST(JobStatusRules, WhichPrintersTrackJobsAndTheReasonsTable)
{
    const struct {
        bool kbds;
        int32_t family;
        double version;
        const char16_t* product;
        bool tracks;
    } rows[] = {
        {true, 5001, 0, u"X", true},   {false, 8430, 3.0, u"X", true},  {false, 8430, 2.9, u"X", false},
        {false, 8431, 0, u"X", true},  {false, 8433, 0, u"RZKE", false}, {false, 8434, 0, u"SIWW", false},
        {false, 8432, 9, u"X", false}, {false, 5001, 9, u"X", false},
    };
    for (const auto& r : rows) {
        JobStatus::TrackingFacts facts;
        facts.kbds = r.kbds;
        facts.controllerFamily = r.family;
        facts.platformVersion = r.version;
        facts.productId = r.product;
        EXPECT_EQ(JobStatus::DoesPrinterTrackJobs(facts), r.tracks) << r.family << "/" << r.version;
    }
    const struct {
        int32_t reason, state;
    } states[] = {{8343, 8354}, {10207, 8354}, {8351, 8355}, {10194, 8355}, {8344, 8357},
                  {10206, 8358}, {8348, 8359}, {10205, 8359}, {8355, 8355}, {5001, 5001}};
    for (const auto& s : states)
        EXPECT_EQ(JobStatus::GetKBDSJobStatus(s.reason), s.state) << s.reason;
}

TEST(JobStatusRules, PagesOfFamily8430)
{
    std::vector<_CompletedJob> done;
    ASSERT_TRUE(JobStatus::ParseZandrelCompletedJobs(
        Bytes("<device><completedJobs><job><clientjobID>77</clientjobID><jobName>Report</jobName>"
              "<jobOwner>ann</jobOwner><completionReason>no-such-reason</completionReason>"
              "<completionTime>1798761599</completionTime></job>"
              "<job><clientjobID>78</clientjobID><completionReason>job-completed-successfully</completionReason>"
              "</job></completedJobs></device>"),
        done));
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].stateReason, 10100);  // unknown: "3"
    EXPECT_EQ(done[0].completionTime, CKString(u"2026-12-31T23:59:59"));
    EXPECT_EQ(done[0].name, CKString(u"Report"));
    EXPECT_EQ(done[1].stateReason, 10197);
    EXPECT_TRUE(done[1].completionTime.IsEmpty());
    std::vector<_ActiveJob> active;
    ASSERT_TRUE(JobStatus::ParseZandrelActiveJobs(
        Bytes("<activeJobs><job><jobID>12</jobID><copies>3</copies><activeReason>job-printing</activeReason>"
              "</job><other/></activeJobs>"),
        active));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].deviceJobKey, CKString(u"12"));
    EXPECT_EQ(active[0].copies, 3);
    EXPECT_EQ(JobStatus::GetKBDSJobStatus(active[0].stateReason), 8355);
    EXPECT_FALSE(JobStatus::ParseZandrelActiveJobs(Bytes("<completedJobs/>"), active));
    EXPECT_FALSE(JobStatus::ParseZandrelCompletedJobs(Bytes("<completedJobs><job>"), done));
}

class JobStatusHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovra_test::TrustTestCa();
        server.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::Trusted);
        KHttp::SetPortsForTesting(unused.Port(), server.Port());
    }
    void TearDown() override { KHttp::SetPortsForTesting(0, 0); }
    ReaderRoot root;
    SilentTcpPeer unused{"127.0.0.2"};
    kovra_test::HttpTestServer server;
};

TEST_F(JobStatusHttpTest, CompletedPageWithoutActivePageGivesNoActiveJobs)
{
    server.SetRoute("/device.xml?completedjobstatus=1&joblimit=20", 200,
                    "<completedJobs><job><clientjobID>5</clientjobID><jobName>A</jobName></job></completedJobs>");
    TestJobStatus reader;
    reader.facts.controllerFamily = 8430;
    reader.facts.platformVersion = 3.7;
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.2"), root.product.get(), false);
    EXPECT_TRUE(reader.GetBidiSuccessStatus());
    EXPECT_TRUE(reader.GetActiveJobs().empty());
    ASSERT_EQ(reader.GetCompletedJobs().size(), 1u);
    _CompletedJob probe;
    probe.clientJobId = u"5";
    EXPECT_TRUE(reader.FindZandrelCompletedJob(probe));
    EXPECT_EQ(probe.name, CKString(u"A"));
}

TEST_F(JobStatusHttpTest, KbdsCancelAnswersOnlyTheDevicesSuccessAsSuccess)
{
    server.SetRoute("/get-jobs", 200, "<GetPrintJobsResponse><job-object-attributes/></GetPrintJobsResponse>");
    TestJobStatus reader;
    reader.facts.kbdsSupport = u"yes";
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.2"), root.product.get(), false);
    ASSERT_TRUE(reader.GetBidiSuccessStatus());
    EXPECT_NE(server.LastRequest().find("&which-jobs=all&job-originating-user-name=&"), std::string::npos);
    const struct {
        int status;
        const char* body;
        int32_t result;
    } rows[] = {
        {200, "<r><status-code syntax=\"enum\">0x0000</status-code></r>", 0},
        {200, "<r><status-code syntax=\"enum\">0x0401</status-code></r>", -1},
        {500, "", -1},  // no answer is no success
    };
    for (const auto& row : rows) {
        server.SetRoute("/cancel-job", row.status, row.body);
        EXPECT_EQ(reader.TerminateJob(3), row.result) << row.body;
    }
    EXPECT_NE(server.LastRequest().find("&job-id=3&"), std::string::npos);
}

SnmpRow Int(const std::string& oid, int v) { return {oid, "2|" + std::to_string(v)}; }
SnmpRow Str(const std::string& oid, const std::string& v) { return {oid, "4|" + v}; }

TEST(JobStatusSnmp, TheJobTableFillsBothListsAndTheModelShowsPositions)
{
    CSNMPTransaction::ResetProcessStateForTests();
    ReaderRoot root;
    CKString me;
    User::GetCurrentUserName(me);
    const std::string base = "1.3.6.1.4.1.908.8.59.";
    // Rows: set 1 (active) keys 7 and 9, set 2 (completed) key 3; device row 1.
    auto row = [&](int set, int key, const std::string& name, const std::string& owner, int code) {
        const std::string index = "." + std::to_string(set) + ".1.4.58." + std::to_string(key);
        return std::vector<SnmpRow>{Int(base + "6.1.1.5" + index, key), Str(base + "6.1.1.4" + index, name),
                                    Str(base + "6.1.1.6" + index, owner), Int(base + "6.1.1.9" + index, 2),
                                    Int(base + "6.1.1.10" + index, code),
                                    Str(base + "10.1.1.4" + index, std::to_string(100 + key))};
    };
    std::vector<SnmpRow> device = {{"1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.908.2.7"},
                                   {"1.3.6.1.2.1.25.3.2.1.2.1", "6|1.3.6.1.2.1.25.3.1.5"}};
    for (const auto& r : {row(1, 7, "Mine", me.ToUtf8(), 3), row(1, 9, "Theirs", "someone-else", 6),
                          row(2, 3, "Done", me.ToUtf8(), 17)})
        device.insert(device.end(), r.begin(), r.end());
    snmppeers::SnmpsimAgent agent("127.0.0.51", {{"public", Snmprec(device)}});
    ASSERT_NE(agent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(agent.Port());
    TestJobStatus reader;
    reader.facts.controllerFamily = 8431;
    Model model({&reader});
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.51"), root.product.get(), false);
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    const std::vector<_ActiveJob> active = reader.GetActiveJobs();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].name, CKString(u"Mine"));
    EXPECT_EQ(active[0].deviceJobKey, CKString(u"7"));
    EXPECT_EQ(active[0].stateReason, 8355);
    EXPECT_EQ(active[1].stateReason, 10100);
    ASSERT_EQ(reader.GetCompletedJobs().size(), 1u);
    EXPECT_EQ(reader.GetCompletedJobs()[0].stateReason, 8359);

    FeatureServices& services = model.manager;
    const ListOfValuesRef jobs =
        services.GetListOfValues(FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(866))));
    ASSERT_EQ(jobs.GetNumItems(), 3u);
    int32_t id = -1;
    jobs.GetListOfFeatures(1u).GetIntegerFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(867))).GetValue(id);
    EXPECT_EQ(id, 1);
    jobs.GetListOfFeatures(2u).GetIntegerFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(867))).GetValue(id);
    EXPECT_EQ(id, 103);  // a completed job shows its client id

    // Another user's job is not cancelled; no job at the position: 0.
    EXPECT_EQ(reader.TerminateJob(1), -1);
    EXPECT_EQ(reader.TerminateJob(5), 0);
    NetioPorts::SetSnmpPortOverride(0);
}

// The cancel's set against snmpd, whose job table a pass program serves: the
// set goes to the row of the job at the model's position, with the write
// community, and the read-back answer is the result; a community the agent
// does not let write gives -100 and no set reaches the table.
TEST(JobStatusSnmp, CancelSetsTheRowOfThePositionWithTheWriteCommunity)
{
    CKString me;
    User::GetCurrentUserName(me);
    const struct {
        const char16_t* writeCommunity;
        int32_t result;
        const char* setsLog;
    } cases[] = {
        {u"private", 3, "1.3.6.1.4.1.908.8.76.3.2.1.1.1.3.1.4.58.7 1414\n"},
        {u"public", -100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CKString(c.writeCommunity).ToUtf8());
        CSNMPTransaction::ResetProcessStateForTests();
        ReaderRoot root;
        const std::string state = snmppeers::Scratch(std::string("job-pass-") + CKString(c.writeCommunity).ToUtf8());
        std::ofstream(state + "/owner") << me.ToUtf8() << "\n";
        std::remove((state + "/sets.log").c_str());
        const std::string program =
            snmppeers::Python() + " " + std::string(KOVRA_TEST_DATA_DIR) + "/job_table_pass.py " + state + "\n";
        snmppeers::SnmpdPersona agent(snmppeers::SnmpdPersona::kV1Community, "127.0.0.52",
                                      "pass -p 1 .1.3.6.1.2.1.25.3.2.1.2 " + program + "pass .1.3.6.1.4.1.908.8 " +
                                          program);
        ASSERT_NE(agent.Port(), 0);
        NetioPorts::SetSnmpPortOverride(agent.Port());
        TestJobStatus reader(c.writeCommunity);
        reader.facts.controllerFamily = 8431;
        Model model({&reader});
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.52"), root.product.get(), false);
        reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
        ASSERT_EQ(reader.GetActiveJobs().size(), 2u);
        EXPECT_EQ(reader.TerminateJob(1), -1);  // another user's job: nothing sent
        EXPECT_EQ(reader.TerminateJob(0), c.result);
        std::ifstream log(state + "/sets.log");
        const std::string sets((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(sets, c.setsLog);
        NetioPorts::SetSnmpPortOverride(0);
    }
}

}  // namespace
