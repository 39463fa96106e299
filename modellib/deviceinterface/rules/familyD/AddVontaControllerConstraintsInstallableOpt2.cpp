// Family D (kdrv-vonta): installable options, set 2: trays by paper-tray configuration and feeder,
// printer module, duplex unit and memory.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = {`4-trays`, "
        "`4-trays-high-capacity-tandem-tray`}",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {3, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {4, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {5, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {8, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "-"},
    {9, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`type-sb`, "
        "`type-sb-booklet-maker`, `c-type-finisher-booklet-maker`}",
        "-"},
    {10, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ `hcf`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {11, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {13, "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `not-installed`",
        "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`, `tray-4`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays`",
        "`media-col` / `input-tray` ≠ `tray-4`",
        "-"},
    {18, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed`",
        "`sheet-collate` = `unspecified`",
        "-"},
    {19, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed`",
        "`kdrv-job-type` = `normal-print`",
        "-"},
    {20, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`sides` = `one-sided`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `2-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`}",
        "-"},
    {22, "`installable-options-actual-col` / `installable-hard-drive-actual` = `installed`",
        "`installable-options-actual-col` / `installable-tuvrel-module-actual` ≠ `n`",
        "-"},
    {23, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `n`",
        "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "-"},
    {24, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `n`",
        "`installable-options-actual-col` / `installable-memory-actual` = {`256`, `384`, "
        "`640`} [preferred alternate value `256`]",
        "-"},
    {25, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `dn`",
        "`installable-options-actual-col` / `installable-duplex-unit-actual` = `installed`",
        "-"},
    {26, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `dn`",
        "`installable-options-actual-col` / `installable-memory-actual` = {`256`, `384`, "
        "`640`} [preferred alternate value `256`]",
        "-"},
    {27, "`installable-options-actual-col` / `installable-tuvrel-module-actual` = `dt`",
        "`installable-options-actual-col` / `installable-memory-actual` = {`256`, `512`, `768`, "
        "`1280`} [preferred alternate value `256`]",
        "-"},
    {28, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-2-trays`}",
        "`media-col` / `input-tray` ≠ `tray-7`",
        "-"},
    {29, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {30, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-2-trays`, "
        "`hcf-oversized-2-trays`}",
        "`media-col` / `input-tray` ≠ `tray-7`",
        "-"},
    {31, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` ≠ {`hcf-2-trays`, "
        "`hcf-oversized-2-trays`, `hcf-oversized`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {32, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {33, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `3-trays`",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {34, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `not-installed`",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsInstallableOpt2Rules{"DeviceInterface::AddVontaControllerConstraintsInstallableOpt2", kRows};

void DeviceInterface::AddVontaControllerConstraintsInstallableOpt2(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsInstallableOpt2Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    if (id == u"RYWE") {
        frame.Rules(1, 3);
    }
    if (id == u"RLQV" || id == u"RTNQ") {
        frame.Rule(4);
    }
    if (id == u"RVLN" || id == u"RBJR") {
        frame.Rules(5, 6);
    }
    if (id == u"RLQV") {
        frame.Rules(7, 10);
    } else if (id == u"RTNQ") {
        frame.Rule(11);
    } else if (id == u"RHLK") {
        frame.Rules(12, 17);
    } else if (id == u"2964") {
        frame.Rules(18, 27);
    } else if (id == u"RTNJ" || id == u"RNYK") {
        frame.Rule(34);
    } else if (id == u"RDLW") {
        frame.Rules(28, 29);
    } else if (id == u"RFNR") {
        frame.Rules(30, 31);
    } else if (id == u"RBQJ") {
        frame.Rules(32, 33);
    }
}
