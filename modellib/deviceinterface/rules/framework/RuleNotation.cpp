#include "modellib/deviceinterface/rules/framework/RuleNotation.h"

#include <cstring>
#include <string>
#include <vector>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace RuleSets {

namespace {

// The value number one past the vocabulary: a condition "f = 11035" never
// holds while f is supported ("f is unsupported").
constexpr int32_t kUnsupportedMarkerValue = 11035;

enum class TokenKind { Name, Word, Number, Text, Symbol, End };

// A token's text points into the rule text, which outlives the parse.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
};

[[noreturn]] void Fail(std::string_view text, const std::string& why)
{
    const CKString message = CKString::FromUtf8(why + " in rule text \"" + std::string(text) + "\"");
    KOVRA_THROW(ExceptionInvalidArgument, u"%s", message.c_str());
}

std::vector<Token> Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    size_t i = 0;
    auto isWordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '`') {
            const size_t end = text.find('`', i + 1);
            if (end == std::string_view::npos)
                Fail(text, "unterminated name");
            tokens.push_back({TokenKind::Name, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos)
                Fail(text, "unterminated text");
            tokens.push_back({TokenKind::Text, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (text.substr(i, 3) == "\xE2\x88\xAA") {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 3)});
            i += 3;
        } else if (text.substr(i, 2) == "..") {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 2)});
            i += 2;
        } else if (std::strchr("{}[](),/=<>", c) != nullptr) {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 1)});
            ++i;
        } else if (text.substr(i, 3) == "\xE2\x89\xA0" || text.substr(i, 3) == "\xE2\x89\xA4" ||
                   text.substr(i, 3) == "\xE2\x89\xA5") {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 3)});
            i += 3;
        } else if (c >= '0' && c <= '9') {
            size_t end = i;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            // A decimal fraction belongs to the number (a length: 139.7).
            if (end + 1 < text.size() && text[end] == '.' && text[end + 1] >= '0' && text[end + 1] <= '9') {
                ++end;
                while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                    ++end;
            }
            tokens.push_back({TokenKind::Number, text.substr(i, end - i)});
            i = end;
        } else if (isWordChar(c)) {
            size_t end = i;
            while (end < text.size() && isWordChar(text[end]))
                ++end;
            tokens.push_back({TokenKind::Word, text.substr(i, end - i)});
            i = end;
        } else {
            Fail(text, "unexpected character");
        }
    }
    tokens.push_back({TokenKind::End, {}});
    return tokens;
}

// A parsed feature: the constrainable feature and the feature whose values
// it compares (the innermost one of a path).
struct ParsedFeature {
    ConstrainableFeature feature;
    tagFeatureEnum leaf = FEATURE_ANY;
};

const ContextSet* FindNamedContextSet(std::string_view name, const NotationEnvironment& environment)
{
    for (const auto& local : environment.localContextSets) {
        if (local.first == name)
            return local.second;
    }
    for (int key = 0; key < ContextSet::kNumberOfNamedSets; ++key) {
        if (name == ContextSet::GetNamedSetName(key))
            return &ContextSet::GetNamedSet(key);
    }
    return nullptr;
}

const struct {
    const char* name;
    ObserverPriorityEnum value;
} kPriorities[] = {
    {"OBSERVER_PRIORITY_FEATURE_SYNC_HIGH", OBSERVER_PRIORITY_FEATURE_SYNC_HIGH},
    {"OBSERVER_PRIORITY_FEATURE_SYNC", OBSERVER_PRIORITY_FEATURE_SYNC},
    {"OBSERVER_PRIORITY_FEATURE_SYNC_LOW", OBSERVER_PRIORITY_FEATURE_SYNC_LOW},
    {"OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE",
     OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE},
    {"OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES", OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES},
    {"OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED", OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED},
    {"OBSERVER_PRIORITY_CONSTRAINTS", OBSERVER_PRIORITY_CONSTRAINTS},
    {"OBSERVER_PRIORITY_CONSTRAINTS_LOW", OBSERVER_PRIORITY_CONSTRAINTS_LOW},
    {"OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT", OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT},
    {"OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION", OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION},
};

class Parser {
public:
    Parser(std::string_view text, const NotationEnvironment& environment)
        : m_text(text), m_tokens(Tokenize(text)), m_environment(environment)
    {
    }

    Condition ParseConjunction()
    {
        Condition condition = ParseSimple();
        while (IsWord("and")) {
            Next();
            condition = condition | ParseSimple();
        }
        Expect(TokenKind::End, "end of text");
        return condition;
    }

private:
    const Token& Peek(size_t ahead = 0) const { return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)]; }
    const Token& Next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool IsWord(const char* word, size_t ahead = 0) const
    {
        return Peek(ahead).kind == TokenKind::Word && Peek(ahead).text == word;
    }
    bool IsSymbol(const char* symbol, size_t ahead = 0) const
    {
        return Peek(ahead).kind == TokenKind::Symbol && Peek(ahead).text == symbol;
    }
    const Token& Expect(TokenKind kind, const char* what)
    {
        if (Peek().kind != kind)
            Fail(m_text, std::string("expected ") + what + " before \"" + std::string(Peek().text) + "\"");
        return Next();
    }
    void ExpectWord(const char* word)
    {
        if (!IsWord(word))
            Fail(m_text, std::string("expected \"") + word + "\" before \"" + std::string(Peek().text) + "\"");
        Next();
    }
    void ExpectSymbol(const char* symbol)
    {
        if (!IsSymbol(symbol))
            Fail(m_text, std::string("expected \"") + symbol + "\" before \"" + std::string(Peek().text) + "\"");
        Next();
    }

    tagFeatureEnum ResolveFeature(std::string_view name) const
    {
        try {
            return FeatureId::GetFeatureDictionaryInstance()
                .GetEntryByName(CKString::FromUtf8(name).View())
                .GetFeatureEnum();
        } catch (const KovraException&) {
            Fail(m_text, "unknown feature `" + std::string(name) + "`");
        }
    }

    // A value among the values of its owning feature; "unspecified" belongs
    // to every feature.
    static const ValueDictionaryEntry* FindValue(tagFeatureEnum owner, std::string_view name)
    {
        const CKString text = CKString::FromUtf8(name);
        ValueDictionary& values = ValueId::GetValueDictionaryInstance();
        if (const ValueDictionaryEntry* entry = values.FindEntryByName(owner, text.View()))
            return entry;
        return values.FindEntryByName(FEATURE_ANY, text.View());
    }

    tagValueEnum ResolveValue(tagFeatureEnum owner, std::string_view name) const
    {
        if (const ValueDictionaryEntry* entry = FindValue(owner, name))
            return entry->GetValueEnum();
        Fail(m_text, "`" + std::string(name) + "` is no value of feature " + std::to_string(owner));
    }

    FeatureIdWithContext ParseContextPath()
    {
        FeatureIdWithContext chain(FeatureId(ResolveFeature(Expect(TokenKind::Name, "a feature").text)));
        while (IsSymbol("/")) {
            Next();
            chain.PushFeature(FeatureId(ResolveFeature(Expect(TokenKind::Name, "a feature").text)));
        }
        return chain;
    }

    ParsedFeature ParseFeature()
    {
        // "path `f`": a context path of that one feature, not the plain feature.
        bool forcePath = false;
        if (IsWord("path")) {
            Next();
            forcePath = true;
        }
        std::vector<tagFeatureEnum> path;
        path.push_back(ResolveFeature(Expect(TokenKind::Name, "a feature").text));
        while (IsSymbol("/")) {
            Next();
            path.push_back(ResolveFeature(Expect(TokenKind::Name, "a feature").text));
        }
        ParsedFeature parsed;
        parsed.leaf = path.back();
        if (IsWord("in") && IsSymbol("{", 1)) {
            // A context set of its own: the listed contexts, in order.
            Next();
            Next();
            if (path.size() != 1 || forcePath)
                Fail(m_text, "a path cannot take a context set");
            ContextSet contexts;
            for (;;) {
                contexts.Add(ParseContextPath());
                if (IsSymbol(",")) {
                    Next();
                    continue;
                }
                ExpectSymbol("}");
                break;
            }
            parsed.feature = ConstrainableFeature(FeatureId(parsed.leaf), contexts, SET_INCLUDE);
        } else if (IsWord("in")) {
            if (forcePath)
                Fail(m_text, "a path cannot take a context set");
            Next();
            ContextSet set = ParseContextSetName();
            // `A` ∪ `B`: the union of two sets (ContextSet::operator|), left to right.
            while (IsSymbol("\xE2\x88\xAA")) {
                Next();
                set = set | ParseContextSetName();
            }
            if (path.size() != 1)
                Fail(m_text, "a path cannot take a context set");
            parsed.feature = ConstrainableFeature(FeatureId(parsed.leaf), set, SET_INCLUDE);
        } else if (path.size() == 1 && !forcePath) {
            parsed.feature = ConstrainableFeature(parsed.leaf);
        } else {
            FeatureIdWithContext chain(FeatureId(path.front()));
            for (size_t i = 1; i < path.size(); ++i)
                chain.PushFeature(FeatureId(path[i]));
            parsed.feature = ConstrainableFeature(chain);
        }
        return parsed;
    }

    const ContextSet& ParseContextSetName()
    {
        const std::string_view setName = Expect(TokenKind::Name, "a context set").text;
        const ContextSet* set = FindNamedContextSet(setName, m_environment);
        if (!set)
            Fail(m_text, "unknown context set `" + std::string(setName) + "`");
        return *set;
    }

    ValSet ParseValueSet(tagFeatureEnum owner)
    {
        ExpectSymbol("{");
        ValSet values;
        for (;;) {
            values.Add(ValueId(ResolveValue(owner, Expect(TokenKind::Name, "a value").text)));
            if (IsSymbol(",")) {
                Next();
                continue;
            }
            ExpectSymbol("}");
            return values;
        }
    }

    // "[option, option]" after a condition; joined left to right.
    ConditionOptions ParseConditionOptions(tagFeatureEnum owner)
    {
        ConditionOptions options;
        if (!IsSymbol("["))
            return options;
        Next();
        for (;;) {
            const Token& word = Expect(TokenKind::Word, "a condition option");
            ConditionOptions one;
            if (word.text == "CONDITION_INVALID_IF_FEATURE_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED);
            else if (word.text == "CONDITION_TRUE_IF_FEATURE_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
            else if (word.text == "CONDITION_FALSE_IF_FEATURE_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED);
            else if (word.text == "AND_VALUE_IS_NOT_UNSPECIFIED")
                one = ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
            else if (word.text == "OR_VALUE_IS_UNSPECIFIED")
                one = ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
            else if (word.text == "CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED);
            else if (word.text == "CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED);
            else if (word.text == "CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED")
                one = ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED);
            else if (word.text == "USE_UNSPECIFIED")
                one = ConditionOptions(ConditionOptions::USE_UNSPECIFIED);
            else if (word.text == "USE_JOB_LEVEL_VALUE")
                one = ConditionOptions(ConditionOptions::USE_JOB_LEVEL_VALUE);
            else if (word.text == "preferred") {
                ExpectWord("alternate");
                ExpectWord("value");
                one = ConditionOptions(ResolveValue(owner, Expect(TokenKind::Name, "a value").text));
            } else if (word.text == "treatment") {
                ExpectWord("of");
                ExpectWord("mixed-size");
                ExpectWord("value");
                const std::string number(Expect(TokenKind::Number, "0 or 1").text);
                if (number != "0" && number != "1")
                    Fail(m_text, "the mixed-size treatment is 0 or 1");
                one = ConditionOptions(number == "0" ? ConditionOptions::MIXED_SIZE_VALUE_0
                                                     : ConditionOptions::MIXED_SIZE_VALUE_1);
            } else {
                Fail(m_text, "unknown condition option \"" + std::string(word.text) + "\"");
            }
            options = options | one;
            if (IsSymbol(",")) {
                Next();
                continue;
            }
            ExpectSymbol("]");
            return options;
        }
    }

    int32_t ParseNumber()
    {
        const std::string text(Expect(TokenKind::Number, "a number").text);
        if (text.find('.') != std::string::npos)
            Fail(m_text, "expected a whole number, not " + text);
        if (text.size() > 9)
            Fail(m_text, "number out of range");
        return static_cast<int32_t>(std::stol(text));
    }

    // "(words)" after a page-size type.
    void SkipRemark()
    {
        if (!IsSymbol("("))
            return;
        while (!IsSymbol(")")) {
            if (Peek().kind == TokenKind::End)
                Fail(m_text, "unterminated remark");
            Next();
        }
        Next();
    }

    Condition PageSizeTypeCondition(const ParsedFeature& feature, tagComparisonEnum comparison)
    {
        ExpectWord("page-size");
        ExpectWord("type");
        const int32_t type = ParseNumber();
        if (type < 25001 || type > 25012)
            Fail(m_text, "unknown page-size type " + std::to_string(type));
        SkipRemark();
        if (!m_environment.mediaSizeTypeHandler)
            Fail(m_text, "a page-size type condition needs the media-size-type handler");
        const ConditionOptions options = ParseConditionOptions(feature.leaf);
        const MediaSizeTypeCondition condition(feature.feature, comparison, static_cast<PageSizeTypeEnum>(type),
                                               *m_environment.mediaSizeTypeHandler, options);
        return Condition(static_cast<const IConditionMkII&>(condition));
    }

    // "182 mm", "139.7 mm", "1397 tenths of a mm" or "32004 hundredths of a mm".
    Dimension ParseLength()
    {
        const std::string number(Expect(TokenKind::Number, "a length").text);
        if (number.size() > 12)
            Fail(m_text, "length out of range");
        const double value = std::stod(number);
        if (IsWord("tenths") || IsWord("hundredths")) {
            const bool tenths = Next().text == "tenths";
            ExpectWord("of");
            ExpectWord("a");
            ExpectWord("mm");
            return Dimension(value, tenths ? Dimension::UNITS_10THS_OF_MMS : Dimension::UNITS_100THS_OF_MMS);
        }
        ExpectWord("mm");
        return Dimension(value, Dimension::UNITS_MMS);
    }

    // "size of `f` ≠ range (process a to b, cross-process c to d) [options]"
    Condition ParseSizeRange()
    {
        ExpectWord("of");
        const ParsedFeature feature = ParseFeature();
        tagComparisonEnum comparison = EQUAL_TO;
        if (IsSymbol("\xE2\x89\xA0"))
            comparison = NOT_EQUAL_TO;
        else if (!IsSymbol("="))
            Fail(m_text, "a size range takes = or \xE2\x89\xA0");
        Next();
        ExpectWord("range");
        ExpectSymbol("(");
        ExpectWord("process");
        const Dimension minProcess = ParseLength();
        ExpectWord("to");
        const Dimension maxProcess = ParseLength();
        ExpectSymbol(",");
        ExpectWord("cross-process");
        const Dimension minCrossProcess = ParseLength();
        ExpectWord("to");
        const Dimension maxCrossProcess = ParseLength();
        ExpectSymbol(")");
        if (!m_environment.mediaSizeRangeHandler)
            Fail(m_text, "a size-range condition needs the media-size-range handler");
        const ConditionOptions options = ParseConditionOptions(feature.leaf);
        const MediaSizeRangeCondition condition(feature.feature, comparison, minProcess, maxProcess, minCrossProcess,
                                                maxCrossProcess, *m_environment.mediaSizeRangeHandler, options);
        return Condition(static_cast<const IConditionMkII&>(condition));
    }

    Condition TrayTypeOf(const ParsedFeature& feature, tagComparisonEnum comparison)
    {
        ExpectWord("tray");
        ExpectWord("type");
        const int32_t type = ParseNumber();
        if (!m_environment.trayMediaTypeHandler)
            Fail(m_text, "a tray-type condition needs the tray-media-type handler");
        const ConditionOptions options = ParseConditionOptions(feature.leaf);
        const TrayTypeCondition condition(feature.feature, comparison, static_cast<tagValueEnum>(type),
                                          *m_environment.trayMediaTypeHandler, options);
        return Condition(static_cast<const IConditionMkII&>(condition));
    }

    Condition ParseSimple()
    {
        if (IsWord("size") && IsWord("of", 1)) {
            Next();
            return ParseSizeRange();
        }
        if (IsWord("disable")) {
            Next();
            const ParsedFeature feature = ParseFeature();
            ValSet values;
            if (IsWord("values")) {
                Next();
                values = ParseValueSet(feature.leaf);
            }
            const DisableCondition condition(feature.feature, SET_INCLUDE, values);
            return Condition(static_cast<const IConditionMkII&>(condition));
        }
        const ParsedFeature feature = ParseFeature();
        if (IsWord("is")) {
            Next();
            ExpectWord("unsupported");
            return Condition(feature.feature, EQUAL_TO, static_cast<tagValueEnum>(kUnsupportedMarkerValue),
                             ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
        }
        if (IsWord("has")) {
            Next();
            if (IsWord("tray"))
                return TrayTypeOf(feature, EQUAL_TO);
            return PageSizeTypeCondition(feature, EQUAL_TO);
        }
        tagComparisonEnum comparison;
        if (IsWord("does") && IsWord("not", 1)) {
            Next();
            Next();
            if (IsWord("have")) {
                Next();
                if (IsWord("tray"))
                    return TrayTypeOf(feature, NOT_EQUAL_TO);
                return PageSizeTypeCondition(feature, NOT_EQUAL_TO);
            }
            ExpectWord("contain");
            comparison = DOES_NOT_CONTAIN;
        } else if (IsWord("contains")) {
            Next();
            comparison = CONTAINS;
        } else {
            const Token& symbol = Expect(TokenKind::Symbol, "a comparison");
            if (symbol.text == "=")
                comparison = EQUAL_TO;
            else if (symbol.text == "\xE2\x89\xA0")
                comparison = NOT_EQUAL_TO;
            else if (symbol.text == "<")
                comparison = LESS_THAN;
            else if (symbol.text == ">")
                comparison = GREATER_THAN;
            else if (symbol.text == "\xE2\x89\xA4")
                comparison = LESS_THAN_OR_EQUAL_TO;
            else if (symbol.text == "\xE2\x89\xA5")
                comparison = GREATER_THAN_OR_EQUAL_TO;
            else
                Fail(m_text, "unknown comparison \"" + std::string(symbol.text) + "\"");
        }
        return ParseOperand(feature, comparison);
    }

    Condition ParseOperand(const ParsedFeature& feature, tagComparisonEnum comparison)
    {
        if (IsSymbol("{")) {
            const ValSet values = ParseValueSet(feature.leaf);
            return Condition(feature.feature, comparison, values, ParseConditionOptions(feature.leaf));
        }
        if (Peek().kind == TokenKind::Number && IsSymbol("..", 1)) {
            const int32_t lower = ParseNumber();
            Next();
            const int32_t upper = ParseNumber();
            if (upper < lower)
                Fail(m_text, "an integer range runs from its lower bound to its upper bound");
            return Condition(feature.feature, comparison, RangeOfInteger(lower, upper),
                             ParseConditionOptions(feature.leaf));
        }
        if (Peek().kind == TokenKind::Number) {
            const int32_t number = ParseNumber();
            return Condition(feature.feature, comparison, number, ParseConditionOptions(feature.leaf));
        }
        if (Peek().kind == TokenKind::Text) {
            const CKString value = CKString::FromUtf8(Next().text);
            return Condition(feature.feature, comparison, value, ParseConditionOptions(feature.leaf));
        }
        if (IsWord("true") || IsWord("false")) {
            const bool value = Next().text == "true";
            return Condition(feature.feature, comparison, value, ParseConditionOptions(feature.leaf));
        }
        if (IsWord("inverse")) {
            Next();
            ExpectWord("of");
            if (comparison != EQUAL_TO && comparison != NOT_EQUAL_TO)
                Fail(m_text, "inverse of takes = or \xE2\x89\xA0");
            const ParsedFeature right = ParseFeature();
            return Condition(feature.feature, comparison == EQUAL_TO ? EQUAL_TO_INVERSE_OF : NOT_EQUAL_TO_INVERSE_OF,
                             right.feature, ParseConditionOptions(feature.leaf));
        }
        if (IsWord("path")) {
            const ParsedFeature right = ParseFeature();
            return Condition(feature.feature, comparison, right.feature, ParseConditionOptions(feature.leaf));
        }
        const Token& name = Peek();
        if (name.kind != TokenKind::Name)
            Fail(m_text, "expected a value or a feature before \"" + std::string(name.text) + "\"");
        // A value of the compared feature, else a second feature (a relation).
        const bool relation = IsSymbol("/", 1) || IsWord("in", 1) || !FindValue(feature.leaf, name.text);
        if (relation) {
            const ParsedFeature right = ParseFeature();
            return Condition(feature.feature, comparison, right.feature, ParseConditionOptions(feature.leaf));
        }
        const tagValueEnum value = ResolveValue(feature.leaf, Next().text);
        return Condition(feature.feature, comparison, value, ParseConditionOptions(feature.leaf));
    }

    std::string_view m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    const NotationEnvironment& m_environment;
};

std::string Trim(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

Condition ParseRuleCondition(std::string_view text, const NotationEnvironment& environment)
{
    Parser parser(text, environment);
    return parser.ParseConjunction();
}

ConstraintMkIIOptions ParseRuleOptions(std::string_view text)
{
    ConstraintMkIIOptions options;
    std::string all = Trim(text);
    // The option names may stand in backticks, as the rule tables write them.
    std::erase(all, '`');
    all = Trim(all);
    if (all.empty() || all == "-")
        return options;
    size_t start = 0;
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string item = Trim(std::string_view(all).substr(start, comma - start));
        ConstraintMkIIOptions one;
        using O = ConstraintMkIIOptions;
        static const struct {
            const char* name;
            O (*make)();
        } kNamed[] = {
            {"CT_INTERATTRIBUTE_RESTRICTION", [] { return O(O::CT_INTERATTRIBUTE_RESTRICTION); }},
            {"CT_INTERATTRIBUTE_PREFERENCE", [] { return O(O::CT_INTERATTRIBUTE_PREFERENCE); }},
            {"CT_INTERATTRIBUTE_DEFAULT_RESTRICTION", [] { return O(O::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION); }},
            {"CT_INTERATTRIBUTE_SYNCHRONIZATION", [] { return O(O::CT_INTERATTRIBUTE_SYNCHRONIZATION); }},
            {"DBE_DISABLE_VALUES_ONLY", [] { return O(O::DBE_DISABLE_VALUES_ONLY); }},
            {"DBE_DISABLE_CONTROLS", [] { return O(O::DBE_DISABLE_CONTROLS); }},
            {"DBE_DISABLE_CONTROLS_AND_HIDE", [] { return O(O::DBE_DISABLE_CONTROLS_AND_HIDE); }},
            {"DBE_DISABLE_CONTROLS_AND_CLEAR", [] { return O(O::DBE_DISABLE_CONTROLS_AND_CLEAR); }},
            {"DBE_DISABLE_NOTHING", [] { return O(O::DBE_DISABLE_NOTHING); }},
            {"CRE_ALLOW_CAPABILITY_REMOVAL", [] { return O(O::CRE_ALLOW_CAPABILITY_REMOVAL); }},
            {"CRE_PREVENT_CAPABILITY_REMOVAL", [] { return O(O::CRE_PREVENT_CAPABILITY_REMOVAL); }},
            {"RB_ALLOW_ROLLBACK", [] { return O(O::RB_ALLOW_ROLLBACK); }},
            {"RB_PREVENT_ROLLBACK", [] { return O(O::RB_PREVENT_ROLLBACK); }},
        };
        bool known = false;
        for (const auto& named : kNamed) {
            if (item == named.name) {
                one = named.make();
                known = true;
                break;
            }
        }
        if (!known && item.rfind("priority ", 0) == 0) {
            const std::string name = Trim(std::string_view(item).substr(9));
            for (const auto& priority : kPriorities) {
                if (name == priority.name) {
                    one = O(priority.value);
                    known = true;
                    break;
                }
            }
        } else if (!known && item.rfind("information-button message ", 0) == 0) {
            const std::string number = Trim(std::string_view(item).substr(27));
            if (!number.empty() && number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos) {
                one = O(static_cast<unsigned int>(std::stoul(number)));
                known = true;
            }
        }
        if (!known)
            Fail(text, "unknown rule option \"" + item + "\"");
        options = options | one;
        start = comma + 1;
    }
    return options;
}

} // namespace RuleSets
