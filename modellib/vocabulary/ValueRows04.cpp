// Rows of the value table added by ValDictionary::AddEntries04, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "installable-input-paper-trays-actual" (262)
const FeatureEnum kOwners0[1] = {262};
// "installable-inserter-unit-actual" (458)
const FeatureEnum kOwners1[1] = {458};
// "installable-job-storage-actual" (267)
const FeatureEnum kOwners2[1] = {267};
// "installable-mailbox-unit-actual" (1007)
const FeatureEnum kOwners3[1] = {1007};
// "installable-output-bin-side-actual" (826)
const FeatureEnum kOwners4[1] = {826};
// "installable-output-delivery-unit-actual" (263)
const FeatureEnum kOwners5[1] = {263};

} // namespace

const ValueOwnerList kValueOwnerLists04[6] = {
    {kOwners0, 1},
    {kOwners1, 1},
    {kOwners2, 1},
    {kOwners3, 1},
    {kOwners4, 1},
    {kOwners5, 1},
};

const ValueTableRow kValueRows04[91] = {
    {10182, AVTE_OPTION, &kValueOwnerLists04[0], "6-trays-high-capacity"},
    {10183, AVTE_OPTION, &kValueOwnerLists04[0], "6-trays-high-capacity-tandem-tray"},
    {8300, AVTE_OPTION, &kValueOwnerLists04[1], "not-installed"},
    {8301, AVTE_OPTION, &kValueOwnerLists04[1], "installed"},
    {8310, AVTE_OPTION, &kValueOwnerLists04[2], "not-installed"},
    {8311, AVTE_OPTION, &kValueOwnerLists04[2], "installed"},
    {8312, AVTE_OPTION, &kValueOwnerLists04[2], "hard-drive"},
    {8313, AVTE_OPTION, &kValueOwnerLists04[2], "secure-digital-card"},
    {8314, AVTE_OPTION, &kValueOwnerLists04[2], "ram-disk"},
    {10337, AVTE_OPTION, &kValueOwnerLists04[3], "not-installed"},
    {10338, AVTE_OPTION, &kValueOwnerLists04[3], "mailbox-bins-10"},
    {9820, AVTE_OPTION, &kValueOwnerLists04[4], "not-installed"},
    {9821, AVTE_OPTION, &kValueOwnerLists04[4], "installed"},
    {7787, AVTE_OPTION, &kValueOwnerLists04[5], "installed"},
    {7788, AVTE_OPTION, &kValueOwnerLists04[5], "not-installed"},
    {7789, AVTE_OPTION, &kValueOwnerLists04[5], "offset-catch-tray"},
    {7790, AVTE_OPTION, &kValueOwnerLists04[5], "simple-catch-tray"},
    {7791, AVTE_OPTION, &kValueOwnerLists04[5], "oct-mailbox"},
    {7792, AVTE_OPTION, &kValueOwnerLists04[5], "sct-mailbox"},
    {7793, AVTE_OPTION, &kValueOwnerLists04[5], "oct-mailbox-stapler"},
    {7794, AVTE_OPTION, &kValueOwnerLists04[5], "sct-mailbox-stapler"},
    {7795, AVTE_OPTION, &kValueOwnerLists04[5], "basic-office-finisher"},
    {7796, AVTE_OPTION, &kValueOwnerLists04[5], "office-finisher"},
    {7797, AVTE_OPTION, &kValueOwnerLists04[5], "advanced-office-finisher"},
    {7798, AVTE_OPTION, &kValueOwnerLists04[5], "standard-finisher"},
    {7799, AVTE_OPTION, &kValueOwnerLists04[5], "professional-finisher"},
    {7800, AVTE_OPTION, &kValueOwnerLists04[5], "dfa-compliant"},
    {7801, AVTE_OPTION, &kValueOwnerLists04[5], "hcs"},
    {7802, AVTE_OPTION, &kValueOwnerLists04[5], "ehcs"},
    {7803, AVTE_OPTION, &kValueOwnerLists04[5], "hcss"},
    {7804, AVTE_OPTION, &kValueOwnerLists04[5], "hvf"},
    {7805, AVTE_OPTION, &kValueOwnerLists04[5], "hvf-bm"},
    {7807, AVTE_OPTION, &kValueOwnerLists04[5], "d-class-finisher"},
    {7808, AVTE_OPTION, &kValueOwnerLists04[5], "d-class-finisher-advanced"},
    {7809, AVTE_OPTION, &kValueOwnerLists04[5], "d-class-finisher-professional"},
    {7810, AVTE_OPTION, &kValueOwnerLists04[5], "d-class-finisher-production"},
    {7811, AVTE_OPTION, &kValueOwnerLists04[5], "c-class-finisher-advanced"},
    {7812, AVTE_OPTION, &kValueOwnerLists04[5], "c-class-finisher-professional"},
    {7813, AVTE_OPTION, &kValueOwnerLists04[5], "sbm"},
    {7814, AVTE_OPTION, &kValueOwnerLists04[5], "standard-finisher-main"},
    {7815, AVTE_OPTION, &kValueOwnerLists04[5], "standard-finisher-sb"},
    {7816, AVTE_OPTION, &kValueOwnerLists04[5], "dfa-compliant-main"},
    {7817, AVTE_OPTION, &kValueOwnerLists04[5], "dfa-compliant-sb"},
    {7818, AVTE_OPTION, &kValueOwnerLists04[5], "dfa-compliant-custom"},
    {7819, AVTE_OPTION, &kValueOwnerLists04[5], "ehcs-80"},
    {7820, AVTE_OPTION, &kValueOwnerLists04[5], "ehcss-80"},
    {7821, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-dfa"},
    {7822, AVTE_OPTION, &kValueOwnerLists04[5], "css"},
    {7824, AVTE_OPTION, &kValueOwnerLists04[5], "professional-mff"},
    {7825, AVTE_OPTION, &kValueOwnerLists04[5], "bfm"},
    {7826, AVTE_OPTION, &kValueOwnerLists04[5], "ftm"},
    {7827, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-bfm"},
    {7828, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-ftm"},
    {7829, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-bfm-ftm"},
    {7864, AVTE_OPTION, &kValueOwnerLists04[5], "b-type-finisher"},
    {7865, AVTE_OPTION, &kValueOwnerLists04[5], "c-type-finisher"},
    {7866, AVTE_OPTION, &kValueOwnerLists04[5], "c-type-finisher-booklet-maker"},
    {7872, AVTE_OPTION, &kValueOwnerLists04[5], "sbm-folder"},
    {7873, AVTE_OPTION, &kValueOwnerLists04[5], "tu-stacker"},
    {7874, AVTE_OPTION, &kValueOwnerLists04[5], "tu-advanced"},
    {7875, AVTE_OPTION, &kValueOwnerLists04[5], "tu-professional"},
    {7942, AVTE_OPTION, &kValueOwnerLists04[5], "professional-plus-mff"},
    {7943, AVTE_OPTION, &kValueOwnerLists04[5], "ftms"},
    {7944, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-ftms"},
    {7945, AVTE_OPTION, &kValueOwnerLists04[5], "ftms-ftms"},
    {7946, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-ftms-ftms"},
    {7947, AVTE_OPTION, &kValueOwnerLists04[5], "bfm-bfm-ftms"},
    {7948, AVTE_OPTION, &kValueOwnerLists04[5], "tu-professional-2"},
    {7949, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-hcs"},
    {7950, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-hcs-dfa"},
    {7951, AVTE_OPTION, &kValueOwnerLists04[5], "d3-class-finisher-hcs-hcs"},
    {8885, AVTE_OPTION, &kValueOwnerLists04[5], "output-bin-500-sheet"},
    {8886, AVTE_OPTION, &kValueOwnerLists04[5], "d-booklet-maker"},
    {8887, AVTE_OPTION, &kValueOwnerLists04[5], "d-booklet-maker-fold"},
    {8888, AVTE_OPTION, &kValueOwnerLists04[5], "a-type-finisher"},
    {8889, AVTE_OPTION, &kValueOwnerLists04[5], "type-sb"},
    {8890, AVTE_OPTION, &kValueOwnerLists04[5], "type-sb-booklet-maker"},
    {8891, AVTE_OPTION, &kValueOwnerLists04[5], "d3-class-finisher"},
    {8892, AVTE_OPTION, &kValueOwnerLists04[5], "d3-class-finisher-hcs"},
    {8893, AVTE_OPTION, &kValueOwnerLists04[5], "professional-mff-tasrend"},
    {8894, AVTE_OPTION, &kValueOwnerLists04[5], "main-tray"},
    {8895, AVTE_OPTION, &kValueOwnerLists04[5], "office-finisher-booklet-maker"},
    {8896, AVTE_OPTION, &kValueOwnerLists04[5], "ab-type-finisher"},
    {9890, AVTE_OPTION, &kValueOwnerLists04[5], "d-fold"},
    {10287, AVTE_OPTION, &kValueOwnerLists04[5], "standard-finisher-ftm"},
    {10288, AVTE_OPTION, &kValueOwnerLists04[5], "booklet-finisher"},
    {10289, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-standard-finisher"},
    {10292, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-booklet-finisher"},
    {10293, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-standard-finisher-ftm"},
    {10341, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-hcs-standard-finisher"},
    {10342, AVTE_OPTION, &kValueOwnerLists04[5], "hcs-hcs-booklet-maker-finisher"},
};

void ValDictionary::AddEntries04()
{
    AddRows(kValueRows04);
}
