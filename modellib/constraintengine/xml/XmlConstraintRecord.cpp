#include "modellib/constraintengine/xml/XmlConstraintRecord.h"

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <unordered_map>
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

// The format's element name that `name` is (null for none).
const char16_t* FormatNameOf(const CKString& name)
{
    for (const char16_t* known :
         {V::kRoot, V::kRelationship, V::kIf, V::kThen, V::kAlways, V::kRelationshipOptions, V::kSource,
          V::kSourceMacro, V::kMetadata, V::kCodeOrigin, V::kAttribute, V::kContext, V::kOperation, V::kValue,
          V::kUiState, V::kConditionOptions, V::kLowerBound, V::kUpperBound, V::kXDimension, V::kYDimension,
          V::kComment})
        if (name.View() == std::u16string_view(known))
            return known;
    return nullptr;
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

namespace {

// What a record's make knows of the texts it met, so that a name or value
// met again is neither converted nor hashed as UTF-16 again: by the
// address of a name in the tree (libxml2 keeps one copy of each name in
// its dictionary), by UTF-8 text, and by UTF-16 text (equal texts end as
// one string).
class Interner {
public:
    const CKString& Text(CKString text)
    {
        return m_byText.try_emplace(text.View(), text).first->second;
    }
    // `utf8` stays put while the interner lives (a text of the tree).
    const CKString& Utf8(const char* utf8)
    {
        const std::string_view key(utf8);
        if (const auto at = m_byUtf8.find(key); at != m_byUtf8.end())
            return at->second;
        const CKString& text = Text(TextOf(utf8));
        return m_byUtf8.emplace(key, text).first->second;
    }
    struct Name {
        CKString name;
        bool textIsRead = false;
        const char16_t* formatName = nullptr;
    };
    const Name& NameOf(const XmlDomNode& dom)
    {
        const _xmlNode* raw = dom.GetRawNode();
        // An element's name without a prefix, and the fixed names of text,
        // CDATA and comment nodes, are known by their address or kind.
        const void* key = nullptr;
        if (raw && raw->type == XML_ELEMENT_NODE && raw->name && (!raw->ns || !raw->ns->prefix))
            key = raw->name;
        else if (raw && (raw->type == XML_TEXT_NODE || raw->type == XML_CDATA_SECTION_NODE || raw->type == XML_COMMENT_NODE))
            key = reinterpret_cast<const void*>(static_cast<uintptr_t>(raw->type));
        if (key)
            if (const auto at = m_names.find(key); at != m_names.end())
                return at->second;
        Name name;
        name.name = Text(::NameOf(dom));
        name.textIsRead = TextIsRead(name.name);
        name.formatName = FormatNameOf(name.name);
        if (!key) {
            m_other = std::move(name);
            return m_other;
        }
        return m_names.emplace(key, std::move(name)).first->second;
    }

private:
    std::unordered_map<std::u16string_view, CKString> m_byText;
    std::unordered_map<std::string_view, CKString> m_byUtf8;
    std::unordered_map<const void*, Name> m_names;
    Name m_other;
};

// The index of the kept name the attribute's name is (an ASCII name
// without a prefix), or -1.
int KeptNameOf(const _xmlAttr* attribute, const std::vector<const char16_t*>& names) noexcept
{
    if (!attribute->name || (attribute->ns && attribute->ns->prefix))
        return -1;
    for (size_t i = 0; i < names.size(); ++i) {
        bool decided = false;
        if (SameAscii(attribute->name, names[i], decided))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::shared_ptr<const XmlConstraintRecord> XmlConstraintRecord::Make(const XmlDomNode& root)
{
    auto record = std::make_shared<XmlConstraintRecord>();
    if (!root.isValid())
        return record;
    const std::vector<const char16_t*>& attributeNames = KeptAttributeNames();
    Interner interner;
    // The end of each node's subtree (set when the walk below leaves it).
    std::vector<uint32_t> ends;
    auto add = [&](const XmlDomNode& dom) {
        const uint32_t index = static_cast<uint32_t>(record->m_aNodes.size());
        ends.push_back(kNone);
        Node& node = record->m_aNodes.emplace_back();
        Detail& detail = record->m_aDetails.emplace_back();
        const Interner::Name& name = interner.NameOf(dom);
        detail.name = name.name;
        detail.nameView = detail.name.View();
        node.formatName = name.formatName;
        const _xmlNode* raw = dom.GetRawNode();
        if (name.textIsRead) {
            // As TextValueOf: one text node's text directly.
            const _xmlNode* only = raw && raw->type == XML_ELEMENT_NODE ? raw->children : nullptr;
            if (only && !only->next && !only->children && only->content &&
                (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
                node.text = interner.Utf8(reinterpret_cast<const char*>(only->content));
            else
                node.text = interner.Text(TextValueOf(dom));
        }
        detail.line = raw ? static_cast<int32_t>(xmlGetLineNo(raw)) : 0;
        node.firstAttribute = static_cast<uint32_t>(record->m_aAttributes.size());
        // Only an element has attributes; the kept names are ASCII names
        // without a prefix, matched by an attribute without one (the first
        // such, as the tree's own lookup finds it).
        if (raw && raw->type == XML_ELEMENT_NODE) {
            uint32_t found = 0;
            for (const _xmlAttr* a = raw->properties; a; a = a->next) {
                const int kept = KeptNameOf(a, attributeNames);
                if (kept < 0 || (found & (1u << kept)))
                    continue;
                found |= 1u << kept;
                const _xmlNode* first = a->children;
                const CKString& value =
                    first && !first->next && first->type == XML_TEXT_NODE && first->content
                        ? interner.Utf8(reinterpret_cast<const char*>(first->content))
                        : interner.Text(AttributeText(a));
                record->m_aAttributes.push_back({attributeNames[static_cast<size_t>(kept)], value, value.View()});
            }
        }
        node.attributeCount = static_cast<uint32_t>(record->m_aAttributes.size()) - node.firstAttribute;
        detail.dom = dom;
        return index;
    };
    // Without recursion, in document order (a node, then the whole of each
    // child's subtree in turn), so that a walk of the record reads its
    // nodes one after the other: each open node keeps the next of its
    // children to add and the child added last.
    struct Open {
        XmlDomNode next;
        uint32_t parent;
        uint32_t previous;
    };
    const uint32_t top = add(root);
    std::vector<Open> open{{root.getFirstChild(), top, kNone}};
    while (!open.empty()) {
        if (!open.back().next.isValid()) {
            ends[open.back().parent] = static_cast<uint32_t>(record->m_aNodes.size());
            open.pop_back();
            continue;
        }
        const XmlDomNode child = open.back().next;
        open.back().next = child.getNextSibling();
        const uint32_t index = add(child);
        Open& at = open.back();
        if (at.previous == kNone)
            record->m_aNodes[at.parent].firstChild = index;
        else
            record->m_aNodes[at.previous].nextSibling = index;
        at.previous = index;
        open.push_back({child.getFirstChild(), index, kNone});
    }
    record->GroupEqualLists(ends);
    return record;
}

namespace {

// A node's link as an offset from the list it belongs to.
uint64_t LinkFrom(uint32_t list, uint32_t link) noexcept
{
    return link == XmlConstraintRecord::kNone ? UINT64_MAX : uint64_t(link - list);
}

uint64_t Mix(uint64_t hash, uint64_t value) noexcept
{
    return (hash ^ value) * 0x100000001b3ull + (hash >> 29);
}

uint64_t AddressOf(const void* p) noexcept { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

bool XmlConstraintRecord::SameChildren(uint32_t a, uint32_t b, const std::vector<uint32_t>& ends) const noexcept
{
    const uint32_t count = ends[a] - a;
    if (ends[b] - b != count)
        return false;
    // Equal texts of a record are one string: they are compared by their
    // characters' address.
    for (uint32_t k = 1; k < count; ++k) {
        const Node& x = m_aNodes[a + k];
        const Node& y = m_aNodes[b + k];
        if (x.formatName != y.formatName || x.text.View().data() != y.text.View().data() ||
            x.text.GetLength() != y.text.GetLength() || LinkFrom(a, x.firstChild) != LinkFrom(b, y.firstChild) ||
            LinkFrom(a, x.nextSibling) != LinkFrom(b, y.nextSibling) || x.attributeCount != y.attributeCount)
            return false;
        const std::u16string_view xName = m_aDetails[a + k].nameView;
        const std::u16string_view yName = m_aDetails[b + k].nameView;
        if (xName.data() != yName.data() || xName.size() != yName.size())
            return false;
        for (uint32_t i = 0; i < x.attributeCount; ++i) {
            const Attribute& p = m_aAttributes[x.firstAttribute + i];
            const Attribute& q = m_aAttributes[y.firstAttribute + i];
            if (p.name != q.name || p.view.data() != q.view.data() || p.view.size() != q.view.size())
                return false;
        }
    }
    return true;
}

void XmlConstraintRecord::GroupEqualLists(const std::vector<uint32_t>& ends)
{
    // The first list of each kind of children, by a hash of what the walk
    // reads of them.
    std::unordered_multimap<uint64_t, uint32_t> firsts;
    for (uint32_t list = 0; list < m_aNodes.size(); ++list) {
        const char16_t* name = m_aNodes[list].formatName;
        if (!name || (!xmlrecord_detail::SameText(name, V::kIf) && !xmlrecord_detail::SameText(name, V::kThen)))
            continue;
        uint64_t hash = 0xcbf29ce484222325ull;
        for (uint32_t at = list + 1; at < ends[list]; ++at) {
            const Node& node = m_aNodes[at];
            hash = Mix(hash, AddressOf(node.formatName));
            hash = Mix(hash, AddressOf(m_aDetails[at].nameView.data()));
            hash = Mix(hash, AddressOf(node.text.View().data()));
            hash = Mix(hash, LinkFrom(list, node.firstChild));
            hash = Mix(hash, LinkFrom(list, node.nextSibling));
            for (uint32_t i = 0; i < node.attributeCount; ++i) {
                const Attribute& attribute = m_aAttributes[node.firstAttribute + i];
                hash = Mix(hash, AddressOf(attribute.name));
                hash = Mix(hash, AddressOf(attribute.view.data()));
            }
        }
        uint32_t first = kNone;
        for (auto [at, end] = firsts.equal_range(hash); at != end; ++at) {
            if (SameChildren(at->second, list, ends)) {
                first = at->second;
                break;
            }
        }
        if (first == kNone) {
            firsts.emplace(hash, list);
            continue;
        }
        uint32_t& group = m_aDetails[first].listGroup;
        if (group == kNone)
            group = m_uListGroups++;
        m_aDetails[list].listGroup = group;
    }
}

namespace {
const XmlDomNode& NoDomNode()
{
    static const XmlDomNode none;
    return none;
}
}  // namespace

const CKString& xmlrecord_detail::EmptyText() noexcept
{
    static const CKString empty;
    return empty;
}

const XmlDomNode& XmlRecordNode::GetDomNode() const noexcept
{
    return isValid() ? m_pRecord->m_aDetails[m_uIndex].dom : NoDomNode();
}
