// Family E (kdrv-halvorine): HOQD trays.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"

namespace {

// Removes HOQD input trays that don't suit the paper. Small sheets and `iso-c4-envelope-c4` lose
// trays 1 to 4, the other listed envelopes keep `tray-1`, and sizes of page-size type 25009 are
// judged by their dimensions. The method equips the frame with a range and a type handler, both
// needed by row 3, and then runs the pattern.
const RuleSets::RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-3.5x5.5`, `na-4x6`, "
        "`na-5x7`, `iso-a5`, `iso-a6`, `iso-b6`, `jis-b6`, `jp-hagaki-postcard`, `jp-reply-postcard`, "
        "`iso-c4-envelope-c4`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`iso-c5-envelope-c5`, "
        "`na-6x9-envelope`, `na-9x12-envelope`, `na-3.875x7.5-envelope-monarch`, "
        "`iso-designated-long-envelope-dl`, `na-number-10-envelope`}",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 4318 tenths of a mm, "
        "cross-process 1397 tenths of a mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`input-tray` in `AnyJobOrSpecialPageMediaCol` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
};

} // namespace

// Row 3 accepts 182 mm to 431.8 mm in the process direction and 139.7 mm to 297 mm across, the
// tenths converted. A 150 mm by 200 mm sheet of type 25009 is too short and loses trays 1 to 4.
const RuleSets::RuleTable HalvorineRules::kHOQDConstraintsTrayRules{"DeviceInterface::AddHOQDConstraintsTray", kRows};

void HalvorineRules::AddHOQDConstraintsTray(IConstraintsIntegratorMkII& integrator,
                                            const RuleSets::CommonRuleInputs& inputs)
{
    RuleSets::RuleFrame frame(integrator, kHOQDConstraintsTrayRules, CECIE_ADD_DI_HALV_CONSTRAINTS,
                              kBuildersSourceFile, 5055);
    // Both handlers have to be in place before the pattern reaches row 3.
    frame.SetMediaSizeRangeConditionHandler(RangeHandler(inputs));
    frame.SetMediaSizeTypeConditionHandler(TypeHandler(inputs));
    frame.RulesByPattern("((1) (2)) ((3))");
}
