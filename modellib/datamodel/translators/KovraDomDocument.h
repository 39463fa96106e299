#pragma once
// KovraDomDocument: the DOM document of an XML job ticket, capability
// document or restrictions document while the translators build it. It adds
// the white space of a readable layout (line breaks "\r\n" and one
// indentation unit a level) when its layout flag is set, and keeps the
// category elements (the groups of attributes below the root) so that each
// is made once and closed at the end.
//
// Layout
//   BeginChildLevel / EndChildLevel bracket the children of one element;
//   PrepareForChild comes before every element appended to a parent and puts
//   it on a line of its own at the current indentation; EndChildLevel puts
//   the parent's end tag on a line of its own when the level had a child.
//   Category elements of level 2 and deeper are placed one unit further in
//   a level, and their contents are moved in by the same amount when the
//   categories are closed (CloseCategoryElements).
//   Only the text nodes this wrapper made for the layout are ever moved in;
//   the text of values is never padded. With the layout flag clear no white
//   space is added at all (the bookkeeping still runs).
//
// Line breaks in values
//   The wrapped document writes CR and LF inside value text as "&#13;" and
//   "&#10;" (XmlDomDocument::SetEscapeLineBreaksInText); the layout's own
//   line breaks stay as they are. A job ticket travels as PJL comment lines
//   (XmlOutputEscapedKcptBufferCallback), and a line break inside a job or
//   document name must not be able to start a device command line.
//
// KcapDomDocument indents by two blanks, KpifDomDocument by one tab.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlDom.h"

struct _xmlNode;

class KovraDomDocument {
public:
    // Elements handed in at construction, used in place of new ones of the
    // same name when a category of that name is made.
    using PreparedElements = std::map<CKString, XmlDomElement>;

    KovraDomDocument(std::unique_ptr<XmlDomDocument> document, const CKString& indentationUnit, bool layout);
    KovraDomDocument(std::unique_ptr<XmlDomDocument> document, const CKString& indentationUnit, bool layout,
                     PreparedElements prepared);
    virtual ~KovraDomDocument();
    KovraDomDocument(const KovraDomDocument&) = delete;
    KovraDomDocument& operator=(const KovraDomDocument&) = delete;

    XmlDomDocument& GetXmlDomDocument() noexcept { return *m_pDocument; }
    const XmlDomDocument& GetXmlDomDocument() const noexcept { return *m_pDocument; }
    bool IsLayoutEnabled() const noexcept { return m_bLayout; }
    const CKString& GetIndentationUnit() const noexcept { return m_sIndentationUnit; }
    int32_t GetDepth() const noexcept { return m_iDepth; }
    const CKString& GetCurrentIndentation() const noexcept { return m_sCurrentIndentation; }

    // With layout: a text node "\r\n" + indentation appended to parent.
    void AppendLineBreak(XmlDomElement& parent, const CKString& indentation);
    void BeginChildLevel(XmlDomElement& parent);
    void PrepareForChild(XmlDomElement& parent);
    void EndChildLevel(XmlDomElement& parent, bool closeCategories);
    void CloseCategoryElements();
    // With layout and level above 1: every layout line break below element
    // gets (level - 1) more units of indentation.
    void IndentCategoryContents(XmlDomElement& element, int32_t level);
    // The category element of that name below parent, made on first request.
    XmlDomElement GetOrCreateCategoryElement(XmlDomElement& parent, const CKString& name, int32_t level);

    // The prepared element of that name (taken out of the prepared ones),
    // else a new element.
    XmlDomElement TakeOrCreateElement(const CKString& name);
    bool HasCategory(const CKString& name) const { return m_oCategories.count(name) != 0; }
    // The level of the last category element made (0 before the first).
    int32_t GetCategoryLevel() const noexcept { return m_iCategoryLevel; }

private:
    bool IsLayoutNode(const XmlDomNode& node);
    void AppendLayoutText(XmlDomElement& parent, const std::string& text);
    // "\r\n" and the indentation of the current level, in UTF-8.
    const std::string& CurrentLineBreak();
    // The indentation unit `depth` times, made once for each level.
    const CKString& IndentationOf(int32_t depth);

    std::unique_ptr<XmlDomDocument> m_pDocument;
    CKString m_sIndentationUnit;
    bool m_bLayout;
    int32_t m_iDepth = 0;
    std::vector<int32_t> m_aLevelFlags;
    CKString m_sCurrentIndentation;
    int32_t m_iCategoryLevel = 0;
    CKString m_sCategoryIndentation;
    std::map<CKString, std::pair<XmlDomElement, int32_t>> m_oCategories;
    PreparedElements m_oPrepared;
    // The text nodes made for the layout (the only ones that are moved in),
    // sorted on the first look-up after a change: a document has one for
    // every line, and appending to a vector is far cheaper than a hash-set
    // insertion each.
    std::vector<const _xmlNode*> m_oLayoutNodes;
    bool m_bLayoutNodesSorted = true;
    std::vector<std::string> m_aLineBreaks;  // by level
    std::vector<CKString> m_aIndentations;   // by level
};

// The capability document: two blanks a level, and the capability section
// being written (2 to 6; the capability translator sets and reads it).
class KcapDomDocument : public KovraDomDocument {
public:
    KcapDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout);
    int32_t GetCurrentCapabilitySection() const noexcept { return m_iCurrentSection; }
    void SetCurrentCapabilitySection(int32_t section) noexcept { m_iCurrentSection = section; }

private:
    int32_t m_iCurrentSection = 2;
};

// The job ticket (and the restrictions document): one tab a level.
class KpifDomDocument : public KovraDomDocument {
public:
    KpifDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout);
    KpifDomDocument(std::unique_ptr<XmlDomDocument> document, bool layout, PreparedElements prepared);
};
