// The staple feature on a real data model: which delivery units staple, and
// the feature following the unit and `finishings`.

#include <gtest/gtest.h>

#include <vector>

#include "complugins/verticalfeatures/FinishingVerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

// Runs the staple feature inside a real DataModelManager fed by a made-up device, and checks which
// delivery units count as stapling and how feature 252 follows them. Path and V turn plain numbers
// into the feature paths and values the manager takes, a path running from the outer feature to
// the inner one. FinishingModel hands the device and the feature to the manager as its two data
// sources; after that the tests set values through the manager and read 252 back, or ask the
// feature directly.
FeatureIdWithContext Path(std::initializer_list<int> features) {
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}
ValueId V(int v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

// A device with a delivery unit and finishings (staple values when asked).
class Device : public DataSource {
public:
    explicit Device(bool staples) : m_staples(staples) {}
    // The root offers 926 and 144, and 263 sits below 926, which is why the tests set the unit
    // through the path {926, 263}.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {FeatureId(DataModelIds::tagFeatureEnum(926)),
                                                                           FeatureId(DataModelIds::tagFeatureEnum(144))},
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(Path({926}), FeatureId(DataModelIds::tagFeatureEnum(263)), true);
        caps.AddOptionsCapability(Path({926, 263}), {V(7787), V(7788), V(7796), V(8885)}, false);
        // Both lists share 6250 and differ in the second value, 6257 or 6251, so that value alone
        // makes the two kinds of device differ.
        if (m_staples)
            caps.AddOptionsCapability(Path({144}), {V(6250), V(6257)}, false);
        else
            caps.AddOptionsCapability(Path({144}), {V(6250), V(6251)}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_staples;
};

class FinishingModel {
public:
    // The manager is filled in the body, when the members it is given pointers to have all been
    // built.
    explicit FinishingModel(bool staples)
        : device(staples),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&device, &finishing};
        manager.PopulateFromSourceData(sources, false);
    }
    int32_t Staple() { return manager.GetOptionFeature(Path({252})).GetValue().GetValueEnum(); }
    void Set(std::initializer_list<int> path, int value) {
        manager.GetOptionFeature(Path(path)).SetValue(V(value), true, false);
    }

    // Members are built in this order and destroyed in reverse: the root is there before the rest,
    // and the manager goes before the loader and the two sources it was given.
    plat::ScopedKovraRoot root;
    Device device;
    FinishingVerticalFeature finishing;
    ProductStringLoader loader;
    DataModelManager manager;
};

}  // namespace

TEST(FinishingFeature, StaplingDeliveryUnits) {
    FinishingModel offers(true), lacks(false);
    struct Case {
        int32_t value;
        bool staples;
    };
    const Case cases[] = {
        {7793, true},  {7799, true},   {7803, true},  {7805, true},  {7865, true},   {8893, true},
        {9890, true},  {10288, true},  {11016, true}, {10609, true}, {7806, false},  {5001, false},
        {7788, false}, {7792, false},  {7800, false}, {7813, false}, {8885, false},  {8894, false},
        {7826, false}, {11017, false}, {7955, false}, {7956, true},  {10290, false},
    };
    // Both models must agree on these units, which shows that their answer does not depend on what
    // finishings offers.
    for (const Case& c : cases) {
        EXPECT_EQ(offers.finishing.IsFinisherValueAvailable(c.value), c.staples) << c.value;
        EXPECT_EQ(lacks.finishing.IsFinisherValueAvailable(c.value), c.staples) << c.value;
    }
    // 7787 staples exactly when finishings offers a staple value.
    EXPECT_TRUE(offers.finishing.IsFinisherValueAvailable(7787));
    EXPECT_FALSE(lacks.finishing.IsFinisherValueAvailable(7787));
}

TEST(FinishingFeature, StapleFollowsTheUnitAndFinishings) {
    FinishingModel model(true);
    // 7796 brings 252 to 7720 and 7788, which does not staple, to 7721. 7787 gives 7720 again
    // because this device offers 6257.
    model.Set({926, 263}, 7796);
    EXPECT_EQ(model.Staple(), 7720);
    model.Set({926, 263}, 7788);
    EXPECT_EQ(model.Staple(), 7721);
    model.Set({926, 263}, 7787);
    EXPECT_EQ(model.Staple(), 7720);

    // A change of finishings alone evaluates the feature again.
    model.Set({926, 263}, 8885);
    // Puts 252 at the value that disagrees with unit 8885. Without this step the change of unit
    // alone could account for the 7721 at the end.
    model.Set({252}, 7720);
    model.Set({144}, 6257);
    EXPECT_EQ(model.Staple(), 7721);
}
