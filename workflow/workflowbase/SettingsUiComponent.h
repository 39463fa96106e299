#pragma once
// SettingsUiComponent: the separate user-interface component that runs the
// property sheets and the settings dialog for the workflow object. The
// component itself lives outside this library; the workflow creates it
// through the installed factory, initialises it for the common
// property-sheet host, runs it and reads back what the user chose.
//
// ScriptedSettingsUi is the component the host commands and the tests
// install: it records what it was given and answers as it was told.
//
// THREADING: the user-interface thread of the workflow object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/PropSheet.h"
#include "toolbox/env/Printer.h"

class DataSource;
class FeatureServices;
class ProductData;
class ProductStringLoader;

// The creation values: sheet kind 1 document settings, 2 device settings,
// 3 the settings dialog, 4 the settings property sheet.
struct SettingsUiCreation {
    ProductData* productData = nullptr;
    PrinterHandle printer = nullptr;
    int32_t kind = 0;
    int32_t pages = 0;
    int32_t variant = 0;
    int32_t style = 0;
};

struct SettingsUiSheetInit {
    void* group = nullptr;
    PfnComPropSheet callback = nullptr;
    ComPropSheetHandle sheet = nullptr;
    FeatureServices* featureServices = nullptr;
    ProductStringLoader* stringLoader = nullptr;
    void* extra = nullptr;
    bool noDevicePermission = false;
};

class SettingsUiComponent {
public:
    enum class Result { Ok, Apply, Cancel, Failed };

    virtual ~SettingsUiComponent() = default;
    // Prepares the component's pages below the group of the sheet host.
    virtual bool InitializeForPropertySheets(const SettingsUiSheetInit& init) = 0;
    // Runs the component as a dialog (display 1) or a property sheet (2).
    virtual Result Run(int32_t display, FeatureServices* featureServices, ProductStringLoader* stringLoader,
                       void* activationContext) = 0;
    // Appends the component's own data sources.
    virtual void AppendDataSources(std::vector<DataSource*>& dataSources) { (void)dataSources; }
};

using SettingsUiFactory = std::function<std::unique_ptr<SettingsUiComponent>(const SettingsUiCreation&)>;

// The factory the workflow creates components with (process-wide); an empty
// factory restores the scripted component.
void SetSettingsUiFactory(SettingsUiFactory factory);
std::unique_ptr<SettingsUiComponent> CreateSettingsUiComponentObject(const SettingsUiCreation& creation);

// What the scripted components of the process record and answer.
struct SettingsUiScript {
    SettingsUiComponent::Result answer = SettingsUiComponent::Result::Ok;
    bool initializeFails = false;
    std::vector<SettingsUiCreation> created;
    std::vector<SettingsUiSheetInit> initialised;
    std::vector<int32_t> runs;  // the display of each run
    int32_t destroyed = 0;
};
SettingsUiScript& GetSettingsUiScript();

class ScriptedSettingsUi : public SettingsUiComponent {
public:
    explicit ScriptedSettingsUi(const SettingsUiCreation& creation);
    ~ScriptedSettingsUi() override;
    bool InitializeForPropertySheets(const SettingsUiSheetInit& init) override;
    Result Run(int32_t display, FeatureServices* featureServices, ProductStringLoader* stringLoader,
               void* activationContext) override;
};
