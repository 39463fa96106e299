#pragma once
// MediaNameChangedSettingsHandler: keeps a context's media name ("media"),
// media collection ("media-col"), media key, the use-media-by-name switch
// and the combined name feature "kdrv-media-or-media-key-name" consistent
// whenever one of them changes in the current settings.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class MediaNameChangedSettingsHandler : public coherence::CoherenceHandler {
public:
    MediaNameChangedSettingsHandler() = default;

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaNameChangedSettingsHandler"); }

private:
    // firstGroupByNameSupported: the by-name support answer of the first
    // group, when the caller has it.
    void WorkPass(coherence::PathSet& changed, const bool* firstGroupByNameSupported);
    // The pass when the name of one group is all that changed.
    void NameOnlyPass(const FeatureIdWithContext& pathN, bool byNameSupported);
    bool m_bMediaSupported = false;
};

// For the handler controller.
std::shared_ptr<MediaNameChangedSettingsHandler> CreateMediaNameChangedSettingsHandler();
