// Production family (kdrv-lumtar): the main rules: darkness mode, print engine, undefined-source
// and halftone sync, copies, job types, special media, monochrome colour
// settings; the output-destination builders; postcard and heavy media.
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

// Many rows work in pairs or chains, so read them together before changing one. Some pairs split a
// condition into equal and not equal, so that a feature gets a value either way, as 23 and 24 do
// for job-hold-until. Others run in both directions, as 4 and 5 do for toner saver and darkness
// mode. The condition on kdrv-driver-pdl in 9 to 13 and 43 also holds where that feature is
// unsupported, so those rows do not depend on which language is chosen.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`adjust-bw-darkness-mode` = `unspecified`",
        "-"},
    {2, "`adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`kdrv-margins` = `kdrv-margins-none`",
        "DBE_DISABLE_NOTHING"},
    {3, "`adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "DBE_DISABLE_NOTHING"},
    {4, "`adjust-bw-darkness-mode` = `mernavik764-adjustable`",
        "`toner-saver` in `AnyJobOrException` = `none`",
        "DBE_DISABLE_NOTHING"},
    {5, "`toner-saver` in `AnyJobOrException` = `standard`",
        "`adjust-bw-darkness-mode` ≠ `mernavik764-adjustable`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`professional-mff`, `professional-plus-mff`}",
        "`installable-options-actual-col` / `installable-print-engine-actual` ≠ `dual`",
        "-"},
    {7, "`installable-options-actual-col` / `installable-print-engine-actual` = `dual`",
        "`installable-options-actual-col` / `installable-enhanced-image-quality-actual` = `installed`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {8, "`installable-options-actual-col` / `installable-print-engine-actual` = `dual`",
        "`installable-options-actual-col` / `installable-productivity-pack-actual` = `installed`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`undefined-source-rgb-graphics` in `AnyJobOrException` = `undefined-source-rgb-text` in "
        "`AnyJobOrException`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`undefined-source-cmyk-graphics` in `AnyJobOrException` = `undefined-source-cmyk-text` in "
        "`AnyJobOrException`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {11, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`undefined-source-gray-graphics` in `AnyJobOrException` = `undefined-source-gray-text` in "
        "`AnyJobOrException`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {12, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` in `AnyJobOrException` = `halftone-images` in `AnyJobOrException`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {13, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` in `AnyJobOrException` = `halftone-text` in `AnyJobOrException`",
        "DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL"},
    {14, "`kdrv-media-sides-coated` in `AnyEditableMediaCol` = {`unspecified`, `uncoated`}",
        "disable `kdrv-media-coating` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {15, "`opi-image-insertion` = `do-not-insert`",
        "`opi-image-pre-scan` = `no-pre-scan`",
        "-"},
    {16, "`kdrv-copies-selection` ≠ `Override-Application-Copies`",
        "`copies` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {17, "`kdrv-copies-selection` = `Override-Application-Copies`",
        "`copies` ≠ `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {18, "`kdrv-copies-selection` = `Use-Application-Copies`",
        "`kdrv-ms-copies` = 1..9999",
        "DBE_DISABLE_NOTHING"},
    {19, "`kdrv-copies-selection` = `Printer-Default-Copies`",
        "`copies` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {20, "`kdrv-ms-copies` ≠ 1",
        "`kdrv-copies-selection` = `Use-Application-Copies`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {21, "`copies` ≠ `unspecified`",
        "`kdrv-copies-selection` ≠ `Printer-Default-Copies`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {22, "`copies` = `unspecified`",
        "`kdrv-copies-selection` = `Use-Application-Copies`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {23, "`kdrv-job-type` = `hold-job`",
        "`job-hold-until` = `indefinite`",
        "DBE_DISABLE_NOTHING"},
    {24, "`kdrv-job-type` ≠ `hold-job`",
        "`job-hold-until` = `no-hold`",
        "DBE_DISABLE_NOTHING"},
    {25, "`kdrv-job-type` = `normal-print`",
        "`job-save-disposition` / `save-disposition` = `none`",
        "DBE_DISABLE_NOTHING"},
    {26, "`kdrv-job-type` = `saved-print`",
        "`job-save-disposition` / `save-info` ≠ `unspecified`",
        "-"},
    {27, "`kdrv-job-type` ≠ `saved-print`",
        "`job-save-disposition` / `save-info` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {28, "`kdrv-job-type` = `create-background-form`",
        "`form-save` / `form-save-disposition` = `save-only`",
        "DBE_DISABLE_NOTHING"},
    {29, "`kdrv-job-type` ≠ `create-background-form`",
        "`form-save` / `form-save-disposition` = `none`",
        "DBE_DISABLE_NOTHING"},
    {30, "`kdrv-job-type` = `create-background-form`",
        "`form-save` / `form-save-info` ≠ `unspecified`",
        "-"},
    {31, "`kdrv-job-type` ≠ `create-background-form`",
        "`form-save` / `form-save-info` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {32, "`kdrv-driver-pdl` = `pdl-ps`",
        "`pcl-paper-source-col` = `unspecified`",
        "-"},
    {33, "`media-type` in `AnyJobOrExceptionEffectiveMediaCol` = {`labels`, `transparency`, `tab-stock`, "
        "`pre-cut-tabs`, `envelope`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 370"},
    {34, "`media-type` in `AnyCoverEffectiveMediaCol` = {`labels`, `transparency`, `pre-cut-tabs`, "
        "`envelope`}",
        "`cover-type` in `AnyCover` ≠ {`print-back`, `print-both`}",
        "-"},
    {35, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `transparency`",
        "`media-color` in `AnyJobOrSpecialPageMediaCol` ≠ `no-color`",
        "-"},
    {36, "`kdrv-booklet` = true",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` ≠ `pre-cut-tabs`",
        "DBE_DISABLE_NOTHING"},
    {37, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-rgb-images` in `AnyJobOrException` = `unspecified`",
        "-"},
    {38, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-rgb-text` in `AnyJobOrException` = `unspecified`",
        "-"},
    {39, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-cmyk-images` in `AnyJobOrException` = `unspecified`",
        "-"},
    {40, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-cmyk-text` in `AnyJobOrException` = `unspecified`",
        "-"},
    {41, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-gray-images` in `AnyJobOrException` = `unspecified`",
        "-"},
    {42, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`undefined-source-gray-text` in `AnyJobOrException` = `unspecified`",
        "-"},
    {43, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`color-destination-profile-front` = `color-destination-profile-back`",
        "DBE_DISABLE_NOTHING"},
    {44, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`color-destination-profile-front` in `AnyJobOrException` = `unspecified`",
        "-"},
    {45, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`rendering-intent-images` in `AnyJobOrException` = `unspecified`",
        "-"},
    {46, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`rendering-intent-text` in `AnyJobOrException` = `unspecified`",
        "-"},
    {47, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`rendering-intent-graphics` in `AnyJobOrException` = `unspecified`",
        "-"},
    {48, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`trapping` in `AnyJobOrException` = `unspecified`",
        "-"},
    {49, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`black-overprint` in `AnyJobOrException` = `unspecified`",
        "-"},
    {50, "`color-effects-type` = `monochrome-grayscale`",
        "disable `trap-width-fast`",
        "DBE_DISABLE_CONTROLS"},
    {51, "`color-effects-type` = `monochrome-grayscale`",
        "disable `trap-width-slow`",
        "DBE_DISABLE_CONTROLS"},
    {52, "`trapping` in `AnyJobOrException` = {`unspecified`, `off`} [USE_UNSPECIFIED]",
        "`trap-width-fast` in `AnyJobOrException` = `unspecified`",
        "-"},
    {53, "`trapping` in `AnyJobOrException` = {`unspecified`, `off`} [USE_UNSPECIFIED]",
        "`trap-width-slow` in `AnyJobOrException` = `unspecified`",
        "-"},
    {54, "`trapping` in `AnyJobOrException` = {`unspecified`, `off`}",
        "disable `trap-width-fast` in `AnyJobOrException`",
        "DBE_DISABLE_CONTROLS"},
    {55, "`trapping` in `AnyJobOrException` = {`unspecified`, `off`}",
        "disable `trap-width-slow` in `AnyJobOrException`",
        "DBE_DISABLE_CONTROLS"},
    {56, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-lightness` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {57, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-contrast` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {58, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-saturation` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {59, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-cyan-red` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {60, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-magenta-green` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {61, "`color-effects-type` in `AnyJobOrException` = `monochrome-grayscale`",
        "`adjust-yellow-blue` in `AnyJobOrException` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {62, "`color-effects-type` = `monochrome-grayscale`",
        "`highlight-map` = `unspecified`",
        "-"},
    {63, "`color-effects-type` = `monochrome-grayscale`",
        "`highlight-map-color` = `unspecified`",
        "-"},
    {64, "`color-effects-type` = `monochrome-grayscale`",
        "`highlight-colorant` = `unspecified`",
        "-"},
    {65, "`color-effects-type` = `monochrome-grayscale`",
        "`highlight-colorant-mismatch` = `unspecified`",
        "-"},
    {66, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`jp-hagaki-postcard`, "
        "`na-4x6`, `na-postcard`, `na-5x7`, `na-6x9`, `jp-reply-postcard`}",
        "`media-weight-metric` in `AnyJobOrSpecialPageMediaCol` = `unspecified`",
        "DBE_DISABLE_NOTHING, CT_INTERATTRIBUTE_PREFERENCE"},
    {67, "size of `kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = range (process 0 "
        "mm to 209 mm, cross-process 0 mm to 1000 mm)",
        "`media-weight-metric` in `AnyJobOrSpecialPageMediaCol` ≥ 80 [OR_VALUE_IS_UNSPECIFIED]",
        "-"},
    {68, "`media-weight-metric` in `AnyJobOrExceptionMediaCol` ≥ 221 [AND_VALUE_IS_NOT_UNSPECIFIED, "
        "USE_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
};

}  // namespace

// Defined after kRows in the same source, so the rows are initialised before the table that is
// built from them.
const RuleSets::RuleTable ProductionRules::kProductionConstraints1Rules{"DeviceInterface::AddProductionConstraints1", kRows};

// Adds rules 1 to 65, then runs the output-destination builders, then adds 66 to 68. Rule 36 and
// the last three depend on the product id or model name; the others up to 65 are added for every
// product. Keep the calls in step with the row numbers, since a row that no call names is not
// added.
void DeviceInterface::AddProductionConstraints1(IConstraintsIntegratorMkII& constraints)
{
    // This frame stays alive to the end of the function, including while the output-destination
    // builders run on the same constraints object.
    LumtarFrame frame(constraints, kProductionConstraints1Rules, kLineConstraints1);
    // Needed by rule 67, which tests the sheet size against a range; setting it here puts it in
    // place before the first rule.
    frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
    // The id selects rules 36, 66 and 67 and the FQNR builder.
    const CKString id = ProductId(m_pProductData);
    // Used for rule 68 alone, which is chosen by full model name, so a renamed model would lose
    // that rule.
    const CKString model = ModelName(m_pProductData);
    using RuleSets::NestedRuleContext;

    // Rules 2 to 4 make the adjustable darkness mode require no margins, 600 x 600 x 3 and no
    // toner saver. Rule 5 is the way back: turning toner saver to standard moves the darkness mode
    // off adjustable, as a preference.
    frame.RulesInContext(1, 5);
    // Rule 6 rules out a dual engine with the two mff units. Rules 7 and 8 are marked as
    // preferences, asking for the image quality and productivity options once the engine is dual.
    frame.RulesInContext(6, 8);
    {
        // Rules 9 to 11 keep the graphics setting equal to the text setting for rgb, cmyk and
        // gray. Rules 38, 40 and 42 rely on this: they clear only the text settings, and the
        // graphics ones follow through the equality.
        NestedRuleContext engineSync;
        frame.RulesInContext(9, 9);
        frame.RulesInContext(10, 10);
        frame.RulesInContext(11, 11);
    }
    {
        // Both rules share halftone-graphics, which makes all three settings equal: if images must
        // match graphics and graphics must match text, then images match text too. Dropping either
        // rule would let one of the three drift.
        NestedRuleContext halftoneSync;
        frame.RulesInContext(12, 12);
        frame.RulesInContext(13, 13);
    }
    // Uncoated or unspecified sides leave nothing for a coating to apply to, so only the control
    // is disabled; the rule sets no value.
    frame.RulesInContext(14, 14);
    frame.RulesInContext(15, 15);
    {
        // The two contexts nest, and C++ destroys them in reverse order, so selection ends before
        // copies.
        NestedRuleContext copies;
        NestedRuleContext selection;
        // Rules 16 to 19 go from the chosen selection to the counts. With
        // Override-Application-Copies, rule 17 requires copies to have a value; with either other
        // choice, rule 16 requires it to be unspecified.
        frame.RulesInContext(16, 16);
        frame.RulesInContext(17, 17);
        frame.RulesInContext(18, 18);
        // Printer-Default-Copies leaves copies unspecified and, unlike rule 18, puts no range on
        // kdrv-ms-copies.
        frame.RulesInContext(19, 19);
        // These preferences go from the counts back to the selection. Setting kdrv-ms-copies to 5
        // asks for Use-Application-Copies through rule 20, and giving copies a value steers away
        // from Printer-Default-Copies through rule 21.
        frame.RulesInContext(20, 22);
    }
    // The two conditions are opposites, so leaving hold-job brings job-hold-until back to no-hold
    // instead of keeping indefinite.
    frame.RulesInContext(23, 24);
    // Pairs 26 and 27, 28 and 29, and 30 and 31 set the save fields for one job type and clear
    // them for the others. With saved-print, save-info needs a value; after a change to
    // normal-print, rule 27 empties it and rule 25 sets the disposition to none.
    for (unsigned rule = 25; rule <= 32; ++rule)
        frame.RulesInContext(rule, rule);
    {
        // Rule 33 also covers tab-stock and names an information message; the cover version, rule
        // 34, lists neither.
        NestedRuleContext specialMedia;
        frame.RulesInContext(33, 33);
    }
    // Covers are limited through cover-type instead of sides: the values that print on the back
    // are the ones ruled out for these media.
    frame.RulesInContext(34, 34);
    // no-color is left to transparency alone; choosing it with another media type breaks this
    // rule.
    frame.RulesInContext(35, 35);
    {
        // The context is created for every product and only the rule inside depends on the id.
        // Moving the test outside would change what other products open.
        NestedRuleContext booklet;
        if (IsOneOf(id, {u"TNQF", u"TNQU", u"TNJH", u"TNJU"}))
            frame.RulesInContext(36, 36);
    }
    {
        // Covers rules 37 to 51, so the monochrome clean-up and the profile equality it depends on
        // are added under one context.
        NestedRuleContext monochrome;
        frame.Rules(37, 42);
        // Sits among the monochrome rules because rule 44 clears only the front profile; this
        // equality carries the cleared value to the back one.
        frame.RulesInContext(43, 43);
        // Clearing trapping in rule 48 meets the condition of rules 52 and 53, which then clear
        // both trap widths; 50 and 51 only disable the width controls.
        frame.Rules(44, 51);
    }
    // The first two rules empty the trap widths and the last two disable their controls. With
    // trapping set to off, both widths become unspecified and can't be edited.
    frame.RulesInContext(52, 55);
    // Each of the six colour adjustments is cleared and its control disabled in one rule, where
    // the trap widths use separate rules for the two effects.
    frame.Rules(56, 61);
    frame.RulesInContext(62, 65);

    // Runs for every product, before the product-specific destinations and before rule 66.
    AddProductionConstraintsOutputDestination(constraints);
    // Adds to the general destination rules and does not replace them, so FQNR and FQNU get both
    // sets.
    if (IsOneOf(id, {u"FQNR", u"FQNU"}))
        AddConstraintsOutputDestinationFQNR(constraints);

    {
        // Opened whatever the id, as with the booklet context above; products outside the list add
        // nothing in it.
        NestedRuleContext postcards;
        // For the listed postcard and small sizes, rule 66 prefers an unspecified weight, so a
        // weight picked for an earlier sheet need not carry over.
        if (IsOneOf(id, {u"8774", u"877U", u"FAVL", u"FAVU", u"TNQF", u"TNQU", u"TNJH", u"TNJU", u"QFGQ", u"FQNR",
                         u"FQNU"}))
            frame.Rule(66);
    }
    // Short sheets need heavier stock: at 200 mm process length a weight of 75 breaks the rule,
    // while 90 or an unspecified weight passes.
    if (IsOneOf(id, {u"YST", u"YST9"}))
        frame.RulesInContext(67, 67);
    // From a weight of 221 up, these presses print one side only: 220 may still be two-sided, 250
    // may not. The tag on the condition leaves out an unspecified weight.
    if (IsOneOf(model, {u"Kovra Gravineth 0909 Digital Color Press", u"Kovra Gravineth 9480 Digital Color Press",
                        u"Kovra Gravineth 9424 Digital Color Press", u"Kovra Gravineth 3737 Digital Color Press"}))
        frame.Rule(68);
}
