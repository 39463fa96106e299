// Media capability handlers on a real model: what they make supported,
// required, offered and removed while the device is integrated and later.

#include <gtest/gtest.h>

#include <algorithm>

#include "modellib/datamodel/handlers/CoatingCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveColRequiredFeatureCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveMediaTypeHandler.h"
#include "modellib/datamodel/handlers/InstallableOptionsCapabilityHandler.h"
#include "modellib/datamodel/handlers/UserDefinableFeaturesChangedHandler.h"
#include "test_coh_model.h"
#include "toolbox/env/OperatingSystem.h"

using namespace coh_test;

namespace {

// Runs capability handlers on a model built from a device source and checks which features,
// options, ranges and defaults come out. A test hands Build a lambda that adds capabilities, plus
// the handlers to try; Build stores the lambda in the device and then constructs the model, which
// calls it with the integrator. That call also leaves a pointer to the capabilities in caps, which
// Options, Has and the tests query afterwards. Anything the device should answer with has to be
// set before the model is built, and nothing may read caps or model before then.
class CohCapabilities : public ::testing::Test {
protected:
    // Installs the capability lambda first and constructs the model second, since the lambda takes
    // effect during construction. A second call would replace both the lambda and the model.
    void Build(const std::function<void(ICapabilitiesIntegrator&, SourceDataIntegratorInterfaces&)>& more,
               std::vector<std::shared_ptr<DataSource>> handlers)
    {
        // Captures a copy of more, because the device keeps this function after Build has returned
        // and the caller's argument is gone.
        device.more = [this, more](SourceDataIntegratorInterfaces& integrator) {
            caps = &integrator.GetCapabilitiesIntegrator();
            more(*caps, integrator);
        };
        // The factory ignores the application services it is given and returns ready-made
        // handlers. A handler that needs those services can't be created this way, which is why
        // one test below builds its model itself.
        model = std::make_unique<Model>(device, [handlers](ApplicationFeatureServicesBase*) { return handlers; });
    }
    // Returns the option names sorted, so a test can compare them with a literal list without
    // depending on the order in which handlers added them. Duplicates are kept and would make such
    // a comparison fail.
    std::vector<std::string> Options(const FeatureIdWithContext& path)
    {
        std::vector<ValueId> values;
        caps->GetOptions(path, values);
        std::vector<std::string> names;
        for (const ValueId& v : values)
            names.push_back(NameOf(v));
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Has(const FeatureIdWithContext& path, const char* name)
    {
        const std::vector<std::string> names = Options(path);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Members are destroyed in reverse order: the model goes first, while the device it was built
    // from and the root still exist.
    plat::ScopedKovraRoot root;
    DeviceSource device;
    // Not owned here. It stays null until the lambda installed by Build has run, and each new
    // model sets it again.
    ICapabilitiesIntegrator* caps = nullptr;
    std::unique_ptr<Model> model;
};

// A back cover with a media collection of size, type and both coatings.
void BackCover(ICapabilitiesIntegrator& caps, SourceDataIntegratorInterfaces&)
{
    // The tree is declared from the top down: the root lists the back cover, the cover lists its
    // media collection, and the collection lists its members.
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(FEATURE_COVER_BACK), true);
    caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_COVER_BACK}), Feat(FEATURE_MEDIA_COL), true);
    // Neither the sides-coated feature nor the combined coating feature is listed, so the coating
    // test can look for them as something added beyond this list.
    caps.AddListOfFeaturesSupportedCapability(
        Path({FEATURE_COVER_BACK, FEATURE_MEDIA_COL}),
        std::vector<FeatureId>{Feat(FEATURE_MEDIA_SIZE), Feat(FEATURE_MEDIA_TYPE), Feat(FEATURE_MEDIA_FRONT_COATING),
                               Feat(FEATURE_MEDIA_BACK_COATING), Feat(FEATURE_MEDIA_RECYCLED)},
        true);
    // Front and back get the same two values, so uncoated, one side glossy and both sides glossy
    // are all possible.
    for (int f : {FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING})
        caps.AddOptionsCapability(Path({FEATURE_COVER_BACK, FEATURE_MEDIA_COL, f}), {Val(f, u"none"), Val(f, u"glossy")},
                                  true);
    caps.AddOptionsCapability(Path({FEATURE_COVER_BACK, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
                              {Val(FEATURE_MEDIA_TYPE, u"stationery"), Val(FEATURE_MEDIA_TYPE, u"stationery2")}, true);
}

TEST_F(CohCapabilities, MediaCollectionsGetTheirEffectiveCounterpartAndCoatingFeatures)
{
    Build(BackCover, {CreateEffectiveCapabilitiesHandler(), CreateCoatingCapabilitiesHandler()});
    const FeatureIdWithContext effective = Path({FEATURE_COVER_BACK, FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL});
    EXPECT_TRUE(caps->IsSupported(Path({FEATURE_COVER_BACK, FEATURE_KDRV_EFFECTIVE_COL}), true, true));
    // Of these four, BackCover lists only size and type; the size option and the size units have
    // to come from elsewhere.
    for (int f : {FEATURE_MEDIA_SIZE, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_KDRV_MEDIA_SIZE_UNITS, FEATURE_MEDIA_TYPE})
        EXPECT_TRUE(caps->IsSupported(Under(effective, {f}), true, true)) << f;
    EXPECT_TRUE(caps->IsSupported(Under(effective, {FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), true, true));
    // Never extended further: no effective collection inside the effective one.
    EXPECT_FALSE(caps->IsSupported(Path({FEATURE_COVER_BACK, FEATURE_KDRV_EFFECTIVE_COL, FEATURE_KDRV_EFFECTIVE_COL}),
                                   true, true));

    const FeatureIdWithContext mc = Path({FEATURE_COVER_BACK, FEATURE_MEDIA_COL});
    // The three values cover the combinations of the two coatings: none on both is uncoated,
    // glossy on one is one-sided, glossy on both is two-sided. They stand in alphabetical order
    // because Options sorts.
    EXPECT_EQ((std::vector<std::string>{"one-sided", "two-sided", "uncoated"}),
              Options(Under(mc, {FEATURE_KDRV_MEDIA_SIDES_COATED})));
    // Both coatings offer none and glossy, yet each name may appear just once here, since Options
    // doesn't remove duplicates.
    EXPECT_EQ((std::vector<std::string>{"glossy", "none"}), Options(Under(mc, {FEATURE_KDRV_MEDIA_COATING})));
}

TEST_F(CohCapabilities, MediaTypeOptionsReachTheEffectiveCollectionWithoutStationery2)
{
    Build(BackCover, {CreateEffectiveCapabilitiesHandler(), CreateEffectiveMediaTypeHandler()});
    const FeatureIdWithContext job = Path({FEATURE_COVER_BACK, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    const FeatureIdWithContext effective =
        Path({FEATURE_COVER_BACK, FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    // The job's list keeps stationery2; only the effective copy has to lose it.
    EXPECT_TRUE(Has(job, "stationery2"));
    EXPECT_TRUE(Has(job, "stationery-recycled"));
    // Finding stationery first gives the next check its meaning, because an empty effective list
    // would also lack stationery2.
    EXPECT_TRUE(Has(effective, "stationery"));
    EXPECT_FALSE(Has(effective, "stationery2"));
}

TEST_F(CohCapabilities, ProfessionalDeliveryUnitRemovesEveryCoatingFeatureAndSingleEngineCapsWidth)
{
    // Declares the installable options and their possible answers, and also plants what the
    // handler should act on: a coating feature under the front cover and a wide range for the
    // media width.
    auto installable = [](ICapabilitiesIntegrator& caps, SourceDataIntegratorInterfaces&) {
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL),
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(
            Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL}),
            std::vector<FeatureId>{Feat(FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL),
                                   Feat(FEATURE_INSTALLABLE_PRODUCTIVITY_PACK_ACTUAL),
                                   Feat(FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL)},
            true);
        const int delivery = FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL, engine = FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL;
        caps.AddOptionsCapability(Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, delivery}),
                                  {Val(delivery, u"professional-mff"), Val(delivery, u"professional-plus-mff")}, true);
        caps.AddOptionsCapability(Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, engine}), {Val(engine, u"single")}, true);
        caps.AddOptionsCapability(Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIDES_COATED}),
                                  {Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"uncoated")}, true);
        // The upper limit of 1200 mm lies well above the 470 mm expected later, so the cut can be
        // seen, while the lower limit of 76.2 mm should stay.
        caps.AddDimensionRangeCapability(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                         Dimension(76.2, Dimension::UNITS_MMS), Dimension(1200.0, Dimension::UNITS_MMS));
    };
    const FeatureIdWithContext unit =
        Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL});
    // The device's answers arrive while the model is built; the manager
    // then lets the handler withdraw.
    device.onCurrent = [&unit](FeatureServices& fs) {
        // Must be assigned before Build, as these answers are delivered during construction. The
        // path is captured by reference, so it has to live at least as long as the calls made in
        // this test.
        fs.GetOptionFeature(unit).SetValue(Val(FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL, u"professional-mff"),
                                           true, false);
        fs.GetOptionFeature(Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL}))
            .SetValue(Val(FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL, u"single"), true, false);
    };
    Build(installable, {CreateInstallableOptionsCapabilityHandler()});
    FeatureServices& fs = model->Fs();
    // Two contexts, the job and the front cover, times four coating features make eight checks.
    for (const FeatureIdWithContext& x : {FeatureIdWithContext(), Path({FEATURE_COVER_FRONT})})
        for (int f : {FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING,
                      FEATURE_KDRV_MEDIA_COATING})
            EXPECT_FALSE(caps->IsSupported(Under(x, {FEATURE_MEDIA_COL, f}), true, true)) << f;
    // Media type survives, which shows that the coating features were taken out one by one and not
    // the collection as a whole.
    EXPECT_TRUE(caps->IsSupported(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), true, true));

    const FeatureIdWithContext x = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    Dimension lower, upper;
    // An assertion that stops the test, because lower and upper mean nothing if no range was
    // found.
    ASSERT_TRUE(caps->GetDimensionRange(x, lower, upper));
    // In thousandths of a millimetre, 76.2 mm is 76200 and remains as declared, while 1200 mm
    // would be 1200000 and has come down to 470000. The cast drops any fraction, so whole
    // thousandths are compared.
    EXPECT_EQ(76200, static_cast<int64_t>(lower.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
    EXPECT_EQ(470000, static_cast<int64_t>(upper.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));

    // Withdrawn: later answers change nothing.
    caps->AddListOfFeaturesSupportedCapability(Path({FEATURE_MEDIA_COL}), Feat(FEATURE_KDRV_MEDIA_SIDES_COATED), true);
    // The coating feature was put back just before, so there is something to remove. This new
    // answer would be the trigger for a handler that still listened.
    fs.GetOptionFeature(unit).SetValue(Val(FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL, u"professional-plus-mff"),
                                       true, false);
    EXPECT_TRUE(caps->IsSupported(Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIDES_COATED}), true, true));
}

TEST_F(CohCapabilities, RequiredSizeOptionGetsAnEffectiveRequirementAndADefault)
{
    auto wrap = [](ICapabilitiesIntegrator& caps, SourceDataIntegratorInterfaces&) {
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(FEATURE_WRAP_COVER_COL), true);
        caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_WRAP_COVER_COL}),
                                                  std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL),
                                                                         Feat(FEATURE_KDRV_EFFECTIVE_COL)},
                                                  true);
        DeviceSource::Members(caps, Path({FEATURE_WRAP_COVER_COL}), false);
        caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_WRAP_COVER_COL, FEATURE_KDRV_EFFECTIVE_COL}),
                                                  Feat(FEATURE_MEDIA_COL), true);
        DeviceSource::Members(caps, Path({FEATURE_WRAP_COVER_COL, FEATURE_KDRV_EFFECTIVE_COL}), false);
        // The same two requirements go to the wrap cover's collection and to the job's own. Media
        // size is not one of them.
        for (const FeatureIdWithContext& x : {Path({FEATURE_WRAP_COVER_COL}), FeatureIdWithContext()})
            caps.AddListOfFeaturesRequiredCapability(Under(x, {FEATURE_MEDIA_COL}),
                                                     std::vector<FeatureId>{Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                                                                            Feat(FEATURE_MEDIA_TYPE)},
                                                     true);
    };
    // No application services are passed, and only the requirements are checked here; the defaults
    // are covered by the next test.
    Build(wrap, {CreateEffectiveColRequiredFeatureCapabilitiesHandler(nullptr)});
    // Media size is expected as required in the effective collections although the lambda asked
    // only for the size option and the media type.
    for (const FeatureIdWithContext& x : {Path({FEATURE_WRAP_COVER_COL}), FeatureIdWithContext()})
        for (int f : {FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_SIZE, FEATURE_MEDIA_TYPE})
            EXPECT_TRUE(caps->IsFeatureRequired(Under(x, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, f}), true)) << f;
}

TEST_F(CohCapabilities, WrapCoverDefaultIsLedgerOrA3)
{
    auto wrap = [](ICapabilitiesIntegrator& caps, SourceDataIntegratorInterfaces&) {
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feat(FEATURE_WRAP_COVER_COL), true);
        caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_WRAP_COVER_COL}), Feat(FEATURE_MEDIA_COL), true);
        DeviceSource::Members(caps, Path({FEATURE_WRAP_COVER_COL}), false);
        caps.AddListOfFeaturesRequiredCapability(Path({FEATURE_WRAP_COVER_COL, FEATURE_MEDIA_COL}),
                                                 Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION), true);
        caps.AddListOfFeaturesRequiredCapability(Path({FEATURE_MEDIA_COL}), Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION), true);
    };
    // Holds a small and a large size for either paper system, so the expected default is on offer
    // whichever one the machine uses. It has to be set before the model is built.
    device.jobSizes = {u"na-letter", u"iso-a4", u"ledger", u"iso-a3"};
    Build(wrap, {});
    // Rebuilt with the handler and the application services of the model.
    model.reset();
    // Repeats what Build does, because the handler below needs the application services pointer
    // that Build's factory ignores.
    device.more = [this, wrap](SourceDataIntegratorInterfaces& integrator) {
        caps = &integrator.GetCapabilitiesIntegrator();
        wrap(*caps, integrator);
    };
    // The handler is created inside the factory, as the pointer it takes is handed over only while
    // the model is being built.
    model = std::make_unique<Model>(device, [](ApplicationFeatureServicesBase* a) {
        return std::vector<std::shared_ptr<DataSource>>{CreateEffectiveColRequiredFeatureCapabilitiesHandler(a)};
    });
    OperatingSystem os;
    // The expected sizes follow the machine's setting: ledger and na-letter with English paper
    // sizes, otherwise iso-a3 and iso-a4.
    const bool english = os.UseEnglishPaperSizes();
    EXPECT_EQ(english ? "ledger" : "iso-a3",
              NameOf(model->Fs().GetOptionFeature(Path({FEATURE_WRAP_COVER_COL, FEATURE_MEDIA_COL,
                                                        FEATURE_KDRV_MEDIA_SIZE_OPTION}))
                         .GetDefaultValue()));
    // The job's own collection gets the small size, so the large default is confined to the wrap
    // cover.
    EXPECT_EQ(english ? "na-letter" : "iso-a4",
              NameOf(model->Fs().GetOptionFeature(Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION})).GetDefaultValue()));
    // The wrap cover's effective collection has to show the same default as the collection it
    // mirrors.
    EXPECT_EQ(english ? "ledger" : "iso-a3",
              NameOf(model->Fs()
                         .GetOptionFeature(Path({FEATURE_WRAP_COVER_COL, FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL,
                                                 FEATURE_KDRV_MEDIA_SIZE_OPTION}))
                         .GetDefaultValue()));
    // The wrap cover's default stays out of the job's effective collection.
    EXPECT_EQ(english ? "na-letter" : "iso-a4",
              NameOf(model->Fs()
                         .GetOptionFeature(Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}))
                         .GetDefaultValue()));
}

TEST_F(CohCapabilities, MediaNameTakesUserValuesWhereMediaDoes)
{
    Build([](ICapabilitiesIntegrator& caps, SourceDataIntegratorInterfaces&) {
        // Only the media itself is declared open to user values, and only under the front cover.
        // The name feature is left for the handler to add.
        caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(Path({FEATURE_COVER_FRONT}), Feat(FEATURE_MEDIA), true);
    },
          {CreateUserDefinableFeaturesChangedHandler()});
    EXPECT_TRUE(caps->IsFeatureUserDefinable(Path({FEATURE_COVER_FRONT}), Feat(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME), true));
    // Nothing here opened the media to user values in this collection, so its name feature must
    // stay closed too.
    EXPECT_FALSE(caps->IsFeatureUserDefinable(Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL}),
                                              Feat(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME), true));
}

}  // namespace
