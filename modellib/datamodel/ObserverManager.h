#pragma once
// ObserverManager: registrations of observers for subjects, and the sending
// of a notification to every matching registration.
//
// Registrations without wildcards live in a hash table (one lookup per
// send, tried first among the entries that recent sends found);
// registrations whose subject has wildcards live in an ordered map
// that every send walks, matching with the wildcards of the registered side
// only. Each subject has an observer set ordered by priority, then observer
// id. The notification is cloned once per matching subject (a notification
// handed over to the send serves the first one itself), told the
// registered subject, and handed to every live entry of the set through
// DeliverSharedNotification (DeliverNotification unless a subclass stages
// the one clone itself); the clone does not change after that. A walk notes
// the keys of the set's live entries (kept while the set does not change),
// so that a subclass may serve a set of observers it has just served
// through another subject at once (DeliverSharedNotificationToSet). A set
// of one entry shares its clone with no other observer: its run is ended
// without a walked set, and its keys are not noted.
//
// A group of exact feature-change registrations of one ref on one setting
// may file the subjects that have no set yet under one pending record of that
// setting and ref (a bit per instance and change): each bit stands for the
// set its registration would have made, holding one live entry of the ref.
// Whatever looks such a subject up (a send, a registration, an
// unregistration) makes that set first, so that everything after the
// lookup finds the registry as the registration would have left it; the
// counts include the pending subjects. A subject is pending in one record
// at most, and never while it has a set.
//
// Re-entrancy (same thread): observers may register, unregister and cause
// notifications while they are notified. Removals during a send only mark
// the entry (it is not called again) and are purged when the outermost send
// of this manager ends, with every entry of a dead observer. The subjects
// marked during the send are noted, so that purge walks only their sets
// unless a ref died (or a dead one was registered) since the last walk of
// both registries.
//
// Withdrawal (an observer keeping its own writes from coming back to it):
// outside a send the entry stays, marked removed and withdrawn, and counts
// as absent; a registration of the same observer takes it back without
// making anything. A purge that walks its set erases it like any removed
// entry, which leaves the same state.
//
// Observer exceptions: one of the standard exception family (every
// exception of the system's own family is one) propagates out of the send;
// any other unregisters that observer from that subject, and the send goes on.
//
// THREADING: a manager belongs to the thread that owns its data model.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/IObserverSubject.h"
#include "modellib/datamodel/InlineVector.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/WildcardSubjectIndex.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class ObserverManager : public IObserver {
public:
    using RefPtr = SharedPtr<ObserverRef>;

    // One registered observer of a subject. The marks are not part of the
    // order; a withdrawn entry is also marked removed.
    struct ObserverEntry {
        ObserverEntry(const RefPtr& r, bool isRemoved, bool isWithdrawn) noexcept
            : ref(r), removed(isRemoved), withdrawn(isWithdrawn)
        {
        }
        RefPtr ref;
        mutable bool removed = false;
        mutable bool withdrawn = false;
    };
    // The entries of one subject in their order (priority, then observer
    // id, as RefKey), the first of them inside the object: a model's sets
    // hold one entry as a rule. An insertion moves the entries after its
    // place (all of them when they outgrow their room); nothing else moves
    // an entry.
    class ObserverEntries {
    public:
        using iterator = ObserverEntry*;
        using const_iterator = const ObserverEntry*;

        uint32_t size() const noexcept { return m_entries.size(); }
        bool empty() const noexcept { return m_entries.empty(); }
        iterator begin() noexcept { return m_entries.begin(); }
        iterator end() noexcept { return m_entries.end(); }
        const_iterator begin() const noexcept { return m_entries.begin(); }
        const_iterator end() const noexcept { return m_entries.end(); }
        const ObserverEntry& operator[](uint32_t i) const noexcept { return m_entries[i]; }

        // The live entry of the ref in a set without entries.
        void EmplaceFirst(const RefPtr& ref) { m_entries.push_back(ObserverEntry(ref, false, false)); }
        // The entry of the probe's ref (its key), end() without one.
        iterator find(const ObserverEntry& probe) noexcept
        {
            const uint64_t key = RefKey(*probe.ref);
            const uint32_t at = LowerBound(key);
            return at != size() && RefKey(*m_entries[at].ref) == key ? begin() + at : end();
        }
        // A live entry of the ref in its place, unless the ref's key has an
        // entry already: that entry, and whether one was inserted.
        std::pair<iterator, bool> insert(const RefPtr& ref)
        {
            const uint64_t key = RefKey(*ref);
            const uint32_t at = LowerBound(key);
            if (at != size() && RefKey(*m_entries[at].ref) == key)
                return {begin() + at, false};
            if (at == size())
                m_entries.push_back(ObserverEntry(ref, false, false));
            else
                m_entries.insert(at, ObserverEntry(ref, false, false));
            return {begin() + at, true};
        }
        // Erases the entry; the place of the one after it.
        iterator erase(iterator entry) noexcept
        {
            const uint32_t at = static_cast<uint32_t>(entry - begin());
            m_entries.erase(at);
            return begin() + at;
        }
        // The place of the first entry whose key is greater than `key`.
        uint32_t UpperBound(uint64_t key) const noexcept
        {
            uint32_t low = 0, high = size();
            while (low < high) {
                const uint32_t mid = (low + high) / 2;
                if (RefKey(*m_entries[mid].ref) <= key)
                    low = mid + 1;
                else
                    high = mid;
            }
            return low;
        }

    private:
        // The place of the first entry whose key is not less than `key`.
        uint32_t LowerBound(uint64_t key) const noexcept
        {
            uint32_t low = 0, high = size();
            while (low < high) {
                const uint32_t mid = (low + high) / 2;
                if (RefKey(*m_entries[mid].ref) < key)
                    low = mid + 1;
                else
                    high = mid;
            }
            return low;
        }

        InlineVector<ObserverEntry, 1> m_entries;
    };
    // The entries of one subject, with the number of them withdrawn, and
    // the registry's copy of the subject (its key points at it, so that
    // whoever holds the set holds the subject too). A set holding nothing
    // but withdrawn entries stands for a subject that is not registered.
    // A set of a feature-change subject is a FeatureChangeObserverSet: one
    // block with the subject and its first entry; any other set
    // owns its subject's own block.
    struct ObserverSet : ObserverEntries {
        KOVRA_POOLED_ALLOCATION
        explicit ObserverSet(std::unique_ptr<IObserverSubject> registered) noexcept
            : subject(registered.release())
        {
        }
        ObserverSet(const ObserverSet&) = delete;
        ObserverSet& operator=(const ObserverSet&) = delete;
        ~ObserverSet()
        {
            if (!featureChangeSet)
                delete subject;
        }
        // The set of a FeatureChangeObserverSet, whose block holds the subject.
        explicit ObserverSet(const IObserverSubject& inlineSubject) noexcept
            : subject(&inlineSubject), featureChangeSet(true)
        {
        }
        // A FeatureChangeObserverSet.
        bool IsFeatureChangeSet() const noexcept { return featureChangeSet; }
        // Deletes a set of either kind.
        static void Destroy(ObserverSet* set) noexcept;
        const IObserverSubject* subject;
        // The next set of the exact registry's chain while it is registered there.
        ObserverSet* nextInRegistry = nullptr;
        uint32_t withdrawn = 0;
        // The ObserverSetPtrs that hold the set (the manager's thread alone
        // touches the count).
        uint32_t holders = 0;
        // Moves with every change of the entries or of their marks.
        uint64_t version = 1;
        // The keys (RefKey) of the live (unremoved) entries in order, noted
        // by a walk of the set when it stood at `liveKeysVersion`.
        std::vector<uint64_t> liveKeys;
        uint64_t liveKeysVersion = 0;
        // A subclass's note beside the live keys, set to 0 whenever they
        // are noted anew.
        mutable uint64_t liveKeysNote = 0;
        // The set is a FeatureChangeObserverSet.
        const bool featureChangeSet = false;
        const IObserverSubject& Subject() const noexcept { return *subject; }
        bool IsHollow() const noexcept { return withdrawn != 0 && withdrawn == size(); }
        void Changed() noexcept { ++version; }
    };
    // The parts of a FeatureChangeObserverSet made before its set (and
    // destroyed after it): the registered subject.
    struct FeatureChangeSetParts {
        explicit FeatureChangeSetParts(const FeatureChangeObserverSubject& registered) : ownSubject(registered) {}
        // The subject made in place of its parts (as that constructor of the subject).
        FeatureChangeSetParts(const FeatureChangeObserverSubject& settingSource, const SettingsInstanceId& instance,
                              const FeatureChangeId& change, bool exact)
            : ownSubject(settingSource, instance, change, exact)
        {
        }
        // The exact subject of these parts and hash (as that constructor of the subject).
        FeatureChangeSetParts(const SharedPtr<SettingIdWithContext>& setting, const SettingsInstanceId& instance,
                              const FeatureChangeId& change, uint32_t hash) noexcept
            : ownSubject(setting, instance, change, hash)
        {
        }
        FeatureChangeObserverSubject ownSubject;
    };
    // A feature-change subject's set in one block with its subject and its
    // first entry: a model registers thousands of such subjects, most of
    // them for one observer.
    struct FeatureChangeObserverSet final : FeatureChangeSetParts, ObserverSet {
        KOVRA_DATAMODEL_POOLED(FeatureChangeObserverSet, E_POOL_FEATURE_CHANGE_OBSERVER_SET)
        explicit FeatureChangeObserverSet(const FeatureChangeObserverSubject& registered)
            : FeatureChangeSetParts(registered), ObserverSet(ownSubject)
        {
        }
        // The set of FeatureChangeObserverSubject(settingSource, instance, change, exact).
        FeatureChangeObserverSet(const FeatureChangeObserverSubject& settingSource, const SettingsInstanceId& instance,
                                 const FeatureChangeId& change, bool exact)
            : FeatureChangeSetParts(settingSource, instance, change, exact), ObserverSet(ownSubject)
        {
        }
        // The set of the exact subject of these parts and hash.
        FeatureChangeObserverSet(const SharedPtr<SettingIdWithContext>& setting, const SettingsInstanceId& instance,
                                 const FeatureChangeId& change, uint32_t hash) noexcept
            : FeatureChangeSetParts(setting, instance, change, hash), ObserverSet(ownSubject)
        {
        }
    };
    // Held by the registry and by a send that walks the set (the registry
    // may drop it meanwhile); the count lives in the set, so that a subject
    // registered anew costs no control block.
    class ObserverSetPtr {
    public:
        ObserverSetPtr() noexcept = default;
        explicit ObserverSetPtr(ObserverSet* set) noexcept : m_pSet(set) { AddHolder(); }
        ObserverSetPtr(const ObserverSetPtr& other) noexcept : m_pSet(other.m_pSet) { AddHolder(); }
        ObserverSetPtr(ObserverSetPtr&& other) noexcept : m_pSet(other.m_pSet) { other.m_pSet = nullptr; }
        ObserverSetPtr& operator=(ObserverSetPtr other) noexcept
        {
            std::swap(m_pSet, other.m_pSet);
            return *this;
        }
        ~ObserverSetPtr() { Release(); }
        // Makes a pointer that holds nothing hold the set.
        void Hold(ObserverSet* set) noexcept
        {
            m_pSet = set;
            AddHolder();
        }
        ObserverSet* get() const noexcept { return m_pSet; }
        ObserverSet* operator->() const noexcept { return m_pSet; }
        ObserverSet& operator*() const noexcept { return *m_pSet; }

    private:
        void AddHolder() noexcept
        {
            if (m_pSet)
                ++m_pSet->holders;
        }
        void Release() noexcept
        {
            if (m_pSet && --m_pSet->holders == 0)
                ObserverSet::Destroy(m_pSet);
            m_pSet = nullptr;
        }
        ObserverSet* m_pSet = nullptr;
    };
    // A ref's place in the order (priority, then observer id) as one number:
    // refs with equal keys are the same registration.
    static uint64_t RefKey(const ObserverRef& ref) noexcept
    {
        return (static_cast<uint64_t>(ref.GetObserverPriority()) << 32) | ref.GetObserverId();
    }

    // Hash-table key policy: bucket by GetHashValue; one key when the
    // subjects are IsEqual, which for every kind of subject holds exactly
    // when neither is LessThan the other (one call in place of two).
    // A feature-change subject (the class is final) is hashed and compared
    // without a virtual call.
    // A registry's key is its set's copy of the subject; lookups take a
    // subject without copying it.
    struct SubjectHash {
        static size_t Of(const IObserverSubject& s)
        {
            if (s.GetIObserverSubjectType() == IObserverSubject::IOSET_FEATURECHANGE)
                return static_cast<const FeatureChangeObserverSubject&>(s).GetHashValue();
            return s.GetHashValue();
        }
    };
    struct SubjectEqual {
        static bool Same(const IObserverSubject& a, const IObserverSubject& b)
        {
            if (&a == &b)
                return true;
            if (a.GetIObserverSubjectType() == IObserverSubject::IOSET_FEATURECHANGE)
                return static_cast<const FeatureChangeObserverSubject&>(a).IsEqual(b);
            return a.IsEqual(b);
        }
    };
    struct SubjectLessThan {
        bool operator()(const IObserverSubject* a, const IObserverSubject* b) const { return a->LessThan(*b); }
    };
    // The registry of the subjects without wildcards: a hash table of their
    // sets, chained through the sets themselves (no node of its own), with
    // a power-of-two number of buckets (at most one set per bucket on
    // average). It holds each set it links (as an ObserverSetPtr would);
    // a set stays where it is while it is linked, rehashing included.
    class ExactRegistry {
    public:
        ExactRegistry() noexcept = default;
        ~ExactRegistry() { Clear(); }
        ExactRegistry(const ExactRegistry&) = delete;
        ExactRegistry& operator=(const ExactRegistry&) = delete;

        size_t size() const noexcept { return m_uCount; }
        size_t bucket_count() const noexcept { return m_uMask + 1; }
        // The subjects the table holds before it grows (none before the first).
        size_t room() const noexcept { return m_apBuckets ? bucket_count() : 0; }
        // The set of a subject equal to `subject`, whose hash is `hash`; null without one.
        ObserverSet* Find(const IObserverSubject& subject, size_t hash) const noexcept
        {
            if (!m_apBuckets)
                return nullptr;
            for (ObserverSet* set = m_apBuckets[BucketOf(hash)]; set; set = set->nextInRegistry)
                if (SubjectEqual::Same(*set->subject, subject))
                    return set;
            return nullptr;
        }
        // The set of the feature-change subject of these parts (the one
        // Find would answer for it); null without one. A subject of any
        // other kind is never equal to a feature-change subject.
        ObserverSet* FindFeatureChange(size_t hash, const SettingsInstanceId& instance, const FeatureChangeId& change,
                                       const SharedPtr<SettingIdWithContext>& setting) const noexcept
        {
            if (!m_apBuckets)
                return nullptr;
            for (ObserverSet* set = m_apBuckets[BucketOf(hash)]; set; set = set->nextInRegistry)
                if (IsFeatureChangeSubjectOf(*set->subject, hash, instance, change, setting))
                    return set;
            return nullptr;
        }
        // The registered subject is the feature-change subject of these
        // parts (as FeatureChangeObserverSubject::IsEqual, from the
        // registered side); a subject of any other kind never is.
        static bool IsFeatureChangeSubjectOf(const IObserverSubject& subject, size_t hash,
                                             const SettingsInstanceId& instance, const FeatureChangeId& change,
                                             const SharedPtr<SettingIdWithContext>& setting) noexcept
        {
            if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
                return false;
            const auto& registered = static_cast<const FeatureChangeObserverSubject&>(subject);
            return registered.GetHashValue() == hash && registered.GetFeatureChangeId() == change &&
                   registered.GetSettingsInstanceId() == instance &&
                   (registered.GetSharedSettingIdWithContext().get() == setting.get() ||
                    registered.GetSettingIdWithContext().IsEqual(*setting));
        }
        // Links and holds a set whose subject (of hash `hash`) is not
        // linked; a failure to make room leaves the set unlinked and unheld.
        void Insert(ObserverSet* set, size_t hash)
        {
            if (!m_apBuckets || m_uCount >= bucket_count())
                Rehash(m_apBuckets ? 2 * bucket_count() : kFirstBuckets);
            ObserverSet*& head = m_apBuckets[BucketOf(hash)];
            set->nextInRegistry = head;
            head = set;
            ++set->holders;
            ++m_uCount;
            const IObserverSubject& subject = *set->subject;
            if (subject.GetIObserverSubjectType() == IObserverSubject::IOSET_FEATURECHANGE)
                MarkSetting(static_cast<const FeatureChangeObserverSubject&>(subject)
                                .GetSettingIdWithContext()
                                .GetSettingIdWithContextChecksum());
        }
        // The word and bit of the settings' marks that stand for a setting
        // checksum: a feature-change set linked with a setting of that
        // checksum leaves the bit set until the registry goes, so a clear
        // bit proves that no set of such a setting is linked (equal
        // settings have equal checksums), and FindFeatureChange would find
        // none for it.
        struct SettingMark {
            const uint64_t* word;
            uint64_t bit;
            bool MayBeLinked() const noexcept { return (*word & bit) != 0; }
        };
        SettingMark MarkOfSetting(uint32_t checksum) const noexcept
        {
            const uint32_t index = MarkIndex(checksum);
            return {&m_auSettingMarks[index >> 6], uint64_t{1} << (index & 63)};
        }
        // Unlinks a linked set and lets go of it.
        void Erase(ObserverSet* set) noexcept;
        // Room for `count` subjects in all, made at once.
        void Reserve(size_t count);
        // `each` for every linked set, in the table's order.
        template <class Each>
        void ForEach(Each&& each) const
        {
            for (size_t b = 0; m_apBuckets && b <= m_uMask; ++b)
                for (ObserverSet* set = m_apBuckets[b]; set; set = set->nextInRegistry)
                    each(*set);
        }
        // Calls `erase` for every linked set in the table's order; unlinks
        // and lets go of each for which it returns true.
        template <class Erase>
        void EraseIf(Erase&& erase) noexcept
        {
            for (size_t b = 0; m_apBuckets && b <= m_uMask; ++b) {
                for (ObserverSet** link = &m_apBuckets[b]; *link;) {
                    ObserverSet* set = *link;
                    if (erase(*set)) {
                        *link = set->nextInRegistry;
                        --m_uCount;
                        LetGo(set);
                    } else {
                        link = &set->nextInRegistry;
                    }
                }
            }
        }

        // The bucket of a subject hash in a table of 2^(64 - shift) buckets:
        // the top bits of a multiplicative step over the whole hash (the
        // hashes of subjects that differ in their change or instance only
        // agree in their low bits).
        static size_t BucketOf(size_t hash, unsigned shift) noexcept
        {
            return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift);
        }
        size_t BucketOf(size_t hash) const noexcept { return BucketOf(hash, m_uShift); }

    private:
        static constexpr size_t kFirstBuckets = 16;
        static constexpr unsigned kSettingMarkBits = 13;
        static uint32_t MarkIndex(uint32_t checksum) noexcept
        {
            return (checksum * 0x9E3779B1u) >> (32 - kSettingMarkBits);
        }
        void MarkSetting(uint32_t checksum) noexcept
        {
            const uint32_t index = MarkIndex(checksum);
            m_auSettingMarks[index >> 6] |= uint64_t{1} << (index & 63);
        }
        static void LetGo(ObserverSet* set) noexcept
        {
            if (--set->holders == 0)
                ObserverSet::Destroy(set);
        }
        void Rehash(size_t buckets);
        void Clear() noexcept;

        std::unique_ptr<ObserverSet*[]> m_apBuckets;
        size_t m_uMask = 0;
        // 64 less the bits of a bucket's index (valid while there is a table).
        unsigned m_uShift = 63;
        size_t m_uCount = 0;
        uint64_t m_auSettingMarks[(size_t{1} << kSettingMarkBits) / 64] = {};
    };
    using WildcardRegistry = std::map<const IObserverSubject*, ObserverSetPtr, SubjectLessThan,
                                      PooledAllocator<std::pair<const IObserverSubject* const, ObserverSetPtr>>>;

    // exactLookup: one hash lookup per send; otherwise every table entry
    // whose subject IsEqual is served, in table order.
    ObserverManager(const CKString& name, bool exactLookup);
    ~ObserverManager() override;
    ObserverManager(const ObserverManager&) = delete;
    ObserverManager& operator=(const ObserverManager&) = delete;

    // IObserver slots.
    CKString GetObserverClassNameHeirarchy() const override;
    CKString GetDumpDisplayString(bool verbose) const override;
    // A bundle is unpacked and each notification sent with its own subject;
    // a single notification is sent with its subject; anything else is ignored.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    void Dump(bool) const override {}
    // Slot 6: the ref's ProcessNotification at once.
    virtual void DeliverNotification(const RefPtr& ref, const Notification& notification);

    // Registers a clone of the subject (an equal entry already there stays).
    void RegisterObserver(const RefPtr& ref, const IObserverSubject& subject);
    // The same with the copy made: a subject that is not registered yet is
    // registered as it is, without a clone.
    void RegisterObserver(const RefPtr& ref, std::unique_ptr<IObserverSubject> subject);
    // RegisterObserver(ref, FeatureChangeObserverSubject(settingSource, instance, change, true)) for an
    // instance, a change and a source's setting without wildcards: the subject is made only for a
    // subject not registered yet, in its set's block.
    void RegisterFeatureChangeObserver(const RefPtr& ref, const FeatureChangeObserverSubject& settingSource,
                                       const SettingsInstanceId& instance, const FeatureChangeId& change);
    // One (instance, change) of a group of feature-change registrations on one setting.
    struct FeatureChangePair {
        DataModelIds::SettingsEnum instance;
        DataModelIds::FeatureChangeEnum change;
    };
    // RegisterFeatureChangeObserver for each pair in turn, on a setting that
    // is not a capability's, where neither the setting nor any pair has a
    // wildcard: the ref and the setting's checksum are read once for the
    // group, and each new subject is made in its set's block from its parts.
    // `made` counts the pairs registered (a failure leaves those before it).
    // `leavePending`: a subject without a set is left pending (see the file
    // comment) rather than made, where the registry is looked up exactly and
    // the ref does not own its observer.
    void RegisterExactFeatureChangeObservers(const RefPtr& ref, const SharedPtr<SettingIdWithContext>& setting,
                                             const FeatureChangePair* pairs, size_t count, unsigned& made,
                                             bool leavePending = false);
    // A group of pairs that nothing changes (a table of constants), checked
    // once for a caller that registers it on setting after setting: whether
    // every pair is exact, and the pending bit of each.
    class CheckedPairs {
    public:
        CheckedPairs(const FeatureChangePair* pairs, size_t count);
        const FeatureChangePair* GetPairs() const noexcept { return m_pPairs; }
        size_t GetCount() const noexcept { return m_uCount; }
        bool AreAllExact() const noexcept { return m_bExact; }

    private:
        friend class ObserverManager;
        const FeatureChangePair* m_pPairs;
        size_t m_uCount;
        bool m_bExact;
        std::vector<int8_t> m_aPendingBits;
    };
    // The same for a checked group whose pairs are all exact.
    void RegisterExactFeatureChangeObservers(const RefPtr& ref, const SharedPtr<SettingIdWithContext>& setting,
                                             const CheckedPairs& group, unsigned& made, bool leavePending = false);
    // Nothing when the registration does not exist.
    void UnregisterObserver(const RefPtr& ref, const IObserverSubject& subject);
    // An unregistration that, outside a send, keeps the entry (withdrawn)
    // for a registration of the same observer to take back: until then the
    // registration is absent in every respect (delivery, unregistration,
    // the counts and HasObservers). During a send, or for a ref that owns
    // its observer or is dead, a plain unregistration.
    void WithdrawObserver(const RefPtr& ref, const IObserverSubject& subject);
    // The registration of `observer` at `priority` for the subject, when its
    // entry exists, ends as RegisterObserver with a new ref of the observer
    // would leave it (a withdrawn entry whose ref is a plain live ref of the
    // observer is taken back as it is), and true is returned; false, with
    // nothing changed, when RegisterObserver must do it.
    bool ReviveObserver(const IObserver& observer, unsigned priority, const IObserverSubject& subject);
    void SendNotification(const Notification& notification, const IObserverSubject& subject);
    // SendNotification with the notification's own subject, for a
    // notification that no one else holds and that the caller no longer
    // changes: the first registered subject it reaches is told and served
    // with it as it is (no clone); any further one gets a clone of it, told
    // its own subject (which replaces what the first was told).
    void SendNotification(SharedPtr<Notification> notification)
    {
        // The parameter keeps the notification alive for the whole send, also
        // when no bundle keeps the first entry's share of it.
        SharedPtr<Notification> owned = notification;
        Send(*notification, notification->GetObserverSubject(), &owned);
    }
    // The same, answering the notification when no registered subject was
    // served with it (no one else holds it then); null otherwise.
    SharedPtr<Notification> SendNotificationAndReturnUnserved(SharedPtr<Notification> notification)
    {
        return ReturnUnserved(std::move(notification), [this](const Notification& sent, SharedPtr<Notification>* owned) {
            Send(sent, sent.GetObserverSubject(), owned);
        });
    }
    // What a send of the feature-change subject of an instance, a setting
    // (not a capability's) and a change reaches, found from those parts
    // before its notification is made, with the send's own lookups: the
    // live exact set, or else the live wildcard sets that match. Nothing
    // may change the registry between the plan and its send.
    struct FeatureChangeSendPlan {
        ObserverSet* exact = nullptr;
        InlineVector<ObserverSetPtr, 4> matches;
        // The subject's hash (FeatureChangeObserverSubject::ComputeHash of its parts).
        uint32_t hash = 0;
        bool ReachesAnyone() const noexcept { return exact || !matches.empty(); }
    };
    // Fills the plan; false (the plan unused) for a registry that is not
    // looked up exactly, whose send goes as SendNotificationAndReturnUnserved.
    // Inline: every change sent to a feature-change manager starts with it.
    bool PlanFeatureChangeSend(const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& setting,
                               const FeatureChangeId& change, FeatureChangeSendPlan& plan)
    {
        AssertUseByOnlyOneThread();
        if (!m_bExactLookup)
            return false;
        plan.hash = FeatureChangeObserverSubject::ComputeHash(
            setting->GetSettingIdWithContextChecksum(), change.GetFeatureChangeEnum(), instance.GetSettingsEnum());
        ObserverSet* found = FindExactFeatureChange(plan.hash, instance, change, setting);
        if (found && !found->IsHollow()) {
            // The wildcard registrations are found once the exact set is
            // served, as Send finds them.
            plan.exact = found;
            return true;
        }
        if (!m_wildcards.empty())
            PlanWildcardMatches(instance, *setting, change, plan);
        return true;
    }
    // Whether the send of a plan that PlanFeatureChangeSend made for these
    // parts (nothing changed since) serves no entry at `priority`: the plan's
    // wildcard matches, or its exact set and the wildcard registrations the
    // send then finds (those found now, when the exact set's observers are
    // not at that priority). Entries marked removed count as served.
    bool PlannedSendServesNoneAt(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                                 const FeatureChangeId& change, const FeatureChangeSendPlan& plan,
                                 unsigned priority) const;
    // SendNotificationAndReturnUnserved of a notification whose subject is
    // the plan's, right after the plan: it delivers what Send would.
    SharedPtr<Notification> SendPlannedAndReturnUnserved(SharedPtr<Notification> notification,
                                                         FeatureChangeSendPlan& plan)
    {
        return ReturnUnserved(std::move(notification), [this, &plan](const Notification& sent,
                                                                     SharedPtr<Notification>* owned) {
            SendPlanned(sent, plan, owned);
        });
    }
    // Room in the exact registry for `count` subjects more than it holds,
    // made at once (a registry that grows one subject at a time is rebuilt
    // whenever it doubles).
    void ReserveExactSubjects(size_t count) { m_exact.Reserve(m_exact.size() + count); }
    // The exact registry's room: the subjects it holds before it grows. It
    // never shrinks, so it tells the most the registry needed at once.
    size_t GetExactSubjectRoom() const noexcept { return m_exact.room(); }
    // Room in the exact registry for `count` subjects in all.
    void ReserveExactRoom(size_t count) { m_exact.Reserve(count); }
    // Either registry holds a subject.
    bool HasObservers() const noexcept
    {
        return m_exact.size() + m_pending.subjects + m_wildcards.size() > m_uHollowSubjects[0] + m_uHollowSubjects[1];
    }

    const CKString& GetName() const noexcept { return m_csName; }
    // Diagnostics: subjects registered exactly and with wildcards.
    size_t GetNumberOfExactSubjects() const noexcept
    {
        return m_exact.size() + m_pending.subjects - m_uHollowSubjects[0];
    }
    size_t GetNumberOfWildcardSubjects() const noexcept { return m_wildcards.size() - m_uHollowSubjects[1]; }
    // The exact subjects that have their set (the pending ones aside): what
    // the registry's room holds.
    size_t GetNumberOfLinkedExactSubjects() const noexcept { return m_exact.size() - m_uHollowSubjects[0]; }
    int32_t GetSendDepth() const noexcept { return m_iSendDepth; }

protected:
    void AssertUseByOnlyOneThread() const noexcept {}
    // The send's clone for one entry, shared by every observer of the
    // subject; it does not change any more. DeliverNotification by default.
    virtual void DeliverSharedNotification(const RefPtr& ref, const SharedPtr<Notification>& notification);
    // Around the walk of one subject's observers with the send's clone
    // (Abandon when the walk ends with an exception); nothing by default.
    virtual void BeginSharedNotificationRun() noexcept {}
    // Inside the bracket, before the walk, for a set whose live keys are
    // noted: hands the clone to every live entry at once, where the
    // subclass can tell that this ends exactly as the walk would; true when
    // it did (no entry is walked then). False by default.
    virtual bool DeliverSharedNotificationToSet(const ObserverSet&, const SharedPtr<Notification>&) { return false; }
    // In place of the whole bracket (no Begin, walk or End), for a set of
    // one live entry: hands the clone to its ref where the subclass can
    // tell that this ends exactly as the bracketed run would; true when it
    // did. It runs no observer (the registry stays as it is meanwhile).
    // False by default.
    virtual bool DeliverSharedNotificationToOnlyEntry(const RefPtr&, const SharedPtr<Notification>&) { return false; }
    // `walked`: the set, when the walk handed the clone to each of its
    // noted live keys' refs and the set did not change meanwhile; null after a
    // delivery to the whole set, for a set of one entry, or when the set
    // changed.
    virtual void EndSharedNotificationRun(const Notification&, const ObserverSet*) {}
    virtual void AbandonSharedNotificationRun() noexcept {}

private:
    class SendDepthGuard;

    void Send(const Notification& notification, const IObserverSubject& subject, SharedPtr<Notification>* owned);
    // Sends the notification through `send` (handed the notification and the
    // owned handle the first entry served takes) and answers it when no
    // registered subject was served with it; null otherwise.
    template <class SendFn>
    static SharedPtr<Notification> ReturnUnserved(SharedPtr<Notification> notification, SendFn&& send)
    {
        SharedPtr<Notification> owned = notification;
        send(*notification, &owned);
        if (!owned)
            return owned;
        owned = SharedPtr<Notification>();
        return notification;
    }
    void SendPlanned(const Notification& notification, FeatureChangeSendPlan& plan, SharedPtr<Notification>* owned);
    // The parts of a send: the live exact set found for its subject, then
    // the wildcard registrations that match the subject, found once the
    // exact set was served.
    void DeliverToExact(ObserverSet& found, const Notification& notification, SharedPtr<Notification>* owned);
    void SendToWildcards(const Notification& notification, const IObserverSubject& subject,
                         SharedPtr<Notification>* owned);
    // `owned`: the sent notification itself, handed to the first entry
    // served (and then null); otherwise the entry is served with a clone.
    void DeliverToEntry(const IObserverSubject& registered, const ObserverSetPtr& observers,
                        const Notification& notification, SharedPtr<Notification>* owned);
    // The send's clone for a registered subject (`owned` as above), told the subject.
    static SharedPtr<Notification> CloneFor(const IObserverSubject& registered, const Notification& notification,
                                            SharedPtr<Notification>* owned);
    // DeliverToEntry after its clone was made and not handed to an only entry
    // at once; the caller keeps the registered subject alive.
    void DeliverCloneToEntry(const IObserverSubject& registered, const ObserverSetPtr& observers,
                             const SharedPtr<Notification>& clone);
    // Hands the clone to one live entry; an exception outside the standard
    // family unregisters it from the subject.
    void DeliverToOneEntry(const IObserverSubject& registered, const RefPtr& ref, const SharedPtr<Notification>& clone);
    void PurgeRemovedEntries() noexcept;
    void PurgeSet(ObserverSet& observers, bool wildcard) noexcept;
    template <class Registry>
    void PurgeRegistry(Registry& registry, bool wildcard) noexcept;
    template <class Registry>
    void PurgeSubject(Registry& registry, const IObserverSubject& subject, bool wildcard) noexcept;
    // Keeps the count of hollow sets of the registry in step with a change
    // of one set: its hollowness before the change and now.
    void NoteHollowness(bool wildcard, bool before, const ObserverSet& observers) noexcept
    {
        m_uHollowSubjects[wildcard ? 1 : 0] += static_cast<size_t>(observers.IsHollow()) - static_cast<size_t>(before);
    }
    // The set of the subject in its registry (`wildIt` its place in the
    // wildcard registry), null without one.
    ObserverSet* FindObserverSet(const IObserverSubject& subject, bool wildcard, WildcardRegistry::iterator& wildIt);

    void PurgeEverything() noexcept;

    // One pending record: the (instance, change) pairs of a setting whose
    // subjects stand for sets of one live entry of `ref`.
    struct PendingRecord {
        KOVRA_POOLED_ALLOCATION
        PendingRecord(const SharedPtr<SettingIdWithContext>& s, const RefPtr& r, uint32_t sum) noexcept
            : setting(s), ref(r), checksum(sum)
        {
        }
        SharedPtr<SettingIdWithContext> setting;
        RefPtr ref;
        PendingRecord* next = nullptr;
        uint64_t pairs[2] = {0, 0};
        // The setting's checksum.
        uint32_t checksum;
        bool Holds(int bit) const noexcept { return (pairs[bit >> 6] >> (bit & 63)) & 1u; }
        void Set(int bit) noexcept { pairs[bit >> 6] |= uint64_t{1} << (bit & 63); }
        void Clear(int bit) noexcept { pairs[bit >> 6] &= ~(uint64_t{1} << (bit & 63)); }
        bool Empty() const noexcept { return (pairs[0] | pairs[1]) == 0; }
        unsigned Count() const noexcept;
        // The record's setting is `other` (as a feature-change subject compares its setting).
        bool IsSetting(const SettingIdWithContext& other) const noexcept
        {
            return setting.get() == &other || setting->IsEqual(other);
        }
    };
    // The pending records, chained by the checksum of their setting.
    struct PendingRegistry {
        PendingRegistry() noexcept = default;
        // Deletes the records; the emptied table is kept for the thread's next registry.
        ~PendingRegistry();
        PendingRegistry(const PendingRegistry&) = delete;
        PendingRegistry& operator=(const PendingRegistry&) = delete;
        PendingRecord*& Bucket(uint32_t checksum) const noexcept
        {
            return buckets[(static_cast<uint64_t>(checksum) * 0x9E3779B97F4A7C15ull) >> shift];
        }
        // Links a record (the table grows first when it is full).
        void Link(PendingRecord* record);
        void Unlink(PendingRecord* record) noexcept;
        // Takes the bit out of the record, and the record out (deleted) with its last bit.
        void Release(PendingRecord& record, int bit) noexcept;
        void Clear() noexcept;
        std::unique_ptr<PendingRecord*[]> buckets;
        size_t mask = 0;
        unsigned shift = 63;
        size_t records = 0;
        // The pending subjects (bits) of all records.
        size_t subjects = 0;
    };
    // The bit of an (instance, change) pair in a pending record; -1 for a
    // pair that is never pending.
    static int PendingBit(int32_t instance, int32_t change) noexcept;
    // RegisterExactFeatureChangeObservers with the pending bit of each pair
    // read from `bits` when it is given.
    void RegisterExactPairs(const RefPtr& ref, const SharedPtr<SettingIdWithContext>& setting,
                            const FeatureChangePair* pairs, const int8_t* bits, size_t count, unsigned& made,
                            bool leavePending);
    // The record holding the bit for the setting (of checksum `checksum`); null without one.
    PendingRecord* FindPendingHolder(uint32_t checksum, int bit, const SettingIdWithContext& setting) const noexcept;
    // The set of the pending feature-change subject of these parts (of hash
    // `hash`), made now and linked as its registration would have made it;
    // null when the subject is not pending.
    [[gnu::noinline]] ObserverSet* MakePendingSet(size_t hash, int32_t instance, int32_t change,
                                                  const SharedPtr<SettingIdWithContext>& setting);
    // The same for a subject of any kind.
    ObserverSet* MakePendingSetOf(const IObserverSubject& subject, size_t hash);
    // The set of the pending subject `bit` of the record, made and linked;
    // the bit (and an emptied record) go.
    ObserverSet* MakeSetOfPendingBit(PendingRecord& record, int bit, int32_t instance, int32_t change, uint32_t hash);
    // UnregisterObserver of a pending subject outside a send (its entry, the
    // only one, goes with the subject); false when the subject is not pending.
    bool UnregisterPending(const RefPtr& ref, const IObserverSubject& subject) noexcept;
    // The exact registry's set of a subject, a pending one made first; null without one.
    ObserverSet* FindExactOrPending(const IObserverSubject& subject, size_t hash)
    {
        ObserverSet* found = m_exact.Find(subject, hash);
        if (!found && m_pending.subjects != 0)
            found = MakePendingSetOf(subject, hash);
        return found;
    }

    // Erases an exact subject's set from its registry.
    void EraseExactSubject(ObserverSet* set) noexcept
    {
        ++m_uExactStamp;
        m_exact.Erase(set);
    }
    // Erases a wildcard registry's subject (the wildcard index first); the next one.
    WildcardRegistry::iterator EraseSubject(WildcardRegistry& registry, WildcardRegistry::iterator it)
    {
        m_wildcardIndex.Erase(it);
        return registry.erase(it);
    }

    // RegisterObserver with the registry's copy of the subject taken from
    // `copy` when it holds one, cloned otherwise.
    void RegisterEntry(const RefPtr& ref, const IObserverSubject& subject, std::unique_ptr<IObserverSubject>& copy);
    // A new set of the subject, holding `copy` or else a clone (a
    // feature-change subject's copy is made in the set's own block).
    static ObserverSet* NewSet(const IObserverSubject& subject, std::unique_ptr<IObserverSubject>& copy);
    // The ref's entry in the set of a registered subject (of the registry
    // `wildcard` tells), as RegisterObserver leaves it; `made`: the set is
    // new and empty.
    void AddEntry(ObserverSet& observers, const RefPtr& ref, bool wildcard, bool made);
    // The exact registry's set of the subject, made (as NewSet) when it has
    // none, which `made` tells.
    ObserverSet* ExactSetFor(const IObserverSubject& subject, std::unique_ptr<IObserverSubject>& copy, bool& made);
    // The exact registry's set of a subject, found through the hits of
    // recent lookups first.
    ObserverSet* FindExact(const IObserverSubject& subject);
    // FindExact of the feature-change subject of these parts (of hash `hash`).
    // A pending subject's set is made here.
    ObserverSet* FindExactFeatureChange(size_t hash, const SettingsInstanceId& instance, const FeatureChangeId& change,
                                        const SharedPtr<SettingIdWithContext>& setting)
    {
        ExactHit& hit = m_aExactHits[hash & (kExactHits - 1)];
        if (hit.stamp == m_uExactStamp &&
            ExactRegistry::IsFeatureChangeSubjectOf(*hit.entry->subject, hash, instance, change, setting))
            return hit.entry;
        ObserverSet* found = m_exact.FindFeatureChange(hash, instance, change, setting);
        if (!found && m_pending.subjects != 0)
            found = MakePendingSet(hash, instance.GetSettingsEnum(), change.GetFeatureChangeEnum(), setting);
        if (!found)
            return nullptr;
        hit.entry = found;
        hit.stamp = m_uExactStamp;
        return found;
    }
    // The plan's wildcard matches, found as Send finds them when no exact
    // set is served before them.
    void PlanWildcardMatches(const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                             const FeatureChangeId& change, FeatureChangeSendPlan& plan);

    ExactRegistry m_exact;
    PendingRegistry m_pending;
    // Recent lookups of the exact registry, by the low bits of the subject
    // hash: a hit is the set found, valid while `stamp` is m_uExactStamp,
    // which moves whenever the registry gains or loses a subject (a set
    // stays where it is while it is linked, rehashing included).
    struct ExactHit {
        ObserverSet* entry = nullptr;
        uint64_t stamp = 0;
    };
    static constexpr size_t kExactHits = 64;
    ExactHit m_aExactHits[kExactHits];
    uint64_t m_uExactStamp = 1;
    WildcardRegistry m_wildcards;
    // The wildcard subjects by what a sent subject must share with them.
    WildcardSubjectIndex<WildcardRegistry::iterator> m_wildcardIndex;
    bool m_bExactLookup;
    int32_t m_iSendDepth = 0;
    bool m_bRemovalsPending = false;
    // The sets of each registry (exact, wildcard) that are hollow.
    size_t m_uHollowSubjects[2] = {0, 0};
    // The sets (with their registry) of the entries marked removed since
    // the last purge; repeats allowed.
    std::vector<std::pair<ObserverSetPtr, bool>> m_aMarkedSubjects;
    // ObserverRef::GetNumberOfRefsMarkedDead when both registries were last
    // walked (or this manager was made), and whether a ref already dead
    // has been registered since.
    uint64_t m_uRefsDeadAtLastWalk;
    bool m_bDeadRefRegistered = false;
    CKString m_csName;
};
