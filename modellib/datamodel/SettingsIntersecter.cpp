// Intersection of a list of a Settings instance with another list value.

#include "modellib/datamodel/SettingsIntersecter.h"

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/ExecutionContext.h"

SettingsIntersecter::SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, const FeaturePolicies* policies,
                                         Settings& destination, const SettingIdWithContext& path,
                                         bool /*rootUnspecified*/, ListValue* list)
    : m_pFilter(std::move(filter)), m_pPolicies(policies), m_rDestination(destination), m_pRoot(path.Clone()),
      m_pList(list)
{
}

SettingsIntersecter::~SettingsIntersecter() = default;

void SettingsIntersecter::IntersectSettings(const ListValue* other, AttributeTranslator::ImportListOfValuesActionEnum)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SETTINGS_INTERSECTOR, __FILE__,
                                                               u"SettingsIntersecter::IntersectSettings", __LINE__,
                                                               false, CKString()));
    if (!m_pList)
        return;
    SetOfSettingIds changed;
    IntersectList(*m_pList, other, *m_pRoot, changed);
    m_rDestination.ReportValuesChanged(changed);
}

bool SettingsIntersecter::IntersectList(ListValue& destination, const ListValue* other,
                                        const SettingIdWithContext& path, SetOfSettingIds& changed)
{
    bool result = false;
    for (auto it = destination.GetListValueIterator(); destination.IsIteratorNotAtEnd(*it);
         destination.AdvanceIterator(*it)) {
        if (IntersectAttribute(*destination.GetAttributeAtIterator(*it), other, path, changed))
            result = true;
    }
    return result;
}

bool SettingsIntersecter::IntersectAttribute(Attribute& attribute, const ListValue* other,
                                             const SettingIdWithContext& path, SetOfSettingIds& changed)
{
    AttributeValue* value = attribute.GetValuePtr();
    if (!value || (!value->IsList() && !value->IsSpecified()))
        return false;
    std::unique_ptr<SettingIdWithContext> setting =
        m_rDestination.CreateChildSettingId(path, attribute.GetAttributeId(), false);
    if (!setting)
        return false;
    if (m_pFilter && !m_pFilter->IsTakeAll() && !m_pFilter->IsIncludedOnImport(*setting, value->IsList()))
        return false;

    const Attribute* counterpart = other ? other->GetAttribute(attribute.GetAttributeId()) : nullptr;
    const AttributeValue* otherValue = counterpart ? counterpart->GetValuePtr() : nullptr;
    bool candidate = false;
    if (value->IsList()) {
        if (otherValue && otherValue->IsList()) {
            const ListValue& otherList = otherValue->GetListValue();
            if (IntersectList(value->GetListValue(), &otherList, *setting, changed) ||
                (!otherList.IsSpecified() && value->IsSpecified()))
                candidate = true;
        }
    } else {
        if (otherValue && value->IsEqual(*otherValue))
            return false;
        candidate = true;
    }
    if (!candidate)
        return false;

    if (attribute.GetAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return true;
    const bool featureSetting = setting->GetAttributeIdType() == AttributeId::E_FEATURE_ID;
    if (value->IsList() &&
        (!featureSetting || !m_pPolicies || !m_pPolicies->IsManagedParent(FeatureIdWithContext(*setting))))
        return true;
    if (featureSetting && !setting->IsFeatJob() && m_pPolicies &&
        m_pPolicies->IsRequiredFeature(FeatureIdWithContext(*setting), false))
        return true;
    value->SetIsSpecified(false);
    changed.InsertSetting(*setting);
    return false;
}
