/*
 * Runs the ticket and capabilities classes over small in-memory documents. Load parses text into a
 * COM document, a ticket or capabilities object then works on that document's DOM, and TextOf
 * serialises the same document to show the effect. Two tests compare the whole text with files in
 * the test data directory, so the order in which they create and attach nodes is part of what they
 * check. The others look at result codes, namespace lookup, limits and the embedded devmode.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "complugins/ptxml/PrintCapabilitiesXmlDocument.h"
#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/KBase64.h"

namespace {

using ptxml::ComPtr;

// Binary mode keeps the file's line ends as they are. A file that can't be opened gives an empty
// string, so a missing golden file shows up as a text mismatch.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The document's text without the line break that ends the top level.
std::string TextOf(IXMLDOMDocument2* doc) {
    plat::ScopedBstr xml;
    EXPECT_EQ(doc->get_xml(xml.receive()), S_OK);
    std::string text = CKString(xml.view()).ToUtf8();
    // Only the document's side is trimmed, not what ReadData returns, so a golden file must itself
    // end without a line break.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The ComPtr takes over the one reference from Create and releases it at the end. The checks are
// EXPECTs, so a failed load is reported but the document is still returned and the test goes on.
ComPtr<IXMLDOMDocument2> Load(const std::string& text) {
    ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    const CKString wide = CKString::FromUtf8(text);
    plat::ScopedBstr bstr(wide.View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(bstr.get(), &ok), S_OK) << text;
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

// Starts with a space so that it can follow an element name or an attribute directly. It binds no
// prefix to the private keywords namespace, so tests that ask for that one make the document
// declare it.
const std::string kDeclarations =
    " xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\""
    " xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

std::string EmptyTicket() { return "<psf:PrintTicket version=\"1\"" + kDeclarations + "/>"; }

}  // namespace

TEST(PtXml, JobFeaturesTicketMatchesGolden) {
    auto doc = Load(EmptyTicket());
    PrintTicketXmlDocument pt(doc.get());
    ASSERT_TRUE(pt.IsValid());

    XmlDomElement feature, option;
    // Both flags are true, so both names go into the public keywords namespace. The pair is
    // detached until AppendChildToRootNode puts the feature into the tree.
    ASSERT_EQ(pt.CreateFeatureOptionPair(true, u"JobDuplexAllDocumentsContiguously", true, u"TwoSidedLongEdge",
                                         feature, option),
              S_OK);
    ASSERT_EQ(pt.AppendChildToRootNode(feature), S_OK);
    // The empty option name makes an option that is described by its scored property alone. The
    // two variables now refer to the second pair; the first is already in the tree.
    ASSERT_EQ(pt.CreateFeatureOptionPair(true, u"JobNUpAllDocumentsContiguously", true, CKString(), feature, option),
              S_OK);
    ASSERT_EQ(pt.AppendChildIntegerScoredProperty(option, u"PagesPerSheet", 2), S_OK);
    ASSERT_EQ(pt.AppendChildToRootNode(feature), S_OK);

    CKString kk;
    // The root has no binding for this namespace yet, so the call adds one, and the golden file
    // has to contain it.
    ASSERT_EQ(pt.GetUserKeywordsNsPrefix(kk), S_OK);
    EXPECT_EQ(kk, u"kk");
    XmlDomElement parameter;
    ASSERT_EQ(pt.CreateStringParameterInit(kk, u"JobSimpleSecurePrint", CKString(u"1234").Base64EncodeUnicodeString(),
                                           parameter),
              S_OK);
    // Created last but placed ahead of the two features, which a plain append would not do.
    ASSERT_EQ(pt.InsertAsFirstChildOfRoot(parameter), S_OK);

    EXPECT_EQ(TextOf(doc.get()), ReadData("ticket_job_features.xml"));

    // What was written reads back.
    CKString name, prefix;
    EXPECT_EQ(pt.GetFeatureOption(u"JobDuplexAllDocumentsContiguously", name, prefix), S_OK);
    EXPECT_EQ(name, u"TwoSidedLongEdge");
    // The option's prefix is judged by the namespace it is bound to, so the test needs no literal
    // "psk" here.
    EXPECT_TRUE(pt.IsKeywordsPrefix(prefix));
    int32_t pages = 0;
    EXPECT_EQ(pt.GetScoredPropertyValue(u"JobNUpAllDocumentsContiguously", u"PagesPerSheet", pages), S_OK);
    EXPECT_EQ(pages, 2);
    XmlDomElement value;
    ASSERT_EQ(pt.GetParameterInitValueNodeIfExists(kk, u"JobSimpleSecurePrint", value), S_OK);
    // The value was stored as Base64 text, so it has to be decoded before it equals "1234" again.
    EXPECT_EQ(value.GetTextValue().Base64DecodeAsUnicodeString(), u"1234");
}

TEST(PtXml, CapabilitiesMatchGolden) {
    auto doc = Load("<psf:PrintCapabilities version=\"1\"" + kDeclarations + "/>");
    PrintCapabilitiesXmlDocument pc(doc.get());
    CKString psk, kk;
    // Both prefixes are fetched before anything is built, because the later calls take them as
    // arguments and write them into names.
    ASSERT_EQ(pc.GetKeywordsNsPrefix(psk), S_OK);
    ASSERT_EQ(pc.GetUserKeywordsNsPrefix(kk), S_OK);

    XmlDomElement feature, option;
    ASSERT_EQ(pc.CreatePickOneFeature(u"PageMediaSize", u"Paper Size", feature), S_OK);
    ASSERT_EQ(pc.CreateAndAppendOption(feature, u"ISOA4", psk, u"A4", u"None", option), S_OK);
    ASSERT_EQ(pc.AppendChildIntegerScoredProperty(option, u"MediaSizeWidth", 210000), S_OK);
    ASSERT_EQ(pc.AppendChildIntegerScoredProperty(option, u"MediaSizeHeight", 297000), S_OK);
    ASSERT_EQ(pc.CreateAndAppendOption(feature, u"CustomMediaSize", psk, u"Custom", u"None", option), S_OK);
    // This option's width refers to a parameter instead of holding a number, which matters for the
    // integer read further down.
    ASSERT_EQ(pc.AppendChildParameterRefScoredProperty(option, psk, u"MediaSizeWidth", psk,
                                                       u"PageMediaSizeMediaSizeWidth"),
              S_OK);
    ASSERT_EQ(pc.AppendChildToRootNode(feature), S_OK);

    XmlDomElement parameter;
    ASSERT_EQ(pc.CreateIntegerParameterDef(psk, u"JobCopiesAllDocuments", u"Unconditional", u"Copies", 1, 1, 999, 1,
                                           u"copies", parameter),
              S_OK);
    ASSERT_EQ(pc.AppendChildToRootNode(parameter), S_OK);
    ASSERT_EQ(pc.CreateFeature(kk, u"JobStapleAllDocuments", u"Staple", feature), S_OK);
    ASSERT_EQ(pc.CreateAndAppendOption(feature, u"StapleTopLeft", kk, CKString(), u"None", option), S_OK);
    // The value is itself a qualified name, so it is put together with the prefix this document
    // uses for the keywords.
    ASSERT_EQ(pc.AppendChildQNameScoredProperty(option, u"Material", psk + u":Paper"), S_OK);
    ASSERT_EQ(pc.AppendChildToRootNode(feature), S_OK);

    EXPECT_EQ(TextOf(doc.get()), ReadData("capabilities_features.xml"));

    // A later pass replaces the display name in place.
    XmlDomElement found;
    ASSERT_EQ(pc.GetFeatureNode(psk, u"PageMediaSize", found), S_OK);
    ASSERT_EQ(pc.ReplaceDisplayNamePropertyValue(found, u"Size"), S_OK);
    std::vector<XmlDomElement> options;
    // Options come back in document order: index 0 is ISOA4 with the fixed width 210000, index 1
    // is CustomMediaSize.
    ASSERT_EQ(pc.GetChildOptionNodes(found, options), S_OK);
    ASSERT_EQ(options.size(), 2u);
    int32_t width = 0;
    EXPECT_EQ(pc.GetChildScoredPropertyValueAsInteger(options[0], u"MediaSizeWidth", width), S_OK);
    EXPECT_EQ(width, 210000);
    // The property exists on the custom option, but as a parameter reference, so reading it as an
    // integer counts as not found.
    EXPECT_EQ(pc.GetChildScoredPropertyValueAsInteger(options[1], u"MediaSizeWidth", width), kHrNotFound);
    const std::string text = TextOf(doc.get());
    // The new text must stand directly after the feature's start tag and before SelectionType,
    // which shows that the property kept its place.
    EXPECT_NE(text.find("<psf:Feature name=\"psk:PageMediaSize\"><psf:Property name=\"psk:DisplayName\">"
                        "<psf:Value xsi:type=\"xsd:string\">Size</psf:Value></psf:Property><psf:Property "
                        "name=\"psf:SelectionType\">"),
              std::string::npos)
        << text;
    // The old text must be gone too; otherwise a second display name could have been added beside
    // it.
    EXPECT_EQ(text.find(">Paper Size<"), std::string::npos);
}

// Documents bind the namespaces to prefixes of their own choice.
TEST(PtXml, ReadsByNamespaceNotByPrefix) {
    struct Case {
        const char* what;
        std::string ticket;
        HRESULT expected;
        const char16_t* option;
    };
    const std::string psf = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
    const std::string psk = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
    // The prefixes differ from case to case while the feature looked for stays the same. In the
    // third case "q" is declared on the feature element and not on the root, so the name resolves
    // only if the search for the binding starts at the element that carries it. The fourth has the
    // familiar "psk" spelling bound to another namespace and must not match.
    const Case cases[] = {
        {"other prefixes",
         "<f:PrintTicket xmlns:f=\"" + psf + "\" xmlns:k=\"" + psk +
             "\"><f:Feature name=\"k:JobDuplexAllDocumentsContiguously\"><f:Option name=\"k:OneSided\"/></f:Feature>"
             "</f:PrintTicket>",
         S_OK, u"OneSided"},
        {"keywords as default namespace",
         "<f:PrintTicket xmlns:f=\"" + psf + "\" xmlns=\"" + psk +
             "\"><f:Feature name=\"JobDuplexAllDocumentsContiguously\"><f:Option name=\"TwoSidedShortEdge\"/>"
             "</f:Feature></f:PrintTicket>",
         S_OK, u"TwoSidedShortEdge"},
        {"declared on the feature only",
         "<f:PrintTicket xmlns:f=\"" + psf + "\"><f:Feature xmlns:q=\"" + psk +
             "\" name=\"q:JobDuplexAllDocumentsContiguously\"><f:Option name=\"q:OneSided\"/></f:Feature>"
             "</f:PrintTicket>",
         S_OK, u"OneSided"},
        {"psk prefix bound to another namespace",
         "<f:PrintTicket xmlns:f=\"" + psf +
             "\" xmlns:psk=\"urn:other\"><f:Feature name=\"psk:JobDuplexAllDocumentsContiguously\">"
             "<f:Option name=\"psk:OneSided\"/></f:Feature></f:PrintTicket>",
         kHrNotFound, u""},
        {"framework elements in another namespace",
         "<psf:PrintTicket xmlns:psf=\"urn:other\" xmlns:psk=\"" + psk +
             "\"><psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:OneSided\"/>"
             "</psf:Feature></psf:PrintTicket>",
         kHrNotFound, u""},
        {"option without a name", "<f:PrintTicket xmlns:f=\"" + psf + "\" xmlns:k=\"" + psk +
                                      "\"><f:Feature name=\"k:JobDuplexAllDocumentsContiguously\"><f:Option/>"
                                      "</f:Feature></f:PrintTicket>",
         S_FALSE, u""},
        {"option name with an undeclared prefix",
         "<f:PrintTicket xmlns:f=\"" + psf + "\" xmlns:k=\"" + psk +
             "\"><f:Feature name=\"k:JobDuplexAllDocumentsContiguously\"><f:Option name=\"z:OneSided\"/>"
             "</f:Feature></f:PrintTicket>",
         kHrNotFound, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
        plat::ScopedBstr bstr(CKString::FromUtf8(c.ticket).View());
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Load is not used here because it would report a refused document as a failure, and a
        // case that expects an error may be refused at this stage.
        doc->loadXML(bstr.get(), &ok);
        if (ok != VARIANT_TRUE) {
            // An undeclared prefix on an element name is refused by the reader.
            EXPECT_NE(c.expected, S_OK);
            continue;
        }
        PrintTicketXmlDocument pt(doc.get());
        CKString name, prefix;
        EXPECT_EQ(pt.GetFeatureOption(u"JobDuplexAllDocumentsContiguously", name, prefix), c.expected);
        // Checked for the failing cases as well: the option name has to be empty when nothing was
        // found or the option has no name.
        EXPECT_EQ(name, c.option);
    }
}

TEST(PtXml, AbsentAndPresentNodes) {
    const std::string feature =
        "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>";
    // The feature and the property X are each present twice, because the calls below treat
    // duplicates differently.
    auto doc = Load("<psf:PrintTicket version=\"1\"" + kDeclarations + ">" + feature + feature +
                    "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">3"
                    "</psf:Value></psf:ParameterInit><psf:Property name=\"psk:X\"/><psf:Property name=\"psk:X\"/>"
                    "</psf:PrintTicket>");
    PrintTicketXmlDocument pt(doc.get());
    CKString psk, name, prefix;
    ASSERT_EQ(pt.GetKeywordsNsPrefix(psk), S_OK);
    EXPECT_EQ(psk, u"psk");

    EXPECT_EQ(pt.GetFeatureOption(u"PageMediaSize", name, prefix), kHrNotFound);
    XmlDomElement value;
    // An absent parameter is S_FALSE, while an absent feature in the check above is kHrNotFound.
    // Callers that test with SUCCEEDED see these two as different outcomes.
    EXPECT_EQ(pt.GetParameterInitValueNodeIfExists(psk, u"JobCopyCount", value), S_FALSE);
    ASSERT_EQ(pt.GetParameterInitValueNodeIfExists(psk, u"JobCopiesAllDocuments", value), S_OK);
    EXPECT_EQ(value.GetLongValue(), 3);

    // Duplicates: the first stays.
    EXPECT_EQ(pt.DeleteFeatureNodeIfADuplicateExists(psk, u"PageOrientation"), S_OK);
    // The first call left a single feature, so there is no duplicate to remove and the feature
    // itself stays.
    EXPECT_EQ(pt.DeleteFeatureNodeIfADuplicateExists(psk, u"PageOrientation"), S_FALSE);
    EXPECT_EQ(pt.GetFeatureOption(u"PageOrientation", name, prefix), S_OK);
    EXPECT_EQ(pt.DeleteFeatureNodeIfExists(psk, u"PageOrientation"), S_OK);
    EXPECT_EQ(pt.DeleteFeatureNodeIfExists(psk, u"PageOrientation"), S_FALSE);
    // One call removes both X properties, so the repeat already finds none.
    EXPECT_EQ(pt.DeletePropertyNodesIfExist(psk, u"X"), S_OK);
    EXPECT_EQ(pt.DeletePropertyNodesIfExist(psk, u"X"), S_FALSE);
    EXPECT_EQ(pt.DeleteParameterInitNodeIfExists(psk, u"JobCopiesAllDocuments"), S_OK);
    EXPECT_EQ(pt.DeleteParameterDefNodeIfExists(psk, u"JobCopiesAllDocuments"), S_FALSE);
    // A prefix that the document doesn't declare counts as nothing to delete and is no error.
    EXPECT_EQ(pt.DeleteFeatureNodeIfExists(u"nope", u"PageOrientation"), S_FALSE);
    // With its children gone the root is written as an empty element. The serialiser puts
    // namespace declarations ahead of other attributes, so version moves behind them although the
    // input had it first.
    EXPECT_EQ(TextOf(doc.get()), "<psf:PrintTicket" + kDeclarations + " version=\"1\"/>");
}

TEST(PtXml, DeclaresMissingNamespacesUnderFreePrefixes) {
    auto doc = Load("<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                    "printschemaframework\" xmlns:kk=\"urn:taken\"/>");
    PrintTicketXmlDocument pt(doc.get());
    CKString kk, again, psk;
    ASSERT_EQ(pt.GetUserKeywordsNsPrefix(kk), S_OK);
    // "kk" is bound to "urn:taken" in this document, and rebinding it would change the meaning of
    // existing names, so a number is added to get a free prefix.
    EXPECT_EQ(kk, u"kk1");
    ASSERT_EQ(pt.GetUserKeywordsNsPrefix(again), S_OK);
    // The second request finds the declaration made by the first and reuses it; it doesn't go on
    // to another number.
    EXPECT_EQ(again, u"kk1");
    ASSERT_EQ(pt.GetKeywordsNsPrefix(psk), S_OK);
    // The public keywords are undeclared here as well, but "psk" is free and is used without a
    // number.
    EXPECT_EQ(psk, u"psk");
    const std::string text = TextOf(doc.get());
    EXPECT_NE(text.find("xmlns:kk1=\"http://schemas.kovra.example/enterprise/print/driver/native/"
                        "printSchemaPrivateKeywords/2006/11\""),
              std::string::npos)
        << text;
}

TEST(PtXml, UntrustedDocumentBounds) {
    const std::string open = "<psf:PrintTicket" + kDeclarations + ">";
    const std::string close = "</psf:PrintTicket>";
    std::string deep = open, many = open;
    // Nests kMaximumDepth features below the root, so the document is one level deeper than that
    // number when the root is counted.
    for (int i = 0; i < PrintSchemaXmlDocument::kMaximumDepth; ++i)
        deep += "<psf:Feature name=\"psk:F\">";
    for (int i = 0; i < PrintSchemaXmlDocument::kMaximumDepth; ++i)
        deep += "</psf:Feature>";
    // The "<=" makes one feature more than kMaximumFeatures.
    for (int i = 0; i <= PrintSchemaXmlDocument::kMaximumFeatures; ++i)
        many += "<psf:Feature name=\"psk:F\"/>";
    struct Case {
        const char* what;
        std::string text;
        HRESULT expected;
    };
    const Case cases[] = {
        {"plain ticket", open + "<psf:Feature name=\"psk:F\"><psf:Option/></psf:Feature>" + close, S_OK},
        {"too deep", deep + close, E_FAIL},
        {"too many features", many + close, E_FAIL},
        {"not a print-schema root", "<PrintTicket/>", E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Load expects success for all four texts, so the reader accepts them and the E_FAIL
        // results come from CheckDocumentBounds.
        auto doc = Load(c.text);
        PrintTicketXmlDocument pt(doc.get());
        EXPECT_EQ(pt.CheckDocumentBounds(), c.expected);
    }
}

TEST(PtXml, RefusesBadTextAndForeignDocuments) {
    ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    // Starts as true so that the check after the first load proves that loadXML resets it on
    // failure.
    VARIANT_BOOL ok = VARIANT_TRUE;
    plat::ScopedBstr bad(std::u16string_view(u"<psf:PrintTicket xmlns:psf=\"x\"><unclosed>"));
    EXPECT_EQ(doc->loadXML(bad.get(), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // Well-formed XML, but with a DTD and an entity, which the reader refuses.
    plat::ScopedBstr entity(std::u16string_view(u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"));
    EXPECT_EQ(doc->loadXML(entity.get(), &ok), S_FALSE);
    // A null text is reported like text that doesn't parse, whereas a null result pointer is
    // E_POINTER.
    EXPECT_EQ(doc->loadXML(nullptr, &ok), S_FALSE);
    EXPECT_EQ(doc->loadXML(bad.get(), nullptr), E_POINTER);

    // Construction over a null document is allowed; the object is then invalid and its calls
    // answer E_FAIL.
    PrintTicketXmlDocument none(nullptr);
    EXPECT_FALSE(none.IsValid());
    CKString prefix;
    EXPECT_EQ(none.GetKeywordsNsPrefix(prefix), E_FAIL);
}

TEST(PtXml, DevmodeSnapshotIsReadOnlyWhenItIsAWholeDevmode) {
    auto ticketWith = [](const std::string& value) {
        // The parameter's prefix is bound to "urn:core", which is neither keywords namespace, so
        // the snapshot must be found by its local name.
        return Load("<psf:PrintTicket version=\"1\"" + kDeclarations + ">" + "<psf:ParameterInit name=\"ns0000:PageDevmodeSnapshot\" "
                    "xmlns:ns0000=\"urn:core\"><psf:Value xsi:type=\"xsd:string\">" + value +
                    "</psf:Value></psf:ParameterInit></psf:PrintTicket>");
    };
    // 220 bytes with 8 private ones, and 4 bytes beyond them.
    std::vector<uint8_t> whole(232, 0);
    // The buffer is 220 + 8 + 4 = 232 bytes, but the devmode states 220 + 8 = 228. The first case
    // therefore expects 228 bytes, with the 4 surplus ones dropped.
    plat::DevModeView::InitializeFullSize(whole.data(), 8);
    // Ends 2 bytes before the stated total of 228, inside the private part.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 226);
    std::vector<uint8_t> small(whole);
    // With dmSize 100 and 8 private bytes the stated total of 108 fits easily into the buffer, so
    // it is the minimum size that this case tests.
    plat::DevModeView(small.data(), small.size()).SetWord(plat::DevModeLayout::kSize, 100);
    auto encode = [](const std::vector<uint8_t>& b) { return CKString(KBase64::Encode(b.data(), b.size())).ToUtf8(); };
    // The last value is built from the limit: two 16-bit sizes add up to at most 131070 bytes,
    // which take 174760 Base64 characters. Four more keep the length a multiple of four while
    // going over the limit.
    const struct {
        std::string value;
        HRESULT result;
        size_t size;
    } cases[] = {
        {encode(whole), S_OK, 228},
        {encode(cut), E_FAIL, 0},    // private bytes missing
        {encode(small), E_FAIL, 0},  // dmSize below 220
        {"not*base64", E_FAIL, 0},
        {std::string(PrintTicketXmlDocument::kMaximumSnapshotChars + 4, 'A'), E_FAIL, 0},
    };
    for (const auto& c : cases) {
        auto doc = ticketWith(c.value);
        PrintTicketXmlDocument ticket(doc.get());
        ByteBuffer devmode;
        EXPECT_EQ(ticket.GetDevmodeFromPrintTicket(devmode), c.result) << c.value.substr(0, 40);
        // On failure the output buffer stays empty, so no partial devmode is handed out.
        EXPECT_EQ(devmode.size(), c.size);
    }
    auto none = Load("<psf:PrintTicket version=\"1\"" + kDeclarations + ">" + "</psf:PrintTicket>");
    PrintTicketXmlDocument ticket(none.get());
    ByteBuffer devmode;
    // A ticket without a snapshot has its own result, distinct from the E_FAIL of a damaged one.
    EXPECT_EQ(ticket.GetDevmodeFromPrintTicket(devmode), kHrNotFound);
}
