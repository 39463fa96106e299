/*
 * Evaluates and enforces conditions that compare one feature with an integer computed from two
 * others, such as A = B + C. Expression holds the two operands and the operator, and
 * CalculatedCondition joins it to the feature, comparison and options of SimpleCondition. The
 * operand states are null until Specialize has run, and the methods that need them answer
 * "unsupported", "unspecified" or a default priority before that. Evaluation goes forward from the
 * operands' current values through Compute to the feature's own comparison. Rectification either
 * sets the feature from the result or goes backwards, solving for one operand with SolveForLeft or
 * SolveForRight.
 */
#include "modellib/constraintengine/conditions/CalculatedCondition.h"

#include <cmath>
#include <limits>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"

using DataModelIds::ConditionStateEnum;

namespace {

// Only FromDouble uses it, so it bears on quotients, percentages and their inversions; sums and
// differences stay in whole numbers throughout.
constexpr double kRoundingThreshold = 0.499999;

// The limits are widened by one half because the value is tested before it is rounded:
// 2147483647.3 passes, 2147483648.0 does not.
bool FitsInt32(double value) noexcept
{
    // The finite test turns down NaN and infinities.
    return std::isfinite(value) && value >= double(std::numeric_limits<int32_t>::min()) - 0.5 &&
           value <= double(std::numeric_limits<int32_t>::max()) + 0.5;
}

// Narrows a result computed in 64 bits, where no sum, difference or product of two int32_t values
// can overflow. 2147483647 + 1 arrives here as 2147483648 and is refused instead of wrapping;
// result is then left untouched.
bool FromInt64(int64_t value, int32_t& result) noexcept
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    result = static_cast<int32_t>(value);
    return true;
}

// A floating-point step, rounded away from zero at one half.
bool FromDouble(double value, int32_t& result) noexcept
{
    // The range is tested before the conversion to an integer, and result keeps its old value on
    // failure.
    if (!FitsInt32(value))
        return false;
    result = Number(value).GetIntValue(kRoundingThreshold);
    return true;
}

// The integer of a specified integer value.
bool IntegerOf(const SharedPtr<AttributeValue>& value, int32_t& result)
{
    // The null test has to come first, and the type test is what permits the static_cast below. An
    // option value or an unspecified integer gives false and leaves result as it was.
    if (!value || !value->IsSpecified() || value->GetAttributeValueType() != AttributeValue::AVTE_INTEGER)
        return false;
    result = static_cast<const IntegerValue&>(*value).GetValue();
    return true;
}


// Replaces a null value by an explicit unspecified option value, so that the FeatureInfo calls
// below are handed an object in every case.
SharedPtr<AttributeValue> OrUnspecified(const SharedPtr<AttributeValue>& value)
{
    if (value)
        return value;
    return SharedPtr<AttributeValue>(new OptionValue(ValueId(DataModelIds::VALUE_UNSPECIFIED)));
}

// Takes the next state of the list and enters the constraint as a participant of it. The caller's
// index moves on by one per call, so successive calls must follow the order in which
// GetRepresentedFeatures added its entries.
SharedPtr<FeatureInfo> TakeState(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index)
{
    // A list shorter than the represented features is an error of the caller and throws; it is not
    // treated as an unsupported feature.
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"expression state %u of %u", index, static_cast<uint32_t>(states.size()));
    // The index advances for a null entry too, otherwise the states after it would be bound to the
    // wrong operands.
    SharedPtr<FeatureInfo> state = states[index++];
    if (state)
        state->AddParticipatingConstraint(constraint);
    return state;
}

}  // namespace

// ---- Expression -------------------------------------------------------------------

Expression::Expression() : m_pLeft(new ConstrainableFeature()), m_pRight(new ConstrainableFeature()) {}

// Makes its own copies of both features, so the caller's objects may be temporaries. The states
// stay unset until Specialize.
Expression::Expression(const ConstrainableFeature& left, OperatorEnum op, const ConstrainableFeature& right)
    : m_pLeft(new ConstrainableFeature(left)), m_pRight(new ConstrainableFeature(right)), m_eOperator(op)
{
}

// Memberwise, so a copy of a specialised expression is specialised too and refers to the same
// feature states. CloneToPreSpecializeState gives a copy without them.
Expression::Expression(const Expression& other) = default;
Expression& Expression::operator=(const Expression& other) = default;
Expression::~Expression() = default;

// Computes left op right. False means there is no int32_t result: a zero divisor or a value out of
// range. 7 divided by 2 is 3.5 and becomes 4; 1 as a percentage of 3 is 33.3 and becomes 33.
bool Expression::Compute(OperatorEnum op, int32_t left, int32_t right, int32_t& result) noexcept
{
    switch (op) {
    case OPERATOR_ADD: return FromInt64(int64_t(left) + right, result);
    case OPERATOR_SUBTRACT: return FromInt64(int64_t(left) - right, result);
    case OPERATOR_MULTIPLY: return FromInt64(int64_t(left) * right, result);
    case OPERATOR_DIVIDE: return right != 0 && FromDouble(double(left) / double(right), result);
    case OPERATOR_PERCENT: return right != 0 && FromDouble(double(left) / double(right) * 100.0, result);
    }
    // Reached only for a value outside the enumeration; the switch has no default label, so
    // compilers can warn when a new operator is not handled.
    return false;
}

// Inverts Compute for the left operand: finds left so that left op right gives wanted. For left -
// 3 = 5 it returns 8, and for 25 percent of 200 it returns 50. With rounding, the operand need not
// reproduce wanted exactly: left * 2 = 7 gives 3.5, hence 4, and 4 * 2 is 8.
bool Expression::SolveForLeft(OperatorEnum op, int32_t wanted, int32_t right, int32_t& left) noexcept
{
    switch (op) {
    case OPERATOR_ADD: return FromInt64(int64_t(wanted) - right, left);
    case OPERATOR_SUBTRACT: return FromInt64(int64_t(right) + wanted, left);
    case OPERATOR_MULTIPLY: return right != 0 && FromDouble(double(wanted) / double(right), left);
    case OPERATOR_DIVIDE: return FromDouble(double(wanted) * double(right), left);
    case OPERATOR_PERCENT: return FromDouble(double(wanted) * double(right) / 100.0, left);
    }
    return false;
}

// Inverts Compute for the right operand. Subtraction, division and percentage are not commutative,
// so their formulas differ from those of SolveForLeft: 10 - right = 4 gives 10 - 4 = 6, and 50 as
// 25 percent of right gives 50 / 25 * 100 = 200.
bool Expression::SolveForRight(OperatorEnum op, int32_t wanted, int32_t left, int32_t& right) noexcept
{
    switch (op) {
    case OPERATOR_ADD: return FromInt64(int64_t(wanted) - left, right);
    case OPERATOR_SUBTRACT: return FromInt64(int64_t(left) - wanted, right);
    case OPERATOR_MULTIPLY: return left != 0 && FromDouble(double(wanted) / double(left), right);
    // Here wanted is the divisor, so it is wanted, not an operand, that must not be zero.
    case OPERATOR_DIVIDE: return wanted != 0 && FromDouble(double(left) / double(wanted), right);
    case OPERATOR_PERCENT: return wanted != 0 && FromDouble(double(left) / double(wanted) * 100.0, right);
    }
    return false;
}

CKString Expression::GetDebugDisplayStringForOperatorEnum(OperatorEnum op)
{
    switch (op) {
    case OPERATOR_ADD: return CKString(u"OPERATOR_ADD");
    case OPERATOR_SUBTRACT: return CKString(u"OPERATOR_SUBTRACT");
    case OPERATOR_MULTIPLY: return CKString(u"OPERATOR_MULTIPLY");
    case OPERATOR_DIVIDE: return CKString(u"OPERATOR_DIVIDE");
    case OPERATOR_PERCENT: return CKString(u"OPERATOR_PERCENT");
    }
    return CKString(u"[not cached]!");
}

// Hands both operand features to the engine's host for interning; without an engine they stay the
// expression's own copies.
void Expression::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum)
{
    if (!engine)
        return;
    engine->GetHost().InternConstrainableFeature(m_pLeft);
    engine->GetHost().InternConstrainableFeature(m_pRight);
}

// Adds left before right. Specialize consumes the states in this order, so the two methods must be
// changed together.
void Expression::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    AddRepresentedFeatureEntry(*m_pLeft, features);
    AddRepresentedFeatureEntry(*m_pRight, features);
}

void Expression::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index)
{
    m_pLeftState = TakeState(constraint, states, index);
    m_pRightState = TakeState(constraint, states, index);
}

void Expression::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    features.push_back(m_pLeft->GetFeatureId());
    features.push_back(m_pRight->GetFeatureId());
}

// Once specialised, the answer is exact: the feature must be one of the two bound ones, context
// included. Before that, the operand descriptions decide, through IsRepresented.
bool Expression::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    if (m_pLeftState && m_pRightState)
        return m_pLeftState->GetFeatureIdWithContext().IsEqual(feature) ||
               m_pRightState->GetFeatureIdWithContext().IsEqual(feature);
    return m_pLeft->IsRepresented(feature) || m_pRight->IsRepresented(feature);
}

bool Expression::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    return m_pLeft->IsContextInvolved(context) || m_pRight->IsContextInvolved(context);
}

// An operand without a state counts as unsupported, so an expression that was not specialised
// answers false. EvaluateExpression relies on this as its null check.
bool Expression::AreFeaturesSupported() const
{
    return m_pLeftState && m_pRightState && m_pLeftState->IsSupported() && m_pRightState->IsSupported();
}

// Both operands must allow constraints and have a specified enclosing context; one failing operand
// is enough to make the whole expression inapplicable.
bool Expression::AreFeaturesApplicable() const
{
    return m_pLeftState && m_pRightState && m_pLeftState->AreConstraintsAllowed() &&
           m_pRightState->AreConstraintsAllowed() && m_pLeftState->IsEnclosingContextSpecified() &&
           m_pRightState->IsEnclosingContextSpecified();
}

bool Expression::IsValueChanged() const
{
    return (m_pLeftState && m_pLeftState->WasChangedInCycle()) || (m_pRightState && m_pRightState->WasChangedInCycle());
}

// Counts the changed operands: two give EXPRESSION_VALUE_CHANGED, one the partly changed answer,
// none the unchanged one. IsValueChanged above does not tell one from two.
Expression::ValueChangeEnum Expression::HasValueChanged() const
{
    const int changed = (m_pLeftState && m_pLeftState->WasChangedInCycle() ? 1 : 0) +
                        (m_pRightState && m_pRightState->WasChangedInCycle() ? 1 : 0);
    return changed == 2 ? EXPRESSION_VALUE_CHANGED
                        : (changed == 1 ? EXPRESSION_VALUE_PARTLY_CHANGED : EXPRESSION_VALUE_UNCHANGED);
}

// Operands are compared by position, so "B + C" and "C + B" are not equal even though they compute
// the same value.
bool Expression::IsEqual(const Expression& other) const
{
    if (this == &other)
        return true;
    // Different operators never make equal expressions (a removal must not
    // cancel "A = B - C" for "A = B + C").
    if (m_eOperator != other.m_eOperator)
        return false;
    // The bound features are compared only when both expressions are fully specialised; if either
    // is not, the operand descriptions are compared instead.
    if (m_pLeftState && m_pRightState && other.m_pLeftState && other.m_pRightState)
        return m_pLeftState->GetFeatureIdWithContext().IsEqual(other.m_pLeftState->GetFeatureIdWithContext()) &&
               m_pRightState->GetFeatureIdWithContext().IsEqual(other.m_pRightState->GetFeatureIdWithContext());
    return m_pLeft && m_pRight && other.m_pLeft && other.m_pRight && *m_pLeft == *other.m_pLeft &&
           *m_pRight == *other.m_pRight;
}

void Expression::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag)
{
    if (m_pLeftState)
        m_pLeftState->RemoveConstraintEffects(constraint, flag);
    if (m_pRightState)
        m_pRightState->RemoveConstraintEffects(constraint, flag);
}

// A greater FeaturePriority ranks lower, which is why the greater of the two is returned. Without
// both states the answer is a default FeaturePriority.
FeaturePriority Expression::GetLowestNaturalPriority() const
{
    if (!m_pLeftState || !m_pRightState)
        return FeaturePriority();
    const FeaturePriority& left = m_pLeftState->GetNaturalPriority();
    const FeaturePriority& right = m_pRightState->GetNaturalPriority();
    return left > right ? left : right;
}

// As GetLowestNaturalPriority, but on the operands' current priorities, which also decide in
// AttemptToSatisfyExpression which operand gives way.
FeaturePriority Expression::GetLowestPriority() const
{
    if (!m_pLeftState || !m_pRightState)
        return FeaturePriority();
    const FeaturePriority& left = m_pLeftState->GetPriority();
    const FeaturePriority& right = m_pRightState->GetPriority();
    return left > right ? left : right;
}

SharedPtr<Expression> Expression::Clone() const { return SharedPtr<Expression>(new Expression(*this)); }

// Builds a new expression from the descriptions and the operator alone, so the clone has no states
// and can be specialised for other features.
SharedPtr<Expression> Expression::CloneToPreSpecializeState() const
{
    return SharedPtr<Expression>(new Expression(*m_pLeft, m_eOperator, *m_pRight));
}

// The result is never null: whatever prevents a computation (an unsupported, unspecified or
// non-integer operand, a zero divisor, an overflow) gives an unspecified integer value.
SharedPtr<AttributeValue> Expression::EvaluateExpression() const
{
    SharedPtr<AttributeValue> unspecified(new IntegerValue());
    if (!AreFeaturesSupported())
        return unspecified;
    if (!m_pLeftState->IsCurrentValueSpecified() || !m_pRightState->IsCurrentValueSpecified())
        return unspecified;
    int32_t left = 0;
    int32_t right = 0;
    int32_t result = 0;
    if (!IntegerOf(m_pLeftState->GetCurrentValue(), left) || !IntegerOf(m_pRightState->GetCurrentValue(), right) ||
        !Compute(m_eOperator, left, right, result))
        return unspecified;
    return SharedPtr<AttributeValue>(new IntegerValue(result));
}

// Changes one operand so that the expression yields value, and keeps the other at its current
// value. With B + C, B = 3, C = 4, a wanted 10 and C ranking lower, C is solved as 10 - 3 = 7.
// False means that nothing could be solved or that the chosen operand refused its new value.
bool Expression::AttemptToSatisfyExpression(ConstraintEngineMkII*, ConditionStateEnum state,
                                            DataModelIds::tagComparisonEnum comparison,
                                            const SharedPtr<AttributeValue>& value, const ConditionOptions& options,
                                            const ConstraintMkII* constraint, bool hold, bool enforce,
                                            FeaturePriority& blockingPriority)
{
    if (!m_pLeftState || !m_pRightState)
        return false;
    // A release concerns both operands, whichever was changed earlier, and their answers do not
    // matter, so it reports success. It comes before the support test, so operands that are no
    // longer supported are released as well.
    if (state == DataModelIds::CONDITION_RELEASE) {
        m_pLeftState->AttemptToRectifyCondition(state, comparison, value, options, constraint, false, enforce, false,
                                                blockingPriority);
        m_pRightState->AttemptToRectifyCondition(state, comparison, value, options, constraint, false, enforce, false,
                                                 blockingPriority);
        return true;
    }
    if (!m_pLeftState->IsSupported() || !m_pRightState->IsSupported())
        return false;
    // The operand with the greater, thus lower-ranking, priority gives way. On equal priorities
    // the right operand is changed.
    const bool changeLeft = m_pLeftState->GetPriority() > m_pRightState->GetPriority();
    FeatureInfo& changed = changeLeft ? *m_pLeftState : *m_pRightState;
    FeatureInfo& other = changeLeft ? *m_pRightState : *m_pLeftState;
    // Read once, before anything is changed: the operand is solved against this value, and the
    // same value is asked of the other operand at the end.
    const SharedPtr<AttributeValue> otherValue = other.GetCurrentValue();
    int32_t wanted = 0;
    int32_t o = 0;
    // Without two integers there is nothing to solve. This counts as satisfied and leaves both
    // operands alone, unlike a failed inversion below, which returns false.
    if (!IntegerOf(value, wanted) || !IntegerOf(otherValue, o))
        return true;
    int32_t fresh = 0;
    const bool solved = changeLeft ? SolveForLeft(m_eOperator, wanted, o, fresh) : SolveForRight(m_eOperator, wanted, o, fresh);
    if (!solved)
        return false;
    int32_t current = 0;
    // When the operand already has the solved value, the request goes out as a hold, even if the
    // caller did not ask for one.
    const bool alreadyThere = IntegerOf(changed.GetCurrentValue(), current) && current == fresh;
    const SharedPtr<AttributeValue> freshValue(new IntegerValue(fresh));
    if (!changed.AttemptToRectifyCondition(state, comparison, freshValue, options, constraint, alreadyThere || hold,
                                           enforce, false, blockingPriority))
        return false;
    // Made only after the changed operand accepted its value. The other operand is asked to hold
    // what it has, and its answer does not alter the result.
    other.AttemptToRectifyCondition(state, comparison, otherValue, options, constraint, true, enforce, false,
                                    blockingPriority);
    return true;
}

// ---- CalculatedCondition ------------------------------------------------------------

CalculatedCondition::CalculatedCondition() : SimpleCondition(CALCULATED_CONDITION) {}

CalculatedCondition::CalculatedCondition(const ConstrainableFeature& feature, Comparison comparison,
                                         const Expression& expression, const ConditionOptions& options,
                                         DerivedClassEnum derivedClass)
    : SimpleCondition(feature, comparison, options, derivedClass), m_oExpression(expression)
{
}

CalculatedCondition::CalculatedCondition(const CalculatedCondition& other) = default;
CalculatedCondition& CalculatedCondition::operator=(const CalculatedCondition& other) = default;
CalculatedCondition::~CalculatedCondition() = default;

// The condition's participants are its own feature and both operands; the context and id queries
// below combine the two sources in the same way.
bool CalculatedCondition::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    return m_oExpression.DoesFeatureParticipate(feature) || SimpleCondition::DoesFeatureParticipate(feature);
}

bool CalculatedCondition::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    return SimpleCondition::DoesContextParticipate(context) || m_oExpression.DoesContextParticipate(context);
}

// Unsupported operands are dealt with here; when they are supported, the base class judges the
// condition's own feature.
bool CalculatedCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    if (m_oExpression.AreFeaturesSupported())
        return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
    // Clears the override of an earlier check before the treatment is applied, since
    // EvaluateCondition looks at the override before any value.
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    return !ApplyUnsupportedFeatureTreatment();
}

// Unlike the check above, this only reports and leaves the override alone. A missing state, of the
// feature or of an operand, counts as unsupported.
bool CalculatedCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !(m_oExpression.AreFeaturesSupported() && m_pFeatureInfo && m_pFeatureInfo->IsSupported());
}

// Call this before EvaluateCondition, as it resets the override that evaluation reads. The state
// of the condition's own feature is consulted only when both operands are supported.
IConditionMkII::ConditionExecutableStateEnum CalculatedCondition::GetConditionExecutableState()
{
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    if (m_oExpression.AreFeaturesSupported())
        return ExecutableStateOf(m_pFeatureInfo.get());
    return ApplyUnsupportedFeatureTreatment() ? FORCED_FEATURE_UNSUPPORTED : INVALID_FEATURE_UNSUPPORTED;
}

bool CalculatedCondition::AreFeaturesApplicable() const
{
    return SimpleCondition::AreFeaturesApplicable() && m_oExpression.AreFeaturesApplicable();
}

// The expression counts as one side: a change of the feature together with one operand is already
// VALUE_CHANGED, while a change of both operands without the feature is only partial.
IConditionMkII::ValueChangeEnum CalculatedCondition::IsValueChanged()
{
    const bool own = m_pFeatureInfo && m_pFeatureInfo->WasChangedInCycle();
    const bool expression = m_oExpression.IsValueChanged();
    if (own && expression)
        return VALUE_CHANGED;
    return own || expression ? VALUE_PARTLY_CHANGED : VALUE_UNCHANGED;
}

void CalculatedCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    SimpleCondition::GetParticipatingFeatureIds(features);
    m_oExpression.GetParticipatingFeatureIds(features);
}

void CalculatedCondition::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority)
{
    SimpleCondition::Initialize(engine, priority);
    m_oExpression.Initialize(engine, priority);
}

// An override decides without looking at any value. Otherwise the feature is compared with the
// expression's result; a result that cannot be computed is still compared, as an unspecified
// value.
ConditionStateEnum CalculatedCondition::EvaluateCondition() const
{
    switch (GetConditionEvaluationOverrideEnum()) {
    case OVERRIDE_MET: return DataModelIds::CONDITION_MET_SETTLED;
    case OVERRIDE_NOT_MET: return DataModelIds::CONDITION_NOT_MET_FORCED;
    default: break;
    }
    if (!m_pFeatureInfo)
        return DataModelIds::CONDITION_NOT_MET;
    const int32_t answer =
        m_pFeatureInfo->EvaluateCondition(m_eComparison, OrUnspecified(m_oExpression.EvaluateExpression()), *m_pOptions);
    // Answers 1 and 2 both count as met and 4 as met at job level; every other answer is not met.
    if (answer == 1 || answer == 2)
        return DataModelIds::CONDITION_MET;
    return answer == 4 ? DataModelIds::CONDITION_MET_AT_JOB_LEVEL : DataModelIds::CONDITION_NOT_MET;
}

// Makes the condition hold by changing either the feature or one operand, then lines up the other
// side. The side moved first decides success; the answer of the second is ignored. The last
// parameter is not used, so the caller's pointer stays as it was.
IConditionMkII::RectifyConditionResultEnum CalculatedCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool hold, RectifyConditionEnum rectify,
    FeaturePriority& blockingPriority, SharedPtr<IConditionMkII>&)
{
    FeatureInfo* own = m_pFeatureInfo.get();
    if (!own)
        return CONDITION_NOT_RECTIFIED;
    // The settled and forced states are what EvaluateCondition returns for overrides; they are
    // reduced to the plain states before being passed on to the feature states.
    if (state == DataModelIds::CONDITION_MET_SETTLED)
        state = DataModelIds::CONDITION_MET;
    else if (state == DataModelIds::CONDITION_NOT_MET_FORCED)
        state = DataModelIds::CONDITION_NOT_MET;
    const bool enforce = rectify == RECTIFY_ENFORCE;
    // Releases the feature and both operands whatever side was changed before, and reports
    // success.
    if (state == DataModelIds::CONDITION_RELEASE) {
        const SharedPtr<AttributeValue> current = OrUnspecified(own->GetCurrentValue());
        own->AttemptToRectifyCondition(state, m_eComparison, current, *m_pOptions, constraint, false, enforce, false,
                                       blockingPriority);
        m_oExpression.AttemptToSatisfyExpression(GetConstraintEngineMkII(), state, m_eComparison, current, *m_pOptions,
                                                 constraint, false, enforce, blockingPriority);
        return CONDITION_RECTIFIED;
    }
    // With the lowest-priority behaviour, the expression moves when one of its operands ranks
    // below the feature; on a tie the feature moves. With the other behaviours, the expression
    // moves when the feature itself changed in this cycle, so that the fresh value is not
    // overwritten.
    const bool changeExpression =
        m_pOptions->GetInterpretedFeatureRelationBehavior() == ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE
            ? m_oExpression.GetLowestPriority() > own->GetPriority()
            : own->WasChangedInCycle();
    if (changeExpression) {
        const SharedPtr<AttributeValue> wanted = OrUnspecified(own->GetCurrentValue());
        if (!m_oExpression.AttemptToSatisfyExpression(GetConstraintEngineMkII(), state, m_eComparison, wanted,
                                                      *m_pOptions, constraint, hold, enforce, blockingPriority))
            return CONDITION_NOT_RECTIFIED;
        // The expression is evaluated anew because rounding may have moved it off the wanted
        // value: if 7 was wanted from left * 2, left becomes 4 and the feature is offered 8.
        own->AttemptToRectifyCondition(state, m_eComparison, OrUnspecified(m_oExpression.EvaluateExpression()),
                                       *m_pOptions, constraint, hold, enforce, false, blockingPriority);
        return CONDITION_RECTIFIED;
    }
    const SharedPtr<AttributeValue> result = OrUnspecified(m_oExpression.EvaluateExpression());
    if (!own->AttemptToRectifyCondition(state, m_eComparison, result, *m_pOptions, constraint, hold, enforce, false,
                                        blockingPriority))
        return CONDITION_NOT_RECTIFIED;
    // The operands already yield this result, so they are asked to hold. An unspecified result
    // ends in AttemptToSatisfyExpression without touching them.
    m_oExpression.AttemptToSatisfyExpression(GetConstraintEngineMkII(), state, m_eComparison, result, *m_pOptions,
                                             constraint, true, enforce, blockingPriority);
    return CONDITION_RECTIFIED;
}

// The operands count only if the options allow them to be changed; otherwise the feature's own
// priority stands for the whole condition.
FeaturePriority CalculatedCondition::GetLowestNaturalPriority() const
{
    FeaturePriority own = SimpleCondition::GetLowestNaturalPriority();
    if (m_pOptions->GetInterpretedFeatureRelationBehavior() == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return own;
    FeaturePriority expression = m_oExpression.GetLowestNaturalPriority();
    return own > expression ? own : expression;
}

FeaturePriority CalculatedCondition::GetLowestPriority() const
{
    FeaturePriority own = SimpleCondition::GetLowestPriority();
    const ConditionOptions::FeatureRelationBehaviorEnum behavior = m_pOptions->GetInterpretedFeatureRelationBehavior();
    if (behavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return own;
    const bool ownChanged = m_pFeatureInfo && m_pFeatureInfo->WasChangedInCycle();
    // When the left feature is preferred, its priority stands if both sides changed in the cycle
    // or neither did. If just one side changed, the lower-ranking side is taken as usual.
    if (behavior == ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE &&
        ownChanged == m_oExpression.IsValueChanged())
        return own;
    FeaturePriority expression = m_oExpression.GetLowestPriority();
    return own > expression ? own : expression;
}

// The order is the base class's entry, then the left and the right operand; Specialize walks the
// states in the same sequence.
void CalculatedCondition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    SimpleCondition::GetRepresentedFeatures(features);
    m_oExpression.GetRepresentedFeatures(features);
}

void CalculatedCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                     bool)
{
    TakeState(constraint, states, index);
    // The index already stands past the condition's own entry, so the expression takes the
    // following two.
    m_oExpression.Specialize(constraint, states, index);
}

// Keeps the bound operand states, through the copy constructor.
SharedPtr<IConditionMkII> CalculatedCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new CalculatedCondition(*this));
}

SharedPtr<IConditionMkII> CalculatedCondition::CloneToPreSpecializeState() const
{
    // The temporary expression lives until the end of this statement, and the constructor copies
    // it, so no reference to it remains.
    return SharedPtr<IConditionMkII>(new CalculatedCondition(*m_pFeature, m_eComparison,
                                                             *m_oExpression.CloneToPreSpecializeState(), *m_pOptions,
                                                             CALCULATED_CONDITION));
}

bool CalculatedCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    // The base comparison must come first: the cast below is valid only if it has turned down
    // conditions of other classes.
    if (!SimpleCondition::IsEqual(other))
        return false;
    return m_oExpression.IsEqual(static_cast<const CalculatedCondition&>(other).m_oExpression);
}

// Withdraws the constraint's effects from the operands too, not only from the condition's own
// feature.
void CalculatedCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag)
{
    SimpleCondition::ClearCachedFeatureAndValueStates(constraint, flag);
    m_oExpression.ClearCachedFeatureAndValueStates(constraint, flag);
}
