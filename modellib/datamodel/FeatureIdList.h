#pragma once
// FeatureIdList: an ordered list of features, without duplicates when filled
// through AddFeature.
//
// The list keeps the feature numbers (GetFeature makes the FeatureId). Lists
// of up to two features need no heap block; a list may also refer to a
// constant list of the generated vocabulary without copying it, and copies
// it only when it is changed.

#include <cstdint>
#include <span>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"

class FeatureIdList {
public:
    FeatureIdList() noexcept : m_pData(m_aInline) {}
    explicit FeatureIdList(const FeatureId& feature) noexcept;
    explicit FeatureIdList(DataModelIds::tagFeatureEnum featureEnum) noexcept;
    FeatureIdList(const FeatureIdList& other);
    FeatureIdList(FeatureIdList&& other) noexcept;
    FeatureIdList& operator=(const FeatureIdList& other);
    FeatureIdList& operator=(FeatureIdList&& other) noexcept;
    ~FeatureIdList();

    // A list over constant data that outlives every list (the vocabulary
    // tables); nothing is copied until the list is changed.
    static FeatureIdList FromConstantData(std::span<const int32_t> featureEnums) noexcept;

    uint32_t GetNumberOfFeatures() const noexcept { return m_uCount; }
    bool IsEmpty() const noexcept { return m_uCount == 0; }
    // index must be below GetNumberOfFeatures().
    FeatureId GetFeature(uint32_t index) const noexcept { return FeatureId(GetFeatureEnum(index)); }
    DataModelIds::tagFeatureEnum GetFeatureEnum(uint32_t index) const noexcept
    {
        return static_cast<DataModelIds::tagFeatureEnum>(m_pData[index]);
    }
    bool IsFeatureInList(const FeatureId& feature) const noexcept { return IsFeatureInList(feature.GetFeatureEnum()); }
    bool IsFeatureInList(DataModelIds::tagFeatureEnum featureEnum) const noexcept;
    // Append unless the feature is in the list already.
    void AddFeature(const FeatureId& feature) { AddFeature(feature.GetFeatureEnum()); }
    void AddFeature(DataModelIds::tagFeatureEnum featureEnum);
    void Clear() noexcept;

    // Same length, same enums in the same order.
    bool operator==(const FeatureIdList& other) const noexcept;
    bool operator!=(const FeatureIdList& other) const noexcept { return !(*this == other); }

private:
    static constexpr uint32_t kInlineCapacity = 2;

    bool IsBorrowed() const noexcept { return m_uCapacity == 0 && m_pData != m_aInline; }
    bool IsOnHeap() const noexcept { return m_uCapacity > kInlineCapacity; }
    void CopyFrom(const FeatureIdList& other);
    void Reserve(uint32_t capacity);

    const int32_t* m_pData;       // m_aInline, a heap block or borrowed constant data
    uint32_t m_uCount = 0;
    uint32_t m_uCapacity = kInlineCapacity;  // 0 for borrowed data
    int32_t m_aInline[kInlineCapacity] = {};
};
