// The devmode caches: the in-memory store's eviction, the first level's
// fingerprints and dirty flag, the merge cache's slots, records and pruning.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

using devmodetest::Devmode;

namespace {

// A devmode whose block holds persistent attributes; copies differ by `copies`.
Devmode CacheableDevmode(int16_t copies = 1) {
    Devmode d = devmodetest::MakeDevmode();
    d.view().SetShort(plat::DevModeLayout::kCopies, copies);
    AttributeBytesRawList doc;
    doc.AddAttributeBytes(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(copies, true));
    devmodetest::WritePersistentAttributes(d, doc);
    return d;
}

void SetInstallTime(plat::PrinterHandle printer, uint32_t value) {
    uint8_t b[4];
    devmodetest::PutDword(b, value);
    ASSERT_EQ(plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, u"tkInstallTimeLo", plat::REG_DWORD, b, 4),
              plat::ERROR_SUCCESS);
}

RegistryKey PrinterKey(plat::PrinterHandle printer) {
    plat::HKEY root = plat::kNullKey;
    CKString path;
    EXPECT_TRUE(User::GetCurrentUsersRegKeyNameForPrinter(printer, CKString(), root, path));
    return RegistryKey::CreateRegistryKey(root, path, plat::KEY_ALL_ACCESS);
}

}  // namespace

TEST(DevmodeInMemoryCache, EvictsTwentyByScoreKeepingTheNewEntry) {
    DevmodeInMemoryCache& cache = DevmodeInMemoryCache::GetInstance();
    const CKString key(u"eviction-test");
    cache.Clear(key);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    std::vector<uint8_t> out;
    for (uint32_t h = 1; h <= 100; ++h)
        cache.Store(nullptr, key, h, bytes, sizeof bytes);
    // Entry 1 is the oldest but much used: its hits outweigh its age.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(cache.Lookup(nullptr, key, 1, out));
    EXPECT_EQ(cache.GetEntryCount(key), 100u);
    cache.Store(nullptr, key, 101, bytes, sizeof bytes);
    EXPECT_EQ(cache.GetEntryCount(key), 81u);
    EXPECT_TRUE(cache.Contains(key, 1));
    for (uint32_t h = 2; h <= 21; ++h)
        EXPECT_FALSE(cache.Contains(key, h)) << h;
    for (uint32_t h : {22u, 100u, 101u})
        EXPECT_TRUE(cache.Contains(key, h)) << h;

    // The entry just stored is never taken, however low its score.
    DevmodeInMemoryCache::BoundedStore store;
    store.clock = 50;
    store.evictCount = 2;
    store.entries[7].created = store.entries[7].lastUse = 0;  // lowest
    store.entries[8].created = store.entries[8].lastUse = 10;
    store.entries[9].created = store.entries[9].lastUse = 20;
    store.entries[10].created = store.entries[10].lastUse = 40;
    DevmodeInMemoryCache::Evict(store, 7);
    EXPECT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries.count(7), 1u);
    EXPECT_EQ(store.entries.count(10), 1u);
    EXPECT_EQ(DevmodeInMemoryCache::Score(store, store.entries[10]), -10 * 1 + -10 * 3);
    cache.Clear(key);
}

TEST(DevmodeInMemoryCache, HashZeroIsNeverAKey) {
    DevmodeInMemoryCache& cache = DevmodeInMemoryCache::GetInstance();
    const CKString key(u"zero-test");
    const uint8_t bytes[2] = {9, 9};
    cache.Store(nullptr, key, 0, bytes, sizeof bytes);
    std::vector<uint8_t> out;
    EXPECT_FALSE(cache.Lookup(nullptr, key, 0, out));
    EXPECT_EQ(cache.GetEntryCount(key), 0u);

    // Devmodes without a private block, or too small, hash to 0.
    Devmode d = CacheableDevmode();
    EXPECT_NE(devmodecache::ComputeDevmodeHash(d.data(), d.size()), 0u);
    std::vector<uint8_t> bare(220 + 100, 0);
    plat::DevModeView::InitializeFullSize(bare.data(), 100);
    EXPECT_EQ(devmodecache::ComputeDevmodeHash(bare.data(), bare.size()), 0u);
    EXPECT_EQ(devmodecache::ComputeDevmodeHash(d.data(), 5000), 0u);  // the length given cuts it short
    // The hash follows the public fields.
    Devmode e = CacheableDevmode(2);
    EXPECT_NE(devmodecache::ComputeDevmodeHash(d.data(), d.size()), devmodecache::ComputeDevmodeHash(e.data(), e.size()));
}

// The hash a thread computed last is kept: changed bytes of the same size
// right after get their own hash (as a thread that never hashed them finds).
TEST(DevmodeInMemoryCache, HashFollowsTheBytesHashedJustBefore) {
    const auto fresh = [](Devmode d) {
        uint32_t hash = 0;
        std::thread([&] { hash = devmodecache::ComputeDevmodeHash(d.data(), d.size()); }).join();
        return hash;
    };
    Devmode d = CacheableDevmode();
    const uint32_t first = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    ASSERT_NE(first, 0u);
    EXPECT_EQ(devmodecache::ComputeDevmodeHash(d.data(), d.size()), first);
    for (size_t offset : {size_t{0}, size_t{40}, d.size() - 5845}) {  // the first, a middle and the last hashed byte
        d.bytes[offset] ^= 0x01;
        const uint32_t changed = devmodecache::ComputeDevmodeHash(d.data(), d.size());
        EXPECT_NE(changed, first) << offset;
        EXPECT_EQ(changed, fresh(d)) << offset;
        d.bytes[offset] ^= 0x01;
        EXPECT_EQ(devmodecache::ComputeDevmodeHash(d.data(), d.size()), first) << offset;
    }
}

// A devmode checked once is not trusted for its size alone: a damaged copy
// of the same size right after is refused.
TEST(DevmodeInMemoryCache, CacheableCheckFollowsTheBytes) {
    Devmode d = CacheableDevmode();
    const size_t size = d.size();
    ASSERT_TRUE(devmodecache::IsCacheableDevmode(d.data(), size, size));
    ASSERT_TRUE(devmodecache::IsCacheableDevmode(d.data(), size, size));
    std::vector<uint8_t> damaged = d.bytes;
    damaged[size - 3] ^= 0x5A;  // inside the plug-in's block
    EXPECT_FALSE(devmodecache::IsCacheableDevmode(damaged.data(), size, size));
    EXPECT_TRUE(devmodecache::IsCacheableDevmode(d.data(), size, size));
    EXPECT_FALSE(devmodecache::IsCacheableDevmode(d.data(), size, size - 1));
}

class DevmodeCacheQueue : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_printer = AddQueue(u"CacheQueue", {});
        DevmodeMergeCache::SetTimeForTests(1'000'000);
    }
    void TearDown() override {
        DevmodeMergeCache::SetTimeForTests(0);
        DevmodeMergeCache::SetReadOnlyForTests(false);
        QueueFixture::TearDown();
    }
    plat::PrinterHandle m_printer = nullptr;
};

// Openings and device-settings reads repeated by a thread with nothing
// written since are answered from what it read; a write by another thread
// (its own registry connection, as another process's) is seen at once.
TEST_F(DevmodeCacheQueue, RepeatedOpeningsSeeOtherThreadsWrites) {
    const auto saveSettings = [&](int32_t value) {
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(4711), AttributeBytesIntegerValue(value, true));
        Printer printer(m_printer);
        ASSERT_TRUE(DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list));
    };
    saveSettings(2);
    SetInstallTime(m_printer, 5);
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    for (int i = 0; i < 2; ++i) {
        const ByteBuffer settings = devmodecache::ReadDeviceSettings(m_printer);
        Devmode1stLevelCache cache(m_printer, CKString(), &settings);
        cache.WriteDevmodeToCache(hash, d.data(), d.size());
    }
    const auto inOtherThread = [](auto&& work) { std::thread(work).join(); };
    inOtherThread([&] { SetInstallTime(m_printer, 6); });
    {
        const ByteBuffer settings = devmodecache::ReadDeviceSettings(m_printer);
        Devmode1stLevelCache cache(m_printer, CKString(), &settings);
        std::vector<uint8_t> out;
        EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));  // emptied by the change
        cache.WriteDevmodeToCache(hash, d.data(), d.size());
    }
    const ByteBuffer before = devmodecache::ReadDeviceSettings(m_printer);
    inOtherThread([&] { saveSettings(3); });
    const ByteBuffer after = devmodecache::ReadDeviceSettings(m_printer);
    EXPECT_FALSE(after == before);
    EXPECT_FALSE(after.empty());
    Devmode1stLevelCache cache(m_printer, CKString(), &after);
    std::vector<uint8_t> out;
    EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));  // new settings: emptied
}

// An opening under a stamp its caller's operation hands in repeats the
// thread's last one only under that same stamp: once another thread (its
// own registry connection, as another process's) changed a fingerprint,
// the next operation's opening validates again and the store is emptied.
TEST_F(DevmodeCacheQueue, OpeningsUnderAnOperationsStampFollowOtherThreadsWrites) {
    SetInstallTime(m_printer, 5);
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    const auto lookUp = [&] {
        const PrintDriver::OperationScope operation(m_printer);
        EXPECT_NE(operation.GetOpened().stamp, 0u);
        Devmode1stLevelCache cache(m_printer, CKString(), nullptr, operation.GetOpened().stamp);
        std::vector<uint8_t> out;
        const bool hit = cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out);
        if (!hit)
            cache.WriteDevmodeToCache(hash, d.data(), d.size());
        return hit;
    };
    EXPECT_FALSE(lookUp());
    EXPECT_TRUE(lookUp());
    EXPECT_TRUE(lookUp());  // the repeated opening
    std::thread([&] { SetInstallTime(m_printer, 6); }).join();
    EXPECT_FALSE(lookUp());  // validated anew: emptied by the change
    EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kFirstLevelDirtyFlag)));
    EXPECT_TRUE(lookUp());
}

TEST_F(DevmodeCacheQueue, FirstLevelFingerprintChangeMarksTheStoreDirty) {
    SetInstallTime(m_printer, 5);
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    {
        Devmode1stLevelCache first(m_printer);  // first construction: no flag
        EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kFirstLevelDirtyFlag)));
        first.WriteDevmodeToCache(hash, d.data(), d.size());
        std::vector<uint8_t> out;
        ASSERT_TRUE(first.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
        EXPECT_EQ(out, d.bytes);
        // Devmodes without persistent attributes are not stored.
        Devmode plain = devmodetest::MakeDevmode();
        first.WriteDevmodeToCache(77, plain.data(), plain.size());
        EXPECT_FALSE(first.TryToGetMergedDevmodeFrom1stLevelCache(77, out));
        EXPECT_TRUE(out.empty());
    }
    {
        Devmode1stLevelCache same(m_printer);
        EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kFirstLevelDirtyFlag)));
    }
    SetInstallTime(m_printer, 6);
    Devmode1stLevelCache changed(m_printer);
    EXPECT_EQ(PrinterKey(m_printer).GetLongValue(CKString(devmodecache::kFirstLevelDirtyFlag)), 1);
    std::vector<uint8_t> out;
    EXPECT_FALSE(changed.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));  // emptied
    EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kFirstLevelDirtyFlag)));  // read and deleted
    // A caller that holds the printer's name gets the same key, fingerprints
    // and dirty test.
    changed.WriteDevmodeToCache(hash, d.data(), d.size());
    SetInstallTime(m_printer, 7);
    CKString name;
    ASSERT_TRUE(Printer::GetPrinterName(m_printer, name));
    Devmode1stLevelCache named(m_printer, name);
    EXPECT_EQ(named.GetEntriesKeyName(), changed.GetEntriesKeyName());
    EXPECT_EQ(PrinterKey(m_printer).GetLongValue(CKString(devmodecache::kFirstLevelDirtyFlag)), 1);
    EXPECT_FALSE(named.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
    EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kFirstLevelDirtyFlag)));
}

TEST(DevmodeMergeCacheFormat, NamesAndSlotValues) {
    EXPECT_EQ(DevmodeMergeCache::FormatEntryName(0xAB, 0xCD), CKString(u"AB-CD"));
    EXPECT_EQ(DevmodeMergeCache::FormatEntryName(0, 0xCD), CKString(u"CD-CD"));
    EXPECT_EQ(DevmodeMergeCache::FormatSlotValue(7, 0xdeadbeef, 0x10), CKString(u"I00000007_Cdeadbeef_T00000010"));
    uint32_t a = 0, b = 0, c = 0;
    EXPECT_TRUE(DevmodeMergeCache::ParseSlotValue(CKString(u"I00000007_Cdeadbeef_T00000010"), a, b, c));
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 0xdeadbeefu);
    EXPECT_EQ(c, 0x10u);
    for (const char16_t* bad : {u"", u"I_C_T", u"X00000007_C1_T1", u"I7_Cxyz_T1", u"I99999999999_C1_T1"})
        EXPECT_FALSE(DevmodeMergeCache::ParseSlotValue(CKString(bad), a, b, c)) << CKString(bad).ToUtf8();
    for (const char16_t* bad : {u"AB", u"-CD", u"AB-", u"AB-CD-EF", u"G1-2"})
        EXPECT_FALSE(DevmodeMergeCache::ParseEntryName(CKString(bad), a, b)) << CKString(bad).ToUtf8();

    // The record: index, hash, time, devmode; the hash taken with its field 0.
    const uint8_t devmode[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> r = DevmodeMergeCache::BuildRecord(3, 0x11223344, devmode, sizeof devmode);
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(devmodetest::GetDword(r.data()), 3u);
    EXPECT_EQ(devmodetest::GetDword(r.data() + 8), 0x11223344u);
    const uint32_t stored = devmodetest::GetDword(r.data() + 4);
    EXPECT_EQ(DevmodeMergeCache::ComputeRecordHash(r.data(), r.size()), stored);
    std::vector<uint8_t> zeroed = r;
    devmodetest::PutDword(zeroed.data() + 4, 0);
    EXPECT_EQ(Hash32::GetHash32(zeroed.data(), zeroed.size()), stored);
}

TEST_F(DevmodeCacheQueue, MergeCacheRoundTripAndForgedRecords) {
    DevmodeMergeCache cache(m_printer);
    ASSERT_FALSE(cache.IsReadOnly());
    Devmode d = CacheableDevmode(3);
    EXPECT_EQ(cache.WriteDevmodeToCache(0x1234, 0x5678, d.data(), d.size()), 1);
    EXPECT_EQ(cache.WriteDevmodeToCache(0, 0, d.data(), d.size()), 0);  // hash 0: nothing
    std::vector<uint8_t> out;
    ASSERT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), out));
    EXPECT_EQ(out, d.bytes);
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x5678, d.size(), out));
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size() - 2, out));  // other size
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0, d.size(), out));

    // The slot file is the user's own, readable by nobody else.
    const std::string file = SimpleFile(cache.GetSlotFileName(false)).GetLinuxPath();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    RegistryKey entry = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE,
                                                       cache.GetEntriesKeyName() + u"\\1234-5678", plat::KEY_ALL_ACCESS);
    const CKString slot = entry.GetStringValue(CKString(u"1234-5678"));
    uint32_t index = 0, hash = 0, time = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseSlotValue(slot, index, hash, time));
    EXPECT_EQ(time, 1'000'000u);
    EXPECT_EQ(entry.GetStringValue(CKString(u"Created")), CKString(u"1000000"));
    EXPECT_EQ(entry.GetLongValue(CKString(u"Hits")), 1);

    // Forged index entries: another time, another hash, an index out of range.
    for (const CKString& forged : {DevmodeMergeCache::FormatSlotValue(index, hash, time + 1),
                                   DevmodeMergeCache::FormatSlotValue(index, hash ^ 1, time),
                                   DevmodeMergeCache::FormatSlotValue(30, hash, time)}) {
        entry.SetStringValue(CKString(u"1234-5678"), forged);
        EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), out)) << forged.ToUtf8();
        EXPECT_TRUE(out.empty());
    }
    entry.SetStringValue(CKString(u"1234-5678"), slot);
    ASSERT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), out));
    // A record changed in the file: its hash no longer matches.
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(index * (d.size() + 12) + 12 + plat::DevModeLayout::kCopies));
        f.put(char(9));
    }
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), out));

    // The dirty flag clears the cache.
    EXPECT_EQ(cache.WriteDevmodeToCache(0x1234, 0x5678, d.data(), d.size()), 1);
    ASSERT_TRUE(devmodecache::SetDirtyFlag(m_printer, CKString(), CKString(devmodecache::kSecondLevelDirtyFlag)));
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), out));
    RegistryKey gone;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(gone, plat::HKEY_LOCAL_MACHINE, cache.GetEntriesKeyName(), plat::KEY_READ));
}

TEST_F(DevmodeCacheQueue, MergeCacheSlotsPruneAndAge) {
    DevmodeMergeCache cache(m_printer);
    Devmode d = CacheableDevmode();
    // 30 entries, each used at its own time.
    for (uint32_t i = 0; i < 30; ++i) {
        DevmodeMergeCache::SetTimeForTests(1'000'000 + i);
        ASSERT_EQ(cache.WriteDevmodeToCache(0x100 + i, 0x200 + i, d.data(), d.size()), 1) << i;
    }
    // A conflicting entry (same first hash) replaces the old one.
    DevmodeMergeCache::SetTimeForTests(1'000'100);
    ASSERT_EQ(cache.WriteDevmodeToCache(0x100 + 29, 0x999, d.data(), d.size()), 1);
    RegistryKey entries = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, cache.GetEntriesKeyName(),
                                                         plat::KEY_ALL_ACCESS);
    std::vector<CKString> names;
    entries.EnumKeyNames(names);
    EXPECT_EQ(names.size(), 30u);
    // A 31st entry: pruned to 28 (the least recently used go), then written.
    ASSERT_EQ(cache.WriteDevmodeToCache(0x500, 0x600, d.data(), d.size()), 1);
    entries.EnumKeyNames(names);
    EXPECT_EQ(names.size(), 29u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x100, d.size(), out));  // oldest
    EXPECT_FALSE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x101, d.size(), out));
    EXPECT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x102, d.size(), out));
    EXPECT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(0x500, d.size(), out));

    // Seven days later (and one second) the entries created then are gone.
    DevmodeMergeCache::SetTimeForTests(1'000'000 + 604800 + 10);
    cache.PruneCache(28);
    entries.EnumKeyNames(names);
    ASSERT_EQ(names.size(), 21u);  // created at 1'000'010 and later: 19 of the first, the two written later
    for (const CKString& n : names) {
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(DevmodeMergeCache::ParseEntryName(n, a, b));
        EXPECT_TRUE(a >= 0x100 + 10) << n.ToUtf8();
    }
}

TEST_F(DevmodeCacheQueue, ReadOnlyProcessReadsButWritesNothing) {
    Devmode d = CacheableDevmode();
    {
        DevmodeMergeCache writer(m_printer);
        ASSERT_EQ(writer.WriteDevmodeToCache(0x42, 0x43, d.data(), d.size()), 1);
    }
    DevmodeMergeCache::SetReadOnlyForTests(true);
    DevmodeMergeCache reader(m_printer);
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_EQ(reader.WriteDevmodeToCache(0x44, 0x45, d.data(), d.size()), 0);
    std::vector<uint8_t> out;
    EXPECT_TRUE(reader.TryToGetAppIndependentMergedDevmodeFromCache(0x42, d.size(), out));
    EXPECT_FALSE(reader.TryToGetAppIndependentMergedDevmodeFromCache(0x44, d.size(), out));
    reader.ClearCache();
    EXPECT_TRUE(reader.TryToGetAppIndependentMergedDevmodeFromCache(0x42, d.size(), out));
}

TEST_F(DevmodeCacheQueue, MergeCacheInvalidatedWhenTheDriverChanges) {
    SetInstallTime(m_printer, 1);
    Devmode d = CacheableDevmode();
    {
        DevmodeMergeCache first(m_printer);
        EXPECT_FALSE(first.WasInvalidated());
        ASSERT_EQ(first.WriteDevmodeToCache(0x42, 0x43, d.data(), d.size()), 1);
    }
    SetInstallTime(m_printer, 2);
    DevmodeMergeCache after(m_printer);
    EXPECT_TRUE(after.WasInvalidated());
    std::vector<uint8_t> out;
    EXPECT_FALSE(after.TryToGetAppIndependentMergedDevmodeFromCache(0x42, d.size(), out));
}

TEST_F(DevmodeCacheQueue, ColourPermissionLostInvalidatesTheCaches) {
    const std::string group = [] {
        const struct group* g = ::getgrgid(::getegid());
        return std::string(g ? g->gr_name : "");
    }();
    ASSERT_FALSE(group.empty());
    const auto restrictTo = [&](int32_t restriction, const std::string& groups) {
        Printer printer(m_printer, false);
        DeviceSettingsManager manager(printer);
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(658),
                               AttributeBytesOptionValue(AttributeBytesValueId(restriction), true));
        list.AddAttributeBytes(AttributeBytesFeatureId(659),
                               AttributeBytesStringValue(CKString::FromUtf8(groups), true));
        ASSERT_TRUE(manager.SaveUpdatedDeviceSettingsFromDataModel(list));
    };
    DevmodeMergeCache cache(m_printer);
    RegistryKey mergeKey = RegistryKey::CreateRegistryKey(
        plat::HKEY_LOCAL_MACHINE, cache.GetEntriesKeyName().Left(cache.GetEntriesKeyName().ReverseFind(u'\\')),
        plat::KEY_ALL_ACCESS);
    const CKString membership(u"LastGroupMembership");
    restrictTo(9466, group);
    DevmodeMergeCache::RefreshColorPermission(m_printer);
    EXPECT_EQ(mergeKey.GetLongValue(membership, -1), 1);
    EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(CKString(devmodecache::kSecondLevelDirtyFlag)));
    // Another restriction option: nothing is looked at.
    restrictTo(9465, "no-such-group-here");
    DevmodeMergeCache::RefreshColorPermission(m_printer);
    EXPECT_EQ(mergeKey.GetLongValue(membership, -1), 1);
    // The user left the group (the group is another one now): invalidated.
    restrictTo(9466, group == "root" ? "daemon" : "root");
    DevmodeMergeCache::RefreshColorPermission(m_printer);
    EXPECT_EQ(mergeKey.GetLongValue(membership, -1), 0);
    EXPECT_EQ(PrinterKey(m_printer).GetLongValue(CKString(devmodecache::kSecondLevelDirtyFlag)), 1);
    // Each change of the settings is read as it comes, back to the first.
    restrictTo(9465, group);
    DevmodeMergeCache::RefreshColorPermission(m_printer);
    EXPECT_EQ(mergeKey.GetLongValue(membership, -1), 0);
    restrictTo(9466, group);
    for (int i = 0; i < 2; ++i) {
        DevmodeMergeCache::RefreshColorPermission(m_printer);
        EXPECT_EQ(mergeKey.GetLongValue(membership, -1), 1) << i;
    }
}

// The first-level dirty flag set by another thread (its own registry
// connection, as another process's) after repeated hits empties the store at
// the next lookup; the flag test alone sees it too, and deletes it.
TEST_F(DevmodeCacheQueue, DirtyFlagSetElsewhereAfterRepeatedHitsIsSeen) {
    SetInstallTime(m_printer, 5);
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    CKString name;
    ASSERT_TRUE(Printer::GetPrinterName(m_printer, name));
    const CKString flag(devmodecache::kFirstLevelDirtyFlag);
    const auto inOtherThread = [](auto&& work) { std::thread(work).join(); };
    std::vector<uint8_t> out;
    for (int i = 0; i < 3; ++i) {
        Devmode1stLevelCache cache(m_printer, name);
        if (i == 0)
            cache.WriteDevmodeToCache(hash, d.data(), d.size());
        ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out)) << i;
        EXPECT_EQ(out, d.bytes);
    }
    inOtherThread([&] { EXPECT_TRUE(devmodecache::SetDirtyFlag(m_printer, name, flag)); });
    {
        Devmode1stLevelCache cache(m_printer, name);
        EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
        EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(flag));  // read and deleted
    }
    for (bool withKey : {false, true}) {
        RegistryKey key = PrinterKey(m_printer);
        RegistryKey* given = withKey ? &key : nullptr;
        EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, given)) << withKey;
        EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, given)) << withKey;
        inOtherThread([&] { EXPECT_TRUE(devmodecache::SetDirtyFlag(m_printer, name, flag)); });
        EXPECT_TRUE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, given)) << withKey;
        EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, given)) << withKey;
        // Another flag of the same key is its own question.
        inOtherThread([&] {
            EXPECT_TRUE(devmodecache::SetDirtyFlag(m_printer, name, CKString(devmodecache::kSecondLevelDirtyFlag)));
        });
        EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, given)) << withKey;
        EXPECT_TRUE(devmodecache::TestAndClearDirtyFlag(m_printer, name, CKString(devmodecache::kSecondLevelDirtyFlag),
                                                        given))
            << withKey;
    }
}

// An opening that repeats the thread's last one hands its stamp to its
// first lookup alone: a flag this very thread sets after that lookup is
// seen by the object's next one, and by the next opening's.
TEST_F(DevmodeCacheQueue, OnlyTheFirstLookupOfAnOpeningUsesItsStamp) {
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    CKString name;
    ASSERT_TRUE(Printer::GetPrinterName(m_printer, name));
    const CKString flag(devmodecache::kFirstLevelDirtyFlag);
    std::vector<uint8_t> out;
    for (bool again : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            Devmode1stLevelCache cache(m_printer, name);
            if (i == 0)
                cache.WriteDevmodeToCache(hash, d.data(), d.size());
            ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out)) << again << i;
        }
        Devmode1stLevelCache cache(m_printer, name);
        ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out)) << again;
        ASSERT_TRUE(devmodecache::SetDirtyFlag(m_printer, name, flag));
        if (again) {
            Devmode1stLevelCache next(m_printer, name);
            EXPECT_FALSE(next.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
        } else {
            EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
        }
        EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(flag)) << again;  // read and deleted
    }
}

// A queue this user never marked has no key of the user's yet: lookups
// repeated on it find no flag and keep finding none, and the flag set by
// another thread (which makes the key) is seen at the very next test, on
// the same handle and on no other printer's.
TEST_F(DevmodeCacheQueue, DirtyFlagOnAQueueWithoutTheUsersKeyIsSeenOnceSet) {
    plat::PrinterHandle other = AddQueue(u"OtherCacheQueue", {});
    CKString name, otherName;
    ASSERT_TRUE(Printer::GetPrinterName(m_printer, name));
    ASSERT_TRUE(Printer::GetPrinterName(other, otherName));
    plat::HKEY root = plat::kNullKey;
    CKString path;
    ASSERT_TRUE(User::GetCurrentUsersRegKeyNameForPrinter(m_printer, name, root, path));
    RegistryKey probe;
    ASSERT_FALSE(RegistryKey::OpenRegistryKey(probe, root, path, plat::KEY_READ)) << "the user's key exists already";
    const CKString flag(devmodecache::kFirstLevelDirtyFlag);
    const auto inOtherThread = [](auto&& work) { std::thread(work).join(); };
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, nullptr)) << i;
    inOtherThread([&] { EXPECT_TRUE(devmodecache::SetDirtyFlag(m_printer, name, flag)); });
    EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(other, otherName, flag, nullptr));
    EXPECT_TRUE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, nullptr));
    EXPECT_FALSE(devmodecache::TestAndClearDirtyFlag(m_printer, name, flag, nullptr));
    EXPECT_FALSE(PrinterKey(m_printer).DoesValueExist(flag));  // read and deleted

    // The same through a store whose entries the flag empties.
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    std::vector<uint8_t> out;
    for (int i = 0; i < 3; ++i) {
        Devmode1stLevelCache cache(other, otherName);
        if (i == 0)
            cache.WriteDevmodeToCache(hash, d.data(), d.size());
        ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out)) << i;
    }
    inOtherThread([&] { EXPECT_TRUE(devmodecache::SetDirtyFlag(other, otherName, flag)); });
    Devmode1stLevelCache cache(other, otherName);
    EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
}

// What a thread keeps of its openings answers for one open handle of one
// printer only: another printer's opening, and one on a handle closed since,
// never get the first printer's devmode.
TEST_F(DevmodeCacheQueue, RepeatedHitsNeverServeAnotherPrinterOrAClosedHandle) {
    plat::PrinterHandle other = AddQueue(u"OtherCacheQueue", {});
    plat::PrinterHandle second = nullptr;
    ASSERT_EQ(plat::OpenPrinter(u"CacheQueue", &second, nullptr), plat::ERROR_SUCCESS);
    Devmode d = CacheableDevmode();
    const uint32_t hash = devmodecache::ComputeDevmodeHash(d.data(), d.size());
    std::vector<uint8_t> out;
    for (int i = 0; i < 3; ++i) {
        Devmode1stLevelCache cache(second);
        if (i == 0)
            cache.WriteDevmodeToCache(hash, d.data(), d.size());
        ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out)) << i;
    }
    {
        Devmode1stLevelCache cache(other);
        EXPECT_FALSE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
        EXPECT_TRUE(out.empty());
    }
    {
        Devmode1stLevelCache cache(second);
        EXPECT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));  // the first printer's again
    }
    ASSERT_EQ(plat::ClosePrinter(second), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::GetPrinterHandleAccess(second), 0u);
    Devmode1stLevelCache closed(second);
    EXPECT_FALSE(closed.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
    EXPECT_TRUE(closed.GetEntriesKeyName().IsEmpty());
    // The queue's own handle still finds it.
    Devmode1stLevelCache own(m_printer);
    EXPECT_TRUE(own.TryToGetMergedDevmodeFrom1stLevelCache(hash, out));
    EXPECT_EQ(out, d.bytes);
}

// A taker learns whether the entry's bytes passed the cacheable check when
// they were stored (a replaced entry's own answer), and the plug-in copies
// only such an entry, of the output's size.
TEST(DevmodeInMemoryCache, TakeHandsTheStoredCacheableCheck) {
    DevmodeInMemoryCache& cache = DevmodeInMemoryCache::GetInstance();
    const CKString key(u"take-test");
    cache.Clear(key);
    Devmode good = CacheableDevmode();
    Devmode plain = devmodetest::MakeDevmode();  // no persistent attributes
    struct Case {
        Devmode* stored;
        size_t size;
        bool cacheable;
    };
    for (Case c : {Case{&good, good.size(), true}, Case{&plain, plain.size(), false},
                   Case{&good, good.size() - 1, false}, Case{&good, good.size(), true}}) {
        cache.Store(nullptr, key, 42, c.stored->data(), c.size);  // the same entry replaced each time
        bool seen = !c.cacheable;
        size_t taken = 0;
        ASSERT_TRUE(cache.Take(nullptr, key, 42, [&](const std::vector<uint8_t>& bytes, bool cacheable) {
            seen = cacheable;
            taken = bytes.size();
            return true;
        }));
        EXPECT_EQ(seen, c.cacheable) << c.size;
        EXPECT_EQ(taken, c.size);
        Devmode target = devmodetest::MakeDevmode();
        const std::vector<uint8_t> before = target.bytes;
        std::vector<uint8_t> bytes(c.stored->data(), c.stored->data() + c.size);
        EXPECT_EQ(KovraUI::CopyCachedDevmode(bytes, seen, target.data(), target.size()),
                  c.cacheable && c.size == target.size())
            << c.size;
        if (!c.cacheable) {
            EXPECT_EQ(target.bytes, before);
        }
    }
    EXPECT_FALSE(cache.Take(nullptr, key, 43, [](const std::vector<uint8_t>&, bool) { return true; }));
    cache.Clear(key);
}
