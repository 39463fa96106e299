// The SNMPv1 transport and the request objects against the Python agent of
// data/fake_agent.py, one misbehaviour per case.
#include <gtest/gtest.h>

#include <chrono>

#include "netio/common/ErrorMap.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/KSocket.h"
#include "netio/snmp/SNMPMediator.h"
#include "netio/snmp/SNMPRequests.h"
#include "netio/snmp/SNMPTransaction.h"
#include "platform/threads/Thread.h"
#include "snmp_peers.h"

using snmppeers::FakeAgent;

namespace {

// Each row is an OID, an equals sign, a type letter and the value: o for an OID, s for a string, i
// for an integer and x for raw bytes in hex. The walk test relies on exactly two rows below
// 1.3.6.1.2.1.43 and on none that sorts after them.
const std::vector<std::string> kTable = {
    "1.3.6.1.2.1.1.2.0=o:1.3.6.1.4.1.908.2.7",
    "1.3.6.1.2.1.1.5.0=s:fake-printer",
    "1.3.6.1.2.1.43.5.1.1.1.1=i:12",
    "1.3.6.1.2.1.43.5.1.1.2.1=i:-3",
    "1.3.6.1.2.1.2.2.1.6.1=x:00a0b1c2d3e4",
};

// Fetches the code of the last recorded error, 0 meaning none. The tests call it after each step
// they check, because a code left over from one step would be mistaken for the result of the next.
uint32_t TakeCode() {
    SKError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return e.code;
}

// Gives each test a fresh process state and removes the port override afterwards, since both are
// shared by the whole program. The agents also have an address each, which keeps the versions
// remembered per address apart.
class SnmpTransport : public ::testing::Test {
protected:
    void SetUp() override { CSNMPTransaction::ResetProcessStateForTests(); }
    void TearDown() override { NetioPorts::SetSnmpPortOverride(0); }
    void Use(const FakeAgent& agent) {
        // A fatal assertion leaves only this helper, not the test that called it, and it does so
        // before the override is set.
        ASSERT_NE(agent.Port(), 0) << "agent did not start";
        NetioPorts::SetSnmpPortOverride(agent.Port());
    }
};

TEST_F(SnmpTransport, MisbehavingAgents) {
    // The results fall into three groups. 1 is a usable answer, also when a datagram with a
    // foreign id is in play. -2 with 14000 means that the agent answered but the content was
    // refused. -1 means that no acceptable answer came: datagrams with the wrong id or from
    // another source do not count as one, so these cases run out of time with 14005, while the
    // oversized one fails without recording a code.
    const struct {
        const char* address;
        const char* mode;
        int result;
        uint32_t code;
    } cases[] = {
        {"127.0.0.21", "good", 1, 0},
        {"127.0.0.22", "malformed", -2, 14000},
        {"127.0.0.23", "v2c", -2, 14000},
        {"127.0.0.24", "foreign-id", 1, 0},
        {"127.0.0.25", "foreign-only", -1, 14005},
        {"127.0.0.26", "other-source", -1, 14005},
        {"127.0.0.27", "oversized", -1, 0},
        {"127.0.0.28", "silent", -1, 14005},
        {"127.0.0.29", "error", -2, 14000},
        {"127.0.0.30", "other-oid", -2, 14000},
    };
    for (const auto& c : cases) {
        FakeAgent agent(c.address, c.mode, kTable);
        Use(agent);
        CSNMPTransaction t;
        // Several cases have to wait until the time runs out, so the wait is cut to 400 ms. The
        // version is fixed to SNMPv1 below, which keeps SNMPv3 tries from adding to the time or
        // changing the result.
        t.SetResponseWaitForTests(400);
        SimpleOID record(u"1.3.6.1.2.1.1.2.0");
        EXPECT_EQ(t.ExecuteOneOID(CKString(c.address), &record, SNMP_V1), c.result) << c.mode;
        EXPECT_EQ(TakeCode(), c.code) << c.mode;
        if (c.result == 1) {
            EXPECT_EQ(record.type, 6u);
            EXPECT_EQ(CKString(record.value), u"1.3.6.1.4.1.908.2.7");
        }
    }
}

TEST_F(SnmpTransport, StaleAnswerOfAnEarlierRequestIsDropped) {
    FakeAgent agent("127.0.0.31", "stale", kTable);
    Use(agent);
    CSNMPTransaction t;
    t.SetResponseWaitForTests(400);
    SimpleOID first(u"1.3.6.1.2.1.1.5.0");
    ASSERT_EQ(t.ExecuteOneOID(u"127.0.0.31", &first, SNMP_V1), 1);
    // Asks for a different object than the first request. If the late answer were accepted, the
    // value would be the printer name instead of the OID, or the call would fail.
    SimpleOID second(u"1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(t.ExecuteOneOID(u"127.0.0.31", &second, SNMP_V1), 1);
    EXPECT_EQ(CKString(second.value), u"1.3.6.1.4.1.908.2.7");
}

TEST_F(SnmpTransport, SilentDeviceCostsTheFullWait) {
    FakeAgent agent("127.0.0.32", "silent");
    Use(agent);
    // Uses the mediator directly, below the transaction, so that its own default wait is measured
    // and no version search is added to it.
    CSNMPMediator mediator;
    mediator.Initialize(u"0.0.0.0", agent.Port());
    CSimpleSNMP request;
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.2.0");
    request.SetList(&list);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GT(mediator.SendRequest(u"127.0.0.32", request), 0);
    // Running out of time is 0 at this level, together with code 14005; the transaction reports
    // the same condition as -1.
    EXPECT_EQ(mediator.GetResponse(request), 0);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 2600);
    EXPECT_EQ(TakeCode(), 14005u);
    // The list is declared after the request and is therefore destroyed first. Detaching it keeps
    // the request from holding a pointer to a list that is gone.
    request.SetList(nullptr);
}

TEST_F(SnmpTransport, StopEventEndsTheWait) {
    FakeAgent agent("127.0.0.33", "silent");
    Use(agent);
    plat::Event stop(true, false);
    CSNMPTransaction t(&stop);
    SimpleOID record(u"1.3.6.1.2.1.1.2.0");
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        stop.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    // No version is given, so the stop event must end the SNMPv1 wait and also keep the SNMPv3
    // variants from being tried. A stopped call returns 0.
    EXPECT_EQ(t.ExecuteOneOID(u"127.0.0.33", &record), 0);
    // The thread uses the event by reference and must have finished before the event goes out of
    // scope; destroying a std::thread that is still joinable would also end the program.
    setter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(SnmpTransport, HostNamesAndUnresolvableTargets) {
    FakeAgent agent("127.0.0.1", "good", kTable);
    Use(agent);
    CSNMPTransaction t;
    SimpleOID record(u"1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(t.ExecuteOneOID(u"localhost", &record, SNMP_V1), 1);
    EXPECT_EQ(CKString(record.value), u"fake-printer");

    CSNMPMediator mediator;
    mediator.Initialize(u"0.0.0.0", agent.Port());
    CSimpleSNMP request;
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    request.SetList(&list);
    // Names under .invalid are reserved and never resolve, so the send has to fail on the lookup
    // with 0.
    EXPECT_EQ(mediator.SendRequest(u"no-such-host.invalid", request), 0);
    request.SetList(nullptr);
}

TEST_F(SnmpTransport, AnyVersionRemembersSnmpV1) {
    FakeAgent agent("127.0.0.34", "good", kTable);
    Use(agent);
    CSNMPTransaction t;
    SimpleOID record(u"1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(t.ExecuteOneOID(u"127.0.0.34", &record), 1);
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(u"127.0.0.34"), SNMP_V1);
    t.ClearSnmpVersion(u"127.0.0.34");
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(u"127.0.0.34"), SNMP_VERSION_UNKNOWN);
}

TEST_F(SnmpTransport, ListGetAndMacAddressBytes) {
    FakeAgent agent("127.0.0.35", "good", kTable);
    Use(agent);
    CSNMPTransaction t;
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    list.AddOID(u"1.3.6.1.2.1.43.5.1.1.2.1");
    list.AddOID(u"1.3.6.1.2.1.2.2.1.6.1");
    ASSERT_EQ(t.ExecuteMultOID(u"127.0.0.35", &list), 1);
    EXPECT_EQ(CKString(list[0]->value), u"fake-printer");
    EXPECT_EQ(list[0]->length, 12u);
    EXPECT_EQ(list[1]->type, 2u);
    EXPECT_EQ(list[1]->integer, -3);
    EXPECT_EQ(list[2]->length, 6u);
    // Raw bytes are widened to one char16_t each. The first is 0, so the value cannot be read as a
    // terminated string; the comparison takes its six elements by length.
    const char16_t mac[] = {0x00, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4};
    EXPECT_EQ(std::u16string(list[2]->value, 6), std::u16string(mac, 6));

    int32_t count = 0;
    char16_t name[8];
    // An entry holds the capacity of the text buffer, the OID, and a target for either text or an
    // integer, the unused one being null. The capacity counts characters including the terminator,
    // so 8 keeps seven of "fake-printer".
    OIDMultiValueEntry entries[] = {{0, u"1.3.6.1.2.1.43.5.1.1.1.1", nullptr, &count},
                                    {8, u"1.3.6.1.2.1.1.5.0", name, nullptr}};
    OIDMultiValuePair pairs{entries, 2};
    ASSERT_EQ(t.ExecuteMultOID(u"127.0.0.35", &pairs), 1);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(std::u16string(name), u"fake-pr");  // 7 characters and the terminator
}

TEST_F(SnmpTransport, GetNextWalk) {
    FakeAgent agent("127.0.0.36", "good", kTable);
    Use(agent);
    CSNMPTransaction t;
    // The record is both input and output: each call replaces its OID with the next one, from
    // which the following call goes on. The dot at the end of the prefix keeps out siblings such
    // as ...1.430.
    SimpleOID record(u"1.3.6.1.2.1.43");
    std::vector<std::pair<std::u16string, int32_t>> seen;
    while (t.ExecuteGetNextOID(u"127.0.0.36", nullptr, &record) == 1 &&
           CKString(record.oid).Find(u"1.3.6.1.2.1.43.") == 0)
        seen.emplace_back(record.oid, record.integer);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, u"1.3.6.1.2.1.43.5.1.1.1.1");
    EXPECT_EQ(seen[0].second, 12);
    EXPECT_EQ(seen[1].second, -3);
    // The end of the agent's table is noSuchName: unusable, remembered v1.
    SimpleOID last(u"1.3.6.1.2.1.99");
    EXPECT_EQ(t.ExecuteGetNextOID(u"127.0.0.36", nullptr, &last, SNMP_V1), -2);
    EXPECT_EQ(TakeCode(), 14000u);
}

TEST_F(SnmpTransport, SetSendsLowByteForOtherLengths) {
    FakeAgent agent("127.0.0.37", "good", kTable);
    Use(agent);
    CSNMPTransaction t;
    SimpleOID set(u"1.3.6.1.2.1.43.5.1.1.1.1");
    set.type = 2;
    set.integer = 300;
    // An integer whose length is not 4 is sent as its low byte only: 300 is 0x012C, and 0x2C is
    // the 44 read back. With length 4 the whole number goes out.
    set.length = 0;
    EXPECT_EQ(t.ExecuteSetOneOID(u"127.0.0.37", &set), 1);
    SimpleOID get(u"1.3.6.1.2.1.43.5.1.1.1.1");
    ASSERT_EQ(t.ExecuteOneOID(u"127.0.0.37", &get), 1);
    EXPECT_EQ(get.integer, 44);
    set.length = 4;
    EXPECT_EQ(t.ExecuteSetOneOID(u"127.0.0.37", &set), 1);
    ASSERT_EQ(t.ExecuteOneOID(u"127.0.0.37", &get), 1);
    EXPECT_EQ(get.integer, 300);
}

TEST_F(SnmpTransport, CommunitiesAndVerifyIP) {
    CSNMPTransaction t;
    // Both communities have to be given; an empty one is refused just like a null pointer.
    EXPECT_FALSE(t.initialize("public", ""));
    EXPECT_FALSE(t.initialize(nullptr, "private"));
    EXPECT_TRUE(t.initialize("public", "private"));
    // Only a full dotted address with four parts passes. "10.1.2" is refused, although some system
    // parsers accept such short forms.
    for (auto [text, ok] : {std::pair<const char*, int>{"10.1.2.3", 1}, {"printer.example", 0}, {"10.1.2", 0}}) {
        EXPECT_EQ(CKSocket::VerifyIP(text), ok) << text;
        EXPECT_EQ(TakeCode(), ok ? 0u : 14003u) << text;
    }
    // The socket was never opened, so sending must fail with -1 and a code of its own, 14004.
    CKSocket closed;
    EXPECT_EQ(closed.SendTo(reinterpret_cast<const uint8_t*>("x"), 1, 0, nullptr, 0), -1);
    EXPECT_EQ(TakeCode(), 14004u);
}

TEST_F(SnmpTransport, ForeignIdIsRefusedByTheRequestObject) {
    // A datagram handed to a request object without an out-id must carry
    // its own id; with an out-id the id is handed back.
    CSimpleSNMP request;
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    request.SetList(&list);
    uint8_t buffer[1734];
    // Fixes the id that Build() will use, so that the 999 in the datagram below is certain to
    // differ from it.
    request.ForceNextRequestId(1234);
    ASSERT_GT(request.Build(buffer, sizeof buffer), 0);
    CSNMPWrapper w;
    // Our own message, turned into a response with another id.
    const int32_t n = w.BuildGetRequest(buffer, sizeof buffer, "public", "1.3.6.1.2.1.1.5.0", 999);
    // The PDU tag is at offset 13: two bytes of message header, three for the version and eight
    // for the community "public" with its header. Changing A0 to A2 turns the get request into a
    // response.
    buffer[13] = 0xA2;
    RecvFromInfo info(buffer, CIPAddress(), static_cast<size_t>(n));
    EXPECT_EQ(request.Parse(info, nullptr), -1);
    int32_t id = 0;
    EXPECT_EQ(request.Parse(info, &id), -1);  // read, but NULL is no value
    EXPECT_EQ(id, 999);
    // Removes the code that the refused datagrams may have left, so that it does not reach the
    // next test.
    TakeCode();
    request.SetList(nullptr);
}

}  // namespace

namespace {

TEST_F(SnmpTransport, Ipv6Device) {
    FakeAgent agent("::1", "good", kTable);
    // A machine without IPv6 is no failure, so the port is checked here and the test skipped; the
    // fixture's Use() would report an error instead.
    if (agent.Port() == 0) GTEST_SKIP() << "no IPv6 loopback here";
    NetioPorts::SetSnmpPortOverride(agent.Port());
    CSNMPTransaction t;
    SimpleOID record(u"1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(t.ExecuteOneOID(u"::1", &record, SNMP_V1), 1);
    EXPECT_EQ(CKString(record.value), u"fake-printer");
}

}  // namespace
