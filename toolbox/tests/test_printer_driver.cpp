// Printer, PrintDriver and PrintJob over the stand-in spooler.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/tests/ChildProcess.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/ClientJobDataReaderWriter.h"
#include "toolbox/env/PrintJob.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

// The folder that installed driver files end up in. It has no trailing backslash, so InFolder adds
// one before the file name.
constexpr char16_t kFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Replaces a file that exists already. The folder has to be there first, as opening a stream
// creates the file but no directories.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

CKString K(const char16_t* s) { return CKString(s); }
// Takes its argument by value, so the caller's string keeps its case. It builds the expectations
// for file types whose whole path comes back in lower case.
CKString Lower(CKString s) {
    s.MakeLower();
    return s;
}
CKString InFolder(const char16_t* file) { return CKString(kFolder) + u"\\" + file; }

// Gives each test an empty spooler with one driver and two queues that share it. Two queues on one
// driver let a test tell what is kept per driver from what belongs to a single printer.
class PrintDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetSpoolerForTests();
        plat::SetSpoolerAdministratorOverride(true);
        // The capability caches are static and keyed by driver name. The tests install a driver of
        // the same name again and again, so a word left by an earlier test would answer for the
        // new driver.
        PrintDriver::m_CapabilityCaches.ClearForTests();
        // Lies below the root that m_root supplies, apart from the driver folder, so installing a
        // driver has to copy the files from one place to another.
        m_staging = m_root.Path() + "/staging";
        std::filesystem::create_directories(m_staging);
        // Each file holds its own name as contents; the tests need the files to exist and be
        // copied, not to be real modules. Some names expected further down, such as psrender.dll,
        // are left out on purpose of this list, so their paths can't depend on a staged file.
        for (const char* f : {"unidrv.dll", "unidrvui.dll", "pscript5.dll", "ps5ui.dll", "mxdwdrv.dll", "other.dll",
                              "KHFQFUVL.GPD", "KHFQFPVL.PPD", "NODOTNAME", "uiplug.dll", "flowlib2.dll",
                              "kvrdrv.ini", "kvrdrv.cfg", "gamutmap.dll"})
            WriteFile(m_staging + "/" + f, f);
        // The dependents are listed in the order that DriverRecordAndFolder expects back. They
        // include one flowlib, one .ini and one .cfg file, which the lookups by type search for.
        InstallDriver(u"Kovra Test Driver", u"unidrv.dll", u"unidrvui.dll", u"KHFQFUVL.GPD",
                      {u"uiplug.dll", u"flowlib2.dll", u"kvrdrv.ini", u"kvrdrv.cfg", u"gamutmap.dll"});
        m_queue = AddQueue(u"Q", u"Kovra Test Driver");
        m_queue2 = AddQueue(u"Q2", u"Kovra Test Driver");
    }

    // Closes the handles while the spooler that issued them still has its queues, then takes the
    // administrator override back so that it doesn't reach the next test.
    void TearDown() override {
        plat::ClosePrinter(m_queue);
        plat::ClosePrinter(m_queue2);
        plat::SetSpoolerAdministratorOverride(false);
        plat::ResetSpoolerForTests();
    }

    // Builds a driver record whose paths point into the staging folder and has the spooler copy
    // the files from there. The files must have been staged before. A failed assertion ends this
    // helper and not the test that called it.
    void InstallDriver(const char16_t* name, const char16_t* driver, const char16_t* config, const char16_t* data,
                       std::vector<std::u16string> dependents = {}) {
        const std::u16string s = plat::Utf8ToUtf16(m_staging) + u"/";
        plat::DriverInfo d;
        d.name = name;
        d.driverPath = s + driver;
        d.configFile = s + config;
        d.dataFile = s + data;
        for (std::u16string& dep : dependents) d.dependentFiles.push_back(s + dep);
        // The empty server name means the local machine. Level 3 has room for the dependent files
        // but not for a print processor, which is why PrintProcessorOfTheQueue fills in its own
        // level 8 record.
        ASSERT_EQ(plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES), plat::ERROR_SUCCESS);
    }

    // Returns an open handle that the caller has to close. It uses EXPECT because ASSERT can't be
    // used in a function that returns a value; on failure the test goes on with whatever the
    // handle then holds, null if it wasn't set.
    plat::PrinterHandle AddQueue(const char16_t* name, const char16_t* driver) {
        plat::PrinterInfo q;
        q.printerName = name;
        q.driverName = driver;
        q.portName = u"LPT1:";
        plat::PrinterHandle h = nullptr;
        EXPECT_EQ(plat::AddPrinter(q, &h), plat::ERROR_SUCCESS);
        return h;
    }

    // Writes straight through the spooler, not through Printer or PrintDriver, so the classes
    // under test get no notice of the change. The tests of kept and cached values depend on that.
    // The size passed is in bytes, not characters.
    static void SetString(plat::PrinterHandle h, const char16_t* value, const char16_t* text,
                          const char16_t* key = plat::kPrinterDriverDataKey) {
        const std::vector<uint8_t> b = plat::RegEncodeString(text);
        ASSERT_EQ(plat::SetPrinterDataEx(h, key, value, plat::REG_SZ, b.data(), uint32_t(b.size())),
                  plat::ERROR_SUCCESS);
    }

    // Declared before the other members and so destroyed after them.
    plat::ScopedKovraRoot m_root;
    std::string m_staging;
    plat::PrinterHandle m_queue = nullptr;
    plat::PrinterHandle m_queue2 = nullptr;
};

// Exposes the protected reader of the product id.
class ProbeDriver : public PrintDriver {
public:
    using PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames;
};

// ---------------------------------------------------------------- the driver record

// Within an operation, levels 1 and 2 are cut from the one level-3 read:
// each answers exactly the fields (and size) the spooler gives for it, in
// either order of asking.
TEST_F(PrintDriverTest, LowerLevelsWithinAnOperationMatchTheSpoolersRecords) {
    // Compares field by field, so that a failure names the field and the level it happened at. The
    // size check at the end also catches a record that is sized for a level other than the one
    // asked for.
    const auto same = [](const plat::DriverInfo& a, const plat::DriverInfo& b, uint32_t level) {
        EXPECT_EQ(a.name, b.name) << level;
        EXPECT_EQ(a.version, b.version) << level;
        EXPECT_EQ(a.environment, b.environment) << level;
        EXPECT_EQ(a.driverPath, b.driverPath) << level;
        EXPECT_EQ(a.dataFile, b.dataFile) << level;
        EXPECT_EQ(a.configFile, b.configFile) << level;
        EXPECT_EQ(a.helpFile, b.helpFile) << level;
        EXPECT_EQ(a.dependentFiles, b.dependentFiles) << level;
        EXPECT_EQ(a.monitorName, b.monitorName) << level;
        EXPECT_EQ(a.defaultDataType, b.defaultDataType) << level;
        EXPECT_EQ(plat::GetRecordSize(a, level), plat::GetRecordSize(b, level)) << level;
    };
    // The three orders begin with the smallest level, the largest and the middle one, so a lower
    // level is asked for both before and after the level 3 record.
    for (const std::vector<uint32_t>& order : {std::vector<uint32_t>{1, 2, 3}, std::vector<uint32_t>{3, 2, 1},
                                                std::vector<uint32_t>{2, 1, 3}}) {
        // One scope spans the three levels while a new PrintDriver is made for each. Whatever
        // passes from one level to the next therefore comes through the operation and not through
        // the object.
        const PrintDriver::OperationScope operation(m_queue);
        for (const uint32_t level : order) {
            plat::DriverInfo direct;
            ASSERT_EQ(plat::GetPrinterDriver(m_queue, u"", level, direct), plat::ERROR_SUCCESS);
            PrintDriver d;
            const plat::DriverInfo* kept = d.GetDriverInfo(m_queue, static_cast<int32_t>(level));
            ASSERT_NE(kept, nullptr);
            // The object reports the level the caller asked for, even where the fields were cut
            // from a level 3 record.
            EXPECT_EQ(d.GetDriverInfoLevel(), static_cast<int32_t>(level));
            same(*kept, direct, level);
        }
        EXPECT_EQ(PrintDriver().GetDriverName(m_queue), u"Kovra Test Driver");
    }
}

TEST_F(PrintDriverTest, DriverRecordAndFolder) {
    PrintDriver d;
    // Nothing has been read yet, so there is no record to point to. The pointer that GetDriverInfo
    // returns below is the same one that this getter then gives.
    EXPECT_EQ(d.GetDriverInfoPtr(), nullptr);
    const plat::DriverInfo* info = d.GetDriverInfo(m_queue, 3);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, d.GetDriverInfoPtr());
    EXPECT_EQ(d.GetDriverInfoLevel(), 3);
    EXPECT_GT(d.GetDriverInfoSize(), 80u);
    EXPECT_EQ(d.GetDriverName(m_queue), u"Kovra Test Driver");
    // The forms that take a name need no handle from the caller and have to agree with the handle
    // forms.
    EXPECT_EQ(d.GetDriverName(K(u"Q2")), u"Kovra Test Driver");
    EXPECT_EQ(d.GetDriverPathFromHandle(m_queue), kFolder);
    EXPECT_EQ(d.GetDriverPathFromName(K(u"Q")), kFolder);
    // File names without their folder, in the order of installation.
    EXPECT_EQ(d.GetDriverDependentFiles(m_queue),
              (std::vector<CKString>{K(u"uiplug.dll"), K(u"flowlib2.dll"), K(u"kvrdrv.ini"), K(u"kvrdrv.cfg"),
                                     K(u"gamutmap.dll")}));
    EXPECT_EQ(PrintDriver::GetPrinterDriverDirectoryRoot(), kFolder);
    EXPECT_EQ(PrintDriver::GetKovraDriverDataFilePath(), CKString(kFolder) + u"\\Kovra");
    // Accepts a null handle, since the data folder hangs off the driver directory and not off a
    // queue.
    EXPECT_EQ(PrintDriver::GetKovraDriverDataFilePathFromHandle(nullptr), CKString(kFolder) + u"\\Kovra");
}

TEST_F(PrintDriverTest, BadHandlesAndMissingQueuesFail) {
    PrintDriver d;
    // Three ways for a handle to be bad: null, the invalid value, and a number that the spooler
    // never gave out. The last one can't be told from a good handle by its value, so the failure
    // has to come from the spooler.
    for (plat::PrinterHandle h : {plat::PrinterHandle(nullptr), plat::InvalidPrinterHandle(),
                                  reinterpret_cast<plat::PrinterHandle>(uintptr_t(0x999))}) {
        EXPECT_THROW(d.GetDriverInfo(h, 2), ExceptionPrintDriverFailure);
        EXPECT_THROW(d.GetDriverCapability(h, PrintDriver::kPdlGroup), ExceptionPrintDriverFailure);
        EXPECT_THROW(d.GetDisplayableDriverVersion(h), ExceptionPrintDriverFailure);
        EXPECT_THROW(d.GetDriverPathFromHandle(h), ExceptionPrintDriverFailure);
        // These three answer with a default and don't throw: an empty name, state 1 (the one
        // stored as "No") and no language bit. Code that must tell a bad handle from such an
        // answer has to use one of the throwing calls above.
        EXPECT_TRUE(d.GetDriverName(h).IsEmpty());
        EXPECT_EQ(d.GetInstallationStateFromHandle(h), 1);
        EXPECT_EQ(d.GetPDLTypeFromHandle(h), 0u);
    }
    EXPECT_THROW(d.GetDriverInfo(K(u"No Such Queue"), 3), ExceptionPrintDriverFailure);
    EXPECT_TRUE(d.GetDriverName(K(u"No Such Queue")).IsEmpty());
    // For a queue that doesn't exist the string reader gives an empty text and the DWORD reader
    // throws. A 0 from the DWORD reader thus never stands for a missing queue.
    EXPECT_TRUE(PrintDriver::GetDeviceFeatureValueString(K(u"No Such Queue"), u"kPDL").IsEmpty());
    EXPECT_THROW(PrintDriver::GetDeviceFeatureValueDWORD(K(u"No Such Queue"), u"kX"), ExceptionPrintDriverFailure);
    EXPECT_THROW(d.GetDriverFiles(K(u"No Such Queue"), PrintDriver::UiPlug), ExceptionPrintDriverFailure);
    // Both calls throw here although the queue exists, so the cause isn't a bad handle or name.
    EXPECT_THROW(PrintDriver::BackupDriverStore(m_queue), ExceptionPrintDriverFailure);
    EXPECT_THROW(PrintDriver::RestoreDriverStore(K(u"Q")), ExceptionPrintDriverFailure);
}

TEST_F(PrintDriverTest, DamagedDriverRecordIsAFailureNotARepairedRecord) {
    {
        // Takes on user 0 for the write to the machine key. The block ends before the driver
        // record is read, so the read runs under the test's usual identity.
        plat::ScopedThreadIdentity system(0);
        plat::HKEY key = plat::kNullKey;
        ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE,
                                     u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\"
                                     u"Drivers\\Version-3\\Kovra Test Driver",
                                     0, plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_SUCCESS);
        // Three bytes of binary data: neither a string type nor a whole number of 16-bit
        // characters, so no list of file names can be made from them.
        const std::vector<uint8_t> bad = {0xFF, 0xFE, 0x00};
        ASSERT_EQ(plat::RegSetValueEx(key, u"Dependent Files", plat::REG_BINARY, bad.data(), 3), plat::ERROR_SUCCESS);
        plat::RegCloseKey(key);
    }
    PrintDriver d;
    EXPECT_THROW(d.GetDriverInfo(m_queue, 8), ExceptionPrintDriverFailure);
    // After a failed read the object holds no partial record, and level -1 marks it as holding
    // none. Had the read left fields behind, a later getter could have passed them off as a good
    // record.
    EXPECT_EQ(d.GetDriverInfoPtr(), nullptr);
    EXPECT_EQ(d.GetDriverInfoLevel(), -1);
    // The name is empty although the damaged value concerns the dependent files: a record is taken
    // as a whole or not at all.
    EXPECT_TRUE(d.GetDriverName(m_queue).IsEmpty());
    EXPECT_THROW(d.GetDriverDependentFiles(m_queue), ExceptionPrintDriverFailure);
}

// ---------------------------------------------------------------- files

TEST_F(PrintDriverTest, DriverFilesByType) {
    // The text goes into the cabinet's name: "dk" leads to langresdk.cab in the TextResourceCab
    // row.
    SetString(m_queue, u"kResDll", u"dk");
    // Some answers come from the queue's driver record, such as the data file; others are names
    // put together in the driver folder without the file having to exist. Rows that use Lower
    // expect the whole path in lower case. The precompiled file takes the data file's name with
    // another extension, so KHFQFUVL.GPD gives khfqfuvl.bud. A product cabinet is named by the id
    // in the data file's name, HFQF, unless the text argument supplies another, as ZZ01 does.
    const struct {
        int32_t type;
        const char16_t* text;
        CKString expected;
    } cases[] = {
        {PrintDriver::DataFile, u"", InFolder(u"KHFQFUVL.GPD")},
        {PrintDriver::DriverModule, u"", InFolder(u"unidrv.dll")},
        {PrintDriver::PsRender, u"", InFolder(u"psrender.dll")},
        {PrintDriver::UiPlug, u"", InFolder(u"uiplug.dll")},
        {PrintDriver::ModelLib, u"", InFolder(u"modellib.dll")},
        {PrintDriver::Reserved7, u"", CKString()},
        {PrintDriver::FlowLibDependent, u"", Lower(InFolder(u"flowlib2.dll"))},
        {PrintDriver::FlowLib2, u"", InFolder(u"flowlib2.dll")},
        {PrintDriver::PbkStore, u"", InFolder(u"pbkstore.dll")},
        {PrintDriver::FaxDirV1, u"", InFolder(u"faxdirv1.exe")},
        {PrintDriver::IniDependent, u"", Lower(InFolder(u"kvrdrv.ini"))},
        {PrintDriver::CfgDependent, u"", Lower(InFolder(u"kvrdrv.cfg"))},
        {PrintDriver::PrecompiledDataFile, u"", Lower(InFolder(u"KHFQFUVL.bud"))},
        {PrintDriver::ProductDll, u"", InFolder(u"q5_HFQF.dll")},
        {PrintDriver::ProductDataCab, u"", InFolder(u"q5HFQFVL.cab")},
        {PrintDriver::ProductDataCab, u"ZZ01", InFolder(u"q5ZZ01VL.cab")},
        {PrintDriver::TextResourceCab, u"", InFolder(u"langresdk.cab")},
        {PrintDriver::DtdCab, u"", InFolder(u"q5DTDVL.cab")},
        {PrintDriver::JarCab, u"", InFolder(u"q5JARVL.cab")},
        {PrintDriver::IppClientClassPath, u"",
         K(u".;jippstack.jar;jippask.jar;jippops.jar;jippdata.jar;jipputil.jar com.kovra.IppUtil.Client")},
        {PrintDriver::ConfigModule, u"", InFolder(u"unidrvui.dll")},
        {PrintDriver::XpsHelper, u"", InFolder(u"xpshelper.exe")},
        {34, u"", CKString()},
    };
    PrintDriver d;
    // One object answers all the rows, so an earlier type must not affect a later one. Types
    // without a file, such as 34, give an empty string and no exception.
    for (const auto& c : cases)
        EXPECT_EQ(d.GetDriverFiles(m_queue, c.type, CKString(c.text)), c.expected) << c.type;

    // A code is put into the file name in lower case, so "Z" gives langresz.cab. "K" selects the
    // cabinet without a suffix, and "X" selects none at all.
    const struct {
        const char16_t* code;
        CKString expected;
    } resources[] = {{u"K", InFolder(u"langres.cab")}, {u"o", InFolder(u"langreso.cab")},
                     {u"Z", InFolder(u"langresz.cab")}, {u"X", CKString()}};
    for (const auto& r : resources) {
        // Overwrites the value while the same PrintDriver stays in use: the code is read at each
        // call and isn't kept with the driver record.
        SetString(m_queue, u"kResDll", r.code);
        EXPECT_EQ(d.GetDriverFiles(m_queue, PrintDriver::TextResourceCab), r.expected);
    }
    // No flowlib, .ini or .cfg among the dependents of the second driver.
    InstallDriver(u"PostScript Driver", u"pscript5.dll", u"ps5ui.dll", u"KHFQFPVL.PPD");
    plat::PrinterHandle ps = AddQueue(u"PS", u"PostScript Driver");
    // A .PPD data file leads to .bpd where a .GPD leads to .bud, so the extension depends on the
    // kind of data file.
    EXPECT_EQ(d.GetDriverFiles(ps, PrintDriver::PrecompiledDataFile), Lower(InFolder(u"KHFQFPVL.bpd")));
    EXPECT_TRUE(d.GetDriverFiles(ps, PrintDriver::FlowLibDependent).IsEmpty());
    EXPECT_TRUE(d.GetDriverFiles(ps, PrintDriver::IniDependent).IsEmpty());
    plat::ClosePrinter(ps);
}

TEST_F(PrintDriverTest, ProductIdFromTheDataFileName) {
    // The maker letter, the id, the driver kind and "vl" before the dot; the
    // product data folders of installed drivers are named by the same id.
    const struct {
        // One character is dropped at the front and three before the first dot: "kdm01uvl.gpd"
        // leaves "dm01". "kyst.gpd" has just those four, so nothing is left, and "kab.gpd" is too
        // short. The cut is made at the first dot and not at the last, as the name ending in
        // ".gpd.bak" shows. The case of the id is kept.
        const char16_t* file;
        const char16_t* id;
    } names[] = {{u"kdm01uvl.gpd", u"dm01"}, {u"KHFQFPVL.PPD", u"HFQF"}, {u"k5544uvl.gpd", u"5544"},
                 {u"kyst.gpd", u""}, {u"kab.gpd", u""}, {u".gpd", u""}, {u"NODOTNAME", u""},
                 {u"kdm01uvl.gpd.bak", u"dm01"}};
    for (const auto& n : names)
        EXPECT_EQ(PrintDriver::ProductUniqueIdFromDataFileName(n.file), CKString(n.id)) << CKString(n.file).ToUtf8();

    ProbeDriver d;
    // Here the name comes from the queue's driver record, whose data file is KHFQFUVL.GPD.
    EXPECT_EQ(d.GetProductUniqueIdUsedInTheDriverFilenames(m_queue), u"HFQF");
    InstallDriver(u"No Dot", u"unidrv.dll", u"unidrvui.dll", u"NODOTNAME");
    plat::PrinterHandle h = AddQueue(u"ND", u"No Dot");
    // A data file name that yields no id is an empty answer, not an exception.
    EXPECT_TRUE(d.GetProductUniqueIdUsedInTheDriverFilenames(h).IsEmpty());
    plat::ClosePrinter(h);
}

TEST_F(PrintDriverTest, ProductDataCabinetNameAndTime) {
    PrintDriver d;
    CKString name;
    // Starts at 1 so that the check below can tell a time that was set to 0 from one that was left
    // alone.
    uint64_t time = 1;
    // The time pointer may be null. The result is false because the cabinet isn't on disk, yet the
    // name is filled in all the same, so callers can't take a non-empty name as a sign that the
    // file exists.
    EXPECT_FALSE(d.GetProductDataCabFileNameAndFileTime(m_queue, name, nullptr));
    EXPECT_FALSE(d.GetProductDataCabFileNameAndFileTime(m_queue, name, &time));
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(name, u"q5HFQFVL.cab");
    std::string cab;
    // Turns the Windows path into the path of the host's file system, which is the form that the
    // stream in WriteFile needs.
    ASSERT_EQ(plat::MapWindowsPath(InFolder(u"q5HFQFVL.cab").View(), cab), plat::ERROR_SUCCESS);
    WriteFile(cab, "MSCF");
    EXPECT_TRUE(d.GetProductDataCabFileNameAndFileTime(m_queue, name, &time));
    // The time needs more than 32 bits, so this would fail if the upper half were lost on the way.
    EXPECT_GT(time >> 32, 0u);
}

// ---------------------------------------------------------------- printer data

TEST_F(PrintDriverTest, DeviceFeatureValues) {
    SetString(m_queue, u"kText", u"hello");
    const std::vector<uint8_t> seven = plat::RegEncodeDword(7), zero = plat::RegEncodeDword(0);
    plat::SetPrinterData(m_queue, u"kSeven", plat::REG_DWORD, seven.data(), 4);
    plat::SetPrinterData(m_queue, u"kZero", plat::REG_DWORD, zero.data(), 4);
    const std::vector<uint8_t> multi = plat::RegEncodeMultiString({u"a", u"b"});
    plat::SetPrinterDataEx(m_queue, plat::kDsDriverKey, u"printLanguage", plat::REG_MULTI_SZ, multi.data(),
                           uint32_t(multi.size()));
    // A value of the wrong type reads like a missing one: the text gives 0 as a DWORD, and the
    // number gives an empty string. Note the direction of the BOOL reader. It is true where the
    // DWORD reader answers 0, so a missing value counts as true and a stored 7 as false.
    const struct {
        const char16_t* value;
        uint32_t dword;
        const char16_t* text;
        bool boolean;
    } cases[] = {
        {u"kSeven", 7, u"", false},
        {u"kZero", 0, u"", true},
        {u"kText", 0, u"hello", true},
        {u"kMissing", 0, u"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueDWORD(m_queue, c.value), c.dword);
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(m_queue, c.value), c.text);
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueBOOL(m_queue, c.value), c.boolean);
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(K(u"Q"), c.value), c.text);
    }
    EXPECT_EQ(PrintDriver::GetDeviceFeatureValueStringsEx(m_queue, plat::kDsDriverKey, u"printLanguage"),
              (std::vector<CKString>{K(u"a"), K(u"b")}));
    // A single string isn't turned into a list of one; a value that isn't a multi-string gives no
    // entries.
    EXPECT_TRUE(PrintDriver::GetDeviceFeatureValueStrings(m_queue, u"kText").empty());

    // A queue deleted under the handle: the printer class fails, the driver
    // class says so in its own terms (the strings reader passes it through).
    plat::PrinterHandle doomed = AddQueue(u"Doomed", u"Kovra Test Driver");
    // The queue goes but the handle is still open and not null. The failures below therefore come
    // from the reads themselves and not from a check of the handle's value.
    ASSERT_EQ(plat::DeletePrinter(doomed), plat::ERROR_SUCCESS);
    EXPECT_THROW(PrintDriver::GetDeviceFeatureValueDWORD(doomed, u"kSeven"), ExceptionPrintDriverFailure);
    EXPECT_THROW(PrintDriver::GetDeviceFeatureValueString(doomed, u"kText"), ExceptionPrintDriverFailure);
    EXPECT_THROW(PrintDriver::GetDeviceFeatureValueStrings(doomed, u"kText"), ExceptionPrinterFailure);
    plat::ClosePrinter(doomed);
}

// ---------------------------------------------------------------- capabilities

TEST_F(PrintDriverTest, BaseDriverType) {
    // Pairs of driver module and configuration module. The type follows from the two names
    // together: mxdwdrv.dll gives one base type beside ps5ui.dll and another beside unidrvui.dll.
    InstallDriver(u"PS", u"pscript5.dll", u"ps5ui.dll", u"KHFQFPVL.PPD");
    InstallDriver(u"XPS PS", u"mxdwdrv.dll", u"ps5ui.dll", u"KHFQFUVL.GPD");
    InstallDriver(u"XPS Uni", u"mxdwdrv.dll", u"unidrvui.dll", u"KHFQFUVL.GPD");
    InstallDriver(u"XPS Odd", u"mxdwdrv.dll", u"other.dll", u"KHFQFUVL.GPD");
    InstallDriver(u"Other", u"other.dll", u"other.dll", u"KHFQFUVL.GPD");
    // The low four bits hold the base type and higher bits add what follows from it. 0x202 is base
    // type 2 with the PostScript language bit 0x200; 0x424 is base type 4 with 0x20 and the XPS
    // language bit 0x400.
    const struct {
        const char16_t* driver;
        uint64_t expected;
    } cases[] = {{u"Kovra Test Driver", 0x1}, {u"PS", 0x202}, {u"XPS PS", 0x424}, {u"XPS Uni", 0x428},
                 {u"Other", 0}};
    int n = 0;
    for (const auto& c : cases) {
        // Names the queues B0 to B4, since n rises by one in each pass.
        const std::u16string name = u"B" + std::u16string(1, char16_t(u'0' + n++));
        plat::PrinterHandle h = AddQueue(name.c_str(), c.driver);
        PrintDriver d;
        EXPECT_EQ(d.GetBaseDriverTypeFromDriverInfo2(h), c.expected) << plat::Utf16ToUtf8(c.driver);
        // Asking by group cuts the word down to that group's bits, so 0x424 comes back as 4.
        EXPECT_EQ(d.GetDriverCapability(h, PrintDriver::kBaseTypeGroup), c.expected & 0xF);
        plat::ClosePrinter(h);
    }
    // An unknown partner for mxdwdrv.dll is a failure, while the pair of two unknown modules in
    // the table above is simply type 0.
    plat::PrinterHandle odd = AddQueue(u"Odd", u"XPS Odd");
    PrintDriver d;
    EXPECT_THROW(d.GetBaseDriverTypeFromDriverInfo2(odd), ExceptionPrintDriverFailure);
    // A stored "kBaseDriverCaps" is the answer, whatever the files are.
    const std::vector<uint8_t> caps = {0x02, 0x02, 0, 0, 0, 0, 0, 0x01};
    plat::SetPrinterData(odd, u"kBaseDriverCaps", plat::REG_BINARY, caps.data(), 8);
    EXPECT_EQ(d.GetBaseDriverTypeFromDriverInfo2(odd), 0x0100000000000202ull);
    plat::ClosePrinter(odd);
}

TEST_F(PrintDriverTest, PageDescriptionLanguage) {
    // The names match without regard to case, and an unknown language such as "pcl5e" gives 0. The
    // printLanguage list is asked when kPDL has no text. A text that holds two names, "postscript
    // pclxl", counts as PostScript.
    const struct {
        const char16_t* pdl;
        const char16_t* dsLanguage;
        uint64_t expected;
    } cases[] = {
        {u"PostScript", u"", 0x200}, {u"HPGL2", u"", 0x80},         {u"pclxl", u"", 0x40},
        {u"KRaster", u"", 0x100},    {u"XPS", u"", 0x400},          {u"pcl5e", u"", 0},
        {u"", u"PCLXL", 0x40},       {u"", u"", 0},                 {u"postscript pclxl", u"", 0x200},
    };
    for (const auto& c : cases) {
        // Clears both sources, as a value left by the row before would answer for a row that sets
        // none.
        plat::DeletePrinterData(m_queue, u"kPDL");
        plat::DeletePrinterKey(m_queue, plat::kDsDriverKey);
        if (*c.pdl) SetString(m_queue, u"kPDL", c.pdl);
        if (*c.dsLanguage) {
            // PostScript stands second in this list and doesn't change the answer, which stays
            // 0x40 for PCLXL.
            const std::vector<uint8_t> m = plat::RegEncodeMultiString({c.dsLanguage, u"PostScript"});
            plat::SetPrinterDataEx(m_queue, plat::kDsDriverKey, u"printLanguage", plat::REG_MULTI_SZ, m.data(),
                                   uint32_t(m.size()));
        }
        // A new object for each row, because a PrintDriver keeps the groups it has already found
        // in its capability word.
        PrintDriver d;
        EXPECT_EQ(d.GetPDLTypeFromHandle(m_queue), c.expected) << plat::Utf16ToUtf8(c.pdl);
    }
}

TEST_F(PrintDriverTest, CapabilityWordIsCachedPerDriverButColourPerPrinter) {
    SetString(m_queue, u"kPDL", u"pclxl");
    SetString(m_queue, u"kColor", u"Color");
    // The two queues share a driver but differ in colour. With equal settings the test couldn't
    // notice a colour that leaked from one printer to the other through the driver's cache.
    SetString(m_queue2, u"kColor", u"Monochrome");
    PrintDriver first;
    EXPECT_EQ(first.GetDriverCapability(m_queue, PrintDriver::kColorGroup), 0x800u);
    // 1984 is 0x7C0, the sum of the five language bits 0x40, 0x80, 0x100, 0x200 and 0x400, so this
    // asks for the page description language.
    EXPECT_EQ(first.GetDriverCapability(m_queue, 1984), 0x40u);

    // Known groups answer without the spooler: a changed value isn't seen,
    // by this object or by a new one for the same driver.
    SetString(m_queue, u"kPDL", u"postscript");
    EXPECT_EQ(first.GetDriverCapability(m_queue, PrintDriver::kPdlGroup), 0x40u);
    PrintDriver second;
    // The second queue never had a kPDL value of its own. The 0x40 can only have come from the
    // word that the first object stored under the driver's name.
    EXPECT_EQ(second.GetDriverCapability(m_queue2, PrintDriver::kPdlGroup), 0x40u);
    EXPECT_GE(PrintDriver::m_CapabilityCaches.GetUseCount(K(u"Kovra Test Driver")), 1u);

    // Colour is the printer's own, even after the other printer's word was stored.
    EXPECT_EQ(second.GetDriverCapability(m_queue2, PrintDriver::kColorGroup), 0x1000u);
    PrintDriver third;
    EXPECT_EQ(third.GetDriverCapability(m_queue, PrintDriver::kColorGroup), 0x800u);

    PrintDriver all;
    // Asks for all the groups at once. The inbox group shows 0x2000, the bit for "no", since
    // nothing was stored for it; a group that has been read isn't left at zero here.
    const uint64_t word = all.GetCapabilities(m_queue);
    EXPECT_EQ(word & 0xF, 0x1u);
    EXPECT_EQ(word & PrintDriver::kPdlGroup, 0x40u);
    EXPECT_EQ(word & PrintDriver::kColorGroup, 0x800u);
    EXPECT_EQ(word & PrintDriver::kInboxGroup, 0x2000u);
    EXPECT_EQ(PrintDriver().GetDriverCapability(m_queue, 0x20000), 0u);  // not a group
}

TEST_F(PrintDriverTest, InboxPrintProcessorAndWcs) {
    SetString(m_queue, u"kInbox", u"Yes");
    SetString(m_queue, u"kPrintProc", u"yes");
    PrintDriver d;
    // Both questions have one bit for yes and another for no: 0x4000 and 0x2000 for the inbox
    // mode, 0x10000 and 0x8000 for the print processor. A known "no" can so be told from a group
    // that was never read. "Yes" and "yes" count alike.
    EXPECT_EQ(d.GetInboxModeFromHandle(m_queue), 0x4000u);
    EXPECT_EQ(d.GetPrintProcessorInstalledFromHandle(m_queue), 0x10000u);
    SetString(m_queue, u"kPrintProc", u"no");
    EXPECT_EQ(d.GetPrintProcessorInstalledFromHandle(m_queue), 0x10000u);  // kept in the word
    PrintDriver fresh;
    // A new object sees the changed value, and the other queue below gives its own inbox answer.
    // Neither group is handed on from one printer to the next through the shared driver, unlike
    // the page description language.
    EXPECT_EQ(fresh.GetPrintProcessorInstalledFromName(K(u"Q")), 0x8000u);
    EXPECT_EQ(fresh.GetInboxModeFromHandle(m_queue2), 0x2000u);

    SetString(m_queue, u"kColor", u"color");
    SetString(m_queue2, u"kColor", u"monochrome");
    // The driver is the same for both queues, so the different answers follow from each queue's
    // colour value.
    EXPECT_TRUE(PrintDriver().IsWcsSupported(m_queue));
    EXPECT_FALSE(PrintDriver().IsWcsSupported(m_queue2));
}

TEST_F(PrintDriverTest, LanguageAndVersion) {
    PrintDriver d;
    // The driver has no text module of its own: the loader's texts tell.
    EXPECT_EQ(d.GetDriverLanguage(m_queue), TextResourceLoader::GetTextsLanguageId());
    EXPECT_NE(d.GetCapabilityWord() & PrintDriver::kLanguageKnown, 0u);  // cached in the word
    EXPECT_EQ(d.GetDriverLanguageString(m_queue), u"English");
    // A handle the spooler doesn't know reads no language and caches none.
    PrintDriver none;
    // The answer 0 means that no language was found. Were it cached with kLanguageKnown set, the
    // object would go on giving it even for a good handle.
    EXPECT_EQ(none.GetDriverLanguage(plat::InvalidPrinterHandle()), 0);
    EXPECT_EQ(none.GetCapabilityWord() & PrintDriver::kLanguageKnown, 0u);
    EXPECT_EQ(none.GetDriverLanguageString(plat::InvalidPrinterHandle()), u"Unknown");
    // Without a handle the result is a fixed text; with one, below, it is the file version of the
    // queue's uiplug.dll.
    EXPECT_EQ(PrintDriver::GetDisplayableDriverVersion(), u"5.303.24.0N 2013.03.29");
    EXPECT_EQ(d.GetDisplayableDriverVersion(m_queue),
              OperatingSystem().GetDisplayableFileVersion(InFolder(u"uiplug.dll")));
}

// ---------------------------------------------------------------- installation

TEST_F(PrintDriverTest, InstallationState) {
    PrintDriver d;
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 1);  // nothing stored
    // The states are single bits from 1 to 32. Case doesn't matter, and "yes" and "Phase2CDone"
    // both mean 32. A text that isn't known falls back to 1, the state of a queue that has nothing
    // stored.
    const struct {
        const char16_t* stored;
        uint16_t expected;
    } texts[] = {{u"No", 1},           {u"Phase1Started", 2}, {u"PHASE1DONE", 4}, {u"phase2adone", 8},
                 {u"Phase2BDone", 16}, {u"PhAsE2cDoNe", 32},  {u"yes", 32},       {u"unknown", 1},
                 {u"garbage", 1}};
    for (const auto& t : texts) {
        SetString(m_queue, u"kInstallCompleted", t.stored);
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), t.expected) << plat::Utf16ToUtf8(t.stored);
    }
    // Writing isn't the mirror image of reading: 32 is stored as "yes" and never as "Phase2CDone".
    // A number that isn't one of the six states, such as 3 (two bits at once) or 64, is stored as
    // "No" and still reports success, so a later read gives 1.
    const struct {
        uint16_t state;
        const char16_t* stored;
    } states[] = {{1, u"No"}, {2, u"Phase1Started"}, {4, u"Phase1Done"}, {8, u"Phase2ADone"},
                  {16, u"Phase2BDone"}, {32, u"yes"}, {3, u"No"}, {64, u"No"}};
    for (const auto& s : states) {
        EXPECT_EQ(PrintDriver::SetInstallationState(m_queue, s.state), 0);
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(m_queue, u"kInstallCompleted"), s.stored) << s.state;
    }
    EXPECT_THROW(PrintDriver::SetInstallationState(nullptr, 2), ExceptionPrintDriverFailure);
}

TEST_F(PrintDriverTest, AnOperationReadsTheInstallationStateOnce) {
    PrintDriver d;
    SetString(m_queue, u"kInstallCompleted", u"Phase1Done");
    SetString(m_queue2, u"kInstallCompleted", u"Phase1Done");
    {
        const PrintDriver::OperationScope operation(m_queue);
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 4);
        // Another writer moves both queues on: the operation's handle keeps
        // what it read, another handle is read as always.
        SetString(m_queue, u"kInstallCompleted", u"Phase2BDone");
        SetString(m_queue2, u"kInstallCompleted", u"Phase2BDone");
        // The write above went straight to the spooler, although on this thread, and the operation
        // still gives the state it kept. SetInstallationState, further down, is what makes it read
        // again.
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 4);
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue2), 16);
        { const PrintDriver::OperationScope nested(m_queue); }
        // Closing the nested scope of the same handle must not end the outer one or drop what it
        // holds.
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 4);
        // A state set by the operation itself is read afresh.
        EXPECT_EQ(PrintDriver::SetInstallationState(m_queue, 8), 0);
        EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 8);
    }
    // The scope is closed, so this comes from the stored value and shows that the state was really
    // written and not just remembered.
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 8);
    // An installation under way is read until it has ended, then once.
    SetString(m_queue, u"kInstallCompleted", u"Phase1Started");
    // Stays open to the end of the test. State 2 isn't kept, so the next write is seen; state 4 is
    // kept, so the write after that isn't.
    const PrintDriver::OperationScope operation(m_queue);
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 2);
    SetString(m_queue, u"kInstallCompleted", u"Phase1Done");
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 4);
    SetString(m_queue, u"kInstallCompleted", u"Phase2ADone");
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 4);
}

// What one operation read serves the next ones while nothing was written;
// a write by another thread (its own connection, as another process's) is
// seen by the next operation.
TEST_F(PrintDriverTest, LaterOperationsSeeWritesOfOtherThreads) {
    PrintDriver d;
    SetString(m_queue, u"kInstallCompleted", u"Phase1Done");
    const struct {
        const char16_t* stored;
        uint16_t state;
    } writes[] = {{u"Phase2ADone", 8}, {u"yes", 32}, {u"No", 1}};
    // Runs one write behind the table: the first two operations expect the 4 written above, and
    // each row's state becomes the expectation for the pass that follows.
    uint16_t expected = 4;
    for (const auto& w : writes) {
        // Two operations with no write between them. The second may be served from what the first
        // one read and must answer the same.
        for (int i = 0; i < 2; ++i) {
            const PrintDriver::OperationScope operation(m_queue);
            EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), expected);
            CKString name;
            EXPECT_TRUE(Printer::GetPrinterName(m_queue, name));
        }
        // Joined at once, so the write falls between two operations and never inside one. Using
        // another thread matters, because a thread's own writes are tracked separately.
        std::thread writer([&] { SetString(m_queue, u"kInstallCompleted", w.stored); });
        writer.join();
        expected = w.state;
    }
    const PrintDriver::OperationScope last(m_queue);
    EXPECT_EQ(d.GetInstallationStateFromHandle(m_queue), 1);
}

// An operation's change stamp is the one it began under while the thread
// writes nothing and keeps its identity: another thread's write meanwhile
// is ordered after the operation (the next one's stamp shows it), the
// thread's own write or another identity asks the registry again; outside
// an operation of the handle the registry is asked.
TEST_F(PrintDriverTest, AnOperationsStampHoldsUntilTheThreadItselfChangesSomething) {
    uint64_t began = 0;
    {
        const PrintDriver::OperationScope operation(m_queue);
        began = PrintDriver::OperationScope::GetChangeStamp(m_queue);
        ASSERT_NE(began, 0u);
        // This write moves the registry on, but the operation still answers with the stamp it
        // began under. A result stored under that stamp is therefore treated as older than this
        // write.
        std::thread([&] { SetString(m_queue, u"kColor", u"other"); }).join();
        EXPECT_EQ(PrintDriver::OperationScope::GetChangeStamp(m_queue), began);
        // The scope belongs to m_queue alone. For the other queue the registry is asked, and its
        // stamp already includes the write of the other thread.
        EXPECT_NE(PrintDriver::OperationScope::GetChangeStamp(m_queue2), began);
        EXPECT_EQ(PrintDriver::OperationScope::GetChangeStamp(m_queue2), plat::RegChangeStamp());
        {
            // Same user, but with the low flag set, which is enough to count as another identity.
            // When this block ends the old identity is back, and so is the operation's stamp.
            plat::ScopedThreadIdentity low(plat::GetThreadUid(), true);
            EXPECT_NE(PrintDriver::OperationScope::GetChangeStamp(m_queue), began);
        }
        EXPECT_EQ(PrintDriver::OperationScope::GetChangeStamp(m_queue), began);
        SetString(m_queue, u"kColor", u"own");
        // After its own write the thread can no longer use the old stamp, since what it reads from
        // now on may include that write.
        const uint64_t afterOwn = PrintDriver::OperationScope::GetChangeStamp(m_queue);
        EXPECT_NE(afterOwn, began);
        EXPECT_EQ(afterOwn, plat::RegChangeStamp());
    }
    EXPECT_NE(PrintDriver::OperationScope::GetChangeStamp(m_queue), began);
    const PrintDriver::OperationScope next(m_queue);
    EXPECT_NE(PrintDriver::OperationScope::GetChangeStamp(m_queue), began);
    // A new scope begins under the current stamp, and as nothing has been written since, it equals
    // the registry's.
    EXPECT_EQ(PrintDriver::OperationScope::GetChangeStamp(m_queue), plat::RegChangeStamp());
}

// What a scope reports as it opens is what GetChangeStamp answers then; a
// nested scope opened after the thread's own write or under another
// identity reports no stamp (its caller asks the registry), and the counts
// it reports are the thread's at the opening.
TEST_F(PrintDriverTest, AScopeReportsTheStampItOpenedUnder) {
    // Each case varies one thing between the outer and the nested scope; keepsOuterStamp tells
    // whether the nested one may still report the outer stamp.
    struct Case {
        const char* name;
        bool ownWrite;
        bool lowIdentity;
        bool keepsOuterStamp;
    };
    const Case cases[] = {
        {"nothing since the outer scope", false, false, true},
        {"own write since the outer scope", true, false, false},
        {"another identity", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintDriver::OperationScope outer(m_queue);
        // A reference into the outer scope, which lives until the end of the pass, so it can still
        // be compared after the nested scope has opened.
        const PrintDriver::OperationScope::Opened& first = outer.GetOpened();
        ASSERT_NE(first.stamp, 0u);
        EXPECT_EQ(first.stamp, PrintDriver::OperationScope::GetChangeStamp(m_queue));
        EXPECT_EQ(first.ownChanges, plat::RegThreadChangeCount());
        EXPECT_EQ(first.uid, plat::GetThreadUid());
        EXPECT_FALSE(first.low);
        // Happens in all three cases, which shows that a write by another thread is not what takes
        // the stamp away.
        std::thread([&] { SetString(m_queue, u"kColor", u"other"); }).join();
        if (c.ownWrite)
            SetString(m_queue, u"kColor", u"own");
        // Has to be set before the nested scope opens, as the scope notes the identity at that
        // moment. Being declared first, it is also undone after the nested scope has closed.
        plat::ScopedThreadIdentity identity(plat::GetThreadUid(), c.lowIdentity);
        const PrintDriver::OperationScope nested(m_queue);
        const PrintDriver::OperationScope::Opened& inner = nested.GetOpened();
        EXPECT_EQ(inner.stamp, c.keepsOuterStamp ? first.stamp : 0u);
        if (c.keepsOuterStamp) {
            EXPECT_EQ(inner.stamp, PrintDriver::OperationScope::GetChangeStamp(m_queue));
        }
        // The count is filled in even when the stamp is 0. In the case with its own write it is
        // the count after that write, not the outer scope's.
        EXPECT_EQ(inner.ownChanges, plat::RegThreadChangeCount());
        EXPECT_EQ(inner.low, c.lowIdentity);
    }
    // Outside any scope of the handle: nothing reported.
    const PrintDriver::OperationScope none(nullptr);
    EXPECT_EQ(none.GetOpened().stamp, 0u);
}

// A language not written yet (answer 0) is kept like any answer, and seen
// by the next operation once another thread writes it.
TEST_F(PrintDriverTest, LaterOperationsSeeALanguageWrittenLater) {
    plat::DeletePrinterData(m_queue, u"kPDL");
    // Reads the missing value in two operations, so the 0 has had the chance to be kept before the
    // other thread writes the language.
    for (int i = 0; i < 2; ++i) {
        const PrintDriver::OperationScope operation(m_queue);
        EXPECT_EQ(PrintDriver().GetPDLTypeFromHandle(m_queue), 0u);
    }
    std::thread([&] { SetString(m_queue, u"kPDL", u"PCLXL"); }).join();
    const PrintDriver::OperationScope operation(m_queue);
    EXPECT_EQ(PrintDriver().GetPDLTypeFromHandle(m_queue), 0x40u);
}

TEST_F(PrintDriverTest, InstallationStateOfAConnectionIsStoredInTheMachineKey) {
    plat::PrinterInfo c;
    c.serverName = u"\\\\srv";
    c.printerName = u"\\\\srv\\Office";
    c.driverName = u"Kovra Test Driver";
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::AddPrinter(c, &h), plat::ERROR_SUCCESS);
    ASSERT_TRUE(Printer::IsRemotePrinterConnection(h));
    // The printer's name becomes part of a key path, so its backslashes have to be replaced first;
    // left in, they would split the name into several keys. For this queue the last part is
    // "``srv`Office".
    const CKString path = CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") +
                          KovraUtilities::ConvertPrinterNameToRegistryKey(K(u"\\\\srv\\Office"), h);
    const struct {
        uint16_t state;
        const char16_t* stored;
    } states[] = {{2, u"Phase1Started"}, {32, u"yes"}, {5, u"No"}};
    for (const auto& s : states) {
        EXPECT_EQ(PrintDriver::SetInstallationState(h, s.state), 0);
        RegistryKey key;
        // Opens the machine key directly and doesn't go through PrintDriver, so the test sees
        // where the state was stored and not just that it can be read back.
        ASSERT_TRUE(RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ)) << s.state;
        EXPECT_EQ(key.GetStringValue(u"kInstallCompleted"), s.stored) << s.state;
    }
    plat::ClosePrinter(h);
}

TEST_F(PrintDriverTest, AddPrintDriverTakesItsArgumentsOneByOne) {
    const std::string inf =
        "[Manufacturer]\r\n\"Kovra\"=M,NTamd64\r\n"
        "[M.NTamd64]\r\n\"Kovra Plain\" = I\r\n"
        "[I]\r\nCopyFiles=@uiplug.dll\r\nDriverFile=unidrv.dll\r\nConfigFile=unidrvui.dll\r\nDataFile=KHFQFUVL.GPD\r\n";
    WriteFile(m_staging + "/k.inf", inf);
    // AddPrintDriver is given the folder as a Windows path, so the host's staging path is mapped
    // first.
    std::u16string folder;
    ASSERT_EQ(plat::MapLinuxPath(m_staging, folder), plat::ERROR_SUCCESS);
    const CKString f(std::u16string_view{folder});
    EXPECT_TRUE(PrintDriver::AddPrintDriver(K(u"k.inf"), K(u"Kovra Plain"), f));
    // A quote in the model name is part of the name, not of a command.
    EXPECT_FALSE(PrintDriver::AddPrintDriver(K(u"k.inf"), K(u"Kovra Plain\" /f \"other.inf"), f));
    // A name that leads out of the given folder fails, and so does a file that isn't there;
    // neither adds a driver, as the count of 2 below confirms.
    EXPECT_FALSE(PrintDriver::AddPrintDriver(K(u"..\\k.inf"), K(u"Kovra Plain"), f));
    EXPECT_FALSE(PrintDriver::AddPrintDriver(K(u"missing.inf"), K(u"Kovra Plain"), f));

    std::vector<plat::DriverInfo> drivers;
    uint32_t count = 0;
    // The count is a required result: with a null pointer the call fails even though the level is
    // fine.
    EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(2, drivers, nullptr));
    ASSERT_TRUE(PrintDriver::EnumeratePrinterDrivers(2, drivers, &count));
    // The fixture's driver and the one just added. The new one is listed first although it was
    // installed second.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(drivers[0].name, u"Kovra Plain");
    // A level that isn't supported also resets the results, so the two drivers found before can't
    // be mistaken for an answer.
    EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(7, drivers, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(drivers.empty());
}

// ---------------------------------------------------------------- printer

TEST_F(PrintDriverTest, PrinterHandlesAndNames) {
    EXPECT_FALSE(Printer::IsValidHandle(nullptr));
    EXPECT_FALSE(Printer::IsValidHandle(plat::InvalidPrinterHandle()));
    EXPECT_TRUE(Printer::IsValidHandle(m_queue));
    CKString message;
    // The text has two uses: a message when the test of the handle fails, the printer's name when
    // it succeeds.
    EXPECT_FALSE(Printer::TestPrinterHandle(plat::InvalidPrinterHandle(), &message));
    EXPECT_FALSE(message.IsEmpty());
    EXPECT_TRUE(Printer::TestPrinterHandle(m_queue, &message));
    EXPECT_EQ(message, u"Q");

    Printer p;
    EXPECT_NE(p.CreateHandle(K(u"Q")), nullptr);
    EXPECT_EQ(p.GetPrinterName(), u"Q");
    EXPECT_EQ(p.GetPrinterPort(), u"LPT1:");
    EXPECT_EQ(p.GetPrintDriverName(), u"Kovra Test Driver");
    EXPECT_TRUE(p.GetServerName().IsEmpty());
    EXPECT_FALSE(p.IsRemotePrinterConnection());
    // The object held a handle to Q before this. A failed open returns null and leaves the reason
    // in the last error, whereas the constructor below throws, having no return value to report
    // with.
    EXPECT_EQ(p.CreateHandle(K(u"Nope")), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PRINTER_NAME);
    EXPECT_THROW(Printer(K(u"Nope")), ExceptionPrinterFailure);

    plat::SetSpoolerAdministratorOverride(false);
    {
        // Needs both steps: the override is off and the thread acts as an ordinary user. The
        // override comes back only after this scope has ended.
        plat::ScopedThreadIdentity user(4242);
        Printer q;
        EXPECT_EQ(q.CreateAllAccessHandle(K(u"Q")), nullptr);
        // Where full access is refused, this opens the queue with less. Getting a handle therefore
        // says nothing about the right to write, as the refused SetPrinterDataString shows.
        ASSERT_NE(q.CreateGreatestAccessHandleAllowed(K(u"Q")), nullptr);
        EXPECT_EQ(plat::GetPrinterHandleAccess(q.GetPrinterHandle()) & plat::PRINTER_ACCESS_ADMINISTER, 0u);
        EXPECT_FALSE(q.SetPrinterDataString(u"kX", u"y"));
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
    }
    plat::SetSpoolerAdministratorOverride(true);
    Printer admin;
    ASSERT_NE(admin.CreateGreatestAccessHandleAllowed(K(u"Q")), nullptr);
    EXPECT_TRUE(admin.SetPrinterDataString(u"kX", u"y"));
}

TEST_F(PrintDriverTest, PrinterDataThroughThePrinter) {
    Printer p(m_queue);
    // A value that isn't stored is an ordinary false. A handle that can't be used throws instead,
    // as the check further down shows, so the two cases can't be confused.
    EXPECT_FALSE(p.GetPrinterDataEx(m_queue, K(plat::kPrinterDriverDataKey), u"kModelId"));
    EXPECT_EQ(p.NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                  K(u"kModelId")),
              nullptr);
    // A model id of "0" counts as none. A product id is accepted with three or four characters, as
    // YST and HFQF are; "AB" and "TOOLONG" fall outside and give an empty string although the
    // value itself was stored.
    const struct {
        const char16_t* modelId;
        const char16_t* prodUid;
        const char16_t* expectedModel;
        const char16_t* expectedUid;
    } cases[] = {{u"H10", u"HFQF", u"H10", u"HFQF"}, {u"0", u"YST", u"", u"YST"}, {u"A", u"TOOLONG", u"", u""},
                 {u"AB", u"AB", u"AB", u""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(p.SetPrinterDataString(u"kModelId", c.modelId));
        ASSERT_TRUE(p.SetPrinterDataString(u"kProdUID", c.prodUid));
        EXPECT_EQ(p.GetPrinterModelIdFromIniFile(), c.expectedModel);
        EXPECT_EQ(p.GetPrinterProductUniqueIdFromIniFile(), c.expectedUid);
    }
    // The last row of the table left "AB" behind. Two characters and the terminator, at two bytes
    // each, make the 6 bytes expected below.
    ASSERT_TRUE(p.GetPrinterDataEx(m_queue, K(plat::kPrinterDriverDataKey), u"kModelId"));
    EXPECT_EQ(p.GetPrinterDataType(), plat::REG_SZ);
    EXPECT_EQ(p.GetPrinterDataSize(), 6u);

    // Filled with 9 so that a failed read that touched the buffer, or a zero that was never
    // written, would show.
    uint8_t buffer[4] = {9, 9, 9, 9};
    uint32_t type = 0, needed = 0;
    EXPECT_FALSE(Printer::GetPrinterDataExMandatoryWrapper(m_queue, plat::kPrinterDriverDataKey, u"missing", &type,
                                                           buffer, 4, &needed));
    EXPECT_EQ(buffer[0], 9);  // unchanged
    // Creates the value, as kZero didn't exist before, with the given type and a content of zero.
    EXPECT_TRUE(Printer::ZeroOutPrinterData(m_queue, plat::kPrinterDriverDataKey, u"kZero", plat::REG_DWORD));
    EXPECT_TRUE(Printer::GetPrinterDataExMandatoryWrapper(m_queue, plat::kPrinterDriverDataKey, u"kZero", &type,
                                                          buffer, 4, &needed));
    EXPECT_EQ(type, plat::REG_DWORD);
    EXPECT_EQ(buffer[0], 0);
    std::vector<CKString> names;
    ASSERT_TRUE(p.EnumPrinterDataEx(m_queue, K(plat::kPrinterDriverDataKey), names));
    // Three names and not four: asking for "missing" above didn't create it.
    EXPECT_EQ(names, (std::vector<CKString>{K(u"kModelId"), K(u"kProdUID"), K(u"kZero")}));
    // Deleting tells whether there was something to delete, so the second call for the same name
    // fails.
    EXPECT_TRUE(p.DeletePrinterData(u"kZero"));
    EXPECT_FALSE(p.DeletePrinterData(u"kZero"));

    EXPECT_THROW(p.GetPrinterDataEx(plat::InvalidPrinterHandle(), K(plat::kPrinterDriverDataKey), u"kModelId"),
                 ExceptionPrinterFailure);
    const plat::PrinterInfo* info = p.GetPrinterInfo(5);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->portName, u"LPT1:");
    // The record belongs to the Printer object, and this getter gives the same address that
    // GetPrinterInfo returned.
    EXPECT_EQ(p.GetPrinterInfoPtr(), info);
    std::vector<plat::PrinterInfo> queues;
    uint32_t count = 0;
    ASSERT_TRUE(Printer::EnumeratePrinters(plat::PRINTER_ENUM_LOCAL, 2, queues, count));
    EXPECT_EQ(count, 2u);
}

TEST_F(PrintDriverTest, HiddenGuidPrinterIsKeyedByItsUncName) {
    const CKString guidName(u"\\\\srv\\{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}");
    EXPECT_TRUE(Printer::IsHiddenGuidPrinter(guidName));
    // The last group has 11 digits where a GUID has 12, so the braces and dashes alone don't make
    // a hidden printer.
    EXPECT_FALSE(Printer::IsHiddenGuidPrinter(K(u"{0A1B2C3D-4E5F-6789-ABCD-EF012345678}")));
    EXPECT_FALSE(Printer::IsHiddenGuidPrinter(K(u"Office")));
    plat::PrinterInfo c;
    c.serverName = u"\\\\srv";
    c.printerName = guidName.ToU16String();
    c.driverName = u"Kovra Test Driver";
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::AddPrinter(c, &h), plat::ERROR_SUCCESS);
    EXPECT_TRUE(Printer::IsRemotePrinterConnection(h));
    // The readable name sits under the spooler's own key and not with the driver's data, hence the
    // explicit key argument.
    SetString(h, u"UNCName", u"\\\\srv.corp.example\\Office Color", plat::kDsSpoolerKey);
    // The name comes from UNCName: the server is cut at its first dot, "srv.corp.example" to
    // "srv", and backslashes become back quotes. Without a handle, below, UNCName can't be looked
    // up and the GUID name itself is converted.
    EXPECT_EQ(KovraUtilities::ConvertPrinterNameToRegistryKey(guidName, h), u"``srv`Office Color");
    EXPECT_EQ(KovraUtilities::ConvertPrinterNameToRegistryKey(guidName, nullptr),
              u"``srv`{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}");
    plat::ClosePrinter(h);
}

// ---------------------------------------------------------------- jobs

TEST_F(PrintDriverTest, PrintJobRecordAndKey) {
    uint32_t id = 0;
    ASSERT_EQ(plat::AddJob(m_queue, &id, nullptr), plat::ERROR_SUCCESS);
    PrintJob job(m_queue, id, 1);
    ASSERT_NE(job.GetJobInfoPtr(), nullptr);
    EXPECT_EQ(job.GetJobInfoPtr()->jobId, id);
    EXPECT_EQ(job.GetJobInfoPtr()->dataType, u"RAW");
    EXPECT_GT(job.GetJobInfoSize(), 96u);
    const plat::SystemTime t = job.GetJobInfoPtr()->submitted;
    // Hours, minutes, seconds and hundredths with two digits each, eight in all. Dividing by 10
    // drops the last digit, so 987 milliseconds become 98.
    const CKString time = KovraUtilities::formatString(u"%02d%02d%02d%02d", int32_t(t.hour), int32_t(t.minute),
                                                       int32_t(t.second), int32_t(t.milliseconds / 10));

    const CKString longText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi");  // 45 characters
    // The key has fixed columns: "8", 39 characters of name and 8 of time, 48 in all. The 45
    // characters of this text are cut to 39, and "bob" is filled up with 36 spaces to the same
    // width.
    EXPECT_EQ(job.GetTuvrelPrintJobIDkey(m_queue, id, longText), u"8" + longText.Left(39) + time);
    EXPECT_EQ(job.GetTuvrelPrintJobIDkey(m_queue, id, K(u"bob")), u"8bob" + CKString(u' ', 36) + time);
    // No job: the name part only.
    EXPECT_EQ(job.GetTuvrelPrintJobIDkey(m_queue, 99999, K(u"bob")), u"8bob" + CKString(u' ', 36));
    // A failed read also drops the record that the constructor had read, so the size goes back to
    // 0.
    EXPECT_EQ(job.GetJobInfo(plat::InvalidPrinterHandle(), id, 1), nullptr);
    EXPECT_EQ(job.GetJobInfoSize(), 0u);
    EXPECT_EQ(PrintJob(m_queue, id, 2).GetJobInfoPtr()->jobId, id);
}

TEST_F(PrintDriverTest, ClientJobDataInTheJobParameters) {
    uint32_t first = 0, second = 0;
    ASSERT_EQ(plat::AddJob(m_queue, &first, nullptr), plat::ERROR_SUCCESS);
    // The second job is the one that gets edited. Only with another job ahead of it can the test
    // see whether a write changes the order or touches the wrong job.
    ASSERT_EQ(plat::AddJob(m_queue, &second, nullptr), plat::ERROR_SUCCESS);
    plat::JobInfo job;
    ASSERT_EQ(plat::GetJob(m_queue, second, 2, job), plat::ERROR_SUCCESS);
    job.parameters = u" S13=ab c ;\tL15 = 7;S130=x";
    // Position 0 asks for no move when the job is set; the read that follows still finds the job
    // in second place.
    job.position = 0;
    ASSERT_EQ(plat::SetJob(m_queue, second, 2, &job, 0), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::GetJob(m_queue, second, 2, job), plat::ERROR_SUCCESS);
    const uint32_t position = job.position;
    ASSERT_EQ(position, 2u);

    ClientJobDataReaderWriter data(m_queue, second);
    ASSERT_TRUE(data.IsJobRead());
    EXPECT_EQ(data.GetParameterList(), K(u"S13=abc;L15=7;S130=x"));  // read without white space
    // A text entry gets the prefix S and a number the prefix L. White space and semicolons are
    // taken out of the text, so it can't end its own entry and start another: what looks like a
    // field 99 stays part of field 31. The list had no final ";", so one is put in before the new
    // entry.
    data.AddToParameterList(31, K(u"my domain;S99=injected"));
    data.AddToParameterList(29, int32_t(-1));
    EXPECT_EQ(data.GetParameterList(), K(u"S13=abc;L15=7;S130=x;S31=mydomainS99=injected;L29=-1;"));
    // The field number is compared as a whole. Matching "S13" as a mere prefix would take S130
    // away as well.
    data.RemoveFromParameterList(13);  // not 130
    data.RemoveFromParameterList(29);
    data.RemoveFromParameterList(77);  // none
    EXPECT_EQ(data.GetParameterList(), K(u"L15=7;S130=x;S31=mydomainS99=injected;"));

    // Nothing reaches the job before the commit; then the text and nothing else.
    ASSERT_EQ(plat::GetJob(m_queue, second, 2, job), plat::ERROR_SUCCESS);
    EXPECT_EQ(job.parameters, u" S13=ab c ;\tL15 = 7;S130=x");
    ASSERT_TRUE(data.CommitAdditions());
    ASSERT_EQ(plat::GetJob(m_queue, second, 2, job), plat::ERROR_SUCCESS);
    EXPECT_EQ(job.parameters, u"L15=7;S130=x;S31=mydomainS99=injected;");
    // Writing the parameters must leave the job in its place in the queue.
    EXPECT_EQ(job.position, position);
    ASSERT_EQ(plat::GetJob(m_queue, first, 2, job), plat::ERROR_SUCCESS);
    EXPECT_TRUE(job.parameters.empty());

    // A job that can't be read: nothing is written, now or later.
    ClientJobDataReaderWriter none(m_queue, 99999);
    EXPECT_FALSE(none.IsJobRead());
    // Adding to a job that wasn't read raises no error; it is the commit that refuses. Callers
    // therefore have to check IsJobRead or the commit's result.
    none.AddToParameterList(13, K(u"x"));
    EXPECT_FALSE(none.CommitAdditions());
    // The job went away after the read.
    ClientJobDataReaderWriter gone(m_queue, first);
    // Deletes the job after its data was read, so IsJobRead would still be true and only the
    // commit can notice.
    ASSERT_EQ(plat::SetJob(m_queue, first, 0, nullptr, plat::JOB_CONTROL_DELETE), plat::ERROR_SUCCESS);
    EXPECT_FALSE(gone.CommitAdditions());
}

// Removal and replacement give the list back with every entry ended by ";"
// and no empty ones, whether or not the field had an entry.
TEST_F(PrintDriverTest, ClientJobDataRemovalKeepsOtherFieldsAndEndsEveryEntry) {
    struct Case {
        const char16_t* list;
        uint32_t field;
        const char16_t* after;
    };
    // A field is removed under both S and L and in all its entries: taking out 1 drops S1 and L1
    // but keeps S12 and X1. An entry with no "=", like "S7", counts as well, and "=x" belongs to
    // no field. Empty entries vanish even when the field isn't found. 4294967295 is the largest
    // 32-bit number and has to be compared without overflow.
    const Case cases[] = {
        {u"S1=a;L2=5;", 3, u"S1=a;L2=5;"},
        {u"S1=a;L2=5", 3, u"S1=a;L2=5;"},
        {u"S1=a;;L2=5;", 3, u"S1=a;L2=5;"},
        {u";", 3, u""},
        {u"", 3, u""},
        {u"S1=a;L1=2;S12=b;X1=c;", 1, u"S12=b;X1=c;"},
        {u"S10=a;S1=b", 10, u"S1=b;"},
        {u"S7;S7=x;S70=y", 7, u"S70=y;"},
        {u"=x;S5=y;", 5, u"=x;"},
        {u"S0=z;", 0, u""},
        {u"S4294967295=z;S1=a;", 4294967295u, u"S1=a;"},
    };
    for (const Case& c : cases) {
        plat::JobInfo record;
        record.parameters = c.list;
        // Made from a record and not from the spooler, so no job with id 1 has to exist. Nothing
        // is committed here.
        ClientJobDataReaderWriter data(m_queue, 1, record);
        data.RemoveFromParameterList(c.field);
        EXPECT_EQ(data.GetParameterList(), K(c.after)) << plat::Utf16ToUtf8(c.list) << " without " << c.field;
        // A replacement is the removal with the new entry at the end.
        const CKString id = KovraUtilities::formatString(u"%u", c.field);
        // Two further objects from the same record, as each call changes the list of its own
        // object.
        ClientJobDataReaderWriter text(m_queue, 1, record), number(m_queue, 1, record);
        text.ReplaceInParameterList(c.field, K(u"new value;"));
        // The int32_t picks the overload for numbers, which writes an L entry; the text above
        // loses its blank and its semicolon and becomes "newvalue".
        number.ReplaceInParameterList(c.field, int32_t(-3));
        EXPECT_EQ(text.GetParameterList(), K(c.after) + u"S" + id + u"=newvalue;") << plat::Utf16ToUtf8(c.list);
        EXPECT_EQ(number.GetParameterList(), K(c.after) + u"L" + id + u"=-3;") << plat::Utf16ToUtf8(c.list);
    }
}

// ---------------------------------------------------------------- printer services

namespace {
// Returns 0xFFFFFFFF when the key can't be opened, the value is missing or its type isn't
// REG_DWORD. The tests use that as "not written", so it can't serve as an expected stored value.
uint32_t ReadDword(plat::HKEY root, const CKString& path, const char16_t* name) {
    plat::HKEY key = plat::kNullKey;
    if (plat::RegOpenKeyEx(root, path.ToU16String(), 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) return 0xFFFFFFFF;
    uint32_t type = 0, value = 0xFFFFFFFF, size = 4;
    // The registry keeps the lowest byte first, so {7, 0, 0, 0} is put together as 7 whatever the
    // byte order of the host.
    uint8_t b[4] = {};
    if (plat::RegQueryValueEx(key, name, &type, b, &size) == plat::ERROR_SUCCESS && type == plat::REG_DWORD)
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    plat::RegCloseKey(key);
    return value;
}
}  // namespace

TEST_F(PrintDriverTest, PrintProcessorOfTheQueue) {
    EXPECT_FALSE(Printer::IsUsingMs_XpsPrintProcessor(m_queue));
    EXPECT_FALSE(Printer::IsUsingKovraNextGenPrintProcessor(m_queue));
    EXPECT_TRUE(Printer::IsPrintProcessorInstalled(u"WinPrint"));
    EXPECT_FALSE(Printer::IsPrintProcessorInstalled(u"KovraV5Print"));
    EXPECT_FALSE(Printer::IsPrintProcessorInstalled(CKString()));
    EXPECT_FALSE(Printer::IsUsingKovraNextGenPrintProcessor(plat::InvalidPrinterHandle()));

    Printer p(m_queue);
    // The name is checked against the installed print processors before the queue is changed,
    // which is why the driver below has to be installed first.
    EXPECT_FALSE(p.SetPrintProcessorName(u"KovraV5Print"));  // not installed
    EXPECT_EQ(plat::GetLastError(), 1798u);

    // A driver that brings its own print processor installs it.
    const std::u16string s = plat::Utf8ToUtf16(m_staging) + u"/";
    plat::DriverInfo d;
    d.name = u"Next Gen";
    d.driverPath = s + u"unidrv.dll";
    d.configFile = s + u"unidrvui.dll";
    d.dataFile = s + u"KHFQFUVL.GPD";
    d.printProcessor = u"KovraV5Print";
    // Level 8 is needed because its record has a field for the print processor.
    ASSERT_EQ(plat::AddPrinterDriverEx(u"", 8, d, plat::APD_COPY_ALL_FILES), plat::ERROR_SUCCESS);
    EXPECT_TRUE(Printer::IsPrintProcessorInstalled(u"kovrav5print"));
    EXPECT_TRUE(p.SetPrintProcessorName(u"KovraV5Print"));
    EXPECT_TRUE(Printer::IsUsingKovraNextGenPrintProcessor(m_queue));
    // The driver made the processor available to all queues, but just the one that was set uses
    // it.
    EXPECT_FALSE(Printer::IsUsingKovraNextGenPrintProcessor(m_queue2));
}

TEST_F(PrintDriverTest, AddressFromThePort) {
    // Filled beforehand to show that a false result leaves both strings as they were.
    // GetCurrentPrinterIPOrHost has no such flag and gives an empty string for the same port.
    CKString address = u"unchanged", kind = u"unchanged";
    EXPECT_FALSE(Printer::GetPrinterIPOrHostFromPort(m_queue, address, kind));  // LPT1:
    EXPECT_EQ(address, u"unchanged");
    EXPECT_FALSE(Printer::GetPrinterIPOrHostFromPort(plat::InvalidPrinterHandle(), address, kind));
    EXPECT_TRUE(Printer::GetCurrentPrinterIPOrHost(m_queue).IsEmpty());

    // The IP field is empty in both rows, so the answer comes from the host field, whether that
    // holds a name or a dotted address.
    const struct {
        const char16_t* port;
        const char16_t* host;
        const char16_t* ip;
        const char16_t* expected;
    } ports[] = {{u"K_printer", u"printer.example", u"", u"printer.example"},
                 {u"K_10_1_2_3", u"10.1.2.3", u"", u"10.1.2.3"}};
    for (const auto& c : ports) {
        plat::PortData1 data;
        data.portName = c.port;
        data.hostAddress = c.host;
        data.ipAddress = c.ip;
        ASSERT_EQ(plat::AddTcpPort(data), plat::ERROR_SUCCESS);
        plat::PrinterInfo info;
        // Reads the full record, changes the port and writes it back, so that the queue's other
        // settings survive the call.
        ASSERT_EQ(plat::GetPrinter(m_queue2, 2, info), plat::ERROR_SUCCESS);
        info.portName = c.port;
        ASSERT_EQ(plat::SetPrinter(m_queue2, 2, &info, 0), plat::ERROR_SUCCESS);
        // Has to follow the change of port, or an address cached for the queue's former port could
        // be returned.
        Printer::UpdatePortCacheAsPortChanged(m_queue2);
        ASSERT_TRUE(Printer::GetPrinterIPOrHostFromPort(m_queue2, address, kind)) << CKString(c.port).ToUtf8();
        EXPECT_EQ(address, c.expected);
        EXPECT_EQ(kind, u"Standard TCP/IP Port");
        EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(m_queue2), c.expected);
        // The port-name form: the monitor's address for a port it knows.
        EXPECT_EQ(Printer::GetPrinterIPOrHostFromPort(CKString(c.port)), c.expected);
    }
    // No port has this name; a port name that is itself an address is returned as the address.
    EXPECT_EQ(Printer::GetPrinterIPOrHostFromPort(CKString(u"10.9.8.7")), u"10.9.8.7");
    EXPECT_EQ(Printer::GetPrinterIPOrHostFromPort(CKString()), CKString());
    Printer::UpdatePortCacheAsPortChanged(m_queue2);  // the next "Q2" has another port
}

namespace {
// The monitor's own way to a new address: "ConfigPort" on the port.
bool ReconfigurePort(const char16_t* port, const char16_t* host) {
    // Changing a port needs administer access to the server object, so it is asked for when the
    // handle is opened.
    plat::PrinterDefaults admin;
    admin.desiredAccess = plat::SERVER_ACCESS_ADMINISTER;
    plat::PrinterHandle xcv = nullptr;
    // Opens the port itself and not a queue. Nothing before the comma means the local machine.
    if (plat::OpenPrinter(u",XcvPort " + std::u16string(port), &xcv, &admin) != plat::ERROR_SUCCESS)
        return false;
    plat::PortData1 moved;
    moved.portName = port;
    moved.hostAddress = host;
    const std::vector<uint8_t> bytes = plat::EncodePortData1(moved);
    // There are two results to check: rc tells whether the call got through, status what the port
    // monitor made of it. One alone could hide a failure of the other.
    uint32_t needed = 0, status = 0;
    const uint32_t rc =
        plat::XcvData(xcv, u"ConfigPort", bytes.data(), uint32_t(bytes.size()), nullptr, 0, &needed, &status);
    plat::ClosePrinter(xcv);
    return rc == plat::ERROR_SUCCESS && status == plat::ERROR_SUCCESS;
}
}  // namespace

// The other process of AddressFollowsAPortReconfiguredElsewhere (in the
// store its parent made).
TEST(PrintDriverChild, ReconfiguresThePort) {
    // In an ordinary run the role is not "reconfigure" and the test is skipped. It is a plain TEST
    // because the fixture's SetUp would reset the spooler store that the parent is using.
    if (childprocess::Role() != "reconfigure")
        GTEST_SKIP() << "runs as a child process only";
    EXPECT_TRUE(ReconfigurePort(u"K_moving", u"third.example"));
}

// The port's address is read once while nothing is written; a new address
// that another thread or another process gives the port is the next answer.
TEST_F(PrintDriverTest, AddressFollowsAPortReconfiguredElsewhere) {
    plat::PortData1 data;
    data.portName = u"K_moving";
    data.hostAddress = u"first.example";
    ASSERT_EQ(plat::AddTcpPort(data), plat::ERROR_SUCCESS);
    plat::PrinterInfo info;
    ASSERT_EQ(plat::GetPrinter(m_queue2, 2, info), plat::ERROR_SUCCESS);
    // Kept so that the queue can be put back on its old port at the end, followed by one more
    // update of the port cache.
    const std::u16string oldPort = info.portName;
    info.portName = data.portName;
    ASSERT_EQ(plat::SetPrinter(m_queue2, 2, &info, 0), plat::ERROR_SUCCESS);
    Printer::UpdatePortCacheAsPortChanged(m_queue2);
    EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(m_queue2), u"first.example");
    EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(m_queue2), u"first.example");

    bool moved = false;
    // No call to UpdatePortCacheAsPortChanged follows. The queue still prints to the same port,
    // and the new address has to be noticed without help from the caller.
    std::thread([&] { moved = ReconfigurePort(u"K_moving", u"second.example"); }).join();
    ASSERT_TRUE(moved);
    EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(m_queue2), u"second.example");

    const pid_t child = childprocess::Start("PrintDriverChild.ReconfiguresThePort", "reconfigure");
    ASSERT_GT(child, 0);
    // Waits for a successful exit, so the child has finished its change before the address is
    // asked for again.
    ASSERT_EQ(childprocess::Wait(child), 0);
    EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(m_queue2), u"third.example");

    info.portName = oldPort;
    ASSERT_EQ(plat::SetPrinter(m_queue2, 2, &info, 0), plat::ERROR_SUCCESS);
    Printer::UpdatePortCacheAsPortChanged(m_queue2);
}

TEST_F(PrintDriverTest, PocketTransitDriverAndDevmodes) {
    InstallDriver(u"Kovra POCKETTRANSIT PCL6", u"unidrv.dll", u"unidrvui.dll", u"KHFQFUVL.GPD");
    plat::PrinterHandle pt = AddQueue(u"PT", u"Kovra POCKETTRANSIT PCL6");
    // The driver is recognised by its name. Its files are the same as those of the fixture's
    // driver, which isn't recognised.
    EXPECT_TRUE(Printer(pt).IsKovraPocketTransitDriver());
    EXPECT_FALSE(Printer(m_queue).IsKovraPocketTransitDriver());
    EXPECT_FALSE(Printer(plat::InvalidPrinterHandle()).IsKovraPocketTransitDriver());
    plat::ClosePrinter(pt);

    // Works on the handle that the temporary Printer above was also built on: a Printer made from
    // a handle doesn't close it, so TearDown can do that.
    Printer p(m_queue);
    plat::PrinterInfo user, global;
    user.devMode = {1, 2, 3, 4};
    global.devMode = {9, 8, 7};
    // Level 9 holds the user's own default and level 8 the one for all users. Different bytes in
    // the two show that they aren't mixed up.
    ASSERT_TRUE(p.SetPrinterW(9, user, 0));
    ASSERT_TRUE(p.SetPrinterW(8, global, 0));
    // Raw means that the bytes come back as stored, even these few, which are too short to be a
    // real DEVMODE.
    EXPECT_EQ(p.GetRawUserDefaultDevmode().bytes(), user.devMode);
    EXPECT_EQ(p.GetRawSystemDefaultDevmode().bytes(), global.devMode);
    EXPECT_THROW(Printer(plat::InvalidPrinterHandle()).GetRawUserDefaultDevmode(), ExceptionPrinterFailure);
}

TEST_F(PrintDriverTest, MirroredPrinterData) {
    const CKString path = Printer::GetRegPathForMirroredPrinterData(m_queue);
    EXPECT_EQ(path, u"Software\\Kovra\\PrinterDriver\\V5.0\\Q\\PrinterDriverData");
    EXPECT_TRUE(Printer::GetRegPathForMirroredPrinterData(plat::InvalidPrinterHandle()).IsEmpty());
    EXPECT_FALSE(Printer::IsPrinterDataMirrored(path));

    Printer p(m_queue);
    ASSERT_TRUE(p.SetPrinterDataString(u"kBefore", u"1"));
    ASSERT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(m_queue, true));
    EXPECT_TRUE(Printer::IsPrinterDataMirrored(path));
    EXPECT_FALSE(Printer::IsPrinterDataMirrored(Printer::GetRegPathForMirroredPrinterData(m_queue2)));

    // Opens the key anew on each call, since it may not exist before mirroring is on or after it
    // is off. A missing key and a missing value both count as not mirrored.
    auto mirrored = [&](const char16_t* name) {
        plat::HKEY key = plat::kNullKey;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.ToU16String(), 0, plat::KEY_READ, &key) !=
            plat::ERROR_SUCCESS)
            return false;
        const bool found = plat::RegQueryValueEx(key, name, nullptr, nullptr, nullptr) == plat::ERROR_SUCCESS;
        plat::RegCloseKey(key);
        return found;
    };
    EXPECT_TRUE(mirrored(u"kBefore"));  // copied when switched on
    const uint8_t seven[4] = {7, 0, 0, 0};
    ASSERT_TRUE(p.SetPrinterData(u"kAfter", plat::REG_DWORD, seven, 4));
    EXPECT_EQ(ReadDword(plat::HKEY_LOCAL_MACHINE, path, u"kAfter"), 7u);
    ASSERT_TRUE(p.DeletePrinterData(u"kAfter"));
    EXPECT_FALSE(mirrored(u"kAfter"));
    // Another key's values and a value named like the flag stay out.
    ASSERT_TRUE(Printer::SetPrinterDataEx(m_queue, u"DsDriver", u"kOther", plat::REG_DWORD, seven, 4));
    EXPECT_FALSE(mirrored(u"kOther"));
    const uint8_t zero[4] = {};
    // The flag lives in the mirror key under this very name. If the value were copied like others,
    // writing 0 to the printer data would switch mirroring off.
    ASSERT_TRUE(p.SetPrinterData(u"MirroringEnabled", plat::REG_DWORD, zero, 4));
    EXPECT_TRUE(Printer::IsPrinterDataMirrored(path));

    ASSERT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(m_queue, false));
    // Switching off also takes away the copies, so no outdated values are left for a reader of the
    // mirror.
    EXPECT_FALSE(Printer::IsPrinterDataMirrored(path));
    EXPECT_FALSE(mirrored(u"kBefore"));
    EXPECT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(m_queue, false));  // already off
}

// Writes go to the mirror only while its flag is a 4-byte DWORD that is not
// 0; the mirror key itself may stay without it.
TEST_F(PrintDriverTest, MirrorFollowsTheFlagItHolds) {
    const CKString path = Printer::GetRegPathForMirroredPrinterData(m_queue);
    ASSERT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(m_queue, true));
    // The first flag is 256: its lowest byte is 0, so a test of that byte alone would call it off.
    // The others fail by value, by type, or by a size of 8 or 2 bytes in place of 4.
    const struct {
        uint32_t type;
        std::vector<uint8_t> flag;
        bool on;
    } flags[] = {
        {plat::REG_DWORD, {0, 1, 0, 0}, true},      {plat::REG_DWORD, {0, 0, 0, 0}, false},
        {plat::REG_BINARY, {1, 0, 0, 0}, false},    {plat::REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {plat::REG_DWORD, {1, 0}, false},
    };
    Printer p(m_queue);
    const uint8_t seven[4] = {7, 0, 0, 0};
    for (const auto& f : flags) {
        plat::HKEY key = plat::kNullKey;
        ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.ToU16String(), 0, plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_SUCCESS);
        ASSERT_EQ(plat::RegSetValueEx(key, u"MirroringEnabled", f.type, f.flag.data(), uint32_t(f.flag.size())),
                  plat::ERROR_SUCCESS);
        // Removes what an earlier pass may have left, so that the presence of kValue depends on
        // this pass alone. It needn't exist, so the result isn't checked.
        plat::RegDeleteValue(key, u"kValue");
        EXPECT_EQ(Printer::IsPrinterDataMirrored(path), f.on) << f.flag.size();
        ASSERT_TRUE(p.SetPrinterData(u"kValue", plat::REG_DWORD, seven, 4));
        // Compares presence with the expected flag, so this one line covers both directions:
        // copied when on, absent when off.
        EXPECT_EQ(plat::RegQueryValueEx(key, u"kValue", nullptr, nullptr, nullptr) == plat::ERROR_SUCCESS, f.on)
            << f.flag.size();
        if (f.on) {
            ASSERT_TRUE(p.DeletePrinterData(u"kValue"));
            EXPECT_NE(plat::RegQueryValueEx(key, u"kValue", nullptr, nullptr, nullptr), plat::ERROR_SUCCESS);
        }
        plat::RegCloseKey(key);
    }
}

TEST_F(PrintDriverTest, InvalidatingTheUsersCaches) {
    plat::HKEY root = plat::kNullKey;
    CKString key;
    // The flags are stored under a key of the current user for this printer, so both the root and
    // the path are asked for here.
    ASSERT_TRUE(User::GetCurrentUsersRegKeyNameForPrinter(m_queue, CKString(), root, key));
    Printer p(m_queue);
    ASSERT_TRUE(p.Invalidate1stLevelDevmodeCache());
    EXPECT_EQ(ReadDword(root, key, u"1stLevelDmMemCacheDirty"), 1u);
    // ReadDword gives 0xFFFFFFFF for a value that isn't there: invalidating the first level must
    // leave the other caches' flags alone.
    EXPECT_EQ(ReadDword(root, key, u"PtPcCachesDirty"), 0xFFFFFFFFu);  // not written
    ASSERT_TRUE(p.InvalidateAllDevmodeAndPrintTicketProviderCaches());
    for (const char16_t* n : {u"1stLevelDmMemCacheDirty", u"2ndLevelDmCacheDirty", u"PtPcCachesDirty"})
        EXPECT_EQ(ReadDword(root, key, n), 1u) << CKString(n).ToUtf8();
    EXPECT_FALSE(Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(plat::InvalidPrinterHandle()));
}

TEST_F(PrintDriverTest, ProductCabinetExtractedForConnections) {
    PrintDriver d;
    EXPECT_FALSE(d.HasProductCabBeenExtracted(m_queue));
    ProductData data(m_queue, CKString(), ProductData::eModelTypeQueueProductId);
    // Asks ProductData for the path, so the test creates the very folder that the check looks for
    // and doesn't repeat how it is named.
    const CKString folder = data.GetPublicDCPFolderPath(true);
    ASSERT_FALSE(folder.IsEmpty());
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(folder));
    // The folder is still empty, so its existence alone counts as the sign that the cabinet was
    // extracted.
    EXPECT_TRUE(d.HasProductCabBeenExtracted(m_queue));
    EXPECT_FALSE(d.HasProductCabBeenExtracted(plat::InvalidPrinterHandle()));
}

}  // namespace

TEST_F(PrintDriverTest, ModelVersionSharedDriverAndWritablePrinterData) {
    Printer p(m_queue);
    EXPECT_EQ(p.GetPrinterModelVersion(), 0);  // not written yet
    // The stored text must be a whole number in the 32-bit range. Blanks around it and a minus
    // sign are accepted; trailing letters, a sign without digits and 12345678901, which is above
    // 2147483647, give 0. A result of 0 can therefore mean a stored 0, a bad text or no value at
    // all.
    const struct {
        const char16_t* text;
        int32_t version;
    } cases[] = {{u"3", 3}, {u" 12 ", 12}, {u"-4", -4}, {u"0", 0}, {u"", 0}, {u"7b", 0}, {u"+", 0},
                 {u"12345678901", 0}};
    for (const auto& c : cases) {
        SetString(m_queue, u"kModelVersion", c.text);
        EXPECT_EQ(p.GetPrinterModelVersion(), c.version) << plat::Utf16ToUtf8(c.text);
    }

    // Q and Q2 print with the test driver; the pocket driver has one queue.
    EXPECT_TRUE(Printer::IsPrintDriverInstalledMultipleTimes(K(u"Kovra Test Driver")));
    EXPECT_TRUE(Printer::IsPrintDriverInstalledMultipleTimes(K(u"KOVRA TEST DRIVER")));
    InstallDriver(u"Kovra POCKETTRANSIT PCL6", u"unidrv.dll", u"unidrvui.dll", u"KHFQFUVL.GPD");
    plat::PrinterHandle pt = AddQueue(u"PT", u"Kovra POCKETTRANSIT PCL6");
    // "Multiple times" counts queues and not installations: this driver is installed but serves a
    // single queue, so the answer is no.
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(K(u"Kovra POCKETTRANSIT PCL6")));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(K(u"No Such Driver")));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(CKString()));
    plat::ClosePrinter(pt);

    // The administrator's handle writes, and the probe leaves nothing behind.
    EXPECT_TRUE(p.TestWritePermissionToPrinterDataFolder());
    std::vector<CKString> names;
    ASSERT_TRUE(p.EnumPrinterDataEx(m_queue, K(plat::kPrinterDriverDataKey), names));
    // kModelVersion comes from the table above. A test value left behind by the probe would show
    // up as a second name.
    EXPECT_EQ(names, std::vector<CKString>{K(u"kModelVersion")});
    plat::SetSpoolerAdministratorOverride(false);
    {
        plat::ScopedThreadIdentity user(4242);
        Printer q;
        // The handle opens for this user too, but without the right to write, so the probe has to
        // try a write to find out.
        ASSERT_NE(q.CreateGreatestAccessHandleAllowed(K(u"Q")), nullptr);
        EXPECT_FALSE(q.TestWritePermissionToPrinterDataFolder());
    }
    plat::SetSpoolerAdministratorOverride(true);
}
