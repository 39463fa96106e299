// Rows of the value table added by ValDictionary::AddEntries18, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-ms-orientation" (3), "kdrv-priv-ui-watermark-orientation" (2256)
const FeatureEnum kOwners0[2] = {3, 2256};
// "kdrv-device-optional-memory" (268), "installable-memory-actual" (928)
const FeatureEnum kOwners1[2] = {268, 928};
// "kdrv-paper-mismatch-resolution" (291), "kdrv-size-mismatch-resolution" (428)
// "kdrv-type-mismatch-resolution" (429), "kdrv-unconfirmed-tray-resolution" (482)
const FeatureEnum kOwners2[4] = {291, 428, 429, 482};
// "kdrv-watermark-drawmode" (156), "kdrv-lanfax-coversheet-watermark-drawmode" (372)
const FeatureEnum kOwners3[2] = {156, 372};
// "operations" (619), "operation-id" (655)
const FeatureEnum kOwners4[2] = {619, 655};
// "kdrv-watermark-type" (158), "kdrv-lanfax-coversheet-watermark-type" (373)
const FeatureEnum kOwners5[2] = {158, 373};
// "kdrv-dev-job-accounting-system-selection" (239)
// "installable-job-accounting-system-actual" (938)
const FeatureEnum kOwners6[2] = {239, 938};
// "kdrv-media-size-option" (168), "media-size-name" (732)
// "kdrv-last-ui-app-media-size-option" (747), "kdrv-sizes-to-rotate" (947)
// "kdrv-fit-to-new-size" (980), "kdrv-lanfax-coversheet-media-size" (374)
// "kdrv-pb-trim-size-custom" (999)
const FeatureEnum kOwners7[7] = {168, 732, 747, 947, 980, 374, 999};

} // namespace

const ValueOwnerList kValueOwnerLists18[8] = {
    {kOwners0, 2},
    {kOwners1, 2},
    {kOwners2, 4},
    {kOwners3, 2},
    {kOwners4, 2},
    {kOwners5, 2},
    {kOwners6, 2},
    {kOwners7, 7},
};

const ValueTableRow kValueRows18[160] = {
    // owner list 0
    {5010, AVTE_OPTION, &kValueOwnerLists18[0], "ms-portrait"},
    {5011, AVTE_OPTION, &kValueOwnerLists18[0], "ms-landscape"},
    {5012, AVTE_OPTION, &kValueOwnerLists18[0], "ms-rotated-landscape"},
    // owner list 1
    {7837, AVTE_OPTION, &kValueOwnerLists18[1], "128"},
    {7838, AVTE_OPTION, &kValueOwnerLists18[1], "256"},
    {7839, AVTE_OPTION, &kValueOwnerLists18[1], "384"},
    {7840, AVTE_OPTION, &kValueOwnerLists18[1], "512"},
    {7841, AVTE_OPTION, &kValueOwnerLists18[1], "640"},
    {7842, AVTE_OPTION, &kValueOwnerLists18[1], "768"},
    {7843, AVTE_OPTION, &kValueOwnerLists18[1], "1024"},
    {7876, AVTE_OPTION, &kValueOwnerLists18[1], "96"},
    {7877, AVTE_OPTION, &kValueOwnerLists18[1], "64"},
    {7878, AVTE_OPTION, &kValueOwnerLists18[1], "48"},
    {9445, AVTE_OPTION, &kValueOwnerLists18[1], "1280"},
    {9446, AVTE_OPTION, &kValueOwnerLists18[1], "1536"},
    {9447, AVTE_OPTION, &kValueOwnerLists18[1], "2048"},
    {9448, AVTE_OPTION, &kValueOwnerLists18[1], "80"},
    {9449, AVTE_OPTION, &kValueOwnerLists18[1], "1152"},
    {9575, AVTE_OPTION, &kValueOwnerLists18[1], "160"},
    {9576, AVTE_OPTION, &kValueOwnerLists18[1], "192"},
    {9577, AVTE_OPTION, &kValueOwnerLists18[1], "288"},
    {9578, AVTE_OPTION, &kValueOwnerLists18[1], "320"},
    // owner list 2
    {7930, AVTE_OPTION, &kValueOwnerLists18[2], "drv-prompt-at-device"},
    {7931, AVTE_OPTION, &kValueOwnerLists18[2], "drv-apply-to-selected-tray"},
    {7932, AVTE_OPTION, &kValueOwnerLists18[2], "drv-mismatch-ignore"},
    {7933, AVTE_OPTION, &kValueOwnerLists18[2], "drv-mismatch-scale"},
    {7934, AVTE_OPTION, &kValueOwnerLists18[2], "drv-mismatch-no-scale"},
    {7935, AVTE_OPTION, &kValueOwnerLists18[2], "drv-no-mismatch-policy"},
    // owner list 3
    {7170, AVTE_OPTION, &kValueOwnerLists18[3], "background"},
    {7171, AVTE_OPTION, &kValueOwnerLists18[3], "foreground"},
    {7172, AVTE_OPTION, &kValueOwnerLists18[3], "blended"},
    // owner list 4
    {8745, AVTE_OPTION, &kValueOwnerLists18[4], "2"},
    {8746, AVTE_OPTION, &kValueOwnerLists18[4], "4"},
    {8747, AVTE_OPTION, &kValueOwnerLists18[4], "5"},
    {8748, AVTE_OPTION, &kValueOwnerLists18[4], "6"},
    {8749, AVTE_OPTION, &kValueOwnerLists18[4], "8"},
    {8750, AVTE_OPTION, &kValueOwnerLists18[4], "9"},
    {8751, AVTE_OPTION, &kValueOwnerLists18[4], "10"},
    {8752, AVTE_OPTION, &kValueOwnerLists18[4], "11"},
    {8753, AVTE_OPTION, &kValueOwnerLists18[4], "16422"},
    // owner list 5
    {7200, AVTE_OPTION, &kValueOwnerLists18[5], "wm-type-none"},
    {7201, AVTE_OPTION, &kValueOwnerLists18[5], "wm-type-bitmap"},
    {7202, AVTE_OPTION, &kValueOwnerLists18[5], "wm-type-text"},
    // owner list 6
    {7620, AVTE_OPTION, &kValueOwnerLists18[6], "none"},
    {7621, AVTE_OPTION, &kValueOwnerLists18[6], "standard"},
    {7622, AVTE_OPTION, &kValueOwnerLists18[6], "network"},
    {7623, AVTE_OPTION, &kValueOwnerLists18[6], "accounting-vonta-user-only"},
    {7624, AVTE_OPTION, &kValueOwnerLists18[6], "accounting-vonta-account-only"},
    {7625, AVTE_OPTION, &kValueOwnerLists18[6], "accounting-vonta-billing-only"},
    {7626, AVTE_OPTION, &kValueOwnerLists18[6], "accounting-vonta-user-and-account"},
    {7627, AVTE_OPTION, &kValueOwnerLists18[6], "accounting-vonta-all"},
    {7628, AVTE_OPTION, &kValueOwnerLists18[6], "local-billing-secure"},
    {7629, AVTE_OPTION, &kValueOwnerLists18[6], "network-billing"},
    {7630, AVTE_OPTION, &kValueOwnerLists18[6], "internal-tallimet"},
    {7631, AVTE_OPTION, &kValueOwnerLists18[6], "billing"},
    // owner list 7
    {6430, AVTE_OPTION, &kValueOwnerLists18[7], "na-letter"},
    {6431, AVTE_OPTION, &kValueOwnerLists18[7], "ledger"},
    {6432, AVTE_OPTION, &kValueOwnerLists18[7], "na-legal"},
    {6433, AVTE_OPTION, &kValueOwnerLists18[7], "invoice"},
    {6434, AVTE_OPTION, &kValueOwnerLists18[7], "executive"},
    {6435, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a3"},
    {6436, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a4"},
    {6437, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a5"},
    {6438, AVTE_OPTION, &kValueOwnerLists18[7], "jis-b4"},
    {6439, AVTE_OPTION, &kValueOwnerLists18[7], "jis-b5"},
    {6440, AVTE_OPTION, &kValueOwnerLists18[7], "folio"},
    {6441, AVTE_OPTION, &kValueOwnerLists18[7], "na-number-10-envelope"},
    {6442, AVTE_OPTION, &kValueOwnerLists18[7], "iso-designated-long-envelope-dl"},
    {6443, AVTE_OPTION, &kValueOwnerLists18[7], "iso-c5-envelope-c5"},
    {6444, AVTE_OPTION, &kValueOwnerLists18[7], "iso-c4-envelope-c4"},
    {6445, AVTE_OPTION, &kValueOwnerLists18[7], "iso-c6-envelope-c6"},
    {6446, AVTE_OPTION, &kValueOwnerLists18[7], "iso-b5-envelope-b5"},
    {6447, AVTE_OPTION, &kValueOwnerLists18[7], "na-3.875x7.5-envelope-monarch"},
    {6448, AVTE_OPTION, &kValueOwnerLists18[7], "iso-b4"},
    {6449, AVTE_OPTION, &kValueOwnerLists18[7], "jp-hagaki-postcard"},
    {6450, AVTE_OPTION, &kValueOwnerLists18[7], "na-letter-cover"},
    {6451, AVTE_OPTION, &kValueOwnerLists18[7], "na-12x18"},
    {6452, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a6"},
    {6453, AVTE_OPTION, &kValueOwnerLists18[7], "jp-reply-postcard"},
    {6454, AVTE_OPTION, &kValueOwnerLists18[7], "jis-b6"},
    {6455, AVTE_OPTION, &kValueOwnerLists18[7], "iso-b5"},
    {6456, AVTE_OPTION, &kValueOwnerLists18[7], "na-5.25x7.25-envelope-a7"},
    {6457, AVTE_OPTION, &kValueOwnerLists18[7], "sra3"},
    {6458, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a4-wide"},
    {6459, AVTE_OPTION, &kValueOwnerLists18[7], "na-5x7"},
    {6460, AVTE_OPTION, &kValueOwnerLists18[7], "iso-b6"},
    {6461, AVTE_OPTION, &kValueOwnerLists18[7], "na-8x10"},
    {6462, AVTE_OPTION, &kValueOwnerLists18[7], "na-3x5"},
    {6463, AVTE_OPTION, &kValueOwnerLists18[7], "na-4x6"},
    {6464, AVTE_OPTION, &kValueOwnerLists18[7], "na-postcard"},
    {6466, AVTE_OPTION, &kValueOwnerLists18[7], "na-6x9"},
    {6467, AVTE_OPTION, &kValueOwnerLists18[7], "na-7x10"},
    {6468, AVTE_OPTION, &kValueOwnerLists18[7], "na-8x13"},
    {6469, AVTE_OPTION, &kValueOwnerLists18[7], "na-9x14"},
    {6470, AVTE_OPTION, &kValueOwnerLists18[7], "na-9.25x11.75-wistrel"},
    {6471, AVTE_OPTION, &kValueOwnerLists18[7], "na-9.5x11"},
    {6472, AVTE_OPTION, &kValueOwnerLists18[7], "na-2up-6x9"},
    {6473, AVTE_OPTION, &kValueOwnerLists18[7], "na-11x15"},
    {6474, AVTE_OPTION, &kValueOwnerLists18[7], "na-12x18.5"},
    {6475, AVTE_OPTION, &kValueOwnerLists18[7], "na-12x19"},
    {6476, AVTE_OPTION, &kValueOwnerLists18[7], "na-12.6x18.5"},
    {6477, AVTE_OPTION, &kValueOwnerLists18[7], "na-12.6x19.2"},
    {6478, AVTE_OPTION, &kValueOwnerLists18[7], "na-13x18"},
    {6479, AVTE_OPTION, &kValueOwnerLists18[7], "na-13x19"},
    {6480, AVTE_OPTION, &kValueOwnerLists18[7], "iso-b3"},
    {6481, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a5-wide"},
    {6482, AVTE_OPTION, &kValueOwnerLists18[7], "metric-215x315-spanish-folio"},
    {6483, AVTE_OPTION, &kValueOwnerLists18[7], "sra4"},
    {6484, AVTE_OPTION, &kValueOwnerLists18[7], "taiwan-815"},
    {6485, AVTE_OPTION, &kValueOwnerLists18[7], "prc-8k-270x390"},
    {6486, AVTE_OPTION, &kValueOwnerLists18[7], "taiwan-16K-194x267"},
    {6487, AVTE_OPTION, &kValueOwnerLists18[7], "prc-16k-195x270"},
    {6488, AVTE_OPTION, &kValueOwnerLists18[7], "metric-210x270"},
    {6489, AVTE_OPTION, &kValueOwnerLists18[7], "metric-210x330"},
    {6490, AVTE_OPTION, &kValueOwnerLists18[7], "metric-215x275"},
    {6491, AVTE_OPTION, &kValueOwnerLists18[7], "iso-220x330"},
    {6492, AVTE_OPTION, &kValueOwnerLists18[7], "metric-226x310"},
    {6493, AVTE_OPTION, &kValueOwnerLists18[7], "metric-252x358"},
    {6494, AVTE_OPTION, &kValueOwnerLists18[7], "metric-310x432"},
    {6495, AVTE_OPTION, &kValueOwnerLists18[7], "metric-328x453"},
    {6496, AVTE_OPTION, &kValueOwnerLists18[7], "na-6x9-envelope"},
    {6497, AVTE_OPTION, &kValueOwnerLists18[7], "na-9x12-envelope"},
    {6499, AVTE_OPTION, &kValueOwnerLists18[7], "metric-220x312-envelope"},
    {6500, AVTE_OPTION, &kValueOwnerLists18[7], "na-6x9-envelope-open"},
    {6501, AVTE_OPTION, &kValueOwnerLists18[7], "na-7x10-envelope-open"},
    {6502, AVTE_OPTION, &kValueOwnerLists18[7], "metric-178x254-envelope-open"},
    {6503, AVTE_OPTION, &kValueOwnerLists18[7], "iso-c5-envelope-open"},
    {6504, AVTE_OPTION, &kValueOwnerLists18[7], "metric-215x330"},
    {6505, AVTE_OPTION, &kValueOwnerLists18[7], "na-5.5x7"},
    {6506, AVTE_OPTION, &kValueOwnerLists18[7], "na-4.375x6.5-envelope-5.5"},
    {6507, AVTE_OPTION, &kValueOwnerLists18[7], "na-3.625x6.5-envelope-6.75"},
    {6508, AVTE_OPTION, &kValueOwnerLists18[7], "jp-120x235-envelope-choukei-3-gou"},
    {6509, AVTE_OPTION, &kValueOwnerLists18[7], "jp-90x205-envelope-choukei-4-gou"},
    {6510, AVTE_OPTION, &kValueOwnerLists18[7], "na-number-9-envelope"},
    {6511, AVTE_OPTION, &kValueOwnerLists18[7], "na-3.5x5.5"},
    {6512, AVTE_OPTION, &kValueOwnerLists18[7], "sa-216x343-oficio"},
    {6513, AVTE_OPTION, &kValueOwnerLists18[7], "12_99x18"},
    {6514, AVTE_OPTION, &kValueOwnerLists18[7], "12_99x19"},
    {6515, AVTE_OPTION, &kValueOwnerLists18[7], "12x17_99"},
    {6516, AVTE_OPTION, &kValueOwnerLists18[7], "na-8x10.5"},
    {6517, AVTE_OPTION, &kValueOwnerLists18[7], "custom"},
    {6518, AVTE_OPTION, &kValueOwnerLists18[7], "iso-a4-tab"},
    {6519, AVTE_OPTION, &kValueOwnerLists18[7], "jp-240x332-envelope-kakugata-2-gou"},
    {6520, AVTE_OPTION, &kValueOwnerLists18[7], "sef-paper-only"},
    {6521, AVTE_OPTION, &kValueOwnerLists18[7], "all-paper-sizes"},
    {6522, AVTE_OPTION, &kValueOwnerLists18[7], "jp-114x162-envelope-youkei-2-gou"},
    {6523, AVTE_OPTION, &kValueOwnerLists18[7], "jp-98x148-envelope-youkei-3-gou"},
    {6524, AVTE_OPTION, &kValueOwnerLists18[7], "jp-105x235-envelope-youkei-4-gou"},
    {6525, AVTE_OPTION, &kValueOwnerLists18[7], "jp-229x324-envelope-kakugata-20-gou"},
    {6526, AVTE_OPTION, &kValueOwnerLists18[7], "jp-162x229-envelope-kakugata-6-gou"},
    {6527, AVTE_OPTION, &kValueOwnerLists18[7], "jp-120x235-envelope-you-choukei-3-gou"},
    {6528, AVTE_OPTION, &kValueOwnerLists18[7], "na-4.25x5.5-postcard"},
    {6730, AVTE_OPTION, &kValueOwnerLists18[7], "KovraCustom"},
    {6731, AVTE_OPTION, &kValueOwnerLists18[7], "Transient"},
    {6529, AVTE_OPTION, &kValueOwnerLists18[7], "na-4.375x5.75-envelope-5.5"},
    {6732, AVTE_OPTION, &kValueOwnerLists18[7], "Mixed_Sizes"},
    {10322, AVTE_OPTION, &kValueOwnerLists18[7], "pb-trim-custom"},
    {10960, AVTE_OPTION, &kValueOwnerLists18[7], "metric-210x900-banner"},
    {10961, AVTE_OPTION, &kValueOwnerLists18[7], "metric-297x1200-banner"},
    {6733, AVTE_OPTION, &kValueOwnerLists18[7], "na-12.5x18.5"},
};

void ValDictionary::AddEntries18()
{
    AddRows(kValueRows18);
}
