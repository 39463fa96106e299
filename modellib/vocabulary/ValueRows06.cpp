// Rows of the value table added by ValDictionary::AddEntries06, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "job-state-reasons" (868)
const FeatureEnum kOwners0[1] = {868};
// "ldap-server-type" (392)
const FeatureEnum kOwners1[1] = {392};
// "line-thickening" (687)
const FeatureEnum kOwners2[1] = {687};
// "media-color" (174)
const FeatureEnum kOwners3[1] = {174};
// "media-grain" (183)
const FeatureEnum kOwners4[1] = {183};
// "media-hole-count" (178)
const FeatureEnum kOwners5[1] = {178};
// "media-pre-printed" (184)
const FeatureEnum kOwners6[1] = {184};
// "media-recycled" (185)
const FeatureEnum kOwners7[1] = {185};
// "media-tooth" (182)
const FeatureEnum kOwners8[1] = {182};
// "opi-image-insertion" (89)
const FeatureEnum kOwners9[1] = {89};
// "opi-image-pre-scan" (90)
const FeatureEnum kOwners10[1] = {90};
// "output-bin" (139)
const FeatureEnum kOwners11[1] = {139};

} // namespace

const ValueOwnerList kValueOwnerLists06[12] = {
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
};

const ValueTableRow kValueRows06[91] = {
    {10203, AVTE_OPTION, &kValueOwnerLists06[0], "resources-are-not-supported"},
    {10204, AVTE_OPTION, &kValueOwnerLists06[0], "service-off-line"},
    {10205, AVTE_OPTION, &kValueOwnerLists06[0], "job-completed-with-errors"},
    {10206, AVTE_OPTION, &kValueOwnerLists06[0], "aborted-by-system"},
    {10207, AVTE_OPTION, &kValueOwnerLists06[0], "job-save-error"},
    {8250, AVTE_OPTION, &kValueOwnerLists06[1], "exchange"},
    {8251, AVTE_OPTION, &kValueOwnerLists06[1], "domino"},
    {8252, AVTE_OPTION, &kValueOwnerLists06[1], "active-directory"},
    {8253, AVTE_OPTION, &kValueOwnerLists06[1], "netscape"},
    {8254, AVTE_OPTION, &kValueOwnerLists06[1], "netware"},
    {8255, AVTE_OPTION, &kValueOwnerLists06[1], "other"},
    {9540, AVTE_OPTION, &kValueOwnerLists06[2], "standard"},
    {9541, AVTE_OPTION, &kValueOwnerLists06[2], "pdl"},
    {6750, AVTE_OPTION, &kValueOwnerLists06[3], "no-color"},
    {6751, AVTE_OPTION, &kValueOwnerLists06[3], "white"},
    {6752, AVTE_OPTION, &kValueOwnerLists06[3], "pink"},
    {6753, AVTE_OPTION, &kValueOwnerLists06[3], "yellow"},
    {6754, AVTE_OPTION, &kValueOwnerLists06[3], "blue"},
    {6755, AVTE_OPTION, &kValueOwnerLists06[3], "green"},
    {6756, AVTE_OPTION, &kValueOwnerLists06[3], "buff"},
    {6757, AVTE_OPTION, &kValueOwnerLists06[3], "goldenrod"},
    {6758, AVTE_OPTION, &kValueOwnerLists06[3], "red"},
    {6759, AVTE_OPTION, &kValueOwnerLists06[3], "gray"},
    {6760, AVTE_OPTION, &kValueOwnerLists06[3], "ivory"},
    {6761, AVTE_OPTION, &kValueOwnerLists06[3], "orange"},
    {6762, AVTE_OPTION, &kValueOwnerLists06[3], "other"},
    {6764, AVTE_OPTION, &kValueOwnerLists06[3], "custom1"},
    {6765, AVTE_OPTION, &kValueOwnerLists06[3], "custom2"},
    {6766, AVTE_OPTION, &kValueOwnerLists06[3], "custom3"},
    {6767, AVTE_OPTION, &kValueOwnerLists06[3], "custom4"},
    {6768, AVTE_OPTION, &kValueOwnerLists06[3], "custom5"},
    {6769, AVTE_OPTION, &kValueOwnerLists06[3], "custom6"},
    {6770, AVTE_OPTION, &kValueOwnerLists06[3], "custom7"},
    {6774, AVTE_OPTION, &kValueOwnerLists06[3], "unknown"},
    {6775, AVTE_OPTION, &kValueOwnerLists06[3], "system-default"},
    {6776, AVTE_OPTION, &kValueOwnerLists06[3], "use-ready"},
    {7050, AVTE_OPTION, &kValueOwnerLists06[4], "y-grain"},
    {7051, AVTE_OPTION, &kValueOwnerLists06[4], "x-grain"},
    {6920, AVTE_OPTION, &kValueOwnerLists06[5], "0"},
    {6921, AVTE_OPTION, &kValueOwnerLists06[5], "3"},
    {6890, AVTE_OPTION, &kValueOwnerLists06[6], "pre-printed"},
    {6891, AVTE_OPTION, &kValueOwnerLists06[6], "blank"},
    {6892, AVTE_OPTION, &kValueOwnerLists06[6], "letter-head"},
    {6910, AVTE_OPTION, &kValueOwnerLists06[7], "standard"},
    {6911, AVTE_OPTION, &kValueOwnerLists06[7], "none"},
    {7030, AVTE_OPTION, &kValueOwnerLists06[8], "fine"},
    {7031, AVTE_OPTION, &kValueOwnerLists06[8], "medium"},
    {7032, AVTE_OPTION, &kValueOwnerLists06[8], "coarse"},
    {7033, AVTE_OPTION, &kValueOwnerLists06[8], "semi-coarse"},
    {5610, AVTE_OPTION, &kValueOwnerLists06[9], "insert"},
    {5611, AVTE_OPTION, &kValueOwnerLists06[9], "do-not-insert"},
    {5620, AVTE_OPTION, &kValueOwnerLists06[10], "pre-scan"},
    {5621, AVTE_OPTION, &kValueOwnerLists06[10], "no-pre-scan"},
    {5622, AVTE_OPTION, &kValueOwnerLists06[10], "pre-scan-and-gather"},
    {6380, AVTE_OPTION, &kValueOwnerLists06[11], "automatic"},
    {6381, AVTE_OPTION, &kValueOwnerLists06[11], "top"},
    {6382, AVTE_OPTION, &kValueOwnerLists06[11], "center"},
    {6383, AVTE_OPTION, &kValueOwnerLists06[11], "right-top"},
    {6384, AVTE_OPTION, &kValueOwnerLists06[11], "right-middle"},
    {6385, AVTE_OPTION, &kValueOwnerLists06[11], "right-bottom"},
    {6386, AVTE_OPTION, &kValueOwnerLists06[11], "stacker"},
    {6387, AVTE_OPTION, &kValueOwnerLists06[11], "stacker1"},
    {6388, AVTE_OPTION, &kValueOwnerLists06[11], "stacker2"},
    {6389, AVTE_OPTION, &kValueOwnerLists06[11], "main"},
    {6390, AVTE_OPTION, &kValueOwnerLists06[11], "booklet-maker-bin"},
    {6391, AVTE_OPTION, &kValueOwnerLists06[11], "finisher-output"},
    {6393, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-1"},
    {6394, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-2"},
    {6395, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-3"},
    {6396, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-4"},
    {6397, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-5"},
    {6398, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-6"},
    {6399, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-7"},
    {6400, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-8"},
    {6401, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-9"},
    {6402, AVTE_OPTION, &kValueOwnerLists06[11], "mailbox-10"},
    {6403, AVTE_OPTION, &kValueOwnerLists06[11], "stacker-1"},
    {6404, AVTE_OPTION, &kValueOwnerLists06[11], "stacker-2"},
    {6405, AVTE_OPTION, &kValueOwnerLists06[11], "side"},
    {6408, AVTE_OPTION, &kValueOwnerLists06[11], "center-top"},
    {6411, AVTE_OPTION, &kValueOwnerLists06[11], "stacker-3"},
    {6412, AVTE_OPTION, &kValueOwnerLists06[11], "tray-1"},
    {6413, AVTE_OPTION, &kValueOwnerLists06[11], "tray-2"},
    {6419, AVTE_OPTION, &kValueOwnerLists06[11], "tray-3"},
    {6420, AVTE_OPTION, &kValueOwnerLists06[11], "tray-4"},
    {6414, AVTE_OPTION, &kValueOwnerLists06[11], "left-top"},
    {6415, AVTE_OPTION, &kValueOwnerLists06[11], "bottom"},
    {6416, AVTE_OPTION, &kValueOwnerLists06[11], "left"},
    {6417, AVTE_OPTION, &kValueOwnerLists06[11], "right"},
    {6418, AVTE_OPTION, &kValueOwnerLists06[11], "finisher-tray"},
    {9440, AVTE_OPTION, &kValueOwnerLists06[11], "center-bottom"},
};

void ValDictionary::AddEntries06()
{
    AddRows(kValueRows06);
}
