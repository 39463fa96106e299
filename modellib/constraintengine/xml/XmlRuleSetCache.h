#pragma once
// XmlRuleSetCache: the rules of an XML constraint document as read once,
// kept for every later model that imports the same document on the same
// thread (the models of one product read one product file).
//
// The kept rules are patterns: none is ever handed to an engine itself.
// Every import, the first included, hands the engine copies
// (ConstraintMkIIDefinition::CopyForAnotherEngine) that share the patterns'
// immutable parts, so a model only binds and specialises them; what one
// model's engine does to its rules never reaches another model's.
//
// An entry serves an import of the same bytes (compared whole, not by a
// checksum), under the same document name and limits, read under the same
// registry switch. A read that stopped at a fault or a version mismatch is
// not kept, nor is a document with conditions bound to one model's
// media-size or tray registries. The cache keeps the last kMaximumEntries
// documents of the thread.
//
// THREADING: one cache per thread. The vocabulary values a document makes at
// run time, the reference counts of SharedPtr and the block pools the rules
// live in are the thread's own, so the patterns serve the models of one
// thread; a model built on another thread reads the document for its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/xml/XmlConstraintParser.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class IConstraintsIntegratorMkII;

// The relationships of one document in their order, as patterns.
struct XmlRuleSet {
    struct Rule {
        SharedPtr<ConstraintMkIIDefinition> pattern;
        bool removal = false;
    };
    std::vector<Rule> rules;
    std::vector<CKString> skipped;  // the reader's lines, as GetSkippedRelationships gives them
    bool result = false;            // what the read answered

    // Hands the integrator a copy of every rule, in order.
    void HandOver(IConstraintsIntegratorMkII& integrator) const;
};

class XmlRuleSetCache {
public:
    static constexpr size_t kMaximumEntries = 8;

    // The calling thread's cache.
    static XmlRuleSetCache& ForThisThread();

    // The rule set read from these bytes under these conditions; null when
    // none is kept.
    std::shared_ptr<const XmlRuleSet> Find(const ByteBuffer& bytes, const CKString& documentName,
                                           const XmlConstraintLimits& limits, bool invalidContextIsError) const;
    // Keeps a rule set (the oldest entry goes when the cache is full).
    void Keep(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
              bool invalidContextIsError, std::shared_ptr<const XmlRuleSet> rules);
    size_t Size() const noexcept { return m_entries.size(); }
    void Clear() noexcept { m_entries.clear(); }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        CKString documentName;
        XmlConstraintLimits limits;
        bool invalidContextIsError = true;
        std::shared_ptr<const XmlRuleSet> rules;
    };
    std::vector<Entry> m_entries;  // oldest first
};
