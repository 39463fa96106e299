// The generated value table: chunk functions, owner lists, numbering and the
// names that must be stored exactly as spelt.

#include "modellib/vocabulary/ValueTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/tests/test_vocabulary_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

using namespace VocabularyIds;

namespace {

using RecordingSink = vocabtest::ValueRows;
using vocabtest::AllValueRows;

// Copies the owners into a vector in their stored order. Vector equality compares element by
// element, so the tests that use this check the order of an owner list as well as its members.
std::vector<FeatureEnum> Owners(const ValueTableRow& row)
{
    const auto f = row.owners->Features();
    return {f.begin(), f.end()};
}

// Linear search through the row's owners. It finds a feature at any place in the list, so a row
// with shared owners counts for each of them.
bool Owns(const ValueTableRow& row, FeatureEnum feature)
{
    const auto f = row.owners->Features();
    return std::find(f.begin(), f.end(), feature) != f.end();
}

// Scans the whole table in build order and returns the first match, or nullptr when no row has the
// number. The Invariants test checks that numbers do not repeat, so the first match is also the
// only one.
const ValueTableRow* FindByNumber(ValueEnum value)
{
    for (const ValueTableRow* row : AllValueRows())
        if (row->valueEnum == value)
            return row;
    return nullptr;
}

// The value a feature has under a name, as the name index would find it.
const ValueTableRow* FindByName(FeatureEnum feature, std::string_view name)
{
    // Both conditions are needed because names repeat across features: "tray-1" is 7153 for
    // feature 162 but 6412 for feature 139. Invariants checks that one feature never owns a name
    // twice, which makes the first match unambiguous.
    for (const ValueTableRow* row : AllValueRows())
        if (name == row->name && Owns(*row, feature))
            return row;
    return nullptr;
}

// The order matters here: these lists are compared as vectors with the stored owner lists, so
// sorting them would make SharedOwnerLists and SpotChecks fail.
const std::vector<FeatureEnum> kMediaAndTrayFeatures = {162, 163, 177, 573, 191, 193, 944, 803, 710, 2069, 2335};
const std::vector<FeatureEnum> kMediaTypeFeatures = {175, 859, 2411, 2410};

} // namespace

// Pins the boundaries of the numbering. Runtime numbers start directly after the last table number
// (11034 + 1 = 11035), so the two ranges do not overlap. The range spans 6034 numbers for 2805
// rows, so many numbers inside it stay unused.
TEST(ValueTable, NumberRanges)
{
    EXPECT_EQ(kFirstTableValueEnum, 5001);
    EXPECT_EQ(kLastTableValueEnum, 11034);
    EXPECT_EQ(kFirstRuntimeValueEnum, 11035);
    EXPECT_EQ(kUnspecifiedValueEnum, 5001);
    EXPECT_EQ(kAnyFeatureEnum, 1);
    EXPECT_EQ(AVTE_OPTION, 2);
}

// Walks the chunks and the collected rows side by side. The comparison is by address, so a row has
// to be the very element of its chunk's array, at the right place, and not merely one with equal
// content.
TEST(ValueTable, BuilderRunsTheChunkFunctionsInOrder)
{
    const auto& rows = AllValueRows();
    ASSERT_EQ(rows.size(), kValueTableRowCount);
    const auto chunks = GetValueTableChunks();
    ASSERT_EQ(chunks.size(), kValueTableChunkCount);
    std::size_t next = 0;
    for (const ValueTableChunk& chunk : chunks) {
        // next is the number of rows in the chunks already passed, so next + i is the row's place
        // in the whole table. For the second chunk it starts at 92, the row count of the first.
        for (uint32_t i = 0; i < chunk.rowCount; ++i)
            EXPECT_EQ(rows.at(next + i), &chunk.rows[i]) << chunk.functionName << " row " << i;
        next += chunk.rowCount;
    }
    // Shows that the chunk sizes add up to the full table. Without it, rows left over after the
    // last chunk would go unnoticed, since the loop looks only at positions that a chunk covers.
    EXPECT_EQ(next, kValueTableRowCount);
}

// Runs each chunk function alone and compares what it emits with the expected count and end names,
// and with the chunk's entry in the table. Adding or removing a row means changing the count here
// and both totals below.
TEST(ValueTable, EachChunkFunctionAddsItsRows)
{
    struct Case {
        // A pointer to member function, so that one loop can call each chunk function separately
        // on its own holder.
        void (ValDictionary::*function)();
        const char* name;
        uint32_t rows;
        const char* first;
        const char* last;
        bool shared;
        uint32_t lists;   // owner lists of a chunk with shared lists
    };
    // The order of the cases must be that of GetValueTableChunks(), because case i is checked
    // against chunks[i].
    const Case cases[] = {
        {&ValDictionary::AddEntries01, "AddEntries01", 92, "unspecified", "saturday", false, 0},
        {&ValDictionary::AddEntries02, "AddEntries02", 91, "application/postscript", "pictorial", false, 0},
        {&ValDictionary::AddEntries03, "AddEntries03", 91, "presentation", "4-trays-high-capacity", false, 0},
        {&ValDictionary::AddEntries04, "AddEntries04", 91, "6-trays-high-capacity", "hcs-hcs-booklet-maker-finisher", false, 0},
        {&ValDictionary::AddEntries05, "AddEntries05", 91, "hcs-hcs-standard-finisher-ftm", "job-hold-until-specified", false, 0},
        {&ValDictionary::AddEntries06, "AddEntries06", 91, "resources-are-not-supported", "center-bottom", false, 0},
        {&ValDictionary::AddEntries07, "AddEntries07", 91, "tray-hcs", "output-area-full", false, 0},
        {&ValDictionary::AddEntries08, "AddEntries08", 91, "output-tray-missing", "drv-anchor-point-right", false, 0},
        {&ValDictionary::AddEntries09, "AddEntries09", 91, "drv-anchor-point-bottom-right", "black-and-white-only-enabled", false, 0},
        {&ValDictionary::AddEntries10, "AddEntries10", 91, "black-and-white-only-disabled", "bind-on-long-edge", false, 0},
        {&ValDictionary::AddEntries11, "AddEntries11", 91, "bind-on-short-edge", "no", false, 0},
        {&ValDictionary::AddEntries12, "AddEntries12", 91, "pl", "off", false, 0},
        {&ValDictionary::AddEntries13, "AddEntries13", 91, "saved-job", "kdrv-dark", false, 0},
        {&ValDictionary::AddEntries14, "AddEntries14", 91, "kdrv-very-dark", "kdrv-priv-ui-pb-Port-right", false, 0},
        {&ValDictionary::AddEntries15, "AddEntries15", 91, "kdrv-priv-ui-pb-land-top", "color-access-show_ui", false, 0},
        {&ValDictionary::AddEntries16, "AddEntries16", 91, "kdrv-20", "kdrv-walkup", false, 0},
        {&ValDictionary::AddEntries17, "AddEntries17", 6, "kdrv-upd-family_e_mono", "application/vnd.kovra-kcap+xml", false, 0},
        {&ValDictionary::AddEntries18, "AddEntries18", 160, "ms-portrait", "na-12.5x18.5", true, 8},
        {&ValDictionary::AddEntries19, "AddEntries19", 296, "stationery", "use-any", true, 1},
        {&ValDictionary::AddEntries20, "AddEntries20", 657, "weight-light", "cotton", true, 6},
        {&ValDictionary::AddEntries21, "AddEntries21", 120, "kdrv-margins-standard", "Direct CMYK", true, 14},
        {&ValDictionary::AddEntries22, "AddEntries22", 97, "drv-units-system-default", "180-250-dpi", true, 6},
        {&ValDictionary::AddEntries23, "AddEntries23", 12, "attempted", "matte", true, 3},
    };
    const auto chunks = GetValueTableChunks();
    std::size_t total = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A fresh sink for each case, so that the count and the front and back rows belong to this
        // one function and not to the ones run before it.
        RecordingSink sink;
        ValDictionary holder(sink);
        (holder.*c.function)();
        // An ASSERT, because front() and back() below need a non-empty vector. Each expected count
        // is above zero, so a match guarantees that.
        ASSERT_EQ(sink.rows.size(), c.rows);
        EXPECT_STREQ(sink.rows.front()->name, c.first);
        EXPECT_STREQ(sink.rows.back()->name, c.last);
        EXPECT_STREQ(chunks[i].functionName, c.name);
        // Compares addresses: the first row handed to the sink has to be the start of the chunk's
        // own array.
        EXPECT_EQ(chunks[i].rows, sink.rows.front());
        EXPECT_EQ(chunks[i].sharedOwnerLists, c.shared);
        // The list count is compared only for chunks with shared lists; the zeros in the other
        // cases are not checked against anything.
        if (c.shared) {
            EXPECT_EQ(chunks[i].ownerListCount, c.lists);
        }
        total += sink.rows.size();
        // i counts from 0, so 19 is AddEntries20. The sum so far is 92 + 15 * 91 + 6 = 1463 for
        // the first seventeen, then 160 + 296 + 657, which gives 2576.
        if (i == 19) {
            EXPECT_EQ(total, 2576u);   // the first twenty chunk functions
        }
    }
    EXPECT_EQ(total, 2805u);
}

// Rules that hold for each row by itself and for the table as a whole. Other tests lean on them,
// above all on unique numbers and on unique names within a feature.
TEST(ValueTable, Invariants)
{
    std::set<ValueEnum> numbers;
    std::set<std::pair<FeatureEnum, std::string>> featureNames;
    // Besides letters and digits, names may hold a space and a few signs; "Japan Color 2001
    // (Type1:Art) CMYK", for one, needs the space, the parentheses and the colon. A name with any
    // other character fails here until the set is widened.
    const std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ()+-./:_";
    for (const ValueTableRow* row : AllValueRows()) {
        SCOPED_TRACE(row->name);
        // insert() reports false in second when the number is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(numbers.insert(row->valueEnum).second) << "repeated number " << row->valueEnum;
        EXPECT_GE(row->valueEnum, kFirstTableValueEnum);
        EXPECT_LE(row->valueEnum, kLastTableValueEnum);
        EXPECT_EQ(row->kind, AVTE_OPTION);
        const std::string_view name = row->name;
        EXPECT_GE(name.size(), 1u);
        EXPECT_LE(name.size(), 55u);
        EXPECT_EQ(name.find_first_not_of(allowed), std::string_view::npos);
        // Has to stop the test on failure, because Owners() on the next line reads through this
        // pointer.
        ASSERT_NE(row->owners, nullptr);
        const auto owners = Owners(*row);
        ASSERT_GE(owners.size(), 1u);
        // A set drops duplicates, so it is smaller than the vector exactly when a feature stands
        // twice in the list.
        EXPECT_EQ(std::set<FeatureEnum>(owners.begin(), owners.end()).size(), owners.size()) << "owner twice";
        for (FeatureEnum f : owners) {
            // The key is the pair of feature and name. Two features may use one name for different
            // values, but within a feature a name must lead to a single row.
            EXPECT_TRUE(featureNames.insert({f, row->name}).second) << "feature " << f << " owns the name twice";
            EXPECT_GE(f, 1);
            EXPECT_LE(f, 2417);
        }
    }
    EXPECT_EQ(numbers.size(), 2805u);
    // The set is sorted, so its first and last elements are the lowest and highest numbers.
    // Together with the range checks above, this shows that both ends of the range are really in
    // use.
    EXPECT_EQ(*numbers.begin(), 5001);
    EXPECT_EQ(*numbers.rbegin(), 11034);
}

// The wildcard feature stands on the first row and on no other. The loop leaves out that row by
// its address, not by its name or number.
TEST(ValueTable, AnyFeatureOwnsOnlyUnspecified)
{
    const ValueTableRow& first = *AllValueRows().front();
    EXPECT_EQ(first.valueEnum, 5001);
    EXPECT_STREQ(first.name, "unspecified");
    EXPECT_EQ(Owners(first), std::vector<FeatureEnum>{kAnyFeatureEnum});
    for (const ValueTableRow* row : AllValueRows())
        if (row != &first) {
            EXPECT_FALSE(Owns(*row, kAnyFeatureEnum)) << row->name;
        }
}

// Checks that each of these rows has a single owner and that the rows of a feature form one
// unbroken group. The features seen are collected in single, so that the later chunks can be shown
// to use none of them.
TEST(ValueTable, OneOwnerPerRowInTheFirstSeventeenChunks)
{
    const auto chunks = GetValueTableChunks();
    std::set<FeatureEnum> single;
    std::set<FeatureEnum> finished;
    // No owner is 0, so the first row always opens a group. The value is kept from chunk to chunk:
    // feature 103 ends the second chunk and begins the third, yet counts as one group.
    FeatureEnum current = 0;
    int groups = 0;
    for (std::size_t c = 0; c < 17; ++c) {
        for (uint32_t i = 0; i < chunks[c].rowCount; ++i) {
            const ValueTableRow& row = chunks[c].rows[i];
            ASSERT_EQ(row.owners->featureCount, 1u) << row.name;
            const FeatureEnum f = row.owners->features[0];
            single.insert(f);
            // Rows stand grouped by feature; a group may run on into the next chunk.
            if (f != current) {
                // A feature enters finished when the next one begins. If it turns up again later,
                // its rows are split into two groups and this check fails.
                EXPECT_FALSE(finished.count(f)) << "feature " << f << " comes back";
                finished.insert(current);
                current = f;
                ++groups;
            }
        }
    }
    EXPECT_EQ(groups, 300);   // feature number 1 and 299 features

    // The features of the shared value sets have no values of their own elsewhere.
    for (std::size_t c = 17; c < chunks.size(); ++c)
        for (uint32_t i = 0; i < chunks[c].rowCount; ++i)
            for (FeatureEnum f : Owners(chunks[c].rows[i]))
                EXPECT_FALSE(single.count(f)) << "feature " << f << " in " << chunks[c].functionName;
}

TEST(ValueTable, OwnerFeaturesPerChunk)
{
    const auto chunks = GetValueTableChunks();
    // Counts distinct owners over an inclusive span of chunks. A feature with rows in two chunks
    // of the span counts once.
    auto featuresOf = [&](std::size_t first, std::size_t last) {   // 1-based chunk numbers
        std::set<FeatureEnum> features;
        for (std::size_t c = first; c <= last; ++c)
            for (uint32_t i = 0; i < chunks[c - 1].rowCount; ++i)
                for (FeatureEnum f : Owners(chunks[c - 1].rows[i]))
                    features.insert(f);
        return features.size();
    };
    EXPECT_EQ(featuresOf(1, 4), 58u);   // feature number 1 and 57 features
    // Less than the sum of the single chunks, 30 + 18 + 22 + 24 = 94, because features 652, 840
    // and 860 each run across a seam within the span. In the same way chunks 13 to 15 give 14 + 25
    // + 28 - 2 = 65.
    EXPECT_EQ(featuresOf(9, 12), 91u);
    EXPECT_EQ(featuresOf(13, 15), 65u);
    const std::pair<std::size_t, std::size_t> perChunk[] = {
        {9, 30}, {10, 18}, {11, 22}, {12, 24}, {13, 14}, {14, 25}, {15, 28}, {16, 21}, {17, 3}, {19, 4}, {20, 22},
    };
    for (const auto& [chunk, expected] : perChunk)
        EXPECT_EQ(featuresOf(chunk, chunk), expected) << chunks[chunk - 1].functionName;
}

TEST(ValueTable, FeaturesThatRunAcrossChunkFunctions)
{
    // (chunk that ends with the feature, feature, its rows there, its rows in the next chunk)
    const std::vector<std::tuple<int, FeatureEnum, int, int>> expected = {
        {2, 103, 2, 4}, {3, 262, 18, 2}, {4, 263, 78, 15}, {5, 868, 19, 5}, {6, 139, 37, 6}, {7, 910, 27, 12},
        {8, 161, 5, 4}, {9, 652, 1, 1}, {10, 840, 5, 1}, {11, 860, 18, 10}, {13, 2257, 4, 10}, {14, 2380, 2, 2},
        {16, 574, 6, 1},
    };
    const auto chunks = GetValueTableChunks();
    // Takes a 0-based chunk index, while the tuples hold 1-based chunk numbers; hence the c + 1
    // when a seam is stored.
    auto count = [&](std::size_t c, FeatureEnum f) {
        return static_cast<int>(std::count_if(chunks[c].rows, chunks[c].rows + chunks[c].rowCount,
            [&](const ValueTableRow& r) { return Owns(r, f); }));
    };
    std::vector<std::tuple<int, FeatureEnum, int, int>> seams;
    // Stops at the seam between chunks 16 and 17. Up to there each row has one owner, so
    // features[0] is the whole list. Of the sixteen seams thirteen are expected; after chunks 1,
    // 12 and 15 a new feature begins.
    for (std::size_t c = 0; c + 1 < 17; ++c) {
        const ValueTableRow& last = chunks[c].rows[chunks[c].rowCount - 1];
        const FeatureEnum f = last.owners->features[0];
        if (chunks[c + 1].rows[0].owners->features[0] == f)
            seams.emplace_back(static_cast<int>(c + 1), f, count(c, f), count(c + 1, f));
    }
    // Compares the complete list in order, so a new or vanished seam fails just like a changed row
    // count.
    EXPECT_EQ(seams, expected);
}

TEST(ValueTable, SharedOwnerLists)
{
    const auto chunks = GetValueTableChunks();
    // Rows per owner list, in the order of the lists, and the owners of some lists.
    struct Case {
        std::size_t chunk;   // 1-based
        // The numbers of a chunk add up to its row count: for chunk 23, 3 + 3 + 6 = 12. Their
        // count is the number of its owner lists.
        std::vector<int> rowsPerList;
    };
    const Case cases[] = {
        {18, {3, 19, 6, 3, 9, 3, 12, 105}},
        {19, {296}},
        {20, {5, 4, 2, 3, 3, 640}},
        {21, {3, 4, 2, 2, 1, 2, 4, 2, 11, 3, 1, 6, 2, 77}},
        {22, {3, 3, 5, 10, 5, 71}},
        {23, {3, 3, 6}},
    };
    for (const Case& c : cases) {
        const ValueTableChunk& chunk = chunks[c.chunk - 1];
        SCOPED_TRACE(chunk.functionName);
        std::vector<int> runs;
        const ValueOwnerList* list = nullptr;
        std::size_t listIndex = 0;
        for (uint32_t i = 0; i < chunk.rowCount; ++i) {
            // A new run begins when the owners pointer changes. As list starts as nullptr, the
            // first row opens the first run.
            if (chunk.rows[i].owners != list) {
                list = chunk.rows[i].owners;
                ASSERT_LT(listIndex, chunk.ownerListCount);
                // listIndex only moves forward, so a row that goes back to an earlier list, or
                // skips one, does not match the expected address.
                EXPECT_EQ(list, &chunk.ownerLists[listIndex]) << "lists are used in order, never twice";
                ++listIndex;
                runs.push_back(0);
            }
            ++runs.back();
        }
        EXPECT_EQ(runs, c.rowsPerList);
    }

    // Any one owner is enough to find the row; the result is its complete list in stored order.
    // That order is not numeric: in the list of "iso-a4", 374 stands after 980.
    auto ownersOf = [](FeatureEnum anyOwner, std::string_view name) { return Owners(*FindByName(anyOwner, name)); };
    EXPECT_EQ(ownersOf(3, "ms-landscape"), (std::vector<FeatureEnum>{3, 2256}));
    EXPECT_EQ(ownersOf(168, "iso-a4"), (std::vector<FeatureEnum>{168, 732, 747, 947, 980, 374, 999}));
    EXPECT_EQ(ownersOf(291, "drv-mismatch-ignore"), (std::vector<FeatureEnum>{291, 428, 429, 482}));
    EXPECT_EQ(ownersOf(175, "stationery"), kMediaTypeFeatures);
    EXPECT_EQ(ownersOf(162, "stationery"), kMediaAndTrayFeatures);
    EXPECT_EQ(ownersOf(162, "tray-1"), kMediaAndTrayFeatures);
    EXPECT_EQ(ownersOf(6, "collated"), (std::vector<FeatureEnum>{6, 45}));
    EXPECT_EQ(ownersOf(88, "rotate-90"), (std::vector<FeatureEnum>{88, 956}));
    EXPECT_EQ(ownersOf(612, "explorer"), (std::vector<FeatureEnum>{612, 613, 628}));
    EXPECT_EQ(ownersOf(1020, "md5"), (std::vector<FeatureEnum>{1020, 639, 641, 848, 849, 843, 844}));
    EXPECT_EQ(ownersOf(77, "drv-units-inches"), (std::vector<FeatureEnum>{77, 237, 238, 436, 762, 432, 1000, 2358}));
    EXPECT_EQ(ownersOf(123, "perceptual"),
        (std::vector<FeatureEnum>{123, 125, 124, 131, 130, 129, 693, 694, 293, 294, 295, 128, 127, 126, 673, 143, 135, 136, 137}));
    // The one value set with a single owner.
    EXPECT_EQ(ownersOf(755, "guaranteed"), std::vector<FeatureEnum>{755});

    // Every row from 18 to 657 of the twentieth chunk shares one list, across
    // all three listings of it.
    const ValueTableChunk& twenty = chunks[19];
    // The first five lists cover 5 + 4 + 2 + 3 + 3 = 17 rows, so index 17 is the first row of the
    // sixth list, which holds the other 640.
    for (uint32_t i = 17; i < twenty.rowCount; ++i)
        EXPECT_EQ(twenty.rows[i].owners, twenty.rows[17].owners) << i;
    // The media and tray features own nothing outside that run.
    for (const ValueTableRow* row : AllValueRows()) {
        const bool inRun = row->owners == twenty.rows[17].owners;
        // Works in both directions: inside the run each of these features has to own the row, and
        // outside it none of them may.
        for (FeatureEnum f : kMediaAndTrayFeatures)
            EXPECT_EQ(Owns(*row, f), inRun) << row->name;
    }
}

// Samples rows from each chunk and checks number, name, owners and chunk together.
// "stationery-heavyweight-pre-printed-s1" is listed twice on purpose: 10400 belongs to the media
// type features and 9308 to the media and tray features.
TEST(ValueTable, SpotChecks)
{
    struct Case {
        int chunk;
        ValueEnum value;
        const char* name;
        std::vector<FeatureEnum> owners;
    };
    const std::vector<FeatureEnum> media = kMediaAndTrayFeatures;
    const std::vector<FeatureEnum> mediaType = kMediaTypeFeatures;
    const std::vector<FeatureEnum> sourceProfiles = {123, 125, 124, 131, 130, 129, 693, 694, 293, 294, 295, 128, 127, 126, 673, 143, 135, 136, 137};
    const Case cases[] = {
        {1, 9995, "oader-jam", {890}},
        {1, 8825, "windows-ps-driver", {623}},
        {2, 6293, "42", {144}},
        {2, 6291, "40", {144}},
        {3, 7862, "punch-2-3-4-hole-stack", {264}},
        {3, 7782, "2-trays", {262}},
        {4, 7798, "standard-finisher", {263}},
        {4, 7797, "advanced-office-finisher", {263}},
        {5, 8354, "4", {279}},
        {5, 9586, "standard", {706}},
        {6, 6411, "stacker-3", {139}},
        {6, 6405, "side", {139}},
        {7, 8113, "ultra-fine", {348}},
        {7, 10169, "maximum-gloss", {820}},
        {8, 7566, "not-low", {196}},
        {8, 7061, "none", {150}},
        {9, 8090, "selected-application-collation", {415}},
        {9, 7393, "drv-base-pscript5", {232}},
        {10, 8814, "advanced-secure-print-expire-3-month", {646}},
        {10, 9837, "bind-on-short-edge-deprecated", {840}},
        {11, 9868, "es", {860}},
        {11, 9676, "enhanced", {748}},
        {12, 11025, "os-winserver2012-64", {230}},
        {12, 5221, "ms-on", {30}},
        {13, 10566, "kdrv-color-mode-advanced", {2272}},
        {13, 10528, "kdrv-less", {2259}},
        {14, 10454, "kdrv-priv-ui-paper-mismatch-size", {2186}},
        {14, 10459, "kdrv-priv-ui-paper-mismatch-type-color", {2186}},
        {15, 10410, "kdrv-priv-ui-tray-5", {2087}},
        {15, 10241, "subsequent-rotation-disable", {950}},
        {16, 8024, "kdrv-21", {317}},
        {16, 8691, "kdrv-ui-ok-or-apply-rejected-too-much-devmode-data", {545}},
        {17, 10181, "kdrv-upd-family_e_mono", {574}},
        {18, 9447, "2048", {268, 928}},
        {18, 7843, "1024", {268, 928}},
        {19, 10701, "custom-media-type-52", mediaType},
        {19, 10727, "custom-media-type-78", mediaType},
        {19, 10400, "stationery-heavyweight-pre-printed-s1", mediaType},
        {20, 9308, "stationery-heavyweight-pre-printed-s1", media},
        {20, 7133, "27", media},
        {21, 6079, "commercial-expanded", sourceProfiles},
        {21, 6026, "kdrv-custom-vcd-6", sourceProfiles},
        {22, 5655, "71-lpi", {91, 92, 93}},
        {22, 5670, "120-lpi-normal", {91, 92, 93}},
        {23, 6933, "semi-gloss", {180, 181, 444}},
    };
    const auto chunks = GetValueTableChunks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ValueTableChunk& chunk = chunks[c.chunk - 1];
        const ValueTableRow* end = chunk.rows + chunk.rowCount;
        // Searches only the named chunk, so a row that moved to another chunk fails even if its
        // number, name and owners are unchanged.
        const ValueTableRow* row = std::find_if(chunk.rows, end, [&](const ValueTableRow& r) { return r.valueEnum == c.value; });
        // Must end the test when nothing is found, since row would then point one past the array
        // and the next lines read through it.
        ASSERT_NE(row, end) << "not in " << chunk.functionName;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(Owners(*row), c.owners);
    }
}

// Samples of numbers that lie inside the table's range but have no row. They often sit between
// used ones: 10950 and 10957 have rows, 10951 to 10956 do not. Giving one of them to a new value
// means taking it off this list.
TEST(ValueTable, NumbersWithoutRows)
{
    const ValueEnum gaps[] = {5002, 6286, 7806, 7823, 6763, 6771, 6772, 6773, 8345, 8346, 8350, 6392, 6406, 6407,
        6409, 6410, 8101, 8103, 8104, 9838, 9839, 9840, 10539, 10555, 10497, 10499, 6465, 6498, 6823, 6847, 6848,
        6849, 7152, 8904, 9254, 9255, 9256, 10951, 10952, 10953, 10954, 10955, 10956};
    for (ValueEnum v : gaps)
        EXPECT_EQ(FindByNumber(v), nullptr) << v;
}

TEST(ValueTable, OneNameUnderSeveralFeatures)
{
    // The number depends on the feature as well as the name: "3" is 7122 for feature 162 and 10100
    // for 279. Features with a common owner list get the same number, as 619 and 655 do for "2"
    // (8745).
    const std::tuple<FeatureEnum, const char*, ValueEnum> cases[] = {
        {93, "none", 5640}, {181, "none", 6930}, {447, "none", 5530}, {641, "none", 8790}, {136, "none", 6017},
        {87, "none", 5591}, {132, "none", 6110}, {889, "none", 9969}, {239, "none", 7620}, {938, "none", 7620},
        {600, "monochrome-grayscale", 5971}, {126, "monochrome-grayscale", 6018},
        {151, "normal", 7070}, {758, "normal", 9712},
        {943, "user-id", 10221}, {942, "user-id", 10216},
        {175, "stationery", 6800}, {162, "stationery", 9148},
        {175, "custom-media-type-1", 10650}, {162, "custom-media-type-1", 10801},
        {175, "custom-media-type-131", 10780}, {191, "custom-media-type-131", 10931},
        {162, "tray-1", 7153}, {193, "tray-1", 7153}, {2335, "tray-1", 7153}, {139, "tray-1", 6412},
        {162, "3", 7122}, {279, "3", 10100}, {178, "3", 6921}, {144, "3", 6250},
        {168, "na-letter", 6430}, {162, "na-letter", 9189},
        {732, "iso-a4", 6436}, {162, "iso-a4", 9170},
        {711, "manual", 9605}, {162, "manual", 9163},
        {175, "cotton", 10639}, {162, "cotton", 10640},
        {217, "on", 7610}, {268, "256", 7838}, {144, "256", 6290},
        {619, "2", 8745}, {655, "2", 8745}, {162, "2", 7121},
        {317, "kdrv-20", 8023},
    };
    for (const auto& [feature, name, value] : cases) {
        const ValueTableRow* row = FindByName(feature, name);
        ASSERT_NE(row, nullptr) << feature << " " << name;
        EXPECT_EQ(row->valueEnum, value) << feature << " " << name;
    }
    // A feature does not find another feature's value.
    EXPECT_EQ(FindByName(175, "plain"), nullptr);
    // The positive case beside the negative one below: it shows that feature 162 does have sizes
    // with "iso-" and "-white" in their names.
    EXPECT_NE(FindByName(162, "iso-a4x3-white"), nullptr);
    EXPECT_EQ(FindByName(162, "iso-a0xsynchro-white"), nullptr);   // the synchro sizes begin "isa-"

    // "none" stands in 25 rows of the first twenty chunks, owned by 26 features.
    int rows = 0;
    // A feature owns a name at most once, so 26 owners over 25 rows means that exactly one of
    // these rows has two owners and the rest have one.
    std::set<FeatureEnum> owners;
    const auto chunks = GetValueTableChunks();
    for (std::size_t c = 0; c < 20; ++c)
        for (uint32_t i = 0; i < chunks[c].rowCount; ++i)
            if (std::string_view(chunks[c].rows[i].name) == "none") {
                ++rows;
                for (FeatureEnum f : Owners(chunks[c].rows[i]))
                    owners.insert(f);
            }
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(owners.size(), 26u);
}

// Keeps odd spellings, mixed case and underscores from being tidied up. "stationery_s1" (10346)
// and "stationery-s1" (6817) differ in one character and are separate values, so normalising names
// would merge them.
TEST(ValueTable, NamesStoredAsSpelt)
{
    const std::pair<ValueEnum, const char*> cases[] = {
        {9995, "oader-jam"}, {8150, "apply-througout-job"}, {8932, "is-designated-long-envelope"},
        {6070, "Japan Color 2001 (Type1:Art) CMYK"}, {6020, "Adobe RGB"}, {5020, "200 x 200 x 3"},
        {6730, "KovraCustom"}, {6731, "Transient"}, {6732, "Mixed_Sizes"}, {9108, "isa-a0xsynchro-white"},
        {8631, "application/vnd.hp-PCL"}, {8632, "application/vnd.hp-PCLXL"}, {10181, "kdrv-upd-family_e_mono"},
        {8000, "AM"}, {9930, "application/vnd.kovra-cbr+xml"}, {8753, "16422"}, {9205, "iso-designated-long"},
        {10346, "stationery_s1"}, {6817, "stationery-s1"}, {9227, "stationery2"}, {10455, "kdrv-priv-ui-paper-mismatch-type"},
    };
    for (const auto& [value, name] : cases) {
        const ValueTableRow* row = FindByNumber(value);
        ASSERT_NE(row, nullptr) << value;
        EXPECT_STREQ(row->name, name) << value;
    }
    // Holds std::string rather than the rows' char pointers, so that count() compares the text and
    // not the addresses.
    std::set<std::string> names;
    for (const ValueTableRow* row : AllValueRows())
        names.insert(row->name);
    for (const char* name : {"taiwan-16K-194x267", "prc-16k-195x270", "12_99x18", "12x17_99", "kdrv-priv-ui-pb-Port-left",
             "color-access-show_ui", "kdrv-priv-ui-tray-1-bybass", "T274 Series", "600_DPI", "Use-Application-Copies",
             "kdrv-ui-clearcoat-suppres-clear", "3rd-party-cru-presented", "drv-isnot-inbox", "FOGRA Gloss Coated CMYK",
             "ISO Coated v2 (ECI)", "application/X-fast-reprint", "kdrv-multiple-finishing"})
        EXPECT_TRUE(names.count(name)) << name;
    // The regular spellings must be absent. The table has "oader-jam" under 9995, for example, and
    // a corrected "loader-jam" must neither replace it nor stand beside it.
    for (const char* name : {"loader-jam", "apply-throughout-job", "iso-a0xsynchro-white", "kdrv-ui-finishing-simple"})
        EXPECT_FALSE(names.count(name)) << name;
}

// Guards against sorting the table by number. In the first two pairs the rows run 5021, 5029,
// 5022, so the larger number comes in the middle.
TEST(ValueTable, RowsFollowTheListedOrderNotTheNumbers)
{
    // Pairs of consecutive rows (earlier number, later number) as listed.
    const std::pair<ValueEnum, ValueEnum> consecutive[] = {
        {5021, 5029}, {5029, 5022}, {5703, 9550}, {9551, 5704}, {9690, 9692}, {9692, 9691}, {6204, 6047},
        {8359, 10100}, {10950, 9148}, {9457, 10997}, {11000, 9458}, {9490, 10154}, {9147, 10801}, {8514, 5600},
        {7165, 8260}, {8260, 11007}, {11007, 8905}, {6846, 10650}, {10294, 10957}, {10957, 10295},
    };
    const auto& rows = AllValueRows();
    // Maps each number to its row's index in the whole table, not within a chunk.
    std::map<ValueEnum, std::size_t> position;
    for (std::size_t i = 0; i < rows.size(); ++i)
        position[rows[i]->valueEnum] = i;
    for (const auto& [a, b] : consecutive) {
        // Checked first because operator[] on a map would insert a missing number with position 0
        // and so hide that it has no row.
        ASSERT_TRUE(position.count(a) && position.count(b)) << a << " " << b;
        EXPECT_EQ(position[a] + 1, position[b]) << a << " then " << b;
    }
}

// Ties the two tables together: a feature number used as an owner needs a row in the feature
// table. The wildcard is exempt, because it stands for any feature and has no row there.
TEST(ValueTableAndFeatureTable, EveryOwnerIsAKnownFeature)
{
    std::set<int32_t> features;
    ForEachFeatureTableRow([&](const FeatureTableRow& row) { features.insert(row.featureEnum); });
    EXPECT_FALSE(features.count(kAnyFeatureEnum));   // "any feature" has no row of its own
    std::set<FeatureEnum> owners;
    for (const ValueTableRow* row : AllValueRows())
        for (FeatureEnum f : Owners(*row))
            if (f != kAnyFeatureEnum) {
                EXPECT_TRUE(features.count(f)) << "feature " << f << " of " << row->name;
                owners.insert(f);
            }
    // The wildcard is left out. Of these, 299 own the rows of the first seventeen chunks; the
    // other 128 come from the shared value sets, since the two groups have no feature in common.
    EXPECT_EQ(owners.size(), 427u);
}
