// Rows of the value table added by ValDictionary::AddEntries12, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-language" (860)
const FeatureEnum kOwners0[1] = {860};
// "kdrv-media-sides-coated" (443)
const FeatureEnum kOwners1[1] = {443};
// "kdrv-ms-adv-printing-feat" (23)
const FeatureEnum kOwners2[1] = {23};
// "kdrv-ms-icm-intent" (16)
const FeatureEnum kOwners3[1] = {16};
// "kdrv-ms-icm-method" (15)
const FeatureEnum kOwners4[1] = {15};
// "kdrv-ms-page-order" (21)
const FeatureEnum kOwners5[1] = {21};
// "kdrv-ms-ps-language-level" (25)
const FeatureEnum kOwners6[1] = {25};
// "kdrv-ms-ps-negative-image" (28)
const FeatureEnum kOwners7[1] = {28};
// "kdrv-ms-ps-output-format" (24)
const FeatureEnum kOwners8[1] = {24};
// "kdrv-ms-ps-send-error-handler" (26)
const FeatureEnum kOwners9[1] = {26};
// "kdrv-ms-ps-true-type-dl-option" (29)
const FeatureEnum kOwners10[1] = {29};
// "kdrv-ms-true-type-opt" (11)
const FeatureEnum kOwners11[1] = {11};
// "kdrv-ms-uni-graphics-mode" (31)
const FeatureEnum kOwners12[1] = {31};
// "kdrv-ms-uni-halftone" (33)
const FeatureEnum kOwners13[1] = {33};
// "kdrv-ms-uni-print-opt" (30)
const FeatureEnum kOwners14[1] = {30};
// "kdrv-ms-uni-true-type-dl-option" (32)
const FeatureEnum kOwners15[1] = {32};
// "kdrv-notification-alert-tone" (976)
const FeatureEnum kOwners16[1] = {976};
// "kdrv-notify-for-completed-jobs" (974)
const FeatureEnum kOwners17[1] = {974};
// "kdrv-notify-for-other-jobs" (975)
const FeatureEnum kOwners18[1] = {975};
// "kdrv-operating-system" (230)
const FeatureEnum kOwners19[1] = {230};
// "kdrv-orientation" (948)
const FeatureEnum kOwners20[1] = {948};
// "kdrv-pad-print-status" (737)
const FeatureEnum kOwners21[1] = {737};
// "kdrv-page-layout" (215)
const FeatureEnum kOwners22[1] = {215};
// "kdrv-page-layout-outlines" (217)
const FeatureEnum kOwners23[1] = {217};

} // namespace

const ValueOwnerList kValueOwnerLists12[24] = {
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
};

const ValueTableRow kValueRows12[91] = {
    {9878, AVTE_OPTION, &kValueOwnerLists12[0], "pl"},
    {9879, AVTE_OPTION, &kValueOwnerLists12[0], "pt-br"},
    {9880, AVTE_OPTION, &kValueOwnerLists12[0], "ro"},
    {9881, AVTE_OPTION, &kValueOwnerLists12[0], "ru"},
    {9882, AVTE_OPTION, &kValueOwnerLists12[0], "sv"},
    {9883, AVTE_OPTION, &kValueOwnerLists12[0], "tr"},
    {9884, AVTE_OPTION, &kValueOwnerLists12[0], "uk"},
    {9885, AVTE_OPTION, &kValueOwnerLists12[0], "zh-chs"},
    {9886, AVTE_OPTION, &kValueOwnerLists12[0], "zh-cht"},
    {9887, AVTE_OPTION, &kValueOwnerLists12[0], "kdrv-language-resource-ids"},
    {6980, AVTE_OPTION, &kValueOwnerLists12[1], "uncoated"},
    {6981, AVTE_OPTION, &kValueOwnerLists12[1], "one-sided"},
    {6982, AVTE_OPTION, &kValueOwnerLists12[1], "two-sided"},
    {5150, AVTE_OPTION, &kValueOwnerLists12[2], "ms-off"},
    {5151, AVTE_OPTION, &kValueOwnerLists12[2], "ms-on"},
    {5090, AVTE_OPTION, &kValueOwnerLists12[3], "ms-abs-colorimetric"},
    {5091, AVTE_OPTION, &kValueOwnerLists12[3], "ms-colorimetric"},
    {5092, AVTE_OPTION, &kValueOwnerLists12[3], "ms-contrast"},
    {5093, AVTE_OPTION, &kValueOwnerLists12[3], "ms-saturation"},
    {5070, AVTE_OPTION, &kValueOwnerLists12[4], "ms-none"},
    {5071, AVTE_OPTION, &kValueOwnerLists12[4], "ms-system"},
    {5072, AVTE_OPTION, &kValueOwnerLists12[4], "ms-driver"},
    {5073, AVTE_OPTION, &kValueOwnerLists12[4], "ms-device"},
    {5120, AVTE_OPTION, &kValueOwnerLists12[5], "ms-normal"},
    {5121, AVTE_OPTION, &kValueOwnerLists12[5], "ms-reverse"},
    {5170, AVTE_OPTION, &kValueOwnerLists12[6], "ms-1"},
    {5171, AVTE_OPTION, &kValueOwnerLists12[6], "ms-2"},
    {5172, AVTE_OPTION, &kValueOwnerLists12[6], "ms-3"},
    {5200, AVTE_OPTION, &kValueOwnerLists12[7], "ms-off"},
    {5201, AVTE_OPTION, &kValueOwnerLists12[7], "ms-on"},
    {5160, AVTE_OPTION, &kValueOwnerLists12[8], "ms-speed"},
    {5161, AVTE_OPTION, &kValueOwnerLists12[8], "ms-portability"},
    {5162, AVTE_OPTION, &kValueOwnerLists12[8], "ms-eps"},
    {5163, AVTE_OPTION, &kValueOwnerLists12[8], "ms-archive"},
    {5180, AVTE_OPTION, &kValueOwnerLists12[9], "ms-off"},
    {5181, AVTE_OPTION, &kValueOwnerLists12[9], "ms-on"},
    {5210, AVTE_OPTION, &kValueOwnerLists12[10], "ms-auto"},
    {5211, AVTE_OPTION, &kValueOwnerLists12[10], "ms-outline"},
    {5212, AVTE_OPTION, &kValueOwnerLists12[10], "ms-bitmap"},
    {5213, AVTE_OPTION, &kValueOwnerLists12[10], "ms-native"},
    {5050, AVTE_OPTION, &kValueOwnerLists12[11], "ms-bitmap"},
    {5051, AVTE_OPTION, &kValueOwnerLists12[11], "ms-download"},
    {5052, AVTE_OPTION, &kValueOwnerLists12[11], "ms-outline"},
    {5053, AVTE_OPTION, &kValueOwnerLists12[11], "ms-subst-device"},
    {5230, AVTE_OPTION, &kValueOwnerLists12[12], "ms-raster"},
    {5231, AVTE_OPTION, &kValueOwnerLists12[12], "ms-vector"},
    {5240, AVTE_OPTION, &kValueOwnerLists12[13], "ms-normal"},
    {5241, AVTE_OPTION, &kValueOwnerLists12[13], "ms-hi-contrast"},
    {5242, AVTE_OPTION, &kValueOwnerLists12[13], "ms-hi-brightness"},
    {5220, AVTE_OPTION, &kValueOwnerLists12[14], "ms-off"},
    {5221, AVTE_OPTION, &kValueOwnerLists12[14], "ms-on"},
    {5250, AVTE_OPTION, &kValueOwnerLists12[15], "ms-true-type"},
    {5251, AVTE_OPTION, &kValueOwnerLists12[15], "ms-bitmap"},
    {5252, AVTE_OPTION, &kValueOwnerLists12[15], "ms-none"},
    {10306, AVTE_OPTION, &kValueOwnerLists12[16], "notification-alert-tone-enable"},
    {10307, AVTE_OPTION, &kValueOwnerLists12[16], "notification-alert-tone-disable"},
    {10302, AVTE_OPTION, &kValueOwnerLists12[17], "notify-for-completed-jobs-enable"},
    {10303, AVTE_OPTION, &kValueOwnerLists12[17], "notify-for-completed-jobs-disable"},
    {10304, AVTE_OPTION, &kValueOwnerLists12[18], "notify-for-other-jobs-enable"},
    {10305, AVTE_OPTION, &kValueOwnerLists12[18], "notify-for-other-jobs-disable"},
    {7330, AVTE_OPTION, &kValueOwnerLists12[19], "os-nt4"},
    {7331, AVTE_OPTION, &kValueOwnerLists12[19], "os-win2000"},
    {7332, AVTE_OPTION, &kValueOwnerLists12[19], "os-xp"},
    {7333, AVTE_OPTION, &kValueOwnerLists12[19], "os-dotnetserver"},
    {7334, AVTE_OPTION, &kValueOwnerLists12[19], "os-other"},
    {7335, AVTE_OPTION, &kValueOwnerLists12[19], "os-vista"},
    {7336, AVTE_OPTION, &kValueOwnerLists12[19], "os-xp64"},
    {7337, AVTE_OPTION, &kValueOwnerLists12[19], "os-dotnetserver64"},
    {7338, AVTE_OPTION, &kValueOwnerLists12[19], "os-vista64"},
    {7339, AVTE_OPTION, &kValueOwnerLists12[19], "os-win7-32"},
    {7340, AVTE_OPTION, &kValueOwnerLists12[19], "os-win7-64"},
    {7341, AVTE_OPTION, &kValueOwnerLists12[19], "os-winserver2008-32"},
    {7342, AVTE_OPTION, &kValueOwnerLists12[19], "os-winserver2008-64"},
    {11011, AVTE_OPTION, &kValueOwnerLists12[19], "os-win8-32"},
    {11012, AVTE_OPTION, &kValueOwnerLists12[19], "os-win8-64"},
    {11024, AVTE_OPTION, &kValueOwnerLists12[19], "os-winserver2012-32"},
    {11025, AVTE_OPTION, &kValueOwnerLists12[19], "os-winserver2012-64"},
    {7343, AVTE_OPTION, &kValueOwnerLists12[19], "os-newer"},
    {10235, AVTE_OPTION, &kValueOwnerLists12[20], "orientation-portrait"},
    {10236, AVTE_OPTION, &kValueOwnerLists12[20], "orientation-landscape"},
    {10237, AVTE_OPTION, &kValueOwnerLists12[20], "orientation-portrait-and-landscape"},
    {9667, AVTE_OPTION, &kValueOwnerLists12[21], "pad-disabled"},
    {9668, AVTE_OPTION, &kValueOwnerLists12[21], "pad-enabled"},
    {7240, AVTE_OPTION, &kValueOwnerLists12[22], "1-up"},
    {7241, AVTE_OPTION, &kValueOwnerLists12[22], "2-up"},
    {7242, AVTE_OPTION, &kValueOwnerLists12[22], "4-up"},
    {7243, AVTE_OPTION, &kValueOwnerLists12[22], "6-up"},
    {7244, AVTE_OPTION, &kValueOwnerLists12[22], "9-up"},
    {7245, AVTE_OPTION, &kValueOwnerLists12[22], "16-up"},
    {7610, AVTE_OPTION, &kValueOwnerLists12[23], "on"},
    {7611, AVTE_OPTION, &kValueOwnerLists12[23], "off"},
};

void ValDictionary::AddEntries12()
{
    AddRows(kValueRows12);
}
