// Family D (kdrv-vonta): the tray dispatcher: one tray builder per product, and the tray rules of
// three products.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// A row holds its number, a condition, the setting required while that condition holds, and a flag
// or message, with "-" for none. Rows 1 to 3 keep high-capacity sources for letter and A4: with
// the five-tray tandem option, an `invoice` job may not name tray 3 or 4, while a `Mixed_Sizes`
// job does not meet the condition. The rows belong to different products and the builder picks
// them by number, so renumbering here means changing the calls below too.
const RuleRow kRows[] = {
    {1, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `5-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-3`, `tray-4`}",
        "-"},
    {2, "`installable-options-actual-col` / `installable-input-paper-trays-actual` = `4-trays-high-capacity-tandem-tray` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ {`tray-2`, `tray-3`}",
        "-"},
    {3, "`installable-options-actual-col` / `installable-high-capacity-feeder-actual` = `hcf` and "
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ {`na-letter`, `iso-a4`, "
        "`Mixed_Sizes`}",
        "`media-col` / `input-tray` ≠ `tray-6`",
        "-"},
    {4, "`kdrv-media-size-option` in `JobEffectiveMediaCol` = `jp-hagaki-postcard`",
        "`media-col` / `input-tray` = `bypass-tray`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25009 and "
        "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ range (process 182 mm to 432 mm, "
        "cross-process 148 mm to 297 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`media-col` / `input-tray` ≠ {`tray-1`, `tray-2`, `tray-3`, `tray-4`}",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsTrayRules{"DeviceInterface::AddVontaControllerConstraintsTray", kRows};

// Compares the product id with fixed codes and either applies rows of this file's table or hands
// `ci` to that product's own tray builder. An id that matches no branch gets no tray rows here.
void DeviceInterface::AddVontaControllerConstraintsTray(IConstraintsIntegratorMkII& ci)
{
    // Row numbers given to this frame refer to this file's table only; the product builders
    // receive `ci`, not the frame.
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsTrayRules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString id = m_pProductData->GetPrinterProductUniqueId();
    // This test stands apart from the chain below, but no later branch compares with the same
    // code, so the result is as if it were the first link.
    if (id == u"RSEJ") {
        frame.Rule(1);
    }
    if (id == u"RYWE") {
        frame.Rules(2, 3);
    } else if (id == u"RLQV") {
        AddRLQVConstraintsTray(ci);
    } else if (id == u"RPQV") {
        AddRPQVConstraintsTray(ci);
    } else if (id == u"RKLL") {
        AddRKLLConstraintsTray(ci);
    } else if (id == u"RBJR") {
        AddRBJRConstraintsTray(ci);
    } else if (id == u"RGIK") {
        AddRGIKConstraintsTray(ci);
    } else if (id == u"RVEB") {
        AddRVEBConstraintsTray(ci);
    } else if (id == u"RNLP") {
        AddRNLPConstraintsTray(ci);
    } else if (id == u"RNYK") {
        AddRNYKConstraintsTray(ci);
    } else if (id == u"RDLW") {
        AddRDLWConstraintsTray(ci);
    } else if (id == u"RFNR") {
        AddRFNRConstraintsTray(ci);
    } else if (id == u"RTNQ") {
        AddRTNQConstraintsTray(ci);
    } else if (id == u"RBQJ") {
        AddRBQJConstraintsTray(ci);
    } else if (id == u"2964") {
        Add2964ConstraintsTray(ci);
    } else if (id == u"RHLK") {
        frame.Rule(4);
        // Row 5 tests both a size range and a page-size type, so both handlers go in before it is
        // applied; row 4 compares only a named size and can come first.
        frame.SetMediaSizeRangeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeRangeConditionHandler());
        frame.SetMediaSizeTypeConditionHandler((*m_pIntegratorInterfaces).GetMediaSizeTypeConditionHandler());
        // Both halves of the condition must hold. For type 25009, a sheet of 200 mm process by 120
        // mm cross-process is outside the range, since 120 is below 148, so trays 1 to 4 are ruled
        // out; 200 by 200 mm leaves them open.
        frame.Rule(5);
    } else if (id == u"RTNJ") {
        AddRTNJConstraintsTray(ci);
    } else if (id == u"RFQN") {
        AddRFQNConstraintsTray(ci);
    }
}
