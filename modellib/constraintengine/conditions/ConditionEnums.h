#pragma once
// The enumerations that pass between the constraint engine and its
// conditions: comparisons, condition states, include-or-exclude of a set,
// and how a feature takes part in a constraint.
//
// Every number here is written into rule sets and XML constraint documents:
// never change one.

#include <cstdint>

namespace DataModelIds {

// How a condition compares a feature with its value, value set or second
// feature.
enum tagComparisonEnum : int32_t {
    EQUAL_TO = 27001,
    NOT_EQUAL_TO = 27002,
    LESS_THAN = 27003,
    GREATER_THAN = 27004,
    LESS_THAN_OR_EQUAL_TO = 27005,
    GREATER_THAN_OR_EQUAL_TO = 27006,
    EQUAL_TO_INVERSE_OF = 27007,
    NOT_EQUAL_TO_INVERSE_OF = 27008,
    CONTAINS = 27009,
    DOES_NOT_CONTAIN = 27010,
};

// The result of evaluating a condition, and what a rectification asks for.
enum ConditionStateEnum : int32_t {
    CONDITION_NOT_MET = 0,
    CONDITION_NOT_MET_FORCED = 1,
    CONDITION_MET = 2,
    CONDITION_MET_SETTLED = 3,
    CONDITION_MET_AT_JOB_LEVEL = 4,
    CONDITION_RELEASE = 5,
};

// Whether a set lists the members meant (include) or the members spared
// (exclude).
enum tagSetIncludeOrExcludeEnum : int32_t {
    SET_INCLUDE = 28001,
    SET_EXCLUDE = 28002,
};

// Where a feature takes part in a constraint definition.
enum FeatureParticipationInConstraintEnum : int32_t {
    FEATURE_PARTICIPATES_IN_TRIGGER = 0,
    FEATURE_PARTICIPATES_IN_TARGET_ONLY = 1,
    FEATURE_DOES_NOT_PARTICIPATE = 2,
};

}  // namespace DataModelIds
