#include "modellib/constraintengine/engine/ConstraintMkII.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/constraintengine/conditions/SimpleConditionBinding.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/engine/OptionFeatureInfo.h"
#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

using namespace FeatureInfoCodes;

std::atomic<uint32_t> ConstraintMkII::s_uNextConstraintId{1};

namespace {

constexpr int32_t kRectifyEnforce = IConditionMkII::RECTIFY_ENFORCE;
constexpr int32_t kRectifyPrefer = IConditionMkII::RECTIFY_PREFER;
constexpr int32_t kNotRectified = IConditionMkII::CONDITION_NOT_RECTIFIED;

// A run's own mass set on the host: opened by the run, ended where the run
// ends (a failure of the end travels on); when an exception leaves the run
// first, the destructor ends it and the run's own exception is the one that
// travels on.
class OwnMassSet {
public:
    OwnMassSet() noexcept = default;
    ~OwnMassSet()
    {
        if (!m_pHost)
            return;
        try {
            m_pHost->EndMassSet();
        } catch (...) {
        }
    }
    void Open(IConstraintEngineMkIIHost& host)
    {
        host.BeginMassSet();
        m_pHost = &host;
    }
    void Settle()
    {
        IConstraintEngineMkIIHost* const host = m_pHost;
        m_pHost = nullptr;
        host->EndMassSet();
    }
    OwnMassSet(const OwnMassSet&) = delete;
    OwnMassSet& operator=(const OwnMassSet&) = delete;

private:
    // The host while the mass set is open.
    IConstraintEngineMkIIHost* m_pHost = nullptr;
};

// A run in a mass set held across runs (HeldRunMassSet): where the run's own
// would end, the held one is closed only when ending it would deliver. An
// end with more than one pause of the manager only lowers the count (the
// host's end delivers when the count comes to 0); an end of the last pause
// delivers nothing when no pending bundle may be delivered now.
class HeldMassSetUse {
public:
    explicit HeldMassSetUse(HeldRunMassSet& held) noexcept : m_held(held) {}
    // The host is the held one's.
    void Open(IConstraintEngineMkIIHost&) { m_held.Open(); }
    void Settle()
    {
        const ObserverManagerWithNotificationBundling& changes = m_held.GetChanges();
        const uint32_t pauses = changes.GetDisableCount();
        if (pauses > 1 || (pauses == 1 && changes.GetNotificationStagingArea().WouldDeliverNothing()))
            return;
        m_held.Close();
    }

private:
    HeldRunMassSet& m_held;
};

}  // namespace

const ExecutionContextBase& ConstraintMkII::GetRunExecutionContext()
{
    // Never destroyed: exceptions may carry it past the end of main.
    static const ExecutionContextBase* const context =
        new BasicExecutionContext(ECIE_EXECUTE_CONSTRAINT, CKString(u"constraintmkii"),
                                  CKString(u"ConstraintMkII::Run"), __LINE__, false, CKString());
    return *context;
}

namespace {

// The options a constraint without options of its definition's runs with
// (made out of line: definitions nearly always have options).
__attribute__((noinline, cold)) SharedPtr<ConstraintMkIIOptions> DefaultOptions()
{
    return SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions());
}

inline SharedPtr<ConstraintMkIIOptions> OptionsOrDefault(const SharedPtr<ConstraintMkIIOptions>& options)
{
    return options ? options : DefaultOptions();
}

}  // namespace

// The type is told by the identity of its type_info object (as the
// teardown tells it): a copy of that object elsewhere would only leave a
// single-value copy in storage of its own.
bool ConstraintMkII::IsPlacedInBlock(const IConditionMkII& pattern) noexcept
{
    return &typeid(pattern) == &typeid(SingleValueCondition);
}

SharedPtr<IConditionMkII> ConstraintMkII::BindCondition(const IConditionMkII& pattern, bool room, void* where,
                                                        SingleValueCondition*& placed,
                                                        const std::vector<SharedPtr<FeatureInfo>>& states,
                                                        unsigned int& index, bool flag)
{
    if (room && IsPlacedInBlock(pattern))
        return static_cast<const SingleValueCondition&>(pattern).CloneSpecializedInto(where, placed, this, states,
                                                                                      index);
    return pattern.CloneSpecialized(this, states, index, flag);
}

// BindCopy's work for the constraint's two rooms, in line in the
// constructor; each state is asked for just before its copy is made. The
// copies' handles are left empty: only a run that names a copy as the
// condition to enforce asks for one (HandleOf), and the copies die with the
// block in any case.
template <class StateOf>
inline __attribute__((always_inline)) void ConstraintMkII::BindInPlace(const SingleValueCondition& trigger,
                                                                       const SingleValueCondition& target,
                                                                       StateOf& stateOf)
{
    const auto bind = [this](const SingleValueCondition& pattern, void* room, SingleValueCondition*& placed,
                             const SharedPtr<FeatureInfo>& state) __attribute__((always_inline)) {
        const SharedPtr<ConditionOptions>* const options = pattern.BoundCopyOptions();
        if (!options) [[unlikely]] {
            BindInPlaceTakingTreatment(pattern, room, placed, state);
            return;
        }
        SingleValueCondition* copy = ::new (room) SingleValueCondition(pattern, state, *options);
        // The room destroys the copy from here on, whatever follows.
        placed = copy;
        if (FeatureInfo* bound = state.get())
            bound->AddParticipatingConstraint(this, m_uPriority);
    };
    unsigned char* const rooms = reinterpret_cast<unsigned char*>(this) + sizeof(ConstraintMkII);
    bind(trigger, rooms, m_oInPlace.trigger, stateOf(0u));
    bind(target, rooms + sizeof(SingleValueCondition), m_oInPlace.target, stateOf(1u));
}

__attribute__((noinline)) void ConstraintMkII::BindInPlaceTakingTreatment(const SingleValueCondition& pattern,
                                                                          void* room, SingleValueCondition*& placed,
                                                                          const SharedPtr<FeatureInfo>& state)
{
    ConditionOptions::TreatmentOfUnspecifiedEnum value = ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    pattern.SpecialisedTreatmentOfUnspecified(value);
    SingleValueCondition* copy = ::new (room) SingleValueCondition(pattern, state, pattern.m_pOptions);
    placed = copy;
    if (FeatureInfo* bound = state.get())
        bound->AddParticipatingConstraint(this, m_uPriority);
    copy->TakeTreatmentOfUnspecified(pattern, value, this);
}

// The states order their constraints by id and priority: both are set
// before the conditions are bound to them, and so are the options. The
// definition's conditions are the patterns: each is copied bound to its
// states for this constraint, trigger first, into its room after the
// constraint or into storage of its own. In line in Make (and the public
// constructor): a model's rules make thousands of constraints.
inline __attribute__((always_inline)) ConstraintMkII::ConstraintMkII(
    ConstraintEngineMkII* engine, const IConditionMkII& trigger, const IConditionMkII& target,
    const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts,
    const std::vector<SharedPtr<FeatureInfo>>& states, BindCursor cursor)
    : m_pEngine(engine),
      m_uId(s_uNextConstraintId.fetch_add(1)),
      m_uPriority(options ? options->GetPriority() : ConstraintMkIIOptions().GetPriority()),
      m_iType(options ? options->GetConstraintType() : ConstraintMkIIOptions().GetConstraintType()),
      m_bRestriction(m_iType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION ||
                     m_iType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION),
      m_pOptions(OptionsOrDefault(options)),
      // The handles are made by the bindings, trigger first.
      m_pTrigger(BindCondition(trigger, cursor.rooms, reinterpret_cast<unsigned char*>(this) + sizeof(ConstraintMkII),
                               m_oInPlace.trigger, states, cursor.index, true)),
      m_pTarget((cursor.targetFrom = cursor.index,
                 BindCondition(target, cursor.rooms,
                               reinterpret_cast<unsigned char*>(this) + sizeof(ConstraintMkII) +
                                   sizeof(SingleValueCondition),
                               m_oInPlace.target, states, cursor.index, false))),
      m_oDebugTexts(debugTexts)
{
    // Features first numbered here are numbered trigger first, so that the
    // order in which the conditions are asked does not decide the rank.
    // HigherNaturalPriorityThan of the target over the trigger, on the
    // priorities just taken (none ranks below or above another).
    m_trigger = m_pTrigger.get();
    m_target = m_pTarget.get();
    const unsigned int index = cursor.index;
    const unsigned int targetFrom = cursor.targetFrom;
    if (m_oInPlace.target ||
        (index - targetFrom == 1 && m_target->GetDerivedClassEnum() == IConditionMkII::SINGLE_VALUE_CONDITION &&
         typeid(*m_target) == typeid(SingleValueCondition))) {
        m_bTargetKeepsItsState = true;
    } else {
        m_aTargetStates.reserve(index - targetFrom);
        for (unsigned int i = targetFrom; i < index && i < states.size(); ++i)
            if (states[i])
                m_aTargetStates.push_back(states[i]);
    }
    FeaturePriority triggerScratch;
    FeaturePriority targetScratch;
    const FeaturePriority& triggerNatural = m_trigger->LowestNaturalPriorityOf(triggerScratch);
    const FeaturePriority& targetNatural = m_target->LowestNaturalPriorityOf(targetScratch);
    m_bTargetOutranksTrigger = triggerNatural > targetNatural;
    const int32_t type = GetConstraintType();
    if (m_bTargetOutranksTrigger && (type == 10 || type == 12))
        m_bTargetOutranksTrigger = !m_trigger->IsConditionInvalidDueToUnsupportedFeatures() &&
                                   !m_target->IsConditionInvalidDueToUnsupportedFeatures() &&
                                   m_target->IsValueChanged() == IConditionMkII::VALUE_UNCHANGED &&
                                   !IsDisableCondition(*m_target);
}

// The constructor above for two plain single-value patterns bound in the
// block's rooms (Make), in line in Make. Their calls are made on the final
// class: no virtual call.
template <class StateOf>
inline __attribute__((always_inline)) ConstraintMkII::ConstraintMkII(
    ConstraintEngineMkII* engine, const SingleValueCondition& trigger, const SingleValueCondition& target,
    const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts, StateOf& stateOf,
    PairInBlock kind)
    : m_pEngine(engine),
      m_uId(s_uNextConstraintId.fetch_add(1)),
      m_uPriority(kind.priority),
      m_iType(kind.type),
      m_bRestriction(kind.type == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION ||
                     kind.type == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION),
      m_pOptions(OptionsOrDefault(options)),
      m_oDebugTexts(debugTexts)
{
    BindInPlace(trigger, target, stateOf);
    SingleValueCondition* const boundTrigger = m_oInPlace.trigger;
    SingleValueCondition* const boundTarget = m_oInPlace.target;
    m_trigger = boundTrigger;
    m_target = boundTarget;
    m_bTargetKeepsItsState = true;
    FeatureInfo* const triggerState = boundTrigger->GetFeatureInfo().get();
    FeatureInfo* const targetState = boundTarget->GetFeatureInfo().get();
    bool outranks =
        triggerState && targetState && FeatureInfo::NaturalPriorityRanksBelow(*triggerState, *targetState);
    const int32_t type = kind.type;
    if (outranks && (type == 10 || type == 12)) {
        // IsConditionInvalidDueToUnsupportedFeatures, its answer for a
        // supported state in line (both have states here): the evaluation
        // override cleared, not invalid.
        const auto invalid = [](SingleValueCondition& bound, FeatureInfo& state) __attribute__((always_inline)) {
            if (state.IsSupported()) {
                bound.SetConditionEvaluationOverrideEnum(IConditionMkII::OVERRIDE_NONE);
                return false;
            }
            return bound.IsConditionInvalidDueToUnsupportedFeatures();
        };
        outranks = !invalid(*boundTrigger, *triggerState) && !invalid(*boundTarget, *targetState) &&
                   !targetState->WasChangedInCycle() && !IsDisableCondition(*boundTarget);
    }
    m_bTargetOutranksTrigger = outranks;
}

ConstraintMkII::ConstraintMkII(ConstraintEngineMkII* engine, const IConditionMkII& trigger,
                               const IConditionMkII& target, const SharedPtr<ConstraintMkIIOptions>& options,
                               const LazyDebugTextSet& debugTexts, const std::vector<SharedPtr<FeatureInfo>>& states)
    : ConstraintMkII(engine, trigger, target, options, debugTexts, states, BindCursor())
{
}

namespace {

// The block holds the constraint and after it a room for the bound copy of
// the trigger and one for the target's, used when they are plain
// single-value conditions (nearly every rule's are). The class's operator
// delete gives back a block of any size.
constexpr size_t kBlockSize = sizeof(ConstraintMkII) + 2 * sizeof(SingleValueCondition);
static_assert(sizeof(ConstraintMkII) % alignof(SingleValueCondition) == 0 &&
              sizeof(SingleValueCondition) % alignof(SingleValueCondition) == 0);

}  // namespace

SharedPtr<ConstraintMkII> ConstraintMkII::Make(ConstraintEngineMkII* engine, const IConditionMkII& trigger,
                                               const IConditionMkII& target,
                                               const SharedPtr<ConstraintMkIIOptions>& options,
                                               const LazyDebugTextSet& debugTexts,
                                               const std::vector<SharedPtr<FeatureInfo>>& states)
{
    if (!IsPlacedInBlock(trigger) || !IsPlacedInBlock(target)) [[unlikely]]
        return MakeWithRooms(engine, trigger, target, options, debugTexts, states);
    return MakeSingleValuePair(engine, static_cast<const SingleValueCondition&>(trigger),
                               static_cast<const SingleValueCondition&>(target), options, debugTexts, states);
}

inline __attribute__((always_inline)) ConstraintMkII::PairInBlock ConstraintMkII::KindOf(
    const SharedPtr<ConstraintMkIIOptions>& options)
{
    const ConstraintMkIIOptions* const given = options.get();
    if (!given) [[unlikely]] {
        const ConstraintMkIIOptions defaults;
        return PairInBlock{defaults.GetConstraintType(), static_cast<unsigned>(defaults.GetPriority())};
    }
    return PairInBlock{given->GetConstraintType(), static_cast<unsigned>(given->GetPriority())};
}

template <class StateOf>
inline __attribute__((always_inline)) ConstraintMkII* ConstraintMkII::MakePairInBlock(
    ConstraintEngineMkII* engine, const SingleValueCondition& trigger, const SingleValueCondition& target,
    const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts, StateOf& stateOf)
{
    const PairInBlock kind = KindOf(options);
    void* block = CacheLineAllocation::Allocate(kBlockSize);
    ConstraintMkII* constraint;
    try {
        constraint = ::new (block) ConstraintMkII(engine, trigger, target, options, debugTexts, stateOf, kind);
    } catch (...) {
        CacheLineAllocation::Release(block);
        throw;
    }
    return constraint;
}

SharedPtr<ConstraintMkII> ConstraintMkII::MakeSingleValuePair(ConstraintEngineMkII* engine,
                                                              const SingleValueCondition& trigger,
                                                              const SingleValueCondition& target,
                                                              const SharedPtr<ConstraintMkIIOptions>& options,
                                                              const LazyDebugTextSet& debugTexts,
                                                              const std::vector<SharedPtr<FeatureInfo>>& states)
{
    // The state at an index past the end throws (StateAt) when its copy is
    // about to be made, as binding the copies one by one would.
    const auto stateOf = [&states](unsigned int index) __attribute__((always_inline)) -> const SharedPtr<FeatureInfo>& {
        return index < states.size() ? states[index] : SingleValueCondition::StateAt(states, index);
    };
    ConstraintMkII* constraint = MakePairInBlock(engine, trigger, target, options, debugTexts, stateOf);
    return SharedPtr<ConstraintMkII>::OwningEmbedded(constraint, constraint->m_oHandleBlock);
}

ConstraintMkII& ConstraintMkII::AppendSingleValuePair(std::vector<SharedPtr<ConstraintMkII>>& constraints,
                                                      ConstraintEngineMkII* engine, const SingleValueCondition& trigger,
                                                      const SingleValueCondition& target,
                                                      const SharedPtr<ConstraintMkIIOptions>& options,
                                                      const LazyDebugTextSet& debugTexts,
                                                      const SharedPtr<FeatureInfo>& triggerState,
                                                      const SharedPtr<FeatureInfo>& targetState)
{
    // Room first: once the constraint is made, nothing may fail before its
    // handle holds it.
    if (constraints.size() == constraints.capacity()) [[unlikely]]
        constraints.reserve(std::max<size_t>(2 * constraints.size(), 16));
    const auto stateOf = [&triggerState, &targetState](unsigned int index) __attribute__((always_inline))
        -> const SharedPtr<FeatureInfo>& { return index == 0 ? triggerState : targetState; };
    ConstraintMkII* constraint = MakePairInBlock(engine, trigger, target, options, debugTexts, stateOf);
    constraints.push_back(SharedPtr<ConstraintMkII>::OwningEmbedded(constraint, constraint->m_oHandleBlock));
    return *constraint;
}

__attribute__((noinline)) SharedPtr<ConstraintMkII> ConstraintMkII::MakeWithRooms(
    ConstraintEngineMkII* engine, const IConditionMkII& trigger, const IConditionMkII& target,
    const SharedPtr<ConstraintMkIIOptions>& options, const LazyDebugTextSet& debugTexts,
    const std::vector<SharedPtr<FeatureInfo>>& states)
{
    void* block = CacheLineAllocation::Allocate(kBlockSize);
    BindCursor cursor;
    cursor.rooms = true;
    ConstraintMkII* constraint;
    try {
        constraint = ::new (block) ConstraintMkII(engine, trigger, target, options, debugTexts, states, cursor);
    } catch (...) {
        CacheLineAllocation::Release(block);
        throw;
    }
    return SharedPtr<ConstraintMkII>::OwningEmbedded(constraint, constraint->m_oHandleBlock);
}

// The destructor and ReleaseAll: RuleTeardown.cpp.

ConstraintMkIIOptions& ConstraintMkII::GetConstraintOptions()
{
    if (!m_bOwnOptions) {
        m_pOptions = m_pOptions->Clone();
        m_bOwnOptions = true;
    }
    return *m_pOptions;
}

const SharedPtr<IConditionMkII>& ConstraintMkII::HandleOf(SharedPtr<IConditionMkII>& handle,
                                                          SingleValueCondition* placed)
{
    if (!handle && placed) {
        handle = SharedPtr<IConditionMkII>::OwningEmbedded(placed, placed->m_oHandleBlock);
        handle.SetOwnsObject(false);
    }
    return handle;
}

int32_t ConstraintMkII::DoesFeatureParticipate(const FeatureIdWithContext& feature) const
{
    if (m_trigger->DoesFeatureParticipate(feature))
        return 0;
    if (m_target->DoesFeatureParticipate(feature))
        return 1;
    return 2;
}

int32_t ConstraintMkII::GetDisableKind() const
{
    switch (m_pOptions->GetDisableBehaviorEnum()) {
    case ConstraintMkIIOptions::DBE_DISABLE_NOTHING:
        return 0;
    case ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY:
        return 2;
    default:
        return 1;
    }
}

void ConstraintMkII::ClearConditionCaches(bool trigger)
{
    (trigger ? m_trigger : m_target)->ClearCachedFeatureAndValueStates(this, true);
}

int32_t ConstraintMkII::GetDisableBehavior() const { return m_pOptions->GetDisableBehaviorEnum(); }
bool ConstraintMkII::IsDisableBehaviorSpecified() const { return m_pOptions->IsDisableBehaviorSpecified(); }
int32_t ConstraintMkII::GetCapabilityRemoval() const { return m_pOptions->GetAllowOrPreventCapabilityRemovalEnum(); }
int32_t ConstraintMkII::GetRollback() const { return m_pOptions->GetAllowOrPreventRollbackEnum(); }
uint32_t ConstraintMkII::GetInfoBtnMsgId() const { return m_pOptions->GetInfoBtnMsgId(); }
SharedPtr<IConstraintMsgRequest> ConstraintMkII::GetConstraintMsgRequest() const
{
    return m_pOptions->GetConstraintMsgRequest();
}
FeaturePriority ConstraintMkII::GetTriggerLowestPriority() const { return m_trigger->GetLowestPriority(); }
int32_t ConstraintMkII::EvaluateTrigger() const { return m_trigger->EvaluateCondition(); }
int32_t ConstraintMkII::EvaluateTarget() const { return m_target->EvaluateCondition(); }

bool ConstraintMkII::IsDisableCondition(const IConditionMkII& condition) const
{
    return condition.GetDerivedClassEnum() == IConditionMkII::DISABLE_CONDITION;
}

int32_t ConstraintMkII::Ask(IConditionMkII& condition, int32_t state, bool hold, int32_t mode)
{
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> blocker;
    return Ask(condition, state, hold, mode, blocking, blocker);
}

int32_t ConstraintMkII::Ask(IConditionMkII& condition, int32_t state, bool hold, int32_t mode,
                            FeaturePriority& blocking, SharedPtr<IConditionMkII>& blocker)
{
    m_pEngine->GetHost().NoteRunInputsChange();
    m_bAsked = true;
    return condition.AttemptToRectifyCondition(static_cast<DataModelIds::ConditionStateEnum>(state), this, hold,
                                               static_cast<IConditionMkII::RectifyConditionEnum>(mode), blocking,
                                               blocker);
}

void ConstraintMkII::Release()
{
    Ask(*m_target, kConditionRelease, false, kRectifyPrefer);
}

void ConstraintMkII::Run()
{
    Run(CurrentExecutionContextStack());
}

void ConstraintMkII::Run(ExecutionContextStack& contexts)
{
    // A restriction whose last run in this cycle asked nothing, with nothing
    // it reads changed since, would take the same path again and leave the
    // same flags: that run stands for this one, which only counts.
    if (CountsAsRepeatedQuietRun(m_pEngine->GetHost().GetRunInputsStamp()))
        return;
    RunAfresh(contexts);
}

void ConstraintMkII::RunAfresh(ExecutionContextStack& contexts)
{
    // Every run opens the same context, immutable once pushed: one object
    // serves every run on every thread (nested runs included), held without
    // a count of owners (no shared count to move twice in every run).
    const LastingContextScope context(contexts, GetRunExecutionContext());
    RunAfreshInRunContext();
}

// In line in the one run that asks it (every run asks it first).
__attribute__((always_inline)) inline bool ConstraintMkII::IsExecutable()
{
    // A trigger bound in the constraint's block is a plain single-value
    // condition: asked without a virtual call.
    const IConditionMkII::ConditionExecutableStateEnum trigger =
        m_oInPlace.trigger ? m_oInPlace.trigger->GetConditionExecutableState() : m_trigger->GetConditionExecutableState();
    if (trigger == IConditionMkII::INVALID_FEATURE_UNSUPPORTED ||
        trigger == IConditionMkII::INVALID_ONLY_UNSUPPORTED_VALUES) {
        if (m_bHasRun && m_bInForce) {
            Release();
            m_bInForce = false;
        }
        return false;
    }
    // A plain single-value target is asked without a virtual call.
    const IConditionMkII::ConditionExecutableStateEnum target =
        m_bTargetKeepsItsState ? static_cast<SingleValueCondition*>(m_target)->GetConditionExecutableState()
                               : m_target->GetConditionExecutableState();
    if (target == IConditionMkII::INVALID_FEATURE_UNSUPPORTED)
        return false;
    if (target == IConditionMkII::INVALID_ONLY_UNSUPPORTED_VALUES) {
        const FeaturePriority p = m_trigger->GetLowestPriority();
        return !p.IsEmpty() && p.GetLevels()[0] == 0;
    }
    return true;
}

void ConstraintMkII::RunAfreshInRunContext()
{
    OwnMassSet massSet;
    RunAfreshWith(massSet);
}

void ConstraintMkII::RunAfreshInHeldMassSet(HeldRunMassSet& massSet)
{
    HeldMassSetUse use(massSet);
    RunAfreshWith(use);
}

template <class MassSetUse>
__attribute__((always_inline)) inline void ConstraintMkII::RunAfreshWith(MassSetUse& massSet)
{
    if (m_uRunCount == 0 && m_pEngine)
        m_pEngine->NoteRun(this);
    if (++m_uRunCount > kMaxRunsPerCycle)
        return;
    IConstraintEngineMkIIHost& host = m_pEngine->GetHost();
    m_bQuietRun = false;
    const uint64_t stamp = host.GetRunInputsStamp();
    const uint64_t epoch = FeatureInfo::GetCapabilityEpoch();
    massSet.Open(host);
    if (!IsExecutable()) {
        massSet.Settle();
        NoteQuietRun(host, stamp, epoch);
        return;
    }
    bool inForce = true;
    bool rectified = false;
    switch (GetConstraintType()) {
    case ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION:
        Restriction(false, inForce, rectified);
        break;
    case ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION:
        Restriction(true, inForce, rectified);
        break;
    case ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE:
        Preference(inForce);
        break;
    case ConstraintMkIIOptions::CT_INTERATTRIBUTE_SYNCHRONIZATION:
        Synchronisation(inForce);
        break;
    default:
        break;
    }
    m_bInForce = inForce;
    m_bHasRun = true;
    massSet.Settle();
    NoteQuietRun(host, stamp, epoch);
}

void ConstraintMkII::NoteQuietRun(const IConstraintEngineMkIIHost& host, uint64_t stamp, uint64_t epoch) noexcept
{
    m_bQuietRun = stamp == host.GetRunInputsStamp() && epoch == FeatureInfo::GetCapabilityEpoch();
    m_uQuietStamp = stamp;
    m_uQuietEpoch = epoch;
}

// With the trigger not met, the path of a restriction asks of its target
// only whether it is forced not met. A plain single-value condition answers
// that exactly when the override of its executable state says so (every
// other answer of its evaluation is met or not met), so its value is not
// looked at; any other answer stands for "not met", which that path never
// reads.
int32_t ConstraintMkII::ForcedOrNotMet(const IConditionMkII& target) noexcept
{
    return target.GetConditionEvaluationOverrideEnum() == IConditionMkII::OVERRIDE_NOT_MET ? kConditionNotMetForced
                                                                                          : kConditionNotMet;
}

namespace {

// The evaluation of a trigger bound in the constraint's block: a plain
// single-value condition. The common answer of its first runs, an option
// state whose known current value the equality test does not meet, is read
// in line (EvaluateCondition gives it so too); any other asks
// EvaluateCondition.
__attribute__((always_inline)) inline int32_t EvaluateInBlock(const SingleValueCondition& condition)
{
    const IConditionMkII::ConditionEvaluationOverrideEnum override = condition.GetConditionEvaluationOverrideEnum();
    if (override != IConditionMkII::OVERRIDE_MET && override != IConditionMkII::OVERRIDE_NOT_MET) {
        const FeatureInfo* state = condition.GetFeatureInfo().get();
        if (state && state->GetKind() == FeatureInfo::E_OPTION &&
            static_cast<const OptionFeatureInfo*>(state)->IsKnownNoMatch(condition.GetComparisonEnum(),
                                                                         condition.GetTestValueEnum()))
            return kConditionNotMet;
    }
    return condition.EvaluateCondition();
}

}  // namespace

// In line in the runs (nearly every run is a restriction's): its flags stay
// in registers.
__attribute__((always_inline)) inline void ConstraintMkII::Restriction(bool isDefault, bool& inForce,
                                                                      bool& rectified)
{
    // SimpleCondition::AreFeaturesApplicable, in line for a plain
    // single-value target.
    bool targetApplicable;
    if (m_bTargetKeepsItsState) {
        FeatureInfo* state = static_cast<const SingleValueCondition*>(m_target)->GetFeatureInfo().get();
        targetApplicable = state && state->AreConstraintsApplicable();
    } else {
        targetApplicable = m_target->AreFeaturesApplicable();
    }
    bool triggerApplicable = false;
    if (targetApplicable) {
        if (const SingleValueCondition* inBlock = m_oInPlace.trigger) {
            FeatureInfo* state = inBlock->GetFeatureInfo().get();
            triggerApplicable = state && state->AreConstraintsApplicable();
        } else {
            triggerApplicable = m_trigger->AreFeaturesApplicable();
        }
    }
    const bool bothApplicable = targetApplicable && triggerApplicable;
    if (!bothApplicable && m_bActing) {
        Release();
        m_bActing = false;
    }
    int32_t t = kConditionMet;
    int32_t d = kConditionMet;
    bool applicable = false;
    if (bothApplicable) {
        d = m_oInPlace.trigger ? EvaluateInBlock(*m_oInPlace.trigger) : m_trigger->EvaluateCondition();
        applicable = d != kConditionNotMetForced;
        if (d == kConditionNotMetForced) {
            d = kConditionRelease;
        } else {
            t = d == kConditionNotMet && m_bTargetKeepsItsState ? ForcedOrNotMet(*m_target)
                                                                : m_target->EvaluateCondition();
            if (t == kConditionNotMetForced && d != kConditionMetSettled) {
                Ask(*m_trigger, kConditionNotMetForced, d == kConditionNotMet, kRectifyEnforce);
                return;
            }
        }
    }
    if (m_bTargetOutranksTrigger)
        return;
    if (applicable) {
        switch (d) {
        case kConditionNotMet:
            if (m_bHasRun && m_bInForce)
                Release();
            inForce = false;
            break;
        case kConditionMet:
        case kConditionMetAtJobLevel:
            Enforce(d, t, isDefault, inForce, rectified);
            break;
        case kConditionMetSettled:
            if (isDefault) {
                Enforce(kConditionMet, t, true, inForce, rectified);
            } else if (t != kConditionMetSettled) {
                const int32_t s = (GetCapabilityRemoval() == ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL ||
                                   IsDisableCondition(*m_target))
                                      ? kConditionMet
                                      : kConditionMetSettled;
                Ask(*m_target, s, t == kConditionMet, kRectifyEnforce);
                rectified = true;
            }
            break;
        default:
            break;
        }
    }
    m_bActing = applicable;
    if (!applicable)
        inForce = false;
}

void ConstraintMkII::Enforce(int32_t s, int32_t t, bool isDefault, bool& inForce, bool& rectified)
{
    const auto triggerMadeFalse = [&]() {
        m_target->ClearCachedFeatureAndValueStates(this, false);
        // Nothing this constraint recorded on its target stays behind.
        if (m_bTargetKeepsItsState) {
            if (FeatureInfo* state = static_cast<const SingleValueCondition*>(m_target)->GetFeatureInfo().get())
                state->RemoveConstraintEffects(this, false);
        }
        for (const auto& state : m_aTargetStates)
            state->RemoveConstraintEffects(this, false);
        inForce = false;
    };
    if (t != kConditionNotMet) {
        Ask(*m_target, s, true, kRectifyPrefer);
        rectified = true;
        return;
    }
    const FeaturePriority triggerPriority = m_trigger->GetLowestPriority();
    const bool triggerPrecedes =
        IsDisableCondition(*m_target) || !(triggerPriority > m_target->GetLowestPriority()) ||
        // An empty priority never ranks below: the trigger keeps precedence.
        false;
    FeaturePriority p, q;
    SharedPtr<IConditionMkII> c, dCond;
    if (triggerPrecedes) {
        if (Ask(*m_target, kConditionMet, false, kRectifyPrefer, p, c) != kNotRectified) {
            rectified = true;
            return;
        }
        if (isDefault)
            return;
        if (!c)
            c = HandleOf(m_pTarget, m_oInPlace.target);
        if (p.IsEmpty() || !(triggerPriority > p)) {
            Ask(*c, kConditionMet, false, kRectifyEnforce);
            rectified = true;
            return;
        }
        if (Ask(*m_trigger, kConditionNotMet, false, kRectifyPrefer, q, dCond) != kNotRectified) {
            triggerMadeFalse();
            return;
        }
        if (p.IsEmpty() || p > q) {
            Ask(*c, kConditionMet, false, kRectifyEnforce);
            rectified = true;
            return;
        }
        if (!dCond)
            dCond = HandleOf(m_pTrigger, m_oInPlace.trigger);
        Ask(*dCond, kConditionNotMet, false, kRectifyEnforce);
        triggerMadeFalse();
        return;
    }
    // The target has precedence.
    if (isDefault)
        return;
    if (Ask(*m_trigger, kConditionNotMet, false, kRectifyPrefer, q, dCond) != kNotRectified) {
        triggerMadeFalse();
        return;
    }
    if (!dCond)
        dCond = HandleOf(m_pTrigger, m_oInPlace.trigger);
    const FeaturePriority targetPriority = m_target->GetLowestPriority();
    if (q.IsEmpty() || q > targetPriority) {
        Ask(*dCond, kConditionNotMet, false, kRectifyEnforce);
        triggerMadeFalse();
        return;
    }
    if (Ask(*m_target, kConditionMet, false, kRectifyPrefer, p, c) != kNotRectified) {
        rectified = true;
        return;
    }
    if (!c)
        c = HandleOf(m_pTarget, m_oInPlace.target);
    if (p > q) {
        Ask(*c, kConditionMet, false, kRectifyEnforce);
        rectified = true;
        return;
    }
    Ask(*dCond, kConditionNotMet, false, kRectifyEnforce);
    triggerMadeFalse();
}

void ConstraintMkII::Preference(bool& inForce)
{
    std::unique_ptr<DeferSettingsNotifications> defer = m_pEngine->GetHost().GetDeferSettingsNotificationsAutoPtr();
    if (m_target->AreFeaturesApplicable() && m_trigger->AreFeaturesApplicable()) {
        const bool unchanged = m_trigger->IsValueChanged() == IConditionMkII::VALUE_UNCHANGED ||
                               m_target->IsValueChanged() == IConditionMkII::VALUE_CHANGED;
        const int32_t d = m_trigger->EvaluateCondition();
        const int32_t t = m_target->EvaluateCondition();
        if (d == kConditionMet || d == kConditionMetSettled) {
            Ask(*m_target, d, unchanged || t != kConditionNotMet, kRectifyPrefer);
        } else {
            inForce = false;
            if (!unchanged && m_bHasRun && m_bInForce)
                Release();
        }
        m_bActing = true;
    } else if (m_bActing) {
        Release();
        m_bActing = false;
    }
}

void ConstraintMkII::Synchronisation(bool& inForce)
{
    if (m_target->AreFeaturesApplicable() && m_trigger->AreFeaturesApplicable()) {
        if (m_trigger->IsValueChanged() == IConditionMkII::VALUE_UNCHANGED &&
            m_target->IsValueChanged() == IConditionMkII::VALUE_UNCHANGED) {
            m_bActing = true;
            return;
        }
        const int32_t d = m_trigger->EvaluateCondition();
        const int32_t t = m_target->EvaluateCondition();
        if (d != kConditionMet && d != kConditionMetSettled)
            inForce = false;
        else if (t == kConditionNotMet)
            Ask(*m_target, d, false, kRectifyEnforce);
        m_bActing = true;
    } else {
        m_bActing = false;
    }
}
