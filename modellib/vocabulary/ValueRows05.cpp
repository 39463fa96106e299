// Rows of the value table added by ValDictionary::AddEntries05, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "installable-output-delivery-unit-actual" (263)
const FeatureEnum kOwners0[1] = {263};
// "installable-perfect-binder-actual" (1001)
const FeatureEnum kOwners1[1] = {1001};
// "installable-tuvrel-module-actual" (269)
const FeatureEnum kOwners2[1] = {269};
// "installable-print-engine-actual" (492)
const FeatureEnum kOwners3[1] = {492};
// "installable-product-family-actual" (1022)
const FeatureEnum kOwners4[1] = {1022};
// "installable-productivity-pack-actual" (494)
const FeatureEnum kOwners5[1] = {494};
// "installable-ram-disk-actual" (1016)
const FeatureEnum kOwners6[1] = {1016};
// "installable-secure-digital-card-actual" (1017)
const FeatureEnum kOwners7[1] = {1017};
// "installable-square-fold-trimmer-actual" (757)
const FeatureEnum kOwners8[1] = {757};
// "installable-tri-fold-actual" (651)
const FeatureEnum kOwners9[1] = {651};
// "interleaved-sheets-type" (708)
const FeatureEnum kOwners10[1] = {708};
// "job-accounting-required" (1006)
const FeatureEnum kOwners11[1] = {1006};
// "job-hold-until" (153)
const FeatureEnum kOwners12[1] = {153};
// "job-offset" (147)
const FeatureEnum kOwners13[1] = {147};
// "job-sheets" (706)
const FeatureEnum kOwners14[1] = {706};
// "job-state" (279)
const FeatureEnum kOwners15[1] = {279};
// "job-state-reasons" (868)
const FeatureEnum kOwners16[1] = {868};

} // namespace

const ValueOwnerList kValueOwnerLists05[17] = {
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

const ValueTableRow kValueRows05[91] = {
    {10609, AVTE_OPTION, &kValueOwnerLists05[0], "hcs-hcs-standard-finisher-ftm"},
    {7952, AVTE_OPTION, &kValueOwnerLists05[0], "psk"},
    {7953, AVTE_OPTION, &kValueOwnerLists05[0], "psk-psk"},
    {7954, AVTE_OPTION, &kValueOwnerLists05[0], "psk-psk-psk"},
    {7955, AVTE_OPTION, &kValueOwnerLists05[0], "psk-psk-psk-psk"},
    {7956, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-psk"},
    {7957, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-psk-psk"},
    {7958, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-psk-psk-psk"},
    {7959, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-psk-psk-psk-psk"},
    {7960, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-bfm-psk"},
    {7961, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-bfm-psk-psk"},
    {7962, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-bfm-psk-psk-psk"},
    {7963, AVTE_OPTION, &kValueOwnerLists05[0], "bfm-bfm-psk-psk-psk-psk"},
    {11015, AVTE_OPTION, &kValueOwnerLists05[0], "hcs-advanced-finisher"},
    {11016, AVTE_OPTION, &kValueOwnerLists05[0], "hcs-professional-finisher"},
    {10323, AVTE_OPTION, &kValueOwnerLists05[1], "not-installed"},
    {10324, AVTE_OPTION, &kValueOwnerLists05[1], "installed"},
    {7844, AVTE_OPTION, &kValueOwnerLists05[2], "dn"},
    {7845, AVTE_OPTION, &kValueOwnerLists05[2], "gx"},
    {7846, AVTE_OPTION, &kValueOwnerLists05[2], "dx"},
    {7847, AVTE_OPTION, &kValueOwnerLists05[2], "b"},
    {7848, AVTE_OPTION, &kValueOwnerLists05[2], "n"},
    {7849, AVTE_OPTION, &kValueOwnerLists05[2], "dt"},
    {7882, AVTE_OPTION, &kValueOwnerLists05[2], "s"},
    {7883, AVTE_OPTION, &kValueOwnerLists05[2], "x"},
    {7884, AVTE_OPTION, &kValueOwnerLists05[2], "xf"},
    {8720, AVTE_OPTION, &kValueOwnerLists05[2], "dp"},
    {8721, AVTE_OPTION, &kValueOwnerLists05[2], "dxf"},
    {10340, AVTE_OPTION, &kValueOwnerLists05[2], "T274 Series"},
    {8660, AVTE_OPTION, &kValueOwnerLists05[3], "dual"},
    {8661, AVTE_OPTION, &kValueOwnerLists05[3], "single"},
    {10648, AVTE_OPTION, &kValueOwnerLists05[4], "pendrovane-mfp"},
    {10649, AVTE_OPTION, &kValueOwnerLists05[4], "tuvrel"},
    {8680, AVTE_OPTION, &kValueOwnerLists05[5], "not-installed"},
    {8681, AVTE_OPTION, &kValueOwnerLists05[5], "installed"},
    {10631, AVTE_OPTION, &kValueOwnerLists05[6], "not-installed"},
    {10632, AVTE_OPTION, &kValueOwnerLists05[6], "installed"},
    {10635, AVTE_OPTION, &kValueOwnerLists05[7], "not-installed"},
    {10636, AVTE_OPTION, &kValueOwnerLists05[7], "installed"},
    {9705, AVTE_OPTION, &kValueOwnerLists05[8], "installed"},
    {9706, AVTE_OPTION, &kValueOwnerLists05[8], "not-installed"},
    {9415, AVTE_OPTION, &kValueOwnerLists05[9], "installed"},
    {9416, AVTE_OPTION, &kValueOwnerLists05[9], "not-installed"},
    {9595, AVTE_OPTION, &kValueOwnerLists05[10], "none"},
    {9596, AVTE_OPTION, &kValueOwnerLists05[10], "blank-after"},
    {9597, AVTE_OPTION, &kValueOwnerLists05[10], "blank-before"},
    {9598, AVTE_OPTION, &kValueOwnerLists05[10], "duplicate-after"},
    {9599, AVTE_OPTION, &kValueOwnerLists05[10], "duplicate-before"},
    {10327, AVTE_OPTION, &kValueOwnerLists05[11], "none"},
    {10328, AVTE_OPTION, &kValueOwnerLists05[11], "all-jobs"},
    {10329, AVTE_OPTION, &kValueOwnerLists05[11], "color-jobs"},
    {10330, AVTE_OPTION, &kValueOwnerLists05[11], "fax-jobs"},
    {7090, AVTE_OPTION, &kValueOwnerLists05[12], "indefinite"},
    {7091, AVTE_OPTION, &kValueOwnerLists05[12], "no-hold"},
    {7092, AVTE_OPTION, &kValueOwnerLists05[12], "personal-release"},
    {6360, AVTE_OPTION, &kValueOwnerLists05[13], "none"},
    {6361, AVTE_OPTION, &kValueOwnerLists05[13], "offset-job"},
    {6362, AVTE_OPTION, &kValueOwnerLists05[13], "offset-set"},
    {6363, AVTE_OPTION, &kValueOwnerLists05[13], "offset-subset"},
    {9585, AVTE_OPTION, &kValueOwnerLists05[14], "none"},
    {9586, AVTE_OPTION, &kValueOwnerLists05[14], "standard"},
    {9587, AVTE_OPTION, &kValueOwnerLists05[14], "job-start-sheet"},
    {9588, AVTE_OPTION, &kValueOwnerLists05[14], "job-end-sheet"},
    {9589, AVTE_OPTION, &kValueOwnerLists05[14], "job-both-sheets"},
    {9590, AVTE_OPTION, &kValueOwnerLists05[14], "first-print-stream-page"},
    {8354, AVTE_OPTION, &kValueOwnerLists05[15], "4"},
    {8355, AVTE_OPTION, &kValueOwnerLists05[15], "5"},
    {8356, AVTE_OPTION, &kValueOwnerLists05[15], "6"},
    {8357, AVTE_OPTION, &kValueOwnerLists05[15], "7"},
    {8358, AVTE_OPTION, &kValueOwnerLists05[15], "8"},
    {8359, AVTE_OPTION, &kValueOwnerLists05[15], "9"},
    {10100, AVTE_OPTION, &kValueOwnerLists05[15], "3"},
    {8343, AVTE_OPTION, &kValueOwnerLists05[16], "printer-stopped"},
    {8344, AVTE_OPTION, &kValueOwnerLists05[16], "job-canceled-at-device"},
    {8347, AVTE_OPTION, &kValueOwnerLists05[16], "aborted-by-system-with-restrictions"},
    {8348, AVTE_OPTION, &kValueOwnerLists05[16], "job-completed-with-restrictions"},
    {8349, AVTE_OPTION, &kValueOwnerLists05[16], "job-restartable"},
    {8351, AVTE_OPTION, &kValueOwnerLists05[16], "job-incoming"},
    {8352, AVTE_OPTION, &kValueOwnerLists05[16], "context-based-restrictions-violated"},
    {8353, AVTE_OPTION, &kValueOwnerLists05[16], "job-canceled-by-operator"},
    {10192, AVTE_OPTION, &kValueOwnerLists05[16], "job-interpreting"},
    {10193, AVTE_OPTION, &kValueOwnerLists05[16], "job-queued-for-marker"},
    {10194, AVTE_OPTION, &kValueOwnerLists05[16], "job-printing"},
    {10195, AVTE_OPTION, &kValueOwnerLists05[16], "job-suspended"},
    {10196, AVTE_OPTION, &kValueOwnerLists05[16], "job-suspended-by-user"},
    {10197, AVTE_OPTION, &kValueOwnerLists05[16], "job-completed-successfully"},
    {10198, AVTE_OPTION, &kValueOwnerLists05[16], "proof-print-wait"},
    {10199, AVTE_OPTION, &kValueOwnerLists05[16], "job-password-wait"},
    {10200, AVTE_OPTION, &kValueOwnerLists05[16], "resources-are-not-ready"},
    {10201, AVTE_OPTION, &kValueOwnerLists05[16], "job-suspended-by-system"},
    {10202, AVTE_OPTION, &kValueOwnerLists05[16], "job-hold-until-specified"},
};

void ValDictionary::AddEntries05()
{
    AddRows(kValueRows05);
}
