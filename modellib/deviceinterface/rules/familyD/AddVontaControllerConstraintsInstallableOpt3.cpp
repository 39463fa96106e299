// Family D (kdrv-vonta): installable options, set 3: finishing options by output delivery unit,
// storage and duplex unit.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`simple-catch-tray`, "
        "`offset-catch-tray`, `c-type-finisher`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`simple-catch-tray`, "
        "`offset-catch-tray`, `c-type-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`d-fold`} and "
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `installed`",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = {`installed`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs`",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `not-installed`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `hcs`",
        "`installable-options-actual-col` / `installable-inserter-unit-actual` = `installed`",
        "-"},
    {6, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "disable `installable-options-actual-col` / `installable-inserter-unit-actual`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {8, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`booklet-finisher`, "
        "`hcs-booklet-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-2-trays`, "
        "`hcf-oversized-2-trays`}",
        "`media-col` / `input-tray` ≠ `tray-7`",
        "-"},
    {10, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-2-trays`, "
        "`hcf-oversized-2-trays`, `hcf-oversized`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-oversized`, "
        "`hcf-oversized-2-trays`}",
        "`media-type` in `AnyJobSpecialPagePadPrintingEffectiveMediaCol` ≠ {`cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-glossy`, `cardstock-glossy-reloaded`, "
        "`cardstock-lightweight-glossy-reloaded`, `cardstock-lightweight-glossy`, `stationery-glossy`, "
        "`stationery-heavyweight-glossy`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {13, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`color-adjustment-set` = `unspecified`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`standard-finisher`, "
        "`booklet-finisher`, `standard-finisher-ftm`, `hcs-standard-finisher`, `hcs-booklet-finisher`, "
        "`hcs-standard-finisher-ftm`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` ≠ {`not-installed`}",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`standard-finisher-ftm`, "
        "`hcs-standard-finisher-ftm`}",
        "`finishings-col` / `finishing-template` = `unspecified`",
        "-"},
    {16, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf-oversized-2-trays`",
        "-"},
    {17, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`standard-finisher-ftm`, "
        "`hcs`, `hcs-booklet-finisher`, `hcs-standard-finisher`, `hcs-standard-finisher-ftm`}",
        "-"},
    {18, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs-standard-finisher`, "
        "`booklet-finisher`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {20, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed` and "
        "`installable-options-actual-col` / `installable-ram-disk-actual` = `not-installed`",
        "`kdrv-job-type` ≠ {`secure-print`, `personal-saved-print`, `delayed-print`}",
        "-"},
    {21, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {22, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`kdrv-page-layout` ≠ `unspecified` [preferred alternate value `1-up`]",
        "CRE_PREVENT_CAPABILITY_REMOVAL"},
    {23, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`}",
        "-"},
    {24, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {25, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {26, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`media-col` / `input-tray` ≠ {`tray-4`}",
        "-"},
    {27, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsInstallableOpt3Rules{"DeviceInterface::AddVontaControllerConstraintsInstallableOpt3", kRows};

void DeviceInterface::AddVontaControllerConstraintsInstallableOpt3(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsInstallableOpt3Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    const CKString model = m_pProductData->GetModelName();
    if (id == u"RTNJ") {
        frame.Rules(1, 3);
    }
    if (id == u"RFQN") {
        frame.Rules(4, 15);
        if (model == u"Kovra H10 Copier-Printer") {
            frame.Rules(16, 19);
        }
    }
    if (id == u"RZKE" || id == u"RSKL" || id == u"RTQD") {
        frame.Rules(20, 23);
    }
    if (id == u"RSKL" || id == u"RTQD") {
        frame.Rules(24, 26);
    }
    if (id == u"RTQD") {
        frame.Rule(27);
    }
}
