#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"

#include "toolbox/core/KovraUtilities.h"

namespace {

template <class E>
std::unique_ptr<E> Copy(const std::unique_ptr<E>& cell)
{
    return cell ? std::make_unique<E>(*cell) : nullptr;
}

// Right wins.
template <class E>
std::unique_ptr<E> Combine(const std::unique_ptr<E>& left, const std::unique_ptr<E>& right)
{
    if (right)
        return std::make_unique<E>(*right);
    return Copy(left);
}

template <class E>
bool SameCell(const std::unique_ptr<E>& a, const std::unique_ptr<E>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

}  // namespace

ConstraintMkIIOptions::ConstraintMkIIOptions() = default;

ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintType type) : m_pType(std::make_unique<ConstraintType>(type))
{
    if (type == CT_INTERATTRIBUTE_SYNCHRONIZATION) {
        m_pDisableBehavior = std::make_unique<DisableBehaviorEnum>(DBE_DISABLE_NOTHING);
        m_pRollback = std::make_unique<AllowOrPreventRollbackEnum>(RB_PREVENT_ROLLBACK);
    }
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBehaviorEnum value)
    : m_pDisableBehavior(std::make_unique<DisableBehaviorEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum value)
    : m_pCapabilityRemoval(std::make_unique<AllowOrPreventCapabilityRemovalEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum value)
    : m_pDisableByPriority(std::make_unique<DisableBasedOnFeaturePriorityEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventRollbackEnum value)
    : m_pRollback(std::make_unique<AllowOrPreventRollbackEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(IsCBRConstraintEnum value)
    : m_pCbr(std::make_unique<IsCBRConstraintEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintDebugEnum value)
    : m_pDebug(std::make_unique<ConstraintDebugEnum>(value))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(unsigned int infoBtnMsgId)
    : m_pInfoBtnMsgId(std::make_unique<unsigned int>(infoBtnMsgId))
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(const SharedPtr<IConstraintMsgRequest>& request) : m_pMsgRequest(request)
{
}
ConstraintMkIIOptions::ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum priority)
    : m_pPriority(std::make_unique<DataModelIds::ObserverPriorityEnum>(priority))
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(const ConstraintMkIIOptions& other)
    : m_pType(Copy(other.m_pType)), m_pDisableBehavior(Copy(other.m_pDisableBehavior)),
      m_pCapabilityRemoval(Copy(other.m_pCapabilityRemoval)), m_pDisableByPriority(Copy(other.m_pDisableByPriority)),
      m_pRollback(Copy(other.m_pRollback)), m_pCbr(Copy(other.m_pCbr)), m_pDebug(Copy(other.m_pDebug)),
      m_pInfoBtnMsgId(Copy(other.m_pInfoBtnMsgId)), m_pMsgRequest(other.m_pMsgRequest),
      m_pPriority(Copy(other.m_pPriority))
{
}

ConstraintMkIIOptions& ConstraintMkIIOptions::operator=(const ConstraintMkIIOptions& other)
{
    if (this == &other)
        return *this;
    m_pType = Copy(other.m_pType);
    m_pDisableBehavior = Copy(other.m_pDisableBehavior);
    m_pCapabilityRemoval = Copy(other.m_pCapabilityRemoval);
    m_pDisableByPriority = Copy(other.m_pDisableByPriority);
    m_pRollback = Copy(other.m_pRollback);
    m_pCbr = Copy(other.m_pCbr);
    m_pDebug = Copy(other.m_pDebug);
    m_pInfoBtnMsgId = Copy(other.m_pInfoBtnMsgId);
    m_pMsgRequest = other.m_pMsgRequest;
    m_pPriority = Copy(other.m_pPriority);
    return *this;
}

ConstraintMkIIOptions::~ConstraintMkIIOptions() = default;

SharedPtr<ConstraintMkIIOptions> ConstraintMkIIOptions::Clone() const
{
    return SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions(*this));
}

ConstraintMkIIOptions ConstraintMkIIOptions::operator|(const ConstraintMkIIOptions& other) const
{
    ConstraintMkIIOptions result;
    result.m_pType = Combine(m_pType, other.m_pType);
    result.m_pDisableBehavior = Combine(m_pDisableBehavior, other.m_pDisableBehavior);
    // Only a restriction disables: any other type keeps its disable
    // behaviour at "nothing".
    if (result.m_pType && *result.m_pType != CT_INTERATTRIBUTE_RESTRICTION && result.m_pDisableBehavior &&
        *result.m_pDisableBehavior != DBE_DISABLE_NOTHING)
        *result.m_pDisableBehavior = DBE_DISABLE_NOTHING;
    result.m_pCapabilityRemoval = Combine(m_pCapabilityRemoval, other.m_pCapabilityRemoval);
    result.m_pDisableByPriority = Combine(m_pDisableByPriority, other.m_pDisableByPriority);
    result.m_pRollback = Combine(m_pRollback, other.m_pRollback);
    result.m_pCbr = Combine(m_pCbr, other.m_pCbr);
    result.m_pDebug = Combine(m_pDebug, other.m_pDebug);
    result.m_pInfoBtnMsgId = Combine(m_pInfoBtnMsgId, other.m_pInfoBtnMsgId);
    result.m_pMsgRequest = other.m_pMsgRequest ? other.m_pMsgRequest : m_pMsgRequest;
    result.m_pPriority = Combine(m_pPriority, other.m_pPriority);
    return result;
}

bool ConstraintMkIIOptions::operator==(const ConstraintMkIIOptions& other) const
{
    if (this == &other)
        return true;
    if (!SameCell(m_pType, other.m_pType) || !SameCell(m_pDisableBehavior, other.m_pDisableBehavior) ||
        !SameCell(m_pCapabilityRemoval, other.m_pCapabilityRemoval) ||
        !SameCell(m_pDisableByPriority, other.m_pDisableByPriority) || !SameCell(m_pRollback, other.m_pRollback) ||
        !SameCell(m_pCbr, other.m_pCbr) || !SameCell(m_pDebug, other.m_pDebug) ||
        !SameCell(m_pInfoBtnMsgId, other.m_pInfoBtnMsgId))
        return false;
    if (!m_pMsgRequest || !other.m_pMsgRequest)
        return !m_pMsgRequest && !other.m_pMsgRequest;
    return m_pMsgRequest->IsEqual(*other.m_pMsgRequest);
}

namespace {
template <class E>
bool Passes(const std::unique_ptr<E>& mine, const std::unique_ptr<E>& theirs)
{
    if (!mine)
        return true;
    return theirs && *mine < *theirs;
}
}  // namespace

bool ConstraintMkIIOptions::operator<(const ConstraintMkIIOptions& other) const
{
    if (this == &other)
        return false;
    if (!Passes(m_pType, other.m_pType) || !Passes(m_pDisableBehavior, other.m_pDisableBehavior) ||
        !Passes(m_pCapabilityRemoval, other.m_pCapabilityRemoval) ||
        !Passes(m_pDisableByPriority, other.m_pDisableByPriority) || !Passes(m_pRollback, other.m_pRollback) ||
        !Passes(m_pCbr, other.m_pCbr) || !Passes(m_pDebug, other.m_pDebug) ||
        !Passes(m_pInfoBtnMsgId, other.m_pInfoBtnMsgId))
        return false;
    if (m_pMsgRequest && other.m_pMsgRequest)
        return m_pMsgRequest->LessThan(*other.m_pMsgRequest);
    // Without two requests: smaller when some option was compared (and an
    // absent request orders before a present one).
    if (!m_pMsgRequest && other.m_pMsgRequest)
        return true;
    if (m_pMsgRequest)
        return false;
    return m_pType || m_pDisableBehavior || m_pCapabilityRemoval || m_pDisableByPriority || m_pRollback || m_pCbr ||
           m_pDebug || m_pInfoBtnMsgId;
}

ConstraintMkIIOptions::ConstraintType ConstraintMkIIOptions::GetConstraintType() const noexcept
{
    return m_pType ? *m_pType : CT_INTERATTRIBUTE_RESTRICTION;
}

ConstraintMkIIOptions::DisableBehaviorEnum ConstraintMkIIOptions::GetDisableBehaviorEnum() const noexcept
{
    if (m_pDisableBehavior)
        return *m_pDisableBehavior;
    const ConstraintType type = GetConstraintType();
    return type == CT_INTERATTRIBUTE_RESTRICTION || type == CT_INTERATTRIBUTE_DEFAULT_RESTRICTION
               ? DBE_DISABLE_VALUES_ONLY
               : DBE_DISABLE_NOTHING;
}

ConstraintMkIIOptions::AllowOrPreventCapabilityRemovalEnum
ConstraintMkIIOptions::GetAllowOrPreventCapabilityRemovalEnum() const noexcept
{
    return m_pCapabilityRemoval ? *m_pCapabilityRemoval : CRE_ALLOW_CAPABILITY_REMOVAL;
}
ConstraintMkIIOptions::DisableBasedOnFeaturePriorityEnum
ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityEnum() const noexcept
{
    return m_pDisableByPriority ? *m_pDisableByPriority : DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY;
}
ConstraintMkIIOptions::AllowOrPreventRollbackEnum ConstraintMkIIOptions::GetAllowOrPreventRollbackEnum() const noexcept
{
    return m_pRollback ? *m_pRollback : RB_ALLOW_ROLLBACK;
}
ConstraintMkIIOptions::ConstraintDebugEnum ConstraintMkIIOptions::GetConstraintDebugEnum() const noexcept
{
    return m_pDebug ? *m_pDebug : CDBG_CONSTRAINT_DEBUG_NONE;
}
unsigned int ConstraintMkIIOptions::GetInfoBtnMsgId() const noexcept { return m_pInfoBtnMsgId ? *m_pInfoBtnMsgId : 0; }

DataModelIds::ObserverPriorityEnum ConstraintMkIIOptions::GetPriority() const noexcept
{
    if (m_pPriority)
        return *m_pPriority;
    switch (GetConstraintType()) {
    case CT_INTERATTRIBUTE_PREFERENCE: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES;
    case CT_INTERATTRIBUTE_SYNCHRONIZATION: return DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;
    case CT_INTERATTRIBUTE_DEFAULT_RESTRICTION: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION;
    default: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS;
    }
}

bool ConstraintMkIIOptions::IsCbr() const noexcept { return m_pCbr && *m_pCbr == CBR_TRUE; }

void ConstraintMkIIOptions::SetConstraintType(ConstraintType value) { m_pType = std::make_unique<ConstraintType>(value); }
void ConstraintMkIIOptions::SetDisableBehaviorEnum(DisableBehaviorEnum value)
{
    m_pDisableBehavior = std::make_unique<DisableBehaviorEnum>(value);
}
void ConstraintMkIIOptions::SetAllowOrPreventCapabilityRemovalEnum(AllowOrPreventCapabilityRemovalEnum value)
{
    m_pCapabilityRemoval = std::make_unique<AllowOrPreventCapabilityRemovalEnum>(value);
}
void ConstraintMkIIOptions::SetDisableBasedOnFeaturePriorityEnum(DisableBasedOnFeaturePriorityEnum value)
{
    m_pDisableByPriority = std::make_unique<DisableBasedOnFeaturePriorityEnum>(value);
}
void ConstraintMkIIOptions::SetAllowOrPreventRollbackEnum(AllowOrPreventRollbackEnum value)
{
    m_pRollback = std::make_unique<AllowOrPreventRollbackEnum>(value);
}
void ConstraintMkIIOptions::SetIsCbr(bool cbr) { m_pCbr = std::make_unique<IsCBRConstraintEnum>(cbr ? CBR_TRUE : CBR_FALSE); }
void ConstraintMkIIOptions::SetConstraintDebugEnum(ConstraintDebugEnum value)
{
    m_pDebug = std::make_unique<ConstraintDebugEnum>(value);
}
void ConstraintMkIIOptions::SetInfoBtnMsgId(unsigned int id) { m_pInfoBtnMsgId = std::make_unique<unsigned int>(id); }
void ConstraintMkIIOptions::SetPriority(DataModelIds::ObserverPriorityEnum priority)
{
    m_pPriority = std::make_unique<DataModelIds::ObserverPriorityEnum>(priority);
}

// ---- dumps ---------------------------------------------------------------------

namespace {
CKString Named(const char16_t* name) { return name ? CKString(name) : CKString(); }
CKString Default(bool showDefault, const char16_t* text) { return showDefault ? CKString(text) : CKString(); }
}  // namespace

CKString ConstraintMkIIOptions::GetConstraintTypeDumpDisplayString(bool showDefault) const
{
    if (!m_pType)
        return Default(showDefault, u"*CT_INTERATTRIBUTE_RESTRICTION");
    switch (*m_pType) {
    case CT_INTERATTRIBUTE_RESTRICTION: return Named(u"CT_INTERATTRIBUTE_RESTRICTION");
    case CT_INTERATTRIBUTE_PREFERENCE: return Named(u"CT_INTERATTRIBUTE_PREFERENCE");
    case CT_INTERATTRIBUTE_DEFAULT_RESTRICTION: return Named(u"CT_INTERATTRIBUTE_DEFAULT_RESTRICTION");
    case CT_INTERATTRIBUTE_SYNCHRONIZATION: return Named(u"CT_INTERATTRIBUTE_SYNCHRONIZATION");
    }
    return CKString();
}

CKString ConstraintMkIIOptions::GetDisableBehaviorDumpDisplayString(bool showDefault) const
{
    if (!m_pDisableBehavior)
        return Default(showDefault, u"*DBE_DISABLE_VALUES_ONLY");
    switch (*m_pDisableBehavior) {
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
    if (!m_pCapabilityRemoval)
        return Default(showDefault, u"*CRE_ALLOW_CAPABILITY_REMOVAL");
    return *m_pCapabilityRemoval == CRE_PREVENT_CAPABILITY_REMOVAL ? Named(u"CRE_PREVENT_CAPABILITY_REMOVAL")
           : *m_pCapabilityRemoval == CRE_ALLOW_CAPABILITY_REMOVAL ? Named(u"CRE_ALLOW_CAPABILITY_REMOVAL")
                                                                   : CKString();
}

CKString ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityDumpDisplayString(bool showDefault) const
{
    if (!m_pDisableByPriority)
        return Default(showDefault, u"*DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY");
    return *m_pDisableByPriority == DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY
               ? Named(u"DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY")
           : *m_pDisableByPriority == DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY
               ? Named(u"DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY")
               : CKString();
}

CKString ConstraintMkIIOptions::GetAllowOrPreventRollbackDumpDisplayString(bool showDefault) const
{
    if (!m_pRollback)
        return Default(showDefault, u"*RB_ALLOW_ROLLBACK");
    return *m_pRollback == RB_PREVENT_ROLLBACK ? Named(u"RB_PREVENT_ROLLBACK")
           : *m_pRollback == RB_ALLOW_ROLLBACK ? Named(u"RB_ALLOW_ROLLBACK")
                                               : CKString();
}

CKString ConstraintMkIIOptions::GetIsCbrConstraintDumpDisplayString(bool showDefault) const
{
    if (!m_pCbr)
        return Default(showDefault, u"*CBR_FALSE");
    return *m_pCbr == CBR_TRUE ? Named(u"CBR_TRUE") : *m_pCbr == CBR_FALSE ? Named(u"CBR_FALSE") : CKString();
}

CKString ConstraintMkIIOptions::GetConstraintDebugDumpDisplayString(bool showDefault) const
{
    if (!m_pDebug)
        return Default(showDefault, u"*CDBG_CONSTRAINT_DEBUG_NONE");
    switch (*m_pDebug) {
    case CDBG_CONSTRAINT_DEBUG_NONE: return Named(u"CDBG_CONSTRAINT_DEBUG_NONE");
    case CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE: return Named(u"CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE");
    case CDBG_CONSTRAINT_DEBUG_TEST: return Named(u"CDBG_CONSTRAINT_DEBUG_TEST");
    }
    return CKString();
}

CKString ConstraintMkIIOptions::GetConstrInfoBtnMsgResIdDumpDisplayString(bool showDefault) const
{
    if (!m_pInfoBtnMsgId)
        return Default(showDefault, u"InfoBtnMsgResId: 0");
    return KovraUtilities::formatString(u"InfoBtnMsgResId: %u", *m_pInfoBtnMsgId);
}

CKString ConstraintMkIIOptions::GetPriorityDumpDisplayString(bool showDefault) const
{
    if (!m_pPriority)
        return Default(showDefault, u"*OBSERVER_PRIORITY_CONSTRAINTS");
    return DataModelIds::GetObserverPriorityDebugDisplayString(*m_pPriority);
}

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
        if (part.IsEmpty())
            continue;
        text += part;
        text += CKString(u", ");
    }
    return text;
}
