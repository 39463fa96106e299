// Downloaded colour modes: the device document (other classes, bad slots),
// the cache bytes and their damage, and the modes applied to the custom
// colour-conversion values of the real model (named, withdrawn, offered).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/ZandrelVCDs.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"

using namespace readertest;

namespace {

ByteBuffer Bytes(const std::string& text)
{
    ByteBuffer b;
    b.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return b;
}

std::string Instance(const std::string& cls, const std::string& name, const std::string& type, const std::string& slot)
{
    auto p = [](const std::string& n, const std::string& v) {
        return "<PROPERTY NAME=\"" + n + "\"><VALUE>" + v + "</VALUE></PROPERTY>";
    };
    return "<INSTANCE CLASSNAME=\"" + cls + "\">" + p("ColorModeName", name) + p("VCDType", type) +
           p("ColorModeSlotIndex", slot) + "</INSTANCE>";
}

TEST(ZandrelVcds, DocumentAndCacheBytes)
{
    const std::string document =
        "<CIM><MESSAGE><MULTIRSP><!-- ColorModeCount 3 -->" +
        Instance("KovraCIM_DownloadedColorMode", "Vivid", "RGB", "2") +
        Instance("KovraCIM_Other", "Ignored", "RGB", "3") +
        Instance("KovraCIM_DownloadedColorMode", "Press", "CMYK", "1") +
        Instance("KovraCIM_DownloadedColorMode", "Bad slot", "CMYK", "11") + "</MULTIRSP></MESSAGE></CIM>";
    std::vector<ZandrelVCDs::ColorMode> modes;
    ASSERT_TRUE(ZandrelVCDs::ParseDocument(Bytes(document), modes));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0], (ZandrelVCDs::ColorMode{CKString(u"Vivid"), 102}));
    EXPECT_EQ(modes[1], (ZandrelVCDs::ColorMode{CKString(u"Press"), 201}));
    EXPECT_FALSE(ZandrelVCDs::ParseDocument(Bytes("<MULTIRSP/>"), modes));

    const ByteBuffer bytes = ZandrelVCDs::PackModes({{CKString(u"Vivid"), 102}});
    EXPECT_EQ(bytes.size(), 4u + 2u + 10u + 4u);
    std::vector<ZandrelVCDs::ColorMode> back;
    ASSERT_TRUE(ZandrelVCDs::UnpackModes(bytes, back));
    EXPECT_EQ(back[0].number, 102);
    EXPECT_FALSE(ZandrelVCDs::UnpackModes(ByteBuffer(bytes.data(), bytes.size() - 1), back));
    ByteBuffer many;
    many.appendDword(1000);
    EXPECT_FALSE(ZandrelVCDs::UnpackModes(many, back));
}

FeatureIdWithContext Path(int f)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}
ValueId V(int v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

class ColourSource : public DataSource {
public:
    std::vector<ZandrelVCDs::ColorMode> modes;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(143)),
                                   FeatureId(static_cast<DataModelIds::tagFeatureEnum>(129))},
            true);
        caps.AddOptionsCapability(Path(143), {V(6001), V(6021), V(6023)}, false);
        caps.AddOptionsCapability(Path(129), {V(6021)}, false);
        ZandrelVCDs::ApplyModes(modes, caps);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

std::vector<int> Values(DataModelManager& model, int feature)
{
    std::vector<ValueId> values;
    model.GetCapabilitiesRef().GetOptions(Path(feature), values);
    std::vector<int> out;
    for (const ValueId& v : values)
        out.push_back(v.GetValueEnum());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ZandrelVcds, ModesNameOfferAndWithdrawTheCustomValues)
{
    plat::ScopedKovraRoot root;
    {
        ColourSource source;
        source.modes = {{CKString(u"Vivid"), 102}, {CKString(u"Press"), 201}};
        Model model({&source});
        EXPECT_EQ(Values(model.manager, 143), (std::vector<int>{6001, 6022}));
        EXPECT_EQ(Values(model.manager, 129), (std::vector<int>{6021}));
        EXPECT_EQ(V(6022).GetDisplayString(), CKString(u"Vivid"));
        EXPECT_EQ(V(6021).GetDisplayString(), CKString(u"Press"));
    }
    ColourSource none;
    Model model({&none});
    EXPECT_EQ(Values(model.manager, 143), (std::vector<int>{6001}));
    EXPECT_TRUE(Values(model.manager, 129).empty());
}

}  // namespace
