#include "modellib/datamodel/translators/SecretSettings.h"

#include <algorithm>
#include <iterator>

using namespace DataModelIds;

namespace SecretSettings {

namespace {
constexpr tagFeatureEnum kSealed[] = {
    FEATURE_JOB_ACCOUNTING_USER_PASSCODE,
    FEATURE_JOB_BILLING_PASSCODE,
    FEATURE_JOB_ORIGINATING_USER_PASSWORD,
};
constexpr tagFeatureEnum kMaskedOnly[] = {
    FEATURE_JOB_PASSWORD,
    FEATURE_SAVE_PASSWORD,
    FEATURE_KDRV_JOB_PASSWORD_BACKUP,
    FEATURE_KDRV_JOB_PASSWORD_OVERRIDE,
};
}  // namespace

bool IsSealedFeature(tagFeatureEnum feature) noexcept
{
    return std::find(std::begin(kSealed), std::end(kSealed), feature) != std::end(kSealed);
}

bool IsMaskedFeature(tagFeatureEnum feature) noexcept
{
    return IsSealedFeature(feature) ||
           std::find(std::begin(kMaskedOnly), std::end(kMaskedOnly), feature) != std::end(kMaskedOnly);
}

}  // namespace SecretSettings
