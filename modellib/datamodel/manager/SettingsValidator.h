#pragma once
// SettingsValidator: brings one settings instance into line with the
// capabilities of its model.
//
// Every setting that the filter takes and whose feature's capabilities are
// validated is checked: a feature that is not supported in its context
// (when its support is validated), an option outside the supported values
// and an integer outside the supported range (when its values are
// validated) become unspecified. What has no capability stored is left as
// it is. The changes are reported by the settings themselves; the caller
// brackets the validation in a mass set so that they go out together.
//
// INTERIM: the unsupported values become unspecified and nothing else;
// the validator of the translator framework (replacement values, the
// validator modes and required-feature enforcement) takes its place with
// that framework. The modes and the enforcement value are accepted and
// passed on unchanged until then.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeFilter.h"

class FeaturePolicies;
class ICapabilitiesIntegrator;
class Settings;

class SettingsValidator {
public:
    enum SettingsValidatorModeEnum : int32_t {
        E_VALIDATE_SETTINGS = 1,
        E_VALIDATE_SUPPLEMENTAL_SETTINGS = 2,
    };

    SettingsValidator(const ICapabilitiesIntegrator& capabilities, const FeaturePolicies& policies,
                      std::unique_ptr<AttributeFilter> filter, Settings& settings);
    ~SettingsValidator();
    SettingsValidator(const SettingsValidator&) = delete;
    SettingsValidator& operator=(const SettingsValidator&) = delete;

    // Answers how many settings became unspecified.
    uint32_t ValidateSettings(SettingsValidatorModeEnum mode, int32_t enforceRequiredFeatures);

private:
    const ICapabilitiesIntegrator& m_rCapabilities;
    const FeaturePolicies& m_rPolicies;
    std::unique_ptr<AttributeFilter> m_pFilter;
    Settings& m_rSettings;
};
