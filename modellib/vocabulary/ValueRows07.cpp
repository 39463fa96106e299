// Rows of the value table added by ValDictionary::AddEntries07, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "output-bin" (139)
const FeatureEnum kOwners0[1] = {139};
// "output-gloss" (967)
const FeatureEnum kOwners1[1] = {967};
// "output-gloss-level" (820)
const FeatureEnum kOwners2[1] = {820};
// "output-gloss-scope" (819)
const FeatureEnum kOwners3[1] = {819};
// "output-quality" (348)
const FeatureEnum kOwners4[1] = {348};
// "overlay-merge-method" (450)
const FeatureEnum kOwners5[1] = {450};
// "overlay-save-type" (449)
const FeatureEnum kOwners6[1] = {449};
// "pad-printing-type" (740)
const FeatureEnum kOwners7[1] = {740};
// "page-delivery" (154)
const FeatureEnum kOwners8[1] = {154};
// "perfect-bind-reference-edge" (987)
const FeatureEnum kOwners9[1] = {987};
// "perfect-bind-trim-control" (986)
const FeatureEnum kOwners10[1] = {986};
// "print-optimization-mixed-color-bw" (719)
const FeatureEnum kOwners11[1] = {719};
// "print-quality-level" (52)
const FeatureEnum kOwners12[1] = {52};
// "print-settings" (717)
const FeatureEnum kOwners13[1] = {717};
// "print-with-context" (734)
const FeatureEnum kOwners14[1] = {734};
// "printer-state" (908)
const FeatureEnum kOwners15[1] = {908};
// "printer-state-reasons" (910)
const FeatureEnum kOwners16[1] = {910};

} // namespace

const ValueOwnerList kValueOwnerLists07[17] = {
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
};

const ValueTableRow kValueRows07[91] = {
    {10290, AVTE_OPTION, &kValueOwnerLists07[0], "tray-hcs"},
    {10291, AVTE_OPTION, &kValueOwnerLists07[0], "stacker-hcs"},
    {6421, AVTE_OPTION, &kValueOwnerLists07[0], "stacker-4"},
    {6422, AVTE_OPTION, &kValueOwnerLists07[0], "stacker-5"},
    {6423, AVTE_OPTION, &kValueOwnerLists07[0], "stacker-6"},
    {6424, AVTE_OPTION, &kValueOwnerLists07[0], "external"},
    {10177, AVTE_OPTION, &kValueOwnerLists07[1], "off"},
    {10178, AVTE_OPTION, &kValueOwnerLists07[1], "use-pdl-clear-commands"},
    {10179, AVTE_OPTION, &kValueOwnerLists07[1], "on"},
    {10166, AVTE_OPTION, &kValueOwnerLists07[2], "clear"},
    {10167, AVTE_OPTION, &kValueOwnerLists07[2], "none"},
    {10168, AVTE_OPTION, &kValueOwnerLists07[2], "standard"},
    {10169, AVTE_OPTION, &kValueOwnerLists07[2], "maximum-gloss"},
    {10170, AVTE_OPTION, &kValueOwnerLists07[2], "high-gloss"},
    {10171, AVTE_OPTION, &kValueOwnerLists07[2], "medium-gloss"},
    {10172, AVTE_OPTION, &kValueOwnerLists07[2], "minimum-gloss"},
    {10173, AVTE_OPTION, &kValueOwnerLists07[3], "full-page-flood"},
    {10174, AVTE_OPTION, &kValueOwnerLists07[3], "images"},
    {10175, AVTE_OPTION, &kValueOwnerLists07[3], "text"},
    {10176, AVTE_OPTION, &kValueOwnerLists07[3], "graphics"},
    {8110, AVTE_OPTION, &kValueOwnerLists07[4], "standard"},
    {8111, AVTE_OPTION, &kValueOwnerLists07[4], "fine"},
    {8112, AVTE_OPTION, &kValueOwnerLists07[4], "super-fine"},
    {8113, AVTE_OPTION, &kValueOwnerLists07[4], "ultra-fine"},
    {8190, AVTE_OPTION, &kValueOwnerLists07[5], "blend"},
    {8191, AVTE_OPTION, &kValueOwnerLists07[5], "watermark"},
    {8180, AVTE_OPTION, &kValueOwnerLists07[6], "none"},
    {8181, AVTE_OPTION, &kValueOwnerLists07[6], "public"},
    {8182, AVTE_OPTION, &kValueOwnerLists07[6], "private"},
    {9665, AVTE_OPTION, &kValueOwnerLists07[7], "pads-single-no-cover"},
    {9666, AVTE_OPTION, &kValueOwnerLists07[7], "pads-single-back-cover"},
    {7100, AVTE_OPTION, &kValueOwnerLists07[8], "same-order-face-up"},
    {7101, AVTE_OPTION, &kValueOwnerLists07[8], "same-order-face-down"},
    {7102, AVTE_OPTION, &kValueOwnerLists07[8], "reverse-order-face-up"},
    {7103, AVTE_OPTION, &kValueOwnerLists07[8], "reverse-order-face-down"},
    {7104, AVTE_OPTION, &kValueOwnerLists07[8], "system-specified"},
    {10318, AVTE_OPTION, &kValueOwnerLists07[9], "left"},
    {10319, AVTE_OPTION, &kValueOwnerLists07[9], "right"},
    {11006, AVTE_OPTION, &kValueOwnerLists07[9], "top"},
    {10315, AVTE_OPTION, &kValueOwnerLists07[10], "none"},
    {10316, AVTE_OPTION, &kValueOwnerLists07[10], "face"},
    {10317, AVTE_OPTION, &kValueOwnerLists07[10], "full-bleed"},
    {9630, AVTE_OPTION, &kValueOwnerLists07[11], "eco-friendly"},
    {9631, AVTE_OPTION, &kValueOwnerLists07[11], "speed"},
    {5470, AVTE_OPTION, &kValueOwnerLists07[12], "enhanced"},
    {5471, AVTE_OPTION, &kValueOwnerLists07[12], "standard"},
    {5472, AVTE_OPTION, &kValueOwnerLists07[12], "photographic"},
    {5473, AVTE_OPTION, &kValueOwnerLists07[12], "fast-draft"},
    {5474, AVTE_OPTION, &kValueOwnerLists07[12], "fast-color"},
    {5475, AVTE_OPTION, &kValueOwnerLists07[12], "automatic"},
    {5476, AVTE_OPTION, &kValueOwnerLists07[12], "600_DPI"},
    {5477, AVTE_OPTION, &kValueOwnerLists07[12], "1200_DPI"},
    {5478, AVTE_OPTION, &kValueOwnerLists07[12], "highest-resolution"},
    {5479, AVTE_OPTION, &kValueOwnerLists07[12], "highest-quality"},
    {5480, AVTE_OPTION, &kValueOwnerLists07[12], "high-speed"},
    {5481, AVTE_OPTION, &kValueOwnerLists07[12], "toner-saver"},
    {9620, AVTE_OPTION, &kValueOwnerLists07[13], "none"},
    {9621, AVTE_OPTION, &kValueOwnerLists07[13], "all-color-adjustments"},
    {9660, AVTE_OPTION, &kValueOwnerLists07[14], "supplied-pdl"},
    {9661, AVTE_OPTION, &kValueOwnerLists07[14], "public"},
    {9662, AVTE_OPTION, &kValueOwnerLists07[14], "private"},
    {10015, AVTE_OPTION, &kValueOwnerLists07[15], "idle"},
    {10016, AVTE_OPTION, &kValueOwnerLists07[15], "processing"},
    {10017, AVTE_OPTION, &kValueOwnerLists07[15], "stopped"},
    {10025, AVTE_OPTION, &kValueOwnerLists07[16], "other"},
    {10026, AVTE_OPTION, &kValueOwnerLists07[16], "none"},
    {10027, AVTE_OPTION, &kValueOwnerLists07[16], "connecting-to-device"},
    {10028, AVTE_OPTION, &kValueOwnerLists07[16], "cover-open"},
    {10029, AVTE_OPTION, &kValueOwnerLists07[16], "deactivated"},
    {10030, AVTE_OPTION, &kValueOwnerLists07[16], "developer-empty"},
    {10031, AVTE_OPTION, &kValueOwnerLists07[16], "developer-low"},
    {10032, AVTE_OPTION, &kValueOwnerLists07[16], "door-open"},
    {10033, AVTE_OPTION, &kValueOwnerLists07[16], "fuser-over-temp"},
    {10034, AVTE_OPTION, &kValueOwnerLists07[16], "fuser-under-temp"},
    {10035, AVTE_OPTION, &kValueOwnerLists07[16], "hold-new-jobs"},
    {10036, AVTE_OPTION, &kValueOwnerLists07[16], "input-tray-missing"},
    {10037, AVTE_OPTION, &kValueOwnerLists07[16], "interlock-open"},
    {10038, AVTE_OPTION, &kValueOwnerLists07[16], "interpreter-resource-unavailable"},
    {10039, AVTE_OPTION, &kValueOwnerLists07[16], "marker-supply-empty"},
    {10040, AVTE_OPTION, &kValueOwnerLists07[16], "marker-supply-low"},
    {10041, AVTE_OPTION, &kValueOwnerLists07[16], "marker-waste-almost-full"},
    {10042, AVTE_OPTION, &kValueOwnerLists07[16], "marker-waste-full"},
    {10043, AVTE_OPTION, &kValueOwnerLists07[16], "media-empty"},
    {10044, AVTE_OPTION, &kValueOwnerLists07[16], "media-jam"},
    {10045, AVTE_OPTION, &kValueOwnerLists07[16], "media-low"},
    {10046, AVTE_OPTION, &kValueOwnerLists07[16], "media-needed"},
    {10047, AVTE_OPTION, &kValueOwnerLists07[16], "moving-to-paused"},
    {10048, AVTE_OPTION, &kValueOwnerLists07[16], "opc-life-over"},
    {10049, AVTE_OPTION, &kValueOwnerLists07[16], "opc-near-eol"},
    {10050, AVTE_OPTION, &kValueOwnerLists07[16], "output-area-almost-full"},
    {10051, AVTE_OPTION, &kValueOwnerLists07[16], "output-area-full"},
};

void ValDictionary::AddEntries07()
{
    AddRows(kValueRows07);
}
