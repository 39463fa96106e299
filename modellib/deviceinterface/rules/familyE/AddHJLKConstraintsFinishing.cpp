// Family E (kdrv-halvorine): HJLK finishing, with one more rule for two models.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Most rows join a finisher test with a sheet size or media type and then limit one setting, so
// one limit is often spread over several rows. Take a 200 x 205 mm sheet. On `type-sb` 205 is
// below 210, so rows 6 and 7 rule out staple and punch, row 16 holds `job-offset` at `none` and
// row 17 excludes `right`, while row 19 still allows `center`. On `c-type-finisher` the lower
// limit is 203, so rows 10, 11, 22 and 23 are not met. On both, 200 is below 279.4, so rows 8 and
// 9 exclude the two booklet values.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `na-6x9-envelope`, `na-9x12-envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`na-12x19`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `sra3`, `na-number-10-envelope`, "
        "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, `na-12x18`}",
        "`job-offset` = {`none`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `na-12x19`, "
        "`sra3`}",
        "`job-offset` = {`none`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `na-4x6`, "
        "`na-5x7`, `iso-a5`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `jp-reply-postcard`, "
        "`na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`, "
        "`iso-c5-envelope-c5`, `iso-c4-envelope-c4`, `na-6x9-envelope`, `na-9x12-envelope`} and "
        "`job-offset` ≠ {`none`}",
        "`output-bin` = {`center`}",
        "-"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 139.7 mm to 482.6 mm, "
        "cross-process 128 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = {`one-sided`}",
        "information-button message 1034"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-ui-finshing-simple-staple` = `unspecified`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-ui-finshing-hole-punch` = `unspecified`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 279.4 mm to 432 mm, "
        "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
        "-"},
    {9, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
        "`c-type-finisher-booklet-maker`} and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 279.4 mm to 457.2 mm, "
        "cross-process 210 mm to 330.2 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`kdrv-ui-finshing-hole-punch` = `unspecified`",
         "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`center`, `center-bottom`}",
         "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 139.7 mm to 432 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 139.7 mm to 432 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`finisher-tray`}",
         "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 210 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`right`}",
         "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`center`}",
         "-"},
    {20, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 431.8 mm, "
         "cross-process 88.9 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`center`}",
         "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`job-offset` = {`none`}",
         "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
         "cross-process 203 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
         "`output-bin` ≠ {`right-middle`}",
         "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-lightweight-glossy`, "
         "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
         "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`job-offset` = {`none`}",
         "-"},
    {26, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-hole-punch` = `unspecified`",
         "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`, `cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`}",
         "`kdrv-ui-finshing-hole-punch` = `unspecified`",
         "-"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`job-offset` = {`none`}",
         "-"},
    {29, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {30, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-simple-staple` = `unspecified`",
         "-"},
    {31, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-reloaded`} and "
         "`kdrv-ui-finshing-simple-staple` = {`kdrv-20`, `kdrv-28`, `kdrv-2000`}",
         "`output-bin` = {`right-middle`}",
         "-"},
    {32, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`job-offset` = {`none`}",
         "-"},
    {33, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb-booklet-maker`, "
         "`c-type-finisher`, `c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-pre-punched`, "
         "`transparency`, `stationery-lightweight`, `cardstock-lightweight-reloaded`, "
         "`cardstock-reloaded`, `labels`, `envelope`, `cardstock-lightweight-glossy`, "
         "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
         "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
         "-"},
    {34, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-pre-printed`, "
         "`stationery-reloaded`}",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-110`}",
         "-"},
    {35, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyEditableEffectiveMediaColExceptJob` = `cardstock-lightweight`",
         "`kdrv-ui-finshing-booklet` = {`kdrv-booklet-layout`, `kdrv-110`, `kdrv-111`, `unspecified`}",
         "-"},
    {36, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
         "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`} and "
         "`media-type` in `JobEffectiveMediaCol` = `cardstock-lightweight`",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-110`}",
         "-"},
    {37, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-pre-punched`, "
         "`transparency`, `labels`, `envelope`, `cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`}",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
         "-"},
    {38, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`c-type-finisher`, "
         "`c-type-finisher-booklet-maker`} and "
         "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-reloaded`}",
         "`kdrv-ui-finshing-booklet` ≠ {`kdrv-110`}",
         "-"},
    {39, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`a-type-finisher`} and "
         "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `jis-b6`, "
         "`jp-hagaki-postcard`, `jp-reply-postcard`, `iso-a6`, `sra3`, `na-number-10-envelope`, "
         "`na-3.875x7.5-envelope-monarch`, `iso-designated-long-envelope-dl`}",
         "`job-offset` = {`none`}",
         "-"},
    {40, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`cardstock-reloaded`, "
         "`cardstock-lightweight-glossy-reloaded`, `cardstock-glossy-reloaded`, `stationery-reloaded`, "
         "`stationery-lightweight`, `cardstock-lightweight-reloaded`, `cardstock-heavyweight`, "
         "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
         "`cardstock-heavyweight-glossy-reloaded`, `envelope`}",
         "`sides` in `AnyJobOrException` = `one-sided`",
         "information-button message 370"},
    {41, "`sides` in `AnyException` = {`two-sided-long-edge`, `two-sided-short-edge`}",
         "`media-type` in `AnyExceptionEffectiveMediaCol` = {`unspecified`, `stationery`, "
         "`stationery-pre-printed`, `stationery-pre-punched`, `stationery-letterhead`, `bond`, "
         "`stationery-recycled`, `system-default`, `cardstock`, `cardstock-lightweight`, "
         "`cardstock-lightweight-glossy`, `cardstock-glossy`, `custom1`, `custom2`, `custom3`, `custom4`, "
         "`custom5`, `custom6`, `custom7`}",
         "CT_INTERATTRIBUTE_PREFERENCE"},
    {42, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
         "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `a-type-finisher`",
         "-"},
};

} // namespace

// Several rows repeat a condition with another effect, so edit them together. Rows 12 to 23 form
// pairs, the even row limiting `job-offset` and the odd one `output-bin`; rows 6, 7, 16 and 17
// share one range and finisher set, as do rows 10, 11, 22 and 23. Rows 2 and 39 overlap as well:
// both hold `job-offset` at `none` for `a-type-finisher` with sizes such as `sra3` and `jis-b6`,
// so lifting the limit for such a size means removing it from both, while `na-4x6` is in row 2
// alone and `jp-reply-postcard` in row 39 alone.
const RuleSets::RuleTable HalvorineRules::kHJLKConstraintsFinishingRules{
    "DeviceInterface::AddHJLKConstraintsFinishing", kRows};

// The media rows differ by finisher, so a type cannot be judged from one row. On
// `a-type-finisher`, `cardstock-glossy` loses stapling by row 24 but is absent from row 25 and
// keeps job offset. `cardstock-heavyweight` loses punch, staple and job offset on `type-sb` by
// rows 26, 29 and 32; on `c-type-finisher` it loses punch and staple by rows 27 and 30 but keeps
// job offset, because row 28 names the heavyweight glossy types and not the plain ones. For light
// cardstock, row 36 looks at the job's own media and row 35 at the editable media other than the
// job's.
void HalvorineRules::AddHJLKConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs)
{
    // The frame is declared in the function body and the context further down in an inner block,
    // so the context is destroyed first and the frame is still alive for every rule added. The
    // file constant and the line argument are fixed values, so they stay the same when this file
    // is edited.
    RuleSets::RuleFrame frame(integrator, kHJLKConstraintsFinishingRules,
                              CECIE_ADD_DI_HALV_CONSTRAINTS, kBuildersSourceFile, 3696);
    // The model name plays no part in rows 1 to 41, which are added alike for every model; it is
    // used once, in the check at the end.
    const CKString modelName = inputs.ModelName();
    // Row 5 and rows 6 to 23 compare a size with a range, so the handler must be set before the
    // pattern runs. Rows 1 to 4 and 24 to 42 test named sizes, media types or other settings and
    // do not depend on it.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    // The pattern covers rows 1 to 41 once each, in ascending order; a span such as 8-10 includes
    // both ends, since row 9 appears nowhere else. Rows 12 to 23 each have their own parentheses
    // inside one outer group, row 27 is nested in the group that also holds row 28, and rows 35
    // and 36 share a group. Row 42 is left out on purpose, because it depends on the model. The
    // two literals are joined by the compiler, and the space that ends the first keeps (22) and
    // (23) apart. A row added to the table must be added here too.
    frame.RulesByPattern("(1) 2 (3) (4) (5) 6 (7) 8-10 (11) ((12) (13) (14) (15) (16) (17) (18) (19) (20) (21) (22) "
                         "(23)) 24-26 ((27) 28) 29-34 (35 36) 37-39 (40) (41)");
    {
        // Two models of the product keep the A-type finisher out; the
        // context is opened for every model.
        RuleSets::NestedRuleContext context;
        // The text of row 42 does not mention a model, so this test is what limits it to the two
        // names. For another model the block opens and closes the context without adding a rule,
        // and `a-type-finisher` stays open to the limits of the earlier rows. For the two listed
        // models, row 42 excludes that finisher when `kdrv-driver-pdl` is not `unspecified`; its
        // flag says that the condition also counts as true where the feature is unsupported. The
        // call has to stay inside the braces, since the context ends there.
        if (IsOneOf(modelName, {u"Kovra Pendrovane 3002", u"Kovra Pendrovane 3080"}))
            frame.Rule(42);
    }
}
