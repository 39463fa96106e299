// Family E (kdrv-halvorine): HJLG (and JLGH) trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Rows 1 to 5 go from the installed trays or the sheet size to the tray, rows 6 and 7 from the
// chosen tray to the media type. A 200 x 300 mm sheet passes rows 2 and 4 but loses `tray-2` by
// row 3, since 200 is below 210; with `2-trays` row 1 also removes `tray-3` and `tray-4`, leaving
// `tray-1`. Row 5 is needed because its two sizes fit the range of row 4: 8 x 10.5 inches is about
// 203 x 267 mm. Rows 6 and 7 differ in one type, `other`, which row 7 excludes and row 6 does not.
const RuleSets::RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {2, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 92 mm to 216 mm, "
        "cross-process 148 mm to 356 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 216 mm, "
        "cross-process 279.4 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 216 mm, "
        "cross-process 257 mm to 355.6 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-8x10.5`, "
        "`metric-215x315-spanish-folio`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "DBE_DISABLE_NOTHING"},
    {6, "`media-col` / `input-tray` = `tray-2`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`cardstock-lightweight`, `cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`, `labels`, `cardstock-postcard`, `envelope`, `custom1`, `custom2`, "
        "`custom3`, `custom4`, `custom5`}",
        "DBE_DISABLE_NOTHING"},
    {7, "`media-col` / `input-tray` = {`tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, "
        "`cardstock-lightweight`, `cardstock-lightweight-reloaded`, `cardstock`, `cardstock-reloaded`, "
        "`cardstock-lightweight-glossy`, `cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, "
        "`cardstock-glossy-reloaded`, `labels`, `cardstock-postcard`, `envelope`, `custom1`, `custom2`, "
        "`custom3`, `custom4`, `custom5`, `other`}",
        "DBE_DISABLE_NOTHING"},
};

} // namespace

const RuleSets::RuleTable HalvorineRules::kHJLGConstraintsTrayRules{"DeviceInterface::AddHJLGConstraintsTray", kRows};

void HalvorineRules::AddHJLGConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHJLGConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 1609);
    // Rows 2 to 4 compare sizes with ranges, so the handler has to be set before the pattern is
    // applied.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Row 5 and the pair 6 and 7 are nested in the group of row 4. Closing that group earlier
    // would move them out of it, even though the order of the rows stayed the same.
    frame.RulesByPattern("1 (2) (3) (4 (5) (6 7))");
}
