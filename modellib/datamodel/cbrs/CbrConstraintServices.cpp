// Constraint rules of context-based restrictions (see CbrConstraintServices.h).

#include "modellib/datamodel/cbrs/CbrConstraintServices.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/cbrs/CbrList.h"

using namespace DataModelIds;

// ---------------------------------------------------------------------------
// CbrInstanceRequest

CbrInstanceRequest::CbrInstanceRequest(std::shared_ptr<const CbrInstance> instance)
    : IConstraintMsgRequest(CbrInstance::kRequestValue), m_pInstance(std::move(instance))
{
}

// Reduces both forms of request to one plain pointer, which lets IsEqual and LessThan compare a
// holder with a bare restriction. The pointer carries no ownership, so it is good only while the
// request or another owner keeps the restriction alive.
const CbrInstance* CbrInstanceRequest::InstanceOf(const IConstraintMsgRequest& request)
{
    if (const auto* held = dynamic_cast<const CbrInstanceRequest*>(&request))
        return held->m_pInstance.get();
    return dynamic_cast<const CbrInstance*>(&request);
}

bool CbrInstanceRequest::IsEqual(const IConstraintMsgRequest& other) const
{
    // Identity decides, not content: two separately made restrictions with the same settings are
    // unequal.
    return GetKind() == other.GetKind() && InstanceOf(other) == m_pInstance.get();
}

bool CbrInstanceRequest::LessThan(const IConstraintMsgRequest& other) const
{
    if (GetKind() != other.GetKind())
        return GetKind() < other.GetKind();
    // std::less orders pointers to unrelated objects consistently, which the built-in < does not
    // promise. The order follows addresses, so it can differ from run to run.
    return std::less<const CbrInstance*>()(m_pInstance.get(), InstanceOf(other));
}

// ---------------------------------------------------------------------------
// CbrConstraintServices

CbrConstraintServices::CbrConstraintServices(IConstraintsIntegratorMkII& integrator,
                                             IConstraintMsgGenerator* generator)
    : m_rIntegrator(integrator)
{
    // Leaving here keeps whatever generator the engine already has; null does not clear it.
    if (generator == nullptr)
        return;
    // With any other integrator the cast gives null and the generator is silently not used. The
    // false marks the SharedPtr as not owning, so the caller keeps the generator's lifetime.
    if (auto* engine = dynamic_cast<ConstraintEngineMkII*>(&integrator))
        engine->SetConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>(generator, false));
}

CbrConstraintServices::Comparison CbrConstraintServices::FlipComparison(Comparison comparison, bool negate) noexcept
{
    if (!negate)
        return comparison;
    // Two flips restore only EQUAL_TO and NOT_EQUAL_TO. Any other comparison becomes EQUAL_TO
    // first and NOT_EQUAL_TO after the second flip, so its original meaning is lost.
    return comparison == EQUAL_TO ? NOT_EQUAL_TO : EQUAL_TO;
}

void CbrConstraintServices::AndCondition(Condition& accumulator, const Condition& condition)
{
    // Taking the first condition as it is keeps an empty operand out of the result. Adding A, B
    // and C in turn gives ((A, B), C).
    if (accumulator.IsEmpty())
        accumulator = condition;
    else
        accumulator = Condition(accumulator, condition, ComplexConditionOptions());
}

ConstrainableFeature CbrConstraintServices::MakeConstrainableFeature(const FeatureIdWithContext& context,
                                                                     const FeatureId& feature)
{
    // The job level has no feature to push onto, so the scope is given as a context set instead,
    // which also reaches special pages. A context that holds X gives X followed by the feature.
    if (context.IsFeatJob())
        return ConstrainableFeature(feature, ContextSet::AnyJobOrSpecialPage(), SET_INCLUDE);
    return ConstrainableFeature(FeatureIdWithContext(context, feature));
}

Condition CbrConstraintServices::CreateValueCondition(const FeatureIdWithContext& context, const FeatureId& feature,
                                                      Comparison comparison, const std::vector<ValueId>& values,
                                                      const ConditionOptions& options)
{
    return Condition(MakeConstrainableFeature(context, feature), comparison, ValSet(values), options);
}

Condition CbrConstraintServices::CreateBooleanCondition(const FeatureIdWithContext& context, const FeatureId& feature,
                                                        Comparison comparison, bool value,
                                                        const ConditionOptions& options)
{
    return Condition(MakeConstrainableFeature(context, feature), comparison, value, options);
}

void CbrConstraintServices::AddCbrConstraint(const SharedPtr<IConstraintMsgRequest>& request, const Condition& trigger,
                                             const Condition& target)
{
    // The options joined here travel inside the definition, so the request reaches the engine
    // together with the rule it explains. Definitions built with the same request share that one
    // object.
    const ConstraintMkIIOptions options =
        ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION) |
        ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL) | ConstraintMkIIOptions(request);
    // No reference to the definition is kept here, so this class cannot change or withdraw a rule
    // once it is handed over.
    m_rIntegrator.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
}

bool CbrConstraintServices::IsFeatureInVocabulary(const FeatureId& feature) const
{
    // The lookup goes by enum number and a missing entry shows as null, so asking about an unknown
    // feature is an ordinary false.
    return FeatureId::GetFeatureDictionaryInstance().FindEntry(feature.GetFeatureEnum()) != nullptr;
}
