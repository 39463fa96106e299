#include "modellib/constraintengine/engine/OptionFeatureInfo.h"

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace FeatureInfoCodes;
using AVK = AttributeValueKinds;

namespace {

const ValueId kUnspecified(DataModelIds::VALUE_UNSPECIFIED);

ValueId IdOf(const AttributeValue* value)
{
    if (!value || value->GetAttributeValueType() != AVK::AVTE_OPTION || !value->IsSpecified())
        return kUnspecified;
    const auto* option = static_cast<const OptionValue*>(value);
    if (option->GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return kUnspecified;
    return option->GetValueIdValueStaticCast();
}

bool IsStateMet(int32_t state)
{
    return state == kConditionMet || state == kConditionMetSettled || state == kConditionMetAtJobLevel;
}

}  // namespace

// ---- OptionBaseFeatureInfo --------------------------------------------------------------

OptionBaseFeatureInfo::SupportedValueMap& OptionBaseFeatureInfo::BuildSupportedValueStates()
{
    if (!m_supportedValues) {
        auto map = std::make_unique<SupportedValueMap>();
        for (const ValueId& v : GetHost().GetSupportedOptions(GetFeatureIdWithContext()))
            map->emplace(v, OptionValueState{v, {}});
        if (!HostSaysFeatureRequired())
            map->emplace(kUnspecified, OptionValueState{kUnspecified, {}});
        m_supportedValues = std::move(map);
    }
    return *m_supportedValues;
}

void OptionBaseFeatureInfo::ReplaceSupportedValues(std::unique_ptr<SupportedValueMap> values)
{
    m_supportedValues = std::move(values);
    NoteCapabilityChange();
}

bool OptionBaseFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& value)
{
    if (!value)
        return !IsRequired();
    if (value->GetAttributeValueType() != AVK::AVTE_OPTION)
        return false;
    const ValueId id = IdOf(value.get());
    if (GetSupportedValueStates().count(id))
        return true;
    if (id == kUnspecified)
        return !IsRequired();
    if (id.IsDynamicallyGeneratedAttributeId())
        return IsUserDefinable();
    return false;
}

void OptionBaseFeatureInfo::ResetCapabilityStates()
{
    m_valueLevelBy.clear();
    m_supportedValues.reset();
    NoteCapabilityChange();
    m_preferredValues.clear();
    m_lightlyDisabledValues.clear();
    FeatureInfo::ResetCapabilityStates();
}

bool OptionBaseFeatureInfo::IsValueDisabled(const ValueId& value)
{
    SupportedValueMap& map = GetSupportedValueStates();
    auto it = map.find(value);
    return it != map.end() && !it->second.disabledBy.empty();
}

bool OptionBaseFeatureInfo::UpdateValueDisabling(int32_t state, const ConstraintMkII* constraint, const ValSet& values,
                                                 int32_t includeOrExclude, bool light)
{
    bool changed = false;
    const bool add = IsStateMet(state);
    if (add)
        m_valueLevelBy.insert(constraint);
    for (auto& [id, entry] : GetSupportedValueStates()) {
        const bool named = values.Contains(id) == (includeOrExclude == kSetInclude);
        if (!named)
            continue;
        if (light) {
            if (add) {
                changed |= m_lightlyDisabledValues[id].insert(constraint).second;
            } else {
                auto it = m_lightlyDisabledValues.find(id);
                if (it != m_lightlyDisabledValues.end()) {
                    changed |= it->second.erase(constraint) != 0;
                    if (it->second.empty())
                        m_lightlyDisabledValues.erase(it);
                }
            }
            if (id == kUnspecified) {
                if (add)
                    AddUnspecifiedLightRestriction(constraint);
                else
                    RemoveUnspecifiedLightRestriction(constraint);
            }
        } else {
            if (add)
                changed |= AddOrRemove(entry.disabledBy, constraint, true, 0);
            else
                changed |= AddOrRemove(entry.disabledBy, constraint, false, 0);
            if (id == kUnspecified) {
                if (add)
                    AddUnspecifiedRestriction(constraint);
                else
                    RemoveUnspecifiedRestriction(constraint);
            }
        }
    }
    if (changed)
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    return changed;
}

void OptionBaseFeatureInfo::UpdateDisablingConstraint(int32_t state, const ConstraintMkII* constraint,
                                                      const ValSet& values, int32_t includeOrExclude)
{
    if (!constraint)
        return;
    if (constraint->GetDisableBehavior() != 20) {
        FeatureInfo::UpdateDisablingConstraint(state, constraint, values, includeOrExclude);
        return;
    }
    if (!ParticipatesInTarget(constraint))
        return;
    UpdateValueDisabling(state, constraint, values, includeOrExclude, false);
}

void OptionBaseFeatureInfo::RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet)
{
    if (!MayRemoveConstraintEffects(constraint, onlyWhenTriggerNotMet))
        return;
    if (!m_valueLevelBy.erase(constraint)) {
        FeatureInfo::RemoveConstraintEffects(constraint, onlyWhenTriggerNotMet);
        return;
    }
    bool changed = false;
    if (m_supportedValues)
        for (auto& [id, entry] : *m_supportedValues)
            changed |= entry.disabledBy.erase(constraint) != 0;
    if (changed)
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    changed = false;
    for (auto it = m_lightlyDisabledValues.begin(); it != m_lightlyDisabledValues.end();) {
        changed |= it->second.erase(constraint) != 0;
        it = it->second.empty() ? m_lightlyDisabledValues.erase(it) : std::next(it);
    }
    if (changed)
        PostChange(DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
    for (auto it = m_preferredValues.begin(); it != m_preferredValues.end();) {
        it->second.erase(constraint);
        it = it->second.empty() ? m_preferredValues.erase(it) : std::next(it);
    }
    RemoveUnspecifiedPreference(constraint);
    FeatureInfo::RemoveConstraintEffects(constraint, onlyWhenTriggerNotMet);
}

bool OptionBaseFeatureInfo::CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                      const ConditionOptions&)
{
    const ValueId id = IdOf(testValue.get());
    SupportedValueMap& map = GetSupportedValueStates();
    if (comparison == kNotEqualTo) {
        if (IsUserDefinable())
            return true;
        if (map.empty())
            return false;
        return !(map.size() == 1 && map.begin()->first == id);
    }
    if (id == kUnspecified)
        return !IsRequired();
    return map.count(id) != 0;
}

bool OptionBaseFeatureInfo::CanValSetSatisfyComparison(int32_t comparison, const ValSet& values)
{
    SupportedValueMap& map = GetSupportedValueStates();
    if (comparison == kNotEqualTo) {
        if (IsUserDefinable())
            return true;
        if (!IsRequired() && !values.Contains(kUnspecified))
            return true;
        for (const auto& entry : map)
            if (!values.Contains(entry.first))
                return true;
        return false;
    }
    if (comparison == kEqualTo) {
        if (values.Contains(kUnspecified) && !IsRequired())
            return true;
        for (const ValueId& v : values.GetValues())
            if (map.count(v))
                return true;
        return false;
    }
    return false;
}

bool OptionBaseFeatureInfo::AreAllValuesUnavailable(const ValSet& values, int32_t includeOrExclude)
{
    SupportedValueMap& map = GetSupportedValueStates();
    const auto lightlyOnlyHere = [this](const ValueId& v) {
        auto it = m_lightlyDisabledValues.find(v);
        if (it == m_lightlyDisabledValues.end())
            return false;
        // Lightly disabled, and the light map also names another value.
        for (const auto& e : m_lightlyDisabledValues)
            if (e.first != v)
                return true;
        return false;
    };
    if (includeOrExclude == kSetInclude) {
        for (const ValueId& v : values.GetValues()) {
            auto it = map.find(v);
            if (it != map.end() && it->second.disabledBy.empty() && !lightlyOnlyHere(v))
                return false;
        }
        return true;
    }
    for (const auto& [id, entry] : map) {
        if (values.Contains(id) || !entry.disabledBy.empty())
            continue;
        if (!m_lightlyDisabledValues.count(id))
            return false;
    }
    return true;
}

bool OptionBaseFeatureInfo::AreAnyValuesSupported(const ValSet& values)
{
    SupportedValueMap& map = GetSupportedValueStates();
    for (const ValueId& v : values.GetValues()) {
        if (map.count(v))
            return true;
        if (v.IsDynamicallyGeneratedAttributeId() && IsUserDefinable())
            return true;
    }
    return false;
}

bool OptionBaseFeatureInfo::CoversSupportedValues(const ValSet& values)
{
    SupportedValueMap& map = GetSupportedValueStates();
    if (IsUserDefinable()) {
        SharedPtr<AttributeValue> current = GetCurrentValue();
        if (current && IdOf(current.get()).IsDynamicallyGeneratedAttributeId())
            return false;
    }
    for (const auto& entry : map)
        if (!values.Contains(entry.first))
            return false;
    return true;
}

bool OptionBaseFeatureInfo::CoversSupportedValues(const ValueId* value)
{
    SupportedValueMap& map = GetSupportedValueStates();
    if (IsUserDefinable()) {
        SharedPtr<AttributeValue> current = GetCurrentValue();
        if (current && IdOf(current.get()).IsDynamicallyGeneratedAttributeId())
            return false;
    }
    if (map.empty())
        return true;
    // Membership as the set tests it: by the order of values.
    const ValueId& only = map.begin()->first;
    return value && map.size() == 1 && !(only < *value) && !(*value < only);
}

// ---- OptionFeatureInfo ------------------------------------------------------------------------

OptionFeatureInfo::OptionFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
    : OptionBaseFeatureInfo(E_OPTION, feature, engine)
{
}

ValueId OptionFeatureInfo::GetCurrentValueId()
{
    return CurrentValueId();
}

const ValueId& OptionFeatureInfo::CurrentValueId()
{
    if (!m_currentValueId) {
        SharedPtr<AttributeValue> current = GetCurrentValue();
        ValueId id = current && current->IsSpecified() ? IdOf(current.get()) : kUnspecified;
        if (id == kUnspecified)
            ForgetCurrentValueSpecified(false);
        m_currentValueId = std::make_unique<ValueId>(id);
    }
    return *m_currentValueId;
}

void OptionFeatureInfo::InvalidateCurrentValue()
{
    FeatureInfo::InvalidateCurrentValue();
    m_currentValueId.reset();
    if (IsImmutable()) {
        auto map = std::make_unique<SupportedValueMap>();
        const ValueId id = GetCurrentValueId();
        map->emplace(id, OptionValueState{id, {}});
        ReplaceSupportedValues(std::move(map));
    }
}

int32_t OptionFeatureInfo::EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                             const ConditionOptions& options)
{
    const ValueId test = IdOf(testValue.get());
    return Evaluate(
        comparison, [&test](const ValueId& v) { return v == test; },
        [&options]() -> const ConditionOptions& { return options; });
}

int32_t OptionFeatureInfo::EvaluateValueIdInFull(int32_t comparison, const ValueId& test,
                                                 const SharedPtr<ConditionOptions>& options)
{
    return Evaluate(
        comparison, [&test](const ValueId& v) { return v == test; },
        [&options]() -> const ConditionOptions& { return *options; });
}

ValueId OptionFeatureInfo::TestValueIdOf(const AttributeValue* value)
{
    return IdOf(value);
}

int32_t OptionFeatureInfo::EvaluateSetCondition(int32_t comparison, const ValSet& values,
                                                const ConditionOptions& options)
{
    return Evaluate(
        comparison, [&values](const ValueId& v) { return values.Contains(v); },
        [&options]() -> const ConditionOptions& { return options; });
}

template <class In, class Options>
int32_t OptionFeatureInfo::Evaluate(int32_t comparison, const In& in, const Options& options)
{
    if (comparison != kEqualTo && comparison != kNotEqualTo)
        return kMatch;
    FeatureInfo* job = GetJobLevelFeatureInfoPointer();
    const ValueId* compared;
    bool usedJob = false;
    if (job && job->GetKind() == E_OPTION && JobLevelValueStandsIn(options())) {
        compared = &static_cast<OptionFeatureInfo&>(*job).CurrentValueId();
        usedJob = true;
    } else {
        compared = &CurrentValueId();
    }
    if ((comparison == kEqualTo) != in(*compared))
        return kNoMatch;
    if (usedJob)
        return kMatchAtJobLevel;
    SupportedValueMap& map = GetSupportedValueStates();
    if (IsImmutable() || map.empty() || (map.size() == 1 && IsRequired()))
        return kMatchSettled;
    return kMatch;
}

int32_t OptionFeatureInfo::ClassifyCandidate(const ValueId& candidate, const ValSet& conditionValues, bool notIn,
                                             int32_t treatmentInSpecialPages)
{
    ValueId c = candidate;
    SharedPtr<FeatureInfo> job = GetJobLevelFeatureInfo();
    if (c == kUnspecified && job && job->GetKind() == E_OPTION && treatmentInSpecialPages == 0)
        c = static_cast<OptionFeatureInfo&>(*job).GetCurrentValueId();
    const bool in = conditionValues.Contains(c);
    if (in == notIn)
        return 0;
    SupportedValueMap& map = GetSupportedValueStates();
    auto it = map.find(candidate);
    if (it == map.end()) {
        // Only a value made at run time may stand outside the capability.
        if (candidate != kUnspecified && candidate.IsDynamicallyGeneratedAttributeId() &&
            GetHost().IsFeatureUserDefinable(GetFeatureIdWithContext()))
            return 1;
        return 0;
    }
    if (!it->second.disabledBy.empty())
        return 2;
    auto light = m_lightlyDisabledValues.find(candidate);
    if (light != m_lightlyDisabledValues.end() && !light->second.empty())
        return 3;
    return 1;
}

FeaturePriority OptionFeatureInfo::GetBlockingPriority(const ValueId& value)
{
    SupportedValueMap& map = GetSupportedValueStates();
    auto it = map.find(value);
    return it == map.end() ? FeaturePriority() : GetSetBlockingPriority(it->second.disabledBy);
}

FeaturePriority OptionFeatureInfo::GetLightBlockingPriority(const ValueId& value)
{
    auto it = m_lightlyDisabledValues.find(value);
    return it == m_lightlyDisabledValues.end() ? FeaturePriority() : GetSetBlockingPriority(it->second);
}

bool OptionFeatureInfo::ChooseReplacementValue(const ValSet& conditionValues, const ConditionOptions& options,
                                               bool notIn, ValueId& chosen, std::unique_ptr<ValueId>& bestBlocked,
                                               std::unique_ptr<ValueId>& firstLightlyBlocked,
                                               FeaturePriority& bestBlockedPriority)
{
    const int32_t s = options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();
    std::vector<ValueId> candidates;
    const auto addOption = [&candidates](const AttributeValue* v) {
        if (v && v->GetAttributeValueType() == AVK::AVTE_OPTION)
            candidates.push_back(IdOf(v));
    };
    SharedPtr<const AttributeValue> preferred = options.GetPreferredAlternateValue();
    addOption(preferred.get());
    for (const auto& entry : m_preferredValues)
        candidates.push_back(entry.first);
    addOption(GetPreviousValue().get());
    addOption(GetDefaultValue().get());
    addOption(GetSupplementalDefaultValue().get());
    for (const auto& entry : GetSupportedValueStates())
        candidates.push_back(entry.first);
    for (const ValueId& c : candidates) {
        switch (ClassifyCandidate(c, conditionValues, notIn, s)) {
        case 1:
            chosen = c;
            return true;
        case 2: {
            FeaturePriority p = GetBlockingPriority(c);
            if (!bestBlocked || p > bestBlockedPriority) {
                bestBlocked = std::make_unique<ValueId>(c);
                bestBlockedPriority = p;
            }
            break;
        }
        case 3:
            if (!firstLightlyBlocked)
                firstLightlyBlocked = std::make_unique<ValueId>(c);
            break;
        default:
            break;
        }
    }
    return false;
}

bool OptionFeatureInfo::LightBlockersOutrank(const FeaturePriority& lightBlocking,
                                             const ConstraintMkII* constraint) const
{
    return constraint->GetTriggerLowestPriority() > lightBlocking;
}

void OptionFeatureInfo::WriteBack(const ValueId& value, const ConstraintMkII* constraint, bool recordAsRectifier)
{
    SharedPtr<AttributeValue> old = GetCurrentValue();
    SharedPtr<AttributeValue> oldCopy;
    if (old)
        oldCopy = SharedPtr<AttributeValue>(old->ShallowClone().release());
    SharedPtr<AttributeValue> previous = GetPreviousValue();
    OptionValue written(value);
    GetHost().SetCurrentValue(GetFeatureIdWithContext(), written, constraint ? constraint->GetConstraintId() : 0);
    InvalidateCurrentValue();
    if (recordAsRectifier)
        RecordRectifyingConstraint(constraint);
    if (previous)
        SetPreviousValue(previous);
    else if (oldCopy)
        SetPreviousValue(oldCopy);
    else
        SetPreviousValue(SharedPtr<AttributeValue>(new OptionValue()));
}

void OptionFeatureInfo::RecordValuePreference(int32_t wanted, int32_t comparison, const ValSet& values,
                                              const ConstraintMkII* constraint)
{
    RemoveConstraintEffects(constraint, false);
    const bool add = IsStateMet(wanted);
    if (comparison != kEqualTo && comparison != kNotEqualTo)
        return;
    if (add)
        m_valueLevelBy.insert(constraint);
    for (const auto& entry : GetSupportedValueStates()) {
        const ValueId& id = entry.first;
        if (values.Contains(id) != (comparison == kEqualTo))
            continue;
        if (add) {
            m_preferredValues[id].insert(constraint);
            if (id == kUnspecified)
                AddUnspecifiedPreference(constraint);
        } else {
            auto it = m_preferredValues.find(id);
            if (it != m_preferredValues.end()) {
                it->second.erase(constraint);
                if (it->second.empty())
                    m_preferredValues.erase(it);
            }
            if (id == kUnspecified)
                RemoveUnspecifiedPreference(constraint);
        }
    }
}

void OptionFeatureInfo::RecordValueRestriction(int32_t wanted, int32_t comparison, const ValSet& values,
                                               const ConstraintMkII* constraint)
{
    // The values that break the requirement are the disabled ones: those
    // outside the set for EQUAL_TO, those in it for NOT_EQUAL_TO.
    int32_t includeOrExclude;
    if (comparison == kEqualTo)
        includeOrExclude = kSetExclude;
    else if (comparison == kNotEqualTo)
        includeOrExclude = kSetInclude;
    else
        return;
    const int32_t type = TypeOf(constraint);
    if (type == 12) {
        UpdateValueDisabling(wanted, constraint, values, includeOrExclude, true);
        return;
    }
    if (constraint->GetDisableBehavior() != 20) {
        FeatureInfo::UpdateDisablingConstraint(wanted, constraint, values, includeOrExclude);
        return;
    }
    UpdateValueDisabling(wanted, constraint, values, includeOrExclude, false);
}

bool OptionFeatureInfo::AttemptToRectifyCondition(int32_t wanted, int32_t comparison,
                                                  const SharedPtr<AttributeValue>& testValue,
                                                  const ConditionOptions& options, const ConstraintMkII* constraint,
                                                  bool recordOnly, bool enforce, bool recordAsRectifier,
                                                  FeaturePriority& blockingPriority)
{
    ValSet one;
    one.Add(IdOf(testValue.get()));
    return Rectify(wanted, comparison, one, options, constraint, recordOnly, enforce, recordAsRectifier,
                   blockingPriority);
}

bool OptionFeatureInfo::AttemptToRectifySetCondition(int32_t wanted, int32_t comparison,
                                                     const SharedPtr<ValSet>& values, const ConditionOptions& options,
                                                     const ConstraintMkII* constraint, bool recordOnly, bool enforce,
                                                     bool recordAsRectifier, FeaturePriority& blockingPriority)
{
    ValSet empty;
    return Rectify(wanted, comparison, values ? *values : empty, options, constraint, recordOnly, enforce,
                   recordAsRectifier, blockingPriority);
}

bool OptionFeatureInfo::Rectify(int32_t wanted, int32_t comparison, const ValSet& values,
                                const ConditionOptions& options, const ConstraintMkII* constraint, bool recordOnly,
                                bool enforce, bool recordAsRectifier, FeaturePriority& blockingPriority)
{
    const int32_t type = TypeOf(constraint);
    const bool participates = ParticipatesInTarget(constraint);
    if (participates && type == 11)
        RecordValuePreference(wanted, comparison, values, constraint);
    const auto finish = [&]() {
        if (participates && !(recordAsRectifier && recordOnly) && (type == 10 || type == 12))
            RecordValueRestriction(wanted, comparison, values, constraint);
        return true;
    };
    if (recordOnly)
        return finish();
    if (comparison != kEqualTo && comparison != kNotEqualTo)
        return finish();
    const int32_t s = options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();

    if (wanted == kConditionRelease) {
        // What this constraint imposed goes first, so that it does not block its own rollback.
        if (participates)
            RemoveConstraintEffects(constraint, false);
        SharedPtr<FeatureInfo> context = GetContextFeatureInfo();
        SharedPtr<AttributeValue> previous = GetPreviousValue();
        if ((!context || context->IsCurrentValueSpecified()) && constraint && constraint->GetRollback() == 50 &&
            previous && !WasChangedInCycle()) {
            const ValueId current = GetCurrentValueId();
            // The released requirement no longer holds: the previous value
            // must now satisfy its inverse to come back.
            const bool notIn = comparison == kEqualTo;
            if (!m_preferredValues.count(current)) {
                if (previous->GetAttributeValueType() == AVK::AVTE_OPTION) {
                    const ValueId prev = IdOf(previous.get());
                    if (prev != current && ClassifyCandidate(prev, values, notIn, s) == 1)
                        WriteBack(prev, constraint, false);
                }
            } else if (GetSupportedValueStates().count(current) && !IsValueDisabled(current) &&
                       m_lightlyDisabledValues.count(current)) {
                ValueId chosen;
                std::unique_ptr<ValueId> blocked, light;
                FeaturePriority p;
                if (ChooseReplacementValue(values, options, notIn, chosen, blocked, light, p))
                    WriteBack(chosen, constraint, false);
            }
        }
        return finish();
    }

    const bool met = wanted == kConditionMet || wanted == kConditionMetSettled || wanted == kConditionMetAtJobLevel;
    const bool directionIn = (met && comparison == kEqualTo) || (wanted == kConditionNotMet && comparison == kNotEqualTo);

    std::unique_ptr<ValueId> value;
    if (directionIn && values.GetSize() == 1) {
        const ValueId candidate = *values.GetValues().begin();
        switch (ClassifyCandidate(candidate, values, false, s)) {
        case 1:
            value = std::make_unique<ValueId>(candidate);
            break;
        case 2:
            if (type == 12) {
                RecordValueRestriction(wanted, comparison, values, constraint);
                return false;
            }
            if (!enforce) {
                blockingPriority = GetBlockingPriority(candidate);
                return false;
            }
            value = std::make_unique<ValueId>(candidate);
            break;
        case 3:
            if (type == 12 && LightBlockersOutrank(GetLightBlockingPriority(candidate), constraint)) {
                RecordValueRestriction(wanted, comparison, values, constraint);
                return false;
            }
            value = std::make_unique<ValueId>(candidate);
            break;
        default:
            // Not a value the feature can take: search as for any set.
            break;
        }
    }
    if (!value) {
        ValueId chosen;
        std::unique_ptr<ValueId> blocked, light;
        FeaturePriority blockedPriority;
        if (ChooseReplacementValue(values, options, !directionIn, chosen, blocked, light, blockedPriority)) {
            value = std::make_unique<ValueId>(chosen);
        } else if (light) {
            if (type == 12 && LightBlockersOutrank(GetLightBlockingPriority(*light), constraint)) {
                RecordValueRestriction(wanted, comparison, values, constraint);
                return false;
            }
            value = std::move(light);
        } else if (!enforce) {
            blockingPriority = blockedPriority;
            return false;
        } else {
            value = blocked ? std::move(blocked) : std::make_unique<ValueId>(kUnspecified);
        }
    }
    if (!value && (type == 10 || type == 12))
        value = std::make_unique<ValueId>(kUnspecified);
    if (value && *value != GetCurrentValueId())
        WriteBack(*value, constraint, recordAsRectifier);
    return finish();
}

void OptionFeatureInfo::ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                               const ConditionOptions&, const ConstraintMkII* constraint)
{
    ValSet one;
    one.Add(IdOf(testValue.get()));
    ApplySetCapabilityRemoval(comparison, one, constraint);
}

void OptionFeatureInfo::ApplySetCapabilityRemoval(int32_t comparison, const ValSet& values,
                                                  const ConstraintMkII* constraint)
{
    if (!constraint || constraint->GetCapabilityRemoval() != 30)
        return;
    IConstraintEngineMkIIHost& host = GetHost();
    const FeatureIdWithContext& feature = GetFeatureIdWithContext();
    const bool onlyUnspecified = values.GetSize() == 1 && values.Contains(kUnspecified);
    if (comparison == kEqualTo) {
        if (onlyUnspecified) {
            if (IsSupported()) {
                host.RemoveFeature(feature);
                ResetCapabilityStatesAndPriority();
            }
            return;
        }
        std::vector<ValueId> removed;
        for (const auto& entry : GetSupportedValueStates())
            if (entry.first != kUnspecified && !values.Contains(entry.first))
                removed.push_back(entry.first);
        if (!removed.empty())
            host.RemoveOptionsCapability(feature, removed);
        if (!values.Contains(kUnspecified))
            host.AddToParentsRequiredFeatures(feature);
        ResetCapabilityStates();
        return;
    }
    if (comparison == kNotEqualTo) {
        std::vector<ValueId> removed;
        for (const ValueId& v : values.GetValues())
            if (v != kUnspecified && GetSupportedValueStates().count(v))
                removed.push_back(v);
        if (!removed.empty())
            host.RemoveOptionsCapability(feature, removed);
        if (values.Contains(kUnspecified))
            host.AddToParentsRequiredFeatures(feature);
        ResetCapabilityStates();
    }
}

bool OptionFeatureInfo::IsTargetConditionSatisfied(const ConstraintMkII* constraint)
{
    const int32_t t = constraint->EvaluateTarget();
    return t == kConditionMet || t == kConditionMetSettled;
}

void OptionFeatureInfo::GetValueInterpretedStates(const std::vector<ValueId>& values,
                                                  std::vector<InterpretedState>& states, bool, CKString& infoButtonMessage,
                                                  CKString& cbrButtonMessage)
{
    SupportedValueMap& map = GetSupportedValueStates();
    for (const ValueId& v : values) {
        auto it = map.find(v);
        ConstraintSet counted;
        if (it != map.end())
            for (const ConstraintMkII* c : it->second.disabledBy)
                if (c->GetDisableBehavior() != 24 && ParticipatesInTarget(c) && IsTargetConditionSatisfied(c))
                    counted.insert(c);
        if (counted.empty()) {
            states.emplace_back(false, CKString(), CKString());
            continue;
        }
        SharedPtr<InterpretedState> built = BuildInterpretedState(counted);
        states.emplace_back(true, built->GetInfoBtnMsg(), built->GetCbrBtnMsg());
    }
    SharedPtr<InterpretedState> feature = GetFeatureInterpretedState();
    infoButtonMessage = feature->GetInfoBtnMsg();
    cbrButtonMessage = feature->GetCbrBtnMsg();
}
