// The start-document set-up's own pieces: when the job tracker starts and
// what it gets, the eco sheet count, the counter file's safe form, the
// banner text and metrics, the job description's escaping, the fax data
// file's bound, the LDAP step's modes and the job cancellation by data type.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/kovraui/documentevents/JobSetUp.h"
#include "complugins/kovraui/documentevents/StartDocPost.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/tests/VerticalTestSupport.h"
#include "host/coredriver/JobDataStore.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/UTF8Ini.h"

using docevents::TrackerFacts;

namespace {

CKString Text(const std::string& s) { return CKString(s.c_str()); }

// Reads the file byte for byte, since istreambuf iterators skip no white space. A file that cannot
// be opened gives an empty string, so comparing with the expected text also catches a file that
// was deleted.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The baseline facts, for which the tracker starts. Each row of the test below changes one or a
// few fields of a copy, so a new condition in ShouldStartTracker must hold for these values too or
// the whole table loses its meaning.
TrackerFacts Trackable() {
    TrackerFacts f;
    f.deviceTracking = 11001;
    f.documentTracking = 10302;
    f.jobType = 7890;
    f.family = 8431;
    f.productId = CKString(u"PQ30");
    f.address = CKString(u"192.0.2.7");
    return f;
}

}  // namespace

TEST(JobTracker, StartsOnlyWhenEveryConditionHolds) {
    // Checked first, and fatally: if the baseline itself were refused, the rows that expect false
    // would pass without testing their own condition.
    ASSERT_TRUE(docevents::ShouldStartTracker(Trackable()));
    struct Case {
        const char* what;
        // A plain function pointer, which lambdas without captures convert to. A row therefore
        // cannot refer to locals of the test and has to write its values out.
        void (*change)(TrackerFacts&);
        bool starts;
    };
    // Several rows belong together and show where a rule ends. Job type 7899 is refused with
    // family 8430 but accepted with the baseline's 8431. Fax type 7894 needs kbdsSupport, and
    // product HJLK refuses it even then. Port "nul" is refused in lower case while "NUL:2" is
    // accepted, so a comparison by prefix would break the table.
    const Case cases[] = {
        {"device without tracking", [](TrackerFacts& f) { f.deviceTracking = 11002; }, false},
        {"document tracking off", [](TrackerFacts& f) { f.documentTracking = 10303; }, false},
        {"document tracking 10304", [](TrackerFacts& f) { f.documentTracking = 10304; }, true},
        {"device 256 is 7751", [](TrackerFacts& f) { f.device256 = 7751; }, false},
        {"secure print", [](TrackerFacts& f) { f.jobType = 7891; }, false},
        {"job type 7900", [](TrackerFacts& f) { f.jobType = 7900; }, false},
        {"7899 on 8430", [](TrackerFacts& f) { f.jobType = 7899; f.family = 8430; }, false},
        {"7899 elsewhere", [](TrackerFacts& f) { f.jobType = 7899; }, true},
        {"family 8432", [](TrackerFacts& f) { f.family = 8432; }, false},
        {"fax without KBDS", [](TrackerFacts& f) { f.jobType = 7894; }, false},
        {"fax with KBDS", [](TrackerFacts& f) { f.jobType = 7894; f.kbdsSupport = true; }, true},
        {"fax on HJLK", [](TrackerFacts& f) { f.jobType = 7894; f.kbdsSupport = true; f.productId = CKString(u"HJLK"); },
         false},
        {"8433 with 239 in range", [](TrackerFacts& f) { f.family = 8433; f.device239 = 7625; }, false},
        {"8433 with KBDS", [](TrackerFacts& f) { f.family = 8433; f.device239 = 7625; f.kbdsSupport = true; }, true},
        {"8433 with 239 outside", [](TrackerFacts& f) { f.family = 8433; f.device239 = 7628; }, true},
        {"no address", [](TrackerFacts& f) { f.address = CKString(); }, false},
        {"print to file", [](TrackerFacts& f) { f.printToFile = true; }, false},
        {"not wanted", [](TrackerFacts& f) { f.wanted = false; }, false},
        {"non-interactive", [](TrackerFacts& f) { f.interactive = false; }, false},
        {"internal job", [](TrackerFacts& f) { f.internalJob = 2; }, false},
        {"UNIV product", [](TrackerFacts& f) { f.productId = CKString(u"univ"); }, false},
        {"cancelled", [](TrackerFacts& f) { f.cancelled = true; }, false},
        {"output to nul", [](TrackerFacts& f) { f.outputPort = CKString(u"nul"); }, false},
        {"output to a port", [](TrackerFacts& f) { f.outputPort = CKString(u"NUL:2"); }, true},
        {"LDAP print", [](TrackerFacts& f) { f.ldapPrint = true; }, false},
    };
    for (const Case& c : cases) {
        // A fresh baseline for each row, so that one row's change does not carry over into the
        // next.
        TrackerFacts f = Trackable();
        c.change(f);
        EXPECT_EQ(docevents::ShouldStartTracker(f), c.starts) << c.what;
    }
}

// The arguments are handed over as a list, one string each, not joined into a command line.
// Quotes, semicolons and dollar signs must therefore arrive unchanged, with no quoting added.
TEST(JobTracker, ArgumentsStayWhole) {
    using V = std::vector<std::u16string>;
    // Turns the arguments into standard strings, so that one comparison covers their number, order
    // and content.
    auto texts = [](const std::vector<CKString>& a) {
        V out;
        for (const CKString& s : a)
            out.push_back(s.ToU16String());
        return out;
    };
    // Names with characters that a shell or a command-line parser would treat specially. With a
    // job key the document is the third argument; without one it moves up to second place, and the
    // list still has four entries.
    const CKString printer(u"Floor \"2\" Printer"), document(u"Q3 report; rm -rf $HOME");
    EXPECT_EQ(texts(docevents::TrackerArguments(printer, CKString(u"K-17"), document, CKString(u"10.0.0.2"))),
              (V{u"Floor \"2\" Printer", u"K-17", u"Q3 report; rm -rf $HOME", u"10.0.0.2"}));
    // Without a job key an empty argument follows the document name.
    EXPECT_EQ(texts(docevents::TrackerArguments(printer, CKString(), document, CKString())),
              (V{u"Floor \"2\" Printer", u"Q3 report; rm -rf $HOME", u"", u""}));

}

// The saving is the sheets a plain one-sided print of all copies would take, less the sheets the
// job's layout and duplex setting take.
TEST(EcoCounters, SavedSheets) {
    struct Case {
        const char* what;
        docevents::EcoJob job;
        int32_t saved;
    };
    // Fills in the four values most rows differ in and leaves the other fields at their defaults.
    // Duplex 1 stands for one-sided here, while 2 and 3 are both used for two-sided jobs.
    auto job = [](uint32_t pages, int32_t copies, int32_t layout, int32_t duplex) {
        docevents::EcoJob j;
        j.pages = pages;
        j.copies = copies;
        j.pagesPerSide = layout;
        j.duplex = duplex;
        return j;
    };
    // Pages 2 to 3 are two pages, which fit on one two-sided sheet instead of two, so one sheet is
    // saved. Counting all four pages would give 2.
    docevents::EcoJob range = job(4, 1, 0, 2);
    range.rangeFrom = 2;
    range.rangeTo = 3;
    // Both ends lie outside the four pages. The result must be that of the whole document, 4 - 2 =
    // 2 sheets, and not one worked out from nine or ten pages.
    docevents::EcoJob outOfBounds = job(4, 1, 0, 2);
    outOfBounds.rangeFrom = 0;
    outOfBounds.rangeTo = 9;
    // The copies in copies43 must win over the plain count of 1. Three copies of four pages are 12
    // sheets, two pages a side makes 6, so 6 are saved; with the plain count it would be 4 - 2 =
    // 2.
    docevents::EcoJob byFeature = job(4, 1, 7241, 1);
    byFeature.copies43 = 3;
    byFeature.copiesMode44 = 5401;
    // One page, one copy, one-sided saves nothing by layout, so the 1 expected for this job comes
    // from the jobSheets706 value alone.
    docevents::EcoJob banner = job(1, 1, 0, 1);
    banner.jobSheets706 = 9585;
    // Worked through: two copies of four pages are 8 plain sheets, and two pages a side on one
    // side need 4, leaving 4 saved. Four pages two a side on both sides fit on a single sheet,
    // leaving 3. A job without pages saves 0, whatever its copies.
    const Case cases[] = {
        {"2 copies of 4 pages, 2-up, one-sided", job(4, 2, 7241, 1), 4},
        {"4 pages 2-up two-sided", job(4, 1, 7241, 2), 3},
        {"4 pages two-sided", job(4, 1, 0, 3), 2},
        {"4 pages one-sided", job(4, 5, 0, 1), 0},
        {"9 pages 4-up", job(9, 1, 7242, 1), 7},
        {"1 page 16-up", job(1, 1, 7245, 2), 0},
        {"no pages", job(0, 3, 7241, 2), 0},
        {"range 2-3 two-sided", range, 1},
        {"range past the end", outOfBounds, 2},
        {"copies from feature 43", byFeature, 6},
        {"no banner sheet", banner, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docevents::SheetsSaved(c.job), c.saved) << c.what;
}

TEST(EcoCounters, CounterFileAddsUpAndRefusesLinks) {
    // A writable array, because mkdtemp replaces the X characters in place; a pointer to the
    // literal would not do.
    char root[] = "/tmp/kvr-eco-XXXXXX";
    ASSERT_NE(::mkdtemp(root), nullptr);
    const std::string folder = std::string(root) + "/Sovrentale";
    ASSERT_TRUE(docevents::CreateEcoFolder(Text(folder)));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits that stat also returns in st_mode and leaves the
    // permissions.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    const CKString file = Text(folder + "/KvrSovrentale.ini");
    // The printer is the section and the user the key. The file does not exist before the first
    // call, so the first sum starts from nothing and the second must add to the stored value: 4 +
    // 3 = 7.
    EXPECT_TRUE(docevents::AddToIniCounter(CKString(u"Printer A"), CKString(u"anna"), file, 4));
    EXPECT_TRUE(docevents::AddToIniCounter(CKString(u"Printer A"), CKString(u"anna"), file, 3));
    EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(CKString(u"Printer A"), CKString(u"anna"), 0, file), 7);
    ASSERT_EQ(::stat(file.ToUtf8().c_str(), &st), 0);
    // Others may read the counter file, but only its owner may write to it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A planted link in place of the file or the folder is refused, and the
    // file it points to stays as it was.
    const std::string victim = std::string(root) + "/victim.ini";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the link to it is used.
    std::ofstream(victim) << "[keep]\nvalue=1\n";
    const std::string other = std::string(root) + "/Other";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    // Here the folder is real and only its last part, the counter file, is a link. The call must
    // fail without writing through it, which the comparison of the target's content confirms.
    ASSERT_EQ(::symlink(victim.c_str(), (other + "/KvrSovrentale.ini").c_str()), 0);
    EXPECT_FALSE(docevents::AddToIniCounter(CKString(u"P"), CKString(u"u"), Text(other + "/KvrSovrentale.ini"), 1));
    EXPECT_EQ(ReadWhole(victim), "[keep]\nvalue=1\n");
    // Now the folder itself is the link. It leads to an existing directory, so a check that
    // follows links would wrongly find the folder already in place.
    ASSERT_EQ(::symlink(other.c_str(), (std::string(root) + "/Linked").c_str()), 0);
    EXPECT_FALSE(docevents::CreateEcoFolder(Text(std::string(root) + "/Linked")));
    // remove_all deletes symbolic links themselves and does not follow them.
    std::filesystem::remove_all(root);
}

TEST(Banner, TextAndMetrics) {
    // The value is copied before setenv, which may invalidate the pointer getenv returned.
    // Afterwards the pointer is used only to tell whether the variable was set.
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 15:04:59 must become 3:04 PM: the seconds are dropped, not rounded up, the minute keeps two
    // digits, and month and day get no leading zero.
    plat::SystemTime t;
    t.year = 2027;
    t.month = 1;
    t.day = 2;
    t.hour = 15;
    t.minute = 4;
    t.second = 59;
    EXPECT_EQ(docevents::FormatBannerText(CKString(u"anna"), t, CKString(u"Report.pdf")).ToU16String(),
              u"User ID: anna, Date/Time: 1/2/2027 3:04 PM, Document Name: Report.pdf");
    // Midnight is the edge of the 12-hour clock: hour 0 is written as 12 AM, not as 0.
    t.hour = 0;
    EXPECT_EQ(docevents::FormatBannerText(CKString(u"b"), t, CKString(u"d")).ToU16String(),
              u"User ID: b, Date/Time: 1/2/2027 12:04 AM, Document Name: d");
    // A variable that was not set is removed again instead of being set to an empty text, which is
    // a different state. The second tzset makes the C library take up the restored zone, so that
    // later tests in the process do not run in UTC.
    if (zone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    // The buffer starts with five 32-bit words, 20 bytes, of which words 3 and 4 repeat the two
    // numbers passed in. Advances, where present, follow from word 5.
    const ByteBuffer m = docevents::BannerMetrics(CKString(u"Wii"), false, 600, 300);
    ASSERT_GE(m.size(), 20u);
    // Puts the word together from single bytes, lowest first, so the result depends neither on the
    // buffer's alignment nor on the host's byte order.
    auto word = [&](size_t i) {
        const uint8_t* p = m.data() + 4 * i;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(word(3), 600u);
    EXPECT_EQ(word(4), 300u);
    // A buffer with only the five words is accepted too; the advances are checked only if they are
    // there. For "Wii" the full size is 20 + 3 * 4 = 32 bytes.
    if (m.size() > 20) {
        // One advance per character; the width is their sum, and a "W" is
        // wider than an "i".
        ASSERT_EQ(m.size(), 20u + 3 * 4);
        EXPECT_EQ(word(0), word(5) + word(6) + word(7));
        EXPECT_GT(word(5), word(6));
        EXPECT_GT(word(1), 0u);
    }
}

TEST(JobDescription, ElementsAreEscapedAndCut) {
    docevents::JobDescription d;
    d.Add(u"SenderInfo", 1);
    // Holds all five characters that XML escapes, plus two control characters with different
    // fates: 0x01 is dropped, as XML 1.0 does not allow it, while the tab stays.
    d.Add(u"Name", CKString(u"A&B <Sales> \"x\" 'y'\x01\tz"));
    // The last argument limits the length, so ten digits are cut to the first four.
    d.Add(u"FaxNumber", CKString(u"0123456789"), 4);
    EXPECT_EQ(d.Text(), u"<SenderInfo>1</SenderInfo><Name>A&amp;B &lt;Sales&gt; &quot;x&quot; &apos;y&apos;\tz</Name>"
                        u"<FaxNumber>0123</FaxNumber>");
    // Without a chosen watermark only the data type and draw mode.
    EXPECT_EQ(docevents::DescribeWatermark(37, 7171, 0, CKString(u"/nonexistent.ini")).ToU16String(),
              u"<IniDataType>37</IniDataType><DrawMode>7171</DrawMode>");
}

// The LAN-fax description of field 39: the cover sheet's paper in 1/96
// inch, the sender's texts only when the sender is shown (cut to their
// lengths), the custom recipient text only for custom recipient information.
TEST(JobDescription, LanFaxJobDescribesTheCoverSheet) {
    // Builds the settings as three nested lists: feature 332 holds the fax settings, and in these
    // feature 363 holds the cover sheet. The two parameters choose how sender and recipient are
    // shown; the sheet's texts are present in every case, so a text missing from the result was
    // left out on purpose.
    const auto devmode = [](int32_t sender, int32_t recipient) {
        auto text = [](const std::u16string& s) { return AttributeBytesStringValue(CKString(s), true); };
        AttributeBytesRawList sheet;
        // The sizes are in tenths of a millimetre: 2159 is 8.5 inches, times 96 gives 816, and
        // 2794 is 11 inches, giving 1056.
        sheet.AddAttributeBytes(AttributeBytesFeatureId(375), AttributeBytesIntegerValue(2159, true));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(376), AttributeBytesIntegerValue(2794, true));
        // 52 characters, of which 32 remain: the 12 of "Ann <Sales> " and 20 of the 40 letters.
        // The cut comes before the escaping, so the entities do not use up the length and cannot
        // be cut in half.
        sheet.AddAttributeBytes(AttributeBytesFeatureId(366), text(u"Ann <Sales> " + std::u16string(40, u'n')));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(370), text(u"ann@example.test"));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(367), text(u"Example & Co"));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(369), text(u"0123"));
        // The voice number, written after the fax number of feature 369, so the output order does
        // not follow the feature numbers.
        sheet.AddAttributeBytes(AttributeBytesFeatureId(368), text(u"0456"));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(364), text(u"For the board"));
        AttributeBytesRawList fax;
        fax.AddAttributeBytes(AttributeBytesFeatureId(336), AttributeBytesOptionValue(AttributeBytesValueId(sender), true));
        fax.AddAttributeBytes(AttributeBytesFeatureId(335),
                              AttributeBytesOptionValue(AttributeBytesValueId(recipient), true));
        fax.AddAttributeBytes(AttributeBytesFeatureId(363),
                              AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, sheet, true));
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(332),
                               AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, fax, true));
        return verticaltest::ListReader(list);
    };
    const std::u16string paper = u"<PaperSizeX>816</PaperSizeX><PaperSizeY>1056</PaperSizeY>";
    const std::u16string senderTexts = u"<Name>Ann &lt;Sales&gt; nnnnnnnnnnnnnnnnnnnn</Name><Email>ann@example.test</Email>"
                                       u"<Organization>Example &amp; Co</Organization><FaxNumber>0123</FaxNumber>"
                                       u"<VoiceNumber>0456</VoiceNumber>";
    // Sender 8370 and 8372 give 1 and 2 and bring the sender's texts; 8371 gives 0 and leaves them
    // out. Recipient 8360, 8361 and 8362 give 1, 0 and 2, and the custom text comes only with the
    // 2.
    const struct {
        int32_t sender, recipient;
        std::u16string text;
    } cases[] = {
        {8370, 8360, paper + u"<SenderInfo>1</SenderInfo>" + senderTexts + u"<RecipientInfo>1</RecipientInfo>"},
        {8371, 8361, paper + u"<SenderInfo>0</SenderInfo><RecipientInfo>0</RecipientInfo>"},
        {8372, 8362, paper + u"<SenderInfo>2</SenderInfo>" + senderTexts +
                         u"<RecipientInfo>2</RecipientInfo><CustomRecipientText>For the board</CustomRecipientText>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        EXPECT_EQ(docevents::DescribeLanFaxJob(devmode(c.sender, c.recipient)).ToU16String(), c.text);
    }
    // No fax settings at all.
    EXPECT_EQ(docevents::DescribeLanFaxJob(verticaltest::ListReader(AttributeBytesRawList())).ToU16String(),
              u"<PaperSizeX>0</PaperSizeX><PaperSizeY>0</PaperSizeY><SenderInfo>0</SenderInfo>"
              u"<RecipientInfo>0</RecipientInfo>");
}

// Mode 1 is the one that depends on the password check. Modes 0 and 2 pass even when nobody was
// authenticated.
TEST(LdapStep, OnlyAFailedPasswordCheckRefuses) {
    struct Case {
        int32_t mode;
        bool authenticated;
        bool passes;
    };
    for (Case c : {Case{1, false, false}, Case{1, true, true}, Case{0, false, true}, Case{0, true, true},
                   Case{2, false, true}})
        EXPECT_EQ(docevents::LdapStepPasses(c.mode, c.authenticated), c.passes) << c.mode << c.authenticated;
}

// Gives the tests a queue with a job, a device context and a staging folder from the base fixture.
// The queue's name, set in the constructor, comes back as literal text in the tests: as the device
// context's printer, in the registry path of the sheet counter and as the tracker's first
// argument. Renaming it means changing those too.
class JobSetUpQueue : public queuetest::JobQueueFixture {
protected:
    JobSetUpQueue() : JobQueueFixture(u"SetUp") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
    }
    void TearDown() override {
        JobQueueFixture::TearDown();
    }
};

TEST_F(JobSetUpQueue, FaxDataFileUpToTenMebibytes) {
    const std::string small = m_staging + "/fax.dat", large = m_staging + "/large.dat";
    std::ofstream(small, std::ios::binary) << std::string(3000, 'f');
    {
        std::ofstream big(large, std::ios::binary);
        // One byte over the bound, the smallest size that must be refused. The block around it
        // closes the stream, so the file has its full length before it is attached.
        big << std::string(docevents::kLargestFaxDataFile + 1, 'x');
    }
    {
        ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
        EXPECT_FALSE(docevents::AttachFaxDataFile(data, Text(large)));
        EXPECT_FALSE(docevents::AttachFaxDataFile(data, Text(m_staging + "/missing.dat")));
        // Committed even though both attachments failed, so that the check after it shows a
        // refused file leaves no entry behind in the job's parameters.
        data.CommitAdditions();
    }
    EXPECT_EQ(Parameters().find(u"44="), std::u16string::npos);
    {
        ClientJobDataVerticalFeature data(m_queue, m_dc, m_jobId);
        EXPECT_TRUE(docevents::AttachFaxDataFile(data, Text(small)));
        data.CommitAdditions();
    }
    EXPECT_NE(Parameters().find(u"44="), std::u16string::npos);
}

// An EMF job can be deleted from the queue. A RAW job stays there, and its output is sent to "NUL"
// instead. Each pass checks that exactly one of the two ways was taken and recorded.
TEST_F(JobSetUpQueue, CancelJobByDataType) {
    KovraUI* ui = plugintest::NewPlugin();
    struct Case {
        const char16_t* dataType;
        bool deleted;
    };
    for (Case c : {Case{u"NT EMF 1.008", true}, Case{u"emf", true}, Case{u"RAW", false}}) {
        uint32_t job = 0;
        ASSERT_EQ(plat::AddJob(m_queue, &job, nullptr), plat::ERROR_SUCCESS);
        plat::JobInfo info;
        // The job is read first so that only the data type differs when the whole structure is
        // written back.
        ASSERT_EQ(plat::GetJob(m_queue, job, 1, info), plat::ERROR_SUCCESS);
        info.dataType = c.dataType;
        ASSERT_EQ(plat::SetJob(m_queue, job, 1, &info, 0), plat::ERROR_SUCCESS);
        HDC dc = plat::CreateDCW(u"SetUp");
        auto store = coredriver::JobDataStore::AttachTo(dc);
        DocumentEvents events(*ui, nullptr);
        events.CancelJob(m_queue, dc, job);
        EXPECT_TRUE(events.IsJobCancelled());
        VirtualizedPDevJobDataMgr record(dc, m_queue, 0u);
        uint32_t emf = 0, discarded = 0;
        CKString port;
        record.GetDwordValue(vertical::item::kEmfJobDeleted, emf);
        record.GetDwordValue(vertical::item::kOutputDiscarded, discarded);
        record.GetStringValue(vertical::item::kOutputRedirection, port);
        // A cancelled job may have left the queue or may still be listed as being deleted; both
        // count as gone. The status is looked at only when GetJob succeeded and filled the
        // structure.
        const bool gone = plat::GetJob(m_queue, job, 1, info) != plat::ERROR_SUCCESS ||
                          (info.status & plat::JOB_STATUS_DELETING) != 0;
        EXPECT_EQ(gone, c.deleted) << plat::Utf16ToUtf8(c.dataType);
        EXPECT_EQ(emf, c.deleted ? 1u : 0u);
        EXPECT_EQ(discarded, c.deleted ? 0u : 1u);
        EXPECT_EQ(port.ToU16String(), c.deleted ? u"" : u"NUL");
        plat::DeleteDC(dc);
    }
    // Released after the loop, because the DocumentEvents object of each pass refers to the
    // plugin.
    ui->Release();
}

namespace {

// A devmode whose document settings are the list's.
devmodetest::Devmode WithDocumentSettings(const AttributeBytesRawList& raw) {
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    // Works on the bytes of the devmode above, which therefore has to outlive it.
    KDevmode dm(d.data(), d.size(), false);
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    // A failure is reported without leaving the function, since the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state));
    // The caller gets the devmode's bytes and not this object, so the attributes must be written
    // into them before the return.
    EXPECT_TRUE(dm.WriteAttributesToOemBlock(false));
    return d;
}

// A devmode whose document settings hold the options (feature, value).
devmodetest::Devmode WithOptions(std::initializer_list<std::pair<int32_t, int32_t>> options) {
    AttributeBytesRawList raw;
    for (const auto& [feature, value] : options)
        raw.AddAttributeBytes(AttributeBytesFeatureId(feature),
                              AttributeBytesOptionValue(AttributeBytesValueId(value), true));
    return WithDocumentSettings(raw);
}

}  // namespace

TEST_F(JobSetUpQueue, EndDocCountsTheSheetsSavedForTheUser) {
    // Two copies of four pages, two pages a side, one-sided: four sheets.
    plat::JobInfo info;
    ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 1, info), plat::ERROR_SUCCESS);
    info.totalPages = 4;
    ASSERT_EQ(plat::SetJob(m_queue, m_jobId, 1, &info, 0), plat::ERROR_SUCCESS);
    KovraUI* ui = plugintest::NewPlugin();
    // Prints once with the given options and returns the user's total so far. The total lives in
    // the registry and grows from run to run, so the expected numbers below depend on the order of
    // the calls.
    auto run = [&](std::initializer_list<std::pair<int32_t, int32_t>> options) {
        devmodetest::Devmode d = WithOptions(options);
        d.view().SetWord(plat::DevModeLayout::kCopies, 2);
        d.view().SetWord(plat::DevModeLayout::kDuplex, 1);
        // The events below carry a job id at most, so the devmode reaches them as an item stored
        // for the device context and must be there before the first event.
        VirtualizedPDevJobDataMgr(m_dc, m_queue, 0u)
            .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(d.data(), d.size()));
        int32_t result = 0;
        // The start event hands over the job id and the end event comes without data, so both go
        // to the same plugin object in this order.
        ui->DocumentEvent(m_queue, m_dc, docevent::kStartDocPost, sizeof(m_jobId), &m_jobId, 0, nullptr, &result);
        ui->DocumentEvent(m_queue, m_dc, docevent::kEndDoc, 0, nullptr, 0, nullptr, &result);
        EXPECT_EQ(result, 1);
        return User(u"PrinterDriver").GetUserDataLongFromRegistry(CKString(u"Sovrentale\\SetUp"),
                                                                  CKString(u"SheetsSaved"), 0, false);
    };
    // Eight plain sheets less the four used give 4, and the same job again brings the total to 8.
    // Option 798 switches the counting: 9780 on, 9781 off.
    EXPECT_EQ(run({{798, 9780}, {215, 7241}}), 4);
    EXPECT_EQ(run({{798, 9780}, {215, 7241}}), 8);
    // Counters off: nothing added.
    EXPECT_EQ(run({{798, 9781}, {215, 7241}}), 8);
    ui->Release();
}

TEST_F(JobSetUpQueue, TrackerGetsTheJobsFactsFromTheDevmodeAndItems) {
    plat::JobInfo info;
    ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 1, info), plat::ERROR_SUCCESS);
    info.document = u"Minutes \"draft\" v2";
    ASSERT_EQ(plat::SetJob(m_queue, m_jobId, 1, &info, 0), plat::ERROR_SUCCESS);
    std::vector<std::pair<CKString, std::vector<CKString>>> launched;
    // Records the program and its arguments instead of starting a process, and reports success so
    // that StartJobTracker returns true.
    docevents::SetTrackerLauncherForTests([&](const CKString& program, const std::vector<CKString>& arguments) {
        launched.emplace_back(program, arguments);
        return true;
    });
    // The same tracking and job type values as in the baseline facts of Trackable, this time read
    // from a devmode.
    devmodetest::Devmode d = WithOptions({{974, 10302}, {36, 7890}});
    KDevmode devmode(d.data(), d.size(), false);
    ASSERT_TRUE(devmode.SetStringAttribute(15, CKString(u"1")));
    ASSERT_TRUE(devmode.SetStringAttribute(14, CKString(u"192.0.2.9")));
    ASSERT_TRUE(devmode.WriteAttributesToOemBlock(false));
    // A new object over the same bytes, so the test sees what was written into the devmode and not
    // what the writing object still holds.
    KDevmode reader(d.data(), d.size(), false);

    EXPECT_TRUE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &reader, nullptr, true, false));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NE(launched[0].first.ToU16String().find(u"jobwatch.exe"), std::u16string::npos);
    const std::vector<CKString>& a = launched[0].second;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a.front().ToU16String(), u"SetUp");
    EXPECT_EQ(a.back().ToU16String(), u"192.0.2.9");
    // The document's place depends on whether the job has a key: third with one, second without.
    // Both are accepted, as the key is not what is tested here.
    EXPECT_TRUE(a[1].ToU16String() == u"Minutes \"draft\" v2" || a[2].ToU16String() == u"Minutes \"draft\" v2");

    // Not for a non-interactive process, a cancelled job, a job to "NUL" or
    // to a file.
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &reader, nullptr, false, false));
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &reader, nullptr, true, true));
    VirtualizedPDevJobDataMgr record(m_dc, m_queue, 0u);
    record.SetStringValue(docevents::kItemOutputPort, CKString(u"nul"));
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &reader, nullptr, true, false));
    // Takes back the "nul" port, so that the next refusal can come only from the output file name.
    record.SetStringValue(docevents::kItemOutputPort, CKString(u"LPT1:"));
    record.SetStringValue(vertical::item::kPreparationText, CKString(u"C:\\out.prn"));
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &reader, nullptr, true, false));
    // The count is still that of the first call: the refused calls did not reach the launcher.
    ASSERT_EQ(launched.size(), 1u);
    // Address kind 4: the address comes from the queue's port, which on a
    // local port gives none, so nothing starts.
    record.SetStringValue(vertical::item::kPreparationText, CKString());
    {
        KDevmode kind(d.data(), d.size(), false);
        ASSERT_TRUE(kind.SetStringAttribute(15, CKString(u"4")));
        ASSERT_TRUE(kind.WriteAttributesToOemBlock(false));
    }
    KDevmode portReader(d.data(), d.size(), false);
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &portReader, nullptr, true, false));
    EXPECT_EQ(launched.size(), 1u);
    // A document not tracked by its settings never starts it.
    devmodetest::Devmode off = WithOptions({{974, 10303}});
    KDevmode offReader(off.data(), off.size(), false);
    EXPECT_FALSE(docevents::StartJobTracker(m_queue, m_dc, m_jobId, &offReader, nullptr, true, false));
    // Done while the vector still exists, because the launcher holds a reference to it.
    docevents::SetTrackerLauncherForTests(nullptr);
}

// LDAP print is asked for by the devmode's device switch (1029); without an
// interactive process the step cannot identify the user and the job stops.
TEST_F(JobSetUpQueue, LdapPrintFollowsTheDevmodesSwitch) {
    // Wraps the one switch as a boolean attribute, unlike the option values of WithOptions.
    const auto devmodeWith = [](bool ldap) {
        AttributeBytesRawList raw;
        raw.AddAttributeBytes(AttributeBytesFeatureId(1029), AttributeBytesBooleanValue(ldap, true));
        return WithDocumentSettings(raw);
    };
    PluginStartDocumentSteps steps;
    for (const bool ldap : {false, true}) {
        SCOPED_TRACE(ldap);
        devmodetest::Devmode d = devmodeWith(ldap);
        KDevmode devmode(d.data(), d.size(), false);
        // The job only points to the devmode object, which in turn works on the bytes of d, so all
        // three are made anew in each pass and in this order.
        StartDocumentJob job;
        job.printer = m_queue;
        job.deviceContext = m_dc;
        job.jobId = m_jobId;
        job.interactive = false;
        job.devmode = &devmode;
        EXPECT_EQ(steps.IsLdapPrintRequested(job), ldap);
        if (ldap) {
            EXPECT_FALSE(steps.LdapPrint(job));
        }
    }
    // A job without a devmode has no switch to read and counts as not asking for LDAP print.
    StartDocumentJob none;
    EXPECT_FALSE(steps.IsLdapPrintRequested(none));
}
