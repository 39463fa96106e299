// Family D (kdrv-vonta): the input-tray rules of RVEB.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-letter-cover`, `na-8x10`, `na-4x6`, "
        "`na-5x7`, `na-11x15`, `jis-b6`, `jp-hagaki-postcard`, `iso-a6`, `jp-reply-postcard`, "
        "`iso-a4-wide`, `metric-215x315-spanish-folio`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`, "
        "`jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `jp-114x162-envelope-youkei-2-gou`, "
        "`jp-98x148-envelope-youkei-3-gou`, `jp-105x235-envelope-youkei-4-gou`, "
        "`jp-90x205-envelope-choukei-4-gou`}",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `sra3`}",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`}",
        "`media-col` / `input-tray` ≠ {`tray-6`}",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 457 mm, "
        "cross-process 140 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 457 mm, "
        "cross-process 140 mm to 320 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kRVEBConstraintsTrayRules{"DeviceInterface::AddRVEBConstraintsTray", kRows};

void DeviceInterface::AddRVEBConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRVEBConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.Rules(1, 7);
}
