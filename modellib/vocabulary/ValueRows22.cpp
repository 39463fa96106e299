// Rows of the value table added by ValDictionary::AddEntries22, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-form-image-shift-units" (77), "kdrv-units" (237), "kdrv-media-size-units" (238)
// "kdrv-media-size-custom-units" (436), "kdrv-ui-booklet-trim-units" (762)
// "kdrv-image-shift-units" (432), "kdrv-trim-size-custom-units" (1000)
// "kdrv-priv-ui-form-image-shift-units" (2358)
const FeatureEnum kOwners0[8] = {77, 237, 238, 436, 762, 432, 1000, 2358};
// "tray-feed" (711), "tray-feed-allowable" (854)
const FeatureEnum kOwners1[2] = {711, 854};
// "media-mismatch-property-policy" (714), "media-mismatch-size-policy" (715)
const FeatureEnum kOwners2[2] = {714, 715};
// "kdrv-ms-resolution" (8), "kdrv-printer-resolution-option" (470)
const FeatureEnum kOwners3[2] = {8, 470};
// "save-document-format" (64), "form-save-format" (68)
const FeatureEnum kOwners4[2] = {64, 68};
// "halftone-graphics" (91), "halftone-images" (92), "halftone-text" (93)
const FeatureEnum kOwners5[3] = {91, 92, 93};

} // namespace

// Each entry pairs a pointer to one of the arrays above with an element count written out by hand,
// and ValueOwnerList::Features() builds its span from that pair alone. The count has to equal the
// array's length: 8 for kOwners0, 3 for kOwners5 and 2 for the four between. A larger count would
// send readers past the array, a smaller one would hide the last owners. Position matters too,
// because the rows below pick their set by index, so moving an entry gives a whole run of rows
// other owners. The kOwners arrays have internal linkage, which lets ValueRows23.cpp reuse the
// names.
const ValueOwnerList kValueOwnerLists22[6] = {
    {kOwners0, 8},
    {kOwners1, 2},
    {kOwners2, 2},
    {kOwners3, 2},
    {kOwners4, 2},
    {kOwners5, 3},
};

// The rows form six runs of 3, 3, 5, 10, 5 and 71, which add up to the declared 97. One row too
// many does not compile, but one too few leaves a zero-filled last row with null owners and name,
// while the total still agrees because it is taken from the bound. Numbers do not follow position:
// 5029 stands between 5021 and 5022, and 9550 and 9551 stand between 5703 and 5704. A name alone
// does not identify a value either: "none" is 5640 here, and 5530 and 6930 in ValueRows23.cpp.
const ValueTableRow kValueRows22[97] = {
    // owner list 0
    {7490, AVTE_OPTION, &kValueOwnerLists22[0], "drv-units-system-default"},
    {7491, AVTE_OPTION, &kValueOwnerLists22[0], "drv-units-millimeters"},
    {7492, AVTE_OPTION, &kValueOwnerLists22[0], "drv-units-inches"},
    // owner list 1
    {9605, AVTE_OPTION, &kValueOwnerLists22[1], "manual"},
    {9606, AVTE_OPTION, &kValueOwnerLists22[1], "stack"},
    {9607, AVTE_OPTION, &kValueOwnerLists22[1], "manual-check"},
    // owner list 2
    {9610, AVTE_OPTION, &kValueOwnerLists22[2], "mismatch-switch-else-run-and-prompt"},
    {9611, AVTE_OPTION, &kValueOwnerLists22[2], "mismatch-run-and-prompt"},
    {9612, AVTE_OPTION, &kValueOwnerLists22[2], "mismatch-ignore"},
    {9613, AVTE_OPTION, &kValueOwnerLists22[2], "mismatch-size-clip-to-max-page"},
    {9614, AVTE_OPTION, &kValueOwnerLists22[2], "mismatch-size-fit-to-page"},
    // owner list 3
    {5020, AVTE_OPTION, &kValueOwnerLists22[3], "200 x 200 x 3"},
    {5021, AVTE_OPTION, &kValueOwnerLists22[3], "300 x 300 x 3"},
    {5029, AVTE_OPTION, &kValueOwnerLists22[3], "400 x 200 x 3"},
    {5022, AVTE_OPTION, &kValueOwnerLists22[3], "400 x 400 x 3"},
    {5023, AVTE_OPTION, &kValueOwnerLists22[3], "600 x 600 x 3"},
    {5024, AVTE_OPTION, &kValueOwnerLists22[3], "600 x 1200 x 3"},
    {5025, AVTE_OPTION, &kValueOwnerLists22[3], "1200 x 600 x 3"},
    {5026, AVTE_OPTION, &kValueOwnerLists22[3], "1200 x 1200 x 3"},
    {5027, AVTE_OPTION, &kValueOwnerLists22[3], "1800 x 1800 x 3"},
    {5028, AVTE_OPTION, &kValueOwnerLists22[3], "2400 x 2400 x 3"},
    // owner list 4
    {5550, AVTE_OPTION, &kValueOwnerLists22[4], "application/X-fast-reprint"},
    {5551, AVTE_OPTION, &kValueOwnerLists22[4], "application/X-fast-reprint-and-dri"},
    {5552, AVTE_OPTION, &kValueOwnerLists22[4], "application/X-single-page-tiff"},
    {5553, AVTE_OPTION, &kValueOwnerLists22[4], "application/X-multi-page-tiff"},
    {5554, AVTE_OPTION, &kValueOwnerLists22[4], "application/pdf"},
    // owner list 5
    {5640, AVTE_OPTION, &kValueOwnerLists22[5], "none"},
    {5641, AVTE_OPTION, &kValueOwnerLists22[5], "low-frequency-dot"},
    {5642, AVTE_OPTION, &kValueOwnerLists22[5], "mid-frequency-dot"},
    {5643, AVTE_OPTION, &kValueOwnerLists22[5], "high-frequency-dot"},
    {5644, AVTE_OPTION, &kValueOwnerLists22[5], "highest-frequency-dot"},
    {5645, AVTE_OPTION, &kValueOwnerLists22[5], "low-frequency-line"},
    {5646, AVTE_OPTION, &kValueOwnerLists22[5], "mid-frequency-line"},
    {5647, AVTE_OPTION, &kValueOwnerLists22[5], "high-frequency-line"},
    {5648, AVTE_OPTION, &kValueOwnerLists22[5], "highest-frequency-line"},
    {5649, AVTE_OPTION, &kValueOwnerLists22[5], "stochastic"},
    {5650, AVTE_OPTION, &kValueOwnerLists22[5], "42-lpi"},
    {5651, AVTE_OPTION, &kValueOwnerLists22[5], "53-lpi"},
    {5652, AVTE_OPTION, &kValueOwnerLists22[5], "54-lpi"},
    {5653, AVTE_OPTION, &kValueOwnerLists22[5], "56-lpi"},
    {5654, AVTE_OPTION, &kValueOwnerLists22[5], "60-lpi"},
    {5655, AVTE_OPTION, &kValueOwnerLists22[5], "71-lpi"},
    {5656, AVTE_OPTION, &kValueOwnerLists22[5], "85-lpi"},
    {5657, AVTE_OPTION, &kValueOwnerLists22[5], "85-lpi-enhanced"},
    {5658, AVTE_OPTION, &kValueOwnerLists22[5], "85-lpi-normal"},
    {5659, AVTE_OPTION, &kValueOwnerLists22[5], "85-lpi-light"},
    {5660, AVTE_OPTION, &kValueOwnerLists22[5], "85-lpi-dark"},
    {5661, AVTE_OPTION, &kValueOwnerLists22[5], "106-lpi"},
    {5662, AVTE_OPTION, &kValueOwnerLists22[5], "106-lpi-enhanced"},
    {5663, AVTE_OPTION, &kValueOwnerLists22[5], "106-lpi-normal"},
    {5664, AVTE_OPTION, &kValueOwnerLists22[5], "106-lpi-light"},
    {5665, AVTE_OPTION, &kValueOwnerLists22[5], "106-lpi-dark"},
    {5666, AVTE_OPTION, &kValueOwnerLists22[5], "107-lpi-normal"},
    {5667, AVTE_OPTION, &kValueOwnerLists22[5], "107-lpi-light"},
    {5668, AVTE_OPTION, &kValueOwnerLists22[5], "107-lpi-dark"},
    {5669, AVTE_OPTION, &kValueOwnerLists22[5], "120-lpi"},
    {5670, AVTE_OPTION, &kValueOwnerLists22[5], "120-lpi-normal"},
    {5671, AVTE_OPTION, &kValueOwnerLists22[5], "120-lpi-light"},
    {5672, AVTE_OPTION, &kValueOwnerLists22[5], "120-lpi-dark"},
    {5673, AVTE_OPTION, &kValueOwnerLists22[5], "125-lpi"},
    {5674, AVTE_OPTION, &kValueOwnerLists22[5], "125-lpi-normal"},
    {5675, AVTE_OPTION, &kValueOwnerLists22[5], "125-lpi-light"},
    {5676, AVTE_OPTION, &kValueOwnerLists22[5], "125-lpi-dark"},
    {5677, AVTE_OPTION, &kValueOwnerLists22[5], "134-lpi"},
    {5678, AVTE_OPTION, &kValueOwnerLists22[5], "134-lpi-normal"},
    {5679, AVTE_OPTION, &kValueOwnerLists22[5], "134-lpi-light"},
    {5680, AVTE_OPTION, &kValueOwnerLists22[5], "134-lpi-dark"},
    {5681, AVTE_OPTION, &kValueOwnerLists22[5], "141-lpi"},
    {5682, AVTE_OPTION, &kValueOwnerLists22[5], "150-dpi"},
    {5683, AVTE_OPTION, &kValueOwnerLists22[5], "150-lpi"},
    {5684, AVTE_OPTION, &kValueOwnerLists22[5], "156-lpi"},
    {5685, AVTE_OPTION, &kValueOwnerLists22[5], "171-lpi"},
    {5686, AVTE_OPTION, &kValueOwnerLists22[5], "175-dpi"},
    {5687, AVTE_OPTION, &kValueOwnerLists22[5], "175-lpi"},
    {5688, AVTE_OPTION, &kValueOwnerLists22[5], "200-dpi"},
    {5689, AVTE_OPTION, &kValueOwnerLists22[5], "200-lpi"},
    {5690, AVTE_OPTION, &kValueOwnerLists22[5], "300-dpi"},
    {5691, AVTE_OPTION, &kValueOwnerLists22[5], "300-lpi"},
    {5692, AVTE_OPTION, &kValueOwnerLists22[5], "600-dpi"},
    {5693, AVTE_OPTION, &kValueOwnerLists22[5], "600-lpi"},
    {5694, AVTE_OPTION, &kValueOwnerLists22[5], "ht1-cf"},
    {5695, AVTE_OPTION, &kValueOwnerLists22[5], "ht2-cf"},
    {5696, AVTE_OPTION, &kValueOwnerLists22[5], "156-lpi-normal"},
    {5697, AVTE_OPTION, &kValueOwnerLists22[5], "156-lpi-light"},
    {5698, AVTE_OPTION, &kValueOwnerLists22[5], "156-lpi-dark"},
    {5699, AVTE_OPTION, &kValueOwnerLists22[5], "134-lpi-enhanced"},
    {5700, AVTE_OPTION, &kValueOwnerLists22[5], "150-lpi-enhanced"},
    {5701, AVTE_OPTION, &kValueOwnerLists22[5], "190-lpi-enhanced"},
    {5702, AVTE_OPTION, &kValueOwnerLists22[5], "212-lpi-enhanced"},
    {5703, AVTE_OPTION, &kValueOwnerLists22[5], "283-lpi-enhanced"},
    {9550, AVTE_OPTION, &kValueOwnerLists22[5], "ignore-pdl"},
    {9551, AVTE_OPTION, &kValueOwnerLists22[5], "use-pdl"},
    {5704, AVTE_OPTION, &kValueOwnerLists22[5], "160-dpi"},
    {5705, AVTE_OPTION, &kValueOwnerLists22[5], "180-dpi"},
    {5706, AVTE_OPTION, &kValueOwnerLists22[5], "210-dpi"},
    {5707, AVTE_OPTION, &kValueOwnerLists22[5], "250-dpi"},
    {5708, AVTE_OPTION, &kValueOwnerLists22[5], "180-250-dpi"},
};

// AddAllEntries runs this as its 22nd step, so row 7490 is the 2697th of a full build: the chunks
// before it hold 2805 - 97 - 12 = 2696 rows. It can also be called alone, and the sink then
// receives just these 97 rows. Nothing records that it has run, so a second call on the same
// holder hands the same rows over again.
void ValDictionary::AddEntries22()
{
    // The array converts to a std::span whose length is the declared bound, so no count has to be
    // repeated here. AddRows passes references into this constant array, which lives as long as
    // the program. The owners pointer a sink sees is therefore the address of an entry in
    // kValueOwnerLists22 and can be compared to find the sets: rows 5640 to 5708, 9550 and 9551
    // all give &kValueOwnerLists22[5].
    AddRows(kValueRows22);
}
