#pragma once
// CoatingCapabilitiesHandler: derives the capabilities of the sides-coated
// and coating-kind features of a media collection from its front and back
// coating capabilities.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class CoatingCapabilitiesHandler : public coherence::CoherenceHandler {
public:
    CoatingCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CoatingCapabilitiesHandler"); }

};

// For the handler controller.
std::shared_ptr<CoatingCapabilitiesHandler> CreateCoatingCapabilitiesHandler();
