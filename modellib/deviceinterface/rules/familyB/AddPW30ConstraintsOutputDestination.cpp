// Family B (kdrv-wintrell): output bins of PS20 and PW30 by output delivery unit, size range,
// size, media type and job offset; collation for the booklet maker.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Several rows can ban the same bin for different reasons, and one match is enough. A sheet of 160
// mm in process and 200 mm in cross-process direction falls below the 182 mm of row 5 and loses
// `stacker`, yet passes the 140 mm and 150 mm of row 6. Row 7 then names sizes the range alone
// would let through: `na-8x10`, about 203 by 254 mm, lies inside row 6's range but still loses
// `booklet-maker-bin`. An unspecified size does not trigger rows 5 and 6, because of their flag.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` = `unspecified`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `simple-catch-tray`",
        "`output-bin` = `unspecified`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-class-finisher-advanced`",
        "`output-bin` ≠ {`side`, `center`, `booklet-maker-bin`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
        "`d-booklet-maker`, `d-booklet-maker-fold`}",
        "`output-bin` ≠ {`side`, `center`}",
        "-"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 486 mm, "
        "cross-process 182 mm to 486 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `stacker`",
        "-"},
    {6, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 140 mm to 486 mm, "
        "cross-process 150 mm to 486 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x19`, "
        "`12_99x19`, `invoice`, `executive`, `na-8x10`, `na-letter-cover`, `iso-a5`, `jis-b4`, "
        "`jis-b5`, `iso-a4-wide`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {8, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-pre-punched`, "
        "`transparency`, `pre-cut-tabs`, `cardstock`, `cardstock-reloaded`, `labels`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-advanced`, "
        "`c-class-finisher-professional`}"
        " and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-lightweight-glossy`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {10, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `envelope`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
        "`output-bin` ≠ `stacker`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-booklet-maker`, "
        "`d-booklet-maker-fold`} and `job-offset` ≠ {`none`}",
        "`output-bin` ≠ {`top`, `booklet-maker-bin`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-advanced`, "
        "`c-class-finisher-professional`}"
        " and `media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock`, "
        "`cardstock-reloaded`, `cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-glossy`, `cardstock-glossy-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`} and `job-offset` = {`none`}",
        "`output-bin` = `stacker`",
        "DBE_DISABLE_NOTHING"},
    {13, "`output-bin` = `booklet-maker-bin`",
        "`kdrv-ms-collation` ≠ `uncollated`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW30ConstraintsOutputDestinationRules{"DeviceInterface::AddPW30ConstraintsOutputDestination", kRows};

// Media bans come in two layers. Row 8 closes `booklet-maker-bin` whatever the delivery unit, and
// row 9 adds further types for the two `c-class-finisher` units only. So `cardstock-heavyweight`
// loses that bin with `c-class-finisher-professional` but not, by these two rows, with
// `d-booklet-maker`. A type moved from row 9 to row 8 would lose the bin on the booklet maker
// units too.
void DeviceInterface::AddPW30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW30ConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 5 and 6 compare measured dimensions with a range, so the range handler has to be on the
    // frame before the block that contains them is added.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    // Row 13 runs the other way from the rest: there the chosen bin is the condition and collation
    // is what gets restricted, so picking `booklet-maker-bin` rules out `uncollated`.
    frame.Rules(1, 13);
}
