// The production family's rules at work in a real engine: a small model of a
// family printer with the features a scenario needs (their values, ranges
// and defaults), values set as a user sets them, and the engine's
// resolution read back.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"

using namespace vontatest;

namespace {

FeatureIdWithContext At(int feature)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature)));
}
ValueId Value(int feature, const char* name)
{
    return ValueId(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString::FromUtf8(name));
}

struct OptionFeature {
    int feature;
    std::vector<const char*> values;
    const char* initial;
};
struct IntegerFeature {
    int feature;
    int lower, upper, initial;
};

constexpr int kMsCopies = 5, kCopies = 43, kCopiesSelection = 44;
constexpr int kHalftoneGraphics = 91, kDriverPdl = 231, kResolution = 470;

const OptionFeature kPdl{kDriverPdl, {"pdl-ps", "pdl-pcl5"}, "pdl-ps"};
const OptionFeature kResolutions{kResolution, {"600 x 600 x 3", "1200 x 1200 x 3"}, "600 x 600 x 3"};
const OptionFeature kHalftones{kHalftoneGraphics, {"106-lpi", "150-lpi"}, "106-lpi"};

class ProductionScenarioTest : public VontaModelTest {
protected:
    void SetUp() override
    {
        VontaModelTest::SetUp();
        RecordingEngine::WithRealEngine() = true;
    }
    void BuildSmallModel(const char* id, const char* modelName, std::vector<OptionFeature> options,
                         std::vector<IntegerFeature> integers = {})
    {
        VontaPrinter p{id, modelName};
        p.family = "O";
        Build(p, [options, integers](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            std::vector<FeatureId> features;
            for (const OptionFeature& o : options)
                features.emplace_back(static_cast<tagFeatureEnum>(o.feature));
            for (const IntegerFeature& i : integers)
                features.emplace_back(static_cast<tagFeatureEnum>(i.feature));
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
            Settings& standard =
                integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
            for (const OptionFeature& o : options) {
                std::vector<ValueId> values;
                for (const char* v : o.values)
                    values.push_back(Value(o.feature, v));
                caps.AddOptionsCapability(At(o.feature), values, false);
                standard.SetOptionValue(At(o.feature), Value(o.feature, o.initial), true);
            }
            for (const IntegerFeature& i : integers) {
                caps.AddIntegerRangeCapability(At(i.feature), i.lower, i.upper);
                standard.SetIntegerValue(At(i.feature), i.initial);
            }
        });
    }
    void Set(int feature, const char* value) { model->GetOptionFeature(At(feature)).SetValue(Value(feature, value)); }
    void SetInteger(int feature, int32_t value) { model->GetIntegerFeature(At(feature)).SetValue(value); }
    std::string Get(int feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        if (model->GetCurrentSettingsRef().GetOptionValue(At(feature), v) != Settings::E_SPECIFIED)
            return "unspecified";
        return v.GetValueName().ToUtf8();
    }
    // The integer's value, or -1 while it is unspecified.
    int32_t GetInteger(int feature)
    {
        int32_t value = -1;
        if (model->GetCurrentSettingsRef().GetIntegerValue(At(feature), value) != Settings::E_SPECIFIED)
            return -1;
        return value;
    }
};

// Set 1, rules 16 to 22: copies has a value only while the application's
// copies are overridden, and the copy counts choose the selection.
TEST_F(ProductionScenarioTest, CopiesFollowTheCopiesSelection)
{
    BuildSmallModel("XXXX", "Test Model",
                    {{kCopiesSelection, {"Use-Application-Copies", "Override-Application-Copies", "Printer-Default-Copies"},
                      "Use-Application-Copies"}},
                    {{kCopies, 1, 9999, 1}, {kMsCopies, 1, 9999, 1}});
    EXPECT_EQ(Get(kCopiesSelection), "Use-Application-Copies");
    EXPECT_EQ(GetInteger(kCopies), -1);
    Set(kCopiesSelection, "Override-Application-Copies");
    EXPECT_EQ(Get(kCopiesSelection), "Override-Application-Copies");
    EXPECT_NE(GetInteger(kCopies), -1);
    Set(kCopiesSelection, "Printer-Default-Copies");
    EXPECT_EQ(GetInteger(kCopies), -1);
    SetInteger(kMsCopies, 3);
    EXPECT_EQ(Get(kCopiesSelection), "Use-Application-Copies");
    EXPECT_EQ(GetInteger(kMsCopies), 3);
}

// The halftone rules' rule 12 on 8774 and 877U, which targets the printer
// resolution as rule 10 does on FQNR: with any language but PostScript the
// 1200 x 1200 resolution is ruled out; on other products it stays.
TEST_F(ProductionScenarioTest, On8774OnlyPostScriptKeepsTheHighestResolution)
{
    for (const char* id : {"8774", "877U", "XXXX"}) {
        SCOPED_TRACE(id);
        const bool ruled = std::string(id) != "XXXX";
        BuildSmallModel(id, "Test Model", {kPdl, kResolutions});
        Set(kResolution, "1200 x 1200 x 3");
        EXPECT_EQ(Get(kResolution), "1200 x 1200 x 3");
        Set(kDriverPdl, "pdl-pcl5");
        EXPECT_EQ(Get(kDriverPdl), "pdl-pcl5");
        EXPECT_EQ(Get(kResolution), ruled ? "600 x 600 x 3" : "1200 x 1200 x 3");
    }
}

// A trigger of two conditions holds only when both do: rule 16 of the
// halftones (PostScript and 600 x 600) leaves the 150 lpi screen free at
// 1200 x 1200 under PostScript, and rules it out at 600 x 600.
TEST_F(ProductionScenarioTest, BothConditionsOfATriggerMustHold)
{
    BuildSmallModel("8774", "Test Model", {kPdl, kResolutions, kHalftones});
    Set(kResolution, "1200 x 1200 x 3");
    Set(kHalftoneGraphics, "150-lpi");
    EXPECT_EQ(Get(kHalftoneGraphics), "150-lpi");
    Set(kResolution, "600 x 600 x 3");
    EXPECT_EQ(Get(kResolution), "600 x 600 x 3");
    EXPECT_EQ(Get(kHalftoneGraphics), "106-lpi");
}

} // namespace
