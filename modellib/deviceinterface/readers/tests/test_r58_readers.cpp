// The R58 readers: custom paper types (the document and its version, the
// cache bytes, the media types of the real model with earlier run-time
// values removed), the colour permission document, and the colour PIN
// reader on a real model against an HTTPS device.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/R58Readers.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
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

// A colour device of family A on platform 3.5, as the PIN reader needs.
class TestColorPin : public R58ColorPin {
protected:
    ProductFacts ReadProductFacts() override
    {
        ProductFacts facts;
        facts.controllerFamily = 8430;
        facts.platformVersion = 3.5;
        return facts;
    }
};

// The features the PIN reader watches and shows, and a recorder of the
// invalid-PIN event.
class ColorPinDevice : public IObserver, public DataSource {
public:
    int invalidPinEvents = 0;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override
    {
        observers.RegisterObserver(*this, EventId(DataModelIds::EVENT_DRIVER_INVALID_COLOR_PIN),
                                   DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (int f : {55, 441, 257, 256, 652, 485})
            root.push_back(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddOptionsCapability(Path({256}), {V(7750), V(7751)}, false);
        caps.AddOptionsCapability(Path({485}), {V(8600), V(8601), V(8602)}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    void ProcessNotification(const INotification& n, unsigned) override
    {
        if (const auto* e = dynamic_cast<const EventNotification*>(&n))
            invalidPinEvents += e->GetEventId().GetEventEnum() == DataModelIds::EVENT_DRIVER_INVALID_COLOR_PIN;
    }
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"ColorPinDevice"); }
};

std::string Permissions(bool granted)
{
    return std::string("<?xml version=\"1.0\"?><permissionSupport><version>0.1</version><printer>"
                       "<colorAccessPinSet>Yes</colorAccessPinSet><userColorPermissions>") +
           (granted ? "Yes" : "No") + "</userColorPermissions></printer></permissionSupport>";
}

class ColorPinHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovra_test::TrustTestCa();
        server.Start("127.0.0.3", kovra_test::HttpTestServer::Tls::Trusted);
        plain.Start("127.0.0.3", kovra_test::HttpTestServer::Tls::None);
        server.SetRoute("/permissions.xml", 200, Permissions(true));
        plain.SetRoute("/permissions.xml", 200, Permissions(true));
    }
    void TearDown() override
    {
        reader.ShutDownThreads();
        KHttp::SetPortsForTesting(0, 0);
    }
    // The model with bidi on, the reader started as the device interface
    // starts it for bidi 1 and connected to the model.
    void Start()
    {
        model = std::make_unique<Model>(std::vector<DataSource*>{&device});
        Services().GetOptionFeature(Path({256})).SetValue(V(7750), true, false);
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_5, CKString(u"127.0.0.3"), root.product.get(), false);
        ASSERT_EQ(reader.GetRepeatPolicy(), 2);
        reader.RegisterForCurrentSettingsChanges(model->manager);
        reader.UpdateDataModel(&model->manager, &model->manager, nullptr);
    }
    FeatureServices& Services() { return model->manager; }
    int Shown() { return Services().GetOptionFeature(Path({485})).GetValue().GetValueEnum(); }
    void SetText(int feature, const char16_t* text)
    {
        Services().GetStringFeature(Path({feature})).SetValue(CKString(text));
    }
    ReaderRoot root;
    kovra_test::HttpTestServer server, plain;
    ColorPinDevice device;
    std::unique_ptr<Model> model;
    TestColorPin reader;
};

TEST_F(ColorPinHttpTest, TheKnownPinAsksTheDeviceAndAWrongOneRaisesTheInvalidPinEvent)
{
    KHttp::SetPortsForTesting(plain.Port(), server.Port());
    server.SetRoute("/permissions.xml", 200, Permissions(false));
    Start();
    // Until the device answers, the cached state (no answer yet: permitted).
    EXPECT_EQ(Shown(), 8601);

    // Nothing is asked before the login and a PIN of four characters are known.
    SetText(441, u"ann");
    SetText(257, u"127.0.0.3");
    SetText(55, u"12345");
    EXPECT_EQ(reader.GetDownloadsEnded(), 0u);
    EXPECT_TRUE(server.LastRequest().empty());

    // A PIN entered: the device asked again at once with the login and the
    // PIN (over verified HTTPS only) and its answer shown.
    const auto enter = [&](const char16_t* pin, const char* credentials, bool granted) {
        server.SetRoute("/permissions.xml", 200, Permissions(granted));
        SetText(55, pin);
        EXPECT_NE(server.LastRequest().find(std::string("Authorization: Basic ") + credentials), std::string::npos)
            << server.LastRequest();
        EXPECT_EQ(Shown(), granted ? 8601 : 8600);
        EXPECT_EQ(reader.HasColorPermission(), granted);
    };
    // The first PIN (ann:1234) releases the waiting download; the device
    // refuses it, shown through the window, but no event (the first answer
    // only tells what the device says).
    SetText(55, u"1234");
    ASSERT_TRUE(PumpUntil(reader, [&] { return Shown() == 8600; })) << Shown();
    EXPECT_NE(server.LastRequest().find("Authorization: Basic YW5uOjEyMzQ="), std::string::npos)
        << server.LastRequest();
    EXPECT_TRUE(plain.LastRequest().empty());
    EXPECT_EQ(device.invalidPinEvents, 0);
    // Another PIN the device accepts (ann:9876): no event.
    enter(u"9876", "YW5uOjk4NzY=", true);
    EXPECT_EQ(device.invalidPinEvents, 0);
    // A PIN the device refuses (ann:1111): the invalid-PIN event once.
    enter(u"1111", "YW5uOjExMTE=", false);
    EXPECT_EQ(device.invalidPinEvents, 1);
}

TEST_F(ColorPinHttpTest, WithoutHttpsThePinIsNeverSent)
{
    // Only a plain server answers on both ports: the PIN never reaches it
    // and the reader keeps its cached (permitting) state.
    KHttp::SetPortsForTesting(plain.Port(), plain.Port());
    Start();
    SetText(441, u"ann");
    SetText(257, u"127.0.0.3");
    SetText(55, u"1234");
    ASSERT_TRUE(PumpUntil(reader, [&] { return reader.GetDownloadsEnded() == 1u; }));
    EXPECT_EQ(plain.LastRequest().find("Authorization"), std::string::npos) << plain.LastRequest();
    EXPECT_FALSE(reader.GetBidiSuccessStatus());
}

}  // namespace
