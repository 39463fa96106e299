// Tray mappings: the stored image, and a change seen by another handler of
// the same printer through the stored CRC.

#include <gtest/gtest.h>

#include "complugins/devcaps/CapabilityGroups.h"
#include "complugins/devcaps/TrayHandler.h"
#include "complugins/tests/QueueFixture.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/CabCompressedBuffer.h"

namespace {

// Checks how a printer's tray mappings are packed into a byte image, read back and kept in step
// between handlers. The first test works on the image alone; the others go through TrayHandler
// objects that share state through the printer data of one fixture queue, where TrayMappings holds
// the compressed image and TrayMappingCRC its checksum. A handler that has cached a set learns of
// another's update by the stored CRC. The last test builds a data model from a one-tray source and
// lets a handler drop the bins whose tray that model lacks.
_tag_InputBinRec Bin(uint32_t bin, int32_t tray, const char16_t* name) {
    _tag_InputBinRec r;
    r.bin = bin;
    r.trayValue = tray;
    std::u16string s(name);
    // Cuts the name to the 23 characters that the image's 24-character bin name field keeps beside
    // its NUL; shorter names pass unchanged.
    s.resize(std::min<size_t>(s.size(), 23));
    std::copy(s.begin(), s.end(), r.name);
    return r;
}

TEST(TrayImage, LayoutAndChecks) {
    const ByteBuffer image = traymap::MakeImage(
        CKString(u"Office set"), {{257, CKString(u"tray-1"), CKString(u"A bin name of twenty-five c")}});
    // The header is 524 bytes: CRC at 0, entry count at 4, 256 two-byte characters of set name at
    // 8 and the version at 520. Each entry adds 178: a 2-byte bin, 64 characters of tray name (128
    // bytes) and 24 of bin name (48 bytes). The first entry's names therefore start at 526 and
    // 654.
    ASSERT_EQ(image.size(), 524u + 178u);
    EXPECT_EQ(devcaps::ReadDword(image, 4), 1u);
    EXPECT_EQ(devcaps::ReadName(image, 8, 256), CKString(u"Office set"));
    EXPECT_EQ(devcaps::ReadDword(image, 520), 1u);
    EXPECT_EQ(devcaps::ReadWord(image, 524), 257u);
    EXPECT_EQ(devcaps::ReadName(image, 526, 64), CKString(u"tray-1"));
    EXPECT_EQ(devcaps::ReadName(image, 654, 24), CKString(u"A bin name of twenty-fi")) << "23 and the NUL";
    // The 24th character starts 23 * 2 = 46 bytes into the field and must stay zero, or the name
    // would have no end.
    EXPECT_EQ(image.data()[654 + 46], 0);
    ByteBuffer zeroed = image;
    // The CRC covers the whole image with its own field counted as zero, so the field must be
    // cleared before computing it again.
    devcaps::WriteDword(zeroed.getLpbyte(), 0);
    EXPECT_EQ(devcaps::ReadDword(image, 0), Crc32::GetCrc(zeroed.data(), zeroed.size(), traymap::kTrayMappingSeed));

    CKString name;
    std::vector<traymap::Entry> entries;
    uint32_t crc = 0;
    ASSERT_TRUE(traymap::ReadImage(image, name, entries, crc));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bin, 257);

    struct Case {
        const char* what;
        size_t offset;
        // The count 0x80000000 times 178 is a multiple of 2^32, so in 32-bit arithmetic the
        // entries would seem to take no space at all.
        uint32_t value;
    } bad[] = {{"version 2", 520, 2}, {"one entry more than the size holds", 4, 2}, {"count wraps", 4, 0x80000000u},
               {"CRC", 0, 1}};
    for (const Case& c : bad) {
        // Each case patches a fresh copy, so one case's damage doesn't carry over into the next.
        ByteBuffer b = image;
        devcaps::WriteDword(b.getLpbyte() + c.offset, c.value);
        EXPECT_FALSE(traymap::ReadImage(b, name, entries, crc)) << c.what;
    }
    // One byte short of the 524-byte header.
    EXPECT_FALSE(traymap::ReadImage(ByteBuffer(image.data(), 523), name, entries, crc));

    // A set without entries is valid, and reading it replaces what the reused output variables
    // held before.
    const ByteBuffer empty = traymap::MakeImage(CKString(u"Nothing"), {});
    ASSERT_TRUE(traymap::ReadImage(empty, name, entries, crc));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(name, CKString(u"Nothing"));
}

class TrayMappings : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Office", {});
    }
    plat::PrinterHandle m_queue = nullptr;
};

TEST_F(TrayMappings, AnotherHandlerSeesAChangeThroughTheCrc) {
    TrayHandler writer(nullptr, nullptr, m_queue, nullptr);
    TrayHandler reader(nullptr, nullptr, m_queue, nullptr);
    // The reader looks before anything is stored, so the later checks also show that an earlier
    // empty answer doesn't stick.
    EXPECT_FALSE(reader.HasTrayMappings());
    EXPECT_EQ(reader.GetTrayValueForBin(257), TrayHandler::kAutomatic) << "nothing mapped";

    ASSERT_TRUE(writer.UpdateTrayMappings(CKString(u"First"), {Bin(257, 7153, u"Upper")}));
    EXPECT_TRUE(reader.HasTrayMappings());
    EXPECT_EQ(reader.GetTrayValueForBin(257), 7153);
    EXPECT_EQ(reader.GetBinForTrayValue(7153, false), 257u);
    EXPECT_EQ(reader.GetTrayMappingName(), CKString(u"First"));
    EXPECT_EQ(reader.GetTrayMappingDebugText(257), CKString(u"\"Upper\" (257) is mapped to \"tray-1\""));
    EXPECT_EQ(reader.GetTrayMappingDebugText(3), CKString(u"Unmapped (3)"));
    // Bin 15 counts as supported although no entry maps it, whereas 258 needs a mapping first.
    EXPECT_TRUE(reader.IsBinSupported(15));
    EXPECT_FALSE(reader.IsBinSupported(258));

    // An update replaces the whole set: tray 7153 moves to bin 258, and bin 257 is gone because
    // the new list doesn't repeat it.
    ASSERT_TRUE(writer.UpdateTrayMappings(CKString(u"Second"), {Bin(258, 7153, u"Lower")}));
    EXPECT_EQ(reader.GetBinForTrayValue(7153, false), 258u) << "the new CRC makes the reader read again";
    EXPECT_FALSE(reader.IsBinSupported(257));
    EXPECT_EQ(reader.GetCachedCrc(), writer.GetCachedCrc());
}

TEST_F(TrayMappings, ForeignOrUnknownEntriesAreHandled) {
    // A tray name that is no input-tray value maps to automatic.
    const ByteBuffer image =
        traymap::MakeImage(CKString(u"Set"), {{260, CKString(u"no-such-tray"), CKString(u"Odd")}});
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(image.data(), image.size(), compressed);
    ASSERT_EQ(plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"TrayMappings", plat::REG_BINARY,
                                     compressed.data(), compressed.getDword()),
              plat::ERROR_SUCCESS);
    // The image's first four bytes are its CRC, so they can be stored directly as the matching
    // DWORD.
    ASSERT_EQ(plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"TrayMappingCRC", plat::REG_DWORD,
                                     image.data(), 4),
              plat::ERROR_SUCCESS);
    TrayHandler handler(nullptr, nullptr, m_queue, nullptr);
    std::vector<_tag_InputBinRec> bins;
    handler.GetBinList(bins);
    // The entry with the unknown tray name is kept, with its bin, instead of being dropped.
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].trayValue, TrayHandler::kAutomatic);

    // A stored CRC that is not the image's: the image is dropped.
    const uint8_t other[4] = {1, 2, 3, 4};
    // Only the CRC value is overwritten; the stored image still agrees with its own CRC field, so
    // the rejection comes from comparing the two values.
    ASSERT_EQ(plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"TrayMappingCRC", plat::REG_DWORD, other,
                                     4),
              plat::ERROR_SUCCESS);
    TrayHandler fresh(nullptr, nullptr, m_queue, nullptr);
    EXPECT_FALSE(fresh.HasTrayMappings());
    EXPECT_EQ(fresh.GetCachedCrc(), 0u);
}

// A model that offers tray-1 only.
class OneTray : public DataSource {
public:
    // Offers the tray as a path: the empty context supports the media collection, the collection
    // supports the input tray, and the input tray has the single option 7153.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& i) override {
        using namespace DataModelIds;
        ICapabilitiesIntegrator& caps = i.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL)},
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_COL)),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_INPUT_TRAY)}, true);
        // The context is built from the outside in: the collection first, then the tray pushed
        // beneath it.
        FeatureIdWithContext trays{FeatureId(FEATURE_MEDIA_COL)};
        trays.PushFeature(FeatureId(FEATURE_INPUT_TRAY));
        caps.AddOptionsCapability(trays, {ValueId(static_cast<tagValueEnum>(7153))}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

TEST_F(TrayMappings, RebuildKeepsOnlyTheTraysTheModelOffers) {
    TrayHandler writer(nullptr, nullptr, m_queue, nullptr);
    ASSERT_TRUE(writer.UpdateTrayMappings(CKString(u"Both"), {Bin(257, 7153, u"Upper"), Bin(258, 7154, u"Lower")}));
    // Loader and source are declared before the model, so they outlive it: locals are destroyed in
    // reverse order.
    ProductStringLoader loader;
    OneTray source;
    std::vector<DataSource*> sources{&source};
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, true);
    model.PopulateFromSourceData(sources, true);

    TrayHandler handler(nullptr, nullptr, m_queue, nullptr);
    // Without a product the media types stay out of the trays: nothing is
    // refreshed, both stored bins stay.
    handler.RefreshTrays(&model.GetCapabilitiesIntegrator());
    std::vector<_tag_InputBinRec> bins;
    handler.GetBinList(bins);
    EXPECT_EQ(bins.size(), 2u);

    // Bin 257 stays because the model offers its tray 7153; bin 258 goes because 7154 is not among
    // the options. GetBinList then refills the same vector, leaving one bin and not three.
    handler.RebuildTrayMappings(&model.GetCapabilitiesIntegrator());
    handler.GetBinList(bins);
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].bin, 257u);
    EXPECT_TRUE(handler.IsBinSupported(257));
    EXPECT_FALSE(handler.IsBinSupported(258));
}

}  // namespace
