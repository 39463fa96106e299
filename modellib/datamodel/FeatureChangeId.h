/*
 * Wraps the number of a feature change in a small value type with ordering, a parent relation and
 * two kinds of wildcard matching. The symmetric match lets either side be a wildcard, while the
 * right-only match honours wildcards just in its argument, so swapping the operands can change its
 * result.
 */
#pragma once
// FeatureChangeId: what happened to a setting, as told in a feature-change
// notification and asked for by a feature-change registration.
//
// 22001 (FEAT_CHANGE_ANY) matches every change; 22013 matches every change
// except 22014 (a parent specified or created).

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace DataModelIds {
// The numbers run without gaps because the name table behind GetDebugDisplayString is indexed by
// them and its range test uses the first and last enumerators. A new change needs a name there,
// and a new last one also a new upper bound.
enum FeatureChangeEnum : int32_t {
    FEAT_CHANGE_ANY = 22001,
    FEAT_CHANGE_STATE_CHANGED = 22002,
    FEAT_CHANGE_VALUE_CHANGED = 22003,
    FEAT_CHANGE_OPTIONS_STATE_CHANGED = 22004,
    FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED = 22005,
    FEAT_CHANGE_FEATURE_IMPORTED = 22006,
    FEAT_CHANGE_SUPPORTED_CHANGED = 22007,
    FEAT_CHANGE_REQUIRED_CHANGED = 22008,
    FEAT_CHANGE_USER_DEFINABLE_CHANGED = 22009,
    FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED = 22010,
    FEAT_CHANGE_REQUIRED_FEATURES_CHANGED = 22011,
    FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED = 22012,
    FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED = 22013,
    FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED = 22014,
    FEAT_CHANGE_NO_MORE_FEAT_CHANGES = 22015,
};
} // namespace DataModelIds

class FeatureChangeId {
public:
    FeatureChangeId() noexcept : m_eChange(DataModelIds::FEAT_CHANGE_ANY) {}
    // Not explicit, so a plain enumerator can be passed wherever a FeatureChangeId is expected.
    FeatureChangeId(DataModelIds::FeatureChangeEnum change) noexcept : m_eChange(change) {}
    FeatureChangeId(const FeatureChangeId&) noexcept = default;
    FeatureChangeId& operator=(const FeatureChangeId&) noexcept = default;

    DataModelIds::FeatureChangeEnum GetFeatureChangeEnum() const noexcept { return m_eChange; }
    uint32_t GetValueForChecksum() const noexcept { return static_cast<uint32_t>(m_eChange); }
    bool operator==(const FeatureChangeId& other) const noexcept { return m_eChange == other.m_eChange; }
    bool operator!=(const FeatureChangeId& other) const noexcept { return m_eChange != other.m_eChange; }
    bool operator<(const FeatureChangeId& other) const noexcept { return m_eChange < other.m_eChange; }

    // 22001 or 22013.
    bool IsWildcard() const noexcept
    {
        return m_eChange == DataModelIds::FEAT_CHANGE_ANY ||
               m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED;
    }
    // Both wildcards are at the top: 22003 has a parent, 22001 and 22013 have none.
    bool HasParent() const noexcept { return !IsWildcard(); }
    // The result is 22001 whatever the change, even for 22001 itself, so a walk up the parents
    // must stop on HasParent. 22013 is never given as a parent.
    FeatureChangeId GetParent() const noexcept { return FeatureChangeId(); }

    // Wildcards count on both sides (22013 never matches 22014).
    bool IsEqualWithWildcards(const FeatureChangeId& other) const noexcept
    {
        if (m_eChange == other.m_eChange)
            return true;
        // With 22003 here and 22013 on the other side this holds. With 22014 here it does not, and
        // the last test fails too because neither side is 22001.
        if (other.m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED &&
            m_eChange != DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED)
            return true;
        // The same rule with the sides exchanged, which makes the match symmetric.
        if (m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED &&
            other.m_eChange != DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED)
            return true;
        // 22001 has no exception, so it matches 22014 as well.
        return m_eChange == DataModelIds::FEAT_CHANGE_ANY || other.m_eChange == DataModelIds::FEAT_CHANGE_ANY;
    }
    // Only the other (right-hand) side's wildcards count.
    bool IsEqualWithWildcardsOnlyOnRight(const FeatureChangeId& other) const noexcept
    {
        if (m_eChange == other.m_eChange)
            return true;
        // A 22013 on this side gets no such treatment: 22013 against 22003 is false, while 22003
        // against 22013 is true.
        if (other.m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED &&
            m_eChange != DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED)
            return true;
        // 22003 against 22001 matches, but 22001 against 22003 does not.
        return other.m_eChange == DataModelIds::FEAT_CHANGE_ANY;
    }

    // The name ("%s") when verbose, else "FeatureChangeId=%ld".
    CKString GetDumpDisplayString(bool verbose = true) const;
    void Dump(bool) const {}

    // The name of the number; "UNKNOWN!" for any other number.
    static CKString GetDebugDisplayString(DataModelIds::FeatureChangeEnum change);

private:
    DataModelIds::FeatureChangeEnum m_eChange;
};
