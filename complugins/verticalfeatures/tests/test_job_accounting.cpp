// Job accounting at print time: when the prompt is required, the suspend
// window, the remembered ids, a cancelled prompt, and the job's fields.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/registry/Registry.h"
#include "platform/win/Text.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/DataCache.h"

namespace {

uint32_t g_now = 1700000000;

class ScriptedAccounting : public PrintTimePromptProvider {
public:
    bool cancel = false;
    int shown = 0;
    AccountingEntryData last;
    std::function<void()> whileShown;   // what happens elsewhere while the prompt is open
    bool SecurePrint(const CKString&, SecurePrintPromptRecord&) override { return false; }
    bool Accounting(const CKString&, AccountingEntryData& record) override {
        ++shown;
        last = record;
        if (whileShown)
            whileShown();
        if (cancel)
            return false;
        record.userId = CKString(u"alice");
        record.accountId = CKString(u"sales");
        record.userPasscode = CKString(u"pw1");
        return true;
    }
};

AttributeBytesFeatureId F(int32_t f) { return AttributeBytesFeatureId(f); }
AttributeBytesOptionValue O(int32_t v) { return AttributeBytesOptionValue(AttributeBytesValueId(v), true); }

class AccountingTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Counted", {});
        ASSERT_EQ(plat::AddJob(m_queue, &m_jobId, nullptr), plat::ERROR_SUCCESS);
        m_dc = plat::CreateDCW(u"Counted");
        m_store = coredriver::JobDataStore::AttachTo(m_dc);
        InstallPrintTimePromptProvider(&m_prompts);
        JobAccountingVerticalFeature::SetClock([] { return g_now; });
        g_now = 1700000000;
        m_feature.SetPrinterContext(m_queue, nullptr, nullptr);
    }
    void TearDown() override {
        JobAccountingVerticalFeature::SetClock(nullptr);
        InstallPrintTimePromptProvider(nullptr);
        plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    // Accounting standard with the prompt option; save ids on or off; a
    // suspend window of 5 minutes, enabled or not.
    void Device(int32_t prompt, bool saveIds = true, bool suspend = true, bool withSystem = true) {
        AttributeBytesRawList installed;
        if (withSystem)
            installed.AddAttributeBytes(F(239), O(JobAccountingVerticalFeature::kSystemStandard));
        AttributeBytesRawList list;
        list.AddAttributeBytes(F(926), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes,
                                                               installed, true));
        list.AddAttributeBytes(F(240), O(prompt));
        list.AddAttributeBytes(F(241), O(saveIds ? 7650 : 7651));
        list.AddAttributeBytes(F(244), AttributeBytesStringValue(CKString(u"device-user"), true));
        list.AddAttributeBytes(F(733), AttributeBytesIntegerValue(5, true));
        list.AddAttributeBytes(F(746), AttributeBytesBooleanValue(suspend, true));
        Printer printer(m_queue);
        DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list);
    }
    // A document with the colour effects and job type given (0: absent).
    void Document(int32_t effects, int32_t jobType) {
        m_devmode = devmodetest::MakeDevmode();
        AttributeBytesRawList doc;
        if (effects)
            doc.AddAttributeBytes(F(115), O(effects));
        if (jobType)
            doc.AddAttributeBytes(F(36), O(jobType));
        devmodetest::WritePersistentAttributes(m_devmode, doc);
        m_reader = std::make_unique<KDevmode>(m_devmode.data(), m_devmode.size(), false);
    }
    std::u16string Parameters() {
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        return info.parameters;
    }
    void ClearParameters() {
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        info.parameters.clear();
        plat::SetJob(m_queue, m_jobId, 2, &info, 0);
    }
    bool Run(bool mayPrompt = true) { return m_feature.OnStartDoc(m_dc, m_reader.get(), m_jobId, mayPrompt); }
    bool Cached(const char16_t* name) { return DataCache(u"Counted", 0xFFFFFFFFu, true).DoesCacheExist(CKString(name)); }

    plat::PrinterHandle m_queue = nullptr;
    uint32_t m_jobId = 0;
    HDC m_dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> m_store;
    ScriptedAccounting m_prompts;
    JobAccountingVerticalFeature m_feature;
    devmodetest::Devmode m_devmode;
    std::unique_ptr<KDevmode> m_reader;
};

}  // namespace

TEST_F(AccountingTest, PromptRequiredByOptionColourAndFax) {
    struct Case {
        int32_t prompt;
        int32_t effects;
        int32_t jobType;
        bool required;
    };
    const Case cases[] = {
        {7641, 5971, 0, true},    {7644, 5971, 0, false},   {7644, 5970, 0, true},  {7644, 0, 0, true},
        {7645, 5970, 0, false},   {7645, 5971, 7894, true}, {7647, 5971, 7894, true}, {7647, 5971, 0, false},
        {7646, 5970, 0, false},   {7640, 5970, 7894, false}, {0, 5970, 7894, false},
    };
    for (const Case& c : cases) {
        Device(c.prompt);
        Document(c.effects, c.jobType);
        Printer printer(m_queue);
        DeviceSettingsManager settings(printer);
        EXPECT_EQ(JobAccountingVerticalFeature::IsAccountingPromptRequired(settings, m_reader.get()), c.required)
            << c.prompt << " " << c.effects << " " << c.jobType;
    }
}

TEST_F(AccountingTest, FirstJobPromptedSecondWithinTheWindowNot) {
    Device(7641);
    Document(5970, 0);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 1);
    EXPECT_EQ(m_prompts.last.userId, CKString(u"device-user"));  // pre-filled from the device settings
    const std::u16string fields = Parameters();
    EXPECT_NE(fields.find(u"S13=alice;"), std::u16string::npos) << plat::Utf16ToUtf8(fields);
    EXPECT_NE(fields.find(u"S14=sales;"), std::u16string::npos);
    EXPECT_NE(fields.find(u"L15=-1;"), std::u16string::npos);
    EXPECT_NE(fields.find(u"S26=pw1;"), std::u16string::npos);
    EXPECT_EQ(m_feature.GetAccountingTimeStamp(), g_now);

    // 4 minutes later: the remembered ids without a prompt.
    ClearParameters();
    g_now += 4 * 60;
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 1);
    EXPECT_NE(Parameters().find(u"S13=alice;"), std::u16string::npos);
    // 5 minutes after that job: prompted again.
    g_now += 5 * 60;
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 2);
    // A stamp later than now (the clock set back) is outside the window.
    m_feature.SetAccountingTimeStamp(g_now + 60);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 3);
}

TEST_F(AccountingTest, SuspendDisabledPromptsEveryJob) {
    Device(7641, true, false);
    Document(5970, 0);
    ASSERT_TRUE(Run());
    g_now += 60;
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 2);
}

TEST_F(AccountingTest, CancelledPromptRefusesAndResetsTheStamp) {
    Device(7641);
    Document(5970, 0);
    m_prompts.cancel = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_feature.GetAccountingTimeStamp(), 0u);
    EXPECT_EQ(Parameters().find(u"S13="), std::u16string::npos);
    EXPECT_FALSE(Cached(u"LastUserId"));
}

TEST_F(AccountingTest, SaveIdsOffTouchesNoRememberedValue) {
    Device(7641, false);
    Document(5970, 0);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(m_prompts.last.userId.IsEmpty());  // not pre-filled
    for (const char16_t* name : {u"LastUserId", u"LastAcctId", u"LastTallimetType", u"LastBillId", u"LastUserPass",
                                 u"LastBillPass"})
        EXPECT_FALSE(Cached(name)) << plat::Utf16ToUtf8(name);
}

TEST_F(AccountingTest, RememberedIdsAreEncryptedAndWinOverTheDevice) {
    m_feature.SaveLastUsedIds(CKString(u"bob"), CKString(u"ops"), 2, CKString(u"b7"), CKString(u"x"), CKString());
    ByteBuffer raw;
    ASSERT_TRUE(DataCache(u"Counted", 0xFFFFFFFFu, true).GetCachedBytesValue(CKString(u"LastUserId"), raw));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()).find("bob"), std::string::npos);
    CKString user(u"device"), account, billing, pass, billPass(u"keep");
    int32_t type = -1;
    m_feature.ReadLastUsedIds(user, account, type, billing, pass, billPass);
    EXPECT_EQ(user, CKString(u"bob"));
    EXPECT_EQ(account, CKString(u"ops"));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(billing, CKString(u"b7"));
    EXPECT_EQ(billPass, CKString(u"keep"));  // an empty remembered text leaves the value
    // A value that cannot be decrypted is skipped.
    DataCache(u"Counted", 0xFFFFFFFFu, true).SetCachedValue(CKString(u"LastAcctId"), ByteBuffer(9, 1), false);
    account = CKString(u"mine");
    m_feature.ReadLastUsedIds(user, account, type, billing, pass, billPass);
    EXPECT_EQ(account, CKString(u"mine"));
}

// The step reads the remembered ids at its start and saves the answers at its
// end against what is stored then: a value another thread wrote while the
// prompt was open is replaced by the answer unless it holds it already, and
// a value that holds the answer is not written again.
TEST_F(AccountingTest, SavedIdsFollowWhatIsStoredAtTheEndOfTheStep) {
    struct Case {
        const char* name;
        const char16_t* before;    // null: bytes that cannot be decrypted
        const char16_t* between;   // written by another thread during the prompt; null: nothing
        bool rewritten;
    };
    const Case cases[] = {
        {"same answer", u"alice", nullptr, false},
        {"other answer", u"bob", nullptr, true},
        {"not decryptable", nullptr, nullptr, true},
        {"changed to another", u"alice", u"mallory", true},
        {"changed to the answer", u"bob", u"alice", false},
    };
    Device(7641);
    Document(5970, 0);
    const DataCache cache(u"Counted", 0xFFFFFFFFu, true);
    auto stored = [&] {
        ByteBuffer raw;
        EXPECT_TRUE(cache.GetCachedBytesValue(CKString(u"LastUserId"), raw));
        return raw;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_feature.SetAccountingTimeStamp(0);   // outside the window: prompted
        DataCache(u"Counted", 0xFFFFFFFFu, true)
            .SetCachedValue(CKString(u"LastUserId"),
                            c.before ? DataEncrypter::EncryptString(CKString(c.before)) : ByteBuffer(40, 1), false);
        ByteBuffer last = stored();
        m_prompts.whileShown = [&] {
            EXPECT_EQ(m_prompts.last.userId, CKString(c.before ? c.before : u"device-user"));
            if (!c.between)
                return;
            std::thread writer([&] {
                DataCache(u"Counted", 0xFFFFFFFFu, true)
                    .SetCachedValue(CKString(u"LastUserId"), DataEncrypter::EncryptString(CKString(c.between)), false);
            });
            writer.join();
            last = stored();
        };
        ASSERT_TRUE(Run());
        const ByteBuffer after = stored();
        EXPECT_EQ(DataEncrypter::DecryptString(after), CKString(u"alice"));
        EXPECT_EQ(!(after == last), c.rewritten);
    }
    m_prompts.whileShown = nullptr;
}

// The time stamp every job sets is written only when it changes (a write
// moves the registry's change stamp).
TEST_F(AccountingTest, TimeStampOfTheSameSecondIsNotWrittenAgain) {
    m_feature.SetAccountingTimeStamp(1000);
    const uint64_t before = plat::RegChangeStamp();
    m_feature.SetAccountingTimeStamp(1000);
    EXPECT_EQ(plat::RegChangeStamp(), before);
    for (const uint32_t seconds : {1001u, 0u, 0x80000001u}) {
        m_feature.SetAccountingTimeStamp(seconds);
        EXPECT_EQ(m_feature.GetAccountingTimeStamp(), seconds);
    }
    EXPECT_NE(plat::RegChangeStamp(), before);
}

TEST_F(AccountingTest, NoAccountingAndInternalJobs) {
    // No accounting system among the installed options: accounting none.
    Device(7641, true, true, false);
    Document(5970, 0);
    m_feature.SetAccountingTimeStamp(12345);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_prompts.shown, 0);
    EXPECT_EQ(m_feature.GetAccountingTimeStamp(), 0u);
    EXPECT_EQ(Parameters().find(u"S13="), std::u16string::npos);

    // The plug-in's own job: nothing at all.
    Device(7641);
    m_feature.SetAccountingTimeStamp(777);
    HDC own = plat::CreatePluginDCW(u"Counted");
    auto store = coredriver::JobDataStore::AttachTo(own);
    VirtualizedPDevJobDataMgr(own, m_queue, 0u).SetDwordValue(vertical::item::kInternalJob, 2);
    EXPECT_TRUE(m_feature.OnStartDoc(own, m_reader.get(), m_jobId, true));
    EXPECT_EQ(m_prompts.shown, 0);
    EXPECT_EQ(m_feature.GetAccountingTimeStamp(), 777u);
    plat::DeleteDC(own);

    // Prompt needed but none may be shown: the device's ids go with the job.
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(m_prompts.shown, 0);
    EXPECT_NE(Parameters().find(u"S13=device-user;"), std::u16string::npos);
}
