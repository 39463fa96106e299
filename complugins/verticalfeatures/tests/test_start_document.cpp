// The start-document work: the order of the features' steps, a refusal at
// each step cancelling the job, and the client job data it writes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/StartDocumentRunner.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "toolbox/env/UiPrompts.h"

namespace {

class RecordingSteps : public StartDocumentSteps {
public:
    std::vector<std::string> calls;
    std::string refuse;
    bool ldap = false, printTime = false, faxReady = true, smartCard = false;
    CKString cardDomain;
    CKString identity, passCode;

    bool Step(const char* name) {
        calls.emplace_back(name);
        return refuse != name;
    }
    void PrepareFeatures(StartDocumentJob&) override { calls.emplace_back("prepare"); }
    void SetUpLanFax(StartDocumentJob&) override { calls.emplace_back("lanfax-setup"); }
    void ReinitializeFeatures(StartDocumentJob&) override { calls.emplace_back("reinitialize"); }
    bool IsLdapPrintRequested(StartDocumentJob&) override { return ldap; }
    bool LdapPrint(StartDocumentJob&) override { return Step("ldap"); }
    bool NeedsPrintTimeSettings(StartDocumentJob&) override { return printTime; }
    bool ShowPrintTimeSettings(StartDocumentJob&) override { return Step("settings"); }
    bool IsLanFaxJobReady(StartDocumentJob&) override { return faxReady; }
    bool JobAccounting(StartDocumentJob&) override { return Step("accounting"); }
    bool LanFaxJob(StartDocumentJob&) override { return Step("lanfax"); }
    bool Watermark(StartDocumentJob&) override { return Step("watermark"); }
    bool PrintWarning(StartDocumentJob&) override { return Step("warning"); }
    bool SmartCard(StartDocumentJob& job, bool& applies, CKString& out) override {
        applies = smartCard;
        out = identity;
        job.cardDomain = cardDomain;
        return Step("smartcard");
    }
    bool SecurePrint(StartDocumentJob&, CKString& out) override {
        out = passCode;
        return Step("secure");
    }
    void LanFaxCleanUp(StartDocumentJob&) override { calls.emplace_back("cleanup"); }
};

class StartDocumentTest : public queuetest::JobQueueFixture {
protected:
    StartDocumentTest() : JobQueueFixture(u"Office") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
        m_job.printer = m_queue;
        m_job.deviceContext = m_dc;
        m_job.jobId = m_jobId;
        UiPrompts::SetCurrent(&m_prompts);
    }
    void TearDown() override {
        UiPrompts::SetCurrent(nullptr);
        JobQueueFixture::TearDown();
    }
    std::u16string Parameters() {
        plat::JobInfo info;
        if (plat::GetJob(m_queue, m_jobId, 2, info) != plat::ERROR_SUCCESS)
            return u"<deleted>";
        return info.parameters;
    }
    uint32_t Item(uint32_t id) {
        VirtualizedPDevJobDataMgr data(m_dc, nullptr, 0, 0);
        uint32_t v = 0;
        data.GetDwordValue(id, v);
        return v;
    }

    StartDocumentJob m_job;
    ScriptedUiPrompts m_prompts;
};

}  // namespace

TEST_F(StartDocumentTest, StepsRunInOrderAndWriteTheFields) {
    RecordingSteps steps;
    steps.ldap = steps.printTime = steps.smartCard = true;
    steps.identity = CKString(u"ann");
    steps.passCode = CKString(u"4711");
    StartDocumentRunner runner;
    const auto result = runner.Run(m_job, steps);
    EXPECT_EQ(result.outcome, StartDocumentRunner::Outcome::kPrinted);
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"prepare", "lanfax-setup", "reinitialize", "ldap", "settings",
                                                     "accounting", "lanfax", "watermark", "warning", "smartcard",
                                                     "secure"}));
    // No devmode: no application fields.
    const std::u16string p = Parameters();
    const std::u16string domain = StartDocumentRunner::GetUserDomain().ToU16String();
    EXPECT_EQ(p.find(u"S33="), std::u16string::npos) << plat::Utf16ToUtf8(p);
    EXPECT_NE(p.find(u"S45=ann;"), std::u16string::npos);
    EXPECT_NE(p.find(u"S30=4711;"), std::u16string::npos);
    EXPECT_NE(p.find(u"S46="), std::u16string::npos);
    EXPECT_NE(p.find(u"S47="), std::u16string::npos);
    EXPECT_NE(p.find(u"S31="), std::u16string::npos);
}

// Field 47 is the card's domain when the card gave one, else the user's.
TEST_F(StartDocumentTest, TheCardsDomainGoesToTheDomainField) {
    const std::u16string userDomain = u"S47=" + StartDocumentRunner::GetUserDomain().ToU16String() + u";";
    const struct {
        bool card;
        const char16_t* domain;
        std::u16string field;
    } cases[] = {{true, u"corp.example.test.", u"S47=corp.example.test.;"},
                 {true, u"", userDomain},
                 {false, u"corp.example.test.", userDomain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.field));
        plat::JobInfo info;
        plat::GetJob(m_queue, m_jobId, 2, info);
        info.parameters.clear();
        plat::SetJob(m_queue, m_jobId, 2, &info, 0);
        RecordingSteps steps;
        steps.smartCard = c.card;
        steps.identity = CKString(u"ann");
        steps.cardDomain = CKString(c.domain);
        StartDocumentJob job = m_job;
        EXPECT_EQ(StartDocumentRunner().Run(job, steps).outcome, StartDocumentRunner::Outcome::kPrinted);
        EXPECT_NE(Parameters().find(c.field), std::u16string::npos) << plat::Utf16ToUtf8(Parameters());
    }
}

TEST_F(StartDocumentTest, ApplicationFieldsOnlyForANamedApplication) {
    for (const char16_t* name : {u"Writer", u"  "}) {
        ASSERT_EQ(plat::AddJob(m_queue, &m_jobId, nullptr), plat::ERROR_SUCCESS);
        m_job.jobId = m_jobId;
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        KDevmode devmode(d.data(), d.size(), false);
        devmode.SetStringAttribute(StartDocumentRunner::kApplicationNameAttribute, CKString(name));
        devmode.SetStringAttribute(StartDocumentRunner::kApplicationVersionAttribute, CKString(u"7.1"));
        m_job.devmode = &devmode;
        RecordingSteps steps;
        StartDocumentRunner().Run(m_job, steps);
        const std::u16string p = Parameters();
        if (name[0] == u'W') {
            EXPECT_NE(p.find(u"S33=Writer;S34=7.1;"), std::u16string::npos) << plat::Utf16ToUtf8(p);
        } else {
            EXPECT_EQ(p.find(u"S33="), std::u16string::npos) << plat::Utf16ToUtf8(p);
            EXPECT_EQ(p.find(u"S34="), std::u16string::npos);
        }
    }
}

TEST_F(StartDocumentTest, ARefusalCancelsTheJobAndStopsTheSteps) {
    struct Case {
        const char* refuse;
        const char* refusedBy;
        size_t callsBefore;  // steps that ran, the refusing one included
    };
    const Case cases[] = {
        {"accounting", "job accounting", 4}, {"lanfax", "LAN fax", 5},       {"watermark", "watermark", 6},
        {"warning", "print warning", 7},     {"smartcard", "smart card", 8}, {"secure", "secure print", 9},
    };
    for (const Case& c : cases) {
        RecordingSteps steps;
        steps.refuse = c.refuse;
        const auto result = StartDocumentRunner().Run(m_job, steps);
        EXPECT_EQ(result.outcome, StartDocumentRunner::Outcome::kCancelled) << c.refuse;
        EXPECT_STREQ(result.refusedBy, c.refusedBy);
        ASSERT_EQ(steps.calls.size(), c.callsBefore + 1) << c.refuse;  // and the clean-up
        EXPECT_EQ(steps.calls.back(), "cleanup");
        // A GDI job that is not EMF: its output goes nowhere.
        EXPECT_EQ(Item(vertical::item::kOutputDiscarded), 1u);
        EXPECT_EQ(Parameters().find(u"S30="), std::u16string::npos);
    }
    // A smart card without an identity refuses too.
    RecordingSteps steps;
    steps.smartCard = true;
    EXPECT_STREQ(StartDocumentRunner().Run(m_job, steps).refusedBy, "smart card");
}

TEST_F(StartDocumentTest, FaxJobNotReadyAfterTheDialogIsRefusedWithAMessage) {
    RecordingSteps steps;
    steps.printTime = true;
    steps.faxReady = false;
    const auto result = StartDocumentRunner().Run(m_job, steps);
    EXPECT_STREQ(result.refusedBy, "LAN fax");
    EXPECT_EQ(m_prompts.TakeShown().size(), 1u);
    EXPECT_EQ(std::find(steps.calls.begin(), steps.calls.end(), "accounting"), steps.calls.end());
    // Cancelling the dialog refuses without a message.
    RecordingSteps cancelled;
    cancelled.printTime = true;
    cancelled.refuse = "settings";
    EXPECT_STREQ(StartDocumentRunner().Run(m_job, cancelled).refusedBy, "print-time settings");
    EXPECT_TRUE(m_prompts.TakeShown().empty());
}

TEST_F(StartDocumentTest, EmfJobIsDeleted) {
    m_job.spooledAsEmf = true;
    RecordingSteps steps;
    steps.refuse = "accounting";
    StartDocumentRunner().Run(m_job, steps);
    EXPECT_EQ(Parameters(), u"<deleted>");
    EXPECT_EQ(Item(vertical::item::kEmfJobDeleted), 1u);
    EXPECT_EQ(Item(vertical::item::kOutputDiscarded), 0u);
}
