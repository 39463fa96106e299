// LDAP print at print time: when a job's identity is reused, renewed or
// refused (settings checksum, expiration by period, logon and tick count,
// the interactive flag), the job's field 51, and mode 1 against a real
// directory with right, wrong and empty passwords.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "complugins/verticalfeatures/tests/VerticalTestSupport.h"
#include "host/coredriver/JobDataStore.h"
#include "complugins/verticalfeatures/tests/LdapPrintDirectory.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/Text.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesReader.h"
#include "toolbox/persist/AttributeBytesValue.h"

using L = LDAPPrintVerticalFeature;

namespace {

// File times count 100-nanosecond units, so one minute is 60 * 10,000,000 = 600,000,000.
constexpr uint64_t kMinute = 600000000ull;
constexpr uint64_t kStart = 133000000000000000ull;
// The logon lies before kStart, so an identity made at kStart belongs to the running logon until a
// test moves Clock::logon.
constexpr uint64_t kLogon = 132000000000000000ull;
using Clock = verticaltest::LdapClock;
using verticaltest::ListReader;

// Stands in for the dialog. It hands out the scripted address and password and counts its calls,
// which lets a test tell a reused identity from one that was asked for.
class ScriptedLdap : public PrintTimePromptProvider {
public:
    CKString address, password;
    bool cancel = false;
    int shown = 0;
    bool SecurePrint(const CKString&, SecurePrintPromptRecord&) override { return false; }
    bool LdapIdentity(const CKString&, CKString& emailAddress, CKString& pass) override {
        // Counted before the cancel check, so a cancelled dialog counts as shown too.
        ++shown;
        // Cancelling leaves both output strings as the caller passed them.
        if (cancel)
            return false;
        emailAddress = address;
        pass = password;
        return true;
    }
};

AttributeBytesFeatureId F(int32_t f) { return AttributeBytesFeatureId(f); }
AttributeBytesOptionValue O(int32_t v) { return AttributeBytesOptionValue(AttributeBytesValueId(v), true); }

// One device's settings in plain fields, turned into attributes by Devmode(). The defaults make a
// job that needs an identity, takes it from the domain and keeps it for good. Tests copy them and
// change single fields, so a different result can be put down to that field.
struct JobSettings {
    bool required = true;
    int32_t authentication = L::kAuthenticationDomain;
    int32_t prompt = L::kPromptOnExpiration;
    int32_t expiration = L::kExpireNever;
    std::string host = "ldap.example.test";
    int32_t port = 389;
    int32_t backupPort = 389;
    std::string searchRoot = "dc=example,dc=test";
};

// The server's fields form a list of their own, nested as one attribute beside the four job-level
// options. A field placed in the wrong one of the two lists would not be where the feature looks
// for it.
ListReader Devmode(const JobSettings& s) {
    AttributeBytesRawList members;
    members.AddAttributeBytes(F(L::kPrimaryHost), AttributeBytesStringValue(CKString::FromUtf8(s.host), true));
    members.AddAttributeBytes(F(L::kPrimaryPort), AttributeBytesIntegerValue(s.port, true));
    // The backup host stays empty in these tests. Changing the backup port therefore alters the
    // settings without bringing a second server into play, which several tests use to make a
    // stored identity stop matching.
    members.AddAttributeBytes(F(L::kBackupHost), AttributeBytesStringValue(CKString(), true));
    members.AddAttributeBytes(F(L::kBackupPort), AttributeBytesIntegerValue(s.backupPort, true));
    members.AddAttributeBytes(F(L::kSearchRoot), AttributeBytesStringValue(CKString::FromUtf8(s.searchRoot), true));
    members.AddAttributeBytes(F(L::kLoginName), AttributeBytesStringValue(CKString(u"uid"), true));
    members.AddAttributeBytes(F(L::kEmailAddress), AttributeBytesStringValue(CKString(u"mail"), true));
    AttributeBytesRawList list;
    list.AddAttributeBytes(F(L::kLdapPrint), AttributeBytesBooleanValue(s.required, true));
    list.AddAttributeBytes(F(L::kAuthentication), O(s.authentication));
    list.AddAttributeBytes(F(L::kPasswordPrompt), O(s.prompt));
    list.AddAttributeBytes(F(L::kPasswordExpiration), O(s.expiration));
    list.AddAttributeBytes(F(L::kServerCollection),
                           AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, members, true));
    return ListReader(list);
}

// Runs jobs on one queue with a scripted dialog, scripted message boxes and a settable clock. The
// three hooks are installed globally, so SetUp and TearDown must stay paired.
class LdapJob : public queuetest::JobQueueFixture {
protected:
    LdapJob() : JobQueueFixture(u"Directory") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
        InstallPrintTimePromptProvider(&m_prompts);
        UiPrompts::SetCurrent(&m_ui);
        // The clock values are static and keep what the previous test left in them, so each test
        // starts by setting all four.
        Clock::now = kStart;
        Clock::ticks = 1000;
        Clock::logonKnown = true;
        Clock::logon = kLogon;
        Clock::Install();
    }
    // The installed pointers refer to members of this fixture. They are taken out before the
    // fixture goes away, or later code would call into destroyed objects.
    void TearDown() override {
        Clock::Remove();
        UiPrompts::SetCurrent(nullptr);
        InstallPrintTimePromptProvider(nullptr);
        JobQueueFixture::TearDown();
    }
    // A new feature object for each job: an identity that is reused has to come from what the
    // earlier job stored, not from the members of the object. The result says whether the job may
    // go on.
    bool Print(const JobSettings& s, bool interactive = true) {
        const ListReader devmode = Devmode(s);
        L feature;
        feature.SetPrinterContext(m_queue, nullptr, nullptr);
        return feature.OnStartDoc(m_dc, m_jobId, &devmode, interactive);
    }
    // When the stored identity was last authenticated (0: none counts).
    uint64_t AuthenticatedAt() {
        L stored;
        return stored.LoadIdentity(0) ? stored.GetAuthenticationTime() : 0;
    }
    std::u16string Parameters() {
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        return info.parameters;
    }
    // Cuts the value out of the job's parameter text. For "S30=4711;S51=ann;" the key is found at
    // 9 and the next semicolon at 16, so 16 - 9 - 4 = 3 characters are taken from 13: "ann".
    // Without a closing semicolon the rest of the text is returned. "(none)" keeps a missing field
    // apart from an empty one.
    std::string Field51() {
        const std::string p = plat::Utf16ToUtf8(Parameters());
        const size_t at = p.find("S51=");
        return at == std::string::npos ? std::string("(none)") : p.substr(at + 4, p.find(';', at) - at - 4);
    }
    // The same job is printed several times, so a field left by the earlier print would satisfy a
    // check on the later one. The record is read first and written back whole, with just the
    // parameters emptied.
    void ClearParameters() {
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        info.parameters.clear();
        plat::SetJob(m_queue, m_jobId, 2, &info, 0);
    }

    ScriptedLdap m_prompts;
    ScriptedUiPrompts m_ui;
};

}  // namespace

TEST_F(LdapJob, FirstJobIdentifiesTheUserAndLaterJobsReuseTheIdentity) {
    const JobSettings s;
    ASSERT_TRUE(Print(s));
    EXPECT_EQ(Field51(), User::GetUserNameW().ToUtf8());
    EXPECT_EQ(AuthenticatedAt(), kStart);
    EXPECT_EQ(m_prompts.shown, 0);  // identified without a dialog

    // Expiring never: reused (not authenticated again), the field written.
    ClearParameters();
    // Ten hours on, a new authentication would carry kStart + 600 minutes. An unchanged kStart
    // therefore proves that the identity was reused.
    Clock::now = kStart + 600 * kMinute;
    EXPECT_TRUE(Print(s));
    EXPECT_EQ(AuthenticatedAt(), kStart);
    EXPECT_EQ(Field51(), User::GetUserNameW().ToUtf8());
    // Even a prompt on every job is overruled by never expiring.
    JobSettings every = s;
    every.prompt = L::kPromptEvery;
    EXPECT_TRUE(Print(every));
    EXPECT_EQ(AuthenticatedAt(), kStart);

    // The device not asking for LDAP print: nothing written.
    ClearParameters();
    JobSettings off = s;
    off.required = false;
    // The job goes on although no identity is written: a device that does not require LDAP print
    // does not hold it up.
    EXPECT_TRUE(Print(off));
    EXPECT_EQ(Field51(), "(none)");
}

// The base settings never expire, so a renewal in this test can come from nothing but the changed
// setting. Each row is compared with the identity of the base settings.
TEST_F(LdapJob, AChangedSettingRenewsTheIdentity) {
    JobSettings s;
    s.port = 0;  // read as 389
    ASSERT_TRUE(Print(s));
    const struct {
        const char* what;
        void (*change)(JobSettings&);
        bool renews;
    } cases[] = {
        {"port 389 for 0", [](JobSettings& j) { j.port = 389; }, false},
        {"backup port", [](JobSettings& j) { j.backupPort = 390; }, true},
        {"mode", [](JobSettings& j) { j.authentication = L::kAuthenticationNone; }, true},
        {"search root", [](JobSettings& j) { j.searchRoot = "dc=other,dc=test"; }, true},
    };
    for (const auto& c : cases) {
        JobSettings changed = s;
        c.change(changed);
        // Renewal is seen through the authentication time alone, so the clock has to move before
        // each row. In the second row the time goes from kStart to kStart + 2 minutes; with a
        // standing clock both would be equal.
        Clock::now += kMinute;
        const uint64_t before = AuthenticatedAt();
        EXPECT_TRUE(Print(changed)) << c.what;
        EXPECT_EQ(AuthenticatedAt() != before, c.renews) << c.what;
        // Stores an identity for the base settings again. Otherwise the next row would be compared
        // with the settings of this one.
        ASSERT_TRUE(Print(s));  // back to the first settings
    }
}

// Each row makes an identity at kStart with tick count 1000, then changes the clock, the logon or
// the tick count and prints once more with the same settings.
TEST_F(LdapJob, ExpirationByPeriodLogonAndTickCount) {
    JobSettings s;
    s.expiration = L::kFirstPeriod + 1;  // 5 minutes
    const struct {
        const char* what;
        uint64_t after;
        bool newLogon;
        bool logonKnown;
        uint32_t ticks;
        // 0 keeps the 5 minute period set above; another value replaces it.
        int32_t expiration;
        bool renews;
    } cases[] = {
        {"4 minutes", 4 * kMinute, false, true, 5000, 0, false},
        {"6 minutes", 6 * kMinute, false, true, 5000, 0, true},
        {"new logon", kMinute, true, true, 5000, 0, true},
        {"new logon, expiring at logoff", 600 * kMinute, true, true, 5000, L::kExpireLogon, true},
        {"same logon, expiring at logoff", 600 * kMinute, false, true, 5000, L::kExpireLogon, false},
        {"restarted (ticks), logon unknown", kMinute, false, false, 10, 0, true},
        {"running on, logon unknown", kMinute, false, false, 5000, 0, false},
        {"every job", kMinute, false, true, 5000, L::kExpireEvery, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobSettings job = s;
        if (c.expiration)
            job.expiration = c.expiration;
        Clock::now = kStart;
        Clock::ticks = 1000;
        Clock::logonKnown = true;
        Clock::logon = kLogon;
        // A fresh identity for these settings.
        JobSettings other = job;
        // Printing with another backup port first makes the identity left by the previous row
        // useless, so the job below must authenticate at kStart. After the "6 minutes" row, for
        // example, the store holds kStart + 6 minutes for the very same settings, and that
        // identity might be taken again.
        other.backupPort = 391;
        ASSERT_TRUE(Print(other));
        ASSERT_TRUE(Print(job));
        ASSERT_EQ(AuthenticatedAt(), kStart);
        Clock::now = kStart + c.after;
        // With the logon time unknown, the tick count has to show a restart: 10 is below the 1000
        // seen at authentication, while 5000 means that the machine ran on.
        Clock::ticks = c.ticks;
        Clock::logonKnown = c.logonKnown;
        // The moved logon is still long before kStart. Renewal thus depends on the logon differing
        // from the stored one, not on its being later than the authentication.
        if (c.newLogon)
            Clock::logon += kMinute;
        // The job is printed in every row; what differs is whether the identity behind it is new.
        EXPECT_TRUE(Print(job));
        EXPECT_EQ(AuthenticatedAt() != kStart, c.renews);
    }
}

TEST_F(LdapJob, WithoutTheInteractiveFlagNoJobGoesOn) {
    const JobSettings s;
    // No identity yet: refused, nothing asked, the reset record stored.
    EXPECT_FALSE(Print(s, false));
    EXPECT_EQ(AuthenticatedAt(), 0u);
    EXPECT_EQ(Field51(), "(none)");
    // A valid identity: still false (the step answers the flag).
    ASSERT_TRUE(Print(s));
    EXPECT_FALSE(Print(s, false));
    // Incomplete settings stop the job on every path.
    JobSettings incomplete = s;
    // This job is interactive and a valid identity is stored, so the refusal comes from the empty
    // search root.
    incomplete.searchRoot.clear();
    EXPECT_FALSE(Print(incomplete));
}

// Mode 1: the dialog's address and password checked by the directory.
class LdapJobDirectory : public LdapJob {
protected:
    // The directory is started once for the whole suite and shared by its tests.
    static void SetUpTestSuite() { ldapprinttest::Directory::Start(); }
    static void TearDownTestSuite() { ldapprinttest::Directory::Stop(); }
    void SetUp() override {
        LdapJob::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no job is sent to a
        // directory that did not come up.
        ASSERT_TRUE(Directory().Ready());
        ldapprinttest::Directory::TrustIt();
    }
    JobSettings Server() const {
        JobSettings s;
        s.authentication = L::kAuthenticationServer;
        s.host = Directory().Address();
        s.port = Directory().Port();
        return s;
    }
    static slapdfix::Slapd& Directory() { return ldapprinttest::Directory::Get(); }
};

// The order of the rows matters. The refused passwords come first because the accepted one stores
// an identity that does not expire; after it no dialog would open and a wrong password would go
// unchecked.
TEST_F(LdapJobDirectory, ModeOneChecksThePasswordWithTheDirectory) {
    const JobSettings s = Server();
    m_prompts.address = CKString(u"auser@example.test");
    const struct {
        const char16_t* password;
        bool printed;
    } cases[] = {{u"wrong", false}, {u"", false}, {u"right-password", true}};
    for (const auto& c : cases) {
        m_prompts.password = CKString(c.password);
        // Empties the message list, so that the count below belongs to this job alone.
        m_ui.TakeShown();
        EXPECT_EQ(Print(s), c.printed) << CKString(c.password).ToUtf8();
        const auto shown = m_ui.TakeShown();
        // A refused password gives exactly one message, an accepted one gives none.
        EXPECT_EQ(shown.size(), c.printed ? 0u : 1u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].caption, CKString(u"LDAP Authenticated Printing"));
        }
    }
    EXPECT_EQ(Field51(), "auser@example.test");
    // One dialog for each of the three passwords: a refusal ends the job instead of asking again.
    EXPECT_EQ(m_prompts.shown, 3);
    // The next job reuses the identity without a dialog.
    EXPECT_TRUE(Print(s));
    EXPECT_EQ(m_prompts.shown, 3);
    // No password went out in clear text or into the directory's log.
    EXPECT_EQ(Directory().Log().find("right-password"), std::string::npos);
    // A cancelled dialog stops the job.
    JobSettings moved = s;
    // The changed port makes the stored identity unusable, which forces the dialog. With the old
    // settings the job would go through without reaching the cancel.
    moved.backupPort = 636;
    m_prompts.cancel = true;
    EXPECT_FALSE(Print(moved));
}
