// Family D's rules at work in a real engine: a small model of a family
// printer with the features a scenario needs (their values and defaults),
// values set as a user sets them, and the engine's resolution read back.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"

#include <thread>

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
    void Set(int feature, int value) { Set(*model, feature, value); }
    int Get(int feature) { return Get(*model, feature); }
    static void Set(DataModelManager& on, int feature, int value)
    {
        on.GetOptionFeature(At(feature)).SetValue(ValueId(static_cast<tagValueEnum>(value)));
    }
    static int Get(DataModelManager& on, int feature)
    {
        ValueId v(VALUE_UNSPECIFIED);
        on.GetCurrentSettingsRef().GetOptionValue(At(feature), v);
        return v.GetValueEnum();
    }
    // Another model of the product last built, with sources of its own.
    std::unique_ptr<DataModelManager> BuildAnother(ProductStringLoader& strings)
    {
        DeviceInterface own(CKString(u"T"), CKString(), nullptr, 0, 2, product.get(), nullptr, CKString(u"public"),
                            CKString(u"private"), false);
        sat::DeviceSource features;
        features.integrate = device.integrate;
        auto another = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), strings,
                                                          nullptr, false, false);
        std::vector<DataSource*> sources{&features, &own};
        another->PopulateFromSourceData(sources, true);
        return another;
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

// Models of one product are built from the same parsed rule texts, yet each
// resolves on its own: a change in one never shows in the other, and one
// outlives the other.
TEST_F(VontaScenarioTest, TwoModelsOfOneProductResolveIndependently)
{
    BuildSmallModel("RFQN", {kQuality, kEnhancement});
    const size_t kept = RuleSets::CachedRuleTextCount();
    std::unique_ptr<DataModelManager> second = BuildAnother(loader);
    EXPECT_EQ(RuleSets::CachedRuleTextCount(), kept);
    Set(FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
    Set(FEATURE_PRINT_QUALITY_LEVEL, kHighestResolution);
    EXPECT_EQ(Get(FEATURE_IMAGE_ENHANCEMENT), kImageAutomatic);
    Set(*second, FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
    EXPECT_EQ(Get(*second, FEATURE_PRINT_QUALITY_LEVEL), kStandard);
    EXPECT_EQ(Get(*second, FEATURE_IMAGE_ENHANCEMENT), kOptimalImageQuality);
    // The first model goes; the second still runs its rules.
    model.reset();
    Set(*second, FEATURE_PRINT_QUALITY_LEVEL, kHighestResolution);
    EXPECT_EQ(Get(*second, FEATURE_IMAGE_ENHANCEMENT), kImageAutomatic);
    Set(*second, FEATURE_PRINT_QUALITY_LEVEL, kStandard);
    Set(*second, FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
    EXPECT_EQ(Get(*second, FEATURE_IMAGE_ENHANCEMENT), kOptimalImageQuality);
}

TEST_F(VontaScenarioTest, TwoThreadsBuildModelsOfOneProductAtOnce)
{
    BuildSmallModel("RFQN", {kQuality, kEnhancement});
    model.reset();
    // The real engine without the recorder (whose current engine is one for the process).
    SetDataModelConstraintEngineFactory(previous);
    std::vector<std::string> failures[2];
    std::vector<std::thread> threads;
    for (auto& failed : failures) {
        threads.emplace_back([this, &failed] {
            try {
                ProductStringLoader strings;
                for (int round = 0; round < 3; ++round) {
                    std::unique_ptr<DataModelManager> own = BuildAnother(strings);
                    Set(*own, FEATURE_IMAGE_ENHANCEMENT, kOptimalImageQuality);
                    if (Get(*own, FEATURE_IMAGE_ENHANCEMENT) != kOptimalImageQuality)
                        failed.push_back("the optimal image quality was not kept at the standard quality");
                    Set(*own, FEATURE_PRINT_QUALITY_LEVEL, kHighestResolution);
                    if (Get(*own, FEATURE_IMAGE_ENHANCEMENT) != kImageAutomatic)
                        failed.push_back("the highest resolution left the optimal image quality");
                }
            } catch (const KovraException& e) {
                failed.push_back("exception " + e.GetMessage().ToUtf8());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& failed : failures)
        EXPECT_TRUE(failed.empty()) << failed.front();
}

} // namespace
