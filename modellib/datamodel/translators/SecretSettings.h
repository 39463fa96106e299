#pragma once
// The settings that hold secrets (pass codes and passwords of a job), and
// the text that stands in their place wherever settings are dumped or shown.
//
//   sealed at rest in per-user saved settings:
//     job-accounting-user-passcode, job-billing-passcode,
//     job-originating-user-password
//   masked in dumps and in what the command line prints: those three, and
//     job-password, save-password, kdrv-job-password-backup,
//     kdrv-job-password-override
//
// THREADING: any thread (constant tables).

#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/persist/AttributeBytes.h"

namespace SecretSettings {

// What a dump or a listing shows instead of a secret's value.
inline constexpr const char16_t* kMask = AttributeBytes::kSecretMask;

// A feature whose value is never dumped or shown.
bool IsMaskedFeature(DataModelIds::tagFeatureEnum feature) noexcept;
// A feature that per-user saved settings hold sealed.
bool IsSealedFeature(DataModelIds::tagFeatureEnum feature) noexcept;

}  // namespace SecretSettings
