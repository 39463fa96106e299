// Page size, scale and job-level size handlers on a real model, and the
// registrations of every media coherence handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ClearMediaNameIfMediaColAttributeChangedHandler.h"
#include "modellib/datamodel/handlers/CoatingCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/CustomSizeDimensionsDefaultHandler.h"
#include "modellib/datamodel/handlers/EffectiveCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveColRequiredFeatureCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveMediaTypeHandler.h"
#include "modellib/datamodel/handlers/InstallableOptionsCapabilityHandler.h"
#include "modellib/datamodel/handlers/JobLevelMediaSizeHandler.h"
#include "modellib/datamodel/handlers/KpifImportedMediaColHandler.h"
#include "modellib/datamodel/handlers/MediaCoatingChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/ProcessPageSizeChangeHandler.h"
#include "modellib/datamodel/handlers/UpdateScaleValueHandler.h"
#include "modellib/datamodel/handlers/UserDefinableFeaturesChangedHandler.h"
#include "test_coh_model.h"

using namespace coh_test;

namespace {

// Writes a setting path as feature numbers joined by slashes: entries 210 and 168 give 210/168. A
// path without entries gives root, so it stays visible in a recorded line.
std::string PathText(const SettingIdWithContext& setting)
{
    std::string out;
    for (uint32_t i = 0; i < setting.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (!out.empty())
            out += "/";
        // The cast to FeatureId holds only for entries of that kind, so the type is checked first
        // and other entries become a question mark.
        out += entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID
                   ? std::to_string(static_cast<const FeatureId&>(entry).GetFeatureEnum())
                   : "?";
    }
    return out.empty() ? "root" : out;
}

// Records registrations as "instance change priority path" ("event" for events).
class RecordingObservers : public DataModelObserverInterfaces {
public:
    // Both lists keep the order of the calls, and the tests compare them as whole vectors, so the
    // order in which a handler registers is part of what is checked.
    std::vector<std::string> registered, withdrawn;
    // Event registrations have no instance and no path, so the line is just the word, the event
    // and the priority, as in event 21122 26023.
    void RegisterObserver(IObserver&, const EventId& event, unsigned priority) override
    {
        registered.push_back("event " + std::to_string(event.GetEventEnum()) + " " + std::to_string(priority));
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          const FeatureChangeId& change, unsigned priority) override
    {
        registered.push_back(Text(instance, std::to_string(change.GetFeatureChangeEnum()), priority, setting));
    }
    // This overload names no kind of change, which the line shows as any; it keeps such a
    // registration distinct from one for a numbered change.
    void RegisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                          unsigned priority) override
    {
        registered.push_back(Text(instance, "any", priority, setting));
    }
    // The three withdrawal overloads write the same text as their registering counterparts, so a
    // matching pair gives equal lines in the two lists.
    void UnregisterObserver(IObserver&, const EventId& event, unsigned priority) override
    {
        withdrawn.push_back("event " + std::to_string(event.GetEventEnum()) + " " + std::to_string(priority));
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                            const FeatureChangeId& change, unsigned priority) override
    {
        withdrawn.push_back(Text(instance, std::to_string(change.GetFeatureChangeEnum()), priority, setting));
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& instance, const SettingIdWithContext& setting,
                            unsigned priority) override
    {
        withdrawn.push_back(Text(instance, "any", priority, setting));
    }
    // The remaining members do nothing. A handler that calls them leaves no trace in the two
    // lists, so the tests below say nothing about upgrade observers or mass sets.
    void ProcessEvent(const EventNotification&) override {}
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override {}
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override
    {
    }
    void RegisterForUpgradeEvent(IObserver&, unsigned) override {}
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override {}
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}

private:
    // Joins the parts in the order of the expected lines: 23002 22003 26007 1/210 is instance
    // 23002, change 22003, priority 26007 and path 1/210.
    static std::string Text(const SettingsInstanceId& instance, const std::string& change, unsigned priority,
                            const SettingIdWithContext& setting)
    {
        return std::to_string(instance.GetSettingsEnum()) + " " + change + " " + std::to_string(priority) + " " +
               PathText(setting);
    }
};

// One handler with the lines it must produce, in order. The name goes only into failure messages.
struct RegistrationCase {
    const char* name;
    std::shared_ptr<DataSource> handler;
    // What is registered for integration, what is registered for current settings, and what is
    // withdrawn from current settings. Withdrawals from integration have no list, as the test
    // expects none from any handler.
    std::vector<std::string> atIntegration, atCurrent, withdrawnAtEnd;
};

// Pins the exact instance, change, priority, path and order of each registration. No model is
// built, and the handlers that take services get null, so registering and withdrawing must work
// without services.
TEST(CohRegistrations, EveryHandlerRegistersExactlyAsGiven)
{
    // Only the job level handler registers in both phases, and only the installable handler
    // withdraws what it registered; a changed priority or path in a handler has to be matched
    // here.
    const std::vector<RegistrationCase> cases = {
        {"media name", CreateMediaNameChangedSettingsHandler(), {},
         {"23002 22003 26007 1/210", "23002 22003 26007 1/162", "23002 22003 26007 1/210/163",
          "23002 22003 26007 1/572", "23002 22003 26007 1/573"},
         {}},
        {"coating", CreateMediaCoatingChangedSettingsHandler(), {},
         {"23002 22003 26007 1/210/443", "23002 22003 26007 1/210/444", "23002 22003 26007 1/210/180",
          "23002 22003 26007 1/210/181"},
         {}},
        {"clear name", CreateClearMediaNameIfMediaColAttributeChangedHandler(), {"23004 22007 26002 210/175"}, {}, {}},
        {"imported ticket", CreateKpifImportedMediaColHandler(), {}, {"event 21122 26023", "event 21123 26023"}, {}},
        {"page size", CreateProcessPageSizeChangeHandler(nullptr), {},
         {"23002 22003 26007 1/210/164", "23002 22003 26007 1/210/164/172", "23002 22003 26007 1/210/164/173",
          "23002 22003 26007 1/210/168"},
         {}},
        {"scale", CreateUpdateScaleValueHandler(nullptr), {}, {"23002 22003 26007 1/219", "23002 22003 26007 1/210/168"},
         {}},
        {"custom units", CreateCustomSizeDimensionsDefaultHandler(nullptr), {}, {"23002 22003 26007 210/238"}, {}},
        {"job level", CreateJobLevelMediaSizeHandler(), {"23002 22003 26019 478/210/168"},
         {"23002 22003 26007 1/210/168", "event 21154 26023"}, {}},
        {"installable", CreateInstallableOptionsCapabilityHandler(), {},
         {"23002 any 26007 926/458", "23002 any 26002 926/263", "23002 any 26002 926/494", "23002 any 26002 926/492"},
         {"23002 any 26007 926/458", "23002 any 26002 926/263", "23002 any 26002 926/494", "23002 any 26002 926/492"}},
        {"required", CreateEffectiveColRequiredFeatureCapabilitiesHandler(nullptr),
         {"23004 22008 26002 1/210/168", "23004 22008 26002 1/210/175"}, {}, {}},
        {"coating caps", CreateCoatingCapabilitiesHandler(), {"23004 22007 26002 1/210"}, {}, {}},
        {"effective caps", CreateEffectiveCapabilitiesHandler(),
         {"23004 22007 26002 1/210", "23004 22007 26002 1/168", "23004 22007 26002 1/175"}, {}, {}},
        {"effective type", CreateEffectiveMediaTypeHandler(),
         {"23004 22007 26002 1/210", "23004 22007 26002 1/175", "23003 22003 26003 1/210/175",
          "23004 22003 26003 1/210/175"},
         {}, {}},
        {"user definable", CreateUserDefinableFeaturesChangedHandler(), {"23004 22012 26002 1"}, {}, {}},
    };
    for (const RegistrationCase& c : cases) {
        // Fresh recorders for each case and each phase, so that a line can't be credited to
        // another handler or to the wrong phase.
        RecordingObservers integration, current;
        c.handler->RegisterForIntegrateSourceDataChanges(integration);
        c.handler->UnregisterForIntegrateSourceDataChanges(integration);
        c.handler->RegisterForCurrentSettingsChanges(current);
        c.handler->UnregisterForCurrentSettingsChanges(current);
        EXPECT_EQ(c.atIntegration, integration.registered) << c.name;
        EXPECT_TRUE(integration.withdrawn.empty()) << c.name;
        EXPECT_EQ(c.atCurrent, current.registered) << c.name;
        EXPECT_EQ(c.withdrawnAtEnd, current.withdrawn) << c.name;
    }
}

// The scale is the effective size as a percentage of the application size, taken from the side
// with the smaller ratio so that the page fits both ways. For A4 on Letter, 210000/215900 gives
// about 97 and 297000/279400 about 106, so 97 is expected.
TEST(CohRegistrations, ScaleOfTheEffectiveOnTheApplicationSize)
{
    struct Case {
        // Effective width and length, then application width and length, in thousandths of a
        // millimeter, then the expected percentage. Swapping the two pairs turns the 97 of the
        // first row into the 94 of the second.
        int32_t ew, el, aw, al, scale;
    } const cases[] = {
        {210000, 297000, 215900, 279400, 97},  // A4 on Letter: min(97, 106)
        {215900, 279400, 210000, 297000, 94},  // Letter on A4: min(103, 94)
        {210000, 297000, 210000, 297000, 100},
        {210000, 297000, 0, 279400, 100},      // a zero application size leaves 100
        {210000, 297000, 215900, 0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scale, UpdateScaleValueHandler::ScaleFor(c.ew, c.el, c.aw, c.al)) << c.ew << " " << c.aw;
}

// The stand-in with two matches for any dimensions, and a record of the
// best-match question.
class TwoMatches : public ApplicationFeatureServicesStandIn {
public:
    using ApplicationFeatureServicesStandIn::ApplicationFeatureServicesStandIn;
    // Off by default, so that building the model and the first steps of a test use the ordinary
    // lookup; a test switches it on when it needs an ambiguous answer.
    bool twoMatches = false;
    // Lets a test tell a size found by name or dimensions from one the handler had to ask for,
    // even when both come out as the same size.
    int bestMatchQuestions = 0;
    // With twoMatches on, the dimensions are ignored and the answer is Letter, then A4. The order
    // matters, because ChoosePageSize below picks the second entry.
    std::vector<PageSize> GetPageSizesByDimensions(const Dimension& width, const Dimension& length, bool onlySupported,
                                                   bool addCustomWhenNone) override
    {
        if (!twoMatches)
            return ApplicationFeatureServicesStandIn::GetPageSizesByDimensions(width, length, onlySupported,
                                                                               addCustomWhenNone);
        return {GetPageSizeForValue(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter")),
                GetPageSizeForValue(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"))};
    }
    // Counts the question and answers with the second candidate, so a handler that simply took the
    // first match would end on Letter instead of A4. With fewer than two candidates it returns a
    // page size without an entry from the dictionary.
    PageSize ChoosePageSize(const Dimension&, const Dimension&, const ValueId&, bool,
                            std::vector<PageSize>* candidates) override
    {
        ++bestMatchQuestions;
        return candidates && candidates->size() > 1 ? (*candidates)[1] : PageSize();
    }
};

// One model with the page size handler as its only handler, running on the TwoMatches services.
// Whatever links size option and dimensions in these tests therefore comes from that handler.
class CohPageSize : public ::testing::Test {
protected:
    CohPageSize()
    {
        auto services = std::make_unique<TwoMatches>(nullptr);
        // Taken before the services are moved into the Model, which owns them from then on. The
        // pointer is good for as long as that model lives.
        application = services.get();
        model = std::make_unique<Model>(
            device,
            [](ApplicationFeatureServicesBase* a) {
                return std::vector<std::shared_ptr<DataSource>>{CreateProcessPageSizeChangeHandler(a)};
            },
            std::move(services));
    }
    // Writes both sides in one mass set, so that they count as one change. Written singly, a step
    // from Letter to A4 would pass through 210 by 279.4 mm, which is neither size.
    void SetDims(double x, double y)
    {
        FeatureServices& fs = model->Fs();
        fs.BeginMassSet();
        fs.GetDimensionFeature(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}))
            .SetValue(Dimension(x, Dimension::UNITS_MMS));
        fs.GetDimensionFeature(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}))
            .SetValue(Dimension(y, Dimension::UNITS_MMS));
        // Marks the enclosing size as specified as well, since an earlier step may have cleared it
        // along with its dimensions.
        fs.GetListOfFeatures(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE})).SetIsSpecified(true, false);
        fs.EndMassSet();
    }
    // Reads a side of the job's media size as whole thousandths of a millimeter, so 215.9 mm
    // compares as 215900. It doesn't report whether the size is specified; the tests ask Specified
    // for that.
    int64_t Dim(int feature)
    {
        Dimension d;
        model->Fs().GetDimensionFeature(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, feature})).GetValue(d);
        return static_cast<int64_t>(d.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999));
    }

    plat::ScopedKovraRoot root;
    // Declared before the model, so it outlives the model that was populated from it.
    DeviceSource device;
    TwoMatches* application = nullptr;
    std::unique_ptr<Model> model;
    const FeatureIdWithContext option = Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    const FeatureIdWithContext size = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
};

// Walks through one model in which each step starts from the state the last one left. The order
// matters: clearing the option, for example, shows something only because dimensions were
// specified before.
TEST_F(CohPageSize, SizeOptionAndDimensionsFollowEachOther)
{
    model->Set(option, u"na-letter");
    EXPECT_EQ(215900, Dim(FEATURE_X_DIMENSION));
    EXPECT_EQ(279400, Dim(FEATURE_Y_DIMENSION));
    EXPECT_TRUE(model->Specified(size));

    // The other direction: only the dimensions are written, and the handler finds the option that
    // names 210 by 297 mm.
    SetDims(210.0, 297.0);
    EXPECT_EQ("iso-a4", model->Option(option));

    // The size option cleared: the dimensions it named go with it, and the
    // next size option brings its own again.
    model->Fs().GetOptionFeature(option).SetIsSpecified(false, false);
    EXPECT_FALSE(model->Specified(size));
    model->Set(option, u"iso-a4");
    EXPECT_TRUE(model->Specified(size));
    EXPECT_EQ(210000, Dim(FEATURE_X_DIMENSION));

    // Dimensions of no listed size: the dictionary's answer for them (a
    // new custom size of those dimensions) is taken.
    SetDims(123.0, 234.0);
    // The name of the custom size is left open; the test asks only that the old A4 option is gone
    // and that the dimensions stay as written.
    EXPECT_NE("iso-a4", model->Option(option));
    EXPECT_EQ(123000, Dim(FEATURE_X_DIMENSION));
    EXPECT_EQ(234000, Dim(FEATURE_Y_DIMENSION));

    // Mixed sizes: the dimensions go, nothing else changes.
    SetDims(210.0, 297.0);
    // A4 dimensions were written just before, so the missing size afterwards is the work of the
    // mixed option and not left over from an earlier step.
    model->Set(option, u"Mixed_Sizes");
    EXPECT_EQ("Mixed_Sizes", model->Option(option));
    EXPECT_FALSE(model->Specified(size));
}

// Shows the order in which an ambiguous lookup is settled: the present option if it is among the
// matches, then the match with exactly these dimensions, then the services' choice.
TEST_F(CohPageSize, TwoDictionaryMatchesKeepTheOptionElseTheExactElseTheBest)
{
    model->Set(option, u"na-letter");
    // Switched on after Letter is set, so the starting option and its dimensions come from the
    // ordinary lookup.
    application->twoMatches = true;
    // The size option names one of the two.
    SetDims(210.0, 297.0);
    // The dimensions written are those of A4, yet Letter stays, because it is one of the two
    // matches and the present option comes before the dimensions.
    EXPECT_EQ("na-letter", model->Option(option));
    EXPECT_EQ(0, application->bestMatchQuestions);

    // The size option names neither: the exact match.
    model->Fs().GetOptionFeature(option).SetIsSpecified(false, false);
    // With the option cleared, 210 by 297 mm equals the second match exactly. A4 is therefore
    // found without a best-match question, and the count stays at zero.
    SetDims(210.0, 297.0);
    EXPECT_EQ("iso-a4", model->Option(option));
    EXPECT_EQ(0, application->bestMatchQuestions);

    // Neither names nor dimensions decide: the best match for the media type.
    model->Fs().GetOptionFeature(option).SetIsSpecified(false, false);
    // 200 by 280 mm equals neither 215.9 by 279.4 nor 210 by 297, and the option was cleared
    // again, so the services are asked once and their second candidate, A4, is taken.
    SetDims(200.0, 280.0);
    EXPECT_EQ(1, application->bestMatchQuestions);
    EXPECT_EQ("iso-a4", model->Option(option));
}

// A handler that comes to serve a second model works on that model's
// settings: the handles it made for the first model's collections go with
// that model's services.
TEST_F(CohPageSize, AHandlerGivenAnotherModelsServicesWorksOnThatModel)
{
    model->Set(option, u"na-letter");
    ASSERT_EQ(215900, Dim(FEATURE_X_DIMENSION));
    // A shared reference to the very handler the first model still uses, so both models hold it at
    // once.
    const std::shared_ptr<DataSource> handler = model->handlers.front();
    DeviceSource otherDevice;
    // The services offered for the second model are ignored here. The handler was created with the
    // first model's services and must reach the second model's settings through what that model
    // hands it later.
    Model second(otherDevice, [&handler](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{handler};
    });
    second.Set(option, u"iso-a4");
    Dimension x, y;
    EXPECT_TRUE(second.Specified(size));
    second.Fs().GetDimensionFeature(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION})).GetValue(x);
    second.Fs().GetDimensionFeature(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION})).GetValue(y);
    EXPECT_EQ(210000, static_cast<int64_t>(x.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
    EXPECT_EQ(297000, static_cast<int64_t>(y.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
    // The first model must keep its Letter option and width. A handler still holding handles from
    // there would have written A4 into it.
    EXPECT_EQ("na-letter", model->Option(option));
    EXPECT_EQ(215900, Dim(FEATURE_X_DIMENSION));
}

// A5 is not among the device's sizes. Choosing it must bring its dimensions, enter it in the size
// dictionary and extend the option list of the feature.
TEST_F(CohPageSize, SizeFirstChosenBecomesATransientListedOption)
{
    const ValueId a5 = Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a5");
    model->Fs().GetOptionFeature(option).SetValue(a5, true, false);
    std::vector<ValueId> options;
    model->model->GetFeatureServices();
    application->GetCapabilitiesIntegrator();
    const PageSize entry = application->GetPageSizeForValue(a5);
    // Asserted before the type is read, since a page size without a dictionary entry has no type
    // worth comparing.
    ASSERT_TRUE(entry.HasEntry());
    EXPECT_EQ(PAGE_SIZE_TYPE_TRANSIENT, entry.GetType());
    // The 148 mm width of A5 shows that a size the device never listed still brings its
    // dimensions.
    EXPECT_EQ(148000, Dim(FEATURE_X_DIMENSION));
    const std::unique_ptr<OptionCapability> capability = model->Fs().GetOptionFeature(option).GetOptionCapabilities();
    ASSERT_TRUE(capability);
    EXPECT_TRUE(capability->ValueIsSupported(a5));
    // A listed size must still be supported, so the new option is added to the device's list and
    // doesn't replace it.
    EXPECT_TRUE(capability->ValueIsSupported(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter")));
}

// Holds only the device. Each test builds its own model, as the handler under test differs and
// some tests need two models or a new one for each case.
class CohJobLevel : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
    DeviceSource device;
};

// The size options of the effective, application and job media collections. The three paths differ
// only in the enclosing collection, and the job's has none.
const FeatureIdWithContext kEff = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
const FeatureIdWithContext kApp = Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
const FeatureIdWithContext kJob = Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
const FeatureIdWithContext kFit = Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE});
const FeatureIdWithContext kScale = Path({FEATURE_KDRV_SCALING_FIT_TO});

// The same two sizes are set before and after auto-scale is chosen, so the unspecified scale at
// first shows that the fit setting, not the sizes, decides whether the scale is written.
TEST_F(CohJobLevel, AutoScaleWritesTheScaleOfEffectiveOnApplication)
{
    Model m(device, [](ApplicationFeatureServicesBase* a) {
        return std::vector<std::shared_ptr<DataSource>>{CreateUpdateScaleValueHandler(a)};
    });
    FeatureServices& fs = m.Fs();
    // Not auto-scale: never written.
    m.Set(kApp, u"na-letter");
    m.Set(kEff, u"iso-a4");
    EXPECT_FALSE(fs.GetIntegerFeature(kScale).IsSpecified());

    // Choosing auto-scale is enough to work out the scale from sizes already in place: A4 on
    // Letter gives the smaller of about 97 and 106.
    m.Set(kFit, u"auto-scale");
    int32_t scale = 0;
    EXPECT_TRUE(fs.GetIntegerFeature(kScale).GetValue(scale));
    EXPECT_EQ(97, scale);

    // Mixed sizes leave it.
    m.Set(kEff, u"Mixed_Sizes");
    fs.GetIntegerFeature(kScale).GetValue(scale);
    EXPECT_EQ(97, scale);
}

// One model is taken through the rules in turn. The application stays at Letter until the last
// step, and that decides whether a new effective size counts as equal or different.
TEST_F(CohJobLevel, EffectiveJobAndApplicationSizesStayConsistent)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateJobLevelMediaSizeHandler()};
    });
    FeatureServices& fs = m.Fs();
    // A new application size becomes the effective size (delayed delivery).
    m.Set(kApp, u"na-letter");
    EXPECT_EQ("na-letter", m.Option(kEff));
    EXPECT_EQ("na-letter", m.Option(Path({FEATURE_KDRV_LAST_UI_APP_MEDIA_SIZE_OPTION})));

    // The effective size differs: the job's size option follows it.
    m.Set(kEff, u"iso-a4");
    EXPECT_EQ("iso-a4", m.Option(kJob));
    // Equal again without auto-scale: the job's option goes, honour is off.
    m.Set(kEff, u"na-letter");
    EXPECT_FALSE(fs.GetOptionFeature(kJob).IsSpecified());
    EXPECT_EQ("honor-last-output-size-false", m.Option(Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE})));

    // A job size option chosen becomes the effective size.
    m.Set(kJob, u"iso-a4");
    EXPECT_EQ("iso-a4", m.Option(kEff));

    // Mixed effective sizes make the application mixed too.
    m.Set(kEff, u"Mixed_Sizes");
    EXPECT_EQ("Mixed_Sizes", m.Option(kApp));
}

// Equal effective and application sizes without auto-scale: the job's size
// option goes unless the client defaults offer a media size; different sizes
// keep it whatever the client defaults offer.
TEST_F(CohJobLevel, ClientDefaultMediaSizeKeepsTheJobSizeOfEqualSizes)
{
    struct Case {
        const char* name;
        bool clientDefaultSize;
        const char16_t* eff;
        const char* job;
    };
    const std::vector<Case> cases = {
        {"equal, no client default size", false, u"na-letter", "unspecified"},
        {"equal, client default size", true, u"na-letter", "na-letter"},
        {"different, no client default size", false, u"iso-a4", "iso-a4"},
        {"different, client default size", true, u"iso-a4", "iso-a4"},
    };
    for (const Case& c : cases) {
        // A new source for each case, so that the client default collection added for one row
        // isn't offered in the next.
        DeviceSource source;
        // Set before the model is built, because the hook runs while the model is being populated.
        if (c.clientDefaultSize)
            source.more = [](SourceDataIntegratorInterfaces& integrator) {
                ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
                caps.AddListOfFeaturesSupportedCapability(
                    FeatureIdWithContext(), std::vector<FeatureId>{Feat(FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL)}, true);
                caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL}),
                                                          std::vector<FeatureId>{Feat(FEATURE_MEDIA_COL)}, true);
                DeviceSource::Members(caps, Path({FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL}), false);
            };
        Model m(source, [](ApplicationFeatureServicesBase*) {
            return std::vector<std::shared_ptr<DataSource>>{CreateJobLevelMediaSizeHandler()};
        });
        FeatureServices& fs = m.Fs();
        m.Set(kApp, u"na-letter");
        // Each case first takes A5, which differs from the application's Letter, so the job has a
        // size option before the size under test arrives. Without this, an unspecified job option
        // would prove nothing.
        m.Set(kEff, u"iso-a5");
        ASSERT_EQ("iso-a5", m.Option(kJob)) << c.name;
        // In the second row this makes effective and application both Letter, and the job's option
        // changes from A5 to Letter instead of being cleared.
        m.Set(kEff, c.eff);
        // Asked apart from the value, so that the expected text rests on the specified state and
        // not on what a cleared feature returns as its value.
        const bool jobSpecified = fs.GetOptionFeature(kJob).IsSpecified();
        EXPECT_EQ(c.job, jobSpecified ? m.Option(kJob) : std::string("unspecified")) << c.name;
    }
}

// Which size options of one delivery steer the work: the effective or the
// application size before the job's own, and a size option of any other
// collection never (the next change of the job's own is still followed).
TEST_F(CohJobLevel, OneDeliveryIsSteeredByTheEffectiveApplicationOrJobSizeOnly)
{
    // A size option with the same last feature as the other three but another enclosing
    // collection, so a handler that looked at the last feature alone would mistake it for one of
    // them.
    const FeatureIdWithContext other =
        Path({FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    struct Case {
        const char* name;
        // Written in this order within one mass set. In the last row the job's A5 comes first and
        // is replaced by A4, because the effective size differs from the application's Letter and
        // the job follows it.
        std::vector<std::pair<FeatureIdWithContext, const char16_t*>> writes;
        const char* eff;
        const char* job;
    };
    const std::vector<Case> cases = {
        // Another collection's size option alone: nothing follows it.
        {"other only", {{other, u"iso-a5"}}, "na-letter", "unspecified"},
        // With the job's own: the job's option becomes the effective size.
        {"other and job", {{other, u"iso-a5"}, {kJob, u"iso-a4"}}, "iso-a4", "iso-a4"},
        // The effective size wins over the job's own in the same delivery.
        {"effective and job", {{kJob, u"iso-a5"}, {kEff, u"iso-a4"}}, "iso-a4", "iso-a4"},
    };
    for (const Case& c : cases) {
        // A new model for each case, so that every delivery starts from an unspecified job option.
        Model m(device, [](ApplicationFeatureServicesBase*) {
            return std::vector<std::shared_ptr<DataSource>>{CreateJobLevelMediaSizeHandler()};
        });
        FeatureServices& fs = m.Fs();
        // Letter as application size also becomes the effective size. The two are equal, so the
        // job option stays unspecified, which is the state the first row expects to keep.
        m.Set(kApp, u"na-letter");
        ASSERT_EQ("na-letter", m.Option(kEff)) << c.name;
        // The mass set gathers the writes into one delivery; written singly, each would be handled
        // on its own and no order of precedence could show.
        fs.BeginMassSet();
        for (const auto& [path, name] : c.writes)
            fs.GetOptionFeature(path).SetValue(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, name), true, false);
        fs.EndMassSet();
        EXPECT_EQ(c.eff, m.Option(kEff)) << c.name;
        const bool jobSpecified = fs.GetOptionFeature(kJob).IsSpecified();
        EXPECT_EQ(c.job, jobSpecified ? m.Option(kJob) : std::string("unspecified")) << c.name;
        // A5 differs from the job option that each row leaves behind, so this is a real change in
        // every case. It shows that nothing from the earlier delivery holds the handler back.
        m.Set(kJob, u"iso-a5");
        EXPECT_EQ("iso-a5", m.Option(kEff)) << c.name;
    }
}

// A handler that comes to serve a second model works on that model's
// settings: the handles it made from the first model's services go with
// them.
TEST_F(CohJobLevel, AHandlerGivenAnotherModelsServicesWorksOnThatModel)
{
    // Created outside both models, and handed to each of them by the same function, so the two
    // models share one handler while both are alive.
    const std::shared_ptr<DataSource> handler = CreateJobLevelMediaSizeHandler();
    const auto only = [&handler](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{handler};
    };
    Model first(device, only);
    first.Set(kApp, u"iso-a4");
    ASSERT_EQ("iso-a4", first.Option(kEff));

    // The second model gets a device source of its own, as integration writes value ids into the
    // source.
    DeviceSource otherDevice;
    Model second(otherDevice, only);
    // The delayed application pass and the work pass, both on the second.
    second.Set(kApp, u"na-letter");
    EXPECT_EQ("na-letter", second.Option(kEff));
    second.Set(kEff, u"iso-a5");
    EXPECT_EQ("iso-a5", second.Option(kJob));
    // In the first model effective and application are both still A4 and the job has no option. A5
    // or Letter appearing here would mean that the handler wrote through handles of the wrong
    // model.
    EXPECT_EQ("iso-a4", first.Option(kEff));
    EXPECT_FALSE(first.Fs().GetOptionFeature(kJob).IsSpecified());
}

// The event after an import of saved settings makes the effective size follow the application
// again, unless the output size is to be honoured. The same event is sent twice, with only that
// setting changed in between.
TEST_F(CohJobLevel, SavedSettingsImportFollowsTheApplicationSize)
{
    Model m(device, [](ApplicationFeatureServicesBase*) {
        return std::vector<std::shared_ptr<DataSource>>{CreateJobLevelMediaSizeHandler()};
    });
    FeatureServices& fs = m.Fs();
    const FeatureIdWithContext appSize = Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    const FeatureIdWithContext effSize = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    fs.BeginMassSet();
    fs.GetOptionFeature(kApp).SetValue(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"), true, false);
    // The page size handler isn't part of this model, so nothing derives dimensions from the
    // option; they are written by hand for the handler to carry over.
    fs.GetDimensionFeature(Under(appSize, {FEATURE_X_DIMENSION})).SetValue(Dimension(210.0, Dimension::UNITS_MMS));
    fs.GetDimensionFeature(Under(appSize, {FEATURE_Y_DIMENSION})).SetValue(Dimension(297.0, Dimension::UNITS_MMS));
    fs.EndMassSet();
    // The output chosen apart from the application, and honoured.
    m.Set(kEff, u"na-letter");
    // Set after the sizes, because the handler writes this feature itself when sizes change and
    // could replace a value set earlier.
    fs.GetOptionFeature(Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE}))
        .SetValue(Val(FEATURE_KDRV_HONOR_OUTPUT_SIZE, u"honor-last-output-size-true"), true, false);
    ASSERT_EQ("na-letter", m.Option(kEff));

    fs.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)));
    // Honoured, so the chosen Letter output stays although the application size is A4.
    EXPECT_EQ("na-letter", m.Option(kEff));

    fs.GetOptionFeature(Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE}))
        .SetValue(Val(FEATURE_KDRV_HONOR_OUTPUT_SIZE, u"honor-last-output-size-false"), true, false);
    fs.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)));
    // No longer honoured, so the effective option moves from Letter to the application's A4.
    EXPECT_EQ("iso-a4", m.Option(kEff));
    Dimension x;
    ASSERT_TRUE(fs.GetDimensionFeature(Under(effSize, {FEATURE_X_DIMENSION})).GetValue(x));
    // The width must have come over from the application collection, since this model has no other
    // handler that could have supplied 210 mm.
    EXPECT_EQ(210000, static_cast<int64_t>(x.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
}

// The default units choose the custom size: Letter dimensions for inches, A4 dimensions for
// millimeters. Both the current value and the default of the custom size features are rebuilt.
TEST_F(CohJobLevel, DefaultUnitsRebuildTheCustomSizeInDefaultsAndCurrentSettings)
{
    Model m(device, [](ApplicationFeatureServicesBase* a) {
        return std::vector<std::shared_ptr<DataSource>>{CreateCustomSizeDimensionsDefaultHandler(a)};
    });
    FeatureServices& fs = m.Fs();
    const FeatureIdWithContext width = Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH});
    const FeatureIdWithContext length = Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH});
    struct Case {
        const char16_t* units;
        int64_t width, length;
    } const cases[] = {{u"drv-units-inches", 215900, 279400}, {u"drv-units-millimeters", 210000, 297000}};
    // Both rows run on the same model, so the second shows that a change of units replaces a
    // custom size already built, from 215900 by 279400 to 210000 by 297000.
    for (const Case& c : cases) {
        fs.GetOptionFeature(Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_UNITS}))
            .SetValue(Val(FEATURE_KDRV_MEDIA_SIZE_UNITS, c.units), true, false);
        Dimension w, l, dw;
        ASSERT_TRUE(fs.GetDimensionFeature(width).GetValue(w));
        ASSERT_TRUE(fs.GetDimensionFeature(length).GetValue(l));
        EXPECT_EQ(c.width, static_cast<int64_t>(w.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
        EXPECT_EQ(c.length, static_cast<int64_t>(l.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
        // The default is read apart from the current value, as a handler that set only the current
        // one would pass the checks above.
        ASSERT_TRUE(fs.GetDimensionFeature(width).GetDefaultValue(dw));
        EXPECT_EQ(c.width, static_cast<int64_t>(dw.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999)));
        EXPECT_TRUE(fs.GetOptionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS})).IsSpecified());
    }
}

}  // namespace
