#pragma once
// Transactor: a node of the tree through which every change of the current
// settings is recorded for undo. Every Attribute is a Transactor; its parent
// transactor is the attribute of the list that holds it, and the root
// attribute of the current settings hangs under the root transactor of the
// TransactionManager.
//
// BeginChange/EndChange bracket every change of a transactor (and, through
// the values, of everything held in it); the first BeginChange of a
// transactable transactor in a transaction has the manager record a backup
// copy of it. A transactor is transactable when it has a manager, feature
// policies and a parent, and the feature policies accept the setting it
// stands for (capabilities never are).
//
// THREADING: the thread that owns the data model; only the id counter is
// process-wide (atomic).

#include <atomic>
#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class AttributeId;
class FeaturePolicies;
class SettingIdWithContext;
class TransactionManager;

class Transactor {
public:
    // Transactable states.
    enum TransactableStateEnum : int32_t {
        E_TRANSACTABLE_UNDECIDED = 1,
        E_NOT_TRANSACTABLE = 2,
        E_TRANSACTABLE = 3,
    };

    Transactor() noexcept : Transactor(nullptr, nullptr) {}
    Transactor(TransactionManager* manager, const FeaturePolicies* policies) noexcept;
    // A given setting id is cloned (the root transactor is built this way).
    Transactor(TransactionManager* manager, const FeaturePolicies* policies, const SettingIdWithContext* settingId);
    // A copy starts afresh: no manager, policies, backup, setting id or parent; a new id.
    Transactor(const Transactor& other) noexcept;
    // Resets the state and takes over the other's backup copy.
    Transactor& operator=(const Transactor& other) noexcept;
    // Leaves the parent and has the manager forget this transactor.
    virtual ~Transactor();

    // Slots 1 to 8.
    virtual const AttributeId* GetAttributeIdPtr() const { return nullptr; }
    // Stores the parent; true when the parent or the state changed.
    virtual bool ProcessParentTransactorChange(Transactor* parent);
    // Not transactable until the next transaction begins (then decided again).
    virtual void ProcessParentTransactorChangeOnNewTransaction(Transactor* parent);
    virtual void BeginChange();
    virtual void EndChange();
    virtual CKString GetDumpDisplayString() const;
    virtual void Dump() const {}
    virtual void AttributeIdChanged() { ProcessParentTransactorChange(m_pParentTransactor); }

    Transactor* GetParentTransactorPtr() const noexcept { return m_pParentTransactor; }
    TransactionManager* GetTransactionManagerPtr() const noexcept { return m_pTransactionManager; }
    const FeaturePolicies* GetFeaturePoliciesPtr() const noexcept { return m_pFeaturePolicies; }
    uint32_t GetTransactorId() const noexcept { return m_uTransactorId; }
    int32_t GetChangeDepth() const noexcept { return m_iChangeDepth; }
    int32_t GetTransactableState() const noexcept { return m_iTransactableState; }
    const SharedPtr<Transactor>& GetBackupCopy() const noexcept { return m_pBackupCopy; }
    void SetBackupCopy(SharedPtr<Transactor>& backup) noexcept { m_pBackupCopy = backup; }
    // The setting this transactor stands for, or null.
    SettingIdWithContext* GetSettingIdWithContext() const noexcept { return m_pSettingId.get(); }
    const SharedPtr<SettingIdWithContext>& GetSharedSettingIdWithContext() const noexcept { return m_pSettingId; }
    // The length of the backup chain.
    uint32_t GetNumberOfPreviousVersionsRecorded() const noexcept;

    bool operator==(const Transactor& other) const noexcept { return this == &other; }
    bool operator<(const Transactor& other) const noexcept { return this < &other; }

    // The process-wide id counter (the first transactor gets 1).
    static std::atomic<uint32_t> s_uiLastTransactorId;

    // A function that answers in place of FeaturePolicies::IsTransactable
    // (tests); none by default.
    using TransactablePolicyFunction = bool (*)(const FeaturePolicies&, const SettingIdWithContext&);
    static void SetTransactablePolicyFunction(TransactablePolicyFunction function) noexcept;

private:
    bool CanBeTransacted();

    TransactionManager* m_pTransactionManager;
    const FeaturePolicies* m_pFeaturePolicies;
    int32_t m_iTransactableState = E_TRANSACTABLE_UNDECIDED;
    SharedPtr<Transactor> m_pBackupCopy;
    SharedPtr<SettingIdWithContext> m_pSettingId;
    int32_t m_iChangeDepth = 0;
    Transactor* m_pParentTransactor = nullptr;
    uint32_t m_uTransactorId;
};

