#pragma once
// The frame every rule builder of the device interface runs in.
//
// A builder's rules are one RuleTable: its method name and its rows, each
// row the rule's number in the set, its When, its Then and its options in
// the rule notation (RuleNotation.h). The builder itself is plain code: it
// makes the tests that choose the rules, opens the nested tracing contexts
// around rules or groups of rules, and hands rules over by number:
//
//     void DeviceInterface::AddSomething(IConstraintsIntegratorMkII& integrator)
//     {
//         RuleSets::RuleFrame frame(integrator, kSomethingRules, __FILE__, __LINE__);
//         {
//             RuleSets::NestedRuleContext group;
//             frame.Rules(1, 4);
//         }
//         if (test)
//             frame.Rule(5);
//     }
//
// The frame opens the builder's own tracing context (31501 unless another
// number is given, the builder's source file, the method name, the line,
// false, an empty message) for its lifetime; the form with
// RuleFrame::kNoOwnContext opens none. A nested
// context carries the number of the innermost open context of the thread.
// Each rule is composed from its row (trigger, target, options, in this
// order), wrapped in an owning SharedPtr and handed to the integrator at
// once; the frame keeps nothing of it. While a rule is handed over,
// CurrentRuleOrigin() names the builder and the rule number, so that an
// integrator that records rules (RecordingIntegrator.h) can tell where each
// came from without the rule carrying any debug text.
//
// Exceptions from the notation, the engine classes or the integrator pass
// unchanged; the rules handed over before stay with the integrator and the
// contexts are popped as the exception passes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/deviceinterface/rules/framework/RuleNotation.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintMkIIDefinition;
class IConstraintsIntegratorMkII;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class TrayMediaTypeHandler;

namespace RuleSets {

class RulePatternCache;

struct RuleRow {
    unsigned number;      // the rule's number in its set, from 1
    const char* when;     // trigger
    const char* then;     // target
    const char* options;  // rule options, "-" for the defaults
};

struct RuleTable {
    const char* method;   // "DeviceInterface::AddCollationFeatureSyncConstraints"
    std::span<const RuleRow> rows;

    // The row with the number; null when the table has none.
    const RuleRow* Find(unsigned number) const noexcept;
};

// Who is handing a rule over right now (on this thread).
struct RuleOrigin {
    const char* method = nullptr;
    unsigned number = 0;
};
// Null outside a hand-over.
const RuleOrigin* CurrentRuleOrigin() noexcept;

// Hands one rule built in plain code over to the integrator as a frame does:
// the definition (trigger first, target second) is named by its builder and
// number for users and for recording integrators, wrapped in an owning
// SharedPtr and handed over at once.
void HandOverRule(IConstraintsIntegratorMkII& integrator, const char* method, unsigned number,
                  const Condition& trigger, const Condition& target, const ConstraintMkIIOptions& options);
// The definition HandOverRule would hand over, as a pattern for a builder
// that keeps the rules it made for later models of the thread (as the
// frames' patterns are kept, RulePatternCache.h): never handed to an engine
// itself, it is handed over by HandOverCopyOf.
SharedPtr<ConstraintMkIIDefinition> MakeRulePattern(const char* method, unsigned number, const Condition& trigger,
                                                    const Condition& target, const ConstraintMkIIOptions& options);
// Hands a copy of the pattern (ConstraintMkIIDefinition::CopyForAnotherEngine)
// over as HandOverRule hands over the rule it makes.
void HandOverCopyOf(IConstraintsIntegratorMkII& integrator, const char* method, unsigned number,
                    const ConstraintMkIIDefinition& pattern);

// Opens a nested tracing context (the innermost open context's number, an
// empty message) for its scope.
class NestedRuleContext {
public:
    NestedRuleContext();
    NestedRuleContext(const NestedRuleContext&) = delete;
    NestedRuleContext& operator=(const NestedRuleContext&) = delete;

private:
    ConstraintExecutionContextLifetime m_lifetime;
};

class RuleFrame {
public:
    struct NoOwnContext {};
    static constexpr NoOwnContext kNoOwnContext{};

    RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, const char* sourceFile, int line);
    // The same with the builder context of another family's number
    // (CECIE_ADD_DI_HALV_CONSTRAINTS, ...).
    RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, int contextId, const char* sourceFile,
              int line);
    RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, NoOwnContext);
    ~RuleFrame() = default;
    RuleFrame(const RuleFrame&) = delete;
    RuleFrame& operator=(const RuleFrame&) = delete;

    // Needed before the first rule with a page-size type condition.
    void SetMediaSizeTypeConditionHandler(MediaSizeTypeConditionHandler& handler) noexcept;
    // Likewise before the first size-range or tray-type condition.
    void SetMediaSizeRangeConditionHandler(MediaSizeRangeConditionHandler& handler) noexcept;
    void SetTrayMediaTypeHandler(TrayMediaTypeHandler& handler) noexcept;
    // A context set of the builder's own that rows name as `name` after
    // "in"; the set must outlive the rules that use it. Setting a name again
    // replaces its set.
    void SetLocalContextSet(const char* name, const ContextSet& set);

    // Composes and hands over one rule; ExceptionInvalidArgument when the
    // table has no such row.
    void Rule(unsigned number);
    // Rules first to last, in number order.
    void Rules(unsigned first, unsigned last);
    // The same inside a nested context of their own.
    void RulesInContext(unsigned first, unsigned last);
    // Rules by a context pattern such as "(1) (2 3) 4 ((5) (6)) (7-9)":
    // numbers in hand-over order, "a-b" for a run, each pair of parentheses
    // one nested context opened before the first rule inside it and closed
    // after the last; a number outside all parentheses is built in the
    // frame's own context. A pattern that is not of this form throws
    // ExceptionInvalidArgument before any rule is handed over.
    void RulesByPattern(std::string_view pattern);

    IConstraintsIntegratorMkII& Integrator() const noexcept { return m_integrator; }
    const RuleTable& Table() const noexcept { return m_table; }

    // Builds one row's definition without handing it over (tests, tools).
    static void ComposeRow(const RuleRow& row, const NotationEnvironment& environment, Condition& trigger,
                           Condition& target, ConstraintMkIIOptions& options);

private:
    // The table's row of the number, as RuleTable::Find answers; a table
    // numbered 1 to its size in row order (as rule tables are) is indexed.
    const RuleRow* FindRow(unsigned number)
    {
        if (m_numberedInOrder.value_or(false))
            return number >= 1 && number <= m_table.rows.size() ? &m_table.rows[number - 1] : nullptr;
        return FindRowFirstOrUnordered(number);
    }
    // FindRow for a table not known to be in order yet, or not in order.
    const RuleRow* FindRowFirstOrUnordered(unsigned number);

    IConstraintsIntegratorMkII& m_integrator;
    const RuleTable& m_table;
    // Whether the rows are numbered 1, 2, ... in order; read on first use.
    std::optional<bool> m_numberedInOrder;
    // The thread's kept locations of the table's rules and the method they
    // are kept under, looked up on first use (null: none kept).
    std::vector<CKString>* m_pLocations = nullptr;
    const std::string* m_pLocationsMethod = nullptr;
    // The thread's kept patterns, found on first use, and where the entry
    // of the next rule is looked for first (RulePatternCache::Find).
    RulePatternCache* m_pPatterns = nullptr;
    size_t m_nextPattern = 0;
    NotationEnvironment m_environment;
    std::optional<ConstraintExecutionContextLifetime> m_ownContext;
};

} // namespace RuleSets
