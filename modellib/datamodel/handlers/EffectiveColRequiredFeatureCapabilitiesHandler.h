#pragma once
// EffectiveColRequiredFeatureCapabilitiesHandler: carries the required flag
// of a media collection's media type and size option into the effective
// collection of the same context, and gives a required size option its
// supplemental default ("na-letter", or "ledger" for a wrap cover; "iso-a4"
// and "iso-a3" where metric paper sizes are used) with its dimensions.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class EffectiveColRequiredFeatureCapabilitiesHandler : public coherence::CoherenceHandler {
public:
    explicit EffectiveColRequiredFeatureCapabilitiesHandler(ApplicationFeatureServicesBase* application)
        : m_pApplication(application)
    {
    }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"EffectiveColRequiredFeatureCapabilitiesHandler"); }

private:
    void SetDefaultSize(ListOfFeaturesRef& defaults, const FeatureIdWithContext& sizeOption, const ValueId& size,
                        const Dimension& width, const Dimension& length);
    ApplicationFeatureServicesBase* m_pApplication;
};

// For the handler controller.
std::shared_ptr<EffectiveColRequiredFeatureCapabilitiesHandler> CreateEffectiveColRequiredFeatureCapabilitiesHandler(
    ApplicationFeatureServicesBase* application);
