// Rows of the value table added by ValDictionary::AddEntries23, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "pdl-override-supported" (755)
const FeatureEnum kOwners0[1] = {755};
// "save-disposition" (63), "form-save-disposition" (67), "overlay-save-disposition" (447)
const FeatureEnum kOwners1[3] = {63, 67, 447};
// "media-front-coating" (180), "media-back-coating" (181), "kdrv-media-coating" (444)
const FeatureEnum kOwners2[3] = {180, 181, 444};

} // namespace

const ValueOwnerList kValueOwnerLists23[3] = {
    {kOwners0, 1},
    {kOwners1, 3},
    {kOwners2, 3},
};

const ValueTableRow kValueRows23[12] = {
    // owner list 0
    {9690, AVTE_OPTION, &kValueOwnerLists23[0], "attempted"},
    {9692, AVTE_OPTION, &kValueOwnerLists23[0], "guaranteed"},
    {9691, AVTE_OPTION, &kValueOwnerLists23[0], "not-attempted"},
    // owner list 1
    {5530, AVTE_OPTION, &kValueOwnerLists23[1], "none"},
    {5531, AVTE_OPTION, &kValueOwnerLists23[1], "save-only"},
    {5532, AVTE_OPTION, &kValueOwnerLists23[1], "print-save"},
    // owner list 2
    {6930, AVTE_OPTION, &kValueOwnerLists23[2], "none"},
    {6931, AVTE_OPTION, &kValueOwnerLists23[2], "glossy"},
    {6932, AVTE_OPTION, &kValueOwnerLists23[2], "high-gloss"},
    {6933, AVTE_OPTION, &kValueOwnerLists23[2], "semi-gloss"},
    {6934, AVTE_OPTION, &kValueOwnerLists23[2], "satin"},
    {6935, AVTE_OPTION, &kValueOwnerLists23[2], "matte"},
};

void ValDictionary::AddEntries23()
{
    AddRows(kValueRows23);
}
