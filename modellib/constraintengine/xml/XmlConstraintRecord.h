#pragma once
// XmlConstraintRecord: a loaded constraint document as its reader sees it,
// made once from the tree and never changed afterwards.
//
// Every node the reader's walk can reach is kept in document order with
// what the walk asks of it: its name as the DOM gives it, its line, the
// values of the format's attributes it carries (found the way the walk
// finds them), and the text of the elements whose text is read. A read of
// the document then walks this record instead of the tree: no name is
// compared on the tree and no attribute or text is converted again.
//
// Nothing in a record depends on a thread or a model: feature and value
// names stay texts (the vocabulary a thread resolves them in is its own).
// Strings are shared by reference count (counted atomically), so one record
// serves readers on any number of threads at once. Equal texts of one
// record are one string: a reader may know a text again by the address of
// its characters while it holds the record. Each node also keeps its
// tree node, for the XML text of a relationship's debug output.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlDom.h"

class XmlConstraintRecord;

// A node of a record (or none); the record must outlive it.
class XmlRecordNode {
public:
    XmlRecordNode() = default;
    XmlRecordNode(const XmlConstraintRecord* record, uint32_t index) noexcept : m_pRecord(record), m_uIndex(index) {}

    bool isValid() const noexcept;
    XmlRecordNode getFirstChild() const noexcept;
    XmlRecordNode getNextSibling() const noexcept;
    // As XmlDomNode::getNodeName.
    const CKString& getNodeName() const noexcept;
    // Whether the name is `expected` (the whole name, case included).
    bool NameIs(const char16_t* expected) const noexcept;
    // The node's line in its document (0 when unknown or for no node).
    int32_t GetLine() const noexcept;
    // The text of a node whose text the reader reads (empty for others).
    const CKString& GetText() const noexcept;
    // The value of one of the format's attributes (XmlConstraintVocabulary
    // names); false when the node lacks it.
    bool GetAttribute(const char16_t* name, CKString& value) const;
    // The same without a copy: the record's own text, or null.
    const CKString* FindAttribute(const char16_t* name) const noexcept;
    // The same as characters (empty when the node lacks it).
    std::u16string_view AttributeView(const char16_t* name) const noexcept;
    bool HasAttribute(const char16_t* name) const noexcept;
    // The tree node it was made from.
    const XmlDomNode& GetDomNode() const noexcept;
    // For an "if" or "then" list whose children read exactly as those of
    // another list of the record (names, attributes, texts and shape; lines
    // aside): the number its group of equal lists has (below the record's
    // GetListGroupCount). kNone for any other node.
    uint32_t GetListGroup() const noexcept;
    // The record it is a node of (null for no node) and its place there.
    const XmlConstraintRecord* GetRecord() const noexcept { return m_pRecord; }
    uint32_t GetIndex() const noexcept { return m_uIndex; }

private:
    const XmlConstraintRecord* m_pRecord = nullptr;
    uint32_t m_uIndex = 0;
};

class XmlConstraintRecord {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The record of the tree below `root` (root included); an empty record
    // for no root.
    static std::shared_ptr<const XmlConstraintRecord> Make(const XmlDomNode& root);

    // The root (no node for an empty record).
    XmlRecordNode GetRoot() const noexcept { return m_aNodes.empty() ? XmlRecordNode() : XmlRecordNode(this, 0); }
    size_t GetNodeCount() const noexcept { return m_aNodes.size(); }
    // How many groups of equal lists the record has (XmlRecordNode::GetListGroup).
    uint32_t GetListGroupCount() const noexcept { return m_uListGroups; }

    // The attribute names a record keeps, in the order it looks for them.
    static const std::vector<const char16_t*>& KeptAttributeNames();

private:
    friend class XmlRecordNode;
    struct Attribute {
        const char16_t* name;
        CKString value;
        std::u16string_view view;  // value's characters
    };
    // What a walk asks of every node it meets, kept small and together
    // (a read walks the whole record); the rest of a node is in its Detail.
    struct Node {
        // The format's element name (XmlConstraintVocabulary) the name is,
        // or null.
        const char16_t* formatName = nullptr;
        CKString text;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
    };
    struct Detail {
        CKString name;
        std::u16string_view nameView;  // name's characters
        XmlDomNode dom;
        int32_t line = 0;
        uint32_t listGroup = kNone;
    };
    // Gives the lists that have equals their group numbers; `ends` holds the
    // end of every node's subtree.
    void GroupEqualLists(const std::vector<uint32_t>& ends);
    // Whether the children of lists `a` and `b` read alike.
    bool SameChildren(uint32_t a, uint32_t b, const std::vector<uint32_t>& ends) const noexcept;

    std::vector<Node> m_aNodes;      // document order (root first)
    std::vector<Detail> m_aDetails;  // the same order
    std::vector<Attribute> m_aAttributes;
    uint32_t m_uListGroups = 0;
};

// The walk asks these of every node it meets: kept inline.
namespace xmlrecord_detail {
// Whether two zero-terminated names are equal; the format's own names are
// mostly met by their address.
inline bool SameText(const char16_t* a, const char16_t* b) noexcept
{
    if (a == b)
        return true;
    for (;; ++a, ++b) {
        if (*a != *b)
            return false;
        if (*a == 0)
            return true;
    }
}
inline bool SameName(const char16_t* kept, const char16_t* name) noexcept { return SameText(kept, name); }
const CKString& EmptyText() noexcept;
}  // namespace xmlrecord_detail

inline bool XmlRecordNode::isValid() const noexcept { return m_pRecord && m_uIndex < m_pRecord->m_aNodes.size(); }

inline XmlRecordNode XmlRecordNode::getFirstChild() const noexcept
{
    if (!isValid())
        return XmlRecordNode();
    const uint32_t child = m_pRecord->m_aNodes[m_uIndex].firstChild;
    return child == XmlConstraintRecord::kNone ? XmlRecordNode() : XmlRecordNode(m_pRecord, child);
}

inline XmlRecordNode XmlRecordNode::getNextSibling() const noexcept
{
    if (!isValid())
        return XmlRecordNode();
    const uint32_t next = m_pRecord->m_aNodes[m_uIndex].nextSibling;
    return next == XmlConstraintRecord::kNone ? XmlRecordNode() : XmlRecordNode(m_pRecord, next);
}

inline const CKString& XmlRecordNode::getNodeName() const noexcept
{
    return isValid() ? m_pRecord->m_aDetails[m_uIndex].name : xmlrecord_detail::EmptyText();
}

inline bool XmlRecordNode::NameIs(const char16_t* expected) const noexcept
{
    if (!isValid())
        return false;
    const XmlConstraintRecord::Node& node = m_pRecord->m_aNodes[m_uIndex];
    // A format name is its own text.
    if (node.formatName)
        return xmlrecord_detail::SameText(node.formatName, expected);
    const std::u16string_view name = m_pRecord->m_aDetails[m_uIndex].nameView;
    size_t i = 0;
    for (; i < name.size(); ++i)
        if (expected[i] != name[i])
            return false;
    return expected[i] == 0;
}

inline int32_t XmlRecordNode::GetLine() const noexcept
{
    return isValid() ? m_pRecord->m_aDetails[m_uIndex].line : 0;
}

inline const CKString& XmlRecordNode::GetText() const noexcept
{
    return isValid() ? m_pRecord->m_aNodes[m_uIndex].text : xmlrecord_detail::EmptyText();
}

inline const CKString* XmlRecordNode::FindAttribute(const char16_t* name) const noexcept
{
    if (!isValid())
        return nullptr;
    const XmlConstraintRecord::Node& node = m_pRecord->m_aNodes[m_uIndex];
    const XmlConstraintRecord::Attribute* attribute = m_pRecord->m_aAttributes.data() + node.firstAttribute;
    for (uint32_t i = 0; i < node.attributeCount; ++i, ++attribute)
        if (xmlrecord_detail::SameName(attribute->name, name))
            return &attribute->value;
    return nullptr;
}

inline std::u16string_view XmlRecordNode::AttributeView(const char16_t* name) const noexcept
{
    if (!isValid())
        return std::u16string_view();
    const XmlConstraintRecord::Node& node = m_pRecord->m_aNodes[m_uIndex];
    const XmlConstraintRecord::Attribute* attribute = m_pRecord->m_aAttributes.data() + node.firstAttribute;
    for (uint32_t i = 0; i < node.attributeCount; ++i, ++attribute)
        if (xmlrecord_detail::SameName(attribute->name, name))
            return attribute->view;
    return std::u16string_view();
}

inline bool XmlRecordNode::GetAttribute(const char16_t* name, CKString& value) const
{
    const CKString* found = FindAttribute(name);
    if (!found)
        return false;
    value = *found;
    return true;
}

inline uint32_t XmlRecordNode::GetListGroup() const noexcept
{
    return isValid() ? m_pRecord->m_aDetails[m_uIndex].listGroup : XmlConstraintRecord::kNone;
}

inline bool XmlRecordNode::HasAttribute(const char16_t* name) const noexcept { return FindAttribute(name) != nullptr; }
