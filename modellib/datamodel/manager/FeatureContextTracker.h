#pragma once
// FeatureContextTracker: knows in which contexts each feature of a data
// model occurs, and in which of them it is supported. A data source of the
// model (it integrates nothing of its own).
//
// A feature is known in a context when a capability of it is stored there
// (the capabilities settings), and in the root context when the root's
// supported-features list holds it; it is supported where the capabilities
// say so. The answers are read from the capabilities when asked, so they
// follow every later change.
//
// INTERIM: the known and supported contexts only, until the feature
// handlers are built.
//
// THREADING: the thread that owns the data model.

#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/DataSource.h"

class FeatureChangeObserverManager;
class ICapabilitiesIntegrator;
class Settings;

class FeatureContextTracker : public DataSource {
public:
    explicit FeatureContextTracker(FeatureChangeObserverManager& featureChangeObserverManager);
    ~FeatureContextTracker() override;

    // The capabilities to read (the manager binds them when it creates its
    // capabilities manager); unbound, nothing is known.
    void BindCapabilities(const Settings* capabilitySettings, const ICapabilitiesIntegrator* capabilities) noexcept;

    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}

    // Fill (after emptying) the vector, in the settings' key order.
    void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) const;
    void GetAllSupportedContextsForFeature(const FeatureId& feature,
                                           std::vector<FeatureIdWithContext>& contexts) const;

private:
    FeatureChangeObserverManager& m_rFeatureChangeObserverManager;
    const Settings* m_pCapabilitySettings = nullptr;
    const ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};
