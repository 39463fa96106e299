#pragma once
// Key traits of the dictionary indexes: hash, equality and order of a key.
//
// Integer and enumeration keys hash by their value (the vocabulary's numbers
// are dense, so the value itself spreads them best) and order by the integer
// comparison. Text keys (CKStringHashTraits) hash with CKString::GetHashValue
// and compare exactly, case-sensitively, on the UTF-16 code units. Both can
// be asked with a key of a lighter type (a text key as a std::u16string_view)
// so that a look-up needs no string of its own.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "toolbox/core/CKString.h"

namespace DictionaryHashDetail {

// CKString::HashOf (hash = hash*31 + unit) four units per step: the same value,
// with the four products independent of each other instead of one chain of
// multiplications through every unit.
inline uint32_t HashUnits(std::u16string_view text, uint32_t hash = 0) noexcept
{
    const char16_t* units = text.data();
    const size_t count = text.size();
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        hash = hash * 923521u + uint32_t(units[i]) * 29791u + uint32_t(units[i + 1]) * 961u +
               uint32_t(units[i + 2]) * 31u + uint32_t(units[i + 3]);
    for (; i < count; ++i)
        hash = hash * 31u + units[i];
    return hash;
}

// Equality of two texts of code units (no order needed: memcmp of the bytes).
inline bool SameUnits(std::u16string_view a, std::u16string_view b) noexcept
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

} // namespace DictionaryHashDetail

template <class Key>
struct IntegerHashTraits {
    static_assert(std::is_integral_v<Key> || std::is_enum_v<Key>);
    template <class K>
    static uint32_t Hash(K key) noexcept
    {
        return static_cast<uint32_t>(key);
    }
    template <class K>
    static bool Equal(Key a, K b) noexcept
    {
        return static_cast<int64_t>(a) == static_cast<int64_t>(b);
    }
    static bool Less(Key a, Key b) noexcept { return a < b; }
};

struct CKStringHashTraits {
    // The same value as CKString::GetHashValue.
    static uint32_t Hash(std::u16string_view text) noexcept { return DictionaryHashDetail::HashUnits(text); }
    static uint32_t Hash(const CKString& key) noexcept { return Hash(key.View()); }
    static bool Equal(const CKString& a, const CKString& b) noexcept { return a.Compare(b) == 0; }
    static bool Equal(const CKString& a, std::u16string_view b) noexcept
    {
        return DictionaryHashDetail::SameUnits(a.View(), b);
    }
    static bool Less(const CKString& a, const CKString& b) noexcept { return a.Compare(b) < 0; }

    // A text key given in parts, without a string of its own: anything with
    // GetHashValue () (the hash of the whole text) and Equals (text).
    template <class K>
        requires requires(const K& key, std::u16string_view text) {
            { key.GetHashValue() } -> std::convertible_to<uint32_t>;
            { key.Equals(text) } -> std::convertible_to<bool>;
        }
    static uint32_t Hash(const K& key) noexcept
    {
        return key.GetHashValue();
    }
    template <class K>
        requires requires(const K& key, std::u16string_view text) {
            { key.Equals(text) } -> std::convertible_to<bool>;
        }
    static bool Equal(const CKString& a, const K& key) noexcept
    {
        return key.Equals(a.View());
    }
};
