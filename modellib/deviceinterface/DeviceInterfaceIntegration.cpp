// The device interface's integration: the capabilities, defaults and rules
// that follow from the product data, the device's cached capability
// document and the driver's own facts, then the product family's rule sets.

#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;
using namespace DeviceInterfaceIds;

namespace {

// Guards both g_trace and g_skipBuilders, which every DeviceInterface in the process shares.
std::mutex g_traceLock;
// An empty trace means that nothing is recorded; TraceRuleBuilder tests for that before it calls
// it.
DeviceInterface::RuleBuilderTrace g_trace;
bool g_skipBuilders = false;

// The fixed file-name characters of the build: the common prefix and
// suffix of the package's library file names ("k" ... "vl").
constexpr char16_t kDriverUniqueFileNameChars[] = u"kUVL";

// Keeps the order given and doesn't drop duplicates or zeros, so the caller's list is the list the
// capabilities receive.
std::vector<FeatureId> Features(std::initializer_list<int> features)
{
    std::vector<FeatureId> out;
    for (int f : features)
        out.emplace_back(Fe(f));
    return out;
}

// The option-list counterpart of Features. The order given is the order in which the options are
// handed over.
std::vector<ValueId> Values(std::initializer_list<int> values)
{
    std::vector<ValueId> out;
    for (int v : values)
        out.emplace_back(Va(v));
    return out;
}

// Compares whole strings with CKString's own ==. No match, or an empty list, gives false.
bool IsOneOf(const CKString& text, std::initializer_list<const char16_t*> ids)
{
    for (const char16_t* id : ids)
        if (text == id)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The common rules: one table, added in the order of their numbers.
// ---------------------------------------------------------------------------

enum class Guard : uint8_t {
    // No extra test: the rule is added to every model that has a constraint engine.
    None,
    FallbackModel,       // the universal driver's fallback model
    Rule12Device,        // the detected device is none of three
    // The default settings say true for color-supported; see IsColorDevice.
    ColorDevice,
    ForceColorSave,      // colour device, colour effects and the force-colour path supported
    NoColorChangeOnDoc,  // ProductData::AllowColorChangeOnDoc is false
    ColorSyncOldTicket,  // colour-sync guard and a job-ticket level below 1.0
    ColorSync,           // product not "FGQE", family not 8432, colour device
};

// Selects which Condition constructor MakeCondition calls. Empty marks an unused slot of a pair
// and must not reach MakeCondition, where it would be built like an Option from zeros.
enum class Kind : uint8_t { Empty, Option, Integer, Boolean, DisableEmptySet };
// Path uses the whole feature path. AnyJobOrException uses only the first feature and looks for it
// in any job or exception context, so nested features can't be combined with it.
enum class Where : uint8_t { Path, AnyJobOrException };

// One condition as constant data. MakeCondition turns it into a real Condition when a rule is
// first needed, so the table itself allocates nothing.
struct Cond {
    Kind kind;
    int features[3];  // the path, outermost first; 0 ends it (a list item 0 stands for save-info)
    int comparison;   // EQUAL_TO or NOT_EQUAL_TO
    // The kind decides how this is read: 5971 is a value id for an Option, 1 is a count for an
    // Integer, and 0 means false for a Boolean.
    int value;        // value number, integer, or 0/1
    Where where;
};

// One row of the table: if the guard holds for the model, a constraint is made from trigger,
// target and options. Each side takes one or two conditions; an unused second one is kNone.
struct CommonRule {
    // A label for the reader. The loop goes by position, and rule n sits at index n - 1, so a new
    // row must keep both in step.
    int number;
    Guard guard;
    Cond target[2];
    Cond trigger[2];  // a Kind::Empty trigger 0 means "pdl specified"
    bool hide;        // options 22 (disable controls and hide), else the default options
};

// Stand for EQUAL_TO and NOT_EQUAL_TO. MakeCondition casts them to tagComparisonEnum unchecked, so
// they have to stay equal to that enum's numbers.
constexpr int EQ = 27001, NE = 27002;
// Fills an unused slot. As the first trigger it selects PdlSpecified; as the second entry of a
// pair it means that there is only one condition.
constexpr Cond kNone{Kind::Empty, {0, 0, 0}, 0, 0, Where::Path};
constexpr Cond Opt(int f, int cmp, int v) { return Cond{Kind::Option, {f, 0, 0}, cmp, v, Where::Path}; }
constexpr Cond Opt2(int f1, int f2, int cmp, int v) { return Cond{Kind::Option, {f1, f2, 0}, cmp, v, Where::Path}; }
constexpr Cond Opt3(int f1, int f2, int f3, int cmp, int v) { return Cond{Kind::Option, {f1, f2, f3}, cmp, v, Where::Path}; }
// Like Opt, but matches the feature in any job or exception context instead of at one path.
constexpr Cond AnyCtx(int f, int cmp, int v) { return Cond{Kind::Option, {f, 0, 0}, cmp, v, Where::AnyJobOrException}; }
constexpr Cond Int(int f, int v) { return Cond{Kind::Integer, {f, 0, 0}, EQ, v, Where::Path}; }
constexpr Cond Bool(int f, bool v) { return Cond{Kind::Boolean, {f, 0, 0}, EQ, v ? 1 : 0, Where::Path}; }
// The comparison and the value are placeholders here: MakeCondition ignores both for this kind and
// builds a DisableCondition with an empty value set.
constexpr Cond DisableAll(int f) { return Cond{Kind::DisableEmptySet, {f, 0, 0}, EQ, 0, Where::Path}; }

// The three steps to force-color-pdl, outermost first. IntegrateSourceDataCommon builds the same
// path by hand for the ForceColorSave guard, so a change to one needs the other.
constexpr int kForce1 = kJobSaveDisposition, kForce2 = kSaveInfo, kForce3 = kForceColorPdl;
constexpr Cond kPdlNotPs = Opt(kDriverPdl, NE, vPdlPs);
// Second trigger of rules 22 to 24: the job type is saved print in some job or exception context.
constexpr Cond kSavedPrint = AnyCtx(kJobType, EQ, vSavedPrint);

// clang-format off
constexpr CommonRule kCommonRules[] = {
    {1, Guard::FallbackModel, {Opt(kMsTrueTypeOpt, EQ, vMsDownload), kNone}, {kNone, kNone}, false},
    {2, Guard::FallbackModel, {Opt(kMsPsTrueTypeDlOption, EQ, vMsNative), kNone}, {kNone, kNone}, false},
    {3, Guard::FallbackModel, {Opt(kMsUniTrueTypeDlOption, EQ, vMsTrueType), kNone}, {kNone, kNone}, false},
    {4, Guard::FallbackModel, {Opt(kColorEffectsType, EQ, vColor), kNone}, {kNone, kNone}, true},
    {5, Guard::FallbackModel, {Opt(kSides, EQ, vOneSided), kNone}, {kNone, kNone}, true},
    {6, Guard::FallbackModel, {Opt2(kMediaCol, kInputTray, EQ, vAutomaticTray), kNone}, {kNone, kNone}, false},
    {7, Guard::FallbackModel, {Bool(kBooklet, false), kNone}, {kNone, kNone}, false},
    {8, Guard::FallbackModel, {Int(kCopies, 1), kNone}, {kNone, kNone}, true},
    {9, Guard::FallbackModel, {Int(kMsCopies, 1), kNone}, {kNone, kNone}, true},
    {10, Guard::FallbackModel, {Opt(kSheetCollate, EQ, vUncollated), kNone}, {kNone, kNone}, true},
    {11, Guard::FallbackModel, {Opt(kMsCollation, EQ, vUncollated), kNone}, {kNone, kNone}, true},
    {12, Guard::Rule12Device, {Opt(kSeparatorSheets, NE, vUnspecified), kNone}, {kNone, kNone}, true},
    {13, Guard::None, {Opt(kSkipBlankPage, EQ, vUnspecified), kNone}, {kNone, kNone}, true},
    {14, Guard::None, {Opt(kWrapCoverCol, EQ, vUnspecified), kNone}, {kNone, kNone}, true},
    {15, Guard::None, {Opt2(kFinishingsCol, kPerfectBinding, EQ, vUnspecified), kNone}, {kNone, kNone}, true},
    {16, Guard::None, {Opt(kSeparatorSheets, EQ, vUnspecified), kNone}, {kNone, kNone}, true},
    {17, Guard::None, {Opt2(kInstallableOptionsActualCol, kInstallablePerfectBinderActual, EQ, vNotInstalled), kNone},
     {kNone, kNone}, true},
    {18, Guard::ColorDevice, {Opt(kMsUniHalftone, EQ, vMsNormal), kNone}, {kNone, kNone}, true},
    {19, Guard::None, {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kNone}, {kPdlNotPs, kNone}, false},
    {20, Guard::None, {Opt(kMsColorMode, EQ, vMonochromeGrayscale), kNone}, {kPdlNotPs, kNone}, false},
    {21, Guard::None, {DisableAll(kColorEffectsType), kNone}, {kNone, kNone}, true},
    {22, Guard::ForceColorSave, {Opt3(kForce1, kForce2, kForce3, NE, vUnspecified), kNone},
     {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kSavedPrint}, false},
    {23, Guard::ForceColorSave,
     {Opt(kMsColorMode, NE, vMonochromeGrayscale), Opt3(kForce1, kForce2, kForce3, EQ, vColor)},
     {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kSavedPrint}, false},
    {24, Guard::ForceColorSave, {Opt3(kForce1, kForce2, kForce3, EQ, vColor), kNone},
     {Opt(kColorEffectsType, NE, vMonochromeGrayscale), kSavedPrint}, false},
    {25, Guard::NoColorChangeOnDoc, {Bool(kUnidrvChangeColorModeOnDoc, false), kNone}, {kNone, kNone}, false},
    {26, Guard::None, {Bool(kUnidrvChangeColorModeOnDoc, false), kNone}, {Opt(kMsAdvPrintingFeat, EQ, vMsOff), kNone},
     false},
    {27, Guard::None, {Bool(kUnidrvChangeColorModeOnDoc, false), kNone}, {Opt(kPageLayout, NE, v1Up), kNone}, false},
    {28, Guard::None, {Bool(kUnidrvChangeColorModeOnDoc, false), kNone}, {AnyCtx(kSides, NE, vOneSided), kNone},
     false},
    {29, Guard::ColorSyncOldTicket, {Opt(kMsColorMode, EQ, vMonochromeGrayscale), kNone},
     {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kNone}, false},
    {30, Guard::ColorSyncOldTicket, {Opt(kMsColorMode, EQ, vColor), kNone}, {Opt(kColorEffectsType, EQ, vColor), kNone},
     false},
    {31, Guard::ColorSync, {Opt(kMsColorMode, EQ, vMonochromeGrayscale), kNone},
     {Opt(kSyncAppAndDriverBlackAndWhite, EQ, vSyncBwOn), Opt(kColorEffectsType, EQ, vMonochromeGrayscale)}, false},
    {32, Guard::ColorSync, {Opt(kMsColorMode, EQ, vColor), kNone},
     {Opt(kSyncAppAndDriverBlackAndWhite, EQ, vSyncBwOn), Opt(kColorEffectsType, EQ, vColor)}, false},
    {33, Guard::None, {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kNone},
     {Opt(kColorAdjustmentSet, EQ, vAdjustmentMonochrome), kNone}, false},
    {34, Guard::None, {Opt(kColorEffectsType, EQ, vMonochromeGrayscale), kNone},
     {Opt(kColorOutputCorrection, EQ, vAdjustmentMonochrome), Opt(kColorAdjustmentSet, EQ, vCustomColorCorrection)},
     false},
    {35, Guard::None, {Opt(kColorEffectsType, EQ, vColor), kNone},
     {Opt(kColorAdjustmentSet, NE, vCustomColorCorrection), Opt(kColorAdjustmentSet, NE, vAdjustmentMonochrome)},
     false},
    {36, Guard::None, {Opt(kColorEffectsType, EQ, vColor), kNone},
     {Opt(kColorOutputCorrection, NE, vAdjustmentMonochrome), Opt(kColorAdjustmentSet, EQ, vCustomColorCorrection)},
     false},
};
// clang-format on
static_assert(sizeof(kCommonRules) / sizeof(kCommonRules[0]) == 36);

// Turns the fixed array into a path and stops at the first 0. For example, {115, 0, 0} gives one
// step, while {202, 203, 600} gives job-save-disposition, item 0 of save-info, then
// force-color-pdl.
FeatureIdWithContext CondPath(const Cond& c)
{
    FeatureIdWithContext path;
    for (int f : c.features) {
        if (f == 0)
            break;
        // The force-colour path runs through the first save-info item.
        if (f == kSaveInfo)
            path.PushFeature(FeatureId(Fe(f)), ListOfValuesItemId(0));
        else
            path.PushFeature(FeatureId(Fe(f)));
    }
    return path;
}

// Builds the feature reference first, either as a path or as a context set, and then lets the kind
// choose the type of the right-hand side.
Condition MakeCondition(const Cond& c)
{
    const auto comparison = static_cast<tagComparisonEnum>(c.comparison);
    const ConstrainableFeature feature = c.where == Where::AnyJobOrException
                                             ? ConstrainableFeature(FeatureId(Fe(c.features[0])),
                                                                    ContextSet::AnyJobOrException(), SET_INCLUDE)
                                             : ConstrainableFeature(CondPath(c));
    switch (c.kind) {
    case Kind::Integer:
        // Passes the int itself, so that the number is compared as an integer and not as a value
        // id.
        return Condition(feature, comparison, c.value);
    case Kind::Boolean:
        // The comparison with 0 yields a bool, which selects the boolean overload. Passing c.value
        // directly would make this an integer condition.
        return Condition(feature, comparison, c.value != 0);
    case Kind::DisableEmptySet:
        return Condition(DisableCondition(feature, SET_INCLUDE, ValSet()));
    // Option leaves the switch for the value-id condition below. Empty is listed only to cover the
    // enum; Joined and the rule loop keep it from getting here.
    case Kind::Option:
    case Kind::Empty:
        break;
    }
    return Condition(feature, comparison, Va(c.value));
}

// The trigger for rows whose first trigger is kNone. It tests that the driver PDL is not
// unspecified, and its option asks for true where the PDL feature isn't supported, so these rules
// don't hang on that feature being present.
Condition PdlSpecified()
{
    return Condition(ConstrainableFeature(Path({kDriverPdl})), NOT_EQUAL_TO, VALUE_UNSPECIFIED,
                     ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
}

// Makes one condition from a pair. The first entry must be real; the second is joined with
// Condition's own | operator unless it is Empty. Rule 19 yields one trigger condition, rule 31
// two.
Condition Joined(const Cond (&pair)[2])
{
    Condition first = MakeCondition(pair[0]);
    return pair[1].kind == Kind::Empty ? first : first | MakeCondition(pair[1]);
}

}  // namespace

// ---------------------------------------------------------------------------
// The recording seam of the rule builders
// ---------------------------------------------------------------------------

void DeviceInterface::SetRuleBuilderTraceForTesting(RuleBuilderTrace trace)
{
    // Taken so that a trace can't be replaced while TraceRuleBuilder is calling it on another
    // thread.
    std::lock_guard<std::mutex> hold(g_traceLock);
    g_trace = std::move(trace);
}

void DeviceInterface::SetRuleBuildersSkippedForTesting(bool skipped)
{
    std::lock_guard<std::mutex> hold(g_traceLock);
    g_skipBuilders = skipped;
}

// Asked right before each rule builder: it reports the name to the trace and returns whether the
// builder should run. The name is reported even when builders are skipped, so a test can list them
// without running them. The rule table in IntegrateSourceDataCommon doesn't ask here, and its
// rules are added either way.
bool DeviceInterface::TraceRuleBuilder(const char* builderName)
{
    std::lock_guard<std::mutex> hold(g_traceLock);
    // The callback runs with g_traceLock held. The mutex isn't recursive, so the callback must not
    // call TraceRuleBuilder or either setter.
    if (g_trace)
        g_trace(builderName);
    return !g_skipBuilders;
}

// Reads the default of color-supported, so it depends on the default settings being filled in
// before the call.
bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    // Stays false if the call below leaves it untouched; the device then counts as monochrome.
    bool color = false;
    integratorInterfaces.GetDefaultSettings().GetBooleanFeature(Path({kColorSupported})).GetDefaultValue(color);
    return color;
}

// ---------------------------------------------------------------------------
// IntegrateSourceData
// ---------------------------------------------------------------------------

void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    // The order of the stages below matters. The cached document and the value-added reader come
    // first, because the later support checks ask what is in the capabilities by then. Rules come
    // last, after the capabilities and defaults they refer to.
    m_pIntegratorInterfaces = &integratorInterfaces;
    ICapabilitiesIntegrator& caps = integratorInterfaces.GetCapabilitiesIntegrator();
    m_pCapabilitiesIntegrator = &caps;
    // Lives to the end of the function, so the rule builders called from here run with m_oLock
    // held.
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    TextResourceLoader::Initialize(static_cast<PrinterHandle>(m_hPrinter), false);

    // The device's cached capability document.
    ByteBuffer document;
    CKString documentText;
    // Fills both arguments. An empty document means that there is nothing to import; the text is
    // used only in the log message below.
    TakeCachedCapabilityDocument(document, documentText);
    if (!document.empty()) {
        std::unique_ptr<KcapTranslator> translator = integratorInterfaces.GetKcapTranslator(EKCAP_DRIVER);
        // Lasts until the end of this block, so that the import runs inside this execution
        // context.
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_DEVICE_INTERFACE_INTEGRATE_SOURCE_DATA,
                                                                   __FILE__, u"DeviceInterface::IntegrateSourceData",
                                                                   __LINE__, false, CKString()));
        // A document the translator refuses (a damaged product file or
        // cache) is left out: the model is built without it.
        try {
            translator->ImportFromBuffer(document, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
        } catch (const KovraException& e) {
            // Only KovraException is absorbed, and the integration goes on from here. Other
            // exceptions leave the function.
            DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kFiles,
                                              u"DeviceInterface: capability document \"%s\" left out: %s",
                                              documentText.c_str(), e.GetMessage().c_str());
        }
    }
    IntegrateValueAddedReader(caps);

    // Both keep the unspecified value when there is no product data. The family switch below then
    // selects no rule set, and the company falls back to Kovra.
    int32_t family = ProductData::kValueUnspecified;
    int32_t company = ProductData::kValueUnspecified;
    CKString modelName, productId;
    if (m_pProductData != nullptr) {
        ByteBuffer constraints;
        // The product's own XML constraints are imported only if the file could be loaded; without
        // it the model goes on with the rules made in code.
        if (m_pProductData->LoadFile(ProductData::eInfoXmlConstraint, constraints))
            integratorInterfaces.ImportXmlConstraints(constraints);
        family = m_pProductData->GetControllerFamily(true);
        modelName = m_pProductData->GetModelName();
        productId = m_pProductData->GetPrinterProductUniqueId();
        company = m_pProductData->GetCompanyName();
    }
    int32_t modelVersion = 0;
    bool pocketTransit = false;
    // A Printer is opened only for a valid handle. Otherwise the model version stays 0 and the
    // driver doesn't count as pocket transit.
    if (Printer::IsValidHandle(static_cast<PrinterHandle>(m_hPrinter))) {
        Printer printer(static_cast<PrinterHandle>(m_hPrinter), false);
        modelVersion = printer.GetPrinterModelVersion();
        pocketTransit = printer.IsKovraPocketTransitDriver();
    }
    // Used three times below, for the feature, its options and its default, so that the three are
    // added together or not at all.
    const bool trueGray = IsOneOf(productId, {u"PTLS", u"PW30", u"PS20", u"PBSL"});
    const FeatureIdWithContext job = Path({kJob});

    // Identity and driver features, supported and then required.
    std::vector<FeatureId> identity = Features({kMsSeparator});
    // Added when the product tracks jobs or the driver is the pocket transit one; the second case
    // doesn't need product data.
    if ((m_pProductData != nullptr && ProductTracksJobs(*m_pProductData)) || pocketTransit)
        identity.emplace_back(Fe(kJobNotification));
    for (int f : {kPrintPreview, kPrinterModelId, kPrinterProductUid, kPrinterModelVersion, kDriverVersionHigh,
                  kDriverVersionLow, kDriverUniqueFilenameChars, kPrinterControllerFamily, kPrinterCompanyName})
        identity.emplace_back(Fe(f));
    // The family test needs no null check: without product data the family is still unspecified.
    if ((m_pProductData != nullptr && m_pProductData->IsKCPTSupported()) || family == ProductData::kValueVonta)
        identity.emplace_back(Fe(kFinishingBindingEdge));
    if (trueGray)
        identity.emplace_back(Fe(kTrueGrayGraphics));
    // The same list goes into both calls, so each feature that is required of a job is also
    // supported by it.
    caps.AddListOfFeaturesSupportedCapability(job, identity, true);
    caps.AddListOfFeaturesRequiredCapability(job, identity, true);

    // Supported only, not required: unlike the identity features, a job may lack the print rates
    // and the mirrored image.
    caps.AddListOfFeaturesSupportedCapability(job, Features({kDevicePrintRate, kDevicePrintRatePpm,
                                                             kDevicePrintRateUnit}),
                                              true);
    caps.AddListOfFeaturesSupportedCapability(job, FeatureId(Fe(kXpsMirroredImage)), true);
    caps.AddOptionsCapability(Path({kXpsMirroredImage}), Values({vXpsMsOff, vXpsMsOn}), true);
    caps.AddOptionsCapability(Path({kDevicePrintRateUnit}), Values({vPagesPerMin}), true);

    ListOfFeaturesRef defaults = integratorInterfaces.GetDefaultSettings();
    // Shorthand for option defaults: wraps the bare number in a ValueId and sets it at the path.
    // It adds no capability, so the option list has to be declared separately.
    const auto setOption = [&](const FeatureIdWithContext& path, int value) {
        defaults.GetOptionFeature(path).SetValue(ValueId(Va(value)), true, false);
    };
    // Asks the capabilities at the moment of the call, so the answer includes what earlier lines
    // added or removed. Moving a call across such a line can change its result.
    const auto supported = [&](const FeatureIdWithContext& path) { return caps.IsSupported(path, true, true); };

    // Job accounting: the selections alias the installed options.
    struct Accounting {
        int installed, selection, defaultValue;
    };
    // Each row works only if the installed option is supported. For the first row that means: 938
    // is supported, so 239 is added beside it, aliased to it and set to 7620. If 939 is missing,
    // the second row is skipped and 593 isn't added.
    for (const Accounting& a : {Accounting{kInstallableJobAccountingSystemActual, kDevJobAccountingSystemSelection,
                                           vAccountingNone},
                                Accounting{kInstallableJobAccountingFdiOptionActual,
                                           kDevJobAccountingFdiOptionSelection, vAccountingNotInstalled}}) {
        if (!supported(Path({kInstallableOptionsActualCol, a.installed})))
            continue;
        caps.AddListOfFeaturesSupportedCapability(Path({kInstallableOptionsActualCol}), FeatureId(Fe(a.selection)),
                                                  true);
        caps.AddCapabilitiesAlias(Path({kInstallableOptionsActualCol, a.selection}),
                                  Path({kInstallableOptionsActualCol, a.installed}));
        setOption(Path({kInstallableOptionsActualCol, a.selection}), a.defaultValue);
    }

    // True if the feature was added above or was already in the capabilities, for example from the
    // cached document. The option list here and the default further down both depend on it.
    const bool notification = supported(Path({kJobNotification}));
    if (notification)
        caps.AddOptionsCapability(Path({kJobNotification}), Values({vNotificationOff, vNotificationOn}), true);
    caps.AddOptionsCapability(Path({kPrintPreview}), Values({vPrintPreviewOn, vPrintPreviewOff}), true);
    const bool bindingEdge = supported(Path({kFinishingBindingEdge}));
    if (bindingEdge)
        caps.AddOptionsCapability(Path({kFinishingBindingEdge}),
                                  Values({vBindAutomatic, vBindOnLongEdge, vBindOnShortEdge}), true);
    if (trueGray)
        caps.AddOptionsCapability(Path({kTrueGrayGraphics}), Values({vTrueGrayDisabled, vTrueGrayEnabled}), true);

    // Job identification.
    const bool jobSheets = supported(Path({kJobSheets}));
    caps.AddListOfFeaturesSupportedCapability(job, FeatureId(Fe(kJobIdentification)), true);
    // Records whether job-sheets survives the check below, since the support result was read
    // before that.
    bool bannerSheets = true;
    // Both conditions are needed: this product and bit 9 (512) of the driver flags. The same
    // product without the flag keeps its job sheets.
    if (productId == u"2964" && (m_ullDriverCapabilityFlags & (1u << 9)) != 0) {
        caps.RemoveFeatureCapability(Path({kJobSheets}));
        bannerSheets = false;
    }
    std::vector<ValueId> identification;
    // The banner sheet needs both: job-sheets was supported, and it has not just been removed.
    const bool banner = jobSheets && bannerSheets;
    if (banner)
        identification.emplace_back(Va(vPrintIdBannerSheet));
    identification.emplace_back(Va(vPrintIdFirstPage));
    identification.emplace_back(Va(vPrintIdAllPages));
    // Independent of the banner test. With both supported the list is 10184, 10185, 10186, 10343;
    // with neither it is 10185, 10186, so it is never empty.
    if (supported(Path({kJobSheetsCol, kJobSheetCount})))
        identification.emplace_back(Va(vCustomBannerSheet));
    caps.AddOptionsCapability(Path({kJobIdentification}), identification, true);

    // A default may only name an option that was offered. Without the banner sheet no default is
    // set here for job identification.
    if (banner)
        setOption(Path({kJobIdentification}), vPrintIdBannerSheet);
    if (bindingEdge)
        setOption(Path({kFinishingBindingEdge}), vBindAutomatic);
    if (supported(Path({kXpsMirroredImage})))
        setOption(Path({kXpsMirroredImage}), vXpsMsOff);
    if (trueGray)
        setOption(Path({kTrueGrayGraphics}), vTrueGrayEnabled);

    // Two separate cases lead to standard quality. FGQE needs the Zandrel family and bit 7. HNYK
    // and HFQF need any one of bits 6, 7 and 10, whatever the family. Flags of 64 (bit 6) are thus
    // enough for HNYK but not for FGQE.
    const uint64_t pdl = m_ullDriverCapabilityFlags;
    if ((family == ProductData::kValueZandrel && (pdl & (1u << 7)) != 0 && productId == u"FGQE") ||
        ((pdl & ((1u << 6) | (1u << 7) | (1u << 10))) != 0 && IsOneOf(productId, {u"HNYK", u"HFQF"})))
        setOption(Path({kPrintQualityLevel}), vStandardQuality);

    // Maps anything but the three listed companies to Kovra, including the unspecified value. The
    // result is both the only option and the default, so the two can't disagree.
    const int32_t companyValue = (company == ProductData::kValueCompanyDwenKovra ||
                                  company == ProductData::kValueCompanyOlvo ||
                                  company == ProductData::kValueCompanyZevrim)
                                     ? company
                                     : ProductData::kValueCompanyKovra;
    caps.AddOptionsCapability(Path({kPrinterCompanyName}), Values({companyValue}), true);
    setOption(Path({kPrinterCompanyName}), companyValue);

    // Trimming is offered only where the finisher has a booklet trim width. Its one option is
    // vTrim, and no default is set here.
    if (supported(Path({kFinishingsCol, kBookletMaking, kBookletTrimWidth}))) {
        caps.AddListOfFeaturesSupportedCapability(job, FeatureId(Fe(kEnableBookletTrim)), true);
        caps.AddOptionsCapability(Path({kEnableBookletTrim}), Values({vTrim}), true);
    }

    // From here on the identity features get their values. Without product data the two names are
    // passed on as they were constructed.
    defaults.GetStringFeature(Path({kPrinterModelId})).SetValue(modelName);
    defaults.GetStringFeature(Path({kPrinterProductUid})).SetValue(productId);
    defaults.GetIntegerFeature(Path({kPrinterModelVersion})).SetValue(modelVersion);
    defaults.GetIntegerFeature(Path({kDriverVersionHigh})).SetValue(int32_t(gkoCurrentBuildDriverVersion.GetHigh()));
    defaults.GetIntegerFeature(Path({kDriverVersionLow})).SetValue(int32_t(gkoCurrentBuildDriverVersion.GetLow()));
    defaults.GetStringFeature(Path({kDriverUniqueFilenameChars})).SetValue(CKString(kDriverUniqueFileNameChars));
    defaults.GetBooleanFeature(Path({kMsSeparator})).SetValue(false);
    // The starting state is none; only the default is set here, without an option list.
    setOption(Path({kDeviceConnection}), vDeviceConnectionNone);
    if (notification)
        setOption(Path({kJobNotification}), vNotificationOn);
    setOption(Path({kPrintPreview}), vPrintPreviewOn);

    // Both stored paths go through kdrv-effective-col, so they address the media in effect and not
    // the one under media-col directly.
    m_oMediaTypePath = Path({kEffectiveCol, kMediaCol, kMediaType});
    m_oMediaSizePath = Path({kEffectiveCol, kMediaCol, kMediaSizeOption});

    // Rules exist only in a model that has a constraint engine.
    const bool rules = GetDataModelConstraintEngineFactory() != nullptr;
    // The four common builders run in this order, and before the rule table that
    // IntegrateSourceDataCommon adds. Each is asked for separately, so the trace shows them one by
    // one.
    if (rules) {
        if (TraceRuleBuilder("AddCommonConstraints1"))
            AddCommonConstraints1(integratorInterfaces.GetConstraintsIntegrator());
        if (TraceRuleBuilder("AddCommonConstraints2"))
            AddCommonConstraints2(integratorInterfaces.GetConstraintsIntegrator());
        if (TraceRuleBuilder("AddCommonConstraints3"))
            AddCommonConstraints3(integratorInterfaces.GetConstraintsIntegrator());
        if (TraceRuleBuilder("AddCommonKCPTConstraints"))
            AddCommonKCPTConstraints(integratorInterfaces.GetConstraintsIntegrator());
    }
    // Called even without a constraint engine, because it also adds capabilities and defaults; it
    // tests for the engine itself before it adds rules.
    IntegrateSourceDataCommon(integratorInterfaces);

    // The family constant is used directly as a value number. The default and the single option
    // come from the same variable; without product data that is the unspecified value.
    defaults.GetOptionFeature(Path({kPrinterControllerFamily})).SetValue(ValueId(Va(family)), true, false);
    caps.AddOptionsCapability(Path({kPrinterControllerFamily}), Values({family}), true);

    // Everything below adds only rules, so a model without an engine is finished here.
    if (!rules)
        return;
    // At most one family rule set is added. A family that isn't listed, or none, gets only the
    // common rules.
    switch (family) {
    case ProductData::kValueZandrel:
        IntegrateSourceDataTuvrel(integratorInterfaces);
        break;
    case ProductData::kValueWintrell:
        IntegrateSourceDataWintrell(integratorInterfaces);
        break;
    case ProductData::kValueLumtar:
        IntegrateSourceDataProduction(integratorInterfaces);
        break;
    case ProductData::kValueVonta:
        IntegrateSourceDataVontaController(integratorInterfaces);
        break;
    case ProductData::kValueHalvorine:
        IntegrateSourceDataHalvorine(integratorInterfaces);
        break;
    default:
        break;
    }
    // Separate from the switch: the universal product gets these rules in addition to those of its
    // family.
    if (productId == u"UNIV")
        IntegrateSourceDataUniversal(integratorInterfaces);
}

// Adds the admin-override and colour-mode features with their defaults, then the rules of
// kCommonRules whose guards hold. The facts behind the guards are worked out once before the loop,
// and each rule is added as a copy of a per-thread pattern.
void DeviceInterface::IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    ICapabilitiesIntegrator& caps = integratorInterfaces.GetCapabilitiesIntegrator();
    caps.AddListOfFeaturesSupportedCapability(
        Path({kJob}), Features({kDeviceAdminOvrDef, kDeviceAdminOvrDefCfgLocation, kUnidrvChangeColorModeOnDoc}),
        true);
    caps.AddOptionsCapability(Path({kDeviceAdminOvrDef}), Values({vAdminOvrDefaultsDisabled, vAdminOvrDefaultsEnabled}),
                              true);
    ListOfFeaturesRef defaults = integratorInterfaces.GetDefaultSettings();
    defaults.GetOptionFeature(Path({kDeviceAdminOvrDef}))
        .SetValue(ValueId(Va(vAdminOvrDefaultsDisabled)), true, false);
    defaults.GetStringFeature(Path({kDeviceAdminOvrDefCfgLocation})).SetValue(CKString());
    // True is the starting state; rules 25 to 28 are the ones whose target is false.
    defaults.GetBooleanFeature(Path({kUnidrvChangeColorModeOnDoc})).SetValue(true);

    // The capabilities and defaults above stay in place; only the rules are left out.
    if (GetDataModelConstraintEngineFactory() == nullptr)
        return;
    // Must name the same path, including item 0, that CondPath builds for rules 22 to 24.
    // Otherwise the guard would test a different feature from the one those rules use.
    FeatureIdWithContext forceColor = Path({kJobSaveDisposition});
    forceColor.PushFeature(FeatureId(Fe(kSaveInfo)), ListOfValuesItemId(0));
    forceColor.PushFeature(FeatureId(Fe(kForceColorPdl)));
    const bool colorEffects = caps.IsSupported(Path({kColorEffectsType}), true, true);
    const bool forceColorSupported = caps.IsSupported(forceColor, true, true);
    const bool color = IsColorDevice(integratorInterfaces);
    IConstraintsIntegratorMkII& constraints = integratorInterfaces.GetConstraintsIntegrator();

    CKString modelName, productId;
    int32_t family = ProductData::kValueUnspecified;
    // These values hold when there is no product data: colour change isn't allowed, so rule 25
    // applies, and the ticket level counts as old, so rules 29 and 30 follow the colour-sync test
    // alone.
    bool allowColorChange = false, oldTicketLevel = true;
    if (m_pProductData != nullptr) {
        modelName = m_pProductData->GetModelName();
        productId = m_pProductData->GetPrinterProductUniqueId();
        family = m_pProductData->GetControllerFamily(true);
        allowColorChange = m_pProductData->AllowColorChangeOnDoc();
        oldTicketLevel = !m_pProductData->IsAcceptableMinimumKCPTLevel(1.0);
    }
    // Turns on rules 1 to 11 as a group; for other models they are all left out.
    const bool fallbackModel = modelName == u"kdrv-upd-fallback-kcpt";
    const CKString oid = DetectedSysObjectId();
    // Any text other than these three ids turns rule 12 on, so a device that matches none of them
    // gets it too.
    const bool rule12Device = !IsOneOf(oid, {u"1.3.6.1.4.1.908.8.62.1.30.2.7.1.1", u"1.3.6.1.4.1.908.8.62.1.30.2.8.1.1",
                                             u"1.3.6.1.4.1.908.8.62.1.30.2.9.1.1"});
    // Shared by two guards. Rules 31 and 32 need just this, while rules 29 and 30 also need an old
    // ticket level.
    const bool colorSync = productId != u"FGQE" && family != ProductData::kValueLumtar && color;

    // The rules depend on nothing but their table: the definitions made for
    // the thread's first model are the patterns of every later one's (each
    // model is handed copies of its own, as with the rule frames' rows).
    std::vector<SharedPtr<ConstraintMkIIDefinition>>& patterns =
        RuleSets::RulePatternCache::ForThisThread().BuilderPatterns(kCommonRules, std::size(kCommonRules));
    // The index serves both the table and the patterns, so slot i must always belong to row i.
    // Rules reach the engine in table order.
    for (size_t index = 0; index < std::size(kCommonRules); ++index) {
        const CommonRule& rule = kCommonRules[index];
        bool applies = true;
        switch (rule.guard) {
        case Guard::None:
            break;
        case Guard::FallbackModel:
            applies = fallbackModel;
            break;
        case Guard::Rule12Device:
            applies = rule12Device;
            break;
        case Guard::ColorDevice:
            applies = color;
            break;
        case Guard::ForceColorSave:
            // All three are needed. A colour device without force-color-pdl gets none of rules 22
            // to 24, because their conditions name that path.
            applies = color && colorEffects && forceColorSupported;
            break;
        case Guard::NoColorChangeOnDoc:
            applies = !allowColorChange;
            break;
        case Guard::ColorSyncOldTicket:
            applies = colorSync && oldTicketLevel;
            break;
        case Guard::ColorSync:
            applies = colorSync;
            break;
        }
        if (!applies)
            continue;
        // Inside the loop, so that running out of memory costs one rule and the next one is still
        // tried.
        try {
            SharedPtr<ConstraintMkIIDefinition>& pattern = patterns[index];
            // Filled on first use, not all at once. A rule whose guard failed for earlier models
            // still has an empty slot and is made when a model first needs it.
            if (!pattern) {
                // Rule 13 has no trigger of its own and gets PdlSpecified. Rule 19 has one: driver
                // PDL not 7363, with color-effects-type equal to 5971 as the target.
                const Condition trigger =
                    rule.trigger[0].kind == Kind::Empty ? PdlSpecified() : Joined(rule.trigger);
                const Condition target = Joined(rule.target);
                // The hide flag of the row picks the option that disables and hides the controls;
                // other rows take the default options.
                const ConstraintMkIIOptions options =
                    rule.hide ? ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE)
                              : ConstraintMkIIOptions();
                // Assigned only once the definition is complete. If building it runs out of
                // memory, the slot stays empty and the next model tries again.
                pattern = SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options));
            }
            // The engine receives a copy, because the pattern stays behind for later models on
            // this thread.
            constraints.AddConstraintDefinition(pattern->CopyForAnotherEngine());
        } catch (const std::bad_alloc&) {
            // A rule that cannot be made is skipped.
        }
    }
}

// The rule set for the Zandrel family. The two builders are asked for separately, and the colour
// rules come second.
void DeviceInterface::IntegrateSourceDataTuvrel(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddTuvrelConstraints"))
        AddTuvrelConstraints(integratorInterfaces);
    if (TraceRuleBuilder("AddNewColorUIConstraints"))
        AddNewColorUIConstraints(integratorInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataWintrell(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddWintrellConstraints"))
        AddWintrellConstraints(integratorInterfaces, integratorInterfaces.GetConstraintsIntegrator());
}

// The rule set for the Lumtar family, in three parts added in numeric order.
void DeviceInterface::IntegrateSourceDataProduction(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddProductionConstraints1"))
        AddProductionConstraints1(integratorInterfaces.GetConstraintsIntegrator());
    if (TraceRuleBuilder("AddProductionConstraints2"))
        AddProductionConstraints2(integratorInterfaces.GetConstraintsIntegrator());
    if (TraceRuleBuilder("AddProductionConstraints3"))
        AddProductionConstraints3(integratorInterfaces.GetConstraintsIntegrator());
}

// The rule set for the Vonta family. Its four parts take the whole set of integrator interfaces,
// not just the constraints integrator as the production parts do.
void DeviceInterface::IntegrateSourceDataVontaController(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddVontaControllerConstraints1"))
        AddVontaControllerConstraints1(integratorInterfaces);
    if (TraceRuleBuilder("AddVontaControllerConstraints2"))
        AddVontaControllerConstraints2(integratorInterfaces);
    if (TraceRuleBuilder("AddVontaControllerConstraints3"))
        AddVontaControllerConstraints3(integratorInterfaces);
    if (TraceRuleBuilder("AddVontaControllerConstraints4"))
        AddVontaControllerConstraints4(integratorInterfaces);
}

// The rule set for the Halvorine family, made by a single builder.
void DeviceInterface::IntegrateSourceDataHalvorine(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddHalvorineConstraints"))
        AddHalvorineConstraints(integratorInterfaces, integratorInterfaces.GetConstraintsIntegrator());
}

// Chosen by the product id UNIV and not by the family, so it can follow one of the family sets in
// the same model.
void DeviceInterface::IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    if (TraceRuleBuilder("AddUniversalConstraints"))
        AddUniversalConstraints(integratorInterfaces.GetConstraintsIntegrator());
}
