// Family E (kdrv-halvorine): the family entry. It adds the family-wide
// rules, some by product id, and calls the family's advanced, colour-option
// and resolution builders, one of the two envelope builders and the four
// area dispatchers, in a fixed order.
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

namespace {

using RuleSets::NestedRuleContext;
using RuleSets::RuleRow;

// Turns a table of text rows into rules for the printer's product, with the product id alone
// deciding which rows apply. The conditions inside the rows are data for the frame; the function
// itself branches only on the id. Rows go in partly before and partly after the builders it calls,
// all on the same integrator, and nested context objects mark by their lifetime which rows and
// builders belong together. The id lists differ from test to test, so a new product has to be
// considered for each one separately.
const RuleRow kRows[] = {
    {1, "`kdrv-ms-separator` = true",
        "`job-sheets` = `first-print-stream-page`",
        "DBE_DISABLE_CONTROLS_AND_CLEAR, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {2, "`kdrv-ms-copies` = 1",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {3, "`kdrv-one-or-more-inserts` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {4, "`kdrv-one-or-more-exceptions` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {5, "`kdrv-cover-options` ≠ `cover-none`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {6, "`media` in `AnyCover` ≠ `unspecified`",
        "`cover-type` in `AnyCover` = `print-none`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` = {`na-4x6`, `jp-hagaki-postcard`}",
        "`media-type` in `AnyEditableEffectiveMediaCol` = `cardstock-postcard`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {8, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` = {`iso-a4-tab`, `na-letter-cover`}",
        "`media-type` in `AnyEditableEffectiveMediaCol` = `pre-cut-tabs`",
        "-"},
    {9, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` ≠ {`iso-a4-tab`, `na-letter-cover`, "
        "`na-letter`, `iso-a4`, `iso-a4-wide`}",
        "`media-type` in `AnyEditableEffectiveMediaCol` ≠ `pre-cut-tabs`",
        "-"},
    {10, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` = {`iso-a4-tab`, `na-letter-cover`}",
        "`media-type` in `AnyEditableEffectiveMediaCol` = `pre-cut-tabs`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {11, "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` ≠ {`iso-a4-tab`, `na-letter-cover`, "
        "`na-letter`, `iso-a4`, `iso-a4-wide`}",
        "`media-type` in `AnyEditableEffectiveMediaCol` ≠ `pre-cut-tabs`",
        "-"},
    {12, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-margins` = `unspecified`",
        "-"},
    {13, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`kdrv-ui-finshing-booklet` ≠ {`kdrv-111`, `kdrv-110`}",
        "DBE_DISABLE_NOTHING"},
    {14, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`kdrv-ui-finshing-fold` = `unspecified`",
        "-"},
    {15, "`installable-options-actual-col` / `installable-hard-drive-actual` = `not-installed`",
        "`kdrv-job-type` ≠ {`secure-print`, `personal-print`, `personal-saved-print`, `saved-print`, "
        "`proof-print`, `delayed-print`}",
        "-"},
    {16, "`installable-options-actual-col` / `installable-duplex-unit-actual` = `not-installed`",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {17, "`media-col` / `input-tray` ≠ `automatic` and `media-col` / `input-tray` does not have tray type "
        "0",
        "`kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {18, "`media-col` / `input-tray` ≠ `automatic`",
        "`media-col` / `media-color` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {19, "`media-col` / `input-tray` ≠ `automatic` and `media-col` / `input-tray` does not have tray type "
        "0",
        "`kdrv-effective-col` / `media-col` / `media-type` = `use-ready`",
        "DBE_DISABLE_NOTHING"},
    {20, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`, `pdl-xps`}",
        "`print-quality-level` ≠ `highest-resolution`",
        "-"},
    {21, "`kdrv-cover-options` ≠ `cover-none`",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {22, "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ `unspecified`",
        "`kdrv-cover-options` = `cover-none`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {23, "`kdrv-one-or-more-inserts` = true",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {24, "`kdrv-one-or-more-exceptions` = true",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "-"},
    {25, "`sides` in `AnyJobOrException` ≠ `one-sided`",
        "`kdrv-separator-col` / `kdrv-transparency-separator` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {26, "`kdrv-separator-col` / `kdrv-transparency-separator` = {`transparency-separator-blank`, "
        "`transparency-separator-printed`}",
        "`sides` = {`one-sided`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {27, "`sides` ≠ {`one-sided`}",
        "`kdrv-separator-col` / `kdrv-transparency-separator` ≠ {`transparency-separator-blank`, "
        "`transparency-separator-printed`}",
        "DBE_DISABLE_NOTHING"},
    {28, "`media-type` in `AnyEditableEffectiveMediaCol` = `transparency`",
        "`media-color` in `AnyEditableMediaCol` ≠ `white`",
        "-"},
    {29, "`kdrv-job-type` = `proof-print`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {30, "`kdrv-job-type` = `proof-print`",
        "`sheet-collate` = `collated`",
        "-"},
};

}  // namespace

// The row numbers used in the calls below match the first column of this table, so inserting a row
// in the middle means renumbering the calls as well.
const RuleSets::RuleTable HalvorineRules::kHalvorineConstraintsRules{"DeviceInterface::AddHalvorineConstraints", kRows};

// Works straight down the id tests. For HGEF, for instance, it adds rows 1 to 6, skips 7 to 11,
// adds 12, takes the unidirectional envelope builder, adds 13 to 19, skips 20 to 28 and ends with
// 29 and 30.
void DeviceInterface::AddHalvorineConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                              IConstraintsIntegratorMkII& constraints)
{
    // The tray-type rules take their handler from the interfaces saved at
    // the start of the integration, as every builder does.
    (void)integratorInterfaces;
    HalvorineRules::BuilderFrame frame(constraints, HalvorineRules::kHalvorineConstraintsRules, __LINE__);
    // The area dispatchers called further down read the id again for themselves, from the same
    // product data.
    const CKString id = HalvorineRules::ProductUniqueId(m_pProductData);
    using HalvorineRules::IsOneOf;
    // Stays open to the end of the function, so the rows and builders below are all added while it
    // exists. Being declared after the frame, it is destroyed before it.
    NestedRuleContext base;
    frame.Rule(1);
    // Rows 2 to 5 all demand `collated`; the single-copy case has a context of its own, while
    // inserts, exceptions and covers share the next one.
    frame.RulesInContext(2, 2);
    frame.RulesInContext(3, 5);
    frame.RulesInContext(6, 6);
    HalvorineRules::AddHalvorineControllerConstraintsAdvanced(constraints, GetCommonRuleInputs());
    HalvorineRules::AddHalvorineColorOptionsConstraints(constraints, GetCommonRuleInputs());
    if (IsOneOf(id, {u"HJLG", u"JLGH"}))
        frame.RulesInContext(7, 7);
    // Rows 8 and 9 are two halves of one size test. `iso-a4-tab` demands `pre-cut-tabs` by row 8;
    // `iso-a3` is in neither list, so row 9 bars tabs; `iso-a4` appears only in the exempt list of
    // row 9, so neither row applies and the media type stays free.
    if (id == u"HWIF") {
        frame.RulesInContext(8, 8);
        NestedRuleContext one;
        NestedRuleContext two;
        NestedRuleContext three;
        frame.Rule(9);
    }
    {
        // Opened for every product, even when the id test inside adds nothing.
        NestedRuleContext tabs;
        if (IsOneOf(id, {u"HJLG", u"HWYM"})) {
            {
                // This block closes the two contexts of row 10 before the three of row 11 open,
                // which keeps the rows side by side rather than one inside the other.
                NestedRuleContext one;
                NestedRuleContext two;
                frame.Rule(10);
            }
            NestedRuleContext one;
            NestedRuleContext two;
            NestedRuleContext three;
            frame.Rule(11);
        }
    }
    if (IsOneOf(id, {u"HNQA", u"HGEF", u"HFQF", u"HNYK"}))
        frame.RulesInContext(12, 12);
    {
        NestedRuleContext one;
        NestedRuleContext two;
        NestedRuleContext three;
        // Exactly one envelope builder runs, inside the three contexts above. An id missing from
        // this list, including one the family does not name anywhere, falls to the unidirectional
        // builder.
        if (IsOneOf(id, {u"HJLK", u"HGYB", u"HFQF", u"HNYK", u"HWIF", u"HOQD", u"HAKV", u"HBSA", u"HNQA", u"HWYM"}))
            AddEnvelopeSizeTypeConstraintsBidirectional(constraints);
        else
            AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(constraints);
    }
    AddHalvorineControllerConstraintsInstallableOpt(constraints);
    HalvorineRules::AddHalvorineControllerConstraintsResolution(constraints, GetCommonRuleInputs());
    AddHalvorineControllerConstraintsTray(constraints);
    AddHalvorineControllerConstraintsOutputDestination(constraints);
    AddHalvorineControllerConstraintsFinishing(constraints);
    {
        // Row 13 sits directly in this context and row 14 one level deeper; both react to a cover
        // size other than `unspecified`.
        NestedRuleContext covers;
        frame.Rule(13);
        frame.RulesInContext(14, 14);
    }
    {
        // Here the order is reversed: the hard drive row gets the deeper context and the duplex
        // row sits directly in this one.
        NestedRuleContext installed;
        frame.RulesInContext(15, 15);
        frame.Rule(16);
    }
    if (IsOneOf(id, {u"HJLK", u"HNQA", u"SIWW", u"HOQD", u"HWIF", u"HBSA", u"HAKV", u"HGYB", u"HGEF", u"HFQF",
                     u"HNYK"})) {
        {
            NestedRuleContext tray;
            // Row 17 tests the tray type, so the handler has to be in place before the row is
            // added. The saved interfaces are dereferenced here, so they must be set before this
            // function is called.
            frame.SetTrayMediaTypeHandler(m_pIntegratorInterfaces->GetTrayMediaTypeHandler());
            frame.Rule(17);
        }
        // Row 18 has no tray-type test: a tray other than `automatic` is enough to ask for the
        // `use-ready` colour, whereas row 17 also looks at the tray's type before it asks for the
        // `use-ready` media type.
        frame.RulesInContext(18, 18);
    }
    {
        NestedRuleContext tray;
        // Set again because the earlier call sits in a branch that only the listed products enter;
        // for other ids, such as PO04, row 19 would otherwise be added without the handler.
        frame.SetTrayMediaTypeHandler(m_pIntegratorInterfaces->GetTrayMediaTypeHandler());
        frame.Rule(19);
    }
    if (id == u"HWIF")
        frame.Rule(20);
    if (IsOneOf(id, {u"HWIF", u"HOQD", u"HBSA", u"HAKV", u"HGYB", u"HFQF"})) {
        // Rows 21 and 22 work in opposite directions: a cover clears the transparency separator,
        // and a chosen separator leads back to `cover-none`, marked as a preference. Rows 26 and
        // 27 do the same between the separator and `sides`, in a context of their own.
        frame.RulesInContext(21, 25);
        frame.RulesInContext(26, 27);
    }
    // Not the same list as the one above: HJLK is added and HAKV is left out.
    if (IsOneOf(id, {u"HJLK", u"HWIF", u"HOQD", u"HBSA", u"HFQF", u"HGYB"}))
        frame.RulesInContext(28, 28);
    // Added for every product, straight into the base context; proof printing needs both collation
    // attributes set to `collated`.
    frame.Rules(29, 30);
}
