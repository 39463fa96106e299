/*
 * Links each observer to its refs through an intrusive doubly linked list, so that whichever side
 * dies first can detach the other. GetObserverRef puts a new ref at the head; the ref's destructor
 * unlinks it, while the observer's destructor walks what remains and marks it dead. Notifications
 * pass from a ref to its observer with the ref's stored priority. The list takes no lock and keeps
 * no ref alive; only the two process-wide counters are atomic.
 */
#include "toolbox/core/Observer.h"

#include <atomic>

#include "toolbox/core/KovraUtilities.h"

namespace {
// Process-wide source of observer ids (the first observer gets 1).
std::atomic<unsigned> s_uNextObserverId{1};

// fetch_add returns the value before the increment, so concurrent callers draw different ids;
// relaxed order is enough because no other data is published through the counter.
unsigned DrawObserverId() noexcept { return s_uNextObserverId.fetch_add(1, std::memory_order_relaxed); }

// Process-wide count of refs marked dead by their observer's destructor.
std::atomic<uint64_t> s_uRefsMarkedDead{0};
}  // namespace

// ---------------------------------------------------------------------------
// INotification
// ---------------------------------------------------------------------------
INotification::~INotification() = default;

void INotification::AboutToBeDeliveredTo(const ObserverRef&, unsigned) const {}

CKString INotification::GetDebugDisplayStringForPriority(unsigned priority) const {
    return KovraUtilities::SafeFormatString(u"%u", priority);
}

void INotification::Dump(bool, uint64_t) const {}

// ---------------------------------------------------------------------------
// ObserverRef
// ---------------------------------------------------------------------------
ObserverRef::ObserverRef(IObserver* observer, unsigned observerId, unsigned priority) noexcept
    : m_pObserver(observer), m_bAlive(observer != nullptr), m_uObserverId(observerId), m_uPriority(priority) {}

ObserverRef::~ObserverRef() {
    IObserver* observer = m_bAlive ? m_pObserver : nullptr;
    if (!observer)
        return;
    // Unlinking must come before the delete below: the observer's destructor walks its list and
    // would otherwise write to this ref in mid-destruction. Other refs still listed are marked
    // dead by that walk.
    observer->ForgetObserverRef(this);
    m_pObserver = nullptr;
    m_bAlive = false;
    if (m_bOwnsObserver)
        delete observer;
}

void ObserverRef::ProcessNotification(const INotification& notification, unsigned) {
    if (m_bAlive && m_pObserver)
        m_pObserver->ProcessNotification(notification, m_uPriority);
}

CKString ObserverRef::GetDumpDisplayString(bool) const {
    return KovraUtilities::SafeFormatString(u"ObserverRef(id %u, priority %u, %s%s)", m_uObserverId, m_uPriority,
                                            m_bAlive ? u"alive" : u"dead", m_bOwnsObserver ? u", owning" : u"");
}

void ObserverRef::Dump(bool) const {}

uint64_t ObserverRef::GetNumberOfRefsMarkedDead() noexcept {
    return s_uRefsMarkedDead.load(std::memory_order_relaxed);
}

void ObserverRef::ObserverBeingDestroyed() noexcept {
    s_uRefsMarkedDead.fetch_add(1, std::memory_order_relaxed);
    m_pObserver = nullptr;
    m_bAlive = false;
    m_pPreviousRef = m_pNextRef = nullptr;
}

// ---------------------------------------------------------------------------
// IObserver
// ---------------------------------------------------------------------------
IObserver::IObserver() noexcept : m_uObserverId(DrawObserverId()) {}

// The list head is not copied, since each ref points back to one observer and can be on only one
// list.
IObserver::IObserver(const IObserver&) noexcept : m_uObserverId(DrawObserverId()) {}

IObserver::~IObserver() {
    ObserverRef* ref = m_pFirstRef;
    m_pFirstRef = nullptr;
    while (ref) {
        // Read first, because ObserverBeingDestroyed clears the ref's links.
        ObserverRef* next = ref->m_pNextRef;
        ref->ObserverBeingDestroyed();
        ref = next;
    }
}

CKString IObserver::GetObserverClassNameHeirarchy() const { return CKString(u"IObserver"); }

CKString IObserver::GetDumpDisplayString(bool) const {
    return KovraUtilities::SafeFormatString(u"IObserver(id %u)", m_uObserverId);
}

void IObserver::Dump(bool) const {}

SharedPtr<ObserverRef> IObserver::GetObserverRef(unsigned priority) {
    // The id comes from the virtual getter, so an override decides what the ref compares and sorts
    // by.
    ObserverRef* ref = new ObserverRef(this, GetObserverId(), priority);
    // The handle's block is the ref's own: nothing more can fail once the
    // ref is made.
    SharedPtr<ObserverRef> handle = SharedPtr<ObserverRef>::OwningEmbedded(ref, ref->m_oHandleBlock);
    ref->m_pNextRef = m_pFirstRef;
    if (m_pFirstRef)
        m_pFirstRef->m_pPreviousRef = ref;
    m_pFirstRef = ref;
    return handle;
}

unsigned IObserver::GetNumberOfObserverRefs() const noexcept {
    unsigned n = 0;
    for (const ObserverRef* ref = m_pFirstRef; ref; ref = ref->m_pNextRef)
        ++n;
    return n;
}

// Joins the neighbours around the ref. With B, A listed, forgetting B makes A the head and nulls
// A's back link. A ref without a predecessor that is not the head is on no list, so the head
// stays.
void IObserver::ForgetObserverRef(ObserverRef* ref) noexcept {
    if (ref->m_pPreviousRef)
        ref->m_pPreviousRef->m_pNextRef = ref->m_pNextRef;
    else if (m_pFirstRef == ref)
        m_pFirstRef = ref->m_pNextRef;
    if (ref->m_pNextRef)
        ref->m_pNextRef->m_pPreviousRef = ref->m_pPreviousRef;
    ref->m_pPreviousRef = ref->m_pNextRef = nullptr;
}
