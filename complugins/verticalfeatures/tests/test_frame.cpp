// The vertical-feature frame: the provider's list of data sources, the gate
// of the start-document steps, and the client job data writer with its
// mirror in the per-job store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/registry/Registry.h"

namespace {

// Checks the frame around the vertical features in three parts: the order of the data source list,
// the gates that let start-document steps run, and the writer of client job data. The writer's
// fields go at once into the per-job store, where a second reader on the same context finds them,
// and reach the job's own text on commit. While a StartDocumentJobScope is open for that job,
// commits are gathered and the job is written when the scope closes. The last tests change or
// delete the job under an open scope to see what that closing write keeps.
struct StubSource : DataSource {
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
};

std::vector<int32_t> Tags(const std::vector<std::pair<int32_t, DataSource*>>& list) {
    std::vector<int32_t> tags;
    for (const auto& e : list)
        tags.push_back(e.first);
    return tags;
}

}  // namespace

TEST(VerticalFrame, ProviderListsSourcesInFixedOrderWithoutGaps) {
    // The stubs do nothing; their addresses are what tells one source from another.
    StubSource s[11];
    struct Case {
        bool manager, preference, saved;
        std::vector<int32_t> tags;
    };
    // A missing source takes its tag out and leaves the others in order: no manager drops 1, no
    // preference drops 5, no saved settings drops 7. The first row is the full list of 11.
    const Case cases[] = {
        {true, true, true, {4, 1, 2, 3, 10, 5, 11, 9, 7, 0, 6}},
        {true, true, false, {4, 1, 2, 3, 10, 5, 11, 9, 0, 6}},
        {true, false, false, {4, 1, 2, 3, 10, 11, 9, 0, 6}},
        {false, false, false, {4, 2, 3, 10, 11, 9, 0, 6}},
        {false, true, true, {4, 2, 3, 10, 5, 11, 9, 7, 0, 6}},
    };
    for (const Case& c : cases) {
        vertical::VerticalDataSources v;
        v.deviceCapabilities = &s[0];
        v.msFeatureManager = c.manager ? &s[1] : nullptr;
        v.layout = &s[2];
        v.jobAccounting = &s[3];
        v.advSecurePrint = &s[4];
        v.userPreference = c.preference ? &s[5] : nullptr;
        v.ldapPrint = &s[6];
        v.finishing = &s[7];
        v.savedSettings = c.saved ? &s[8] : nullptr;
        v.watermark = &s[9];
        v.lanFax = &s[10];
        std::vector<std::pair<int32_t, DataSource*>> list;
        vertical::ListVerticalDataSources(v, list);
        EXPECT_EQ(Tags(list), c.tags);
        // Each tag carries its own source.
        for (const auto& e : list) {
            // The tags alone would still match if two sources were swapped, so the pointers are
            // compared too. Tag order is not the order of s: tag 4 is s[0] and tag 0 is s[9]. The
            // last arm stands for tag 11, which is s[6].
            const DataSource* expected = e.first == 0   ? &s[9]
                                         : e.first == 4 ? &s[0]
                                         : e.first == 6 ? &s[10]
                                         : e.first == 7 ? &s[8]
                                         : e.first == 9 ? &s[7]
                                         : e.first == 5 ? &s[5]
                                         : e.first == 1 ? &s[1]
                                         : e.first == 2 ? &s[2]
                                         : e.first == 3 ? &s[3]
                                         : e.first == 10 ? &s[4]
                                                          : &s[6];
            EXPECT_EQ(e.second, expected) << e.first;
        }
    }
}

// Item 11 on the render side's store: the prompting steps run only on an
// answered read of 0, the document steps skip only an answered non-zero.
TEST(VerticalFrame, InternalJobGateOnTheRenderSide) {
    struct Case {
        bool pluginDc;
        bool attachStore;
        int32_t setValue;  // -1: not set
        bool prompting, document;
    };
    const Case cases[] = {
        {true, true, -1, true, true},     // absent item reads 0
        {true, true, 0, true, true},
        {true, true, 2, false, false},    // the cover sheet job
        {false, true, 2, true, true},     // refused on an application's context
        {false, false, -1, false, true},  // no answer from the render side
    };
    for (const Case& c : cases) {
        HDC dc = c.pluginDc ? plat::CreatePluginDCW(u"Office") : plat::CreateDCW(u"Office");
        // Declared outside the if so that the store is held until the checks of this case are
        // done.
        std::shared_ptr<coredriver::JobDataStore> store;
        if (c.attachStore)
            store = coredriver::JobDataStore::AttachTo(dc);
        VirtualizedPDevJobDataMgr job(dc, nullptr, 0, 0);
        // Makes sure the gates are tested on the render side's path, also in the last row, where
        // no store is attached.
        ASSERT_TRUE(job.IsVirtualised());
        // The result of the write is not looked at, because the fourth row expects it to be
        // refused; its gates then answer as if the item were absent.
        if (c.setValue >= 0)
            job.SetDwordValue(vertical::item::kInternalJob, static_cast<uint32_t>(c.setValue));
        // The message prints the two inputs without a space: "12" is a plug-in context with value
        // 2, "0-1" an application's context with no value set.
        EXPECT_EQ(vertical::MayRunPromptingStep(job), c.prompting) << c.pluginDc << c.setValue;
        EXPECT_EQ(vertical::MayRunDocumentStep(job), c.document) << c.pluginDc << c.setValue;
        plat::DeleteDC(dc);
    }
}

TEST(VerticalFrame, InternalJobGateInProcess) {
    // An invented handle value; with no device context, it is what the job data is opened with
    // here.
    const PrinterHandle printer = reinterpret_cast<PrinterHandle>(0x7710);
    VirtualizedPDevJobDataMgr job(VirtualizedPDevJobDataMgr::kNoDeviceContext, printer,
                                  VirtualizedPDevJobDataMgr::kXpsPdlFlag, 0);
    EXPECT_TRUE(vertical::MayRunPromptingStep(job));
    // 2 closes both gates here, just as it does on the render side's store.
    job.SetDwordValue(vertical::item::kInternalJob, 2);
    EXPECT_FALSE(vertical::MayRunPromptingStep(job));
    EXPECT_FALSE(vertical::MayRunDocumentStep(job));
    job.ReleaseJobRecord();
}

// The queue, the context, the job id and Parameters() used below come from the base fixture; this
// class adds the queue name "Office".
class ClientJobDataTest : public queuetest::JobQueueFixture {
protected:
    ClientJobDataTest() : JobQueueFixture(u"Office") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
    }
    void TearDown() override {
        JobQueueFixture::TearDown();
    }

};

TEST_F(ClientJobDataTest, FieldsReplaceEarlierEntriesAndMirrorIntoJobData) {
    ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
    ASSERT_TRUE(data.IsJobRead());
    data.SetStringParameter(33, CKString(u"Writer"));
    data.SetLongParameter(29, 1);
    data.SetStringParameter(33, CKString(u"Editor"));
    data.SetLongParameter(29, -5);
    // An entry is a type letter, the item number and the value: S for strings, L for longs. The
    // second value of an item leaves no trace of the first.
    EXPECT_EQ(data.GetParameterList(), CKString(u"S33=Editor;L29=-5;"));

    // The items are there at once, with the second values; the job's text
    // only after the commit.
    VirtualizedPDevJobDataMgr reader(m_dc, nullptr, 0, 0);
    CKString text;
    ASSERT_TRUE(reader.GetStringValue(33, text));
    EXPECT_EQ(text, CKString(u"Editor"));
    uint32_t value = 0;
    ASSERT_TRUE(reader.GetDwordValue(29, value));
    // The store hands longs back as unsigned 32-bit numbers: -5 is 2^32 - 5, or 0xFFFFFFFB. The
    // text list keeps the sign.
    EXPECT_EQ(value, 0xFFFFFFFBu);
    EXPECT_TRUE(Parameters().empty());
    ASSERT_TRUE(data.CommitAdditions());
    EXPECT_EQ(Parameters(), u"S33=Editor;L29=-5;");
}

TEST_F(ClientJobDataTest, BinaryFieldsAsBase64) {
    ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
    VirtualizedPDevJobDataMgr reader(m_dc, nullptr, 0, 0);
    CKString text;

    // Empty input still makes an entry, with nothing after the equals sign, and an item that can
    // be read as an empty string.
    data.SetBinaryParameter(43, ByteBuffer(std::vector<uint8_t>{}));
    ASSERT_TRUE(reader.GetStringValue(43, text));
    EXPECT_EQ(text, CKString(u""));
    EXPECT_EQ(data.GetParameterList(), CKString(u"S43=;"));

    // The first three bytes encode to "S3b/" and the single zero byte left over to "AA==". The
    // zero counts as data and does not end the input.
    data.SetBinaryParameter(44, ByteBuffer(std::vector<uint8_t>{'K', 'v', 0xFF, 0}));
    ASSERT_TRUE(reader.GetStringValue(44, text));
    EXPECT_EQ(text, CKString(u"S3b/AA=="));  // '=' padding

    // Lines of 76 characters with CR LF between them in the item.
    std::vector<uint8_t> long_(58, 0);
    data.SetBinaryParameter(44, ByteBuffer(long_));
    ASSERT_TRUE(reader.GetStringValue(44, text));
    // Stops the test on a wrong length, since the lines below index into the text.
    ASSERT_EQ(text.GetLength(), 80 + 2);
    EXPECT_EQ(text.c_str()[76], u'\r');
    EXPECT_EQ(text.c_str()[77], u'\n');
    EXPECT_EQ(CKString(text.c_str() + 78), CKString(u"AA=="));
}

TEST_F(ClientJobDataTest, AStartDocumentScopeWritesTheJobOnceWhenItCloses) {
    uint32_t other = 0;
    ASSERT_EQ(plat::AddJob(m_queue, &other, nullptr), plat::ERROR_SUCCESS);
    {
        // Opened before the writers, so it is destroyed after them at the closing brace, and that
        // is when the job is written.
        const StartDocumentJobScope scope(m_queue, m_jobId);
        ClientJobDataVerticalFeature first(m_queue, m_dc, m_jobId);
        first.SetStringParameter(33, CKString(u"Writer"));
        ASSERT_TRUE(first.CommitAdditions());
        // A later writer starts from what the earlier one committed.
        ClientJobDataVerticalFeature second(m_queue, m_dc, m_jobId);
        // The job's own text is still empty at this point, so the first writer's entry can only
        // have come by way of the scope.
        EXPECT_EQ(second.GetParameterList(), CKString(u"S33=Writer;"));
        second.SetLongParameter(29, 2);
        ASSERT_TRUE(second.CommitAdditions());
        EXPECT_TRUE(Parameters().empty());  // not yet written
        // Another job is none of the scope's business.
        ClientJobDataVerticalFeature elsewhere(m_queue, m_dc, other);
        elsewhere.SetStringParameter(46, CKString(u"host"));
        ASSERT_TRUE(elsewhere.CommitAdditions());
        plat::JobInfo info;
        ASSERT_EQ(plat::GetJob(m_queue, other, 2, info), plat::ERROR_SUCCESS);
        EXPECT_EQ(info.parameters, u"S46=host;");
    }
    // One write carries what both writers committed.
    EXPECT_EQ(Parameters(), u"S33=Writer;L29=2;");

    // A job deleted while the scope is open: nothing written, nothing thrown.
    {
        const StartDocumentJobScope scope(m_queue, other);
        ClientJobDataVerticalFeature data(m_queue, m_dc, other);
        data.SetStringParameter(47, CKString(u"domain"));
        data.CommitAdditions();
        // Deleted before the closing brace, so the scope finds no job to write to. An exception
        // leaving its destructor would normally end the whole test program.
        ASSERT_EQ(plat::SetJob(m_queue, other, 0, nullptr, plat::JOB_CONTROL_DELETE), plat::ERROR_SUCCESS);
    }
    plat::JobInfo gone;
    // The closing scope must not bring the deleted job back either.
    EXPECT_NE(plat::GetJob(m_queue, other, 2, gone), plat::ERROR_SUCCESS);
}

// A scope whose list comes out as the job's stored text writes the job only
// when that text is not the job's own any more: changed meanwhile by another
// thread, or stored with white space the list drops.
TEST_F(ClientJobDataTest, AScopeWritesTheJobsOwnTextAgainOnlyWhenTheJobHoldsAnother) {
    struct Case {
        const char* name;
        const char16_t* stored;
        bool changedMeanwhile;  // another thread writes "S99=x;" while the scope is open
    };
    // Setting item 34 to "New" yields "S33=Old;S34=New;" in all three rows. The third row's stored
    // text differs from that by one space.
    const Case cases[] = {
        {"the same text", u"S33=Old;S34=New;", false},
        {"the same text, changed meanwhile", u"S33=Old;S34=New;", true},
        {"stored with white space", u"S33=Old; S34=New;", false},
    };
    for (const Case& c : cases) {
        // The scope can be given a record the caller has read, or read the job itself; both must
        // behave alike.
        for (const bool callersRecord : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (callersRecord ? ", caller's record" : ", own read"));
            // The job is read first and just its parameters are replaced, so that the write puts
            // the other fields back as they were.
            plat::JobInfo start;
            ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, start), plat::ERROR_SUCCESS);
            start.parameters = c.stored;
            ASSERT_EQ(plat::SetJob(m_queue, m_jobId, 2, &start, 0), plat::ERROR_SUCCESS);
            // Taken before the record is read. A write falling between the two then makes the
            // record look out of date; with the order turned round, it would go unnoticed.
            const uint64_t stamp = plat::RegChangeStamp();
            plat::JobInfo record;
            ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, record), plat::ERROR_SUCCESS);
            {
                // A pointer lets either constructor be chosen while the scope still ends with this
                // block, after the writer declared below it.
                std::unique_ptr<StartDocumentJobScope> scope =
                    callersRecord ? std::make_unique<StartDocumentJobScope>(m_queue, m_jobId, &record, stamp)
                                  : std::make_unique<StartDocumentJobScope>(m_queue, m_jobId);
                ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
                data.SetStringParameter(34, CKString(u"New"));
                ASSERT_TRUE(data.CommitAdditions());
                EXPECT_EQ(data.GetParameterList(), CKString(u"S33=Old;S34=New;"));
                if (c.changedMeanwhile) {
                    // The thread just reports success and the check follows the join, because an
                    // ASSERT inside the lambda would leave the lambda and not the test. Joining
                    // here also finishes the write before the scope closes.
                    bool written = false;
                    std::thread([&] {
                        plat::JobInfo other;
                        written = plat::GetJob(m_queue, m_jobId, 2, other) == plat::ERROR_SUCCESS;
                        other.parameters = u"S99=x;";
                        written = written && plat::SetJob(m_queue, m_jobId, 2, &other, 0) == plat::ERROR_SUCCESS;
                    }).join();
                    ASSERT_TRUE(written);
                }
            }
            // The scope's list wins in each case: "S99=x;" from the other thread is replaced, and
            // so is the text with the space.
            EXPECT_EQ(Parameters(), u"S33=Old;S34=New;");
        }
    }
}

// The scope writes over the job as it was read (the caller's record, or its
// own read) only while nothing was written since; a change made meanwhile,
// by this thread or another, is kept.
TEST_F(ClientJobDataTest, AScopeWritesOverTheRecordItReadOnlyWhileNothingWasWritten) {
    plat::JobInfo start;
    ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, start), plat::ERROR_SUCCESS);
    start.document = u"Draft";
    // The spaces around the equals sign are dropped when the list is read, so the writer starts
    // from "S33=Old;".
    start.parameters = u"S33 = Old;";
    ASSERT_EQ(plat::SetJob(m_queue, m_jobId, 2, &start, 0), plat::ERROR_SUCCESS);
    enum class Writer { kNone, kThisThread, kAnotherThread };
    struct Case {
        const char* name;
        bool callersRecord;
        Writer renamedBy;  // the job renamed while the scope is open
        const char16_t* document;
    };
    // The parameters must come out the same in all six cases; what varies is the document name.
    // Writing the old record over a renamed job would bring "Draft" back.
    const Case cases[] = {
        {"caller's record, nothing written meanwhile", true, Writer::kNone, u"Draft"},
        {"caller's record, renamed meanwhile", true, Writer::kThisThread, u"Renamed"},
        {"caller's record, renamed by another thread", true, Writer::kAnotherThread, u"Renamed"},
        {"own read, nothing written meanwhile", false, Writer::kNone, u"Draft"},
        {"own read, renamed meanwhile", false, Writer::kThisThread, u"Renamed"},
        {"own read, renamed by another thread", false, Writer::kAnotherThread, u"Renamed"},
    };
    // Reads the job afresh and changes the name alone. It returns false on failure instead of
    // asserting, since it also runs on another thread.
    const auto rename = [&] {
        plat::JobInfo renamed;
        if (plat::GetJob(m_queue, m_jobId, 2, renamed) != plat::ERROR_SUCCESS)
            return false;
        renamed.document = u"Renamed";
        return plat::SetJob(m_queue, m_jobId, 2, &renamed, 0) == plat::ERROR_SUCCESS;
    };
    for (const Case& c : cases) {
        // Earlier cases have renamed the job and added to its text, so each case puts the starting
        // job back. This comes before the stamp, so the reset does not count as a change made
        // since.
        plat::JobInfo reset = start;
        ASSERT_EQ(plat::SetJob(m_queue, m_jobId, 2, &reset, 0), plat::ERROR_SUCCESS) << c.name;
        const uint64_t stamp = plat::RegChangeStamp();
        plat::JobInfo record;
        ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, record), plat::ERROR_SUCCESS) << c.name;
        {
            std::unique_ptr<StartDocumentJobScope> scope =
                c.callersRecord ? std::make_unique<StartDocumentJobScope>(m_queue, m_jobId, &record, stamp)
                                : std::make_unique<StartDocumentJobScope>(m_queue, m_jobId);
            ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
            // The record's list, read without white space.
            EXPECT_EQ(data.GetParameterList(), CKString(u"S33=Old;")) << c.name;
            // Item 34 is new to the job, so unlike in the test before, the list differs from the
            // stored entries and the scope has something to write in each case.
            data.SetStringParameter(34, CKString(u"New"));
            ASSERT_TRUE(data.CommitAdditions()) << c.name;
            // The rename falls after the commit and before the scope closes, when the additions
            // are still waiting and the job holds its old text.
            if (c.renamedBy == Writer::kThisThread) {
                ASSERT_TRUE(rename()) << c.name;
            } else if (c.renamedBy == Writer::kAnotherThread) {
                bool renamed = false;
                std::thread([&] { renamed = rename(); }).join();
                ASSERT_TRUE(renamed) << c.name;
            }
        }
        plat::JobInfo after;
        ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, after), plat::ERROR_SUCCESS) << c.name;
        // Both checks together show a merge: the additions arrive, and a rename made under the
        // open scope survives them.
        EXPECT_EQ(after.parameters, u"S33=Old;S34=New;") << c.name;
        EXPECT_EQ(after.document, c.document) << c.name;
    }
}
