/*
 * Keeps the undo history as a stack of groups, each holding its transactions oldest first, and
 * works on the innermost group. Once recording is on, the outermost begin adds a transaction,
 * changes reported through RecordChange put backups into it, and the matching end drops, undoes or
 * keeps it. A nested group is folded into one transaction of the group around it when it ends.
 * Transactors queued as pending are processed when a transaction begins or an undo finishes. The
 * undo flag is recomputed after these steps, and an event goes out only when it flips.
 */
#include "modellib/datamodel/TransactionManager.h"

#include "modellib/datamodel/FeatureServices.h"
#include "toolbox/core/ExecutionContext.h"

TransactionManager::TransactionManager(FeatureServices* owner, FeatureChangeObserverManager* featureChangeManager,
                                       uint32_t historyDepth)
    : m_pOwner(owner), m_pFeatureChangeManager(featureChangeManager), m_uHistoryDepth(historyDepth)
{
}

TransactionManager::~TransactionManager()
{
    // The root transactor forgets itself here when this manager holds the
    // last reference, while the groups and the pending set still exist.
    m_pRootTransactor.Reset();
}

void TransactionManager::RecordTransactions()
{
    if (m_vGroups.empty()) {
        m_bRecording = true;
        m_vGroups.emplace_back();
    }
    UpdateUndoState();
}

void TransactionManager::UpdateUndoState()
{
    // Only the innermost group counts, so a freshly begun group turns undo off even when the group
    // around it has closed transactions.
    const bool canUndo = !m_vGroups.empty() && !m_vGroups.back().m_vTransactions.empty() &&
                         !m_vGroups.back().m_status.IsOpen();
    if (canUndo == m_bCanUndo)
        return;
    // Set before the event goes out, so a handler that calls CanUndo sees the new state.
    m_bCanUndo = canUndo;
    if (!m_pOwner && !m_fnEventHandler)
        return;  // No one to tell.
    const EventNotification event(DataModelIds::EVENT_SETTINGS_UNDO_STATE_CHANGED);
    if (m_pOwner)
        m_pOwner->ProcessEvent(event);
    else if (m_fnEventHandler)
        m_fnEventHandler(event);
}

void TransactionManager::ProcessPendingTransactors()
{
    std::set<Transactor*> pending;
    // Swapping first means a transactor added during processing lands in the now empty member set
    // and waits for the next call, leaving the loop's set unchanged.
    pending.swap(m_pendingTransactors);
    for (Transactor* t : pending)
        t->ProcessParentTransactorChange(t->GetParentTransactorPtr());
}

void TransactionManager::BeginTransaction()
{
    if (!m_bRecording)
        return;
    TransactionGroup& group = m_vGroups.back();
    // Must be tested before Begin raises the count: a nested begin adds no transaction and shares
    // the one already open.
    if (!group.m_status.IsOpen())
        group.m_vTransactions.push_back(SharedPtr<Transaction>(new Transaction(m_pFeatureChangeManager)));
    group.m_status.Begin();
    UpdateUndoState();
    ProcessPendingTransactors();
}

void TransactionManager::EndTransaction(bool keep)
{
    if (!m_bRecording || m_vGroups.empty() || !m_vGroups.back().m_status.IsOpen())
        return;
    TransactionGroup* group = &m_vGroups.back();
    group->m_status.End(keep);
    if (group->m_status.IsOpen())
        return;
    // With a depth of 1, the outermost group keeps 1 closed transaction and a nested group 2; one
    // more triggers the trimming below.
    const size_t limit = m_uHistoryDepth + (m_vGroups.size() > 1 ? 1 : 0);
    if (!group->m_vTransactions.empty() && group->m_vTransactions.back()->IsEmpty()) {
        group->m_vTransactions.pop_back();
    } else if (!group->m_status.IsKeep()) {
        // The flag is still false from when the transaction was open, and UndoLastTransaction does
        // nothing unless it is true.
        UpdateUndoState();
        UndoLastTransaction();
        group = &m_vGroups.back();
    } else if (group->m_vTransactions.size() > limit) {
        if (m_vGroups.size() == 1) {
            group->m_vTransactions.front()->DiscardOldestVersions(&m_vSpareBackups);
            group->m_vTransactions.erase(group->m_vTransactions.begin());
        } else {
            // A nested group must not lose backups, since it later becomes one undoable
            // transaction. The second oldest is therefore appended to the oldest, which keeps
            // recording order.
            group->m_vTransactions[0]->Merge(*group->m_vTransactions[1]);
            group->m_vTransactions.erase(group->m_vTransactions.begin() + 1);
        }
    }
    // End can only clear the keep flag, so without this reset one rejected transaction would make
    // the following ones be undone too.
    group->m_status.Reset();
    UpdateUndoState();
}

void TransactionManager::BeginGroupTransaction()
{
    if (!m_bRecording)
        return;
    m_vGroups.emplace_back();
    UpdateUndoState();
}

void TransactionManager::EndGroupTransaction(bool keep)
{
    if (!m_bRecording)
        return;
    if (m_vGroups.size() == 1 || m_vGroups.back().m_status.IsOpen()) {
        UpdateUndoState();
        return;
    }
    TransactionGroup& enclosing = m_vGroups[m_vGroups.size() - 2];
    if (!enclosing.m_status.IsOpen())
        enclosing.m_vTransactions.push_back(SharedPtr<Transaction>(new Transaction(m_pFeatureChangeManager)));
    // Paired with the EndTransaction below, so the merged result is dropped, undone or trimmed
    // like a plain transaction. If the enclosing group was already open at count 1, it goes to 2
    // and back to 1, and the outer end decides.
    enclosing.m_status.Begin();
    Transaction& target = *enclosing.m_vTransactions.back();
    for (const SharedPtr<Transaction>& t : m_vGroups.back().m_vTransactions)
        target.Merge(*t);
    // Has to precede EndTransaction, which acts on the last group.
    m_vGroups.pop_back();
    EndTransaction(keep);
    UpdateUndoState();
}

void TransactionManager::UndoLastTransaction()
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_UNDO_LAST_TRANSACTION, CKString(__FILE__),
                                                               CKString(u"TransactionManager::UndoLastTransaction"),
                                                               __LINE__, false, CKString()));
    if (!m_bRecording)
        return;
    if (m_bCanUndo && !m_vGroups.empty() && !m_vGroups.back().m_vTransactions.empty()) {
        TransactionGroup& group = m_vGroups.back();
        // This reference keeps the transaction alive through Undo after it leaves the history.
        SharedPtr<Transaction> last = group.m_vTransactions.back();
        group.m_vTransactions.pop_back();
        group.m_status.Reset();
        // Recording is off while the backups are put back, and on again
        // afterwards even when an observer's exception ends the undo.
        struct RecordingOff {
            bool& recording;
            explicit RecordingOff(bool& r) : recording(r) { recording = false; }
            ~RecordingOff() { recording = true; }
        } off(m_bRecording);
        try {
            last->Undo();
        } catch (...) {
            // An observer's exception during the delivery of the restore:
            // the transaction is gone, so the flag must say so, or a later
            // undo would reach for a transaction that is not there.
            UpdateUndoState();
            throw;
        }
    }
    UpdateUndoState();
    ProcessPendingTransactors();
}

void TransactionManager::RecordChange(Transactor* transactor)
{
    if (!m_bRecording || m_vGroups.empty() || m_vGroups.back().m_vTransactions.empty())
        return;
    // Goes to the newest transaction of the innermost group, whether or not it is still open.
    m_vGroups.back().m_vTransactions.back()->RecordBackup(transactor, &m_vSpareBackups);
}

void TransactionManager::AddPendingTransactor(Transactor* transactor)
{
    if (m_bRecording)
        m_pendingTransactors.insert(transactor);
}

void TransactionManager::ForgetTransactor(Transactor* transactor) noexcept
{
    // Both the pending set and the backup lists hold plain pointers, so a transactor left in
    // either would be dereferenced later by processing or an undo.
    m_pendingTransactors.erase(transactor);
    for (TransactionGroup& group : m_vGroups)
        for (const SharedPtr<Transaction>& t : group.m_vTransactions)
            t->ForgetTransactor(transactor);
}

