// Rows of the value table added by ValDictionary::AddEntries09, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-anchor-point" (161)
const FeatureEnum kOwners0[1] = {161};
// "kdrv-app-defaults-then-xml-pre-config" (973)
const FeatureEnum kOwners1[1] = {973};
// "kdrv-banner-sheet" (47)
const FeatureEnum kOwners2[1] = {47};
// "kdrv-basekit" (232)
const FeatureEnum kOwners3[1] = {232};
// "kdrv-black-configuration" (672)
const FeatureEnum kOwners4[1] = {672};
// "kdrv-booklet-image-order" (51)
const FeatureEnum kOwners5[1] = {51};
// "kdrv-collation-selection" (415)
const FeatureEnum kOwners6[1] = {415};
// "kdrv-color-configuration" (668)
const FeatureEnum kOwners7[1] = {668};
// "kdrv-color-more-adjustments" (676)
const FeatureEnum kOwners8[1] = {676};
// "kdrv-color-trapping" (691)
const FeatureEnum kOwners9[1] = {691};
// "kdrv-colorcapability" (233)
const FeatureEnum kOwners10[1] = {233};
// "kdrv-config-color-output" (920)
const FeatureEnum kOwners11[1] = {920};
// "kdrv-config-device-communication" (923)
const FeatureEnum kOwners12[1] = {923};
// "kdrv-config-draft-mode" (962)
const FeatureEnum kOwners13[1] = {962};
// "kdrv-config-duplex" (919)
const FeatureEnum kOwners14[1] = {919};
// "kdrv-config-images-per-page" (924)
const FeatureEnum kOwners15[1] = {924};
// "kdrv-config-job-identification" (921)
const FeatureEnum kOwners16[1] = {921};
// "kdrv-config-secure-print-only" (932)
const FeatureEnum kOwners17[1] = {932};
// "kdrv-config-stapling" (922)
const FeatureEnum kOwners18[1] = {922};
// "kdrv-copies-selection" (44)
const FeatureEnum kOwners19[1] = {44};
// "kdrv-cover-options" (272)
const FeatureEnum kOwners20[1] = {272};
// "kdrv-dev-accounting-mask-account-id" (243)
const FeatureEnum kOwners21[1] = {243};
// "kdrv-dev-accounting-mask-billing-id" (1002)
const FeatureEnum kOwners22[1] = {1002};
// "kdrv-dev-accounting-mask-user-id" (242)
const FeatureEnum kOwners23[1] = {242};
// "kdrv-dev-accounting-prompt-option" (240)
const FeatureEnum kOwners24[1] = {240};
// "kdrv-dev-accounting-save-ids" (241)
const FeatureEnum kOwners25[1] = {241};
// "kdrv-dev-job-accounting-user-id-edit" (1010)
const FeatureEnum kOwners26[1] = {1010};
// "kdrv-device-admin-ovr-def" (487)
const FeatureEnum kOwners27[1] = {487};
// "kdrv-device-bidi-communication" (256)
const FeatureEnum kOwners28[1] = {256};
// "kdrv-device-black-and-white-only" (652)
const FeatureEnum kOwners29[1] = {652};

} // namespace

const ValueOwnerList kValueOwnerLists09[30] = {
    {kOwners0, 1},
    {kOwners1, 1},
    {kOwners2, 1},
    {kOwners3, 1},
    {kOwners4, 1},
    {kOwners5, 1},
    {kOwners6, 1},
    {kOwners7, 1},
    {kOwners8, 1},
    {kOwners9, 1},
    {kOwners10, 1},
    {kOwners11, 1},
    {kOwners12, 1},
    {kOwners13, 1},
    {kOwners14, 1},
    {kOwners15, 1},
    {kOwners16, 1},
    {kOwners17, 1},
    {kOwners18, 1},
    {kOwners19, 1},
    {kOwners20, 1},
    {kOwners21, 1},
    {kOwners22, 1},
    {kOwners23, 1},
    {kOwners24, 1},
    {kOwners25, 1},
    {kOwners26, 1},
    {kOwners27, 1},
    {kOwners28, 1},
    {kOwners29, 1},
};

const ValueTableRow kValueRows09[91] = {
    {7465, AVTE_OPTION, &kValueOwnerLists09[0], "drv-anchor-point-bottom-right"},
    {7466, AVTE_OPTION, &kValueOwnerLists09[0], "drv-anchor-point-top"},
    {7467, AVTE_OPTION, &kValueOwnerLists09[0], "drv-anchor-point-center"},
    {7468, AVTE_OPTION, &kValueOwnerLists09[0], "drv-anchor-point-bottom"},
    {10298, AVTE_OPTION, &kValueOwnerLists09[1], "apply-app-defaults-after-pre-config"},
    {10299, AVTE_OPTION, &kValueOwnerLists09[1], "apply-app-defaults-before-pre-config"},
    {5430, AVTE_OPTION, &kValueOwnerLists09[2], "Disabled"},
    {5431, AVTE_OPTION, &kValueOwnerLists09[2], "Enabled"},
    {7390, AVTE_OPTION, &kValueOwnerLists09[3], "drv-base-unidrv4"},
    {7391, AVTE_OPTION, &kValueOwnerLists09[3], "drv-base-unidrv5"},
    {7392, AVTE_OPTION, &kValueOwnerLists09[3], "drv-base-pscript4"},
    {7393, AVTE_OPTION, &kValueOwnerLists09[3], "drv-base-pscript5"},
    {7394, AVTE_OPTION, &kValueOwnerLists09[3], "drv-base-vista"},
    {9525, AVTE_OPTION, &kValueOwnerLists09[4], "use-rgb-color-settings"},
    {9526, AVTE_OPTION, &kValueOwnerLists09[4], "use-cmyk-color-settings"},
    {9527, AVTE_OPTION, &kValueOwnerLists09[4], "use-gray-settings"},
    {5460, AVTE_OPTION, &kValueOwnerLists09[5], "left-hand-fold"},
    {5461, AVTE_OPTION, &kValueOwnerLists09[5], "right-hand-fold"},
    {8090, AVTE_OPTION, &kValueOwnerLists09[6], "selected-application-collation"},
    {8091, AVTE_OPTION, &kValueOwnerLists09[6], "selected-printer-default"},
    {8092, AVTE_OPTION, &kValueOwnerLists09[6], "selected-collated"},
    {8093, AVTE_OPTION, &kValueOwnerLists09[6], "selected-uncollated"},
    {9505, AVTE_OPTION, &kValueOwnerLists09[7], "north-america"},
    {9506, AVTE_OPTION, &kValueOwnerLists09[7], "europe"},
    {9507, AVTE_OPTION, &kValueOwnerLists09[7], "japan"},
    {9508, AVTE_OPTION, &kValueOwnerLists09[7], "color-config-custom"},
    {9535, AVTE_OPTION, &kValueOwnerLists09[8], "use-global-adjustments"},
    {9536, AVTE_OPTION, &kValueOwnerLists09[8], "use-more-adjustments"},
    {9560, AVTE_OPTION, &kValueOwnerLists09[9], "Enabled"},
    {9561, AVTE_OPTION, &kValueOwnerLists09[9], "Disabled"},
    {7420, AVTE_OPTION, &kValueOwnerLists09[10], "drv-colorcap-color"},
    {7421, AVTE_OPTION, &kValueOwnerLists09[10], "drv-colorcap-mono"},
    {10110, AVTE_OPTION, &kValueOwnerLists09[11], "kdrv-config-color"},
    {10111, AVTE_OPTION, &kValueOwnerLists09[11], "kdrv-config-mono"},
    {10130, AVTE_OPTION, &kValueOwnerLists09[12], "kdrv-config-disable-notifications"},
    {10131, AVTE_OPTION, &kValueOwnerLists09[12], "kdrv-config-enable-notifications"},
    {10132, AVTE_OPTION, &kValueOwnerLists09[12], "kdrv-config-errors-and-warnings"},
    {10133, AVTE_OPTION, &kValueOwnerLists09[12], "kdrv-config-enable-notifications-on-client"},
    {10134, AVTE_OPTION, &kValueOwnerLists09[12], "kdrv-config-disable-bidi"},
    {10113, AVTE_OPTION, &kValueOwnerLists09[13], "kdrv-config-draft-disabled"},
    {10114, AVTE_OPTION, &kValueOwnerLists09[13], "kdrv-config-draft-enabled"},
    {10105, AVTE_OPTION, &kValueOwnerLists09[14], "kdrv-config-one-sided"},
    {10106, AVTE_OPTION, &kValueOwnerLists09[14], "kdrv-config-two-sided-long"},
    {10107, AVTE_OPTION, &kValueOwnerLists09[14], "kdrv-config-two-sided-short"},
    {10108, AVTE_OPTION, &kValueOwnerLists09[14], "kdrv-config-two-sided-when-allowed"},
    {10140, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-one-up"},
    {10141, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-two-up"},
    {10142, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-four-up"},
    {10143, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-six-up"},
    {10144, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-nine-up"},
    {10145, AVTE_OPTION, &kValueOwnerLists09[15], "kdrv-config-sixteen-up"},
    {10115, AVTE_OPTION, &kValueOwnerLists09[16], "kdrv-config-job-id-disabled"},
    {10116, AVTE_OPTION, &kValueOwnerLists09[16], "kdrv-config-job-id-banner-sheet"},
    {10117, AVTE_OPTION, &kValueOwnerLists09[16], "kdrv-config-job-id-margins-first-page"},
    {10118, AVTE_OPTION, &kValueOwnerLists09[16], "kdrv-config-job-id-margins-all-pages"},
    {10190, AVTE_OPTION, &kValueOwnerLists09[17], "kdrv-config-secure-print-only-disabled"},
    {10191, AVTE_OPTION, &kValueOwnerLists09[17], "kdrv-config-secure-print-only-enabled"},
    {10120, AVTE_OPTION, &kValueOwnerLists09[18], "kdrv-config-no-staples"},
    {10121, AVTE_OPTION, &kValueOwnerLists09[18], "kdrv-config-one-staple"},
    {10122, AVTE_OPTION, &kValueOwnerLists09[18], "kdrv-config-two-staples"},
    {10123, AVTE_OPTION, &kValueOwnerLists09[18], "kdrv-config-four-staples"},
    {5400, AVTE_OPTION, &kValueOwnerLists09[19], "Use-Application-Copies"},
    {5401, AVTE_OPTION, &kValueOwnerLists09[19], "Override-Application-Copies"},
    {5402, AVTE_OPTION, &kValueOwnerLists09[19], "Printer-Default-Copies"},
    {7760, AVTE_OPTION, &kValueOwnerLists09[20], "cover-none"},
    {7761, AVTE_OPTION, &kValueOwnerLists09[20], "cover-front-only"},
    {7762, AVTE_OPTION, &kValueOwnerLists09[20], "cover-back-only"},
    {7763, AVTE_OPTION, &kValueOwnerLists09[20], "cover-both-same"},
    {7764, AVTE_OPTION, &kValueOwnerLists09[20], "cover-both-different"},
    {7670, AVTE_OPTION, &kValueOwnerLists09[21], "on"},
    {7671, AVTE_OPTION, &kValueOwnerLists09[21], "off"},
    {10325, AVTE_OPTION, &kValueOwnerLists09[22], "on"},
    {10326, AVTE_OPTION, &kValueOwnerLists09[22], "off"},
    {7660, AVTE_OPTION, &kValueOwnerLists09[23], "on"},
    {7661, AVTE_OPTION, &kValueOwnerLists09[23], "off"},
    {7640, AVTE_OPTION, &kValueOwnerLists09[24], "never"},
    {7641, AVTE_OPTION, &kValueOwnerLists09[24], "every-job"},
    {7644, AVTE_OPTION, &kValueOwnerLists09[24], "for-color"},
    {7645, AVTE_OPTION, &kValueOwnerLists09[24], "for-fax"},
    {7646, AVTE_OPTION, &kValueOwnerLists09[24], "not-for-black-and-white"},
    {7647, AVTE_OPTION, &kValueOwnerLists09[24], "for-color-and-fax"},
    {7650, AVTE_OPTION, &kValueOwnerLists09[25], "on"},
    {7651, AVTE_OPTION, &kValueOwnerLists09[25], "off"},
    {10095, AVTE_OPTION, &kValueOwnerLists09[26], "kdrv-allow-edit"},
    {10096, AVTE_OPTION, &kValueOwnerLists09[26], "kdrv-disallow-edit"},
    {8625, AVTE_OPTION, &kValueOwnerLists09[27], "admin-ovr-defaults-enabled"},
    {8626, AVTE_OPTION, &kValueOwnerLists09[27], "admin-ovr-defaults-disabled"},
    {7750, AVTE_OPTION, &kValueOwnerLists09[28], "bidi-communication-auto"},
    {7751, AVTE_OPTION, &kValueOwnerLists09[28], "bidi-communication-off"},
    {7752, AVTE_OPTION, &kValueOwnerLists09[28], "bidi-communication-manual"},
    {9430, AVTE_OPTION, &kValueOwnerLists09[29], "black-and-white-only-enabled"},
};

void ValDictionary::AddEntries09()
{
    AddRows(kValueRows09);
}
