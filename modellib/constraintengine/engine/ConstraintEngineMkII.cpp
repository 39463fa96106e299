#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"

#include <atomic>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <typeinfo>

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/ContextFeatureInfo.h"
#include "modellib/constraintengine/engine/StateInfoManagerMkII.h"

bool DefinitionIdLess::operator()(const SharedPtr<ConstraintMkIIDefinition>& a,
                                  const SharedPtr<ConstraintMkIIDefinition>& b) const
{
    return a->GetConstraintDefinitionId() < b->GetConstraintDefinitionId();
}

bool ConstraintSharedIdLess::operator()(const SharedPtr<ConstraintMkII>& a, const SharedPtr<ConstraintMkII>& b) const
{
    return a->GetConstraintId() < b->GetConstraintId();
}

namespace {

// Puts an item into a vector ordered by id, unless one of its id is there;
// items mostly arrive in id order and go at the end.
template <class Item, class IdOf, class Less>
void InsertInIdOrder(std::vector<Item>& items, Item item, IdOf idOf, Less less)
{
    const uint32_t id = idOf(*item);
    if (items.empty() || idOf(*items.back()) < id) {
        items.push_back(std::move(item));
        return;
    }
    const auto at = std::lower_bound(items.begin(), items.end(), item, less);
    if (at != items.end() && idOf(**at) == id)
        return;
    items.insert(at, std::move(item));
}

// A made constraint into the engine's list in id order: they mostly arrive
// in id order, so the end is tried first, in line.
inline __attribute__((always_inline)) void AppendInIdOrder(ConstraintEngineMkII::ConstraintSetById& constraints,
                                                           SharedPtr<ConstraintMkII>&& constraint)
{
    if (constraints.empty() || constraints.back()->GetConstraintId() < constraint->GetConstraintId()) {
        constraints.push_back(std::move(constraint));
        return;
    }
    InsertInIdOrder(
        constraints, std::move(constraint), [](const ConstraintMkII& c) { return c.GetConstraintId(); },
        ConstraintSharedIdLess());
}

// AddSpecialisedConstraint's work, in line where specialisation hands its
// constraints over one by one.
inline __attribute__((always_inline)) void AddMadeConstraint(ConstraintEngineMkII& engine,
                                                             ConstraintEngineMkII::ConstraintSetById& constraints,
                                                             SharedPtr<ConstraintMkII>&& constraint)
{
    if (!constraint)
        return;
    const ConstraintMkII& shared = *constraint;
    if (shared.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
        ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL) {
        if (!constraint->GetTriggerCondition().CanCapabilityConstraintIncludeThisCondition(engine) ||
            !constraint->GetTargetCondition().CanCapabilityConstraintIncludeThisCondition(engine))
            constraint->GetConstraintOptions().SetAllowOrPreventCapabilityRemovalEnum(
                ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    }
    AppendInIdOrder(constraints, std::move(constraint));
}

// Whether both features are non-status ones for the engine, the second
// asked only when the first is (IsNonStatusFeatureFor in line).
__attribute__((flatten)) inline bool AreNonStatusFeaturesFor(const ConstrainableFeature& first,
                                                             const ConstrainableFeature& second,
                                                             ConstraintEngineMkII& engine)
{
    return first.IsNonStatusFeatureFor(engine) && second.IsNonStatusFeatureFor(engine);
}

// AddMadeConstraint for a constraint whose two conditions are plain
// single-value ones (Make binds them in its block), just put at the end of
// the list: their answer to CanCapabilityConstraintIncludeThisCondition is
// their feature's, asked in line; a failure takes the constraint out again,
// and one whose id does not come last goes to its place.
inline __attribute__((always_inline)) void SettleAppendedSingleValueConstraint(
    ConstraintEngineMkII& engine, ConstraintEngineMkII::ConstraintSetById& constraints, ConstraintMkII& made)
{
    try {
        // Read through the shared options; written through the constraint's own.
        const ConstraintMkII& shared = made;
        if (shared.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
            ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL) {
            const auto& trigger = static_cast<const SingleValueCondition&>(shared.GetTriggerCondition());
            const auto& target = static_cast<const SingleValueCondition&>(shared.GetTargetCondition());
            if (!AreNonStatusFeaturesFor(*trigger.GetConstrainableFeature(), *target.GetConstrainableFeature(),
                                         engine))
                made.GetConstraintOptions().SetAllowOrPreventCapabilityRemovalEnum(
                    ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
        }
    } catch (...) {
        constraints.pop_back();
        throw;
    }
    const size_t count = constraints.size();
    if (count > 1 && !(constraints[count - 2]->GetConstraintId() < made.GetConstraintId())) [[unlikely]] {
        SharedPtr<ConstraintMkII> last = std::move(constraints.back());
        constraints.pop_back();
        AppendInIdOrder(constraints, std::move(last));
    }
}

// The state of a feature that has none, for a constraint bound to states
// one by one.
const FeatureInfoVector::value_type kNoState;

// A plain single-value condition (the class itself: it is final).
inline bool IsPlainSingleValue(const IConditionMkII& condition) noexcept
{
    return &typeid(condition) == &typeid(SingleValueCondition);
}

} // namespace

ConstraintEngineMkII::ConstraintEngineMkII(const SharedPtr<IConstraintEngineMkIIHost>& host) : m_pHost(host) {}

ConstraintEngineMkII::~ConstraintEngineMkII()
{
    // The host's registry refers to the constraints: it goes first. Then
    // the constraints, the removals and the definitions, as the members'
    // destruction would take them.
    m_pStateInfoManager.Unshare();
    m_pHost.Unshare();
    ConstraintMkII::ReleaseAll(m_constraints);
    ConstraintMkIIDefinition::ReleaseAll(m_removals);
    ConstraintMkIIDefinition::ReleaseAll(m_definitions);
}

void ConstraintEngineMkII::AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition)
{
    if (!definition || !m_constraints.empty() || m_bInitialized)
        return;
    // Rules are handed over with ascending ids, one by one: they go at the end.
    if (m_definitions.empty() ||
        m_definitions.back()->GetConstraintDefinitionId() < definition->GetConstraintDefinitionId()) {
        m_definitions.push_back(definition);
        return;
    }
    InsertById(m_definitions, definition);
}

void ConstraintEngineMkII::AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& removal)
{
    if (!removal)
        return;
    InsertById(m_removals, removal);
}

void ConstraintEngineMkII::AddConstraintDefinitions(ConstraintDefinitionHandOver* batch, size_t count)
{
    // As AddConstraintDefinition and AddConstraintRemoval one by one, with
    // the definitions moved in.
    const bool taking = BeginBatch(count);
    for (size_t i = 0; i < count; ++i)
        if (batch[i].definition)
            TakeFromBatch(std::move(batch[i].definition), batch[i].removal, taking);
}

void ConstraintEngineMkII::AddConstraintDefinitionCopies(const ConstraintDefinitionHandOver* patterns, size_t count)
{
    // As AddConstraintDefinitions with a batch of the copies. Every copy is
    // made (its id taken) even when the engine no longer takes definitions,
    // as for a batch.
    const bool taking = BeginBatch(count);
    for (size_t i = 0; i < count; ++i)
        if (patterns[i].definition)
            TakeFromBatch(patterns[i].definition->CopyForAnotherEngine(), patterns[i].removal, taking);
}

bool ConstraintEngineMkII::BeginBatch(size_t count)
{
    const bool taking = m_constraints.empty() && !m_bInitialized;
    if (taking && m_definitions.capacity() - m_definitions.size() < count)
        m_definitions.reserve(std::max(m_definitions.size() + count, 2 * m_definitions.capacity()));
    return taking;
}

inline void ConstraintEngineMkII::TakeFromBatch(SharedPtr<ConstraintMkIIDefinition>&& definition, bool removal,
                                                bool taking)
{
    if (removal) {
        InsertById(m_removals, definition);
    } else if (taking) {
        // A batch's ids mostly ascend: they go at the end.
        if (m_definitions.empty() ||
            m_definitions.back()->GetConstraintDefinitionId() < definition->GetConstraintDefinitionId())
            m_definitions.push_back(std::move(definition));
        else
            InsertById(m_definitions, definition);
    }
}

void ConstraintEngineMkII::InsertById(DefinitionSet& set, const SharedPtr<ConstraintMkIIDefinition>& definition)
{
    InsertInIdOrder(
        set, definition, [](const ConstraintMkIIDefinition& d) { return d.GetConstraintDefinitionId(); },
        DefinitionIdLess());
}

void ConstraintEngineMkII::RegisterSetting(const SharedPtr<SettingIdWithContext>& setting)
{
    if (!setting)
        return;
    m_registeredSettings.emplace(static_cast<uint32_t>(setting->GetAttributeIdType()), setting);
}

SharedPtr<SettingIdWithContext> ConstraintEngineMkII::FindRegisteredSetting(uint32_t key) const
{
    auto it = m_registeredSettings.find(key);
    return it == m_registeredSettings.end() ? SharedPtr<SettingIdWithContext>() : it->second;
}

void ConstraintEngineMkII::Initialize()
{
    if (m_bInitialized)
        return;
    using Clock = std::chrono::steady_clock;
    const auto nanos = [](Clock::duration d) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    const Clock::time_point start = Clock::now();
    m_pHost->SetConstraintEngine(SharedPtr<ConstraintEngineMkII>(this, false));
    m_pHost->ProvidePriorityFeatures(*this);
    ConstraintMkIIDefinition::InitializeAll(m_definitions, *this);
    if (!m_removals.empty())
        ApplyConstraintRemovals();
    const Clock::time_point initialised = Clock::now();
    AddAllConstraints();
    m_initializeTimes.definitions = nanos(initialised - start);
    m_initializeTimes.specialisation = nanos(Clock::now() - initialised);
}

void ConstraintEngineMkII::ApplyConstraintRemovals()
{
    for (const auto& removal : m_removals) {
        for (auto it = m_definitions.begin(); it != m_definitions.end(); ++it) {
            if (!(*it)->GetIsXmlConstraint() && (*it)->Equals(*removal)) {
                m_definitions.erase(it);
                break;
            }
        }
    }
}

// Most rules test one plain single-value condition against another, on
// features that an earlier rule of the phase looked up, with one state or
// none each: the walk's two entries would refer to exactly those answers of
// the phase (see AddRepresentedFeatureEntry), so the states are taken from
// them without the walk. False, with nothing done, for any other rule, which
// then goes to SpecialiseDefinitionInPhase. In line in the phase's loop over
// the definitions (and in SpecialiseDefinition): nearly every rule ends here.
inline __attribute__((always_inline)) bool ConstraintEngineMkII::SpecialisePlainPairInPhase(
    ConstraintMkIIDefinition& definition)
{
    const IConditionMkII* const trigger = definition.GetTrigger().GetICondition();
    if (!trigger || !IsPlainSingleValue(*trigger))
        return false;
    const IConditionMkII* const target = definition.GetTarget().GetICondition();
    if (!target || !IsPlainSingleValue(*target))
        return false;
    const FeatureInfoVector* const triggerStates =
        static_cast<const SingleValueCondition*>(trigger)->GetConstrainableFeature()->PhaseAnswer();
    if (!triggerStates)
        return false;
    const FeatureInfoVector* const targetStates =
        static_cast<const SingleValueCondition*>(target)->GetConstrainableFeature()->PhaseAnswer();
    if (!targetStates || triggerStates->size() > 1 || targetStates->size() > 1)
        return false;
    // The answers are the memo's for the rest of the phase, which holds
    // their states: the constraint takes them from there.
    ConstraintMkII& made = ConstraintMkII::AppendSingleValuePair(
        m_constraints, this, *static_cast<const SingleValueCondition*>(trigger),
        *static_cast<const SingleValueCondition*>(target), definition.GetSharedConstraintOptions(),
        definition.GetDebugTexts(), triggerStates->empty() ? kNoState : triggerStates->front(),
        targetStates->empty() ? kNoState : targetStates->front());
    SettleAppendedSingleValueConstraint(*this, m_constraints, made);
    return true;
}

void ConstraintEngineMkII::AddAllConstraints()
{
    // The memo holds states only for this phase: afterwards the features'
    // states are the registry's alone again.
    static std::atomic<uint64_t> s_uLastPhase{0};
    struct MemoScope {
        std::unique_ptr<RepresentedStatesMemo>& memo;
        std::unique_ptr<SpecialisedOptionsMemo>& options;
        uint64_t& phase;
        MemoScope(std::unique_ptr<RepresentedStatesMemo>& m, std::unique_ptr<SpecialisedOptionsMemo>& o, uint64_t& p)
            : memo(m), options(o), phase(p)
        {
            memo = std::make_unique<RepresentedStatesMemo>();
            options = std::make_unique<SpecialisedOptionsMemo>();
            phase = s_uLastPhase.fetch_add(1, std::memory_order_relaxed) + 1;
        }
        ~MemoScope()
        {
            phase = 0;
            memo.reset();
            options.reset();
        }
    } scope(m_pRepresentedStatesMemo, m_pSpecialisedOptionsMemo, m_uSpecialisationPhase);
    // The states SpecialiseDefinition keeps from one definition to the next
    // in the phase (the memo holds them too) go with the phase.
    struct StatesScope {
        FeatureInfoVector& states;
        ~StatesScope() { states.clear(); }
    } states{m_specialisationStates};
    m_pHost->BeginSpecialisation();
    // A definition makes one constraint as a rule: room for that many at once.
    m_constraints.reserve(m_constraints.size() + m_definitions.size());
    for (size_t i = 0; i < m_definitions.size(); ++i) {
        // A definition initialised for this engine specialises here
        // (ConstraintMkIIDefinition::AddConstraints, without the calls).
        ConstraintMkIIDefinition& definition = *m_definitions[i];
        if (definition.GetConstraintEngineMkII() == this && !m_bSpecialisationScratchInUse) {
            if (!SpecialisePlainPairInPhase(definition))
                SpecialiseDefinitionInPhase(definition);
        } else
            definition.AddConstraints();
    }
    m_pHost->EndSpecialisation();
    m_bInitialized = true;
}

namespace {

// Calls `each` with the state vector of every repetition of the odometer
// over the entries, which hold more than one state somewhere; one vector is
// refilled for every repetition (it comes in empty).
template <class Each>
void ForEachRepetition(RepresentedFeatureVector& entries, FeatureInfoVector& states, Each&& each)
{
    // The number of constraints: the first entry with more than one state
    // fixes it; a later entry with more states than that yields none.
    size_t n = 1;
    for (const auto& entry : entries) {
        const size_t s = entry.States().size();
        if (s <= n)
            continue;
        if (n != 1)
            return;
        n = s;
    }
    for (auto& entry : entries)
        entry.cursor = 0;
    for (size_t i = 0; i < n; ++i) {
        states.clear();
        for (auto& entry : entries) {
            const FeatureInfoVector& all = entry.States();
            if (all.empty()) {
                states.emplace_back();
                continue;
            }
            states.push_back(all[entry.cursor]);
            // The last state repeats in the later repetitions.
            if (entry.cursor + 1 < all.size())
                ++entry.cursor;
        }
        each(states);
    }
}

// Calls `each` with the state vector of every repetition of the odometer
// over the definition's represented features, in order; one vector is
// refilled for every repetition. `entries` and `states` come in empty and
// are left filled.
template <class Each>
void ForEachSpecialisation(const ConstraintMkIIDefinition& definition, RepresentedFeatureVector& entries,
                           FeatureInfoVector& states, Each&& each)
{
    entries.reserve(4);
    definition.GetRepresentedFeatures(entries);
    if (entries.empty()) {
        each(states);
        return;
    }
    states.reserve(entries.size());
    // One repetition (as a rule): no entry has more than one state, and
    // each entry's state, or none, is taken in the walk that finds so.
    bool single = true;
    for (const auto& entry : entries) {
        const FeatureInfoVector& all = entry.States();
        if (all.size() > 1) {
            single = false;
            break;
        }
        if (all.empty())
            states.emplace_back();
        else
            states.push_back(all.front());
    }
    if (single) {
        each(states);
        return;
    }
    states.clear();
    ForEachRepetition(entries, states, each);
}

}  // namespace

std::vector<FeatureInfoVector> ConstraintEngineMkII::GetSpecialisationStateVectors(
    const ConstraintMkIIDefinition& definition)
{
    std::vector<FeatureInfoVector> vectors;
    RepresentedFeatureVector entries;
    FeatureInfoVector scratch;
    ForEachSpecialisation(definition, entries, scratch,
                          [&](const FeatureInfoVector& states) { vectors.push_back(states); });
    return vectors;
}

void ConstraintEngineMkII::SpecialiseDefinition(ConstraintMkIIDefinition& definition, FeatureInfo* listState,
                                                int32_t from)
{
    if (!listState && m_uSpecialisationPhase != 0 && !m_bSpecialisationScratchInUse) {
        if (!SpecialisePlainPairInPhase(definition))
            SpecialiseDefinitionInPhase(definition);
        return;
    }
    std::unique_ptr<FeatureIdWithContext> fromItem;
    if (listState) {
        fromItem = std::make_unique<FeatureIdWithContext>(listState->GetFeatureIdWithContext());
        fromItem->PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(from)));
    }
    // The engine's vectors unless an outer call has them; emptied again on
    // the way out, so that they hold no state past the definition.
    RepresentedFeatureVector ownEntries;
    FeatureInfoVector ownStates;
    const bool useScratch = !m_bSpecialisationScratchInUse;
    RepresentedFeatureVector& entries = useScratch ? m_specialisationEntries : ownEntries;
    FeatureInfoVector& scratch = useScratch ? m_specialisationStates : ownStates;
    struct ScratchLease {
        ConstraintEngineMkII& engine;
        RepresentedFeatureVector& entries;
        FeatureInfoVector& states;
        bool held;
        ~ScratchLease()
        {
            states.clear();
            entries.clear();
            if (held)
                engine.m_bSpecialisationScratchInUse = false;
        }
    } lease{*this, entries, scratch, useScratch};
    m_bSpecialisationScratchInUse = true;
    // The phase's walk leaves its last states in the engine's vector.
    scratch.clear();
    ForEachSpecialisation(definition, entries, scratch, [&](const FeatureInfoVector& states) {
        if (listState) {
            // Only the repetitions that reach an item from `from` on are new.
            bool reaches = false;
            for (const auto& s : states) {
                if (!s)
                    continue;
                const FeatureIdWithContext& f = s->GetFeatureIdWithContext();
                if (f.StartsWith(listState->GetFeatureIdWithContext()) && !f.LessThan(*fromItem))
                    reaches = true;
            }
            if (!reaches)
                return;
        }
        AddMadeConstraint(*this, m_constraints,
                          ConstraintMkII::Make(this, definition.GetTriggerCondition(), definition.GetTargetCondition(),
                                               definition.GetSharedConstraintOptions(), definition.GetDebugTexts(),
                                               states));
    });
}

void ConstraintEngineMkII::SpecialiseDefinitionInPhase(ConstraintMkIIDefinition& definition)
{
    // As ForEachSpecialisation with the engine's vectors, except that the
    // states a walk leaves in the vector stay there for the next walk (the
    // phase clears them): consecutive rules mostly test the same features,
    // and a state already in its place is left there.
    // (Its callers first try SpecialisePlainPairInPhase: a plain pair whose
    // states the phase's answers give takes them without the walk.)
    RepresentedFeatureVector& entries = m_specialisationEntries;
    FeatureInfoVector& states = m_specialisationStates;
    struct EntriesLease {
        ConstraintEngineMkII& engine;
        ~EntriesLease()
        {
            engine.m_specialisationEntries.clear();
            engine.m_bSpecialisationScratchInUse = false;
        }
    } lease{*this};
    m_bSpecialisationScratchInUse = true;
    // Any other rule walks (a plain pair's entries made in line, as its
    // conditions would make them).
    const IConditionMkII* const trigger = definition.GetTrigger().GetICondition();
    const IConditionMkII* const target =
        trigger && IsPlainSingleValue(*trigger) ? definition.GetTarget().GetICondition() : nullptr;
    const bool plain = target && IsPlainSingleValue(*target);
    entries.reserve(4);
    if (plain) {
        AddRepresentedFeatureEntry(*static_cast<const SingleValueCondition*>(trigger)->GetConstrainableFeature(),
                                   entries);
        AddRepresentedFeatureEntry(*static_cast<const SingleValueCondition*>(target)->GetConstrainableFeature(),
                                   entries);
    } else {
        definition.GetRepresentedFeatures(entries);
    }
    const auto make = [&](const FeatureInfoVector& repetition) {
        AddMadeConstraint(*this, m_constraints,
                          ConstraintMkII::Make(this, definition.GetTriggerCondition(), definition.GetTargetCondition(),
                                               definition.GetSharedConstraintOptions(), definition.GetDebugTexts(),
                                               repetition));
    };
    // One repetition (as a rule): each entry's state, or none, unless an
    // entry has more than one.
    const size_t count = entries.size();
    states.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const FeatureInfoVector& all = entries[i].States();
        if (all.size() > 1) {
            states.clear();
            ForEachRepetition(entries, states, make);
            return;
        }
        if (all.empty()) {
            if (states[i])
                states[i] = FeatureInfoVector::value_type();
        } else {
            states[i] = all.front();
        }
    }
    make(states);
}

void ConstraintEngineMkII::AddSpecialisedConstraint(const SharedPtr<ConstraintMkII>& constraint)
{
    AddSpecialisedConstraint(SharedPtr<ConstraintMkII>(constraint));
}

void ConstraintEngineMkII::AddSpecialisedConstraint(SharedPtr<ConstraintMkII>&& constraint)
{
    AddMadeConstraint(*this, m_constraints, std::move(constraint));
}

SharedPtr<IStateInfoManager> ConstraintEngineMkII::GetStateInfoManager()
{
    if (!m_pStateInfoManager)
        m_pStateInfoManager = SharedPtr<IStateInfoManager>(new StateInfoManagerMkII(*m_pHost));
    return m_pStateInfoManager;
}

// The numbers a priority list gives its features from the first number on,
// with the list they were made for (compared by the comparison keys, which
// alone decide the numbers). Made once, then only read: engines share it.
// The numbers are looked up in a table of open addressing over the keys'
// runs of comparison keys, with each slot's hash (NaturalNumberHash::Of)
// kept: most runs asked for are told apart by the hash alone.
struct ConstraintEngineMkII::PriorityNumbers {
    std::vector<FeatureIdWithContext> list;
    int32_t next = 0;
    // The most entries of a numbered key.
    uint32_t longest = 0;

    // The number of the key made of `count` comparison keys from `keys`,
    // whose hash is `hash`; 0 when it has none.
    int32_t Find(const uint64_t* keys, uint32_t count, size_t hash) const noexcept
    {
        for (size_t i = Home(hash);; i = (i + 1) & m_uMask) {
            const Slot& slot = m_aSlots[i];
            if (slot.number == 0)
                return 0;
            if (slot.hash == hash && slot.count == count &&
                NaturalNumberEqual::Same(m_aKeys.data() + slot.first, count, keys, count))
                return slot.number;
        }
    }
    int32_t Find(const KeyRun& run) const noexcept { return Find(run.keys, run.count, run.hash); }
    // Numbers the list's features in order from `first` on, each key once
    // (an equal later entry keeps the number of the first).
    void Number(int32_t first);

private:
    // The first slot tried for a hash: its bits mixed once more (the
    // comparison keys of one list differ in few bits), the top ones taken.
    size_t Home(size_t hash) const noexcept
    {
        return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> m_uShift);
    }

    struct Slot {
        size_t hash = 0;
        // Where the slot's run starts in m_aKeys, and its length.
        uint32_t first = 0;
        uint32_t count = 0;
        // 0 for a free slot (numbers start above 0).
        int32_t number = 0;
    };
    // A power of two, at least twice the keys numbered (never full).
    std::vector<Slot> m_aSlots;
    size_t m_uMask = 0;
    // 64 less the bits of a slot's index.
    unsigned m_uShift = 64;
    std::vector<uint64_t> m_aKeys;
};

void ConstraintEngineMkII::PriorityNumbers::Number(int32_t first)
{
    size_t size = 16;
    unsigned bits = 4;
    while (size < 2 * list.size() + 2) {
        size *= 2;
        ++bits;
    }
    m_aSlots.assign(size, Slot());
    m_uMask = size - 1;
    m_uShift = 64 - bits;
    next = first;
    for (const FeatureIdWithContext& f : list) {
        const uint64_t* keys = f.GetComparisonKeys().data();
        const uint32_t count = f.GetNumberOfEntries();
        const size_t hash = NaturalNumberHash::Of(keys, count);
        size_t i = Home(hash);
        bool known = false;
        for (; m_aSlots[i].number != 0; i = (i + 1) & m_uMask) {
            const Slot& slot = m_aSlots[i];
            if (slot.hash == hash && slot.count == count &&
                NaturalNumberEqual::Same(m_aKeys.data() + slot.first, count, keys, count)) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        Slot& slot = m_aSlots[i];
        slot.hash = hash;
        slot.first = static_cast<uint32_t>(m_aKeys.size());
        slot.count = count;
        slot.number = next++;
        m_aKeys.insert(m_aKeys.end(), keys, keys + count);
        longest = std::max(longest, count);
    }
}

namespace {
constexpr int32_t kFirstNaturalNumber = 11;
constexpr size_t kLaterNaturalNumbers = 128;
}  // namespace

std::shared_ptr<const ConstraintEngineMkII::PriorityNumbers> ConstraintEngineMkII::PriorityNumbersFor(
    const std::vector<FeatureIdWithContext>& features)
{
    // The numbers of the list the thread's last engine registered: a
    // further model of a product registers the same list. Held with the
    // general allocator, so the thread's end may free them at any point.
    // The numbers a thread made last are offered to the others too: they
    // depend on the list's keys alone, and a new thread's first engine
    // registers the list an earlier thread did as a rule.
    thread_local std::shared_ptr<const PriorityNumbers> t_last;
    static std::mutex s_sharedMutex;
    static std::shared_ptr<const PriorityNumbers> s_shared;
    const auto sameList = [&features](const std::vector<FeatureIdWithContext>& list) {
        if (list.size() != features.size())
            return false;
        for (size_t i = 0; i < list.size(); ++i)
            if (!NaturalNumberEqual()(list[i], features[i]))
                return false;
        return true;
    };
    if (t_last && sameList(t_last->list))
        return t_last;
    std::shared_ptr<const PriorityNumbers> shared;
    {
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        shared = s_shared;
    }
    if (shared && shared != t_last && sameList(shared->list)) {
        t_last = shared;
        return shared;
    }
    auto made = std::make_shared<PriorityNumbers>();
    made->list = features;
    made->Number(kFirstNaturalNumber);
    t_last = made;
    {
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        s_shared = made;
    }
    return made;
}

ConstraintEngineMkII::KeyRun ConstraintEngineMkII::RunOf(const uint64_t* keys, uint32_t count) noexcept
{
    return KeyRun{keys, count, NaturalNumberHash::Of(keys, count)};
}

ConstraintEngineMkII::KeyRun ConstraintEngineMkII::RunOf(const SettingIdWithContext& key) noexcept
{
    return RunOf(key.GetComparisonKeys().data(), key.GetNumberOfEntries());
}

int32_t ConstraintEngineMkII::GetFeatureNaturalNumber(const SettingIdWithContext& feature) const
{
    // The keys compare by their comparison keys alone: no copy as a feature key.
    return GetFeatureNaturalNumber(feature.GetComparisonKeys().data(), feature.GetNumberOfEntries());
}

int32_t ConstraintEngineMkII::GetFeatureNaturalNumber(const uint64_t* keys, uint32_t count) const
{
    // A table whose keys are all shorter than the run holds no key equal
    // to it: it is not looked in (ComputeNaturalPriority asks for the
    // longest runs of a key first, most of them numbered nowhere).
    const PriorityNumbers* const shared =
        m_pPriorityNumbers && count <= m_pPriorityNumbers->longest ? m_pPriorityNumbers.get() : nullptr;
    const bool own = count <= m_uLongestOwnNumbered && !m_naturalNumbers.empty();
    if (!shared && !own)
        return 0;
    const KeyRun run = RunOf(keys, count);
    if (shared) {
        if (const int32_t number = shared->Find(run))
            return number;
    }
    if (!own)
        return 0;
    auto it = m_naturalNumbers.find(run);
    return it == m_naturalNumbers.end() ? 0 : it->second;
}

int32_t ConstraintEngineMkII::AssignFeatureNaturalNumber(const SettingIdWithContext& feature)
{
    const KeyRun run = RunOf(feature);
    if (m_pPriorityNumbers) {
        if (const int32_t number = m_pPriorityNumbers->Find(run))
            return number;
    }
    auto it = m_naturalNumbers.find(run);
    if (it == m_naturalNumbers.end()) {
        it = m_naturalNumbers.emplace(FeatureIdWithContext(feature), m_iNextNaturalNumber).first;
        ++m_iNextNaturalNumber;
        m_uLongestOwnNumbered = std::max(m_uLongestOwnNumbered, feature.GetNumberOfEntries());
    }
    return it->second;
}

void ConstraintEngineMkII::RegisterPriorityFeatures(const std::vector<FeatureIdWithContext>& features)
{
    // Nothing numbered yet: the shared numbers of the list, which are the
    // numbers the insertions below would give.
    if (!m_pPriorityNumbers && m_naturalNumbers.empty() && m_iNextNaturalNumber == kFirstNaturalNumber) {
        m_pPriorityNumbers = PriorityNumbersFor(features);
        m_iNextNaturalNumber = m_pPriorityNumbers->next;
        // Room for the features a model numbers besides the list (some
        // dozens as a rule) at once, rather than growing through rehashes.
        m_naturalNumbers.reserve(kLaterNaturalNumbers);
        return;
    }
    // The list is long and holds each feature once as a rule: room for all
    // of it at once, and one insertion per entry (a feature numbered before
    // keeps its number, as AssignFeatureNaturalNumber does). The map is
    // only ever looked up, never walked: its buckets are not observable.
    m_naturalNumbers.reserve(m_naturalNumbers.size() + features.size());
    for (const FeatureIdWithContext& f : features) {
        if (m_pPriorityNumbers && m_pPriorityNumbers->Find(RunOf(f)) != 0)
            continue;
        if (m_naturalNumbers.emplace(f, m_iNextNaturalNumber).second) {
            ++m_iNextNaturalNumber;
            m_uLongestOwnNumbered = std::max(m_uLongestOwnNumbered, f.GetNumberOfEntries());
        }
    }
}

void ConstraintEngineMkII::UpdateListOfCollectionsConstraints(const SharedPtr<FeatureInfo>& state)
{
    if (!state || state->GetKind() != FeatureInfo::E_CONTEXT)
        return;
    auto& context = static_cast<ContextFeatureInfo&>(*state);
    const int32_t count = static_cast<int32_t>(context.GetListItemCount());
    if (count < 2)
        return;
    SharedPtr<FeatureIdWithContext> key(new FeatureIdWithContext(state->GetFeatureIdWithContext()));
    auto it = m_listOfCollectionsCounts.find(key);
    const int32_t before = it == m_listOfCollectionsCounts.end() ? 0 : it->second;
    if (before >= count)
        return;
    // Specialising may add definitions' constraints only; take a copy of the order.
    std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions(m_definitions.begin(), m_definitions.end());
    for (const auto& definition : definitions)
        if (definition->IsListOfCollectionsFeatureInvolved(state->GetFeatureIdWithContext()))
            definition->AddMissingListOfCollectionsConstraints(*state, before);
    m_listOfCollectionsCounts[key] = count;
}

void ConstraintEngineMkII::ResetRunCounts()
{
    for (ConstraintMkII* c : m_ranInCycle)
        c->ResetRunCount();
    m_ranInCycle.clear();
}

uint32_t ConstraintEngineMkII::GetHighestRunCountInCycle() const
{
    uint32_t highest = 0;
    for (const ConstraintMkII* c : m_ranInCycle)
        highest = std::max(highest, c->GetRunCount());
    return highest;
}

void ConstraintEngineMkII::SetConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>& generator)
{
    m_pMsgGenerator = generator;
}

CKString ConstraintEngineMkII::GenerateConstraintMessage(
    const std::vector<SharedPtr<IConstraintMsgRequest>>& requests) const
{
    if (!m_pMsgGenerator || requests.empty())
        return CKString();
    return m_pMsgGenerator->GenerateMessage(requests);
}
