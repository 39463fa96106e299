#pragma once
// Transaction: the backups recorded while one transaction was open, and the
// undo that puts them back. TransactionStatus: whether a transaction is open
// (BeginTransaction calls not yet ended) and whether it is to be kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "modellib/datamodel/Transactor.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class FeatureChangeObserverManager;

class TransactionStatus {
public:
    TransactionStatus() noexcept = default;
    virtual ~TransactionStatus() = default;
    TransactionStatus(const TransactionStatus&) noexcept = default;
    TransactionStatus& operator=(const TransactionStatus&) noexcept = default;

    // "TransactionStatus(0x..): Transaction is OPEN with 1 BeginTransaction
    // calls still in play. Expecting to KEEP changes"
    virtual CKString GetDumpDisplayString() const;
    virtual void Dump() const {}

    bool IsOpen() const noexcept { return m_uOpenCount > 0; }
    uint32_t GetOpenCount() const noexcept { return m_uOpenCount; }
    bool IsKeep() const noexcept { return m_bKeep; }
    void Begin() noexcept { ++m_uOpenCount; }
    // One end: a keep flag still set takes the value of keep.
    void End(bool keep) noexcept
    {
        if (m_uOpenCount > 0)
            --m_uOpenCount;
        if (m_bKeep)
            m_bKeep = keep;
    }
    void Reset() noexcept
    {
        m_uOpenCount = 0;
        m_bKeep = true;
    }

private:
    uint32_t m_uOpenCount = 0;
    bool m_bKeep = true;
};


class Transaction {
public:
    // A transaction lives from one change to the end of the undo history:
    // the object, its backup list and its set come from the thread's pools.
    KOVRA_POOLED_ALLOCATION
    explicit Transaction(FeatureChangeObserverManager* manager) noexcept;
    virtual ~Transaction() = default;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    virtual void Dump() const {}

    // Backup copies cut off the oldest end of the history, kept by the
    // manager to be made the backups of later changes.
    using SpareBackups = std::vector<SharedPtr<Transactor>>;
    // Records a backup copy of an attribute: scalar attributes once per
    // transaction, list-valued attributes at every change. A scalar value's
    // copy may be one of the spares, made again what a new copy would be.
    void RecordBackup(Transactor* transactor, SpareBackups* spares = nullptr);
    // Restores the recorded attributes, newest first, and reports the
    // restored settings changed (one FEAT_CHANGE_VALUE_CHANGED per setting,
    // none for the items of a restored list of values).
    void Undo();
    // Appends the other's backups after these.
    void Merge(const Transaction& other);
    // Cuts the oldest version off the backup chain of every recorded
    // attribute; a cut copy that nothing else holds may join the spares
    // (up to kMostSpareBackups of them).
    void DiscardOldestVersions(SpareBackups* spares = nullptr);
    static constexpr size_t kMostSpareBackups = 16;
    // The room a transaction makes for its backups at the first one.
    static constexpr size_t kFirstBackupsRoom = 4;
    // Every backup entry pointing at the transactor is emptied.
    void ForgetTransactor(const Transactor* transactor) noexcept;
    bool IsEmpty() const noexcept { return m_vBackups.empty(); }
    size_t GetNumberOfBackups() const noexcept { return m_vBackups.size(); }

private:
    FeatureChangeObserverManager* m_pFeatureChangeManager;
    // Unique over the process (never 0), stamped on the scalar attributes
    // this transaction recorded.
    uint64_t m_uSerial;
    // The live transactors whose backups were recorded (not owned), in
    // recording order; null once a transactor was forgotten.
    std::vector<Transactor*, PooledAllocator<Transactor*>> m_vBackups;
    // The scalar attributes already recorded: the first few in a short
    // array searched in order, all of them in a hash set once there are more.
    using RecordedSet = std::unordered_set<const Transactor*, std::hash<const Transactor*>,
                                           std::equal_to<const Transactor*>, PooledAllocator<const Transactor*>>;
    static constexpr size_t kFewRecorded = 6;
    bool IsRecorded(const Transactor* transactor) const noexcept;
    void AddRecorded(const Transactor* transactor);
    template <class F>
    void ForEachRecorded(F f) const
    {
        if (m_pRecorded)
            for (const Transactor* t : *m_pRecorded)
                f(t);
        else
            for (size_t i = 0; i < m_uFewRecorded; ++i)
                f(m_aFewRecorded[i]);
    }
    const Transactor* m_aFewRecorded[kFewRecorded] = {};
    size_t m_uFewRecorded = 0;
    std::unique_ptr<RecordedSet> m_pRecorded;
};

