// Family D (kdrv-vonta): rule builder 3 of 4: the finishing builders, the envelope and colour sets,
// stored jobs, covers, fonts and booklet trimming.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-job-type` = `save`",
        "`kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "-"},
    {2, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`insert-sheet` = `unspecified`",
        "-"},
    {3, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "`page-overrides` = `unspecified`",
        "-"},
    {4, "`kdrv-ms-separator` = true",
        "`kdrv-job-type` ≠ {`secure-print`, `proof-print`, `delayed-print`, `fax`, `save`}",
        "-"},
    {5, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `stationery-lightweight`, "
        "`cardstock-lightweight-reloaded`, `cardstock-heavyweight`, `cardstock-reloaded`, "
        "`cardstock-glossy-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-heavyweight-reloaded`, `labels`, "
        "`transparency`, `pre-cut-tabs`, `envelope`, `cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `fabric-transfer`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `stationery-glossy-reloaded`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {6, "`media-type` in `AnyCoverEffectiveMediaCol` = {`cardstock-glossy`, `stationery-reloaded`, "
        "`cardstock`, `cardstock-pre-printed`, `labels`, `labels-heavyweight`, `cardstock-pre-cut-tabs`, "
        "`transparency`, `pre-cut-tabs`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {7, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `cardstock`, "
        "`transparency`, `bond-heavyweight`, `labels`, `envelope`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {8, "`media-type` in `AnyCoverEffectiveMediaCol` = {`stationery-reloaded`, `stationery-lightweight`, "
        "`cardstock-lightweight-reloaded`, `cardstock`, `cardstock-heavyweight`, `cardstock-reloaded`, "
        "`cardstock-glossy-reloaded`, `cardstock-heavyweight-glossy`, "
        "`cardstock-heavyweight-glossy-reloaded`, `cardstock-heavyweight-reloaded`, `labels`, "
        "`transparency`, `pre-cut-tabs`, `envelope`, `cardstock-heavyweight-pre-punched`, "
        "`cardstock-extra-heavyweight-pre-punched`, `cardstock-extra-heavyweight`, "
        "`cardstock-extra-heavyweight-reloaded`, `fabric-transfer`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-ms-true-type-opt` = `ms-download`",
        "-"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-ms-ps-true-type-dl-option` = `ms-native`",
        "-"},
    {11, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-ms-uni-true-type-dl-option` = `ms-true-type`",
        "-"},
    {12, "`print-quality-level` = `highest-quality`",
        "`kdrv-print-page-mode` = `Off`",
        "-"},
    {13, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-enable-booklet-trim` = `unspecified`",
        "-"},
    {14, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` = `unspecified`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`finishings-col` / `booklet-making` / `booklet-square-fold-type` = `unspecified`",
        "-"},
    {16, "`kdrv-enable-booklet-trim` ≠ `unspecified`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` ≠ `unspecified`",
        "-"},
    {17, "`kdrv-enable-booklet-trim` = `unspecified`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` = `unspecified`",
        "-"},
    {18, "`kdrv-enable-booklet-trim` = `unspecified`",
        "disable `finishings-col` / `booklet-making` / `booklet-trim-width`",
        "DBE_DISABLE_CONTROLS"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraints3Rules{"DeviceInterface::AddVontaControllerConstraints3", kRows};

void DeviceInterface::AddVontaControllerConstraints3(SourceDataIntegratorInterfaces& interfaces)
{
    IConstraintsIntegratorMkII& ci = interfaces.GetConstraintsIntegrator();
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraints3Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();

    AddVontaControllerConstraintsFinishing1(ci);
    AddVontaControllerConstraintsFinishing2(ci);

    if (id == u"RTNJ" || id == u"RTNQ" || id == u"RBQJ") {
        frame.Rule(1);
    }
    AddNewColorUIConstraints(ci);
    if (id == u"RLQV") {
        frame.Rules(2, 3);
    }
    if (id == u"RLQV" || id == u"RPQV") {
        frame.Rule(4);
    }
    if (id == u"RTNJ") {
        frame.Rule(5);
    } else if (id == u"RFQN") {
        frame.Rule(6);
    } else if (id == u"RBQJ") {
        frame.Rule(7);
    } else {
        frame.Rule(8);
    }
    if (id == u"RHLK") {
        frame.Rules(9, 12);
    }
    if (id == u"RTNJ" || id == u"RFQN" || id == u"RFNR") {
        frame.Rules(13, 18);
    }
}
