/*
 * Checks the page translators for orientation, output quality, input bin, colour, resolution and
 * imageable size. Each test sets up the device through fixture members or adds options to the data
 * model, runs a translator on a small XML document, and then inspects the model or the resulting
 * text. Round trips write the model or devmode to a ticket, change the model, and read the ticket
 * back. Some fixture members are changed while a translator is alive, so those tests also depend
 * on the value being looked up at call time.
 */
#include <gtest/gtest.h>

#include "complugins/ptpcprovider/PtPcPageTranslators.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "modellib/datamodel/CapabilityViews.h"

namespace {
using namespace translatortest;
using PageTranslatorTest = TranslatorTest;

// Adds the psk prefix itself, so only public orientation names can be built with it.
std::string Orientation(const char* option) {
    return std::string("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:") + option +
           "\"/></psf:Feature>";
}
}  // namespace

TEST_F(PageTranslatorTest, OrientationReachesTheModelOnlyOnPostScriptUiXpsDrivers) {
    PtPcPageOrientation orientation(this);
    // The result and value columns apply when the PostScript UI capability is set. ReversePortrait
    // has no value of its own and ends up as plain portrait. A ticket without an orientation
    // reports not found and leaves the preset value in place.
    const struct {
        std::string ticket;
        HRESULT result;
        int32_t expected;
    } cases[] = {
        {Orientation("Landscape"), S_OK, ptpc::kValueMsLandscape},
        {Orientation("ReverseLandscape"), S_OK, ptpc::kValueMsRotatedLandscape},
        {Orientation("ReversePortrait"), S_OK, ptpc::kValueMsPortrait},
        {Orientation("Portrait"), S_OK, ptpc::kValueMsPortrait},
        {"", kHrNotFound, ptpc::kValueMsRotatedLandscape},
    };
    OptionFeatureRef model = Services().GetOptionFeature(F(ptpc::kFeatureMsOrientation));
    // With no capability the translator must return S_OK and leave the model alone for every
    // ticket, even the empty one that otherwise gives kHrNotFound.
    for (uint64_t caps : {uint64_t(0), ptpc::kBaseDriverXpsWithPostScriptUi}) {
        baseDriverCapabilities = caps;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.ticket + " caps " + std::to_string(caps));
            // Set again for each case, since all of them share one model and would otherwise start
            // from the previous result.
            model.SetValue(V(ptpc::kValueMsRotatedLandscape));
            auto doc = Load(c.ticket);
            PrintTicketXmlDocument ticket(doc.get());
            EXPECT_EQ(orientation.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), caps ? c.result : S_OK);
            EXPECT_EQ(static_cast<int32_t>(model.GetValue().GetValueEnum()),
                      caps ? c.expected : ptpc::kValueMsRotatedLandscape);
        }
    }

    // Both other directions only drop a duplicate (the first stays).
    auto doc = Load(Orientation("Landscape") + Orientation("Portrait"));
    // The ticket holds two orientation features. The first call removes the second of them and
    // returns S_OK; the repeated call finds nothing left to remove and returns S_FALSE.
    PrintTicketXmlDocument ticket(doc.get());
    EXPECT_EQ(orientation.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    const std::string xml = Xml(doc.get());
    EXPECT_NE(xml.find("psk:Landscape"), std::string::npos);
    EXPECT_EQ(xml.find("psk:Portrait"), std::string::npos);
    // S_FALSE tells the caller that the ticket was not changed. It still counts as success for
    // code that tests with SUCCEEDED.
    EXPECT_EQ(orientation.ConvertDevmodeToPrintTicket(ticket, kdm), S_FALSE);
}

TEST_F(PageTranslatorTest, OutputQualityReplacesResolutionAndRoundTrips) {
    // The demo model has no quality levels: give it three, one of them
    // without a public keyword.
    workflow->GetDataModel()->GetCapabilitiesIntegrator().AddOptionsCapability(
        F(ptpc::kFeaturePrintQualityLevel), {V(5473), V(5471), V(5474)}, false);
    // Created after the options were added, so its list can contain them.
    PtPcPageOutputQuality quality(this);
    const std::vector<PtPcPageOutputQuality::Entry>& list = quality.GetOutputQualityList();
    // The entries keep the order in which the options were added, not numeric order: 5473, 5471,
    // 5474. A level without a public keyword takes the model's value name as its option name.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].optionName == u"Draft" && list[0].isPublic);
    EXPECT_TRUE(list[1].optionName == u"Normal" && list[1].isPublic);
    EXPECT_FALSE(list[2].isPublic);
    EXPECT_EQ(list[2].optionName, ValueId(V(5474)).GetValueName());
    EXPECT_EQ(list[2].displayName, u"V5474");

    // Resolution and output quality do not stand side by side: once the model has quality levels,
    // the existing resolution feature goes and the quality feature takes its place.
    auto caps = Load("<psf:Feature name=\"psk:PageResolution\"><psf:Option/></psf:Feature>", "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    ASSERT_EQ(quality.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    EXPECT_EQ(xml.find("PageResolution"), std::string::npos);
    EXPECT_NE(xml.find("psk:PageOutputQuality"), std::string::npos);

    OptionFeatureRef level = Services().GetOptionFeature(F(ptpc::kFeaturePrintQualityLevel));
    for (const auto& entry : list) {
        SCOPED_TRACE(entry.optionName.ToUtf8());
        // Each level is written to a fresh ticket that still has a resolution feature, so the
        // replacement is checked on tickets as well as on capabilities.
        level.SetValue(V(entry.value));
        auto doc = Load("<psf:Feature name=\"psk:PageResolution\"><psf:Option/></psf:Feature>");
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(quality.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        EXPECT_EQ(Xml(doc.get()).find("PageResolution"), std::string::npos);
        // Moves the model to another level before reading back: the last one, 5474, when the first
        // is under test, and otherwise the first, 5473. A read that did nothing would then fail.
        level.SetValue(V(list.front().value == entry.value ? list.back().value : list.front().value));
        ASSERT_EQ(quality.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(static_cast<int32_t>(level.GetValue().GetValueEnum()), entry.value);
    }

    // The private level is written in the private namespace.
    level.SetValue(V(5474));
    auto written = Load("");
    PrintTicketXmlDocument privateTicket(written.get());
    ASSERT_EQ(quality.ConvertDevmodeToPrintTicket(privateTicket, kdm), S_OK);
    EXPECT_NE(Xml(written.get()).find("<psf:Option name=\"kk:" + list[2].optionName.ToUtf8() + "\"/>"),
              std::string::npos)
        << Xml(written.get());

    // An option that matches no entry sets the default.
    auto unknown = Load("<psf:Feature name=\"psk:PageOutputQuality\"><psf:Option name=\"kk:Nope\"/></psf:Feature>");
    PrintTicketXmlDocument ticket(unknown.get());
    ASSERT_EQ(quality.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    // Before this call the level was 5474. The expected value is taken from the model's own
    // default, so the test does not fix a number for it.
    EXPECT_EQ(level.GetValue().GetValueEnum(), level.GetDefaultValue().GetValueEnum());
}

TEST_F(PageTranslatorTest, WithoutQualityLevelsResolutionGoesUnlessRequired) {
    // No options are added in this test, so the list is empty. That is not an error for this
    // translator: the update below still returns S_OK.
    PtPcPageOutputQuality quality(this);
    ASSERT_TRUE(quality.GetOutputQualityList().empty());
    // Support is tested first, and the short circuit keeps the capabilities from being asked of a
    // feature the model lacks. The result depends on the model, so the check below compares
    // against it instead of assuming one outcome.
    const bool required =
        Services().IsFeatureSupported(F(ptpc::kFeaturePrinterResolutionOption), true) &&
        Services().GetOptionFeature(F(ptpc::kFeaturePrinterResolutionOption)).GetCapabilities()->IsRequired();
    auto caps = Load("<psf:Feature name=\"psk:PageResolution\"><psf:Option/></psf:Feature>", "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    ASSERT_EQ(quality.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    // The resolution feature must survive exactly when the model requires it. No quality feature
    // may be written in either case.
    EXPECT_EQ(xml.find("PageResolution") != std::string::npos, required);
    EXPECT_EQ(xml.find("PageOutputQuality"), std::string::npos);
}

namespace {
// Takes the option name with its prefix, because the tests use public, private and unknown names.
std::string Bin(const char* option) {
    return std::string("<psf:Feature name=\"psk:PageInputBin\"><psf:Option name=\"") + option + "\"/></psf:Feature>";
}

// Gives the model an input tray inside the media collection and gives the device a list of bins.
// The bin list and the name list are separate and are matched by position, so their order matters:
// number 257 is third and gets the third name, Tray 2.
class InputBinTest : public TranslatorTest {
protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        // The media collection is pushed first because it is the context of the tray. The same
        // path is used for the capability below and for reading the value.
        tray.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureMediaCol)));
        tray.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInputTray)));
        // Four bins, but the device names only three of them.
        deviceBins = {{15, 7165}, {4, 9163}, {257, 6413}, {258, 6412}};
        deviceBinNames = {CKString(u"Auto"), CKString(u"Bypass"), CKString(u"Tray 2")};
        ICapabilitiesIntegrator& caps = workflow->GetDataModel()->GetCapabilitiesIntegrator();
        FeatureIdWithContext mediaCol;
        mediaCol.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureMediaCol)));
        // Built from the outside in: the root gets the media collection, the collection gets the
        // tray, and then the tray gets its options.
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {mediaCol.GetFeatureId()}, true);
        caps.AddListOfFeaturesSupportedCapability(
            mediaCol, {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInputTray))}, true);
        // Holds the same four values as the device bins, in a different order. The list test
        // expects the device's order, not this one.
        caps.AddOptionsCapability(tray, {V(7165), V(9163), V(6412), V(6413)}, true);
    }
    // Reads the model at each call, so it reflects a conversion that has just run.
    int32_t Tray() { return static_cast<int32_t>(Services().GetOptionFeature(tray).GetValue().GetValueEnum()); }
    FeatureIdWithContext tray;
};
}  // namespace

// The fourth bin, 258, has no name to go with it and is left out, so four numbers and three names
// give three entries.
TEST_F(InputBinTest, ListsAsManyBinsAsTheShorterDeviceList) {
    PtPcPageInputBin bin(this);
    const auto& list = bin.BuildInputBinList();
    ASSERT_EQ(list.size(), 3u);
    // A named local on purpose: the table below keeps a pointer into its text, which would dangle
    // if the string were a temporary.
    const CKString tray2 = ValueId(V(6413)).GetValueName();
    const struct {
        const char16_t* option;
        bool isPublic;
        uint16_t number;
    } expected[] = {{u"AutoSelect", true, 15}, {u"Manual", true, 4}, {tray2.View().data(), false, 257}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].optionName, CKString(expected[i].option)) << i;
        EXPECT_EQ(list[i].isPublic, expected[i].isPublic) << i;
        EXPECT_EQ(list[i].binNumber, expected[i].number) << i;
    }
    EXPECT_EQ(list[2].binName, u"Tray 2");

    auto caps = Load(Bin("psk:Old"), "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    ASSERT_EQ(bin.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
    // The positions are compared afterwards to check that the options appear in the document in
    // the order of the device's list.
    const size_t automatic = xml.find("<psf:Option name=\"psk:AutoSelect\"");
    const size_t manual = xml.find("<psf:Option name=\"psk:Manual\"");
    const size_t second = xml.find("<psf:Option name=\"kk:" + tray2.ToUtf8() + "\"");
    ASSERT_NE(automatic, std::string::npos) << xml;
    EXPECT_TRUE(automatic < manual && manual < second) << xml;

    // No bins: a failure, and the list is built again on the next call.
    PtPcPageInputBin empty(this);
    deviceBinNames.clear();
    EXPECT_EQ(empty.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), E_FAIL);
    deviceBinNames = {CKString(u"Auto")};
    EXPECT_EQ(empty.BuildInputBinList().size(), 1u);
}

TEST_F(InputBinTest, DevmodeSourceWritesItsBinAndAnUnspecifiedTrayStays) {
    PtPcPageInputBin bin(this);
    // The demo model leaves the input tray unspecified: a ticket's bin does
    // not make it specified.
    ASSERT_FALSE(Services().GetOptionFeature(tray).IsSpecified());
    // The conversion reports success although it sets nothing. The tray must stay unspecified, and
    // its value must not become the 9163 that belongs to the manual bin.
    auto manual = Load(Bin("psk:Manual"));
    PrintTicketXmlDocument manualTicket(manual.get());
    EXPECT_EQ(bin.ConvertPrintTicketToDevmode(manualTicket, plat::DevModeView()), S_OK);
    EXPECT_FALSE(Services().GetOptionFeature(tray).IsSpecified());
    EXPECT_NE(Tray(), 9163);

    // The same buffer lies under view and dm. The loop changes the source through view and
    // converts from dm, so the buffer must be initialised first and must outlive both.
    plat::DevModeView::InitializeFullSize(devmodeBytes.data(), 0);
    plat::DevModeView view(devmodeBytes.data(), devmodeBytes.size());
    KDevmode dm(devmodeBytes.data(), devmodeBytes.size(), false);
    // 257 is written under its private name, tray-2. 999 matches no bin: the call still returns
    // S_OK and the ticket keeps the option it came with.
    const struct {
        uint16_t source;
        const char* written;
    } sources[] = {{4, "psk:Manual"}, {15, "psk:AutoSelect"}, {257, "kk:tray-2"}, {999, "psk:Old"}};
    for (const auto& s : sources) {
        SCOPED_TRACE(s.written);
        view.SetWord(plat::DevModeLayout::kDefaultSource, s.source);
        // Starting from an outdated option shows both outcomes, since it is replaced for a known
        // source and kept for an unknown one.
        auto doc = Load(Bin("psk:Old"));
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(bin.ConvertDevmodeToPrintTicket(ticket, dm), S_OK);
        const std::string xml = Xml(doc.get());
        EXPECT_NE(xml.find(std::string("<psf:Option name=\"") + s.written + "\"/>"), std::string::npos) << xml;
    }
}

TEST_F(PageTranslatorTest, ColourFeaturesFollowTheDeviceAndWindowsColourSystem) {
    PtPcPageColorFeatures colour(this);
    // A monochrome device offers no methods, even with the Windows colour system on. Without that
    // system a colour device offers just Device and no rendering intent.
    const struct {
        bool color, wcs;
        uint32_t pdl;
        std::vector<const char*> methods;
        bool intent;
    } cases[] = {
        {false, true, 0, {}, false},
        {true, false, 0, {"Device"}, false},
        {true, true, 0, {"None", "Device", "System"}, true},
        // No "System" on XPS printers.
        {true, true, 0x400, {"None", "Device"}, true},
    };
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.color) + std::to_string(c.wcs) + " " + std::to_string(c.pdl));
        // One translator serves all the cases, so these settings have to take effect at the next
        // call and not be fixed when it is constructed.
        colorDevice = c.color;
        wcs = c.wcs;
        pdlFlags = c.pdl;
        auto caps = Load("<psf:Feature name=\"psk:PageColorManagement\"><psf:Option name=\"psk:Old\"/></psf:Feature>",
                         "PrintCapabilities");
        PrintCapabilitiesXmlDocument capabilities(caps.get());
        ASSERT_EQ(colour.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
        const std::string xml = Xml(caps.get());
        EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
        std::string options;
        // Collects the methods found in a fixed order, so the expected lists must be written in
        // that order too. Driver is in none of them but is searched for, so offering it by mistake
        // would fail the comparison.
        for (const char* all : {"None", "Device", "System", "Driver"})
            if (xml.find(std::string("<psf:Option name=\"psk:") + all + "\"") != std::string::npos)
                options += std::string(all) + " ";
        std::string expected;
        for (const char* m : c.methods)
            expected += std::string(m) + " ";
        EXPECT_EQ(options, expected) << xml;
        EXPECT_EQ(xml.find("psk:PageICMRenderingIntent") != std::string::npos, c.intent);
        if (c.intent) {
            // Searches start at the intent feature, so a matching name earlier in the document is
            // not counted. The comparison below then requires the four intents in this order.
            const size_t intent = xml.find("psk:PageICMRenderingIntent");
            const size_t a = xml.find("psk:AbsoluteColorimetric", intent), r = xml.find("psk:RelativeColorimetric", intent),
                         p = xml.find("psk:Photographs", intent), b = xml.find("psk:BusinessGraphics", intent);
            EXPECT_TRUE(a < r && r < p && p < b && b != std::string::npos) << xml;
        }
    }
}

TEST_F(PageTranslatorTest, ColourMethodRoundTripsOnColourDevicesOnly) {
    // The demo model is monochrome: give it the four methods and intents.
    ICapabilitiesIntegrator& model = workflow->GetDataModel()->GetCapabilitiesIntegrator();
    model.AddOptionsCapability(F(15), {V(5070), V(5071), V(5072), V(5073)}, false);
    model.AddOptionsCapability(F(16), {V(5090), V(5091), V(5092), V(5093)}, false);
    PtPcPageColorFeatures colour(this);
    OptionFeatureRef method = Services().GetOptionFeature(F(15));
    OptionFeatureRef intent = Services().GetOptionFeature(F(16));
    // These members are set after the translator was built, and before the first conversion.
    colorDevice = true;
    wcs = true;
    driverCapabilities = 0x800;
    // The demo model's rules keep the method on the driver or the device
    // and the intent on pictures.
    const struct {
        int32_t method, intent;
        const char* methodOption;
        const char* intentOption;
    } cases[] = {
        {5072, 5092, "Driver", "Photographs"},
        {5073, 5092, "Device", "Photographs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.methodOption);
        method.SetValue(V(c.method));
        intent.SetValue(V(c.intent));
        auto doc = Load("<psf:Feature name=\"psk:PageColorManagement\"><psf:Option name=\"psk:Old\"/></psf:Feature>");
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(colour.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        const std::string xml = Xml(doc.get());
        EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<psf:Option name=\"psk:") + c.methodOption + "\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("<psf:Option name=\"psk:") + c.intentOption + "\"/>"), std::string::npos) << xml;
        // Switches to the other of the two methods, so the value checked next can only come from
        // the ticket. The intent is checked in the written ticket but not on the way back.
        method.SetValue(V(c.method == 5073 ? 5072 : 5073));
        ASSERT_EQ(colour.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(static_cast<int32_t>(method.GetValue().GetValueEnum()), c.method);
    }

    // A private option name means the device's colour management.
    method.SetValue(V(5072));
    auto privateOption = Load("<psf:Feature name=\"psk:PageColorManagement\"><psf:Option name=\"kk:None\"/></psf:Feature>");
    PrintTicketXmlDocument privateTicket(privateOption.get());
    colour.ConvertPrintTicketToDevmode(privateTicket, plat::DevModeView());
    EXPECT_EQ(static_cast<int32_t>(method.GetValue().GetValueEnum()), 5073);

    // Monochrome: nothing is read or written, and old colour features go.
    colorDevice = false;
    method.SetValue(V(5072));
    auto mono = Load("<psf:Feature name=\"psk:PageColorManagement\"><psf:Option name=\"psk:Device\"/></psf:Feature>");
    PrintTicketXmlDocument monoTicket(mono.get());
    colour.ConvertPrintTicketToDevmode(monoTicket, plat::DevModeView());
    EXPECT_EQ(static_cast<int32_t>(method.GetValue().GetValueEnum()), 5072);
    ASSERT_EQ(colour.ConvertDevmodeToPrintTicket(monoTicket, kdm), S_OK);
    EXPECT_EQ(Xml(mono.get()).find("PageColorManagement"), std::string::npos);
}

TEST_F(PageTranslatorTest, ResolutionsTakeTheDeviceNamesAndUnreportedOnesGo) {
    PtPcPageResolution resolution(this);
    // Builds an option without a name, so a resolution can be recognised here only by its X and Y
    // values.
    auto option = [](int x, int y) {
        return "<psf:Option><psf:ScoredProperty name=\"psk:ResolutionX\"><psf:Value xsi:type=\"xsd:integer\">" +
               std::to_string(x) +
               "</psf:Value></psf:ScoredProperty><psf:ScoredProperty name=\"psk:ResolutionY\"><psf:Value "
               "xsi:type=\"xsd:integer\">" +
               std::to_string(y) + "</psf:Value></psf:ScoredProperty></psf:Option>";
    };
    auto caps = Load("<psf:Feature name=\"psk:PageResolution\">" + option(600, 600) + option(1200, 1200) +
                         option(300, 600) + "</psf:Feature>",
                     "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    // The device reports no resolutions yet. The same document is used again below and must still
    // hold its options, so this failing call must not have removed them.
    EXPECT_EQ(resolution.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), E_FAIL)
        << "no device resolutions";
    // Overlaps the document in part. 600 x 600 and 300 x 600 are in both and get the device's
    // names; 1200 x 1200 is missing here and is removed; 300 x 300 is missing from the document
    // and is not added to it.
    resolutions = {{300, 300, CKString(u"Draft")}, {600, 600, CKString(u"Fine")}, {300, 600, CKString(u"Mixed")}};
    ASSERT_EQ(resolution.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    EXPECT_EQ(xml.find(">1200<"), std::string::npos) << xml;
    const size_t fine = xml.find(">Fine<"), mixed = xml.find(">Mixed<");
    EXPECT_TRUE(fine != std::string::npos && fine < mixed && mixed != std::string::npos) << xml;
    EXPECT_EQ(xml.find(">Draft<"), std::string::npos);
    EXPECT_NE(xml.find(">S533<"), std::string::npos) << xml;
}

TEST_F(PageTranslatorTest, ImageableSizeFollowsPaperMarginsAndOrientation) {
    // left, top, right, bottom 1000, 2000, 3000, 4000 on A4 (210000 x 297000).
    const struct {
        bool landscape, reversed;
        PcPageImageableSize::Values expected;
    } cases[] = {
        {false, false, {210000, 297000, 1000, 2000, 206000, 291000}},
        {false, true, {210000, 297000, 3000, 4000, 206000, 291000}},
        {true, false, {297000, 210000, 4000, 1000, 291000, 206000}},
        {true, true, {297000, 210000, 2000, 3000, 291000, 206000}},
    };
    for (const auto& c : cases) {
        const PcPageImageableSize::Values v =
            PcPageImageableSize::ComputeValues(210000, 297000, 1000, 2000, 3000, 4000, c.landscape, c.reversed);
        // Compared as vectors, so a mismatch prints all six numbers together.
        EXPECT_EQ(std::vector<int32_t>({v.imageableWidth, v.imageableHeight, v.originWidth, v.originHeight, v.extentWidth,
                                        v.extentHeight}),
                  std::vector<int32_t>({c.expected.imageableWidth, c.expected.imageableHeight, c.expected.originWidth,
                                        c.expected.originHeight, c.expected.extentWidth, c.expected.extentHeight}))
            << c.landscape << c.reversed;
    }

    papers = {Paper(9, 2100, 2970, 6436, 25001, u"A4")};
    // The same margins as above, in the order left, top, right, bottom, so the full run can be
    // checked against the table.
    margins[0] = 1000;
    margins[1] = 2000;
    margins[2] = 3000;
    margins[3] = 4000;
    PcPageImageableSize imageable(this);
    // The devmode view passed below is empty, so paper and orientation have to come from this
    // ticket.
    auto ticketDoc = Load("<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>" +
                          Orientation("ReverseLandscape"));
    PrintTicketXmlDocument ticket(ticketDoc.get());
    // The property is rewritten with 0x400 but not without it. In that case the call still
    // succeeds and leaves the document as it was.
    for (uint32_t pdl : {0u, 0x400u}) {
        pdlFlags = pdl;
        // The property starts out empty and self-closing, so the text shows whether it was
        // replaced or left alone.
        auto caps = Load("<psf:Property name=\"psk:PageImageableSize\"/>", "PrintCapabilities");
        PrintCapabilitiesXmlDocument capabilities(caps.get());
        ASSERT_EQ(imageable.UpdatePrintCapabilities(capabilities, ticket, plat::DevModeView()), S_OK);
        const std::string xml = Xml(caps.get());
        // These are the numbers of the reversed landscape row above: page 297000 x 210000, origin
        // 2000 and 3000, extent 291000 x 206000. The comparison is on the exact text, so element
        // order counts as well.
        const std::string golden =
            "<psf:Property name=\"psk:PageImageableSize\"><psf:Property name=\"psk:ImageableSizeWidth\"><psf:Value "
            "xsi:type=\"xsd:integer\">297000</psf:Value></psf:Property><psf:Property "
            "name=\"psk:ImageableSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">210000</psf:Value></psf:Property>"
            "<psf:Property name=\"psk:ImageableArea\"><psf:Property name=\"psk:OriginWidth\"><psf:Value "
            "xsi:type=\"xsd:integer\">2000</psf:Value></psf:Property><psf:Property name=\"psk:OriginHeight\"><psf:Value "
            "xsi:type=\"xsd:integer\">3000</psf:Value></psf:Property><psf:Property name=\"psk:ExtentWidth\"><psf:Value "
            "xsi:type=\"xsd:integer\">291000</psf:Value></psf:Property><psf:Property name=\"psk:ExtentHeight\"><psf:Value "
            "xsi:type=\"xsd:integer\">206000</psf:Value></psf:Property></psf:Property></psf:Property>";
        if (pdl) {
            EXPECT_NE(xml.find(golden), std::string::npos) << xml;
            EXPECT_EQ(xml.find("<psf:Property name=\"psk:PageImageableSize\"/>"), std::string::npos);
        } else {
            EXPECT_NE(xml.find("<psf:Property name=\"psk:PageImageableSize\"/>"), std::string::npos) << xml;
        }
    }
}
