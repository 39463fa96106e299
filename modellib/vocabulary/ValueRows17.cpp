// Rows of the value table added by ValDictionary::AddEntries17, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-universal-driver-models" (574)
const FeatureEnum kOwners0[1] = {574};
// "kdrv-watermark-firstpage" (157)
const FeatureEnum kOwners1[1] = {157};
// "ksdf-mime-type" (657)
const FeatureEnum kOwners2[1] = {657};

} // namespace

const ValueOwnerList kValueOwnerLists17[3] = {
    {kOwners0, 1},
    {kOwners1, 1},
    {kOwners2, 1},
};

const ValueTableRow kValueRows17[6] = {
    {10181, AVTE_OPTION, &kValueOwnerLists17[0], "kdrv-upd-family_e_mono"},
    {7480, AVTE_OPTION, &kValueOwnerLists17[1], "wm-first-page-only-on"},
    {7481, AVTE_OPTION, &kValueOwnerLists17[1], "wm-first-page-only-off"},
    {9930, AVTE_OPTION, &kValueOwnerLists17[2], "application/vnd.kovra-cbr+xml"},
    {9931, AVTE_OPTION, &kValueOwnerLists17[2], "application/vnd.kovra-get-jobs+xml"},
    {9932, AVTE_OPTION, &kValueOwnerLists17[2], "application/vnd.kovra-kcap+xml"},
};

void ValDictionary::AddEntries17()
{
    AddRows(kValueRows17);
}
