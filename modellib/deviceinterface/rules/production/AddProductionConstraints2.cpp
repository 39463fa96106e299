// Production family (kdrv-lumtar): rule builder 2 of 3: sides and covers by size,
// the custom highlight colour, media chosen by name, the finishing units
// each delivery unit allows and the features they leave without a value,
// booklet trimming, resolution, language-bound features, the job name and
// the named papers' media types; the halftone rules among them.
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/rules/production/ProductionRules.h"

using namespace DataModelIds;
using namespace ProductionRules;

namespace {

using RuleSets::RuleRow;

// Several rows have the same wording under different numbers, such as 18 and 20 or 50 and 51; the
// builder gives them to different products, so editing one leaves the other product unchanged.
// Rows 27, 44, 45 and 46 repeat one list of six units that allow trimming, and a new unit of that
// kind has to go into all four. The numbers go from 3 to 5, and the builder calls the halftone
// builder between those two.
const RuleRow kRows[] = {
    {1, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = range (process 0 mm "
        "to 1000 mm, cross-process 459 mm to 1000 mm)",
        "`sides` in `AnyJobOrException` = {`one-sided`, `unspecified`}",
        "information-button message 2977"},
    {2, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 0 mm to 1000 "
        "mm, cross-process 459 mm to 1000 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "`highlight-map-color` in `AnyJobOrException` = `other`",
        "`highlight-map-color-custom-col` in `AnyJobOrException` ≠ `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {5, "`kdrv-new-edit-named-paper-col` = `unspecified` and `kdrv-use-media-by-name` in "
        "`AnyEditableMediaColParent` = false",
        "disable `kdrv-media-or-media-key-name` in `AnyEditableMediaColParent`",
        "DBE_DISABLE_CONTROLS"},
    {6, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-color` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {7, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `kdrv-media-weight-option` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {8, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `kdrv-media-size-option` in `AnyEditableEffectiveMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {9, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-type` in `AnyEditableEffectiveMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {10, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-hole-count` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {11, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `kdrv-media-sides-coated` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {12, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `kdrv-media-coating` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {13, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-tooth` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {14, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-grain` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {15, "`kdrv-use-media-by-name` in `AnyEditableMediaColParent` = true",
        "disable `media-description` in `AnyEditableMediaCol`",
        "DBE_DISABLE_CONTROLS"},
    {16, "`kdrv-use-media-by-name` in `Job` = true",
        "disable `kdrv-fit-to-new-size` in `Job`",
        "DBE_DISABLE_CONTROLS"},
    {17, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `simple-catch-tray`, `hcs`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {18, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {19, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `simple-catch-tray`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {20, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {21, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `hcs`",
        "`installable-options-actual-col` / `installable-tri-fold-actual` = `not-installed`",
        "-"},
    {22, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = {`hcs`, "
        "`standard-finisher`, `hcs-standard-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {23, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`offset-catch-tray`, `hcs-dfa`, `dfa-compliant`, `hcs`, `hcs-hcs`, `hcs-hcs-dfa`}",
        "`installable-options-actual-col` / `installable-hole-punch-unit-actual` = `not-installed`",
        "-"},
    {24, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `hcs-dfa`, `hcs`, `hcs-hcs`, `hcs-hcs-dfa`, "
        "`d3-class-finisher-hcs-hcs`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {25, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `hcs-dfa`, `hcs`, `hcs-hcs`, `hcs-hcs-dfa`, "
        "`d3-class-finisher-hcs-hcs`, `c-class-finisher-professional`, `c-class-finisher-advanced`, "
        "`d-class-finisher`, `d-class-finisher-production`, `d-class-finisher-professional`, "
        "`d-class-finisher-advanced`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {26, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d-class-finisher-advanced`, `professional-finisher`, `standard-finisher`, `booklet-finisher`, "
        "`hcs-advanced-finisher`, `hcs-standard-finisher`, `hcs-professional-finisher`, "
        "`hcs-booklet-finisher`}",
        "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "-"},
    {27, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `d3-class-finisher-hcs-hcs`, `booklet-finisher`, "
        "`hcs-booklet-finisher`, `hcs-hcs-booklet-maker-finisher`}",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {28, "`installable-options-actual-col` / `installable-coil-punch-unit-actual` = `not-installed`",
        "`kdrv-ui-coil-punch` = `unspecified`",
        "-"},
    {29, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-ui-square-fold` = `unspecified`",
        "-"},
    {30, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-enable-booklet-trim` = `unspecified`",
        "-"},
    {31, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` = `unspecified`",
        "-"},
    {32, "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "`kdrv-ui-booklet-trim-units` = `unspecified`",
        "-"},
    {33, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "{`d-class-finisher`}",
        "`kdrv-ui-finshing-fold` = `unspecified`",
        "-"},
    {34, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = "
        "`standard-finisher-ftm`",
        "`finishings-col` / `finishing-template` = `unspecified`",
        "DBE_DISABLE_CONTROLS"},
    {35, "`kdrv-printer-resolution-option` = `300 x 300 x 3`",
        "`kdrv-ms-resolution` = `300 x 300 x 3`",
        "DBE_DISABLE_NOTHING"},
    {36, "`kdrv-printer-resolution-option` = `600 x 600 x 3`",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "DBE_DISABLE_NOTHING"},
    {37, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-square-fold-trimmer-actual` = `not-installed`",
        "-"},
    {38, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "disable `installable-options-actual-col` / `installable-square-fold-trimmer-actual`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {39, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "disable `anti-aliasing` in `AnyException`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {40, "size of `kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` ≠ range (process 1397 "
        "tenths of a mm to 4699 tenths of a mm, cross-process 2032 tenths of a mm to 32004 hundredths of "
        "a mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {41, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`kdrv-ui-finshing-booklet` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {42, "`kdrv-device-hide-job-name` = true",
        "`job-name` = `unspecified`",
        "-"},
    {43, "`kdrv-device-hide-job-name` = true",
        "`kdrv-doc-name-as-job-name` = true",
        "-"},
    {44, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `d3-class-finisher-hcs-hcs`, `booklet-finisher`, "
        "`hcs-booklet-finisher`, `hcs-hcs-booklet-maker-finisher`}",
        "`kdrv-enable-booklet-trim` = `unspecified`",
        "-"},
    {45, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `d3-class-finisher-hcs-hcs`, `booklet-finisher`, "
        "`hcs-booklet-finisher`, `hcs-hcs-booklet-maker-finisher`}",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` = `unspecified`",
        "-"},
    {46, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "{`d3-class-finisher`, `d3-class-finisher-hcs`, `d3-class-finisher-hcs-hcs`, `booklet-finisher`, "
        "`hcs-booklet-finisher`, `hcs-hcs-booklet-maker-finisher`}",
        "`kdrv-ui-booklet-trim-units` = `unspecified`",
        "-"},
    {47, "`kdrv-enable-booklet-trim` ≠ `unspecified`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` ≠ `unspecified`",
        "-"},
    {48, "`kdrv-enable-booklet-trim` = `unspecified`",
        "`finishings-col` / `booklet-making` / `booklet-trim-width` = `unspecified`",
        "-"},
    {49, "`kdrv-enable-booklet-trim` = `unspecified`",
        "disable `finishings-col` / `booklet-making` / `booklet-trim-width`",
        "DBE_DISABLE_CONTROLS"},
    {50, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "`d-class-finisher-production`",
        "-"},
    {51, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ "
        "`d-class-finisher-production`",
        "-"},
    {52, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`installable-options-actual-col` / `installable-output-delivery-unit-actual` ≠ {`hcs`, "
        "`d3-class-finisher`, `d3-class-finisher-hcs`}",
        "-"},
    {53, "`kdrv-booklet` = true",
        "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` does not have page-size type "
        "25002",
        "DBE_DISABLE_NOTHING"},
    {54, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`opi-image-insertion` = `unspecified`",
        "-"},
    {55, "`kdrv-driver-pdl` ≠ `pdl-ps`",
        "`opi-image-pre-scan` = `unspecified`",
        "-"},
    {56, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `dfa-compliant`",
        "`job-offset` = {`unspecified`}",
        "-"},
    {57, "`installable-options-actual-col` / `installable-output-delivery-unit-actual` = `dfa-compliant`",
        "`pages-per-subset` = `unspecified`",
        "-"},
    {58, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `media-col` / `media-type` ≠ `kdrv-ordered-stock`",
        "-"},
    {59, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `kdrv-effective-col` / `media-col` / `media-type` ≠ "
        "`kdrv-ordered-stock`",
        "-"},
    {60, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `media-col` / `media-type` ≠ {`kdrv-ordered-stock`, "
        "`stationery-recycled`}",
        "-"},
    {61, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `kdrv-effective-col` / `media-col` / `media-type` ≠ "
        "{`kdrv-ordered-stock`, `stationery-recycled`}",
        "-"},
    {62, "`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`}",
        "disable `kdrv-ui-output-gloss-scope` in `AnyJobOrException`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {63, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `media-col` / `media-type` ≠ {`stationery-recycled`}",
        "-"},
    {64, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-new-edit-named-paper-col` / `kdrv-effective-col` / `media-col` / `media-type` ≠ "
        "{`stationery-recycled`}",
        "-"},
    {65, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` has page-size type 25002",
        "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `envelope`",
        "CT_INTERATTRIBUTE_PREFERENCE, DBE_DISABLE_NOTHING"},
};

// The media-type value the capability test looks for.
constexpr uint32_t kEnvelopeMediaType = 6806;

// Whether no supported value of media-col / media-type is envelope (also
// when the list is empty).
bool EnvelopeUnsupported(ICapabilitiesIntegrator& capabilities)
{
    // Starts empty and is filled by GetOptions, whose result is not used. If that call adds
    // nothing, the loop below does not run and the answer is true.
    std::vector<ValueId> supported;
    // The path is built from the outside in: media-col first, then media-type pushed beneath it.
    // The order matters, since the option list wanted is that of the inner feature.
    FeatureIdWithContext mediaType{FeatureId(FEATURE_MEDIA_COL)};
    mediaType.PushFeature(FeatureId(FEATURE_MEDIA_TYPE));
    (void)capabilities.GetOptions(mediaType, supported);
    // The first match settles the answer, so the position of envelope in the list and repeated
    // entries make no difference.
    for (const ValueId& value : supported) {
        // The comparison uses the numeric value of the ValueId, so kEnvelopeMediaType has to stay
        // equal to the number the data model gives envelope.
        if (value.GetValueForChecksum() == kEnvelopeMediaType)
            return false;
    }
    // Reached only when no entry matched. The builder then adds rule 53.
    return true;
}

}  // namespace

// The builder passes this table to its frame, and the rule numbers in its calls refer to the first
// field of these rows.
const RuleSets::RuleTable ProductionRules::kProductionConstraints2Rules{"DeviceInterface::AddProductionConstraints2",
                                                                        kRows};

// Adds the rules in ascending order for any one product, with the halftone builder between 3 and
// 5. Product ids and model names decide which of the alternative rows are used; rows outside such
// tests go to every product. Rule 53 depends on a capability instead, asked for while the rules
// are being built.
void DeviceInterface::AddProductionConstraints2(IConstraintsIntegratorMkII& constraints)
{
    LumtarFrame frame(constraints, kProductionConstraints2Rules, kLineConstraints2);
    // A reference, so the handlers and the capabilities integrator used below come from the same
    // object; the pointer must be set before this call.
    SourceDataIntegratorInterfaces& interfaces = *m_pIntegratorInterfaces;
    // Serves the size ranges of rules 1, 2 and 40. The page-size type tests of rules 53 and 65
    // need a different handler, which is set further down.
    frame.SetMediaSizeRangeConditionHandler(interfaces.GetMediaSizeRangeConditionHandler());
    const CKString id = ProductId(m_pProductData);
    // Needed next to the id because some ids cover several models with different finishing units
    // or papers, such as FAVL and YST9.
    const CKString model = ModelName(m_pProductData);
    using RuleSets::NestedRuleContext;

    {
        // The context exists for every product, while the two size rules inside are for YST alone.
        NestedRuleContext sides;
        if (id == u"YST") {
            // A sheet 470 mm wide across the process direction falls in the 459 to 1000 mm range,
            // so sides must be one-sided or unspecified, whatever its length up to 1000 mm.
            frame.RulesInContext(1, 1);
            frame.RulesInContext(2, 2);
        }
    }
    // Choosing other for the highlight colour is complete only once the custom colour has a value,
    // which this rule asks for without disabling anything.
    frame.RulesInContext(3, 3);
    // The halftone rules come from a builder of their own, called here to keep their place in the
    // order between rules 3 and 5.
    AddProductionConstraintsHalftone(constraints);
    // The name control is disabled only if both parts hold: no named paper is being edited and
    // media is not chosen by name. While a named paper is being edited, the control stays usable.
    frame.RulesInContext(5, 5);
    // The counterpart of rule 5: once media is chosen by name, the single properties (colour,
    // weight, size, type, holes, coating and so on) are disabled, because the name stands for
    // them. Rule 16 does the same for fit-to-new-size, at job level only.
    frame.RulesInContext(6, 16);
    // No id here appears in the chain that follows, so a product gets at most one of rules 17 to
    // 20 for its hole punch unit.
    if (IsOneOf(id, {u"FAVL", u"FAVU", u"QFGQ", u"SKLB", u"SKLU"}))
        frame.Rule(17);
    // The branches share no ids, so their order does not affect the result. SQKF and SQKU also get
    // rules 21 and 22, which rule out tri-fold with hcs and the square fold trimmer with three
    // units.
    if (IsOneOf(id, {u"SQKF", u"SQKU"}))
        frame.Rules(20, 22);
    else if (IsOneOf(id, {u"TNJH", u"TNJU"}))
        frame.Rule(19);
    else if (IsOneOf(id, {u"8774", u"877U"}))
        frame.Rule(18);
    // Here the id test surrounds the context, so other products do not open it at all.
    if (IsOneOf(id, {u"TNQF", u"TNQU"})) {
        NestedRuleContext outer;
        // A longer list than in rules 17 to 20, as it also names the dfa units and hcs-hcs.
        frame.RulesInContext(23, 23);
    }
    // Rules 24 to 32 are limited to these ids. YST, YST9, SQKF and SQKU are not among them, so for
    // those products the trim features are governed by rules 44 to 49.
    if (IsOneOf(id, {u"FAVL", u"TNQF", u"8774", u"877U", u"FAVU", u"TNQU", u"TNJH", u"TNJU", u"QFGQ", u"FQNR",
                     u"FQNU", u"SKLB", u"SKLU"})) {
        {
            NestedRuleContext coilPunch;
            // Held in a variable because all three branches below depend on it; it goes out of
            // scope with this block, so the fold test further down lists the ids again.
            const bool finishingProduct = IsOneOf(id, {u"FQNR", u"FQNU", u"SKLB", u"SKLU"});
            // Picks at most one coil punch rule. FAVL as Kovra 344 fails the first test on its
            // model and gets rule 25, which allows more units; FAVL under an unlisted model gets
            // rule 24. FQNR fails the first two tests as a finishing product and gets rule 26,
            // whatever its model. SKLB and SKLU fall through all three and get none.
            if (!IsOneOf(model, {u"Kovra 344", u"Kovra 8779 C/P Print Server", u"Kovra 8779 EPS Print Server",
                                 u"Kovra 8793 C/P Print Server", u"Kovra 8793 EPS Print Server"}) &&
                !finishingProduct)
                frame.Rule(24);
            else if (!finishingProduct)
                frame.Rule(25);
            else if (!IsOneOf(id, {u"SKLB", u"SKLU"}))
                frame.Rule(26);
        }
        // First link of a chain: a unit outside the list forces the square fold trimmer to
        // not-installed, and rules 29 to 32 then clear what depends on the trimmer.
        frame.RulesInContext(27, 27);
        // Rule 28 clears the coil punch choice when its unit is not installed, which rules 24 to
        // 26 may have brought about; rule 29 does the same for square fold.
        frame.RulesInContext(28, 29);
        // Enable flag, width and units are cleared together, so no width or unit is left over from
        // a booklet trim that can't be made.
        frame.RulesInContext(30, 32);
    }
    {
        NestedRuleContext fold;
        // The same four ids as finishingProduct above. They skip both rules, so for them
        // d-class-finisher does not clear the fold and standard-finisher-ftm does not clear the
        // finishing template.
        if (!IsOneOf(id, {u"FQNR", u"FQNU", u"SKLB", u"SKLU"})) {
            frame.Rule(33);
            frame.RulesInContext(34, 34);
        }
    }
    // Carries the driver's resolution over to kdrv-ms-resolution, one rule per value. A further
    // resolution would need its own row to stay in step.
    frame.RulesInContext(35, 36);
    {
        NestedRuleContext trimmer;
        // Skips exactly one model under each id: FAVL as Kovra 344 and FAVU as DK 344 keep the
        // trimmer option. The others have it set to not-installed by rule 37 and hidden by rule
        // 38, and rules 29 to 32 then clear the features behind it.
        if ((id == u"FAVL" && !(model == u"Kovra 344")) || (id == u"FAVU" && !(model == u"DK 344")))
            frame.Rules(37, 38);
    }
    // Hides anti-aliasing for exceptions only; the job-level setting is not touched.
    frame.RulesInContext(39, 39);
    {
        NestedRuleContext sides;
        // The limits of rule 40 mix units: 1397 and 4699 tenths are 139.7 and 469.9 mm, 2032
        // tenths is 203.2 mm, and 32004 hundredths is 320.04 mm. A sheet 200 mm wide across the
        // process direction is below 203.2 and so must be one-sided.
        if (IsOneOf(id, {u"JID", u"JIDU", u"JDU"}))
            frame.RulesInContext(40, 40);
    }
    // A cover with its own media size clears the booklet finishing choice, so the two are not used
    // together.
    frame.RulesInContext(41, 41);
    // Hiding the job name empties job-name and switches on the use of the document name, so both
    // rules have to take effect for the option to be complete.
    frame.RulesInContext(42, 43);
    // Works directly from the delivery unit and for every product, so the trim flag is cleared
    // even where rules 27 to 32 were not added.
    frame.RulesInContext(44, 44);
    frame.RulesInContext(45, 46);
    {
        // Groups the rules that keep the trim flag and the trim width consistent with each other.
        NestedRuleContext trim;
        // Together they make the width present exactly when trimming is enabled: a set flag needs
        // a width, and an unspecified flag clears it. With only rule 47, an old width would remain
        // after trimming is turned off.
        frame.Rules(47, 48);
        // Disables the width control as well, so a width can't be typed in while rule 48 would
        // clear it.
        frame.RulesInContext(49, 49);
    }
    // Both id and model must match. This model also takes the wider coil punch list of rule 25,
    // which names d-class-finisher-production; this rule then excludes that unit.
    if (id == u"FAVL" && model == u"Kovra 344")
        frame.Rule(50);
    // Same wording as rule 50 for another product; no product gets both, since the ids differ.
    if (id == u"QFGQ" && model == u"Kovra 334 Digital Color Press")
        frame.RulesInContext(51, 51);
    // Removes hcs and two of the d3-class units for this model, but not d3-class-finisher-hcs-hcs.
    if (id == u"FAVL" && model == u"Kovra 98M/90M/924")
        frame.Rule(52);
    {
        NestedRuleContext envelopes;
        // Asks the capabilities once, while the rules are being built. Where envelope is a
        // supported media type, rule 53 is left out and a booklet may use sizes of page-size type
        // 25002.
        if (EnvelopeUnsupported(interfaces.GetCapabilitiesIntegrator())) {
            // Has to come before rule 53, which tests the page-size type; the range handler set at
            // the top serves another kind of condition.
            frame.SetMediaSizeTypeConditionHandler(interfaces.GetMediaSizeTypeConditionHandler());
            frame.RulesInContext(53, 53);
        }
    }
    // Both image settings are tied to PostScript, so any other language clears them, including the
    // pre-scan value that rule 15 of the first builder would set.
    frame.RulesInContext(54, 55);
    if (IsOneOf(id, {u"TNQF", u"TNQU"})) {
        NestedRuleContext dfa;
        // With the dfa-compliant unit neither an offset nor a subset size may be set, so both are
        // cleared.
        frame.Rules(56, 57);
        // The pair checks the media type twice, in the new paper's own media-col and in its
        // kdrv-effective-col; with one rule alone the type could still arrive by the other path.
        frame.RulesInContext(58, 59);
    }
    // YST9 is split by model: this one loses both ordered stock and recycled stationery, while the
    // model tested further down loses recycled stationery only.
    if (id == u"YST9" && model == u"Kovra Gravineth 6444/6449/6464 Digital Press")
        frame.RulesInContext(60, 61);
    // Added for every product, but it takes effect only with PCL 5 or PCL XL, where the gloss
    // scope is hidden.
    frame.Rule(62);
    {
        // Opened before the id and model are tested, so it exists for products that do not get
        // rules 63 and 64 too.
        NestedRuleContext namedPaper;
        if (id == u"YST9" && model == u"Kovra Gravineth 0444 Digital Press")
            frame.RulesInContext(63, 64);
    }
    // Set again without a condition because the earlier call is made only when envelope is
    // unsupported. Without this line, rule 65 would have no type handler from this builder
    // wherever envelope is supported.
    frame.SetMediaSizeTypeConditionHandler(interfaces.GetMediaSizeTypeConditionHandler());
    // Choosing a size of page-size type 25002 moves the media type to envelope. It is marked as a
    // preference and disables nothing.
    frame.RulesInContext(65, 65);
}
