// Family D (kdrv-vonta): the general rules of RZKE.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Rows 3 and 5 share one range, 210 to 355.6 mm process by 148 to 215.9 mm cross-process, and must
// change together: a sheet of 200 by 150 mm is too short, so it loses trays 1 and 2 and must be
// one-sided. Row 4 names the C5 envelope because its 162 by 229 mm can pass the range test. Rows
// 10, 11 and 13 each rule out `photographic` alone, so it remains only for one-sided jobs on the
// two lightweight cardstocks with none of row 13's colour corrections. Under `pdl-pclxl`, row 18
// asks for `enhanced` regardless.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-dev-sync-app-and-driver-black-and-white` = `unspecified`",
        "-"},
    {2, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-sync-app-and-driver-black-and-white` = `unspecified`",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 3556 tenths of a mm, "
        "cross-process 148 mm to 2159 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` = {`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`}",
        "-"},
    {5, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 3556 tenths of a mm, "
        "cross-process 148 mm to 2159 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` = `one-sided`",
        "information-button message 2509"},
    {6, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-finishing-binding-edge` = `unspecified`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `n`",
        "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `dn`",
        "`installable-options-actual-col` / `installable-duplex-unit-actual` = `installed`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-hard-drive-actual` = `installed`",
        "`installable-options-actual-col` / `installable-ram-disk-actual` = `not-installed`",
        "DBE_DISABLE_NOTHING"},
    {10, "`sides` = {`two-sided-long-edge`, `two-sided-short-edge`}",
        "`print-quality-level` ≠ `photographic`",
        "DBE_DISABLE_NOTHING"},
    {11, "`media-type` in `JobEffectiveMediaCol` ≠ {`cardstock-lightweight`, "
        "`cardstock-lightweight-glossy`}",
        "`print-quality-level` ≠ `photographic`",
        "DBE_DISABLE_NOTHING"},
    {12, "`kdrv-effective-col` / `media-col` / `media-type` ≠ `use-ready`",
        "`media-col` / `input-tray` = `automatic`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {13, "`kdrv-color-output-correction` = {`monochrome-grayscale`, `none`, `vivid-color`}",
        "`print-quality-level` ≠ `photographic`",
        "DBE_DISABLE_NOTHING"},
    {14, "`installable-options-actual-col` / `installable-product-family-actual` = `tuvrel`",
        "`kdrv-job-type` ≠ `fax`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-product-family-actual` = `tuvrel`",
        "`fax-out-col` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {16, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-color-output-correction` = {`automatic`, `monochrome-grayscale`}",
        "-"},
    {17, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-job-identification` ≠ `print-id-banner-sheet`",
        "-"},
    {18, "`kdrv-driver-pdl` = {`pdl-pclxl`}",
        "`print-quality-level` = `enhanced`",
        "DBE_DISABLE_NOTHING"},
    {19, "`kdrv-job-type` = `fax`",
        "`fax-out-col` / `send-speed` = `g3-auto`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {20, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-completed-jobs` = `unspecified`",
        "-"},
    {21, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-other-jobs` = `unspecified`",
        "-"},
    {22, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notification-alert-tone` = `unspecified`",
        "-"},
    {23, "`kdrv-driver-pdl` ≠ `pdl-pclxl`",
        "`kdrv-ms-resolution` ≠ {`200 x 200 x 3`, `400 x 200 x 3`}",
        "-"},
    {24, "`kdrv-driver-pdl` ≠ `pdl-pclxl`",
        "`kdrv-printer-resolution-option` ≠ {`200 x 200 x 3`, `400 x 200 x 3`}",
        "-"},
    {25, "`installable-options-actual-col` / `installable-product-family-actual` = `tuvrel`",
        "`kdrv-ui-installable-fax-passcode` = `kdrv-ui-fax-passcode-disable`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
};
}  // namespace

// The string repeats the builder's qualified name, so renaming the method means updating it here
// as well.
const RuleSets::RuleTable VontaRules::kVontaControllerGenericConstraintsRZKERules{"DeviceInterface::AddVontaControllerGenericConstraintsRZKE", kRows};

// Some rows tie installed options to each other rather than to job settings: the module value `n`
// goes with no duplex unit and `dn` with one installed, and a hard drive goes with no RAM disk.
// Rows 14, 15 and 25 act together for the product family `tuvrel`: fax is dropped as a job type,
// its settings become `unspecified` and the passcode control is disabled, so a change to fax
// support has to touch all three.
void DeviceInterface::AddVontaControllerGenericConstraintsRZKE(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerGenericConstraintsRZKERules, RuleSets::RuleFrame::kNoOwnContext);
    // Serves the range tests in rows 3 and 5, so it comes before the rows are applied.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // Applies rows 1 to 25 inclusive; the upper bound has to grow with the table, or added rows
    // are left out.
    frame.Rules(1, 25);
}
