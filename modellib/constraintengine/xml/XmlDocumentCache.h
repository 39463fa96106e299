#pragma once
// XmlDocumentCache: constraint documents as loaded by the DOM wrapper, kept
// once per process for every later read of the same bytes, on any thread.
//
// A product's models all import the same rule documents; loading one is the
// dearest part of reading it. The cache keeps the loaded tree of the last
// kMaximumEntries documents (and no more than kMaximumKeptBytes of document
// bytes in all) and hands every reader the same tree.
//
// IMMUTABILITY: a kept document is never changed. Its readers walk it and
// serialise parts of it; none of them may change it through the handles it
// hands out (the constraint reader does not). Reading one libxml2 tree on
// several threads at once is safe; the handles' shared owner is counted
// atomically.
//
// An entry serves a read of the same bytes (compared whole). A document that does not load is not kept: every
// read of it fails again with its own detail. A document over
// kMaximumKeptBytes is loaded for its reader alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "modellib/constraintengine/xml/XmlConstraintRecord.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

class XmlReadRecipes;

class XmlDocumentCache {
public:
    static constexpr size_t kMaximumEntries = 8;
    static constexpr size_t kMaximumKeptBytes = 16u * 1024u * 1024u;

    // The process's cache.
    static XmlDocumentCache& ForProcess();

    struct Loaded {
        std::shared_ptr<const XmlDomDocument> document;  // null when it does not load
        // How deep its elements nest (the document element alone: 1).
        uint32_t depth = 0;
        // What a constraint reader reads of it, made once with the tree.
        std::shared_ptr<const XmlConstraintRecord> record;
        // The bytes it was loaded from, as the cache keeps them (null for a
        // document the cache does not keep).
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        // What clean reads of it found (XmlReadRecipe), for later reads;
        // made with the tree, empty at first.
        std::shared_ptr<XmlReadRecipes> recipes;
    };

    // The document these bytes hold, loaded now or kept from an earlier
    // read; no document when it does not load (the detail in `error`).
    Loaded Load(const void* bytes, size_t length, XmlParseError& error);

    // How deep the elements below `root` nest, root included (0 for none).
    static uint32_t DepthOf(const XmlDomNode& root);

    // Whether a document of these bytes is kept.
    bool Holds(const void* bytes, size_t length) const;
    size_t Size() const;
    void Clear();

private:
    struct Entry {
        Loaded loaded;  // its bytes set
    };
    const Entry* FindLocked(const void* bytes, size_t length) const;

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;  // oldest first
    size_t m_keptBytes = 0;
};
