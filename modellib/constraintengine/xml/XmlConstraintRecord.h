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
    bool HasAttribute(const char16_t* name) const noexcept;
    // The tree node it was made from.
    const XmlDomNode& GetDomNode() const noexcept;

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

    // The attribute names a record keeps, in the order it looks for them.
    static const std::vector<const char16_t*>& KeptAttributeNames();

private:
    friend class XmlRecordNode;
    struct Attribute {
        const char16_t* name;
        CKString value;
    };
    struct Node {
        CKString name;
        CKString text;
        XmlDomNode dom;
        int32_t line = 0;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
    };
    std::vector<Node> m_aNodes;  // document order (root first)
    std::vector<Attribute> m_aAttributes;
};
