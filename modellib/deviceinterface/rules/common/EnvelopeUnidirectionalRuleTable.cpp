// The rules of DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = `envelope`",
     "-"},
};

} // namespace

const RuleTable kEnvelopeUnidirectional{"DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability", kRows};

} // namespace RuleSets::CommonRules
