#pragma once
// The conversions of the device's tray, media-type and colour names into
// the model's value numbers, shared by the status and job readers. Each
// answers 5001 ("unspecified") for a name no rule matches.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace DeviceNames {

// The input tray a device's tray name names (tray-name values).
int32_t ConvertSNMPTrayIdToTrayId(const CKString& name);
// media-type: the telling names of the device's list, then a value of the
// same name (any case) among media-type's values; names outside the list
// give 5001. productId is the 4-character product identifier.
int32_t ConvertSNMPTypeToTrayType(const CKString& name, const CKString& productId);
// media-color values; case does not count.
int32_t ConvertSNMPColorToTrayColor(const CKString& name);
// The value number of a name among a feature's vocabulary values (any
// case); 5001 when there is none. Reads the generated tables only, so any
// thread may ask.
int32_t FindVocabularyValue(int32_t feature, const CKString& name);

}  // namespace DeviceNames
