// Family B (kdrv-wintrell): common rules, part 1: collation of single copies, the resolutions
// of each driver language, the PostScript-only colour options, halftone
// control and the colour effect of monochrome devices.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-ms-copies` = 1",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {2, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`}",
        "-"},
    {3, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`, `1200 x 1200 x 3`}",
        "-"},
    {4, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`}",
        "-"},
    {5, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {6, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `600 x 600 x 3`, `1200 x 1200 x 3`, "
        "`1800 x 1800 x 3`}",
        "-"},
    {7, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-ms-resolution` ≠ {`1200 x 1200 x 3`, `1800 x 1800 x 3`}",
        "-"},
    {8, "`kdrv-driver-pdl` = `pdl-ps`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {9, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-ms-resolution` ≠ `1800 x 1800 x 3`",
        "-"},
    {10, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-ms-resolution` ≠ {`600 x 600 x 3`, `1200 x 1200 x 3`, `1800 x 1800 x 3`}",
        "-"},
    {11, "`kdrv-driver-pdl` = `pdl-ps`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {12, "`kdrv-device-printrateppm` ≥ 65",
        "`kdrv-printer-resolution-option` ≠ `1800 x 1800 x 3`",
        "-"},
    {13, "`kdrv-device-printrateppm` ≥ 65",
        "`kdrv-printer-resolution-option` ≠ `1800 x 1800 x 3`",
        "-"},
    {14, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`undefined-source-rgb-text` = `unspecified`",
        "-"},
    {15, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-true-gray-graphics` = `unspecified`",
        "-"},
    {16, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`undefined-source-cmyk-text` = `unspecified`",
        "-"},
    {17, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`kdrv-color-output-correction` ≠ {`simulate-srgb-display`, `srgb-display`, "
        "`kdrv-press-match`}",
        "-"},
    {18, "`kdrv-driver-pdl` = `pdl-ps`",
        "`color-adjustment-set` ≠ `none`",
        "-"},
    {19, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "disable `kdrv-ms-uni-halftone`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {20, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-ms-uni-halftone` = `ms-normal`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {21, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`print-quality-level` = `unspecified`",
        "-"},
    {22, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`color-effects-type` = `monochrome-grayscale`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kCommonWintrellConstraintsRules{"DeviceInterface::AddCommonWintrellConstraints", kRows};

void DeviceInterface::AddCommonWintrellConstraints(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kCommonWintrellConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString& id = m_oProductUniqueId;
    const uint64_t pdl = m_ullDriverCapabilityFlags;

    frame.Rule(1);
    if (pdl & kPcl5DriverBit)
        frame.Rule(2);
    // The engine-interface flag is asked only for a PCL XL driver.
    if ((pdl & kPclXlDriverBit) && !(m_pProductData && m_pProductData->UsesSamsungAPI())) {
        frame.Rule(id == u"PTLK" ? 3 : 4);
        if (IsOneOf(id, {u"PT04", u"PH50", u"PTQF", u"PTQB", u"PTEB"}))
            frame.Rule(5);
    }
    if (pdl & kPostScriptDriverBit) {
        frame.Rule(6);
        if (IsOneOf(id, {u"PK30", u"PKQH"})) {
            frame.Rule(13);
        } else if (IsOneOf(id, {u"PW04", u"PBGE"})) {
            frame.Rule(12);
        } else {
            if (IsOneOf(id, {u"PT04", u"PH50", u"PTQF", u"PTQB", u"PTEB", u"5244", u"5544"}))
                frame.Rule(9);
            else if (IsOneOf(id, {u"PS20", u"PW30"}))
                frame.Rules(7, 8);
            if (id == u"PTLK")
                frame.Rules(10, 11);
        }
    }
    frame.Rules(14, 18);
    if (IsOneOf(id, {u"PH50", u"PTQF", u"PTQB", u"PTEB"}))
        frame.Rule(19);
    if (id == u"PTLK")
        frame.Rule(20);
    frame.Rule(m_bIsColorDevice ? 21 : 22);
}
