/*
 * Builds read-only snapshots of one feature's capabilities by querying the policies, the
 * capabilities integrator and, when given, the state info manager inside the constructors. The
 * base constructor runs first and stores the feature stripped of its CPSS context settings; the
 * derived constructors then query with that stored feature, not with the argument they received.
 * Later getters read only the copied members, so they never go back to those sources. Indexed
 * getters check their index and throw, while the range getters that take no index rely on the list
 * the constructor leaves non-empty.
 */
#include "modellib/datamodel/CapabilityViews.h"

#include <algorithm>
#include <limits>

#include "toolbox/core/KovraException.h"

// The flags are computed from *m_pFeature, so m_pFeature must stay declared before them in the
// class: members are initialised in declaration order, whatever the order written here.
CapabilitiesNode::CapabilitiesNode(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                                   const ICapabilitiesIntegrator&, const IStateInfoManager* stateInfo)
    : m_pFeature(feature.GetFeatureWithoutCpssContextSettings()),
      m_bRequired(policies.IsRequiredFeature(*m_pFeature, true)),
      m_bReadOnly(policies.IsReadOnlyFeature(*m_pFeature, false)),
      m_bUnknownFeature(policies.IsUnknownFeature(*m_pFeature)),
      m_bStateOnlyFeature(policies.IsStateOnlyFeature(*m_pFeature)),
      m_oInterpretedState(false, CKString(), CKString()),
      m_oUnspecifiedInterpretedState(false, CKString(), CKString())
{
    // Without a manager, or when it returns a null pointer, each state keeps the default set in
    // the initialiser list. The two lookups are independent, so one may be filled and the other
    // not.
    if (stateInfo) {
        if (SharedPtr<InterpretedState> state = stateInfo->GetFeatureInterpretedState(*m_pFeature))
            m_oInterpretedState = *state;
        if (SharedPtr<InterpretedState> state = stateInfo->GetFeatureControlInterpretedState(*m_pFeature))
            m_oUnspecifiedInterpretedState = *state;
    }
}

// ---------------------------------------------------------------------------

OptionCapability::OptionCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                                   const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo),
      m_bSupportsUserDefinedValues(capabilities.IsFeatureUserDefinableInParent(GetFeatureIdWithContextRef(), true))
{
    const FeatureIdWithContext& own = GetFeatureIdWithContextRef();
    std::vector<ValueId> values;
    capabilities.GetOptions(own, values);

    // States are asked for only when the feature's unique syntax is AVTE_OPTION. Otherwise each
    // value gets the same default state and both combined button messages stay as
    // default-constructed.
    if (stateInfo && own.GetFeatureId().GetUniqueSyntax() == AttributeValueKinds::AVTE_OPTION) {
        std::vector<InterpretedState> states;
        stateInfo->GetValueInterpretedStates(own, values, states, true, m_sCombinedInfoBtnMsg, m_sCombinedCbrBtnMsg);
        // Values and states pair by position, and stopping at the shorter list keeps both indexes
        // in bounds: 5 values with 3 states give 3 options.
        const size_t n = std::min(values.size(), states.size());
        m_vOptions.reserve(n);
        for (size_t i = 0; i < n; ++i)
            m_vOptions.emplace_back(values[i], states[i]);
    } else {
        const InterpretedState enabled(false, CKString(), CKString());
        m_vOptions.reserve(values.size());
        for (const ValueId& value : values)
            m_vOptions.emplace_back(value, enabled);
    }
}

const OptionWithState& OptionCapability::GetOptionWithState(unsigned index) const
{
    // The index is unsigned, so a negative int passed by a caller converts to a huge number and
    // throws too; with no options, every index throws.
    if (index >= m_vOptions.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_vOptions[index];
}

bool OptionCapability::ValueIsSupported(const ValueId& value) const
{
    // Compares value enums alone, by linear search, so an empty list gives false.
    for (const OptionWithState& option : m_vOptions)
        if (option.GetValueId().GetValueEnum() == value.GetValueEnum())
            return true;
    return false;
}

// ---------------------------------------------------------------------------

RangeCapability::RangeCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                                 const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo)
{
    capabilities.GetListOfRanges(GetFeatureIdWithContextRef(), m_vRanges, nullptr);
    if (m_vRanges.empty()) {
        // The bounds start at the full int32_t limits, so a bound that GetIntegerRange does not
        // write stays unlimited. Adding this one entry is what lets the getters below call front()
        // without a check.
        int32_t lower = std::numeric_limits<int32_t>::min();
        int32_t upper = std::numeric_limits<int32_t>::max();
        capabilities.GetIntegerRange(GetFeatureIdWithContextRef(), lower, upper);
        m_vRanges.emplace_back(lower, upper);
    }
}

RangeOfInteger RangeCapability::GetRangeValueByIndex(unsigned index) const
{
    if (index >= m_vRanges.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_vRanges[index];
}

void RangeCapability::GetRangeValues(int32_t& lower, int32_t& upper) const
{
    lower = m_vRanges.front().GetLowerBound();
    upper = m_vRanges.front().GetUpperBound();
}

void RangeCapability::GetDimensionRangeValues(Dimension& lower, Dimension& upper) const
{
    // The integer bounds are taken as thousandths of a millimetre, so a bound of 25400 becomes
    // 25.4 mm.
    lower = ThousandthsOfMillimetres(m_vRanges.front().GetLowerBound());
    upper = ThousandthsOfMillimetres(m_vRanges.front().GetUpperBound());
}

void RangeCapability::GetDimensionRangeValuesByIndex(Dimension& lower, Dimension& upper, unsigned index) const
{
    // Checked before either output is written, so both keep their old values when this throws.
    if (index >= m_vRanges.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    lower = ThousandthsOfMillimetres(m_vRanges[index].GetLowerBound());
    upper = ThousandthsOfMillimetres(m_vRanges[index].GetUpperBound());
}

RangeOfInteger RangeCapability::GetLargestAndSmallestRangeValues() const
{
    // Starting from the first range, not from zero, keeps the result right when all bounds lie on
    // one side of zero. The result is a hull that hides gaps: 1..5 and 10..20 give 1..20, although
    // 7 is in neither.
    int32_t lower = m_vRanges.front().GetLowerBound();
    int32_t upper = m_vRanges.front().GetUpperBound();
    for (const RangeOfInteger& range : m_vRanges) {
        lower = std::min(lower, range.GetLowerBound());
        upper = std::max(upper, range.GetUpperBound());
    }
    return RangeOfInteger(lower, upper);
}

// ---------------------------------------------------------------------------

RangeOfDimensionCapability::RangeOfDimensionCapability(const FeatureIdWithContext& feature,
                                                       const FeaturePolicies& policies,
                                                       const ICapabilitiesIntegrator& capabilities,
                                                       const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo)
{
    capabilities.GetDimensionRange(GetFeatureIdWithContextRef(), m_oLower, m_oUpper);
}

ResolutionCapability::ResolutionCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                                           const ICapabilitiesIntegrator& capabilities,
                                           const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo)
{
    capabilities.GetResolutions(GetFeatureIdWithContextRef(), m_vResolutions, nullptr);
}

Resolution ResolutionCapability::GetResolutionByIndex(unsigned index) const
{
    if (index >= m_vResolutions.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_vResolutions[index];
}

StringCapability::StringCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                                   const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo)
{
    m_sSupportedCharacters = capabilities.GetSupportedCharacters(GetFeatureIdWithContextRef(), nullptr);
    // The members go in holding 0 and 1024 from their declarations, which remain wherever the call
    // writes nothing.
    capabilities.GetIntegerRange(GetFeatureIdWithContextRef(), m_iMinCharacters, m_iMaxCharacters);
}
