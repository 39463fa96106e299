// The common rules at work in a real data model and its constraint engine:
// collation kept in step both ways, the job-ticket rules with the ticket
// off, the page-layout rules idle at the job level, and when
// the job-ticket rules reach the engine (only through the capability
// notification: in time during integration, dropped after it), and the
// driver-defaults event with a rule on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;
using namespace RuleSets;

namespace {

tagFeatureEnum Fe(int n)
{
    return static_cast<tagFeatureEnum>(n);
}
FeatureIdWithContext At(int feature)
{
    return FeatureIdWithContext(FeatureId(Fe(feature)));
}
ValueId Value(int feature, const char16_t* name)
{
    return ValueId(FeatureId(Fe(feature)), CKString(name));
}

constexpr int kSheetCollate = 45;
constexpr int kCollationSelection = 415;
constexpr int kSendTicket = 58;
constexpr int kJobType = 36;
constexpr int kPageDelivery = 154;
constexpr int kCopiesSelection = 44;
constexpr int kSides = 46;
constexpr int kFitForceToPage = 219;
constexpr int kScalingFitTo = 160;
constexpr int kAnchorPoint = 161;

// A device source: option features with their supported values and
// defaults, integer features with ranges, then whatever the test adds.
class ScenarioSource : public DataSource {
public:
    struct Option {
        int feature;
        std::vector<const char16_t*> values;
        const char16_t* initial;
    };
    std::vector<Option> options;
    std::vector<std::pair<int, int>> integers;  // feature, default (range 1 to 1000)
    std::function<void(SourceDataIntegratorInterfaces&)> rules;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> features;
        for (const Option& o : options)
            features.emplace_back(Fe(o.feature));
        for (const auto& [feature, initial] : integers)
            features.emplace_back(Fe(feature));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        for (const Option& o : options) {
            std::vector<ValueId> values;
            for (const char16_t* v : o.values)
                values.push_back(Value(o.feature, v));
            caps.AddOptionsCapability(At(o.feature), values, false);
            standard.SetOptionValue(At(o.feature), Value(o.feature, o.initial), true);
        }
        for (const auto& [feature, initial] : integers) {
            caps.AddIntegerRangeCapability(At(feature), 1, 1000);
            standard.SetIntegerValue(At(feature), initial);
        }
        if (rules)
            rules(integrator);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class RuleScenarios : public ::testing::Test {
protected:
    std::unique_ptr<DataModelManager> Build(DataSource* also = nullptr)
    {
        auto model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader,
                                                        nullptr, false, false);
        std::vector<DataSource*> sources{&source};
        if (also)
            sources.push_back(also);
        model->PopulateFromSourceData(sources, false);
        return model;
    }
    // Runs a builder into the model's engine with inputs from the integration.
    void Rules(void (*builder)(IConstraintsIntegratorMkII&, const CommonRuleInputs&))
    {
        source.rules = [builder](SourceDataIntegratorInterfaces& interfaces) {
            CommonRuleInputs inputs;
            inputs.interfaces = &interfaces;
            inputs.capabilities = &interfaces.GetCapabilitiesIntegrator();
            builder(interfaces.GetConstraintsIntegrator(), inputs);
        };
    }
    static std::string Get(DataModelManager& model, int feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        if (model.GetCurrentSettingsRef().GetOptionValue(At(feature), v) != Settings::E_SPECIFIED)
            return "unspecified";
        return v.GetValueName().ToUtf8();
    }
    static int32_t GetInteger(DataModelManager& model, int feature)
    {
        int32_t value = -1;
        model.GetCurrentSettingsRef().GetIntegerValue(At(feature), value);
        return value;
    }
    static void Set(DataModelManager& model, int feature, const char16_t* value)
    {
        model.GetOptionFeature(At(feature)).SetValue(Value(feature, value));
    }
    static bool ControlDisabled(DataModelManager& model, int feature, bool cleared = false)
    {
        const IStateInfoManager* states = model.GetStateInfoManagerPtr();
        if (!states)
            return false;
        const SharedPtr<InterpretedState> state = states->GetFeatureInterpretedState(At(feature));
        return state && state->IsDisabled() && (!cleared || state->IsCleared());
    }

    ProductStringLoader loader;
    ScenarioSource source;
};

TEST_F(RuleScenarios, CollationSelectionAndSheetCollateStayInStep)
{
    source.options = {
        {kSheetCollate, {u"collated", u"uncollated"}, u"collated"},
        {kCollationSelection,
         {u"selected-application-collation", u"selected-printer-default", u"selected-collated", u"selected-uncollated"},
         u"selected-collated"},
    };
    Rules(&CommonRules::AddCollationFeatureSyncConstraints);
    auto model = Build();
    EXPECT_EQ(Get(*model, kSheetCollate), "collated");

    // The selection leads: sheet-collate follows it.
    Set(*model, kCollationSelection, u"selected-uncollated");
    EXPECT_EQ(Get(*model, kSheetCollate), "uncollated");
    Set(*model, kCollationSelection, u"selected-printer-default");
    EXPECT_EQ(Get(*model, kSheetCollate), "unspecified");
    EXPECT_EQ(Get(*model, kCollationSelection), "selected-printer-default");
    Set(*model, kCollationSelection, u"selected-application-collation");
    EXPECT_EQ(Get(*model, kSheetCollate), "unspecified");

    // sheet-collate leads: whatever the engine settles on, the pair is one
    // row of the mapping, never a broken one.
    auto expectInStep = [&](const char* step) {
        const std::string selection = Get(*model, kCollationSelection);
        const std::string expected = selection == "selected-collated"     ? "collated"
                                     : selection == "selected-uncollated" ? "uncollated"
                                                                          : "unspecified";
        EXPECT_EQ(Get(*model, kSheetCollate), expected) << step << ", selection " << selection;
    };
    Set(*model, kSheetCollate, u"collated");
    expectInStep("collated after application collation");
    Set(*model, kCollationSelection, u"selected-collated");
    Set(*model, kSheetCollate, u"uncollated");
    expectInStep("uncollated after collated");
    Set(*model, kSheetCollate, u"collated");
    expectInStep("collated again");
}

TEST_F(RuleScenarios, TicketOffDisablesAndSetsItsFeatures)
{
    source.options = {
        {kSendTicket, {u"On", u"Off"}, u"On"},
        {kJobType, {u"normal-print", u"secure-print"}, u"secure-print"},
        {kPageDelivery, {u"same-order-face-down", u"same-order-face-up"}, u"same-order-face-up"},
        {kCopiesSelection, {u"Use-Application-Copies", u"Override-Application-Copies"}, u"Override-Application-Copies"},
        {kSides, {u"one-sided", u"two-sided-long-edge"}, u"two-sided-long-edge"},
    };
    Rules(&CommonRules::AddJobTicketConstraints);
    auto model = Build();
    EXPECT_FALSE(ControlDisabled(*model, kJobType));
    EXPECT_EQ(Get(*model, kPageDelivery), "same-order-face-up");

    Set(*model, kSendTicket, u"Off");
    EXPECT_EQ(Get(*model, kPageDelivery), "same-order-face-down");
    EXPECT_EQ(Get(*model, kCopiesSelection), "Use-Application-Copies");
    // Disabled and cleared; sides is first set to unspecified (rule 9).
    EXPECT_TRUE(ControlDisabled(*model, kJobType, true));
    EXPECT_TRUE(ControlDisabled(*model, kSides, true));
    EXPECT_EQ(Get(*model, kSides), "unspecified");

    // On again: the controls come back.
    Set(*model, kSendTicket, u"On");
    EXPECT_FALSE(ControlDisabled(*model, kJobType));
    EXPECT_FALSE(ControlDisabled(*model, kSides));
}

// Rules 7-10 ("kdrv-page-layout is unsupported": no scaling, 100, centred)
// test a feature of the job level, and a feature without a setting parent is
// supported whether or not a list names it: the trigger's only value (the
// unsupported marker) is then an unsupported value, so the rules stay idle
// although the model has no page layout.
TEST_F(RuleScenarios, PageLayoutRulesStayIdleAtTheJobLevel)
{
    source.options = {
        {kFitForceToPage, {u"auto-scale", u"no-scale", u"manual-scale"}, u"manual-scale"},
        {kAnchorPoint, {u"drv-anchor-point-center", u"drv-anchor-point-top-left"}, u"drv-anchor-point-top-left"},
    };
    source.integers = {{kScalingFitTo, 50}};
    Rules(&CommonRules::AddCommonConstraints2);
    auto model = Build();
    EXPECT_EQ(Get(*model, kFitForceToPage), "manual-scale");
    EXPECT_EQ(GetInteger(*model, kScalingFitTo), 50);
    EXPECT_EQ(Get(*model, kAnchorPoint), "drv-anchor-point-top-left");
    Set(*model, kAnchorPoint, u"drv-anchor-point-center");
    Set(*model, kAnchorPoint, u"drv-anchor-point-top-left");
    EXPECT_EQ(Get(*model, kAnchorPoint), "drv-anchor-point-top-left");
}

// "All back to the driver defaults" with a rule on the way: no-scale
// centres the page. Whatever the user did, the event leaves the settings
// the defaults give under the rule: a released rule gives the target its
// own default back, a rule in force by the defaults keeps its value over the
// target's default.
void NoScaleCentres(IConstraintsIntegratorMkII& constraints, const CommonRuleInputs&)
{
    constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(ConstrainableFeature(Fe(kFitForceToPage)), EQUAL_TO, Value(kFitForceToPage, u"no-scale")),
        Condition(ConstrainableFeature(Fe(kAnchorPoint)), EQUAL_TO, Value(kAnchorPoint, u"drv-anchor-point-center")),
        ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION))));
}

TEST_F(RuleScenarios, DriverDefaultsEventLeavesWhatTheDefaultsGiveUnderTheRules)
{
    for (const char16_t* fitDefault : {u"manual-scale", u"no-scale"}) {
        SCOPED_TRACE(CKString(fitDefault).ToUtf8());
        const bool forcedByDefault = CKString(fitDefault) == CKString(u"no-scale");
        source.options = {
            {kFitForceToPage, {u"auto-scale", u"no-scale", u"manual-scale"}, fitDefault},
            {kAnchorPoint, {u"drv-anchor-point-center", u"drv-anchor-point-top-left"}, u"drv-anchor-point-top-left"},
        };
        Rules(&NoScaleCentres);
        auto model = Build();
        ASSERT_EQ(Get(*model, kAnchorPoint), forcedByDefault ? "drv-anchor-point-center" : "drv-anchor-point-top-left");
        // The user turns the rule the other way.
        if (forcedByDefault) {
            Set(*model, kFitForceToPage, u"auto-scale");
            Set(*model, kAnchorPoint, u"drv-anchor-point-top-left");
            ASSERT_EQ(Get(*model, kAnchorPoint), "drv-anchor-point-top-left");
        } else {
            Set(*model, kFitForceToPage, u"no-scale");
            ASSERT_EQ(Get(*model, kAnchorPoint), "drv-anchor-point-center");
        }
        model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
        EXPECT_EQ(Get(*model, kFitForceToPage), CKString(fitDefault).ToUtf8());
        EXPECT_EQ(Get(*model, kAnchorPoint), forcedByDefault ? "drv-anchor-point-center" : "drv-anchor-point-top-left");
        EXPECT_EQ(model->GetFeatureChangeNotificationDisableCount(), 0u);
    }
}

// The device interface itself, beside a source that makes the ticket
// supported (or supported, unsupported and supported again) during
// integration: the job-ticket rules reach the engine only through the
// device interface's capability notification.
class TicketScenarios : public RuleScenarios {
protected:
    void SetUp() override
    {
        DeviceInterface::SetRuleBuilderTraceForTesting([this](const char* name) { trace.emplace_back(name); });
        source.options = {{kJobType, {u"normal-print", u"secure-print"}, u"normal-print"}};
    }
    void TearDown() override { DeviceInterface::SetRuleBuilderTraceForTesting(nullptr); }

    long Runs() const { return std::count(trace.begin(), trace.end(), std::string("AddJobTicketConstraints")); }
    static void Support(ICapabilitiesIntegrator& caps, bool supported)
    {
        if (!supported) {
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                      std::vector<FeatureId>{FeatureId(Fe(kJobType))}, false);
            return;
        }
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(Fe(kSendTicket)), true);
        caps.AddOptionsCapability(At(kSendTicket), {Value(kSendTicket, u"On"), Value(kSendTicket, u"Off")}, false);
    }
    // Builds the model; the rules its engine keeps.
    size_t BuildWith(std::vector<bool> supportSteps)
    {
        source.rules = [supportSteps](SourceDataIntegratorInterfaces& interfaces) {
            for (bool step : supportSteps)
                Support(interfaces.GetCapabilitiesIntegrator(), step);
        };
        device = std::make_unique<DeviceInterface>(CKString(u"T"), CKString(), nullptr, 0, 2, nullptr, nullptr,
                                                   CKString(u"public"), CKString(u"private"), false);
        model = Build(device.get());
        return model->GetConstraintEnginePtr()->GetNumberOfConstraintDefinitions();
    }

    std::vector<std::string> trace;
    std::unique_ptr<DeviceInterface> device;
    std::unique_ptr<DataModelManager> model;
};

TEST_F(TicketScenarios, RulesArriveThroughTheNotificationInTimeAndAreDroppedLater)
{
    const size_t without = BuildWith({});
    EXPECT_EQ(Runs(), 0);
    trace.clear();
    // Made supported during integration: delivered when the mass set ends,
    // before the engine starts, so the engine keeps the 37 rules.
    EXPECT_EQ(BuildWith({true}), without + 37);
    ASSERT_EQ(Runs(), 1);

    // Supported again after initialisation: the set is handed over again and
    // the engine keeps none of it.
    Support(model->GetCapabilitiesIntegrator(), false);
    Support(model->GetCapabilitiesIntegrator(), true);
    EXPECT_GT(Runs(), 1);
    EXPECT_EQ(model->GetConstraintEnginePtr()->GetNumberOfConstraintDefinitions(), without + 37);
}

TEST_F(TicketScenarios, RepeatedSupportChangesDuringIntegrationBringOneCopy)
{
    const size_t without = BuildWith({});
    trace.clear();
    // The mass set delivers one notification for the feature however often
    // its support changed: the set runs once, the engine keeps one copy.
    EXPECT_EQ(BuildWith({true, false, true}), without + 37);
    EXPECT_EQ(Runs(), 1);
}

} // namespace

