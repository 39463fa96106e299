#pragma once
// EffectiveMediaTypeHandler: derives media-type values from other media
// capabilities (ordered stock, pre-printed and letterhead stationery,
// recycled stationery), copies media-type options and defaults into the
// effective collection, and keeps "stationery2" out of effective ones.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class EffectiveMediaTypeHandler : public coherence::CoherenceHandler {
public:
    EffectiveMediaTypeHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"EffectiveMediaTypeHandler"); }

};

// For the handler controller.
std::shared_ptr<EffectiveMediaTypeHandler> CreateEffectiveMediaTypeHandler();
