// The feature manager as a data source of a data model: the mirrored
// features it declares, their defaults, the settings taken from the devmode
// and written back, and the ranges kept in step with copies.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/msdevmode/tests/MsDevmodeFixtures.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace msdevmodetest;
using plat::DevModeLayout;
using vertical::Path;

namespace {

ValueId V(int32_t v) { return vertical::Value(v); }

// Copies with a range and colour support, as the device would give them.
class Device : public DataSource {
public:
    explicit Device(bool colour) : m_colour(colour) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                  {vertical::Feature(43), vertical::Feature(247), vertical::Feature(46),
                                                   vertical::Feature(216)},
                                                  true);
        caps.AddIntegerRangeCapability(Path({43}), 1, 999);
        caps.AddOptionsCapability(Path({46}), {V(5420), V(5421), V(5422)}, false);
        integrator.GetDefaultSettings().GetBooleanFeature(Path({247})).SetValue(m_colour);
        integrator.GetDefaultSettings().GetIntegerFeature(Path({43})).SetValue(1);
        integrator.GetDefaultSettings().GetBooleanFeature(Path({216})).SetValue(false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({46})).SetValue(V(5420), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_colour;
};

struct Model {
    Model(const Classes& classes, bool postScript, bool colour, std::vector<uint8_t> devmode)
        : dm(std::move(devmode)),
          device(colour),
          features(nullptr, std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, dm.data(), dm.size(), 1, classes),
                   nullptr, nullptr),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        (void)postScript;
        std::vector<DataSource*> sources{&device, &features};
        manager.PopulateFromSourceData(sources, false);
    }
    int32_t Option(int32_t feature) {
        ValueId v;
        manager.GetOptionFeature(Path({feature})).GetValue(v);
        return v.GetValueEnum();
    }
    int32_t Integer(int32_t feature) {
        int32_t v = -1;
        manager.GetIntegerFeature(Path({feature})).GetValue(v);
        return v;
    }
    plat::DevModeView view() { return plat::DevModeView(dm.data(), dm.size()); }

    plat::ScopedKovraRoot root;
    std::vector<uint8_t> dm;
    Device device;
    MsFeatureManager features;
    ProductStringLoader loader;
    DataModelManager manager;
};

std::vector<uint8_t> PostScriptDevmode() {
    std::vector<uint8_t> dm = MakeDevmode(true, 724, 724);
    plat::DevModeView v(dm.data(), dm.size());
    v.SetShort(DevModeLayout::kCopies, 3);
    v.SetShort(DevModeLayout::kScale, 80);
    v.SetShort(DevModeLayout::kDuplex, 3);
    SetPrivateWord(dm, 124, 2);  // EPS
    SetPrivateWord(dm, 140, 2);  // level 2
    return dm;
}

}  // namespace

TEST(MsFeatureManager, DeclaresMirroredFeaturesAndTakesTheDevmodesSettings) {
    Model m(kPsMono, true, false, PostScriptDevmode());
    std::vector<ValueId> options;
    ASSERT_TRUE(m.manager.GetCapabilitiesRef().GetOptions(Path({24}), options));
    EXPECT_EQ(options, (std::vector<ValueId>{V(5160), V(5161), V(5162), V(5163)}));
    // Colour without colour support defaults to grayscale; the current
    // values come from the devmode.
    ValueId colour;
    m.manager.GetDefaultSettings().GetOptionFeature(Path({9})).GetValue(colour);
    EXPECT_EQ(colour.GetValueEnum(), 5971);
    EXPECT_EQ(m.Option(24), 5162);
    EXPECT_EQ(m.Option(25), 5171);
    EXPECT_EQ(m.Integer(5), 3);
    EXPECT_EQ(m.Integer(4), 80);
    EXPECT_EQ(m.Option(46), 5422);  // sides from dmDuplex
    EXPECT_TRUE(m.manager.GetCapabilitiesRef().GetOptions(Path({28}), options));
    EXPECT_FALSE(m.manager.GetCapabilitiesRef().GetOptions(Path({30}), options));  // not for PostScript
}

TEST(MsFeatureManager, ModelSettingsGoBackIntoTheDevmodeByKind) {
    Model m(kPsMono, true, true, PostScriptDevmode());
    m.manager.GetOptionFeature(Path({25})).SetValue(V(5170), true, false);
    m.manager.GetOptionFeature(Path({3})).SetValue(V(5012), true, false);
    m.manager.GetOptionFeature(Path({46})).SetValue(V(5421), true, false);
    // Private rows only: the orientation (public) and sides stay.
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPrivateRows, false);
    EXPECT_EQ(PrivateWord(m.dm, 140), 1);
    EXPECT_EQ(m.view().Short(DevModeLayout::kOrientation), 0);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDuplex), 3);
    // Public rows: orientation (rotated landscape: 2 and the private bit) and sides.
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPublicRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kOrientation), 2);
    EXPECT_EQ(PrivateWord(m.dm, 5) & 0x2, 0x2);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDuplex), 2);
    // Every mirrored feature makes the round trip devmode -> model -> devmode.
    std::vector<uint8_t> before = m.dm;
    m.features.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(m.manager, MsFeatureManager::kAllRows);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kAllRows, true);
    EXPECT_EQ(m.dm, before);
}

TEST(MsFeatureManager, CopiesAndScaleRangesFollowTheModelsCopies) {
    Model m(kPclXlColor, false, true, MakeDevmode(false, 564, 564));
    int32_t lower = 0, upper = 0;
    ASSERT_TRUE(m.manager.GetCapabilitiesRef().GetIntegerRange(Path({5}), lower, upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 999);
    ValueId colour;
    m.manager.GetDefaultSettings().GetOptionFeature(Path({9})).GetValue(colour);
    EXPECT_EQ(colour.GetValueEnum(), 5970);  // colour supported
}

TEST(MsFeatureManager, ABookletIsNeverANegativeImage) {
    struct Engine {
        Engine() : previous(SetDataModelConstraintEngineFactory(&DataModelConstraintEngineMkII::Create)) {}
        ~Engine() { SetDataModelConstraintEngineFactory(previous); }
        DataModelConstraintEngineFactory previous;
    } engine;
    Model m(kPsMono, true, false, PostScriptDevmode());
    auto* mk2 = dynamic_cast<DataModelConstraintEngineMkII*>(m.manager.GetConstraintEnginePtr());
    ASSERT_NE(mk2, nullptr);
    EXPECT_EQ(mk2->GetEngine().GetConstraints().size(), 1u);
    // With a booklet, negative printing on is the value the rule rules out.
    auto disabled = [&] {
        std::vector<ValueId> values{V(5201), V(5200)};
        std::vector<InterpretedState> states;
        CKString info, cbr;
        m.manager.GetStateInfoManagerPtr()->GetValueInterpretedStates(Path({28}), values, states, true, info, cbr);
        return std::vector<bool>{states.at(0).IsDisabled(), states.at(1).IsDisabled()};
    };
    EXPECT_EQ(disabled(), (std::vector<bool>{false, false}));
    m.manager.GetBooleanFeature(Path({216})).SetValue(true);
    EXPECT_EQ(disabled(), (std::vector<bool>{true, false}));
    m.manager.GetBooleanFeature(Path({216})).SetValue(false);
    EXPECT_EQ(disabled(), (std::vector<bool>{false, false}));
}
