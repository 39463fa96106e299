/*
 * Drives a queue's workflow from the command line: the options are checked, the queue is opened,
 * the wrapper loads the library, and a data model is built in one of three ways, by property
 * sheets, from the administrator's defaults or directly. What the model holds is then printed, and
 * only after that is a button pressed or the port changed, since both act on the sheets opened
 * earlier. The provider, the sheet and the queue handle stay in scope until the last of these
 * steps. A KovraException thrown while the workflow runs becomes a message and exit code 1.
 */
#include "host/Workflow.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "complugins/DataSourceProvider.h"
#include "complugins/WorkflowObject.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "workflow/WorkflowBase.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host workflow [QUEUE] [--mode 1|2|3] [--level 0-3] [--admin-defaults]\n"
    "                     [--button ok|apply|cancel --ui doc|dev] [--port ADDRESS]\n"
    "Loads the queue's workflow library through the plug-in core's loader, builds\n"
    "the queue's data model through it and shows the data sources in their order\n"
    "(kind, name), the workflow's features with their values, the bidirectional\n"
    "decision and the state of the cached data-model records (nuggets).\n"
    "  QUEUE             the queue (default: the demo queue)\n"
    "  --mode N          data-model mode: 1 document, 2 device, 3 both (default 3)\n"
    "  --level N         0 none, 1 device capabilities only, 2 full, 3 full with the\n"
    "                    user interface (default 3)\n"
    "  --admin-defaults  load the administrator's document defaults (\"AdminDocDefaults\")\n"
    "  --button B        press OK, Apply or Cancel in the property sheets (run by the\n"
    "                    scripted user-interface component) and show what was written\n"
    "  --ui doc|dev      the sheets --button presses in (default doc)\n"
    "  --port ADDRESS    open the device settings, move the queue to a TCP/IP port of\n"
    "                    that address and let the port watch react; the queue's port\n"
    "                    is restored afterwards (the device at ADDRESS may be asked)\n"
    "exit codes: 0 done; 1 unknown queue, or the workflow library could not be\n"
    "  loaded (the reason is shown); 2 bad arguments\n";

enum { kMode = 1, kLevel, kAdmin, kButton, kUi, kPort };

int Fail(const std::string& message) {
    std::fprintf(stderr, "host workflow: %s\n", message.c_str());
    return 1;
}

// The plug-in core's data sources are not part of the host: none.
class HostProvider : public DataSourceProvider {
public:
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&) override {}
};

// Names the object's own class when DataSource has virtual functions, since typeid then looks at
// the object and not at the pointer's type. source must not be null. The demangled text is
// allocated with malloc, hence std::free as the deleter; if demangling fails, the mangled name is
// shown instead.
std::string TypeName(const DataSource* source) {
    int status = 0;
    const char* mangled = typeid(*source).name();
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

std::string KindName(int32_t kind) {
    switch (kind) {
    case WorkflowBase::kDeviceInterfaceSourceKind:
        return "device";
    case WorkflowBase::kUiComponentSourceKind:
        return "ui";
    case WorkflowBase::kWorkflowSourceKind:
        return "workflow";
    default:
        return std::to_string(kind);
    }
}

// The bounds test comes before the array access, so a level outside 0 to 3 gets a text of its own.
// The position of a name is its level: 2 is WF_DM_FULLBLOWN.
const char* LevelName(int32_t level) {
    static const char* const kNames[] = {"WF_DM_NONE", "WF_DM_DEVICECAPABILITIESONLY", "WF_DM_FULLBLOWN",
                                         "WF_DM_FULLBLOWN_WITH_UI"};
    return level >= 0 && level <= 3 ? kNames[level] : "UNKNOWN!";
}

FeatureIdWithContext Key(const char16_t* name) { return FeatureIdWithContext(FeatureId(CKString(name))); }

// The workflow's features, each as "name=value" (option, string, boolean or
// integer as the feature is); unsupported ones are left out.
void PrintFeatures(FeatureServices& services) {
    // The tag picks the getter for a feature, so a new row needs the tag that fits how the
    // services hold that feature.
    enum Type { kOpt, kStr, kBool };
    const struct {
        const char16_t* name;
        Type type;
    } features[] = {
        {u"kdrv-operating-system", kOpt}, {u"kdrv-driver-pdl", kOpt}, {u"kdrv-driver-renderer", kOpt},
        {u"kdrv-basekit", kOpt}, {u"kdrv-inbox", kOpt}, {u"kdrv-colorcapability", kOpt},
        {u"kdrv-printer-name", kOpt}, {u"creator-name-attributes", kOpt}, {u"creator-version-attributes", kStr},
        {u"kdrv-ui-ok-or-apply-result", kOpt}, {u"kdrv-device-bidi-communication", kOpt},
        {u"kdrv-device-bidi-ip-address", kStr}, {u"kdrv-language", kOpt}, {u"kdrv-wcs-supported", kBool},
        {u"kdrv-fit-force-to-page", kOpt}, {u"kdrv-color-output-correction", kOpt}, {u"kdrv-orientation", kOpt},
        {u"kdrv-intelligent-rotation", kOpt}, {u"kdrv-subsequent-rotation", kOpt}, {u"kdrv-sizes-to-rotate", kOpt},
    };
    std::printf("features:\n");
    for (const auto& f : features) {
        const FeatureIdWithContext key = Key(f.name);
        if (!services.IsFeatureSupported(key, true))
            continue;
        std::string value;
        if (f.type == kOpt) {
            value = services.GetOptionFeature(key).GetValue().GetValueName().ToUtf8();
        } else if (f.type == kStr) {
            CKString text;
            services.GetStringFeature(key).GetValue(text);
            value = text.ToUtf8();
        } else {
            bool flag = false;
            services.GetBooleanFeature(key).GetValue(flag);
            value = flag ? "true" : "false";
        }
        std::printf("  %s=%s\n", CKString(f.name).ToUtf8().c_str(), value.c_str());
    }
}

// The sheet host of the emulation: hands out one group, records the result.
intptr_t SheetHost(ComPropSheetHandle, uint32_t function, intptr_t, intptr_t lParam2) {
    if (function == CPSFUNC_SET_RESULT)
        std::printf("sheet result: %ld\n", static_cast<long>(lParam2));
    // A nonzero answer to the insert call serves as the group's handle; every other function,
    // setting the result included, gets 0.
    return function == CPSFUNC_INSERT_PSUIPAGEW ? 1 : 0;
}

// Port name and host address are the same text when a port is added. The queue's level 2 record is
// read, only its port name is changed and the record is written back, so the other settings go
// back as they were read. False means that reading or writing the record failed.
bool SetQueuePort(plat::PrinterHandle handle, const std::u16string& port, bool addTcpPort) {
    if (addTcpPort) {
        plat::PortData1 data;
        data.portName = data.hostAddress = port;
        plat::AddTcpPort(data);  // an existing port stays as it is
    }
    plat::PrinterInfo info;
    if (plat::GetPrinter(handle, 2, info) != plat::ERROR_SUCCESS)
        return false;
    info.portName = port;
    return plat::SetPrinter(handle, 2, &info, 0) == plat::ERROR_SUCCESS;
}

// Takes exactly one digit. With bounds 1 and 3, "2" gives 2, while "4", "02" and an empty text
// give -1; a missing option gives the fallback. The comparison with '0' + high works only for
// bounds from 0 to 9, and -1 can stand for an error because no valid value is negative.
int ParseNumber(const std::string* text, int low, int high, int fallback) {
    if (!text)
        return fallback;
    if (text->size() != 1 || (*text)[0] < '0' + low || (*text)[0] > '0' + high)
        return -1;
    return (*text)[0] - '0';
}

}  // namespace

int RunWorkflowCommand(int argc, char** argv) {
    CommandLine line;
    const std::initializer_list<Option> options = {
        {kMode, "mode", 0, "a mode (1, 2 or 3)"},     {kLevel, "level", 0, "a level (0 to 3)"},
        {kAdmin, "admin-defaults", 0, nullptr},       {kButton, "button", 0, "ok, apply or cancel"},
        {kUi, "ui", 0, "doc or dev"},                 {kPort, "port", 0, "an address"},
    };
    if (const int rc = ParseCommandLine("workflow", argc, argv, options, kUsage, line, 1); rc >= 0)
        return rc;
    const int mode = ParseNumber(line.Last(kMode), 1, 3, 3);
    if (mode < 0)
        return UsageFault("workflow", "--mode takes 1, 2 or 3, not \"" + *line.Last(kMode) + "\"", kUsage);
    const int level = ParseNumber(line.Last(kLevel), 0, 3, 3);
    if (level < 0)
        return UsageFault("workflow", "--level takes 0 to 3, not \"" + *line.Last(kLevel) + "\"", kUsage);
    // -1 stands for no button; 0, 1 and 2 are both the number handed to the workflow and the index
    // into the printed button names.
    int button = -1;
    if (const std::string* b = line.Last(kButton)) {
        button = *b == "ok" ? 0 : *b == "apply" ? 1 : *b == "cancel" ? 2 : -1;
        if (button < 0)
            return UsageFault("workflow", "--button takes ok, apply or cancel, not \"" + *b + "\"", kUsage);
    }
    int uiKind = 1;
    if (const std::string* ui = line.Last(kUi)) {
        if (*ui != "doc" && *ui != "dev")
            return UsageFault("workflow", "--ui takes doc or dev, not \"" + *ui + "\"", kUsage);
        if (button < 0)
            return UsageFault("workflow", "--ui goes with --button", kUsage);
        uiKind = *ui == "dev" ? 2 : 1;
    }
    if (line.Has(kPort) && button >= 0)
        return UsageFault("workflow", "--port and --button exclude each other", kUsage);
    if (line.Has(kPort) && line.Last(kPort)->empty())
        return UsageFault("workflow", "--port needs an address", kUsage);

    const std::u16string queue =
        line.operands.empty() ? std::u16string(kDemoQueueName) : plat::Utf8ToUtf16(line.operands[0]);
    // handle is only borrowed from this object, which stays in scope to the end of the function,
    // so no close call follows.
    const OpenedQueue opened(queue);
    const plat::PrinterHandle handle = opened.get();
    if (!handle)
        return Fail("unknown queue \"" + plat::Utf16ToUtf8(queue) + "\"");

    try {
        // Declared ahead of the wrapper, which is given its address: locals are destroyed in
        // reverse order, so the provider outlives the wrapper.
        HostProvider provider;
        WorkflowObject wrapper;
        if (!wrapper.LoadWorkflowForPrinter(handle))
            return Fail("the workflow library of \"" + plat::Utf16ToUtf8(queue) +
                        "\" could not be loaded (the queue's \"KWorkflowDLL\" or its driver's files name none that "
                        "loads)");
        wrapper.SetDataSourceProviderPtr(&provider);
        WorkflowBase& wf = *wrapper.GetWorkflowPtr();
        std::printf("queue:      %s\n", plat::Utf16ToUtf8(queue).c_str());
        std::printf("workflow:   type %d\n", wf.GetWorkFlowType());

        PROPSHEETUI_INFO sheet;
        sheet.pfnComPropSheet = &SheetHost;
        plat::PrinterInfo before;
        const bool portRun = line.Has(kPort);
        // What the run really used, for the report and for GetDataSources. The property sheets
        // take neither --mode nor --level: with --button ok --ui dev --mode 1 the report says mode
        // 2, level WF_DM_FULLBLOWN_WITH_UI.
        int32_t runMode = mode, runLevel = level;
        if (button >= 0 || portRun) {
            // The property sheets build the model themselves: document
            // settings (1, 3), device settings (2, 3).
            if (uiKind == 2 || portRun) {
                wf.OnDevicePropertySheets(&sheet, 0);
                runMode = 2;
            } else {
                wf.OnDocumentPropertySheets(&sheet, 0);
                runMode = 1;
            }
            runLevel = 3;
        } else if (line.Has(kAdmin)) {
            // Here level goes before mode, the reverse of InstantiateDatamodel; both are plain
            // int, so the compiler would not notice a swap.
            wrapper.LoadSettingsInitializeDataModelAndWriteDevmode(nullptr, level, mode, true, false);
        } else {
            wrapper.InstantiateDatamodel(mode, level);
        }
        if (!wf.GetDataModel())
            return Fail("the workflow built no data model");
        std::printf("data model: mode %d, level %s\n", runMode, LevelName(runLevel));
        // Any flag other than 0 counts as on. For the community names just their presence is
        // shown, and one of the two is enough.
        const int32_t bidi = wf.GetLastBidiFlag();
        std::printf("bidi:       %s (flag %d)%s\n", bidi == 0 ? "off" : "on", bidi,
                    wf.GetReadCommunityName().IsEmpty() && wf.GetWriteCommunityName().IsEmpty()
                        ? ""
                        : ", SNMP community names (set)");
        std::vector<std::pair<int32_t, DataSource*>> sources;
        wf.GetDataSources(sources, runLevel);
        std::printf("data sources:\n");
        for (const auto& [kind, source] : sources)
            std::printf("  %-9s %s\n", KindName(kind).c_str(), TypeName(source).c_str());
        FeatureServices& services = wf.GetDataModel()->GetFeatureServices();
        // Printed before any button press, so kdrv-ui-ok-or-apply-result shows its earlier value
        // here; it is read again after the press.
        PrintFeatures(services);
        const int32_t nuggets = wf.GetInfoNuggetCacheState(handle);
        std::printf("nuggets:    %s\n", nuggets == 1 ? "valid" : nuggets == 0 ? "stale" : "none");

        if (button >= 0) {
            static const char* const kButtons[] = {"OK", "Apply", "Cancel"};
            std::printf("button:     %s in %s settings\n", kButtons[button], uiKind == 2 ? "device" : "document");
            wf.OnUiMainButton(button);
            // Device settings are judged by the size of the admin defaults written, document
            // settings by the result feature. Cancel in the document sheets adds no result line
            // here.
            if (uiKind == 2) {
                if (wf.GetLastAdminDevDefaultsSize() > 0)
                    std::printf("AdminDevDefaults: %zu bytes\n", wf.GetLastAdminDevDefaultsSize());
                else
                    std::printf("AdminDevDefaults: not written\n");
            } else if (button != 2) {
                const std::string result =
                    services.GetOptionFeature(Key(u"kdrv-ui-ok-or-apply-result")).GetValue().GetValueName().ToUtf8();
                // The common prefix is cut from the value: kdrv-ui-ok-or-apply-x would show as x,
                // and a value without the prefix is shown whole.
                const std::string prefix = "kdrv-ui-ok-or-apply-";
                std::printf("devmode:    %s (%zu bytes of settings)\n",
                            result.compare(0, prefix.size(), prefix) == 0 ? result.substr(prefix.size()).c_str()
                                                                          : result.c_str(),
                            wf.GetLastDevmodeSettingsSize());
            }
        }
        if (portRun) {
            // The record from before the move is needed twice, for the old port in the report and
            // for putting the queue back, so it must be read before SetQueuePort runs.
            if (plat::GetPrinter(handle, 2, before) != plat::ERROR_SUCCESS)
                return Fail("the queue's port can't be read");
            const std::u16string address = plat::Utf8ToUtf16(*line.Last(kPort));
            if (!SetQueuePort(handle, address, true))
                return Fail("the queue can't be moved to a port of \"" + *line.Last(kPort) + "\"");
            // The count is taken before the tick and compared after the pump. If it was 2 and is 3
            // afterwards, the model was rebuilt; an equal count prints "no change seen".
            const int32_t rebuilds = wf.GetPortRebuildCount();
            wf.PostMessage(0x113, 1, 0);  // the port timer's tick
            // A posted message waits until it is pumped, so without this call the comparison below
            // would come before any reaction to the tick.
            wf.PumpMessages();
            std::printf("port:       %s -> %s: %s\n", plat::Utf16ToUtf8(before.portName).c_str(),
                        line.Last(kPort)->c_str(),
                        wf.GetPortRebuildCount() > rebuilds ? "data model rebuilt for the new device"
                                                            : "no change seen");
            if (wf.GetLastAdminDevDefaultsSize() > 0)
                std::printf("AdminDevDefaults: %zu bytes\n", wf.GetLastAdminDevDefaultsSize());
            // The old port existed before this run, so none is added; only the name in the queue's
            // record is set back.
            SetQueuePort(handle, before.portName, false);
        }
    } catch (const KovraException& e) {
        return Fail(std::string("the workflow failed: ") + e.what());
    }
    return 0;
}

}  // namespace host
