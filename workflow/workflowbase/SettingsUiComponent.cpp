/*
 * Creates the settings user interface through a replaceable process-wide factory and falls back to
 * a scripted component that needs no window. The scripted component logs its creation,
 * initialisation, runs and destruction in one shared script object, and takes its answers from
 * there.
 */
#include "workflow/workflowbase/SettingsUiComponent.h"

namespace {

SettingsUiFactory& Factory() {
    // Built on first use, so it exists however early a factory is installed.
    static SettingsUiFactory factory;
    return factory;
}

}  // namespace

void SetSettingsUiFactory(SettingsUiFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<SettingsUiComponent> CreateSettingsUiComponentObject(const SettingsUiCreation& creation) {
    if (Factory())
        return Factory()(creation);
    return std::make_unique<ScriptedSettingsUi>(creation);
}

SettingsUiScript& GetSettingsUiScript() {
    // One script serves all scripted components, so records add up across them.
    static SettingsUiScript script;
    return script;
}

ScriptedSettingsUi::ScriptedSettingsUi(const SettingsUiCreation& creation) {
    GetSettingsUiScript().created.push_back(creation);
}

ScriptedSettingsUi::~ScriptedSettingsUi() { ++GetSettingsUiScript().destroyed; }

bool ScriptedSettingsUi::InitializeForPropertySheets(const SettingsUiSheetInit& init) {
    GetSettingsUiScript().initialised.push_back(init);
    return !GetSettingsUiScript().initializeFails;
}

SettingsUiComponent::Result ScriptedSettingsUi::Run(int32_t display, FeatureServices*, ProductStringLoader*, void*) {
    GetSettingsUiScript().runs.push_back(display);
    return GetSettingsUiScript().answer;
}
