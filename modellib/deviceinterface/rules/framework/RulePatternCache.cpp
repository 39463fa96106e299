#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace RuleSets {

namespace {

// The row's texts as kept: method, When, Then, options.
void TextsOf(const RuleTable& table, const RuleRow& row, const char* (&texts)[4]) noexcept
{
    texts[0] = table.method;
    texts[1] = row.when;
    texts[2] = row.then;
    texts[3] = row.options;
}

// The first slot of a row's address among `mask + 1` slots.
size_t SlotOf(const RuleRow* row, size_t mask) noexcept
{
    const uint64_t hash = (reinterpret_cast<uintptr_t>(row) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(hash >> 32) & mask;
}

} // namespace

const RulePatternCache::Entry* RulePatternCache::EntryOf(const RuleRow* row) const noexcept
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = SlotOf(row, mask);; slot = (slot + 1) & mask) {
        const uint32_t place = m_slots[slot];
        if (place == 0)
            return nullptr;
        if (m_entries[place - 1].row == row)
            return &m_entries[place - 1];
    }
}

RulePatternCache::Entry& RulePatternCache::AddEntry(const RuleRow* row)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        // Twice the slots, the kept entries placed again.
        std::vector<uint32_t> slots(std::max<size_t>(m_slots.size() * 2, 1024), 0u);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            size_t slot = SlotOf(m_entries[i].row, mask);
            while (slots[slot] != 0)
                slot = (slot + 1) & mask;
            slots[slot] = static_cast<uint32_t>(i + 1);
        }
        m_slots.swap(slots);
    }
    const size_t mask = m_slots.size() - 1;
    size_t slot = SlotOf(row, mask);
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    Entry& entry = m_entries.emplace_back();
    entry.row = row;
    m_slots[slot] = static_cast<uint32_t>(m_entries.size());
    return entry;
}

RulePatternCache& RulePatternCache::ForThisThread()
{
    thread_local RulePatternCache cache;
    return cache;
}

const ConstraintMkIIDefinition* RulePatternCache::Find(const RuleTable& table, const RuleRow& row,
                                                       const NotationEnvironment& environment) const
{
    const Entry* found = EntryOf(&row);
    if (!found)
        return nullptr;
    const Entry& entry = *found;
    if (!entry.pattern || entry.number != row.number)
        return nullptr;
    const char* texts[4];
    TextsOf(table, row, texts);
    const char* kept = m_texts.data() + entry.offset;
    for (size_t i = 0; i < 4; ++i) {
        const size_t length = entry.lengths[i];
        // The kept text holds no NUL: the row's text matches when it agrees
        // for `length` characters and ends there.
        if (texts[i] == nullptr || std::strncmp(kept, texts[i], length) != 0 || texts[i][length] != '\0')
            return nullptr;
        kept += length;
    }
    if (entry.namesContextSets && !environment.localContextSets.empty())
        return nullptr;
    if (!entry.absentValues.empty()) {
        // Asked again only after the thread's value dictionary changed.
        const uint64_t stamp = ThreadValueDictionaryStamp();
        if (entry.readAlikeStamp != stamp) {
            if (!AbsentValueNamesReadAlike(entry.absentValues))
                return nullptr;
            entry.readAlikeStamp = stamp;
        }
    }
    return entry.pattern.get();
}

bool RulePatternCache::MayKeep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                               const RuleText& when, const RuleText& then) const
{
    if (!table.method || !row.when || !row.then || !row.options || !when.Shareable() || !then.Shareable())
        return false;
    if ((when.NamesContextSets() || then.NamesContextSets()) && !environment.localContextSets.empty())
        return false;
    return m_entries.size() < kMaximumEntries || EntryOf(&row) != nullptr;
}

Condition RulePatternCache::PatternCondition(const RuleText& text, const NotationEnvironment& environment)
{
    const auto found = m_conditions.find(text.Reading().get());
    if (found != m_conditions.end())
        return found->second.condition;
    Condition condition = text.Build(environment);
    if (m_conditions.size() < kMaximumEntries)
        m_conditions.emplace(text.Reading().get(), KeptCondition{text.Reading(), condition});
    return condition;
}

bool RulePatternCache::Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                            SharedPtr<ConstraintMkIIDefinition> pattern)
{
    if (!pattern || !table.method || !row.when || !row.then || !row.options)
        return false;
    return Keep(table, row, environment, DescribeRuleText(row.when), DescribeRuleText(row.then), std::move(pattern));
}

bool RulePatternCache::Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                            const RuleText& when, const RuleText& then, SharedPtr<ConstraintMkIIDefinition> pattern)
{
    if (!pattern || !table.method || !row.when || !row.then || !row.options)
        return false;
    return Keep(table, row, environment, when.Describe(), then.Describe(), std::move(pattern));
}

bool RulePatternCache::Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                            RuleTextDependence trigger, RuleTextDependence target,
                            SharedPtr<ConstraintMkIIDefinition> pattern)
{
    if (!trigger.shareable || !target.shareable)
        return false;
    const bool namesContextSets = trigger.namesContextSets || target.namesContextSets;
    if (namesContextSets && !environment.localContextSets.empty())
        return false;
    Entry* kept = const_cast<Entry*>(EntryOf(&row));
    if (!kept && m_entries.size() >= kMaximumEntries)
        return false;
    const char* texts[4];
    TextsOf(table, row, texts);
    uint32_t lengths[4];
    size_t total = 0;
    for (size_t i = 0; i < 4; ++i) {
        lengths[i] = static_cast<uint32_t>(std::strlen(texts[i]));
        total += lengths[i];
    }
    size_t keptTotal = 0;
    for (size_t i = 0; kept && i < 4; ++i)
        keptTotal += kept->lengths[i];
    // Texts as long as the kept ones or shorter take their run again.
    const bool newRun = !kept || total > keptTotal;
    if (newRun && m_texts.size() + total > kMaximumTextBytes) {
        // The row's pattern (if any) no longer serves.
        if (kept)
            kept->pattern = SharedPtr<ConstraintMkIIDefinition>();
        return false;
    }
    Entry& entry = kept ? *kept : AddEntry(&row);
    if (newRun) {
        entry.offset = m_texts.size();
        for (size_t i = 0; i < 4; ++i)
            m_texts.append(texts[i], lengths[i]);
    } else {
        char* run = m_texts.data() + entry.offset;
        for (size_t i = 0; i < 4; ++i) {
            std::memcpy(run, texts[i], lengths[i]);
            run += lengths[i];
        }
    }
    std::copy(std::begin(lengths), std::end(lengths), std::begin(entry.lengths));
    entry.number = row.number;
    entry.namesContextSets = namesContextSets;
    entry.absentValues = std::move(trigger.absentValues);
    entry.absentValues.insert(entry.absentValues.end(), std::make_move_iterator(target.absentValues.begin()),
                              std::make_move_iterator(target.absentValues.end()));
    entry.readAlikeStamp = 0;
    entry.pattern = std::move(pattern);
    return true;
}

} // namespace RuleSets
