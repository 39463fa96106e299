// Rows of the value table added by ValDictionary::AddEntries15, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-priv-ui-pb-ref-edge" (2380)
const FeatureEnum kOwners0[1] = {2380};
// "kdrv-priv-ui-printed-cover" (2210)
const FeatureEnum kOwners1[1] = {2210};
// "kdrv-priv-ui-saved-settings-status" (2232)
const FeatureEnum kOwners2[1] = {2232};
// "kdrv-priv-ui-secure-print-branch" (2292)
const FeatureEnum kOwners3[1] = {2292};
// "kdrv-priv-ui-select-booklet-layout" (2408)
const FeatureEnum kOwners4[1] = {2408};
// "kdrv-priv-ui-select-booklet-size" (2404)
const FeatureEnum kOwners5[1] = {2404};
// "kdrv-priv-ui-tab-margin" (2184)
const FeatureEnum kOwners6[1] = {2184};
// "kdrv-priv-ui-tray" (2087)
const FeatureEnum kOwners7[1] = {2087};
// "kdrv-priv-ui-tray-mapping-document-tray" (2334)
const FeatureEnum kOwners8[1] = {2334};
// "kdrv-priv-ui-tray-mapping-printer" (2333)
const FeatureEnum kOwners9[1] = {2333};
// "kdrv-priv-ui-type-mismatch-resolution" (2323)
const FeatureEnum kOwners10[1] = {2323};
// "kdrv-priv-ui-unsupported-trays-selection" (2345)
const FeatureEnum kOwners11[1] = {2345};
// "kdrv-priv-ui-watermark-color-options" (2245)
const FeatureEnum kOwners12[1] = {2245};
// "kdrv-priv-ui-watermark-timestamp-options" (2239)
const FeatureEnum kOwners13[1] = {2239};
// "kdrv-priv-ui-watermark-type-options" (2237)
const FeatureEnum kOwners14[1] = {2237};
// "kdrv-priv-what-cover-type" (2370)
const FeatureEnum kOwners15[1] = {2370};
// "kdrv-privileged-color-print" (660)
const FeatureEnum kOwners16[1] = {660};
// "kdrv-ps-pass-through" (50)
const FeatureEnum kOwners17[1] = {50};
// "kdrv-saved-job-disk-avail" (274)
const FeatureEnum kOwners18[1] = {274};
// "kdrv-saved-settings-permissions" (566)
const FeatureEnum kOwners19[1] = {566};
// "kdrv-send-kovra-job-ticket" (58)
const FeatureEnum kOwners20[1] = {58};
// "kdrv-settings-mode" (797)
const FeatureEnum kOwners21[1] = {797};
// "kdrv-staple-position" (661)
const FeatureEnum kOwners22[1] = {661};
// "kdrv-subsequent-rotation" (950)
const FeatureEnum kOwners23[1] = {950};
// "kdrv-transparency-separator" (419)
const FeatureEnum kOwners24[1] = {419};
// "kdrv-true-gray-graphics" (663)
const FeatureEnum kOwners25[1] = {663};
// "kdrv-ui-coil-punch" (761)
const FeatureEnum kOwners26[1] = {761};
// "kdrv-ui-display-color-access-pin" (485)
const FeatureEnum kOwners27[1] = {485};

} // namespace

const ValueOwnerList kValueOwnerLists15[28] = {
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
};

const ValueTableRow kValueRows15[91] = {
    {10576, AVTE_OPTION, &kValueOwnerLists15[0], "kdrv-priv-ui-pb-land-top"},
    {10577, AVTE_OPTION, &kValueOwnerLists15[0], "kdrv-priv-ui-pb-land-bottom"},
    {10468, AVTE_OPTION, &kValueOwnerLists15[1], "kdrv-priv-ui-printed-cover-none"},
    {10469, AVTE_OPTION, &kValueOwnerLists15[1], "kdrv-priv-ui-printed-cover-on"},
    {10470, AVTE_OPTION, &kValueOwnerLists15[2], "kdrv-priv-ui-saved-settings-shared"},
    {10471, AVTE_OPTION, &kValueOwnerLists15[2], "kdrv-priv-ui-saved-settings-unshared"},
    {9787, AVTE_OPTION, &kValueOwnerLists15[3], "numeric"},
    {9788, AVTE_OPTION, &kValueOwnerLists15[3], "alpha-numeric"},
    {10646, AVTE_OPTION, &kValueOwnerLists15[4], "kdrv-priv-ui-imposed-by-driver"},
    {10647, AVTE_OPTION, &kValueOwnerLists15[4], "kdrv-priv-ui-pre-imposed-by-app"},
    {10641, AVTE_OPTION, &kValueOwnerLists15[5], "kdrv-priv-ui-auto-booklet-size"},
    {10642, AVTE_OPTION, &kValueOwnerLists15[5], "kdrv-priv-ui-manual-booklet-size"},
    {10450, AVTE_OPTION, &kValueOwnerLists15[6], "kdrv-priv-ui-tab-margin-none"},
    {10451, AVTE_OPTION, &kValueOwnerLists15[6], "kdrv-priv-ui-tab-margin-inches"},
    {10452, AVTE_OPTION, &kValueOwnerLists15[6], "kdrv-priv-ui-tab-margin-mm"},
    {10453, AVTE_OPTION, &kValueOwnerLists15[6], "kdrv-priv-ui-tab-margin-custom"},
    {10406, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-1"},
    {10407, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-2"},
    {10408, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-3"},
    {10409, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-4"},
    {10410, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-5"},
    {10411, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-6"},
    {10412, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-7"},
    {10413, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-8"},
    {10414, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-9"},
    {10593, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-pb-inserter-tray"},
    {10415, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-1-manual-feed"},
    {10416, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-2-manual-feed"},
    {10417, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-3-manual-feed"},
    {10418, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-4-manual-feed"},
    {10419, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-5-manual-feed"},
    {10420, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-6-manual-feed"},
    {10421, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-7-manual-feed"},
    {10422, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-8-manual-feed"},
    {10423, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-9-manual-feed"},
    {10424, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-bypass"},
    {10425, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-1-bybass"},
    {10426, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-tray-4-bypass"},
    {10427, AVTE_OPTION, &kValueOwnerLists15[7], "kdrv-priv-ui-bypass-tray-5"},
    {10585, AVTE_OPTION, &kValueOwnerLists15[8], "kdrv-priv-ui-tray-mapping-manual-tray-entry"},
    {10586, AVTE_OPTION, &kValueOwnerLists15[8], "kdrv-priv-ui-tray-mapping-select-all"},
    {10584, AVTE_OPTION, &kValueOwnerLists15[9], "kdrv-priv-ui-tray-mapping-printer-other"},
    {10578, AVTE_OPTION, &kValueOwnerLists15[10], "kdrv-priv-ui-paper-mismatch-prompt"},
    {10579, AVTE_OPTION, &kValueOwnerLists15[10], "kdrv-priv-ui-paper-mismatch-ignore"},
    {10587, AVTE_OPTION, &kValueOwnerLists15[11], "kdrv-priv-ui-delete-all-tray-mappings"},
    {10588, AVTE_OPTION, &kValueOwnerLists15[11], "kdrv-priv-delete-all-unsupported-tray-mappings"},
    {10483, AVTE_OPTION, &kValueOwnerLists15[12], "kdrv-priv-ui-watermark-color"},
    {10484, AVTE_OPTION, &kValueOwnerLists15[12], "kdrv-priv-ui-watermark-blackandwhite"},
    {10475, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-datetime"},
    {10476, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-date"},
    {10477, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-time"},
    {10478, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-weekday-datetime"},
    {10479, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-weekday-date"},
    {10480, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-weekday-datetime-timezone"},
    {10481, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-datetime-timezone"},
    {10482, AVTE_OPTION, &kValueOwnerLists15[13], "kdrv-priv-ui-watermark-time-timezone"},
    {10472, AVTE_OPTION, &kValueOwnerLists15[14], "kdrv-priv-ui-watermark-type-text"},
    {10473, AVTE_OPTION, &kValueOwnerLists15[14], "kdrv-priv-ui-watermark-type-timestamp"},
    {10474, AVTE_OPTION, &kValueOwnerLists15[14], "kdrv-priv-ui-watermark-type-picture"},
    {10604, AVTE_OPTION, &kValueOwnerLists15[15], "kdrv-priv-ui-2-cover-types"},
    {10605, AVTE_OPTION, &kValueOwnerLists15[15], "kdrv-priv-ui-3-or-4-cover-types"},
    {9468, AVTE_OPTION, &kValueOwnerLists15[16], "Yes"},
    {9469, AVTE_OPTION, &kValueOwnerLists15[16], "No"},
    {8120, AVTE_OPTION, &kValueOwnerLists15[17], "Disabled"},
    {8121, AVTE_OPTION, &kValueOwnerLists15[17], "Enabled"},
    {8320, AVTE_OPTION, &kValueOwnerLists15[18], "disk-space-too-low"},
    {8321, AVTE_OPTION, &kValueOwnerLists15[18], "disk-space-warning"},
    {8322, AVTE_OPTION, &kValueOwnerLists15[18], "disk-space-ample"},
    {8705, AVTE_OPTION, &kValueOwnerLists15[19], "drv-saved-settings-permissions-full"},
    {8706, AVTE_OPTION, &kValueOwnerLists15[19], "drv-saved-settings-permissions-none"},
    {5500, AVTE_OPTION, &kValueOwnerLists15[20], "On"},
    {5501, AVTE_OPTION, &kValueOwnerLists15[20], "Off"},
    {9775, AVTE_OPTION, &kValueOwnerLists15[21], "admin-defaults-context"},
    {9776, AVTE_OPTION, &kValueOwnerLists15[21], "user-defaults-context"},
    {9777, AVTE_OPTION, &kValueOwnerLists15[21], "app-defaults-context"},
    {9778, AVTE_OPTION, &kValueOwnerLists15[21], "explorer-app-defaults-context"},
    {9500, AVTE_OPTION, &kValueOwnerLists15[22], "kdrv-staple-position-front"},
    {9501, AVTE_OPTION, &kValueOwnerLists15[22], "kdrv-staple-position-rear"},
    {10240, AVTE_OPTION, &kValueOwnerLists15[23], "subsequent-rotation-enable"},
    {10241, AVTE_OPTION, &kValueOwnerLists15[23], "subsequent-rotation-disable"},
    {8140, AVTE_OPTION, &kValueOwnerLists15[24], "transparency-separator-blank"},
    {8141, AVTE_OPTION, &kValueOwnerLists15[24], "transparency-separator-printed"},
    {9470, AVTE_OPTION, &kValueOwnerLists15[25], "Enabled"},
    {9471, AVTE_OPTION, &kValueOwnerLists15[25], "Disabled"},
    {9725, AVTE_OPTION, &kValueOwnerLists15[26], "kdrv-255"},
    {9726, AVTE_OPTION, &kValueOwnerLists15[26], "kdrv-257"},
    {9727, AVTE_OPTION, &kValueOwnerLists15[26], "kdrv-254"},
    {9728, AVTE_OPTION, &kValueOwnerLists15[26], "kdrv-256"},
    {8600, AVTE_OPTION, &kValueOwnerLists15[27], "color-access-no-permission"},
    {8601, AVTE_OPTION, &kValueOwnerLists15[27], "color-access-has-permission"},
    {8602, AVTE_OPTION, &kValueOwnerLists15[27], "color-access-show_ui"},
};

void ValDictionary::AddEntries15()
{
    AddRows(kValueRows15);
}
