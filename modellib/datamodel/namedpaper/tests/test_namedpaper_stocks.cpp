// The stock files: where they lie, the import once per model, the export
// only after a change, the refresh from the device through its event, and
// addresses that must not reach the file system.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "modellib/datamodel/namedpaper/tests/test_namedpaper_support.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"

using namespace nptest;

namespace {

// Builds the folder the services are expected to use, in the backslash form their paths have. It
// depends on the user's application directory, so it is shared by every model here.
CKString StockFolder()
{
    User user(CKString(u"PrinterDriver"));
    return KovraUtilities::formatString(u"%s\\Kovra", user.GetUserApplicationDirectory());
}

// stat and std::filesystem need the native form of a path, while the services hand out backslash
// paths.
std::string LinuxPath(const CKString& path)
{
    std::string out;
    SimpleFile::ConvertToLinuxPath(path, out);
    return out;
}

// Stock files outlive a model, so these tests use several PaperModel objects over one folder: one
// model writes, a later one reads. The helpers are static and take the model, so they serve the
// fixture itself and the extra models alike.
class NamedPaperStocksTest : public NamedPaperModel {
protected:
    void SetUp() override
    {
        const std::string folder = LinuxPath(StockFolder());
        // Stops here if the path could not be converted, before anything is removed under an empty
        // name.
        ASSERT_FALSE(folder.empty());
        // Files left by an earlier test would be imported by the first list of the next one.
        std::filesystem::remove_all(folder);
    }
    static void SetAddress(PaperModel& model, const char16_t* address)
    {
        model.settings.SetStringValue(Key({FEATURE_KDRV_DEVICE_BIDI_IP_ADDRESS}), CKString(address));
    }
    static void Fire(PaperModel& model, int32_t event)
    {
        model.services.ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(event))));
    }
    static ByteBuffer Read(const CKString& path)
    {
        ByteBuffer bytes;
        SimpleFile(path).ReadTheFile(bytes);
        return bytes;
    }
    static bool Exists(const CKString& path) { return SimpleFile::DoesFileExist(path); }
};

// Dots become underscores, so ".." turns into two of them and the file name shows three in a row
// with the separator. Slashes, backslashes, spaces, percent signs and letters outside ASCII make
// the address unusable.
TEST_F(NamedPaperStocksTest, PrinterFileNamesKeepEveryAddressInsideTheFolder)
{
    const CKString folder(u"C:\\Users\\u\\AppData\\Roaming\\Kovra");
    struct Case {
        const char16_t* address;
        const char16_t* file;  // null: no printer file
    } const cases[] = {
        {u"192.168.10.27", u"KvrPrinterStocks_192_168_10_27.kcp"},
        {u"printer-7.example.net", u"KvrPrinterStocks_printer-7_example_net.kcp"},
        {u"fe80::1", u"KvrPrinterStocks_fe80::1.kcp"},
        {u"..", u"KvrPrinterStocks___.kcp"},
        {u"", nullptr},
        {u"..\\..\\Windows\\evil", nullptr},
        {u"../../etc/passwd", nullptr},
        {u"host name", nullptr},
        {u"10.0.0.1%eth0", nullptr},
        {u"C:x", u"KvrPrinterStocks_C:x.kcp"},
        {u"caf\u00e9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.address).ToUtf8());
        const CKString path = NamedPaperServices::MakePrinterStocksPath(folder, CKString(c.address));
        // A refused address gives an empty path and no exception, so callers have to check for it.
        if (!c.file) {
            EXPECT_TRUE(path.IsEmpty());
            continue;
        }
        EXPECT_EQ(path, KovraUtilities::formatString(u"%s\\%s", folder, CKString(c.file)));
    }
}

TEST_F(NamedPaperStocksTest, ImportOnceExportAfterAChangeAndARoundTripThroughANewModel)
{
    SetAddress(*this, u"10.0.0.7");
    AddPapers(true, {u"bond", u"amber"});
    settings.SetOptionValue(Below(Entry(true, 0), {FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}),
                            Value(FEATURE_MEDIA_COLOR, u"blue"), true);
    settings.SetIntegerValue(Below(Entry(true, 1), {FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC}), 160);
    SetActiveList(u"named-paper-user");
    auto papers = MakeServices();
    // The first list does the work: it fixes the two paths, makes the folder and looks for files.
    // The import counts as done even though there was no file to read.
    papers->GetNamedPaperItemList();
    EXPECT_TRUE(papers->AreStocksImported());
    EXPECT_EQ(papers->GetUserStocksPath(), StockFolder() + CKString(u"\\KvrUserStocks.kcp"));
    EXPECT_EQ(papers->GetPrinterStocksPath(), StockFolder() + CKString(u"\\KvrPrinterStocks_10_0_0_7.kcp"));
    EXPECT_TRUE(papers->DeviceNeedsToBeQueried());
    struct stat info {};
    ASSERT_EQ(::stat(LinuxPath(StockFolder()).c_str(), &info), 0);
    // The mask 07777 drops the file type and keeps the permission bits with the set-id and sticky
    // bits, so exactly 0700 is required.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // OK without a change writes nothing.
    Fire(*this, EVENT_DRIVER_UI_MAIN_OK);
    EXPECT_EQ(userTranslator->exports, 0);
    EXPECT_FALSE(Exists(papers->GetUserStocksPath()));

    // This writes the settings entry only. The services learn of the paper, and mark the list as
    // changed, through AddNamedPaper on the next line.
    AddPapers(true, {u"cedar"});
    papers->AddNamedPaper(std::make_unique<NamedPaperItem>(settings, Entry(true, 2)));
    EXPECT_TRUE(papers->HaveUserPapersChanged());
    // A failed write is tried again at the next OK, Cancel or Apply.
    userTranslator->failExports = true;
    Fire(*this, EVENT_DRIVER_UI_MAIN_CANCEL);
    // The mark must survive the failed write, because it alone makes the next event try again;
    // clearing it early would lose cedar.
    EXPECT_TRUE(papers->HaveUserPapersChanged());
    EXPECT_FALSE(Exists(papers->GetUserStocksPath()));
    userTranslator->failExports = false;
    Fire(*this, EVENT_DRIVER_UI_MAIN_APPLY);
    EXPECT_FALSE(papers->HaveUserPapersChanged());
    ASSERT_TRUE(Exists(papers->GetUserStocksPath()));
    // Remembers the count instead of expecting a fixed number, since only the lack of a further
    // export matters here.
    const int exports = userTranslator->exports;
    Fire(*this, EVENT_DRIVER_UI_MAIN_OK);
    EXPECT_EQ(userTranslator->exports, exports);
    const ByteBuffer stored = Read(papers->GetUserStocksPath());

    // A new model reads the user file once, and holds the same papers.
    auto other = std::make_unique<PaperModel>();
    SetAddress(*other, u"10.0.0.8");
    other->SetActiveList(u"named-paper-user");
    auto otherPapers = other->MakeServices();
    EXPECT_EQ(otherPapers->GetUserStocksPath(), CKString());  // nothing read before the first list
    const NamedPaperItemList& list = otherPapers->GetNamedPaperItemList();
    EXPECT_EQ(other->userTranslator->imports, 1);
    EXPECT_EQ(other->printerTranslator->imports, 0);
    EXPECT_EQ(otherPapers->GetUserStocksPath(), papers->GetUserStocksPath());
    EXPECT_NE(otherPapers->GetPrinterStocksPath(), papers->GetPrinterStocksPath());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"amber", "bond", "cedar"}));
    // Exporting again must give the same bytes, which covers what the translator writes beyond the
    // names compared above.
    EXPECT_EQ(other->userTranslator->ExportStocks(), stored);

    // Read once: a changed file is not read again.
    SimpleFile(papers->GetUserStocksPath()).WriteTheFile(ByteBuffer(std::vector<uint8_t>{1, 2, 3}));
    otherPapers->GetNamedPaperItemList();
    otherPapers->ReinitializeFromSettings();
    EXPECT_EQ(other->userTranslator->imports, 1);

    // A malformed file fails the first list of a third model and changes nothing.
    auto third = std::make_unique<PaperModel>();
    auto thirdPapers = third->MakeServices();
    EXPECT_THROW(thirdPapers->GetNamedPaperItemList(), KovraException);
    // The failure must come before any paper is stored, so no half-read list stays in the
    // settings.
    EXPECT_EQ(third->Entries(true), 0u);
}

TEST_F(NamedPaperStocksTest, AnOversizedStockFileIsNotRead)
{
    auto papers = MakeServices();
    papers->GetNamedPaperItemList();  // makes the folder
    {
        // The inner block closes the stream, so the file has its full size before the other model
        // looks at it.
        std::ofstream big(LinuxPath(papers->GetUserStocksPath()), std::ios::binary);
        // Seeking to the limit and writing one byte gives a size of the limit plus one, the
        // smallest that must be refused, without writing the bytes before it.
        big.seekp(NamedPaperServices::kMaximumStockFileBytes);
        big.put('\0');
    }
    auto other = std::make_unique<PaperModel>();
    auto otherPapers = other->MakeServices();
    EXPECT_THROW(otherPapers->GetNamedPaperItemList(), ExceptionReadFile);
    // The size has to be checked before the content reaches the translator.
    EXPECT_EQ(other->userTranslator->imports, 0);
}

TEST_F(NamedPaperStocksTest, RefreshFetchesThePrinterFileThroughTheDeviceEvent)
{
    // What the device supplies: the printer list of another model.
    auto device = std::make_unique<PaperModel>();
    device->AddPapers(false, {u"Xerographic", u"coated"});
    auto devicePapers = device->MakeServices();
    DeviceStockWriter writer;
    // The bytes come from a real export of another model, so the import below reads a well-formed
    // file.
    writer.fixture = device->printerTranslator->ExportStocks();

    SetAddress(*this, u"10.1.2.3");
    // The writer plays the device: the refresh sends this event, and the writer answers by putting
    // its fixture at the path it is given.
    services.RegisterObserver(writer, EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), OBSERVER_PRIORITY_EVENT_DEFAULT);
    EventRecorder imports;
    services.RegisterObserver(imports, EventId(EVENT_PRINTER_PAPER_IMPORT), OBSERVER_PRIORITY_EVENT_DEFAULT);
    auto papers = MakeServices();
    EXPECT_TRUE(papers->GetNamedPaperItemList().IsEmpty());
    EXPECT_TRUE(papers->DeviceNeedsToBeQueried());

    Fire(*this, EVENT_DRIVER_UI_NAMED_PAPER_REFRESH);
    EXPECT_EQ(writer.asked, 1);
    EXPECT_EQ(writer.lastPath, papers->GetPrinterStocksPath());
    // A list fetched from the device settles the question, so no further query is due.
    EXPECT_FALSE(papers->DeviceNeedsToBeQueried());
    EXPECT_EQ(imports.events.size(), 1u);
    EXPECT_EQ(MouseCursor::GetCurrentCursor(), 0u);
    // The same call gave an empty list before the refresh, so the loaded list must have been
    // replaced by the imported papers.
    EXPECT_EQ(Names(papers->GetNamedPaperItemList()), (std::vector<std::string>{"coated", "Xerographic"}));

    // A device without a list: the file left from before is read again.
    writer.deviceHasList = false;
    Fire(*this, EVENT_DRIVER_UI_NAMED_PAPER_REFRESH);
    EXPECT_EQ(writer.asked, 2);
    EXPECT_EQ(printerTranslator->imports, 2);

    // Without a file and without a list from the device nothing is read.
    std::filesystem::remove(LinuxPath(papers->GetPrinterStocksPath()));
    Fire(*this, EVENT_DRIVER_UI_NAMED_PAPER_REFRESH);
    EXPECT_EQ(printerTranslator->imports, 2);
    // With nothing to read, the refresh must keep the papers it has and not empty the list.
    EXPECT_EQ(Names(papers->GetNamedPaperItemList()), (std::vector<std::string>{"coated", "Xerographic"}));
}

TEST_F(NamedPaperStocksTest, NoUsableAddressMeansNoPrinterFileAndNoDeviceQuery)
{
    // Each row has one reason for having no printer file. In the last one the address itself is
    // usable, so only the missing media support can be the cause.
    struct Case {
        const char* what;
        const char16_t* address;
        bool media;
    } const cases[] = {
        {"hostile address", u"..\\..\\..\\Windows\\win.ini", true},
        {"no address", u"", true},
        {"stock import not enabled", u"10.0.0.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = std::make_unique<PaperModel>();
        model->capabilities.mediaSupported = c.media;
        SetAddress(*model, c.address);
        DeviceStockWriter writer;
        model->services.RegisterObserver(writer, EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
        auto papers = model->MakeServices();
        papers->GetNamedPaperItemList();
        EXPECT_TRUE(papers->GetPrinterStocksPath().IsEmpty());
        EXPECT_FALSE(papers->DeviceNeedsToBeQueried());
        // Even a refresh asked for outright must not reach the device: without a path there is
        // nowhere for it to put its list.
        Fire(*model, EVENT_DRIVER_UI_NAMED_PAPER_REFRESH);
        EXPECT_EQ(writer.asked, 0);
        EXPECT_EQ(model->printerTranslator->imports, 0);
    }
    // Nothing was written outside the stock folder.
    EXPECT_FALSE(Exists(StockFolder() + CKString(u"\\..\\..\\..\\Windows\\win.ini")));
}

TEST_F(NamedPaperStocksTest, TheStockFolderIsTheUsersOwn)
{
    const std::string folder = LinuxPath(StockFolder());
    // A folder open to others is closed.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    SetAddress(*this, u"10.0.0.5");
    auto papers = MakeServices();
    papers->GetNamedPaperItemList();
    // A folder that is too open is closed and then used, not refused.
    EXPECT_FALSE(papers->GetUserStocksPath().IsEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A link in its place leads nowhere: no stock file is read or written.
    std::filesystem::remove_all(folder);
    const std::string elsewhere = folder + "-elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, folder);
    auto other = std::make_unique<PaperModel>();
    SetAddress(*other, u"10.0.0.5");
    auto otherPapers = other->MakeServices();
    // The list itself still loads without an exception; only the stock files are given up. The
    // address is a usable one, so the empty printer path comes from the link.
    otherPapers->GetNamedPaperItemList();
    EXPECT_TRUE(otherPapers->GetUserStocksPath().IsEmpty());
    EXPECT_TRUE(otherPapers->GetPrinterStocksPath().IsEmpty());
    EXPECT_FALSE(otherPapers->DeviceNeedsToBeQueried());
    // This removes the link and not what it points to. The other folder lies beside the stock
    // folder, where SetUp does not clear it, so it is removed here.
    std::filesystem::remove(folder);
    std::filesystem::remove_all(elsewhere);
}

} // namespace
