/*
 * Checks how the staple translator carries stapling between the data model's finishings list,
 * print tickets and print capabilities. Install chooses a finisher and the finishing values the
 * model offers, and the translator's staple list comes from both. That list decides what
 * capabilities advertise and which ticket options are recognised. The finishings list also holds
 * values that are not staples, such as punching, and a conversion must leave those in place.
 */
#include <gtest/gtest.h>

#include "complugins/ptpcprovider/PtPcJobTranslators.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "modellib/datamodel/ListFeatureRefs.h"

namespace {
using namespace translatortest;

constexpr int32_t kNoFinishing = 6250;  // "3"
constexpr int32_t kTopLeft = 6254;      // "20"
constexpr int32_t kDualLeft = 6258;     // "28"
constexpr int32_t kDualBottom = 6261;   // "31"
constexpr int32_t kCenter = 6262;       // "32": a staple the finisher below lacks
constexpr int32_t kPunch = 6299;        // "5"

// The option is passed with its prefix, so a test can put a valid name into the wrong namespace.
std::string Staple(const char* option) {
    return std::string("<psf:Feature name=\"psk:JobStapleAllDocuments\"><psf:Option name=\"") + option +
           "\"/></psf:Feature>";
}

// Adds an installed finisher to the translator fixture. The fixture itself is what the translator
// gets as its context, so a member changed in a test affects a translator that already exists.
class StapleTest : public TranslatorTest {
protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        // The path to the installed unit, pushed from the outer feature to the inner one; Install
        // addresses the finisher through it.
        unit.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInstallableOptionsActualCol)));
        unit.PushFeature(
            FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInstallableOutputDeliveryUnitActual)));
    }
    // The installed finisher (a unit name of the built-in finisher database)
    // and the finishing values the model offers.
    void Install(const char16_t* finisher, std::vector<ValueId> offered) {
        ICapabilitiesIntegrator& caps = workflow->GetDataModel()->GetCapabilitiesIntegrator();
        const ValueId value(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInstallableOutputDeliveryUnitActual)),
                            CKString(finisher));
        caps.AddOptionsCapability(unit, {value}, true);
        Services().GetOptionFeature(unit).SetValue(value);
        caps.AddOptionsCapability(F(ptpc::kFeatureFinishings), offered, true);
    }
    ListOfValuesRef Finishings() {
        return Services().GetFeatures().GetListOfValues(
            FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureFinishings)));
    }
    // The old items go first, so the list holds exactly the given values in the given order. Order
    // matters, because the tests compare whole lists.
    void SetFinishings(const std::vector<int32_t>& values) {
        ListOfValuesRef list = Finishings();
        list.DeleteAllItems();
        for (int32_t v : values)
            list.CreateOptionFeature().SetValue(V(v), true, false);
    }
    std::vector<int32_t> GetFinishings() {
        ListOfValuesRef list = Finishings();
        std::vector<int32_t> values;
        for (unsigned i = 0; i < list.GetNumItems(); ++i)
            values.push_back(static_cast<int32_t>(list.GetOptionFeature(i).GetValue().GetValueEnum()));
        return values;
    }
    // The document starts with an outdated staple feature, so each call also shows whether the old
    // one is removed before a new one is written.
    std::string Capabilities(PtPcStaple& staple) {
        auto caps = Load(Staple("psk:Old"), "PrintCapabilities");
        PrintCapabilitiesXmlDocument capabilities(caps.get());
        ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
        PrintTicketXmlDocument noTicket(none.get());
        EXPECT_EQ(staple.UpdatePrintCapabilities(capabilities, noTicket, plat::DevModeView()), S_OK);
        return Xml(caps.get());
    }

    FeatureIdWithContext unit;
};
}  // namespace

TEST_F(StapleTest, ListsTheFinishersStaplesThatTheModelOffersInFinisherOrder) {
    // The finisher staples 20-23, 28-31 and 2000; the model offers a
    // subset, out of order, and a centre staple the finisher lacks.
    Install(u"c-class-finisher-advanced", {V(kNoFinishing), V(kDualBottom), V(kCenter), V(kTopLeft), V(kDualLeft)});
    PtPcStaple staple(this);
    const std::vector<PtPcOptionEntry>& list = staple.GetStapleList();
    // The model offers 31, 32, 20 and 28 after the placeholder; the result is 20, 28, 31, the
    // finisher's order. 32 is missing because the finisher lacks it, and "None" closes the list
    // with the unspecified value.
    const struct {
        int32_t value;
        const char16_t* option;
    } expected[] = {{kTopLeft, u"StapleTopLeft"},
                    {kDualLeft, u"StapleDualLeft"},
                    {kDualBottom, u"StapleDualBottom"},
                    {ptpc::kValueUnspecified, u"None"}};
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].value, expected[i].value) << i;
        // Names are held without a prefix; for public options the XML below shows them with psk:
        // in front.
        EXPECT_EQ(list[i].optionName, expected[i].option) << i;
        EXPECT_TRUE(list[i].isPublic) << i;
    }
    EXPECT_EQ(list[0].displayName, u"V6254");
    EXPECT_EQ(list[3].displayName, u"S2240");

    const std::string xml = Capabilities(staple);
    EXPECT_EQ(xml.find("psk:Old"), std::string::npos);
    const size_t top = xml.find("<psf:Option name=\"psk:StapleTopLeft\"");
    const size_t dual = xml.find("<psf:Option name=\"psk:StapleDualLeft\"");
    const size_t none = xml.find("<psf:Option name=\"psk:None\"");
    ASSERT_NE(top, std::string::npos) << xml;
    // Comparing text positions proves that the options are written in list order, with "None"
    // last.
    EXPECT_TRUE(top < dual && dual < none) << xml;

    // The PocketTransit driver gets the old feature removed and nothing else.
    pocketTransit = true;
    EXPECT_EQ(Capabilities(staple).find("JobStapleAllDocuments"), std::string::npos);
}

TEST_F(StapleTest, FinisherWithoutStaplesOffersNothing) {
    Install(u"offset-catch-tray", {V(kNoFinishing), V(kTopLeft)});
    PtPcStaple staple(this);
    // The model still offers a staple, but without one in the finisher the list is empty and does
    // not even hold "None".
    EXPECT_TRUE(staple.GetStapleList().empty());
    EXPECT_EQ(Capabilities(staple).find("JobStapleAllDocuments"), std::string::npos);
    // A ticket's staple is dropped and none written.
    SetFinishings({kTopLeft});
    auto doc = Load(Staple("psk:StapleTopLeft"));
    PrintTicketXmlDocument ticket(doc.get());
    // Model and ticket both name the top left staple here, and the feature must still vanish from
    // the ticket.
    EXPECT_EQ(staple.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    EXPECT_EQ(Xml(doc.get()).find("JobStapleAllDocuments"), std::string::npos);
}

TEST_F(StapleTest, TicketReplacesOnlyTheStapleValuesOfTheFinishingsList) {
    Install(u"c-class-finisher-advanced", {V(kNoFinishing), V(kTopLeft), V(kDualLeft), V(kPunch)});
    PtPcStaple staple(this);
    // In the first row 6250 and 6254 go, 6299 stays and 6258 is added at the end, giving {6299,
    // 6258}. A staple that is already listed keeps its position instead. The list must never end
    // up empty, which is why {6254} with "None" becomes the unspecified value.
    const struct {
        const char* option;
        std::vector<int32_t> before;
        std::vector<int32_t> after;
    } cases[] = {
        // A staple removes other staples and every placeholder, keeps punch.
        {"psk:StapleDualLeft", {kNoFinishing, kTopLeft, kPunch, kNoFinishing}, {kPunch, kDualLeft}},
        // Already there: stays where it is, no second item.
        {"psk:StapleDualLeft", {kDualLeft, kNoFinishing, kPunch}, {kDualLeft, kPunch}},
        // "None" keeps the first placeholder only.
        {"psk:None", {kTopLeft, kNoFinishing, kPunch, kNoFinishing}, {kNoFinishing, kPunch}},
        // An emptied list gets "unspecified".
        {"psk:None", {kTopLeft}, {ptpc::kValueUnspecified}},
        // An unknown option, or the right name in the wrong namespace, is "None".
        {"kk:Nope", {kDualLeft, kPunch}, {kPunch}},
        {"kk:StapleDualLeft", {kTopLeft, kNoFinishing}, {kNoFinishing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        SetFinishings(c.before);
        auto doc = Load(Staple(c.option));
        PrintTicketXmlDocument ticket(doc.get());
        // The result goes into the data model, not into a devmode, so an empty view is enough.
        EXPECT_EQ(staple.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(GetFinishings(), c.after);
    }

    // Without the feature in the ticket, or for the PocketTransit driver,
    // the list is left alone.
    SetFinishings({kTopLeft, kNoFinishing});
    auto empty = Load("");
    PrintTicketXmlDocument emptyTicket(empty.get());
    EXPECT_EQ(staple.ConvertPrintTicketToDevmode(emptyTicket, plat::DevModeView()), S_OK);
    // Set after the translator was built, so the driver kind has to be read at each call. Had the
    // ticket below been applied, the list would have become {kDualLeft}.
    pocketTransit = true;
    auto doc = Load(Staple("psk:StapleDualLeft"));
    PrintTicketXmlDocument ticket(doc.get());
    EXPECT_EQ(staple.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    EXPECT_EQ(GetFinishings(), (std::vector<int32_t>{kTopLeft, kNoFinishing}));
}

TEST_F(StapleTest, ModelStapleIsWrittenAndRoundTrips) {
    Install(u"c-class-finisher-advanced", {V(kNoFinishing), V(kTopLeft), V(kDualLeft), V(kPunch)});
    PtPcStaple staple(this);
    const struct {
        std::vector<int32_t> finishings;
        const char* option;
    } cases[] = {
        {{kPunch, kDualLeft}, "psk:StapleDualLeft"},
        {{kTopLeft}, "psk:StapleTopLeft"},
        {{kNoFinishing, kPunch}, "psk:None"},
        {{kCenter}, "psk:None"},  // a staple the list does not hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        SetFinishings(c.finishings);
        // StapleTopRight appears in none of the cases, so finding it afterwards would mean that
        // the old feature was left in the ticket.
        auto doc = Load(Staple("psk:StapleTopRight"));
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(staple.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        const std::string xml = Xml(doc.get());
        EXPECT_EQ(xml.find("StapleTopRight"), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("<psf:Option name=\"") + c.option + "\"/>"), std::string::npos) << xml;
        // Back into the model: the same staple, other values kept.
        const std::vector<int32_t> before = GetFinishings();
        ASSERT_EQ(staple.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        // The list is not compared for "None": kCenter is written as "None", so the ticket no
        // longer says which staple was there.
        if (std::string(c.option) != "psk:None") {
            EXPECT_EQ(GetFinishings(), before);
        }
    }
}
