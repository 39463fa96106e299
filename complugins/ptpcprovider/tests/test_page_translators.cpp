#include <gtest/gtest.h>

#include "complugins/ptpcprovider/PtPcPageTranslators.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "modellib/datamodel/CapabilityViews.h"

namespace {
using namespace translatortest;
using PageTranslatorTest = TranslatorTest;

std::string Orientation(const char* option) {
    return std::string("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:") + option +
           "\"/></psf:Feature>";
}
}  // namespace

TEST_F(PageTranslatorTest, OrientationReachesTheModelOnlyOnPostScriptUiXpsDrivers) {
    PtPcPageOrientation orientation(this);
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
    for (uint64_t caps : {uint64_t(0), ptpc::kBaseDriverXpsWithPostScriptUi}) {
        baseDriverCapabilities = caps;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.ticket + " caps " + std::to_string(caps));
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
    PrintTicketXmlDocument ticket(doc.get());
    EXPECT_EQ(orientation.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    const std::string xml = Xml(doc.get());
    EXPECT_NE(xml.find("psk:Landscape"), std::string::npos);
    EXPECT_EQ(xml.find("psk:Portrait"), std::string::npos);
    EXPECT_EQ(orientation.ConvertDevmodeToPrintTicket(ticket, kdm), S_FALSE);
}

TEST_F(PageTranslatorTest, OutputQualityReplacesResolutionAndRoundTrips) {
    // The demo model has no quality levels: give it three, one of them
    // without a public keyword.
    workflow->GetDataModel()->GetCapabilitiesIntegrator().AddOptionsCapability(
        F(ptpc::kFeaturePrintQualityLevel), {V(5473), V(5471), V(5474)}, false);
    PtPcPageOutputQuality quality(this);
    const std::vector<PtPcPageOutputQuality::Entry>& list = quality.GetOutputQualityList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].optionName == u"Draft" && list[0].isPublic);
    EXPECT_TRUE(list[1].optionName == u"Normal" && list[1].isPublic);
    EXPECT_FALSE(list[2].isPublic);
    EXPECT_EQ(list[2].optionName, ValueId(V(5474)).GetValueName());
    EXPECT_EQ(list[2].displayName, u"V5474");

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
        level.SetValue(V(entry.value));
        auto doc = Load("<psf:Feature name=\"psk:PageResolution\"><psf:Option/></psf:Feature>");
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(quality.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        EXPECT_EQ(Xml(doc.get()).find("PageResolution"), std::string::npos);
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
    EXPECT_EQ(level.GetValue().GetValueEnum(), level.GetDefaultValue().GetValueEnum());
}

TEST_F(PageTranslatorTest, WithoutQualityLevelsResolutionGoesUnlessRequired) {
    PtPcPageOutputQuality quality(this);
    ASSERT_TRUE(quality.GetOutputQualityList().empty());
    const bool required =
        Services().IsFeatureSupported(F(ptpc::kFeaturePrinterResolutionOption), true) &&
        Services().GetOptionFeature(F(ptpc::kFeaturePrinterResolutionOption)).GetCapabilities()->IsRequired();
    auto caps = Load("<psf:Feature name=\"psk:PageResolution\"><psf:Option/></psf:Feature>", "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    ASSERT_EQ(quality.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    EXPECT_EQ(xml.find("PageResolution") != std::string::npos, required);
    EXPECT_EQ(xml.find("PageOutputQuality"), std::string::npos);
}
