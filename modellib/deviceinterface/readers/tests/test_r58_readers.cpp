// The R58 readers: custom paper types (the document and its version, the
// cache bytes, the media types of the real model with earlier run-time
// values removed) and the colour permission document.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/R58Readers.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"

using namespace readertest;

namespace {

ByteBuffer Bytes(const std::string& text)
{
    ByteBuffer b;
    b.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return b;
}

TEST(R58Readers, DocumentsAndCacheBytes)
{
    const std::string types = "<device><customPaperTypes><version>0.1a</version><printer>"
                              "<customPaperType><name>Custom Type 3</name></customPaperType>"
                              "<customPaperType><name>Heavy Gloss Lab</name></customPaperType>"
                              "<customPaperType><other/></customPaperType></printer></customPaperTypes></device>";
    std::vector<CKString> names;
    ASSERT_TRUE(R58CustomType::ParseDocument(Bytes(types), names));
    EXPECT_EQ(names, (std::vector<CKString>{CKString(u"Custom Type 3"), CKString(u"Heavy Gloss Lab")}));
    std::string old = types;
    old.replace(old.find("0.1a"), 4, "0.1");
    EXPECT_FALSE(R58CustomType::ParseDocument(Bytes(old), names));
    EXPECT_EQ(names.size(), 2u);

    std::vector<CKString> back;
    const ByteBuffer bytes = R58CustomType::PackNames(names);
    ASSERT_TRUE(R58CustomType::UnpackNames(bytes, back));
    EXPECT_EQ(back, names);
    EXPECT_FALSE(R58CustomType::UnpackNames(ByteBuffer(bytes.data(), bytes.size() - 2), back));

    const struct {
        const char* printer;
        bool accepted, permission;
    } rows[] = {
        {"<userColorPermissions>No</userColorPermissions>", true, true},  // no PIN set: permitted
        {"<colorAccessPinSet>Yes</colorAccessPinSet><userColorPermissions>Yes</userColorPermissions>", true, true},
        {"<colorAccessPinSet>Yes</colorAccessPinSet><userColorPermissions>No</userColorPermissions>", true, false},
        {"<colorAccessPinSet>Yes</colorAccessPinSet>", true, false},
    };
    for (const auto& r : rows) {
        bool permission = false;
        EXPECT_EQ(R58ColorPin::ParsePermissions(
                      Bytes(std::string("<permissionSupport><version>0.1</version><printer>") + r.printer +
                            "</printer></permissionSupport>"),
                      permission),
                  r.accepted)
            << r.printer;
        EXPECT_EQ(permission, r.permission) << r.printer;
    }
    bool permission = false;
    EXPECT_FALSE(R58ColorPin::ParsePermissions(Bytes("<permissionSupport><version>2</version></permissionSupport>"),
                                               permission));
}

FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}
ValueId V(int v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

class MediaSource : public DataSource {
public:
    std::vector<CKString> first, second;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        auto f = [](int n) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n)); };
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{f(210), f(477), f(192)},
                                                  true);
        caps.AddListOfFeaturesSupportedCapability(Path({210}), f(175), true);
        caps.AddListOfFeaturesSupportedCapability(Path({477}), f(210), true);
        caps.AddListOfFeaturesSupportedCapability(Path({477, 210}), f(175), true);
        caps.AddListOfFeaturesSupportedCapability(Path({192}), f(210), true);
        caps.AddListOfFeaturesSupportedCapability(Path({192, 210}), f(175), true);
        caps.AddOptionsCapability(Path({210, 175}), {V(6820), V(6841)}, false);
        R58CustomType::ApplyNames(first, caps);
        R58CustomType::ApplyNames(second, caps);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

std::vector<std::string> Names(DataModelManager& model, std::initializer_list<int> path)
{
    std::vector<ValueId> values;
    model.GetCapabilitiesRef().GetOptions(Path(path), values);
    std::vector<std::string> out;
    for (const ValueId& v : values)
        out.push_back(v.GetValueEnum() >= 11035 ? "runtime:" + v.GetValueName().ToUtf8() : std::to_string(v.GetValueEnum()));
    return out;
}

TEST(R58Readers, CustomTypesReplaceTheEarlierOnes)
{
    plat::ScopedKovraRoot root;
    MediaSource source;
    source.first = {CKString(u"Old Name")};
    source.second = {CKString(u"Custom Type 3"), CKString(u"Heavy Gloss Lab")};
    Model model({&source});
    // 6841 (Custom Type 2) and the earlier run-time value are gone.
    const std::vector<std::string> expected = {"6820", "6842", "runtime:Heavy Gloss Lab"};
    EXPECT_EQ(Names(model.manager, {210, 175}), expected);
    EXPECT_EQ(Names(model.manager, {477, 210, 175}), expected);
    EXPECT_EQ(Names(model.manager, {192, 210, 175}), expected);
}

}  // namespace
