/*
 * Holds the options of a rule as separate cells, each set or unset, so that small option objects
 * can be merged with | into one full set. An unset cell means "not stated": a merge lets the other
 * side's value through, and the getters here answer with a default without storing it. Comparison
 * works on the stored cells rather than on the getters' answers, and leaves the priority out. The
 * dump functions turn the cells into enumerator names, and the combined dump strings together
 * those that are set.
 */
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"

#include "toolbox/core/KovraUtilities.h"

namespace {

// Right wins.
template <class E>
const std::optional<E>& Combine(const std::optional<E>& left, const std::optional<E>& right)
{
    // Both branches are the caller's own cells, so this hands back a reference to one of them
    // without a copy. A right cell that is set wins even when it holds the default value.
    return right ? right : left;
}

// Two unset cells match; an unset cell and a set one do not, even if the set one holds the
// default. An unset rollback therefore differs from a stored RB_ALLOW_ROLLBACK, although
// GetAllowOrPreventRollbackEnum answers the same for both.
template <class E>
bool SameCell(const std::optional<E>& a, const std::optional<E>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

}  // namespace

ConstraintMkIIOptions::ConstraintMkIIOptions() = default;

// Synchronization brings two more cells with it, and they count as stated. Merged in as the right
// operand, such an object replaces a left RB_ALLOW_ROLLBACK with RB_PREVENT_ROLLBACK; a still
// later right operand can change the rollback again.
ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintType type) : m_oType(type)
{
    if (type == CT_INTERATTRIBUTE_SYNCHRONIZATION) {
        m_oDisableBehavior = DBE_DISABLE_NOTHING;
        m_oRollback = RB_PREVENT_ROLLBACK;
    }
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBehaviorEnum value)
    : m_oDisableBehavior(value)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum value)
    : m_oCapabilityRemoval(value)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum value)
    : m_oDisableByPriority(value)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventRollbackEnum value)
    : m_oRollback(value)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(IsCBRConstraintEnum value)
    : m_oCbr(value)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintDebugEnum value)
    : m_oDebug(value)
{
}
// An id of 0 is stored as a set cell, so in a merge it replaces a nonzero id on the left.
ConstraintMkIIOptions::ConstraintMkIIOptions(unsigned int infoBtnMsgId)
    : m_oInfoBtnMsgId(infoBtnMsgId)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(const SharedPtr<IConstraintMsgRequest>& request) : m_pMsgRequest(request)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum priority)
    : m_oPriority(priority)
{
}

// Lists its fields by hand, so a new option has to be added here, in operator=, in operator| and
// in the comparisons. The embedded handle block is left out on purpose: it belongs to the
// SharedPtr of one object and must not travel with the values. The message request is shared with
// the source, not duplicated.
ConstraintMkIIOptions::ConstraintMkIIOptions(const ConstraintMkIIOptions& other)
    : m_oType(other.m_oType), m_oDisableBehavior(other.m_oDisableBehavior),
      m_oCapabilityRemoval(other.m_oCapabilityRemoval), m_oDisableByPriority(other.m_oDisableByPriority),
      m_oRollback(other.m_oRollback), m_oCbr(other.m_oCbr), m_oDebug(other.m_oDebug),
      m_oInfoBtnMsgId(other.m_oInfoBtnMsgId), m_pMsgRequest(other.m_pMsgRequest),
      m_oPriority(other.m_oPriority)
{
}

// Replaces every option, so a cell unset in the source becomes unset here; use operator| to keep
// the values the other side does not state. The handle block stays untouched, so SharedPtrs
// already holding this object remain valid.
ConstraintMkIIOptions& ConstraintMkIIOptions::operator=(const ConstraintMkIIOptions& other)
{
    if (this == &other)
        return *this;
    m_oType = other.m_oType;
    m_oDisableBehavior = other.m_oDisableBehavior;
    m_oCapabilityRemoval = other.m_oCapabilityRemoval;
    m_oDisableByPriority = other.m_oDisableByPriority;
    m_oRollback = other.m_oRollback;
    m_oCbr = other.m_oCbr;
    m_oDebug = other.m_oDebug;
    m_oInfoBtnMsgId = other.m_oInfoBtnMsgId;
    m_pMsgRequest = other.m_pMsgRequest;
    m_oPriority = other.m_oPriority;
    return *this;
}

// The destructor: RuleTeardown.cpp (the options of every rule's definition die there).

SharedPtr<ConstraintMkIIOptions> ConstraintMkIIOptions::Clone() const
{
    // The SharedPtr takes ownership of the new object and uses the control block inside it, which
    // saves a second allocation. Unlike equality, the copy includes the priority.
    ConstraintMkIIOptions* copy = new ConstraintMkIIOptions(*this);
    return SharedPtr<ConstraintMkIIOptions>::OwningEmbedded(copy, copy->m_oHandleBlock);
}

// Builds a third object and leaves both operands as they are. Order matters, since the right
// operand wins cell by cell: id 3 | id 7 gives 7, while id 3 | an unset id keeps 3.
ConstraintMkIIOptions ConstraintMkIIOptions::operator|(const ConstraintMkIIOptions& other) const
{
    ConstraintMkIIOptions result;
    result.m_oType = Combine(m_oType, other.m_oType);
    result.m_oDisableBehavior = Combine(m_oDisableBehavior, other.m_oDisableBehavior);
    // Only a restriction disables: any other type keeps its disable
    // behaviour at "nothing".
    if (result.m_oType && *result.m_oType != CT_INTERATTRIBUTE_RESTRICTION && result.m_oDisableBehavior &&
        *result.m_oDisableBehavior != DBE_DISABLE_NOTHING)
        *result.m_oDisableBehavior = DBE_DISABLE_NOTHING;
    // The disable rule above has looked at the merged type, so it also applies when type and
    // behaviour come from different operands: CT_INTERATTRIBUTE_PREFERENCE | DBE_DISABLE_CONTROLS
    // ends as DBE_DISABLE_NOTHING. With no type, or no behaviour, stated on either side, nothing
    // is forced.
    result.m_oCapabilityRemoval = Combine(m_oCapabilityRemoval, other.m_oCapabilityRemoval);
    result.m_oDisableByPriority = Combine(m_oDisableByPriority, other.m_oDisableByPriority);
    result.m_oRollback = Combine(m_oRollback, other.m_oRollback);
    result.m_oCbr = Combine(m_oCbr, other.m_oCbr);
    result.m_oDebug = Combine(m_oDebug, other.m_oDebug);
    result.m_oInfoBtnMsgId = Combine(m_oInfoBtnMsgId, other.m_oInfoBtnMsgId);
    // A null request plays the part of an unset cell: the left one is kept unless the right
    // operand has its own.
    result.m_pMsgRequest = other.m_pMsgRequest ? other.m_pMsgRequest : m_pMsgRequest;
    result.m_oPriority = Combine(m_oPriority, other.m_oPriority);
    return result;
}

// Options that differ only in priority are equal.
bool ConstraintMkIIOptions::operator==(const ConstraintMkIIOptions& other) const
{
    if (this == &other)
        return true;
    if (!SameCell(m_oType, other.m_oType) || !SameCell(m_oDisableBehavior, other.m_oDisableBehavior) ||
        !SameCell(m_oCapabilityRemoval, other.m_oCapabilityRemoval) ||
        !SameCell(m_oDisableByPriority, other.m_oDisableByPriority) || !SameCell(m_oRollback, other.m_oRollback) ||
        !SameCell(m_oCbr, other.m_oCbr) || !SameCell(m_oDebug, other.m_oDebug) ||
        !SameCell(m_oInfoBtnMsgId, other.m_oInfoBtnMsgId))
        return false;
    // A missing request equals only another missing one. Past this point both exist, so the call
    // below has an object on each side.
    if (!m_pMsgRequest || !other.m_pMsgRequest)
        return !m_pMsgRequest && !other.m_pMsgRequest;
    return m_pMsgRequest->IsEqual(*other.m_pMsgRequest);
}

namespace {
// An unset cell on the left sets no condition. A set one needs a strictly greater value on the
// right, so an equal or unset right cell fails.
template <class E>
bool Passes(const std::optional<E>& mine, const std::optional<E>& theirs)
{
    if (!mine)
        return true;
    return theirs && *mine < *theirs;
}
}  // namespace

// Every cell set on the left has to pass, not just the first that differs: id 3 against id 7
// passes, but not if both sides also state the same type. Priority takes no part.
bool ConstraintMkIIOptions::operator<(const ConstraintMkIIOptions& other) const
{
    if (this == &other)
        return false;
    if (!Passes(m_oType, other.m_oType) || !Passes(m_oDisableBehavior, other.m_oDisableBehavior) ||
        !Passes(m_oCapabilityRemoval, other.m_oCapabilityRemoval) ||
        !Passes(m_oDisableByPriority, other.m_oDisableByPriority) || !Passes(m_oRollback, other.m_oRollback) ||
        !Passes(m_oCbr, other.m_oCbr) || !Passes(m_oDebug, other.m_oDebug) ||
        !Passes(m_oInfoBtnMsgId, other.m_oInfoBtnMsgId))
        return false;
    // The cells have passed by now, and with two requests their own order decides alone.
    if (m_pMsgRequest && other.m_pMsgRequest)
        return m_pMsgRequest->LessThan(*other.m_pMsgRequest);
    // Without two requests: smaller when some option was compared (and an
    // absent request orders before a present one).
    if (!m_pMsgRequest && other.m_pMsgRequest)
        return true;
    if (m_pMsgRequest)
        return false;
    // Neither side has a request here. With no cell set on the left, nothing was really compared,
    // and the answer is false even if the right side has options.
    return m_oType || m_oDisableBehavior || m_oCapabilityRemoval || m_oDisableByPriority || m_oRollback || m_oCbr ||
           m_oDebug || m_oInfoBtnMsgId;
}

// A stored behaviour wins; otherwise the answer follows the type at the time of the call, so
// changing the type later can change it too.
ConstraintMkIIOptions::DisableBehaviorEnum ConstraintMkIIOptions::GetDisableBehaviorEnum() const noexcept
{
    if (m_oDisableBehavior)
        return *m_oDisableBehavior;
    const ConstraintType type = GetConstraintType();
    return type == CT_INTERATTRIBUTE_RESTRICTION || type == CT_INTERATTRIBUTE_DEFAULT_RESTRICTION
               ? DBE_DISABLE_VALUES_ONLY
               : DBE_DISABLE_NOTHING;
}

ConstraintMkIIOptions::DisableBasedOnFeaturePriorityEnum
ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityEnum() const noexcept
{
    return m_oDisableByPriority ? *m_oDisableByPriority : DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY;
}
ConstraintMkIIOptions::AllowOrPreventRollbackEnum ConstraintMkIIOptions::GetAllowOrPreventRollbackEnum() const noexcept
{
    return m_oRollback ? *m_oRollback : RB_ALLOW_ROLLBACK;
}
ConstraintMkIIOptions::ConstraintDebugEnum ConstraintMkIIOptions::GetConstraintDebugEnum() const noexcept
{
    return m_oDebug ? *m_oDebug : CDBG_CONSTRAINT_DEBUG_NONE;
}
// 0 stands both for an unset id and for a stored 0.
unsigned int ConstraintMkIIOptions::GetInfoBtnMsgId() const noexcept { return m_oInfoBtnMsgId ? *m_oInfoBtnMsgId : 0; }

bool ConstraintMkIIOptions::IsCbr() const noexcept { return m_oCbr && *m_oCbr == CBR_TRUE; }

// Changes the type cell alone. Unlike the constructor taking a type, it adds no disable or
// rollback setting for synchronization.
void ConstraintMkIIOptions::SetConstraintType(ConstraintType value) { m_oType = value; }
// Stores the value whatever the type is; the rule that limits it by type runs only in operator|.
void ConstraintMkIIOptions::SetDisableBehaviorEnum(DisableBehaviorEnum value)
{
    m_oDisableBehavior = value;
}
void ConstraintMkIIOptions::SetAllowOrPreventCapabilityRemovalEnum(AllowOrPreventCapabilityRemovalEnum value)
{
    m_oCapabilityRemoval = value;
}
void ConstraintMkIIOptions::SetDisableBasedOnFeaturePriorityEnum(DisableBasedOnFeaturePriorityEnum value)
{
    m_oDisableByPriority = value;
}
void ConstraintMkIIOptions::SetAllowOrPreventRollbackEnum(AllowOrPreventRollbackEnum value)
{
    m_oRollback = value;
}
// Passing false stores CBR_FALSE rather than clearing the cell, so as a right operand it overrides
// a CBR_TRUE on the left.
void ConstraintMkIIOptions::SetIsCbr(bool cbr) { m_oCbr = cbr ? CBR_TRUE : CBR_FALSE; }
void ConstraintMkIIOptions::SetConstraintDebugEnum(ConstraintDebugEnum value)
{
    m_oDebug = value;
}
void ConstraintMkIIOptions::SetInfoBtnMsgId(unsigned int id) { m_oInfoBtnMsgId = id; }
void ConstraintMkIIOptions::SetPriority(DataModelIds::ObserverPriorityEnum priority)
{
    m_oPriority = priority;
}

// ---- dumps ---------------------------------------------------------------------

namespace {
CKString Named(const char16_t* name) { return name ? CKString(name) : CKString(); }
// Text for an unset cell: the default's name if the caller wants defaults shown, otherwise an
// empty string, which GetDumpDisplayString leaves out.
CKString Default(bool showDefault, const char16_t* text) { return showDefault ? CKString(text) : CKString(); }
}  // namespace

// The leading asterisk marks a default that is not stored, so it can be told from the same value
// set explicitly.
CKString ConstraintMkIIOptions::GetConstraintTypeDumpDisplayString(bool showDefault) const
{
    if (!m_oType)
        return Default(showDefault, u"*CT_INTERATTRIBUTE_RESTRICTION");
    switch (*m_oType) {
    case CT_INTERATTRIBUTE_RESTRICTION: return Named(u"CT_INTERATTRIBUTE_RESTRICTION");
    case CT_INTERATTRIBUTE_PREFERENCE: return Named(u"CT_INTERATTRIBUTE_PREFERENCE");
    case CT_INTERATTRIBUTE_DEFAULT_RESTRICTION: return Named(u"CT_INTERATTRIBUTE_DEFAULT_RESTRICTION");
    case CT_INTERATTRIBUTE_SYNCHRONIZATION: return Named(u"CT_INTERATTRIBUTE_SYNCHRONIZATION");
    }
    // Reached only by a stored value that matches none of the enumerators above; it dumps as empty
    // text.
    return CKString();
}

CKString ConstraintMkIIOptions::GetDisableBehaviorDumpDisplayString(bool showDefault) const
{
    if (!m_oDisableBehavior)
        return Default(showDefault, u"*DBE_DISABLE_VALUES_ONLY");
    switch (*m_oDisableBehavior) {
    case DBE_DISABLE_VALUES_ONLY: return Named(u"DBE_DISABLE_VALUES_ONLY");
    case DBE_DISABLE_CONTROLS: return Named(u"DBE_DISABLE_CONTROLS");
    case DBE_DISABLE_CONTROLS_AND_HIDE: return Named(u"DBE_DISABLE_CONTROLS_AND_HIDE");
    case DBE_DISABLE_CONTROLS_AND_CLEAR: return Named(u"DBE_DISABLE_CONTROLS_AND_CLEAR");
    case DBE_DISABLE_NOTHING: return Named(u"DBE_DISABLE_NOTHING");
    }
    return CKString();
}

CKString ConstraintMkIIOptions::GetAllowOrPreventCapabilityRemovalDumpDisplayString(bool showDefault) const
{
    if (!m_oCapabilityRemoval)
        return Default(showDefault, u"*CRE_ALLOW_CAPABILITY_REMOVAL");
    return *m_oCapabilityRemoval == CRE_PREVENT_CAPABILITY_REMOVAL ? Named(u"CRE_PREVENT_CAPABILITY_REMOVAL")
           : *m_oCapabilityRemoval == CRE_ALLOW_CAPABILITY_REMOVAL ? Named(u"CRE_ALLOW_CAPABILITY_REMOVAL")
                                                                   : CKString();
}

CKString ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityDumpDisplayString(bool showDefault) const
{
    if (!m_oDisableByPriority)
        return Default(showDefault, u"*DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY");
    return *m_oDisableByPriority == DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY
               ? Named(u"DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY")
           : *m_oDisableByPriority == DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY
               ? Named(u"DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY")
               : CKString();
}

CKString ConstraintMkIIOptions::GetAllowOrPreventRollbackDumpDisplayString(bool showDefault) const
{
    if (!m_oRollback)
        return Default(showDefault, u"*RB_ALLOW_ROLLBACK");
    return *m_oRollback == RB_PREVENT_ROLLBACK ? Named(u"RB_PREVENT_ROLLBACK")
           : *m_oRollback == RB_ALLOW_ROLLBACK ? Named(u"RB_ALLOW_ROLLBACK")
                                               : CKString();
}

CKString ConstraintMkIIOptions::GetIsCbrConstraintDumpDisplayString(bool showDefault) const
{
    if (!m_oCbr)
        return Default(showDefault, u"*CBR_FALSE");
    return *m_oCbr == CBR_TRUE ? Named(u"CBR_TRUE") : *m_oCbr == CBR_FALSE ? Named(u"CBR_FALSE") : CKString();
}

CKString ConstraintMkIIOptions::GetConstraintDebugDumpDisplayString(bool showDefault) const
{
    if (!m_oDebug)
        return Default(showDefault, u"*CDBG_CONSTRAINT_DEBUG_NONE");
    switch (*m_oDebug) {
    case CDBG_CONSTRAINT_DEBUG_NONE: return Named(u"CDBG_CONSTRAINT_DEBUG_NONE");
    case CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE: return Named(u"CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE");
    case CDBG_CONSTRAINT_DEBUG_TEST: return Named(u"CDBG_CONSTRAINT_DEBUG_TEST");
    }
    return CKString();
}

// The default carries no asterisk here, so with showDefault an unset id reads the same as a stored
// 0.
CKString ConstraintMkIIOptions::GetConstrInfoBtnMsgResIdDumpDisplayString(bool showDefault) const
{
    if (!m_oInfoBtnMsgId)
        return Default(showDefault, u"InfoBtnMsgResId: 0");
    return KovraUtilities::formatString(u"InfoBtnMsgResId: %u", *m_oInfoBtnMsgId);
}

CKString ConstraintMkIIOptions::GetPriorityDumpDisplayString(bool showDefault) const
{
    if (!m_oPriority)
        return Default(showDefault, u"*OBSERVER_PRIORITY_CONSTRAINTS");
    return DataModelIds::GetObserverPriorityDebugDisplayString(*m_oPriority);
}

// The argument is ignored and the parts are asked for without defaults, so only set cells appear.
// An object built from CT_INTERATTRIBUTE_SYNCHRONIZATION gives "CT_INTERATTRIBUTE_SYNCHRONIZATION,
// DBE_DISABLE_NOTHING, RB_PREVENT_ROLLBACK, " with the last separator kept; one with nothing set
// gives an empty string. The message request is not part of the text.
CKString ConstraintMkIIOptions::GetDumpDisplayString(bool) const
{
    CKString text;
    const CKString parts[] = {
        GetConstraintTypeDumpDisplayString(false),
        GetDisableBehaviorDumpDisplayString(false),
        GetAllowOrPreventCapabilityRemovalDumpDisplayString(false),
        GetDisableBasedOnFeaturePriorityDumpDisplayString(false),
        GetAllowOrPreventRollbackDumpDisplayString(false),
        GetIsCbrConstraintDumpDisplayString(false),
        GetConstraintDebugDumpDisplayString(false),
        GetConstrInfoBtnMsgResIdDumpDisplayString(false),
        GetPriorityDumpDisplayString(false),
    };
    for (const CKString& part : parts) {
        // Skipping empty parts keeps unset cells from leaving bare separators behind.
        if (part.IsEmpty())
            continue;
        text += part;
        text += CKString(u", ");
    }
    return text;
}
