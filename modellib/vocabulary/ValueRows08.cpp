// Rows of the value table added by ValDictionary::AddEntries08, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "printer-state-reasons" (910)
const FeatureEnum kOwners0[1] = {910};
// "rgb-monochrome-grayline-mapping" (57)
const FeatureEnum kOwners1[1] = {57};
// "save-context" (635)
const FeatureEnum kOwners2[1] = {635};
// "send-speed" (347)
const FeatureEnum kOwners3[1] = {347};
// "separator-sheets-type" (145)
const FeatureEnum kOwners4[1] = {145};
// "sides" (46)
const FeatureEnum kOwners5[1] = {46};
// "skip-blank-page" (1032)
const FeatureEnum kOwners6[1] = {1032};
// "spot-color-mapping" (718)
const FeatureEnum kOwners7[1] = {718};
// "toner-saver" (150)
const FeatureEnum kOwners8[1] = {150};
// "trapping" (117)
const FeatureEnum kOwners9[1] = {117};
// "tray-configuration-type" (946)
const FeatureEnum kOwners10[1] = {946};
// "tray-fuser-position" (855)
const FeatureEnum kOwners11[1] = {855};
// "tray-paper-path" (856)
const FeatureEnum kOwners12[1] = {856};
// "tray-selection-policy" (945)
const FeatureEnum kOwners13[1] = {945};
// "tray-status" (196)
const FeatureEnum kOwners14[1] = {196};
// "web-link-support-branding" (830)
const FeatureEnum kOwners15[1] = {830};
// "which-jobs" (864)
const FeatureEnum kOwners16[1] = {864};
// "wrap-cover-imaging" (995)
const FeatureEnum kOwners17[1] = {995};
// "kdrv-ad-color-access-control" (658)
const FeatureEnum kOwners18[1] = {658};
// "kdrv-adv-smart-2-up" (799)
const FeatureEnum kOwners19[1] = {799};
// "kdrv-adv-smart-proof" (800)
const FeatureEnum kOwners20[1] = {800};
// "kdrv-anchor-point" (161)
const FeatureEnum kOwners21[1] = {161};

} // namespace

const ValueOwnerList kValueOwnerLists08[22] = {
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

const ValueTableRow kValueRows08[91] = {
    {10052, AVTE_OPTION, &kValueOwnerLists08[0], "output-tray-missing"},
    {10053, AVTE_OPTION, &kValueOwnerLists08[0], "paused"},
    {10054, AVTE_OPTION, &kValueOwnerLists08[0], "power-saver"},
    {10055, AVTE_OPTION, &kValueOwnerLists08[0], "power-saver-low"},
    {10056, AVTE_OPTION, &kValueOwnerLists08[0], "power-saver-sleep"},
    {10057, AVTE_OPTION, &kValueOwnerLists08[0], "shutdown"},
    {10058, AVTE_OPTION, &kValueOwnerLists08[0], "spool-area-full"},
    {10059, AVTE_OPTION, &kValueOwnerLists08[0], "stopped-partly"},
    {10060, AVTE_OPTION, &kValueOwnerLists08[0], "stopping"},
    {10061, AVTE_OPTION, &kValueOwnerLists08[0], "timed-out"},
    {10062, AVTE_OPTION, &kValueOwnerLists08[0], "toner-empty"},
    {10063, AVTE_OPTION, &kValueOwnerLists08[0], "toner-low"},
    {8410, AVTE_OPTION, &kValueOwnerLists08[1], "automatic"},
    {8411, AVTE_OPTION, &kValueOwnerLists08[1], "pure-black"},
    {8412, AVTE_OPTION, &kValueOwnerLists08[1], "rich-black"},
    {8413, AVTE_OPTION, &kValueOwnerLists08[1], "automatic-full-black"},
    {8785, AVTE_OPTION, &kValueOwnerLists08[2], "public"},
    {8786, AVTE_OPTION, &kValueOwnerLists08[2], "private"},
    {8787, AVTE_OPTION, &kValueOwnerLists08[2], "mailbox"},
    {8100, AVTE_OPTION, &kValueOwnerLists08[3], "forced"},
    {8102, AVTE_OPTION, &kValueOwnerLists08[3], "g3"},
    {8105, AVTE_OPTION, &kValueOwnerLists08[3], "g3-auto"},
    {8106, AVTE_OPTION, &kValueOwnerLists08[3], "g3-fixed"},
    {8107, AVTE_OPTION, &kValueOwnerLists08[3], "g3-fixed-international"},
    {8108, AVTE_OPTION, &kValueOwnerLists08[3], "g3-international"},
    {8109, AVTE_OPTION, &kValueOwnerLists08[3], "g4-auto"},
    {9805, AVTE_OPTION, &kValueOwnerLists08[3], "super-g3"},
    {6350, AVTE_OPTION, &kValueOwnerLists08[4], "slip-sheets"},
    {6351, AVTE_OPTION, &kValueOwnerLists08[4], "none"},
    {6352, AVTE_OPTION, &kValueOwnerLists08[4], "end-sheet"},
    {5420, AVTE_OPTION, &kValueOwnerLists08[5], "one-sided"},
    {5421, AVTE_OPTION, &kValueOwnerLists08[5], "two-sided-long-edge"},
    {5422, AVTE_OPTION, &kValueOwnerLists08[5], "two-sided-short-edge"},
    {11014, AVTE_OPTION, &kValueOwnerLists08[6], "none"},
    {11013, AVTE_OPTION, &kValueOwnerLists08[6], "all"},
    {9625, AVTE_OPTION, &kValueOwnerLists08[7], "use-pdl-values"},
    {9626, AVTE_OPTION, &kValueOwnerLists08[7], "use-local-printer-values"},
    {7060, AVTE_OPTION, &kValueOwnerLists08[8], "standard"},
    {7061, AVTE_OPTION, &kValueOwnerLists08[8], "none"},
    {6000, AVTE_OPTION, &kValueOwnerLists08[9], "all"},
    {6001, AVTE_OPTION, &kValueOwnerLists08[9], "off"},
    {6002, AVTE_OPTION, &kValueOwnerLists08[9], "black-only"},
    {10230, AVTE_OPTION, &kValueOwnerLists08[10], "dedicated"},
    {10231, AVTE_OPTION, &kValueOwnerLists08[10], "fully-adjustable"},
    {9849, AVTE_OPTION, &kValueOwnerLists08[11], "post-fuser"},
    {9850, AVTE_OPTION, &kValueOwnerLists08[11], "pre-fuser"},
    {9854, AVTE_OPTION, &kValueOwnerLists08[12], "bypass-tray"},
    {9855, AVTE_OPTION, &kValueOwnerLists08[12], "envelope-tray"},
    {9856, AVTE_OPTION, &kValueOwnerLists08[12], "normal"},
    {10225, AVTE_OPTION, &kValueOwnerLists08[13], "automatic"},
    {10226, AVTE_OPTION, &kValueOwnerLists08[13], "direct-only"},
    {7560, AVTE_OPTION, &kValueOwnerLists08[14], "disabled"},
    {7561, AVTE_OPTION, &kValueOwnerLists08[14], "empty"},
    {7562, AVTE_OPTION, &kValueOwnerLists08[14], "jammed"},
    {7563, AVTE_OPTION, &kValueOwnerLists08[14], "lifting"},
    {7564, AVTE_OPTION, &kValueOwnerLists08[14], "low"},
    {7565, AVTE_OPTION, &kValueOwnerLists08[14], "missing"},
    {7566, AVTE_OPTION, &kValueOwnerLists08[14], "not-low"},
    {7567, AVTE_OPTION, &kValueOwnerLists08[14], "not-ready"},
    {7568, AVTE_OPTION, &kValueOwnerLists08[14], "open"},
    {7569, AVTE_OPTION, &kValueOwnerLists08[14], "ready"},
    {7570, AVTE_OPTION, &kValueOwnerLists08[14], "stock-mismatch"},
    {7571, AVTE_OPTION, &kValueOwnerLists08[14], "warming"},
    {7572, AVTE_OPTION, &kValueOwnerLists08[14], "unknown"},
    {9830, AVTE_OPTION, &kValueOwnerLists08[15], "tuvrel-smart"},
    {9831, AVTE_OPTION, &kValueOwnerLists08[15], "smart-quorvantis"},
    {9910, AVTE_OPTION, &kValueOwnerLists08[16], "completed"},
    {9911, AVTE_OPTION, &kValueOwnerLists08[16], "not-completed"},
    {9912, AVTE_OPTION, &kValueOwnerLists08[16], "pending"},
    {9913, AVTE_OPTION, &kValueOwnerLists08[16], "pending-held"},
    {9914, AVTE_OPTION, &kValueOwnerLists08[16], "processing"},
    {9915, AVTE_OPTION, &kValueOwnerLists08[16], "processing-stopped"},
    {9916, AVTE_OPTION, &kValueOwnerLists08[16], "canceled"},
    {9917, AVTE_OPTION, &kValueOwnerLists08[16], "aborted"},
    {9918, AVTE_OPTION, &kValueOwnerLists08[16], "all"},
    {10320, AVTE_OPTION, &kValueOwnerLists08[17], "none"},
    {10321, AVTE_OPTION, &kValueOwnerLists08[17], "auto-by-page-size"},
    {11003, AVTE_OPTION, &kValueOwnerLists08[17], "print-inside"},
    {11004, AVTE_OPTION, &kValueOwnerLists08[17], "print-outside"},
    {11005, AVTE_OPTION, &kValueOwnerLists08[17], "print-both"},
    {9466, AVTE_OPTION, &kValueOwnerLists08[18], "Enabled"},
    {9467, AVTE_OPTION, &kValueOwnerLists08[18], "Disabled"},
    {9795, AVTE_OPTION, &kValueOwnerLists08[19], "adv-smart-2-up-enabled"},
    {9796, AVTE_OPTION, &kValueOwnerLists08[19], "adv-smart-2-up-disabled"},
    {9790, AVTE_OPTION, &kValueOwnerLists08[20], "adv-smart-proof-enabled"},
    {9791, AVTE_OPTION, &kValueOwnerLists08[20], "adv-smart-proof-disabled"},
    {7460, AVTE_OPTION, &kValueOwnerLists08[21], "drv-anchor-point-top-left"},
    {7461, AVTE_OPTION, &kValueOwnerLists08[21], "drv-anchor-point-left"},
    {7462, AVTE_OPTION, &kValueOwnerLists08[21], "drv-anchor-point-bottom-left"},
    {7463, AVTE_OPTION, &kValueOwnerLists08[21], "drv-anchor-point-top-right"},
    {7464, AVTE_OPTION, &kValueOwnerLists08[21], "drv-anchor-point-right"},
};

void ValDictionary::AddEntries08()
{
    AddRows(kValueRows08);
}
