// The reusable workflow object: the provider's list of data sources, the
// initialisation order of the vertical features, the mode-1 model built
// with the plug-in's application feature services, and the release.

#include <gtest/gtest.h>

#include <thread>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/CapabilityCachePreparer.h"
#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/KDevmode.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/FinishingVerticalFeature.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/LoadedModules.h"
#include "toolbox/core/KovraException.h"
#include "workflow/WorkflowBase.h"

namespace {

class Stub : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
};

std::vector<int32_t> Kinds(const std::vector<std::pair<int32_t, DataSource*>>& list) {
    std::vector<int32_t> kinds;
    for (const auto& entry : list)
        kinds.push_back(entry.first);
    return kinds;
}

class ReusableWorkflow : public queuetest::QueueFixture {
protected:
    plat::PrinterHandle WithWorkflow(const char16_t* name) { return AddQueue(name, {u"flowlib.dll"}); }
};

}  // namespace

TEST(DataSourceList, FixedOrderWithOptionalSourcesOnlyWhenTheyExist) {
    DataSourceProviderWithDataSources provider;
    std::vector<std::pair<int32_t, DataSource*>> list;
    provider.GetDataSources(list);
    EXPECT_EQ(Kinds(list), (std::vector<int32_t>{4, 2, 3, 10, 11, 9, 0, 6}));
    EXPECT_EQ(list[0].second, static_cast<DataSource*>(provider.GetMSDeviceCapabilities()));
    EXPECT_EQ(list[7].second, static_cast<DataSource*>(provider.GetLanFaxVerticalFeature()));

    auto manager = std::make_unique<Stub>();
    DataSource* managerSource = manager.get();
    provider.AdoptMsFeatureManager(std::move(manager), reinterpret_cast<MsFeatureManager*>(managerSource));
    auto saved = std::make_unique<Stub>();
    DataSource* savedSource = saved.get();
    provider.AdoptSavedSettingsMgr(std::move(saved), reinterpret_cast<SavedSettingsMgr*>(savedSource));
    UserPreferenceVerticalFeature* preference = provider.CreateUserPreferenceVerticalFeature(8432);
    list.clear();
    provider.GetDataSources(list);
    // The feature manager second; the saved settings held back by the
    // workflow under kind 7, the user preferences under 5.
    EXPECT_EQ(Kinds(list), (std::vector<int32_t>{4, 1, 2, 3, 10, 5, 11, 9, 7, 0, 6}));
    EXPECT_EQ(list[1].second, managerSource);
    EXPECT_EQ(list[5].second, static_cast<DataSource*>(preference));
    EXPECT_EQ(list[8].second, savedSource);
    // A new user-preference feature replaces the old one.
    EXPECT_NE(provider.CreateUserPreferenceVerticalFeature(8430), nullptr);
    EXPECT_EQ(provider.GetUserPreferenceVerticalFeature()->GetFamily(), 8430);
    // Members are created once and kept.
    EXPECT_EQ(provider.GetKDevmode(), provider.GetKDevmode());
    EXPECT_EQ(*provider.GetKDevmodeSlot(), provider.GetKDevmode());
    provider.ReleaseMembers();
    EXPECT_EQ(provider.GetMsFeatureManager(), nullptr);
    EXPECT_EQ(provider.GetSavedSettingsMgr(), nullptr);
    EXPECT_EQ(*provider.GetKDevmodeSlot(), nullptr);
}

TEST_F(ReusableWorkflow, ModeOneBuildsTheModelWithThePluginsServices) {
    const plat::PrinterHandle q = WithWorkflow(u"Reusable");
    WorkflowObjectWithReusableDataModel object(q);
    EXPECT_FALSE(object.IsLoaded());  // nothing loads before initialisation
    ASSERT_TRUE(object.InitializeForPrinter(1, q, nullptr, 0, false));
    ASSERT_TRUE(object.IsLoaded());
    EXPECT_EQ(object.GetMode(), 1);
    EXPECT_EQ(object.GetInitializingThreadId(), std::this_thread::get_id());

    DataSourceProviderWithDataSources& provider = object.GetProvider();
    WorkflowBase* workflow = object.GetWorkflowPtr();
    EXPECT_EQ(workflow->GetDataSourceProvider(), &provider);
    EXPECT_EQ(workflow->m_ppExternalDevmode, provider.GetKDevmodeSlot());
    ApplicationFeatureServices* services = provider.GetApplicationFeatureServices();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(workflow->m_pApplicationFeatureServices, services);

    // The vertical features got the printer (the stand-ins in the fixed
    // order).
    EXPECT_EQ(provider.GetAdvSecurePrintVerticalFeature()->GetPrinter(), q);
    EXPECT_EQ(provider.GetJobAccountingVerticalFeature()->GetPrinter(), q);
    EXPECT_EQ(provider.GetLDAPPrintVerticalFeature()->GetPrinter(), q);
    const InterimVerticalFeature* order[] = {provider.GetCACVerticalFeature(),
                                             provider.GetPrintWarningVerticalFeature(),
                                             provider.GetLanFaxVerticalFeature()};
    uint64_t last = 0;
    for (const InterimVerticalFeature* feature : order) {
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->GetPrinter(), q) << feature->GetName().ToUtf8();
        EXPECT_GT(feature->GetContextSequence(), last) << feature->GetName().ToUtf8();
        last = feature->GetContextSequence();
    }
    EXPECT_EQ(provider.GetFinishingVerticalFeature()->GetPrinterHandle(), q);
    EXPECT_EQ(provider.GetJobAccountingVerticalFeature()->GetWorkflow(), &object);
    EXPECT_FALSE(provider.GetLanFaxVerticalFeature()->GetPlatformAnswer());  // mode 1: no platform answer

    ASSERT_TRUE(object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(q, 1, nullptr, 0, services, false));
    EXPECT_FALSE(provider.WasConfigured());
    DataModelManager* model = workflow->GetDataModel();
    ASSERT_NE(model, nullptr);
    // The model asks the plug-in's services, not a stand-in of its own.
    EXPECT_EQ(&model->GetApplicationFeatureServicesRef(), static_cast<ApplicationFeatureServicesBase*>(services));
    EXPECT_EQ(provider.GetMSDeviceCapabilities()->GetPrinter(), q);
    // The plug-in's model delivers setting changes to its observers (the
    // capability groups follow them).
    EXPECT_FALSE(model->IsQuiet());
    // A second preparation reuses the model.
    ASSERT_TRUE(object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(q, 1, nullptr, 0, services, false));
    EXPECT_EQ(workflow->GetDataModel(), model);

    // Re-initialising keeps and re-targets the same services.
    ASSERT_TRUE(object.InitializeForPrinter(1, q, nullptr, 0, false));
    EXPECT_EQ(provider.GetApplicationFeatureServices(), services);

    object.ReleaseDataSources();
    EXPECT_FALSE(object.IsLoaded());
    EXPECT_EQ(provider.GetApplicationFeatureServices(), nullptr);
    EXPECT_EQ(provider.GetUserPreferenceVerticalFeature(), nullptr);
}

TEST_F(ReusableWorkflow, OtherModesNeedThePlatformFeatureManager) {
    const plat::PrinterHandle q = WithWorkflow(u"Full");
    {
        // Before the workflow is loaded.
        WorkflowObjectWithReusableDataModel object(q);
        EXPECT_THROW(object.InitializeForPrinter(2, q, nullptr, 0, false), ExceptionWorkflowObjectNotInitialized);
    }
    for (int32_t mode : {0, 2, 3}) {
        WorkflowObjectWithReusableDataModel object(q);
        ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
        EXPECT_THROW(object.InitializeForPrinter(mode, q, nullptr, 0, false),
                     ExceptionWorkflowObjectCreateMsFeatureMgrFailed)
            << mode;
    }
}

TEST_F(ReusableWorkflow, PreparationWithoutAWorkflowFailsQuietly) {
    const plat::PrinterHandle q = AddQueue(u"No workflow", {u"kvrdrv.ini"});
    WorkflowObjectWithReusableDataModel object(q);
    ASSERT_TRUE(object.InitializeForPrinter(1, q, nullptr, 0, false));
    EXPECT_FALSE(object.IsLoaded());
    EXPECT_FALSE(object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        q, 1, nullptr, 0, object.GetProvider().GetApplicationFeatureServices(), false));
}

TEST_F(ReusableWorkflow, CachePreparerBuildsOncePerPrinterUntilAPrinterEvent) {
    const plat::PrinterHandle q = WithWorkflow(u"Cold");
    const uint32_t before = CapabilityCachePreparer::GetBuildCount();
    auto groupsCached = [&] {
        MSDeviceCapabilities fresh;
        fresh.Initialize(q, false, 0, 1, false);
        // The groups the small model has: device, resolutions, dependent files.
        return fresh.DoesCapabilityCacheExist(4) && fresh.DoesCapabilityCacheExist(13) &&
               fresh.DoesCapabilityCacheExist(14);
    };
    EXPECT_FALSE(groupsCached());
    // No device settings are stored for the queue: the nuggets never become
    // valid, so the caches are not ready, and the printer is built once.
    EXPECT_FALSE(Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(q, nullptr));
    EXPECT_EQ(CapabilityCachePreparer::GetBuildCount(), before + 1);
    EXPECT_TRUE(groupsCached());
    EXPECT_FALSE(Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(q, nullptr));
    EXPECT_EQ(CapabilityCachePreparer::GetBuildCount(), before + 1);

    MSDeviceCapabilities events;
    events.Initialize(q, false, 0, 1, false);
    events.SetPrinterEvent(3);
    EXPECT_FALSE(groupsCached());
    Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(q, nullptr);
    EXPECT_EQ(CapabilityCachePreparer::GetBuildCount(), before + 2);
    EXPECT_TRUE(groupsCached());
}

TEST(CachePreparerRegistration, TheLastRegisteredPreparerAnswersUntilItIsWithdrawn) {
    static int calls = 0;
    Printer::CachePreparer mine = [](PrinterHandle, void*) {
        ++calls;
        return true;
    };
    Printer::RegisterCachePreparer(mine);
    EXPECT_TRUE(Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(nullptr, nullptr));
    EXPECT_EQ(calls, 1);
    Printer::UnregisterCachePreparer(mine);
    // The plug-in core's own preparer again: a null printer is not ready.
    EXPECT_FALSE(Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(nullptr, nullptr));
    EXPECT_EQ(calls, 1);
}

// The workflow object goes with each release of the data sources; its
// library stays mapped for the next load of the same choice, and a choice
// another thread stores meanwhile is the one the next load follows.
TEST_F(ReusableWorkflow, AReleaseKeepsTheLibraryOnlyForTheSameChoice) {
    const plat::PrinterHandle q = WithWorkflow(u"Kept library");
    auto storeChoice = [&](uint32_t choice) {
        std::thread writer([&] {
            const std::vector<uint8_t> value = plat::RegEncodeDword(choice);
            ASSERT_EQ(plat::SetPrinterDataEx(q, plat::kPrinterDriverDataKey, WorkflowObject::kChoiceValue,
                                             plat::REG_DWORD, value.data(), uint32_t(value.size())),
                      plat::ERROR_SUCCESS);
        });
        writer.join();
    };
    {
        WorkflowObjectWithReusableDataModel object(q);
        ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
        void* module = object.GetModule();
        object.ReleaseDataSources();
        EXPECT_FALSE(object.IsLoaded());
        EXPECT_EQ(object.GetModule(), nullptr);
        EXPECT_TRUE(plat::IsModuleMapped("libflowlib.so"));
        ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
        EXPECT_EQ(object.GetModule(), module);
        EXPECT_EQ(object.GetWorkflowPtr()->GetDataSourceProvider(), &object.GetProvider());
        object.ReleaseDataSources();

        // Choice 3 names a library the driver does not have: no workflow,
        // and the kept library is let go.
        storeChoice(3);
        EXPECT_FALSE(object.LoadWorkflowForPrinter(q));
        EXPECT_FALSE(plat::IsModuleMapped("libflowlib.so"));
        storeChoice(1);
        ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
        object.ReleaseDataSources();
        EXPECT_TRUE(plat::IsModuleMapped("libflowlib.so"));
    }
    EXPECT_FALSE(plat::IsModuleMapped("libflowlib.so"));  // the object's end unloads it
}
