/*
 * Builds conditions behind a shared handle: the overload that the argument types select decides
 * which concrete condition is allocated, and the new object goes straight into the handle's shared
 * pointer. Comparison and joining then work on whatever that pointer holds, through the condition
 * interface. An empty handle is a legal operand for both: comparison treats it as a value of its
 * own, and joining drops it.
 */
#include "modellib/constraintengine/conditions/Condition.h"

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/RangeOfDimension.h"
#include "modellib/datamodel/RangeOfInteger.h"

Condition::Condition() = default;

Condition::Condition(const ConstrainableFeature& left, Comparison comparison, const ConstrainableFeature& right,
                     const ConditionOptions& options)
    : m_pCondition(new FeatureRelationCondition(left, comparison, right, options))
{
}

// The enum type alone picks the kind: a tagFeatureEnum gives a relation between two features, a
// tagValueEnum a comparison with one value.
Condition::Condition(const ConstrainableFeature& left, Comparison comparison, DataModelIds::tagFeatureEnum right,
                     const ConditionOptions& options)
    : m_pCondition(new FeatureRelationCondition(left, comparison, ConstrainableFeature(right), options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, DataModelIds::tagValueEnum value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const ValueId& value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

// A plain int is compared as an integer, even when its number equals that of some value id.
Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, int value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfInteger& value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const Dimension& value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfDimension& value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

// Callers pass a real CKString: a bare string literal would select the bool overload, because
// pointer to bool is a standard conversion and CKString needs a user-defined one.
Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const CKString& value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, bool value,
                     const ConditionOptions& options)
    : m_pCondition(new SingleValueCondition(feature, comparison, value, options))
{
}

// The set's type decides, not its size: a set with one value still makes a multi-value condition.
Condition::Condition(const ConstrainableFeature& feature, Comparison comparison, const ValSet& values,
                     const ConditionOptions& options)
    : m_pCondition(new MultiValueCondition(feature, comparison, values, options))
{
}

// Passing the shared pointers selects ComplexCondition's sharing constructor; passing references
// would select the cloning one.
Condition::Condition(const Condition& first, const Condition& second, const ComplexConditionOptions& options)
    : m_pCondition(new ComplexCondition(first.m_pCondition, second.m_pCondition, options))
{
}

Condition::Condition(const IConditionMkII& condition) : m_pCondition(condition.Clone()) {}

// No clone here, so a change made through the caller's pointer shows through this handle.
Condition::Condition(const SharedPtr<IConditionMkII>& condition) : m_pCondition(condition) {}

Condition::Condition(const Condition& other) = default;
Condition& Condition::operator=(const Condition& other) = default;

bool Condition::operator==(const Condition& other) const
{
    // With at least one side null, the pointers match only if both are null: two empty handles are
    // equal, an empty and a filled one are not.
    if (!m_pCondition || !other.m_pCondition)
        return m_pCondition.get() == other.m_pCondition.get();
    return m_pCondition->IsEqual(*other.m_pCondition);
}

Condition Condition::operator|(const Condition& other) const
{
    // If both sides are empty, this returns the other one, which is empty as well.
    if (!m_pCondition)
        return other;
    if (!other.m_pCondition)
        return *this;
    // Chaining stays flat: a | b has two members, and joining c to it gives three. The default
    // options state no preference, which reads as CHANGE_LOWEST_PRIORITY.
    return Condition(*this, other, ComplexConditionOptions());
}
