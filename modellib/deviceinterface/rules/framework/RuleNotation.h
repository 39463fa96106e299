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

#include <string_view>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"

class MediaSizeTypeConditionHandler;

namespace RuleSets {

// What a condition may need besides its text.
struct NotationEnvironment {
    // Needed only by page-size type conditions; a row that has one throws
    // while this is null.
    MediaSizeTypeConditionHandler* mediaSizeTypeHandler = nullptr;
};

Condition ParseRuleCondition(std::string_view text, const NotationEnvironment& environment);
// "-" (or empty) for the default options.
ConstraintMkIIOptions ParseRuleOptions(std::string_view text);

} // namespace RuleSets
