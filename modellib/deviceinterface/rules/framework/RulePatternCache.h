#pragma once
// RulePatternCache: the rules the rule frame composes from table rows, as
// composed once, kept for every later model built on the same thread (the
// models of one product, and of products sharing a builder, run the same
// rows again).
//
// As with the XML rule documents (XmlRuleSetCache.h), the kept definitions
// are patterns that are never handed to an engine themselves: every
// hand-over, the first included, gives the integrator a copy
// (ConstraintMkIIDefinition::CopyForAnotherEngine) that shares the
// pattern's immutable parts, so a model only binds and specialises its own
// copies; what one model's engine does to its rules never reaches another
// model's. The builders still run for every model and choose their rows from
// that model's capabilities and product: only the composing of a chosen row
// is shared.
//
// A row is kept by its table's method name, its number and its three texts
// (compared whole, so a row made at run time never meets another's pattern).
// Not kept: rows with conditions bound to one model's handlers (page-size
// type, size range, tray type), rows naming a feature or value added at run
// time, and rows naming context sets while the builder has sets of its own.
// The text of such a row that reads alike for every model (a Then beside a
// When bound to the model's handler) is still a copy of the thread's pattern
// condition of its reading.
// A row whose reading took a value name's absence as its answer is served
// only while the thread's dictionaries still answer that name so.
//
// THREADING: one cache per thread, for the reasons XmlRuleSetCache.h gives
// (reference counts and block pools are the thread's own).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/deviceinterface/rules/framework/RuleNotation.h"
#include "toolbox/core/SharedPtr.h"

namespace RuleSets {

struct RuleRow;
struct RuleTable;

class RulePatternCache {
public:
    // Rows kept at most; past it rows are composed for each model.
    static constexpr size_t kMaximumEntries = 16384;

    // The calling thread's cache.
    static RulePatternCache& ForThisThread();

    // The pattern of the row as the frame of `table` composes it with this
    // environment; null when none is kept or it may not serve here.
    const ConstraintMkIIDefinition* Find(const RuleTable& table, const RuleRow& row,
                                         const NotationEnvironment& environment) const;
    // The same for a caller that asks for its rows in the order they were
    // kept (a frame hands its rules over in the order of its first model):
    // `next` is where the caller expects the row's entry and, once one is
    // found, where the entry after it stands. Any value of `next` is safe:
    // an entry is taken from there only when it is the row's.
    const ConstraintMkIIDefinition* Find(const RuleTable& table, const RuleRow& row,
                                         const NotationEnvironment& environment, size_t& next) const;
    // Keeps a composed pattern when the row may be shared (see above); the
    // pattern must not have been handed to an engine. Whether it was kept.
    bool Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
              SharedPtr<ConstraintMkIIDefinition> pattern);
    // The same for a row whose When and Then were read as `when` and `then`.
    bool Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
              const RuleText& when, const RuleText& then, SharedPtr<ConstraintMkIIDefinition> pattern);

    // Whether Keep would keep a pattern of the row read as `when` and `then`
    // (Keep then does).
    bool MayKeep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                 const RuleText& when, const RuleText& then) const;
    // The condition the patterns of this thread build from the reading: one
    // for every pattern whose row reads so (patterns are never handed to an
    // engine; each hand-over copies them). Only for a shareable reading that
    // names no context sets while the environment has sets of the builder's
    // own (as MayKeep asks of both readings of a row); throws as
    // RuleText::Build does.
    Condition PatternCondition(const RuleText& text, const NotationEnvironment& environment);

    // The definitions a builder composes in plain code rather than from
    // rows, kept for its later models on this thread as the rows' patterns
    // are (never handed to an engine: each hand-over copies them), by the
    // builder's key (the address of its own rule table, which never moves):
    // `count` places, null until the builder fills them. Clear drops them
    // with the rows' patterns.
    std::vector<SharedPtr<ConstraintMkIIDefinition>>& BuilderPatterns(const void* key, size_t count);

    size_t Size() const noexcept { return m_entries.size(); }
    void Clear() noexcept
    {
        m_builderPatterns.clear();
        m_entries.clear();
        std::fill(m_slots.begin(), m_slots.end(), 0u);
        m_conditions.clear();
        std::fill(m_conditionSlots.begin(), m_conditionSlots.end(), 0u);
        m_texts.clear();
    }

private:
    struct Entry {
        const RuleRow* row = nullptr;
        // The method name and the row's When, Then and options one after
        // the other in m_texts from `offset` on, each `lengths` long.
        size_t offset = 0;
        uint32_t lengths[4] = {};
        // Where the texts were read when kept; when all four lie in this
        // library's read-only image (`fixedTexts`), a row naming the same
        // places reads alike without a comparison: those bytes never change.
        const char* places[4] = {};
        unsigned number = 0;
        bool fixedTexts = false;
        bool namesContextSets = false;
        // Whether a reading took a value name's absence as its answer: the
        // readings (When, Then) then serve only while they read alike here.
        bool readsAbsentValues = false;
        std::shared_ptr<const void> readings[2];
        SharedPtr<ConstraintMkIIDefinition> pattern;
    };
    // The entry of the row; null when none.
    const Entry* EntryOf(const RuleRow* row) const noexcept;
    // A new entry of a row that has none (room checked by the caller).
    Entry& AddEntry(const RuleRow* row);

    // By the row's address (the texts confirm it): the entries in the order
    // kept, and their places by the address's hash (open addressing; each
    // slot the entry's place plus one, 0 for free; never more than half
    // full). Clear keeps both allocations for the next rows.
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_slots;
    // The kept rows' texts, one run per entry (an entry kept again with
    // longer texts takes a new run; Clear drops them all).
    std::string m_texts;
    // Texts kept at most; past it no row is kept.
    static constexpr size_t kMaximumTextBytes = size_t(16) << 20;
    // The pattern conditions by their reading, which each holds (indexed as
    // the entries are).
    struct KeptCondition {
        std::shared_ptr<const void> reading;
        Condition condition;
    };
    std::vector<KeptCondition> m_conditions;
    std::vector<uint32_t> m_conditionSlots;
    // BuilderPatterns' places, by builder (a few builders at most).
    std::vector<std::pair<const void*, std::vector<SharedPtr<ConstraintMkIIDefinition>>>> m_builderPatterns;
};

} // namespace RuleSets
