#pragma once
// DefaultValueSetterForFeatureRef: resets settings to their defaults
// through feature handles, one setting per call, skipping the job-level
// wildcard, settings the filter does not take on import, and keys that
// are not feature contexts.
//
// THREADING: the thread that owns the data model.

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/IdWithContext.h"

class FeatureServices;

class DefaultValueSetterForFeatureRef : public SettingIdWithContextOperator {
public:
    // Neither is owned.
    DefaultValueSetterForFeatureRef(FeatureServices& services, const AttributeFilter& filter) noexcept
        : m_pServices(&services), m_pFilter(&filter)
    {
    }

    using SettingIdWithContextOperator::operator();
    void operator()(const SharedPtr<SettingIdWithContext>& setting) const override;

private:
    FeatureServices* m_pServices;
    const AttributeFilter* m_pFilter;
};
