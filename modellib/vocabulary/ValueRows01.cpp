// Rows of the value table added by ValDictionary::AddEntries01, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// (any feature)
const FeatureEnum kOwners0[1] = {1};
// "adjust-bw-darkness-mode" (151)
const FeatureEnum kOwners1[1] = {151};
// "alert-functional-area" (886)
const FeatureEnum kOwners2[1] = {886};
// "alert-severity-level" (883)
const FeatureEnum kOwners3[1] = {883};
// "anti-aliasing" (87)
const FeatureEnum kOwners4[1] = {87};
// "black-enhancement-level" (699)
const FeatureEnum kOwners5[1] = {699};
// "black-overprint" (116)
const FeatureEnum kOwners6[1] = {116};
// "booklet-fold-type" (770)
const FeatureEnum kOwners7[1] = {770};
// "booklet-square-fold-type" (758)
const FeatureEnum kOwners8[1] = {758};
// "booklet-staple-type" (771)
const FeatureEnum kOwners9[1] = {771};
// "color-emulation" (132)
const FeatureEnum kOwners10[1] = {132};
// "colorant" (889)
const FeatureEnum kOwners11[1] = {889};
// "colorant-status" (890)
const FeatureEnum kOwners12[1] = {890};
// "colorant-type" (892)
const FeatureEnum kOwners13[1] = {892};
// "confirmation-sheet" (337)
const FeatureEnum kOwners14[1] = {337};
// "cover-type" (186)
const FeatureEnum kOwners15[1] = {186};
// "creator-name-attributes" (623)
const FeatureEnum kOwners16[1] = {623};
// "custom-object-type" (725)
const FeatureEnum kOwners17[1] = {725};
// "custom-source-space" (727)
const FeatureEnum kOwners18[1] = {727};
// "custom-spot-emulation" (726)
const FeatureEnum kOwners19[1] = {726};
// "days-of-week" (615)
const FeatureEnum kOwners20[1] = {615};

} // namespace

const ValueOwnerList kValueOwnerLists01[21] = {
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
};

const ValueTableRow kValueRows01[92] = {
    {5001, AVTE_OPTION, &kValueOwnerLists01[0], "unspecified"},
    {7070, AVTE_OPTION, &kValueOwnerLists01[1], "normal"},
    {7071, AVTE_OPTION, &kValueOwnerLists01[1], "mernavik764-adjustable"},
    {9950, AVTE_OPTION, &kValueOwnerLists01[2], "print"},
    {9951, AVTE_OPTION, &kValueOwnerLists01[2], "scan"},
    {9952, AVTE_OPTION, &kValueOwnerLists01[2], "fax"},
    {9953, AVTE_OPTION, &kValueOwnerLists01[2], "finish"},
    {9954, AVTE_OPTION, &kValueOwnerLists01[2], "system"},
    {9940, AVTE_OPTION, &kValueOwnerLists01[3], "critical"},
    {9941, AVTE_OPTION, &kValueOwnerLists01[3], "warning"},
    {9942, AVTE_OPTION, &kValueOwnerLists01[3], "info"},
    {5590, AVTE_OPTION, &kValueOwnerLists01[4], "standard"},
    {5591, AVTE_OPTION, &kValueOwnerLists01[4], "none"},
    {5592, AVTE_OPTION, &kValueOwnerLists01[4], "high-res-black"},
    {9545, AVTE_OPTION, &kValueOwnerLists01[5], "standard"},
    {9546, AVTE_OPTION, &kValueOwnerLists01[5], "none"},
    {5990, AVTE_OPTION, &kValueOwnerLists01[6], "black-overprint-on"},
    {5991, AVTE_OPTION, &kValueOwnerLists01[6], "black-overprint-off"},
    {9750, AVTE_OPTION, &kValueOwnerLists01[7], "short-edge-n-sheet-convex"},
    {9751, AVTE_OPTION, &kValueOwnerLists01[7], "short-edge-single-sheet-convex"},
    {9752, AVTE_OPTION, &kValueOwnerLists01[7], "short-edge-single-sheet-concave"},
    {9710, AVTE_OPTION, &kValueOwnerLists01[8], "high-2"},
    {9711, AVTE_OPTION, &kValueOwnerLists01[8], "high-1"},
    {9712, AVTE_OPTION, &kValueOwnerLists01[8], "normal"},
    {9713, AVTE_OPTION, &kValueOwnerLists01[8], "low-1"},
    {9714, AVTE_OPTION, &kValueOwnerLists01[8], "low-2"},
    {9755, AVTE_OPTION, &kValueOwnerLists01[9], "none"},
    {9756, AVTE_OPTION, &kValueOwnerLists01[9], "standard"},
    {6110, AVTE_OPTION, &kValueOwnerLists01[10], "none"},
    {6111, AVTE_OPTION, &kValueOwnerLists01[10], "swop"},
    {6112, AVTE_OPTION, &kValueOwnerLists01[10], "euroscale"},
    {6113, AVTE_OPTION, &kValueOwnerLists01[10], "japan-color"},
    {6114, AVTE_OPTION, &kValueOwnerLists01[10], "enhanced-swop"},
    {6115, AVTE_OPTION, &kValueOwnerLists01[10], "euroscale-matte"},
    {6116, AVTE_OPTION, &kValueOwnerLists01[10], "euroscale-uncoated"},
    {9960, AVTE_OPTION, &kValueOwnerLists01[11], "black"},
    {9961, AVTE_OPTION, &kValueOwnerLists01[11], "black1"},
    {9962, AVTE_OPTION, &kValueOwnerLists01[11], "black2"},
    {9963, AVTE_OPTION, &kValueOwnerLists01[11], "blue"},
    {9964, AVTE_OPTION, &kValueOwnerLists01[11], "brown"},
    {9965, AVTE_OPTION, &kValueOwnerLists01[11], "cardinal"},
    {9966, AVTE_OPTION, &kValueOwnerLists01[11], "cyan"},
    {9967, AVTE_OPTION, &kValueOwnerLists01[11], "green"},
    {9968, AVTE_OPTION, &kValueOwnerLists01[11], "magenta"},
    {9969, AVTE_OPTION, &kValueOwnerLists01[11], "none"},
    {9970, AVTE_OPTION, &kValueOwnerLists01[11], "other"},
    {9971, AVTE_OPTION, &kValueOwnerLists01[11], "red"},
    {9972, AVTE_OPTION, &kValueOwnerLists01[11], "royal"},
    {9973, AVTE_OPTION, &kValueOwnerLists01[11], "ruby"},
    {9974, AVTE_OPTION, &kValueOwnerLists01[11], "violet"},
    {9975, AVTE_OPTION, &kValueOwnerLists01[11], "yellow"},
    {9976, AVTE_OPTION, &kValueOwnerLists01[11], "use-ready"},
    {9990, AVTE_OPTION, &kValueOwnerLists01[12], "ready"},
    {9991, AVTE_OPTION, &kValueOwnerLists01[12], "not-in-position"},
    {9992, AVTE_OPTION, &kValueOwnerLists01[12], "empty"},
    {9993, AVTE_OPTION, &kValueOwnerLists01[12], "near-empty"},
    {9994, AVTE_OPTION, &kValueOwnerLists01[12], "mismatch"},
    {9995, AVTE_OPTION, &kValueOwnerLists01[12], "oader-jam"},
    {9996, AVTE_OPTION, &kValueOwnerLists01[12], "comm-fail"},
    {9997, AVTE_OPTION, &kValueOwnerLists01[12], "3rd-party-cru-presented"},
    {10005, AVTE_OPTION, &kValueOwnerLists01[13], "toner"},
    {10006, AVTE_OPTION, &kValueOwnerLists01[13], "solid-ink"},
    {10007, AVTE_OPTION, &kValueOwnerLists01[13], "ink"},
    {10008, AVTE_OPTION, &kValueOwnerLists01[13], "velmorant"},
    {8220, AVTE_OPTION, &kValueOwnerLists01[14], "never"},
    {8221, AVTE_OPTION, &kValueOwnerLists01[14], "after-all-recipients"},
    {8222, AVTE_OPTION, &kValueOwnerLists01[14], "only-on-all-error"},
    {5950, AVTE_OPTION, &kValueOwnerLists01[15], "print-none"},
    {5951, AVTE_OPTION, &kValueOwnerLists01[15], "print-front"},
    {5952, AVTE_OPTION, &kValueOwnerLists01[15], "print-back"},
    {5953, AVTE_OPTION, &kValueOwnerLists01[15], "print-both"},
    {8825, AVTE_OPTION, &kValueOwnerLists01[16], "windows-ps-driver"},
    {8826, AVTE_OPTION, &kValueOwnerLists01[16], "windows-pcl5e-driver"},
    {8827, AVTE_OPTION, &kValueOwnerLists01[16], "windows-pcl5c-driver"},
    {8828, AVTE_OPTION, &kValueOwnerLists01[16], "windows-pcl6-driver"},
    {8829, AVTE_OPTION, &kValueOwnerLists01[16], "windows-raster-driver"},
    {8830, AVTE_OPTION, &kValueOwnerLists01[16], "windows-xps-driver"},
    {9635, AVTE_OPTION, &kValueOwnerLists01[17], "images"},
    {9636, AVTE_OPTION, &kValueOwnerLists01[17], "text-and-graphics"},
    {9645, AVTE_OPTION, &kValueOwnerLists01[18], "rgb"},
    {9646, AVTE_OPTION, &kValueOwnerLists01[18], "cmyk"},
    {9647, AVTE_OPTION, &kValueOwnerLists01[18], "cie"},
    {9648, AVTE_OPTION, &kValueOwnerLists01[18], "monochrome"},
    {9640, AVTE_OPTION, &kValueOwnerLists01[19], "no"},
    {9641, AVTE_OPTION, &kValueOwnerLists01[19], "yes"},
    {8775, AVTE_OPTION, &kValueOwnerLists01[20], "sunday"},
    {8776, AVTE_OPTION, &kValueOwnerLists01[20], "monday"},
    {8777, AVTE_OPTION, &kValueOwnerLists01[20], "tuesday"},
    {8778, AVTE_OPTION, &kValueOwnerLists01[20], "wednesday"},
    {8779, AVTE_OPTION, &kValueOwnerLists01[20], "thursday"},
    {8780, AVTE_OPTION, &kValueOwnerLists01[20], "friday"},
    {8781, AVTE_OPTION, &kValueOwnerLists01[20], "saturday"},
};

void ValDictionary::AddEntries01()
{
    AddRows(kValueRows01);
}
