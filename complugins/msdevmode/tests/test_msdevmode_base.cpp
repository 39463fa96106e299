// The feature table, the value tables and the public fields, through the
// reverse-engineering accessor (which drops no row).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/tests/MsDevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/KovraException.h"

using namespace msdevmodetest;
using plat::DevModeLayout;

namespace {

// Keeps the order of GetApplicableRows, so comparing two vectors checks the table order as well as
// which features are present.
std::vector<int32_t> Features(const MsDevmodeBase& a) {
    std::vector<int32_t> out;
    for (const MsFeatureTableRow& r : a.GetApplicableRows())
        out.push_back(r.feature);
    return out;
}

// Counts up to the row whose displayName is null. A null table counts as 0 rows, which the raster
// case below relies on.
int TableRows(const MsValueTableRow* t) {
    int n = 0;
    while (t && t[n].displayName)
        ++n;
    return n;
}

}  // namespace

TEST(MsFeatureTable, ThirtySixRowsEndedByZero) {
    int rows = 0;
    // Feature number 0 is the end mark, so no real row may use it: rows placed after such a row
    // would not be counted here.
    for (const MsFeatureTableRow* r = msdm::FeatureTable(); r->feature; ++r)
        ++rows;
    EXPECT_EQ(rows, 36);
    EXPECT_STREQ(msdm::FeatureTable()[0].featureKeyword, "%MetafileSpooling");
    EXPECT_EQ(msdm::FeatureTable()[0].nameResource, 419u);
    EXPECT_STREQ(msdm::FeatureDebugName(35), "FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE");
}

// A changed row condition shows up as a difference between these lists. Colour PostScript has 15
// and 16, while mono drops both and gains 28; 4 is listed for PostScript only, and 34 for PCL XL
// colour but not for HP-GL/2 mono.
TEST(MsFeatureTable, ApplicableRowsPerDriverClassInTableOrder) {
    struct Case {
        const char* name;
        Classes classes;
        std::vector<int32_t> features;
    } cases[] = {
        {"PostScript colour", kPsColor, {23, 10, 19, 20, 21, 3, 24, 27, 25, 26, 29, 11, 8, 5, 6, 4, 9, 15, 16, 12, 13, 14, 7, 17}},
        {"PostScript mono", kPsMono, {23, 10, 19, 20, 21, 3, 24, 27, 28, 25, 26, 29, 11, 8, 5, 6, 4, 9, 12, 13, 14, 7, 17}},
        {"PCL XL colour", kPclXlColor, {23, 10, 19, 20, 21, 3, 30, 11, 8, 5, 6, 9, 15, 16, 12, 13, 14, 7, 17, 32, 35, 33, 34}},
        {"HP-GL/2 mono", kHpglMono, {23, 10, 19, 20, 21, 3, 30, 11, 8, 5, 6, 9, 12, 13, 14, 7, 17, 31, 32, 35, 33}},
        {"XPS", kXpsPsUi, {10, 3, 8, 5, 6, 9, 15, 16, 12, 13, 14, 7, 17}},
    };
    for (const Case& c : cases) {
        // The same Unidrv-shaped devmode serves the PostScript cases too, because the applicable
        // rows are expected to follow from the driver classes and not from the private part.
        std::vector<uint8_t> dm = MakeDevmode(false, 564, 564);
        MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, c.classes);
        EXPECT_EQ(Features(a), c.features) << c.name;
        // 18 and 22 are in none of the lists above, so the single-feature query has to agree with
        // the row list.
        EXPECT_FALSE(a.HasMsFeature(18)) << c.name;
        EXPECT_FALSE(a.HasMsFeature(22)) << c.name;
    }
}

TEST(MsFeatureTable, ValueTablesByDriverClass) {
    struct Case {
        const char* name;
        Classes classes;
        int resolutionRows;      // 0: no table
        const char* keyword400;  // the 400x200 option
        int sel400x400;  // PostScript gives 400x200 and 400x400 one index
        const char* duplexShort;
    } cases[] = {
        {"PostScript", kPsColor, 10, "400x200dpi", 2, "DuplexTumble"},
        {"PCL XL", kPclXlColor, 7, "Res400x200", 3, "HORIZONTAL"},
        {"XPS, Unidrv UI", kXpsUnidrvUi, 7, "Res400x200", 3, "HORIZONTAL"},
        {"XPS, PostScript UI", kXpsPsUi, 10, "400x200dpi", 2, "DuplexTumble"},
        {"raster", {msdm::kPdlRaster, msdm::kColor, msdm::kBaseUnidrv}, 0, nullptr, 0, "HORIZONTAL"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dm = MakeDevmode(false, 564, 564);
        MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, c.classes);
        const MsValueTableRow* res = a.GetDmValueTable_Helper(8);
        // Fatal on a mismatch, since the checks below index rows 3 and 4 of the table.
        ASSERT_EQ(TableRows(res), c.resolutionRows) << c.name;
        EXPECT_EQ(std::string(a.GetIPrintCoreHelperValueFromFeatureValue_Helper(10, 5422, 1)), c.duplexShort) << c.name;
        if (!res) {
            // With no table there is nothing to map, so the platform value comes back unchanged.
            EXPECT_EQ(a.GetValueEnumFromMsDmValue_Helper(8, 1234), 1234) << c.name;
            continue;
        }
        EXPECT_EQ(res[0].modelValue, 5023) << c.name;  // 600x600 is the default
        // One platform value packs both resolutions, x in the high word and y in the low word:
        // 400x200 is 400 * 65536 + 200 = 26214600.
        EXPECT_EQ(res[3].platformValue, (400 << 16) | 200) << c.name;
        EXPECT_EQ(res[3].modelValue, 5029) << c.name;
        EXPECT_STREQ(res[3].optionKeyword, c.keyword400) << c.name;
        // The selection index is not the row number: row 3 has index 2. For PostScript row 4 has
        // index 2 as well, so there an index alone does not identify a row.
        EXPECT_EQ(res[3].selIndex, 2) << c.name;
        EXPECT_EQ(res[4].selIndex, c.sel400x400) << c.name;
        // The row count tells the two keyword spellings apart: the 10-row table uses the
        // PostScript form, the 7-row table the Unidrv one.
        const char* upper = c.resolutionRows == 10 ? "600X600DPI" : "RES600X600";
        EXPECT_EQ(a.GetFeatureValueFromIPrintCoreHelperValue_Helper(8, upper, 1), 5023) << c.name;  // any case
    }
}

TEST(MsDevmodeHelpers, MappingsAndTheirFailures) {
    std::vector<uint8_t> dm = MakeDevmode(true, 724, 724);
    MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, kPsColor);
    // Option keyword <-> values, selection indexes, the default row.
    EXPECT_EQ(a.GetFeatureValueFromIPrintCoreHelperValue_Helper(3, "rotatedlandscape", 1), 5012);
    EXPECT_EQ(a.GetFeatureValueFromOptitemSelValue_Helper(23, 0, 1), 5151);  // selection 0 is "On"
    EXPECT_EQ(a.GetOptitemSelValueFromFeatureValue_Helper(25, 5170, 1), 1);
    EXPECT_EQ(a.GetOptitemSelValueFromFeatureValue_Helper(5, 7, 1), 7);  // no table: the value
    EXPECT_EQ(a.GetValueEnumFromMsDmValue_Helper(15, 99), 5073);         // no row: the default's
    EXPECT_EQ(a.GetMsDmValueFromValueEnum_Helper(16, 5090), 4);
    bool found = false;
    EXPECT_EQ(a.GetMsOptionFeatureDefaultValue(25, 0, found), 3);
    EXPECT_TRUE(found);
    EXPECT_EQ(a.GetMsOptionFeatureDefaultValueEnum(9, found), 5970);
    // A feature outside this driver's rows gives 0 with found cleared. Feature 5 below does have a
    // row here but no value table, and that throws instead.
    EXPECT_EQ(a.GetMsOptionFeatureDefaultValue(31, 1, found), 0);  // not for PostScript
    EXPECT_FALSE(found);
    EXPECT_THROW(a.GetMsOptionFeatureDefaultValue(5, 1, found), ExceptionMicrosoftFeatureNotFound);  // no table
    EXPECT_THROW(a.GetFeatureValueFromIPrintCoreHelperValue_Helper(3, nullptr, 1),
                 ExceptionInvalidArgumentNullPointer);
    EXPECT_THROW(a.GetFeatureValueFromIPrintCoreHelperValue_Helper(3, "Sideways", 1),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    EXPECT_THROW(a.GetIPrintCoreHelperValueFromFeatureValue_Helper(11, 5053, 1),
                 ExceptionMicrosoftDevmodeValueMappingFailed);  // rows without keyword
    EXPECT_THROW(a.GetFeatureValueFromOptitemSelValue_Helper(24, 9, 0), ExceptionMicrosoftDevmodeValueMappingFailed);
    // The two directions fail differently: the unknown platform value 99 above fell back to the
    // default row, but an unknown model value throws, so nothing arbitrary is written to a
    // devmode.
    EXPECT_THROW(a.GetMsDmValueFromValueEnum_Helper(3, 5999), ExceptionMicrosoftDevmodeValueMappingFailed);
    EXPECT_THROW(a.GetDmValueTable_Helper(22), ExceptionMicrosoftFeatureNotFound);
}

// The last argument of the reads and writes picks the kind of value: 0 for the platform's own
// number, 1 for the model value. The ICM method 3 set here therefore reads as 5072 with 1.
TEST(MsDevmodePublicFields, SignExtendedReadsPackedResolutionAndFieldBits) {
    std::vector<uint8_t> dm = MakeDevmode(false, 564, 564);
    plat::DevModeView v(dm.data(), dm.size());
    // Stored as the 16-bit word 0xFFFD. The read has to extend the sign, or it would give 65533
    // instead of -3.
    v.SetShort(DevModeLayout::kDefaultSource, -3);
    v.SetWord(DevModeLayout::kPrintQuality, 1200);
    v.SetWord(DevModeLayout::kYResolution, 600);
    v.SetDword(DevModeLayout::kICMMethod, 3);
    // The accessor works on the bytes of dm itself, so the view v sees its writes without being
    // made anew.
    MsDevmodeUsingReverseEngineering hpgl(nullptr, dm.data(), dm.size(), 1, kHpglColor);
    EXPECT_EQ(hpgl.GetMsFeatureValue(7, 0), -3);
    EXPECT_EQ(hpgl.GetMsFeatureValue(8, 0), (1200 << 16) | 600);
    EXPECT_EQ(hpgl.GetMsFeatureValue(15, 1), 5072);
    // Model value 5029 is the 400x200 row. Its packed value is split again over two fields, and
    // both field bits must be set along with them.
    hpgl.SetMsFeatureValue(8, 5029, 1);
    EXPECT_EQ(v.Word(DevModeLayout::kPrintQuality), 400);
    EXPECT_EQ(v.Word(DevModeLayout::kYResolution), 200);
    EXPECT_EQ(v.Fields() & (DM_PRINTQUALITY | DM_YRESOLUTION), DM_PRINTQUALITY | DM_YRESOLUTION);
    hpgl.SetMsFeatureValue(9, 5971, 1);
    EXPECT_EQ(v.Short(DevModeLayout::kColor), 1);
    EXPECT_TRUE(v.Fields() & DM_COLOR);
    // Paper size, width and length are read only; no dmScale for HP-GL/2.
    bool found = false;
    // With a found pointer, a feature without a public field is reported through the flag; without
    // the pointer, the same read throws.
    EXPECT_EQ(hpgl.GetPublicDmFeatureValue_Helper(v, 23, 0, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_THROW(hpgl.GetPublicDmFeatureValue_Helper(v, 23, 0), ExceptionMicrosoftFeatureNotFound);
    EXPECT_THROW(hpgl.SetPublicDmFeatureValue_Helper(v, 12, 9, 0), ExceptionMicrosoftFeatureNotFound);
    // Unlike the paper size write above, this one is dropped silently: no exception, and the scale
    // stays 0. The PostScript accessor below writes 50 through the same bytes.
    hpgl.SetPublicDmFeatureValue_Helper(v, 4, 50, 0);
    EXPECT_EQ(v.Short(DevModeLayout::kScale), 0);
    MsDevmodeUsingReverseEngineering ps(nullptr, dm.data(), dm.size(), 1, kPsColor);
    ps.SetMsFeatureValue(4, 50, 0);
    EXPECT_EQ(v.Short(DevModeLayout::kScale), 50);
    EXPECT_TRUE(v.Fields() & DM_SCALE);
}

TEST(MsDevmodePublicFields, AttachTerminatesNamesOnlyOfFullSizeDevmodes) {
    for (uint16_t size : {uint16_t(220), uint16_t(156)}) {
        std::vector<uint8_t> dm = MakeDevmode(false, 564, 564);
        plat::DevModeView v(dm.data(), dm.size());
        // Fills all 32 UTF-16 units of both names, leaving no terminator. The last unit starts at
        // byte 62, which is where the check below looks.
        for (size_t i = 0; i < 64; ++i) {
            dm[DevModeLayout::kDeviceName + i] = 'A';
            dm[DevModeLayout::kFormName + i] = 'B';
        }
        // Only the size field changes; the buffer keeps its full length. So the decision to
        // terminate must come from the size the devmode declares.
        v.SetWord(DevModeLayout::kSize, size);
        MsDevmodeUsingReverseEngineering a(nullptr, dm.data(), dm.size(), 1, kPclXlColor);
        const bool terminated = v.Word(DevModeLayout::kDeviceName + 62) == 0 && v.Word(DevModeLayout::kFormName + 62) == 0;
        EXPECT_EQ(terminated, size == 220) << size;
    }
}

TEST(MsDevmodeBins, BinQueryDevmodeIsMarked) {
    std::vector<uint8_t> dm = MsDevmodeBase::CreateBinQueryDevmode();
    ASSERT_EQ(dm.size(), 220u);
    plat::DevModeView v(dm.data(), dm.size());
    EXPECT_EQ(v.Word(DevModeLayout::kSpecVersion), 0x0401);
    EXPECT_EQ(v.Size(), 220);
    EXPECT_EQ(v.DriverExtra(), 0);
    EXPECT_EQ(v.Fields(), DM_MEDIATYPE);
    EXPECT_TRUE(MsDevmodeBase::IsDevmodeMediaTypeUnset(dm.data(), dm.size()));
    EXPECT_FALSE(MsDevmodeBase::IsDevmodeMediaTypeUnset(nullptr, 0));
    // Any media type set by a caller removes the mark, here the value 1, although the field bit
    // stays on.
    v.SetDword(DevModeLayout::kMediaType, 1);
    EXPECT_FALSE(MsDevmodeBase::IsDevmodeMediaTypeUnset(dm.data(), dm.size()));
}

// The queue's configuration module, as the spooler stand-in reaches it: this
// test program (exported), answering DC_BINS with three bins and noting the
// devmodes it was handed.
namespace {
// Every bins query raises calls, but only one with a marked devmode raises marked. Equal counts
// mean that no query went out unmarked.
struct BinQueries {
    int calls = 0;
    int marked = 0;
} g_binQueries;
// A null path makes dlopen return a handle to the running program, so symbols are looked up among
// its own exports.
void* OpenThisProgram(const std::u16string&) { return dlopen(nullptr, RTLD_NOW); }
}  // namespace

// C linkage and default visibility keep the plain name findable by a symbol lookup at run time.
extern "C" __attribute__((visibility("default"))) uint32_t DrvDeviceCapabilities(plat::PrinterHandle, const char16_t*,
                                                                                  uint16_t index, void* output,
                                                                                  const uint8_t* devmode) {
    if (index != 6)
        return 0;
    ++g_binQueries.calls;
    if (MsDevmodeBase::IsDevmodeMediaTypeUnset(devmode, DevModeLayout::kFullSize))
        ++g_binQueries.marked;
    constexpr uint16_t kBins[] = {1, 4, 260};
    const plat::DeviceCapabilitiesCall* call = plat::GetCurrentDeviceCapabilitiesCall();
    // The bins need 6 bytes. A call without an output buffer, or with too small a one, copies
    // nothing but still gets the count 3.
    if (output && call && call->outputSize >= sizeof kBins)
        std::memcpy(output, kBins, sizeof kBins);
    return 3;
}

class MsDevmodeBinsOfAQueue : public queuetest::QueueFixture {
protected:
    // The opener is shared by the whole process, so it is put back here, or later tests would keep
    // the one set by this test.
    void TearDown() override {
        plat::SetConfigModuleOpener(m_previousOpener);
        QueueFixture::TearDown();
    }
    // Initialised when the fixture is constructed, before the test body replaces the opener.
    const plat::ConfigModuleOpener m_previousOpener = plat::GetConfigModuleOpener();
};

TEST_F(MsDevmodeBinsOfAQueue, WithoutAnOwnAnswerThePlatformIsAskedOverTheMarkedDevmode) {
    plat::PrinterHandle printer = AddQueue(u"BinsQueue", {});
    plat::SetConfigModuleOpener(&OpenThisProgram);
    // The counters are global, so they are cleared before the query whose calls are counted.
    g_binQueries = {};
    const std::vector<int16_t> bins = MsDevmodeBase::GetSupportedBins(printer);
    EXPECT_EQ(bins, (std::vector<int16_t>{1, 4, 260}));
    EXPECT_EQ(g_binQueries.calls, 2);  // the count, then the bins
    EXPECT_EQ(g_binQueries.marked, 2);
    // No configuration module to ask: no bins, no failure.
    plat::SetConfigModuleOpener(nullptr);
    // The same printer gave three bins above, so an empty result also shows that the earlier
    // answer was not kept.
    EXPECT_TRUE(MsDevmodeBase::GetSupportedBins(printer).empty());
}
