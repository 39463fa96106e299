// The rules of DeviceInterface::AddNewColorUIConstraints4 in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

// Holds nineteen rules as text that a later stage picks by number, in two blocks. Rows 1 to 15
// share one condition, a driver language of PCL 5 or PCL XL, and each names a different colour
// attribute as unspecified, with no options. Rows 16 to 19 look inside the custom colour
// collection: once its source space is monochrome, saturation and the three colour balance
// controls of that same collection are disabled. AddNewColorUIConstraints4 asks for 1 to 15 and
// for 16 to 19 as fixed ranges, so a row added, removed or renumbered here means changing those
// ranges too.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`print-settings` = `unspecified`",
     "-"},
    {2, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-lightness` = `unspecified`",
     "-"},
    {3, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-contrast` = `unspecified`",
     "-"},
    {4, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-saturation` = `unspecified`",
     "-"},
    {5, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-cyan-red` = `unspecified`",
     "-"},
    {6, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-magenta-green` = `unspecified`",
     "-"},
    {7, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-yellow-blue` = `unspecified`",
     "-"},
    {8, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-source-rgb-text` = `unspecified`",
     "-"},
    {9, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-source-rgb-images` = `unspecified`",
     "-"},
    {10, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-source-cmyk-text` = `unspecified`",
     "-"},
    {11, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-source-cmyk-images` = `unspecified`",
     "-"},
    {12, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-spot-color-text` = `unspecified`",
     "-"},
    {13, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`undefined-spot-color-images` = `unspecified`",
     "-"},
    {14, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`spot-color-mapping` = `unspecified`",
     "-"},
    {15, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
     "`adjust-custom-color-col` = `unspecified`",
     "-"},
    {16, "`adjust-custom-color-col` / `custom-source-space` = {`monochrome`}",
     "disable `adjust-custom-color-col` / `adjust-saturation`",
     "`DBE_DISABLE_CONTROLS`"},
    {17, "`adjust-custom-color-col` / `custom-source-space` = {`monochrome`}",
     "disable `adjust-custom-color-col` / `adjust-cyan-red`",
     "`DBE_DISABLE_CONTROLS`"},
    {18, "`adjust-custom-color-col` / `custom-source-space` = {`monochrome`}",
     "disable `adjust-custom-color-col` / `adjust-magenta-green`",
     "`DBE_DISABLE_CONTROLS`"},
    {19, "`adjust-custom-color-col` / `custom-source-space` = {`monochrome`}",
     "disable `adjust-custom-color-col` / `adjust-yellow-blue`",
     "`DBE_DISABLE_CONTROLS`"},
};

} // namespace

// The table is the name CommonRuleSets.cpp uses to reach these rows. kRows sits in an unnamed
// namespace, so the other table files can reuse that name without a clash at link time.
const RuleTable kColorUI4{"DeviceInterface::AddNewColorUIConstraints4", kRows};

} // namespace RuleSets::CommonRules
