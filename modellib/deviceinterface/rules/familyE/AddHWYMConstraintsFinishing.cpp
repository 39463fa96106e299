// Family E (kdrv-halvorine): HWYM finishing.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Rows restrict quality, feed orientation, sides, delivery, offset, staple, punch, fold and
// booklet, and one size often meets many of them. For iso-a6, row 3 demands short-edge-first, row
// 5 one-sided, row 9 reverse-order-face-up, row 12 no offset, rows 14 and 16 neither staple nor
// punch, and rows 27, 30 and 31 rule out the listed folds and booklets. Several lists are repeated
// and must be changed together: rows 5 and 9, rows 12 and 14, rows 30 and 31, and the media types
// of rows 32 and 33. Row 16 has row 12's sizes plus iso-b4.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "`print-quality-level` = `unspecified`",
        "-"},
    {2, "`kdrv-driver-pdl` = `pdl-ps`",
        "`print-quality-level` ≠ `fast-color`",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`na-4x6`, `na-postcard`, `na-5x7`, `invoice`, `folio`, `na-12x18`, `na-12x19`, `12_99x19`, "
        "`na-13x19`, `iso-a3`, `iso-a6`, `iso-b4`, `iso-b6`, `jis-b4`, `jis-b6`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `sra3`, `metric-215x315-spanish-folio`}",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`iso-a4-wide`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
        "`na-5x7`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2509"},
    {6, "`sides` in `AnyJobOrException` = {`two-sided-long-edge`, `two-sided-short-edge`} and "
        "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-a5`, `iso-b5`}",
        "`feed-orientation` = `short-edge-first`",
        "-"},
    {7, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 139.7 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
        "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ `Mixed_Sizes` [treatment of mixed-size value 0]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 2977"},
    {8, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 139.7 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
        "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ `Mixed_Sizes` [treatment of mixed-size value 0]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
        "`na-5x7`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`page-delivery` = `reverse-order-face-up`",
        "-"},
    {10, "`feed-orientation` = `long-edge-first` and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a5`, `iso-b5`}",
         "`page-delivery` = `reverse-order-face-up`",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-class-finisher-professional`, "
         "`c-class-finisher-advanced`, `d-booklet-maker`, `d-booklet-maker-fold`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432.2 mm, "
         "cross-process 203 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ `right-middle`",
         "DBE_DISABLE_NOTHING"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
         "`na-5x7`, `invoice`, `na-12x18`, `na-12x19`, `12_99x19`, `na-13x19`, `iso-a5`, `iso-a6`, "
         "`iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, "
         "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
         "`job-offset` = {`none`}",
         "-"},
    {13, "`job-offset` ≠ {`none`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`executive`, `jis-b5`}",
         "`feed-orientation` = `long-edge-first`",
         "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
         "`na-5x7`, `invoice`, `na-12x18`, `na-12x19`, `12_99x19`, `na-13x19`, `iso-a5`, `iso-a6`, "
         "`iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, "
         "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {15, "`kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, `kdrv-2000`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`executive`, `jis-b5`}",
         "`feed-orientation` = `long-edge-first`",
         "-"},
    {16, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-postcard`, "
         "`na-5x7`, `invoice`, `na-12x18`, `na-12x19`, `12_99x19`, `na-13x19`, `iso-a5`, `iso-a6`, "
         "`iso-b4`, `iso-b5`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, "
         "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
         "`kdrv-ui-finshing-hole-punch` = `unspecified`",
         "-"},
    {17, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `folio`, "
         "`metric-215x315-spanish-folio`}",
         "`kdrv-ui-finshing-hole-punch` ≠ {`kdrv-91`, `kdrv-92`}",
         "-"},
    {18, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jis-b4`, `jis-b5`}",
         "`kdrv-ui-finshing-hole-punch` ≠ `kdrv-92`",
         "-"},
    {19, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`executive`, `jis-b5`}",
         "`feed-orientation` = `long-edge-first`",
         "-"},
    {20, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `na-8x10`",
         "`kdrv-ui-finshing-hole-punch` ≠ `kdrv-92`",
         "-"},
    {21, "`kdrv-ui-finshing-hole-punch` = `kdrv-91` and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = `na-8x10`",
         "`feed-orientation` = `long-edge-first`",
         "-"},
    {22, "`kdrv-ui-finshing-hole-punch` = {`kdrv-91`, `kdrv-92`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter`, `iso-a4`}",
         "`feed-orientation` = `long-edge-first`",
         "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `d-booklet-maker-fold` and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `ledger`, "
         "`iso-a4`, `iso-a3`, `Mixed_Sizes`, `jis-b4`}",
         "`kdrv-ui-finshing-fold` ≠ `kdrv-z-fold-on`",
         "-"},
    {24, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {25, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED] and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
         "`kdrv-ui-finshing-hole-punch` = `unspecified`",
         "-"},
    {26, "`kdrv-ui-finshing-fold` = {`1000`, `1001`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter`, `iso-a4`}",
         "`feed-orientation` = `short-edge-first`",
         "-"},
    {27, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`}",
         "`kdrv-ui-finshing-fold` ≠ {`1000`, `1001`}",
         "-"},
    {28, "`kdrv-ui-finshing-fold` = `kdrv-bifold-multi-staple` and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter`, `iso-a4`}",
         "`feed-orientation` = `short-edge-first`",
         "-"},
    {29, "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter`, `iso-a4`}",
         "`feed-orientation` = `short-edge-first`",
         "-"},
    {30, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `folio`, `na-12x18`, `iso-a4`, `iso-a3`, `iso-b4`, `jis-b4`, `sra3`, "
         "`metric-215x315-spanish-folio`}",
         "`kdrv-ui-finshing-fold` ≠ `kdrv-bifold-multi-staple`",
         "-"},
    {31, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, "
         "`ledger`, `folio`, `na-12x18`, `iso-a4`, `iso-a3`, `iso-b4`, `jis-b4`, `sra3`, "
         "`metric-215x315-spanish-folio`}",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
         "-"},
    {32, "`media-type` in `JobEffectiveMediaCol` = {`cardstock`, `cardstock-reloaded`, "
         "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-heavyweight`, "
         "`labels-extra-heavyweight`, `cardstock-lightweight-glossy`, "
         "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
         "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`}",
         "`sides` in `Job` = `one-sided`",
         "information-button message 370"},
    {33, "`media-type` in `AnyExceptionEffectiveMediaCol` = {`cardstock`, `cardstock-reloaded`, "
         "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `labels-heavyweight`, "
         "`labels-extra-heavyweight`, `cardstock-lightweight-glossy`, "
         "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
         "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`}",
         "`sides` in `AnyException` = `one-sided`",
         "information-button message 370"},
    {34, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
         "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
         "`stationery-pre-printed`, `stationery-pre-punched`, `cardstock-lightweight`, "
         "`stationery-letterhead`, `stationery-recycled`, `system-default`, `bond`, `other`, `custom1`, "
         "`custom2`, `custom3`, `custom4`, `custom5`, `custom6`, `custom7`}",
         "CT_INTERATTRIBUTE_PREFERENCE"},
};

} // namespace

// Couples the rows with the name of the builder they belong to. The first field of a row is the
// number by which the pattern in that builder refers to it, so renumbering rows here means
// rewriting the pattern as well. The definition has to follow kRows, which is visible in this
// source file only.
const RuleSets::RuleTable HalvorineRules::kHWYMConstraintsFinishingRules{
    "DeviceInterface::AddHWYMConstraintsFinishing", kRows};

// Sets up a frame over the table, gives it the two media-size handlers and then lets the pattern
// drive the rows into the integrator. Unlike the HWYM builders for installable options and output
// destinations, this one really uses inputs, since some of its rows measure the sheet instead of
// comparing size names. Some rows pull against each other: on iso-a4, row 22 ties punch kdrv-91 to
// long-edge-first while row 26 ties fold 1000 to short-edge-first, so that pair of finishings
// cannot satisfy both.
void HalvorineRules::AddHWYMConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    // The frame refers to this builder's own table, so row numbers mean rows of this file even
    // though other builders also count from 1. It is a local object and ends with the function;
    // the handlers and the pattern must therefore be given to it here, in that order.
    RuleSets::RuleFrame frame(integrator, kHWYMConstraintsFinishingRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, __LINE__);
    // Serves rows 7, 8, 11, 24 and 25. Rows 7 and 8 use 182 to 488 mm by 139.7 to 330.2 mm, the
    // first for sides and the second for covers, and both leave Mixed_Sizes and unspecified sizes
    // alone. Row 6 fits the same limits: iso-a5 is 148 by 210 mm, so fed short edge first it
    // measures 210 mm in process direction and 148 mm across, which is inside, whereas long edge
    // first gives 148 mm in process direction, below 182. That is why two-sided iso-a5 must be fed
    // short edge first.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // Serves rows 11, 24 and 25, which apply to page-size type 25009 only and combine it with a
    // size range, so they need both handlers. Their limits differ: a sheet of 400 mm process by
    // 310 mm cross-process is inside row 11's 432.2 by 330.2 mm, so right-middle stays available,
    // but it exceeds the 297 mm of rows 24 and 25, so staple and punch fall back to unspecified.
    // Two-sided printing is still possible, because row 7 allows up to 330.2 mm across.
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    // Names all 34 rows once, in ascending order, with 16-22 and 28-31 as ranges; a new row needs
    // its number added here. Rows that share a group belong to one topic, for example 14 and 15
    // for stapling or 26 and 27 for folds 1000 and 1001. The last group links media type and
    // sides: rows 32 and 33 force heavy or glossy media to one-sided for the job and for
    // exceptions, and row 34 works the other way round for exceptions, limiting two-sided ones to
    // a list that shares no type with row 33.
    frame.RulesByPattern("((1) 2) (3) (4) ((5) (6)) (7) (8) (9 10) (11) (12 13) (14 15) (16-22) (23) (24 25) (26 27) (28-31) (32 33 (34))");
}
