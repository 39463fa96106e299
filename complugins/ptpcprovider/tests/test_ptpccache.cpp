/*
 * Runs the print ticket, capabilities and devmode cache against a test queue and checks it from
 * outside, through the registry and the file system. A write puts the content in a file named
 * after a 32-bit key and lists that key in the registry by rank; a lookup has to find both intact.
 * The fixture supplies the queue and reads those two places, while the tests bind a cache to the
 * queue before storing or finding anything there. Registry and files outlive a cache object, so
 * several tests bind a second object, or a second process, to the same state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "complugins/ptpcprovider/PtPcCacheItems.h"
#include "complugins/ptpcprovider/PtPcProviderCache.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/paths/Paths.h"
#include "platform/tests/ChildProcess.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KMutex.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

using ptxml::ComPtr;

// Used as a printf format: the single %s receives the body, so the text itself must not gain
// another percent sign.
const char kTicket[] =
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:kk=\"http://schemas.kovra.example/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11\">"
    "%s</psf:PrintTicket>";

// Builds a document around the given body. The text has to fit 2048 bytes with its wrapper; a
// longer body would cut off the closing tag, and the loadXML check would fail.
ComPtr<IXMLDOMDocument2> Ticket(const std::string& body = "") {
    char text[2048];
    std::snprintf(text, sizeof text, kTicket, body.c_str());
    ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    plat::ScopedBstr bstr(CKString::FromUtf8(text).View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(bstr.get(), &ok), S_OK);
    return doc;
}

// Returns the text as the document serialises it. Comparisons use this instead of the source
// string because the two need not match character for character.
std::u16string TextOf(IXMLDOMDocument2* doc) {
    plat::ScopedBstr xml;
    doc->get_xml(xml.receive());
    return std::u16string(xml.view());
}

// A public devmode that differs by its copy count.
std::vector<uint8_t> PublicDevmode(uint16_t copies) {
    // Zero filled and without a private part, so two results with different copy counts differ in
    // that word alone and lead to different cache keys.
    std::vector<uint8_t> bytes(plat::DevModeLayout::kFullSize, 0);
    plat::DevModeView::InitializeFullSize(bytes.data(), 0);
    plat::DevModeView(bytes.data(), bytes.size()).SetWord(plat::DevModeLayout::kCopies, copies);
    return bytes;
}

class PtPcCacheTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_hQueue = AddQueue(u"Q", {});
    }

    // Opens the queue's key for the current user, or a subkey when a tail is given. The result can
    // be null, which Entries and Dword treat as nothing stored.
    std::unique_ptr<RegistryKey> OpenKey(const CKString& tail = CKString()) {
        plat::HKEY root = plat::kNullKey;
        CKString path;
        EXPECT_TRUE(User::GetCurrentUsersRegKeyNameForPrinter(m_hQueue, u"Q", root, path));
        std::unique_ptr<RegistryKey> key;
        RegistryKey::OpenRegistryKey(key, root, tail.IsEmpty() ? path : path + u"\\" + tail,
                                     plat::KEY_READ | plat::KEY_WRITE);
        return key;
    }

    // Sorted, so comparisons do not depend on enumeration order. The rank in a name is four hex
    // digits with leading zeros, which makes the sorted order the rank order within a kind.
    std::vector<CKString> Entries() {
        std::vector<CKString> names;
        if (auto key = OpenKey(u"PtPcCache\\Entries"))
            key->EnumValueNames(names);
        std::sort(names.begin(), names.end());
        return names;
    }

    // A missing key and a missing value both read as 0, so a test that must tell absent from zero
    // asks DoesValueExist instead.
    uint32_t Dword(const CKString& tail, const CKString& name) {
        auto key = OpenKey(tail);
        return key ? static_cast<uint32_t>(key->GetLongValue(name, 0)) : 0;
    }

    // Computes the path without needing the file, which lets tests ask for the path of an item
    // that has already been dropped.
    std::string LinuxFile(PtPcProviderCache& cache, uint32_t key, PtPcProviderCache::ItemType type) {
        std::string out;
        plat::MapWindowsPath(cache.GetCacheFileNameWithPathForItem(key, type).View(), out);
        return out;
    }

    // One of the two fingerprints that binding compares. The ASSERT leaves this helper alone on
    // failure; the calling test carries on.
    void SetInstallTime(uint32_t time) {
        ASSERT_EQ(plat::SetPrinterDataEx(m_hQueue, u"PrinterDriverData", u"tkInstallTimeLo", plat::REG_DWORD,
                                         reinterpret_cast<const uint8_t*>(&time), 4),
                  plat::ERROR_SUCCESS);
    }

    // Changes the other fingerprint: a different value saved here must give a different
    // DevSettingsHash at the next binding.
    void SetDeviceSettings(int32_t value) {
        Printer printer(m_hQueue, false);
        DeviceSettingsManager manager(printer);
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(422), AttributeBytesIntegerValue(value, true));
        ASSERT_TRUE(manager.SaveUpdatedDeviceSettingsFromDataModel(list));
    }

    plat::PrinterHandle m_hQueue = nullptr;
};

}  // namespace

TEST_F(PtPcCacheTest, StoresAndFindsEachKind) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto ticket = Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>");
    std::vector<uint8_t> dm = PublicDevmode(2);
    const plat::DevModeView view(dm.data(), dm.size());

    // Starts with four bytes so that the miss below is seen to empty the buffer, not merely to
    // leave it empty.
    ByteBuffer out(4, 0xAA);
    EXPECT_FALSE(cache.TryToGetPrintTicketFromCache(view, out));
    EXPECT_TRUE(out.empty());
    // A write returns how many items of that kind are now listed, or -1 when nothing was stored.
    EXPECT_EQ(cache.WritePrintTicketXmlToCache(view, ticket.get()), 1);
    ASSERT_TRUE(cache.TryToGetPrintTicketFromCache(view, out));
    EXPECT_EQ(out, ByteBuffer(CKString(TextOf(ticket.get()))));  // UTF-16 units, no terminator

    // Capabilities are stored under a key the caller passes in. The lookup is exact: 0x0B9A0834
    // hits and 0x0B9A0835 misses.
    EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(0x0B9A0834, ticket.get()), 1);
    EXPECT_TRUE(cache.TryToGetPrintCapabilitiesFromCache(0x0B9A0834, out));
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(0x0B9A0835, out));

    const ByteBuffer devmode(dm.data(), dm.size());
    // Here the roles are swapped: the ticket supplies the key and the devmode bytes are the
    // content.
    EXPECT_EQ(cache.WriteDevmodeToCache(ticket.get(), devmode), 1);
    ASSERT_TRUE(cache.TryToGetDevmodeFromCache(ticket.get(), out));
    EXPECT_EQ(out, devmode);
    // The whole text is the key: another ticket misses.
    auto other = Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>");
    EXPECT_FALSE(cache.TryToGetDevmodeFromCache(other.get(), out));

    // Each kind has its own ranks, so the first item of all three kinds is number 0001.
    EXPECT_EQ(Entries(), (std::vector<CKString>{u"dm0001", u"pc0001", u"pt0001"}));
    const uint32_t ptKey = cache.HashDevmodeForPtPcCache(view);
    // The value name carries the rank and the data carries the key. The file is found through the
    // key, so a change of rank needs no renaming.
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0001"), ptKey);
    // "%s%s_%x.tmp" in a private folder, 0600 files.
    const std::string file = LinuxFile(cache, ptKey, PtPcProviderCache::eItemTypePrintTicket);
    // The key is printed without leading zeros, unlike the four-digit rank in the registry names.
    char expectedName[32];
    std::snprintf(expectedName, sizeof expectedName, "pt_%x.tmp", ptKey);
    EXPECT_EQ(std::filesystem::path(file).filename().string(), expectedName);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(std::filesystem::path(file).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::path(file).parent_path().filename(), "ptpc");

    // Null arguments.
    EXPECT_FALSE(cache.TryToGetPrintTicketFromCache(plat::DevModeView(), out));
    // An empty view stands for a missing devmode: the lookup misses and the write stores nothing.
    EXPECT_EQ(cache.WritePrintTicketXmlToCache(plat::DevModeView(), ticket.get()), -1);
    EXPECT_EQ(PtPcProviderCache::HashWholeXmlDocumentForPtPcCache(nullptr), 0u);
}

TEST_F(PtPcCacheTest, KeepsTheNewestItemsAndDeletesTheFilesThatFallOff) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto ticket = Ticket();
    std::vector<uint32_t> keys;
    // Each copy count gives a new key. The returned count climbs from 1 to 20 and stays there for
    // the 21st write, which pushes out the oldest item.
    for (uint16_t copies = 1; copies <= 21; ++copies) {
        std::vector<uint8_t> dm = PublicDevmode(copies);
        const plat::DevModeView view(dm.data(), dm.size());
        keys.push_back(cache.HashDevmodeForPtPcCache(view));
        EXPECT_EQ(cache.WritePrintTicketXmlToCache(view, ticket.get()), std::min<int>(copies, 20));
    }
    std::vector<CKString> expected;
    for (int rank = 1; rank <= 20; ++rank)
        expected.push_back(PtPcProviderCache::GetPtpcCacheRegValueName(PtPcProviderCache::eItemTypePrintTicket, rank));
    EXPECT_EQ(Entries(), expected);
    // Ranks are hexadecimal: the last one, 20, is written as 0014.
    EXPECT_EQ(expected.back(), u"pt0014");
    // Rank 1 is the newest. After 21 writes keys[20] is first, keys[1] is at rank 20, and keys[0]
    // has lost both its entry and its file.
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0001"), keys[20]);
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0014"), keys[1]);
    EXPECT_FALSE(std::filesystem::exists(LinuxFile(cache, keys[0], PtPcProviderCache::eItemTypePrintTicket)));
    EXPECT_TRUE(std::filesystem::exists(LinuxFile(cache, keys[1], PtPcProviderCache::eItemTypePrintTicket)));

    // A hit moves its key to the front, once.
    std::vector<uint8_t> dm = PublicDevmode(5);
    ByteBuffer out;
    // Copy count 5 is keys[4], at rank 17 before this hit. It moves to rank 1 and the sixteen
    // items ahead of it move down by one; ranks 18 to 20 stay, so keys[1] is still last.
    ASSERT_TRUE(cache.TryToGetPrintTicketFromCache(plat::DevModeView(dm.data(), dm.size()), out));
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0001"), keys[4]);
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0002"), keys[20]);
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pt0014"), keys[1]);

    // Capabilities keep ten.
    for (uint32_t key = 1; key <= 11; ++key)
        EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(key, ticket.get()), std::min<int>(key, 10));
    // The eleventh write drops key 1. Key 2 is then the oldest and sits at rank 10, written 000a.
    EXPECT_FALSE(std::filesystem::exists(LinuxFile(cache, 1, PtPcProviderCache::eItemTypePrintCapabilities)));
    EXPECT_EQ(Dword(u"PtPcCache\\Entries", u"pc000a"), 2u);
}

TEST_F(PtPcCacheTest, BindingRecordsFingerprintsAndClearsWhenTheyChange) {
    // Both fingerprints are set before the first binding, because binding is what records them
    // next to the entries.
    SetInstallTime(1000);
    SetDeviceSettings(1);
    auto ticket = Ticket();
    {
        PtPcProviderCache cache;
        cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
        EXPECT_EQ(Dword(u"PtPcCache", u"DriverInstallTimeLo"), 1000u);
        EXPECT_NE(Dword(u"PtPcCache", u"DevSettingsHash"), 0u);
        EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    }
    // The steps depend on their order: each one is compared with the fingerprints the step before
    // it left behind. The last keeps 2000 and changes the setting alone, so each fingerprint is
    // shown to clear the cache by itself.
    const struct {
        const char* what;
        uint32_t installTime;
        int32_t setting;
        bool cleared;
    } steps[] = {
        {"same fingerprints", 1000, 1, false},
        {"new driver installation", 2000, 1, true},
        {"changed device settings", 2000, 2, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Both values are written again even when equal. The first step thus shows that the
        // content counts, not the act of writing.
        SetInstallTime(step.installTime);
        SetDeviceSettings(step.setting);
        PtPcProviderCache cache;
        // Binding again on the same object nests ClearCache inside the
        // binding's own hold of the mutex.
        cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
        ByteBuffer out;
        EXPECT_EQ(cache.TryToGetPrintCapabilitiesFromCache(7, out), !step.cleared);
        if (step.cleared) {
            // Clearing also records the new fingerprint. Without that, each later binding would
            // see a difference and clear again.
            EXPECT_TRUE(Entries().empty());
            EXPECT_EQ(Dword(u"PtPcCache", u"DriverInstallTimeLo"), step.installTime);
        }
        // The count is 1 on both paths: after a clear the list was empty, and otherwise key 7
        // replaces its own entry instead of adding a second.
        EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    }
}

TEST_F(PtPcCacheTest, RaisedDirtyFlagEmptiesTheCacheAtTheNextLookup) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto ticket = Ticket();
    ASSERT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    // The folder is kept as a string because the clear is expected to remove the folder itself,
    // not just the files in it.
    const std::string folder = std::filesystem::path(LinuxFile(cache, 7, PtPcProviderCache::eItemTypePrintCapabilities))
                                   .parent_path()
                                   .string();
    ASSERT_TRUE(Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(m_hQueue));
    ByteBuffer out;
    // The stored item is a capabilities document, yet a devmode lookup triggers the clear: the
    // flag is looked at before the kind matters.
    EXPECT_FALSE(cache.TryToGetDevmodeFromCache(ticket.get(), out));  // any kind
    // The flag goes away with the clear; if it stayed, later lookups would keep emptying the
    // cache.
    EXPECT_FALSE(OpenKey()->DoesValueExist(u"PtPcCachesDirty"));
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
}

// While another thread holds the named mutex every operation gives up after
// its retries: a raised flag survives the failed clear.
TEST_F(PtPcCacheTest, MutexHeldElsewhereMeansMissAndKeepsTheDirtyFlag) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto ticket = Ticket();
    ASSERT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    ASSERT_TRUE(Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(m_hQueue));

    // These three carry the handshake: held tells the test that the named mutex is taken, release
    // tells the thread to let go. Both flags are read and written under m.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    // The holder must be a different thread, since a thread that owns the mutex can enter it again
    // and would not be blocked.
    std::thread holder([&] {
        KMutex mutex(PtPcProviderCache::kMutexName);
        ASSERT_TRUE(mutex.WaitWithRetry(100, 100));
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        // Waiting gives up m but not the named mutex, so the test can go on and set release while
        // the cache stays locked out. The predicate guards against spurious wakeups.
        cv.wait(lock, [&] { return release; });
    });
    {
        // Without this wait the lookup below could run before the holder has the mutex and would
        // clear the cache normally.
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    ByteBuffer out;
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
    // The clear needs the mutex, so the flag has to stay raised; dropping it here would leave
    // outdated items to be found later.
    EXPECT_EQ(Dword(CKString(), u"PtPcCachesDirty"), 1u);
    EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(8, ticket.get()), -1);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Joining ensures the holder has left its scope, and so given up the named mutex, before the
    // next lookup.
    holder.join();

    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));  // cleared now
    EXPECT_FALSE(OpenKey()->DoesValueExist(u"PtPcCachesDirty"));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PtPcCacheTest, DamagedOrForeignFilesAreMisses) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto ticket = Ticket();
    ASSERT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    const std::string file = LinuxFile(cache, 7, PtPcProviderCache::eItemTypePrintCapabilities);

    {
        // Opened for both reading and writing so that the file is not truncated: one byte changes
        // and the length stays the same, so a length check could not notice the damage.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(10);
        f.put('\x5A');
    }
    ByteBuffer out;
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
    EXPECT_TRUE(out.empty());
    // Writing the item again repairs it under the same key, and the list still has one entry.
    EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(7, ticket.get()), 1);
    EXPECT_TRUE(cache.TryToGetPrintCapabilitiesFromCache(7, out));

    // Open to others, or a link in its place: not read.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    // The content is intact here; the permission bits alone cause the miss.
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
    const std::string elsewhere = m_root.Path() + "/elsewhere";
    std::filesystem::rename(file, elsewhere);
    // The target gets its private mode back, so the miss that follows is due to the link and not
    // to the permissions.
    chmod(elsewhere.c_str(), 0600);
    std::filesystem::create_symlink(elsewhere, file);
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
    // A listed key whose file is gone is a miss; its entry stays.
    std::filesystem::remove(file);
    EXPECT_FALSE(cache.TryToGetPrintCapabilitiesFromCache(7, out));
    EXPECT_EQ(Entries(), std::vector<CKString>{u"pc0001"});
}

TEST_F(PtPcCacheTest, TicketsWithPassCodesAreNeverCached) {
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    auto secret = Ticket("<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value>MQAyADMANAA=</psf:Value>"
                         "</psf:ParameterInit>");
    // The same parameter with an empty value may be cached, so it is the presence of a value that
    // decides, not the parameter's name.
    auto empty = Ticket("<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value/></psf:ParameterInit>");
    std::vector<uint8_t> dm = PublicDevmode(1);
    const plat::DevModeView view(dm.data(), dm.size());
    EXPECT_EQ(cache.WritePrintTicketXmlToCache(view, secret.get()), -1);
    // The ticket is just the key in this direction, and the write is refused all the same.
    EXPECT_EQ(cache.WriteDevmodeToCache(secret.get(), ByteBuffer(dm.data(), dm.size())), -1);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(cache.WriteDevmodeToCache(empty.get(), ByteBuffer(dm.data(), dm.size())), 1);
}

TEST(PtPcCacheKeys, DevmodeKeyPairsFeatureHashWithPrivateAttributes) {
    using namespace devmodetest;
    Devmode d = MakeDevmode();
    WriteRawEntries(d.block(), {{2, {'a', 0}}, {1, {9, 9, 9}}});  // attribute 1 is left out
    KDevmode km(d.data(), d.size(), false);
    // The hashed bytes are the attribute number in two bytes, low byte first, followed by its
    // value. Nothing of attribute 1 appears.
    const uint8_t expected[] = {2, 0, 'a', 0};
    EXPECT_EQ(HashAttributeBytesListForPtPcCache(km), Hash32::GetHash32(expected, sizeof expected));

    // The devmode key pairs the platform-feature hash with the attribute hash.
    PtPcProviderCache cache;
    // A fixed result replaces the platform hash, which makes the combined key predictable without
    // a print core helper.
    cache.SetPlatformFeatureHashFunction([](PrinterHandle, plat::DevModeView, IPrintCoreHelper*) { return 0x11223344u; });
    const uint32_t attributes = HashAttributeBytesListForPtPcCache(km);
    // The key hashes eight bytes: 0x11223344 with its low byte first, then the attribute hash as
    // it lies in memory. Swapping the halves would give another key.
    uint8_t both[8] = {0x44, 0x33, 0x22, 0x11};
    std::memcpy(both + 4, &attributes, 4);
    EXPECT_EQ(cache.HashDevmodeForPtPcCache(d.view()), Hash32::GetHash32(both, 8));
}

// The cache is shared by the user's processes: an item another process wrote is a hit here.
TEST_F(PtPcCacheTest, TwoProcessesShareHits) {
    // Runs the named test below in a new process with the role "write". It has to exit before the
    // lookup, or the item might not be there yet.
    const pid_t child = childprocess::Start("PtPcCacheChild.WritesOneItem", "write");
    ASSERT_GT(child, 0);
    ASSERT_EQ(childprocess::Wait(child), 0);
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(m_hQueue, nullptr, nullptr);
    ByteBuffer out;
    ASSERT_TRUE(cache.TryToGetPrintCapabilitiesFromCache(0x5EED, out));
    // An empty ticket built here has the same text as the child's, so the content can be compared
    // without passing it between processes.
    EXPECT_EQ(out, ByteBuffer(CKString(TextOf(Ticket().get()))));
}

TEST(PtPcCacheChild, WritesOneItem) {
    // In an ordinary run no parent has set up queue Q, so the test steps aside unless it was
    // started with the role.
    if (childprocess::Role() != "write")
        GTEST_SKIP() << "runs as a child of TwoProcessesShareHits";
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::OpenPrinter(u"Q", &h), plat::ERROR_SUCCESS);
    PtPcProviderCache cache;
    cache.InitializeOrReinitialize(h, nullptr, nullptr);
    EXPECT_EQ(cache.WritePrintCapabilitiesXmlToCache(0x5EED, Ticket().get()), 1);
    plat::ClosePrinter(h);
}

TEST(PtPcCacheItems, ACachedDevmodeIsUsedOnlyWhenWholeAndOfTheCallersSize) {
    // Sets the buffer length, dmSize and private size independently, so that they can contradict
    // each other. dmSize is overwritten after initialisation; a buffer too short for a full
    // devmode stays all zeros.
    auto devmode = [](size_t length, uint16_t size, uint16_t extra) {
        ByteBuffer bytes(length, 0);
        if (length >= plat::DevModeLayout::kFullSize) {
            plat::DevModeView::InitializeFullSize(bytes.getLpbyte(), extra);
            plat::DevModeView(bytes.getLpbyte(), length).SetWord(plat::DevModeLayout::kSize, size);
        }
        return bytes;
    };
    // An item is usable when dmSize plus the private size equals both its length and the caller's
    // total: 220 + 8 = 228. The row with 100 + 128 also adds up to 228, so it fails on the minimum
    // dmSize alone; 220 + 16 = 236 runs past a 228-byte item.
    const struct {
        const char* what;
        ByteBuffer item;
        size_t callerTotal;
        bool usable;
    } cases[] = {
        {"whole, the caller's size", devmode(228, 220, 8), 228, true},
        {"another size than the caller's", devmode(228, 220, 8), 236, false},
        {"dmSize below 220", devmode(228, 100, 128), 228, false},
        {"private part beyond the item", devmode(228, 220, 16), 228, false},
        {"bytes after the private part", devmode(236, 220, 8), 236, false},
        {"shorter than a devmode", ByteBuffer(100, 0), 100, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ptpc::IsUsableDevmodeItem(c.item, c.callerTotal), c.usable) << c.what;

    // Document items: whole UTF-16 units only.
    ptxml::ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    const std::u16string text = u"<a/>";
    ByteBuffer units(reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2);
    EXPECT_TRUE(ptpc::LoadXmlItemIntoDocument(units, doc.get()));
    // Four characters make 8 bytes; 7 bytes leave half a unit at the end, and the item is refused.
    ByteBuffer odd(units.data(), units.size() - 1);
    EXPECT_FALSE(ptpc::LoadXmlItemIntoDocument(odd, doc.get()));
}
