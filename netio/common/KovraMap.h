#pragma once
// CKovraMap: the ordered map of the communications library, and
// CompareTCHAR, an ordering of zero-terminated wide texts.
//
// CKovraMap keeps its entries in key order under a "less than" comparison
// object. Values are held by value; a map of pointers does not own them
// (the holder deletes what it put in). GetItem by position answers the
// value of the n-th entry in key order, or null past the end.

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>

// Is one zero-terminated wide text less than another, unit by unit (the
// shorter prefix is less). A null text sorts as the empty text.
struct CompareTCHAR {
    bool operator()(const char16_t* a, const char16_t* b) const noexcept {
        if (!a) a = u"";
        if (!b) b = u"";
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        return static_cast<unsigned>(*a) < static_cast<unsigned>(*b);
    }
};

template <class Key, class Value, class CompareObj = std::less<Key>>
class CKovraMap {
public:
    CKovraMap() = default;
    ~CKovraMap() { RemoveAll(); }
    CKovraMap(const CKovraMap&) = default;
    CKovraMap& operator=(const CKovraMap&) = default;

    // Sets the value of a key (replacing an earlier one).
    void SetAt(const Key& key, const Value& value) { m_map[key] = value; }
    // The value of a key, or null when the key is absent.
    Value* Lookup(const Key& key) {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    const Value* Lookup(const Key& key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    // Removes a key; true when it was present.
    bool RemoveKey(const Key& key) { return m_map.erase(key) != 0; }
    void RemoveAll() noexcept { m_map.clear(); }
    size_t GetCount() const noexcept { return m_map.size(); }
    bool IsEmpty() const noexcept { return m_map.empty(); }

    // The value of the entry at a position in key order; null past the end.
    Value* GetItem(size_t position) {
        if (position >= m_map.size()) return nullptr;
        return &std::next(m_map.begin(), static_cast<std::ptrdiff_t>(position))->second;
    }
    const Value* GetItem(size_t position) const {
        if (position >= m_map.size()) return nullptr;
        return &std::next(m_map.begin(), static_cast<std::ptrdiff_t>(position))->second;
    }

    auto begin() { return m_map.begin(); }
    auto end() { return m_map.end(); }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    std::map<Key, Value, CompareObj> m_map;
};
