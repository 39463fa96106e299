#pragma once
// XmlRuleSetCache: the rules of an XML constraint document as read once,
// kept for every later model that imports the same document on the same
// thread (the models of one product read one product file).
//
// The kept rules are patterns: none is ever handed to an engine itself.
// Every import, the first included, hands the engine copies
// (ConstraintMkIIDefinition::CopyForAnotherEngine) that share the patterns'
// immutable parts, so a model only binds and specialises them; what one
// model's engine does to its rules never reaches another model's. Each
// pattern keeps the copy a model's teardown left it, made over as a fresh
// copy, for the next model's import.
//
// An entry serves an import of the same bytes (compared whole, not by a
// checksum), under the same document name and limits, read under the same
// registry switch. A read that stopped at a fault or a version mismatch is
// not kept, nor is a document with conditions bound to one model's
// media-size or tray registries. The cache keeps the last kMaximumEntries
// documents of the thread.
//
// THREADING: one cache per thread. The reference counts of SharedPtr and
// the block pools the rules live in are the thread's own, and a read answers
// from the thread's vocabulary (the values it makes at run time are the
// thread's), so the patterns serve the models of one thread at a time.
//
// When a thread ends, a rule set that no model of any thread still holds
// (XmlRuleSet::holders) and whose read met the generated vocabulary alone
// (XmlRuleSet::vocabularyIndependent) is not torn down: it goes to the
// process's shelf, under a lock, and the next thread that imports the same
// document while its own vocabulary is the generated one takes it over as
// its own, instead of walking the document again (with the spare copies
// its patterns keep: that thread's first model takes them as a warm
// thread's would). A set is owned by one
// thread at a time: the shelf hands it over whole, and the lock orders
// the last owner's writes before the next owner's reads. The shelf keeps
// at most kMaximumShelved sets (the oldest goes) and is cleared with the
// thread's cache by Clear, and when the process's main thread ends (the
// process ends then: its sets are torn down, none is shelved).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/xml/XmlConstraintParser.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

// The relationships of one document in their order, as patterns.
struct XmlRuleSet {
    // The pattern and whether it is a removal.
    using Rule = ConstraintDefinitionHandOver;
    std::vector<Rule> rules;
    std::vector<CKString> skipped;  // the reader's lines, as GetSkippedRelationships gives them
    bool result = false;            // what the read answered
    // The read found only names of the generated vocabulary and made no
    // value at run time: any thread whose vocabulary is the generated one
    // reads the same rules from the document.
    bool vocabularyIndependent = false;
    // Held by every model that was handed copies of these rules, as long as
    // it lives (the copies share parts with the patterns): one holder means
    // no copy is left anywhere.
    std::shared_ptr<const int> holders = std::make_shared<const int>(0);

    // Hands the integrator a copy of every rule, in order.
    void HandOver(IConstraintsIntegratorMkII& integrator) const;
};

class XmlRuleSetCache {
public:
    static constexpr size_t kMaximumEntries = 8;
    static constexpr size_t kMaximumShelved = 8;

    XmlRuleSetCache() = default;
    // Shelves what may serve another thread (see above); the rest goes.
    ~XmlRuleSetCache();
    XmlRuleSetCache(const XmlRuleSetCache&) = delete;
    XmlRuleSetCache& operator=(const XmlRuleSetCache&) = delete;

    // The calling thread's cache.
    static XmlRuleSetCache& ForThisThread();

    // The rule set read from these bytes under these conditions; null when
    // none is kept. A set kept on the process's shelf is taken over when
    // the calling thread's vocabulary is the generated one.
    std::shared_ptr<const XmlRuleSet> Find(const ByteBuffer& bytes, const CKString& documentName,
                                           const XmlConstraintLimits& limits, bool invalidContextIsError);
    // Keeps a rule set (the oldest entry goes when the cache is full).
    // `kept`, when given, holds the same bytes and is shared, not copied.
    void Keep(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
              bool invalidContextIsError, std::shared_ptr<const XmlRuleSet> rules,
              std::shared_ptr<const std::vector<uint8_t>> kept = nullptr);
    size_t Size() const noexcept { return m_entries.size(); }
    // Forgets the thread's sets and the process's shelf: the next import of
    // any document on this thread reads it.
    void Clear() noexcept;

    // Whether the calling thread's dictionaries hold the generated
    // vocabulary alone (no feature or value made at run time).
    static bool ThreadHoldsOnlyGeneratedVocabulary();
    // How many sets the process's shelf holds.
    static size_t ShelvedCount();

private:
    struct Entry {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        CKString documentName;
        XmlConstraintLimits limits;
        bool invalidContextIsError = true;
        std::shared_ptr<const XmlRuleSet> rules;

        bool Matches(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
                     bool invalidContextIsError) const;
    };
    class Shelf;
    static Shelf& ProcessShelf();

    std::vector<Entry> m_entries;  // oldest first
};
