#pragma once
// CustomSizeDimensionsDefaultHandler: when the job's default size units
// ("media-col" / "kdrv-media-size-units") change, the custom-size
// placeholder of the page-size dictionary is rebuilt for them and the
// custom width, length and units of the default settings (and, once the
// model is built, of the current settings) take its values.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class CustomSizeDimensionsDefaultHandler : public coherence::CoherenceHandler {
public:
    explicit CustomSizeDimensionsDefaultHandler(ApplicationFeatureServicesBase* application)
        : m_pApplication(application)
    {
    }

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"CustomSizeDimensionsDefaultHandler");
    }

private:
    ApplicationFeatureServicesBase* m_pApplication;
};

// For the handler controller.
std::shared_ptr<CustomSizeDimensionsDefaultHandler> CreateCustomSizeDimensionsDefaultHandler(
    ApplicationFeatureServicesBase* application);
