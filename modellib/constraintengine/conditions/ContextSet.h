#pragma once
// ContextSet: the contexts in which a rule's feature applies, and the
// fifty-two named sets the rule sets use. ConstrainableFeature: a feature
// with a context set and whether the set lists the contexts included or
// excluded.
//
// A context is the key of the collection a feature lives in; the job level
// is the empty key. Named sets are built on their first use in a thread and
// kept in that thread's storage (one slot each, keys 0 to 51); later calls
// in the same thread return the same object.

#include <vector>

#include "modellib/constraintengine/conditions/ConditionEnums.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintEngineMkII;
class FeatureInfo;
class ContextSet;
struct HeldFeatureInfoStates;

class ContextSetIterator {
public:
    explicit ContextSetIterator(const ContextSet& set) : m_pSet(&set) {}
    bool IsAtEnd() const noexcept;
    bool MoreItems() const noexcept { return !IsAtEnd(); }
    // The current context, then advances; ExceptionIteratorOutOfBounds at the end.
    const SharedPtr<const FeatureIdWithContext>& GetItemThenIncrement();

private:
    const ContextSet* m_pSet;
    size_t m_uPosition = 0;
};

class ContextSet {
public:
    using ContextPtr = SharedPtr<const FeatureIdWithContext>;

    ContextSet() = default;
    ContextSet(const ContextSet& other) = default;
    ContextSet& operator=(const ContextSet& other) = default;
    ~ContextSet() = default;

    void Add(const FeatureIdWithContext& context);
    void Add(const ContextPtr& context);
    void Add(const ContextSet& other);
    // This set's contexts followed by the other's.
    ContextSet operator|(const ContextSet& other) const;
    // Removes the first context equal to the argument.
    void Erase(const FeatureIdWithContext& context);
    void Clear() noexcept;
    unsigned int GetSize() const noexcept { return static_cast<unsigned int>(m_aContexts.size()); }
    bool HasWildcards() const noexcept { return m_bWildcards; }
    const std::vector<ContextPtr>& GetContexts() const noexcept { return m_aContexts; }
    ContextSetIterator GetIterator() const { return ContextSetIterator(*this); }
    // List-item ids of the argument are ignored; wildcards (in the set or in
    // the argument) compare with the wildcard rule.
    bool Contains(const FeatureIdWithContext& context) const;

    bool operator==(const ContextSet& other) const;
    bool operator!=(const ContextSet& other) const { return !(*this == other); }
    bool operator<(const ContextSet& other) const;

    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

    // ---- the named sets (slot keys in this order, 0 to 51) ----
    static const ContextSet& Job();
    static const ContextSet& FrontCover();
    static const ContextSet& BackCover();
    static const ContextSet& AnyCover();
    static const ContextSet& AnyInsert();
    static const ContextSet& AnyException();
    static const ContextSet& AnyUIException();
    static const ContextSet& JobEffectiveMediaCol();
    static const ContextSet& FrontCoverEffectiveMediaCol();
    static const ContextSet& BackCoverEffectiveMediaCol();
    static const ContextSet& AnyCoverMediaCol();
    static const ContextSet& AnyCoverEffectiveMediaCol();
    static const ContextSet& AnyInsertMediaCol();
    static const ContextSet& AnyInsertEffectiveMediaCol();
    static const ContextSet& AnyExceptionEffectiveMediaCol();
    static const ContextSet& AnyJobSpecialPagePadPrinting();
    static const ContextSet& AnyJobSpecialPagePadPrintingEffectiveMediaCol();
    static const ContextSet& AnyJobOrSpecialPage();
    static const ContextSet& AnySpecialPage();
    static const ContextSet& AnyJobOrUISpecialPage();
    static const ContextSet& AnyJobOrSpecialPageMediaCol();
    static const ContextSet& AnyJobOrSpecialPageEffectiveMediaCol();
    static const ContextSet& AnyJobOrInsertOrExceptionEffectiveMediaCol();
    static const ContextSet& AnySpecialPageEffectiveMediaCol();
    static const ContextSet& AnySpecialPageMediaCol();
    static const ContextSet& AnyJobOrCoverOrException();
    static const ContextSet& AnyJobOrCoverOrExceptionEffectiveMediaCol();
    static const ContextSet& AnyJobOrException();
    static const ContextSet& AnyJobOrUIException();
    static const ContextSet& AnyJobOrCover();
    static const ContextSet& AnyJobOrCoverMediaCol();
    static const ContextSet& AnyJobOrCoverEffectiveMediaCol();
    static const ContextSet& AnyEditableMediaColParent();
    static const ContextSet& AnyEditableMediaColParentExceptInputTraysCol();
    static const ContextSet& AnyEditableMediaCol();
    static const ContextSet& AnyEditableEffectiveCol();
    static const ContextSet& AnyEditableEffectiveMediaCol();
    static const ContextSet& AnyEditableMediaColParentExceptJob();
    static const ContextSet& AnyEditableMediaColExceptJob();
    static const ContextSet& AnyEditableEffectiveMediaColExceptJob();
    static const ContextSet& AnyInputTrayMediaCol();
    static const ContextSet& AnyInputTrayEffectiveMediaCol();
    static const ContextSet& AnyColorAdjustmentsCol();
    static const ContextSet& AnyAdjustCustomColorCol();
    static const ContextSet& AnyJobOrExceptionMediaCol();
    static const ContextSet& AnyJobOrExceptionEffectiveMediaCol();
    static const ContextSet& AnyHighlightMapCustomCol();
    static const ContextSet& AnyHighlightMapCustomUICol();
    static const ContextSet& AnyHighlightMapSrgbCol();
    static const ContextSet& AnyHighlightMapHsvCol();
    static const ContextSet& AnyJobSpecialPagePadPrintingMediaCol();
    static const ContextSet& AnySpecialPagePadPrintingMediaColExceptJob();

    static constexpr int kNumberOfNamedSets = 52;
    // The named set of a slot key (0 to 51); ExceptionIndexOutOfBounds otherwise.
    static const ContextSet& GetNamedSet(int key);
    // The named set's name ("AnyCover").
    static const char* GetNamedSetName(int key);

private:
    std::vector<ContextPtr> m_aContexts;
    bool m_bWildcards = false;
};

// The keys of the per-feature states a constrainable feature stands for,
// one per context of its set in the set's order: the context's key with the
// feature pushed, and inside a list of collections with the item ids of the
// parent lists (ConstrainableFeature::CollectRepresentedFeatures). Made once
// for a value and shared by the feature's copies: the engines' interned
// copies of a rule pattern's feature share the pattern's, so that every
// later model's look-up starts from the keys made for the first.
struct ConstrainableFeatureKeys {
    struct Key {
        FeatureIdWithContext key;
        // The context lies inside a list of collections.
        bool insideList = false;
    };
    std::vector<Key> keys;
    // The value they were made for: its set and the set's size then, and
    // its feature; the set is null before they are made.
    const ContextSet* contexts = nullptr;
    size_t count = 0;
    DataModelIds::tagFeatureEnum feature = DataModelIds::FEATURE_JOB_LEVEL;
    SharedPtrEmbeddedBlock block;
};

class ConstrainableFeature {
public:
    // Every condition holds one and every engine interns its own copies:
    // from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    // Feature 2, an empty context set, 28001.
    ConstrainableFeature();
    // The feature at job level (one context: the job-level key), 28001.
    ConstrainableFeature(DataModelIds::tagFeatureEnum feature);
    ConstrainableFeature(const FeatureId& feature);
    // The key's feature in the key's own context, 28001.
    explicit ConstrainableFeature(const FeatureIdWithContext& feature);
    // The feature in one context, a copy of the given key, 28001.
    ConstrainableFeature(const FeatureId& feature, const FeatureIdWithContext& context);
    ConstrainableFeature(const FeatureId& feature, const ContextSet& contexts,
                         DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude);
    ConstrainableFeature(const FeatureId& feature, const SharedPtr<ContextSet>& contexts,
                         DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude);
    ConstrainableFeature(const ConstrainableFeature& other);
    ConstrainableFeature& operator=(const ConstrainableFeature& other);
    ~ConstrainableFeature();

    const FeatureId& GetFeatureId() const noexcept { return m_oFeature; }
    const SharedPtr<ContextSet>& GetContextSet() const noexcept { return m_pContexts; }
    DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const noexcept { return m_eIncludeOrExclude; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const noexcept { return m_pEngine; }

    unsigned int GetNumberOfContexts() const noexcept;
    ContextSetIterator GetContextSetIterator() const;
    // The key names this feature in a context the set includes (or, for
    // 28002, does not list).
    bool IsRepresented(const FeatureIdWithContext& feature) const;
    // For 28002 always; for 28001 some context starts with the key.
    bool IsContextInvolved(const FeatureIdWithContext& context) const;
    // Appends the per-feature states this feature stands for, context by
    // context (list-of-collections contexts: the template, then every
    // existing item the engine's host knows).
    void GetAllRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& states) const;
    // GetAllRepresentedFeatures once FindMemoisedStates has answered null.
    // With share, while the engine initialises, states outside lists of
    // collections stay in the memo's entry alone and come back as its
    // states (states is left as it was); so do states inside lists when the
    // caller gives `held`, which then holds them (a later look-up that
    // finds other items makes new ones, and these stay as they are).
    // Otherwise they are appended to states and null comes back.
    const std::vector<SharedPtr<FeatureInfo>>* CollectRepresentedFeatures(
        std::vector<SharedPtr<FeatureInfo>>& states, bool share,
        SharedPtr<HeldFeatureInfoStates>* held = nullptr) const;
    // The states the engine's initialisation already looked up for this
    // feature; null outside initialisation or before the first look-up.
    const std::vector<SharedPtr<FeatureInfo>>* FindMemoisedStates() const;
    // The answer FindMemoisedStates gave this object before in the engine's
    // current phase; null when it has none (ask FindMemoisedStates).
    const std::vector<SharedPtr<FeatureInfo>>* PhaseAnswer() const noexcept
    {
        const uint64_t phase = m_pPhase ? *m_pPhase : 0;
        return phase != 0 && m_lookUps.statesPhase == phase
                   ? static_cast<const std::vector<SharedPtr<FeatureInfo>>*>(m_lookUps.answer)
                   : nullptr;
    }
    void Initialize(ConstraintEngineMkII* engine) noexcept;
    // Gives this object the holder of its keys (ConstrainableFeatureKeys)
    // unless it has one: its later copies share it. The value is unchanged.
    void ShareRepresentedKeys() const
    {
        if (!m_pKeys)
            MakeRepresentedKeysHolder();
    }
    // The host's IsNonStatusFeature of the feature; while the engine this
    // feature was initialised for specialises its rules, asked once (the
    // answer of the phase read in place, the question out of line).
    bool IsNonStatusFeatureFor(ConstraintEngineMkII& engine) const
    {
        if (m_pEngine == &engine && m_lookUps.statusPhase != 0 && m_lookUps.statusPhase == *m_pPhase)
            return m_lookUps.nonStatus;
        return AskNonStatusFeature(engine);
    }

    bool operator==(const ConstrainableFeature& other) const;
    bool operator!=(const ConstrainableFeature& other) const { return !(*this == other); }
    bool operator<(const ConstrainableFeature& other) const;

    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

private:
    bool AskNonStatusFeature(ConstraintEngineMkII& engine) const;
    // The keys of the feature's contexts, made into the shared holder the
    // first time (a holder made for this object when it has none).
    const SharedPtr<ConstrainableFeatureKeys>& GetRepresentedKeys() const;
    void MakeRepresentedKeysHolder() const;
    // The entry of the represented states' memo this object made in its
    // engine's current phase, else null.
    const void* EntryOfPhase() const noexcept;

    FeatureId m_oFeature;
    SharedPtr<ContextSet> m_pContexts;
    DataModelIds::tagSetIncludeOrExcludeEnum m_eIncludeOrExclude;
    ConstraintEngineMkII* m_pEngine = nullptr;
    // The engine's specialisation phase number (GetSpecialisationPhasePlace),
    // null without an engine.
    const uint64_t* m_pPhase = nullptr;
    // The keys of the value's states, shared with the copies (see
    // ConstrainableFeatureKeys); an assignment takes the other's with its value.
    mutable SharedPtr<ConstrainableFeatureKeys> m_pKeys;
    // What this object looked up in its engine's specialisation phase
    // (ConstraintEngineMkII::GetSpecialisationPhase): its entry of the
    // represented states' memo and the status answer. Never copied: a copy
    // or an assigned object looks up anew.
    struct PhaseLookUps {
        uint64_t statesPhase = 0;
        const void* states = nullptr;
        // The answer the entry gave: it holds for the rest of the phase (an
        // entry outside lists of collections is never made anew, and this
        // object never changes but by an assignment, which forgets it).
        const void* answer = nullptr;
        uint64_t statusPhase = 0;
        bool nonStatus = false;
        PhaseLookUps() noexcept = default;
        PhaseLookUps(const PhaseLookUps&) noexcept {}
        PhaseLookUps& operator=(const PhaseLookUps&) noexcept
        {
            *this = PhaseLookUps();
            return *this;
        }
        PhaseLookUps& operator=(PhaseLookUps&&) noexcept = default;
    };
    mutable PhaseLookUps m_lookUps;
};
