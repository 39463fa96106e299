// The rules of DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

// The rows cannot all be in force together: for an envelope size, row 4 demands unspecified and
// row 6 demands envelope, and no single media-type meets both. Which rows apply is settled by
// number, so a row must keep its number. Rows 2, 3 and 5 read alike, as do 18 and 20, yet folding
// them would remove numbers that can be handed over. Rows 8 and 9 allow the same nine types, but
// row 8 holds only when input-tray is automatic. Row 13 is the reverse case: a size that is not an
// envelope rules out the envelope type.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002 (envelope) and `kdrv-job-type` ≠ `save`",
     "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`}",
     "-"},
    {2, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
     "-"},
    {3, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
     "-"},
    {4, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = `unspecified`",
     "-"},
    {5, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`} [preferred alternate value `cardstock`]",
     "-"},
    {6, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = `envelope`",
     "-"},
    {7, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`unspecified`, `envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`, `stationery-heavyweight`} [preferred alternate value `envelope`]",
     "-"},
    {8, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` = `automatic`",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `stationery-heavyweight`, `stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-reloaded`}",
     "-"},
    {9, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `stationery-heavyweight`, `stationery-heavyweight-reloaded`, `cardstock`, `cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-reloaded`}",
     "-"},
    {10, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` = `automatic`",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`, `stationery-heavyweight`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`}",
     "-"},
    {11, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` = `automatic`",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock-lightweight`, `cardstock`, `cardstock-reloaded`, `cardstock-lightweight-reloaded`, `stationery-heavyweight`}",
     "-"},
    {12, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` = `automatic`",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`}",
     "-"},
    {13, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` does not have page-size type 25002",
     "`media-type` in `AnyEditableEffectiveMediaCol` ≠ {`envelope`}",
     "-"},
    {14, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `custom1`, `custom2`, `custom3`, `custom4`, `custom5`} [preferred alternate value `envelope`]",
     "-"},
    {15, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnyJobOrCoverEffectiveMediaCol` = {`envelope`, `custom1`, `custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`, `other`, `unspecified`} [preferred alternate value `envelope`]",
     "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` ≠ `tray-4`",
     "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`use-ready`, `system-default`, `stationery`, `pre-cut-tabs`, `stationery-pre-punched`, `stationery-letterhead`, `transparency`, `cardstock`, `cardstock-lightweight`, `cardstock-lightweight-glossy`, `stationery-recycled`, `labels`, `stationery-pre-printed`, `cardstock-lightweight-glossy`, `custom1`, `custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`, `unspecified`}",
     "-"},
    {17, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `JobEffectiveMediaCol` = `envelope`",
     "-"},
    {18, "`kdrv-media-size-option` in `AnySpecialPageEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnySpecialPageEffectiveMediaCol` = {`envelope`, `unspecified`}",
     "-"},
    {19, "`kdrv-media-size-option` in `JobEffectiveMediaCol` has page-size type 25002 (envelope) and `media-col` / `input-tray` = `automatic`",
     "`kdrv-effective-col` / `media-col` / `media-type` = {`envelope`, `unspecified`}",
     "-"},
    {20, "`kdrv-media-size-option` in `AnySpecialPageEffectiveMediaCol` has page-size type 25002 (envelope)",
     "`media-type` in `AnySpecialPageEffectiveMediaCol` = {`envelope`, `unspecified`}",
     "-"},
};

} // namespace

// The extern declaration in the included header gives this const object external linkage; without
// it the table would be private to this file and AllTables could not link to it. The unnamed
// namespace around kRows does the opposite on purpose of linkage: other table files define an
// array of the same name, and the names must not clash. The quoted text is the full builder name,
// which the rule-list tests also spell out to look up recorded rules; they drop its first 17
// characters, the length of "DeviceInterface::", when writing the golden lists, so keep the prefix
// and the spelling alike in both places.
const RuleTable kEnvelopeBidirectional{"DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional", kRows};

} // namespace RuleSets::CommonRules
