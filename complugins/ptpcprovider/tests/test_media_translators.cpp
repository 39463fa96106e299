/*
 * Checks how paper sizes and media types travel between print tickets, the devmode or data model,
 * and the print capabilities document. The test fixture plays the device: translators are built on
 * it, and tests fill members such as papers, mediaTypes and pdlFlags before a call. Small helpers
 * compose XML fragments, Load parses them, a translator converts them, and the result is read back
 * from the model or searched as text. Ticket extents are in micrometres while paper records use
 * tenths of a millimetre, so 210000 in a ticket stands for 2100 in a record.
 */
#include <gtest/gtest.h>

#include "complugins/ptpcprovider/PtPcPageTranslators.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "toolbox/persist/MRUReaderWriter.h"

namespace {
using namespace translatortest;

// Features are pushed outermost first, so the last number is the feature itself and those before
// it are its context. Another order would name a different feature.
FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

// An empty option leaves out the name attribute altogether, which is how the tests get an unnamed
// option. Otherwise the caller supplies the prefix too, as in psk:ISOA4 or kk:Other.
std::string MediaSize(const std::string& option, const std::string& properties) {
    return "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option" + (option.empty() ? "" : " name=\"" + option + "\"") +
           ">" + properties + "</psf:Option></psf:Feature>";
}

// Adds the psk prefix itself, so the name is passed bare. The value goes in unconverted, so
// callers give micrometres.
std::string Scored(const char* name, int32_t value) {
    return std::string("<psf:ScoredProperty name=\"psk:") + name + "\"><psf:Value xsi:type=\"xsd:integer\">" +
           std::to_string(value) + "</psf:Value></psf:ScoredProperty>";
}

class MediaSizeTest : public TranslatorTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the paper list is filled. The last number of each
        // record is its page size type, and the five papers cover four of them: 25001 for the two
        // standard sizes, 25008, 25006 and 25007. The tests tell by that type which papers may be
        // matched, offered or used as the custom record.
        TranslatorTest::SetUp();
        papers = {Paper(1, 2159, 2794, 6430, 25001, u"Letter"), Paper(9, 2100, 2970, 6436, 25001, u"A4"),
                  Paper(300, 1000, 1500, 7001, 25008, u"Device only"), Paper(256, 0, 0, 0, 25006, u"Custom"),
                  Paper(400, 900, 900, 7002, 25007, u"Transient")};
    }
    // Builds a new translator for each ticket, so nothing carries over between cases. The record
    // comes back whatever the outcome, so a caller that must tell a match from a failure has to
    // pass answered.
    FormsInfoRec FromTicket(const std::string& body, bool* answered = nullptr) {
        PtPcPageMediaSize size(this);
        auto doc = Load(body);
        PrintTicketXmlDocument ticket(doc.get());
        FormsInfoRec out;
        const bool result = size.GetFormFromPrintTicket(ticket, size.PaperList(plat::DevModeView()), out);
        if (answered)
            *answered = result;
        return out;
    }
};

}  // namespace

TEST_F(MediaSizeTest, TicketPaperResolvesByNameThenSizeThenAsCustom) {
    // Expected sizes are ticket extents divided by 100 and rounded to the nearest: 123440 gives
    // 1234 and 200060 gives 2001. The near match is 0.4 mm off A4 on both sides (210400 against
    // 210000, 296600 against 297000). The 1000 x 1500 case has the extents of paper 300, yet must
    // come back as number 256. The last case has Letter's width but a length of 3000, so no listed
    // paper fits.
    const struct {
        std::string ticket;
        uint16_t number;
        int32_t width, length;
        int32_t type;
    } cases[] = {
        // By name first, even when the size is another paper's.
        {MediaSize("psk:ISOA4", Scored("MediaSizeWidth", 210000) + Scored("MediaSizeHeight", 297000)), 9, 2100, 2970, 25001},
        {MediaSize("psk:ISOA4", Scored("MediaSizeWidth", 215900) + Scored("MediaSizeHeight", 279400)), 9, 2100, 2970, 25001},
        // An unknown name: by size, within half a millimetre.
        {MediaSize("kk:Other", Scored("MediaSizeWidth", 210400) + Scored("MediaSizeHeight", 296600)), 9, 2100, 2970, 25001},
        // Never a device-capabilities paper by size: a custom record instead.
        {MediaSize("kk:Other", Scored("MediaSizeWidth", 100000) + Scored("MediaSizeHeight", 150000)), 256, 1000, 1500, 25007},
        // An unnamed option with PostScript extents is the PostScript custom size.
        {MediaSize("", Scored("PSWidth", 123440) + Scored("PSHeight", 200060)), 256, 1234, 2001, 25007},
        // The custom size through parameter references.
        {MediaSize("psk:CustomMediaSize",
                   "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeWidth\"/></psf:ScoredProperty>"
                   "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeHeight\"/></psf:ScoredProperty>") +
             "<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">215900</psf:Value></psf:ParameterInit>"
             "<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">300000</psf:Value></psf:ParameterInit>",
         256, 2159, 3000, 25007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticket);
        bool answered = false;
        const FormsInfoRec paper = FromTicket(c.ticket, &answered);
        EXPECT_TRUE(answered);
        EXPECT_EQ(paper.paperNumber, c.number);
        EXPECT_EQ(paper.width, c.width);
        EXPECT_EQ(paper.length, c.length);
        EXPECT_EQ(paper.pageSizeType, c.type);
    }
    // No paper in the ticket, or a custom size without extents: the default.
    for (const std::string& ticket : {std::string(), MediaSize("psk:CustomMediaSize", "")}) {
        // Starts as true, so the false expected below has to come from the call itself.
        bool answered = true;
        FromTicket(ticket, &answered);
        EXPECT_FALSE(answered) << ticket;
    }
}

// Here the outcome is read from the data model, not from a returned record. The two options added
// are the values that the Letter and A4 records carry, 6430 and 6436, so those papers can be set
// as named sizes.
TEST_F(MediaSizeTest, TicketSetsTheNamedOptionOrTheCustomDimensions) {
    // The demo model offers only a custom size: give it Letter and A4. The
    // model's size handler answers a set size by its extents.
    workflow->GetDataModel()->GetCapabilitiesIntegrator().AddOptionsCapability(Path({478, 210, 168}),
                                                                               {V(6430), V(6436)}, false);
    PtPcPageMediaSize size(this);
    // Reads the width and length features afresh at each call, in tenths of a millimetre, so they
    // compare directly with the paper records.
    auto extents = [&]() {
        Dimension x, y;
        Services().GetDimensionFeature(Path({478, 210, 164, 172})).GetValue(x);
        Services().GetDimensionFeature(Path({478, 210, 164, 173})).GetValue(y);
        return std::make_pair(x.GetValue(Dimension::UNITS_10THS_OF_MMS).GetLongValue(0.499999),
                              y.GetValue(Dimension::UNITS_10THS_OF_MMS).GetLongValue(0.499999));
    };
    // The cases share one model and their order matters. Each of the first three moves the extents
    // away from what the previous one left, and the empty ticket at the end must still find the
    // 2159 x 2794 set by the Letter case. An empty ticket also counts as success, not as an error.
    const struct {
        std::string ticket;
        int32_t width, length;
    } cases[] = {
        {MediaSize("psk:ISOA4", Scored("MediaSizeWidth", 210000) + Scored("MediaSizeHeight", 297000)), 2100, 2970},
        {MediaSize("psk:CustomMediaSize", Scored("MediaSizeWidth", 100000) + Scored("MediaSizeHeight", 150000)), 1000, 1500},
        {MediaSize("psk:NorthAmericaLetter", Scored("MediaSizeWidth", 215900) + Scored("MediaSizeHeight", 279400)), 2159, 2794},
        // Without a paper nothing changes.
        {"", 2159, 2794},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticket);
        auto doc = Load(c.ticket);
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(size.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(extents(), std::make_pair(c.width, c.length));
    }
}

TEST_F(MediaSizeTest, DevmodePaperRoundTripsThroughTheTicket) {
    PtPcPageMediaSize size(this);
    // The buffer has to be initialised before the view and the KDevmode are laid over it. The loop
    // writes through view and converts from dm, so the cases depend on both seeing the same bytes.
    plat::DevModeView::InitializeFullSize(devmodeBytes.data(), 0);
    plat::DevModeView view(devmodeBytes.data(), devmodeBytes.size());
    KDevmode dm(devmodeBytes.data(), devmodeBytes.size(), false);
    // The back column is the paper number expected when the written ticket is read again. In the
    // second case the paper field says 9, but its flag is not set, so the extents 2159 x 2794 win
    // and give paper 1. In the third, 1111 x 2222 fits no paper, so the ticket refers to
    // parameters and carries the width as 111100.
    const struct {
        uint32_t fields;
        uint16_t paper;
        int16_t width, length;
        const char* written;
        uint16_t back;
    } cases[] = {
        {DM_PAPERSIZE, 9, 0, 0, "<psf:Option name=\"psk:ISOA4\"><psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">210000</psf:Value>", 9},
        // Without DM_PAPERSIZE only the extents count.
        {0, 9, 2159, 2794, "<psf:Option name=\"psk:NorthAmericaLetter\">", 1},
        // No paper of those extents: the custom record with them.
        {0, 1, 1111, 2222,
         "<psf:Option name=\"psk:CustomMediaSize\"><psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:ParameterRef "
         "name=\"psk:PageMediaSizeMediaSizeWidth\"/></psf:ScoredProperty><psf:ScoredProperty name=\"psk:MediaSizeHeight\">"
         "<psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeHeight\"/></psf:ScoredProperty></psf:Option></psf:Feature>"
         "<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">111100</psf:Value>",
         256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        view.SetFields(c.fields);
        view.SetWord(plat::DevModeLayout::kPaperSize, c.paper);
        view.SetWord(plat::DevModeLayout::kPaperWidth, static_cast<uint16_t>(c.width));
        view.SetWord(plat::DevModeLayout::kPaperLength, static_cast<uint16_t>(c.length));
        // The ticket starts with an outdated option and an outdated width parameter of 1. Both
        // must go, even when the new paper needs no parameters; a leftover value would sit beside
        // a size it does not belong to.
        auto doc = Load(MediaSize("psk:Old", "") +
                        "<psf:ParameterInit name=\"psk:PageMediaSizeMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:ParameterInit>");
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(size.ConvertDevmodeToPrintTicket(ticket, dm), S_OK);
        const std::string xml = Xml(doc.get());
        EXPECT_NE(xml.find(c.written), std::string::npos) << xml;
        EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
        EXPECT_EQ(xml.find(">1</psf:Value>"), std::string::npos) << "the old parameter init stays: " << xml;

        FormsInfoRec back;
        // Reads the ticket just written with the same translator, which closes the round trip.
        ASSERT_TRUE(size.GetFormFromPrintTicket(ticket, size.PaperList(view), back));
        EXPECT_EQ(back.paperNumber, c.back);
        if (c.back == 256) {
            EXPECT_EQ(back.width, c.width);
            EXPECT_EQ(back.length, c.length);
        }
    }

    // Several custom records: the last one takes the devmode's extents.
    papers.push_back(Paper(256, 0, 0, 0, 25006, u"Second custom"));
    view.SetFields(0);
    FormsInfoRec out;
    size.GetFormFromDevmode(view, size.PaperList(view), out);
    EXPECT_EQ(out.GetName(), u"Second custom");
    EXPECT_EQ(out.width, 1111);
}

TEST_F(MediaSizeTest, CapabilitiesListPapersAndTheCustomParameters) {
    // Each value packs two extents in tenths of a millimetre, the width in the low word. The 3300
    // in the second entry comes back below as a maximum width of 330000 micrometres.
    deviceCapabilities = {{4, (1270 << 16) | 760}, {5, (4830 << 16) | 3300}};
    // The flag decides which custom size is offered: two parameters without it, five with 0x200.
    // The width definition is named separately because its maximum is checked as well.
    const struct {
        uint32_t pdl;
        std::vector<const char*> references;
        const char* widthDefinition;
    } cases[] = {
        {0, {"PageMediaSizeMediaSizeWidth", "PageMediaSizeMediaSizeHeight"}, "PageMediaSizeMediaSizeWidth"},
        {0x200,
         {"PageMediaSizePSWidth", "PageMediaSizePSHeight", "PageMediaSizePSWidthOffset", "PageMediaSizePSHeightOffset",
          "PageMediaSizePSOrientation"},
         "PageMediaSizePSWidth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdl);
        pdlFlags = c.pdl;
        PtPcPageMediaSize size(this);
        // The document already holds an old feature and an empty parameter definition. Both must
        // be removed in either case, including the one that writes no PostScript parameters.
        auto caps = Load(MediaSize("psk:Old", "") + "<psf:ParameterDef name=\"psk:PageMediaSizePSWidth\"/>",
                         "PrintCapabilities");
        PrintCapabilitiesXmlDocument capabilities(caps.get());
        ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
        PrintTicketXmlDocument noTicket(none.get());
        ASSERT_EQ(size.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
        const std::string xml = Xml(caps.get());
        EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
        EXPECT_NE(xml.find("<psf:Option name=\"psk:NorthAmericaLetter\""), std::string::npos) << xml;
        // The device-only paper is named privately; the transient one is not offered.
        EXPECT_NE(xml.find("Device only"), std::string::npos);
        EXPECT_EQ(xml.find("Transient"), std::string::npos);
        // The two names cannot be confused in the search, because the psk: prefix stands directly
        // before each.
        size_t at = xml.find(c.pdl ? "psk:PSCustomMediaSize" : "psk:CustomMediaSize");
        ASSERT_NE(at, std::string::npos) << xml;
        for (const char* reference : c.references) {
            // Each search starts where the last one matched, so the references must follow the
            // custom option in the listed order. Once one is missing, the position is npos and the
            // later ones fail too.
            at = xml.find(std::string("<psf:ParameterRef name=\"psk:") + reference + "\"/>", at);
            EXPECT_NE(at, std::string::npos) << reference;
        }
        EXPECT_EQ(std::count(xml.begin(), xml.end(), '<') > 0, true);
        // The self-closing form tells the old definition from a new one of the same name, which
        // has content.
        EXPECT_EQ(xml.find("<psf:ParameterDef name=\"psk:PageMediaSizePSWidth\"/>"), std::string::npos);
        const size_t def = xml.find(std::string("<psf:ParameterDef name=\"psk:") + c.widthDefinition + "\">");
        ASSERT_NE(def, std::string::npos) << xml;
        EXPECT_NE(xml.find("<psf:Property name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">330000</psf:Value>", def),
                  std::string::npos);
    }
}

namespace {
class MediaTypeTest : public TranslatorTest {
protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        // Three device types pair a media number with a display name, and one custom name is
        // stored as recently used for feature 175. The store is opened with the display string of
        // feature 255 and the queue; a test that wants to clear it must open it the same way.
        mediaTypes = {{1, CKString(u"Plain paper")}, {6825, CKString(u"Photo")}, {6834, CKString(u"Preprinted")}};
        MRUReaderWriter recent;
        recent.Initialize(Services().GetOptionFeature(F(255)).GetValue().GetDisplayString(), queue);
        recent.SetMostRecentlyUsedStrings(175, {CKString(u"Glossy Blue")});
    }
    // The effective type has its own path under 477. It is a different feature from the media type
    // at 210, 175, and one test sets the two to different values.
    OptionFeatureRef Effective() { return Services().GetOptionFeature(Path({477, 210, 175})); }
};

std::string MediaType(const std::string& option) {
    return "<psf:Feature name=\"psk:PageMediaType\"><psf:Option name=\"" + option + "\"/></psf:Feature>";
}
}  // namespace

TEST_F(MediaTypeTest, ListHoldsDeviceTypesThenRecentCustomTypes) {
    PtPcPageMediaType type(this);
    const std::vector<MediaTypeDataEntry> list = type.BuildMediaTypeList();
    // Three device types plus the one recent name. Device types keep their order and the recent
    // one comes last.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].value, 6800) << "media number 1 is stationery";
    EXPECT_TRUE(list[0].optionName == u"Plain" && list[0].isPublic);
    EXPECT_EQ(list[0].displayName, u"Plain paper");
    EXPECT_TRUE(list[1].optionName == u"Photographic" && list[1].isPublic);
    EXPECT_FALSE(list[2].isPublic);
    EXPECT_EQ(list[3].value, 11035);
    // The same text gives the same name everywhere: CRC-32 of its UTF-16 bytes.
    EXPECT_EQ(list[3].optionName, u"CustomType_751034772");

    auto caps = Load(MediaType("psk:Old"), "PrintCapabilities");
    PrintCapabilitiesXmlDocument capabilities(caps.get());
    ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
    PrintTicketXmlDocument noTicket(none.get());
    ASSERT_EQ(type.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
    const std::string xml = Xml(caps.get());
    EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
    const size_t plain = xml.find("<psf:Option name=\"psk:Plain\"");
    const size_t custom = xml.find("<psf:Option name=\"kk:CustomType_751034772\"");
    ASSERT_NE(plain, std::string::npos) << xml;
    EXPECT_LT(plain, custom);
    EXPECT_NE(xml.find("<psf:ScoredProperty name=\"psk:FrontCoating\"><psf:Value xsi:type=\"xsd:QName\">psk:None</psf:Value>",
                       plain),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<psf:ScoredProperty name=\"psk:PrePrinted\"><psf:Value xsi:type=\"xsd:QName\">psk:True</psf:Value>"),
              std::string::npos);

    // No device types and no recent ones: a failure.
    mediaTypes.clear();
    MRUReaderWriter recent;
    recent.Initialize(Services().GetOptionFeature(F(255)).GetValue().GetDisplayString(), queue);
    recent.ClearMostRecentlyUsedValues(175);
    EXPECT_EQ(type.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), E_FAIL);
    KDevmode dm;
    EXPECT_EQ(type.ConvertDevmodeToPrintTicket(noTicket, dm), E_FAIL);
}

TEST_F(MediaTypeTest, TicketTypeSetsTheEffectiveTypeAndItsCompanions) {
    PtPcPageMediaType type(this);
    OptionFeatureRef effective = Effective();
    // The companion feature is not taken for granted in the model, so its value is checked below
    // only when it is supported.
    const bool prePrinted = Services().IsFeatureSupported(Path({210, 184}), true);
    // A name counts only together with its prefix: kk:Photographic does not match the public
    // Photographic and falls back to the first type, 6800. The private name of 6834 is taken from
    // the value itself, so it follows the model's naming.
    const struct {
        std::string option;
        int32_t expected;
    } cases[] = {
        {"psk:Photographic", 6825},
        {"kk:" + ValueId(V(6834)).GetValueName().ToUtf8(), 6834},
        // A type this printer does not list: its first type.
        {"psk:Nope", 6800},
        {"kk:Photographic", 6800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Presets a type other than the expected one, so a conversion that does nothing fails the
        // case.
        effective.SetValue(V(c.expected == 6825 ? 6800 : 6825));
        auto doc = Load(MediaType(c.option));
        PrintTicketXmlDocument ticket(doc.get());
        EXPECT_EQ(type.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(static_cast<int32_t>(effective.GetValue().GetValueEnum()), c.expected);
        if (c.expected == 6834 && prePrinted) {
            EXPECT_EQ(static_cast<int32_t>(Services().GetOptionFeature(Path({210, 184})).GetValue().GetValueEnum()), 6890);
        }
    }

    // The model's current type: nothing changes, not even the companions.
    OptionFeatureRef mediaType = Services().GetOptionFeature(Path({210, 175}));
    // The ticket asks for 6825, which the effective type already is, while the plain media type is
    // put at 6800. Any write to the companions would show up as a change there.
    effective.SetValue(V(6825));
    mediaType.SetValue(V(6800));
    auto same = Load(MediaType("psk:Photographic"));
    PrintTicketXmlDocument sameTicket(same.get());
    type.ConvertPrintTicketToDevmode(sameTicket, plat::DevModeView());
    EXPECT_EQ(static_cast<int32_t>(mediaType.GetValue().GetValueEnum()), 6800);
}

// The type is taken from the model, so a default KDevmode is enough here. The effective type is
// changed between writing and reading; otherwise the last check would pass without the ticket
// being read.
TEST_F(MediaTypeTest, ModelTypeIsWrittenAndRoundTrips) {
    PtPcPageMediaType type(this);
    OptionFeatureRef effective = Effective();
    KDevmode dm;
    for (int32_t value : {6800, 6825, 6834}) {
        SCOPED_TRACE(value);
        effective.SetValue(V(value));
        auto doc = Load(MediaType("psk:Old"));
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(type.ConvertDevmodeToPrintTicket(ticket, dm), S_OK);
        EXPECT_EQ(Xml(doc.get()).find("psk:Old"), std::string::npos);
        effective.SetValue(V(value == 6800 ? 6825 : 6800));
        type.ConvertPrintTicketToDevmode(ticket, plat::DevModeView());
        EXPECT_EQ(static_cast<int32_t>(effective.GetValue().GetValueEnum()), value);
    }
}
