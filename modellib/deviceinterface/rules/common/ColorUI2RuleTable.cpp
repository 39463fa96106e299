// The rules of DeviceInterface::AddNewColorUIConstraints2 in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

const RuleRow kRows[] = {
    {1, "`undefined-source-cmyk-text` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-saturation`",
     "`DBE_DISABLE_CONTROLS`"},
    {2, "`undefined-source-cmyk-text` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-cyan-red`",
     "`DBE_DISABLE_CONTROLS`"},
    {3, "`undefined-source-cmyk-text` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-magenta-green`",
     "`DBE_DISABLE_CONTROLS`"},
    {4, "`undefined-source-cmyk-text` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-yellow-blue`",
     "`DBE_DISABLE_CONTROLS`"},
    {5, "`undefined-source-cmyk-images` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`images`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-saturation`",
     "`DBE_DISABLE_CONTROLS`"},
    {6, "`undefined-source-cmyk-images` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`images`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-cyan-red`",
     "`DBE_DISABLE_CONTROLS`"},
    {7, "`undefined-source-cmyk-images` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`images`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-magenta-green`",
     "`DBE_DISABLE_CONTROLS`"},
    {8, "`undefined-source-cmyk-images` = `monochrome-grayscale` and `adjust-custom-color-col` / `custom-object-type` = {`images`} and `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `adjust-custom-color-col` / `adjust-yellow-blue`",
     "`DBE_DISABLE_CONTROLS`"},
    {9, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-text` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-saturation`",
     "`DBE_DISABLE_CONTROLS`"},
    {10, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-text` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-cyan-red`",
     "`DBE_DISABLE_CONTROLS`"},
    {11, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-text` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-magenta-green`",
     "`DBE_DISABLE_CONTROLS`"},
    {12, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-text` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`text-and-graphics`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-yellow-blue`",
     "`DBE_DISABLE_CONTROLS`"},
    {13, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-images` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`images`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-saturation`",
     "`DBE_DISABLE_CONTROLS`"},
    {14, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-images` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`images`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-cyan-red`",
     "`DBE_DISABLE_CONTROLS`"},
    {15, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-images` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`images`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-magenta-green`",
     "`DBE_DISABLE_CONTROLS`"},
    {16, "`kdrv-custom-config-color-adjustments-col` / `undefined-source-cmyk-images` = `monochrome-grayscale` and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-object-type` = {`images`} and `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `custom-source-space` = {`cmyk`}",
     "disable `kdrv-custom-config-color-adjustments-col` / `adjust-custom-color-col` / `adjust-yellow-blue`",
     "`DBE_DISABLE_CONTROLS`"},
};

} // namespace

const RuleTable kColorUI2{"DeviceInterface::AddNewColorUIConstraints2", kRows};

} // namespace RuleSets::CommonRules
