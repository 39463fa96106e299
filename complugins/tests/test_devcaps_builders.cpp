// The capability groups built from a small data model, saved, and answered
// by a fresh object that has no model.

#include <gtest/gtest.h>

#include <functional>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/tests/QueueFixture.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;
using namespace devcaps;

namespace {

FeatureIdWithContext At(int32_t feature) { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature))); }
ValueId Value(int32_t feature, const char16_t* name) {
    return ValueId(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
}

class Source : public DataSource {
public:
    std::function<void(SourceDataIntegratorInterfaces&)> integrate;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& i) override { integrate(i); }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class Builders : public queuetest::QueueFixture {
protected:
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
        ASSERT_TRUE(caps.Initialize(m_queue, false, 0, 1, false));
        Source source;
        source.integrate = [&](SourceDataIntegratorInterfaces& i) { integrate(i.GetCapabilitiesIntegrator()); };
        std::vector<DataSource*> sources{&source, &caps};
        DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), m_loader, nullptr, false, true);
        model.PopulateFromSourceData(sources, true);
    }
    HRESULT Ask(uint32_t index, uint32_t oldResult, uint32_t& result, void* out = nullptr, size_t size = 0) {
        MSDeviceCapabilities fresh;
        return fresh.GetCachedDeviceCapabilities(nullptr, m_queue, u"Office", index, out, size, nullptr, 0, nullptr,
                                                 oldResult, result);
    }

    ProductStringLoader m_loader;
    plat::PrinterHandle m_queue = nullptr;
};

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
    caps.AddResolutionsCapability(At(FEATURE_PRINTER_RESOLUTION),
                                  {Resolution(1200, 1200, 3), Resolution(200, 200, 3), Resolution(600, 600, 3)}, false);
}

TEST_F(Builders, DeviceAndResolutionsFromTheModelAnsweredWithoutIt) {
    {
        MSDeviceCapabilities caps;
        Build(caps, SmallDevice);
        EXPECT_EQ(caps.GetChangedGroups(), 0u) << "saved";
        ASSERT_NE(caps.GetGroupBlock(Group::Device), nullptr);
    }
    uint32_t result = 0;
    EXPECT_EQ(Ask(18, 1, result), S_OK);
    EXPECT_EQ(result, 99u);
    EXPECT_EQ(Ask(7, 0, result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Ask(0xFFFD, 0, result), S_OK);
    EXPECT_EQ(result, 1u) << "collated offered";

    // No default in the model: the 600 dpi resolution is the default, first
    // in the block; 200 dpi is kept but never listed.
    std::vector<uint8_t> records(3 * kResolutionRecord);
    ASSERT_EQ(Ask(0xFFF7, 0, result, records.data(), records.size()), S_OK);
    ASSERT_EQ(result, 3u);
    const ByteBuffer block(records.data(), records.size());
    EXPECT_EQ(ReadDword(block, 0), 0u);
    EXPECT_EQ(ReadDword(block, 4), 600u);
    EXPECT_EQ(ReadName(block, 12, 32), CKString(u"600 x 600 dots per inch"));
    EXPECT_EQ(ReadDword(block, 76 + 4), 1200u);
    EXPECT_EQ(ReadDword(block, 152), 2u);
    EXPECT_EQ(Ask(13, 0xFFFFFFFF, result), S_OK);
    EXPECT_EQ(result, 2u);

    // The driver's dependent files, cut to 63 characters and the NUL.
    std::vector<uint8_t> files(2 * 128);
    ASSERT_EQ(Ask(14, 0, result, files.data(), files.size()), S_OK);
    ASSERT_EQ(result, 2u);
    const ByteBuffer names(files.data(), files.size());
    EXPECT_EQ(ReadName(names, 128, 64).GetLength(), 63);
}

TEST_F(Builders, AnUnchangedModelWritesNothingNew) {
    MSDeviceCapabilities first;
    Build(first, SmallDevice);
    ByteBuffer flags;
    MSDeviceCapabilities second;
    Build(second, SmallDevice);
    EXPECT_EQ(second.GetChangedGroups(), 0u);
    // A duplex-less model changes the device group only.
    MSDeviceCapabilities third;
    ASSERT_TRUE(third.Initialize(m_queue, false, 0, 1, false));
    third.LoadCapabilityCaches(false, false);
    const ByteBuffer before = *third.GetGroupBlock(Group::Resolutions);
    MSDeviceCapabilities fourth;
    Build(fourth, [](ICapabilitiesIntegrator& caps) {
        SmallDevice(caps);
        caps.AddOptionsCapability(At(FEATURE_SIDES), {Value(FEATURE_SIDES, u"one-sided")}, false);
    });
    uint32_t result = 0;
    EXPECT_EQ(Ask(7, 5, result), S_OK);
    EXPECT_EQ(result, 5u) << "no duplex bit: the core driver's answer";
    MSDeviceCapabilities reader;
    ASSERT_TRUE(reader.Initialize(m_queue, false, 0, 1, false));
    EXPECT_TRUE(reader.LoadCapsFlags());
    EXPECT_EQ(reader.GetChangedGroups() & kResolutionsBit, 0u) << "resolutions unchanged, not rewritten";
    EXPECT_NE(reader.GetChangedGroups() & kDeviceBits, 0u);
    reader.LoadCapabilityCaches(false, false);
    EXPECT_EQ(*reader.GetGroupBlock(Group::Resolutions), before);
}

TEST(CapabilityText, DimensionsInTheLocalesUnits) {
    const Dimension w(215.9, Dimension::UNITS_MMS), l(279.4, Dimension::UNITS_MMS);
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7492, false), CKString(u"8.50 x 11.00 inches"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7491, true), CKString(u"215.9 x 279.4 mm"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7490, true), CKString(u"8.50 x 11.00 inches"));
    EXPECT_EQ(MSDeviceCapabilities::FormatDimensionsText(w, l, 7490, false), CKString(u"215.9 x 279.4 mm"));
}

}  // namespace
