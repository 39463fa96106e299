// Job accounting on a real data model: the features, options and defaults
// it declares for a product (golden dumps with the rules), the rules on the
// engine, and the prompt option following the custom prompts, the installed
// accounting system and the user id.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/tests/RecordingRules.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
ValueId V(int v) { return vertical::Value(v); }
FeatureId F(int f) { return vertical::Feature(f); }

constexpr int kPrompt = 240, kSystem = 239, kInstalled = 938, kFaxOut = 266, kColour = 778, kFax = 779,
              kColourAndFax = 780, kCustomPrompt = 777, kUserEncryption = 843, kUserId = 244, kUserIdEdit = 1010;

// The device: the accounting system among the installed options, and, when
// asked, the fax unit, the installed system, the connection and the
// standard accounting attributes (ids, pass codes, protection schemes).
class Device : public DataSource {
public:
    Device(bool accounting, bool full) : m_accounting(accounting), m_full(full) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), F(926), true);
        if (m_accounting) {
            caps.AddListOfFeaturesSupportedCapability(Path({926}), F(kSystem), true);
            caps.AddOptionsCapability(Path({926, kSystem}), {V(7620), V(7621), V(7622), V(7623)}, false);
            defaults.GetOptionFeature(Path({926, kSystem})).SetValue(V(7621), true, false);
        }
        if (!m_full)
            return;
        caps.AddListOfFeaturesSupportedCapability(Path({926}), {F(kFaxOut), F(kInstalled)}, true);
        caps.AddOptionsCapability(Path({926, kFaxOut}), {V(7920), V(7921)}, false);
        defaults.GetOptionFeature(Path({926, kFaxOut})).SetValue(V(7921), true, false);
        caps.AddOptionsCapability(Path({926, kInstalled}), {V(7620), V(7621), V(7622), V(7623)}, false);
        defaults.GetOptionFeature(Path({926, kInstalled})).SetValue(V(7621), true, false);
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), {F(79), F(80), F(847), F(848), F(849), F(852), F(853), F(421)}, true);
        for (int f : {848, 849}) {
            caps.AddOptionsCapability(Path({f}), {V(8790), V(8795)}, false);
            defaults.GetOptionFeature(Path({f})).SetValue(V(8795), true, false);
        }
        caps.AddOptionsCapability(Path({421}), {V(8200), V(8201), V(8202)}, false);
        defaults.GetOptionFeature(Path({421})).SetValue(V(8200), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_accounting, m_full;
};

ProductData ProductFromFacts(const std::string& facts) {
    const CKString folder(u"C:\\ProgramData\\maps");
    const std::string linux = productdata_test::Linux(folder);
    plat::EnsureDirectory(linux, 0755);
    productdata_test::WriteFile(linux + "/test.map", "Model: M\n" + facts);
    ProductData data;
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    EXPECT_TRUE(data.UpdateRegistryMappings(folder, false));
    EXPECT_TRUE(data.Initialize(nullptr, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
    return data;
}

// Colour, fax, code 9 for the standard system, colour prompts allowed.
#define KOVRA_COLOUR_FAX_CODE9 "COLORCAPABLE: color\nLANFAX: yes\nACCOUNTINGPROMPTS: color,ksa\n"
constexpr char kColourFaxCode9NoKbds[] = KOVRA_COLOUR_FAX_CODE9;
constexpr char kColourFaxCode9[] = KOVRA_COLOUR_FAX_CODE9 "KBDS_SUPPORT: 2\n";
constexpr char kMonochrome[] = "COLORCAPABLE: monochrome\n";

class AccountingModel {
public:
    AccountingModel(const std::string& facts, bool accounting, bool full)
        : product(ProductFromFacts(facts)), device(accounting, full) {
        feature.SetPrinterContext(nullptr, &product, nullptr);
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, &feature};
        model->PopulateFromSourceData(sources, false);
    }
    // The job's list of supported features (a merge adds its features sorted).
    std::vector<int> Declared() {
        std::vector<FeatureId> declared;
        model->GetCapabilitiesRef()
            .GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, true, false)
            .GetVectorOfFeatures(declared);
        std::vector<int> out;
        for (const FeatureId& f : declared)
            out.push_back(f.GetFeatureEnum());
        return out;
    }
    std::vector<int> Options(std::initializer_list<int> path) {
        std::vector<ValueId> values;
        model->GetCapabilitiesRef().GetOptions(Path(path), values);
        std::vector<int> out;
        for (const ValueId& v : values)
            out.push_back(v.GetValueEnum());
        return out;
    }
    int Option(std::initializer_list<int> path) { return model->GetOptionFeature(Path(path)).GetValue().GetValueEnum(); }
    void Set(std::initializer_list<int> path, int value) {
        model->GetOptionFeature(Path(path)).SetValue(V(value), true, false);
    }
    bool Boolean(int f) {
        bool b = true;
        model->GetBooleanFeature(Path({f})).GetValue(b);
        return b;
    }
    void SetBoolean(int f, bool b) { model->GetBooleanFeature(Path({f})).SetValue(b); }

    productdata_test::ProductDataRoot productRoot;
    plat::ScopedKovraRoot root;
    ProductData product;
    Device device;
    JobAccountingVerticalFeature feature;
    ProductStringLoader loader;
    std::unique_ptr<DataModelManager> model;
};

std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum Kind { kOption, kBoolean, kInteger, kString };

// The job's list of supported features in declaration order, then every
// feature the accounting model may declare with its options, range and
// value as built.
std::string DumpDeclarations(AccountingModel& m) {
    const std::pair<int, Kind> features[] = {
        {240, kOption},   {241, kOption},   {242, kOption},   {1003, kBoolean}, {1002, kOption},  {1005, kBoolean},
        {243, kOption},   {1004, kBoolean}, {246, kOption},   {733, kInteger},  {746, kBoolean},  {777, kBoolean},
        {778, kBoolean},  {779, kBoolean},  {780, kBoolean},  {959, kBoolean},  {245, kString},   {244, kString},
        {1010, kOption},  {604, kString},   {843, kOption},   {606, kString},   {605, kString},   {844, kOption},
    };
    std::ostringstream out;
    out << "job";
    for (int f : m.Declared())
        out << ' ' << f;
    out << '\n';
    for (const auto& [f, kind] : features) {
        out << f;
        switch (kind) {
        case kOption:
            out << " options";
            for (int v : m.Options({f}))
                out << ' ' << v;
            out << " value " << m.Option({f});
            break;
        case kBoolean:
            out << " value " << (m.Boolean(f) ? "true" : "false");
            break;
        case kInteger: {
            int32_t lower = -1, upper = -1, value = -1;
            m.model->GetCapabilitiesRef().GetIntegerRange(Path({f}), lower, upper);
            m.model->GetIntegerFeature(Path({f})).GetValue(value);
            out << " range " << lower << ".." << upper << " value " << value;
            break;
        }
        case kString: {
            CKString text(u"?");
            m.model->GetStringFeature(Path({f})).GetValue(text);
            out << " value \"" << text.ToUtf8() << '"';
            break;
        }
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace

TEST(JobAccountingModel, DeclarationsAndRulesMatchTheirGoldenDumps) {
    struct Case {
        const char* golden;
        const char* facts;
        bool full;
        size_t rules;
    };
    const Case cases[] = {
        {"job_accounting_model_colour_fax_code9.txt", kColourFaxCode9, true, 4},
        {"job_accounting_model_monochrome.txt", kMonochrome, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        AccountingModel m(c.facts, true, c.full);
        const std::string declarations = DumpDeclarations(m);
        JobAccountingVerticalFeature rules;
        rules.SetPrinterContext(nullptr, &m.product, nullptr);
        complugintest::RecordingRules recording(*m.model);
        rules.IntegrateSourceData(recording);
        const std::string dump = declarations + recording.recorder.Dump();
        const std::string golden = DataPath(c.golden);
        if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
            std::ofstream(golden, std::ios::binary) << dump;
        EXPECT_EQ(dump, ReadText(golden));
        EXPECT_EQ(recording.recorder.Entries().size(), c.rules);
    }
}

TEST(JobAccountingModel, PrinterWithoutAccountingGetsNothing) {
    AccountingModel m(kColourFaxCode9, false, true);
    EXPECT_EQ(m.Declared(), (std::vector<int>{926, 79, 80, 421, 847, 848, 849, 852, 853}));
    EXPECT_EQ(m.Option({241}), 5001);
    EXPECT_FALSE(m.model->GetOptionFeature(Path({1010})).IsSpecified());
    JobAccountingVerticalFeature rules;
    rules.SetPrinterContext(nullptr, &m.product, nullptr);
    complugintest::RecordingRules recording(*m.model);
    rules.IntegrateSourceData(recording);
    EXPECT_TRUE(recording.recorder.Entries().empty());
}

TEST(JobAccountingModel, ProtectionSchemeFollowsTheInstalledSystem) {
    AccountingModel m(kColourFaxCode9, true, true);
    EXPECT_EQ(m.Option({kUserEncryption}), 8795);
    m.Set({926, kSystem}, 7620);
    EXPECT_EQ(m.Option({kUserEncryption}), 5001);
    EXPECT_EQ(m.Option({844}), 5001);
    m.Set({926, kSystem}, 7622);
    EXPECT_NE(m.Option({kUserEncryption}), 5001);
    EXPECT_NE(m.Option({844}), 5001);
}

TEST(JobAccountingModel, CustomPromptOffClearsThePromptChoices) {
    AccountingModel m(kColourFaxCode9, true, true);
    // Code 9 on the standard system: the user's switches decide.
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641}));
    m.SetBoolean(kCustomPrompt, true);
    for (int f : {kColour, kFax, kColourAndFax})
        m.SetBoolean(f, true);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641, 7644, 7645, 7647}));
    m.Set({kPrompt}, 7645);
    EXPECT_EQ(m.Option({kPrompt}), 7645);

    m.SetBoolean(kCustomPrompt, false);
    for (int f : {kColour, kFax, kColourAndFax})
        EXPECT_FALSE(m.Boolean(f)) << f;
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641}));
    EXPECT_EQ(m.Option({kPrompt}), 7641);

    // Switched on again, a prompt that is possible returns.
    m.SetBoolean(kColour, true);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641, 7644}));
    // Fax prompts need the fax unit installed.
    m.Set({926, kFaxOut}, 7920);
    m.SetBoolean(kFax, true);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641, 7644}));
}

TEST(JobAccountingModel, WithoutAnAccountingSystemTheProductPermissionsDecide) {
    AccountingModel m(kColourFaxCode9, true, true);
    for (int f : {kColour, kFax, kColourAndFax})
        m.SetBoolean(f, false);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641}));
    // No system: colour prompts are allowed, fax prompts are not, either is
    // enough for colour and fax.
    m.Set({926, kSystem}, 7620);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641, 7644, 7647}));
    // The network system without code 9 for it: the permissions again.
    m.Set({926, kSystem}, 7622);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641, 7644, 7647}));
    // Back to the standard system: the switches, all off.
    m.Set({926, kSystem}, 7621);
    EXPECT_EQ(m.Options({kPrompt}), (std::vector<int>{7640, 7641}));
}

TEST(JobAccountingModel, InstalledSystemIsCopiedOnlyWhenConnectedWithData) {
    struct Case {
        int connection;
        int installed;
        int selection;
    };
    const Case cases[] = {{8200, 7622, 7621}, {8201, 7622, 7622}, {8202, 7623, 7623}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        AccountingModel m(kColourFaxCode9, true, true);
        m.Set({421}, c.connection);
        m.Set({926, kInstalled}, c.installed);
        EXPECT_EQ(m.Option({926, kSystem}), c.selection);
    }
    // A product without the KBDS queries never copies.
    AccountingModel m(kColourFaxCode9NoKbds, true, true);
    ASSERT_TRUE(m.product.GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank());
    m.Set({421}, 8202);
    m.Set({926, kInstalled}, 7622);
    EXPECT_EQ(m.Option({926, kSystem}), 7621);
}

TEST(JobAccountingModel, UserIdEditableUnlessItHoldsTheFixedText) {
    AccountingModel m(kColourFaxCode9, true, true);
    EXPECT_EQ(m.Option({kUserIdEdit}), JobAccountingVerticalFeature::kAllowEdit);
    const CKString fixed = TextResourceLoader::LoadStringW(JobAccountingVerticalFeature::kUserIdFixedText);
    ASSERT_FALSE(fixed.IsEmpty());
    const struct {
        CKString text;
        int edit;
    } cases[] = {{fixed, 10096}, {CKString(u"alice"), 10095}, {CKString(), 10095}, {fixed + u" ", 10095}};
    for (const auto& c : cases) {
        m.model->GetStringFeature(Path({kUserId})).SetValue(c.text);
        m.feature.UpdateCurrentSettings(*m.model);
        EXPECT_EQ(m.Option({kUserIdEdit}), c.edit) << c.text.ToUtf8();
    }
}

// The plug-in's provider holds the accounting and secure-print features in
// their slots of the list of data sources; a model built from that list
// gets their features.
TEST(JobAccountingModel, ProviderListsTheFeaturesInTheirSlots) {
    productdata_test::ProductDataRoot productRoot;
    plat::ScopedKovraRoot root;
    ProductData product = ProductFromFacts(kColourFaxCode9);
    Device device(true, true);
    class JobPassword : public DataSource {
    public:
        void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
            integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                                        F(638), true);
        }
        void UpdateCurrentSettings(FeatureServices&) override {}
    } password;

    DataSourceProviderWithDataSources provider;
    provider.GetJobAccountingVerticalFeature()->SetPrinterContext(nullptr, &product, nullptr);
    provider.GetAdvSecurePrintVerticalFeature()->SetPrinterContext(nullptr, &product, nullptr);
    std::vector<std::pair<int32_t, DataSource*>> list;
    provider.GetDataSources(list);
    std::vector<DataSource*> sources{&device, &password};
    for (const auto& [kind, source] : list) {
        if (kind == vertical::kTagJobAccounting)
            EXPECT_EQ(source, static_cast<DataSource*>(provider.GetJobAccountingVerticalFeature()));
        else if (kind == vertical::kTagAdvSecurePrint)
            EXPECT_EQ(source, static_cast<DataSource*>(provider.GetAdvSecurePrintVerticalFeature()));
        else
            continue;
        sources.push_back(source);
    }
    ASSERT_EQ(sources.size(), 4u);

    ProductStringLoader loader;
    DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
    model.PopulateFromSourceData(sources, false);
    std::vector<FeatureId> declared;
    model.GetCapabilitiesRef()
        .GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, true, false)
        .GetVectorOfFeatures(declared);
    auto has = [&](int f) {
        return std::any_of(declared.begin(), declared.end(),
                           [f](const FeatureId& id) { return id.GetFeatureEnum() == f; });
    };
    for (int f : {240, 244, 733, 777, 645, 646, 647, 486})
        EXPECT_TRUE(has(f)) << f;
    // The observers registered through the model: the custom prompts still
    // drive the prompt option.
    model.GetBooleanFeature(Path({kCustomPrompt})).SetValue(true);
    model.GetBooleanFeature(Path({kColour})).SetValue(true);
    std::vector<ValueId> prompts;
    model.GetCapabilitiesRef().GetOptions(Path({kPrompt}), prompts);
    EXPECT_EQ(prompts.size(), 3u);
}
