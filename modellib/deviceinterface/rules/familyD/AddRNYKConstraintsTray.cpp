// Family D (kdrv-vonta): the input-tray rules of RNYK.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-4x6`, `na-5x7`, `na-letter-cover`, "
        "`na-11x15`, `iso-a4-wide`, `iso-a6`, `jis-b6`, `jp-reply-postcard`, "
        "`metric-215x315-spanish-folio`}",
        "`media-col` / `input-tray` = {`automatic`, "
        "`bypass-tray`} [preferred alternate value `automatic`]",
        "-"},
    {2, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-12.6x19.2`, `na-13x19`, "
        "`jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-12.6x19.2`, `na-13x19`, "
        "`jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, `iso-c4-envelope-c4`, "
        "`iso-c5-envelope-c5`, `na-12x18`, `na-13x18`, `sra3`}",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {5, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {6, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`invoice`, `iso-a5`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed` and "
        "`kdrv-media-size-option` in `JobEffectiveMediaCol` = {`na-12.6x19.2`, `na-13x19`, "
        "`jp-hagaki-postcard`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` = {`automatic`, "
        "`bypass-tray`} [preferred alternate value `automatic`]",
        "-"},
    {8, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 458 mm, "
        "cross-process 140 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-1`",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `bypass-tray`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {14, "`media-col` / `input-tray` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, "
        "`cardstock-heavyweight-pre-cut-tabs`, `cardstock-extra-heavyweight-pre-cut-tabs`, "
        "`self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
    {15, "`media-col` / `input-tray` = {`tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
    {16, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`media-col` / `input-tray` = {`tray-6`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `transparency`, `cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `labels-extra-heavyweight`, `cardstock-postcard`, "
        "`cardstock-heavyweight-glossy`, `cardstock-heavyweight-glossy-reloaded`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `self-adhesive`}",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kRNYKConstraintsTrayRules{"DeviceInterface::AddRNYKConstraintsTray", kRows};

void DeviceInterface::AddRNYKConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRNYKConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.Rules(1, 16);
}
