/*
 * Holds one constraint rule as a trigger condition, a target condition, shared options, metadata
 * and debug texts, and carries it from shared pattern to working engine rule. MakePattern builds a
 * pattern, MakeCopyForAnotherEngine gives an engine its own copy with fresh conditions, Initialize
 * binds that copy to the engine, and AddConstraints then asks the engine to specialise it. Options
 * stay shared between copies until one must change them, which goes through
 * GetOwnConstraintOptions. Debug texts for XML rules come from an XmlRuleOrigin that makes them on
 * request. A pattern copied repeatedly also shares a keeper with its later copies, through which
 * one spare copy can be held.
 */
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"

#include <typeinfo>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "toolbox/core/KovraUtilities.h"

// Ids start at 1. The constructors below take a new one, copying included, so an id names an
// object and not its content.
std::atomic<uint32_t> ConstraintMkIIDefinition::s_uiNextConstraintDefinitionId{1};

// Leaves the options null. GetPriority copes with that, and InitializeWith creates default options
// before it needs them.
ConstraintMkIIDefinition::ConstraintMkIIDefinition() : m_uId(TakeNextId()) {}

// The options are copied into a new object here, so later changes to the caller's object do not
// reach this rule. The overloads taking shared pointers share the caller's options instead.
ConstraintMkIIDefinition::ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                                                   const ConstraintMkIIOptions& options)
    : m_oTrigger(trigger), m_oTarget(target), m_pOptions(new ConstraintMkIIOptions(options)),
      m_pMetaData(new ConstraintMetaData()), m_uId(TakeNextId())
{
}

ConstraintMkIIDefinition::ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                                                   const SharedPtr<ConstraintMkIIOptions>& options,
                                                   const SharedPtr<ConstraintMetaData>& metaData)
    : m_oTrigger(trigger), m_oTarget(target), m_pOptions(options), m_pMetaData(metaData), m_uId(TakeNextId())
{
}

// The origin is turned into a shared text source first, so this overload and the one taking
// LazyDebugTexts end up in the same constructor. A null origin gives an empty source.
ConstraintMkIIDefinition::ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                                                   const SharedPtr<ConstraintMkIIOptions>& options,
                                                   const SharedPtr<ConstraintMetaData>& metaData,
                                                   std::unique_ptr<XmlRuleOrigin> origin)
    : ConstraintMkIIDefinition(trigger, target, options, metaData, XmlRuleOrigin::Share(std::move(origin)))
{
}

SharedPtr<ConstraintMkIIDefinition> ConstraintMkIIDefinition::MakePattern(
    const Condition& trigger, const Condition& target, const SharedPtr<ConstraintMkIIOptions>& options,
    const SharedPtr<ConstraintMetaData>& metaData, std::unique_ptr<XmlRuleOrigin> origin, bool isXml)
{
    ConstraintMkIIDefinition* pattern =
        new ConstraintMkIIDefinition(trigger, target, options, metaData, XmlRuleOrigin::Share(std::move(origin)));
    pattern->m_bIsXml = isXml;
    // The handle block lives inside the pattern itself, so the raw pointer gets its owner here,
    // before KeepSpareCopies runs on it.
    SharedPtr<ConstraintMkIIDefinition> shared =
        SharedPtr<ConstraintMkIIDefinition>::OwningEmbedded(pattern, pattern->m_oHandleBlock);
    pattern->KeepSpareCopies();
    return shared;
}

ConstraintMkIIDefinition::ConstraintMkIIDefinition(const Condition& trigger, const Condition& target,
                                                   const SharedPtr<ConstraintMkIIOptions>& options,
                                                   const SharedPtr<ConstraintMetaData>& metaData,
                                                   const SharedPtr<LazyDebugTexts>& texts)
    : m_oTrigger(trigger), m_oTarget(target), m_pOptions(options), m_pMetaData(metaData),
      m_oTexts(texts), m_uId(TakeNextId())
{
}

// The copy shares options, metadata and engine, but gets its own id. The involvement cache, the
// keeper and the spare role are not taken over, since they belong to the object copied from.
ConstraintMkIIDefinition::ConstraintMkIIDefinition(const ConstraintMkIIDefinition& other)
    : m_pEngine(other.m_pEngine), m_oTrigger(other.m_oTrigger), m_oTarget(other.m_oTarget),
      m_pOptions(other.m_pOptions), m_pMetaData(other.m_pMetaData), m_oTexts(other.m_oTexts),
      m_bIsXml(other.m_bIsXml), m_bOwnOptions(other.m_bOwnOptions), m_uId(TakeNextId())
{
    // The location and macro texts are kept; the XML text is emptied in the copy.
    m_oTexts.Set(LazyDebugTextSet::kXml, LazyDebugText());
}

// Unlike the copy constructor, assignment keeps this object's own XML text. Its id and its
// m_bIsXml flag also stay as they were.
ConstraintMkIIDefinition& ConstraintMkIIDefinition::operator=(const ConstraintMkIIDefinition& other)
{
    if (this == &other)
        return *this;
    m_pEngine = other.m_pEngine;
    m_oTrigger = other.m_oTrigger;
    m_oTarget = other.m_oTarget;
    m_pOptions = other.m_pOptions;
    m_bOwnOptions = other.m_bOwnOptions;
    m_pMetaData = other.m_pMetaData;
    m_bMembersWritten = true;
    // The set is assembled in a local because our own XML part must be read before m_oTexts is
    // overwritten. The result has the other's location and macro texts and our XML text.
    LazyDebugTextSet texts(other.m_oTexts);
    texts.Set(LazyDebugTextSet::kXml, m_oTexts.Part(LazyDebugTextSet::kXml));
    m_oTexts = texts;
    return *this;
}

// The destructor and ReleaseAll: RuleTeardown.cpp.

DataModelIds::ObserverPriorityEnum ConstraintMkIIDefinition::GetPriority() const
{
    // Without options this answers the priority of default-constructed options, the same ones
    // InitializeWith would create, so the answer does not change when they are filled in.
    return m_pOptions ? m_pOptions->GetPriority() : ConstraintMkIIOptions().GetPriority();
}

void ConstraintMkIIDefinition::SetDebugOriginStrings(const char16_t* file, unsigned int line,
                                                     const char16_t* triggerText, const char16_t* targetText,
                                                     const CKString& xml)
{
    // Null pointers become empty strings, so the formatting below always has a string to work
    // with.
    const CKString fileText(file ? file : u"");
    const CKString trigger(triggerText ? triggerText : u"");
    const CKString target(targetText ? targetText : u"");
    m_bMembersWritten = true;
    m_oTexts.Set(LazyDebugTextSet::kLocation, KovraUtilities::formatString(u"Added in %s - Line: %ld", fileText,
                                                                            static_cast<int32_t>(line)));
    // Whether XML was given decides the macro name shown. The XML text itself is written only in
    // the other branch.
    if (xml.IsEmpty()) {
        m_oTexts.Set(LazyDebugTextSet::kMacro, KovraUtilities::formatString(u"ADD_CONSTRAINT( %s, %s );", trigger, target));
    } else {
        m_oTexts.Set(LazyDebugTextSet::kMacro,
                     KovraUtilities::formatString(u"ADD_XML_CONSTRAINT( %s, %s );", trigger, target));
        m_oTexts.Set(LazyDebugTextSet::kXml, xml);
    }
}

SharedPtr<LazyDebugTexts> XmlRuleOrigin::Share(std::unique_ptr<XmlRuleOrigin> origin) noexcept
{
    if (!origin)
        return SharedPtr<LazyDebugTexts>();
    // Ownership moves from the unique_ptr to the handle block embedded in the origin. From here on
    // the shared references alone decide how long the origin lives.
    XmlRuleOrigin* shared = origin.release();
    return SharedPtr<LazyDebugTexts>::OwningEmbedded(shared, shared->m_oHandleBlock);
}

// Makes one text per call, chosen by its number. Nothing is stored here, so the caller has to keep
// the result.
CKString XmlRuleOrigin::Make(unsigned which) const
{
    switch (which) {
    case kLocationText:
        return KovraUtilities::formatString(u"Added in %s - Line: %ld", m_sFile, static_cast<int32_t>(m_uLine));
    case kMacroText: {
        // One call delivers both texts, trigger first and target second, since an origin may be
        // able to describe them only once.
        const std::pair<CKString, CKString> texts = DescribeConditions();
        return KovraUtilities::formatString(u"ADD_XML_CONSTRAINT( %s, %s );", texts.first, texts.second);
    }
    // Any number other than the location and macro ones yields the XML, not just kXmlText.
    default:
        return MakeXml();
    }
}

namespace {
// An origin whose texts come from two functions, each dropped once its text
// is made.
class FunctionXmlRuleOrigin final : public XmlRuleOrigin {
public:
    FunctionXmlRuleOrigin(const CKString& file, unsigned int line,
                          std::function<std::pair<CKString, CKString>()> describe, std::function<CKString()> xml)
        : XmlRuleOrigin(file, line), m_describe(std::move(describe)), m_xml(std::move(xml))
    {
    }

protected:
    std::pair<CKString, CKString> DescribeConditions() const override
    {
        // A missing function gives two empty strings, and so does a second call, because the
        // function is dropped after the first. If the function throws, the next line is not
        // reached and a later call can try again.
        std::pair<CKString, CKString> texts = m_describe ? m_describe() : std::pair<CKString, CKString>();
        m_describe = nullptr;
        return texts;
    }
    CKString MakeXml() const override
    {
        CKString xml = m_xml ? m_xml() : CKString();
        // Dropping the function also frees whatever it captured, which may be large for XML. As
        // above, a second call gives an empty string.
        m_xml = nullptr;
        return xml;
    }

private:
    // Mutable because the const overrides drop these functions after use.
    mutable std::function<std::pair<CKString, CKString>()> m_describe;
    mutable std::function<CKString()> m_xml;
};
}  // namespace

void ConstraintMkIIDefinition::SetXmlDebugOriginStrings(const CKString& file, unsigned int line,
                                                        std::function<std::pair<CKString, CKString>()> describe,
                                                        std::function<CKString()> xml)
{
    SetXmlDebugOrigin(std::make_unique<FunctionXmlRuleOrigin>(file, line, std::move(describe), std::move(xml)));
}

// Replaces all three texts together. A null origin clears them, whereas SetDebugOriginStrings
// writes them one by one.
void ConstraintMkIIDefinition::SetXmlDebugOrigin(std::unique_ptr<XmlRuleOrigin> origin)
{
    // The origin's texts are numbered as the set's.
    static_assert(unsigned{XmlRuleOrigin::kLocationText} == LazyDebugTextSet::kLocation &&
                  unsigned{XmlRuleOrigin::kMacroText} == LazyDebugTextSet::kMacro &&
                  unsigned{XmlRuleOrigin::kXmlText} == LazyDebugTextSet::kXml);
    m_bMembersWritten = true;
    m_oTexts = origin ? LazyDebugTextSet(XmlRuleOrigin::Share(std::move(origin))) : LazyDebugTextSet();
}

std::vector<CKString> ConstraintMkIIDefinition::OutputXmlDebugString() const
{
    return GetXmlDebugOutputString().Tokenize(u'\n');
}

// Compares the conditions and the options by value. Ids, metadata, debug texts and engine play no
// part, so a pattern and its copy can be equal. A definition without options equals only itself,
// even when the other has none either.
bool ConstraintMkIIDefinition::Equals(const ConstraintMkIIDefinition& other) const
{
    if (this == &other)
        return true;
    return m_oTrigger == other.m_oTrigger && m_oTarget == other.m_oTarget && m_pOptions && other.m_pOptions &&
           *m_pOptions == *other.m_pOptions;
}

void ConstraintMkIIDefinition::GetRepresentedFeatures(RepresentedFeatureVector& features) const
{
    if (!m_oTrigger.IsEmpty())
        m_oTrigger.GetICondition()->GetRepresentedFeatures(features);
    if (!m_oTarget.IsEmpty())
        m_oTarget.GetICondition()->GetRepresentedFeatures(features);
}

void ConstraintMkIIDefinition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const
{
    if (!m_oTrigger.IsEmpty())
        m_oTrigger.GetICondition()->GetParticipatingFeatureIds(features);
    if (!m_oTarget.IsEmpty())
        m_oTarget.GetICondition()->GetParticipatingFeatureIds(features);
}

DataModelIds::FeatureParticipationInConstraintEnum ConstraintMkIIDefinition::DoesFeatureParticipate(
    const FeatureIdWithContext& feature) const
{
    // The trigger is asked first, so a feature used in both conditions is reported as a trigger
    // feature. That is why the target answer below can say "only".
    if (!m_oTrigger.IsEmpty() && m_oTrigger.GetICondition()->DoesFeatureParticipate(feature))
        return DataModelIds::FEATURE_PARTICIPATES_IN_TRIGGER;
    if (!m_oTarget.IsEmpty() && m_oTarget.GetICondition()->DoesFeatureParticipate(feature))
        return DataModelIds::FEATURE_PARTICIPATES_IN_TARGET_ONLY;
    return DataModelIds::FEATURE_DOES_NOT_PARTICIPATE;
}

namespace {

// A plain single-value condition (the class is final, told by its
// type_info object).
inline bool IsPlainSingleValue(const IConditionMkII& condition) noexcept
{
    // typeid on a polymorphic reference gives the object's dynamic type, so any other condition
    // class compares unequal and takes the virtual route.
    return &typeid(condition) == &typeid(SingleValueCondition);
}

// Whether a copy of a pattern of these conditions may become its spare:
// only copies of plain single-value conditions are made over
// (MakeOverAsCopyOf), and a pattern's conditions never change.
inline bool SparesServe(const Condition& trigger, const Condition& target) noexcept
{
    // Both conditions must be present: a rule with an empty trigger or target never qualifies, and
    // the null tests come before the dereferences.
    const IConditionMkII* const first = trigger.GetICondition();
    const IConditionMkII* const second = target.GetICondition();
    return first && second && IsPlainSingleValue(*first) && IsPlainSingleValue(*second);
}

// A fresh, unspecialised condition of the pattern's (none for none).
Condition PreSpecializeCopyOf(const Condition& pattern)
{
    return pattern.IsEmpty() ? Condition() : Condition(pattern.GetICondition()->CloneToPreSpecializeState());
}

}  // namespace

// In line in MakeCopyForAnotherEngine, its one caller.
inline __attribute__((always_inline)) ConstraintMkIIDefinition::ConstraintMkIIDefinition(
    const ConstraintMkIIDefinition& pattern, EngineCopy)
    : m_oTrigger(PreSpecializeCopyOf(pattern.m_oTrigger)), m_oTarget(PreSpecializeCopyOf(pattern.m_oTarget)),
      m_pOptions(pattern.m_pOptions), m_pMetaData(pattern.m_pMetaData), m_oTexts(pattern.m_oTexts),
      m_bIsXml(pattern.m_bIsXml), m_bOwnOptions(false), m_uId(TakeNextId())
{
}

// Copy on write: the first call replaces the shared options with a clone, and later calls return
// that same clone. Everything that changes options after construction should come through here, or
// the change would show in the pattern and its other copies. The options must exist, as
// NormalizeConstraintDefinition checks before calling.
ConstraintMkIIOptions& ConstraintMkIIDefinition::GetOwnConstraintOptions()
{
    if (!m_bOwnOptions) {
        if (m_pOptions)
            m_pOptions = m_pOptions->Clone();
        m_bOwnOptions = true;
        m_bMembersWritten = true;
    }
    return *m_pOptions;
}

SharedPtr<ConstraintMkIIDefinition> ConstraintMkIIDefinition::MakeCopyForAnotherEngine() const
{
    const bool keepsSpares = m_uSpareRole >= kKeepsSpares;
    // The engine copy has newly cloned conditions but shares the pattern's options, metadata and
    // texts. It is marked as not owning its options, so its first write clones them. The pattern's
    // engine is not passed on; Initialize sets one.
    ConstraintMkIIDefinition* copy = new ConstraintMkIIDefinition(*this, EngineCopy());
    SharedPtr<ConstraintMkIIDefinition> shared =
        SharedPtr<ConstraintMkIIDefinition>::OwningEmbedded(copy, copy->m_oHandleBlock);
    // The first copy is left out: a pattern copied once may never be again.
    // Nor does a copy that could never be made over join the keeper.
    if (keepsSpares) [[unlikely]] {
        // For a pattern in role kKeepsSpares, copy 1 only moves the role to kKeepsSparesCopied,
        // copy 2 creates the keeper and joins it, and copy 3 joins the same keeper. If either
        // condition is not a plain single value, no copy joins.
        if (m_uSpareRole == kKeepsSpares)
            m_uSpareRole = kKeepsSparesCopied;
        else if (SparesServe(m_oTrigger, m_oTarget))
            JoinKeeper(*copy);
    }
    return shared;
}

void ConstraintMkIIDefinition::JoinKeeper(ConstraintMkIIDefinition& copy) const
{
    // The keeper is created for the first copy that joins and then shared by the pattern and its
    // joined copies. Its pattern member is a plain pointer that does not keep the pattern alive,
    // which is why LetGoOfKeeper clears it.
    if (!m_pKeeper) {
        SpareCopyKeeper* keeper = new SpareCopyKeeper();
        keeper->pattern = this;
        m_pKeeper = SharedPtr<SpareCopyKeeper>::OwningEmbedded(keeper, keeper->block);
    }
    copy.m_pKeeper = m_pKeeper;
    copy.m_uSpareRole = kSpareCopy;
}

void ConstraintMkIIDefinition::DropSpareCopy() noexcept
{
    if (m_uSpareRole >= kKeepsSpares && m_pKeeper && m_pKeeper->spare) {
        // Moving the spare into a local empties the keeper's slot before the spare is released at
        // the end of the block, so code run by that release finds no spare there.
        SharedPtr<ConstraintMkIIDefinition> spare = std::move(m_pKeeper->spare);
    }
}

bool ConstraintMkIIDefinition::HoldsSpareCopy() const noexcept
{
    return m_uSpareRole >= kKeepsSpares && m_pKeeper && m_pKeeper->spare;
}

void ConstraintMkIIDefinition::LetGoOfKeeper() noexcept
{
    if (m_uSpareRole >= kKeepsSpares) {
        // The spare's own reference to the keeper goes with it.
        m_pKeeper->pattern = nullptr;
        // The local ends with this block, before m_pKeeper is let go below, so our reference keeps
        // the keeper alive while the spare is released.
        SharedPtr<ConstraintMkIIDefinition> spare = std::move(m_pKeeper->spare);
    }
    m_uSpareRole = kNoSpares;
    m_pKeeper.Unshare();
}

void IConstraintsIntegratorMkII::AddConstraintDefinitionCopies(const ConstraintDefinitionHandOver* patterns,
                                                               size_t count)
{
    std::vector<ConstraintDefinitionHandOver> batch;
    // Reserved before the loop so that push_back need not allocate. Null patterns are skipped, so
    // the batch can end up shorter than count.
    batch.reserve(count);
    try {
        for (size_t i = 0; i < count; ++i)
            if (patterns[i].definition)
                batch.push_back({patterns[i].definition->CopyForAnotherEngine(), patterns[i].removal});
    } catch (...) {
        // Copies finished before the failure are still handed over, then the error goes on to the
        // caller. If copying the third of five patterns throws, the first two are added and the
        // last three are not.
        AddConstraintDefinitions(batch.data(), batch.size());
        throw;
    }
    AddConstraintDefinitions(batch.data(), batch.size());
}

// SimpleCondition::Initialize, for the class that never overrides it, with
// the engine's host given (null for no engine).
inline void SingleValueCondition::InitializeSingleValue(ConstraintEngineMkII* engine,
                                                        IConstraintEngineMkIIHost* host)
{
    RecordEngine(engine);
    if (host)
        host->InternConstrainableFeature(m_pFeature);
}

// Initialize's work, in line in Initialize and InitializeAll: a plain
// single-value condition is initialised without the call (and without the
// priority, which it does not take).
inline __attribute__((always_inline)) void ConstraintMkIIDefinition::InitializeWith(ConstraintEngineMkII* engine,
                                                                                  IConstraintEngineMkIIHost* host)
{
    // Storing the engine does not set m_bMembersWritten; creating options below does.
    m_pEngine = engine;
    // Options must exist before the conditions are initialised, since their priority is read from
    // them. They are marked as own because nobody else shares a newly made object, which spares a
    // needless clone later.
    if (!m_pOptions) {
        m_pOptions = SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions());
        m_bOwnOptions = true;
        m_bMembersWritten = true;
    }
    IConditionMkII* const trigger = m_oTrigger.GetICondition();
    IConditionMkII* const target = m_oTarget.GetICondition();
    if (trigger && IsPlainSingleValue(*trigger))
        static_cast<SingleValueCondition*>(trigger)->InitializeSingleValue(engine, host);
    else if (trigger)
        trigger->Initialize(engine, m_pOptions->GetPriority());
    if (target && IsPlainSingleValue(*target))
        static_cast<SingleValueCondition*>(target)->InitializeSingleValue(engine, host);
    else if (target)
        target->Initialize(engine, m_pOptions->GetPriority());
    // Comes last, after the options are ensured: it returns early without options and would then
    // miss the default disable behaviour.
    NormalizeConstraintDefinition();
}

void ConstraintMkIIDefinition::Initialize(ConstraintEngineMkII* engine)
{
    InitializeWith(engine, engine ? &engine->GetHost() : nullptr);
}

void ConstraintMkIIDefinition::InitializeAll(const std::vector<SharedPtr<ConstraintMkIIDefinition>>& definitions,
                                             ConstraintEngineMkII& engine)
{
    // The host is fetched once for the whole list. Every entry must be non-null, as each is
    // dereferenced without a test.
    IConstraintEngineMkIIHost* const host = &engine.GetHost();
    // By index, the size asked each time, as the engine's own loop would.
    for (size_t i = 0; i < definitions.size(); ++i)
        definitions[i]->InitializeWith(&engine, host);
}

void ConstraintMkIIDefinition::NormalizeConstraintDefinition()
{
    if (m_oTarget.IsEmpty() || !m_pOptions)
        return;
    // A disabling target whose options name no behaviour gets DBE_DISABLE_CONTROLS; an explicit
    // choice is left alone. The write goes through GetOwnConstraintOptions, so options still
    // shared with a pattern are cloned first and the pattern keeps its unspecified setting.
    if (m_oTarget.GetICondition()->GetDerivedClassEnum() == IConditionMkII::DISABLE_CONDITION &&
        !m_pOptions->IsDisableBehaviorSpecified())
        GetOwnConstraintOptions().SetDisableBehaviorEnum(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
}

bool ConstraintMkIIDefinition::IsListOfCollectionsFeatureInvolved(const FeatureIdWithContext& listFeature)
{
    // The map is created on the first question, so definitions never asked carry no map.
    if (!m_pInvolvementCache) {
        m_pInvolvementCache = std::make_unique<std::map<FeatureIdWithContext, bool>>();
        m_bMembersWritten = true;
    }
    auto cached = m_pInvolvementCache->find(listFeature);
    if (cached != m_pInvolvementCache->end())
        return cached->second;
    const bool involved =
        (!m_oTrigger.IsEmpty() && m_oTrigger.GetICondition()->DoesContextParticipate(listFeature)) ||
        (!m_oTarget.IsEmpty() && m_oTarget.GetICondition()->DoesContextParticipate(listFeature));
    // Negative answers are stored too, so a feature that is not involved also costs the conditions
    // only one look.
    m_pInvolvementCache->emplace(listFeature, involved);
    return involved;
}

// Does nothing while no engine is set, so Initialize with an engine has to come first. The work
// itself is done by the engine, which gets this definition by reference.
void ConstraintMkIIDefinition::AddConstraints()
{
    if (m_pEngine)
        m_pEngine->SpecialiseDefinition(*this);
}

// Uses the same engine entry as AddConstraints, passing the list state and the starting number
// through unchanged. Without an engine it does nothing.
void ConstraintMkIIDefinition::AddMissingListOfCollectionsConstraints(FeatureInfo& listState, int32_t from)
{
    if (m_pEngine)
        m_pEngine->SpecialiseDefinition(*this, &listState, from);
}
