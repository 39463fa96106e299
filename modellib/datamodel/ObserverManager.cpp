#include "modellib/datamodel/ObserverManager.h"

#include <bit>
#include <exception>
#include <vector>

#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/InlineVector.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/MemoryPool.h"

// Lowers the send depth when a send ends, normally or by an exception, and
// purges the removals made during the outermost send.
class ObserverManager::SendDepthGuard {
public:
    explicit SendDepthGuard(ObserverManager& manager) noexcept : m_manager(manager) { ++m_manager.m_iSendDepth; }
    ~SendDepthGuard()
    {
        if (--m_manager.m_iSendDepth == 0 && m_manager.m_bRemovalsPending)
            m_manager.PurgeRemovedEntries();
    }
    SendDepthGuard(const SendDepthGuard&) = delete;
    SendDepthGuard& operator=(const SendDepthGuard&) = delete;

private:
    ObserverManager& m_manager;
};

namespace {

// The bucket tables that cleared registries left on their thread (every
// bucket empty), for the next tables of the thread: the managers of a model
// end with large tables, and the next model on the thread makes its tables
// at once with the size the last one reached. One per kind of table (`T`
// the element of its buckets). Trivial, so that it is read without a
// guard; the clean-up registered with the first table kept frees it when
// the thread ends, after which nothing is kept.
template <class T>
struct SpareBucketTable {
    T** buckets;
    size_t count;
    // 0 not set up, 1 in use, 2 the thread's clean-up has run.
    int32_t state;
};
template <class T>
constinit thread_local SpareBucketTable<T> t_spareBucketTable = {};

template <class T>
struct SpareBucketTableCleanUp {
    ~SpareBucketTableCleanUp()
    {
        delete[] t_spareBucketTable<T>.buckets;
        t_spareBucketTable<T> = {nullptr, 0, 2};
    }
};

// A table of `count` empty buckets, the thread's spare one when it has that size.
template <class T>
std::unique_ptr<T*[]> NewBucketTable(size_t count)
{
    SpareBucketTable<T>& spare = t_spareBucketTable<T>;
    if (spare.buckets && spare.count == count) {
        std::unique_ptr<T*[]> table(spare.buckets);
        spare.buckets = nullptr;
        spare.count = 0;
        return table;
    }
    return std::unique_ptr<T*[]>(new T*[count]());
}

// The thread's spare table when it has at least `count` buckets (its size
// in `count` then); null otherwise.
template <class T>
std::unique_ptr<T*[]> TakeSpareBucketTableOfAtLeast(size_t& count) noexcept
{
    SpareBucketTable<T>& spare = t_spareBucketTable<T>;
    if (!spare.buckets || spare.count < count)
        return nullptr;
    std::unique_ptr<T*[]> table(spare.buckets);
    count = spare.count;
    spare.buckets = nullptr;
    spare.count = 0;
    return table;
}

// Keeps a table of `count` buckets, every one of them empty, as the
// thread's spare when it is larger than the one kept; frees it otherwise.
template <class T>
void KeepEmptyBucketTable(std::unique_ptr<T*[]>& table, size_t count) noexcept
{
    SpareBucketTable<T>& spare = t_spareBucketTable<T>;
    if (spare.state == 0) {
        static thread_local SpareBucketTableCleanUp<T> cleanUp;
        (void)cleanUp;
        spare.state = 1;
    }
    if (spare.state != 1 || count <= spare.count) {
        table.reset();
        return;
    }
    delete[] spare.buckets;
    spare.buckets = table.release();
    spare.count = count;
}

}  // namespace

ObserverManager::ObserverManager(const CKString& name, bool exactLookup)
    : m_bExactLookup(exactLookup), m_uRefsDeadAtLastWalk(ObserverRef::GetNumberOfRefsMarkedDead()), m_csName(name)
{
}

ObserverManager::~ObserverManager() = default;

CKString ObserverManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"ObserverManager : IObserver");
}

CKString ObserverManager::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"ObserverManager(%s): %ld exact subjects, %ld wildcard subjects", m_csName,
                                        static_cast<int32_t>(GetNumberOfExactSubjects()),
                                        static_cast<int32_t>(GetNumberOfWildcardSubjects()));
}

void ObserverManager::ProcessNotification(const INotification& notification, unsigned)
{
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        for (const SharedPtr<Notification>& n : bundle->GetNotificationSet())
            SendNotification(*n, n->GetObserverSubject());
        return;
    }
    if (const auto* single = dynamic_cast<const Notification*>(&notification))
        SendNotification(*single, single->GetObserverSubject());
}

void ObserverManager::DeliverNotification(const RefPtr& ref, const Notification& notification)
{
    ref->ProcessNotification(notification, 0);
}

void ObserverManager::DeliverSharedNotification(const RefPtr& ref, const SharedPtr<Notification>& notification)
{
    DeliverNotification(ref, *notification);
}

void ObserverManager::RegisterObserver(const RefPtr& ref, const IObserverSubject& subject)
{
    std::unique_ptr<IObserverSubject> none;
    RegisterEntry(ref, subject, none);
}

void ObserverManager::RegisterObserver(const RefPtr& ref, std::unique_ptr<IObserverSubject> subject)
{
    const IObserverSubject& registered = *subject;
    RegisterEntry(ref, registered, subject);
}

void ObserverManager::ObserverSet::Destroy(ObserverSet* set) noexcept
{
    if (set->IsFeatureChangeSet())
        delete static_cast<FeatureChangeObserverSet*>(set);
    else
        delete set;
}

void ObserverManager::ExactRegistry::Erase(ObserverSet* set) noexcept
{
    ObserverSet** link = &m_apBuckets[BucketOf(SubjectHash::Of(*set->subject))];
    while (*link != set)
        link = &(*link)->nextInRegistry;
    *link = set->nextInRegistry;
    --m_uCount;
    LetGo(set);
}

void ObserverManager::ExactRegistry::Reserve(size_t count)
{
    if (count <= (m_apBuckets ? bucket_count() : 0))
        return;
    size_t buckets = kFirstBuckets;
    while (buckets < count)
        buckets *= 2;
    Rehash(buckets);
}

void ObserverManager::ExactRegistry::Rehash(size_t buckets)
{
    std::unique_ptr<ObserverSet*[]> table = NewBucketTable<ObserverSet>(buckets);
    const size_t mask = buckets - 1;
    const unsigned shift = 64 - static_cast<unsigned>(std::countr_zero(buckets));
    for (size_t b = 0; m_apBuckets && b <= m_uMask; ++b) {
        for (ObserverSet* set = m_apBuckets[b]; set;) {
            ObserverSet* next = set->nextInRegistry;
            ObserverSet*& head = table[BucketOf(SubjectHash::Of(*set->subject), shift)];
            set->nextInRegistry = head;
            head = set;
            set = next;
        }
    }
    m_apBuckets = std::move(table);
    m_uMask = mask;
    m_uShift = shift;
}

namespace {

// The calling thread's pool of feature-change sets, where the class's
// operator new takes a block from (null before the thread has one).
inline FixedBlockSizeMemoryPool* ThreadFeatureChangeSetPool() noexcept
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    return storage ? storage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET] : nullptr;
}

// The calling thread's pool of feature-change sets, when a set's block can
// go straight back to it as the class's operator delete would give it back
// (the pool alive, its blocks large enough); null otherwise. A thread's own
// pools are never serialized, and they live as long as the thread's storage.
FixedBlockSizeMemoryPool* OwnFeatureChangeSetPool() noexcept
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    FixedBlockSizeMemoryPool* pool = storage ? storage->m_apPools[E_POOL_FEATURE_CHANGE_OBSERVER_SET] : nullptr;
    return pool && pool->IsAlive() && sizeof(ObserverManager::FeatureChangeObserverSet) <= pool->GetBlockSize()
               ? pool
               : nullptr;
}

}  // namespace

// Flattened: a model's managers let go of thousands of sets at once, each
// destroyed here. The sets are let go of in the table's order, bucket by
// bucket, each bucket emptied before its chain goes (nothing reached from
// a set's destruction reads or changes the registry); the emptied table is
// kept for the thread's next registry of its size. A feature-change set's
// block goes straight back to the thread's pool, found once for them all.
[[gnu::flatten]] void ObserverManager::ExactRegistry::Clear() noexcept
{
    m_uCount = 0;
    ObserverSet** bucket = m_apBuckets.get();
    if (!bucket) {
        m_uMask = 0;
        return;
    }
    FixedBlockSizeMemoryPool* const pool = OwnFeatureChangeSetPool();
    for (ObserverSet** const end = bucket + m_uMask + 1; bucket != end; ++bucket) {
        ObserverSet* set = *bucket;
        if (!set)
            continue;
        *bucket = nullptr;
        do {
            ObserverSet* const next = set->nextInRegistry;
            if (--set->holders == 0) {
                if (pool && set->IsFeatureChangeSet()) {
                    auto* const block = static_cast<FeatureChangeObserverSet*>(set);
                    block->~FeatureChangeObserverSet();
                    pool->ReturnBlockToOwnPool(block);
                } else {
                    ObserverSet::Destroy(set);
                }
            }
            set = next;
        } while (set);
    }
    // Every bucket is empty now: the table may serve the thread's next registry.
    KeepEmptyBucketTable(m_apBuckets, m_uMask + 1);
    m_uMask = 0;
}

ObserverManager::ObserverSet* ObserverManager::NewSet(const IObserverSubject& subject,
                                                      std::unique_ptr<IObserverSubject>& copy)
{
    // The class is final: a copy is what its clone would be.
    if (subject.GetIObserverSubjectType() == IObserverSubject::IOSET_FEATURECHANGE)
        return new FeatureChangeObserverSet(static_cast<const FeatureChangeObserverSubject&>(subject));
    if (copy)
        return new ObserverSet(std::move(copy));
    return new ObserverSet(subject.Clone());
}

namespace {

// A new set into the exact registry; the set goes again if that fails.
template <class Registry, class Set>
inline void InsertNewSet(Registry& registry, Set* set, size_t hash)
{
    try {
        registry.Insert(set, hash);
    } catch (...) {
        Set::Destroy(set);
        throw;
    }
}

}  // namespace

// Inline: every exact registration of a subject starts with it.
inline ObserverManager::ObserverSet* ObserverManager::ExactSetFor(const IObserverSubject& subject,
                                                          std::unique_ptr<IObserverSubject>& copy, bool& made)
{
    const size_t hash = SubjectHash::Of(subject);
    if (ObserverSet* found = FindExactOrPending(subject, hash)) {
        made = false;
        return found;
    }
    ObserverSet* set = NewSet(subject, copy);
    InsertNewSet(m_exact, set, hash);
    ++m_uExactStamp;
    made = true;
    return set;
}

// Inline: every registration ends with it.
[[gnu::always_inline]] inline void ObserverManager::AddEntry(ObserverSet& observers, const RefPtr& ref, bool wildcard, bool made)
{
    if (made) {
        // A new set, neither hollow before nor after: the entry is its first.
        observers.EmplaceFirst(ref);
        observers.Changed();
        return;
    }
    const bool hollow = observers.IsHollow();
    const auto [entry, inserted] = observers.insert(ref);
    if (inserted || entry->withdrawn || entry->removed)
        observers.Changed();
    if (!inserted && entry->withdrawn) {
        // Withdrawn, that is absent: the new ref takes the entry's place.
        --observers.withdrawn;
        entry->ref = ref;
        entry->withdrawn = false;
        entry->removed = false;
    } else if (!inserted && entry->removed) {
        // Registered again during the send that removed it: it stays.
        entry->removed = false;
    }
    NoteHollowness(wildcard, hollow, observers);
}

void ObserverManager::RegisterEntry(const RefPtr& ref, const IObserverSubject& subject,
                                    std::unique_ptr<IObserverSubject>& copy)
{
    AssertUseByOnlyOneThread();
    if (!ref->DoesObserverExist())
        m_bDeadRefRegistered = true;
    const bool wildcard = subject.HasWildcards();
    // Nothing erases a set while an entry is registered.
    ObserverSet* observers;
    bool made = false;
    if (wildcard) {
        // One walk of the map: the place found serves the insertion.
        auto it = m_wildcards.lower_bound(&subject);
        if (it == m_wildcards.end() || SubjectLessThan()(&subject, it->first)) {
            ObserverSetPtr set(NewSet(subject, copy));
            const IObserverSubject* key = set->subject;
            it = m_wildcards.emplace_hint(it, key, std::move(set));
            m_wildcardIndex.Insert(it);
            made = true;
        }
        observers = it->second.get();
    } else {
        observers = ExactSetFor(subject, copy, made);
    }
    AddEntry(*observers, ref, wildcard, made);
}

void ObserverManager::RegisterFeatureChangeObserver(const RefPtr& ref, const FeatureChangeObserverSubject& settingSource,
                                                    const SettingsInstanceId& instance, const FeatureChangeId& change)
{
    AssertUseByOnlyOneThread();
    if (!ref->DoesObserverExist())
        m_bDeadRefRegistered = true;
    const SharedPtr<SettingIdWithContext>& setting = settingSource.GetSharedSettingIdWithContext();
    // The hash the subject would have (FeatureChangeObserverSubject::ComputeHashValue).
    const size_t hash = FeatureChangeObserverSubject::ComputeHash(
        setting->GetSettingIdWithContextChecksum(), change.GetFeatureChangeEnum(), instance.GetSettingsEnum());
    ObserverSet* found = m_exact.FindFeatureChange(hash, instance, change, setting);
    if (!found && m_pending.subjects != 0)
        found = MakePendingSet(hash, instance.GetSettingsEnum(), change.GetFeatureChangeEnum(), setting);
    if (found) {
        AddEntry(*found, ref, false, false);
        return;
    }
    ObserverSet* set = new FeatureChangeObserverSet(settingSource, instance, change, true);
    InsertNewSet(m_exact, set, hash);
    ++m_uExactStamp;
    AddEntry(*set, ref, false, true);
}

ObserverManager::CheckedPairs::CheckedPairs(const FeatureChangePair* pairs, size_t count)
    : m_pPairs(pairs), m_uCount(count), m_bExact(true)
{
    m_aPendingBits.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (SettingsInstanceId(pairs[i].instance).IsWildcard() || FeatureChangeId(pairs[i].change).IsWildcard())
            m_bExact = false;
        m_aPendingBits.push_back(static_cast<int8_t>(PendingBit(pairs[i].instance, pairs[i].change)));
    }
}

void ObserverManager::RegisterExactFeatureChangeObservers(const RefPtr& ref,
                                                          const SharedPtr<SettingIdWithContext>& setting,
                                                          const FeatureChangePair* pairs, size_t count,
                                                          unsigned& made, bool leavePending)
{
    RegisterExactPairs(ref, setting, pairs, nullptr, count, made, leavePending);
}

void ObserverManager::RegisterExactFeatureChangeObservers(const RefPtr& ref,
                                                          const SharedPtr<SettingIdWithContext>& setting,
                                                          const CheckedPairs& group, unsigned& made,
                                                          bool leavePending)
{
    RegisterExactPairs(ref, setting, group.m_pPairs, group.m_aPendingBits.data(), group.m_uCount, made,
                       leavePending);
}

void ObserverManager::RegisterExactPairs(const RefPtr& ref, const SharedPtr<SettingIdWithContext>& setting,
                                         const FeatureChangePair* pairs, const int8_t* bits, size_t count,
                                         unsigned& made, bool leavePending)
{
    AssertUseByOnlyOneThread();
    if (count == 0)
        return;
    if (!ref->DoesObserverExist())
        m_bDeadRefRegistered = true;
    const uint32_t checksum = setting->GetSettingIdWithContextChecksum();
    // The thread's pool of sets, found once for the group: a block from it
    // is the one the class's operator new would hand out.
    FixedBlockSizeMemoryPool* pool = ThreadFeatureChangeSetPool();
    // The hits of recent lookups are let go of once, before the first new
    // subject links: nothing looks a hit up until the group is done.
    bool linked = false;
    // A subject without a set is left pending in the ref's record of the
    // setting, where sends look it up (a ref that owns its observer makes
    // its sets at once: what goes with the ref stays as it was).
    const bool pend = leavePending && m_bExactLookup && !ref->OwnsObserver();
    // The records of the setting, found once for the group: the ref's own,
    // and whether another ref has one.
    PendingRecord* own = nullptr;
    bool others = false;
    if (pend && m_pending.subjects != 0) {
        for (PendingRecord* r = m_pending.Bucket(checksum); r; r = r->next) {
            if (r->checksum != checksum || !r->IsSetting(*setting))
                continue;
            if (r->ref.get() == ref.get() && !own)
                own = r;
            else
                others = true;
        }
    }
    // Whether a set of the setting may be linked, read again for every
    // pair (a set made for one pair marks it for the next): while it is
    // not, no pair has a set to look up, and a pending pair needs no hash.
    const ExactRegistry::SettingMark mark = m_exact.MarkOfSetting(checksum);
    // Made at once, a subject that a record of the setting holds pending
    // is made from the record: whether one may, found once (such a group
    // makes no record).
    const bool joinPending = !pend && m_pending.subjects != 0 && m_pending.Bucket(checksum) != nullptr;
    for (size_t i = 0; i < count; ++i) {
        const SettingsInstanceId instance(pairs[i].instance);
        const FeatureChangeId change(pairs[i].change);
        const int bit = !pend ? -1 : bits ? bits[i] : PendingBit(pairs[i].instance, pairs[i].change);
        const bool linkedBefore = mark.MayBeLinked();
        const uint32_t hash = linkedBefore || bit < 0 ? FeatureChangeObserverSubject::ComputeHash(
                                                            checksum, pairs[i].change, pairs[i].instance)
                                                      : 0;
        PendingRecord* holder = nullptr;
        if (ObserverSet* found = linkedBefore ? m_exact.FindFeatureChange(hash, instance, change, setting) : nullptr) {
            AddEntry(*found, ref, false, false);
        } else if (bit >= 0 && ((own && own->Holds(bit) && (holder = own)) ||
                                (others && (holder = FindPendingHolder(checksum, bit, *setting))))) {
            // A pending subject: the ref's key has its live entry already,
            // which stays; another ref joins its set, made now (the record
            // of another ref, which may go with its last bit).
            if (RefKey(*holder->ref) != RefKey(*ref)) {
                ObserverSet* set = MakeSetOfPendingBit(
                    *holder, bit, pairs[i].instance, pairs[i].change,
                    FeatureChangeObserverSubject::ComputeHash(checksum, pairs[i].change, pairs[i].instance));
                AddEntry(*set, ref, false, false);
            }
        } else if (bit >= 0) {
            if (!own) {
                auto record = std::make_unique<PendingRecord>(setting, ref, checksum);
                m_pending.Link(record.get());
                own = record.release();
            }
            own->Set(bit);
            ++m_pending.subjects;
        } else if (const int held = joinPending ? PendingBit(pairs[i].instance, pairs[i].change) : -1;
                   held >= 0 && (holder = FindPendingHolder(checksum, held, *setting))) {
            // A pending subject: its set, made now, is joined (as
            // RegisterFeatureChangeObserver joins it).
            ObserverSet* set = MakeSetOfPendingBit(*holder, held, pairs[i].instance, pairs[i].change, hash);
            AddEntry(*set, ref, false, false);
        } else {
            ObserverSet* set;
            if (pool) {
                set = ::new (pool->AllocateFromPool(sizeof(FeatureChangeObserverSet)))
                    FeatureChangeObserverSet(setting, instance, change, hash);
            } else {
                set = new FeatureChangeObserverSet(setting, instance, change, hash);
                pool = ThreadFeatureChangeSetPool();
            }
            if (!linked) {
                ++m_uExactStamp;
                linked = true;
            }
            InsertNewSet(m_exact, set, hash);
            AddEntry(*set, ref, false, true);
        }
        ++made;
    }
}

bool ObserverManager::ReviveObserver(const IObserver& observer, unsigned priority, const IObserverSubject& subject)
{
    AssertUseByOnlyOneThread();
    const bool wildcard = subject.HasWildcards();
    WildcardRegistry::iterator wildIt;
    ObserverSet* observers = FindObserverSet(subject, wildcard, wildIt);
    if (!observers)
        return false;
    ObserverRef probe(nullptr, observer.GetObserverId(), priority);
    const auto entry = observers->find(ObserverEntry{RefPtr(&probe, false), false, false});
    if (entry == observers->end())
        return false;
    if (!entry->withdrawn) {
        // What RegisterObserver does with an entry that exists.
        if (entry->removed)
            observers->Changed();
        entry->removed = false;
        return true;
    }
    const ObserverRef& kept = *entry->ref;
    if (!kept.DoesObserverExist() || kept.OwnsObserver() || kept.GetObserver() != &observer)
        return false;
    const bool hollow = observers->IsHollow();
    observers->Changed();
    entry->withdrawn = false;
    entry->removed = false;
    --observers->withdrawn;
    NoteHollowness(wildcard, hollow, *observers);
    return true;
}

unsigned ObserverManager::PendingRecord::Count() const noexcept
{
    return static_cast<unsigned>(std::popcount(pairs[0]) + std::popcount(pairs[1]));
}

void ObserverManager::PendingRegistry::Link(PendingRecord* record)
{
    if (!buckets || records >= mask + 1) {
        size_t count = buckets ? 2 * (mask + 1) : 64;
        // The first table is the one the thread's last registry left, when
        // it is as large (every bucket of it empty): a model's registry
        // starts at the size the last one reached. Any other is new. The
        // order of a chain's records is never seen: one record at most holds
        // a subject, and none holds a ref that owns its observer.
        std::unique_ptr<PendingRecord*[]> table =
            buckets ? nullptr : TakeSpareBucketTableOfAtLeast<PendingRecord>(count);
        if (!table)
            table = std::make_unique<PendingRecord*[]>(count);
        const unsigned newShift = 64 - static_cast<unsigned>(std::countr_zero(count));
        for (size_t b = 0; buckets && b <= mask; ++b) {
            for (PendingRecord* r = buckets[b]; r;) {
                PendingRecord* next = r->next;
                PendingRecord*& head = table[(static_cast<uint64_t>(r->checksum) * 0x9E3779B97F4A7C15ull) >> newShift];
                r->next = head;
                head = r;
                r = next;
            }
        }
        buckets = std::move(table);
        mask = count - 1;
        shift = newShift;
    }
    PendingRecord*& head = Bucket(record->checksum);
    record->next = head;
    head = record;
    ++records;
}

void ObserverManager::PendingRegistry::Unlink(PendingRecord* record) noexcept
{
    PendingRecord** link = &Bucket(record->checksum);
    while (*link != record)
        link = &(*link)->next;
    *link = record->next;
    --records;
}

void ObserverManager::PendingRegistry::Release(PendingRecord& record, int bit) noexcept
{
    record.Clear(bit);
    --subjects;
    if (record.Empty()) {
        Unlink(&record);
        delete &record;
    }
}

void ObserverManager::PendingRegistry::Clear() noexcept
{
    for (size_t b = 0; buckets && b <= mask; ++b) {
        for (PendingRecord* r = buckets[b]; r;) {
            PendingRecord* next = r->next;
            delete r;
            r = next;
        }
        buckets[b] = nullptr;
    }
    records = 0;
    subjects = 0;
}

ObserverManager::PendingRegistry::~PendingRegistry()
{
    Clear();
    // Every bucket is empty now: the table may serve the thread's next registry.
    if (buckets)
        KeepEmptyBucketTable(buckets, mask + 1);
}

int ObserverManager::PendingBit(int32_t instance, int32_t change) noexcept
{
    using namespace DataModelIds;
    constexpr int32_t changes = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED - FEAT_CHANGE_STATE_CHANGED + 1;
    static_assert((SETTINGS_TEMP - SETTINGS_CURRENT + 1) * changes <= 128, "a record holds every pair");
    if (instance < SETTINGS_CURRENT || instance > SETTINGS_TEMP || change < FEAT_CHANGE_STATE_CHANGED ||
        change > FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED || change == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
        return -1;
    return (instance - SETTINGS_CURRENT) * changes + (change - FEAT_CHANGE_STATE_CHANGED);
}

ObserverManager::PendingRecord* ObserverManager::FindPendingHolder(uint32_t checksum, int bit,
                                                                   const SettingIdWithContext& setting) const noexcept
{
    for (PendingRecord* r = m_pending.Bucket(checksum); r; r = r->next)
        if (r->checksum == checksum && r->Holds(bit) && r->IsSetting(setting))
            return r;
    return nullptr;
}

ObserverManager::ObserverSet* ObserverManager::MakeSetOfPendingBit(PendingRecord& record, int bit, int32_t instance,
                                                                   int32_t change, uint32_t hash)
{
    const SettingsInstanceId instanceId(static_cast<DataModelIds::SettingsEnum>(instance));
    const FeatureChangeId changeId(static_cast<DataModelIds::FeatureChangeEnum>(change));
    ObserverSet* set = new FeatureChangeObserverSet(record.setting, instanceId, changeId, hash);
    InsertNewSet(m_exact, set, hash);
    ++m_uExactStamp;
    AddEntry(*set, record.ref, false, true);
    m_pending.Release(record, bit);
    return set;
}

ObserverManager::ObserverSet* ObserverManager::MakePendingSet(size_t hash, int32_t instance, int32_t change,
                                                              const SharedPtr<SettingIdWithContext>& setting)
{
    const uint32_t checksum = setting->GetSettingIdWithContextChecksum();
    if (!m_pending.Bucket(checksum))
        return nullptr;
    const int bit = PendingBit(instance, change);
    if (bit < 0)
        return nullptr;
    PendingRecord* holder = FindPendingHolder(checksum, bit, *setting);
    // Equal subjects have equal hashes: a subject whose hash is not the
    // one of these parts is none of them.
    if (!holder || FeatureChangeObserverSubject::ComputeHash(checksum, change, instance) != hash)
        return nullptr;
    return MakeSetOfPendingBit(*holder, bit, instance, change, static_cast<uint32_t>(hash));
}

ObserverManager::ObserverSet* ObserverManager::MakePendingSetOf(const IObserverSubject& subject, size_t hash)
{
    if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE || subject.HasWildcards())
        return nullptr;
    const auto& fc = static_cast<const FeatureChangeObserverSubject&>(subject);
    return MakePendingSet(hash, fc.GetSettingsInstanceId().GetSettingsEnum(),
                          fc.GetFeatureChangeId().GetFeatureChangeEnum(), fc.GetSharedSettingIdWithContext());
}

void ObserverManager::WithdrawObserver(const RefPtr& ref, const IObserverSubject& subject)
{
    AssertUseByOnlyOneThread();
    if (m_iSendDepth > 0) {
        UnregisterObserver(ref, subject);
        return;
    }
    const bool wildcard = subject.HasWildcards();
    WildcardRegistry::iterator wildIt;
    ObserverSet* observers = FindObserverSet(subject, wildcard, wildIt);
    if (!observers)
        return;
    const auto entry = observers->find(ObserverEntry{ref, false, false});
    if (entry == observers->end() || entry->removed)
        return;
    if (entry->ref->OwnsObserver() || !entry->ref->DoesObserverExist()) {
        UnregisterObserver(ref, subject);
        return;
    }
    const bool hollow = observers->IsHollow();
    observers->Changed();
    entry->removed = true;
    entry->withdrawn = true;
    ++observers->withdrawn;
    NoteHollowness(wildcard, hollow, *observers);
}

ObserverManager::ObserverSet* ObserverManager::FindObserverSet(const IObserverSubject& subject, bool wildcard,
                                                               WildcardRegistry::iterator& wildIt)
{
    if (wildcard) {
        wildIt = m_wildcards.find(&subject);
        return wildIt == m_wildcards.end() ? nullptr : wildIt->second.get();
    }
    return FindExactOrPending(subject, SubjectHash::Of(subject));
}

bool ObserverManager::UnregisterPending(const RefPtr& ref, const IObserverSubject& subject) noexcept
{
    if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE || subject.HasWildcards())
        return false;
    const auto& fc = static_cast<const FeatureChangeObserverSubject&>(subject);
    const int32_t instance = fc.GetSettingsInstanceId().GetSettingsEnum();
    const int32_t change = fc.GetFeatureChangeId().GetFeatureChangeEnum();
    const int bit = PendingBit(instance, change);
    const uint32_t checksum = fc.GetSettingIdWithContext().GetSettingIdWithContextChecksum();
    PendingRecord* holder = bit < 0 ? nullptr : FindPendingHolder(checksum, bit, fc.GetSettingIdWithContext());
    if (!holder || FeatureChangeObserverSubject::ComputeHash(checksum, change, instance) != fc.GetHashValue())
        return false;
    // The set's only entry: it goes with the set; another ref's key has none.
    if (RefKey(*holder->ref) == RefKey(*ref))
        m_pending.Release(*holder, bit);
    return true;
}

void ObserverManager::UnregisterObserver(const RefPtr& ref, const IObserverSubject& subject)
{
    AssertUseByOnlyOneThread();
    // Outside a send, a pending subject goes without its set being made.
    if (m_pending.subjects != 0 && m_iSendDepth == 0 && UnregisterPending(ref, subject))
        return;
    WildcardRegistry::iterator wildIt;
    ObserverSet* observers = FindObserverSet(subject, subject.HasWildcards(), wildIt);
    if (!observers)
        return;
    auto entry = observers->find(ObserverEntry{ref, false, false});
    if (entry == observers->end() || entry->removed)
        return;
    observers->Changed();
    if (m_iSendDepth > 0) {
        const bool wildcard = subject.HasWildcards();
        m_aMarkedSubjects.emplace_back(wildcard ? wildIt->second : ObserverSetPtr(observers), wildcard);
        entry->removed = true;
        m_bRemovalsPending = true;
        return;
    }
    const bool hollow = observers->IsHollow();
    observers->erase(entry);
    NoteHollowness(subject.HasWildcards(), hollow, *observers);
    if (observers->empty()) {
        if (subject.HasWildcards())
            EraseSubject(m_wildcards, wildIt);
        else
            EraseExactSubject(observers);
    }
}

void ObserverManager::SendNotification(const Notification& notification, const IObserverSubject& subject)
{
    Send(notification, subject, nullptr);
}

// Inline: every exact send starts with it.
inline ObserverManager::ObserverSet* ObserverManager::FindExact(const IObserverSubject& subject)
{
    const size_t hash = SubjectHash::Of(subject);
    ExactHit& hit = m_aExactHits[hash & (kExactHits - 1)];
    if (hit.stamp == m_uExactStamp && SubjectEqual::Same(*hit.entry->subject, subject))
        return hit.entry;
    ObserverSet* found = FindExactOrPending(subject, hash);
    if (!found)
        return nullptr;
    hit.entry = found;
    hit.stamp = m_uExactStamp;
    return found;
}

// Inline: every served subject starts with it.
inline SharedPtr<Notification> ObserverManager::CloneFor(const IObserverSubject& registered,
                                                        const Notification& notification,
                                                        SharedPtr<Notification>* owned)
{
    SharedPtr<Notification> clone = owned && *owned
                                        ? std::move(*owned)
                                        : SharedPtr<Notification>(notification.CloneNotification().release());
    clone->ProcessMatchingRegisteredObserverSubject(registered);
    return clone;
}

namespace {

// The entries a send delivers to (each set holds its registered subject),
// copied before the first delivery (the registry may change while observers
// run); a send rarely matches more than a few, held without a heap block.
using Matches = InlineVector<ObserverManager::ObserverSetPtr, 4>;

}  // namespace

// Inline: every send of an exact subject that reaches its set goes through it.
[[gnu::always_inline]] inline void ObserverManager::DeliverToExact(ObserverSet& found, const Notification& notification,
                                                                   SharedPtr<Notification>* owned)
{
    SharedPtr<Notification> clone = CloneFor(found.Subject(), notification, owned);
    // A set of one entry staged at once runs no observer: the entry
    // stays as it is meanwhile.
    const ObserverSet& set = found;
    if (!(set.size() == 1 && !set.begin()->removed &&
          DeliverSharedNotificationToOnlyEntry(set.begin()->ref, clone))) {
        // The walk holds the set, as the walks below do (a count in
        // the set, no block), while the observers change the registry.
        const ObserverSetPtr observers(&found);
        DeliverCloneToEntry(observers->Subject(), observers, clone);
    }
}

// Inline: every send ends with it.
[[gnu::always_inline]] inline void ObserverManager::SendToWildcards(const Notification& notification,
                                                                    const IObserverSubject& subject,
                                                                    SharedPtr<Notification>* owned)
{
    if (m_wildcards.empty())
        return;
    Matches matches;
    const bool narrowed = m_wildcardIndex.ForEachCandidate(subject, [&](WildcardRegistry::iterator it) {
        if (!it->second->IsHollow() && wildcard_index::CandidateMatches(subject, *it->first))
            matches.push_back(it->second);
    });
    if (!narrowed)
        for (const auto& entry : m_wildcards)
            if (!entry.second->IsHollow() && subject.IsEqualWithWildcardsOnlyOnRight(*entry.first))
                matches.push_back(entry.second);
    for (const auto& match : matches)
        DeliverToEntry(match->Subject(), match, notification, owned);
}

void ObserverManager::Send(const Notification& notification, const IObserverSubject& subject,
                           SharedPtr<Notification>* owned)
{
    AssertUseByOnlyOneThread();
    SendDepthGuard depth(*this);

    if (m_bExactLookup) {
        ObserverSet* found = FindExact(subject);
        if (found && !found->IsHollow())
            DeliverToExact(*found, notification, owned);
    } else {
        Matches matches;
        m_exact.ForEach([&](ObserverSet& set) {
            if (!set.IsHollow() && set.Subject().IsEqual(subject))
                matches.push_back(ObserverSetPtr(&set));
        });
        for (const auto& match : matches)
            DeliverToEntry(match->Subject(), match, notification, owned);
    }
    SendToWildcards(notification, subject, owned);
}

void ObserverManager::PlanWildcardMatches(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                                          const FeatureChangeId& change, FeatureChangeSendPlan& plan)
{
    // Found now, as Send would find them: nothing is served before them.
    m_wildcardIndex.ForEachCandidateOf(setting, wildcard_index::TagOf(plan.hash, instance, change, setting),
                                       [&](WildcardRegistry::iterator it) {
                                           if (!it->second->IsHollow() &&
                                               wildcard_index::CandidateMatches(setting, *it->first))
                                               plan.matches.push_back(it->second);
                                       });
}

bool ObserverManager::PlannedSendServesNoneAt(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                                              const FeatureChangeId& change, const FeatureChangeSendPlan& plan,
                                              unsigned priority) const
{
    // The entries are in priority order: one at the priority, or before it, leads.
    const auto servesNoneAt = [priority](const ObserverSet& set) {
        return set.begin() == set.end() || set.begin()->ref->GetObserverPriority() > priority;
    };
    if (!plan.exact) {
        for (const ObserverSetPtr& match : plan.matches)
            if (!servesNoneAt(*match))
                return false;
        return true;
    }
    if (!servesNoneAt(*plan.exact))
        return false;
    bool none = true;
    if (!m_wildcards.empty())
        m_wildcardIndex.ForEachCandidateOf(setting, wildcard_index::TagOf(plan.hash, instance, change, setting),
                                           [&](WildcardRegistry::iterator it) {
                                               if (none && !it->second->IsHollow() &&
                                                   wildcard_index::CandidateMatches(setting, *it->first))
                                                   none = servesNoneAt(*it->second);
                                           });
    return none;
}

void ObserverManager::SendPlanned(const Notification& notification, FeatureChangeSendPlan& plan,
                                  SharedPtr<Notification>* owned)
{
    AssertUseByOnlyOneThread();
    SendDepthGuard depth(*this);
    if (plan.exact) {
        DeliverToExact(*plan.exact, notification, owned);
        SendToWildcards(notification, notification.GetObserverSubject(), owned);
        return;
    }
    for (const auto& match : plan.matches)
        DeliverToEntry(match->Subject(), match, notification, owned);
}

void ObserverManager::DeliverToEntry(const IObserverSubject& registered, const ObserverSetPtr& observers,
                                     const Notification& notification, SharedPtr<Notification>* owned)
{
    const SharedPtr<Notification> clone = CloneFor(registered, notification, owned);
    if (observers->size() == 1 && !observers->begin()->removed &&
        DeliverSharedNotificationToOnlyEntry(observers->begin()->ref, clone))
        return;
    DeliverCloneToEntry(registered, observers, clone);
}

// Inline: every entry served by a walk goes through it.
[[gnu::always_inline]] inline void ObserverManager::DeliverToOneEntry(const IObserverSubject& registered,
                                                                      const RefPtr& ref,
                                                                      const SharedPtr<Notification>& clone)
{
    try {
        DeliverSharedNotification(ref, clone);
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        DebugMessageManager::OutputFormat(
            DebugMessageCategoryHelper::kDataModel,
            u"%s: an observer (id %ld, priority %ld) failed with an exception outside the standard family and "
            u"was unregistered from %s",
            m_csName, static_cast<int32_t>(ref->GetObserverId()), static_cast<int32_t>(ref->GetObserverPriority()),
            registered.GetDumpDisplayString(false));
        UnregisterObserver(ref, registered);
    }
}

void ObserverManager::DeliverCloneToEntry(const IObserverSubject& registered, const ObserverSetPtr& observers,
                                          const SharedPtr<Notification>& clone)
{
    // Entries added while the observers run are served by the walk when
    // they order after the entry being served; removals only mark while a
    // send is in progress.
    BeginSharedNotificationRun();
    struct RunEnd {
        ObserverManager& manager;
        bool ended = false;
        ~RunEnd()
        {
            if (!ended)
                manager.AbandonSharedNotificationRun();
        }
    } runEnd{*this};
    if (observers->size() == 1) {
        // One entry: no other ref shares what it is handed, so there is no
        // set to serve at once and no keys to note. The ref is held apart:
        // an entry the observer adds moves the set's entries.
        const ObserverEntry& only = *observers->begin();
        if (!only.removed) {
            const RefPtr ref = only.ref;
            DeliverToOneEntry(registered, ref, clone);
        }
        runEnd.ended = true;
        EndSharedNotificationRun(*clone, nullptr);
        return;
    }
    const uint64_t version = observers->version;
    const bool noted = observers->liveKeysVersion == version;
    if (noted && DeliverSharedNotificationToSet(*observers, clone)) {
        runEnd.ended = true;
        EndSharedNotificationRun(*clone, nullptr);
        return;
    }
    if (!noted) {
        // Room first: noting a key never fails halfway through the walk.
        observers->liveKeys.clear();
        observers->liveKeysNote = 0;
        observers->liveKeys.reserve(observers->size());
    }
    ObserverSet& set = *observers;
    for (uint32_t at = 0; at < set.size();) {
        if (set[at].removed) {
            ++at;
            continue;
        }
        // The entry stays while a send is in progress (removals only mark
        // it), but an entry the observers add moves it: the ref is held
        // apart, and after an insertion the walk goes on after its key.
        const RefPtr ref = set[at].ref;
        if (!noted)
            set.liveKeys.push_back(RefKey(*ref));
        const uint32_t entries = set.size();
        DeliverToOneEntry(registered, ref, clone);
        at = set.size() == entries ? at + 1 : set.UpperBound(RefKey(*ref));
    }
    runEnd.ended = true;
    const bool unchanged = observers->version == version;
    if (unchanged)
        observers->liveKeysVersion = version;
    EndSharedNotificationRun(*clone, unchanged ? observers.get() : nullptr);
}

void ObserverManager::PurgeSet(ObserverSet& observers, bool wildcard) noexcept
{
    const bool hollow = observers.IsHollow();
    for (auto entry = observers.begin(); entry != observers.end();) {
        if (entry->removed || !entry->ref->DoesObserverExist()) {
            if (entry->withdrawn)
                --observers.withdrawn;
            entry = observers.erase(entry);
            observers.Changed();
        } else {
            ++entry;
        }
    }
    NoteHollowness(wildcard, hollow, observers);
}

template <class Registry>
void ObserverManager::PurgeRegistry(Registry& registry, bool wildcard) noexcept
{
    for (auto it = registry.begin(); it != registry.end();) {
        PurgeSet(*it->second, wildcard);
        if (it->second->empty())
            it = EraseSubject(registry, it);
        else
            ++it;
    }
}

// The set of one registered subject only.
template <class Registry>
void ObserverManager::PurgeSubject(Registry& registry, const IObserverSubject& subject, bool wildcard) noexcept
{
    const auto it = registry.find(&subject);
    if (it == registry.end())
        return;
    PurgeSet(*it->second, wildcard);
    if (it->second->empty())
        EraseSubject(registry, it);
}

void ObserverManager::PurgeEverything() noexcept
{
    // Refs that die while the walk erases entries are counted for the next.
    m_uRefsDeadAtLastWalk = ObserverRef::GetNumberOfRefsMarkedDead();
    m_bDeadRefRegistered = false;
    bool erased = false;
    m_exact.EraseIf([&](ObserverSet& set) {
        PurgeSet(set, false);
        erased |= set.empty();
        return set.empty();
    });
    if (erased)
        ++m_uExactStamp;
    // A pending subject of a dead ref stands for a set whose only entry goes.
    for (size_t b = 0; m_pending.buckets && b <= m_pending.mask; ++b) {
        for (PendingRecord** link = &m_pending.buckets[b]; *link;) {
            PendingRecord* record = *link;
            if (record->ref->DoesObserverExist()) {
                link = &record->next;
                continue;
            }
            *link = record->next;
            --m_pending.records;
            m_pending.subjects -= record->Count();
            delete record;
        }
    }
    PurgeRegistry(m_wildcards, true);
}

void ObserverManager::PurgeRemovedEntries() noexcept
{
    if (m_bDeadRefRegistered || ObserverRef::GetNumberOfRefsMarkedDead() != m_uRefsDeadAtLastWalk) {
        PurgeEverything();
    } else {
        // No entry outside the marked subjects' sets is removed or dead.
        for (const auto& [marked, wildcard] : m_aMarkedSubjects) {
            if (wildcard)
                PurgeSubject(m_wildcards, marked->Subject(), true);
            else if (ObserverSet* set = m_exact.Find(marked->Subject(), SubjectHash::Of(marked->Subject()))) {
                PurgeSet(*set, false);
                if (set->empty())
                    EraseExactSubject(set);
            }
        }
        // An erased entry's owning ref may have taken its observer, and
        // that observer's other refs, with it.
        if (ObserverRef::GetNumberOfRefsMarkedDead() != m_uRefsDeadAtLastWalk)
            PurgeEverything();
    }
    m_aMarkedSubjects.clear();
    m_bRemovalsPending = false;
}
