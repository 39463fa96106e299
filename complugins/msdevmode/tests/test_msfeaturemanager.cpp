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
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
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
    // colour becomes the default of feature 247, and sizes decides whether the media branch under
    // 210 is declared.
    Device(bool colour, bool sizes) : m_colour(colour), m_sizes(sizes) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // An empty FeatureIdWithContext stands for the top level, so these features have no
        // parent. The calls with a Path add to the node that the path names.
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                  {vertical::Feature(43), vertical::Feature(247), vertical::Feature(46),
                                                   vertical::Feature(216), vertical::Feature(219)},
                                                  true);
        caps.AddOptionsCapability(Path({219}), {V(7260), V(7261)}, false);
        if (m_sizes) {
            // The job's media with A4, A5 and B5 of the built-in page sizes.
            caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {vertical::Feature(210)}, true);
            // The media branch is built level by level: 210 gets 164 and 168, 164 gets the
            // dimensions 172 and 173, and 168 gets the size options. The paper test reads the same
            // structure under 478 and 477.
            caps.AddListOfFeaturesSupportedCapability(Path({210}), {vertical::Feature(164), vertical::Feature(168)},
                                                      true);
            caps.AddListOfFeaturesSupportedCapability(Path({210, 164}), {vertical::Feature(172), vertical::Feature(173)},
                                                      true);
            caps.AddOptionsCapability(Path({210, 168}), {V(6436), V(6437), V(6439)}, false);
            caps.AddDimensionRangeCapability(Path({210, 164, 172}), Dimension(10.0, Dimension::UNITS_MMS),
                                             Dimension(500.0, Dimension::UNITS_MMS));
            caps.AddDimensionRangeCapability(Path({210, 164, 173}), Dimension(10.0, Dimension::UNITS_MMS),
                                             Dimension(500.0, Dimension::UNITS_MMS));
        }
        // Feature 43 is the one given a range here. Feature 5 gets none, yet the range test
        // expects 1 to 999 for it, so the feature manager must derive that range from this one.
        caps.AddIntegerRangeCapability(Path({43}), 1, 999);
        caps.AddOptionsCapability(Path({46}), {V(5420), V(5421), V(5422)}, false);
        // This default tells the feature manager whether the device has colour: with false the
        // tests expect 5971 as the default of feature 9, with true 5970.
        integrator.GetDefaultSettings().GetBooleanFeature(Path({247})).SetValue(m_colour);
        integrator.GetDefaultSettings().GetIntegerFeature(Path({43})).SetValue(1);
        integrator.GetDefaultSettings().GetBooleanFeature(Path({216})).SetValue(false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({46})).SetValue(V(5420), true, false);
    }
    // The device offers no current settings, so the devmode values that the tests find in the
    // model come from the feature manager.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_colour;
    bool m_sizes;
};

// A devmode, the two data sources over it and the manager that merges them. Initialisation follows
// the declarations: features needs dm's address, services needs loader, and manager needs loader
// and services. root comes first, so it is in place before the others and goes after them.
struct Model {
    // With pageSizes the model's media handler knows the built-in page sizes.
    Model(const Classes& classes, bool postScript, bool colour, std::vector<uint8_t> devmode, bool pageSizes = false)
        : dm(std::move(devmode)),
          device(colour, pageSizes),
          features(nullptr, std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, dm.data(), dm.size(), 1, classes),
                   nullptr, nullptr),
          services(pageSizes ? std::make_unique<ApplicationFeatureServicesStandIn>(&loader) : nullptr),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, services.get(), false,
                  false) {
        (void)postScript;
        // features is constructed before services exists, so the pointer is handed over here,
        // ahead of the populate call that uses the sources. It is null in models without page
        // sizes.
        features.SetApplicationFeatureServices(services.get());
        // The sources are listed with the device first and then the feature manager, whose ranges
        // and colour default follow what the device declares.
        std::vector<DataSource*> sources{&device, &features};
        manager.PopulateFromSourceData(sources, pageSizes);  // the media handler among the model's own
    }
    int32_t Option(int32_t feature) {
        ValueId v;
        manager.GetOptionFeature(Path({feature})).GetValue(v);
        return v.GetValueEnum();
    }
    int32_t Integer(int32_t feature) {
        // -1 lies outside the values the tests expect, so a feature that was never filled does not
        // pass for a real number.
        int32_t v = -1;
        manager.GetIntegerFeature(Path({feature})).GetValue(v);
        return v;
    }
    plat::DevModeView view() { return plat::DevModeView(dm.data(), dm.size()); }

    plat::ScopedKovraRoot root;
    // Must not be resized or replaced once the model is built: the accessor inside features was
    // given its address and size.
    std::vector<uint8_t> dm;
    Device device;
    MsFeatureManager features;
    ProductStringLoader loader;
    std::unique_ptr<ApplicationFeatureServicesStandIn> services;
    DataModelManager manager;
};

std::vector<uint8_t> PostScriptDevmode() {
    std::vector<uint8_t> dm = MakeDevmode(true, 724, 724);
    plat::DevModeView v(dm.data(), dm.size());
    v.SetShort(DevModeLayout::kCopies, 3);
    v.SetShort(DevModeLayout::kScale, 80);
    // 3 is DMDUP_HORIZONTAL, which the model shows as 5422 in feature 46.
    v.SetShort(DevModeLayout::kDuplex, 3);
    v.SetShort(DevModeLayout::kDefaultSource, 15);
    // The two private words surface as features 24 and 25: the 2 at offset 124 reads as 5162, and
    // the 2 at offset 140 as 5171.
    SetPrivateWord(dm, 124, 2);  // EPS
    SetPrivateWord(dm, 140, 2);  // level 2
    return dm;
}

}  // namespace

// No explicit load is made here: populating the model in the constructor has already brought in
// the devmode's values. The colour check reads the default settings, the checks after it the
// current ones.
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
    // A false return means that the feature was not declared, which differs from being declared
    // with an empty option list.
    EXPECT_FALSE(m.manager.GetCapabilitiesRef().GetOptions(Path({30}), options));  // not for PostScript
}

// Three model values are changed first, one private (25) and two public (3 and 46). The two passes
// then show that a row mask writes its own kind and leaves the other kind pending in the model.
TEST(MsFeatureManager, ModelSettingsGoBackIntoTheDevmodeByKind) {
    Model m(kPsMono, true, true, PostScriptDevmode());
    m.manager.GetOptionFeature(Path({25})).SetValue(V(5170), true, false);
    m.manager.GetOptionFeature(Path({3})).SetValue(V(5012), true, false);
    m.manager.GetOptionFeature(Path({46})).SetValue(V(5421), true, false);
    // Private rows only: the orientation (public) and sides stay.
    m.view().SetShort(DevModeLayout::kDefaultSource, 7);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPrivateRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDefaultSource), 7);
    // 5170 is stored as 1, where the devmode started with 2 for 5171.
    EXPECT_EQ(PrivateWord(m.dm, 140), 1);
    EXPECT_EQ(m.view().Short(DevModeLayout::kOrientation), 0);
    // The model already says 5421, but sides are a public row, so the devmode keeps its 3.
    EXPECT_EQ(m.view().Short(DevModeLayout::kDuplex), 3);
    // Public rows: orientation (rotated landscape: 2 and the private bit),
    // sides and the default source (the form's, for a tray without a bin).
    m.view().SetShort(DevModeLayout::kDefaultSource, 7);
    // The 7 set just before serves as a marker: the private pass left it alone, while this pass
    // has to turn it into 15.
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPublicRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDefaultSource), 15);
    EXPECT_EQ(m.view().Short(DevModeLayout::kOrientation), 2);
    // The public field knows just portrait and landscape, so the rotated variant 5012 needs this
    // extra bit in the private part.
    EXPECT_EQ(PrivateWord(m.dm, 5) & 0x2, 0x2);
    // 5421 becomes 2, DMDUP_VERTICAL, the counterpart of 5422 and 3.
    EXPECT_EQ(m.view().Short(DevModeLayout::kDuplex), 2);
    // Every mirrored feature makes the round trip devmode -> model -> devmode.
    std::vector<uint8_t> before = m.dm;
    // The snapshot is taken after both passes, when devmode and model agree. Loading and storing
    // again must then leave the buffer byte for byte the same; a feature whose read and write
    // disagree would show up here.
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
    // The manager gets its constraint engine through the factory, so the Mk II one has to be
    // installed before Model is built. The setter returns the previous factory, and the destructor
    // puts it back so that other tests are not affected.
    struct Engine {
        Engine() : previous(SetDataModelConstraintEngineFactory(&DataModelConstraintEngineMkII::Create)) {}
        ~Engine() { SetDataModelConstraintEngineFactory(previous); }
        DataModelConstraintEngineFactory previous;
    } engine;
    Model m(kPsMono, true, false, PostScriptDevmode());
    // The count of constraints is reached through the Mk II engine, so the cast also proves that
    // the factory took effect.
    auto* mk2 = dynamic_cast<DataModelConstraintEngineMkII*>(m.manager.GetConstraintEnginePtr());
    ASSERT_NE(mk2, nullptr);
    // Device declares no constraints, so this single one, between features 216 and 28, comes from
    // elsewhere in the model.
    EXPECT_EQ(mk2->GetEngine().GetConstraints().size(), 1u);
    // With a booklet, negative printing on is the value the rule rules out.
    auto disabled = [&] {
        // The states come back in the order of these values, so {true, false} means that 5201 is
        // ruled out and 5200 is not. at() throws if fewer states come back, which fails the test
        // instead of reading past the end.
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
    // The restriction has to lift again once 216 is off, so the states are worked out from the
    // current values and do not stick.
    EXPECT_EQ(disabled(), (std::vector<bool>{false, false}));
}

TEST(MsFeatureManager, PaperAndTrayGoBothWays) {
    std::vector<uint8_t> devmode = MakeDevmode(false, 564, 564);
    plat::DevModeView v(devmode.data(), devmode.size());
    v.SetShort(DevModeLayout::kPaperSize, 11);  // A5, by number alone
    v.SetShort(DevModeLayout::kDefaultSource, 7);
    // No width or length bits are set, so the millimetres checked below must be looked up from
    // paper number 11.
    v.SetFields(DM_PAPERSIZE | DM_DEFAULTSOURCE);
    // From here the buffer belongs to the model, and the test reads it through m.view() instead of
    // v.
    Model m(kPclXlColor, false, true, std::move(devmode), true);
    MediaHandler& media = m.manager.GetMediaHandler();
    // Turns a Windows paper number into the media handler's own value, so the test need not fix
    // those values. 9 is A4, 11 is A5 and 13 is B5; at(0) throws if the handler does not know the
    // size.
    auto sizeOf = [&](int16_t paper) { return media.GetPageSizes(paper, false).at(0).GetValueId().GetValueEnum(); };
    // The same size feature exists twice, under 478 for the application's size and under 477 for
    // the effective one.
    const FeatureIdWithContext appOption = Path({478, 210, 168}), effectiveOption = Path({477, 210, 168});
    auto option = [&](const FeatureIdWithContext& path) {
        ValueId value;
        // 5001 is the answer for a path without a value, to keep a failed read apart from a size.
        return m.manager.GetOptionFeature(path).GetValue(value) ? value.GetValueEnum() : 5001;
    };
    // The devmode's paper became the application's size, with its dimensions.
    EXPECT_EQ(option(appOption), sizeOf(11));
    Dimension x, y;
    ASSERT_TRUE(m.manager.GetDimensionFeature(Path({478, 210, 164, 172})).GetValue(x));
    ASSERT_TRUE(m.manager.GetDimensionFeature(Path({478, 210, 164, 173})).GetValue(y));
    // A5 is 148 by 210 mm. The half millimetre of tolerance absorbs rounding between units.
    EXPECT_NEAR(x.GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 148.0, 0.5);
    EXPECT_NEAR(y.GetValue(Dimension::UNITS_MMS).GetDoubleValue(), 210.0, 0.5);

    // The application's size into the paper fields (tenths of a millimetre).
    m.manager.GetOptionFeature(appOption).SetValue(vertical::Value(sizeOf(13)), true, false);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPublicRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), 13);
    // The B5 size of 182 by 257 mm is written in tenths, as 1820 and 2570.
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperWidth), 1820);
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperLength), 2570);
    // The private rows leave paper and source alone.
    m.manager.GetOptionFeature(appOption).SetValue(vertical::Value(sizeOf(9)), true, false);
    m.view().SetShort(DevModeLayout::kDefaultSource, 7);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kPrivateRows, false);
    // The model already holds A4, but the field stays at 13. That pending change is what the pass
    // over all rows below picks up.
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), 13);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDefaultSource), 7);
    // A tray without a bin (the stand-in services map none) is the form's source.
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kAllRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), 9);
    EXPECT_EQ(m.view().Short(DevModeLayout::kDefaultSource), 15);
    // Mixed sizes name no paper: the fields stay.
    m.manager.GetOptionFeature(appOption).SetValue(vertical::Value(6732), true, false);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kAllRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), 9);

    // Fitted to an output size with the application's size open: the output
    // size prints, and comes back into both collections.
    m.manager.GetOptionFeature(Path({219})).SetValue(vertical::Value(7261), true, false);
    // Leaves the mixed value of the step above unspecified; otherwise the application's size would
    // still have a say.
    m.manager.GetOptionFeature(appOption).SetIsSpecified(false, false);
    m.manager.GetOptionFeature(effectiveOption).SetValue(vertical::Value(sizeOf(11)), true, false);
    m.features.SetMsDevmodeFromDataModel(m.manager, MsFeatureManager::kAllRows, false);
    EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), 11);
    // The application's size is now A4, the effective one A5 and the devmode B5. With three
    // different sizes, finding B5 in both collections proves that both were overwritten.
    m.manager.GetOptionFeature(appOption).SetValue(vertical::Value(sizeOf(9)), true, false);
    m.view().SetShort(DevModeLayout::kPaperSize, 13);
    m.view().SetShort(DevModeLayout::kPaperWidth, 1820);
    m.view().SetShort(DevModeLayout::kPaperLength, 2570);
    m.features.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(m.manager, MsFeatureManager::kAllRows);
    EXPECT_EQ(option(appOption), sizeOf(13));
    EXPECT_EQ(option(effectiveOption), sizeOf(13));
}
