// The manager with its real feature handlers: a model populated with and
// without a constraint engine keeps the handlers' work (the media
// collections composed and decomposed, the job types), the media handler
// and the condition registries are the ones the model uses, the
// special-pages services exist after population and temporary ones answer
// for the settings the model has, the named-paper services are made once,
// and the application feature services the manager made for itself are
// bound and forgotten again.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/HandlerController.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/handlers/TonerSaverHandler.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/namedpaper/NamedPaperItem.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "toolbox/persist/SimpleFile.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace DataModelIds;

namespace {

// The cast checks nothing, so a mistyped number silently becomes another feature id.
FeatureId Feature(int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

// Keys read from the outermost feature to the innermost, and an empty list gives the root.
// Path({210, 175}) is the media type inside the job's media collection.
FeatureIdWithContext Path(std::initializer_list<int> numbers)
{
    FeatureIdWithContext key;
    for (int n : numbers)
        key.PushFeature(Feature(n));
    return key;
}

// A value carries the feature it belongs to but not the path to it. That is why "iso-a4" is built
// anew for the cover media, the size option and the media-size-name, while one list of media types
// serves two paths.
ValueId Named(int feature, const char16_t* name) { return ValueId(Feature(feature), CKString(name)); }

// 477 is the output's collection and holds a nested 210, so the output's media type is 477/210/175
// where the job's is 210/175.
constexpr int kMediaCol = 210, kMediaType = 175, kWeight = 179, kEffectiveCol = 477, kJobType = 36, kHoldTime = 827;

// The job's and the output's media collections with a few media types, and
// the hold time (so that delayed printing is a job type).
class MediaSource : public DataSource {
public:
    // Works from the root downwards: features are listed under their parent, then the values, then
    // the default that picks one of those values.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // The empty path stands for the root. The hold time is listed without any values; its
        // presence is what the job-type test relies on for "delayed-print".
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{Feature(kMediaCol), Feature(kEffectiveCol), Feature(kHoldTime)}, true);
        // The weight gets no values here and no default. The 219 that the first test reads back
        // comes from splitting a combined type.
        caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}),
                                                  std::vector<FeatureId>{Feature(kMediaType), Feature(kWeight)}, true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol}), Feature(kMediaCol), true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol, kMediaCol}), Feature(kMediaType), true);
        std::vector<ValueId> types;
        for (const char16_t* name : {u"stationery", u"cardstock", u"labels", u"cardstock-heavyweight"})
            types.push_back(Named(kMediaType, name));
        caps.AddOptionsCapability(Path({kMediaCol, kMediaType}), types, false);
        caps.AddOptionsCapability(Path({kEffectiveCol, kMediaCol, kMediaType}), types, false);
        // The front of the list is "stationery", so a freshly populated model starts there and the
        // driver-defaults event has to come back to it. Reordering the names above would change
        // what several tests expect.
        integrator.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetOptionValue(Path({kMediaCol, kMediaType}), types.front(), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Both covers, each with a media choice.
class CoverSource : public DataSource {
public:
    // The cover option itself is declared neither here nor in MediaSource, yet the cover test
    // expects five values for it once the model is populated.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), std::vector<FeatureId>{Feature(FEATURE_COVER_FRONT), Feature(FEATURE_COVER_BACK)},
            true);
        // Both covers offer the same two papers, so a media choice copied from one cover to the
        // other is one the other supports too.
        for (int cover : {FEATURE_COVER_FRONT, FEATURE_COVER_BACK}) {
            caps.AddListOfFeaturesSupportedCapability(Path({cover}), Feature(FEATURE_MEDIA), true);
            caps.AddOptionsCapability(Path({cover, FEATURE_MEDIA}),
                                      std::vector<ValueId>{Named(FEATURE_MEDIA, u"iso-a4"),
                                                           Named(FEATURE_MEDIA, u"na-letter")},
                                      false);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Two-sided printing is restricted on A4-sized paper; the rule is read
// before any source has said which sizes the job's media may have.
class SizeRuleSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feature(FEATURE_SIDES), true);
        caps.AddOptionsCapability(Path({FEATURE_SIDES}),
                                  std::vector<ValueId>{Named(FEATURE_SIDES, u"one-sided"),
                                                       Named(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        // The bounds are in hundredths of a millimetre. A4 is 21000 by 29700 and lies inside both
        // ranges; US Letter is 21590 by 27940 and misses both. The relationship is a restriction:
        // while the "if" part holds, one-sided is the value left for sides.
        const std::string rule =
            "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">"
            "<inter-attribute-relationship relationship-type=\"restriction\"><if>"
            "<attribute attribute-name=\"kdrv-media-size-option\"><context>media-col</context></attribute>"
            "<operation test-value=\"equal-to\"><value syntax=\"media-size-range\">"
            "<x-dimension><lower-bound>20900</lower-bound><upper-bound>21100</upper-bound></x-dimension>"
            "<y-dimension><lower-bound>29600</lower-bound><upper-bound>29800</upper-bound></y-dimension>"
            "</value></operation></if><then><attribute attribute-name=\"sides\"></attribute>"
            "<operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided</value></operation></then>"
            "<relationship-options capability-removal=\"prevent\"/>"
            "</inter-attribute-relationship></inter-attribute-relationships>\n";
        // The buffer is given the string's size, so the terminating null is not part of the
        // document.
        integrator.ImportXmlConstraints(ByteBuffer(reinterpret_cast<const uint8_t*>(rule.data()), rule.size()));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// The job's media sizes, given after the rule was read.
class SizeSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // Adds a child to the job's media collection, which MediaSource has already listed at the
        // root because Populate() puts that source first.
        caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}), Feature(FEATURE_KDRV_MEDIA_SIZE_OPTION), true);
        caps.AddOptionsCapability(Path({kMediaCol, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                                  std::vector<ValueId>{Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"),
                                                       Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter")},
                                  false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// A model that states its default paper size as media-size-name.
class StatedSizeSource : public DataSource {
public:
    // Keeps the pointer and not a copy, so the text must outlive the source; the tests pass string
    // literals or null.
    explicit StatedSizeSource(const char16_t* size) : m_pSize(size) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        // Null means a model that states no size: neither the feature nor a default is integrated,
        // which leaves the choice to the locale.
        if (!m_pSize)
            return;
        constexpr int kMediaSizeName = 732;
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feature(kMediaSizeName), true);
        caps.AddOptionsCapability(Path({kMediaSizeName}),
                                  std::vector<ValueId>{Named(kMediaSizeName, u"iso-a4"),
                                                       Named(kMediaSizeName, u"na-letter")},
                                  false);
        integrator.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetOptionValue(Path({kMediaSizeName}), Named(kMediaSizeName, m_pSize), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    const char16_t* m_pSize;
};

// Runs each test twice, with the parameter telling whether a constraint engine is installed. A
// test sets up what it needs in extra and loader, then calls Populate(), which builds the model
// from them.
class ManagerHandlers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The factory is process-wide and has to be in place before Populate() constructs the
        // model. A null factory gives a model without an engine. The former factory is kept for
        // TearDown().
        previous = SetDataModelConstraintEngineFactory(GetParam() ? &DataModelConstraintEngineMkII::Create : nullptr);
    }
    void TearDown() override
    {
        // The model goes first, while the factory it was built under is still installed; after
        // that the former factory is put back for whatever test runs next.
        model.reset();
        SetDataModelConstraintEngineFactory(previous);
    }
    DataModelManager& Populate(ApplicationFeatureServicesBase* application = nullptr)
    {
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader,
                                                   application, false, false);
        // MediaSource comes first and the extra sources follow in the order the test gave them.
        // The size-rule test depends on that order being kept.
        std::vector<DataSource*> sources{&source};
        sources.insert(sources.end(), extra.begin(), extra.end());
        model->PopulateFromSourceData(sources, true);
        return *model;
    }
    // Reads through the fixture's model, so Populate() must have run. A feature without a value
    // gives the word "unspecified", which makes a failed comparison readable.
    std::string Option(const FeatureIdWithContext& path)
    {
        ValueId value;
        if (!model->GetOptionFeature(path).GetValue(value))
            return "unspecified";
        return value.GetValueName().ToUtf8();
    }

    // Members are destroyed in reverse order, so the model would go before the sources, the loader
    // and the root folder even without the reset in TearDown(). Keep it declared after them.
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    MediaSource source;
    // Raw pointers that the fixture does not own. They are read when Populate() runs, so a source
    // added later has no effect on that model.
    std::vector<DataSource*> extra;
    std::unique_ptr<DataModelManager> model;
    DataModelConstraintEngineFactory previous = nullptr;
};

}  // namespace

// With and without the constraint engine the handlers do their work.
TEST_P(ManagerHandlers, MediaCollectionsFollowEachOtherAndJobTypesAreOffered)
{
    DataModelManager& m = Populate();
    EXPECT_EQ(GetParam(), m.GetConstraintEnginePtr() != nullptr);
    // Zero means that any suspension of notifications during population has been undone; otherwise
    // the edits below would not reach the handlers.
    EXPECT_EQ(0u, m.GetFeatureChangeNotificationDisableCount());
    const FeatureIdWithContext job = Path({kMediaCol, kMediaType});
    const FeatureIdWithContext output = Path({kEffectiveCol, kMediaCol, kMediaType});

    // The job's media type is composed into the output's.
    m.GetOptionFeature(job).SetValue(Named(kMediaType, u"labels"));
    EXPECT_EQ("labels", Option(output));
    // The output's combined type is decomposed into type and weight.
    m.GetOptionFeature(output).SetValue(Named(kMediaType, u"cardstock"));
    // "cardstock" does not stay a job type. It is split into "stationery" with a weight of 219,
    // and composing those two gives "cardstock" for the output again, so the round trip ends where
    // it began.
    EXPECT_EQ("stationery", Option(job));
    int32_t weight = 0;
    EXPECT_TRUE(m.GetIntegerFeature(Path({kMediaCol, kWeight})).GetValue(weight));
    EXPECT_EQ(219, weight);
    EXPECT_EQ("cardstock", Option(output));

    std::vector<ValueId> types;
    // No source declares the job types, so what is read here was added by the model.
    m.GetCapabilitiesRef().GetOptions(Path({kJobType}), types);
    std::vector<std::string> names;
    for (const ValueId& v : types)
        names.push_back(v.GetValueName().ToUtf8());
    // The vectors are compared in order, so the sequence of the job types is fixed as well as
    // their number.
    EXPECT_EQ((std::vector<std::string>{"normal-print", "none", "delayed-print"}), names);
}

TEST_P(ManagerHandlers, TheModelUsesTheHandlersItMade)
{
    DataModelManager& m = Populate();
    // The one media handler is what the feature services answer.
    EXPECT_EQ(&m.GetMediaHandler(), m.GetMediaHandlerRef());
    // The condition registries are the controller's rows 12 to 14.
    HandlerController& controller = m.GetHandlerController();
    // The cast to void* yields the address of the whole object. The row and the registry may be
    // seen through different base classes, whose addresses can differ inside one object, so
    // comparing plain pointers would not do. Moving a handler to another row breaks these lines.
    EXPECT_EQ(dynamic_cast<void*>(controller.GetRow(12)), dynamic_cast<void*>(&m.GetMediaSizeRangeConditionHandler()));
    EXPECT_EQ(dynamic_cast<void*>(controller.GetRow(13)), dynamic_cast<void*>(&m.GetMediaSizeTypeConditionHandler()));
    EXPECT_EQ(dynamic_cast<void*>(controller.GetRow(14)), dynamic_cast<void*>(&m.GetTrayMediaTypeHandler()));
    // The rule builders reach the same registries through the integrator
    // interfaces, in both forms.
    SourceDataIntegratorInterfaces& integrator = m;
    EXPECT_EQ(&m.GetMediaSizeRangeConditionHandler(), &integrator.GetMediaSizeRangeConditionHandler());
    EXPECT_EQ(&m.GetMediaSizeTypeConditionHandler(), &integrator.GetMediaSizeTypeConditionHandler());
    EXPECT_EQ(&m.GetTrayMediaTypeHandler(), &integrator.GetTrayMediaTypeHandler());
    EXPECT_EQ(&m.GetMediaSizeRangeConditionHandler(), &integrator.GetMediaSizeRangeConditionHandlerRef());
    EXPECT_EQ(&m.GetMediaSizeTypeConditionHandler(), &integrator.GetMediaSizeTypeConditionHandlerRef());
    // The stand-in application services were bound to the model.
    auto* application = dynamic_cast<ApplicationFeatureServicesStandIn*>(&m.GetApplicationFeatureServicesRef());
    // The pointer cast gives null for another type instead of throwing, and the assertion stops
    // the test before the next line uses it.
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(&m.GetFeatureServices(), application->GetBoundFeatureServices());
}

TEST_P(ManagerHandlers, SpecialPagesAndNamedPaperServices)
{
    DataModelManager& m = Populate();
    FeatureServices& services = m.GetFeatureServices();
    EXPECT_TRUE(services.ServesSpecialPages());
    SpecialPagesServices& current = services.GetSpecialPagesServices();
    // A second call returns the same object, so callers may compare or keep the reference while
    // the model lives.
    EXPECT_EQ(&current, &services.GetSpecialPagesServices());
    EXPECT_EQ(&m.GetCurrentSettingsRef(), &current.GetSettings());
    // Temporary services over the settings the model has, none for the others.
    const struct {
        SettingsEnum instance;
        // Null marks the instances for which no temporary services may be made.
        Settings* settings;
    } cases[] = {
        {SETTINGS_CURRENT, &m.GetCurrentSettingsRef()},
        {SETTINGS_DEFAULT, &m.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE)},
        {SETTINGS_SUPPLEMENTAL_DEFAULT, &m.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)},
        {SETTINGS_PRINTER_DEFAULT, &m.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER)},
        {SETTINGS_CAPABILITIES, nullptr},
        {SETTINGS_CBRS, nullptr},
    };
    for (const auto& c : cases) {
        // The caller owns the temporary services, and they end with each round of the loop. The
        // settings they work on still belong to the model, which is why the addresses are
        // compared.
        std::unique_ptr<SpecialPagesServices> temporary =
            services.GetTemporarySpecialPagesServicesForSpecificSettings(SettingsInstanceId(c.instance));
        // Compares whether both are present or both absent, so a null result is right for the last
        // two rows and wrong for the others.
        ASSERT_EQ(c.settings != nullptr, temporary != nullptr) << c.instance;
        if (temporary) {
            EXPECT_EQ(c.settings, &temporary->GetSettings()) << c.instance;
        }
        SourceDataIntegratorInterfaces& integrator = m;
        // Despite its name this form answers for the current settings too: the first row expects a
        // result here as well.
        EXPECT_EQ(c.settings != nullptr,
                  integrator.GetTemporarySpecialPagesServicesForDefaultSettings(SettingsInstanceId(c.instance)) !=
                      nullptr);
    }
    NamedPaperServices& papers = services.GetNamedPaperServices();
    EXPECT_EQ(&papers, &services.GetNamedPaperServices());
}

// The model's own special-pages services keep the cover option and the two
// cover collections in step from population on, without a client asking
// for the covers first.
TEST_P(ManagerHandlers, TheCoverOptionAndTheCoversFollowEachOther)
{
    CoverSource covers;
    // Has to happen before Populate(), which is where the extra sources are read.
    extra.push_back(&covers);
    DataModelManager& m = Populate();
    Settings& current = m.GetCurrentSettingsRef();
    const FeatureIdWithContext option = Path({FEATURE_KDRV_COVER_OPTIONS});
    std::vector<ValueId> offered;
    m.GetCapabilitiesRef().GetOptions(option, offered);
    // Stops here if the option is not offered in full, since the steps below set it to values from
    // this list and would fail for an unrelated reason.
    ASSERT_EQ(5u, offered.size());

    m.GetOptionFeature(option).SetValue(Named(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-same"));
    // Looks at the collections themselves and not at the media inside them: choosing an option
    // that needs covers is enough to make both specified.
    EXPECT_TRUE(current.IsSpecified(Path({FEATURE_COVER_FRONT})));
    EXPECT_TRUE(current.IsSpecified(Path({FEATURE_COVER_BACK})));

    // Choosing no covers has to withdraw both collections again, not just leave them unused.
    m.GetOptionFeature(option).SetValue(Named(FEATURE_KDRV_COVER_OPTIONS, u"cover-none"));
    EXPECT_FALSE(current.IsSpecified(Path({FEATURE_COVER_FRONT})));
    EXPECT_FALSE(current.IsSpecified(Path({FEATURE_COVER_BACK})));

    // Editing a cover recomputes the option: both covers specified and
    // different are no longer the same; under "both the same" an edit of
    // one cover is copied onto the other.
    m.GetOptionFeature(option).SetValue(Named(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-same"));
    // The edit goes to the back cover and is read from the front, so the copy runs from the edited
    // cover to the other one. The option keeps its value because the two are equal again.
    m.GetOptionFeature(Path({FEATURE_COVER_BACK, FEATURE_MEDIA})).SetValue(Named(FEATURE_MEDIA, u"na-letter"));
    EXPECT_EQ("na-letter", Option(Path({FEATURE_COVER_FRONT, FEATURE_MEDIA})));
    EXPECT_EQ("cover-both-same", Option(option));
    m.GetOptionFeature(option).SetValue(Named(FEATURE_KDRV_COVER_OPTIONS, u"cover-both-different"));
    // Both covers held "na-letter" from the step before. Under "cover-both-different" the front
    // becomes "iso-a4" and the back must stay as it was.
    m.GetOptionFeature(Path({FEATURE_COVER_FRONT, FEATURE_MEDIA})).SetValue(Named(FEATURE_MEDIA, u"iso-a4"));
    EXPECT_EQ("na-letter", Option(Path({FEATURE_COVER_BACK, FEATURE_MEDIA})));
    // Now both covers hold "iso-a4", and still the option stays "cover-both-different". Equal
    // contents alone do not turn it into "cover-both-same"; the user's choice stands.
    m.GetOptionFeature(Path({FEATURE_COVER_BACK, FEATURE_MEDIA})).SetValue(Named(FEATURE_MEDIA, u"iso-a4"));
    EXPECT_EQ("cover-both-different", Option(option));
    // Clears the front in the settings directly. The option is read only after the next edit of
    // the back cover, which recomputes it: front unspecified and back specified gives
    // "cover-back-only".
    current.SetIsSpecified(Path({FEATURE_COVER_FRONT}), false);
    m.GetOptionFeature(Path({FEATURE_COVER_BACK, FEATURE_MEDIA})).SetValue(Named(FEATURE_MEDIA, u"na-letter"));
    EXPECT_EQ("cover-back-only", Option(option));
}

// An XML rule on a media-size range tests against the sizes the model has
// now, not those it had when the rule was read.
TEST_P(ManagerHandlers, XmlMediaSizeRulesFollowTheModelsSizes)
{
    // Without an engine nothing evaluates the rule, and the dereference of the engine pointer
    // below would be invalid.
    if (!GetParam())
        GTEST_SKIP() << "no constraint engine";
    SizeRuleSource rules;
    SizeSource sizes;
    // The rule must come before the sizes. Swapped, the sizes would be known when the rule is read
    // and the case under test would be gone.
    extra = {&rules, &sizes};
    DataModelManager& m = Populate();
    // A rule that failed to import would also leave two-sided printing enabled, and the
    // EXPECT_FALSE below would then pass for the wrong reason. The reference cast throws if the
    // engine is of another type.
    ASSERT_EQ(0u, dynamic_cast<DataModelConstraintEngineMkII&>(*m.GetConstraintEnginePtr()).GetNumberOfFailedImports());
    EXPECT_GE(m.GetMediaSizeRangeConditionHandler().GetNumberOfEntries(), 1u);
    const FeatureIdWithContext sides = Path({FEATURE_SIDES});
    // Asks about one value, so its state is the first in the answer. An empty answer counts as not
    // disabled. The two strings are filled by the call and not looked at.
    auto twoSidedDisabled = [&] {
        std::vector<ValueId> values{Named(FEATURE_SIDES, u"two-sided-long-edge")};
        std::vector<InterpretedState> states;
        CKString info, cbr;
        m.GetStateInfoManagerPtr()->GetValueInterpretedStates(sides, values, states, true, info, cbr);
        return !states.empty() && states.front().IsDisabled();
    };
    const FeatureIdWithContext size = Path({kMediaCol, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    // The device now offers A4 too.
    m.GetCapabilitiesIntegrator().AddOptionsCapability(
        size, std::vector<ValueId>{Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4")}, true);
    // A4 lies within both ranges of the rule, so the two-sided value is expected to be disabled at
    // once, with no further call in between.
    m.GetOptionFeature(size).SetValue(Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"));
    EXPECT_TRUE(twoSidedDisabled());
    m.GetOptionFeature(size).SetValue(Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter"));
    EXPECT_FALSE(twoSidedDisabled());
    // Going back to A4 shows that the rule is evaluated again on each change and is not switched
    // off for good once it has stopped applying.
    m.GetOptionFeature(size).SetValue(Named(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"));
    EXPECT_TRUE(twoSidedDisabled());
}

// One model, one default size: the size the model states wins over the
// user's locale in the application's media; a model that states none takes
// the locale's.
TEST_P(ManagerHandlers, TheStatedDefaultSizeWinsOverTheLocale)
{
    const struct {
        // The first two rows pair a stated size with a locale that prefers the other one, so the
        // expected value can come from the model alone. The last two state nothing and show what
        // each locale gives.
        const char16_t* stated;
        const char* locale;
        const char* expected;
    } cases[] = {
        {u"iso-a4", "en_US.UTF-8", "iso-a4"},
        {u"na-letter", "de_DE.UTF-8", "na-letter"},
        {nullptr, "en_US.UTF-8", "na-letter"},
        {nullptr, "de_DE.UTF-8", "iso-a4"},
    };
    for (const auto& c : cases) {
        // Must be set before Populate(), since the default size is settled while the model is
        // populated. The former value returns at the end of each round.
        plat::ScopedEnvironmentVariable locale("LC_ALL", c.locale);
        StatedSizeSource stated(c.stated);
        // Assigns instead of appending, because the source of the round before is already
        // destroyed and its pointer must not be passed on.
        extra = {&stated};
        DataModelManager& m = Populate();
        // The application's size in the model's defaults (what its devmode
        // and capability document carry).
        ValueId size;
        m.GetDefaultSettingsRef()
            .GetSettings(DEFAULT_SETTINGS_ACTIVE)
            .GetOptionValue(Path({478, kMediaCol, FEATURE_KDRV_MEDIA_SIZE_OPTION}), size);
        EXPECT_EQ(c.expected, size.GetValueName().ToUtf8()) << c.locale;
        // Drops the model while this round's source and locale are still in place, and before the
        // next round builds another.
        model.reset();
    }
}

TEST_P(ManagerHandlers, TheHandlersSeeTheProductData)
{
    const CKString folder(u"C:\\ProgramData\\maps");
    // The same folder in the two forms needed here: the host's path for writing the file, the
    // Windows path for the product data.
    const std::string linux = productdata_test::Linux(folder);
    plat::EnsureDirectory(linux, 0755);
    const struct {
        const char* language;
        bool halftoning;
    } cases[] = {{"pcl5", true}, {"pcl6", false}};
    for (const auto& c : cases) {
        // Each round overwrites the same file and changes just the language. The halftoning line
        // is the same in both, so the differing answers, true for "pcl5" and false for "pcl6",
        // follow from the language.
        productdata_test::WriteFile(linux + "/test.map", std::string("Model: M\nPRINTERLANG: ") + c.language +
                                                             "\nCUSTOMHALFTONING: monochrome\n");
        // These tables belong to the process and not to the ProductData object, so the second
        // round could otherwise still meet the "pcl5" entry of the first.
        ProductData::ResetProcessTablesForTests();
        ProductData product;
        product.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
        // The mappings have to be read before the model can be looked up by name: "M" matches the
        // "Model: M" line of the file just written.
        ASSERT_TRUE(product.UpdateRegistryMappings(folder, false));
        ASSERT_TRUE(product.Initialize(nullptr, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
        // Set before Populate(), because the handlers are made during it and take the product data
        // by way of the loader.
        loader.SetProductDataPointer(&product);
        DataModelManager& m = Populate();
        EXPECT_EQ(&product, m.GetApplicationFeatureServicesRef().GetProductData()) << c.language;
        // Row 25 is a fixed position, so inserting a handler before it gives another type here and
        // the assertion below fails.
        auto* toner = dynamic_cast<TonerSaverHandler*>(m.GetHandlerController().GetRow(25));
        ASSERT_NE(nullptr, toner);
        EXPECT_EQ(c.halftoning, toner->SupportsHalftoning()) << c.language;
        // The product is local to the round. The model and the loader's pointer have to let go of
        // it before it is destroyed.
        model.reset();
        loader.SetProductDataPointer(nullptr);
    }
}

TEST_P(ManagerHandlers, TheCreatorsApplicationServicesAreUsedAndForgotten)
{
    // Declared outside the block because it has to outlive the model: the last two checks read it
    // after the model is gone.
    ApplicationFeatureServicesStandIn application(&loader);
    {
        DataModelManager& m = Populate(&application);
        EXPECT_EQ(&application, &m.GetApplicationFeatureServicesRef());
        EXPECT_EQ(&m.GetFeatureServices(), application.GetBoundFeatureServices());
        // The reference above is dangling from here on, and the block ends so that it cannot be
        // used by mistake.
        model.reset();
    }
    // Both bindings point into the model, so they must be null once it is destroyed or the
    // application would keep dangling pointers.
    EXPECT_EQ(nullptr, application.GetBoundFeatureServices());
    EXPECT_EQ(nullptr, application.GetBoundDataModelFeatureServices());
}

// "All back to the driver defaults" restores the defaults through the
// handlers (the output's media type follows the job's again) and ends with
// notifications flowing.
TEST_P(ManagerHandlers, DriverDefaultsComeBackThroughTheHandlers)
{
    DataModelManager& m = Populate();
    // "labels" differs from the default, so the return to "stationery" can be seen both in the job
    // and in the output.
    m.GetOptionFeature(Path({kMediaCol, kMediaType})).SetValue(Named(kMediaType, u"labels"));
    ASSERT_EQ("labels", Option(Path({kEffectiveCol, kMediaCol, kMediaType})));
    // The event is handled before the call returns, as the values are read straight afterwards.
    m.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
    EXPECT_EQ("stationery", Option(Path({kMediaCol, kMediaType})));
    EXPECT_EQ("stationery", Option(Path({kEffectiveCol, kMediaCol, kMediaType})));
    // Restoring must leave no suspension behind, or later edits would no longer reach the
    // handlers.
    EXPECT_EQ(0u, m.GetFeatureChangeNotificationDisableCount());
}

// Covers the test defined further down as well: GoogleTest expands the parameters when the program
// starts, not at this line. The suffixes must differ from each other and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Engine, ManagerHandlers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithEngine") : std::string("WithoutEngine");
                         });

// The model's named papers are stored as capability documents: a user's
// paper saved by one model is read back by the next.
TEST_P(ManagerHandlers, NamedPaperStockFilesAreCapabilityDocumentsThatTheNextModelReads)
{
    // The key of one paper in the list: the list's context followed by the paper's position,
    // counted from 0.
    const auto entry = [](uint32_t index) {
        FeatureIdWithContext key = NamedPaperItem::GetListContext(true);
        key.PushListOfValuesItemId(ListOfValuesItemId(index));
        return key;
    };
    // Goes on from the paper's key to the place of its name, media-key inside media-col. "bond" is
    // written there and later comes back from GetName().
    const auto name = [&entry](uint32_t index) {
        FeatureIdWithContext key = entry(index);
        key.PushFeature(FeatureId(FEATURE_MEDIA_COL));
        key.PushFeature(FeatureId(FEATURE_MEDIA_KEY));
        return key;
    };
    // The active list is a current setting of one model, so it has to be chosen again for the
    // second model.
    const auto useUserList = [](DataModelManager& m) {
        FeatureIdWithContext active;
        active.PushFeature(FeatureId(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST));
        m.GetCurrentSettingsRef().SetOptionValue(
            active, ValueId(FeatureId(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST), CKString(u"named-paper-user")), true);
    };
    // A device that takes media by name.
    class NamedMedia : public DataSource {
    public:
        void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
        {
            integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA)}, true);
        }
        void UpdateCurrentSettings(FeatureServices&) override {}
    } namedMedia;
    extra.push_back(&namedMedia);
    DataModelManager& m = Populate();
    useUserList(m);
    NamedPaperServices& papers = m.GetNamedPaperServices();
    papers.GetNamedPaperItemList();
    // The paper's name must be in the current settings first, because the item made next is built
    // from what they hold under entry(0).
    m.GetCurrentSettingsRef().SetOptionValue(
        name(0), ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_KEY), CKString(u"bond")), true);
    // Ownership of the item passes to the services.
    papers.AddNamedPaper(std::make_unique<NamedPaperItem>(m.GetCurrentSettingsRef(), entry(0)));
    ASSERT_TRUE(papers.HaveUserPapersChanged());
    ASSERT_FALSE(papers.GetUserStocksPath().IsEmpty());
    // Adding a paper marks the user's list as changed and exporting it clears the mark, so the
    // checks on both sides show that the export took place.
    papers.ExportUserPaperChanges();
    ASSERT_FALSE(papers.HaveUserPapersChanged());
    ByteBuffer stored;
    // Reads the file itself and not the services, so the text checked below is what was really
    // stored.
    ASSERT_GT(SimpleFile(papers.GetUserStocksPath()).ReadTheFile(stored), 0u);
    const std::string text(reinterpret_cast<const char*>(stored.data()), stored.size());
    // rfind with position 0 matches at the very start or not at all, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("<kcap"), std::string::npos);
    EXPECT_NE(text.find("bond"), std::string::npos);

    // With the first model gone, the second can know the paper only from the file. Both find it
    // because they share the fixture's root folder.
    model.reset();
    DataModelManager& next = Populate();
    useUserList(next);
    const NamedPaperItemList& list = next.GetNamedPaperServices().GetNamedPaperItemList();
    // Exactly one: the paper must be neither lost nor read twice.
    ASSERT_EQ(list.GetItems().size(), 1u);
    EXPECT_EQ(list.GetItems().front()->GetName().GetDisplayString().ToUtf8(), "bond");
}
