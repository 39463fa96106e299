// Family D (kdrv-vonta): rule builder 1 of 4: job types, collation, colour, page description
// languages, passcodes, booklets and print quality to resolution, by product and by the driver's
// language.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-job-type` = `save`",
        "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` ≠ `Mixed_Sizes`",
        "-"},
    {2, "`kdrv-job-type` = `save`",
        "`kdrv-application-col` / `media-col` / `kdrv-media-size-option` ≠ `Mixed_Sizes`",
        "-"},
    {3, "`kdrv-job-type` ≠ `fax` and `kdrv-ms-copies` = 1",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {4, "`kdrv-job-type` ≠ `fax` and `pad-printing` = `unspecified` and `kdrv-ms-copies` = 1",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {5, "`color-effects-type` = `monochrome-grayscale`",
        "disable `undefined-source-rgb-text`",
        "DBE_DISABLE_CONTROLS"},
    {6, "`color-effects-type` = `monochrome-grayscale`",
        "disable `undefined-source-cmyk-text`",
        "DBE_DISABLE_CONTROLS"},
    {7, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`adjust-bw-darkness-value` = `unspecified`",
        "-"},
    {8, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-print-page-mode` = `unspecified`",
        "-"},
    {9, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`print-quality-level` ≠ {`highest-quality`, `highest-resolution`}",
        "-"},
    {10, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`kdrv-printer-resolution-option` = {`200 x 200 x 3`, `400 x 400 x 3`, `600 x 600 x 3`}",
        "-"},
    {11, "`kdrv-driver-pdl` = `pdl-pclxl` and `kdrv-job-type` = `fax`",
        "`print-quality-level` ≠ `highest-resolution`",
        "-"},
    {12, "`kdrv-privileged-color-print` = `No`",
        "`color-effects-type` ≠ `color`",
        "-"},
    {13, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`job-accounting-user-passcode-encryption` = `kdrv-job-accounting-user-id-passcode-encryption`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {14, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`job-billing-passcode-encryption` = `kdrv-job-billing-id-passcode-encryption`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {15, "`kdrv-job-type` = `fax`",
        "disable `kdrv-watermark`",
        "DBE_DISABLE_CONTROLS"},
    {16, "`kdrv-job-type` = `save`",
        "`print-quality-level` = `high-speed`",
        "-"},
    {17, "`kdrv-job-type` = `save`",
        "`kdrv-ms-copies` = 1",
        "-"},
    {18, "`kdrv-job-type` = `save`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {19, "`kdrv-job-type` = `save`",
        "`sheet-collate` = `collated`",
        "-"},
    {20, "`kdrv-job-type` = `save`",
        "`sides` = `one-sided`",
        "-"},
    {21, "`kdrv-job-type` = `save`",
        "`feed-orientation` = `long-edge-first`",
        "-"},
    {22, "`kdrv-job-type` = `save`",
        "`job-offset` = {`none`}",
        "-"},
    {23, "`kdrv-job-type` = `proof-print`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {24, "`kdrv-job-type` = `proof-print`",
        "`sheet-collate` = `collated`",
        "-"},
    {25, "`kdrv-driver-pdl` ≠ `pdl-ps` and `kdrv-job-type` = `save`",
        "`kdrv-booklet` = false",
        "-"},
    {26, "`kdrv-driver-pdl` ≠ `pdl-ps` and `kdrv-job-type` = `save`",
        "`kdrv-page-layout-outlines` = `off`",
        "-"},
    {27, "`kdrv-job-type` = `save`",
        "`kdrv-cover-options` = `cover-none`",
        "-"},
    {28, "`kdrv-job-type` = `save`",
        "`kdrv-tuvrel-separator` = `unspecified`",
        "-"},
    {29, "`kdrv-job-type` = `save`",
        "`kdrv-transparency-separator` = `unspecified`",
        "-"},
    {30, "`kdrv-job-type` = `save`",
        "disable `kdrv-color-output-correction`",
        "DBE_DISABLE_CONTROLS"},
    {31, "`kdrv-job-type` = `save`",
        "disable `undefined-source-cmyk-text`",
        "DBE_DISABLE_CONTROLS"},
    {32, "`kdrv-booklet` = true",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {33, "`kdrv-job-type` = {`secure-print`, `delayed-print`, `fax`, `save`}",
        "`kdrv-job-identification` = `unspecified`",
        "-"},
    {34, "`kdrv-driver-pdl` = `pdl-ps`",
        "`job-sheets` = `unspecified`",
        "-"},
    {35, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-job-identification` ≠ `print-id-banner-sheet`",
        "-"},
    {36, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`undefined-source-rgb-text` = `unspecified`",
        "-"},
    {37, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`undefined-source-cmyk-text` = `unspecified`",
        "-"},
    {38, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`undefined-source-cmyk-images` = `undefined-source-cmyk-text`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL, priority OBSERVER_PRIORITY_CONSTRAINTS_LOW"},
    {39, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`output-gloss-col` / `output-gloss-level` = `unspecified`",
        "-"},
    {40, "`print-quality-level` = `high-speed`",
        "`output-gloss-col` / `output-gloss-level` ≠ `standard`",
        "-"},
    {41, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`stationery-lightweight`, "
        "`transparency`, `cardstock-lightweight`, `cardstock-lightweight-reloaded`, `cardstock`, "
        "`cardstock-heavyweight`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-reloaded`, "
        "`cardstock-heavyweight-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, `labels`, "
        "`cardstock-lightweight-glossy-reloaded`, `envelope`, `cardstock-lightweight-glossy`}",
        "`output-gloss-col` / `output-gloss-level` ≠ `standard`",
        "-"},
    {42, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`}",
        "`kdrv-page-rotation` = `unspecified`",
        "-"},
    {43, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-margins` = `unspecified`",
        "-"},
    {44, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`, `pdl-ps`}",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {45, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `envelope`}",
        "`print-quality-level` ≠ `highest-resolution` [preferred alternate value `high-speed`]",
        "-"},
    {46, "`media-col` / `input-tray` = `bypass-tray` and `kdrv-bypass-tray-media-type` = {`transparency`, "
        "`envelope`}",
        "`print-quality-level` ≠ `highest-resolution` [preferred alternate value `high-speed`]",
        "-"},
    {47, "`print-quality-level` = {`high-speed`, `highest-quality`, `highest-resolution`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {48, "`print-quality-level` = {`high-speed`, `highest-quality`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {49, "`print-quality-level` = `highest-resolution`",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {50, "`print-quality-level` = `high-speed`",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {51, "`print-quality-level` = `high-speed`",
        "`kdrv-ms-resolution` = `300 x 300 x 3`",
        "-"},
    {52, "`print-quality-level` = {`highest-quality`, `highest-resolution`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {53, "`print-quality-level` = {`high-speed`, `highest-quality`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {54, "`print-quality-level` = {`highest-resolution`}",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {55, "`print-quality-level` = {`high-speed`, `highest-quality`}",
        "`kdrv-ms-resolution` = `300 x 300 x 3`",
        "-"},
    {56, "`print-quality-level` = `highest-resolution`",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {57, "`kdrv-job-type` ≠ `fax` and `print-quality-level` = {`standard`, `enhanced`, `photographic`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {58, "`print-quality-level` = {`standard`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {59, "`print-quality-level` = `enhanced`",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {60, "`print-quality-level` = {`high-speed`, `highest-quality`}",
        "`kdrv-ms-resolution` = `300 x 300 x 3`",
        "-"},
    {61, "`print-quality-level` = {`high-speed`, `highest-quality`}",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {62, "`print-quality-level` = {`highest-resolution`}",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {63, "`print-quality-level` = `high-speed`",
        "`kdrv-ms-resolution` = `300 x 300 x 3`",
        "-"},
    {64, "`print-quality-level` = `highest-quality`",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {65, "`print-quality-level` = `highest-resolution`",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {66, "`print-quality-level` = `high-speed`",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {67, "`print-quality-level` = `highest-quality`",
        "`kdrv-ms-resolution` = `1200 x 1200 x 3`",
        "-"},
    {68, "`kdrv-driver-pdl` = `pdl-ps`",
        "`kdrv-cover-options` = `unspecified`",
        "-"},
    {69, "`kdrv-driver-pdl` = `pdl-ps`",
        "`cover-front` = `unspecified`",
        "-"},
    {70, "`kdrv-driver-pdl` = `pdl-ps`",
        "`cover-back` = `unspecified`",
        "-"},
    {71, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-completed-jobs` = `unspecified`",
        "-"},
    {72, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-other-jobs` = `unspecified`",
        "-"},
    {73, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notification-alert-tone` = `unspecified`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraints1Rules{"DeviceInterface::AddVontaControllerConstraints1", kRows};

void DeviceInterface::AddVontaControllerConstraints1(SourceDataIntegratorInterfaces& interfaces)
{
    IConstraintsIntegratorMkII& ci = interfaces.GetConstraintsIntegrator();
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraints1Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    const bool kcptSupported = m_pProductData->IsKCPTSupported();
    const bool postScriptDriver = (m_ullDriverCapabilityFlags & kPostScriptDriverBit) != 0;
    const bool hpgl2Driver = (m_ullDriverCapabilityFlags & kHpgl2DriverBit) != 0;

    if (!kcptSupported) {
        frame.Rules(1, 2);
    }
    if (!IsFeatureSupported(interfaces, FEATURE_PAD_PRINTING)) {
        frame.Rule(3);
    } else {
        frame.Rule(4);
    }
    frame.Rules(5, 9);
    if (hpgl2Driver) {
        frame.Rule(10);
    }
    frame.Rules(11, 14);
    if (!postScriptDriver) {
        frame.Rule(15);
    }
    if (!hpgl2Driver) {
        frame.Rule(16);
    }
    frame.Rules(17, 24);
    if (IsFeatureSupported(interfaces, FEATURE_KDRV_BOOKLET)) {
        frame.Rules(25, 26);
    }
    frame.Rules(27, 29);
    if (id == u"RSEJ" || id == u"RYWE" || id == u"RTNJ") {
        frame.Rules(30, 31);
    }
    frame.Rules(32, 33);
    if (id == u"2964") {
        frame.Rules(34, 35);
    }
    frame.Rules(36, 40);
    if (id != u"RTNJ") {
        frame.Rule(41);
    }
    frame.Rule(42);
    if (id == u"RKLL" || id == u"2964") {
        frame.Rule(43);
    }
    frame.Rule(44);
    if (id == u"RGIK") {
        frame.Rules(45, 46);
    }
    // Print quality to resolution: the driver's language first, then the product.
    if (postScriptDriver) {
        if (id == u"RVEB") {
            frame.Rule(47);
        } else {
            frame.Rules(48, 49);
        }
    } else if (hpgl2Driver) {
        frame.Rule(50);
    } else if (id == u"RVLN" || id == u"RBJR" || id == u"RFNR" || id == u"RNLP" || id == u"RDLW") {
        frame.Rules(66, 67);
    } else if (id == u"RLQV" || id == u"RSEJ" || id == u"RTNQ" || id == u"RPQV") {
        frame.Rules(63, 65);
    } else if (id == u"RHLK") {
        frame.Rules(51, 52);
    } else if (id == u"RVEB" || id == u"RNYK") {
        frame.Rules(61, 62);
    } else if (id == u"RBQJ") {
        frame.Rules(53, 54);
    } else if (id == u"RYWE" || id == u"RKLL") {
        frame.Rule(60);
    } else if (id == u"RGIK") {
        frame.Rules(55, 56);
    } else if (id == u"RZKE") {
        frame.Rule(57);
    } else if (id == u"RSKL" || id == u"RTQD") {
        frame.Rules(58, 59);
    }
    if (id == u"2964") {
        frame.Rules(68, 70);
    }
    if (id == u"2764" || id == u"2964" || id == u"RHLK") {
        frame.Rules(71, 73);
    }
}
