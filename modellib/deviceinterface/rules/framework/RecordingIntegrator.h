#pragma once
// RecordingIntegrator: an IConstraintsIntegratorMkII that keeps every rule
// handed to it, with where it came from, and passes each on to another
// integrator when it was given one (a real engine, for instance).
//
// For each rule it records the definition, the builder and rule number that
// the rule frame published for the hand-over (CurrentRuleOrigin), the
// innermost method named on the thread's constraint context stack and the
// stack's depth. Dump() writes the rules as text, one line per rule:
//
//     3 DeviceInterface::AddJobTicketConstraints rule 3: when kdrv-send-kovra-job-ticket(58) = Off(5501)
//       then disable kdrv-job-type(36) options DBE_DISABLE_CONTROLS_AND_CLEAR, InfoBtnMsgResId: 3387
//
// (one line in the dump): the serial (hand-over order, from 1), the builder,
// the rule number, then trigger, target and options as the definition holds
// them, features and values by name and number.

#include <string>
#include <string_view>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"

namespace RuleSets {

class RecordingIntegrator : public IConstraintsIntegratorMkII {
public:
    struct Entry {
        SharedPtr<ConstraintMkIIDefinition> definition;
        std::string builder;        // from the rule frame; "?" when the rule came from elsewhere
        unsigned rule = 0;          // its number in the builder's set; 0 when unknown
        std::string contextMethod;  // innermost method named on the context stack ("" for none)
        size_t contextDepth = 0;
        int contextId = 0;          // the innermost context's number (31500 for an empty stack)
    };

    explicit RecordingIntegrator(IConstraintsIntegratorMkII* forwardTo = nullptr) noexcept : m_pForward(forwardTo) {}

    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override;
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& definition) override;
    void RegisterSetting(const SharedPtr<SettingIdWithContext>& setting) override;

    const std::vector<Entry>& Entries() const noexcept { return m_entries; }
    // The rule numbers of one builder's rules, in hand-over order.
    std::vector<unsigned> RuleNumbers(std::string_view builder) const;
    // How many rules one builder handed over.
    size_t Count(std::string_view builder) const;
    // The entry of a definition (by its id); null when it was not recorded.
    const Entry* FindByDefinitionId(uint32_t id) const noexcept;
    std::string Dump() const;
    // One entry as one dump line (without the newline).
    static std::string DumpLine(size_t serial, const Entry& entry);
    void Clear() noexcept { m_entries.clear(); }

private:
    IConstraintsIntegratorMkII* m_pForward;
    std::vector<Entry> m_entries;
};

// Texts of a condition and of rule options as the dump writes them.
std::string DescribeCondition(const IConditionMkII& condition);
std::string DescribeRuleOptions(const ConstraintMkIIOptions& options);

} // namespace RuleSets
