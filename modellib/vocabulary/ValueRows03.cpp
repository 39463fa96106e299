// Rows of the value table added by ValDictionary::AddEntries03, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "highlight-map" (103)
const FeatureEnum kOwners0[1] = {103};
// "highlight-map-color" (102)
const FeatureEnum kOwners1[1] = {102};
// "hold-for-authentication" (943)
const FeatureEnum kOwners2[1] = {943};
// "host-address-type" (913)
const FeatureEnum kOwners3[1] = {913};
// "image-enhancement" (957)
const FeatureEnum kOwners4[1] = {957};
// "imposition-template" (59)
const FeatureEnum kOwners5[1] = {59};
// "installable-ascii-job-ticket-actual" (546)
const FeatureEnum kOwners6[1] = {546};
// "installable-authentication-module-actual" (814)
const FeatureEnum kOwners7[1] = {814};
// "installable-booklet-module-actual" (265)
const FeatureEnum kOwners8[1] = {265};
// "installable-coil-punch-unit-actual" (756)
const FeatureEnum kOwners9[1] = {756};
// "installable-duplex-unit-actual" (271)
const FeatureEnum kOwners10[1] = {271};
// "installable-enhanced-image-quality-actual" (493)
const FeatureEnum kOwners11[1] = {493};
// "installable-envelope-tray-actual" (933)
const FeatureEnum kOwners12[1] = {933};
// "installable-fax-out-actual" (266)
const FeatureEnum kOwners13[1] = {266};
// "installable-finisher-dfa-actual" (489)
const FeatureEnum kOwners14[1] = {489};
// "installable-hard-drive-actual" (270)
const FeatureEnum kOwners15[1] = {270};
// "installable-heavy-duty-media-kit-actual" (981)
const FeatureEnum kOwners16[1] = {981};
// "installable-high-capacity-feeder-actual" (653)
const FeatureEnum kOwners17[1] = {653};
// "installable-high-capacity-stacker-actual" (1012)
const FeatureEnum kOwners18[1] = {1012};
// "installable-hold-for-authentication-actual" (942)
const FeatureEnum kOwners19[1] = {942};
// "installable-hole-punch-unit-actual" (264)
const FeatureEnum kOwners20[1] = {264};
// "installable-input-paper-trays-actual" (262)
const FeatureEnum kOwners21[1] = {262};

} // namespace

const ValueOwnerList kValueOwnerLists03[22] = {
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

const ValueTableRow kValueRows03[91] = {
    {5852, AVTE_OPTION, &kValueOwnerLists03[0], "presentation"},
    {5853, AVTE_OPTION, &kValueOwnerLists03[0], "color-tables"},
    {5854, AVTE_OPTION, &kValueOwnerLists03[0], "color-to-highlight"},
    {5855, AVTE_OPTION, &kValueOwnerLists03[0], "monochrome-grayscale"},
    {5800, AVTE_OPTION, &kValueOwnerLists03[1], "red"},
    {5801, AVTE_OPTION, &kValueOwnerLists03[1], "green"},
    {5802, AVTE_OPTION, &kValueOwnerLists03[1], "blue"},
    {5803, AVTE_OPTION, &kValueOwnerLists03[1], "cyan"},
    {5804, AVTE_OPTION, &kValueOwnerLists03[1], "magenta"},
    {5805, AVTE_OPTION, &kValueOwnerLists03[1], "black"},
    {5806, AVTE_OPTION, &kValueOwnerLists03[1], "cardinal"},
    {5807, AVTE_OPTION, &kValueOwnerLists03[1], "royal"},
    {5808, AVTE_OPTION, &kValueOwnerLists03[1], "ruby"},
    {5809, AVTE_OPTION, &kValueOwnerLists03[1], "violet"},
    {5810, AVTE_OPTION, &kValueOwnerLists03[1], "brown"},
    {5811, AVTE_OPTION, &kValueOwnerLists03[1], "yellow"},
    {5812, AVTE_OPTION, &kValueOwnerLists03[1], "other"},
    {5813, AVTE_OPTION, &kValueOwnerLists03[1], "use-ready"},
    {10220, AVTE_OPTION, &kValueOwnerLists03[2], "none"},
    {10221, AVTE_OPTION, &kValueOwnerLists03[2], "user-id"},
    {10097, AVTE_OPTION, &kValueOwnerLists03[3], "ipv4"},
    {10098, AVTE_OPTION, &kValueOwnerLists03[3], "ipv6"},
    {10099, AVTE_OPTION, &kValueOwnerLists03[3], "mac"},
    {10246, AVTE_OPTION, &kValueOwnerLists03[4], "off"},
    {10247, AVTE_OPTION, &kValueOwnerLists03[4], "optimal-image-quality"},
    {10252, AVTE_OPTION, &kValueOwnerLists03[4], "automatic"},
    {5510, AVTE_OPTION, &kValueOwnerLists03[5], "none"},
    {5511, AVTE_OPTION, &kValueOwnerLists03[5], "signature"},
    {8700, AVTE_OPTION, &kValueOwnerLists03[6], "ascii-job-ticket-allowed"},
    {8701, AVTE_OPTION, &kValueOwnerLists03[6], "ascii-job-ticket-required"},
    {9815, AVTE_OPTION, &kValueOwnerLists03[7], "common-access-card-piv"},
    {9816, AVTE_OPTION, &kValueOwnerLists03[7], "none"},
    {7835, AVTE_OPTION, &kValueOwnerLists03[8], "installed"},
    {7836, AVTE_OPTION, &kValueOwnerLists03[8], "not-installed"},
    {9700, AVTE_OPTION, &kValueOwnerLists03[9], "installed"},
    {9701, AVTE_OPTION, &kValueOwnerLists03[9], "not-installed"},
    {7860, AVTE_OPTION, &kValueOwnerLists03[10], "not-installed"},
    {7861, AVTE_OPTION, &kValueOwnerLists03[10], "installed"},
    {8670, AVTE_OPTION, &kValueOwnerLists03[11], "not-installed"},
    {8671, AVTE_OPTION, &kValueOwnerLists03[11], "installed"},
    {9822, AVTE_OPTION, &kValueOwnerLists03[12], "not-installed"},
    {9823, AVTE_OPTION, &kValueOwnerLists03[12], "installed"},
    {7920, AVTE_OPTION, &kValueOwnerLists03[13], "not-installed"},
    {7921, AVTE_OPTION, &kValueOwnerLists03[13], "installed"},
    {8640, AVTE_OPTION, &kValueOwnerLists03[14], "not-installed"},
    {8641, AVTE_OPTION, &kValueOwnerLists03[14], "dfa-finisher"},
    {8642, AVTE_OPTION, &kValueOwnerLists03[14], "sbm"},
    {7858, AVTE_OPTION, &kValueOwnerLists03[15], "not-installed"},
    {7859, AVTE_OPTION, &kValueOwnerLists03[15], "installed"},
    {10311, AVTE_OPTION, &kValueOwnerLists03[16], "installed"},
    {10312, AVTE_OPTION, &kValueOwnerLists03[16], "not-installed"},
    {9435, AVTE_OPTION, &kValueOwnerLists03[17], "not-installed"},
    {9436, AVTE_OPTION, &kValueOwnerLists03[17], "hcf"},
    {9888, AVTE_OPTION, &kValueOwnerLists03[17], "hcf-oversized"},
    {9889, AVTE_OPTION, &kValueOwnerLists03[17], "hcf-oversized-2-trays"},
    {10286, AVTE_OPTION, &kValueOwnerLists03[17], "hcf-2-trays"},
    {10344, AVTE_OPTION, &kValueOwnerLists03[18], "not-installed"},
    {10345, AVTE_OPTION, &kValueOwnerLists03[18], "installed"},
    {10215, AVTE_OPTION, &kValueOwnerLists03[19], "pin"},
    {10216, AVTE_OPTION, &kValueOwnerLists03[19], "user-id"},
    {7830, AVTE_OPTION, &kValueOwnerLists03[20], "punch-unknown"},
    {7831, AVTE_OPTION, &kValueOwnerLists03[20], "not-installed"},
    {7832, AVTE_OPTION, &kValueOwnerLists03[20], "punch-3-hole-stack"},
    {7833, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-4-hole-stack"},
    {7834, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-3-hole-stack"},
    {7862, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-3-4-hole-stack"},
    {7870, AVTE_OPTION, &kValueOwnerLists03[20], "punch-4-hole-stack"},
    {7879, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-hole-stack"},
    {7880, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-4-hole"},
    {7881, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-3-hole"},
    {10280, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-3-hole-sheet"},
    {10281, AVTE_OPTION, &kValueOwnerLists03[20], "punch-2-and-4-hole-sheet"},
    {10282, AVTE_OPTION, &kValueOwnerLists03[20], "punch-4-hole-sheet"},
    {7780, AVTE_OPTION, &kValueOwnerLists03[21], "trays-installed"},
    {7781, AVTE_OPTION, &kValueOwnerLists03[21], "not-installed"},
    {7782, AVTE_OPTION, &kValueOwnerLists03[21], "2-trays"},
    {7783, AVTE_OPTION, &kValueOwnerLists03[21], "4-trays"},
    {7784, AVTE_OPTION, &kValueOwnerLists03[21], "1-extra-tray"},
    {7785, AVTE_OPTION, &kValueOwnerLists03[21], "2-extra-trays"},
    {7786, AVTE_OPTION, &kValueOwnerLists03[21], "3-extra-trays"},
    {7867, AVTE_OPTION, &kValueOwnerLists03[21], "5-trays"},
    {7868, AVTE_OPTION, &kValueOwnerLists03[21], "5-trays-high-capacity-tandem-tray"},
    {7869, AVTE_OPTION, &kValueOwnerLists03[21], "extra-trays-not-installed"},
    {7871, AVTE_OPTION, &kValueOwnerLists03[21], "3-trays"},
    {8880, AVTE_OPTION, &kValueOwnerLists03[21], "4-extra-trays"},
    {8881, AVTE_OPTION, &kValueOwnerLists03[21], "1-tray"},
    {8882, AVTE_OPTION, &kValueOwnerLists03[21], "6-trays"},
    {8883, AVTE_OPTION, &kValueOwnerLists03[21], "4-trays-high-capacity-tandem-tray"},
    {9422, AVTE_OPTION, &kValueOwnerLists03[21], "3-trays-high-capacity"},
    {9423, AVTE_OPTION, &kValueOwnerLists03[21], "5-trays-high-capacity"},
    {9424, AVTE_OPTION, &kValueOwnerLists03[21], "4-trays-high-capacity"},
};

void ValDictionary::AddEntries03()
{
    AddRows(kValueRows03);
}
