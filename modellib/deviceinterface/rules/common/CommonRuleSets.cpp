/*
 * Chooses which numbered rows of the rule tables reach a constraints integrator, given the
 * product, the driver language and the device's capabilities. A set opens a RuleFrame on the
 * integrator and one table, then adds rows through it, while local Nested objects mark the
 * contexts around them. CommonRuleInputs supplies the conditions: absent product data becomes a
 * neutral value, whereas an integrator or handler that is needed but absent throws. The numbers in
 * the code must match the row numbers in the tables, and both the order of calls and the extent of
 * each block are part of the result.
 */
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;

namespace RuleSets {

// ---------------------------------------------------------------------------
// Inputs
// ---------------------------------------------------------------------------

int32_t CommonRuleInputs::ControllerFamily() const
{
    // With no product data a test for "not this family" succeeds. AddCommonConstraints1 therefore
    // checks the pointer as well, while AddCommonConstraints2 lets rule 34 through.
    return productData ? productData->GetControllerFamily(true) : ProductData::kValueUnspecified;
}

// An absent product yields an empty id, which matches none of the ids compared here and so ends up
// in the fallback branches.
CKString CommonRuleInputs::ProductUniqueId() const
{
    return productData ? productData->GetPrinterProductUniqueId() : CKString();
}

CKString CommonRuleInputs::ModelName() const
{
    return productData ? productData->GetModelName() : CKString();
}

CKString CommonRuleInputs::MappingEntry(const char16_t* key) const
{
    // Absent product data gives a default string, which the KBDS test treats as blank, so callers
    // need no null check of their own.
    return productData ? productData->GetInfo(CKString(key)) : CKString();
}

ICapabilitiesIntegrator& CommonRuleInputs::Capabilities() const
{
    // The check happens at first use, so sets that never ask for capabilities can run without
    // them. AddJobTicketConstraints asks before its first rule, AddCommonConstraints2 only just
    // before rule 98.
    if (!capabilities)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"the rule sets run without a capabilities integrator");
    return *capabilities;
}

// A handler set on the inputs wins over the one from the interfaces, so the interfaces may be null
// as long as that handler is there. With neither, the call throws.
MediaSizeTypeConditionHandler& CommonRuleInputs::MediaSizeTypeHandler() const
{
    if (mediaSizeTypeHandler)
        return *mediaSizeTypeHandler;
    if (!interfaces)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"the rule sets run without integrator interfaces");
    return interfaces->GetMediaSizeTypeConditionHandler();
}

namespace CommonRules {

namespace {

using Nested = NestedRuleContext;

bool IsId(const CKString& id, const char16_t* literal)
{
    return id.Compare(literal) == 0;
}

bool IsAnyId(const CKString& id, std::initializer_list<const char16_t*> literals)
{
    return std::any_of(literals.begin(), literals.end(), [&](const char16_t* literal) { return IsId(id, literal); });
}

// Builds a path from the outermost feature inwards: Path({kFeatureMediaCol, kFeatureMediaColor})
// means the colour member inside the media collection. Swapping the entries would name a different
// feature.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext path;
    for (tagFeatureEnum feature : features)
        path.PushFeature(FeatureId(feature));
    return path;
}

constexpr auto kFeatureMediaColor = FEATURE_MEDIA_COLOR;
constexpr auto kFeatureMediaWeightMetric = FEATURE_MEDIA_WEIGHT_METRIC;
constexpr auto kFeatureMediaType = FEATURE_MEDIA_TYPE;
constexpr auto kFeatureMediaCol = FEATURE_MEDIA_COL;
constexpr auto kFeatureClientDefaults = FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL;
constexpr auto kFeatureJobIdentification = FEATURE_KDRV_JOB_IDENTIFICATION;
constexpr auto kFeatureUndefinedSourceRgbText = FEATURE_UNDEFINED_SOURCE_RGB_TEXT;
constexpr int32_t kValueCustomBannerSheet = 10343;  // custom-banner-sheet of kdrv-job-identification
// The test against this limit is a strict less-than, so a level equal to it still gets the KCPT
// rules, while 0.5 does not.
constexpr double kMinimumKcptLevel = 0.9;

} // namespace

// ---------------------------------------------------------------------------
// Collation synchronisation and common set 1
// ---------------------------------------------------------------------------

void AddCollationFeatureSyncConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs&)
{
    RuleFrame frame(integrator, kCollationSync, __FILE__, __LINE__);
    frame.RulesInContext(1, 1);
    frame.Rules(2, 3);
    {
        // Both contexts are local objects: they last until the closing brace and end in reverse
        // order, inner first. Declaring them ahead of the call is what puts rules 4 to 6 inside
        // them.
        Nested outer;
        Nested inner;
        frame.Rules(4, 6);
    }
}

void AddCommonConstraints1(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kCommon1, __FILE__, __LINE__);
    // The called function opens a frame of its own on kCollationSync while this one is still
    // alive. Its rules 1 to 6 are rows of that table and take no numbers from the 62 used here.
    AddCollationFeatureSyncConstraints(integrator, inputs);
    {
        Nested outer;
        Nested inner;
        frame.Rule(1);
    }
    frame.RulesInContext(2, 6);
    // The separator-page rule: not for the Halvorine family, nor without product data.
    if (inputs.productData && inputs.ControllerFamily() != ProductData::kValueHalvorine) {
        Nested rule;
        frame.Rule(7);
    }
    {
        Nested outer;
        Nested inner;
        frame.Rule(8);
    }
    frame.RulesInContext(9, 9);
    {
        Nested outer;
        Nested inner;
        frame.Rule(10);
    }
    {
        Nested group;
        for (unsigned number = 11; number <= 13; ++number) {
            // A fresh context is built and destroyed on each pass, so rules 11, 12 and 13 are
            // siblings within the group. Moving this line out of the loop would make them share
            // one context, as rules 14 to 18 do.
            Nested rule;
            frame.Rule(number);
        }
    }
    {
        Nested outer;
        Nested inner;
        frame.Rules(14, 18);
    }
    for (unsigned number = 19; number <= 22; ++number) {
        // Each of rules 19 to 22 gets its own pair of contexts, unlike 23 to 57, which all share a
        // single pair.
        Nested outer;
        Nested inner;
        frame.Rule(number);
    }
    {
        Nested outer;
        Nested inner;
        frame.Rules(23, 57);
    }
    frame.RulesInContext(58, 59);
    for (unsigned number = 60; number <= 62; ++number) {
        Nested rule;
        frame.Rule(number);
    }
}

// ---------------------------------------------------------------------------
// Common set 2 (with the XPS driver rules between its rules 88 and 89)
// ---------------------------------------------------------------------------

void AddCommonConstraints2(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kCommon2, __FILE__, __LINE__);
    // The flags are tested bit by bit, so the PostScript rules (17, 18 and 90) and the XPS call
    // further down are independent of each other.
    const bool postScript = (inputs.driverPdlFlags & kDriverPdlPostScript) != 0;
    // Media collection against the media name.
    {
        Nested outer;
        Nested inner;
        {
            Nested group;
            frame.RulesInContext(1, 1);
            frame.RulesInContext(2, 2);
        }
        {
            Nested group;
            frame.RulesInContext(3, 3);
        }
        {
            Nested group;
            frame.RulesInContext(4, 4);
            frame.RulesInContext(5, 5);
        }
    }
    frame.RulesInContext(6, 10);
    {
        Nested group;
        frame.RulesInContext(11, 12);
    }
    frame.RulesInContext(13, 13);
    frame.RulesInContext(14, 15);
    frame.RulesInContext(16, 16);
    {
        // The context is opened before the driver test, so it exists even when rule 17 is skipped.
        // Rule 18 below follows the same pattern.
        Nested group;
        if (postScript)
            frame.Rule(17);
    }
    {
        Nested group;
        if (postScript)
            frame.RulesInContext(18, 18);
    }
    {
        Nested group;
        frame.RulesInContext(19, 19);
    }
    frame.RulesInContext(20, 23);
    frame.RulesInContext(24, 29);
    frame.RulesInContext(30, 31);
    {
        Nested group;
        frame.Rule(32);
        frame.RulesInContext(33, 33);
    }
    // The group context stays open to the end.
    Nested groupContext;
    const int32_t family = inputs.ControllerFamily();
    // Rule 34 is left out for two families; an unspecified family, as with absent product data,
    // still gets it.
    if (family != ProductData::kValueHalvorine && family != ProductData::kValueVonta)
        frame.RulesInContext(34, 34);
    frame.RulesInContext(35, 35);
    frame.RulesInContext(36, 36);
    frame.RulesInContext(37, 37);
    frame.RulesInContext(38, 41);
    frame.RulesInContext(42, 44);
    frame.RulesInContext(45, 45);
    frame.RulesInContext(46, 48);

    // The product-file gate ("AUTO" names a file, or "KBDS_SUPPORT" is set)
    // and, inside it, the KBDS test. Without product data both fail.
    {
        Nested gateScope;
        CKString path;
        // Short-circuiting keeps GetPath from being called on a null pointer. The mapping entry is
        // consulted only when no path is found.
        bool gate = inputs.productData && inputs.productData->GetPath(ProductData::eInfoAuto, path);
        if (!gate)
            gate = !inputs.MappingEntry(u"KBDS_SUPPORT").IsBlank();
        if (gate) {
            frame.Rules(49, 74);
            // The entry is tested again because the gate may have opened through the path alone.
            // In that case rules 49 to 74 are added and 75 to 86 are not; with the entry set, both
            // groups are.
            if (!inputs.MappingEntry(u"KBDS_SUPPORT").IsBlank()) {
                Nested accounting;
                frame.RulesInContext(75, 75);
                frame.Rules(76, 82);
                frame.RulesInContext(83, 86);
            }
        }
    }
    frame.RulesInContext(87, 88);
    if (inputs.driverPdlFlags & kDriverPdlXps) {
        // AddXpsDriverConstraints opens no context itself, so this one encloses its rules. It
        // closes before rule 89.
        Nested call;
        AddXpsDriverConstraints(integrator, inputs);
    }
    frame.RulesInContext(89, 89);
    if (postScript)
        frame.RulesInContext(90, 90);
    frame.Rules(91, 92);
    // This context opens inside groupContext, and both last to the end of the function, so rules
    // 93 to 100 lie in the two of them.
    Nested separatorScope;
    frame.RulesInContext(93, 93);
    {
        Nested bannerScope;
        frame.Rules(94, 97);
        {
            Nested test;
            std::vector<ValueId> supported;
            inputs.Capabilities().GetOptions(Path({kFeatureJobIdentification}), supported);
            // Rule 98 depends on the device listing the custom banner sheet among its job
            // identification options. An empty list gives false, and rule 99 is added either way.
            const bool customBanner = std::any_of(supported.begin(), supported.end(), [](const ValueId& value) {
                return value.GetValueEnum() == static_cast<tagValueEnum>(kValueCustomBannerSheet);
            });
            if (customBanner)
                frame.Rule(98);
        }
        frame.Rule(99);
    }
    frame.Rule(100);
}

// Picks rows by family first and by product id second. Lumtar gets nothing; Vonta starts with rule
// 1 and Wintrell with rule 2, and both go on to the shared rows. With no product data the result
// is 3 to 19 and 22 to 54.
void AddXpsDriverConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    // Runs in the context its caller opened.
    RuleFrame frame(integrator, kXpsDriver, RuleFrame::kNoOwnContext);
    int32_t family = ProductData::kValueUnspecified;
    CKString id;
    if (inputs.productData) {
        family = inputs.productData->GetControllerFamily(true);
        id = inputs.productData->GetPrinterProductUniqueId();
    }
    // True for a Halvorine product whose id is not one of these three, including an empty id. Such
    // a product skips rules 3 to 32 and starts at 33.
    const bool halfSet =
        family == ProductData::kValueHalvorine && !IsAnyId(id, {u"PO04", u"HJLG", u"HWYM"});
    if (family == ProductData::kValueLumtar)
        return;
    if (family == ProductData::kValueVonta)
        frame.Rule(1);
    else if (family == ProductData::kValueWintrell)
        frame.Rule(2);
    if (!halfSet) {
        frame.Rules(3, 19);
        // Halvorine gets here only with one of the three ids exempted above, so rules 20 and 21
        // are theirs alone.
        if (family == ProductData::kValueHalvorine)
            frame.Rules(20, 21);
        frame.Rules(22, 32);
    }
    frame.Rules(33, 41);
    if (!IsAnyId(id, {u"HWIF", u"HOQD", u"HAKV", u"HBSA", u"HGYB"}))
        frame.Rules(42, 43);
    frame.Rules(44, 54);
}

// ---------------------------------------------------------------------------
// Common set 3 and the KCPT set
// ---------------------------------------------------------------------------

void AddCommonConstraints3(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    // Opens no context of its own.
    RuleFrame frame(integrator, kCommon3, RuleFrame::kNoOwnContext);
    frame.RulesInContext(1, 1);
    frame.RulesInContext(2, 2);
    // Rows 3 to 5 share the fax condition and go in with one call.
    frame.RulesInContext(3, 5);
    frame.RulesInContext(6, 6);
    frame.RulesInContext(7, 7);
    frame.RulesInContext(8, 8);
    // Not for "RZKE" and "RSKL"; an absent product reads as an empty id, which gets it.
    if (!IsId(inputs.ProductUniqueId(), u"RZKE") && !IsId(inputs.ProductUniqueId(), u"RSKL"))
        frame.Rule(9);
    // Like rule 9, this one is added with no context opened around it in this function.
    frame.Rule(10);
    // Each rule is a range of one, so every pass is a separate RulesInContext call. Ascending
    // order puts rule 14, which reads kdrv-ms-adv-printing-feat, after the three that set it.
    for (unsigned number = 11; number <= 14; ++number)
        frame.RulesInContext(number, number);
}

void AddCommonKCPTConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kCommonKcpt, __FILE__, __LINE__);
    Nested outer;
    Nested inner;
    // The mapping entry is read as a number. The frame and both contexts are already open here, so
    // a level that is too low still opens and closes them, just without rules.
    const double level = Number(inputs.MappingEntry(u"KCPT_SUPPORT"), false).GetDoubleValue();
    if (level < kMinimumKcptLevel)
        return;
    // The handler is fetched only after the level test, so a product without KCPT support runs
    // this set even when neither a handler nor the interfaces are present.
    frame.SetMediaSizeTypeConditionHandler(inputs.MediaSizeTypeHandler());
    frame.RulesInContext(1, 1);
    frame.RulesInContext(2, 2);
    frame.RulesInContext(3, 4);
    frame.RulesInContext(5, 8);
    frame.RulesInContext(9, 12);
    frame.RulesInContext(13, 15);
    frame.RulesInContext(16, 18);
    frame.RulesInContext(19, 22);
    frame.RulesInContext(23, 23);
    {
        // The contexts deepen step by step: rule 24 in the group, 25 and 26 one level further in,
        // 27 two levels further in. All three have closed before rule 28.
        Nested group;
        frame.Rule(24);
        {
            Nested pair;
            frame.Rules(25, 26);
            {
                Nested last;
                frame.Rule(27);
            }
        }
    }
    frame.RulesInContext(28, 30);
    frame.RulesInContext(31, 31);
    frame.RulesInContext(32, 36);
    frame.RulesInContext(37, 37);
    frame.RulesInContext(38, 38);
    frame.RulesInContext(39, 41);
}

// ---------------------------------------------------------------------------
// Job ticket, universal driver, envelopes
// ---------------------------------------------------------------------------

void AddJobTicketConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kJobTicket, __FILE__, __LINE__);
    const ICapabilitiesIntegrator& capabilities = inputs.Capabilities();
    Nested all;
    frame.RulesInContext(1, 2);
    {
        Nested group;
        frame.Rules(3, 7);
        // Opened halfway through the block, so rules 3 to 7 lie only in the group while rule 8
        // lies in both contexts.
        Nested inner;
        frame.Rule(8);
    }
    frame.RulesInContext(9, 10);
    frame.RulesInContext(11, 12);
    {
        Nested media;
        // A media member the device supports in media-col but not among its
        // client default attributes loses its control when no ticket is sent.
        const struct {
            tagFeatureEnum member;
            unsigned rule;
        } tests[] = {{kFeatureMediaColor, 13}, {kFeatureMediaWeightMetric, 14}, {kFeatureMediaType, 15}};
        // The members are judged separately, so between none and three rules result. If media
        // colour is supported in media-col but missing from the client defaults, rule 13 is added;
        // if it is in both, or not in media-col at all, it is not.
        for (const auto& test : tests) {
            if (capabilities.IsSupported(Path({kFeatureMediaCol, test.member}), true, true) &&
                !capabilities.IsSupported(Path({kFeatureClientDefaults, kFeatureMediaCol, test.member}), true, true)) {
                Nested rule;
                frame.Rule(test.rule);
            }
        }
    }
    // The pairs are inclusive ranges that together cover 16 to 40 without a gap, each in its own
    // context. The first pair spells out its type because the bare braces after it take theirs
    // from it.
    for (const auto& [first, last] : {std::pair{16u, 18u}, {19u, 27u}, {28u, 30u}, {31u, 40u}}) {
        Nested group;
        frame.Rules(first, last);
    }
}

void AddUniversalConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kUniversal, __FILE__, __LINE__);
    Nested all;
    // The frame and the context are already open at this point, so other products leave with both
    // opened and no rules added.
    if (!IsId(inputs.ProductUniqueId(), kUniversalProductUniqueId))
        return;
    for (unsigned number = 1; number <= 2; ++number) {
        Nested rule;
        frame.Rule(number);
    }
}

void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& integrator,
                                                           const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kEnvelopeUnidirectional, __FILE__, __LINE__);
    // Fetching the handler can throw, and doing it here means that happens before the rule is
    // added. No product data is read, so the set is the same for every product.
    frame.SetMediaSizeTypeConditionHandler(inputs.MediaSizeTypeHandler());
    frame.Rule(1);
}

// Adds the row or pair of rows of exactly one branch. The family is decided first: the ids tested
// under Vonta count only there, so RVLN in another family ends at rules 17 and 18, as does absent
// product data.
void AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& integrator,
                                                 const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kEnvelopeBidirectional, __FILE__, __LINE__);
    const int32_t family = inputs.ControllerFamily();
    frame.SetMediaSizeTypeConditionHandler(inputs.MediaSizeTypeHandler());
    const CKString id = inputs.ProductUniqueId();
    const CKString model = inputs.ModelName();
    Nested branch;
    if (family == ProductData::kValueVonta) {
        if (IsId(id, u"RVLN")) {
            frame.Rule(1);
        } else if (IsId(id, u"RPQV")) {
            frame.Rule(2);
        } else if (IsId(id, u"RVEB")) {
            // The full model name must match, suffix included. A name outside the list, even one
            // that differs only in its ending, gets rule 3 instead of 4.
            const bool narrow = IsAnyId(model, {
                u"Dwen Kovra Quirnsbay-IV T9930", u"Dwen Kovra Quirnsbay-IV T5535",
                u"Dwen Kovra Quirnsbay-IV T5530", u"Dwen Kovra Quirnsbay-IV T8830",
                u"Dwen Kovra Quirnsbay-IV T0030", u"Dwen Kovra Haldrenova-IV T9930",
                u"Dwen Kovra Haldrenova-IV T5535", u"Dwen Kovra Haldrenova-IV T5530",
                u"Dwen Kovra Haldrenova-IV T8830", u"Dwen Kovra Haldrenova-IV T0030",
                u"Dwen Kovra Quirnsbay-IV T9930 for Japan", u"Dwen Kovra Quirnsbay-IV T5530 for Japan",
                u"Dwen Kovra Quirnsbay-IV T8830 for Japan", u"Dwen Kovra Quirnsbay-IV T0030 for Japan",
                u"Dwen Kovra Haldrenova-IV T9930 for Japan", u"Dwen Kovra Haldrenova-IV T5530 for Japan",
                u"Dwen Kovra Haldrenova-IV T8830 for Japan", u"Dwen Kovra Haldrenova-IV T0030 for Japan",
            });
            frame.Rule(narrow ? 4 : 3);
        } else if (IsId(id, u"RKLL")) {
            const bool narrow = IsAnyId(model, {u"Dwen Kovra Haldrenova-IV T9925", u"Dwen Kovra Haldrenova-IV T9920",
                                                u"Dwen Kovra Haldrenova-IV T9925 for Japan"});
            frame.Rule(narrow ? 6 : 5);
        } else if (IsId(id, u"RLQV")) {
            frame.Rule(7);
        } else if (IsId(id, u"RTNJ")) {
            frame.Rule(8);
        } else if (IsId(id, u"RNYK")) {
            frame.Rule(9);
        } else if (IsId(id, u"RTNQ")) {
            frame.Rule(10);
        } else if (IsAnyId(id, {u"RZKE", u"RSKL"})) {
            // The pair 12 and 13 comes before rule 11 in the code because 11 is the fallback for
            // the remaining Vonta ids; the row numbers do not follow the order of the tests.
            frame.Rules(12, 13);
        } else {
            frame.Rule(11);
        }
    } else if (IsId(id, u"5244")) {
        frame.Rule(14);
    } else if (IsId(id, u"PTLK")) {
        frame.Rule(15);
    } else if (IsId(id, u"HGYB")) {
        frame.Rule(16);
    } else if (IsAnyId(id, {u"HWIF", u"HOQD", u"HAKV", u"HBSA", u"HFQF"})) {
        // This list resembles the one in AddXpsDriverConstraints but is not the same: HFQF appears
        // only here, and HGYB has its own branch above.
        frame.Rules(19, 20);
    } else {
        frame.Rules(17, 18);
    }
}

// ---------------------------------------------------------------------------
// Colour user interface
// ---------------------------------------------------------------------------

void AddNewColorUIConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    AddNewColorUIConstraints1(integrator, inputs);
    AddNewColorUIConstraints2(integrator, inputs);
    AddNewColorUIConstraints3(integrator, inputs);
    AddNewColorUIConstraints4(integrator, inputs);
    // The first four sets do not touch the interfaces, so this check comes after them, and an
    // exception here leaves their rules already added.
    if (!inputs.interfaces)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"the colour rule dispatch runs without integrator interfaces");
    bool required = false;
    {
        const FeatureId feature(kFeatureUndefinedSourceRgbText);
        // The settings list and the option taken from it live only within this block. Just the
        // flag is carried out, so both are gone before the next set starts.
        const ListOfFeaturesRef defaults = inputs.interfaces->GetDefaultSettings();
        const OptionFeatureRef option = defaults.GetOptionFeature(feature);
        required = option.GetCapabilities()->IsRequired();
    }
    // Exactly one of the two sets runs, chosen by whether the default option for undefined RGB
    // text is marked as required.
    if (required)
        AddNewColorUIConstraints6(integrator, inputs);
    else
        AddNewColorUIConstraints5(integrator, inputs);
}

void AddNewColorUIConstraints1(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kColorUI1, __FILE__, __LINE__);
    Nested all;
    for (unsigned number = 1; number <= 3; ++number) {
        Nested rule;
        frame.Rule(number);
    }
    // A PostScript driver of the Zandrel or Halvorine family.
    if (inputs.productData) {
        const int32_t family = inputs.productData->GetControllerFamily(true);
        // Family and language must both fit: a Zandrel product with a PCL driver does not get
        // rules 4 to 7. They sit directly in the outer context, whereas rules 1 to 3 each have one
        // of their own.
        if ((family == ProductData::kValueZandrel || family == ProductData::kValueHalvorine) &&
            (inputs.driverPdlFlags & kDriverPdlPostScript) != 0)
            frame.Rules(4, 7);
    }
    frame.RulesInContext(8, 11);
    frame.RulesInContext(12, 17);
    frame.RulesInContext(18, 18);
    Nested last;
    frame.Rules(19, 34);
}

namespace {

// Sets 2 and 3: one nested context around all sixteen rules.
void SixteenRules(IConstraintsIntegratorMkII& integrator, const RuleTable& table)
{
    // Both callers pass through this line, so __LINE__ gives sets 2 and 3 the same value, and only
    // the table tells their frames apart.
    RuleFrame frame(integrator, table, __FILE__, __LINE__);
    Nested all;
    frame.Rules(1, 16);
}

} // namespace

void AddNewColorUIConstraints2(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs&)
{
    SixteenRules(integrator, kColorUI2);
}

void AddNewColorUIConstraints3(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs&)
{
    SixteenRules(integrator, kColorUI3);
}

void AddNewColorUIConstraints4(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs&)
{
    RuleFrame frame(integrator, kColorUI4, __FILE__, __LINE__);
    frame.RulesInContext(1, 15);
    // Opened after the PCL rows have been added, so this context holds only the four monochrome
    // rules.
    Nested group;
    frame.Rules(16, 19);
}

void AddNewColorUIConstraints5(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kColorUI5, __FILE__, __LINE__);
    const CKString id = inputs.ProductUniqueId();
    Nested all;
    frame.Rules(1, 36);
    // Rules 37 to 40 are two alternative pairs, so every product ends up with 38 rules. An empty
    // id takes the second pair.
    if (IsId(id, u"FGQE"))
        frame.Rules(37, 38);
    else
        frame.Rules(39, 40);
}

void AddNewColorUIConstraints6(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs)
{
    RuleFrame frame(integrator, kColorUI6, __FILE__, __LINE__);
    const CKString id = inputs.ProductUniqueId();
    Nested all;
    // The fifteen automatic preferences share the outer context, while the fax rule after them
    // goes through a RulesInContext call of its own.
    frame.Rules(1, 15);
    frame.RulesInContext(16, 16);
    // "FGQE" and "FBVA" keep the printer control panel choice; every other
    // product loses it while a print language is set.
    if (!IsAnyId(id, {u"FGQE", u"FBVA"})) {
        // An empty id is not on the list either, so rule 17 is also added when there is no product
        // data.
        Nested rule;
        frame.Rule(17);
    }
}

} // namespace CommonRules
} // namespace RuleSets
