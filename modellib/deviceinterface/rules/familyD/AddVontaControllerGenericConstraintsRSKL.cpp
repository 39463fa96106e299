// Family D (kdrv-vonta): the general rules of RSKL.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// The size range is 210 to 355.6 mm in the process direction and 139.7 to 215.9 mm across it, and
// rows 1 and 3 each spell it out, so a new limit has to go into both. A sheet of 300 by 250 mm is
// too wide: row 1 bars trays 1 to 4 and row 3 forces one-sided. A C5 envelope, 162 by 229 mm, can
// fit the range, which is why row 2 names it. Rows 5 and 8 to 10 hold for every specified
// `kdrv-driver-pdl`, and also where that feature is unsupported, so they pin their settings to
// `unspecified`.
const RuleRow kRows[] = {
    {1, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 3556 tenths of a mm, "
        "cross-process 1397 tenths of a mm to 2159 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` = {`iso-c5-envelope-c5`}",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {3, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 210 mm to 3556 tenths of a mm, "
        "cross-process 1397 tenths of a mm to 2159 tenths of a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` = `one-sided`",
        "information-button message 2509"},
    {4, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`}",
        "`sides` = `one-sided`",
        "information-button message 2509"},
    {5, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-finishing-binding-edge` = `unspecified`",
        "-"},
    {6, "`kdrv-driver-pdl` = `pdl-xps`",
        "`installable-options-actual-col` / `installable-fax-out-actual` = `not-installed`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {7, "`installable-options-actual-col` / `installable-job-storage-actual` = `not-installed`",
        "`kdrv-job-type` ≠ {`secure-print`, `personal-saved-print`}",
        "-"},
    {8, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-completed-jobs` = `unspecified`",
        "-"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-other-jobs` = `unspecified`",
        "-"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notification-alert-tone` = `unspecified`",
        "-"},
    {11, "`kdrv-job-type` ≠ `fax` and `kdrv-driver-pdl` = `pdl-pclxl`",
        "`print-quality-level` = {`standard`, `enhanced`}",
        "-"},
    {12, "`kdrv-job-type` = `fax`",
        "`fax-out-col` / `send-speed` = `g3-auto`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {13, "`kdrv-driver-pdl` ≠ `pdl-pclxl`",
        "`kdrv-ms-resolution` ≠ {`400 x 200 x 3`}",
        "-"},
    {14, "`kdrv-driver-pdl` ≠ `pdl-pclxl`",
        "`kdrv-printer-resolution-option` ≠ {`400 x 200 x 3`}",
        "-"},
    {15, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-job-identification` ≠ `print-id-banner-sheet`",
        "-"},
    {16, "`kdrv-driver-pdl` = `pdl-ps`",
        "`job-sheets` ≠ `job-start-sheet`",
        "-"},
    {17, "`installable-options-actual-col` / `installable-product-family-actual` = `tuvrel`",
        "`kdrv-ui-installable-fax-passcode` = `kdrv-ui-fax-passcode-disable`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerGenericConstraintsRSKLRules{"DeviceInterface::AddVontaControllerGenericConstraintsRSKL", kRows};

// Applies the whole table in one pass. Rows 11 and 12 divide on the job type: the print-quality
// limit for `pdl-pclxl` leaves fax jobs out, while the send-speed row applies to fax jobs alone.
void DeviceInterface::AddVontaControllerGenericConstraintsRSKL(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerGenericConstraintsRSKLRules, RuleSets::RuleFrame::kNoOwnContext);
    // Rows 1 and 3 test a size range, so this handler must be in place before the rows are
    // applied. No row here tests a page-size type, so no type handler is set.
    frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
    // The bounds are the first and last row numbers, both included. A row 18 added to the table
    // would stay unused until the upper bound is raised.
    frame.Rules(1, 17);
}
