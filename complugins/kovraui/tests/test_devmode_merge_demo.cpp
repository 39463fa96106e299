// An application's devmode merge on the demo queue, whose workflow and data
// model are real: the merge cache answers a devmode with the settings of one
// merged before without a data model, its entries are keyed by whether the
// application's stored settings changed, the saved-settings manager learns
// which of them are current, and a damaged entry falls back to the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/WorkflowObjectWithReusableDataModelLock.h"
#include "complugins/kovraui/tests/DemoQueue.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/CommonConfigurationDataManager.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

constexpr char16_t kDemoQueue[] = u"Kovra Demo Printer";

class DemoQueueMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new plat::ScopedKovraRoot;
        plugintest::MakeDemoQueues(*s_root, s_devmode);
    }
    static void TearDownTestSuite() {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override {
        plat::SetSpoolerAdministratorOverride(true);
        plat::PrinterDefaults all;
        all.desiredAccess = plat::PRINTER_ALL_ACCESS;
        ASSERT_EQ(plat::OpenPrinter(kDemoQueue, &m_queue, &all), plat::ERROR_SUCCESS);
        PrintDriver::SetInstallationState(m_queue, PrintDriver::kInstallCompleted);
        m_ui = plugintest::NewPlugin();
        ClearCaches();
    }
    void TearDown() override {
        RemoveStoredSettings();
        if (m_ui)
            m_ui->Release();
        plat::ClosePrinter(m_queue);
        plat::SetSpoolerAdministratorOverride(false);
    }

    // What another process would find: an empty first level.
    void ClearFirstLevel() {
        DevmodeInMemoryCache::GetInstance().Clear(Devmode1stLevelCache(m_queue).GetEntriesKeyName());
    }
    void ClearCaches() {
        ClearFirstLevel();
        DevmodeMergeCache(m_queue).ClearCache();
    }

    // The demo devmode as the application made it.
    devmodetest::Devmode AppDevmode(const char16_t* application) {
        devmodetest::Devmode d;
        d.bytes = s_devmode;
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(d.data(), d.size());
        EXPECT_NE(block, nullptr);
        d.blockOffset = block ? size_t(block - d.data()) : 0;
        KDevmode k(d.data(), d.size(), false);
        EXPECT_TRUE(k.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(application)));
        EXPECT_TRUE(k.WriteAttributesToOemBlock(false));
        return d;
    }

    // Merges the devmode with itself; the output.
    devmodetest::Devmode Merge(const devmodetest::Devmode& devmode) {
        devmodetest::Devmode in = devmode, out = devmode;
        OEMDMPARAM param = plugintest::MergeParam(m_queue, in, out);
        EXPECT_EQ(m_ui->DevMode(OEMDM_MERGE, &param), S_OK);
        return out;
    }

    // The bytes with the application's name replaced.
    static std::vector<uint8_t> Renamed(devmodetest::Devmode d, const char16_t* application) {
        KDevmode k(d.data(), d.size(), false);
        k.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(application));
        k.WriteAttributesToOemBlock(false);
        return d.bytes;
    }

    std::vector<std::pair<uint32_t, uint32_t>> MergeCacheEntries() {
        std::vector<CKString> names;
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, DevmodeMergeCache(m_queue).GetEntriesKeyName(),
                                         plat::KEY_READ))
            key.EnumKeyNames(names);
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        for (const CKString& name : names) {
            uint32_t first = 0, second = 0;
            EXPECT_TRUE(DevmodeMergeCache::ParseEntryName(name, first, second));
            entries.push_back({first, second});
        }
        return entries;
    }

    // The application's stored defaults (an empty settings container); the
    // hash the saved-settings manager answers for them.
    CKString StoredSettingsPath(const char16_t* application) {
        const SavedSettingsMgr manager(CKString(application), m_queue, 1, false);
        return User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + manager.GetProductIdentifier();
    }
    uint32_t StoreSettings(const char16_t* application) {
        m_storedPath = StoredSettingsPath(application);
        m_storedName = CKString(application);
        const ByteBuffer stored = devmodetest::PersistentStateOf(AttributeBytesRawList());
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, m_storedPath, plat::KEY_ALL_ACCESS);
        key.SetBytesValue(m_storedName, stored);
        return Hash32::GetHash32(stored);
    }
    void RemoveStoredSettings() {
        if (m_storedPath.IsEmpty())
            return;
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, m_storedPath, plat::KEY_ALL_ACCESS))
            key.DeleteValue(m_storedName);
        m_storedPath.Empty();
    }

    static void SetHashes(devmodetest::Devmode& d, uint32_t stored, bool presence) {
        KDevmode k(d.data(), d.size(), false);
        k.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, stored);
        if (presence)
            k.SetDwordAttribute(KDM_ATTR_PRESENCE_FLAG, 1);
        k.WriteAttributesToOemBlock(false);
    }

    static inline plat::ScopedKovraRoot* s_root = nullptr;
    static inline std::vector<uint8_t> s_devmode;
    plat::PrinterHandle m_queue = nullptr;
    KovraUI* m_ui = nullptr;
    CKString m_storedPath;
    CKString m_storedName;
};

TEST_F(DemoQueueMerge, AnotherApplicationsMergeIsAnsweredByTheMergeCache) {
    // Devmodes as the data model leaves them (a merge changes them no more).
    devmodetest::Devmode settled = Merge(AppDevmode(u"WINWORD.EXE"));
    ClearCaches();
    const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
    const devmodetest::Devmode word = Merge(settled);
    EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 1);
    EXPECT_EQ(word.bytes, settled.bytes);
    ASSERT_FALSE(MergeCacheEntries().empty());

    // Another application's devmode of the same settings: a first-level
    // miss (its bytes differ), answered by the merge cache.
    devmodetest::Devmode other = settled;
    other.bytes = Renamed(settled, u"EXCEL.EXE");
    const devmodetest::Devmode excel = Merge(other);
    EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 1);
    // The same merge; the devmode keeps its own application.
    CKString name;
    devmodetest::Devmode copy = excel;
    ASSERT_TRUE(KDevmode(copy.data(), copy.size(), false).GetStringAttribute(KDM_ATTR_APPLICATION_NAME, name));
    EXPECT_EQ(name, u"EXCEL.EXE");
    EXPECT_EQ(Renamed(excel, u"WINWORD.EXE"), word.bytes);

    // What the settings hash leaves out (the scale) stays the application's.
    devmodetest::Devmode scaled = settled;
    scaled.bytes = Renamed(settled, u"POWERPNT.EXE");
    scaled.view().SetShort(plat::DevModeLayout::kScale, 90);
    devmodetest::Devmode ninety = Merge(scaled);
    EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 1);
    EXPECT_EQ(ninety.view().Short(plat::DevModeLayout::kScale), 90);
    ninety.view().SetShort(plat::DevModeLayout::kScale, settled.view().Short(plat::DevModeLayout::kScale));
    EXPECT_EQ(Renamed(ninety, u"WINWORD.EXE"), word.bytes);

    // The same application again: the first level answers, equal bytes.
    EXPECT_EQ(Merge(other).bytes, excel.bytes);
    EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 1);
}

// The output's block before a merge is the input's after it, whatever it
// held: a miss merges the input's block, and the first level answers the
// same merge again (with the merge cache emptied, nothing else could)
// with the same bytes. An output block of another signature is cleared
// first; its merge too gives the same bytes again.
TEST_F(DemoQueueMerge, TheOutputsOwnBlockNeverChangesAMergeOrItsFirstLevelAnswer) {
    const devmodetest::Devmode settled = Merge(AppDevmode(u"WINWORD.EXE"));
    struct Case {
        const char* name;
        uint32_t signature;  // of the output's block before the merge
        uint8_t fill;        // its bytes after the header
        bool answered;       // by the first level the second time
    };
    const devmodetest::Devmode clean = Merge(settled);
    for (const Case& c : {Case{"the input's block", KDevmode::kSignature, 0, true},
                          Case{"another block", KDevmode::kSignature, 0x5A, true},
                          Case{"another signature", 0x12345678, 0x5A, false}}) {
        ClearCaches();
        const auto merge = [&] {
            devmodetest::Devmode in = settled, out = settled;
            uint8_t* block = out.data() + out.blockOffset;
            if (c.fill != 0)
                std::fill(block + 16, block + KDevmode::kBlockSize, c.fill);
            block[4] = uint8_t(c.signature), block[5] = uint8_t(c.signature >> 8);
            block[6] = uint8_t(c.signature >> 16), block[7] = uint8_t(c.signature >> 24);
            OEMDMPARAM param = plugintest::MergeParam(m_queue, in, out);
            EXPECT_EQ(m_ui->DevMode(OEMDM_MERGE, &param), S_OK) << c.name;
            EXPECT_EQ(in.bytes, settled.bytes) << c.name;  // the input stays as it was
            return out;
        };
        const devmodetest::Devmode first = merge();
        if (c.answered) {
            EXPECT_EQ(first.bytes, clean.bytes) << c.name;
        }
        DevmodeMergeCache(m_queue).ClearCache();
        const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
        EXPECT_EQ(merge().bytes, first.bytes) << c.name;
        if (c.answered) {
            EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds) << c.name;
        }
    }
}

TEST_F(DemoQueueMerge, ADamagedMergeCacheEntryFallsBackToTheDataModel) {
    const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
    const devmodetest::Devmode first = Merge(AppDevmode(u"WINWORD.EXE"));
    ASSERT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 1);
    // Every record of the slot file damaged inside its devmode.
    const std::string file = SimpleFile(DevmodeMergeCache(m_queue).GetSlotFileName(false)).GetLinuxPath();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string bytes = hosttest::ReadWhole(file);
    const size_t record = first.size() + DevmodeMergeCache::kRecordHeaderSize;
    for (size_t at = 100; at < bytes.size(); at += record)
        bytes[at] = char(bytes[at] ^ 0x5A);
    hosttest::WriteWhole(file, bytes);
    ClearFirstLevel();

    const devmodetest::Devmode again = Merge(AppDevmode(u"WINWORD.EXE"));
    EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds + 2);
    EXPECT_EQ(again.bytes, first.bytes);
}

TEST_F(DemoQueueMerge, EntriesAreKeyedByWhetherTheStoredSettingsChanged) {
    const uint32_t current = StoreSettings(u"WINWORD.EXE");
    struct Case {
        const char* name;
        uint32_t devmodeHash;  // attribute 12 the application's devmode carries
        bool underSettingsHash;
    };
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    for (Case c : {Case{"unchanged", current, true}, Case{"changed", current ^ 1, false}}) {
        ClearCaches();
        devmodetest::Devmode d = AppDevmode(u"WINWORD.EXE");
        SetHashes(d, c.devmodeHash, false);
        const devmodetest::Devmode out = Merge(d);
        // The output carries the current stored-settings hash.
        devmodetest::Devmode copy = out;
        EXPECT_EQ(KDevmode(copy.data(), copy.size(), false).GetStoredSettingsHash(), current) << c.name;
        const auto entries = MergeCacheEntries();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        seen.push_back(entries[0]);
        if (c.underSettingsHash)
            EXPECT_NE(entries[0].first, entries[0].second) << c.name;
        else
            EXPECT_EQ(entries[0].first, entries[0].second) << c.name;  // (0, G) is named by G alone
    }
}

TEST_F(DemoQueueMerge, TheMergeMarksWhatIsCurrentForTheSavedSettings) {
    const uint32_t current = StoreSettings(u"WINWORD.EXE");
    struct Case {
        const char* name;
        uint32_t devmodeHash;
        bool presence;  // attribute 6
        bool storedCurrent;
        bool configurationCurrent;
    };
    for (Case c : {Case{"same stored settings", current, false, true, false},
                   Case{"other stored settings", current ^ 1, false, false, false},
                   Case{"attribute 6", current ^ 1, true, true, true}}) {
        ClearCaches();
        devmodetest::Devmode d = AppDevmode(u"WINWORD.EXE");
        SetHashes(d, c.devmodeHash, c.presence);
        // Held, the wrapper keeps its data sources past the merge.
        WorkflowObjectWithReusableDataModelLock hold(&m_ui->GetTransientWorkflow());
        Merge(d);
        const SavedSettingsMgr* manager = m_ui->GetTransientWorkflow().GetProvider().GetSavedSettingsMgr();
        ASSERT_NE(manager, nullptr) << c.name;
        EXPECT_EQ(manager->IsStoredSettingsCurrent(), c.storedCurrent) << c.name;
        EXPECT_EQ(manager->IsCommonConfigurationCurrent(), c.configurationCurrent) << c.name;
    }
}

// Repeated first-level hits keep what they read of the printer (its name,
// the common-configuration mark, the device settings) only until a write:
// a write made by another thread (its own registry connection, as another
// process's) after a run of hits is seen by the very next merge.
TEST_F(DemoQueueMerge, RepeatedHitsSeeWritesMadeElsewhereAtTheNextMerge) {
    CKString name;
    ASSERT_TRUE(Printer::GetPrinterName(m_queue, name));
    const CKString markPath =
        User::GetUserBasePathFromRegistry(true) + KovraUtilities::ConvertPrinterNameToRegistryKey(name, m_queue);
    const CKString mark(CommonConfigurationDataManager::kNewDataValueName);
    plat::HKEY root = plat::kNullKey;
    CKString firstLevelKey;
    ASSERT_TRUE(User::GetCurrentUsersRegKeyForDevmode1stLevelCache(m_queue, name, root, firstLevelKey));
    const auto storedFingerprint = [&] {
        RegistryKey key;
        EXPECT_TRUE(RegistryKey::OpenRegistryKey(key, root, firstLevelKey, plat::KEY_READ));
        return uint32_t(key.GetLongValue(CKString(u"L1CacheDevSettingsHash"), 0));
    };
    const auto inOtherThread = [](auto&& work) { std::thread(work).join(); };
    // The queue's own device settings, put back at the end.
    Printer queue(m_queue);
    ByteBuffer original;
    uint32_t originalCrc = 0;
    const bool hadSettings = DeviceSettingsManager(queue).GetDeviceSettingsDataFromStorage(original, originalCrc);
    AttributeBytesRawList originalList;
    if (hadSettings)
        DeviceSettingsManager::ParseDeviceSettingsData(original, originalList);
    int32_t setting = 1;
    struct Case {
        const char* name;
        enum { kNothing, kUnrelatedValue, kCommonConfigurationMark, kDeviceSettings } write;
        // The caches (emptied) did not answer: a model was built. New
        // device settings are told by the fingerprint stored (the merge
        // cache starts anew with the user's default devmode then).
        bool modelBuilt;
    };
    for (const Case& c : {Case{"nothing written", Case::kNothing, false},
                          Case{"an unrelated value", Case::kUnrelatedValue, false},
                          Case{"new common configuration data", Case::kCommonConfigurationMark, true},
                          Case{"new device settings", Case::kDeviceSettings, false}}) {
        ClearCaches();
        const devmodetest::Devmode settled = Merge(Merge(AppDevmode(u"WINWORD.EXE")));
        for (int i = 0; i < 3; ++i) {
            const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
            ASSERT_EQ(Merge(settled).bytes, settled.bytes) << c.name << " " << i;
            ASSERT_EQ(KovraUI::GetMergeDataModelBuildCount(), builds) << c.name << " " << i;
        }
        ByteBuffer written;
        inOtherThread([&] {
            switch (c.write) {
            case Case::kNothing:
                break;
            case Case::kUnrelatedValue:
                RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, CKString(u"Software\\MergeRecordTest"),
                                               plat::KEY_ALL_ACCESS)
                    .SetLongValue(CKString(u"Unrelated"), setting++);
                break;
            case Case::kCommonConfigurationMark:
                RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, markPath, plat::KEY_ALL_ACCESS)
                    .SetBooleanValue(mark, true);
                break;
            case Case::kDeviceSettings: {
                AttributeBytesRawList list;
                list.AddAttributeBytes(AttributeBytesFeatureId(4711), AttributeBytesIntegerValue(setting++, true));
                Printer printer(m_queue);
                EXPECT_TRUE(DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list));
                uint32_t crc = 0;
                EXPECT_TRUE(DeviceSettingsManager(printer).GetDeviceSettingsDataFromStorage(written, crc));
                break;
            }
            }
        });
        const uint32_t builds = KovraUI::GetMergeDataModelBuildCount();
        Merge(settled);
        if (c.write != Case::kDeviceSettings) {
            EXPECT_EQ(KovraUI::GetMergeDataModelBuildCount() > builds, c.modelBuilt) << c.name;
        }
        RegistryKey markKey;
        if (RegistryKey::OpenRegistryKey(markKey, plat::HKEY_LOCAL_MACHINE, markPath, plat::KEY_READ)) {
            EXPECT_FALSE(markKey.DoesValueExist(mark)) << c.name;  // found, and reset
        }
        if (c.write == Case::kDeviceSettings) {
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(storedFingerprint(), Hash32::GetHash32(written)) << c.name;
        }
    }
    if (hadSettings) {
        EXPECT_TRUE(DeviceSettingsManager(queue).SaveUpdatedDeviceSettingsFromDataModel(originalList));
    } else {
        plat::DeletePrinterData(m_queue, DeviceSettingsManager::kDeviceSettingsValueName);
        plat::DeletePrinterData(m_queue, DeviceSettingsManager::kDeviceSettingsCrcValueName);
    }
    ClearCaches();
}

// The spooler's merge of a devmode the first level doesn't know: the paper
// is made one of the printer's forms and the saved colour-matching method
// comes back; the result answers both devmodes from the first level.
class DemoQueueSpoolerMerge : public DemoQueueMerge {
protected:
    // A devmode as an application's merge leaves it (what reaches the
    // spooler); the plug-in object then is the spooler's.
    devmodetest::Devmode BecomeSpooler() {
        const devmodetest::Devmode settled = Merge(AppDevmode(u"WINWORD.EXE"));
        plat::SetPrintExecutionContext(plat::PrintExecutionContext::SpoolerService);
        m_ui->Release();
        m_ui = plugintest::NewPlugin();
        return settled;
    }
    void TearDown() override {
        DemoQueueMerge::TearDown();
        plat::ResetPrintExecutionContext();
    }
};

TEST_F(DemoQueueSpoolerMerge, AMissReconcilesThePaperWithThePrintersForms) {
    using plat::DevModeLayout;
    struct Case {
        const char* name;
        int16_t paper, length, width;
        const char16_t* form;
        int16_t expectPaper;
        const char16_t* expectForm;
    };
    const Case cases[] = {
        {"tabloid is the printer's 11x17", DMPAPER_TABLOID, 4318, 2794, u"Tabloid", DMPAPER_11X17, u"11 x 17"},
        {"a size of no number is found by its dimensions", DMPAPER_USER, 2970, 2100, u"No such form", DMPAPER_A4, u"210 x 297 mm"},
    };
    const devmodetest::Devmode settled = BecomeSpooler();
    for (const Case& c : cases) {
        ClearCaches();
        devmodetest::Devmode d = settled;
        plat::DevModeView v = d.view();
        v.SetShort(DevModeLayout::kPaperSize, c.paper);
        v.SetShort(DevModeLayout::kPaperLength, c.length);
        v.SetShort(DevModeLayout::kPaperWidth, c.width);
        v.SetFields((v.Fields() | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
        v.SetName(DevModeLayout::kFormName, c.form);
        v.SetDword(DevModeLayout::kICMMethod, 1);
        {
            KDevmode k(d.data(), d.size(), false);
            k.SetDwordAttribute(KDM_ATTR_ICM_METHOD, 3);
            k.WriteAttributesToOemBlock(false);
        }
        devmodetest::Devmode merged = Merge(d);
        plat::DevModeView m = merged.view();
        EXPECT_EQ(m.Short(DevModeLayout::kPaperSize), c.expectPaper) << c.name;
        EXPECT_EQ(std::u16string(m.Name(DevModeLayout::kFormName)), std::u16string(c.expectForm)) << c.name;
        EXPECT_EQ(m.Dword(DevModeLayout::kICMMethod), 3u) << c.name;
        uint32_t saved = 0;
        EXPECT_FALSE(KDevmode(merged.data(), merged.size(), false).GetDwordAttribute(KDM_ATTR_ICM_METHOD, saved))
            << c.name;

        // Stored under the devmode as it came and under the result; both
        // are first-level hits with the same bytes.
        Devmode1stLevelCache cache(m_queue);
        EXPECT_EQ(DevmodeInMemoryCache::GetInstance().GetEntryCount(cache.GetEntriesKeyName()), 2u) << c.name;
        std::vector<uint8_t> cached;
        ASSERT_TRUE(cache.TryToGetMergedDevmodeFrom1stLevelCache(
            devmodecache::ComputeDevmodeHash(merged.data(), merged.size()), cached))
            << c.name;
        EXPECT_EQ(cached, merged.bytes) << c.name;
        EXPECT_EQ(Merge(d).bytes, merged.bytes) << c.name;
        EXPECT_EQ(Merge(merged).bytes, merged.bytes) << c.name;
    }
}

}  // namespace
