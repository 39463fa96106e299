// Family D (kdrv-vonta): the input-tray rules of RPQV.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-12x18`, `na-8x10`, "
        "`na-4x6`, `na-5x7`, `na-11x15`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `jp-reply-postcard`, "
        "`iso-a4-wide`, `sra3`, `metric-215x315-spanish-folio`, `jp-120x235-envelope-choukei-3-gou`, "
        "`na-3.875x7.5-envelope-monarch`, `na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`jis-b5`, `executive`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` ≠ `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 98 mm to 483 mm, "
        "cross-process 89 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {6, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {7, "`media-col` / `input-tray` = {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `stationery-lightweight`",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-col` / `input-tray` = {`tray-2`, `tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `envelope`",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kRPQVConstraintsTrayRules{"DeviceInterface::AddRPQVConstraintsTray", kRows};

void DeviceInterface::AddRPQVConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRPQVConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.Rules(1, 8);
}
