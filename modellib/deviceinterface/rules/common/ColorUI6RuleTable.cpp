// The rules of DeviceInterface::AddNewColorUIConstraints6 in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

// Holds seventeen rules as text, fifteen of which form a regular grid. While the adjustment set is
// anything but custom colour correction, rows 1 to 15 prefer automatic for five groups (RGB, CMYK,
// gray, spot colour, rendering intent), each in the order graphics, images, text. Row 8 shows the
// pattern: two full groups of three come before it, so it is the second entry of the third group,
// gray images. Row 16 holds the job's lightness at 0 for fax, and row 17 takes the control panel
// setting out of output colour correction. AddNewColorUIConstraints6 picks the rows by number.
const RuleRow kRows[] = {
    {1, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-rgb-graphics` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {2, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-rgb-images` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {3, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-rgb-text` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {4, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-cmyk-graphics` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {5, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-cmyk-images` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {6, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-cmyk-text` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {7, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-gray-graphics` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {8, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-gray-images` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {9, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-source-gray-text` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {10, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-spot-color-graphics` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {11, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-spot-color-images` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {12, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`undefined-spot-color-text` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {13, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`rendering-intent-graphics` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {14, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`rendering-intent-images` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {15, "`color-adjustment-set` ≠ `kdrv-custom-color-correction`",
     "`rendering-intent-text` = `automatic`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {16, "`kdrv-job-type` = `fax`",
     "`adjust-lightness` in `Job` = 0",
     "`DBE_DISABLE_CONTROLS`"},
    {17, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
     "`kdrv-color-output-correction` ≠ `kdrv-use-printer-control-panel-setting`",
     "-"},
};

} // namespace

// Row 17 is the one row here that depends on the product id, so it has to keep its own number.
// AddNewColorUIConstraints uses this table as the alternative to set 5 and never adds both.
const RuleTable kColorUI6{"DeviceInterface::AddNewColorUIConstraints6", kRows};

} // namespace RuleSets::CommonRules
