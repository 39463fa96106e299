/*
 * Formats feature changes for dumps, as a name or as a bare number; the names come from a table
 * indexed by the distance from FEAT_CHANGE_ANY.
 */
#include "modellib/datamodel/FeatureChangeId.h"

#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

CKString FeatureChangeId::GetDumpDisplayString(bool verbose) const
{
    if (verbose)
        return KovraUtilities::formatString(u"%s", GetDebugDisplayString(m_eChange));
    return KovraUtilities::formatString(u"FeatureChangeId=%ld", static_cast<int32_t>(m_eChange));
}

CKString FeatureChangeId::GetDebugDisplayString(FeatureChangeEnum change)
{
    // Must list the enumerators in numeric order without gaps, since the position alone ties a
    // name to its number.
    static const char16_t* const kNames[] = {
        u"FEAT_CHANGE_ANY",
        u"FEAT_CHANGE_STATE_CHANGED",
        u"FEAT_CHANGE_VALUE_CHANGED",
        u"FEAT_CHANGE_OPTIONS_STATE_CHANGED",
        u"FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED",
        u"FEAT_CHANGE_FEATURE_IMPORTED",
        u"FEAT_CHANGE_SUPPORTED_CHANGED",
        u"FEAT_CHANGE_REQUIRED_CHANGED",
        u"FEAT_CHANGE_USER_DEFINABLE_CHANGED",
        u"FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED",
        u"FEAT_CHANGE_REQUIRED_FEATURES_CHANGED",
        u"FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED",
        u"FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED",
        u"FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED",
        u"FEAT_CHANGE_NO_MORE_FEAT_CHANGES",
    };
    // Keeps the index inside the table for numbers cast to the enum from elsewhere.
    if (change < FEAT_CHANGE_ANY || change > FEAT_CHANGE_NO_MORE_FEAT_CHANGES)
        return CKString(u"UNKNOWN!");
    // For 22003 the index is 22003 - 22001 = 2, which gives FEAT_CHANGE_VALUE_CHANGED.
    return CKString(kNames[change - FEAT_CHANGE_ANY]);
}
