/*
 * Checks the job-level translators in both directions between print ticket and data model, and
 * their validation and capabilities output. Most tests follow one pattern: set a model value, load
 * a small ticket, run one translator, then look at the model or at the document's text. Before a
 * ticket is read, the model is usually given a value different from the expected one, so that a
 * translator that does nothing cannot pass. Feature values appear as bare data-model numbers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "complugins/ptpcprovider/PtPcJobTranslators.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "modellib/datamodel/CapabilityViews.h"

namespace {
using namespace translatortest;
using JobTranslatorTest = TranslatorTest;
}  // namespace

TEST_F(JobTranslatorTest, DuplexTicketOptionsSetTheDataModel) {
    PtPcJobDuplexAllDocumentsContiguously duplex(this);
    // The third case shows that printer-default has a model value of its own, 5001. The last two
    // both expect 5422, the value set before each run: an unknown option leaves the model alone
    // just as a missing feature does.
    const struct {
        const char* feature;
        int32_t expected;
    } cases[] = {
        {"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:OneSided\"/></psf:Feature>",
         5420},
        {"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:TwoSidedLongEdge\"/>"
         "</psf:Feature>",
         5421},
        {"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"kk:printer-default\"/>"
         "</psf:Feature>",
         5001},
        {"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:Bogus\"/></psf:Feature>",
         5422},
        {"", 5422},  // no duplex feature: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feature);
        // Set anew for each case, or the result of the case before would pass for an unchanged
        // value. No ticket in the table asks for the short edge, so 5422 can only mean that
        // nothing was written.
        Services().GetOptionFeature(F(ptpc::kFeatureSides)).SetValue(V(5422));
        auto doc = Load(c.feature);
        PrintTicketXmlDocument ticket(doc.get());
        // The translator answers S_OK even for the unknown option, so the model's value is what
        // tells the cases apart.
        EXPECT_EQ(duplex.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(Option(ptpc::kFeatureSides), c.expected);
    }
}

// Each translated value survives devmode -> ticket -> devmode.
TEST_F(JobTranslatorTest, DuplexAndPagesPerSheetRoundTrip) {
    PtPcJobDuplexAllDocumentsContiguously duplex(this);
    PtPcJobNUpAllDocumentsContiguously nup(this);
    // Each row names the value to carry over, another value to overwrite it with before reading
    // back, and a piece of text the ticket must contain. For example, 7243 is written as 6 pages
    // per sheet, the model is moved to 7240, and reading must bring back 7243.
    const struct {
        int32_t feature;
        int32_t value;
        int32_t other;
        PtPcFeature* translator;
        const char* written;
    } cases[] = {
        {ptpc::kFeatureSides, 5420, 5422, &duplex, "<psf:Option name=\"psk:OneSided\"/>"},
        {ptpc::kFeatureSides, 5421, 5420, &duplex, "<psf:Option name=\"psk:TwoSidedLongEdge\"/>"},
        {ptpc::kFeatureSides, 5422, 5420, &duplex, "<psf:Option name=\"psk:TwoSidedShortEdge\"/>"},
        {ptpc::kFeaturePageLayout, 7240, 7245, &nup, ">1</psf:Value>"},
        {ptpc::kFeaturePageLayout, 7241, 7240, &nup, ">2</psf:Value>"},
        {ptpc::kFeaturePageLayout, 7242, 7240, &nup, ">4</psf:Value>"},
        {ptpc::kFeaturePageLayout, 7243, 7240, &nup, ">6</psf:Value>"},
        {ptpc::kFeaturePageLayout, 7244, 7240, &nup, ">9</psf:Value>"},
        {ptpc::kFeaturePageLayout, 7245, 7240, &nup, ">16</psf:Value>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        OptionFeatureRef feature = Services().GetOptionFeature(F(c.feature));
        feature.SetValue(V(c.value));
        auto doc = Load("");
        PrintTicketXmlDocument ticket(doc.get());
        ASSERT_EQ(c.translator->ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        ASSERT_EQ(c.translator->ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);  // replaces, never doubles
        const std::string xml = Xml(doc.get());
        EXPECT_NE(xml.find(c.written), std::string::npos) << xml;
        // First and last match at the same place means a single feature element. Both searches
        // would also agree on finding none, which the check above rules out.
        EXPECT_EQ(xml.find("<psf:Feature"), xml.rfind("<psf:Feature")) << xml;
        // Without this change the model would still hold the expected value, and the reading step
        // would prove nothing.
        feature.SetValue(V(c.other));
        ASSERT_EQ(c.translator->ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
        EXPECT_EQ(Option(c.feature), c.value);
    }
}

// The ticket asks for 3 pages per sheet, which no layout value stands for. Starting from 7242 (4
// pages), a specified layout falls back to 7240 (1 page), while an unspecified one must stay
// unspecified.
TEST_F(JobTranslatorTest, PagesPerSheetOutsideTheListIsOneUpOnlyWhenSpecified) {
    PtPcJobNUpAllDocumentsContiguously nup(this);
    auto doc = Load("<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option>"
                    "<psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">3</psf:Value>"
                    "</psf:ScoredProperty></psf:Option></psf:Feature>");
    PrintTicketXmlDocument ticket(doc.get());
    OptionFeatureRef layout = Services().GetOptionFeature(F(ptpc::kFeaturePageLayout));
    layout.SetValue(V(7242));
    ASSERT_EQ(nup.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    EXPECT_EQ(Option(ptpc::kFeaturePageLayout), 7240);
    // The second argument false stores the value but marks the layout as not specified, which is
    // the state checked at the end.
    layout.SetValue(V(7242), false);
    ASSERT_EQ(nup.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    EXPECT_FALSE(layout.IsSpecified());
}

TEST_F(JobTranslatorTest, PassCodeTravelsAsTheFirstParameter) {
    PtPcJobSimpleSecurePrint secure(this);
    StringFeatureRef code = Services().GetStringFeature(F(ptpc::kFeaturePassCode));
    // The pass code is in the model from the start, so the first block shows that the missing job
    // type alone holds it back.
    code.SetValue(u"1234");
    {
        // Without the secure-print job type nothing is written.
        auto plain = Load("");
        PrintTicketXmlDocument ticket(plain.get());
        ASSERT_EQ(secure.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        EXPECT_EQ(Xml(plain.get()).find("JobSimpleSecurePrint"), std::string::npos);
    }
    // The same translator object is used on both sides of this call, so it has to ask the model
    // for its capabilities each time and not remember an earlier answer.
    AllowSecurePrint();
    // The ticket already has a parameter with another value, placed after a feature. The
    // translator therefore has to replace the old one and also move ahead of the feature.
    auto doc = Load("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>"
                    "<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value xsi:type=\"xsd:string\">OQA=</psf:Value>"
                    "</psf:ParameterInit>");
    PrintTicketXmlDocument ticket(doc.get());
    ASSERT_EQ(secure.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    const std::string xml = Xml(doc.get());
    // The match starts at the end of the root tag and runs to the next feature, so it fixes the
    // position as well as the value. Each character of "1234" takes two bytes before encoding: 8
    // bytes make 12 Base64 characters.
    EXPECT_NE(xml.find("version=\"1\"><psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value "
                       "xsi:type=\"xsd:string\">MQAyADMANAA=</psf:Value></psf:ParameterInit><psf:Feature"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("OQA="), std::string::npos);

    // A different code is put in the model so that "1234" can only come back from the ticket.
    code.SetValue(u"0000");
    ASSERT_EQ(secure.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    CKString back;
    code.GetValue(back);
    EXPECT_EQ(back, u"1234");

    // An empty pass code writes none and removes the old one; reading a
    // ticket without one clears the model's.
    code.SetValue(CKString());
    ASSERT_EQ(secure.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    EXPECT_EQ(Xml(doc.get()).find("JobSimpleSecurePrint"), std::string::npos);
    // The model needs a code again here, or the clearing by a ticket without one would not show.
    code.SetValue(u"5555");
    ASSERT_EQ(secure.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    code.GetValue(back);
    EXPECT_TRUE(back.IsEmpty());
    // The feature must also lose its specified state; an empty but specified code would not be
    // enough.
    EXPECT_FALSE(code.IsSpecified());
}

TEST_F(JobTranslatorTest, PassCodeValidation) {
    // The limits tested below come from this call: 4 to 8 characters, digits only. Without it the
    // model has no secure-print job type.
    AllowSecurePrint();
    PtPcJobSimpleSecurePrint secure(this);
    // Encodes the code as the translator expects it, so these cases fail or pass on the code
    // itself and not on its encoding.
    auto param = [](const char16_t* code) {
        return "<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value xsi:type=\"xsd:string\">" +
               CKString(code).Base64EncodeUnicodeString().ToUtf8() + "</psf:Value></psf:ParameterInit>";
    };
    // The lengths sit on both sides of each limit: 4 and 8 pass, 3 and 9 do not. The long text has
    // 516 characters, a multiple of 4, so its length is over the limit without being malformed
    // Base64.
    const struct {
        const char* what;
        std::string body;
        HRESULT expected;
    } cases[] = {
        {"no pass code", "", S_PT_NO_CONFLICT},
        {"shortest", param(u"1234"), S_PT_NO_CONFLICT},
        {"longest", param(u"12345678"), S_PT_NO_CONFLICT},
        {"too short", param(u"123"), S_PT_CONFLICT_RESOLVED},
        {"too long", param(u"123456789"), S_PT_CONFLICT_RESOLVED},
        {"character not permitted", param(u"12a4"), S_PT_CONFLICT_RESOLVED},
        {"not Base64",
         "<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value>!!!</psf:Value></psf:ParameterInit>",
         S_PT_CONFLICT_RESOLVED},
        {"over 512 characters of Base64",
         "<psf:ParameterInit name=\"kk:JobSimpleSecurePrint\"><psf:Value>" + std::string(516, 'A') +
             "</psf:Value></psf:ParameterInit>",
         S_PT_CONFLICT_RESOLVED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Load(c.body);
        PrintTicketXmlDocument ticket(doc.get());
        EXPECT_EQ(secure.ValidatePrintTicket(ticket), c.expected);
        const bool kept = Xml(doc.get()).find("JobSimpleSecurePrint") != std::string::npos;
        // A resolved conflict means that the parameter was taken out of the ticket. The second
        // condition is for the case with no pass code, which has no conflict and no parameter to
        // keep.
        EXPECT_EQ(kept, c.expected == S_PT_NO_CONFLICT && !c.body.empty());
    }
}

TEST_F(JobTranslatorTest, CapabilitiesMatchGolden) {
    PtPcJobSimpleSecurePrint secure(this);
    PtPcJobCopiesAllDocuments copies(this);
    PtPcCollate collate(this);
    PtPcJobDuplexAllDocumentsContiguously duplex(this);
    PtPcJobKovraKpifJobTicket kpif(this);
    PtPcJobNUpAllDocumentsContiguously nup(this);
    // All translators add to one document, and the golden text is compared as a whole, so a change
    // in this order can change the result.
    PtPcFeature* translators[] = {&secure, &copies, &collate, &duplex, &kpif, &nup};
    AllowSecurePrint();
    // Stands for a collate feature that is already in the document when the translators run.
    const std::string collateFromCoreDriver =
        "<psf:Feature name=\"psk:DocumentCollate\"><psf:Property name=\"psk:DisplayName\"><psf:Value "
        "xsi:type=\"xsd:string\">Collate</psf:Value></psf:Property><psf:Option name=\"psk:Collated\"/>"
        "<psf:Option name=\"psk:Uncollated\"/></psf:Feature>";
    // The flag decides which golden file applies: 0x400 the one with the job-ticket parameter, 0
    // the one without.
    for (uint32_t flags : {0x400u, 0u}) {
        SCOPED_TRACE(flags);
        pdlFlags = flags;
        auto doc = Load(collateFromCoreDriver +
                            "<psf:ParameterDef name=\"kk:JobKovraKpifJobTicket\"/>",
                        "PrintCapabilities");
        PrintCapabilitiesXmlDocument capabilities(doc.get());
        // The ticket handed over is an empty document, without even a root element, so the
        // capabilities cannot depend on its settings.
        ComPtr<IXMLDOMDocument2> none(PtXmlDomDocument::Create());
        PrintTicketXmlDocument ticket(none.get());
        for (PtPcFeature* t : translators)
            EXPECT_EQ(t->UpdatePrintCapabilities(capabilities, ticket, plat::DevModeView()), S_OK);
        std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + (flags ? "/capabilities_job_features.xml"
                                                                   : "/capabilities_job_features_no_kpif.xml"),
                         std::ios::binary);
        std::stringstream golden;
        golden << in.rdbuf();
        std::string xml = Xml(doc.get());
        // Line ends are trimmed from the output only, so the golden file itself must not end with
        // one. A golden file that cannot be opened reads as empty and fails the comparison.
        while (!xml.empty() && (xml.back() == '\n' || xml.back() == '\r'))
            xml.pop_back();
        EXPECT_EQ(xml, golden.str());
    }
}

TEST_F(JobTranslatorTest, JobTicketParameterIsRemovedOnlyForXmlTicketPrinters) {
    PtPcJobKovraKpifJobTicket kpif(this);
    for (uint32_t flags : {0x400u, 0u}) {
        pdlFlags = flags;
        auto doc = Load("<psf:ParameterInit name=\"kk:JobKovraKpifJobTicket\"><psf:Value>AAAA</psf:Value>"
                        "</psf:ParameterInit>");
        PrintTicketXmlDocument ticket(doc.get());
        EXPECT_EQ(kpif.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
        // Both sides are booleans: the parameter must be gone exactly when the flag is set, and
        // must still be there when it is 0.
        EXPECT_EQ(Xml(doc.get()).find("JobKovraKpifJobTicket") == std::string::npos, flags != 0) << flags;
    }
}

// The base class gets a null host and an empty document, so its default answers must need neither.
// Translators that override only some of the four operations rely on these defaults.
TEST(PtPcTranslatorBase, AnswersSuccessForWhatItDoesNotTranslate) {
    PtPcFeature base(nullptr);
    ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    PrintTicketXmlDocument ticket(doc.get());
    PrintCapabilitiesXmlDocument capabilities(doc.get());
    KDevmode kdm;
    EXPECT_EQ(base.UpdatePrintCapabilities(capabilities, ticket, plat::DevModeView()), S_OK);
    EXPECT_EQ(base.ConvertPrintTicketToDevmode(ticket, plat::DevModeView()), S_OK);
    EXPECT_EQ(base.ConvertDevmodeToPrintTicket(ticket, kdm), S_OK);
    EXPECT_EQ(base.ValidatePrintTicket(ticket), S_PT_NO_CONFLICT);
}
