// Tests of the feature vocabulary table: shape of the chunks, the invariants
// that the whole table keeps, hand-copied rows and the rows that break the
// usual patterns, and the loader's order and failure behaviour.

#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/tests/test_vocabulary_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DataModelIds;
using namespace FeatureTableIds;

namespace {

// Collects pointers, not copies, by taking the address of the row that the callback receives. This
// works because the rows stay in place after the walk has ended. The vector is rebuilt on each
// call and keeps the order of ForEachFeatureTableRow, which the context test below relies on.
std::vector<const FeatureTableRow*> AllRows()
{
    std::vector<const FeatureTableRow*> rows;
    ForEachFeatureTableRow([&](const FeatureTableRow& row) { rows.push_back(&row); });
    return rows;
}

using vocabtest::FeatureRowsByNumber;

// The map is built on the first call and shared by the later ones. Because emplace leaves an
// existing key alone, a repeated name keeps its first row and the map ends up smaller than the
// table. The uniqueness test compares the sizes for this reason.
const std::map<std::string, const FeatureTableRow*>& RowsByName()
{
    static const std::map<std::string, const FeatureTableRow*> rows = [] {
        std::map<std::string, const FeatureTableRow*> map;
        ForEachFeatureTableRow([&](const FeatureTableRow& row) { map.emplace(row.name, &row); });
        return map;
    }();
    return rows;
}

// The match is exact and case-sensitive. An unknown name gives null, which some tests expect as
// the right answer, so a caller that is not sure of the name must check before it dereferences the
// result.
const FeatureTableRow* FindByName(const std::string& name)
{
    auto it = RowsByName().find(name);
    return it == RowsByName().end() ? nullptr : it->second;
}

// Null means that no row has the number. The gap tests below use this to find the unused numbers,
// while the lookups by a known number read the row directly.
const FeatureTableRow* FindByNumber(int32_t number)
{
    auto it = FeatureRowsByNumber().find(number);
    return it == FeatureRowsByNumber().end() ? nullptr : it->second;
}

// Commas become spaces, so "168, 747" and "168 747" give the same two numbers, and an empty text
// gives an empty vector. Reading stops at the first token that is not a number. Ranges are not
// understood: "12-14" would be read as 12 and -14, so the test with the deprecated list has its
// own parser.
std::vector<int32_t> Numbers(const std::string& text)
{
    std::vector<int32_t> numbers;
    std::string cleaned = text;
    std::replace(cleaned.begin(), cleaned.end(), ',', ' ');
    std::istringstream in(cleaned);
    int32_t n = 0;
    while (in >> n) {
        numbers.push_back(n);
    }
    return numbers;
}

// std::span has no operator==, so the values are copied into a vector that EXPECT_EQ can compare
// and print.
std::vector<int32_t> ToVector(std::span<const int32_t> values)
{
    return std::vector<int32_t>(values.begin(), values.end());
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first. The sizes are unsigned, so for a text shorter than the suffix
    // the subtraction would wrap to a huge position and compare would throw std::out_of_range.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A range check that holds as long as the one-set-of enumerators lie together, from the integer
// one to the collection one. A one-set-of value added outside these ends would be missed here, and
// the comparison with IsListItemRow in the syntax test would then fail.
bool IsOneSetOf(CpssSyntaxCode cpss) { return cpss >= ECPSS_1SETOF && cpss <= ECPSS_1SETOF_COLLECTION; }

} // namespace

// ---------------------------------------------------------------------------
// Shape of the chunks

TEST(FeatureTableChunks, RowsListItemsSameValuesAndBoundaries)
{
    struct Expected {
        std::size_t rows;
        std::size_t listItems;
        std::size_t sameValueRows;
        const char* first;
        const char* last;
    };
    // One line per chunk, in chunk order. The rows add up as 75 + 13 * 91 + 17 = 1275, the list
    // items to 48 and the rows with a same-values list to 133, the totals that later tests check
    // against the whole table. A row added or moved changes the line of its chunk and, through the
    // first and last names, perhaps those of its neighbours.
    const Expected expected[] = {
        {75, 0, 0, "adjust-custom-color-col-context", "kdrv-watermark-col-context"},
        {91, 14, 9, "adjust-bw-darkness-mode", "force-color-pdl"},
        {91, 10, 12, "force-front-side", "job-hold-until-time"},
        {91, 7, 13, "job-id", "output-gloss-scope"},
        {91, 12, 13, "output-quality", "tray-feed-allowable"},
        {91, 0, 21, "tray-fuser-position", "kdrv-dev-accounting-prompt-option"},
        {91, 0, 6, "kdrv-dev-accounting-save-ids", "kdrv-dk-job-mode-override"},
        {91, 1, 20, "kdrv-dk-secure-print-bypass", "kdrv-ms-icm-intent"},
        {91, 2, 12, "kdrv-ms-icm-method", "kdrv-priv-mru-save-name"},
        {91, 0, 2, "kdrv-priv-mru-sender-name", "kdrv-priv-ui-enable-subsets"},
        {91, 0, 1, "kdrv-priv-ui-exceptions-range-string", "kdrv-priv-ui-lanfax-moved-phonebook-location"},
        {91, 0, 1, "kdrv-priv-ui-lanfax-new-phonebook-location", "kdrv-priv-ui-saved-settings-selection-count"},
        {91, 0, 2, "kdrv-priv-ui-saved-settings-status", "kdrv-priv-ui-watermark-scale-density"},
        {91, 1, 18, "kdrv-priv-ui-watermark-scale-text", "kdrv-universal-driver-models"},
        {17, 1, 3, "kdrv-unsupported-requested-attributes", "y-side2-image-shift"},
    };
    // Ties the number of lines above to the chunk count at compile time, which also keeps
    // expected[chunk - 1] within the array in the loop below.
    static_assert(std::size(expected) == kFeatureTableChunkCount);

    std::size_t total = 0;
    for (std::size_t chunk = 1; chunk <= kFeatureTableChunkCount; ++chunk) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        const Expected& e = expected[chunk - 1];
        auto rows = GetFeatureTableChunk(chunk);
        // This has to be an ASSERT: front() and back() below are undefined on an empty span, and
        // none of the expected sizes is zero.
        ASSERT_EQ(rows.size(), e.rows);
        // std::count_if returns a signed count, so the expected std::size_t is cast to avoid
        // comparing signed with unsigned.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.IsListItemRow(); }),
                  static_cast<std::ptrdiff_t>(e.listItems));
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.sameValues.count > 0; }),
                  static_cast<std::ptrdiff_t>(e.sameValueRows));
        EXPECT_STREQ(rows.front().name, e.first);
        EXPECT_STREQ(rows.back().name, e.last);
        total += rows.size();
    }
    EXPECT_EQ(total, kFeatureTableRowCount);
    // Chunk numbers start at 1. A number just outside 1..15, on either side, gives an empty range
    // instead of an error.
    EXPECT_TRUE(GetFeatureTableChunk(0).empty());
    EXPECT_TRUE(GetFeatureTableChunk(16).empty());
}

// ---------------------------------------------------------------------------
// Invariants of the whole table

TEST(FeatureTableInvariants, NumbersAreUniqueAndInTheirRanges)
{
    auto rows = AllRows();
    ASSERT_EQ(rows.size(), 1275u);
    // A row lost to a repeated number would make this lookup smaller than the list of rows.
    EXPECT_EQ(FeatureRowsByNumber().size(), 1275u);

    // Rows per number range. The two sums below agree with the gap tests: 2..1050 has 1049
    // numbers, 169 of them without a row, which leaves 880; 2001..2417 has 417 numbers, 22 of them
    // without a row, which leaves 395.
    int low = 0;
    int high = 0;
    for (const FeatureTableRow* row : rows) {
        EXPECT_TRUE((row->featureEnum >= 2 && row->featureEnum <= 1050) ||
                    (row->featureEnum >= 2001 && row->featureEnum <= 2417))
            << row->name << " " << row->featureEnum;
        (row->featureEnum <= 1050 ? low : high)++;
    }
    EXPECT_EQ(low, 880);
    EXPECT_EQ(high, 395);
    // Number 1 is FEATURE_ANY, an enumerator without a row, so the rows start at 2.
    EXPECT_EQ(FindByNumber(1), nullptr);
    EXPECT_EQ(FeatureRowsByNumber().begin()->first, 2);
    EXPECT_EQ(FeatureRowsByNumber().rbegin()->first, 2417);

    // 1,141 numbers of 2..2417 have no row, in 77 runs.
    int missing = 0;
    // A run is counted where an absent number follows a present one, so 12, 13 and 14 add three to
    // missing but one to runs. The long stretch 1051..2000 adds 950 to missing and is also a
    // single run. Together, 169 + 950 + 22 = 1141.
    int runs = 0;
    // Starting with false is right because number 2 has a row, so no run is open before the loop.
    bool inRun = false;
    for (int32_t n = 2; n <= 2417; ++n) {
        bool absent = FindByNumber(n) == nullptr;
        missing += absent;
        runs += absent && !inRun;
        inRun = absent;
    }
    EXPECT_EQ(missing, 1141);
    EXPECT_EQ(runs, 77);
}

TEST(FeatureTableInvariants, NumbersWithoutRowsBelow1052AreTheDeprecatedOnes)
{
    // The deprecated feature numbers of the feature dictionary: 1 and every
    // number below 1052 without a row.
    const char* deprecated =
        "1 7 10 12-14 17-20 22 34 35 42 49 56 61 165-167 169-171 194 218 222-229 234 235 258 261 275 "
        "276 280 287-290 296-310 330 331 338-340 349 355-362 378 385 387 393 411 426 427 430 433 "
        "453-456 465 466 474-476 479-481 484 491 515-526 547-564 592 601-603 627 648 649 669 670 674 "
        "677-681 683-686 688-690 700-703 760 766 768 773-775 784 796 811 845 846 850 851 940 964 "
        "1023-1025 1051";
    // A set, so a number written twice in the text above would show up as a wrong size in the
    // check that follows the loop.
    std::set<int32_t> expected;
    std::istringstream in(deprecated);
    std::string token;
    while (in >> token) {
        // Each token is a single number or a range with both ends included. For "12-14" the dash
        // is at position 2, first is 12, last is 14, and the loop inserts 12, 13 and 14. Without a
        // dash, find gives npos, substr(0, npos) is the whole token, and last equals first.
        auto dash = token.find('-');
        int32_t first = std::stoi(token.substr(0, dash));
        int32_t last = dash == std::string::npos ? first : std::stoi(token.substr(dash + 1));
        for (int32_t n = first; n <= last; ++n) {
            expected.insert(n);
        }
    }
    // Checks the hand-written list itself before it is compared with the table, so that a slip in
    // the text is not mistaken for a wrong row.
    ASSERT_EQ(expected.size(), 171u);

    std::set<int32_t> withoutRow;
    // Runs over 1..1051, one number further at each end than the low range of the rows. Both 1 and
    // 1051 are in the deprecated list, which is why it has 171 numbers while 169 are missing
    // within 2..1050.
    for (int32_t n = 1; n < 1052; ++n) {
        if (FindByNumber(n) == nullptr) {
            withoutRow.insert(n);
        }
    }
    EXPECT_EQ(withoutRow, expected);

    // Between 2001 and 2417, 22 numbers have no row and are not deprecated.
    std::vector<int32_t> gaps;
    // Starts at 2001 because the range test above already rejects a row numbered between 1051 and
    // 2000. A new feature that takes one of these 22 free numbers has to be removed from the list
    // below, and the row counts must change with it.
    for (int32_t n = 2001; n <= 2417; ++n) {
        if (FindByNumber(n) == nullptr) {
            gaps.push_back(n);
        }
    }
    EXPECT_EQ(gaps, Numbers("2062 2065 2067 2088 2089 2092 2187 2188 2189 2190 2191 2192 2193 2194 "
                            "2252 2255 2268 2269 2270 2290 2329 2367"));
}

TEST(FeatureTableInvariants, NamesAreUniqueExactIdentifiers)
{
    // RowsByName keeps one row per name, so a size equal to the row count proves that no name
    // occurs twice.
    EXPECT_EQ(RowsByName().size(), 1275u);
    std::set<std::string> defaultNames;
    int listItemDefaults = 0;
    std::vector<std::string> unusual;
    for (const FeatureTableRow* row : AllRows()) {
        std::string name = row->name;
        ASSERT_FALSE(name.empty());
        // The suffix is reserved for the derived default names. A feature whose own name ended in
        // it could be confused with the default of another feature.
        EXPECT_FALSE(EndsWith(name, kDefaultNameSuffix)) << name;
        for (char c : name) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            // Upper case and underscore are tolerated but rare, so the names that use them are
            // collected and pinned in the list further down. Characters outside both sets stop the
            // test at once.
            bool rare = (c >= 'A' && c <= 'Z') || c == '_';
            ASSERT_TRUE(plain || rare) << name;
            if (rare) {
                unusual.push_back(name);
                // One rare character is enough. Without the break, a name such as the one with
                // "PadPrint_warning" would be recorded three times, for its two capitals and its
                // underscore.
                break;
            }
        }
        // A list-item row describes one element of a list, so its leaf is called "value"; the
        // other rows use their own name as leaf.
        EXPECT_STREQ(row->LeafName(), row->IsListItemRow() ? "value" : row->name);
        if (row->HasDefaultName()) {
            // HasDefaultName must agree with the property column that carries the default flag.
            EXPECT_EQ(row->properties.xxxDefault, E_HAS_XXX_DEFAULT);
            defaultNames.insert(name + kDefaultNameSuffix);
            // The bool adds 0 or 1, so this counts the list-item rows among the rows with a
            // default name. Such a row builds the default name from the feature name, not from the
            // leaf "value".
            listItemDefaults += row->IsListItemRow();
        }
    }
    EXPECT_EQ(defaultNames.size(), 121u);
    EXPECT_EQ(listItemDefaults, 12);
    // Runs after the loop, when the 121 derived names are complete. A derived name that was also a
    // row name would make a lookup by name ambiguous.
    for (const std::string& name : defaultNames) {
        EXPECT_EQ(FindByName(name), nullptr) << name;
    }
    // The names were collected in table order; sorting lets the expected list below be written in
    // plain byte order, whatever chunk a name comes from.
    std::sort(unusual.begin(), unusual.end());
    EXPECT_EQ(unusual, (std::vector<std::string>{"kdrv-custom_media-types-source", "kdrv-insert-Before-one",
                                                 "kdrv-priv-ui-do-not-show-again-PadPrint_warning",
                                                 "kdrv-priv-ui-select-snmp_community_name"}));
    // Names are compared with case.
    EXPECT_EQ(FindByName("kdrv-insert-before-one"), nullptr);
    EXPECT_EQ(FindByName("KDRV-JOB"), nullptr);
    // "value" is a leaf name only and must not be found as a feature.
    EXPECT_EQ(FindByName("value"), nullptr);
}

// Pins how often each property value occurs, so a changed property in a single row shows up here
// even when that row has no spot check. Every column adds up to 1275, for example 967 + 165 + 143
// for the first. A change that swaps values between two rows keeps the counts and is not seen by
// this test.
TEST(FeatureTableInvariants, PropertyValueCountsOverTheWholeTable)
{
    // Rows per enumerator of each of the seventeen columns.
    const std::map<int32_t, int> expected[kFeaturePropertyCount] = {
        {{1, 967}, {2, 165}, {3, 143}},
        {{110, 489}, {111, 786}},
        {{161, 462}, {162, 813}},
        {{21, 362}, {22, 160}, {23, 753}},
        {{11, 821}, {12, 155}, {13, 299}},
        {{31, 99}, {32, 1176}},
        {{41, 1017}, {42, 5}, {44, 1}, {45, 5}, {47, 1}, {48, 246}},
        {{51, 43}, {52, 1232}},
        {{61, 387}, {62, 870}, {63, 17}, {64, 1}},
        {{81, 394}, {82, 864}, {83, 16}, {84, 1}},
        {{91, 584}, {92, 674}, {93, 16}, {94, 1}},
        {{171, 527}, {172, 748}},
        {{181, 1246}, {182, 1}, {184, 2}, {185, 25}, {186, 1}},
        {{191, 232}, {192, 900}, {194, 77}, {195, 66}},
        {{101, 1156}, {102, 119}},
        {{131, 1124}, {132, 61}, {133, 15}, {134, 75}},
        {{221, 1154}, {222, 121}},
    };
    // One map per column, in the order of AsNumbers. A value that is not expected creates a key of
    // its own, so the comparison of the maps fails for unknown values as well as for wrong counts.
    std::map<int32_t, int> counted[kFeaturePropertyCount];
    for (const FeatureTableRow* row : AllRows()) {
        auto values = row->properties.AsNumbers();
        for (std::size_t column = 0; column < kFeaturePropertyCount; ++column) {
            counted[column][values[column]]++;
        }
    }
    for (std::size_t column = 0; column < kFeaturePropertyCount; ++column) {
        // Columns are numbered from 1 in the message, as in the table of values carried by one row
        // further down.
        EXPECT_EQ(counted[column], expected[column]) << "property " << column + 1;
    }
}

TEST(FeatureTableInvariants, SyntaxAndCpssSyntaxGoTogether)
{
    // Counts each combination of the two syntaxes. Since the finished map is compared as a whole,
    // a new combination fails the test even if it occurs once and looks sensible.
    std::map<std::pair<int32_t, int32_t>, int> pairs;
    int listItems = 0;
    for (const FeatureTableRow* row : AllRows()) {
        pairs[{row->syntax, row->cpssSyntax}]++;
        // A one-set-of CPSS syntax exactly on the list-item rows.
        EXPECT_EQ(IsOneSetOf(row->cpssSyntax), row->IsListItemRow()) << row->name;
        // On a list-item row the syntax field gives the type of one element, and UniqueSyntax
        // gives the list type instead. For finishings the field is AVTE_OPTION while UniqueSyntax
        // returns AVTE_LISTOFVALUES. For a row that is not a list item the two are equal.
        EXPECT_EQ(row->UniqueSyntax(), row->IsListItemRow() ? AVTE_LISTOFVALUES : row->syntax);
        listItems += row->IsListItemRow();
    }
    EXPECT_EQ(listItems, 48);
    // The one-set-of lines add up to the 48 list items: 2 + 25 + 4 + 2 + 2 + 8 + 3 + 1 + 1. One
    // AVTE type can go with several CPSS syntaxes, so neither column can be derived from the
    // other.
    const std::map<std::pair<int32_t, int32_t>, int> expected = {
        {{AVTE_BOOLEAN, ECPSS_BOOLEAN}, 181},
        {{AVTE_BYTES, ECPSS_OCTETSTRING}, 9},
        {{AVTE_DATETIME, ECPSS_DATETIME}, 6},
        {{AVTE_DIMENSION, ECPSS_DIMENSION}, 28},
        {{AVTE_RESOLUTION, ECPSS_RESOLUTION}, 1},
        {{AVTE_INTEGER, ECPSS_INTEGER}, 244},
        {{AVTE_INTEGER, ECPSS_1SETOF_INTEGER}, 2},
        {{AVTE_LISTOFATTRIBUTES, ECPSS_COLLECTION}, 126},
        {{AVTE_LISTOFATTRIBUTES, ECPSS_1SETOF_COLLECTION}, 25},
        {{AVTE_RANGEOFINTEGER, ECPSS_1SETOF_RANGE}, 4},
        {{AVTE_STRING, ECPSS_TEXT}, 104},
        {{AVTE_STRING, ECPSS_NAME}, 60},
        {{AVTE_STRING, ECPSS_URI}, 11},
        {{AVTE_STRING, ECPSS_1SETOF_KEYWORD}, 2},
        {{AVTE_STRING, ECPSS_1SETOF_TEXT}, 2},
        {{AVTE_OPTION, ECPSS_KEYWORD}, 364},
        {{AVTE_OPTION, ECPSS_KEYWORD_OR_NAME}, 64},
        {{AVTE_OPTION, ECPSS_NAME}, 13},
        {{AVTE_OPTION, ECPSS_1SETOF_KEYWORD}, 8},
        {{AVTE_OPTION, ECPSS_ENUM}, 5},
        {{AVTE_OPTION, ECPSS_URI}, 4},
        {{AVTE_OPTION, ECPSS_MIMEMEDIA}, 4},
        {{AVTE_OPTION, ECPSS_INTEGER}, 3},
        {{AVTE_OPTION, ECPSS_1SETOF_NAME}, 3},
        {{AVTE_OPTION, ECPSS_1SETOF_ENUM}, 1},
        {{AVTE_OPTION, ECPSS_1SETOF_KEYWORD_OR_NAME}, 1},
    };
    EXPECT_EQ(pairs, expected);
}

// A row's list names the other members of its group and leaves out the row itself. Adding the row
// back gives the full group, and each member has to lead to the same full group. This makes the
// lists symmetric and stops a feature from belonging to two different groups. Adding a feature to
// a group therefore means editing the lists of all its members.
TEST(FeatureTableInvariants, SameValuesListsAreSymmetricClosedGroups)
{
    int rowsWithList = 0;
    std::set<std::set<int32_t>> groups;
    for (const FeatureTableRow* row : AllRows()) {
        auto members = row->SameValues();
        // The span handed out by SameValues must be as long as the stored count, and an empty list
        // must have a null pointer, not a pointer to an unused array.
        EXPECT_EQ(members.size(), row->sameValues.count);
        if (members.empty()) {
            EXPECT_EQ(row->sameValues.members, nullptr);
            continue;
        }
        ++rowsWithList;
        std::set<int32_t> group(members.begin(), members.end());
        // The set drops repeats, so a smaller set than list means that a member is named twice.
        // This has to be checked before the row itself is inserted below.
        EXPECT_EQ(group.size(), members.size()) << row->name << ": a member twice";
        EXPECT_EQ(group.count(row->featureEnum), 0u) << row->name << " lists itself";
        group.insert(row->featureEnum);
        for (int32_t member : members) {
            const FeatureTableRow* other = FindByNumber(member);
            // An ASSERT, because the member's row is dereferenced in the lines that follow.
            ASSERT_NE(other, nullptr) << row->name << " lists " << member << ", which has no row";
            // The member's list names the same group (the order is checked
            // group by group below).
            std::set<int32_t> otherGroup(other->SameValues().begin(), other->SameValues().end());
            otherGroup.insert(other->featureEnum);
            EXPECT_EQ(otherGroup, group) << row->name << " / " << other->name;
        }
        // Each group is reached once from every member, but the set of sets keeps one copy. The
        // group 612, 613, 628 is inserted three times and counted once.
        groups.insert(group);
    }
    // The figures confirm each other: 26 * 2 + 7 * 3 + 2 * 4 + 2 * 7 + 8 + 11 + 19 = 133 rows, in
    // 26 + 7 + 2 + 2 + 1 + 1 + 1 = 40 groups.
    EXPECT_EQ(rowsWithList, 133);
    std::map<std::size_t, int> sizes;
    for (const auto& group : groups) {
        sizes[group.size()]++;
    }
    EXPECT_EQ(groups.size(), 40u);
    EXPECT_EQ(sizes, (std::map<std::size_t, int>{{2, 26}, {3, 7}, {4, 2}, {7, 2}, {8, 1}, {11, 1}, {19, 1}}));
}

// The groups listed are the fourteen with three or more members. A pair needs no entry, since each
// of its lists has a single number and so just one possible order.
TEST(FeatureTableInvariants, MembersOfAGroupKeepOneGroupOrder)
{
    // For each group, removing a member from the group order gives its list.
    const char* groupOrders[] = {
        "162 163 177 573 191 193 944 803 710 2069 2335",
        "123 125 124 131 130 129 693 694 293 294 295 128 127 126 673 143 135 136 137",
        "77 237 238 436 762 432 1000 2358",
        "1020 639 641 848 849 843 844",
        "168 732 747 947 980 374 999",
        "175 859 2411 2410",
        "291 428 429 482",
        "612 613 628",
        "9 115 600",
        "63 67 447",
        "91 92 93",
        "180 181 444",
        "575 579 591",
        "320 321 322",
    };
    for (const char* text : groupOrders) {
        std::vector<int32_t> order = Numbers(text);
        for (int32_t member : order) {
            const FeatureTableRow* row = FindByNumber(member);
            ASSERT_NE(row, nullptr) << member;
            std::vector<int32_t> expected;
            // copy_if keeps the order of what remains. From "612 613 628", the row 612 must list
            // 613, 628, the row 613 must list 612, 628, and the row 628 must list 612, 613. The
            // vectors are compared element by element, so a right set in a wrong order fails.
            std::copy_if(order.begin(), order.end(), std::back_inserter(expected),
                         [&](int32_t n) { return n != member; });
            EXPECT_EQ(ToVector(row->SameValues()), expected) << row->name;
        }
    }
}

// ---------------------------------------------------------------------------
// Context features

TEST(FeatureTableContextFeatures, TheFirst75RowsAreExactlyTheContextFeatures)
{
    // The test needs the rows in table order, because it uses the index to tell the context
    // features from the rest.
    auto rows = AllRows();
    // The property line shared by the context features. The two zeros stand in columns 2 and 3,
    // the capability source and the CPSS flag, which vary from row to row. The loop skips them and
    // they are compared with those of the parent instead.
    const std::array<int32_t, kFeaturePropertyCount> contextLine = {
        1, 0, 0, 22, 13, 32, 41, 52, 62, 82, 91, 172, 181, 194, 101, 134, 221};
    std::set<std::string> parentsWithContext;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FeatureTableRow& row = *rows[i];
        bool isContext = row.properties.parentType == E_CPSS_XXX_CONTEXT_PARENT;
        // Works in both directions: a row below index 75 must be a context feature, and a row from
        // index 75 on must not be one. The number 75 is also the size of chunk 1, so a new context
        // feature belongs in that chunk and changes both figures.
        ASSERT_EQ(isContext, i < 75) << row.name;
        if (!isContext) {
            continue;
        }
        std::string name = row.name;
        ASSERT_TRUE(EndsWith(name, kCpssContextFeatureSuffix)) << name;
        EXPECT_FALSE(row.IsListItemRow());
        EXPECT_EQ(row.syntax, AVTE_LISTOFATTRIBUTES);
        EXPECT_EQ(row.cpssSyntax, ECPSS_COLLECTION);
        EXPECT_TRUE(row.SameValues().empty());
        auto values = row.properties.AsNumbers();
        for (std::size_t column = 0; column < kFeaturePropertyCount; ++column) {
            if (column != 1 && column != 2) {
                EXPECT_EQ(values[column], contextLine[column]) << name << " property " << column + 1;
            }
        }
        // Only the final suffix is removed: "context-context" belongs to "context".
        std::string parentName = name.substr(0, name.size() - std::strlen(kCpssContextFeatureSuffix));
        // The parent is found through the name alone, so renaming a feature that has a context
        // means renaming the context feature too.
        const FeatureTableRow* parent = FindByName(parentName);
        ASSERT_NE(parent, nullptr) << name;
        EXPECT_TRUE(parent->properties.parentType == E_UNMANAGED_CONTEXT_PARENT ||
                    parent->properties.parentType == E_MANAGED_CONTEXT_PARENT)
            << parentName;
        // Capability source and CPSS flag follow the context parent.
        EXPECT_EQ(row.properties.capabilitySource, parent->properties.capabilitySource) << name;
        EXPECT_EQ(row.properties.cpssDefined, parent->properties.cpssDefined) << name;
        parentsWithContext.insert(parentName);
    }
    // A set of 75 names from 75 context features shows that no two of them have the same parent.
    EXPECT_EQ(parentsWithContext.size(), 75u);

    // Every context parent but kdrv-job has its context feature.
    int parents = 0;
    // The loop above goes from context feature to parent; this one goes from parent to context
    // feature. It finds a parent whose context row is absent, which the first loop cannot notice.
    // The 76 parents are the 75 seen above plus kdrv-job.
    for (const FeatureTableRow* row : rows) {
        if (row->properties.parentType == E_UNMANAGED_CONTEXT_PARENT ||
            row->properties.parentType == E_MANAGED_CONTEXT_PARENT) {
            ++parents;
            // Compares two booleans, so it fails both when another parent has no context feature
            // and when kdrv-job gets one.
            EXPECT_EQ(parentsWithContext.count(row->name) == 1, std::string(row->name) != "kdrv-job") << row->name;
        }
    }
    EXPECT_EQ(parents, 76);
    // Two names end in "-context" without being context features.
    EXPECT_EQ(FindByName("print-with-context")->properties.parentType, E_NOT_A_PARENT);
    EXPECT_EQ(FindByName("save-context")->properties.parentType, E_NOT_A_PARENT);
}

TEST(FeatureTableContextFeatures, NotableContextRows)
{
    struct Case {
        int32_t number;
        const char* name;
        CapabilitySourceEnum source;
        CpssDefinedFlagEnum cpss;
    };
    // The cases show that the two varying columns are independent of the name prefix:
    // kdrv-ldap-print-col-context has the device as its source without being CPSS-defined, while
    // other kdrv- contexts have neither. The number 2394 shows that context features also occur in
    // the upper number range.
    const Case cases[] = {
        {510, "media-col-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
        {495, "media-size-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
        {499, "page-overrides-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
        {631, "context-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
        {880, "alert-status-col-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
        {1031, "kdrv-ldap-print-col-context", E_CAPSOURCE_DEVICE, E_NOT_CPSS_DEFINED},
        {705, "kdrv-watermark-col-context", E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED},
        {2394, "kdrv-priv-ui-recipient-col-context", E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED},
        {953, "kdrv-black-enhancement-col-deprecated-context", E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED},
        {698, "black-enhancement-col-context", E_CAPSOURCE_DEVICE, E_IS_CPSS_DEFINED},
    };
    for (const Case& c : cases) {
        const FeatureTableRow* row = FindByNumber(c.number);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->properties.mode, DM_MODE_DOCUMENT) << c.name;
        EXPECT_EQ(row->properties.capabilitySource, c.source) << c.name;
        EXPECT_EQ(row->properties.cpssDefined, c.cpss) << c.name;
    }
    // The context parent of alert-status-col-context is document-and-device,
    // the context feature itself document only.
    EXPECT_EQ(FindByName("alert-status-col")->properties.mode, DM_MODE_DOC_AND_DEVICE);
    EXPECT_EQ(FindByName("context")->featureEnum, 610);
    EXPECT_EQ(FindByName("media-col")->featureEnum, 210);
    EXPECT_EQ(FindByName("kdrv-priv-ui-recipient-col")->featureEnum, 2107);
    EXPECT_EQ(FindByName("kdrv-job-context"), nullptr);
}

// ---------------------------------------------------------------------------
// Rows copied by hand

TEST(FeatureTableRows, SpotChecks)
{
    // The row is written as text on purpose: properties holds the seventeen numbers in column
    // order and sameValues the list in its stored order, with an empty text for no list. Numbers
    // turns both into vectors for the comparison.
    struct Spot {
        std::size_t chunk;
        int32_t number;
        const char* name;
        bool listItem;
        AttributeValueCode syntax;
        CpssSyntaxCode cpss;
        const char* properties;
        const char* sameValues;
    };
    const Spot spots[] = {
        {1, 506, "forms-col-context", false, AVTE_LISTOFATTRIBUTES, ECPSS_COLLECTION,
         "1 110 161 22 13 32 41 52 62 82 91 172 181 194 101 134 221", ""},
        {1, 631, "context-context", false, AVTE_LISTOFATTRIBUTES, ECPSS_COLLECTION,
         "1 110 161 22 13 32 41 52 62 82 91 172 181 194 101 134 221", ""},
        {2, 883, "alert-severity-level", false, AVTE_OPTION, ECPSS_KEYWORD,
         "3 110 161 21 13 31 41 52 62 82 92 172 181 191 101 131 221", ""},
        {2, 875, "administrator-name", false, AVTE_STRING, ECPSS_TEXT,
         "3 110 161 21 13 31 41 52 62 82 92 172 181 191 101 131 221", ""},
        {2, 723, "adjust-custom-color-col", true, AVTE_LISTOFATTRIBUTES, ECPSS_1SETOF_COLLECTION,
         "1 110 161 22 11 32 48 52 61 81 91 171 181 192 101 132 221", ""},
        {3, 76, "forms-y-image-shift", false, AVTE_DIMENSION, ECPSS_DIMENSION,
         "1 110 161 23 11 32 48 52 61 81 91 171 181 195 101 131 221", ""},
        {3, 546, "installable-ascii-job-ticket-actual", false, AVTE_OPTION, ECPSS_KEYWORD,
         "2 110 161 21 13 32 41 52 62 82 91 171 181 192 101 131 221", ""},
        {3, 281, "job-copies", false, AVTE_INTEGER, ECPSS_INTEGER,
         "3 110 161 21 13 31 41 51 62 82 92 172 181 191 101 131 222", ""},
        {4, 732, "media-size-name", false, AVTE_OPTION, ECPSS_KEYWORD_OR_NAME,
         "1 110 161 23 11 32 48 52 61 81 91 171 185 192 101 131 221", "168, 747, 947, 980, 374, 999"},
        {4, 350, "max-recipients-col-supported", false, AVTE_INTEGER, ECPSS_INTEGER,
         "1 110 161 21 11 32 41 52 62 82 92 172 181 195 101 131 221", ""},
        {4, 147, "job-offset", true, AVTE_OPTION, ECPSS_1SETOF_KEYWORD,
         "1 110 161 23 11 32 48 52 61 81 91 171 181 192 101 131 222", ""},
        {5, 118, "trap-width-fast", false, AVTE_INTEGER, ECPSS_INTEGER,
         "1 110 161 23 11 32 48 52 61 81 91 171 181 192 101 131 222", ""},
        {5, 991, "perfect-bind-trim-height", false, AVTE_DIMENSION, ECPSS_DIMENSION,
         "1 110 161 23 11 32 48 52 61 81 91 171 185 195 101 131 221", ""},
        {5, 956, "page-rotation", false, AVTE_OPTION, ECPSS_KEYWORD_OR_NAME,
         "1 110 161 23 11 32 44 52 62 82 92 172 181 192 101 131 222", "88"},
        {6, 626, "kdrv-cbr-time-restricted", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "1 111 162 21 12 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {6, 128, "undefined-source-gray-text", false, AVTE_OPTION, ECPSS_KEYWORD_OR_NAME,
         "1 110 161 23 11 32 48 52 61 81 91 171 181 192 101 131 222",
         "123, 125, 124, 131, 130, 129, 693, 694, 293, 294, 295, 127, 126, 673, 143, 135, 136, 137"},
        {7, 782, "kdrv-device-configure-job-type-normal", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "2 111 162 21 13 32 41 52 62 82 91 171 181 192 101 131 221", ""},
        {7, 260, "kdrv-device-bidi-snmp-write-community-name", false, AVTE_STRING, ECPSS_NAME,
         "2 111 162 21 13 32 41 52 62 82 91 171 181 192 101 131 221", ""},
        {8, 844, "kdrv-job-billing-id-passcode-encryption", false, AVTE_OPTION, ECPSS_KEYWORD,
         "2 111 162 23 13 32 41 52 62 82 91 171 181 192 101 131 221", "1020, 639, 641, 848, 849, 843"},
        {8, 344, "kdrv-lanfax-delay-am-pm", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 21 11 32 41 52 61 81 91 171 181 195 101 131 221", "41"},
        {9, 587, "kdrv-named-paper-uncoated-preference", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "1 111 162 23 11 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {9, 255, "kdrv-printer-name", false, AVTE_OPTION, ECPSS_KEYWORD_OR_NAME,
         "1 111 162 21 12 32 41 51 62 82 92 172 181 192 101 131 221", ""},
        {10, 2385, "kdrv-priv-ui-1-staple-enabled", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "1 111 162 23 11 32 41 51 62 82 92 172 181 192 101 131 221", ""},
        {10, 2272, "kdrv-priv-nl-color-mode", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 23 11 32 41 52 62 82 92 171 181 192 101 131 221", ""},
        {11, 2286, "kdrv-priv-ui-green-banner-off", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 23 11 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {11, 2131, "kdrv-priv-ui-image-shift-summery", false, AVTE_INTEGER, ECPSS_INTEGER,
         "1 111 162 23 12 32 41 52 62 82 92 172 181 191 102 131 221", ""},
        {12, 2249, "kdrv-priv-ui-lanfax-timestamp-text", false, AVTE_STRING, ECPSS_TEXT,
         "1 111 162 23 11 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {12, 2401, "kdrv-priv-ui-lanfax-watermark-name", false, AVTE_STRING, ECPSS_TEXT,
         "1 111 162 23 11 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {13, 2036, "kdrv-priv-ui-special-pages-insert-options", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 23 11 32 41 52 62 82 92 171 181 192 101 131 221", ""},
        {13, 2084, "kdrv-priv-ui-uses-kpif", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "1 111 162 23 11 32 41 52 62 82 92 172 181 192 101 131 221", ""},
        {13, 2016, "kdrv-priv-ui-select-snmp_community_name", false, AVTE_INTEGER, ECPSS_INTEGER,
         "3 111 162 23 12 32 41 52 62 82 92 172 181 191 102 131 221", ""},
        {14, 841, "kdrv-ui-output-gloss-level", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 23 11 32 41 52 62 82 92 171 181 192 101 131 221", ""},
        {14, 467, "kdrv-ui-save-name", false, AVTE_OPTION, ECPSS_KEYWORD,
         "1 111 162 22 11 32 41 52 61 81 91 171 181 192 101 131 221", "541"},
        {15, 749, "kdrv-wcs-supported", false, AVTE_BOOLEAN, ECPSS_BOOLEAN,
         "1 111 162 21 12 32 41 51 62 82 92 172 181 192 101 131 221", ""},
        {15, 1014, "kdrv-user-name-override", false, AVTE_STRING, ECPSS_NAME,
         "1 111 162 21 11 32 41 52 61 82 91 171 181 192 101 131 221", ""},
        {15, 937, "kdrv-unsupported-requested-attributes", true, AVTE_STRING, ECPSS_1SETOF_KEYWORD,
         "3 111 162 22 12 32 41 52 62 82 92 172 181 192 101 131 221", ""},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        auto chunk = GetFeatureTableChunk(s.chunk);
        // Searches the named chunk and not the whole table, so a row that was moved to another
        // chunk fails here even if its content is unchanged.
        auto it = std::find_if(chunk.begin(), chunk.end(), [&](const auto& r) { return r.featureEnum == s.number; });
        // The iterator is dereferenced next, so a missing row must end the test.
        ASSERT_NE(it, chunk.end());
        EXPECT_STREQ(it->name, s.name);
        EXPECT_EQ(it->IsListItemRow(), s.listItem);
        EXPECT_EQ(it->syntax, s.syntax);
        EXPECT_EQ(it->cpssSyntax, s.cpss);
        auto values = it->properties.AsNumbers();
        // The vectors also differ when the text has too few or too many numbers, so an incomplete
        // spot line cannot pass by accident.
        EXPECT_EQ(std::vector<int32_t>(values.begin(), values.end()), Numbers(s.properties));
        EXPECT_EQ(ToVector(it->SameValues()), Numbers(s.sameValues));
    }
}

TEST(FeatureTableRows, LoadOrderIsTableOrderNotNumberOrder)
{
    // The number falls from 149 to 74 while the names go from force-front-side to
    // form-cycle-start, so sorting a chunk by number would break the order that the loader hands
    // to the dictionary.
    auto chunk3 = GetFeatureTableChunk(3);
    EXPECT_EQ(chunk3[0].featureEnum, 149); // force-front-side
    EXPECT_EQ(chunk3[1].featureEnum, 74);  // form-cycle-start
    auto chunk4 = GetFeatureTableChunk(4);
    EXPECT_EQ(chunk4[0].featureEnum, 867); // job-id
    EXPECT_EQ(chunk4[1].featureEnum, 716); // job-id-from-client
    // The custom-size margins come in name order.
    std::vector<int32_t> margins;
    for (const auto& row : GetFeatureTableChunk(7)) {
        // 28 is the length of the prefix, including its final dash. The two must be changed
        // together, or the comparison would cover too little of the name or run past the prefix.
        if (std::strncmp(row.name, "kdrv-dev-custom-size-margin-", 28) == 0) {
            margins.push_back(row.featureEnum);
        }
    }
    EXPECT_EQ(margins, (std::vector<int32_t>{425, 422, 423, 424}));
    // The kdrv- rows of chunk 6 follow x-side2-image-shift.
    auto chunk6 = GetFeatureTableChunk(6);
    // A name that starts with x stands directly before one that starts with k, so the table as a
    // whole is not in alphabetical order. The tests that look up a row therefore do not use a
    // binary search over the names.
    EXPECT_STREQ(chunk6[37].name, "x-side2-image-shift");
    EXPECT_STREQ(chunk6[38].name, "kdrv-access-and-verification");
    // The list-item row of kdrv-shared-saved-jobs stands at its parent's name.
    auto chunk14 = GetFeatureTableChunk(14);
    auto shared = std::find_if(chunk14.begin(), chunk14.end(), [](const auto& r) { return r.featureEnum == 462; });
    ASSERT_NE(shared, chunk14.end());
    // Reading the rows on both sides is valid because 462 is neither the first nor the last row of
    // the chunk, whose ends are pinned in the chunk test.
    EXPECT_STREQ((shared - 1)->name, "kdrv-settings-send-deferred-notifications");
    EXPECT_STREQ((shared + 1)->name, "kdrv-shared-saved-settings");
    EXPECT_STREQ(GetFeatureTableChunk(15).back().name, "y-side2-image-shift");
}

// ---------------------------------------------------------------------------
// Rows that break the usual patterns

TEST(FeatureTableRows, ListItemRowsAreExactlyTheListValuedFeatures)
{
    // 14 + 10 + 7 + 12 + 5 = 48 numbers, grouped by chunk like the counts in the chunk test. The
    // sets are compared for equality, so a feature that becomes list-valued, or stops being so,
    // must be changed here too.
    const std::set<int32_t> expected = {
        // chunk 2
        723, 873, 879, 951, 887, 609, 952, 612, 613, 725, 727, 615, 144, 616,
        // chunk 3
        149, 205, 206, 451, 187, 944, 192, 200, 1006, 614,
        // chunk 4
        866, 147, 636, 868, 567, 730, 818,
        // chunk 5
        199, 60, 188, 148, 201, 910, 383, 377, 863, 203, 917, 854,
        // chunks 8, 9, 14, 15
        979, 808, 461, 462, 937};
    std::set<int32_t> listItems;
    for (const FeatureTableRow* row : AllRows()) {
        if (row->IsListItemRow()) {
            listItems.insert(row->featureEnum);
            EXPECT_STREQ(row->LeafName(), "value");
            EXPECT_EQ(row->UniqueSyntax(), AVTE_LISTOFVALUES);
        }
    }
    EXPECT_EQ(listItems, expected);

    const FeatureTableRow* finishings = FindByNumber(144);
    EXPECT_STREQ(finishings->name, "finishings");
    EXPECT_EQ(finishings->syntax, AVTE_OPTION);
    EXPECT_EQ(finishings->cpssSyntax, ECPSS_1SETOF_ENUM);
    EXPECT_TRUE(finishings->HasDefaultName());
    const FeatureTableRow* periods = FindByNumber(616);
    EXPECT_EQ(periods->syntax, AVTE_RANGEOFINTEGER);
    EXPECT_EQ(periods->cpssSyntax, ECPSS_1SETOF_RANGE);
    const FeatureTableRow* profiles = FindByNumber(979);
    EXPECT_STREQ(profiles->name, "kdrv-installable-finishing-profiles");
    EXPECT_EQ(profiles->cpssSyntax, ECPSS_1SETOF_NAME);
    // A same-values group can join a list-item row with a row that is not one: 146 is absent from
    // the set above, yet 979 and 146 name each other. The same holds for 854 and 711 below.
    EXPECT_EQ(ToVector(profiles->SameValues()), Numbers("146"));
    EXPECT_EQ(ToVector(FindByNumber(146)->SameValues()), Numbers("979"));
    EXPECT_EQ(FindByNumber(461)->properties.capabilitiesValidation, E_CAPABILITIES_ONLY_CHILDREN_VALIDATED);
    EXPECT_EQ(FindByNumber(462)->properties.mode, DM_MODE_DOC_AND_DEVICE);
    EXPECT_EQ(ToVector(FindByNumber(854)->SameValues()), Numbers("711"));
    // Being a list item does not decide whether a feature has a default: 201 and 199 are both in
    // the set above and differ in this flag.
    EXPECT_EQ(FindByNumber(201)->properties.xxxDefault, E_HAS_XXX_DEFAULT);
    EXPECT_EQ(FindByNumber(199)->properties.xxxDefault, E_DOES_NOT_HAVE_XXX_DEFAULT);
}

TEST(FeatureTableRows, TheJobFeature)
{
    // Found through the enumerator, which shares the value 2 with FEATURE_KDRV_JOB.
    const FeatureTableRow* job = FindByNumber(FEATURE_JOB_LEVEL);
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->name, "kdrv-job");
    EXPECT_FALSE(job->IsListItemRow());
    EXPECT_EQ(job->syntax, AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(job->cpssSyntax, ECPSS_COLLECTION);
    EXPECT_EQ(job->properties.parentType, E_UNMANAGED_CONTEXT_PARENT);
    // The only kdrv- feature (context features aside) that is CPSS-defined or
    // takes part in the job ticket.
    for (const FeatureTableRow* row : AllRows()) {
        // The job row is left out by comparing pointers. That relies on AllRows and FindByNumber
        // giving out the address of the same row. With two copies of the table, kdrv-job would be
        // checked here as well and would fail, since it is CPSS-defined.
        if (std::strncmp(row->name, "kdrv-", 5) == 0 && row->properties.parentType != E_CPSS_XXX_CONTEXT_PARENT &&
            row != job) {
            EXPECT_EQ(row->properties.cpssDefined, E_NOT_CPSS_DEFINED) << row->name;
            EXPECT_EQ(row->properties.kpif, E_KPIF_NO_PARTICIPATION) << row->name;
        }
    }
    EXPECT_EQ(job->properties.cpssDefined, E_IS_CPSS_DEFINED);
    EXPECT_EQ(job->properties.kpif, E_KPIF_PRINT_EXPORT_AND_IMPORT);
}

TEST(FeatureTableRows, ValuesCarriedByOneRowOnly)
{
    struct Only {
        const char* name;
        std::size_t column; // 1-based property column
        int32_t value;
    };
    // These seven rows match the seven values with a count of 1 in the property count test: two in
    // column 7, one each in columns 9, 10 and 11, and two in column 13. That test shows how often
    // a value occurs; this one shows where.
    const Only onlyRows[] = {
        {"kdrv-ui-display-color-access-pin", 9, E_DEVMODE_LOAD_ONLY},
        {"kdrv-unidrv-changecolormodeondoc", 10, E_SAVED_SETTINGS_LOAD_ONLY},
        {"kdrv-ui-offset", 11, E_DEFAULT_SETTINGS_LOAD_ONLY},
        {"page-rotation", 7, E_KPIF_IMPORT_ONLY},
        {"media-key", 7, E_KPIF_EXPORT_AND_IMPORT_ONLY},
        {"kdrv-user-paper-col", 13, E_STOCK_LIST_USER_ONLY},
        {"media-col-database", 13, E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER},
    };
    for (const Only& only : onlyRows) {
        std::vector<std::string> carriers;
        for (const FeatureTableRow* row : AllRows()) {
            // The columns are 1-based in the list above and AsNumbers is 0-based, so column 7 is
            // read at index 6.
            if (row->properties.AsNumbers()[only.column - 1] == only.value) {
                carriers.push_back(row->name);
            }
        }
        // Comparing the whole list of carriers checks two things at once: the named row has the
        // value, and no other row has it.
        EXPECT_EQ(carriers, std::vector<std::string>{only.name});
    }
    // The syntax is not one of the seventeen property columns, so this single-row case needs a
    // loop of its own.
    std::vector<std::string> resolution;
    for (const FeatureTableRow* row : AllRows()) {
        if (row->syntax == AVTE_RESOLUTION) {
            resolution.push_back(row->name);
        }
    }
    EXPECT_EQ(resolution, std::vector<std::string>{"printer-resolution"});
}

TEST(FeatureTableRows, OddPairsAndNames)
{
    const FeatureTableRow* memory = FindByNumber(928);
    EXPECT_STREQ(memory->name, "installable-memory-actual");
    EXPECT_EQ(memory->syntax, AVTE_OPTION);
    // An option row whose CPSS syntax is an integer is one of three such rows in the syntax test.
    // Code that derives the CPSS syntax from the option type would get these wrong.
    EXPECT_EQ(memory->cpssSyntax, ECPSS_INTEGER);
    EXPECT_EQ(ToVector(memory->SameValues()), Numbers("268"));

    const FeatureTableRow* requested = FindByNumber(863);
    EXPECT_EQ(requested->syntax, AVTE_STRING);
    EXPECT_EQ(requested->cpssSyntax, ECPSS_1SETOF_KEYWORD);
    // which-jobs, a feature row, carries the properties of that list-item row.
    EXPECT_EQ(FindByNumber(864)->properties.AsNumbers(), requested->properties.AsNumbers());

    EXPECT_EQ(FindByName("kdrv-priv-ui-do-not-show-again-PadPrint_warning")->featureEnum, 2253);
    // This name is a prefix of the one above, yet the two are different features, 2070 and 2253. A
    // lookup that accepted a prefix would mix them up.
    EXPECT_EQ(FindByName("kdrv-priv-ui-do-not-show-again")->featureEnum, 2070);
    EXPECT_EQ(FindByName("kdrv-insert-Before-one")->properties.codeDriven, E_IS_CODE_DRIVEN);
    EXPECT_EQ(FindByName("kdrv-custom_media-types-source")->properties.mode, DM_MODE_DEVICE);
    // The spelling is part of the identifier, so a lookup has to use it unchanged.
    EXPECT_NE(FindByName("kdrv-priv-ui-is-custom-app-szie"), nullptr);
    EXPECT_NE(FindByNumber(2220), FindByNumber(2128)); // -summary and -summery

    // Names for defaults.
    EXPECT_TRUE(FindByNumber(100)->HasDefaultName());   // y-image-shift
    EXPECT_FALSE(FindByNumber(173)->HasDefaultName());  // y-dimension
    EXPECT_TRUE(FindByNumber(96)->HasDefaultName());    // y-side1-image-shift
    // A default does not follow from related names: job-hold-until has one and job-hold-until-time
    // has none, just as y-image-shift has one and y-dimension has none. It has to be read from the
    // row.
    EXPECT_FALSE(FindByNumber(827)->HasDefaultName());  // job-hold-until-time
    EXPECT_TRUE(FindByNumber(153)->HasDefaultName());   // job-hold-until
    EXPECT_TRUE(FindByNumber(867)->HasDefaultName());   // job-id, a status row

    // Each of these groups is checked from more than one side, because the rows store their own
    // lists and an edit to one list does not change the others.
    EXPECT_EQ(ToVector(FindByNumber(612)->SameValues()), Numbers("613, 628"));
    EXPECT_EQ(ToVector(FindByNumber(613)->SameValues()), Numbers("612, 628"));
    EXPECT_EQ(ToVector(FindByNumber(1021)->SameValues()), Numbers("27"));
    EXPECT_EQ(ToVector(FindByNumber(27)->SameValues()), Numbers("1021"));
}

// ---------------------------------------------------------------------------
// Feature numbers and text forms

TEST(FeatureTableIdsTest, EnumeratorsCarryTheTableNumbers)
{
    EXPECT_EQ(FEATURE_ANY, 1);
    // FEATURE_JOB_LEVEL and FEATURE_KDRV_JOB are two names for the value 2, so a switch that had a
    // case for both would not compile.
    EXPECT_EQ(FEATURE_JOB_LEVEL, 2);
    EXPECT_EQ(FEATURE_KDRV_JOB, 2);
    EXPECT_EQ(FEATURE_MEDIA_COL, 210);
    EXPECT_EQ(FEATURE_MEDIA_COL_CONTEXT, 510);
    EXPECT_EQ(FEATURE_KDRV_INSERT_BEFORE_ONE, 935);
    // Dashes and underscores of the row name both become underscores in the enumerator, and the
    // case is lost. The row name can therefore not be rebuilt from the enumerator and must be read
    // from the table, as the check of 935 below does.
    EXPECT_EQ(FEATURE_KDRV_PRIV_UI_SELECT_SNMP_COMMUNITY_NAME, 2016);
    EXPECT_EQ(FEATURE_KDRV_PRIV_UI_PAGE_LAYOUT, 2417);
    EXPECT_EQ(FEATURE_Y_SIDE2_IMAGE_SHIFT, 98);
    EXPECT_STREQ(FindByNumber(FEATURE_KDRV_INSERT_BEFORE_ONE)->name, "kdrv-insert-Before-one");
    // FeatureEnum() gives the number of the row as the enumeration type, while the field
    // featureEnum holds it as a plain integer.
    EXPECT_EQ(FindByNumber(2)->FeatureEnum(), FEATURE_KDRV_JOB);
}

TEST(FeatureTableIdsTest, DebugDisplayStrings)
{
    // GetDebugDisplayString takes the different enumeration types, and the type of the argument
    // decides which names apply.
    EXPECT_STREQ(GetDebugDisplayString(DM_MODE_DOC_AND_DEVICE), "DM_MODE_DOC_AND_DEVICE");
    EXPECT_STREQ(GetDebugDisplayString(E_CAPSOURCE_OTHER), "E_CAPSOURCE_OTHER");
    EXPECT_STREQ(GetDebugDisplayString(E_KPIF_PRINT_AND_IMPORT_ONLY), "E_KPIF_PRINT_AND_IMPORT_ONLY");
    EXPECT_STREQ(GetDebugDisplayString(E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER), "E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER");
    EXPECT_STREQ(GetDebugDisplayString(E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL),
                 "E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL");
    EXPECT_STREQ(GetDebugDisplayString(E_CPSS_XXX_CONTEXT_PARENT), "E_CPSS_XXX_CONTEXT_PARENT");
    EXPECT_STREQ(GetDebugDisplayString(E_HAS_XXX_DEFAULT), "E_HAS_XXX_DEFAULT");
    // The casts make values that no enumerator has. They keep the type, so the lookup for that
    // type must give the fallback text. The 135 lies just above 134, the highest parent type that
    // occurs in the table.
    EXPECT_STREQ(GetDebugDisplayString(static_cast<DataModelModeEnum>(0)), "UNKNOWN!");
    EXPECT_STREQ(GetDebugDisplayString(static_cast<ParentTypeEnum>(135)), "UNKNOWN!");
    EXPECT_STREQ(GetDebugDisplayString(static_cast<XxxDefaultFlagEnum>(-1)), "UNKNOWN!");
    // Every value used by a row has a name.
    for (const FeatureTableRow* row : AllRows()) {
        const FeatureTableProperties& p = row->properties;
        // One call for each of the seventeen properties. A new property column needs a line here,
        // or a value without a name would go unnoticed.
        const char* names[] = {
            GetDebugDisplayString(p.mode),          GetDebugDisplayString(p.capabilitySource),
            GetDebugDisplayString(p.cpssDefined),   GetDebugDisplayString(p.required),
            GetDebugDisplayString(p.immutable),     GetDebugDisplayString(p.status),
            GetDebugDisplayString(p.kpif),          GetDebugDisplayString(p.codeDriven),
            GetDebugDisplayString(p.devmode),       GetDebugDisplayString(p.savedSettings),
            GetDebugDisplayString(p.defaultSettings), GetDebugDisplayString(p.driverDefaults),
            GetDebugDisplayString(p.stockList),     GetDebugDisplayString(p.capabilitiesValidation),
            GetDebugDisplayString(p.stateOnly),     GetDebugDisplayString(p.parentType),
            GetDebugDisplayString(p.xxxDefault)};
        for (const char* name : names) {
            ASSERT_STRNE(name, "UNKNOWN!") << row->name;
        }
    }
}

// ---------------------------------------------------------------------------
// The loader

namespace {

// Stands in for the dictionary that the loader fills. It records the order of the calls, refuses a
// number that it has seen before, and can be told to fail at a chosen row.
class RecordingSink : public FeatureTableSink {
public:
    void AddEntry(const FeatureTableRow& row) override
    {
        // Comes before the push_back so that the failing row leaves no trace in numbers. The
        // failure test counts on this when it computes the expected size. A failAt of 0 switches
        // the check off, which is harmless as row numbers start at 2.
        if (failAt && row.featureEnum == failAt) {
            throw std::runtime_error("duplicate");
        }
        numbers.push_back(row.featureEnum);
        // insert reports false for a number that is already in the set. By then the number has
        // been appended to numbers, so a refused duplicate is still visible there.
        if (!seen.insert(row.featureEnum).second) {
            throw std::runtime_error("duplicate");
        }
    }

    int32_t failAt = 0;
    // Holds the calls in order, while seen answers whether a number has been added; the tests need
    // both.
    std::vector<int32_t> numbers;
    std::set<int32_t> seen;
};

} // namespace

TEST(FeatureTableLoader, AddAllEntriesAddsEveryRowInChunkOrder)
{
    RecordingSink sink;
    FeatDictionary loader(sink);
    loader.AddAllEntries();
    ASSERT_EQ(sink.numbers.size(), 1275u);
    std::vector<int32_t> expected;
    // The expected order comes from walking the table, so this checks that the loader leaves
    // nothing out and does not reorder. The fixed numbers below then anchor the order itself.
    ForEachFeatureTableRow([&](const FeatureTableRow& row) { expected.push_back(row.featureEnum); });
    EXPECT_EQ(sink.numbers, expected);
    EXPECT_EQ(sink.numbers.front(), 724); // adjust-custom-color-col-context
    // Index 75 is the first row after the 75 of chunk 1, so this pins the step from chunk 1 to
    // chunk 2.
    EXPECT_EQ(sink.numbers[75], 151);     // adjust-bw-darkness-mode
    EXPECT_EQ(sink.numbers.back(), 98);   // y-side2-image-shift

    // A second load of the same rows into the same dictionary fails at once.
    FeatDictionary again(sink);
    // The second loader is new, but it writes to the same sink, whose set still holds the rows of
    // the first load. The first row of the chunk is therefore refused.
    EXPECT_THROW(again.AddEntries01(), std::runtime_error);
}

TEST(FeatureTableLoader, SingleChunkAddsOnlyItsRows)
{
    RecordingSink sink;
    FeatDictionary loader(sink);
    // A chunk can be loaded on its own, without the chunks before it. The sink ends up with the 17
    // rows of the last chunk, in table order.
    loader.AddEntries15();
    EXPECT_EQ(sink.numbers, Numbers("937 722 572 1014 569 155 704 156 157 158 749 1021 657 173 100 96 98"));
}

TEST(FeatureTableLoader, AFailingRowStopsTheLoad)
{
    RecordingSink sink;
    sink.failAt = 616; // day-time-periods, in chunk 2
    FeatDictionary loader(sink);
    // The exception thrown by the sink has to pass through the loader unchanged in type; if it
    // were swallowed there, the load would go on to the next row.
    EXPECT_THROW(loader.AddAllEntries(), std::runtime_error);
    // Chunk 1 and the rows of chunk 2 before the failing one stay added; no
    // later chunk ran.
    auto chunk2 = GetFeatureTableChunk(2);
    auto failing = std::find_if(chunk2.begin(), chunk2.end(), [](const auto& r) { return r.featureEnum == 616; });
    ASSERT_NE(failing, chunk2.end());
    // The index of the failing row equals the number of rows of chunk 2 that come before it, and
    // the 75 are the rows of chunk 1. The failing row itself is not counted, because the sink
    // throws before recording it.
    EXPECT_EQ(sink.numbers.size(), 75u + static_cast<std::size_t>(failing - chunk2.begin()));
    // Chunk 3 would have been the next to run. The exact size above already excludes extra rows,
    // and this loop names a row of that chunk if one got in.
    for (const auto& row : GetFeatureTableChunk(3)) {
        EXPECT_EQ(sink.seen.count(row.featureEnum), 0u);
    }
}
