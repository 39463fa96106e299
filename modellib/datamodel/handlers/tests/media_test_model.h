#pragma once
// A small real model for the media handlers' tests: a data-model manager
// with the page-size stand-in, the media handler made as the manager makes
// it, and a device source with job and output media collections (media
// type, weight, front coating, holes, size option), the media types the
// composition tables speak of, and optional recording of the constraint
// definitions the sources add.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/env/ProductStringLoader.h"

namespace media_test {

inline FeatureIdWithContext P(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int feature : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
    return path;
}
inline ValueId V(int value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }
inline ValueId Named(int feature, const char16_t* name)
{
    return ValueId(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)), CKString(name));
}
inline std::string NameOf(const ValueId& value)
{
    if (value.GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED)
        return "unspecified";
    return value.GetValueName().ToUtf8();
}

// The manager with its protected feature-change observer manager in reach.
class TestModel : public DataModelManager {
public:
    TestModel(ProductStringLoader& loader, ApplicationFeatureServicesBase* services)
        : DataModelManager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, services, false,
                           false)
    {
    }
    FeatureChangeObserverManager& Changes() { return GetFeatureChangeObserverManagerRef(); }
};

// Keeps the constraint definitions added (no rules run).
struct RecordedConstraints {
    std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};
inline RecordedConstraints*& CurrentRecording()
{
    static RecordedConstraints* recording = nullptr;
    return recording;
}

class RecordingEngine : public DataModelConstraintEngine, public IConstraintsIntegratorMkII {
public:
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return *this; }
    void InitializeConstraintEngine() override {}
    void ClearPrevious() override {}
    IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
    void ImportXmlConstraints(const ByteBuffer&) override {}
    uint32_t GetNumberOfConstraintDefinitions() const override { return 0; }
    uint32_t GetNumberOfConstraints() const override { return 0; }
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        if (CurrentRecording())
            CurrentRecording()->definitions.push_back(definition);
    }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
};
inline std::unique_ptr<DataModelConstraintEngine> MakeRecordingEngine(FeatureServices&, FeatureChangeObserverManager&)
{
    return std::make_unique<RecordingEngine>();
}

// The device: job and output media collections.
class DeviceSource : public DataSource {
public:
    std::vector<const char16_t*> mediaTypes = {
        u"stationery", u"stationery2", u"labels", u"cardstock", u"cardstock-heavyweight", u"cardstock-glossy",
        u"stationery-heavyweight", u"cardstock-lightweight", u"labels-heavyweight", u"labels-extra-heavyweight",
        u"cardstock-heavyweight-glossy", u"cardstock-lightweight-glossy", u"stationery-pre-punched",
        u"cardstock-reloaded", u"transparency"};
    bool holes = true;
    const char16_t* jobType = u"stationery";
    const char16_t* outputType = u"stationery";
    std::function<void(SourceDataIntegratorInterfaces&)> more;
    // Further sources the model drives (the condition handlers, ...).
    std::vector<DataSource*> adds;
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) override
    {
        sources.insert(sources.end(), adds.begin(), adds.end());
        adds.clear();
    }
    // Registered for every current change of the path at feature sync.
    IObserver* watcher = nullptr;
    FeatureIdWithContext watched;

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override
    {
        if (watcher)
            observers.RegisterObserver(*watcher, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), watched,
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC_LOW);
    }

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(DataModelIds::FEATURE_MEDIA_COL), FeatureId(DataModelIds::FEATURE_KDRV_EFFECTIVE_COL)}, true);
        std::vector<FeatureId> members = {FeatureId(DataModelIds::FEATURE_MEDIA_TYPE),
                                          FeatureId(DataModelIds::FEATURE_MEDIA_WEIGHT_METRIC),
                                          FeatureId(DataModelIds::FEATURE_MEDIA_FRONT_COATING),
                                          FeatureId(DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION),
                                          FeatureId(DataModelIds::FEATURE_MEDIA_SIZE)};
        if (holes)
            members.push_back(FeatureId(DataModelIds::FEATURE_MEDIA_HOLE_COUNT));
        caps.AddListOfFeaturesSupportedCapability(P({210}), members, true);
        caps.AddListOfFeaturesSupportedCapability(P({210, 164}), std::vector<FeatureId>{FeatureId(DataModelIds::FEATURE_X_DIMENSION), FeatureId(DataModelIds::FEATURE_Y_DIMENSION)}, true);
        caps.AddListOfFeaturesSupportedCapability(P({477}), std::vector<FeatureId>{FeatureId(DataModelIds::FEATURE_MEDIA_COL)}, true);
        caps.AddListOfFeaturesSupportedCapability(P({477, 210}), std::vector<FeatureId>{FeatureId(DataModelIds::FEATURE_MEDIA_TYPE), FeatureId(DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION), FeatureId(DataModelIds::FEATURE_MEDIA_SIZE)}, true);
        caps.AddListOfFeaturesSupportedCapability(P({477, 210, 164}), std::vector<FeatureId>{FeatureId(DataModelIds::FEATURE_X_DIMENSION), FeatureId(DataModelIds::FEATURE_Y_DIMENSION)}, true);
        std::vector<ValueId> types;
        for (const char16_t* name : mediaTypes)
            types.push_back(Named(175, name));
        caps.AddOptionsCapability(P({210, 175}), types, true);
        caps.AddOptionsCapability(P({477, 210, 175}), types, true);
        caps.AddOptionsCapability(P({210, 180}), {Named(180, u"none"), Named(180, u"glossy")}, true);
        if (holes)
            caps.AddOptionsCapability(P({210, 178}), {Named(178, u"0"), Named(178, u"3")}, true);
        const std::vector<ValueId> sizes = {Named(168, u"na-letter"), Named(168, u"iso-a4")};
        caps.AddOptionsCapability(P({210, 168}), sizes, true);
        caps.AddOptionsCapability(P({477, 210, 168}), sizes, true);
        caps.AddDimensionRangeCapability(P({210, 164, 172}), Dimension(76.2, Dimension::UNITS_MMS),
                                         Dimension(320.0, Dimension::UNITS_MMS));
        caps.AddDimensionRangeCapability(P({210, 164, 173}), Dimension(127.0, Dimension::UNITS_MMS),
                                         Dimension(1200.0, Dimension::UNITS_MMS));
        ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
        defaults.GetOptionFeature(P({210, 175})).SetValue(Named(175, jobType), true, false);
        defaults.GetOptionFeature(P({477, 210, 175})).SetValue(Named(175, outputType), true, false);
        defaults.GetOptionFeature(P({210, 168})).SetValue(Named(168, u"na-letter"), true, false);
        if (more)
            more(integrator);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// A model built with the media handler and the device source.
class MediaModel {
public:
    explicit MediaModel(DeviceSource& device, bool withServices = true, RecordedConstraints* recording = nullptr,
                        const std::function<void(MediaModel&)>& prepare = nullptr)
    {
        if (withServices)
            services = std::make_unique<ApplicationFeatureServicesStandIn>(&loader);
        if (prepare)
            prepare(*this);
        model = std::make_unique<TestModel>(loader, services.get());
        handler = CreateMediaHandlerForModel(loader, *model, model->Changes(), services.get());
        CurrentRecording() = recording;
        previous = SetDataModelConstraintEngineFactory(recording ? &MakeRecordingEngine : nullptr);
        std::vector<DataSource*> sources = {handler.get(), &device};
        try {
            model->PopulateFromSourceData(sources, false);
        } catch (...) {
            SetDataModelConstraintEngineFactory(previous);
            CurrentRecording() = nullptr;
            throw;
        }
        SetDataModelConstraintEngineFactory(previous);
        CurrentRecording() = nullptr;
    }
    ~MediaModel()
    {
        model.reset();
        handler.reset();
    }

    FeatureServices& Services() { return model->GetFeatureServices(); }
    std::string Option(const FeatureIdWithContext& path)
    {
        return NameOf(Services().GetOptionFeature(path).GetValue());
    }
    void SetOption(const FeatureIdWithContext& path, int feature, const char16_t* name)
    {
        Services().GetOptionFeature(path).SetValue(Named(feature, name), true, false);
    }
    // The weight when specified, else -1.
    int Weight(const FeatureIdWithContext& collection)
    {
        IntegerFeatureRef weight = Services().GetIntegerFeature(Under(collection, 179));
        int32_t value = -1;
        if (!weight.IsSpecified() || !weight.GetValue(value))
            return -1;
        return value;
    }
    static FeatureIdWithContext Under(const FeatureIdWithContext& base, int feature)
    {
        FeatureIdWithContext path(base);
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
        return path;
    }

    ProductStringLoader loader;
    std::unique_ptr<ApplicationFeatureServicesStandIn> services;
    std::unique_ptr<TestModel> model;
    std::unique_ptr<MediaHandler> handler;
    DataModelConstraintEngineFactory previous = nullptr;
};

}  // namespace media_test
