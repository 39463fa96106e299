// The document events as the plug-in answers them for now: the answers per
// event, the job's devmode kept at CREATEDCPOST, and what STARTDOCPOST
// reports of the start-document work.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/verticalfeatures/DocumentEventRunner.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// Sends document events to DocumentEventRunner::Run on a queue holding one job and checks the
// answer, the HRESULT, the text written back and what stays behind in the job and its data. SetUp
// makes the queue, the job and a device context with a job data store attached, and the tests
// reach Run mostly through Send, which fills in the queue and the context. What an event stored is
// read back by a second route, a VirtualizedPDevJobDataMgr on the same context or GetJob on the
// queue. The last test needs no queue and checks the wording of a cancelled result.
class DocumentEventTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Events", {});
        ASSERT_EQ(plat::AddJob(m_queue, &m_jobId, nullptr), plat::ERROR_SUCCESS);
        m_dc = plat::CreateDCW(u"Events");
        m_store = coredriver::JobDataStore::AttachTo(m_dc);
    }
    void TearDown() override {
        plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    int32_t Send(int32_t event, uint32_t inSize = 0, void* in = nullptr, uint32_t outSize = 0, void* out = nullptr,
                 HRESULT* hr = nullptr) {
        // No test expects 77, so a Run that leaves the result unset shows up as a mismatch.
        int32_t result = 77;
        const HRESULT h = DocumentEventRunner::Run(m_queue, m_dc, event, inSize, in, outSize, out, &result);
        if (hr)
            *hr = h;
        return result;
    }

    plat::PrinterHandle m_queue = nullptr;
    uint32_t m_jobId = 0;
    HDC m_dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> m_store;
};

}  // namespace

TEST_F(DocumentEventTest, AnswersPerEvent) {
    struct Case {
        int32_t event;
        int32_t result;
    };
    for (Case c : {Case{docevent::kCreateDcPre, 1}, Case{docevent::kStartPage, 1}, Case{docevent::kEndPage, 1},
                   Case{docevent::kAbortDoc, 1}, Case{docevent::kDeleteDc, 1}, Case{docevent::kEndDocPost, 1},
                   Case{docevent::kEscape, 0}, Case{docevent::kQueryFilter, 0}, Case{99, 0}}) {
        // Starts as a failure, so the S_OK below must come from Run. An answer of 0, as for event
        // 99, is still a success.
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Send(c.event, 0, nullptr, 0, nullptr, &hr), c.result) << c.event;
        EXPECT_EQ(hr, S_OK) << c.event;
    }
    // Without a printer handle the call fails in both places: E_FAIL as the return value and -1 in
    // the result, which starts at 0 to show that it was written.
    int32_t result = 0;
    EXPECT_EQ(DocumentEventRunner::Run(nullptr, m_dc, docevent::kStartDoc, 0, nullptr, 0, nullptr, &result), E_FAIL);
    EXPECT_EQ(result, -1);
}

TEST_F(DocumentEventTest, CreateDcPostKeepsOnlyAFullDevmode) {
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    // The event's input is the address of a pointer to the devmode, so the size sent is that of
    // the pointer and not of the devmode.
    uint8_t* pointer = d.data();
    EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(pointer), &pointer), 1);
    std::vector<uint8_t> kept;
    VirtualizedPDevJobDataMgr data(m_dc, m_queue, 0u);
    ASSERT_TRUE(data.GetBinaryValue(vertical::item::kDocumentDevmode, kept));
    const plat::DevModeView view(d.data(), d.size());
    EXPECT_EQ(kept.size(), size_t(view.Size()) + view.DriverExtra());
    EXPECT_EQ(0, std::memcmp(kept.data(), d.data(), kept.size()));

    // A short public part is not a devmode of a job: the kept one stays.
    std::vector<uint8_t> shortOne(d.data(), d.data() + d.size());
    // The buffer keeps its full length and just the size word drops to 100, so it is the declared
    // size that gets the devmode turned down. The event still answers 1.
    plat::DevModeView(shortOne.data(), shortOne.size()).SetWord(plat::DevModeLayout::kSize, 100);
    pointer = shortOne.data();
    EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(pointer), &pointer), 1);
    ASSERT_TRUE(data.GetBinaryValue(vertical::item::kDocumentDevmode, kept));
    EXPECT_EQ(kept.size(), size_t(view.Size()) + view.DriverExtra());
}

TEST_F(DocumentEventTest, StartDocPostReportsTheWorkWithinTheRoomGiven) {
    EXPECT_EQ(Send(docevent::kStartDoc), 1);
    char out[512];
    // Filled with 'x' so that the string read below ends where the runner put its terminator, not
    // at a zero that was there before.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(Send(docevent::kStartDocPost, sizeof(m_jobId), &m_jobId, sizeof out, out), 1);
    const std::string text(out);
    EXPECT_EQ(text.rfind("job accounting: passed\n", 0), 0u) << text;
    EXPECT_NE(text.find("watermark: passed\n"), std::string::npos);
    // "printed\n" is 8 characters long, so this compares the last line of the report.
    EXPECT_EQ(text.substr(text.size() - 8), "printed\n");
    // The work wrote the job's fields.
    plat::JobInfo info;
    ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, info), plat::ERROR_SUCCESS);
    EXPECT_NE(info.parameters.find(u"S46="), std::u16string::npos);

    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(Send(docevent::kStartDocPost, sizeof(m_jobId), &m_jobId, sizeof small, small), 1);
    // Room for 8 bytes gives 7 characters and the terminator: the report is cut, not refused, and
    // the answer stays 1.
    EXPECT_EQ(std::string(small), "job acc");
}

TEST(DocumentEventText, CancelledWorkNamesTheStep) {
    StartDocumentRunner::Result result;
    // A step's flag picks "passed" or "refused" for its line; the closing line takes its name from
    // refusedBy.
    result.steps = {{"job accounting", true}, {"secure print", false}};
    result.outcome = StartDocumentRunner::Outcome::kCancelled;
    result.refusedBy = "secure print";
    EXPECT_EQ(DocumentEventRunner::DescribeResult(result),
              "job accounting: passed\nsecure print: refused\ncancelled by secure print\n");
}
