// host event: printer events through the queue's core driver and the real
// plug-in, on the demo set-up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/paths/Paths.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"

using hosttest::RunHost;

namespace {

// Gives each test its own root with the demo set-up in it. The root member is constructed before
// SetUp runs, so the demo command already works inside it; if that command fails, the fatal
// assertion keeps the test body from running.
class HostEvent : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Follows one queue through install, a capability query and an upgrade; each step relies on the
// state the one before it left in the shared root.
TEST_F(HostEvent, InstallRunsBothPhasesAndTheCapabilitiesFollow) {
    const hosttest::Run install = RunHost({"event", "install"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    EXPECT_TRUE(Has(install.out, "event PRINTER_EVENT_INITIALIZE (3) for \"Kovra Demo Printer\"\n")) << install.out;
    // The gaps must match the report's column widths: the change is padded to 8 and the value name
    // to 26, each followed by a space. The install time is matched by name only, because its value
    // differs from run to run.
    for (const char* line : {"written  kModelVersion              \"1\"", "written  SinglePageKeepCollate      1",
                             "written  kBaseDriverCaps            (8 bytes)", "written  tkInstallTimeLo",
                             "install state: 32 (installed)\n"})
        EXPECT_TRUE(Has(install.out, line)) << line << "\n" << install.out;

    // Installed: the plug-in answers from the data model rather than with
    // the spooler's minimum.
    const hosttest::Run caps = RunHost({"caps"});
    ASSERT_EQ(caps.exitCode, 0) << caps.err;
    EXPECT_TRUE(Has(caps.out, "MediaReady/Media ready: Letter\n")) << caps.out;

    // The upgrade writes a new install time and keeps the state.
    const hosttest::Run upgrade = RunHost({"event", "Kovra Demo Printer", "upgrade"});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err;
    // The report says "changed" only when the bytes differ from the snapshot taken before the
    // event, so this also shows that a new time was stored over the old one.
    EXPECT_TRUE(Has(upgrade.out, "changed  tkInstallTimeLo")) << upgrade.out;
    EXPECT_TRUE(Has(upgrade.out, "install state: 32 (installed)\n")) << upgrade.out;
}

// "removed" is printed only for a key that was there just before the event and is gone after it,
// so the last check also proves that the earlier commands had created the user's key.
TEST_F(HostEvent, RemovalTakesTheUsersKey) {
    ASSERT_EQ(RunHost({"event", "install"}).exitCode, 0);
    ASSERT_EQ(RunHost({"caps"}).exitCode, 0);
    const hosttest::Run remove = RunHost({"event", "remove"});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;
    EXPECT_TRUE(Has(remove.out, "event PRINTER_EVENT_DELETE (4)")) << remove.out;
    EXPECT_TRUE(Has(remove.out, "user's key: removed\n")) << remove.out;
}

// Separates the two failure codes. A known event word with an unknown queue gets as far as opening
// the printer and gives 1, while a missing or unknown word, or a third operand, is refused before
// that and gives 2.
TEST_F(HostEvent, RefusalsAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"event", "No Such Queue", "install"}, 1, "unknown queue \"No Such Queue\""},
        {{"event"}, 2, "which event?"},
        {{"event", "reboot"}, 2, "unknown event \"reboot\""},
        {{"event", "a", "b", "install"}, 2, "usage: host event"},
    };
    for (const Case& c : cases) {
        const hosttest::Run run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    }
    // Help that was asked for goes to standard output with code 0; the refusals above write to
    // standard error.
    const hosttest::Run help = RunHost({"event", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host event [QUEUE] install|upgrade|add-connection|remove")) << help.out;
}

namespace {

// A stored container with a document and a device setting, too varied to
// compress below the size that counts as defaults.
ByteBuffer DefaultsContainer() {
    std::string text;
    // A fixed seed makes the text the same in each run. The first step gives 3429651764 after
    // wrapping at 32 bits; shifted right by 16 that is 52332, and 52332 % 26 is 20, the letter u.
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The letter is taken from the upper half because the low bits of such a generator repeat
        // after short periods.
        text.push_back(char('a' + (seed >> 16) % 26));
    }
    // One attribute goes into each of the two lists, which is why the split test expects a count
    // of exactly 1 in each part.
    AttributeBytesRawList document, device;
    document.AddAttributeBytes(AttributeBytesFeatureId(46), AttributeBytesStringValue(CKString::FromUtf8(text), true));
    device.AddAttributeBytes(AttributeBytesFeatureId(855), AttributeBytesIntegerValue(3, true));
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), document);
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDevicePropNameSpaceId(), device);
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    return state;
}

std::string Base64(const ByteBuffer& bytes) {
    // The first call gives the room needed. The second takes that length as its limit and the
    // string is then cut to the length it leaves there.
    int length = KovraUtilities::Base64EncodeGetRequiredLength(int(bytes.size()));
    std::u16string out(size_t(length), u'\0');
    EXPECT_TRUE(KovraUtilities::Base64Encode(bytes.data(), int(bytes.size()), out.data(), &length));
    out.resize(size_t(length));
    return plat::Utf16ToUtf8(out);
}

// Reads one value of the queue's driver data, or gives an empty buffer when the read fails. Values
// of up to 8192 bytes fit; the buffer is cut to the reported size so that no padding reaches the
// parser.
ByteBuffer PrinterData(plat::PrinterHandle h, const char16_t* name) {
    std::vector<uint8_t> out(8192);
    uint32_t type = 0, needed = 0;
    if (!Printer::GetPrinterDataExMandatoryWrapper(h, CKString(plat::kPrinterDriverDataKey), CKString(name), &type,
                                                   out.data(), uint32_t(out.size()), &needed))
        return ByteBuffer();
    out.resize(needed);
    return ByteBuffer(std::move(out));
}

}  // namespace

// Ships one container holding both a document and a device setting, installs the queue, and checks
// that each stored default holds its own half and nothing of the other.
TEST_F(HostEvent, InstallSplitsTheShippedDefaultsIntoDocumentAndDeviceDefaults) {
    const std::string encoded = Base64(DefaultsContainer());
    std::string file = "<DefaultsConfiguration version=\"1\">";
    // The same container is listed under all three model names, so the test does not depend on
    // which of them the install looks up.
    for (const char* suffix : {" PS", " PCL6", " XPS"})
        file += std::string("<Defaults model=\"Kovra H10 Copier-Printer") + suffix + "\">" + encoded + "</Defaults>";
    file += "</DefaultsConfiguration>";
    std::string folder;
    ASSERT_EQ(plat::MapWindowsPath(PrintDriver::GetKovraDriverDataFilePath().View(), folder), plat::ERROR_SUCCESS);
    // An output stream creates the file but not the folders above it, so they must exist first.
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the install runs.
    std::ofstream(folder + "/KDefaultsConfig.xml", std::ios::binary) << file;

    const hosttest::Run install = RunHost({"event", "install"});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_TRUE(Has(install.out, "written  AdminDocDefaults")) << install.out;
    EXPECT_TRUE(Has(install.out, "written  AdminDevDefaults")) << install.out;

    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::OpenPrinter(u"Kovra Demo Printer", &h), plat::ERROR_SUCCESS);
    // kept is the namespace the stored value must hold, left the one that must have been taken out
    // of it.
    struct Part {
        const char16_t* value;
        const AttributeBytesNameSpacesId& kept;
        const AttributeBytesNameSpacesId& left;
    };
    for (const Part& p : {Part{u"AdminDocDefaults", PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                               PersistentAttributes::GetDataModelDevicePropNameSpaceId()},
                          Part{u"AdminDevDefaults", PersistentAttributes::GetDataModelDevicePropNameSpaceId(),
                               PersistentAttributes::GetDataModelDocPropNameSpaceId()}}) {
        const ByteBuffer stored = PrinterData(h, p.value);
        // A failed read also comes back empty, so this stops the test before an empty buffer is
        // parsed.
        ASSERT_FALSE(stored.empty()) << CKString(p.value).ToUtf8();
        const PersistentAttributes read(stored, false, nullptr);
        AttributeBytesRawList list;
        EXPECT_TRUE(read.GetAttributeBytesListForNameSpace(p.kept, list));
        EXPECT_EQ(list.GetNumberOfAttributeBytes(), 1u);
        EXPECT_FALSE(read.GetAttributeBytesListForNameSpace(p.left, list));
    }
    plat::ClosePrinter(h);
}

TEST_F(HostEvent, AQueryOfAnInstalledQueueWithoutCachesBuildsThemFirst) {
    // Installed, but no capability cache was ever built for the queue: the
    // first query (no preparation by host caps with --index) has the data
    // model collect the capabilities and is answered from them.
    plat::SetSpoolerAdministratorOverride(true);
    // The override stays on just for the open, the state change and the close; the query below
    // runs after it is switched off again.
    plat::PrinterDefaults all;
    all.desiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::OpenPrinter(u"Kovra Demo Printer", &h, &all), plat::ERROR_SUCCESS);
    // Sets the final state directly instead of sending the install event, so none of the work that
    // event does has been done for this queue.
    PrintDriver::SetInstallationState(h, PrintDriver::kInstallCompleted);
    plat::ClosePrinter(h);
    plat::SetSpoolerAdministratorOverride(false);
    const hosttest::Run ready = RunHost({"caps", "--index", "29"});
    ASSERT_EQ(ready.exitCode, 0) << ready.err;
    // The count and the bytes are checked separately: one entry, whose text is compared as UTF-16
    // units with the low byte first.
    EXPECT_TRUE(Has(ready.out, "index 29: 1\n")) << ready.out << ready.err;
    EXPECT_TRUE(Has(ready.out, "4C 00 65 00 74 00 74 00 65 00 72")) << ready.out;  // "Letter"
}

// Sends the same connection event twice, with only the queue's default devmode changed in between.
// The first must store nothing and the second must store the user's defaults, so the devmode is
// shown to be what makes the difference.
TEST_F(HostEvent, AConnectionStoresTheUsersDefaultsWithTheShippedDocumentDefaults) {
    // Shipped defaults whose document part sets the copies; the queue's own
    // default devmode carries the driver's private part.
    AttributeBytesRawList document;
    // The value 3 is the marker this test follows: it goes into the shipped file here and must
    // come out of the user's stored defaults at the end.
    document.AddAttributeBytes(AttributeBytesFeatureId(43), AttributeBytesIntegerValue(3, true));
    std::string text(300, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + (i * 7 + i / 5) % 26);
    document.AddAttributeBytes(AttributeBytesFeatureId(46), AttributeBytesStringValue(CKString::FromUtf8(text), true));
    PersistentAttributes shipped;
    shipped.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), document);
    ByteBuffer state;
    shipped.GetPersistentAttributesState(state);
    std::string folder;
    ASSERT_EQ(plat::MapWindowsPath(PrintDriver::GetKovraDriverDataFilePath().View(), folder), plat::ERROR_SUCCESS);
    std::filesystem::create_directories(folder);
    std::string file = "<DefaultsConfiguration version=\"1\">";
    for (const char* suffix : {" PS", " PCL6", " XPS"})
        file += std::string("<Defaults model=\"Kovra H10 Copier-Printer") + suffix + "\">" + Base64(state) + "</Defaults>";
    std::ofstream(folder + "/KDefaultsConfig.xml", std::ios::binary) << file + "</DefaultsConfiguration>";
    ASSERT_EQ(RunHost({"event", "install"}).exitCode, 0);

    // Built the same way as the path the event command reports on, so the test looks at the key of
    // this very queue.
    const CKString userKey = User::GetUserBasePathFromRegistry(true) +
                             KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(u"Kovra Demo Printer"));
    // Opens the key afresh on each call, so it sees what the latest host run wrote. A missing key
    // and a missing value both give an empty buffer.
    const auto stored = [&] {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, userKey, plat::KEY_READ) ||
            !key.DoesValueExist(CKString(u"UserDefaults")))
            return ByteBuffer();
        return key.GetBytesValue(CKString(u"UserDefaults"));
    };
    // Without a private part in the queue's devmode there is nothing to bind.
    ASSERT_EQ(RunHost({"event", "add-connection"}).exitCode, 0);
    EXPECT_TRUE(stored().empty());

    const std::string devmodeFile = root.Path() + "/driver-devmode.bin";
    // The devmode is produced by the driver itself and carried over in a file, because each
    // command works through the print system and hands no objects back to the test.
    ASSERT_EQ(RunHost({"devmode", "--out", devmodeFile}).exitCode, 0);
    std::ifstream in(devmodeFile, std::ios::binary);
    plat::PrinterInfo info;
    info.devMode.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Stops here if the devmode is too short to carry anything beyond its public part; setting it
    // on the queue would then prove nothing.
    ASSERT_GT(info.devMode.size(), 220u);
    plat::SetSpoolerAdministratorOverride(true);
    plat::PrinterDefaults all;
    all.desiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::OpenPrinter(u"Kovra Demo Printer", &h, &all), plat::ERROR_SUCCESS);
    // Level 8 sets the printer's global default devmode, which holds for the queue and not just
    // for one user. The handle needs full access for it, hence the defaults passed to the open
    // above.
    EXPECT_EQ(plat::SetPrinter(h, 8, &info, 0), plat::ERROR_SUCCESS);
    plat::ClosePrinter(h);
    plat::SetSpoolerAdministratorOverride(false);

    const hosttest::Run connect = RunHost({"event", "add-connection"});
    ASSERT_EQ(connect.exitCode, 0) << connect.err;
    const ByteBuffer bytes = stored();
    ASSERT_FALSE(bytes.empty()) << connect.out << connect.err;
    const PersistentAttributes read(bytes, false, nullptr);
    AttributeBytesRawList list;
    ASSERT_TRUE(read.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list));
    bool found = false;
    // found is checked as well, so that the 3 is known to come from a stored attribute.
    EXPECT_EQ(AttributeBytesIndexedList(list).GetIntegerValue(AttributeBytesFeatureId(43), &found), 3);
    EXPECT_TRUE(found) << "the shipped copies reach the user's defaults";
    // The shipped container had no device part, and none may appear in what is stored for the
    // user.
    EXPECT_FALSE(read.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDevicePropNameSpaceId(), list));
}

// Runs the same install in two process roles against one registry value; only the run in the
// spooler's role may replace it.
TEST_F(HostEvent, AnInstallInTheSpoolerNamesTheDefaultHiveInItsUserData) {
    const CKString base = User::GetUserBasePathFromRegistry(false);
    // Seeds the value with a user's identifier, so that an untouched value and a rewritten one can
    // be told apart.
    RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, base, plat::KEY_ALL_ACCESS)
        .SetStringValue(CKString(u"Hive"), CKString(u"S-1-5-21-7"));
    const auto hive = [&] {
        RegistryKey key;
        // The stand-by text for a missing key differs from both expected values, so a lost key
        // fails the comparison instead of passing as a result.
        return RegistryKey::OpenRegistryKey(key, plat::HKEY_CURRENT_USER, base, plat::KEY_READ)
                   ? key.GetStringValue(CKString(u"Hive"))
                   : CKString(u"(none)");
    };
    // An application's install leaves the spooler's user data alone.
    ASSERT_EQ(RunHost({"event", "install"}).exitCode, 0);
    EXPECT_EQ(hive(), CKString(u"S-1-5-21-7"));
    // The second list sets the process role for this run alone; the queue is already installed by
    // the run above.
    const hosttest::Run spooler = RunHost({"event", "install"}, {"KOVRA_PROCESS_ROLE=spooler"});
    ASSERT_EQ(spooler.exitCode, 0) << spooler.out << spooler.err;
    EXPECT_EQ(hive(), CKString(u".default"));
}
