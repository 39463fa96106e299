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

} // namespace

RulePatternCache& RulePatternCache::ForThisThread()
{
    thread_local RulePatternCache cache;
    return cache;
}

const ConstraintMkIIDefinition* RulePatternCache::Find(const RuleTable& table, const RuleRow& row,
                                                       const NotationEnvironment& environment) const
{
    const auto found = m_entries.find(&row);
    if (found == m_entries.end())
        return nullptr;
    const Entry& entry = found->second;
    if (entry.number != row.number)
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
    return m_entries.size() < kMaximumEntries || m_entries.find(&row) != m_entries.end();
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
    if (m_entries.size() >= kMaximumEntries && !m_entries.contains(&row))
        return false;
    const char* texts[4];
    TextsOf(table, row, texts);
    uint32_t lengths[4];
    size_t total = 0;
    for (size_t i = 0; i < 4; ++i) {
        lengths[i] = static_cast<uint32_t>(std::strlen(texts[i]));
        total += lengths[i];
    }
    const auto [found, added] = m_entries.try_emplace(&row);
    Entry& entry = found->second;
    size_t keptTotal = 0;
    for (size_t i = 0; !added && i < 4; ++i)
        keptTotal += entry.lengths[i];
    // Texts as long as the kept ones or shorter take their run again.
    if (added || total > keptTotal) {
        if (m_texts.size() + total > kMaximumTextBytes) {
            m_entries.erase(found);
            return false;
        }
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
