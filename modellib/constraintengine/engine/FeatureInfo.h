#pragma once
// FeatureInfo: the constraint engine's state for one feature in one context.
//
// It caches what the engine asks again and again while it specialises and
// runs constraints (supported, required, immutable, user-definable, the
// current, previous, default and supplemental default values), keeps the
// constraints the feature takes part in and those that currently disable it
// or its unspecified state, its priority, and the links to the states of its
// context, its list-item template and its job-level counterpart. The kinds
// (option, multi-option, context, integer, dimension, string, bytes,
// date-time, boolean) add the comparison of a condition against the feature
// and the rectifier that changes the feature so that a condition comes out
// as a constraint run wants.
//
// Conditions call these objects with the numbers of the condition
// enumerations: comparisons 27001-27010 (tagComparisonEnum), condition states
// 0-5 (ConditionStateEnum), include or exclude 28001/28002. The match answer
// of an evaluation is 0 no match, 1 match, 2 match and settled, 4 match
// through the job-level value (3 and 5 only inside the unspecified step).
//
// Every set of constraints is ordered by constraint id (creation order), so
// that candidates and ties never depend on where objects were allocated.
//
// Every state is created, owned and found through the host's registry
// (IConstraintEngineMkIIHost::GetFeatureInfo); everything it asks of the data
// model goes through the host.
//
// THREADING: the thread that owns the data model.

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/ConditionEnums.h"
#include "modellib/constraintengine/engine/CapabilitiesStamp.h"
#include "modellib/constraintengine/engine/FeaturePriority.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ConditionOptions;
class ConstraintEngineMkII;
class ConstraintMkII;
class IConstraintEngineMkIIHost;
class InterpretedState;
class ValSet;

// The numbers of the condition enumerations as the states receive them.
namespace FeatureInfoCodes {
constexpr int32_t kEqualTo = 27001;
constexpr int32_t kNotEqualTo = 27002;
constexpr int32_t kLessThan = 27003;
constexpr int32_t kGreaterThan = 27004;
constexpr int32_t kLessThanOrEqualTo = 27005;
constexpr int32_t kGreaterThanOrEqualTo = 27006;
constexpr int32_t kEqualToInverseOf = 27007;
constexpr int32_t kNotEqualToInverseOf = 27008;
constexpr int32_t kContains = 27009;
constexpr int32_t kDoesNotContain = 27010;

constexpr int32_t kConditionNotMet = 0;
constexpr int32_t kConditionNotMetForced = 1;
constexpr int32_t kConditionMet = 2;
constexpr int32_t kConditionMetSettled = 3;
constexpr int32_t kConditionMetAtJobLevel = 4;
constexpr int32_t kConditionRelease = 5;

constexpr int32_t kSetInclude = 28001;
constexpr int32_t kSetExclude = 28002;

// Match answers of an evaluation.
constexpr int32_t kNoMatch = 0;
constexpr int32_t kMatch = 1;
constexpr int32_t kMatchSettled = 2;
constexpr int32_t kNoMatchSettled = 3;
constexpr int32_t kMatchAtJobLevel = 4;
constexpr int32_t kUndecided = 5;
}  // namespace FeatureInfoCodes

// Orders constraints by id.
struct ConstraintIdLess {
    bool operator()(const ConstraintMkII* a, const ConstraintMkII* b) const;
};

// The constraints that hold a state, ordered by id (one entry per id, as
// under ConstraintIdLess). Each entry keeps the id beside the pointer, so
// look-ups and walks never read the constraints themselves. A change to the
// set invalidates its iterators.
class ConstraintSet {
    struct Entry {
        uint32_t id;
        const ConstraintMkII* constraint;
    };
    // Most sets hold a few entries: their blocks come from the thread's pools.
    using Entries = std::vector<Entry, PooledAllocator<Entry>>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const ConstraintMkII*;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const noexcept { return m_it->constraint; }
        const_iterator& operator++() noexcept
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) noexcept
        {
            const_iterator old = *this;
            ++m_it;
            return old;
        }
        bool operator==(const const_iterator& other) const noexcept { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const noexcept { return m_it != other.m_it; }

    private:
        friend class ConstraintSet;
        explicit const_iterator(Entries::const_iterator it) noexcept : m_it(it) {}
        Entries::const_iterator m_it;
    };
    using iterator = const_iterator;
    using value_type = const ConstraintMkII*;
    using size_type = std::size_t;

    // Whether it was added (false: a constraint of that id is there).
    std::pair<const_iterator, bool> insert(const ConstraintMkII* constraint);
    template <class It>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    size_type erase(const ConstraintMkII* constraint) { return m_entries.empty() ? 0 : EraseFrom(constraint); }
    const_iterator erase(const_iterator position);
    // Most sets are empty: that answer needs no look-up.
    size_type count(const ConstraintMkII* constraint) const { return m_entries.empty() ? 0 : CountIn(constraint); }
    const_iterator find(const ConstraintMkII* constraint) const;
    void clear() noexcept { m_entries.clear(); }
    bool empty() const noexcept { return m_entries.empty(); }
    size_type size() const noexcept { return m_entries.size(); }
    const_iterator begin() const noexcept { return const_iterator(m_entries.begin()); }
    const_iterator end() const noexcept { return const_iterator(m_entries.end()); }

private:
    Entries::const_iterator LowerBound(uint32_t id) const noexcept;
    size_type CountIn(const ConstraintMkII* constraint) const;
    size_type EraseFrom(const ConstraintMkII* constraint);
    Entries m_entries;
};

class FeatureInfo;
using FeatureInfoVector = std::vector<SharedPtr<FeatureInfo>>;

class FeatureInfo {
public:
    enum FeatureInfoKind : int32_t {
        E_BOOLEAN = 0,
        E_CONTEXT = 1,
        E_DIMENSION = 2,
        E_INTEGER = 3,
        E_OPTION = 4,
        E_MULTI_OPTION = 5,
        E_STRING = 6,
        E_BYTES = 7,
        E_DATE_TIME = 8,
    };
    enum TriState : int32_t { E_UNKNOWN = 1, E_NO = 2, E_YES = 3 };

    // The state for the feature, of the class its syntax calls for; empty for
    // page sizes, resolutions and lists of lists.
    static SharedPtr<FeatureInfo> CreateFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine);

    virtual ~FeatureInfo();
    // Every kind's object comes from the thread's feature-state pool, whose
    // blocks fit the largest kind (a larger class falls back to the heap).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    FeatureInfo(const FeatureInfo&) = delete;
    FeatureInfo& operator=(const FeatureInfo&) = delete;

    // ---- identity and links --------------------------------------------------
    const FeatureIdWithContext& GetFeatureIdWithContext() const noexcept { return m_feature; }
    FeatureInfoKind GetKind() const noexcept { return m_kind; }
    ConstraintEngineMkII& GetEngine() const noexcept { return *m_engine; }
    IConstraintEngineMkIIHost& GetHost() const;
    bool operator==(const FeatureInfo& other) const { return m_feature.IsEqual(other.m_feature); }
    bool operator<(const FeatureInfo& other) const { return m_feature.ConceptuallyLessThan(other.m_feature); }

    FeatureInfo& GetListItemTemplate();
    SharedPtr<FeatureInfo> GetContextFeatureInfo();
    // The same without a copy of the pointer (the state keeps it). Asked
    // on every run of a constraint: the known answer is read in line.
    FeatureInfo* ContextFeatureInfoPointer()
    {
        return m_bContextFeatureInfoKnown ? m_contextFeatureInfo.get() : FindContextFeatureInfo();
    }

    // A process-wide count of the changes to the capability answers of any
    // state (supported, required, user-definable, the supported values) and
    // to the keys of states, and to condition options. A condition may keep
    // an answer derived from them for as long as the count stays the same.
    static uint64_t GetCapabilityEpoch() noexcept { return s_capabilityEpoch.load(std::memory_order_relaxed); }
    static void NoteCapabilityChange() noexcept;
    SharedPtr<FeatureInfo> GetJobLevelFeatureInfo() const { return m_jobLevelFeatureInfo; }
    FeatureInfo* GetJobLevelFeatureInfoPointer() const noexcept { return m_jobLevelFeatureInfo.get(); }
    void AddDependentFeature(const SharedPtr<FeatureInfo>& dependent);
    using DependentFeatures =
        std::vector<SharedPtr<FeatureIdWithContext>, PooledAllocator<SharedPtr<FeatureIdWithContext>>>;
    const DependentFeatures& GetDependentFeatures() const noexcept
    {
        return m_dependentFeatures;
    }
    // Rewrite the feature after list items were deleted or moved.
    void RenumberListItem(const FeatureIdWithContext& listFeature, const ListOfValuesItemId& item);
    void ShiftListItem(const FeatureIdWithContext& listFeature, int32_t delta);
    void SetFeatureIdWithContext(const FeatureIdWithContext& feature)
    {
        m_feature = feature;
        NoteCapabilityChange();
    }

    // ---- cached answers --------------------------------------------------------
    // A state's own known answer is read in line; the rest (the list item
    // template's answer, the host's) is CachedAnswer's.
    bool AreConstraintsAllowed() { return Known(m_constraintsAllowed, E_CONSTRAINTS_ALLOWED); }
    // Whether the collection that encloses the feature (the nearest context
    // boundary or list item above it) has a specified value; the root
    // collection always has. Asked of both conditions on every run of a
    // constraint: a state known to have no enclosing state, most of them,
    // answers in line.
    bool IsEnclosingContextSpecified()
    {
        if (m_bContextFeatureInfoKnown && !m_contextFeatureInfo)
            return true;
        return FindWhetherEnclosingContextSpecified();
    }
    // Whether constraints may act on the feature now: allowed, and the
    // enclosing collection specified (a simple condition's applicability).
    bool AreConstraintsApplicable() { return AreConstraintsAllowed() && IsEnclosingContextSpecified(); }
    bool IsSupported() { return Known(m_supported, E_SUPPORTED); }
    bool IsRequired() { return Known(m_required, E_REQUIRED); }
    bool IsUserDefinable() { return Known(m_userDefinable, E_USER_DEFINABLE); }
    bool IsStateOnly() { return Known(m_stateOnly, E_STATE_ONLY); }
    bool IsImmutable() { return Known(m_immutable, E_IMMUTABLE); }
    bool IsContextBoundary();
    // The host's answer whether this state's own feature is required. The
    // supported values and the cached answer both ask it: the answer is
    // kept with the host's capabilities stamp and read again once that moves.
    bool HostSaysFeatureRequired();
    // The executability answers (and the evaluation overrides they leave)
    // that single-value conditions on this state worked out in one
    // capability epoch, by the conditions' options, test value and
    // comparison: with the state's capability answers, which hold for the
    // epoch, that is all such an answer reads. The conditions of many rules
    // test the same value of one feature with the same options; the first
    // of them in an epoch answers for the others. An answer kept holds its
    // options and value, so that their addresses stay theirs while it lasts;
    // the look-up compares the addresses kept beside them (one load fewer
    // per entry than through the handles).
    struct SharedExecutableAnswer {
        const AttributeValue* valueKey = nullptr;
        const ConditionOptions* optionsKey = nullptr;
        int32_t comparison = 0;
        int32_t answer = 0;
        int32_t override = 0;
        SharedPtr<ConditionOptions> options;
        SharedPtr<AttributeValue> value;
    };
    // Asked on the first run of every constraint: read in line.
    const SharedExecutableAnswer* FindSharedExecutableAnswer(uint64_t epoch, const ConditionOptions* options,
                                                             const AttributeValue* value,
                                                             int32_t comparison) const noexcept
    {
        if (m_uSharedAnswersEpoch != epoch + 1)
            return nullptr;
        for (const SharedExecutableAnswer& e : m_sharedAnswers)
            if (e.valueKey == value && e.optionsKey == options && e.comparison == comparison)
                return &e;
        return nullptr;
    }
    void KeepSharedExecutableAnswer(uint64_t epoch, const SharedPtr<ConditionOptions>& options,
                                    const SharedPtr<AttributeValue>& value, int32_t comparison, int32_t answer,
                                    int32_t override);

    // ---- values ----------------------------------------------------------------
    SharedPtr<AttributeValue> GetCurrentValue();
    bool IsCurrentValueSpecified();
    SharedPtr<AttributeValue> GetPreviousValue() const { return m_previousValue; }
    // Nothing while the host is in its first cycle or synchronisation
    // phase; a stored value is kept against an empty or equal one.
    void SetPreviousValue(const SharedPtr<AttributeValue>& value);
    SharedPtr<AttributeValue> GetDefaultValue();
    SharedPtr<AttributeValue> GetSupplementalDefaultValue();

    // ---- constraint bookkeeping ----------------------------------------------
    // In the order they were added; the vector's blocks come from the
    // thread's block pools (a feature takes part in a handful of rules as a
    // rule, in hundreds at most).
    using ParticipatingConstraints = std::vector<ConstraintMkII*, PooledAllocator<ConstraintMkII*>>;
    void AddParticipatingConstraint(ConstraintMkII* constraint);
    // The same with the constraint's priority at hand (its GetPriority): a
    // constraint of the priority last added goes in here, as the call above
    // would take it (a state with a priority has room reserved already, and
    // a full vector grows as it grows there).
    void AddParticipatingConstraint(ConstraintMkII* constraint, unsigned priority)
    {
        if (constraint && !m_constraintPriorities.empty() && m_constraintPriorities.back() == priority) {
            m_participatingConstraints.push_back(constraint);
            m_bTriggerOfKnown = false;
            return;
        }
        AddParticipatingConstraint(constraint);
    }
    // Only ever grows at its end (the host's runs rely on that).
    const ParticipatingConstraints& GetParticipatingConstraints() const noexcept
    {
        return m_participatingConstraints;
    }
    // Ascending, each once.
    using ConstraintPriorities = std::vector<unsigned, PooledAllocator<unsigned>>;
    const ConstraintPriorities& GetConstraintPriorities() const noexcept { return m_constraintPriorities; }
    void CollectConstraintPriorities(std::vector<unsigned>& out) const;

    void AddDisablingConstraint(const ConstraintMkII* constraint);
    void RemoveDisablingConstraint(const ConstraintMkII* constraint);
    void AddUnspecifiedRestriction(const ConstraintMkII* constraint);
    void RemoveUnspecifiedRestriction(const ConstraintMkII* constraint);
    void AddUnspecifiedLightRestriction(const ConstraintMkII* constraint);
    void RemoveUnspecifiedLightRestriction(const ConstraintMkII* constraint);
    void AddUnspecifiedPreference(const ConstraintMkII* constraint);
    void RemoveUnspecifiedPreference(const ConstraintMkII* constraint);
    bool IsUnspecifiedRestricted() const noexcept { return !m_unspecifiedRestrictedBy.empty(); }
    bool IsUnspecifiedLightlyRestricted() const noexcept { return !m_unspecifiedLightlyRestrictedBy.empty(); }
    bool IsUnspecifiedPreferred() const noexcept { return !m_unspecifiedPreferredBy.empty(); }
    bool IsDisabled() const noexcept { return !m_disabledBy.empty(); }
    const ConstraintSet& GetDisablingConstraints() const noexcept { return m_disabledBy; }
    const ConstraintSet& GetUnspecifiedRestrictions() const noexcept { return m_unspecifiedRestrictedBy; }
    const ConstraintSet& GetUnspecifiedLightRestrictions() const noexcept { return m_unspecifiedLightlyRestrictedBy; }
    const ConstraintSet& GetUnspecifiedPreferences() const noexcept { return m_unspecifiedPreferredBy; }
    void RecordRectifyingConstraint(const ConstraintMkII* constraint);
    // With true: the state runs its constraints; first the effects of the
    // constraints that rectified it are withdrawn. With false: the run ended.
    void EndOfConstraintRun(bool starting);
    void EndOfConstraintRun();
    bool IsRunningConstraints() const noexcept { return m_bRunningConstraints; }

    // The highest of the priorities that the triggers of the set's
    // constraints report (empty for an empty set).
    static FeaturePriority GetSetBlockingPriority(const ConstraintSet& constraints);

    // ---- priorities --------------------------------------------------------------
    // In line: every constraint made asks it of its trigger's and its
    // target's state.
    const FeaturePriority& GetNaturalPriority()
    {
        if (!m_bNaturalPriorityKnown) [[unlikely]]
            ComputeNaturalPriority();
        return m_naturalPriority;
    }
    // Whether `a`'s natural priority ranks below `b`'s (FeaturePriority's
    // >): through the numbers that stand for them when both have one, else
    // on the levels.
    static bool NaturalPriorityRanksBelow(FeatureInfo& a, FeatureInfo& b)
    {
        const FeaturePriority& left = a.GetNaturalPriority();
        const FeaturePriority& right = b.GetNaturalPriority();
        const uint64_t mine = a.m_uNaturalKey;
        const uint64_t theirs = b.m_uNaturalKey;
        if (mine != kNoNaturalKey && theirs != kNoNaturalKey)
            return theirs < mine;
        return left > right;
    }
    // Made from the natural priority when first asked (and after a reset);
    // a made one is read in line (the scheduling state asks it of every
    // state it holds each time it picks the next one to run).
    FeaturePriority& GetPriority()
    {
        if (m_priority.IsEmpty())
            TakeNaturalPriority();
        return m_priority;
    }
    void MarkChangedInCycle();
    void ResetChangedInCycle();
    void MarkScheduled();
    void MarkRun();
    bool WasChangedInCycle() const noexcept { return m_changedInCycle; }

    // ---- the feature-level UI states (the state-info manager) -----------------
    // From the constraints that currently disable the feature.
    SharedPtr<InterpretedState> GetFeatureInterpretedState();
    // From the constraints that restrict the feature's unspecified state.
    SharedPtr<InterpretedState> GetFeatureControlInterpretedState();
    // Appends one state per value (option kind only); the combined messages
    // of the disabling constraints go to the two texts.
    virtual void GetValueInterpretedStates(const std::vector<ValueId>& values, std::vector<InterpretedState>& states,
                                           bool forOptionList, CKString& infoButtonMessage,
                                           CKString& cbrButtonMessage);

    // ---- virtual operations (slot order) ---------------------------------------
    virtual bool IsValueSupported(const SharedPtr<AttributeValue>& value) = 0;
    virtual void ProcessCurrentValueChange();
    virtual void ResetCapabilityStatesAndPriority();
    virtual void ResetCapabilityStates();
    virtual void ClearPreviousValue();
    virtual int32_t EvaluateCondition(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                      const ConditionOptions& options) = 0;
    virtual bool AttemptToRectifyCondition(int32_t wanted, int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                           const ConditionOptions& options, const ConstraintMkII* constraint,
                                           bool recordOnly, bool enforce, bool recordAsRectifier,
                                           FeaturePriority& blockingPriority) = 0;
    virtual void UpdateDisablingConstraint(int32_t state, const ConstraintMkII* constraint, const ValSet& values,
                                           int32_t includeOrExclude);
    virtual void RemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet);
    virtual void ApplyCapabilityRemoval(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                        const ConditionOptions& options, const ConstraintMkII* constraint) = 0;
    virtual bool CanValueSatisfyComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                           const ConditionOptions& options) = 0;
    virtual bool AreAllValuesUnavailable(const ValSet& values, int32_t includeOrExclude);
    virtual void Dump(bool) const {}
    virtual void InvalidateCurrentValue();
    // Whether the state holds anything the constraint recorded (a cheap test
    // before the removal of its effects evaluates the constraint's trigger).
    virtual bool HoldsEffectsOf(const ConstraintMkII* constraint) const;

    // Value-set forms (multi-value conditions). The option and multi-option
    // kinds define them; the others answer as for a condition they cannot
    // take part in (evaluation 1, rectification false, nothing removed).
    virtual int32_t EvaluateSetCondition(int32_t comparison, const ValSet& values, const ConditionOptions& options);
    virtual bool AttemptToRectifySetCondition(int32_t wanted, int32_t comparison, const SharedPtr<ValSet>& values,
                                              const ConditionOptions& options, const ConstraintMkII* constraint,
                                              bool recordOnly, bool enforce, bool recordAsRectifier,
                                              FeaturePriority& blockingPriority);
    virtual void ApplySetCapabilityRemoval(int32_t comparison, const ValSet& values, const ConstraintMkII* constraint);

    // ---- shared steps --------------------------------------------------------------
    int32_t EvaluateUnspecifiedComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                          const ConditionOptions& options);
    static int32_t InvertComparison(int32_t comparison) noexcept;
    static int32_t InvertTreatmentOfUnspecified(int32_t treatment) noexcept;
    static bool IsUnspecifiedMarker(const AttributeValue* value);
    // The constraint's type (10-13), rollback (50/51), disable behaviour (20-24).
    static int32_t TypeOf(const ConstraintMkII* constraint);
    // Whether the feature takes part in the constraint's target.
    bool ParticipatesInTarget(const ConstraintMkII* constraint) const;

protected:
    FeatureInfo(FeatureInfoKind kind, const SettingIdWithContext& feature, ConstraintEngineMkII& engine);

    // The add-or-remove step: answers whether it counted as a change; the
    // change is posted when `change` is not 0.
    bool AddOrRemove(ConstraintSet& set, const ConstraintMkII* constraint, bool add, int32_t change);
    // The common guard of the RemoveConstraintEffects overrides: false for a
    // null constraint, and, when `onlyWhenTriggerNotMet`, for one whose
    // trigger is neither not met, not met forced nor released.
    // Whether a job-level state's value stands in for this one's: this value
    // is unspecified and the options take the job-level value then.
    bool JobLevelValueStandsIn(const ConditionOptions& options);
    static bool MayRemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet);
    void PostChange(DataModelIds::FeatureChangeEnum change);
    // Fills the feature-level UI state from a set of constraints.
    SharedPtr<InterpretedState> BuildInterpretedState(const ConstraintSet& constraints);

private:
    enum CacheSlot { E_CONSTRAINTS_ALLOWED, E_SUPPORTED, E_REQUIRED, E_USER_DEFINABLE, E_IMMUTABLE, E_STATE_ONLY };
    bool CachedAnswer(CacheSlot slot);
    bool Known(TriState own, CacheSlot slot) { return own != E_UNKNOWN ? own == E_YES : CachedAnswer(slot); }
    FeatureInfo* FindContextFeatureInfo();
    // IsEnclosingContextSpecified's walk up the chain of enclosing states.
    bool FindWhetherEnclosingContextSpecified();
    // GetPriority's work for an empty priority.
    void TakeNaturalPriority();
    TriState& Slot(CacheSlot slot) noexcept;
    void ComputeNaturalPriority();

    FeatureInfoKind m_kind;
    FeatureIdWithContext m_feature;
    ConstraintEngineMkII* m_engine;
    TriState m_constraintsAllowed = E_UNKNOWN;
    TriState m_supported = E_UNKNOWN;
    TriState m_required = E_UNKNOWN;
    TriState m_userDefinable = E_UNKNOWN;
    TriState m_immutable = E_UNKNOWN;
    TriState m_stateOnly = E_UNKNOWN;
    TriState m_currentValueSpecified = E_UNKNOWN;
    TriState m_contextBoundary = E_UNKNOWN;
    SharedPtr<AttributeValue> m_currentValue;
    SharedPtr<AttributeValue> m_previousValue;
    SharedPtr<AttributeValue> m_defaultValue;
    SharedPtr<AttributeValue> m_supplementalDefaultValue;
    static constexpr size_t kFirstParticipatingRoom = 8;
    ParticipatingConstraints m_participatingConstraints;
    // Those whose trigger refers to this feature, found on first use.
    std::vector<ConstraintMkII*, PooledAllocator<ConstraintMkII*>> m_triggerOf;
    // HostSaysFeatureRequired's last answer and the stamp it holds at.
    CapabilitiesStamp m_requiredReadAt;
    bool m_bRequiredRead = false;
    bool m_bRequiredAnswer = false;
    bool m_bTriggerOfKnown = false;
    // Ascending, each once (a feature's constraints have few priorities).
    ConstraintPriorities m_constraintPriorities;
    ConstraintSet m_disabledBy;
    ConstraintSet m_unspecifiedRestrictedBy;
    ConstraintSet m_unspecifiedLightlyRestrictedBy;
    ConstraintSet m_unspecifiedPreferredBy;
    FeaturePriority m_naturalPriority;
    // The natural priority as one number in the same order, for the
    // priorities [class, 3, 5] with at most two numbers of the chain after
    // them (nearly all): the class in the top bit, then each number plus
    // one (none: 0) in 31 and in 32 bits. kNoNaturalKey for any other.
    static constexpr uint64_t kNoNaturalKey = ~uint64_t(0);
    uint64_t m_uNaturalKey = kNoNaturalKey;
    bool m_bNaturalPriorityKnown = false;
    FeaturePriority m_priority;
    bool m_changedInCycle = false;
    bool m_bRunningConstraints = false;
    TriState m_listItemTemplateState = E_UNKNOWN;
    SharedPtr<FeatureInfo> m_listItemTemplate;
    bool m_bContextFeatureInfoKnown = false;
    SharedPtr<FeatureInfo> m_contextFeatureInfo;
    SharedPtr<FeatureInfo> m_jobLevelFeatureInfo;

    static std::atomic<uint64_t> s_capabilityEpoch;
    // The shared executability answers and the epoch they hold for, plus
    // one (0: none).
    uint64_t m_uSharedAnswersEpoch = 0;
    std::vector<SharedExecutableAnswer, PooledAllocator<SharedExecutableAnswer>> m_sharedAnswers;
    DependentFeatures m_dependentFeatures;
    ConstraintSet m_rectifiedBy;

protected:
    // For the kinds: direct access to the current-value cache flag.
    void ForgetCurrentValueSpecified(bool specified) noexcept { m_currentValueSpecified = specified ? E_YES : E_NO; }
};
