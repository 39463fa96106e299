// Rows of the value table added by ValDictionary::AddEntries16, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-ui-finshing-1-staple" (317)
const FeatureEnum kOwners0[1] = {317};
// "kdrv-ui-finshing-2-staples" (319)
const FeatureEnum kOwners1[1] = {319};
// "kdrv-ui-finshing-4-staples" (955)
const FeatureEnum kOwners2[1] = {955};
// "kdrv-ui-finshing-bind" (326)
const FeatureEnum kOwners3[1] = {326};
// "kdrv-ui-finshing-booklet" (410)
const FeatureEnum kOwners4[1] = {410};
// "kdrv-ui-finshing-branch" (414)
const FeatureEnum kOwners5[1] = {414};
// "kdrv-ui-finshing-center-staple" (318)
const FeatureEnum kOwners6[1] = {318};
// "kdrv-ui-finshing-hole-punch" (315)
const FeatureEnum kOwners7[1] = {315};
// "kdrv-ui-finshing-multi-punch" (328)
const FeatureEnum kOwners8[1] = {328};
// "kdrv-ui-finshing-multi-staple" (327)
const FeatureEnum kOwners9[1] = {327};
// "kdrv-ui-finshing-multi-z-fold" (802)
const FeatureEnum kOwners10[1] = {802};
// "kdrv-ui-finshing-simple" (1013)
const FeatureEnum kOwners11[1] = {1013};
// "kdrv-ui-finshing-simple-staple" (314)
const FeatureEnum kOwners12[1] = {314};
// "kdrv-ui-installable-fax-passcode" (1048)
const FeatureEnum kOwners13[1] = {1048};
// "kdrv-ui-offset" (459)
const FeatureEnum kOwners14[1] = {459};
// "kdrv-ui-ok-or-apply-result" (545)
const FeatureEnum kOwners15[1] = {545};
// "kdrv-ui-output-gloss" (968)
const FeatureEnum kOwners16[1] = {968};
// "kdrv-ui-output-gloss-level" (841)
const FeatureEnum kOwners17[1] = {841};
// "kdrv-ui-output-gloss-scope" (966)
const FeatureEnum kOwners18[1] = {966};
// "kdrv-ui-save-location" (721)
const FeatureEnum kOwners19[1] = {721};
// "kdrv-universal-driver-models" (574)
const FeatureEnum kOwners20[1] = {574};

} // namespace

const ValueOwnerList kValueOwnerLists16[21] = {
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

const ValueTableRow kValueRows16[91] = {
    {8023, AVTE_OPTION, &kValueOwnerLists16[0], "kdrv-20"},
    {8024, AVTE_OPTION, &kValueOwnerLists16[0], "kdrv-21"},
    {8025, AVTE_OPTION, &kValueOwnerLists16[0], "kdrv-22"},
    {8026, AVTE_OPTION, &kValueOwnerLists16[0], "kdrv-23"},
    {8031, AVTE_OPTION, &kValueOwnerLists16[1], "kdrv-28"},
    {8032, AVTE_OPTION, &kValueOwnerLists16[1], "kdrv-29"},
    {8033, AVTE_OPTION, &kValueOwnerLists16[1], "kdrv-30"},
    {8034, AVTE_OPTION, &kValueOwnerLists16[1], "kdrv-31"},
    {10242, AVTE_OPTION, &kValueOwnerLists16[2], "kdrv-40"},
    {10243, AVTE_OPTION, &kValueOwnerLists16[2], "kdrv-41"},
    {10244, AVTE_OPTION, &kValueOwnerLists16[2], "kdrv-42"},
    {10245, AVTE_OPTION, &kValueOwnerLists16[2], "kdrv-43"},
    {8049, AVTE_OPTION, &kValueOwnerLists16[3], "kdrv-50"},
    {8050, AVTE_OPTION, &kValueOwnerLists16[3], "kdrv-52"},
    {8060, AVTE_OPTION, &kValueOwnerLists16[4], "kdrv-booklet-layout"},
    {8039, AVTE_OPTION, &kValueOwnerLists16[4], "kdrv-111"},
    {8059, AVTE_OPTION, &kValueOwnerLists16[4], "kdrv-110"},
    {8080, AVTE_OPTION, &kValueOwnerLists16[5], "kdrv-branch-booklet"},
    {8081, AVTE_OPTION, &kValueOwnerLists16[5], "kdrv-branch-no-booklet"},
    {11021, AVTE_OPTION, &kValueOwnerLists16[5], "kdrv-branch-qel-menu"},
    {8027, AVTE_OPTION, &kValueOwnerLists16[6], "kdrv-32"},
    {8028, AVTE_OPTION, &kValueOwnerLists16[6], "kdrv-33"},
    {8029, AVTE_OPTION, &kValueOwnerLists16[6], "kdrv-34"},
    {8030, AVTE_OPTION, &kValueOwnerLists16[6], "kdrv-35"},
    {8020, AVTE_OPTION, &kValueOwnerLists16[7], "kdrv-90"},
    {8021, AVTE_OPTION, &kValueOwnerLists16[7], "kdrv-91"},
    {8022, AVTE_OPTION, &kValueOwnerLists16[7], "kdrv-92"},
    {8065, AVTE_OPTION, &kValueOwnerLists16[7], "kdrv-holepunch-on"},
    {8055, AVTE_OPTION, &kValueOwnerLists16[8], "kdrv-multi-punch-2"},
    {8056, AVTE_OPTION, &kValueOwnerLists16[8], "kdrv-multi-punch-3"},
    {8057, AVTE_OPTION, &kValueOwnerLists16[8], "kdrv-multi-punch-4"},
    {8052, AVTE_OPTION, &kValueOwnerLists16[9], "kdrv-multi-staple-1"},
    {8053, AVTE_OPTION, &kValueOwnerLists16[9], "kdrv-multi-staple-2"},
    {8054, AVTE_OPTION, &kValueOwnerLists16[9], "kdrv-multi-staple-center"},
    {8067, AVTE_OPTION, &kValueOwnerLists16[9], "kdrv-multi-staple-4"},
    {9785, AVTE_OPTION, &kValueOwnerLists16[10], "kdrv-multi-z-fold-off"},
    {9786, AVTE_OPTION, &kValueOwnerLists16[10], "kdrv-multi-z-fold-on"},
    {10610, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-20"},
    {10611, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-28"},
    {10612, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-2000"},
    {10613, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-2001"},
    {10614, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-90"},
    {10615, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-91"},
    {10616, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-92"},
    {10617, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-holepunch-on"},
    {10618, AVTE_OPTION, &kValueOwnerLists16[11], "254"},
    {10619, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-bifold"},
    {10620, AVTE_OPTION, &kValueOwnerLists16[11], "1000"},
    {10621, AVTE_OPTION, &kValueOwnerLists16[11], "1001"},
    {10622, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-z-fold-on"},
    {10623, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-folding"},
    {10624, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-z-fold-half-sheet"},
    {10625, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-multiple-finishing"},
    {10630, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-advanced-stapling"},
    {10800, AVTE_OPTION, &kValueOwnerLists16[11], "kdrv-fin-other"},
    {8061, AVTE_OPTION, &kValueOwnerLists16[12], "kdrv-20"},
    {8062, AVTE_OPTION, &kValueOwnerLists16[12], "kdrv-28"},
    {8063, AVTE_OPTION, &kValueOwnerLists16[12], "kdrv-2000"},
    {8064, AVTE_OPTION, &kValueOwnerLists16[12], "kdrv-2001"},
    {8066, AVTE_OPTION, &kValueOwnerLists16[12], "kdrv-2002"},
    {11022, AVTE_OPTION, &kValueOwnerLists16[13], "kdrv-ui-fax-passcode-enable"},
    {11023, AVTE_OPTION, &kValueOwnerLists16[13], "kdrv-ui-fax-passcode-disable"},
    {8380, AVTE_OPTION, &kValueOwnerLists16[14], "kdrv-ui-offset-none"},
    {8381, AVTE_OPTION, &kValueOwnerLists16[14], "kdrv-ui-offset-set"},
    {8382, AVTE_OPTION, &kValueOwnerLists16[14], "kdrv-ui-offset-subset"},
    {8383, AVTE_OPTION, &kValueOwnerLists16[14], "kdrv-ui-offset-set-and-subset"},
    {8690, AVTE_OPTION, &kValueOwnerLists16[15], "kdrv-ui-ok-or-apply-accepted"},
    {8691, AVTE_OPTION, &kValueOwnerLists16[15], "kdrv-ui-ok-or-apply-rejected-too-much-devmode-data"},
    {10264, AVTE_OPTION, &kValueOwnerLists16[16], "kdrv-ui-clearcoat-suppres-clear"},
    {10269, AVTE_OPTION, &kValueOwnerLists16[16], "kdrv-ui-use-pdl-clear-commands"},
    {10270, AVTE_OPTION, &kValueOwnerLists16[16], "kdrv-ui-on"},
    {9844, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-none"},
    {9846, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-standard"},
    {10265, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-level-maximum"},
    {10266, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-level-high"},
    {10267, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-level-medium"},
    {10268, AVTE_OPTION, &kValueOwnerLists16[17], "kdrv-ui-clearcoat-level-minimum"},
    {9845, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-clear"},
    {10258, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-only-images"},
    {10259, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-only-text"},
    {10260, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-only-graphics"},
    {10261, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-no-images"},
    {10262, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-no-text"},
    {10263, AVTE_OPTION, &kValueOwnerLists16[18], "kdrv-ui-clearcoat-no-graphics"},
    {9655, AVTE_OPTION, &kValueOwnerLists16[19], "public-folder"},
    {8840, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-upd-family_m"},
    {8841, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-upd-family_g"},
    {8842, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-upd-family_e"},
    {8843, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-upd-family_d"},
    {8844, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-upd-family-v"},
    {8845, AVTE_OPTION, &kValueOwnerLists16[20], "kdrv-walkup"},
};

void ValDictionary::AddEntries16()
{
    AddRows(kValueRows16);
}
