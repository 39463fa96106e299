// The fax capabilities and rules of LanFaxVerticalFeature: the declarations
// made when the job type offers fax, the rules every family gets, the
// per-family tables and the family builders.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
using Record = LanFaxVerticalFeature::FaxRuleRecord;
using BoolRecord = LanFaxVerticalFeature::FaxBoolRuleRecord;

FeatureId F(int32_t f) { return vertical::Feature(f); }
ValueId V(int32_t v) { return vertical::Value(v); }
// ValSet and ConditionOptions are given raw enum numbers here, while a plain comparison takes a
// ValueId. The same number therefore goes through E inside a set and through V elsewhere.
tagValueEnum E(int32_t v) { return static_cast<tagValueEnum>(v); }

// The builder name and the rule number are handed over together with each rule. Rule memos keep
// the bare pointer, so these must stay arrays of static lifetime: a name built in a local string
// would dangle once a later model reuses the memo.
constexpr char kCommon[] = "LanFaxVerticalFeature::AddCommonFaxConstraints";
constexpr char kShared[] = "LanFaxVerticalFeature::AddSharedFaxConstraints";
constexpr char kZandrel[] = "LanFaxVerticalFeature::AddZandrelFaxConstraints";
constexpr char kWintrell[] = "LanFaxVerticalFeature::AddWintrellFaxConstraints";
constexpr char kHalvorine[] = "LanFaxVerticalFeature::AddHalvorineFaxConstraints";
constexpr char kVonta[] = "LanFaxVerticalFeature::AddVontaFaxConstraints";

// Features.
constexpr int32_t kJob = 2, kMsScale = 4, kMsCopies = 5, kCollation = 6, kMsResolution = 8, kColorMode = 9;
constexpr int32_t kIcmMethod = 15, kMirroredImage = 27, kGraphicsMode = 31, kSides = 46, kQualityLevel = 52;
constexpr int32_t kGrayline = 57, kHalftoneText = 93, kColorEffects = 115, kOutputBin = 139;
constexpr int32_t kColorCorrection = 143, kJobOffset = 147, kTonerSaver = 150, kBwDarkness = 152;
constexpr int32_t kPageDelivery = 154, kWatermarkDrawMode = 156, kWatermarkType = 158, kScalingFitTo = 160;
constexpr int32_t kAnchorPoint = 161, kMediaSizeOption = 168, kMediaColor = 174, kMediaType = 175;
constexpr int32_t kInputTray = 193, kCoverFront = 197, kCoverBack = 198, kPageOverrides = 199, kInsertSheet = 200;
constexpr int32_t kSeparatorSheets = 208, kMediaCol = 210, kPageLayout = 215, kBooklet = 216, kOutlines = 217;
constexpr int32_t kFitForceToPage = 219, kDriverPdl = 231, kInbox = 253, kFaxOutActual = 266, kCoverOptions = 272;
constexpr int32_t kMargins = 311, kFaxOutCol = 332, kFirstTime = 333, kCoverSheet = 334, kRecipientInfo = 335;
constexpr int32_t kSenderInfo = 336, kPrefix = 345, kOutputQuality = 348, kAddDupPrompt = 351;
constexpr int32_t kRemovePrompt = 352, kPersistRecipients = 353, kPersistNotes = 354, kCoverSheetCol = 363;
constexpr int32_t kCsText = 364, kCsWatermark = 365, kCsName = 366, kCsOrganization = 367, kCsVoice = 368;
constexpr int32_t kCsFax = 369, kCsEmail = 370, kCsNotes = 371, kCsDrawMode = 372, kCsType = 373;
constexpr int32_t kCsMediaSize = 374, kCsSizeX = 375, kCsSizeY = 376, kRecipientsCol = 377;
constexpr int32_t kExceptions = 416, kInserts = 417, kTuvrelSeparator = 418, kTransparencySeparator = 419;
constexpr int32_t kSeparatorCol = 420, kUiOffset = 459, kPrinterResolution = 470, kEffectiveCol = 477;
constexpr int32_t kApplicationCol = 478, kColorConfiguration = 668, kColorAdjustment = 673, kJobSheets = 706;
constexpr int32_t kSpotColor = 718, kBindingEdge = 840, kInstalledActualCol = 926, kJobIdentification = 931;
constexpr int32_t kImageEnhancement = 957;
constexpr int32_t kUiCsEdit = 2150, kUiCsDelete = 2151, kUiWmPreview = 2246, kUiWmTypeOptions = 2247;
constexpr int32_t kUiWmText = 2248, kUiWmPaperSize = 2250, kUiWm = 2280, kUiLdapStatus = 2298;
constexpr int32_t kUiPhonebookOptions = 2303, kUiDefaultPhonebook = 2304, kUiRecipientId = 2316;
constexpr int32_t kUiRecipientType = 2317, kUiDisableQuality = 2368, kUiCsNew = 2397, kUiPasscode = 2407;
constexpr int32_t kUiWmAngle = 2314, kUiWmScale = 2312, kUiWmHorizontal = 2398, kUiWmVertical = 2399;
constexpr int32_t kUiWmFont = 2313, kUiWmColor = 2406, kUiWmChooseFile = 2281;
// Values.
constexpr int32_t kUnspecified = 5001, kFax = 7894, kNormalPrint = 7890, kRes200 = 5020, kRes400 = 5022;
constexpr int32_t kRes600 = 5023, kStandard = 8110, kFine = 8111, kSuperFine = 8112, kPdlPs = 7363;
constexpr int32_t kLetter = 6430, kLegal = 6432, kA4 = 6436, kA3 = 6435, kA5 = 6437, kB4 = 6448, kB5 = 6455;
constexpr int32_t kInvoice = 6433, kFolio = 6440, kLedger = 6431, kOficio = 6512;
constexpr int32_t kInstalled = 7921, kIsInbox = 7450;

constexpr ConstraintMkIIOptions::DisableBehaviorEnum kControls = ConstraintMkIIOptions::DBE_DISABLE_CONTROLS;
constexpr ConstraintMkIIOptions::DisableBehaviorEnum kClear = ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR;
constexpr ConstraintMkIIOptions::DisableBehaviorEnum kNothing = ConstraintMkIIOptions::DBE_DISABLE_NOTHING;

// The argument type picks the constructor: an unsigned number becomes the id of an information
// message, and the enum taken by O below becomes a disable behaviour. Passing a plain int straight
// to ConstraintMkIIOptions would blur that choice.
ConstraintMkIIOptions Info(unsigned id) { return ConstraintMkIIOptions(id); }
ConstraintMkIIOptions O(ConstraintMkIIOptions::DisableBehaviorEnum behaviour) {
    return ConstraintMkIIOptions(behaviour);
}

// A single feature number addresses the feature at the top level. The braced overload walks a
// path, so CF({kFaxOutCol, kOutputQuality}) is the quality inside the fax collection and not a
// job-wide feature.
ConstrainableFeature CF(int32_t f) { return ConstrainableFeature(F(f)); }
ConstrainableFeature CF(std::initializer_list<int32_t> path) { return ConstrainableFeature(Path(path)); }

Condition Is(const ConstrainableFeature& f, int32_t v, const ConditionOptions& o = ConditionOptions()) {
    return Condition(f, EQUAL_TO, V(v), o);
}
Condition IsNot(const ConstrainableFeature& f, int32_t v, const ConditionOptions& o = ConditionOptions()) {
    return Condition(f, NOT_EQUAL_TO, V(v), o);
}
// Disabling is expressed as a set-include test against an empty value set, so no value of the
// feature is named. Rules that must force one particular value use Is or a one-element ValSet
// instead.
Condition Disable(const ConstrainableFeature& f) { return Condition(DisableCondition(f, SET_INCLUDE, ValSet())); }
// Feature 36 holds the job type. Nearly every rule below is triggered by its being 7894 (kFax) or
// by its being something else.
Condition IsFax() { return Is(CF(36), kFax); }
Condition IsNotFax() { return IsNot(CF(36), kFax); }
Condition QualityIs(int32_t q) { return IsFax() | Is(CF({kFaxOutCol, kOutputQuality}), q); }

// The per-family tables, each ended by feature 4999 (media lists by 5001).
constexpr int32_t kMediaZ[] = {kLetter, kLegal, kA4, kUnspecified};
constexpr int32_t kMediaW[] = {kA4, kA3, kA5, kB4, kB5, kInvoice, kLetter, kFolio, kLegal, kLedger, kUnspecified};
// Against the longer list above, this one lacks A5 and Invoice and adds Oficio. It serves the five
// product ids tested in AddFaxConstraintsOfFamily. The closing 5001 is the stop mark of the loop
// that reads the list, so a new size has to go before it.
constexpr int32_t kMediaWShort[] = {kA4, kA3, kB4, kB5, kLetter, kFolio, kOficio, kLegal, kLedger, kUnspecified};

// Each record is feature, value, clear flag, message id. For example {kSides, 5420, 0, 4239}
// becomes "when fax, sides is value 5420" with message 4239 and without the clearing behaviour. A
// message id of 0 means no message. AddTableRules leaves out records whose feature the model does
// not support.
constexpr Record kZ1[] = {
    {kInputTray, 7165, 1, 0},       {711, 9606, 1, 0},          {kCoverOptions, 7760, 1, 0},
    {kTuvrelSeparator, 5001, 1, 0}, {kSeparatorSheets, 5001, 1, 0}, {kSides, 5420, 0, 4239},
    {kColorEffects, 5971, 1, 0},    {kCollation, 5411, 0, 0},   {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0},
};
// The second tables hold plain integers, not value numbers: scale 100 and copies 1 are compared as
// numbers because AddTableRules is called for them with `integers` set. A record with a value
// number belongs in the first table.
constexpr Record kZ2[] = {
    {kMsCopies, 1, 0, 0}, {kMsScale, 100, 0, 0}, {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0}};
constexpr Record kW1[] = {
    {kInputTray, 7165, 1, 0},     {kCoverFront, 5001, 1, 0},   {kCoverBack, 5001, 1, 0},
    {kInsertSheet, 5001, 1, 0},   {kPageOverrides, 5001, 1, 0}, {kTransparencySeparator, 5001, 1, 0},
    {kSides, 5420, 0, 4239},      {kColorEffects, 5971, 1, 0}, {kTonerSaver, 7061, 1, 2036},
    {kCoverOptions, 7760, 1, 0},  {kTuvrelSeparator, 5001, 1, 0}, {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0},
};
constexpr Record kW2[] = {
    {kMsCopies, 1, 0, 0}, {kBwDarkness, 0, 1, 3168}, {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0}};
// This table differs from the other two in small ways that are easy to lose when merging them:
// collation is 5410 rather than the 5411 of kZ1, colour effects carry message 3393, and the toner
// saver is not cleared, unlike in kW1.
constexpr Record kV1[] = {
    {kInputTray, 7165, 1, 0},      {kCollation, 5410, 0, 0},    {kTransparencySeparator, 5001, 1, 0},
    {kSides, 5420, 0, 4239},       {kColorEffects, 5971, 1, 3393}, {kTonerSaver, 7061, 0, 2036},
    {kUiOffset, 8380, 0, 0},       {kCoverOptions, 7760, 1, 0}, {kTuvrelSeparator, 5001, 1, 0},
    {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0},
};
constexpr Record kV2[] = {{kMsCopies, 1, 0, 0}, {LanFaxVerticalFeature::kEndOfTable, 0, 0, 0}};
// Holds just the end record, so the loop over the boolean table stops at once and adds no rule 23.
// A null table has the same effect.
constexpr BoolRecord kNoBoolRules[] = {{LanFaxVerticalFeature::kEndOfTable, 0, 0, 0}};

// Compares whole ids exactly, with case: "PT04" matches only "PT04", not "pt04" or "PT04X".
bool IsOneOf(const CKString& id, std::initializer_list<std::u16string_view> ids) {
    const std::u16string_view text = id.View();
    for (const std::u16string_view candidate : ids)
        if (text == candidate)
            return true;
    return false;
}

std::vector<FeatureId> Features(std::initializer_list<int32_t> numbers) {
    std::vector<FeatureId> out;
    for (int32_t n : numbers)
        out.push_back(F(n));
    return out;
}

std::vector<ValueId> Values(std::initializer_list<int32_t> numbers) {
    std::vector<ValueId> out;
    for (int32_t n : numbers)
        out.push_back(V(n));
    return out;
}

// The fax rules as built for an earlier model on this thread, with what
// chose and shaped them: the product facts and the other inputs of the
// builders, and every question they asked the model (in the order asked)
// with its answer. A later model whose facts are the same and whose
// capabilities answer every question alike gets the same rules: the
// builders' choices depend on nothing else. Its rules are then copies of
// the kept patterns (each hand-over names its builder and number as
// before), so each model binds and specialises rules of its own.
//
// THREADING: per thread, as the rule frames' patterns (reference counts
// and block pools are the thread's own).
struct FaxRuleMemo {
    // One question and its answer. With `options` set, `values` holds the answer and `supported`
    // stays at its default; otherwise `supported` is the answer and `values` stays empty.
    struct Question {
        FeatureIdWithContext path;
        bool options = false;  // GetOptions (else IsSupported)
        bool supported = false;
        // Compared as a vector, so the same values in another order count as a different answer
        // and the memo is not used.
        std::vector<ValueId> values;
    };
    struct Rule {
        // Not owned. It points to one of the builder name arrays above.
        const char* builder;
        unsigned number;
        // Kept apart from any model: models receive copies, so binding a rule to one model leaves
        // the pattern as it was recorded.
        SharedPtr<ConstraintMkIIDefinition> pattern;
    };
    LanFaxVerticalFeature::ProductFacts facts;
    // Part of the match because shared rules 5 to 7 are built only during initialisation.
    bool initialisation = false;
    // Part of the match because the preferred paper of shared rules 14 and 15 is A4 in a metric
    // country and Letter elsewhere.
    bool metric = false;
    // The two watermark numbers are written into the triggers of the cover-sheet rules, so a memo
    // made with other numbers would react to the wrong list entries.
    int32_t watermarkNone = 0;
    int32_t watermarkReserved = 0;
    std::vector<Question> questions;
    std::vector<Rule> rules;
};

// The memos of this thread (the latest few) and the one being recorded.
struct FaxRuleMemos {
    // Once this many memos are kept, a new one replaces the oldest, which bounds both the memory
    // per thread and the length of the search.
    static constexpr size_t kKept = 8;
    std::vector<FaxRuleMemo> kept;
    // The slot to overwrite next. It stays 0 until the vector is full.
    size_t next = 0;
    // Not owned. It points to a local memo of AddFamilyFaxConstraints and is set just while a
    // RecordingScope lives. Supported, AddRule and the paper-size code test it to know whether to
    // record.
    FaxRuleMemo* recording = nullptr;
};
thread_local FaxRuleMemos t_faxRules;

// Every product fact that a builder reads has to be compared here. If a builder starts to depend
// on a new member of ProductFacts that is missing from this test, a model could receive the rules
// of a different product. The job ticket level is compared exactly, with no tolerance.
bool SameFacts(const LanFaxVerticalFeature::ProductFacts& a, const LanFaxVerticalFeature::ProductFacts& b) {
    return a.controllerFamily == b.controllerFamily && a.productId == b.productId &&
           a.jobTicketSupport == b.jobTicketSupport && a.jobTicketLevel == b.jobTicketLevel &&
           a.pdlFlags == b.pdlFlags && a.deviceAddressBook == b.deviceAddressBook && a.colorDevice == b.colorDevice;
}

// Ends the recording when the builders are done or one of them threw.
class RecordingScope {
public:
    explicit RecordingScope(FaxRuleMemo& memo) noexcept { t_faxRules.recording = &memo; }
    // Without this reset, a builder that throws would leave the thread pointing at a memo whose
    // stack frame is gone, and the next call of Supported or AddRule would write into it.
    ~RecordingScope() { t_faxRules.recording = nullptr; }
    // A copy would end the recording when it was destroyed, while the original scope was still
    // running.
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;
};

// What AddFaxConstraints declares whatever the product: the paths and the
// lists, made once per thread (keys live in the thread's pools and
// dictionaries, as the rule memos above).
struct FaxDeclarations {
    // The cover-sheet members appear twice in this struct. The `cover...` paths lie inside the fax
    // collection, while the `top...` paths further down start at the cover-sheet collection
    // itself. They are different keys and are declared separately.
    FeatureIdWithContext coverDrawMode = Path({kFaxOutCol, kCoverSheetCol, kCsDrawMode});
    FeatureIdWithContext watermarkDrawMode = Path({kWatermarkDrawMode});
    FeatureIdWithContext coverType = Path({kFaxOutCol, kCoverSheetCol, kCsType});
    FeatureIdWithContext watermarkType = Path({kWatermarkType});
    FeatureIdWithContext coverMediaSize = Path({kFaxOutCol, kCoverSheetCol, kCsMediaSize});
    std::vector<ValueId> coverMediaSizes = Values({kLetter, kA4});
    FeatureIdWithContext job = Path({kJob});
    std::vector<FeatureId> jobFeatures =
        Features({kPrefix, kAddDupPrompt, kRemovePrompt, kPersistRecipients, kPersistNotes, kCsWatermark,
                  kUiDisableQuality, kUiPhonebookOptions, kUiPasscode, kUiCsNew, kUiCsEdit, kUiCsDelete});
    FeatureIdWithContext faxOut = Path({kFaxOutCol});
    std::vector<FeatureId> faxOutFeatures =
        Features({kFirstTime, kRecipientInfo, kSenderInfo, kCoverSheet, kCoverSheetCol, kMediaSizeOption});
    FeatureIdWithContext cover = Path({kFaxOutCol, kCoverSheetCol});
    std::vector<FeatureId> coverFeatures = Features({kCsText, kCsName, kCsOrganization, kCsVoice, kCsFax, kCsEmail,
                                                     kCsWatermark, kCsNotes, kCsSizeX, kCsSizeY, kCsDrawMode,
                                                     kCsType, kCsMediaSize});
    std::vector<FeatureId> coverRequired = Features({kCsWatermark});
    FeatureIdWithContext recipientInfo = Path({kFaxOutCol, kRecipientInfo});
    std::vector<ValueId> recipientInfoValues = Values({8360, 8361, 8362});
    FeatureIdWithContext senderInfo = Path({kFaxOutCol, kSenderInfo});
    std::vector<ValueId> senderInfoValues = Values({8370, 8371, 8372});
    FeatureIdWithContext coverSheet = Path({kFaxOutCol, kCoverSheet});
    std::vector<ValueId> coverSheetValues = Values({8210, 8211});
    FeatureIdWithContext topDrawMode = Path({kCoverSheetCol, kCsDrawMode});
    std::vector<ValueId> drawModeValues = Values({7170, 7171, 7172});
    FeatureIdWithContext topType = Path({kCoverSheetCol, kCsType});
    std::vector<ValueId> typeValues = Values({7200, 7201, 7202});
    FeatureIdWithContext topMediaSize = Path({kCoverSheetCol, kCsMediaSize});
    // Here 5001 is a real option, "unspecified", and not the end mark it is in the media tables
    // above.
    std::vector<ValueId> mediaSizeValues =
        Values({kA4, kA3, kA5, kB4, kB5, kInvoice, kLetter, kFolio, kLegal, kLedger, kUnspecified});
    FeatureIdWithContext defaultPhonebook = Path({kUiDefaultPhonebook});
    FeatureIdWithContext phonebookOptions = Path({kUiPhonebookOptions});
    FeatureIdWithContext recipients = Path({kFaxOutCol, kRecipientsCol});
    std::vector<FeatureId> recipientFeatures = Features({kUiRecipientId, kUiRecipientType});
    FeatureIdWithContext recipientType = Path({kUiRecipientType});
    FeatureIdWithContext ldapStatus = Path({kUiLdapStatus});
    std::vector<ValueId> ldapStatusValues = Values({10440, 10441, 10442});
};

// Built on the first call in a thread and kept until the thread ends, so the returned reference
// must not be passed to another thread.
const FaxDeclarations& Declarations() {
    thread_local const FaxDeclarations declarations;
    return declarations;
}

}  // namespace

// Builders have to ask about support through this method and not ask the integrator directly. An
// answer that is not recorded cannot be checked later, and a model that would have answered
// differently could then be given the wrong rules.
bool LanFaxVerticalFeature::Supported(const FeatureIdWithContext& feature) const {
    // HandOverKeptFaxRules repeats this call with the same two flags. Changing them in one place
    // alone would compare answers to different questions.
    const bool supported = m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(feature, true, true);
    if (FaxRuleMemo* memo = t_faxRules.recording) {
        FaxRuleMemo::Question question;
        question.path = feature;
        question.supported = supported;
        memo->questions.push_back(std::move(question));
    }
    return supported;
}

// The result rests on the product id alone, which SameFacts compares, so it need not be recorded
// as a question. For these two ids the LDAP-dependent options are left out of the declarations and
// common rules 3 and 4 are not made.
bool LanFaxVerticalFeature::IsLdapLessProduct() const {
    return IsOneOf(m_oFacts.productId, {u"RZKE", u"RSKL"});
}

// The integrator is used without a null check, so each builder that calls this tests m_pIntegrator
// first. The helpers AddTableRules, AddFaxQualityPairs and AddVontaGroup rely on their callers for
// that test. A number need not be unique: all records of one table share theirs.
void LanFaxVerticalFeature::AddRule(const char* builder, unsigned number, const Condition& trigger,
                                    const Condition& target, const ConstraintMkIIOptions& options) {
    IConstraintsIntegratorMkII& integrator = m_pIntegrator->GetConstraintsIntegrator();
    if (FaxRuleMemo* memo = t_faxRules.recording) {
        // Kept as a pattern; this model gets a copy like every later one.
        SharedPtr<ConstraintMkIIDefinition> pattern = RuleSets::MakeRulePattern(builder, number, trigger, target, options);
        memo->rules.push_back(FaxRuleMemo::Rule{builder, number, pattern});
        RuleSets::HandOverCopyOf(integrator, builder, number, *pattern);
        return;
    }
    // Outside a recording the rule goes straight to the model and no pattern is kept.
    RuleSets::HandOverRule(integrator, builder, number, trigger, target, options);
}

// Returns true when a kept memo fitted and its rules were handed over; false means nothing was
// handed over and the caller has to build. The cheap comparisons come first, so the model is
// questioned only for memos whose product and settings already agree.
bool LanFaxVerticalFeature::HandOverKeptFaxRules(bool metric) {
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    for (const FaxRuleMemo& memo : t_faxRules.kept) {
        if (memo.initialisation != m_bInitialisation || memo.metric != metric ||
            memo.watermarkNone != m_iWatermarkNone || memo.watermarkReserved != m_iWatermarkReserved ||
            !SameFacts(memo.facts, m_oFacts))
            continue;
        bool alike = true;
        // The questions are repeated in their recorded order and stop at the first different
        // answer. This is sound because a builder's later questions follow from its earlier
        // answers: as long as those agree, the builders would have asked the same next question.
        for (const FaxRuleMemo::Question& q : memo.questions) {
            if (q.options) {
                std::vector<ValueId> values;
                caps.GetOptions(q.path, values);
                alike = values == q.values;
            } else {
                alike = caps.IsSupported(q.path, true, true) == q.supported;
            }
            if (!alike)
                break;
        }
        if (!alike)
            continue;
        IConstraintsIntegratorMkII& integrator = m_pIntegrator->GetConstraintsIntegrator();
        // The recorded order is kept, so the model receives its rules in the sequence in which the
        // builders made them.
        for (const FaxRuleMemo::Rule& rule : memo.rules)
            RuleSets::HandOverCopyOf(integrator, rule.builder, rule.number, *rule.pattern);
        return true;
    }
    return false;
}

// Chooses between reusing rules and building them. A fitting memo is handed over; otherwise the
// builders run under a recording, and the memo is stored once they have finished. If a builder
// throws, the half-filled memo is dropped with the stack and is not offered to later models.
void LanFaxVerticalFeature::AddFamilyFaxConstraints() {
    const bool metric = OperatingSystem().IsMetricCountry();
    // A recording is already running on this thread, so the rules and questions of this call join
    // it. Opening a second scope would clear the recording pointer at its end and cut the outer
    // recording short.
    if (t_faxRules.recording) {
        AddFaxConstraintsOfFamily();
        return;
    }
    if (HandOverKeptFaxRules(metric))
        return;
    FaxRuleMemo memo;
    // The inputs are copied into the memo before the builders run, so it describes the state from
    // which they started.
    memo.facts = m_oFacts;
    memo.initialisation = m_bInitialisation;
    memo.metric = metric;
    memo.watermarkNone = m_iWatermarkNone;
    memo.watermarkReserved = m_iWatermarkReserved;
    {
        // The inner block ends the scope before the memo is moved into the list. Otherwise the
        // recording pointer would still refer to the local object after its contents had gone.
        RecordingScope scope(memo);
        AddFaxConstraintsOfFamily();
    }
    FaxRuleMemos& memos = t_faxRules;
    if (memos.kept.size() < FaxRuleMemos::kKept) {
        memos.kept.push_back(std::move(memo));
    } else {
        // With 8 slots full, the ninth built memo overwrites slot 0 and `next` becomes 1; after
        // slot 7, (7 + 1) % 8 leads back to slot 0. Models served from a memo do not advance the
        // position, so replacement follows the order of building and not of use.
        memos.kept[memos.next] = std::move(memo);
        memos.next = (memos.next + 1) % FaxRuleMemos::kKept;
    }
}

// Declares the fax capabilities first and makes the rules afterwards. The order matters because
// the builders ask the model which features and paper sizes it supports, and so must see the
// finished declarations. Without an integrator the call does nothing.
void LanFaxVerticalFeature::AddFaxConstraints() {
    if (!m_pIntegrator)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const FaxDeclarations& d = Declarations();
    caps.AddCapabilitiesAlias(d.coverDrawMode, d.watermarkDrawMode);
    caps.AddCapabilitiesAlias(d.coverType, d.watermarkType);
    caps.AddOptionsCapability(d.coverMediaSize, d.coverMediaSizes, false);
    BuildCoverSheetWatermarkList(false, !DriverLoadedContext().IsSpoolerContext(), 0);
    // The job's fax features in one write (a write per list costs a change
    // report and a delivery): the job's list ends as it did, the changes
    // told are the same ones, and nothing the fax code writes before its
    // rules are chosen depends on the job's list.
    caps.AddListOfFeaturesSupportedCapability(d.job, d.jobFeatures, true);
    caps.AddListOfFeaturesSupportedCapability(d.faxOut, d.faxOutFeatures, true);
    caps.AddListOfFeaturesSupportedCapability(d.cover, d.coverFeatures, true);
    caps.AddListOfFeaturesRequiredCapability(d.cover, d.coverRequired, true);
    caps.AddOptionsCapability(d.recipientInfo, d.recipientInfoValues, false);
    caps.AddOptionsCapability(d.senderInfo, d.senderInfoValues, false);
    caps.AddOptionsCapability(d.coverSheet, d.coverSheetValues, false);
    caps.AddOptionsCapability(d.topDrawMode, d.drawModeValues, false);
    caps.AddOptionsCapability(d.topType, d.typeValues, false);
    caps.AddOptionsCapability(d.topMediaSize, d.mediaSizeValues, false);
    const bool ldap = !IsLdapLessProduct();
    const bool book = m_oFacts.deviceAddressBook;
    // Keeps the entries whose flag is true, in the order written. For product RZKE without a
    // device address book, the default phone book gets 10432 and 10433; for a product outside the
    // two LDAP-less ids and with an address book it gets 10431, 10432, 10433 and 10643.
    auto values = [&](std::initializer_list<std::pair<int32_t, bool>> entries) {
        std::vector<ValueId> out;
        for (const auto& [value, wanted] : entries)
            if (wanted)
                out.push_back(V(value));
        return out;
    };
    caps.AddOptionsCapability(d.defaultPhonebook,
                              values({{10431, ldap}, {10432, true}, {10433, true}, {10643, book}}), false);
    caps.AddOptionsCapability(d.phonebookOptions,
                              values({{10428, ldap}, {10429, true}, {10430, true}, {10644, book}}), false);
    caps.AddListOfFeaturesSupportedCapability(d.recipients, d.recipientFeatures, true);
    // Four recipient types are offered for every product. 10447 follows the LDAP flag and 10645
    // the device address book, matching the phone book choices declared just before.
    caps.AddOptionsCapability(
        d.recipientType,
        values({{10443, true}, {10444, true}, {10445, true}, {10446, true}, {10447, ldap}, {10645, book}}), false);
    if (ldap)
        caps.AddOptionsCapability(d.ldapStatus, d.ldapStatusValues, false);

    // Has to stay behind the declarations above: a feature declared later would be answered as it
    // stood before, and its rules could be left out.
    AddFamilyFaxConstraints();
    SetFaxDefaultSettings();
}

// The whole of what a memo records. Whatever decides a rule inside this call must be a compared
// fact, a compared setting or a recorded question. A family without a case gets the common rules
// alone.
void LanFaxVerticalFeature::AddFaxConstraintsOfFamily() {
    AddCommonFaxConstraints();
    switch (m_oFacts.controllerFamily) {
    case kFamilyZandrel:
        AddSharedFaxConstraints(kMediaZ, kZ1, kZ2, kNoBoolRules);
        AddZandrelFaxConstraints();
        break;
    case kFamilyWintrell: {
        // These are the same five ids that AddWintrellFaxConstraints tests for its fixed
        // resolution. A product added to one list probably needs a decision about the other.
        const bool shortList = IsOneOf(m_oFacts.productId, {u"PT04", u"PH50", u"PTQB", u"PTQF", u"PTEB"});
        AddSharedFaxConstraints(shortList ? kMediaWShort : kMediaW, kW1, kW2, kNoBoolRules);
        AddWintrellFaxConstraints();
        break;
    }
    case kFamilyHalvorine:
        // Shares the media list and both tables with the Wintrell family, so a change to kMediaW,
        // kW1 or kW2 affects both.
        AddSharedFaxConstraints(kMediaW, kW1, kW2, kNoBoolRules);
        AddHalvorineFaxConstraints();
        break;
    case kFamilyLumtar:
        // Null for all four means no table rules and no fallback paper list. The remaining shared
        // rules are still made, and the paper rules 14 and 15 appear only if the model supports a
        // media size in its fax collection.
        AddSharedFaxConstraints(nullptr, nullptr, nullptr, nullptr);
        break;
    case kFamilyVonta:
        // There is no fallback paper list for this family either, but it does have its own tables.
        AddSharedFaxConstraints(nullptr, kV1, kV2, kNoBoolRules);
        AddVontaFaxConstraints();
        break;
    default:
        break;
    }
}

// These rules need job ticket support. Families whose products lack it set resolutions in their
// own builders instead, behind the opposite test.
void LanFaxVerticalFeature::AddCommonFaxConstraints() {
    if (!m_pIntegrator || !m_oFacts.jobTicketSupport)
        return;
    if (m_oFacts.jobTicketLevel >= 0.9) {
        // Together with rule 2 this ties the fax collection to the job type in both directions:
        // unspecified for any job that is not a fax, and specified for a fax. The behaviour
        // kNothing is used because neither rule is meant to disable a control.
        AddRule(kCommon, 1, IsNotFax(), Is(CF(kFaxOutCol), kUnspecified), O(kNothing));
        AddRule(kCommon, 2, IsFax(), IsNot(CF(kFaxOutCol), kUnspecified), O(kNothing));
    }
    if (!IsLdapLessProduct()) {
        // The resolution exists as two features, so this rule and the next force both to 600.
        // Rules on resolution come in such pairs throughout, and changing one half alone would let
        // the two disagree.
        AddRule(kCommon, 3, IsFax(), Is(CF(kMsResolution), kRes600), ConstraintMkIIOptions());
        AddRule(kCommon, 4, IsFax(), Is(CF(kPrinterResolution), kRes600), ConstraintMkIIOptions());
    }
}

// Makes one "when fax" rule for each supported record, all under the same number. A null table
// gives none. The table must end with kEndOfTable, since the loop has no other limit.
void LanFaxVerticalFeature::AddTableRules(const char* builder, unsigned number, const FaxRuleRecord* table,
                                          bool integers) {
    for (const FaxRuleRecord* r = table; r && r->feature != kEndOfTable; ++r) {
        if (!Supported(Path({r->feature})))
            continue;
        // Media type is the exception: support is asked for the plain feature, but the rule is
        // aimed at the media type inside the effective media collection.
        const ConstrainableFeature target =
            r->feature == kMediaType ? CF({kEffectiveCol, kMediaCol, kMediaType}) : CF(r->feature);
        // Starts from the restriction type alone and adds the message and the clearing behaviour
        // when the record asks for them. {kTonerSaver, 7061, 1, 2036} gets both; {kCollation,
        // 5411, 0, 0} gets neither.
        ConstraintMkIIOptions options(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION);
        if (r->infoMessage != 0)
            options = options | Info(r->infoMessage);
        if (r->clear)
            options = options | O(kClear);
        // The argument type selects the kind of comparison. A scale of 100 has to go in as an int;
        // through V it would be taken for the value with id 100.
        const Condition then = integers ? Condition(target, EQUAL_TO, static_cast<int>(r->value))
                                        : Condition(target, EQUAL_TO, V(r->value));
        AddRule(builder, number, IsFax(), then, options);
    }
}

// The three tables and the paper list may each be null, which skips their rules. Rule numbers are
// fixed for each position, so a rule left out leaves a gap and the later numbers do not shift.
void LanFaxVerticalFeature::AddSharedFaxConstraints(const int32_t* mediaSizes, const FaxRuleRecord* table1,
                                                    const FaxRuleRecord* table2, const FaxBoolRuleRecord* table3) {
    if (!m_pIntegrator)
        return;
    const ConstraintMkIIOptions defaults;
    // Rules 1 and 2 form a chain: the inbox setting makes the fax unit not installed, and a fax
    // unit that is not installed rules out the fax job type, with normal print (7890) as the value
    // to prefer.
    AddRule(kShared, 1, Is(CF(kInbox), kIsInbox), IsNot(CF({kInstalledActualCol, kFaxOutActual}), kInstalled),
            defaults);
    AddRule(kShared, 2, IsNot(CF({kInstalledActualCol, kFaxOutActual}), kInstalled),
            IsNot(CF(36), kFax, ConditionOptions(E(kNormalPrint))), defaults);
    AddRule(kShared, 3, IsFax(), Is(CF(kJobSheets), 9585), defaults);
    AddRule(kShared, 4, IsFax(), Is(CF(kColorMode), 5971), defaults);
    // Because these three rules depend on the initialisation flag, that flag is part of the memo
    // match.
    if (m_bInitialisation) {
        AddRule(kShared, 5, IsFax(), Is(CF(kPageLayout), 7240), Info(2408));
        AddRule(kShared, 6, IsFax(), Condition(CF(kBooklet), EQUAL_TO, false), Info(2528));
        AddRule(kShared, 7, IsNot(CF(kDriverPdl), kPdlPs) | IsFax(), Is(CF(kOutlines), 7611), defaults);
    }
    // Two values remain allowed for a fax, unspecified and 6884, so a job that sets no media type
    // is not in conflict. Rule 9 does the same for the media colour, but on the plain media
    // collection and not the effective one.
    AddRule(kShared, 8, IsFax(),
            Condition(CF({kEffectiveCol, kMediaCol, kMediaType}), EQUAL_TO, ValSet(E(kUnspecified), E(6884))),
            O(kControls) | Info(2831));
    AddRule(kShared, 9, IsFax(), Condition(CF({kMediaCol, kMediaColor}), EQUAL_TO, ValSet(E(kUnspecified), E(6776))),
            O(kControls) | Info(2831));
    AddRule(kShared, 10, IsFax(), Is(CF(kFitForceToPage), 7261), defaults);
    AddRule(kShared, 11, IsFax(), Condition(CF(kScalingFitTo), EQUAL_TO, 100), defaults);
    AddRule(kShared, 12, IsFax(), Is(CF(kAnchorPoint), 7467), defaults);
    // Compares two features and not a feature with a fixed value: for a fax, the effective paper
    // size has to follow the size the application asked for.
    AddRule(kShared, 13, IsFax(),
            Condition(CF({kEffectiveCol, kMediaCol, kMediaSizeOption}), EQUAL_TO,
                      CF({kApplicationCol, kMediaCol, kMediaSizeOption})),
            O(kNothing));
    // The paper of a fax: the fax collection's sizes, else the family's list.
    std::vector<ValueId> sizes;
    const FeatureIdWithContext faxSize = Path({kFaxOutCol, kMediaCol, kMediaSizeOption});
    const bool faxSizeSupported = Supported(faxSize);
    // When the model supports a fax paper size, its own options are used and the family list is
    // ignored, even if those options turn out to be empty. The list is read only when that feature
    // is unsupported.
    if (faxSizeSupported) {
        m_pIntegrator->GetCapabilitiesIntegrator().GetOptions(faxSize, sizes);
        // GetOptions does not go through Supported, so the question is recorded by hand. Without
        // it, a later model with other fax paper sizes could be given the value set of this one.
        if (FaxRuleMemo* memo = t_faxRules.recording) {
            FaxRuleMemo::Question question;
            question.path = faxSize;
            question.options = true;
            question.values = sizes;
            memo->questions.push_back(std::move(question));
        }
    }
    else if (mediaSizes)
        for (const int32_t* m = mediaSizes; *m != kUnspecified; ++m)
            sizes.push_back(V(*m));
    if (faxSizeSupported || mediaSizes) {
        // The preferred value is A4 in a metric country and Letter elsewhere. HandOverKeptFaxRules
        // is given the same country test, so a change in how the preference is chosen must be
        // reflected in the memo.
        const ConditionOptions preferred(E(OperatingSystem().IsMetricCountry() ? kA4 : kLetter));
        const ValSet set(sizes);
        // The effective and the application size get the same set and the same preference. Rule 13
        // requires the two to be equal, so different sets could leave no size that satisfies both.
        AddRule(kShared, 14, IsFax(), Condition(CF({kEffectiveCol, kMediaCol, kMediaSizeOption}), EQUAL_TO, set, preferred),
                defaults);
        AddRule(kShared, 15, IsFax(),
                Condition(CF({kApplicationCol, kMediaCol, kMediaSizeOption}), EQUAL_TO, set, preferred), defaults);
    }
    AddTableRules(kShared, 16, table1, false);
    auto when = [&](int32_t feature) { return Supported(Path({feature})); };
    auto oneOf = [](int32_t feature, int32_t value) {
        return Condition(CF(feature), EQUAL_TO, ValSet(E(value)));
    };
    if (when(kJobOffset))
        AddRule(kShared, 17, IsFax(), oneOf(kJobOffset, 6360), O(kClear));
    if (when(kPageDelivery))
        AddRule(kShared, 18, IsFax(), Disable(CF(kPageDelivery)), O(kControls));
    if (when(kQualityLevel))
        AddRule(kShared, 19, IsFax(), Disable(CF(kQualityLevel)), O(kControls));
    if (when(kColorCorrection))
        AddRule(kShared, 20, IsFax(), Is(CF(kColorCorrection), 6018), O(kControls));
    if (when(kColorAdjustment))
        AddRule(kShared, 21, IsFax(), Is(CF(kColorAdjustment), 6018), O(kControls));
    // Passes true because this table holds integers; the call for rule 16 passes false for its
    // value numbers.
    AddTableRules(kShared, 22, table2, true);
    for (const FaxBoolRuleRecord* r = table3; r && r->feature != kEndOfTable; ++r) {
        if (!Supported(Path({r->feature})))
            continue;
        ConstraintMkIIOptions options(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION);
        if (r->infoMessage != 0)
            options = options | Info(r->infoMessage);
        if (r->clear)
            options = options | O(kClear);
        AddRule(kShared, 23, IsFax(), Condition(CF(r->feature), EQUAL_TO, r->value != 0), options);
    }
    const ConstrainableFeature watermark = CF({kFaxOutCol, kCoverSheetCol, kCsWatermark});
    // `first` is the entry for no watermark and `second` the reserved one. `first` switches off
    // all the watermark controls below, while `second` blocks just editing and deleting.
    const Condition first = Is(watermark, m_iWatermarkNone);
    const Condition second = Is(watermark, m_iWatermarkReserved);
    AddRule(kShared, 24, first, Disable(CF(kUiCsEdit)), O(kControls));
    AddRule(kShared, 25, first, Disable(CF(kUiCsDelete)), O(kControls));
    AddRule(kShared, 26, first, Disable(CF({kFaxOutCol, kCoverSheetCol, kCsDrawMode})), O(kControls));
    // The cover-sheet text can be used only when the recipient information is 8362; any other
    // choice disables it.
    AddRule(kShared, 27, IsNot(CF({kFaxOutCol, kRecipientInfo}), 8362),
            Disable(CF({kFaxOutCol, kCoverSheetCol, kCsText})), O(kControls));
    // The number stands beside its feature in the table, so a feature the model lacks is skipped
    // without renumbering the others. If the grayline is unsupported, 30 is simply absent and
    // image enhancement is still 31.
    const struct {
        unsigned number;
        int32_t feature, value;
    } forced[] = {{28, kBindingEdge, 9841},     {29, kMargins, 8010},          {30, kGrayline, kUnspecified},
                  {31, kImageEnhancement, 10246}, {32, kHalftoneText, 9550}, {33, kSpotColor, 9626},
                  {34, kColorConfiguration, 9505}, {35, kIcmMethod, 5073},     {36, kJobIdentification, kUnspecified}};
    for (const auto& f : forced)
        if (when(f.feature))
            AddRule(kShared, f.number, IsFax(), oneOf(f.feature, f.value), O(kControls));
    AddRule(kShared, 37, IsFax() | Condition(CF(kUiDisableQuality), EQUAL_TO, true),
            Disable(CF({kFaxOutCol, kOutputQuality})), O(kControls));
    AddRule(kShared, 38, first, Disable(CF(kUiCsNew)), O(kControls));
    AddRule(kShared, 39, second, Disable(CF(kUiCsDelete)), O(kControls));
    AddRule(kShared, 40, second, Disable(CF(kUiCsEdit)), O(kControls));
    // Seven features take the numbers 41 to 47, and the next rule is written as 48. An eighth
    // entry in this list would also get 48, so the fixed numbers after it would have to move.
    unsigned number = 41;
    for (int32_t f : {kUiWmAngle, kUiWmScale, kUiWmHorizontal, kUiWmVertical, kUiWmFont, kUiWmColor, kUiWmChooseFile})
        AddRule(kShared, number++, first, Disable(CF(f)), O(kControls));
    AddRule(kShared, 48, first, Disable(CF(kUiWmText)), O(kControls));
    AddRule(kShared, 49, first, Disable(CF(kUiWmTypeOptions)), O(kControls));
    AddRule(kShared, 50, first | Condition(CF(kUiWm), EQUAL_TO, false), Disable(CF(kUiWmPreview)), O(kControls));
    AddRule(kShared, 51, first, Disable(CF(kUiWmPaperSize)), O(kControls));
}

// ======================================================= the family builders

void LanFaxVerticalFeature::AddFaxQualityPairs(const char* builder, unsigned first, int32_t standard, int32_t fine,
                                               int32_t superFine, bool infoFirst) {
    const ConstraintMkIIOptions options = infoFirst ? Info(138) | O(kClear) : O(kClear) | Info(138);
    unsigned number = first;
    for (const auto& [quality, resolution] :
         {std::pair{kStandard, standard}, std::pair{kFine, fine}, std::pair{kSuperFine, superFine}}) {
        AddRule(builder, number++, QualityIs(quality), Is(CF(kMsResolution), resolution), options);
        AddRule(builder, number++, QualityIs(quality), Is(CF(kPrinterResolution), resolution), options);
    }
}

void LanFaxVerticalFeature::AddZandrelFaxConstraints() {
    if (!m_pIntegrator)
        return;
    const ConstraintMkIIOptions defaults;
    AddRule(kZandrel, 1, IsFax(), Is(CF({kSeparatorCol, kTuvrelSeparator}), kUnspecified), O(kClear));
    // With job ticket support, the common rules handle the 600 resolution. This covers the
    // products without it, and only where the PCL 5 flag is set.
    if (!m_oFacts.jobTicketSupport && (m_oFacts.pdlFlags & kPdlPcl5))
        AddRule(kZandrel, 2, IsFax(), Is(CF(kPrinterResolution), kRes600), defaults);
    if (m_oFacts.pdlFlags & kPdlPostScript) {
        AddRule(kZandrel, 3, IsFax(), Is(CF(kQualityLevel), 5470), defaults);
        AddRule(kZandrel, 4, IsFax(), Is(CF(kGrayline), 8410), defaults);
        AddRule(kZandrel, 5, IsFax(), Is(CF(kMirroredImage), 5190), defaults);
    }
}

void LanFaxVerticalFeature::AddWintrellFaxConstraints() {
    if (!m_pIntegrator)
        return;
    const ConstraintMkIIOptions defaults;
    AddRule(kWintrell, 1, IsFax(), Is(CF(kOutputBin), 6380), Info(3887) | O(kControls));
    // For products with job ticket support the resolution is left to the common rules. The rest
    // split in two: five ids are fixed at 600, and the others follow the fax quality.
    if (!m_oFacts.jobTicketSupport) {
        if (IsOneOf(m_oFacts.productId, {u"PTQB", u"PTQF", u"PT04", u"PH50", u"PTEB"})) {
            AddRule(kWintrell, 2, IsFax(), Is(CF(kMsResolution), kRes600), defaults);
            AddRule(kWintrell, 3, IsFax(), Is(CF(kPrinterResolution), kRes600), defaults);
        } else {
            // Keeps resolution 200 out of ordinary print jobs on both features. It is left to fax
            // jobs, where the quality pairs below choose it for standard and fine.
            AddRule(kWintrell, 4, IsNotFax(), IsNot(CF(kMsResolution), kRes200), defaults);
            AddRule(kWintrell, 5, IsNotFax(), IsNot(CF(kPrinterResolution), kRes200), defaults);
            AddFaxQualityPairs(kWintrell, 6, kRes200, kRes200, kRes600, false);
        }
    }
    if (m_oFacts.pdlFlags & kPdlPcl5)
        AddRule(kWintrell, 12, IsFax() | IsNot(CF({kFaxOutCol, kOutputQuality}), kSuperFine),
                Is(CF(kGraphicsMode), 5230), defaults);
    // Disables the resolution controls for a fax whether or not a job ticket is supported, without
    // clearing the value, so the value forced by the rules above stays in place.
    AddRule(kWintrell, 13, IsFax(), Disable(CF(kMsResolution)), O(kControls));
    AddRule(kWintrell, 14, IsFax(), Disable(CF(kPrinterResolution)), O(kControls));
    if (m_oFacts.pdlFlags & kPdlPostScript)
        AddRule(kWintrell, 15, IsFax(), Is(CF(kMargins), 8010), Info(1326));
    // Works the other way round from most rules here: the setting is the trigger and the job type
    // is the target. A job with inserts, or with exceptions in the next rule, cannot be a fax.
    AddRule(kWintrell, 16, Condition(CF(kInserts), EQUAL_TO, true), IsNotFax(), defaults);
    AddRule(kWintrell, 17, Condition(CF(kExceptions), EQUAL_TO, true), IsNotFax(), defaults);
}

void LanFaxVerticalFeature::AddHalvorineFaxConstraints() {
    if (!m_pIntegrator)
        return;
    const ConstraintMkIIOptions defaults;
    AddRule(kHalvorine, 1, IsFax(), Is(CF(kOutputBin), 6380), Info(3887) | O(kControls));
    if (!m_oFacts.jobTicketSupport) {
        AddRule(kHalvorine, 2, IsNotFax(), IsNot(CF(kMsResolution), kRes200), defaults);
        AddRule(kHalvorine, 3, IsNotFax(), IsNot(CF(kPrinterResolution), kRes200), defaults);
        // Uses the numbers 4 to 9, which is why the graphics mode rule is 10. The resolutions are
        // those of the Wintrell family; the options are combined message first.
        AddFaxQualityPairs(kHalvorine, 4, kRes200, kRes200, kRes600, true);
        if (m_oFacts.pdlFlags & kPdlPcl5)
            AddRule(kHalvorine, 10, IsFax() | IsNot(CF({kFaxOutCol, kOutputQuality}), kSuperFine),
                    Is(CF(kGraphicsMode), 5230), defaults);
    }
    // The margins question is asked, and recorded, only for a PostScript product. That is enough
    // for the memo, since the flags are compared before any question is repeated.
    if ((m_oFacts.pdlFlags & kPdlPostScript) && Supported(Path({kMargins})))
        AddRule(kHalvorine, 11, IsFax() | Is(CF(kDriverPdl), kPdlPs), Is(CF(kMargins), 8010),
                Info(1326) | O(kClear));
    AddRule(kHalvorine, 12, Condition(CF(kInserts), EQUAL_TO, true), IsNotFax(), defaults);
    AddRule(kHalvorine, 13, Condition(CF(kExceptions), EQUAL_TO, true), IsNotFax(), defaults);
}

// Uses nine numbers, `first` to `first` + 8: two rules that keep 200 and 400 out of ordinary jobs,
// six quality rules and one for the quality level. The two calls below therefore cover 5 to 13 and
// 14 to 22 and do not overlap.
void LanFaxVerticalFeature::AddVontaGroup(unsigned first) {
    const ConstraintMkIIOptions defaults;
    const ValSet faxResolutions(E(kRes200), E(kRes400));
    AddRule(kVonta, first, IsNotFax(), Condition(CF(kMsResolution), NOT_EQUAL_TO, faxResolutions), defaults);
    AddRule(kVonta, first + 1, IsNotFax(), Condition(CF(kPrinterResolution), NOT_EQUAL_TO, faxResolutions),
            defaults);
    // Super fine is 400 in this family, where the other two callers use 600. That is also why 400
    // is in the set excluded for ordinary jobs above.
    AddFaxQualityPairs(kVonta, first + 2, kRes200, kRes200, kRes400, false);
    AddRule(kVonta, first + 8, IsFax(), Is(CF(kQualityLevel), kUnspecified), defaults);
}

void LanFaxVerticalFeature::AddVontaFaxConstraints() {
    if (!m_pIntegrator)
        return;
    const ConstraintMkIIOptions defaults;
    AddRule(kVonta, 1, IsFax(), Is(CF(kOutputBin), 6380), Info(3887) | O(kControls));
    const bool postScript = (m_oFacts.pdlFlags & kPdlPostScript) != 0;
    const bool rzke = m_oFacts.productId == CKString(u"RZKE");
    // The two flags exclude each other, so the branches below can test them independently.
    const bool rskl = !rzke && m_oFacts.productId == CKString(u"RSKL");
    if (postScript) {
        if (rzke) {
            // Makes the trigger hold also when the model has no driver PDL feature at all. Without
            // this option, rules 2 and 3 would depend on the feature being present.
            const ConditionOptions unsupportedHolds(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
            // For this product with PostScript, a driver PDL other than unspecified excludes the
            // fax job type, and rule 3 leaves the fax collection unspecified to match.
            AddRule(kVonta, 2, IsNot(CF(kDriverPdl), kUnspecified, unsupportedHolds), IsNotFax(), defaults);
            AddRule(kVonta, 3, IsNot(CF(kDriverPdl), kUnspecified, unsupportedHolds), Is(CF(kFaxOutCol), kUnspecified),
                    O(kNothing));
        }
        if (Supported(Path({kBwDarkness})))
            AddRule(kVonta, 4, IsFax() | Is(CF(kDriverPdl), kPdlPs), Condition(CF(kBwDarkness), EQUAL_TO, 0),
                    Info(3168) | O(kClear));
        // With PostScript only RSKL gets the resolution group; RZKE has rules 2 and 3 instead.
        // Without PostScript both products get the group, numbered from 14, and any other product
        // of the family is left with rule 1.
        if (rskl)
            AddVontaGroup(5);
    } else if (rzke || rskl) {
        AddVontaGroup(14);
    }
}
