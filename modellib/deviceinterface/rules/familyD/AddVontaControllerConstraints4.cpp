// Family D (kdrv-vonta): rule builder 4 of 4: collation, margins, covers, special-page media, saved
// jobs, trays, separators and job types.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-one-or-more-inserts` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {2, "`kdrv-one-or-more-exceptions` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {3, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-margins` = `unspecified`",
        "-"},
    {4, "`media` in `AnyCover` ≠ `unspecified`",
        "`cover-type` in `AnyCover` = `print-none`",
        "-"},
    {5, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-dev-accounting-prompt-option` ≠ {`for-color`, `for-color-and-fax`}",
        "-"},
    {6, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`standard-finisher-ftm`, "
        "`hcs-standard-finisher-ftm`, `hcs`, `hcs-standard-finisher`, `hcs-booklet-finisher`, "
        "`hcs-standard-finisher-ftm`}",
        "-"},
    {7, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf-oversized-2-trays`",
        "-"},
    {8, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-margins` = `unspecified`",
        "-"},
    {10, "`print-quality-level` = `highest-resolution`",
        "`image-enhancement` ≠ `optimal-image-quality`",
        "-"},
    {11, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`}",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`pre-cut-tabs`, "
        "`cardstock-pre-cut-tabs`}",
        "-"},
    {12, "`input-tray` in `AnyInsertMediaCol` ≠ `automatic`",
        "`media-type` in `AnyInsertEffectiveMediaCol` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {13, "`page-overrides` / `media-col` / `input-tray` ≠ `automatic`",
        "`media-type` in `AnyExceptionEffectiveMediaCol` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {14, "`media-type` in `AnyCoverEffectiveMediaCol` ≠ `use-ready`",
        "`input-tray` in `AnyCoverMediaCol` = `automatic`",
        "DBE_DISABLE_NOTHING"},
    {15, "`input-tray` in `AnyInsertMediaCol` ≠ `automatic`",
        "`media-color` in `AnyInsertMediaCol` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {16, "`page-overrides` / `media-col` / `input-tray` ≠ `automatic`",
        "`page-overrides` / `media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {17, "`media-color` in `AnyCoverMediaCol` ≠ `use-ready`",
        "`input-tray` in `AnyCoverMediaCol` = `automatic`",
        "DBE_DISABLE_NOTHING"},
    {18, "`kdrv-job-type` = `save`",
        "`image-enhancement` = `automatic`",
        "-"},
    {19, "`kdrv-job-type` = `save`",
        "`image-enhancement` = `optimal-image-quality`",
        "-"},
    {20, "`kdrv-job-type` = `save`",
        "`kdrv-finishing-binding-edge` = `bind-automatic`",
        "-"},
    {21, "`media-col` / `input-tray` ≠ `automatic` and "
        "`media-col` / `input-tray` does not have tray type 0",
        "`kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {22, "`media-col` / `input-tray` ≠ `automatic` and "
        "`media-col` / `input-tray` does not have tray type 0",
        "`media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {23, "`media-col` / `input-tray` ≠ `automatic` and "
        "`media-col` / `input-tray` does not have tray type 0 and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`metric-210x900-banner`, "
        "`metric-297x1200-banner`} [CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED]",
        "`kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {24, "`media-col` / `input-tray` ≠ `automatic` and "
        "`media-col` / `input-tray` does not have tray type 0 and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`metric-210x900-banner`, "
        "`metric-297x1200-banner`} [CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED]",
        "`media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {25, "`separator-sheets` / `media-col` / `input-tray` ≠ `unspecified`",
        "`separator-sheets` / `kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {26, "`separator-sheets` / `media-col` / `tray-feed` ≠ `unspecified`",
        "`separator-sheets` / `kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {27, "`separator-sheets` / `media-col` / `input-tray` ≠ `unspecified`",
        "`separator-sheets` / `media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {28, "`separator-sheets` / `media-col` / `tray-feed` ≠ `unspecified`",
        "`separator-sheets` / `media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {29, "`separator-sheets` / `separator-sheets-type` = `none`",
        "disable `separator-sheets` / `kdrv-priv-ui-separators-summary-state`",
        "DBE_DISABLE_CONTROLS_AND_CLEAR"},
    {30, "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ `unspecified`",
        "`separator-sheets` / `separator-sheets-type` = `none`",
        "DBE_DISABLE_NOTHING"},
    {31, "`separator-sheets` / `separator-sheets-type` ≠ `none`",
        "disable `kdrv-priv-ui-transparency-separators`",
        "DBE_DISABLE_CONTROLS"},
    {32, "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ `unspecified`",
        "disable `separator-sheets`",
        "DBE_DISABLE_CONTROLS"},
    {33, "`kdrv-dk-secure-print-bypass` ≠ \"\" [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-job-type` = `normal-print`",
        "-"},
    {34, "`kdrv-dk-job-mode-override` ≠ \"\" [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`kdrv-job-type` = `normal-print`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraints4Rules{"DeviceInterface::AddVontaControllerConstraints4", kRows};

void DeviceInterface::AddVontaControllerConstraints4(SourceDataIntegratorInterfaces& interfaces)
{
    IConstraintsIntegratorMkII& ci = interfaces.GetConstraintsIntegrator();
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraints4Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    const CKString model = m_pProductData->GetModelName();

    if (id == u"RTNQ" || id == u"RTNJ" || id == u"RBQJ" || id == u"RFQN" || id == u"RFNR" || id == u"RTQD") {
        frame.Rules(1, 3);
    }
    frame.Rule(4);
    AddVontaKPIFConstraints(interfaces);
    if (id == u"RVLN") {
        frame.Rule(5);
    }
    if (model == u"Kovra H10 Copier-Printer") {
        frame.Rules(6, 8);
    }
    if (id != u"RSKL") {
        frame.Rule(9);
    }
    if (id == u"RFQN") {
        frame.Rules(10, 17);
    }
    if (id != u"RFQN") {
        frame.Rule(18);
    } else {
        frame.Rule(19);
    }
    frame.Rule(20);
    if (id != u"RTQD") {
        frame.SetTrayMediaTypeHandler(interfaces.GetTrayMediaTypeHandler());
        frame.Rule(21);
        frame.SetTrayMediaTypeHandler(interfaces.GetTrayMediaTypeHandler());
        frame.Rule(22);
    } else {
        frame.SetTrayMediaTypeHandler(interfaces.GetTrayMediaTypeHandler());
        frame.Rule(23);
        frame.SetTrayMediaTypeHandler(interfaces.GetTrayMediaTypeHandler());
        frame.Rule(24);
    }
    frame.Rules(25, 32);
    if (IsFeatureSupported(interfaces, FEATURE_KDRV_DK_SECURE_PRINT_BYPASS)) {
        frame.Rule(33);
    }
    if (IsFeatureSupported(interfaces, FEATURE_KDRV_DK_JOB_MODE_OVERRIDE)) {
        frame.Rule(34);
    }
}
