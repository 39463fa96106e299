// The LAN-fax feature in a real data model: fax enabled only by the job
// type's `fax`, the fax rules of a table of printers (golden dumps of the
// recording integrator), the rules acting on the engine, the preferences and
// the fax pass code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/tests/RecordingRules.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/DataEncrypter.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/SimpleFile.h"
#include "complugins/lanfax/FaxDataFile.h"
#include "platform/registry/Registry.h"
#include "toolbox/env/OperatingSystem.h"

using namespace DataModelIds;

namespace {

using complugintest::RecordingRules;
using vertical::Path;
ValueId V(int v) { return vertical::Value(v); }
FeatureId F(int f) { return vertical::Feature(f); }

std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// A file that cannot be opened reads as empty text, so a missing golden file shows up as a failed
// comparison.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Print-only features the fax rules force, with the values they take.
const std::vector<std::pair<int, std::vector<int>>> kPrintFeatures = {
    {147, {6360, 6361}}, {154, {5001}},       {52, {5470, 5001}},   {143, {6018}},      {673, {6018}},
    {840, {9841}},       {311, {8010, 8011}}, {57, {8410, 5001}},   {957, {10246}},     {93, {9550}},
    {718, {9626}},       {668, {9505}},       {15, {5073}},         {931, {5001}},      {193, {7165}},
    {46, {5420, 5421}},  {115, {5971}},       {6, {5410, 5411}},    {150, {7061}},      {272, {7760}},
    {418, {5001}},       {706, {9585, 9586}}, {9, {5971, 5970}},    {139, {6380}},
};

// A device offering the job types, the languages and, when asked, the
// print-only features and the resolutions a fax uses.
class Device : public DataSource {
public:
    // Decides whether 36 offers 7894 beside 7890. Like the other switches here it is read while a
    // model is being populated, so a test sets it before Build.
    bool fax = true;
    bool printFeatures = true;
    // The paper sizes of the fax collection (none: not offered).
    std::vector<int> faxSizes;
    // Declares the capabilities from the root list downwards: first the features of a list, then
    // the values of each option. What the fax feature makes of the model depends on the job types
    // offered here.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root = {F(36), F(231), F(8), F(470), F(332), F(696)};
        if (printFeatures)
            for (const auto& [f, values] : kPrintFeatures)
                root.push_back(F(f));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddListOfFeaturesSupportedCapability(Path({332}), {F(348), F(1019), F(1020)}, true);
        caps.AddOptionsCapability(Path({332, 348}), {V(8110), V(8111), V(8112)}, false);
        caps.AddOptionsCapability(Path({332, 1020}), {V(8795), V(5001)}, false);
        caps.AddOptionsCapability(Path({231}), {V(7362), V(7363)}, false);
        caps.AddOptionsCapability(Path({8}), {V(5020), V(5022), V(5023)}, false);
        caps.AddOptionsCapability(Path({470}), {V(5020), V(5022), V(5023)}, false);
        if (printFeatures)
            for (const auto& [f, values] : kPrintFeatures) {
                std::vector<ValueId> ids;
                for (int v : values)
                    ids.push_back(V(v));
                caps.AddOptionsCapability(Path({f}), ids, false);
            }
        // The sizes lie three levels down, at 332, 210, 168, so each level is declared as a member
        // of the one above before the values are added. With no sizes, none of the levels is
        // declared.
        if (!faxSizes.empty()) {
            caps.AddListOfFeaturesSupportedCapability(Path({332}), {F(210)}, true);
            caps.AddListOfFeaturesSupportedCapability(Path({332, 210}), {F(168)}, true);
            std::vector<ValueId> sizes;
            for (int v : faxSizes)
                sizes.push_back(V(v));
            caps.AddOptionsCapability(Path({332, 210, 168}), sizes, false);
        }
        std::vector<ValueId> jobTypes = {V(7890)};
        if (fax)
            jobTypes.push_back(V(7894));
        caps.AddOptionsCapability(Path({36}), jobTypes, false);
        // A model starts as a print job. Tests that need a fax set 36 to 7894 themselves, which is
        // also the change that makes the feature load its stored data.
        integrator.GetDefaultSettings().GetOptionFeature(Path({36})).SetValue(V(7890), true, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({8})).SetValue(V(5023), true, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({470})).SetValue(V(5023), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Holds one model at a time, made from Device and a LanFaxVerticalFeature. Build replaces both
// feature and model, so pointers and references taken from either end with the next Build, while
// the registry and the files of the test remain for the new model to read.
class LanFaxModelTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        // Fixes the measurement system, since the fax defaults and rules depend on it and would
        // otherwise vary with the machine that runs the test.
        setenv("LC_MEASUREMENT", "en_US.UTF-8", 1);
        m_queue = AddQueue(u"Fax", {});
    }
    void TearDown() override {
        // The model goes before the base class takes down the queue it was built for.
        model.reset();
        unsetenv("LC_MEASUREMENT");
        QueueFixture::TearDown();
    }
    void Build(const LanFaxVerticalFeature::ProductFacts& facts) {
        // The old model was given a raw pointer to the old feature, so it is destroyed before the
        // feature is replaced.
        model.reset();
        feature = std::make_unique<LanFaxVerticalFeature>();
        feature->SetPrinterContext(m_queue, nullptr, true, false);
        feature->SetProductFacts(facts);
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        // The device is listed ahead of the feature, which enables fax by the job types that the
        // device offers.
        std::vector<DataSource*> sources{&device, feature.get()};
        model->PopulateFromSourceData(sources, false);
    }
    // The rules a second feature object hands over for the built model.
    std::string RecordRules(const LanFaxVerticalFeature::ProductFacts& facts, size_t* count = nullptr) {
        // A separate object is used, so the rules are produced afresh without touching the feature
        // that is part of the model. It needs the same printer context and facts as Build was
        // given, or the rules would be those of another printer.
        LanFaxVerticalFeature rules;
        rules.SetPrinterContext(m_queue, nullptr, true, false);
        rules.SetProductFacts(facts);
        RecordingRules recording(*model);
        rules.IntegrateSourceData(recording);
        // The constraints come after IntegrateSourceData, so that the recording holds both what
        // the feature declares and the rules it adds. Both calls have to end before the dump is
        // taken.
        rules.AddFaxConstraints();
        if (count)
            *count = recording.recorder.Entries().size();
        // The two fixed cover-sheet entries are made at run time.
        std::string dump = recording.recorder.Dump();
        // These numbers can differ between runs, so the golden text has a fixed word in their
        // place. The word boundaries keep the replacement off longer numbers that contain the same
        // digits: 12 would be replaced in "12 7" but not in "6120".
        dump = std::regex_replace(dump, std::regex("\\b" + std::to_string(rules.GetWatermarkNoneValue()) + "\\b"),
                                  "first-entry");
        dump = std::regex_replace(dump, std::regex("\\b" + std::to_string(rules.GetWatermarkReservedValue()) + "\\b"),
                                  "second-entry");
        return dump;
    }
    int32_t Current(std::initializer_list<int32_t> path) {
        return model->GetOptionFeature(Path(path)).GetValue().GetValueEnum();
    }

    plat::PrinterHandle m_queue = nullptr;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // model goes before the loader, the feature and the device it was given.
    Device device;
    std::unique_ptr<LanFaxVerticalFeature> feature;
    ProductStringLoader loader;
    std::unique_ptr<DataModelManager> model;
};

// An empty ticket text means no job ticket support and level 0, while "0.9" means support at level
// 0.9. The first character is read without a check, so ticket must not be null.
LanFaxVerticalFeature::ProductFacts Facts(int32_t family, const char16_t* id, const char* ticket, uint64_t pdl,
                                          bool book = false) {
    LanFaxVerticalFeature::ProductFacts f;
    f.controllerFamily = family;
    f.productId = CKString(id);
    f.jobTicketSupport = ticket[0] != '\0';
    f.jobTicketLevel = f.jobTicketSupport ? std::atof(ticket) : 0;
    f.pdlFlags = pdl;
    f.deviceAddressBook = book;
    return f;
}

// Single bits that can be joined: kPcl | kPs is 0x280.
constexpr uint64_t kPcl = 0x80, kPs = 0x200, kRaster = 0x100;

}  // namespace

TEST_F(LanFaxModelTest, FaxIsEnabledOnlyByTheJobTypesFaxValue) {
    // The fax features of the job's list: the prefix, the prompts and
    // keep choices, the cover-sheet watermark and dialog controls.
    const int32_t jobFeatures[] = {345, 351, 352, 353, 354, 365, 2368, 2303, 2407, 2397, 2150, 2151};
    // Looks the feature up in the supported list at Path({2}), the job's own list, and not in the
    // fax collection under 332.
    auto jobListHolds = [&](int32_t f) {
        return model->GetCapabilitiesIntegrator().IsFeatureInSupportedFeatures(Path({2}), F(f), false);
    };
    // Both halves pass the same facts to Build, so the job type values are the only difference
    // between them.
    device.fax = false;
    Build(Facts(8431, u"PTXX", "", kPcl));
    EXPECT_FALSE(feature->IsFaxEnabled());
    // Nothing of the fax collection was declared, no rule made.
    EXPECT_FALSE(model->GetCapabilitiesIntegrator().IsSupported(Path({332, 334}), true, true));
    for (int32_t f : jobFeatures)
        EXPECT_FALSE(jobListHolds(f)) << f;

    device.fax = true;
    Build(Facts(8431, u"PTXX", "", kPcl));
    EXPECT_TRUE(feature->IsFaxEnabled());
    EXPECT_TRUE(model->GetCapabilitiesIntegrator().IsSupported(Path({332, 334}), true, true));
    for (int32_t f : jobFeatures)
        EXPECT_TRUE(jobListHolds(f)) << f;
    // The fax defaults: cover sheet off, prompts on, nothing kept.
    EXPECT_EQ(Current({332, 334}), 8210);
    EXPECT_EQ(Current({332, 363, 373}), 7200);
    EXPECT_EQ(Current({332, 363, 374}), 6430);  // not a metric country
    bool prompt = false;
    model->GetBooleanFeature(Path({351})).GetValue(prompt);
    EXPECT_TRUE(prompt);
    // The variable still holds true from the read before, so the check fails if GetValue leaves it
    // untouched.
    model->GetBooleanFeature(Path({353})).GetValue(prompt);
    EXPECT_FALSE(prompt);
}

TEST_F(LanFaxModelTest, RulesOfEachPrinterMatchTheGoldenDump) {
    // One printer of the table: the facts go to the feature, printFeatures to the device, and the
    // measurement to the environment.
    struct Row {
        const char* name;
        LanFaxVerticalFeature::ProductFacts facts;
        bool printFeatures;
        const char* measurement;
    };
    const Row rows[] = {
        {"zandrel PCL, no job ticket", Facts(8430, u"ZX01", "", kPcl), true, "en_US.UTF-8"},
        {"zandrel PostScript, job ticket 0.9, metric", Facts(8430, u"ZX01", "0.9", kPs), true, "de_DE.UTF-8"},
        {"zandrel PCL, job ticket 0.8", Facts(8430, u"ZX01", "0.8", kPcl), false, "en_US.UTF-8"},
        {"wintrell PTEB, no job ticket", Facts(8431, u"PTEB", "", kPcl | kPs, true), true, "en_US.UTF-8"},
        {"wintrell other, no job ticket", Facts(8431, u"PT99", "", kPcl | kPs), true, "en_US.UTF-8"},
        {"wintrell raster only, job ticket 1.0", Facts(8431, u"PT99", "1.0", kRaster), false, "en_US.UTF-8"},
        {"halvorine PostScript", Facts(8434, u"HX01", "", kPcl | kPs), true, "en_US.UTF-8"},
        {"vonta RZKE PostScript", Facts(8433, u"RZKE", "1.0", kPs), true, "en_US.UTF-8"},
        {"vonta RSKL PostScript", Facts(8433, u"RSKL", "", kPs), true, "en_US.UTF-8"},
        {"vonta RSKL PCL", Facts(8433, u"RSKL", "", kPcl), false, "en_US.UTF-8"},
        {"vonta other PCL", Facts(8433, u"VX01", "", kPcl), true, "en_US.UTF-8"},
        {"lumtar, job ticket 0.8", Facts(8432, u"LX01", "0.8", kPcl), true, "en_US.UTF-8"},
        {"unknown family", Facts(5001, u"", "", kPcl), false, "en_US.UTF-8"},
    };
    std::string all;
    for (const Row& row : rows) {
        // The measurement and the device switch are set before Build and stay in force while the
        // rules are recorded, so that the model and the recorded rules see the same conditions.
        setenv("LC_MEASUREMENT", row.measurement, 1);
        device.printFeatures = row.printFeatures;
        Build(row.facts);
        size_t first = 0, second = 0;
        // The rules are recorded twice from one model. The same text and the same number of
        // entries show that the second run neither drops nor doubles rules that the first has
        // already produced.
        const std::string dump = RecordRules(row.facts, &first);
        // A second run hands every rule over again.
        EXPECT_EQ(RecordRules(row.facts, &second), dump) << row.name;
        EXPECT_EQ(first, second);
        // The dumps are joined in table order under their row names, so adding, renaming or moving
        // a row changes the golden text.
        all += std::string("## ") + row.name + "\n" + dump;
    }
    const std::string golden = DataPath("fax_rules.txt");
    // Set to 1, the variable has the file rewritten before it is read back, so such a run passes
    // with whatever rules were produced. The new file has to be looked over by itself.
    if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
        std::ofstream(golden, std::ios::binary) << all;
    EXPECT_EQ(all, ReadText(golden));
}

// Rules kept from an earlier model of the thread serve only a model whose
// facts, measurement and capabilities are alike: each model gets what a
// thread that kept nothing builds for it.
TEST_F(LanFaxModelTest, KeptRulesServeOnlyModelsThatAskAlike) {
    // The facts are the same for all cases, so only the fax sizes and the measurement can make the
    // rules differ.
    const LanFaxVerticalFeature::ProductFacts facts = Facts(8431, u"PT99", "", kPcl | kPs);
    struct Case {
        std::vector<int> faxSizes;
        const char* measurement;
    };
    // The last case repeats the first, with other sizes and another measurement in between. It
    // shows that a model asking as the first did gets the same rules again after the others.
    const Case cases[] = {{{}, "en_US.UTF-8"},
                          {{6436, 6430}, "en_US.UTF-8"},
                          {{6436}, "en_US.UTF-8"},
                          {{}, "de_DE.UTF-8"},
                          {{}, "en_US.UTF-8"}};
    // A model of its own, built, its rules recorded and torn down on the
    // calling thread.
    auto dumpOf = [&](const Case& c) {
        setenv("LC_MEASUREMENT", c.measurement, 1);
        // Everything the model uses is local and declared before it, so it is destroyed after the
        // model. Nothing is left but what the thread itself keeps, and that is what the test is
        // about.
        Device own;
        own.faxSizes = c.faxSizes;
        ProductStringLoader strings;
        LanFaxVerticalFeature fax;
        fax.SetPrinterContext(m_queue, nullptr, true, false);
        fax.SetProductFacts(facts);
        DataModelManager built(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), strings, nullptr, false, false);
        std::vector<DataSource*> sources{&own, &fax};
        built.PopulateFromSourceData(sources, false);
        // Records as RecordRules does, but from the local model, so that it can run on any thread
        // without the fixture's model.
        LanFaxVerticalFeature rules;
        rules.SetPrinterContext(m_queue, nullptr, true, false);
        rules.SetProductFacts(facts);
        RecordingRules recording(built);
        rules.IntegrateSourceData(recording);
        rules.AddFaxConstraints();
        std::string dump = recording.recorder.Dump();
        dump = std::regex_replace(dump, std::regex("\\b" + std::to_string(rules.GetWatermarkNoneValue()) + "\\b"),
                                  "first-entry");
        return std::regex_replace(dump, std::regex("\\b" + std::to_string(rules.GetWatermarkReservedValue()) + "\\b"),
                                  "second-entry");
    };
    // These run one after another on a single thread, so each case after the first may meet rules
    // kept from the cases before it.
    std::vector<std::string> here;
    for (const Case& c : cases)
        here.push_back(dumpOf(c));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string fresh;
        // A new thread starts without kept rules, which makes its dump the measure for the one
        // above. It is joined at once because dumpOf calls setenv, which must not run in two
        // threads together.
        std::thread builder([&] { fresh = dumpOf(cases[i]); });
        builder.join();
        EXPECT_EQ(here[i], fresh) << i;
    }
    // Each differs from the others but the last, the first again.
    for (size_t i = 0; i + 1 < std::size(cases); ++i)
        for (size_t j = i + 1; j + 1 < std::size(cases); ++j)
            EXPECT_NE(here[i], here[j]) << i << " " << j;
    // With five cases the loops compare the six pairs among the first four; this line compares the
    // fifth with the first.
    EXPECT_EQ(here[0], here.back());
}

TEST_F(LanFaxModelTest, EngineForcesTheFaxResolutionAndPrintOnlyFeatures) {
    Build(Facts(8434, u"HX01", "", kPcl));
    // Sets the other value while the job is still a print job, so the 9585 found after the change
    // to 7894 comes from the rule and not from an untouched setting.
    model->GetOptionFeature(Path({706})).SetValue(V(9586), true, false);
    model->GetOptionFeature(Path({36})).SetValue(V(7894), true, false);
    EXPECT_EQ(Current({706}), 9585);  // job sheets none while faxing
    EXPECT_EQ(Current({9}), 5971);
    model->GetOptionFeature(Path({332, 348})).SetValue(V(8112), true, false);
    EXPECT_EQ(Current({8}), 5023);
    EXPECT_EQ(Current({470}), 5023);
    // 5023 is also the device's default for 8 and 470, so the move to 5020 here is what shows both
    // of them following 348.
    model->GetOptionFeature(Path({332, 348})).SetValue(V(8111), true, false);
    EXPECT_EQ(Current({8}), 5020);
    EXPECT_EQ(Current({470}), 5020);
}

TEST_F(LanFaxModelTest, PreferencesAreStoredPerPrinterWhenAllowed) {
    Build(Facts(8431, u"PT99", "", kPcl));
    User user(CKString(u"PrinterDriver"));
    const CKString key = feature->GetFaxPreferencesKey();
    EXPECT_EQ(key.Right(15), CKString(u"\\FaxPreferences"));
    model->GetBooleanFeature(Path({353})).SetValue(true);
    // In these reads the third argument is the opposite of the expected answer, so the check
    // cannot be met by that value simply coming back.
    EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(key, CKString(u"PersistRecipients"), false, true));
    model->GetBooleanFeature(Path({352})).SetValue(false);
    EXPECT_FALSE(user.GetUserDataBooleanFromRegistry(key, CKString(u"RemoveRecPrompt"), true, true));
    model->GetStringFeature(Path({2302})).SetValue(CKString(u"\\\\server\\shared.kpb"));
    EXPECT_EQ(user.GetUserDataStringFromRegistry(key, CKString(u"SharedPhonebook"), CKString(), true),
              CKString(u"\\\\server\\shared.kpb"));

    // A model built again reads them back.
    Build(Facts(8431, u"PT99", "", kPcl));
    bool value = false;
    model->GetBooleanFeature(Path({353})).GetValue(value);
    EXPECT_TRUE(value);
    model->GetBooleanFeature(Path({352})).GetValue(value);
    EXPECT_FALSE(value);

    // Without leave to write the user's registry nothing changes.
    feature->SetMayWriteUserRegistry(false);
    model->GetBooleanFeature(Path({353})).SetValue(false);
    EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(key, CKString(u"PersistRecipients"), false, true));
}

namespace {

// The cache gets a plain function as its clock, which cannot capture anything, so the time it
// returns is kept in a global that the test moves by hand.
uint64_t g_clockNow = 0;
uint64_t TestClock() { return g_clockNow; }

}  // namespace

// Every build sets the personal phone book of the model; the printer's cache
// is written only when it holds another path, also when another thread
// changed it after this one read it.
TEST_F(LanFaxModelTest, PersonalPhonebookIsWrittenOnlyWhenTheCacheHoldsAnotherPath) {
    DataCache::SetClock(&TestClock);
    // The clock is shared by the whole process. The destructor puts the normal one back on every
    // way out, also when a failed ASSERT returns early, so later tests do not run on the test's
    // time.
    struct ClockReset {
        ~ClockReset() { DataCache::SetClock(nullptr); }
    } reset;
    g_clockNow = 1000;
    Build(Facts(8431, u"PT99", "", kPcl));
    // The cache of the printer the model's printer name names.
    const CKString printer = model->GetOptionFeature(Path({255})).GetValue().GetDisplayString();
    ASSERT_FALSE(printer.IsEmpty());
    // Opened with the same printer name and key that the feature uses, so it looks at the entry
    // the model writes.
    DataCache cache(printer, LanFaxVerticalFeature::PreferencesKeyFor(printer), 0xFFFFFFFFu, true);
    const CKString personal = LanFaxVerticalFeature::ReadPersonalPhonebook(printer);
    ASSERT_FALSE(personal.IsEmpty());
    // Returns the time stored with the entry. As the test moves the clock between its steps, this
    // tells which step wrote last.
    auto writeTime = [&] {
        ByteBuffer bytes;
        uint64_t time = 0;
        EXPECT_TRUE(cache.GetCachedBytesValue(CKString(u"KFaxPersonalPhonebook"), bytes, &time));
        return time;
    };
    EXPECT_EQ(writeTime(), 1000u);

    // The same path again: nothing written.
    g_clockNow = 2000;
    Build(Facts(8431, u"PT99", "", kPcl));
    // The clock stands at 2000 but the entry still carries 1000, so this Build did not write it.
    EXPECT_EQ(writeTime(), 1000u);
    // Taken before the change, to show further down that a real change does reach the registry.
    const uint64_t stamp = plat::RegChangeStamp();
    model->GetStringFeature(Path({2301})).SetValue(CKString(u"C:\\books\\other.kpb"));
    EXPECT_EQ(LanFaxVerticalFeature::ReadPersonalPhonebook(printer), CKString(u"C:\\books\\other.kpb"));
    EXPECT_EQ(writeTime(), 2000u);
    EXPECT_NE(plat::RegChangeStamp(), stamp);
    // Puts the first path back while the clock is still at 2000, so the Build at 3000 finds its
    // own path in the cache and leaves the time at 2000.
    model->GetStringFeature(Path({2301})).SetValue(personal);
    EXPECT_EQ(LanFaxVerticalFeature::ReadPersonalPhonebook(printer), personal);

    // This thread read the path the model is about to take, then another
    // thread changed the cache: the change is written over.
    g_clockNow = 3000;
    Build(Facts(8431, u"PT99", "", kPcl));
    EXPECT_EQ(writeTime(), 2000u);
    // Moves the model to another path, so that setting the personal one at the end is a change the
    // model has to act on.
    model->GetStringFeature(Path({2301})).SetValue(CKString(u"C:\\books\\first.kpb"));
    // Writes through a cache object of its own on another thread and waits for it to end, so the
    // entry has changed by the time this returns.
    auto writeElsewhere = [&printer](const CKString& path) {
        std::thread other([&] {
            DataCache(printer, LanFaxVerticalFeature::PreferencesKeyFor(printer), 0xFFFFFFFFu, true)
                .SetCachedValue(CKString(u"KFaxPersonalPhonebook"), path);
        });
        other.join();
    };
    writeElsewhere(personal);
    // This read matters for the test: it lets the thread see the personal path just before the
    // other thread replaces it.
    EXPECT_EQ(LanFaxVerticalFeature::ReadPersonalPhonebook(printer), personal);
    writeElsewhere(CKString(u"D:\\elsewhere.kpb"));
    g_clockNow = 4000;
    // Going by its earlier read, this thread would take the path as already stored and leave
    // D:\elsewhere.kpb in place. The time of 4000 shows that the entry was written.
    model->GetStringFeature(Path({2301})).SetValue(personal);
    EXPECT_EQ(LanFaxVerticalFeature::ReadPersonalPhonebook(printer), personal);
    EXPECT_EQ(writeTime(), 4000u);
}

// The pass code exists as plain text in 2407, as encoded bytes for the job in 332, 1019, and as
// encrypted bytes in the printer's cache. The test follows it through entering, loading, clearing
// and an entry that cannot be read.
TEST_F(LanFaxModelTest, PasscodeTravelsInItsThreeForms) {
    Build(Facts(8431, u"PT99", "", kPcl));
    feature->SetMayWriteUserRegistry(true);
    const CKString key = feature->GetFaxPreferencesKey();
    DataCache cache(CKString(u"Fax"), key, 0xFFFFFFFFu, true);
    auto jobForm = [&] {
        ByteBuffer bytes;
        model->GetBytesFeature(Path({332, 1019})).GetValue(bytes);
        return bytes;
    };

    model->GetStringFeature(Path({2407})).SetValue(CKString(u"4711"));
    // The event is sent after the text is set, as it is what has the feature bring the other two
    // forms in line with it.
    model->ProcessEvent(EventNotification(EventId(EVENT_UI_FAX_PASSCODE_UPDATED)));
    // The job form is compared byte for byte, so this encoding must give the same bytes for the
    // same text. The stored form is decrypted before it is compared.
    EXPECT_EQ(jobForm(), DataEncrypter::EncryptStringWithKovraSimple1(CKString(u"4711")));
    EXPECT_EQ(Current({332, 1020}), 8795);
    ByteBuffer stored;
    ASSERT_TRUE(cache.GetCachedBytesValue(CKString(u"KFaxPasscode"), stored));
    EXPECT_EQ(DataEncrypter::DecryptString(stored), CKString(u"4711"));

    // A new model loads it when the job becomes a fax.
    Build(Facts(8431, u"PT99", "", kPcl));
    // The stored pass code is loaded on the change to a fax job, so the new model has to be
    // switched before 2407 is read.
    model->GetOptionFeature(Path({36})).SetValue(V(7894), true, false);
    CKString plain;
    model->GetStringFeature(Path({2407})).GetValue(plain);
    EXPECT_EQ(plain, CKString(u"4711"));
    EXPECT_EQ(jobForm(), DataEncrypter::EncryptStringWithKovraSimple1(CKString(u"4711")));

    // Clearing it leaves no stored pass code behind.
    model->GetStringFeature(Path({2407})).SetValue(CKString());
    model->ProcessEvent(EventNotification(EventId(EVENT_UI_FAX_PASSCODE_UPDATED)));
    // Emptied first so that bytes from the earlier read cannot count. The check accepts either a
    // missing entry or an empty one.
    stored.clear();
    EXPECT_FALSE(cache.GetCachedBytesValue(CKString(u"KFaxPasscode"), stored) && !stored.empty());
    EXPECT_FALSE(model->GetBytesFeature(Path({332, 1019})).IsSpecified());

    // Bytes sealed for another identity read as no pass code.
    ByteBuffer foreign;
    {
        // Encrypts while KOVRA_ROOT points to another directory, then puts the variable back, so
        // that the model built afterwards decrypts under the test's own root.
        const std::string other = m_root.Path() + "/other";
        setenv("KOVRA_ROOT", other.c_str(), 1);
        foreign = DataEncrypter::EncryptString(CKString(u"9999"));
        setenv("KOVRA_ROOT", m_root.Path().c_str(), 1);
    }
    ASSERT_TRUE(cache.SetCachedValue(CKString(u"KFaxPasscode"), foreign));
    Build(Facts(8431, u"PT99", "", kPcl));
    model->GetOptionFeature(Path({36})).SetValue(V(7894), true, false);
    // The variable still holds 4711 from the earlier read, so an empty result has to come from
    // this call.
    model->GetStringFeature(Path({2407})).GetValue(plain);
    EXPECT_TRUE(plain.IsEmpty());
    EXPECT_FALSE(model->GetBytesFeature(Path({332, 1019})).IsSpecified());
}

namespace {

// Returns a marker when the key cannot be opened, which keeps a missing key apart from one with an
// empty value.
CKString ClassesValue(const char16_t* key) {
    RegistryKey k;
    if (!RegistryKey::OpenRegistryKey(k, plat::HKEY_CLASSES_ROOT, CKString(key), plat::KEY_READ))
        return CKString(u"<missing>");
    return k.GetStringValue(CKString());
}

CKString HelpPath() {
    RegistryKey k;
    if (!RegistryKey::OpenRegistryKey(k, plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra\\PhoneBookAppHelpPath"),
                                      plat::KEY_READ))
        return CKString(u"<missing>");
    return k.GetStringValue(CKString(u"HelpPath"));
}

}  // namespace

TEST_F(LanFaxModelTest, PrinterEventsRegisterThePhonebookAndCleanUp) {
    Build(Facts(8431, u"PT99", "", kPcl));
    // A default phone book of the user's is never replaced.
    const CKString book = LanFaxVerticalFeature::GetDefaultPhonebookPath();
    std::string bookFile;
    ASSERT_EQ(SimpleFile::ConvertToLinuxPath(book, bookFile), 0u);
    // The folder must exist before the stream opens, or the file would not be created and the
    // later check for "mine" would say nothing about replacing it.
    std::filesystem::create_directories(std::filesystem::path(bookFile).parent_path());
    std::ofstream(bookFile) << "mine";
    model->GetStringFeature(Path({696})).SetValue(CKString(u"https://help.example/phonebook"));

    feature->ProcessPrinterEvent(3);
    // The program path is quoted in both commands.
    const CKString program = feature->GetPhonebookProgramPath();
    EXPECT_EQ(program.Right(10), CKString(u"faxdir.exe"));
    // The quotes keep a program or document path with spaces together as one argument. The same
    // command is expected under the extension and under the document type.
    const CKString command = u"\"" + program + u"\" -f \"%1\"";
    EXPECT_EQ(ClassesValue(u".kpb"), CKString(u"KovraPhoneBook.Document"));
    EXPECT_EQ(ClassesValue(u".kpb\\shell\\open\\command"), command);
    EXPECT_EQ(ClassesValue(u"KovraPhoneBook.Document\\shell\\open\\command"), command);
    EXPECT_EQ(ClassesValue(u"KovraPhoneBook.Document\\DefaultIcon"), program + u",0");
    EXPECT_TRUE(OperatingSystem().FileExists(User(CKString(u"PrinterDriver")).GetUserApplicationDirectory() +
                                             u"\\Kovra"));
    EXPECT_EQ(ReadText(bookFile), "mine");
    EXPECT_EQ(HelpPath(), CKString(u"https://help.example/phonebook"));

    // A help location that is no path or web address is not written.
    model->GetStringFeature(Path({696})).SetValue(CKString(u"calc.exe"));
    // The refused text neither replaces nor removes the help path stored by the event before.
    feature->ProcessPrinterEvent(5);
    EXPECT_EQ(HelpPath(), CKString(u"https://help.example/phonebook"));

    // Deleting the printer removes the fax data file (nothing kept) and the
    // help key; other events do nothing.
    faxdata::FaxJobData data;
    data.note = CKString(u"n");
    ASSERT_TRUE(faxdata::Write(feature->GetFaxDataFilePath(), data, true));
    // The file is still there after event 7, so its removal below is the work of event 4.
    feature->ProcessPrinterEvent(7);
    EXPECT_TRUE(OperatingSystem().FileExists(feature->GetFaxDataFilePath()));
    feature->ProcessPrinterEvent(4);
    EXPECT_FALSE(OperatingSystem().FileExists(feature->GetFaxDataFilePath()));
    EXPECT_EQ(HelpPath(), CKString(u"<missing>"));
}

TEST(LanFaxHelpPath, OnlyAbsolutePathsAndWebAddressesAreAccepted) {
    const struct {
        const char16_t* path;
        bool accepted;
    } cases[] = {{u"C:\\Help\\phonebook.chm", true}, {u"\\\\server\\help", true},
                 {u"https://help.example/a", true},   {u"HTTP://help.example", true},
                 {u"help.chm", false},                {u"..\\help", false},
                 {u"file:///etc/passwd", false},      {u"https://", false},
                 {u"C:\\a\nb", false},               {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(LanFaxVerticalFeature::IsAcceptableHelpPath(CKString(c.path)), c.accepted)
            << CKString(c.path).ToUtf8();
    // The path starts like an accepted one but is 3 + 1100 = 1103 characters long, so it is the
    // length that has it refused.
    EXPECT_FALSE(LanFaxVerticalFeature::IsAcceptableHelpPath(CKString(std::u16string(1100, u'a').insert(0, u"C:\\"))));
}

TEST_F(LanFaxModelTest, DialogOkWritesTheRecipientsAndAFaxJobTypeRestoresThem) {
    Build(Facts(8431, u"PT99", "", kPcl));
    model->GetListOfFeatures(Path({332})).SetIsSpecified(true);
    const ListOfValuesRef list = model->GetListOfValues(Path({332, 377}));
    for (const char16_t* name : {u"Ann", u"Bob"}) {
        // Items are added in order, so Ann becomes entry 0 and Bob entry 1; the checks on the data
        // file and on the restored list rely on that.
        const ListOfFeaturesRef item = list.CreateListOfFeatures();
        item.GetStringFeature(F(379)).SetValue(CKString(name));
        item.GetStringFeature(F(380)).SetValue(CKString(u"0123"));
        item.GetOptionFeature(F(2317)).SetValue(V(10446));
    }
    model->GetStringFeature(Path({332, 363, 371})).SetValue(CKString(u"Call back"));
    model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
    faxdata::FaxJobData data;
    ASSERT_TRUE(faxdata::Read(feature->GetFaxDataFilePath(), true, true, false, data));
    // An ASSERT, since the next lines index the second recipient and would read past the end of a
    // shorter list.
    ASSERT_EQ(data.recipients.size(), 2u);
    EXPECT_EQ(FaxRecipientFieldText(data.recipients[1].name, 32), CKString(u"Bob"));
    EXPECT_EQ(data.recipients[1].type, 10446);
    EXPECT_EQ(data.note, CKString(u"Call back"));

    // A new model: the job becoming a fax brings them back.
    Build(Facts(8431, u"PT99", "", kPcl));
    // The new model is a print job until this line; the change to 7894 has the feature read the
    // data file and fill the list and the note.
    model->GetOptionFeature(Path({36})).SetValue(V(7894), true, false);
    const ListOfValuesRef restored = model->GetListOfValues(Path({332, 377}));
    ASSERT_EQ(restored.GetNumItems(), 2u);
    CKString name;
    restored.GetListOfFeatures(0).GetStringFeature(F(379)).GetValue(name);
    EXPECT_EQ(name, CKString(u"Ann"));
    CKString note;
    model->GetStringFeature(Path({332, 363, 371})).GetValue(note);
    EXPECT_EQ(note, CKString(u"Call back"));
}

TEST_F(LanFaxModelTest, DialogCancelDeleteAndPreviewOfTheCoverSheetWatermark) {
    Build(Facts(8431, u"PT99", "", kPs));
    // Cancel writes nothing into the data file.
    model->GetListOfFeatures(Path({332})).SetIsSpecified(true);
    model->GetStringFeature(Path({332, 363, 371})).SetValue(CKString(u"Call back"));
    model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_CANCEL)));
    EXPECT_FALSE(OperatingSystem().FileExists(feature->GetFaxDataFilePath()));

    // The user's cover-sheet watermarks: the three stock text ones.
    const CKString path = feature->GetFaxWatermarkIniPath();
    std::string folder;
    ASSERT_EQ(SimpleFile::ConvertToLinuxPath(path, folder), 0u);
    // The converted path names the file itself, so its parent is created for the watermarks to be
    // written into.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    ASSERT_EQ(Add3PreExistingWm(path), 1);
    // Built again because the list of watermarks is put together while a model is built, and the
    // file did not exist for the first one.
    Build(Facts(8431, u"PT99", "", kPs));
    const ValueId first =
        model->GetCapabilitiesRef().GetValueIdForStringValue(FeatureId(tagFeatureEnum(365)), CKString(u"1"));
    // The value of a user's watermark is made at run time, so it is looked up by its text "1" and
    // not written as a number.
    model->GetOptionFeature(Path({332, 363, 365})).SetValue(first, true, false);
    ASSERT_EQ(Current({332, 363, 365}), first.GetValueEnum());

    // The preview draws the watermark's text inside the rectangle.
    HDC dc = plat::CreateDCW(u"Fax");
    // Between BeginPath and EndPath the drawing is collected as a path and not painted, which lets
    // the test measure where the text went.
    ASSERT_TRUE(plat::BeginPath(dc));
    CoverSheetPreview request{dc, plat::RECT{10, 20, 180, 240}};
    model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK), &request));
    plat::EndPath(dc);
    const int32_t n = plat::GetPath(dc, nullptr, nullptr, 0);
    // The first GetPath call only asks for the number of points. It gives -1 on failure and 0 for
    // an empty path, so this check must pass before the number is used as a size.
    ASSERT_GT(n, 0);
    std::vector<plat::POINT> points(static_cast<size_t>(n));
    std::vector<uint8_t> types(static_cast<size_t>(n));
    ASSERT_EQ(plat::GetPath(dc, points.data(), types.data(), n), n);
    // Checks the vertical extent only, against the rectangle's top of 20 and bottom of 240.
    for (const plat::POINT& p : points) {
        EXPECT_GE(p.y, 20);
        EXPECT_LE(p.y, 240);
    }
    plat::DeleteDC(dc);

    // Delete asks first: "no" keeps the watermark, "yes" removes it and
    // selects none.
    ScriptedUiPrompts prompts;
    // Puts scripted answers in place of real prompts, so the delete event can run without a user.
    // Each answer is set just before the event that asks for it.
    UiPrompts::SetCurrent(&prompts);
    const EventWithFeatureNotification remove(EventId(EVENT_DRIVER_UI_REMOVE), Path({332, 363, 365}));
    prompts.Script({UiPrompts::kIdNo});
    model->ProcessEvent(remove);
    EXPECT_EQ(kWmGetType(path, 1), 2);
    prompts.Script({UiPrompts::kIdYes});
    model->ProcessEvent(remove);
    // The current prompts point to a local object, so they are taken back before it goes out of
    // scope.
    UiPrompts::SetCurrent(nullptr);
    EXPECT_EQ(kWmGetType(path, 1), 0);
    // The second watermark keeps its number and type, so removing the first does not move the
    // others up.
    EXPECT_EQ(kWmGetType(path, 2), 2);
    EXPECT_EQ(Current({332, 363, 365}), feature->GetWatermarkNoneValue());
}
