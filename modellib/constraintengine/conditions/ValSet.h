#pragma once
// ValSet: an ordered set of option values (ValueId), without duplicates,
// ordered by value number. Conditions compare with it, disable conditions
// name it, preferred alternate values are built from it and the option
// states evaluate and rectify against it.
//
// Value 5001 is "unspecified"; numbers above 11034 are values made at run
// time.

#include <set>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class ListOfValues;
class ValSet;

// A position in a ValSet; valid while the set is not changed.
class ValSetIterator {
public:
    explicit ValSetIterator(const ValSet& set);
    bool IsAtEnd() const noexcept;
    bool MoreItems() const noexcept { return !IsAtEnd(); }
    // The current value, then advances; ExceptionIteratorOutOfBounds at the end.
    const ValueId& GetItemThenIncrement();

private:
    const ValSet* m_pSet;
    std::set<ValueId>::const_iterator m_it;
};

class ValSet {
public:
    // Argument filler of the 35-value constructor: the list ends here.
    static constexpr int32_t kEndOfList = -1;
#define KOVRA_VALSET_ARG(n) DataModelIds::tagValueEnum v##n = DataModelIds::tagValueEnum(kEndOfList)

    ValSet() = default;
    // Inserts the arguments in order up to, not including, the first -1.
    ValSet(DataModelIds::tagValueEnum v1, KOVRA_VALSET_ARG(2), KOVRA_VALSET_ARG(3), KOVRA_VALSET_ARG(4),
           KOVRA_VALSET_ARG(5), KOVRA_VALSET_ARG(6), KOVRA_VALSET_ARG(7), KOVRA_VALSET_ARG(8), KOVRA_VALSET_ARG(9),
           KOVRA_VALSET_ARG(10), KOVRA_VALSET_ARG(11), KOVRA_VALSET_ARG(12), KOVRA_VALSET_ARG(13),
           KOVRA_VALSET_ARG(14), KOVRA_VALSET_ARG(15), KOVRA_VALSET_ARG(16), KOVRA_VALSET_ARG(17),
           KOVRA_VALSET_ARG(18), KOVRA_VALSET_ARG(19), KOVRA_VALSET_ARG(20), KOVRA_VALSET_ARG(21),
           KOVRA_VALSET_ARG(22), KOVRA_VALSET_ARG(23), KOVRA_VALSET_ARG(24), KOVRA_VALSET_ARG(25),
           KOVRA_VALSET_ARG(26), KOVRA_VALSET_ARG(27), KOVRA_VALSET_ARG(28), KOVRA_VALSET_ARG(29),
           KOVRA_VALSET_ARG(30), KOVRA_VALSET_ARG(31), KOVRA_VALSET_ARG(32), KOVRA_VALSET_ARG(33),
           KOVRA_VALSET_ARG(34), KOVRA_VALSET_ARG(35));
#undef KOVRA_VALSET_ARG
    explicit ValSet(const std::vector<ValueId>& values);
    // The option ids of a specified list, in list order; {5001} for a list
    // that is not specified.
    explicit ValSet(const ListOfValues& list);
    ValSet(const ValSet& other) = default;
    ValSet& operator=(const ValSet& other) = default;
    ~ValSet() = default;

    void Add(const ValueId& value) { m_oValues.insert(value); }
    void AddSet(const ValSet& other);
    void Remove(const ValueId& value) { m_oValues.erase(value); }
    void Erase(const ValueId& value) { Remove(value); }
    void RemoveSet(const ValSet& other);
    void Clear() noexcept { m_oValues.clear(); }
    unsigned int GetSize() const noexcept { return static_cast<unsigned int>(m_oValues.size()); }
    bool IsEmpty() const noexcept { return m_oValues.empty(); }

    bool Contains(DataModelIds::tagValueEnum value) const { return m_oValues.count(ValueId(value)) != 0; }
    bool Contains(const ValueId& value) const { return m_oValues.count(value) != 0; }
    // Every value of the other set is a member (true for an empty other set).
    bool Contains(const ValSet& other) const;
    // Some value of the other set is a member (false for an empty other set).
    bool AreAnyValuesCommon(const ValSet& other) const;

    bool operator==(const ValSet& other) const { return m_oValues == other.m_oValues; }
    bool operator!=(const ValSet& other) const { return !(*this == other); }
    // Lexicographic over the values in ascending order; a proper prefix first.
    bool operator<(const ValSet& other) const;

    ValSetIterator GetIterator() const { return ValSetIterator(*this); }
    SharedPtr<std::vector<ValueId>> GetValuesAsVectorOfValueId() const;
    const std::set<ValueId>& GetValues() const noexcept { return m_oValues; }

    // "{A, B}" with the vocabulary's debug names (display strings for values
    // made at run time).
    CKString GetDumpDisplayString(bool verbose = false) const;
    void Dump(bool) const {}

private:
    friend class ValSetIterator;
    std::set<ValueId> m_oValues;
};
