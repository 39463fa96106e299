#pragma once
// FeatureCloningHandler: makes every supported media-size option outside the
// job's own media collection (and outside fax-out-col) read its capabilities
// from media-col/kdrv-media-size-option, with its x and y dimensions from
// media-col/media-size: three capability aliases, made once per path.
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <set>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class FeatureCloningHandler : public IObserver, public DataSource {
public:
    FeatureCloningHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"FeatureCloningHandler"); }

    static bool IsFaxFeature(const FeatureIdWithContext& path);
    static bool IsNotifiedFeatureMediaSizeOption(const FeatureIdWithContext& path);
    static bool IsMasterFeature(const FeatureIdWithContext& path);
    bool IsMediaSizeSupported(const FeatureIdWithContext& path) const;
    void BeginCloning(const FeatureIdWithContext& path);
    const std::set<FeatureIdWithContext>& GetClonedFeatures() const noexcept { return m_oCloned; }

private:
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    std::set<FeatureIdWithContext> m_oCloned;
};

// The handler controller's way of making one (row 6).
std::unique_ptr<FeatureCloningHandler> CreateFeatureCloningHandler();
