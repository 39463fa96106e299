#pragma once
// ImageOverlayHandler: connects the user interface's choice of a stored
// image overlay (kdrv-ui-image-overlay-name) with the job ticket's overlay
// collection (image-overlay) and the device's overlay database
// (image-overlay-database): the stored names are offered once, a chosen
// overlay is copied into the collection (blended, with its stored type) and
// sets the job's tray to automatic and its effective media type to
// unspecified, the two names stay equal, and a tray or media type chosen
// afterwards clears the overlay.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;

class ImageOverlayHandler : public DataSource, public IObserver {
public:
    ImageOverlayHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
    void Dump(bool) const override {}
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"ImageOverlayHandler"); }

    bool AreNamesOffered() const noexcept { return m_bOffered; }

private:
    void OfferOverlayNames();
    void ApplyChosenOverlay(const FeatureIdWithContext& parent);
    void MirrorOverlayName(const FeatureIdWithContext& overlay);
    void CheckTrayAndMedia(const FeatureIdWithContext& changed);
    bool IsOverlaySupported() const;

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    bool m_bOffered = false;
};

std::unique_ptr<ImageOverlayHandler> CreateImageOverlayHandler();
