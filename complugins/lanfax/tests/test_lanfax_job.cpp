// The fax step at the start of a document: the escapes the render side
// receives (golden blocks), the job held and released, the data file
// cleaned up, and the jobs the step leaves alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/UTF8Ini.h"

namespace {

std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// Puts 16 bytes on a line. The buffer fits exactly: two digits, one separator and the terminator.
// The last byte also gets a newline, so a 312-byte block gives 19 full lines and one of 8 bytes,
// and an empty block gives no text.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x%c", bytes[i], (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ');
        out += b;
    }
    return out;
}

// Starts from the empty record, so the fields not set here hold what MakeEmptyFaxRecipient put
// there instead of stray memory, which would upset the golden bytes.
FAX_RECIPIENT Recipient(const char16_t* name, const char16_t* number, int32_t mailbox) {
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, CKString(name));
    CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, CKString(number));
    r.mailbox = mailbox;
    r.type = FAX_RECIPIENT::kTypePersonalEntry;
    return r;
}

// Each test gets its own queue, job, device context and feature. A test writes a data file where
// the feature looks for it, marks the document with DocumentEvent, calls Run, and then checks the
// recorded escapes, the steps and the spooler's view of the job.
class LanFaxJobTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"FaxJob", {});
        m_dc = plat::CreateDCW(u"FaxJob");
        // The render side: per-job items kept by the core driver's store,
        // the fax escapes recorded and answered as the test says.
        plat::SetEscapeHandler(m_dc, [this](uint32_t code, const uint8_t* in, size_t inSize, uint8_t* out,
                                            size_t outSize) -> int32_t {
            // A fax escape is recorded before it is answered, so a refused one still counts in
            // escapes. Codes other than these three go on to the store.
            if (code == LanFaxVerticalFeature::kEscapeRecipients || code == LanFaxVerticalFeature::kEscapeSettings ||
                code == LanFaxVerticalFeature::kEscapeCoverSheet) {
                escapes.push_back({code, std::vector<uint8_t>(in, in + inSize)});
                return code == refuse ? 0 : 1;
            }
            return store.HandleEscape(code, in, inSize, out, outSize);
        });
        LanFaxVerticalFeature::ProductFacts facts;
        facts.controllerFamily = 8433;
        facts.pdlFlags = 0x200;
        feature.SetPrinterContext(m_queue, nullptr, true, true);
        feature.SetProductFacts(facts);
        // The job has to exist before the test body, since Run passes its number and Paused asks
        // the spooler about it. If this assertion fails, gtest skips the body.
        ASSERT_EQ(plat::AddJob(m_queue, &m_job, nullptr), plat::ERROR_SUCCESS);
    }
    // The escape handler captures this fixture, so the device context is deleted while the members
    // it uses still exist.
    void TearDown() override {
        plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    // Builds two nested lists: the fax features go into the list under 332, which stands beside
    // the job type 36 in the document's list. 7894 makes the job a fax, 7890 a print job.
    devmodetest::Devmode FaxDevmode(int32_t jobType = 7894) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        AttributeBytesRawList doc, fax;
        fax.AddAttributeBytes(AttributeBytesFeatureId(334), AttributeBytesOptionValue(AttributeBytesValueId(8210), true));
        fax.AddAttributeBytes(AttributeBytesFeatureId(335), AttributeBytesOptionValue(AttributeBytesValueId(8360), true));
        fax.AddAttributeBytes(AttributeBytesFeatureId(348), AttributeBytesOptionValue(AttributeBytesValueId(8111), true));
        fax.AddAttributeBytes(AttributeBytesFeatureId(345), AttributeBytesStringValue(CKString(u"0,"), true));
        doc.AddAttributeBytes(AttributeBytesFeatureId(36),
                              AttributeBytesOptionValue(AttributeBytesValueId(jobType), true));
        // The fax list is moved from here, so whatever it should hold must be added above.
        doc.AddAttributeBytes(AttributeBytesFeatureId(332), AttributeBytesListValue(1, std::move(fax), true));
        devmodetest::WritePersistentAttributes(d, doc);
        return d;
    }
    // Writes to the path the feature itself reports, so that Run finds the file. A failed ASSERT
    // ends only this helper: the failure is reported, but the calling test goes on.
    void WriteRecipients(std::vector<FAX_RECIPIENT> recipients) {
        faxdata::FaxJobData data;
        data.recipients = std::move(recipients);
        data.note = CKString(u"note");
        ASSERT_TRUE(faxdata::Write(feature.GetFaxDataFilePath(), data, true));
    }
    // Asks the spooler and not the feature, so a step such as "job resumed" can be checked against
    // the real job state.
    bool Paused() {
        plat::JobInfo info;
        EXPECT_EQ(plat::GetJob(m_queue, m_job, 1, info), plat::ERROR_SUCCESS);
        return (info.status & plat::JOB_STATUS_PAUSED) != 0;
    }
    int32_t Run(devmodetest::Devmode& d) { return feature.FaxJob(m_dc, d.data(), d.size(), m_job, true); }
    bool FileExists() { return OperatingSystem().FileExists(feature.GetFaxDataFilePath()); }

    struct Sent {
        uint32_t code;
        std::vector<uint8_t> input;
    };
    std::vector<Sent> escapes;
    // Code of the one escape to answer with 0; it must be set before Run.
    uint32_t refuse = 0;
    coredriver::JobDataStore store;
    plat::PrinterHandle m_queue = nullptr;
    HDC m_dc = nullptr;
    uint32_t m_job = 0;
    LanFaxVerticalFeature feature;
};

}  // namespace

TEST_F(LanFaxJobTest, TwoRecipientFaxSendsItsEscapesHoldsTheJobAndCleansUp) {
    WriteRecipients({Recipient(u"Ann", u"0,1234", 7), Recipient(u"Bob", u"555", 12345)});
    devmodetest::Devmode d = FaxDevmode();
    // The step acts only on a marked document: without this call Run would send nothing.
    feature.DocumentEvent(m_queue, m_dc);
    EXPECT_EQ(Run(d), 0);
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(escapes[0].code, LanFaxVerticalFeature::kEscapeRecipients);
    // Two records of 102 bytes plus 108 more: 2 * 102 + 108 = 312.
    EXPECT_EQ(escapes[0].input.size(), 312u);
    EXPECT_EQ(escapes[1].code, LanFaxVerticalFeature::kEscapeSettings);
    EXPECT_EQ(escapes[1].input.size(), 88u);
    const std::string golden = "recipient block: 2 recipients\n" + Hex(escapes[0].input) + "settings tail\n" +
                               Hex(escapes[1].input);
    const std::string path = DataPath("fax_escapes_two_recipients.txt");
    // With the variable set to 1 the golden file is rewritten first, and the comparison reads the
    // new text back. The temporary stream closes at the end of its statement, before the file is
    // opened for reading.
    if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
        std::ofstream(path, std::ios::binary) << golden;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(golden, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Held while the cover sheet would be made (none is on), then released.
    EXPECT_EQ(feature.GetFaxSteps(),
              (std::vector<std::string>{"recipients sent", "settings sent", "job paused", "job resumed"}));
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(FileExists());  // nothing kept by the preferences
}

TEST_F(LanFaxJobTest, RefusedRecipientsAreAFailedSendWithoutHoldOrSettings) {
    WriteRecipients({Recipient(u"Ann", u"1", 0)});
    devmodetest::Devmode d = FaxDevmode();
    feature.DocumentEvent(m_queue, m_dc);
    refuse = LanFaxVerticalFeature::kEscapeRecipients;
    Run(d);
    // The one entry is the refused block itself; the settings are not sent after it.
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_EQ(feature.GetFaxSteps(), std::vector<std::string>{"recipients refused"});
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(FileExists());

    // Refused settings: no hold either.
    escapes.clear();
    // The first run removed the data file, so it is written again, while the document marker still
    // holds. The steps checked below belong to this run alone: the list does not carry over from
    // the run before.
    WriteRecipients({Recipient(u"Ann", u"1", 0)});
    refuse = LanFaxVerticalFeature::kEscapeSettings;
    Run(d);
    EXPECT_EQ(feature.GetFaxSteps(), (std::vector<std::string>{"recipients sent", "settings refused"}));
    EXPECT_FALSE(Paused());
}

TEST_F(LanFaxJobTest, AJobAlreadyHeldIsNotReleased) {
    WriteRecipients({Recipient(u"Ann", u"1", 0)});
    // The hold is made before Run and is therefore not the step's own. The step then neither
    // pauses nor resumes, and the job is still paused at the end.
    ASSERT_EQ(plat::SetJob(m_queue, m_job, 0, nullptr, plat::JOB_CONTROL_PAUSE), plat::ERROR_SUCCESS);
    devmodetest::Devmode d = FaxDevmode();
    feature.DocumentEvent(m_queue, m_dc);
    Run(d);
    EXPECT_EQ(feature.GetFaxSteps(), (std::vector<std::string>{"recipients sent", "settings sent"}));
    EXPECT_TRUE(Paused());
}

TEST_F(LanFaxJobTest, JobsTheStepLeavesAlone) {
    // One data file serves all the runs below, so it has to outlast the ones the step leaves
    // alone.
    WriteRecipients({Recipient(u"Ann", u"1", 0)});
    devmodetest::Devmode fax = FaxDevmode();
    devmodetest::Devmode print = FaxDevmode(7890);
    // No document marker yet.
    Run(fax);
    // A print job.
    feature.DocumentEvent(m_queue, m_dc);
    Run(print);
    // After the end of the document.
    feature.ClearJobMarker(m_queue, m_dc);
    Run(fax);
    // Checks the three runs above together, since none of them may record an escape.
    EXPECT_TRUE(escapes.empty());
    // A printer of another language.
    feature.DocumentEvent(m_queue, m_dc);
    LanFaxVerticalFeature::ProductFacts raster = feature.GetProductFacts();
    raster.pdlFlags = 0x100;
    feature.SetProductFacts(raster);
    Run(fax);
    EXPECT_TRUE(escapes.empty());
    EXPECT_TRUE(FileExists());
    // A data file of version 4 is not used, and cleaned up.
    raster.pdlFlags = 0x80;
    // With 0x80 the step gets as far as the data file: it is deleted below, whereas the run with
    // 0x100 left it in place.
    feature.SetProductFacts(raster);
    // The read-only mark comes off first so that the version can be changed in the file.
    OperatingSystem().SetFileReadonlyHidden(feature.GetFaxDataFilePath(), false);
    UTF8Ini::WritePrivateProfileInt(CKString(u"General"), CKString(u"Version"), 4, feature.GetFaxDataFilePath());
    Run(fax);
    EXPECT_TRUE(escapes.empty());
    EXPECT_FALSE(FileExists());
}

TEST(LanFaxEscapes, RecipientBlockSizesAndMailboxDigits) {
    for (size_t n : {0u, 1u, 2u}) {
        std::vector<FAX_RECIPIENT> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(Recipient(u"A", u"123", 98765));
        const ByteBuffer block = LanFaxVerticalFeature::FaxRecipientBlock(faxdata::RecipientsBuffer(list));
        // Gives 108, 210 and 312 bytes for no, one and two recipients; an empty list still makes a
        // block.
        EXPECT_EQ(block.size(), 102 * n + 108);
        EXPECT_EQ(block.data()[0], n);
        if (n > 0) {
            // The mailbox cut to 3 digits and terminated within 4 units.
            EXPECT_EQ(block.data()[98], '9');
            // The digits are 2 bytes apart: of 98765 the 9 is at 98, the 7 at 102, and the
            // terminator follows at 104.
            EXPECT_EQ(block.data()[102], '7');
            EXPECT_EQ(block.data()[104], 0);
        }
    }
    // A count beyond the records present is cut to them.
    ByteBuffer lying = faxdata::RecipientsBuffer({Recipient(u"A", u"1", 0)});
    // The first byte is the count. It claims 200 records where one is present, so the block is 102
    // + 108 = 210 bytes long.
    lying.getLpbyte()[0] = 200;
    EXPECT_EQ(LanFaxVerticalFeature::FaxRecipientBlock(lying).size(), 210u);
}
