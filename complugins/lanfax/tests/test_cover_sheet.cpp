// The cover sheet of a LAN fax: the block built from the job, the page in
// PostScript (golden programs from fixed-metric glyphs, and Ghostscript's
// rendering of a real font's page) and as drawn text for PCL, the internal
// print job, and what the fax step sends.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "complugins/lanfax/CoverSheetPage.h"
#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "host/coredriver/RenderSide.h"
#include "platform/gdi/Gdi.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// Runs the LAN fax feature against a simulated spooler and device context and checks the
// cover-sheet bytes that come out. CoverSheetTest stores the job's settings in a devmode and its
// recipients and note in a data file, then RunFax drives the fax step and picks the cover-sheet
// page out of the recorded escapes. The feature prints that page as an internal job on a context
// of its own, and a hook attaches a render side to that context for the language held in pdl.
// BoxFont replaces the real fonts so that the output can be compared byte for byte with stored
// files. Settings and data file must be in place before the fax step runs, and the hooks have to
// be removed before the fixture goes away.
std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// With KOVRA_WRITE_GOLDEN set to 1 the actual text is stored first and then compared with itself.
// The temporary stream closes at the end of its statement, so the read below sees the complete
// file. A golden file that does not exist reads as an empty string and so fails against any
// output.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::string path = DataPath(name);
    if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
        std::ofstream(path, std::ios::binary) << actual;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(actual, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << name;
}

// Sixteen bytes to a line, and the last byte ends its line even when the row is short: the
// 584-byte cover-sheet block gives 36 full lines and one of 8 bytes.
std::string Hex(const uint8_t* bytes, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // Two hex digits, one separator and the terminating null fill the four characters exactly.
        char b[4];
        std::snprintf(b, sizeof b, "%02x%c", bytes[i], (i % 16 == 15 || i + 1 == size) ? '\n' : ' ');
        out += b;
    }
    return out;
}

// Glyphs of fixed metrics: every character a box (its advance 0.6 em), "o"
// a closed curve of four cubic segments, a blank nothing.
class BoxFont : public plat::FontSource {
public:
    bool Open(const std::u16string&, int32_t em, int32_t weight) override {
        m_em = em;
        // Weights from 600 up count as bold. That changes the reported weight and widens each
        // advance by 2, so a bold run shows in the golden positions.
        m_bold = weight >= 600;
        return true;
    }
    plat::TEXTMETRICW Metrics() const override {
        plat::TEXTMETRICW m;
        m.tmAscent = m_em * 8 / 10;
        m.tmDescent = m_em * 2 / 10;
        // Summed from the two rounded parts instead of taken from the em: an em of 42 gives 33 + 8
        // = 41, so height always equals ascent plus descent.
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmExternalLeading = m_em / 10;
        m.tmAveCharWidth = Advance(u'x');
        m.tmWeight = m_bold ? 700 : 400;
        return m;
    }
    // Independent of the character, so a blank advances like a letter although it draws nothing.
    // An em of 40 gives 24, or 26 in bold.
    int32_t Advance(char16_t) const override { return m_em * 6 / 10 + (m_bold ? 2 : 0); }
    // Appends to both vectors in step, one type for each point, and leaves earlier figures alone,
    // so a caller can gather several characters in one path. A figure stands on y and extends
    // towards smaller y.
    void Outline(char16_t c, int32_t x, int32_t y, std::vector<plat::POINT>& p, std::vector<uint8_t>& t) const override {
        if (c == u' ' || c == u'\n' || c == u'\r')
            return;
        const int32_t w = m_em / 2, h = m_em * 7 / 10;
        if (c == u'o') {
            // The centre of the glyph's box; the curve starts and ends at the middle of its top
            // edge.
            const int32_t cx = x + w / 2, cy = y - h / 2;
            p.push_back({cx, cy - h / 2});
            t.push_back(plat::PT_MOVETO);
            // Twelve points in threes, two controls and an end point, because a Bezier type is
            // only valid in groups of three after the move. With the starting point the figure has
            // 13 points.
            const plat::POINT curve[] = {{x + w, cy - h / 2}, {x + w, cy}, {x + w, cy},     {x + w, cy + h / 2},
                                         {cx, cy + h / 2},    {cx, cy + h / 2}, {x, cy + h / 2}, {x, cy},
                                         {x, cy},             {x, cy - h / 2},  {cx, cy - h / 2}, {cx, cy - h / 2}};
            for (const plat::POINT& q : curve) {
                p.push_back(q);
                t.push_back(plat::PT_BEZIERTO);
            }
            // The close flag is added to the last point's type, not stored as a point of its own.
            // Without it the figure would stay open.
            t.back() |= plat::PT_CLOSEFIGURE;
            return;
        }
        const plat::POINT box[] = {{x, y}, {x + w, y}, {x + w, y - h}, {x, y - h}};
        for (size_t i = 0; i < 4; ++i) {
            p.push_back(box[i]);
            t.push_back(i == 0 ? plat::PT_MOVETO : plat::PT_LINETO);
        }
        t.back() |= plat::PT_CLOSEFIGURE;
    }

private:
    int32_t m_em = 10;
    bool m_bold = false;
};

FAX_RECIPIENT Recipient(const char16_t* name, const char16_t* number) {
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, CKString(name));
    CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, CKString(number));
    r.type = FAX_RECIPIENT::kTypePersonalEntry;
    return r;
}

struct Sheet {
    int32_t recipientInfo = 8360;  // show
    int32_t senderInfo = 8370;     // show
    const char16_t* note = u"Please call back before noon.";
    const char16_t* watermark = nullptr;  // a watermark's number as its value name
    int32_t drawMode = 7172;
    int32_t width = 2159, length = 2794;
    int16_t color = 1;
};

class CoverSheetTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"FaxCover", {});
        m_dc = plat::CreateDCW(u"FaxCover");
        // Escapes whose code has 0xF43575 above its low byte are recorded and answered with 1, as
        // if a render side had accepted them. The others go to the job data store. The input is
        // copied, so it can be inspected after the call has returned.
        plat::SetEscapeHandler(m_dc, [this](uint32_t code, const uint8_t* in, size_t inSize, uint8_t* out,
                                            size_t outSize) -> int32_t {
            if (code >> 8 == 0xF43575)
                escapes.push_back({code, std::vector<uint8_t>(in, in + inSize)});
            return code >> 8 == 0xF43575 ? 1 : store.HandleEscape(code, in, inSize, out, outSize);
        });
        // The render side of every context the plug-in makes for itself.
        plat::SetDeviceContextHook([this](HDC dc) {
            if (plat::IsPluginDeviceContext(dc)) {
                // Only contexts the plug-in made are counted, which lets tests prove that a job
                // without a cover sheet starts no internal job. The render side takes the value
                // pdl has at this moment.
                ++internalJobs;
                sides.push_back(coredriver::AttachRenderSide(dc, pdl));
            }
        });
        plat::SetFontSourceFactory([] { return std::make_unique<BoxFont>(); });
        feature.SetPrinterContext(m_queue, nullptr, true, true);
        SetLanguage(0x200);
        ASSERT_EQ(plat::AddJob(m_queue, &m_job, nullptr), plat::ERROR_SUCCESS);
    }
    void TearDown() override {
        // These two settings belong to no single context, and the hook captures this fixture, so
        // they are reset before anything is torn down. A null font factory brings the real fonts
        // back.
        plat::SetDeviceContextHook(nullptr);
        plat::SetFontSourceFactory(nullptr);
        plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    // Sets the language on both sides: pdl for the render side that prints the internal job, and
    // the product facts for the feature that cuts the page out. The two must agree for the cut-out
    // to find its markers.
    void SetLanguage(uint64_t flags) {
        pdl = flags;
        LanFaxVerticalFeature::ProductFacts facts;
        facts.controllerFamily = 8431;
        facts.pdlFlags = flags;
        feature.SetProductFacts(facts);
    }
    // Builds the persistent attributes from the inside out: the sheet list goes into the fax list
    // as feature 363, and the fax list into the document list as feature 332. Each list is moved
    // into its parent, so it has to be complete by then.
    devmodetest::Devmode FaxDevmode(const Sheet& s, bool coverSheet = true) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        d.view().SetShort(plat::DevModeLayout::kPrintQuality, 300);
        d.view().SetShort(plat::DevModeLayout::kOrientation, 1);
        d.view().SetShort(plat::DevModeLayout::kColor, s.color);
        AttributeBytesRawList doc, fax, sheet;
        auto option = [](AttributeBytesRawList& l, int32_t f, int32_t v) {
            l.AddAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesOptionValue(AttributeBytesValueId(v), true));
        };
        auto text = [](AttributeBytesRawList& l, int32_t f, const char16_t* v) {
            l.AddAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesStringValue(CKString(v), true));
        };
        sheet.AddAttributeBytes(AttributeBytesFeatureId(366), AttributeBytesStringValue(CKString(u"Ann Archer"), true));
        text(sheet, 367, u"Kestrel Mills");
        text(sheet, 368, u"555 0100");
        text(sheet, 369, u"555 0199");
        text(sheet, 370, u"ann@example.org");
        text(sheet, 364, u"All branch offices");
        if (s.watermark)
            sheet.AddAttributeBytes(AttributeBytesFeatureId(365),
                                    AttributeBytesOptionValue(AttributeBytesNewValueId(CKString(s.watermark)), true));
        option(sheet, 372, s.drawMode);
        sheet.AddAttributeBytes(AttributeBytesFeatureId(375), AttributeBytesIntegerValue(s.width, true));
        sheet.AddAttributeBytes(AttributeBytesFeatureId(376), AttributeBytesIntegerValue(s.length, true));
        // This option alone switches the cover sheet on or off. The sheet list is added in both
        // cases, so a test that turns it off shows that leftover sheet settings have no effect.
        option(fax, 334, coverSheet ? 8211 : 8210);
        option(fax, 335, s.recipientInfo);
        option(fax, 336, s.senderInfo);
        option(fax, 348, 8111);
        fax.AddAttributeBytes(AttributeBytesFeatureId(363), AttributeBytesListValue(1, std::move(sheet), true));
        // The charge number as the sender's ANSI text.
        const uint8_t charge[] = {'4', '2', 0xE9, 0};
        fax.AddAttributeBytes(AttributeBytesFeatureId(823),
                              AttributeBytesDataBlobValue(ByteBuffer(charge, sizeof charge), true));
        option(doc, 36, 7894);
        doc.AddAttributeBytes(AttributeBytesFeatureId(332), AttributeBytesListValue(1, std::move(fax), true));
        devmodetest::WritePersistentAttributes(d, doc);
        return d;
    }
    // Recipients and note travel in the data file, not in the devmode. It is written to the path
    // the feature itself reports, so the fax step finds it there.
    void WriteFaxData(const char16_t* note) {
        faxdata::FaxJobData data;
        data.recipients = {Recipient(u"Bob Baker", u"555 0101"), Recipient(u"Cy Cole", u"555 0102")};
        data.note = CKString(note);
        ASSERT_TRUE(faxdata::Write(feature.GetFaxDataFilePath(), data, true));
    }
    // The fax step of a job; the cover-sheet page the render side received
    // (empty when none came).
    std::string RunFax(const Sheet& s, bool coverSheet = true) {
        WriteFaxData(s.note);
        devmodetest::Devmode d = FaxDevmode(s, coverSheet);
        feature.DocumentEvent(m_queue, m_dc);
        // Drops what an earlier run or the document event recorded, so the search below can only
        // find this job's page.
        escapes.clear();
        EXPECT_EQ(feature.FaxJob(m_dc, d.data(), d.size(), m_job, true), 0);
        for (const Sent& e : escapes)
            if (e.code == LanFaxVerticalFeature::kEscapeCoverSheet)
                return std::string(e.input.begin(), e.input.end());
        return std::string();
    }
    // Lists the files left in the temporary folder whose names start with "KLF". A folder that
    // cannot be opened gives an empty list.
    std::vector<std::string> TempFiles() {
        std::string temp;
        SimpleFile::ConvertToLinuxPath(OperatingSystem::GetTempPathW(), temp);
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(temp.c_str())) {
            while (dirent* e = ::readdir(dir))
                if (std::string(e->d_name).rfind("KLF", 0) == 0)
                    names.push_back(e->d_name);
            ::closedir(dir);
        }
        return names;
    }

    // One recorded escape, with its own copy of the input bytes.
    struct Sent {
        uint32_t code;
        std::vector<uint8_t> input;
    };
    std::vector<Sent> escapes;
    coredriver::JobDataStore store;
    // Shared ownership keeps each render side readable after the plug-in is done with its context.
    std::vector<std::shared_ptr<coredriver::JobDataStore>> sides;
    int internalJobs = 0;
    // The language flag for the next render side to be attached: 0x200 is PostScript, 0x80 PCL and
    // 0x40 PCL XL. Changing it directly, without SetLanguage, makes the printed language differ
    // from the one the feature expects.
    uint64_t pdl = 0x200;
    plat::PrinterHandle m_queue = nullptr;
    HDC m_dc = nullptr;
    uint32_t m_job = 0;
    LanFaxVerticalFeature feature;
};

}  // namespace

TEST_F(CoverSheetTest, BlockAndChargeNumberComeFromTheJob) {
    Sheet s;
    s.watermark = u"3";
    devmodetest::Devmode d = FaxDevmode(s);
    ASSERT_TRUE(feature.LoadFaxJobSettings(d.data(), d.size()));
    const ByteBuffer& block = feature.GetCoverSheetBlock();
    ASSERT_EQ(block.size(), 584u);
    ExpectGolden("cover_sheet_block.txt", Hex(block.data(), block.size()));
    EXPECT_TRUE(feature.HasCoverSheetWatermark());
    // The settings block's charge number (offset 40) is the sender's ANSI
    // text, read as Windows-1252.
    const uint8_t* charge = feature.GetFaxSettingsBlock().data() + 40;
    // Each unit is two bytes, low byte first: E9 00 becomes 0x00E9. Four units are read so that
    // the terminating null is checked as well.
    std::u16string units;
    for (size_t i = 0; i < 4; ++i)
        units.push_back(static_cast<char16_t>(charge[2 * i] | charge[2 * i + 1] << 8));
    // The null is appended separately because a string built from a literal stops before its
    // terminator.
    EXPECT_EQ(units, std::u16string(u"42\u00E9") + u'\0');

    // Without a cover sheet there is no block.
    devmodetest::Devmode off = FaxDevmode(s, false);
    ASSERT_TRUE(feature.LoadFaxJobSettings(off.data(), off.size()));
    EXPECT_TRUE(feature.GetCoverSheetBlock().empty());
}

TEST_F(CoverSheetTest, PostScriptPagesAreGolden) {
    struct Case {
        const char* golden;
        Sheet sheet;
    };
    // Each sheet differs from the default in one setting, so a changed golden file points to the
    // setting that caused it.
    Sheet hiddenSender, custom, noNote, colour, watermark;
    hiddenSender.senderInfo = 8371;
    custom.recipientInfo = 8362;
    noNote.note = u"";
    colour.color = 2;
    watermark.watermark = u"1";  // a stock text watermark of the user's file
    std::string folder;
    ASSERT_EQ(SimpleFile::ConvertToLinuxPath(feature.GetFaxWatermarkIniPath(), folder), 0u);
    // The folder is created first so that the watermark file can be written into it; the watermark
    // case then finds its number 1 there.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    ASSERT_EQ(Add3PreExistingWm(feature.GetFaxWatermarkIniPath()), 1);
    const Case cases[] = {{"cover_sheet_ps_default.txt", Sheet()},
                          {"cover_sheet_ps_hidden_sender.txt", hiddenSender},
                          {"cover_sheet_ps_custom_recipients.txt", custom},
                          {"cover_sheet_ps_no_note.txt", noNote},
                          {"cover_sheet_ps_colour.txt", colour},
                          {"cover_sheet_ps_watermark.txt", watermark}};
    for (const Case& c : cases) {
        const std::string page = RunFax(c.sheet);
        ASSERT_FALSE(page.empty()) << c.golden;
        EXPECT_EQ(feature.GetFaxSteps().back(), "job resumed");
        ExpectGolden(c.golden, page);
        // The page cut out of the printed file: the program, its end marker
        // gone, then showpage.
        EXPECT_NE(page.find("%%Begin LanFax Coversheet\r"), std::string::npos);
        // The end marker only serves to find the end of the page in the printed file and must not
        // reach the fax.
        EXPECT_EQ(page.find("%%EnDKvRLaNfAx"), std::string::npos);
        // "showpage" and its carriage return are 9 characters.
        EXPECT_EQ(page.substr(page.size() - 9), "showpage\r");
        // A job naming a watermark takes the device matrix whole, and the
        // blended watermark's parts follow the page.
        const bool marked = c.sheet.watermark != nullptr;
        EXPECT_EQ(page.find("\rinitgraphics LFMatrix concat\r") != std::string::npos, marked) << c.golden;
        EXPECT_EQ(page.find("/Pscript_WinNT_Min where") != std::string::npos, !marked) << c.golden;
        // The trailer comment with its two carriage returns is 25 characters, so adding 25 gives
        // the offset just after it. Without a watermark that is exactly where the closing showpage
        // begins, 9 characters from the end; with one, the watermark parts lie in between.
        EXPECT_EQ(page.find("%%End LanFax Coversheet\r\r") + 25 < page.size() - 9, marked) << c.golden;
    }
    // One internal job for each of the six cases.
    EXPECT_EQ(internalJobs, 6);
    // The internal job marked itself on its own context.
    EXPECT_EQ(sides.back()->GetItemCount(), 1u);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(CoverSheetTest, TextAsPathsWritesFiguresInOrder) {
    // The program on a context of the test's: boxes and curves of the
    // fixed-metric glyphs, each character filled on its own.
    HDC dc = plat::CreateDCW(u"FaxCover");
    std::vector<uint8_t> bytes;
    // Keeps the raw bytes passed through to the first page. Both programs below are written to
    // that one page, so a single string holds the portrait and the landscape output.
    plat::SetDocumentRenderer(dc, [&bytes](const plat::PrintedDocument& doc) {
        bytes = doc.pages.at(0).passThrough;
        return bytes;
    });
    Sheet s;
    devmodetest::Devmode d = FaxDevmode(s);
    ASSERT_TRUE(feature.LoadFaxJobSettings(d.data(), d.size()));
    plat::StartDocW(dc, plat::DOCINFOW{u"t", u"", u"raw"});
    plat::StartPage(dc);
    // Called directly, without the internal job or the cut-out, so the program is seen as the
    // feature writes it, end marker included.
    feature.WritePostScriptCoverSheet(dc, d.data(), d.size(), nullptr);
    // Landscape: the matrix turns the page.
    d.view().SetShort(plat::DevModeLayout::kOrientation, 2);
    // The settings are not loaded again; the new orientation comes from the devmode passed in.
    feature.WritePostScriptCoverSheet(dc, d.data(), d.size(), nullptr);
    plat::EndPage(dc);
    plat::EndDoc(dc);
    const std::string program(bytes.begin(), bytes.end());
    // kV stands for div, so 72 300 kV is 0.24 points per dot. This matrix swaps the axes: dot (75,
    // 150) lands at (36, 18) points.
    EXPECT_NE(program.find("/LFMatrix [0 72 300 kV 72 300 kV 0 0 0] d\r"), std::string::npos);
    // The prolog's operator names and the portrait device matrix.
    EXPECT_NE(program.find("/d /def load def\r/, /load load d\r/kV /div , d\r"), std::string::npos);
    // Here y is negated and shifted by the page height of 792 points, because the layout counts
    // down from the top while PostScript counts up from the bottom. Dot (75, 150) lands at (18,
    // 756).
    EXPECT_NE(program.find("/LFMatrix [72 300 kV 0 0 -72 300 kV 0 792] d\r"), std::string::npos);
    EXPECT_NE(program.find("[/Pattern /DeviceGray] setcolorspace 0 mypattern setcolor\r"), std::string::npos);
    // A curve item and a box, each figure closed and filled.
    EXPECT_NE(program.find(" -xc kC\n kF\n"), std::string::npos);
    EXPECT_NE(program.find(" kL kC\n kF\n kN "), std::string::npos);
    // 9 characters of grestore, 25 of the trailer and 15 of the end marker make 49. The marker has
    // to come last, since the cut-out drops it and whatever follows it.
    EXPECT_EQ(program.substr(program.size() - 49), "grestore\r%%End LanFax Coversheet\r\r%%EnDKvRLaNfAx\r");
    plat::DeleteDC(dc);
}

TEST_F(CoverSheetTest, PclPageCarriesTheLayoutText) {
    SetLanguage(0x80);
    Sheet s;
    const std::string page = RunFax(s);
    ASSERT_FALSE(page.empty());
    // The page between the PJL entry and the form feed: the labels and the
    // lines of the layout, the recipients joined with ";" and a line break.
    EXPECT_EQ(page.find("@PJL"), std::string::npos);
    // The form feed ends the page in the printed file and is cut off with the rest of the job.
    EXPECT_EQ(page.find('\f'), std::string::npos);
    for (const char* text : {"From:", "Ann Archer", "Kestrel Mills", "Voice: 555 0100", "Fax: 555 0199",
                             "Bob Baker;", "Cy Cole;", "Notes:", "Please call back before noon."})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    // Left margin 0.25 inch at 300 dots per inch, the first line below the
    // top margin of 0.5 inch: the bold sender label.
    EXPECT_EQ(page.rfind("\x1b" "E\x1b*p75x", 0), 0u);
    // The escape sequence selects the bold stroke weight and must stand directly before the label.
    EXPECT_NE(page.find("\x1b(s3BFrom:"), std::string::npos);
    ExpectGolden("cover_sheet_pcl.txt", page);
}

TEST_F(CoverSheetTest, NoCoverSheetOrNoPaperMakesNoInternalJob) {
    Sheet s;
    // RunFax also expects the fax step to return 0, so leaving out the sheet does not fail the
    // job.
    EXPECT_TRUE(RunFax(s, false).empty());
    EXPECT_EQ(internalJobs, 0);
    devmodetest::Devmode d = FaxDevmode(s, false);
    ASSERT_TRUE(feature.LoadFaxJobSettings(d.data(), d.size()));
    // A sheet that was not asked for gives E_NOTIMPL, while one that was asked for but cannot be
    // made gives E_FAIL. Callers can tell the two apart.
    EXPECT_EQ(feature.CreateCoverSheet(m_queue, d.data(), d.size()), static_cast<int32_t>(E_NOTIMPL));

    Sheet noPaper;
    // A width of zero leaves nothing to lay out on, and this is noticed before any internal job is
    // started.
    noPaper.width = 0;
    EXPECT_TRUE(RunFax(noPaper).empty());
    EXPECT_EQ(internalJobs, 0);
    devmodetest::Devmode z = FaxDevmode(noPaper);
    ASSERT_TRUE(feature.LoadFaxJobSettings(z.data(), z.size()));
    EXPECT_EQ(feature.CreateCoverSheet(m_queue, z.data(), z.size()), static_cast<int32_t>(E_FAIL));
}

TEST_F(CoverSheetTest, AFailedCutOutStillDeletesThePrintedFile) {
    // A render side that prints nothing the cut-out can find.
    SetLanguage(0x40);
    // Must follow SetLanguage, which sets pdl too. The feature now looks for the 0x40 markers
    // while the render side prints for 0x100.
    pdl = 0x100;
    Sheet s;
    devmodetest::Devmode d = FaxDevmode(s);
    ASSERT_TRUE(feature.LoadFaxJobSettings(d.data(), d.size()));
    EXPECT_EQ(feature.CreateCoverSheet(m_queue, d.data(), d.size()), static_cast<int32_t>(E_FAIL));
    // The internal job did run, so the empty temporary folder below means that its file was
    // removed and not that none was made.
    EXPECT_EQ(internalJobs, 1);
    EXPECT_TRUE(feature.GetCoverSheetPage().empty());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(CoverSheetTest, GhostscriptDrawsThePageInsideTheMargins) {
    if (::access("/usr/bin/gs", X_OK) != 0)
        GTEST_SKIP() << "ghostscript is not installed";
    // The real fonts for this one.
    plat::SetFontSourceFactory(nullptr);
    const std::string page = RunFax(Sheet());
    ASSERT_FALSE(page.empty());
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/kovra-coversheet-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string ps = std::string(dir) + "/page.ps", pgm = std::string(dir) + "/page.pgm";
    std::ofstream(ps, std::ios::binary) << page;
    // 100 dots per inch on a letter page.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r100 -dDEVICEWIDTHPOINTS=612 "
                                "-dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile=" +
                                pgm + " " + ps + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic;
    // Steps over the line end after the magic number; otherwise peek would see it instead of the
    // "#" of a comment line.
    in.get();
    while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
    }
    in >> width >> height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Formatted input would also
    // skip pixel bytes that happen to have whitespace values.
    in.get();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    ASSERT_EQ(magic, "P5");
    // 612 points at 100 dots per inch are 850 pixels, and 792 points are 1100.
    ASSERT_EQ(width, 850);
    ASSERT_EQ(height, 1100);
    int inked = 0, outside = 0, senderBlock = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] < 128) {
                ++inked;
                // The layout: left 0.25 inch, right 0.75 inch from the edge,
                // top 0.5 inch, lowest line 0.75 inch above the bottom.
                if (x < 24 || x > width - 75 + 2 || y < 49 || y > height - 75 + 2)
                    ++outside;
                // Rows 50 to 69 are the first fifth of an inch below the top margin.
                if (y >= 50 && y < 70)
                    ++senderBlock;
            }
    EXPECT_GT(inked, 2000);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(senderBlock, 50);  // the bold "From:" label on the first line
    std::remove(ps.c_str());
    std::remove(pgm.c_str());
    ::rmdir(dir);
}
