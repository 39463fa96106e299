// The secure-print pass code of a job at print time: stored, prompted,
// expired by the device's period, prompted on every job, refused without a
// prompt, and the job's field 30.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/Text.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"

namespace {

// One minute in the 100-nanosecond units of a file time.
constexpr uint64_t kMinute = 600000000ull;
constexpr FileTime kStoredAt = 130000000000000000ull;
// The time the pass-code store sees. It is a global because the clock is a lambda without
// captures; tests set it before storing a code and move it on before printing.
FileTime g_now = kStoredAt;

// Answers the pass-code dialog from a script and keeps what each call was given.
class ScriptedSecurePrint : public PrintTimePromptProvider {
public:
    CKString answer;
    bool cancel = false;
    std::vector<SecurePrintPromptRecord> shown;
    bool SecurePrint(const CKString&, SecurePrintPromptRecord& record) override {
        // Copied before the answer is filled in, so tests see the record as the dialog would have
        // received it, with any prefilled code.
        shown.push_back(record);
        if (cancel)
            return false;
        record.passcode = answer;
        return true;
    }
};

class SecurePrintTest : public queuetest::JobQueueFixture {
protected:
    SecurePrintTest() : JobQueueFixture(u"Secure") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
        InstallPrintTimePromptProvider(&m_prompts);
        PasscodeDatabase::SetClock([] { return g_now; });
        // Keeps its value from one test to the next, so it is put back to the time at which codes
        // are stored.
        g_now = kStoredAt;
        m_feature.SetPrinterContext(m_queue, ProductData(), nullptr);
    }
    // Both hooks are global and the provider is a member of this fixture, so they are removed
    // before it is destroyed.
    void TearDown() override {
        PasscodeDatabase::SetClock(nullptr);
        InstallPrintTimePromptProvider(nullptr);
        JobQueueFixture::TearDown();
    }
    // Device settings: advanced secure print on, the prompt mode and expiry.
    void Device(bool advanced, int32_t prompt, int32_t expiration) {
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kAdvancedSecurePrint),
                               AttributeBytesBooleanValue(advanced, true));
        list.AddAttributeBytes(AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kPromptMode),
                               AttributeBytesOptionValue(AttributeBytesValueId(prompt), true));
        list.AddAttributeBytes(AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kExpiration),
                               AttributeBytesOptionValue(AttributeBytesValueId(expiration), true));
        Printer printer(m_queue);
        // The settings are saved to the queue rather than handed to the feature, so the next
        // OnStartDoc finds them the way a real job would.
        DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list);
    }
    // Goes through the user's preferences, which also records the time from g_now. Set g_now
    // first, or the age of the code will be wrong.
    void StoreCode(const char16_t* code) {
        UserPreferenceVerticalFeature(0).StorePasscode(CKString(code), PasscodeRules(nullptr, m_queue));
    }
    CKString Stored() { return UserPreferenceVerticalFeature(0).GetPasscode(PasscodeRules(nullptr, m_queue), true); }
    std::u16string Parameters() {
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        return info.parameters;
    }

    ScriptedSecurePrint m_prompts;
    AdvSecurePrintVerticalFeature m_feature;
};

}  // namespace

// No device settings are saved here: a missing code alone is enough to require the dialog. The job
// is refused when no dialog is allowed and when the user cancels, and goes on once a code is
// given.
TEST_F(SecurePrintTest, NoStoredCodePromptsAndStoresItOrRefuses) {
    // Without prompting the job cannot have a code.
    EXPECT_FALSE(m_feature.OnStartDoc(m_dc, m_jobId, false));
    EXPECT_TRUE(m_prompts.shown.empty());
    m_prompts.cancel = true;
    EXPECT_FALSE(m_feature.OnStartDoc(m_dc, m_jobId, true));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    // Tells the dialog that there is no earlier code to show.
    EXPECT_FALSE(m_prompts.shown[0].stored);
    EXPECT_TRUE(Stored().IsEmpty());

    m_prompts.cancel = false;
    m_prompts.answer = CKString(u"4711");
    EXPECT_TRUE(m_feature.OnStartDoc(m_dc, m_jobId, true));
    // The semicolon belongs to the search, so a longer code that merely starts with 4711 would not
    // match.
    EXPECT_NE(Parameters().find(u"S30=4711;"), std::u16string::npos) << plat::Utf16ToUtf8(Parameters());
    EXPECT_EQ(Stored(), CKString(u"4711"));
    EXPECT_EQ(PasscodeDatabase(nullptr, m_queue).GetPasscodeTime(), kStoredAt);
}

// Each row stores 1234, lets it age and prints. If the code is still valid, the field and the
// store keep 1234; if it is not, both must hold the 5678 typed in the dialog. The hour limit is
// tested from both sides, at 59 and 61 minutes.
TEST_F(SecurePrintTest, ExpiryAndPromptModes) {
    struct Case {
        const char* name;
        int32_t prompt;
        int32_t expiration;
        uint64_t age;
        bool prompted;
    };
    const Case cases[] = {
        {"hour, 59 minutes", AdvSecurePrintVerticalFeature::kPromptOnExpiration, 8802, 59 * kMinute, false},
        {"hour, 61 minutes", AdvSecurePrintVerticalFeature::kPromptOnExpiration, 8802, 61 * kMinute, true},
        {"never", AdvSecurePrintVerticalFeature::kPromptOnExpiration, 8800, 100000 * kMinute, false},
        {"every", AdvSecurePrintVerticalFeature::kPromptOnExpiration, 8801, 0, true},
        {"3 months, 89 days", AdvSecurePrintVerticalFeature::kPromptOnExpiration, 8814, 89 * 24 * 60 * kMinute, false},
        {"prompt every, never", AdvSecurePrintVerticalFeature::kPromptEvery, 8800, 0, true},
    };
    for (const Case& c : cases) {
        // Back to the starting time before storing, so that the age of the code is exactly c.age
        // when the job starts.
        g_now = kStoredAt;
        StoreCode(u"1234");
        Device(true, c.prompt, c.expiration);
        m_prompts.shown.clear();
        m_prompts.answer = CKString(u"5678");
        g_now = kStoredAt + c.age;
        EXPECT_TRUE(m_feature.OnStartDoc(m_dc, m_jobId, true)) << c.name;
        EXPECT_EQ(m_prompts.shown.size(), c.prompted ? 1u : 0u) << c.name;
        const std::u16string expected = c.prompted ? u"S30=5678;" : u"S30=1234;";
        EXPECT_NE(Parameters().find(expected), std::u16string::npos) << c.name;
        EXPECT_EQ(Stored(), CKString(c.prompted ? u"5678" : u"1234")) << c.name;
        // An expired code needs a prompt: without one the job is refused.
        if (c.prompted) {
            // The job above has replaced the code with a fresh 5678. The old one is stored again
            // with its old time, so that the refusal is tested on the same expired state.
            g_now = kStoredAt;
            StoreCode(u"1234");
            g_now = kStoredAt + c.age;
            EXPECT_FALSE(m_feature.OnStartDoc(m_dc, m_jobId, false)) << c.name;
        }
    }
}

TEST_F(SecurePrintTest, PromptEveryJobIsPrefilledAndAnUnchangedCodeIsNotStoredAgain) {
    StoreCode(u"1234");
    Device(true, AdvSecurePrintVerticalFeature::kPromptEvery, 8800);
    // Five minutes later, a second store would show up as kStoredAt + 5 minutes.
    g_now = kStoredAt + 5 * kMinute;
    m_prompts.answer = CKString(u"1234");
    EXPECT_TRUE(m_feature.OnStartDoc(m_dc, m_jobId, true));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_TRUE(m_prompts.shown[0].stored);
    // The user gets the stored code as the proposal. Confirming it unchanged must not renew its
    // time, or an expiring code could be kept alive just by printing.
    EXPECT_EQ(m_prompts.shown[0].passcode, CKString(u"1234"));
    // Not stored again: the time stays that of the first store.
    EXPECT_EQ(PasscodeDatabase(nullptr, m_queue).GetPasscodeTime(), kStoredAt);
}

TEST_F(SecurePrintTest, StoredCodeWithoutAdvancedSecurePrintIsLeftToTheStartDocumentWork) {
    StoreCode(u"1234");
    // Prompting on every job and expiring at once would both ask for a code, but they count for
    // nothing while advanced secure print is off.
    Device(false, AdvSecurePrintVerticalFeature::kPromptEvery, 8801);
    // The job goes on even without a dialog, and the feature leaves field 30 unwritten.
    EXPECT_TRUE(m_feature.OnStartDoc(m_dc, m_jobId, false));
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_EQ(Parameters().find(u"S30="), std::u16string::npos);
}

TEST_F(SecurePrintTest, InternalJobIsLeftAlone) {
    // A device context of its own, so the mark set below does not reach the one used by the
    // fixture.
    HDC own = plat::CreatePluginDCW(u"Secure");
    auto store = coredriver::JobDataStore::AttachTo(own);
    // No code is stored in this test, so an unmarked job would open the dialog. The mark makes the
    // feature let the job through without asking.
    VirtualizedPDevJobDataMgr(own, m_queue, 0u).SetDwordValue(vertical::item::kInternalJob, 2);
    EXPECT_TRUE(m_feature.OnStartDoc(own, m_jobId, true));
    EXPECT_TRUE(m_prompts.shown.empty());
    plat::DeleteDC(own);
}
