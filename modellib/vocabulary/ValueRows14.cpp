// Rows of the value table added by ValDictionary::AddEntries14, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-priv-nl-modifier" (2257)
const FeatureEnum kOwners0[1] = {2257};
// "kdrv-priv-ui-advanced-paper-state" (2086)
const FeatureEnum kOwners1[1] = {2086};
// "kdrv-priv-ui-bg-form-type" (2403)
const FeatureEnum kOwners2[1] = {2403};
// "kdrv-priv-ui-bidi-refresh-rate-combo" (2393)
const FeatureEnum kOwners3[1] = {2393};
// "kdrv-priv-ui-color-type" (2173)
const FeatureEnum kOwners4[1] = {2173};
// "kdrv-priv-ui-delay-am-pm" (2326)
const FeatureEnum kOwners5[1] = {2326};
// "kdrv-priv-ui-fax-send" (2327)
const FeatureEnum kOwners6[1] = {2327};
// "kdrv-priv-ui-green-banner-off" (2286)
const FeatureEnum kOwners7[1] = {2286};
// "kdrv-priv-ui-green-print-job-id" (2371)
const FeatureEnum kOwners8[1] = {2371};
// "kdrv-priv-ui-green-set-smart-proof-print" (2289)
const FeatureEnum kOwners9[1] = {2289};
// "kdrv-priv-ui-image-options-branch" (2369)
const FeatureEnum kOwners10[1] = {2369};
// "kdrv-priv-ui-lanfax-default-phonebook-options" (2304)
const FeatureEnum kOwners11[1] = {2304};
// "kdrv-priv-ui-lanfax-ldap-status" (2298)
const FeatureEnum kOwners12[1] = {2298};
// "kdrv-priv-ui-lanfax-old-phonebook-option" (2152)
const FeatureEnum kOwners13[1] = {2152};
// "kdrv-priv-ui-lanfax-phonebook-format" (2198)
const FeatureEnum kOwners14[1] = {2198};
// "kdrv-priv-ui-lanfax-phonebook-options" (2303)
const FeatureEnum kOwners15[1] = {2303};
// "kdrv-priv-ui-lanfax-phonebook-to-edit" (2378)
const FeatureEnum kOwners16[1] = {2378};
// "kdrv-priv-ui-lanfax-recipient-type" (2317)
const FeatureEnum kOwners17[1] = {2317};
// "kdrv-priv-ui-lanfax-watermark-type-options" (2247)
const FeatureEnum kOwners18[1] = {2247};
// "kdrv-priv-ui-named-paper-selected-item-state" (2041)
const FeatureEnum kOwners19[1] = {2041};
// "kdrv-priv-ui-pad-print-status" (2321)
const FeatureEnum kOwners20[1] = {2321};
// "kdrv-priv-ui-paper-mismatch-type" (2186)
const FeatureEnum kOwners21[1] = {2186};
// "kdrv-priv-ui-passcode-branch" (2352)
const FeatureEnum kOwners22[1] = {2352};
// "kdrv-priv-ui-passcode-management-type" (2353)
const FeatureEnum kOwners23[1] = {2353};
// "kdrv-priv-ui-pb-ref-edge" (2380)
const FeatureEnum kOwners24[1] = {2380};

} // namespace

const ValueOwnerList kValueOwnerLists14[25] = {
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
};

const ValueTableRow kValueRows14[91] = {
    {10491, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-very-dark"},
    {10492, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-pale"},
    {10493, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-brilliant"},
    {10494, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-medium-dark"},
    {10495, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-medium-light"},
    {10496, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-moderate"},
    {10498, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-very-light"},
    {10500, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-very-pale"},
    {10501, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-vivid"},
    {10502, AVTE_OPTION, &kValueOwnerLists14[0], "kdrv-all"},
    {10402, AVTE_OPTION, &kValueOwnerLists14[1], "kdrv-priv-ui-aps-normal"},
    {10403, AVTE_OPTION, &kValueOwnerLists14[1], "kdrv-priv-ui-aps-no-force-tray"},
    {10404, AVTE_OPTION, &kValueOwnerLists14[1], "kdrv-priv-ui-aps-no-force-none"},
    {10405, AVTE_OPTION, &kValueOwnerLists14[1], "kdrv-priv-ui-aps-force-none"},
    {10637, AVTE_OPTION, &kValueOwnerLists14[2], "kdrv-priv-ui-bg-form-none"},
    {10638, AVTE_OPTION, &kValueOwnerLists14[2], "kdrv-priv-ui-bg-form-custom"},
    {10626, AVTE_OPTION, &kValueOwnerLists14[3], "kdrv-priv-ui-refresh-30-seconds"},
    {10627, AVTE_OPTION, &kValueOwnerLists14[3], "kdrv-priv-ui-refresh-1-minute"},
    {10628, AVTE_OPTION, &kValueOwnerLists14[3], "kdrv-priv-ui-refresh-5-minutes"},
    {10629, AVTE_OPTION, &kValueOwnerLists14[3], "kdrv-priv-ui-refresh-custom"},
    {10448, AVTE_OPTION, &kValueOwnerLists14[4], "kdrv-priv-ui-color-type-srgb"},
    {10449, AVTE_OPTION, &kValueOwnerLists14[4], "kdrv-priv-ui-color-type-hsv"},
    {10580, AVTE_OPTION, &kValueOwnerLists14[5], "kdrv-priv-ui-am"},
    {10581, AVTE_OPTION, &kValueOwnerLists14[5], "kdrv-priv-ui-pm"},
    {10582, AVTE_OPTION, &kValueOwnerLists14[6], "kdrv-priv-ui-fax-send-now"},
    {10583, AVTE_OPTION, &kValueOwnerLists14[6], "kdrv-priv-ui-fax-send-at"},
    {10567, AVTE_OPTION, &kValueOwnerLists14[7], "kdrv-priv-ui-green-turn-off-banner-page"},
    {10568, AVTE_OPTION, &kValueOwnerLists14[7], "kdrv-priv-ui-green-turn-on-banner-page"},
    {10606, AVTE_OPTION, &kValueOwnerLists14[8], "kdrv-priv-ui-job-id-margins-none"},
    {10607, AVTE_OPTION, &kValueOwnerLists14[8], "kdrv-priv-ui-job-id-margins-first-page"},
    {10608, AVTE_OPTION, &kValueOwnerLists14[8], "kdrv-priv-ui-job-id-margins-all"},
    {10569, AVTE_OPTION, &kValueOwnerLists14[9], "kdrv-priv-ui-green-smart-proof-enabled"},
    {10570, AVTE_OPTION, &kValueOwnerLists14[9], "kdrv-priv-ui-green-smart-proof-disabled"},
    {10595, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-color-ps"},
    {10596, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-color-pcl"},
    {10597, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-mono-ps"},
    {10598, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-mono-pcl"},
    {10599, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-vonta-color-ps"},
    {10600, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-vonta-color-pcl"},
    {10601, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-production-color"},
    {10602, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-production-highlight-color"},
    {10603, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-production-mono"},
    {10633, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-mono-xps"},
    {10634, AVTE_OPTION, &kValueOwnerLists14[10], "kdrv-priv-ui-image-options-office-color-xps"},
    {10431, AVTE_OPTION, &kValueOwnerLists14[11], "kdrv-priv-ui-default-phonebook-ldap"},
    {10432, AVTE_OPTION, &kValueOwnerLists14[11], "kdrv-priv-ui-default-phonebook-personal"},
    {10433, AVTE_OPTION, &kValueOwnerLists14[11], "kdrv-priv-ui-default-phonebook-shared"},
    {10643, AVTE_OPTION, &kValueOwnerLists14[11], "kdrv-priv-ui-default-phonebook-device"},
    {10440, AVTE_OPTION, &kValueOwnerLists14[12], "kdrv-priv-ui-lanfax-ldap-status-disabled"},
    {10441, AVTE_OPTION, &kValueOwnerLists14[12], "kdrv-priv-ui-lanfax-ldap-status-enabled"},
    {10442, AVTE_OPTION, &kValueOwnerLists14[12], "kdrv-priv-ui-lanfax-ldap-status-unavailable"},
    {10437, AVTE_OPTION, &kValueOwnerLists14[13], "kdrv-priv-ui-lanfax-phonebook-use-old-phonebook"},
    {10438, AVTE_OPTION, &kValueOwnerLists14[13], "kdrv-priv-ui-lanfax-phonebook-move-old-phonebook"},
    {10439, AVTE_OPTION, &kValueOwnerLists14[13], "kdrv-priv-ui-lanfax-phonebook-create-new-phonebook"},
    {10461, AVTE_OPTION, &kValueOwnerLists14[14], "kdrv-priv-ui-lanfax-phonebook-use-old-format"},
    {10462, AVTE_OPTION, &kValueOwnerLists14[14], "kdrv-priv-ui-lanfax-phonebook-use-new-format"},
    {10463, AVTE_OPTION, &kValueOwnerLists14[14], "kdrv-priv-ui-lanfax-phonebook-no-conversion"},
    {10428, AVTE_OPTION, &kValueOwnerLists14[15], "kdrv-priv-ui-phonebook-ldap"},
    {10429, AVTE_OPTION, &kValueOwnerLists14[15], "kdrv-priv-ui-phonebook-personal"},
    {10430, AVTE_OPTION, &kValueOwnerLists14[15], "kdrv-priv-ui-phonebook-shared"},
    {10644, AVTE_OPTION, &kValueOwnerLists14[15], "kdrv-priv-ui-phonebook-device"},
    {10434, AVTE_OPTION, &kValueOwnerLists14[16], "kdrv-priv-ui-default-phonebook-other"},
    {10435, AVTE_OPTION, &kValueOwnerLists14[16], "kdrv-priv-ui-default-phonebook-personal"},
    {10436, AVTE_OPTION, &kValueOwnerLists14[16], "kdrv-priv-ui-default-phonebook-shared"},
    {10443, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-personal-group"},
    {10444, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-personal-entry"},
    {10445, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-shared-group"},
    {10446, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-shared-entry"},
    {10447, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-ldap-entry"},
    {10645, AVTE_OPTION, &kValueOwnerLists14[17], "kdrv-priv-ui-lanfax-recipient-device-entry"},
    {10485, AVTE_OPTION, &kValueOwnerLists14[18], "kdrv-priv-ui-lanfax-watermark-type-text"},
    {10486, AVTE_OPTION, &kValueOwnerLists14[18], "kdrv-priv-ui-lanfax-watermark-type-picture"},
    {10464, AVTE_OPTION, &kValueOwnerLists14[19], "kdrv-priv-ui-selected-item-state-none"},
    {10465, AVTE_OPTION, &kValueOwnerLists14[19], "kdrv-priv-ui-selected-item-state-normal"},
    {10466, AVTE_OPTION, &kValueOwnerLists14[19], "kdrv-priv-ui-selected-item-state-unsupported-values"},
    {10467, AVTE_OPTION, &kValueOwnerLists14[19], "kdrv-priv-ui-selected-item-state-unsupported-attributes"},
    {10572, AVTE_OPTION, &kValueOwnerLists14[20], "kdrv-priv-ui-pad-print-disabled"},
    {10573, AVTE_OPTION, &kValueOwnerLists14[20], "kdrv-priv-ui-pad-print-enabled"},
    {10454, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-size"},
    {10455, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-type"},
    {10456, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-color"},
    {10457, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-size-type"},
    {10458, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-size-color"},
    {10459, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-type-color"},
    {10460, AVTE_OPTION, &kValueOwnerLists14[21], "kdrv-priv-ui-paper-mismatch-size-type-color"},
    {10589, AVTE_OPTION, &kValueOwnerLists14[22], "kdrv-priv-ui-passcode-basic-mode"},
    {10590, AVTE_OPTION, &kValueOwnerLists14[22], "kdrv-priv-ui-passcode-multi-mode"},
    {10591, AVTE_OPTION, &kValueOwnerLists14[23], "kdrv-priv-ui-replace-passcode"},
    {10592, AVTE_OPTION, &kValueOwnerLists14[23], "kdrv-priv-ui-manage-multiple-passcodes"},
    {10574, AVTE_OPTION, &kValueOwnerLists14[24], "kdrv-priv-ui-pb-Port-left"},
    {10575, AVTE_OPTION, &kValueOwnerLists14[24], "kdrv-priv-ui-pb-Port-right"},
};

void ValDictionary::AddEntries14()
{
    AddRows(kValueRows14);
}
