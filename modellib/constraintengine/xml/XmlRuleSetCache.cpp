#include "modellib/constraintengine/xml/XmlRuleSetCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/CacheLineAllocation.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"

namespace {

bool SameLimits(const XmlConstraintLimits& a, const XmlConstraintLimits& b) noexcept
{
    return a.maximumDocumentBytes == b.maximumDocumentBytes && a.maximumDepth == b.maximumDepth &&
           a.maximumRelationships == b.maximumRelationships &&
           a.runtimeValues.maximumValues == b.runtimeValues.maximumValues &&
           a.runtimeValues.maximumNameLength == b.runtimeValues.maximumNameLength &&
           a.runtimeValues.made == b.runtimeValues.made;
}

}  // namespace

void XmlRuleSet::HandOver(IConstraintsIntegratorMkII& integrator) const
{
    integrator.AddConstraintDefinitionCopies(rules.data(), rules.size());
}

// The sets threads left behind, for the next thread that imports the same
// document. A set on the shelf belongs to no thread: Put and Take hand it
// over whole, under the lock.
class XmlRuleSetCache::Shelf {
public:
    void Put(std::vector<Entry>& entries)
    {
        // Empties the shelf when the process ends (its statics go before the
        // pools, made before it, and the threads' storage).
        struct AtExit {
            ~AtExit() { ProcessShelf().Clear(); }
        };
        static AtExit atExit;
        (void)atExit;
        std::vector<Entry> gone;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            for (Entry& entry : entries) {
                if (m_entries.size() >= kMaximumShelved) {
                    gone.push_back(std::move(m_entries.front()));
                    m_entries.erase(m_entries.begin());
                }
                m_entries.push_back(std::move(entry));
            }
        }
        entries.clear();
    }
    bool Take(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
              bool invalidContextIsError, Entry& taken)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->Matches(bytes, documentName, limits, invalidContextIsError)) {
                taken = std::move(*it);
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() noexcept
    {
        std::vector<Entry> gone;
        std::lock_guard<std::mutex> guard(m_mutex);
        gone.swap(m_entries);
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;  // oldest first
};

XmlRuleSetCache::Shelf& XmlRuleSetCache::ProcessShelf()
{
    // Never destroyed, only emptied (by the main thread's end and at the
    // process's end): a set's parts must not outlive the pools they come
    // from.
    static Shelf* const shelf = new Shelf;
    return *shelf;
}

XmlRuleSetCache::~XmlRuleSetCache()
{
    if (gettid() == getpid()) {
        // The process's main thread: the process ends, and what the shelf
        // holds goes now, while the thread's storage is still there.
        m_entries.clear();
        ProcessShelf().Clear();
        return;
    }
    std::vector<Entry> shelved;
    for (Entry& entry : m_entries) {
        const std::shared_ptr<const XmlRuleSet>& rules = entry.rules;
        if (rules && rules->vocabularyIndependent && rules.use_count() == 1 && rules->holders.use_count() == 1)
            shelved.push_back(std::move(entry));
    }
    if (shelved.empty())
        return;
    // The spare copies the patterns keep (made over as fresh copies at
    // their models' release) go with the set: their blocks, like those of
    // the patterns, are interchangeable between threads, and the next
    // owner's first model takes them instead of making copies anew.
    // The last holder's release (made after its model's copies were gone)
    // comes before the next owner's use.
    std::atomic_thread_fence(std::memory_order_acquire);
    ProcessShelf().Put(shelved);
}

bool XmlRuleSetCache::ThreadHoldsOnlyGeneratedVocabulary()
{
    return FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries() == FeatureTableIds::kFeatureTableRowCount &&
           ValueId::GetValueDictionaryInstance().GetNumberOfEntries() == kValueTableRowCount;
}

size_t XmlRuleSetCache::ShelvedCount() { return ProcessShelf().Size(); }

void XmlRuleSetCache::Clear() noexcept
{
    m_entries.clear();
    ProcessShelf().Clear();
}

bool XmlRuleSetCache::Entry::Matches(const ByteBuffer& other, const CKString& name, const XmlConstraintLimits& otherLimits,
                                     bool strict) const
{
    if (!bytes || bytes->size() != other.size() || invalidContextIsError != strict ||
        !SameLimits(limits, otherLimits) || documentName.Compare(name) != 0)
        return false;
    return other.size() == 0 || std::memcmp(bytes->data(), other.data(), other.size()) == 0;
}

XmlRuleSetCache& XmlRuleSetCache::ForThisThread()
{
    // The spare rule copies the cache's patterns keep go back to the thread's
    // block lists when the cache goes: the lists are set up first, so that
    // their clean-up (which hands them on to the next thread) runs after the
    // cache's end.
    thread_local const bool blockListsFirst = CacheLineAllocation::SetUpThisThread();
    (void)blockListsFirst;
    thread_local XmlRuleSetCache cache;
    return cache;
}

std::shared_ptr<const XmlRuleSet> XmlRuleSetCache::Find(const ByteBuffer& bytes, const CKString& documentName,
                                                        const XmlConstraintLimits& limits,
                                                        bool invalidContextIsError)
{
    for (const Entry& entry : m_entries)
        if (entry.Matches(bytes, documentName, limits, invalidContextIsError))
            return entry.rules;
    if (!ThreadHoldsOnlyGeneratedVocabulary())
        return nullptr;
    Entry taken;
    if (!ProcessShelf().Take(bytes, documentName, limits, invalidContextIsError, taken))
        return nullptr;
    if (m_entries.size() >= kMaximumEntries)
        m_entries.erase(m_entries.begin());
    return m_entries.emplace_back(std::move(taken)).rules;
}
void XmlRuleSetCache::Keep(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
                           bool invalidContextIsError, std::shared_ptr<const XmlRuleSet> rules,
                           std::shared_ptr<const std::vector<uint8_t>> kept)
{
    if (!rules)
        return;
    if (m_entries.size() >= kMaximumEntries)
        m_entries.erase(m_entries.begin());
    Entry& entry = m_entries.emplace_back();
    if (kept && kept->size() == bytes.size())
        entry.bytes = std::move(kept);
    else
        entry.bytes = std::make_shared<const std::vector<uint8_t>>(bytes.data(), bytes.data() + bytes.size());
    entry.documentName = documentName;
    entry.limits = limits;
    entry.invalidContextIsError = invalidContextIsError;
    entry.rules = std::move(rules);
}
