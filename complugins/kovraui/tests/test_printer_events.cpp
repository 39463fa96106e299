// Printer events: installation writes the printer data and moves the
// install state; a failed Phase 1 puts the state back; removals clean the
// per-printer keys, the machine's only for queue deletions.

#include <gtest/gtest.h>

#include <fstream>

#include "complugins/KDevmode.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/kovraui/PrinterEvents.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/os/OsVersion.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"

using plugintest::NewPlugin;

namespace {

// Runs printer events on queues that each test sets up with a data file of its own, then reads
// back the printer data or registry keys they leave. The driver of a queue made here is named
// "Kovra Test " plus the queue's name, so whether an installation finds its model depends on the
// `modelName` a test writes into the data file.
class PrinterEvents : public queuetest::QueueFixture {
protected:
    // A queue whose data file lists `modelName` as model 5.
    plat::PrinterHandle AddModelQueue(const char16_t* queue, const std::string& modelName) {
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before AddQueue is given its name. The number 5 ties the model's name, id and
        // version together. Model 2 is listed first without an id or version, so code that took
        // the first model instead of the matching one would show up in the tests.
        std::ofstream(m_staging + "/KVRMODEL.INI") << "[ModelNames]\nkModelName2=Another\nkModelName5=" << modelName
                                                   << "\n[ModelIds]\nkModelId5=KVR-5\nkModelVersion5=7\n"
                                                   << "[Defs]\nkDefaultTray=Auto\n";
        return AddQueue(queue, {u"KVRMODEL.INI"});
    }
    CKString Data(plat::PrinterHandle printer, const char16_t* name) {
        CKString text;
        // The call's result is dropped, so tests that expect a value to be absent check for an
        // empty text.
        Printer(printer).GetPrinterDataString(text, CKString(plat::kPrinterDriverDataKey), CKString(name));
        return text;
    }
    std::vector<uint8_t> Raw(plat::PrinterHandle printer, const char16_t* name) {
        uint32_t type = 0, needed = 0;
        // The values read through this helper are 4 or 8 bytes long, so 64 leaves room. The vector
        // is then cut to the length the call reported, which is what the size checks compare.
        std::vector<uint8_t> out(64);
        if (!Printer::GetPrinterDataExMandatoryWrapper(printer, CKString(plat::kPrinterDriverDataKey), CKString(name),
                                                       &type, out.data(), uint32_t(out.size()), &needed))
            return {};
        out.resize(needed);
        return out;
    }
};

}  // namespace

TEST(PrinterEventNames, ByNumber) {
    EXPECT_EQ(std::u16string(printerevents::GetPrinterEventName(3)), u"PRINTER_EVENT_INITIALIZE");
    EXPECT_EQ(std::u16string(printerevents::GetPrinterEventName(10)), u"PRINTER_EVENT_DELETE_CONNECTION_NO_UI");
    EXPECT_EQ(std::u16string(printerevents::GetPrinterEventName(10504)),
              u"K_NOVELL_IPRINT_TERMSERV_USERPRINTER_INSTALL_CALLBACK");
    // A number without a name still gives a printable string, not a null pointer.
    EXPECT_EQ(std::u16string(printerevents::GetPrinterEventName(8)), u"UNKNOWN");
    // The server name matches without regard to case, so HOST equals host and the prefix goes.
    // Another server's prefix must stay, since without it the name would point to a local queue.
    EXPECT_EQ(printerevents::StripOwnServerPrefix(CKString(u"\\\\HOST\\Office"), CKString(u"host")),
              CKString(u"Office"));
    EXPECT_EQ(printerevents::StripOwnServerPrefix(CKString(u"\\\\OTHER\\Office"), CKString(u"host")),
              CKString(u"\\\\OTHER\\Office"));
}

TEST_F(PrinterEvents, InstallWritesThePrinterData) {
    PrintDriver driver;
    plat::PrinterHandle q = AddModelQueue(u"Install", "Kovra Test Install");
    IPrintOemUI2* ui = NewPlugin();
    // Event 3 is the initialize event from the name test above. This is an ASSERT because the data
    // checks below mean nothing if the installation failed.
    ASSERT_EQ(ui->PrinterEvent(u"Install", 3, 0, 0), S_OK);
    // The id and version come from the entries numbered like the matching model name, the tray
    // from the [Defs] section of the same file.
    EXPECT_EQ(Data(q, u"kModelId"), CKString(u"KVR-5"));
    EXPECT_EQ(Data(q, u"kModelVersion"), CKString(u"7"));
    EXPECT_EQ(Data(q, u"kDefaultTray"), CKString(u"Auto"));
    EXPECT_EQ(Raw(q, u"kBaseDriverCaps").size(), 8u);
    // A DWORD of 1, stored with its low byte first.
    EXPECT_EQ(Raw(q, u"SinglePageKeepCollate"), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The time differs from run to run, so only the width of its two halves is checked.
    EXPECT_EQ(Raw(q, u"tkInstallTimeLo").size(), 4u);
    EXPECT_EQ(Raw(q, u"tkInstallTimeHi").size(), 4u);
    const std::vector<uint8_t> os = Raw(q, u"kServerOsVersion");
    ASSERT_EQ(os.size(), 4u);
    // The major version sits in the upper 16 bits of the little-endian DWORD: for version 10,
    // bytes 2 and 3 are 10 and 0.
    EXPECT_EQ(os[2] | os[3] << 8, int(plat::GetOsVersion().majorVersion));
    EXPECT_EQ(driver.GetInstallationStateFromHandle(q), PrintDriver::kInstallPhase1Done);
    ui->Release();
}

TEST_F(PrinterEvents, UnknownModelFailsAndRestoresTheState) {
    PrintDriver driver;
    // The driver is "Kovra Test Stranger", which the data file doesn't list, so the model lookup
    // finds nothing.
    plat::PrinterHandle q = AddModelQueue(u"Stranger", "Some Other Model");
    // A known state to start from, so that the check after the failure can tell a restored state
    // from a leftover one.
    PrintDriver::SetInstallationState(q, PrintDriver::kInstallNo);
    IPrintOemUI2* ui = NewPlugin();
    EXPECT_EQ(ui->PrinterEvent(u"Stranger", 3, 0, 0), E_FAIL);
    // Neither the model identity nor the install time may remain from an installation that failed.
    EXPECT_TRUE(Data(q, u"kModelId").IsEmpty());
    EXPECT_TRUE(Raw(q, u"tkInstallTimeLo").empty());
    // Not left "installing": nothing waits for an installation that stopped.
    EXPECT_EQ(driver.GetInstallationStateFromHandle(q), PrintDriver::kInstallNo);

    uint8_t info[16] = {};
    // The first call has a buffer but level 3, the second has level 1 but no buffer; each must be
    // refused on its own account.
    EXPECT_EQ(ui->UpgradePrinter(3, info), E_FAIL);
    EXPECT_EQ(ui->UpgradePrinter(1, nullptr), E_FAIL);
    ui->Release();
}

TEST_F(PrinterEvents, RemovalCleansUserKeysAndForDeletionsTheMachines) {
    AddModelQueue(u"Gone", "Kovra Test Gone");
    const CKString base = User::GetUserBasePathFromRegistry(true);
    // The same path is used under the user's hive and the machine's, so the two removals can be
    // checked independently.
    const CKString key = base + KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(u"Gone"));
    IPrintOemUI2* ui = NewPlugin();
    struct Case {
        int32_t event;
        bool machineGone;
    };
    // Events 2 and 10 delete a connection, which ends only the user's use of the printer, so the
    // machine's key must survive. Events 4 and 6 delete the printer or its cache entry, and both
    // keys go.
    for (Case c : {Case{2, false}, Case{10, false}, Case{4, true}, Case{6, true}}) {
        // Both keys are made anew in each round because the round before may have removed them.
        // The subkey makes sure the user's key is removed as a whole tree: a plain registry delete
        // refuses a key that still has children.
        RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, key + u"\\Sub", plat::KEY_ALL_ACCESS);
        RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, key, plat::KEY_ALL_ACCESS);
        EXPECT_EQ(ui->PrinterEvent(u"Gone", c.event, 0, 0), S_OK) << c.event;
        RegistryKey probe;
        EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_CURRENT_USER, key, plat::KEY_READ)) << c.event;
        // The probe is negated, so true means the key is gone, which is how `machineGone` is
        // written in the table.
        EXPECT_EQ(!RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, key, plat::KEY_READ), c.machineGone)
            << c.event;
    }
    ui->Release();
}

TEST_F(PrinterEvents, CacheRefreshOfAnUnmirroredQueueInstallsIt) {
    plat::PrinterHandle q = AddModelQueue(u"Refresh", "Kovra Test Refresh");
    IPrintOemUI2* ui = NewPlugin();
    // Without "FeatureKeywordSize" the refresh stays a refresh: no model
    // identity is written.
    ASSERT_EQ(ui->PrinterEvent(u"Refresh", 5, 0, 0), S_OK);
    EXPECT_TRUE(Data(q, u"kModelId").IsEmpty());

    // The DWORD 16, low byte first. Its presence is what turns the same event 5 into an
    // installation.
    const uint8_t size[4] = {16, 0, 0, 0};
    ASSERT_TRUE(Printer::SetPrinterDataEx(q, CKString(plat::kPrinterDriverDataKey), CKString(u"FeatureKeywordSize"),
                                          plat::REG_DWORD, size, 4));
    ASSERT_EQ(ui->PrinterEvent(u"Refresh", 5, 0, 0), S_OK);
    EXPECT_EQ(Data(q, u"kModelId"), CKString(u"KVR-5"));
    EXPECT_EQ(Raw(q, u"tkInstallTimeLo").size(), 4u);
    EXPECT_TRUE(Printer::IsPrinterDataMirrored(Printer::GetRegPathForMirroredPrinterData(q)));

    // Mirrored now: a further refresh does nothing.
    ASSERT_TRUE(Printer::SetPrinterDataEx(q, CKString(plat::kPrinterDriverDataKey), CKString(u"kModelId"),
                                          plat::REG_SZ, reinterpret_cast<const uint8_t*>(u"X"), 4));
    ASSERT_EQ(ui->PrinterEvent(u"Refresh", 5, 0, 0), S_OK);
    // "X" is a marker: another installation would have written KVR-5 over it. Its 4 bytes are the
    // letter and the terminating null, two UTF-16 units.
    EXPECT_EQ(Data(q, u"kModelId"), CKString(u"X"));
    ui->Release();
}

TEST_F(PrinterEvents, PendingPackUpdatesReachEveryQueueOfTheDriverOnce) {
    plat::PrinterHandle first = AddModelQueue(u"Pack A", "Kovra Test Pack A");
    plat::PrinterHandle other = AddModelQueue(u"Other driver", "Kovra Test Other driver");
    // A second queue of the first queue's driver.
    plat::PrinterInfo info;
    // Added through the spooler call directly, because AddQueue would give the queue a driver of
    // its own and the test needs two queues sharing one.
    info.printerName = u"Pack B";
    info.driverName = u"Kovra Test Pack A";
    info.portName = u"LPT1:";
    plat::PrinterHandle second = nullptr;
    ASSERT_EQ(plat::AddPrinter(info, &second), plat::ERROR_SUCCESS);
    // Entered in the fixture's list by hand, since AddQueue didn't make this queue.
    m_queues.push_back(second);

    // True only if the current user's key for the queue exists and holds the flag as 1. A missing
    // key or value counts as not dirty, so the checks before the update need no keys set up.
    const auto dirty = [](plat::PrinterHandle q) {
        plat::HKEY root = plat::kNullKey;
        CKString path;
        RegistryKey key;
        return User::GetCurrentUsersRegKeyNameForPrinter(q, CKString(), root, path) &&
               RegistryKey::OpenRegistryKey(key, root, path, plat::KEY_READ) &&
               key.GetLongValue(CKString(u"2ndLevelDmCacheDirty"), 0) == 1;
    };
    // Nothing pending: nothing happens.
    printerevents::ProcessPendingDcpUpdates(first);
    EXPECT_FALSE(dirty(first));

    // The flag is set on the first queue alone; the second must still be marked, because the
    // update belongs to the driver and not to the queue.
    const uint8_t one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(Printer::SetPrinterDataEx(first, CKString(plat::kPrinterDriverDataKey),
                                          CKString(u"DCP_Updates_Present"), plat::REG_DWORD, one, 4));
    printerevents::ProcessPendingDcpUpdates(first);
    EXPECT_TRUE(dirty(first));
    EXPECT_TRUE(dirty(second));
    EXPECT_FALSE(dirty(other));
    // The processed flag is removed, so a later call finds nothing pending and doesn't mark the
    // queues again.
    EXPECT_TRUE(Raw(first, u"DCP_Updates_Present").empty());
}

TEST_F(PrinterEvents, PrepopulatingCopiesTheSpoolersPortCachesOnce) {
    plat::PrinterHandle q = AddModelQueue(u"Ports", "Kovra Test Ports");
    const CKString keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(u"Ports"), q);
    const CKString spoolers = User::GetSpoolersLowIntegrityRegKeyName() + keyName + u"\\PrinterPorts";
    plat::HKEY root = plat::kNullKey;
    CKString user;
    ASSERT_TRUE(User::GetCurrentUsersRegKeyNameForPrinter(q, CKString(), root, user));
    user += u"\\PrinterPorts";
    // If both paths were the same, the check after the copy would pass without anything having
    // been copied.
    ASSERT_NE(spoolers, user);
    RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, spoolers + u"\\LPT1:", plat::KEY_ALL_ACCESS)
        .SetStringValue(CKString(u"Address"), CKString(u"10.0.0.7"));
    // Opens the key afresh on each call, so it sees what the last step wrote. "(none)" keeps a
    // missing key apart from an empty value.
    const auto userAddress = [&] {
        RegistryKey key;
        return RegistryKey::OpenRegistryKey(key, root, user + u"\\LPT1:", plat::KEY_READ)
                   ? key.GetStringValue(CKString(u"Address"))
                   : CKString(u"(none)");
    };
    printerevents::PrepopulateCaches(q);
    EXPECT_EQ(userAddress(), CKString(u"10.0.0.7"));
    // The user's own caches stay once they exist.
    RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, spoolers + u"\\LPT1:", plat::KEY_ALL_ACCESS)
        .SetStringValue(CKString(u"Address"), CKString(u"10.0.0.8"));
    // The spooler's address now differs from the user's copy, so a second copy would show up as
    // the new address.
    printerevents::PrepopulateCaches(q);
    EXPECT_EQ(userAddress(), CKString(u"10.0.0.7"));
}

TEST_F(PrinterEvents, PrepopulatingEntersTheUsersRefreshedDefaultDevmodeInTheMergeCache) {
    plat::PrinterHandle q = AddModelQueue(u"Merged", "Kovra Test Merged");
    // A secure-print default whose pass code was typed before the user
    // stored one.
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    AttributeBytesRawList doc;
    // Feature 5 is the control that must keep its 2 through the refresh. Feature 638 starts as an
    // empty blob and must hold the stored pass code afterwards.
    doc.AddAttributeBytes(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(2, true));
    doc.AddAttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(7891), true));
    doc.AddAttributeBytes(AttributeBytesFeatureId(638), AttributeBytesDataBlobValue(ByteBuffer(), true));
    devmodetest::WritePersistentAttributes(d, doc);
    {
        KDevmode w(d.data(), d.size(), false);
        // Nonzero hashes are planted so that the zeros read from the cached devmode later prove
        // that they were cleared.
        w.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, 0x1111);
        w.SetDwordAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, 0x2222);
        w.WriteAttributesToOemBlock(false);
    }
    const auto setUserDefault = [&](const std::vector<uint8_t>& bytes) {
        plat::PrinterInfo info;
        info.devMode = bytes;
        // Level 9 is the per-user default devmode, as opposed to the printer's global one.
        ASSERT_EQ(plat::SetPrinter(q, 9, &info, 0), plat::ERROR_SUCCESS);
    };
    setUserDefault(d.bytes);
    const std::string code = "4711";
    PasscodeDatabase(nullptr, q).StorePasscode(
        CKString(), ByteBuffer(reinterpret_cast<const uint8_t*>(code.data()), code.size()), PasscodeDatabase::kSingle,
        PasscodeRules::kJobPassword, false, false);

    // The cache's test time is static and would outlast this test, so the last line sets it back
    // to 0.
    DevmodeMergeCache::SetTimeForTests(1'000'000);
    WorkflowObjectWithReusableDataModel workflow(q);
    DevmodeMergeCache cache(q);
    ASSERT_FALSE(cache.IsReadOnly());
    // A missing entries key gives an empty list, so "nothing cached yet" needs no separate case.
    const auto entries = [&] {
        std::vector<CKString> names;
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, cache.GetEntriesKeyName(), plat::KEY_READ))
            key.EnumKeyNames(names);
        return names;
    };
    // The settings hash a merge takes of a devmode whose stored-settings and
    // common-configuration hashes are cleared.
    const ProductData* product = workflow.IsLoaded() ? workflow.GetProductDataObj() : nullptr;
    // Takes the bytes by value because the KDevmode writes into its buffer; the caller's devmode
    // must keep its hashes for the later comparisons. A result of 0 stands for no manager.
    const auto settingsHash = [&](std::vector<uint8_t> bytes) {
        KDevmode k(bytes.data(), bytes.size(), false);
        k.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, 0);
        k.SetDwordAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, 0);
        k.WriteAttributesToOemBlock(false);
        std::unique_ptr<MsFeatureManager> manager;
        CreateMsFeatureManagerForDevmode(manager, q, k, 1, nullptr, nullptr);
        return manager ? manager->ComputeDevmodeSettingsHash(product) : 0u;
    };
    // Answers through references because an ASSERT can only be used in a function returning void.
    // It ends just this lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
    // as well. The entry's name carries both hashes, but the first alone finds its devmode.
    const auto onlyEntry = [&](uint32_t& first, uint32_t& second, std::vector<uint8_t>& entered) {
        const std::vector<CKString> names = entries();
        ASSERT_EQ(names.size(), 1u);
        ASSERT_TRUE(DevmodeMergeCache::ParseEntryName(names[0], first, second));
        ASSERT_TRUE(cache.TryToGetAppIndependentMergedDevmodeFromCache(first, d.size(), entered));
    };
    // Without the merge cache only the registry caches are made.
    printerevents::PrepopulateCaches(q);
    EXPECT_TRUE(entries().empty());

    printerevents::PrepopulateCaches(q, &workflow, &cache);
    uint32_t first = 0, second = 0;
    std::vector<uint8_t> entered;
    ASSERT_NO_FATAL_FAILURE(onlyEntry(first, second, entered));
    KDevmode read(entered.data(), entered.size(), false);
    EXPECT_EQ(read.GetStoredSettingsHash(), 0u);
    EXPECT_EQ(read.GetCommonConfigurationHash(), 0u);
    // The stored pass code and its backup are in the entry's devmode, the
    // rest of the document as it was.
    const ByteBuffer* stored = read.GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES);
    ASSERT_NE(stored, nullptr);
    AttributeBytesRawList kept;
    ASSERT_TRUE(PersistentAttributes(*stored, false, nullptr)
                    .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept));
    const AttributeBytesIndexedList refreshed(kept);
    const ByteBuffer password = refreshed.GetDataBlobValue(AttributeBytesFeatureId(638));
    // The pass code is held twice in different forms: as raw bytes in feature 638 and as text in
    // feature 965.
    EXPECT_EQ(std::string(password.data(), password.data() + password.size()), code);
    EXPECT_EQ(refreshed.GetStringValue(AttributeBytesFeatureId(965)).ToUtf8(), code);
    EXPECT_EQ(refreshed.GetIntegerValue(AttributeBytesFeatureId(5)), 2);
    CKString login;
    EXPECT_TRUE(read.GetStringAttribute(KDM_ATTR_USER_PREFERENCES, login));
    EXPECT_EQ(login, User::GetUserNameW());
    // Found under the hash of the devmode as the user's default holds it,
    // the second hash the refreshed devmode's.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, settingsHash(d.bytes));
    EXPECT_EQ(second, settingsHash(entered));

    // Nothing left to refresh: one hash, the devmode as stored.
    setUserDefault(entered);
    // The earlier entry must go first, since onlyEntry expects exactly one name.
    cache.ClearCache();
    printerevents::PrepopulateCaches(q, &workflow, &cache);
    std::vector<uint8_t> again;
    ASSERT_NO_FATAL_FAILURE(onlyEntry(first, second, again));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, settingsHash(entered));
    // A second pass over an already refreshed devmode must change no byte, otherwise each run
    // would produce a new hash and a new entry.
    EXPECT_EQ(again, entered);
    DevmodeMergeCache::SetTimeForTests(0);
}
