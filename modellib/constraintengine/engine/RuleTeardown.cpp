// The teardown of a model's rules: the destructors of constraints, of rule
// definitions, of their options, of complex and of single-value conditions
// in one unit, each flattened, so that the parts of a constraint, a
// definition or a complex condition (its single-value conditions above all,
// thousands per model) die inlined where their holder dies, without a
// virtual call. Every model's constraints and
// definitions die together with its engine (ReleaseAll).

#include <typeinfo>
#include <vector>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "toolbox/core/SharedPtr.h"

namespace {

// Lets go of a condition handle as its destructor would; the last handle of
// a single-value condition (the class is final) deletes it as what it is.
// The type is told by the identity of its type_info object alone (equal
// names are never compared): another class never has the same object, and
// a copy of that object elsewhere would only send a condition down the
// virtual path.
inline void ReleaseConditionHandle(SharedPtr<IConditionMkII>& handle) noexcept
{
    handle.ReleaseWith([](IConditionMkII* condition) {
        if (condition && &typeid(*condition) == &typeid(SingleValueCondition))
            delete static_cast<SingleValueCondition*>(condition);
        else
            delete condition;
    });
}

}  // namespace

SimpleCondition::~SimpleCondition() = default;

ConstraintMkIIOptions::~ConstraintMkIIOptions() = default;

// The base part inlined: the conditions of every rule's constraint and
// definition die with their model, thousands at a time.
[[gnu::flatten]] SingleValueCondition::~SingleValueCondition() = default;

void Condition::ReleaseCondition() noexcept { ReleaseConditionHandle(m_pCondition); }

// Flattened: the members die first to last, as the vector's own destruction
// takes them (single-value ones inlined), ahead of the options, which hold
// nothing but memory.
[[gnu::flatten]] ComplexCondition::~ComplexCondition()
{
    for (SharedPtr<IConditionMkII>& member : m_aConditions)
        ReleaseConditionHandle(member);
}

// Flattened: a model's constraints die together, one or more per rule. The
// conditions die target first, as the members' own destruction takes them,
// but ahead of the members declared after them (the target's states, the
// options, the texts): those hold nothing but memory, so nothing can tell.
[[gnu::flatten]] ConstraintMkII::~ConstraintMkII()
{
    ReleaseConditionHandle(m_pTarget);
    ReleaseConditionHandle(m_pTrigger);
}

[[gnu::flatten]] void ConstraintMkII::ReleaseAll(std::vector<SharedPtr<ConstraintMkII>>& constraints) noexcept
{
    while (!constraints.empty())
        constraints.pop_back();
}

// Flattened: a model's definitions die together, one per rule. The
// conditions die target first, as the members' own destruction takes them,
// but ahead of the members declared after them (the options, the metadata,
// the texts, the involvement cache): those hold nothing but memory.
[[gnu::flatten]] ConstraintMkIIDefinition::~ConstraintMkIIDefinition()
{
    m_oTarget.ReleaseCondition();
    m_oTrigger.ReleaseCondition();
}

[[gnu::flatten]] void ConstraintMkIIDefinition::ReleaseAll(
    std::vector<SharedPtr<ConstraintMkIIDefinition>>& definitions) noexcept
{
    while (!definitions.empty())
        definitions.pop_back();
}
