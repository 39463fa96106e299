// Family B (kdrv-wintrell): input trays of PS20 and PW30: sizes and media types; the named media
// of covers and inserts.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// Each size in row 1 also stands in rows 2 and 3, so such a size, for example `sra3`, loses
// `tray-1` to `tray-4` and `tray-6`. `ledger` is in rows 2 and 3 only and keeps `tray-1` and
// `tray-2`. The lists of rows 2 and 3 differ in two sizes: `na-letter-cover` is barred from
// `tray-3` and `tray-4` but not `tray-6`, and `iso-a5` the reverse. A size added to one list
// usually has to be weighed for the other two.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-postcard`, "
        "`na-4x6`, `jp-reply-postcard`, `jp-hagaki-postcard`, `na-5x7`, `folio`, `iso-a6`, "
        "`na-12x19`, `jis-b6`, `iso-b4`, `iso-b5`, `iso-b6`, `metric-215x315-spanish-folio`, "
        "`iso-c5-envelope-c5`, `iso-c4-envelope-c4`, `sra3`, `12_99x19`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`na-postcard`, `na-4x6`, `jp-reply-postcard`, `jp-hagaki-postcard`, `na-5x7`, `invoice`, "
        "`na-8x10`, `folio`, `iso-a3`, `na-letter-cover`, `iso-a6`, `jis-b4`, `jis-b6`, `iso-b4`, "
        "`iso-b5`, `iso-b6`, `metric-215x315-spanish-folio`, `iso-a4-wide`, `iso-c5-envelope-c5`, "
        "`iso-c4-envelope-c4`, `na-12x18`, `na-12x19`, `sra3`, `12_99x19`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`na-postcard`, `na-4x6`, `jp-reply-postcard`, `jp-hagaki-postcard`, `na-5x7`, `invoice`, "
        "`na-8x10`, `folio`, `iso-a3`, `iso-a5`, `iso-a6`, `jis-b4`, `jis-b6`, `iso-b4`, `iso-b5`, "
        "`iso-b6`, `metric-215x315-spanish-folio`, `iso-a4-wide`, `iso-c5-envelope-c5`, "
        "`iso-c4-envelope-c4`, `na-12x18`, `na-12x19`, `sra3`, `12_99x19`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-6`",
        "-"},
    {4, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels-extra-heavyweight`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`}",
        "-"},
    {5, "`input-tray` in `AnyJobOrSpecialPageMediaCol` = {`tray-3`, `tray-4`, `tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `labels-extra-heavyweight`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `envelope`, "
        "`pre-cut-tabs`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {7, "`media-type` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-color` in `AnyCoverMediaCol` ∪ `AnyInsertMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {9, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, `ledger`, "
        "`folio`, `na-8x10`, `na-letter-cover`, `jis-b5`, `iso-b4`, `metric-215x315-spanish-folio`, "
        "`executive`, `iso-a4-wide`, `iso-a4`, `iso-a3`}",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPW30ConstraintsTrayRules{"DeviceInterface::AddPW30ConstraintsTray", kRows};

// Rows 4 and 5 start from the tray and restrict the media type. Their lists match except for
// `pre-cut-tabs`, which row 5 adds, so tabs remain possible in `tray-1` and `tray-2` but not in
// `tray-3`, `tray-4` or `tray-6`.
void DeviceInterface::AddPW30ConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPW30ConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 6 to 8 keep a cover or insert from being described twice: once its size, type or colour
    // is set, its named `media` must be `unspecified`. Row 9 looks at the job's own size instead:
    // a job on `iso-a5` is outside the list, so covers and inserts cannot use named media, while
    // `na-letter` leaves them free.
    frame.Rules(1, 9);
}
