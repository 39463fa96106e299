/*
 * Keeps ordered lists of feature contexts, builds a fixed table of named lists, and pairs a
 * feature with such a list to find the feature states it stands for. Named sets are built from
 * number chains on first use and then cached per thread. A ConstrainableFeature turns its contexts
 * into look-up keys, asks the engine's host for the states, and keeps the answer in the engine's
 * memo while a specialisation phase lasts. Initialize has to supply the engine before states can
 * be collected. Copies of a feature share its context set and its made keys.
 */
#include "modellib/constraintengine/conditions/ContextSet.h"

#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "toolbox/core/KovraException.h"

// ---- ContextSetIterator ----------------------------------------------------

bool ContextSetIterator::IsAtEnd() const noexcept { return m_uPosition >= m_pSet->GetContexts().size(); }

// Returns the current member and moves on one place. With two members the first two calls succeed
// and the third throws. The reference points into the set's own vector, so adding to or erasing
// from the set while it is in use can leave it dangling.
const SharedPtr<const FeatureIdWithContext>& ContextSetIterator::GetItemThenIncrement()
{
    if (IsAtEnd())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    return m_pSet->GetContexts()[m_uPosition++];
}

// ---- ContextSet ------------------------------------------------------------

void ContextSet::Add(const FeatureIdWithContext& context)
{
    // The set owns a copy of its own, so the caller's object may go away or change afterwards.
    Add(ContextPtr(new FeatureIdWithContext(context)));
}

// Appends without looking for an equal member, so duplicates stay and the order of adding is kept.
// The order matters, because both comparison operators go member by member.
void ContextSet::Add(const ContextPtr& context)
{
    // A null pointer is dropped here, which lets the other methods dereference each member
    // unchecked.
    if (!context)
        return;
    m_aContexts.push_back(context);
    // The flag is only raised here, never lowered. It lets Contains choose its way of comparing
    // without asking every member first.
    if (context->ContainsWildcards())
        m_bWildcards = true;
}

// Appends the other set's pointers, not copies of the contexts, so both sets refer to the same
// context objects afterwards.
void ContextSet::Add(const ContextSet& other)
{
    // A copy first: the other set may be this one.
    const std::vector<ContextPtr> contexts = other.m_aContexts;
    m_aContexts.insert(m_aContexts.end(), contexts.begin(), contexts.end());
    if (other.m_bWildcards)
        m_bWildcards = true;
}

// Neither operand changes. The left members come first, then the right ones, and equal members are
// not merged: a one-member set joined with itself has two members and no longer compares equal to
// the original.
ContextSet ContextSet::operator|(const ContextSet& other) const
{
    ContextSet result(*this);
    result.Add(other);
    return result;
}

// Removes the first equal member only; a later duplicate stays in the set. An unknown context
// changes nothing.
void ContextSet::Erase(const FeatureIdWithContext& context)
{
    for (auto it = m_aContexts.begin(); it != m_aContexts.end(); ++it) {
        if ((*it)->IsEqual(context)) {
            m_aContexts.erase(it);
            // Leaving at once is needed, because the erase has invalidated the loop's iterator.
            return;
        }
    }
}

void ContextSet::Clear() noexcept
{
    m_aContexts.clear();
    // An empty set holds no wildcard, so Contains may go back to the exact comparison.
    m_bWildcards = false;
}

// Tells whether a member matches the context, whatever list items the asked context names. An
// empty set contains nothing.
bool ContextSet::Contains(const FeatureIdWithContext& context) const
{
    FeatureIdWithContext plain;
    // The ids of list items are taken out of a copy first, so a question about one particular item
    // is answered by the member that describes the list in general.
    context.GetCopyWithoutListOfValueItemIds(plain);
    // A wildcard on either side needs the wildcard comparison: the set's flag covers the members,
    // the second test covers the context asked for. Without either, plain equality is enough.
    if (m_bWildcards || plain.ContainsWildcards()) {
        for (const ContextPtr& member : m_aContexts)
            if (member->IsEqualWithWildcards(plain))
                return true;
        return false;
    }
    for (const ContextPtr& member : m_aContexts)
        if (member->IsEqual(plain))
            return true;
    return false;
}

// Equality depends on order: two sets with the same members added in a different order are not
// equal.
bool ContextSet::operator==(const ContextSet& other) const
{
    if (m_aContexts.size() != other.m_aContexts.size())
        return false;
    // The sizes are known to be equal here, so one index serves both vectors.
    for (size_t i = 0; i < m_aContexts.size(); ++i)
        if (!m_aContexts[i]->IsEqual(*other.m_aContexts[i]))
            return false;
    return true;
}

// Lexicographic order: the first pair that differs decides. If one set is the beginning of the
// other, the shorter one is less, so a set of two sorts before the same two plus a third.
bool ContextSet::operator<(const ContextSet& other) const
{
    const size_t n = std::min(m_aContexts.size(), other.m_aContexts.size());
    for (size_t i = 0; i < n; ++i) {
        if (m_aContexts[i]->LessThan(*other.m_aContexts[i]))
            return true;
        // Both directions are asked, because "not less" alone could mean equal, and only equal
        // members may pass the decision on to the next pair.
        if (other.m_aContexts[i]->LessThan(*m_aContexts[i]))
            return false;
    }
    return m_aContexts.size() < other.m_aContexts.size();
}

// Gives the members in order between braces, separated by ", "; an empty set gives "{}". The job
// context gets a fixed text instead of its own dump string.
CKString ContextSet::GetDumpDisplayString(bool verbose) const
{
    CKString text(u"{");
    for (size_t i = 0; i < m_aContexts.size(); ++i) {
        if (i)
            text += CKString(u", ");
        text += m_aContexts[i]->IsFeatJob() ? CKString(u"kdrv-job") : m_aContexts[i]->GetDumpDisplayString(verbose);
    }
    text += CKString(u"}");
    return text;
}

// ---- the named sets ----------------------------------------------------------

namespace {

using F = DataModelIds::tagFeatureEnum;

// A context chain, outermost first; 0 ends it.
struct Chain {
    // Unused places are zero-initialised and so end the chain. The longest chains in the tables
    // use three features; a chain filling all four places would end with the array.
    int32_t features[4];
};

// The parent contexts of the table.
enum Parent : uint32_t {
    // Each value is used singly and compared as a whole, never combined as bits. No value is 0,
    // which leaves 0 free to end a row's parent list.
    J = 1u << 0,
    FC = 1u << 1,
    BC = 1u << 2,
    IS = 1u << 3,
    IST = 1u << 4,
    PO = 1u << 5,
    POT = 1u << 6,
    PAD = 1u << 7,
    PCL = 1u << 8,
    PCLT = 1u << 9,
    NP = 1u << 10,
    IT = 1u << 11,
    WC = 1u << 12,
    SS = 1u << 13,
};

// In the order the named sets list them.
struct ParentChain {
    // Ties a parent to the features that lead to it. The job has an empty chain, and the pad
    // parent is the only one that needs two features.
    Parent parent;
    Chain chain;
};
constexpr ParentChain kParentChains[] = {
    {J, {{0}}},
    {FC, {{197, 0}}},
    {BC, {{198, 0}}},
    {IS, {{200, 0}}},
    {IST, {{805, 0}}},
    {PO, {{199, 0}}},
    {POT, {{804, 0}}},
    {PCL, {{201, 0}}},
    {PCLT, {{816, 0}}},
    {NP, {{597, 0}}},
    {PAD, {{739, 743, 0}}},
    {IT, {{192, 0}}},
    {WC, {{994, 0}}},
    {SS, {{208, 0}}},
};

// What is appended to each parent's chain. The first four values index kTails in BuildNamedSet, so
// the order here and there must stay the same. EXPLICIT rows never reach that array, because they
// are handled before it.
enum Tail { NONE, M, E, EM, EXPLICIT };

// One named set: either a list of parents that all get the same tail, or, for EXPLICIT, complete
// chains of its own with the parent list left empty.
struct NamedSetRow {
    const char* name;
    // The parents in the order the row lists them.
    Parent parents[14];
    // Decides which of the two lists of the row is read.
    Tail tail;
    // Read only when the tail is EXPLICIT. An empty chain is a real context here, so the number of
    // chains in use can't be told from the zeros and comes from kExplicitCounts.
    Chain explicitContexts[3];
};

#define P(...) {__VA_ARGS__}
// A row's position is its key. The same numbers are used by kExplicitCounts, by the accessors made
// with KOVRA_NAMED_SET and by the per-thread cache, so a row put in the middle shifts the meaning
// of every later key in all of them.
const NamedSetRow kNamedSets[ContextSet::kNumberOfNamedSets] = {
    {"Job", P(J), NONE, {}},
    {"FrontCover", P(FC), NONE, {}},
    {"BackCover", P(BC), NONE, {}},
    {"AnyCover", P(FC, BC), NONE, {}},
    {"AnyInsert", P(IS, IST), NONE, {}},
    {"AnyException", P(PO, POT), NONE, {}},
    {"AnyUIException", P(POT), NONE, {}},
    {"JobEffectiveMediaCol", P(J), EM, {}},
    {"FrontCoverEffectiveMediaCol", P(FC), EM, {}},
    {"BackCoverEffectiveMediaCol", P(BC), EM, {}},
    {"AnyCoverMediaCol", P(FC, BC), M, {}},
    {"AnyCoverEffectiveMediaCol", P(FC, BC), EM, {}},
    {"AnyInsertMediaCol", P(IS, IST), M, {}},
    {"AnyInsertEffectiveMediaCol", P(IS, IST), EM, {}},
    {"AnyExceptionEffectiveMediaCol", P(PO, POT), EM, {}},
    {"AnyJobSpecialPagePadPrinting", P(J, FC, BC, IS, IST, PO, POT, PAD), NONE, {}},
    {"AnyJobSpecialPagePadPrintingEffectiveMediaCol", P(J, FC, BC, IS, IST, PO, POT, PAD), EM, {}},
    {"AnyJobOrSpecialPage", P(J, FC, BC, IS, IST, PO, POT), NONE, {}},
    {"AnySpecialPage", P(FC, BC, IS, IST, PO, POT), NONE, {}},
    {"AnyJobOrUISpecialPage", P(J, FC, BC, IST, POT), NONE, {}},
    {"AnyJobOrSpecialPageMediaCol", P(J, FC, BC, IS, IST, PO, POT), M, {}},
    {"AnyJobOrSpecialPageEffectiveMediaCol", P(J, FC, BC, IS, IST, PO, POT), EM, {}},
    {"AnyJobOrInsertOrExceptionEffectiveMediaCol", P(J, IS, IST, PO, POT), EM, {}},
    {"AnySpecialPageEffectiveMediaCol", P(FC, BC, IS, IST, PO, POT), EM, {}},
    {"AnySpecialPageMediaCol", P(FC, BC, IS, IST, PO, POT), M, {}},
    {"AnyJobOrCoverOrException", P(J, FC, BC, PO, POT), NONE, {}},
    {"AnyJobOrCoverOrExceptionEffectiveMediaCol", P(J, FC, BC, PO, POT), EM, {}},
    {"AnyJobOrException", P(J, PO, POT), NONE, {}},
    {"AnyJobOrUIException", P(J, POT), NONE, {}},
    {"AnyJobOrCover", P(J, FC, BC), NONE, {}},
    {"AnyJobOrCoverMediaCol", P(J, FC, BC), M, {}},
    {"AnyJobOrCoverEffectiveMediaCol", P(J, FC, BC), EM, {}},
    {"AnyEditableMediaColParent", P(J, FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), NONE, {}},
    {"AnyEditableMediaColParentExceptInputTraysCol", P(J, FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, WC, SS),
     NONE, {}},
    {"AnyEditableMediaCol", P(J, FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), M, {}},
    {"AnyEditableEffectiveCol", P(J, FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), E, {}},
    {"AnyEditableEffectiveMediaCol", P(J, FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), EM, {}},
    {"AnyEditableMediaColParentExceptJob", P(FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), NONE, {}},
    {"AnyEditableMediaColExceptJob", P(FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), M, {}},
    {"AnyEditableEffectiveMediaColExceptJob", P(FC, BC, IS, IST, PO, POT, PCL, PCLT, NP, PAD, IT, WC, SS), EM, {}},
    {"AnyInputTrayMediaCol", P(IT), M, {}},
    {"AnyInputTrayEffectiveMediaCol", P(IT), EM, {}},
    {"AnyColorAdjustmentsCol", {}, EXPLICIT, {{{0}}, {{675, 0}}}},
    {"AnyAdjustCustomColorCol", {}, EXPLICIT, {{{723, 0}}, {{675, 723, 0}}}},
    {"AnyJobOrExceptionMediaCol", P(J, PO, POT), M, {}},
    {"AnyJobOrExceptionEffectiveMediaCol", P(J, PO, POT), EM, {}},
    {"AnyHighlightMapCustomCol", {}, EXPLICIT, {{{211, 0}}, {{199, 211, 0}}, {{804, 211, 0}}}},
    {"AnyHighlightMapCustomUICol", {}, EXPLICIT, {{{211, 0}}, {{804, 211, 0}}}},
    {"AnyHighlightMapSrgbCol", {}, EXPLICIT, {{{211, 212, 0}}, {{804, 211, 212, 0}}}},
    {"AnyHighlightMapHsvCol", {}, EXPLICIT, {{{211, 213, 0}}, {{804, 211, 213, 0}}}},
    {"AnyJobSpecialPagePadPrintingMediaCol", P(J, FC, BC, IS, IST, PO, POT, PAD), M, {}},
    {"AnySpecialPagePadPrintingMediaColExceptJob", P(FC, BC, IS, IST, PO, POT, PAD), M, {}},
};
#undef P

// How many explicit contexts a row has (rows hold up to three).
constexpr size_t kExplicitCounts[ContextSet::kNumberOfNamedSets] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 3, 2, 2, 2, 0, 0};

// Appends the chain's features to what the key already holds, up to the first 0. Calling it twice
// therefore joins two chains, and an empty chain leaves the key as it was.
void PushChain(FeatureIdWithContext& key, const Chain& chain)
{
    for (int32_t feature : chain.features) {
        if (feature == 0)
            break;
        key.PushFeature(FeatureId(F(feature)));
    }
}

// Linear search of the small table. Each Parent value has a row, so the empty chain of the job at
// the end serves only a value outside the enum.
const Chain& ChainOf(Parent parent)
{
    for (const ParentChain& row : kParentChains)
        if (row.parent == parent)
            return row.chain;
    return kParentChains[0].chain;
}

// Builds a fresh set from the table row. Key 14 has the parents PO and POT and the tail EM, which
// gives the contexts 199, 477, 210 and 804, 477, 210. The key must already be within range.
SharedPtr<ContextSet> BuildNamedSet(int key)
{
    const NamedSetRow& row = kNamedSets[key];
    SharedPtr<ContextSet> set(new ContextSet());
    if (row.tail == EXPLICIT) {
        // Key 42 has a count of 2: its first chain is empty and still becomes a context, its
        // second is 675. Stopping at the first empty chain would lose both.
        for (size_t i = 0; i < kExplicitCounts[key]; ++i) {
            FeatureIdWithContext context;
            PushChain(context, row.explicitContexts[i]);
            set->Add(context);
        }
        return set;
    }
    // Indexed by Tail: nothing for NONE, 210 for M, 477 for E, and 477 followed by 210 for EM.
    static const Chain kTails[] = {{{0}}, {{210, 0}}, {{477, 0}}, {{477, 210, 0}}};
    for (Parent parent : row.parents) {
        // Ends a shorter row at its zero-filled rest. Rows that name all fourteen parents have no
        // 0 and end with the array.
        if (parent == 0)
            break;
        FeatureIdWithContext context;
        // The parent goes in before the tail, since chains run from the outside inwards. For the
        // pad parent with the tail EM the result is 739, 743, 477, 210.
        PushChain(context, ChainOf(parent));
        PushChain(context, kTails[row.tail]);
        set->Add(context);
    }
    return set;
}

// Returns the calling thread's set for the key and builds it on the first request, so each thread
// has its own object. The key is not checked here: the generated accessors pass constants, and
// GetNamedSet checks before it calls.
const ContextSet& NamedSet(int key)
{
    CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    SharedPtr<ContextSet> cached = storage.GetCachedContextSet<ContextSet>(key);
    if (!cached) {
        storage.SetCachedContextSet<ContextSet>(key, BuildNamedSet(key));
        cached = storage.GetCachedContextSet<ContextSet>(key);
    }
    // The storage keeps its own reference for the thread's lifetime.
    return *cached;
}

}  // namespace

// Look-up by number for callers that have no accessor name at hand. Valid keys run from 0 to
// kNumberOfNamedSets - 1; others throw before the table is touched.
const ContextSet& ContextSet::GetNamedSet(int key)
{
    if (key < 0 || key >= kNumberOfNamedSets)
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"named context set %d", key);
    return NamedSet(key);
}

// Unlike GetNamedSet, a key out of range gives an empty string and no exception.
const char* ContextSet::GetNamedSetName(int key)
{
    if (key < 0 || key >= kNumberOfNamedSets)
        return "";
    return kNamedSets[key].name;
}

// Defines one accessor per named set. The key written beside each name must be the index of the
// row with that name in kNamedSets; the compiler does not compare them.
#define KOVRA_NAMED_SET(Name, Key) \
    const ContextSet& ContextSet::Name() { return NamedSet(Key); }
KOVRA_NAMED_SET(Job, 0)
KOVRA_NAMED_SET(FrontCover, 1)
KOVRA_NAMED_SET(BackCover, 2)
KOVRA_NAMED_SET(AnyCover, 3)
KOVRA_NAMED_SET(AnyInsert, 4)
KOVRA_NAMED_SET(AnyException, 5)
KOVRA_NAMED_SET(AnyUIException, 6)
KOVRA_NAMED_SET(JobEffectiveMediaCol, 7)
KOVRA_NAMED_SET(FrontCoverEffectiveMediaCol, 8)
KOVRA_NAMED_SET(BackCoverEffectiveMediaCol, 9)
KOVRA_NAMED_SET(AnyCoverMediaCol, 10)
KOVRA_NAMED_SET(AnyCoverEffectiveMediaCol, 11)
KOVRA_NAMED_SET(AnyInsertMediaCol, 12)
KOVRA_NAMED_SET(AnyInsertEffectiveMediaCol, 13)
KOVRA_NAMED_SET(AnyExceptionEffectiveMediaCol, 14)
KOVRA_NAMED_SET(AnyJobSpecialPagePadPrinting, 15)
KOVRA_NAMED_SET(AnyJobSpecialPagePadPrintingEffectiveMediaCol, 16)
KOVRA_NAMED_SET(AnyJobOrSpecialPage, 17)
KOVRA_NAMED_SET(AnySpecialPage, 18)
KOVRA_NAMED_SET(AnyJobOrUISpecialPage, 19)
KOVRA_NAMED_SET(AnyJobOrSpecialPageMediaCol, 20)
KOVRA_NAMED_SET(AnyJobOrSpecialPageEffectiveMediaCol, 21)
KOVRA_NAMED_SET(AnyJobOrInsertOrExceptionEffectiveMediaCol, 22)
KOVRA_NAMED_SET(AnySpecialPageEffectiveMediaCol, 23)
KOVRA_NAMED_SET(AnySpecialPageMediaCol, 24)
KOVRA_NAMED_SET(AnyJobOrCoverOrException, 25)
KOVRA_NAMED_SET(AnyJobOrCoverOrExceptionEffectiveMediaCol, 26)
KOVRA_NAMED_SET(AnyJobOrException, 27)
KOVRA_NAMED_SET(AnyJobOrUIException, 28)
KOVRA_NAMED_SET(AnyJobOrCover, 29)
KOVRA_NAMED_SET(AnyJobOrCoverMediaCol, 30)
KOVRA_NAMED_SET(AnyJobOrCoverEffectiveMediaCol, 31)
KOVRA_NAMED_SET(AnyEditableMediaColParent, 32)
KOVRA_NAMED_SET(AnyEditableMediaColParentExceptInputTraysCol, 33)
KOVRA_NAMED_SET(AnyEditableMediaCol, 34)
KOVRA_NAMED_SET(AnyEditableEffectiveCol, 35)
KOVRA_NAMED_SET(AnyEditableEffectiveMediaCol, 36)
KOVRA_NAMED_SET(AnyEditableMediaColParentExceptJob, 37)
KOVRA_NAMED_SET(AnyEditableMediaColExceptJob, 38)
KOVRA_NAMED_SET(AnyEditableEffectiveMediaColExceptJob, 39)
KOVRA_NAMED_SET(AnyInputTrayMediaCol, 40)
KOVRA_NAMED_SET(AnyInputTrayEffectiveMediaCol, 41)
KOVRA_NAMED_SET(AnyColorAdjustmentsCol, 42)
KOVRA_NAMED_SET(AnyAdjustCustomColorCol, 43)
KOVRA_NAMED_SET(AnyJobOrExceptionMediaCol, 44)
KOVRA_NAMED_SET(AnyJobOrExceptionEffectiveMediaCol, 45)
KOVRA_NAMED_SET(AnyHighlightMapCustomCol, 46)
KOVRA_NAMED_SET(AnyHighlightMapCustomUICol, 47)
KOVRA_NAMED_SET(AnyHighlightMapSrgbCol, 48)
KOVRA_NAMED_SET(AnyHighlightMapHsvCol, 49)
KOVRA_NAMED_SET(AnyJobSpecialPagePadPrintingMediaCol, 50)
KOVRA_NAMED_SET(AnySpecialPagePadPrintingMediaColExceptJob, 51)
#undef KOVRA_NAMED_SET

// ---- ConstrainableFeature ------------------------------------------------------

namespace {
// Wraps a copy of a single context in a new set, which lets the constructors below always store a
// set.
SharedPtr<ContextSet> OneContext(const FeatureIdWithContext& context)
{
    SharedPtr<ContextSet> set(new ContextSet());
    set->Add(context);
    return set;
}
}  // namespace

// Starts with an empty set that is to be included, so IsRepresented answers false for every
// feature until another value is assigned.
ConstrainableFeature::ConstrainableFeature()
    : m_oFeature(DataModelIds::FEATURE_JOB_LEVEL), m_pContexts(new ContextSet()),
      m_eIncludeOrExclude(DataModelIds::SET_INCLUDE)
{
}

ConstrainableFeature::ConstrainableFeature(DataModelIds::tagFeatureEnum feature)
    : ConstrainableFeature(FeatureId(feature))
{
}

// A feature given without a context is taken to sit at job level, so the set holds that one
// context and is not empty.
ConstrainableFeature::ConstrainableFeature(const FeatureId& feature)
    : m_oFeature(feature), m_pContexts(OneContext(FeatureIdWithContext(FeatureId(DataModelIds::FEATURE_JOB_LEVEL)))),
      m_eIncludeOrExclude(DataModelIds::SET_INCLUDE)
{
}

// Splits a full path: the last feature becomes the feature itself, and the context it sits in
// becomes the only member of the set.
ConstrainableFeature::ConstrainableFeature(const FeatureIdWithContext& feature)
    : m_oFeature(feature.GetFeatureId()), m_pContexts(OneContext(*feature.GetContext())),
      m_eIncludeOrExclude(DataModelIds::SET_INCLUDE)
{
}

ConstrainableFeature::ConstrainableFeature(const FeatureId& feature, const FeatureIdWithContext& context)
    : m_oFeature(feature), m_pContexts(OneContext(context)), m_eIncludeOrExclude(DataModelIds::SET_INCLUDE)
{
}

// Copies the set, so a per-thread named set can be passed in and the feature does not depend on
// that thread's storage afterwards.
ConstrainableFeature::ConstrainableFeature(const FeatureId& feature, const ContextSet& contexts,
                                           DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude)
    : m_oFeature(feature), m_pContexts(new ContextSet(contexts)), m_eIncludeOrExclude(includeOrExclude)
{
}

// Shares the caller's set: members added to it later count for this feature too. A null pointer is
// replaced by an empty set, because the other methods dereference m_pContexts without a check.
ConstrainableFeature::ConstrainableFeature(const FeatureId& feature, const SharedPtr<ContextSet>& contexts,
                                           DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude)
    : m_oFeature(feature), m_pContexts(contexts ? contexts : SharedPtr<ContextSet>(new ContextSet())),
      m_eIncludeOrExclude(includeOrExclude)
{
}

ConstrainableFeature::ConstrainableFeature(const ConstrainableFeature& other) = default;
ConstrainableFeature& ConstrainableFeature::operator=(const ConstrainableFeature& other) = default;
ConstrainableFeature::~ConstrainableFeature() = default;

unsigned int ConstrainableFeature::GetNumberOfContexts() const noexcept { return m_pContexts->GetSize(); }

ContextSetIterator ConstrainableFeature::GetContextSetIterator() const { return m_pContexts->GetIterator(); }

// The feature must be the same, and its context must be in the set, or outside it for SET_EXCLUDE.
// With SET_EXCLUDE an empty set thus represents the feature in every context.
bool ConstrainableFeature::IsRepresented(const FeatureIdWithContext& feature) const
{
    if (feature.GetFeatureId().GetFeatureEnum() != m_oFeature.GetFeatureEnum())
        return false;
    const bool contained = m_pContexts->Contains(*feature.GetContext());
    return m_eIncludeOrExclude == DataModelIds::SET_EXCLUDE ? !contained : contained;
}

// Asks whether the given context leads to one of the members, not whether it is one itself: a
// member whose path begins with it is enough.
bool ConstrainableFeature::IsContextInvolved(const FeatureIdWithContext& context) const
{
    // An exclusion list names only what is left out, so no context can be ruled out from its
    // members.
    if (m_eIncludeOrExclude == DataModelIds::SET_EXCLUDE)
        return true;
    for (const ContextSet::ContextPtr& member : m_pContexts->GetContexts())
        if (member->StartsWith(context))
            return true;
    return false;
}

// Stores plain pointers and takes no ownership, so the engine must outlive their use. A null
// engine detaches the feature: both pointers become null and collecting states adds nothing.
void ConstrainableFeature::Initialize(ConstraintEngineMkII* engine) noexcept
{
    m_pEngine = engine;
    m_pPhase = engine ? engine->GetSpecialisationPhasePlace() : nullptr;
}

// Puts a new, unfilled holder in place, with the SharedPtr's control block inside it. A holder
// used before is only let go, not changed, so copies that share it keep their keys.
void ConstrainableFeature::MakeRepresentedKeysHolder() const
{
    ConstrainableFeatureKeys* holder = new ConstrainableFeatureKeys();
    m_pKeys = SharedPtr<ConstrainableFeatureKeys>::OwningEmbedded(holder, holder->block);
}

// Makes one look-up key per context, in the same order as the set, so key i belongs to context i;
// CollectRepresentedFeatures relies on that. The count is compared as well as the address, because
// a shared set can grow in place.
const SharedPtr<ConstrainableFeatureKeys>& ConstrainableFeature::GetRepresentedKeys() const
{
    const std::vector<ContextSet::ContextPtr>& contexts = m_pContexts->GetContexts();
    // The value's keys, made by this object or a copy of it: the holder
    // goes with the value (copied and assigned with it).
    if (m_pKeys && m_pKeys->contexts == m_pContexts.get() && m_pKeys->count == contexts.size() &&
        m_pKeys->feature == m_oFeature.GetFeatureEnum()) [[likely]]
        return m_pKeys;
    // Keys made for another value stay with the objects that share them;
    // this object makes its own.
    if (!m_pKeys || m_pKeys->contexts)
        MakeRepresentedKeysHolder();
    // The holder is unfilled at this point, either new or shared with copies that have not needed
    // keys yet. Filling it in place gives those copies the keys too.
    ConstrainableFeatureKeys& made = *m_pKeys;
    made.keys.reserve(contexts.size());
    for (const ContextSet::ContextPtr& context : contexts) {
        ConstrainableFeatureKeys::Key& key =
            made.keys.emplace_back(ConstrainableFeatureKeys::Key{FeatureIdWithContext(*context, m_oFeature)});
        // Remembered with the key so that later look-ups need not examine the context again. Such
        // a key gets item ids for its parent lists and then addresses the list template.
        key.insideList = context->ContainsListOfValuesOfListOfAttributes();
        if (key.insideList)
            key.key.EnsureParentListOfValuesHaveItemIds();
    }
    // These three values say what the keys were made for. A non-null contexts pointer also marks
    // the holder as filled, so it is not filled a second time.
    made.contexts = m_pContexts.get();
    made.count = contexts.size();
    made.feature = m_oFeature.GetFeatureEnum();
    return m_pKeys;
}

ConstraintEngineMkII::RepresentedStates::RepresentedStates() noexcept = default;
ConstraintEngineMkII::RepresentedStates::~RepresentedStates() = default;

namespace {

// Whether the memo's entry was made for a feature equal to this one (as
// ConstrainableFeature's equality has it).
bool MadeFor(const ConstraintEngineMkII::RepresentedStates& entry, const ConstrainableFeature& feature) noexcept
{
    // Comparing addresses first avoids the member-by-member comparison in the common case. The
    // entry holds a reference to its set, so that address can't pass to another set while the
    // entry exists.
    const ContextSet* contexts = feature.GetContextSet().get();
    return entry.feature == feature.GetFeatureId().GetFeatureEnum() &&
           entry.includeOrExclude == feature.GetIncludeOrExcludeEnum() &&
           (entry.contexts.get() == contexts || *entry.contexts == *contexts);
}

}  // namespace

// Returns the states found earlier in the same phase, or null when they have to be collected. It
// asks the host nothing. The pointer leads into the memo's entry, so it must not be kept beyond
// the phase.
const std::vector<SharedPtr<FeatureInfo>>* ConstrainableFeature::FindMemoisedStates() const
{
    ConstraintEngineMkII::RepresentedStatesMemo* memo = m_pEngine ? m_pEngine->GetRepresentedStatesMemo() : nullptr;
    if (!memo)
        return nullptr;
    // The entry this object made in the phase (the memo's entries stay
    // where they are until the phase ends, and the memo lives with the
    // phase's number): an object without one has none.
    const auto* entry = static_cast<const ConstraintEngineMkII::RepresentedStates*>(EntryOfPhase());
    if (!entry)
        return nullptr;
    // The answer may be used only after EntryOfPhase has confirmed the phase, since it is stored
    // together with that entry and would otherwise come from an earlier phase.
    if (m_lookUps.answer)
        return static_cast<const std::vector<SharedPtr<FeatureInfo>>*>(m_lookUps.answer);
    // Items of lists can change within a phase, so those entries are left to
    // CollectRepresentedFeatures, which checks them against the host. MadeFor rejects an entry
    // made before this object got another value.
    if (entry->insideList || !MadeFor(*entry, *this))
        return nullptr;
    // Only an entry outside lists serves, and such an entry is made once
    // in the phase (GetAllRepresentedFeatures asks here first).
    m_lookUps.answer = &entry->states;
    return &entry->states;
}

// Phase 0 means that no phase is running, so nothing kept counts. An entry stored in phase 7 is
// ignored once the engine is in phase 8; the old pointer is then never followed.
const void* ConstrainableFeature::EntryOfPhase() const noexcept
{
    const uint64_t phase = m_pEngine ? m_pEngine->GetSpecialisationPhase() : 0;
    return phase != 0 && m_lookUps.statesPhase == phase ? m_lookUps.states : nullptr;
}

namespace {

// The memo's entry the feature made in its engine's phase, else null.
ConstraintEngineMkII::RepresentedStates* MadeEntryOfPhase(const void* entry) noexcept
{
    return const_cast<ConstraintEngineMkII::RepresentedStates*>(
        static_cast<const ConstraintEngineMkII::RepresentedStates*>(entry));
}

}  // namespace

// Asks the host at most once per phase and keeps the answer. With an engine other than the
// feature's own, the phase is taken as 0, so the host is asked each time and nothing is stored.
bool ConstrainableFeature::AskNonStatusFeature(ConstraintEngineMkII& engine) const
{
    const uint64_t phase = m_pEngine == &engine ? engine.GetSpecialisationPhase() : 0;
    if (phase != 0 && m_lookUps.statusPhase == phase)
        return m_lookUps.nonStatus;
    const bool nonStatus = engine.GetHost().IsNonStatusFeature(m_oFeature);
    if (phase != 0) {
        m_lookUps.statusPhase = phase;
        m_lookUps.nonStatus = nonStatus;
    }
    return nonStatus;
}

namespace {

// Compares in order. The same paths in another order count as different, which costs only a new
// walk and never gives a stale answer.
bool SamePaths(const std::vector<FeatureIdWithContext>& a, const std::vector<FeatureIdWithContext>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].IsEqual(b[i]))
            return false;
    return true;
}

}  // namespace

// Appends the states to the vector and leaves what is already there. The memo is asked first; only
// a miss goes to the host. Without an engine nothing is added.
void ConstrainableFeature::GetAllRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& states) const
{
    if (!m_pEngine)
        return;
    if (const std::vector<SharedPtr<FeatureInfo>>* known = FindMemoisedStates()) {
        states.insert(states.end(), known->begin(), known->end());
        return;
    }
    CollectRepresentedFeatures(states, false);
}

// Has two ways to deliver. A non-null result points to the states, and the states vector is left
// untouched; this needs share and a memo, and for contexts inside lists also held, which keeps
// them alive. With a null result the states found, if any, were appended to the vector.
const std::vector<SharedPtr<FeatureInfo>>* ConstrainableFeature::CollectRepresentedFeatures(
    std::vector<SharedPtr<FeatureInfo>>& states, bool share, SharedPtr<HeldFeatureInfoStates>* held) const
{
    if (!m_pEngine)
        return nullptr;
    ConstraintEngineMkII::RepresentedStatesMemo* memo = m_pEngine->GetRepresentedStatesMemo();
    IConstraintEngineMkIIHost& host = m_pEngine->GetHost();
    bool existingKnown = false;
    std::vector<FeatureIdWithContext> existing;
    // The memo's entry of this object, which the object keeps for the phase
    // (EntryOfPhase).
    ConstraintEngineMkII::RepresentedStates* known = nullptr;
    if (memo) {
        known = MadeEntryOfPhase(EntryOfPhase());
        // Inside a list of collections: the states found before, while the
        // host knows the same contexts of the feature (the same items) and
        // its registry has kept every state.
        if (known && known->insideList && MadeFor(*known, *this)) {
            host.GetAllContextsForFeature(m_oFeature, existing);
            // Both tests are needed: equal paths show that the same items exist, and an unchanged
            // removal count shows that no state was dropped and made again under the same path.
            if (known->registryRemovals == host.GetRegistryRemovalCount() && SamePaths(existing, known->existing)) {
                const FeatureInfoVector& before = known->listStates->states;
                if (share && held) {
                    *held = known->listStates;
                    return &before;
                }
                states.insert(states.end(), before.begin(), before.end());
                return nullptr;
            }
            // Other items: the walk below asks again, as without the entry.
            existing.clear();
        }
    }
    // The states go to the memo's entry as they are, when the caller takes
    // them from there.
    SharedPtr<HeldFeatureInfoStates> listStates;
    std::vector<SharedPtr<FeatureInfo>> collected;
    std::vector<SharedPtr<FeatureInfo>>& out = memo && share ? collected : states;
    // Marks where this look-up's states begin. If the caller's vector already holds 3 states and 2
    // are added, only those from index 3 on go into the memo.
    const size_t first = out.size();
    // One state per context as a rule (items of lists add to it), each
    // found by its key made before (for this value or a copy's).
    const std::vector<ContextSet::ContextPtr>& contexts = m_pContexts->GetContexts();
    // Held while the host answers (which never changes this object's value).
    const SharedPtr<ConstrainableFeatureKeys> keys = GetRepresentedKeys();
    const ConstrainableFeatureKeys& made = *keys;
    out.reserve(first + contexts.size());
    bool insideList = false;
    for (size_t i = 0; i < made.keys.size(); ++i) {
        const ConstrainableFeatureKeys::Key& key = made.keys[i];
        // One context inside a list is enough to make the whole entry a list entry, since its
        // states can then change with the items.
        insideList = insideList || key.insideList;
        if (!key.insideList) {
            // The host may have no state for a context; null results are left out, so there can be
            // fewer states than contexts.
            if (SharedPtr<FeatureInfo> state = host.GetFeatureInfo(key.key, true))
                out.push_back(state);
            continue;
        }
        // A context inside a list of collections: the list template, then
        // every item the data model already has.
        const ContextSet::ContextPtr& context = contexts[i];
        if (SharedPtr<FeatureInfo> state = host.GetFeatureInfo(key.key, true))
            out.push_back(state);
        // Asked once per look-up and only when a context lies inside a list; further such contexts
        // reuse the answer.
        if (!existingKnown) {
            host.GetAllContextsForFeature(m_oFeature, existing);
            existingKnown = true;
        }
        for (const FeatureIdWithContext& candidate : existing) {
            // Takes items with a real id whose path is otherwise that of this context. Candidates
            // without such an id are passed over, as the template was already asked for above.
            if (!candidate.ContainsNonZeroListOfValuesItemId() || !candidate.IsEqualIgnoringListOfValuesItemIds(*context))
                continue;
            if (SharedPtr<FeatureInfo> state = host.GetFeatureInfo(FeatureIdWithContext(candidate, m_oFeature), true))
                out.push_back(state);
        }
    }
    if (!memo)
        return nullptr;
    // Inside a list of collections, this look-up's states of its own (the
    // entries made before keep theirs).
    if (insideList) {
        // A new object for each look-up: callers that hold an earlier one keep a valid vector when
        // the entry is made over.
        HeldFeatureInfoStates* room = new HeldFeatureInfoStates();
        listStates = SharedPtr<HeldFeatureInfoStates>::OwningEmbedded(room, room->block);
        if (&out == &collected)
            room->states = std::move(collected);
        else
            room->states.assign(states.begin() + static_cast<std::ptrdiff_t>(first), states.end());
    }
    // The states stay what the registry made them; the items of a list of
    // collections come and go, so such an entry keeps the contexts its items
    // came from. A walk above may have made this object's entry meanwhile:
    // it is made over then.
    ConstraintEngineMkII::RepresentedStates* own = MadeEntryOfPhase(EntryOfPhase());
    ConstraintEngineMkII::RepresentedStates& entry = own ? *own : memo->Add();
    entry.feature = m_oFeature.GetFeatureEnum();
    entry.includeOrExclude = m_eIncludeOrExclude;
    entry.contexts = m_pContexts;
    entry.insideList = insideList;
    // Read after the walk, so removals the walk itself may have caused do not make the new entry
    // look out of date.
    entry.registryRemovals = host.GetRegistryRemovalCount();
    // An entry uses either listStates or states, and the other one is emptied, so nothing is left
    // over when an entry is made over.
    if (insideList) {
        entry.existing = std::move(existing);
        entry.listStates = listStates;
        entry.states.clear();
    } else {
        entry.existing.clear();
        entry.listStates = SharedPtr<HeldFeatureInfoStates>();
    }
    // What FindMemoisedStates would now find, kept for the phase.
    if (const uint64_t phase = m_pEngine->GetSpecialisationPhase(); phase != 0) {
        m_lookUps.statesPhase = phase;
        m_lookUps.states = &entry;
        // The vector is filled further down, but its address stays the same when contents are
        // moved or assigned into it. Null for list entries sends each later request through the
        // check against the host.
        m_lookUps.answer = insideList ? nullptr : &entry.states;
    }
    if (insideList) {
        if (&out != &collected)
            return nullptr;
        // The caller gets its own reference, and the entry keeps another one. The returned pointer
        // stays valid as long as the caller holds it.
        if (held) {
            *held = std::move(listStates);
            return &(*held)->states;
        }
        // The collected vector was moved into the shared object above, so the states are copied
        // from there.
        states.insert(states.end(), entry.listStates->states.begin(), entry.listStates->states.end());
        return nullptr;
    }
    if (&out == &collected) {
        // Such an entry is never made anew in the phase (FindMemoisedStates
        // answers it first): the caller refers to its states.
        entry.states = std::move(collected);
        return &entry.states;
    }
    // The caller's vector keeps its states; the memo gets a copy of just the part added here.
    entry.states.assign(states.begin() + static_cast<std::ptrdiff_t>(first), states.end());
    return nullptr;
}

namespace {

// An entry whose states the phase's answer does not give, or one that
// needs room: out of line, so that the common case stays a few loads.
[[gnu::noinline]] void AddLookedUpFeatureEntry(const ConstrainableFeature& feature, const FeatureInfoVector* shared,
                                               RepresentedFeatureVector& features)
{
    // The new entry ends up with its states in one of two places: shared points to them, or shared
    // is null and own holds them. The memo is asked before the host, and a pointer already known
    // is used as it is.
    RepresentedFeatureEntry& entry = features.emplace_back();
    entry.shared = shared;
    if (!entry.shared)
        entry.shared = feature.FindMemoisedStates();
    if (!entry.shared)
        entry.shared = feature.CollectRepresentedFeatures(entry.own, true, &entry.held);
}

}  // namespace

[[gnu::flatten]] void AddRepresentedFeatureEntry(const ConstrainableFeature& feature, RepresentedFeatureVector& features)
{
    const FeatureInfoVector* shared = feature.PhaseAnswer();
    // A full vector also takes the slow way, although the answer is known, so that the
    // reallocation happens out of line.
    if (!shared || features.size() == features.capacity()) {
        AddLookedUpFeatureEntry(feature, shared, features);
        return;
    }
    // Only the pointer is set; own and held stay empty, because the memo's entry holds the states
    // for the phase.
    features.emplace_back().shared = shared;
}

// Compares the value only: feature, include or exclude, and contexts. The engine, the keys and the
// kept look-ups play no part. The contexts follow ContextSet's equality, so their order counts.
bool ConstrainableFeature::operator==(const ConstrainableFeature& other) const
{
    if (this == &other)
        return true;
    return m_oFeature.GetFeatureEnum() == other.m_oFeature.GetFeatureEnum() &&
           m_eIncludeOrExclude == other.m_eIncludeOrExclude &&
           (m_pContexts.get() == other.m_pContexts.get() || *m_pContexts == *other.m_pContexts);
}

// Orders by feature, then by include or exclude, then by contexts. These are the same parts that
// equality compares, so of two unequal values one is less.
bool ConstrainableFeature::operator<(const ConstrainableFeature& other) const
{
    if (m_oFeature.GetFeatureEnum() != other.m_oFeature.GetFeatureEnum())
        return m_oFeature.GetFeatureEnum() < other.m_oFeature.GetFeatureEnum();
    if (m_eIncludeOrExclude != other.m_eIncludeOrExclude)
        return m_eIncludeOrExclude < other.m_eIncludeOrExclude;
    return *m_pContexts < *other.m_pContexts;
}

// Gives the feature, then " in " or " not in ", then the set in braces, for example ending in "
// not in {kdrv-job}" for a feature excluded at the job.
CKString ConstrainableFeature::GetDumpDisplayString(bool verbose) const
{
    CKString text = m_oFeature.GetDumpDisplayString(verbose);
    text += CKString(m_eIncludeOrExclude == DataModelIds::SET_EXCLUDE ? u" not in " : u" in ");
    text += m_pContexts->GetDumpDisplayString(verbose);
    return text;
}
