// The capability groups built from a small data model, saved, and answered
// by a fresh object that has no model.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/tests/QueueFixture.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/env/ProductStringLoader.h"
#include "complugins/KDevmode.h"
#include "platform/win/DevMode.h"

using namespace DataModelIds;
using namespace devcaps;

namespace {

// Casts a raw number to the feature enum, so tests can name features by number alone, such as 252
// or 201. The result holds a single feature with no parent. A feature inside a collection needs a
// path built with PushFeature instead.
FeatureIdWithContext At(int32_t feature) { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature))); }
ValueId Value(int32_t feature, const char16_t* name) {
    return ValueId(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
}

// A data source whose whole content is the callable in `integrate`. It must be set before the
// model is populated, because calling an empty std::function throws.
class Source : public DataSource {
public:
    std::function<void(SourceDataIntegratorInterfaces&)> integrate;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& i) override { integrate(i); }
    // This source supplies capabilities only. Current settings come from the model itself or from
    // a test's SetValue calls.
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class Builders : public queuetest::QueueFixture {
protected:
    // The base fixture is set up first because AddQueue works on it. The second dependent file
    // name is longer than 64 characters, which the test of the file list needs for its cut. The
    // install marker is on the queue before a test initializes a capability object.
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Office", {u"KVRUI.DLL", u"A-dependent-file-name-much-longer-than-sixty-four-characters-in-all.dat"});
        const std::vector<uint8_t> b = plat::RegEncodeString(u"phase2bdone");
        plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ, b.data(),
                               uint32_t(b.size()));
    }
    // Builds a model with the features `integrate` adds and the capability
    // object as its last data source.
    void Build(MSDeviceCapabilities& caps, std::function<void(ICapabilitiesIntegrator&)> integrate) {
        // A failed ASSERT here leaves only this helper, not the test that called it. The test then
        // goes on with a capability object that saw no model.
        ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
        Source source;
        source.integrate = [&](SourceDataIntegratorInterfaces& i) { integrate(i.GetCapabilitiesIntegrator()); };
        std::vector<DataSource*> sources{&source, &caps};
        // The model is local and gone when Build returns, so whatever a test reads from `caps`
        // afterwards is what the object kept for itself. Tests that change settings later must
        // hold their own model.
        DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), m_loader, nullptr, false, true);
        model.PopulateFromSourceData(sources, true);
    }
    // Each question goes to a new object that never saw the model, so the answer has to come from
    // what was saved on the queue. `oldResult` is the answer to fall back on: without a duplex
    // option, index 7 with 5 passed in gives 5 back. With no buffer, only the number in `result`
    // is wanted.
    HRESULT Ask(uint32_t index, uint32_t oldResult, uint32_t& result, void* out = nullptr, size_t size = 0) {
        MSDeviceCapabilities fresh;
        return fresh.GetCachedDeviceCapabilities(nullptr, m_queue, u"Office", index, out, size, nullptr, 0, nullptr,
                                                 oldResult, result);
    }

    ProductStringLoader m_loader;
    plat::PrinterHandle m_queue = nullptr;
};

// The base model for most tests. The empty context stands for the root, which lists the features,
// and each feature then gets its own range or options. Tests depend on these values: 99 is the
// answer to index 18, and the two-sided option is what turns the duplex answer to 1.
void SmallDevice(ICapabilitiesIntegrator& caps) {
    caps.AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(),
        std::vector<FeatureId>{FeatureId(FEATURE_COPIES), FeatureId(FEATURE_SIDES), FeatureId(FEATURE_SHEET_COLLATE),
                               FeatureId(FEATURE_PRINTER_RESOLUTION)},
        true);
    caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 99);
    caps.AddOptionsCapability(At(FEATURE_SIDES), {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                              false);
    caps.AddOptionsCapability(At(FEATURE_SHEET_COLLATE),
                              {Value(FEATURE_SHEET_COLLATE, u"collated"), Value(FEATURE_SHEET_COLLATE, u"uncollated")}, false);
    // Given in the order 1200, 200, 600 with no default, so a saved block that starts with 600
    // cannot simply be repeating the input order.
    caps.AddResolutionsCapability(At(FEATURE_PRINTER_RESOLUTION),
                                  {Resolution(1200, 1200, 3), Resolution(200, 200, 3), Resolution(600, 600, 3)}, false);
}

TEST_F(Builders, DeviceAndResolutionsFromTheModelAnsweredWithoutIt) {
    {
        // The inner scope destroys the object that built the groups before the first question is
        // asked.
        MSDeviceCapabilities caps;
        Build(caps, SmallDevice);
        EXPECT_EQ(caps.GetChangedGroups(), 0u) << "saved";
        ASSERT_NE(caps.GetGroupBlock(Group::Device), nullptr);
    }
    uint32_t result = 0;
    // The old result passed in is 1, so 99 can only come from the model's copy range.
    EXPECT_EQ(Ask(18, 1, result), S_OK);
    EXPECT_EQ(result, 99u);
    EXPECT_EQ(Ask(7, 0, result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Ask(0xFFFD, 0, result), S_OK);
    EXPECT_EQ(result, 1u) << "collated offered";

    // No default in the model: the 600 dpi resolution is the default, first
    // in the block; 200 dpi is kept but never listed.
    std::vector<uint8_t> records(3 * kResolutionRecord);
    // The buffer has room for three records, and all three come back, 200 dpi included.
    ASSERT_EQ(Ask(0xFFF7, 0, result, records.data(), records.size()), S_OK);
    ASSERT_EQ(result, 3u);
    const ByteBuffer block(records.data(), records.size());
    // Records lie 76 bytes apart: 12 bytes of numbers, then a name of 32 two-byte characters, 12 +
    // 64 = 76. So 76 + 4 reads the resolution of the second record, and 152 is the start of the
    // third.
    EXPECT_EQ(ReadDword(block, 0), 0u);
    EXPECT_EQ(ReadDword(block, 4), 600u);
    EXPECT_EQ(ReadName(block, 12, 32), CKString(u"600 x 600 dots per inch"));
    EXPECT_EQ(ReadDword(block, 76 + 4), 1200u);
    EXPECT_EQ(ReadDword(block, 152), 2u);
    // The list has two entries, 600 and 1200, although the block above holds three records. The
    // old result 0xFFFFFFFF cannot be mistaken for a count.
    EXPECT_EQ(Ask(13, 0xFFFFFFFF, result), S_OK);
    EXPECT_EQ(result, 2u);

    // The driver's dependent files, cut to 63 characters and the NUL.
    std::vector<uint8_t> files(2 * 128);
    // Each file takes 64 two-byte characters, 128 bytes, so the second and overlong name starts at
    // offset 128.
    ASSERT_EQ(Ask(14, 0, result, files.data(), files.size()), S_OK);
    ASSERT_EQ(result, 2u);
    const ByteBuffer names(files.data(), files.size());
    EXPECT_EQ(ReadName(names, 128, 64).GetLength(), 63);
}

// Builds the same model twice on one queue, then a changed one, and checks through separate reader
// objects which groups were marked and stored.
TEST_F(Builders, AnUnchangedModelWritesNothingNew) {
    MSDeviceCapabilities first;
    Build(first, SmallDevice);
    ByteBuffer flags;
    MSDeviceCapabilities second;
    Build(second, SmallDevice);
    EXPECT_EQ(second.GetChangedGroups(), 0u);
    // A duplex-less model changes the device group only.
    MSDeviceCapabilities third;
    // Reads the stored groups without a model, to get the resolutions as they were before the
    // changed build.
    ASSERT_TRUE(third.Initialize(m_queue, false, 0, 1, false));
    third.LoadCapabilityCaches(false, false);
    // Copied by value, so the comparison at the end of the test does not depend on what later
    // objects do.
    const ByteBuffer before = *third.GetGroupBlock(Group::Resolutions);
    MSDeviceCapabilities fourth;
    Build(fourth, [](ICapabilitiesIntegrator& caps) {
        SmallDevice(caps);
        // SmallDevice has already given the sides two options. This second call for the same
        // feature has to take the place of the first, since the duplex answer below relies on
        // one-sided being the only option left.
        caps.AddOptionsCapability(At(FEATURE_SIDES), {Value(FEATURE_SIDES, u"one-sided")}, false);
    });
    uint32_t result = 0;
    EXPECT_EQ(Ask(7, 5, result), S_OK);
    EXPECT_EQ(result, 5u) << "no duplex bit: the core driver's answer";
    MSDeviceCapabilities reader;
    ASSERT_TRUE(reader.Initialize(m_queue, false, 0, 1, false));
    // The change bits are read back from the queue by an object that built nothing, so they show
    // what the fourth build recorded there. They are checked before the caches are loaded.
    EXPECT_TRUE(reader.LoadCapsFlags());
    EXPECT_EQ(reader.GetChangedGroups() & kResolutionsBit, 0u) << "resolutions unchanged, not rewritten";
    EXPECT_NE(reader.GetChangedGroups() & kDeviceBits, 0u);
    reader.LoadCapabilityCaches(false, false);
    // Compares the bytes as well as the flag: the resolutions block must equal the copy taken
    // before the changed build.
    EXPECT_EQ(*reader.GetGroupBlock(Group::Resolutions), before);
}

// 215.9 / 25.4 = 8.5 and 279.4 / 25.4 = 11, so the inch text is exact to two decimals. Value 7492
// gives inches and 7491 millimetres whatever the flag says. With 7490 the flag decides: true gives
// inches, false millimetres. The function is static, so no queue is needed.
TEST(CapabilityText, DimensionsInTheLocalesUnits) {
    const Dimension w(215.9, Dimension::UNITS_MMS), l(279.4, Dimension::UNITS_MMS);
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7492, false), CKString(u"8.50 x 11.00 inches"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7491, true), CKString(u"215.9 x 279.4 mm"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7490, true), CKString(u"8.50 x 11.00 inches"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7490, false), CKString(u"215.9 x 279.4 mm"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Papers through the plug-in's application feature services

#include "complugins/ApplicationFeatureServices.h"
#include "modellib/datamodel/PageSizeDictionary.h"

namespace {

// The effective and media collections, with `member` in the media collection.
void MediaCollections(ICapabilitiesIntegrator& caps, const FeatureId& member) {
    // Builds a nested tree: the root lists both collections, the effective collection lists the
    // media collection, and the media collection lists `member`. Options for `member` must then be
    // added under the media path, not at the root.
    caps.AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_KDRV_EFFECTIVE_COL), FeatureId(FEATURE_MEDIA_COL)},
        true);
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_KDRV_EFFECTIVE_COL)),
                                              std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL)}, true);
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_COL)),
                                              std::vector<FeatureId>{member}, true);
}

// The small device plus a media size feature with the given options. Their order is passed on as
// it stands, so tests can tell sorting from input order.
void SmallMediaWith(ICapabilitiesIntegrator& caps, const std::vector<ValueId>& sizeOptions) {
    SmallDevice(caps);
    MediaCollections(caps, FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
    // The path is built from the outside in: media collection first, then the size option. Using
    // At() here would address a root feature that MediaCollections never listed.
    FeatureIdWithContext sizes{FeatureId(FEATURE_MEDIA_COL)};
    sizes.PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
    caps.AddOptionsCapability(sizes, sizeOptions, false);
}

void SmallMedia(ICapabilitiesIntegrator& caps) {
    SmallMediaWith(caps, {Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"), Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter"),
                          Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a5")});
}

// A model of the small media features with the capability object as its
// last data source, bound to the plug-in's services.
std::unique_ptr<DataModelManager> BuildMediaModel(MSDeviceCapabilities& caps, ApplicationFeatureServices& services,
                                                  ProductStringLoader& loader, plat::PrinterHandle queue,
                                                  void (*media)(ICapabilitiesIntegrator&) = SmallMedia) {
    // EXPECT rather than ASSERT, because the fatal macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(caps.Initialize(queue, false, 0, 1, false));
    Source source;
    source.integrate = [&](SourceDataIntegratorInterfaces& i) { media(i.GetCapabilitiesIntegrator()); };
    std::vector<DataSource*> sources{&source, &caps};
    // The model keeps using the caller's services object, so `services` has to outlive the
    // returned model. Callers get this by declaring it before the model, as locals are destroyed
    // in reverse order.
    auto model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, &services,
                                                    false, true);
    model->PopulateFromSourceData(sources, true);
    return model;
}

TEST_F(Builders, PapersFromTheModelsSizesAreSortedAndEndWithTheUserSize) {
    MSDeviceCapabilities caps;
    // There is no devmode in this test: a null pointer of the byte type with size 0. The services
    // and the model share the same capability object.
    ApplicationFeatureServices services(1, &m_loader, static_cast<uint8_t*>(nullptr), 0, m_queue, &caps);
    {
        // The model ends with this scope. The papers block read below is the one `caps` holds on
        // to.
        const std::unique_ptr<DataModelManager> model = BuildMediaModel(caps, services, m_loader, m_queue);
        EXPECT_EQ(&model->GetApplicationFeatureServicesRef(), &services) << "the plug-in's services, not the stand-in";
    }
    const ByteBuffer* block = caps.GetGroupBlock(Group::Papers);
    ASSERT_NE(block, nullptr);
    const std::vector<PaperRecord> papers = ReadPapers(*block);
    // Three sizes from the model and the user-defined one make at least four.
    ASSERT_GE(papers.size(), 4u);
    // Standard sizes first, by paper id rank (letter 1, A5 11 after A4 9 in
    // the millimetre group), the user-defined size last.
    std::vector<uint16_t> ids;
    for (const PaperRecord& p : papers) ids.push_back(p.paperId);
    EXPECT_EQ(papers.back().paperId, 256);
    EXPECT_EQ(papers.back().pageSizeType, 25008);
    EXPECT_EQ(papers.back().name, CKString(u"User-Defined Size"));
    // Gives the position of an id, or ids.size() when it is absent. A missing A4 therefore fails
    // the comparison below, since nothing can come after that position.
    auto at = [&](uint16_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at(9), at(11)) << "A4 before A5";
    const PaperRecord& a4 = papers[static_cast<size_t>(at(9))];
    // Paper sizes are in tenths of a millimetre, so 2100 x 2970 is 210 x 297 mm.
    EXPECT_EQ(a4.width, 2100);
    EXPECT_EQ(a4.length, 2970);
    EXPECT_EQ(a4.mediaSizeValue, 6436);
}

TEST_F(Builders, PapersLeaveOutThePlaceholderAndMixedSizes) {
    MSDeviceCapabilities caps;
    ApplicationFeatureServices services(1, &m_loader, static_cast<uint8_t*>(nullptr), 0, m_queue, &caps);
    // The parameter is a plain function pointer, so this lambda must not capture anything. The
    // returned model is not kept and is destroyed at the end of the statement, while `caps` still
    // has its block.
    BuildMediaModel(caps, services, m_loader, m_queue, [](ICapabilitiesIntegrator& i) {
        // The custom-size placeholder (a private size) and mixed sizes are
        // options of the model, never papers.
        SmallMediaWith(i, {ValueId(static_cast<tagValueEnum>(6730)), Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"iso-a4"),
                           ValueId(static_cast<tagValueEnum>(6732)), Value(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"na-letter")});
    });
    const ByteBuffer* block = caps.GetGroupBlock(Group::Papers);
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<uint16_t, int32_t>> papers;
    for (const PaperRecord& p : ReadPapers(*block)) papers.emplace_back(p.paperId, p.mediaSizeValue);
    // Four options give only two papers plus the user size: 6730 and 6732 produce no record.
    // Letter comes first although A4 was added before it. The user-defined record, 256, carries
    // letter's value 6430.
    const std::vector<std::pair<uint16_t, int32_t>> expect{{1, 6430}, {9, 6436}, {256, 6430}};
    EXPECT_EQ(papers, expect);
}

TEST_F(Builders, ServicesAnswerPageSizeQuestions) {
    // No capability object and no model, so the answers come from the services alone.
    ApplicationFeatureServices services(1, &m_loader, static_cast<uint8_t*>(nullptr), 0, m_queue, nullptr);
    EXPECT_TRUE(services.IsCustomPaperId(10000));
    // An empty list counts as a custom page size list.
    EXPECT_TRUE(services.IsCustomPageSizeList({}, 5));
    const std::vector<PageSize> a4 = services.GetPageSizesByPaperId(9, false);
    ASSERT_EQ(a4.size(), 1u);
    EXPECT_EQ(a4[0].GetValueId().GetValueEnum(), static_cast<tagValueEnum>(6436));
    // Two candidates and the default units: letter or A4, even when neither
    // is a candidate.
    std::vector<PageSize> envelopes = services.GetPageSizesByType(PAGE_SIZE_TYPE_KOVRA_ENVELOPE);
    // The next line takes the first two entries, so a shorter list has to stop the test here.
    ASSERT_GE(envelopes.size(), 2u);
    std::vector<PageSize> two{envelopes[0], envelopes[1]};
    // The size asked for is 1 x 1 mm and both candidates are envelopes, yet the result is 6430,
    // letter.
    const PageSize chosen = services.ChoosePageSize(Dimension(1, Dimension::UNITS_MMS), Dimension(1, Dimension::UNITS_MMS),
                                                    ValueId(VALUE_UNSPECIFIED), true, &two);
    EXPECT_EQ(chosen.GetValueId().GetValueEnum(), static_cast<tagValueEnum>(6430));
    // The first envelope decides: B5 envelope asked as an envelope is no.
    const PageSize b5 = services.GetPageSizeForValue(ValueId(static_cast<tagValueEnum>(6446)));
    ASSERT_NE(b5.GetEntry(), nullptr);
    // The order of the list matters: the B5 envelope stands first and settles the answer as no,
    // even though another envelope follows it.
    EXPECT_FALSE(services.HasPageSizeOfType({b5, envelopes[0]}, PAGE_SIZE_TYPE_KOVRA_ENVELOPE));
    EXPECT_TRUE(services.HasPageSizeOfType({b5}, PAGE_SIZE_TYPE_ANY_KOVRA_NAMED));
    EXPECT_EQ(services.GetTrayMappingDebugText(3), CKString(u"Unmapped (3)"));
}

TEST_F(Builders, ThePrintersPaperListNamesTheDictionarysSizes) {
    // The paper group of the printer (as another process saved it) gives A5
    // its platform name; without a model bound the list is read.
    MSDeviceCapabilities saver;
    // This object plays the other process: it gets a papers block by hand and saves it to the
    // queue. That must be done before the services below rebuild their list.
    ASSERT_TRUE(saver.Initialize(m_queue, false, 0, 1, false));
    // One record only: A5 with paper id 11, 148 x 210 mm in tenths, and media size value 6437,
    // which the lookup at the end uses.
    saver.SetGroupBlock(Group::Papers,
                        MakePapersBlock(0, 0, {{11, 11, 1480, 2100, 6437, 7491, 25001, CKString(u"A5 (printer)")}}));
    ASSERT_TRUE(saver.SaveCapabilityCaches());

    // Room for the full devmode, 200 bytes ahead of the plug-in's block, and the block itself. The
    // extra size given to InitializeFullSize must count both of the last two parts.
    std::vector<uint8_t> devmode(plat::DevModeLayout::kFullSize + 200 + KDevmode::kBlockSize, 0);
    plat::DevModeView::InitializeFullSize(devmode.data(), static_cast<uint16_t>(200 + KDevmode::kBlockSize));
    // Stores the distance from the end of the public part to the plug-in's block. It must match
    // the place that ClearOemDevmode fills on the next line. It is written as a single byte, so a
    // distance above 255 would not fit.
    devmode[plat::DevModeLayout::kFullSize + KDevmode::kUnidrvCandidateOffset] = 200;
    KDevmode::ClearOemDevmode(devmode.data() + plat::DevModeLayout::kFullSize + 200);
    MSDeviceCapabilities caps;
    ApplicationFeatureServices services(1, &m_loader, devmode.data(), devmode.size(), m_queue, &caps);
    services.RebuildPaperData(true, false);
    // Exactly the one stored record, with no user-defined size added to it.
    ASSERT_EQ(services.GetPaperList().size(), 1u);
    const PageSize a5 = services.GetPageSizeForValue(ValueId(static_cast<tagValueEnum>(6437)));
    ASSERT_NE(a5.GetEntry(), nullptr);
    // The id and form name come from the printer's stored record, while the lookup was by the
    // dictionary's value.
    EXPECT_EQ(a5.GetMsId(), 11);
    EXPECT_EQ(a5.GetMsFormName(), CKString(u"A5 (printer)"));
}

}  // namespace

namespace {

TEST_F(Builders, UserFormsBecomePageSizesUnlessLandscape) {
    // Form sizes are in thousandths of a millimetre: 100000 x 150000 is 100 x 150 mm, taller than
    // wide. The second form is 200 x 100 mm, so it is landscape and must be left out.
    for (auto [name, width, height] : {std::tuple{u"Kovra Tall Form", 100000, 150000},
                                       std::tuple{u"Kovra Wide Form", 200000, 100000}}) {
        plat::FormInfo form;
        form.name = name;
        form.width = width;
        form.height = height;
        form.right = width;
        form.bottom = height;
        // The forms have to be on the queue before the model is built, because the build turns
        // them into page sizes.
        ASSERT_EQ(plat::AddForm(m_queue, 1, form), plat::ERROR_SUCCESS);
    }
    MSDeviceCapabilities caps;
    ApplicationFeatureServices services(1, &m_loader, static_cast<uint8_t*>(nullptr), 0, m_queue, &caps);
    const std::unique_ptr<DataModelManager> model = BuildMediaModel(caps, services, m_loader, m_queue);
    // A reference into the model, which is why this test keeps the returned model instead of
    // dropping it.
    MediaHandler& media = model->GetMediaHandler();
    // The forms after the 118 built-in ones: 119 tall, 120 wide.
    const std::vector<PageSize> tall = media.GetPageSizes(119, true);
    ASSERT_EQ(tall.size(), 1u);
    // Rounded to whole millimetres, so small errors from unit conversion do not matter.
    EXPECT_EQ(static_cast<int32_t>(std::lround(tall[0].GetWidth().GetDoubleValue(Dimension::UNITS_MMS, 0, 0.5))), 100);
    EXPECT_EQ(static_cast<int32_t>(std::lround(tall[0].GetLength().GetDoubleValue(Dimension::UNITS_MMS, 0, 0.5))), 150);
    EXPECT_TRUE(media.GetPageSizes(120, true).empty());
    // A built-in form whose dimensions two sizes share goes to the envelope
    // when its name says envelope.
    int envelopes = 0;
    // Several sizes measure 176 x 250 mm. In each of them the form name "Envelope B5" and id 34
    // must appear exactly when the size is of the envelope type.
    for (const PageSize& size : media.GetPageSizes(Dimension(176, Dimension::UNITS_MMS), Dimension(250, Dimension::UNITS_MMS),
                                                   false, false)) {
        const bool envelope = size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE;
        envelopes += envelope;
        EXPECT_EQ(size.GetMsFormName() == CKString(u"Envelope B5"), envelope) << int(size.GetType());
        EXPECT_EQ(size.GetMsId() == 34, envelope) << int(size.GetType());
    }
    // The loop would also pass on an empty list, so this count makes sure that one envelope was
    // really seen.
    EXPECT_EQ(envelopes, 1);
    // Outside the spooler nothing is added to the forms, and the work counts
    // as done.
    EXPECT_TRUE(caps.GetReadiness() & MSDeviceCapabilities::kReadyFormsAdded);
}

}  // namespace

namespace {

// Adds feature 252 to the small device with two options. As the tests below show, 7720 makes the
// staple group report 1 and 7721 makes it report 0.
void StapleDevice(ICapabilitiesIntegrator& caps) {
    SmallDevice(caps);
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                              std::vector<FeatureId>{FeatureId(static_cast<tagFeatureEnum>(252))}, true);
    caps.AddOptionsCapability(At(252), {ValueId(static_cast<tagValueEnum>(7720)), ValueId(static_cast<tagValueEnum>(7721))},
                              false);
}

}  // namespace

// The model is built here rather than through Build because it must stay alive: the test changes a
// setting after populating it and expects `caps` to follow.
TEST_F(Builders, ACurrentSettingChangedAfterTheBuildRebuildsItsGroup) {
    MSDeviceCapabilities caps;
    ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
    Source source;
    source.integrate = [&](SourceDataIntegratorInterfaces& i) { StapleDevice(i.GetCapabilitiesIntegrator()); };
    std::vector<DataSource*> sources{&source, &caps};
    DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), m_loader, nullptr, false, false);
    model.PopulateFromSourceData(sources, true);
    // Starts from 7721, so the dword at offset 4 is 0. The later switch to 7720 must bring it to 1
    // without populating the model again.
    model.GetOptionFeature(At(252)).SetValue(ValueId(static_cast<tagValueEnum>(7721)), true, false);
    ASSERT_NE(caps.GetGroupBlock(Group::Staple), nullptr);
    EXPECT_EQ(ReadDword(*caps.GetGroupBlock(Group::Staple), 4), 0u);
    model.GetOptionFeature(At(252)).SetValue(ValueId(static_cast<tagValueEnum>(7720)), true, false);
    EXPECT_EQ(ReadDword(*caps.GetGroupBlock(Group::Staple), 4), 1u) << "the staple group follows the setting";
}

// ---------------------------------------------------------------------------
// Media types and input bins from the model's options

namespace {

// Feature numbers that are cast to the feature enum where they are used.
constexpr int32_t kMediaTypeFeature = 175, kPclSourceCol = 201, kPaperSourceNumber = 191;

ValueId Enum(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }

void MediaTypes(ICapabilitiesIntegrator& caps, bool required) {
    MediaCollections(caps, FeatureId(static_cast<tagFeatureEnum>(kMediaTypeFeature)));
    // The requirement is set on the path effective collection, then media collection, whereas the
    // options below hang directly under the media collection. The two paths must not be mixed up.
    if (required) {
        FeatureIdWithContext effectiveMedia{FeatureId(FEATURE_KDRV_EFFECTIVE_COL)};
        effectiveMedia.PushFeature(FeatureId(FEATURE_MEDIA_COL));
        caps.AddListOfFeaturesRequiredCapability(effectiveMedia, FeatureId(static_cast<tagFeatureEnum>(kMediaTypeFeature)),
                                                 true);
    }
    FeatureIdWithContext types{FeatureId(FEATURE_MEDIA_COL)};
    types.PushFeature(FeatureId(static_cast<tagFeatureEnum>(kMediaTypeFeature)));
    caps.AddOptionsCapability(types, {Enum(6800), Enum(6801)}, false);
}

}  // namespace

TEST_F(Builders, MediaTypesStartWithUnspecifiedOnlyWhenTheTypeIsNotRequired) {
    // Both rounds use the same queue, so the second build also has to replace the group stored by
    // the first.
    for (const bool required : {false, true}) {
        MSDeviceCapabilities caps;
        Build(caps, [&](ICapabilitiesIntegrator& i) { MediaTypes(i, required); });
        const ByteBuffer* block = caps.GetGroupBlock(Group::MediaTypes);
        ASSERT_NE(block, nullptr) << required;
        std::vector<uint32_t> values;
        // The count is at offset 4 and entries of 132 bytes start at offset 8, each beginning with
        // its value: 8, 140, 272. The bound is read from the block, so an extra entry would show
        // up in the comparison.
        for (uint32_t i = 0; i < ReadDword(*block, 4); ++i) values.push_back(ReadDword(*block, 8 + 132 * i));
        // When the type is not required, 5001 stands in front of the model's two options.
        const std::vector<uint32_t> expect =
            required ? std::vector<uint32_t>{6800, 6801} : std::vector<uint32_t>{5001, 6800, 6801};
        EXPECT_EQ(values, expect) << "required " << required;
    }
}

TEST_F(Builders, BinsPutAutomaticFirstAndNumberUnknownTraysFromTheLast) {
    MSDeviceCapabilities caps;
    Build(caps, [](ICapabilitiesIntegrator& i) {
        SmallDevice(i);
        i.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                               std::vector<FeatureId>{FeatureId(static_cast<tagFeatureEnum>(kPclSourceCol))},
                                               true);
        i.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kPclSourceCol))),
                                               std::vector<FeatureId>{FeatureId(static_cast<tagFeatureEnum>(kPaperSourceNumber))},
                                               true);
        // The options belong to the number feature inside its collection, so the path has two
        // levels, matching the two lists added above.
        FeatureIdWithContext numbers{FeatureId(static_cast<tagFeatureEnum>(kPclSourceCol))};
        numbers.PushFeature(FeatureId(static_cast<tagFeatureEnum>(kPaperSourceNumber)));
        // Two platform trays of the fixed map and two the platform has no bin for.
        i.AddOptionsCapability(numbers, {Enum(9000), Enum(7122), Enum(7147), Enum(9001)}, false);
    });
    const ByteBuffer* block = caps.GetGroupBlock(Group::Bins);
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<uint16_t, int32_t>> bins;
    for (const BinRecord& r : ReadBins(*block)) bins.emplace_back(r.bin, r.trayValue);
    // Bin 15 with tray 7165 leads although the model has no such option. Then 7147 and 7122 follow
    // as bins 1 and 6, not in option order. The trays without a platform bin are numbered from
    // 257, last option first: 9001 gets 257 and 9000 gets 258.
    const std::vector<std::pair<uint16_t, int32_t>> expect{{15, 7165}, {1, 7147}, {6, 7122}, {257, 9001}, {258, 9000}};
    EXPECT_EQ(bins, expect);
}

namespace {

// Every group a fresh object reads back from the queue's caches, by index.
std::map<uint32_t, ByteBuffer> StoredGroups(plat::PrinterHandle queue) {
    std::map<uint32_t, ByteBuffer> stored;
    for (uint32_t index : {2u, 6u, 35u, 29u, 14u, 13u, 32u, 30u}) {
        // A new object for each index, so a group loaded for one index cannot be taken for
        // another's.
        MSDeviceCapabilities fresh;
        fresh.Initialize(queue, false, 0, 1, false);
        // A group that cannot be loaded gets no entry, so an empty map means that nothing is
        // stored.
        if (fresh.LoadCachedCapability(index, false, false) == S_OK)
            if (const ByteBuffer* block = fresh.GetGroupBlock(GroupOfIndex(index))) stored[index] = *block;
    }
    return stored;
}

}  // namespace

// Crosses two questions, whether the model staples and whether stored groups remain.
// EnsureStapleGroup must leave a staple group on the queue in all four cases, but may build one
// only where it is missing.
TEST_F(Builders, TheModelsOwnSettingsMakeTheStapleGroupOnlyWhereNoneIsStored) {
    struct Case {
        const char* name;
        bool stapling;
        bool wiped;  // the stored groups deleted after the build
    };
    const Case cases[] = {{"stapling model, groups stored", true, false},
                          {"stapling model, nothing stored", true, true},
                          {"model without stapling, groups stored", false, false},
                          {"model without stapling, nothing stored", false, true}};
    for (const Case& c : cases) {
        MSDeviceCapabilities caps;
        ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false)) << c.name;
        // The cases share one queue, so what the previous case stored is removed before the build.
        caps.DeleteAllCapabilityCaches();
        Source source;
        source.integrate = [&](SourceDataIntegratorInterfaces& i) {
            if (c.stapling)
                StapleDevice(i.GetCapabilitiesIntegrator());
            else
                SmallDevice(i.GetCapabilitiesIntegrator());
        };
        std::vector<DataSource*> sources{&source, &caps};
        // Kept alive past EnsureStapleGroup, which needs the model's staple setting when it has to
        // build the group.
        DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), m_loader, nullptr, false, false);
        model.PopulateFromSourceData(sources, true);
        // Deletes only after the build, so the model is complete while the queue has nothing
        // stored.
        if (c.wiped) caps.DeleteAllCapabilityCaches();
        std::map<uint32_t, ByteBuffer> expected = StoredGroups(m_queue);
        ASSERT_EQ(expected.empty(), c.wiped) << c.name;
        // The staple setting's first change is what stores the group.
        ASSERT_EQ(expected.count(30), c.stapling && !c.wiped ? 1u : 0u) << c.name;
        // False only for the stapling model with its groups still stored. In the other three cases
        // the group has to be made now.
        const bool built = expected.count(30) == 0;

        EXPECT_TRUE(caps.EnsureStapleGroup(nullptr)) << c.name;
        const std::map<uint32_t, ByteBuffer> after = StoredGroups(m_queue);
        ASSERT_EQ(after.count(30), 1u) << c.name;
        if (built) {
            // From the model's own staple setting.
            const bool staples =
                c.stapling &&
                model.GetOptionFeature(At(252)).GetValue().GetValueEnum() == static_cast<tagValueEnum>(7720);
            EXPECT_EQ(ReadDword(after.at(30), 4), staples ? 1u : 0u) << c.name;
            // Takes over the new group, so the comparison of the whole maps below fails only if
            // something else changed. In a wiped case, index 30 must then be the sole entry.
            expected[30] = after.at(30);
        }
        // A stored staple group is kept, and nothing else stored changes.
        EXPECT_EQ(after, expected) << c.name;
    }
}
