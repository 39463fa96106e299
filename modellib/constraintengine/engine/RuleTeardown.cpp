// The teardown of a model's rules: the destructors of constraints, of rule
// definitions, of their options, of complex and of single-value conditions
// in one unit, so that the parts of a constraint, a definition or a complex
// condition (its single-value conditions above all, thousands per model)
// die inlined where their holder dies, without a virtual call. Every
// model's constraints and definitions die together with its engine
// (ReleaseAll): there the conditions are let go of ahead of the rest of
// their holder, the storage of what dies is gathered
// (CacheLineAllocation::ReleaseBatch) and the thread's pools of definitions
// and options are found once; the holders' own destructors then find the
// condition handles empty.

#include <cassert>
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
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "toolbox/core/MemoryPool.h"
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

// The same, with the storage of a single-value condition that dies taken
// into `blocks` (what its class's operator delete does, gathered).
inline void ReleaseConditionHandle(SharedPtr<IConditionMkII>& handle,
                                   CacheLineAllocation::ReleaseBatch& blocks) noexcept
{
    handle.ReleaseWith([&blocks](IConditionMkII* condition) {
        if (condition && &typeid(*condition) == &typeid(SingleValueCondition)) {
            SingleValueCondition* single = static_cast<SingleValueCondition*>(condition);
            single->DestroyInTeardown();
            blocks.Add(single);
        } else {
            delete condition;
        }
    });
}

// The calling thread's pool of a pooled data-model class, when a block of
// `size` bytes can go straight back to it as the class's operator delete
// would give it back (the pool alive, its blocks large enough); null
// otherwise. A thread's own pools are never serialized, and they live as
// long as the thread's storage.
FixedBlockSizeMemoryPool* OwnPoolFor(DataModelPoolEnum which, size_t size) noexcept
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    FixedBlockSizeMemoryPool* pool = storage ? storage->m_apPools[which] : nullptr;
    return pool && pool->IsAlive() && size <= pool->GetBlockSize() ? pool : nullptr;
}

}  // namespace

SimpleCondition::~SimpleCondition() = default;

ConstraintMkIIOptions::~ConstraintMkIIOptions() = default;

// The base part inlined: the conditions of every rule's constraint and
// definition die with their model, thousands at a time.
[[gnu::flatten]] SingleValueCondition::~SingleValueCondition() = default;

// The same for the conditions over several values and over two features
// (hundreds per model): their base part and their own members die inlined,
// the values' set with them when it goes.
[[gnu::flatten]] MultiValueCondition::~MultiValueCondition() = default;

[[gnu::flatten]] FeatureRelationCondition::~FeatureRelationCondition() = default;

// The destructors' order: the derived part's value, then the base part's
// members last to first. Neither base destructor does anything else, and
// nothing is asked of the condition while its parts go (none of them
// refers back to it), so the passes that would point the object at each
// base's table in turn are left out.
// The storage goes right after, so the handles are not reset either.
void SimpleCondition::ReleaseMembersInTeardown() noexcept
{
    m_pSpecialisedOptions.ReleaseAtEndOfLife();
    m_pOptions.ReleaseAtEndOfLife();
    m_pFeatureInfo.ReleaseAtEndOfLife();
    m_pFeature.ReleaseAtEndOfLife();
}

void SingleValueCondition::DestroyInTeardown() noexcept
{
    m_pValue.ReleaseAtEndOfLife();
    ReleaseMembersInTeardown();
}

void Condition::ReleaseCondition(CacheLineAllocation::ReleaseBatch& blocks) noexcept
{
    ReleaseConditionHandle(m_pCondition, blocks);
}

// Flattened: the members die first to last, as the vector's own destruction
// takes them (single-value ones inlined), ahead of the options, which hold
// nothing but memory.
[[gnu::flatten]] ComplexCondition::~ComplexCondition()
{
    for (SharedPtr<IConditionMkII>& member : m_aConditions)
        ReleaseConditionHandle(member);
}

// The members die in their order: a model's constraints die in ReleaseAll,
// which has let go of the conditions before (their handles are then empty).
ConstraintMkII::~ConstraintMkII() = default;

// The single-value copies made in a constraint's block die inlined with
// it, target first, once the handles have let go of them.
void ConstraintMkII::InPlaceConditions::Destroy() noexcept
{
    if (target)
        target->DestroyInTeardown();
    if (trigger)
        trigger->DestroyInTeardown();
    target = nullptr;
    trigger = nullptr;
}

// Each constraint that dies here dies as its destructor takes it, its
// conditions' handles let go of first (target, then trigger), the storage
// of its single-value conditions and its own gathered; one shared
// elsewhere only loses this reference. A constraint with both conditions
// in its block (nearly all) has its members destroyed one by one, in the
// destructor's order, except the target's states (left empty) and the two
// handles (empty unless a run asked for them): they own nothing, and the
// copies they stand for (their blocks inside them) die right here in any
// case, so their counts are left as they are.
[[gnu::flatten]] void ConstraintMkII::ReleaseAll(std::vector<SharedPtr<ConstraintMkII>>& constraints) noexcept
{
    CacheLineAllocation::ReleaseBatch blocks;
    while (!constraints.empty()) {
        // Taken off the list first: the place it leaves is known empty, so
        // its destruction there is no release.
        SharedPtr<ConstraintMkII> handle = std::move(constraints.back());
        constraints.pop_back();
        handle.ReleaseWith([&blocks](ConstraintMkII* constraint) {
            if (!constraint)
                return;
            if (constraint->m_oInPlace.trigger && constraint->m_oInPlace.target) {
                // Only Make's constructor of a plain pair binds both in the
                // block, and it leaves the target's states empty (the target
                // keeps its one state): their vector never held memory, and
                // its destructor is left out.
                assert(constraint->m_aTargetStates.capacity() == 0);
                constraint->m_oDebugTexts.~LazyDebugTextSet();
                // Both copies, target first, as InPlaceConditions::Destroy
                // takes them: the room's pointers are not cleared, the block
                // goes back right after.
                constraint->m_oInPlace.target->DestroyInTeardown();
                constraint->m_oInPlace.trigger->DestroyInTeardown();
                constraint->m_pOptions.ReleaseAtEndOfLife();
            } else {
                ReleaseConditionHandle(constraint->m_pTarget, blocks);
                ReleaseConditionHandle(constraint->m_pTrigger, blocks);
                constraint->~ConstraintMkII();
            }
            blocks.Add(constraint);
        });
    }
}

// A copy its engine let go of, made over as a fresh copy of its pattern to
// be the pattern's next copy (ConstraintMkIIDefinition::CopyForAnotherEngine):
// in line in ReleaseAll.

// Member by member as the pattern-copy constructors set them; a member
// that is the pattern's already is left alone. What a copy takes from its
// pattern (the kind, the options, the comparison, the cell, the value) is
// only written again after a write since the copy (nearly every copy keeps
// them): the engine, the override, the feature (interned by the engine) and
// the state are what a model's life changes. The memo is read only while
// it is marked valid.
inline bool SimpleCondition::MakeOverAsPatternCopy(const SimpleCondition& pattern, bool all) noexcept
{
    if (all || m_oPatternMembersWritten.written) [[unlikely]] {
        if (!pattern.m_pSpecialisedOptions)
            return false;
        IConditionMkII::operator=(pattern);
        if (m_pOptions.get() != pattern.m_pOptions.get())
            m_pOptions = pattern.m_pOptions;
        m_eComparison = pattern.m_eComparison;
        if (m_pSpecialisedOptions.get() != pattern.m_pSpecialisedOptions.get())
            m_pSpecialisedOptions = pattern.m_pSpecialisedOptions;
        m_oPatternMembersWritten.written = false;
    }
    RecordEngine(nullptr);
    SetConditionEvaluationOverrideEnum(OVERRIDE_NONE);
    if (!m_pFeature.SharesBlockWith(pattern.m_pFeature))
        m_pFeature = pattern.m_pFeature;
    // No state: a condition that holds one is not made over
    // (MadeOverSingleValue).
    m_bExecutableMemoValid = false;
    return true;
}

inline bool SingleValueCondition::MakeOverAsPatternCopyOf(const SingleValueCondition& pattern, bool all) noexcept
{
    const bool values = all || PatternMembersWritten();
    if (!MakeOverAsPatternCopy(pattern, all))
        return false;
    if (values) [[unlikely]] {
        if (m_pValue.get() != pattern.m_pValue.get())
            m_pValue = pattern.m_pValue;
        m_eTestValue = pattern.m_eTestValue;
        m_bValueIsUnspecified = pattern.m_bValueIsUnspecified;
    }
    return true;
}

namespace {

// The plain single-value condition a copy of `pattern` holds in `copy`, for
// a copy made over; null when the two do not fit (either not plain, the
// copy's held elsewhere too, or it holds a state, which a definition's
// never does: specialisation binds copies of it). Told by the identity of
// the type_info object, as the teardown tells it. For a copy whose
// conditions were never replaced (`asMade`), the copy's is what the
// pattern's CloneToPreSpecializeState made: plain when the pattern's is.
inline SingleValueCondition* MadeOverSingleValue(const Condition& copy, const Condition& pattern,
                                                 bool asMade) noexcept
{
    IConditionMkII* own = copy.GetICondition();
    const IConditionMkII* of = pattern.GetICondition();
    if (!of || &typeid(*of) != &typeid(SingleValueCondition))
        return nullptr;
    if (!asMade && (!own || &typeid(*own) != &typeid(SingleValueCondition)))
        return nullptr;
    if (copy.GetSharedICondition().GetReferenceCount() != 1)
        return nullptr;
    SingleValueCondition* single = static_cast<SingleValueCondition*>(own);
    return single->GetFeatureInfo() ? nullptr : single;
}

}  // namespace

inline bool ConstraintMkIIDefinition::MakeOverAsCopyOf(const ConstraintMkIIDefinition& pattern) noexcept
{
    // Only an assignment replaces the conditions, and it marks the members.
    const bool all = m_bMembersWritten;
    SingleValueCondition* const trigger = MadeOverSingleValue(m_oTrigger, pattern.m_oTrigger, !all);
    SingleValueCondition* const target =
        trigger ? MadeOverSingleValue(m_oTarget, pattern.m_oTarget, !all) : nullptr;
    if (!target)
        return false;
    const auto& triggerPattern = static_cast<const SingleValueCondition&>(*pattern.m_oTrigger.GetICondition());
    const auto& targetPattern = static_cast<const SingleValueCondition&>(*pattern.m_oTarget.GetICondition());
    // False only for a pattern's condition that no copy was made of (it has
    // no cell of specialised options yet): the copy is then not kept. A
    // definition whose members were written takes all of them again, its
    // conditions' too (an assignment may have put others in their place).
    if (!trigger->MakeOverAsPatternCopyOf(triggerPattern, all))
        return false;
    if (!target->MakeOverAsPatternCopyOf(targetPattern, all))
        return false;
    m_pEngine = nullptr;
    if (all) [[unlikely]] {
        if (m_pOptions.get() != pattern.m_pOptions.get())
            m_pOptions = pattern.m_pOptions;
        m_bOwnOptions = false;
        if (m_pMetaData.get() != pattern.m_pMetaData.get())
            m_pMetaData = pattern.m_pMetaData;
        m_oTexts = pattern.m_oTexts;
        m_bIsXml = pattern.m_bIsXml;
        m_pInvolvementCache.reset();
        m_bMembersWritten = false;
    }
    return true;
}

// The members die in their order: a model's definitions die in ReleaseAll,
// which has let go of the conditions and the options before. A pattern's
// spare copy goes first (it refers to the pattern's parts).
ConstraintMkIIDefinition::~ConstraintMkIIDefinition() { ReleaseSpareCopyKeeper(); }

// As ConstraintMkII::ReleaseAll. A definition's options die right after
// its conditions, ahead of the texts and the metadata, which hold nothing
// but memory; its own block and its options' go straight to the thread's
// pools when they can.
[[gnu::flatten]] void ConstraintMkIIDefinition::ReleaseAll(
    std::vector<SharedPtr<ConstraintMkIIDefinition>>& definitions) noexcept
{
    CacheLineAllocation::ReleaseBatch blocks;
    FixedBlockSizeMemoryPool* const definitionPool =
        OwnPoolFor(E_POOL_CONSTRAINT_MK_II_DEFINITION, sizeof(ConstraintMkIIDefinition));
    FixedBlockSizeMemoryPool* const optionsPool =
        OwnPoolFor(E_POOL_CONSTRAINT_MK_II_OPTIONS, sizeof(ConstraintMkIIOptions));
    while (!definitions.empty()) {
        // Taken off the list first, as ConstraintMkII::ReleaseAll takes a
        // constraint.
        SharedPtr<ConstraintMkIIDefinition> handle = std::move(definitions.back());
        definitions.pop_back();
        // A copy of a pattern that keeps a spare, held here alone, becomes
        // the spare, made over, when the pattern has none
        // (CopyForAnotherEngine); any other copy or pattern that dies here
        // lets go of its keeper first, as its destructor would.
        if (ConstraintMkIIDefinition* copy = handle.get();
            copy && copy->m_uSpareRole != kNoSpares && handle.GetReferenceCount() == 1) [[unlikely]] {
            SpareCopyKeeper* keeper = copy->m_uSpareRole == kSpareCopy ? copy->m_pKeeper.get() : nullptr;
            if (keeper && keeper->pattern && !keeper->spare && copy->MakeOverAsCopyOf(*keeper->pattern)) {
                keeper->spare = std::move(handle);
                continue;
            }
            copy->ReleaseSpareCopyKeeper();
        }
        handle.ReleaseWith([&](ConstraintMkIIDefinition* definition) {
            if (!definition)
                return;
            definition->m_oTarget.ReleaseCondition(blocks);
            definition->m_oTrigger.ReleaseCondition(blocks);
            definition->m_pOptions.ReleaseWith([optionsPool](ConstraintMkIIOptions* options) {
                if (!options || !optionsPool) {
                    delete options;
                    return;
                }
                options->~ConstraintMkIIOptions();
                optionsPool->ReturnBlockToOwnPool(options);
            });
            if (!definitionPool) {
                delete definition;
                return;
            }
            // The conditions' handles and the options' are empty now: the
            // other members die as the destructor takes them.
            definition->m_pInvolvementCache.~unique_ptr();
            definition->m_oTexts.~LazyDebugTextSet();
            definition->m_pMetaData.~SharedPtr();
            definitionPool->ReturnBlockToOwnPool(definition);
        });
    }
}
