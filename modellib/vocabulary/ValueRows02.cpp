// Rows of the value table added by ValDictionary::AddEntries02, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "document-format" (236)
const FeatureEnum kOwners0[1] = {236};
// "document-reading-orientation" (934)
const FeatureEnum kOwners1[1] = {934};
// "embedded-profiles" (671)
const FeatureEnum kOwners2[1] = {671};
// "enhancement-level" (692)
const FeatureEnum kOwners3[1] = {692};
// "feed-orientation" (48)
const FeatureEnum kOwners4[1] = {48};
// "finishings" (144)
const FeatureEnum kOwners5[1] = {144};
// "form-cycle-type" (73)
const FeatureEnum kOwners6[1] = {73};
// "grain-compensation" (815)
const FeatureEnum kOwners7[1] = {815};
// "highlight-colorant" (101)
const FeatureEnum kOwners8[1] = {101};
// "highlight-colorant-mismatch" (104)
const FeatureEnum kOwners9[1] = {104};
// "highlight-map" (103)
const FeatureEnum kOwners10[1] = {103};

} // namespace

const ValueOwnerList kValueOwnerLists02[11] = {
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
};

const ValueTableRow kValueRows02[91] = {
    {8630, AVTE_OPTION, &kValueOwnerLists02[0], "application/postscript"},
    {8631, AVTE_OPTION, &kValueOwnerLists02[0], "application/vnd.hp-PCL"},
    {8632, AVTE_OPTION, &kValueOwnerLists02[0], "application/vnd.hp-PCLXL"},
    {8633, AVTE_OPTION, &kValueOwnerLists02[0], "application/vnd.ms-xpsdocument"},
    {8634, AVTE_OPTION, &kValueOwnerLists02[0], "application/octet-stream"},
    {10208, AVTE_OPTION, &kValueOwnerLists02[1], "portrait"},
    {10209, AVTE_OPTION, &kValueOwnerLists02[1], "landscape"},
    {9515, AVTE_OPTION, &kValueOwnerLists02[2], "always-use"},
    {9516, AVTE_OPTION, &kValueOwnerLists02[2], "never-use"},
    {9517, AVTE_OPTION, &kValueOwnerLists02[2], "automatic"},
    {9565, AVTE_OPTION, &kValueOwnerLists02[3], "none"},
    {9566, AVTE_OPTION, &kValueOwnerLists02[3], "light"},
    {9567, AVTE_OPTION, &kValueOwnerLists02[3], "standard"},
    {9568, AVTE_OPTION, &kValueOwnerLists02[3], "heavy"},
    {5440, AVTE_OPTION, &kValueOwnerLists02[4], "long-edge-first"},
    {5441, AVTE_OPTION, &kValueOwnerLists02[4], "short-edge-first"},
    {5442, AVTE_OPTION, &kValueOwnerLists02[4], "normal-edge-first"},
    {6250, AVTE_OPTION, &kValueOwnerLists02[5], "3"},
    {6251, AVTE_OPTION, &kValueOwnerLists02[5], "7"},
    {6252, AVTE_OPTION, &kValueOwnerLists02[5], "13"},
    {6253, AVTE_OPTION, &kValueOwnerLists02[5], "14"},
    {6254, AVTE_OPTION, &kValueOwnerLists02[5], "20"},
    {6255, AVTE_OPTION, &kValueOwnerLists02[5], "21"},
    {6256, AVTE_OPTION, &kValueOwnerLists02[5], "22"},
    {6257, AVTE_OPTION, &kValueOwnerLists02[5], "23"},
    {6258, AVTE_OPTION, &kValueOwnerLists02[5], "28"},
    {6259, AVTE_OPTION, &kValueOwnerLists02[5], "29"},
    {6260, AVTE_OPTION, &kValueOwnerLists02[5], "30"},
    {6261, AVTE_OPTION, &kValueOwnerLists02[5], "31"},
    {6262, AVTE_OPTION, &kValueOwnerLists02[5], "32"},
    {6263, AVTE_OPTION, &kValueOwnerLists02[5], "33"},
    {6264, AVTE_OPTION, &kValueOwnerLists02[5], "34"},
    {6265, AVTE_OPTION, &kValueOwnerLists02[5], "35"},
    {6266, AVTE_OPTION, &kValueOwnerLists02[5], "93"},
    {6267, AVTE_OPTION, &kValueOwnerLists02[5], "94"},
    {6268, AVTE_OPTION, &kValueOwnerLists02[5], "96"},
    {6269, AVTE_OPTION, &kValueOwnerLists02[5], "95"},
    {6270, AVTE_OPTION, &kValueOwnerLists02[5], "90"},
    {6271, AVTE_OPTION, &kValueOwnerLists02[5], "91"},
    {6272, AVTE_OPTION, &kValueOwnerLists02[5], "92"},
    {6273, AVTE_OPTION, &kValueOwnerLists02[5], "1011"},
    {6274, AVTE_OPTION, &kValueOwnerLists02[5], "1008"},
    {6275, AVTE_OPTION, &kValueOwnerLists02[5], "50"},
    {6276, AVTE_OPTION, &kValueOwnerLists02[5], "52"},
    {6277, AVTE_OPTION, &kValueOwnerLists02[5], "110"},
    {6278, AVTE_OPTION, &kValueOwnerLists02[5], "111"},
    {6279, AVTE_OPTION, &kValueOwnerLists02[5], "1000"},
    {6280, AVTE_OPTION, &kValueOwnerLists02[5], "1001"},
    {6281, AVTE_OPTION, &kValueOwnerLists02[5], "1003"},
    {6282, AVTE_OPTION, &kValueOwnerLists02[5], "1004"},
    {6283, AVTE_OPTION, &kValueOwnerLists02[5], "1005"},
    {6284, AVTE_OPTION, &kValueOwnerLists02[5], "1012"},
    {6285, AVTE_OPTION, &kValueOwnerLists02[5], "2000"},
    {6287, AVTE_OPTION, &kValueOwnerLists02[5], "255"},
    {6288, AVTE_OPTION, &kValueOwnerLists02[5], "257"},
    {6289, AVTE_OPTION, &kValueOwnerLists02[5], "254"},
    {6290, AVTE_OPTION, &kValueOwnerLists02[5], "256"},
    {6291, AVTE_OPTION, &kValueOwnerLists02[5], "40"},
    {6292, AVTE_OPTION, &kValueOwnerLists02[5], "41"},
    {6293, AVTE_OPTION, &kValueOwnerLists02[5], "42"},
    {6294, AVTE_OPTION, &kValueOwnerLists02[5], "43"},
    {6295, AVTE_OPTION, &kValueOwnerLists02[5], "44"},
    {6296, AVTE_OPTION, &kValueOwnerLists02[5], "45"},
    {6297, AVTE_OPTION, &kValueOwnerLists02[5], "46"},
    {6298, AVTE_OPTION, &kValueOwnerLists02[5], "47"},
    {6299, AVTE_OPTION, &kValueOwnerLists02[5], "5"},
    {6300, AVTE_OPTION, &kValueOwnerLists02[5], "113"},
    {5570, AVTE_OPTION, &kValueOwnerLists02[6], "form-cycle-start"},
    {5571, AVTE_OPTION, &kValueOwnerLists02[6], "auto-cycle"},
    {9802, AVTE_OPTION, &kValueOwnerLists02[7], "off"},
    {9803, AVTE_OPTION, &kValueOwnerLists02[7], "on"},
    {5750, AVTE_OPTION, &kValueOwnerLists02[8], "red"},
    {5751, AVTE_OPTION, &kValueOwnerLists02[8], "green"},
    {5752, AVTE_OPTION, &kValueOwnerLists02[8], "blue"},
    {5753, AVTE_OPTION, &kValueOwnerLists02[8], "cyan"},
    {5754, AVTE_OPTION, &kValueOwnerLists02[8], "magenta"},
    {5755, AVTE_OPTION, &kValueOwnerLists02[8], "black"},
    {5756, AVTE_OPTION, &kValueOwnerLists02[8], "cardinal"},
    {5757, AVTE_OPTION, &kValueOwnerLists02[8], "royal"},
    {5758, AVTE_OPTION, &kValueOwnerLists02[8], "ruby"},
    {5759, AVTE_OPTION, &kValueOwnerLists02[8], "violet"},
    {5760, AVTE_OPTION, &kValueOwnerLists02[8], "brown"},
    {5761, AVTE_OPTION, &kValueOwnerLists02[8], "yellow"},
    {5762, AVTE_OPTION, &kValueOwnerLists02[8], "other"},
    {5763, AVTE_OPTION, &kValueOwnerLists02[8], "use-ready"},
    {5900, AVTE_OPTION, &kValueOwnerLists02[9], "use-ready"},
    {5901, AVTE_OPTION, &kValueOwnerLists02[9], "hold"},
    {5902, AVTE_OPTION, &kValueOwnerLists02[9], "abort"},
    {5903, AVTE_OPTION, &kValueOwnerLists02[9], "stop"},
    {5850, AVTE_OPTION, &kValueOwnerLists02[10], "object-based"},
    {5851, AVTE_OPTION, &kValueOwnerLists02[10], "pictorial"},
};

void ValDictionary::AddEntries02()
{
    AddRows(kValueRows02);
}
