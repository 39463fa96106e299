#pragma once
// Condition: the value handle through which rule builders, the XML
// constraint reader and plug-in code build conditions. It holds one shared
// IConditionMkII; copies share it, the condition dies with its last handle.
//
// The constructors create the concrete kind from their arguments (a
// feature-relation, single-value, multi-value or complex condition);
// operator| joins two conditions into one flat complex condition that holds
// only when all its members hold.

#include <utility>

#include "modellib/constraintengine/conditions/ConditionEnums.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/SharedPtr.h"

class ConstrainableFeature;
class ValSet;
class RangeOfInteger;
class RangeOfDimension;
namespace CacheLineAllocation {
class ReleaseBatch;
}

class Condition {
public:
    using Comparison = DataModelIds::tagComparisonEnum;

    // Holds no condition.
    Condition();
    // FeatureRelationCondition (12) against the right-hand feature.
    Condition(const ConstrainableFeature& left, Comparison comparison, const ConstrainableFeature& right,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& left, Comparison comparison, DataModelIds::tagFeatureEnum right,
              const ConditionOptions& options = ConditionOptions());
    // SingleValueCondition (10).
    Condition(const ConstrainableFeature& feature, Comparison comparison, DataModelIds::tagValueEnum value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, const ValueId& value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, int value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfInteger& value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, const Dimension& value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfDimension& value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, const CKString& value,
              const ConditionOptions& options = ConditionOptions());
    Condition(const ConstrainableFeature& feature, Comparison comparison, bool value,
              const ConditionOptions& options = ConditionOptions());
    // MultiValueCondition (11).
    Condition(const ConstrainableFeature& feature, Comparison comparison, const ValSet& values,
              const ConditionOptions& options = ConditionOptions());
    // ComplexCondition (13) of the two held conditions (complex members are
    // taken over one by one, not nested).
    Condition(const Condition& first, const Condition& second, const ComplexConditionOptions& options);
    // Holds the argument's Clone().
    explicit Condition(const IConditionMkII& condition);
    // Holds the given condition itself.
    explicit Condition(const SharedPtr<IConditionMkII>& condition);
    explicit Condition(SharedPtr<IConditionMkII>&& condition) noexcept : m_pCondition(std::move(condition)) {}

    Condition(const Condition& other);
    Condition& operator=(const Condition& other);
    // A move hands the condition over and leaves the source empty.
    Condition(Condition&& other) noexcept = default;
    Condition& operator=(Condition&& other) noexcept = default;
    // Inline: the definitions of a model release theirs by the thousand.
    ~Condition() = default;
    // Lets go of the held condition as the destructor would (this is left
    // empty), the storage of a single-value condition that dies taken into
    // `blocks` (a model's rules die together); a single-value condition is
    // deleted as what it is, without a virtual call. Defined with the rules'
    // teardown (RuleTeardown.cpp).
    void ReleaseCondition(CacheLineAllocation::ReleaseBatch& blocks) noexcept;

    IConditionMkII* GetICondition() const noexcept { return m_pCondition.get(); }
    const SharedPtr<IConditionMkII>& GetSharedICondition() const noexcept { return m_pCondition; }
    bool IsEmpty() const noexcept { return m_pCondition.IsNull(); }

    // Both must hold a condition: their IsEqual.
    bool operator==(const Condition& other) const;
    bool operator!=(const Condition& other) const { return !(*this == other); }
    // An empty side yields the other side's condition; otherwise one flat
    // complex condition of both.
    Condition operator|(const Condition& other) const;

    void Dump(bool) const {}

private:
    SharedPtr<IConditionMkII> m_pCondition;
};
