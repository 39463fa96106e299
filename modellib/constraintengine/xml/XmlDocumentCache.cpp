/*
 * Shares loaded documents across the process, recognising a document by its exact bytes. Load
 * looks under the lock, parses without it, then looks again before adding, so threads that raced
 * end up with one kept tree. The mutex guards the entries and their byte total, which have to
 * change together.
 */
#include "modellib/constraintengine/xml/XmlDocumentCache.h"

#include <libxml/tree.h>

#include <cstring>

#include "modellib/constraintengine/xml/XmlReadRecipe.h"
#include "toolbox/core/CKString.h"

XmlDocumentCache& XmlDocumentCache::ForProcess()
{
    static XmlDocumentCache cache;
    return cache;
}

// The caller must hold m_mutex and copy what it needs before letting go: the pointer leads into
// m_entries, which adding or erasing can move.
const XmlDocumentCache::Entry* XmlDocumentCache::FindLocked(const void* bytes, size_t length) const
{
    // Comparing the few kept documents of the same length is cheaper than
    // hashing the bytes.
    for (const Entry& entry : m_entries) {
        const std::vector<uint8_t>& kept = *entry.loaded.bytes;
        if (kept.size() == length && (length == 0 || std::memcmp(kept.data(), bytes, length) == 0))
            return &entry;
    }
    return nullptr;
}

// Counts element levels with the root as 1; text adds none. For <a><b/><c><d/></c></a>, a is 1, b
// and c are 2 and d is 3, so the result is 3.
uint32_t XmlDocumentCache::DepthOf(const XmlDomNode& root)
{
    // Depth-first without recursion.
    const _xmlNode* top = root.GetRawNode();
    if (!top)
        return 0;
    uint32_t deepest = 0;
    std::vector<std::pair<const _xmlNode*, uint32_t>> pending{{top, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > deepest)
            deepest = depth;
        if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE)
            continue;
        for (const _xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

XmlDocumentCache::Loaded XmlDocumentCache::Load(const void* bytes, size_t length, XmlParseError& error)
{
    error = XmlParseError();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const Entry* entry = FindLocked(bytes, length))
            return entry->loaded;
    }
    // Loaded outside the lock: another thread may load the same bytes at
    // the same time, and the first to come back keeps its tree.
    MicrosoftXmlParser loader(CKString(u"ConstraintParser"), false);
    // Failures are not remembered: the same bad bytes are parsed again next time.
    if (!loader.parse(bytes, length)) {
        error = loader.GetParseError();
        return {};
    }
    Loaded loaded;
    loaded.document.reset(loader.getDocument().release());
    loaded.depth = DepthOf(loaded.document->getDocumentElement());
    loaded.record = XmlConstraintRecord::Make(loaded.document->getDocumentElement());
    loaded.recipes = std::make_shared<XmlReadRecipes>();
    // Without this check, a document over the limit would empty the whole cache in the loop below
    // and still not fit.
    if (length > kMaximumKeptBytes)
        return loaded;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (const Entry* entry = FindLocked(bytes, length))
        return entry->loaded;
    // Drops from the front, the longest kept; a hit does not move an entry back. With a limit of
    // 100 bytes, 40 and 50 kept and 30 coming, the 40 goes and 80 remain.
    while (!m_entries.empty() && (m_entries.size() >= kMaximumEntries || m_keptBytes + length > kMaximumKeptBytes)) {
        m_keptBytes -= m_entries.front().loaded.bytes->size();
        m_entries.erase(m_entries.begin());
    }
    loaded.bytes = std::make_shared<const std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                                 static_cast<const uint8_t*>(bytes) + length);
    m_entries.push_back(Entry{loaded});
    m_keptBytes += length;
    return loaded;
}

bool XmlDocumentCache::Holds(const void* bytes, size_t length) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return FindLocked(bytes, length) != nullptr;
}

size_t XmlDocumentCache::Size() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

void XmlDocumentCache::Clear()
{
    // Declared outside the locked block so that the trees are freed after the mutex is released
    // and other threads need not wait for it.
    std::vector<Entry> gone;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_entries);
        m_keptBytes = 0;
    }
}
