#pragma once
// The numbers of the data model that are not generated per feature: value
// numbers, capability types and the reserved numbers of the vocabulary.
//
// Feature numbers (tagFeatureEnum) and the seventeen property enumerations of
// a feature come from the vocabulary headers included here, so this header is
// the one place to include for every DataModelIds name.
//
// Every number below is stored in devmodes and saved settings: never change one.

#include <cstdint>

#include "modellib/vocabulary/FeatureIds.h"
#include "modellib/vocabulary/FeatureProperties.h"

namespace DataModelIds {

// Number of an enumerated option value. The generated vocabulary uses 5001 to
// 11034 (with gaps); values made at run time get numbers from 11035 on.
enum tagValueEnum : int32_t {
    // The wildcard value, also the value "unspecified" of every option feature.
    VALUE_ANY = 5001,
    VALUE_UNSPECIFIED = 5001,
    // The first number handed out to a value made at run time.
    VALUE_FIRST_DYNAMIC = 11035,
};

// The kinds of capability a feature can have.
enum CapabilityTypeEnum : int32_t {
    CAPTYPE_ANY = 24001,  // the wildcard type
    CAPTYPE_INT_RANGE = 24002,
    CAPTYPE_DIMENSION_RANGE = 24003,
    CAPTYPE_SUPPORTED_FEATURES = 24004,
    CAPTYPE_SUPPORTED_VALUES = 24005,
    CAPTYPE_SUPPORTED_CHARS = 24006,
    CAPTYPE_REQUIRED_FEATURES = 24007,
    CAPTYPE_USER_DEFINABLE = 24008,
    CAPTYPE_IS_SUPPORTED = 24009,
    CAPTYPE_LIST_OF_RANGES = 24010,
    CAPTYPE_FEATURE_STATE = 24011,
    CAPTYPE_OPTION_STATE = 24012,
    CAPTYPE_UNSPECIFIED_STATE = 24013,
};

// Reserved and boundary numbers of the vocabulary.
inline constexpr tagFeatureEnum kWildcardFeatureEnum = FEATURE_ANY;       // 1, "any"
inline constexpr tagFeatureEnum kJobLevelFeatureEnum = FEATURE_JOB_LEVEL; // 2, the root of every settings tree
inline constexpr int32_t kLastGeneratedPublicFeatureEnum = 1051;
inline constexpr int32_t kFirstGeneratedPrivateFeatureEnum = 2001;
inline constexpr int32_t kLastGeneratedPrivateFeatureEnum = 2417;
inline constexpr int32_t kFirstDynamicPublicFeatureEnum = 1052;
inline constexpr int32_t kFirstDynamicPrivateFeatureEnum = 2418;
// Public run-time numbers stop below this one; later requests get private numbers.
inline constexpr int32_t kPrivateFeatureEnumBoundary = 2000;
inline constexpr tagValueEnum kWildcardValueEnum = VALUE_ANY;              // 5001
inline constexpr int32_t kLastGeneratedValueEnum = 11034;
inline constexpr int32_t kFirstDynamicValueEnum = VALUE_FIRST_DYNAMIC;     // 11035

} // namespace DataModelIds
