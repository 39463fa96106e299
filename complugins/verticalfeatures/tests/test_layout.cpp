// The layout feature manager: the features it offers per driver, the
// custom-size margins it keeps, a job's layout and the job-attribute answer,
// and the platform features it sets per document.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/tests/VerticalTestSupport.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/com/Com.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/DevMode.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesReader.h"
#include "toolbox/persist/AttributeBytesValue.h"

namespace {

using vertical::Path;
ValueId V(int v) { return vertical::Value(v); }


// These are separate bits, so a case can combine them. With kPs and kXps both set,
// FeaturesOfferedPerDriver expects the offer of the XPS driver and not that of the PostScript one.
constexpr uint64_t kPs = 0x200, kXps = 0x400, kPcl5 = 0x80, kPclXl = 0x40, kUnidrv = 0x1, kInbox = 0x4000;

// The driver language and controller family defaults of a device.
class Device : public DataSource {
public:
    Device(int32_t pdl, int32_t family) : m_pdl(pdl), m_family(family) {}
    // Announces features 231 and 285 at the top level (the context is empty), gives both their
    // option lists, and then sets the defaults. The constructor arguments should come from these
    // lists: 7362 to 7364 for the language and 8430 to 8432 for the family, as the cases below do.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {FeatureId(DataModelIds::tagFeatureEnum(231)),
                                                                           FeatureId(DataModelIds::tagFeatureEnum(285))},
                                                  true);
        caps.AddOptionsCapability(Path({231}), {V(7362), V(7363), V(7364)}, false);
        caps.AddOptionsCapability(Path({285}), {V(8430), V(8431), V(8432)}, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({231})).SetValue(V(m_pdl), true, false);
        integrator.GetDefaultSettings().GetOptionFeature(Path({285})).SetValue(V(m_family), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int32_t m_pdl, m_family;
};

// A data model filled from two sources, the device stub and the layout feature. Members are
// constructed in declaration order, whatever the initializer list says, so the loader exists
// before the manager that takes it. The sources also exist before the manager and are destroyed
// after it.
class LayoutModel {
public:
    LayoutModel(uint64_t capabilities, int32_t pdl, int32_t family)
        : device(pdl, family),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        // The capability bits have to be in place before PopulateFromSourceData, because that is
        // when the sources put their features into the model. Set later, they would not shape what
        // Offers sees.
        layout.SetPrinterContextForCapabilities(false, nullptr, capabilities);
        std::vector<DataSource*> sources{&device, &layout};
        manager.PopulateFromSourceData(sources, false);
    }
    // The feature has options or a range here.
    bool Offers(int feature) {
        std::vector<ValueId> values;
        int32_t lower = 0, upper = 0;
        // A successful GetOptions is not enough, since the list must also hold something. If it
        // does not, the integer range decides. The bounds themselves are thrown away, so a feature
        // with neither options nor a range counts as not offered.
        return (manager.GetCapabilitiesRef().GetOptions(Path({feature}), values) && !values.empty()) ||
               manager.GetCapabilitiesRef().GetIntegerRange(Path({feature}), lower, upper);
    }
    int32_t Current(int feature) {
        // -1 is none of the values the tests expect, so it cannot pass for a real setting.
        int32_t v = -1;
        manager.GetIntegerFeature(Path({feature})).GetValue(v);
        return v;
    }

    // Declared first, so it is set up before the other members and torn down after all of them.
    plat::ScopedKovraRoot root;
    Device device;
    LayoutFeatureManager layout;
    ProductStringLoader loader;
    DataModelManager manager;
};

using verticaltest::ListReader;

// The cases fill this by position, so the member order matters: {7244, false, 7610} is a layout
// with outlines, and {0, true} is a booklet with no layout set. A new member belongs at the end,
// or the existing rows change their meaning.
struct Job {
    int32_t layout = 0;   // 0: not set
    bool booklet = false;
    int32_t outlines = 0;
    int32_t fit = 0;
    int32_t jobType = 0;
    int32_t copiesSelection = 0;
    int32_t copies = 0;
};

// Turns a job into the attribute list that the layout code reads. A member left at 0 or false adds
// no attribute at all, so the code under test sees it as missing and not as a stored zero. For
// example, {7244, false, 7610} gives two attributes, 215 and 217.
AttributeBytesRawList Attributes(const Job& j) {
    AttributeBytesRawList raw;
    // Covers the features whose value is an option id. The booklet is a boolean and the copies an
    // integer, so those two need other value classes and are added separately below.
    auto option = [&](int feature, int value) {
        if (value)
            raw.AddAttributeBytes(AttributeBytesFeatureId(feature),
                                  AttributeBytesOptionValue(AttributeBytesValueId(value), true));
    };
    option(215, j.layout);
    option(217, j.outlines);
    option(219, j.fit);
    option(36, j.jobType);
    option(44, j.copiesSelection);
    if (j.booklet)
        raw.AddAttributeBytes(AttributeBytesFeatureId(216), AttributeBytesBooleanValue(true, true));
    if (j.copies)
        raw.AddAttributeBytes(AttributeBytesFeatureId(43), AttributeBytesIntegerValue(j.copies, true));
    return raw;
}

// Reads four bytes without a bounds check, so the offset must lie at least four bytes before the
// end of the block.
uint32_t At(const std::vector<uint8_t>& b, size_t offset) { return devmodetest::GetDword(b.data() + offset); }

}  // namespace

TEST(LayoutFeature, FeaturesOfferedPerDriver) {
    // The second model carries the PostScript bit as well as the XPS one, with 7364 as its
    // language. It is expected to lose 215, 217 and 813 just as the PCL model does.
    LayoutModel ps(kPs, 7363, 8431), xps(kPs | kXps, 7364, 8431), pcl(kPcl5 | kUnidrv, 7362, 8431);
    for (int f : {215, 217, 813}) {
        EXPECT_TRUE(ps.Offers(f)) << f;
        EXPECT_FALSE(xps.Offers(f)) << f;
        EXPECT_FALSE(pcl.Offers(f)) << f;
    }
    // These stay on offer with XPS, so the language takes away the layout options and not the
    // whole feature set.
    for (int f : {313, 312, 51, 311, 160})
        EXPECT_TRUE(xps.Offers(f)) << f;
    int32_t lower = 0, upper = 0;
    ASSERT_TRUE(ps.manager.GetCapabilitiesRef().GetIntegerRange(Path({312}), lower, upper));
    EXPECT_EQ(upper, 76200);
    // Nothing has been set in this model, so these are the defaults left by the population: 8467
    // lies well under the upper bound of 76200.
    EXPECT_EQ(ps.Current(312), 8467);
    EXPECT_EQ(ps.manager.GetOptionFeature(Path({215})).GetValue().GetValueEnum(), 7240);
    EXPECT_EQ(ps.manager.GetOptionFeature(Path({311})).GetValue().GetValueEnum(), 8010);
}

TEST(LayoutFeature, CustomSizeMarginsFollowTheLanguageAndFamily) {
    struct Case {
        uint64_t caps;
        int32_t pdl, family, margin;
    };
    // The first two rows differ in the family alone, and the margin moves from 1152 to 1500. The
    // PCL row has the same family as the first and gets 0, so both the language and the family
    // take part in the result.
    for (Case c : {Case{kPs, 7363, 8431, 1152}, Case{kPs, 7363, 8430, 1500}, Case{kPcl5 | kUnidrv, 7362, 8431, 0},
                   Case{kXps, 7364, 8432, 1152}}) {
        LayoutModel model(c.caps, c.pdl, c.family);
        // The written 77 must not survive: 422 has to read as the margin of the case, like the
        // three others that were not written.
        model.manager.GetIntegerFeature(Path({422})).SetValue(77);
        for (int f : {422, 423, 424, 425})
            EXPECT_EQ(model.Current(f), c.margin) << c.pdl << " " << c.family << " " << f;
    }
}

TEST(LayoutFeature, JobAttributesAnswer) {
    struct Case {
        const char* name;
        uint64_t caps;
        Job job;
        bool driverCopies;
        uint32_t level;
        uint32_t jobPages, drvPages, border, jobOrder, drvCopies, duplex;
    };
    // The same layout is answered differently per driver. For 7244 the PCL row expects 9 pages per
    // side for the job and 1 for the driver, while the PostScript row expects 9 for both. Outlines
    // 7610 give border 0, but 7611 or no setting gives 1. A booklet reports 2 job pages and page
    // order 2 for PCL and inbox PostScript; for the other PostScript row and XPS it reports 1 and
    // 0. A border of 0xEE means the field was left untouched, as in the rows without a layout.
    const Case cases[] = {
        {"1-up", kPs, {}, false, 1, 1, 1, 0xEE, 0, 3, 0},
        {"9-up PCL", kPcl5 | kUnidrv, {7244, false, 7610}, false, 4, 9, 1, 0, 0, 3, 0},
        {"9-up PS", kPs, {7244}, false, 4, 9, 9, 1, 0, 3, 0},
        {"16-up", kPs, {7245, false, 7611}, false, 1, 16, 16, 1, 0, 3, 0},
        {"booklet PCL", kPcl5 | kUnidrv, {0, true}, false, 4, 2, 1, 1, 2, 3, 0},
        {"booklet PS", kPs, {7241, true}, false, 4, 1, 1, 1, 0, 3, 0},  // the PostScript driver's booklet
        {"booklet inbox PS", kPs | kInbox, {0, true}, false, 1, 2, 1, 1, 2, 3, 0},
        {"booklet XPS", kXps, {0, true}, false, 1, 1, 1, 1, 0, 3, 0},
        {"driver copies", kPs, {}, true, 4, 1, 1, 0xEE, 0, 3, 2},
        {"driver copies level 3", kPs, {}, true, 3, 1, 1, 0xEE, 0, 3, 0xEE},
    };
    for (const Case& c : cases) {
        LayoutFeatureManager layout;
        ListReader reader(Attributes(c.job));
        // Every dword starts as 0xEE, so a field that the call skips can be told from one set to
        // 0. The driver page order, for instance, is expected as 0 and therefore must have been
        // written.
        std::vector<uint8_t> block(56, 0);
        for (size_t i = 0; i < block.size(); i += 4)
            devmodetest::PutDword(block.data() + i, 0xEE);
        // The copy count is an input that the caller leaves in the block. The answer is expected
        // to carry the 3 over to the driver copies in all the rows.
        devmodetest::PutDword(block.data() + attributeinfo::kJobCopies, 3);
        EXPECT_EQ(layout.QueryJobAttributesForCapabilities(c.caps, c.level, block.data(), reader,
                                                           [&] { return c.driverCopies; }, nullptr, 0),
                  S_OK);
        EXPECT_EQ(At(block, attributeinfo::kJobPagesPerSide), c.jobPages) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kDrvPagesPerSide), c.drvPages) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kBorderFlags), c.border) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kJobPageOrder), c.jobOrder) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kDrvPageOrder), 0u) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kDrvCopies), c.drvCopies) << c.name;
        EXPECT_EQ(At(block, attributeinfo::kDuplexFlags), c.duplex == 0xEE ? 0xEEu : (0xEEu | c.duplex)) << c.name;
    }
    // Collated copies made by the application: one copy from the driver.
    LayoutFeatureManager layout;
    // An empty attribute list, so the answer below depends on the DEVMODE and the block, not on
    // stored job settings.
    ListReader reader{AttributeBytesRawList()};
    std::vector<uint8_t> dm(220, 0);
    plat::DevModeView view(dm.data(), dm.size());
    // 220 is the size of the public Unicode DEVMODE. The buffer is zeroed, so its size field has
    // to be filled in by hand.
    view.SetWord(plat::DevModeLayout::kSize, 220);
    // The collate value counts only together with its bit in the fields mask, so both are set
    // here.
    view.SetFields(DM_COLLATE);
    view.SetShort(plat::DevModeLayout::kCollate, 1);
    std::vector<uint8_t> block(28, 0);
    devmodetest::PutDword(block.data() + attributeinfo::kJobCopies, 4);
    layout.QueryJobAttributesForCapabilities(kPs, 1, block.data(), reader, [] { return false; }, dm.data(), dm.size());
    EXPECT_EQ(At(block, attributeinfo::kDrvCopies), 1u);
    // Clears the mask but leaves the collate value at 1. The value alone no longer counts, and the
    // driver copies go back to the job's 4.
    view.SetFields(0);
    layout.QueryJobAttributesForCapabilities(kPs, 1, block.data(), reader, [] { return false; }, dm.data(), dm.size());
    EXPECT_EQ(At(block, attributeinfo::kDrvCopies), 4u);
    // No block, level 0.
    EXPECT_EQ(layout.QueryJobAttributes(nullptr, 1, nullptr, reader, nullptr, nullptr, 0), E_FAIL);
    // The block is valid here, so it is the level of 0 that makes the call fail. In the call
    // before, the level is valid and the block is null.
    EXPECT_EQ(layout.QueryJobAttributes(nullptr, 0, block.data(), reader, nullptr, nullptr, 0), E_FAIL);
}

namespace {

// Stands in for the driver's feature access and records the writes instead of changing a DEVMODE.
// It holds a reference to the KDevmode, which must outlive it.
class RecordingFeatures : public PlatformFeatureAccess {
public:
    RecordingFeatures(KDevmode& devmode, std::vector<int32_t> supported)
        : m_devmode(devmode), m_supported(supported) {}
    bool IsPlatformFeatureSupported(int32_t f) override {
        return std::find(m_supported.begin(), m_supported.end(), f) != m_supported.end();
    }
    // Records the write without asking whether the feature is supported, so a case can show which
    // writes depend on that question. A second write to the same feature replaces the first.
    void SetPlatformFeatureValue(int32_t f, int32_t v) override { set[f] = v; }
    // The count check keeps a read from adding an entry: set[f] on a missing key would insert 0
    // and spoil the comparison with the expected map.
    int32_t GetPlatformFeatureValue(int32_t f) override { return set.count(f) ? set[f] : 5001; }
    KDevmode& GetDevmode() override { return m_devmode; }
    std::map<int32_t, int32_t> set;

private:
    KDevmode& m_devmode;
    std::vector<int32_t> m_supported;
};

}  // namespace

TEST(LayoutFeature, DocumentAdjustment) {
    struct Case {
        const char* name;
        uint64_t caps;
        Job job;
        std::vector<int32_t> supported;
        std::map<int32_t, int32_t> expected;
    };
    // Features 19 and 23 are written where the row lists them as supported: the booklet on inbox
    // PostScript lacks 19, and the one on plain PostScript lacks 23. Feature 20 is written without
    // being listed, with 5110 for 4-up and 5111 for the PCL booklet. With XPS nothing is written,
    // although both are supported and a layout is set.
    const Case cases[] = {
        {"4-up PCL", kPcl5 | kUnidrv, {7242}, {19, 23}, {{19, 7242}, {20, 5110}, {23, 5151}}},
        {"booklet PCL", kPcl5 | kUnidrv, {0, true}, {19, 23},
         {{19, 7240}, {10, 5422}, {20, 5111}, {6, 5410}, {23, 5151}}},
        {"booklet PS", kPs, {0, true}, {19}, {{19, 7240}, {20, 5110}, {24, 5161}, {6, 5410}, {10, 5422}}},
        {"booklet inbox PS", kPs | kInbox, {0, true}, {23},
         {{10, 5422}, {20, 5111}, {6, 5410}, {24, 5161}, {23, 5151}}},
        {"XPS", kXps, {7242}, {19, 23}, {}},
    };
    for (const Case& c : cases) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        // The attributes go into the buffer before the KDevmode is built over it and before the
        // adjustment runs, since they are where the job's layout comes from.
        devmodetest::WritePersistentAttributes(d, Attributes(c.job));
        KDevmode devmode(d.data(), d.size(), false);
        RecordingFeatures features(devmode, c.supported);
        LayoutFeatureManager layout;
        layout.AdjustDevmodeForDocumentForCapabilities(c.caps, d.data(), d.size(), features, nullptr, true);
        // Compares the whole map, so an unexpected extra write fails just as a missing one does.
        EXPECT_EQ(features.set, c.expected) << c.name;
    }
}

TEST(LayoutFeature, DocumentCopiesAndCollation) {
    struct Case {
        int32_t selection, jobCopies;
        bool application;
        int16_t copies, collate;        // in
        int16_t outCopies, outCollate;  // out
    };
    // In the 5401 row, 3 copies and no collation come out as 1 copy, collated. The 5402 rows have
    // equal input apart from the application flag: with it the 3 copies stay, without it they
    // become 1. Selection 5400 leaves 2 copies and collation off as they were.
    const Case cases[] = {
        {0, 0, true, 1, 0, 1, 1},        // unspecified: collated single copy
        {5400, 0, true, 2, 0, 2, 0},
        {5401, 1, false, 3, 0, 1, 1},    // override: collate, then one copy outside applications
        {5402, 0, true, 3, 0, 3, 0},     // printer default copies: kept in an application
        {5402, 0, false, 3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        Job job;
        job.copiesSelection = c.selection;
        job.copies = c.jobCopies;
        devmodetest::WritePersistentAttributes(d, Attributes(job));
        // The view lies over the same buffer that is adjusted, so it serves both to set the input
        // and to read the result.
        plat::DevModeView view(d.data(), d.size());
        view.SetShort(plat::DevModeLayout::kCopies, c.copies);
        view.SetShort(plat::DevModeLayout::kCollate, c.collate);
        KDevmode devmode(d.data(), d.size(), false);
        // No platform feature is supported, and the results are read from the public copies and
        // collate fields, not from the recorded writes.
        RecordingFeatures features(devmode, {});
        LayoutFeatureManager layout;
        layout.AdjustDevmodeForDocumentForCapabilities(kXps, d.data(), d.size(), features, [] { return true; },
                                                       c.application);
        EXPECT_EQ(view.Short(plat::DevModeLayout::kCopies), c.outCopies) << c.selection;
        EXPECT_EQ(view.Short(plat::DevModeLayout::kCollate), c.outCollate) << c.selection;
    }
}

// Runs the adjustment with the real feature manager in place of the recorder, so the results are
// read from the DEVMODE bytes themselves.
TEST(LayoutFeature, DocumentAdjustmentReachesTheDevmodeThroughTheFeatureManager) {
    using Classes = MsDevmodeBase::DriverClasses;
    const Classes pclXl{msdm::kPdlPclXl, msdm::kColor, msdm::kBaseUnidrv};
    const Classes ps{msdm::kPdlPostScript, msdm::kColor, msdm::kBasePScript};
    struct Case {
        const char* name;
        devmodetest::Core core;
        uint16_t coreSize;  // 560 and 724 are the core drivers' known layouts
        Classes classes;
        uint64_t caps;
        Job job;
        int16_t duplex, collate;              // public fields after
        // A byte offset from the start of the private part. 0 marks a case without such a check,
        // so offset 0 itself cannot be tested this way.
        size_t word;                          // a private word of the core driver's part (0: none)
        uint16_t wordValue;
        int32_t pagesPerSheetRead;            // feature 19 read back through the access
    };
    const Case cases[] = {
        // The plug-in's booklet: short-edge duplex, collated, the core's
        // booklet word.
        {"booklet PCL XL", devmodetest::Core::Unidrv, 560, pclXl, kPclXl | kUnidrv, {0, true}, 3, 1, 24, 6, 7240},
        // 4-up stays 4-up: the booklet-off write leaves a word without booklet.
        {"4-up PCL XL", devmodetest::Core::Unidrv, 560, pclXl, kPclXl | kUnidrv, {7242}, 0, 0, 24, 2, 7242},
        // 4-up on the PostScript driver: the pages-per-sheet word keeps 4-up.
        {"4-up PS", devmodetest::Core::PostScript, 724, ps, kPs, {7242}, 0, 0, 136, 2, 7242},
        // The PostScript driver's booklet: portability output format.
        {"booklet PS", devmodetest::Core::PostScript, 724, ps, kPs, {0, true}, 3, 1, 124, 1, 7240},
        // A private part of unknown layout: only the public fields change,
        // the private features read as unspecified.
        {"booklet, unknown layout", devmodetest::Core::Unidrv, 200, pclXl, kPclXl | kUnidrv, {0, true}, 3, 1, 0, 0,
         5001},
    };
    for (const Case& c : cases) {
        devmodetest::Devmode d = devmodetest::MakeDevmode(c.core, c.coreSize);
        devmodetest::WritePersistentAttributes(d, Attributes(c.job));
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(d.data(), d.size());
        ASSERT_NE(block, nullptr) << c.name;
        // Any value other than 0 would do: the check at the end of the loop expects 0, which shows
        // that the adjustment cleared the byte.
        block[LayoutFeatureManager::kSavedDuplexByteOffset] = 0x55;
        // The core driver's private part begins right behind the full public part, and the word
        // offsets of the cases count from here.
        uint8_t* priv = d.data() + plat::DevModeLayout::kFullSize;
        // Byte 16 has its known meaning in the 560-byte Unidrv layout alone, so the flag is
        // neither set nor checked for PostScript or for the 200-byte case.
        const bool unidrvLayout = c.core == devmodetest::Core::Unidrv && c.coreSize == 560;
        if (unidrvLayout)
            priv[16] |= 0x10;  // advanced features off
        KDevmode devmode(d.data(), d.size(), false);
        // The driver classes passed in here go with the core layout of the case: PCL XL with
        // Unidrv, PostScript with PScript.
        MsFeatureManager manager(nullptr,
                                 std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, d.data(), d.size(), 5,
                                                                                    c.classes),
                                 &devmode, nullptr);
        MsFeatureManagerAccess features(manager, devmode);
        LayoutFeatureManager layout;
        layout.AdjustDevmodeForDocumentForCapabilities(c.caps, d.data(), d.size(), features, nullptr, true);
        const plat::DevModeView view(d.data(), d.size());
        EXPECT_EQ(view.Short(plat::DevModeLayout::kDuplex), c.duplex) << c.name;
        EXPECT_EQ(view.Short(plat::DevModeLayout::kCollate), c.collate) << c.name;
        if (c.word) {
            // Puts the word together from two bytes, low byte first: 6 followed by 0 gives 6. The
            // shift binds tighter than the or.
            EXPECT_EQ(priv[c.word] | priv[c.word + 1] << 8, c.wordValue) << c.name;
        }
        if (unidrvLayout) {
            EXPECT_EQ(priv[16] & 0x10, 0) << c.name;  // the layout changed: advanced features on
        }
        // Reads through the access and not from the raw bytes, so it checks the way back as well:
        // the 4-up word must read as 7242 and the booklet as 7240.
        EXPECT_EQ(features.GetPlatformFeatureValue(19), c.pagesPerSheetRead) << c.name;
        EXPECT_EQ(block[LayoutFeatureManager::kSavedDuplexByteOffset], 0) << c.name;
    }
    // A feature the driver's class does not have is not supported, and
    // writing it changes nothing.
    devmodetest::Devmode d = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 560);
    // A copy of the whole buffer, so that the comparison after the write covers the public fields
    // and the private part alike.
    const std::vector<uint8_t> before = d.bytes;
    KDevmode devmode(d.data(), d.size(), false);
    MsFeatureManager manager(
        nullptr, std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, d.data(), d.size(), 5, pclXl), &devmode,
        nullptr);
    MsFeatureManagerAccess features(manager, devmode);
    EXPECT_FALSE(features.IsPlatformFeatureSupported(24));
    EXPECT_TRUE(features.IsPlatformFeatureSupported(23));
    // The unsupported feature is written on purpose without regard to the answer above: the access
    // itself has to ignore it.
    features.SetPlatformFeatureValue(24, 5161);
    EXPECT_EQ(d.bytes, before);
    // Compares addresses: the access must hand out the very object it was given, not a copy.
    EXPECT_EQ(&features.GetDevmode(), &devmode);
}
