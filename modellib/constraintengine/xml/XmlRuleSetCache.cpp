#include "modellib/constraintengine/xml/XmlRuleSetCache.h"

#include <algorithm>
#include <cstring>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"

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
    for (const Rule& rule : rules) {
        const SharedPtr<ConstraintMkIIDefinition> copy = rule.pattern->CopyForAnotherEngine();
        if (rule.removal)
            integrator.AddConstraintRemoval(copy);
        else
            integrator.AddConstraintDefinition(copy);
    }
}

XmlRuleSetCache& XmlRuleSetCache::ForThisThread()
{
    thread_local XmlRuleSetCache cache;
    return cache;
}

std::shared_ptr<const XmlRuleSet> XmlRuleSetCache::Find(const ByteBuffer& bytes, const CKString& documentName,
                                                        const XmlConstraintLimits& limits,
                                                        bool invalidContextIsError) const
{
    for (const Entry& entry : m_entries) {
        if (entry.bytes.size() != bytes.size() || entry.invalidContextIsError != invalidContextIsError ||
            !SameLimits(entry.limits, limits) || entry.documentName.Compare(documentName) != 0)
            continue;
        if (bytes.size() == 0 || std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) == 0)
            return entry.rules;
    }
    return nullptr;
}

void XmlRuleSetCache::Keep(const ByteBuffer& bytes, const CKString& documentName, const XmlConstraintLimits& limits,
                           bool invalidContextIsError, std::shared_ptr<const XmlRuleSet> rules)
{
    if (!rules)
        return;
    if (m_entries.size() >= kMaximumEntries)
        m_entries.erase(m_entries.begin());
    Entry& entry = m_entries.emplace_back();
    entry.bytes.assign(bytes.data(), bytes.data() + bytes.size());
    entry.documentName = documentName;
    entry.limits = limits;
    entry.invalidContextIsError = invalidContextIsError;
    entry.rules = std::move(rules);
}
