// The device interface after integration: the refresh rate, colour access,
// the installable-option copy, the events it posts and answers, and the
// stock library fetched through a fake IPP client.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/RegistryKey.h"

using namespace sat;

namespace {

namespace ids = DeviceInterfaceIds;
namespace fs = std::filesystem;

// Records the events it is registered for.
class EventSpy : public IObserver, public DataSource {
public:
    // Event number and raw parameter in order of arrival. Tests that run several cases on one
    // model clear it between them.
    std::vector<std::pair<int, uintptr_t>> events;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi) override
    {
        // Only these two events reach the spy, so a test that wants to count another one has to
        // add it here first.
        for (EventEnum e : {EVENT_BIDI_ATTEMPTS_FAILED, EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED})
            oi.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
    void ProcessNotification(const INotification& n, unsigned) override
    {
        // Other kinds of notification are skipped. The parameter is kept as an integer because it
        // can carry a plain number in the pointer, as the failed-attempts test checks.
        if (const auto* e = dynamic_cast<const EventNotification*>(&n))
            events.emplace_back(e->GetEventId().GetEventEnum(), reinterpret_cast<uintptr_t>(e->GetParam()));
    }
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"EventSpy"); }
    size_t Count(int event) const
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e.first == event;
        return n;
    }
};

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look alike to the caller.
std::string Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// SetUp only stores what the device will integrate; nothing runs until Build. A test can therefore
// replace or wrap device.integrate, or prepare a product, before it calls Build.
class CurrentSettingsTest : public ModelFixture {
protected:
    plat::ScopedKovraRoot root;
    EventSpy spy;
    std::unique_ptr<DeviceInterface> di;

    void SetUp() override
    {
        ModelFixture::SetUp();
        // Supports the features at the root first, then gives some of them their range, options or
        // members. Runs during Populate, not here.
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            SupportAtRoot(caps, {ids::kDeviceBidiRefreshRate, ids::kAdColorAccessControl, ids::kAdColorGroupList,
                                 ids::kPrivilegedColorPrint, ids::kDeviceBidiIpAddress, ids::kDeviceConnection,
                                 ids::kDeviceOptionalMemory, ids::kInstallableOutputDeliveryUnit,
                                 ids::kInstallableOptionsActualCol});
            // The rates the tests set, 5 and 7, both lie inside this range.
            caps.AddIntegerRangeCapability(Path({ids::kDeviceBidiRefreshRate}), 1, 60);
            Options(caps, Path({ids::kAdColorAccessControl}), {ids::vAccessEnabled, 9467});
            Options(caps, Path({ids::kPrivilegedColorPrint}), {ids::vPrivilegedYes, ids::vPrivilegedNo});
            // Makes the collection hold two members. They are reached by a path of two features,
            // the collection and then the member, and are separate from the root feature of the
            // same name.
            caps.AddListOfFeaturesSupportedCapability(
                Path({ids::kInstallableOptionsActualCol}),
                std::vector<FeatureId>{FeatureId(Fe(ids::kInstallableMemoryActual)),
                                       FeatureId(Fe(ids::kInstallableOutputDeliveryUnit))},
                true);
        };
    }
    void TearDown() override
    {
        // The wait is static and would carry over into the next test after one that shortens it.
        DeviceInterface::SetStockLibraryWaitForTesting(0);
        // The model was populated with plain pointers to the spy and the device interface, so it
        // is dropped while both still exist.
        model.reset();
        di.reset();
        ModelFixture::TearDown();
    }
    // Creates the interface and populates the model with it. Without arguments there is no product
    // data and the bidi argument is 0, which is what the invalid-device test relies on.
    void Build(ProductData* product = nullptr, int bidi = 0)
    {
        di = std::make_unique<DeviceInterface>(CKString(u"T"), CKString(u"K_127_0_0_31"), nullptr, bidi, 2, product,
                                               nullptr, CKString(u"public"), CKString(u"private"), false);
        // The spy is part of the same Populate call, so it can record events posted from then on,
        // before the test body gets control back.
        Populate({&spy, di.get()});
    }
};

TEST_F(CurrentSettingsTest, OnlyTheFirstRefreshRateIsFollowed)
{
    // The value the model is populated with is the first change: 5 minutes
    // are 30,000 ms; a later change is not followed.
    const auto previous = device.integrate;
    // Wraps the fixture's function to add a default value. It holds previous by reference, so it
    // may only run while this test body is active; Build is what runs it.
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
        previous(integrator);
        integrator.GetDefaultSettings().GetIntegerFeature(Path({ids::kDeviceBidiRefreshRate})).SetValue(5);
    };
    Build();
    EXPECT_EQ(di->GetRefreshInterval(), 30000);
    // 7 is a legal rate, so the unchanged interval below is not the result of a rejected value.
    Services().GetIntegerFeature(Path({ids::kDeviceBidiRefreshRate})).SetValue(7);
    EXPECT_EQ(di->GetRefreshInterval(), 30000);
    // The setter returns the interval it replaces: 30000 comes back here, and the next read gives
    // 4000.
    EXPECT_EQ(di->SetRefreshInterval(4000, 4000), 30000);
    EXPECT_EQ(di->GetRefreshInterval(), 4000);
}

TEST_F(CurrentSettingsTest, ColourAccessFollowsTheGroupCheck)
{
    Build();
    // Reads the model anew on each call, so it sees the value left by the latest setting change.
    const auto privileged = [&] {
        return Services().GetOptionFeature(Path({ids::kPrivilegedColorPrint})).GetValue().GetValueEnum();
    };
    struct Case {
        const char* name;
        int access;
        const char16_t* groups;
        int expected;
    };
    const Case cases[] = {
        {"disabled", 9467, u"", ids::vPrivilegedYes},
        {"enabled without groups", ids::vAccessEnabled, u"", ids::vPrivilegedYes},
        // A group nobody is in; a group whose check fails counts the same.
        {"enabled with a group of no member", ids::vAccessEnabled, u"kovra-no-such-group-4711", ids::vPrivilegedNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The group list goes in before the access setting, so it is already in place when the
        // change of access is handled.
        Services().GetStringFeature(Path({ids::kAdColorGroupList})).SetValue(CKString(c.groups));
        // The last two cases both end with access enabled. Going through 9467 first makes the next
        // line a real change of value in each of them, not a repeat of what is already set.
        Services().GetOptionFeature(Path({ids::kAdColorAccessControl})).SetValue(ValueId(Va(9467)), true, false);
        Services().GetOptionFeature(Path({ids::kAdColorAccessControl})).SetValue(ValueId(Va(c.access)), true, false);
        EXPECT_EQ(privileged(), c.expected);
    }
}

TEST_F(CurrentSettingsTest, InvalidDeviceReportsFailedAttemptsAndIsDisconnected)
{
    Build();
    // An undecided validity counts as not valid: both answers are expected together.
    EXPECT_FALSE(di->IsValid());
    EXPECT_EQ(di->GetValidityState(), DeviceInterface::kValidityUndecided);
    // The count is asserted because the loop below would pass without checking anything if no such
    // event had arrived.
    ASSERT_EQ(spy.Count(EVENT_BIDI_ATTEMPTS_FAILED), 1u);
    for (const auto& e : spy.events)
        if (e.first == EVENT_BIDI_ATTEMPTS_FAILED) {
            // The parameter is itself an event number stored in the pointer, not an address to
            // follow.
            EXPECT_EQ(e.second, uintptr_t(EVENT_UPDATE_DATA_MODEL_WITH_STATUS));
        }
}

TEST_F(CurrentSettingsTest, InstallableOptionsAreCopiedIntoTheCollection)
{
    ProductData product;
    {
        // The product data is given the Windows form of the folder, while the test writes the map
        // through the Linux path it translates to. Both must name the same directory.
        const CKString folder(u"C:\\ProgramData\\di-cs-maps");
        std::string linux;
        ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
        plat::EnsureDirectory(linux, 0755);
        // The stream is a temporary and closes at the end of the statement, so the map is complete
        // on disk before the mappings are read from its folder.
        std::ofstream(linux + "/test.map", std::ios::binary) << "Model: M\nFAMPATH: PTLK\n";
        product.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
        ASSERT_TRUE(product.UpdateRegistryMappings(folder, false));
        // Model M can be looked up only once the folder's map has been taken in, hence the second
        // Initialize after UpdateRegistryMappings.
        ASSERT_TRUE(product.Initialize(nullptr, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
    }
    Build(&product);
    ListOfFeaturesRef features = Services().GetFeatures();
    // Reads the copy inside the collection, not the root feature that the loop sets.
    const auto member = [&](int f) {
        return features.GetOptionFeature(Path({ids::kInstallableOptionsActualCol, f})).GetValue().GetValueEnum();
    };
    struct Case {
        int feature, value, target, expected;
    };
    // The first row needs a translation for this product; the second, 7807, must arrive in the
    // collection unchanged.
    const Case cases[] = {
        // PTLK: the standard finisher's main tray is the main tray.
        {ids::kInstallableOutputDeliveryUnit, ids::vStandardFinisherMain, ids::kInstallableOutputDeliveryUnit,
         ids::vMainTray},
        {ids::kInstallableOutputDeliveryUnit, 7807, ids::kInstallableOutputDeliveryUnit, 7807},
    };
    for (const Case& c : cases) {
        features.GetOptionFeature(Path({c.feature})).SetValue(ValueId(Va(c.value)), true, false);
        // The call copies one feature at a time: it is told which root feature to take, and the
        // result is read back from the collection.
        di->ProcessInstallableOptionsUpgradeInParticularSettings(features, c.feature);
        EXPECT_EQ(member(c.target), c.expected) << c.value;
    }
    // The map was loaded into tables shared by the whole process, and later tests must not find
    // model M there.
    ProductData::ResetProcessTablesForTests();
}

// ---- the stock library -------------------------------------------------------

class StockLibraryTest : public CurrentSettingsTest {
protected:
    // Holds the fake client, the arguments it was called with, its process number and the
    // destination file.
    std::string dir;
    void SetUp() override
    {
        CurrentSettingsTest::SetUp();
        dir = root.Path() + "/ipp-client";
        fs::create_directories(dir);
    }
    // A client that runs the shell text with the result file as $1.
    void Client(const std::string& body)
    {
        // The script first records its arguments, then loops over them without a body so that
        // $last ends up as the final one, the result path. Because the recording comes before the
        // body, the args file shows that the client ran even when the body fails.
        const std::string path = dir + "/java";
        std::ofstream(path) << "#!/bin/sh\necho \"$@\" > " << dir << "/args\nfor last; do :; done\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        // The runtime value names the script itself, and the folder value is the directory
        // expected in front of the jar in the class path.
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE,
                                                         DeviceInterface::kIppClientSettingsKey, plat::KEY_ALL_ACCESS);
        key.SetStringValue(DeviceInterface::kJavaRuntimeValue, CKString::FromUtf8(path));
        key.SetStringValue(DeviceInterface::kIppClientFolderValue, CKString::FromUtf8(dir));
    }
    void Address(const char16_t* address)
    {
        Services().GetStringFeature(Path({ids::kDeviceBidiIpAddress})).SetValue(CKString(address));
    }
    CKString Destination() const { return CKString::FromUtf8(dir + "/out.kcp"); }
};

TEST_F(StockLibraryTest, TheClientsFileIsMovedOntoTheDestination)
{
    Build();
    Client("printf STOCKS > \"$last\"");
    Address(u"127.0.0.31");
    // An existing destination must be replaced, not kept or appended to.
    std::ofstream(dir + "/out.kcp") << "old";
    ASSERT_TRUE(di->GetStockLibraryDataFromDevice(Destination()));
    EXPECT_EQ(Read(dir + "/out.kcp"), "STOCKS");
    // The script echoes its arguments joined by single spaces, which is why whole stretches of the
    // command line can be searched for.
    const std::string args = Read(dir + "/args");
    EXPECT_NE(args.find("-cp " + dir + "/jippStack.jar:"), std::string::npos) << args;
    EXPECT_NE(args.find("com.kovra.IppUtil.Client 999 http://127.0.0.31 -l 0 -o 2 "), std::string::npos) << args;
    EXPECT_EQ(args.find("NGStockLibrary.kcp"), std::string::npos) << "a file of its own per call";
}

TEST_F(StockLibraryTest, RefusalsAndFailures)
{
    Build();
    struct Case {
        const char* name;
        const char* client;  // null: no client configured
        const char16_t* address;
        size_t javaEvents;
    };
    // An empty result file and no result file at all both count as failure. Only the row without a
    // runtime expects the Java event; the other failures must not post it.
    const Case cases[] = {
        {"no device address", "printf X > \"$last\"", u"", 0},
        {"an address that is no address", "printf X > \"$last\"", u"127.0.0.31;touch evil", 0},
        {"empty result", ": > \"$last\"", u"127.0.0.31", 0},
        {"no result", "exit 3", u"127.0.0.31", 0},
        {"no runtime", nullptr, u"127.0.0.31", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy.events.clear();
        // Left over from the previous case, this file would wrongly show that a client was
        // started. Removing a file that does not exist is no error here.
        fs::remove(dir + "/args");
        if (c.client != nullptr) {
            Client(c.client);
        } else {
            RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE,
                                                             DeviceInterface::kIppClientSettingsKey,
                                                             plat::KEY_ALL_ACCESS);
            // The earlier cases have configured a runtime in the same key, so this case has to
            // take the value away again.
            key.DeleteValue(DeviceInterface::kJavaRuntimeValue);
        }
        Address(c.address);
        // Each failed call is expected to delete the destination, so it is written again for every
        // case.
        std::ofstream(dir + "/out.kcp") << "old";
        EXPECT_FALSE(di->GetStockLibraryDataFromDevice(Destination()));
        EXPECT_FALSE(fs::exists(dir + "/out.kcp")) << "the destination is deleted first";
        EXPECT_EQ(spy.Count(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED), c.javaEvents);
        // Picks the two address cases by the start of their names; renaming them would silently
        // drop this check.
        if (std::string(c.name).rfind("no device", 0) == 0 || std::string(c.name).rfind("an address", 0) == 0) {
            EXPECT_FALSE(fs::exists(dir + "/args")) << "no client is started";
        }
    }
    // If the text after the semicolon were run by a shell in the current directory, it would leave
    // this file.
    EXPECT_FALSE(fs::exists("evil"));
}

TEST_F(StockLibraryTest, AClientThatOutlivesItsTimeIsEndedAndItsFileJudged)
{
    Build();
    // The exec keeps the process number just written: the shell turns into the sleep instead of
    // starting it as a child. The check at the end thus looks at the process that is really
    // sleeping.
    Client("printf STOCKS > \"$last\"\necho $$ > " + dir + "/pid\nexec sleep 600");
    Address(u"127.0.0.31");
    // Must leave the script time to write both files, yet end long before the sleep does.
    DeviceInterface::SetStockLibraryWaitForTesting(300);
    // Success depends on the file the client left, not on how the client ended.
    EXPECT_TRUE(di->GetStockLibraryDataFromDevice(Destination()));
    EXPECT_EQ(Read(dir + "/out.kcp"), "STOCKS");
    const int pid = std::stoi(Read(dir + "/pid"));
    // Signal 0 sends nothing and only asks whether the process exists. An ended process that
    // nobody has waited for still exists, so a failing call shows that it was collected too.
    EXPECT_NE(::kill(pid, 0), 0) << "the client is ended and collected";
}

}  // namespace
