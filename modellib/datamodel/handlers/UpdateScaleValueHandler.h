#pragma once
// UpdateScaleValueHandler: with fit-to-page set to "auto-scale", keeps the
// scale ("kdrv-scaling-fit-to") at the effective size over the
// application's size in percent, the smaller of the width and the length
// ratio. A mixed or unknown size leaves the scale alone; an application
// size with a zero width or length gives 100.
//
// THREADING: the data model's thread, inside notification delivery.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class UpdateScaleValueHandler : public coherence::CoherenceHandler {
public:
    explicit UpdateScaleValueHandler(ApplicationFeatureServicesBase* application) : m_pApplication(application) {}

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"UpdateScaleValueHandler"); }

    // The scale of an effective size on an application size (in thousandths
    // of a millimetre): the smaller of the two rounded ratios in percent;
    // 100 when a dimension of the application size is not positive.
    static int32_t ScaleFor(int32_t effectiveWidth, int32_t effectiveLength, int32_t applicationWidth,
                            int32_t applicationLength) noexcept;

private:
    void Recompute();
    ApplicationFeatureServicesBase* m_pApplication;
};

// For the handler controller.
std::shared_ptr<UpdateScaleValueHandler> CreateUpdateScaleValueHandler(ApplicationFeatureServicesBase* application);
