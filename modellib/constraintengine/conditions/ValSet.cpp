/*
 * Builds, combines, compares and prints sets of option values, all held in one std::set of
 * ValueId. The constructors fill that set from an argument list, a vector or a ListOfValues, and
 * duplicates collapse on insertion. Because the set keeps its values sorted, the subset test, the
 * ordering and the vector export can walk it directly. ValSetIterator reads the same set through a
 * pointer without copying it, so the ValSet must outlive its iterators.
 */
#include "modellib/constraintengine/conditions/ValSet.h"

#include <algorithm>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/ListOfValues.h"
#include "toolbox/core/KovraException.h"

ValSetIterator::ValSetIterator(const ValSet& set) : m_pSet(&set), m_it(set.m_oValues.begin()) {}

bool ValSetIterator::IsAtEnd() const noexcept { return m_it == m_pSet->m_oValues.end(); }

const ValueId& ValSetIterator::GetItemThenIncrement()
{
    if (IsAtEnd())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    // The reference is to the element inside the set, not to the iterator, so it stays good after
    // the step forward and until that value is erased.
    const ValueId& value = *m_it;
    ++m_it;
    return value;
}

ValSet::ValSet(DataModelIds::tagValueEnum v1, DataModelIds::tagValueEnum v2, DataModelIds::tagValueEnum v3,
               DataModelIds::tagValueEnum v4, DataModelIds::tagValueEnum v5, DataModelIds::tagValueEnum v6,
               DataModelIds::tagValueEnum v7, DataModelIds::tagValueEnum v8, DataModelIds::tagValueEnum v9,
               DataModelIds::tagValueEnum v10, DataModelIds::tagValueEnum v11, DataModelIds::tagValueEnum v12,
               DataModelIds::tagValueEnum v13, DataModelIds::tagValueEnum v14, DataModelIds::tagValueEnum v15,
               DataModelIds::tagValueEnum v16, DataModelIds::tagValueEnum v17, DataModelIds::tagValueEnum v18,
               DataModelIds::tagValueEnum v19, DataModelIds::tagValueEnum v20, DataModelIds::tagValueEnum v21,
               DataModelIds::tagValueEnum v22, DataModelIds::tagValueEnum v23, DataModelIds::tagValueEnum v24,
               DataModelIds::tagValueEnum v25, DataModelIds::tagValueEnum v26, DataModelIds::tagValueEnum v27,
               DataModelIds::tagValueEnum v28, DataModelIds::tagValueEnum v29, DataModelIds::tagValueEnum v30,
               DataModelIds::tagValueEnum v31, DataModelIds::tagValueEnum v32, DataModelIds::tagValueEnum v33,
               DataModelIds::tagValueEnum v34, DataModelIds::tagValueEnum v35)
{
    const DataModelIds::tagValueEnum args[35] = {v1,  v2,  v3,  v4,  v5,  v6,  v7,  v8,  v9,  v10, v11, v12,
                                                 v13, v14, v15, v16, v17, v18, v19, v20, v21, v22, v23, v24,
                                                 v25, v26, v27, v28, v29, v30, v31, v32, v33, v34, v35};
    // The first filler ends the scan, so arguments 5001, -1, 5002 give just {5001}.
    for (DataModelIds::tagValueEnum value : args) {
        if (value == kEndOfList)
            break;
        m_oValues.insert(ValueId(value));
    }
}

ValSet::ValSet(const std::vector<ValueId>& values) : m_oValues(values.begin(), values.end()) {}

ValSet::ValSet(const ListOfValues& list)
{
    // A list that is specified but has no items skips this branch and gives an empty set, not
    // {5001}.
    if (!list.IsSpecified()) {
        m_oValues.insert(ValueId(DataModelIds::VALUE_UNSPECIFIED));
        return;
    }
    for (uint32_t i = 0; i < list.GetSize(); ++i) {
        const AttributeValue* item = list.GetAttributeByIndex(i).GetValuePtr();
        // The type check is what makes the downcast to OptionValue valid. Null items and items of
        // other types are skipped, so the set can be smaller than the list.
        if (item && item->GetAttributeValueType() == AttributeValue::AVTE_OPTION)
            m_oValues.insert(static_cast<const OptionValue*>(item)->GetValueIdValueIncludeUnspecified());
    }
}

void ValSet::AddSet(const ValSet& other) { m_oValues.insert(other.m_oValues.begin(), other.m_oValues.end()); }

void ValSet::RemoveSet(const ValSet& other)
{
    for (const ValueId& value : other.m_oValues)
        m_oValues.erase(value);
}

bool ValSet::Contains(const ValSet& other) const
{
    // std::includes needs both ranges sorted by the same order, which the two sets guarantee, and
    // settles the question in one merged pass.
    return std::includes(m_oValues.begin(), m_oValues.end(), other.m_oValues.begin(), other.m_oValues.end());
}

bool ValSet::AreAnyValuesCommon(const ValSet& other) const
{
    // Looks up the other set's values here and stops at the first hit, so passing the smaller set
    // as the argument costs less.
    for (const ValueId& value : other.m_oValues)
        if (m_oValues.count(value))
            return true;
    return false;
}

bool ValSet::operator<(const ValSet& other) const
{
    // For example {1, 2} sorts before {1, 2, 3}, which sorts before {1, 3}.
    return std::lexicographical_compare(m_oValues.begin(), m_oValues.end(), other.m_oValues.begin(),
                                        other.m_oValues.end());
}

SharedPtr<std::vector<ValueId>> ValSet::GetValuesAsVectorOfValueId() const
{
    // The vector is a separate copy in ascending order, so later changes to the set don't reach
    // it.
    return SharedPtr<std::vector<ValueId>>(new std::vector<ValueId>(m_oValues.begin(), m_oValues.end()));
}

CKString ValSet::GetDumpDisplayString(bool) const
{
    CKString text(u"{");
    bool first = true;
    for (const ValueId& value : m_oValues) {
        if (!first)
            text += CKString(u", ");
        first = false;
        if (value.IsDynamicallyGeneratedAttributeId()) {
            try {
                // If the display string throws, nothing has been appended yet, so the handler puts
                // the enum's dump name in the same place and the dump carries on.
                text += value.GetDisplayString();
            } catch (const KovraException&) {
                text += ValueId::GetValueEnumDumpString(value.GetValueEnum(), false);
            }
        } else {
            text += ValueId::GetValueEnumDumpString(value.GetValueEnum(), false);
        }
    }
    text += CKString(u"}");
    return text;
}
