#pragma once
// The seventeen property enumerations of a feature of the data model, the
// kinds of value and the value syntaxes that the feature table uses.
//
// The property enumerations belong to DataModelIds; every feature of the
// vocabulary carries one value of each (see FeatureTable.h). The numbers are
// part of persisted data and of the generated tables: never change one.

#include <cstdint>

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CpssSyntax.h"

namespace DataModelIds {

// 1: the settings a feature belongs to.
enum DataModelModeEnum : int32_t {
    DM_MODE_DOCUMENT = 1,
    DM_MODE_DEVICE = 2,
    DM_MODE_DOC_AND_DEVICE = 3,
};

// 2: where the capabilities of a feature come from.
enum CapabilitySourceEnum : int32_t {
    E_CAPSOURCE_DEVICE = 110,
    E_CAPSOURCE_OTHER = 111,
};

// 3: whether the feature belongs to the job-ticket and capability vocabulary.
enum CpssDefinedFlagEnum : int32_t {
    E_IS_CPSS_DEFINED = 161,
    E_NOT_CPSS_DEFINED = 162,
};

// 4
enum RequiredPolicyEnum : int32_t {
    E_REQUIRED_ALWAYS = 21,
    E_REQUIRED_NEVER = 22,
    E_REQUIRED_MAYBE = 23,
};

// 5
enum ImmutablePolicyEnum : int32_t {
    E_IMMUTABLE_NEVER = 11,
    E_IMMUTABLE_ALWAYS = 12,
    E_IMMUTABLE_MAYBE = 13,
};

// 6
enum StatusFlagEnum : int32_t {
    E_IS_STATUS = 31,
    E_NOT_STATUS = 32,
};

// 7: participation in the job ticket.
enum KpifParticipationEnum : int32_t {
    E_KPIF_NO_PARTICIPATION = 41,
    E_KPIF_PRINT_ONLY = 42,
    E_KPIF_EXPORT_ONLY = 43,
    E_KPIF_IMPORT_ONLY = 44,
    E_KPIF_PRINT_AND_EXPORT_ONLY = 45,
    E_KPIF_PRINT_AND_IMPORT_ONLY = 46,
    E_KPIF_EXPORT_AND_IMPORT_ONLY = 47,
    E_KPIF_PRINT_EXPORT_AND_IMPORT = 48,
};

// 8
enum CodeDrivenFlagEnum : int32_t {
    E_IS_CODE_DRIVEN = 51,
    E_NOT_CODE_DRIVEN = 52,
};

// 9
enum DevmodeParticipationEnum : int32_t {
    E_DEVMODE_SAVE_AND_LOAD = 61,
    E_DEVMODE_NO_PARTICIPATION = 62,
    E_DEVMODE_SAVE_ONLY = 63,
    E_DEVMODE_LOAD_ONLY = 64,
};

// 10
enum SavedSettingsParticipationEnum : int32_t {
    E_SAVED_SETTINGS_SAVE_AND_LOAD = 81,
    E_SAVED_SETTINGS_NO_PARTICIPATION = 82,
    E_SAVED_SETTINGS_SAVE_ONLY = 83,
    E_SAVED_SETTINGS_LOAD_ONLY = 84,
};

// 11
enum DefaultSettingsParticipationEnum : int32_t {
    E_DEFAULT_SETTINGS_SAVE_AND_LOAD = 91,
    E_DEFAULT_SETTINGS_NO_PARTICIPATION = 92,
    E_DEFAULT_SETTINGS_SAVE_ONLY = 93,
    E_DEFAULT_SETTINGS_LOAD_ONLY = 94,
};

// 12
enum DriverDefaultsParticipationEnum : int32_t {
    E_DRIVER_DEFAULTS_FULL_PARTICIPATION = 171,
    E_DRIVER_DEFAULTS_NO_PARTICIPATION = 172,
};

// 13
enum StockListParticipateEnum : int32_t {
    E_STOCK_LIST_NO_PARTICIPATION = 181,
    E_STOCK_LIST_USER_ONLY = 182,
    E_STOCK_LIST_PRINTER_ONLY = 183,
    E_STOCK_LIST_ANY = 184,
    E_STOCK_LIST_ANY_IF_PARENT = 185,
    E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER = 186,
};

// 14
enum CapabilitiesValidationPolicyEnum : int32_t {
    E_CAPABILITIES_NOT_VALIDATED = 191,
    E_CAPABILITIES_FULLY_VALIDATED = 192,
    E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL = 193,
    E_CAPABILITIES_ONLY_CHILDREN_VALIDATED = 194,
    E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED = 195,
};

// 15
enum StateOnlyFlagEnum : int32_t {
    E_NOT_STATE_ONLY = 101,
    E_IS_STATE_ONLY = 102,
};

// 16: whether the feature holds other features, and how.
enum ParentTypeEnum : int32_t {
    E_NOT_A_PARENT = 131,
    E_UNMANAGED_CONTEXT_PARENT = 132,
    E_MANAGED_CONTEXT_PARENT = 133,
    E_CPSS_XXX_CONTEXT_PARENT = 134,
};

// 17: whether the feature is also known by its name followed by "-default".
enum XxxDefaultFlagEnum : int32_t {
    E_DOES_NOT_HAVE_XXX_DEFAULT = 221,
    E_HAS_XXX_DEFAULT = 222,
};

} // namespace DataModelIds

namespace FeatureTableIds {

// The kinds of value of the syntax column and the CPSS syntaxes, under the
// names the generated rows use. They are defined once, with the data model
// (AttributeValueEnum.h, CpssSyntax.h); these are aliases only.
using AttributeValueCode = AttributeValueKinds::AttributeValueEnum;
using enum AttributeValueKinds::AttributeValueEnum;

using CpssSyntaxCode = CpssSyntax::CpssSyntaxEnum;
using enum CpssSyntax::CpssSyntaxEnum;

// The diagnostic text of a property value: the enumerator's name, and
// "UNKNOWN!" for a value outside its enumeration.
const char* GetDebugDisplayString(DataModelIds::DataModelModeEnum value);
const char* GetDebugDisplayString(DataModelIds::CapabilitySourceEnum value);
const char* GetDebugDisplayString(DataModelIds::CpssDefinedFlagEnum value);
const char* GetDebugDisplayString(DataModelIds::RequiredPolicyEnum value);
const char* GetDebugDisplayString(DataModelIds::ImmutablePolicyEnum value);
const char* GetDebugDisplayString(DataModelIds::StatusFlagEnum value);
const char* GetDebugDisplayString(DataModelIds::KpifParticipationEnum value);
const char* GetDebugDisplayString(DataModelIds::CodeDrivenFlagEnum value);
const char* GetDebugDisplayString(DataModelIds::DevmodeParticipationEnum value);
const char* GetDebugDisplayString(DataModelIds::SavedSettingsParticipationEnum value);
const char* GetDebugDisplayString(DataModelIds::DefaultSettingsParticipationEnum value);
const char* GetDebugDisplayString(DataModelIds::DriverDefaultsParticipationEnum value);
const char* GetDebugDisplayString(DataModelIds::StockListParticipateEnum value);
const char* GetDebugDisplayString(DataModelIds::CapabilitiesValidationPolicyEnum value);
const char* GetDebugDisplayString(DataModelIds::StateOnlyFlagEnum value);
const char* GetDebugDisplayString(DataModelIds::ParentTypeEnum value);
const char* GetDebugDisplayString(DataModelIds::XxxDefaultFlagEnum value);

} // namespace FeatureTableIds
