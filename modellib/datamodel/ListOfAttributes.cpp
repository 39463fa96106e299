#include "modellib/datamodel/ListOfAttributes.h"

#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

bool IsInIds(const AttributeId& id, const ListValue::AttributeIdPtrVector& ids)
{
    for (const auto& skip : ids)
        if (skip && id.IsEqual(*skip))
            return true;
    return false;
}

} // namespace

ListOfAttributes::ListOfAttributes(const ListOfAttributes& other) : ListValue(other)
{
    m_oTable.reserve(other.m_oTable.size());
    for (const auto& entry : other.m_oTable) {
        AttributePtr copy(new Attribute(*entry.second));
        m_oTable.emplace(copy->GetSharedAttributeId(), copy);
    }
}

ListOfAttributes& ListOfAttributes::operator=(const ListOfAttributes& other)
{
    Assign(other);
    return *this;
}

std::unique_ptr<AttributeValue> ListOfAttributes::Clone() const
{
    return std::make_unique<ListOfAttributes>(*this);
}

std::unique_ptr<AttributeValue> ListOfAttributes::ShallowClone() const
{
    std::unique_ptr<ListOfAttributes> copy = std::make_unique<ListOfAttributes>();
    copy->StoreIsSpecified(IsSpecified());
    copy->m_oTable = m_oTable;
    return copy;
}

bool ListOfAttributes::Assign(const AttributeValue& other)
{
    if (other.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    if (this == &other)
        return true;
    const ListOfAttributes& source = static_cast<const ListOfAttributes&>(other);
    // Copies first: the other list may share items with this one.
    ListOfAttributesDetail::Table copies;
    copies.reserve(source.m_oTable.size());
    for (const auto& entry : source.m_oTable) {
        AttributePtr copy(new Attribute(*entry.second));
        copies.emplace(copy->GetSharedAttributeId(), copy);
    }
    ChangeBracket bracket(*this);
    StoreIsSpecified(source.IsSpecified());
    m_oTable.swap(copies);
    copies.clear();
    SetIsSpecified(source.IsSpecified());
    for (const auto& entry : m_oTable)
        entry.second->ProcessParentTransactorChange(GetTransactor());
    return true;
}

void ListOfAttributes::ProcessTransactorChange(Transactor* parent)
{
    AttributeValue::ProcessTransactorChange(parent);
    for (const auto& entry : m_oTable)
        entry.second->ProcessParentTransactorChange(parent);
}

void ListOfAttributes::ProcessTransactorGoingWithList() noexcept
{
    AttributeValue::ProcessTransactorChange(nullptr);
    for (const auto& entry : m_oTable)
        if (entry.second.GetReferenceCount() != 1 || !entry.second.OwnsObject())
            entry.second->ProcessParentTransactorChange(nullptr);
}

bool ListOfAttributes::IsEqual(const AttributeValue& other) const
{
    if (other.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    return IsEquivalent(static_cast<const ListOfAttributes&>(other), AttributeIdPtrVector(), true);
}

bool ListOfAttributes::LessThan(const AttributeValue& other) const
{
    if (other.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        return false;
    return AttributeValue::operator<(other);
}

bool ListOfAttributes::CompareItemsWith(const ListOfAttributes& other, const AttributeIdPtrVector& idsToSkip,
                                        bool fresh, AttributeIdPtrVector* compared) const
{
    for (const auto& entry : m_oTable) {
        const AttributeId& id = *entry.first;
        if (IsInIds(id, idsToSkip))
            continue;
        const AttributeValue* mine = entry.second->GetValuePtr();
        const Attribute* theirs = other.GetAttribute(id);
        const AttributeValue* their = theirs ? theirs->GetValuePtr() : nullptr;
        const bool mineSpecified = mine && mine->IsSpecified();
        const bool theirSpecified = their && their->IsSpecified();
        if (mineSpecified && theirSpecified) {
            if (mine->GetAttributeValueType() != their->GetAttributeValueType())
                return false;
            if (mine->IsList()) {
                const bool same = fresh ? mine->GetListValue().IsEquivalent(their->GetListValue(),
                                                                           AttributeIdPtrVector(), true)
                                        : mine->GetListValue().IsEquivalent(their->GetListValue(), idsToSkip, false);
                if (!same)
                    return false;
            } else if (!mine->IsEqual(*their)) {
                return false;
            }
        } else if (mineSpecified || theirSpecified) {
            return false;
        }
        if (compared)
            compared->push_back(entry.first);
    }
    return true;
}

bool ListOfAttributes::IsEquivalent(const ListValue& otherList, const AttributeIdPtrVector& idsToSkip,
                                    bool freshSkipListForNestedLists) const
{
    if (otherList.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    const ListOfAttributes& other = static_cast<const ListOfAttributes&>(otherList);
    if (IsSpecified() != other.IsSpecified())
        return false;
    if (!IsSpecified())
        return true;
    AttributeIdPtrVector skipped(idsToSkip);
    if (!CompareItemsWith(other, idsToSkip, freshSkipListForNestedLists, &skipped))
        return false;
    // The items present only in the other list.
    return other.CompareItemsWith(*this, skipped, freshSkipListForNestedLists, nullptr);
}

CKString ListOfAttributes::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: ListOfAttributes: %ld elements. More info available from Dump() method.",
                                        AttributeValue::GetDumpDisplayString(verbose),
                                        static_cast<uint32_t>(m_oTable.size()));
}

// ---------------------------------------------------------------------------
// Access
// ---------------------------------------------------------------------------

const ListOfAttributesIterator& ListOfAttributes::CheckedIterator(const ListValueIterator& it) const
{
    if (it.GetListKind() != AVTE_LISTOFATTRIBUTES)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<const ListOfAttributesIterator&>(it);
}

Attribute* ListOfAttributes::GetAttributeAtIterator(const ListValueIterator& it)
{
    auto position = CheckedIterator(it).GetPosition();
    return position != m_oTable.end() ? position->second.get() : nullptr;
}

const Attribute* ListOfAttributes::GetAttributeAtIterator(const ListValueIterator& it) const
{
    auto position = CheckedIterator(it).GetPosition();
    return position != m_oTable.end() ? position->second.get() : nullptr;
}

Attribute* ListOfAttributes::GetAttribute(const AttributeId& id)
{
    auto found = m_oTable.find(id);
    return found != m_oTable.end() ? found->second.get() : nullptr;
}

const Attribute* ListOfAttributes::GetAttribute(const AttributeId& id) const
{
    auto found = m_oTable.find(id);
    return found != m_oTable.end() ? found->second.get() : nullptr;
}

Attribute* ListOfAttributes::GetAttributeByIndexOrNull(uint32_t index)
{
    if (index >= m_oTable.size())
        return nullptr;
    auto it = m_oTable.begin();
    std::advance(it, index);
    return it->second.get();
}

const Attribute* ListOfAttributes::GetAttributeByIndexOrNull(uint32_t index) const
{
    return const_cast<ListOfAttributes*>(this)->GetAttributeByIndexOrNull(index);
}

Attribute& ListOfAttributes::GetAttributeByIndex(uint32_t index)
{
    Attribute* attribute = GetAttributeByIndexOrNull(index);
    if (!attribute)
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *attribute;
}

const Attribute& ListOfAttributes::GetAttributeByIndex(uint32_t index) const
{
    const Attribute* attribute = GetAttributeByIndexOrNull(index);
    if (!attribute)
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *attribute;
}

std::unique_ptr<ListValueIterator> ListOfAttributes::GetListValueIterator() const
{
    return std::make_unique<ListOfAttributesIterator>(m_oTable.cbegin());
}

void ListOfAttributes::AdvanceIterator(ListValueIterator& it) const
{
    CheckedIterator(it);
    ListOfAttributesIterator& own = static_cast<ListOfAttributesIterator&>(it);
    auto position = own.GetPosition();
    if (position != m_oTable.cend())
        own.SetPosition(++position);
}

bool ListOfAttributes::IsIteratorNotAtEnd(const ListValueIterator& it) const
{
    return CheckedIterator(it).GetPosition() != m_oTable.cend();
}

// ---------------------------------------------------------------------------
// Adding and deleting
// ---------------------------------------------------------------------------

Attribute* ListOfAttributes::AddAttribute(const AttributePtr& attribute)
{
    if (!attribute)
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    ChangeBracket bracket(*this);
    if (IsItemId(attribute->GetAttributeId()))
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    auto inserted = m_oTable.emplace(attribute->GetSharedAttributeId(), attribute);
    if (!inserted.second)
        KOVRA_THROW(ExceptionDuplicateAttributeId, "");
    attribute->ProcessParentTransactorChange(GetTransactor());
    return attribute.get();
}

Attribute* ListOfAttributes::AddAttribute(const Attribute& attribute)
{
    return AddAttribute(AttributePtr(new Attribute(attribute)));
}

Attribute* ListOfAttributes::AddAttribute(std::unique_ptr<Attribute> attribute)
{
    if (!attribute)
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    return AddAttribute(AttributePtr(attribute.release()));
}

bool ListOfAttributes::AddOrReplaceAttribute(const AttributeId& id, std::unique_ptr<AttributeValue> value)
{
    if (!value)
        return false;
    ChangeBracket bracket(*this);
    Attribute* existing = GetAttribute(id);
    if (existing) {
        existing->SetValue(std::move(value));
        return true;
    }
    AddAttribute(AttributePtr(new Attribute(id, std::move(value))));
    return false;
}

bool ListOfAttributes::AddOrReplaceAttributeCopy(const Attribute& attribute)
{
    const AttributeValue* value = attribute.GetValuePtr();
    if (!value)
        return false;
    return AddOrReplaceAttribute(attribute.GetAttributeId(), value->Clone());
}

void ListOfAttributes::DeleteAttribute(Attribute* attribute)
{
    if (!attribute)
        return;
    auto found = m_oTable.find(attribute->GetAttributeId());
    if (found == m_oTable.end() || found->second.get() != attribute)
        return;
    ChangeBracket bracket(*this);
    m_oTable.erase(found);
}

void ListOfAttributes::DeleteAllAttributes()
{
    ChangeBracket bracket(*this);
    m_oTable.clear();
}

void ListOfAttributes::DeleteAttributeAtIterator(ListValueIterator& it)
{
    CheckedIterator(it);
    ListOfAttributesIterator& own = static_cast<ListOfAttributesIterator&>(it);
    auto position = own.GetPosition();
    if (position == m_oTable.cend())
        return;
    ChangeBracket bracket(*this);
    own.SetPosition(m_oTable.erase(position));
}
