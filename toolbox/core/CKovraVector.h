#pragma once
// CKovraVector: a small growable array with int positions, the container of
// the older list classes (OID lists and the like). It holds its elements by
// value; lists of pointers decide themselves whether they own what they
// point at.
//
// Every positional access is checked: a position outside the array throws
// ExceptionIndexOutOfBounds rather than touching memory that is not there.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "toolbox/core/KovraException.h"

template <class T>
class CKovraVector {
public:
    CKovraVector() = default;

    int GetSize() const noexcept { return static_cast<int>(m_vItems.size()); }
    bool IsEmpty() const noexcept { return m_vItems.empty(); }

    const T& GetAt(int position) const { return m_vItems[Checked(position)]; }
    T& GetAt(int position) { return m_vItems[Checked(position)]; }
    const T& operator[](int position) const { return GetAt(position); }
    T& operator[](int position) { return GetAt(position); }
    void SetAt(int position, const T& item) { m_vItems[Checked(position)] = item; }

    // Appends; answers the new element's position.
    int Add(const T& item) {
        m_vItems.push_back(item);
        return GetSize() - 1;
    }
    // Inserts before `position` (0 .. GetSize()); answers the position.
    int InsertAt(int position, const T& item) {
        if (position < 0 || position > GetSize())
            KOVRA_THROW(ExceptionIndexOutOfBounds, "");
        m_vItems.push_back(item);
        std::rotate(m_vItems.begin() + position, m_vItems.end() - 1, m_vItems.end());
        return position;
    }
    // Removes the element at `position`.
    void RemoveAt(int position) {
        const auto at = m_vItems.begin() + static_cast<std::ptrdiff_t>(Checked(position));
        std::rotate(at, at + 1, m_vItems.end());
        m_vItems.pop_back();
    }
    void RemoveAll() noexcept { m_vItems.clear(); }

    // Position of the first element equal to item, or -1.
    int Find(const T& item) const {
        for (size_t i = 0; i < m_vItems.size(); ++i)
            if (m_vItems[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    typename std::vector<T>::iterator begin() noexcept { return m_vItems.begin(); }
    typename std::vector<T>::iterator end() noexcept { return m_vItems.end(); }
    typename std::vector<T>::const_iterator begin() const noexcept { return m_vItems.begin(); }
    typename std::vector<T>::const_iterator end() const noexcept { return m_vItems.end(); }

private:
    size_t Checked(int position) const {
        if (position < 0 || static_cast<size_t>(position) >= m_vItems.size())
            KOVRA_THROW(ExceptionIndexOutOfBounds, "");
        return static_cast<size_t>(position);
    }

    std::vector<T> m_vItems;
};
