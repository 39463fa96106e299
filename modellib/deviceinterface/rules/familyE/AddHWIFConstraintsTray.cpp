// Family E (kdrv-halvorine): the input trays of HWIF and what custom sizes exclude.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Each row pairs a condition with what must hold once it is met; the third field is a dash,
// DBE_DISABLE_NOTHING or a message number. Exclusions add up across rows: iso-a6 loses tray-3 and
// tray-4 in row 5, tray-1 and tray-2 in row 6, tray-6 in row 9 and the post-fuser-inserter in row
// 15, so tray-5 is what remains once one of rows 1 to 4 has removed tray-7. Row 9 holds row 15's
// sizes plus folio, so a new size has to be weighed against each list separately.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`3-trays`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`, `tray-6`, `tray-7`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`, `tray-7`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = "
        "{`5-trays-high-capacity-tandem-tray`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = "
        "{`6-trays-high-capacity-tandem-tray`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-7`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`na-legal`, `ledger`, `invoice`, `executive`, `folio`, `na-12x18`, `sa-216x343-oficio`, "
        "`iso-a3`, `iso-a4-tab`, `iso-a5`, `iso-a6`, `iso-b4`, `iso-b5`, `iso-b6`, `jis-b4`, `jis-b5`, "
        "`jis-b6`, `metric-215x315-spanish-folio`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`na-number-9-envelope`, `na-4.25x5.5-postcard`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "DBE_DISABLE_NOTHING"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`executive`, `iso-a6`, "
        "`iso-b4`, `iso-b5`, `iso-b6`, `jis-b4`, `jis-b5`, `jis-b6`, `na-4.25x5.5-postcard`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_NOTHING"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = "
        "{`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `na-number-9-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-6`}",
        "DBE_DISABLE_NOTHING"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a4-tab`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`}",
        "DBE_DISABLE_NOTHING"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `executive`, "
        "`folio`, `na-letter-cover`, `iso-a4-tab`, `iso-a5`, `iso-a6`, `iso-b4`, `iso-b5`, `iso-b6`, "
        "`jis-b4`, `jis-b5`, `jis-b6`, `metric-215x315-spanish-folio`, "
        "`iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `na-number-9-envelope`, `na-4.25x5.5-postcard`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-6`}",
        "DBE_DISABLE_NOTHING"},
    {10, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "139.7 mm to 432.0 mm, cross-process 210.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_NOTHING"},
    {11, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "98.0 mm to 432.0 mm, cross-process 104.8 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-5`}",
        "DBE_DISABLE_NOTHING"},
    {12, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `labels`}",
        "-"},
    {13, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-1`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `labels`, `envelope`}",
        "-"},
    {14, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-3`, `tray-4`, `tray-6`, `tray-7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`transparency`, `pre-cut-tabs`, "
        "`labels`, `envelope`}",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `executive`, "
        "`na-letter-cover`, `iso-a4-tab`, `iso-a5`, `iso-a6`, `iso-b4`, `iso-b5`, `iso-b6`, `jis-b4`, "
        "`jis-b5`, `jis-b6`, `metric-215x315-spanish-folio`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, "
        "`na-number-9-envelope`, `na-4.25x5.5-postcard`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`post-fuser-inserter`}",
        "DBE_DISABLE_NOTHING"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`post-fuser-inserter`}",
        "DBE_DISABLE_NOTHING"},
    {17, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`output-bin` ≠ `stacker`",
        "-"},
    {18, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {19, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-hole-punch` = `unspecified`",
        "-"},
    {20, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-fold` = `unspecified`",
        "-"},
    {21, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
        "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "`offset-catch-tray` and `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has "
        "page-size type 25009",
        "`kdrv-ui-offset` = `kdrv-ui-offset-none`",
        "-"},
    {23, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {24, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {25, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "139.7 mm to 432.0 mm, cross-process 139.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` = `unspecified`",
        "-"},
    {26, "size of `kdrv-media-size-option` in `AnyJobOrCoverEffectiveMediaCol` ≠ range (process 139.7 mm "
        "to 432.0 mm, cross-process 139.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`offset-catch-tray` and size of `kdrv-media-size-option` in "
        "`AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98.0 mm to 432.0 mm, cross-process "
        "104.8 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-ui-offset` = `kdrv-ui-offset-none`",
        "-"},
};

}  // namespace

// Must stay below kRows, which it is built from: objects in one source file are initialised in the
// order of their definitions. kRows has internal linkage, so the other rule files can use the same
// name for their own tables.
const RuleSets::RuleTable HalvorineRules::kHWIFTrayRules{"DeviceInterface::AddHWIFConstraintsTray", kRows};

// Walks the table from row 1 to row 27 in eight calls whose bounds meet without a gap or an
// overlap. The bounds are plain row numbers, so a row inserted into kRows shifts those behind it
// and the calls below must be adjusted with it.
void DeviceInterface::AddHWIFConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHWIFTrayRules, __LINE__);
    // Both handlers come from m_pIntegratorInterfaces, which must already point to a live object.
    // They are set before the first rule call because later rows depend on them: rows 10, 11 and
    // 25 to 27 test a size range.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    // Needed by rows 16 to 23, whose conditions ask for page-size type 25009.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    // Rows 1 to 4 drop the trays that an installed tray set does not offer: 3-trays rules out
    // tray-3, tray-4, tray-6 and tray-7, while the 6-tray tandem set rules out tray-7 alone. Row 5
    // then starts the exclusions by paper size.
    frame.Rules(1, 5);
    HalvorineRules::EachInContext(frame, 6, 6);
    // The size rows and the media-type rows agree here: row 7 keeps envelope sizes out of tray-1
    // and tray-6 but not tray-2, and of rows 12 and 13 only the one for tray-1 bars the envelope
    // type.
    frame.Rules(7, 15);
    // Lives until the function returns, so rows 16 to 27 are handled while it exists and rows 1 to
    // 15 before it. It is destroyed ahead of frame, which was constructed first; moving the
    // declaration changes which rows fall within its lifetime.
    RuleSets::NestedRuleContext customSizes;
    HalvorineRules::EachInContext(frame, 16, 17);
    frame.RulesInContext(18, 19);
    // Row 24 is the odd one in this span: it looks at the envelope media type instead of the page
    // size, and it carries an information message.
    HalvorineRules::EachInContext(frame, 20, 24);
    // A sheet of 200 mm process by 150 mm cross-process stays within row 25's limits, so sides is
    // left alone, though row 10 has already barred it from tray-1 and tray-2 because 150 is below
    // 210.0. An unspecified size does not trigger these rows.
    frame.RulesInContext(25, 26);
    // Complements row 22: that row clears the offset for type 25009 on units other than the
    // offset-catch-tray, this one clears it on the offset-catch-tray for sizes outside the same
    // range that row 11 uses for tray-5.
    HalvorineRules::EachInContext(frame, 27, 27);
}
