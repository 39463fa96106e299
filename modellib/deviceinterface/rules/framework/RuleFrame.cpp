#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

namespace RuleSets {

namespace {

thread_local const RuleOrigin* t_pCurrentOrigin = nullptr;

constexpr char kMemberPrefix[] = "DeviceInterface::";

// Publishes the origin for the length of one hand-over.
class OriginScope {
public:
    explicit OriginScope(const RuleOrigin& origin) noexcept : m_pPrevious(t_pCurrentOrigin) { t_pCurrentOrigin = &origin; }
    ~OriginScope() { t_pCurrentOrigin = m_pPrevious; }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    const RuleOrigin* m_pPrevious;
};

// The nested context of the innermost open context's number. Contexts never
// change once made, so one per number serves every nested context this
// thread opens (a nested context inside another of the same number pushes
// the same context again: the stack reads alike either way).
std::shared_ptr<const BasicConstraintExecutionContext> NestedContext()
{
    const int id = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetMostRecentContext();
    constexpr size_t kKeptNumbers = 8;
    thread_local std::vector<std::shared_ptr<const BasicConstraintExecutionContext>> made;
    for (const auto& context : made) {
        if (context->GetContextId() == id)
            return context;
    }
    auto context = std::make_shared<const BasicConstraintExecutionContext>(id, KovraUtilities::SafeFormatString(u""));
    if (made.size() < kKeptNumbers)
        made.push_back(context);
    return context;
}

} // namespace

const RuleRow* RuleTable::Find(unsigned number) const noexcept
{
    for (const RuleRow& row : rows) {
        if (row.number == number)
            return &row;
    }
    return nullptr;
}

const RuleOrigin* CurrentRuleOrigin() noexcept
{
    return t_pCurrentOrigin;
}

namespace {

// UTF-8 text as CKString; ASCII text (source paths and method names) is
// widened in one step.
CKString Widened(std::string_view text)
{
    char16_t wide[256];
    if (text.size() <= std::size(wide)) {
        size_t n = 0;
        for (; n < text.size() && static_cast<unsigned char>(text[n]) < 0x80; ++n)
            wide[n] = static_cast<char16_t>(text[n]);
        if (n == text.size())
            return CKString(std::u16string_view(wide, n));
    }
    return CKString::FromUtf8(text);
}

// The builder's own context. Contexts never change once made, so the one
// made for a builder (by number, line, source file and method, the texts
// compared whole) serves each later frame of it on this thread.
std::shared_ptr<const BasicConstraintExecutionContext> BuilderContext(int id, const char* sourceFile,
                                                                      const char* method, int line)
{
    struct Made {
        int id;
        int line;
        std::string sourceFile;
        std::string method;
        std::shared_ptr<const BasicConstraintExecutionContext> context;
    };
    constexpr size_t kKeptBuilders = 512;
    thread_local std::vector<Made> made;
    for (const Made& builder : made) {
        if (builder.id == id && builder.line == line && builder.method == method &&
            builder.sourceFile == sourceFile)
            return builder.context;
    }
    auto context = std::make_shared<const BasicConstraintExecutionContext>(
        id, Widened(sourceFile), Widened(method), line, false, KovraUtilities::SafeFormatString(u""));
    if (made.size() < kKeptBuilders)
        made.push_back(Made{id, line, sourceFile, method, context});
    return context;
}

// "<method without the class>, rule <number>"; an ASCII name (every
// builder's) is widened here, once for the rules of one method in a row (a
// frame hands its rules over one after the other), any other goes through
// UTF-8.
CKString RuleLocation(const char* method, unsigned number)
{
    constexpr size_t kDigits = 10;  // of the largest unsigned
    constexpr size_t kCapacity = 160;
    // The widened "<method without the class>, rule " of the method this
    // thread named last; empty when it is no ASCII or too long for the
    // buffer below.
    struct Prefix {
        std::string method;
        std::u16string text;
    };
    thread_local Prefix last;
    if (last.method != method) {
        last.method = method;
        last.text.clear();
        std::string_view where(method);
        if (where.starts_with(kMemberPrefix))
            where.remove_prefix(sizeof(kMemberPrefix) - 1);
        constexpr std::u16string_view kRule = u", rule ";
        if (where.size() + kRule.size() + kDigits <= kCapacity &&
            std::all_of(where.begin(), where.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            last.text.assign(where.begin(), where.end());
            last.text += kRule;
        }
    }
    if (!last.text.empty()) {
        char16_t text[kCapacity];
        size_t n = last.text.size();
        std::char_traits<char16_t>::copy(text, last.text.data(), n);
        char16_t digits[kDigits];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + number % 10);
            number /= 10;
        } while (number);
        while (count)
            text[n++] = digits[--count];
        return CKString(std::u16string_view(text, n));
    }
    std::string_view where(method);
    if (where.starts_with(kMemberPrefix))
        where.remove_prefix(sizeof(kMemberPrefix) - 1);
    std::string utf8(where);
    utf8 += ", rule ";
    utf8 += std::to_string(number);
    return CKString::FromUtf8(utf8);
}

// The locations of a builder's rules as this thread made them, by number
// (RuleLocation's texts, made when first wanted; the method compared whole;
// the texts' counts are atomic, so a definition that moves to another thread
// may share its copy). Null past the bound of kept methods. The vector stays
// in place for the thread's life.
constexpr unsigned kKeptLocationNumbers = 1024;
std::vector<CKString>* KeptRuleLocations(const char* method, const std::string** keptMethod = nullptr)
{
    constexpr size_t kKeptMethods = 1024;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    thread_local std::unordered_map<std::string, std::vector<CKString>, Hash, std::equal_to<>> kept;
    // The locations of the method named last: a frame hands its rules over
    // one after the other.
    thread_local const std::string* lastMethod = nullptr;
    thread_local std::vector<CKString>* last = nullptr;
    if (!last || std::strcmp(lastMethod->c_str(), method) != 0) {
        auto found = kept.find(std::string_view(method));
        if (found == kept.end()) {
            if (kept.size() >= kKeptMethods)
                return nullptr;
            found = kept.emplace(method, std::vector<CKString>()).first;
        }
        last = &found->second;
        lastMethod = &found->first;
    }
    if (keptMethod)
        *keptMethod = lastMethod;
    return last;
}

// The rule's location from the builder's kept locations (null: made anew).
CKString RuleLocationIn(std::vector<CKString>* kept, const char* method, unsigned number)
{
    if (!kept || number >= kKeptLocationNumbers)
        return RuleLocation(method, number);
    if (kept->size() <= number)
        kept->resize(number + 1);
    CKString& location = (*kept)[number];
    if (location.IsEmpty())
        location = RuleLocation(method, number);
    return location;
}

CKString KeptRuleLocation(const char* method, unsigned number)
{
    return RuleLocationIn(number < kKeptLocationNumbers ? KeptRuleLocations(method) : nullptr, method, number);
}

// A new definition of the rule, named by its builder and number where users
// read which rule acted ("AddPTLKConstriants, rule 34").
SharedPtr<ConstraintMkIIDefinition> MakeRuleDefinition(const char* method, unsigned number, const Condition& trigger,
                                                       const Condition& target, const ConstraintMkIIOptions& options)
{
    const SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options), true);
    definition->SetDebugOriginLocationString(KeptRuleLocation(method, number));
    return definition;
}

// A pattern of the rule (RulePatternCache.h): as MakeRuleDefinition's, with
// the options of the row's reading and one metadata object shared by every
// pattern of this thread (a pattern is only read: each hand-over copies it
// with options of its own).
SharedPtr<ConstraintMkIIDefinition> MakePatternDefinition(const CKString& location, const Condition& trigger,
                                                          const Condition& target, const char* options)
{
    thread_local const SharedPtr<ConstraintMetaData> metaData(new ConstraintMetaData());
    const SharedPtr<ConstraintMkIIDefinition> definition(
        new ConstraintMkIIDefinition(trigger, target, ParseSharedRuleOptions(options), metaData), true);
    definition->SetDebugOriginLocationString(location);
    return definition;
}

void HandOver(IConstraintsIntegratorMkII& integrator, const char* method, unsigned number,
              const SharedPtr<ConstraintMkIIDefinition>& definition)
{
    const RuleOrigin origin{method, number};
    OriginScope scope(origin);
    integrator.AddConstraintDefinition(definition);
}

} // namespace

void HandOverRule(IConstraintsIntegratorMkII& integrator, const char* method, unsigned number,
                  const Condition& trigger, const Condition& target, const ConstraintMkIIOptions& options)
{
    HandOver(integrator, method, number, MakeRuleDefinition(method, number, trigger, target, options));
}

SharedPtr<ConstraintMkIIDefinition> MakeRulePattern(const char* method, unsigned number, const Condition& trigger,
                                                    const Condition& target, const ConstraintMkIIOptions& options)
{
    return MakeRuleDefinition(method, number, trigger, target, options);
}

void HandOverCopyOf(IConstraintsIntegratorMkII& integrator, const char* method, unsigned number,
                    const ConstraintMkIIDefinition& pattern)
{
    HandOver(integrator, method, number, pattern.CopyForAnotherEngine());
}

NestedRuleContext::NestedRuleContext() : m_lifetime(NestedContext()) {}

RuleFrame::RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, const char* sourceFile, int line)
    : RuleFrame(integrator, table, CECIE_ADD_DI_COMMON_CONSTRAINTS, sourceFile, line)
{
}

RuleFrame::RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, int contextId,
                     const char* sourceFile, int line)
    : m_integrator(integrator), m_table(table)
{
    m_ownContext.emplace(BuilderContext(contextId, sourceFile, table.method, line));
}

RuleFrame::RuleFrame(IConstraintsIntegratorMkII& integrator, const RuleTable& table, NoOwnContext)
    : m_integrator(integrator), m_table(table)
{
}

void RuleFrame::SetMediaSizeTypeConditionHandler(MediaSizeTypeConditionHandler& handler) noexcept
{
    m_environment.mediaSizeTypeHandler = &handler;
}

void RuleFrame::SetMediaSizeRangeConditionHandler(MediaSizeRangeConditionHandler& handler) noexcept
{
    m_environment.mediaSizeRangeHandler = &handler;
}

void RuleFrame::SetTrayMediaTypeHandler(TrayMediaTypeHandler& handler) noexcept
{
    m_environment.trayMediaTypeHandler = &handler;
}

void RuleFrame::SetLocalContextSet(const char* name, const ContextSet& set)
{
    for (auto& local : m_environment.localContextSets) {
        if (local.first == name) {
            local.second = &set;
            return;
        }
    }
    m_environment.localContextSets.emplace_back(name, &set);
}

void RuleFrame::ComposeRow(const RuleRow& row, const NotationEnvironment& environment, Condition& trigger,
                           Condition& target, ConstraintMkIIOptions& options)
{
    trigger = ParseRuleCondition(row.when, environment);
    target = ParseRuleCondition(row.then, environment);
    options = ParseRuleOptions(row.options);
}

const RuleRow* RuleFrame::FindRowFirstOrUnordered(unsigned number)
{
    if (!m_numberedInOrder) {
        bool inOrder = true;
        for (size_t i = 0; i < m_table.rows.size() && inOrder; ++i)
            inOrder = m_table.rows[i].number == i + 1;
        m_numberedInOrder = inOrder;
    }
    if (!*m_numberedInOrder)
        return m_table.Find(number);
    return number >= 1 && number <= m_table.rows.size() ? &m_table.rows[number - 1] : nullptr;
}

void RuleFrame::Rule(unsigned number)
{
    const RuleRow* row = FindRow(number);
    if (!row) {
        const CKString method = CKString::FromUtf8(m_table.method);
        KOVRA_THROW(ExceptionInvalidArgument, u"%s has no rule %u", method.c_str(), number);
    }
    // A row composed for an earlier model of the thread is copied from its
    // pattern; the first composition becomes the pattern where it may. A
    // kept pattern is never changed, so it keeps a spare copy: the copy a
    // gone model's engine let go of, made over, is its next hand-over
    // (ConstraintMkIIDefinition::CopyForAnotherEngine).
    if (!m_pPatterns)
        m_pPatterns = &RulePatternCache::ForThisThread();
    RulePatternCache& patterns = *m_pPatterns;
    if (const ConstraintMkIIDefinition* pattern = patterns.Find(m_table, *row, m_environment, m_nextPattern)) {
        HandOver(m_integrator, m_table.method, number, pattern->CopyForAnotherEngine());
        return;
    }
    // Each text is read once for both the composing and the keeping.
    const RuleText when(row->when);
    // A row whose pattern will be kept is composed of the thread's pattern
    // conditions of its readings (equal texts of several rows give one); its
    // Then must then be read already, so that nothing is read, and nothing
    // fails, in another order than below.
    const std::optional<RuleText> keptThen = RuleText::IfKept(row->then);
    if (const std::optional<RuleText>& then = keptThen;
        then && patterns.MayKeep(m_table, *row, m_environment, when, *then)) {
        const Condition trigger = patterns.PatternCondition(when, m_environment);
        const Condition target = patterns.PatternCondition(*then, m_environment);
        // The table's kept locations, found again only when its method
        // reads otherwise than the kept one.
        if (!m_pLocations || std::strcmp(m_pLocationsMethod->c_str(), m_table.method) != 0)
            m_pLocations = KeptRuleLocations(m_table.method, &m_pLocationsMethod);
        const SharedPtr<ConstraintMkIIDefinition> pattern = MakePatternDefinition(
            RuleLocationIn(m_pLocations, m_table.method, number), trigger, target, row->options);
        if (patterns.Keep(m_table, *row, m_environment, when, *then, pattern))
            pattern->KeepSpareCopies();
        HandOver(m_integrator, m_table.method, number, pattern->CopyForAnotherEngine());
        return;
    }
    // A text of the row that reads alike for every model (where the other
    // names this model's handlers, say) is a copy of the thread's pattern
    // condition of its reading, as a kept row's copies are.
    const auto compose = [&](const RuleText& text) {
        if (!text.Shareable() || (text.NamesContextSets() && !m_environment.localContextSets.empty()))
            return text.Build(m_environment);
        const Condition pattern = patterns.PatternCondition(text, m_environment);
        return pattern.IsEmpty() ? Condition() : Condition(pattern.GetICondition()->CloneToPreSpecializeState());
    };
    const Condition trigger = compose(when);
    const RuleText then = keptThen ? *keptThen : RuleText(row->then);
    const Condition target = compose(then);
    const ConstraintMkIIOptions options = ParseRuleOptions(row->options);
    SharedPtr<ConstraintMkIIDefinition> definition = MakeRuleDefinition(m_table.method, number, trigger, target, options);
    if (patterns.Keep(m_table, *row, m_environment, when, then, definition)) {
        definition->KeepSpareCopies();
        definition = definition->CopyForAnotherEngine();
    }
    HandOver(m_integrator, m_table.method, number, definition);
}

void RuleFrame::Rules(unsigned first, unsigned last)
{
    for (unsigned number = first; number <= last; ++number)
        Rule(number);
}

void RuleFrame::RulesInContext(unsigned first, unsigned last)
{
    NestedRuleContext context;
    Rules(first, last);
}

namespace {

// One step of a context pattern: open a context, close it, or hand over
// the rules first to last.
struct PatternStep {
    enum Kind { Open, Close, Run } kind;
    unsigned first = 0;
    unsigned last = 0;
};

[[noreturn]] void BadPattern(std::string_view pattern)
{
    const CKString text = CKString::FromUtf8(std::string(pattern));
    KOVRA_THROW(ExceptionInvalidArgument, u"bad rule context pattern \"%s\"", text.c_str());
}

std::vector<PatternStep> ReadPattern(std::string_view pattern)
{
    std::vector<PatternStep> steps;
    int depth = 0;
    size_t i = 0;
    auto number = [&]() {
        unsigned value = 0;
        size_t digits = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && digits < 6) {
            value = value * 10 + static_cast<unsigned>(pattern[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'))
            BadPattern(pattern);
        return value;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == ' ') {
            ++i;
        } else if (c == '(') {
            ++depth;
            ++i;
            steps.push_back({PatternStep::Open});
        } else if (c == ')') {
            if (--depth < 0 || steps.empty() || steps.back().kind == PatternStep::Open)
                BadPattern(pattern);  // unbalanced, or an empty context
            ++i;
            steps.push_back({PatternStep::Close});
        } else if (c >= '0' && c <= '9') {
            PatternStep run{PatternStep::Run};
            run.first = run.last = number();
            if (i < pattern.size() && pattern[i] == '-') {
                ++i;
                run.last = number();
                if (run.last < run.first)
                    BadPattern(pattern);
            }
            steps.push_back(run);
        } else {
            BadPattern(pattern);
        }
    }
    if (depth != 0)
        BadPattern(pattern);
    return steps;
}

} // namespace

void RuleFrame::RulesByPattern(std::string_view pattern)
{
    const std::vector<PatternStep> steps = ReadPattern(pattern);
    std::vector<std::unique_ptr<NestedRuleContext>> open;
    // Contexts close innermost first, also when a rule throws.
    struct CloseAll {
        std::vector<std::unique_ptr<NestedRuleContext>>& open;
        ~CloseAll()
        {
            while (!open.empty())
                open.pop_back();
        }
    } closeAll{open};
    for (const PatternStep& step : steps) {
        switch (step.kind) {
        case PatternStep::Open:
            open.push_back(std::make_unique<NestedRuleContext>());
            break;
        case PatternStep::Close:
            open.pop_back();
            break;
        case PatternStep::Run:
            Rules(step.first, step.last);
            break;
        }
    }
}

} // namespace RuleSets
