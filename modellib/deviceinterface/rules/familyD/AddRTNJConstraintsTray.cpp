// Family D (kdrv-vonta): the input-tray rules of RTNJ.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-a6`, `jis-b6`, "
        "`na-4x6`, `na-5x7`, `na-letter-cover`, `na-11x15`, `jp-hagaki-postcard`, `iso-c4-envelope-c4`, "
        "`na-12.6x19.2`, `na-13x19`, `jp-reply-postcard`, `iso-a4-wide`, `metric-215x315-spanish-folio`, "
        "`iso-c5-envelope-c5`, `na-6x9`, `jp-120x235-envelope-choukei-3-gou`, "
        "`jp-240x332-envelope-kakugata-2-gou`, `na-number-10-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-12x18`, `na-13x18`, "
        "`sra3`}",
        "`media-col` / `input-tray` ≠ `tray-2`",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `executive`, "
        "`iso-a4`, `jis-b5`, `Mixed_Sizes`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, "
        "`na-letter-cover`, `na-4x6`, `na-5x7`, `na-11x15`, `iso-a5`, `jis-b6`, `jp-hagaki-postcard`, "
        "`iso-a6`, `jp-reply-postcard`, `iso-a4-wide`, `metric-215x315-spanish-folio`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-240x332-envelope-kakugata-2-gou`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {6, "`media-col` / `input-tray` = {`tray-1`, `tray-2`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-extra-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-reloaded`, "
        "`labels-extra-heavyweight`, `envelope`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-extra-heavyweight-pre-cut-tabs`, "
        "`fabric-transfer`}",
        "DBE_DISABLE_NOTHING"},
    {7, "`media-col` / `input-tray` = {`tray-3`, `tray-4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-extra-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight`, `cardstock-extra-heavyweight-reloaded`, "
        "`labels-extra-heavyweight`, `envelope`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `pre-cut-tabs`, `cardstock-pre-cut-tabs`, "
        "`cardstock-heavyweight-pre-cut-tabs`, `cardstock-extra-heavyweight-pre-cut-tabs`, "
        "`fabric-transfer`}",
        "DBE_DISABLE_NOTHING"},
    {8, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`media-col` / `input-tray` = `tray-6`",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`cardstock-heavyweight`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-extra-heavyweight`, "
        "`labels-extra-heavyweight`, `envelope`, `cardstock-extra-heavyweight-reloaded`, `transparency`, "
        "`pre-cut-tabs`, `cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `fabric-transfer`}",
        "DBE_DISABLE_NOTHING"},
    {9, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = {`hcf-oversized`, "
        "`hcf-oversized-2-trays`} and `media-col` / `input-tray` = {`tray-6`, `tray-7`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`fabric-transfer`}",
        "-"},
    {10, "`media-type` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` = {`cardstock-heavyweight-pre-punched`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-reloaded`, "
        "`cardstock-extra-heavyweight-pre-punched`}",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "-"},
    {11, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 458 mm, "
        "cross-process 140 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`}",
        "-"},
    {12, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 140 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {13, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-5`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 210 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {15, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {17, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf-oversized-2-trays`",
        "`media-col` / `input-tray` ≠ `tray-7`",
        "-"},
    {18, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, "
        "`na-letter-cover`, `na-4x6`, `na-5x7`, `na-11x15`, `iso-a5`, `jis-b6`, `jp-hagaki-postcard`, "
        "`iso-a6`, `jp-reply-postcard`, `iso-a4-wide`, `metric-215x315-spanish-folio`, "
        "`jp-120x235-envelope-choukei-3-gou`, `jp-240x332-envelope-kakugata-2-gou`, "
        "`iso-c4-envelope-c4`, `iso-c5-envelope-c5`} and "
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized-2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized-2-trays` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`, `tray-7`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf-oversized` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 488 mm, "
        "cross-process 210 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-6`}",
        "-"},
    {21, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 148 mm to 488 mm, "
        "cross-process 100 mm to 330 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`bypass-tray`}",
        "-"},
    {22, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 182 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "-"},
    {23, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, "
        "`labels-heavyweight`, `labels-extra-heavyweight`, `envelope`, `pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`, `cardstock-heavyweight-pre-cut-tabs`, "
        "`cardstock-extra-heavyweight-pre-cut-tabs`, `fabric-transfer`}",
        "`output-gloss-col` / `output-gloss-level` = `none`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kRTNJConstraintsTrayRules{"DeviceInterface::AddRTNJConstraintsTray", kRows};

void DeviceInterface::AddRTNJConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kRTNJConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
    frame.Rules(1, 23);
}
