#include "modellib/datamodel/DefaultValueSetterForFeatureRef.h"

#include "modellib/datamodel/FeatureServices.h"

void DefaultValueSetterForFeatureRef::operator()(const SharedPtr<SettingIdWithContext>& setting) const
{
    if (!setting)
        return;
    if (setting->GetNumberOfEntries() == 1 && setting->GetSetting().GetFeatureEnum() == DataModelIds::FEATURE_ANY)
        return;
    if (!m_pFilter->IsIncludedOnImport(*setting, false))
        return;
    const auto* feature = dynamic_cast<const FeatureIdWithContext*>(setting.get());
    if (!feature)
        return;
    m_pServices->GetFeature(*feature)->SetToDefaultValue();
}
