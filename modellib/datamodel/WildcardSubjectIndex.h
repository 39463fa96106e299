#pragma once
// WildcardSubjectIndex: the wildcard registrations of an observer manager
// grouped by the last entry of their setting, so that a send tests only the
// registrations that can match its subject.
//
// A feature-change subject matches a registration with wildcards on the
// registered side only, entry by entry in order; a concrete entry of the
// registration is matched by an equal entry of the subject, and nothing of
// the subject may follow the registration's last concrete entry. So a
// registration whose setting ends in a concrete entry can match only a
// subject whose setting ends in that same entry, one with an empty setting
// only a subject with an empty setting, and one that ends in the wildcard
// any subject. A registration of another kind never matches a
// feature-change subject; a subject of another kind is not narrowed (the
// caller walks its whole registry for it).
//
// Each registration is held with its subject's hash, instance, kind of
// change and the first entry of its setting: a registration whose instance
// or kind of change cannot match the sent subject's, or whose setting
// starts with a concrete entry that the sent setting does not start with,
// is passed over without a call (a concrete first entry of the
// registration is matched by the sent setting's first entry alone), and
// the merge orders by the hashes (the registry's first key) before it
// asks the subjects.
//
// A candidate has passed its instance and kind of change: whether it
// matches rests on the settings alone (CandidateMatches). Candidates come
// out in the registry's order, the order of the walk they replace. The index holds the registry's iterators: every subject the
// registry adds is inserted, every one it erases is erased first.
//
// THREADING: that of its manager.

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/IObserverSubject.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/InlineVector.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/PooledAllocation.h"

namespace wildcard_index {

// What a send is checked against before the subjects are asked.
struct Tag {
    uint32_t hash = 0;
    SettingsInstanceId instance;
    FeatureChangeId change;
    // The first entry of the setting; the wildcard for an empty setting. A
    // registration's wildcard there accepts any sent setting; a sent
    // setting's wildcard (or none) meets only such a registration.
    uint64_t first = SettingIdWithContext::kWildcardFeatureComparisonKey;

    // False only when the registration (this) can never match the sent
    // subject, whatever the rest of their settings.
    bool MayBeMatchedBy(const Tag& sent) const noexcept
    {
        return (first == SettingIdWithContext::kWildcardFeatureComparisonKey || first == sent.first) &&
               sent.instance.IsEqualWithWildcardsOnlyOnRight(instance) &&
               sent.change.IsEqualWithWildcardsOnlyOnRight(change);
    }
};

// Where a subject stands in the index.
enum class Place {
    Keyed,      // by the last entry of its setting
    Empty,      // an empty setting
    AnyLast,    // a setting ending in the wildcard (registrations only)
    NotIndexed  // not a feature-change subject
};

// The place of a feature-change subject by its setting's last entry, and
// its key when it is Keyed; a wildcard there counts only on the registered
// side.
inline Place PlaceOf(const IObserverSubject& subject, uint64_t& key, bool registered)
{
    if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
        return Place::NotIndexed;
    const SettingIdWithContext::ComparisonKeyVector& keys =
        static_cast<const FeatureChangeObserverSubject&>(subject).GetSettingIdWithContext().GetComparisonKeys();
    if (keys.empty())
        return Place::Empty;
    key = keys[keys.size() - 1];
    return registered && key == SettingIdWithContext::kWildcardFeatureComparisonKey ? Place::AnyLast : Place::Keyed;
}
// The place of a registered subject.
inline Place PlaceOfRegistration(const IObserverSubject& subject, uint64_t& key)
{
    return PlaceOf(subject, key, true);
}
// The place of a sent subject (Keyed, Empty or NotIndexed).
inline Place PlaceOfSentSubject(const IObserverSubject& subject, uint64_t& key)
{
    return PlaceOf(subject, key, false);
}
// The tag of a feature-change subject of these parts (its hash, instance,
// change and setting).
inline Tag TagOf(uint32_t hash, const SettingsInstanceId& instance, const FeatureChangeId& change,
                 const SettingIdWithContext& setting)
{
    const SettingIdWithContext::ComparisonKeyVector& keys = setting.GetComparisonKeys();
    return Tag{hash, instance, change, keys.empty() ? SettingIdWithContext::kWildcardFeatureComparisonKey : keys[0]};
}
// The tag of a feature-change subject.
inline Tag TagOf(const IObserverSubject& subject)
{
    const auto& s = static_cast<const FeatureChangeObserverSubject&>(subject);
    return TagOf(s.GetHashValue(), s.GetSettingsInstanceId(), s.GetFeatureChangeId(), s.GetSettingIdWithContext());
}
// For a candidate of ForEachCandidate (its tag passed by the sent
// subject's): the registration matches the sent subject, that is
// sent.IsEqualWithWildcardsOnlyOnRight(registered), which for these two
// rests on their settings alone.
inline bool CandidateMatches(const SettingIdWithContext& sent, const IObserverSubject& registered)
{
    return sent.IsEqualFeatureWithWildcardsOnlyOnRight(
        static_cast<const FeatureChangeObserverSubject&>(registered).GetSettingIdWithContext());
}
inline bool CandidateMatches(const IObserverSubject& sent, const IObserverSubject& registered)
{
    return CandidateMatches(static_cast<const FeatureChangeObserverSubject&>(sent).GetSettingIdWithContext(),
                            registered);
}

}  // namespace wildcard_index

// Iterator: the registry's iterator, whose first is a pointer to the
// registered subject; the registry is ordered by IObserverSubject::LessThan.
template <class Iterator>
class WildcardSubjectIndex {
public:
    void Insert(Iterator it)
    {
        Bucket* bucket = BucketOf(*it->first, true);
        if (!bucket)
            return;
        const Slot slot{it, wildcard_index::TagOf(*it->first)};
        const Slot* const at = std::lower_bound(bucket->begin(), bucket->end(), slot, Before);
        bucket->insert(static_cast<uint32_t>(at - bucket->begin()), slot);
    }

    void Erase(Iterator it)
    {
        uint64_t key = 0;
        Bucket* bucket = BucketOf(*it->first, false, &key);
        if (!bucket)
            return;
        const Slot* const at =
            std::find_if(bucket->begin(), bucket->end(), [&it](const Slot& s) { return s.it == it; });
        if (at != bucket->end())
            bucket->erase(static_cast<uint32_t>(at - bucket->begin()));
        if (bucket->empty() && bucket != &m_empty && bucket != &m_anyLast)
            m_keyed.erase(key);
    }

    // Calls f with each registration that can match the sent subject, in
    // registry order; false (nothing called) when the subject is not
    // narrowed by the index.
    template <class F>
    bool ForEachCandidate(const IObserverSubject& sent, F&& f) const
    {
        if (sent.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
            return false;
        ForEachCandidateOf(static_cast<const FeatureChangeObserverSubject&>(sent).GetSettingIdWithContext(),
                           wildcard_index::TagOf(sent), f);
        return true;
    }
    // ForEachCandidate of a feature-change subject given by its setting and
    // its tag (TagOf of its parts).
    template <class F>
    void ForEachCandidateOf(const SettingIdWithContext& sent, const wildcard_index::Tag& tag, F&& f) const
    {
        const SettingIdWithContext::ComparisonKeyVector& keys = sent.GetComparisonKeys();
        const Bucket* own = nullptr;
        if (keys.empty()) {
            own = &m_empty;
        } else {
            const auto found = m_keyed.find(keys[keys.size() - 1]);
            if (found != m_keyed.end())
                own = &found->second;
        }
        // The two ordered buckets merged, each without the registrations
        // the tag rules out.
        const Slot* a = own ? own->data() : nullptr;
        const Slot* const aEnd = own ? a + own->size() : nullptr;
        const Slot* b = m_anyLast.data();
        const Slot* const bEnd = b + m_anyLast.size();
        auto skip = [&tag](const Slot*& p, const Slot* end) {
            while (p != end && !p->tag.MayBeMatchedBy(tag))
                ++p;
        };
        skip(a, aEnd);
        skip(b, bEnd);
        while (a != aEnd || b != bEnd) {
            if (b == bEnd || (a != aEnd && !Before(*b, *a))) {
                f(a->it);
                ++a;
                skip(a, aEnd);
            } else {
                f(b->it);
                ++b;
                skip(b, bEnd);
            }
        }
    }

private:
    struct Slot {
        Iterator it;
        wildcard_index::Tag tag;
    };
    // A key's registrations are one as a rule: the first is kept in the
    // bucket itself, further ones in a block of the thread's pools.
    using Bucket = InlineVector<Slot, 1>;

    // The registry's order: feature-change subjects compare their hashes
    // first.
    static bool Before(const Slot& a, const Slot& b)
    {
        if (a.tag.hash != b.tag.hash)
            return a.tag.hash < b.tag.hash;
        return a.it->first->LessThan(*b.it->first);
    }

    Bucket* BucketOf(const IObserverSubject& subject, bool make, uint64_t* keyOut = nullptr)
    {
        uint64_t key = 0;
        switch (wildcard_index::PlaceOfRegistration(subject, key)) {
        case wildcard_index::Place::Empty: return &m_empty;
        case wildcard_index::Place::AnyLast: return &m_anyLast;
        case wildcard_index::Place::NotIndexed: return nullptr;
        case wildcard_index::Place::Keyed: break;
        }
        if (keyOut)
            *keyOut = key;
        if (make)
            return &m_keyed[key];
        const auto found = m_keyed.find(key);
        return found == m_keyed.end() ? nullptr : &found->second;
    }

    // Its nodes come from the thread's pools: a model's managers make and
    // let go of them by the hundred.
    std::unordered_map<uint64_t, Bucket, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       PooledAllocator<std::pair<const uint64_t, Bucket>>>
        m_keyed;
    Bucket m_empty;
    Bucket m_anyLast;
};
