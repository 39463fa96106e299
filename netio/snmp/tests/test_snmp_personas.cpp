// Transactions against Debian's snmpd as three personas on their own
// loopback addresses: SNMPv1 community, SNMPv3 authPriv SHA/DES and
// SNMPv3 authPriv MD5/DES.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

#include "netio/common/ErrorMap.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "netio/snmp/SNMPTransaction.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "snmp_peers.h"
#include "toolbox/persist/RegistryKey.h"

using snmppeers::SnmpdPersona;

namespace {

// Uses the steady clock, so a change of the system time cannot upset the time limits checked
// below. Parts of a millisecond are cut off.
long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Runs transactions against a real agent. The port override, the crypto switch, the SNMPv3
// timeouts and the remembered versions are state of the whole process, so SetUp puts them into a
// known condition before each test and TearDown takes back the port and the timeouts. The stored
// credentials are those of the SNMPv3 personas.
class SnmpPersonas : public ::testing::Test {
protected:
    void SetUp() override {
        CSNMPTransaction::ResetProcessStateForTests();
        CKvrSNMPV3::SetCryptoAvailable(true);
        CKvrSNMPV3::SetTimeoutForTests(1000000, 2);
        ASSERT_TRUE(CKvrSNMPV3::StoreCredentials({snmppeers::kTestUser, snmppeers::kTestAuth, snmppeers::kTestPriv}));
    }
    void TearDown() override {
        NetioPorts::SetSnmpPortOverride(0);
        CKvrSNMPV3::SetTimeoutForTests(0, -1);
    }
    // Must be called after the persona is started and before the first request, as the
    // transactions are given only an address and find the port through the override.
    static void Use(const SnmpdPersona& p) { NetioPorts::SetSnmpPortOverride(p.Port()); }
};

TEST_F(SnmpPersonas, CommunityAgentSpeaksSnmpV1) {
    SnmpdPersona agent(SnmpdPersona::kV1Community, "127.0.0.41");
    Use(agent);
    CSNMPTransaction t;
    CKString address(u"127.0.0.41");
    // Forgets what an earlier run may have stored for this address; a remembered version would be
    // tried first and change the order under test.
    t.ClearSnmpVersion(address);
    SimpleOID id(u"1.3.6.1.2.1.1.2.0");
    ASSERT_EQ(t.ExecuteOneOID(address, &id), 1);
    EXPECT_EQ(CKString(id.value), u"1.3.6.1.4.1.908.2.7");
    // A successful call that was not told a version stores the one that answered.
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_V1);

    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    list.AddOID(u"1.3.6.1.2.1.1.6.0");
    ASSERT_EQ(t.ExecuteMultOID(address, &list), 1);
    EXPECT_EQ(CKString(list[0]->value), u"persona-127.0.0.41");
    EXPECT_EQ(CKString(list[1]->value), u"Lab 127.0.0.41");

    // noSuchName: answered but unusable, no SNMPv3 variant tried.
    SimpleOID missing(u"1.3.6.1.2.1.1.77.0");
    const auto start = std::chrono::steady_clock::now();
    // With no version given, a refusal by the agent comes back as 0. The limit of 1900 ms is just
    // below the 2 s that one unanswered SNMPv1 try takes, so the test fails if the call runs into
    // a timeout anywhere.
    EXPECT_EQ(t.ExecuteOneOID(address, &missing), 0);
    EXPECT_LT(MsSince(start), 1900);
    SKError e;
    t.GetLastError(e);
    EXPECT_EQ(e.code, 14000u);

    // A set with the set community.
    ASSERT_TRUE(t.initialize("public", "private"));
    SimpleOID contact(u"1.3.6.1.2.1.1.4.0");
    contact.type = 4;
    contact.SetValue(u"ops@lab");
    EXPECT_EQ(t.ExecuteSetOneOID(address, &contact), 1);
    // Reads into a fresh record, so the text compared can only have come from the agent and not
    // from the record that was used for the set.
    SimpleOID read(u"1.3.6.1.2.1.1.4.0");
    ASSERT_EQ(t.ExecuteOneOID(address, &read), 1);
    EXPECT_EQ(CKString(read.value), u"ops@lab");
}

TEST_F(SnmpPersonas, StoredVersionThatNoLongerWorksIsTriedFirst) {
    SnmpdPersona agent(SnmpdPersona::kV1Community, "127.0.0.42");
    Use(agent);
    CKString address(u"127.0.0.42");
    // The memory says MD5: it is tried first and fails, then version 0
    // answers and replaces the memory.
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\snmp",
                                                     0xF003F);
    // The version is kept as a four-byte number, low byte first, under the address as the value
    // name. 02 00 00 00 is therefore 2, which reads back as SNMP_V3_MD5.
    const uint8_t md5[4] = {2, 0, 0, 0};
    key.SetBytesValue(address, md5, 4);
    ASSERT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_V3_MD5);
    CSNMPTransaction t;
    SimpleOID id(u"1.3.6.1.2.1.1.2.0");
    ASSERT_EQ(t.ExecuteOneOID(address, &id), 1);
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_V1);
    // Looks at the raw value as well as the enum: SNMPv1 is stored as the number 0 in four bytes,
    // which is different from having no value at all.
    const ByteBuffer stored = key.GetBytesValue(address);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored.getAsLongValue(), 0);
}

TEST_F(SnmpPersonas, ShaAgentIsFoundAfterSnmpV1) {
    SnmpdPersona agent(SnmpdPersona::kV3Sha, "127.0.0.43");
    Use(agent);
    CKString address(u"127.0.0.43");
    CSNMPTransaction t;
    t.ClearSnmpVersion(address);
    SimpleOID name(u"1.3.6.1.2.1.1.5.0");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(t.ExecuteOneOID(address, &name), 1);
    EXPECT_GE(MsSince(start), 1900);  // the SNMPv1 try waits its 2 s
    EXPECT_EQ(CKString(name.value), u"persona-127.0.0.43");
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_V3_SHA);

    // Remembered: the next call asks SHA first. (Were SNMPv1 asked first,
    // its 20 s wait would show.)
    CSNMPTransaction again;
    // The long wait turns the order of tries into something measurable. With SNMPv1 first the call
    // would take at least 20 s; the limit of 15 s below leaves a slow machine plenty of time for
    // the SHA exchange.
    again.SetResponseWaitForTests(20000);
    SimpleOID id(u"1.3.6.1.2.1.1.2.0");
    const auto second = std::chrono::steady_clock::now();
    ASSERT_EQ(again.ExecuteOneOID(address, &id), 1);
    EXPECT_LT(MsSince(second), 15000);
    EXPECT_EQ(id.type, 6u);
    EXPECT_EQ(CKString(id.value), u"1.3.6.1.4.1.908.2.7");

    // A walk step and the end of the view.
    SimpleOID next(u"1.3.6.1.2.1.1.5");
    // Get-next writes the name it found back into the record, so the request for ...1.5 ends up
    // holding ...1.5.0.
    ASSERT_EQ(again.ExecuteGetNextOID(address, nullptr, &next, SNMP_V3_SHA), 1);
    EXPECT_EQ(CKString(next.oid), u"1.3.6.1.2.1.1.5.0");
    SimpleOID end(u"1.3.6.1.9");
    // -2 means that the agent answered but had nothing usable, here because no object follows in
    // its view. A missing answer would be -1.
    EXPECT_EQ(again.ExecuteGetNextOID(address, nullptr, &end, SNMP_V3_SHA), -2);

    // A set through SNMPv3.
    SimpleOID contact(u"1.3.6.1.2.1.1.4.0");
    contact.type = 4;
    contact.SetValue(u"v3-admin");
    EXPECT_EQ(again.ExecuteSetOneOID(address, &contact), 1);
    SimpleOID read(u"1.3.6.1.2.1.1.4.0");
    ASSERT_EQ(again.ExecuteOneOID(address, &read), 1);
    EXPECT_EQ(CKString(read.value), u"v3-admin");
}

// This agent answers neither SNMPv1 nor the SHA variant, so the search has to pass both before MD5
// succeeds. It uses a list request to show that the search works for several OIDs too and that the
// answers land in the right records.
TEST_F(SnmpPersonas, Md5AgentIsFoundLast) {
    SnmpdPersona agent(SnmpdPersona::kV3Md5, "127.0.0.44");
    Use(agent);
    CKString address(u"127.0.0.44");
    CSNMPTransaction t;
    t.ClearSnmpVersion(address);
    CSimpleOIDList list(true);
    list.AddOID(u"1.3.6.1.2.1.1.5.0");
    list.AddOID(u"1.3.6.1.2.1.1.6.0");
    ASSERT_EQ(t.ExecuteMultOID(address, &list), 1);
    EXPECT_EQ(CKString(list[1]->value), u"Lab 127.0.0.44");
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_V3_MD5);
}

TEST_F(SnmpPersonas, WithoutCredentialsOrCryptoSnmpV3IsSkipped) {
    SnmpdPersona agent(SnmpdPersona::kV3Sha, "127.0.0.45");
    Use(agent);
    CKString address(u"127.0.0.45");
    CSNMPTransaction t;
    SimpleOID name(u"1.3.6.1.2.1.1.5.0");
    // The credentials from SetUp are still in place, so the failure of the next call is due to the
    // crypto switch alone. It is turned on again at once, or the later checks would fail for the
    // wrong reason.
    CKvrSNMPV3::SetCryptoAvailable(false);
    EXPECT_EQ(t.ExecuteOneOID(address, &name, SNMP_V3_SHA), -1);
    CKvrSNMPV3::SetCryptoAvailable(true);

    // A setting that others may read is refused like a missing one. (In a
    // root of its own: the other tests of this program keep theirs.)
    plat::ScopedKovraRoot root;
    // The new root starts without credentials, so they are stored once more before the mode of
    // their file is changed. Otherwise the refusal would only show that the file is missing.
    ASSERT_TRUE(CKvrSNMPV3::StoreCredentials({snmppeers::kTestUser, snmppeers::kTestAuth, snmppeers::kTestPriv}));
    const std::string path = CKvrSNMPV3::CredentialsPath();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    SnmpV3Credentials c;
    EXPECT_FALSE(CKvrSNMPV3::LoadCredentials(c));
    CSNMPTransaction t2;
    EXPECT_EQ(t2.ExecuteOneOID(address, &name, SNMP_V3_SHA), -1);
    ::unlink(path.c_str());
    CSNMPTransaction t3;
    const auto start = std::chrono::steady_clock::now();
    // With the file deleted no credentials can be loaded. The short time limit shows that the call
    // gives up without waiting for an answer.
    EXPECT_EQ(t3.ExecuteOneOID(address, &name, SNMP_V3_MD5), -1);
    EXPECT_LT(MsSince(start), 1000);
}

TEST_F(SnmpPersonas, SetThatTimesOutIsNoAnswer) {
    // Nobody listens here: the SNMPv3 set times out and nothing is stored.
    NetioPorts::SetSnmpPortOverride(snmppeers::FreeUdpPort("127.0.0.46"));
    CKString address(u"127.0.0.46");
    CSNMPTransaction t;
    t.ClearSnmpVersion(address);
    SimpleOID contact(u"1.3.6.1.2.1.1.4.0");
    contact.type = 4;
    contact.SetValue(u"nobody");
    CSimpleOIDList list(false);
    // The list is made with false and receives a record that lives on the stack, unlike the lists
    // made with true, which are filled through AddOID.
    list.AddItem(&contact);
    EXPECT_EQ(t.ExecuteSetMultiOID(address, &list, SNMP_V3_SHA), -1);
    // A version may be remembered only after an answer. Storing SHA here would make the next call
    // start with a variant that never worked for this address.
    EXPECT_EQ(CSNMPTransaction::ReadStoredVersion(address), SNMP_VERSION_UNKNOWN);
}

// Does not use the fixture, and works in a root of its own so that "u1" does not replace the
// credentials that the persona tests rely on.
TEST(SnmpV3Credentials, StoredOwnerOnly) {
    plat::ScopedKovraRoot root;
    ASSERT_TRUE(CKvrSNMPV3::StoreCredentials({"u1", "auth-phrase", "priv-phrase"}));
    struct stat st {};
    ASSERT_EQ(::stat(CKvrSNMPV3::CredentialsPath().c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SnmpV3Credentials c;
    ASSERT_TRUE(CKvrSNMPV3::LoadCredentials(c));
    EXPECT_EQ(c.user, "u1");
    EXPECT_EQ(c.privPassphrase, "priv-phrase");
    // A line break inside a field and an empty user name are both refused when storing, so the
    // caller learns of it before any request is made.
    EXPECT_FALSE(CKvrSNMPV3::StoreCredentials({"u1", "a\nuser=evil", "p"}));
    EXPECT_FALSE(CKvrSNMPV3::StoreCredentials({"", "a", "p"}));
}

}  // namespace
