// The layout and the category elements of the XML documents while they are
// built (see KovraDomDocument.h).

#include "modellib/datamodel/translators/KovraDomDocument.h"

#include <algorithm>

#include "toolbox/core/KovraException.h"

namespace {

// A count of zero or less gives an empty string, so a category of level 1 (level - 1 = 0) gets no
// extra indentation.
CKString Repeat(const CKString& unit, int32_t times)
{
    CKString out;
    for (int32_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

bool BeginsWithLineBreak(const CKString& text)
{
    return !text.IsEmpty() && (text.GetAt(0) == u'\r' || text.GetAt(0) == u'\n');
}

}  // namespace

KovraDomDocument::KovraDomDocument(std::unique_ptr<XmlDomDocument> document, const CKString& indentationUnit,
                                   bool layout)
    : KovraDomDocument(std::move(document), indentationUnit, layout, PreparedElements())
{
}

KovraDomDocument::KovraDomDocument(std::unique_ptr<XmlDomDocument> document, const CKString& indentationUnit,
                                   bool layout, PreparedElements prepared)
    : m_pDocument(std::move(document)),
      m_sIndentationUnit(indentationUnit),
      m_bLayout(layout),
      m_oPrepared(std::move(prepared))
{
    // The parameter has already been moved from, so the test looks at the member, and it has to
    // come before the first use of the document below.
    if (!m_pDocument)
        KOVRA_THROW(ExceptionInvalidArgument, u"KovraDomDocument needs a document");
    m_pDocument->SetEscapeLineBreaksInText(true);
}

KovraDomDocument::~KovraDomDocument() = default;

void KovraDomDocument::AppendLineBreak(XmlDomElement& parent, const CKString& indentation)
{
    if (!m_bLayout)
        return;
    CKString text(u"\r\n");
    text += indentation;
    AppendLayoutText(parent, text.ToUtf8());
}

// Layout text goes through here so that its raw node is on record; IndentCategoryContents leaves a
// text that is not on record as it is. The new pointer lands at the end of the vector, so the
// sorted flag has to be cleared for the next look-up.
void KovraDomDocument::AppendLayoutText(XmlDomElement& parent, const std::string& text)
{
    const XmlDomNode appended = parent.appendTextChildUtf8(text);
    m_oLayoutNodes.push_back(appended.GetRawNode());
    m_bLayoutNodesSorted = false;
}

// With a tab as the unit and a depth of 2 the list grows to "\r\n", "\r\n\t" and "\r\n\t\t", and
// the last one is returned. The reference holds only until the list grows again.
const std::string& KovraDomDocument::CurrentLineBreak()
{
    // The indentation is one unit a level, so the line break of a level is
    // made once and kept.
    const size_t depth = m_iDepth > 0 ? static_cast<size_t>(m_iDepth) : 0;
    if (m_aLineBreaks.empty())
        m_aLineBreaks.push_back("\r\n");
    while (m_aLineBreaks.size() <= depth)
        m_aLineBreaks.push_back(m_aLineBreaks.back() + m_sIndentationUnit.ToUtf8());
    return m_aLineBreaks[depth];
}

const CKString& KovraDomDocument::IndentationOf(int32_t depth)
{
    const size_t level = depth > 0 ? static_cast<size_t>(depth) : 0;
    if (m_aIndentations.empty())
        m_aIndentations.emplace_back();
    while (m_aIndentations.size() <= level)
        m_aIndentations.push_back(m_aIndentations.back() + m_sIndentationUnit);
    return m_aIndentations[level];
}

// The current indentation is the unit once a level (each level begun here
// ends here): a level's text is made once and shared.
void KovraDomDocument::BeginChildLevel(XmlDomElement&)
{
    ++m_iDepth;
    m_sCurrentIndentation = IndentationOf(m_iDepth);
    m_aLevelFlags.push_back(0);
}

void KovraDomDocument::PrepareForChild(XmlDomElement& parent)
{
    // Marks the innermost open level as having a child, with or without layout; EndChildLevel
    // reads the mark to decide on the line break before the end tag.
    if (!m_aLevelFlags.empty())
        m_aLevelFlags.back() = 1;
    if (m_bLayout)
        AppendLayoutText(parent, CurrentLineBreak());
}

void KovraDomDocument::EndChildLevel(XmlDomElement& parent, bool closeCategories)
{
    // The categories share one level that lies on top of this one, so it has to be ended before
    // this level's own flag is popped.
    if (closeCategories)
        CloseCategoryElements();
    // An end without a begin changes nothing, which keeps the depth from falling below 0.
    if (m_aLevelFlags.empty())
        return;
    const bool hadChild = m_aLevelFlags.back() != 0;
    m_aLevelFlags.pop_back();
    --m_iDepth;
    m_sCurrentIndentation = IndentationOf(m_iDepth);
    if (hadChild && m_bLayout)
        AppendLayoutText(parent, CurrentLineBreak());
}

// One level was begun for all the categories together. So just the first one in the map ends it,
// through EndChildLevel, and the others get a plain line break at the indentation that is current
// after that. Passing false there keeps the two methods from calling each other again.
void KovraDomDocument::CloseCategoryElements()
{
    if (!m_aLevelFlags.empty())
        m_aLevelFlags.back() = 1;
    if (m_oCategories.empty())
        return;
    // The categories are closed once; a later request makes new ones.
    auto categories = std::move(m_oCategories);
    m_oCategories.clear();
    bool first = true;
    for (auto& [name, entry] : categories) {
        XmlDomElement& element = entry.first;
        if (first) {
            EndChildLevel(element, false);
            first = false;
        } else {
            AppendLineBreak(element, m_sCurrentIndentation);
        }
        // Comes after the closing line break so that the end tag of a level 2 category moves in as
        // well: with tabs and a category indentation of "\t", the "\r\n\t" before it becomes
        // "\r\n\t\t".
        IndentCategoryContents(element, entry.second);
    }
}

bool KovraDomDocument::IsLayoutNode(const XmlDomNode& node)
{
    if (!m_bLayoutNodesSorted) {
        std::sort(m_oLayoutNodes.begin(), m_oLayoutNodes.end());
        m_bLayoutNodesSorted = true;
    }
    return std::binary_search(m_oLayoutNodes.begin(), m_oLayoutNodes.end(), node.GetRawNode());
}

void KovraDomDocument::IndentCategoryContents(XmlDomElement& element, int32_t level)
{
    if (!m_bLayout || level <= 1)
        return;
    const CKString more = Repeat(m_sIndentationUnit, level - 1);
    for (XmlDomNode child = element.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (child.isElement()) {
            XmlDomElement inner(child);
            IndentCategoryContents(inner, level);
        } else if (child.isText() && IsLayoutNode(child)) {
            const CKString text = child.getNodeValue();
            // A bare "\r\n" carries no indentation and is left at the margin.
            if (BeginsWithLineBreak(text) && (text.Find(m_sIndentationUnit) >= 0 || text.Find(u'\t') >= 0))
                child.setNodeValue(text + more);
        }
    }
}

XmlDomElement KovraDomDocument::TakeOrCreateElement(const CKString& name)
{
    const auto found = m_oPrepared.find(name);
    if (found != m_oPrepared.end()) {
        // The handle is copied out first because erase destroys the map's entry. A second request
        // for the same name finds nothing prepared and makes a new element.
        XmlDomElement element = found->second;
        m_oPrepared.erase(found);
        return element;
    }
    return *m_pDocument->createElement(name);
}

// Categories are found by name alone: once a name has been made, parent and level are not looked
// at and the existing element comes back.
XmlDomElement KovraDomDocument::GetOrCreateCategoryElement(XmlDomElement& parent, const CKString& name, int32_t level)
{
    const auto found = m_oCategories.find(name);
    if (found != m_oCategories.end())
        return found->second.first;
    const bool first = m_oCategories.empty();
    if (first) {
        PrepareForChild(parent);
        // Kept because BeginChildLevel below moves the current indentation one unit in, while
        // later categories are still placed from this one. With "\t" kept here, a level 2 category
        // starts at "\t\t".
        m_sCategoryIndentation = m_sCurrentIndentation;
    } else {
        AppendLineBreak(parent, m_sCategoryIndentation + Repeat(m_sIndentationUnit, level - 1));
    }
    m_iCategoryLevel = level;
    XmlDomElement element = TakeOrCreateElement(name);
    XmlDomElement appended = parent.appendChild(element);
    m_oCategories.emplace(name, std::make_pair(appended, level));
    if (first)
        BeginChildLevel(parent);
    return appended;
}

KcapDomDocument::KcapDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout)
    : KovraDomDocument(std::move(document), CKString(u"  "), layout)
{
}

KpifDomDocument::KpifDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout)
    : KovraDomDocument(std::move(document), CKString(u"\t"), layout)
{
}

KpifDomDocument::KpifDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout, PreparedElements prepared)
    : KovraDomDocument(std::move(document), CKString(u"\t"), layout, std::move(prepared))
{
}
