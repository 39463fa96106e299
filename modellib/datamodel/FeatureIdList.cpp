/*
 * Keeps feature numbers behind one pointer that leads to the object's inline array, to a heap
 * block it owns, or to constant data it only refers to. m_uCapacity tells the three apart and
 * decides what is freed, so pointer and capacity must change together. AddFeature is the path that
 * writes, and it goes through Reserve, which first moves the numbers into storage the list owns.
 */
#include "modellib/datamodel/FeatureIdList.h"

#include <algorithm>
#include <cstring>

FeatureIdList::FeatureIdList(const FeatureId& feature) noexcept : FeatureIdList(feature.GetFeatureEnum()) {}

FeatureIdList::FeatureIdList(DataModelIds::tagFeatureEnum featureEnum) noexcept : m_pData(m_aInline), m_uCount(1)
{
    m_aInline[0] = featureEnum;
}

FeatureIdList FeatureIdList::FromConstantData(std::span<const int32_t> featureEnums) noexcept
{
    FeatureIdList list;
    if (!featureEnums.empty()) {
        list.m_pData = featureEnums.data();
        list.m_uCount = static_cast<uint32_t>(featureEnums.size());
        // Capacity 0 marks the data as borrowed: the destructor leaves it alone and Reserve copies
        // it before a write. An empty span stays an ordinary inline list.
        list.m_uCapacity = 0;
    }
    return list;
}

FeatureIdList::FeatureIdList(const FeatureIdList& other) : m_pData(m_aInline) { CopyFrom(other); }

FeatureIdList::FeatureIdList(FeatureIdList&& other) noexcept : m_pData(m_aInline)
{
    m_uCount = other.m_uCount;
    m_uCapacity = other.m_uCapacity;
    // Inline numbers live inside the other object, so they are copied; a heap block or borrowed
    // pointer is simply taken over.
    if (other.m_pData == other.m_aInline) {
        std::memcpy(m_aInline, other.m_aInline, sizeof(m_aInline));
    } else {
        m_pData = other.m_pData;
    }
    // Without this reset both destructors would delete the same heap block.
    other.m_pData = other.m_aInline;
    other.m_uCount = 0;
    other.m_uCapacity = kInlineCapacity;
}

FeatureIdList& FeatureIdList::operator=(const FeatureIdList& other)
{
    if (this != &other) {
        // Copying first means a failed allocation leaves this list unchanged.
        FeatureIdList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FeatureIdList& FeatureIdList::operator=(FeatureIdList&& other) noexcept
{
    if (this != &other) {
        this->~FeatureIdList();
        new (this) FeatureIdList(std::move(other));
    }
    return *this;
}

FeatureIdList::~FeatureIdList()
{
    if (IsOnHeap())
        delete[] const_cast<int32_t*>(m_pData);
}

void FeatureIdList::CopyFrom(const FeatureIdList& other)
{
    if (other.IsBorrowed()) {
        m_pData = other.m_pData;
        m_uCount = other.m_uCount;
        m_uCapacity = 0;
        return;
    }
    if (other.m_uCount > kInlineCapacity) {
        int32_t* block = new int32_t[other.m_uCount];
        std::memcpy(block, other.m_pData, other.m_uCount * sizeof(int32_t));
        m_pData = block;
        m_uCapacity = other.m_uCount;
    } else {
        std::memcpy(m_aInline, other.m_pData, other.m_uCount * sizeof(int32_t));
        m_pData = m_aInline;
        m_uCapacity = kInlineCapacity;
    }
    m_uCount = other.m_uCount;
}

void FeatureIdList::Reserve(uint32_t capacity)
{
    if (!IsBorrowed() && capacity <= m_uCapacity)
        return;
    if (capacity <= kInlineCapacity) {
        // Borrowed data that fits inline.
        std::memmove(m_aInline, m_pData, m_uCount * sizeof(int32_t));
        m_pData = m_aInline;
        m_uCapacity = kInlineCapacity;
        return;
    }
    // At least doubles an owned capacity: a full inline list asking for 3 gets max(3, 4) = 4. Five
    // borrowed numbers plus one get max(6, 0) = 6.
    const uint32_t grown = std::max<uint32_t>(capacity, m_uCapacity * 2);
    int32_t* block = new int32_t[grown];
    std::memcpy(block, m_pData, m_uCount * sizeof(int32_t));
    // The old block is released only after its numbers are copied, and before m_uCapacity changes,
    // because IsOnHeap reads it.
    if (IsOnHeap())
        delete[] const_cast<int32_t*>(m_pData);
    m_pData = block;
    m_uCapacity = grown;
}

bool FeatureIdList::IsFeatureInList(DataModelIds::tagFeatureEnum featureEnum) const noexcept
{
    return std::find(m_pData, m_pData + m_uCount, static_cast<int32_t>(featureEnum)) != m_pData + m_uCount;
}

void FeatureIdList::AddFeature(DataModelIds::tagFeatureEnum featureEnum)
{
    if (IsFeatureInList(featureEnum))
        return;
    Reserve(m_uCount + 1);
    // The cast is valid because Reserve has left m_pData in the list's own writable storage.
    const_cast<int32_t*>(m_pData)[m_uCount++] = featureEnum;
}

void FeatureIdList::Clear() noexcept
{
    if (IsOnHeap())
        delete[] const_cast<int32_t*>(m_pData);
    m_pData = m_aInline;
    m_uCount = 0;
    m_uCapacity = kInlineCapacity;
}

bool FeatureIdList::operator==(const FeatureIdList& other) const noexcept
{
    return m_uCount == other.m_uCount && std::equal(m_pData, m_pData + m_uCount, other.m_pData);
}
