// Family E (kdrv-halvorine): the input trays of HGYB by media size.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

// Each tray is limited twice: rows 1 to 4 by measured size, rows 5 to 9 by named size, the latter
// all flagged DBE_DISABLE_NOTHING. A 300 x 250 mm sheet passes rows 1, 3 and 4 but fails row 2,
// since 300 exceeds 216, and so loses `tray-3`. The named rows add up: `na-12x18` is excluded from
// `tray-3` by row 5, from `post-fuser-inserter` by row 7, from `tray-5` by row 8 and from `tray-1`
// and `tray-2` by row 9, which leaves `tray-4` of the trays named here.
const RuleRow kRows[] = {
    {1, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "210.0 mm to 432.0 mm, cross-process 139.7 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "210.0 mm to 216.0 mm, cross-process 279.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-3`}",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "210.0 mm to 457.2 mm, cross-process 104.8 mm to 320.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-4`}",
        "-"},
    {4, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "210.0 mm to 432.0 mm, cross-process 210.0 mm to 297.0 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-5`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ `tray-3`",
        "DBE_DISABLE_NOTHING"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`sra3`, "
        "`na-number-10-envelope`, `na-6x9-envelope`, `na-9x12-envelope`, "
        "`iso-designated-long-envelope-dl`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-5`, "
        "`post-fuser-inserter`}",
        "DBE_DISABLE_NOTHING"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`ledger`, "
        "`na-letter-cover`, `na-12x18`, `iso-a4`, `iso-a4-tab`, `iso-b4`, `iso-b5`, `jis-b4`, `jis-b5`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`post-fuser-inserter`}",
        "DBE_DISABLE_NOTHING"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, `executive`, "
        "`folio`, `na-letter-cover`, `na-12x18`, `iso-a4-tab`, `iso-a5`, `iso-b4`, `iso-b5`, `jis-b4`, "
        "`jis-b5`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-5`}",
        "DBE_DISABLE_NOTHING"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-letter-cover`, "
        "`na-12x18`, `iso-a4-tab`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`}",
        "DBE_DISABLE_NOTHING"},
};

}  // namespace

// The table is defined after kRows in the same source file, so the rows are initialized before it
// is built from them. kRows sits in an unnamed namespace, which lets the sibling files use the
// same name without a clash.
const RuleSets::RuleTable HalvorineRules::kHGYBTrayRules{"DeviceInterface::AddHGYBConstraintsTray", kRows};

void DeviceInterface::AddHGYBConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHGYBTrayRules, __LINE__);
    // This must come before the first call below, because rows 1 to 4 compare a size with a range.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.Rules(1, 7);
    // Row 8 is added by itself through the context helper, while its neighbours go straight onto
    // the frame. Widening the call above to 1, 9 would drop that difference and add row 8 twice if
    // this line stayed.
    HalvorineRules::EachInContext(frame, 8, 8);
    frame.Rule(9);
}
