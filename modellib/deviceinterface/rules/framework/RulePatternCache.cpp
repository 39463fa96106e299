#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"

#include <cstring>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace RuleSets {

namespace {

bool Same(const std::string& kept, const char* text) noexcept
{
    return text != nullptr && kept.size() == std::strlen(text) && std::memcmp(kept.data(), text, kept.size()) == 0;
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
    if (entry.number != row.number || !Same(entry.method, table.method) || !Same(entry.when, row.when) ||
        !Same(entry.then, row.then) || !Same(entry.options, row.options))
        return nullptr;
    if (entry.namesContextSets && !environment.localContextSets.empty())
        return nullptr;
    if (!AbsentValueNamesReadAlike(entry.absentValues))
        return nullptr;
    return entry.pattern.get();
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
                            const RuleTextDependence& trigger, const RuleTextDependence& target,
                            SharedPtr<ConstraintMkIIDefinition> pattern)
{
    if (!trigger.shareable || !target.shareable)
        return false;
    const bool namesContextSets = trigger.namesContextSets || target.namesContextSets;
    if (namesContextSets && !environment.localContextSets.empty())
        return false;
    const auto found = m_entries.find(&row);
    if (found == m_entries.end() && m_entries.size() >= kMaximumEntries)
        return false;
    Entry& entry = found == m_entries.end() ? m_entries[&row] : found->second;
    entry.method = table.method;
    entry.when = row.when;
    entry.then = row.then;
    entry.options = row.options;
    entry.number = row.number;
    entry.namesContextSets = namesContextSets;
    entry.absentValues = trigger.absentValues;
    entry.absentValues.insert(entry.absentValues.end(), target.absentValues.begin(), target.absentValues.end());
    entry.pattern = std::move(pattern);
    return true;
}

} // namespace RuleSets
