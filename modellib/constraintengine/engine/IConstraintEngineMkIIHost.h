#pragma once
// IConstraintEngineMkIIHost: everything the constraint engine and its
// per-feature states (FeatureInfo) need of the data model, and, in its base
// part, the engine's scheduling state.
//
// The virtual operations are what a data model provides (values, defaults,
// capabilities, policies, observer registrations, mass sets). The base part
// is the same for every host: the registry of per-feature states (one per
// feature with context, ordered so that a context's descendants follow it
// directly), the constrainable features shared by all conditions, the
// per-priority sets of states whose constraints must run, and the two flags
// of a notification cycle. The host's notification handling calls the
// scheduling operations: ProcessChangedSettings for the current values a
// bundle changed, RunConstraintsForPriority when the observer manager calls
// it back at a requested priority, BeginNotificationCycle when a cycle ends.
//
// The engine owns its host (SharedPtr); the host refers to the engine
// through a non-owning SharedPtr handed over by ConstraintEngineMkII::Initialize.
//
// THREADING: the thread that owns the data model; nothing here locks.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/engine/CapabilitiesStamp.h"
#include "modellib/constraintengine/engine/FeaturePriority.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/DictionaryHashTable.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/SettingsNotificationManager.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ObserverManagerWithNotificationBundling;
class ConstraintEngineMkII;
class ConstrainableFeature;
class FeatureInfo;

// Orders shared per-feature states by their features (ConceptuallyLessThan):
// the order of every set of states in the scheduling state.
struct FeatureInfoSharedLess {
    bool operator()(const SharedPtr<FeatureInfo>& a, const SharedPtr<FeatureInfo>& b) const;
};
// A set of states in that order, held as a sorted vector: the scheduling
// state fills a set, walks it from the start to find the state to run next
// and takes that state out, again and again (a few dozen states as a rule),
// which a vector does without a node per state and without rebalancing.
// States equal in that order count as one, as in a std::set.
class FeatureInfoSet {
public:
    using Vector = std::vector<SharedPtr<FeatureInfo>, PooledAllocator<SharedPtr<FeatureInfo>>>;
    using iterator = Vector::iterator;
    using const_iterator = Vector::const_iterator;

    iterator begin() noexcept { return m_states.begin(); }
    iterator end() noexcept { return m_states.end(); }
    const_iterator begin() const noexcept { return m_states.begin(); }
    const_iterator end() const noexcept { return m_states.end(); }
    bool empty() const noexcept { return m_states.empty(); }
    size_t size() const noexcept { return m_states.size(); }
    void clear() noexcept;
    // Puts the state in its place unless an equal one is there already.
    void insert(const SharedPtr<FeatureInfo>& state);
    iterator erase(const_iterator position);
    // Hands the states that `take` answers true for to `taken` (in order)
    // and takes them out, the others keeping their order. When `taken`
    // throws, the states handed over before are out and the rest stay.
    void TakeOutWhere(const std::function<bool(const SharedPtr<FeatureInfo>&)>& take,
                      const std::function<void(const SharedPtr<FeatureInfo>&)>& taken);

private:
    Vector m_states;
};

// Orders shared constrainable features by their own less-than.
struct ConstrainableFeatureSharedLess {
    bool operator()(const SharedPtr<ConstrainableFeature>& a, const SharedPtr<ConstrainableFeature>& b) const;
};

// The registry's order; a lookup takes any setting id as it is (the order
// reads the entries only), without a copy as a key.
struct FeatureInfoRegistryLess {
    using is_transparent = void;
    // ConceptuallyLessThan, with its common answers read in place: equal
    // entries are equal comparison keys, and two feature entries order by
    // their numbers; any other first difference asks the entries.
    bool operator()(const SettingIdWithContext& a, const SettingIdWithContext& b) const
    {
        const SettingIdWithContext::ComparisonKeyVector& x = a.GetComparisonKeys();
        const SettingIdWithContext::ComparisonKeyVector& y = b.GetComparisonKeys();
        const uint32_t n = x.size() < y.size() ? x.size() : y.size();
        for (uint32_t i = 0; i < n; ++i) {
            if (x[i] == y[i])
                continue;
            if (SettingIdWithContext::IsFeatureKey(x[i]) && SettingIdWithContext::IsFeatureKey(y[i]))
                return SettingIdWithContext::FeatureOfKey(x[i]) < SettingIdWithContext::FeatureOfKey(y[i]);
            return a.ConceptuallyLessThan(b);
        }
        return x.size() < y.size();
    }
};

class IConstraintEngineMkIIHost {
public:
    // The host's tables hold an entry per state or interned object: their
    // nodes come from the thread's pools.
    using Registry = std::map<FeatureIdWithContext, SharedPtr<FeatureInfo>, FeatureInfoRegistryLess,
                              PooledAllocator<std::pair<const FeatureIdWithContext, SharedPtr<FeatureInfo>>>>;
    // One moved list item: the old and the new item id.
    using ItemMove = std::pair<ListOfValuesItemId, ListOfValuesItemId>;

    IConstraintEngineMkIIHost();
    virtual ~IConstraintEngineMkIIHost();
    IConstraintEngineMkIIHost(const IConstraintEngineMkIIHost&) = delete;
    IConstraintEngineMkIIHost& operator=(const IConstraintEngineMkIIHost&) = delete;

    // ---- what the data model answers (slot order) --------------------------
    virtual bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) = 0;
    virtual bool IsNonStatusFeature(const FeatureId& feature) = 0;
    virtual bool IsFeatureConstrainable(const FeatureIdWithContext& feature) = 0;
    virtual bool IsFeatureSupported(const FeatureIdWithContext& feature) = 0;
    virtual bool IsFeatureRequired(const FeatureIdWithContext& feature) = 0;
    // The stamp of the answers above (see CapabilitiesStamp); false when the
    // host keeps none, and every answer is asked anew.
    virtual bool GetCapabilitiesStamp(CapabilitiesStamp&) { return false; }
    virtual bool IsFeatureUserDefinable(const FeatureIdWithContext& feature) = 0;
    virtual bool IsFeatureFixed(const FeatureIdWithContext& feature) = 0;
    virtual bool IsFeatureStateOnly(const FeatureIdWithContext& feature) = 0;
    virtual bool IsFeatureImmutable(const FeatureIdWithContext& feature) = 0;
    virtual bool IsCurrentValueSpecified(const SettingIdWithContext& setting) = 0;
    virtual uint32_t GetNumberOfCurrentListItems(const SettingIdWithContext& setting) = 0;
    // An owned copy of the current value (empty when absent); a value present
    // but unspecified comes back marked unspecified.
    virtual SharedPtr<AttributeValue> GetCurrentValue(const SettingIdWithContext& setting) = 0;
    virtual SharedPtr<AttributeValue> GetDefaultValue(const FeatureIdWithContext& feature) = 0;
    // A default that exists but is unspecified, as a specified copy; empty
    // otherwise (no default, a specified default, the option value 5001).
    virtual SharedPtr<AttributeValue> GetUnspecifiedDefaultAsSpecified(const FeatureIdWithContext& feature) = 0;
    virtual void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) = 0;
    // Moves with every state the registry lets go of (list items deleted or
    // moved re-key their states): what was looked up before may name other
    // states now.
    uint64_t GetRegistryRemovalCount() const noexcept { return m_uRegistryRemovals; }
    // The options capability of the feature, in capability order (empty when
    // the capabilities give none).
    virtual std::vector<ValueId> GetSupportedOptions(const FeatureIdWithContext& feature) = 0;
    // The allowed ranges; the full 32-bit range when the capabilities give none.
    virtual void GetIntegerRanges(const SettingIdWithContext& setting, std::vector<RangeOfInteger>& ranges) = 0;
    // The allowed range; -1000 mm to 1000 mm when the capability is 0 to 0.
    virtual void GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower, Dimension& upper) = 0;
    // Defers the current settings' notifications while the guard lives.
    virtual std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr() = 0;
    // Writes a constraint's result into the current settings; the number
    // serves diagnostics only.
    virtual void SetCurrentValue(const SettingIdWithContext& setting, const AttributeValue& value,
                                 uint32_t constraintNumber) = 0;
    virtual void SetCurrentValueSpecified(const SettingIdWithContext& setting, bool specified,
                                          uint32_t constraintNumber, bool notify) = 0;
    // replace with exactly {5001} only makes the list unspecified.
    virtual void SetCurrentOptions(const SettingIdWithContext& setting, const std::vector<ValueId>& options,
                                   bool replace, uint32_t constraintNumber) = 0;
    // Stores the engine (SetEngine); a host then registers its observations.
    virtual void SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& engine);
    // The job-level state of a setting inside a special page; empty for others.
    virtual SharedPtr<FeatureInfo> GetFeatureInfoOutsideSpecialPage(const SettingIdWithContext& setting) = 0;
    virtual void RegisterFeatureInfoForChanges(FeatureInfo& state) = 0;
    // Arranges a call back at that priority in the current delivery.
    virtual void RequestNotificationAtPriority(unsigned priority, bool registerFirst) = 0;
    virtual void PostFeatureChange(const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change) = 0;
    virtual void RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                              const std::vector<RangeOfInteger>& ranges) = 0;
    virtual void RemoveOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& options) = 0;
    virtual void RemoveFeature(const FeatureIdWithContext& feature) = 0;
    virtual void AddToParentsRequiredFeatures(const SettingIdWithContext& setting) = 0;
    virtual void AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                             const Dimension& upper) = 0;
    virtual void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) = 0;
    // Hands the engine the host's ordered priority features
    // (ConstraintEngineMkII::RegisterPriorityFeatures).
    virtual void ProvidePriorityFeatures(ConstraintEngineMkII& engine) = 0;
    // Around the specialisation of the engine's definitions (the end is not
    // told when it fails): a host may make room for the observations that
    // the states they name will register. Nothing by default.
    virtual void BeginSpecialisation() {}
    virtual void EndSpecialisation() {}
    virtual void FindSettingInEnclosingContext(std::unique_ptr<FeatureIdWithContext>& result,
                                               const SettingIdWithContext& from, const FeatureIdWithContext& setting,
                                               bool& movedOutward, bool takeFirst) = 0;
    virtual bool CheckFeatureRequired(const FeatureIdWithContext& feature) = 0;
    virtual bool CheckFeatureFixed(const FeatureIdWithContext& feature) = 0;
    virtual bool CheckFeatureImmutable(const FeatureIdWithContext& feature) = 0;
    virtual DataModelIds::tagFeatureEnum GetContextRootFeature(const SettingIdWithContext& setting,
                                                               int& rootKind) = 0;
    virtual void RebaseSetting(std::unique_ptr<SettingIdWithContext>& result, const SettingIdWithContext& newRoot,
                               const FeatureIdWithContext& setting) = 0;
    virtual void BeginMassSet() = 0;
    virtual void EndMassSet() = 0;
    virtual void Dump(bool) const {}

    // ---- the base part: engine and scheduling state -------------------------
    void SetEngine(const SharedPtr<ConstraintEngineMkII>& engine);
    ConstraintEngineMkII* GetEngine() const noexcept { return m_pEngine.get(); }

    // The registered state; with create, a new one made by the FeatureInfo
    // factory (empty when the feature's syntax has none), entered, announced
    // (RegisterFeatureInfoForChanges), linked to its parent and completed.
    SharedPtr<FeatureInfo> GetFeatureInfo(const SettingIdWithContext& setting, bool create);
    const Registry& GetFeatureInfoRegistry() const noexcept { return m_registry; }

    // Keeps one constrainable feature per distinct value: an equal one
    // already held replaces the caller's; for a new one the host keeps an
    // initialised copy (the caller's object keeps its value; one that others
    // hold too gains the holder of its keys, which the copy shares: see
    // ConstrainableFeatureKeys). In line: every
    // condition of every rule a model gets is interned, nearly all of them
    // answered by the recent objects.
    void InternConstrainableFeature(SharedPtr<ConstrainableFeature>& feature)
    {
        const ConstrainableFeature* object = feature.get();
        const RecentInterned& recent = m_recentInterned[RecentInternedSlot(object)];
        if (recent.object == object && object) [[likely]] {
            feature = *recent.interned;
            return;
        }
        InternConstrainableFeatureAnew(feature);
    }
    size_t GetNumberOfConstrainableFeatures() const noexcept { return m_constrainableFeatures.size(); }

    // Puts the state into the set of each of its constraint priorities.
    void ScheduleFeatureInfo(const SharedPtr<FeatureInfo>& state);
    void ProcessChangedSettings(const std::vector<SharedPtr<SettingIdWithContext>>& settings);
    // The same for keys the caller holds while this runs (null ones skipped).
    void ProcessChangedSettings(std::span<const SettingIdWithContext* const> settings);
    void ProcessChangedSetting(const SettingIdWithContext& setting);
    void ProcessDeletedListItems(const FeatureIdWithContext& listFeature,
                                 const std::vector<ListOfValuesItemId>& deleted);
    void ProcessMovedListItems(const FeatureIdWithContext& listFeature, const std::vector<ItemMove>& moves);
    void BeginNotificationCycle();
    void ClearPrevious();
    void RunConstraintsForPriority(unsigned priority);

    bool IsFirstCycle() const noexcept { return m_bFirstCycle; }
    bool IsSynchronisationPhase() const noexcept { return m_bSynchronisationPhase; }
    void ClearFirstCycleFlag() noexcept
    {
        m_bFirstCycle = false;
        NoteRunInputsChange();
    }
    // Whether some priority's set still holds a state.
    bool HasScheduledStates() const noexcept;

    // Moves on every step that may change what a constraint's run reads or
    // what it left behind: a rectification asked by a run, a change the
    // data model reports, the start of a priority's runs or of a cycle, the
    // removal of a constraint's effects, a state's current value dropped.
    // A run that asked nothing and left the stamp where it was may stand
    // for the next run of the same constraint while the stamp stays there
    // (ConstraintMkII::Run); the capability epoch is checked besides.
    void NoteRunInputsChange() noexcept { ++m_uRunInputsStamp; }
    uint64_t GetRunInputsStamp() const noexcept { return m_uRunInputsStamp; }

    // The observer manager whose notifications this host's mass sets pause,
    // where BeginMassSet and EndMassSet do nothing else (its disable, and its
    // enable and delivery): the runs of one state's constraints then keep
    // one mass set open from run to run while the end of a run's own would
    // deliver nothing (HeldRunMassSet). Null: every run has one of its own.
    ObserverManagerWithNotificationBundling* GetRunMassSetChanges() const noexcept { return m_pRunMassSetChanges; }

protected:
    void SetRunMassSetChanges(ObserverManagerWithNotificationBundling* changes) noexcept
    {
        m_pRunMassSetChanges = changes;
    }
    // The standard rule of GetFeatureInfoOutsideSpecialPage: for a setting
    // below a cover, an insert, an exception page or their UI containers,
    // the supported job-level setting's state.
    SharedPtr<FeatureInfo> FindJobLevelFeatureInfo(const SettingIdWithContext& setting);

private:
    // Stands for the pending set among the per-priority sets.
    static constexpr unsigned kPendingSet = 0xFFFFFFFFu;
    void RunFeatureConstraints(FeatureInfo& state, unsigned priority);
    // Its runs, in one mass set held across them (HeldRunMassSet) or each
    // in its own.
    template <bool kHeldMassSet>
    void RunFeatureConstraintsWith(FeatureInfo& state, unsigned priority);
    void NotifyDescendants(const FeatureIdWithContext& parent);
    // Takes every state below prefix out of the per-priority sets.
    void TakeOutOfPrioritySets(const FeatureIdWithContext& prefix,
                               std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>>& taken);
    void PutBack(const std::vector<std::pair<unsigned, SharedPtr<FeatureInfo>>>& taken, bool notify);
    void NoteChanged(const SharedPtr<FeatureInfo>& state);
    // The registry's entry of the key, else null: an equal key through the
    // index, without a walk of the ordered tree; otherwise the tree's
    // equivalent entry, and on a miss the place a new entry goes (hint).
    Registry::value_type* FindRegistered(const SettingIdWithContext& setting, Registry::iterator* hint = nullptr);
    // Enters or replaces the state of the key (the hint speeds the walk; any
    // iterator of the registry will do); takes an entry out. Both keep the
    // index in step with the registry.
    void EnterRegistered(const FeatureIdWithContext& key, const SharedPtr<FeatureInfo>& state,
                         Registry::iterator hint);
    Registry::iterator EraseRegistered(Registry::iterator it);

    SharedPtr<ConstraintEngineMkII> m_pEngine;
    Registry m_registry;
    // The registry's entries by their exact key (its length, checksum and
    // entries), for the lookups of states that exist already; a key equal
    // entry for entry is also the registry's equivalent one. An open-addressed
    // table of the registry's own keys, which live as long as their entries
    // (a tree's node stays where it is), each with its entry. Nothing walks
    // it in order.
    static uint32_t RegisteredKeyHash(const SettingIdWithContext& key) noexcept
    {
        return key.GetSettingIdWithContextChecksum() ^ (key.GetNumberOfEntries() * 0x9E3779B9u);
    }
    struct RegisteredKeyTraits {
        static bool Equal(const SettingIdWithContext* held, const SettingIdWithContext* wanted) noexcept
        {
            return held->IsEqual(*wanted);
        }
    };
    DictionaryHashTable<const SettingIdWithContext*, Registry::value_type*, RegisteredKeyTraits> m_registryIndex;
    // One feature per value, in the order they were made (an entry stays
    // where it is: the recent answers below point at it), found by the hash
    // of its value (ValueHash) through an open-addressed index of slots: the
    // features of one hash are told apart by their equality, which holds
    // exactly where their less-than holds them equivalent. Nothing walks
    // them in order.
    static uint64_t ValueHash(const ConstrainableFeature& feature) noexcept;
    struct InternedValueTraits {
        static bool Equal(const ConstrainableFeature* held, const ConstrainableFeature* wanted) noexcept
        {
            return *held == *wanted;
        }
    };
    // ValueHash folded to the table's width.
    static uint32_t InternedHash(const ConstrainableFeature& feature) noexcept
    {
        const uint64_t hash = ValueHash(feature);
        return static_cast<uint32_t>(hash ^ (hash >> 32));
    }
    std::deque<SharedPtr<ConstrainableFeature>> m_constrainableFeatures;
    // The entries of the list by their value: an entry's object, and the entry.
    DictionaryHashTable<const ConstrainableFeature*, const SharedPtr<ConstrainableFeature>*, InternedValueTraits>
        m_internedIndex;
    // Every object handed in that someone else holds too (rules bound from
    // shared patterns hand in the same objects again and again): the host
    // holds them as long as it lives, so that no address below comes back
    // for another object. Conditions are interned when the engine
    // initialises its definitions: one entry per condition's feature at most.
    std::vector<SharedPtr<ConstrainableFeature>> m_heldObjects;
    // The objects handed in last, by a few bits of their address, each with
    // its answer (a feature of the table above, whose entries are never
    // taken out and stay where they are): every condition of every rule is
    // interned, most of them naming a few dozen objects. An object not found
    // here is looked up by its value, which answers it as before.
    struct RecentInterned {
        const ConstrainableFeature* object = nullptr;
        const SharedPtr<ConstrainableFeature>* interned = nullptr;
    };
    static constexpr unsigned kRecentInternedBits = 8;
    static size_t RecentInternedSlot(const ConstrainableFeature* object) noexcept
    {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull) >>
                                   (64 - kRecentInternedBits));
    }
    // The look-up of an object not found among the recent ones.
    void InternConstrainableFeatureAnew(SharedPtr<ConstrainableFeature>& feature);
    RecentInterned m_recentInterned[size_t{1} << kRecentInternedBits];
    FeatureInfoSet m_pending;
    std::map<unsigned, FeatureInfoSet> m_prioritySets;
    // The states told of a change since the cycle began.
    std::vector<SharedPtr<FeatureInfo>> m_changedInCycle;
    bool m_bFirstCycle = true;
    bool m_bSynchronisationPhase = true;
    uint64_t m_uRunInputsStamp = 1;
    uint64_t m_uRegistryRemovals = 0;
    ObserverManagerWithNotificationBundling* m_pRunMassSetChanges = nullptr;
};

// A host's mass set held open across a series of runs of constraints of the
// host's engine (GetRunMassSetChanges not null): a run opens it when it is
// not open, and where the run's own mass set would end, closes it only when
// that end would deliver notifications (ConstraintMkII::RunAfreshInHeldMassSet).
// Kept open, it stands for the end of one run's own and the begin of the
// next one's, between which nothing is delivered. The caller closes it after
// the series and before anything but a run; it closes, quietly, when an
// exception leaves (as a run's own did).
class HeldRunMassSet {
public:
    explicit HeldRunMassSet(IConstraintEngineMkIIHost& host) noexcept
        : m_host(host), m_pChanges(host.GetRunMassSetChanges())
    {
    }
    ~HeldRunMassSet()
    {
        if (!m_bOpen)
            return;
        m_bOpen = false;
        try {
            m_host.EndMassSet();
        } catch (...) {
        }
    }
    HeldRunMassSet(const HeldRunMassSet&) = delete;
    HeldRunMassSet& operator=(const HeldRunMassSet&) = delete;

    // Whether the host allows its mass set to be held so.
    bool IsAvailable() const noexcept { return m_pChanges != nullptr; }
    const ObserverManagerWithNotificationBundling& GetChanges() const noexcept { return *m_pChanges; }
    void Open()
    {
        if (!m_bOpen) {
            m_host.BeginMassSet();
            m_bOpen = true;
        }
    }
    // An end whose failure travels on (it is not tried again).
    void Close()
    {
        if (m_bOpen) {
            m_bOpen = false;
            m_host.EndMassSet();
        }
    }

private:
    IConstraintEngineMkIIHost& m_host;
    ObserverManagerWithNotificationBundling* const m_pChanges;
    bool m_bOpen = false;
};
