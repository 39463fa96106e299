#include "modellib/datamodel/manager/SettingsValidator.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Settings.h"

using AVK = AttributeValueKinds;

SettingsValidator::SettingsValidator(const ICapabilitiesIntegrator& capabilities, const FeaturePolicies& policies,
                                     std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : m_rCapabilities(capabilities), m_rPolicies(policies), m_pFilter(std::move(filter)), m_rSettings(settings)
{
}

SettingsValidator::~SettingsValidator() = default;

uint32_t SettingsValidator::ValidateSettings(SettingsValidatorModeEnum, int32_t)
{
    SetOfSettingIds ids;
    m_rSettings.CollectSettingIds(FeatureIdWithContext(), m_rSettings.GetRootListOfAttributes(), ids);
    std::vector<SharedPtr<SettingIdWithContext>> unsupported;
    for (const SharedPtr<SettingIdWithContext>& id : ids) {
        if (id->GetLeafAttributeId().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext feature(*id);
        const AVK::AttributeValueEnum syntax = feature.GetSetting().GetUniqueSyntax();
        if (syntax != AVK::AVTE_OPTION && syntax != AVK::AVTE_INTEGER)
            continue;
        if (!m_rSettings.IsSpecified(*id))
            continue;
        if (m_pFilter && !m_pFilter->IsTakeAll() && !m_pFilter->IsIncludedOnImport(*id, false))
            continue;
        bool bad = false;
        if (m_rPolicies.IsSupportForFeatureValidated(feature) && !m_rCapabilities.IsSupported(feature, false, false))
            bad = true;
        if (!bad && m_rPolicies.AreValuesForFeatureValidated(feature)) {
            if (syntax == AVK::AVTE_OPTION) {
                std::vector<ValueId> supported;
                ValueId value;
                if (m_rCapabilities.GetOptions(feature, supported) && !supported.empty() &&
                    m_rSettings.GetOptionValue(*id, value) == Settings::E_SPECIFIED &&
                    std::find(supported.begin(), supported.end(), value) == supported.end())
                    bad = true;
            } else {
                int32_t lower = 0;
                int32_t upper = 0;
                int32_t value = 0;
                if (m_rCapabilities.GetIntegerRange(feature, lower, upper) &&
                    m_rSettings.GetIntegerValue(*id, value) == Settings::E_SPECIFIED && (value < lower || value > upper))
                    bad = true;
            }
        }
        if (bad)
            unsupported.push_back(id);
    }
    for (const SharedPtr<SettingIdWithContext>& id : unsupported)
        m_rSettings.SetIsSpecified(*id, false);
    return static_cast<uint32_t>(unsupported.size());
}
