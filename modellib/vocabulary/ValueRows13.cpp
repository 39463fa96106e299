// Rows of the value table added by ValDictionary::AddEntries13, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-personal-saved-and-print" (37)
const FeatureEnum kOwners0[1] = {37};
// "kdrv-tuvrel-separator" (418)
const FeatureEnum kOwners1[1] = {418};
// "kdrv-postscript-compression" (1039)
const FeatureEnum kOwners2[1] = {1039};
// "kdrv-print-page-mode" (767)
const FeatureEnum kOwners3[1] = {767};
// "kdrv-print-with-jobs" (468)
const FeatureEnum kOwners4[1] = {468};
// "kdrv-printer-company-name" (607)
const FeatureEnum kOwners5[1] = {607};
// "kdrv-printer-controller-family" (285)
const FeatureEnum kOwners6[1] = {285};
// "kdrv-printpreview" (963)
const FeatureEnum kOwners7[1] = {963};
// "kdrv-priv-more-color-adjustments" (2319)
const FeatureEnum kOwners8[1] = {2319};
// "kdrv-priv-nl-adjustment" (2260)
const FeatureEnum kOwners9[1] = {2260};
// "kdrv-priv-nl-color-mode" (2272)
const FeatureEnum kOwners10[1] = {2272};
// "kdrv-priv-nl-colors" (2258)
const FeatureEnum kOwners11[1] = {2258};
// "kdrv-priv-nl-magnitude" (2259)
const FeatureEnum kOwners12[1] = {2259};
// "kdrv-priv-nl-modifier" (2257)
const FeatureEnum kOwners13[1] = {2257};

} // namespace

const ValueOwnerList kValueOwnerLists13[14] = {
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
};

const ValueTableRow kValueRows13[91] = {
    {8070, AVTE_OPTION, &kValueOwnerLists13[0], "saved-job"},
    {8071, AVTE_OPTION, &kValueOwnerLists13[0], "personal-saved-job"},
    {8072, AVTE_OPTION, &kValueOwnerLists13[0], "saved-and-print"},
    {8130, AVTE_OPTION, &kValueOwnerLists13[1], "separator-end-of-job"},
    {8131, AVTE_OPTION, &kValueOwnerLists13[1], "separator-end-of-set"},
    {8132, AVTE_OPTION, &kValueOwnerLists13[1], "separator-end-of-page"},
    {11008, AVTE_OPTION, &kValueOwnerLists13[2], "standard"},
    {11009, AVTE_OPTION, &kValueOwnerLists13[2], "enhanced"},
    {9735, AVTE_OPTION, &kValueOwnerLists13[3], "Off"},
    {9736, AVTE_OPTION, &kValueOwnerLists13[3], "On"},
    {8610, AVTE_OPTION, &kValueOwnerLists13[4], "print-with-personal-and-shared"},
    {8611, AVTE_OPTION, &kValueOwnerLists13[4], "print-with-shared"},
    {8612, AVTE_OPTION, &kValueOwnerLists13[4], "print-with-personal"},
    {8725, AVTE_OPTION, &kValueOwnerLists13[5], "kdrv-printer-company-name-kovra"},
    {8726, AVTE_OPTION, &kValueOwnerLists13[5], "kdrv-printer-company-name-dwenkovra"},
    {8727, AVTE_OPTION, &kValueOwnerLists13[5], "kdrv-printer-company-name-olvo"},
    {8728, AVTE_OPTION, &kValueOwnerLists13[5], "kdrv-printer-company-name-zevrim"},
    {8430, AVTE_OPTION, &kValueOwnerLists13[6], "kdrv-zandrel"},
    {8431, AVTE_OPTION, &kValueOwnerLists13[6], "kdrv-wintrell"},
    {8432, AVTE_OPTION, &kValueOwnerLists13[6], "kdrv-lumtar"},
    {8433, AVTE_OPTION, &kValueOwnerLists13[6], "kdrv-vonta"},
    {8434, AVTE_OPTION, &kValueOwnerLists13[6], "kdrv-halvorine"},
    {10253, AVTE_OPTION, &kValueOwnerLists13[7], "kdrv-printpreview-on"},
    {10254, AVTE_OPTION, &kValueOwnerLists13[7], "kdrv-printpreview-off"},
    {10571, AVTE_OPTION, &kValueOwnerLists13[8], "kdrv-use-more-adjustments"},
    {10532, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-dark"},
    {10533, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-light"},
    {10534, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-contrasty"},
    {10535, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-colorful"},
    {10536, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-strong"},
    {10537, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-saturated"},
    {10538, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-bright"},
    {10540, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-vivid"},
    {10541, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-warm"},
    {10542, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-white"},
    {10543, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-black"},
    {10544, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-red"},
    {10545, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-green"},
    {10546, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-blue"},
    {10547, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-yellow"},
    {10548, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-sunny"},
    {10549, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-cloudy"},
    {10550, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-sedate"},
    {10551, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-flat"},
    {10552, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-cool"},
    {10553, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-dull"},
    {10554, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-zippy"},
    {10556, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-foggy"},
    {10557, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-hazy"},
    {10558, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-gray"},
    {10559, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-brown"},
    {10560, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-purple"},
    {10561, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-pink"},
    {10562, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-orange"},
    {10563, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-cyan"},
    {10564, AVTE_OPTION, &kValueOwnerLists13[9], "kdrv-magenta"},
    {10565, AVTE_OPTION, &kValueOwnerLists13[10], "kdrv-color-mode-basic"},
    {10566, AVTE_OPTION, &kValueOwnerLists13[10], "kdrv-color-mode-advanced"},
    {10503, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-colors"},
    {10504, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-sky-blue"},
    {10505, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-skin"},
    {10506, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-yellow-green"},
    {10507, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-cyan"},
    {10508, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-blue"},
    {10509, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-purple"},
    {10510, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-pink"},
    {10511, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-magenta"},
    {10512, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-red"},
    {10513, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-orange"},
    {10514, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-yellow"},
    {10515, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-green"},
    {10516, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-white"},
    {10517, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-gray"},
    {10518, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-brown"},
    {10519, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-black"},
    {10520, AVTE_OPTION, &kValueOwnerLists13[11], "kdrv-all-colors-except-white"},
    {10521, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-a-lot-more"},
    {10522, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-considerably-more"},
    {10523, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-moderately-more"},
    {10524, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-more"},
    {10525, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-slightly-more"},
    {10526, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-slightly-less"},
    {10527, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-moderately-less"},
    {10528, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-less"},
    {10529, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-considerably-less"},
    {10530, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-a-lot-less"},
    {10531, AVTE_OPTION, &kValueOwnerLists13[12], "kdrv-completely"},
    {10487, AVTE_OPTION, &kValueOwnerLists13[13], "kdrv-all-colors-except"},
    {10488, AVTE_OPTION, &kValueOwnerLists13[13], "kdrv-light"},
    {10489, AVTE_OPTION, &kValueOwnerLists13[13], "kdrv-medium"},
    {10490, AVTE_OPTION, &kValueOwnerLists13[13], "kdrv-dark"},
};

void ValDictionary::AddEntries13()
{
    AddRows(kValueRows13);
}
