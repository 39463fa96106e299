#include "modellib/deviceinterface/rules/framework/RuleNotation.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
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
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"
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

// A name of a rule text as UTF-16 for the dictionaries: an ASCII name (every
// vocabulary name) is widened into the object itself, any other goes through
// UTF-8 as CKString::FromUtf8 reads it.
class WideName {
public:
    explicit WideName(std::string_view name)
    {
        if (name.size() <= std::size(m_buffer) &&
            std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            std::copy(name.begin(), name.end(), m_buffer);
            m_view = std::u16string_view(m_buffer, name.size());
        } else {
            m_text = CKString::FromUtf8(name);
            m_view = m_text.View();
        }
    }
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;

    std::u16string_view View() const noexcept { return m_view; }
    CKString Text() const { return m_text.IsEmpty() ? CKString(m_view) : m_text; }

private:
    char16_t m_buffer[96];
    CKString m_text;
    std::u16string_view m_view;
};

[[noreturn]] void Fail(std::string_view text, const std::string& why)
{
    const CKString message = CKString::FromUtf8(why + " in rule text \"" + std::string(text) + "\"");
    KOVRA_THROW(ExceptionInvalidArgument, u"%s", message.c_str());
}

std::vector<Token> Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    tokens.reserve(16);  // a rule text's usual count, in one allocation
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
        } else if (c == '\xE2' && (text.substr(i, 3) == "\xE2\x88\xAA" || text.substr(i, 3) == "\xE2\x89\xA0" ||
                                    text.substr(i, 3) == "\xE2\x89\xA4" || text.substr(i, 3) == "\xE2\x89\xA5")) {
            // The three-byte symbols (union, not equal, at most, at least)
            // all begin with this byte; no other token does.
            tokens.push_back({TokenKind::Symbol, text.substr(i, 3)});
            i += 3;
        } else if (c == '.' && text.substr(i, 2) == "..") {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 2)});
            i += 2;
        } else if (std::strchr("{}[](),/=<>", c) != nullptr) {
            tokens.push_back({TokenKind::Symbol, text.substr(i, 1)});
            ++i;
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

const ContextSet* FindLocalContextSet(std::string_view name, const NotationEnvironment& environment)
{
    for (const auto& local : environment.localContextSets) {
        if (local.first == name)
            return local.second;
    }
    return nullptr;
}

// The key of ContextSet's named set of that name; -1 for none.
int NamedContextSetKey(std::string_view name)
{
    for (int key = 0; key < ContextSet::kNumberOfNamedSets; ++key) {
        if (name == ContextSet::GetNamedSetName(key))
            return key;
    }
    return -1;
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

// ---------------------------------------------------------------------------
// The parsed form of a rule text: plain data (numbers, names, no engine
// object), immutable once made and shared by every model and thread that
// builds from the same text. The Conditions are built from it on each call
// with the caller's environment, so a row naming a handler or a builder's
// own context set binds to the caller's model, and no two models ever share
// a Condition (their specialisation writes into them).
// ---------------------------------------------------------------------------

// A feature as the text names it.
struct FeaturePattern {
    enum class Kind : uint8_t { Plain, Path, ListedContexts, NamedSets };
    Kind kind = Kind::Plain;
    // Plain, ListedContexts, NamedSets: the one feature; Path: the chain.
    std::vector<tagFeatureEnum> path;
    // ListedContexts: each context path, in order.
    std::vector<std::vector<tagFeatureEnum>> contexts;
    // NamedSets: joined by union, left to right; resolved when built (a
    // builder's own set of the name first, then ContextSet's named set of
    // the key beside it, -1 for none).
    std::vector<std::string> setNames;
    std::vector<int> setKeys;

    tagFeatureEnum Leaf() const { return path.back(); }
};

struct ConditionOptionPattern {
    enum class Kind : uint8_t { UnsupportedFeature, Unspecified, AllValuesUnsupported, SpecialPages, PreferredValue, MixedSize };
    Kind kind;
    int32_t value;
};

struct LengthPattern {
    double value = 0;
    Dimension::UnitsEnum units = Dimension::UNITS_MMS;
};

struct SimplePattern {
    enum class Kind : uint8_t { Compare, Disable, PageSizeType, SizeRange, TrayType };
    Kind kind = Kind::Compare;
    FeaturePattern feature;
    tagComparisonEnum comparison = EQUAL_TO;
    // Compare: the right side (a value set for "{...}"); Disable: the
    // disabled values, if any (a value set).
    std::variant<tagValueEnum, std::vector<tagValueEnum>, RangeOfInteger, int32_t, std::string, bool, FeaturePattern>
        operand;
    // The value set of a vector operand, made once with the reading.
    ValSet valueSet;
    int32_t number = 0;           // page-size type, tray type
    LengthPattern lengths[4];     // size range: process from/to, cross-process from/to
    std::vector<ConditionOptionPattern> options;
};

// The keys stamp of a value dictionary where a reading's absent names
// were last found to read alike (0: none yet). Stamps are unique in the
// process, so one that matches stands for that very dictionary as it is now.
class ReadAlikeMemo {
public:
    ReadAlikeMemo() noexcept = default;
    ReadAlikeMemo(const ReadAlikeMemo&) noexcept {}
    ReadAlikeMemo& operator=(const ReadAlikeMemo&) noexcept
    {
        m_stamp.store(0, std::memory_order_relaxed);
        return *this;
    }
    bool Holds(uint64_t stamp) const noexcept { return m_stamp.load(std::memory_order_relaxed) == stamp; }
    void Note(uint64_t stamp) const noexcept { m_stamp.store(stamp, std::memory_order_relaxed); }

private:
    mutable std::atomic<uint64_t> m_stamp{0};
};

struct ConditionPattern {
    std::string text;                  // for the messages of a build
    std::vector<SimplePattern> terms;  // joined by "and", left to right
    // The parse took a name's absence from a feature's values as its answer
    // (a relation, or a value of every feature such as "unspecified"): a
    // value added at run time could change that answer.
    bool reliesOnAbsentValues = false;
    // Those names, as the reading found them.
    std::vector<AbsentValueName> absentValues;
    ReadAlikeMemo readAlike;
    // Everything resolved to the fixed vocabulary, the same in every
    // thread's dictionaries.
    bool fixedVocabularyOnly = true;
};

bool IsRunTimeFeature(tagFeatureEnum feature)
{
    const int32_t number = static_cast<int32_t>(feature);
    return (number >= kFirstDynamicPublicFeatureEnum && number < kFirstGeneratedPrivateFeatureEnum) ||
           number >= kFirstDynamicPrivateFeatureEnum;
}

class Parser {
public:
    explicit Parser(std::string_view text) : m_tokens(Tokenize(text)) { m_pattern.text = std::string(text); }

    ConditionPattern ParseConjunction()
    {
        m_pattern.terms.push_back(ParseSimple());
        while (IsWord("and")) {
            Next();
            m_pattern.terms.push_back(ParseSimple());
        }
        Expect(TokenKind::End, "end of text");
        for (SimplePattern& term : m_pattern.terms) {
            if (const auto* values = std::get_if<std::vector<tagValueEnum>>(&term.operand)) {
                for (const tagValueEnum value : *values)
                    term.valueSet.Add(ValueId(value));
            }
        }
        return std::move(m_pattern);
    }

private:
    using Options = std::vector<ConditionOptionPattern>;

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
    [[noreturn]] void Fail(const std::string& why) const { RuleSets::Fail(m_pattern.text, why); }
    const Token& Expect(TokenKind kind, const char* what)
    {
        if (Peek().kind != kind)
            Fail(std::string("expected ") + what + " before \"" + std::string(Peek().text) + "\"");
        return Next();
    }
    void ExpectWord(const char* word)
    {
        if (!IsWord(word))
            Fail(std::string("expected \"") + word + "\" before \"" + std::string(Peek().text) + "\"");
        Next();
    }
    void ExpectSymbol(const char* symbol)
    {
        if (!IsSymbol(symbol))
            Fail(std::string("expected \"") + symbol + "\" before \"" + std::string(Peek().text) + "\"");
        Next();
    }

    tagFeatureEnum ResolveFeature(std::string_view name)
    {
        tagFeatureEnum feature;
        try {
            feature = FeatureId::GetFeatureDictionaryInstance()
                          .GetEntryByName(WideName(name).View())
                          .GetFeatureEnum();
        } catch (const KovraException&) {
            Fail("unknown feature `" + std::string(name) + "`");
        }
        if (IsRunTimeFeature(feature))
            m_pattern.fixedVocabularyOnly = false;
        return feature;
    }

    // A value among the values of its owning feature; "unspecified" belongs
    // to every feature.
    const ValueDictionaryEntry* FindValue(tagFeatureEnum owner, std::string_view name)
    {
        const WideName text(name);
        ValueDictionary& values = ValueId::GetValueDictionaryInstance();
        const ValueDictionaryEntry* entry = values.FindEntryByName(owner, text.View());
        if (!entry) {
            m_pattern.reliesOnAbsentValues = true;
            entry = values.FindEntryByName(FEATURE_ANY, text.View());
            m_pattern.absentValues.push_back(
                {owner, text.Text(), entry ? static_cast<int32_t>(entry->GetValueEnum()) : -1});
        }
        if (entry && entry->GetValueEnum() >= kFirstDynamicValueEnum)
            m_pattern.fixedVocabularyOnly = false;
        return entry;
    }

    tagValueEnum ResolveValue(tagFeatureEnum owner, std::string_view name)
    {
        if (const ValueDictionaryEntry* entry = FindValue(owner, name))
            return entry->GetValueEnum();
        Fail("`" + std::string(name) + "` is no value of feature " + std::to_string(owner));
    }

    std::vector<tagFeatureEnum> ParsePath()
    {
        std::vector<tagFeatureEnum> path;
        path.push_back(ResolveFeature(Expect(TokenKind::Name, "a feature").text));
        while (IsSymbol("/")) {
            Next();
            path.push_back(ResolveFeature(Expect(TokenKind::Name, "a feature").text));
        }
        return path;
    }

    FeaturePattern ParseFeature()
    {
        // "path `f`": a context path of that one feature, not the plain feature.
        bool forcePath = false;
        if (IsWord("path")) {
            Next();
            forcePath = true;
        }
        FeaturePattern parsed;
        parsed.path = ParsePath();
        if (IsWord("in") && IsSymbol("{", 1)) {
            // A context set of its own: the listed contexts, in order.
            Next();
            Next();
            if (parsed.path.size() != 1 || forcePath)
                Fail("a path cannot take a context set");
            parsed.kind = FeaturePattern::Kind::ListedContexts;
            for (;;) {
                parsed.contexts.push_back(ParsePath());
                if (IsSymbol(",")) {
                    Next();
                    continue;
                }
                ExpectSymbol("}");
                break;
            }
        } else if (IsWord("in")) {
            if (forcePath)
                Fail("a path cannot take a context set");
            Next();
            parsed.kind = FeaturePattern::Kind::NamedSets;
            parsed.setNames.emplace_back(Expect(TokenKind::Name, "a context set").text);
            // `A` ∪ `B`: the union of two sets, left to right.
            while (IsSymbol("\xE2\x88\xAA")) {
                Next();
                parsed.setNames.emplace_back(Expect(TokenKind::Name, "a context set").text);
            }
            for (const std::string& name : parsed.setNames)
                parsed.setKeys.push_back(NamedContextSetKey(name));
            if (parsed.path.size() != 1)
                Fail("a path cannot take a context set");
        } else if (parsed.path.size() == 1 && !forcePath) {
            parsed.kind = FeaturePattern::Kind::Plain;
        } else {
            parsed.kind = FeaturePattern::Kind::Path;
        }
        return parsed;
    }

    std::vector<tagValueEnum> ParseValueSet(tagFeatureEnum owner)
    {
        ExpectSymbol("{");
        std::vector<tagValueEnum> values;
        for (;;) {
            values.push_back(ResolveValue(owner, Expect(TokenKind::Name, "a value").text));
            if (IsSymbol(",")) {
                Next();
                continue;
            }
            ExpectSymbol("}");
            return values;
        }
    }

    // "[option, option]" after a condition; joined left to right.
    Options ParseConditionOptions(tagFeatureEnum owner)
    {
        using K = ConditionOptionPattern::Kind;
        static const struct {
            const char* name;
            ConditionOptionPattern option;
        } kNamed[] = {
            {"CONDITION_INVALID_IF_FEATURE_UNSUPPORTED",
             {K::UnsupportedFeature, ConditionOptions::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED}},
            {"CONDITION_TRUE_IF_FEATURE_UNSUPPORTED",
             {K::UnsupportedFeature, ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED}},
            {"CONDITION_FALSE_IF_FEATURE_UNSUPPORTED",
             {K::UnsupportedFeature, ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED}},
            {"AND_VALUE_IS_NOT_UNSPECIFIED", {K::Unspecified, ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED}},
            {"OR_VALUE_IS_UNSPECIFIED", {K::Unspecified, ConditionOptions::OR_VALUE_IS_UNSPECIFIED}},
            {"CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED",
             {K::AllValuesUnsupported, ConditionOptions::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED}},
            {"CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED",
             {K::AllValuesUnsupported, ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED}},
            {"CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED",
             {K::AllValuesUnsupported, ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED}},
            {"USE_UNSPECIFIED", {K::SpecialPages, ConditionOptions::USE_UNSPECIFIED}},
            {"USE_JOB_LEVEL_VALUE", {K::SpecialPages, ConditionOptions::USE_JOB_LEVEL_VALUE}},
        };
        Options options;
        if (!IsSymbol("["))
            return options;
        Next();
        for (;;) {
            const Token& word = Expect(TokenKind::Word, "a condition option");
            const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                            [&](const auto& entry) { return word.text == entry.name; });
            if (named != std::end(kNamed)) {
                options.push_back(named->option);
            } else if (word.text == "preferred") {
                ExpectWord("alternate");
                ExpectWord("value");
                options.push_back({K::PreferredValue, ResolveValue(owner, Expect(TokenKind::Name, "a value").text)});
            } else if (word.text == "treatment") {
                ExpectWord("of");
                ExpectWord("mixed-size");
                ExpectWord("value");
                const std::string_view number = Expect(TokenKind::Number, "0 or 1").text;
                if (number != "0" && number != "1")
                    Fail("the mixed-size treatment is 0 or 1");
                options.push_back({K::MixedSize, number == "0" ? ConditionOptions::MIXED_SIZE_VALUE_0
                                                               : ConditionOptions::MIXED_SIZE_VALUE_1});
            } else {
                Fail("unknown condition option \"" + std::string(word.text) + "\"");
            }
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
            Fail("expected a whole number, not " + text);
        if (text.size() > 9)
            Fail("number out of range");
        return static_cast<int32_t>(std::stol(text));
    }

    // "(words)" after a page-size type.
    void SkipRemark()
    {
        if (!IsSymbol("("))
            return;
        while (!IsSymbol(")")) {
            if (Peek().kind == TokenKind::End)
                Fail("unterminated remark");
            Next();
        }
        Next();
    }

    SimplePattern PageSizeType(FeaturePattern feature, tagComparisonEnum comparison)
    {
        ExpectWord("page-size");
        ExpectWord("type");
        SimplePattern simple;
        simple.kind = SimplePattern::Kind::PageSizeType;
        simple.number = ParseNumber();
        if (simple.number < 25001 || simple.number > 25012)
            Fail("unknown page-size type " + std::to_string(simple.number));
        SkipRemark();
        simple.options = ParseConditionOptions(feature.Leaf());
        simple.feature = std::move(feature);
        simple.comparison = comparison;
        return simple;
    }

    // "182 mm", "139.7 mm", "1397 tenths of a mm" or "32004 hundredths of a mm".
    LengthPattern ParseLength()
    {
        const std::string number(Expect(TokenKind::Number, "a length").text);
        if (number.size() > 12)
            Fail("length out of range");
        LengthPattern length;
        length.value = std::stod(number);
        if (IsWord("tenths") || IsWord("hundredths")) {
            const bool tenths = Next().text == "tenths";
            ExpectWord("of");
            ExpectWord("a");
            ExpectWord("mm");
            length.units = tenths ? Dimension::UNITS_10THS_OF_MMS : Dimension::UNITS_100THS_OF_MMS;
            return length;
        }
        ExpectWord("mm");
        length.units = Dimension::UNITS_MMS;
        return length;
    }

    // "size of `f` ≠ range (process a to b, cross-process c to d) [options]"
    SimplePattern ParseSizeRange()
    {
        ExpectWord("of");
        SimplePattern simple;
        simple.kind = SimplePattern::Kind::SizeRange;
        simple.feature = ParseFeature();
        if (IsSymbol("\xE2\x89\xA0"))
            simple.comparison = NOT_EQUAL_TO;
        else if (!IsSymbol("="))
            Fail("a size range takes = or \xE2\x89\xA0");
        Next();
        ExpectWord("range");
        ExpectSymbol("(");
        ExpectWord("process");
        simple.lengths[0] = ParseLength();
        ExpectWord("to");
        simple.lengths[1] = ParseLength();
        ExpectSymbol(",");
        ExpectWord("cross-process");
        simple.lengths[2] = ParseLength();
        ExpectWord("to");
        simple.lengths[3] = ParseLength();
        ExpectSymbol(")");
        simple.options = ParseConditionOptions(simple.feature.Leaf());
        return simple;
    }

    SimplePattern TrayTypeOf(FeaturePattern feature, tagComparisonEnum comparison)
    {
        ExpectWord("tray");
        ExpectWord("type");
        SimplePattern simple;
        simple.kind = SimplePattern::Kind::TrayType;
        simple.number = ParseNumber();
        simple.options = ParseConditionOptions(feature.Leaf());
        simple.feature = std::move(feature);
        simple.comparison = comparison;
        return simple;
    }

    SimplePattern ParseSimple()
    {
        if (IsWord("size") && IsWord("of", 1)) {
            Next();
            return ParseSizeRange();
        }
        if (IsWord("disable")) {
            Next();
            SimplePattern simple;
            simple.kind = SimplePattern::Kind::Disable;
            simple.feature = ParseFeature();
            if (IsWord("values")) {
                Next();
                simple.operand = ParseValueSet(simple.feature.Leaf());
            } else {
                simple.operand = std::vector<tagValueEnum>();
            }
            return simple;
        }
        FeaturePattern feature = ParseFeature();
        if (IsWord("is")) {
            Next();
            ExpectWord("unsupported");
            SimplePattern simple;
            simple.feature = std::move(feature);
            simple.operand = static_cast<tagValueEnum>(kUnsupportedMarkerValue);
            simple.options.push_back({ConditionOptionPattern::Kind::UnsupportedFeature,
                                      ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED});
            return simple;
        }
        if (IsWord("has")) {
            Next();
            if (IsWord("tray"))
                return TrayTypeOf(std::move(feature), EQUAL_TO);
            return PageSizeType(std::move(feature), EQUAL_TO);
        }
        tagComparisonEnum comparison;
        if (IsWord("does") && IsWord("not", 1)) {
            Next();
            Next();
            if (IsWord("have")) {
                Next();
                if (IsWord("tray"))
                    return TrayTypeOf(std::move(feature), NOT_EQUAL_TO);
                return PageSizeType(std::move(feature), NOT_EQUAL_TO);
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
                Fail("unknown comparison \"" + std::string(symbol.text) + "\"");
        }
        SimplePattern simple;
        simple.feature = std::move(feature);
        simple.comparison = comparison;
        ParseOperand(simple);
        return simple;
    }

    void ParseOperand(SimplePattern& simple)
    {
        const tagFeatureEnum leaf = simple.feature.Leaf();
        if (IsSymbol("{")) {
            simple.operand = ParseValueSet(leaf);
        } else if (Peek().kind == TokenKind::Number && IsSymbol("..", 1)) {
            const int32_t lower = ParseNumber();
            Next();
            const int32_t upper = ParseNumber();
            if (upper < lower)
                Fail("an integer range runs from its lower bound to its upper bound");
            simple.operand = RangeOfInteger(lower, upper);
        } else if (Peek().kind == TokenKind::Number) {
            simple.operand = ParseNumber();
        } else if (Peek().kind == TokenKind::Text) {
            simple.operand = std::string(Next().text);
        } else if (IsWord("true") || IsWord("false")) {
            simple.operand = Next().text == "true";
        } else if (IsWord("inverse")) {
            Next();
            ExpectWord("of");
            if (simple.comparison != EQUAL_TO && simple.comparison != NOT_EQUAL_TO)
                Fail("inverse of takes = or \xE2\x89\xA0");
            simple.comparison = simple.comparison == EQUAL_TO ? EQUAL_TO_INVERSE_OF : NOT_EQUAL_TO_INVERSE_OF;
            simple.operand = ParseFeature();
        } else if (IsWord("path")) {
            simple.operand = ParseFeature();
        } else {
            const Token& name = Peek();
            if (name.kind != TokenKind::Name)
                Fail("expected a value or a feature before \"" + std::string(name.text) + "\"");
            // A value of the compared feature, else a second feature (a relation).
            const bool relation = IsSymbol("/", 1) || IsWord("in", 1) || !FindValue(leaf, name.text);
            if (relation)
                simple.operand = ParseFeature();
            else
                simple.operand = ResolveValue(leaf, Next().text);
        }
        simple.options = ParseConditionOptions(leaf);
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    ConditionPattern m_pattern;
};

// Builds fresh Conditions from a parsed text with one caller's environment.
class Builder {
public:
    Builder(const ConditionPattern& pattern, const NotationEnvironment& environment)
        : m_pattern(pattern), m_environment(environment)
    {
    }

    Condition Build() const
    {
        Condition condition = BuildSimple(m_pattern.terms.front());
        for (size_t i = 1; i < m_pattern.terms.size(); ++i)
            condition = condition | BuildSimple(m_pattern.terms[i]);
        return condition;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const { RuleSets::Fail(m_pattern.text, why); }

    static FeatureIdWithContext Chain(const std::vector<tagFeatureEnum>& path)
    {
        FeatureIdWithContext chain{FeatureId(path.front())};
        for (size_t i = 1; i < path.size(); ++i)
            chain.PushFeature(FeatureId(path[i]));
        return chain;
    }

    // The set named `index`th in the feature's list.
    const ContextSet& NamedSet(const FeaturePattern& feature, size_t index) const
    {
        if (const ContextSet* local = FindLocalContextSet(feature.setNames[index], m_environment))
            return *local;
        if (feature.setKeys[index] < 0)
            Fail("unknown context set `" + feature.setNames[index] + "`");
        return ContextSet::GetNamedSet(feature.setKeys[index]);
    }

    // The contexts of every plain feature this thread builds: the job level
    // alone, in one set (a condition never changes its feature's contexts,
    // and the feature's copies share them as well).
    static const SharedPtr<ContextSet>& JobLevelContexts()
    {
        thread_local const SharedPtr<ContextSet> contexts = [] {
            SharedPtr<ContextSet> set(new ContextSet());
            set->Add(FeatureIdWithContext(FeatureId(FEATURE_JOB_LEVEL)));
            return set;
        }();
        return contexts;
    }

    // The feature of a path: the chain's last feature in the chain's own
    // context; made once per path and thread and copied for each condition
    // (the copies share its contexts, as for the plain features above).
    static ConstrainableFeature PathFeature(const std::vector<tagFeatureEnum>& path)
    {
        constexpr size_t kMaxPaths = 4096;
        thread_local std::map<std::vector<tagFeatureEnum>, ConstrainableFeature> features;
        if (const auto found = features.find(path); found != features.end())
            return found->second;
        ConstrainableFeature feature(Chain(path));
        if (features.size() < kMaxPaths)
            features.emplace(path, feature);
        return feature;
    }

    // The same for the features in one of ContextSet's named sets: a copy of
    // the set per thread, shared by its features.
    static const SharedPtr<ContextSet>& NamedContexts(int key)
    {
        thread_local std::array<SharedPtr<ContextSet>, ContextSet::kNumberOfNamedSets> sets;
        SharedPtr<ContextSet>& set = sets.at(static_cast<size_t>(key));
        if (!set)
            set = SharedPtr<ContextSet>(new ContextSet(ContextSet::GetNamedSet(key)));
        return set;
    }

    ConstrainableFeature BuildFeature(const FeaturePattern& feature) const
    {
        switch (feature.kind) {
        case FeaturePattern::Kind::Plain:
            return ConstrainableFeature(FeatureId(feature.Leaf()), JobLevelContexts(), SET_INCLUDE);
        case FeaturePattern::Kind::Path:
            return PathFeature(feature.path);
        case FeaturePattern::Kind::ListedContexts: {
            ContextSet contexts;
            for (const auto& path : feature.contexts)
                contexts.Add(Chain(path));
            return ConstrainableFeature(FeatureId(feature.Leaf()), contexts, SET_INCLUDE);
        }
        case FeaturePattern::Kind::NamedSets: {
            if (feature.setNames.size() == 1 &&
                !FindLocalContextSet(feature.setNames.front(), m_environment) && feature.setKeys.front() >= 0)
                return ConstrainableFeature(FeatureId(feature.Leaf()), NamedContexts(feature.setKeys.front()),
                                            SET_INCLUDE);
            ContextSet set = NamedSet(feature, 0);
            for (size_t i = 1; i < feature.setNames.size(); ++i)
                set = set | NamedSet(feature, i);
            return ConstrainableFeature(FeatureId(feature.Leaf()), set, SET_INCLUDE);
        }
        }
        Fail("unknown feature form");
    }

    static ConditionOptions BuildOptions(const std::vector<ConditionOptionPattern>& items)
    {
        using K = ConditionOptionPattern::Kind;
        ConditionOptions options;
        for (const ConditionOptionPattern& item : items) {
            ConditionOptions one;
            switch (item.kind) {
            case K::UnsupportedFeature:
                one = ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnsupportedFeatureEnum>(item.value));
                break;
            case K::Unspecified:
                one = ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnspecifiedEnum>(item.value));
                break;
            case K::AllValuesUnsupported:
                one = ConditionOptions(
                    static_cast<ConditionOptions::TreatmentIfOnlyInvolvesUnsupportedValuesEnum>(item.value));
                break;
            case K::SpecialPages:
                one = ConditionOptions(
                    static_cast<ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum>(item.value));
                break;
            case K::PreferredValue:
                one = ConditionOptions(static_cast<tagValueEnum>(item.value));
                break;
            case K::MixedSize:
                one = ConditionOptions(static_cast<ConditionOptions::TreatmentOfMixedSizeValueEnum>(item.value));
                break;
            }
            options = options | one;
        }
        return options;
    }

    static Dimension Length(const LengthPattern& length) { return Dimension(length.value, length.units); }

    Condition BuildSimple(const SimplePattern& simple) const
    {
        const ConstrainableFeature feature = BuildFeature(simple.feature);
        switch (simple.kind) {
        case SimplePattern::Kind::Disable: {
            const DisableCondition condition(feature, SET_INCLUDE, simple.valueSet);
            return Condition(static_cast<const IConditionMkII&>(condition));
        }
        case SimplePattern::Kind::PageSizeType: {
            if (!m_environment.mediaSizeTypeHandler)
                Fail("a page-size type condition needs the media-size-type handler");
            const MediaSizeTypeCondition condition(feature, simple.comparison,
                                                   static_cast<PageSizeTypeEnum>(simple.number),
                                                   *m_environment.mediaSizeTypeHandler, BuildOptions(simple.options));
            return Condition(static_cast<const IConditionMkII&>(condition));
        }
        case SimplePattern::Kind::SizeRange: {
            if (!m_environment.mediaSizeRangeHandler)
                Fail("a size-range condition needs the media-size-range handler");
            const MediaSizeRangeCondition condition(feature, simple.comparison, Length(simple.lengths[0]),
                                                    Length(simple.lengths[1]), Length(simple.lengths[2]),
                                                    Length(simple.lengths[3]), *m_environment.mediaSizeRangeHandler,
                                                    BuildOptions(simple.options));
            return Condition(static_cast<const IConditionMkII&>(condition));
        }
        case SimplePattern::Kind::TrayType: {
            if (!m_environment.trayMediaTypeHandler)
                Fail("a tray-type condition needs the tray-media-type handler");
            const TrayTypeCondition condition(feature, simple.comparison, static_cast<tagValueEnum>(simple.number),
                                              *m_environment.trayMediaTypeHandler, BuildOptions(simple.options));
            return Condition(static_cast<const IConditionMkII&>(condition));
        }
        case SimplePattern::Kind::Compare:
            break;
        }
        const ConditionOptions options = BuildOptions(simple.options);
        return std::visit(
            [&](const auto& operand) -> Condition {
                using T = std::decay_t<decltype(operand)>;
                if constexpr (std::is_same_v<T, std::vector<tagValueEnum>>)
                    return Condition(feature, simple.comparison, simple.valueSet, options);
                else if constexpr (std::is_same_v<T, std::string>)
                    return Condition(feature, simple.comparison, CKString::FromUtf8(operand), options);
                else if constexpr (std::is_same_v<T, FeaturePattern>)
                    return Condition(feature, simple.comparison, BuildFeature(operand), options);
                else
                    return Condition(feature, simple.comparison, operand, options);
            },
            simple.operand);
    }

    const ConditionPattern& m_pattern;
    const NotationEnvironment& m_environment;
};

// Parsed texts by their text, for every thread. Bounded: a caller that
// makes up texts at run time past the bound parses each time.
template <class Parsed>
class ParsedTextCache {
public:
    std::shared_ptr<const Parsed> Find(std::string_view text) const
    {
        // A text the thread found here before (a row of a rule table, met
        // again by the next builder or model) is known by its address: it is
        // neither hashed nor looked up under the lock again, only compared
        // with the kept text.
        Memo& memo = ThreadMemo();
        if (const Remembered* known = memo.Find(text.data(), this)) {
            if (known->text->size() == text.size() && std::memcmp(known->text->data(), text.data(), text.size()) == 0)
                return known->parsed;
        }
        std::shared_lock lock(m_mutex);
        const auto found = m_entries.find(text);
        if (found == m_entries.end())
            return nullptr;
        memo.Put(Remembered{text.data(), this, &found->first, found->second});
        return found->second;
    }

    void Keep(std::string_view text, std::shared_ptr<const Parsed> parsed)
    {
        std::unique_lock lock(m_mutex);
        if (m_entries.size() < kMaxEntries)
            m_entries.emplace(std::string(text), std::move(parsed));
    }

    size_t Size() const
    {
        std::shared_lock lock(m_mutex);
        return m_entries.size();
    }

private:
    static constexpr size_t kMaxEntries = 32768;
    // A kept entry as a thread found it (the kept text stays put: entries
    // are never dropped).
    struct Remembered {
        const char* address = nullptr;  // of the text as the thread met it
        const ParsedTextCache* cache = nullptr;
        const std::string* text = nullptr;
        std::shared_ptr<const Parsed> parsed;
    };
    // By the address and the cache (open addressing, never more than half
    // full; a text met again at the same address replaces what it found
    // there before).
    class Memo {
    public:
        const Remembered* Find(const char* address, const ParsedTextCache* cache) const noexcept
        {
            if (m_slots.empty())
                return nullptr;
            const size_t mask = m_slots.size() - 1;
            for (size_t slot = SlotOf(address, cache, mask);; slot = (slot + 1) & mask) {
                const Remembered& known = m_slots[slot];
                if (!known.address)
                    return nullptr;
                if (known.address == address && known.cache == cache)
                    return &known;
            }
        }
        void Put(Remembered remembered)
        {
            if (m_slots.empty())
                m_slots.resize(1024);
            if (Remembered* known = const_cast<Remembered*>(Find(remembered.address, remembered.cache))) {
                *known = std::move(remembered);
                return;
            }
            if (m_used >= kMaxEntries)
                return;
            if ((m_used + 1) * 2 > m_slots.size()) {
                std::vector<Remembered> old(m_slots.size() * 2);
                old.swap(m_slots);
                for (Remembered& known : old) {
                    if (known.address)
                        Place(std::move(known));
                }
            }
            Place(std::move(remembered));
            ++m_used;
        }

    private:
        static size_t SlotOf(const char* address, const ParsedTextCache* cache, size_t mask) noexcept
        {
            const uint64_t key = reinterpret_cast<uintptr_t>(address) ^ (reinterpret_cast<uintptr_t>(cache) << 1);
            return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        }
        void Place(Remembered remembered) noexcept
        {
            const size_t mask = m_slots.size() - 1;
            size_t slot = SlotOf(remembered.address, remembered.cache, mask);
            while (m_slots[slot].address)
                slot = (slot + 1) & mask;
            m_slots[slot] = std::move(remembered);
        }

        std::vector<Remembered> m_slots;
        size_t m_used = 0;
    };
    static Memo& ThreadMemo()
    {
        thread_local Memo memo;
        return memo;
    }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const Parsed>, Hash, std::equal_to<>> m_entries;
};

ParsedTextCache<ConditionPattern>& ConditionCache()
{
    static ParsedTextCache<ConditionPattern> cache;
    return cache;
}

// AbsentValueNamesReadAlike for the reading, answered from its memo while
// the thread's value dictionary has not changed since it last held.
bool NamesReadAlike(const ConditionPattern& parsed)
{
    if (parsed.absentValues.empty())
        return true;
    const uint64_t stamp = ThreadValueDictionaryStamp();
    if (parsed.readAlike.Holds(stamp))
        return true;
    if (!AbsentValueNamesReadAlike(parsed.absentValues))
        return false;
    parsed.readAlike.Note(stamp);
    return true;
}

// The parsed form of a text, from the cache where it may be shared.
std::shared_ptr<const ConditionPattern> ParsedCondition(std::string_view text)
{
    ParsedTextCache<ConditionPattern>& cache = ConditionCache();
    if (std::shared_ptr<const ConditionPattern> cached = cache.Find(text)) {
        if (!cached->reliesOnAbsentValues || NamesReadAlike(*cached))
            return cached;
    }
    auto parsed = std::make_shared<const ConditionPattern>(Parser(text).ParseConjunction());
    // A reading that took names' absence as its answer is kept as well: what
    // it found resolved to the fixed vocabulary (the same in every thread),
    // and the absences it took are asked again of each reader's dictionaries
    // above before the reading serves there.
    if (parsed->fixedVocabularyOnly)
        cache.Keep(text, parsed);
    return parsed;
}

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

// This thread's dictionaries hold the fixed vocabulary only: nothing added
// at run time could answer a name differently from the thread that parsed.
bool ThreadHasFixedVocabularyOnly()
{
    return ValueId::GetValueDictionaryInstance().GetNumberOfEntries() == kValueTableRowCount &&
           FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries() == FeatureTableIds::kFeatureTableRowCount;
}

uint64_t ThreadValueDictionaryStamp()
{
    return ValueId::GetValueDictionaryInstance().GetKeysStamp();
}

bool AbsentValueNamesReadAlike(const std::vector<AbsentValueName>& names)
{
    if (names.empty() || ThreadHasFixedVocabularyOnly())
        return true;
    ValueDictionary& values = ValueId::GetValueDictionaryInstance();
    for (const AbsentValueName& name : names) {
        if (values.FindEntryByName(name.owner, name.name.View()))
            return false;
        const ValueDictionaryEntry* any = values.FindEntryByName(FEATURE_ANY, name.name.View());
        if ((any ? static_cast<int32_t>(any->GetValueEnum()) : -1) != name.fallback)
            return false;
    }
    return true;
}

namespace {

// What a reading depends on; `parsed` comes from ParsedCondition on this
// thread, which gives a reading only while its absent names still read as
// they did (a fresh parse reads them so by its making), so that need not be
// asked again here.
RuleTextDependence DependenceOf(const ConditionPattern& parsed)
{
    RuleTextDependence dependence;
    dependence.absentValues = parsed.absentValues;
    dependence.shareable = parsed.fixedVocabularyOnly;
    for (const SimplePattern& term : parsed.terms) {
        if (term.kind != SimplePattern::Kind::Compare && term.kind != SimplePattern::Kind::Disable)
            dependence.shareable = false;  // bound to one model's handler
        const FeaturePattern* operand = std::get_if<FeaturePattern>(&term.operand);
        if (term.feature.kind == FeaturePattern::Kind::NamedSets ||
            (operand && operand->kind == FeaturePattern::Kind::NamedSets))
            dependence.namesContextSets = true;
    }
    return dependence;
}

} // namespace

RuleTextDependence DescribeRuleText(std::string_view text)
{
    return DependenceOf(*ParsedCondition(text));
}

Condition ParseRuleCondition(std::string_view text, const NotationEnvironment& environment)
{
    const std::shared_ptr<const ConditionPattern> parsed = ParsedCondition(text);
    return Builder(*parsed, environment).Build();
}

RuleText::RuleText(std::string_view text) : m_parsed(ParsedCondition(text))
{
}

Condition RuleText::Build(const NotationEnvironment& environment) const
{
    return Builder(*static_cast<const ConditionPattern*>(m_parsed.get()), environment).Build();
}

RuleTextDependence RuleText::Describe() const
{
    return DependenceOf(*static_cast<const ConditionPattern*>(m_parsed.get()));
}

std::optional<RuleText> RuleText::IfKept(std::string_view text)
{
    std::shared_ptr<const ConditionPattern> cached = ConditionCache().Find(text);
    if (!cached || (cached->reliesOnAbsentValues && !NamesReadAlike(*cached)))
        return std::nullopt;
    return RuleText(std::shared_ptr<const void>(std::move(cached)));
}

bool RuleText::Shareable() const
{
    const auto& parsed = *static_cast<const ConditionPattern*>(m_parsed.get());
    if (!parsed.fixedVocabularyOnly)
        return false;
    for (const SimplePattern& term : parsed.terms) {
        if (term.kind != SimplePattern::Kind::Compare && term.kind != SimplePattern::Kind::Disable)
            return false;
    }
    return true;
}

bool RuleText::NamesContextSets() const
{
    for (const SimplePattern& term : static_cast<const ConditionPattern*>(m_parsed.get())->terms) {
        const FeaturePattern* operand = std::get_if<FeaturePattern>(&term.operand);
        if (term.feature.kind == FeaturePattern::Kind::NamedSets ||
            (operand && operand->kind == FeaturePattern::Kind::NamedSets))
            return true;
    }
    return false;
}

const std::vector<AbsentValueName>& RuleText::AbsentValues() const
{
    return static_cast<const ConditionPattern*>(m_parsed.get())->absentValues;
}

bool RuleText::ReadsAlikeHere(const std::shared_ptr<const void>& reading)
{
    return !reading || NamesReadAlike(*static_cast<const ConditionPattern*>(reading.get()));
}

size_t CachedRuleTextCount()
{
    return ConditionCache().Size();
}

namespace {

using O = ConstraintMkIIOptions;

const struct {
    const char* name;
    O (*make)();
} kNamedRuleOptions[] = {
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

// One rule option as read: a named option (its row above), a priority or
// an information-button message.
struct RuleOptionStep {
    enum Kind : uint8_t { Named, Priority, InfoMessage } kind;
    uint32_t value;
};
using RuleOptionSteps = std::vector<RuleOptionStep>;

RuleOptionSteps ReadRuleOptions(std::string_view text)
{
    RuleOptionSteps steps;
    std::string all = Trim(text);
    // The option names may stand in backticks, as the rule tables write them.
    std::erase(all, '`');
    all = Trim(all);
    if (all.empty() || all == "-")
        return steps;
    size_t start = 0;
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string item = Trim(std::string_view(all).substr(start, comma - start));
        bool known = false;
        for (size_t i = 0; i < std::size(kNamedRuleOptions); ++i) {
            if (item == kNamedRuleOptions[i].name) {
                steps.push_back({RuleOptionStep::Named, static_cast<uint32_t>(i)});
                known = true;
                break;
            }
        }
        if (!known && item.rfind("priority ", 0) == 0) {
            const std::string name = Trim(std::string_view(item).substr(9));
            for (const auto& priority : kPriorities) {
                if (name == priority.name) {
                    steps.push_back({RuleOptionStep::Priority, static_cast<uint32_t>(priority.value)});
                    known = true;
                    break;
                }
            }
        } else if (!known && item.rfind("information-button message ", 0) == 0) {
            const std::string number = Trim(std::string_view(item).substr(27));
            if (!number.empty() && number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos) {
                steps.push_back({RuleOptionStep::InfoMessage, static_cast<uint32_t>(std::stoul(number))});
                known = true;
            }
        }
        if (!known)
            Fail(text, "unknown rule option \"" + item + "\"");
        start = comma + 1;
    }
    return steps;
}

ParsedTextCache<RuleOptionSteps>& RuleOptionsCache()
{
    static ParsedTextCache<RuleOptionSteps> cache;
    return cache;
}

} // namespace

namespace {

// The options of one reading of rule options.
ConstraintMkIIOptions MakeRuleOptions(const RuleOptionSteps& steps)
{
    ConstraintMkIIOptions options;
    for (const RuleOptionStep& step : steps) {
        switch (step.kind) {
        case RuleOptionStep::Named:
            options = options | kNamedRuleOptions[step.value].make();
            break;
        case RuleOptionStep::Priority:
            options = options | O(static_cast<ObserverPriorityEnum>(step.value));
            break;
        case RuleOptionStep::InfoMessage:
            options = options | O(static_cast<unsigned int>(step.value));
            break;
        }
    }
    return options;
}

// The options of the text's reading as this thread made them: made once per
// reading and thread (each holds the reading it was made of, so no other
// reading takes its address while it is kept); the defaults for "-" or an
// empty text. Null past the bound of kept readings (the caller makes its
// own then).
const SharedPtr<ConstraintMkIIOptions>* MadeRuleOptions(std::string_view text)
{
    if (text.empty() || text == "-") {
        thread_local const SharedPtr<ConstraintMkIIOptions> defaults(new ConstraintMkIIOptions());
        return &defaults;
    }
    // Rule options name no feature or value: one reading serves every thread.
    std::shared_ptr<const RuleOptionSteps> steps = RuleOptionsCache().Find(text);
    if (!steps) {
        steps = std::make_shared<const RuleOptionSteps>(ReadRuleOptions(text));
        RuleOptionsCache().Keep(text, steps);
    }
    struct Made {
        std::shared_ptr<const RuleOptionSteps> steps;
        SharedPtr<ConstraintMkIIOptions> options;
    };
    constexpr size_t kKeptReadings = 4096;
    thread_local std::unordered_map<const RuleOptionSteps*, Made> made;
    if (const auto found = made.find(steps.get()); found != made.end())
        return &found->second.options;
    if (made.size() >= kKeptReadings)
        return nullptr;
    SharedPtr<ConstraintMkIIOptions> options(new ConstraintMkIIOptions(MakeRuleOptions(*steps)));
    const RuleOptionSteps* key = steps.get();
    return &made.emplace(key, Made{std::move(steps), std::move(options)}).first->second.options;
}

} // namespace

ConstraintMkIIOptions ParseRuleOptions(std::string_view text)
{
    // The defaults as most rows write them read as no step at all.
    if (text.empty() || text == "-")
        return ConstraintMkIIOptions();
    if (const SharedPtr<ConstraintMkIIOptions>* made = MadeRuleOptions(text))
        return **made;
    const std::shared_ptr<const RuleOptionSteps> steps = RuleOptionsCache().Find(text);
    return MakeRuleOptions(steps ? *steps : ReadRuleOptions(text));
}

SharedPtr<ConstraintMkIIOptions> ParseSharedRuleOptions(std::string_view text)
{
    // The options of the text this thread asked for last, by its address
    // and its text (rows of one table name few options, one after another).
    struct Last {
        const char* address = nullptr;
        std::string text;
        const SharedPtr<ConstraintMkIIOptions>* options = nullptr;
    };
    thread_local Last last;
    if (last.options && last.address == text.data() && last.text == text)
        return *last.options;
    const SharedPtr<ConstraintMkIIOptions>* made = MadeRuleOptions(text);
    if (!made)
        return SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions(ParseRuleOptions(text)));
    last.address = text.data();
    last.text.assign(text);
    last.options = made;
    return *made;
}

} // namespace RuleSets
