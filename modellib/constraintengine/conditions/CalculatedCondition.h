#pragma once
// Expression: arithmetic over two integer features. CalculatedCondition:
// one integer feature compared with an expression's result, for example
// "A equals B plus C" or "A is at most B percent of C". When it must be
// rectified, it decides by priority whether to change its own feature to the
// expression's result or one operand so that the expression yields the
// wanted value.
//
// Division and percentage by 0, and products or sums that leave the 32-bit
// range, have no result: the expression then answers an unspecified
// integer, and satisfying it by such a step fails.

#include "modellib/constraintengine/conditions/SimpleCondition.h"

class Expression {
public:
    enum OperatorEnum : int32_t {
        OPERATOR_ADD = 100,
        OPERATOR_SUBTRACT = 101,
        OPERATOR_MULTIPLY = 102,
        OPERATOR_DIVIDE = 103,
        OPERATOR_PERCENT = 104,
    };
    enum ValueChangeEnum : int32_t {
        EXPRESSION_VALUE_UNCHANGED = 200,
        EXPRESSION_VALUE_PARTLY_CHANGED = 201,
        EXPRESSION_VALUE_CHANGED = 202,
    };

    Expression();
    Expression(const ConstrainableFeature& left, OperatorEnum op, const ConstrainableFeature& right);
    Expression(const Expression& other);
    Expression& operator=(const Expression& other);
    ~Expression();
    bool operator==(const Expression& other) const { return IsEqual(other); }

    void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority);
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index);
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const;
    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const;
    bool AreFeaturesSupported() const;
    bool AreFeaturesApplicable() const;
    bool IsValueChanged() const;
    ValueChangeEnum HasValueChanged() const;
    bool IsEqual(const Expression& other) const;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag);
    FeaturePriority GetLowestNaturalPriority() const;
    FeaturePriority GetLowestPriority() const;
    SharedPtr<Expression> Clone() const;
    SharedPtr<Expression> CloneToPreSpecializeState() const;

    // The result as an integer value (an unspecified default integer when
    // the operands are unsupported, unspecified or the step has no result).
    SharedPtr<AttributeValue> EvaluateExpression() const;
    // Changes one operand so that the expression yields the value.
    bool AttemptToSatisfyExpression(ConstraintEngineMkII* engine, DataModelIds::ConditionStateEnum state,
                                    DataModelIds::tagComparisonEnum comparison, const SharedPtr<AttributeValue>& value,
                                    const ConditionOptions& options, const ConstraintMkII* constraint, bool hold,
                                    bool enforce, FeaturePriority& blockingPriority);
    void Dump(bool) const {}

    OperatorEnum GetOperatorEnum() const noexcept { return m_eOperator; }
    const SharedPtr<ConstrainableFeature>& GetLeftConstrainableFeature() const noexcept { return m_pLeft; }
    const SharedPtr<ConstrainableFeature>& GetRightConstrainableFeature() const noexcept { return m_pRight; }
    static CKString GetDebugDisplayStringForOperatorEnum(OperatorEnum op);

    // The arithmetic, exposed for its own tests. Compute: the result of
    // "left op right" (false when it has none). SolveFor...: the operand
    // value that makes "left op right" equal the wanted value given the
    // other operand (false when there is none).
    static bool Compute(OperatorEnum op, int32_t left, int32_t right, int32_t& result) noexcept;
    static bool SolveForLeft(OperatorEnum op, int32_t wanted, int32_t right, int32_t& left) noexcept;
    static bool SolveForRight(OperatorEnum op, int32_t wanted, int32_t left, int32_t& right) noexcept;

private:
    SharedPtr<ConstrainableFeature> m_pLeft;
    SharedPtr<ConstrainableFeature> m_pRight;
    SharedPtr<FeatureInfo> m_pLeftState;
    SharedPtr<FeatureInfo> m_pRightState;
    OperatorEnum m_eOperator = OPERATOR_ADD;
};

class CalculatedCondition : public SimpleCondition {
public:
    CalculatedCondition();
    CalculatedCondition(const ConstrainableFeature& feature, Comparison comparison, const Expression& expression,
                        const ConditionOptions& options, DerivedClassEnum derivedClass = CALCULATED_CONDITION);
    CalculatedCondition(const CalculatedCondition& other);
    CalculatedCondition& operator=(const CalculatedCondition& other);
    ~CalculatedCondition() override;

    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
    void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
    DataModelIds::ConditionStateEnum EvaluateCondition() const override;
    RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                         const ConstraintMkII* constraint, bool hold,
                                                         RectifyConditionEnum rectify,
                                                         FeaturePriority& blockingPriority,
                                                         SharedPtr<IConditionMkII>& blockingCondition) override;
    FeaturePriority GetLowestNaturalPriority() const override;
    // Its own and its expression's priorities combined: computed, never a state's own.
    const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const override
    {
        scratch = GetLowestNaturalPriority();
        return scratch;
    }
    FeaturePriority GetLowestPriority() const override;
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& other) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) override;

    const Expression& GetExpression() const noexcept { return m_oExpression; }

private:
    Expression m_oExpression;
};
