/*
 * Supplies the shared, non-pure behaviour that condition kinds inherit: recording the engine,
 * cloning into a specialised copy, comparing priorities, joining conditions and naming enum values
 * for debug output. Cloning, specialising and priority look-up go through the virtual methods of
 * the concrete kind, so nothing here needs to know which kind it handles. The recorded engine is a
 * plain pointer and is not owned.
 */
#include "modellib/constraintengine/conditions/IConditionMkII.h"

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"

// The priority argument is ignored here; a derived kind that needs it must override this and still
// record the engine.
void IConditionMkII::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum)
{
    m_pEngine = engine;
}

CKString IConditionMkII::GetValueToCompareDumpDisplayString(bool) const { return CKString(); }

SharedPtr<IConditionMkII> IConditionMkII::CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                                           unsigned int& index, bool flag) const
{
    // Work on a fresh copy because this const pattern is specialised again for other context
    // combinations. The index is passed by reference: a condition that takes two states from index
    // 3 leaves it at 5, where the next condition starts.
    SharedPtr<IConditionMkII> copy = CloneToPreSpecializeState();
    copy->Specialize(constraint, states, index, flag);
    return copy;
}

bool IConditionMkII::HigherPriorityThan(const IConditionMkII& other) const
{
    // A greater FeaturePriority ranks lower, hence the reversed operands.
    return other.GetLowestPriority() > GetLowestPriority();
}

bool IConditionMkII::HigherNaturalPriorityThan(const IConditionMkII& other) const
{
    return other.GetLowestNaturalPriority() > GetLowestNaturalPriority();
}

// Wrapping the clone in a Condition selects Condition's own operator| and leaves this object out
// of the joined result.
Condition IConditionMkII::operator|(const Condition& other) const { return Condition(Clone()) | other; }

const char16_t* IConditionMkII::GetDebugDisplayStringForDerivedClassEnum(DerivedClassEnum value) noexcept
{
    switch (value) {
    case SINGLE_VALUE_CONDITION: return u"SingleValueCondition";
    case MULTI_VALUE_CONDITION: return u"MultiValueCondition";
    case FEATURE_RELATION_CONDITION: return u"FeatureRelationCondition";
    case COMPLEX_CONDITION: return u"ComplexCondition";
    case DISABLE_CONDITION: return u"DisableCondition";
    case MEDIA_SIZE_RANGE_CONDITION: return u"MediaSizeRangeCondition";
    case MEDIA_SIZE_TYPE_CONDITION: return u"MediaSizeTypeCondition";
    case CALCULATED_CONDITION: return u"CalculatedCondition";
    case TRAY_TYPE_CONDITION: return u"TrayTypeCondition";
    }
    // Reached by a number outside the enumerators, such as 19. The switch has no default, so
    // compilers can warn when a new enumerator lacks a case.
    return u"[not cached]!";
}

const char16_t* IConditionMkII::GetDebugDisplayStringForConditionStateEnum(DataModelIds::ConditionStateEnum value) noexcept
{
    switch (value) {
    case DataModelIds::CONDITION_NOT_MET: return u"CONDITION_NOT_MET";
    case DataModelIds::CONDITION_NOT_MET_FORCED: return u"CONDITION_NOT_MET_FORCED";
    case DataModelIds::CONDITION_MET: return u"CONDITION_MET";
    case DataModelIds::CONDITION_MET_SETTLED: return u"CONDITION_MET_SETTLED";
    case DataModelIds::CONDITION_MET_AT_JOB_LEVEL: return u"CONDITION_MET_AT_JOB_LEVEL";
    case DataModelIds::CONDITION_RELEASE: return u"CONDITION_RELEASE";
    }
    return u"[not cached]!";
}

const char16_t* IConditionMkII::GetDebugDisplayStringForExecutableStateEnum(ConditionExecutableStateEnum value) noexcept
{
    switch (value) {
    case EXECUTABLE: return u"EXECUTABLE";
    case FORCED_FEATURE_UNSUPPORTED: return u"FORCED_FEATURE_UNSUPPORTED";
    case FORCED_ONLY_UNSUPPORTED_VALUES: return u"FORCED_ONLY_UNSUPPORTED_VALUES";
    case INVALID_FEATURE_UNSUPPORTED: return u"INVALID_FEATURE_UNSUPPORTED";
    case INVALID_ONLY_UNSUPPORTED_VALUES: return u"INVALID_ONLY_UNSUPPORTED_VALUES";
    }
    // As in the other two look-ups, the result is a string literal: valid for the whole run, never
    // null and not to be freed.
    return u"[not cached]!";
}
