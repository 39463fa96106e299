#pragma once
// CbrConstraintServices: turns context-based restrictions into constraint
// rules of the constraint engine. A restriction reads "if the context holds
// and the job uses these values, then the last restricted feature may not
// use its values"; CbrInstance::CreateConstraints drives the building, in
// passes, and this class makes the conditions and hands each definition to
// the engine's integrator.
//
// Every definition carries its restriction as message request, so that the
// engine can later ask the restriction services to explain a disabled value.
// The request holds a share of the restriction (CbrInstanceRequest): the
// engine keeps definitions across later imports, which replace the list the
// restriction came from, so the definition keeps its restriction alive.
//
// The engine takes definitions only while the model integrates its source
// data; a definition offered after the engine has initialised is ignored
// by the engine (the rules of a later import never take effect).
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/SharedPtr.h"

class CbrInstance;
class IConstraintsIntegratorMkII;

// The message request of the definitions built from one restriction: it
// shares ownership of the restriction. Two requests are equal when they
// refer to the same restriction; ordered by request kind, then by the
// restriction's address.
class CbrInstanceRequest : public IConstraintMsgRequest {
public:
    explicit CbrInstanceRequest(std::shared_ptr<const CbrInstance> instance);
    bool IsEqual(const IConstraintMsgRequest& other) const override;
    bool LessThan(const IConstraintMsgRequest& other) const override;
    const std::shared_ptr<const CbrInstance>& GetInstance() const noexcept { return m_pInstance; }

    // The restriction a request of the engine stands for: the instance of a
    // CbrInstanceRequest, or the request itself when it is an instance;
    // null for any other request.
    static const CbrInstance* InstanceOf(const IConstraintMsgRequest& request);

private:
    std::shared_ptr<const CbrInstance> m_pInstance;
};

class CbrConstraintServices {
public:
    using Comparison = DataModelIds::tagComparisonEnum;

    // Keeps the integrator. When the integrator is the constraint engine
    // itself, the generator (not owned; it must outlive the engine's use of
    // it) becomes the engine's message generator. Null registers nothing.
    CbrConstraintServices(IConstraintsIntegratorMkII& integrator, IConstraintMsgGenerator* generator);
    virtual ~CbrConstraintServices() = default;
    CbrConstraintServices(const CbrConstraintServices&) = delete;
    CbrConstraintServices& operator=(const CbrConstraintServices&) = delete;

    // With negate: EQUAL_TO becomes NOT_EQUAL_TO and every other comparison
    // EQUAL_TO; without, unchanged.
    static Comparison FlipComparison(Comparison comparison, bool negate) noexcept;
    // An empty accumulator takes the condition; otherwise the accumulator
    // becomes the complex condition of both (it holds when both hold).
    static void AndCondition(Condition& accumulator, const Condition& condition);
    // The feature in the context: in the job or any special page for the
    // job level (the empty context), else the context with the feature
    // pushed onto it.
    static ConstrainableFeature MakeConstrainableFeature(const FeatureIdWithContext& context, const FeatureId& feature);
    static Condition CreateValueCondition(const FeatureIdWithContext& context, const FeatureId& feature,
                                          Comparison comparison, const std::vector<ValueId>& values,
                                          const ConditionOptions& options);
    static Condition CreateBooleanCondition(const FeatureIdWithContext& context, const FeatureId& feature,
                                            Comparison comparison, bool value, const ConditionOptions& options);

    // One definition (trigger, target) of type CT_INTERATTRIBUTE_DEFAULT_RESTRICTION
    // that prevents capability removal and carries the request.
    void AddCbrConstraint(const SharedPtr<IConstraintMsgRequest>& request, const Condition& trigger,
                          const Condition& target);

    // Whether the vocabulary knows the feature (the tray restrictions add
    // rules for the user-interface tray feature only when it exists).
    virtual bool IsFeatureInVocabulary(const FeatureId& feature) const;

    IConstraintsIntegratorMkII& GetIntegrator() const noexcept { return m_rIntegrator; }

private:
    IConstraintsIntegratorMkII& m_rIntegrator;
};
