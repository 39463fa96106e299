#pragma once
// ConstraintMkII: one constraint definition specialised for one combination
// of feature contexts, and the unit that runs.
//
// It owns specialised copies of the definition's trigger and target (a
// single-value one made by Make lives in the constraint's own block). It
// shares the definition's options until it is asked for them to change
// (the engine's capability removal): then it takes a copy of its own. Run
// evaluates the trigger and, by constraint type, asks the target (or, when
// the priorities say so, the trigger) to rectify itself, or releases what an
// earlier run imposed. Run brackets its work with the host's mass set,
// closed also when an exception leaves it.
//
// Ids come from a process-wide atomic counter: models are built on several
// threads at once, and the engine orders its constraints by id.

#include <atomic>
#include <cstdint>
#include <vector>

#include "modellib/constraintengine/conditions/CacheLineAllocation.h"
#include "modellib/constraintengine/conditions/LazyDebugText.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintEngineMkII;
class ExecutionContextBase;
class ExecutionContextStack;
class ConstraintMkIIOptions;
class IConditionMkII;
class IConstraintMsgRequest;
class FeatureIdWithContext;
class HeldRunMassSet;
class IConstraintEngineMkIIHost;
class SingleValueCondition;

class alignas(64) ConstraintMkII {
public:
    KOVRA_CACHE_LINE_ALLOCATION

    // The most runs of one constraint in one notification cycle.
    static constexpr uint32_t kMaxRunsPerCycle = 50;

    ConstraintMkII(ConstraintEngineMkII* engine, const IConditionMkII& trigger, const IConditionMkII& target,
                   const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts,
                   const std::vector<SharedPtr<FeatureInfo>>& states);
    // The same, handed out in a SharedPtr whose control block is a member
    // of the constraint (a model's rules make thousands: one allocation each).
    // The bound copy of a plain single-value condition (most rules' trigger
    // and target) is made in that same block, right after the constraint.
    static SharedPtr<ConstraintMkII> Make(ConstraintEngineMkII* engine, const IConditionMkII& trigger,
                                          const IConditionMkII& target,
                                          const SharedPtr<ConstraintMkIIOptions>& options,
                                          const LazyDebugTextSet& debugTexts,
                                          const std::vector<SharedPtr<FeatureInfo>>& states);
    // Make for two plain single-value conditions (the class itself, as
    // nearly every rule's are), told so by the caller.
    static SharedPtr<ConstraintMkII> MakeSingleValuePair(ConstraintEngineMkII* engine,
                                                         const SingleValueCondition& trigger,
                                                         const SingleValueCondition& target,
                                                         const SharedPtr<ConstraintMkIIOptions>& options,
                                                         const LazyDebugTextSet& debugTexts,
                                                         const std::vector<SharedPtr<FeatureInfo>>& states);
    // The same with the trigger's and the target's state given (either may
    // be empty), as a vector of those two would give them, the constraint
    // put at the end of `constraints` (its handle made there: the list is
    // given room first when it has none) and returned.
    static ConstraintMkII& AppendSingleValuePair(std::vector<SharedPtr<ConstraintMkII>>& constraints,
                                                 ConstraintEngineMkII* engine, const SingleValueCondition& trigger,
                                                 const SingleValueCondition& target,
                                                 const SharedPtr<ConstraintMkIIOptions>& options,
                                                 const LazyDebugTextSet& debugTexts,
                                                 const SharedPtr<FeatureInfo>& triggerState,
                                                 const SharedPtr<FeatureInfo>& targetState);
    ~ConstraintMkII();
    ConstraintMkII(const ConstraintMkII&) = delete;
    ConstraintMkII& operator=(const ConstraintMkII&) = delete;

    void Run();
    // The same on the calling thread's stack of execution contexts, found
    // by the caller (once for a series of runs).
    void Run(ExecutionContextStack& contexts);
    // Whether the run due now is one that its last run stands for: that run
    // was a restriction's in this cycle, asked nothing and saw no change,
    // and the host's stamp (given: GetRunInputsStamp of the engine's host)
    // and the capability epoch are still where it left them (see Run). The
    // run counts then. In line: the host asks it before every run.
    bool CountsAsRepeatedQuietRun(uint64_t hostStamp) noexcept
    {
        if (m_uRunCount == 0 || m_uRunCount >= kMaxRunsPerCycle || !m_bQuietRun || !m_bRestriction ||
            m_uQuietStamp != hostStamp || m_uQuietEpoch != FeatureInfo::GetCapabilityEpoch())
            return false;
        ++m_uRunCount;
        return true;
    }
    // Run, where CountsAsRepeatedQuietRun has just answered false.
    void RunAfresh(ExecutionContextStack& contexts);
    // The same, with the context of runs (GetRunExecutionContext) already
    // on top of the calling thread's stack: the caller of a series of runs
    // keeps it there for all of them.
    void RunAfreshInRunContext();
    // The same inside the mass set the caller holds open on the engine's
    // host across a series of runs: opened when it is not open, and closed
    // where the run's own would end only when ending it would deliver
    // notifications (nothing else tells the two apart).
    void RunAfreshInHeldMassSet(HeldRunMassSet& massSet);
    // The execution context that every run opens (one object, immutable,
    // never destroyed).
    static const ExecutionContextBase& GetRunExecutionContext();

    const ConstraintMkIIOptions& GetConstraintOptions() const { return *m_pOptions; }
    // This constraint's own options, copied from the definition's on first use.
    ConstraintMkIIOptions& GetConstraintOptions();
    // Fixed at construction (the engine changes only the capability removal of its copy).
    unsigned GetPriority() const noexcept { return m_uPriority; }
    int32_t GetConstraintType() const noexcept { return m_iType; }
    const IConditionMkII& GetTriggerCondition() const { return *m_trigger; }
    const IConditionMkII& GetTargetCondition() const { return *m_target; }
    IConditionMkII& GetTriggerCondition() { return *m_trigger; }
    IConditionMkII& GetTargetCondition() { return *m_target; }
    // 0 trigger, 1 target, 2 neither (FeatureParticipationInConstraintEnum).
    int32_t DoesFeatureParticipate(const FeatureIdWithContext& feature) const;
    // 0 nothing, 1 the controls, 2 values only.
    int32_t GetDisableKind() const;
    void ClearConditionCaches(bool trigger);

    // The options as numbers (10-13, 20-24, 30/31, 50/51), for the states.
    int32_t GetDisableBehavior() const;
    bool IsDisableBehaviorSpecified() const;
    int32_t GetCapabilityRemoval() const;
    int32_t GetRollback() const;
    uint32_t GetInfoBtnMsgId() const;
    SharedPtr<IConstraintMsgRequest> GetConstraintMsgRequest() const;
    // The trigger's current priority (GetLowestPriority) and evaluation.
    FeaturePriority GetTriggerLowestPriority() const;
    int32_t EvaluateTrigger() const;
    int32_t EvaluateTarget() const;

    uint32_t GetConstraintId() const noexcept { return m_uId; }
    bool operator<(const ConstraintMkII& other) const noexcept { return m_uId < other.m_uId; }
    uint32_t GetRunCount() const noexcept { return m_uRunCount; }
    void ResetRunCount() noexcept { m_uRunCount = 0; }
    bool HasRun() const noexcept { return m_bHasRun; }
    bool IsInForce() const noexcept { return m_bInForce; }
    bool IsActing() const noexcept { return m_bActing; }
    // Whether a run has asked one of the conditions to rectify itself or to
    // release: only then can a state hold something this constraint recorded.
    bool MayHoldEffects() const noexcept { return m_bAsked; }
    bool TargetOutranksTrigger() const noexcept { return m_bTargetOutranksTrigger; }
    ConstraintEngineMkII* GetEngine() const noexcept { return m_pEngine; }
    // The definition's origin texts (shared with it; made when first asked for).
    const CKString& GetDebugOriginLocationString() const { return m_oDebugTexts.Get(LazyDebugTextSet::kLocation); }
    const CKString& GetDebugOriginMacroString() const { return m_oDebugTexts.Get(LazyDebugTextSet::kMacro); }
    const CKString& GetXmlDebugOutputString() const { return m_oDebugTexts.Get(LazyDebugTextSet::kXml); }

    // The next id that a constructor takes (diagnostics and tests).
    static uint32_t PeekNextConstraintId() noexcept { return s_uNextConstraintId.load(); }

    // Empties an engine's list of constraints, last first, with each
    // constraint's destruction inlined here (nothing observes their order).
    // The destructors of constraints, of definitions and of single-value
    // conditions live together in RuleTeardown.cpp, so that a constraint's
    // and a definition's single-value conditions die inlined as well.
    static void ReleaseAll(std::vector<SharedPtr<ConstraintMkII>>& constraints) noexcept;

private:
    // Where the constructor stands in the states while it binds the
    // conditions: the next state, and the first of the target's.
    // And whether the block has the two rooms after the constraint that
    // Make leaves for the bound copies of single-value patterns (the public
    // constructor has none).
    struct BindCursor {
        unsigned int index = 0;
        unsigned int targetFrom = 0;
        bool rooms = false;
    };
    // The bound copies made in the constraint's block (see Make): destroyed
    // with the constraint, after its handles on them.
    struct InPlaceConditions {
        SingleValueCondition* trigger = nullptr;
        SingleValueCondition* target = nullptr;
        InPlaceConditions() noexcept = default;
        InPlaceConditions(const InPlaceConditions&) = delete;
        InPlaceConditions& operator=(const InPlaceConditions&) = delete;
        ~InPlaceConditions()
        {
            if (trigger || target)
                Destroy();
        }
        void Destroy() noexcept;
    };
    // A pattern whose bound copy Make places in the constraint's block.
    static bool IsPlacedInBlock(const IConditionMkII& pattern) noexcept;
    // The condition bound from `pattern` for this constraint: in the room
    // at `where` when there is one and the pattern's copy goes there, else
    // a copy of its own.
    SharedPtr<IConditionMkII> BindCondition(const IConditionMkII& pattern, bool room, void* where,
                                            SingleValueCondition*& placed,
                                            const std::vector<SharedPtr<FeatureInfo>>& states, unsigned int& index,
                                            bool flag);
    // Both conditions bound in their rooms, trigger first (in line in the
    // constructor): `stateOf(0)` is the trigger's state, `stateOf(1)` the
    // target's, each asked for just before its copy is made. Their handles
    // are made when first asked for (HandleOf).
    template <class StateOf>
    void BindInPlace(const SingleValueCondition& trigger, const SingleValueCondition& target, StateOf& stateOf);
    // One of the two bindings of BindInPlace where the pattern's copies take
    // options not made yet (the first copy of a pattern whose treatment of
    // unspecified specialisation decides): out of line, as it is rare.
    void BindInPlaceTakingTreatment(const SingleValueCondition& pattern, void* room, SingleValueCondition*& placed,
                                    const SharedPtr<FeatureInfo>& state);
    ConstraintMkII(ConstraintEngineMkII* engine, const IConditionMkII& trigger, const IConditionMkII& target,
                   const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts,
                   const std::vector<SharedPtr<FeatureInfo>>& states, BindCursor cursor);
    // Make's constructor for two plain single-value conditions (nearly every
    // rule's), both bound in the block's rooms: the work of the one above
    // for that case, with nothing left to tell apart at run time.
    // The type and the priority of the options (of default options for
    // none), read before the constraint is written.
    struct PairInBlock {
        int32_t type;
        unsigned priority;
    };
    static PairInBlock KindOf(const SharedPtr<ConstraintMkIIOptions>& options);
    template <class StateOf>
    ConstraintMkII(ConstraintEngineMkII* engine, const SingleValueCondition& trigger,
                   const SingleValueCondition& target, const SharedPtr<ConstraintMkIIOptions>& options,
                   const LazyDebugTextSet& debugTexts, StateOf& stateOf, PairInBlock kind);
    // MakeSingleValuePair's work with the states given by `stateOf` (as for
    // BindInPlace): the constraint made in its block, in line in both forms.
    template <class StateOf>
    static ConstraintMkII* MakePairInBlock(ConstraintEngineMkII* engine, const SingleValueCondition& trigger,
                                                     const SingleValueCondition& target,
                                                     const SharedPtr<ConstraintMkIIOptions>& options,
                                                     const LazyDebugTextSet& debugTexts, StateOf& stateOf);
    // Make for any other pair, out of line: the plain pair's path keeps its
    // registers to itself.
    static SharedPtr<ConstraintMkII> MakeWithRooms(ConstraintEngineMkII* engine, const IConditionMkII& trigger,
                                                   const IConditionMkII& target,
                                                   const SharedPtr<ConstraintMkIIOptions>& options,
                                                   const LazyDebugTextSet& debugTexts,
                                                   const std::vector<SharedPtr<FeatureInfo>>& states);
    // The handle on a condition of this constraint: for a copy bound in
    // the block by BindInPlace, made now when it is first asked for (it
    // does not own the copy, which dies with the block).
    const SharedPtr<IConditionMkII>& HandleOf(SharedPtr<IConditionMkII>& handle, SingleValueCondition* placed);
    bool IsExecutable();
    // RunAfreshInRunContext's work, with its mass set opened and ended
    // through `massSet` (Open, and Settle where the run's own mass set ends).
    template <class MassSetUse>
    void RunAfreshWith(MassSetUse& massSet);
    void Release();
    void Restriction(bool isDefault, bool& inForce, bool& rectified);
    // What Restriction needs of a single-value target when the trigger is
    // not met: forced not met, or not met standing for every other answer.
    static int32_t ForcedOrNotMet(const IConditionMkII& target) noexcept;
    void Enforce(int32_t s, int32_t t, bool isDefault, bool& inForce, bool& rectified);
    void Preference(bool& inForce);
    void Synchronisation(bool& inForce);
    int32_t Ask(IConditionMkII& condition, int32_t state, bool hold, int32_t mode);
    int32_t Ask(IConditionMkII& condition, int32_t state, bool hold, int32_t mode, FeaturePriority& blocking,
                SharedPtr<IConditionMkII>& blocker);
    bool IsDisableCondition(const IConditionMkII& condition) const;
    // Records whether the run that began at the stamp of the engine's host
    // and the capability epoch given left both where they were.
    void NoteQuietRun(const IConstraintEngineMkIIHost& host, uint64_t stamp, uint64_t epoch) noexcept;

    // What every run reads (and the id that orders the states' sets of
    // constraints) comes first, within one cache line (see the alignment of
    // the class); what only specialisation and diagnostics read follows.
    // ReleaseAll destroys the members of a constraint with both conditions
    // in its block one by one (RuleTeardown.cpp): a member with a destructor
    // added here is destroyed there too.
    ConstraintEngineMkII* m_pEngine;
    // The two conditions, as m_pTrigger and m_pTarget hold them (one load
    // fewer on every use in a run).
    IConditionMkII* m_trigger = nullptr;
    IConditionMkII* m_target = nullptr;
    uint32_t m_uId = 0;
    unsigned m_uPriority = 0;
    int32_t m_iType = 0;
    uint32_t m_uRunCount = 0;
    bool m_bTargetOutranksTrigger = false;
    bool m_bHasRun = false;
    bool m_bInForce = true;
    bool m_bActing = false;
    // Whether m_pOptions is this constraint's own copy.
    bool m_bOwnOptions = false;
    // Whether the target is a single-value condition, which keeps the one
    // state it took itself (m_aTargetStates then stays empty).
    bool m_bTargetKeepsItsState = false;
    // Whether the type is one of the two restrictions (fixed with the type).
    bool m_bRestriction = false;
    // Whether the last run asked nothing and saw no change, and the host's
    // stamp and the capability epoch it saw.
    bool m_bQuietRun = false;
    // Set by the first Ask, never cleared (see MayHoldEffects).
    bool m_bAsked = false;
    uint64_t m_uQuietStamp = 0;
    uint64_t m_uQuietEpoch = 0;
    // Declared ahead of the conditions: it is set before they are bound
    // (their binding may ask the constraint for its options).
    SharedPtr<ConstraintMkIIOptions> m_pOptions;
    // Ahead of the handles: they let go of an in-place copy before it dies.
    InPlaceConditions m_oInPlace;
    // Empty for a copy that BindInPlace made until HandleOf is asked.
    SharedPtr<IConditionMkII> m_pTrigger;
    SharedPtr<IConditionMkII> m_pTarget;
    // The definition's texts (shared: the definition may die first).
    LazyDebugTextSet m_oDebugTexts;
    // The states the target took at specialisation, unless the target
    // keeps its one state itself (a block of the thread's pools: one or two
    // states as a rule). Never touched when both conditions are in the
    // block: ReleaseAll leaves its destructor out then.
    std::vector<SharedPtr<FeatureInfo>, PooledAllocator<SharedPtr<FeatureInfo>>> m_aTargetStates;
    // The control block of Make's SharedPtr.
    SharedPtrEmbeddedBlock m_oHandleBlock;

    static std::atomic<uint32_t> s_uNextConstraintId;
};
