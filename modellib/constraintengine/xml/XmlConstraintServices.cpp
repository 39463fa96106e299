/*
 * Imports one constraint document into a model, either from a rule set the thread's cache already
 * has or by a fresh read. In a fresh read the recorder stands between parser and engine:
 * relationships collect in an XmlRuleSet, settings pass straight through, and HandOver then gives
 * the engine its relationships, even when the read ends in a fault. Only afterwards may the set go
 * to the cache, so its result and skipped lines must be filled in first.
 */
#include "modellib/constraintengine/xml/XmlConstraintServices.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "toolbox/core/DebugMessageManager.h"

namespace {

// Keeps the relationships the reader hands over as patterns; settings go
// on to the engine.
class RuleSetRecorder : public IConstraintsIntegratorMkII {
public:
    RuleSetRecorder(XmlRuleSet& rules, IConstraintsIntegratorMkII& engine) : m_rRules(rules), m_rEngine(engine) {}
    // Additions and removals share one list, so their order of arrival is kept: add A, then remove
    // B gives {A, false}, {B, true}. A null definition is dropped.
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        if (definition)
            m_rRules.rules.push_back({definition, false});
    }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        if (definition)
            m_rRules.rules.push_back({definition, true});
    }
    void RegisterSetting(const SharedPtr<SettingIdWithContext>& setting) override { m_rEngine.RegisterSetting(setting); }

private:
    XmlRuleSet& m_rRules;
    IConstraintsIntegratorMkII& m_rEngine;
};

}  // namespace

XmlConstraintServices::XmlConstraintServices(IConstraintsIntegratorMkII& integrator,
                                             MediaSizeRangeConditionHandler& rangeHandler,
                                             MediaSizeTypeConditionHandler& typeHandler)
    : m_rIntegrator(integrator), m_rRangeHandler(rangeHandler), m_rTypeHandler(typeHandler)
{
}

XmlConstraintServices::~XmlConstraintServices() = default;

bool XmlConstraintServices::ImportXmlConstraints(const ByteBuffer& bytes, const CKString& documentName)
{
    // Cleared ahead of the empty check, so an empty buffer returns false without showing the
    // previous import's fault or skipped lines.
    m_pLastError.reset();
    m_aSkipped.clear();
    if (bytes.size() == 0)
        return false;
    XmlRuleSetCache& cache = XmlRuleSetCache::ForThisThread();
    // The switch is read once: the set looked up and a read made here are
    // under the same one. A kept set needs no reader.
    const bool strict = XmlConstraintParser::ReadInvalidContextIsError();
    // Find and Keep must be given the same bytes, name, limits and switch, or a set would be
    // looked up under other terms than it was kept.
    if (std::shared_ptr<const XmlRuleSet> kept = cache.Find(bytes, documentName, m_oLimits, strict)) {
        // As the read reports them.
        for (const CKString& line : kept->skipped)
            DebugMessageManager::Output(DebugMessageCategoryHelper::kConstraints, line);
        m_aSkipped = kept->skipped;
        m_aHolders.push_back(kept->holders);
        kept->HandOver(m_rIntegrator);
        return kept->result;
    }
    auto rules = std::make_shared<XmlRuleSet>();
    RuleSetRecorder recorder(*rules, m_rIntegrator);
    XmlConstraintParser parser(recorder, m_rRangeHandler, m_rTypeHandler, documentName, m_oLimits, strict);
    // The read adds its rules to the set as patterns: the engine is handed
    // copies.
    parser.SetPatternSink(*rules);
    // Asked again after the read: the set counts as vocabulary independent only when both answers
    // are true.
    const bool generatedVocabulary = XmlRuleSetCache::ThreadHoldsOnlyGeneratedVocabulary();
    bool result = false;
    try {
        result = parser.Parse(bytes);
    } catch (const ExceptionXMLConstraintVersionMismatch& e) {
        // Cloned because the caught exception ends with its handler, while GetLastError must still
        // answer after the rethrow.
        m_pLastError.reset(e.Clone());
        m_aSkipped = parser.GetSkippedRelationships();
        rules->HandOver(m_rIntegrator);
        throw;
    } catch (...) {
        // The relationships read before stay with the engine.
        rules->HandOver(m_rIntegrator);
        throw;
    }
    if (parser.GetLastError())
        m_pLastError.reset(parser.GetLastError()->Clone());
    m_aSkipped = parser.GetSkippedRelationships();
    rules->HandOver(m_rIntegrator);
    // A set from a faulty read, or one that used a model's registries, is not kept; the next
    // import reads the document again.
    if (!m_pLastError && !parser.UsesModelRegistries()) {
        rules->skipped = m_aSkipped;
        rules->result = result;
        rules->vocabularyIndependent = generatedVocabulary && XmlRuleSetCache::ThreadHoldsOnlyGeneratedVocabulary();
        // Taken before the move below, which leaves rules empty.
        m_aHolders.push_back(rules->holders);
        cache.Keep(bytes, documentName, m_oLimits, strict, std::move(rules), parser.GetKeptDocumentBytes());
    }
    return result;
}
