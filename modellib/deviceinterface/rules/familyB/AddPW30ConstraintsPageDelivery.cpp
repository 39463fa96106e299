// Family B (kdrv-wintrell): page delivery of PS20 and PW30 for small sizes, feed orientation and
// heavy media.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// The three rows demand the same value, so media that matches more than one of them cannot get
// conflicting demands. Row 2 needs both its conditions: `iso-a5` with `long-edge-first` must be
// delivered `reverse-order-face-up`, while `iso-a5` in another feed orientation is left free,
// unless its media type, such as `labels`, brings in row 3.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, "
        "`na-postcard`, `na-5x7`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `iso-b5`}"
        " and `feed-orientation` = `long-edge-first`",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {3, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `cardstock`, "
        "`cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, "
        "`cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, "
        "`cardstock-glossy`, `cardstock-glossy-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW30ConstraintsPageDeliveryRules{"DeviceInterface::AddPW30ConstraintsPageDelivery", kRows};

void DeviceInterface::AddPW30ConstraintsPageDelivery(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW30ConstraintsPageDeliveryRules, RuleSets::RuleFrame::kNoOwnContext);
    // Sizes and types are matched by name and the feed orientation by value, so the frame needs no
    // size handler before the rows are added.
    frame.Rules(1, 3);
}
