#pragma once
// TransactionManager: the transactions of the current settings and the undo
// of the last closed one.
//
// Recording starts with RecordTransactions and never stops. A transaction
// may be begun several times; the outermost end closes it. A closed
// transaction is dropped when it recorded nothing, undone at once when it
// was closed with keep = false, and otherwise kept, the history depth
// bounding how many (1 for the current settings). Group transactions
// collect several transactions and become one transaction of the enclosing
// group when they end.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/Transaction.h"
#include "modellib/datamodel/Transactor.h"
#include "toolbox/core/SharedPtr.h"


class FeatureServices;
class FeatureChangeObserverManager;

class TransactionGroup {
public:
    std::vector<SharedPtr<Transaction>> m_vTransactions;  // oldest first
    TransactionStatus m_status;
};

class TransactionManager {
public:
    // Receives EVENT_SETTINGS_UNDO_STATE_CHANGED when the undo state changes.
    using EventHandler = std::function<void(const EventNotification&)>;

    TransactionManager(FeatureServices* owner, FeatureChangeObserverManager* featureChangeManager,
                       uint32_t historyDepth);
    virtual ~TransactionManager();
    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;
    virtual void Dump() const {}

    FeatureServices* GetOwnerFeatureServices() const noexcept { return m_pOwner; }
    void SetRootTransactor(SharedPtr<Transactor>& root) { m_pRootTransactor = root; }
    const SharedPtr<Transactor>& GetRootTransactor() const noexcept { return m_pRootTransactor; }
    // Where the undo-state event goes when the manager has no feature
    // services (whose ProcessEvent takes it otherwise).
    void SetEventHandler(EventHandler handler) { m_fnEventHandler = std::move(handler); }

    void RecordTransactions();
    bool IsRecording() const noexcept { return m_bRecording; }
    bool CanUndo() const noexcept { return m_bCanUndo; }
    void UndoLastTransaction();

    void BeginTransaction();
    void EndTransaction(bool keep);
    void BeginGroupTransaction();
    void EndGroupTransaction(bool keep);
    // A BeginTransaction now, with a keeping EndTransaction after it and no
    // change between, would leave no trace: nothing is recorded, or it only
    // nests in a transaction already open (no undo-state event, no pending
    // transactor to process).
    bool WouldNestWithoutTrace() const noexcept
    {
        if (!m_bRecording)
            return true;
        return !m_vGroups.empty() && m_vGroups.back().m_status.IsOpen() && !m_bCanUndo && m_pendingTransactors.empty();
    }

    // For the transactors.
    void RecordChange(Transactor* transactor);
    void AddPendingTransactor(Transactor* transactor);
    void ForgetTransactor(Transactor* transactor) noexcept;

    // Diagnostics.
    size_t GetNumberOfGroups() const noexcept { return m_vGroups.size(); }
    size_t GetNumberOfTransactionsInLastGroup() const noexcept
    {
        return m_vGroups.empty() ? 0 : m_vGroups.back().m_vTransactions.size();
    }
    const TransactionStatus* GetLastGroupStatus() const noexcept
    {
        return m_vGroups.empty() ? nullptr : &m_vGroups.back().m_status;
    }

private:
    void UpdateUndoState();
    void ProcessPendingTransactors();

    FeatureServices* m_pOwner;
    FeatureChangeObserverManager* m_pFeatureChangeManager;
    std::vector<TransactionGroup> m_vGroups;
    bool m_bRecording = false;
    uint32_t m_uHistoryDepth;
    bool m_bCanUndo = false;
    SharedPtr<Transactor> m_pRootTransactor;
    std::set<Transactor*> m_pendingTransactors;
    // Backup copies cut off the history, for the backups of later changes.
    Transaction::SpareBackups m_vSpareBackups;
    EventHandler m_fnEventHandler;
};

