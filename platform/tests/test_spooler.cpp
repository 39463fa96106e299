// The spooler: queues, printer data, handles and access, drivers and their
// files, forms, ports, jobs, execution data, and one spooler for several
// processes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/JobControlHook.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/tests/ChildProcess.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

using namespace plat;

namespace {

// An ordinary user's uid. Expected values are derived from it: the first job id is 100000 + 4242 *
// 1000 = 4342000, and that number also stands as a literal in the spool file name that
// JobsOfUsersAreTheirOwn expects.
constexpr uint32_t kOtherUid = 4242;
// DamagedDriverRecordIsInvalidData spells this name out in its registry path, and an open test
// spells out the queue's name with a suffix. Change those literals together with the constants.
constexpr char16_t kDriver[] = u"Test Universal Driver";
constexpr char16_t kQueue[] = u"Test Queue";

// The stream's destructor flushes and closes the file, so the bytes can be read as soon as the
// call returns. Existing content is truncated away.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that can't be opened reads as an empty string, so callers compare with text that isn't
// empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Linux(std::u16string_view windowsPath) {
    std::string out;
    EXPECT_EQ(MapWindowsPath(windowsPath, out), ERROR_SUCCESS);
    return out;
}

std::vector<uint8_t> Str(std::u16string_view s) { return RegEncodeString(s); }

// The size handed over is in bytes and includes the terminator that RegEncodeString adds: "pclxl"
// is (5 + 1) * 2 = 12 bytes.
uint32_t SetString(PrinterHandle h, std::u16string_view key, std::u16string_view name, std::u16string_view text) {
    const std::vector<uint8_t> b = Str(text);
    return SetPrinterDataEx(h, key, name, REG_SZ, b.data(), static_cast<uint32_t>(b.size()));
}

// Any failure becomes the text <missing>, whether the value is absent, the queue is deleted or the
// handle is invalid. Tests that need to tell these apart call GetPrinterDataEx themselves.
std::u16string GetString(PrinterHandle h, std::u16string_view key, std::u16string_view name) {
    std::vector<uint8_t> data;
    uint32_t type = 0;
    if (GetPrinterDataEx(h, key, name, &type, &data) != ERROR_SUCCESS) return u"<missing>";
    return RegDecodeString(data.data(), data.size());
}

// Returns null on every refusal and puts the reason in rc when the caller passes one. The data
// type stays at its default, so a refusal over a data type can't come from here; that case calls
// OpenPrinter directly.
PrinterHandle Open(std::u16string_view name, uint32_t access, uint32_t* rc = nullptr) {
    PrinterDefaults d;
    d.desiredAccess = access;
    PrinterHandle h = nullptr;
    const uint32_t r = OpenPrinter(name, &h, &d);
    if (rc) *rc = r;
    return r == ERROR_SUCCESS ? h : nullptr;
}

// A fresh root with a staged driver, one installed driver and one queue.
class SpoolerTest : public ::testing::Test {
protected:
    // The order matters. State left by an earlier test goes first, the override comes before the
    // calls that need an administrator, the staged files before the driver that copies them, and
    // the driver before the queue, because AddPrinter refuses a driver it doesn't know. m_root, a
    // member, is already in place by then.
    void SetUp() override {
        ResetSpoolerForTests();
        SetSpoolerAdministratorOverride(true);
        m_staging = m_root.Path() + "/staging";
        std::filesystem::create_directories(m_staging);
        // Each file holds its own name, so a test can tell from the content which staged file
        // arrived at a place.
        for (const char* f : {"core.dll", "coreui.dll", "KTESTPCL6.GPD", "core.hlp", "uiplug.dll", "flowlib.dll"})
            WriteFile(m_staging + "/" + f, std::string("file ") + f);
        ASSERT_EQ(AddPrinterDriverEx(u"", 3, StagedDriver(kDriver), APD_COPY_ALL_FILES), ERROR_SUCCESS);
        PrinterInfo q;
        q.printerName = kQueue;
        q.driverName = kDriver;
        q.portName = u"LPT1:";
        q.comment = u"first floor";
        // The queue is added with few fields; the tests see the rest filled in by the spooler. The
        // handle that comes back can administer the queue, and most tests work through it.
        ASSERT_EQ(AddPrinter(q, &m_admin), ERROR_SUCCESS);
    }

    // Runs before the members are destroyed, so the handle is closed while the root still exists.
    // The result of ClosePrinter isn't checked, and the override goes back to false so that it
    // doesn't reach the next test.
    void TearDown() override {
        ClosePrinter(m_admin);
        SetSpoolerAdministratorOverride(false);
        ResetSpoolerForTests();
    }

    // Describes a driver whose files are all in the staging folder. Tests install it under other
    // names and change single fields, so several drivers may share the same files.
    DriverInfo StagedDriver(std::u16string_view name) {
        const std::u16string s = Utf8ToUtf16(m_staging) + u"/";
        DriverInfo d;
        d.name = std::u16string(name);
        d.driverPath = s + u"core.dll";
        d.configFile = s + u"coreui.dll";
        d.dataFile = s + u"KTESTPCL6.GPD";
        d.helpFile = s + u"core.hlp";
        d.dependentFiles = {s + u"uiplug.dll", s + u"flowlib.dll"};
        d.defaultDataType = u"RAW";
        return d;
    }

    std::string VersionFolder() { return Linux(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"); }

    // Declared first, therefore built first and destroyed last: the root outlasts the other
    // members.
    ScopedKovraRoot m_root;
    std::string m_staging;
    PrinterHandle m_admin = nullptr;
};

// ---------------------------------------------------------------- queues

TEST_F(SpoolerTest, QueueRecordAtTheLevelsCallersRead) {
    PrinterInfo i;
    ASSERT_EQ(GetPrinter(m_admin, 2, i), ERROR_SUCCESS);
    EXPECT_EQ(i.printerName, kQueue);
    EXPECT_EQ(i.driverName, kDriver);
    EXPECT_EQ(i.portName, u"LPT1:");
    EXPECT_EQ(i.comment, u"first floor");
    // SetUp named neither a print processor nor a data type, so both of these values were filled
    // in when the queue was added.
    EXPECT_EQ(i.printProcessor, u"winprint");
    EXPECT_EQ(i.dataType, u"RAW");
    EXPECT_TRUE(i.serverName.empty());
    // Both placement bits are masked, so the comparison proves that LOCAL is set and also that
    // NETWORK is clear.
    EXPECT_EQ(i.attributes & (PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK), PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_GE(GetRecordSize(i, 2), 136u);

    PrinterInfo five;
    ASSERT_EQ(GetPrinter(m_admin, 5, five), ERROR_SUCCESS);
    EXPECT_EQ(five.printerName, kQueue);
    EXPECT_EQ(five.portName, u"LPT1:");
    EXPECT_TRUE(five.driverName.empty());  // not a level-5 field
    // Level 3 is refused here for a queue, although the driver calls accept a level 3 of their
    // own.
    EXPECT_EQ(GetPrinter(m_admin, 3, five), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolerTest, EachQueueGetsItsOwnObjectGuid) {
    PrinterInfo other;
    other.printerName = u"Second Queue";
    other.driverName = kDriver;
    other.portName = u"LPT1:";
    PrinterHandle second = nullptr;
    // Same driver and port as the fixture's queue, so the GUID can't be something derived from
    // those two.
    ASSERT_EQ(AddPrinter(other, &second), ERROR_SUCCESS);
    PrinterInfo a, b;
    ASSERT_EQ(GetPrinter(m_admin, 7, a), ERROR_SUCCESS);
    ASSERT_EQ(GetPrinter(second, 7, b), ERROR_SUCCESS);
    ClosePrinter(second);
    EXPECT_NE(a.objectGuid, b.objectGuid);
    // Lower case; h a hex digit, v one of 8, 9, a, b (a random GUID).
    const std::u16string_view shape = u"{hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh}";
    for (const std::u16string& g : {a.objectGuid, b.objectGuid}) {
        // Has to stop the test on a mismatch, since the loop below indexes both strings by the
        // same position.
        ASSERT_EQ(g.size(), shape.size()) << Utf16ToUtf8(g);
        for (size_t i = 0; i < g.size(); ++i) {
            // The characters allowed at one position: all hex digits for h, four of them for v,
            // and otherwise the character of the shape itself. At index 15 the shape holds 4, so
            // only "4" is allowed there.
            const std::u16string_view allowed = shape[i] == u'h'   ? u"0123456789abcdef"
                                                : shape[i] == u'v' ? u"89ab"
                                                                   : shape.substr(i, 1);
            EXPECT_NE(allowed.find(g[i]), std::u16string_view::npos) << Utf16ToUtf8(g) << " at " << i;
        }
    }
}

TEST_F(SpoolerTest, AddPrinterRefusals) {
    struct Case {
        const char16_t* name;
        const char16_t* driver;
        const char16_t* port;
        uint32_t expected;
    } cases[] = {
        {kQueue, kDriver, u"LPT1:", ERROR_PRINTER_ALREADY_EXISTS},
        {u"test queue", kDriver, u"LPT1:", ERROR_PRINTER_ALREADY_EXISTS},  // names ignore case
        {u"Other", u"No Such Driver", u"LPT1:", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"Other", kDriver, u"NOPORT:", ERROR_UNKNOWN_PORT},
        {u"", kDriver, u"LPT1:", ERROR_INVALID_PRINTER_NAME},
        {u"a\\b", kDriver, u"LPT1:", ERROR_INVALID_PRINTER_NAME},
        {u"a,b", kDriver, u"LPT1:", ERROR_INVALID_PRINTER_NAME},
    };
    for (const Case& c : cases) {
        PrinterInfo q;
        q.printerName = c.name;
        q.driverName = c.driver;
        q.portName = c.port;
        // No handle is asked for. The rows named "Other" have a free name, so what refuses them is
        // the driver or the port.
        EXPECT_EQ(AddPrinter(q, nullptr), c.expected) << Utf16ToUtf8(c.name);
    }
    SetSpoolerAdministratorOverride(false);
    // With the override off, the thread's uid decides. The record below names a known driver and
    // port and a free name, which leaves the caller's rights as the only reason for the refusal.
    ScopedThreadIdentity user(kOtherUid);
    PrinterInfo q;
    q.printerName = u"Mine";
    q.driverName = kDriver;
    q.portName = u"LPT1:";
    EXPECT_EQ(AddPrinter(q, nullptr), ERROR_ACCESS_DENIED);
}

// AddPrinter and SetPrinter (level 2) check a record alike, in the same
// order, and keep the same attributes.
TEST_F(SpoolerTest, AddAndSetCheckTheRecordAlike) {
    // Most rows carry more than one fault, so the answer tells which check comes first. The first
    // has a bad share name and an unknown driver and answers for the share; the next two show
    // driver before port, the fourth port before data type. The last has the data type as its only
    // fault.
    struct Case {
        const char16_t* share;
        const char16_t* driver;
        const char16_t* port;
        const char16_t* dataType;
        uint32_t expected;
    } cases[] = {
        {u"a\\b", u"No Such Driver", u"LPT1:", u"", ERROR_INVALID_PARAMETER},
        {u"", u"", u"NOPORT:", u"", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"", u"No Such Driver", u"NOPORT:", u"", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"", kDriver, u"NOPORT:", u"NOT A TYPE", ERROR_UNKNOWN_PORT},
        {u"", kDriver, u"LPT1:", u"NOT A TYPE", ERROR_INVALID_DATATYPE},
    };
    PrinterInfo current;
    ASSERT_EQ(GetPrinter(m_admin, 2, current), ERROR_SUCCESS);
    for (const Case& c : cases) {
        // Starts from the stored record so that only the fields of the row differ from a record
        // already accepted.
        PrinterInfo q = current;
        q.printerName = u"Other";
        q.shareName = c.share;
        q.driverName = c.driver;
        q.portName = c.port;
        q.dataType = c.dataType;
        EXPECT_EQ(AddPrinter(q, nullptr), c.expected) << Utf16ToUtf8(c.driver) << " " << Utf16ToUtf8(c.port);
        // SetPrinter gets the queue's own name back; with "Other" it would also be asking for a
        // rename.
        q.printerName = kQueue;
        EXPECT_EQ(SetPrinter(m_admin, 2, &q, 0), c.expected) << Utf16ToUtf8(c.driver) << " " << Utf16ToUtf8(c.port);
    }
    PrinterInfo after;
    ASSERT_EQ(GetPrinter(m_admin, 2, after), ERROR_SUCCESS);
    // A refused change stores nothing.
    EXPECT_EQ(after.shareName, current.shareName);
    EXPECT_EQ(after.driverName, current.driverName);
    EXPECT_EQ(after.dataType, current.dataType);

    // LOCAL by where the queue is, whatever was asked; SHARED only with a share name.
    constexpr uint32_t kPlaced = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK;
    PrinterInfo q = current;
    q.printerName = u"Other";
    // Asks for NETWORK and SHARED without a share name. What is stored is LOCAL and PUBLISHED: the
    // placement is corrected and SHARED is dropped.
    q.attributes = PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED;
    PrinterHandle other = nullptr;
    ASSERT_EQ(AddPrinter(q, &other), ERROR_SUCCESS);
    ASSERT_EQ(GetPrinter(other, 2, after), ERROR_SUCCESS);
    EXPECT_EQ(after.attributes & (kPlaced | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED),
              PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_PUBLISHED);
    // The same attributes as before, now with a share name: SHARED is kept this time and NETWORK
    // is still replaced by LOCAL.
    q.shareName = u"other";
    ASSERT_EQ(SetPrinter(other, 2, &q, 0), ERROR_SUCCESS);
    ASSERT_EQ(GetPrinter(other, 2, after), ERROR_SUCCESS);
    EXPECT_EQ(after.attributes & (kPlaced | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED),
              PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED);
    ClosePrinter(other);
}

TEST_F(SpoolerTest, EnumeratesLocalQueuesAndConnections) {
    PrinterInfo shared;
    shared.printerName = u"Shared One";
    shared.shareName = u"share1";
    shared.attributes = PRINTER_ATTRIBUTE_SHARED;
    shared.driverName = kDriver;
    shared.portName = u"FILE:";
    ASSERT_EQ(AddPrinter(shared, nullptr), ERROR_SUCCESS);
    PrinterInfo connection;
    // The server name is what makes this record a connection. No port is given, and none is
    // demanded, unlike for a local queue.
    connection.serverName = u"\\\\printsrv";
    connection.printerName = u"Office";
    connection.driverName = kDriver;
    ASSERT_EQ(AddPrinter(connection, nullptr), ERROR_SUCCESS);

    // Returns the names in the order EnumPrinters lists them, because the expectations below check
    // order too.
    auto names = [](uint32_t flags) {
        std::vector<PrinterInfo> out;
        EXPECT_EQ(EnumPrinters(flags, u"", 4, out), ERROR_SUCCESS);
        std::vector<std::u16string> n;
        for (const PrinterInfo& p : out) n.push_back(p.printerName);
        return n;
    };
    // The list is sorted by name and not by age: "Shared One" was added after the fixture's queue
    // and still comes first.
    EXPECT_EQ(names(PRINTER_ENUM_LOCAL), (std::vector<std::u16string>{u"Shared One", kQueue}));
    EXPECT_EQ(names(PRINTER_ENUM_CONNECTIONS), (std::vector<std::u16string>{u"\\\\printsrv\\Office"}));
    // SHARED narrows the selection to shared queues, whereas CONNECTIONS below widens it: two
    // local queues and one connection make 3.
    EXPECT_EQ(names(PRINTER_ENUM_LOCAL | PRINTER_ENUM_SHARED), (std::vector<std::u16string>{u"Shared One"}));
    EXPECT_EQ(names(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).size(), 3u);

    PrinterHandle c = Open(u"\\\\printsrv\\Office", 0);
    ASSERT_NE(c, nullptr);
    PrinterInfo four;
    ASSERT_EQ(GetPrinter(c, 4, four), ERROR_SUCCESS);
    EXPECT_EQ(four.serverName, u"\\\\printsrv");
    EXPECT_TRUE(four.attributes & PRINTER_ATTRIBUTE_NETWORK);
    EXPECT_EQ(GetString(c, kDsSpoolerKey, u"UNCName"), u"\\\\printsrv\\Office");
    ClosePrinter(c);
    // The local machine's own server name addresses local queues.
    PrinterHandle viaServer = Open(u"\\\\" + GetLocalMachineName() + u"\\" + kQueue, 0);
    EXPECT_NE(viaServer, nullptr);
    ClosePrinter(viaServer);
}

TEST_F(SpoolerTest, SetPrinterChangesTheRecordAndItsDirectoryData) {
    PrinterInfo i;
    ASSERT_EQ(GetPrinter(m_admin, 2, i), ERROR_SUCCESS);
    // Level 2 writes the whole record, so the current one is read first and changed. A record
    // built from nothing would lack the driver name and be refused.
    i.portName = u"FILE:";
    i.location = u"room 12";
    i.shareName = u"tq";
    i.attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_EQ(SetPrinter(m_admin, 2, &i, 0), ERROR_SUCCESS);
    PrinterInfo after;
    ASSERT_EQ(GetPrinter(m_admin, 2, after), ERROR_SUCCESS);
    EXPECT_EQ(after.portName, u"FILE:");
    EXPECT_EQ(after.location, u"room 12");
    EXPECT_EQ(GetString(m_admin, kDsSpoolerKey, u"location"), u"room 12");
    // With a share name the UNC name ends in the share; without one it ends in the queue's name,
    // as SpoolerKeepsDirectoryDataOfEachQueue shows. The value is looked up under another spelling
    // there, since names ignore case.
    EXPECT_EQ(GetString(m_admin, kDsSpoolerKey, u"uNCName"), u"\\\\" + GetLocalMachineName() + u"\\tq");

    // Global and per-user default devmodes.
    PrinterInfo dm;
    // Level 8 holds the default for everybody and level 9 the one of the calling user. Different
    // contents let the reads below show which one answered.
    dm.devMode = {1, 2, 3};
    ASSERT_EQ(SetPrinter(m_admin, 8, &dm, 0), ERROR_SUCCESS);
    // Opened while the override is still on, yet with the use right only. The refusal of level 8
    // below comes from the rights on the handle.
    PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
    PrinterInfo mine;
    mine.devMode = {9, 9};
    {
        ScopedThreadIdentity user(kOtherUid);
        EXPECT_EQ(SetPrinter(use, 8, &mine, 0), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SetPrinter(use, 9, &mine, 0), ERROR_SUCCESS);
        PrinterInfo nine;
        ASSERT_EQ(GetPrinter(use, 9, nine), ERROR_SUCCESS);
        EXPECT_EQ(nine.devMode, (std::vector<uint8_t>{9, 9}));
    }
    // The block has ended, so the caller is the test's own identity again, which never stored a
    // level 9 value.
    PrinterInfo nine;
    ASSERT_EQ(GetPrinter(use, 9, nine), ERROR_SUCCESS);
    EXPECT_EQ(nine.devMode, (std::vector<uint8_t>{1, 2, 3}));  // no per-user one: the global one
    ClosePrinter(use);
}

TEST_F(SpoolerTest, DeletedQueueAnswersItsHandles) {
    PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(DeletePrinter(use), ERROR_ACCESS_DENIED);  // no DELETE right on a use handle
    // Deletes through one handle while another stays open on the same queue. The open one then
    // answers "deleted" and still has to be closed, while opening by name finds no queue any more.
    ASSERT_EQ(DeletePrinter(m_admin), ERROR_SUCCESS);
    PrinterInfo i;
    EXPECT_EQ(GetPrinter(use, 2, i), ERROR_PRINTER_DELETED);
    EXPECT_EQ(TestPrinterHandle(use), ERROR_PRINTER_DELETED);
    uint32_t rc = 0;
    EXPECT_EQ(Open(kQueue, 0, &rc), nullptr);
    EXPECT_EQ(rc, ERROR_INVALID_PRINTER_NAME);
    ClosePrinter(use);
}

// ---------------------------------------------------------------- printer data

TEST_F(SpoolerTest, PrinterDataByKey) {
    EXPECT_EQ(SetString(m_admin, kPrinterDriverDataKey, u"kPDL", u"pclxl"), ERROR_SUCCESS);
    const std::vector<uint8_t> number = RegEncodeDword(7);
    // SetPrinterData takes no key; the value lands under PrinterDriverData, where the enumeration
    // below finds it.
    EXPECT_EQ(SetPrinterData(m_admin, u"kCount", REG_DWORD, number.data(), 4), ERROR_SUCCESS);
    EXPECT_EQ(SetString(m_admin, u"PrinterDriverData\\Nested", u"inner", u"x"), ERROR_SUCCESS);
    const std::vector<uint8_t> langs = RegEncodeMultiString({u"PCLXL", u"PostScript"});
    EXPECT_EQ(SetPrinterDataEx(m_admin, kDsDriverKey, u"printLanguage", REG_MULTI_SZ, langs.data(),
                               uint32_t(langs.size())),
              ERROR_SUCCESS);

    // The platform's sizing protocol.
    uint32_t type = 0, needed = 0;
    // No buffer and size 0 ask for the size alone. The answer is the same as for a buffer that is
    // too small, and needed is filled in either way: 5 characters and the terminator at 2 bytes
    // each are 12.
    EXPECT_EQ(GetPrinterData(m_admin, u"kPDL", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 12u);
    uint8_t small[4];
    EXPECT_EQ(GetPrinterData(m_admin, u"kPDL", &type, small, sizeof(small), &needed), ERROR_MORE_DATA);
    uint8_t buffer[12];
    // A buffer of exactly the needed size is enough; no spare byte is required.
    EXPECT_EQ(GetPrinterData(m_admin, u"kPDL", &type, buffer, sizeof(buffer), &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(RegDecodeString(buffer, sizeof(buffer)), u"pclxl");
    EXPECT_EQ(GetPrinterDataEx(m_admin, kPrinterDriverDataKey, u"missing", &type, buffer, 12, &needed),
              ERROR_FILE_NOT_FOUND);
    // A missing key answers like a missing value, so a caller can't tell the two apart by the
    // code.
    EXPECT_EQ(GetPrinterDataEx(m_admin, u"NoSuchKey", u"x", &type, buffer, 12, &needed), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(m_admin, u"printerdriverdata", u"KPDL"), u"pclxl");  // names ignore case

    std::vector<PrinterDataValue> values;
    ASSERT_EQ(EnumPrinterDataEx(m_admin, kPrinterDriverDataKey, values), ERROR_SUCCESS);
    // Two and not three: the value under Nested belongs to a key of its own. The order is that of
    // writing, since kCount would sort before kPDL.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, u"kPDL");
    EXPECT_EQ(values[1].name, u"kCount");
    EXPECT_EQ(values[1].type, REG_DWORD);
    PrinterDataValue v;
    EXPECT_EQ(EnumPrinterData(m_admin, 1, v), ERROR_SUCCESS);
    EXPECT_EQ(v.name, u"kCount");
    // The two values have the indexes 0 and 1, so 2 is the first one past the end and finishes an
    // enumeration loop.
    EXPECT_EQ(EnumPrinterData(m_admin, 2, v), ERROR_NO_MORE_ITEMS);

    std::vector<std::u16string> keys;
    ASSERT_EQ(EnumPrinterKey(m_admin, u"", keys), ERROR_SUCCESS);
    // An empty key name lists the top level. Nested isn't there; it shows up only when its parent
    // is listed.
    EXPECT_EQ(keys, (std::vector<std::u16string>{kDsDriverKey, kDsSpoolerKey, kPrinterDriverDataKey}));
    ASSERT_EQ(EnumPrinterKey(m_admin, kPrinterDriverDataKey, keys), ERROR_SUCCESS);
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Nested"}));

    EXPECT_EQ(DeletePrinterData(m_admin, u"kPDL"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(m_admin, kPrinterDriverDataKey, u"kPDL"), u"<missing>");
    EXPECT_EQ(DeletePrinterData(m_admin, u"kPDL"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeletePrinterKey(m_admin, u"PrinterDriverData\\Nested"), ERROR_SUCCESS);
    // The empty key that EnumPrinterKey takes for the top level is no place to store a value.
    EXPECT_EQ(SetString(m_admin, u"", u"x", u"y"), ERROR_INVALID_PARAMETER);
}

// A thread keeps the printer-data keys it read from while nothing changed;
// what another thread changes in between is what the next read answers: a
// key removed and made anew, the queue added again under its name.
TEST_F(SpoolerTest, PrinterDataReadsFollowAnotherThreadsChanges) {
    const std::u16string key = u"PrinterDriverData\\Kept";
    // A second handle, read only from this thread. Each change below goes through m_admin on a
    // different thread, so the reader has to notice it without having made it.
    PrinterHandle reader = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(SetString(m_admin, key, u"v", u"one"), ERROR_SUCCESS);
    struct Step {
        const char* what;
        // The lambdas capture by reference. That holds because each runs on a thread that is
        // joined within the loop, while the locals are alive.
        std::function<void()> change;
        const char16_t* expected;
    };
    const Step steps[] = {
        {"value written", [&] { SetString(m_admin, key, u"v", u"two"); }, u"two"},
        {"key removed", [&] { DeletePrinterKey(m_admin, key); }, u"<missing>"},
        {"key made anew", [&] { SetString(m_admin, key, u"v", u"three"); }, u"three"},
        {"key removed and made anew", [&] {
             DeletePrinterKey(m_admin, key);
             SetString(m_admin, key, u"v", u"four");
         }, u"four"},
        {"other key written", [&] { SetString(m_admin, u"PrinterDriverData\\Other", u"v", u"x"); }, u"four"},
    };
    // Carries the result of one step into the next, where it is the value expected before the
    // change.
    std::u16string before = u"one";
    for (const Step& step : steps) {
        // Twice, so that the second read answers from the kept key.
        ASSERT_EQ(GetString(reader, key, u"v"), before) << step.what;
        ASSERT_EQ(GetString(reader, key, u"v"), before) << step.what;
        // The join makes the change complete before the next read, so the expectation doesn't
        // depend on timing.
        std::thread(step.change).join();
        EXPECT_EQ(GetString(reader, key, u"v"), step.expected) << step.what;
        before = step.expected;
    }
    // The queue deleted by another thread: its handles answer so.
    std::thread([&] { EXPECT_EQ(DeletePrinter(m_admin), ERROR_SUCCESS); }).join();
    std::vector<uint8_t> data;
    uint32_t type = 0;
    // Asks for the code itself, because GetString would turn both this refusal and the next into
    // the same text.
    EXPECT_EQ(GetPrinterDataEx(reader, key, u"v", &type, &data), ERROR_PRINTER_DELETED);
    ClosePrinter(reader);
    // Once closed, the handle is invalid, and that goes before the deleted queue it used to refer
    // to.
    EXPECT_EQ(GetPrinterDataEx(reader, key, u"v", &type, &data), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerTest, SpoolerKeepsDirectoryDataOfEachQueue) {
    EXPECT_EQ(GetString(m_admin, kDsSpoolerKey, u"printerName"), kQueue);
    EXPECT_EQ(GetString(m_admin, kDsSpoolerKey, u"driverName"), kDriver);
    // The queue has no share name, so the UNC name is built from the machine and the queue's own
    // name.
    EXPECT_EQ(GetString(m_admin, kDsSpoolerKey, u"UNCName"), u"\\\\" + GetLocalMachineName() + u"\\" + kQueue);
    EXPECT_EQ(GetString(m_admin, kDsDriverKey, u"driverName"), kDriver);
}

// ---------------------------------------------------------------- handles and access

TEST_F(SpoolerTest, AccessGrantedByWhoAsks) {
    // Switched off so that the uid set in the loop decides: 0 for the administrator rows,
    // kOtherUid for the others.
    SetSpoolerAdministratorOverride(false);
    struct Case {
        bool administrator;
        uint32_t desired;
        uint32_t expected;
        // The least the handle must hold. The check masks with this value, so further rights don't
        // fail it; a desired access of 0 still has to give the use right.
        uint32_t granted;  // when opened
    } cases[] = {
        {false, 0, ERROR_SUCCESS, PRINTER_ACCESS_USE},
        {false, PRINTER_ACCESS_USE, ERROR_SUCCESS, PRINTER_ACCESS_USE},
        {false, GENERIC_READ, ERROR_SUCCESS, PRINTER_READ},
        {false, PRINTER_ALL_ACCESS, ERROR_ACCESS_DENIED, 0},
        {false, PRINTER_ACCESS_ADMINISTER, ERROR_ACCESS_DENIED, 0},
        {false, GENERIC_ALL, ERROR_ACCESS_DENIED, 0},
        {false, MAXIMUM_ALLOWED, ERROR_SUCCESS, PRINTER_READ},
        {true, PRINTER_ALL_ACCESS, ERROR_SUCCESS, PRINTER_ALL_ACCESS},
        {true, MAXIMUM_ALLOWED, ERROR_SUCCESS, PRINTER_ALL_ACCESS},
    };
    for (const Case& c : cases) {
        ScopedThreadIdentity who(c.administrator ? 0 : kOtherUid);
        uint32_t rc = 0;
        PrinterHandle h = Open(kQueue, c.desired, &rc);
        EXPECT_EQ(rc, c.expected) << std::hex << c.desired;
        if (h) {
            // For example, GENERIC_READ is a generic request, and the handle has to hold the
            // printer right PRINTER_READ in its place.
            EXPECT_EQ(GetPrinterHandleAccess(h) & c.granted, c.granted) << std::hex << c.desired;
        }
        // In the refused rows h is null; the result of the close isn't looked at.
        ClosePrinter(h);
    }
}

TEST_F(SpoolerTest, UseOnlyHandleReadsButDoesNotWrite) {
    // Written with the administrator's handle first, so that the reads below have a value and the
    // refused writes have something they could damage.
    ASSERT_EQ(SetString(m_admin, kPrinterDriverDataKey, u"kColor", u"color"), ERROR_SUCCESS);
    SetSpoolerAdministratorOverride(false);
    ScopedThreadIdentity user(kOtherUid);
    PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(GetString(use, kPrinterDriverDataKey, u"kColor"), u"color");
    EXPECT_EQ(SetString(use, kPrinterDriverDataKey, u"kColor", u"monochrome"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataEx(use, kPrinterDriverDataKey, u"kColor"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterKey(use, kPrinterDriverDataKey), ERROR_ACCESS_DENIED);
    PrinterInfo i;
    // The record is read and handed back unchanged, so nothing in its content can be the reason
    // for the refusal.
    ASSERT_EQ(GetPrinter(use, 2, i), ERROR_SUCCESS);
    EXPECT_EQ(SetPrinter(use, 2, &i, 0), ERROR_ACCESS_DENIED);
    // The refused write and both refused deletions left the value as it was.
    EXPECT_EQ(GetString(use, kPrinterDriverDataKey, u"kColor"), u"color");
    ClosePrinter(use);
}

TEST_F(SpoolerTest, InvalidHandles) {
    // Kept after its close as an example of a handle that was valid once.
    PrinterHandle closed = Open(kQueue, 0);
    ASSERT_EQ(ClosePrinter(closed), ERROR_SUCCESS);
    EXPECT_EQ(ClosePrinter(closed), ERROR_INVALID_HANDLE);
    // Null, the invalid marker, a closed handle and an arbitrary number. Each call has to
    // recognise these by the value itself; following the last one as a pointer would crash the
    // test.
    for (PrinterHandle h : {PrinterHandle(nullptr), InvalidPrinterHandle(), closed,
                            reinterpret_cast<PrinterHandle>(uintptr_t(0x1234))}) {
        PrinterInfo i;
        DriverInfo d;
        JobInfo j;
        std::vector<PrinterDataValue> values;
        std::vector<FormInfo> forms;
        uint32_t type = 0, needed = 0, id = 0;
        uint8_t buffer[8];
        EXPECT_EQ(GetPrinter(h, 2, i), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetPrinterDriver(h, u"", 3, d), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetPrinterData(h, u"x", &type, buffer, 8, &needed), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetString(h, kPrinterDriverDataKey, u"x", u"y"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(EnumPrinterDataEx(h, kPrinterDriverDataKey, values), ERROR_INVALID_HANDLE);
        EXPECT_EQ(EnumForms(h, 1, forms), ERROR_INVALID_HANDLE);
        // Answers "invalid handle" before anything is created.
        EXPECT_EQ(AddJob(h, &id, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetJob(h, 1, 1, j), ERROR_INVALID_HANDLE);
        EXPECT_EQ(TestPrinterHandle(h), ERROR_INVALID_HANDLE);
        // This call has no error code to return, so 0 rights is its way of saying that the handle
        // is invalid.
        EXPECT_EQ(GetPrinterHandleAccess(h), 0u);
    }
}

// A handle's access, once asked, is answered 0 as soon as the handle is
// closed: by this thread, by another one, or by a close of another handle
// in between; the handles that stay open keep theirs.
TEST_F(SpoolerTest, HandleAccessFollowsEveryClose) {
    // Two handles to the same queue with the same rights, so that closing one shows whether the
    // other is affected.
    PrinterHandle a = Open(kQueue, PRINTER_ACCESS_USE);
    PrinterHandle b = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t access = GetPrinterHandleAccess(a);
    ASSERT_NE(access, 0u);
    // Asked twice on this thread before the other thread closes the handle; an answer remembered
    // from here would be out of date afterwards.
    EXPECT_EQ(GetPrinterHandleAccess(a), access);
    std::thread([&] { EXPECT_EQ(ClosePrinter(a), ERROR_SUCCESS); }).join();
    EXPECT_EQ(GetPrinterHandleAccess(a), 0u);

    EXPECT_NE(GetPrinterHandleAccess(b), 0u);
    ASSERT_EQ(ClosePrinter(b), ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterHandleAccess(b), 0u);

    PrinterHandle c = Open(kQueue, PRINTER_ACCESS_USE);
    PrinterHandle d = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(GetPrinterHandleAccess(c), 0u);
    // The thread closes one handle and then reads the other, so the surviving handle is checked
    // from the thread that did the close and, after the join, from this one.
    std::thread([&] {
        EXPECT_EQ(ClosePrinter(c), ERROR_SUCCESS);
        EXPECT_EQ(GetPrinterHandleAccess(d), access);
    }).join();
    EXPECT_EQ(GetPrinterHandleAccess(c), 0u);
    EXPECT_EQ(GetPrinterHandleAccess(d), access);
    ClosePrinter(d);
}

// Which refusal a change meets first depends on the handle: a handle that
// isn't a printer's, then (for printer data) the right to administer, then a
// deleted queue, then the call's own checks.
TEST_F(SpoolerTest, RefusalsInOrderForEachHandleKind) {
    // An empty name opens the print server itself, and a name starting with ",XcvMonitor " opens a
    // port monitor. Neither handle belongs to a queue.
    PrinterHandle server = Open(u"", SERVER_ACCESS_ADMINISTER);
    PrinterHandle monitor = Open(u",XcvMonitor Local Port", SERVER_ACCESS_ADMINISTER);
    PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
    // A second handle with the use right, needed because its rows run after the queue is gone.
    PrinterHandle goneUse = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_TRUE(server && monitor && use && goneUse);
    // The form is fully described, but answers() passes it with level 2, which AddForm refuses. A
    // handle that gets as far as the level check therefore shows ERROR_INVALID_LEVEL.
    const FormInfo form{FORM_USER, u"Probe Form", 1000, 1000, 0, 0, 1000, 1000};
    PrinterInfo devMode;
    devMode.devMode = {1, 2};
    // Makes seven calls and returns their codes in call order; the columns of each expected list
    // follow that order. Only codes are compared, and each call is one that fails, so a row leaves
    // nothing behind for the next.
    auto answers = [&](PrinterHandle h) {
        std::vector<uint8_t> data;
        uint32_t type = 0;
        return std::vector<uint32_t>{
            SetString(h, kPrinterDriverDataKey, u"x", u"y"),
            DeletePrinterDataEx(h, kPrinterDriverDataKey, u"x"),
            DeletePrinterKey(h, kPrinterDriverDataKey),
            GetPrinterDataEx(h, kPrinterDriverDataKey, u"x", &type, &data),
            SetPrinter(h, 8, &devMode, 0),
            SetPrinter(h, 9, nullptr, 0),
            AddForm(h, 2, form),
        };
    };
    constexpr uint32_t kInvalid = ERROR_INVALID_HANDLE, kDenied = ERROR_ACCESS_DENIED,
                       kDeleted = ERROR_PRINTER_DELETED;
    // Compare the two use-only rows: printer data changes answer "denied" before and after the
    // deletion, so the right is checked first there. SetPrinter at level 8 and AddForm turn from
    // "denied" to "deleted", so for them the deleted queue is noticed first.
    struct Case {
        const char* what;
        PrinterHandle handle;
        bool queueDeleted;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"server", server, false, {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, ERROR_INVALID_LEVEL}},
        {"port monitor", monitor, false, {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid}},
        {"use only", use, false,
         {kDenied, kDenied, kDenied, ERROR_FILE_NOT_FOUND, kDenied, ERROR_INVALID_PARAMETER, kDenied}},
        {"use only, queue deleted", goneUse, true, {kDenied, kDenied, kDenied, kDeleted, kDeleted, kDeleted, kDeleted}},
        {"administer, queue deleted", m_admin, true,
         {kDeleted, kDeleted, kDeleted, kDeleted, kDeleted, kDeleted, kDeleted}},
    };
    // The deletion can't be undone, so the rows that need the queue run in the first pass and the
    // others in the second. m_admin deletes the queue and stays open, since the last row asks
    // through it.
    for (bool deleted : {false, true}) {
        if (deleted) {
            ASSERT_EQ(DeletePrinter(m_admin), ERROR_SUCCESS);
        }
        for (const Case& c : cases) {
            if (c.queueDeleted == deleted) {
                EXPECT_EQ(answers(c.handle), c.expected) << c.what;
            }
        }
    }
    for (PrinterHandle h : {server, monitor, use, goneUse}) ClosePrinter(h);
}

TEST_F(SpoolerTest, OpenRefusesUnknownNamesAndDataTypes) {
    uint32_t rc = 0;
    // An unknown local name, a server prefix with nothing behind it, and a server that has no such
    // connection all get the same answer.
    for (const char16_t* name : {u"Nobody", u"\\\\", u"\\\\otherserver\\Nobody"}) {
        EXPECT_EQ(Open(name, 0, &rc), nullptr);
        EXPECT_EQ(rc, ERROR_INVALID_PRINTER_NAME) << Utf16ToUtf8(name);
    }
    PrinterDefaults d;
    d.dataType = u"NOT A TYPE";
    PrinterHandle h = nullptr;
    // Called directly because Open has no parameter for the data type. The queue's name is right,
    // so the data type alone is refused.
    EXPECT_EQ(OpenPrinter(kQueue, &h, &d), ERROR_INVALID_DATATYPE);
    // A suffix after ',' addresses the same queue.
    PrinterHandle suffixed = Open(u"Test Queue,LocalsplOnly", 0);
    EXPECT_NE(suffixed, nullptr);
    ClosePrinter(suffixed);
}

// ---------------------------------------------------------------- drivers and files

TEST_F(SpoolerTest, DriverRecordsAndFiles) {
    DriverInfo d;
    ASSERT_EQ(GetPrinterDriver(m_admin, u"", 3, d), ERROR_SUCCESS);
    // Where an install puts the files. The driver was described with paths of the staging folder,
    // and the record answers with paths in this one.
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(d.name, kDriver);
    EXPECT_EQ(d.environment, kEnvironmentX64);
    EXPECT_EQ(d.driverPath, folder + u"core.dll");
    EXPECT_EQ(d.configFile, folder + u"coreui.dll");
    EXPECT_EQ(d.dataFile, folder + u"KTESTPCL6.GPD");
    EXPECT_EQ(d.helpFile, folder + u"core.hlp");
    EXPECT_EQ(d.dependentFiles, (std::vector<std::u16string>{folder + u"uiplug.dll", folder + u"flowlib.dll"}));
    EXPECT_EQ(d.defaultDataType, u"RAW");
    // Compares the content, so the record points at a file that was really copied and not just
    // named.
    EXPECT_EQ(ReadFile(Linux(d.dataFile)), "file KTESTPCL6.GPD");

    DriverInfo two;
    ASSERT_EQ(GetPrinterDriver(m_admin, u"", 2, two), ERROR_SUCCESS);
    EXPECT_TRUE(two.helpFile.empty() && two.dependentFiles.empty());
    EXPECT_EQ(GetPrinterDriver(m_admin, u"", 7, two), ERROR_INVALID_LEVEL);
    // Both calls name a level or an environment and leave the driver to the handle's queue, which
    // is known; the refusal is about that one argument.
    EXPECT_EQ(GetPrinterDriver(m_admin, u"Windows 3.1", 3, two), ERROR_INVALID_ENVIRONMENT);

    std::u16string dir;
    ASSERT_EQ(GetPrinterDriverDirectory(u"", u"", 1, dir), ERROR_SUCCESS);
    EXPECT_EQ(dir, u"C:\\Windows\\System32\\spool\\drivers\\x64");
    EXPECT_EQ(GetPrinterDriverDirectory(u"\\\\elsewhere", u"", 1, dir), ERROR_BAD_NETPATH);

    std::vector<DriverInfo> all;
    ASSERT_EQ(EnumPrinterDrivers(u"", u"", 1, all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, kDriver);

    // The fixture's queue uses this driver. Spare, which no queue uses, can be deleted, in a
    // different spelling of its name; the second deletion finds nothing.
    EXPECT_EQ(DeletePrinterDriver(u"", u"", kDriver), ERROR_PRINTER_DRIVER_IN_USE);
    ASSERT_EQ(AddPrinterDriverEx(u"", 3, StagedDriver(u"Spare"), APD_COPY_NEW_FILES), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterDriver(u"", u"", u"spare"), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterDriver(u"", u"", u"spare"), ERROR_UNKNOWN_PRINTER_DRIVER);
}

// Each level hands out its own fields of the record, and only those.
TEST_F(SpoolerTest, DriverRecordLevelsShowTheirFields) {
    // Each field gets a value of its own, the numbers 1 to 8 among them, so a field read from the
    // wrong place shows up as a wrong value.
    DriverInfo full = StagedDriver(u"Full");
    full.monitorName = u"Mon";
    full.previousNames = {u"Old"};
    full.driverAttributes = 1;
    full.configVersion = 2;
    full.driverFileVersion = 3;
    full.driverDate = 4;
    full.driverVersion = 5;
    full.manufacturer = u"Maker";
    full.oemUrl = u"url";
    full.hardwareId = u"hw";
    full.provider = u"prov";
    full.printProcessor = u"winprint";
    full.vendorSetup = u"setup";
    full.colorProfiles = {u"a.icm"};
    full.infPath = u"inf";
    full.printerDriverAttributes = 6;
    full.coreDriverDependencies = {u"core"};
    full.minInboxDriverVerDate = 7;
    full.minInboxDriverVerVersion = 8;
    ASSERT_EQ(AddPrinterDriverEx(u"", 8, full, APD_COPY_NEW_FILES), ERROR_SUCCESS);
    {
        // Two of level 5's words are not set by an install: the record gets them as a setup writes them.
        ScopedThreadIdentity system(0);
        HKEY key = kNullKey;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                               u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\"
                               u"Version-3\\Full",
                               0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // The same numbers, 2 and 3, that the description above carried for these two fields, now
        // written to the record directly.
        for (const auto& [value, word] : {std::pair{u"ConfigVersion", 2u}, std::pair{u"DriverFileVersion", 3u}}) {
            const std::vector<uint8_t> bytes = RegEncodeDword(word);
            ASSERT_EQ(RegSetValueEx(key, value, REG_DWORD, bytes.data(), uint32_t(bytes.size())), ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    // Lists the drivers at one level and picks this one by name, because the fixture's driver is
    // in the list too. If it isn't found, the failure is recorded and an empty record returned,
    // which fails the checks that follow.
    auto read = [](uint32_t level) {
        std::vector<DriverInfo> all;
        EXPECT_EQ(EnumPrinterDrivers(u"", u"", level, all), ERROR_SUCCESS);
        for (DriverInfo& d : all)
            if (d.name == u"Full") return d;
        ADD_FAILURE() << "level " << level;
        return DriverInfo();
    };
    // Level 8 shows the full record; its file paths are the reference for the lower levels.
    const DriverInfo eight = read(8);
    EXPECT_EQ(eight.manufacturer, u"Maker");
    EXPECT_EQ(eight.minInboxDriverVerVersion, 8u);
    // Each flag stands for a group of fields that a level has to fill; where it is false the
    // fields have to be empty or 0. The levels aren't steps of one ladder: level 5 has the three
    // number words but not the dependent files, and level 3 is the reverse.
    struct Row {
        uint32_t level;
        bool files, words5, three, four, six;
    } rows[] = {
        {1, false, false, false, false, false}, {2, true, false, false, false, false},
        {5, true, true, false, false, false},   {3, true, false, true, false, false},
        {4, true, false, true, true, false},    {6, true, false, true, true, true},
    };
    for (const Row& r : rows) {
        const DriverInfo d = read(r.level);
        // Adds the level to each failure message below, since the checks themselves don't print
        // it.
        SCOPED_TRACE(r.level);
        EXPECT_EQ(d.name, u"Full");
        EXPECT_EQ(d.driverPath, r.files ? eight.driverPath : u"");
        EXPECT_EQ(d.dataFile, r.files ? eight.dataFile : u"");
        EXPECT_EQ(d.configFile, r.files ? eight.configFile : u"");
        EXPECT_EQ(d.environment, r.files ? eight.environment : u"");
        EXPECT_EQ(d.driverAttributes, r.words5 ? 1u : 0u);
        EXPECT_EQ(d.configVersion, r.words5 ? 2u : 0u);
        EXPECT_EQ(d.driverFileVersion, r.words5 ? 3u : 0u);
        EXPECT_EQ(d.dependentFiles.size(), r.three ? 2u : 0u);
        EXPECT_EQ(d.monitorName, r.three ? u"Mon" : u"");
        EXPECT_EQ(d.previousNames.size(), r.four ? 1u : 0u);
        EXPECT_EQ(d.manufacturer, r.six ? u"Maker" : u"");
        EXPECT_EQ(d.driverVersion, r.six ? 5u : 0u);
        // Checked for every row, as none of these levels may show the fields that belong to level
        // 8.
        EXPECT_TRUE(d.infPath.empty() && d.minInboxDriverVerDate == 0);
    }
}

TEST_F(SpoolerTest, PrintProcessorsOfTheInstalledDrivers) {
    std::vector<std::u16string> names;
    // The fixture's driver names no print processor, and winprint is listed all the same.
    ASSERT_EQ(EnumPrintProcessors(u"", u"", names), ERROR_SUCCESS);
    EXPECT_EQ(names, std::vector<std::u16string>{u"winprint"});
    for (const char16_t* n : {u"One", u"Two", u"Three"}) {
        DriverInfo d = StagedDriver(n);
        // Traced: "One" starts with O and names WINPRINT, which is listed already apart from its
        // case. "Two" names KovraV5Print. "Three" gets that name as well and the next line changes
        // it to lower case.
        d.printProcessor = n[0] == u'T' ? u"KovraV5Print" : u"WINPRINT";  // the second brings nothing new
        if (n[1] == u'h') d.printProcessor = u"kovrav5print";           // nor the third
        ASSERT_EQ(AddPrinterDriverEx(u"", 8, d, APD_COPY_NEW_FILES), ERROR_SUCCESS);
    }
    ASSERT_EQ(EnumPrintProcessors(u"", u"", names), ERROR_SUCCESS);
    // Drivers in name order: "Three" brings the second one first.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"winprint", u"kovrav5print"}));
    EXPECT_EQ(EnumPrintProcessors(u"\\\\elsewhere", u"", names), ERROR_BAD_NETPATH);
    // The failed call also empties the list, so names from the call before can't be mistaken for
    // an answer.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(EnumPrintProcessors(u"", u"No Such Environment", names), ERROR_INVALID_ENVIRONMENT);
}

TEST_F(SpoolerTest, DriverFilesAreConfinedToTheDriverFolder) {
    // With flags 0 a bare file name has to exist in the driver folder already, where SetUp's
    // install put KTESTPCL6.GPD. ".." is refused as no file name at all, and so is a path ending
    // in a backslash; a proper name with no file behind it is "not found".
    struct Case {
        const char16_t* dataFile;
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        {u"KTESTPCL6.GPD", 0, ERROR_SUCCESS},          // already in place
        {u"absent.gpd", 0, ERROR_FILE_NOT_FOUND},
        {u"..", 0, ERROR_INVALID_PARAMETER},
        {u"C:\\Temp\\", APD_COPY_ALL_FILES, ERROR_INVALID_PARAMETER},
        {u"C:\\Nowhere\\x.gpd", APD_COPY_ALL_FILES, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        DriverInfo d = StagedDriver(u"Probe");
        d.dataFile = c.dataFile;
        EXPECT_EQ(AddPrinterDriverEx(u"", 3, d, c.flags), c.expected) << Utf16ToUtf8(c.dataFile);
    }
    // A link planted under a file's name is replaced, never written through.
    const std::string victim = m_root.Path() + "/victim.txt";
    WriteFile(victim, "keep");
    const std::string planted = VersionFolder() + "/uiplug.dll";
    // SetUp's install left a regular file under this name; it has to go before a link can take its
    // place.
    std::filesystem::remove(planted);
    std::filesystem::create_symlink(victim, planted);
    ASSERT_EQ(AddPrinterDriverEx(u"", 3, StagedDriver(kDriver), APD_COPY_ALL_FILES), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(victim), "keep");
    // The name now holds a file of its own with the staged content, while the text behind the link
    // is still "keep".
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(ReadFile(planted), "file uiplug.dll");
}

TEST_F(SpoolerTest, DamagedDriverRecordIsInvalidData) {
    HKEY key = kNullKey;
    {
        // Uid 0 is needed only to open the key. The scope ends with the block, and the handle is
        // used further on.
        ScopedThreadIdentity system(0);
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                               u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\"
                               u"Version-3\\Test Universal Driver",
                               0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
    }
    // Writes one value past the spooler, as uid 0. The identity ends with the lambda, so each read
    // that follows runs as the test's own user.
    auto damage = [&](const char16_t* value, uint32_t type, std::vector<uint8_t> bytes) {
        ScopedThreadIdentity system(0);
        ASSERT_EQ(RegSetValueEx(key, value, type, bytes.data(), uint32_t(bytes.size())), ERROR_SUCCESS);
    };
    DriverInfo d;
    // First a wrong type, then the right type with a name that leads out of the driver folder.
    // Both make the whole record invalid; neither is passed over with the list left empty.
    damage(u"Dependent Files", REG_DWORD, RegEncodeDword(1));
    EXPECT_EQ(GetPrinterDriver(m_admin, u"", 8, d), ERROR_INVALID_DATA);
    damage(u"Dependent Files", REG_MULTI_SZ, RegEncodeMultiString({u"..\\..\\etc\\passwd"}));
    EXPECT_EQ(GetPrinterDriver(m_admin, u"", 3, d), ERROR_INVALID_DATA);
    // Puts the value right and reads the record successfully, which shows that the damage was the
    // cause and lets the next one be tested alone.
    damage(u"Dependent Files", REG_MULTI_SZ, RegEncodeMultiString({u"uiplug.dll"}));
    ASSERT_EQ(GetPrinterDriver(m_admin, u"", 3, d), ERROR_SUCCESS);
    damage(u"Driver", REG_BINARY, {1, 2, 3});
    EXPECT_EQ(GetPrinterDriver(m_admin, u"", 2, d), ERROR_INVALID_DATA);
    std::vector<DriverInfo> all;
    // The enumeration itself succeeds. This driver is the only one installed, so leaving it out
    // gives an empty list.
    EXPECT_EQ(EnumPrinterDrivers(u"", u"", 3, all), ERROR_SUCCESS);
    EXPECT_TRUE(all.empty());  // the damaged record is left out
    RegCloseKey(key);
}

// The list holds each sound record under its stored name at the level asked
// for; a damaged record, or one stored under a name no driver can have, is
// left out.
TEST_F(SpoolerTest, DriverListLeavesOutUnusableRecords) {
    // A sound driver beside the damaged one, so the test can tell leaving out a record from giving
    // up on the list.
    ASSERT_EQ(AddPrinterDriverEx(u"", 3, StagedDriver(u"Spare Driver"), APD_COPY_NEW_FILES), ERROR_SUCCESS);
    {
        ScopedThreadIdentity system(0);
        const std::u16string drivers =
            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\";
        HKEY odd = kNullKey;
        // Made directly in the registry, since the comma is what the name is refused for. The
        // three file values written below are sound, so the name alone keeps it off the list.
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, drivers + u"Odd,Name", 0, KEY_ALL_ACCESS, &odd), ERROR_SUCCESS);
        for (const char16_t* v : {u"Driver", u"Data File", u"Configuration File"}) {
            const std::vector<uint8_t> b = Str(u"core.dll");
            ASSERT_EQ(RegSetValueEx(odd, v, REG_SZ, b.data(), uint32_t(b.size())), ERROR_SUCCESS);
        }
        RegCloseKey(odd);
        HKEY damaged = kNullKey;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, drivers + kDriver, 0, KEY_ALL_ACCESS, &damaged), ERROR_SUCCESS);
        const uint8_t bytes[] = {1, 2, 3};
        ASSERT_EQ(RegSetValueEx(damaged, u"Driver", REG_BINARY, bytes, sizeof(bytes)), ERROR_SUCCESS);
        RegCloseKey(damaged);
    }
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    // Level 1 returns no file fields, yet the damaged record has to be missing there as well: both
    // levels list the same drivers.
    for (uint32_t level : {1u, 3u}) {
        std::vector<DriverInfo> all;
        ASSERT_EQ(EnumPrinterDrivers(u"", u"", level, all), ERROR_SUCCESS);
        ASSERT_EQ(all.size(), 1u) << level;
        EXPECT_EQ(all[0].name, u"Spare Driver");
        EXPECT_EQ(all[0].dataFile, level == 3 ? folder + u"KTESTPCL6.GPD" : u"");
        EXPECT_EQ(all[0].dependentFiles.size(), level == 3 ? 2u : 0u);
    }
    DriverInfo d;
    EXPECT_EQ(GetPrinterDriver(m_admin, u"", 3, d), ERROR_INVALID_DATA);  // asked for by name it shows
}

TEST_F(SpoolerTest, InstallsAModelFromItsSetupInformation) {
    // How it resolves: %Mfg% becomes Kovra through [Strings]; "Models,NTamd64" leads to
    // [Models.NTamd64]; the model's line gives the install section and the hardware id, without
    // the comment after the semicolon. CopyFiles names the section FILES, which adds uiplug.dll,
    // and with @ the single file flowlib.dll: two dependent files. Of LanguageMonitor only the
    // part before the comma is the monitor's name.
    const std::string inf =
        "[Version]\r\nProvider=%Mfg%\r\n"
        "[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n"
        "[Models.NTamd64]\r\n\"Kovra Test 100\" = INSTALL_100, HWID_100 ; comment\r\n"
        "[INSTALL_100]\r\nCopyFiles=FILES,@flowlib.dll\r\nDataSection=DATA\r\nDefaultDataType=RAW\r\n"
        "LanguageMonitor=\"Kovra Monitor,kmon.dll\"\r\n"
        "[DATA]\r\nDriverFile=core.dll\r\nConfigFile=coreui.dll\r\nDataFile=KTESTPCL6.GPD\r\n"
        "[FILES]\r\nuiplug.dll\r\n"
        "[Strings]\r\nMfg=\"Kovra\"\r\n";
    WriteFile(m_staging + "/test.inf", inf);
    const std::u16string infPath = Utf8ToUtf16(m_staging) + u"/test.inf";
    // The model is found although the case differs, and the driver is stored under the name as
    // asked for. The search below therefore looks for the lower-case spelling.
    ASSERT_EQ(InstallPrinterDriverFromInf(infPath, u"kovra test 100", u""), ERROR_SUCCESS);
    std::vector<DriverInfo> all;
    ASSERT_EQ(EnumPrinterDrivers(u"", u"", 8, all), ERROR_SUCCESS);
    // Points into all, so the vector must not change while the checks use it.
    const DriverInfo* installed = nullptr;
    for (const DriverInfo& d : all)
        if (d.name == u"kovra test 100") installed = &d;
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->manufacturer, u"Kovra");
    EXPECT_EQ(installed->provider, u"Kovra");
    EXPECT_EQ(installed->hardwareId, u"HWID_100");
    EXPECT_EQ(installed->monitorName, u"Kovra Monitor");
    EXPECT_EQ(installed->dependentFiles.size(), 2u);

    EXPECT_EQ(InstallPrinterDriverFromInf(infPath, u"Kovra Test 999", u""), ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_EQ(InstallPrinterDriverFromInf(Utf8ToUtf16(m_staging) + u"/none.inf", u"Kovra Test 100", u""),
              ERROR_FILE_NOT_FOUND);
    // A file name that leaves the folder, and a section that isn't there.
    WriteFile(m_staging + "/evil.inf",
              "[Manufacturer]\nK=M\n[M]\n\"Evil\"=I\n[I]\nCopyFiles=@..\\..\\x.dll\nDriverFile=core.dll\n"
              "ConfigFile=coreui.dll\nDataFile=KTESTPCL6.GPD\n");
    // The @ entry of CopyFiles climbs out of the folder; the other files of this section exist in
    // staging.
    EXPECT_EQ(InstallPrinterDriverFromInf(Utf8ToUtf16(m_staging) + u"/evil.inf", u"Evil", u""), ERROR_INVALID_DATA);
    // The model's line names an install section that the file doesn't contain.
    WriteFile(m_staging + "/broken.inf", "[Manufacturer]\nK=M\n[M]\n\"Broken\"=MISSING\n");
    EXPECT_EQ(InstallPrinterDriverFromInf(Utf8ToUtf16(m_staging) + u"/broken.inf", u"Broken", u""),
              ERROR_INVALID_DATA);
    SetSpoolerAdministratorOverride(false);
    // The setup file and the model are the ones installed successfully above, so the refusal is
    // about the caller.
    ScopedThreadIdentity user(kOtherUid);
    EXPECT_EQ(InstallPrinterDriverFromInf(infPath, u"Kovra Test 100", u""), ERROR_ACCESS_DENIED);
}

// ---------------------------------------------------------------- forms

TEST_F(SpoolerTest, Forms) {
    std::vector<FormInfo> forms;
    ASSERT_EQ(EnumForms(m_admin, 1, forms), ERROR_SUCCESS);
    // A fresh root has no forms of its own, so the list is exactly the built-in ones.
    ASSERT_EQ(forms.size(), GetBuiltInFormCount());
    EXPECT_EQ(forms[0].name, u"Letter");
    EXPECT_EQ(forms[8].name, u"A4");  // number 9
    // Sizes are in thousandths of a millimetre: 210000 by 297000 is the 210 mm by 297 mm of A4.
    EXPECT_EQ(forms[8].width, 210000);
    EXPECT_EQ(forms[8].height, 297000);
    EXPECT_EQ(forms[8].flags, FORM_BUILTIN);

    // The initialiser gives flags, name, width, height, then left, top, right and bottom of the
    // printable area, which here covers the whole sheet.
    FormInfo custom{FORM_PRINTER, u"Kovra Banner", 210000, 900000, 0, 0, 210000, 900000};
    ASSERT_EQ(AddForm(m_admin, 1, custom), ERROR_SUCCESS);
    EXPECT_EQ(AddForm(m_admin, 1, custom), ERROR_FILE_EXISTS);
    FormInfo a4 = custom;
    // Clashes with the built-in A4, since form names ignore case and both kinds of form share one
    // set of names.
    a4.name = u"a4";
    EXPECT_EQ(AddForm(m_admin, 1, a4), ERROR_FILE_EXISTS);
    FormInfo bad = custom;
    bad.name = u"Bad";
    // The printable area ends one unit outside the sheet, at 210001 of 210000.
    bad.right = bad.width + 1;
    EXPECT_EQ(AddForm(m_admin, 1, bad), ERROR_INVALID_PARAMETER);
    // The right edge is still wrong, and the answer changes to the name's: the name is checked
    // before the measurements.
    bad.name = u"";
    EXPECT_EQ(AddForm(m_admin, 1, bad), ERROR_INVALID_FORM_NAME);

    FormInfo got;
    ASSERT_EQ(GetForm(m_admin, u"kovra banner", 1, got), ERROR_SUCCESS);
    EXPECT_EQ(got.height, 900000);
    EXPECT_EQ(got.flags, FORM_PRINTER);
    ASSERT_EQ(EnumForms(m_admin, 1, forms), ERROR_SUCCESS);
    // Forms that were added follow the built-in ones in the list.
    EXPECT_EQ(forms.back().name, u"Kovra Banner");
    // Both change together. With the old bottom of 900000 the printable area would reach 100000
    // past the new height.
    custom.height = custom.bottom = 800000;
    EXPECT_EQ(SetForm(m_admin, u"Kovra Banner", 1, custom), ERROR_SUCCESS);
    ASSERT_EQ(GetForm(m_admin, u"Kovra Banner", 1, got), ERROR_SUCCESS);
    EXPECT_EQ(got.height, 800000);
    // A built-in form can't be deleted, even through the administrator's handle.
    EXPECT_EQ(DeleteForm(m_admin, u"Letter"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetForm(m_admin, u"Nope", 1, got), ERROR_INVALID_FORM_NAME);

    PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
    // The form exists and could be deleted, as the last lines show; this handle just lacks the
    // right.
    EXPECT_EQ(DeleteForm(use, u"Kovra Banner"), ERROR_ACCESS_DENIED);
    ClosePrinter(use);
    EXPECT_EQ(DeleteForm(m_admin, u"Kovra Banner"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteForm(m_admin, u"Kovra Banner"), ERROR_INVALID_FORM_NAME);
}

// ---------------------------------------------------------------- ports

TEST(PortData1Layout, FieldsAtTheirOffsets) {
    // Needs no root and no spooler, because the layout is a pure conversion between the record and
    // its bytes. Callers of XcvData exchange exactly these bytes, so a moved offset would break
    // them.
    PortData1 p;
    p.portName = u"K_10_0_0_5";
    p.hostAddress = u"10.0.0.5";
    p.snmpCommunity = u"public";
    p.queue = u"lp";
    p.ipAddress = u"10.0.0.5";
    p.portNumber = 9101;
    p.snmpEnabled = 1;
    p.snmpDevIndex = 2;
    const std::vector<uint8_t> b = EncodePortData1(p);
    ASSERT_EQ(b.size(), 964u);
    // Reads just 8 bytes, which are 4 characters: "public" comes back as "publ", while "lp" and
    // its terminator fit.
    auto text = [&](size_t at) { return RegDecodeString(b.data() + at, 8); };
    // The numbers are stored lowest byte first. 9101 is 0x238D, so its bytes are 8D 23 00 00, and
    // 0x8D + (0x23 << 8) = 141 + 8960 = 9101.
    auto dword = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    EXPECT_EQ(RegDecodeString(b.data(), 128), u"K_10_0_0_5");
    EXPECT_EQ(dword(128), 1u);    // version
    // Neither the version nor the protocol was set above; both come from the defaults of
    // PortData1.
    EXPECT_EQ(dword(132), 1u);    // raw
    EXPECT_EQ(dword(136), 964u);  // size
    EXPECT_EQ(RegDecodeString(b.data() + 144, 98), u"10.0.0.5");
    EXPECT_EQ(text(242), u"publ");
    EXPECT_EQ(text(312), u"lp");
    EXPECT_EQ(dword(952), 9101u);
    EXPECT_EQ(dword(956), 1u);
    EXPECT_EQ(dword(960), 2u);
    PortData1 back;
    ASSERT_TRUE(DecodePortData1(b.data(), b.size(), back));
    EXPECT_EQ(back.snmpCommunity, u"public");
    EXPECT_EQ(back.ipAddress, u"10.0.0.5");
    // One byte less than the full 964 is refused; there is no partial decoding.
    EXPECT_FALSE(DecodePortData1(b.data(), 963, back));
    // Texts longer than their field are cut and stay terminated.
    p.portName = std::u16string(100, u'x');
    // The field has 128 bytes, room for 64 characters. One is the terminator, so 63 of the 100 are
    // left.
    EXPECT_EQ(RegDecodeString(EncodePortData1(p).data(), 128).size(), 63u);
}

TEST_F(SpoolerTest, PortMonitorConfigurationCalls) {
    std::vector<PortInfo> ports;
    ASSERT_EQ(EnumPorts(u"", 2, ports), ERROR_SUCCESS);
    ASSERT_GE(ports.size(), 3u);
    EXPECT_EQ(ports[0].name, u"LPT1:");
    EXPECT_EQ(ports[0].monitorName, kLocalPortMonitor);

    PrinterHandle monitor = Open(u",XcvMonitor Standard TCP/IP Port", SERVER_ACCESS_ADMINISTER);
    ASSERT_NE(monitor, nullptr);
    PortData1 p;
    p.portName = u"K_10_0_0_5";
    p.hostAddress = u"10.0.0.5";
    const std::vector<uint8_t> in = EncodePortData1(p);
    // Starts at 99, so the success expected below has to be written by the call.
    uint32_t status = 99, needed = 0;
    // Two answers come back. The return value says whether the call was delivered, and status is
    // the port monitor's own result, so a refused command still returns ERROR_SUCCESS and callers
    // have to look at both.
    ASSERT_EQ(XcvData(monitor, u"AddPort", in.data(), uint32_t(in.size()), nullptr, 0, &needed, &status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_SUCCESS);
    ASSERT_EQ(XcvData(monitor, u"AddPort", in.data(), uint32_t(in.size()), nullptr, 0, &needed, &status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_ALREADY_EXISTS);
    // Passes the same bytes with a length of 100, so the decoder sees a record that is cut off.
    ASSERT_EQ(XcvData(monitor, u"AddPort", in.data(), 100, nullptr, 0, &needed, &status), ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_INVALID_PARAMETER);  // a short record
    ASSERT_EQ(XcvData(monitor, u"Frobnicate", nullptr, 0, nullptr, 0, &needed, &status), ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_INVALID_FUNCTION);

    // ",XcvPort " and a name open a configured port; this works because AddPort succeeded above.
    PrinterHandle port = Open(u",XcvPort K_10_0_0_5", SERVER_ACCESS_ADMINISTER);
    ASSERT_NE(port, nullptr);
    const std::vector<uint8_t> config = EncodeConfigInfoData1(1);
    std::vector<uint8_t> out(964);
    // The vector has 964 bytes, but the call is told 10. It has to report the size it needs, which
    // the next call then offers.
    ASSERT_EQ(XcvData(port, u"GetConfigInfo", config.data(), uint32_t(config.size()), out.data(), 10, &needed,
                      &status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 964u);
    ASSERT_EQ(XcvData(port, u"GetConfigInfo", config.data(), uint32_t(config.size()), out.data(),
                      uint32_t(out.size()), &needed, &status),
              ERROR_SUCCESS);
    ASSERT_EQ(status, ERROR_SUCCESS);
    PortData1 read;
    ASSERT_TRUE(DecodePortData1(out.data(), out.size(), read));
    EXPECT_EQ(read.hostAddress, u"10.0.0.5");
    EXPECT_EQ(read.protocol, PROTOCOL_RAWTCP_TYPE);
    // The port was added without a protocol or number, so raw TCP and 9100 are defaults that went
    // through encoding, storage and reading back.
    EXPECT_EQ(read.portNumber, 9100u);

    PrinterHandle local = Open(u",XcvMonitor Local Port", SERVER_ACCESS_ADMINISTER);
    // The local port monitor takes the port's name alone as input, not a PortData1 record.
    const std::vector<uint8_t> name = RegEncodeString(u"C:\\out\\print.prn");
    ASSERT_EQ(XcvData(local, u"AddPort", name.data(), uint32_t(name.size()), nullptr, 0, &needed, &status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_SUCCESS);
    PrinterHandle localPort = Open(u",XcvPort C:\\out\\print.prn", SERVER_ACCESS_ADMINISTER);
    EXPECT_NE(localPort, nullptr);
    ASSERT_EQ(XcvData(localPort, u"GetConfigInfo", config.data(), uint32_t(config.size()), out.data(),
                      uint32_t(out.size()), &needed, &status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, ERROR_INVALID_PARAMETER);  // not a TCP/IP port
    for (PrinterHandle h : {monitor, port, local, localPort}) ClosePrinter(h);

    uint32_t rc = 0;
    EXPECT_EQ(Open(u",XcvPort NOPE", SERVER_ACCESS_ADMINISTER, &rc), nullptr);
    EXPECT_EQ(rc, ERROR_UNKNOWN_PORT);
    EXPECT_EQ(Open(u",XcvMonitor Fax Monitor", SERVER_ACCESS_ADMINISTER, &rc), nullptr);
    EXPECT_EQ(rc, ERROR_UNKNOWN_PRINT_MONITOR);
    // A port that a queue prints to stays; an unused one goes.
    EXPECT_EQ(DeletePort(u"LPT1:"), ERROR_BUSY);
    EXPECT_EQ(DeletePort(u"C:\\out\\print.prn"), ERROR_SUCCESS);
    EXPECT_EQ(DeletePort(u"C:\\out\\print.prn"), ERROR_UNKNOWN_PORT);
    // Cleared before the list is read again, so the checks below can't be met by entries from the
    // first call.
    ports.clear();
    ASSERT_EQ(EnumPorts(u"", 1, ports), ERROR_SUCCESS);
    EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [](const PortInfo& i) { return i.name == u"LPT1:"; }));
    EXPECT_FALSE(
        std::any_of(ports.begin(), ports.end(), [](const PortInfo& i) { return i.name == u"C:\\out\\print.prn"; }));
    SetSpoolerAdministratorOverride(false);
    ScopedThreadIdentity user(kOtherUid);
    // The TCP/IP port still exists, so its name is known and the refusal is about the caller's
    // rights.
    EXPECT_EQ(Open(u",XcvPort K_10_0_0_5", SERVER_ACCESS_ADMINISTER, &rc), nullptr);
    EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
}

// ---------------------------------------------------------------- jobs

TEST_F(SpoolerTest, JobRecords) {
    uint32_t first = 0, second = 0;
    std::u16string spool;
    ASSERT_EQ(AddJob(m_admin, &first, &spool), ERROR_SUCCESS);
    ASSERT_EQ(AddJob(m_admin, &second, nullptr), ERROR_SUCCESS);
    EXPECT_NE(first, second);
    // Looks only for the folder, since the file's name depends on the job id.
    EXPECT_NE(spool.find(u"\\spool\\PRINTERS\\"), std::u16string::npos);

    JobInfo j;
    ASSERT_EQ(GetJob(m_admin, second, 2, j), ERROR_SUCCESS);
    j.document = u"report.pdf";
    j.parameters = u"KJobId=77;KCopies=2";
    // Writing a position moves the job: the second one goes ahead of the first, which the
    // enumeration below confirms.
    j.position = 1;
    ASSERT_EQ(SetJob(m_admin, second, 2, &j, 0), ERROR_SUCCESS);
    JobInfo one;
    ASSERT_EQ(GetJob(m_admin, second, 1, one), ERROR_SUCCESS);
    EXPECT_EQ(one.document, u"report.pdf");
    EXPECT_EQ(one.dataType, u"RAW");
    EXPECT_EQ(one.printerName, kQueue);
    EXPECT_EQ(one.position, 1u);
    EXPECT_TRUE(one.parameters.empty());  // a level-2 field
    EXPECT_GE(one.submitted.year, 2020);
    JobInfo two;
    ASSERT_EQ(GetJob(m_admin, second, 2, two), ERROR_SUCCESS);
    EXPECT_EQ(two.parameters, u"KJobId=77;KCopies=2");
    // Level 1 keeps the level-2 fields.
    one.document = u"renamed";
    ASSERT_EQ(SetJob(m_admin, second, 1, &one, 0), ERROR_SUCCESS);
    ASSERT_EQ(GetJob(m_admin, second, 2, two), ERROR_SUCCESS);
    EXPECT_EQ(two.document, u"renamed");
    EXPECT_EQ(two.parameters, u"KJobId=77;KCopies=2");

    std::vector<JobInfo> jobs;
    ASSERT_EQ(EnumJobs(m_admin, 0, 10, 1, jobs), ERROR_SUCCESS);
    ASSERT_EQ(jobs.size(), 2u);
    // The list follows the positions and not the ids, so the job added later comes first.
    EXPECT_EQ(jobs[0].jobId, second);
    EXPECT_EQ(jobs[1].jobId, first);
    PrinterInfo info;
    ASSERT_EQ(GetPrinter(m_admin, 2, info), ERROR_SUCCESS);
    EXPECT_EQ(info.jobs, 2u);

    // Somebody else's job is theirs to change; the control hook hears the
    // commands carried out only.
    std::vector<std::pair<uint32_t, uint32_t>> controlled;
    // The hook holds a reference to a local vector, so it is removed below, before the vector's
    // life ends.
    SetJobControlHook([&controlled](const std::u16string& queue, uint32_t id, uint32_t command) {
        EXPECT_EQ(queue, kQueue);
        controlled.emplace_back(id, command);
    });
    {
        SetSpoolerAdministratorOverride(false);
        ScopedThreadIdentity user(kOtherUid);
        PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
        // The queue's job belongs to the administrator. This command is refused, so it must leave
        // no entry in controlled; the one for the user's own job is the only entry expected.
        EXPECT_EQ(SetJob(use, first, 0, nullptr, JOB_CONTROL_PAUSE), ERROR_ACCESS_DENIED);
        uint32_t mine = 0;
        ASSERT_EQ(AddJob(use, &mine, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(SetJob(use, mine, 0, nullptr, JOB_CONTROL_PAUSE), ERROR_SUCCESS);
        SetJobControlHook(nullptr);
        EXPECT_EQ(controlled, (std::vector<std::pair<uint32_t, uint32_t>>{{mine, JOB_CONTROL_PAUSE}}));
        ClosePrinter(use);
        // Switched on again because the remaining calls act as the administrator.
        SetSpoolerAdministratorOverride(true);
    }
    EXPECT_EQ(SetJob(m_admin, first, 0, nullptr, JOB_CONTROL_DELETE), ERROR_SUCCESS);
    // A deleted job answers just like an id that never existed.
    EXPECT_EQ(GetJob(m_admin, first, 1, j), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetJob(m_admin, 99999, 1, j), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetJob(m_admin, second, 3, j), ERROR_INVALID_LEVEL);
}

// Among many jobs GetJob and SetJob find the one asked for: its record, its
// place in the queue as EnumJobs lists it, and nobody else's record changed.
TEST_F(SpoolerTest, OneJobAmongManyIsReadAndWritten) {
    // Filled in the order of adding, so ids[i] belongs to the job named "doc i".
    std::vector<uint32_t> ids;
    for (int i = 0; i < 40; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(AddJob(m_admin, &id, nullptr), ERROR_SUCCESS);
        JobInfo j;
        ASSERT_EQ(GetJob(m_admin, id, 2, j), ERROR_SUCCESS);
        j.document = u"doc " + Utf8ToUtf16(std::to_string(i));
        ASSERT_EQ(SetJob(m_admin, id, 2, &j, 0), ERROR_SUCCESS);
        ids.push_back(id);
    }
    // A job moved to the front, then gaps in the queue, one job paused, one
    // changed in its place.
    JobInfo moved;
    ASSERT_EQ(GetJob(m_admin, ids[30], 2, moved), ERROR_SUCCESS);
    moved.position = 1;
    ASSERT_EQ(SetJob(m_admin, ids[30], 2, &moved, 0), ERROR_SUCCESS);
    // Three of the 40 jobs go here and one more is added below: 40 - 3 + 1 = 38 in the list.
    for (int i : {3, 4, 17})
        ASSERT_EQ(SetJob(m_admin, ids[i], 0, nullptr, JOB_CONTROL_DELETE), ERROR_SUCCESS);
    ASSERT_EQ(SetJob(m_admin, ids[5], 0, nullptr, JOB_CONTROL_PAUSE), ERROR_SUCCESS);
    JobInfo changed;
    ASSERT_EQ(GetJob(m_admin, ids[20], 2, changed), ERROR_SUCCESS);
    // Only this job gets parameters and a devmode, so finding them on any other record means that
    // a write hit the wrong job.
    changed.parameters = u"KJobId=20";
    changed.devMode = {1, 2, 3};
    ASSERT_EQ(SetJob(m_admin, ids[20], 2, &changed, 0), ERROR_SUCCESS);
    // A job added now comes last, whatever gaps the deleted ones left.
    uint32_t last = 0;
    ASSERT_EQ(AddJob(m_admin, &last, nullptr), ERROR_SUCCESS);

    std::vector<JobInfo> listed;
    ASSERT_EQ(EnumJobs(m_admin, 0, 100, 2, listed), ERROR_SUCCESS);
    ASSERT_EQ(listed.size(), 38u);
    EXPECT_EQ(listed.front().jobId, ids[30]);
    EXPECT_EQ(listed.back().jobId, last);
    // Compares the answer for a single job with the entry in the list, field by field; the two
    // ways of reading must not drift apart.
    for (const JobInfo& expected : listed) {
        JobInfo got;
        ASSERT_EQ(GetJob(m_admin, expected.jobId, 2, got), ERROR_SUCCESS);
        EXPECT_EQ(got.jobId, expected.jobId);
        EXPECT_EQ(got.position, expected.position) << expected.jobId;
        EXPECT_EQ(got.document, expected.document);
        EXPECT_EQ(got.status, expected.status);
        EXPECT_EQ(got.parameters, expected.parameters);
        EXPECT_EQ(got.devMode, expected.devMode);
        const bool paused = expected.jobId == ids[5];
        EXPECT_EQ((got.status & JOB_STATUS_PAUSED) != 0, paused) << expected.jobId;
        EXPECT_EQ(got.parameters.empty(), expected.jobId != ids[20]) << expected.jobId;
    }
    for (size_t i = 1; i < listed.size(); ++i) {
        // Positions are counted without gaps. The deleted jobs leave none behind, so the entry
        // with index i has place i + 1.
        EXPECT_EQ(listed[i].position, i + 1);
        // Untouched jobs keep their order.
        if (listed[i - 1].jobId != ids[30] && listed[i].jobId != last) {
            EXPECT_LT(listed[i - 1].jobId, listed[i].jobId);
        }
    }
    // Moving a job to its own place and then behind the next one.
    JobInfo third;
    ASSERT_EQ(GetJob(m_admin, listed[2].jobId, 2, third), ERROR_SUCCESS);
    // Writes the job back with the place it already has, 3, which must change nothing.
    ASSERT_EQ(SetJob(m_admin, third.jobId, 2, &third, 0), ERROR_SUCCESS);
    ASSERT_EQ(GetJob(m_admin, third.jobId, 1, third), ERROR_SUCCESS);
    EXPECT_EQ(third.position, 3u);
    // From 3 to 4: the job that was fourth moves up to third, so the two have changed places.
    third.position = 4;
    ASSERT_EQ(SetJob(m_admin, third.jobId, 1, &third, 0), ERROR_SUCCESS);
    std::vector<JobInfo> after;
    ASSERT_EQ(EnumJobs(m_admin, 0, 100, 1, after), ERROR_SUCCESS);
    ASSERT_EQ(after.size(), listed.size());
    EXPECT_EQ(after[2].jobId, listed[3].jobId);
    EXPECT_EQ(after[3].jobId, listed[2].jobId);

    // A job the queue doesn't have (deleted, never made, out of every
    // range) answers as before.
    JobInfo none;
    // A deleted id, one beyond the last, fixed numbers far from the ids in use, 0, and 100000,
    // which is the base that users' job ids are counted from. The record passed along was accepted
    // earlier for another job, so only the id can be refused.
    for (uint32_t id : {ids[3], ids[39] + 100, 99999u, 0u, 100000u, 0x7FFFFFFFu}) {
        EXPECT_EQ(GetJob(m_admin, id, 2, none), ERROR_INVALID_PARAMETER) << id;
        EXPECT_EQ(SetJob(m_admin, id, 2, &changed, 0), ERROR_INVALID_PARAMETER) << id;
        EXPECT_EQ(SetJob(m_admin, id, 0, nullptr, JOB_CONTROL_PAUSE), ERROR_INVALID_PARAMETER) << id;
    }
}

// Builds the registry key name of a job, padded with zeros to 10 digits: 7 becomes 0000000007. A
// 32-bit number has at most 10 digits, so the count of zeros can't go below 0. The digits are
// ASCII and can be widened one by one.
std::u16string JobKeyNameForTest(uint32_t id) {
    std::string digits = std::to_string(id);
    digits.insert(digits.begin(), 10 - digits.size(), '0');
    return std::u16string(digits.begin(), digits.end());
}

// A user's jobs are the user's own: kept in that user's store with ids of
// the user's range, invisible to and unchangeable by any other user, all
// of them seen by the administrator. The administrator's jobs are seen by
// every user, their parameter text (where the driver leaves pass codes for
// the render side) only by the administrator.
TEST_F(SpoolerTest, JobsOfUsersAreTheirOwn) {
    uint32_t adminJob = 0;
    ASSERT_EQ(AddJob(m_admin, &adminJob, nullptr), ERROR_SUCCESS);
    JobInfo record;
    ASSERT_EQ(GetJob(m_admin, adminJob, 2, record), ERROR_SUCCESS);
    // The same kind of text that the users store below, so the reads can show who gets to see
    // whose.
    record.parameters = u"S30=1234;";
    ASSERT_EQ(SetJob(m_admin, adminJob, 2, &record, 0), ERROR_SUCCESS);
    SetSpoolerAdministratorOverride(false);
    uint32_t theirs = 0, second = 0;
    {
        ScopedThreadIdentity user(kOtherUid);
        PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
        std::u16string spool;
        ASSERT_EQ(AddJob(use, &theirs, &spool), ERROR_SUCCESS);
        ASSERT_EQ(AddJob(use, &second, nullptr), ERROR_SUCCESS);
        // 100000 + 4242 * 1000 = 4342000: each uid has a block of 1000 ids, and the first job
        // takes the first id of the block. The spool file is named after it.
        EXPECT_EQ(theirs, 100000 + kOtherUid * 1000);
        EXPECT_EQ(spool, GetKnownFolderPath(KnownFolder::LocalAppData) + u"\\Kovra\\Spool\\4342000.SPL");
        EXPECT_EQ(second, theirs + 1);
        JobInfo info;
        ASSERT_EQ(GetJob(use, theirs, 2, info), ERROR_SUCCESS);
        info.parameters = u"S30=4711;";
        ASSERT_EQ(SetJob(use, theirs, 2, &info, 0), ERROR_SUCCESS);
        std::vector<JobInfo> mine;
        ASSERT_EQ(EnumJobs(use, 0, 10, 2, mine), ERROR_SUCCESS);
        // The administrator's job and the user's own two.
        ASSERT_EQ(mine.size(), 3u);
        EXPECT_EQ(mine[0].jobId, adminJob);
        // The job is listed for the user, but its parameters are blanked; the administrator's read
        // further down still finds them.
        EXPECT_TRUE(mine[0].parameters.empty());
        EXPECT_EQ(mine[1].jobId, theirs);
        EXPECT_EQ(mine[1].parameters, u"S30=4711;");
        EXPECT_EQ(mine[2].jobId, second);
        // A visible job of somebody else answers "denied"; a hidden one, in the next user's block,
        // answers as if it didn't exist.
        EXPECT_EQ(SetJob(use, adminJob, 0, nullptr, JOB_CONTROL_PAUSE), ERROR_ACCESS_DENIED);
        ClosePrinter(use);
        // The records are in the user's own store, not the machine's.
        HKEY key = kNullKey;
        const std::u16string jobs = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kQueue) +
                                    u"\\UserJobs\\" + GetUserSidString(kOtherUid);
        // The right to create subkeys is asked for as well, because the planted record is made
        // through this handle.
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, jobs, 0, KEY_READ | KEY_CREATE_SUB_KEY, &key), ERROR_SUCCESS);
        std::vector<std::u16string> names;
        EXPECT_EQ(RegEnumKeyNames(key, names), ERROR_SUCCESS);
        // Just the user's two jobs; the administrator's is stored elsewhere.
        EXPECT_EQ(names.size(), 2u);
        // A record the user plants there under the administrator's job id
        // is no job.
        HKEY planted = kNullKey;
        // The user may write in the own store, so creating the key succeeds. What matters is that
        // the spooler ignores it: the administrator's list below has 3 jobs and not 4.
        ASSERT_EQ(RegCreateKeyEx(key, JobKeyNameForTest(adminJob), 0, KEY_ALL_ACCESS, &planted), ERROR_SUCCESS);
        const std::vector<uint8_t> name = RegEncodeString(u"planted");
        ASSERT_EQ(RegSetValueEx(planted, u"Document", REG_SZ, name.data(), uint32_t(name.size())), ERROR_SUCCESS);
        RegCloseKey(planted);
        RegCloseKey(key);
    }
    struct stat st {};
    // The root's path comes from the environment, and each user's store is in a folder there named
    // after the user's SID.
    const std::string own = std::string(std::getenv("KOVRA_ROOT")) + "/users/S-1-22-1-" + std::to_string(kOtherUid);
    ASSERT_EQ(::stat((own + "/registry.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUid);
    {
        ScopedThreadIdentity someoneElse(kOtherUid + 1);
        PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
        JobInfo info;
        // The answer is that of an unknown id, so it doesn't tell this user that the job exists.
        EXPECT_EQ(GetJob(use, theirs, 2, info), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(SetJob(use, theirs, 0, nullptr, JOB_CONTROL_DELETE), ERROR_INVALID_PARAMETER);
        std::vector<JobInfo> all;
        ASSERT_EQ(EnumJobs(use, 0, 10, 2, all), ERROR_SUCCESS);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].jobId, adminJob);
        EXPECT_TRUE(all[0].parameters.empty());
        // Nor can it make keys in the user's name.
        HKEY key = kNullKey;
        // The path lies under another user's SID, where only that user's own entries belong.
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE,
                                 u"SYSTEM\\CurrentControlSet\\Control\\Print\\UserJobIds\\" +
                                     GetUserSidString(kOtherUid) + u"\\0000000001",
                                 0, KEY_ALL_ACCESS, &key),
                  ERROR_ACCESS_DENIED);
        ClosePrinter(use);
    }
    SetSpoolerAdministratorOverride(true);
    std::vector<JobInfo> all;
    ASSERT_EQ(EnumJobs(m_admin, 0, 10, 2, all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].jobId, adminJob);
    EXPECT_EQ(all[0].parameters, u"S30=1234;");
    // The list holds the jobs of the machine's store and of the user's store together, and the
    // administrator reads the parameters of both.
    EXPECT_EQ(all[1].jobId, theirs);
    EXPECT_EQ(all[1].parameters, u"S30=4711;");
    PrinterInfo printer;
    ASSERT_EQ(GetPrinter(m_admin, 2, printer), ERROR_SUCCESS);
    EXPECT_EQ(printer.jobs, 3u);
    // The administrator cancels a user's job.
    ASSERT_EQ(SetJob(m_admin, theirs, 0, nullptr, JOB_CONTROL_DELETE), ERROR_SUCCESS);
    EXPECT_EQ(GetJob(m_admin, theirs, 1, record), ERROR_INVALID_PARAMETER);
    SetSpoolerAdministratorOverride(false);
    {
        ScopedThreadIdentity user(kOtherUid);
        PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
        uint32_t again = 0;
        ASSERT_EQ(AddJob(use, &again, nullptr), ERROR_SUCCESS);
        // The id of the cancelled job isn't handed out again; numbering goes on after the highest
        // one.
        EXPECT_EQ(again, second + 1);
        ClosePrinter(use);
    }
    SetSpoolerAdministratorOverride(true);
    // Purging the queue takes the users' jobs too.
    ASSERT_EQ(SetPrinter(m_admin, 0, nullptr, PRINTER_CONTROL_PURGE), ERROR_SUCCESS);
    ASSERT_EQ(EnumJobs(m_admin, 0, 10, 1, all), ERROR_SUCCESS);
    EXPECT_TRUE(all.empty());
}

// More users' stores than one connection attaches at once: every user still
// adds its jobs, and the administrator still sees them all, on one thread.
TEST_F(SpoolerTest, TheAdministratorSeesTheJobsOfManyUsers) {
    // One job for each of 12 uids, so reading the whole queue has to visit 12 separate stores.
    constexpr uint32_t kUsers = 12;
    SetSpoolerAdministratorOverride(false);
    std::set<uint32_t> ids;
    for (uint32_t n = 0; n < kUsers; ++n) {
        // Starts at kOtherUid + 10 and gives each user one turn on this same thread.
        ScopedThreadIdentity user(kOtherUid + 10 + n);
        PrinterHandle use = Open(kQueue, PRINTER_ACCESS_USE);
        uint32_t id = 0;
        ASSERT_EQ(AddJob(use, &id, nullptr), ERROR_SUCCESS) << n;
        ids.insert(id);
        ClosePrinter(use);
    }
    SetSpoolerAdministratorOverride(true);
    std::vector<JobInfo> all;
    ASSERT_EQ(EnumJobs(m_admin, 0, 100, 1, all), ERROR_SUCCESS);
    std::set<uint32_t> seen;
    for (const JobInfo& j : all) seen.insert(j.jobId);
    // Compared as sets, because only the presence of every job matters here and not its place.
    EXPECT_EQ(seen, ids);
    // Cancelled one by one, on the same thread.
    for (uint32_t id : ids) EXPECT_EQ(SetJob(m_admin, id, 0, nullptr, JOB_CONTROL_CANCEL), ERROR_SUCCESS) << id;
    ASSERT_EQ(EnumJobs(m_admin, 0, 100, 1, all), ERROR_SUCCESS);
    EXPECT_TRUE(all.empty());
}

// ---------------------------------------------------------------- execution data

TEST(PrintExecutionData, RoleFromTheEnvironmentOrSet) {
    // Removes a role that an earlier test may have set, so the environment decides in the loop.
    ResetPrintExecutionContext();
    struct Case {
        const char* role;
        PrintExecutionContext expected;
    } cases[] = {{"spooler", PrintExecutionContext::SpoolerService},
                 {"isolationhost", PrintExecutionContext::SpoolerIsolationHost},
                 {"filterpipeline", PrintExecutionContext::FilterPipeline},
                 {"wow64", PrintExecutionContext::Wow64},
                 {"something", PrintExecutionContext::Application}};
    for (const Case& c : cases) {
        // Changed within one process, so each call has to read the variable again and not keep the
        // first answer. A name that isn't known counts as an ordinary application, just like a
        // variable that isn't set.
        setenv("KOVRA_PROCESS_ROLE", c.role, 1);
        PrintExecutionData data;
        ASSERT_TRUE(GetPrintExecutionData(data));
        EXPECT_EQ(data.context, c.expected) << c.role;
    }
    unsetenv("KOVRA_PROCESS_ROLE");
    PrintExecutionData data;
    GetPrintExecutionData(data);
    EXPECT_EQ(data.context, PrintExecutionContext::Application);
    // Sets the role directly and with it the process id of the client, which none of the
    // environment cases checks.
    SetPrintExecutionContext(PrintExecutionContext::SpoolerService, 4711);
    GetPrintExecutionData(data);
    EXPECT_EQ(data.context, PrintExecutionContext::SpoolerService);
    EXPECT_EQ(data.clientAppPid, 4711u);
    // Role and client are state of the whole process; without the reset, later tests would see
    // them.
    ResetPrintExecutionContext();
}

// ---------------------------------------------------------------- several processes

// Run only as a child of SpoolerTest.TwoProcessesSeeOneSpooler.
TEST(SpoolerChild, AddsAQueueAndJobs) {
    // Empty in an ordinary run of the test program, where this test has no parent that prepared a
    // queue and is skipped.
    const std::string role = childprocess::Role();
    if (role.empty()) GTEST_SKIP() << "runs only as a child process";
    SetSpoolerAdministratorOverride(true);
    // "queue" adds a queue with one value; any other role adds jobs, so the parent can start that
    // part under two names.
    if (role == "queue") {
        PrinterInfo q;
        q.printerName = u"From Child";
        // Installed by the parent's SetUp; AddPrinter finds it here only because both processes
        // work on the same store.
        q.driverName = kDriver;
        q.portName = u"FILE:";
        PrinterHandle h = nullptr;
        ASSERT_EQ(AddPrinter(q, &h), ERROR_SUCCESS);
        ASSERT_EQ(SetString(h, kPrinterDriverDataKey, u"kWrittenBy", u"child"), ERROR_SUCCESS);
        ClosePrinter(h);
        return;
    }
    PrinterHandle h = Open(kQueue, PRINTER_ACCESS_USE);
    ASSERT_NE(h, nullptr);
    // The parent runs two such children and counts on this number: 2 * 20 = 40.
    for (int i = 0; i < 20; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(AddJob(h, &id, nullptr), ERROR_SUCCESS);
    }
    ClosePrinter(h);
}

// Run only as a child of SpoolerTest.EachReadSeesTheQueueAsItIsNow.
TEST(SpoolerChild, ChangesTheOrderOfTheQueue) {
    const std::string role = childprocess::Role();
    if (role.empty()) GTEST_SKIP() << "runs only as a child process";
    if (role == "user-job") {
        // A user's first job: a store of its own, the job moved to the front.
        ScopedThreadIdentity user(kOtherUid + 77);
        // Opened with the use right under the user's identity, and the override isn't set in this
        // branch, so the job belongs to that user.
        PrinterHandle h = Open(kQueue, PRINTER_ACCESS_USE);
        ASSERT_NE(h, nullptr);
        uint32_t id = 0;
        ASSERT_EQ(AddJob(h, &id, nullptr), ERROR_SUCCESS);
        JobInfo j;
        ASSERT_EQ(GetJob(h, id, 2, j), ERROR_SUCCESS);
        // Asks for the first place, which the administrator's job already holds; the parent checks
        // how the tie is settled.
        j.position = 1;
        ASSERT_EQ(SetJob(h, id, 2, &j, 0), ERROR_SUCCESS);
        ClosePrinter(h);
        return;
    }
    SetSpoolerAdministratorOverride(true);
    PrinterHandle h = Open(kQueue, PRINTER_ACCESS_ADMINISTER);
    ASSERT_NE(h, nullptr);
    // Every role other than "user-job" is the decimal id of the job to move. Text that isn't a
    // number makes stoul throw, and the test fails.
    const uint32_t id = static_cast<uint32_t>(std::stoul(role));
    JobInfo j;
    ASSERT_EQ(GetJob(h, id, 2, j), ERROR_SUCCESS);
    j.position = 1;
    ASSERT_EQ(SetJob(h, id, 2, &j, 0), ERROR_SUCCESS);
    ClosePrinter(h);
}

// A job's place answers every change of the queue at once: a job moved by
// another process or another thread, a job of a user whose store another
// process has just made.
TEST_F(SpoolerTest, EachReadSeesTheQueueAsItIsNow) {
    uint32_t a = 0, b = 0;
    ASSERT_EQ(AddJob(m_admin, &a, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(AddJob(m_admin, &b, nullptr), ERROR_SUCCESS);
    // Always asks on the parent's main thread, so a place remembered there would show as a stale
    // answer.
    const auto positionOf = [&](uint32_t id) {
        JobInfo j;
        EXPECT_EQ(GetJob(m_admin, id, 1, j), ERROR_SUCCESS);
        return j.position;
    };
    EXPECT_EQ(positionOf(b), 2u);
    // Asked a second time so that a kept answer, if there is one, is in use before the other
    // process moves the job.
    EXPECT_EQ(positionOf(b), 2u);

    const pid_t mover = childprocess::Start("SpoolerChild.ChangesTheOrderOfTheQueue", std::to_string(b));
    ASSERT_GT(mover, 0);
    // The wait comes before the next read, so the child's change is complete; the exit code 0 says
    // that its checks passed.
    ASSERT_EQ(childprocess::Wait(mover), 0);
    EXPECT_EQ(positionOf(b), 1u);
    EXPECT_EQ(positionOf(a), 2u);

    // An ASSERT in the lambda ends only the lambda, but the failure still counts for the test.
    std::thread([&] {
        JobInfo j;
        ASSERT_EQ(GetJob(m_admin, a, 2, j), ERROR_SUCCESS);
        j.position = 1;
        ASSERT_EQ(SetJob(m_admin, a, 2, &j, 0), ERROR_SUCCESS);
    }).join();
    EXPECT_EQ(positionOf(a), 1u);
    EXPECT_EQ(positionOf(b), 2u);

    const pid_t user = childprocess::Start("SpoolerChild.ChangesTheOrderOfTheQueue", "user-job");
    ASSERT_GT(user, 0);
    ASSERT_EQ(childprocess::Wait(user), 0);
    // The user's job now shares the first stored place; a lower id goes first.
    EXPECT_EQ(positionOf(a), 1u);
    // The user's id is 100000 + 4319 * 1000 = 4419000, higher than a's. Both have stored place 1,
    // so a comes first, the user's job second and b third.
    EXPECT_EQ(positionOf(b), 3u);
    std::vector<JobInfo> jobs;
    ASSERT_EQ(EnumJobs(m_admin, 0, 10, 1, jobs), ERROR_SUCCESS);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[2].jobId, b);

    // This thread's own move; then a change of the job's other fields, which
    // leaves the places as they are, and another process's move after it.
    JobInfo j;
    ASSERT_EQ(GetJob(m_admin, b, 2, j), ERROR_SUCCESS);
    j.position = 1;
    ASSERT_EQ(SetJob(m_admin, b, 2, &j, 0), ERROR_SUCCESS);
    EXPECT_EQ(positionOf(b), 1u);
    EXPECT_EQ(positionOf(a), 2u);
    j.parameters = u"S1=changed;";
    // The position in the record is still 1, the place the job has, so only the parameters change.
    ASSERT_EQ(SetJob(m_admin, b, 2, &j, 0), ERROR_SUCCESS);
    EXPECT_EQ(positionOf(b), 1u);
    // Follows directly on this thread's own writes: having just written the queue itself must not
    // make it miss a change from outside.
    const pid_t again = childprocess::Start("SpoolerChild.ChangesTheOrderOfTheQueue", std::to_string(a));
    ASSERT_GT(again, 0);
    ASSERT_EQ(childprocess::Wait(again), 0);
    EXPECT_EQ(positionOf(a), 1u);
    EXPECT_EQ(positionOf(b), 2u);
}

TEST_F(SpoolerTest, TwoProcessesSeeOneSpooler) {
    const pid_t child = childprocess::Start("SpoolerChild.AddsAQueueAndJobs", "queue");
    ASSERT_GT(child, 0);
    // The child has ended before the queue is opened, so what is read here came from the shared
    // store.
    ASSERT_EQ(childprocess::Wait(child), 0);
    PrinterHandle h = Open(u"From Child", 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetString(h, kPrinterDriverDataKey, u"kWrittenBy"), u"child");
    ClosePrinter(h);

    // Job ids stay unique while two processes add jobs at once.
    const pid_t a = childprocess::Start("SpoolerChild.AddsAQueueAndJobs", "jobs-a");
    // Started before either child is waited for, so that both add jobs during the same time.
    const pid_t b = childprocess::Start("SpoolerChild.AddsAQueueAndJobs", "jobs-b");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(childprocess::Wait(a), 0);
    EXPECT_EQ(childprocess::Wait(b), 0);
    std::vector<JobInfo> jobs;
    ASSERT_EQ(EnumJobs(m_admin, 0, 1000, 1, jobs), ERROR_SUCCESS);
    std::set<uint32_t> ids;
    for (const JobInfo& j : jobs) ids.insert(j.jobId);
    EXPECT_EQ(jobs.size(), 40u);
    // Two different losses are told apart: fewer than 40 jobs would mean that one record replaced
    // another, and fewer than 40 different ids that an id was handed out twice.
    EXPECT_EQ(ids.size(), 40u);
}

}  // namespace

namespace {

// Who administers the spooler: uid 0, the store's owner and the members of
// the group the machine setting names; never a low-integrity thread, never
// the environment.
TEST(SpoolerAdministrator, FromWhoTheCallerIs) {
    ScopedKovraRoot root;
    SetSpoolerAdministratorOverride(false);
    // Set for the whole test. The expectations of false below hold in spite of it, which shows
    // that the variable gives no rights.
    setenv("KOVRA_SPOOLER_ADMIN", "1", 1);
    const uint32_t self = static_cast<uint32_t>(geteuid());
    {
        // The store's owner (this process, which made the root).
        ScopedThreadIdentity me(self);
        EXPECT_TRUE(IsSpoolerAdministrator());
    }
    {
        // The same uid as in the block above, so the low integrity alone takes the right away.
        ScopedThreadIdentity low(self, true);
        EXPECT_FALSE(IsSpoolerAdministrator());
    }
    AccountEntry nobody;
    AccountEntry group;
    // Acting for a second account needs uid 0, and the group's name has to come from the system.
    // Where uid or gid 65534 isn't known, this part is left out and the test still passes on the
    // checks above.
    if (self == 0 && FindUserById(65534, nobody) && FindGroupById(65534, group)) {
        {
            ScopedThreadIdentity other(65534);
            // Asked before the setting exists, so that the change to true further down can be put
            // down to the setting.
            EXPECT_FALSE(IsSpoolerAdministrator());
        }
        HKEY print = kNullKey;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print", 0, KEY_ALL_ACCESS,
                                 &print),
                  ERROR_SUCCESS);
        const std::vector<uint8_t> name = RegEncodeString(Utf8ToUtf16(group.name));
        // The value holds the group's name and not its number.
        ASSERT_EQ(RegSetValueEx(print, kSpoolerAdministratorsGroupValue, REG_SZ, name.data(),
                                static_cast<uint32_t>(name.size())),
                  ERROR_SUCCESS);
        {
            ScopedThreadIdentity other(65534);
            EXPECT_TRUE(IsSpoolerAdministrator());
            // Only the administrator may name the group.
            HKEY mine = kNullKey;
            // Membership in the named group gives the right to run the spooler, not to change this
            // setting: opening the key for writing is still refused.
            EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print", 0, KEY_SET_VALUE,
                                   &mine),
                      ERROR_ACCESS_DENIED);
        }
        {
            // A member of the group with low integrity is refused as well, like the owner above.
            ScopedThreadIdentity otherLow(65534, true);
            EXPECT_FALSE(IsSpoolerAdministrator());
        }
        RegCloseKey(print);
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    unsetenv("KOVRA_SPOOLER_ADMIN");
}

}  // namespace
