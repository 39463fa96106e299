#pragma once
// ProcessPageSizeChangeHandler: keeps the size option
// ("kdrv-media-size-option") and the dimensions ("media-size" /
// "x-dimension", "y-dimension") of every media collection in step: a new
// size option brings its dictionary dimensions, new dimensions bring the
// dictionary size that has them (the size option kept when it names one of
// several matches, else the exact match, else the best match for the
// media type), and a context that can no longer be described by one size
// becomes "Mixed_Sizes" (when the size option is required) or unspecified.
// A dictionary size first chosen that the job's size option does not yet
// offer becomes a listed option (a transient size, type 25007).
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>
#include <optional>
#include <vector>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class ProcessPageSizeChangeHandler : public coherence::CoherenceHandler {
public:
    // The application feature services may be null: then no size is known
    // and only the unsettled cases act.
    explicit ProcessPageSizeChangeHandler(ApplicationFeatureServicesBase* application) : m_pApplication(application) {}

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"ProcessPageSizeChangeHandler"); }
    // New feature services: the handles made from the ones before go.
    void UpdateCurrentSettings(FeatureServices& services) override;

private:
    // The handles of one collection's size option, size and dimensions,
    // made from the feature services when first used (a handle is its
    // services' components and a path: one made again would be the same).
    struct SizeHandles {
        FeatureIdWithContext ms;
        OptionFeatureRef opt;
        ListOfFeaturesRef list;
        std::optional<DimensionFeatureRef> x, y;
    };
    // The collections' handles are kept for up to this many collections.
    static constexpr size_t kMaxKeptCollections = 16;
    SizeHandles& HandlesFor(const FeatureIdWithContext& msPath, const FeatureIdWithContext& optPath,
                            std::unique_ptr<SizeHandles>& unkept);
    void SizeStep(const FeatureIdWithContext& changed, const FeatureIdWithContext& mediaSize,
                  const FeatureIdWithContext& sizeOption);
    ApplicationFeatureServicesBase* m_pApplication;
    // The job's size option, whose listed options a transient size joins.
    const FeatureIdWithContext m_oJobSizeOption =
        coherence::Path({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION});
    // Each entry has its own block: a step that a step's writes start keeps
    // the outer step's entry in place when it adds one.
    std::vector<std::unique_ptr<SizeHandles>> m_vHandles;
};

// For the handler controller.
std::shared_ptr<ProcessPageSizeChangeHandler> CreateProcessPageSizeChangeHandler(
    ApplicationFeatureServicesBase* application);
