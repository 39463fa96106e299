// Family D (kdrv-vonta): the output bins each installed output option allows.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ `automatic`",
        "-"},
    {2, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `finisher-output`, `main`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `center`, `center-bottom`, "
        "`center-top`, `main`}",
        "-"},
    {4, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `b-type-finisher`",
        "`output-bin` ≠ {`top`, `right-top`, `booklet-maker-bin`, `center-bottom`, `center-top`, "
        "`finisher-output`}",
        "-"},
    {5, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher`",
        "`output-bin` ≠ {`center`, `booklet-maker-bin`}",
        "-"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `center-bottom`, "
        "`center-top`}",
        "-"},
    {7, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher-booklet-maker`",
        "`output-bin` ≠ {`center`, `center-bottom`, `finisher-output`, `main`}",
        "-"},
    {8, "`kdrv-job-type` = `save`",
        "`output-bin` = `automatic`",
        "-"},
    {9, "`kdrv-job-type` = `save` and "
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `offset-catch-tray`",
        "`output-bin` = `automatic`",
        "-"},
    {10, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` = {`automatic`, `top`, `bottom`}",
        "-"},
    {11, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` = {`automatic`, `center`}",
        "-"},
    {12, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `stacker-1`}",
        "-"},
    {13, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` = {`automatic`, `center-top`, `center-bottom`}",
        "-"},
    {14, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` = {`automatic`, `center`}",
        "-"},
    {15, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` = {`automatic`, `center`, `finisher-tray`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `offset-catch-tray`",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `finisher-output`, `main`}",
        "-"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `finisher-output`, `main`}",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `center`, `center-bottom`, "
        "`center-top`, `main`}",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`}",
        "`output-bin` ≠ {`stacker`, `top`, `right-top`, `booklet-maker-bin`, `center-bottom`, "
        "`center-top`}",
        "-"},
    {20, "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed`",
        "`output-bin` ≠ `side`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `c-type-finisher`",
        "`output-bin` ≠ {`center-top`, `center-bottom`, `finisher-output`}",
        "-"},
    {22, "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {23, "`kdrv-driver-pdl` ≠ `unspecified`",
        "disable `output-bin`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {24, "`kdrv-driver-pdl` = `pdl-ps`",
        "`output-bin` = `unspecified`",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` ≠ {`center`, `finisher-output`, `stacker`}",
        "-"},
    {26, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` ≠ {`center-bottom`, `center-top`, `center`, `finisher-output`}",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
        "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` = `automatic`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {28, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`}",
        "`output-bin` ≠ {`center-bottom`, `center-top`, `stacker`}",
        "-"},
    {29, "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ `side`",
        "-"},
    {30, "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed`",
        "`output-bin` ≠ `side`",
        "-"},
    {31, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` ≠ {`center`, `finisher-output`, `stacker`}",
        "-"},
    {32, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet` and "
        "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed`",
        "`output-bin` = `automatic`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {33, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher`",
        "`output-bin` ≠ {`center-bottom`, `center`, `finisher-output`}",
        "-"},
    {34, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `a-type-finisher` and "
        "`installable-options-actual-col` / `installable-output-bin-side-actual` = `not-installed`",
        "`output-bin` = `automatic`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {35, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`}",
        "`output-bin` ≠ {`center-bottom`, `stacker`}",
        "-"},
    {36, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`output-bin` ≠ {`center`, `finisher-output`, `stacker`}",
        "-"},
    {37, "`installable-options-actual-col` / `installable-booklet-module-actual` = `not-installed`",
        "`output-bin` ≠ {`booklet-maker-bin`, `stacker`}",
        "-"},
    {38, "`installable-options-actual-col` / `installable-booklet-module-actual` = `installed`",
        "`output-bin` ≠ `finisher-output`",
        "-"},
    {39, "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "`output-bin` ≠ `stacker-2`",
        "-"},
    {40, "`installable-options-actual-col` / `installable-mailbox-unit-actual` = `not-installed`",
        "`output-bin` ≠ {`mailbox-1`, `mailbox-2`, `mailbox-3`, `mailbox-4`, `mailbox-5`, `mailbox-6`, "
        "`mailbox-7`, `mailbox-8`, `mailbox-9`, `mailbox-10`}",
        "-"},
    {41, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ `booklet-finisher`",
        "`output-bin` ≠ {`booklet-maker-bin`}",
        "-"},
    {42, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`standard-finisher`, "
        "`booklet-finisher`}",
        "`output-bin` ≠ {`center`, `right-top`, `finisher-output`}",
        "-"},
    {43, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`standard-finisher`, "
        "`booklet-finisher`} and "
        "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` ≠ `installed` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ {`right-top`}",
        "-"},
    {44, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`standard-finisher`, "
        "`booklet-finisher`} and "
        "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` = `installed` [CONDITION_FALSE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ {`center`}",
        "-"},
    {45, "`installable-options-actual-col` / `installable-high-capacity-stacker-actual` = `not-installed` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`output-bin` ≠ {`tray-hcs`, `stacker-hcs`}",
        "-"},
    {46, "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "`output-bin` ≠ `stacker-2`",
        "-"},
    {47, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `output-bin-500-sheet`",
        "`output-bin` = `automatic`",
        "-"},
    {48, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `ab-type-finisher`",
        "`output-bin` = `finisher-output`",
        "-"},
    {49, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`offset-catch-tray`, "
        "`simple-catch-tray`}",
        "`output-bin` ≠ {`right-top`, `right-bottom`}",
        "-"},
    {50, "`installable-options-actual-col` / `installable-booklet-module-actual` = `installed` and "
        "`kdrv-ui-finshing-booklet` = {`kdrv-111`, `kdrv-110`}",
        "`output-bin` = `automatic`",
        "-"},
    {51, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`type-sb`, "
        "`type-sb-booklet-maker`} and "
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `labels-heavyweight`, "
        "`labels-extra-heavyweight`, `cardstock-heavyweight-glossy-reloaded`, "
        "`cardstock-extra-heavyweight-reloaded`, `cardstock-reloaded`, `envelope`}",
        "`output-bin` ≠ `stacker-1`",
        "-"},
    {52, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`standard-finisher`, "
        "`booklet-finisher`, `standard-finisher-ftm`}",
        "`output-bin` ≠ {`tray-hcs`, `stacker-hcs`}",
        "-"},
    {53, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs`",
        "`output-bin` ≠ {`top`, `stacker`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsOutputDestinationRules{"DeviceInterface::AddVontaControllerConstraintsOutputDestination", kRows};

void DeviceInterface::AddVontaControllerConstraintsOutputDestination(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsOutputDestinationRules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    if (id == u"RSEJ") {
        frame.Rule(1);
    }
    if (id == u"RSEJ" || id == u"RYWE" || id == u"RVLN" || id == u"RLQV") {
        frame.Rules(2, 7);
    }
    if (id == u"RYWE") {
        frame.Rule(8);
    } else if (!(id == u"RLQV" || id == u"RTNQ")) {
        frame.Rule(9);
    }
    if (id == u"RTNQ") {
        frame.Rules(10, 12);
    } else if (id == u"RBQJ") {
        frame.Rules(13, 15);
    } else if (id == u"RPQV" || id == u"RVEB") {
        frame.Rule(16);
        frame.Rules(18, 22);
    } else if (id == u"RNLP") {
        frame.Rules(17, 22);
    } else if (id == u"RHLK") {
        frame.Rules(23, 24);
    } else if (id == u"RKLL") {
        frame.Rules(25, 29);
    } else if (id == u"RBJR") {
        frame.Rules(30, 35);
    } else if (id == u"RNYK") {
        frame.Rules(36, 40);
    } else if (id == u"RDLW") {
        frame.Rules(36, 39);
    } else if (id == u"RFNR") {
        frame.Rules(41, 46);
    } else if (id == u"RGIK") {
        frame.Rules(47, 48);
    } else if (id == u"RTNJ") {
        frame.Rules(49, 50);
    }
    if (id == u"RTNQ") {
        frame.Rule(51);
    }
    if (id == u"RFQN") {
        frame.Rules(52, 53);
    }
}
