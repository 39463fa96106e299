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

private:
    void SizeStep(const FeatureIdWithContext& changed, const FeatureIdWithContext& mediaSize,
                  const FeatureIdWithContext& sizeOption);
    ApplicationFeatureServicesBase* m_pApplication;
    // The job's size option, whose listed options a transient size joins.
    const FeatureIdWithContext m_oJobSizeOption =
        coherence::Path({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION});
};

// For the handler controller.
std::shared_ptr<ProcessPageSizeChangeHandler> CreateProcessPageSizeChangeHandler(
    ApplicationFeatureServicesBase* application);
