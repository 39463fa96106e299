/*
 * Keeps a sequence of attributes that share one value kind and carry item ids, normally equal to
 * their positions. The first value added fixes the kind. The adding methods end in AddAttribute on
 * an AttributePtr or in AppendSharedValue, which number the item, store it and hand it the list's
 * transactor. AppendSharedValue opens no ChangeBracket, so its callers do. Comparing and bulk
 * adding sort vectors of pointers to the values, so the items themselves stay in place. Deleting
 * through an iterator leaves gaps in the ids, which RenumberItemIds closes.
 */
#include "modellib/datamodel/ListOfValues.h"

#include <algorithm>

#include "modellib/datamodel/SettingIdSets.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

// Null for an id of another type, so callers can test and convert in one step. The result points
// at the id passed in and dies with it: read the index before replacing the attribute's id or
// dropping the attribute.
const ListOfValuesItemId* AsItemId(const AttributeId& id) noexcept
{
    return id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID
               ? &static_cast<const ListOfValuesItemId&>(id)
               : nullptr;
}

// Orders item values by LessThan (a missing value first).
bool ValueLess(const AttributeValue* a, const AttributeValue* b)
{
    // Two missing values give false both ways, as does a present value against a missing one. The
    // sorts and equal_range below need this strict ordering, and it keeps LessThan from being
    // called through a null pointer.
    if (!a || !b)
        return !a && b;
    return a->LessThan(*b);
}

bool ValueEqual(const AttributeValue* a, const AttributeValue* b)
{
    // With at least one side null, the pointers match only when both are null: two missing values
    // are equal, a missing and a present one are not.
    if (!a || !b)
        return a == b;
    return a->IsEqual(*b);
}

// Sorted by LessThan, values that are neither less nor greater form runs
// whose members need not be IsEqual (a specified and an unspecified 0, two
// resolutions that differ only in units). Two sorted sequences hold the same
// values, each as often, when their runs line up and every run of one can be
// matched member by member with IsEqual members of the other's run.
bool SameValuesInSortedRuns(const std::vector<const AttributeValue*>& a, const std::vector<const AttributeValue*>& b)
{
    // Both sequences must be sorted by ValueLess and have the same length, since b is indexed up
    // to a's size. IsEquivalent compares the item counts before it calls this.
    const size_t n = a.size();
    size_t start = 0;
    while (start < n) {
        // Because a is sorted, nothing after start is less than a[start]; the run ends at the
        // first member that a[start] is less than. For 1, 1, 2 the first run is [0, 2). If b is 1,
        // 2, 2, its 2 at position 1 falls outside that run and the answer is false.
        size_t end = start + 1;
        while (end < n && !ValueLess(a[start], a[end]))
            ++end;
        // The run of b at the same place must have the same extent.
        for (size_t k = start; k < end; ++k)
            if (ValueLess(a[start], b[k]) || ValueLess(b[k], a[start]))
                return false;
        // Catches a run that goes on longer in b than in a. With a = 1, 2 and b = 1, 1, the run of
        // a ends at 1, but b[0] and b[1] are still equivalent, so the sequences differ.
        if (end < n && !ValueLess(b[end - 1], b[end]) && !ValueLess(b[end], b[end - 1]))
            return false;
        if (end - start == 1) {
            if (!ValueEqual(a[start], b[start]))
                return false;
        } else {
            // Each member of b's run may be used once, so repeats are counted. With a specified 0
            // twice in a, and a specified and an unspecified 0 in b, the first takes b's specified
            // 0 and the second finds no partner. Taking the first free match is enough as long as
            // IsEqual is transitive, because equal members are then interchangeable.
            std::vector<bool> used(end - start, false);
            for (size_t i = start; i < end; ++i) {
                bool matched = false;
                for (size_t j = start; j < end; ++j) {
                    if (!used[j - start] && ValueEqual(a[i], b[j])) {
                        used[j - start] = true;
                        matched = true;
                        break;
                    }
                }
                if (!matched)
                    return false;
            }
        }
        start = end;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------

ListOfValues::ListOfValues(const ListOfValues& other) : ListValue(other), m_eElementType(other.m_eElementType)
{
    m_aItems.reserve(other.m_aItems.size());
    for (const AttributePtr& item : other.m_aItems)
        m_aItems.push_back(AttributePtr(new Attribute(*item)));
}

ListOfValues& ListOfValues::operator=(const ListOfValues& other)
{
    // The result can be dropped: a real copy and a self-assignment both report true.
    Assign(other);
    return *this;
}

std::unique_ptr<AttributeValue> ListOfValues::Clone() const
{
    return std::make_unique<ListOfValues>(*this);
}

std::unique_ptr<AttributeValue> ListOfValues::ShallowClone() const
{
    // Copies the pointers, not the attributes: both lists then hold the same Attribute objects. A
    // new value or item id set on an item through one list shows in the other, while adding or
    // removing items affects one list alone.
    std::unique_ptr<ListOfValues> copy = std::make_unique<ListOfValues>(m_eElementType);
    copy->StoreIsSpecified(IsSpecified());
    copy->m_aItems = m_aItems;
    return copy;
}

bool ListOfValues::Assign(const AttributeValue& other)
{
    if (other.GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    // Must come before the clearing below; assigning a list to itself changes nothing, not even
    // gaps in its item ids.
    if (this == &other)
        return true;
    const ListOfValues& source = static_cast<const ListOfValues&>(other);
    // Copies first: the other list may share items with this one.
    std::vector<AttributePtr> copies;
    copies.reserve(source.m_aItems.size());
    for (const AttributePtr& item : source.m_aItems)
        copies.push_back(AttributePtr(new Attribute(*item)));
    ChangeBracket bracket(*this);
    StoreIsSpecified(source.IsSpecified());
    // Taken over without AcceptKind, so assigning can change the kind of a list that already had
    // one. The old items are dropped next, so no mixture arises.
    m_eElementType = source.m_eElementType;
    m_aItems.clear();
    for (uint32_t i = 0; i < copies.size(); ++i) {
        // Numbers the copies by position, whatever the source had: ids 0, 2, 3 become 0, 1, 2
        // here.
        SetItemIndex(*copies[i], i);
        m_aItems.push_back(copies[i]);
    }
    SetIsSpecified(source.IsSpecified());
    // The copies now belong to this list, so they get its transactor and not the one of the
    // source.
    for (const AttributePtr& item : m_aItems)
        item->ProcessParentTransactorChange(GetTransactor());
    return true;
}

void ListOfValues::ProcessTransactorChange(Transactor* parent)
{
    AttributeValue::ProcessTransactorChange(parent);
    for (const AttributePtr& item : m_aItems)
        item->ProcessParentTransactorChange(parent);
}

void ListOfValues::ProcessTransactorGoingWithList() noexcept
{
    AttributeValue::ProcessTransactorChange(nullptr);
    // An item with a reference count of 1 that its pointer owns is destroyed together with the
    // list and needs no notice. The others live on and must not keep pointing to a transactor they
    // no longer belong to.
    for (const AttributePtr& item : m_aItems)
        if (item.GetReferenceCount() != 1 || !item.OwnsObject())
            item->ProcessParentTransactorChange(nullptr);
}

// ---------------------------------------------------------------------------
// Equality and order
// ---------------------------------------------------------------------------

bool ListOfValues::IsEqual(const AttributeValue& other) const
{
    if (other.GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    return IsEquivalent(static_cast<const ListOfValues&>(other), AttributeIdPtrVector(), true);
}

bool ListOfValues::LessThan(const AttributeValue& other) const
{
    // Two lists are never less than one another, so sorting treats them as equivalent and a stable
    // sort keeps their order. Telling them apart is left to IsEqual.
    if (other.GetAttributeValueType() == AVTE_LISTOFVALUES)
        return false;
    return AttributeValue::operator<(other);
}

bool ListOfValues::IsEquivalent(const ListValue& otherList, const AttributeIdPtrVector& idsToSkip,
                                bool freshSkipListForNestedLists) const
{
    if (otherList.GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    const ListOfValues& other = static_cast<const ListOfValues&>(otherList);
    if (IsSpecified() != other.IsSpecified())
        return false;
    // Two unspecified lists are equivalent whatever items or element kinds they hold; nothing
    // below is looked at.
    if (!IsSpecified())
        return true;
    if (m_aItems.size() != other.m_aItems.size())
        return false;
    // Element kinds: equal, or either list has none yet.
    if (!AcceptsElementType(other.m_eElementType) && !other.AcceptsElementType(m_eElementType))
        return false;
    // The sizes are equal here, so both lists are empty. This also protects the call to front()
    // below.
    if (m_aItems.empty())
        return true;

    // The first item of this list chooses the way of comparing: nested lists by position, other
    // values regardless of order.
    const AttributeValue* first = m_aItems.front()->GetValuePtr();
    if (first && first->IsList()) {
        // Lists of lists: item by item in list order.
        for (size_t i = 0; i < m_aItems.size(); ++i) {
            const AttributeValue* a = m_aItems[i]->GetValuePtr();
            const AttributeValue* b = other.m_aItems[i]->GetValuePtr();
            if (!a || !b) {
                // At least one pointer is null here, so they differ exactly when one value is
                // missing and the other is not. Two missing values count as a match.
                if (a != b)
                    return false;
                continue;
            }
            if (!a->IsList() || !b->IsList())
                return false;
            // The ids to skip are not applied at this level, since items here have indices for
            // ids. They are passed down for nested lists that may hold attributes under such ids.
            if (!a->GetListValue().IsEquivalent(b->GetListValue(), idsToSkip, freshSkipListForNestedLists))
                return false;
        }
        return true;
    }

    // The order of the items does not matter; repeated values count as often
    // as they occur, and each value's specified flag takes part.
    std::vector<const AttributeValue*> a;
    std::vector<const AttributeValue*> b;
    a.reserve(m_aItems.size());
    b.reserve(m_aItems.size());
    for (const AttributePtr& item : m_aItems)
        a.push_back(item->GetValuePtr());
    for (const AttributePtr& item : other.m_aItems)
        b.push_back(item->GetValuePtr());
    // Sorting pointers leaves both lists untouched. For example, 1, 2, 2 and 2, 1, 2 both become
    // 1, 2, 2 and match, while 1, 1, 2 against 1, 2, 2 does not.
    std::stable_sort(a.begin(), a.end(), ValueLess);
    std::stable_sort(b.begin(), b.end(), ValueLess);
    return SameValuesInSortedRuns(a, b);
}

CKString ListOfValues::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(
        u"%s: ListOfValues contains %ld elements of type %s. More info available from Dump() method.",
        AttributeValue::GetDumpDisplayString(verbose), static_cast<uint32_t>(m_aItems.size()),
        GetDebugDisplayString(m_eElementType));
}

// ---------------------------------------------------------------------------
// Access
// ---------------------------------------------------------------------------

const ListOfValuesIterator& ListOfValues::CheckedIterator(const ListValueIterator& it) const
{
    // The kind is tested before the cast, since a static_cast to the wrong iterator class would be
    // undefined behaviour.
    if (it.GetListKind() != AVTE_LISTOFVALUES)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<const ListOfValuesIterator&>(it);
}

Attribute* ListOfValues::GetAttributeAtIterator(const ListValueIterator& it)
{
    const uint32_t position = CheckedIterator(it).GetPosition();
    return position < m_aItems.size() ? m_aItems[position].get() : nullptr;
}

const Attribute* ListOfValues::GetAttributeAtIterator(const ListValueIterator& it) const
{
    const uint32_t position = CheckedIterator(it).GetPosition();
    return position < m_aItems.size() ? m_aItems[position].get() : nullptr;
}

Attribute* ListOfValues::GetAttribute(const AttributeId& id)
{
    // Searches by id and not by position, because the two can differ after
    // DeleteAttributeAtIterator. The first match wins, and the cost grows with the number of
    // items.
    for (const AttributePtr& item : m_aItems)
        if (item->GetAttributeId().IsEqual(id))
            return item.get();
    return nullptr;
}

const Attribute* ListOfValues::GetAttribute(const AttributeId& id) const
{
    return const_cast<ListOfValues*>(this)->GetAttribute(id);
}

Attribute* ListOfValues::GetAttributeByIndexOrNull(uint32_t index)
{
    return index < m_aItems.size() ? m_aItems[index].get() : nullptr;
}

const Attribute* ListOfValues::GetAttributeByIndexOrNull(uint32_t index) const
{
    return index < m_aItems.size() ? m_aItems[index].get() : nullptr;
}

Attribute& ListOfValues::GetAttributeByIndex(uint32_t index)
{
    if (index >= m_aItems.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *m_aItems[index];
}

const Attribute& ListOfValues::GetAttributeByIndex(uint32_t index) const
{
    if (index >= m_aItems.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *m_aItems[index];
}

AttributeValue& ListOfValues::GetAttributeValueByIndex(uint32_t index)
{
    // An item without a value raises the same exception as an index past the end, so the reference
    // returned refers to a real value.
    if (index >= m_aItems.size() || !m_aItems[index]->GetValuePtr())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_aItems[index]->GetValue();
}

const AttributeValue& ListOfValues::GetAttributeValueByIndex(uint32_t index) const
{
    if (index >= m_aItems.size() || !m_aItems[index]->GetValuePtr())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_aItems[index]->GetValue();
}

std::unique_ptr<ListValueIterator> ListOfValues::GetListValueIterator() const
{
    return std::make_unique<ListOfValuesIterator>(0);
}

void ListOfValues::AdvanceIterator(ListValueIterator& it) const
{
    // Called for its type check alone: it throws for a foreign iterator, which makes the cast
    // below valid. Its const result could not be moved on.
    CheckedIterator(it);
    ListOfValuesIterator& own = static_cast<ListOfValuesIterator&>(it);
    // There is no check against the end. An iterator past the last item stays harmless, as
    // IsIteratorNotAtEnd then gives false and GetAttributeAtIterator gives null.
    own.SetPosition(own.GetPosition() + 1);
}

bool ListOfValues::IsIteratorNotAtEnd(const ListValueIterator& it) const
{
    return CheckedIterator(it).GetPosition() < m_aItems.size();
}

// ---------------------------------------------------------------------------
// Adding
// ---------------------------------------------------------------------------

void ListOfValues::SetItemIndex(Attribute& item, uint32_t index)
{
    // A matching id object is kept, which saves an allocation. An id that is not an item id is
    // replaced whatever it held.
    const ListOfValuesItemId* id = AsItemId(item.GetAttributeId());
    if (id && id->GetItemIndex() == index)
        return;
    // A new id object: the old one may be shared (undo records, paths).
    item.SetAttributeId(std::make_unique<ListOfValuesItemId>(index));
}

bool ListOfValues::AcceptKind(AttributeValueEnum kind) noexcept
{
    // Has a side effect: on a list without a kind, the first kind offered becomes the list's own,
    // and from then on others are refused.
    if (m_eElementType == AVTE_UNSPECIFIED) {
        m_eElementType = kind;
        return true;
    }
    return kind == m_eElementType;
}

Attribute* ListOfValues::AddAttribute(const AttributePtr& attribute)
{
    if (!attribute || !attribute->GetValuePtr())
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    ChangeBracket bracket(*this);
    if (!AcceptKind(attribute->GetValue().GetAttributeValueType()))
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    // The current size is the position the item is about to take, so this must precede push_back.
    // The caller's attribute is stored itself, not a copy, and may get a new id here. Close gaps
    // with RenumberItemIds before adding: with ids 0, 2, 3 the new item would be given 3 again.
    SetItemIndex(*attribute, static_cast<uint32_t>(m_aItems.size()));
    m_aItems.push_back(attribute);
    attribute->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
    return attribute.get();
}

Attribute* ListOfValues::AddAttribute(const Attribute& attribute)
{
    // The index inside the id does not matter, as AddAttribute assigns the position. Only the type
    // counts: an attribute with, say, a feature id is refused here instead of having that id
    // overwritten.
    if (!AsItemId(attribute.GetAttributeId()))
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    return AddAttribute(AttributePtr(new Attribute(attribute)));
}

Attribute* ListOfValues::AddAttribute(std::unique_ptr<Attribute> attribute)
{
    if (!attribute)
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    if (!AsItemId(attribute->GetAttributeId()))
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    return AddAttribute(AttributePtr(attribute.release()));
}

Attribute* ListOfValues::AddAttributeValue(std::unique_ptr<AttributeValue> value)
{
    if (!value)
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    // The 0 is a placeholder. In a list of three items AddAttribute finds 0 where 3 is due and
    // puts in a new id.
    AttributePtr item(new Attribute(std::make_unique<ListOfValuesItemId>(0), std::move(value)));
    return AddAttribute(item);
}

Attribute* ListOfValues::AddAttributeValueCopy(const AttributeValue& value)
{
    return AddAttributeValue(value.Clone());
}

Attribute* ListOfValues::AddAttributeValueIfAbsent(std::unique_ptr<AttributeValue> value)
{
    if (!value)
        KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
    // Compares with IsEqual and not by the sort order, so an unspecified 0 is still added beside a
    // specified 0. When null is returned, the value passed in is destroyed.
    for (const AttributePtr& item : m_aItems)
        if (ValueEqual(item->GetValuePtr(), value.get()))
            return nullptr;
    return AddAttributeValue(std::move(value));
}

void ListOfValues::AppendSharedValue(const SharedPtr<AttributeValue>& value)
{
    // The value must not be null; both callers check that first. The new item is built on the
    // shared pointer without a Clone, and gets its final index at once, so SetItemIndex is not
    // needed.
    if (!AcceptKind(value->GetAttributeValueType()))
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    AttributePtr item(
        new Attribute(std::make_unique<ListOfValuesItemId>(static_cast<uint32_t>(m_aItems.size())), value));
    m_aItems.push_back(std::move(item));
    m_aItems.back()->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
}

void ListOfValues::ReserveForMore(size_t count)
{
    // Room for the whole batch at once, still growing at least geometrically
    // so that many small batches stay linear.
    const size_t needed = m_aItems.size() + count;
    // With 8 items in a capacity of 8, one more value reserves max(9, 16) = 16, while 20 more
    // reserve max(28, 16) = 28. Reserving just what is needed would reallocate on each small
    // batch.
    if (needed > m_aItems.capacity())
        m_aItems.reserve(std::max(needed, 2 * m_aItems.capacity()));
}

void ListOfValues::AddSharedAttributeValues(std::vector<SharedPtr<AttributeValue>>& values)
{
    if (values.empty())
        return;
    ChangeBracket bracket(*this);
    ReserveForMore(values.size());
    for (const SharedPtr<AttributeValue>& value : values) {
        if (!value)
            KOVRA_THROW(ExceptionInvalidAttributeOperationParamter, "");
        AppendSharedValue(value);
    }
}

bool ListOfValues::AddMissingAttributeValues(std::vector<SharedPtr<AttributeValue>>& values)
{
    if (values.empty())
        return false;
    ChangeBracket bracket(*this);
    bool added = false;
    // For a few values a plain search is enough. It runs over m_aItems as it grows, so repeats
    // within the batch are caught too: adding 7, 5, 5 to 3, 7 appends a single 5. Null values are
    // skipped here, whereas AddSharedAttributeValues throws on them.
    if (values.size() < 5) {
        for (const SharedPtr<AttributeValue>& value : values) {
            if (!value)
                continue;
            bool present = false;
            for (const AttributePtr& item : m_aItems) {
                if (ValueEqual(item->GetValuePtr(), value.get())) {
                    present = true;
                    break;
                }
            }
            if (!present) {
                AppendSharedValue(value);
                added = true;
            }
        }
        return added;
    }

    // Many values: sort both sides by LessThan and look each value up among
    // the equivalent ones; equality is IsEqual, so values that are only
    // equivalent by the order (a specified and an unspecified 0) both stay.
    std::vector<const AttributeValue*> existing;
    existing.reserve(m_aItems.size());
    for (const AttributePtr& item : m_aItems)
        existing.push_back(item->GetValuePtr());
    std::stable_sort(existing.begin(), existing.end(), ValueLess);

    // Points into the caller's vector, which must therefore stay unchanged until the last append
    // below.
    std::vector<const SharedPtr<AttributeValue>*> candidates;
    candidates.reserve(values.size());
    for (const SharedPtr<AttributeValue>& value : values)
        if (value)
            candidates.push_back(&value);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SharedPtr<AttributeValue>* a, const SharedPtr<AttributeValue>* b) {
                         return ValueLess(a->get(), b->get());
                     });

    // Collected first and appended at the end, in sorted order and not in the order of the batch.
    // Adding 7, 5, 5, 9, 3 to 3, 7 sorts to 3, 5, 5, 7, 9, leaves 5 and 9 to add, and gives 3, 7,
    // 5, 9.
    std::vector<const SharedPtr<AttributeValue>*> toAdd;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const AttributeValue* value = candidates[i]->get();
        // A value IsEqual to an earlier candidate of the same run collapses.
        bool duplicate = false;
        // Needed because existing does not grow with toAdd. The walk goes back from i - 1 and
        // stops at the first lesser candidate, since all before it are lesser as well. The test
        // before the decrement keeps the unsigned k from wrapping when i is 0.
        for (size_t k = i; k-- > 0;) {
            const AttributeValue* earlier = candidates[k]->get();
            if (ValueLess(earlier, value))
                break;
            if (ValueEqual(earlier, value)) {
                duplicate = true;
                break;
            }
        }
        if (duplicate)
            continue;
        // Must use the same ordering as the sort above. The range holds the values equivalent by
        // order, and IsEqual then decides among them.
        auto range = std::equal_range(existing.begin(), existing.end(), value, ValueLess);
        bool present = false;
        for (auto it = range.first; it != range.second; ++it) {
            if (ValueEqual(*it, value)) {
                present = true;
                break;
            }
        }
        if (!present)
            toAdd.push_back(candidates[i]);
    }
    for (const SharedPtr<AttributeValue>* value : toAdd) {
        AppendSharedValue(*value);
        added = true;
    }
    return added;
}

// ---------------------------------------------------------------------------
// Deleting, swapping, renumbering
// ---------------------------------------------------------------------------

void ListOfValues::DeleteAt(uint32_t position, bool renumber)
{
    ChangeBracket bracket(*this);
    // The index is read before the erase, which may destroy the attribute and its id with it.
    const ListOfValuesItemId* id = AsItemId(m_aItems[position]->GetAttributeId());
    const uint32_t firstIndex = id ? id->GetItemIndex() : 0;
    m_aItems.erase(m_aItems.begin() + position);
    if (!renumber)
        return;
    // The items behind move up by one and continue from the deleted index: with ids 0, 1, 2, 3,
    // deleting position 1 leaves items that get 1 + 0 = 1 and 1 + 1 = 2.
    for (uint32_t p = position; p < m_aItems.size(); ++p)
        SetItemIndex(*m_aItems[p], firstIndex + (p - position));
}

void ListOfValues::DeleteAttributeByIndex(uint32_t index)
{
    if (index >= m_aItems.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    DeleteAt(index, true);
}

void ListOfValues::DeleteAttribute(Attribute* attribute)
{
    if (!attribute)
        return;
    for (uint32_t p = 0; p < m_aItems.size(); ++p) {
        if (m_aItems[p].get() == attribute) {
            DeleteAt(p, true);
            return;
        }
    }
}

void ListOfValues::DeleteAttributeAtIterator(ListValueIterator& it)
{
    const uint32_t position = CheckedIterator(it).GetPosition();
    // Ids are not renumbered, so 0, 1, 2, 3 becomes 0, 2, 3 when position 1 goes. The iterator
    // keeps its position, which now names the following item; a loop must not advance it after a
    // deletion. At the end nothing happens.
    if (position < m_aItems.size())
        DeleteAt(position, false);
}

void ListOfValues::DeleteAllAttributes()
{
    ChangeBracket bracket(*this);
    // m_eElementType is not reset, so an emptied list still refuses values of another kind.
    m_aItems.clear();
}

void ListOfValues::SwapAttributes(uint32_t first, uint32_t second)
{
    if (first >= m_aItems.size() || second >= m_aItems.size())
        return;
    ChangeBracket bracket(*this);
    // Each item gets the index of the place it moves to, so that ids and positions agree after the
    // swap. An index out of range leaves the list as it was, without an exception.
    m_aItems[first]->SetAttributeId(std::make_unique<ListOfValuesItemId>(second));
    m_aItems[second]->SetAttributeId(std::make_unique<ListOfValuesItemId>(first));
    std::swap(m_aItems[first], m_aItems[second]);
}

bool ListOfValues::SortAttributes(ListOfValuesItemIdChanges& changes)
{
    return SortWith([](const AttributeValue& a, const AttributeValue& b) { return a.LessThan(b); }, changes);
}

bool ListOfValues::RenumberItemIds(ListOfValuesItemIdChanges& changes)
{
    ChangeBracket bracket(*this);
    bool changed = false;
    for (uint32_t p = 0; p < m_aItems.size(); ++p) {
        Attribute& item = *m_aItems[p];
        const ListOfValuesItemId* id = AsItemId(item.GetAttributeId());
        if (id && id->GetItemIndex() != p) {
            // Recorded as old id, then new id, so that a caller can follow the move: ids 0, 2, 3
            // yield the pairs 2 to 1 and 3 to 2. This must come before SetAttributeId, which may
            // destroy the id that is read here.
            changes.emplace_back(ListOfValuesItemId(id->GetItemIndex()), ListOfValuesItemId(p));
            item.SetAttributeId(std::make_unique<ListOfValuesItemId>(p));
            changed = true;
        }
        item.ProcessParentTransactorChange(GetTransactor());
    }
    return changed;
}

void ListOfValues::TakeAllAttributeValues(std::vector<SharedPtr<AttributeValue>>& values)
{
    ChangeBracket bracket(*this);
    // The values are appended to what the vector already holds, in list order, so room is made for
    // both.
    values.reserve(values.size() + m_aItems.size());
    for (const AttributePtr& item : m_aItems)
        values.push_back(item->TakeValue());
    m_aItems.clear();
}

void ListOfValues::MoveFeatureIdsIntoSet(SharedFeatureIdSet& set)
{
    if (m_aItems.empty())
        return;
    const AttributeValue* first = m_aItems.front()->GetValuePtr();
    // The first item decides whether the list is one of feature ids. If it is not, the list keeps
    // its items and the set is unchanged; these tests come before the ChangeBracket, so no change
    // is opened for nothing.
    if (!first || first->GetAttributeValueType() != AVTE_OPTION ||
        static_cast<const OptionValue*>(first)->GetValue().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return;
    ChangeBracket bracket(*this);
    for (const AttributePtr& item : m_aItems) {
        const AttributeValue* value = item->GetValuePtr();
        if (!value || value->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const OptionValue& option = static_cast<const OptionValue&>(*value);
        if (option.GetValue().GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            set.Insert(option.GetFeatureIdValue());
    }
    m_aItems.clear();
}
