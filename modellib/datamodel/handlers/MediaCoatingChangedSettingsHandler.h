#pragma once
// MediaCoatingChangedSettingsHandler: keeps the sides coated, the coating
// kind, the front coating and the back coating of one media collection
// consistent whenever one of them changes in the current settings. Where no
// glossy cardstock media type is offered, it stops following front-coating
// changes.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class MediaCoatingChangedSettingsHandler : public coherence::CoherenceHandler {
public:
    MediaCoatingChangedSettingsHandler() = default;

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"MediaCoatingChangedSettingsHandler");
    }

private:
    void WorkPass(coherence::PathSet& changed);
};

// For the handler controller.
std::shared_ptr<MediaCoatingChangedSettingsHandler> CreateMediaCoatingChangedSettingsHandler();
