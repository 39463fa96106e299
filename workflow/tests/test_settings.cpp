// Settings write-back: the devmode bound, copies, the nuggets; the buttons
// of the property sheets; the Word paper record.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/EventNotification.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "workflow/tests/WorkflowFixture.h"
#include "workflow/workflowbase/PrinterDataContainers.h"

using namespace workflowtest;
using namespace WorkflowTables;

namespace {

// Counts the events it observes.
class EventCounter : public IObserver {
public:
    // Notifications of other kinds reach this method as well and are left out of the count; the
    // cast to EventNotification tells them apart.
    void ProcessNotification(const INotification& notification, unsigned) override {
        if (dynamic_cast<const EventNotification*>(&notification))
            ++count;
    }
    int count = 0;
};

// Incompressible bytes.
ByteBuffer Noise(size_t n) {
    // The fixed seed gives the same bytes on each run, which the golden files depend on. Since the
    // bytes do not compress, a longer blob makes the container longer by about as much, and the
    // size searches below rely on that.
    std::mt19937 random(7);
    ByteBuffer out(n, 0);
    for (size_t i = 0; i < n; ++i)
        out.getLpbyte()[i] = static_cast<uint8_t>(random());
    return out;
}

// The golden file's bytes; KOVRA_UPDATE_GOLDENS=1 writes them first.
ByteBuffer Golden(const char* name, const ByteBuffer& actual) {
    const std::string path = std::string(KOVRA_TEST_DATA_DIR) + "/" + name;
    // In update mode the file is overwritten with the actual bytes and then read back, so the
    // comparison passes whatever those bytes are. The temporary stream closes at the end of the
    // statement, so the read below sees the complete file.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1")
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(actual.data()), static_cast<std::streamsize>(actual.size()));
    // A golden file that cannot be opened reads as an empty buffer, so the comparison fails
    // instead of being skipped.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return ByteBuffer(bytes.data(), bytes.size());
}

// Only the success code is passed on; the type and the data are fetched and dropped.
bool HasPrinterData(plat::PrinterHandle queue, const char16_t* name) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    return plat::GetPrinterDataEx(queue, plat::kPrinterDriverDataKey, name, &type, &data) == plat::ERROR_SUCCESS;
}

}  // namespace

TEST_F(WorkflowFixture, DevmodeSettingsBoundIsFiveThousandFourHundredBytes) {
    Provider big({3});
    StubSource& extra = *big.sources[0];
    extra.exportNameSpace = 3;
    TraditionalWorkflow& wf = Make(&big);
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    // Grow the third namespace until the container is exactly at the bound,
    // then one byte past it.
    for (size_t target : {size_t(5400), size_t(5401)}) {
        SCOPED_TRACE(target);
        // The search corrects the blob by the amount the container missed the target. If 4000
        // bytes of noise gave a container of 4700, the next blob would be 4000 + 700 = 4700 bytes
        // and the container 5400. Forty steps cap the loop, and the assertion after it catches a
        // search that did not settle.
        size_t blob = 4000;
        for (int step = 0; step < 40; ++step) {
            // The list is started afresh, so the blob of the previous step does not add to the
            // size.
            extra.exported = AttributeBytesRawList();
            extra.exported.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesDataBlobValue(Noise(blob), true));
            wf.GetActiveKDevmode().DeleteAttribute(1);
            wf.UpdateDevmodeWithDataModelData();
            // The size is recorded even when the write is refused; otherwise the search could not
            // settle on 5401.
            const size_t size = wf.GetLastDevmodeSettingsSize();
            if (size == target)
                break;
            blob = size < target ? blob + (target - size) : blob - (size - target);
        }
        ASSERT_EQ(wf.GetLastDevmodeSettingsSize(), target);
        // Three marker bytes replace what the search stored. After the next write-back, 5400 bytes
        // in attribute 1 prove a write and an intact marker proves a refusal.
        wf.GetActiveKDevmode().SetAttribute(1, ByteBuffer(3, 0xAB));
        const bool written = wf.UpdateDevmodeWithDataModelData();
        const ByteBuffer* stored = wf.GetActiveKDevmode().GetAttribute(1);
        ASSERT_NE(stored, nullptr);
        if (target == 5400) {
            EXPECT_TRUE(written);
            EXPECT_EQ(stored->size(), 5400u);
            // The container keeps every namespace.
            PersistentAttributes back(*stored, false, nullptr);
            AttributeBytesRawList third;
            EXPECT_TRUE(back.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(3), third));
            EXPECT_EQ(third, extra.exported);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(*stored, ByteBuffer(3, 0xAB));  // unchanged
        }
    }
}

TEST_F(WorkflowFixture, DevmodeSettingsAtTheBoundMatchTheirGoldens) {
    // Two sources make the whole container: one replaces the model's own
    // namespace 1 with a fixed list, the other fills namespace 3.
    Provider sources({2, 3});
    // This source exports fixed values for namespace 1, so the golden bytes do not change when the
    // demo model's settings do.
    StubSource& own = *sources.sources[0];
    own.exportNameSpace = 1;
    own.exported.AddAttributeBytes(AttributeBytesFeatureId(36),
                                   AttributeBytesOptionValue(AttributeBytesValueId(7891), true));
    own.exported.AddAttributeBytes(AttributeBytesFeatureId(43), AttributeBytesIntegerValue(2, true));
    StubSource& bulk = *sources.sources[1];
    bulk.exportNameSpace = 3;
    TraditionalWorkflow& wf = Make(&sources);
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    // The devmode written into: a core driver's part, then the block.
    devmodetest::Devmode job = devmodetest::MakeDevmode();
    KDevmode& devmode = wf.GetActiveKDevmode();
    // The active devmode is loaded from job, so what is written to its block shows up in
    // job.bytes. The checks at the end of the loop depend on this.
    devmode.LoadFromDevmode(job.data(), job.size(), true);
    struct Case {
        size_t size;
        const char* golden;
    };
    for (Case c : {Case{5400, "devmode_settings_5400.bin"}, Case{5401, "devmode_settings_5401.bin"}}) {
        SCOPED_TRACE(c.size);
        size_t blob = 5000;
        // The same size correction as in the test above. When the loop ends, bulk.exported still
        // holds the list that gave the wanted size, and the reference container is built from that
        // list.
        for (int step = 0; step < 40 && wf.GetLastDevmodeSettingsSize() != c.size; ++step) {
            bulk.exported = AttributeBytesRawList();
            bulk.exported.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesDataBlobValue(Noise(blob), true));
            wf.UpdateDevmodeWithDataModelData();
            const size_t size = wf.GetLastDevmodeSettingsSize();
            blob = size < c.size ? blob + (c.size - size) : blob - (size - c.size);
        }
        ASSERT_EQ(wf.GetLastDevmodeSettingsSize(), c.size);
        // The container of the two lists, byte for byte.
        AttributeBytesNameSpaces nameSpaces;
        // The reference container is built directly from the two lists, without the workflow, so
        // it can be compared with both the golden file and what the workflow writes.
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), own.exported);
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(3), bulk.exported);
        ByteBuffer container;
        PersistentAttributes(nameSpaces).GetPersistentAttributesState(container);
        ASSERT_EQ(container.size(), c.size);
        EXPECT_EQ(container, Golden(c.golden, container));

        devmode.SetAttribute(1, ByteBuffer(3, 0xAB));
        // The marker is flushed into the devmode's block before the snapshot is taken. Without the
        // flush, the snapshot would lack the marker and could not serve as the state a refused
        // write must leave behind.
        ASSERT_TRUE(devmode.WriteAttributesToOemBlock(false));
        const std::vector<uint8_t> before = job.bytes;
        const bool written = wf.UpdateDevmodeWithDataModelData();
        if (c.size == 5400) {
            EXPECT_TRUE(written);
            // The block of the devmode holds the container.
            KDevmode back(job.data(), job.size(), false);
            // The attribute is read through a second KDevmode made from the raw bytes, so the
            // check covers the devmode itself and not just what the workflow holds in memory.
            const ByteBuffer* stored = back.GetAttribute(1);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(*stored, container);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(job.bytes, before);  // the devmode is left as it was
        }
    }
}

TEST_F(WorkflowFixture, PrinterDefaultCopiesWriteOneCopy) {
    TraditionalWorkflow& wf = Make();
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    if (!Services().IsFeatureSupported(Key(u"kdrv-copies-selection"), true))
        GTEST_SKIP() << "the demo model has no copies selection";
    // The model asks for 3 copies, yet the choice Printer-Default-Copies wins: write-back sets the
    // model's own count to 1, which is what the last lines read.
    Services().GetIntegerFeature(Key(u"kdrv-ms-copies")).SetValue(3);
    Services().GetOptionFeature(Key(u"kdrv-copies-selection"))
        .SetValue(V(u"kdrv-copies-selection", u"Printer-Default-Copies"), true, false);
    ASSERT_TRUE(wf.UpdateDevmodeWithDataModelData());
    int32_t copies = 0;
    ASSERT_TRUE(Services().GetIntegerFeature(Key(u"kdrv-ms-copies")).GetValue(copies));
    EXPECT_EQ(copies, 1);
}

TEST_F(WorkflowFixture, InfoNuggetsSavedAndCheckedRecordByRecord) {
    TraditionalWorkflow& wf = Make();
    // Before anything is saved the state is -1. After the registry update it is 1.
    EXPECT_EQ(wf.GetInfoNuggetCacheState(queue), -1);
    ASSERT_TRUE(wf.InstantiateDatamodel(2, 2));
    ASSERT_TRUE(wf.UpdateRegistryWithDataModelData());  // device settings and nuggets
    EXPECT_EQ(wf.GetInfoNuggetCacheState(queue), 1);
    bool found = true;
    // Records are read by number: 2 as an integer and 8 as an option value. Number 42 is not among
    // the saved records, so found has to turn false although the call before left it true.
    EXPECT_EQ(wf.ReadInfoNuggetInteger(queue, 2, &found), 0);
    EXPECT_TRUE(found);
    wf.ReadInfoNuggetOptionValue(queue, 8, &found);
    EXPECT_TRUE(found);
    wf.ReadInfoNuggetInteger(queue, 42, &found);
    EXPECT_FALSE(found);

    // Valid by stamp, record 7 missing: none.
    AttributeBytesRawList partial;
    // The list holds nine of the ten records, each an integer 0.
    for (uint16_t id = 1; id <= 10; ++id)
        if (id != 7)
            partial.AddAttributeBytes(AttributeBytesFeatureId(id), AttributeBytesIntegerValue(0, true));
    ByteBuffer state;
    partial.GetAttributeBytesRawListState(state);
    // Saved through the provider directly, which stamps the data as valid. The next assertion
    // confirms this, so the -1 that follows comes from the missing record and not from the stamp.
    provider.SaveInfoNuggets(queue, state);
    ASSERT_EQ(provider.IsInfoNuggetsCacheValid(queue), 1);
    EXPECT_EQ(wf.GetInfoNuggetCacheState(queue), -1);

    wf.DeleteInfoNuggets(queue);
    EXPECT_EQ(wf.GetInfoNuggetCacheState(queue), -1);
}

TEST_F(WorkflowFixture, NuggetReadersWithoutProviderAnswerEmpty) {
    // Built directly with a null provider instead of through Make. The readers must cope with that
    // and return their empty answers.
    TraditionalWorkflow wf(nullptr);
    bool found = true;
    EXPECT_FALSE(wf.ReadInfoNuggetBoolean(queue, 1, &found));
    EXPECT_FALSE(found);
    // Set back to true so that the false checked next has to come from this call.
    found = true;
    EXPECT_EQ(wf.ReadInfoNuggetOptionValue(queue, 8, &found).GetValueEnum(), DataModelIds::VALUE_UNSPECIFIED);
    EXPECT_FALSE(found);
    // The list reader also accepts a null pointer in place of found.
    EXPECT_TRUE(wf.ReadInfoNuggetListOfValues(queue, 9, nullptr).empty());
}

// The platform devmode feature manager bound to the workflow: the model's
// values reach the devmode's own fields on write-back and on OK or Apply,
// the devmode's fields reach the model with the document settings, and the
// buttons are recorded.
TEST_F(WorkflowFixture, PlatformDevmodeFieldsFollowTheModel) {
    devmodetest::Devmode dm = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 564);
    TraditionalWorkflow& wf = Make();
    ASSERT_TRUE(wf.GetActiveKDevmode().LoadFromDevmode(dm.data(), dm.size(), true) ||
                wf.GetActiveKDevmode().HasOemBlock());
    const MsDevmodeBase::DriverClasses pclXlColour{msdm::kPdlPclXl, msdm::kColor, msdm::kBaseUnidrv};
    // The manager and the active KDevmode work on the same buffer, dm. Platform fields and our own
    // block therefore end up in one devmode, and changes made through dm.view() are seen by the
    // manager.
    MsFeatureManager manager(
        nullptr, std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, dm.data(), dm.size(), 1, pclXlColour),
        &wf.GetActiveKDevmode(), nullptr);
    provider.others.emplace_back(1, &manager);
    wf.LoadSettingsInitializeDataModelAndWriteDevmode(&manager, 0, 1, false, false);
    ASSERT_NE(wf.GetFeatureServices(), nullptr);
    FeatureServices& services = Services();
    const FeatureIdWithContext orientation = vertical::Path({FEAT_MS_ORIENTATION});
    const FeatureIdWithContext copies = vertical::Path({FEAT_MS_COPIES});

    // Option value 5011 becomes 2 in the devmode's orientation field, and further down a 1 in that
    // field comes back as 5010.
    services.GetOptionFeature(orientation).SetValue(vertical::Value(5011), true, false);
    services.GetIntegerFeature(copies).SetValue(3);
    EXPECT_TRUE(wf.UpdatePublicAndPrivateDevmodeWithDataModelData());
    EXPECT_EQ(dm.view().Short(plat::DevModeLayout::kOrientation), 2);
    EXPECT_EQ(dm.view().Short(plat::DevModeLayout::kCopies), 3);
    // Our block was written in the same devmode and reads back.
    EXPECT_NE(wf.GetActiveKDevmode().GetAttribute(1), nullptr);

    // OK and Apply map the model again and record the button; Cancel maps
    // nothing.
    services.GetIntegerFeature(copies).SetValue(4);
    wf.OnUiButton(1);
    EXPECT_EQ(dm.view().Short(plat::DevModeLayout::kCopies), 4);
    EXPECT_EQ(manager.GetLastButton(), 1);
    // The model now holds 6 while the devmode keeps 4: button 2 is recorded, but the values are
    // not mapped.
    services.GetIntegerFeature(copies).SetValue(6);
    wf.OnUiButton(2);
    EXPECT_EQ(dm.view().Short(plat::DevModeLayout::kCopies), 4);
    EXPECT_EQ(manager.GetLastButton(), 2);

    // The devmode's own fields come into the model with the document
    // settings.
    dm.view().SetShort(plat::DevModeLayout::kCopies, 7);
    dm.view().SetShort(plat::DevModeLayout::kOrientation, 1);
    wf.UpdateCurrentDocumentSettings();
    int32_t current = 0;
    ASSERT_TRUE(services.GetIntegerFeature(copies).GetValue(current));
    EXPECT_EQ(current, 7);
    EXPECT_EQ(services.GetOptionFeature(orientation).GetValue().GetValueEnum(), 5010);
    // The manager and the devmode are locals of this test, while the workflow belongs to the
    // fixture. The pointer is cleared and the workflow dropped here, before either local goes
    // away.
    wf.m_pMsFeatureManager = nullptr;
    workflow.reset();
}

// The consumer of the devmode hears of the active devmode each time the
// product data is initialised.
TEST_F(WorkflowFixture, DevmodeConsumerReceivesTheActiveDevmode) {
    struct Consumer : WorkflowDevmodeConsumer {
        // Addresses are kept instead of copies, so the test can check which devmode object was
        // passed.
        void ConsumeDevmode(KDevmode& devmode) override { received.push_back(&devmode); }
        std::vector<KDevmode*> received;
    } consumer;
    TraditionalWorkflow& wf = Make();
    EXPECT_TRUE(wf.InitializeProductData());  // none set: nothing to tell
    wf.m_pDevmodeConsumer = &consumer;
    EXPECT_TRUE(wf.InitializeProductData());
    // Taken before the external devmode is bound, because the active devmode becomes the external
    // one from then on.
    KDevmode* own = &wf.GetActiveKDevmode();
    KDevmode external;
    KDevmode* bound = &external;
    // The workflow is given the address of a pointer, so both bound and external have to stay
    // alive until this is set back to null.
    wf.m_ppExternalDevmode = &bound;
    EXPECT_TRUE(wf.InitializeProductData());
    // Two entries for three initialisations: the first ran without a consumer, the second passed
    // the workflow's own devmode and the third the external one.
    EXPECT_EQ(consumer.received, (std::vector<KDevmode*>{own, &external}));
    wf.m_ppExternalDevmode = nullptr;
}

// ---------------------------------------------------------------- buttons

TEST_F(WorkflowFixture, ButtonsByKindAndPermission) {
    // Buttons 0 and 2 raise the shut-down event once and button 1 does not, whatever the kind.
    // Administrator defaults are saved for kind 2 with button 0 or 1, unless permission is
    // missing. Button 2 marks the workflow as cancelled for kind 2 but not for kind 1.
    const struct {
        int32_t kind;
        int32_t button;
        bool noPermission;
        int shutdownEvents;
        bool adminDefaults;
        bool cancelled;
    } cases[] = {
        {1, 0, false, 1, false, false}, {1, 1, false, 0, false, false}, {1, 2, false, 1, false, false},
        {2, 0, false, 1, true, false},  {2, 1, false, 0, true, false},  {2, 2, false, 1, false, true},
        {2, 0, true, 1, false, false},  {2, 1, true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.button) + (c.noPermission ? " no permission" : ""));
        // Defaults saved by an earlier row would still be on the queue and would spoil rows such
        // as 2/2 that expect none.
        plat::DeletePrinterDataEx(queue, plat::kPrinterDriverDataKey, kAdminDevDefaults);
        TraditionalWorkflow& wf = Make();
        // The permission and the kind are set before the data model is created, so they are
        // already in force when it is.
        wf.m_bNoDevicePermission = c.noPermission;
        wf.SetUiKind(c.kind);
        ASSERT_TRUE(wf.InstantiateDatamodel(c.kind, 3));
        EventCounter counter;
        Services().RegisterObserver(counter, EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS), 0);
        wf.OnUiMainButton(c.button);
        // The counter is a local of this pass, so it is taken off the observer list before it goes
        // out of scope.
        Services().UnregisterObserver(counter, EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS), 0);
        EXPECT_EQ(counter.count, c.shutdownEvents);
        EXPECT_EQ(HasPrinterData(queue, kAdminDevDefaults), c.adminDefaults);
        EXPECT_EQ(wf.IsCancelled(), c.cancelled);
        if (c.kind == 1 && c.button != 2) {
            EXPECT_EQ(OptionName({u"kdrv-ui-ok-or-apply-result"}), u"kdrv-ui-ok-or-apply-accepted");
        }
        if (c.cancelled) {
            // Once cancelled, a write to the registry reports false even when it is asked for
            // directly.
            EXPECT_FALSE(wf.UpdateRegistryWithDataModelData());  // nothing after Cancel
        }
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, OkSetsTheSheetResultBetweenTheTwoDiagnostics) {
    // The callback is assigned as a capture-less lambda, which can still reach a static local.
    // Being static, the vector outlives the test, so it is cleared for repeated runs.
    static std::vector<uint32_t> calls;
    calls.clear();
    PROPSHEETUI_INFO info;
    info.pfnComPropSheet = [](ComPropSheetHandle, uint32_t function, intptr_t, intptr_t) -> intptr_t {
        calls.push_back(function);
        // A recognisable value returned for each call. It comes back at the end as the group the
        // scripted component was initialised with.
        return 0x5150;
    };
    TraditionalWorkflow& wf = Make();
    wf.OnDocumentPropertySheets(&info, 0);
    ASSERT_NE(wf.GetDataModel(), nullptr);
    wf.OnUiMainButton(0);
    // Exactly two calls to the sheet host are expected: the page is inserted when the sheets open,
    // and the result is set when button 0 is pressed.
    EXPECT_EQ(calls, (std::vector<uint32_t>{CPSFUNC_INSERT_PSUIPAGEW, CPSFUNC_SET_RESULT}));
    const std::vector<CKString>& lines = wf.GetDiagnostics();
    ASSERT_GE(lines.size(), 2u);
    // A Find result of 0 means the line begins with this text. The two lines must be the last
    // ones, the first from before the result is set and the second from after it.
    EXPECT_EQ(lines[lines.size() - 2].Find(u"Kovra: OnUiButton about to call CPSUI_SET_RESULT. InputBin="), 0);
    EXPECT_EQ(lines.back().Find(u"Kovra: OnUiButton returned from CPSUI_SET_RESULT. InputBin="), 0);
    // The scripted component was made for document settings and initialised
    // with the group the sheet host handed out.
    const SettingsUiScript& script = GetSettingsUiScript();
    ASSERT_EQ(script.created.size(), 1u);
    EXPECT_EQ(script.created[0].kind, 1);
    EXPECT_EQ(script.created[0].pages, 3);
    ASSERT_EQ(script.initialised.size(), 1u);
    EXPECT_EQ(script.initialised[0].group, reinterpret_cast<void*>(0x5150));
}

TEST_F(WorkflowFixture, OverrideFileWrittenOwnerOnlyWithBothDefaults) {
    TraditionalWorkflow& wf = Make();
    wf.SetUiKind(2);
    ASSERT_TRUE(wf.InstantiateDatamodel(2, 3));
    if (!Services().IsFeatureSupported(Key(u"kdrv-device-admin-ovr-def"), true))
        GTEST_SKIP() << "the demo model has no administrator override";
    const CKString windowsFile(u"C:\\override.bin");
    std::string file;
    ASSERT_EQ(plat::MapWindowsPath(windowsFile.ToU16String(), file), 0u);
    // The folder that the Windows path maps to has to exist before the workflow writes the file
    // there.
    plat::EnsureDirectory(file.substr(0, file.rfind('/')), 0755);
    Services().GetOptionFeature(Key(u"kdrv-device-admin-ovr-def"))
        .SetValue(V(u"kdrv-device-admin-ovr-def", u"admin-ovr-defaults-enabled"), true, false);
    Services().GetStringFeature(Key(u"kdrv-device-admin-ovr-def-cfg-location")).SetValue(windowsFile);
    wf.OnUiMainButton(0);
    struct stat st {};
    // lstat looks at the entry itself, so a link in that place would not be mistaken for the file
    // it points to. The permission bits must be exactly 0600.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Writing the file switches the option back to disabled, so it works once per request. This is
    // why the second half enables it and sets the location again before the next press.
    EXPECT_EQ(OptionName({u"kdrv-device-admin-ovr-def"}), u"admin-ovr-defaults-disabled");
    // The file is the container of the device defaults (and the document
    // defaults when the queue has them).
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are parsed as a container again, and namespace 2 must be there with the device
    // defaults.
    PersistentAttributes back(ByteBuffer(bytes), false, nullptr);
    AttributeBytesRawList device;
    EXPECT_TRUE(back.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(2), device));
    // A link planted where the file goes is replaced, never followed.
    const std::string target = root.Path() + "/elsewhere";
    std::ofstream(target) << "keep";
    ::unlink(file.c_str());
    // The path now leads to another file with known text. Writing through the link would overwrite
    // keep, so finding the word intact shows that the target was not touched.
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    Services().GetOptionFeature(Key(u"kdrv-device-admin-ovr-def"))
        .SetValue(V(u"kdrv-device-admin-ovr-def", u"admin-ovr-defaults-enabled"), true, false);
    Services().GetStringFeature(Key(u"kdrv-device-admin-ovr-def-cfg-location")).SetValue(windowsFile);
    wf.OnUiMainButton(0);
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

TEST(WordPaperRecord, GoldenBytes) {
    WorkflowBase::WordPaperRecord record;
    record.paperSize = 9;
    record.paperWidth = 2100;
    record.paperLength = 2970;
    record.fields = 0x1000E;
    record.processId = 0x12345678;
    // Numbers are stored least significant byte first: 2100 is 0x0834 and gives 34 08, 2970 is
    // 0x0B9A and gives 9A 0B. The fields value starts at byte 8 and the process id at byte 12, and
    // four zero bytes bring the record to 20.
    const std::vector<uint8_t> golden{9, 0, 0x34, 0x08, 0x9A, 0x0B, 0, 0, 0x0E, 0, 1, 0,
                                      0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
    EXPECT_EQ(record.Serialize().bytes(), golden);
    const WorkflowBase::WordPaperRecord back = WorkflowBase::WordPaperRecord::Parse(ByteBuffer(golden));
    EXPECT_EQ(back.paperLength, 2970);
    EXPECT_EQ(back.processId, 0x12345678u);
    // A buffer of 19 bytes is one short, so parsing gives an empty record with paper size 0 and
    // does not read the ones it contains.
    EXPECT_EQ(WorkflowBase::WordPaperRecord::Parse(ByteBuffer(19, 1)).paperSize, 0);
}

TEST_F(WorkflowFixture, WordPaperCarryOverOnlyFromThisProcess) {
    // A record is taken over when both conditions hold: it carries this process's id and is
    // exactly 20 bytes long. One byte less or more is enough to reject it.
    const struct {
        uint32_t pid;
        size_t recordSize;
        bool copied;
    } cases[] = {
        {static_cast<uint32_t>(::getpid()), 20, true},
        {static_cast<uint32_t>(::getpid()) + 1, 20, false},  // another process's record
        {static_cast<uint32_t>(::getpid()), 19, false},
        {static_cast<uint32_t>(::getpid()), 21, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.recordSize) + " " + std::to_string(c.pid));
        devmodetest::Devmode dm = devmodetest::MakeDevmode();
        KDevmode bound(dm.data(), dm.size(), false);
        KDevmode* slot = &bound;
        TraditionalWorkflow& wf = Make();
        wf.m_ppExternalDevmode = &slot;
        // The application name is the same in all four rows, so the record alone decides the
        // outcome.
        bound.SetStringAttribute(2, CKString(u"WINWORD.EXE"));
        WorkflowBase::WordPaperRecord stored;
        stored.paperSize = 10001;  // a custom size, always known
        stored.paperWidth = 1000;
        stored.paperLength = 2000;
        stored.fields = 0x1000E;
        stored.processId = c.pid;
        ByteBuffer bytes = stored.Serialize();
        // Cuts the record to 19 bytes or pads it with a zero to 21; at 20 it is unchanged.
        bytes.bytes().resize(c.recordSize);
        bound.SetAttribute(21, bytes);
        // The devmode starts with paper size 9, so a carry-over shows as a change to 10001.
        dm.view().SetWord(plat::DevModeLayout::kPaperSize, 9);
        PROPSHEETUI_INFO info;
        info.Reason = 1;  // not INIT: nothing happens
        EXPECT_EQ(wf.OnDocumentPropertySheets(&info, 0), 0);
        EXPECT_EQ(dm.view().Word(plat::DevModeLayout::kPaperSize), 9);
        info.Reason = PROPSHEETUI_REASON_INIT;
        // The qualified name calls the base class version directly and bypasses virtual dispatch,
        // unlike the call above.
        wf.WorkflowBase::OnDocumentPropertySheets(&info, 0);
        EXPECT_EQ(dm.view().Word(plat::DevModeLayout::kPaperSize), c.copied ? 10001 : 9);
        // After a carry-over the 0x10000 bit is off in the devmode, although the stored record had
        // it set in 0x1000E.
        EXPECT_EQ(dm.view().Fields() & 0x10000u, c.copied ? 0u : dm.view().Fields() & 0x10000u);
        // The new record is this process's, 20 bytes.
        const ByteBuffer* record = bound.GetAttribute(21);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->size(), 20u);
        EXPECT_EQ(WorkflowBase::WordPaperRecord::Parse(*record).processId, static_cast<uint32_t>(::getpid()));
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, NuggetRecordBuildersGolden) {
    TraditionalWorkflow& wf = Make();
    const ValueId noScale = V(u"kdrv-fit-force-to-page", u"no-scale");
    const ValueId autoScale = V(u"kdrv-fit-force-to-page", u"auto-scale");
    // A value created at run time has no number of its own, just VALUE_UNSPECIFIED, so it can be
    // told apart in storage only by its name.
    const ValueId madeHere = ValueId::CreateNewValue(F(u"kdrv-printer-name"), CKString(u"x-test"),
                                                     DataModelIds::VALUE_UNSPECIFIED);
    AttributeBytesRawList list;
    wf.AddOptionValueAttribute(list, 8, noScale);
    wf.AddOptionValueAttribute(list, 9, madeHere);  // a value of this process only: by name
    wf.AddListOfValuesAttribute(list, 10, {noScale, autoScale});
    ByteBuffer state;
    list.GetAttributeBytesRawListState(state);

    std::vector<uint8_t> golden{'A', 'B', 1, 0, 3, 0, 0, 0};
    // Appends a 32-bit number least significant byte first, so 6 becomes 6, 0, 0, 0.
    const auto i32 = [&golden](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            golden.push_back(uint8_t(v >> (8 * i)));
    };
    // The comma operator runs left to right, so the tag byte goes in ahead of the number.
    const auto feature = [&](uint32_t id) { golden.push_back(2), i32(id); };
    const auto option = [&](uint32_t value) { golden.insert(golden.end(), {2, 1, 4}), i32(value); };
    feature(8);
    option(noScale.GetValueEnum());
    feature(9);
    golden.insert(golden.end(), {2, 1, 5});
    // The length counts characters and not bytes: x-test has 6, and the loop below writes 12
    // bytes, a zero after each character.
    i32(6);
    for (char c : std::string("x-test"))
        golden.insert(golden.end(), {uint8_t(c), 0});
    feature(10);
    golden.insert(golden.end(), {11, 1, 0});
    // The list states its length, 2, and then gives each value with its index, 0 and 1, in the
    // order passed to AddListOfValuesAttribute.
    i32(2);
    golden.push_back(6), i32(0), option(noScale.GetValueEnum());
    golden.push_back(6), i32(1), option(autoScale.GetValueEnum());
    EXPECT_EQ(state.bytes(), golden);
}
