// The workflow object's interface slot by slot, its window messages, the
// port watch and the shutdown check of a device-settings run.

#include <dlfcn.h>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "platform/spooler/Spooler.h"
#include "workflow/tests/WorkflowFixture.h"

using namespace workflowtest;
using namespace WorkflowTables;

extern "C" WorkflowBase* GetWorkflowObject(DataSourceProvider* provider);
extern "C" void ReleaseWorkflowObject(WorkflowBase* workflow);

namespace {

class EventRecorder : public IObserver {
public:
    void ProcessNotification(const INotification& notification, unsigned) override {
        if (const auto* event = dynamic_cast<const EventNotification*>(&notification))
            events.push_back(event->GetEventId().GetEventEnum());
    }
    std::vector<DataModelIds::EventEnum> events;
};

// Every configuration entry sets bidirectional communication off, so that
// no device is asked.
std::vector<CommonFeatureSetting> BidiOff(const CKString&, const CKString&, int32_t) {
    CommonFeatureSetting entry;
    entry.feature = F(u"kdrv-device-bidi-communication");
    entry.value = CKString(u"bidi-communication-off");
    return {entry};
}

}  // namespace

TEST_F(WorkflowFixture, ReservedSlotsAndFixedAnswers) {
    WorkflowBase* wf = GetWorkflowObject(&provider);
    ASSERT_NE(wf, nullptr);
    EXPECT_EQ(wf->Reserved06(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved07(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved08(0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved09(0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved10(0, 0, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved11(0, 0, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved62(), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved67(CKString(u"x")), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved71(), E_NOTIMPL);
    EXPECT_EQ(wf->Reserved24(), 0);
    EXPECT_EQ(wf->Reserved25(), 0);
    EXPECT_EQ(wf->DocumentEvent14(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(wf->DocumentEvent36(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(wf->GetWorkFlowType(), 1);
    EXPECT_EQ(wf->GetDocumentSettingsSource(), 0);
    EXPECT_EQ(wf->GetDataSourceProvider(), &provider);
    EXPECT_EQ(wf->GetDataSourceProviderForDataModel(), &provider);
    ByteBuffer devmode;
    EXPECT_EQ(wf->RunSettingsUi(queue, CKString(), 0, 0, 0, 0, devmode, 0, false), S_OK);
    EXPECT_EQ(wf->RunSettingsUi(queue, CKString(), 0, 0, 0, 0, devmode, 1, false), E_FAIL);
    EXPECT_EQ(wf->RunSettingsUi(queue, CKString(), 0, 0, 0, 0, devmode, 2, false), E_FAIL);
    ReleaseWorkflowObject(wf);
    ReleaseWorkflowObject(nullptr);  // nothing
}

TEST_F(WorkflowFixture, SheetsOutsideInitChangeNothing) {
    TraditionalWorkflow& wf = Make();
    PROPSHEETUI_INFO info;
    info.Reason = 2;
    EXPECT_EQ(wf.OnDocumentPropertySheets(&info, 0), 0);
    EXPECT_EQ(wf.OnDevicePropertySheets(&info, 0), 0);
    EXPECT_EQ(wf.GetDataModel(), nullptr);
    EXPECT_EQ(wf.GetUiKind(), 1);
    EXPECT_TRUE(GetSettingsUiScript().created.empty());
}

TEST_F(WorkflowFixture, MainButtonRoutesByKind) {
    // Cancel marks a device-settings run only.
    for (int32_t kind : {1, 2}) {
        TraditionalWorkflow& wf = Make();
        wf.SetUiKind(kind);
        wf.OnUiMainButton(2);
        EXPECT_EQ(wf.IsCancelled(), kind == 2) << kind;
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, WindowMessagesAndTimerOnlyInDeviceRuns) {
    TraditionalWorkflow& doc = Make();
    EXPECT_EQ(doc.HandleWindowMessage(kWmNcCreate, 0, 0), 1);
    EXPECT_FALSE(doc.IsPortTimerRunning());
    workflow.reset();

    TraditionalWorkflow& dev = Make();
    dev.SetCommonFeatureConfigLoader(BidiOff);
    PROPSHEETUI_INFO info;
    dev.OnDevicePropertySheets(&info, 0);
    ASSERT_NE(dev.GetDataModel(), nullptr);
    EXPECT_EQ(dev.GetUiKind(), 2);
    EXPECT_TRUE(dev.IsPortTimerRunning());
    EventRecorder recorder;
    Services().RegisterObserver(recorder, EventId(DataModelIds::EVENT_CAN_UPDATE_TV_TAB_NAMES), 0);
    EXPECT_EQ(dev.PumpMessages(), 1u);  // the posted 0x8009
    EXPECT_EQ(recorder.events, std::vector<DataModelIds::EventEnum>{DataModelIds::EVENT_CAN_UPDATE_TV_TAB_NAMES});
    Services().UnregisterObserver(recorder, EventId(DataModelIds::EVENT_CAN_UPDATE_TV_TAB_NAMES), 0);
    EXPECT_EQ(dev.HandleWindowMessage(kWmNcDestroy, 0, 0), 0);
    EXPECT_FALSE(dev.IsPortTimerRunning());
    // The component was made for device settings.
    ASSERT_FALSE(GetSettingsUiScript().created.empty());
    EXPECT_EQ(GetSettingsUiScript().created.back().kind, 2);
    EXPECT_EQ(GetSettingsUiScript().created.back().pages, 15);
}

TEST_F(WorkflowFixture, BidiChangeOfTheCurrentSettingsIsRemembered) {
    TraditionalWorkflow& wf = Make();
    wf.SetUiKind(2);
    ASSERT_TRUE(wf.InstantiateDatamodel(2, 0));
    const auto deliver = [&wf](DataModelIds::SettingsEnum instance) {
        NotificationBundle bundle;
        bundle.AddNotification(FeatureChangeNotification(
            SettingsInstanceId(instance),
            SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key(u"kdrv-device-bidi-communication"))),
            FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)));
        static_cast<WorkflowBase&>(wf).ProcessNotification(bundle, 0);
    };
    Services().GetOptionFeature(Key(u"kdrv-device-bidi-communication"))
        .SetValue(V(u"kdrv-device-bidi-communication", u"bidi-communication-off"), true, false);
    deliver(DataModelIds::SETTINGS_DEFAULT);  // another settings instance
    EXPECT_FALSE(wf.WasBidiOff());
    deliver(DataModelIds::SETTINGS_CURRENT);
    EXPECT_TRUE(wf.WasBidiOff());
    Services().GetOptionFeature(Key(u"kdrv-device-bidi-communication"))
        .SetValue(V(u"kdrv-device-bidi-communication", u"bidi-communication-manual"), true, false);
    deliver(DataModelIds::SETTINGS_CURRENT);
    EXPECT_FALSE(wf.WasBidiOff());
}

// ---------------------------------------------------------------- port watch

class PortWatch : public WorkflowFixture {
protected:
    void SetPort(const char16_t* port) {
        plat::PortData1 data;
        data.portName = data.hostAddress = port;
        plat::AddTcpPort(data);  // once per name
        plat::PrinterInfo info;
        ASSERT_EQ(plat::GetPrinter(queue, 2, info), plat::ERROR_SUCCESS);
        info.portName = port;
        ASSERT_EQ(plat::SetPrinter(queue, 2, &info, 0), plat::ERROR_SUCCESS);
    }
    TraditionalWorkflow& OpenDeviceSettings() {
        SetPort(u"127.0.0.77");
        TraditionalWorkflow& wf = Make();
        wf.SetCommonFeatureConfigLoader(BidiOff);
        PROPSHEETUI_INFO info;
        wf.OnDevicePropertySheets(&info, 0);
        return wf;
    }
    static void DeliverBidiChange(TraditionalWorkflow& wf) {
        NotificationBundle bundle;
        bundle.AddNotification(FeatureChangeNotification(
            SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
            SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key(u"kdrv-device-bidi-communication"))),
            FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)));
        static_cast<WorkflowBase&>(wf).ProcessNotification(bundle, 0);
    }
    void Tick(TraditionalWorkflow& wf) { wf.HandleWindowMessage(kWmTimer, TraditionalWorkflow::kPortTimerId, 0); }
};

TEST_F(PortWatch, AddressChangeRebuildsChangeBackDoesNot) {
    TraditionalWorkflow& wf = OpenDeviceSettings();
    ASSERT_EQ(wf.GetLastPrinterAddress(), u"127.0.0.77");
    Tick(wf);
    EXPECT_EQ(wf.GetPortRebuildCount(), 0);

    SetPort(u"127.0.0.78");
    SetPort(u"127.0.0.77");  // changed back before the tick
    Tick(wf);
    EXPECT_EQ(wf.GetPortRebuildCount(), 0);

    DataModelManager* before = wf.GetDataModel();
    const int32_t destroyed = GetSettingsUiScript().destroyed;
    SetPort(u"127.0.0.78");
    Tick(wf);
    EXPECT_EQ(wf.GetPortRebuildCount(), 1);
    EXPECT_EQ(wf.GetLastPrinterAddress(), u"127.0.0.78");
    EXPECT_NE(wf.GetDataModel(), nullptr);
    EXPECT_NE(wf.GetDataModel(), before);
    EXPECT_EQ(GetSettingsUiScript().destroyed, destroyed + 1);  // a new component for the new model
    EXPECT_GT(wf.GetLastAdminDevDefaultsSize(), 0u);
    Tick(wf);
    EXPECT_EQ(wf.GetPortRebuildCount(), 1);
}

TEST_F(PortWatch, OwnerWindowEnabledOnTheSecondTickAfterApply) {
    TraditionalWorkflow& wf = OpenDeviceSettings();
    wf.OnUiMainButton(1);  // Apply
    ASSERT_TRUE(wf.IsOwnerWindowDisabled());
    Tick(wf);
    EXPECT_TRUE(wf.IsOwnerWindowDisabled());
    Tick(wf);
    EXPECT_FALSE(wf.IsOwnerWindowDisabled());
    EXPECT_EQ(wf.GetPortRebuildCount(), 0);
}

TEST_F(PortWatch, ShutdownCheckByBidiSetting) {
    const struct {
        const char16_t* bidi;
        const char16_t* configuredAddress;
        bool bidiWasOff;
        int rebuilds;
    } cases[] = {
        {u"bidi-communication-auto", u"127.0.0.77", false, 0},
        {u"bidi-communication-auto", u"127.0.0.99", false, 1},
        {u"bidi-communication-manual", u"127.0.0.77", false, 0},
        {u"bidi-communication-manual", u"127.0.0.99", false, 1},
        {u"bidi-communication-off", u"127.0.0.99", false, 0},
        {u"bidi-communication-auto", u"127.0.0.77", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CKString(c.bidi).ToUtf8() + " " + CKString(c.configuredAddress).ToUtf8());
        TraditionalWorkflow& wf = OpenDeviceSettings();
        ASSERT_NE(wf.GetDataModel(), nullptr);
        // The last change the workflow saw, then the value at the end.
        const auto set = [this](const char16_t* value) {
            Services().GetOptionFeature(Key(u"kdrv-device-bidi-communication"))
                .SetValue(V(u"kdrv-device-bidi-communication", value), true, false);
        };
        set(c.bidiWasOff ? u"bidi-communication-off" : c.bidi);
        DeliverBidiChange(wf);
        set(c.bidi);
        Services().GetStringFeature(Key(u"kdrv-device-bidi-ip-address")).SetValue(CKString(c.configuredAddress));
        CKString configured;
        Services().GetStringFeature(Key(u"kdrv-device-bidi-ip-address")).GetValue(configured);
        EXPECT_EQ(configured, CKString(c.configuredAddress));
        EXPECT_EQ(OptionName({u"kdrv-device-bidi-communication"}), CKString(c.bidi));
        EXPECT_EQ(wf.WasBidiOff(), c.bidiWasOff || CKString(c.bidi) == u"bidi-communication-off");
        wf.RunShutdownCheckNow();
        EXPECT_EQ(wf.GetPortRebuildCount(), c.rebuilds);
        EXPECT_EQ(wf.GetUiKind(), 4);
        wf.RunShutdownCheckNow();  // once only
        EXPECT_EQ(wf.GetPortRebuildCount(), c.rebuilds);
        workflow.reset();
    }
}
