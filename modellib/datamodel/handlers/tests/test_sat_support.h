/*
 * Runs data sources against a real DataModelManager whose constraint engine merely records. A test
 * fills the two callbacks of DeviceSource; Populate then drops the previous model, empties the
 * rule list, builds a new manager and hands it the device followed by the handlers, so that these
 * meet the capabilities the device reported. SetUp installs the factory for RecordingEngine, whose
 * definitions end up in the shared list RecordedRules, and TearDown destroys the model before it
 * puts the earlier factory back. Services and Caps read the current model and therefore need a
 * Populate first.
 */
#pragma once
// A data model built the way the manager builds one, with a device source
// that integrates a small capability set first and the handlers under test
// behind it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductStringLoader.h"

namespace sat {

using namespace DataModelIds;

// A plain cast: the number is not checked against the enumerators.
inline tagFeatureEnum Fe(int n) { return static_cast<tagFeatureEnum>(n); }
inline tagValueEnum Va(int n) { return static_cast<tagValueEnum>(n); }
// Outermost feature first: Path({210, 168}) is feature 168 inside 210, and an empty list gives the
// root.
inline FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(Fe(f)));
    return path;
}

// Integrates what the test gives it (the device's capabilities and defaults).
class DeviceSource : public DataSource {
public:
    std::function<void(SourceDataIntegratorInterfaces&)> integrate;
    std::function<void(FeatureServices&)> update;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        // An unset callback is skipped, since calling an empty std::function throws.
        if (integrate)
            integrate(integrator);
    }
    void UpdateCurrentSettings(FeatureServices& services) override
    {
        if (update)
            update(services);
    }
};

// Adds the features to the supported features of the root.
inline void SupportAtRoot(ICapabilitiesIntegrator& caps, std::initializer_list<int> features)
{
    std::vector<FeatureId> list;
    for (int f : features)
        list.emplace_back(Fe(f));
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), list, true);
}

inline void Options(ICapabilitiesIntegrator& caps, const FeatureIdWithContext& path, std::initializer_list<int> values)
{
    std::vector<ValueId> list;
    for (int v : values)
        list.emplace_back(Va(v));
    caps.AddOptionsCapability(path, list, false);
}

// Gives the options as plain numbers in the order GetOptions returns them, so the comparisons in
// the tests depend on that order.
inline std::vector<int> OptionsOf(const ICapabilitiesIntegrator& caps, const FeatureIdWithContext& path)
{
    std::vector<ValueId> values;
    caps.GetOptions(path, values);
    std::vector<int> out;
    for (const ValueId& v : values)
        out.push_back(v.GetValueEnum());
    return out;
}

// Keeps the definitions the handlers add (the model's engine is not
// connected in these tests: the rules are checked as definitions).
inline std::vector<SharedPtr<ConstraintMkIIDefinition>>& RecordedRules()
{
    // One list for the whole test program, shared through the inline function; the fixture empties
    // it between tests and between models.
    static std::vector<SharedPtr<ConstraintMkIIDefinition>> rules;
    return rules;
}
class RecordingEngine : public DataModelConstraintEngine, public IConstraintsIntegratorMkII {
public:
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return *this; }
    void InitializeConstraintEngine() override {}
    void ClearPrevious() override {}
    IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
    void ImportXmlConstraints(const ByteBuffer&) override {}
    uint32_t GetNumberOfConstraintDefinitions() const override { return uint32_t(RecordedRules().size()); }
    uint32_t GetNumberOfConstraints() const override { return 0; }
    // The shared pointer keeps a definition after the model that added it is gone, until the list
    // is cleared.
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override { RecordedRules().push_back(d); }
    // Removals are ignored, so a rule that a handler takes back still counts.
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
};
inline std::unique_ptr<DataModelConstraintEngine> MakeRecordingEngine(FeatureServices&, FeatureChangeObserverManager&)
{
    return std::make_unique<RecordingEngine>();
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordedRules().clear();
        m_previousFactory = SetDataModelConstraintEngineFactory(&MakeRecordingEngine);
    }
    void TearDown() override
    {
        // Needed here: model is declared before loader and device, so left to the destructor it
        // would go after the loader and the source it was given.
        model.reset();
        SetDataModelConstraintEngineFactory(m_previousFactory);
        RecordedRules().clear();
    }
    DataModelConstraintEngineFactory m_previousFactory = nullptr;
    std::unique_ptr<DataModelManager> model;
    ProductStringLoader loader;
    DeviceSource device;

    void Populate(std::vector<DataSource*> handlers)
    {
        // The old model goes before the new one is made, so the two do not exist side by side and
        // the cleared list fills with rules of the new one.
        model.reset();
        RecordedRules().clear();
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device};
        sources.insert(sources.end(), handlers.begin(), handlers.end());
        model->PopulateFromSourceData(sources, false);
    }
    FeatureServices& Services() { return model->GetFeatureServices(); }
    ICapabilitiesIntegrator& Caps() { return model->GetCapabilitiesIntegrator(); }
};

}  // namespace sat
