// The watermark feature: the watermark list and its values on a real data
// model, the rules (golden dumps), the selection following the file, the
// delete, the type conditions, the flag word and the watermark of a job.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "complugins/tests/RecordingRules.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkTypeCondition.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "renderingutilities/WatermarkPdl.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/persist/UTF8Ini.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
ValueId V(int v) { return vertical::Value(v); }


std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// The path the feature is expected to choose, in its Windows form; ListOfTheSeededFileWithItsTypes
// compares it with GetWatermarkIniPath. The tests edit the file through this path behind the
// feature's back, so the two have to name the same file.
CKString IniPath() {
    return User(CKString(u"PrinterDriver")).GetUserApplicationDirectory() + u"\\Kovra\\KvrWmV5.ini";
}

// A device with the language and family the rules look at.
class Device : public DataSource {
public:
    // Capabilities go in first, then a default taken from each of the two lists: 7363 for feature
    // 231 and 8431 for feature 285. The watermark rules refer to both features, so the model has
    // to offer them even though no test here sets them.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {FeatureId(tagFeatureEnum(231)),
                                                                           FeatureId(tagFeatureEnum(285))},
                                                  true);
        caps.AddOptionsCapability(Path({231}), {V(7362), V(7363), V(7364)}, false);
        caps.AddOptionsCapability(Path({285}), {V(8430), V(8431)}, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({231})).SetValue(V(7363), true, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({285})).SetValue(V(8431), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Counts the watermark-changed events.
class EventCounter : public IObserver {
public:
    // Notifications of another kind give a null from the cast and are passed over. Counting,
    // rather than setting a flag, lets a test tell one event from a loop of them.
    void ProcessNotification(const INotification& n, unsigned) override {
        if (const auto* e = dynamic_cast<const EventNotification*>(&n))
            if (e->GetEventId().GetEventEnum() == EVENT_WATERMARK_CHANGED)
                ++changed;
    }
    int changed = 0;
};

// Puts a real data model on a seeded watermark file. SetUp makes the queue and installs the
// prompts; a test then calls Build, after which a change made in model reaches feature, and a
// change feature makes shows in model. The model works with pointers to device and feature, so it
// has to go before them: TearDown resets it, and its place as the last member gives the same
// order.
class WatermarkModelTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Watermarks", {});
        UiPrompts::SetCurrent(&prompts);
    }
    void TearDown() override {
        // UiPrompts holds a bare pointer to the member prompts, so it is taken back before the
        // fixture is destroyed.
        UiPrompts::SetCurrent(nullptr);
        model.reset();
        QueueFixture::TearDown();
    }
    // The feature gets its queue before the model is populated, because PopulateFromSourceData
    // asks the feature for its list and rules. The flag decides how many rules there are: the
    // golden test expects 31 entries with it and 20 without.
    void Build(bool driverHandlesLayout = true) {
        feature.Initialize(m_queue, driverHandlesLayout);
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, &feature};
        model->PopulateFromSourceData(sources, false);
    }
    // Pairs a value's name, which is the watermark's id as text, with the string shown to the
    // user. Draft, stored under id 2, comes out as {"2", "Draft"}; the none entry is "0" and the
    // reserved one "65537".
    std::vector<std::pair<std::u16string, std::u16string>> Offered() {
        std::vector<ValueId> values;
        model->GetCapabilitiesRef().GetOptions(Path({155}), values);
        std::vector<std::pair<std::u16string, std::u16string>> out;
        for (const ValueId& v : values)
            out.emplace_back(v.GetValueName().ToU16String(), v.GetDisplayString().ToU16String());
        return out;
    }
    // The parameter hides the member of the same name; inside this method it is a feature number
    // such as 155.
    int32_t Current(int feature) { return model->GetOptionFeature(Path({feature})).GetValue().GetValueEnum(); }
    // Finds a value by the watermark's id as text. Tests know the id from the file but not the
    // enum number the model works with, so they go through this lookup before calling SetValue.
    ValueId ValueOf(const char16_t* name) {
        return model->GetCapabilitiesRef().GetValueIdForStringValue(FeatureId(tagFeatureEnum(155)), CKString(name));
    }

    plat::PrinterHandle m_queue = nullptr;
    ScriptedUiPrompts prompts;
    Device device;
    WatermarkVerticalFeature feature;
    ProductStringLoader loader;
    std::unique_ptr<DataModelManager> model;
};

}  // namespace

TEST_F(WatermarkModelTest, ListOfTheSeededFileWithItsTypes) {
    Build();
    // The seeded file holds the last three entries; the first two are added by the feature itself,
    // which is why the type map below has five entries as well.
    EXPECT_EQ(Offered(), (std::vector<std::pair<std::u16string, std::u16string>>{{u"0", u"None"},
                                                                                 {u"65537", u"New Watermark"},
                                                                                 {u"1", u"Confidential"},
                                                                                 {u"2", u"Draft"},
                                                                                 {u"3", u"Copy"}}));
    EXPECT_EQ(feature.GetWatermarkId(), 0);
    EXPECT_EQ(Current(155), feature.GetNoneValue().GetValueEnum());
    // 7200 goes with no watermark being selected; SelectionFollowsTheFile sees 7202 once one is
    // chosen and 7200 again when the feature falls back to none.
    EXPECT_EQ(Current(158), 7200);
    EXPECT_EQ(Current(156), 7172);
    // Stock watermarks are text; the reserved entry, absent from the file, too.
    ASSERT_EQ(feature.GetTypeMap().size(), 5u);
    // The none value maps to type 0. The other four, the reserved entry among them, map to 2.
    for (const auto& [value, type] : feature.GetTypeMap())
        EXPECT_EQ(type, value == feature.GetNoneValue() ? 0 : 2) << value.GetValueName().ToUtf8();

    // An existing file is never seeded again.
    EXPECT_EQ(kWmDelete(IniPath(), 2), 1);
    WatermarkVerticalFeature again;
    EXPECT_EQ(again.GetWatermarkIniPath(), IniPath());
    char16_t name[300];
    int32_t next = 0;
    // For an id that is not there the call has to leave an empty string: name starts out
    // uninitialised, so the check depends on the terminator being written.
    kWmFindWatermark(IniPath(), 2, name, 300, &next);
    EXPECT_EQ(name[0], u'\0');
}

namespace {

using complugintest::RecordingRules;

// Reads in binary mode so that line ends are compared as they stand. A file that cannot be opened
// gives an empty string, which makes the golden comparison fail instead of throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Runs the rules once without and once with layout by the driver. A second feature, not the one
// the model was built from, writes its rules into a recorder laid over the model, so the dump
// holds just what this one call to IntegrateSourceData produced.
TEST_F(WatermarkModelTest, RulesMatchTheirGoldenDumps) {
    for (bool layout : {false, true}) {
        Build(layout);
        WatermarkVerticalFeature rules;
        rules.Initialize(m_queue, layout);
        RecordingRules recording(*model);
        rules.IntegrateSourceData(recording);
        // The none and reserved values are made at run time: their numbers vary.
        std::string dump = recording.recorder.Dump();
        // The word boundaries keep the replacement to whole numbers: if the none value were 72, a
        // 7245 elsewhere in the dump would stay as it is.
        dump = std::regex_replace(dump, std::regex("\\b" + std::to_string(rules.GetNoneValue().GetValueEnum()) + "\\b"),
                                  "none");
        dump = std::regex_replace(
            dump, std::regex("\\b" + std::to_string(rules.GetReservedValue().GetValueEnum()) + "\\b"), "reserved");
        const std::string golden = DataPath(layout ? "watermark_rules_1_30.txt" : "watermark_rules_1_19.txt");
        // With the variable set to exactly "1" the golden file is rewritten from the current dump.
        // The stream is a temporary that closes at the end of the statement, so ReadText below
        // already sees the new content and the comparison then passes; changes have to be judged
        // by the difference in the golden files.
        if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
            std::ofstream(golden, std::ios::binary) << dump;
        EXPECT_EQ(dump, ReadText(golden)) << layout;
        // The bitmap rule, then 19 or 30.
        EXPECT_EQ(recording.recorder.Entries().size(), layout ? 31u : 20u);
        // The next pass initialises the shared feature again with the other flag, so the model
        // that was built on its old state is dropped first.
        model.reset();
    }
}

TEST_F(WatermarkModelTest, SelectionFollowsTheFile) {
    Build();
    EventCounter counter;
    // The counter is registered after Build, so events sent while the model was being filled do
    // not count.
    model->RegisterObserver(counter, EventId(EVENT_WATERMARK_CHANGED), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Choosing a value in the model is enough: the feature hears of it, takes over the id, moves
    // feature 158 to 7202 and sends one event.
    model->GetOptionFeature(Path({155})).SetValue(ValueOf(u"2"), true, false);
    EXPECT_EQ(feature.GetWatermarkId(), 2);
    EXPECT_EQ(Current(158), 7202);
    EXPECT_EQ(counter.changed, 1);
    // A watermark gone from the file: back to none, one event, no loop.
    ASSERT_EQ(kWmDelete(IniPath(), 3), 1);
    model->GetOptionFeature(Path({155})).SetValue(ValueOf(u"3"), true, false);
    EXPECT_EQ(feature.GetWatermarkId(), 0);
    EXPECT_EQ(Current(155), feature.GetNoneValue().GetValueEnum());
    EXPECT_EQ(Current(158), 7200);
    // One event for each of the two selections. The feature's own step back to none changes
    // feature 155 once more, and that must not add a third.
    EXPECT_EQ(counter.changed, 2);
    // The counter is a local while the model lives on until TearDown, so the registration has to
    // end here.
    model->UnregisterObserver(counter, EventId(EVENT_WATERMARK_CHANGED), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

// Button 5 is the delete. The three presses cover a refusal, a delete that works and a delete that
// fails after the user agreed.
TEST_F(WatermarkModelTest, DeleteAsksThenRebuildsOrReportsTheFailure) {
    Build();
    model->GetOptionFeature(Path({155})).SetValue(ValueOf(u"2"), true, false);
    prompts.Script({UiPrompts::kIdNo});
    feature.OnUiButton(5);
    EXPECT_EQ(Offered().size(), 5u);
    prompts.Script({UiPrompts::kIdYes});
    feature.OnUiButton(5);
    // The list has gathered the prompts of both presses, hence two; index 1 is the question that
    // was answered with Yes. TakeShown also empties it, so the count starts at zero for the
    // failure case.
    const auto shown = prompts.TakeShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, CKString(u"Do you want to delete the selected watermark?"));
    // 0x34 is the Yes/No button style 0x04 with the warning icon 0x30.
    EXPECT_EQ(shown[1].style, 0x34u);
    EXPECT_EQ(feature.GetWatermarkId(), 0);
    EXPECT_EQ(Current(155), feature.GetNoneValue().GetValueEnum());
    std::vector<std::u16string> names;
    for (const auto& o : Offered())
        names.push_back(o.second);
    EXPECT_EQ(std::count(names.begin(), names.end(), u"Draft"), 0);

    // A file that cannot be read back (beyond the size the profile functions
    // take): an error of its own, not the question.
    model->GetOptionFeature(Path({155})).SetValue(ValueOf(u"1"), true, false);
    // std::filesystem needs the path on the host, while the profile functions take the Windows
    // form, so the path is converted first. A result of 0 means success.
    std::string linuxPath;
    ASSERT_EQ(SimpleFile::ConvertToLinuxPath(IniPath(), linuxPath), 0u);
    // Growing the file to 65 MiB keeps its old text at the front and adds zero bytes, so it is the
    // size, not damaged content, that stops the delete.
    std::filesystem::resize_file(linuxPath, 65u * 1024u * 1024u);
    prompts.Script({UiPrompts::kIdYes});
    feature.OnUiButton(5);
    const auto failed = prompts.TakeShown();
    // The question still comes first and is answered with Yes; the error follows as a second
    // prompt. Style 0x10 is the error icon with a plain OK button.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].text, CKString(u"The watermark could not be deleted."));
    EXPECT_EQ(failed[1].caption, CKString(u"Watermarks\nError"));
    EXPECT_EQ(failed[1].style, 0x10u);
}

TEST_F(WatermarkModelTest, TypeConditionSetsFollowTheTypeMap) {
    Build();
    // A picture watermark in the file.
    UTF8Ini::WritePrivateProfileStringW(CKString(u"4"), u"Name", u"Logo", IniPath());
    UTF8Ini::WritePrivateProfileStringW(CKString(u"4"), u"Watermark Type", u"2", IniPath());
    // The next free id has to move past the 4 just used, or a new watermark could be given the
    // same section.
    UTF8Ini::WritePrivateProfileStringW(CKString(u"General"), u"NextID", u"5", IniPath());
    const ConstrainableFeature wm(FeatureId(tagFeatureEnum(155)), ContextSet::Job(), SET_INCLUDE);
    // The condition is built with NOT_EQUAL_TO, yet its value set lists the values that have the
    // given type, with VALUE_UNSPECIFIED in it from the start. Both conditions differ in the type
    // alone.
    WatermarkTypeCondition bitmaps(wm, NOT_EQUAL_TO, WatermarkTypeCondition::kBitmap, &feature,
                                   ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    WatermarkTypeCondition texts(wm, NOT_EQUAL_TO, WatermarkTypeCondition::kText, &feature,
                                 ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    // Registration drops an entry equal to one it has. If the comparison left out the type, the
    // text condition would be lost as a duplicate of the bitmap one.
    EXPECT_FALSE(bitmaps.IsEqual(texts));
    const size_t before = feature.GetTypeConditionCount();  // the model's own bitmap rule
    feature.RegisterTypeCondition(bitmaps);
    feature.RegisterTypeCondition(texts);
    // A copy is a different object with the same content, which shows that duplicates are found by
    // IsEqual and not by address.
    WatermarkTypeCondition again(bitmaps);
    feature.RegisterTypeCondition(again);  // an equal entry: not registered twice
    EXPECT_EQ(feature.GetTypeConditionCount(), before + 2);
    // Not yet in the list: only 5001.
    EXPECT_EQ(bitmaps.GetValSet()->GetSize(), 1u);
    EXPECT_TRUE(bitmaps.GetValSet()->Contains(VALUE_UNSPECIFIED));
    // The list rebuilt: the picture's value joins the bitmap set.
    model->ProcessEvent(EventNotification(EventId(EVENT_UPDATE_WATERMARK_LIST_UPDATE), reinterpret_cast<void*>(4)));
    EXPECT_TRUE(bitmaps.GetValSet()->Contains(ValueOf(u"4")));
    EXPECT_FALSE(bitmaps.GetValSet()->Contains(ValueOf(u"1")));
    EXPECT_TRUE(texts.GetValSet()->Contains(ValueOf(u"1")));
    EXPECT_FALSE(texts.GetValSet()->Contains(ValueOf(u"4")));
    EXPECT_EQ(Current(155), ValueOf(u"4").GetValueEnum());
}

// Checks one input at a time against the whole word, so a bit that appears where it should not
// fails the case just as a missing one does.
TEST(WatermarkFlagWord, Bits) {
    using Inputs = WatermarkVerticalFeature::FlagInputs;
    struct Case {
        const char* name;
        // Changes the few inputs the case is about; the lambdas capture nothing, so they convert
        // to this plain function pointer.
        void (*set)(Inputs&);
        // Written as the bits of interest combined with 0x1000, the landscape bit that holds while
        // the orientation is left alone. The rotated and portrait cases lack it because 5012 gives
        // 0x2000 and 5010 gives 0x800 in its place.
        uint32_t expected;
    };
    // Several bits depend on two inputs. The fold adds 0x10000 with layout by the driver and
    // nothing alone. The render setting adds 0x40000, but not for PostScript with several pages on
    // a sheet. A browser's bit needs such a layout too. For 16-up the word is 0x2 | 0x40 |
    // 0x100000, while 4-up stops at 0x42. Draw mode 7170 puts 0x10 in place of 0x2, and 7171
    // clears both.
    const Case cases[] = {
        {"defaults", [](Inputs&) {}, 0x2 | 0x1000},
        {"background", [](Inputs& i) { i.drawMode = 7170; }, 0x10 | 0x1000},
        {"foreground", [](Inputs& i) { i.drawMode = 7171; }, 0x1000},
        {"first page", [](Inputs& i) { i.firstPage = 7480; }, 0x22 | 0x1000},
        {"PostScript", [](Inputs& i) { i.pdlFlags = 0x280; }, 0x6 | 0x1000},
        {"PCL 5 raster", [](Inputs& i) { i.pdlFlags = 0x80; i.graphicsMode = 5230; }, 0xA | 0x1000},
        {"PCL 5 other", [](Inputs& i) { i.pdlFlags = 0x80; }, 0x2 | 0x1000},
        {"driver layout", [](Inputs& i) { i.layoutByDriver = true; i.rightHandFold = true; }, 0x10082 | 0x1000},
        {"fold alone", [](Inputs& i) { i.rightHandFold = true; }, 0x2 | 0x1000},
        {"4-up", [](Inputs& i) { i.pageLayout = 7242; }, 0x42 | 0x1000},
        {"16-up", [](Inputs& i) { i.pageLayout = 7245; }, 0x100042 | 0x1000},
        {"unspecified layout", [](Inputs& i) { i.pageLayout = 5001; }, 0x2 | 0x1000},
        {"rotated", [](Inputs& i) { i.orientation = 5012; }, 0x2002},
        {"portrait", [](Inputs& i) { i.orientation = 5010; }, 0x802},
        {"raw", [](Inputs& i) { i.rawDataType = true; }, 0x102 | 0x1000},
        {"family A", [](Inputs& i) { i.controllerFamily = 8430; }, 0x8002 | 0x1000},
        {"family B", [](Inputs& i) { i.controllerFamily = 8431; }, 0x200002 | 0x1000},
        {"browser", [](Inputs& i) { i.pdlFlags = 0x200; i.pageLayout = 7241; i.applicationName = CKString(u"iexplore.exe"); },
         0x20046 | 0x1000},
        {"browser 1-up", [](Inputs& i) { i.pdlFlags = 0x200; i.applicationName = CKString(u"IEUSER.EXE"); }, 0x6 | 0x1000},
        {"firefox", [](Inputs& i) { i.pdlFlags = 0x200; i.pageLayout = 7241; i.applicationName = CKString(u"FireFox.exe"); },
         0x400046 | 0x1000},
        {"render setting", [](Inputs& i) { i.renderSetting = true; }, 0x40002 | 0x1000},
        {"render setting PS n-up", [](Inputs& i) { i.renderSetting = true; i.pdlFlags = 0x200; i.pageLayout = 7241; },
         0x46 | 0x1000},
        {"margins", [](Inputs& i) { i.margins = 8010; i.honorOutputSize = 9685; }, 0x880002 | 0x1000},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each case, so that nothing set by one carries over to the next.
        Inputs in;
        c.set(in);
        EXPECT_EQ(WatermarkVerticalFeature::BuildFlagWord(in), c.expected) << c.name;
    }
}

namespace {

// The feature with the product data of a job given, as a loaded workflow
// would give it.
class JobWatermark : public WatermarkVerticalFeature {
protected:
    // Hands out a pointer to a member, so the product data belongs to the feature and lives as
    // long as it does.
    ProductData* GetJobProductData(PrinterHandle, WorkflowObject&) override { return &m_product; }

private:
    ProductData m_product;
};

// The same whose product data cannot be had.
class FailingWatermark : public WatermarkVerticalFeature {
protected:
    // Fails in the middle of CreateWatermark, which lets a test check that the devmode is put back
    // and nothing is sent on that way out.
    ProductData* GetJobProductData(PrinterHandle, WorkflowObject&) override {
        KOVRA_THROW(ExceptionApplicationFailure, "no product data");
    }
};

// Follows a job through its calls: Queue makes the printer and its device context, Initialize ties
// the feature to the queue, DocumentEvent marks the start of the document and CreateWatermark
// sends an escape, which the store attached to the context records.
class WatermarkJobTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
    }
    void TearDown() override {
        // The context is deleted while its queue still exists. It can be null here, because
        // JobsWithoutAWatermark deletes its own contexts.
        if (m_dc)
            plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    void Queue(const char16_t* name, const char16_t* pdl) {
        m_queue = AddQueue(name, {});
        if (pdl) {
            // The size is in bytes and takes in the terminator: "xps" is (3 + 1) * 2 = 8.
            ASSERT_EQ(plat::SetPrinterData(m_queue, u"kPDL", plat::REG_SZ,
                                           reinterpret_cast<const uint8_t*>(pdl),
                                           static_cast<uint32_t>((std::char_traits<char16_t>::length(pdl) + 1) * 2)),
                      plat::ERROR_SUCCESS);
        }
        // Replaces m_dc without releasing it, so a test that calls Queue again has to delete the
        // earlier context first.
        m_dc = plat::CreateDCW(name);
        m_store = coredriver::JobDataStore::AttachTo(m_dc);
    }
    // Builds a job's devmode with the watermark named by its id. A null pointer leaves attribute
    // 155 out altogether, which is a different case from "0", the none entry.
    devmodetest::Devmode Devmode(const char16_t* watermark) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        AttributeBytesRawList doc;
        if (watermark)
            doc.AddAttributeBytes(AttributeBytesFeatureId(155),
                                  AttributeBytesOptionValue(AttributeBytesNewValueId(CKString(watermark)), true));
        // 7171 draws in the foreground, which is why the flag word of these jobs has neither 0x2
        // nor 0x10.
        doc.AddAttributeBytes(AttributeBytesFeatureId(156), AttributeBytesOptionValue(AttributeBytesValueId(7171), true));
        devmodetest::WritePersistentAttributes(d, doc);
        plat::DevModeView view(d.data(), d.size());
        // Known values in the public fields give the byte comparisons something to lose if
        // CreateWatermark changes them and does not put them back. Paper 9 is A4, 2100 by 2970
        // tenths of a millimetre.
        view.SetFields(0x1234);
        view.SetShort(plat::DevModeLayout::kPaperSize, 9);
        view.SetShort(plat::DevModeLayout::kPaperWidth, 2100);
        view.SetShort(plat::DevModeLayout::kPaperLength, 2970);
        return d;
    }
    std::vector<coredriver::JobDataStore::Escape> Watermarks() { return m_store->GetRecordedEscapes(); }

    plat::PrinterHandle m_queue = nullptr;
    HDC m_dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> m_store;
    JobWatermark feature;
};

}  // namespace

TEST_F(WatermarkJobTest, PostScriptJobGetsItsWatermarkAndKeepsItsDevmode) {
    Queue(u"WmPs", u"postscript");
    feature.Initialize(m_queue, true);
    ASSERT_EQ(Add3PreExistingWm(feature.GetWatermarkIniPath()), 0);  // seeded by the path request
    devmodetest::Devmode d = Devmode(u"2");
    // 220 bytes is the size of the public DEVMODEW structure; the private part behind it is not
    // compared.
    const std::vector<uint8_t> before(d.data(), d.data() + 220);

    // No marker yet: nothing.
    EXPECT_EQ(feature.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr), 0);
    EXPECT_TRUE(Watermarks().empty());

    // Sets the marker that CreateWatermark looks for. Both calls return 0, with and without it, so
    // the recorded escapes are what tells them apart.
    feature.DocumentEvent(m_queue, m_dc);
    EXPECT_EQ(feature.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr), 0);
    const auto sent = Watermarks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, WatermarkVerticalFeature::kEscapeWatermark);
    ASSERT_GE(sent[0].input.size(), wmpdl::kHeaderSize);
    // The list carries its own size in its header, and that has to agree with the length handed to
    // the escape.
    EXPECT_EQ(GetPdlMacroListSize(sent[0].input.data()), sent[0].input.size());
    const std::string list(sent[0].input.begin(), sent[0].input.end());
    // PostScript writes a string in parentheses, so this finds the text that is drawn and not the
    // name Draft from the list.
    EXPECT_NE(list.find("(DRAFT)"), std::string::npos);
    // Foreground, PostScript, landscape by default.
    EXPECT_EQ(WatermarkVerticalFeature::BuildFlagWord(feature.GetFlagInputs()) & 0x16u, 0x4u);
    EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + 220), before);

    // A failure on the way: reported, the devmode as it was, nothing sent.
    FailingWatermark failing;
    failing.Initialize(m_queue, true);
    plat::DevModeView(d.data(), d.size()).SetFields(0x1234);
    EXPECT_EQ(failing.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr), 0);
    EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + 220), before);
    // Still the one escape from the successful call above.
    EXPECT_EQ(Watermarks().size(), 1u);

    // After the end of the document: nothing more.
    feature.ClearJobMarker(m_queue, m_dc);
    feature.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr);
    EXPECT_EQ(Watermarks().size(), 1u);
}

TEST_F(WatermarkJobTest, OrientationIsReadFromTheJobsDevmode) {
    Queue(u"WmOrientation", u"postscript");
    feature.Initialize(m_queue, true);
    ASSERT_EQ(Add3PreExistingWm(feature.GetWatermarkIniPath()), 0);
    struct Case {
        int16_t orientation;
        uint32_t bits;
    };
    // The devmode's 2 is landscape and gives 0x1000; 1 is portrait and gives 0x800. The mask
    // 0x3800 also takes in 0x2000, so a job wrongly seen as rotated would fail.
    for (Case c : {Case{2, 0x1000u}, Case{1, 0x800u}}) {
        devmodetest::Devmode d = Devmode(u"2");
        plat::DevModeView(d.data(), d.size()).SetShort(plat::DevModeLayout::kOrientation, c.orientation);
        const std::vector<uint8_t> before(d.data(), d.data() + 220);
        feature.DocumentEvent(m_queue, m_dc);
        EXPECT_EQ(feature.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr), 0);
        EXPECT_EQ(WatermarkVerticalFeature::BuildFlagWord(feature.GetFlagInputs()) & 0x3800u, c.bits)
            << c.orientation;
        EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + 220), before);
    }
}

// Covers the reasons for leaving a job alone: the none entry, no watermark attribute, an XPS queue
// and an internal job. The other conditions are met on purpose, so that the reason under test is
// what stops the watermark.
TEST_F(WatermarkJobTest, JobsWithoutAWatermark) {
    struct Case {
        const char16_t* queue;
        const char16_t* pdl;
        const char16_t* watermark;
        bool internal;
    };
    for (Case c : {Case{u"WmNone", u"postscript", u"0", false}, Case{u"WmNoAttr", u"postscript", nullptr, false},
                   Case{u"WmXps", u"xps", u"1", false}, Case{u"WmCover", u"postscript", u"1", true}}) {
        Queue(c.queue, c.pdl);
        feature.Initialize(m_queue, true);
        // Called for its side effect: it seeds the file, so watermark 1 exists and a missing entry
        // cannot be the reason for the silence.
        feature.GetWatermarkIniPath();
        devmodetest::Devmode d = Devmode(c.watermark);
        const std::vector<uint8_t> before(d.data(), d.data() + 220);
        feature.DocumentEvent(m_queue, m_dc);
        if (c.internal) {
            // Set on the plug-in's own device context.
            HDC own = plat::CreatePluginDCW(c.queue);
            // Attached before the call so that an escape on this context would be seen, and read
            // before the context is deleted.
            auto store = coredriver::JobDataStore::AttachTo(own);
            // DocumentEvent has marked m_dc and not this context, so the marker is set by hand.
            // Without it the missing marker, and not the internal job value, would stop the
            // watermark.
            VirtualizedPDevJobDataMgr(own, m_queue, 0u).SetDwordValue(vertical::item::kWatermarkMarker,
                                                                       vertical::kDocumentStartMarker);
            VirtualizedPDevJobDataMgr(own, m_queue, 0u).SetDwordValue(vertical::item::kInternalJob, 2);
            EXPECT_EQ(feature.CreateWatermark(m_queue, own, d.data(), d.size(), nullptr), 0);
            EXPECT_TRUE(store->GetRecordedEscapes().empty());
            plat::DeleteDC(own);
        } else {
            EXPECT_EQ(feature.CreateWatermark(m_queue, m_dc, d.data(), d.size(), nullptr), 0);
        }
        EXPECT_TRUE(Watermarks().empty()) << plat::Utf16ToUtf8(c.queue);
        EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + 220), before);
        plat::DeleteDC(m_dc);
        // TearDown deletes a context that is not null, so the pointer is cleared to avoid a second
        // delete after the last pass.
        m_dc = nullptr;
    }
}
