/*
 * Stores values through DataCache in a private registry store and reads them back, both through
 * the cache and straight from the registry. A stored value is the payload, raw or compressed,
 * followed by a 12-byte trailer: an 8-byte write time that also carries the compressed flag, then
 * a 4-byte CRC seeded by the cache's current CRC. Tests damage or replace stored bytes behind the
 * cache's back and expect a damaged value to read as absent. The fixture pins the clock so
 * trailers are predictable, and clears the static hooks afterwards. One test starts a child
 * process that writes into its parent's store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/tests/ChildProcess.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/RegistryKey.h"

using namespace plat;

namespace {

// This value must not contain the compressed flag's bit, since the tests mask that bit off and
// expect exactly this time back. The golden file holds it too.
constexpr uint64_t kFixedTime = 0x01D9A1B2C3D4E5F6ull;
constexpr uint32_t kSeed = 0x12345678u;
const char16_t* const kPrinter = u"\\\\server\\Office Printer";  // a connection name
// Each backslash of the printer name becomes a backtick, because a backslash separates levels in a
// registry path and the name has to stay one level.
const char16_t* const kPrinterKey = u"``server`Office Printer";

uint64_t FixedClock() { return kFixedTime; }

bool HandleToName(void* handle, CKString& name) {
    // One handle value is known, and another one makes the resolver fail, which lets a test cover
    // both outcomes.
    if (handle != reinterpret_cast<void*>(0x1234))
        return false;
    name = kPrinter;
    return true;
}

bool DriverIdentity(const CKString&, ByteBuffer& identity) {
    identity = ByteBuffer(CKString(u"Kovra driver 5.0.1"));
    return true;
}

ByteBuffer ReadFixture(const char* name) {
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    // A fixture that can't be opened yields an empty buffer, so the test that uses it asserts the
    // size before it compares bytes.
    return ByteBuffer(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

ByteBuffer Pattern(size_t size, bool compressible) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(7);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? uint8_t(i % 4) : uint8_t(random());
    return ByteBuffer(std::move(bytes));
}

class DataCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is set up before a test builds any cache, so the registry calls go to a store
        // that belongs to this test.
        m_root.emplace();
        DataCache::SetClock(&FixedClock);
    }
    void TearDown() override {
        // The hooks are static and would outlive the test object; left in place, they would change
        // the time, names or CRC seen by the next test.
        DataCache::SetClock(nullptr);
        DataCache::SetPrinterNameResolver(nullptr);
        DataCache::SetDriverIdentityResolver(nullptr);
        m_root.reset();
    }

    // The stored bytes of a value, straight from the registry.
    static ByteBuffer Stored(const DataCache& cache, const CKString& name) {
        RegistryKey key;
        // A key that can't be opened looks the same as a missing value: both callers see an empty
        // buffer.
        if (!RegistryKey::OpenRegistryKey(key, cache.GetHKEY(), cache.GetKeyPath(), KEY_READ))
            return ByteBuffer();
        return key.GetBytesValue(name);
    }
    static void Overwrite(const DataCache& cache, const CKString& name, const ByteBuffer& bytes) {
        // Writes the bytes as given, without building a trailer, so a test can plant a value that
        // the cache itself would not write.
        RegistryKey key = RegistryKey::CreateRegistryKey(cache.GetHKEY(), cache.GetKeyPath(), KEY_WRITE);
        key.SetBytesValue(name, bytes);
    }

    std::optional<ScopedKovraRoot> m_root;
};

TEST_F(DataCacheTest, StoresPayloadWithGoldenTrailer) {
    DataCache cache(kPrinter, CKString(u"PrinterPorts\\IP_10.0.0.1"), kSeed, false);
    EXPECT_EQ(cache.GetHKEY(), HKEY_CURRENT_USER);
    EXPECT_EQ(cache.GetKeyPath(),
              CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") + kPrinterKey + u"\\PrinterPorts\\IP_10.0.0.1");
    EXPECT_EQ(cache.GetCurrentCRC(), kSeed);  // no driver identity: the seed alone

    ASSERT_TRUE(cache.SetCachedValue(u"KTest", ByteBuffer(std::vector<uint8_t>{'K', 'o', 'v', 'r', 'a', ' ', 'c',
                                                                                'a', 'c', 'h', 'e'})));
    const ByteBuffer golden = ReadFixture("datacache_golden_small.bin");
    // 11 payload bytes plus the 8-byte time and 4-byte CRC make 23. The fixture therefore depends
    // on the fixed time and seed above, and changing either one breaks this comparison.
    ASSERT_EQ(golden.size(), 11u + 12u);
    EXPECT_EQ(Stored(cache, u"KTest"), golden);

    ByteBuffer out;
    uint64_t time = 0;
    EXPECT_TRUE(cache.GetCachedBytesValue(u"KTest", out, &time));
    EXPECT_EQ(out.size(), 11u);
    EXPECT_EQ(time, kFixedTime);
    EXPECT_TRUE(cache.DoesCacheExist(u"KTest"));

    // A value written by hand with the golden bytes reads back the same.
    Overwrite(cache, u"KByHand", golden);
    EXPECT_TRUE(cache.GetCachedBytesValue(u"KByHand", out));
    // The trailer is checked and removed on reading, so just the first 11 bytes come back.
    EXPECT_EQ(out, ByteBuffer(golden.data(), 11));
}

TEST_F(DataCacheTest, CompressesOnlyLongPayloadsThatShrink) {
    DataCache cache(kPrinter, kSeed, false);
    struct Case {
        size_t size;
        bool compressible;
        bool storeUncompressed;
        bool expectCompressed;
    };
    const Case cases[] = {
        {256, true, false, false},   // at the threshold: never
        {257, true, false, true},    // over it and shrinks
        {4000, true, false, true},
        {4000, false, false, false},  // does not shrink
        {4000, true, true, false},    // caller keeps it raw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const ByteBuffer payload = Pattern(c.size, c.compressible);
        // The cases share one value name, so each write also has to replace the previous case's
        // form, raw over compressed and the reverse.
        ASSERT_TRUE(cache.SetCachedValue(u"KBlock", payload, c.storeUncompressed));
        const ByteBuffer stored = Stored(cache, u"KBlock");
        ASSERT_GT(stored.size(), DataCache::kTrailerSize);
        // The trailer is located from the end, because the payload's stored length is not recorded
        // separately. With 257 raw bytes it would start at offset 257.
        ByteBufferReader trailer(stored.data() + stored.size() - 12, 12);
        const uint64_t timeField = trailer.readQword();
        const uint32_t crc = trailer.readDword();
        const size_t payloadSize = stored.size() - 12;
        EXPECT_EQ((timeField & DataCache::kCompressedFlag) != 0, c.expectCompressed);
        // The flag shares the time field, so it must be masked off before the time can be
        // compared.
        EXPECT_EQ(timeField & ~DataCache::kCompressedFlag, kFixedTime);
        EXPECT_EQ(crc, Crc32::GetCrc(stored.data(), payloadSize, kSeed));  // over the payload as stored
        if (c.expectCompressed) {
            ByteBuffer expected;
            CabCompressedBuffer::CompressBuffer(payload.data(), payload.size(), expected);
            EXPECT_EQ(ByteBuffer(stored.data(), payloadSize), expected);
        } else {
            EXPECT_EQ(ByteBuffer(stored.data(), payloadSize), payload);
        }
        ByteBuffer out;
        EXPECT_TRUE(cache.GetCachedBytesValue(u"KBlock", out));
        EXPECT_EQ(out, payload);
    }
}

TEST_F(DataCacheTest, CrcIsSeededByTheDriverCrc) {
    const ByteBuffer payload = Pattern(40, true);
    DataCache plain(kPrinter, kSeed, false);
    ASSERT_TRUE(plain.SetCachedValue(u"KValue", payload));

    // Another seed, or another installed driver, sees nothing.
    ByteBuffer out;
    // Same printer and value name, so this cache finds the same stored bytes; the seed one higher
    // makes the CRC check fail and the value count as absent.
    DataCache otherSeed(kPrinter, kSeed + 1, false);
    EXPECT_FALSE(otherSeed.GetCachedBytesValue(u"KValue", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(otherSeed.DoesCacheExist(u"KValue"));

    // The resolver is installed before the next cache is built, so that cache's CRC includes the
    // driver identity.
    DataCache::SetDriverIdentityResolver(&DriverIdentity);
    DataCache withDriver(kPrinter, kSeed, false);
    const ByteBuffer identity(CKString(u"Kovra driver 5.0.1"));
    // The identity is hashed first, starting from the seed, and the result then seeds each
    // payload's CRC. The stored CRC thus equals one CRC run over identity plus payload.
    EXPECT_EQ(withDriver.GetCurrentCRC(), Crc32::GetCrc(identity.data(), identity.size(), kSeed));
    EXPECT_FALSE(withDriver.GetCachedBytesValue(u"KValue", out));

    // This replaces the value written by the first cache, since the driver identity changes the
    // CRC but not the key path.
    ASSERT_TRUE(withDriver.SetCachedValue(u"KValue", payload));
    const ByteBuffer stored = Stored(withDriver, u"KValue");
    ByteBufferReader trailer(stored.data() + stored.size() - 4, 4);
    EXPECT_EQ(trailer.readDword(), Crc32::GetCrc(payload.data(), payload.size(), withDriver.GetCurrentCRC()));
    EXPECT_TRUE(withDriver.GetCachedBytesValue(u"KValue", out));
    EXPECT_EQ(out, payload);
}

TEST_F(DataCacheTest, DamagedValuesReadAsAbsent) {
    DataCache cache(kPrinter, kSeed, false);
    const ByteBuffer raw = Pattern(40, true);
    const ByteBuffer packed = Pattern(2000, true);
    ASSERT_TRUE(cache.SetCachedValue(u"KRaw", raw));
    ASSERT_TRUE(cache.SetCachedValue(u"KPacked", packed));

    for (const char16_t* name : {u"KRaw", u"KPacked"}) {
        const ByteBuffer good = Stored(cache, name);
        // Every payload and CRC byte, flipped one at a time.
        for (size_t i = 0; i < good.size(); ++i) {
            // For the raw value of 40 + 12 bytes this skips offsets 40 to 47, so the flips cover 0
            // to 39 and the CRC at 48 to 51.
            if (i >= good.size() - 12 && i < good.size() - 4)
                continue;  // the write time is not covered
            ByteBuffer bad = good;
            bad.getLpbyte()[i] ^= 0x20;
            Overwrite(cache, name, bad);
            // The buffer starts with one byte so that the check below proves a failed read clears
            // it.
            ByteBuffer out(std::vector<uint8_t>{1});
            ASSERT_FALSE(cache.GetCachedBytesValue(name, out)) << "byte " << i;
            EXPECT_TRUE(out.empty());
        }
        // Putting the good bytes back must make the value readable again: an earlier refusal may
        // not stick.
        Overwrite(cache, name, good);
        EXPECT_TRUE(cache.DoesCacheExist(name));
    }

    // Too short, empty payload, another type.
    ByteBuffer out;
    // Twelve bytes are exactly one trailer, which leaves no payload.
    Overwrite(cache, u"KShort", ByteBuffer(std::vector<uint8_t>(12, 0)));
    EXPECT_FALSE(cache.GetCachedBytesValue(u"KShort", out));
    RegistryKey key = RegistryKey::CreateRegistryKey(cache.GetHKEY(), cache.GetKeyPath(), KEY_WRITE);
    // A string value under the cache's key is not the cache's binary type; the byte read reports a
    // miss and the number read falls back to its default.
    key.SetStringValue(u"KString", u"not a cache value at all");
    EXPECT_FALSE(cache.GetCachedBytesValue(u"KString", out));
    EXPECT_EQ(cache.GetCachedLongValue(u"KString", -1), -1);

    // A compressed payload that fails to expand, with a CRC that matches it.
    ByteBuffer broken(std::vector<uint8_t>(300, 0xAB));
    ByteBufferWriter w(broken);
    w.writeQword(kFixedTime | DataCache::kCompressedFlag);
    // The CRC is taken over the first 300 bytes alone, after the time has been appended, so the
    // buffer's size can't be used as the length here.
    w.writeDword(Crc32::GetCrc(broken.data(), 300, kSeed));
    Overwrite(cache, u"KBroken", broken);
    EXPECT_FALSE(cache.GetCachedBytesValue(u"KBroken", out));
    EXPECT_FALSE(cache.DoesCacheExist(u"KBroken"));
}

TEST_F(DataCacheTest, AValueReadAgainIsSeenAsStoredNow) {
    // Compressed payloads are decoded once while their stored bytes stay the
    // same: another writer's value, or a damaged one, must still be seen.
    DataCache cache(kPrinter, kSeed, false);
    const ByteBuffer first = Pattern(3000, true);
    // The two payloads have equal length and differ in one bit of byte 1500, so neither size nor
    // time can tell them apart.
    ByteBuffer second = first;
    second.getLpbyte()[1500] ^= 1;
    ASSERT_TRUE(cache.SetCachedValue(u"KPacked", first));
    const ByteBuffer good = Stored(cache, u"KPacked");
    ByteBuffer out;
    ASSERT_TRUE(cache.GetCachedBytesValue(u"KPacked", out));
    ASSERT_EQ(out, first);

    // Another process writes other bytes, at the same time stamp.
    Overwrite(cache, u"KPacked", DataCache::EncodeValue(second, cache.GetCurrentCRC(), kFixedTime, false));
    ASSERT_TRUE(cache.GetCachedBytesValue(u"KPacked", out));
    EXPECT_EQ(out, second);

    // The first value back, then damaged in its payload only (its CRC
    // field still that of the good bytes).
    Overwrite(cache, u"KPacked", good);
    ASSERT_TRUE(cache.GetCachedBytesValue(u"KPacked", out));
    EXPECT_EQ(out, first);
    ByteBuffer bad = good;
    // The damaged byte lies in the payload, so a check that compared trailers alone would take
    // this value for the one decoded before.
    bad.getLpbyte()[good.size() / 3] ^= 0x20;
    Overwrite(cache, u"KPacked", bad);
    EXPECT_FALSE(cache.GetCachedBytesValue(u"KPacked", out));
    EXPECT_FALSE(cache.DoesCacheExist(u"KPacked"));

    // Another driver build reads the good bytes as absent, even once decoded.
    Overwrite(cache, u"KPacked", good);
    // The seed differs, so the same stored bytes fail this cache's CRC check although another
    // cache has just decoded them.
    const DataCache otherBuild(kPrinter, kSeed + 1, false);
    EXPECT_FALSE(otherBuild.GetCachedBytesValue(u"KPacked", out));
    uint64_t time = 0;
    ASSERT_TRUE(cache.GetCachedBytesValue(u"KPacked", out, &time));
    EXPECT_EQ(time, kFixedTime);
}

// A thread answers a value it read again while nothing was written; a write
// by another thread or process (a value changed, deleted or added) is seen
// by its next read, and an answer never serves another printer, key path or
// driver build.
TEST_F(DataCacheTest, ReadsFollowOtherThreadsAndProcessesWrites) {
    DataCache cache(kPrinter, kSeed, false);
    // Each of these three caches differs from the first in a single respect: printer, key path or
    // seed.
    const DataCache otherPrinter(u"Other Printer", kSeed, false);
    const DataCache otherPath(kPrinter, u"Port", kSeed, false);
    const DataCache otherBuild(kPrinter, kSeed + 1, false);
    const ByteBuffer x = Pattern(40, false), y = Pattern(41, false), z = Pattern(42, false);
    // Gives the value or nullopt for a miss, so a single comparison covers both content and
    // presence. A hit must also carry the fixed time.
    auto seen = [&](const DataCache& reader) {
        ByteBuffer out;
        uint64_t time = 0;
        if (!reader.GetCachedBytesValue(u"KValue", out, &time))
            return std::optional<ByteBuffer>();
        EXPECT_EQ(time, kFixedTime);
        return std::optional<ByteBuffer>(out);
    };
    // The join makes sure the write is complete before the next read, and the separate thread
    // means the reading thread did not make the write itself.
    auto inThread = [&](const std::function<void()>& write) {
        std::thread writer(write);
        writer.join();
    };
    ASSERT_TRUE(cache.SetCachedValue(u"KValue", x));
    // The second round repeats the reads with nothing written in between, for the hit as well as
    // for the three misses.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(seen(cache), x);
        EXPECT_EQ(seen(otherPrinter), std::nullopt);
        EXPECT_EQ(seen(otherPath), std::nullopt);
        EXPECT_EQ(seen(otherBuild), std::nullopt);
    }

    inThread([&] { DataCache(kPrinter, kSeed, false).SetCachedValue(u"KValue", y); });
    EXPECT_EQ(seen(cache), y);

    // The test name and the role must match the child test below; an exit status of 0 shows that
    // its write and its checks passed.
    const pid_t child = childprocess::Start("DataCacheChild.WritesAnotherValue", "write");
    ASSERT_GT(child, 0);
    ASSERT_EQ(childprocess::Wait(child), 0);
    // The child writes Pattern(42, false), which equals z because the pattern depends on size and
    // kind alone.
    EXPECT_EQ(seen(cache), z);

    inThread([&] { DataCache(kPrinter, kSeed, false).DeleteCache(u"KValue"); });
    EXPECT_EQ(seen(cache), std::nullopt);
    // Read twice on purpose: a miss that is answered again must still be a miss.
    EXPECT_EQ(seen(cache), std::nullopt);
    // This path was read as absent in the rounds above, so the new value must replace that answer,
    // while the cache without a port path stays empty.
    inThread([&] { DataCache(kPrinter, u"Port", kSeed, false).SetCachedValue(u"KValue", x); });
    EXPECT_EQ(seen(otherPath), x);
    EXPECT_EQ(seen(cache), std::nullopt);
}

// The other process of ReadsFollowOtherThreadsAndProcessesWrites (in the
// store its parent made).
TEST(DataCacheChild, WritesAnotherValue) {
    if (childprocess::Role() != "write")
        GTEST_SKIP() << "runs as a child process only";
    // No fixture runs here, so the child pins the clock itself; the parent's reads require the
    // fixed time in the trailer.
    DataCache::SetClock(&FixedClock);
    EXPECT_TRUE(DataCache(kPrinter, kSeed, false).SetCachedValue(u"KValue", Pattern(42, false)));
    DataCache::SetClock(nullptr);
}

TEST_F(DataCacheTest, NumbersStringsAndDeletion) {
    DataCache cache(kPrinter, CKString(u"PrinterPorts\\NO_PORT"), kSeed, false);
    // An empty payload is refused with false, not an exception, and no value is left in the
    // registry.
    EXPECT_FALSE(cache.SetCachedValue(u"KEmpty", ByteBuffer()));
    EXPECT_TRUE(Stored(cache, u"KEmpty").empty());

    ASSERT_TRUE(cache.SetCachedValue(u"KNumber", int32_t(-2)));
    // Numbers are stored as four bytes, low byte first; -2 in two's complement is 0xFFFFFFFE,
    // hence FE FF FF FF.
    EXPECT_EQ(ByteBuffer(Stored(cache, u"KNumber").data(), 4), ByteBuffer(std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    uint64_t time = 0;
    EXPECT_EQ(cache.GetCachedLongValue(u"KNumber", 5, &time), -2);
    EXPECT_EQ(time, kFixedTime);
    EXPECT_EQ(cache.GetCachedLongValue(u"KMissing", 5), 5);

    ASSERT_TRUE(cache.SetCachedValue(u"KText", CKString(u"Tray 2")));
    EXPECT_EQ(cache.GetCachedStringValue(u"KText"), CKString(u"Tray 2"));
    EXPECT_EQ(cache.GetCachedStringValue(u"KMissing", u"none"), CKString(u"none"));
    EXPECT_EQ(cache.GetCachedLongValue(u"KText", 5), 5);  // not 4 bytes

    cache.DeleteCache(u"KMissing");  // nothing to delete is fine
    cache.DeleteCache(u"KNumber");
    EXPECT_FALSE(cache.DoesCacheExist(u"KNumber"));
    EXPECT_TRUE(cache.DoesCacheExist(u"KText"));

    // deleteKey takes the cache's key, but not a key with sub-keys below it.
    DataCache parent(kPrinter, CKString(u"PrinterPorts"), kSeed, false);
    ASSERT_TRUE(parent.SetCachedValue(u"KTop", int32_t(1)));
    // This key still has the NO_PORT key of the first cache below it, so the value goes but the
    // key must stay.
    parent.DeleteCache(u"KTop", true);
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(*std::make_unique<RegistryKey>(), HKEY_CURRENT_USER, parent.GetKeyPath(),
                                             KEY_READ));
    // The key has no sub-keys, so this time the key itself is removed along with its value.
    cache.DeleteCache(u"KText", true);
    RegistryKey gone;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(gone, HKEY_CURRENT_USER, cache.GetKeyPath(), KEY_READ));
    cache.DeleteCache(u"KText", true);  // again: nothing there
}

TEST_F(DataCacheTest, HivesHandlesAndReadOnlyCaches) {
    DataCache machine(kPrinter, HKEY_LOCAL_MACHINE, CKString(u"PrinterPorts\\P"), kSeed);
    ASSERT_TRUE(machine.SetCachedValue(u"KNuggets", int32_t(9)));
    // A null hive selects the current user's. The key path is the same as above, so the miss below
    // comes from the hive alone.
    DataCache user(kPrinter, kNullKey, CKString(u"PrinterPorts\\P"), kSeed);
    EXPECT_EQ(user.GetHKEY(), HKEY_CURRENT_USER);
    EXPECT_FALSE(user.DoesCacheExist(u"KNuggets"));
    user.SetHKEY(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(user.GetCachedLongValue(u"KNuggets", 0), 9);
    EXPECT_THROW(user.SetHKEY(kNullKey), ExceptionDataCacheFailure);

    // With a hive argument, a final false makes the cache read-only. In the constructors without a
    // hive the final flag instead selects the low-integrity location, so the two are easy to mix
    // up.
    DataCache readOnly(kPrinter, HKEY_LOCAL_MACHINE, CKString(u"PrinterPorts\\P"), kSeed, false);
    EXPECT_EQ(readOnly.GetCachedLongValue(u"KNuggets", 0), 9);
    EXPECT_THROW(readOnly.SetCachedValue(u"KNuggets", int32_t(1)), ExceptionDataCacheFailure);
    EXPECT_THROW(readOnly.DeleteCache(u"KNuggets"), ExceptionDataCacheFailure);

    // Handles need the printer-name resolver.
    void* handle = reinterpret_cast<void*>(0x1234);
    // This must run before the resolver is installed, because a handle can't be turned into a
    // printer name until then.
    EXPECT_THROW(DataCache(handle, kSeed, false), ExceptionDataCacheFailure);
    DataCache::SetPrinterNameResolver(&HandleToName);
    DataCache byHandle(handle, HKEY_LOCAL_MACHINE, CKString(u"PrinterPorts\\P"), kSeed);
    EXPECT_EQ(byHandle.GetKeyPath(), machine.GetKeyPath());
    EXPECT_EQ(byHandle.GetCachedLongValue(u"KNuggets", 0), 9);
    // The resolver rejects this handle, and a cache without a printer name can't be built.
    EXPECT_THROW(DataCache(reinterpret_cast<void*>(0x99), kSeed, false), ExceptionDataCacheFailure);

    EXPECT_THROW(DataCache(CKString(), kSeed, false), ExceptionDataCacheFailure);
    // A key path may not begin with a backslash; the constructor adds the separator between
    // printer and path.
    EXPECT_THROW(DataCache(kPrinter, CKString(u"\\Bad"), kSeed, false), ExceptionDataCacheFailure);
}

TEST_F(DataCacheTest, LowIntegrityCacheLivesInTheSharedLowKey) {
    const uint32_t uid = 4242;
    const CKString lowBase(u"Software\\Kovra\\PrinterDriver\\V5.0\\Low");

    // An ordinary user can't make the "Low" key: writes fail.
    {
        // The identity applies to this block. The three blocks must keep their order: the refusal
        // needs the shared key to be missing, and the last block needs the one made by the
        // administrator.
        ScopedThreadIdentity user(uid);
        DataCache cache(kPrinter, CKString(u"PrinterPorts\\P"), kSeed, true);
        EXPECT_THROW(cache.SetCachedValue(u"KValue", int32_t(1)), ExceptionDataCacheFailure);
        // The same missing key is an exception for a write but a plain miss for a read.
        ByteBuffer out;
        EXPECT_FALSE(cache.GetCachedBytesValue(u"KValue", out));
    }

    // The administrator's first write makes it and opens it up.
    {
        ScopedThreadIdentity admin(0);
        DataCache cache(kPrinter, kSeed, true);
        ASSERT_TRUE(cache.SetCachedValue(u"KAdmin", int32_t(1)));
        RegistryKey low;
        ASSERT_TRUE(RegistryKey::OpenRegistryKey(low, HKEY_LOCAL_MACHINE, lowBase, KEY_READ));
        bool writable = false;
        ASSERT_EQ(RegIsKeyWritableByEveryone(low.GetHKEY(), writable), ERROR_SUCCESS);
        EXPECT_TRUE(writable);
    }

    // Now a user, even at low integrity, writes its own key below it.
    {
        // The second argument puts the thread at low integrity in addition to giving it the
        // ordinary user's id.
        ScopedThreadIdentity lowUser(uid, true);
        DataCache cache(kPrinter, CKString(u"PrinterPorts\\P"), kSeed, true);
        EXPECT_EQ(cache.GetHKEY(), HKEY_LOCAL_MACHINE);
        // The user's SID forms a level of its own, so users who share the "Low" key keep separate
        // values for the same printer.
        EXPECT_EQ(cache.GetKeyPath(), lowBase + u"\\" + CKString(GetUserSidString(uid).c_str()) + u"\\" + kPrinterKey +
                                          u"\\PrinterPorts\\P");
        ASSERT_TRUE(cache.SetCachedValue(u"KValue", Pattern(1000, true)));
        ByteBuffer out;
        EXPECT_TRUE(cache.GetCachedBytesValue(u"KValue", out));
        EXPECT_EQ(out, Pattern(1000, true));

        // The ordinary per-user cache is out of a low-integrity thread's reach.
        DataCache ordinary(kPrinter, kSeed, false);
        EXPECT_THROW(ordinary.SetCachedValue(u"KValue", int32_t(1)), ExceptionDataCacheFailure);
    }
}

TEST_F(DataCacheTest, ReadsAbsorbRegistryFailuresAndOtherOperationsRaise) {
    DataCache cache(kPrinter, kSeed, false);
    ASSERT_TRUE(cache.SetCachedValue(u"KValue", int32_t(3)));

    // A store that is no longer a registry: every call fails.
    const std::string store = GetRegistryStorePath();
    ResetRegistryForTests();
    // SQLite keeps its write-ahead log and shared memory in files with these suffixes; they go
    // too, so that old content can't be picked up from them.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((store + suffix).c_str());
    {
        std::ofstream junk(store, std::ios::binary | std::ios::trunc);
        junk << std::string(8192, 'x');
    }
    // The second reset makes the calls below open the junk file afresh.
    ResetRegistryForTests();

    ByteBuffer out(std::vector<uint8_t>{1});
    EXPECT_FALSE(cache.GetCachedBytesValue(u"KValue", out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(cache.GetCachedLongValue(u"KValue", -1), -1);
    // This call raises although it also just looks, because false would claim that the value is
    // absent when the store could not be read at all.
    EXPECT_THROW(cache.DoesCacheExist(u"KValue"), ExceptionDataCacheFailure);
    EXPECT_THROW(cache.SetCachedValue(u"KValue", int32_t(4)), ExceptionDataCacheFailure);
    EXPECT_THROW(cache.DeleteCache(u"KValue"), ExceptionDataCacheFailure);
}

}  // namespace
