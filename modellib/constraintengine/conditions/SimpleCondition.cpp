/*
 * Conditions that test one feature against a single value, a set of values, or another feature's
 * current value. A condition starts as a pattern holding a feature, a comparison and options;
 * specialising binds it, or a copy of it, to feature states taken from a vector through a running
 * index. The executable-state check then runs before evaluation, because it may leave an override
 * that evaluation returns without looking at the state. Rectifying passes the comparison on to the
 * bound states. Copies share feature, options and value objects with their pattern, so changed
 * options are put in place as a new object.
 */
#include "modellib/constraintengine/conditions/SimpleConditionBinding.h"

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/engine/MultiOptionFeatureInfo.h"
#include "modellib/constraintengine/engine/OptionFeatureInfo.h"
#include "modellib/datamodel/RangeOfDimension.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/PooledAllocation.h"

#include <new>
#include <typeinfo>

using DataModelIds::ConditionStateEnum;

namespace {

// The type tag is checked before the downcast, so a null value or one of another type, such as an
// integer, simply answers false.
bool IsUnspecifiedOptionValue(const AttributeValue* value)
{
    return value && value->GetAttributeValueType() == AttributeValue::AVTE_OPTION &&
           static_cast<const OptionValue*>(value)->GetValueIdValueIncludeUnspecified().GetValueEnum() ==
               DataModelIds::VALUE_UNSPECIFIED;
}

// A null value or one that is not an option gives an empty set, so the caller asks its coverage
// question with no values at all.
ValSet OneValueSet(const AttributeValue* value)
{
    ValSet set;
    if (value && value->GetAttributeValueType() == AttributeValue::AVTE_OPTION)
        set.Add(static_cast<const OptionValue*>(value)->GetValueIdValueIncludeUnspecified());
    return set;
}

// The kind tag stands in for a dynamic cast. Null is accepted and passed through, which lets
// callers chain this test with AsMultiOption without checking the state first.
OptionBaseFeatureInfo* AsOption(FeatureInfo* state)
{
    return state && state->GetKind() == FeatureInfo::E_OPTION ? static_cast<OptionBaseFeatureInfo*>(state) : nullptr;
}

MultiOptionFeatureInfo* AsMultiOption(FeatureInfo* state)
{
    return state && state->GetKind() == FeatureInfo::E_MULTI_OPTION ? static_cast<MultiOptionFeatureInfo*>(state)
                                                                    : nullptr;
}

// The comparison seen from the other side of a feature relation: "L < R"
// is "R > L".
DataModelIds::tagComparisonEnum MirrorComparison(DataModelIds::tagComparisonEnum comparison) noexcept
{
    // Swapping the operands is not negating: LESS_THAN becomes GREATER_THAN here, but
    // GREATER_THAN_OR_EQUAL_TO in GetInverseComparisonEnum. Equality, the inverse-of pair and the
    // containment comparisons come back unchanged through the default.
    switch (comparison) {
    case DataModelIds::LESS_THAN: return DataModelIds::GREATER_THAN;
    case DataModelIds::GREATER_THAN: return DataModelIds::LESS_THAN;
    case DataModelIds::LESS_THAN_OR_EQUAL_TO: return DataModelIds::GREATER_THAN_OR_EQUAL_TO;
    case DataModelIds::GREATER_THAN_OR_EQUAL_TO: return DataModelIds::LESS_THAN_OR_EQUAL_TO;
    default: return comparison;
    }
}

// Both pointers must be set, since they are dereferenced unchecked. Two separate state objects
// count as the same when their feature ids with context are equal.
bool SameState(const SharedPtr<FeatureInfo>& a, const SharedPtr<FeatureInfo>& b)
{
    return a->GetFeatureIdWithContext().IsEqual(b->GetFeatureIdWithContext());
}

// The current value of a state, or the unspecified option value.
SharedPtr<AttributeValue> CurrentOrUnspecified(FeatureInfo& state)
{
    // The result is never null: it is either a fresh clone of the current value or a new
    // unspecified option value. A state without a value can therefore be used as the other operand
    // of a comparison without a special case.
    SharedPtr<AttributeValue> current = state.GetCurrentValue();
    if (current)
        return SharedPtr<AttributeValue>(current->ShallowClone().release());
    return SharedPtr<AttributeValue>(new OptionValue(ValueId(DataModelIds::VALUE_UNSPECIFIED)));
}

// Records the constraint with the state (nothing for no constraint).
void Participate(FeatureInfo& state, ConstraintMkII* constraint)
{
    // The constraint is recorded together with its own priority, read at this moment.
    if (constraint)
        state.AddParticipatingConstraint(constraint, constraint->GetPriority());
}

bool IsOptionFeature(const FeatureId& feature)
{
    // Asking a feature for its unique syntax can throw. A feature that cannot answer is treated as
    // not being an option, so the constructor using this test leaves its value set alone and does
    // not fail.
    try {
        return feature.GetUniqueSyntax() == AttributeValue::AVTE_OPTION;
    } catch (const KovraException&) {
        return false;
    }
}

}  // namespace

// ---- SimpleCondition -------------------------------------------------------------

SimpleCondition::SimpleCondition(const ConstrainableFeature& feature, Comparison comparison,
                                 const ConditionOptions& options, DerivedClassEnum derivedClass)
    : IConditionMkII(derivedClass), m_pFeature(new ConstrainableFeature(feature)), m_pOptions(options.Clone()),
      m_eComparison(comparison)
{
}

// Shares the caller's feature and options where the overload above makes its own copies. Whoever
// holds the same options sees any change made inside them, which is why the treatment setters
// replace the pointer.
SimpleCondition::SimpleCondition(const SharedPtr<ConstrainableFeature>& feature, Comparison comparison,
                                 const SharedPtr<ConditionOptions>& options, DerivedClassEnum derivedClass)
    : IConditionMkII(derivedClass), m_pFeature(feature), m_pOptions(options), m_eComparison(comparison)
{
}

SimpleCondition::SimpleCondition(DerivedClassEnum derivedClass)
    : IConditionMkII(derivedClass), m_pFeature(new ConstrainableFeature()), m_pOptions(new ConditionOptions())
{
}

// Copies the bound state too, so the copy tests the same feature state. The PatternCopy
// constructor below leaves the state out and takes the pattern's options cell with it.
SimpleCondition::SimpleCondition(const SimpleCondition& other) = default;
SimpleCondition& SimpleCondition::operator=(const SimpleCondition& other) = default;
// The destructor: RuleTeardown.cpp.

SimpleCondition::SimpleCondition(const SimpleCondition& pattern, PatternCopy)
    : IConditionMkII(pattern.GetDerivedClassEnum()), m_pFeature(pattern.m_pFeature), m_pOptions(pattern.m_pOptions),
      m_eComparison(pattern.m_eComparison), m_pSpecialisedOptions(CellOf(pattern))
{
}

// Returns the options cell that a pattern and its copies share, making it on first use. The call
// writes to the pattern although it is passed as const, and the returned reference is to the
// pattern's own member, so it lasts no longer than the pattern.
const SharedPtr<SimpleCondition::SpecialisedOptions>& SimpleCondition::CellOf(const SimpleCondition& pattern)
{
    // Made once per pattern, out of line: every copy of the pattern asks.
    if (!pattern.m_pSpecialisedOptions) [[unlikely]] {
        // Creation sits in a separate cold function so that the usual path through CellOf is one
        // test and a return.
        [&pattern]() __attribute__((noinline, cold)) {
            SpecialisedOptions* cell = new SpecialisedOptions();
            // The reference-count block lives inside the cell itself, so cell and block are one
            // allocation and go together.
            pattern.m_pSpecialisedOptions = SharedPtr<SpecialisedOptions>::OwningEmbedded(cell, cell->block);
        }();
    }
    return pattern.m_pSpecialisedOptions;
}

// Binds a copy to a state while keeping the pattern's options as they are; the delegated
// constructor also accepts other options, which the single-value and multi-value copies use.
SimpleCondition::SimpleCondition(const SimpleCondition& pattern, const SharedPtr<FeatureInfo>& state)
    : SimpleCondition(pattern, state, pattern.m_pOptions)
{
}

// Uses the cell this condition already has and does not create one. Without a cell the pointer is
// null, and the work falls to the engine's memo or to a fresh clone.
void SimpleCondition::SetTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                                const ConstraintMkII* constraint)
{
    ApplyTreatmentOfUnspecified(value, constraint, m_pSpecialisedOptions.get());
}

// Works through the pattern's cell, creating it if needed, so the options worked out for this copy
// are ready for the next copy of the same pattern.
void SimpleCondition::TakeTreatmentOfUnspecified(const SimpleCondition& pattern,
                                                 ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                                 const ConstraintMkII* constraint)
{
    ApplyTreatmentOfUnspecified(value, constraint, CellOf(pattern).get());
}

// Gives this condition options that equal its present ones except for the treatment of
// unspecified. It tries the shared cell, then the engine's memo, then clones. The present options
// object is left untouched in all three cases, because patterns and other conditions may hold it
// too.
void SimpleCondition::ApplyTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum value,
                                                  const ConstraintMkII* constraint, SpecialisedOptions* shared)
{
    // The cell is good only for the very options object it was derived from. If this condition
    // holds different options, taking the cell's would silently swap in the other members as well,
    // so the address is compared before the treatment.
    if (shared && shared->base == m_pOptions.get() && shared->options) {
        const SharedPtr<ConditionOptions::TreatmentOfUnspecifiedEnum>& treatment =
            shared->options->GetTreatmentOfUnspecified();
        if (treatment && *treatment == value) {
            m_pOptions = shared->options;
            // Marks that the options no longer are the ones taken from the pattern. Both ways out
            // of this method set it.
            m_oPatternMembersWritten.written = true;
            // As a change of the options would.
            FeatureInfo::NoteCapabilityChange();
            return;
        }
    }
    // The address is taken now because m_pOptions is replaced before the cell is filled, and the
    // cell must record the options that were the starting point, not the result.
    const ConditionOptions* base = m_pOptions.get();
    // A memo is available only through a constraint that has an engine which in turn offers one.
    // If any link is missing, the code below clones for this condition alone.
    ConstraintEngineMkII* engine = constraint ? constraint->GetEngine() : nullptr;
    ConstraintEngineMkII::SpecialisedOptionsMemo* memo = engine ? engine->GetSpecialisedOptionsMemo() : nullptr;
    SharedPtr<ConditionOptions> own;
    if (memo) {
        // The key hashes the option members together with the wanted treatment. Different options
        // can share a hash, so equal_range returns all candidates and each is checked in full.
        const size_t key = m_pOptions->GetMembersHash(static_cast<uint32_t>(value));
        const auto [first, last] = memo->equal_range(key);
        for (auto it = first; it != last; ++it) {
            const ConstraintEngineMkII::SpecialisedOptions& known = it->second;
            const SharedPtr<ConditionOptions::TreatmentOfUnspecifiedEnum>& treatment =
                known.options->GetTreatmentOfUnspecified();
            // Equal keys prove nothing by themselves. The treatment must match and the entry's
            // starting options must have the same members as ours; only then are its derived
            // options what a clone of ours would become.
            if (treatment && *treatment == value && known.base->HasSameMembers(*m_pOptions)) {
                own = known.options;
                // As a change of the options would.
                FeatureInfo::NoteCapabilityChange();
                break;
            }
        }
        // No candidate matched, so the clone is changed first and stored afterwards. Once in the
        // memo it may be shared with other conditions and must not be modified.
        if (!own) {
            own = SharedPtr<ConditionOptions>(m_pOptions->Clone());
            own->SetTreatmentOfUnspecifiedEnum(value);
            // The starting options are stored beside the result because later lookups compare
            // members against them, not against the changed options.
            memo->emplace(key, ConstraintEngineMkII::SpecialisedOptions{m_pOptions, own});
        }
    } else {
        own = SharedPtr<ConditionOptions>(m_pOptions->Clone());
        own->SetTreatmentOfUnspecifiedEnum(value);
    }
    m_pOptions = own;
    m_oPatternMembersWritten.written = true;
    // The first treatment fills the cell and keeps it. If a pattern's first copy takes
    // OR_VALUE_IS_UNSPECIFIED and a later one needs AND_VALUE_IS_NOT_UNSPECIFIED, the later one
    // misses the cell, goes to the memo or a clone, and leaves the cell as it was.
    if (shared && !shared->options) {
        shared->base = base;
        shared->options = own;
        shared->treatment = static_cast<int32_t>(value);
    }
}

// Swaps in another object only if it compares equal, so the tested feature stays the same and two
// equal descriptions can become one. Null and the object already held are ignored.
void SimpleCondition::ShareConstrainableFeature(const SharedPtr<ConstrainableFeature>& equal)
{
    if (equal && equal.get() != m_pFeature.get() && *equal == *m_pFeature)
        m_pFeature = equal;
}

// Once bound, the condition answers for exactly the state's own feature. Before that it can only
// ask whether its feature description represents the given one.
bool SimpleCondition::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    if (m_pFeatureInfo) {
        // The state asking of its own feature (as it lists the constraints it
        // triggers) needs no comparison of the keys.
        const FeatureIdWithContext& own = m_pFeatureInfo->GetFeatureIdWithContext();
        // The address test comes first as the cheap case: a state passing in its own id matches
        // without the key comparison.
        return &own == &feature || own.IsEqual(feature);
    }
    return m_pFeature->IsRepresented(feature);
}

bool SimpleCondition::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    return m_pFeature->IsContextInvolved(context);
}

// A true result means the condition cannot be used at all. When the options give a fixed answer
// for unsupported features, the result is false and the override set on the way carries that
// answer to EvaluateCondition.
bool SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    // A feature without a state (a syntax no state is kept for) counts as
    // unsupported.
    if (m_pFeatureInfo && m_pFeatureInfo->IsSupported())
        return false;
    return !ApplyUnsupportedFeatureTreatment();
}

bool SimpleCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !m_pFeatureInfo || !m_pFeatureInfo->IsSupported();
}

// Turns the options' treatment into an override and reports whether there was one. In the default
// case the override is left as it stands, so callers reset it to OVERRIDE_NONE beforehand;
// otherwise an older forced answer would survive.
bool SimpleCondition::ApplyUnsupportedFeatureTreatment()
{
    switch (m_pOptions->GetInterpretedTreatmentOfUnsupportedFeature()) {
    case ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED:
        SetConditionEvaluationOverrideEnum(OVERRIDE_MET);
        return true;
    case ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED:
        SetConditionEvaluationOverrideEnum(OVERRIDE_NOT_MET);
        return true;
    default: return false;
    }
}

// Support of the feature is settled before its values are looked at. The FORCED results go with an
// override already set, while the INVALID ones mean that the options offer no answer.
IConditionMkII::ConditionExecutableStateEnum SimpleCondition::ExecutableStateOf(FeatureInfo* state)
{
    if (state && state->IsSupported()) {
        // The subclasses differ here. MultiValueCondition only reports the situation, and the
        // switch below applies the options. SingleValueCondition sets the override itself and
        // returns false for a forced answer, so that case leaves as EXECUTABLE with the override
        // in place.
        if (!IsConditionInvalidDueToInvolvingOnlyUnsupportedValues())
            return EXECUTABLE;
        switch (m_pOptions->GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues()) {
        case ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(OVERRIDE_MET);
            return FORCED_ONLY_UNSUPPORTED_VALUES;
        case ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(OVERRIDE_NOT_MET);
            return FORCED_ONLY_UNSUPPORTED_VALUES;
        default: return INVALID_ONLY_UNSUPPORTED_VALUES;
        }
    }
    return ApplyUnsupportedFeatureTreatment() ? FORCED_FEATURE_UNSUPPORTED : INVALID_FEATURE_UNSUPPORTED;
}

// Clearing the override first is essential: ExecutableStateOf sets one only for forced outcomes,
// and EvaluateCondition would otherwise keep returning an answer forced in an earlier round.
IConditionMkII::ConditionExecutableStateEnum SimpleCondition::GetConditionExecutableState()
{
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    return ExecutableStateOf(m_pFeatureInfo.get());
}

// Tells whether the last executable state depends only on things covered by the capability epoch.
// An answer that also looked at a current value must not be kept, since that value can change
// without the epoch telling.
bool SimpleCondition::MayMemoiseExecutableState()
{
    FeatureInfo* state = m_pFeatureInfo.get();
    if (!state)
        return true;  // the options alone decide
    // Multi-option states are excluded because their coverage check takes current values into
    // account as well as the supported ones.
    if (state->GetKind() != FeatureInfo::E_OPTION)
        return false;
    // For an unsupported feature the answer comes from the options' treatment alone, so no value
    // can alter it.
    if (!state->IsSupported())
        return true;
    if (m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS)
        return true;  // the supported values decide
    // The other comparisons look at the current value of a user-definable
    // feature (the answer just computed asked for the flag already).
    return !state->IsUserDefinable();
}

// MemoisedExecutableState: in line, in the header.

IConditionMkII::ConditionExecutableStateEnum SimpleCondition::WorkOutExecutableState(
    const SharedPtr<AttributeValue>* sharedValue, uint64_t epoch)
{
    // Works out the executable state afresh and fills this condition's memo with it. The memo is
    // written even when the answer may not be reused; m_bExecutableMemoValid tells the difference.
    ExecutableStateMemo& memo = m_executableMemo;
    FeatureInfo* state = m_pFeatureInfo.get();
    // The qualified name turns off virtual dispatch, so a subclass override such as
    // FeatureRelationCondition's, which also checks the right feature, is not run from here.
    const ConditionExecutableStateEnum answer = SimpleCondition::GetConditionExecutableState();
    m_bExecutableMemoValid = MayMemoiseExecutableState();
    memo.epoch = epoch;
    memo.state = state;
    memo.answer = answer;
    // The override belongs to the answer. Reusing only the state would lose whether a forced
    // condition was forced to met or to not met.
    memo.override = GetConditionEvaluationOverrideEnum();
    // Kept for the epoch it was worked out in, unless that moved meanwhile.
    if (sharedValue && m_bExecutableMemoValid && FeatureInfo::GetCapabilityEpoch() == epoch)
        state->KeepSharedExecutableAnswer(epoch, m_pOptions, *sharedValue, m_eComparison, answer, memo.override);
    return answer;
}

bool SimpleCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const
{
    return m_pFeature->IsNonStatusFeatureFor(engine);
}

// An unbound condition is not applicable, so callers need no separate null test.
bool SimpleCondition::AreFeaturesApplicable() const
{
    return m_pFeatureInfo && m_pFeatureInfo->AreConstraintsApplicable();
}

// One feature can only be changed or unchanged; the partly changed result comes from the
// two-feature condition below.
IConditionMkII::ValueChangeEnum SimpleCondition::IsValueChanged()
{
    return m_pFeatureInfo && m_pFeatureInfo->WasChangedInCycle() ? VALUE_CHANGED : VALUE_UNCHANGED;
}

void SimpleCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    features.push_back(m_pFeature->GetFeatureId());
}

// A null engine is still recorded, but the feature is then not interned, as there is no host to
// ask.
void SimpleCondition::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum)
{
    RecordEngine(engine);
    if (engine)
        engine->GetHost().InternConstrainableFeature(m_pFeature);
}

FeaturePriority SimpleCondition::GetLowestNaturalPriority() const
{
    return m_pFeatureInfo ? m_pFeatureInfo->GetNaturalPriority() : FeaturePriority();
}

// Avoids copying the priority. The reference points either into the bound state or at the caller's
// scratch object, so both must outlive its use; scratch is cleared and returned when no state is
// bound.
const FeaturePriority& SimpleCondition::LowestNaturalPriorityOf(FeaturePriority& scratch) const
{
    if (m_pFeatureInfo)
        return m_pFeatureInfo->GetNaturalPriority();
    scratch.Clear();
    return scratch;
}

FeaturePriority SimpleCondition::GetLowestPriority() const
{
    return m_pFeatureInfo ? m_pFeatureInfo->GetPriority() : FeaturePriority();
}

void SimpleCondition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    AddRepresentedFeatureEntry(*m_pFeature, features);
}

// Takes the next state from the vector and moves the index past it. With three states and index 1,
// states[1] is bound and the index becomes 2; with index 3 it throws before anything has changed.
void SimpleCondition::TakeState(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index)
{
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"condition state %u of %u", index, static_cast<uint32_t>(states.size()));
    // The slot may hold null, which is kept and later treated as an unsupported feature. The index
    // still moves on, so the conditions that follow read their own slots.
    m_pFeatureInfo = states[index];
    if (m_pFeatureInfo)
        Participate(*m_pFeatureInfo, constraint);
    ++index;
}

// Has the same bounds check as TakeState but does not advance the index. Callers do that
// themselves once they have used the slot, and the reference stays valid only while the vector is
// unchanged.
const SharedPtr<FeatureInfo>& SimpleCondition::StateAt(const FeatureInfoVector& states, unsigned int index)
{
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"condition state %u of %u", index, static_cast<uint32_t>(states.size()));
    return states[index];
}

void SimpleCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                                 bool)
{
    TakeState(constraint, states, index);
}

// With both conditions bound, the concrete features are compared. If either is unbound the feature
// descriptions decide, so a pattern can be compared with a bound condition.
bool SimpleCondition::SameTestedFeature(const SimpleCondition& other) const
{
    if (m_pFeatureInfo && other.m_pFeatureInfo)
        return SameState(m_pFeatureInfo, other.m_pFeatureInfo);
    return *m_pFeature == *other.m_pFeature;
}

bool SimpleCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    // Equal class tags make the downcast below valid. The subclasses call this method first and
    // rely on the same check for their own casts.
    if (other.GetDerivedClassEnum() != GetDerivedClassEnum())
        return false;
    const SimpleCondition& o = static_cast<const SimpleCondition&>(other);
    // Options are compared by content, so conditions holding separate but equal options objects
    // are still equal.
    return SameTestedFeature(o) && m_eComparison == o.m_eComparison && *m_pOptions == *o.m_pOptions;
}

// Only this constraint's disabling entry is removed from the state; the binding stays, and the
// condition can be evaluated again without being specialised anew.
void SimpleCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool)
{
    if (m_pFeatureInfo)
        m_pFeatureInfo->RemoveDisablingConstraint(constraint);
}

// Gives the logical negation, not the mirrored operand order: for the value 5, "5 < 5" is false
// and its inverse "5 >= 5" is true. Applying it twice to one of the listed comparisons gives the
// original back. The rectify methods use it to express what a forced not-met condition leaves for
// removal.
SimpleCondition::Comparison SimpleCondition::GetInverseComparisonEnum(Comparison comparison) noexcept
{
    switch (comparison) {
    case DataModelIds::EQUAL_TO: return DataModelIds::NOT_EQUAL_TO;
    case DataModelIds::NOT_EQUAL_TO: return DataModelIds::EQUAL_TO;
    case DataModelIds::LESS_THAN: return DataModelIds::GREATER_THAN_OR_EQUAL_TO;
    case DataModelIds::GREATER_THAN: return DataModelIds::LESS_THAN_OR_EQUAL_TO;
    case DataModelIds::LESS_THAN_OR_EQUAL_TO: return DataModelIds::GREATER_THAN;
    case DataModelIds::GREATER_THAN_OR_EQUAL_TO: return DataModelIds::LESS_THAN;
    case DataModelIds::EQUAL_TO_INVERSE_OF: return DataModelIds::NOT_EQUAL_TO_INVERSE_OF;
    case DataModelIds::NOT_EQUAL_TO_INVERSE_OF: return DataModelIds::EQUAL_TO_INVERSE_OF;
    case DataModelIds::CONTAINS: return DataModelIds::DOES_NOT_CONTAIN;
    case DataModelIds::DOES_NOT_CONTAIN: return DataModelIds::CONTAINS;
    }
    // Reached only by a number outside the listed enumerators, since each of those returns above.
    return DataModelIds::NOT_EQUAL_TO;
}

CKString SimpleCondition::GetDebugDisplayStringForComparisonEnum(Comparison comparison)
{
    switch (comparison) {
    case DataModelIds::EQUAL_TO: return CKString(u"EQUAL_TO");
    case DataModelIds::NOT_EQUAL_TO: return CKString(u"NOT_EQUAL_TO");
    case DataModelIds::LESS_THAN: return CKString(u"LESS_THAN");
    case DataModelIds::GREATER_THAN: return CKString(u"GREATER_THAN");
    case DataModelIds::LESS_THAN_OR_EQUAL_TO: return CKString(u"LESS_THAN_OR_EQUAL_TO");
    case DataModelIds::GREATER_THAN_OR_EQUAL_TO: return CKString(u"GREATER_THAN_OR_EQUAL_TO");
    case DataModelIds::EQUAL_TO_INVERSE_OF: return CKString(u"EQUAL_TO_INVERSE_OF");
    case DataModelIds::NOT_EQUAL_TO_INVERSE_OF: return CKString(u"NOT_EQUAL_TO_INVERSE_OF");
    case DataModelIds::CONTAINS: return CKString(u"CONTAINS");
    case DataModelIds::DOES_NOT_CONTAIN: return CKString(u"DOES_NOT_CONTAIN");
    }
    // Also the answer for a number outside the enumeration, so dumping a damaged comparison still
    // yields text.
    return CKString(u"[not cached]!");
}

// Decides whether rectifying goes through capability removal or through the ordinary attempt.
// Besides the constraint's type and removal setting, the state must be the settled or forced one;
// plain CONDITION_MET and CONDITION_NOT_MET take the ordinary path. A null constraint does too.
bool SimpleCondition::IsCapabilityConstraint(ConditionStateEnum state, const ConstraintMkII* constraint)
{
    return constraint && constraint->GetConstraintType() == 10 && constraint->GetCapabilityRemoval() != 31 &&
           (state == DataModelIds::CONDITION_MET_SETTLED || state == DataModelIds::CONDITION_NOT_MET_FORCED);
}

// ---- SingleValueCondition ----------------------------------------------------------

#define KOVRA_SINGLE_VALUE_CTOR(ArgType, Make)                                                                   \
    SingleValueCondition::SingleValueCondition(const ConstrainableFeature& feature, Comparison comparison,      \
                                               ArgType value, const ConditionOptions& options,                   \
                                               DerivedClassEnum derivedClass)                                    \
        : SimpleCondition(feature, comparison, options, derivedClass), m_pValue(Make),                          \
          m_eTestValue(OptionFeatureInfo::TestValueIdOf(m_pValue.get()).GetValueEnum()),                          \
          m_bValueIsUnspecified(IsUnspecifiedOptionValue(m_pValue.get()))                                        \
    {                                                                                                            \
    }
// Each overload wraps its argument in a matching value object, so 5 becomes an IntegerValue and a
// ValueId an OptionValue. The test id and the unspecified flag are then read from m_pValue; as
// members are initialised in declaration order, the class has to declare m_pValue ahead of them.
// The AttributeValue overload clones, so the caller keeps its own object.
KOVRA_SINGLE_VALUE_CTOR(DataModelIds::tagValueEnum, new OptionValue(ValueId(value)))
KOVRA_SINGLE_VALUE_CTOR(const ValueId&, new OptionValue(value))
KOVRA_SINGLE_VALUE_CTOR(int, new IntegerValue(value))
KOVRA_SINGLE_VALUE_CTOR(const RangeOfInteger&, new RangeOfIntegerValue(value.GetLowerBound(), value.GetUpperBound()))
KOVRA_SINGLE_VALUE_CTOR(const Dimension&, new DimensionValue(value))
KOVRA_SINGLE_VALUE_CTOR(const RangeOfDimension&, new RangeOfDimensionValue(value.GetLowerBound(), value.GetUpperBound()))
KOVRA_SINGLE_VALUE_CTOR(const CKString&, new StringValue(value))
KOVRA_SINGLE_VALUE_CTOR(bool, new BooleanValue(value))
KOVRA_SINGLE_VALUE_CTOR(const AttributeValue&, value.ShallowClone().release())
#undef KOVRA_SINGLE_VALUE_CTOR

SingleValueCondition::SingleValueCondition(const SharedPtr<ConstrainableFeature>& feature, Comparison comparison,
                                           const SharedPtr<AttributeValue>& value,
                                           const SharedPtr<ConditionOptions>& options)
    : SimpleCondition(feature, comparison, options, SINGLE_VALUE_CONDITION), m_pValue(value),
      m_eTestValue(OptionFeatureInfo::TestValueIdOf(m_pValue.get()).GetValueEnum()),
      m_bValueIsUnspecified(IsUnspecifiedOptionValue(m_pValue.get()))
{
}

SingleValueCondition::SingleValueCondition(const SingleValueCondition& other) = default;
// The value object is shared with the pattern, so the id and flag derived from it are copied along
// and not worked out again.
SingleValueCondition::SingleValueCondition(const SingleValueCondition& pattern, PatternCopy tag)
    : SimpleCondition(pattern, tag), m_pValue(pattern.m_pValue), m_eTestValue(pattern.m_eTestValue),
      m_bValueIsUnspecified(pattern.m_bValueIsUnspecified)
{
}
SingleValueCondition& SingleValueCondition::operator=(const SingleValueCondition& other) = default;
// The destructor: RuleTeardown.cpp.

bool SingleValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    // Returns true only if nothing but unsupported values is involved and the options give no
    // fixed answer. Where they do give one, the override is set here and the result is false, so
    // the condition still counts as usable and evaluates to the forced answer.
    FeatureInfo* state = m_pFeatureInfo.get();
    if (!state)
        return false;
    // For a supported feature an older override is dropped before this check decides. For an
    // unsupported one it stays, as it may be the answer already given for the missing feature.
    if (state->IsSupported())
        SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    bool onlyUnsupported = false;
    // For equality and containment one supported value is enough to make the test meaningful.
    if (m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS) {
        if (state->IsValueSupported(m_pValue))
            return false;
        // The tested value is unsupported here. If the options also rule out the unspecified
        // value, nothing is left that could match. Under any other treatment, unspecified might
        // still satisfy the condition, so the answer depends on whether the feature is required.
        onlyUnsupported = m_pOptions->GetInterpretedTreatmentOfUnspecified() ==
                                  ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED
                              ? true
                              : state->IsRequired();
    } else if (OptionBaseFeatureInfo* option = AsOption(state)) {
        // For the other comparisons the question turns round: does the tested value cover what the
        // feature supports? With A as the sole supported value, a NOT_EQUAL_TO test on A has no
        // supported value left to be met by.
        const AttributeValue* value = m_pValue.get();
        if (value && value->GetAttributeValueType() == AttributeValue::AVTE_OPTION) {
            const ValueId id = static_cast<const OptionValue*>(value)->GetValueIdValueIncludeUnspecified();
            onlyUnsupported = option->CoversSupportedValues(&id);
        } else {
            // A value that is not an option has no id to offer. The cast gives the null pointer
            // its type so that the ValueId overload is called and not the one taking a set.
            onlyUnsupported = option->CoversSupportedValues(static_cast<const ValueId*>(nullptr));
        }
    } else if (MultiOptionFeatureInfo* multi = AsMultiOption(state)) {
        // Current values count here besides the supported ones, which is why
        // MayMemoiseExecutableState refuses this kind of state. A state of any other kind leaves
        // onlyUnsupported false.
        onlyUnsupported = multi->CoversSupportedAndCurrentValues(OneValueSet(m_pValue.get()));
    }
    if (!onlyUnsupported)
        return false;
    switch (m_pOptions->GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues()) {
    case ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED:
        SetConditionEvaluationOverrideEnum(OVERRIDE_MET);
        return false;
    case ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED:
        SetConditionEvaluationOverrideEnum(OVERRIDE_NOT_MET);
        return false;
    default: return true;
    }
}

// Needs the executable-state check to have run first, since an override left by it wins over the
// feature's value. The settled and forced results also lead IsCapabilityConstraint to the removal
// path.
ConditionStateEnum SingleValueCondition::EvaluateCondition() const
{
    switch (GetConditionEvaluationOverrideEnum()) {
    case OVERRIDE_MET: return DataModelIds::CONDITION_MET_SETTLED;
    case OVERRIDE_NOT_MET: return DataModelIds::CONDITION_NOT_MET_FORCED;
    default: break;
    }
    FeatureInfo* state = m_pFeatureInfo.get();
    // Without a state the plain not-met result is returned, not the forced one, so this case by
    // itself does not select capability removal.
    if (!state)
        return DataModelIds::CONDITION_NOT_MET;
    // An option state can compare by id alone, so the cached m_eTestValue is passed and the value
    // object is not unpacked on every evaluation.
    if (state->GetKind() == FeatureInfo::E_OPTION) {
        // The value never changes: its id, taken with it, serves.
        return MapMatchAnswer(static_cast<OptionFeatureInfo*>(state)->EvaluateValueId(m_eComparison,
                                                                                      ValueId(m_eTestValue), m_pOptions));
    }
    return MapMatchAnswer(state->EvaluateCondition(m_eComparison, m_pValue, *m_pOptions));
}

IConditionMkII::RectifyConditionResultEnum SingleValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool hold, RectifyConditionEnum rectify,
    FeaturePriority& blockingPriority, SharedPtr<IConditionMkII>&)
{
    // Has two paths. An ordinary constraint makes one attempt at changing the feature and reports
    // how it went. A capability constraint first removes values from the feature, then adjusts its
    // current value, and reports success in either case.
    FeatureInfo* info = m_pFeatureInfo.get();
    if (!info)
        return CONDITION_NOT_RECTIFIED;
    if (!IsCapabilityConstraint(state, constraint)) {
        const bool done = info->AttemptToRectifyCondition(state, m_eComparison, m_pValue, *m_pOptions, constraint, hold,
                                                          rectify == RECTIFY_ENFORCE, false, blockingPriority);
        return done ? CONDITION_RECTIFIED : CONDITION_NOT_RECTIFIED;
    }
    // The removal is given new options carrying only the interpreted treatment of unspecified,
    // while the later attempt on the value gets the condition's full options.
    const ConditionOptions removalOptions(m_pOptions->GetInterpretedTreatmentOfUnspecified());
    const bool met = state == DataModelIds::CONDITION_MET_SETTLED;
    // A settled met state uses the comparison as it is, a forced not-met state its negation. For
    // LESS_THAN 5 that means LESS_THAN 5 in the first case and GREATER_THAN_OR_EQUAL_TO 5 in the
    // second.
    info->ApplyCapabilityRemoval(met ? m_eComparison : GetInverseComparisonEnum(m_eComparison), m_pValue,
                                 removalOptions, constraint);
    // Support is asked again because the removal may just have taken the feature's last
    // capability. The state is lowered to the plain met or not-met form for this attempt, and
    // enforcement is passed as true whatever the caller's rectify argument says.
    if (info->IsSupported())
        info->AttemptToRectifyCondition(met ? DataModelIds::CONDITION_MET : DataModelIds::CONDITION_NOT_MET,
                                        m_eComparison, m_pValue, *m_pOptions, constraint, hold, true, false,
                                        blockingPriority);
    return CONDITION_RECTIFIED;
}

void SingleValueCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                      unsigned int& index, bool)
{
    TakeState(constraint, states, index);
    ConditionOptions::TreatmentOfUnspecifiedEnum value;
    // The variable is filled only when the call returns true, so it must not be read otherwise. A
    // false result means the options stay as they are.
    if (SpecialisedTreatmentOfUnspecified(value))
        SetTreatmentOfUnspecified(value, constraint);
}

// In line in both callers: CloneSpecialized's copies and the constraint's
// in-place ones differ only in where the copy lives and who owns it.
inline __attribute__((always_inline)) SharedPtr<IConditionMkII> SingleValueCondition::BindCopy(
    void* room, SingleValueCondition** placed, ConstraintMkII* constraint, const FeatureInfoVector& states,
    unsigned int& index) const
{
    // Builds a copy bound to the next state, either on the heap or in the caller's memory, and
    // does to it what Specialize does in place. An index past the end throws here, before a copy
    // exists or a constraint is recorded.
    const SharedPtr<FeatureInfo>& state = StateAt(states, index);
    ConditionOptions::TreatmentOfUnspecifiedEnum value = ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    // The decision is made on the pattern, not on the copy, so suitable options can be handed to
    // the constructor straight away.
    const bool decides = SpecialisedTreatmentOfUnspecified(value);
    // The options an earlier copy of this pattern was given for the same
    // treatment are taken at once (as TakeTreatmentOfUnspecified would
    // replace the pattern's with them).
    const SharedPtr<ConditionOptions>* ready = decides ? ReadySpecialisedOptions(value) : nullptr;
    // Only a reference is bound, to the cell's options or to the pattern's. Both belong to the
    // pattern, which outlives this call.
    const SharedPtr<ConditionOptions>& options = ready ? *ready : m_pOptions;
    // A non-null placed selects construction in the caller's memory; room must then be large
    // enough and suitably aligned for a SingleValueCondition.
    SingleValueCondition* copy = placed ? ::new (room) SingleValueCondition(*this, state, options)
                                        : new SingleValueCondition(*this, state, options);
    // The handle's reference-count block is a member of the copy, so no second allocation is
    // needed. The block lives exactly as long as the copy, which matters for placed copies:
    // handles must not outlast the caller's memory.
    SharedPtr<IConditionMkII> result = SharedPtr<IConditionMkII>::OwningEmbedded(copy, copy->m_oHandleBlock);
    if (placed) {
        // The caller destroys the copy from here on, whatever follows.
        *placed = copy;
        // Without this the last handle would delete an object that was not allocated on its own.
        // The pointer is reported before the remaining steps, so the caller can destroy the copy
        // even if one of them throws.
        result.SetOwnsObject(false);
    }
    // A null state is allowed and simply records nothing, as in TakeState; the slot is still
    // consumed.
    if (FeatureInfo* taken = state.get())
        Participate(*taken, constraint);
    ++index;
    // A copy made with the ready options holds no answer yet that a change
    // of its options would have to void, and no other condition's options
    // changed: the process-wide capability epoch stays where it is.
    if (!ready && decides)
        copy->TakeTreatmentOfUnspecified(*this, value, constraint);
    return result;
}

SharedPtr<IConditionMkII> SingleValueCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                                 const FeatureInfoVector& states, unsigned int& index,
                                                                 bool) const
{
    // Null for both the memory and the placed pointer means a heap copy that the returned handle
    // owns.
    return BindCopy(nullptr, nullptr, constraint, states, index);
}

SharedPtr<IConditionMkII> SingleValueCondition::CloneSpecializedInto(void* room, SingleValueCondition*& placed,
                                                                     ConstraintMkII* constraint,
                                                                     const FeatureInfoVector& states,
                                                                     unsigned int& index) const
{
    // The returned handle does not own the copy. The caller must destroy the object reported
    // through placed, and do so explicitly, because it was built by placement new.
    return BindCopy(room, &placed, constraint, states, index);
}

SharedPtr<IConditionMkII> SingleValueCondition::Clone() const
{
    // Keeps the binding to the current state, unlike CloneToPreSpecializeState, which goes through
    // the PatternCopy constructor and yields an unbound condition.
    SingleValueCondition* copy = new SingleValueCondition(*this);
    return SharedPtr<IConditionMkII>::OwningEmbedded(copy, copy->m_oHandleBlock);
}

SharedPtr<IConditionMkII> SingleValueCondition::CloneToPreSpecializeState() const
{
    SingleValueCondition* copy = new SingleValueCondition(*this, PatternCopy());
    return SharedPtr<IConditionMkII>::OwningEmbedded(copy, copy->m_oHandleBlock);
}

bool SingleValueCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (!SimpleCondition::IsEqual(other))
        return false;
    // The cast is valid because the base comparison has already found equal class tags. Values are
    // compared by content, and both must be present.
    const SingleValueCondition& o = static_cast<const SingleValueCondition&>(other);
    return m_pValue->IsEqual(*o.m_pValue);
}

CKString SingleValueCondition::GetValueToCompareDumpDisplayString(bool verbose) const
{
    return m_pValue->GetDumpDisplayString(verbose);
}

// ---- MultiValueCondition -------------------------------------------------------------

MultiValueCondition::MultiValueCondition(const ConstrainableFeature& feature, Comparison comparison,
                                         const ValSet& values, const ConditionOptions& options,
                                         DerivedClassEnum derivedClass)
    : SimpleCondition(feature, comparison, options, derivedClass), m_pValues(new ValSet(values))
{
    // An explicit treatment on an option feature is folded into the set. EQUAL_TO {A, B} "or
    // unspecified" becomes EQUAL_TO {A, B, unspecified}; NOT_EQUAL_TO {A, B} "and not unspecified"
    // becomes NOT_EQUAL_TO {A, B, unspecified}. The set is this condition's own copy, so the
    // caller's values do not change. Other pairs of comparison and treatment leave it alone.
    const SharedPtr<ConditionOptions::TreatmentOfUnspecifiedEnum>& treatment = m_pOptions->GetTreatmentOfUnspecified();
    if (treatment && IsOptionFeature(m_pFeature->GetFeatureId())) {
        if ((comparison == DataModelIds::NOT_EQUAL_TO && *treatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED) ||
            (comparison == DataModelIds::EQUAL_TO && *treatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED))
            m_pValues->Add(ValueId(DataModelIds::VALUE_UNSPECIFIED));
    }
}

MultiValueCondition::MultiValueCondition(const MultiValueCondition& other) = default;
// The value set is shared with the pattern, not duplicated. Adding a value through one copy would
// change the test for all of them.
MultiValueCondition::MultiValueCondition(const MultiValueCondition& pattern, PatternCopy tag)
    : SimpleCondition(pattern, tag), m_pValues(pattern.m_pValues)
{
}
// The options are chosen by the pattern before the base part is built, so the copy starts with the
// specialised ones if the pattern's cell has them.
MultiValueCondition::MultiValueCondition(const MultiValueCondition& pattern, const SharedPtr<FeatureInfo>& state,
                                         bool unspecifiedInValues)
    : SimpleCondition(pattern, state, pattern.BoundCopyOptions(unspecifiedInValues)), m_pValues(pattern.m_pValues)
{
}

// Picks the options for a new copy. If the result still has no treatment, the pattern's cell had
// nothing suitable, and FinishBoundCopy recognises that and works one out. The reference belongs
// to the pattern or its cell.
const SharedPtr<ConditionOptions>& MultiValueCondition::BoundCopyOptions(bool unspecifiedInValues) const
{
    // The options an earlier copy of this pattern was given for the same
    // treatment are taken at once (as TakeTreatmentOfUnspecified would
    // replace the pattern's with them). A copy made with them holds no
    // answer yet that a change of its options would have to void, and no
    // other condition's options change: the capability epoch stays where it
    // is.
    if (!m_pOptions->GetTreatmentOfUnspecified()) {
        if (const SharedPtr<ConditionOptions>* ready =
                ReadySpecialisedOptions(TreatmentForUnspecifiedInValues(unspecifiedInValues)))
            return *ready;
    }
    return m_pOptions;
}
MultiValueCondition& MultiValueCondition::operator=(const MultiValueCondition& other) = default;

// Reports only and sets no override; ExecutableStateOf applies the options' treatment to a true
// result.
bool MultiValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    FeatureInfo* state = m_pFeatureInfo.get();
    if (!state)
        return false;
    const ValSet& values = *m_pValues;
    // Suppose {A, B} are supported and the set is {B, C}. An option feature can still equal B, so
    // the condition is valid. A multi-option feature passes for CONTAINS, where one supported
    // value is enough, but not for EQUAL_TO, which needs C as well.
    if (m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS) {
        if (OptionBaseFeatureInfo* option = AsOption(state))
            return !option->AreAnyValuesSupported(values);
        if (MultiOptionFeatureInfo* multi = AsMultiOption(state))
            return m_eComparison == DataModelIds::CONTAINS ? !multi->AreAnyValuesSupported(values)
                                                           : !multi->AreAllValuesSupported(values);
        // A feature that is neither an option nor a multi-option cannot hold any value of the set,
        // so equality and containment have nothing to match.
        return true;
    }
    // For the remaining comparisons the condition is pointless when the set covers all that the
    // feature supports, as no value outside the set is then left.
    if (OptionBaseFeatureInfo* option = AsOption(state))
        return option->CoversSupportedValues(values);
    if (MultiOptionFeatureInfo* multi = AsMultiOption(state))
        return multi->CoversSupportedAndCurrentValues(values);
    return false;
}

ConditionStateEnum MultiValueCondition::EvaluateCondition() const
{
    switch (GetConditionEvaluationOverrideEnum()) {
    case OVERRIDE_MET: return DataModelIds::CONDITION_MET_SETTLED;
    case OVERRIDE_NOT_MET: return DataModelIds::CONDITION_NOT_MET_FORCED;
    default: break;
    }
    FeatureInfo* state = m_pFeatureInfo.get();
    if (!state)
        return DataModelIds::CONDITION_NOT_MET;
    // A multi-option state compares whole sets, so it gets the set in one call. The loop further
    // down is for option states, which hold one value at a time.
    if (state->GetKind() == FeatureInfo::E_MULTI_OPTION)
        return MapMatchAnswer(state->EvaluateSetCondition(m_eComparison, *m_pValues, *m_pOptions));
    if (state->GetKind() != FeatureInfo::E_OPTION)
        return DataModelIds::CONDITION_MET;
    // No value can equal a member of an empty set, so the negative comparisons hold for good and
    // the others fail for good. The loop below would have nothing to go through.
    if (m_pValues->IsEmpty())
        return m_eComparison == DataModelIds::NOT_EQUAL_TO || m_eComparison == DataModelIds::DOES_NOT_CONTAIN
                   ? DataModelIds::CONDITION_MET_SETTLED
                   : DataModelIds::CONDITION_NOT_MET_FORCED;
    // EQUAL_TO needs one match and stops at the first; NOT_EQUAL_TO needs all values to differ and
    // stops at the first that does not. With current value B and set {A, B, C}, EQUAL_TO gets not
    // met for A, met for B, and stops with met. NOT_EQUAL_TO gets met for A, not met for B, and
    // stops with not met.
    ConditionStateEnum result = DataModelIds::CONDITION_NOT_MET_FORCED;
    for (const ValueId& value : m_pValues->GetValues()) {
        const SharedPtr<AttributeValue> tested(new OptionValue(value));
        result = MapMatchAnswer(state->EvaluateCondition(m_eComparison, tested, *m_pOptions));
        if (m_eComparison == DataModelIds::EQUAL_TO && result != DataModelIds::CONDITION_NOT_MET)
            break;
        if (m_eComparison == DataModelIds::NOT_EQUAL_TO && result == DataModelIds::CONDITION_NOT_MET)
            break;
    }
    return result;
}

IConditionMkII::RectifyConditionResultEnum MultiValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool hold, RectifyConditionEnum rectify,
    FeaturePriority& blockingPriority, SharedPtr<IConditionMkII>&)
{
    // Here a missing state or one of another kind counts as rectified, as there is no set to
    // apply. SingleValueCondition answers the opposite for a missing state.
    FeatureInfo* info = m_pFeatureInfo.get();
    if (!info || (info->GetKind() != FeatureInfo::E_OPTION && info->GetKind() != FeatureInfo::E_MULTI_OPTION))
        return CONDITION_RECTIFIED;
    if (!IsCapabilityConstraint(state, constraint)) {
        const bool done = info->AttemptToRectifySetCondition(state, m_eComparison, m_pValues, *m_pOptions, constraint,
                                                             hold, rectify == RECTIFY_ENFORCE, false, blockingPriority);
        return done ? CONDITION_RECTIFIED : CONDITION_NOT_RECTIFIED;
    }
    // Follows the same two steps as the single-value version, removal first and then the current
    // value if the feature is still supported, but with the whole set and without separate removal
    // options.
    const bool met = state == DataModelIds::CONDITION_MET_SETTLED;
    info->ApplySetCapabilityRemoval(met ? m_eComparison : GetInverseComparisonEnum(m_eComparison), *m_pValues,
                                    constraint);
    if (info->IsSupported())
        info->AttemptToRectifySetCondition(met ? DataModelIds::CONDITION_MET : DataModelIds::CONDITION_NOT_MET,
                                           m_eComparison, m_pValues, *m_pOptions, constraint, hold, true, false,
                                           blockingPriority);
    return CONDITION_RECTIFIED;
}

FeaturePriority MultiValueCondition::GetLowestNaturalPriority() const { return SimpleCondition::GetLowestNaturalPriority(); }

FeaturePriority MultiValueCondition::GetLowestPriority() const { return SimpleCondition::GetLowestPriority(); }

void MultiValueCondition::SpecializeMultiValue(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index)
{
    // A treatment given explicitly in the options is respected; only an open one is derived from
    // the value set.
    TakeState(constraint, states, index);
    if (m_pOptions->GetTreatmentOfUnspecified())
        return;
    const bool equality = m_eComparison == DataModelIds::EQUAL_TO || m_eComparison == DataModelIds::CONTAINS;
    const bool unspecifiedValue = m_pValues->Contains(DataModelIds::VALUE_UNSPECIFIED);
    // Unspecified is treated as the set already implies. EQUAL_TO with unspecified in the set and
    // NOT_EQUAL_TO without it both let an unspecified feature satisfy the condition, so they get
    // OR_VALUE_IS_UNSPECIFIED. The two other combinations get AND_VALUE_IS_NOT_UNSPECIFIED.
    SetTreatmentOfUnspecified(unspecifiedValue == equality ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                                           : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED,
                              constraint);
}

// Does the rest of what SpecializeMultiValue does for a condition bound in place. The state was
// already set by the constructor, so what remains is recording the constraint, moving the index
// and settling the treatment.
void MultiValueCondition::FinishBoundCopy(const MultiValueCondition& pattern, bool unspecifiedInValues,
                                          ConstraintMkII* constraint, unsigned int& index)
{
    if (FeatureInfo* state = m_pFeatureInfo.get())
        Participate(*state, constraint);
    ++index;
    // A copy made with the options of the pattern's cell has its treatment.
    if (m_pOptions->GetTreatmentOfUnspecified())
        return;
    // Goes through the pattern's cell, so the next copy of this pattern can find the options ready
    // in BoundCopyOptions and skip this step.
    TakeTreatmentOfUnspecified(pattern, TreatmentForUnspecifiedInValues(unspecifiedInValues), constraint);
}

void MultiValueCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                     unsigned int& index, bool)
{
    SpecializeMultiValue(constraint, states, index);
}

SharedPtr<IConditionMkII> MultiValueCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                                const FeatureInfoVector& states, unsigned int& index,
                                                                bool flag) const
{
    // A subclass would be cut down to a plain MultiValueCondition by the copy below, so anything
    // but the exact class takes the general route of the base.
    if (typeid(*this) != typeid(MultiValueCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    // The value set is asked only where the treatment is still to decide.
    const bool unspecifiedInValues =
        !m_pOptions->GetTreatmentOfUnspecified() && m_pValues->Contains(DataModelIds::VALUE_UNSPECIFIED);
    MultiValueCondition* copy = new MultiValueCondition(*this, StateAt(states, index), unspecifiedInValues);
    // The handle takes ownership before the finishing steps, so the copy is freed if one of them
    // throws.
    SharedPtr<IConditionMkII> result(copy);
    copy->FinishBoundCopy(*this, unspecifiedInValues, constraint, index);
    return result;
}

SharedPtr<IConditionMkII> MultiValueCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new MultiValueCondition(*this));
}

SharedPtr<IConditionMkII> MultiValueCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new MultiValueCondition(*this, PatternCopy()));
}

bool MultiValueCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (!SimpleCondition::IsEqual(other))
        return false;
    // The cast relies on the class tags compared by the base method; the sets are compared by
    // content and not by address.
    return *m_pValues == *static_cast<const MultiValueCondition&>(other).m_pValues;
}

CKString MultiValueCondition::GetValueToCompareDumpDisplayString(bool verbose) const
{
    return m_pValues->GetDumpDisplayString(verbose);
}

// ---- FeatureRelationCondition ----------------------------------------------------------

FeatureRelationCondition::FeatureRelationCondition(const ConstrainableFeature& left, Comparison comparison,
                                                   const ConstrainableFeature& right, const ConditionOptions& options,
                                                   DerivedClassEnum derivedClass)
    : SimpleCondition(left, comparison, options, derivedClass), m_pRightFeature(new ConstrainableFeature(right))
{
}

FeatureRelationCondition::FeatureRelationCondition(const FeatureRelationCondition& other) = default;
// Like the base pattern copy, this takes the right feature's description but not its state, so
// both sides have to be bound again.
FeatureRelationCondition::FeatureRelationCondition(const FeatureRelationCondition& pattern, PatternCopy tag)
    : SimpleCondition(pattern, tag), m_pRightFeature(pattern.m_pRightFeature)
{
}
// The left state goes to the base part and the right one is kept here. Recording the constraint
// with either state is left to the caller.
FeatureRelationCondition::FeatureRelationCondition(const FeatureRelationCondition& pattern,
                                                   const SharedPtr<FeatureInfo>& left, const SharedPtr<FeatureInfo>& right)
    : SimpleCondition(pattern, left), m_pRightFeature(pattern.m_pRightFeature), m_pRightFeatureInfo(right)
{
}
FeatureRelationCondition& FeatureRelationCondition::operator=(const FeatureRelationCondition& other) = default;

bool FeatureRelationCondition::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    // Exact ids are used only when both sides are bound. With just one state present, both sides
    // fall back to their descriptions, so a half-bound condition does not overlook its other
    // feature.
    if (m_pFeatureInfo && m_pRightFeatureInfo)
        return m_pFeatureInfo->GetFeatureIdWithContext().IsEqual(feature) ||
               m_pRightFeatureInfo->GetFeatureIdWithContext().IsEqual(feature);
    return m_pFeature->IsRepresented(feature) || m_pRightFeature->IsRepresented(feature);
}

bool FeatureRelationCondition::DoesContextParticipate(const FeatureIdWithContext& context) const
{
    return m_pFeature->IsContextInvolved(context) || m_pRightFeature->IsContextInvolved(context);
}

// Either side being unsupported is enough to bring in the treatment of unsupported features. The
// right side is looked at first; the base method then does the same for the left and resets the
// override itself.
bool FeatureRelationCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    if (!m_pRightFeatureInfo || !m_pRightFeatureInfo->IsSupported()) {
        SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
        return !ApplyUnsupportedFeatureTreatment();
    }
    return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
}

bool FeatureRelationCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !m_pRightFeatureInfo || !m_pRightFeatureInfo->IsSupported() ||
           SimpleCondition::DoesConditionReferenceUnsupportedFeatures();
}

IConditionMkII::ConditionExecutableStateEnum FeatureRelationCondition::GetConditionExecutableState()
{
    // Reset here because neither ApplyUnsupportedFeatureTreatment nor ExecutableStateOf clears an
    // override left from before. An unsupported right feature decides the answer without the left
    // being examined.
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    if (!m_pRightFeatureInfo || !m_pRightFeatureInfo->IsSupported()) {
        return ApplyUnsupportedFeatureTreatment() ? FORCED_FEATURE_UNSUPPORTED : INVALID_FEATURE_UNSUPPORTED;
    }
    return ExecutableStateOf(m_pFeatureInfo.get());
}

bool FeatureRelationCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const
{
    return m_pFeature->IsNonStatusFeatureFor(engine) && m_pRightFeature->IsNonStatusFeatureFor(engine);
}

bool FeatureRelationCondition::AreFeaturesApplicable() const
{
    // The sides are not asked the same question: the left uses the base check, while the right
    // needs constraints to be allowed and its enclosing context to be specified.
    return SimpleCondition::AreFeaturesApplicable() && m_pRightFeatureInfo &&
           m_pRightFeatureInfo->AreConstraintsAllowed() && m_pRightFeatureInfo->IsEnclosingContextSpecified();
}

// Distinguishes one changed side from two, as the rectify step treats them differently: a side
// that alone has changed is normally kept, and the other follows.
IConditionMkII::ValueChangeEnum FeatureRelationCondition::IsValueChanged()
{
    const bool left = m_pFeatureInfo && m_pFeatureInfo->WasChangedInCycle();
    const bool right = m_pRightFeatureInfo && m_pRightFeatureInfo->WasChangedInCycle();
    if (left && right)
        return VALUE_CHANGED;
    return left || right ? VALUE_PARTLY_CHANGED : VALUE_UNCHANGED;
}

void FeatureRelationCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    features.push_back(m_pFeature->GetFeatureId());
    features.push_back(m_pRightFeature->GetFeatureId());
}

void FeatureRelationCondition::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority)
{
    SimpleCondition::Initialize(engine, priority);
    if (engine)
        engine->GetHost().InternConstrainableFeature(m_pRightFeature);
}

ConditionStateEnum FeatureRelationCondition::EvaluateCondition() const
{
    switch (GetConditionEvaluationOverrideEnum()) {
    case OVERRIDE_MET: return DataModelIds::CONDITION_MET_SETTLED;
    case OVERRIDE_NOT_MET: return DataModelIds::CONDITION_NOT_MET_FORCED;
    default: break;
    }
    // Both states are needed, since the right one supplies the value that the left one is tested
    // against.
    if (!m_pFeatureInfo || !m_pRightFeatureInfo)
        return DataModelIds::CONDITION_NOT_MET;
    // The right feature's current value serves as the test value; a right feature without one is
    // compared as unspecified. For "left < right" with right at 7, the left state is asked whether
    // it is less than 7.
    const int32_t answer =
        m_pFeatureInfo->EvaluateCondition(m_eComparison, CurrentOrUnspecified(*m_pRightFeatureInfo), *m_pOptions);
    // The comparison itself gives plain met, met at job level or not met. Settled and forced
    // results come solely from the override above.
    if (answer == 1 || answer == 2)
        return DataModelIds::CONDITION_MET;
    return answer == 4 ? DataModelIds::CONDITION_MET_AT_JOB_LEVEL : DataModelIds::CONDITION_NOT_MET;
}

// Brings two features into agreement by changing one to suit the other. First it chooses the side
// to change, then it applies the comparison there, and finally it registers the matching
// comparison on the other side with the hold argument set to true.
IConditionMkII::RectifyConditionResultEnum FeatureRelationCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, const ConstraintMkII* constraint, bool hold, RectifyConditionEnum rectify,
    FeaturePriority& blockingPriority, SharedPtr<IConditionMkII>&)
{
    FeatureInfo* left = m_pFeatureInfo.get();
    FeatureInfo* right = m_pRightFeatureInfo.get();
    if (!left || !right)
        return CONDITION_NOT_RECTIFIED;
    // There is no capability removal for a relation, so the settled and forced states are handled
    // as their plain counterparts.
    if (state == DataModelIds::CONDITION_MET_SETTLED)
        state = DataModelIds::CONDITION_MET;
    else if (state == DataModelIds::CONDITION_NOT_MET_FORCED)
        state = DataModelIds::CONDITION_NOT_MET;
    const bool enforce = rectify == RECTIFY_ENFORCE;
    // The right state sees the relation from its own side. For "left < right", changing the right
    // feature means asking it to be GREATER_THAN the left value.
    const Comparison mirrored = MirrorComparison(m_eComparison);

    // On release each feature is given its own current value, so neither is pulled towards the
    // other. The results are ignored and the release counts as done.
    if (state == DataModelIds::CONDITION_RELEASE) {
        left->AttemptToRectifyCondition(state, m_eComparison, CurrentOrUnspecified(*left), *m_pOptions, constraint,
                                        false, enforce, false, blockingPriority);
        right->AttemptToRectifyCondition(state, mirrored, CurrentOrUnspecified(*right), *m_pOptions, constraint, false,
                                         enforce, false, blockingPriority);
        return CONDITION_RECTIFIED;
    }

    const ConditionOptions::FeatureRelationBehaviorEnum behavior = m_pOptions->GetInterpretedFeatureRelationBehavior();
    const bool leftChanged = left->WasChangedInCycle();
    const bool rightChanged = right->WasChangedInCycle();
    // With the lowest-priority behaviour and no difference in what changed, the side with the
    // greater FeaturePriority is altered; greater means lower in rank here, as in
    // GetLowestNaturalPriority, and a tie goes to the left. In all other cases the right side is
    // altered only if the left alone changed and the options do not restrict changes to the left.
    bool changeRight;
    if (behavior == ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE && leftChanged == rightChanged)
        changeRight = right->GetPriority() > left->GetPriority();
    else
        changeRight = behavior != ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE && !rightChanged &&
                      leftChanged;

    if (changeRight) {
        // If the right feature cannot be changed, the method stops before touching the left one,
        // so no half of the relation is registered.
        if (!right->AttemptToRectifyCondition(state, mirrored, CurrentOrUnspecified(*left), *m_pOptions, constraint,
                                              hold, enforce, false, blockingPriority))
            return CONDITION_NOT_RECTIFIED;
        // Runs after the right side has changed, so it reads the right feature's new value. Its
        // result is ignored because the relation was already established by the first call.
        left->AttemptToRectifyCondition(state, m_eComparison, CurrentOrUnspecified(*right), *m_pOptions, constraint,
                                        true, enforce, false, blockingPriority);
        return CONDITION_RECTIFIED;
    }
    // Only the left side may be set, yet it is the one that has just changed. For this type of
    // constraint the method gives up and leaves the new left value standing; for others it goes on
    // and sets the left to suit the right.
    if (behavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE && constraint &&
        constraint->GetConstraintType() == 11 && leftChanged && !rightChanged)
        return CONDITION_NOT_RECTIFIED;
    // The usual direction: the left feature follows the right one, and the right is then
    // registered with the mirrored comparison against the left's new value.
    if (!left->AttemptToRectifyCondition(state, m_eComparison, CurrentOrUnspecified(*right), *m_pOptions, constraint,
                                         hold, enforce, false, blockingPriority))
        return CONDITION_NOT_RECTIFIED;
    right->AttemptToRectifyCondition(state, mirrored, CurrentOrUnspecified(*left), *m_pOptions, constraint, true,
                                     enforce, false, blockingPriority);
    return CONDITION_RECTIFIED;
}

FeaturePriority FeatureRelationCondition::GetLowestNaturalPriority() const
{
    // With either state missing there is nothing to compare, and the left side's answer, possibly
    // an empty priority, is used.
    if (!m_pFeatureInfo || !m_pRightFeatureInfo)
        return SimpleCondition::GetLowestNaturalPriority();
    const FeaturePriority& left = m_pFeatureInfo->GetNaturalPriority();
    if (m_pOptions->GetInterpretedFeatureRelationBehavior() == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return left;
    const FeaturePriority& right = m_pRightFeatureInfo->GetNaturalPriority();
    // The greater FeaturePriority is the lower one in rank, so the greater of the two is returned;
    // on a tie the right one is.
    return left > right ? left : right;
}

// Follows the same rules as GetLowestNaturalPriority but returns a reference into one of the
// states, or to scratch from the base method. Both methods have to be changed together, or the two
// would disagree on the same condition.
const FeaturePriority& FeatureRelationCondition::LowestNaturalPriorityOf(FeaturePriority& scratch) const
{
    if (!m_pFeatureInfo || !m_pRightFeatureInfo)
        return SimpleCondition::LowestNaturalPriorityOf(scratch);
    const FeaturePriority& left = m_pFeatureInfo->GetNaturalPriority();
    if (m_pOptions->GetInterpretedFeatureRelationBehavior() == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return left;
    const FeaturePriority& right = m_pRightFeatureInfo->GetNaturalPriority();
    return left > right ? left : right;
}

// Uses the current priorities instead of the natural ones and, unlike those methods, also looks at
// which side changed in this cycle.
FeaturePriority FeatureRelationCondition::GetLowestPriority() const
{
    if (!m_pFeatureInfo || !m_pRightFeatureInfo)
        return SimpleCondition::GetLowestPriority();
    const FeaturePriority& left = m_pFeatureInfo->GetPriority();
    const ConditionOptions::FeatureRelationBehaviorEnum behavior = m_pOptions->GetInterpretedFeatureRelationBehavior();
    if (behavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return left;
    const FeaturePriority& right = m_pRightFeatureInfo->GetPriority();
    const bool leftChanged = m_pFeatureInfo->WasChangedInCycle();
    const bool rightChanged = m_pRightFeatureInfo->WasChangedInCycle();
    // When the left is preferred, its priority counts unless the left alone has changed, which
    // matches the cases where rectifying sets the left side. If only the left changed, or for the
    // lowest-priority behaviour, the greater priority decides.
    if ((behavior == ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE &&
         (rightChanged || leftChanged == rightChanged)) ||
        left > right)
        return left;
    return right;
}

void FeatureRelationCondition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    AddRepresentedFeatureEntry(*m_pFeature, features);
    AddRepresentedFeatureEntry(*m_pRightFeature, features);
}

// Consumes two slots, left before right: starting at index 4 it binds states[4] and states[5] and
// leaves the index at 6. If the second slot is missing it throws with the left side already bound
// and the index moved by one.
void FeatureRelationCondition::Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                          unsigned int& index, bool)
{
    TakeState(constraint, states, index);
    if (index >= states.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"condition state %u of %u", index, static_cast<uint32_t>(states.size()));
    m_pRightFeatureInfo = states[index];
    if (m_pRightFeatureInfo)
        m_pRightFeatureInfo->AddParticipatingConstraint(constraint);
    ++index;
}

SharedPtr<IConditionMkII> FeatureRelationCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new FeatureRelationCondition(*this));
}

SharedPtr<IConditionMkII> FeatureRelationCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new FeatureRelationCondition(*this, PatternCopy()));
}

SharedPtr<IConditionMkII> FeatureRelationCondition::CloneSpecialized(ConstraintMkII* constraint,
                                                                     const FeatureInfoVector& states,
                                                                     unsigned int& index, bool flag) const
{
    // Guards against cutting a subclass down to this class, as in
    // MultiValueCondition::CloneSpecialized.
    if (typeid(*this) != typeid(FeatureRelationCondition))
        return IConditionMkII::CloneSpecialized(constraint, states, index, flag);
    // In Specialize's order: the left state records the constraint before
    // the right one is checked.
    const SharedPtr<FeatureInfo>& left = StateAt(states, index);
    if (left)
        left->AddParticipatingConstraint(constraint);
    ++index;
    // This may throw after the left state has recorded the constraint and the index has moved,
    // just as Specialize does when the second state is missing.
    const SharedPtr<FeatureInfo>& right = StateAt(states, index);
    // The copy is built once both states are known, and the handle owns it before the right state
    // records the constraint.
    SharedPtr<IConditionMkII> result(new FeatureRelationCondition(*this, left, right));
    if (right)
        right->AddParticipatingConstraint(constraint);
    ++index;
    return result;
}

bool FeatureRelationCondition::IsEqual(const IConditionMkII& other) const
{
    if (this == &other)
        return true;
    if (!SimpleCondition::IsEqual(other))
        return false;
    const FeatureRelationCondition& o = static_cast<const FeatureRelationCondition&>(other);
    // The right sides are compared in the same manner as the left ones: by state if both are
    // bound, otherwise by description. Sides are not swapped, so "A < B" and "B > A" are different
    // conditions although they mean the same.
    if (m_pRightFeatureInfo && o.m_pRightFeatureInfo)
        return SameState(m_pRightFeatureInfo, o.m_pRightFeatureInfo);
    return *m_pRightFeature == *o.m_pRightFeature;
}

void FeatureRelationCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* constraint, bool flag)
{
    // The base method deals with the left state only, so the right one has to be cleared here or
    // it would keep this constraint's disabling entry.
    SimpleCondition::ClearCachedFeatureAndValueStates(constraint, flag);
    if (m_pRightFeatureInfo)
        m_pRightFeatureInfo->RemoveDisablingConstraint(constraint);
}
