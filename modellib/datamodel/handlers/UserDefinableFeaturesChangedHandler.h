#pragma once
// UserDefinableFeaturesChangedHandler: lets "kdrv-media-or-media-key-name"
// take user-defined values wherever "media" does.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class UserDefinableFeaturesChangedHandler : public coherence::CoherenceHandler {
public:
    UserDefinableFeaturesChangedHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"UserDefinableFeaturesChangedHandler"); }

};

// For the handler controller.
std::shared_ptr<UserDefinableFeaturesChangedHandler> CreateUserDefinableFeaturesChangedHandler();
