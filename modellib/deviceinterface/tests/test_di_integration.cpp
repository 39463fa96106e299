// The device interface's integration: the driver features with their
// options and defaults, the common rules by their guards, the company and
// job-identification choices, and the device's restrictions imported
// while the model integrates.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/tests/di_test_support.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "modellib/deviceinterface/readers/DeviceDetection.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "netio/http/KHttp.h"
#include "netio/http/tests/HttpTestServer.h"
#include "platform/paths/Paths.h"
#include "toolbox/tests/test_productdata_support.h"
#include "toolbox/env/ProductData.h"

using namespace sat;

namespace {

namespace ids = DeviceInterfaceIds;

using di_test::LoadProduct;

// Tests set color and forceColorPath, call Integrate, and then inspect the model and its recorded
// rules. Integrate can be called repeatedly with other flags or products.
class IntegrationTest : public ModelFixture {
protected:
    plat::ScopedKovraRoot root;
    bool color = false;
    bool forceColorPath = false;

    void SetUp() override
    {
        ModelFixture::SetUp();
        // Only the device interface's own rules: the rule sets have tests of
        // their own.
        DeviceInterface::SetRuleBuildersSkippedForTesting(true);
        // Products loaded by earlier tests live in process-wide tables and would otherwise be
        // found here.
        ProductData::ResetProcessTablesForTests();
        // Captures the fixture, not the flags' values, so every integration sees the flags as they
        // stand at that moment.
        device.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // Job sheets are supported in every test of this fixture, which is why banner sheets
            // are normally among the job-identification choices.
            SupportAtRoot(caps, {ids::kColorSupported, ids::kColorEffectsType, ids::kJobSheets});
            if (forceColorPath) {
                SupportAtRoot(caps, {ids::kJobSaveDisposition});
                caps.AddListOfFeaturesSupportedCapability(Path({ids::kJobSaveDisposition}),
                                                          FeatureId(Fe(ids::kSaveInfo)), true);
                // Builds the nested path step by step: the disposition holds save-info, and item 0
                // of save-info holds the force-colour feature. A guard that looks for the full
                // path needs each level to be supported.
                FeatureIdWithContext saveInfo = Path({ids::kJobSaveDisposition});
                saveInfo.PushFeature(FeatureId(Fe(ids::kSaveInfo)), ListOfValuesItemId(0));
                caps.AddListOfFeaturesSupportedCapability(saveInfo, FeatureId(Fe(ids::kForceColorPdl)), true);
            }
            // Set for monochrome as well, so the default is an explicit false and not merely
            // absent.
            integrator.GetDefaultSettings().GetBooleanFeature(Path({ids::kColorSupported})).SetValue(color);
        };
    }
    void TearDown() override
    {
        // The switch is static, so tests of the rule sets in the same process need it turned back
        // on.
        DeviceInterface::SetRuleBuildersSkippedForTesting(false);
        ProductData::ResetProcessTablesForTests();
        ModelFixture::TearDown();
    }

    // Builds a fresh interface and populates the model with it. The interface is gone when this
    // returns, so tests look only at the model and the recorded rules. A null product means no
    // product data.
    void Integrate(ProductData* product, uint64_t driverCapabilityFlags = 0)
    {
        DeviceInterface di(CKString(u"T"), CKString(), nullptr, 0, 2, product, nullptr, CKString(u"public"),
                           CKString(u"private"), false);
        // Must come before Populate, because the flags take effect while the model integrates.
        di.SetDriverCapabilityFlagsForTesting(driverCapabilityFlags);
        Populate({&di});
    }

    // Rules whose target names the feature.
    size_t RulesTargeting(int feature)
    {
        // Counts rules, not mentions: a rule whose target names the feature more than once adds
        // one. Conditions outside the target are not looked at.
        size_t n = 0;
        for (const auto& rule : RecordedRules())
            if (rule->GetTargetCondition().DoesFeatureParticipate(Path({feature})))
                ++n;
        return n;
    }
};

TEST_F(IntegrationTest, CommonRulesFollowTheirGuards)
{
    struct Case {
        const char* name;
        const char* product;  // map lines, or null: no product data
        // The force-colour path adds rules only together with colour: the monochrome product has
        // the path and still gets the 16 unguarded ones.
        bool color, forceColorPath;
        // The unguarded rules come to 1 + 5 + 3 + 3 + 4 = 16. Without product data rule 25 makes
        // it 17. The colour product with the old level adds rule 18 and four colour-mode rules, 21
        // in all; the force-colour path adds three more for 24, and refusing colour changes on
        // documents adds rule 25 to the 21 for 22.
        size_t rules;
        size_t halftone;  // rule 18
        // One unguarded rule targets the colour mode, so each row has at least 1. The old
        // job-ticket level adds four for 5, and the force-colour path one more for 6. With a
        // job-ticket level only two are added, giving 3, and the rows without colour sync stay at
        // 1.
        size_t colorMode; // rules 20, 29-32 target kdrv-ms-color-mode (23 too)
    };
    // Without guards: 12 (no device detected), 13-17, 19-21, 26-28 and
    // 33-36; rule 25 where colour changes on documents are not allowed
    // (no product data, or the product says no).
    const Case cases[] = {
        {"no product data, monochrome", nullptr, false, false, 17, 0, 1},
        {"monochrome product", "FAMPATH: AB12\n", false, true, 16, 0, 1},
        {"colour product, old job-ticket level", "FAMPATH: AB12\n", true, false, 21, 1, 5},
        {"colour product with the force-colour path", "FAMPATH: AB12\n", true, true, 24, 1, 6},
        {"colour product with a job-ticket level", "FAMPATH: AB12\nKCPT_SUPPORT: 1.0\n", true, false, 19, 1, 3},
        {"colour FGQE: no colour sync", "FAMPATH: FGQE\n", true, false, 17, 1, 1},
        {"colour production family: no colour sync", "CONTROLLERFAMILY: O\nFAMPATH: AB12\n", true, false, 17, 1, 1},
        {"colour change on documents refused", "FAMPATH: AB12\nALLOWCOLORCHANGEONDOC: No\n", true, false, 22, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows use the same family with different lines, so the tables of the row before
        // must go first.
        ProductData::ResetProcessTablesForTests();
        color = c.color;
        forceColorPath = c.forceColorPath;
        ProductData product;
        if (c.product != nullptr)
            LoadProduct(product, c.product);
        // The product object exists in every row, but is handed over only when map lines were
        // loaded into it.
        Integrate(c.product != nullptr ? &product : nullptr);
        EXPECT_EQ(RecordedRules().size(), c.rules);
        EXPECT_EQ(RulesTargeting(ids::kMsUniHalftone), c.halftone);
        EXPECT_EQ(RulesTargeting(ids::kMsColorMode), c.colorMode);
        // Rules 1-11 belong to the fallback model only.
        EXPECT_EQ(RulesTargeting(ids::kMsTrueTypeOpt), 0u);
    }
}

// The common rules of a later model on the thread are copies of the first
// model's: equal rules, each an object of its own with options of its own,
// and equal again once the thread's patterns are dropped.
TEST_F(IntegrationTest, CommonRulesOfLaterModelsAreCopiesOfTheirOwn)
{
    // Colour and the force-colour path together give the largest set of the table above, 24 rules,
    // so as many patterns as possible are compared.
    color = true;
    forceColorPath = true;
    ProductData product;
    LoadProduct(product, "FAMPATH: AB12\n");
    // Earlier tests on this thread may have filled the cache. Clearing it makes the first
    // integration build the patterns itself.
    RuleSets::RulePatternCache::ForThisThread().Clear();
    Integrate(&product);
    // A copy of the list, whose shared pointers keep the first model's rules alive through the
    // later integrations. The address comparisons below are therefore between objects that exist
    // at the same time.
    const std::vector<SharedPtr<ConstraintMkIIDefinition>> first = RecordedRules();
    ASSERT_EQ(first.size(), 24u);
    // The pass with kept patterns must run first. After the second pass clears the cache, the
    // first model's rules still refer to the old patterns' options while the new rules refer to
    // new ones, so the option addresses differ.
    for (const bool dropPatterns : {false, true}) {
        SCOPED_TRACE(dropPatterns ? "patterns dropped" : "patterns kept");
        if (dropPatterns)
            RuleSets::RulePatternCache::ForThisThread().Clear();
        Integrate(&product);
        const std::vector<SharedPtr<ConstraintMkIIDefinition>>& later = RecordedRules();
        ASSERT_EQ(later.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            SCOPED_TRACE(i);
            // Equality does not take the definition id into account: the ids are expected to
            // differ just below.
            EXPECT_TRUE(later[i]->Equals(*first[i]));
            EXPECT_NE(later[i].get(), first[i].get());
            EXPECT_NE(later[i]->GetConstraintDefinitionId(), first[i]->GetConstraintDefinitionId());
            // Each reads its pattern's options until it changes them: the
            // same object while the pattern is kept.
            EXPECT_EQ(&later[i]->GetConstraintOptions() == &first[i]->GetConstraintOptions(), !dropPatterns);
            if (i > 0) {
                // Neighbouring rules must differ, which shows that Equals can tell rules apart and
                // that the matches above mean something. The first rule has no predecessor.
                EXPECT_FALSE(later[i]->Equals(*later[i - 1]));
            }
        }
    }
}

TEST_F(IntegrationTest, DriverFeaturesOptionsAndDefaults)
{
    struct Case {
        const char* name;
        const char* product;
        int company;
        bool trueGray;
    };
    // A company name that is not among the known ones gives the same choice as no product data,
    // 8725.
    const Case cases[] = {
        {"no product data", nullptr, 8725, false},
        {"company of its own", "FAMPATH: PTLS\nCOMPANYNAME: OV\n", 8727, true},
        {"any other company", "FAMPATH: AB12\nCOMPANYNAME: QQ\n", 8725, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductData::ResetProcessTablesForTests();
        ProductData product;
        if (c.product != nullptr)
            LoadProduct(product, c.product);
        Integrate(c.product != nullptr ? &product : nullptr);
        ListOfFeaturesRef defaults = model->GetDefaultSettings();
        // The list must hold the chosen company and nothing else, and the default must be that
        // same value.
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kPrinterCompanyName})), std::vector<int>{c.company});
        EXPECT_EQ(defaults.GetOptionFeature(Path({ids::kPrinterCompanyName})).GetValue().GetValueEnum(), c.company);
        const ValueId trueGray = defaults.GetOptionFeature(Path({ids::kTrueGrayGraphics})).GetValue();
        // Compares two truth values, so the rows without true gray also check that the default is
        // not the enabled one.
        EXPECT_EQ(trueGray.GetValueEnum() == ids::vTrueGrayEnabled, c.trueGray);
        if (c.trueGray) {
            EXPECT_EQ(OptionsOf(Caps(), Path({ids::kTrueGrayGraphics})),
                      (std::vector<int>{ids::vTrueGrayDisabled, ids::vTrueGrayEnabled}));
        }
        // Banner sheets first when job-sheets is supported.
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kJobIdentification})),
                  (std::vector<int>{ids::vPrintIdBannerSheet, ids::vPrintIdFirstPage, ids::vPrintIdAllPages}));
        EXPECT_EQ(defaults.GetOptionFeature(Path({ids::kJobIdentification})).GetValue().GetValueEnum(),
                  ids::vPrintIdBannerSheet);
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kXpsMirroredImage})), (std::vector<int>{ids::vXpsMsOff, ids::vXpsMsOn}));
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kDeviceAdminOvrDef})),
                  (std::vector<int>{ids::vAdminOvrDefaultsDisabled, ids::vAdminOvrDefaultsEnabled}));
        // Starts as false so that a call which reports success without writing the value is
        // noticed.
        bool change = false;
        EXPECT_TRUE(defaults.GetBooleanFeature(Path({ids::kUnidrvChangeColorModeOnDoc})).GetValue(change));
        EXPECT_TRUE(change);
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kPrinterControllerFamily})), std::vector<int>{5001});
        EXPECT_TRUE(Caps().IsFeatureRequired(Path({ids::kMsSeparator}), true));
    }
}

// Product "2964" loses its banner sheets only when bit
// 9 of the driver capability flags is set; any other product keeps them.
TEST_F(IntegrationTest, BannerSheetsOf2964GoWithBitNine)
{
    // The flags are 512 for bit 9 alone and 1088 for bits 10 and 6. The second row shows that
    // other bits do not remove the banner sheets, the third that bit 9 does nothing for another
    // product.
    const struct {
        const char* product;
        uint64_t flags;
        bool banner;
    } rows[] = {{"FAMPATH: 2964\n", 1u << 9, false},
                {"FAMPATH: 2964\n", (1u << 10) | (1u << 6), true},
                {"FAMPATH: 2965\n", 1u << 9, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.product) + " flags " + std::to_string(r.flags));
        ProductData::ResetProcessTablesForTests();
        ProductData product;
        LoadProduct(product, r.product);
        Integrate(&product, r.flags);
        std::vector<int> expected{ids::vPrintIdFirstPage, ids::vPrintIdAllPages};
        // Banner sheets belong at the front, since the option lists are compared in order.
        if (r.banner)
            expected.insert(expected.begin(), ids::vPrintIdBannerSheet);
        EXPECT_EQ(OptionsOf(Caps(), Path({ids::kJobIdentification})), expected);
        // The default has to follow the options: where banner sheets are not offered, they must
        // not remain the default either.
        EXPECT_EQ(model->GetDefaultSettings().GetOptionFeature(Path({ids::kJobIdentification})).GetValue().GetValueEnum() ==
                      ids::vPrintIdBannerSheet,
                  r.banner);
    }
}

// A printer of our driver whose product's devices keep restrictions.
class RestrictionsTest : public ModelFixture {
protected:
    productdata_test::ProductDataRoot root;
    // Declared after root, so it is destroyed before the installation it was loaded from.
    ProductData product;
    void SetUp() override
    {
        ModelFixture::SetUp();
        DeviceInterface::SetRuleBuildersSkippedForTesting(true);
        // The driver is installed before the queue is added, and the queue that AddQueue returns
        // is what the product is loaded for.
        root.InstallDriver();
        LoadProduct(product, "CBR_SUPPORT: 1.0\n", root.AddQueue(u"R"));
    }
    void TearDown() override
    {
        DeviceInterface::SetRuleBuildersSkippedForTesting(false);
        ModelFixture::TearDown();
    }
};

TEST_F(RestrictionsTest, TheDevicesRestrictionsAreImportedWhileTheModelIntegrates)
{
    // The device's restrictions, as the restrictions reader keeps them
    // (fetched once over HTTPS).
    kovra_test::TrustTestCa();
    kovra_test::HttpTestServer server;
    // Listens on the same loopback address that the reader and the device interface are given as
    // their device.
    server.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::Trusted);
    // Sends both ports to the test server. The setting is static, so it is put back once the
    // restrictions have been fetched.
    KHttp::SetPortsForTesting(server.Port(), server.Port());
    std::ifstream in(std::string(KOVRA_CBR_TEST_DATA) + "/cbr_tray_colour.xml", std::ios::binary);
    const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing test file would read as an empty string and otherwise show up only as a confusing
    // failure later.
    ASSERT_FALSE(answer.empty());
    server.SetRoute("/", 200, answer);
    {
        // The reader goes out of scope before any model is built, so the import below depends on
        // what was kept and not on this object.
        ContextBasedRestrictions reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.2"), &product, false);
        ByteBuffer document;
        ASSERT_TRUE(reader.GetRestrictions(document));
    }
    KHttp::SetPortsForTesting(0, 0);

    // The model integrates: the user-restricted default (set when the
    // device's source supports the feature) brings the restrictions in, as
    // rules of this integration; without it nothing is imported.
    size_t rulesWithout = 0;
    // The unrestricted pass has to come first, because it supplies the rule count that the
    // restricted pass is measured against.
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted" : "not restricted");
        // Takes the flag by value, since the function is stored in the device and outlives this
        // pass of the loop.
        device.integrate = [restricted](SourceDataIntegratorInterfaces& integrator) {
            if (restricted) {
                SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {ids::kCbrUserRestricted});
                integrator.GetDefaultSettings().GetBooleanFeature(Path({ids::kCbrUserRestricted})).SetValue(true);
            }
        };
        DeviceInterface di(CKString(u"R"), CKString(u"127.0.0.2"), nullptr, 0, 2, &product, nullptr,
                           CKString(u"public"), CKString(u"private"), false);
        Populate({&di});
        // Belongs to the model, so the reference must not be used after the reset at the end of
        // the pass.
        CbrServices& services = model->GetCbrServices();
        if (!restricted) {
            rulesWithout = RecordedRules().size();
            EXPECT_EQ(services.GetCbrList().GetSize(), 0u);
        } else {
            EXPECT_EQ(services.GetCbrList().GetSize(), 2u);
            // Without this, an import that offered no rules would satisfy the sum below.
            ASSERT_GT(services.GetNumberOfDefinitionsOffered(), 0);
            // Each definition offered must have become exactly one more rule. Their number is
            // taken from the services because it need not equal the two restrictions in the list.
            EXPECT_EQ(RecordedRules().size(), rulesWithout + size_t(services.GetNumberOfDefinitionsOffered()));
        }
        // Drops the model while the interface it was populated with is still in scope, and lets
        // the next pass start afresh.
        model.reset();
    }
}

}  // namespace
