#pragma once
// RequiredFeatureHandler: keeps the required features of the current
// settings specified.
//
// INTERIM: starting the enforcement does nothing yet; the handler exists so
// that population starts it at its place and the feature services hand it
// out. The enforcement joins with the feature handlers.
//
// THREADING: the thread that owns the data model.

class FeatureServices;
class ICapabilitiesIntegrator;
class Settings;

class RequiredFeatureHandler {
public:
    RequiredFeatureHandler(FeatureServices& featureServices, ICapabilitiesIntegrator& capabilities,
                           Settings& currentSettings) noexcept
        : m_rFeatureServices(featureServices), m_rCapabilities(capabilities), m_rCurrentSettings(currentSettings)
    {
    }
    RequiredFeatureHandler(const RequiredFeatureHandler&) = delete;
    RequiredFeatureHandler& operator=(const RequiredFeatureHandler&) = delete;

    void StartEnforcingRequiredFeatures() noexcept { m_bEnforcing = true; }
    bool IsEnforcingRequiredFeatures() const noexcept { return m_bEnforcing; }

    FeatureServices& GetFeatureServices() const noexcept { return m_rFeatureServices; }
    ICapabilitiesIntegrator& GetCapabilities() const noexcept { return m_rCapabilities; }
    Settings& GetCurrentSettings() const noexcept { return m_rCurrentSettings; }

private:
    FeatureServices& m_rFeatureServices;
    ICapabilitiesIntegrator& m_rCapabilities;
    Settings& m_rCurrentSettings;
    bool m_bEnforcing = false;
};
