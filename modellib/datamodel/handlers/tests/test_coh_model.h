/*
 * Builds a complete data model in memory from a scripted device and a chosen set of handlers, so
 * that tests can write a setting and read back what the handlers made of it. Model makes the
 * services, then the data-model manager, then the handlers, and populates the manager from the
 * handlers followed by the DeviceSource. Population calls back into the device source, which
 * declares its features and options, so its switches and hooks must be set before a Model is made
 * from it. Afterwards tests work through the path-based helpers of Model. The caller owns the
 * device source and keeps it alive longer than the Model.
 */
#pragma once
// A small real model for the media coherence handlers' tests: a data-model
// manager with the page-size stand-in, the handlers under test as data
// sources, and a device source whose media collections (job, effective,
// application, a cover and the named-paper editing collection) carry the
// media name, coating and size features.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductStringLoader.h"

namespace coh_test {

using namespace coherence;

// Turns a value into text that a test can compare. An unspecified value becomes the word
// unspecified, which no size listed here uses, so it can't be taken for a real option name.
inline std::string NameOf(const ValueId& value)
{
    // Tested first, so that the name is read only from a value that has one.
    if (IsUnspecified(value))
        return "unspecified";
    return value.GetValueName().ToUtf8();
}

class TestModel : public DataModelManager {
public:
    TestModel(ProductStringLoader& loader, ApplicationFeatureServicesBase* services)
        : DataModelManager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, services, false,
                           false)
    {
    }
};

// The media collections of the device: every context X below gets
// X/media-col with its members; the job level also has the name features.
class DeviceSource : public DataSource {
public:
    // Read during integration: false leaves cardstock-glossy out of the media types, so a test can
    // have a device without a glossy variant of cardstock.
    bool glossyCardstock = true;
    // Size options offered alike at the job level and in the effective and application
    // collections. A size missing here, such as iso-a5, lets a test choose one the device didn't
    // list.
    std::vector<const char16_t*> jobSizes = {u"na-letter", u"iso-a4", u"Mixed_Sizes", u"KovraCustom"};
    // Runs at the end of integration, after the standard features and options are declared, so a
    // test can add further collections on top of them.
    std::function<void(SourceDataIntegratorInterfaces&)> more;
    // Current settings the device brings while the model is built.
    std::function<void(FeatureServices&)> onCurrent;
    // Filled by integration, so they hold usable ids only once a Model has been populated from
    // this source.
    ValueId mediaA, mediaB, keyA;

    // Declares the media collection under x. The short form has media type, size option and size;
    // the full form adds the key, description, color, weight and coating features. In both, the
    // size has an x and a y dimension.
    static void Members(ICapabilitiesIntegrator& caps, const FeatureIdWithContext& x, bool full)
    {
        // For the empty context this is the job's own media collection; for a cover it is the one
        // inside the cover.
        const FeatureIdWithContext mc = Under(x, {FEATURE_MEDIA_COL});
        std::vector<FeatureId> members = {Feat(FEATURE_MEDIA_TYPE), Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                                          Feat(FEATURE_MEDIA_SIZE)};
        if (full)
            for (int f : {FEATURE_MEDIA_KEY, FEATURE_MEDIA_DESCRIPTION, FEATURE_MEDIA_COLOR, FEATURE_MEDIA_WEIGHT_METRIC,
                          FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_KDRV_MEDIA_COATING, FEATURE_MEDIA_FRONT_COATING,
                          FEATURE_MEDIA_BACK_COATING})
                members.push_back(Feat(f));
        caps.AddListOfFeaturesSupportedCapability(mc, members, true);
        caps.AddListOfFeaturesSupportedCapability(Under(mc, {FEATURE_MEDIA_SIZE}),
                                                  std::vector<FeatureId>{Feat(FEATURE_X_DIMENSION),
                                                                         Feat(FEATURE_Y_DIMENSION)},
                                                  true);
    }

    // Declares each parent's feature list before the features beneath it, then the options of
    // single features. Features without an options call here are known to the model but get no
    // value list from this source.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (int f : {FEATURE_MEDIA_COL, FEATURE_MEDIA, FEATURE_KDRV_USE_MEDIA_BY_NAME, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME,
                      FEATURE_KDRV_EFFECTIVE_COL, FEATURE_KDRV_APPLICATION_COL, FEATURE_KDRV_FIT_FORCE_TO_PAGE,
                      FEATURE_KDRV_SCALING_FIT_TO, FEATURE_KDRV_HONOR_OUTPUT_SIZE,
                      FEATURE_KDRV_LAST_UI_APP_MEDIA_SIZE_OPTION, FEATURE_COVER_FRONT,
                      FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL})
            root.push_back(Feat(f));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        Members(caps, FeatureIdWithContext(), true);
        // The job's effective and application collections hold just a media collection in its
        // short form, so they have no coating or key features.
        for (int x : {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_KDRV_APPLICATION_COL}) {
            caps.AddListOfFeaturesSupportedCapability(Path({x}), std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL)}, true);
            Members(caps, Path({x}), false);
        }
        // The cover and the named-paper collection repeat the job's layout one level down, each
        // with an effective collection of its own. Unlike the job's, that inner effective
        // collection gets the full member set.
        for (int x : {FEATURE_COVER_FRONT, FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL}) {
            caps.AddListOfFeaturesSupportedCapability(
                Path({x}),
                std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL), Feat(FEATURE_MEDIA),
                                       Feat(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME), Feat(FEATURE_KDRV_EFFECTIVE_COL)},
                true);
            Members(caps, Path({x}), true);
            caps.AddListOfFeaturesSupportedCapability(Path({x, FEATURE_KDRV_EFFECTIVE_COL}),
                                                      std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL)}, true);
            Members(caps, Path({x, FEATURE_KDRV_EFFECTIVE_COL}), true);
        }
        mediaA = caps.GetValueIdForStringValue(Feat(FEATURE_MEDIA), CKString(u"plain-white-a"));
        mediaB = caps.GetValueIdForStringValue(Feat(FEATURE_MEDIA), CKString(u"plain-white-b"));
        keyA = caps.GetValueIdForStringValue(Feat(FEATURE_MEDIA_KEY), CKString(u"key-a"));
        caps.AddOptionsCapability(Path({FEATURE_MEDIA}), {mediaA, mediaB}, true);
        caps.AddOptionsCapability(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}), {keyA}, true);
        std::vector<ValueId> types = {Val(FEATURE_MEDIA_TYPE, u"stationery"), Val(FEATURE_MEDIA_TYPE, u"cardstock")};
        if (glossyCardstock)
            types.push_back(Val(FEATURE_MEDIA_TYPE, u"cardstock-glossy"));
        // Media types are listed for the job and its effective collection, not for the
        // application, cover or named-paper collections.
        for (const FeatureIdWithContext& x : {FeatureIdWithContext(), Path({FEATURE_KDRV_EFFECTIVE_COL})})
            caps.AddOptionsCapability(Under(x, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), types, true);
        caps.AddOptionsCapability(Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIDES_COATED}),
                                  {Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"uncoated"),
                                   Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"one-sided"),
                                   Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"two-sided")},
                                  true);
        caps.AddOptionsCapability(Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_COATING}),
                                  {Val(FEATURE_KDRV_MEDIA_COATING, u"glossy")}, true);
        for (int f : {FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING})
            caps.AddOptionsCapability(Path({FEATURE_MEDIA_COL, f}), {Val(f, u"none"), Val(f, u"glossy")}, true);
        std::vector<ValueId> sizes;
        for (const char16_t* s : jobSizes)
            sizes.push_back(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, s));
        // Zero stands for the job level, where the path starts at the media collection itself; the
        // other two values are put in front of it as the enclosing collection.
        for (int x : {0, static_cast<int>(FEATURE_KDRV_EFFECTIVE_COL), static_cast<int>(FEATURE_KDRV_APPLICATION_COL)})
            caps.AddOptionsCapability(x ? Path({x, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION})
                                        : Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                                      sizes, true);
        caps.AddOptionsCapability(Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE}),
                                  {Val(FEATURE_KDRV_FIT_FORCE_TO_PAGE, u"auto-scale")}, true);
        caps.AddIntegerRangeCapability(Path({FEATURE_KDRV_SCALING_FIT_TO}), 25, 400);
        // Calling an empty std::function throws, so the hook is tested first; the same holds for
        // onCurrent.
        if (more)
            more(integrator);
    }
    void UpdateCurrentSettings(FeatureServices& services) override
    {
        if (onCurrent)
            onCurrent(services);
    }
};

// The model with the handlers (sources in front of the device).
class Model {
public:
    Model(DeviceSource& device, const std::function<std::vector<std::shared_ptr<DataSource>>(
                                    ApplicationFeatureServicesBase*)>& makeHandlers,
          std::unique_ptr<ApplicationFeatureServicesStandIn> application = nullptr)
    {
        services = application ? std::move(application) : std::make_unique<ApplicationFeatureServicesStandIn>(&loader);
        model = std::make_unique<TestModel>(loader, services.get());
        handlers = makeHandlers(services.get());
        // The manager takes raw pointers; the handlers member holds the shared references that
        // keep the handlers alive behind them.
        std::vector<DataSource*> sources;
        for (const auto& h : handlers)
            sources.push_back(h.get());
        sources.push_back(&device);
        model->PopulateFromSourceData(sources, false);
    }
    // The manager goes first, while the handlers and services it was given by pointer still exist.
    // Relying on member order alone would destroy the handlers before it.
    ~Model()
    {
        model.reset();
        handlers.clear();
    }

    FeatureServices& Fs() { return model->GetFeatureServices(); }
    std::string Option(const FeatureIdWithContext& path) { return NameOf(Fs().GetOptionFeature(path).GetValue()); }
    bool Specified(const FeatureIdWithContext& path) { return Fs().GetFeature(path)->IsSpecified(); }
    // The value is built for the last feature of the path, so one call serves size options, fit
    // and any other option feature.
    void Set(const FeatureIdWithContext& path, const char16_t* name)
    {
        Fs().GetOptionFeature(path).SetValue(Val(Leaf(path), name), true, false);
    }

    // Declared before the services and the model, which are given it, so it is destroyed after
    // them.
    ProductStringLoader loader;
    std::unique_ptr<ApplicationFeatureServicesStandIn> services;
    std::unique_ptr<TestModel> model;
    std::vector<std::shared_ptr<DataSource>> handlers;
};

}  // namespace coh_test
