// The rule notation read back through the recording integrator's dump, its
// errors (names resolved through the owning feature only), and the frame:
// tracing contexts, rule origins, and a failure in the middle of a builder.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace RuleSets;

namespace {

std::string Describe(const char* text, MediaSizeTypeConditionHandler* handler = nullptr)
{
    NotationEnvironment environment;
    environment.mediaSizeTypeHandler = handler;
    const Condition condition = ParseRuleCondition(text, environment);
    return DescribeCondition(*condition.GetICondition());
}

size_t StackDepth()
{
    return UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
}

struct NotationCase {
    const char* text;
    const char* expected;
};
const NotationCase kNotationCases[] = {
    {"`kdrv-send-kovra-job-ticket` = `Off`", "kdrv-send-kovra-job-ticket(58) = Off(5501)"},
    {"`kdrv-send-kovra-job-ticket` \xE2\x89\xA0 `On`", "kdrv-send-kovra-job-ticket(58) \xE2\x89\xA0 On(5500)"},
    {"`kdrv-print-kpif` = false", "kdrv-print-kpif(286) = false"},
    {"`kdrv-scaling-fit-to` = 100", "kdrv-scaling-fit-to(160) = 100"},
    {"`kdrv-device-printrateppm` = 65..75", "kdrv-device-printrateppm(250) = 65..75"},
    // Each comparison symbol, the three-byte ones among them.
    {"`kdrv-scaling-fit-to` < 100", "kdrv-scaling-fit-to(160) < 100"},
    {"`kdrv-scaling-fit-to` > 100", "kdrv-scaling-fit-to(160) > 100"},
    {"`kdrv-scaling-fit-to` \xE2\x89\xA4 100", "kdrv-scaling-fit-to(160) \xE2\x89\xA4 100"},
    {"`kdrv-scaling-fit-to` \xE2\x89\xA5 100", "kdrv-scaling-fit-to(160) \xE2\x89\xA5 100"},
    // Value names repeat: ms-off is 5190 for the mirrored image, 5150 for the advanced features.
    {"`kdrv-xps-mirrored-image` = `ms-off`", "kdrv-xps-mirrored-image(1021) = ms-off(5190)"},
    {"`kdrv-ms-adv-printing-feat` = `ms-off`", "kdrv-ms-adv-printing-feat(23) = ms-off(5150)"},
    {"`sides` = `unspecified`", "sides(46) = unspecified(5001)"},
    {"`kdrv-collation-selection` = {`selected-printer-default`, `selected-application-collation`}",
     "kdrv-collation-selection(415) = {selected-application-collation(8090), selected-printer-default(8091)}"},
    {"disable `kdrv-job-type`", "disable kdrv-job-type(36)"},
    {"disable `media-col` / `media-color`", "disable media-col(210) / media-color(174)"},
    {"`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` \xE2\x89\xA0 {`Mixed_Sizes`} [treatment of mixed-size value 0]",
     "kdrv-effective-col(477) / media-col(210) / kdrv-media-size-option(168) \xE2\x89\xA0 {Mixed_Sizes(6732)} "
     "[treatment of mixed-size value 0]"},
    {"`kdrv-driver-pdl` \xE2\x89\xA0 `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
     "kdrv-driver-pdl(231) \xE2\x89\xA0 unspecified(5001) [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]"},
    {"`kdrv-driver-pdl` = {`pdl-pcl5`, `pdl-pclxl`} and `kdrv-colorcapability` \xE2\x89\xA0 `drv-colorcap-mono`",
     "kdrv-driver-pdl(231) = {pdl-pclxl(7360), pdl-pcl5(7361)} and kdrv-colorcapability(233) \xE2\x89\xA0 "
     "drv-colorcap-mono(7421)"},
    // A second feature on the right is a relation.
    {"`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = `kdrv-application-col` / `media-col` / "
     "`kdrv-media-size-option`",
     "kdrv-effective-col(477) / media-col(210) / kdrv-media-size-option(168) = kdrv-application-col(478) / "
     "media-col(210) / kdrv-media-size-option(168)"},
    {"`media-type` in `AnyEditableEffectiveMediaCol` = {`envelope`, `cardstock`} [preferred alternate value `cardstock`]",
     "media-type(175) in AnyEditableEffectiveMediaCol = {envelope(6806), cardstock(6822)} "
     "[preferred alternate value cardstock(6822)]"},
    {"`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002 (envelope)",
     "kdrv-media-size-option(168) in AnyEditableEffectiveMediaCol has page-size type 25002"},
    {"`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` does not have page-size type 25002",
     "kdrv-media-size-option(168) in AnyEditableEffectiveMediaCol does not have page-size type 25002"},
    {"`kdrv-page-layout` is unsupported", "kdrv-page-layout(215) = 11035 [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]"},
};

TEST(RuleNotation, ConditionsReadAsTheTablesWriteThem)
{
    MediaSizeTypeConditionHandler handler(nullptr, nullptr);
    for (const auto& c : kNotationCases)
        EXPECT_EQ(Describe(c.text, &handler), c.expected) << c.text;
}

TEST(RuleNotation, RuleOptionsJoinInTheirOrder)
{
    EXPECT_EQ(DescribeRuleOptions(ParseRuleOptions("-")), "-");
    const ConstraintMkIIOptions sync = ParseRuleOptions(
        "priority OBSERVER_PRIORITY_FEATURE_SYNC, DBE_DISABLE_NOTHING, CRE_PREVENT_CAPABILITY_REMOVAL");
    EXPECT_EQ(sync.GetPriority(), DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(sync.GetDisableBehaviorEnum(), ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
    EXPECT_EQ(sync.GetAllowOrPreventCapabilityRemovalEnum(), ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    const ConstraintMkIIOptions info =
        ParseRuleOptions("DBE_DISABLE_CONTROLS_AND_CLEAR, information-button message 3387, RB_PREVENT_ROLLBACK");
    EXPECT_EQ(info.GetDisableBehaviorEnum(), ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
    EXPECT_EQ(info.GetInfoBtnMsgId(), 3387u);
    EXPECT_EQ(info.GetAllowOrPreventRollbackEnum(), ConstraintMkIIOptions::RB_PREVENT_ROLLBACK);
    EXPECT_EQ(ParseRuleOptions("CT_INTERATTRIBUTE_PREFERENCE").GetConstraintType(),
              ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
}

// A text read at the address of one read before, with other characters,
// reads as itself: a condition or rule options after either, of the same
// length or of another.
TEST(RuleNotation, ATextAtTheAddressOfAnEarlierOneReadsAsItself)
{
    std::string text;
    text.reserve(128);
    const char* const address = text.data();
    struct Step {
        const char* text;
        const char* condition;  // its description; null: rule options
    };
    const Step steps[] = {
        {"`kdrv-send-kovra-job-ticket` = `Off`", "kdrv-send-kovra-job-ticket(58) = Off(5501)"},
        {"`kdrv-send-kovra-job-ticket` = `On`", "kdrv-send-kovra-job-ticket(58) = On(5500)"},
        {"`kdrv-scaling-fit-to` = 100", "kdrv-scaling-fit-to(160) = 100"},
        {"`kdrv-scaling-fit-to` = 200", "kdrv-scaling-fit-to(160) = 200"},
        {"priority OBSERVER_PRIORITY_FEATURE_SYNC", nullptr},
        {"CT_INTERATTRIBUTE_PREFERENCE", nullptr},
        {"`kdrv-send-kovra-job-ticket` = `Off`", "kdrv-send-kovra-job-ticket(58) = Off(5501)"},
        {"CT_INTERATTRIBUTE_PREFERENCE", nullptr},
        {"`kdrv-scaling-fit-to` = 100", "kdrv-scaling-fit-to(160) = 100"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            text.assign(step.text);
            ASSERT_EQ(text.data(), address);
            if (step.condition) {
                EXPECT_EQ(Describe(text.c_str()), step.condition);
                continue;
            }
            const ConstraintMkIIOptions options = ParseRuleOptions(text);
            const bool preference = text == "CT_INTERATTRIBUTE_PREFERENCE";
            EXPECT_EQ(options.IsConstraintTypeSpecified(), preference);
            EXPECT_EQ(options.IsPrioritySpecified(), !preference);
        }
    }
}

TEST(RuleNotation, UnresolvedOrUnknownTextFails)
{
    MediaSizeTypeConditionHandler handler(nullptr, nullptr);
    const char* bad[] = {
        "`no-such-feature` = `On`",
        // Off is a value of the job-ticket choice, not of sides.
        "`sides` = `Off`",
        "`kdrv-send-kovra-job-ticket` = {`On`, `no-such-value`}",
        "`media-type` in `NoSuchSet` = `envelope`",
        "`sides` ~ `unspecified`",
        "`sides` = `unspecified` and",
        "`sides` = `unspecified` [NO_SUCH_OPTION]",
        "`media-type` = `envelope` [preferred alternate value `Off`]",
        "`sides = `unspecified",
        "`kdrv-device-printrateppm` = 75..65",
        // A lone first byte of the three-byte symbols, and a lone dot.
        "`kdrv-scaling-fit-to` \xE2 100",
        "`kdrv-scaling-fit-to` \xE2\x89 100",
        "`kdrv-device-printrateppm` = 65 . 75",
    };
    for (const char* text : bad)
        EXPECT_THROW(Describe(text, &handler), ExceptionInvalidArgument) << text;
    // A page-size type needs the handler.
    EXPECT_THROW(Describe("`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25002"),
                 ExceptionInvalidArgument);
    EXPECT_THROW(ParseRuleOptions("DBE_DISABLE_SOMETHING"), ExceptionInvalidArgument);
    EXPECT_THROW(ParseRuleOptions("information-button message x"), ExceptionInvalidArgument);
}

// A text is parsed once and kept; every call builds Conditions of its own
// and binds what the caller's environment names.
TEST(RuleNotation, AKeptTextBuildsFreshConditionsBoundToEachCaller)
{
    // Two callers name different sets `Own`; the second reads the kept text.
    const char* text = "`media-type` in `Own` = `envelope` [AND_VALUE_IS_NOT_UNSPECIFIED]";
    int first = -1, second = -1;
    for (int key = 0; key < ContextSet::kNumberOfNamedSets; ++key) {
        if (ContextSet::GetNamedSet(key).GetSize() < 2)
            continue;
        if (first < 0)
            first = key;
        else if (!(ContextSet::GetNamedSet(key) == ContextSet::GetNamedSet(first))) {
            second = key;
            break;
        }
    }
    ASSERT_GE(second, 0);
    NotationEnvironment a, b;
    a.localContextSets.emplace_back("Own", &ContextSet::GetNamedSet(first));
    b.localContextSets.emplace_back("Own", &ContextSet::GetNamedSet(second));
    const size_t kept = CachedRuleTextCount();
    const Condition fromA = ParseRuleCondition(text, a);
    EXPECT_EQ(CachedRuleTextCount(), kept + 1);
    const Condition fromB = ParseRuleCondition(text, b);
    EXPECT_EQ(CachedRuleTextCount(), kept + 1);
    const std::string tail = " = envelope(6806) [AND_VALUE_IS_NOT_UNSPECIFIED]";
    EXPECT_EQ(DescribeCondition(*fromA.GetICondition()),
              std::string("media-type(175) in ") + ContextSet::GetNamedSetName(first) + tail);
    EXPECT_EQ(DescribeCondition(*fromB.GetICondition()),
              std::string("media-type(175) in ") + ContextSet::GetNamedSetName(second) + tail);
    // A caller without the set fails even though the text is kept.
    EXPECT_THROW(ParseRuleCondition(text, NotationEnvironment()), ExceptionInvalidArgument);

    // What one model's specialisation writes into its condition stays there.
    const Condition one = ParseRuleCondition(text, a);
    const Condition two = ParseRuleCondition(text, a);
    const auto* simpleOne = dynamic_cast<const SimpleCondition*>(one.GetICondition());
    const auto* simpleTwo = dynamic_cast<const SimpleCondition*>(two.GetICondition());
    ASSERT_TRUE(simpleOne && simpleTwo);
    EXPECT_NE(simpleOne->GetSharedConditionOptions().get(), simpleTwo->GetSharedConditionOptions().get());
    EXPECT_NE(simpleOne->GetConstrainableFeature().get(), simpleTwo->GetConstrainableFeature().get());
    simpleOne->GetSharedConditionOptions()->SetTreatmentOfUnspecifiedEnum(ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
    EXPECT_EQ(simpleTwo->GetConditionOptions().GetInterpretedTreatmentOfUnspecified(),
              ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
    EXPECT_EQ(DescribeCondition(*ParseRuleCondition(text, a).GetICondition()),
              std::string("media-type(175) in ") + ContextSet::GetNamedSetName(first) + tail);

    // A handler is bound on each call: a kept page-size type text still
    // needs the caller's handler.
    MediaSizeTypeConditionHandler handler(nullptr, nullptr);
    const char* typed = "`kdrv-media-size-option` in `AnyEditableEffectiveMediaCol` has page-size type 25003";
    EXPECT_NO_THROW(Describe(typed, &handler));
    EXPECT_THROW(Describe(typed), ExceptionInvalidArgument);
}

// A builder's own set takes the name of a named set from it, for that
// builder only.
TEST(RuleNotation, ABuildersOwnSetShadowsTheNamedSetOfItsName)
{
    int first = -1, second = -1;
    for (int key = 0; key < ContextSet::kNumberOfNamedSets && second < 0; ++key) {
        if (ContextSet::GetNamedSet(key).GetSize() < 2)
            continue;
        if (first < 0)
            first = key;
        else if (!(ContextSet::GetNamedSet(key) == ContextSet::GetNamedSet(first)))
            second = key;
    }
    ASSERT_GE(second, 0);
    const std::string name = ContextSet::GetNamedSetName(first);
    const std::string text = "`media-type` in `" + name + "` = `envelope`";
    const std::string union_ = "`media-type` in `" + name + "` \xE2\x88\xAA `" + name + "` = `envelope`";
    NotationEnvironment plain, own;
    own.localContextSets.emplace_back(name, &ContextSet::GetNamedSet(second));
    const auto describe = [](const std::string& t, const NotationEnvironment& e) {
        return DescribeCondition(*ParseRuleCondition(t, e).GetICondition());
    };
    const std::string named = "media-type(175) in " + name + " = envelope(6806)";
    const std::string shadowed = std::string("media-type(175) in ") + ContextSet::GetNamedSetName(second) +
                                 " = envelope(6806)";
    EXPECT_EQ(describe(text, plain), named);
    EXPECT_EQ(describe(text, own), shadowed);
    EXPECT_EQ(describe(text, plain), named);
    // In a union each name is looked up alike.
    EXPECT_NE(describe(union_, own), describe(union_, plain));
}

// A name that was no value of its feature when the text was kept may become
// one at run time on some thread: that thread reads the text afresh.
TEST(RuleNotation, AValueAddedAtRunTimeIsSeenByItsThread)
{
    const char* text = "`kdrv-send-kovra-job-ticket` = `sides`";
    EXPECT_EQ(Describe(text), "kdrv-send-kovra-job-ticket(58) = sides(46)");
    std::string before, after;
    std::thread thread([&] {
        before = Describe(text);
        const ValueId added = ValueId::CreateNewValue(FeatureId(CKString(u"kdrv-send-kovra-job-ticket")), CKString(u"sides"),
                                                      DataModelIds::VALUE_ANY);
        after = Describe(text);
        // The run-time value, not the feature (its name is not in the fixed vocabulary's table).
        EXPECT_EQ(after, "kdrv-send-kovra-job-ticket(58) = " + std::to_string(added.GetValueEnum()));
    });
    thread.join();
    EXPECT_EQ(before, "kdrv-send-kovra-job-ticket(58) = sides(46)");
    EXPECT_NE(after, before);
    // Other threads keep the fixed vocabulary's reading.
    EXPECT_EQ(Describe(text), "kdrv-send-kovra-job-ticket(58) = sides(46)");
}

// A reading that took a name's absence as its answer is kept also when the
// thread that read it had values of its own; it never serves a thread where
// the name has become a value of the feature.
TEST(RuleNotation, AReadingOfAnAbsentNameIsKeptYetNotServedWhereTheNameIsAValue)
{
    // A text of its own for each run (spaces read as nothing).
    static int run = 0;
    const std::string own = "`sheet-collate` = `sides`" + std::string(static_cast<size_t>(++run), ' ');
    const char* text = own.c_str();
    size_t keptBefore = 0, keptAfter = 0;
    std::string reading;
    std::thread reader([&] {
        ValueId::CreateNewValue(FeatureId(CKString(u"media-type")), CKString(u"reader-own-media"),
                                DataModelIds::VALUE_ANY);
        keptBefore = CachedRuleTextCount();
        reading = Describe(text);
        keptAfter = CachedRuleTextCount();
    });
    reader.join();
    EXPECT_EQ(keptAfter, keptBefore + 1);
    EXPECT_NE(reading.find("= sides(46)"), std::string::npos) << reading;
    std::string withValue;
    int32_t added = -1;
    std::thread other([&] {
        added = ValueId::CreateNewValue(FeatureId(CKString(u"sheet-collate")), CKString(u"sides"),
                                        DataModelIds::VALUE_ANY)
                    .GetValueEnum();
        withValue = Describe(text);
    });
    other.join();
    EXPECT_EQ(withValue, reading.substr(0, reading.find("= ")) + "= " + std::to_string(added));
    EXPECT_EQ(Describe(text), reading);
    EXPECT_EQ(CachedRuleTextCount(), keptAfter);
}

// Names are looked up as UTF-16 whatever their characters or length: a
// run-time value named with non-ASCII characters, or longer than any
// vocabulary name, is found by a text naming it in UTF-8; a name absent from
// its feature's values is kept whole for the later checks.
TEST(RuleNotation, NamesOfAnyCharactersAndLengthResolveWhole)
{
    const std::u16string longName = u"run-time-" + std::u16string(120, u'x');
    const std::string longUtf8 = "run-time-" + std::string(120, 'x');
    std::string wide, longer;
    int32_t wideValue = -1, longValue = -1;
    std::thread thread([&] {
        const FeatureId ticket(CKString(u"kdrv-send-kovra-job-ticket"));
        wideValue = ValueId::CreateNewValue(ticket, CKString(u"gr\u00fcn-\u00e9t\u00e9"), DataModelIds::VALUE_ANY)
                        .GetValueEnum();
        longValue = ValueId::CreateNewValue(ticket, CKString(longName), DataModelIds::VALUE_ANY).GetValueEnum();
        wide = Describe("`kdrv-send-kovra-job-ticket` = `gr\xC3\xBCn-\xC3\xA9t\xC3\xA9`");
        longer = Describe(("`kdrv-send-kovra-job-ticket` = {`On`, `" + longUtf8 + "`}").c_str());
    });
    thread.join();
    EXPECT_EQ(wide, "kdrv-send-kovra-job-ticket(58) = " + std::to_string(wideValue));
    EXPECT_EQ(longer, "kdrv-send-kovra-job-ticket(58) = {On(5500), " + std::to_string(longValue) + "}");
    // Here neither is a value, nor the long name a feature.
    EXPECT_THROW(Describe("`kdrv-send-kovra-job-ticket` = `gr\xC3\xBCn-\xC3\xA9t\xC3\xA9`"), ExceptionInvalidArgument);
    EXPECT_THROW(Describe(("`kdrv-send-kovra-job-ticket` = {`On`, `" + longUtf8 + "`}").c_str()),
                 ExceptionInvalidArgument);
    EXPECT_THROW(Describe(("`" + longUtf8 + "` = `On`").c_str()), ExceptionInvalidArgument);
    EXPECT_THROW(Describe("`s\xC3\xAF" "des` = `unspecified`"), ExceptionInvalidArgument);
    // A relation: `sides` is no value of the sheet's feature.
    const std::vector<AbsentValueName> absent = DescribeRuleText("`sheet-collate` \xE2\x89\xA0 `sides`").absentValues;
    ASSERT_EQ(absent.size(), 1u);
    EXPECT_TRUE(absent[0].name == CKString(u"sides"));
    EXPECT_EQ(absent[0].fallback, -1);
}

TEST(RuleNotation, ThreadsBuildTheSameTextsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::vector<std::string>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            MediaSizeTypeConditionHandler handler(nullptr, nullptr);
            for (int round = 0; round < kRounds; ++round) {
                for (const auto& c : kNotationCases) {
                    const std::string text = Describe(c.text, &handler);
                    if (text != c.expected)
                        seen[t].push_back(text);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& wrong : seen)
        EXPECT_TRUE(wrong.empty()) << wrong.front();
}

// A rule table whose third row names a value the feature does not have.
const RuleRow kFrameRows[] = {
    {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "CT_INTERATTRIBUTE_PREFERENCE"},
    {2, "`sheet-collate` = `uncollated`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
    {3, "`sheet-collate` = `selected-collated`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
    {4, "`sheet-collate` = `unspecified`", "`kdrv-collation-selection` = `selected-application-collation`", "-"},
};
const RuleTable kFrameTable{"DeviceInterface::AddFrameTestConstraints", kFrameRows};

TEST(RuleFrame, ContextsOriginsAndOrder)
{
    RecordingIntegrator recorder;
    const size_t before = StackDepth();
    {
        RuleFrame frame(recorder, kFrameTable, __FILE__, __LINE__);
        EXPECT_EQ(StackDepth(), before + 1);
        {
            NestedRuleContext nested;
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetMostRecentContext(),
                      CECIE_ADD_DI_COMMON_CONSTRAINTS);
            frame.Rule(2);
            frame.Rule(1);
        }
        frame.Rule(4);
        EXPECT_THROW(frame.Rule(9), ExceptionInvalidArgument);
    }
    EXPECT_EQ(StackDepth(), before);
    EXPECT_EQ(CurrentRuleOrigin(), nullptr);
    ASSERT_EQ(recorder.Entries().size(), 3u);
    EXPECT_EQ(recorder.RuleNumbers("DeviceInterface::AddFrameTestConstraints"), (std::vector<unsigned>{2, 1, 4}));
    EXPECT_EQ(recorder.Entries()[0].contextDepth, before + 2);
    EXPECT_EQ(recorder.Entries()[2].contextDepth, before + 1);
    for (const auto& entry : recorder.Entries())
        EXPECT_EQ(entry.contextMethod, "DeviceInterface::AddFrameTestConstraints");
    // Definition numbers rise in hand-over order.
    EXPECT_LT(recorder.Entries()[0].definition->GetConstraintDefinitionId(),
              recorder.Entries()[1].definition->GetConstraintDefinitionId());
    EXPECT_LT(recorder.Entries()[1].definition->GetConstraintDefinitionId(),
              recorder.Entries()[2].definition->GetConstraintDefinitionId());
    EXPECT_EQ(RecordingIntegrator::DumpLine(1, recorder.Entries()[1]),
              "1 DeviceInterface::AddFrameTestConstraints rule 1: when sheet-collate(45) = collated(5410) then "
              "kdrv-collation-selection(415) = selected-collated(8092) options CT_INTERATTRIBUTE_PREFERENCE");
    // Each definition names its builder and number, as users read it.
    EXPECT_EQ(recorder.Entries()[0].definition->GetDebugOriginLocationString(),
              CKString(u"AddFrameTestConstraints, rule 2"));
    EXPECT_EQ(recorder.Entries()[1].definition->GetDebugOriginLocationString(),
              CKString(u"AddFrameTestConstraints, rule 1"));
    EXPECT_TRUE(recorder.Entries()[0].definition->GetDebugOriginMacroString().IsEmpty());
}

// A rule handed over from plain code is named as a frame's rule is: the
// method without the class, and the number in full.
TEST(RuleFrame, RuleLocationsNameTheMethodAndTheWholeNumber)
{
    struct Case {
        const char* method;
        unsigned number;
        const char* expected;
    };
    const Case cases[] = {
        {"DeviceInterface::AddLocationTestConstraints", 7, "AddLocationTestConstraints, rule 7"},
        {"DeviceInterface::AddLocationTestConstraints", 340, "AddLocationTestConstraints, rule 340"},
        {"HalvorineRules::AddLocationTest", 4294967295u, "HalvorineRules::AddLocationTest, rule 4294967295"},
        {"DeviceInterface::", 10, ", rule 10"},
        {"DeviceInterface::Add\xC3\xA9", 12, "Add\xC3\xA9, rule 12"},
    };
    NotationEnvironment environment;
    const Condition trigger = ParseRuleCondition("`sheet-collate` = `collated`", environment);
    const Condition target = ParseRuleCondition("`kdrv-collation-selection` = `selected-collated`", environment);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordingIntegrator recorder;
        HandOverRule(recorder, c.method, c.number, trigger, target, ConstraintMkIIOptions());
        ASSERT_EQ(recorder.Entries().size(), 1u);
        EXPECT_EQ(recorder.Entries()[0].definition->GetDebugOriginLocationString().ToUtf8(), c.expected);
    }
    // A name too long for the widening in one step reads the same.
    const std::string longName = "DeviceInterface::" + std::string(200, 'x');
    RecordingIntegrator recorder;
    HandOverRule(recorder, longName.c_str(), 3, trigger, target, ConstraintMkIIOptions());
    ASSERT_EQ(recorder.Entries().size(), 1u);
    EXPECT_EQ(recorder.Entries()[0].definition->GetDebugOriginLocationString().ToUtf8(), std::string(200, 'x') + ", rule 3");
    // A method name made at run time and then rewritten in place reads as
    // it stands at each hand-over.
    char made[] = "DeviceInterface::AddMadeA";
    RecordingIntegrator rewritten;
    HandOverRule(rewritten, made, 1, trigger, target, ConstraintMkIIOptions());
    made[sizeof(made) - 2] = 'B';
    HandOverRule(rewritten, made, 2, trigger, target, ConstraintMkIIOptions());
    ASSERT_EQ(rewritten.Entries().size(), 2u);
    EXPECT_EQ(rewritten.Entries()[0].definition->GetDebugOriginLocationString().ToUtf8(), "AddMadeA, rule 1");
    EXPECT_EQ(rewritten.Entries()[1].definition->GetDebugOriginLocationString().ToUtf8(), "AddMadeB, rule 2");
    // The same numbers again, under the other name each.
    HandOverRule(rewritten, made, 1, trigger, target, ConstraintMkIIOptions());
    made[sizeof(made) - 2] = 'A';
    HandOverRule(rewritten, made, 2, trigger, target, ConstraintMkIIOptions());
    ASSERT_EQ(rewritten.Entries().size(), 4u);
    EXPECT_EQ(rewritten.Entries()[2].definition->GetDebugOriginLocationString().ToUtf8(), "AddMadeB, rule 1");
    EXPECT_EQ(rewritten.Entries()[3].definition->GetDebugOriginLocationString().ToUtf8(), "AddMadeA, rule 2");
}

// A builder's method name and a row's options made at run time and
// rewritten in place are read as they stand each time: in the builder's
// context and in the options of its rule.
TEST(RuleFrame, TextsRewrittenInPlaceAreReadAsTheyStand)
{
    char method[] = "DeviceInterface::AddRewrittenA";
    char options[] = "DBE_DISABLE_CONTROLS_AND_HIDE";
    const RuleRow rows[] = {{1, "`sheet-collate` = `collated`", "disable `kdrv-job-type`", options}};
    const RuleTable table{method, rows};
    auto build = [&](const char* function, ConstraintMkIIOptions::DisableBehaviorEnum behavior) {
        SCOPED_TRACE(function);
        RecordingIntegrator recorder;
        {
            RuleFrame frame(recorder, table, __FILE__, 7);
            const auto* context = dynamic_cast<const BasicConstraintExecutionContext*>(
                UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetTop());
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(context->GetFunction().ToUtf8(), function);
            EXPECT_EQ(context->GetLine(), 7u);
            frame.Rule(1);
        }
        ASSERT_EQ(recorder.Entries().size(), 1u);
        const ConstraintMkIIDefinition& rule = *recorder.Entries()[0].definition;
        EXPECT_EQ(rule.GetConstraintOptions().GetDisableBehaviorEnum(), behavior);
    };
    build("DeviceInterface::AddRewrittenA", ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE);
    method[sizeof(method) - 2] = 'B';
    std::strcpy(options, "DBE_DISABLE_VALUES_ONLY");
    build("DeviceInterface::AddRewrittenB", ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY);
    method[sizeof(method) - 2] = 'A';
    std::strcpy(options, "DBE_DISABLE_CONTROLS_AND_HIDE");
    build("DeviceInterface::AddRewrittenA", ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE);
}

// A method name rewritten in place while its frame hands rules over names
// the rules handed over after it as it stands then.
TEST(RuleFrame, AMethodRewrittenWithinAFrameNamesTheLaterRules)
{
    RulePatternCache::ForThisThread().Clear();
    char method[] = "DeviceInterface::AddMidFrameA";
    const RuleRow rows[] = {
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
        {2, "`sheet-collate` = `uncollated`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
    };
    for (const RuleRow& row : rows)
        ParseRuleCondition(row.then, NotationEnvironment());
    const RuleTable table{method, rows};
    RecordingIntegrator recorder;
    RuleFrame frame(recorder, table, RuleFrame::kNoOwnContext);
    frame.Rule(1);
    method[sizeof(method) - 2] = 'B';
    frame.Rule(2);
    frame.Rule(1);
    ASSERT_EQ(recorder.Entries().size(), 3u);
    EXPECT_EQ(recorder.Entries()[0].definition->GetDebugOriginLocationString().ToUtf8(), "AddMidFrameA, rule 1");
    EXPECT_EQ(recorder.Entries()[1].definition->GetDebugOriginLocationString().ToUtf8(), "AddMidFrameB, rule 2");
    EXPECT_EQ(recorder.Entries()[2].definition->GetDebugOriginLocationString().ToUtf8(), "AddMidFrameB, rule 1");
}

// A rule is found by its number whatever the order of the rows; a number
// the table lacks fails.
TEST(RuleFrame, RulesAreFoundByNumberInAnyRowOrder)
{
    const RuleRow shuffled[] = {
        {4, "`sheet-collate` = `unspecified`", "`kdrv-collation-selection` = `selected-application-collation`", "-"},
        {2, "`sheet-collate` = `uncollated`", "`kdrv-collation-selection` = `selected-uncollated`", "-"},
        {1, "`sheet-collate` = `collated`", "`kdrv-collation-selection` = `selected-collated`", "-"},
    };
    const RuleTable tables[] = {{"DeviceInterface::AddInOrderTestConstraints", std::span(kFrameRows, 2)},
                                {"DeviceInterface::AddShuffledTestConstraints", shuffled}};
    for (const RuleTable& table : tables) {
        SCOPED_TRACE(table.method);
        RecordingIntegrator recorder;
        RuleFrame frame(recorder, table, RuleFrame::kNoOwnContext);
        frame.Rule(2);
        frame.Rule(1);
        EXPECT_THROW(frame.Rule(0), ExceptionInvalidArgument);
        EXPECT_THROW(frame.Rule(3), ExceptionInvalidArgument);
        ASSERT_EQ(recorder.Entries().size(), 2u);
        EXPECT_NE(RecordingIntegrator::DumpLine(1, recorder.Entries()[0]).find("= uncollated("), std::string::npos);
        EXPECT_NE(RecordingIntegrator::DumpLine(1, recorder.Entries()[1]).find("= collated("), std::string::npos);
    }
}

TEST(RuleFrame, FailureAtTheThirdRuleKeepsTheFirstTwoAndTheStack)
{
    RecordingIntegrator recorder;
    const size_t before = StackDepth();
    auto builder = [&] {
        RuleFrame frame(recorder, kFrameTable, __FILE__, __LINE__);
        NestedRuleContext outer;
        NestedRuleContext inner;
        frame.Rules(1, 4);
    };
    EXPECT_THROW(builder(), ExceptionInvalidArgument);
    EXPECT_EQ(StackDepth(), before);
    EXPECT_EQ(recorder.RuleNumbers("DeviceInterface::AddFrameTestConstraints"), (std::vector<unsigned>{1, 2}));
}

// An integrator that fails on its third rule (an engine failure, not a text one).
class FailingIntegrator : public RecordingIntegrator {
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        if (Entries().size() == 2)
            KOVRA_THROW(ExceptionOutOfMemory, u"");
        RecordingIntegrator::AddConstraintDefinition(definition);
    }
};

TEST(RuleFrame, EngineFailureAtTheThirdRuleKeepsTheFirstTwo)
{
    FailingIntegrator integrator;
    const size_t before = StackDepth();
    auto builder = [&] {
        RuleFrame frame(integrator, kFrameTable, RuleFrame::kNoOwnContext);
        EXPECT_EQ(StackDepth(), before);
        NestedRuleContext nested;
        frame.Rule(1);
        frame.Rule(2);
        frame.Rule(4);
    };
    EXPECT_THROW(builder(), ExceptionOutOfMemory);
    EXPECT_EQ(StackDepth(), before);
    EXPECT_EQ(integrator.RuleNumbers("DeviceInterface::AddFrameTestConstraints"), (std::vector<unsigned>{1, 2}));
    // Without a context of its own the nested context carries whatever was open: nothing here.
    EXPECT_EQ(integrator.Entries()[0].contextId, CECIE_NOT_SPECIFIED);
}

TEST(RuleFrame, ContextPatternsNestAndRunInOrder)
{
    RecordingIntegrator recorder;
    const size_t before = StackDepth();
    {
        RuleFrame frame(recorder, kFrameTable, CECIE_ADD_DI_HALV_CONSTRAINTS, __FILE__, 7);
        frame.RulesByPattern("(2) ((1-2) 4) 1");
        EXPECT_EQ(StackDepth(), before + 1);
    }
    EXPECT_EQ(StackDepth(), before);
    EXPECT_EQ(recorder.RuleNumbers("DeviceInterface::AddFrameTestConstraints"), (std::vector<unsigned>{2, 1, 2, 4, 1}));
    std::vector<size_t> depths;
    for (const auto& entry : recorder.Entries()) {
        depths.push_back(entry.contextDepth - before);
        // Nested contexts carry the number of the builder context below them.
        EXPECT_EQ(entry.contextId, CECIE_ADD_DI_HALV_CONSTRAINTS);
    }
    EXPECT_EQ(depths, (std::vector<size_t>{2, 3, 3, 2, 1}));
}

TEST(RuleFrame, BadContextPatternsHandNothingOver)
{
    RecordingIntegrator recorder;
    const size_t before = StackDepth();
    for (const char* pattern : {"(1", "1)", "(1) ()", "1 x", "2-1", "(1)) (", "1-", "1234567"}) {
        RuleFrame frame(recorder, kFrameTable, RuleFrame::kNoOwnContext);
        EXPECT_THROW(frame.RulesByPattern(pattern), ExceptionInvalidArgument) << pattern;
    }
    EXPECT_TRUE(recorder.Entries().empty());
    // A failing rule inside nested contexts pops them all.
    {
        RuleFrame frame(recorder, kFrameTable, RuleFrame::kNoOwnContext);
        EXPECT_THROW(frame.RulesByPattern("(1 ((2-3)))"), ExceptionInvalidArgument);
    }
    EXPECT_EQ(StackDepth(), before);
    EXPECT_EQ(recorder.RuleNumbers("DeviceInterface::AddFrameTestConstraints"), (std::vector<unsigned>{1, 2}));
}

} // namespace
