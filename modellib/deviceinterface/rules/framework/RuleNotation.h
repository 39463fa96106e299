#pragma once
// The rule notation: how the device interface's rule sets write their rules.
//
// A rule set is a table of rows, one per rule, each with the rule's number in
// its set, its When (the trigger), its Then (the target) and its rule
// options, written as the rule tables of the rule sets are written:
//
//     { 3, "`kdrv-send-kovra-job-ticket` = `Off`",
//          "disable `kdrv-job-type`",
//          "DBE_DISABLE_CONTROLS_AND_CLEAR, information-button message 3387" }
//
// ParseRuleCondition turns a When or Then into the engine's Condition and
// ParseRuleOptions turns the options into ConstraintMkIIOptions. Features
// are named by their vocabulary names; a value is looked up among the values
// of the feature it is compared with (value names repeat across features),
// never globally. A name that does not resolve, or text the notation does
// not know, throws ExceptionInvalidArgument naming the text. The notation
// is described in full in docs/rule-sets.md.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class ContextSet;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class TrayMediaTypeHandler;

namespace RuleSets {

// What a condition may need besides its text.
struct NotationEnvironment {
    // Needed only by page-size type conditions; a row that has one throws
    // while this is null.
    MediaSizeTypeConditionHandler* mediaSizeTypeHandler = nullptr;
    // The same for size-range and tray-type conditions.
    MediaSizeRangeConditionHandler* mediaSizeRangeHandler = nullptr;
    TrayMediaTypeHandler* trayMediaTypeHandler = nullptr;
    // Context sets a builder makes for itself, by the name the rows give
    // them (looked up before the named sets of ContextSet); not owned.
    std::vector<std::pair<std::string, const ContextSet*>> localContextSets;
};

// A text is parsed once per process into plain data, kept by its text and
// shared by every thread; each call builds fresh Conditions from it with the
// caller's environment, so no two callers share a Condition. Texts that
// resolve to a feature or value added at run time are parsed on every call;
// a kept reading that took a name's absence from a feature's values as its
// answer serves a thread only while that thread's dictionaries answer so.
Condition ParseRuleCondition(std::string_view text, const NotationEnvironment& environment);
// How many texts are kept parsed (for tests and benches).
size_t CachedRuleTextCount();
// A value name a reading looked for among its feature's values and did not
// find there; it then took the value of that name that every feature has
// (`fallback`, -1 for none). A value added at run time may change either.
struct AbsentValueName {
    DataModelIds::tagFeatureEnum owner;
    CKString name;
    int32_t fallback;
};
// Whether this thread's dictionaries answer each name as the reading found it.
bool AbsentValueNamesReadAlike(const std::vector<AbsentValueName>& names);
// The keys stamp of this thread's value dictionary (ValueDictionary::
// GetKeysStamp): an answer of AbsentValueNamesReadAlike holds while it
// stays the same.
uint64_t ThreadValueDictionaryStamp();
// Whether this thread's dictionaries hold the fixed vocabulary only.
bool ThreadHasFixedVocabularyOnly();

// What Conditions built from a text depend on besides the text, for a
// caller that keeps them to copy for later models of this thread
// (RulePatternCache.h).
struct RuleTextDependence {
    // Resolved to the fixed vocabulary and naming no handler: the same
    // Conditions for every caller of this thread, within the two terms below.
    bool shareable = false;
    // Names context sets by name: a builder's own set may take that name.
    bool namesContextSets = false;
    // The names whose absence the reading took as its answer: it holds while
    // AbsentValueNamesReadAlike says so.
    std::vector<AbsentValueName> absentValues;
};
RuleTextDependence DescribeRuleText(std::string_view text);

// One reading of a text, for a caller that builds from it and then asks
// what it depends on: the shared reading is looked up once. Throws as
// ParseRuleCondition does.
class RuleText {
public:
    explicit RuleText(std::string_view text);
    // The kept reading of the text, when one is kept and serves this thread;
    // nothing otherwise. Reads nothing and never throws.
    static std::optional<RuleText> IfKept(std::string_view text);
    Condition Build(const NotationEnvironment& environment) const;
    // As the reading stood when the text was read (the thread's dictionaries
    // are not asked again).
    RuleTextDependence Describe() const;
    // Describe().shareable and Describe().namesContextSets, without the rest.
    bool Shareable() const;
    bool NamesContextSets() const;
    // Describe().absentValues, as the reading holds them.
    const std::vector<AbsentValueName>& AbsentValues() const;
    // Whether a reading (Reading() of a RuleText) still reads alike on this
    // thread: AbsentValueNamesReadAlike of its absent names, remembered with
    // the reading while the thread's value dictionary stays as it was.
    static bool ReadsAlikeHere(const std::shared_ptr<const void>& reading);
    // The reading itself: two RuleTexts with the same reading build the same
    // Conditions for every environment where they are shareable.
    const std::shared_ptr<const void>& Reading() const noexcept { return m_parsed; }

private:
    explicit RuleText(std::shared_ptr<const void> parsed) noexcept : m_parsed(std::move(parsed)) {}
    std::shared_ptr<const void> m_parsed;  // the reading (RuleNotation.cpp)
};
// "-" (or empty) for the default options.
ConstraintMkIIOptions ParseRuleOptions(std::string_view text);
// The same options as one object per reading and thread, for definitions
// that only read them (rule patterns, which are never handed to an engine:
// each hand-over copies its pattern's options). Never change the object.
SharedPtr<ConstraintMkIIOptions> ParseSharedRuleOptions(std::string_view text);

} // namespace RuleSets
