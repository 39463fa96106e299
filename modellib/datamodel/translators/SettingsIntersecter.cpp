// Intersection of a list of a Settings instance with another list value.

#include "modellib/datamodel/translators/SettingsIntersecter.h"

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/ExecutionContext.h"

SettingsIntersecter::SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, const FeaturePolicies* policies,
                                         Settings& destination, const SettingIdWithContext& path,
                                         bool rootUnspecified, ListValue* list)
    : AttributeTranslator(std::move(filter)), m_pPolicies(policies), m_rDestination(destination),
      m_pRoot(path.Clone()), m_bRootUnspecified(rootUnspecified), m_pList(list)
{
}

SettingsIntersecter::~SettingsIntersecter() = default;

std::unique_ptr<ImportState> SettingsIntersecter::CreateImportState(std::unique_ptr<AttributeFilter> filter)
{
    if (!m_pList)
        return nullptr;
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rDestination,
                                                       GetListOfAttributesFromSettings(m_rDestination), *m_pList,
                                                       *m_pRoot, m_bRootUnspecified);
}

std::unique_ptr<SettingIdWithContext> SettingsIntersecter::GetUpdatedContextForAttribute(
    const SettingIdWithContext& parent, const AttributeId& id, bool mapCpssContext, bool)
{
    return m_rDestination.CreateChildSettingId(parent, id, mapCpssContext);
}

void SettingsIntersecter::IntersectSettings(const ListValue* other, ImportListOfValuesActionEnum action)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SETTINGS_INTERSECTOR, __FILE__,
                                                               u"SettingsIntersecter::IntersectSettings", __LINE__,
                                                               false, CKString()));
    std::unique_ptr<ImportState> base = CreateImportState(GetFilter().Clone());
    auto* state = dynamic_cast<SingleSettingsImportState*>(base.get());
    if (!state)
        return;
    IntersectList(*state, *m_pList, other, *m_pRoot, action);
    ReportImportChanges(*state);
}

bool SettingsIntersecter::IntersectList(SingleSettingsImportState& state, ListValue& destination,
                                        const ListValue* other, const SettingIdWithContext& path,
                                        ImportListOfValuesActionEnum action)
{
    bool result = false;
    for (auto it = destination.GetListValueIterator(); destination.IsIteratorNotAtEnd(*it);
         destination.AdvanceIterator(*it)) {
        if (Attribute* attribute = destination.GetAttributeAtIterator(*it))
            if (IntersectAttribute(state, *attribute, other, path, action))
                result = true;
    }
    return result;
}

bool SettingsIntersecter::IntersectAttribute(SingleSettingsImportState& state, Attribute& attribute,
                                             const ListValue* other, const SettingIdWithContext& path,
                                             ImportListOfValuesActionEnum action)
{
    AttributeValue* value = attribute.GetValuePtr();
    if (!value || (!value->IsList() && !value->IsSpecified()))
        return false;
    std::unique_ptr<SettingIdWithContext> setting =
        GetUpdatedContextForAttribute(path, attribute.GetAttributeId(), true, false);
    if (!setting)
        return false;
    const AttributeFilter& filter = state.GetFilter();
    if (!filter.IsTakeAll() && !filter.IsIncludedOnImport(*setting, value->IsList()))
        return false;

    bool candidate = false;
    if (value->IsList()) {
        ListValue& list = value->GetListValue();
        const ListValue* otherList = nullptr;
        if (other) {
            bool found = false;
            SharedPtr<ListValue> child = GetOrCreateChildAttributeList(
                const_cast<ListValue&>(*other), other->GetSize(), attribute.GetAttributeId(),
                value->GetAttributeValueType(), action, other->GetSize() == 1, found, false);
            if (found)
                otherList = child.get();
        }
        const bool listOfFeatures = PrepareToImportListOfFeatures(state, *setting, list);
        if (list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(state, *setting, list, listOfFeatures);
        if (otherList &&
            (IntersectList(state, list, otherList, *setting, action) || (!otherList->IsSpecified() && list.IsSpecified())))
            candidate = true;
        if (listOfFeatures)
            DoPostProcessingForImportOfListOfFeatures(state, *setting);
    } else {
        const Attribute* counterpart = other ? other->GetAttribute(attribute.GetAttributeId()) : nullptr;
        const AttributeValue* otherValue = counterpart ? counterpart->GetValuePtr() : nullptr;
        if (otherValue && value->IsEqual(*otherValue))
            return false;
        candidate = true;
    }
    if (!candidate)
        return false;

    // List items, lists that are no managed parents and required features stay.
    if (attribute.GetAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return true;
    const bool featureSetting = setting->GetSetting().GetAttributeIdType() == AttributeId::E_FEATURE_ID;
    if (value->IsList() &&
        (!featureSetting || !m_pPolicies || !m_pPolicies->IsManagedParent(FeatureIdWithContext(*setting))))
        return true;
    if (featureSetting && !setting->IsFeatJob() && m_pPolicies && m_pPolicies->IsRequiredFeature(*setting, false))
        return true;
    value->SetIsSpecified(false);
    if (state.PassesRecordingTest(*setting))
        state.ValueChanged().InsertSetting(*setting);
    return false;
}
