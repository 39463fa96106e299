#pragma once
// Numbers shared by the generated vocabulary tables (capabilities and values).
//
// These are the numbers the data model stores and exchanges; they must never
// change. Feature and value numbers are plain 32-bit integers here: the
// feature table gives every feature number its name, and the value table
// gives every value number its name and owners.

#include <cstdint>

namespace VocabularyIds {

// Number of a feature (2 to 2417 in the feature table; 1 stands for any
// feature and has no row of its own).
using FeatureEnum = int32_t;

// Number of an enumerated value (5001 to 11034 in the value table, with gaps;
// numbers from 11035 up are handed out at run time).
using ValueEnum = int32_t;

// The feature number that stands for any feature.
inline constexpr FeatureEnum kAnyFeatureEnum = 1;

// Kinds of capability.
enum CapabilityTypeEnum : int32_t {
    CAPTYPE_ANY = 24001,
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

// Kinds of attribute value.
enum AttributeValueEnum : int32_t {
    AVTE_UNSPECIFIED = 1,
    AVTE_OPTION = 2,
    AVTE_INTEGER = 3,
    AVTE_DIMENSION = 4,
    AVTE_STRING = 5,
    AVTE_BOOLEAN = 6,
    AVTE_RANGEOFINTEGER = 7,
    AVTE_RANGEOFDIMENSION = 8,
    AVTE_PAGESIZE = 9,
    AVTE_RESOLUTION = 10,
    AVTE_LISTOFVALUES = 11,
    AVTE_LISTOFATTRIBUTES = 12,
    AVTE_BYTES = 13,
    AVTE_DATETIME = 14,
};

// CPSS syntax codes.
enum CpssSyntaxEnum : int32_t {
    ECPSS_INTEGER = 401,
    ECPSS_BOOLEAN = 402,
    ECPSS_KEYWORD = 403,
    ECPSS_ENUM = 404,
    ECPSS_TEXT = 405,
    ECPSS_NAME = 406,
    ECPSS_URI = 407,
    ECPSS_RANGE = 408,
    ECPSS_MIMEMEDIA = 409,
    ECPSS_RESOLUTION = 410,
    ECPSS_OCTETSTRING = 411,
    ECPSS_DATETIME = 412,
    ECPSS_DIMENSION = 413,
    ECPSS_RANGEOFDIMENSION = 414,
    ECPSS_KEYWORD_OR_NAME = 415,
    ECPSS_COLLECTION = 416,
    ECPSS_1SETOF = 417,
    ECPSS_1SETOF_INTEGER = 418,
    ECPSS_1SETOF_KEYWORD = 419,
    ECPSS_1SETOF_ENUM = 420,
    ECPSS_1SETOF_NAME = 421,
    ECPSS_1SETOF_URI = 422,
    ECPSS_1SETOF_TEXT = 423,
    ECPSS_1SETOF_RANGE = 424,
    ECPSS_1SETOF_MIMEMEDIA = 425,
    ECPSS_1SETOF_RESOLUTION = 426,
    ECPSS_1SETOF_OCTETSTRING = 427,
    ECPSS_1SETOF_DATETIME = 428,
    ECPSS_1SETOF_DIMENSION = 429,
    ECPSS_1SETOF_RANGEOFDIMENSION = 430,
    ECPSS_1SETOF_KEYWORD_OR_NAME = 431,
    ECPSS_1SETOF_COLLECTION = 432,
};

// Whether the CPSS vocabulary defines an attribute.
enum CpssDefinedFlagEnum : int32_t {
    E_IS_CPSS_DEFINED = 161,
    E_NOT_CPSS_DEFINED = 162,
};

} // namespace VocabularyIds
