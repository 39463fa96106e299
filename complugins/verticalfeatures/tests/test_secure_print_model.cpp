// Advanced secure print on a real data model: the features appear, with
// their options and defaults, only once the device supports job-password.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

using vertical::Path;

// A device that lists job-password (638) among the job's features, or not.
class Device : public DataSource {
public:
    explicit Device(bool password) : m_password(password) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), vertical::Feature(m_password ? 638 : 926), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_password;
};

struct SecurePrintModel {
    explicit SecurePrintModel(bool password)
        : device(password),
          manager(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&device, &feature};
        manager.PopulateFromSourceData(sources, false);
    }
    std::vector<int> List(bool required) {
        CapabilitiesManager& caps = manager.GetCapabilitiesRef();
        std::vector<FeatureId> features;
        if (required)
            caps.GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(features);
        else
            caps.GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, true, false)
                .GetVectorOfFeatures(features);
        std::vector<int> out;
        for (const FeatureId& f : features)
            out.push_back(f.GetFeatureEnum());
        return out;
    }
    std::vector<int> Options(int f) {
        std::vector<ValueId> values;
        manager.GetCapabilitiesRef().GetOptions(Path({f}), values);
        std::vector<int> out;
        for (const ValueId& v : values)
            out.push_back(v.GetValueEnum());
        return out;
    }
    int Option(int f) { return manager.GetOptionFeature(Path({f})).GetValue().GetValueEnum(); }

    plat::ScopedKovraRoot root;
    Device device;
    AdvSecurePrintVerticalFeature feature;
    ProductStringLoader loader;
    DataModelManager manager;
};

}  // namespace

TEST(SecurePrintModel, FeaturesFollowJobPassword) {
    SecurePrintModel with(true);
    EXPECT_EQ(with.List(false), (std::vector<int>{638, 486, 645, 646, 647}));
    EXPECT_EQ(with.List(true), (std::vector<int>{486, 645, 646, 647}));
    EXPECT_EQ(with.Options(647), (std::vector<int>{8820, 8821}));
    std::vector<int> periods;
    for (int v = 8800; v <= 8814; ++v)
        periods.push_back(v);
    EXPECT_EQ(with.Options(646), periods);
    EXPECT_EQ(with.Options(486), (std::vector<int>{8621, 8620}));
    EXPECT_EQ(with.Option(646), 8800);
    EXPECT_EQ(with.Option(647), 8821);
    EXPECT_EQ(with.Option(486), 8621);
    bool advanced = true;
    with.manager.GetBooleanFeature(Path({645})).GetValue(advanced);
    EXPECT_FALSE(advanced);
    EXPECT_TRUE(with.manager.GetBooleanFeature(Path({645})).IsSpecified());

    SecurePrintModel without(false);
    EXPECT_EQ(without.List(false), (std::vector<int>{926}));
    EXPECT_TRUE(without.List(true).empty());
    EXPECT_FALSE(without.manager.GetBooleanFeature(Path({645})).IsSpecified());
}
