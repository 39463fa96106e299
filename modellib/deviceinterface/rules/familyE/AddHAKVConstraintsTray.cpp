// Family E (kdrv-halvorine): the input trays of HAKV by media size.
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`na-12x19`, `na-13x19`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, "
        "`jp-reply-postcard`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, `na-6x9-envelope`, "
        "`na-9x12-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-4x6`, `na-5x7`, "
        "`na-12x18`, `na-12x19`, `na-13x18`, `na-13x19`, `iso-a6`, `iso-b6`, `jis-b6`, "
        "`jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`, "
        "`na-6x9-envelope`, `na-9x12-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`}",
        "-"},
    {3, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `executive`, `iso-a4`, "
        "`jis-b5`, `Mixed_Sizes`} and `installable-options-actual-col` / "
        "`installable-high-capacity-feeder-actual` = `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182.0 mm to 458.0 mm, cross-process 1397 tenths of a mm to 3302 tenths of a mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process "
        "182.0 mm to 432.0 mm, cross-process 1397 tenths of a mm to 297.0 mm) "
        "[AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`}",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`, `tray-6`}",
        "-"},
};

}  // namespace

const RuleSets::RuleTable HalvorineRules::kHAKVTrayRules{"DeviceInterface::AddHAKVConstraintsTray", kRows};

void DeviceInterface::AddHAKVConstraintsTray(IConstraintsIntegratorMkII& constraints)
{
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHAKVTrayRules, __LINE__);
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 1, 4);
    }
    {
        RuleSets::NestedRuleContext group;
        HalvorineRules::EachInContext(frame, 5, 7);
    }
}
