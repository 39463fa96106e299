#pragma once
// Names and small tables the workflow's own features are built from.

#include <cstdint>
#include <string_view>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class AttributeBytesIndexedList;

namespace WorkflowTables {

// Kinds of the provider's data sources the workflow treats apart.
inline constexpr int32_t kMsFeatureManagerKind = 1;
inline constexpr int32_t kDeviceCapabilitiesKind = 4;
inline constexpr int32_t kSavedSettingsKind = 7;

inline constexpr uint32_t kWmNcCreate = 0x81;
inline constexpr uint32_t kWmNcDestroy = 0x82;
inline constexpr uint32_t kWmTimer = 0x113;

// The workflow's version text and the creator-version template.
inline constexpr const char16_t* kDriverVersionText = u"5.303.24.0N 2013.03.29";

inline FeatureId F(const char16_t* name) { return FeatureId(CKString(name)); }
inline FeatureIdWithContext Key(const char16_t* name) { return FeatureIdWithContext(F(name)); }
// "unspecified" is the one value every feature shares.
inline ValueId V(const char16_t* feature, const char16_t* value) {
    return std::u16string_view(value) == u"unspecified" ? ValueId(DataModelIds::VALUE_UNSPECIFIED)
                                                         : ValueId(F(feature), CKString(value));
}
inline ValueId Value(DataModelIds::tagFeatureEnum feature, const char16_t* value) {
    return ValueId(FeatureId(feature), CKString(value));
}
// A path of features, outermost first.
FeatureIdWithContext Path(std::initializer_list<const char16_t*> names);

// The data-model level's name ("WF_DM_NONE" ... , "UNKNOWN!").
const char16_t* LevelName(int32_t level) noexcept;
// Bidirectional flag of a build with bidi on: 2 for level 2, else 1.
inline int32_t BidiFlagForLevel(int32_t level) noexcept { return level == 2 ? 2 : 1; }

// The operating-system value name for the system code ("unspecified"
// outside 3 to 19).
const char16_t* OperatingSystemValue(int32_t code) noexcept;
// The PDL value and creator-name value of the driver capability bits.
struct PdlNames {
    const char16_t* pdl;
    const char16_t* renderer;
    const char16_t* creator;
};
PdlNames PdlFor(uint64_t capabilities, bool color) noexcept;
const char16_t* BaseKitFor(uint64_t capabilities) noexcept;  // null when none

// Job type -> the configuration features it brings (null-terminated).
struct JobTypeFeatures {
    const char16_t* jobType;
    const char16_t* features[3];
};
extern const JobTypeFeatures kJobTypeFeatures[13];

// Whether the stored device settings set bidirectional communication off.
bool DeviceSettingsBidiOff(const AttributeBytesIndexedList& settings);
// The SNMP community names: from the stored device settings when given,
// else from printer data "AdminDevDefaults" (device namespace).
void ReadCommunityNames(PrinterHandle printer, const AttributeBytesIndexedList* settings, CKString& readName,
                        CKString& writeName);

}  // namespace WorkflowTables
