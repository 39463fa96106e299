#pragma once
// FeaturePriority: the rank of a per-feature state (FeatureInfo) among the
// states whose constraints run at one observer priority.
//
// The vector [class, user level, change level, natural numbers...] is
// compared lexicographically; the smaller vector is the higher priority.
// Class 0 is an immutable feature, 1 any other; the user level is 2 while
// the feature changed in the first pass of the current notification cycle,
// else 3; the change level is 4 while the state is scheduled during feature
// synchronisation, else 5. The natural numbers of the feature and of its
// context chain follow (outermost first).
//
// An empty priority is neither higher nor lower than anything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

class FeaturePriority {
public:
    FeaturePriority() = default;
    explicit FeaturePriority(std::vector<uint32_t> levels) : m_aLevels(std::move(levels)) {}

    bool IsEmpty() const noexcept { return m_aLevels.empty(); }
    const std::vector<uint32_t>& GetLevels() const noexcept { return m_aLevels; }
    std::vector<uint32_t>& GetLevels() noexcept { return m_aLevels; }
    void Clear() noexcept { m_aLevels.clear(); }
    void Append(uint32_t level) { m_aLevels.push_back(level); }

    // Replaces the element that the value belongs to: 0-1 the first, 2-3 the
    // second, 4-5 the third. Other values and an empty vector are ignored.
    void SetLevel(uint32_t level) noexcept;

    // True only when both are non-empty and `other` is lexicographically
    // smaller, that is: `other` is the higher priority, this one ranks below.
    bool operator>(const FeaturePriority& other) const noexcept
    {
        // The levels are compared in place: the vectors are short and most
        // pairs part within the first few entries.
        const size_t mine = m_aLevels.size();
        const size_t theirs = other.m_aLevels.size();
        if (mine == 0 || theirs == 0)
            return false;
        const uint32_t* a = other.m_aLevels.data();
        const uint32_t* b = m_aLevels.data();
        const size_t n = mine < theirs ? mine : theirs;
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return theirs < mine;
    }
    // True only when both are non-empty and this one is lexicographically
    // smaller (this one is the higher priority).
    bool IsHigherThan(const FeaturePriority& other) const noexcept { return other > *this; }
    bool operator==(const FeaturePriority& other) const noexcept { return m_aLevels == other.m_aLevels; }
    bool operator!=(const FeaturePriority& other) const noexcept { return m_aLevels != other.m_aLevels; }

    // "[1, 3, 5, 11]".
    CKString GetDumpDisplayString(bool verbose) const;
    void Dump(bool) const {}

private:
    std::vector<uint32_t> m_aLevels;
};
