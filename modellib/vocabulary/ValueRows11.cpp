// Rows of the value table added by ValDictionary::AddEntries11, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-finishing-binding-edge" (840)
const FeatureEnum kOwners0[1] = {840};
// "kdrv-fit-force-to-page" (219)
const FeatureEnum kOwners1[1] = {219};
// "kdrv-gloss-level" (748)
const FeatureEnum kOwners2[1] = {748};
// "kdrv-green-features" (798)
const FeatureEnum kOwners3[1] = {798};
// "kdrv-honor-output-size" (751)
const FeatureEnum kOwners4[1] = {751};
// "kdrv-image-assist-threshold" (958)
const FeatureEnum kOwners5[1] = {958};
// "kdrv-image-compression" (1050)
const FeatureEnum kOwners6[1] = {1050};
// "kdrv-image-shift-options" (431)
const FeatureEnum kOwners7[1] = {431};
// "kdrv-image-smoothing" (53)
const FeatureEnum kOwners8[1] = {53};
// "kdrv-inbox" (253)
const FeatureEnum kOwners9[1] = {253};
// "kdrv-insert-options" (273)
const FeatureEnum kOwners10[1] = {273};
// "kdrv-intelligent-rotation" (949)
const FeatureEnum kOwners11[1] = {949};
// "kdrv-job-account-type" (246)
const FeatureEnum kOwners12[1] = {246};
// "kdrv-job-identification" (931)
const FeatureEnum kOwners13[1] = {931};
// "kdrv-job-notification" (1043)
const FeatureEnum kOwners14[1] = {1043};
// "kdrv-job-notification-deprecated" (750)
const FeatureEnum kOwners15[1] = {750};
// "kdrv-job-type" (36)
const FeatureEnum kOwners16[1] = {36};
// "kdrv-lanfax-coversheet" (334)
const FeatureEnum kOwners17[1] = {334};
// "kdrv-lanfax-recipientinfo" (335)
const FeatureEnum kOwners18[1] = {335};
// "kdrv-lanfax-send" (341)
const FeatureEnum kOwners19[1] = {341};
// "kdrv-lanfax-senderinfo" (336)
const FeatureEnum kOwners20[1] = {336};
// "kdrv-language" (860)
const FeatureEnum kOwners21[1] = {860};

} // namespace

const ValueOwnerList kValueOwnerLists11[22] = {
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
};

const ValueTableRow kValueRows11[91] = {
    {9843, AVTE_OPTION, &kValueOwnerLists11[0], "bind-on-short-edge"},
    {7260, AVTE_OPTION, &kValueOwnerLists11[1], "auto-scale"},
    {7261, AVTE_OPTION, &kValueOwnerLists11[1], "no-scale"},
    {7262, AVTE_OPTION, &kValueOwnerLists11[1], "manual-scale"},
    {9675, AVTE_OPTION, &kValueOwnerLists11[2], "normal"},
    {9676, AVTE_OPTION, &kValueOwnerLists11[2], "enhanced"},
    {9780, AVTE_OPTION, &kValueOwnerLists11[3], "green-features-enabled"},
    {9781, AVTE_OPTION, &kValueOwnerLists11[3], "green-features-disabled"},
    {9685, AVTE_OPTION, &kValueOwnerLists11[4], "honor-last-output-size-true"},
    {9686, AVTE_OPTION, &kValueOwnerLists11[4], "honor-last-output-size-false"},
    {10248, AVTE_OPTION, &kValueOwnerLists11[5], "kdrv-image-assist-threshold-disabled"},
    {10249, AVTE_OPTION, &kValueOwnerLists11[5], "kdrv-image-assist-threshold-25"},
    {10250, AVTE_OPTION, &kValueOwnerLists11[5], "kdrv-image-assist-threshold-100"},
    {10251, AVTE_OPTION, &kValueOwnerLists11[5], "kdrv-image-assist-threshold-255"},
    {11029, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-disabled"},
    {11030, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-lossless"},
    {11031, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-good"},
    {11032, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-better"},
    {11033, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-best"},
    {11034, AVTE_OPTION, &kValueOwnerLists11[6], "kdrv-image-compression-dynamic"},
    {8170, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-independent"},
    {8171, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-mirror-x"},
    {8172, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-mirror-y"},
    {8173, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-mirror-both"},
    {8174, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-mirror-x-tandem-y"},
    {8175, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-mirror-y-tandem-x"},
    {8176, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-tandem-x"},
    {8177, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-tandem-y"},
    {8178, AVTE_OPTION, &kValueOwnerLists11[7], "image-shift-tandem-both"},
    {5490, AVTE_OPTION, &kValueOwnerLists11[8], "Disabled"},
    {5491, AVTE_OPTION, &kValueOwnerLists11[8], "Enabled"},
    {7450, AVTE_OPTION, &kValueOwnerLists11[9], "drv-is-inbox"},
    {7451, AVTE_OPTION, &kValueOwnerLists11[9], "drv-isnot-inbox"},
    {7770, AVTE_OPTION, &kValueOwnerLists11[10], "insert-after-page"},
    {7771, AVTE_OPTION, &kValueOwnerLists11[10], "insert-before-page-1"},
    {10238, AVTE_OPTION, &kValueOwnerLists11[11], "intelligent-rotation-enable"},
    {10239, AVTE_OPTION, &kValueOwnerLists11[11], "intelligent-rotation-disable"},
    {7680, AVTE_OPTION, &kValueOwnerLists11[12], "default-group-account"},
    {7681, AVTE_OPTION, &kValueOwnerLists11[12], "general-account"},
    {7682, AVTE_OPTION, &kValueOwnerLists11[12], "group-account"},
    {10184, AVTE_OPTION, &kValueOwnerLists11[13], "print-id-banner-sheet"},
    {10185, AVTE_OPTION, &kValueOwnerLists11[13], "print-id-first-page"},
    {10186, AVTE_OPTION, &kValueOwnerLists11[13], "print-id-all-pages"},
    {10343, AVTE_OPTION, &kValueOwnerLists11[13], "custom-banner-sheet"},
    {11001, AVTE_OPTION, &kValueOwnerLists11[14], "kdrv-notification-on"},
    {11002, AVTE_OPTION, &kValueOwnerLists11[14], "kdrv-notification-off"},
    {9680, AVTE_OPTION, &kValueOwnerLists11[15], "kdrv-notification-on-deprecated"},
    {9681, AVTE_OPTION, &kValueOwnerLists11[15], "kdrv-notification-off-deprecated"},
    {7890, AVTE_OPTION, &kValueOwnerLists11[16], "normal-print"},
    {7891, AVTE_OPTION, &kValueOwnerLists11[16], "secure-print"},
    {7892, AVTE_OPTION, &kValueOwnerLists11[16], "sample-set"},
    {7893, AVTE_OPTION, &kValueOwnerLists11[16], "delayed-print"},
    {7894, AVTE_OPTION, &kValueOwnerLists11[16], "fax"},
    {7895, AVTE_OPTION, &kValueOwnerLists11[16], "save"},
    {7896, AVTE_OPTION, &kValueOwnerLists11[16], "print-and-save"},
    {7897, AVTE_OPTION, &kValueOwnerLists11[16], "personal-print"},
    {7898, AVTE_OPTION, &kValueOwnerLists11[16], "personal-saved-print"},
    {7899, AVTE_OPTION, &kValueOwnerLists11[16], "proof-print"},
    {7900, AVTE_OPTION, &kValueOwnerLists11[16], "saved-print"},
    {7901, AVTE_OPTION, &kValueOwnerLists11[16], "print-with"},
    {7902, AVTE_OPTION, &kValueOwnerLists11[16], "hold-job"},
    {7903, AVTE_OPTION, &kValueOwnerLists11[16], "create-background-form"},
    {7904, AVTE_OPTION, &kValueOwnerLists11[16], "none"},
    {8210, AVTE_OPTION, &kValueOwnerLists11[17], "lanfax-coversheet-off"},
    {8211, AVTE_OPTION, &kValueOwnerLists11[17], "lanfax-coversheet-on"},
    {8360, AVTE_OPTION, &kValueOwnerLists11[18], "lanfax-recipientinfo-show"},
    {8361, AVTE_OPTION, &kValueOwnerLists11[18], "lanfax-recipientinfo-hide"},
    {8362, AVTE_OPTION, &kValueOwnerLists11[18], "lanfax-recipientinfo-custom"},
    {8230, AVTE_OPTION, &kValueOwnerLists11[19], "lanfax-send-now"},
    {8231, AVTE_OPTION, &kValueOwnerLists11[19], "lanfax-send-at"},
    {8370, AVTE_OPTION, &kValueOwnerLists11[20], "lanfax-senderinfo-show"},
    {8371, AVTE_OPTION, &kValueOwnerLists11[20], "lanfax-senderinfo-hide"},
    {8372, AVTE_OPTION, &kValueOwnerLists11[20], "lanfax-senderinfo-custom"},
    {9860, AVTE_OPTION, &kValueOwnerLists11[21], "kdrv-language-use-system"},
    {9861, AVTE_OPTION, &kValueOwnerLists11[21], "bg"},
    {9862, AVTE_OPTION, &kValueOwnerLists11[21], "ca-es"},
    {9863, AVTE_OPTION, &kValueOwnerLists11[21], "cs"},
    {9864, AVTE_OPTION, &kValueOwnerLists11[21], "da"},
    {9865, AVTE_OPTION, &kValueOwnerLists11[21], "de"},
    {9866, AVTE_OPTION, &kValueOwnerLists11[21], "el"},
    {9867, AVTE_OPTION, &kValueOwnerLists11[21], "en-us"},
    {9868, AVTE_OPTION, &kValueOwnerLists11[21], "es"},
    {9869, AVTE_OPTION, &kValueOwnerLists11[21], "fi"},
    {9870, AVTE_OPTION, &kValueOwnerLists11[21], "fr"},
    {9871, AVTE_OPTION, &kValueOwnerLists11[21], "he"},
    {9872, AVTE_OPTION, &kValueOwnerLists11[21], "hu"},
    {9873, AVTE_OPTION, &kValueOwnerLists11[21], "it"},
    {9874, AVTE_OPTION, &kValueOwnerLists11[21], "ja"},
    {9875, AVTE_OPTION, &kValueOwnerLists11[21], "ko"},
    {9876, AVTE_OPTION, &kValueOwnerLists11[21], "nl"},
    {9877, AVTE_OPTION, &kValueOwnerLists11[21], "no"},
};

void ValDictionary::AddEntries11()
{
    AddRows(kValueRows11);
}
