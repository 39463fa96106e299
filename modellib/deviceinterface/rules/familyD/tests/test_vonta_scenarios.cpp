// Family D's rules at work in a real engine: a small model of a family
// printer with the features a scenario needs (their values and defaults),
// values set as a user sets them, and the engine's resolution read back.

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

constexpr int kOptimalImageQuality = 10247, kImageAutomatic = 10252;
constexpr int kHighestResolution = 5478, kStandard = 5471;

class VontaScenarioTest : public VontaModelTest {
protected:
    void SetUp() override
    {
        VontaModelTest::SetUp();
        RecordingEngine::WithRealEngine() = true;
    }
    // The printer with the option features given, each with its values and default.
    void BuildSmallModel(const char* id, std::vector<OptionFeature> options)
    {
        Build({id}, [options](SourceDataIntegratorInterfaces& integrator) { IntegrateOptionFeatures(integrator, options); });
    }
    void Set(int feature, int value)
    {
        model->GetOptionFeature(At(feature)).SetValue(ValueId(static_cast<tagValueEnum>(value)));
    }
    int Get(int feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        model->GetCurrentSettingsRef().GetOptionValue(At(feature), v);
        return v.GetValueEnum();
    }
};

const OptionFeature kQuality{FEATURE_PRINT_QUALITY_LEVEL, {kStandard, kHighestResolution}, kStandard};
const OptionFeature kEnhancement{FEATURE_IMAGE_ENHANCEMENT, {kImageAutomatic, kOptimalImageQuality}, kImageAutomatic};

// Set 4 on RFQN, rule 10: the highest resolution moves image enhancement
// off the optimal image quality; a lower quality leaves it free again.
TEST_F(VontaScenarioTest, OnRfqnTheHighestResolutionBarsTheOptimalImageQuality)
{
    BuildSmallModel("RFQN", {kQuality, kEnhancement});
    Set(FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
    EXPECT_EQ(Get(FEATURE_IMAGE_ENHANCEMENT), kOptimalImageQuality);
    Set(FEATURE_PRINT_QUALITY_LEVEL, kHighestResolution);
    EXPECT_EQ(Get(FEATURE_PRINT_QUALITY_LEVEL), kHighestResolution);
    EXPECT_EQ(Get(FEATURE_IMAGE_ENHANCEMENT), kImageAutomatic);
    Set(FEATURE_PRINT_QUALITY_LEVEL, kStandard);
    Set(FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
    EXPECT_EQ(Get(FEATURE_IMAGE_ENHANCEMENT), kOptimalImageQuality);
}

} // namespace
