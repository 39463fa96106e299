#pragma once
// ConstraintEngineMkII: the rule engine of one data model.
//
// Rule sets, the XML constraint reader and the context-based restrictions
// hand it definitions through IConstraintsIntegratorMkII while the data
// sources integrate. Initialize specialises every definition (after the
// registered removals were applied) into ConstraintMkII objects, one per
// combination of the feature contexts that its conditions represent, and
// hands each to the per-feature states of the features it involves. The
// host's scheduling state then runs them as features change.
//
// Natural numbers rank features among each other: the host's priority
// features get 11, 12, ... in list order, every other feature the next
// number when a state first asks for it.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ConditionOptions;
class ConstrainableFeature;
class ConstraintMkII;
class ConstraintMkIIDefinition;
class IConstraintMsgGenerator;
class IConstraintMsgRequest;

// Orders shared definitions and constraints by id.
struct DefinitionIdLess {
    bool operator()(const SharedPtr<ConstraintMkIIDefinition>& a, const SharedPtr<ConstraintMkIIDefinition>& b) const;
};
struct ConstraintSharedIdLess {
    bool operator()(const SharedPtr<ConstraintMkII>& a, const SharedPtr<ConstraintMkII>& b) const;
};
struct SharedFeatureIdWithContextLess {
    bool operator()(const SharedPtr<FeatureIdWithContext>& a, const SharedPtr<FeatureIdWithContext>& b) const
    {
        return a->LessThan(*b);
    }
};

class ConstraintEngineMkII : public IConstraintsIntegratorMkII {
public:
    // The definitions in the order of their ids, each once (most arrive in
    // that order: they take rising ids as they are made).
    using DefinitionSet = std::vector<SharedPtr<ConstraintMkIIDefinition>>;
    // The specialised constraints in the order of their ids, each once
    // (they take rising ids as they are made, so they arrive in that order).
    using ConstraintSetById = std::vector<SharedPtr<ConstraintMkII>>;

    explicit ConstraintEngineMkII(const SharedPtr<IConstraintEngineMkIIHost>& host);
    ~ConstraintEngineMkII() override;
    ConstraintEngineMkII(const ConstraintEngineMkII&) = delete;
    ConstraintEngineMkII& operator=(const ConstraintEngineMkII&) = delete;

    // IConstraintsIntegratorMkII
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override;
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& removal) override;
    void AddConstraintDefinitions(ConstraintDefinitionHandOver* batch, size_t count) override;
    // The copies go straight into the engine's lists (no batch between).
    void AddConstraintDefinitionCopies(const ConstraintDefinitionHandOver* patterns, size_t count) override;
    void RegisterSetting(const SharedPtr<SettingIdWithContext>& setting) override;

    SharedPtr<SettingIdWithContext> FindRegisteredSetting(uint32_t key) const;
    void Dump() const {}

    // Hands the host the engine, initialises the definitions, applies the
    // removals and specialises what remains. Once only.
    void Initialize();
    bool IsInitialized() const noexcept { return m_bInitialized; }
    // How long Initialize took: the definitions' own initialisation (their
    // features interned, the removals applied) and the specialisation of
    // what remains (nanoseconds; for benches and diagnostics).
    struct InitializeTimes {
        uint64_t definitions = 0;
        uint64_t specialisation = 0;
    };
    const InitializeTimes& GetInitializeTimes() const noexcept { return m_initializeTimes; }

    SharedPtr<IStateInfoManager> GetStateInfoManager();
    IConstraintEngineMkIIHost& GetHost() const { return *m_pHost; }

    // Specialises one definition into constraints: one per repetition of the
    // odometer over its represented features; with a list state, only the
    // repetitions that reach an item from `from` on. The definition's
    // AddConstraints and AddMissingListOfCollectionsConstraints come here.
    void SpecialiseDefinition(ConstraintMkIIDefinition& definition, FeatureInfo* listState = nullptr,
                              int32_t from = 0);
    void AddSpecialisedConstraint(const SharedPtr<ConstraintMkII>& constraint);
    // The same, taking the pointer over.
    void AddSpecialisedConstraint(SharedPtr<ConstraintMkII>&& constraint);
    // The state vectors of the repetitions: counts [1, 3, 2] give three (a
    // shorter entry repeats its last state), [2, 3] none, no entry one empty.
    static std::vector<FeatureInfoVector> GetSpecialisationStateVectors(const ConstraintMkIIDefinition& definition);

    int32_t GetFeatureNaturalNumber(const SettingIdWithContext& feature) const;
    // The same for the key made of `count` comparison keys from `keys` (a
    // run of another key's entries), without making that key; 0 when unknown.
    int32_t GetFeatureNaturalNumber(const uint64_t* keys, uint32_t count) const;
    int32_t AssignFeatureNaturalNumber(const SettingIdWithContext& feature);
    // Numbers the features in their order from the next number on (a
    // feature numbered before keeps its number). The first list an engine
    // is given takes the numbers the thread made for an equal list before,
    // shared with the engines that took them, instead of a map of its own.
    void RegisterPriorityFeatures(const std::vector<FeatureIdWithContext>& features);

    void UpdateListOfCollectionsConstraints(const SharedPtr<FeatureInfo>& state);

    // While the definitions are specialised at initialisation, the states a
    // constrainable feature represents are looked up once per distinct
    // feature: null outside that phase. One entry per (interned) feature
    // object; an entry serves only a feature equal to the one it was made
    // for, whose value it keeps (what ConstrainableFeature's equality reads:
    // the feature, include or exclude, and the context set, held). A feature
    // inside a list of collections also keeps the host's answer of the
    // feature's contexts that its item states came from and the host's count
    // of registry removals: the entry serves only while the host answers the
    // same and has let go of no state. Its states are then in listStates,
    // made anew by every look-up that makes the entry anew and never changed
    // (the entries that refer to them hold them); states holds those of a
    // feature outside lists.
    struct RepresentedStates {
        RepresentedStates() noexcept;
        // Out of line: the memo goes with the phase's loop, which stays lean.
        ~RepresentedStates();
        RepresentedStates(const RepresentedStates&) = delete;
        RepresentedStates& operator=(const RepresentedStates&) = delete;
        DataModelIds::tagFeatureEnum feature = DataModelIds::FEATURE_JOB_LEVEL;
        DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude = DataModelIds::SET_INCLUDE;
        SharedPtr<ContextSet> contexts;
        std::vector<SharedPtr<FeatureInfo>> states;
        SharedPtr<HeldFeatureInfoStates> listStates;
        bool insideList = false;
        std::vector<FeatureIdWithContext> existing;
        uint64_t registryRemovals = 0;
    };
    // The phase's entries, each made for one feature object, which alone
    // keeps where its entry is (with the phase's number: see
    // ConstrainableFeature's look-ups of the phase); nothing else looks an
    // entry up. Entries stay where they are until the memo goes with the
    // phase, made in runs of a block each.
    class RepresentedStatesMemo {
    public:
        // A new entry, as made by its default constructor.
        RepresentedStates& Add()
        {
            if (m_uUsedInLast == kBlockEntries || m_blocks.empty()) {
                m_blocks.push_back(std::make_unique<RepresentedStates[]>(kBlockEntries));
                m_uUsedInLast = 0;
            }
            return m_blocks.back()[m_uUsedInLast++];
        }

    private:
        static constexpr size_t kBlockEntries = 64;
        std::vector<std::unique_ptr<RepresentedStates[]>> m_blocks;
        size_t m_uUsedInLast = 0;
    };
    RepresentedStatesMemo* GetRepresentedStatesMemo() const noexcept { return m_pRepresentedStatesMemo.get(); }
    // The number of the phase the memos belong to, unique in the process; 0
    // outside the phase. An object that keeps a look-up of the phase for
    // itself keeps it with this number, and it serves in this phase only.
    uint64_t GetSpecialisationPhase() const noexcept { return m_uSpecialisationPhase; }
    // Where that number lives, for objects that read it without the engine's class.
    const uint64_t* GetSpecialisationPhasePlace() const noexcept { return &m_uSpecialisationPhase; }
    // In the same phase, the options with a treatment of unspecified that
    // specialisation gave conditions, by the members of the options they
    // started from (ConditionOptions::GetMembersHash, salted with the
    // treatment): conditions of every rule starting from options with the
    // same members share one replacement. An entry keeps the options it
    // replaced for the comparison (ConditionOptions::HasSameMembers).
    struct SpecialisedOptions {
        SharedPtr<ConditionOptions> base;
        SharedPtr<ConditionOptions> options;
    };
    using SpecialisedOptionsMemo = std::unordered_multimap<size_t, SpecialisedOptions>;
    SpecialisedOptionsMemo* GetSpecialisedOptionsMemo() const noexcept { return m_pSpecialisedOptionsMemo.get(); }

    const DefinitionSet& GetDefinitions() const noexcept { return m_definitions; }
    const DefinitionSet& GetRemovals() const noexcept { return m_removals; }
    const ConstraintSetById& GetConstraints() const noexcept { return m_constraints; }
    // The run count of every constraint back to 0.
    void ResetRunCounts();
    // A constraint's first run of a cycle (only those are reset).
    void NoteRun(ConstraintMkII* constraint) { m_ranInCycle.push_back(constraint); }
    // The highest run count of the cycle (only the constraints that ran
    // since the last reset can have one).
    uint32_t GetHighestRunCountInCycle() const;

    // The generator of the constraint-button messages (the context-based
    // restrictions provide one); without one the messages are empty.
    void SetConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>& generator);
    CKString GenerateConstraintMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& requests) const;

private:
    // Adds a definition at its place by id unless one of its id is there.
    static void InsertById(DefinitionSet& set, const SharedPtr<ConstraintMkIIDefinition>& definition);
    // A batch of definitions and removals: whether its definitions are
    // taken (room made for them), and one of them put in its list.
    bool BeginBatch(size_t count);
    void TakeFromBatch(SharedPtr<ConstraintMkIIDefinition>&& definition, bool removal, bool taking);
    void ApplyConstraintRemovals();
    void AddAllConstraints();
    // SpecialiseDefinition for a whole definition while the engine
    // specialises its rules, with the engine's vectors free (a rule that
    // SpecialisePlainPairInPhase takes never comes here).
    void SpecialiseDefinitionInPhase(ConstraintMkIIDefinition& definition);
    // The path for a rule of two plain single-value conditions whose states
    // the phase has looked up, one or none each; false for any other rule.
    bool SpecialisePlainPairInPhase(ConstraintMkIIDefinition& definition);

    SharedPtr<IConstraintEngineMkIIHost> m_pHost;
    SharedPtr<IStateInfoManager> m_pStateInfoManager;
    DefinitionSet m_definitions;
    DefinitionSet m_removals;
    ConstraintSetById m_constraints;
    std::map<uint32_t, SharedPtr<SettingIdWithContext>> m_registeredSettings;
    // A run of comparison keys standing for the key they make, with its
    // hash (NaturalNumberHash::Of), worked out once for the look-ups in
    // both tables of numbers.
    struct KeyRun {
        const uint64_t* keys;
        uint32_t count;
        size_t hash;
    };
    static KeyRun RunOf(const uint64_t* keys, uint32_t count) noexcept;
    static KeyRun RunOf(const SettingIdWithContext& key) noexcept;
    // The keys hashed and compared by their comparison keys, a key and a run
    // of keys alike (equal keys hold equal runs of comparison keys).
    struct NaturalNumberHash {
        using is_transparent = void;
        size_t operator()(const SettingIdWithContext& a) const noexcept
        {
            return Of(a.GetComparisonKeys().data(), a.GetNumberOfEntries());
        }
        size_t operator()(const KeyRun& a) const noexcept { return a.hash; }
        static size_t Of(const uint64_t* keys, uint32_t count) noexcept
        {
            uint64_t h = 0x9E3779B97F4A7C15ull ^ count;
            for (uint32_t i = 0; i < count; ++i) {
                h ^= keys[i] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
                h *= 0xFF51AFD7ED558CCDull;
            }
            return static_cast<size_t>(h ^ (h >> 33));
        }
    };
    struct NaturalNumberEqual {
        using is_transparent = void;
        bool operator()(const SettingIdWithContext& a, const SettingIdWithContext& b) const noexcept
        {
            return Same(a.GetComparisonKeys().data(), a.GetNumberOfEntries(), b.GetComparisonKeys().data(),
                        b.GetNumberOfEntries());
        }
        bool operator()(const SettingIdWithContext& a, const KeyRun& b) const noexcept
        {
            return Same(a.GetComparisonKeys().data(), a.GetNumberOfEntries(), b.keys, b.count);
        }
        bool operator()(const KeyRun& a, const SettingIdWithContext& b) const noexcept
        {
            return Same(a.keys, a.count, b.GetComparisonKeys().data(), b.GetNumberOfEntries());
        }
        static bool Same(const uint64_t* a, uint32_t na, const uint64_t* b, uint32_t nb) noexcept
        {
            return na == nb && (na == 0 || std::memcmp(a, b, na * sizeof(uint64_t)) == 0);
        }
    };
    // Nodes from the thread's block pools (one per feature numbered).
    std::unordered_map<FeatureIdWithContext, int32_t, NaturalNumberHash, NaturalNumberEqual,
                       PooledAllocator<std::pair<const FeatureIdWithContext, int32_t>>>
        m_naturalNumbers;
    // The most entries of a key in m_naturalNumbers (0 while it is empty):
    // a longer run of keys is numbered in neither table when it is longer
    // than the shared list's longest too (PriorityNumbers::longest), and is
    // answered without a look-up.
    uint32_t m_uLongestOwnNumbered = 0;
    // The numbers of the first priority list, made for an equal list on this
    // thread and never changed (null until one is registered); the features
    // numbered later are in m_naturalNumbers.
    struct PriorityNumbers;
    std::shared_ptr<const PriorityNumbers> m_pPriorityNumbers;
    static std::shared_ptr<const PriorityNumbers> PriorityNumbersFor(const std::vector<FeatureIdWithContext>& features);
    int32_t m_iNextNaturalNumber = 11;
    std::map<SharedPtr<FeatureIdWithContext>, int32_t, SharedFeatureIdWithContextLess> m_listOfCollectionsCounts;
    bool m_bInitialized = false;
    SharedPtr<IConstraintMsgGenerator> m_pMsgGenerator;
    std::vector<ConstraintMkII*> m_ranInCycle;
    std::unique_ptr<RepresentedStatesMemo> m_pRepresentedStatesMemo;
    uint64_t m_uSpecialisationPhase = 0;
    std::unique_ptr<SpecialisedOptionsMemo> m_pSpecialisedOptionsMemo;
    InitializeTimes m_initializeTimes;
    // SpecialiseDefinition's vectors, kept for the next definition (a nested
    // call makes vectors of its own): the entries are emptied after every
    // definition, the states after every definition outside the
    // specialisation phase and at the phase's end.
    RepresentedFeatureVector m_specialisationEntries;
    FeatureInfoVector m_specialisationStates;
    bool m_bSpecialisationScratchInUse = false;
};
