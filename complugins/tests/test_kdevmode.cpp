// The private devmode block: locating, the byte format, parsing, writing, the
// attribute lists, the per-thread caches and the core driver's devmode calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "platform/com/PrintOem.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/win/WinError.h"
#include "toolbox/core/GlobalCaches.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devmodetest;
using plat::DevModeLayout;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A stored attribute 1: namespace 1 holds feature 10 = docValue, namespace 3
// holds feature 20 = capsValue.
ByteBuffer PersistentState(int32_t docValue, int32_t capsValue) {
    AttributeBytesRawList doc, caps;
    doc.AddAttributeBytes(AttributeBytesFeatureId(10), AttributeBytesIntegerValue(docValue, true));
    caps.AddAttributeBytes(AttributeBytesFeatureId(20), AttributeBytesIntegerValue(capsValue, true));
    return PersistentStateOf(doc, &caps);
}

int32_t IntegerOf(AttributeBytesIndexedList& list, int32_t feature) {
    struct Reader : AttributeBytesReader {
        AttributeBytesIndexedList* list;
        AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return *list; }
    } reader;
    reader.list = &list;
    bool found = false;
    int32_t value = reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found);
    return found ? value : -1;
}

void ClearThreadCaches() {
    UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().Clear();
    UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().Clear();
}

}  // namespace

// ---------------------------------------------------------------------------
// The byte format
// ---------------------------------------------------------------------------

TEST(KDevmodeFormat, GoldenHeaderEmptyMapAndOneEntry) {
    std::vector<uint8_t> block(KDevmode::kBlockSize, 0xEE);
    KDevmode::ClearOemDevmode(block.data());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 16),
              Bytes({0x44, 0x17, 0x00, 0x00, 0x31, 0x4E, 0x52, 0x4B, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x17, 0x00, 0x00}));
    for (size_t i = 16; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0) << i;

    // An empty map written: count 0 and the CRC of 5,896 zero bytes.
    Devmode d = MakeDevmode();
    KDevmode dm(d.data(), d.size(), false);
    ASSERT_TRUE(dm.HasOemBlock());
    dm.ClearAttributes();
    ASSERT_TRUE(dm.WriteAttributesToOemBlock(false));
    EXPECT_EQ(KDevmode::GetBlockCount(d.block()), 0);
    EXPECT_EQ(KDevmode::GetBlockCrc(d.block()), 0x26A238F4u);

    // One entry {6, 4 bytes 01 00 00 00}.
    ASSERT_TRUE(dm.SetDwordAttribute(KDM_ATTR_PRESENCE_FLAG, 1));
    EXPECT_EQ(KDevmode::GetBlockCount(d.block()), 1);
    EXPECT_EQ(std::vector<uint8_t>(d.block() + 62, d.block() + 70), Bytes({6, 0, 4, 0, 1, 0, 0, 0}));
    EXPECT_EQ(KDevmode::GetBlockCrc(d.block()), 0xC0A4831Eu);
    EXPECT_EQ(std::vector<uint8_t>(d.block(), d.block() + 12),
              Bytes({0x44, 0x17, 0, 0, 0x31, 0x4E, 0x52, 0x4B, 1, 0, 0, 0}));
}

TEST(KDevmodeFormat, WrittenBlockMatchesTheCommittedFixtureAndReadsBack) {
    Devmode d = MakeDevmode();
    {
        KDevmode dm(d.data(), d.size(), false);
        dm.SetAttributeFromString(KDM_ATTR_APPLICATION_NAME, CKString(u"excel.exe"));
        dm.SetAttribute(KDM_ATTR_ICM_METHOD, ByteBuffer(std::vector<uint8_t>{4, 0, 0, 0}));
        dm.SetAttribute(KDM_ATTR_PRESENCE_FLAG, ByteBuffer(std::vector<uint8_t>{1, 0, 0, 0}));
        dm.SetAttribute(KDM_ATTR_STORED_SETTINGS_HASH, ByteBuffer(std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
        ASSERT_TRUE(dm.WriteAttributesToOemBlock(true));
    }
    const std::vector<uint8_t> written(d.block(), d.block() + KDevmode::kBlockSize);
    const char* golden = "kdevmode_block_golden.bin";
    if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
        std::ofstream(std::string(KOVRA_TEST_DATA_DIR) + "/" + golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    EXPECT_EQ(written, ReadFixture(golden));

    KDevmode back(d.data(), d.size(), false);
    EXPECT_EQ(back.GetAttributeIds(), (std::vector<uint16_t>{2, 6, 12, 19}));
    CKString app;
    ASSERT_TRUE(back.GetStringAttribute(KDM_ATTR_APPLICATION_NAME, app));
    EXPECT_EQ(app, CKString(u"excel.exe"));
    uint32_t icm = 0;
    ASSERT_TRUE(back.GetDwordAttribute(KDM_ATTR_ICM_METHOD, icm));
    EXPECT_EQ(icm, 4u);
    EXPECT_EQ(back.GetStoredSettingsHash(), 0xA1B2C3D4u);
}

TEST(KDevmodeFormat, ParseKeepsTheFirstOfDuplicatesAndWritesAscending) {
    Devmode d = MakeDevmode();
    WriteRawEntries(d.block(), {{5, {'a'}}, {3, {'b', 'b'}}, {5, {'c'}}});
    KDevmode dm(d.data(), d.size(), false);
    ASSERT_NE(dm.GetAttribute(5), nullptr);
    EXPECT_EQ(dm.GetAttribute(5)->bytes(), Bytes({'a'}));
    EXPECT_EQ(dm.GetAttribute(3)->bytes(), Bytes({'b', 'b'}));
    dm.SetAttribute(4, ByteBuffer());
    ASSERT_TRUE(dm.WriteAttributesToOemBlock(true));
    EXPECT_EQ(KDevmode::GetBlockCount(d.block()), 3);
    EXPECT_EQ(std::vector<uint8_t>(d.block() + 62, d.block() + 62 + 15),
              Bytes({3, 0, 2, 0, 'b', 'b', 4, 0, 0, 0, 5, 0, 1, 0, 'a'}));
    EXPECT_EQ(KDevmode::GetBlockCrc(d.block()), KDevmode::ComputeBlockCrc(d.block()));
}

// ---------------------------------------------------------------------------
// Locating the block: the checked reader over (bytes, length)
// ---------------------------------------------------------------------------

TEST(KDevmodeLocate, CandidatesAndTheirChecks) {
    struct Case {
        const char* name;
        Core core;
        void (*edit)(Devmode&);
        size_t shortenBy;
        bool found;
    };
    const Case cases[] = {
        {"unidrv word at private offset 8", Core::Unidrv, [](Devmode&) {}, 0, true},
        {"postscript word at private offset 114", Core::PostScript, [](Devmode&) {}, 0, true},
        {"wrong signature", Core::Unidrv, [](Devmode& d) { d.block()[4] ^= 1; }, 0, false},
        {"wrong size word", Core::Unidrv, [](Devmode& d) { PutDword(d.block(), 5955); }, 0, false},
        {"block ends beyond dmDriverExtra", Core::Unidrv,
         [](Devmode& d) { PutWord(d.data() + DevModeLayout::kDriverExtra, uint16_t(d.size() - 220 - 1)); }, 0, false},
        {"dmSize below 220", Core::Unidrv, [](Devmode& d) { PutWord(d.data() + DevModeLayout::kSize, 218); }, 0,
         false},
        {"dmSize + dmDriverExtra past the bytes given", Core::Unidrv, [](Devmode&) {}, 1, false},
        {"candidate word 0", Core::Unidrv, [](Devmode& d) { PutWord(d.data() + 220 + 8, 0); }, 0, false},
    };
    for (const Case& c : cases) {
        Devmode d = MakeDevmode(c.core);
        c.edit(d);
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(d.data(), d.size() - c.shortenBy);
        EXPECT_EQ(block != nullptr, c.found) << c.name;
        if (block) {
            EXPECT_EQ(block, d.block()) << c.name;
        }
    }
    EXPECT_THROW(KDevmode::GetOemDevmodeFromDevmode(nullptr, 0), ExceptionInvalidArgumentNullPointer);
    EXPECT_THROW(KDevmode(nullptr, 0, false), ExceptionInvalidArgumentNullPointer);
}

TEST(KDevmodeLocate, PostScriptCandidateIsTriedFirst) {
    // Both words point at valid blocks; the word at 114 wins.
    Devmode d = MakeDevmode(Core::Unidrv, 200, KDevmode::kBlockSize + 100);
    uint8_t* priv = d.data() + 220;
    const uint16_t second = 200 + KDevmode::kBlockSize + 50;
    PutWord(priv + 114, second);
    KDevmode::ClearOemDevmode(priv + second);
    EXPECT_EQ(KDevmode::GetOemDevmodeFromDevmode(d.data(), d.size()), priv + second);
    // A word at 114 that is only read when dmDriverExtra > 116: a devmode
    // whose private part is exactly 116 bytes has neither.
    std::vector<uint8_t> small(220 + 116, 0);
    plat::DevModeView::InitializeFullSize(small.data(), 116);
    PutWord(small.data() + 220 + 114, 1);
    PutWord(small.data() + 220 + 8, 1);
    EXPECT_EQ(KDevmode::GetOemDevmodeFromDevmode(small.data(), small.size()), nullptr);
}

// ---------------------------------------------------------------------------
// Loading and parsing
// ---------------------------------------------------------------------------

TEST(KDevmodeParse, EmptyDamagedAndOverrunningBlocksReadAsEmpty) {
    // Empty (CRC 0, count 0): attaches, loads as false, reads as absent.
    Devmode empty = MakeDevmode();
    KDevmode dm;
    EXPECT_FALSE(dm.LoadFromDevmode(empty.data(), empty.size(), true));
    EXPECT_TRUE(dm.HasOemBlock());
    EXPECT_FALSE(dm.HasAttribute(6));
    EXPECT_EQ(dm.GetStoredSettingsHash(), 0u);

    struct Case {
        const char* name;
        void (*damage)(uint8_t* block);
    };
    const Case cases[] = {
        {"wrong CRC", [](uint8_t* b) { b[62 + 4] ^= 0xFF; }},
        {"count past the entries", [](uint8_t* b) {
             PutWord(b + 60, 3000);
             PutDword(b + 56, KDevmode::ComputeBlockCrc(b));
         }},
        {"value past the block", [](uint8_t* b) {
             PutWord(b + 62 + 8 + 2, 6000);
             PutDword(b + 56, KDevmode::ComputeBlockCrc(b));
         }},
        {"CRC 0 with a count", [](uint8_t* b) { PutDword(b + 56, 0); }},
    };
    for (const Case& c : cases) {
        Devmode d = MakeDevmode();
        WriteRawEntries(d.block(), {{6, {1, 0, 0, 0}}, {12, {9, 9, 9, 9}}});
        c.damage(d.block());
        KDevmode bad(d.data(), d.size(), true);
        EXPECT_FALSE(bad.HasAttribute(6)) << c.name;
        EXPECT_FALSE(bad.HasAttribute(12)) << c.name;
        EXPECT_TRUE(bad.GetAttributeIds().empty()) << c.name;
        // Writing afterwards gives a valid empty block.
        bad.ClearAttributes();
        ASSERT_TRUE(bad.WriteAttributesToOemBlock(false)) << c.name;
        EXPECT_EQ(KDevmode::GetBlockCrc(d.block()), 0x26A238F4u) << c.name;
        EXPECT_EQ(KDevmode::GetBlockCount(d.block()), 0) << c.name;
    }
}

TEST(KDevmodeParse, LoadReportsBlockStateAndTerminatesNames) {
    Devmode d = MakeDevmode();
    for (size_t i = 0; i < 64; i += 2) {
        d.data()[DevModeLayout::kDeviceName + i] = 'A';
        d.data()[DevModeLayout::kFormName + i] = 'B';
    }
    WriteRawEntries(d.block(), {{6, {1, 0, 0, 0}}});
    KDevmode dm;
    EXPECT_FALSE(dm.LoadFromDevmode(nullptr, 0, true));
    EXPECT_TRUE(dm.LoadFromDevmode(d.data(), d.size(), false));
    EXPECT_EQ(d.view().Name(DevModeLayout::kDeviceName).size(), 31u);
    EXPECT_EQ(d.view().Name(DevModeLayout::kFormName).size(), 31u);
    // Not forced and attached: nothing reloads.
    Devmode other = MakeDevmode();
    EXPECT_TRUE(dm.LoadFromDevmode(other.data(), other.size(), false));
    EXPECT_TRUE(dm.HasAttribute(6));
    EXPECT_FALSE(dm.LoadFromDevmode(other.data(), other.size(), true));
    EXPECT_FALSE(dm.HasAttribute(6));
    dm.Reset();
    EXPECT_FALSE(dm.HasOemBlock());
    EXPECT_EQ(dm.GetTotalDevmodeSize(), 0u);
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

TEST(KDevmodeWrite, AttributeOneLimitHashAndOversizedMap) {
    Devmode d = MakeDevmode();
    KDevmode dm(d.data(), d.size(), false);
    const ByteBuffer state = PersistentState(1, 2);
    ASSERT_TRUE(dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state));
    // 23 is the Hash32 of the stored document-property list inside 1.
    AttributeBytesRawList doc;
    PersistentAttributes(state, false, nullptr).GetAttributeBytesListForNameSpace(1, doc);
    ByteBuffer docState;
    doc.GetAttributeBytesRawListState(docState);
    EXPECT_EQ(dm.GetPersistentAttributesHash(), Hash32::GetHash32(docState));

    // 5,400 bytes are taken (damaged contents: 23 goes), 5,401 are not.
    EXPECT_FALSE(dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, ByteBuffer(5401, 0x11)));
    EXPECT_EQ(*dm.GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES), state);
    EXPECT_TRUE(dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, ByteBuffer(5400, 0x11)));
    EXPECT_FALSE(dm.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES_HASH));
    ASSERT_TRUE(dm.WriteAttributesToOemBlock(true));

    // A map over the 5,894 bytes is refused and leaves the block as written.
    const std::vector<uint8_t> before(d.block(), d.block() + KDevmode::kBlockSize);
    dm.SetAttribute(2, ByteBuffer(5894 - (4 + 5400) - 4 + 1, 0x22));
    EXPECT_FALSE(dm.WriteAttributesToOemBlock(true));
    EXPECT_EQ(std::vector<uint8_t>(d.block(), d.block() + KDevmode::kBlockSize), before);
    dm.SetAttribute(2, ByteBuffer(5894 - (4 + 5400) - 4, 0x22));  // exactly full
    EXPECT_TRUE(dm.WriteAttributesToOemBlock(true));
    KDevmode back(d.data(), d.size(), false);
    EXPECT_EQ(back.GetAttribute(2)->size(), 5894u - (4 + 5400) - 4);
}

TEST(KDevmodeWrite, TotalSizeHashesAndIcmRestore) {
    Devmode d = MakeDevmode(Core::Unidrv, 200);
    KDevmode dm(d.data(), d.size(), false);
    EXPECT_EQ(dm.GetTotalDevmodeSize(), 220u + 200 + 62);
    dm.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, 0xA1B2C3D4);
    dm.SetAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, ByteBuffer(std::vector<uint8_t>{1, 2, 3}));  // not 4 bytes
    EXPECT_EQ(dm.GetStoredSettingsHash(), 0xA1B2C3D4u);
    EXPECT_EQ(dm.GetCommonConfigurationHash(), 0u);
    EXPECT_EQ(dm.GetTotalDevmodeSize(), 220u + 200 + 62 + 8 + 7);

    dm.SetDwordAttribute(KDM_ATTR_ICM_METHOD, DMICMMETHOD_DRIVER);
    dm.RestoreIcmMethod();
    EXPECT_EQ(d.view().Dword(DevModeLayout::kICMMethod), DMICMMETHOD_DRIVER);
    EXPECT_FALSE(dm.HasAttribute(KDM_ATTR_ICM_METHOD));
    KDevmode back(d.data(), d.size(), false);
    EXPECT_FALSE(back.HasAttribute(KDM_ATTR_ICM_METHOD));  // written without it

    // Without a block: the public sizes; writing fails.
    Devmode none = MakeDevmode();
    PutDword(none.block() + 4, 0);
    KDevmode plain(none.data(), none.size(), false);
    EXPECT_EQ(plain.GetTotalDevmodeSize(), uint32_t(none.size()));
    EXPECT_FALSE(plain.WriteAttributesToOemBlock(false));
}

// ---------------------------------------------------------------------------
// Attribute lists and the per-thread caches
// ---------------------------------------------------------------------------

TEST(KDevmodeLists, NameSpacesUnwrittenChangesAndMissingAttribute) {
    Devmode d = MakeDevmode();
    {
        KDevmode w(d.data(), d.size(), false);
        w.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, PersistentState(5, 6));
        w.WriteAttributesToOemBlock(false);
    }
    KDevmode dm(d.data(), d.size(), true);
    EXPECT_EQ(IntegerOf(dm.GetAttributeBytesIndexedListRef(), 10), 5);
    EXPECT_EQ(IntegerOf(dm.GetAttributeBytesIndexedListForNameSpace(3), 20), 6);
    EXPECT_EQ(IntegerOf(dm.GetAttributeBytesIndexedListForNameSpace(3), 10), -1);

    // Unwritten changes: the in-memory attribute 1 is what the list shows.
    dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, PersistentState(50, 60));
    EXPECT_TRUE(dm.IsChanged());
    EXPECT_EQ(IntegerOf(dm.GetAttributeBytesIndexedListRef(), 10), 50);
    dm.DeleteAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES);
    EXPECT_TRUE(dm.GetAttributeBytesIndexedListRef().IsEmpty());
    // A damaged attribute 1 serves an empty list.
    dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, ByteBuffer(100, 0x5A));
    dm.WriteAttributesToOemBlock(false);
    EXPECT_TRUE(dm.GetAttributeBytesIndexedListRef().IsEmpty());
}

TEST(KDevmodeCaches, SecondKDevmodeHitsAndACrcCollidingBlockMisses) {
    ClearThreadCaches();
    Devmode alice = MakeDevmode();
    {
        KDevmode w(alice.data(), alice.size(), false);
        w.SetStringAttribute(KDM_ATTR_USER_PREFERENCES, CKString(u"alice"));
        w.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, PersistentState(111, 1));
        w.WriteAttributesToOemBlock(false);
    }
    {
        KDevmode first(alice.data(), alice.size(), true);
        EXPECT_EQ(IntegerOf(first.GetAttributeBytesIndexedListRef(), 10), 111);
    }
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().GetSize(), 1u);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetKDevmodeAttributeBytesIndexedListCache().GetSize(), 1u);
    {
        KDevmode again(alice.data(), alice.size(), true);
        CKString prefs;
        ASSERT_TRUE(again.GetStringAttribute(KDM_ATTR_USER_PREFERENCES, prefs));
        EXPECT_EQ(prefs, CKString(u"alice"));
        EXPECT_EQ(IntegerOf(again.GetAttributeBytesIndexedListRef(), 10), 111);
    }
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetKDevmodePropertyBagCache().GetSize(), 1u);  // a hit, no new entry

    // Another user's block forged to alice's CRC (four bytes in the zero tail).
    Devmode mallory = MakeDevmode();
    {
        KDevmode w(mallory.data(), mallory.size(), false);
        w.SetStringAttribute(KDM_ATTR_USER_PREFERENCES, CKString(u"mallory"));
        w.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, PersistentState(222, 2));
        w.WriteAttributesToOemBlock(false);
    }
    const uint32_t aliceCrc = KDevmode::GetBlockCrc(alice.block());
    ForgeCrc(mallory.block(), KDevmode::kBlockSize - 8, aliceCrc);
    PutDword(mallory.block() + KDevmode::kCrcOffset, aliceCrc);
    ASSERT_EQ(KDevmode::ComputeBlockCrc(mallory.block()), aliceCrc);

    KDevmode forged(mallory.data(), mallory.size(), true);
    CKString prefs;
    ASSERT_TRUE(forged.GetStringAttribute(KDM_ATTR_USER_PREFERENCES, prefs));
    EXPECT_EQ(prefs, CKString(u"mallory"));
    EXPECT_EQ(IntegerOf(forged.GetAttributeBytesIndexedListRef(), 10), 222);
    ClearThreadCaches();
}

// ---------------------------------------------------------------------------
// Block functions and the core driver's devmode calls
// ---------------------------------------------------------------------------

TEST(KDevmodeCalls, ConvertMergeSizeAndInvalidCalls) {
    Devmode src = MakeDevmode();
    WriteRawEntries(src.block(), {{6, {1, 0, 0, 0}}});
    PutDword(src.block() + 8, 7);  // another version: restored to 1
    std::vector<uint8_t> out(KDevmode::kBlockSize, 0);
    KDevmode::ResetOemDevmodeHeader(out.data());
    PutDword(out.data() + 200, 0xFFFFFFFF);

    OEMDMPARAM p;
    p.pOEMDMIn = src.block();
    p.cbOEMDMIn = KDevmode::kBlockSize;
    p.pOEMDMOut = out.data();
    p.cbOEMDMOut = out.size();
    ASSERT_EQ(KDevmode::HandleDevModeConvertAndMerge(OEMDM_CONVERT, &p), S_OK);
    EXPECT_EQ(GetDword(out.data() + 8), 1u);
    EXPECT_EQ(std::memcmp(out.data() + 16, src.block() + 16, KDevmode::kBlockSize - 16), 0);
    ASSERT_EQ(KDevmode::HandleDevModeConvertAndMerge(OEMDM_MERGE, &p), S_OK);
    EXPECT_EQ(GetDword(out.data() + 12), KDevmode::kAttributeAreaSize);

    // Another signature gives a cleared block, not a copy.
    PutDword(src.block() + 4, 0x12345678);
    ASSERT_EQ(KDevmode::HandleDevModeConvertAndMerge(OEMDM_CONVERT, &p), S_OK);
    EXPECT_EQ(GetDword(out.data() + 4), KDevmode::kSignature);
    EXPECT_EQ(KDevmode::GetBlockCount(out.data()), 0);
    // A short input copies only the bytes present.
    PutDword(src.block() + 4, KDevmode::kSignature);
    p.cbOEMDMIn = 60;
    ASSERT_EQ(KDevmode::HandleDevModeConvertAndMerge(OEMDM_CONVERT, &p), S_OK);
    EXPECT_EQ(KDevmode::GetBlockCount(out.data()), 0);
    EXPECT_EQ(GetDword(out.data() + 56), GetDword(src.block() + 56));

    p.cbBufSize = 0;
    EXPECT_EQ(KDevmode::HandleDevModeSizeAndDefaults(OEMDM_SIZE, &p), S_OK);
    EXPECT_EQ(p.cbBufSize, KDevmode::kBlockSize);

    struct Bad {
        uint32_t mode;
        bool sizeCall;
        bool nullParam;
        size_t outSize;
    };
    for (Bad b : {Bad{5, true, false, KDevmode::kBlockSize}, Bad{3, true, false, KDevmode::kBlockSize},
                  Bad{1, false, false, KDevmode::kBlockSize}, Bad{1, true, true, KDevmode::kBlockSize},
                  Bad{3, false, true, KDevmode::kBlockSize}, Bad{3, false, false, KDevmode::kBlockSize - 1},
                  Bad{2, true, false, KDevmode::kBlockSize - 1}}) {
        OEMDMPARAM q = p;
        q.cbOEMDMOut = b.outSize;
        plat::SetLastError(0);
        OEMDMPARAM* param = b.nullParam ? nullptr : &q;
        HRESULT hr = b.sizeCall ? KDevmode::HandleDevModeSizeAndDefaults(b.mode, param)
                                : KDevmode::HandleDevModeConvertAndMerge(b.mode, param);
        EXPECT_EQ(hr, E_FAIL) << b.mode;
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER) << b.mode;
    }
}

// A merge's output block written in parts, at any split, is byte for byte
// the block of the conversion and the merge's header: a copy as far as the
// input reaches (its stated size, the bytes present), zeros after it, and
// zeros only for another signature, whatever the output held before.
TEST(KDevmodeCalls, MergedBlockInPartsIsTheMergeCallsBlock) {
    struct Case {
        const char* name;
        uint32_t signature;  // of the input block
        uint32_t statedSize;
        size_t present;
    };
    const Case cases[] = {
        {"whole block", KDevmode::kSignature, KDevmode::kBlockSize, KDevmode::kBlockSize},
        {"stated size short", KDevmode::kSignature, 300, KDevmode::kBlockSize},
        {"stated size inside the header", KDevmode::kSignature, 10, KDevmode::kBlockSize},
        {"stated size beyond a block", KDevmode::kSignature, 0xFFFFFFFF, KDevmode::kBlockSize},
        {"bytes present short", KDevmode::kSignature, KDevmode::kBlockSize, 61},
        {"signature only", KDevmode::kSignature, KDevmode::kBlockSize, 8},
        {"too short for a signature", KDevmode::kSignature, KDevmode::kBlockSize, 7},
        {"another signature", 0x12345678, KDevmode::kBlockSize, KDevmode::kBlockSize},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> in(KDevmode::kBlockSize);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<uint8_t>(i * 7 + 1);
        PutDword(in.data(), c.statedSize);
        PutDword(in.data() + 4, c.signature);
        std::vector<uint8_t> old(KDevmode::kBlockSize, 0xEE);
        KDevmode::ResetOemDevmodeHeader(old.data());
        PutDword(old.data() + 8, 9);

        std::vector<uint8_t> expected = old;
        OEMDMPARAM p;
        p.pOEMDMIn = in.data();
        p.cbOEMDMIn = c.present;
        p.pOEMDMOut = expected.data();
        p.cbOEMDMOut = expected.size();
        ASSERT_EQ(KDevmode::HandleDevModeConvertAndMerge(OEMDM_MERGE, &p), S_OK) << c.name;
        for (size_t split : {size_t(0), size_t(4), size_t(16), size_t(60), size_t(112), size_t(300),
                             size_t(KDevmode::kBlockSize)}) {
            std::vector<uint8_t> parts = old;
            const bool same = KDevmode::HasSameBlockSignature(in.data(), c.present, parts.data());
            KDevmode::WriteMergedOemDevmodePart(in.data(), c.present, same, parts.data(), 0, split);
            KDevmode::WriteMergedOemDevmodePart(in.data(), c.present, same, parts.data(), split,
                                                KDevmode::kBlockSize + 100);  // clipped to the block
            EXPECT_EQ(parts, expected) << c.name << ", split at " << split;
        }
    }
}

TEST(KDevmodeCalls, DefaultsFollowTheUsersCountry) {
    struct Case {
        const char* locale;
        bool letter;
    };
    // 1 (US), 52 (Mexico), 49 (Germany), a locale without a country code.
    for (Case c : {Case{"en_US.UTF-8", true}, Case{"es_MX.UTF-8", true}, Case{"de_DE.UTF-8", false},
                   Case{"de", true}}) {
        plat::ScopedEnvironmentVariable lcAll("LC_ALL", c.locale);
        Devmode d = MakeDevmode();
        d.view().SetFields(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME | DM_COPIES);
        d.view().SetName(DevModeLayout::kFormName, u"Tabloid Extra Long");
        std::vector<uint8_t> out(KDevmode::kBlockSize, 0x77);
        OEMDMPARAM p;
        p.pPublicDMIn = d.data();
        p.cbPublicDMIn = d.size();
        p.pOEMDMOut = out.data();
        p.cbOEMDMOut = out.size();
        ASSERT_EQ(KDevmode::HandleDevModeSizeAndDefaults(OEMDM_DEFAULT, &p), S_OK) << c.locale;
        EXPECT_EQ(KDevmode::GetBlockCrc(out.data()), 0u);
        EXPECT_EQ(GetDword(out.data() + 4), KDevmode::kSignature);
        plat::DevModeView v = d.view();
        EXPECT_EQ(v.Short(DevModeLayout::kPaperSize), c.letter ? 1 : 9) << c.locale;
        EXPECT_EQ(v.Short(DevModeLayout::kPaperLength), c.letter ? 2794 : 2970) << c.locale;
        EXPECT_EQ(v.Short(DevModeLayout::kPaperWidth), c.letter ? 2159 : 2100) << c.locale;
        EXPECT_EQ(v.Name(DevModeLayout::kFormName), c.letter ? u"Letter" : u"A4") << c.locale;
        EXPECT_EQ(v.Fields(), DM_PAPERSIZE | DM_COPIES) << c.locale;
        EXPECT_EQ(v.Dword(DevModeLayout::kICMMethod), DMICMMETHOD_DEVICE) << c.locale;
    }
    struct Code {
        int32_t code;
        bool letter;
    };
    for (Code c : {Code{0, true}, Code{2, true}, Code{3, false}, Code{49, false}, Code{50, true}, Code{59, true},
                   Code{60, false}, Code{499, false}, Code{500, true}, Code{599, true}, Code{600, false}})
        EXPECT_EQ(KDevmode::IsLetterPaperCountryCode(c.code), c.letter) << c.code;
}
