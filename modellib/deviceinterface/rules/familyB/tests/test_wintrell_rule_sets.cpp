// Which rules each printer of family B gets, and in which order, through the
// device interface of a real data model: the rules are recorded with their
// builder and rule number as the builders hand them over.

#include "modellib/deviceinterface/rules/familyB/tests/wintrell_test_support.h"

#include <map>
#include <new>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace wintrelltest;

namespace {

using List = std::vector<unsigned>;
using Names = std::vector<std::string>;

const char* const kOwn = "AddWintrellConstraints";
const char* const kEnvelopes = "AddEnvelopeSizeTypeConstraintsBidirectional";

// The builders the dispatcher's first step calls, with what the third common
// set calls for the product first.
Names Head(Names common3Calls)
{
    Names out{"AddCommonWintrellConstraints", "AddCommonWintrellConstraints2"};
    out.insert(out.end(), common3Calls.begin(), common3Calls.end());
    out.insert(out.end(), {"AddCommonWintrellConstraints3", "AddNewColorUIConstraints",
                           "AddWintrellConstraintsInstallableOpt"});
    return out;
}

const Names kPK30Outputs{"AddPK30ConstraintsOutputDestination", "AddPK30ConstraintsOutputDestination2",
                         "AddPK30ConstraintsOutputDestination3"};

// Per product id: the builders after the first step and the dispatcher's own
// blocks of rules (written as kOwn) in hand-over order, the dispatcher's
// rule numbers, and the rules of the second and third common sets and of
// the common installable options.
struct ProductCase {
    const char* id;
    Names common3Calls;
    Names tail;
    List own;
    List common2;
    List common3;
    List installable;
};

const ProductCase kProducts[] = {
    {"PK30", kPK30Outputs,
     {"AddPK30ConstraintsInstallableOpt", "AddPK30ConstraintsTray", kEnvelopes, "AddSolvaneBasedConstraints", kOwn},
     {7, 8, 9}, {5, 6, 7, 8, 9, 11, 12}, {7, 8, 18, 29, 30, 31, 32}, {2, 3, 5, 6}},
    {"PKQH", kPK30Outputs,
     {"AddPK30ConstraintsInstallableOpt", "AddPK30ConstraintsTray", kEnvelopes, "AddOstrefelBasedConstraints", kOwn},
     {7, 8, 9}, {5, 6, 7, 8, 9, 11, 12}, {7, 8, 18, 29, 30, 31, 32, 52, 53}, {2, 3, 5, 6}},
    {"PW30", {"AddPW30ConstraintsOutputDestination"},
     {"AddPW30ConstraintsInstallableOpt", "AddPW30ConstraintsPageDelivery", "AddPW30ConstraintsTray", kEnvelopes},
     {}, {2, 3, 5, 6, 7, 14}, Cat({Span(1, 6), {18, 32, 51}}), {2, 4, 6}},
    {"PS20", {"AddPW30ConstraintsOutputDestination"},
     {"AddPS20ConstraintsInstallableOpt", "AddPW30ConstraintsPageDelivery", "AddPW30ConstraintsTray",
      "AddEnvelopeSizeTypeConstraintsUnidirectionalUsability"},
     {}, {5, 6, 7, 13}, Cat({Span(1, 6), {9, 18, 32, 51}}), {2, 4, 6}},
    {"5544", {}, {"Add5544ConstraintsInstallableOpt", "Add5544ConstraintsMedia", kEnvelopes, kOwn},
     {10, 11, 12}, {5, 6, 7}, {18, 32}, {6}},
    {"5244", {}, {"Add5244ConstraintsInstallableOpt", "Add5244ConstraintsMedia", kEnvelopes, kOwn},
     {10, 11, 12}, {5, 6, 7}, {18, 32}, {6}},
    {"PTLS", {}, {"AddPTLSConstraintsTray", kOwn, kEnvelopes}, {1, 2, 3}, {5, 6, 13}, {18, 32}, {6}},
    {"PBSL", {}, {"AddPTLSConstraintsTray", kOwn, kEnvelopes}, {1, 2, 3}, {5, 6, 7, 13}, {18, 32, 49, 50}, {6}},
    {"PH50", {}, {"AddPH50ConstraintsTray", kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7},
     Cat({Span(11, 18), Span(32, 38)}), {1, 6}},
    {"PTEB", {}, {"AddPH50ConstraintsTray", kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7},
     Cat({Span(11, 18), Span(32, 38)}), {1, 6}},
    {"PTLK", {}, {"AddPTLKConstriants", kEnvelopes}, {}, {5, 6, 7}, {18, 32}, {6}},
    {"BKNL", {}, {"AddBKNLGenericConstraints", kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7}, {18, 32}, {6}},
    {"PW04", {},
     {"AddPW04ConstraintsTray", "AddPW04ConstraintsOutputDestination", kOwn, kEnvelopes, "AddSolvaneBasedConstraints"},
     {4, 5, 6}, {5, 6, 7, 10, 13}, {10, 18, 32}, {2, 5, 6}},
    {"PBGE", {},
     {"AddPW04ConstraintsTray", "AddPW04ConstraintsOutputDestination", kOwn, kEnvelopes, "AddSolvaneBasedConstraints"},
     {4, 5, 6}, {5, 6, 7, 10}, {18, 32}, {2, 5, 6}},
    {"PQ30", {"AddPQ30ConstraintsOutputDestination", "AddPQ30Constraints"}, {kEnvelopes, "AddSolvaneBasedConstraints"},
     {}, {4, 5, 6, 7, 13}, {18, 31, 32}, {2, 3, 5, 6}},
    {"PSYJ", {"AddPSYJConstraintsOutputDestination"}, {kEnvelopes, "AddSolvaneBasedConstraints", kOwn}, {7, 8, 9},
     {5, 6, 7, 8, 9}, {18, 31, 32}, {2, 6}},
    {"5004", {}, {kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7}, {18, 32}, {6}},
    {"PTQF", {}, {kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7}, Cat({Span(11, 13), {17, 18, 32}}), {1, 6}},
    {"PT04", {}, {kEnvelopes, kOwn}, {10, 11, 12}, {5, 6, 7}, Cat({Span(11, 13), {17, 18}, Span(32, 38)}), {6}},
    {"PTQB", {}, {kEnvelopes}, {}, {5, 6, 7}, Cat({Span(11, 13), {17, 18, 32}, Span(39, 48)}), {1, 6}},
    {"PFLN", {}, {kEnvelopes}, {}, {5, 6, 7}, Cat({{18}, Span(21, 28), {32}}), {6}},
    {"UNIV", {}, {kEnvelopes}, {}, {1, 5, 6, 7}, {18, 19, 20, 32}, {6}},
    // Ids compare exactly: a case variant and an unknown id are any other
    // product (the five calls and the envelope rules, none of the
    // dispatcher's own rules).
    {"pk30", {}, {kEnvelopes}, {}, {5, 6, 7}, {18, 32}, {6}},
    {"XXXX", {}, {kEnvelopes}, {}, {5, 6, 7}, {18, 32}, {6}},
};

// The builders that test nothing themselves: every call hands over every row.
const std::map<std::string, size_t> kWholeBuilders = {
    {"AddPK30ConstraintsInstallableOpt", 4}, {"Add5544ConstraintsInstallableOpt", 1},
    {"Add5244ConstraintsInstallableOpt", 6}, {"AddPS20ConstraintsInstallableOpt", 1},
    {"AddPW30ConstraintsInstallableOpt", 5}, {"AddPW04ConstraintsOutputDestination", 8},
    {"AddPQ30ConstraintsOutputDestination", 13}, {"AddPW30ConstraintsOutputDestination", 13},
    {"AddPSYJConstraintsOutputDestination", 6}, {"AddPK30ConstraintsOutputDestination", 6},
    {"AddPK30ConstraintsOutputDestination2", 1}, {"AddPK30ConstraintsOutputDestination3", 10},
    {"AddPW30ConstraintsPageDelivery", 3}, {"AddSolvaneBasedConstraints", 3}, {"AddOstrefelBasedConstraints", 6},
    {"AddPQ30Constraints", 1}, {"AddPH50ConstraintsTray", 1}, {"AddPK30ConstraintsTray", 1},
    {"AddPW04ConstraintsTray", 3}, {"AddPTLSConstraintsTray", 2}, {"AddPW30ConstraintsTray", 9},
    {"Add5544ConstraintsMedia", 18}, {"Add5244ConstraintsMedia", 21}, {"AddBKNLGenericConstraints", 16},
};

TEST_F(WintrellModelTest, EachProductGetsItsBuildersAndRulesInOrder)
{
    for (const ProductCase& c : kProducts) {
        SCOPED_TRACE(std::string("\"") + c.id + "\"");
        const auto& r = Build({c.id});
        Names expected = Head(c.common3Calls);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Runs(r), expected);
        EXPECT_EQ(Rules(r, kOwn), c.own);
        EXPECT_EQ(Rules(r, "AddCommonWintrellConstraints2"), c.common2);
        EXPECT_EQ(Rules(r, "AddCommonWintrellConstraints3"), c.common3);
        EXPECT_EQ(Rules(r, "AddWintrellConstraintsInstallableOpt"), c.installable);
        for (const auto& [builder, count] : kWholeBuilders) {
            const bool called = std::find(expected.begin(), expected.end(), builder) != expected.end();
            EXPECT_EQ(Rules(r, builder), called ? Span(1, unsigned(count)) : List{}) << builder;
        }
        // The envelope rules: the unidirectional set on PS20 alone, the
        // bidirectional one on every other id.
        const bool ps20 = std::string(c.id) == "PS20";
        EXPECT_EQ(Rules(r, kEnvelopes).empty(), ps20);
        EXPECT_EQ(Rules(r, "AddEnvelopeSizeTypeConstraintsUnidirectionalUsability").empty(), !ps20);
    }
}

// The first common set by driver language bits, engine interface, id and
// colour flag (the flag from color-supported among the default settings).
TEST_F(WintrellModelTest, TheFirstCommonSetFollowsTheDriverBitsAndTheColourFlag)
{
    constexpr uint64_t xl = 0x40, pcl5 = 0x80, ps = 0x200, raster = 0x100;
    const List tail = Span(14, 18);
    const struct {
        WintrellPrinter printer;
        List rules;
    } cases[] = {
        {{"XXXX"}, Cat({{1}, tail, {22}})},
        {{"XXXX", "Test Model", raster}, Cat({{1}, tail, {22}})},
        {{"XXXX", "Test Model", 0, false, true}, Cat({{1}, tail, {21}})},
        {{"PS20", "Test Model", ps, false, true}, Cat({{1, 6, 7, 8}, tail, {21}})},
        {{"PTLK", "Test Model", ps}, Cat({{1, 6, 10, 11}, tail, {20, 22}})},
        {{"5244", "Test Model", ps}, Cat({{1, 6, 9}, tail, {22}})},
        {{"PK30", "Test Model", ps}, Cat({{1, 6, 13}, tail, {22}})},
        {{"PBGE", "Test Model", ps}, Cat({{1, 6, 12}, tail, {22}})},
        {{"pk30", "Test Model", ps}, Cat({{1, 6}, tail, {22}})},
        {{"PTLK", "Test Model", xl}, Cat({{1, 3}, tail, {20, 22}})},
        {{"PH50", "Test Model", xl}, Cat({{1, 4, 5}, tail, {19, 22}})},
        // The engine maker's interface takes the PCL XL rules away.
        {{"PH50", "Test Model", xl, true}, Cat({{1}, tail, {19, 22}})},
        {{"XXXX", "Test Model", pcl5 | ps}, Cat({{1, 2, 6}, tail, {22}})},
        // Every bit that counts, on a product of the most rules: 13.
        {{"PTEB", "Test Model", xl | pcl5 | ps, false, true}, Cat({{1, 2, 4, 5, 6, 9}, tail, {19, 21}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer.id + " " + std::to_string(c.printer.driverFlags));
        EXPECT_EQ(Rules(Build(c.printer), "AddCommonWintrellConstraints"), c.rules);
    }
}

// The model name: PW04's job-storage rule (common set 3, rule 10) and
// PTLK's two model groups; exact comparisons.
TEST_F(WintrellModelTest, ModelNamesChooseRules)
{
    const struct {
        const char* id;
        const char* model;
        const char* builder;
        List rules;
    } cases[] = {
        {"PW04", "Kovra Pendrovane 0404", "AddCommonWintrellConstraints3", {18, 32}},
        {"PW04", "Kovra Pendrovane 0454", "AddCommonWintrellConstraints3", {18, 32}},
        {"PW04", "Kovra Pendrovane 0455", "AddCommonWintrellConstraints3", {10, 18, 32}},
        {"PBGE", "Kovra Pendrovane 0455", "AddCommonWintrellConstraints3", {18, 32}},
        {"PTLK", "Kovra Tuvrel 8244", "AddPTLKConstriants", Cat({Span(1, 4), Span(6, 50)})},
        {"PTLK", "Kovra Tuvrel 8294", "AddPTLKConstriants", Cat({{1}, Span(5, 50)})},
        {"PTLK", "kovra tuvrel 8244", "AddPTLKConstriants", Cat({{1}, Span(6, 50)})},
        {"PTLK", "Kovra Tuvrel 82944", "AddPTLKConstriants", Cat({{1}, Span(6, 50)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.model);
        EXPECT_EQ(Rules(Build({c.id, c.model}), c.builder), c.rules);
    }
}

// The dispatcher stores the printer's id, model name and colour flag before
// the first builder runs: the common sets already see them.
TEST_F(WintrellModelTest, TheFirstBuilderSeesThePrinterAndNoContextIsOpened)
{
    const auto& r = Build({"PTLK", "Kovra Tuvrel 8244", 0x200, false, true});
    EXPECT_EQ(Runs(r).front(), "AddCommonWintrellConstraints");
    // Rule 20 needs the id, rule 21 the colour flag; both in the first builder.
    EXPECT_EQ(Rules(r, "AddCommonWintrellConstraints"), Cat({{1, 6, 10, 11}, Span(14, 18), {20, 21}}));
    // Family B opens no tracing context: every rule of its own builders at one depth.
    std::set<std::string> family;
    for (const RuleSets::RuleTable* table : WintrellRules::kAllTables)
        family.insert(table->method);
    std::set<size_t> depths;
    for (const auto& e : r.Entries()) {
        if (family.count(e.builder))
            depths.insert(e.contextDepth);
    }
    EXPECT_EQ(depths.size(), 1u);
    // Building the same model again yields the same rules.
    std::vector<std::string> first;
    for (const auto& e : r.Entries())
        first.push_back(e.builder + " " + std::to_string(e.rule));
    const auto& again = Build({"PTLK", "Kovra Tuvrel 8244", 0x200, false, true});
    std::vector<std::string> second;
    for (const auto& e : again.Entries())
        second.push_back(e.builder + " " + std::to_string(e.rule));
    EXPECT_EQ(first, second);
}

// An allocation failure in a builder the third common set calls leaves the
// dispatcher: the rules handed over before it stay, no later step runs, and
// the thread's context stack is as it was.
TEST_F(WintrellModelTest, AFailureInANestedBuilderStopsTheDispatcher)
{
    const WintrellPrinter printer{"PKQH"};
    Build(printer);
    FailingReintegration again(*model, "DeviceInterface::AddPK30ConstraintsOutputDestination2", 1);
    const std::unique_ptr<DeviceInterface> second = MakeDeviceInterface(printer);
    const size_t depth = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    EXPECT_THROW(second->IntegrateSourceData(again), std::bad_alloc);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), depth);
    EXPECT_EQ(Rules(again.recorder, "AddCommonWintrellConstraints2"), (List{5, 6, 7, 8, 9, 11, 12}));
    EXPECT_EQ(Rules(again.recorder, "AddPK30ConstraintsOutputDestination"), Span(1, 6));
    EXPECT_TRUE(Rules(again.recorder, "AddPK30ConstraintsOutputDestination2").empty());
    EXPECT_TRUE(Rules(again.recorder, "AddPK30ConstraintsOutputDestination3").empty());
    EXPECT_TRUE(Rules(again.recorder, "AddCommonWintrellConstraints3").empty());
    EXPECT_TRUE(Rules(again.recorder, "AddWintrellConstraintsInstallableOpt").empty());
    EXPECT_TRUE(Rules(again.recorder, kOwn).empty());
}

} // namespace
