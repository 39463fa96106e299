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
// Candidates come out in the registry's order, the order of the walk they
// replace. The index holds the registry's iterators: every subject the
// registry adds is inserted, every one it erases is erased first.
//
// THREADING: that of its manager.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "modellib/datamodel/IObserverSubject.h"

namespace wildcard_index {

// Where a subject stands in the index.
enum class Place {
    Keyed,      // by the last entry of its setting
    Empty,      // an empty setting
    AnyLast,    // a setting ending in the wildcard (registrations only)
    NotIndexed  // not a feature-change subject
};

// The place of a registered subject, and its key when it is Keyed.
Place PlaceOfRegistration(const IObserverSubject& subject, uint64_t& key);
// The place of a sent subject (Keyed, Empty or NotIndexed), and its key.
Place PlaceOfSentSubject(const IObserverSubject& subject, uint64_t& key);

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
        const auto at = std::lower_bound(bucket->begin(), bucket->end(), it, Before);
        bucket->insert(at, it);
    }

    void Erase(Iterator it)
    {
        uint64_t key = 0;
        Bucket* bucket = BucketOf(*it->first, false, &key);
        if (!bucket)
            return;
        const auto at = std::find(bucket->begin(), bucket->end(), it);
        if (at != bucket->end())
            bucket->erase(at);
        if (bucket->empty() && bucket != &m_empty && bucket != &m_anyLast)
            m_keyed.erase(key);
    }

    // Calls f with each registration that can match the sent subject, in
    // registry order; false (nothing called) when the subject is not
    // narrowed by the index.
    template <class F>
    bool ForEachCandidate(const IObserverSubject& sent, F&& f) const
    {
        uint64_t key = 0;
        const wildcard_index::Place place = wildcard_index::PlaceOfSentSubject(sent, key);
        if (place == wildcard_index::Place::NotIndexed)
            return false;
        const Bucket* own = nullptr;
        if (place == wildcard_index::Place::Empty) {
            own = &m_empty;
        } else {
            const auto found = m_keyed.find(key);
            if (found != m_keyed.end())
                own = &found->second;
        }
        // The two ordered buckets merged.
        size_t i = 0, j = 0;
        const size_t n = own ? own->size() : 0;
        while (i < n || j < m_anyLast.size()) {
            if (j == m_anyLast.size() || (i < n && !Before(m_anyLast[j], (*own)[i])))
                f((*own)[i++]);
            else
                f(m_anyLast[j++]);
        }
        return true;
    }

private:
    using Bucket = std::vector<Iterator>;

    static bool Before(const Iterator& a, const Iterator& b) { return a->first->LessThan(*b->first); }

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

    std::unordered_map<uint64_t, Bucket> m_keyed;
    Bucket m_empty;
    Bucket m_anyLast;
};
