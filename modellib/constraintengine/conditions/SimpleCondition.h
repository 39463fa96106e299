#pragma once
// The conditions that test one feature. SimpleCondition holds the tested
// feature, the comparison and the options; SingleValueCondition compares
// with one value, MultiValueCondition with a set of option values and
// FeatureRelationCondition with the current value of a second feature.
// Evaluation and rectification are delegated to the per-feature states
// (FeatureInfo) that specialisation binds.

#include "modellib/constraintengine/conditions/CacheLineAllocation.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include <memory>
#include <optional>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class IConstraintEngineMkIIHost;
class RangeOfInteger;
class RangeOfDimension;

// Aligned to a cache line: every run of a constraint reads the state, the
// options and the memo of both its conditions.
class alignas(64) SimpleCondition : public IConditionMkII {
public:
    KOVRA_CACHE_LINE_ALLOCATION

    using Comparison = DataModelIds::tagComparisonEnum;

    SimpleCondition(const ConstrainableFeature& feature, Comparison comparison, const ConditionOptions& options,
                    DerivedClassEnum derivedClass);
    // Shares the tested feature and the options (neither ever changes in
    // place): the conditions a rule document's read makes share one object
    // per distinct feature and per distinct options.
    SimpleCondition(const SharedPtr<ConstrainableFeature>& feature, Comparison comparison,
                    const SharedPtr<ConditionOptions>& options, DerivedClassEnum derivedClass);
    ~SimpleCondition() override;

    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
    void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
    FeaturePriority GetLowestNaturalPriority() const override;
    const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const override;
    FeaturePriority GetLowestPriority() const override;
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    bool IsEqual(const IConditionMkII& other) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) override;

    const SharedPtr<ConstrainableFeature>& GetConstrainableFeature() const noexcept { return m_pFeature; }
    // Before initialisation: the tested feature becomes the given object when
    // it is equal (patterns of one rule document share one object per
    // distinct feature).
    void ShareConstrainableFeature(const SharedPtr<ConstrainableFeature>& equal);
    const SharedPtr<FeatureInfo>& GetFeatureInfo() const noexcept { return m_pFeatureInfo; }
    const ConditionOptions& GetConditionOptions() const { return *m_pOptions; }
    const SharedPtr<ConditionOptions>& GetSharedConditionOptions() const noexcept { return m_pOptions; }
    Comparison GetComparisonEnum() const noexcept { return m_eComparison; }

    static Comparison GetInverseComparisonEnum(Comparison comparison) noexcept;
    // "EQUAL_TO" ...; "[not cached]!" for any other number.
    static CKString GetDebugDisplayStringForComparisonEnum(Comparison comparison);
    // A restriction (type 10) that may remove capabilities, asked with 3 or 1.
    static bool IsCapabilityConstraint(DataModelIds::ConditionStateEnum state, const ConstraintMkII* constraint);

protected:
    SimpleCondition(DerivedClassEnum derivedClass);
    SimpleCondition(const SimpleCondition& other);
    SimpleCondition& operator=(const SimpleCondition& other);
    // A fresh, unspecialised condition of the other's pattern: it shares the
    // tested feature and the options (neither ever changes in place) and
    // starts without states, override or memo.
    struct PatternCopy {};
    SimpleCondition(const SimpleCondition& pattern, PatternCopy);
    // The same bound to the given state at once (its constraint is recorded
    // by the caller), without a cell of specialised options of its own: the
    // copy takes the pattern's at once (TakeTreatmentOfUnspecified).
    SimpleCondition(const SimpleCondition& pattern, const SharedPtr<FeatureInfo>& state);
    // The same with the given options in place of the pattern's.
    inline SimpleCondition(const SimpleCondition& pattern, const SharedPtr<FeatureInfo>& state,
                           const SharedPtr<ConditionOptions>& options);

    // Gives this condition options with the treatment set: the shared
    // options are replaced, never changed in place, so the pattern and its
    // other copies keep theirs; copies of one pattern share one replacement.
    // While the engine of `constraint` specialises its rules, copies of other
    // patterns that start from the same options share the replacement too.
    void SetTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                   const ConstraintMkII* constraint = nullptr);
    // The same for a bound copy of the pattern, through the pattern's cell
    // (made now when the pattern has none).
    void TakeTreatmentOfUnspecified(const SimpleCondition& pattern, ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                    const ConstraintMkII* constraint);
    // The options in this pattern's cell when a copy of it would take them
    // for the treatment (they were made from the pattern's options with it);
    // null otherwise.
    inline const SharedPtr<ConditionOptions>* ReadySpecialisedOptions(
        ConditionOptions::TreatmentOfUnspecifiedEnum value) const;
    // The treatment of an unsupported feature under this condition's
    // options: sets the override it names and answers true when it forces
    // the outcome, false when it leaves the condition invalid.
    bool ApplyUnsupportedFeatureTreatment();
    // The executability rule on one state with this condition's options.
    ConditionExecutableStateEnum ExecutableStateOf(FeatureInfo* state);
    // GetConditionExecutableState through a memo of its last answer (and of
    // the evaluation override it left), for the conditions whose answer
    // depends only on the options, the value and the capability answers of
    // an option state. The memo holds while the state and the capability
    // epoch (FeatureInfo::GetCapabilityEpoch, which every change of an
    // options object moves too) stay the same; the options object itself is
    // replaced only by an assignment of the whole condition, memo included.
    // With a test value, an option state's answers for the same options,
    // value and comparison serve too (FeatureInfo::FindSharedExecutableAnswer).
    ConditionExecutableStateEnum MemoisedExecutableState(const SharedPtr<AttributeValue>* testValue = nullptr);
    // MemoisedExecutableState's answer where neither memo holds one: worked
    // out and memoised, and kept on the option state for the value given
    // (null: not kept there).
    __attribute__((noinline)) ConditionExecutableStateEnum WorkOutExecutableState(
        const SharedPtr<AttributeValue>* sharedValue, uint64_t epoch);
    // Equal states when both are specialised, else equal constrainable features.
    bool SameTestedFeature(const SimpleCondition& other) const;
    // The own part of Specialize: takes the state, records the constraint.
    void TakeState(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index);
    // The state at the index for a copy made bound (as TakeState checks it).
    static const SharedPtr<FeatureInfo>& StateAt(const FeatureInfoVector& states, unsigned int index);

    // Makes this part, which holds no state, what the pattern-copy
    // constructor makes of `pattern`'s
    // (SingleValueCondition::MakeOverAsPatternCopyOf): the members taken
    // from the pattern only when written since, or `all`.
    bool MakeOverAsPatternCopy(const SimpleCondition& pattern, bool all) noexcept;
    // Whether a member taken from the pattern was written since (see
    // m_oPatternMembersWritten).
    bool PatternMembersWritten() const noexcept { return m_oPatternMembersWritten.written; }

    // This part's members released, last to first, as its destructor
    // releases them (SingleValueCondition::DestroyInTeardown).
    void ReleaseMembersInTeardown() noexcept;

    // ReleaseMembersInTeardown releases the members one by one
    // (RuleTeardown.cpp): a member with a destructor added here, or a
    // destructor with a body, is taken there too.
    SharedPtr<ConstrainableFeature> m_pFeature;
    SharedPtr<FeatureInfo> m_pFeatureInfo;
    SharedPtr<ConditionOptions> m_pOptions;
    Comparison m_eComparison = DataModelIds::EQUAL_TO;

private:
    struct ExecutableStateMemo {
        uint64_t epoch = 0;
        const FeatureInfo* state = nullptr;
        ConditionExecutableStateEnum answer = EXECUTABLE;
        ConditionEvaluationOverrideEnum override = OVERRIDE_NONE;
    };
    // The options with the treatment of unspecified that specialisation
    // gives the copies of one pattern: made by the first copy that needs
    // them, taken over by the later copies (one cell per pattern, shared by
    // its copies).
    // Thread-own counts, as the conditions' other parts: the copies of a
    // pattern are used on the thread of their models.
    struct SpecialisedOptions {
        KOVRA_POOLED_ALLOCATION
        const ConditionOptions* base = nullptr;
        SharedPtr<ConditionOptions> options;
        SharedPtrEmbeddedBlock block;
        // The treatment that `options` name, taken with them (options never
        // change in place): a bound copy asks without reaching them.
        int32_t treatment = -1;
    };
    // The pattern's cell (made now when it has none).
    static const SharedPtr<SpecialisedOptions>& CellOf(const SimpleCondition& pattern);
    bool MayMemoiseExecutableState();
    void ApplyTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                     const ConstraintMkII* constraint, SpecialisedOptions* shared);
    // Whether m_executableMemo holds an answer (beside the comparison: the
    // conditions' copies are small, a cache line fewer each).
    bool m_bExecutableMemoValid = false;
    // Set when a member that a pattern's copy takes from its pattern (the
    // options, the comparison, the value, the kind, the cell) is written
    // after the copy was made: a copy made over (MakeOverAsPatternCopy)
    // takes those back only then. A copy or an assignment of a condition is
    // marked.
    struct PatternMembersMark {
        bool written = false;
        PatternMembersMark() = default;
        PatternMembersMark(const PatternMembersMark&) noexcept : written(true) {}
        PatternMembersMark& operator=(const PatternMembersMark&) noexcept
        {
            written = true;
            return *this;
        }
    };
    PatternMembersMark m_oPatternMembersWritten;
    ExecutableStateMemo m_executableMemo;
    mutable SharedPtr<SpecialisedOptions> m_pSpecialisedOptions;
};

class SingleValueCondition final : public SimpleCondition {
public:
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, DataModelIds::tagValueEnum value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const ValueId& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, int value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfInteger& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const Dimension& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const RangeOfDimension& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const CKString& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, bool value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    // Keeps the value's shallow clone.
    SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison, const AttributeValue& value,
                         const ConditionOptions& options, DerivedClassEnum derivedClass = SINGLE_VALUE_CONDITION);
    // Shares the feature and the options (see SimpleCondition), and the
    // value (which never changes in place either).
    SingleValueCondition(const SharedPtr<ConstrainableFeature>& feature, Comparison comparison,
                         const SharedPtr<AttributeValue>& value, const SharedPtr<ConditionOptions>& options);
    SingleValueCondition(const SingleValueCondition& other);
    SingleValueCondition(const SingleValueCondition& pattern, PatternCopy);
    SingleValueCondition& operator=(const SingleValueCondition& other);
    ~SingleValueCondition() override;

    ConditionExecutableStateEnum GetConditionExecutableState() override { return MemoisedExecutableState(&m_pValue); }
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
    DataModelIds::ConditionStateEnum EvaluateCondition() const override;
    RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                         const ConstraintMkII* constraint, bool hold,
                                                         RectifyConditionEnum rectify,
                                                         FeaturePriority& blockingPriority,
                                                         SharedPtr<IConditionMkII>& blockingCondition) override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound: no unspecialised copy is made first.
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    // The same made in `room`, storage for one SingleValueCondition that the
    // caller keeps and destroys the copy in (`placed` is set to the copy as
    // soon as it exists): the handle returned does not own the copy.
    SharedPtr<IConditionMkII> CloneSpecializedInto(void* room, SingleValueCondition*& placed,
                                                   ConstraintMkII* constraint, const FeatureInfoVector& states,
                                                   unsigned int& index) const;
    bool IsEqual(const IConditionMkII& other) const override;
    CKString GetValueToCompareDumpDisplayString(bool verbose) const override;

    const SharedPtr<AttributeValue>& GetValue() const noexcept { return m_pValue; }
    // The id an option state compares the value by (see m_eTestValue).
    DataModelIds::tagValueEnum GetTestValueEnum() const noexcept { return m_eTestValue; }

    // What Initialize does, without the virtual call, with the engine's
    // host given (null for no engine): a rule definition's initialisation
    // binds its single-value conditions so, thousands per model (defined
    // with it, in line there).
    void InitializeSingleValue(ConstraintEngineMkII* engine, IConstraintEngineMkIIHost* host);

    // Makes this condition what CloneToPreSpecializeState of `pattern` makes
    // (its handle block left as it is): a rule's copy kept for another
    // engine starts again. False, with nothing changed, while the pattern
    // has no cell of specialised options yet (no copy of it was made).
    // With `all`, every member is taken again (the condition may not be one
    // that was made as a copy of `pattern`).
    bool MakeOverAsPatternCopyOf(const SingleValueCondition& pattern, bool all) noexcept;

    // Ends the life of a copy that dies with its model's rules (ReleaseAll):
    // its members are released in the destructor's order, without the
    // destructor's passes through the base classes, whose destructors only
    // release members. The storage is the caller's to give back.
    void DestroyInTeardown() noexcept;

private:
    // Makes a constraint's two bound copies in place (BindCopy, in line).
    friend class ConstraintMkII;
    inline SingleValueCondition(const SingleValueCondition& pattern, const SharedPtr<FeatureInfo>& state,
                                const SharedPtr<ConditionOptions>& options);
    // The treatment of unspecified that specialisation gives a condition of
    // this pattern; false when its options name one already.
    inline bool SpecialisedTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum& value) const;
    // The options a bound copy of this pattern takes at once: the pattern's
    // own when specialisation decides no treatment of unspecified, else those
    // its cell holds for the treatment decided (ReadySpecialisedOptions);
    // null when the copy takes options not made yet (it starts with the
    // pattern's, then TakeTreatmentOfUnspecified).
    inline const SharedPtr<ConditionOptions>* BoundCopyOptions() const;
    // CloneSpecialized's work, the copy made in `room` (then not owned by
    // the handle, `placed` set) or, for no room, in storage of its own.
    SharedPtr<IConditionMkII> BindCopy(void* room, SingleValueCondition** placed, ConstraintMkII* constraint,
                                       const FeatureInfoVector& states, unsigned int& index) const;

    // DestroyInTeardown releases the members one by one (RuleTeardown.cpp):
    // a member with a destructor added here is released there too.
    SharedPtr<AttributeValue> m_pValue;
    // The id an option state compares m_pValue by, taken with the value (a
    // value id is its number): the copies a specialisation makes take the
    // pattern's, so no run looks it up through the value.
    DataModelIds::tagValueEnum m_eTestValue = DataModelIds::VALUE_UNSPECIFIED;
    // Whether m_pValue is the unspecified option value, taken when the value
    // is: every copy a specialisation makes of the pattern asks.
    bool m_bValueIsUnspecified = false;
    // The control block of the SharedPtr a copy is handed out in (the copies
    // of a model's rules come by the thousand: one allocation each).
    SharedPtrEmbeddedBlock m_oHandleBlock;
};

class MultiValueCondition : public SimpleCondition {
public:
    MultiValueCondition(const ConstrainableFeature& feature, Comparison comparison, const ValSet& values,
                        const ConditionOptions& options, DerivedClassEnum derivedClass = MULTI_VALUE_CONDITION);
    MultiValueCondition(const MultiValueCondition& other);
    MultiValueCondition(const MultiValueCondition& pattern, PatternCopy);
    MultiValueCondition& operator=(const MultiValueCondition& other);
    ~MultiValueCondition() override;

    ConditionExecutableStateEnum GetConditionExecutableState() override { return MemoisedExecutableState(); }
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
    DataModelIds::ConditionStateEnum EvaluateCondition() const override;
    RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                         const ConstraintMkII* constraint, bool hold,
                                                         RectifyConditionEnum rectify,
                                                         FeaturePriority& blockingPriority,
                                                         SharedPtr<IConditionMkII>& blockingCondition) override;
    FeaturePriority GetLowestNaturalPriority() const override;
    FeaturePriority GetLowestPriority() const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound (a condition of this very class; kinds derived from it
    // that do not make their own clone, then specialise).
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;
    CKString GetValueToCompareDumpDisplayString(bool verbose) const override;

    const SharedPtr<ValSet>& GetValSet() const noexcept { return m_pValues; }
    // Shares the given set (the condition handlers of the media-size and
    // tray conditions hand out one set per distinct condition).
    void SetValSet(const SharedPtr<ValSet>& values) { m_pValues = values; }

protected:
    // A copy of the pattern bound to the state at once: it shares the
    // pattern's feature and value set, and the options it is to have once
    // FinishBoundCopy has given it the treatment of unspecified (given the
    // same `unspecifiedInValues`) where the pattern's cell holds them
    // already, else the pattern's (its constraint is recorded by
    // FinishBoundCopy).
    MultiValueCondition(const MultiValueCondition& pattern, const SharedPtr<FeatureInfo>& state,
                        bool unspecifiedInValues);
    // The multi-value part of Specialize.
    void SpecializeMultiValue(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index);
    // The same for a copy made bound by the constructor above: records the
    // constraint with the state, advances the index and gives the treatment
    // of unspecified through the pattern, as a fresh copy of the pattern
    // whose value set holds the unspecified value or not would take it.
    void FinishBoundCopy(const MultiValueCondition& pattern, bool unspecifiedInValues, ConstraintMkII* constraint,
                         unsigned int& index);
    // The treatment of unspecified that specialisation gives a copy whose
    // options name none.
    ConditionOptions::TreatmentOfUnspecifiedEnum TreatmentForUnspecifiedInValues(bool unspecifiedInValues) const noexcept
    {
        const bool equality = m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS;
        return unspecifiedInValues == equality ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                               : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    }
    // The options a bound copy of this pattern starts with (see the
    // constructor above).
    const SharedPtr<ConditionOptions>& BoundCopyOptions(bool unspecifiedInValues) const;

    SharedPtr<ValSet> m_pValues;
};

class FeatureRelationCondition : public SimpleCondition {
public:
    FeatureRelationCondition(const ConstrainableFeature& left, Comparison comparison, const ConstrainableFeature& right,
                             const ConditionOptions& options,
                             DerivedClassEnum derivedClass = FEATURE_RELATION_CONDITION);
    FeatureRelationCondition(const FeatureRelationCondition& other);
    FeatureRelationCondition(const FeatureRelationCondition& pattern, PatternCopy);
    FeatureRelationCondition& operator=(const FeatureRelationCondition& other);
    ~FeatureRelationCondition() override;

    bool DoesFeatureParticipate(const FeatureIdWithContext& feature) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& context) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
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
    const FeaturePriority& LowestNaturalPriorityOf(FeaturePriority& scratch) const override;
    FeaturePriority GetLowestPriority() const override;
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const override;
    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound (as MultiValueCondition's).
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag) override;

    const SharedPtr<ConstrainableFeature>& GetRightConstrainableFeature() const noexcept { return m_pRightFeature; }
    const SharedPtr<FeatureInfo>& GetRightFeatureInfo() const noexcept { return m_pRightFeatureInfo; }

private:
    FeatureRelationCondition(const FeatureRelationCondition& pattern, const SharedPtr<FeatureInfo>& left,
                             const SharedPtr<FeatureInfo>& right);

    SharedPtr<ConstrainableFeature> m_pRightFeature;
    SharedPtr<FeatureInfo> m_pRightFeatureInfo;
};

// In line: every run of a constraint asks it of both its conditions.
__attribute__((always_inline)) inline IConditionMkII::ConditionExecutableStateEnum
SimpleCondition::MemoisedExecutableState(
    const SharedPtr<AttributeValue>* testValue)
{
    // The two answers found without working anything out come first and
    // call nothing (most first runs of a model's rules end here); the rest
    // is WorkOutExecutableState's.
    ExecutableStateMemo& memo = m_executableMemo;
    const uint64_t epoch = FeatureInfo::GetCapabilityEpoch();
    FeatureInfo* state = m_pFeatureInfo.get();
    if (m_bExecutableMemoValid && memo.epoch == epoch && memo.state == state) {
        SetConditionEvaluationOverrideEnum(memo.override);
        return memo.answer;
    }
    // An answer another condition left on the option state for the same
    // options, value and comparison in this epoch is the one this condition
    // would work out, and it was kept only where a memo may hold it (only
    // option states keep any: another state answers none at once).
    const FeatureInfo::SharedExecutableAnswer* known =
        testValue && state ? state->FindSharedExecutableAnswer(epoch, m_pOptions.get(), testValue->get(), m_eComparison)
                           : nullptr;
    if (!known) {
        // Only a value that many conditions hold is worth the table (the
        // rules read from one document share their values; others rarely
        // meet again).
        constexpr int32_t kManyHolders = 8;
        const bool keep = testValue && state && state->GetKind() == FeatureInfo::E_OPTION &&
                          testValue->GetReferenceCount() > kManyHolders;
        return WorkOutExecutableState(keep ? testValue : nullptr, epoch);
    }
    const auto answer = static_cast<ConditionExecutableStateEnum>(known->answer);
    const auto override = static_cast<ConditionEvaluationOverrideEnum>(known->override);
    SetConditionEvaluationOverrideEnum(override);
    m_bExecutableMemoValid = true;
    memo.epoch = epoch;
    memo.state = state;
    memo.answer = answer;
    memo.override = override;
    return answer;
}
