#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"

#include <algorithm>
#include <optional>
#include <span>
#include <type_traits>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/ContextFeatureInfo.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "toolbox/core/ExecutionContext.h"

using AVK = AttributeValueKinds;

bool FeatureInfoSharedLess::operator()(const SharedPtr<FeatureInfo>& a, const SharedPtr<FeatureInfo>& b) const
{
    // The registry's order, which answers as ConceptuallyLessThan.
    return FeatureInfoRegistryLess()(a->GetFeatureIdWithContext(), b->GetFeatureIdWithContext());
}

void FeatureInfoSet::clear() noexcept
{
    m_states.clear();
}

void FeatureInfoSet::insert(const SharedPtr<FeatureInfo>& state)
{
    const FeatureInfoSharedLess less;
    const iterator place = std::lower_bound(m_states.begin(), m_states.end(), state, less);
    if (place == m_states.end() || less(state, *place))
        m_states.insert(place, state);
}

FeatureInfoSet::iterator FeatureInfoSet::erase(const_iterator position)
{
    return m_states.erase(position);
}

void FeatureInfoSet::TakeOutWhere(const std::function<bool(const SharedPtr<FeatureInfo>&)>& take,
                                  const std::function<void(const SharedPtr<FeatureInfo>&)>& taken)
{
    iterator kept = m_states.begin();
    iterator it = m_states.begin();
    try {
        for (; it != m_states.end(); ++it) {
            if (take(*it)) {
                taken(*it);
            } else {
                if (kept != it)
                    *kept = std::move(*it);
                ++kept;
            }
        }
    } catch (...) {
        m_states.erase(kept, it);
        throw;
    }
    m_states.erase(kept, m_states.end());
}

bool ConstrainableFeatureSharedLess::operator()(const SharedPtr<ConstrainableFeature>& a,
                                                 const SharedPtr<ConstrainableFeature>& b) const
{
    return *a < *b;
}

uint64_t IConstraintEngineMkIIHost::ValueHash(const ConstrainableFeature& feature) noexcept
{
    // Over what the equality reads: the feature number, the inclusion and
    // each context's length and checksum (equal keys have equal checksums).
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(feature.GetFeatureId().GetFeatureEnum())) << 32) ^
                 static_cast<uint32_t>(feature.GetIncludeOrExcludeEnum());
    h *= kMix;
    for (const ContextSet::ContextPtr& context : feature.GetContextSet()->GetContexts()) {
        h ^= (static_cast<uint64_t>(context->GetNumberOfEntries()) << 32) ^ context->GetSettingIdWithContextChecksum();
        h *= kMix;
    }
    return h ^ (h >> 29);
}

namespace {

// The key as a feature key: a feature key serves as it is (its copy would be
// equal entry for entry); any other is read into `converted` as the feature
// key of its entries.
const FeatureIdWithContext& AsFeatureKey(const SettingIdWithContext& setting,
                                         std::optional<FeatureIdWithContext>& converted)
{
    if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return static_cast<const FeatureIdWithContext&>(setting);
    return converted.emplace(setting);
}

// The number of states the registry of the last host that went on this
// thread held: the next model's index makes room for as many at once. Only
// room depends on it.
thread_local size_t t_uRegisteredOfLastHost = 0;

}  // namespace

IConstraintEngineMkIIHost::IConstraintEngineMkIIHost() = default;

IConstraintEngineMkIIHost::~IConstraintEngineMkIIHost()
{
    t_uRegisteredOfLastHost = m_registry.size();
    m_prioritySets.clear();
    m_pending.clear();
    m_registryIndex.Clear();
    m_registry.clear();
}

void IConstraintEngineMkIIHost::SetEngine(const SharedPtr<ConstraintEngineMkII>& engine)
{
    m_pEngine = engine;
}

void IConstraintEngineMkIIHost::SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& engine)
{
    SetEngine(engine);
}

IConstraintEngineMkIIHost::Registry::value_type* IConstraintEngineMkIIHost::FindRegistered(
    const SettingIdWithContext& setting, Registry::iterator* hint)
{
    if (const auto* indexed = m_registryIndex.Find(&setting, RegisteredKeyHash(setting)))
        return indexed->value;
    // A key spelt with other entries may still be the registry's equivalent.
    const auto at = m_registry.lower_bound(setting);
    if (at != m_registry.end() && !m_registry.key_comp()(setting, at->first))
        return &*at;
    if (hint)
        *hint = at;
    return nullptr;
}

void IConstraintEngineMkIIHost::EnterRegistered(const FeatureIdWithContext& key, const SharedPtr<FeatureInfo>& state,
                                                Registry::iterator hint)
{
    const size_t before = m_registry.size();
    // The node is made first and placed by one test of the hint (a
    // try_emplace with a hint tests it, then the parent it found, again);
    // an entry of the key held already stays, and takes the state.
    const auto it = m_registry.emplace_hint(hint, key, state);
    if (m_registry.size() == before) {
        it->second = state;
        return;
    }
    try {
        if (m_registryIndex.Size() == 0)
            m_registryIndex.Reserve(t_uRegisteredOfLastHost);
        bool inserted = false;
        auto& slot = m_registryIndex.FindOrInsert(&it->first, RegisteredKeyHash(it->first), inserted);
        if (inserted)
            slot.value = &*it;
    } catch (...) {
        m_registry.erase(it);
        throw;
    }
}

IConstraintEngineMkIIHost::Registry::iterator IConstraintEngineMkIIHost::EraseRegistered(Registry::iterator it)
{
    auto* indexed = m_registryIndex.Find(&it->first, RegisteredKeyHash(it->first));
    if (indexed && indexed->value == &*it)
        m_registryIndex.Erase(*indexed);
    ++m_uRegistryRemovals;
    return m_registry.erase(it);
}

SharedPtr<FeatureInfo> IConstraintEngineMkIIHost::GetFeatureInfo(const SettingIdWithContext& setting, bool create)
{
    Registry::iterator hint = m_registry.end();
    if (const Registry::value_type* entry = FindRegistered(setting, &hint))
        return entry->second;
    if (!create || !m_pEngine)
        return SharedPtr<FeatureInfo>();
    std::optional<FeatureIdWithContext> converted;
    const FeatureIdWithContext& key = AsFeatureKey(setting, converted);
    SharedPtr<FeatureInfo> state = FeatureInfo::CreateFeatureInfo(key, *m_pEngine);
    if (!state)
        return state;
    // Making the state may enter others, never takes one out: the hint
    // stays an entry of the registry and only speeds the walk.
    EnterRegistered(key, state, hint);
    const bool leafIsItem = key.EndsInItemId();
    if (!key.ContainsNonZeroListOfValuesItemId() ||
        (key.GetNumberOfListOfValuesOfListOfAttributes() == 1 && leafIsItem))
        RegisterFeatureInfoForChanges(*state);
    else
        state->GetListItemTemplate();
    if (SharedPtr<FeatureInfo> job = state->GetJobLevelFeatureInfo())
        job->AddDependentFeature(state);
    return state;
}

void IConstraintEngineMkIIHost::InternConstrainableFeatureAnew(SharedPtr<ConstrainableFeature>& feature)
{
    if (!feature)
        return;
    const SharedPtr<ConstrainableFeature>* interned = nullptr;
    const uint32_t hash = InternedHash(*feature);
    if (const auto* slot = m_internedIndex.Find(feature.get(), hash))
        interned = slot->value;
    if (!interned) {
        // The caller's object may be the pattern of rules that other models
        // bind too: the host keeps a copy of its own and initialises that.
        // The copy shares the holder of the pattern's keys, which the first
        // model's look-up fills for every later model's copy.
        if (feature.IsShared())
            feature->ShareRepresentedKeys();
        SharedPtr<ConstrainableFeature> made(new ConstrainableFeature(*feature));
        made->Initialize(m_pEngine.get());
        interned = &m_constrainableFeatures.emplace_back(std::move(made));
        bool inserted = false;
        m_internedIndex.FindOrInsert(interned->get(), hash, inserted).value = interned;
    }
    // An object held only by the caller is never handed in again.
    if (feature.IsShared()) {
        // A model's rules hand in some hundreds of objects.
        if (m_heldObjects.empty())
            m_heldObjects.reserve(1024);
        m_heldObjects.push_back(feature);
        m_recentInterned[RecentInternedSlot(feature.get())] = RecentInterned{feature.get(), interned};
    }
    feature = *interned;
}

SharedPtr<FeatureInfo> IConstraintEngineMkIIHost::FindJobLevelFeatureInfo(const SettingIdWithContext& setting)
{
    // The first entry read from its comparison key: no entry object is looked up.
    const SettingIdWithContext::ComparisonKeyVector& keys = setting.GetComparisonKeys();
    if (keys.size() < 2 || !SettingIdWithContext::IsFeatureKey(keys[0]))
        return SharedPtr<FeatureInfo>();
    switch (static_cast<int32_t>(SettingIdWithContext::FeatureOfKey(keys[0]))) {
    case 197:
    case 198:
    case 199:
    case 200:
    case 804:
    case 805:
        break;
    default:
        return SharedPtr<FeatureInfo>();
    }
    std::unique_ptr<SettingIdWithContext> job = setting.GetCopyWithoutFirstParentSettingId();
    if (!job || job->IsFeatJob())
        return SharedPtr<FeatureInfo>();
    std::optional<FeatureIdWithContext> converted;
    const FeatureIdWithContext& jobFeature = AsFeatureKey(*job, converted);
    if (!IsFeatureSupported(jobFeature))
        return SharedPtr<FeatureInfo>();
    return GetFeatureInfo(jobFeature, true);
}

void IConstraintEngineMkIIHost::ScheduleFeatureInfo(const SharedPtr<FeatureInfo>& state)
{
    if (!state)
        return;
    NoteRunInputsChange();
    // A copy of the state's priorities (a request below may reach code that
    // gives the state more constraints): a handful as a rule, on the stack.
    const FeatureInfo::ConstraintPriorities& own = state->GetConstraintPriorities();
    constexpr size_t kOnStack = 8;
    unsigned onStack[kOnStack];
    std::vector<unsigned> onHeap;
    const unsigned* priorities = onStack;
    const size_t count = own.size();
    if (count <= kOnStack) {
        std::copy(own.begin(), own.end(), onStack);
    } else {
        state->CollectConstraintPriorities(onHeap);
        priorities = onHeap.data();
    }
    for (const unsigned priority : std::span<const unsigned>(priorities, count)) {
        auto [it, isNew] = m_prioritySets.try_emplace(priority);
        if (priority < DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE) {
            state->MarkScheduled();
            m_pending.insert(state);
        }
        it->second.insert(state);
        RequestNotificationAtPriority(priority, isNew);
    }
}

void IConstraintEngineMkIIHost::NotifyDescendants(const FeatureIdWithContext& parent)
{
    auto it = m_registry.upper_bound(parent);
    std::vector<SharedPtr<FeatureInfo>> descendants;
    for (; it != m_registry.end() && it->first.StartsWith(parent); ++it)
        descendants.push_back(it->second);
    for (const auto& d : descendants) {
        d->ProcessCurrentValueChange();
        NoteChanged(d);
        ScheduleFeatureInfo(d);
    }
}

void IConstraintEngineMkIIHost::ProcessChangedSettings(const std::vector<SharedPtr<SettingIdWithContext>>& settings)
{
    std::vector<const SettingIdWithContext*> keys;
    keys.reserve(settings.size());
    for (const auto& setting : settings)
        keys.push_back(setting.get());
    ProcessChangedSettings(keys);
}

void IConstraintEngineMkIIHost::ProcessChangedSettings(std::span<const SettingIdWithContext* const> settings)
{
    if (!m_pEngine)
        return;
    NoteRunInputsChange();
    for (const SettingIdWithContext* setting : settings) {
        if (!setting)
            continue;
        FeatureIdWithContext key(*setting);
        SharedPtr<FeatureInfo> state = GetFeatureInfo(key, true);
        uint32_t itemsBefore = 0;
        if (state) {
            if (state->GetKind() == FeatureInfo::E_CONTEXT)
                itemsBefore = static_cast<ContextFeatureInfo&>(*state).GetLastListItemCount();
            state->ProcessCurrentValueChange();
            NoteChanged(state);
            if (m_bFirstCycle)
                state->MarkChangedInCycle();
            ScheduleFeatureInfo(state);
        }
        if (key.IsFeatJob())
            continue;
        const FeatureId& feature = static_cast<const FeatureId&>(key.GetSetting());
        if (!feature.IsParentFeature())
            continue;
        const bool listOfCollections = feature.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES;
        if (state && (state->IsContextBoundary() || listOfCollections))
            m_pEngine->UpdateListOfCollectionsConstraints(state);
        if (!listOfCollections) {
            NotifyDescendants(key);
        } else if (state && state->GetKind() == FeatureInfo::E_CONTEXT) {
            const uint32_t now = static_cast<ContextFeatureInfo&>(*state).GetListItemCount();
            if (now == 0 && itemsBefore > 0)
                for (uint32_t i = 0; i < itemsBefore; ++i) {
                    FeatureIdWithContext item(key);
                    item.PushListOfValuesItemId(ListOfValuesItemId(i));
                    NotifyDescendants(item);
                }
        }
    }
}

void IConstraintEngineMkIIHost::ProcessChangedSetting(const SettingIdWithContext& setting)
{
    NoteRunInputsChange();
    SharedPtr<FeatureInfo> state = GetFeatureInfo(setting, false);
    if (!state)
        return;
    state->ResetCapabilityStates();
    ScheduleFeatureInfo(state);
}

void IConstraintEngineMkIIHost::TakeOutOfPrioritySets(
    const FeatureIdWithContext& prefix, std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>>& taken)
{
    const auto below = [&prefix](const SharedPtr<FeatureInfo>& state) {
        return state->GetFeatureIdWithContext().StartsWith(prefix) && !state->GetFeatureIdWithContext().IsEqual(prefix);
    };
    m_pending.TakeOutWhere(below, [&taken](const SharedPtr<FeatureInfo>& state) { taken.emplace_back(kPendingSet, state); });
    for (auto& [priority, set] : m_prioritySets) {
        const unsigned from = priority;
        set.TakeOutWhere(below, [&taken, from](const SharedPtr<FeatureInfo>& state) { taken.emplace_back(from, state); });
    }
}

void IConstraintEngineMkIIHost::PutBack(const std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>>& taken,
                                        bool notify)
{
    for (const auto& [priority, state] : taken) {
        if (priority == kPendingSet)
            m_pending.insert(state);
        else
            m_prioritySets[priority].insert(state);
        if (notify) {
            state->ProcessCurrentValueChange();
            NoteChanged(state);
            ScheduleFeatureInfo(state);
        }
    }
}

void IConstraintEngineMkIIHost::ProcessDeletedListItems(const FeatureIdWithContext& listFeature,
                                                        const std::vector<ListOfValuesItemId>& deleted)
{
    NoteRunInputsChange();
    SharedPtr<FeatureInfo> listState = GetFeatureInfo(listFeature, false);
    if (!listState || listState->GetKind() != FeatureInfo::E_CONTEXT || deleted.empty())
        return;
    const FeatureId& feature = static_cast<const FeatureId&>(listFeature.GetSetting());
    if (feature.GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES || feature.GetSyntax() != AVK::AVTE_LISTOFATTRIBUTES)
        return;
    const uint32_t g = static_cast<ContextFeatureInfo&>(*listState).GetLastListItemCount();
    if (g == 0)
        return;
    m_pEngine->UpdateListOfCollectionsConstraints(listState);
    std::set<uint32_t> gone;
    for (const auto& item : deleted)
        gone.insert(item.GetItemIndex());
    // 1. Take the deleted items' states out of the run queues; the states of
    // the other items leave them too while their keys change (the queues are
    // ordered by key), and go back unchanged afterwards.
    std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>> taken;
    for (uint32_t index : gone) {
        FeatureIdWithContext item(listFeature);
        item.PushListOfValuesItemId(ListOfValuesItemId(index));
        TakeOutOfPrioritySets(item, taken);
    }
    std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>> parked;
    TakeOutOfPrioritySets(listFeature, parked);
    // 2. Re-key the entries below the list: deleted items move to the
    // vacated numbers at the end, later items move down.
    const uint32_t depth = listFeature.GetNumberOfListOfValuesOfListOfAttributes();
    std::vector<SharedPtr<FeatureInfo>> rekeyed;
    std::vector<std::pair<FeatureIdWithContext, SharedPtr<FeatureInfo>>> moved;
    auto it = m_registry.upper_bound(listFeature);
    while (it != m_registry.end() && it->first.StartsWith(listFeature)) {
        FeatureIdWithContext before, after;
        SettingIdWithContext::ItemIdPtr item;
        it->first.SplitAtListOfValuesOfListOfAttributes(depth ? depth - 1 : 0, before, after, item);
        if (!item) {
            ++it;
            continue;
        }
        const uint32_t index = item->GetItemIndex();
        uint32_t deletedBefore = 0;
        uint32_t deletedUpTo = 0;
        for (uint32_t d : gone) {
            if (d < index)
                ++deletedBefore;
            if (d <= index)
                ++deletedUpTo;
        }
        uint32_t newIndex = index;
        if (gone.count(index))
            newIndex = g - deletedUpTo;
        else
            newIndex = index - deletedBefore;
        if (newIndex == index) {
            ++it;
            continue;
        }
        SharedPtr<FeatureInfo> state = it->second;
        it = EraseRegistered(it);
        state->RenumberListItem(listFeature, ListOfValuesItemId(newIndex));
        moved.emplace_back(state->GetFeatureIdWithContext(), state);
    }
    for (auto& [key, state] : moved) {
        EnterRegistered(key, state, m_registry.end());
        rekeyed.push_back(state);
    }
    PutBack(parked, false);
    for (const auto& state : rekeyed) {
        state->ProcessCurrentValueChange();
        NoteChanged(state);
        ScheduleFeatureInfo(state);
    }
    PutBack(taken, true);
}

void IConstraintEngineMkIIHost::ProcessMovedListItems(const FeatureIdWithContext& listFeature,
                                                      const std::vector<ItemMove>& moves)
{
    NoteRunInputsChange();
    SharedPtr<FeatureInfo> listState = GetFeatureInfo(listFeature, false);
    if (!listState || moves.empty())
        return;
    m_pEngine->UpdateListOfCollectionsConstraints(listState);
    std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>> taken;
    std::map<uint32_t, uint32_t> target;
    for (const auto& [from, to] : moves)
        target[from.GetItemIndex()] = to.GetItemIndex();
    // The queues are ordered by key: every state below the list leaves them
    // while keys change.
    TakeOutOfPrioritySets(listFeature, taken);
    const uint32_t depth = listFeature.GetNumberOfListOfValuesOfListOfAttributes();
    std::vector<std::pair<FeatureIdWithContext, SharedPtr<FeatureInfo>>> moved;
    auto it = m_registry.upper_bound(listFeature);
    while (it != m_registry.end() && it->first.StartsWith(listFeature)) {
        FeatureIdWithContext before, after;
        SettingIdWithContext::ItemIdPtr item;
        it->first.SplitAtListOfValuesOfListOfAttributes(depth ? depth - 1 : 0, before, after, item);
        auto m = item ? target.find(item->GetItemIndex()) : target.end();
        if (m == target.end() || m->second == m->first) {
            ++it;
            continue;
        }
        SharedPtr<FeatureInfo> state = it->second;
        it = EraseRegistered(it);
        state->RenumberListItem(listFeature, ListOfValuesItemId(m->second));
        moved.emplace_back(state->GetFeatureIdWithContext(), state);
    }
    for (auto& [key, state] : moved)
        EnterRegistered(key, state, m_registry.end());
    PutBack(taken, false);
}

void IConstraintEngineMkIIHost::NoteChanged(const SharedPtr<FeatureInfo>& state)
{
    m_changedInCycle.push_back(state);
}

void IConstraintEngineMkIIHost::BeginNotificationCycle()
{
    NoteRunInputsChange();
    if (m_pEngine)
        m_pEngine->ResetRunCounts();
    // Only the states told of a change in this cycle carry its marks.
    std::vector<SharedPtr<FeatureInfo>> changed;
    changed.swap(m_changedInCycle);
    for (const auto& state : changed)
        state->ResetChangedInCycle();
    m_bFirstCycle = true;
}

void IConstraintEngineMkIIHost::ClearPrevious()
{
    NoteRunInputsChange();
    for (auto& [key, state] : m_registry)
        state->ClearPreviousValue();
}

bool IConstraintEngineMkIIHost::HasScheduledStates() const noexcept
{
    for (const auto& [priority, set] : m_prioritySets)
        if (!set.empty())
            return true;
    return false;
}

void IConstraintEngineMkIIHost::RunConstraintsForPriority(unsigned priority)
{
    NoteRunInputsChange();
    FeatureInfoSet& set = m_prioritySets[priority];
    if (priority > DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC_LOW) {
        m_bFirstCycle = false;
        m_bSynchronisationPhase = false;
        for (const auto& state : m_pending)
            state->MarkRun();
        m_pending.clear();
    } else {
        m_bSynchronisationPhase = true;
    }
    while (!set.empty()) {
        // The state of the lowest priority, the first of equals; the chosen
        // state's priority is asked once (it stays where it is while the
        // set is walked).
        auto chosen = set.begin();
        const FeaturePriority* best = &(*chosen)->GetPriority();
        for (auto it = chosen + 1; it != set.end(); ++it) {
            const FeaturePriority& candidate = (*it)->GetPriority();
            if (*best > candidate) {
                chosen = it;
                best = &candidate;
            }
        }
        SharedPtr<FeatureInfo> state = *chosen;
        set.erase(chosen);
        state->EndOfConstraintRun(true);
        RunFeatureConstraints(*state, priority);
        state->EndOfConstraintRun(false);
    }
}

namespace {

// In place of a held mass set where each run has its own.
struct NoHeldRunMassSet {
    explicit NoHeldRunMassSet(IConstraintEngineMkIIHost&) noexcept {}
    void Close() noexcept {}
};

}  // namespace

void IConstraintEngineMkIIHost::RunFeatureConstraints(FeatureInfo& state, unsigned priority)
{
    if (m_pRunMassSetChanges)
        RunFeatureConstraintsWith<true>(state, priority);
    else
        RunFeatureConstraintsWith<false>(state, priority);
}

template <bool kHeldMassSet>
void IConstraintEngineMkIIHost::RunFeatureConstraintsWith(FeatureInfo& state, unsigned priority)
{
    // The constraints the state takes part in when the runs begin. The list
    // only ever grows at its end (a run may make the state take part in more
    // constraints, and the list may move then): its first `count` entries
    // stay what they are, read through the list itself without a copy.
    const FeatureInfo::ParticipatingConstraints& constraints = state.GetParticipatingConstraints();
    const size_t count = constraints.size();
    // The context of runs goes onto the thread's stack at the first run and
    // stays there for the ones that follow (nothing between them reads the
    // stack); it leaves before an effect is removed and at the end, also
    // when a run throws (as each run's own scope took it).
    struct RunContextHeld {
        ExecutionContextStack& stack = CurrentExecutionContextStack();
        bool held = false;
        void Hold()
        {
            if (!held) {
                stack.PushLasting(ConstraintMkII::GetRunExecutionContext());
                held = true;
            }
        }
        void Release() noexcept
        {
            if (held) {
                stack.RemoveLasting(ConstraintMkII::GetRunExecutionContext());
                held = false;
            }
        }
        ~RunContextHeld() { Release(); }
    } context;
    // The runs of this host's engine's constraints share one mass set where
    // the host allows (HeldRunMassSet); it is closed before anything but
    // such a run, and while the context is still on the stack (declared
    // after it), as each run's own was.
    std::conditional_t<kHeldMassSet, HeldRunMassSet, NoHeldRunMassSet> massSet(*this);
    // The engine stays while its states run.
    const ConstraintEngineMkII* const ownEngine = m_pEngine.get();
    for (size_t i = 0; i < count; ++i) {
        ConstraintMkII* constraint = constraints[i];
        // The next constraint's run fields (one cache line) load while this one runs.
        if (i + 1 < count)
            __builtin_prefetch(constraints[i + 1]);
        if (constraint->GetPriority() != priority)
            continue;
        // A constraint that never asked anything has recorded nothing.
        if (constraint->MayHoldEffects() && state.HoldsEffectsOf(constraint)) {
            massSet.Close();
            context.Release();
            NoteRunInputsChange();
            state.RemoveConstraintEffects(constraint, true);
        }
        // Run's own first test, in line (a constraint of this host's engine
        // reads this host's stamp).
        ConstraintEngineMkII* engine = constraint->GetEngine();
        const bool own = engine == ownEngine;
        const uint64_t stamp = own ? m_uRunInputsStamp : engine->GetHost().GetRunInputsStamp();
        if (!constraint->CountsAsRepeatedQuietRun(stamp)) {
            context.Hold();
            if constexpr (kHeldMassSet) {
                if (own) {
                    constraint->RunAfreshInHeldMassSet(massSet);
                    continue;
                }
                massSet.Close();
            }
            constraint->RunAfreshInRunContext();
        }
    }
    massSet.Close();
}
