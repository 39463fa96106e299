#include "modellib/datamodel/Transactor.h"

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/TransactionManager.h"
#include "toolbox/core/KovraUtilities.h"

#include "modellib/datamodel/FeaturePolicies.h"

std::atomic<uint32_t> Transactor::s_uiLastTransactorId{0};

namespace {
std::atomic<Transactor::TransactablePolicyFunction> g_transactablePolicy{nullptr};
} // namespace

void Transactor::SetTransactablePolicyFunction(TransactablePolicyFunction function) noexcept
{
    g_transactablePolicy.store(function);
}

Transactor::Transactor(TransactionManager* manager, const FeaturePolicies* policies) noexcept
    : m_pTransactionManager(manager), m_pFeaturePolicies(policies), m_uTransactorId(++s_uiLastTransactorId)
{
}

Transactor::Transactor(TransactionManager* manager, const FeaturePolicies* policies,
                       const SettingIdWithContext* settingId)
    : Transactor(manager, policies)
{
    if (settingId)
        m_pSettingId = SharedPtr<SettingIdWithContext>(settingId->Clone().release());
}

Transactor::Transactor(const Transactor&) noexcept
    : m_pTransactionManager(nullptr), m_pFeaturePolicies(nullptr), m_uTransactorId(++s_uiLastTransactorId)
{
}

Transactor& Transactor::operator=(const Transactor& other) noexcept
{
    if (this != &other) {
        m_iTransactableState = E_TRANSACTABLE_UNDECIDED;
        m_pBackupCopy = other.m_pBackupCopy;
    }
    return *this;
}

Transactor::~Transactor()
{
    if (m_pParentTransactor) {
        m_pParentTransactor = nullptr;
        m_iTransactableState = E_NOT_TRANSACTABLE;
    }
    if (m_pTransactionManager)
        m_pTransactionManager->ForgetTransactor(this);
}

uint32_t Transactor::GetNumberOfPreviousVersionsRecorded() const noexcept
{
    uint32_t n = 0;
    for (const Transactor* t = m_pBackupCopy.get(); t; t = t->m_pBackupCopy.get())
        ++n;
    return n;
}

namespace {

bool IsTransactableSetting(const FeaturePolicies& policies, const SettingIdWithContext& id)
{
    // A policy function installed for tests answers in place of the policies.
    if (Transactor::TransactablePolicyFunction f = g_transactablePolicy.load())
        return f(policies, id);
    return policies.IsTransactable(id);
}

} // namespace

bool Transactor::CanBeTransacted()
{
    if (m_iTransactableState == E_TRANSACTABLE)
        return true;
    if (m_iTransactableState == E_NOT_TRANSACTABLE)
        return false;
    m_iTransactableState = E_NOT_TRANSACTABLE;
    const AttributeId* own = GetAttributeIdPtr();
    if (m_pTransactionManager && m_pFeaturePolicies && m_pParentTransactor && own &&
        m_pParentTransactor->m_pSettingId) {
        std::unique_ptr<SettingIdWithContext> id = m_pParentTransactor->m_pSettingId->Clone();
        switch (own->GetAttributeIdType()) {
        case AttributeId::E_FEATURE_ID: {
            const auto& feature = static_cast<const FeatureId&>(*own);
            if (feature.GetFeatureEnum() == DataModelIds::FEATURE_JOB_LEVEL) {
                m_iTransactableState = E_TRANSACTABLE;
            } else {
                id->PushSetting(feature);
                if (IsTransactableSetting(*m_pFeaturePolicies, *id))
                    m_iTransactableState = E_TRANSACTABLE;
            }
            break;
        }
        case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
            id->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*own));
            m_iTransactableState = m_pParentTransactor->m_iTransactableState == E_TRANSACTABLE
                                       ? E_TRANSACTABLE
                                       : E_NOT_TRANSACTABLE;
            break;
        default:
            break;
        }
        if (m_iTransactableState == E_TRANSACTABLE)
            m_pSettingId = SharedPtr<SettingIdWithContext>(id.release());
    }
    if (m_iTransactableState != E_TRANSACTABLE)
        m_pSettingId.Reset();
    return m_iTransactableState == E_TRANSACTABLE;
}

bool Transactor::ProcessParentTransactorChange(Transactor* parent)
{
    if (!parent && !m_pParentTransactor)
        return false;
    const bool parentChanged = parent != m_pParentTransactor;
    const int32_t oldState = m_iTransactableState;
    m_pParentTransactor = parent;
    if (parent) {
        if (parent->m_pTransactionManager)
            m_pTransactionManager = parent->m_pTransactionManager;
        m_pFeaturePolicies = parent->m_pFeaturePolicies;
        m_iTransactableState = parent->m_iTransactableState == E_NOT_TRANSACTABLE ? E_NOT_TRANSACTABLE
                                                                                  : E_TRANSACTABLE_UNDECIDED;
    } else {
        m_iTransactableState = E_NOT_TRANSACTABLE;
    }
    CanBeTransacted();
    return parentChanged || m_iTransactableState != oldState;
}

void Transactor::ProcessParentTransactorChangeOnNewTransaction(Transactor* parent)
{
    m_iTransactableState = E_NOT_TRANSACTABLE;
    m_pParentTransactor = parent;
    if (parent && parent->m_pTransactionManager) {
        m_pTransactionManager = parent->m_pTransactionManager;
        m_pTransactionManager->AddPendingTransactor(this);
    }
}

void Transactor::BeginChange()
{
    if (m_iChangeDepth == 0 && CanBeTransacted() && m_pTransactionManager)
        m_pTransactionManager->RecordChange(this);
    ++m_iChangeDepth;
}

void Transactor::EndChange()
{
    if (m_iChangeDepth >= 1)
        --m_iChangeDepth;
}

CKString Transactor::GetDumpDisplayString() const
{
    const auto idText = [](const Transactor* t) {
        const AttributeId* id = t ? t->GetAttributeIdPtr() : nullptr;
        return id ? id->GetDumpDisplayString(false) : CKString(u"NULL");
    };
    const auto keyText = [](const Transactor* t) {
        const SettingIdWithContext* key = t ? t->GetSettingIdWithContext() : nullptr;
        return key ? key->GetDumpDisplayString(false) : CKString(u"NULL");
    };
    return KovraUtilities::formatString(
        u"Transactor(0x%Ix) (%s) - Parent Transactor: 0x%Ix (%s), Transactable enum: %ld, # of previous versions "
        u"stored: %ld, SettingIdWithContext: %s, Parent's SettingIdWithContext: %s ",
        reinterpret_cast<uintptr_t>(this), idText(this), reinterpret_cast<uintptr_t>(m_pParentTransactor),
        idText(m_pParentTransactor), m_iTransactableState, static_cast<int32_t>(GetNumberOfPreviousVersionsRecorded()),
        keyText(this), keyText(m_pParentTransactor));
}

