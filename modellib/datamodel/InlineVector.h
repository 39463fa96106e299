#pragma once
// InlineVector: a vector that keeps its first N elements inside the object
// and moves to a heap block only when it grows beyond them.
//
// The settings keys use it for their entries and their comparison keys: a key
// is at most four levels deep as a rule, so building, copying and comparing
// keys does not touch the heap.
//
// A heap block of elements no more aligned than a pointer comes from the
// calling thread's pools (as PooledAllocator's nodes do): the observer
// registries of a model grow thousands of such vectors past their room and
// let go of them all when the model goes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

template <class T, uint32_t N>
class InlineVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept : m_pData(InlineData()) {}
    InlineVector(const InlineVector& other) : m_pData(InlineData())
    {
        Reserve(other.m_uSize);
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (other.m_uSize != 0)
                std::memcpy(static_cast<void*>(m_pData), other.m_pData, other.m_uSize * sizeof(T));
        } else {
            for (uint32_t i = 0; i < other.m_uSize; ++i)
                ::new (m_pData + i) T(other.m_pData[i]);
        }
        m_uSize = other.m_uSize;
    }
    InlineVector(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : m_pData(InlineData())
    {
        TakeOver(other);
    }
    InlineVector& operator=(const InlineVector& other)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Plain elements are copied over in place: the room this vector
            // has is kept, and growing it first leaves it whole on failure.
            if (this != &other) {
                Reserve(other.m_uSize);
                if (other.m_uSize != 0)
                    std::memcpy(static_cast<void*>(m_pData), other.m_pData, other.m_uSize * sizeof(T));
                m_uSize = other.m_uSize;
            }
            return *this;
        }
        if (this != &other) {
            // Build the copy first so that an exception leaves this vector whole.
            InlineVector copy(other);
            clear();
            ReleaseHeap();
            TakeOver(copy);
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        if (this != &other) {
            clear();
            ReleaseHeap();
            TakeOver(other);
        }
        return *this;
    }
    ~InlineVector()
    {
        clear();
        ReleaseHeap();
    }

    uint32_t size() const noexcept { return m_uSize; }
    bool empty() const noexcept { return m_uSize == 0; }
    uint32_t capacity() const noexcept { return m_uCapacity; }

    T& operator[](uint32_t i) noexcept { return m_pData[i]; }
    const T& operator[](uint32_t i) const noexcept { return m_pData[i]; }
    T& back() noexcept { return m_pData[m_uSize - 1]; }
    const T& back() const noexcept { return m_pData[m_uSize - 1]; }
    T* data() noexcept { return m_pData; }
    const T* data() const noexcept { return m_pData; }
    T* begin() noexcept { return m_pData; }
    T* end() noexcept { return m_pData + m_uSize; }
    const T* begin() const noexcept { return m_pData; }
    const T* end() const noexcept { return m_pData + m_uSize; }

    void reserve(uint32_t capacity) { Reserve(capacity); }

    void push_back(const T& value)
    {
        if (m_uSize == m_uCapacity) {
            T copy(value);  // value may live in this vector
            Grow(m_uSize + 1);
            ::new (m_pData + m_uSize) T(std::move(copy));
        } else {
            ::new (m_pData + m_uSize) T(value);
        }
        ++m_uSize;
    }
    void push_back(T&& value)
    {
        if (m_uSize == m_uCapacity) {
            T moved(std::move(value));
            Grow(m_uSize + 1);
            ::new (m_pData + m_uSize) T(std::move(moved));
        } else {
            ::new (m_pData + m_uSize) T(std::move(value));
        }
        ++m_uSize;
    }
    void pop_back() noexcept
    {
        --m_uSize;
        m_pData[m_uSize].~T();
    }

    // Inserts value before position index (index <= size()).
    void insert(uint32_t index, const T& value)
    {
        T copy(value);
        push_back(std::move(copy));
        std::rotate(m_pData + index, m_pData + m_uSize - 1, m_pData + m_uSize);
    }
    // Removes count elements from index on.
    void erase(uint32_t index, uint32_t count = 1)
    {
        if (count == 0)
            return;
        std::move(m_pData + index + count, m_pData + m_uSize, m_pData + index);
        for (uint32_t i = 0; i < count; ++i)
            pop_back();
    }
    void resize_down(uint32_t newSize) noexcept
    {
        while (m_uSize > newSize)
            pop_back();
    }
    void clear() noexcept { resize_down(0); }

    void swap(InlineVector& other)
    {
        if (this == &other)
            return;
        InlineVector tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }

private:
    T* InlineData() noexcept { return std::launder(reinterpret_cast<T*>(m_aInline)); }
    bool IsInline() const noexcept { return m_pData == reinterpret_cast<const T*>(m_aInline); }

    // Pool blocks are pointer-aligned; an element that asks for more gets
    // its block from the general allocator.
    static constexpr bool kPooledRoom = alignof(T) <= alignof(void*);
    static T* NewRoom(uint32_t capacity)
    {
        const size_t bytes = sizeof(T) * static_cast<size_t>(capacity);
        if constexpr (kPooledRoom)
            return static_cast<T*>(UtilitiesDllPerThreadStorage::AllocatePooledBlock(bytes));
        else
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
    }
    // Gives back a block NewRoom made for `capacity` elements.
    static void DeleteRoom(T* room, uint32_t capacity) noexcept
    {
        if constexpr (kPooledRoom)
            UtilitiesDllPerThreadStorage::ReturnPooledBlock(room, sizeof(T) * static_cast<size_t>(capacity));
        else
            ::operator delete(static_cast<void*>(room), std::align_val_t(alignof(T)));
    }

    void ReleaseHeap() noexcept
    {
        if (!IsInline()) {
            DeleteRoom(m_pData, m_uCapacity);
            m_pData = InlineData();
            m_uCapacity = N;
        }
    }

    void Reserve(uint32_t capacity)
    {
        if (capacity > m_uCapacity)
            Grow(capacity);
    }

    void Grow(uint32_t minimum)
    {
        uint32_t capacity = std::max<uint32_t>(minimum, m_uCapacity * 2);
        T* fresh = NewRoom(capacity);
        for (uint32_t i = 0; i < m_uSize; ++i) {
            ::new (fresh + i) T(std::move(m_pData[i]));
            m_pData[i].~T();
        }
        ReleaseHeap();
        m_pData = fresh;
        m_uCapacity = capacity;
    }

    // Takes other's elements; other is left empty (and inline).
    void TakeOver(InlineVector& other) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        if (other.IsInline()) {
            for (uint32_t i = 0; i < other.m_uSize; ++i) {
                ::new (m_pData + i) T(std::move(other.m_pData[i]));
                other.m_pData[i].~T();
            }
            m_uSize = other.m_uSize;
            other.m_uSize = 0;
        } else {
            m_pData = other.m_pData;
            m_uSize = other.m_uSize;
            m_uCapacity = other.m_uCapacity;
            other.m_pData = other.InlineData();
            other.m_uSize = 0;
            other.m_uCapacity = N;
        }
    }

    T* m_pData;
    uint32_t m_uSize = 0;
    uint32_t m_uCapacity = N;
    alignas(T) unsigned char m_aInline[N * sizeof(T)];
};
