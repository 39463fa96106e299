#pragma once
// DictionaryIndex<T>: one index of a Dictionary<T>. It maps a key, computed
// from an entry, to that entry. The first index of a dictionary (the owning
// index, always a DictionaryIndexWithUnique) owns the entries; every further
// index is a view over the same objects.
//
// An entry is indexed under one or more key parts: GetKey (entry, part, more)
// gives the key of a part (parts count from 0) and sets more when another
// part follows.

#include <cstddef>
#include <cstdint>
#include <cxxabi.h>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"

template <class T>
class DictionaryIndex {
public:
    virtual ~DictionaryIndex() = default;                                                    // slot 0

    // The stored entry under key part 0 of the given entry.
    virtual T* GetIndexedEntryRef(const T& entry) = 0;                                       // slot 1
    // Indexes the entry under one key part; returns the entry pointer.
    virtual T* AddIndexEntry(T* entry, unsigned part, bool& more) = 0;                       // slot 2
    // Adds every entry of this index, all key parts of each, to the other index.
    virtual void AddAllEntriesTo(DictionaryIndex& other) = 0;                                // slot 3
    virtual void RemoveIndexEntries(const T& entry) = 0;                                     // slot 4
    // Deletes every entry object this index maps to (only the owning index).
    virtual void DeleteAllEntries() = 0;                                                     // slot 5
    // Same number of key parts and equal keys part by part.
    virtual bool HaveSameKeys(const T& a, const T& b) const = 0;                             // slot 6
    virtual void Dump() const = 0;                                                           // slot 7
    virtual std::vector<const T*> GetEntryRefs(const T& entry, unsigned part, bool& more) const = 0;  // slot 8
    virtual std::vector<T*> GetNonConstEntryRefs(const T& entry, unsigned part, bool& more) = 0;      // slot 9

    // Number of key-to-entry nodes.
    virtual size_t GetNumberOfIndexedEntries() const noexcept = 0;

    // Takes back what AddIndexEntry did for this entry: the nodes of the
    // first partCount key parts (all parts when partCount is kAllParts) that
    // refer to this very object. Used to roll back a failed add or replace.
    static constexpr unsigned kAllParts = ~0u;
    virtual void RemoveIndexEntryNodes(const T* entry, unsigned partCount) noexcept = 0;
    // Throws what RemoveIndexEntries (entry) would throw, changing nothing.
    virtual void CheckIndexEntriesRemovable(const T& entry) const = 0;

protected:
    DictionaryIndex() = default;
    DictionaryIndex(const DictionaryIndex&) = delete;
    DictionaryIndex& operator=(const DictionaryIndex&) = delete;
};

namespace DictionaryDetail {

// The printable name of a type in exception texts ("class CKString",
// "enum DataModelIds::tagFeatureEnum", "int").
template <class X>
std::string PrintableTypeName()
{
    if constexpr (std::is_integral_v<X>) {
        return std::is_same_v<X, int32_t> ? "int" : typeid(X).name();
    } else {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(X).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(X).name();
        std::free(demangled);
        return (std::is_enum_v<X> ? "enum " : "class ") + name;
    }
}

// "Template<class A,class B,class C>::Function"
template <class Key, class T, class Traits>
std::string IndexFunctionName(const char* templateName, const char* function)
{
    return std::string(templateName) + "<" + PrintableTypeName<Key>() + "," + PrintableTypeName<T>() + "," +
           PrintableTypeName<Traits>() + ">::" + function;
}

// Same number of key parts and equal keys part by part, as Traits compares
// them; getKey (entry, part, more) gives the key of a part.
template <class Traits, class T, class GetKey>
bool HaveSameKeyParts(const T& a, const T& b, GetKey getKey)
{
    unsigned part = 0;
    bool moreA = true;
    bool moreB = true;
    while (moreA && moreB) {
        const auto keyA = getKey(a, part, moreA);
        const auto keyB = getKey(b, part, moreB);
        if (!Traits::Equal(keyA, keyB))
            return false;
        ++part;
    }
    return moreA == moreB;
}

// The display string of a number key ("%ld").
inline CKString NumberKeyDisplayString(int32_t number)
{
    CKString text;
    text.Format(u"%ld", number);
    return text;
}

// Throws with an empty message from the given function, source unit and line.
template <class E, class Factory>
[[noreturn]] void ThrowAt(Factory factory, const char* exceptionName, const char16_t* debugFormat,
                          const std::string& function, const char* sourceUnit, int line)
{
    ::KovraExceptionThrow::Throw<E>(factory, exceptionName, debugFormat, sourceUnit, line, function.c_str(),
                                    CKString());
}

} // namespace DictionaryDetail

#define KOVRA_DICTIONARY_THROW(ExceptionClass, function, sourceUnit, line)                                  \
    ::DictionaryDetail::ThrowAt<ExceptionClass>(&Get##ExceptionClass, #ExceptionClass,                      \
                                                u"*Throwing* " #ExceptionClass ": %s", function, sourceUnit, line)
