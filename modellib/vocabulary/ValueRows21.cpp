// Rows of the value table added by ValDictionary::AddEntries21, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-margins" (311), "kdrv-booklet-margins" (813)
const FeatureEnum kOwners0[2] = {311, 813};
// "kdrv-saved-settings" (220), "kdrv-shared-saved-settings" (565)
const FeatureEnum kOwners1[2] = {220, 565};
// "kdrv-dev-job-accounting-fdi-option-selection" (593)
// "installable-job-accounting-fdi-option-actual" (939)
const FeatureEnum kOwners2[2] = {593, 939};
// "kdrv-delay-print-am-pm" (41), "kdrv-lanfax-delay-am-pm" (344)
const FeatureEnum kOwners3[2] = {41, 344};
// "color-destination-profile-front" (133), "color-destination-profile-back" (134)
const FeatureEnum kOwners4[2] = {133, 134};
// "kdrv-dev-sync-app-and-driver-black-and-white" (971)
// "kdrv-sync-app-and-driver-black-and-white" (972)
const FeatureEnum kOwners5[2] = {971, 972};
// "kdrv-ui-finshing-2-hole-punch" (320), "kdrv-ui-finshing-3-hole-punch" (321)
// "kdrv-ui-finshing-4-hole-punch" (322)
const FeatureEnum kOwners6[3] = {320, 321, 322};
// "kdrv-ms-ps-mirrored-image" (27), "kdrv-xps-mirrored-image" (1021)
const FeatureEnum kOwners7[2] = {27, 1021};
// "kdrv-ui-finshing-fold" (323), "kdrv-ui-finshing-z-fold" (324)
const FeatureEnum kOwners8[2] = {323, 324};
// "kdrv-ms-color-mode" (9), "color-effects-type" (115), "force-color-pdl" (600)
const FeatureEnum kOwners9[3] = {9, 115, 600};
// "kdrv-ui-save-name" (467), "kdrv-ui-form-save-name" (541)
const FeatureEnum kOwners10[2] = {467, 541};
// "job-originating-user-password-encryption" (1020), "job-password-encryption" (639)
// "save-password-encryption" (641), "job-accounting-user-passcode-encryption" (848)
// "job-billing-passcode-encryption" (849), "kdrv-job-accounting-user-id-passcode-encryption" (843)
// "kdrv-job-billing-id-passcode-encryption" (844)
const FeatureEnum kOwners11[7] = {1020, 639, 641, 848, 849, 843, 844};
// "kdrv-active-named-paper-list" (575), "kdrv-named-paper-list-origin" (579)
// "kdrv-named-paper-list-preference" (591)
const FeatureEnum kOwners12[3] = {575, 579, 591};
// "undefined-source-rgb-images" (123), "undefined-source-rgb-text" (125)
// "undefined-source-rgb-graphics" (124), "undefined-source-cmyk-text" (131)
// "undefined-source-cmyk-graphics" (130), "undefined-source-cmyk-images" (129)
// "kdrv-default-undefined-source-cmyk-text" (693)
// "kdrv-default-undefined-source-cmyk-images" (694), "undefined-spot-color-images" (293)
// "undefined-spot-color-graphics" (294), "undefined-spot-color-text" (295)
// "undefined-source-gray-text" (128), "undefined-source-gray-graphics" (127)
// "undefined-source-gray-images" (126), "color-adjustment-set" (673)
// "kdrv-color-output-correction" (143), "rendering-intent-images" (135)
// "rendering-intent-text" (136), "rendering-intent-graphics" (137)
const FeatureEnum kOwners13[19] = {123, 125, 124, 131, 130, 129, 693, 694, 293, 294, 295, 128, 127, 126, 673, 143, 135, 136, 137};

} // namespace

const ValueOwnerList kValueOwnerLists21[14] = {
    {kOwners0, 2},
    {kOwners1, 2},
    {kOwners2, 2},
    {kOwners3, 2},
    {kOwners4, 2},
    {kOwners5, 2},
    {kOwners6, 3},
    {kOwners7, 2},
    {kOwners8, 2},
    {kOwners9, 3},
    {kOwners10, 2},
    {kOwners11, 7},
    {kOwners12, 3},
    {kOwners13, 19},
};

const ValueTableRow kValueRows21[120] = {
    // owner list 0
    {8010, AVTE_OPTION, &kValueOwnerLists21[0], "kdrv-margins-standard"},
    {8011, AVTE_OPTION, &kValueOwnerLists21[0], "kdrv-margins-none"},
    {8012, AVTE_OPTION, &kValueOwnerLists21[0], "kdrv-margins-kvr-ps-consistent-pagination"},
    // owner list 1
    {7280, AVTE_OPTION, &kValueOwnerLists21[1], "drv-saved-settings-default-settings"},
    {7281, AVTE_OPTION, &kValueOwnerLists21[1], "drv-saved-settings-admin-settings"},
    {7282, AVTE_OPTION, &kValueOwnerLists21[1], "drv-saved-settings-user-settings"},
    {7283, AVTE_OPTION, &kValueOwnerLists21[1], "drv-saved-settings-app-settings"},
    // owner list 2
    {7642, AVTE_OPTION, &kValueOwnerLists21[2], "not-installed"},
    {7643, AVTE_OPTION, &kValueOwnerLists21[2], "installed"},
    // owner list 3
    {8000, AVTE_OPTION, &kValueOwnerLists21[3], "AM"},
    {8001, AVTE_OPTION, &kValueOwnerLists21[3], "PM"},
    // owner list 4
    {6160, AVTE_OPTION, &kValueOwnerLists21[4], "system-specified"},
    // owner list 5
    {10300, AVTE_OPTION, &kValueOwnerLists21[5], "sync-bw-off"},
    {10301, AVTE_OPTION, &kValueOwnerLists21[5], "sync-bw-on"},
    // owner list 6
    {8035, AVTE_OPTION, &kValueOwnerLists21[6], "kdrv-93"},
    {8036, AVTE_OPTION, &kValueOwnerLists21[6], "kdrv-94"},
    {8037, AVTE_OPTION, &kValueOwnerLists21[6], "kdrv-96"},
    {8038, AVTE_OPTION, &kValueOwnerLists21[6], "kdrv-95"},
    // owner list 7
    {5190, AVTE_OPTION, &kValueOwnerLists21[7], "ms-off"},
    {5191, AVTE_OPTION, &kValueOwnerLists21[7], "ms-on"},
    // owner list 8
    {8040, AVTE_OPTION, &kValueOwnerLists21[8], "1000"},
    {8041, AVTE_OPTION, &kValueOwnerLists21[8], "1001"},
    {8042, AVTE_OPTION, &kValueOwnerLists21[8], "1003"},
    {8043, AVTE_OPTION, &kValueOwnerLists21[8], "1004"},
    {8044, AVTE_OPTION, &kValueOwnerLists21[8], "1005"},
    {8045, AVTE_OPTION, &kValueOwnerLists21[8], "1012"},
    {8046, AVTE_OPTION, &kValueOwnerLists21[8], "kdrv-1008"},
    {8047, AVTE_OPTION, &kValueOwnerLists21[8], "kdrv-1011"},
    {8048, AVTE_OPTION, &kValueOwnerLists21[8], "kdrv-z-fold-on"},
    {8058, AVTE_OPTION, &kValueOwnerLists21[8], "kdrv-bifold-multi-staple"},
    {8068, AVTE_OPTION, &kValueOwnerLists21[8], "kdrv-113"},
    // owner list 9
    {5970, AVTE_OPTION, &kValueOwnerLists21[9], "color"},
    {5971, AVTE_OPTION, &kValueOwnerLists21[9], "monochrome-grayscale"},
    {5972, AVTE_OPTION, &kValueOwnerLists21[9], "monochrome-custom"},
    // owner list 10
    {8420, AVTE_OPTION, &kValueOwnerLists21[10], "use-document-name"},
    // owner list 11
    {8790, AVTE_OPTION, &kValueOwnerLists21[11], "none"},
    {8791, AVTE_OPTION, &kValueOwnerLists21[11], "md2"},
    {8792, AVTE_OPTION, &kValueOwnerLists21[11], "md4"},
    {8793, AVTE_OPTION, &kValueOwnerLists21[11], "md5"},
    {8794, AVTE_OPTION, &kValueOwnerLists21[11], "sha"},
    {8795, AVTE_OPTION, &kValueOwnerLists21[11], "kovra-simple-1"},
    // owner list 12
    {8710, AVTE_OPTION, &kValueOwnerLists21[12], "named-paper-printer"},
    {8711, AVTE_OPTION, &kValueOwnerLists21[12], "named-paper-user"},
    // owner list 13
    {6010, AVTE_OPTION, &kValueOwnerLists21[13], "kcc-mode-rgb"},
    {6011, AVTE_OPTION, &kValueOwnerLists21[13], "kcc-mode-rgb-gamma1"},
    {6012, AVTE_OPTION, &kValueOwnerLists21[13], "srgb"},
    {6013, AVTE_OPTION, &kValueOwnerLists21[13], "smpte-240m"},
    {6014, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-apple-rgb"},
    {6015, AVTE_OPTION, &kValueOwnerLists21[13], "vivid-rgb"},
    {6016, AVTE_OPTION, &kValueOwnerLists21[13], "lcd-rgb"},
    {6017, AVTE_OPTION, &kValueOwnerLists21[13], "none"},
    {6018, AVTE_OPTION, &kValueOwnerLists21[13], "monochrome-grayscale"},
    {6019, AVTE_OPTION, &kValueOwnerLists21[13], "automatic"},
    {6020, AVTE_OPTION, &kValueOwnerLists21[13], "Adobe RGB"},
    {6021, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-1"},
    {6022, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-2"},
    {6023, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-3"},
    {6024, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-4"},
    {6025, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-5"},
    {6026, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-6"},
    {6027, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-7"},
    {6028, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-8"},
    {6029, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-9"},
    {6030, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-10"},
    {6031, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-11"},
    {6032, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-12"},
    {6033, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-13"},
    {6034, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-14"},
    {6035, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-15"},
    {6036, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-16"},
    {6037, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-17"},
    {6038, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-18"},
    {6039, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-19"},
    {6040, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-vcd-20"},
    {6041, AVTE_OPTION, &kValueOwnerLists21[13], "vivid-color"},
    {6042, AVTE_OPTION, &kValueOwnerLists21[13], "simulate-lcd-display"},
    {6043, AVTE_OPTION, &kValueOwnerLists21[13], "simulate-srgb-display"},
    {6044, AVTE_OPTION, &kValueOwnerLists21[13], "srgb-scientific"},
    {6045, AVTE_OPTION, &kValueOwnerLists21[13], "lcd-display"},
    {6046, AVTE_OPTION, &kValueOwnerLists21[13], "srgb-display"},
    {6060, AVTE_OPTION, &kValueOwnerLists21[13], "native-cmyk"},
    {6061, AVTE_OPTION, &kValueOwnerLists21[13], "swop"},
    {6062, AVTE_OPTION, &kValueOwnerLists21[13], "Swop Plus CMYK"},
    {6063, AVTE_OPTION, &kValueOwnerLists21[13], "commercial"},
    {6064, AVTE_OPTION, &kValueOwnerLists21[13], "FOGRA Gloss Coated CMYK"},
    {6065, AVTE_OPTION, &kValueOwnerLists21[13], "FOGRA Matte Coated CMYK"},
    {6066, AVTE_OPTION, &kValueOwnerLists21[13], "FOGRA Uncoated CMYK"},
    {6067, AVTE_OPTION, &kValueOwnerLists21[13], "FOGRA Web Offset CMYK"},
    {6068, AVTE_OPTION, &kValueOwnerLists21[13], "FOGRA Plus CMYK"},
    {6069, AVTE_OPTION, &kValueOwnerLists21[13], "Japan Color 2001 Plus CMYK"},
    {6070, AVTE_OPTION, &kValueOwnerLists21[13], "Japan Color 2001 (Type1:Art) CMYK"},
    {6071, AVTE_OPTION, &kValueOwnerLists21[13], "Japan Color 2001 (Type2:Matte) CMYK"},
    {6072, AVTE_OPTION, &kValueOwnerLists21[13], "Japan Color 2001 (Type3:Coated) CMYK"},
    {6073, AVTE_OPTION, &kValueOwnerLists21[13], "Japan Color 2001 (Type4:Uncoated) CMYK"},
    {6074, AVTE_OPTION, &kValueOwnerLists21[13], "snap"},
    {6075, AVTE_OPTION, &kValueOwnerLists21[13], "euroscale"},
    {6076, AVTE_OPTION, &kValueOwnerLists21[13], "japan-color"},
    {6077, AVTE_OPTION, &kValueOwnerLists21[13], "iso-coated"},
    {6078, AVTE_OPTION, &kValueOwnerLists21[13], "iso-uncoated"},
    {6079, AVTE_OPTION, &kValueOwnerLists21[13], "commercial-expanded"},
    {6080, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-press-match"},
    {6081, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-use-printer-control-panel-setting"},
    {6085, AVTE_OPTION, &kValueOwnerLists21[13], "monochrome-grayscale-graphics"},
    {6086, AVTE_OPTION, &kValueOwnerLists21[13], "monochrome-grayscale-images"},
    {6087, AVTE_OPTION, &kValueOwnerLists21[13], "kdrv-custom-color-correction"},
    {6088, AVTE_OPTION, &kValueOwnerLists21[13], "SWOP Coated CMYK"},
    {6089, AVTE_OPTION, &kValueOwnerLists21[13], "Commercial CMYK"},
    {6200, AVTE_OPTION, &kValueOwnerLists21[13], "saturation"},
    {6201, AVTE_OPTION, &kValueOwnerLists21[13], "relative-colorimetric"},
    {6202, AVTE_OPTION, &kValueOwnerLists21[13], "absolute-colorimetric"},
    {6203, AVTE_OPTION, &kValueOwnerLists21[13], "perceptual"},
    {6204, AVTE_OPTION, &kValueOwnerLists21[13], "pure-text"},
    {6047, AVTE_OPTION, &kValueOwnerLists21[13], "Apple RGB"},
    {6048, AVTE_OPTION, &kValueOwnerLists21[13], "Color Match RGB"},
    {6090, AVTE_OPTION, &kValueOwnerLists21[13], "US Sheet Fed Coated CMYK"},
    {6091, AVTE_OPTION, &kValueOwnerLists21[13], "Euroscale Coated CMYK"},
    {6092, AVTE_OPTION, &kValueOwnerLists21[13], "GRACoL 2006 Coated1v2 CMYK"},
    {6093, AVTE_OPTION, &kValueOwnerLists21[13], "ISO Coated v2 (ECI)"},
    {6094, AVTE_OPTION, &kValueOwnerLists21[13], "ISO Uncoated"},
    {6095, AVTE_OPTION, &kValueOwnerLists21[13], "Direct CMYK"},
};

void ValDictionary::AddEntries21()
{
    AddRows(kValueRows21);
}
