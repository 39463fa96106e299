#pragma once
// Numbers shared by the generated vocabulary tables (capabilities and values).
//
// These are the numbers the data model stores and exchanges; they must never
// change. Feature and value numbers are plain 32-bit integers here: the
// feature table gives every feature number its name, and the value table
// gives every value number its name and owners.

#include <cstdint>

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/DataModelIds.h"

namespace VocabularyIds {

// Number of a feature (2 to 2417 in the feature table; 1 stands for any
// feature and has no row of its own).
using FeatureEnum = int32_t;

// Number of an enumerated value (5001 to 11034 in the value table, with gaps;
// numbers from 11035 up are handed out at run time).
using ValueEnum = int32_t;

// The feature number that stands for any feature.
inline constexpr FeatureEnum kAnyFeatureEnum = 1;

// The data model's own enumerations, under the names the generated rows use.
// They are defined once, with the data model (DataModelIds.h,
// AttributeValueEnum.h, CpssSyntax.h); these are aliases only.
using CapabilityTypeEnum = DataModelIds::CapabilityTypeEnum;
using enum DataModelIds::CapabilityTypeEnum;

using AttributeValueEnum = AttributeValueKinds::AttributeValueEnum;
using enum AttributeValueKinds::AttributeValueEnum;

using CpssSyntaxEnum = CpssSyntax::CpssSyntaxEnum;
using enum CpssSyntax::CpssSyntaxEnum;

using CpssDefinedFlagEnum = DataModelIds::CpssDefinedFlagEnum;
using enum DataModelIds::CpssDefinedFlagEnum;

} // namespace VocabularyIds
