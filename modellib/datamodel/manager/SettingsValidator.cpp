/*
 * Checks the specified option and integer settings of one settings instance against the
 * capabilities and unsets those that fail. The work runs in three passes: collect the keys of all
 * plain feature settings, test each against filter, policies and capabilities, then unset the
 * failures. Keeping the passes apart means that the tree is not changed while it is being walked.
 */
#include "modellib/datamodel/manager/SettingsValidator.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/Settings.h"

using AVK = AttributeValueKinds;

SettingsValidator::SettingsValidator(const ICapabilitiesIntegrator& capabilities, const FeaturePolicies& policies,
                                     std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : m_rCapabilities(capabilities), m_rPolicies(policies), m_pFilter(std::move(filter)), m_rSettings(settings)
{
}

SettingsValidator::~SettingsValidator() = default;

namespace {

// The feature settings of a collection and of the collections inside it, by
// the keys of the tree itself (the store's child keys may map a member into
// another context).
void CollectFeatureSettings(const ListValue& list, const FeatureIdWithContext& parent,
                            std::vector<FeatureIdWithContext>& out)
{
    // A list value of another kind holds no feature settings to descend into and adds nothing.
    if (list.GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES)
        return;
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* attribute = list.GetAttributeAtIterator(*it);
        if (!attribute || attribute->GetAttributeId().GetAttributeIdType() != AttributeId::E_FEATURE_ID ||
            !attribute->GetValuePtr())
            continue;
        // The key is the parent's key plus this feature, so a member B of collection A is
        // collected as A, B. Collection A itself is not added.
        FeatureIdWithContext key(parent, static_cast<const FeatureId&>(attribute->GetAttributeId()));
        const AttributeValue& value = attribute->GetValue();
        if (value.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES)
            CollectFeatureSettings(value.GetListValue(), key, out);
        else
            out.push_back(std::move(key));
    }
}

}  // namespace

uint32_t SettingsValidator::ValidateSettings(SettingsValidatorModeEnum, int32_t)
{
    std::vector<FeatureIdWithContext> features;
    CollectFeatureSettings(m_rSettings.GetRootListOfAttributes(), FeatureIdWithContext(), features);
    std::vector<FeatureIdWithContext> unsupported;
    for (const FeatureIdWithContext& feature : features) {
        // Only these two syntaxes have a check below; settings of other syntaxes keep their
        // values.
        const AVK::AttributeValueEnum syntax = feature.GetSetting().GetUniqueSyntax();
        if (syntax != AVK::AVTE_OPTION && syntax != AVK::AVTE_INTEGER)
            continue;
        // A missing filter and a take-all filter both let every setting through.
        if (m_pFilter && !m_pFilter->IsTakeAll() && !m_pFilter->IsIncludedOnImport(feature, false))
            continue;
        bool bad = false;
        if (syntax == AVK::AVTE_OPTION) {
            ValueId value;
            // A setting that is not specified has nothing to unset, and skipping it keeps it out
            // of the returned count.
            if (m_rSettings.GetOptionValue(feature, value) != Settings::E_SPECIFIED)
                continue;
            if (m_rPolicies.IsSupportForFeatureValidated(feature) &&
                !m_rCapabilities.IsSupported(feature, false, false))
                bad = true;
            std::vector<ValueId> supported;
            // The value is judged only when a non-empty list of options is available. With A and B
            // supported, C fails; with an empty list, C stays.
            if (!bad && m_rPolicies.AreValuesForFeatureValidated(feature) &&
                m_rCapabilities.GetOptions(feature, supported) && !supported.empty() &&
                std::find(supported.begin(), supported.end(), value) == supported.end())
                bad = true;
        } else {
            int32_t value = 0;
            if (m_rSettings.GetIntegerValue(feature, value) != Settings::E_SPECIFIED)
                continue;
            if (m_rPolicies.IsSupportForFeatureValidated(feature) &&
                !m_rCapabilities.IsSupported(feature, false, false))
                bad = true;
            int32_t lower = 0;
            int32_t upper = 0;
            // Both bounds belong to the range: for 1 to 10, the values 1 and 10 pass while 0 and
            // 11 fail.
            if (!bad && m_rPolicies.AreValuesForFeatureValidated(feature) &&
                m_rCapabilities.GetIntegerRange(feature, lower, upper) && (value < lower || value > upper))
                bad = true;
        }
        if (bad)
            unsupported.push_back(feature);
    }
    // Unsetting waits until all checks are done, so each check reads the settings as they were at
    // the start.
    for (const FeatureIdWithContext& feature : unsupported)
        m_rSettings.SetIsSpecified(feature, false);
    return static_cast<uint32_t>(unsupported.size());
}
