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

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "modellib/datamodel/handlers/HandlerController.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/namedpaper/NamedPaperItem.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "toolbox/persist/SimpleFile.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

FeatureId Feature(int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

FeatureIdWithContext Path(std::initializer_list<int> numbers)
{
    FeatureIdWithContext key;
    for (int n : numbers)
        key.PushFeature(Feature(n));
    return key;
}

ValueId Named(int feature, const char16_t* name) { return ValueId(Feature(feature), CKString(name)); }

constexpr int kMediaCol = 210, kMediaType = 175, kWeight = 179, kEffectiveCol = 477, kJobType = 36, kHoldTime = 827;

// The job's and the output's media collections with a few media types, and
// the hold time (so that delayed printing is a job type).
class MediaSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{Feature(kMediaCol), Feature(kEffectiveCol), Feature(kHoldTime)}, true);
        caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}),
                                                  std::vector<FeatureId>{Feature(kMediaType), Feature(kWeight)}, true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol}), Feature(kMediaCol), true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol, kMediaCol}), Feature(kMediaType), true);
        std::vector<ValueId> types;
        for (const char16_t* name : {u"stationery", u"cardstock", u"labels", u"cardstock-heavyweight"})
            types.push_back(Named(kMediaType, name));
        caps.AddOptionsCapability(Path({kMediaCol, kMediaType}), types, false);
        caps.AddOptionsCapability(Path({kEffectiveCol, kMediaCol, kMediaType}), types, false);
        integrator.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetOptionValue(Path({kMediaCol, kMediaType}), types.front(), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class ManagerHandlers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        previous = SetDataModelConstraintEngineFactory(GetParam() ? &DataModelConstraintEngineMkII::Create : nullptr);
    }
    void TearDown() override
    {
        model.reset();
        SetDataModelConstraintEngineFactory(previous);
    }
    DataModelManager& Populate(ApplicationFeatureServicesBase* application = nullptr)
    {
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader,
                                                   application, false, false);
        std::vector<DataSource*> sources{&source};
        sources.insert(sources.end(), extra.begin(), extra.end());
        model->PopulateFromSourceData(sources, true);
        return *model;
    }
    std::string Option(const FeatureIdWithContext& path)
    {
        ValueId value;
        if (!model->GetOptionFeature(path).GetValue(value))
            return "unspecified";
        return value.GetValueName().ToUtf8();
    }

    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    MediaSource source;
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
    EXPECT_EQ(0u, m.GetFeatureChangeNotificationDisableCount());
    const FeatureIdWithContext job = Path({kMediaCol, kMediaType});
    const FeatureIdWithContext output = Path({kEffectiveCol, kMediaCol, kMediaType});

    // The job's media type is composed into the output's.
    m.GetOptionFeature(job).SetValue(Named(kMediaType, u"labels"));
    EXPECT_EQ("labels", Option(output));
    // The output's combined type is decomposed into type and weight.
    m.GetOptionFeature(output).SetValue(Named(kMediaType, u"cardstock"));
    EXPECT_EQ("stationery", Option(job));
    int32_t weight = 0;
    EXPECT_TRUE(m.GetIntegerFeature(Path({kMediaCol, kWeight})).GetValue(weight));
    EXPECT_EQ(219, weight);
    EXPECT_EQ("cardstock", Option(output));

    std::vector<ValueId> types;
    m.GetCapabilitiesRef().GetOptions(Path({kJobType}), types);
    std::vector<std::string> names;
    for (const ValueId& v : types)
        names.push_back(v.GetValueName().ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"normal-print", "none", "delayed-print"}), names);
}

TEST_P(ManagerHandlers, TheModelUsesTheHandlersItMade)
{
    DataModelManager& m = Populate();
    // The one media handler is what the feature services answer.
    EXPECT_EQ(&m.GetMediaHandler(), m.GetMediaHandlerRef());
    // The condition registries are the controller's rows 12 to 14.
    HandlerController& controller = m.GetHandlerController();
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
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(&m.GetFeatureServices(), application->GetBoundFeatureServices());
}

TEST_P(ManagerHandlers, SpecialPagesAndNamedPaperServices)
{
    DataModelManager& m = Populate();
    FeatureServices& services = m.GetFeatureServices();
    EXPECT_TRUE(services.ServesSpecialPages());
    SpecialPagesServices& current = services.GetSpecialPagesServices();
    EXPECT_EQ(&current, &services.GetSpecialPagesServices());
    EXPECT_EQ(&m.GetCurrentSettingsRef(), &current.GetSettings());
    // Temporary services over the settings the model has, none for the others.
    const struct {
        SettingsEnum instance;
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
        std::unique_ptr<SpecialPagesServices> temporary =
            services.GetTemporarySpecialPagesServicesForSpecificSettings(SettingsInstanceId(c.instance));
        ASSERT_EQ(c.settings != nullptr, temporary != nullptr) << c.instance;
        if (temporary) {
            EXPECT_EQ(c.settings, &temporary->GetSettings()) << c.instance;
        }
        SourceDataIntegratorInterfaces& integrator = m;
        EXPECT_EQ(c.settings != nullptr,
                  integrator.GetTemporarySpecialPagesServicesForDefaultSettings(SettingsInstanceId(c.instance)) !=
                      nullptr);
    }
    NamedPaperServices& papers = services.GetNamedPaperServices();
    EXPECT_EQ(&papers, &services.GetNamedPaperServices());
}

TEST_P(ManagerHandlers, TheCreatorsApplicationServicesAreUsedAndForgotten)
{
    ApplicationFeatureServicesStandIn application(&loader);
    {
        DataModelManager& m = Populate(&application);
        EXPECT_EQ(&application, &m.GetApplicationFeatureServicesRef());
        EXPECT_EQ(&m.GetFeatureServices(), application.GetBoundFeatureServices());
        model.reset();
    }
    EXPECT_EQ(nullptr, application.GetBoundFeatureServices());
    EXPECT_EQ(nullptr, application.GetBoundDataModelFeatureServices());
}

// "All back to the driver defaults" restores the defaults through the
// handlers (the output's media type follows the job's again) and ends with
// notifications flowing.
TEST_P(ManagerHandlers, DriverDefaultsComeBackThroughTheHandlers)
{
    DataModelManager& m = Populate();
    m.GetOptionFeature(Path({kMediaCol, kMediaType})).SetValue(Named(kMediaType, u"labels"));
    ASSERT_EQ("labels", Option(Path({kEffectiveCol, kMediaCol, kMediaType})));
    m.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
    EXPECT_EQ("stationery", Option(Path({kMediaCol, kMediaType})));
    EXPECT_EQ("stationery", Option(Path({kEffectiveCol, kMediaCol, kMediaType})));
    EXPECT_EQ(0u, m.GetFeatureChangeNotificationDisableCount());
}

INSTANTIATE_TEST_SUITE_P(Engine, ManagerHandlers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithEngine") : std::string("WithoutEngine");
                         });

// The model's named papers are stored as capability documents: a user's
// paper saved by one model is read back by the next.
TEST_P(ManagerHandlers, NamedPaperStockFilesAreCapabilityDocumentsThatTheNextModelReads)
{
    const auto entry = [](uint32_t index) {
        FeatureIdWithContext key = NamedPaperItem::GetListContext(true);
        key.PushListOfValuesItemId(ListOfValuesItemId(index));
        return key;
    };
    const auto name = [&entry](uint32_t index) {
        FeatureIdWithContext key = entry(index);
        key.PushFeature(FeatureId(FEATURE_MEDIA_COL));
        key.PushFeature(FeatureId(FEATURE_MEDIA_KEY));
        return key;
    };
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
    m.GetCurrentSettingsRef().SetOptionValue(
        name(0), ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_KEY), CKString(u"bond")), true);
    papers.AddNamedPaper(std::make_unique<NamedPaperItem>(m.GetCurrentSettingsRef(), entry(0)));
    ASSERT_TRUE(papers.HaveUserPapersChanged());
    ASSERT_FALSE(papers.GetUserStocksPath().IsEmpty());
    papers.ExportUserPaperChanges();
    ASSERT_FALSE(papers.HaveUserPapersChanged());
    ByteBuffer stored;
    ASSERT_GT(SimpleFile(papers.GetUserStocksPath()).ReadTheFile(stored), 0u);
    const std::string text(reinterpret_cast<const char*>(stored.data()), stored.size());
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("<kcap"), std::string::npos);
    EXPECT_NE(text.find("bond"), std::string::npos);

    model.reset();
    DataModelManager& next = Populate();
    useUserList(next);
    const NamedPaperItemList& list = next.GetNamedPaperServices().GetNamedPaperItemList();
    ASSERT_EQ(list.GetItems().size(), 1u);
    EXPECT_EQ(list.GetItems().front()->GetName().GetDisplayString().ToUtf8(), "bond");
}
