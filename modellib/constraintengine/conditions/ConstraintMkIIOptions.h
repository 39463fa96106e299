#pragma once
// ConstraintMkIIOptions: the option record of a constraint (type, disable
// behaviour, capability removal, feature-priority disabling, rollback, CBR
// flag, debug mode, information-button message id, message request,
// observer priority). Every option is optional: an unset option reports its
// default, which for the disable behaviour and the priority depends on the
// type. Rules combine single-option objects with operator|; the right
// operand wins.

#include <cstdint>
#include <memory>
#include <optional>

#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/Notification.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintMkIIOptions {
public:
    enum ConstraintType : int32_t {
        CT_INTERATTRIBUTE_RESTRICTION = 10,
        CT_INTERATTRIBUTE_PREFERENCE = 11,
        CT_INTERATTRIBUTE_DEFAULT_RESTRICTION = 12,
        CT_INTERATTRIBUTE_SYNCHRONIZATION = 13,
    };
    enum DisableBehaviorEnum : int32_t {
        DBE_DISABLE_VALUES_ONLY = 20,
        DBE_DISABLE_CONTROLS = 21,
        DBE_DISABLE_CONTROLS_AND_HIDE = 22,
        DBE_DISABLE_CONTROLS_AND_CLEAR = 23,
        DBE_DISABLE_NOTHING = 24,
    };
    enum AllowOrPreventCapabilityRemovalEnum : int32_t {
        CRE_ALLOW_CAPABILITY_REMOVAL = 30,
        CRE_PREVENT_CAPABILITY_REMOVAL = 31,
    };
    enum DisableBasedOnFeaturePriorityEnum : int32_t {
        DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY = 40,
        DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY = 41,
    };
    enum AllowOrPreventRollbackEnum : int32_t {
        RB_ALLOW_ROLLBACK = 50,
        RB_PREVENT_ROLLBACK = 51,
    };
    enum IsCBRConstraintEnum : int32_t {
        CBR_FALSE = 60,
        CBR_TRUE = 61,
    };
    enum ConstraintDebugEnum : int32_t {
        CDBG_CONSTRAINT_DEBUG_NONE = 70,
        CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE = 71,
        CDBG_CONSTRAINT_DEBUG_TEST = 72,
    };

    ConstraintMkIIOptions();
    // Type 13 also sets disable behaviour 24 and rollback 51.
    ConstraintMkIIOptions(ConstraintType type);
    ConstraintMkIIOptions(DisableBehaviorEnum value);
    ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum value);
    ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum value);
    ConstraintMkIIOptions(AllowOrPreventRollbackEnum value);
    ConstraintMkIIOptions(IsCBRConstraintEnum value);
    ConstraintMkIIOptions(ConstraintDebugEnum value);
    // The information-button message id.
    ConstraintMkIIOptions(unsigned int infoBtnMsgId);
    ConstraintMkIIOptions(const SharedPtr<IConstraintMsgRequest>& request);
    ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum priority);
    // Deep copy of every set option; the message request is shared.
    ConstraintMkIIOptions(const ConstraintMkIIOptions& other);
    ConstraintMkIIOptions& operator=(const ConstraintMkIIOptions& other);
    ~ConstraintMkIIOptions();

    // Objects come from the calling thread's fixed-block pool.
    KOVRA_DATAMODEL_POOLED(ConstraintMkIIOptions, E_POOL_CONSTRAINT_MK_II_OPTIONS)

    // A copy of its own, with its SharedPtr's control block inside it (the
    // rules handed to every model copy their options).
    SharedPtr<ConstraintMkIIOptions> Clone() const;

    // Right wins; a set type other than 10 turns a set disable behaviour
    // other than 24 into 24.
    ConstraintMkIIOptions operator|(const ConstraintMkIIOptions& other) const;
    // The priority is not compared.
    bool operator==(const ConstraintMkIIOptions& other) const;
    bool operator!=(const ConstraintMkIIOptions& other) const { return !(*this == other); }
    bool operator<(const ConstraintMkIIOptions& other) const;

    ConstraintType GetConstraintType() const noexcept { return m_oType ? *m_oType : CT_INTERATTRIBUTE_RESTRICTION; }
    DisableBehaviorEnum GetDisableBehaviorEnum() const noexcept;
    AllowOrPreventCapabilityRemovalEnum GetAllowOrPreventCapabilityRemovalEnum() const noexcept
    {
        return m_oCapabilityRemoval ? *m_oCapabilityRemoval : CRE_ALLOW_CAPABILITY_REMOVAL;
    }
    DisableBasedOnFeaturePriorityEnum GetDisableBasedOnFeaturePriorityEnum() const noexcept;
    AllowOrPreventRollbackEnum GetAllowOrPreventRollbackEnum() const noexcept;
    ConstraintDebugEnum GetConstraintDebugEnum() const noexcept;
    unsigned int GetInfoBtnMsgId() const noexcept;
    // The set priority, else the one the constraint type gives.
    DataModelIds::ObserverPriorityEnum GetPriority() const noexcept
    {
        if (m_oPriority)
            return *m_oPriority;
        switch (GetConstraintType()) {
        case CT_INTERATTRIBUTE_PREFERENCE: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES;
        case CT_INTERATTRIBUTE_SYNCHRONIZATION: return DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;
        case CT_INTERATTRIBUTE_DEFAULT_RESTRICTION: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION;
        default: return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS;
        }
    }
    SharedPtr<IConstraintMsgRequest> GetConstraintMsgRequest() const { return m_pMsgRequest; }
    bool IsCbr() const noexcept;
    bool IsDisableBehaviorSpecified() const noexcept { return m_oDisableBehavior.has_value(); }
    bool IsConstraintTypeSpecified() const noexcept { return m_oType.has_value(); }
    bool IsPrioritySpecified() const noexcept { return m_oPriority.has_value(); }

    void SetConstraintType(ConstraintType value);
    void SetDisableBehaviorEnum(DisableBehaviorEnum value);
    void SetAllowOrPreventCapabilityRemovalEnum(AllowOrPreventCapabilityRemovalEnum value);
    void SetDisableBasedOnFeaturePriorityEnum(DisableBasedOnFeaturePriorityEnum value);
    void SetAllowOrPreventRollbackEnum(AllowOrPreventRollbackEnum value);
    void SetIsCbr(bool cbr);
    void SetConstraintDebugEnum(ConstraintDebugEnum value);
    void SetInfoBtnMsgId(unsigned int id);
    void SetPriority(DataModelIds::ObserverPriorityEnum priority);
    void SetConstraintMsgRequest(const SharedPtr<IConstraintMsgRequest>& request) { m_pMsgRequest = request; }

    // The option's name when set; its fixed marked default ("*...") when
    // unset and showDefault is true; else "".
    CKString GetConstraintTypeDumpDisplayString(bool showDefault) const;
    CKString GetDisableBehaviorDumpDisplayString(bool showDefault) const;
    CKString GetAllowOrPreventCapabilityRemovalDumpDisplayString(bool showDefault) const;
    CKString GetDisableBasedOnFeaturePriorityDumpDisplayString(bool showDefault) const;
    CKString GetAllowOrPreventRollbackDumpDisplayString(bool showDefault) const;
    CKString GetIsCbrConstraintDumpDisplayString(bool showDefault) const;
    CKString GetConstraintDebugDumpDisplayString(bool showDefault) const;
    CKString GetConstrInfoBtnMsgResIdDumpDisplayString(bool showDefault) const;
    CKString GetPriorityDumpDisplayString(bool showDefault) const;
    // Each set option's name followed by ", ".
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

private:
    std::optional<ConstraintType> m_oType;
    std::optional<DisableBehaviorEnum> m_oDisableBehavior;
    std::optional<AllowOrPreventCapabilityRemovalEnum> m_oCapabilityRemoval;
    std::optional<DisableBasedOnFeaturePriorityEnum> m_oDisableByPriority;
    std::optional<AllowOrPreventRollbackEnum> m_oRollback;
    std::optional<IsCBRConstraintEnum> m_oCbr;
    std::optional<ConstraintDebugEnum> m_oDebug;
    std::optional<unsigned int> m_oInfoBtnMsgId;
    SharedPtr<IConstraintMsgRequest> m_pMsgRequest;
    std::optional<DataModelIds::ObserverPriorityEnum> m_oPriority;
    SharedPtrEmbeddedBlock m_oHandleBlock;
};
