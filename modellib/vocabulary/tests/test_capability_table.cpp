// The generated capability table: row functions, row shapes, counts and the
// rows that break the naming and flag rules.

#include "modellib/vocabulary/CapabilityTable.h"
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
using enum CapabilityRowShape;

namespace {

using RecordingSink = vocabtest::CapabilityRows;
using vocabtest::AllCapabilityRows;

// Reads from the recorded build, so a number counts across all row functions: 92 is the first row
// of AddEntries02.
const CapabilityTableRow& Row(std::size_t number)   // 1-based, as the listings count
{
    // Number 0 would wrap to the largest std::size_t, which the range check in at() rejects.
    return *AllCapabilityRows().at(number - 1);
}

// The row codes of the listings: each fixes shape, type, value kind and syntax.
struct RowCode {
    // The digits after a V are the number of the syntax: V431 has ECPSS_1SETOF_KEYWORD_OR_NAME,
    // which is 431. A plain V has the keyword syntax, 419.
    const char* code;
    CapabilityRowShape shape;
    CapabilityTypeEnum type;
    AttributeValueEnum kind;
    CpssSyntaxEnum syntax;
};

// No two entries agree in all four columns, so a row matches one code at most. Some differ in a
// single column: V, F, Q and U differ only in their capability type. The CPSS flag is not part of
// a code and is tested separately.
const RowCode kRowCodes[] = {
    {"R", E_CAPABILITY_ROW, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, ECPSS_RANGE},
    {"D", E_CAPABILITY_ROW, CAPTYPE_DIMENSION_RANGE, AVTE_RANGEOFDIMENSION, ECPSS_RANGEOFDIMENSION},
    {"C", E_CAPABILITY_ROW, CAPTYPE_SUPPORTED_CHARS, AVTE_STRING, ECPSS_TEXT},
    {"B", E_CAPABILITY_ROW, CAPTYPE_IS_SUPPORTED, AVTE_BOOLEAN, ECPSS_BOOLEAN},
    {"V", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_KEYWORD},
    {"V431", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_KEYWORD_OR_NAME},
    {"V421", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_NAME},
    {"V420", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_ENUM},
    {"V425", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_MIMEMEDIA},
    {"V422", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_URI},
    {"V424", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_RANGE},
    {"V418", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, ECPSS_1SETOF_INTEGER},
    {"V426", E_ITEM_ROW, CAPTYPE_SUPPORTED_VALUES, AVTE_RESOLUTION, ECPSS_1SETOF_RESOLUTION},
    {"F", E_ITEM_ROW, CAPTYPE_SUPPORTED_FEATURES, AVTE_OPTION, ECPSS_1SETOF_KEYWORD},
    {"Q", E_ITEM_ROW, CAPTYPE_REQUIRED_FEATURES, AVTE_OPTION, ECPSS_1SETOF_KEYWORD},
    {"U", E_ITEM_ROW, CAPTYPE_USER_DEFINABLE, AVTE_OPTION, ECPSS_1SETOF_KEYWORD},
    {"L", E_ITEM_ROW, CAPTYPE_LIST_OF_RANGES, AVTE_RANGEOFINTEGER, ECPSS_1SETOF_RANGE},
};

// The code of a row, or "" when its columns match no code.
std::string CodeOf(const CapabilityTableRow& row)
{
    // All four columns have to agree. A row with the type of V but an unlisted syntax falls
    // through to the empty string.
    for (const RowCode& c : kRowCodes)
        if (c.shape == row.shape && c.type == row.capabilityType && c.kind == row.valueKind && c.syntax == row.cpssSyntax)
            return c.code;
    // The empty code is not an error here. It turns up as an extra "" key in the counts, which
    // then differ from the expected map.
    return {};
}

using CodeCounts = std::map<std::string, int>;

// Takes a pointer and a count so that one chunk can be counted without running the builder.
CodeCounts CountCodes(const CapabilityTableRow* rows, std::size_t count)
{
    // Codes that do not occur get no key at all, so the expected maps have to leave them out and
    // not list them with 0.
    CodeCounts counts;
    for (std::size_t i = 0; i < count; ++i)
        ++counts[CodeOf(rows[i])];
    return counts;
}

// substr cuts the length to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix)
{
    // The length test has to come first: for a shorter string the subtraction would wrap around
    // and substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

// Pins the numeric values of the enumerations, so that renumbering or inserting an enumerator
// shows up here.
TEST(CapabilityTable, EnumerationNumbers)
{
    // Storing both sides as int32_t lets the capability types, value kinds, syntaxes and flags
    // share one list. The syntax numbers have gaps, for example from 402 to 405, so they cannot be
    // derived by counting.
    const std::pair<int32_t, int32_t> cases[] = {
        {CAPTYPE_ANY, 24001}, {CAPTYPE_INT_RANGE, 24002}, {CAPTYPE_DIMENSION_RANGE, 24003},
        {CAPTYPE_SUPPORTED_FEATURES, 24004}, {CAPTYPE_SUPPORTED_VALUES, 24005}, {CAPTYPE_SUPPORTED_CHARS, 24006},
        {CAPTYPE_REQUIRED_FEATURES, 24007}, {CAPTYPE_USER_DEFINABLE, 24008}, {CAPTYPE_IS_SUPPORTED, 24009},
        {CAPTYPE_LIST_OF_RANGES, 24010}, {CAPTYPE_FEATURE_STATE, 24011}, {CAPTYPE_OPTION_STATE, 24012},
        {CAPTYPE_UNSPECIFIED_STATE, 24013},
        {AVTE_UNSPECIFIED, 1}, {AVTE_OPTION, 2}, {AVTE_INTEGER, 3}, {AVTE_DIMENSION, 4}, {AVTE_STRING, 5},
        {AVTE_BOOLEAN, 6}, {AVTE_RANGEOFINTEGER, 7}, {AVTE_RANGEOFDIMENSION, 8}, {AVTE_PAGESIZE, 9},
        {AVTE_RESOLUTION, 10}, {AVTE_LISTOFVALUES, 11}, {AVTE_LISTOFATTRIBUTES, 12}, {AVTE_BYTES, 13},
        {AVTE_DATETIME, 14},
        {ECPSS_INTEGER, 401}, {ECPSS_BOOLEAN, 402}, {ECPSS_TEXT, 405}, {ECPSS_RANGE, 408},
        {ECPSS_RANGEOFDIMENSION, 414}, {ECPSS_COLLECTION, 416}, {ECPSS_1SETOF, 417}, {ECPSS_1SETOF_INTEGER, 418},
        {ECPSS_1SETOF_KEYWORD, 419}, {ECPSS_1SETOF_ENUM, 420}, {ECPSS_1SETOF_NAME, 421}, {ECPSS_1SETOF_URI, 422},
        {ECPSS_1SETOF_TEXT, 423}, {ECPSS_1SETOF_RANGE, 424}, {ECPSS_1SETOF_MIMEMEDIA, 425},
        {ECPSS_1SETOF_RESOLUTION, 426}, {ECPSS_1SETOF_KEYWORD_OR_NAME, 431}, {ECPSS_1SETOF_COLLECTION, 432},
        {E_IS_CPSS_DEFINED, 161}, {E_NOT_CPSS_DEFINED, 162},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // Compares the characters, not the addresses, of the two strings.
    EXPECT_STREQ(kCapabilityItemRowName, "value");
}

TEST(CapabilityTable, BuilderRunsTheRowFunctionsInOrder)
{
    const auto& rows = AllCapabilityRows();
    // Stops the test on a wrong total, before rows are looked up by position.
    ASSERT_EQ(rows.size(), kCapabilityTableRowCount);

    // The builder hands over exactly the chunk arrays, back to back.
    const auto chunks = GetCapabilityTableChunks();
    ASSERT_EQ(chunks.size(), kCapabilityTableRowFunctionCount);
    // Number of rows already matched, which is also the 0-based index of the current chunk's first
    // row in the full build.
    std::size_t next = 0;
    for (const CapabilityTableChunk& chunk : chunks) {
        // firstRowNumber is 1-based, hence the + 1. Fourteen chunks of 91 rows come before
        // AddEntries15, so it starts at 14 * 91 + 1 = 1275.
        EXPECT_EQ(chunk.firstRowNumber, next + 1) << chunk.functionName;
        // The comparison below is between addresses: the sink must have received the very row
        // objects of the chunk, not equal copies.
        for (uint32_t i = 0; i < chunk.rowCount; ++i)
            EXPECT_EQ(rows.at(next + i), &chunk.rows[i]) << chunk.functionName << " row " << i;
        next += chunk.rowCount;
    }
    // Shows that the chunks cover the whole build and leave no rows over at its end.
    EXPECT_EQ(next, kCapabilityTableRowCount);
}

// Runs each row function by itself, where the test before this one looks at the complete build.
TEST(CapabilityTable, EachRowFunctionAddsItsRows)
{
    struct Case {
        // A pointer to member, so that one loop can call all fifteen functions on a holder made
        // for the case.
        void (CapDictionary::*function)();
        const char* name;
        // The last two numbers add up to the first: 57 + 34 = 91 for AddEntries01. Over all cases
        // there are 790 capability rows and 551 item rows, 1341 together.
        int rows, capabilityRows, itemRows;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {&CapDictionary::AddEntries01, "AddEntries01", 91, 57, 34, "adjust-bw-darkness-mode-length", "cover-back-pad-supported"},
        {&CapDictionary::AddEntries02, "AddEntries02", 91, 51, 40, "cover-front-supported", "image-enhancement-supported"},
        {&CapDictionary::AddEntries03, "AddEntries03", 91, 42, 49, "image-overlay-supported", "job-id-supported"},
        {&CapDictionary::AddEntries04, "AddEntries04", 91, 80, 11, "job-id-from-client-length", "ldap-primary-host-characters-supported"},
        {&CapDictionary::AddEntries05, "AddEntries05", 91, 64, 27, "ldap-primary-host-supported", "opi-image-insertion-supported"},
        {&CapDictionary::AddEntries06, "AddEntries06", 91, 56, 35, "opi-image-pre-scan-supported", "requesting-user-name-length"},
        {&CapDictionary::AddEntries07, "AddEntries07", 91, 48, 43, "requesting-user-name-characters-supported", "undefined-spot-color-text-supported"},
        {&CapDictionary::AddEntries08, "AddEntries08", 91, 52, 39, "undefined-spot-color-text-characters-supported", "kdrv-delay-print-hour-supported"},
        {&CapDictionary::AddEntries09, "AddEntries09", 91, 45, 46, "kdrv-delay-print-hour-characters-supported", "kdrv-input-tray-no-parent-deprecated-characters-supported"},
        {&CapDictionary::AddEntries10, "AddEntries10", 91, 63, 28, "kdrv-insert-options-supported", "kdrv-media-or-media-key-name-length"},
        {&CapDictionary::AddEntries11, "AddEntries11", 91, 30, 61, "kdrv-media-or-media-key-name-supported", "kdrv-priv-mru-custom-color-supported"},
        {&CapDictionary::AddEntries12, "AddEntries12", 91, 55, 36, "kdrv-priv-mru-custom-size-supported", "kdrv-priv-ui-lanfax-moved-phonebook-location-characters-supported"},
        {&CapDictionary::AddEntries13, "AddEntries13", 91, 68, 23, "kdrv-priv-ui-lanfax-new-phonebook-location-supported", "kdrv-priv-ui-special-pages-selection-count-supported"},
        {&CapDictionary::AddEntries14, "AddEntries14", 91, 58, 33, "kdrv-priv-ui-tab-margin-supported", "kdrv-ui-booklet-trim-units-supported"},
        {&CapDictionary::AddEntries15, "AddEntries15", 67, 21, 46, "kdrv-ui-coil-punch-supported", "y-side2-image-shift-supported"},
    };
    const auto chunks = GetCapabilityTableChunks();
    // The same index selects the case and the chunk, so the cases have to stay in the order of the
    // row functions.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A new sink for each case keeps the rows of earlier functions out of the counts.
        RecordingSink sink;
        CapDictionary holder(sink);
        (holder.*c.function)();
        // Has to be fatal: front() and back() below need at least one row.
        ASSERT_EQ(static_cast<int>(sink.rows.size()), c.rows);
        const int capabilityRows = static_cast<int>(std::count_if(sink.rows.begin(), sink.rows.end(),
            [](const CapabilityTableRow* r) { return r->shape == E_CAPABILITY_ROW; }));
        EXPECT_EQ(capabilityRows, c.capabilityRows);
        // Found by subtraction, so a row of any shape other than E_CAPABILITY_ROW counts as an
        // item row.
        EXPECT_EQ(static_cast<int>(sink.rows.size()) - capabilityRows, c.itemRows);
        EXPECT_STREQ(sink.rows.front()->name, c.first);
        EXPECT_STREQ(sink.rows.back()->name, c.last);
        EXPECT_STREQ(chunks[i].functionName, c.name);
        // Compares addresses, which ties the chunk directory to the array the function really
        // hands over.
        EXPECT_EQ(chunks[i].rows, sink.rows.front());
    }
}

TEST(CapabilityTable, CountsByRowCode)
{
    // Per row function, as the listings count them; rows 183 to 364 are
    // counted for the two functions together.
    const auto chunks = GetCapabilityTableChunks();
    // Keys are 0-based chunk indexes, so 4 stands for AddEntries05. Indexes 2 and 3 are absent
    // because their counts are known only as a sum and are tested below. The numbers of each entry
    // add up to the chunk's row count, for example 36 + 1 + 14 + 6 + 13 + 5 + 2 + 14 = 91 for the
    // first.
    const std::map<int, CodeCounts> perChunk = {
        {0, {{"R", 36}, {"D", 1}, {"C", 14}, {"B", 6}, {"V", 13}, {"V431", 5}, {"V421", 2}, {"F", 14}}},
        {1, {{"R", 25}, {"D", 2}, {"C", 17}, {"B", 7}, {"V", 16}, {"V431", 9}, {"V421", 1}, {"V420", 1}, {"V425", 2}, {"V422", 2}, {"F", 9}}},
        {4, {{"R", 30}, {"C", 24}, {"B", 10}, {"V", 4}, {"V431", 12}, {"V421", 2}, {"V420", 1}, {"V424", 2}, {"F", 4}, {"L", 2}}},
        {5, {{"R", 24}, {"D", 9}, {"C", 12}, {"B", 11}, {"V", 20}, {"V431", 2}, {"V421", 1}, {"V420", 2}, {"V422", 1}, {"V426", 1}, {"F", 8}}},
        {6, {{"R", 26}, {"C", 18}, {"B", 4}, {"V", 18}, {"V431", 14}, {"V420", 1}, {"V421", 1}, {"V422", 1}, {"V425", 1}, {"F", 7}}},
        {7, {{"R", 21}, {"D", 3}, {"C", 18}, {"B", 10}, {"V", 33}, {"V431", 2}, {"F", 4}}},
        {8, {{"R", 28}, {"C", 17}, {"V", 41}, {"V431", 3}, {"F", 2}}},
        {9, {{"R", 33}, {"C", 30}, {"V", 17}, {"V421", 3}, {"V431", 3}, {"F", 3}, {"Q", 1}, {"U", 1}}},
        {10, {{"R", 16}, {"C", 12}, {"D", 2}, {"V", 47}, {"V431", 8}, {"F", 5}, {"L", 1}}},
        {11, {{"R", 37}, {"C", 15}, {"D", 3}, {"V", 36}}},
        {12, {{"R", 43}, {"C", 24}, {"D", 1}, {"V", 22}, {"F", 1}}},
        {13, {{"R", 34}, {"C", 22}, {"D", 2}, {"V", 27}, {"V421", 3}, {"V431", 1}, {"F", 2}}},
        {14, {{"V", 37}, {"R", 9}, {"C", 7}, {"D", 5}, {"F", 5}, {"V421", 3}, {"V425", 1}}},
    };
    for (const auto& [index, expected] : perChunk)
        EXPECT_EQ(CountCodes(chunks[index].rows, chunks[index].rowCount), expected) << chunks[index].functionName;

    // These add up to 182, the rows of AddEntries03 and AddEntries04 together. Rows moved between
    // the two functions would not change the result.
    const CodeCounts rows183to364 = {{"R", 50}, {"C", 40}, {"B", 32}, {"V", 39}, {"V431", 6}, {"V420", 1}, {"V418", 1}, {"F", 13}};
    // Starts from one chunk and adds the other; a code that occurs only in the second gets its key
    // from the [] below.
    CodeCounts both = CountCodes(chunks[2].rows, chunks[2].rowCount);
    for (const auto& [code, n] : CountCodes(chunks[3].rows, chunks[3].rowCount))
        both[code] += n;
    EXPECT_EQ(both, rows183to364);

    CodeCounts whole;
    for (const CapabilityTableRow* row : AllCapabilityRows())
        ++whole[CodeOf(*row)];
    // R, C, B and D add up to 790, the number of capability rows expected over all row functions,
    // and the remaining codes to 551.
    const CodeCounts expectedWhole = {{"R", 412}, {"C", 270}, {"B", 80}, {"D", 28}, {"V", 370}, {"V431", 65},
        {"V421", 16}, {"V420", 6}, {"V425", 4}, {"V422", 4}, {"V424", 2}, {"V418", 1}, {"V426", 1}, {"F", 77},
        {"L", 3}, {"Q", 1}, {"U", 1}};
    EXPECT_EQ(whole, expectedWhole);   // also shows that every row matches one code
}

// Checks the rules that let other code look a row up: feature and type together are unique, and so
// is the name.
TEST(CapabilityTable, KeysNamesAndFeatures)
{
    std::set<std::pair<int32_t, int32_t>> keys;
    std::set<std::string> names;
    std::set<int32_t> features;
    // Features whose run of rows has ended. Meeting one of them again means that its rows are not
    // consecutive.
    std::set<int32_t> closedFeatures;
    // 0 stands for "no feature yet", which works because the lowest feature number is 2.
    int32_t current = 0;
    int32_t lastType = 0;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        SCOPED_TRACE(row->name);
        // insert reports false for a key that is already there, so the check and the recording are
        // one step.
        EXPECT_TRUE(keys.insert({row->featureEnum, row->capabilityType}).second) << "repeated feature and type";
        EXPECT_TRUE(names.insert(row->name).second) << "repeated name";
        EXPECT_GE(row->featureEnum, 2);
        EXPECT_LE(row->featureEnum, 2411);
        // The rows of one feature are consecutive and in ascending capability type.
        if (row->featureEnum != current) {
            // Looks only at runs that ended earlier, so the feature just left is added after this
            // check.
            EXPECT_FALSE(closedFeatures.count(row->featureEnum)) << "feature " << row->featureEnum << " comes back";
            if (current != 0)
                closedFeatures.insert(current);
            current = row->featureEnum;
        } else {
            // Strictly greater, as in the rows of feature 388: R (24002), then C (24006), then B
            // (24009). The order holds within one feature only.
            EXPECT_GT(row->capabilityType, lastType);
        }
        // Set for each row, also at the start of a new feature, so the next comparison never sees
        // the type of another feature.
        lastType = row->capabilityType;
        features.insert(row->featureEnum);
        // These four types belong to the enumeration, but no row of the table may use them.
        for (CapabilityTypeEnum unused : {CAPTYPE_ANY, CAPTYPE_FEATURE_STATE, CAPTYPE_OPTION_STATE, CAPTYPE_UNSPECIFIED_STATE})
            EXPECT_NE(row->capabilityType, unused);
        // Names are plain printable ASCII.
        for (const char* p = row->name; *p; ++p)
            EXPECT_TRUE(*p > ' ' && *p < 127) << static_cast<int>(*p);
    }
    // 1341 rows describe 900 features, so many features have more than one row.
    EXPECT_EQ(features.size(), 900u);
    // A std::set is sorted, so its first and last elements are the lowest and highest numbers.
    EXPECT_EQ(*features.begin(), 2);
    EXPECT_EQ(*features.rbegin(), 2411);
}

// A feature whose rows cross from one block into the next counts in both, as feature 39 does at
// rows 728 and 729. The block 1093 to 1274 equals the sum of its halves, 67 + 64 = 131, because no
// feature crosses from row 1183 to 1184.
TEST(CapabilityTable, FeaturesPerBlockOfRows)
{
    // (first row, last row, distinct features)
    const std::tuple<std::size_t, std::size_t, std::size_t> cases[] = {
        {183, 364, 104}, {547, 728, 114}, {729, 910, 125}, {911, 1092, 148}, {1093, 1274, 131},
        {1093, 1183, 67}, {1184, 1274, 64}, {1275, 1341, 57},
    };
    for (const auto& [first, last, expected] : cases) {
        std::set<int32_t> features;
        // Both ends are included, and numbers are 1-based as Row() expects.
        for (std::size_t n = first; n <= last; ++n)
            features.insert(Row(n).featureEnum);
        EXPECT_EQ(features.size(), expected) << "rows " << first << " to " << last;
    }
}

// Works out the expected flag from the name, then confirms the result with totals and fixed
// stretches of rows.
TEST(CapabilityTable, CpssDefinedFlag)
{
    // "kdrv-" names are not CPSS defined, the others are, except six rows
    // (marked "!" in the listings) that break the rule.
    const std::set<std::string> exceptions = {"input-documents-range", "installable-authentication-module-possible",
        "media-info-priv-supported", "media-info-priv-characters-supported", "page-ranges-range", "pages-per-subset-range"};
    int notDefined = 0, defined = 0, kdrv = 0;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        const bool isKdrv = StartsWith(row->name, "kdrv-");
        // Adds 1 for a true bool and 0 for a false one.
        kdrv += isKdrv;
        // != on two bools is an exclusive or: being listed as an exception flips the rule.
        // "page-ranges-range" has no "kdrv-" prefix but is listed, so it is expected not to be
        // CPSS defined.
        const bool expectNot = isKdrv != (exceptions.count(row->name) != 0);
        EXPECT_EQ(row->cpssDefinedFlag, expectNot ? E_NOT_CPSS_DEFINED : E_IS_CPSS_DEFINED) << row->name;
        (row->cpssDefinedFlag == E_NOT_CPSS_DEFINED ? notDefined : defined)++;
    }
    EXPECT_EQ(kdrv, 655);
    // The 655 "kdrv-" rows plus the six exceptions. The remaining 1341 - 661 = 680 rows are CPSS
    // defined.
    EXPECT_EQ(notDefined, 661);
    EXPECT_EQ(defined, 680);

    // Rows 638 to 676 are CPSS defined, 677 to 728 are not; every row of
    // rows 1093 to 1274 is not; rows 1275 to 1336 are not, 1337 to 1341 are.
    for (std::size_t n = 638; n <= 728; ++n)
        EXPECT_EQ(Row(n).cpssDefinedFlag, n <= 676 ? E_IS_CPSS_DEFINED : E_NOT_CPSS_DEFINED) << n;
    // Covers the whole of AddEntries13 and AddEntries14.
    for (std::size_t n = 1093; n <= 1274; ++n)
        EXPECT_EQ(Row(n).cpssDefinedFlag, E_NOT_CPSS_DEFINED) << n;
    // Covers AddEntries15, where the flag changes once, five rows before the end.
    for (std::size_t n = 1275; n <= 1341; ++n)
        EXPECT_EQ(Row(n).cpssDefinedFlag, n <= 1336 ? E_NOT_CPSS_DEFINED : E_IS_CPSS_DEFINED) << n;
}

// Fixes the first and last row of each row function, and some rows between, at their numbers in
// the full build. A row inserted or removed early in the table therefore shifts many of these
// cases at once.
TEST(CapabilityTable, RowsAtKnownPositions)
{
    struct Case {
        // 1-based position in the full build, not within a row function.
        std::size_t number;
        int32_t feature;
        const char* code;
        const char* name;
        CpssDefinedFlagEnum flag;
    };
    // Neighbouring cases show where one feature is split between functions: rows 363 to 365 all
    // belong to feature 388, but the last of them is the first row of AddEntries05.
    const Case cases[] = {
        {1, 151, "R", "adjust-bw-darkness-mode-length", E_IS_CPSS_DEFINED},
        {91, 743, "F", "cover-back-pad-supported", E_IS_CPSS_DEFINED},
        {92, 197, "F", "cover-front-supported", E_IS_CPSS_DEFINED},
        {182, 957, "V", "image-enhancement-supported", E_IS_CPSS_DEFINED},
        {183, 446, "F", "image-overlay-supported", E_IS_CPSS_DEFINED},
        {189, 187, "R", "input-documents-range", E_NOT_CPSS_DEFINED},
        {202, 814, "V", "installable-authentication-module-possible", E_NOT_CPSS_DEFINED},
        {273, 867, "R", "job-id-supported", E_IS_CPSS_DEFINED},
        {274, 716, "R", "job-id-from-client-length", E_IS_CPSS_DEFINED},
        {363, 388, "R", "ldap-primary-host-length", E_IS_CPSS_DEFINED},
        {364, 388, "C", "ldap-primary-host-characters-supported", E_IS_CPSS_DEFINED},
        {365, 388, "B", "ldap-primary-host-supported", E_IS_CPSS_DEFINED},
        {419, 842, "R", "media-info-priv-supported", E_NOT_CPSS_DEFINED},
        {420, 842, "C", "media-info-priv-characters-supported", E_NOT_CPSS_DEFINED},
        {455, 89, "V", "opi-image-insertion-supported", E_IS_CPSS_DEFINED},
        {456, 90, "V", "opi-image-pre-scan-supported", E_IS_CPSS_DEFINED},
        {475, 60, "R", "page-ranges-range", E_NOT_CPSS_DEFINED},
        {481, 148, "R", "pages-per-subset-range", E_NOT_CPSS_DEFINED},
        {546, 82, "R", "requesting-user-name-length", E_IS_CPSS_DEFINED},
        {547, 82, "C", "requesting-user-name-characters-supported", E_IS_CPSS_DEFINED},
        {548, 82, "B", "requesting-user-name-supported", E_IS_CPSS_DEFINED},
        {636, 295, "R", "undefined-spot-color-text-length", E_IS_CPSS_DEFINED},
        {637, 295, "V431", "undefined-spot-color-text-supported", E_IS_CPSS_DEFINED},
        {638, 295, "C", "undefined-spot-color-text-characters-supported", E_IS_CPSS_DEFINED},
        {676, 97, "D", "x-side2-image-shift-supported", E_IS_CPSS_DEFINED},
        {677, 575, "V", "kdrv-active-named-paper-list-supported", E_NOT_CPSS_DEFINED},
        {728, 39, "R", "kdrv-delay-print-hour-supported", E_NOT_CPSS_DEFINED},
        {729, 39, "C", "kdrv-delay-print-hour-characters-supported", E_NOT_CPSS_DEFINED},
        {819, 803, "C", "kdrv-input-tray-no-parent-deprecated-characters-supported", E_NOT_CPSS_DEFINED},
        {820, 273, "V", "kdrv-insert-options-supported", E_NOT_CPSS_DEFINED},
        {825, 2, "F", "job-creation-attributes-supported", E_IS_CPSS_DEFINED},
        {826, 2, "Q", "attributes-required", E_IS_CPSS_DEFINED},
        {827, 2, "U", "user-defined-values-supported", E_IS_CPSS_DEFINED},
        {910, 573, "R", "kdrv-media-or-media-key-name-length", E_NOT_CPSS_DEFINED},
        {911, 573, "V431", "kdrv-media-or-media-key-name-supported", E_NOT_CPSS_DEFINED},
        {912, 573, "C", "kdrv-media-or-media-key-name-characters-supported", E_NOT_CPSS_DEFINED},
        {1001, 2133, "V", "kdrv-priv-mru-custom-color-supported", E_NOT_CPSS_DEFINED},
        {1002, 2137, "V", "kdrv-priv-mru-custom-size-supported", E_NOT_CPSS_DEFINED},
        {1092, 2155, "C", "kdrv-priv-ui-lanfax-moved-phonebook-location-characters-supported", E_NOT_CPSS_DEFINED},
        {1093, 2153, "R", "kdrv-priv-ui-lanfax-new-phonebook-location-supported", E_NOT_CPSS_DEFINED},
        {1183, 2020, "R", "kdrv-priv-ui-special-pages-selection-count-supported", E_NOT_CPSS_DEFINED},
        {1184, 2184, "V", "kdrv-priv-ui-tab-margin-supported", E_NOT_CPSS_DEFINED},
        {1274, 762, "V", "kdrv-ui-booklet-trim-units-supported", E_NOT_CPSS_DEFINED},
        {1275, 761, "V", "kdrv-ui-coil-punch-supported", E_NOT_CPSS_DEFINED},
        {1341, 98, "D", "y-side2-image-shift-supported", E_IS_CPSS_DEFINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const CapabilityTableRow& row = Row(c.number);
        EXPECT_STREQ(row.name, c.name);
        EXPECT_EQ(row.featureEnum, c.feature);
        // CodeOf returns a std::string, so this compares text and not addresses.
        EXPECT_EQ(CodeOf(row), c.code);
        EXPECT_EQ(row.cpssDefinedFlag, c.flag);
    }
}

// Looks rows up by name within their own function, so a case holds wherever the row stands in that
// chunk.
TEST(CapabilityTable, SpotChecks)
{
    // Two rows of every row function: feature, name and code as listed.
    struct Case {
        int function;   // 1-based
        int32_t feature;
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {1, 951, "black-enhancement-col-supported", "F"},
        {1, 877, "administrator-phone-number-supported", "B"},
        {2, 67, "form-save-disposition-supported", "V"},
        {2, 211, "highlight-map-color-custom-col-supported", "F"},
        {3, 187, "input-documents-supported", "B"},
        {3, 193, "input-tray-supported", "V431"},
        {4, 404, "ldap-country-length", "R"},
        {4, 866, "job-object-attributes-supported", "F"},
        {5, 180, "media-front-coating-characters-supported", "C"},
        {5, 182, "media-tooth-supported", "V431"},
        {6, 819, "output-gloss-scope-supported", "V"},
        {6, 910, "printer-state-reasons-supported", "V"},
        {7, 45, "sheet-collate-supported", "V"},
        {7, 57, "rgb-monochrome-grayline-mapping-supported", "V"},
        {8, 834, "web-link-homepage-characters-supported", "C"},
        {8, 313, "kdrv-booklet-gutter-creep-x-supported", "R"},
        {9, 442, "kdrv-doc-name-supported", "R"},
        {9, 425, "kdrv-dev-custom-size-margin-bottom-supported", "R"},
        {10, 965, "kdrv-job-password-backup-characters-supported", "C"},
        {10, 244, "kdrv-job-accounting-user-id-supported", "R"},
        {11, 1039, "kdrv-postscript-compression-supported", "V"},
        {11, 737, "kdrv-pad-print-status-supported", "V"},
        {12, 2145, "kdrv-priv-mru-ordered-stock-supported", "V"},
        {12, 2356, "kdrv-priv-ui-form-x-image-shift-supported", "D"},
        {13, 2302, "kdrv-priv-ui-lanfax-shared-phonebook-characters-supported", "C"},
        {13, 2250, "kdrv-priv-ui-lanfax-watermark-papersize-options-supported", "R"},
        {14, 947, "kdrv-sizes-to-rotate-length", "R"},
        {14, 797, "kdrv-settings-mode-supported", "V"},
        {15, 320, "kdrv-ui-finshing-2-hole-punch-supported", "V"},
        {15, 937, "kdrv-unsupported-requested-attributes-characters-supported", "C"},
        {15, 657, "ksdf-mime-type-supported", "V425"},
    };
    const auto chunks = GetCapabilityTableChunks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function number is 1-based and the directory 0-based.
        const CapabilityTableChunk& chunk = chunks[c.function - 1];
        const CapabilityTableRow* end = chunk.rows + chunk.rowCount;
        // Going through string_view compares the characters; comparing two const char* would
        // compare addresses. Names are unique across the table, so the first match is the only
        // one.
        const CapabilityTableRow* row = std::find_if(chunk.rows, end,
            [&](const CapabilityTableRow& r) { return std::string_view(r.name) == c.name; });
        // Fatal, because the lines after it dereference the row.
        ASSERT_NE(row, end) << "not in " << chunk.functionName;
        EXPECT_EQ(row->featureEnum, c.feature);
        EXPECT_EQ(CodeOf(*row), c.code);
    }
}

TEST(CapabilityTable, RowsNotNamedAfterTheirFeature)
{
    // The job level (feature 2) has three item rows and nothing named after it.
    std::vector<std::pair<std::string, std::string>> job;
    // Keeps the rows in table order, since the comparison with the expected vector depends on it.
    for (const CapabilityTableRow* row : AllCapabilityRows())
        if (row->featureEnum == 2)
            job.emplace_back(row->name, CodeOf(*row));
    // The order follows from the types, which ascend within a feature: 24004 for F, 24007 for Q
    // and 24008 for U.
    const std::vector<std::pair<std::string, std::string>> expectedJob = {
        {"job-creation-attributes-supported", "F"}, {"attributes-required", "Q"}, {"user-defined-values-supported", "U"}};
    EXPECT_EQ(job, expectedJob);

    // The "-possible" rows are the value capabilities of the installable
    // "-actual" features.
    const std::set<int32_t> possibleFeatures = {546, 814, 265, 756, 271, 493, 933, 489, 270, 653, 264, 262, 458, 938,
        939, 267, 266, 928, 826, 1007, 1012, 263, 269, 1022, 492, 494, 757, 651, 942, 981, 1001, 1016, 1017};
    // Collected from the names and compared as a whole, so that both an unexpected feature and an
    // absent one fail.
    std::set<int32_t> found;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        if (!EndsWith(row->name, "-possible"))
            continue;
        EXPECT_TRUE(StartsWith(row->name, "installable-")) << row->name;
        EXPECT_EQ(row->capabilityType, CAPTYPE_SUPPORTED_VALUES) << row->name;
        EXPECT_EQ(row->shape, E_ITEM_ROW) << row->name;
        // The set would silently swallow a second "-possible" row of the same feature; checking
        // the result of insert reports it.
        EXPECT_TRUE(found.insert(row->featureEnum).second);
    }
    EXPECT_EQ(found, possibleFeatures);

    // Rows whose flag is the opposite of their feature's, and the two media
    // weight rows that belong to "kdrv-" features.
    const struct {
        int32_t feature;
        // Feature and type together identify one row, so the search below does not depend on the
        // name it then checks.
        CapabilityTypeEnum type;
        const char* name;
        CpssDefinedFlagEnum flag;
    } flipped[] = {
        {60, CAPTYPE_INT_RANGE, "page-ranges-range", E_NOT_CPSS_DEFINED},
        {148, CAPTYPE_INT_RANGE, "pages-per-subset-range", E_NOT_CPSS_DEFINED},
        {187, CAPTYPE_INT_RANGE, "input-documents-range", E_NOT_CPSS_DEFINED},
        {539, CAPTYPE_SUPPORTED_VALUES, "media-weight-depiction-supported", E_IS_CPSS_DEFINED},
        {540, CAPTYPE_LIST_OF_RANGES, "media-weight-groups-supported", E_IS_CPSS_DEFINED},
    };
    for (const auto& f : flipped) {
        const auto& rows = AllCapabilityRows();
        auto it = std::find_if(rows.begin(), rows.end(), [&](const CapabilityTableRow* r) {
            return r->featureEnum == f.feature && r->capabilityType == f.type;
        });
        // The iterator is dereferenced next, so a row that is not found has to end the test here.
        ASSERT_NE(it, rows.end()) << f.name;
        EXPECT_STREQ((*it)->name, f.name);
        EXPECT_EQ((*it)->cpssDefinedFlag, f.flag);
    }
}

// Holds the names to their exact spelling, letter by letter, because the table stores them as they
// stand. Respelling a row's name in the table makes this test fail.
TEST(CapabilityTable, NamesSpeltAsListed)
{
    int finshingRows = 0;
    std::set<int32_t> finshingFeatures;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        // The prefix with "finishing" must not occur at all; the rows are expected under
        // "finshing", which is counted next.
        EXPECT_FALSE(StartsWith(row->name, "kdrv-ui-finishing-")) << row->name;
        if (StartsWith(row->name, "kdrv-ui-finshing-")) {
            ++finshingRows;
            finshingFeatures.insert(row->featureEnum);
        }
    }
    EXPECT_EQ(finshingRows, 22);
    // 22 rows for 20 features, so not each of these features has just one row.
    EXPECT_EQ(finshingFeatures.size(), 20u);

    std::map<std::string, int32_t> byName;
    for (const CapabilityTableRow* row : AllCapabilityRows())
        byName[row->name] = row->featureEnum;
    // at() throws for a name that does not exist, which also fails the test. Plain [] would add
    // the name with feature 0.
    EXPECT_EQ(byName.at("kdrv-ui-finshing-1-staple-supported"), 317);
    EXPECT_EQ(byName.at("kdrv-custom_media-types-source-supported"), 1026);
    EXPECT_EQ(byName.at("kdrv-custom_media-types-source-characters-supported"), 1026);
    // The table has these names with an underscore after "custom", and the spelling with a hyphen
    // must not exist beside them.
    EXPECT_EQ(byName.count("kdrv-custom-media-types-source-supported"), 0u);
}

// Shows that a row function is not a unit of features: code that groups rows by feature has to
// read on into the next chunk.
TEST(CapabilityTable, FeaturesThatRunAcrossRowFunctions)
{
    // The last row of a function and the first of the next share a feature
    // exactly at these seams.
    const auto chunks = GetCapabilityTableChunks();
    std::map<std::size_t, int32_t> seams;
    // The last chunk has no successor. Writing i + 1 < size() instead of i < size() - 1 also
    // avoids a wrap if there are no chunks.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
        const CapabilityTableRow& last = chunks[i].rows[chunks[i].rowCount - 1];
        // For i = 3 this compares row 364, the last of AddEntries04, with row 365, the first of
        // AddEntries05. Both have feature 388, so the entry {4, 388} results.
        if (last.featureEnum == chunks[i + 1].rows[0].featureEnum)
            seams[i + 1] = last.featureEnum;   // 1-based number of the function it begins in
    }
    const std::map<std::size_t, int32_t> expected = {{4, 388}, {6, 82}, {7, 295}, {8, 39}, {10, 573}};
    EXPECT_EQ(seams, expected);
}

// Turns the rows of each feature into one text and counts equal texts. It relies on the rows of a
// feature being consecutive, which KeysNamesAndFeatures checks.
TEST(CapabilityTable, RowGroupsOfOneFeature)
{
    // The sequence of codes (V codes as "V") and name suffixes of each
    // feature's rows; every feature follows one of these patterns.
    auto suffix = [](std::string_view name) -> std::string {
        // The longer "-characters-supported" has to be tried before "-supported", which would
        // match the same names.
        for (const char* s : {"-characters-supported", "-supported", "-possible", "-required", "-length", "-range"})
            if (EndsWith(name, s))
                return s;
        // A name with an unknown ending gives a pattern containing "?", which is not among the
        // expected ones.
        return "?";
    };
    std::map<std::string, int> groups;
    std::string pattern;
    int32_t current = 0;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        // A new feature closes the pattern of the one before. The pattern is still empty at the
        // very first row, and nothing is counted then.
        if (row->featureEnum != current) {
            if (!pattern.empty())
                ++groups[pattern];
            pattern.clear();
            current = row->featureEnum;
        }
        std::string code = CodeOf(*row);
        // Reading code[0] is valid even for an empty code: a std::string gives a null character
        // there. The syntax digits are dropped, so V431 and V420 count as the same pattern.
        if (code[0] == 'V')
            code = "V";
        if (!pattern.empty())
            pattern += ", ";
        // A C row adds its letter without a suffix. Feature 82 with rows 546 to 548 gives "R
        // -length, C, B -supported".
        pattern += code == "C" ? code : code + " " + suffix(row->name);
    }
    // No further feature follows to close the last pattern, so it is counted here. Without this
    // line one feature would be absent from the totals.
    ++groups[pattern];
    // The counts add up to 900, the number of features. Multiplied by the rows in each pattern
    // they give 1341, the number of rows.
    const std::map<std::string, int> expected = {
        {"V -supported", 347},
        {"R -supported", 132},
        {"R -supported, C", 105},
        {"R -length, V -supported, C", 82},
        {"R -length, C, B -supported", 77},
        {"F -supported", 76},
        {"V -possible", 33},
        {"D -supported", 28},
        {"R -length, V -supported", 7},
        {"R -length, C", 6},
        {"R -range, B -supported", 3},
        {"L -supported", 3},
        {"F -supported, Q -required, U -supported", 1},
    };
    EXPECT_EQ(groups, expected);
}

namespace {

// Feature number -> unique name, from the feature table.
const std::map<int32_t, std::string>& FeatureNames()
{
    // Filled on the first call and kept for the rest of the run, so the tests share one map and
    // the returned reference stays valid.
    static const std::map<int32_t, std::string> names = [] {
        std::map<int32_t, std::string> m;
        // emplace leaves an existing entry alone, so the first row would win if a feature number
        // came twice.
        ForEachFeatureTableRow([&](const FeatureTableRow& row) { m.emplace(row.featureEnum, row.name); });
        return m;
    }();
    return names;
}

} // namespace

TEST(CapabilityTableAndFeatureTable, EveryCapabilityIsNamedAfterAKnownFeature)
{
    const auto& features = FeatureNames();
    // Two features carry a "kdrv-" prefix that their rows lack, and the job level has rows with
    // names of their own. For these three only the feature's name is checked, and the suffix rule
    // is skipped.
    const std::map<int32_t, std::string> notNamedAfter = {
        {539, "kdrv-media-weight-depiction"}, {540, "kdrv-media-weight-groups"}, {2, "kdrv-job"}};
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        SCOPED_TRACE(row->name);
        const auto it = features.find(row->featureEnum);
        // Ends the test for an unknown feature, since the iterator is dereferenced right after.
        ASSERT_NE(it, features.end()) << "feature " << row->featureEnum << " is not in the feature table";
        const std::string& feature = it->second;
        const std::string name = row->name;
        if (const auto other = notNamedAfter.find(row->featureEnum); other != notNamedAfter.end()) {
            EXPECT_EQ(feature, other->second);
            continue;
        }
        if (EndsWith(name, "-possible")) {
            // Fatal, because the next line cuts 7 characters, the length of "-actual", and would
            // go wrong on a shorter name.
            ASSERT_TRUE(EndsWith(feature, "-actual")) << feature;
            // Rebuilds the row's name from the feature's: a feature "installable-x-actual" must
            // have the row "installable-x-possible".
            EXPECT_EQ(name, feature.substr(0, feature.size() - 7) + "-possible");
            continue;
        }
        const std::string code = CodeOf(*row);
        // The default serves all codes not singled out below, among them B, D, F, L and the V
        // family.
        std::vector<std::string> suffixes = {"-supported"};
        if (code == "C")
            suffixes = {"-characters-supported"};
        else if (code == "Q")
            suffixes = {"-required"};
        else if (code == "R")
            suffixes = {"-length", "-supported", "-range"};
        // One matching suffix is enough. An R row may use any of three, so
        // "requesting-user-name-length" passes if its feature is called "requesting-user-name".
        bool matched = false;
        for (const std::string& suffix : suffixes)
            matched = matched || name == feature + suffix;
        EXPECT_TRUE(matched) << "feature " << row->featureEnum << " is " << feature;
    }
}

TEST(CapabilityTableAndFeatureTable, SupportedFeaturesRowsBelongToCollections)
{
    // Every feature with a supported-features row is a collection with a
    // "-context" feature, except the job level and the boolean
    // "kdrv-print-kpif", whose supported-features capability says whether
    // printing a job ticket is possible at all.
    std::set<std::string> names;
    // Only the names are needed here, to ask whether a "-context" feature exists whatever its
    // number is.
    for (const auto& [number, name] : FeatureNames())
        names.insert(name);
    int checked = 0;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        if (row->capabilityType != CAPTYPE_SUPPORTED_FEATURES)
            continue;
        // at() throws if the feature table lacks the number, which fails the test.
        const std::string& feature = FeatureNames().at(row->featureEnum);
        // The two exceptions are told apart by number. Their names are checked, and so is the
        // absence of a "-context" feature, so neither could turn into a collection unnoticed.
        if (row->featureEnum == 2 || row->featureEnum == 286) {
            EXPECT_EQ(feature, row->featureEnum == 2 ? "kdrv-job" : "kdrv-print-kpif");
            EXPECT_FALSE(names.count(feature + "-context")) << feature;
            continue;
        }
        EXPECT_TRUE(names.count(feature + "-context")) << feature;
        ++checked;
    }
    // There are 77 rows with code F, and leaving out features 2 and 286 gives 75. The count also
    // shows that the loop did not pass by finding nothing to check.
    EXPECT_EQ(checked, 75);
}
