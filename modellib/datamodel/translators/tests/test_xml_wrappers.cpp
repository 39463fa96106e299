// The XML document wrappers and output sinks: templates and the empty
// documents, the layout of job tickets and capability documents (goldens),
// the PJL line embedding, line breaks inside values, and documents that
// xmllint accepts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "modellib/datamodel/translators/XmlOutputSinks.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

namespace {

std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

std::string ReadGolden(const char* name)
{
    // Binary mode keeps CR LF as it is in the file, since the goldens are compared byte for byte.
    std::ifstream in(DataPath(name), std::ios::binary);
    // A file that cannot be opened is reported here without ending the test; the reader goes on
    // with an empty text.
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    // Just the value 1 switches to rewriting; with another value the comparison still takes place.
    // While rewriting, no golden is compared, so the changed files have to be looked at by hand.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadGolden(name)) << name;
}

// One attribute element as the translators write it: a name, a syntax, and
// either text or child elements.
struct Node {
    const char16_t* name;
    const char16_t* syntax;
    CKString text;
    std::vector<Node> children;
};

struct Category {
    const char16_t* name;
    // 1 for a category directly below the root, 2 for one inside a level-1 category.
    int32_t level;
};

// One top-level attribute and the categories it goes in (outer first).
struct TopAttribute {
    std::vector<Category> categories;
    Node node;
};

// Fills the element completely, children first by recursion, and attaches it to its parent last.
// PrepareForChild runs right before appendChild, so that layout put into the parent stands in
// front of the element.
void WriteNode(KovraDomDocument& doc, XmlDomElement& parent, const Node& n)
{
    XmlDomElement e = *doc.GetXmlDomDocument().createElement(n.name);
    e.setAttribute(u"syntax", n.syntax);
    if (CKString(n.syntax) == u"name" || CKString(n.syntax) == u"text")
        e.setAttribute(u"xml:space", u"preserve");
    // Children take precedence: a node with both would lose its text. With neither, the element
    // stays empty, as for the job-name without text in the capability document.
    if (!n.children.empty()) {
        doc.BeginChildLevel(e);
        for (const Node& c : n.children)
            WriteNode(doc, e, c);
        // False leaves category elements open: the end of an inner list must not close the
        // category that the surrounding list is still filling.
        doc.EndChildLevel(e, false);
    } else if (!n.text.IsEmpty()) {
        e.appendChild(*doc.GetXmlDomDocument().createTextNode(n.text));
    }
    doc.PrepareForChild(parent);
    parent.appendChild(e);
}

// One list written below the root as the attribute translator does it.
void WriteList(KovraDomDocument& doc, XmlDomElement& root, const std::vector<TopAttribute>& list, bool close)
{
    doc.BeginChildLevel(root);
    for (const TopAttribute& a : list) {
        // Each attribute starts again from the root, and existing categories are found by name, so
        // attributes of one category share an element even if others come between.
        XmlDomElement parent = root;
        for (const Category& c : a.categories)
            parent = doc.GetOrCreateCategoryElement(parent, c.name, c.level);
        WriteNode(doc, parent, a.node);
    }
    // Pass false for close while another list will follow below the same root.
    doc.EndChildLevel(root, close);
}

// A template parsed as the export does it (white space kept).
std::unique_ptr<MicrosoftXmlParser> ParseTemplate(const ByteBuffer& bytes)
{
    auto parser = std::make_unique<MicrosoftXmlParser>(CKString(u"template"), false, true);
    // A bad template throws and so fails the test, which is why the callers check nothing.
    parser->parseOrThrow(bytes);
    return parser;
}

enum class Sink { Raw, Pjl };

// Appends to what the buffer already holds; the PJL sink also lets those bytes decide whether the
// first line gets a prefix.
void Serialize(const MicrosoftXmlParser& parser, Sink sink, ByteBuffer& out)
{
    if (sink == Sink::Pjl) {
        XmlOutputEscapedKcptBufferCallback cb(out);
        parser.convertToXmlStream(cb);
    } else {
        XmlOutputBufferCallback cb(out);
        parser.convertToXmlStream(cb);
    }
}

const Category kOperation{u"kpif-operation-attributes", 1};
const Category kJobTemplate{u"job-template-attributes", 1};
const Category kClientDefaults{u"client-default-attributes-col", 2};

// The order matters for coverage: the last attribute, sides, returns to the job template after the
// nested client defaults were opened. The attribute copies occurs at both levels, 2 in the job
// template and 1 in the defaults, and page-ranges nests its bounds two lists deep.
std::vector<TopAttribute> DemoTicket(const CKString& jobName)
{
    return {
        {{kOperation}, {u"job-name", u"name", jobName, {}}},
        {{kJobTemplate}, {u"copies", u"integer", CKString(u"2"), {}}},
        {{kJobTemplate},
         {u"finishings", u"1setOf", CKString(),
          {{u"value", u"enum", CKString(u"staple"), {}}, {u"value", u"enum", CKString(u"punch"), {}}}}},
        {{kJobTemplate, kClientDefaults}, {u"copies", u"integer", CKString(u"1"), {}}},
        {{kJobTemplate, kClientDefaults},
         {u"page-ranges", u"1setOf", CKString(),
          {{u"value", u"rangeOfInteger", CKString(),
            {{u"lower-bound", u"integer", CKString(u"1"), {}}, {u"upper-bound", u"integer", CKString(u"4"), {}}}}}}},
        {{kJobTemplate}, {u"sides", u"keyword", CKString(u"two-sided-long-edge"), {}}},
    };
}

// The demo ticket exported through a KPIF wrapper with the client-default
// collection prepared, as the job-ticket translator does.
ByteBuffer ExportDemoTicket(bool layout, Sink sink, const CKString& jobName = CKString(u"Quarterly report"),
                            ByteBuffer out = ByteBuffer())
{
    ByteBuffer templ;
    XmlDocumentTemplates::GetKpifTemplate(templ);
    auto parser = ParseTemplate(templ);
    auto document = parser->getDocument();
    // Has to be made before the wrapper takes the document over. It brings the syntax attribute
    // along, which GetOrCreateCategoryElement is not told about: its callers pass just a name and
    // a level.
    XmlDomElement prepared = *document->createElement(u"client-default-attributes-col");
    prepared.setAttribute(u"syntax", u"collection");
    KovraDomDocument::PreparedElements elements;
    elements.emplace(CKString(u"client-default-attributes-col"), prepared);
    // The wrapper now owns the document, but the parser must live on: Serialize writes the tree
    // through the parser after the wrapper has changed it.
    KpifDomDocument doc(std::move(document), layout, std::move(elements));
    XmlDomElement root = doc.GetXmlDomDocument().getDocumentElement();
    WriteList(doc, root, DemoTicket(jobName), true);
    Serialize(*parser, sink, out);
    return out;
}

// A capability document with three sections, as contents 1 writes it.
ByteBuffer ExportKcapContents1(bool layout)
{
    ByteBuffer templ;
    XmlDocumentTemplates::GetKcapTemplate(templ);
    auto parser = ParseTemplate(templ);
    KcapDomDocument doc(parser->getDocument(), layout);
    XmlDomElement root = doc.GetXmlDomDocument().getDocumentElement();
    const Category caps{u"capabilities-attributes", 1};
    const Category defaults{u"default-settings-attributes", 1};
    const Category supplemental{u"supplemental-defaults", 1};
    // The section is set before its list is written, and the first two lists leave the categories
    // open; the third one closes them.
    doc.SetCurrentCapabilitySection(2);
    WriteList(doc, root,
              {{{caps},
                {u"sides-supported", u"1setOf", CKString(),
                 {{u"value", u"keyword", CKString(u"one-sided"), {}},
                  {u"value", u"keyword", CKString(u"two-sided-long-edge"), {}}}}},
               {{caps}, {u"job-name", u"name", CKString(), {}}}},
              false);
    doc.SetCurrentCapabilitySection(3);
    WriteList(doc, root, {{{defaults}, {u"copies", u"integer", CKString(u"1"), {}}}}, false);
    doc.SetCurrentCapabilitySection(4);
    WriteList(doc, root, {{{supplemental}, {u"sides", u"keyword", CKString(u"one-sided"), {}}}}, true);
    ByteBuffer out;
    Serialize(*parser, Sink::Raw, out);
    return out;
}

// The lines of a PJL stream without their "@PJL KCPT " prefix; false when a
// line lacks it or the stream does not end in CR LF.
bool StripPjl(const std::string& pjl, std::string& xml)
{
    const std::string prefix = "@PJL KCPT ";
    xml.clear();
    size_t at = 0;
    // Joins the lines with CR LF but drops the final one: two prefixed lines holding a and b, each
    // ended by CR LF, give a, CR LF, b. An empty stream passes with an empty text.
    while (at < pjl.size()) {
        const size_t end = pjl.find("\r\n", at);
        // A last line shorter than the prefix also fails here, since compare then works on the
        // clipped rest.
        if (end == std::string::npos || pjl.compare(at, prefix.size(), prefix) != 0)
            return false;
        if (!xml.empty())
            xml += "\r\n";
        xml += pjl.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 2;
    }
    return true;
}

bool XmllintAvailable() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint --noout on the text (no network, no DTD loading).
int Xmllint(const std::string& xml)
{
    // An array and not a pointer to a literal, because mkstemp writes the final name over the X
    // characters.
    char path[] = "/tmp/kovra-xmllint-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return -1;
    const ssize_t n = ::write(fd, xml.data(), xml.size());
    ::close(fd);
    // Stays -1 after a short write, so a cut-off file is not judged. The result is a raw system()
    // status, which callers compare with 0 alone.
    int rc = -1;
    if (n == static_cast<ssize_t>(xml.size()))
        rc = std::system((std::string("xmllint --noout --nonet ") + path + " 2>/dev/null").c_str());
    ::unlink(path);
    return rc;
}

}  // namespace

TEST(XmlTemplates, BytesAndTheEmptyDocuments)
{
    ByteBuffer kpif, kcap, cbr;
    XmlDocumentTemplates::GetKpifTemplate(kpif);
    XmlDocumentTemplates::GetKcapTemplate(kcap);
    XmlDocumentTemplates::GetCbrTemplate(cbr);
    // The sizes are checked apart from the goldens, so they still hold the templates in place
    // while the goldens are being rewritten.
    EXPECT_EQ(kpif.size(), 146u);
    EXPECT_EQ(kcap.size(), 103u);
    EXPECT_EQ(cbr.size(), 230u);
    ExpectGolden(Text(kpif), "kpif_template.xml");
    ExpectGolden(Text(kcap), "kcap_template.xml");
    ExpectGolden(Text(cbr), "cbr_template.xml");

    // Written back without content: the empty element form for the job
    // ticket, the kept blank for the others, a line break after each
    // declaration.
    struct Case {
        const ByteBuffer* templ;
        const char* golden;
    } cases[] = {{&kpif, "kpif_empty.xml"}, {&kcap, "kcap_empty.xml"}, {&cbr, "cbr_empty.xml"}};
    for (const Case& c : cases) {
        auto parser = ParseTemplate(*c.templ);
        ByteBuffer out;
        Serialize(*parser, Sink::Raw, out);
        ExpectGolden(Text(out), c.golden);
    }
    auto parser = ParseTemplate(kpif);
    ByteBuffer pjl;
    Serialize(*parser, Sink::Pjl, pjl);
    ExpectGolden(Text(pjl), "kpif_empty.pjl");
}

// Tickets are pinned with and without layout in both sinks, the capability document in the raw
// form alone.
TEST(XmlWrappers, DemoTicketGoldens)
{
    ExpectGolden(Text(ExportDemoTicket(true, Sink::Raw)), "kpif_demo_layout.xml");
    ExpectGolden(Text(ExportDemoTicket(true, Sink::Pjl)), "kpif_demo_layout.pjl");
    ExpectGolden(Text(ExportDemoTicket(false, Sink::Raw)), "kpif_demo_flat.xml");
    ExpectGolden(Text(ExportDemoTicket(false, Sink::Pjl)), "kpif_demo_flat.pjl");
    ExpectGolden(Text(ExportKcapContents1(true)), "kcap_contents1_layout.xml");
    ExpectGolden(Text(ExportKcapContents1(false)), "kcap_contents1_flat.xml");
}

TEST(XmlWrappers, LaidOutAndFlatDocumentsReadBackAlike)
{
    // The layout adds white space only: read back (white space dropped) both
    // give the same tree.
    MicrosoftXmlParser laid(CKString(u"laid"), false), flat(CKString(u"flat"), false);
    const ByteBuffer a = ExportDemoTicket(true, Sink::Raw), b = ExportDemoTicket(false, Sink::Raw);
    laid.parseOrThrow(a);
    flat.parseOrThrow(b);
    EXPECT_EQ(laid.getDocument()->getXml(), flat.getDocument()->getXml());
    // Without layout the only white space is the template's own.
    EXPECT_EQ(Text(b).find("\t"), std::string::npos);
    // Looks for two blanks in a row, as a single one stands between the name of an element and its
    // attributes.
    EXPECT_EQ(Text(ExportKcapContents1(false)).find("  "), std::string::npos);
}

TEST(XmlWrappers, CategoryIsMadeOnceAndClosedOnce)
{
    ByteBuffer templ;
    XmlDocumentTemplates::GetKpifTemplate(templ);
    auto parser = ParseTemplate(templ);
    KpifDomDocument doc(parser->getDocument(), true);
    XmlDomElement root = doc.GetXmlDomDocument().getDocumentElement();
    doc.BeginChildLevel(root);
    XmlDomElement first = doc.GetOrCreateCategoryElement(root, u"job-template-attributes", 1);
    // Counted after the first call, so an element or white-space node added by the second call
    // would show.
    const int32_t children = root.getChildNodeCount();
    XmlDomElement again = doc.GetOrCreateCategoryElement(root, u"job-template-attributes", 1);
    EXPECT_TRUE(first == again);
    EXPECT_EQ(root.getChildNodeCount(), children);  // no second line break
    // One level for the root and one for the open category; the single EndChildLevel below, with
    // close set, takes both back.
    EXPECT_EQ(doc.GetDepth(), 2);
    EXPECT_EQ(doc.GetCategoryLevel(), 1);
    doc.EndChildLevel(root, true);
    EXPECT_EQ(doc.GetDepth(), 0);
    EXPECT_FALSE(doc.HasCategory(u"job-template-attributes"));
    EXPECT_EQ(doc.GetCurrentIndentation(), CKString());
    // Closing again changes nothing.
    const CKString before = doc.GetXmlDomDocument().getXml();
    doc.CloseCategoryElements();
    EXPECT_EQ(doc.GetXmlDomDocument().getXml(), before);
}

TEST(XmlWrappers, MovingCategoryContentsInLeavesValueTextAlone)
{
    // A value of a level-2 category that starts with a line break and holds
    // a tab reads back exactly as given.
    const CKString value(u"\n\tindented name");
    const std::vector<TopAttribute> list = {
        {{kJobTemplate, kClientDefaults}, {u"job-name", u"name", value, {}}},
    };
    ByteBuffer templ;
    XmlDocumentTemplates::GetKpifTemplate(templ);
    auto parser = ParseTemplate(templ);
    KpifDomDocument doc(parser->getDocument(), true);
    XmlDomElement root = doc.GetXmlDomDocument().getDocumentElement();
    WriteList(doc, root, list, true);
    ByteBuffer out;
    Serialize(*parser, Sink::Raw, out);
    MicrosoftXmlParser back(CKString(u"back"), false);
    back.parseOrThrow(out);
    XmlDomNodePtr name = back.getDocument()->getDocumentElement().FindNamedChildElementNodeRecursive(u"job-name", 0);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetTextValue(), value);
    // Three tabs: the outer category has one, the nested category two, the attribute three.
    EXPECT_NE(Text(out).find("\t\t\t<job-name"), std::string::npos);  // the element itself is moved in
}

TEST(XmlSinks, RawAndPjlTable)
{
    // The rows fix these rules: without output the buffer is not touched, a first line behind
    // earlier data gets no prefix, CR LF starts a new prefixed line, a lone LF or CR does not, and
    // the PJL sink ends its output with CR LF.
    struct Case {
        const char* name;
        const char* before;  // the buffer's bytes before the document
        const char* text;    // what HandleOutput gets (nothing when empty)
        const char* raw;
        const char* pjl;
    } cases[] = {
        {"empty text", "", "", "", ""},
        {"empty text after data", "@PJL X\r\n", "", "@PJL X\r\n", "@PJL X\r\n"},
        {"one line", "", "<a/>", "<a/>", "@PJL KCPT <a/>\r\n"},
        {"two lines", "", "<a>\r\n</a>", "<a>\r\n</a>", "@PJL KCPT <a>\r\n@PJL KCPT </a>\r\n"},
        {"buffer with data", "@PJL JOB\r\n", "<a>\r\n</a>", "@PJL JOB\r\n<a>\r\n</a>",
         "@PJL JOB\r\n<a>\r\n@PJL KCPT </a>\r\n"},
        {"lone line feed and return", "", "a\nb\rc", "a\nb\rc", "@PJL KCPT a\nb\rc\r\n"},
    };
    for (const Case& c : cases) {
        for (Sink sink : {Sink::Raw, Sink::Pjl}) {
            ByteBuffer out(reinterpret_cast<const uint8_t*>(c.before), std::string(c.before).size());
            std::string text = c.text;
            // Works on the base class, so both sinks go through the same calls. The closing call
            // comes last, as the final CR LF of the PJL sink belongs after the text.
            auto run = [&](XmlOutputCallback& cb) {
                EXPECT_FALSE(cb.IsLegibilityEnabled());
                if (!text.empty())
                    cb.HandleOutput(reinterpret_cast<unsigned char*>(text.data()), uint32_t(text.size()));
                else
                    cb.HandleOutput(reinterpret_cast<unsigned char*>(text.data()), 0);
                cb.DoProcessingAtEndOfXmlOutput();
            };
            if (sink == Sink::Raw) {
                XmlOutputBufferCallback cb(out);
                run(cb);
                EXPECT_EQ(Text(out), c.raw) << c.name;
            } else {
                XmlOutputEscapedKcptBufferCallback cb(out);
                run(cb);
                EXPECT_EQ(Text(out), c.pjl) << c.name;
            }
        }
    }
}

TEST(XmlSinks, TicketAfterOtherPjlLinesGetsNoFirstPrefix)
{
    const std::string head = "@PJL SET COPIES=1\r\n";
    const ByteBuffer alone = ExportDemoTicket(true, Sink::Pjl);
    const ByteBuffer after = ExportDemoTicket(
        true, Sink::Pjl, CKString(u"Quarterly report"),
        ByteBuffer(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
    const std::string prefix = "@PJL KCPT ";
    // Checked with ASSERT because the next line cuts off the prefix by length and would otherwise
    // compare the wrong text.
    ASSERT_EQ(Text(alone).compare(0, prefix.size(), prefix), 0);
    EXPECT_EQ(Text(after), head + Text(alone).substr(prefix.size()));
}

TEST(XmlSinks, HostileJobNameCannotStartADeviceCommand)
{
    // Holds a lone LF, a lone CR and a CR LF pair, each followed by text that would read as a PJL
    // command at the start of a line.
    const CKString hostile(u"Report\n@PJL SET JOBATTR=\"evil\"\r@PJL ENTER LANGUAGE=PCL\r\n@PJL RDYMSG");
    for (bool layout : {true, false}) {
        const std::string pjl = Text(ExportDemoTicket(layout, Sink::Pjl, hostile));
        // Every line of the stream is a comment line of the ticket.
        std::string xml;
        ASSERT_TRUE(StripPjl(pjl, xml)) << pjl;
        // Steps over each CR LF: with CR at 20, the position becomes 21 and the next line is
        // expected at 22, where the loop's own increment then goes. The last pair has nothing
        // after it, so no prefix is looked for.
        for (size_t at = 0; (at = pjl.find_first_of("\r\n", at)) != std::string::npos; ++at) {
            ASSERT_EQ(pjl.compare(at, 2, "\r\n"), 0) << "lone line break at " << at;
            ++at;
            if (at + 1 < pjl.size()) {
                EXPECT_EQ(pjl.compare(at + 1, 10, "@PJL KCPT "), 0);
            }
        }
        // Breaks inside the value are written as character references, so they cannot start a line
        // in the stream; quotes stay as they are in element text.
        EXPECT_NE(pjl.find("Report&#10;@PJL SET JOBATTR=\"evil\"&#13;@PJL ENTER LANGUAGE=PCL&#13;&#10;@PJL RDYMSG"),
                  std::string::npos);
        // The name reads back unchanged.
        MicrosoftXmlParser back(CKString(u"back"), false);
        back.parseOrThrow(xml.data(), xml.size());
        XmlDomNodePtr name =
            back.getDocument()->getDocumentElement().FindNamedChildElementNodeRecursive(u"job-name", 0);
        ASSERT_TRUE(name);
        // Also shows that CR survives: an XML parser turns a literal CR into LF, but not one given
        // as a reference.
        EXPECT_EQ(name->GetTextValue(), hostile);
    }
}

TEST(XmlSinks, XmllintAcceptsEveryStrippedExport)
{
    if (!XmllintAvailable())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // The third ticket has a name with line breaks and markup characters, which must be escaped
    // for the document to be well-formed.
    const std::vector<std::string> streams = {
        Text(ExportDemoTicket(true, Sink::Pjl)),
        Text(ExportDemoTicket(false, Sink::Pjl)),
        Text(ExportDemoTicket(true, Sink::Pjl, CKString(u"a\nb\r\nc<&>"))),
    };
    for (const std::string& pjl : streams) {
        std::string xml;
        ASSERT_TRUE(StripPjl(pjl, xml));
        EXPECT_EQ(Xmllint(xml), 0) << xml;
    }
    EXPECT_EQ(Xmllint(Text(ExportKcapContents1(true))), 0);
    EXPECT_NE(Xmllint("<a><b></a>"), 0);  // the check itself can fail
}
