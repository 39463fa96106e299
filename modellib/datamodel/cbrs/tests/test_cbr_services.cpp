// The restriction services in a populated model with the real constraint
// engine: rules are taken while the model integrates; a later import
// updates the restrictions, the report and the messages but adds no rule,
// and the rules of the first import keep their restrictions alive.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace cbrtest;

namespace {

// The manager's parts that it hands the restriction services.
class ExposedModel : public DataModelManager {
public:
    using DataModelManager::DataModelManager;
    using DataModelManager::GetEventObserverManagerRef;
    using DataModelManager::GetFeaturePoliciesRef;
    using DataModelManager::GetTranslatorUpgradeServicesRef;
};

// The calling application is "winword".
class WordSource : public CbrDataSource {
protected:
    CKString GetCallingApplicationName() const override { return CKString(u"winword"); }
};

// Display texts by number, so that every feature has a text of its own.
CKString NumberedText(ProductStringLoader::DisplayTextKind kind, int32_t number)
{
    return CKString::FromUtf8((kind == ProductStringLoader::DISPLAY_TEXT_FEATURE ? "feature " : "value ") +
                              std::to_string(number));
}

ValueId V(int32_t v) { return ValueId(static_cast<tagValueEnum>(v)); }

class CbrServicesModel : public CbrSettingsFixture {
protected:
    CbrServicesModel() { ProductStringLoader::SetDisplayTextProvider(&NumberedText); }
    ~CbrServicesModel() override
    {
        services.reset();
        model.reset();
        ProductStringLoader::SetDisplayTextProvider(nullptr);
    }
    Settings& Target() override { return services->GetCbrSettings(); }

    // Builds the model; during integration the services are made and
    // import a response (restrictions written first by `fill`).
    void Populate(const std::function<void()>& fill, const ByteBuffer& response = NotXml())
    {
        device.integrate = [this, fill, response](SourceDataIntegratorInterfaces& integrator) {
            sat::SupportAtRoot(integrator.GetCapabilitiesIntegrator(),
                               {FEATURE_SIDES, FEATURE_COLOR_EFFECTS_TYPE, FEATURE_COLOR_ADJUSTMENT_SET});
            services = std::make_unique<CbrServices>(
                cbrSource, integrator.GetConstraintsIntegrator(), model->GetEventObserverManagerRef(), *model,
                model->GetFeaturePoliciesRef(), *model, model->GetTranslatorUpgradeServicesRef(), loader);
            services->SetCurrentTime(LocalTime(1, 10, 0));
            fill();
            services->ImportCbrXmlData(response);
        };
        model = std::make_unique<ExposedModel>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                               false, false);
        std::vector<DataSource*> sources{&device, &cbrSource};
        model->PopulateFromSourceData(sources, false);
    }
    // A response that does not parse: the import keeps what the settings hold.
    static ByteBuffer NotXml()
    {
        return ByteBuffer(reinterpret_cast<const uint8_t*>("not a response"), 14);
    }
    static ByteBuffer Fixture(const char* name)
    {
        std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ByteBuffer(std::move(bytes));
    }
    void AddItem(uint32_t i, tagFeatureEnum feature, const std::vector<ValueId>& values)
    {
        AddUserContext(i, u"alice");
        AddCollections(i);
        RestrictValues(i, feature, values);
    }
    ConstraintEngineMkII& Engine() { return dynamic_cast<ConstraintEngineMkII&>(model->GetConstraintsIntegrator()); }

    ProductStringLoader loader;
    sat::DeviceSource device;
    WordSource cbrSource;
    std::unique_ptr<ExposedModel> model;
    std::unique_ptr<CbrServices> services;
};

}  // namespace

TEST_F(CbrServicesModel, LaterImportUpdatesTheReportButAddsNoRule)
{
    Populate([this] { AddItem(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")}); });
    EXPECT_TRUE(services->LastImportFailed());  // the failure is kept apart, the restriction applies
    ASSERT_EQ(services->GetCbrList().GetSize(), 1u);
    EXPECT_EQ(services->GetNumberOfDefinitionsOffered(), 1);
    ASSERT_EQ(Engine().GetDefinitions().size(), 1u);
    ASSERT_TRUE(Engine().IsInitialized());
    std::weak_ptr<CbrInstance> first = services->GetCbrList().GetCbrInstance(0);

    std::vector<std::pair<CKString, CKString>> report;
    services->GetCbrReportForUi(report);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].first, loader.GetStringForFeature(FEATURE_SIDES));

    // The second response (colour) replaces the restrictions after the
    // engine initialised: the report follows it, the engine keeps its rule.
    Target().DeleteAllListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS}));
    AddItem(0, FEATURE_COLOR_EFFECTS_TYPE, {V(5970)});
    services->ImportCbrXmlData(NotXml());
    EXPECT_EQ(services->GetNumberOfDefinitionsOffered(), 3);  // offered, and ignored by the engine
    EXPECT_EQ(Engine().GetDefinitions().size(), 1u);
    services->GetCbrReportForUi(report);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].first, loader.GetStringForFeature(FEATURE_COLOR_EFFECTS_TYPE));

    // The engine's rule still refers to the first restriction, which the
    // new list no longer holds: the rule keeps it alive for its message.
    EXPECT_FALSE(first.expired());
    std::vector<SharedPtr<IConstraintMsgRequest>> requests;
    for (const auto& definition : Engine().GetDefinitions())
        requests.push_back(definition->GetConstraintOptions().GetConstraintMsgRequest());
    ASSERT_EQ(requests.size(), 1u);
    const CKString message = Engine().GenerateConstraintMessage(requests);
    EXPECT_FALSE(message.IsEmpty());
    EXPECT_EQ(message, services->GetCbrDescriptionForSingleFeature({first.lock()}, true));
}

TEST_F(CbrServicesModel, SecondImportInOnePopulationKeepsTheFirstRulesRestrictions)
{
    // Both imports come while the model integrates: the engine takes the
    // rules of both, the list holds only the second import's restrictions.
    Populate([this] {
        AddItem(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
        services->ImportCbrXmlData(NotXml());
        Target().DeleteAllListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS}));
        AddItem(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"one-sided")});
    });
    ASSERT_EQ(Engine().GetDefinitions().size(), 2u);
    ASSERT_EQ(services->GetCbrList().GetSize(), 1u);
    std::vector<SharedPtr<IConstraintMsgRequest>> requests;
    for (const auto& definition : Engine().GetDefinitions())
        requests.push_back(definition->GetConstraintOptions().GetConstraintMsgRequest());
    int inList = 0;
    for (const auto& request : requests) {
        const CbrInstance* instance = CbrInstanceRequest::InstanceOf(*request);
        ASSERT_NE(instance, nullptr);
        inList += instance == services->GetCbrList().GetCbrInstance(0).get();
        // Each message reads its own restriction (freed memory under ASan otherwise).
        EXPECT_FALSE(Engine().GenerateConstraintMessage({request}).IsEmpty());
    }
    EXPECT_EQ(inList, 1);
}

TEST_F(CbrServicesModel, MessagesJoinRestrictionsOfTheSameFeatures)
{
    // Restrictions of the same value for two application lists: the message
    // for the one that applies to the calling application names the
    // applications of both; the third, with a context equal to the first,
    // is not added again; the fourth restricts another value.
    Populate([this] {
        for (uint32_t i : {0u, 1u, 2u}) {
            AddItem(i, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
            Target().SetOptionsList(ItemKey(i, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}),
                                    {Value(FEATURE_CREATOR_NAME_PDL, i == 1 ? u"excel" : u"winword")});
        }
        AddItem(3, FEATURE_SIDES, {Value(FEATURE_SIDES, u"one-sided")});
    });
    const CbrList& list = services->GetCbrList();
    ASSERT_EQ(list.GetSize(), 4u);
    // The response came while the device source integrated, before the
    // restrictions source's own turn: the calling application is known.
    EXPECT_TRUE(list.GetCbrInstance(0)->IsActive());
    EXPECT_FALSE(list.GetCbrInstance(1)->IsActive());
    const CKString message =
        services->GenerateMessage({SharedPtr<IConstraintMsgRequest>(new CbrInstanceRequest(list.GetCbrInstance(0)))});
    const CKString both = services->GetCbrDescriptionForSingleFeature(
        {list.GetCbrInstance(0), list.GetCbrInstance(1)}, true);
    EXPECT_EQ(message, both);
    EXPECT_NE(message.Find(u"excel", 0), -1);
    EXPECT_NE(message.Find(u"winword", 0), -1);
    // Requests of another kind are not ours.
    class Other : public IConstraintMsgRequest {
    public:
        Other() : IConstraintMsgRequest(7) {}
        bool IsEqual(const IConstraintMsgRequest&) const override { return false; }
        bool LessThan(const IConstraintMsgRequest&) const override { return false; }
    };
    EXPECT_TRUE(services->GenerateMessage({SharedPtr<IConstraintMsgRequest>(new Other)}).IsEmpty());
}

TEST_F(CbrServicesModel, ClockOffsetIsZeroBeforeAnyDeviceTime)
{
    // A window from 9:00 to 11:00 on Mondays holds at 10:00 only when the
    // offset is 0, not the age of the model or of the clock.
    Populate([this] {
        AddItem(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"one-sided")});
        AddWindow(0, 0, {kMonday}, {{9 * 3600, 11 * 3600}});
    });
    EXPECT_EQ(services->GetDeviceClockOffset(), 0);
    ASSERT_EQ(services->GetCbrList().GetSize(), 1u);
    EXPECT_TRUE(services->GetCbrList().GetCbrInstance(0)->IsActive());
}

TEST_F(CbrServicesModel, ResponseBecomesRulesReportAndWebLink)
{
    Populate([] {}, Fixture("cbr_tray_colour.xml"));
    EXPECT_FALSE(services->LastImportFailed());
    const CbrList& list = services->GetCbrList();
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list.GetCbrInstance(0)->GetFeature().GetFeatureEnum(), FEATURE_INPUT_TRAY);
    EXPECT_EQ(list.GetCbrInstance(1)->GetFeature().GetFeatureEnum(), FEATURE_COLOR_EFFECTS_TYPE);
    EXPECT_EQ(services->GetNumberOfDefinitionsOffered(), 6 + 2);
    EXPECT_EQ(cbrSource.GetWebLinkUserRestrictions(), CKString(u"https://device.example/restrictions"));
    EXPECT_TRUE(cbrSource.IsWebLinkUserRestrictionsSpecified());
    std::vector<std::pair<CKString, CKString>> report;
    services->GetCbrReportForUi(report);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1].first, loader.GetStringForFeature(FEATURE_COLOR_EFFECTS_TYPE));
    // The colour restriction has times and applications: the report
    // separates the application text from the time text by CR CR LF.
    EXPECT_EQ(report[1].second.ToUtf8(),
              "Restricted to: value 5970\r\nAllowed: value 8776-value 8777/9AM-5PM\r\r\nApplications: winword");
    EXPECT_EQ(services->GenerateMessage({SharedPtr<IConstraintMsgRequest>(
                                             new CbrInstanceRequest(list.GetCbrInstance(1)))})
                  .ToUtf8(),
              "Restricted to: value 5970\r\nAllowed: value 8776-value 8777/9AM-5PM\r\nApplications: winword");
}

TEST_F(CbrServicesModel, DeviceClockOffsetFromTheCreationTime)
{
    // The device's clock runs two hours and 100 seconds ahead: taken as a
    // time-zone difference of two hours. The time is taken when the import
    // sets the restrictions list (the upgrade notification of the list).
    const std::string created =
        UtcTime(UtcTime().GetSecondsSinceEpoch() + 7300).GetAsIso8601String().ToUtf8();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
                      "cpss-version=\"2.06\" version=\"2.0\"><date-time-at-creation syntax=\"dateTime\">" +
                      created + "</date-time-at-creation><context-based-restrictions syntax=\"1setOf\"></context-based-restrictions>"
                      "</GetPrintContextBasedRestrictionsResponse>";
    Populate([] {}, ByteBuffer(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    EXPECT_FALSE(services->LastImportFailed());
    EXPECT_EQ(services->GetDeviceClockOffset(), -7200);
    // A later response without a creation time keeps the device time.
    services->ImportCbrXmlData(NotXml());
    EXPECT_EQ(services->GetDeviceClockOffset(), -7200);
}

// A response of as many restrictions as the cap is read whole, at once; one
// more and it is refused as a whole: no restriction applies and no rule is
// made.
TEST_F(CbrServicesModel, ARestrictionCountAtTheCapIsRead)
{
    const auto start = std::chrono::steady_clock::now();
    Populate([this] {
        for (uint32_t i = 0; i < CbrServices::kMaximumRestrictions; ++i)
            AddItem(i, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
    });
    EXPECT_EQ(services->GetCbrList().GetSize(), CbrServices::kMaximumRestrictions);
    EXPECT_GT(services->GetNumberOfDefinitionsOffered(), 0);
    // Far below the minutes a walk of every context per restriction cost.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(CbrServicesModel, OneRestrictionBeyondTheCapIsRefusedAsAWhole)
{
    Populate([this] {
        for (uint32_t i = 0; i <= CbrServices::kMaximumRestrictions; ++i)
            AddItem(i, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
    });
    EXPECT_TRUE(services->LastImportFailed());
    EXPECT_EQ(services->GetLastImportParseCode(), CbrServices::kParseCodeTooManyRestrictions);
    EXPECT_EQ(services->GetLastRefusedRestrictionCount(), CbrServices::kMaximumRestrictions + 1);
    EXPECT_EQ(services->GetCbrList().GetSize(), 0u);
    EXPECT_EQ(services->GetNumberOfDefinitionsOffered(), 0);
}
