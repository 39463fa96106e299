// The three accessors against the emulated core driver: its helper, its
// property sheet's option items and its private part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"
#include "complugins/msdevmode/MsDevmodeUsingOptitems.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/tests/MsDevmodeFixtures.h"
#include "toolbox/core/KovraException.h"

using namespace msdevmodetest;
using plat::DevModeLayout;

namespace {

struct RoundTrip {
    int32_t feature;
    int32_t model;
    const char* keyword;  // the core driver's option afterwards
};

// A core-driver form, its driver class and the writes to try.
struct Form {
    const char* module;
    Classes classes;
    std::vector<RoundTrip> trips;
};

// The core driver's option of a keyword in a devmode.
std::string Option(CoreDriverUi* ui, std::vector<uint8_t>& dm, const char* keyword) {
    return ui->GetCoreOption(dm, keyword);
}

}  // namespace

TEST(MsDevmodeUsingIPrintCoreHelper, RoundTripsThroughTheHelper) {
    Form forms[] = {
        {"ps5ui", kPsMono,
         {{3, 5012, "RotatedLandscape"}, {10, 5422, "DuplexTumble"}, {21, 5121, "BackToFront"}, {24, 5162, "EPS"},
          {25, 5170, "1"}, {27, 5191, "True"}, {28, 5201, "True"}, {26, 5180, "False"}, {8, 5026, "1200x1200dpi"},
          {23, 5150, "False"}, {19, 7242, "4"}}},
        {"unidrvui", kHpglColor,
         {{3, 5011, "LANDSCAPE_CC90"}, {10, 5422, "HORIZONTAL"}, {30, 5220, "True"}, {31, 5230, "RASTERMODE"},
          {33, 5241, "KVR_HIGH_CONTRAST_HT"}, {34, 5971, "Mono"}, {35, 5261, "EDGE_TO_EDGE_ON"},
          {8, 5029, "Res400x200"}, {20, 5111, "Booklet"}}},
    };
    for (Form& f : forms) {
        CoreModule core(f.module);
        ASSERT_TRUE(core.ui()) << f.module;
        std::vector<uint8_t> dm = core.Devmode();
        MsDevmodeUsingIPrintCoreHelper a(nullptr, core.ui()->GetCoreHelper(), dm.data(), dm.data(), dm.size(), 1,
                                         f.classes);
        for (const RoundTrip& t : f.trips) {
            const char* keyword = a.FindRow(t.feature)->featureKeyword;
            a.SetMsFeatureValue(t.feature, t.model, 1);
            EXPECT_EQ(Option(core.ui(), dm, keyword), t.keyword) << f.module << " " << t.feature;
            EXPECT_EQ(a.GetMsFeatureValue(t.feature, 1), t.model) << f.module << " " << t.feature;
        }
        // Features without keyword are public fields.
        a.SetMsFeatureValue(5, 3, 0);
        EXPECT_EQ(plat::DevModeView(dm.data(), dm.size()).Short(DevModeLayout::kCopies), 3);
    }
}

TEST(MsDevmodeUsingIPrintCoreHelper, ConflictRefusalAndLockedFeatures) {
    CoreModule core("unidrvui");
    std::vector<uint8_t> dm = core.Devmode();
    MsDevmodeUsingIPrintCoreHelper a(nullptr, core.ui()->GetCoreHelper(), dm.data(), dm.data(), dm.size(), 1,
                                     kPclXlColor);
    // Booklet resolves its conflict with simplex (E_UNEXPECTED, one pair):
    // the write counts as done.
    a.SetMsFeatureValue(19, 7240, 1);
    a.SetMsFeatureValue(20, 5111, 1);
    EXPECT_EQ(Option(core.ui(), dm, "%PagePerSheet"), "Booklet");
    EXPECT_EQ(Option(core.ui(), dm, "Duplex"), "VERTICAL");
    // A locked feature's refusal is not an error for 32 ...
    EXPECT_NO_THROW(a.SetMsFeatureValue(32, 5252, 1));
    EXPECT_EQ(a.GetMsFeatureValue(32, 1), 5250);
    // ... and n-up of the current value does not call the helper.
    EXPECT_NO_THROW(a.SetMsFeatureValue(20, 5111, 1));
    // A PostScript-only feature is not in the table of this driver.
    EXPECT_THROW(a.SetMsFeatureValue(24, 5160, 1), ExceptionMicrosoftFeatureNotFound);
}

namespace {

// A core driver that rewrites the paper fields it is given and refuses writes.
class PaperScribblingHelper : public IPrintCoreHelper {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT GetOption(const uint8_t* devmode, size_t length, const char*, const char** option) override {
        Scribble(const_cast<uint8_t*>(devmode), length);
        *option = "Portability";
        return S_OK;
    }
    HRESULT SetOptions(uint8_t* devmode, size_t length, bool, const char* const*, uint32_t, uint32_t* written) override {
        Scribble(devmode, length);
        *written = 0;
        return E_FAIL;
    }

private:
    static void Scribble(uint8_t* devmode, size_t length) {
        plat::DevModeView v(devmode, length);
        v.SetShort(DevModeLayout::kPaperSize, 256);
        v.SetShort(DevModeLayout::kPaperWidth, 1234);
        v.SetName(DevModeLayout::kFormName, u"Scribbled");
        v.SetFields(v.Fields() | DM_PAPERWIDTH);
    }
};

}  // namespace

TEST(MsDevmodeUsingIPrintCoreHelper, PaperFieldsSurviveEveryCallAndARefusedWrite) {
    std::vector<uint8_t> dm = MakeDevmode(true, 724, 724);
    plat::DevModeView v(dm.data(), dm.size());
    v.SetShort(DevModeLayout::kPaperSize, 9);
    v.SetName(DevModeLayout::kFormName, u"A4");
    v.SetFields(DM_PAPERSIZE | DM_FORMNAME);
    PaperScribblingHelper helper;
    MsDevmodeUsingIPrintCoreHelper a(nullptr, &helper, dm.data(), dm.data(), dm.size(), 1, kPsColor);
    EXPECT_EQ(a.GetMsFeatureValue(24, 1), 5161);
    EXPECT_THROW(a.SetMsFeatureValue(24, 5163, 1), ExceptionIPrintCoreHelperWriteFailure);
    EXPECT_NO_THROW(a.SetMsFeatureValue(29, 5211, 1));  // 29's refusal is no error
    EXPECT_EQ(v.Short(DevModeLayout::kPaperSize), 9);
    EXPECT_EQ(v.Short(DevModeLayout::kPaperWidth), 0);
    EXPECT_EQ(v.Name(DevModeLayout::kFormName), u"A4");
    EXPECT_EQ(v.Fields(), DM_PAPERSIZE | DM_FORMNAME);
}

TEST(MsDevmodeUsingIPrintCoreHelper, CoreDriverWorkflowReadsPublicFieldsFirst) {
    CoreModule core("unidrvui");
    std::vector<uint8_t> dm = core.Devmode();
    plat::DevModeView(dm.data(), dm.size()).SetShort(DevModeLayout::kDuplex, 3);
    MsDevmodeUsingIPrintCoreHelper a(nullptr, core.ui()->GetCoreHelper(), nullptr, dm.data(), dm.size(), 3,
                                     kPclXlColor);
    EXPECT_EQ(a.GetMsFeatureValue(10, 1), 5422);  // the public dmDuplex, not the helper's NONE
    // No devmode for the helper: the core driver's current one answers.
    a.SetMsFeatureValue(21, 5121, 1);
    EXPECT_EQ(a.GetMsFeatureValue(21, 1), 5121);
    EXPECT_EQ(Option(core.ui(), dm, "%PageOrder"), "FrontToBack");
}

TEST(MsDevmodeUsingIPrintCoreHelper, TestCoreHelperWithDevmode) {
    CoreModule core("unidrvui");
    std::vector<uint8_t> good = core.Devmode();
    std::vector<uint8_t> noOptions = MakeDevmode(false, 564, 20);  // the helper cannot read it
    std::vector<uint8_t> tiny(100, 0);
    IPrintCoreHelper* helper = core.ui()->GetCoreHelper();
    EXPECT_EQ(MsDevmodeUsingIPrintCoreHelper::TestCoreHelperWithDevmode(nullptr, good.data(), good.size()), E_POINTER);
    EXPECT_EQ(MsDevmodeUsingIPrintCoreHelper::TestCoreHelperWithDevmode(helper, good.data(), good.size()), S_OK);
    EXPECT_EQ(MsDevmodeUsingIPrintCoreHelper::TestCoreHelperWithDevmode(helper, noOptions.data(), noOptions.size()),
              E_FAIL);
    EXPECT_EQ(MsDevmodeUsingIPrintCoreHelper::TestCoreHelperWithDevmode(helper, tiny.data(), tiny.size()), E_FAIL);
}

TEST(MsDevmodeUsingOptitems, FindsItemsByNumberResourceAndTextAndWritesBack) {
    Form forms[] = {
        // 10 by public number, 23 by resource number, 27 by the loaded text
        // without '&', 35 by text.
        {"unidrvui", kHpglColor,
         {{10, 5422, "HORIZONTAL"}, {23, 5150, "False"}, {30, 5220, "True"}, {35, 5261, "EDGE_TO_EDGE_ON"},
          {34, 5971, "Mono"}, {8, 5022, "Res400x400"}, {19, 7243, "6"}}},
        {"ps5ui", kPsMono, {{27, 5191, "True"}, {25, 5171, "2"}, {24, 5163, "Archive"}, {28, 5201, "True"}}},
    };
    for (Form& f : forms) {
        CoreModule core(f.module);
        std::vector<uint8_t> dm = core.Devmode();
        OEMCUIPPARAM* param = core.ui()->BuildOptItems(dm);
        MsDevmodeUsingOptitems a(param, core.ui()->GetDriverUi(), dm.data(), dm.size(), 1, f.classes);
        for (const RoundTrip& t : f.trips) {
            a.SetMsFeatureValue(t.feature, t.model, 1);
            EXPECT_EQ(Option(core.ui(), dm, a.FindRow(t.feature)->featureKeyword), t.keyword)
                << f.module << " " << t.feature;
            EXPECT_EQ(a.GetMsFeatureValue(t.feature, 1), t.model) << f.module << " " << t.feature;
            EXPECT_TRUE(a.FindOptitem(*a.FindRow(t.feature))->Flags & OPTIF_CHANGED);
        }
        const uint32_t updates = core.ui()->GetUiUpdateCount();
        a.SetMsFeatureValue(f.trips[0].feature, f.trips[0].model, 1);  // unchanged: no call
        EXPECT_EQ(core.ui()->GetUiUpdateCount(), updates) << f.module;
    }
}

TEST(MsDevmodeUsingOptitems, CollationRefusalAndMissingItems) {
    CoreModule core("unidrvui");
    std::vector<uint8_t> dm = core.Devmode();
    OEMCUIPPARAM* param = core.ui()->BuildOptItems(dm);
    MsDevmodeUsingOptitems a(param, core.ui()->GetDriverUi(), dm.data(), dm.size(), 1, kPclXlColor);
    EXPECT_EQ(a.GetMsFeatureValue(6, 1), 5411);
    a.SetMsFeatureValue(6, 5410, 1);
    EXPECT_EQ(a.GetMsFeatureValue(6, 0), 1);
    EXPECT_EQ(plat::DevModeView(dm.data(), dm.size()).Short(DevModeLayout::kCollate), 1);
    // The locked item is refused by the core driver.
    EXPECT_THROW(a.SetMsFeatureValue(32, 5251, 1), ExceptionCpsuiDrvUpdateUISettingFailed);
    // Rows without a number or name use the public field.
    a.SetMsFeatureValue(17, 7, 0);
    EXPECT_EQ(plat::DevModeView(dm.data(), dm.size()).Dword(DevModeLayout::kMediaType), 7u);
    // Without the duplex item the row's item is missing.
    param->cDrvOptItems = 3;  // orientation, copies, colour
    EXPECT_THROW(a.GetMsFeatureValue(10, 1), ExceptionCpsuiOptitemNotFound);
    EXPECT_TRUE(a.IsMsFeatureSupported(10));  // a public field
    EXPECT_FALSE(a.IsMsFeatureSupported(30));
}

TEST(MsDevmodeUsingReverseEngineering, UnidrvWordsBitsAndOptionWords) {
    std::vector<uint8_t> dm = MakeDevmode(false, 564, 564);
    MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, kHpglColor);
    ASSERT_TRUE(a.IsKnownLayout());
    a.SetMsFeatureValue(21, 5121, 1);
    EXPECT_EQ(PrivateWord(dm, 20), 1);
    a.SetMsFeatureValue(23, 5150, 1);  // off: the inverted bit is set
    EXPECT_EQ(PrivateWord(dm, 16) & 0x10, 0x10);
    EXPECT_EQ(a.GetMsFeatureValue(23, 1), 5150);
    a.SetMsFeatureValue(30, 5221, 1);
    EXPECT_EQ(PrivateWord(dm, 16), 0x10);
    // Option words at 48 + index: HP-GL/2 colour 31:4, 32:6, 35:8, 34:10.
    a.SetMsFeatureValue(31, 5230, 1);
    a.SetMsFeatureValue(35, 5261, 1);
    EXPECT_EQ(PrivateWord(dm, 52), 1);
    EXPECT_EQ(PrivateWord(dm, 56), 1);
    plat::DevModeView v(dm.data(), dm.size());
    v.SetShort(DevModeLayout::kColor, 2);
    a.SetMsFeatureValue(34, 5971, 1);  // the public colour follows, dmFields untouched
    EXPECT_EQ(PrivateWord(dm, 58), 0);
    EXPECT_EQ(v.Short(DevModeLayout::kColor), 1);
    EXPECT_EQ(v.Fields() & DM_COLOR, 0u);
    // Booklet and n-up share word 24.
    a.SetMsFeatureValue(19, 2, 0);
    a.SetMsFeatureValue(20, 0, 0);  // booklet off while 4-up: unchanged
    EXPECT_EQ(PrivateWord(dm, 24), 2);
    a.SetMsFeatureValue(20, 1, 0);
    EXPECT_EQ(PrivateWord(dm, 24), 6);
    EXPECT_EQ(a.GetMsFeatureValue(19, 0), 0);
    a.SetMsFeatureValue(19, 0, 0);  // 1-up while booklet: nothing
    EXPECT_EQ(a.GetMsFeatureValue(20, 1), 5111);
    a.SetMsFeatureValue(20, 0, 0);
    EXPECT_EQ(PrivateWord(dm, 24), 0);
}

TEST(MsDevmodeUsingReverseEngineering, PostScriptWordsAndRotatedLandscape) {
    std::vector<uint8_t> dm = MakeDevmode(true, 724, 724);
    MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, kPsMono);
    a.SetMsFeatureValue(3, 5012, 1);
    EXPECT_EQ(plat::DevModeView(dm.data(), dm.size()).Short(DevModeLayout::kOrientation), 2);
    EXPECT_EQ(a.GetMsFeatureValue(3, 0), 3);
    EXPECT_EQ(a.GetMsFeatureValue(3, 1), 5012);
    a.SetMsFeatureValue(3, 5011, 1);
    EXPECT_EQ(a.GetMsFeatureValue(3, 0), 2);
    struct Word {
        int32_t feature;
        int32_t model;
        size_t offset;
        uint16_t word;
    } words[] = {{24, 5162, 124, 2}, {25, 5171, 140, 2}, {29, 5213, 128, 3}, {21, 5121, 132, 1}, {19, 7245, 136, 5}};
    for (const Word& w : words) {
        a.SetMsFeatureValue(w.feature, w.model, 1);
        EXPECT_EQ(PrivateWord(dm, w.offset), w.word) << w.feature;
        EXPECT_EQ(a.GetMsFeatureValue(w.feature, 1), w.model) << w.feature;
    }
    a.SetMsFeatureValue(26, 5181, 1);
    a.SetMsFeatureValue(28, 5201, 1);
    EXPECT_EQ(PrivateWord(dm, 4), 0x2 | 0x10);
    EXPECT_THROW(a.GetMsFeatureValue(30, 1), ExceptionMicrosoftFeatureNotFound);
}

// Pages per sheet (19) and booklet (20) share one layout word on both kinds of
// private part: a 4-up word reads as booklet off, booklet off leaves it, and
// booklet on stores 6, which reads as 1-up.
TEST(MsDevmodeUsingReverseEngineering, BookletAndPagesPerSheetShareTheLayoutWord) {
    struct Case {
        uint16_t before;
        int32_t feature, model;  // the write, in model values
        uint16_t after;
        int32_t nup, booklet;  // the reads afterwards, in model values
    } cases[] = {
        {2, 20, 5110, 2, 7242, 5110},  // booklet off on a 4-up word: unchanged
        {2, 20, 5111, 6, 7240, 5111},  // booklet on
        {6, 20, 5110, 0, 7240, 5110},  // booklet off clears a booklet
        {6, 19, 7240, 6, 7240, 5111},  // 1-up under a booklet: unchanged
        {6, 19, 7243, 3, 7243, 5110},  // 6-up replaces a booklet
        {0, 19, 7245, 5, 7245, 5110},
    };
    struct Kind {
        bool postScript;
        uint16_t size;
        Classes classes;
        size_t word;
    } kinds[] = {{true, 724, kPsMono, 136}, {false, 564, kHpglColor, 24}};
    for (const Kind& k : kinds)
        for (const Case& c : cases) {
            std::vector<uint8_t> dm = MakeDevmode(k.postScript, k.size, k.size);
            SetPrivateWord(dm, k.word, c.before);
            MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, k.classes);
            const std::string at = "word " + std::to_string(k.word) + " from " + std::to_string(c.before) +
                                   " writing " + std::to_string(c.feature) + "=" + std::to_string(c.model);
            a.SetMsFeatureValue(c.feature, c.model, 1);
            EXPECT_EQ(PrivateWord(dm, k.word), c.after) << at;
            EXPECT_EQ(a.GetMsFeatureValue(19, 1), c.nup) << at;
            EXPECT_EQ(a.GetMsFeatureValue(20, 1), c.booklet) << at;
        }
}

TEST(MsDevmodeUsingReverseEngineering, UnknownLayoutsAndSizeWordsOutsideThePrivatePartThrow) {
    struct Case {
        const char* name;
        bool postScript;
        uint16_t sizeWord;
        uint16_t extra;
        size_t cut;  // bytes missing at the end
        int32_t feature;
        bool throws;
    } cases[] = {
        {"size word 0", false, 0, 564, 0, 21, true},
        {"unknown size", false, 566, 566, 0, 21, true},
        {"Unidrv 572", false, 572, 572, 0, 21, false},
        {"PostScript 708", true, 708, 708, 0, 21, false},
        {"size word above dmDriverExtra", true, 724, 130, 0, 21, true},  // word 132
        {"inside a short dmDriverExtra", true, 724, 130, 0, 24, false},  // word 124
        {"bytes missing", true, 724, 724, 600, 24, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dm = MakeDevmode(c.postScript, c.sizeWord, c.extra);
        dm.resize(dm.size() - c.cut);
        MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, c.postScript ? kPsColor : kPclXlColor);
        if (c.throws) {
            EXPECT_THROW(a.GetMsFeatureValue(c.feature, 1), ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds) << c.name;
            EXPECT_THROW(a.SetMsFeatureValue(c.feature, a.GetDmValueTable_Helper(c.feature)[0].modelValue, 1),
                         ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds)
                << c.name;
        } else {
            EXPECT_NO_THROW(a.GetMsFeatureValue(c.feature, 1)) << c.name;
        }
    }
}
