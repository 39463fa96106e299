#pragma once
// EffectiveCapabilitiesHandler: wherever a media collection (or its media
// type) is supported, makes the context's effective collection
// ("kdrv-effective-col" / "media-col") supported with the size and type
// features the media collection has.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class EffectiveCapabilitiesHandler : public coherence::CoherenceHandler {
public:
    EffectiveCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"EffectiveCapabilitiesHandler"); }

};

// For the handler controller.
std::shared_ptr<EffectiveCapabilitiesHandler> CreateEffectiveCapabilitiesHandler();
