#include "modellib/constraintengine/xml/XmlConstraintRecord.h"

#include <libxml/tree.h>

#include <string>
#include <utility>

#include "modellib/constraintengine/xml/XmlConstraintVocabulary.h"

namespace V = XmlConstraintVocabulary;

namespace {

// Whether the UTF-8 text is the ASCII text `expected`; false in `decided`
// when `expected` is not ASCII (the caller compares the converted text).
bool SameAscii(const xmlChar* text, const char16_t* expected, bool& decided) noexcept
{
    decided = true;
    size_t i = 0;
    for (; expected[i] && expected[i] < 0x80; ++i)
        if (text[i] != expected[i])
            return false;
    if (expected[i]) {
        decided = false;
        return false;
    }
    return text[i] == 0;
}

// The element's attribute named `name` (an ASCII name without a prefix, as
// the vocabulary's are), found without converting names; null when absent.
// `decided` is false when the name is of another kind.
const _xmlAttr* PlainAttribute(const XmlDomNode& node, const char16_t* name, bool& decided) noexcept
{
    decided = false;
    const _xmlNode* raw = node.GetRawNode();
    if (!raw || raw->type != XML_ELEMENT_NODE)
        return nullptr;
    for (size_t i = 0; name[i]; ++i)
        if (name[i] >= 0x80 || name[i] == u':')
            return nullptr;
    decided = true;
    for (const _xmlAttr* a = raw->properties; a; a = a->next) {
        if (!a->name || (a->ns && a->ns->prefix))
            continue;
        bool ascii = false;
        if (SameAscii(a->name, name, ascii))
            return a;
    }
    return nullptr;
}

// UTF-8 text as CKString; ASCII text (names and keywords, nearly all of a
// document) is widened here in one step.
CKString TextOf(const char* text)
{
    char16_t wide[128];
    size_t n = 0;
    for (; n < sizeof wide / sizeof wide[0]; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (c == 0)
            return CKString(std::u16string_view(wide, n));
        if (c >= 0x80)
            break;
        wide[n] = c;
    }
    return CKString::FromUtf8(text);
}

// The attribute's text (its text children, as the DOM gives it).
CKString AttributeText(const _xmlAttr* attribute)
{
    const _xmlNode* first = attribute->children;
    if (first && !first->next)
        return first->type == XML_TEXT_NODE && first->content ? TextOf(reinterpret_cast<const char*>(first->content))
                                                              : CKString::FromUtf8(std::string_view());
    std::string value;
    for (const _xmlNode* c = attribute->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE && c->content)
            value += reinterpret_cast<const char*>(c->content);
    return CKString::FromUtf8(value);
}

// As node.GetTextValue(), without the detour through a narrow copy for an
// element whose text is one text node.
CKString TextValueOf(const XmlDomNode& node)
{
    const _xmlNode* raw = node.GetRawNode();
    if (raw && raw->type == XML_ELEMENT_NODE) {
        const _xmlNode* only = raw->children;
        if (only && !only->next && !only->children && only->content &&
            (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
            return TextOf(reinterpret_cast<const char*>(only->content));
    }
    return node.GetTextValue();
}

// As node.GetAttribute(CKString(name), value).
bool AttributeOf(const XmlDomNode& node, const char16_t* name, CKString& value)
{
    bool decided = false;
    if (const _xmlAttr* a = PlainAttribute(node, name, decided)) {
        value = AttributeText(a);
        return true;
    }
    return decided ? false : node.GetAttribute(CKString(name), value);
}

// The node's name as getNodeName gives it; the ASCII name of an element
// without a prefix widened in one step.
CKString NameOf(const XmlDomNode& node)
{
    const _xmlNode* raw = node.GetRawNode();
    if (raw && raw->type == XML_ELEMENT_NODE && raw->name && (!raw->ns || !raw->ns->prefix)) {
        bool ascii = true;
        for (const xmlChar* c = raw->name; *c; ++c)
            if (*c >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii)
            return TextOf(reinterpret_cast<const char*>(raw->name));
    }
    return node.getNodeName();
}

// The nodes whose text the reader reads.
bool TextIsRead(const CKString& name)
{
    for (const char16_t* reads : {V::kValue, V::kLowerBound, V::kUpperBound, V::kUiState, V::kContext})
        if (name.View() == std::u16string_view(reads))
            return true;
    return false;
}

}  // namespace

const std::vector<const char16_t*>& XmlConstraintRecord::KeptAttributeNames()
{
    static const std::vector<const char16_t*> names = {
        V::kVersion,
        V::kRelationshipType,
        V::kRemoveConstraint,
        V::kAttributeName,
        V::kTestValue,
        V::kTestUiState,
        V::kSyntax,
        V::kAbsentPageLevelAttributeResolution,
        V::kUnsupportedAttributeEvaluation,
        V::kNoSupportedValuesEvaluation,
        V::kInterAttributeTestResolution,
        V::kCapabilityRemoval,
        V::kRollback,
        V::kPriority,
        V::kDebug,
        V::kInfoMsg,
    };
    return names;
}

std::shared_ptr<const XmlConstraintRecord> XmlConstraintRecord::Make(const XmlDomNode& root)
{
    auto record = std::make_shared<XmlConstraintRecord>();
    if (!root.isValid())
        return record;
    const std::vector<const char16_t*>& attributeNames = KeptAttributeNames();
    auto add = [&](const XmlDomNode& dom) {
        const uint32_t index = static_cast<uint32_t>(record->m_aNodes.size());
        Node& node = record->m_aNodes.emplace_back();
        node.name = NameOf(dom);
        if (TextIsRead(node.name))
            node.text = TextValueOf(dom);
        const _xmlNode* raw = dom.GetRawNode();
        node.line = raw ? static_cast<int32_t>(xmlGetLineNo(raw)) : 0;
        node.firstAttribute = static_cast<uint32_t>(record->m_aAttributes.size());
        for (const char16_t* name : attributeNames) {
            CKString value;
            if (AttributeOf(dom, name, value))
                record->m_aAttributes.push_back({name, std::move(value)});
        }
        node.attributeCount = static_cast<uint32_t>(record->m_aAttributes.size()) - node.firstAttribute;
        node.dom = dom;
        return index;
    };
    // Without recursion: a node's children are added together, then each
    // of them has its own added in turn.
    std::vector<uint32_t> pending{add(root)};
    while (!pending.empty()) {
        const uint32_t parent = pending.back();
        pending.pop_back();
        uint32_t previous = kNone;
        const XmlDomNode parentDom = record->m_aNodes[parent].dom;
        for (XmlDomNode child = parentDom.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            const uint32_t index = add(child);
            if (previous == kNone)
                record->m_aNodes[parent].firstChild = index;
            else
                record->m_aNodes[previous].nextSibling = index;
            previous = index;
            pending.push_back(index);
        }
    }
    return record;
}

bool XmlRecordNode::isValid() const noexcept { return m_pRecord && m_uIndex < m_pRecord->m_aNodes.size(); }

XmlRecordNode XmlRecordNode::getFirstChild() const noexcept
{
    if (!isValid())
        return XmlRecordNode();
    const uint32_t child = m_pRecord->m_aNodes[m_uIndex].firstChild;
    return child == XmlConstraintRecord::kNone ? XmlRecordNode() : XmlRecordNode(m_pRecord, child);
}

XmlRecordNode XmlRecordNode::getNextSibling() const noexcept
{
    if (!isValid())
        return XmlRecordNode();
    const uint32_t next = m_pRecord->m_aNodes[m_uIndex].nextSibling;
    return next == XmlConstraintRecord::kNone ? XmlRecordNode() : XmlRecordNode(m_pRecord, next);
}

namespace {
const CKString& EmptyText()
{
    static const CKString empty;
    return empty;
}
const XmlDomNode& NoDomNode()
{
    static const XmlDomNode none;
    return none;
}
}  // namespace

const CKString& XmlRecordNode::getNodeName() const noexcept
{
    return isValid() ? m_pRecord->m_aNodes[m_uIndex].name : EmptyText();
}

bool XmlRecordNode::NameIs(const char16_t* expected) const noexcept
{
    return isValid() && m_pRecord->m_aNodes[m_uIndex].name.View() == std::u16string_view(expected);
}

int32_t XmlRecordNode::GetLine() const noexcept { return isValid() ? m_pRecord->m_aNodes[m_uIndex].line : 0; }

const CKString& XmlRecordNode::GetText() const noexcept
{
    return isValid() ? m_pRecord->m_aNodes[m_uIndex].text : EmptyText();
}

bool XmlRecordNode::GetAttribute(const char16_t* name, CKString& value) const
{
    if (!isValid())
        return false;
    const XmlConstraintRecord::Node& node = m_pRecord->m_aNodes[m_uIndex];
    for (uint32_t i = 0; i < node.attributeCount; ++i) {
        const XmlConstraintRecord::Attribute& attribute = m_pRecord->m_aAttributes[node.firstAttribute + i];
        if (attribute.name == name || std::u16string_view(attribute.name) == std::u16string_view(name)) {
            value = attribute.value;
            return true;
        }
    }
    return false;
}

bool XmlRecordNode::HasAttribute(const char16_t* name) const noexcept
{
    if (!isValid())
        return false;
    const XmlConstraintRecord::Node& node = m_pRecord->m_aNodes[m_uIndex];
    for (uint32_t i = 0; i < node.attributeCount; ++i) {
        const XmlConstraintRecord::Attribute& attribute = m_pRecord->m_aAttributes[node.firstAttribute + i];
        if (attribute.name == name || std::u16string_view(attribute.name) == std::u16string_view(name))
            return true;
    }
    return false;
}

const XmlDomNode& XmlRecordNode::GetDomNode() const noexcept
{
    return isValid() ? m_pRecord->m_aNodes[m_uIndex].dom : NoDomNode();
}
