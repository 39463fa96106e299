#pragma once
// FeaturePriority: the rank of a per-feature state (FeatureInfo) among the
// states whose constraints run at one observer priority.
//
// The levels [class, user level, change level, natural numbers...] are
// compared lexicographically; the smaller sequence is the higher priority.
// Class 0 is an immutable feature, 1 any other; the user level is 2 while
// the feature changed in the first pass of the current notification cycle,
// else 3; the change level is 4 while the state is scheduled during feature
// synchronisation, else 5. The natural numbers of the feature and of its
// context chain follow (outermost first).
//
// The levels are held inline up to kInlineLevels (the three fixed levels and
// a chain five deep; keys are at most four levels deep as a rule), beyond
// that in a heap block, so that making, copying and comparing a priority
// does not touch the heap.
//
// An empty priority is neither higher nor lower than anything.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "modellib/datamodel/InlineVector.h"
#include "toolbox/core/CKString.h"

// A read-only view of a priority's levels, valid while the priority is
// unchanged.
class FeaturePriorityLevels {
public:
    using value_type = uint32_t;
    using iterator = const uint32_t*;
    using const_iterator = const uint32_t*;

    FeaturePriorityLevels(const uint32_t* data, size_t size) noexcept : m_pData(data), m_uSize(size) {}

    size_t size() const noexcept { return m_uSize; }
    bool empty() const noexcept { return m_uSize == 0; }
    const uint32_t& operator[](size_t i) const noexcept { return m_pData[i]; }
    const uint32_t* data() const noexcept { return m_pData; }
    const uint32_t* begin() const noexcept { return m_pData; }
    const uint32_t* end() const noexcept { return m_pData + m_uSize; }

    friend bool operator==(const FeaturePriorityLevels& a, const FeaturePriorityLevels& b) noexcept
    {
        if (a.m_uSize != b.m_uSize)
            return false;
        for (size_t i = 0; i < a.m_uSize; ++i)
            if (a.m_pData[i] != b.m_pData[i])
                return false;
        return true;
    }
    friend bool operator==(const FeaturePriorityLevels& a, const std::vector<uint32_t>& b) noexcept
    {
        return a == FeaturePriorityLevels(b.data(), b.size());
    }

private:
    const uint32_t* m_pData;
    size_t m_uSize;
};

class FeaturePriority {
public:
    static constexpr uint32_t kInlineLevels = 8;

    FeaturePriority() = default;
    explicit FeaturePriority(const std::vector<uint32_t>& levels) { Assign(levels.data(), levels.size()); }
    explicit FeaturePriority(std::initializer_list<uint32_t> levels) { Assign(levels.begin(), levels.size()); }

    bool IsEmpty() const noexcept { return m_aLevels.empty(); }
    FeaturePriorityLevels GetLevels() const noexcept { return {m_aLevels.data(), m_aLevels.size()}; }
    void Clear() noexcept { m_aLevels.clear(); }
    void Reserve(uint32_t count) { m_aLevels.reserve(count); }
    void Append(uint32_t level) { m_aLevels.push_back(level); }

    // Replaces the element that the value belongs to: 0-1 the first, 2-3 the
    // second, 4-5 the third. Other values and an empty priority are ignored.
    void SetLevel(uint32_t level) noexcept;

    // True only when both are non-empty and `other` is lexicographically
    // smaller, that is: `other` is the higher priority, this one ranks below.
    bool operator>(const FeaturePriority& other) const noexcept
    {
        // The levels are compared in place: they are short and most pairs
        // part within the first few entries.
        const uint32_t mine = m_aLevels.size();
        const uint32_t theirs = other.m_aLevels.size();
        if (mine == 0 || theirs == 0)
            return false;
        const uint32_t* a = other.m_aLevels.data();
        const uint32_t* b = m_aLevels.data();
        const uint32_t n = mine < theirs ? mine : theirs;
        for (uint32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return theirs < mine;
    }
    // True only when both are non-empty and this one is lexicographically
    // smaller (this one is the higher priority).
    bool IsHigherThan(const FeaturePriority& other) const noexcept { return other > *this; }
    bool operator==(const FeaturePriority& other) const noexcept { return GetLevels() == other.GetLevels(); }
    bool operator!=(const FeaturePriority& other) const noexcept { return !(*this == other); }

    // "[1, 3, 5, 11]".
    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

private:
    void Assign(const uint32_t* levels, size_t count)
    {
        m_aLevels.reserve(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i)
            m_aLevels.push_back(levels[i]);
    }

    InlineVector<uint32_t, kInlineLevels> m_aLevels;
};
