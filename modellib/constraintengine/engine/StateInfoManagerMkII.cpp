/*
 * Answers state questions about a feature by normalising the asked id, looking up its FeatureInfo
 * at the host and passing the question on to it. Aliases are a separate matter: they are recorded
 * and counted here, and none of the state queries below reads them.
 */
#include "modellib/constraintengine/engine/StateInfoManagerMkII.h"

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"

// Item 0 of a list of values shares its state with the feature itself, so its leaf is dropped
// before the lookup; an item with index 1 or higher keeps its own id.
FeatureIdWithContext StateInfoManagerMkII::Normalise(const FeatureIdWithContext& feature)
{
    const AttributeId& leaf = feature.GetLeafAttributeId();
    // The type test must come first: the cast to ListOfValuesItemId is unchecked.
    if (leaf.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID &&
        static_cast<const ListOfValuesItemId&>(leaf).GetItemIndex() == 0) {
        SettingIdWithContext::ItemIdPtr item;
        std::unique_ptr<SettingIdWithContext> without = feature.GetWithoutLeafListOfValuesItemId(item);
        if (without)
            return FeatureIdWithContext(*without);
    }
    return feature;
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetFeatureInterpretedState(const FeatureIdWithContext& feature) const
{
    if (SharedPtr<FeatureInfo> state = m_host.GetFeatureInfo(Normalise(feature), false))
        return state->GetFeatureInterpretedState();
    return SharedPtr<InterpretedState>(new InterpretedState(false, CKString(), CKString()));
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetFeatureControlInterpretedState(
    const FeatureIdWithContext& feature) const
{
    if (SharedPtr<FeatureInfo> state = m_host.GetFeatureInfo(Normalise(feature), false))
        return state->GetFeatureControlInterpretedState();
    return SharedPtr<InterpretedState>(new InterpretedState(false, CKString(), CKString()));
}

void StateInfoManagerMkII::GetValueInterpretedStates(const FeatureIdWithContext& feature,
                                                     const std::vector<ValueId>& values,
                                                     std::vector<InterpretedState>& states, bool forOptionList,
                                                     CKString& infoButtonMessage, CKString& cbrButtonMessage) const
{
    SharedPtr<FeatureInfo> state = m_host.GetFeatureInfo(Normalise(feature), false);
    if (!state) {
        // One entry per asked value is appended, so the new entries line up with `values`; both
        // button messages stay as the caller passed them.
        for (size_t i = 0; i < values.size(); ++i)
            states.emplace_back(false, CKString(), CKString());
        return;
    }
    // For a kind other than E_OPTION nothing is appended, so a caller cannot count on one state
    // per value.
    if (state->GetKind() == FeatureInfo::E_OPTION)
        state->GetValueInterpretedStates(values, states, forOptionList, infoButtonMessage, cbrButtonMessage);
}

void StateInfoManagerMkII::AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                                                const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue)
{
    // Recording the same option under the same alias value again replaces the earlier alias
    // option.
    m_aliases[aliasValue][Option(feature, value)] = Option(aliasFeature, aliasValue);
}

size_t StateInfoManagerMkII::GetNumberOfAliases(const ValueId& aliasValue) const
{
    // Uses find because operator[] would insert an empty entry and is not available on a const
    // map.
    auto it = m_aliases.find(aliasValue);
    return it == m_aliases.end() ? 0 : it->second.size();
}
