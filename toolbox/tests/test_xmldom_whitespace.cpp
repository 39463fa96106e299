// The parse option that keeps white-space text, and the saved form of a
// document that escapes line breaks in its text.

#include <gtest/gtest.h>

#include <string>

#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

namespace {

std::string Saved(const MicrosoftXmlParser& parser) { return parser.getDocument()->SaveToBytes(); }

}  // namespace

TEST(XmlDomWhiteSpace, KeptOnlyWhenAsked)
{
    const std::string text = "<r> <a>\n\t<b/> </a>\r\n</r>";
    struct Case {
        bool keep;
        const char* saved;
        int32_t rootChildren;
    } cases[] = {
        {false, "<r><a><b/></a></r>\r\n", 1},
        {true, "<r> <a>\n\t<b/> </a>\n</r>\r\n", 3},  // XML reads CR LF as LF
    };
    for (const Case& c : cases) {
        MicrosoftXmlParser parser(CKString(u"ws"), false, c.keep);
        ASSERT_TRUE(parser.parse(text.data(), text.size()));
        EXPECT_EQ(Saved(parser), c.saved) << c.keep;
        EXPECT_EQ(parser.getDocument()->getDocumentElement().getChildNodeCount(), c.rootChildren) << c.keep;
    }
    // The default stays what every other reader relies on; the guards stay
    // on with the option.
    MicrosoftXmlParser plain(CKString(u"plain"), false);
    const std::string kcap = "<?xml version=\"1.0\" encoding=\"utf-8\"?><kcap version=\"3.0\"> </kcap>";
    ASSERT_TRUE(plain.parse(kcap.data(), kcap.size()));
    EXPECT_EQ(Saved(plain), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kcap version=\"3.0\"/>\r\n");
    MicrosoftXmlParser keep(CKString(u"keep"), false, true);
    ASSERT_TRUE(keep.parse(kcap.data(), kcap.size()));
    EXPECT_EQ(Saved(keep), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kcap version=\"3.0\"> </kcap>\r\n");
    const std::string entity = "<!DOCTYPE r [<!ENTITY e \"x\">]><r> &e; </r>";
    EXPECT_FALSE(keep.parse(entity.data(), entity.size()));
    EXPECT_TRUE(keep.GetParseError().refusedUnsafeContent);
}

TEST(XmlDomWhiteSpace, LineBreaksInTextEscapedOnRequest)
{
    XmlDomDocument doc;
    ASSERT_TRUE(doc.loadXML(u"<r/>"));
    XmlDomElement root = doc.getDocumentElement();
    root.appendChild(*doc.createTextNode(u"\r\n\t"));  // layout
    XmlDomElement a = root.appendChild(*doc.createElement(u"a"));
    a.setText(u"x\ny\rz\r\nw");
    root.appendChild(*doc.createTextNode(u"\n"));  // a lone LF is no layout
    XmlDomElement b = root.appendChild(*doc.createElement(u"b"));
    b.setText(u"\r\n");  // white space in CR LF pairs reads as layout

    EXPECT_FALSE(doc.GetEscapeLineBreaksInText());
    EXPECT_EQ(doc.SaveToBytes(), "<r>\r\n\t<a>x\ny\rz\r\nw</a>\n<b>\r\n</b></r>\r\n");
    doc.SetEscapeLineBreaksInText(true);
    EXPECT_EQ(doc.SaveToBytes(), "<r>\r\n\t<a>x&#10;y&#13;z&#13;&#10;w</a>&#10;<b>\r\n</b></r>\r\n");
    EXPECT_EQ(a.getXml(), CKString(u"<a>x&#10;y&#13;z&#13;&#10;w</a>"));

    // Read back, the escaped text is the text that was set.
    MicrosoftXmlParser parser(CKString(u"back"), false);
    const std::string saved = doc.SaveToBytes();
    ASSERT_TRUE(parser.parse(saved.data(), saved.size()));
    XmlDomNodePtr back = parser.getDocument()->getDocumentElement().FindNamedChildElementNode(u"a");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetTextValue(), CKString(u"x\ny\rz\r\nw"));
}
