// The job-ticket print source: the default of kdrv-print-kpif follows the
// device's capabilities, rules tie the ticket-only features to it, and a
// contradicting default is set back, all while the model is populated.

#include <gtest/gtest.h>

#include <algorithm>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/translators/PrintKpifDataSource.h"

using namespace sat;

namespace {

// Populates a model with PrintKpifDataSource in it and checks what the source leaves behind: the
// default of kdrv-print-kpif, the recorded rules and its own view of the capabilities. Each test
// installs the integrate callbacks first and calls Populate afterwards, since the callbacks supply
// the capabilities during population. Where a second source takes part it is listed after the
// tested one, so that its writes arrive while the tested one is listening.
constexpr int kPrintKpif = 286, kCopies = 43, kSides = 46, kTrimWidth = 759, kFoldType = 770;

// The default of kdrv-print-kpif: 1 false and unspecified, 2 true, 3 false.
int DefaultState(DataModelManager& model)
{
    // Starts as true so that a read which leaves it alone cannot be taken for a false default.
    const BooleanFeatureRef feature = model.GetDefaultSettings().GetBooleanFeature(Path({kPrintKpif}));
    bool value = true;
    // The result 0 stands for a case no test expects: unspecified but true. An unspecified default
    // counts as 1 when it reads false or has no value to read.
    if (!feature.IsSpecified())
        return feature.GetValue(value) && value ? 0 : 1;
    EXPECT_TRUE(feature.GetValue(value));
    return value ? 2 : 3;
}

// A source behind the one under test that writes what the test gives it.
class LaterSource : public DeviceSource {};

class PrintKpifSourceTest : public ModelFixture {
protected:
    PrintKpifDataSource source;
    LaterSource later;

    // Lists features below kdrv-print-kpif and not at the root. This list, and not the root
    // support of its members, makes them ticket features.
    static void TicketFeatures(ICapabilitiesIntegrator& caps, std::initializer_list<int> features)
    {
        std::vector<FeatureId> list;
        for (int f : features)
            list.emplace_back(Fe(f));
        caps.AddListOfFeaturesSupportedCapability(Path({kPrintKpif}), list, true);
    }

    // The features that rules disable while kdrv-print-kpif is false.
    static std::vector<int> RuledFeatures()
    {
        // Features come in the order of the rules and are not made unique, so one that is ruled
        // twice appears twice and breaks the comparison in the test. Only the four features named
        // in the loop are looked for.
        std::vector<int> out;
        for (const auto& rule : RecordedRules()) {
            EXPECT_TRUE(rule->GetTriggerCondition().DoesFeatureParticipate(Path({kPrintKpif})));
            for (int f : {kCopies, kSides, kTrimWidth, kFoldType})
                if (rule->GetTargetCondition().DoesFeatureParticipate(Path({f})))
                    out.push_back(f);
        }
        return out;
    }
};

TEST_F(PrintKpifSourceTest, DefaultFollowsTheCapabilities)
{
    struct Case {
        const char* name;
        bool atRoot;
        bool listInside;
        int state;
        size_t rules;
    };
    // The states are those of DefaultState. A list without root support has no effect, as the
    // second row shows. Support alone turns the default to true; once ticket features are listed
    // it becomes a specified false, with one rule for each of the two.
    const Case cases[] = {
        {"not supported", false, false, 1, 0},
        {"not supported, ticket features listed", false, true, 1, 0},
        {"supported, nothing listed yet", true, false, 2, 0},
        {"supported with ticket features", true, true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is a fixture member and remembers what it has seen, so without a new one a
        // row would start with the capabilities of the row before.
        source = PrintKpifDataSource();
        device.integrate = [c](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            if (c.atRoot)
                SupportAtRoot(caps, {kCopies, kSides, kPrintKpif});
            else
                SupportAtRoot(caps, {kCopies, kSides});
            if (c.listInside)
                TicketFeatures(caps, {kTrimWidth, kFoldType});
        };
        // The device writes its capabilities after the source registered.
        Populate({&source, &later});
        later.integrate = nullptr;
        EXPECT_EQ(DefaultState(*model), c.state);
        EXPECT_EQ(RecordedRules().size(), c.rules);
        // The registration lasts only for the population; the source has ended it by the time
        // Populate returns.
        EXPECT_FALSE(source.IsRegistered());
    }
}

TEST_F(PrintKpifSourceTest, CapabilityWritesOfALaterSourceReachIt)
{
    // The source is registered before the writes: both notifications fire.
    later.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kCopies, kPrintKpif});
        TicketFeatures(caps, {kTrimWidth});
    };
    Populate({&source, &later});
    EXPECT_TRUE(source.IsCapabilitySeen());
    EXPECT_TRUE(source.IsSupported());
    // Copies is supported at the root but missing here: the set holds only what is listed inside
    // the ticket feature.
    EXPECT_EQ(source.GetSupportedFeatures(), (std::set<int>{kTrimWidth}));
    EXPECT_EQ(RuledFeatures(), (std::vector<int>{kTrimWidth}));
    EXPECT_EQ(DefaultState(*model), 3);
}

TEST_F(PrintKpifSourceTest, ACapabilityImportReachesIt)
{
    // The device's capabilities as stored device data, read back by a later
    // source of a second model through the capabilities translator.
    AttributeBytesRawList stored;
    device.integrate = [&stored](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kCopies, kPrintKpif});
        TicketFeatures(caps, {kTrimWidth, kFoldType});
        // Taken inside the callback and after the two writes, so the export already contains them.
        // The list is captured by reference and has to outlive the population.
        stored = integrator.GetAttributeBytesListTranslatorForCapabilities(FPE_DEVCAP_FEATURES)->ExportSettings();
    };
    Populate({});
    // An empty export would make the second half test an import of nothing.
    ASSERT_GT(stored.GetNumberOfAttributeBytes(), 0u);

    // With the device silent, the imported data is the only source of capabilities in the second
    // model.
    device.integrate = nullptr;
    later.integrate = [&stored](SourceDataIntegratorInterfaces& integrator) {
        integrator.GetAttributeBytesListTranslatorForCapabilities(FPE_DEVCAP_FEATURES)
            ->ImportSettings(stored, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
    };
    Populate({&source, &later});
    EXPECT_TRUE(source.IsSupported());
    EXPECT_EQ(source.GetSupportedFeatures(), (std::set<int>{kTrimWidth, kFoldType}));
    EXPECT_EQ(RecordedRules().size(), 2u);
    EXPECT_EQ(DefaultState(*model), 3);
}

TEST_F(PrintKpifSourceTest, AGrowingListAddsRulesOnlyForNewFeatures)
{
    // Captures this because the callback closes and reopens the model's mass set itself.
    later.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kPrintKpif});
        TicketFeatures(caps, {kTrimWidth});
        // Delivered before the list grows (a capability import in two steps).
        model->EndMassSet();
        // Opened again so that the second write is collected like the first, and so that a mass
        // set is open when the callback returns, as it was on entry.
        model->BeginMassSet();
        TicketFeatures(caps, {kTrimWidth, kFoldType});
    };
    Populate({&source, &later});
    std::vector<int> ruled = RuledFeatures();
    // The order in which rules are recorded is not part of the check. The number is: the trim
    // width is in both lists and must still be ruled only once.
    std::sort(ruled.begin(), ruled.end());
    EXPECT_EQ(ruled, (std::vector<int>{kTrimWidth, kFoldType}));
    EXPECT_EQ(source.GetSupportedFeatures(), (std::set<int>{kTrimWidth, kFoldType}));
}

TEST_F(PrintKpifSourceTest, ADroppedCapabilityLeavesTheDefaultFalseAndUnspecified)
{
    later.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kCopies, kPrintKpif});
        // Writes the root list a second time without kPrintKpif, which takes the support away
        // again. The source therefore has seen the capability but no longer counts it as
        // supported, and the default ends in the same state as on a device that never had it.
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                  std::vector<FeatureId>{FeatureId(Fe(kCopies))}, false);
    };
    Populate({&source, &later});
    EXPECT_TRUE(source.IsCapabilitySeen());
    EXPECT_FALSE(source.IsSupported());
    EXPECT_EQ(DefaultState(*model), 1);
}

TEST_F(PrintKpifSourceTest, AContradictingDefaultIsSetBack)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kCopies, kPrintKpif});
        TicketFeatures(caps, {kTrimWidth});
    };
    // Sets the default to true although a ticket feature is listed, which calls for false. The
    // final state 3 shows a specified false, so the source had the last word, and it needed no
    // second rule for that.
    later.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        integrator.GetDefaultSettings().GetBooleanFeature(Path({kPrintKpif})).SetValue(true);
    };
    Populate({&source, &later});
    EXPECT_EQ(DefaultState(*model), 3);
    EXPECT_EQ(RecordedRules().size(), 1u);
}

TEST_F(PrintKpifSourceTest, NothingHappensOutsideItsRegistration)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {kCopies, kPrintKpif});
    };
    // Support without a list gives a true default, state 2, as the starting point.
    Populate({&source});
    EXPECT_EQ(DefaultState(*model), 2);
    // During population this write would lead to state 3 and a rule. Here the source is no longer
    // registered, so the default and the rules have to stay as they were.
    model->GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
        Path({kPrintKpif}), std::vector<FeatureId>{FeatureId(Fe(kTrimWidth))}, true);
    EXPECT_EQ(DefaultState(*model), 2);
    EXPECT_TRUE(RecordedRules().empty());
}

}  // namespace
