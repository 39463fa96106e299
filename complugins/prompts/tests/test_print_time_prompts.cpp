// The print-time prompt runners over a scripted provider: the dialogs'
// field rules, warnings and cancel paths, the threads they run on and the
// secure-print caller's waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "complugins/prompts/PrintTimePrompts.h"
#include "netio/discovery/NetworkInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/threads/Thread.h"
#include "platform/threads/ThreadMessages.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/env/HotKeyHandler.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"

namespace {

// Looks each text up by its resource id at run time, so the expected boxes below are given as ids
// and hold whatever wording the resources carry.
CKString Text(uint32_t id) { return TextResourceLoader::LoadStringW(id); }

// Answers each prompt from its own list, in order; an empty list cancels.
class Script : public PrintTimePromptProvider {
public:
    // The front is the next answer. Each time the prompt asks, one entry is used up, so a warned
    // prompt that asks again gets the following one.
    std::deque<CKString> passcodes;
    std::deque<std::pair<CKString, CKString>> ldap;
    std::deque<AccountingEntryData> accounting;
    bool printWarningAnswer = true;
    // Copies, so that a test can look at a record after its dialog has closed. Nothing clears the
    // list within a test, so a test that ran several prompts reads back() for the latest.
    // propertyName is copied as a bare pointer.
    std::vector<PromptThreadRecord> started;
    // Runs parallel to `started`: entry i is the thread on which record i was reported.
    std::vector<uint32_t> startedOn;
    // The value `fix` held when the print warning was put to the provider, before any answer.
    bool fixOffered = false;
    // Called on the thread that runs the prompt, before an answer is taken from the list. An empty
    // function is skipped.
    std::function<void()> whileSecurePrintIsOpen;
    bool pressHelp = false;
    int helpAsked = 0;
    // Wins over otherHotKey when set. With both left alone the user presses nothing (0).
    bool pressOwnHotKey = false;
    int32_t otherHotKey = 0;

    void PromptStarted(const PromptThreadRecord& record) override {
        started.push_back(record);
        startedOn.push_back(plat::GetCurrentThreadId());
    }
    // Writes the pass code only when there is an answer. On a cancel the pre-filled value stays as
    // it was, so an empty pass code afterwards is the runner's doing.
    bool SecurePrint(const CKString&, SecurePrintPromptRecord& record) override {
        if (whileSecurePrintIsOpen)
            whileSecurePrintIsOpen();
        if (passcodes.empty())
            return false;
        record.passcode = passcodes.front();
        passcodes.pop_front();
        return true;
    }
    bool LdapIdentity(const CKString&, CKString& emailAddress, CKString& password) override {
        if (ldap.empty())
            return false;
        emailAddress = ldap.front().first;
        password = ldap.front().second;
        ldap.pop_front();
        return true;
    }
    bool Accounting(const CKString&, AccountingEntryData& record) override {
        if (accounting.empty())
            return false;
        // Refers to the element inside the deque, so the fields must be copied out before
        // pop_front destroys it.
        const AccountingEntryData& a = accounting.front();
        // Copies just the fields a user could type or tick. What the caller set up, such as the
        // accounting system or the field length, stays in the record.
        record.userId = a.userId;
        record.accountId = a.accountId;
        record.billingId = a.billingId;
        record.userPasscode = a.userPasscode;
        record.billingPasscode = a.billingPasscode;
        record.enterAtDevice = a.enterAtDevice;
        accounting.pop_front();
        return true;
    }
    bool PressesHelp(const PromptThreadRecord&) override {
        // Counts the question, whether or not the button is then pressed, so a test can tell a
        // dialog with a help button from one without.
        ++helpAsked;
        return pressHelp;
    }
    int32_t PressedHotKey(const PromptThreadRecord& record) override {
        return pressOwnHotKey ? record.hotKeyId : otherHotKey;
    }
    bool PrintWarning(const CKString&, bool& fix, bool& doNotShowAgain) override {
        // `fix` is noted and left unchanged, so the caller gets back what the runner started with.
        fixOffered = fix;
        // Set even when the answer is a cancel, so a test can see that the runner drops the choice
        // in that case.
        doNotShowAgain = true;
        return printWarningAnswer;
    }
};

// Test fixture: googletest builds a new one for each test, so every test starts with empty answer
// lists and its own message boxes.
class Prompts : public ::testing::Test {
protected:
    void SetUp() override {
        // Both calls register pointers to members of the fixture. TearDown has to take them back
        // before the fixture is destroyed, or the process would keep dangling pointers.
        InstallPrintTimePromptProvider(&script);
        UiPrompts::SetCurrent(&boxes);
    }
    void TearDown() override {
        UiPrompts::SetCurrent(nullptr);
        InstallPrintTimePromptProvider(nullptr);
    }
    // The captions and texts of the boxes shown, in order.
    std::vector<std::pair<CKString, CKString>> Boxes() {
        std::vector<std::pair<CKString, CKString>> out;
        // The tests that loop over cases rely on each call giving only the boxes shown since the
        // previous one.
        for (const ScriptedUiPrompts::Shown& s : boxes.TakeShown())
            out.emplace_back(s.caption, s.text);
        return out;
    }
    Script script;
    ScriptedUiPrompts boxes;
};

using BoxList = std::vector<std::pair<CKString, CKString>>;

}  // namespace

TEST_F(Prompts, SecurePrintAppliesTheFieldRulesWarnsAndCancels) {
    // The warning has two forms: one number when minimum and maximum are equal (4), two numbers
    // when they differ (4 and 8).
    const CKString one = KovraUtilities::formatString(Text(2983).c_str(), 4);
    const CKString range = KovraUtilities::formatString(Text(2899).c_str(), 4, 8);
    // The caption and text that close every cancelled run for a pass code that is not a stored
    // one.
    const BoxList cancelled{{Text(1169), Text(1349)}};
    struct Case {
        const char* name;
        int32_t minimum, maximum;
        bool alphanumeric;
        const char16_t* allowed;
        std::vector<const char16_t*> answers;
        bool ok;
        const char16_t* passcode;
        uint32_t beeps;
        BoxList shown;
    };
    // "12a34" loses the a with one beep and leaves 1234, but the digits beyond a maximum of 8 are
    // cut without a beep. A short answer is warned about, while an empty one just moves on to the
    // next. After three refused answers the prompt gives up, so "4444" is never asked for, and the
    // cancel box follows the three warnings.
    const Case cases[] = {
        {"digits only: a letter beeps and is dropped", 4, 4, false, u"", {u"12a34"}, true, u"1234", 1, {}},
        {"the field takes at most the maximum", 4, 8, false, u"", {u"1234567890"}, true, u"12345678", 0, {}},
        {"too short, one length: warned, asked again", 4, 4, false, u"", {u"123", u"9876"}, true, u"9876", 0,
         {{Text(2412), one}}},
        {"too short, a range", 4, 8, false, u"", {u"12", u"12345"}, true, u"12345", 0, {{Text(2412), range}}},
        {"allowed set", 4, 4, true, u"AB12", {u"A1xB2"}, true, u"A1B2", 1, {}},
        {"refused three times: cancelled", 4, 4, false, u"", {u"1", u"2", u"3", u"4444"}, false, u"", 0,
         {{Text(2412), one}, {Text(2412), one}, {Text(2412), one}, cancelled[0]}},
        {"an empty field keeps OK disabled", 4, 4, false, u"", {u"", u"5555"}, true, u"5555", 0, {}},
        {"cancelled by the user", 4, 4, false, u"", {}, false, u"", 0, cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.passcodes.clear();
        for (const char16_t* a : c.answers)
            script.passcodes.emplace_back(a);
        // The beep count keeps running across the cases, so only the difference belongs to this
        // one.
        const uint32_t beepsBefore = boxes.Beeps();
        SecurePrintPromptRecord record;
        // Pre-filled so that the cancelled cases, which expect an empty pass code, show that the
        // runner cleared it.
        record.passcode = CKString(u"prefilled");
        record.minimumLength = c.minimum;
        record.maximumLength = c.maximum;
        record.alphanumeric = c.alphanumeric;
        record.allowedCharacters = CKString(c.allowed);
        EXPECT_EQ(RunSecurePrintPromptThread(nullptr, nullptr, nullptr, CKString(), record), c.ok);
        EXPECT_EQ(record.passcode, CKString(c.passcode));
        EXPECT_EQ(boxes.Beeps() - beepsBefore, c.beeps);
        // Compares the whole list in order, so a missing warning, an extra one or a wrong sequence
        // fails the case.
        EXPECT_EQ(Boxes(), c.shown);
    }
    // A stored pass code being confirmed has its own cancel text.
    SecurePrintPromptRecord stored;
    stored.stored = true;
    script.passcodes.clear();
    EXPECT_FALSE(RunSecurePrintPromptThread(nullptr, nullptr, nullptr, CKString(), stored));
    EXPECT_EQ(Boxes(), (BoxList{{Text(1802), Text(1758)}}));
}

TEST_F(Prompts, SecurePrintRunsOnItsOwnThreadWhileTheCallerDrainsItsQueue) {
    // 250 messages wait for the calling thread; while the prompt is open the
    // caller takes them off in steps of at most 100.
    const uint32_t caller = plat::GetCurrentThreadId();
    // Posted before the prompt starts, so that the backlog is already there when the caller begins
    // to wait. At 100 a step it takes at least three steps: 250, 150, 50, 0.
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(plat::PostThreadMessageW(caller, 0x400, 0, 0));
    std::vector<size_t> seen;
    // Runs on the prompt's thread but fills a vector on the caller's stack. That works because the
    // caller stays inside the run call until the prompt has ended and reads `seen` only
    // afterwards.
    script.whileSecurePrintIsOpen = [&] {
        size_t last = plat::GetPendingThreadMessageCount(caller);
        seen.push_back(last);
        // A time limit, so that a caller that stops draining fails the check for 0 below instead
        // of hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (last != 0 && std::chrono::steady_clock::now() < until) {
            const size_t now = plat::GetPendingThreadMessageCount(caller);
            // Only changes are noted. Polling has to be much finer than the caller's 100 ms step,
            // or two steps would be seen as one drop of 200.
            if (now != last)
                seen.push_back(now);
            last = now;
            std::this_thread::yield();
        }
    };
    script.passcodes.emplace_back(u"1234");
    SecurePrintPromptRecord record;
    record.minimumLength = record.maximumLength = 4;
    ASSERT_TRUE(RunSecurePrintPromptThread(nullptr, nullptr, nullptr, CKString(u"https://help"), record));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0u);
    // The counts are unsigned: had the queue grown between two entries, the difference would wrap
    // to a huge number and fail too. The check thus covers both the step size and the direction.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1] - seen[i], 100u) << i;
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_NE(script.startedOn[0], caller);
    // Made into a string first, since comparing the two pointers would compare addresses and not
    // the text.
    EXPECT_EQ(std::u16string(script.started[0].propertyName), u"KVR_ADVSECPRT_UI_THREAD_DATA");
    EXPECT_EQ(script.started[0].dialogTemplate, 104);
    EXPECT_EQ(script.started[0].helpLocation, CKString(u"https://help"));
}

TEST_F(Prompts, LdapNeedsBothFieldsAndTheIdentityCheck) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::u16string>> answers;  // none: cancelled
        bool ok;
        size_t checks;
        size_t boxes;
    };
    // `checks` tells apart the two ways to fail with one box: a refused identity reached the check
    // once, whereas a missing password or a cancel ended the prompt before the check ran.
    const Case cases[] = {
        {"accepted", {{u"user@example.org", u"right"}}, true, 1, 0},
        {"refused by the directory", {{u"user@example.org", u"wrong"}}, false, 1, 1},
        {"no password: OK never enabled", {{u"user@example.org", u""}}, false, 0, 1},
        {"cancelled", {}, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.ldap.clear();
        for (const auto& [address, password] : c.answers)
            script.ldap.push_back({CKString(address), CKString(password)});
        std::vector<CKString> checked;
        LdapIdentityRequest request;
        // A different address from the one typed, so the last checks of the loop can show that the
        // name is replaced only when the identity is accepted.
        request.name = CKString(u"prefilled@example.org");
        // Records each call. The address is not looked at here; it is verified through the
        // request's name after the run.
        const auto check = [&](const CKString&, const CKString& password) {
            checked.push_back(password);
            return password == CKString(u"right");
        };
        EXPECT_EQ(RunLdapPromptThread(nullptr, nullptr, nullptr, request, check), c.ok);
        EXPECT_EQ(checked.size(), c.checks);
        EXPECT_EQ(boxes.TakeShown().size(), c.boxes);
        EXPECT_EQ(request.name, CKString(c.ok ? u"user@example.org" : u"prefilled@example.org"));
        EXPECT_EQ(script.started.back().dialogTemplate, 1027);
        EXPECT_EQ(std::u16string(script.started.back().propertyName), u"KVR_LDAPPRT_UI_THREAD_DATA");
    }
    // Both fields take 257 characters.
    script.ldap = {{CKString(std::u16string(300, u'a')), CKString(u"pw")}};
    LdapIdentityRequest longName;
    EXPECT_TRUE(RunLdapPromptThread(nullptr, nullptr, nullptr, longName, nullptr));
    EXPECT_EQ(longName.name.GetLength(), 257);
    // The cancel warning is the dialog's own.
    script.ldap.clear();
    LdapIdentityRequest gone;
    EXPECT_FALSE(RunLdapPromptThread(nullptr, nullptr, nullptr, gone, nullptr));
    // The loop took its own boxes and the long name showed none that this list would allow, so the
    // only box here is the cancel warning.
    EXPECT_EQ(Boxes(), (BoxList{{Text(4539), Text(4542)}}));
}

// A plain TEST: the choice depends on its two arguments alone and needs neither a provider nor
// message boxes.
TEST(AccountingPromptKind, BySystemAndDevice) {
    struct Case {
        int32_t system;
        bool installed;
        int32_t kind;
    };
    // The device option turns 7621 from kind 1 into kind 7, but it does not lead to 7 everywhere:
    // 7626 gives 2 and 7631 gives 6 with it installed.
    for (const Case& c : {Case{7623, false, 3}, Case{7624, false, 5}, Case{7625, false, 4}, Case{7626, true, 2},
                          Case{7627, false, 6}, Case{7628, false, 6}, Case{7631, true, 6}, Case{7621, true, 7},
                          Case{7621, false, 1}, Case{7622, false, 1}, Case{7632, false, 1}})
        EXPECT_EQ(ChooseAccountingPromptKind(c.system, c.installed), c.kind) << c.system;
}

TEST_F(Prompts, AccountingFieldsOkRulesAndCancel) {
    // Builds one scripted answer. Fields not named here keep their defaults, so the billing pass
    // code is always empty.
    const auto entry = [](const char16_t* user, const char16_t* account, const char16_t* billing,
                          const char16_t* userCode, bool atDevice = false) {
        AccountingEntryData a;
        a.userId = CKString(user);
        a.accountId = CKString(account);
        a.billingId = CKString(billing);
        a.userPasscode = CKString(userCode);
        a.enterAtDevice = atDevice;
        return a;
    };
    {
        // The own-lengths dialog of a standard system needs the user id only
        // and limits the ids to the identity's field length.
        AccountingEntryData record;
        record.accountingSystem = 7621;
        // A length of 9 leaves 8 characters: "user-with-a-long-id" comes back as "user-wit".
        record.idFieldLength = 9;
        // The first answer has no user id, so OK stays disabled and the prompt asks again without
        // a warning.
        script.accounting = {entry(u"", u"acct", u"", u""), entry(u"user-with-a-long-id", u"", u"", u"")};
        EXPECT_TRUE(RunAccountingPromptThread(nullptr, nullptr, nullptr, CKString(), record));
        EXPECT_EQ(record.userId, CKString(u"user-wit"));
        EXPECT_EQ(script.started.back().accountingKind, 1);
        EXPECT_EQ(std::u16string(script.started.back().propertyName), u"KVR_ACCT_UI_THREAD_DATA");
    }
    {
        // Another system also needs the account id; entering at the device
        // (kind 7) needs nothing.
        AccountingEntryData record;
        record.accountingSystem = 7622;
        // The only answer lacks the account id. The next time the prompt asks, the list is empty,
        // which cancels it.
        script.accounting = {entry(u"user", u"", u"", u"")};
        EXPECT_FALSE(RunAccountingPromptThread(nullptr, nullptr, nullptr, CKString(), record));
        // The same record goes in again. Its accounting system is still 7622, so the installed
        // option is what changes the dialog.
        record.accountingDeviceInstalled = true;
        script.accounting = {entry(u"", u"", u"", u"", true)};
        EXPECT_TRUE(RunAccountingPromptThread(nullptr, nullptr, nullptr, CKString(), record));
        EXPECT_TRUE(record.enterAtDevice);
    }
    {
        // The all-fields dialog: fixed limits, a pass code of 1 to 3
        // characters warned.
        AccountingEntryData record;
        record.accountingSystem = 7627;
        // The first answer's pass code "123" draws the warning. The second is cut field by field:
        // user id from 40 to 32, billing id from 30 to 24, pass code from 14 to 12.
        script.accounting = {entry(u"u", u"a", u"b", u"123"),
                             entry(std::u16string(40, u'u').c_str(), u"a", std::u16string(30, u'b').c_str(),
                                   u"12345678901234")};
        EXPECT_TRUE(RunAccountingPromptThread(nullptr, nullptr, nullptr, CKString(), record));
        // No box has been taken since the test began, so this also shows that the blocks above,
        // with their disabled OK and their cancel, displayed none.
        EXPECT_EQ(Boxes(), (BoxList{{Text(2412), Text(1232)}}));
        EXPECT_EQ(record.userId.GetLength(), 32);
        EXPECT_EQ(record.billingId.GetLength(), 24);
        EXPECT_EQ(record.userPasscode.GetLength(), 12);
    }
    {
        AccountingEntryData record;
        record.accountingSystem = 7623;
        // Given values that differ from the cleared state, so that the checks after the cancel can
        // tell a reset from fields that were never touched.
        record.userId = CKString(u"old");
        record.accountType = 2;
        record.enterAtDevice = true;
        script.accounting.clear();
        EXPECT_FALSE(RunAccountingPromptThread(nullptr, nullptr, nullptr, CKString(), record));
        EXPECT_TRUE(record.userId.IsEmpty());
        EXPECT_EQ(record.accountType, -1);
        EXPECT_FALSE(record.enterAtDevice);
    }
}

TEST_F(Prompts, PrintWarningOnTheCallingThreadSmartCardOnItsOwn) {
    // Both start false, so the ticked `fix` the provider sees was set by the runner and not passed
    // in.
    bool fix = false, notAgain = false;
    EXPECT_TRUE(RunPrintWarningPrompt(nullptr, fix, notAgain));
    EXPECT_TRUE(script.fixOffered);  // the fix choice starts ticked
    EXPECT_TRUE(fix);
    EXPECT_TRUE(notAgain);
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.startedOn[0], plat::GetCurrentThreadId());
    EXPECT_EQ(script.started[0].dialogTemplate, 8);
    // Both variables are still true from the first run, and the provider ticks doNotShowAgain
    // again, so two false values mean the runner reset them on the cancel.
    script.printWarningAnswer = false;
    EXPECT_FALSE(RunPrintWarningPrompt(nullptr, fix, notAgain));
    EXPECT_FALSE(fix);
    EXPECT_FALSE(notAgain);

    boxes.Script({UiPrompts::kIdCancel});
    // Text and caption are both too long on purpose: 600 characters are cut to 511 and 200 to 128.
    // The scripted cancel must come back as the result.
    EXPECT_EQ(RunSmartCardMessageThread(CKString(std::u16string(600, u't')), CKString(std::u16string(200, u'c')),
                                        UiPrompts::kIconWarning),
              UiPrompts::kIdCancel);
    const BoxList shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first.GetLength(), 128);
    EXPECT_EQ(shown[0].second.GetLength(), 511);
}

// The help button opens only https: addresses (with the internet within
// reach) and local files; the topic fills "%s" and nothing else is read
// from the location.
TEST_F(Prompts, HelpOpensOnlyHttpsOrLocalFiles) {
    plat::ScopedKovraRoot root;
    std::vector<CKString> opened;
    // Stands in for the real opener, so nothing is launched and each target can be compared. It
    // holds a reference to the local `opened`.
    SetPromptHelpOpener([&opened](const CKString& target) {
        opened.push_back(target);
        return true;
    });
    const std::string file = std::string(std::getenv("KOVRA_ROOT")) + "/help-db_secure_print.html";
    // An empty file will do, since only its existence counts. Its name is what the pattern below
    // gives once "%s" has become the topic.
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string pattern = std::string(std::getenv("KOVRA_ROOT")) + "/help-%s.html";
    RegistryKey probe = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, NetworkInterfaces::kSettingsKey,
                                                       plat::KEY_ALL_ACCESS);
    const struct {
        std::string location;
        bool online;
        PromptHelp result;
        std::string target;  // empty: nothing opened
    } cases[] = {
        {"https://help.example.test/%s.html", true, PromptHelp::kOpened, "https://help.example.test/db_secure_print.html"},
        {"HTTPS://help.example.test/%s", true, PromptHelp::kOpened, "HTTPS://help.example.test/db_secure_print"},
        {"https://help.example.test/%s.html", false, PromptHelp::kNoInternet, ""},
        {"http://help.example.test/%s.html", true, PromptHelp::kRefused, ""},
        {pattern, true, PromptHelp::kOpened, file},
        {"file://" + pattern, true, PromptHelp::kOpened, file},
        {"/nonexistent/%s.html", true, PromptHelp::kRefused, ""},
        {"help/%s.html", true, PromptHelp::kRefused, ""},
        {"javascript:alert(%s)", true, PromptHelp::kRefused, ""},
        {"https://help.example.test/%n%x%s%s", true, PromptHelp::kOpened,
         "https://help.example.test/%n%xdb_secure_print%s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // Steers the reachability test without a real network: "localhost" counts as online, while
        // "bad name!" cannot be a host name and counts as offline.
        probe.SetStringValue(NetworkInterfaces::kProbeHostValue, c.online ? u"localhost" : u"bad name!");
        opened.clear();
        EXPECT_EQ(ShowPromptHelp(CKString::FromUtf8(c.location), u"db_secure_print"), c.result);
        if (c.target.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].ToUtf8(), c.target);
        }
        const BoxList shown = Boxes();
        // Only the missing internet is told to the user; a refused location shows no box.
        const BoxList expected =
            c.result == PromptHelp::kNoInternet ? BoxList{{Text(1312), Text(1768)}} : BoxList{};
        EXPECT_EQ(shown, expected);
    }
    // Removes the lambda before the vector it refers to goes out of scope.
    SetPromptHelpOpener(nullptr);
}

// The dialogs' help buttons with their topics (none without a location), and
// the dialog's own foreground hot key.
TEST_F(Prompts, HelpButtonsAndTheForegroundHotKey) {
    plat::ScopedKovraRoot root;
    RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, NetworkInterfaces::kSettingsKey, plat::KEY_ALL_ACCESS)
        .SetStringValue(NetworkInterfaces::kProbeHostValue, u"localhost");
    std::vector<CKString> opened;
    SetPromptHelpOpener([&opened](const CKString& target) {
        opened.push_back(target);
        return true;
    });
    const CKString help(u"https://help.example.test/%s");
    script.pressHelp = true;
    script.passcodes = {CKString(u"1234")};
    SecurePrintPromptRecord secure;
    secure.minimumLength = secure.maximumLength = 4;
    EXPECT_TRUE(RunSecurePrintPromptThread(nullptr, nullptr, nullptr, help, secure));
    // The first run used up its answer, so the list is filled again for the run without a help
    // location.
    script.passcodes = {CKString(u"1234")};
    EXPECT_TRUE(RunSecurePrintPromptThread(nullptr, nullptr, nullptr, CKString(), secure));
    AccountingEntryData ids;
    ids.accountingSystem = 7621;
    AccountingEntryData typed;
    typed.userId = CKString(u"ann");
    script.accounting = {typed};
    EXPECT_TRUE(RunAccountingPromptThread(nullptr, nullptr, nullptr, help, ids));
    // Three dialogs ran and two asked: secure print and accounting with a location.
    EXPECT_EQ(script.helpAsked, 2);  // the dialog without a location has no button
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].ToUtf8(), "https://help.example.test/db_secure_print");
    EXPECT_EQ(opened[1].ToUtf8(), "https://help.example.test/db_accounting");
    SetPromptHelpOpener(nullptr);

    // Another hot key leaves the foreground key; the dialog's own is used up.
    const uint16_t atom = HotKeyHandler::GetForegroundWindowHotKey();
    // 0 stands for no hot key, so the comparisons below would prove nothing if the key were
    // missing from the start.
    ASSERT_NE(atom, 0);
    ASSERT_FALSE(script.started.empty());
    EXPECT_EQ(script.started.back().hotKeyId, atom);
    // The sum is computed as an int, so it can neither wrap to 0 nor equal the dialog's own key.
    script.otherHotKey = atom + 1;
    script.ldap = {{CKString(u"ann@example.test"), CKString(u"secret")}};
    LdapIdentityRequest request;
    RunLdapPromptThread(nullptr, nullptr, nullptr, request, nullptr);
    EXPECT_EQ(HotKeyHandler::GetForegroundWindowHotKey(), atom);
    // otherHotKey is still set, but this flag takes precedence, so the print warning sees the key
    // from its own record pressed.
    script.pressOwnHotKey = true;
    bool fix = false, again = false;
    RunPrintWarningPrompt(nullptr, fix, again);
    EXPECT_EQ(HotKeyHandler::GetForegroundWindowHotKey(), 0);
}
