// Load context, device settings, ports, the directory server, and the text
// resources.

#include <gtest/gtest.h>

#include <thread>

#include "platform/os/OsVersion.h"
#include "platform/resources/StringTable.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Atoms.h"
#include "test_env_support.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/ActiveDirectoryServer.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/HotKeyHandler.h"
#include "toolbox/env/MiscRoutines.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TCPMonPort.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/CabFileMpt.h"
#include "toolbox/env/PrintDriver.h"

using envtest::EnvVar;

namespace {

struct Role {
    explicit Role(plat::PrintExecutionContext context, uint32_t pid = 0) {
        plat::SetPrintExecutionContext(context, pid);
    }
    ~Role() { plat::ResetPrintExecutionContext(); }
};

}  // namespace

TEST(DriverLoadedContext, FromThePrintSystem) {
    const struct {
        plat::PrintExecutionContext context;
        DriverLoadedContext::ContextType type;
        const char16_t* name;
        bool spooler, applicationOrBridge, filter;
    } cases[] = {
        {plat::PrintExecutionContext::Application, DriverLoadedContext::CONTEXT_APPLICATION, u"APPLICATION", false, true, false},
        {plat::PrintExecutionContext::SpoolerService, DriverLoadedContext::CONTEXT_SPOOLER, u"SPOOLER", true, false, false},
        {plat::PrintExecutionContext::SpoolerIsolationHost, DriverLoadedContext::CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER,
         u"PRINTISOLATIONHOST_AS_SPOOLER", true, false, false},
        {plat::PrintExecutionContext::FilterPipeline, DriverLoadedContext::CONTEXT_FILTERPIPELINE, u"FILTERPIPELINE", false,
         false, true},
        {plat::PrintExecutionContext::Wow64, DriverLoadedContext::CONTEXT_SPLWOW64, u"SPLWOW64", false, true, false},
    };
    for (const auto& c : cases) {
        Role role(c.context, 4711);
        DriverLoadedContext context;
        EXPECT_EQ(c.type, context.GetContextType());
        EXPECT_EQ(CKString(c.name), CKString(DriverLoadedContext::GetContextNameForDebugSpew()));
        EXPECT_EQ(c.spooler, context.IsSpoolerContext());
        EXPECT_EQ(c.applicationOrBridge, context.IsApplicationOrSplWow64Context());
        EXPECT_EQ(c.filter, context.IsFilterPipelineExeContext());
        EXPECT_EQ(c.spooler || c.filter, context.IsSpoolerOrFilterPipelineExeContext());
        EXPECT_EQ(4711u, context.GetProcessIdOfCallingApplication());
        // Nothing may be shown in the spooler or the filter pipeline.
        if (c.spooler || c.filter) {
            EXPECT_FALSE(KovraException::IsDisplayAllowed());
        }
    }
}

TEST(DriverLoadedContext, ByExecutableNameBeforeWindows7) {
    plat::OsVersionInfo vista;
    vista.majorVersion = 6;
    vista.minorVersion = 0;
    plat::SetOsVersionProfile(vista);
    {
        Role role(plat::PrintExecutionContext::SpoolerService);
        DriverLoadedContext context;  // the test program is an application
        EXPECT_EQ(DriverLoadedContext::CONTEXT_APPLICATION, context.GetContextType());
        EXPECT_EQ(0u, context.GetProcessIdOfCallingApplication());
    }
    plat::ResetOsVersionProfile();
    const struct {
        const char16_t* name;
        DriverLoadedContext::ContextType type;
    } cases[] = {
        {u"spoolsv.exe", DriverLoadedContext::CONTEXT_SPOOLER},
        {u"SPOOLSV.EXE", DriverLoadedContext::CONTEXT_SPOOLER},
        {u"PRINTISOLATIONHOST.EXE", DriverLoadedContext::CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER},
        {u"splwow64.exe", DriverLoadedContext::CONTEXT_SPLWOW64},
        {u"PrintFilterPipelineSvc.exe", DriverLoadedContext::CONTEXT_FILTERPIPELINE},
        {u"winword.exe", DriverLoadedContext::CONTEXT_APPLICATION},
        {u"", DriverLoadedContext::CONTEXT_APPLICATION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, DriverLoadedContext::GetContextFromExecutableName(c.name)) << CKString(c.name).ToUtf8();
    EXPECT_EQ(CKString(u"UNKNOWN"), CKString(DriverLoadedContext::GetContextName(DriverLoadedContext::CONTEXT_UNKNOWN)));
}

TEST(DeviceSettingsManager, StoresTheListWithItsCrc) {
    envtest::SpoolerQueue queue;
    Printer printer(queue.Handle(), false);
    DeviceSettingsManager manager(printer);
    ByteBuffer data(4, 0xEE);
    uint32_t crc = 99;
    EXPECT_FALSE(manager.GetDeviceSettingsDataFromStorage(data, crc));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(0u, crc);
    EXPECT_FALSE(manager.IsCrcKnown());
    EXPECT_TRUE(manager.GetAttributeBytesIndexedListRef().IsEmpty());

    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(422), AttributeBytesIntegerValue(3, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(645), AttributeBytesBooleanValue(true, true));
    EXPECT_TRUE(manager.SaveUpdatedDeviceSettingsFromDataModel(list));

    // A save that can't be written (a handle for use only) is answered
    // false, without a throw, and the stored settings stay.
    {
        plat::PrinterDefaults use;
        use.desiredAccess = plat::PRINTER_ACCESS_USE;
        plat::PrinterHandle useOnly = nullptr;
        ASSERT_EQ(plat::ERROR_SUCCESS, plat::OpenPrinter(u"Q", &useOnly, &use));
        Printer limited(useOnly, false);
        DeviceSettingsManager refused(limited);
        AttributeBytesRawList other;
        other.AddAttributeBytes(AttributeBytesFeatureId(422), AttributeBytesIntegerValue(9, true));
        EXPECT_FALSE(refused.SaveUpdatedDeviceSettingsFromDataModel(other));
        plat::ClosePrinter(useOnly);
    }

    DeviceSettingsManager reader(printer);
    ASSERT_TRUE(reader.GetDeviceSettingsDataFromStorage(data, crc));
    EXPECT_EQ(Crc32::GetCrc(data.data(), data.size()), crc);
    EXPECT_TRUE(reader.IsCrcKnown());
    EXPECT_EQ(3, reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(422)));
    EXPECT_TRUE(reader.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(645)));
    // The stored CRC value follows the data.
    ByteBuffer stored;
    ASSERT_TRUE(printer.GetPrinterData(DeviceSettingsManager::kDeviceSettingsCrcValueName, stored));
    ASSERT_EQ(4u, stored.size());
    EXPECT_EQ(static_cast<int32_t>(crc), stored.getAsLongValue());

    // Changing the cached list and saving it.
    reader.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(422), AttributeBytesIntegerValue(7, true));
    reader.SaveUpdatedAttributeBytesIndexedList();
    DeviceSettingsManager again(printer);
    EXPECT_EQ(7, again.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(422)));

    // Damaged stored settings count as none, without a failure.
    const uint8_t junk[] = {0x4B, 0x50, 0x01, 0xFF, 0xFF};
    ASSERT_TRUE(printer.SetPrinterData(DeviceSettingsManager::kDeviceSettingsValueName, plat::REG_BINARY, junk, sizeof(junk)));
    DeviceSettingsManager damaged(printer);
    AttributeBytesRawList raw;
    EXPECT_TRUE(damaged.GetDeviceSettingsRawListForDataModel(raw));
    EXPECT_TRUE(raw.IsEmpty());
    EXPECT_TRUE(damaged.GetAttributeBytesIndexedListRef().IsEmpty());
}

// Each manager starts from the settings stored now: an unsaved change of one
// manager's list stays its own, and settings another thread stores are read.
TEST(DeviceSettingsManager, EachManagerStartsFromTheStoredSettings) {
    envtest::SpoolerQueue queue;
    const AttributeBytesFeatureId copies(422);
    auto save = [&](int32_t value) {
        Printer printer(queue.Handle(), false);
        AttributeBytesRawList list;
        list.AddAttributeBytes(copies, AttributeBytesIntegerValue(value, true));
        return DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list);
    };
    Printer printer(queue.Handle(), false);
    auto stored = [&] { return DeviceSettingsManager(printer).GetIntegerValueFromAttributeBytes(copies); };
    ASSERT_TRUE(save(3));
    {
        DeviceSettingsManager first(printer);
        EXPECT_EQ(3, first.GetIntegerValueFromAttributeBytes(copies));
        first.GetAttributeBytesIndexedListRef().SetAttributeBytes(copies, AttributeBytesIntegerValue(8, true));
        EXPECT_EQ(8, first.GetIntegerValueFromAttributeBytes(copies));
    }
    EXPECT_EQ(3, stored());
    bool saved = false;
    std::thread([&] { saved = save(5); }).join();
    ASSERT_TRUE(saved);
    EXPECT_EQ(5, stored());
    ASSERT_TRUE(save(3));
    EXPECT_EQ(3, stored());
}

TEST(Ports, TcpPortsAreReusedOrNamedFree) {
    envtest::SpoolerQueue queue;
    TCPMonPort port;
    EXPECT_FALSE(port.OpenPort(u"K_10_0_0_5"));
    ASSERT_TRUE(port.AddTCPPort(u"10.0.0.5", TCPMonPort::PORT_TYPE_RAW));
    EXPECT_EQ(CKString(u"K_10_0_0_5"), port.GetPortName());
    TCPMonPort opened;
    ASSERT_TRUE(opened.OpenPort(u"K_10_0_0_5"));
    EXPECT_EQ(CKString(u"10.0.0.5"), opened.GetPortAddress());
    EXPECT_EQ(TCPMonPort::PORT_TYPE_RAW, opened.GetPortType());
    EXPECT_EQ(9100u, opened.GetPortData().portNumber);

    // The name is taken by another address: the port is made as name_1;
    // asked again, name_1 is reused and nothing new is made.
    ASSERT_TRUE(port.AddTCPPort(u"K_10_0_0_5", u"printer.example", TCPMonPort::PORT_TYPE_LPR));
    EXPECT_EQ(CKString(u"K_10_0_0_5_1"), port.GetPortName());
    std::vector<plat::PortInfo> before, after;
    plat::EnumPorts(u"", 1, before);
    TCPMonPort reused;
    ASSERT_TRUE(reused.AddTCPPort(u"K_10_0_0_5", u"printer.example", TCPMonPort::PORT_TYPE_RAW));
    EXPECT_EQ(CKString(u"K_10_0_0_5_1"), reused.GetPortName());
    EXPECT_EQ(TCPMonPort::PORT_TYPE_LPR, reused.GetPortType());
    plat::EnumPorts(u"", 1, after);
    EXPECT_EQ(before.size(), after.size());

    LocalPort local;
    EXPECT_TRUE(local.OpenPort(u"LPT1:"));
    EXPECT_FALSE(local.OpenPort(u"C:\\out.prn"));
    EXPECT_TRUE(local.AddLocalPort(u"C:\\out.prn"));
    EXPECT_TRUE(local.OpenPort(u"C:\\out.prn"));
    EXPECT_TRUE(local.AddLocalPort(u"LPT1:"));

    // Without the administrator's rights nothing opens.
    plat::SetSpoolerAdministratorOverride(false);
    if (!plat::IsSpoolerAdministrator()) {
        EXPECT_FALSE(TCPMonPort().OpenPort(u"K_10_0_0_5"));
    }
}

TEST(ActiveDirectoryServer, WithoutAServerNothingIsKept) {
    // An address nothing listens on: the bind fails quickly.
    EnvVar uri("LDAPURI", "ldap://127.0.0.1:1");
    EnvVar conf("LDAPNOINIT", "1");
    CActiveDirectoryServer server(u"LDAP://127.0.0.1:1/DC=example,DC=test", u"CN=user", u"secret");
    EXPECT_TRUE(server.HoldsPassword());
    EXPECT_EQ(nullptr, server.OpenDirectorySearchObjForDN(nullptr));
    const HRESULT hr = server.Init();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(hr, server.GetLastHresult());
    EXPECT_FALSE(server.IsInitialized());
    // The password is gone once the bind was tried.
    EXPECT_FALSE(server.HoldsPassword());
    if (!server.IsAdsiLoadError()) {
        EXPECT_TRUE(server.IsServerOpenFailedError());
    }
    EXPECT_EQ(std::u16string(u"LDAP://127.0.0.1:1/DC=example,DC=test"), std::u16string(server.GetPtrToLdapAdsPath()));

    CActiveDirectoryServer nothing;
    EXPECT_EQ(nullptr, nothing.OpenDirectorySearchObjForDN(u"CN=x"));
    EXPECT_EQ(nullptr, nothing.GetPtrToLdapAdsPath());
    std::unique_ptr<IDirectorySearch> search;
    EXPECT_EQ(E_FAIL, nothing.CallADsOpenObject(u"ldap-less path", nullptr, nullptr, 0, search));
    EXPECT_EQ(E_FAIL, nothing.CallADsOpenObject(u"LDAP://bad host!/DC=x", nullptr, nullptr, 0, search));
}

TEST(TextResources, TheStringTableAndTheLoaders) {
    EXPECT_TRUE(TextResourceLoader::Initialize(nullptr, false));
    EXPECT_EQ(CKString(u"Custom Size"), TextResourceLoader::LoadStringW(713));
    EXPECT_EQ(CKString(u"%s x %s mm"), TextResourceLoader::LoadStringW(1859));
    EXPECT_TRUE(TextResourceLoader::LoadStringW(1).IsEmpty());
    EXPECT_EQ(CKString(u"ENU"), TextResourceLoader::GetCurrentLanguage());
    EXPECT_EQ(CKString(u"en-us"), TextResourceLoader::GetHyperlinkLanguageCodes());
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
    std::vector<CKString> languages;
    EXPECT_TRUE(TextResourceLoader::DetermineInstalledLanguageList(nullptr, languages));
    EXPECT_EQ((std::vector<CKString>{u"ENU"}), languages);
    {
        EnvVar all("LC_ALL", "de_CH.UTF-8");
        EXPECT_EQ(CKString(u"de-CH"), TextResourceLoader::GetCurrentUserUILanguage());
        EXPECT_EQ(CKString(u"Custom Size"), TextResourceLoader::LoadStringW(713));
    }
    // Number reads its text forms through the loader.
    EXPECT_EQ(CKString(u"."), Number::GetDecimalPoint());
    EXPECT_EQ(CKString(u"-1,234.50"), Number(-1234.5).GetStringValue(2, Number::kdRoundHalfAwayFromZero, true, false, true));

    ProductStringLoader loader;
    EXPECT_EQ(nullptr, loader.GetProductDataPointer());
    EXPECT_EQ(CKString(u"Paper Size"), loader.LoadStringW(2045));
    EXPECT_TRUE(loader.GetStringForValue(6730).IsEmpty());
    loader.SetStringForValue(6730, u"Custom");
    EXPECT_EQ(CKString(u"Custom"), loader.GetStringForValue(6730));
    EXPECT_TRUE(ProductStringLoader().GetStringForValue(6730).IsEmpty());
    ProductStringLoader::SetDisplayTextProvider([](ProductStringLoader::DisplayTextKind kind, int32_t number) {
        return kind == ProductStringLoader::DISPLAY_TEXT_FEATURE ? CKString::FromUtf8("feature " + std::to_string(number))
                                                                 : CKString();
    });
    EXPECT_EQ(CKString(u"feature 168"), loader.GetStringForFeature(168));
    EXPECT_EQ(CKString(u"Custom"), loader.GetStringForValue(6730));
    ProductStringLoader::SetDisplayTextProvider(nullptr);
    // Every text the table has is loadable by id.
    for (uint32_t id : plat::GetStringResourceIds())
        EXPECT_FALSE(TextResourceLoader::LoadStringW(id).IsEmpty()) << id;
}

TEST(EnvironmentHelpers, HotKeyAndShellFolders) {
    // The atom was added when the library was loaded; another atom (or 0)
    // is not the hot key, the atom itself is, and handling it deletes it.
    const uint16_t atom = HotKeyHandler::GetForegroundWindowHotKey();
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(atom, plat::GlobalFindAtom(u"kvr set foreground hotkey atom"));
    EXPECT_FALSE(HotKeyHandler::RegisterSetForegroundWindowHotKey(nullptr));
    EXPECT_FALSE(HotKeyHandler::HandleSetForegroundHotKey(nullptr, 0));
    EXPECT_FALSE(HotKeyHandler::HandleSetForegroundHotKey(nullptr, static_cast<uint16_t>(atom + 1)));
    EXPECT_EQ(atom, HotKeyHandler::GetForegroundWindowHotKey());
    HotKeyHandler::HandleSetForegroundHotKey(nullptr, atom);  // no window to bring forward here
    EXPECT_EQ(0, HotKeyHandler::GetForegroundWindowHotKey());
    EXPECT_EQ(0, plat::GlobalFindAtom(u"KVR SET FOREGROUND HOTKEY ATOM"));
    EXPECT_EQ(atom, plat::GlobalDeleteAtom(atom));  // gone already

    plat::ScopedKovraRoot root;
    CKString path;
    ASSERT_TRUE(MiscRoutines::GetCSIDLPath(path, 5));
    EXPECT_GE(path.Find(u"Documents"), 0);
    EXPECT_FALSE(MiscRoutines::GetCSIDLPath(path, 0x7F));
}

// The languages cabinet the printer data "kResDll" names is unpacked into
// the driver folder when the folder holds it.
TEST(TextResources, TheLanguagesCabinetIsUnpackedWhenThere) {
    envtest::SpoolerQueue queue;
    // No cabinet named, and a named one that isn't there: nothing to do.
    EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(queue.Handle()));
    const std::vector<uint8_t> code = plat::RegEncodeString(u"K");
    ASSERT_EQ(plat::ERROR_SUCCESS,
              plat::SetPrinterData(queue.Handle(), u"kResDll", plat::REG_SZ, code.data(), uint32_t(code.size())));
    EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(queue.Handle()));

    const CKString folder = PrintDriver().GetDriverPathFromHandle(queue.Handle());
    ASSERT_FALSE(folder.IsEmpty());
    CCabFileMpt::CreateCabFile(folder + u"\\langres.cab",
                               {CabFileMember::FromBytes(u"KvrTextENU.dll", ByteBuffer(CKString(u"texts")))});
    EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(queue.Handle()));
    EXPECT_TRUE(envtest::Exists(envtest::Linux(folder + u"\\KvrTextENU.dll")));

    // A damaged cabinet: false.
    envtest::WriteFile(envtest::Linux(folder + u"\\langres.cab"), "MSCF but not a cabinet");
    EXPECT_FALSE(TextResourceLoader::UnpackLanguagesCabFile(queue.Handle()));
}
