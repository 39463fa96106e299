#pragma once
// Observers and the references through which notifications reach them.
//
// INotification is the root of everything an observer receives (the data
// model derives its notification kinds and bundles from it). IObserver is
// the base of every observer: it receives an id from a process-wide counter
// when it is constructed and hands out ObserverRefs, the registered handles
// of the observer at one priority. Observer managers keep SharedPtrs to refs,
// never to observers, so an observer may be destroyed while it is still
// registered: its destructor marks each of its refs dead, and a dead ref
// delivers nothing and can be purged later.
//
// Threading: an observer, its refs and the managers holding them belong to
// the thread that owns the data model; only the id counter is process-wide.

#include <cstdint>
#include <memory>

#include "toolbox/core/CKString.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ObserverRef;
class IObserver;

// ---------------------------------------------------------------------------
// INotification (abstract root). Virtual operations in slot order.
// ---------------------------------------------------------------------------
class INotification {
public:
    virtual ~INotification();
    // 1 for a single notification; the number held for a bundle.
    virtual unsigned GetNumberOfNotifications() const = 0;
    virtual bool IsEqual(const INotification& other) const = 0;
    virtual bool LessThan(const INotification& other) const = 0;
    // An owning copy.
    virtual std::unique_ptr<INotification> Clone() const = 0;
    // Told just before delivery through `ref` at `priority`; nothing by default.
    virtual void AboutToBeDeliveredTo(const ObserverRef& ref, unsigned priority) const;
    // The display name of an observer priority (the data model's classes
    // give the names of its priorities); here the number in decimal.
    virtual CKString GetDebugDisplayStringForPriority(unsigned priority) const;
    // Nothing by default.
    virtual void Dump(bool verbose, uint64_t categories) const;

    friend bool operator==(const INotification& a, const INotification& b) { return a.IsEqual(b); }
    friend bool operator!=(const INotification& a, const INotification& b) { return !a.IsEqual(b); }
    friend bool operator<(const INotification& a, const INotification& b) { return a.LessThan(b); }

protected:
    INotification() = default;
    INotification(const INotification&) = default;
    INotification& operator=(const INotification&) = default;
};

// ---------------------------------------------------------------------------
// ObserverRef: one observer at one priority.
// ---------------------------------------------------------------------------
class ObserverRef {
public:
    // A model makes one for every registration: from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    ObserverRef(IObserver* observer, unsigned observerId, unsigned priority) noexcept;
    // An owning, alive ref deletes its observer; a ref of a live observer
    // takes itself off the observer's list.
    virtual ~ObserverRef();
    ObserverRef(const ObserverRef&) = delete;
    ObserverRef& operator=(const ObserverRef&) = delete;

    // Same priority and same observer id.
    bool operator==(const ObserverRef& other) const noexcept {
        return m_uPriority == other.m_uPriority && m_uObserverId == other.m_uObserverId;
    }
    bool operator!=(const ObserverRef& other) const noexcept { return !(*this == other); }
    // Priority first, then observer id, both ascending.
    bool operator<(const ObserverRef& other) const noexcept {
        if (m_uPriority != other.m_uPriority)
            return m_uPriority < other.m_uPriority;
        return m_uObserverId < other.m_uObserverId;
    }

    unsigned GetObserverPriority() const noexcept { return m_uPriority; }
    unsigned GetObserverId() const noexcept { return m_uObserverId; }
    bool DoesObserverExist() const noexcept { return m_bAlive; }
    // Null once the observer is gone.
    IObserver* GetObserver() const noexcept { return m_pObserver; }
    bool OwnsObserver() const noexcept { return m_bOwnsObserver; }

    // When the observer is alive: its ProcessNotification with the
    // notification and this ref's own priority (`priority` is not used).
    // Nothing when it is gone.
    virtual void ProcessNotification(const INotification& notification, unsigned priority);
    // "ObserverRef(id 7, priority 2, alive)"
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;

    // Called by the observer's destructor: forgets the observer.
    void ObserverBeingDestroyed() noexcept;
    // How many refs ObserverBeingDestroyed has marked dead in this process
    // so far: a holder of refs that saw the same count before holds no ref
    // that died since.
    static uint64_t GetNumberOfRefsMarkedDead() noexcept;
    // From now on this ref owns the observer: when the ref is destroyed
    // while the observer lives, the observer is deleted.
    void TakeOwnership() noexcept { m_bOwnsObserver = true; }

private:
    friend class IObserver;

    IObserver* m_pObserver;
    // The control block of the SharedPtr that GetObserverRef hands out, in
    // the ref itself: a ref and its handle are one allocation.
    SharedPtrEmbeddedBlock m_oHandleBlock;
    bool m_bOwnsObserver = false;
    bool m_bAlive = true;
    unsigned m_uObserverId;
    unsigned m_uPriority;
    // The observer's list of its refs.
    ObserverRef* m_pPreviousRef = nullptr;
    ObserverRef* m_pNextRef = nullptr;
};

// ---------------------------------------------------------------------------
// IObserver: base of every observer. Virtual operations in slot order.
// ---------------------------------------------------------------------------
class IObserver {
public:
    IObserver() noexcept;
    // A copy is a new observer: it gets an id of its own and no refs.
    IObserver(const IObserver&) noexcept;
    IObserver& operator=(const IObserver&) noexcept { return *this; }
    // Marks every ref made for this observer dead.
    virtual ~IObserver();

    virtual unsigned GetObserverId() const { return m_uObserverId; }
    virtual void ProcessNotification(const INotification& notification, unsigned priority) = 0;
    // "IObserver"
    virtual CKString GetObserverClassNameHeirarchy() const;
    // "IObserver(id 7)"
    virtual CKString GetDumpDisplayString(bool verbose) const;
    // Nothing by default (the debug output is switched off).
    virtual void Dump(bool verbose) const;

    // A new ref for this observer at the given priority, recorded in the
    // observer's list of refs.
    SharedPtr<ObserverRef> GetObserverRef(unsigned priority);

    // How many refs of this observer exist (diagnostics).
    unsigned GetNumberOfObserverRefs() const noexcept;

private:
    friend class ObserverRef;
    void ForgetObserverRef(ObserverRef* ref) noexcept;

    unsigned m_uObserverId;
    ObserverRef* m_pFirstRef = nullptr;
};
