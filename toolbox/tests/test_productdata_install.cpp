// Product data: installing a product cabinet as the spooler does, using it
// from another process, and cleaning up after deleted printers and drivers.
#include <sys/stat.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "platform/registry/Registry.h"
#include "platform/tests/ChildProcess.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataDemo.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/persist/CabFileMpt.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace productdata_test;

namespace {

// The registry string is built by hand as UTF-16LE: the low byte of a character, then its high
// byte, then a two-byte terminator that the size passed on includes. u"PostScript" has 10
// characters and so is stored as 22 bytes. A failed ASSERT here returns from this helper only; the
// calling test records the failure and goes on.
void SetQueueString(plat::PrinterHandle h, const char16_t* name, const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    ASSERT_EQ(plat::SetPrinterData(h, name, plat::REG_SZ, bytes.data(), uint32_t(bytes.size())), 0u);
}

// A result of 0 means the value was found. Any other code reads as absent, so a negative check
// does not tell a missing value from another failure of the call.
bool HasPrinterData(plat::PrinterHandle h, const char16_t* name) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    return plat::GetPrinterDataEx(h, plat::kPrinterDriverDataKey, name, &type, &data) == 0;
}

// The demo cabinet with one more member beside the product's own.
void BuildCabinet(const CKString& path, const std::vector<CabFileMember>& extra = {}) {
    // CreateCabFile writes to a path, not to memory. The nested cabinet therefore goes to a
    // temporary file beside the target, is read back as bytes and becomes a member of the outer
    // one. It is unlinked afterwards so that only the finished cabinet stays in the driver's
    // version folder.
    const std::string nestedPath = Linux(path) + ".inner";
    CCabFileMpt::CreateCabFile(CKString::FromUtf8(nestedPath), ProductDataDemo::GetDemoNestedCabinetMembers());
    ByteBuffer nested;
    SimpleFile(CKString::FromUtf8(nestedPath)).ReadTheFile(nested);
    ::unlink(nestedPath.c_str());
    std::vector<CabFileMember> members = ProductDataDemo::GetDemoCabinetMembers(nested);
    members.insert(members.end(), extra.begin(), extra.end());
    CCabFileMpt::CreateCabFile(path, members);
}

// What a process that never parsed a mapping file answers for the queue.
void CheckFactsOfTheDemoQueue(const char16_t* queueName) {
    plat::PrinterHandle h = nullptr;
    // The queue is opened by name rather than through a handle passed in, so the same checks can
    // run in the child process, which has no handle of its parent's. The ASSERT leaves before a
    // ProductData is built on a null handle.
    ASSERT_EQ(plat::OpenPrinter(queueName, &h), 0u);
    // The model name is left empty and has to come from the queue. AddQueue stored "Kovra Demo
    // 4020" there as "kModelId", and the next checks expect that model and its product id DM01.
    ProductData product(h, CKString(), ProductData::eModelTypeQueueModelId);
    EXPECT_TRUE(product.IsValidated());
    EXPECT_EQ(product.GetModelName(), CKString(u"Kovra Demo 4020"));
    EXPECT_EQ(product.GetPrinterProductUniqueId(), CKString(u"DM01"));
    EXPECT_EQ(product.GetControllerFamily(true), ProductData::kValueVonta);
    EXPECT_EQ(product.GetCompanyName(), ProductData::kValueCompanyKovra);
    EXPECT_TRUE(product.IsColorCapable());
    EXPECT_TRUE(product.IsFaxCapable());          // from ALL_MODELS
    EXPECT_FALSE(product.SupportsDeviceFonts());  // from ALL_MODELS
    EXPECT_TRUE(product.IsKSACode9Allowed());
    // This asks about a model other than the queue's own, so the answer must come from the
    // mappings as a whole and not just from the entry for DM01. The SysObjectId lookup below
    // likewise ends at another controller.
    EXPECT_EQ(product.GetPrinterControllerFromModel(CKString(u"Demo 5050")), ProductData::kValueHalvorine);
    EXPECT_EQ(product.GetRatedSpeed(), 40);
    EXPECT_DOUBLE_EQ(product.GetPlatformVersion(), 2.5);
    EXPECT_EQ(product.GetSupportedPDLS(), ProductData::kPdlPcl6 | ProductData::kPdlPostScript);
    EXPECT_EQ(product.GetPrinterControllerFromSysObjectId(CKString(u"1.3.6.1.4.1.53900.1.3010.1")),
              ProductData::kValueZandrel);

    ProductData::PdlContext context;
    // The two sizes come out as 16-bit little-endian values at the end of the PCL XL command: 4960
    // is 0x1360 and gives 60 13, 7016 is 0x1B68 and gives 68 1B. Without a context the entity for
    // the area would add no bytes.
    context.physicalAreaX = 4960;
    context.physicalAreaY = 7016;
    ByteBuffer bytes;
    EXPECT_TRUE(product.GetPDLCommand(CKString(u"PageOrigin"), CKString(u"Default"), ProductData::ePdlPcl6, bytes,
                                      &context));
    EXPECT_EQ(bytes.bytes(), (std::vector<uint8_t>{0xC0, 0x01, 0x60, 0x13, 0x68, 0x1B}));
    // The buffer still holds the PCL XL bytes from the call above. The exact comparison that
    // follows also proves that a successful call replaces the content instead of appending to it.
    EXPECT_TRUE(product.GetPDLCommand(CKString(u"PageOrigin"), CKString(u"Default"), ProductData::ePdlPostScript,
                                      bytes));
    const std::string ps = "<< /PageOffset [0 0] >> setpagedevice\r\n";
    EXPECT_EQ(bytes.bytes(), std::vector<uint8_t>(ps.begin(), ps.end()));
    // The feature exists but has no option called "Other", so the lookup fails instead of falling
    // back to "Default".
    EXPECT_FALSE(product.GetPDLCommand(CKString(u"PageOrigin"), CKString(u"Other"), ProductData::ePdlPcl6, bytes));
    EXPECT_EQ(ProductData::GetDCPContentVersionFromPath(product.GetPublicDCPFolderPath(true) + u"\\DM01"),
              CKString(u"5.303.24.1"));
    plat::ClosePrinter(h);
}

}  // namespace

TEST(ProductDataInstall, ChildReadsTheStoredMappings) {
    // In an ordinary run no parent has prepared the "Office" queue, so the test must not run
    // there. The role text has to match the one given to childprocess::Start: a skipped test is no
    // failure, so with differing names the parent would see success although nothing was checked.
    if (childprocess::Role() != "reader") GTEST_SKIP() << "runs as a child of the install test";
    CheckFactsOfTheDemoQueue(u"Office");
    // This process parsed no mapping file: everything came from "KProductData".
    EXPECT_TRUE(ProductData::m_productMappings.empty());
}

TEST(ProductDataInstall, UnpackingAsTheSpoolerServesAnotherProcess) {
    // The child process must not enter this test, or it would set up an installation and start a
    // child of its own.
    if (!childprocess::Role().empty()) GTEST_SKIP();
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    SetQueueString(h, u"kPDL", u"PostScript");  // a PostScript driver takes the colour profiles
    const CKString cabinet = ProductDataSystem::GetDriverFile(h, 27);
    ASSERT_EQ(cabinet.CompareNoCase(CKString(std::u16string_view(VersionFolder())) + u"\\q5DM01VL.cab"), 0)
        << cabinet.ToUtf8();
    // A foreign colour profile, and one already in the colour folder, stay as they are.
    const CKString colorFolder = ProductDataSystem::GetColorDirectoryPath();
    // WriteFile neither creates folders nor reports a file it could not open, so the colour folder
    // has to exist first.
    plat::EnsureDirectory(Linux(colorFolder), 0755);
    WriteFile(Linux(colorFolder) + "/sRGB.icm", "system profile");
    // The path was compared with the expected name above because the cabinet has to lie exactly
    // where the unpacking looks for it. The extra profile shares its name with the one in the
    // colour folder but has other content.
    BuildCabinet(cabinet, {CabFileMember::FromBytes(CKString(u"V5.0\\sRGB.icm"), ByteBuffer(CKString(u"x")))});

    // The role decides whether the parsed mappings are stored with the queue. Under SpoolerService
    // "KProductData" is written; the next test does the same work as an application and finds no
    // such value.
    plat::SetPrintExecutionContext(plat::PrintExecutionContext::SpoolerService);
    ProductData spooler(h, CKString(), ProductData::eModelTypeQueueProductId);
    EXPECT_TRUE(spooler.UnpackProductCabFile(0));
    EXPECT_TRUE(spooler.HasProductCabBeenExtracted());
    const std::string pub = Linux(spooler.GetPublicDCPFolderPath(true));
    EXPECT_TRUE(Exists(pub + "/Kovra.map"));
    EXPECT_TRUE(Exists(pub + "/DM01/DM01pdl.xml"));    // from the nested cabinet
    EXPECT_FALSE(Exists(pub + "/DM01/DM01data.cab"));  // unpacked and deleted
    // Colour profiles part ways here. The product's own .icc leaves the public folder for the
    // colour folder, while sRGB.icm, not being one of ours by name, stays where it was unpacked.
    EXPECT_FALSE(Exists(pub + "/DM01/Kovra Demo Color.icc"));
    EXPECT_TRUE(Exists(Linux(colorFolder) + "/Kovra Demo Color.icc"));
    EXPECT_TRUE(Exists(pub + "/sRGB.icm"));
    EXPECT_EQ(spooler.GetDCPMap().count(CKString(u"DM01")), 1u);
    EXPECT_TRUE(HasPrinterData(h, u"KProductData"));
    plat::SetPrintExecutionContext(plat::PrintExecutionContext::Application);

    // The child needs the queue and its stored "KProductData", so it has to finish while root is
    // alive: the destructor of ProductDataRoot resets the spooler. Any failed check in the child
    // gives a nonzero exit status, which the Wait below reports.
    const pid_t child = childprocess::Start("ProductDataInstall.ChildReadsTheStoredMappings", "reader");
    ASSERT_GT(child, 0);
    EXPECT_EQ(childprocess::Wait(child), 0);
    plat::ClosePrinter(h);
}

TEST(ProductDataInstall, ApplicationUnpacksAndParsesButStoresNothing) {
    // The constructor sets the Application role and empties the process's tables. Mappings left by
    // an earlier test would otherwise answer the questions and hide whether the cabinet was really
    // unpacked.
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    BuildCabinet(ProductDataSystem::GetDriverFile(h, 27));
    // No "KProductData" yet: the first question unpacks the driver's cabinet.
    CheckFactsOfTheDemoQueue(u"Office");
    // These two checks are the reverse of the child's: here the mappings live in this process's
    // table and the queue has no stored copy.
    EXPECT_FALSE(HasPrinterData(h, u"KProductData"));
    EXPECT_FALSE(ProductData::m_productMappings.empty());
    plat::ClosePrinter(h);
}

TEST(ProductDataInstall, DemoInstallationIsIdempotent) {
    ProductDataRoot root;
    root.InstallDriver();
    // With empty ids AddQueue sets neither "kProdUID" nor "kModelId", so everything the facts
    // below rely on has to come from the demo installation itself.
    plat::PrinterHandle h = root.AddQueue(u"Demo", u"", u"");
    CKString error;
    EXPECT_TRUE(ProductDataDemo::InstallDemoProductData(CKString(u"Demo"), &error)) << error.ToUtf8();
    // The second call meets the files and queue values of the first and must still succeed.
    EXPECT_TRUE(ProductDataDemo::InstallDemoProductData(CKString(u"Demo"), &error)) << error.ToUtf8();
    EXPECT_TRUE(HasPrinterData(h, u"KProductData"));
    EXPECT_TRUE(HasPrinterData(h, u"kUPDCurrentModel"));
    const CKString facts = ProductDataDemo::DescribeProductFacts(CKString(u"Demo"));
    // Find gives a position, and a match at the very start is 0, so the test is for at least 0 and
    // not for a true value. In the next check 1B25 is the command in hexadecimal: the bytes ESC
    // and '%'.
    EXPECT_GE(facts.Find(u"model: Kovra Demo 4020"), 0) << facts.ToUtf8();
    EXPECT_GE(facts.Find(u"PDL command JobStart/On: 1B25"), 0) << facts.ToUtf8();
    EXPECT_FALSE(ProductDataDemo::InstallDemoProductData(CKString(u"No such queue"), &error));
    // The host's demo queue names its model itself.
    plat::PrinterHandle host = root.AddQueue(u"Host demo", u"", u"");
    EXPECT_TRUE(ProductDataDemo::InstallDemoProductDataForQueue(host, CKString(u"Kovra H10 Copier-Printer"), &error))
        << error.ToUtf8();
    EXPECT_GE(ProductDataDemo::DescribeProductFacts(CKString(u"Host demo")).Find(u"controller family: 8433"), 0);
    // A null queue handle is answered with false, as is the unknown queue name above.
    EXPECT_FALSE(ProductDataDemo::InstallDemoProductDataForQueue(nullptr, CKString(), &error));
    plat::ClosePrinter(host);
    plat::ClosePrinter(h);
}

TEST(ProductDataInstall, DamagedOrMissingCabinetsReportFailure) {
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    // The spooler role matters for the check on "KProductData" below: an application would not
    // store the value even after success, so only in this role does its absence show that the
    // damaged cabinet was rejected.
    plat::SetPrintExecutionContext(plat::PrintExecutionContext::SpoolerService);
    ProductData product(h, CKString(), ProductData::eModelTypeQueueProductId);
    EXPECT_FALSE(product.UnpackProductCabFile(0));  // the driver has no product cabinet
    // The file has the right four-byte cabinet signature followed by 200 filler bytes. A check of
    // the signature alone would accept it, so the failure has to come from reading the rest.
    WriteFile(Linux(ProductDataSystem::GetDriverFile(h, 27)), std::string("MSCF") + std::string(200, '\x7f'));
    EXPECT_FALSE(product.UnpackProductCabFile(0));
    EXPECT_FALSE(HasPrinterData(h, u"KProductData"));
    // The same model name is valid once the demo cabinet is unpacked. Here no mapping is
    // available, so the object stays unvalidated and its command lookup returns false.
    ProductData model(h, CKString(u"Kovra Demo 4020"), ProductData::eModelTypeModelNameOnly);
    EXPECT_FALSE(model.IsValidated());
    ByteBuffer bytes;
    EXPECT_FALSE(model.GetPDLCommand(CKString(u"PageOrigin"), CKString(u"Default"), ProductData::ePdlPcl6, bytes));
    plat::ClosePrinter(h);
}

TEST(ProductDataInstall, JavaArchivesNeverReplaceDriverFiles) {
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    const std::string folder = Linux(VersionFolder());
    CCabFileMpt::CreateCabFile(
        CKString(std::u16string_view(VersionFolder())) + u"\\q5JARVL.cab",
        {CabFileMember::FromBytes(CKString(u"jippstack.jar"), ByteBuffer(CKString(u"jar"))),
         CabFileMember::FromBytes(CKString(u"kvrdrv.dll"), ByteBuffer(CKString(u"replaced"))),
         CabFileMember::FromBytes(CKString(u"modellib.jar"), ByteBuffer(CKString(u"x")))});
    // This must be written before the unpacking, so that the archive's modellib.jar meets an
    // existing file. The text is 8 bytes long and the size check below relies on that.
    WriteFile(folder + "/modellib.jar", "existing");
    ProductData product(h, CKString(), ProductData::eModelTypeQueueProductId);
    // The result is false although jippstack.jar does arrive: a refused member makes the call fail
    // as a whole but does not stop the acceptable ones from being unpacked.
    EXPECT_FALSE(product.UnpackJarCabFile(0));  // the module in it is refused
    EXPECT_TRUE(Exists(folder + "/jippstack.jar"));
    struct stat st;
    ASSERT_EQ(::stat((folder + "/kvrdrv.dll").c_str(), &st), 0);
    // InstallDriver creates the module empty, so any size above 0 would mean that the archive's
    // copy had replaced it.
    EXPECT_EQ(st.st_size, 0);  // the driver's module is untouched
    ASSERT_EQ(::stat((folder + "/modellib.jar").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 8);
    // The staging folder has to be gone after a failed run too, not only after a complete one.
    EXPECT_FALSE(Exists(Linux(ProductDataSystem::GetKovraDriverDataFilePath()) + "/JarStaging"));
    EXPECT_TRUE(ProductData::IsOurColorProfileName(CKString(u"Kovra Demo Color.icc")));
    EXPECT_FALSE(ProductData::IsOurColorProfileName(CKString(u"sRGB Color Space Profile.icm")));
    // This name starts with "Kovra" and ends in ".icc" like an accepted one, but it contains path
    // steps. Matching the start and end alone would let a profile name lead out of its folder.
    EXPECT_FALSE(ProductData::IsOurColorProfileName(CKString(u"Kovra..\\..\\x.icc")));
    plat::ClosePrinter(h);
}

TEST(ProductDataCleanup, RemovesOrphansAndKeepsLiveEntries) {
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    std::vector<CKString> live;
    // Everything below treats names outside this list as orphans. With an empty list the live
    // "Office" entries would be deleted as well, so the test stops here if the enumeration fails.
    ASSERT_TRUE(ProductData::EnumeratePerPrinterRegKeysForInstalledPrinters(live));
    EXPECT_EQ(live, std::vector<CKString>{CKString(u"Office")});

    // Shared low-integrity keys.
    const CKString low(u"Software\\Kovra\\PrinterDriver\\V5.0\\Low");
    // The keys cover a live printer, an orphan under the same user, a user with nothing but an
    // orphan, and a user without printers. UserB must vanish once Gone2 is removed and UserC
    // because it was empty from the start, while UserA stays for the sake of Office.
    for (const char16_t* key : {u"\\UserA\\Office\\PtPcCache", u"\\UserA\\Gone", u"\\UserB\\Gone2", u"\\UserC"})
        RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, low + key, plat::KEY_ALL_ACCESS);
    EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(live));
    RegistryKey probe;
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, low + u"\\UserA\\Office\\PtPcCache",
                                             plat::KEY_READ));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, low + u"\\UserA\\Gone", plat::KEY_READ));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, low + u"\\UserB", plat::KEY_READ));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, low + u"\\UserC", plat::KEY_READ));

    // Shared low-integrity folders, with links planted in them.
    const std::string lowFolder = Linux(ProductDataSystem::GetBaseLowIntegrityFolderPath());
    // This folder stands for data outside the cleaned tree. Links to it are planted at three
    // depths: inside an orphaned printer folder, in place of a printer folder and in place of a
    // user folder. Clean-up has to remove the link itself and never descend into its target.
    const std::string outside = root.Path() + "/outside";
    plat::EnsureDirectory(outside, 0755);
    WriteFile(outside + "/secret", "keep me");
    plat::EnsureDirectory(lowFolder + "/UserA/Office", 0755);
    WriteFile(lowFolder + "/UserA/Office/cache.bin", "live");
    plat::EnsureDirectory(lowFolder + "/UserA/Gone", 0755);
    ASSERT_EQ(::symlink(outside.c_str(), (lowFolder + "/UserA/Gone/evil").c_str()), 0);
    plat::EnsureDirectory(lowFolder + "/UserB", 0755);
    ASSERT_EQ(::symlink(outside.c_str(), (lowFolder + "/UserB/Gone2").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (lowFolder + "/UserD").c_str()), 0);
    EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(live));
    EXPECT_TRUE(Exists(lowFolder + "/UserA/Office/cache.bin"));
    EXPECT_FALSE(Exists(lowFolder + "/UserA/Gone"));
    EXPECT_FALSE(Exists(lowFolder + "/UserB"));
    // Exists uses lstat and so sees the link rather than its target. A false result therefore
    // proves that the link is gone, and the check on the secret file proves that its target was
    // left alone.
    EXPECT_FALSE(Exists(lowFolder + "/UserD"));
    EXPECT_TRUE(Exists(outside + "/secret"));

    // Per-user printer keys of this driver.
    const CKString base(u"Software\\Kovra\\PrinterDriver\\V5.0\\");
    // Only "Gone" may disappear. "Foreign" matches no printer either, but its subkey is not one of
    // the driver's, so it is kept. "//csr|x" has the same PrinterPorts subkey as Office and no
    // local queue of that name, yet it must survive as well.
    for (const char16_t* key : {u"Office\\PrinterPorts", u"Gone\\MergedDms", u"Foreign\\Other", u"//csr|x\\PrinterPorts"})
        RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, base + key, plat::KEY_ALL_ACCESS);
    EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(ProductData::eCleanupHkcu));
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_CURRENT_USER, base + u"Office", plat::KEY_READ));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_CURRENT_USER, base + u"Gone", plat::KEY_READ));
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_CURRENT_USER, base + u"Foreign", plat::KEY_READ));
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_CURRENT_USER, base + u"//csr|x", plat::KEY_READ));
    EXPECT_TRUE(ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(ProductData::CleanupTarget(9)));

    // Product data folders of drivers that are gone.
    const std::string productData = Linux(ProductDataSystem::GetKovraDriverDataFilePath()) + "/Product Data";
    for (const char* f : {"/q5DM01VL/V5.0", "/q5XX99VL/V5.0", "/Public/DCPs"}) plat::EnsureDirectory(productData + f, 0755);
    ASSERT_EQ(::symlink(outside.c_str(), (productData + "/q5XX99VL/V5.0/link").c_str()), 0);
    std::vector<CKString> used;
    ASSERT_TRUE(ProductData::EnumerateProductDataFoldersUsedByInstalledDrivers(used));
    // The name is reported in lower case while the folder on disk is "q5DM01VL". The comparison
    // must ignore case, or the clean-up below would delete the folder of an installed driver.
    EXPECT_EQ(used, std::vector<CKString>{CKString(u"q5dm01vl")});
    EXPECT_TRUE(ProductData::DeleteOrphanedProductDataFolders());
    EXPECT_TRUE(Exists(productData + "/q5DM01VL/V5.0"));
    EXPECT_FALSE(Exists(productData + "/q5XX99VL"));
    // "Public" belongs to no driver and is not in the list of used folders, but it holds shared
    // data and must not count as an orphan.
    EXPECT_TRUE(Exists(productData + "/Public/DCPs"));
    EXPECT_TRUE(Exists(outside + "/secret"));

    // One printer's shared keys and folders.
    EXPECT_TRUE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(CKString(u"Office")));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, plat::HKEY_LOCAL_MACHINE, low + u"\\UserA\\Office", plat::KEY_READ));
    EXPECT_FALSE(Exists(lowFolder + "/UserA/Office"));
    // The name becomes part of a key and of a folder path. ".." would point above the user's
    // folder and an empty name at the user's folder itself, so both are refused before anything is
    // deleted.
    EXPECT_FALSE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(CKString(u"..")));
    EXPECT_FALSE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(CKString()));
    EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(4));
    plat::ClosePrinter(h);
}

// The whole runs list the installed printers once and hand the list to each
// hive's clean-up: orphans go, the live printer's key stays.
TEST(ProductDataCleanup, WholeRunsKeepTheLivePrinterInEveryHive) {
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle h = root.AddQueue(u"Office");
    const CKString base(u"Software\\Kovra\\PrinterDriver\\V5.0\\");
    // The event number selects the hive that a run cleans: 4 the machine hive, 1 the user hive.
    // Each run gets its keys only in its own hive, so a mix-up leaves "Gone" in place and fails
    // the test.
    const struct {
        int32_t printerEvent;
        plat::HKEY hive;
        const char* what;
    } runs[] = {
        {4, plat::HKEY_LOCAL_MACHINE, "first phase, machine hive"},
        {1, plat::HKEY_CURRENT_USER, "second phase, user hive"},
    };
    for (const auto& r : runs) {
        for (const char16_t* key : {u"Office\\PrinterPorts", u"Gone\\FaxPreferences"})
            RegistryKey::CreateRegistryKey(r.hive, base + key, plat::KEY_ALL_ACCESS);
        EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(r.printerEvent)) << r.what;
        RegistryKey probe;
        // The full path down to PrinterPorts is opened, so that a run which kept the printer's key
        // but emptied it would also be noticed.
        EXPECT_TRUE(RegistryKey::OpenRegistryKey(probe, r.hive, base + u"Office\\PrinterPorts", plat::KEY_READ))
            << r.what;
        EXPECT_FALSE(RegistryKey::OpenRegistryKey(probe, r.hive, base + u"Gone", plat::KEY_READ)) << r.what;
    }
    plat::ClosePrinter(h);
}
