#pragma once
// ConstraintMkIIDefinition: one rule as its author wrote it. When the
// trigger condition holds, the target condition must hold, with the given
// options. Rule builders, the context-based restrictions, plug-in code and
// the XML constraint reader build definitions and hand each one, shared, to
// IConstraintsIntegratorMkII::AddConstraintDefinition (or to
// AddConstraintRemoval to cancel an equal definition of another source).
//
// Every definition gets an id from a process-wide counter (atomic: models
// are built on several threads at once, and the engine keeps definitions in
// sets ordered by id).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionEnums.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/LazyDebugText.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintEngineMkII;
class FeatureInfo;
class IConstraintEngineMkIIHost;

class ConstraintMetaData {
public:
    ConstraintMetaData() = default;
    explicit ConstraintMetaData(CKString stackString) : m_sStack(std::move(stackString)) {}
    ConstraintMetaData(const ConstraintMetaData& other) = default;
    ConstraintMetaData& operator=(const ConstraintMetaData& other) = default;
    ~ConstraintMetaData() = default;

    void SetConstraintStackString(const CKString& text) { m_sStack = text; }
    const CKString& GetConstraintStackString() const noexcept { return m_sStack; }

private:
    CKString m_sStack;
};

// The origin of a rule read from XML, asked only when one of its texts is
// first wanted: "Added in <file> - Line: <line>", "ADD_XML_CONSTRAINT( t,
// g );" from the trigger's and the target's descriptions, and the rule's
// XML. One object serves all three texts of a rule and of its copies.
class XmlRuleOrigin : public LazyDebugTexts {
public:
    enum : unsigned { kLocationText = 0, kMacroText = 1, kXmlText = 2 };

    XmlRuleOrigin(const CKString& file, unsigned int line) : m_sFile(file), m_uLine(line) {}

protected:
    // The trigger's and the target's texts.
    virtual std::pair<CKString, CKString> DescribeConditions() const = 0;
    // The rule's XML.
    virtual CKString MakeXml() const = 0;

private:
    friend class ConstraintMkIIDefinition;

    CKString Make(unsigned which) const final;
    // The origin shared, its control block inside it (one allocation).
    static SharedPtr<LazyDebugTexts> Share(std::unique_ptr<XmlRuleOrigin> origin) noexcept;

    CKString m_sFile;
    unsigned int m_uLine;
    SharedPtrEmbeddedBlock m_oHandleBlock;
};

class ConstraintMkIIDefinition {
public:
    ConstraintMkIIDefinition();
    // Note the order: trigger first, target second. The options are copied.
    ConstraintMkIIDefinition(const Condition& trigger, const Condition& target, const ConstraintMkIIOptions& options);
    // The same sharing the options and the metadata given (both must be
    // set): the patterns of one rule read, which are never handed to an
    // engine themselves, share one object per distinct options.
    ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                             const SharedPtr<ConstraintMkIIOptions>& options,
                             const SharedPtr<ConstraintMetaData>& metaData);
    // The same with the origin texts of one recipe, as SetXmlDebugOrigin
    // sets them.
    ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                             const SharedPtr<ConstraintMkIIOptions>& options,
                             const SharedPtr<ConstraintMetaData>& metaData, std::unique_ptr<XmlRuleOrigin> origin);
    // A pattern of one rule read (as the constructor above, the XML flag
    // set unless it is a removal), held by a SharedPtr whose control block
    // is the definition's own: a pattern is never handed to an engine, so
    // the room CopyForAnotherEngine uses for its copies is free.
    static SharedPtr<ConstraintMkIIDefinition> MakePattern(const Condition& trigger, const Condition& target,
                                                           const SharedPtr<ConstraintMkIIOptions>& options,
                                                           const SharedPtr<ConstraintMetaData>& metaData,
                                                           std::unique_ptr<XmlRuleOrigin> origin, bool isXml);
    // Shares conditions, options and metadata; a new id; the XML debug
    // output string starts empty.
    ConstraintMkIIDefinition(const ConstraintMkIIDefinition& other);
    // Shares conditions, options and metadata, copies the location and macro
    // strings; keeps its own id, XML flag, XML debug string and cache.
    ConstraintMkIIDefinition& operator=(const ConstraintMkIIDefinition& other);
    ~ConstraintMkIIDefinition();

    // Objects come from the calling thread's fixed-block pool.
    KOVRA_DATAMODEL_POOLED(ConstraintMkIIDefinition, E_POOL_CONSTRAINT_MK_II_DEFINITION)

    const IConditionMkII& GetTriggerCondition() const { return *m_oTrigger.GetICondition(); }
    const IConditionMkII& GetTargetCondition() const { return *m_oTarget.GetICondition(); }
    const Condition& GetTrigger() const noexcept { return m_oTrigger; }
    const Condition& GetTarget() const noexcept { return m_oTarget; }
    const ConstraintMkIIOptions& GetConstraintOptions() const { return *m_pOptions; }
    // The shared options object (a copy of the definition shares it, and so
    // does a copy for another engine until it takes options of its own).
    const SharedPtr<ConstraintMkIIOptions>& GetSharedConstraintOptions() const noexcept { return m_pOptions; }
    // The options to change: a copy for another engine first takes a copy of
    // its pattern's of its own, so the change reaches neither the pattern
    // nor the pattern's other copies. The definition must have options.
    ConstraintMkIIOptions& GetOwnConstraintOptions();
    DataModelIds::ObserverPriorityEnum GetPriority() const;
    uint32_t GetConstraintDefinitionId() const noexcept { return m_uId; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const noexcept { return m_pEngine; }

    bool GetIsXmlConstraint() const noexcept { return m_bIsXml; }
    void SetIsXmlConstraint() noexcept
    {
        m_bIsXml = true;
        m_bMembersWritten = true;
    }
    const SharedPtr<ConstraintMetaData>& GetConstraintMetaData() const noexcept { return m_pMetaData; }
    void SetConstraintMetaData(const SharedPtr<ConstraintMetaData>& metaData)
    {
        m_pMetaData = metaData;
        m_bMembersWritten = true;
    }

    // The origin texts; those set as recipes are made when first asked for.
    const CKString& GetDebugOriginLocationString() const { return m_oTexts.Get(LazyDebugTextSet::kLocation); }
    void SetDebugOriginLocationString(const CKString& text) { SetText(LazyDebugTextSet::kLocation, text); }
    const CKString& GetDebugOriginMacroString() const { return m_oTexts.Get(LazyDebugTextSet::kMacro); }
    void SetDebugOriginMacroString(const CKString& text) { SetText(LazyDebugTextSet::kMacro, text); }
    const CKString& GetXmlDebugOutputString() const { return m_oTexts.Get(LazyDebugTextSet::kXml); }
    void SetXmlDebugOutputString(const CKString& text) { SetText(LazyDebugTextSet::kXml, text); }
    // The texts as they stand (made or not), to share with a constraint.
    const LazyDebugTextSet& GetDebugTexts() const noexcept { return m_oTexts; }
    // "Added in <file> - Line: <line>"; "ADD_CONSTRAINT( t, g );", or with an
    // XML string "ADD_XML_CONSTRAINT( t, g );" and the XML string kept.
    void SetDebugOriginStrings(const char16_t* file, unsigned int line, const char16_t* triggerText,
                               const char16_t* targetText, const CKString& xml);
    // The same texts for a rule read from XML, made when first asked for:
    // `describe` gives the trigger's and the target's texts, `xml` the
    // rule's XML (never empty).
    void SetXmlDebugOriginStrings(const CKString& file, unsigned int line,
                                  std::function<std::pair<CKString, CKString>()> describe,
                                  std::function<CKString()> xml);
    // The same texts from one recipe (taken over; shared by the copies).
    void SetXmlDebugOrigin(std::unique_ptr<XmlRuleOrigin> origin);
    // The XML debug output string as lines (nothing is written).
    std::vector<CKString> OutputXmlDebugString() const;
    void Dump(bool) const {}

    // By id.
    bool operator<(const ConstraintMkIIDefinition& other) const noexcept { return m_uId < other.m_uId; }
    // The same object only.
    bool operator==(const ConstraintMkIIDefinition& other) const noexcept { return this == &other; }
    // Equal triggers, equal targets and equal options (priority ignored).
    bool Equals(const ConstraintMkIIDefinition& other) const;

    // The trigger's represented features, then the target's.
    void GetRepresentedFeatures(RepresentedFeatureVector& features) const;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const;
    // 0 trigger, 1 target only, 2 neither.
    DataModelIds::FeatureParticipationInConstraintEnum DoesFeatureParticipate(
        const FeatureIdWithContext& feature) const;

    // A definition of the same rule for another engine, as if its source had
    // written it again: a new id, fresh unspecialised conditions of the same
    // patterns, equal options, the same metadata, debug texts and XML flag.
    // The options are this definition's own object, shared until the copy
    // changes them (initialisation's normalisation, GetOwnConstraintOptions),
    // which takes a copy of its own first. This definition is only read (it
    // may be a pattern that is never handed to an engine itself).
    //
    // A pattern that keeps spare copies (MakePattern's, KeepSpareCopies)
    // keeps one: a copy of it (from its second on: many patterns are copied
    // once only) that its engine's ReleaseAll lets go of while nothing else
    // holds it or its conditions (both plain single-value ones, without
    // states) is made over into the state a fresh copy starts in, the
    // engine's bindings and changes dropped, and kept by the pattern; the
    // pattern's next copy is that one, with a new id. Such a pattern is not
    // changed once a copy of it is made (MakePattern's are a kept rule
    // set's). The spare goes with the pattern (or DropSpareCopy).
    SharedPtr<ConstraintMkIIDefinition> CopyForAnotherEngine() const
    {
        // The spare, taken in line (only a pattern copied before has one):
        // a further model of a product takes one of each of its rules.
        if (m_uSpareRole == kKeepsSparesCopied && m_pKeeper && m_pKeeper->spare) {
            // Made over when its engine let go of it.
            SharedPtr<ConstraintMkIIDefinition> spare = std::move(m_pKeeper->spare);
            spare->m_uId = TakeNextId();
            return spare;
        }
        return MakeCopyForAnotherEngine();
    }
    // Makes this definition a pattern that keeps a spare copy (see above):
    // for a pattern that a cache of one thread keeps and hands copies of
    // (the spare and the pattern's parts are used on that thread only), and
    // that it does not change. Nothing for a copy of a pattern that keeps
    // them.
    void KeepSpareCopies() noexcept
    {
        if (m_uSpareRole == kNoSpares)
            m_uSpareRole = kKeepsSpares;
    }
    // Lets go of the spare copy a pattern keeps (nothing for other
    // definitions): its storage is the calling thread's.
    void DropSpareCopy() noexcept;
    // Whether this pattern keeps a spare copy now (diagnostics and tests).
    bool HoldsSpareCopy() const noexcept;
    // Empties an engine's list of definitions, last first, with each
    // definition's destruction inlined here (nothing observes their order).
    static void ReleaseAll(std::vector<SharedPtr<ConstraintMkIIDefinition>>& definitions) noexcept;

    // Records the engine, initialises trigger then target with the options'
    // priority, then normalises.
    void Initialize(ConstraintEngineMkII* engine);
    // Initialize(&engine) for each of an engine's definitions in turn.
    static void InitializeAll(const std::vector<SharedPtr<ConstraintMkIIDefinition>>& definitions,
                              ConstraintEngineMkII& engine);
    // A disable-condition target without a disable behaviour gets
    // DBE_DISABLE_CONTROLS (in options of its own, for a copy for another
    // engine).
    void NormalizeConstraintDefinition();
    // For the state of a list-of-collections feature: whether the trigger's
    // or else the target's DoesContextParticipate holds (cached per feature).
    bool IsListOfCollectionsFeatureInvolved(const FeatureIdWithContext& listFeature);

    // Specialisation (the engine's odometer over the represented features):
    // one constraint per combination of contexts; the list form only adds
    // the constraints of list items from `from` on.
    void AddConstraints();
    void AddMissingListOfCollectionsConstraints(FeatureInfo& listState, int32_t from);

    // The next id the counter hands out (diagnostics and tests).
    static uint32_t PeekNextConstraintDefinitionId() noexcept { return s_uiNextConstraintDefinitionId.load(); }

private:
    // The spare copy of a pattern, shared by the pattern and its copies (a
    // copy goes back to it). `pattern` is cleared when the pattern goes.
    struct SpareCopyKeeper {
        KOVRA_POOLED_ALLOCATION
        const ConstraintMkIIDefinition* pattern = nullptr;
        SharedPtr<ConstraintMkIIDefinition> spare;
        SharedPtrEmbeddedBlock block;
    };
    // What a definition is to the spare copies: neither a pattern that
    // keeps them nor a copy of one; a copy of one (m_pKeeper is its
    // pattern's keeper); such a pattern not copied yet, or copied (m_pKeeper
    // its own, made at its second copy).
    enum SpareRole : uint8_t { kNoSpares = 0, kSpareCopy = 1, kKeepsSpares = 2, kKeepsSparesCopied = 3 };
    // Initialize with the engine's host (null for no engine).
    void InitializeWith(ConstraintEngineMkII* engine, IConstraintEngineMkIIHost* host);
    // CopyForAnotherEngine without a spare to take: a new copy.
    SharedPtr<ConstraintMkIIDefinition> MakeCopyForAnotherEngine() const;
    // Its part for a pattern that keeps spare copies: a new copy (not the
    // first) put under the pattern's keeper, made now when there is none.
    void JoinKeeper(ConstraintMkIIDefinition& copy) const;
    // Makes this copy what a fresh copy of `pattern` would be, but for its
    // id (the engine's bindings dropped). False when its conditions and the
    // pattern's are not all plain single-value ones, or its are held
    // elsewhere (nothing is changed then), or a pattern's condition has had
    // no copy made (the copy is then only fit to be destroyed).
    bool MakeOverAsCopyOf(const ConstraintMkIIDefinition& pattern) noexcept;
    // The keeper goes: a pattern's with its spare copy (the pattern goes),
    // a copy's reference only.
    void ReleaseSpareCopyKeeper() noexcept
    {
        if (m_uSpareRole != kNoSpares && m_pKeeper) [[unlikely]]
            LetGoOfKeeper();
    }
    void LetGoOfKeeper() noexcept;

    // CopyForAnotherEngine's copy of `pattern`.
    struct EngineCopy {};
    ConstraintMkIIDefinition(const ConstraintMkIIDefinition& pattern, EngineCopy);
    ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                             const SharedPtr<ConstraintMkIIOptions>& options,
                             const SharedPtr<ConstraintMetaData>& metaData, const SharedPtr<LazyDebugTexts>& texts);

    static uint32_t TakeNextId() noexcept { return s_uiNextConstraintDefinitionId.fetch_add(1); }
    void SetText(unsigned which, const CKString& text)
    {
        m_oTexts.Set(which, text);
        m_bMembersWritten = true;
    }

    static std::atomic<uint32_t> s_uiNextConstraintDefinitionId;

    // ReleaseAll destroys the members of a definition one by one
    // (RuleTeardown.cpp): a member with a destructor added here is
    // destroyed there too.
    ConstraintEngineMkII* m_pEngine = nullptr;
    Condition m_oTrigger;
    Condition m_oTarget;
    SharedPtr<ConstraintMkIIOptions> m_pOptions;
    SharedPtr<ConstraintMetaData> m_pMetaData;
    LazyDebugTextSet m_oTexts;
    bool m_bIsXml = false;
    // False while m_pOptions is the pattern's of a copy for another engine:
    // a change then takes a copy first.
    bool m_bOwnOptions = true;
    // SpareRole.
    mutable uint8_t m_uSpareRole = kNoSpares;
    // Set by every write of a member beside the engine after construction
    // (options, metadata, texts, XML flag, conditions, involvement cache): a
    // copy made over (MakeOverAsCopyOf) takes its members back from its
    // pattern only then, its engine alone otherwise.
    bool m_bMembersWritten = false;
    uint32_t m_uId;
    // IsListOfCollectionsFeatureInvolved's answers, made at its first call
    // (most rules are never asked).
    std::unique_ptr<std::map<FeatureIdWithContext, bool>> m_pInvolvementCache;
    mutable SharedPtr<SpareCopyKeeper> m_pKeeper;
    // The control block of CopyForAnotherEngine's SharedPtr (every model
    // is handed a copy of each rule).
    SharedPtrEmbeddedBlock m_oHandleBlock;
};
