// The helpers' rules on small data models whose features a test device
// declares: the stapling walk over two staple features, the output-colour
// mapping, the accounting system's generic keywords by supported values,
// the banner page and values a feature does not know, restoring defaults,
// the release of the object and the stapling finishers.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "complugins/settingshelper/tests/HelperFixture.h"
#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/EventId.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "toolbox/env/ProductStringLoader.h"
#include "complugins/settingshelper/tests/HandlerTestAccess.h"


using namespace helpertest;

namespace {

FeatureIdWithContext Key(const char16_t* text) {
    FeatureIdWithContext key;
    EXPECT_TRUE(AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(CKString(text), key))
        << U8(text);
    return key;
}
FeatureId F(const char16_t* name) { return FeatureId(CKString(name)); }
ValueId V(int32_t v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

// Option features with their values (other features with none);
// accounting-system values below the installed options; nothing else.
struct Option {
    const char16_t* feature;
    std::vector<int32_t> values;
};

class Device : public DataSource {
public:
    Device(std::vector<Option> options, std::vector<int32_t> accounting, std::vector<Option> installed)
        : m_options(std::move(options)), m_accounting(std::move(accounting)), m_installed(std::move(installed)) {
        if (!m_accounting.empty())
            m_installed.push_back({u"kdrv-dev-job-accounting-system-selection", m_accounting});
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (const Option& o : m_options)
            root.push_back(F(o.feature));
        if (!m_installed.empty())
            root.push_back(F(u"installable-options-actual-col"));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        for (const Option& o : m_options) {
            if (o.values.empty())
                continue;  // a feature of another kind: supported only
            std::vector<ValueId> values;
            for (int32_t v : o.values)
                values.push_back(V(v));
            caps.AddOptionsCapability(Key(o.feature), values, false);
        }
        for (const Option& o : m_installed) {
            caps.AddListOfFeaturesSupportedCapability(Key(u"installable-options-actual-col"), F(o.feature), true);
            std::vector<ValueId> values;
            for (int32_t v : o.values)
                values.push_back(V(v));
            caps.AddOptionsCapability(Key((std::u16string(u"installable-options-actual-col/") + o.feature).c_str()),
                                      values, false);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::vector<Option> m_options;
    std::vector<int32_t> m_accounting;
    std::vector<Option> m_installed;
};

struct Model {
    Model(std::vector<Option> options, std::vector<int32_t> accounting = {}, std::vector<Option> installed = {})
        : device(std::move(options), std::move(accounting), std::move(installed)),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false),
          helper(MakeHelper()) {
        std::vector<DataSource*> sources{&device};
        manager.PopulateFromSourceData(sources, false);
        KovraPrintDriverApiHandlerTestAccess::Bind(*helper, manager.GetFeatureServices());
    }
    std::string Get(const char16_t* keyword, HRESULT expected = S_OK) {
        const char16_t* v = nullptr;
        bool spec = false;
        EXPECT_EQ(static_cast<uint32_t>(helper->GetStringOrKeywordValue(keyword, &v, &spec)),
                  static_cast<uint32_t>(expected))
            << U8(keyword);
        return U8(v);
    }
    HRESULT Set(const char16_t* keyword, const char16_t* value) {
        return helper->SetStringOrKeywordValue(keyword, value);
    }
    std::vector<std::string> Values(const char16_t* keyword) {
        KovraStringArray a = nullptr;
        int32_t n = 0;
        EXPECT_EQ(helper->GetSupportedKeywordValues(keyword, &a, &n), S_OK) << U8(keyword);
        return Strings(a, n);
    }
    int32_t Current(const char16_t* feature) {
        return manager.GetFeatureServices().GetOptionFeature(Key(feature)).GetValue().GetValueEnum();
    }

    plat::ScopedKovraRoot root;
    Device device;
    ProductStringLoader loader;
    DataModelManager manager;
    HelperPtr helper;
};

constexpr const char16_t* kOne = u"kdrv-ui-finshing-1-staple";
constexpr const char16_t* kTwo = u"kdrv-ui-finshing-2-staples";

}  // namespace

// The six staple features are known to every model (the vocabulary's); two
// of them offer staples here.
TEST(SettingsHelperRules, StaplingWalkOverTwoFeatures) {
    Model m({{kOne, {8023, 8024}}, {kTwo, {8031, 8034}}});
    EXPECT_EQ(m.Values(u"stapling.helper"),
              (std::vector<std::string>{"no-staple", "no-staple", "one-staple-left-corner", "one-staple-bottom-corner",
                                        "no-staple", "no-staple", "two-staple-left", "two-staple-bottom", "no-staple",
                                        "no-staple"}));
    EXPECT_EQ(m.Get(u"stapling.helper"), "no-staple");
    // The first feature that takes the value ends the walk.
    EXPECT_EQ(m.Set(u"stapling.helper", u"two-staple-left"), S_OK);
    EXPECT_EQ(m.Current(kTwo), 8031);
    EXPECT_EQ(m.Get(u"stapling.helper"), "two-staple-left");
    EXPECT_EQ(m.Set(u"stapling.helper", u"one-staple-left-corner"), S_OK);
    EXPECT_EQ(m.Current(kOne), 8023);
    EXPECT_EQ(m.Current(kTwo), 8031);
    EXPECT_EQ(m.Get(u"stapling.helper"), "one-staple-left-corner");  // the first specified staple in order
    // "no-staple" goes to every feature.
    EXPECT_EQ(m.Set(u"stapling.helper", u"no-staple"), S_OK);
    EXPECT_EQ(m.Current(kOne), 5001);
    EXPECT_EQ(m.Current(kTwo), 5001);
    EXPECT_EQ(m.Get(u"stapling.helper"), "no-staple");
    // No feature takes four staples: the last attempt's answer.
    EXPECT_EQ(m.Set(u"stapling.helper", u"four-staple"), E_KVR_VALUE_UNSUPPORTED);
    EXPECT_EQ(m.Set(u"stapling.helper", u"seven-staple"), E_KVR_UNKNOWN_VALUE);
    EXPECT_EQ(m.helper->UnspecifyAttribute(u"stapling.helper"), E_FAIL);
}

// "color-adjustment-set" is consulted before "color-effects-type" (the
// vocabulary supports it on every model); each has its own two numbers.
TEST(SettingsHelperRules, OutputColourMapping) {
    Model m({{u"color-effects-type", {5970, 5971}}, {u"color-adjustment-set", {6019, 6018, 6020}}});
    bool b = false;
    EXPECT_EQ(m.helper->IsFeatureSupported(u"output-color.helper", &b), S_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(m.Values(u"output-color.helper"),
              (std::vector<std::string>{"automatic-color-output", "force-mono-output", "custom-color-output"}));
    EXPECT_EQ(m.Set(u"output-color.helper", u"force-mono-output"), S_OK);
    EXPECT_EQ(m.Current(u"color-adjustment-set"), 6018);
    EXPECT_EQ(m.Current(u"color-effects-type"), 5001);
    EXPECT_EQ(m.Get(u"output-color.helper"), "force-mono-output");
    EXPECT_EQ(m.Set(u"output-color.helper", u"automatic-color-output"), S_OK);
    EXPECT_EQ(m.Current(u"color-adjustment-set"), 6019);
    EXPECT_EQ(m.Get(u"output-color.helper"), "automatic-color-output");
    EXPECT_EQ(m.Set(u"output-color.helper", u"custom-color-output"), E_KVR_CUSTOM_COLOR);
    EXPECT_EQ(m.Set(u"output-color.helper", u"purple"), E_KVR_VALUE_UNSUPPORTED);
    EXPECT_EQ(m.helper->UnspecifyAttribute(u"output-color.helper"), E_FAIL);
}

TEST(SettingsHelperRules, AccountingGenericKeywordsBySupportedValues) {
    const struct Case {
        std::vector<int32_t> supported;
        const char16_t* keyword;
        HRESULT result;
        const char* selected;
    } cases[] = {
        {{7620, 7624, 7626}, u"generic-accountid.helper", S_OK, "accounting-vonta-user-and-account"},
        {{7620, 7623, 7626}, u"generic-userid.helper", S_OK, "accounting-vonta-user-and-account"},
        {{7620, 7630, 7623}, u"generic-userid.helper", S_OK, "internal-tallimet"},
        {{7620, 7626, 7622}, u"generic-userid-and-accountid.helper", S_OK, "network"},
        {{7620, 7625}, u"generic-billing.helper", S_OK, "accounting-vonta-billing-only"},
        {{7620, 7627, 7621}, u"generic-sendall.helper", S_OK, "standard"},
        {{7620, 7621}, u"generic-billing.helper", E_KVR_VALUE_UNSUPPORTED, "none"},
        {{7620, 7621}, u"network", E_KVR_VALUE_UNSUPPORTED, "none"},
        {{7620, 7621}, u"standard", S_OK, "standard"},
        {{7620, 7621}, u"anything", E_KVR_VALUE_UNSUPPORTED, "none"},
    };
    for (const Case& c : cases) {
        Model m({}, c.supported);
        EXPECT_EQ(static_cast<uint32_t>(m.Set(u"accounting-system-selection.helper", c.keyword)),
                  static_cast<uint32_t>(c.result))
            << U8(c.keyword);
        EXPECT_EQ(m.Get(u"accounting-system-selection.helper"), c.selected) << U8(c.keyword);
    }
    Model m({}, {7620, 7624, 7626});
    EXPECT_EQ(m.Values(u"accounting-system-selection.helper"),
              (std::vector<std::string>{"none", "accounting-vonta-account-only", "accounting-vonta-user-and-account"}));
    // Without the feature only "none" can be chosen.
    Model without({});
    EXPECT_EQ(without.Set(u"accounting-system-selection.helper", u"none"), S_OK);
    EXPECT_EQ(without.Set(u"accounting-system-selection.helper", u"standard"), E_KVR_UNSUPPORTED);
}

TEST(SettingsHelperRules, BannerPageAndUnknownValues) {
    Model m({{u"job-sheets", {9587, 9585}}, {u"kdrv-job-type", {7890, 7891}}});
    EXPECT_EQ(m.Values(u"banner-page.helper"), (std::vector<std::string>{"on", "off"}));
    EXPECT_EQ(m.Get(u"banner-page.helper"), "off");
    EXPECT_EQ(m.Set(u"banner-page.helper", u"on"), S_OK);
    EXPECT_EQ(m.Current(u"job-sheets"), 9587);
    EXPECT_EQ(m.Get(u"banner-page.helper"), "on");
    EXPECT_EQ(m.Set(u"banner-page.helper", u"sometimes"), E_KVR_UNKNOWN_VALUE);
    EXPECT_EQ(m.helper->UnspecifyAttribute(u"banner-page.helper"), S_OK);
    EXPECT_EQ(m.Get(u"banner-page.helper"), "off");

    // A name the feature does not know, and a known one it does not offer.
    EXPECT_EQ(m.Set(u"kdrv-job-type", u"no-such-job-type"), E_KVR_UNKNOWN_VALUE);
    EXPECT_EQ(m.Set(u"job-sheets", u"none"), S_OK);
    EXPECT_EQ(m.Set(u"kdrv-job-type", u"secure-print"), S_OK);
    EXPECT_EQ(m.Get(u"kdrv-job-type"), "secure-print");

    // A model without job sheets: the banner helper is not there.
    Model bare({});
    bool b = true;
    EXPECT_EQ(bare.helper->IsFeatureSupported(u"banner-page.helper", &b), E_KVR_UNSUPPORTED);
    EXPECT_EQ(bare.Set(u"banner-page.helper", u"on"), E_KVR_UNSUPPORTED);
}

// The secure-print override: the job type becomes secure print and the
// pass code is kept; it is never read back; unspecifying it returns the job
// to a normal print.
TEST(SettingsHelperRules, SecurePrintOverride) {
    Model m({{u"kdrv-job-type", {7890, 7891}}, {u"kdrv-job-password-override", {}}});
    const char16_t* kHelper = u"override-secure-print-pin-and-set-job-type.helper";
    bool b = false;
    ASSERT_EQ(m.helper->IsFeatureSupported(kHelper, &b), S_OK);
    ASSERT_EQ(m.Set(kHelper, u"4711"), S_OK);
    EXPECT_EQ(m.Current(u"kdrv-job-type"), 7891);
    CKString stored;
    m.manager.GetFeatureServices().GetStringFeature(Key(u"kdrv-job-password-override")).GetValue(stored);
    EXPECT_EQ(stored, u"4711");
    EXPECT_EQ(m.Get(kHelper, E_KVR_PROTECTED), "(null)");
    EXPECT_EQ(m.Get(u"kdrv-job-password-override", E_KVR_PROTECTED), "(null)");  // no string handed out
    ASSERT_EQ(m.helper->UnspecifyAttribute(kHelper), S_OK);
    EXPECT_EQ(m.Current(u"kdrv-job-type"), 7890);
    EXPECT_FALSE(
        m.manager.GetFeatureServices().GetStringFeature(Key(u"kdrv-job-password-override")).IsSpecified());

    // A printer whose job type offers no secure print.
    Model plain({{u"kdrv-job-type", {7890}}, {u"kdrv-job-password-override", {}}});
    EXPECT_EQ(plain.Set(kHelper, u"4711"), E_KVR_VALUE_UNSUPPORTED);
}

// An installable-option alias reads and sets its option below the installed
// options; an option the device does not have answers "not supported" with
// S_OK.
TEST(SettingsHelperRules, InstallableOptionAlias) {
    Model m({}, {}, {{u"installable-tuvrel-module-actual", {7844, 7845}}});
    bool b = false;
    EXPECT_EQ(m.helper->IsFeatureSupported(u"installable-tuvrel-module.alias", &b), S_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(m.helper->IsFeatureSupported(u"installable-tri-fold.alias", &b), S_OK);
    EXPECT_FALSE(b);
    EXPECT_EQ(m.Set(u"installable-tuvrel-module.alias", u"gx"), S_OK);
    EXPECT_EQ(m.Current(u"installable-options-actual-col/installable-tuvrel-module-actual"), 7845);
    EXPECT_EQ(m.Get(u"installable-tuvrel-module.alias"), "gx");
    EXPECT_EQ(m.Get(u"installable-options-actual-col/installable-tuvrel-module-actual"), "gx");
    EXPECT_EQ(m.Values(u"installable-tuvrel-module.alias").size(), 2u);
    EXPECT_EQ(m.Values(u"installable-options-actual-col/installable-tuvrel-module-actual").size(), 2u);
    EXPECT_EQ(m.Set(u"installable-tuvrel-module.alias", u"no-such-unit"), E_KVR_UNKNOWN_VALUE);
}

namespace {

// Counts the events of one number that the model delivers.
class EventCounter : public IObserver {
public:
    EventCounter(FeatureServices& services, int32_t event) : m_services(services), m_event(event) {
        m_services.RegisterObserver(*this, EventId(static_cast<DataModelIds::EventEnum>(event)), 0);
    }
    ~EventCounter() override {
        m_services.UnregisterObserver(*this, EventId(static_cast<DataModelIds::EventEnum>(m_event)), 0);
    }
    void ProcessNotification(const INotification&, unsigned) override { ++count; }
    int count = 0;

private:
    FeatureServices& m_services;
    int32_t m_event;
};

int32_t ValueOf(const char16_t* feature, const char16_t* name) {
    return ValueId(F(feature), CKString(name)).GetValueEnum();
}

}  // namespace

// Document sessions restore the user-interface defaults with the paper of
// the user's country; printer properties restore every default.
TEST(SettingsHelperRules, RestoreDefaultsByCountryAndSession) {
    constexpr const char16_t* kFit = u"kdrv-fit-to-new-size";
    const int32_t letter = ValueOf(kFit, u"na-letter");
    const int32_t a4 = ValueOf(kFit, u"iso-a4");
    const struct Case {
        const char* locale;
        KovraPrintDriverApiHandler::SessionKind kind;
        int32_t fit;
        int uiDefaults, allDefaults;
    } cases[] = {
        {"en_US.UTF-8", KovraPrintDriverApiHandler::kPreferences, letter, 1, 0},
        {"es_MX.UTF-8", KovraPrintDriverApiHandler::kDevmode, letter, 1, 0},
        {"de_DE.UTF-8", KovraPrintDriverApiHandler::kDefaults, a4, 1, 0},
        {"en_US.UTF-8", KovraPrintDriverApiHandler::kPrinterProperties, DataModelIds::VALUE_UNSPECIFIED, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " session " + std::to_string(c.kind));
        plat::ScopedEnvironmentVariable lcAll("LC_ALL", c.locale);
        Model m({{kFit, {letter, a4}}});
        KovraPrintDriverApiHandlerTestAccess::Bind(*m.helper, &m.manager.GetFeatureServices(), c.kind);
        EventCounter ui(m.manager.GetFeatureServices(), DataModelIds::EVENT_DRIVER_UI_DEFAULT_ALL);
        EventCounter all(m.manager.GetFeatureServices(), DataModelIds::EVENT_DRIVER_DEFAULT_ALL);
        EXPECT_EQ(m.helper->RestoreDefaults(), S_OK);
        EXPECT_EQ(m.Current(kFit), c.fit);
        EXPECT_EQ(ui.count, c.uiDefaults);
        EXPECT_EQ(all.count, c.allDefaults);
    }
}

// Releasing the object cancels the user interface of a model it built, on
// the model's thread only; without a model nothing is sent.
TEST(SettingsHelperRules, ReleaseCancelsOnlyABuiltModelOnItsThread) {
    {
        Model m({});
        EventCounter cancel(m.manager.GetFeatureServices(), DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL);
        m.helper.reset();
        EXPECT_EQ(cancel.count, 1);
    }
    {
        Model m({});
        EventCounter cancel(m.manager.GetFeatureServices(), DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL);
        std::thread([&] { m.helper.reset(); }).join();
        EXPECT_EQ(cancel.count, 0);
    }
    {
        Model m({});
        EventCounter cancel(m.manager.GetFeatureServices(), DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL);
        KovraPrintDriverApiHandlerTestAccess::Bind(*m.helper, nullptr);  // the session never built its model
        m.helper.reset();
        EXPECT_EQ(cancel.count, 0);
    }
}

// A device with a stapling finisher and a unit that cannot staple: only the
// finisher is listed, under the caller's key.
TEST(SettingsHelperRules, StaplingFinishersOfTheInstalledUnits) {
    constexpr const char16_t* kUnit = u"installable-output-delivery-unit-actual";
    const int32_t finisher = 7793;
    const int32_t stacker = 7800;
    Model m({}, {}, {{kUnit, {stacker, finisher}}});
    KovraStringArray a = nullptr;
    int32_t n = -1;
    ASSERT_EQ(m.helper->GetSupportedStaplingFinishers(u"q", &a, &n), S_OK);
    ASSERT_EQ(Strings(a, n), (std::vector<std::string>{ValueId(V(finisher)).GetValueName().ToUtf8()}));
    EXPECT_EQ(a[n], nullptr);
    // Without the unit the list is empty and still S_OK.
    Model none({});
    ASSERT_EQ(none.helper->GetSupportedStaplingFinishers(u"q", &a, &n), S_OK);
    EXPECT_EQ(n, 0);
}
