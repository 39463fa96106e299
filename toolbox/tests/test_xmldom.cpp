// The XML DOM over libxml2: reading, walking, building, the saved form, the
// output sinks, and the refusal of documents that would reach outside their
// own bytes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

namespace {

namespace fs = std::filesystem;

// The save test asserts that this text is 146 bytes long and compares the ticket built on it with
// a golden file, so a change here has to be matched in both places. There is no line break after
// the root, though the saved form ends with one.
const char kKpifTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE kpif SYSTEM \"kpif-v02076.dtd\">\r\n"
    "<kpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"></kpif>";

// The encoding name is in lower case on purpose for the declaration test: a UTF-8 name is saved as
// it was spelled, while another encoding is replaced by "UTF-8".
const char kKcapTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><kcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\"> </kcap>";

// Passes the length of the string, so nothing depends on a terminating zero. On false the reason
// stays in the parser's GetParseError().
bool Parse(MicrosoftXmlParser& parser, const std::string& text) { return parser.parse(text.data(), text.size()); }

// Binary mode keeps each \r\n as it stands, which the byte comparison needs. A file that can't be
// opened gives an empty string, so the caller has to check for that before comparing.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf8(const CKString& s) { return s.ToUtf8(); }

// Records what the serialiser hands over.
class RecordingSink : public XmlOutputCallback {
public:
    // The flag goes to the base class and selects the indented form. With the default the text
    // equals SaveToBytes() less its final line break.
    explicit RecordingSink(bool legibility = false) : XmlOutputCallback(legibility) {}
    // Appends by length, since the bytes are not taken to be zero-terminated. The calls are
    // counted so that a test can tell one piece from several.
    void HandleOutput(unsigned char* const bytes, uint32_t length) override {
        ++calls;
        EXPECT_FALSE(ended) << "output after the end";
        text.append(reinterpret_cast<const char*>(bytes), length);
    }
    // Counts the ends as well as setting the flag: a second end would show as 2, and output after
    // the first end fails in HandleOutput.
    void DoProcessingAtEndOfXmlOutput() override {
        ++ends;
        ended = true;
    }
    int calls = 0;
    int ends = 0;
    bool ended = false;
    std::string text;
};

// A folder of its own, removed afterwards.
class TempFolder {
public:
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer. If it
    // fails, m_path stays empty and the destructor has nothing to remove.
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "xmldom-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made) m_path = made;
    }
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor: an exception leaving it would end the whole test run.
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    // The stream is a temporary, so it is flushed and closed at the end of its statement, and a
    // parser can read the complete file as soon as the path is returned.
    fs::path Write(const char* name, const std::string& content) const {
        fs::path p = m_path / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Has blank runs between the elements, blanks inside a value, a value that mixes text with an
// element, and an empty rule, so one walk meets each of these cases.
const char kWalkDocument[] =
    "<?xml version=\"1.0\"?>\n"
    "<constraints version=\"2\">\n"
    "  <!-- first rule -->\n"
    "  <rule name=\"a\" kind=\"x\">\n"
    "    <value>  12 </value>\n"
    "    <value>mixed <b>bold</b> tail</value>\n"
    "  </rule>\n"
    "  <rule name=\"b\"/>\n"
    "</constraints>\n";

// ---------------------------------------------------------------------------
// Reading and walking
// ---------------------------------------------------------------------------

TEST(XmlDomRead, WalksChildrenWithoutWhiteSpaceTextNodes) {
    MicrosoftXmlParser parser(u"ConstraintParser", false);
    ASSERT_TRUE(Parse(parser, kWalkDocument)) << Utf8(parser.GetParseError().message);
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.getNodeName(), u"constraints");
    // Four blank runs stand directly in the root: before the comment, before each rule and before
    // the end tag. Were they kept as text nodes, the count would be 7.
    EXPECT_EQ(root.getChildNodeCount(), 3);  // comment and two rules, no blank text

    XmlDomNode comment = root.getFirstChild();
    EXPECT_TRUE(comment.isComment());
    EXPECT_EQ(comment.getNodeName(), u"#comment");
    EXPECT_EQ(comment.getNodeValue(), u" first rule ");

    XmlDomNode rule = comment.getNextSibling();
    EXPECT_TRUE(rule.isElement());
    EXPECT_EQ(rule.getNodeName(), u"rule");
    EXPECT_EQ(rule.getChildNodeCount(), 2);
    // Without a name all child elements count; with a name just those that match it.
    EXPECT_EQ(rule.GetNumberOfElementNodes(), 2);
    EXPECT_EQ(rule.GetNumberOfElementNodes(u"value"), 2);
    EXPECT_EQ(rule.GetNumberOfElementNodes(u"other"), 0);

    XmlDomNode value = rule.getFirstChild();
    EXPECT_EQ(value.GetTextValue(), u"  12 ");  // text is not trimmed
    // The number is read from the untrimmed text: the two leading blanks are skipped and reading
    // stops at the blank after the digits.
    EXPECT_EQ(value.GetLongValue(), 12);
    XmlDomNode text = value.getFirstChild();
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.getNodeName(), u"#text");

    XmlDomNode mixed = value.getNextSibling();
    // The three children are the text "mixed ", the element b and the text " tail". The text value
    // joins the texts at all depths in document order, hence "mixed bold tail".
    EXPECT_EQ(mixed.getChildNodeCount(), 3);
    EXPECT_EQ(mixed.GetTextValue(), u"mixed bold tail");
    // Walking off the end gives an invalid node and no exception, so loops can test isValid(). The
    // line break before the end tag of the rule must not turn up as a further sibling.
    EXPECT_FALSE(mixed.getNextSibling().isValid());

    XmlDomNode last = rule.getNextSibling();
    EXPECT_EQ(last.getNodeName(), u"rule");
    EXPECT_FALSE(last.getFirstChild().isValid());
    EXPECT_FALSE(last.getNextSibling().isValid());
    // Equality compares the nodes and not the handles: getParentNode() makes a new handle, yet it
    // equals the root obtained earlier.
    EXPECT_EQ(last.getParentNode(), root);
}

TEST(XmlDomRead, XmlSpacePreserveKeepsWhiteSpace) {
    MicrosoftXmlParser parser(u"t", false);
    // The attribute covers b and what is below it, so its two blanks stay as text nodes around c
    // and make three children. The blank in d lies outside that scope and is dropped, which leaves
    // d with no children.
    ASSERT_TRUE(Parse(parser, "<a><b xml:space=\"preserve\"> <c/> </b><d> </d></a>"));
    XmlDomElement a = parser.getDocument()->getDocumentElement();
    XmlDomNode b = a.getFirstChild();
    EXPECT_EQ(b.getChildNodeCount(), 3);
    EXPECT_EQ(b.GetTextValue(), u"  ");
    EXPECT_EQ(b.getNextSibling().getChildNodeCount(), 0);
}

TEST(XmlDomRead, LongValues) {
    // Leading white space and a sign are accepted and reading stops at the first character that is
    // no digit, so " \n-17x" gives -17. Without digits the result is 0. A number beyond the range
    // is held at the nearest limit: 99999999999 gives 2147483647 and does not wrap round.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},           {" \n-17x", -17},        {"+5", 5},
        {"", 0},              {"abc", 0},              {"2147483647", 2147483647},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        MicrosoftXmlParser parser(u"t", false);
        ASSERT_TRUE(Parse(parser, std::string("<n>") + c.text + "</n>"));
        EXPECT_EQ(parser.getDocument()->getDocumentElement().GetLongValue(), c.expected) << c.text;
    }
}

TEST(XmlDomRead, AttributeLookups) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, kKpifTemplate));
    XmlDomElement root = parser.getDocument()->getDocumentElement();
    XmlDomNamedNodeMap map = root.getAttributes();
    // The three are version, cpss-version and xml:lang, all from the root's start tag; the
    // document type adds none.
    EXPECT_EQ(map.getLength(), 3);
    EXPECT_EQ(map.getNamedItem(u"cpss-version").getNodeValue(), u"2.07");
    EXPECT_EQ(map.getNamedItem(u"xml:lang").getNodeValue(), u"en-US");
    // The prefix xml is bound by the namespace standard itself, so it has a URI although the
    // document declares nothing. Lookup goes by the full name, which is why "lang" alone finds
    // nothing.
    EXPECT_EQ(map.getNamedItem(u"xml:lang").getNamespaceURI(), u"http://www.w3.org/XML/1998/namespace");
    EXPECT_FALSE(map.getNamedItem(u"lang").isValid());
    EXPECT_FALSE(map.getNamedItem(u"Version").isValid());  // case matters
    // Valid indexes run from 0 to 2. One past the end gives an invalid node.
    EXPECT_FALSE(map.getItem(3).isValid());
    // The map keeps the order of the source text, and index 0 is the first attribute written.
    EXPECT_EQ(map.getItem(0).getNodeName(), u"version");

    // The starting value is a marker: a lookup that fails must return false and leave it alone, so
    // callers can put a default in the variable beforehand.
    CKString value(u"unchanged");
    EXPECT_TRUE(root.GetAttribute(u"version", value));
    EXPECT_EQ(value, u"1.0");
    value = u"unchanged";
    EXPECT_FALSE(root.GetAttribute(u"missing", value));
    EXPECT_EQ(value, u"unchanged");

    // An invalid node answers empty values.
    XmlDomNode none;
    EXPECT_FALSE(none.GetAttribute(u"version", value));
    EXPECT_EQ(none.getAttributes().getLength(), 0);
    EXPECT_TRUE(none.GetTextValue().IsEmpty());
}

// ---------------------------------------------------------------------------
// Finding elements
// ---------------------------------------------------------------------------

TEST(XmlDomFind, ChildAndRecursiveByIndexInDocumentOrder) {
    MicrosoftXmlParser parser(u"Don't know", false);
    ASSERT_TRUE(Parse(parser,
                      "<r><job><name>1</name><sub><name>2</name></sub></job>"
                      "<name>3</name><job><name>4</name></job></r>"));
    XmlDomElement root = parser.getDocument()->getDocumentElement();

    // The names "1" and "2" come earlier in the document but lie inside job, so the search among
    // direct children passes over them.
    EXPECT_EQ(root.FindNamedChildElementNode(u"name")->GetTextValue(), u"3");  // direct child only
    EXPECT_FALSE(root.FindNamedChildElementNode(u"sub"));

    // The recursive search visits a node before what is below it, so the "2" nested inside the
    // first job comes before the "3" that stands directly in the root.
    const char16_t* expected[] = {u"1", u"2", u"3", u"4"};
    for (int i = 0; i < 4; ++i) {
        XmlDomNodePtr found = root.FindNamedChildElementNodeRecursive(u"name", i);
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->GetTextValue(), expected[i]);
    }
    // Four names exist, so index 4 is one too far. It gives an empty result just as the negative
    // index does, and neither throws.
    EXPECT_FALSE(root.FindNamedChildElementNodeRecursive(u"name", 4));
    EXPECT_FALSE(root.FindNamedChildElementNodeRecursive(u"name", -1));
    EXPECT_FALSE(root.FindNamedChildElementNodeRecursive(u"r", 0));  // below the node only

    // The index counts within the subtree searched: the fourth name of the document is number 0
    // below the second job.
    XmlDomNodePtr secondJob = root.FindNamedChildElementNodeRecursive(u"job", 1);
    ASSERT_TRUE(secondJob);
    EXPECT_EQ(secondJob->FindNamedChildElementNodeRecursive(u"name", 0)->GetTextValue(), u"4");
    EXPECT_EQ(root.getElementsByTagName(u"name").size(), 4u);
    // The star matches every element below the root: two job, one sub and four name elements make
    // 7. The root itself is not counted.
    EXPECT_EQ(root.getElementsByTagName(u"*").size(), 7u);
}

TEST(XmlDomFind, EmptyResultIsSafeToUseEitherWay) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r/>"));
    // The empty result tests false and equals nullptr, yet the arrow still leads to an invalid
    // node, so a caller that skips the test reads empty values.
    XmlDomNodePtr missing = parser.getDocument()->getDocumentElement().FindNamedChildElementNode(u"x");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing == nullptr);
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_FALSE(missing->isValid());             // no crash: an invalid node
    EXPECT_TRUE(missing->GetTextValue().IsEmpty());
    std::unique_ptr<XmlDomNode> owned = std::move(missing);
    EXPECT_EQ(owned, nullptr);
}

// ---------------------------------------------------------------------------
// Building and the saved form
// ---------------------------------------------------------------------------

// Builds the job ticket the way the layout wrapper does: line breaks and
// tabs as text nodes.
void BuildTicket(XmlDomDocument& doc) {
    XmlDomElement root = doc.getDocumentElement();
    // Puts a line break and the indent of the next tag into the parent as one text node. Before a
    // start tag the indent has the child's depth; before an end tag it is one tab shorter.
    auto lineBreak = [&](XmlDomNode& parent, const char16_t* indent) {
        parent.appendChild(*doc.createTextNode(CKString(u"\r\n") + indent));
    };
    lineBreak(root, u"\t");
    // appendChild returns a handle to the node in its new place, which is used below to fill the
    // element after it has joined the tree.
    XmlDomElement operation = root.appendChild(*doc.createElement(u"kpif-operation-attributes"));
    lineBreak(operation, u"\t\t");
    auto jobName = doc.createElement(u"job-name");
    jobName->setAttribute(u"syntax", u"name");
    // The text holds an ampersand, quotes and angle brackets, so the saved form has to escape it
    // and reading back has to undo that.
    jobName->appendChild(*doc.createTextNode(u"Q3 & \"R&D\" <draft>"));
    // Here the element gets its attribute and text while it is still outside the tree and is then
    // placed with its content in one step. Both orders of building have to give the same bytes.
    operation.appendChild(*jobName);
    lineBreak(operation, u"\t");
    lineBreak(root, u"\t");
    XmlDomElement templ = root.appendChild(*doc.createElement(u"job-template-attributes"));
    lineBreak(templ, u"\t\t");
    auto copies = doc.createElement(u"copies");
    copies->setAttribute(u"syntax", u"integer");
    copies->appendChild(*doc.createTextNode(u"2"));
    templ.appendChild(*copies);
    lineBreak(templ, u"\t\t");
    // This element gets an attribute but no children, which covers the short closed form.
    auto mediaCol = doc.createElement(u"media-col");
    mediaCol->setAttribute(u"syntax", u"collection");
    templ.appendChild(*mediaCol);
    lineBreak(templ, u"\t\t");
    auto message = doc.createElement(u"job-message-to-operator");
    message->setAttribute(u"syntax", u"text");
    // The line break and the tab have to be saved as character references. Written as they stand,
    // a parser would turn them into blanks, as XML prescribes for attribute values, and the value
    // read back would differ.
    message->setAttribute(u"note", u"a\"b<c>&d\r\ne\tf");
    // Characters outside ASCII take two or three bytes each in UTF-8, so a mistake in conversion
    // or in counting lengths shows in the golden comparison.
    message->appendChild(*doc.createTextNode(u"Gr\u00fc\u00dfe \u2013 \u65e5\u672c"));
    templ.appendChild(*message);
    lineBreak(templ, u"\t");
    // An empty indent puts the root's end tag at the start of its own line.
    lineBreak(root, u"");
}

TEST(XmlDomSave, BuiltTicketMatchesGoldenBytes) {
    const std::string golden = ReadFixture("xmldom_kpif_saved.xml");
    // ReadFixture gives an empty string for a missing file. Stopping here names that cause, where
    // the comparison would just show a long difference.
    ASSERT_FALSE(golden.empty());
    MicrosoftXmlParser parser(u"", false);
    // sizeof counts the terminating zero, hence the minus one. A changed template stops the test
    // here, before the golden bytes are compared.
    ASSERT_EQ(sizeof(kKpifTemplate) - 1, 146u);
    ASSERT_TRUE(Parse(parser, kKpifTemplate));
    auto doc = parser.getDocument();
    // The ticket is built through doc alone. The parser is not handed anything back, and still
    // writes the changed tree below, because both refer to the same content.
    BuildTicket(*doc);
    EXPECT_EQ(doc->SaveToBytes(), golden);

    // The parser writes the same document (the caller's changes included),
    // in one piece, without the final line break, then ends.
    RecordingSink sink;
    parser.convertToXmlStream(sink);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.ends, 1);
    // The golden file ends with \r\n. The stream leaves out those two bytes, and the rest must be
    // identical.
    EXPECT_EQ(sink.text, golden.substr(0, golden.size() - 2));

    // Read back, the attribute and the text are what was stored.
    MicrosoftXmlParser again(u"", false);
    // A second parser reads the golden bytes, so the checks below see what went through escaping
    // and back and not the strings still held by the first tree.
    ASSERT_TRUE(Parse(again, golden));
    XmlDomElement root = again.getDocument()->getDocumentElement();
    XmlDomNodePtr message = root.FindNamedChildElementNodeRecursive(u"job-message-to-operator", 0);
    ASSERT_TRUE(message);
    CKString note;
    ASSERT_TRUE(message->GetAttribute(u"note", note));
    EXPECT_EQ(note, u"a\"b<c>&d\r\ne\tf");
    EXPECT_EQ(message->GetTextValue(), u"Gr\u00fc\u00dfe \u2013 \u65e5\u672c");
    EXPECT_EQ(root.FindNamedChildElementNodeRecursive(u"job-name", 0)->GetTextValue(), u"Q3 & \"R&D\" <draft>");
}

TEST(XmlDomSave, DeclarationAndTopLevelForms) {
    // The cases pin the layout: each top-level node is followed by \r\n, an empty element is
    // closed in the short form, namespace declarations come before the attributes whatever their
    // order in the input, and a declaration appears only if the input had one. Latin-1 input is
    // saved as UTF-8, so the byte e9 becomes c3 a9.
    struct Case {
        const char* input;
        // A null pointer here means that the input must be refused, so there is no saved form to
        // compare.
        const char* saved;
    } cases[] = {
        // The blank inside the root is white space only: the root is empty.
        {kKcapTemplate,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<kcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\"/>\r\n"},
        {"<a><b></b>x</a>", "<a><b/>x</a>\r\n"},
        {"<?xml version='1.0' standalone='yes'?><!--c--><a/><?pi data?>",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!--c-->\r\n<a/>\r\n<?pi data?>\r\n"},
        {"<!DOCTYPE a PUBLIC \"-//X//Y\" \"a.dtd\"><a><![CDATA[x]]>y]]&gt;</a>",
         "<!DOCTYPE a PUBLIC \"-//X//Y\" \"a.dtd\">\r\n<a><![CDATA[x]]>y]]&gt;</a>\r\n"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\xc3\xa9</a>\r\n"},
        {"<p:a xmlns:p=\"urn:p\" x=\"1\" xmlns=\"urn:d\"><b/></p:a>",
         "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" x=\"1\"><b/></p:a>\r\n"},
        {"<a>&#1;&#13;</a>", nullptr},  // not XML 1.0: refused on input
    };
    for (const Case& c : cases) {
        MicrosoftXmlParser parser(u"t", false);
        bool ok = Parse(parser, c.input);
        if (!c.saved) {
            EXPECT_FALSE(ok) << c.input;
            continue;
        }
        ASSERT_TRUE(ok) << c.input << ": " << Utf8(parser.GetParseError().message);
        EXPECT_EQ(parser.getDocument()->SaveToBytes(), c.saved) << c.input;
    }

    // A CDATA section holding "]]>" is split; the control characters XML 1.0
    // forbids are left out of text, attributes, CDATA and comments (as they
    // stand or as references, no parser would read the document back); the
    // text form carries no encoding.
    XmlDomDocument doc;
    doc.SetXmlDeclaration(u"UTF-8");
    // The root element is appended to the document node itself, which AsNode() gives access to.
    // getDocumentElement() then finds it.
    doc.AsNode().appendChild(*doc.createElement(u"r"));
    XmlDomElement r = doc.getDocumentElement();
    // The literal is split after \x1b because E is a hexadecimal digit and would be read as part
    // of the escape. The two control characters vanish, while the tab is allowed and becomes a
    // reference, which gives "Epage&#9;".
    r.setAttribute(u"n", u"\x1b" u"E\x0cpage\t");
    // Without the control character the content is "a]]>b". It is cut between "]]" and ">", so
    // that neither of the two sections contains the end mark, and together they still hold the
    // same text.
    r.appendChild(*doc.createCDATASection(u"a]]>\x1f" u"b"));
    r.appendChild(*doc.createComment(u"c\x07"));
    // In this text the line break is written as it stands, unlike the tab in the attribute above.
    r.appendChild(*doc.createTextNode(u"\x01\r\n"));
    const std::string saved =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r n=\"Epage&#9;\"><![CDATA[a]]]]><![CDATA[>b]]><!--c-->\r\n</r>\r\n";
    EXPECT_EQ(doc.SaveToBytes(), saved);
    EXPECT_EQ(Utf8(doc.getXml()),
              "<?xml version=\"1.0\"?>\r\n<r n=\"Epage&#9;\"><![CDATA[a]]]]><![CDATA[>b]]><!--c-->\r\n</r>\r\n");
    // The form of a single element has neither the declaration nor a final line break; both belong
    // to the document.
    EXPECT_EQ(Utf8(r.getXml()), "<r n=\"Epage&#9;\"><![CDATA[a]]]]><![CDATA[>b]]><!--c-->\r\n</r>");
    MicrosoftXmlParser reread(u"t", false);
    EXPECT_TRUE(Parse(reread, saved)) << Utf8(reread.GetParseError().message);
}

// ---------------------------------------------------------------------------
// Output sinks
// ---------------------------------------------------------------------------

TEST(XmlDomStream, EmptyDocumentGivesOnlyTheEnd) {
    MicrosoftXmlParser parser(u"t", false);  // nothing parsed
    RecordingSink sink;
    // A parser that has read nothing can still be written. The sink gets no bytes but is told of
    // the end, so it can finish its work in this case too.
    parser.convertToXmlStream(sink);
    EXPECT_EQ(sink.calls, 0);
    EXPECT_EQ(sink.ends, 1);

    ASSERT_FALSE(Parse(parser, "<broken"));
    // A fresh sink is needed, as the first one has already seen its end and would report further
    // output as an error.
    RecordingSink afterFailure;
    parser.convertToXmlStream(afterFailure);
    EXPECT_EQ(afterFailure.calls, 0);
    EXPECT_EQ(afterFailure.ends, 1);
}

TEST(XmlDomStream, RemovesOneTrailingLineBreak) {
    // One pair of \r and \n is taken off, in either order. "ab\r\n\r\n" is 6 long and loses just
    // the last pair, giving 4; a single \n is no pair and stays. Inputs shorter than a pair have
    // to work too, which the empty text checks.
    struct Case {
        const char* in;
        size_t expected;
    } cases[] = {{"ab\r\n", 2}, {"ab\n\r", 2}, {"ab\r\n\r\n", 4}, {"ab\n", 3}, {"ab", 2}, {"\r\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.in);
        EXPECT_EQ(MicrosoftXmlParser::LengthWithoutOneTrailingLineBreak(bytes, std::strlen(c.in)), c.expected)
            << c.in;
    }
}

TEST(XmlDomStream, LegibleFormIndents) {
    MicrosoftXmlParser parser(u"t", false);
    // Element b holds only elements and is spread over lines, one tab per level. Element d holds
    // text, so its content stays on one line: added white space there would become part of the
    // text.
    ASSERT_TRUE(Parse(parser, "<a x=\"1\"><b><c/></b><d>t<e/></d></a>"));
    RecordingSink sink(true);
    parser.convertToXmlStream(sink);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.text, "<a x=\"1\">\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n\t<d>t<e/></d>\r\n</a>");
}

// ---------------------------------------------------------------------------
// Changing the tree
// ---------------------------------------------------------------------------

TEST(XmlDomEdit, AdjacentTextNodesStaySeparateNodes) {
    XmlDomDocument doc;
    XmlDomNode root = doc.AsNode().appendChild(*doc.createElement(u"r"));
    auto first = doc.createTextNode(u"\r\n");
    auto second = doc.createTextNode(u"\t");
    root.appendChild(*first);
    // libxml2's own xmlAddChild joins a text node to a text before it and frees the one passed in.
    // That would leave the second handle pointing at freed memory, so the DOM has to keep the two
    // nodes apart.
    root.appendChild(*second);
    EXPECT_EQ(root.getChildNodeCount(), 2);
    second->setNodeValue(u"\t\t");  // both handles still refer to live nodes
    EXPECT_EQ(first->getNodeValue(), u"\r\n");
    EXPECT_EQ(root.GetTextValue(), u"\r\n\t\t");
}

TEST(XmlDomEdit, InsertBetweenCloneAndMove) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r><a>1</a><b/></r>"));
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();

    auto group = doc->createElement(u"group");
    group->appendChild(*doc->createElement(u"own"));
    // The children of the root move into the group, after the child it already has: own, then a
    // and b. The group becomes the root's single child.
    root.insertNodeBetweenThisAndItsChildren(*group);
    EXPECT_EQ(doc->SaveToBytes(), "<r><group><own/><a>1</a><b/></group></r>\r\n");

    // A clone starts outside the tree, so it has no parent until it is appended. The deep form
    // copies the children; the shallow one does not.
    XmlDomNode copy = group->cloneNode(true);
    EXPECT_FALSE(copy.getParentNode().isValid());
    XmlDomNode shallow = group->cloneNode(false);
    EXPECT_FALSE(shallow.hasChildNodes());
    root.appendChild(copy);
    // The clone comes from the same document, so appending placed that very node and the handle
    // still refers to it. The new attribute shows in the second group alone.
    copy.getFirstChild().AsElement().setAttribute(u"k", u"v");  // the copy is independent
    EXPECT_EQ(doc->SaveToBytes(),
              "<r><group><own/><a>1</a><b/></group><group><own k=\"v\"/><a>1</a><b/></group></r>\r\n");

    // Appending a node that is in the tree moves it; removing keeps it usable.
    XmlDomNodePtr a = root.FindNamedChildElementNode(u"group")->FindNamedChildElementNode(u"a");
    root.appendChild(*a);
    XmlDomNode removed = root.removeChild(copy);
    EXPECT_EQ(doc->SaveToBytes(), "<r><group><own/><b/></group><a>1</a></r>\r\n");
    // The removed subtree still has its own a, as moving the original's a did not touch it, and it
    // can still be written as text.
    EXPECT_EQ(removed.getXml(), u"<group><own k=\"v\"/><a>1</a><b/></group>");
    // The node is no longer a child of the root, so removing it a second time is refused.
    EXPECT_THROW(root.removeChild(removed), ExceptionInvalidArgument);
}

TEST(XmlDomEdit, RefusesImpossibleChanges) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r><a><b/></a></r>"));
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();
    XmlDomNode a = root.getFirstChild();
    XmlDomNode b = a.getFirstChild();
    EXPECT_THROW(b.appendChild(a), ExceptionInvalidArgument);               // below itself
    EXPECT_THROW(a.appendChild(a), ExceptionInvalidArgument);
    // The root would have to become a child of its own grandchild, which would close the tree into
    // a ring.
    EXPECT_THROW(b.insertNodeBetweenThisAndItsChildren(root), ExceptionInvalidArgument);
    // A document takes one root element, and no text beside it, so both of these calls are
    // refused.
    EXPECT_THROW(doc->AsNode().appendChild(*doc->createElement(u"second")), ExceptionInvalidArgument);
    EXPECT_THROW(doc->AsNode().appendChild(*doc->createTextNode(u"x")), ExceptionInvalidArgument);
    EXPECT_THROW(doc->createElement(u"bad name"), ExceptionInvalidArgument);
    EXPECT_THROW(root.setAttribute(u"1x", u"v"), ExceptionInvalidArgument);
    XmlDomNode none;
    // An invalid node is refused as the argument and, in the next line, as the parent. Reading
    // from one gives empty values, but changing through one throws.
    EXPECT_THROW(root.appendChild(none), ExceptionInvalidArgument);
    EXPECT_THROW(none.appendChild(a), ExceptionInvalidArgument);
    // Each refusal has to come before the first change to the tree. A check made halfway through
    // would show here as a lost or moved node.
    EXPECT_EQ(doc->SaveToBytes(), "<r><a><b/></a></r>\r\n");  // nothing changed
}

TEST(XmlDomEdit, Utf8FormsAndAppendedTextBuildWhatTheTextFormsBuild) {
    XmlDomDocument wide;
    XmlDomElement a = wide.AsNode().appendChild(*wide.createElement(u"r")).AsElement();
    XmlDomElement wideChild = *wide.createElement(u"gr\u00FC\u00DFe");
    wideChild.setAttribute(u"syntax", u"na\u00EFve & \"q\"");
    // setText takes UTF-16 text and setTextUtf8 below takes bytes; the euro sign is one unit here
    // and three bytes there, and both must save alike.
    wideChild.setText(u"x < \u20AC");
    a.appendChild(wideChild);
    a.appendChild(*wide.createTextNode(u"\r\n\t"));

    XmlDomDocument narrow;
    XmlDomElement b = narrow.AsNode().appendChild(*narrow.createElement(u"r")).AsElement();
    // The literal is split because e is a hexadecimal digit: joined to \x9F it would change the
    // escape. The bytes spell the same name as the wide form above.
    XmlDomElement narrowChild = narrow.createElementUtf8("gr\xC3\xBC\xC3\x9F" "e");
    narrowChild.setAttributeUtf8("syntax", "na\xC3\xAFve & \"q\"");
    narrowChild.setTextUtf8("x < \xE2\x82\xAC");
    b.appendChild(narrowChild);
    // Makes the text node and places it in one call, in place of createTextNode followed by
    // appendChild, and returns a handle to the placed node.
    const XmlDomNode text = b.appendTextChild(u"\r\n\t");
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.getParentNode(), b);
    EXPECT_EQ(narrow.SaveToBytes(), wide.SaveToBytes());

    // The same checks as the text forms.
    EXPECT_THROW(narrow.createElementUtf8("bad name"), ExceptionInvalidArgument);
    EXPECT_THROW(b.setAttributeUtf8("1x", "v"), ExceptionInvalidArgument);
    EXPECT_THROW(narrow.AsNode().appendTextChild(u"x"), ExceptionInvalidArgument);
    EXPECT_THROW(XmlDomNode().appendTextChild(u"x"), ExceptionInvalidArgument);
    // Setting an empty text takes away the old content and leaves no empty text node behind, so
    // the element counts as having no children.
    narrowChild.setTextUtf8("");
    EXPECT_FALSE(narrowChild.hasChildNodes());
}

// Plain names are checked and looked up once per document and then found
// in a small table: names that share a place in it (same length, first and
// last letter), used in turn, each keep their own spelling, and a repeated
// attribute replaces its value; "xmlns", prefixed and checked names take
// the path they took before, in a parsed and in a new document alike.
TEST(XmlDomEdit, NamesUsedInTurnKeepTheirSpelling) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r xmlns:p=\"urn:p\"/>"));
    std::unique_ptr<XmlDomDocument> parsed = parser.getDocument();
    XmlDomDocument created;
    created.AsNode().appendChild(*created.createElement(u"r"));
    for (XmlDomDocument* doc : {parsed.get(), &created}) {
        SCOPED_TRACE(doc == &created ? "new document" : "parsed document");
        XmlDomElement root = doc->getDocumentElement();
        // The three spellings have length 3, begin with a and end with b, so they compete for one
        // place in the table. The repeats come after another name has taken that place, which
        // would show a stale spelling being returned.
        for (const char* name : {"a-b", "a.b", "axb", "a-b", "axb"}) {
            XmlDomElement e = doc->createElementUtf8(name);
            e.setAttributeUtf8(name, "1");
            // For the element a.b this is the attribute just set, so its value is replaced and the
            // saved element carries a.b once, with "2". The other elements get a second attribute.
            e.setAttributeUtf8("a.b", "2");
            root.appendChild(e);
        }
        XmlDomElement last = XmlDomElement(root.getLastChild());
        // This makes a namespace declaration and no ordinary attribute: it is saved ahead of axb
        // although it was set later. It has to come before the next line, which uses its prefix.
        last.setAttributeUtf8("xmlns:s", "urn:s");
        last.setAttributeUtf8("s:q", "3");
        last.setAttributeUtf8("a.b", "4");
        // The refused name has the same length, first and last letter as the stored ones. A lookup
        // that trusted those three alone would let it pass, so the full spelling has to be
        // compared.
        EXPECT_THROW(doc->createElementUtf8("a b"), ExceptionInvalidArgument);
        EXPECT_THROW(last.setAttributeUtf8("-ab", "v"), ExceptionInvalidArgument);
        const std::string saved = doc->SaveToBytes();
        // Searches for the end of the text and does not compare the whole, because the start tag
        // of the root differs: the parsed document declares a namespace there and the new one does
        // not.
        EXPECT_NE(saved.find("<a-b a-b=\"1\" a.b=\"2\"/><a.b a.b=\"2\"/><axb axb=\"1\" a.b=\"2\"/>"
                             "<a-b a-b=\"1\" a.b=\"2\"/><axb xmlns:s=\"urn:s\" axb=\"1\" a.b=\"4\" s:q=\"3\"/></r>"),
                  std::string::npos)
            << saved;
    }
}

// Nodes made, moved and taken out many times are each freed once with the
// document (the sanitizer build reports a double free or a leak).
TEST(XmlDomEdit, NodesMovedBackAndForthAreFreedOnceWithTheDocument) {
    XmlDomDocument doc;
    XmlDomElement root = doc.AsNode().appendChild(*doc.createElement(u"r")).AsElement();
    XmlDomElement left = root.appendChild(*doc.createElement(u"left"));
    XmlDomElement right = root.appendChild(*doc.createElement(u"right"));
    XmlDomElement moved = left.appendChild(*doc.createElement(u"m"));
    for (int i = 0; i < 5000; ++i) {
        (i % 2 ? left : right).appendChild(moved);
        // Takes out the element that has just received the moved node. For i = 0 that is right,
        // for i = 3 left, so over the rounds both sides are detached with the node inside them.
        if (i % 3 == 0) root.removeChild(i % 2 ? left : right);
        // Puts back what the round before took out: round 0 removes right and round 1 appends it,
        // round 3 removes left and round 4 appends it. Without this the next removal of that
        // element would throw.
        if (i % 3 == 1) root.appendChild(i % 2 ? right : left);
        // The handle ends with the statement. The node has no parent and no handle then, yet it
        // still has to be freed, and just once.
        doc.createTextNode(u"dropped");  // never placed in the tree
    }
    // Round 4999 is odd, so the moved node ends in left, and it also puts right back, so both
    // sides are in the tree here. Removing left takes the node along: left has no parent
    // afterwards, but the node still has left.
    root.removeChild(left);
    EXPECT_FALSE(left.getParentNode().isValid());
    EXPECT_TRUE(moved.getParentNode().isValid());
}

// Short texts (up to 15 bytes) are held inside their text nodes: they read,
// change, copy, move and save as any other text, in a parsed document and a
// new one alike, and are freed once (the sanitizer build reports a bad free).
TEST(XmlDomEdit, ShortAndLongTextsBehaveAlike) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r a=\"parsed\"><p>parsed text</p></r>"));
    std::unique_ptr<XmlDomDocument> parsed = parser.getDocument();
    XmlDomDocument created;
    created.AsNode().appendChild(*created.createElement(u"r"));
    // Fifteen bytes is the longest text held inside a node and sixteen the shortest that is not,
    // so a change from one to the other crosses the limit.
    const std::string fifteen(15, 'x'), sixteen(16, 'y');
    for (XmlDomDocument* doc : {parsed.get(), &created}) {
        SCOPED_TRACE(doc == &created ? "new document" : "parsed document");
        XmlDomElement root = doc->getDocumentElement();
        XmlDomElement e = doc->createElementUtf8("e");
        e.setAttributeUtf8("s", "integer");
        // An empty value has to be saved as empty="" and must not make the attribute disappear.
        e.setAttributeUtf8("empty", "");
        e.setTextUtf8(fifteen);
        XmlDomNode text = e.getFirstChild();
        EXPECT_EQ(Utf8(text.getNodeValue()), fifteen);
        // Goes from the inner storage to a separate one, and the next change goes back to two
        // bytes. Each switch has to free what was allocated and nothing else.
        text.setNodeValue(CKString::FromUtf8(sixteen));
        EXPECT_EQ(Utf8(e.GetTextValue()), sixteen);
        text.setNodeValue(u"12");
        e.setAttributeUtf8("s", "rangeOfInteger");
        root.appendTextChildUtf8("\r\n\t");
        root.appendChild(e);
        // The copy is made while the text is "12". The original is set to sixteen letters
        // afterwards, so a copy that shared the storage would show the wrong text in the saved
        // form.
        XmlDomNode copy = e.cloneNode(true);
        root.appendChild(copy.AsElement());
        root.appendTextChildUtf8("\r\n");
        e.setTextUtf8(sixteen);
        XmlDomElement other = doc->createElementUtf8("o");
        // The copy already stands in the root and is moved out of it into an element that is not
        // in the tree yet. It must therefore appear once, inside o, and no longer beside e.
        other.appendChild(copy.AsElement());
        root.appendChild(other);
        const std::string saved = doc->SaveToBytes();
        const std::string expected = "<e s=\"rangeOfInteger\" empty=\"\">" + sixteen +
                                     "</e>\r\n<o><e s=\"rangeOfInteger\" empty=\"\">12</e></o></r>\r\n";
        EXPECT_NE(saved.find("\r\n\t" + expected), std::string::npos) << saved;
    }
}

TEST(XmlDomEdit, HandlesOutliveTheirDocumentAndParser) {
    // Both handles are declared outside the block, so they outlive the parser and the document
    // made in it. Each one has to keep the content it refers to alive.
    XmlDomNode kept;
    XmlDomNode detached;
    {
        MicrosoftXmlParser parser(u"t", false);
        ASSERT_TRUE(Parse(parser, "<r><a>text</a></r>"));
        auto doc = parser.getDocument();
        kept = doc->getDocumentElement().getFirstChild();
        detached = *doc->createElement(u"loose");
        auto attr = doc->getDocumentElement().getAttributes();
        doc->getDocumentElement().AsElement().setAttribute(u"x", u"1");
        // The first call finds the attribute and reports true; the second finds nothing left and
        // reports false without throwing.
        EXPECT_TRUE(doc->getDocumentElement().AsElement().removeAttribute(u"x"));
        EXPECT_FALSE(doc->getDocumentElement().AsElement().removeAttribute(u"x"));
    }
    EXPECT_EQ(kept.GetTextValue(), u"text");
    EXPECT_EQ(kept.getParentNode().getNodeName(), u"r");
    // Joins two nodes after the document object is gone. One had a place in the tree and the other
    // never did, but they come from the same document, so the node itself is moved in.
    kept.appendChild(detached);
    EXPECT_EQ(kept.getXml(), u"<a>text<loose/></a>");
}

TEST(XmlDomEdit, AttributeChangesKeepHandlesUsable) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r x=\"1\" xml:lang=\"en\"/>"));
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();
    XmlDomNode attr = root.getAttributes().getNamedItem(u"x");
    // The value has to be changed within the existing attribute. Were the attribute removed and
    // made anew, the handle taken above would refer to a node that is no longer part of the
    // element.
    root.setAttribute(u"x", u"2");
    root.setAttribute(u"xml:lang", u"de");
    EXPECT_EQ(attr.getNodeValue(), u"2");
    attr.setNodeValue(u"3");
    // xml:lang must be recognised as the attribute that is already there. Setting it without
    // regard to the prefix would add a third one.
    EXPECT_EQ(root.getAttributes().getLength(), 2);
    EXPECT_EQ(doc->SaveToBytes(), "<r x=\"3\" xml:lang=\"de\"/>\r\n");
}

TEST(XmlDomEdit, NodesOfAnotherDocumentAreCopiedIn) {
    MicrosoftXmlParser source(u"s", false);
    ASSERT_TRUE(Parse(source, "<s xmlns:q=\"urn:q\"><q:item q:k=\"1\">v</q:item></s>"));
    // The document handle is a temporary that ends here, while the item goes on being used below.
    XmlDomNode item = source.getDocument()->getDocumentElement().getFirstChild();

    XmlDomDocument target;
    XmlDomNode root = target.AsNode().appendChild(*target.createElement(u"t"));
    // A node can belong to one document only, so a node from elsewhere is copied and the copy is
    // what appendChild returns. Code that goes on working with the argument would change the
    // source document.
    XmlDomNode copy = root.appendChild(item);
    EXPECT_FALSE(copy == item);
    EXPECT_EQ(item.getParentNode().getNodeName(), u"s");  // the original stays
    // The prefix is declared on the source's root, which is not copied. The copy gets the
    // declaration itself, and its attribute q:k relies on it as well.
    EXPECT_EQ(target.SaveToBytes(), "<t><q:item xmlns:q=\"urn:q\" q:k=\"1\">v</q:item></t>\r\n");
    EXPECT_EQ(copy.getNamespaceURI(), u"urn:q");
}

// ---------------------------------------------------------------------------
// Namespaces, XPath, text loading
// ---------------------------------------------------------------------------

const char kPsf[] = "http://schemas.example.com/2003/08/printing/printschemaframework";
const char kPsk[] = "http://schemas.example.com/2003/08/printing/printschemakeywords";

TEST(XmlDomNamespaces, CreateSelectAndSave) {
    const CKString psf = CKString::FromUtf8(kPsf);
    const CKString psk = CKString::FromUtf8(kPsk);
    XmlDomDocument doc;
    doc.SetXmlDeclaration(u"UTF-8");
    auto ticket = doc.createElementNS(psf, u"psf:PrintTicket");
    // No element or attribute is in this second namespace; its prefix occurs just inside attribute
    // values. The tree can't tell that it is needed, so it is declared by hand as an attribute.
    ticket->setAttribute(u"xmlns:psk", psk);
    ticket->setAttribute(u"version", u"1");
    doc.AsNode().appendChild(*ticket);
    auto feature = doc.createElementNS(psf, u"psf:Feature");
    feature->setAttribute(u"name", u"psk:PageMediaSize");
    auto option = doc.createElementNS(psf, u"psf:Option");
    option->setAttributeNS(psf, u"psf:constrained", u"psk:None");
    feature->appendChild(*option);
    // The feature and the option were each made with the namespace while they stood apart. Once
    // they are below the ticket its declaration serves them all, and the saved form contains it
    // once.
    ticket->appendChild(*feature);

    const std::string expected = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<psf:PrintTicket xmlns:psf=\"") +
                                 kPsf + "\" xmlns:psk=\"" + kPsk +
                                 "\" version=\"1\"><psf:Feature name=\"psk:PageMediaSize\">"
                                 "<psf:Option psf:constrained=\"psk:None\"/></psf:Feature></psf:PrintTicket>\r\n";
    EXPECT_EQ(doc.SaveToBytes(), expected);
    EXPECT_EQ(option->getNamespaceURI(), psf);
    EXPECT_EQ(option->getBaseName(), u"Option");
    EXPECT_EQ(option->getPrefix(), u"psf");

    // Selection prefixes need not match the document's.
    EXPECT_FALSE(doc.setSelectionNamespaces(u"xmlns:f=noquotes"));
    ASSERT_TRUE(doc.setSelectionNamespaces(CKString(u"xmlns:f='") + psf + u"' xmlns:k=\"" + psk + u"\""));
    // The path says f where the document says psf: prefixes are resolved through the selection
    // namespaces, and what is compared is the URI.
    std::vector<XmlDomNode> options = doc.AsNode().selectNodes(u"/f:PrintTicket/f:Feature[@name='psk:PageMediaSize']/f:Option");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0], *option);
    // The path has no leading slash, so it starts at the ticket's children. An attribute can be
    // the result as well as an element.
    XmlDomNodePtr attr = ticket->selectSingleNode(u"f:Feature/f:Option/@f:constrained");
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->getNodeValue(), u"psk:None");
    // Finding nothing is a normal, empty result. A path that can't be read, one that gives a
    // number in place of nodes, and an unknown prefix all throw.
    EXPECT_FALSE(ticket->selectSingleNode(u"f:Missing"));
    EXPECT_THROW(ticket->selectNodes(u"f:Feature[@"), ExceptionInvalidArgument);
    EXPECT_THROW(ticket->selectNodes(u"count(*)"), ExceptionInvalidArgument);
    EXPECT_THROW(ticket->selectNodes(u"u:Feature"), ExceptionInvalidArgument);  // unknown prefix

    CKString declared;
    // libxml2 keeps namespace declarations apart from the attributes of an element, so
    // GetAttribute has to look there too for a name that starts with xmlns.
    EXPECT_TRUE(ticket->GetAttribute(u"xmlns:psk", declared));
    EXPECT_EQ(declared, psk);
}

TEST(XmlDomNamespaces, MovedElementsKeepTheirNamespace) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r><x:a xmlns:x=\"urn:x\"><x:b/></x:a><c/></r>"));
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();
    XmlDomNodePtr b = root.FindNamedChildElementNodeRecursive(u"x:b", 0);
    ASSERT_TRUE(b);
    // The element leaves the scope of the declaration on x:a, and c has none for that prefix. The
    // moved element therefore gets its own, and the old one stays where it was.
    root.FindNamedChildElementNode(u"c")->appendChild(*b);
    EXPECT_EQ(doc->SaveToBytes(), "<r><x:a xmlns:x=\"urn:x\"/><c><x:b xmlns:x=\"urn:x\"/></c></r>\r\n");
    EXPECT_EQ(b->getNamespaceURI(), u"urn:x");
}

// A subtree built outside the tree takes its own declarations along; one
// taken out of the tree and put back elsewhere gets the declarations it used
// from its old place.
TEST(XmlDomNamespaces, SubtreesBuiltOrTakenOutsideTheTree) {
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<r><s xmlns:x=\"urn:x\"><a><x:b/></a></s><t/></r>"));
    auto doc = parser.getDocument();
    XmlDomElement root = doc->getDocumentElement();
    // Both elements use the same namespace and are joined before they enter the tree, so one
    // declaration on y:p has to be enough for the pair.
    std::unique_ptr<XmlDomElement> p = doc->createElementNS(u"urn:y", u"y:p");
    std::unique_ptr<XmlDomElement> q = doc->createElementNS(u"urn:y", u"y:q");
    p->appendChild(*q);
    root.appendChild(*p);
    EXPECT_EQ(doc->SaveToBytes(), "<r><s xmlns:x=\"urn:x\"><a><x:b/></a></s><t/>"
                                  "<y:p xmlns:y=\"urn:y\"><y:q/></y:p></r>\r\n");

    XmlDomNodePtr a = root.FindNamedChildElementNodeRecursive(u"a", 0);
    XmlDomNodePtr t = root.FindNamedChildElementNode(u"t");
    ASSERT_TRUE(a && t);
    // Here a itself has no namespace, but x:b below it uses the declaration on s. After the
    // removal that declaration is no longer above it, so the link has to survive the time outside
    // the tree.
    a->getParentNode().removeChild(*a);
    t->appendChild(*a);
    // The declaration lands on a, the top of the subtree that was moved, and not on x:b, which
    // uses it. The element s keeps its own although nothing below it needs it now.
    EXPECT_EQ(doc->SaveToBytes(), "<r><s xmlns:x=\"urn:x\"/><t><a xmlns:x=\"urn:x\"><x:b/></a></t>"
                                  "<y:p xmlns:y=\"urn:y\"><y:q/></y:p></r>\r\n");
}

TEST(XmlDomNamespaces, LoadXmlFromTextAndGetXml) {
    XmlDomDocument doc;
    // The text is a string: its declared encoding does not apply.
    ASSERT_TRUE(doc.loadXML(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a n=\"\u00e9\">\u65e5</a>"));
    EXPECT_EQ(doc.getDocumentElement().GetTextValue(), u"\u65e5");
    EXPECT_EQ(doc.getXml(), u"<?xml version=\"1.0\"?>\r\n<a n=\"\u00e9\">\u65e5</a>\r\n");
    // The encoding named in the text can still be asked for, although it played no part in
    // reading. Saving to bytes writes UTF-8 and says so in the declaration.
    EXPECT_EQ(doc.GetXmlDeclarationEncoding(), u"UTF-16");
    EXPECT_EQ(doc.SaveToBytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a n=\"\xc3\xa9\">\xe6\x97\xa5</a>\r\n");

    XmlDomNode old = doc.getDocumentElement();
    EXPECT_FALSE(doc.loadXML(u"<a><b></a>"));
    // The new text has to be parsed in full before it replaces the old content. This differs from
    // MicrosoftXmlParser, where a failed parse leaves an empty document.
    EXPECT_EQ(doc.getDocumentElement(), old);  // unchanged after a failure
    ASSERT_TRUE(doc.loadXML(u"<z/>"));
    // A successful load replaces the declaration along with the tree; the one from the first text
    // must not remain.
    EXPECT_FALSE(doc.HasXmlDeclaration());
    EXPECT_EQ(old.getNodeName(), u"a");  // an earlier handle keeps the earlier content
}

// ---------------------------------------------------------------------------
// Failures and the throwing forms
// ---------------------------------------------------------------------------

// An element with more attributes than the cap is refused before libxml2
// reads it (its duplicate check is quadratic): at the cap it is read; "="
// inside quoted values, comments, CDATA sections, processing instructions
// and the document type do not count; UTF-16 documents are counted too.
TEST(XmlDomParser, AnElementWithTooManyAttributesIsRefused) {
    const size_t cap = MicrosoftXmlParser::kMaximumAttributesPerElement;
    // Numbers the attributes a0, a1 and so on, so that they are all different. With equal names
    // the parser would refuse the text as a duplicate, and the cap would not be what is tested.
    auto element = [](size_t attributes, const std::string& value = "v") {
        std::string text = "<r><e";
        for (size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"" + value + "\"";
        return text + "/></r>";
    };
    // Each character becomes two bytes with a zero for the high half, before it or after it
    // depending on the byte order. That is correct for ASCII only, which is all these texts
    // contain.
    auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (char c : text) {
            if (bigEndian) out += '\0';
            out += c;
            if (!bigEndian) out += '\0';
        }
        return out;
    };
    std::string noise = "<!DOCTYPE r [<!ELEMENT r ANY>]><?pi a=b a=b?><!-- a=b a=b -->";
    std::string manyInCData = "<![CDATA[";
    // Runs up to and including the cap, so there is one pair too many if the content of the
    // section were counted.
    for (size_t i = 0; i <= cap; ++i) manyInCData += "x=y ";
    manyInCData += "]]>";
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {element(cap), true},
        {element(cap + 1), false},
        {element(cap, "=="), true},
        {noise + element(cap), true},
        {"<r>" + manyInCData + "</r>", true},
        {utf16(element(cap), false), true},
        {utf16(element(cap + 1), false), false},
        {utf16(element(cap + 1), true), false},
        {element(120000), false},
    };
    for (const auto& c : cases) {
        MicrosoftXmlParser parser(u"t", false);
        // The size is passed explicitly: in the UTF-16 texts every second byte after the mark is
        // zero, and a length found by strlen would end at the first of them.
        EXPECT_EQ(parser.parse(c.text.data(), c.text.size()), c.read) << c.text.substr(0, 80);
        if (!c.read) {
            EXPECT_EQ(parser.GetParseError().code, MicrosoftXmlParser::kParseCodeErrorDuringParse);
            // The message matters as much as the refusal: it proves that the count stopped the
            // text and not some other parse error.
            EXPECT_EQ(Utf8(parser.GetParseError().message), "an element has too many attributes");
        }
    }
}

TEST(XmlDomParser, FailuresAndTheirCodes) {
    // Nothing at all, blanks alone and a declaration without a root count as an empty document.
    // Everything else that fails, from a lone bracket to a repeated attribute, shares the other
    // code.
    struct Case {
        const char* text;
        uint16_t code;
    } cases[] = {
        {"", MicrosoftXmlParser::kParseCodeEmptyDocument},
        {"  \r\n ", MicrosoftXmlParser::kParseCodeEmptyDocument},
        {"<?xml version=\"1.0\"?>", MicrosoftXmlParser::kParseCodeEmptyDocument},
        {"<", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<a>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<a></b>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<a/><b/>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"plain text", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<a>&bogus;</a>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<p:a/>", MicrosoftXmlParser::kParseCodeErrorDuringParse},  // undeclared prefix
        {"<a>\xff\xfe</a>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
        {"<a b='1' b='2'/>", MicrosoftXmlParser::kParseCodeErrorDuringParse},
    };
    for (const Case& c : cases) {
        // libxml2 prints errors to stderr unless it is told otherwise. The capture covers both
        // ways of parsing, and the check at the end of the loop requires silence.
        testing::internal::CaptureStderr();
        MicrosoftXmlParser parser(u"ConstraintParser", false);
        EXPECT_FALSE(Parse(parser, c.text)) << c.text;
        EXPECT_EQ(parser.GetParseError().code, c.code) << c.text;
        EXPECT_FALSE(parser.GetParseError().message.IsEmpty()) << c.text;
        // getDocument() gives a document even after a failure; it is the root that is invalid.
        // Callers can go through it without a null test.
        EXPECT_FALSE(parser.getDocument()->getDocumentElement().isValid());
        try {
            // Parses the same text again with the same parser, so the throwing form has to give
            // the same code and must not be disturbed by the failure before it.
            parser.parseOrThrow(c.text, std::strlen(c.text));
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const KpifParseException& e) {
            EXPECT_EQ(e.GetParseCode(), c.code) << c.text;
            // The name given to the constructor appears in the message, which tells a reader of a
            // log whose parse went wrong.
            EXPECT_NE(Utf8(e.GetMessage()).find("ConstraintParser"), std::string::npos);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
    }

    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, "<a>\n<b></c></a>") == false);
    EXPECT_EQ(parser.GetParseError().line, 2);
    EXPECT_GT(parser.GetParseError().parserErrorNumber, 0);
    // A failure after a success leaves an empty document.
    ASSERT_TRUE(Parse(parser, "<ok/>"));
    ASSERT_FALSE(Parse(parser, "<bad"));
    EXPECT_FALSE(parser.getDocument()->getDocumentElement().isValid());
}

TEST(XmlDomParser, NestingBeyondTheLimitIsRefused) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<n>";
        s += "x";
        for (int i = 0; i < depth; ++i) s += "</n>";
        return s;
    };
    MicrosoftXmlParser parser(u"t", false);
    ASSERT_TRUE(Parse(parser, nested(200)));
    XmlDomElement root = parser.getDocument()->getDocumentElement();
    // The root is the first of the 200 elements and is not part of its own search. That leaves 199
    // below it with indexes 0 to 198, and the last is the innermost one, which holds the text.
    EXPECT_EQ(root.FindNamedChildElementNodeRecursive(u"n", 198)->GetTextValue(), u"x");
    EXPECT_EQ(parser.getDocument()->SaveToBytes(), nested(200) + "\r\n");
    // Depth 200 must be read and depth 5000 refused, so the limit lies somewhere between the two.
    EXPECT_FALSE(Parse(parser, nested(5000)));
}

TEST(XmlDomParser, LoadsFiles) {
    TempFolder folder;
    // The mark's three bytes must be skipped and not taken for text before the root, which would
    // make the document invalid.
    const fs::path good = folder.Write("good.xml", "\xEF\xBB\xBF<a>1</a>");  // with a byte-order mark
    const fs::path bad = folder.Write("bad.xml", "<a>");

    MicrosoftXmlParser parser(u"Don't Know", false);
    ASSERT_TRUE(parser.load(CKString::FromUtf8(good.string())));
    EXPECT_EQ(parser.getDocument()->getDocumentElement().GetLongValue(), 1);
    // With a string as its argument parse() takes the path of a file and not XML text; the form
    // with a pointer and a length takes the text.
    EXPECT_TRUE(parser.parse(CKString::FromUtf8(good.string())));
    EXPECT_FALSE(parser.load(CKString::FromUtf8(bad.string())));
    EXPECT_FALSE(parser.load(CKString::FromUtf8((folder.Path() / "missing.xml").string())));
    EXPECT_FALSE(parser.load(CKString::FromUtf8(folder.Path().string())));  // a folder
    // Good content was loaded at the start, but each failed load has to clear it, even when the
    // file could not be opened at all.
    EXPECT_FALSE(parser.getDocument()->getDocumentElement().isValid());

    // The throwing form tells the two failures apart: a file that can't be opened and a file that
    // was read but is not well-formed have different exception types.
    EXPECT_THROW(parser.loadOrThrow(CKString::FromUtf8((folder.Path() / "missing.xml").string())),
                 ExceptionCreateFileForReading);
    EXPECT_THROW(parser.loadOrThrow(CKString::FromUtf8(bad.string())), KpifParseException);

    ByteBuffer bytes(reinterpret_cast<const uint8_t*>("<b/>"), 4);
    // The parser has just failed and thrown, and it has to be usable for the next document without
    // being made again.
    EXPECT_NO_THROW(parser.parseOrThrow(bytes));
    EXPECT_EQ(parser.getDocument()->getDocumentElement().getNodeName(), u"b");
}

TEST(XmlDomParser, ParallelParsesStayQuietAndSeparate) {
    // Capturing starts before the first thread and ends after the last join, so a message printed
    // by any of them is seen.
    testing::internal::CaptureStderr();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number t is captured by value because the loop goes on changing it while the threads
        // run. The counter is shared by reference and atomic, and it outlives the threads since
        // they are joined below.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 50; ++i) {
                MicrosoftXmlParser parser(u"t", false);
                // Threads with neighbouring numbers do opposite things in the same round, so good
                // and broken documents are likely to be parsed at the same moment. Errors kept in
                // shared state would then turn up in the wrong parser.
                const bool good = (i + t) % 2 == 0;
                const std::string text = good ? "<a n=\"" + std::to_string(i) + "\"/>" : "<a n=\"1\"></b>";
                if (Parse(parser, text) != good) ++wrong;
                if (!good && parser.GetParseError().line != 1) ++wrong;
                // The attribute carries the round number, so a value from another parse is noticed
                // unless that one happens to be in the same round.
                CKString n;
                if (good && (!parser.getDocument()->getDocumentElement().GetAttribute(u"n", n) ||
                             n != CKString::FromUtf8(std::to_string(i))))
                    ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---------------------------------------------------------------------------
// Safety: nothing outside the given bytes is ever read
// ---------------------------------------------------------------------------

TEST(XmlDomSafety, EntitiesAndExternalResources) {
    TempFolder folder;
    const std::string secret = "TOPSECRET-4711";
    const fs::path secretFile = folder.Write("secret.txt", secret);
    // This file could leak the marker in two ways: through the entity, which points at the other
    // file, and through a default value for an attribute named extra, which would appear on r
    // without any reference.
    const fs::path externalDtd = folder.Write(
        "ext.dtd", "<!ENTITY leak SYSTEM \"file://" + secretFile.string() + "\"><!ATTLIST r extra CDATA \"" + secret +
                       "\">");
    const std::string secretUrl = "file://" + secretFile.string();
    const std::string dtdUrl = "file://" + externalDtd.string();

    // An entity declared inside the document is refused even when it is internal or not
    // referenced. A document type that merely names an outside file is accepted as long as nothing
    // refers to its content, and an XInclude element is kept as an ordinary element.
    struct Case {
        const char* what;
        std::string text;
        bool accepted;  // accepted documents must not carry the secret either
    } cases[] = {
        {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><r>&x;</r>", false},
        {"external entity, not referenced", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><r/>", false},
        {"external entity in an attribute", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><r a=\"&x;\"/>",
         false},
        {"internal entity", "<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>", false},
        {"billion laughs",
         "<!DOCTYPE r [<!ENTITY l0 \"lol\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
         "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\"><!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
         "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\"><!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
         "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\"><!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
         "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\"><!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">"
         "]><r a=\"&l9;\">&l9;</r>",
         false},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]><r>&leak;</r>", false},
        {"unparsed entity", "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"" + secretUrl +
                                "\" NDATA n>]><r/>",
         false},
        {"external subset with its entity", "<!DOCTYPE r SYSTEM \"" + dtdUrl + "\"><r>&leak;</r>", false},
        {"external subset, entity in an attribute", "<!DOCTYPE r SYSTEM \"" + dtdUrl + "\"><r a=\"&leak;\"/>", false},
        {"external subset, no references", "<!DOCTYPE r SYSTEM \"" + dtdUrl + "\"><r/>", true},
        {"XInclude", "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + secretUrl +
                         "\" parse=\"text\"/></r>",
         true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        MicrosoftXmlParser parser(u"t", false);
        const bool ok = Parse(parser, c.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.accepted) << c.what << ": " << Utf8(parser.GetParseError().message);
        EXPECT_EQ(err, "") << c.what;
        if (!c.accepted) {
            EXPECT_EQ(parser.GetParseError().code, MicrosoftXmlParser::kParseCodeErrorDuringParse) << c.what;
        }
        // Looks at the saved form for refused texts as well, since a parse that stopped midway
        // could have left part of a tree behind.
        const std::string saved = parser.getDocument()->SaveToBytes();
        EXPECT_EQ(saved.find(secret), std::string::npos) << c.what;
        // A parser may quote the text near an error, so the message is another way for the content
        // of the file to get out.
        EXPECT_EQ(Utf8(parser.GetParseError().message).find(secret), std::string::npos) << c.what;
        if (ok) {
            CKString extra;
            // The default for this attribute exists only in the outside file. If it were present,
            // that file would have been read, even though the marker was not found elsewhere.
            EXPECT_FALSE(parser.getDocument()->getDocumentElement().GetAttribute(u"extra", extra)) << c.what;
        }
    }
    // Refusals are marked as such.
    MicrosoftXmlParser parser(u"t", false);
    EXPECT_FALSE(Parse(parser, cases[0].text));
    // This flag separates a refusal on these grounds from an ordinary syntax error, which has the
    // same code.
    EXPECT_TRUE(parser.GetParseError().refusedUnsafeContent);
}

TEST(XmlDomSafety, NoNetworkAccess) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel test runs don't collide. getsockname
    // below finds out which one it was, and the URL is built from that.
    address.sin_port = 0;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the system completes connections by itself and queues them, so no thread has to
    // accept while the documents are parsed.
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    // Each document names the listener by a different route: the document type with and without a
    // public name, a general and a parameter entity, XInclude, and a schema location.
    const std::string documents[] = {
        "<!DOCTYPE r SYSTEM \"" + url + ".dtd\"><r/>",
        "<!DOCTYPE r PUBLIC \"-//X//Y\" \"" + url + ".dtd\"><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + url + "\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><r/>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url + "\"/></r>",
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:x " + url + "\"/>",
    };
    for (const std::string& text : documents) {
        MicrosoftXmlParser parser(u"t", true);
        // The result is ignored because it doesn't matter here: whether a text is accepted or
        // refused, it must not open a connection.
        Parse(parser, text);
    }
    pollfd pending{listener, POLLIN, 0};
    // A connection made during the parses would still be queued and make the listener readable.
    // poll waits up to 200 ms for a late one, and 0 means that none came.
    EXPECT_EQ(::poll(&pending, 1, 200), 0) << "a parse connected to " << url;
    ::close(listener);
}

}  // namespace
