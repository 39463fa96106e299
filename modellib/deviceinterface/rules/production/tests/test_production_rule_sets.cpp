// Which rules each printer of the production family gets, in which order and
// inside which tracing contexts, through the device interface of a real data
// model: the rules are recorded with their builder and rule number as the
// builders hand them over.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include <algorithm>
#include <map>
#include <utility>

#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace vontatest;

namespace {

using List = std::vector<unsigned>;

// The production family's letter in the product mapping.
const char* const kLumtar = "O";

VontaPrinter Production(const char* id, const char* model = "Test Model")
{
    VontaPrinter p{id, model};
    p.family = kLumtar;
    return p;
}

List Sorted(List v)
{
    std::sort(v.begin(), v.end());
    return v;
}
List Without(List v, const List& gone)
{
    for (unsigned g : gone)
        v.erase(std::remove(v.begin(), v.end(), g), v.end());
    return v;
}

// What every printer gets of sets 1 and 2 and of the halftones.
const List kSet1Base = Cat({Span(1, 35), Span(37, 65)});
const List kSet2Base = Cat({{3}, Span(5, 16), Span(33, 36), {39}, Span(41, 49), {54, 55, 62, 65}});
const List kHalftoneBase = Cat({Span(1, 8), {32}});
const List kStep9 = Span(27, 32);

// Per printer: the rules beyond the base of set 1, set 2 (and those it
// loses) and the halftones; the output-destination rules; whether the FQNR
// builder runs; set 3's rules. Set 2 as on a printer whose media types
// include envelope (no R53).
struct ProductCase {
    const char* id;
    const char* model;
    List set1Extra;
    List set2Extra;
    List set2Lost;
    List halftoneExtra;
    List outputDestination;
    bool fqnr;
    List set3;
};

const char* const kOther = "Test Model";

const ProductCase kProducts[] = {
    {"XXXX", kOther, {}, {}, {}, {}, {1, 3}, false, {}},
    {"TNQF", kOther, {36, 66}, Cat({{23, 24}, kStep9, Span(56, 59)}), {}, {}, Cat({{1, 3}, Span(35, 41)}), false, {}},
    {"TNJH", kOther, {36, 66}, Cat({{19, 24}, kStep9}), {}, {}, {1, 3, 4, 42}, false, {}},
    {"FQNR", kOther, {66}, Cat({{26}, kStep9}), {33, 34}, {10, 28, 29, 30, 31}, {1, 3}, true, {}},
    {"FQNU", kOther, {66}, Cat({{26}, kStep9}), {33, 34}, {28, 29, 30, 31}, {1, 3}, true, {}},
    {"JID", kOther, {}, {40}, {}, {9}, Cat({{1, 2, 3}, Span(12, 34)}), false, {}},
    {"JDU", "Kovra Trimvale MMS04 CS", {}, {40}, {}, {9}, Cat({{1, 2, 3}, Span(12, 34)}), false, {}},
    {"ER5", kOther, {}, {}, {}, {}, {1, 3, 7, 8, 9}, false, {}},
    {"ER5", "Kovra Trimvale MMS04 CS", {}, {}, {}, {}, {1, 3, 7, 9, 10, 11}, false, {}},
    {"ER5U", "Kovra Gravineth 0444 Digital Press", {}, {}, {}, {}, {1, 3, 7, 9}, false, {}},
    {"XXXX", "Kovra Trimvale MMS04 CS", {}, {}, {}, {}, {1, 3, 10, 11}, false, {}},
    {"YST", "Kovra Gravineth 3737 Digital Color Press", {67, 68}, {1, 2}, {}, {}, {1, 3, 7, 8, 9}, false, {}},
    {"YST9", "Kovra Gravineth 0444 Digital Press", {67}, {63, 64}, {}, {}, {1, 3, 7, 9}, false, {}},
    {"YST9", "Kovra Gravineth 6444/6449/6464 Digital Press", {67}, {60, 61}, {}, {}, {1, 3, 7, 8, 9}, false, {}},
    {"FAVL", kOther, {66}, Cat({{17, 24}, kStep9, {37, 38}}), {}, {}, {1, 3, 4}, false, {}},
    {"FAVL", "Kovra 344", {66}, Cat({{17, 25}, kStep9, {50}}), {}, {}, {1, 3, 4}, false, {}},
    {"FAVL", "Kovra 98M/90M/924", {66}, Cat({{17, 24}, kStep9, {37, 38, 52}}), {}, {}, {1, 3, 4}, false, {}},
    {"FAVL", "Kovra 8779 EPS Print Server", {66}, Cat({{17, 25}, kStep9, {37, 38}}), {}, {}, {1, 3, 4}, false, {}},
    {"FAVU", "DK 344", {66}, Cat({{17, 24}, kStep9}), {}, {}, {1, 3, 4}, false, {}},
    {"FAVU", "Kovra 344", {66}, Cat({{17, 25}, kStep9, {37, 38}}), {}, {}, {1, 3, 4}, false, {}},
    {"QFGQ", "Kovra 334 Digital Color Press", {66}, Cat({{17, 24}, kStep9, {51}}), {}, {}, {1, 3, 5, 6}, false, {}},
    {"SKLB", kOther, {}, Cat({{17}, kStep9}), {33, 34}, {}, Cat({{1, 3}, Span(43, 56)}), false, {}},
    {"SQKF", kOther, {}, {20, 21, 22}, {}, {}, {1, 3}, false, {}},
    {"8774", kOther, {66}, Cat({{18, 24}, kStep9}), {}, Span(12, 16), {1, 3}, false, {}},
    {"AIVL", kOther, {}, {}, {}, {}, {1, 3}, false, {1, 2}},
    {"CZZ", "Kovra 7544 CF", {}, {}, {}, Cat({{11}, Span(17, 21)}), {1, 3}, false, {}},
    {"764S", "Kovra 810 CF", {}, {}, {}, {22, 23, 27}, {1, 3}, false, {}},
    {"JIDU", "Kovra Sorlevant 7404", {}, {40}, {}, {9, 25, 26}, Cat({{1, 2, 3}, Span(12, 34)}), false, {}},
    {"XXXX", "Kovra Sorlevant 044", {}, {}, {}, {24}, {1, 3}, false, {}},
    {"XXXX", "Kovra Sorlevant 604", {}, {}, {}, {26}, {1, 3}, false, {}},
    // Ids and model names compare exactly.
    {"tnqf", "kovra 344", {}, {}, {}, {}, {1, 3}, false, {}},
    {"aivl", "Kovra Sorlevant  7404", {}, {}, {}, {}, {1, 3}, false, {}},
};

// The printer supports media-col / media-type with these values.
void WithMediaTypes(SourceDataIntegratorInterfaces& integrator, std::initializer_list<int> values)
{
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    sat::SupportAtRoot(caps, {FEATURE_MEDIA_COL});
    caps.AddListOfFeaturesSupportedCapability(sat::Path({FEATURE_MEDIA_COL}), {FeatureId(FEATURE_MEDIA_TYPE)}, true);
    sat::Options(caps, sat::Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), values);
}

constexpr int kLabels = 6805, kEnvelope = 6806, kCardstock = 6822;

void WithEnvelope(SourceDataIntegratorInterfaces& integrator)
{
    WithMediaTypes(integrator, {kLabels, kEnvelope});
}

TEST_F(VontaModelTest, EachProductionPrinterGetsItsRulesFromEveryBuilder)
{
    for (const ProductCase& c : kProducts) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.model);
        const auto& r = Build(Production(c.id, c.model), WithEnvelope);
        EXPECT_EQ(Rules(r, "AddProductionConstraints1"), Sorted(Cat({kSet1Base, c.set1Extra})));
        EXPECT_EQ(Rules(r, "AddProductionConstraints2"), Without(Sorted(Cat({kSet2Base, c.set2Extra})), c.set2Lost));
        EXPECT_EQ(Rules(r, "AddProductionConstraintsHalftone"), Sorted(Cat({kHalftoneBase, c.halftoneExtra})));
        EXPECT_EQ(Rules(r, "AddProductionConstraintsOutputDestination"), c.outputDestination);
        EXPECT_EQ(Rules(r, "AddConstraintsOutputDestinationFQNR"), c.fqnr ? Span(1, 18) : List{});
        EXPECT_EQ(Rules(r, "AddProductionConstraints3"), c.set3);
    }
}

// R53 only where no supported media type is envelope, an empty list included.
TEST_F(VontaModelTest, BookletsOffEnvelopeSizesOnlyWithoutTheEnvelopeMediaType)
{
    const auto hasR53 = [](const RuleSets::RecordingIntegrator& r) {
        const List rules = Rules(r, "AddProductionConstraints2");
        return std::find(rules.begin(), rules.end(), 53u) != rules.end();
    };
    EXPECT_FALSE(hasR53(Build(Production("XXXX"), WithEnvelope)));
    EXPECT_TRUE(hasR53(Build(Production("XXXX"))));
    EXPECT_TRUE(hasR53(Build(Production("XXXX"), [](SourceDataIntegratorInterfaces& integrator) {
        WithMediaTypes(integrator, {kLabels, kCardstock});
    })));
    EXPECT_FALSE(hasR53(Build(Production("XXXX"), [](SourceDataIntegratorInterfaces& integrator) {
        WithMediaTypes(integrator, {kCardstock, kEnvelope});
    })));
    // Without it the unmatched printer has 32 rules of set 2, R53 between R49 and R54.
    const List rules = Rules(Build(Production("XXXX")), "AddProductionConstraints2");
    EXPECT_EQ(rules.size(), 32u);
    EXPECT_EQ(rules, Sorted(Cat({kSet2Base, {53}})));
}

// The family's builders in hand-over order: set 1 to rule 65, the output
// destinations (and FQNR's), set 1's last rules, set 2 with the halftones
// after its R3, set 3 last.
TEST_F(VontaModelTest, ProductionBuildersHandOverInTheirOrder)
{
    const auto familyRuns = [](const RuleSets::RecordingIntegrator& r) {
        std::vector<std::string> runs = Runs(r);
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                                  [](const std::string& b) { return b.find("Production") == std::string::npos &&
                                                                    b.find("FQNR") == std::string::npos; }),
                   runs.end());
        return runs;
    };
    EXPECT_EQ(familyRuns(Build(Production("FQNR"), WithEnvelope)),
              (std::vector<std::string>{"AddProductionConstraints1", "AddProductionConstraintsOutputDestination",
                                        "AddConstraintsOutputDestinationFQNR", "AddProductionConstraints1",
                                        "AddProductionConstraints2", "AddProductionConstraintsHalftone",
                                        "AddProductionConstraints2"}));
    EXPECT_EQ(familyRuns(Build(Production("AIVL"), WithEnvelope)),
              (std::vector<std::string>{"AddProductionConstraints1", "AddProductionConstraintsOutputDestination",
                                        "AddProductionConstraints2", "AddProductionConstraintsHalftone",
                                        "AddProductionConstraints2", "AddProductionConstraints3"}));
    const auto& yst = Build(Production("YST", "Kovra Gravineth 3737 Digital Color Press"), WithEnvelope);
    EXPECT_EQ(familyRuns(yst), (std::vector<std::string>{"AddProductionConstraints1",
                                                          "AddProductionConstraintsOutputDestination",
                                                          "AddProductionConstraints1", "AddProductionConstraints2",
                                                          "AddProductionConstraintsHalftone",
                                                          "AddProductionConstraints2"}));
    const List set1 = Rules(yst, "AddProductionConstraints1");
    EXPECT_EQ(List(set1.end() - 2, set1.end()), (List{67, 68}));
}

// The context depth of each rule handed over, by builder (without the
// class name) and rule number.
using Depths = std::map<std::pair<std::string, unsigned>, size_t>;
Depths DepthsOf(const RuleSets::RecordingIntegrator& r)
{
    Depths out;
    for (const auto& e : r.Entries())
        out[{e.builder.substr(e.builder.rfind(':') + 1), e.rule}] = e.contextDepth;
    return out;
}
size_t At(const Depths& d, const char* builder, unsigned rule)
{
    const auto found = d.find({builder, rule});
    EXPECT_NE(found, d.end()) << builder << " " << rule;
    return found == d.end() ? 0 : found->second;
}

// Every rule of the family is handed over under 31503, inside its own
// builder's context, as deep as the builder's groups put it; the stack is
// as it was afterwards.
TEST_F(VontaModelTest, ProductionRulesCarryTheirBuildersNestedContexts)
{
    const size_t before = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    const auto& r = Build(Production("TNQF"));
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), before);
    for (const auto& e : r.Entries()) {
        if (e.builder.find("Production") == std::string::npos && e.builder.find("FQNR") == std::string::npos)
            continue;
        EXPECT_EQ(e.contextId, CECIE_ADD_DI_LUMTAR_CONSTRAINTS) << e.builder << " " << e.rule;
        EXPECT_EQ(e.contextMethod, e.builder) << e.rule;
    }
    const Depths depth = DepthsOf(r);
    const size_t root = At(depth, "AddProductionConstraints1", 56);
    // Depth below set 1's own context, per rule.
    const struct {
        const char* builder;
        unsigned rule;
        size_t below;
    } expected[] = {
        {"AddProductionConstraints1", 1, 1},  {"AddProductionConstraints1", 9, 2},
        {"AddProductionConstraints1", 16, 3}, {"AddProductionConstraints1", 20, 3},
        {"AddProductionConstraints1", 33, 2}, {"AddProductionConstraints1", 36, 2},
        {"AddProductionConstraints1", 37, 1}, {"AddProductionConstraints1", 43, 2},
        {"AddProductionConstraints1", 66, 1}, {"AddProductionConstraintsOutputDestination", 1, 1},
        {"AddProductionConstraintsOutputDestination", 36, 3}, {"AddProductionConstraintsOutputDestination", 40, 1},
        {"AddProductionConstraintsOutputDestination", 41, 2}, {"AddProductionConstraints2", 3, 1},
        {"AddProductionConstraints2", 23, 2}, {"AddProductionConstraints2", 24, 1},
        {"AddProductionConstraints2", 33, 1}, {"AddProductionConstraints2", 34, 2},
        {"AddProductionConstraints2", 47, 1}, {"AddProductionConstraints2", 49, 2},
        {"AddProductionConstraints2", 53, 2}, {"AddProductionConstraints2", 57, 1},
        {"AddProductionConstraints2", 58, 2}, {"AddProductionConstraints2", 62, 0},
        {"AddProductionConstraintsHalftone", 1, 2}, {"AddProductionConstraintsHalftone", 32, 2},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(std::string(x.builder) + " " + std::to_string(x.rule));
        EXPECT_EQ(At(depth, x.builder, x.rule), root + x.below);
    }
    // The FQNR builder and the halftones of FQNR and FQNU: groups 1 and 8
    // one level deeper, rule 30 the one rule of step 6 in a context.
    const auto& fqnr = Build(Production("FQNR"), WithEnvelope);
    const Depths d = DepthsOf(fqnr);
    const size_t top = At(d, "AddProductionConstraints1", 56);
    EXPECT_EQ(At(d, "AddConstraintsOutputDestinationFQNR", 1), top + 3);
    EXPECT_EQ(At(d, "AddConstraintsOutputDestinationFQNR", 3), top + 2);
    EXPECT_EQ(At(d, "AddConstraintsOutputDestinationFQNR", 14), top + 3);
    EXPECT_EQ(At(d, "AddConstraintsOutputDestinationFQNR", 18), top + 2);
    const size_t halftone = At(d, "AddProductionConstraints2", 62) + 1;
    EXPECT_EQ(At(d, "AddProductionConstraintsHalftone", 10), halftone);
    EXPECT_EQ(At(d, "AddProductionConstraintsHalftone", 29), halftone);
    EXPECT_EQ(At(d, "AddProductionConstraintsHalftone", 30), halftone + 1);
    EXPECT_EQ(At(d, "AddProductionConstraintsHalftone", 31), halftone);
}

// An allocation failure at a rule of set 2 leaves the builders: the rules
// handed over before it stay, none after it is built, set 3 never runs, and
// the thread's context stack is as it was.
TEST_F(VontaModelTest, AFailureInSetTwoLeavesTheEarlierProductionRules)
{
    const VontaPrinter printer = Production("AIVL");
    Build(printer);
    FailingReintegration again(*model, "DeviceInterface::AddProductionConstraints2", 41);
    const std::unique_ptr<DeviceInterface> second = MakeDeviceInterface(printer);
    const size_t depth = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    EXPECT_THROW(second->IntegrateSourceData(again), std::bad_alloc);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), depth);
    EXPECT_EQ(Rules(again.recorder, "AddProductionConstraints1"), kSet1Base);
    EXPECT_EQ(Rules(again.recorder, "AddProductionConstraintsHalftone"), kHalftoneBase);
    EXPECT_EQ(Rules(again.recorder, "AddProductionConstraints2"), Cat({{3}, Span(5, 16), Span(33, 36), {39}}));
    EXPECT_TRUE(Rules(again.recorder, "AddProductionConstraints3").empty());
}

} // namespace
