// LDAP print: the features, options, defaults and rules it gives the data
// model; the stored identity record (bytes, damaged and foreign records);
// the settings checksum and the expiration periods.

#include <gtest/gtest.h>

#include <vector>

#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/tests/VerticalTestSupport.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;
using L = LDAPPrintVerticalFeature;

namespace {

using vertical::Path;

// A data model with the LDAP feature as its single source. The manager is declared last because
// its constructor takes the loader, and the feature must exist before the constructor body passes
// its address on.
struct LdapModel {
    LdapModel() : manager(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&feature};
        manager.PopulateFromSourceData(sources, false);
    }
    // An empty context asks for the top-level features; {1030} asks for those that belong to
    // feature 1030.
    std::vector<int> Supported(std::initializer_list<int32_t> context) {
        std::vector<FeatureId> features;
        manager.GetCapabilitiesRef()
            .GetSupportedFeaturesReference(context.size() ? Path(context) : FeatureIdWithContext(), nullptr, nullptr,
                                           false, true, false)
            .GetVectorOfFeatures(features);
        std::vector<int> out;
        for (const FeatureId& f : features)
            out.push_back(f.GetFeatureEnum());
        return out;
    }
    std::vector<int> Options(int f) {
        std::vector<ValueId> values;
        manager.GetCapabilitiesRef().GetOptions(Path({f}), values);
        std::vector<int> out;
        for (const ValueId& v : values)
            out.push_back(v.GetValueEnum());
        return out;
    }
    int Option(int f) { return manager.GetOptionFeature(Path({f})).GetValue().GetValueEnum(); }
    // Sets the value through the manager, as a user's choice would be, so the rules between the
    // features can react to it.
    void Set(int f, int v) { manager.GetOptionFeature(Path({f})).SetValue(vertical::Value(v), true, false); }

    plat::ScopedKovraRoot root;
    L feature;
    ProductStringLoader loader;
    DataModelManager manager;
};

using Clock = verticaltest::LdapClock;

// Holds the clock still for the identity tests. Two Serialize calls on one object can then be
// compared byte for byte.
class LdapIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        // All eight bytes differ, so a record written in the wrong byte order or at the wrong
        // offset shows up. The tick count below is chosen the same way.
        Clock::now = 0x0102030405060708ull;
        Clock::ticks = 0x11223344u;
        // The clock's values are static and outlive a test. RecordBytes turns this one on, so it
        // must be put back here for the next test.
        Clock::logonKnown = false;
        Clock::Install();
    }
    void TearDown() override { Clock::Remove(); }
    // Reads the stored bytes as they are, without decrypting them, under the same names that Store
    // writes to.
    static ByteBuffer Stored() {
        return User(CKString(u"PrinterDriver"))
            .GetUserDataBytesFromRegistry(CKString(u"UserPreferenceVerticalFeature"),
                                          CKString(u"LDAPAuthentication"), ByteBuffer(), true);
    }
    // Puts arbitrary bytes where LoadIdentity looks for its record, so a test can plant damaged
    // ones.
    static void Store(const ByteBuffer& bytes) {
        User(CKString(u"PrinterDriver"))
            .StoreUserDataBytesInRegistry(CKString(u"UserPreferenceVerticalFeature"),
                                          CKString(u"LDAPAuthentication"), false, bytes, true);
    }
    // GoogleTest builds a new fixture object for each test, so each gets a root of its own. The
    // first load in MissingDamagedAndForeignRecords counts on finding nothing stored.
    plat::ScopedKovraRoot m_root;
};

ByteBuffer Bytes(std::initializer_list<uint8_t> bytes) { return ByteBuffer(std::vector<uint8_t>(bytes)); }

}  // namespace

TEST(LdapPrintModel, FeaturesOptionsAndDefaults) {
    LdapModel m;
    // At the top level the test looks for the five features and allows others beside them. The
    // lists compared below must match exactly, order included.
    const std::vector<int> top = m.Supported({});
    for (int f : {1029, 1045, 1027, 1028, 1030})
        EXPECT_NE(std::find(top.begin(), top.end(), f), top.end()) << f;
    EXPECT_EQ(m.Supported({1030}), (std::vector<int>{388, 389, 390, 391, 394, 395, 397}));
    EXPECT_EQ(m.Options(1045), (std::vector<int>{11017, 11018, 11019}));
    EXPECT_EQ(m.Options(1027), (std::vector<int>{10995, 10996}));
    // The expected order is not numeric: 11020 comes first, then 10962 and 10963, then the 31
    // values from 10964 to 10994, which makes 34 options.
    std::vector<int> expirations{11020, 10962, 10963};
    for (int v = 10964; v <= 10994; ++v)
        expirations.push_back(v);
    EXPECT_EQ(m.Options(1028), expirations);
    // Both bounds start at -1, so the expected lower bound of 0 must really have been written.
    int32_t lower = -1, upper = -1;
    m.manager.GetCapabilitiesRef().GetIntegerRange(Path({1030, 391}), lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 65535);

    EXPECT_EQ(m.Option(1045), 11017);
    EXPECT_EQ(m.Option(1027), 10996);
    EXPECT_EQ(m.Option(1028), 10962);
    // The two 389s below are different things: in the path it is a feature id, in the comparison
    // it is the default port, the standard one for LDAP.
    int32_t port = 0;
    m.manager.GetIntegerFeature(Path({1030, 389})).GetValue(port);
    EXPECT_EQ(port, 389);
    // Starts as a non-empty text, so an empty result shows that the value was read. The boolean
    // below starts as true for the same reason.
    CKString host(u"?");
    m.manager.GetStringFeature(Path({1030, 388})).GetValue(host);
    EXPECT_TRUE(host.IsEmpty());
    bool required = true;
    m.manager.GetBooleanFeature(Path({1029})).GetValue(required);
    EXPECT_FALSE(required);
}

TEST(LdapPrintModel, RulesTieThePromptAndExpirationToTheAuthentication) {
    LdapModel m;
    // With a server the user's choices hold; a prompt on every job makes
    // the identity expire on every job.
    m.Set(1045, 11018);
    m.Set(1028, 10970);
    EXPECT_EQ(m.Option(1028), 10970);
    // Changing the prompt alone moves the expiration from the chosen 10970 to 10963.
    m.Set(1027, 10995);
    EXPECT_EQ(m.Option(1027), 10995);
    EXPECT_EQ(m.Option(1028), 10963);
    // Back to no authentication: the prompt on expiration, never expiring.
    m.Set(1045, 11017);
    // Neither value was set directly this time: both follow from the change of 1045, which
    // overrides the earlier choices.
    EXPECT_EQ(m.Option(1027), 10996);
    EXPECT_EQ(m.Option(1028), 10962);
}

TEST(LdapPrint, ExpirationPeriodsAndModes) {
    // Periods count in units of 100 nanoseconds, so one second is 10,000,000 units and a minute is
    // 600,000,000.
    const uint64_t minute = 600000000ull;
    // From 10971 on, the rows fit one hour per step: 10971 is 60 minutes, 10972 is 120, and 10994,
    // 23 steps further, is 24 hours. 10995 is not an expiration option but a value of the prompt
    // feature, and it gives 0.
    const struct {
        int32_t value;
        uint64_t period;
    } rows[] = {{10962, 0},           {10963, 0},           {11020, 0},           {10964, minute},
                {10965, 5 * minute},  {10969, 30 * minute}, {10970, 45 * minute}, {10971, 60 * minute},
                {10972, 120 * minute}, {10994, 24 * 60 * minute}, {10995, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(L::ExpirationPeriod(row.value), row.period) << row.value;
    EXPECT_EQ(L::AuthenticationMode(11018), 1);
    EXPECT_EQ(L::AuthenticationMode(11019), 2);
    EXPECT_EQ(L::AuthenticationMode(11017), 0);
    // 0 is not one of the options and falls back to mode 0, like 11017.
    EXPECT_EQ(L::AuthenticationMode(0), 0);
}

TEST(LdapPrint, ChecksumCoversEverySettingAndTheMode) {
    LdapPrintSettings base;
    base.primaryHost = CKString(u"ldap.example.test");
    base.searchRoot = CKString(u"dc=example,dc=test");
    base.loginName = CKString(u"uid");
    base.emailAddress = CKString(u"mail");
    const uint32_t sum = L::SettingsChecksum(base, 1);
    EXPECT_NE(L::SettingsChecksum(base, 0), sum);
    // The base never sets its ports, so an equal sum means that its ports and an explicit 0 both
    // count as 389.
    LdapPrintSettings zero = base;
    zero.primaryPort = 0;
    zero.backupPort = 0;
    EXPECT_EQ(L::SettingsChecksum(zero, 1), sum);  // 0 is 389
    LdapPrintSettings backup = base;
    backup.backupPort = 390;
    EXPECT_NE(L::SettingsChecksum(backup, 1), sum);
    // The two hosts join to the same text as before, "ldap.example.tes" and "t". The sum must not
    // change, so no length or separator between them may go into it.
    LdapPrintSettings moved = base;  // the same text split differently
    moved.primaryHost = CKString(u"ldap.example.tes");
    moved.backupHost = CKString(u"t");
    EXPECT_EQ(L::SettingsChecksum(moved, 1), sum);  // a chain over the texts, in order
    // The same two texts in exchanged places: here the order alone has to change the sum.
    LdapPrintSettings swapped = base;
    swapped.loginName = base.emailAddress;
    swapped.emailAddress = base.loginName;
    EXPECT_NE(L::SettingsChecksum(swapped, 1), sum);
}

TEST_F(LdapIdentity, RecordBytes) {
    L feature;
    feature.SetUserName(CKString(u"al"));
    feature.SetAuthenticated(0xA1B2C3D4u);
    // The record has 34 bytes, with numbers stored low byte first: the name at 0, the
    // authentication time at 6, the logon time at 14, the ticks at 22, the checksum at 26 and the
    // authenticated mark at 30. The fields after the name move with its length.
    const ByteBuffer golden = Bytes({'a', 0, 'l', 0, 0, 0,                  // name, 0 unit
                                     8, 7, 6, 5, 4, 3, 2, 1,                // authentication time
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // logon unknown
                                     0x44, 0x33, 0x22, 0x11,                // ticks
                                     0xD4, 0xC3, 0xB2, 0xA1,                // checksum
                                     1, 0, 0, 0});                          // authenticated
    EXPECT_EQ(feature.Serialize(), golden);
    Clock::logonKnown = true;
    Clock::logon = 0x0A0B0C0D0E0F1011ull;
    // The logon time became known after SetAuthenticated, yet it appears in this record, so
    // Serialize asks for it when it runs.
    const ByteBuffer known = feature.Serialize();
    ASSERT_EQ(known.size(), golden.size());
    // Bytes 14 and 21 are the lowest and highest bytes of the logon time, 0x11 and 0x0A.
    EXPECT_EQ(known.data()[14], 0x11);
    EXPECT_EQ(known.data()[21], 0x0A);

    L read;
    EXPECT_TRUE(read.Deserialize(known));
    EXPECT_EQ(read.GetUserName(), CKString(u"al"));
    EXPECT_EQ(read.GetAuthenticationTime(), Clock::now);
    EXPECT_EQ(read.GetLogonTime(), Clock::logon);
    EXPECT_EQ(read.GetTickCount(), Clock::ticks);
    EXPECT_EQ(read.GetSettingsChecksum(), 0xA1B2C3D4u);
}

TEST_F(LdapIdentity, ShortOrUnauthenticatedRecordsDoNotCount) {
    L feature;
    feature.SetUserName(CKString(u"bob"));
    feature.SetAuthenticated(7);
    const ByteBuffer whole = feature.Serialize();
    // One byte less makes the record invalid, while an extra byte at the end is ignored. A name
    // without its closing 0 unit is refused even though the buffer is not empty.
    const struct {
        const char* what;
        ByteBuffer bytes;
        bool counts;
    } cases[] = {
        {"whole", whole, true},
        {"one byte short", ByteBuffer(whole.data(), whole.size() - 1), false},
        {"longer", ByteBuffer(whole).appendByte(9), true},
        {"no 0 unit", Bytes({'b', 0, 'o', 0, 'b'}), false},
        {"empty", ByteBuffer(), false},
        {"not authenticated", [&] {
             ByteBuffer b(whole);
             // The mark is the last four bytes, low byte first, so this changes it from 1 to 2. A
             // mark that is merely not zero does not count.
             b.getLpbyte()[b.size() - 4] = 2;
             return b;
         }(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L().Deserialize(c.bytes), c.counts) << c.what;
}

TEST_F(LdapIdentity, StoredEncryptedAndReadBack) {
    L feature;
    feature.SetUserName(CKString(u"carol@example.test"));
    feature.SetAuthenticated(42);
    feature.SaveIdentity();
    // The stored bytes must decrypt to what Serialize returns now. That holds because the
    // fixture's clock stands still between saving and comparing.
    const ByteBuffer stored = Stored();
    ASSERT_GT(stored.size(), 0u);
    // Only the encrypted form is stored.
    EXPECT_EQ(DataEncrypter::DecryptBytes(stored), feature.Serialize());
    const std::string raw(reinterpret_cast<const char*>(stored.data()), stored.size());
    // The length of 9 is given because the literal contains zero bytes and would otherwise end
    // after the "c". It covers "carol" in two-byte units without the last zero.
    EXPECT_EQ(raw.find(std::string("c\0a\0r\0o\0l", 9)), std::string::npos);

    // A fresh object, so the values checked below can only come from the stored record.
    L read;
    ASSERT_TRUE(read.LoadIdentity(1));
    EXPECT_EQ(read.GetUserName(), CKString(u"carol@example.test"));
    EXPECT_EQ(read.GetSettingsChecksum(), 42u);
    EXPECT_EQ(read.GetAuthenticated(), 1);
}

TEST_F(LdapIdentity, MissingDamagedAndForeignRecords) {
    // Nothing stored: false, the fields as they were.
    L feature;
    // A recognizable name, to show that a missing record leaves the fields alone, unlike the
    // records below, which reset them.
    feature.SetUserName(CKString(u"kept"));
    EXPECT_FALSE(feature.LoadIdentity(1));
    EXPECT_EQ(feature.GetUserName(), CKString(u"kept"));

    // A record that does not decrypt for this user, or one not marked
    // authenticated: reset to the mode's defaults.
    L unauthenticated;
    unauthenticated.SetUserName(CKString(u"dave"));
    // Serialized without SetAuthenticated, so the record is complete but carries no authenticated
    // mark.
    const ByteBuffer plain = unauthenticated.Serialize();
    // The two inputs fail at different steps: the eight raw bytes do not decrypt, while the second
    // record decrypts properly and is then refused for its missing mark.
    for (const ByteBuffer& bytes : {Bytes({1, 2, 3, 4, 5, 6, 7, 8}), DataEncrypter::EncryptBytes(plain)}) {
        Store(bytes);
        for (int32_t mode : {1, 0}) {
            L read;
            read.SetUserName(CKString(u"kept"));
            // Gives the checksum and the mark values that differ from the defaults, so the reset
            // to 0xFFFFFFFF and 0 is visible.
            read.SetAuthenticated(5);
            EXPECT_FALSE(read.LoadIdentity(mode));
            // The default name depends on the mode: empty for mode 1, the current user's name for
            // mode 0.
            EXPECT_EQ(read.GetUserName(), mode == 1 ? CKString() : User::GetUserNameW());
            EXPECT_EQ(read.GetSettingsChecksum(), 0xFFFFFFFFu);
            EXPECT_EQ(read.GetAuthenticated(), 0);
        }
    }
}
