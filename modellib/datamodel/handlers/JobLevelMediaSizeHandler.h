#pragma once
// JobLevelMediaSizeHandler: keeps the application size, the effective
// (output) size and the job's own size option consistent. A new
// application size becomes the effective size unless the last output size
// is to be honoured; a new effective size becomes the job's size option
// (or leaves it unspecified when the output simply follows the
// application); a new job size option becomes the effective size. After a
// saved-settings import that does not honour the last output size, the
// effective size and its dimensions follow the application size.
//
// Its two registrations on size options are told apart by the priority of
// the delivery: 26019 (delayed) for the application size option, 26007 for
// every media collection's size option.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>
#include <optional>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class JobLevelMediaSizeHandler : public coherence::CoherenceHandler {
public:
    JobLevelMediaSizeHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"JobLevelMediaSizeHandler"); }
    // New feature services: the handles made from the ones before go.
    void UpdateCurrentSettings(FeatureServices& services) override;

private:
    // The handles of the size options the passes read and write, made from
    // the feature services when first asked (a handle is its services'
    // components and a path: one made again would be the same).
    struct Handles {
        OptionFeatureRef fit, eff, job, app, honor, last;
    };
    const Handles& GetHandles();
    void ApplicationSizeChanged();
    void AfterSavedSettingsImport();
    // The work for a delivery that changed the effective, application or
    // job size option (the job's own counts only when neither other did).
    void WorkPass(bool effChanged, bool appChanged, bool jobChanged);

    // The paths the handler reads and writes, made once.
    const FeatureIdWithContext m_oFit = coherence::Path({DataModelIds::FEATURE_KDRV_FIT_FORCE_TO_PAGE});
    const FeatureIdWithContext m_oEff = coherence::Path(
        {DataModelIds::FEATURE_KDRV_EFFECTIVE_COL, DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION});
    const FeatureIdWithContext m_oJob =
        coherence::Path({DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION});
    const FeatureIdWithContext m_oApp = coherence::Path({DataModelIds::FEATURE_KDRV_APPLICATION_COL,
                                                         DataModelIds::FEATURE_MEDIA_COL,
                                                         DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION});
    const FeatureIdWithContext m_oHonor = coherence::Path({DataModelIds::FEATURE_KDRV_HONOR_OUTPUT_SIZE});
    const FeatureIdWithContext m_oLast = coherence::Path({DataModelIds::FEATURE_KDRV_LAST_UI_APP_MEDIA_SIZE_OPTION});
    const FeatureIdWithContext m_oClientDefaultSize = coherence::Path(
        {DataModelIds::FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL, DataModelIds::FEATURE_MEDIA_COL, DataModelIds::FEATURE_MEDIA_SIZE});
    std::optional<Handles> m_oHandles;
};

// For the handler controller.
std::shared_ptr<JobLevelMediaSizeHandler> CreateJobLevelMediaSizeHandler();
