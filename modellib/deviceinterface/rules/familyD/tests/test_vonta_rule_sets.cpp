// Which rules each printer of family D gets, and in which order, through the
// device interface of a real data model: the rules are recorded with their
// builder and rule number as the builders hand them over.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include <algorithm>
#include <new>

#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace vontatest;

namespace {

// Set 1's rules of a product that matches no literal, with neither driver
// bit, KCPT not supported, pad-printing unsupported and kdrv-booklet
// supported.
const std::vector<unsigned> kSet1Base = Cat({{1, 2, 3}, Span(5, 9), Span(11, 29), {32, 33}, Span(36, 42), {44}});
// The same where the model supports pad-printing, as a model whose
// capabilities say nothing of its top-level features does.
const std::vector<unsigned> kSet1PadPrinting = Cat({{1, 2, 4}, Span(5, 9), Span(11, 29), {32, 33}, Span(36, 42), {44}});

// Takes its vector by value, so the caller's list stays as it was. An expected list needs this
// when extra rules are appended behind a base list: RTNJ's 30 and 31 come after 44 when joined and
// have to move in between 29 and 32 before the vectors can compare equal.
std::vector<unsigned> Sorted(std::vector<unsigned> v)
{
    // Sorting does not merge duplicates, so a number that stands both in the base and in an extra
    // list remains twice and makes the comparison fail.
    std::sort(v.begin(), v.end());
    return v;
}
// Takes out every copy of each number in gone and keeps the rest in order. A number that v does
// not hold is passed over silently, and an empty gone returns the list unchanged.
// Without(kSet1Base, {1, 2, 25, 26}) leaves 33 of the 37 rules.
std::vector<unsigned> Without(std::vector<unsigned> v, const std::vector<unsigned>& gone)
{
    // std::remove only shifts the kept numbers forward and returns the new end. The erase is what
    // shortens the vector; without it stale numbers would stay at the tail.
    for (unsigned g : gone)
        v.erase(std::remove(v.begin(), v.end(), g), v.end());
    return v;
}

// Per product: set 1's rules beyond the base with neither driver bit (and
// the rules it loses), the feed-edge rules of both builders, the tray
// builder the dispatcher picks with its rule count, the output-destination
// and the second finishing builder's rows in hand-over order.
struct ProductCase {
    const char* id;
    // Counted against kSet1PadPrinting, not kSet1Base, because the test that reads this table
    // builds without marking any feature unsupported. With a driver bit set some of these rules
    // give way to others, so the lists hold only for flags without either bit.
    std::vector<unsigned> set1Extra;
    // Base rules the product does not get. RTNJ is the one row that uses it: 37 base rules plus 30
    // and 31, less 41, make 38.
    std::vector<unsigned> set1Lost;
    // No row fills both feed-edge lists: a product has its rules in the first builder, in the
    // second, or in neither.
    std::vector<unsigned> feedEdge1;
    std::vector<unsigned> feedEdge2;
    const char* trayBuilder;  // null: none
    // A count is enough because a product's tray builder hands over its whole table, numbered from
    // 1 without gaps; the test turns 4 into the list 1, 2, 3, 4. It is 0 where trayBuilder is
    // null.
    size_t trayRules;
    // Rules recorded under the dispatcher's own name. They occur only in rows without a tray
    // builder: RHLK, RSEJ and RYWE.
    std::vector<unsigned> dispatcherRules;
    std::vector<unsigned> outputDestination;
    std::vector<unsigned> finishing2;
};

// The rows of every product without a list of its own in the second finishing builder, unmatched
// ids included. It has to be defined above kProducts: both are initialised at run time in order of
// definition, and kProducts copies it.
const std::vector<unsigned> kFin2Other = {44, 45, 46, 54, 55};

// Each row is a full expectation, so an empty list says that the builder must hand over nothing,
// not that the answer is left open. A new product needs a row here and, if it has its own tray
// builder, a name in kTrayBuilders too.
const ProductCase kProducts[] = {
    {"2764", {71, 72, 73}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
    {"2964", {34, 35, 43, 68, 69, 70, 71, 72, 73}, {}, {}, {11}, "Add2964ConstraintsTray", 4, {}, {9}, kFin2Other},
    {"RBJR", {66, 67}, {}, {}, {7, 8}, "AddRBJRConstraintsTray", 8, {}, {9, 30, 31, 32, 33, 34, 35},
     {9, 27, 28, 29, 30, 54, 55}},
    {"RBQJ", {53, 54}, {}, {}, {12, 13}, "AddRBQJConstraintsTray", 11, {}, {9, 13, 14, 15}, {38, 39, 40, 54, 55}},
    {"RDLW", {66, 67}, {}, {}, {3, 4}, "AddRDLWConstraintsTray", 12, {}, {9, 36, 37, 38, 39}, {5, 21, 22, 33, 54, 55}},
    {"RFNR", {66, 67}, {}, {}, {5, 6}, "AddRFNRConstraintsTray", 13, {}, {9, 41, 42, 43, 44, 45, 46},
     {6, 18, 19, 23, 33, 54, 55}},
    {"RFQN", {}, {}, {}, {}, "AddRFQNConstraintsTray", 21, {}, {9, 52, 53}, {36, 37, 53, 54, 55}},
    {"RGIK", {45, 46, 55, 56}, {}, {}, {9}, "AddRGIKConstraintsTray", 4, {}, {9, 47, 48}, {8, 31, 32, 33, 54, 55}},
    {"RHLK", {51, 52, 71, 72, 73}, {}, {}, {10}, nullptr, 0, {4, 5}, {9, 23, 24}, {10, 44, 45, 46, 54, 55}},
    {"RKLL", {43, 60}, {}, {7, 8}, {}, "AddRKLLConstraintsTray", 5, {}, {9, 25, 26, 27, 28, 29}, {7, 27, 54, 55}},
    {"RLQV", {63, 64, 65}, {}, {18, 20}, {}, "AddRLQVConstraintsTray", 15, {}, {2, 3, 4, 5, 6, 7},
     {14, 15, 50, 51, 52, 54, 55}},
    {"RNLP", {66, 67}, {}, {13, 14, 15, 16}, {}, "AddRNLPConstraintsTray", 7, {}, {9, 17, 18, 19, 20, 21, 22},
     {3, 24, 25, 26, 54, 55}},
    {"RNYK", {61, 62}, {}, {}, {1, 2}, "AddRNYKConstraintsTray", 16, {}, {9, 36, 37, 38, 39, 40},
     {4, 18, 19, 20, 33, 54, 55}},
    {"RPQV", {63, 64, 65}, {}, {5, 6}, {}, "AddRPQVConstraintsTray", 8, {}, {9, 16, 18, 19, 20, 21, 22},
     {1, 14, 15, 50, 51, 52, 54, 55}},
    {"RSEJ", {30, 31, 63, 64, 65}, {}, {}, {14, 15}, nullptr, 0, {1}, {1, 2, 3, 4, 5, 6, 7, 9}, {41, 42, 43, 54, 55}},
    {"RSKL", {58, 59}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
    {"RTNJ", {30, 31}, {41}, {}, {}, "AddRTNJConstraintsTray", 23, {}, {9, 49, 50}, {18, 34, 35, 54, 55}},
    {"RTNQ", {63, 64, 65}, {}, {17, 19}, {}, "AddRTNQConstraintsTray", 11, {}, {10, 11, 12, 51},
     {14, 15, 49, 50, 51, 52, 54, 55}},
    {"RTQD", {58, 59}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
    {"RVEB", {61, 62}, {}, {9, 10, 11, 12}, {}, "AddRVEBConstraintsTray", 7, {}, {9, 16, 18, 19, 20, 21, 22},
     {2, 14, 15, 16, 17, 54, 55}},
    {"RVLN", {66, 67}, {}, {3, 4}, {}, nullptr, 0, {}, {2, 3, 4, 5, 6, 7, 9}, {11, 12, 13, 30, 47, 48, 54, 55}},
    {"RYWE", {30, 31, 60}, {}, {1, 2}, {}, nullptr, 0, {2, 3}, {2, 3, 4, 5, 6, 7, 8}, kFin2Other},
    {"RZKE", {57}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
    // Ids compare exactly: a case variant is any other product.
    {"rsej", {}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
    {"XXXX", {}, {}, {}, {}, nullptr, 0, {}, {9}, kFin2Other},
};

// Each name is picked by exactly one row of kProducts. The list exists for the negative check: a
// tray builder that is not named here could run for the wrong product without this test noticing.
const char* const kTrayBuilders[] = {
    "AddRLQVConstraintsTray", "AddRPQVConstraintsTray", "AddRKLLConstraintsTray", "AddRBJRConstraintsTray",
    "AddRNLPConstraintsTray", "AddRGIKConstraintsTray", "AddRNYKConstraintsTray", "AddRDLWConstraintsTray",
    "AddRFNRConstraintsTray", "AddRVEBConstraintsTray", "Add2964ConstraintsTray", "AddRTNQConstraintsTray",
    "AddRTNJConstraintsTray", "AddRBQJConstraintsTray", "AddRFQNConstraintsTray"};

// Builds each product's model once and compares the recorded rule numbers builder by builder, so a
// rule that moves from one builder to another fails even if the total stays the same.
TEST_F(VontaModelTest, EachProductGetsItsRulesFromEveryBuilder)
{
    for (const ProductCase& c : kProducts) {
        SCOPED_TRACE(c.id);
        const auto& r = Build({c.id});
        // The expectation is composed in three steps: append the extras to the base, drop the lost
        // rules, then sort. For RKLL, 43 moves in between 42 and 44 while 60 stays last.
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraints1"),
                  Sorted(Without(Cat({kSet1PadPrinting, c.set1Extra}), c.set1Lost)));
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsBypassTrayFeedEdge1"), c.feedEdge1);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsBypassTrayFeedEdge2"), c.feedEdge2);
        // Goes through all fifteen tray builders for each product, so the ones that must stay
        // silent are checked along with the one that is picked.
        for (const char* tray : kTrayBuilders) {
            // The null test comes first because a std::string must not be compared with a null
            // pointer. The conversion to std::string makes this a comparison of text; two const
            // char pointers would compare addresses.
            const bool picked = c.trayBuilder && std::string(tray) == c.trayBuilder;
            EXPECT_EQ(Rules(r, tray).size(), picked ? c.trayRules : 0u) << tray;
        }
        // Beyond the count, this pins the numbers themselves: RFQN has to give exactly 1 to 21, so
        // one rule missing and another handed over twice would not pass.
        if (c.trayBuilder) {
            EXPECT_EQ(Rules(r, c.trayBuilder), Span(1, unsigned(c.trayRules)));
        }
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsTray"), c.dispatcherRules);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsOutputDestination"), c.outputDestination);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsFinishing2"), c.finishing2);
        // The job-ticket rule does not depend on the product, so unmatched ids get it too. The
        // braces make a vector with the single element 1; parentheses would make one element of
        // value 0.
        EXPECT_EQ(Rules(r, "AddVontaKPIFConstraints"), std::vector<unsigned>{1});
    }
}

// The other builders' rules by product id (another model than the model
// lists name), as their sets list them per product.
TEST_F(VontaModelTest, TheInstallableFinishingAndEntryBuildersByProduct)
{
    using List = std::vector<unsigned>;
    // The members are filled by position, so their order has to match the rows below. The two
    // "own" lists hold only what is recorded under the name of set 2 or set 3; rules of the
    // builders that these sets call are recorded under those builders' names.
    struct Case {
        const char* id;
        List opt1, opt2, opt3, finishing1, set2Own, set3Own;
    };
    // Six rows use this list as it stands. RLQV is the seventh product and writes Span(69, 72)
    // instead, because it gets rule 72 as well.
    const List sevenProducts{69, 70, 71};
    // Every product ends set 2 with these eight rules. Just before them comes 38, except on RFQN,
    // which has 37 in its place.
    const List set2Tail = Span(39, 46);
    // Gaps in the numbers are deliberate. RNLP skips 17, RNYK 39, RDLW 50 and RFNR 61 in the first
    // installable builder, since those rules need a model name from the lists;
    // ModelListsChooseRuleVariants checks the other side of each choice.
    const Case cases[] = {
        {"RPQV", Span(1, 4), {}, {}, {1, 4, 13}, Cat({{2, 3, 35, 36, 38}, set2Tail}), {4, 8}},
        {"RKLL", {5, 6}, {}, {}, {1, 4, 18}, Cat({{2, 3, 11, 12, 38}, set2Tail}), {8}},
        {"RVEB", Span(7, 13), {}, {}, {4, 14}, Cat({{2, 3, 8, 9, 38}, set2Tail}), {8}},
        {"RNLP", {14, 15, 16, 18, 19, 20, 21}, {}, {}, {1, 4, 8}, Cat({Span(24, 27), {38}, set2Tail}), {8}},
        {"RBJR", Span(22, 26), {5, 6}, {}, {1, 2}, Cat({Span(20, 23), {38}, set2Tail}), {8}},
        {"RTNJ", Span(27, 35), {34}, {1, 2, 3}, {4, 7}, Cat({{6, 7, 38}, set2Tail}), Cat({{1, 5}, Span(13, 18)})},
        {"RNYK", {36, 37, 38, 40, 41, 42, 43, 44, 45, 46}, {34}, {}, {4, 9}, Cat({Span(14, 17), {38}, set2Tail}), {8}},
        {"RDLW", {47, 48, 49, 51, 52, 53, 54}, {28, 29}, {}, {1, 3}, Cat({Span(28, 30), {38}, set2Tail}), {8}},
        {"RFNR", {55, 56, 57, 58, 59, 60, 62, 63, 64}, {30, 31}, {}, {1, 4, 10, 11}, Cat({{18, 19, 38}, set2Tail}),
         Cat({{8}, Span(13, 18)})},
        {"RGIK", Span(65, 68), {}, {}, {1, 4, 15}, Cat({Span(31, 34), {38}, set2Tail}), {8}},
        {"RLQV", Span(69, 72), {4, 7, 8, 9, 10}, {}, {1, 4, 13}, Cat({{1, 4, 38}, set2Tail}), {2, 3, 4, 8}},
        {"RTNQ", sevenProducts, {4, 11}, {}, {1, 4, 12}, Cat({{5, 38}, set2Tail}), {1, 8}},
        {"RSEJ", sevenProducts, {}, {}, {1, 4, 5}, Cat({{1, 2, 3, 38}, set2Tail}), {8}},
        {"RVLN", sevenProducts, {5, 6}, {}, {1, 4, 6}, Cat({{2, 3, 38}, set2Tail}), {8}},
        {"RYWE", sevenProducts, {1, 2, 3}, {}, {1, 4, 16, 17}, Cat({{2, 3, 38}, set2Tail}), {8}},
        {"RBQJ", sevenProducts, {32, 33}, {}, {1, 4}, Cat({{2, 3, 38}, set2Tail}), {1, 7}},
        {"RFQN", sevenProducts, {}, Span(4, 15), {1, 4}, Cat({{2, 3, 37}, set2Tail}), Cat({{6}, Span(13, 18)})},
        {"RHLK", {}, Span(12, 17), {}, {1, 4}, Cat({{35, 36, 38}, set2Tail}), Span(8, 12)},
        {"2964", {}, Span(18, 27), {}, {1, 4}, Cat({{38}, set2Tail}), {8}},
        {"RZKE", {}, {}, Span(20, 23), {1, 4}, Cat({{38}, set2Tail}), {8}},
        {"RSKL", {}, {}, Span(20, 26), {1, 4}, Cat({{38}, set2Tail}), {8}},
        {"RTQD", {}, {}, Span(20, 27), {1, 4}, Cat({{38}, set2Tail}), {8}},
        {"XXXX", {}, {}, {}, {1, 4}, Cat({{38}, set2Tail}), {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto& r = Build({c.id});
        // An empty expected list is a real check here: for XXXX none of the three installable
        // builders may hand over a rule.
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsInstallableOpt1"), c.opt1);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsInstallableOpt2"), c.opt2);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsInstallableOpt3"), c.opt3);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsFinishing1"), c.finishing1);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraints2"), c.set2Own);
        EXPECT_EQ(Rules(r, "AddVontaControllerConstraints3"), c.set3Own);
    }
}

// The model lists: exact names select the other variant of a rule.
TEST_F(VontaModelTest, ModelListsChooseRuleVariants)
{
    // One case names one builder, the one whose choice depends on the model name; the other
    // builders' rules for the same id are covered by the tests above.
    struct Case {
        const char* id;
        const char* model;
        const char* builder;
        std::vector<unsigned> expected;
    };
    // A listed name either adds a rule or swaps one. RNLP gains 17, RFNR gains 61 and RFQN gains
    // 16 to 19, while RNYK gets 39 for 38, RDLW 50 for 49, RVEB 10 for 9 and RKLL 13 for 12. The
    // lower-case H790 row shows that the comparison is exact: it gets the list without 61.
    const Case cases[] = {
        {"RNLP", "Dwen Kovra Haldrenova-IV 8434 for Japan", "AddVontaControllerConstraintsInstallableOpt1",
         Span(14, 21)},
        {"RNYK", "Dwen Kovra Quirnsbay-IV T2264 for Japan", "AddVontaControllerConstraintsInstallableOpt1",
         {36, 37, 39, 40, 41, 42, 43, 44, 45, 46}},
        {"RDLW", "Dwen Kovra Haldrenova-IV 0464 for Japan", "AddVontaControllerConstraintsInstallableOpt1",
         {47, 48, 50, 51, 52, 53, 54}},
        {"RFNR", "Dwen Kovra H790", "AddVontaControllerConstraintsInstallableOpt1", Span(55, 64)},
        {"RFNR", "dwen kovra h790", "AddVontaControllerConstraintsInstallableOpt1",
         {55, 56, 57, 58, 59, 60, 62, 63, 64}},
        {"RVEB", "Dwen Kovra Quirnsbay-IV T5535", "AddVontaControllerConstraints2", Cat({{2, 3, 8, 10, 38}, Span(39, 46)})},
        {"RKLL", "Dwen Kovra Haldrenova-IV T9920", "AddVontaControllerConstraints2", Cat({{2, 3, 11, 13, 38}, Span(39, 46)})},
        {"RFQN", "Kovra H10 Copier-Printer", "AddVontaControllerConstraintsInstallableOpt3", Span(4, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.model);
        const auto& r = Build({c.id, c.model});
        EXPECT_EQ(Rules(r, c.builder), c.expected);
    }
}

// The first feed-edge set on RLQV and RTNQ: one rule per edge for both, the
// two envelopes short edge first on RTNQ and long edge first on RLQV.
TEST_F(VontaModelTest, TheTwoEnvelopesChangeEdgesBetweenRlqvAndRtnq)
{
    // Returns one word for each rule of the first feed-edge builder whose trigger names the size.
    // Comparing with a one-element vector therefore also proves that exactly one rule covers the
    // size; a size that no rule names gives an empty vector.
    const auto edgeOf = [this](const char* id, const char* size) {
        const auto& r = Build({id});
        std::vector<std::string> edges;
        for (const auto& e : r.Entries()) {
            // Entries carry the qualified builder name, so the class prefix belongs in the
            // comparison; without it nothing would match.
            if (e.builder != "DeviceInterface::AddVontaControllerConstraintsBypassTrayFeedEdge1")
                continue;
            const std::string trigger = RuleSets::DescribeCondition(e.definition->GetTriggerCondition());
            const std::string target = RuleSets::DescribeCondition(e.definition->GetTargetCondition());
            // The description writes a value as its name followed by its number in brackets.
            // Searching for the name with the opening bracket keeps a size from matching a longer
            // name that merely begins the same way.
            if (trigger.find(std::string(size) + "(") != std::string::npos)
                edges.push_back(target.find("short-edge-first") != std::string::npos ? "short" : "long");
        }
        return edges;
    };
    for (const char* envelope : {"na-number-10-envelope", "na-3.875x7.5-envelope-monarch"}) {
        SCOPED_TRACE(envelope);
        EXPECT_EQ(edgeOf("RTNQ", envelope), std::vector<std::string>{"short"});
        EXPECT_EQ(edgeOf("RLQV", envelope), std::vector<std::string>{"long"});
    }
    // Every other size of the two rules keeps its edge on both.
    EXPECT_EQ(edgeOf("RTNQ", "sra3"), std::vector<std::string>{"short"});
    // sra3 is short edge first on both products, which shows that only the envelopes change sides,
    // not the whole rule. The C5 envelope shows that RLQV's long-edge rule holds more than the two
    // envelopes above.
    EXPECT_EQ(edgeOf("RLQV", "sra3"), std::vector<std::string>{"short"});
    EXPECT_EQ(edgeOf("RLQV", "iso-c5-envelope-c5"), std::vector<std::string>{"long"});
}

// The first finishing builder's own context sets: widened by the exception
// pages on five products, the job's alone elsewhere.
TEST_F(VontaModelTest, OneSidedMediaRulesCoverExceptionPagesOnFiveProducts)
{
    // The expected sets are put together from the same ContextSet unions that a widened rule must
    // carry: media sets for the trigger, job sets for the target.
    const ContextSet widenedMedia = ContextSet::JobEffectiveMediaCol() | ContextSet::AnyExceptionEffectiveMediaCol();
    const ContextSet widenedJob = ContextSet::Job() | ContextSet::AnyException();
    for (const char* id : {"RLQV", "RTNQ", "RTNJ", "RBQJ", "RFNR", "RPQV", "RVEB", "XXXX"}) {
        SCOPED_TRACE(id);
        // Searches the id as a piece of the joined list. This works because every id has four
        // characters and the words are parted by spaces, so a hit can only be a whole word: RLQV
        // is found at position 0, RPQV is not found.
        const bool widened = std::string("RLQV RTNQ RTNJ RBQJ RFNR").find(id) != std::string::npos;
        const auto& r = Build({id});
        // Guards against an empty pass: if rule 4 were no longer handed over, the loop would check
        // nothing and the test would still succeed.
        bool seen = false;
        for (const auto& e : r.Entries()) {
            if (e.builder != "DeviceInterface::AddVontaControllerConstraintsFinishing1" || e.rule != 4)
                continue;
            seen = true;
            const auto* trigger = dynamic_cast<const SimpleCondition*>(&e.definition->GetTriggerCondition());
            const auto* target = dynamic_cast<const SimpleCondition*>(&e.definition->GetTargetCondition());
            // The casts give null for any other kind of condition. ASSERT ends the test there,
            // before the pointers are used below.
            ASSERT_NE(trigger, nullptr);
            ASSERT_NE(target, nullptr);
            // Dereferenced so that the contents of the context sets are compared, not their
            // addresses.
            EXPECT_EQ(*trigger->GetConstrainableFeature()->GetContextSet(),
                      widened ? widenedMedia : ContextSet::JobEffectiveMediaCol());
            EXPECT_EQ(*target->GetConstrainableFeature()->GetContextSet(), widened ? widenedJob : ContextSet::Job());
        }
        EXPECT_TRUE(seen);
    }
}

// Set 1 by KCPT support, capability answers and the driver's language bits.
TEST_F(VontaModelTest, SetOneFollowsKcptCapabilitiesAndTheDriverBits)
{
    // Held as int because the cases list unsupported features in a std::set<int>.
    const int pad = FEATURE_PAD_PRINTING;
    const int booklet = FEATURE_KDRV_BOOKLET;
    const char* set1 = "AddVontaControllerConstraints1";
    struct Case {
        VontaPrinter printer;
        // Features that the model is to report as not supported. An empty set leaves pad-printing
        // supported, which is why the last case expects rule 4 where the first expects rule 3.
        std::set<int> unsupported;
        std::vector<unsigned> expected;
    };
    // The same values as VontaRules::kPostScriptDriverBit and kHpgl2DriverBit, written out here,
    // so a changed constant shows up as a failing case.
    const uint64_t ps = 0x200, hpgl2 = 0x80;
    // The PostScript bit drops 15 and adds 48 and 49; the HP-GL/2 bit drops 16 and adds 10 and 50;
    // with both, 15 and 16 go and 10, 48 and 49 come, but not 50. So 2964 has 37 - 1 + 9 + 2 = 47
    // rules. The resolution rules replace a product's usual ones: RGIK loses 55 and 56 from
    // kProducts under either bit, and RVEB gets 47 instead of 61 and 62.
    const Case cases[] = {
        // The decision table's corners: 37 rules, 33 (the fewest), 47 (the most).
        {{"XXXX"}, {pad}, kSet1Base},
        {{"XXXX", "Test Model", true}, {pad, booklet}, Without(kSet1Base, {1, 2, 25, 26})},
        {{"2964", "Test Model", false, ps},
         {pad},
         Sorted(Cat({Without(kSet1Base, {15}), {34, 35, 43, 68, 69, 70, 71, 72, 73, 48, 49}}))},
        // Both bits: the PostScript branch of the resolution rules; R10 but neither R15 nor R16.
        {{"XXXX", "Test Model", false, ps | hpgl2}, {pad}, Sorted(Cat({Without(kSet1Base, {15, 16}), {10, 48, 49}}))},
        {{"XXXX", "Test Model", false, hpgl2}, {pad}, Sorted(Cat({Without(kSet1Base, {16}), {10, 50}}))},
        {{"RVEB", "Test Model", false, ps}, {pad}, Sorted(Cat({Without(kSet1Base, {15}), {47}}))},
        {{"RGIK", "Test Model", false, ps}, {pad}, Sorted(Cat({Without(kSet1Base, {15}), {45, 46, 48, 49}}))},
        {{"RGIK", "Test Model", false, hpgl2}, {pad}, Sorted(Cat({Without(kSet1Base, {16}), {10, 45, 46, 50}}))},
        // pad-printing supported: R4 in place of R3, never both.
        {{"XXXX"}, {}, kSet1PadPrinting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer.id + " flags " + std::to_string(c.printer.driverFlags));
        // Drops the model that the previous case left in the fixture, since each case has its own
        // printer and its own unsupported features.
        model.reset();
        const auto again = Rerun(c.printer, c.unsupported);
        EXPECT_EQ(Rules(again->recorder, set1), c.expected);
    }
    // Ties the base list to the count of 37 on which the sums for the cases above rest.
    EXPECT_EQ(kSet1Base.size(), 37u);
}

// Set 4: an unmatched id with another model and neither capability gets 14
// rules, the job-ticket rule between its rules 4 and 9.
TEST_F(VontaModelTest, SetFourByIdModelAndCapabilities)
{
    const int bypass = FEATURE_KDRV_DK_SECURE_PRINT_BYPASS;
    const int override_ = FEATURE_KDRV_DK_JOB_MODE_OVERRIDE;
    // These eight rules come in every case, whatever the id, model or capabilities.
    const std::vector<unsigned> tail = Span(25, 32);
    struct Case {
        VontaPrinter printer;
        std::set<int> unsupported;
        std::vector<unsigned> expected;
    };
    // The first two H10 rows separate the conditions: the exact model name brings 6, 7 and 8,
    // which the lower-case name does not. Rule 33 follows the bypass feature and 34 the override
    // feature, as the lower-case row, with only the override unsupported, gets 33 alone. By id,
    // RTQD has 23 and 24 in place of 21 and 22, RSKL lacks 9 and RVLN adds 5.
    const Case cases[] = {
        {{"XXXX"}, {bypass, override_}, Cat({{4, 9, 18, 20, 21, 22}, tail})},
        {{"XXXX", "Kovra H10 Copier-Printer"}, {}, Cat({{4, 6, 7, 8, 9, 18, 20, 21, 22}, tail, {33, 34}})},
        {{"XXXX", "kovra h10 copier-printer"}, {override_}, Cat({{4, 9, 18, 20, 21, 22}, tail, {33}})},
        {{"RFQN"}, {bypass, override_}, Cat({Span(1, 4), Span(9, 17), {19, 20, 21, 22}, tail})},
        {{"RTQD"}, {bypass, override_}, Cat({Span(1, 4), {9, 18, 20, 23, 24}, tail})},
        {{"RSKL"}, {bypass, override_}, Cat({{4, 18, 20, 21, 22}, tail})},
        {{"RVLN"}, {bypass, override_}, Cat({{4, 5, 9, 18, 20, 21, 22}, tail})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer.id + " / " + c.printer.model);
        model.reset();
        const auto again = Rerun(c.printer, c.unsupported);
        EXPECT_EQ(Rules(again->recorder, "AddVontaControllerConstraints4"), c.expected);
        // The job-ticket rule right after rule 4.
        std::vector<std::string> order;
        // Collects only the rules that can directly follow rule 4. Depending on the case that is
        // 5, 6 or 9, so a job-ticket rule handed over too late would show up behind one of them.
        for (const auto& e : again->recorder.Entries()) {
            if (e.builder == "DeviceInterface::AddVontaControllerConstraints4" && (e.rule == 4 || e.rule == 5 || e.rule == 6 || e.rule == 9))
                order.push_back(std::to_string(e.rule));
            if (e.builder == "DeviceInterface::AddVontaKPIFConstraints")
                order.push_back("KPIF");
        }
        // Has to be an ASSERT, because the next two checks index into the vector. Two is the exact
        // length for RSKL, which has none of the rules 5, 6 and 9.
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0], "4");
        EXPECT_EQ(order[1], "KPIF");
    }
}

// Set 3: the finishing builders, the envelope rules, its rule 1, the colour
// rules, then its other rules.
TEST_F(VontaModelTest, SetThreeWrapsTheCommonEnvelopeAndColourRules)
{
    // RTNJ serves here because it gets rule 1 of set 3 as well as later ones, 5 and 13 to 18, so
    // both halves of the set appear around the colour rules.
    const auto& r = Build({"RTNJ"});
    std::vector<std::string> runs;
    for (const auto& e : r.Entries()) {
        // Cuts off everything up to and including the two colons, leaving the bare method name.
        std::string name = e.builder.substr(e.builder.find("::") + 2);
        if (name.find("NewColorUI") != std::string::npos)
            name = "colour";
        else if (name.find("Envelope") != std::string::npos)
            name = "envelope";
        else if (name == "AddVontaControllerConstraints3")
            name += e.rule == 1 ? " rule 1" : " rules 2-18";
        else if (name.find("Finishing") == std::string::npos)
            continue;
        // Folds neighbouring entries with the same label into one run. Builders skipped above do
        // not split a run, and testing for empty first keeps back() from being called on an empty
        // vector.
        if (runs.empty() || runs.back() != name)
            runs.push_back(name);
    }
    // Set 3 needs two labels for this order to be visible: with one label, a rule 1 handed over
    // after the colour rules would melt into the run of the later rules.
    const std::vector<std::string> expected{"AddVontaControllerConstraintsFinishing1",
                                            "AddVontaControllerConstraintsFinishing2",
                                            "envelope",
                                            "AddVontaControllerConstraints3 rule 1",
                                            "colour",
                                            "AddVontaControllerConstraints3 rules 2-18"};
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(Rules(r, "AddVontaControllerConstraints3"), Cat({{1, 5}, Span(13, 18)}));
}

// The four entries and what they call, in the family's order.
TEST_F(VontaModelTest, TheFamilyRunsItsBuildersInOrder)
{
    // This id and model reach many builders at once, including a tray builder, a halftone builder
    // and the rules that need a listed model name. The second installable builder is absent from
    // the expected order because it has no rules for RFQN.
    const auto& r = Build({"RFQN", "Kovra H10 Copier-Printer"});
    std::vector<std::string> family;
    for (const std::string& run : Runs(r)) {
        // The tray builders carry the product id instead of the family name, as in
        // AddRFQNConstraintsTray, so they need the second test.
        if (run.find("Vonta") != std::string::npos || run.find("ConstraintsTray") != std::string::npos)
            family.push_back(run);
    }
    // A builder appears twice where another one hands over its rules in between: the installable
    // builders run between rules 40 and 41 of set 2, and the job-ticket rule comes after rule 4 of
    // set 4.
    const std::vector<std::string> expected{
        "AddVontaControllerConstraints1",
        "AddVontaControllerConstraints2",  // rules 2, 3, 37, 39, 40
        "AddVontaControllerConstraintsInstallableOpt1",
        "AddVontaControllerConstraintsInstallableOpt3",
        "AddVontaControllerConstraints2",  // rules 41 to 46
        "AddVontaControllerConstraintsOutputDestination",
        "AddRFQNConstraintsTray",
        "AddVontaControllerConstraintsHalfToneRFQN",
        "AddVontaControllerConstraintsFinishing1",
        "AddVontaControllerConstraintsFinishing2",
        "AddVontaControllerConstraints3",
        "AddVontaControllerConstraints4",
        "AddVontaKPIFConstraints",
        "AddVontaControllerConstraints4",
    };
    EXPECT_EQ(family, expected);
    EXPECT_EQ(Rules(r, "AddVontaControllerConstraints2"), Cat({{2, 3, 37, 39, 40}, Span(41, 46)}));
    EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsInstallableOpt3"), Span(4, 19));
    EXPECT_EQ(Rules(r, "AddVontaControllerConstraintsHalfToneRFQN"), Span(1, 9));
    EXPECT_EQ(Rules(r, "AddVontaControllerConstraints3"), Cat({{6}, Span(13, 18)}));
    // The family's builders open no tracing context of their own.
    size_t depth = 0;
    // The first entry of the family sets the depth that all its later entries must share. A
    // builder that opened a context of its own would hand over its rules at a greater depth.
    bool first = true;
    for (const auto& e : r.Entries()) {
        if (e.builder.find("Vonta") == std::string::npos && e.builder.find("ConstraintsTray") == std::string::npos)
            continue;
        if (first)
            depth = e.contextDepth;
        first = false;
        EXPECT_EQ(e.contextDepth, depth) << e.builder << " rule " << e.rule;
    }
}

// An allocation failure at a rule of set 2 leaves the builders: the rules
// handed over before it stay, none after it is built, and the thread's
// context stack is as it was.
TEST_F(VontaModelTest, AFailureAtARuleOfSetTwoLeavesTheEarlierRules)
{
    const VontaPrinter printer{"RVEB"};
    // Run for its side effect: it leaves the fixture with the model that the failing second run
    // integrates into.
    Build(printer);
    // Makes the hand-over of rule 38 of set 2 fail. That rule lies behind the product's own rules
    // 8 and 9 and ahead of the installable builders, so there is something to keep and something
    // that must not be built.
    FailingReintegration again(*model, "DeviceInterface::AddVontaControllerConstraints2", 38);
    const std::unique_ptr<DeviceInterface> second = MakeDeviceInterface(printer);
    // Taken right before the call, so the check after it compares against the state the caller
    // had, whatever the depth was.
    const size_t depth = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    // Nothing on the way out turns the exception into another one or swallows it, so the caller of
    // IntegrateSourceData sees std::bad_alloc itself.
    EXPECT_THROW(second->IntegrateSourceData(again), std::bad_alloc);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), depth);
    // RVEB with another model: rules 2, 3, 8 and 9 went through; 38 failed.
    EXPECT_EQ(Rules(again.recorder, "AddVontaControllerConstraints2"), (std::vector<unsigned>{2, 3, 8, 9}));
    // Set 1 was complete before the failure: the 37 base rules plus 61 and 62, which RVEB gets
    // without a driver bit, make 39.
    EXPECT_EQ(Rules(again.recorder, "AddVontaControllerConstraints1").size(), kSet1PadPrinting.size() + 2);
    // RVEB would normally get rules 7 to 13 here. The builder is called only after rule 40 of set
    // 2, which the failure at 38 keeps from being reached.
    EXPECT_TRUE(Rules(again.recorder, "AddVontaControllerConstraintsInstallableOpt1").empty());
    EXPECT_TRUE(Rules(again.recorder, "AddVontaControllerConstraints3").empty());
}

} // namespace
