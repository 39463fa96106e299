// Which rules each printer of family E gets from the family entry, its
// dispatchers and the per-product builders, and in which order, through the
// device interface of a real data model: the rules are recorded with their
// builder and rule number as the builders hand them over.

#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace vontatest;

namespace {

VontaPrinter Halvorine(const char* id, const char* model = "Test Model")
{
    VontaPrinter p{id, model};
    p.family = "Y";
    return p;
}

const char* const kEntry = "AddHalvorineConstraints";
const char* const kInstallable = "AddHalvorineControllerConstraintsInstallableOpt";
const char* const kBidirectional = "AddEnvelopeSizeTypeConstraintsBidirectional";
const char* const kUnidirectional = "AddEnvelopeSizeTypeConstraintsUnidirectionalUsability";

// The builders of this share of the family with their rules (the HWIF
// output destination for a model without rules of its own).
const std::map<std::string, std::vector<unsigned>> kBuilders = {
    {"AddHAKVConstraintsInstallableOpt", Span(1, 9)},     {"AddHAKVConstraintsTray", Span(1, 7)},
    {"AddHAKVConstraintsOutputDestination", Span(1, 19)}, {"AddHAKVConstraintsFinishing", Span(1, 18)},
    {"AddHBSAConstraintsOutputDestination", Span(1, 32)}, {"AddHGYBConstraintsInstallableOpt", Span(1, 5)},
    {"AddHGYBConstraintsTray", Span(1, 9)},               {"AddHGYBConstraintsOutputDestination", Span(1, 9)},
    {"AddHGYBConstraintsFinishing", Span(1, 8)},          {"AddHFQFConstraintsInstallableOpt", Span(1, 3)},
    {"AddHFQFConstraintsOutputDestination", Span(1, 6)},  {"AddHFQFConstraintsFinishing", Span(1, 2)},
    {"AddHNQAConstraintsInstallableOpt", Span(1, 5)},     {"AddHNQAConstraintsFinishing", Span(1, 1)},
    {"AddHGEFConstraintsTray", Span(1, 7)},               {"AddHGEFConstraintsOutputDestination", Span(1, 11)},
    {"AddHGEFConstraintsFinishing", Span(1, 21)},         {"AddHWIFConstraintsTray", Span(1, 27)},
    {"AddHWIFConstraintsOutputDestination", Cat({Span(1, 20), {25}})},
};

// The family's builders that every product runs, around the dispatchers.
const char* const kAdvanced = "AddHalvorineControllerConstraintsAdvanced";
const char* const kColorOptions = "AddHalvorineColorOptionsConstraints";
const char* const kResolution = "AddHalvorineControllerConstraintsResolution";

// A per-product builder's name: "AddHAKVConstraintsTray".
std::string Builder(const char* product, const char* area)
{
    return std::string("Add") + product + "Constraints" + area;
}

// Per product: the entry's own rules in hand-over order, whether the
// bidirectional envelope rules run, and the product whose builder each
// dispatcher calls (installable options, tray, output destination,
// finishing; null: none).
struct ProductCase {
    const char* id;
    std::vector<unsigned> entry;
    bool bidirectional;
    const char* areas[4];
};

const char* const kAreas[4] = {"InstallableOpt", "Tray", "OutputDestination", "Finishing"};

const std::vector<unsigned> kOther = Cat({Span(1, 6), Span(13, 16), {19, 29, 30}});
const std::vector<unsigned> kTrayGroup = Cat({Span(1, 6), Span(13, 19), {29, 30}});
const std::vector<unsigned> kFull = Cat({Span(1, 6), Span(13, 19), Span(21, 30)});

const ProductCase kProducts[] = {
    {"HJLG", Cat({Span(1, 7), {10, 11}, Span(13, 16), {19, 29, 30}}), false, {nullptr, "HJLG", "HJLG", "HJLG"}},
    {"JLGH", Cat({Span(1, 7), Span(13, 16), {19, 29, 30}}), false, {nullptr, "HJLG", "HJLG", "HJLG"}},
    {"PO04", kOther, false, {"PO04", "PO04", "PO04", "PO04"}},
    {"HWYM", Cat({Span(1, 6), {10, 11}, Span(13, 16), {19, 29, 30}}), true, {"HWYM", "HWYM", "HWYM", "HWYM"}},
    {"HJLK", Cat({Span(1, 6), Span(13, 19), {28, 29, 30}}), true, {"HJLK", "HJLK", "HJLK", "HJLK"}},
    {"HGYB", kFull, true, {"HGYB", "HGYB", "HGYB", "HGYB"}},
    {"HOQD", kFull, true, {"HOQD", "HOQD", "HOQD", "HOQD"}},
    {"HBSA", kFull, true, {"HBSA", "HBSA", "HBSA", "HBSA"}},
    {"HAKV", Cat({Span(1, 6), Span(13, 19), Span(21, 27), {29, 30}}), true, {"HAKV", "HAKV", "HAKV", "HAKV"}},
    {"HGEF", Cat({Span(1, 6), Span(12, 19), {29, 30}}), false, {nullptr, "HGEF", "HGEF", "HGEF"}},
    {"HFQF", Cat({Span(1, 6), Span(12, 19), Span(21, 30)}), true, {"HFQF", "HFQF", "HFQF", "HFQF"}},
    {"HNYK", Cat({Span(1, 6), Span(12, 19), {29, 30}}), true, {"HFQF", "HFQF", "HFQF", "HFQF"}},
    {"HNQA", Cat({Span(1, 6), Span(12, 19), {29, 30}}), true, {"HNQA", nullptr, nullptr, "HNQA"}},
    {"SIWW", kTrayGroup, false, {"SIWW", nullptr, nullptr, "SIWW"}},
    {"HWIF", Cat({Span(1, 6), {8, 9}, Span(13, 30)}), true, {nullptr, "HWIF", "HWIF", nullptr}},
    {"hwif", kOther, false, {}},  // ids are compared exactly
    {"XYZ1", kOther, false, {}},
};

class HalvorineModelTest : public VontaModelTest {
protected:
    // The runs of the builders named, in hand-over order.
    static std::vector<std::string> RunsOf(const RuleSets::RecordingIntegrator& r, const std::set<std::string>& names)
    {
        std::vector<std::string> out;
        for (const std::string& run : Runs(r)) {
            if (names.count(run) && (out.empty() || out.back() != run))
                out.push_back(run);
        }
        return out;
    }
};

// Every id: the entry's rules, and every builder of the entry's steps and
// the dispatchers' tables in the entry's order: its first rules, the
// advanced and colour-option builders, its id rules, the envelope rules, the
// installable-option builder, the dispatcher's own four rules, the
// resolution builder, the tray, output-destination and finishing builders,
// then the rest of the entry's rules. A builder that hands over no rules
// at all (for any product) cannot be seen and is left out of the order.
TEST_F(HalvorineModelTest, EachHalvorineProductGetsItsRulesAndBuildersInOrder)
{
    std::set<std::string> names{kEntry, kInstallable, kBidirectional, kUnidirectional, kAdvanced, kColorOptions,
                                kResolution};
    for (const ProductCase& c : kProducts)
        for (size_t a = 0; a < 4; ++a)
            if (c.areas[a])
                names.insert(Builder(c.areas[a], kAreas[a]));
    // Per builder, the products it ran for.
    std::map<std::string, std::set<std::string>> ranFor;
    for (const ProductCase& c : kProducts) {
        SCOPED_TRACE(c.id);
        const auto& r = Build(Halvorine(c.id));
        EXPECT_EQ(Rules(r, kEntry), c.entry);
        EXPECT_EQ(Rules(r, kInstallable), Span(1, 4));
        EXPECT_EQ(r.Count(std::string("DeviceInterface::") + kBidirectional) != 0, c.bidirectional);
        EXPECT_EQ(r.Count(std::string("DeviceInterface::") + kUnidirectional) != 0, !c.bidirectional);
        // The entry's rules 7 to 12 follow the advanced and colour-option builders.
        const bool idRules = std::any_of(c.entry.begin(), c.entry.end(), [](unsigned n) { return n >= 7 && n <= 12; });
        std::vector<std::string> order{kEntry, kAdvanced, kColorOptions};
        if (idRules)
            order.push_back(kEntry);
        order.push_back(c.bidirectional ? kBidirectional : kUnidirectional);
        auto area = [&](size_t a) {
            if (c.areas[a])
                order.push_back(Builder(c.areas[a], kAreas[a]));
        };
        area(0);
        order.push_back(kInstallable);
        order.push_back(kResolution);
        area(1);
        area(2);
        area(3);
        order.push_back(kEntry);
        std::vector<std::string> expected;
        for (const std::string& name : order) {
            if (r.Count("DeviceInterface::" + name) != 0 && (expected.empty() || expected.back() != name))
                expected.push_back(name);
        }
        EXPECT_EQ(RunsOf(r, names), expected);
        for (const std::string& name : names)
            if (r.Count("DeviceInterface::" + name) != 0)
                ranFor[name].insert(c.id);
        for (const auto& [name, rules] : kBuilders) {
            if (r.Count("DeviceInterface::" + name) != 0) {
                EXPECT_EQ(Rules(r, name.c_str()), rules) << name;
            }
        }
    }
    // Each per-product builder that hands over rules runs for exactly the
    // products the dispatchers' tables give it; every builder of this share
    // hands over rules.
    for (const std::string& name : names) {
        std::set<std::string> expected;
        for (const ProductCase& c : kProducts)
            for (size_t a = 0; a < 4; ++a)
                if (c.areas[a] && Builder(c.areas[a], kAreas[a]) == name)
                    expected.insert(c.id);
        if (expected.empty())
            continue;
        if (kBuilders.count(name) || ranFor.count(name)) {
            EXPECT_EQ(ranFor[name], expected) << name;
        }
    }
}

// The HWIF output destination adds its model rules by exact model name.
TEST_F(HalvorineModelTest, HwifOutputDestinationRulesByModelName)
{
    const struct {
        const char* model;
        std::vector<unsigned> rules;
    } cases[] = {
        {"Kovra Pendrovane 0614", Cat({Span(1, 21), {25}})},
        {"Kovra Pendrovane 0620", Cat({Span(1, 20), {22, 25}})},
        {"Kovra Pendrovane 0630", Cat({Span(1, 20), {22, 25}})},
        {"Kovra Pendrovane 0650", Cat({Span(1, 20), {23, 24, 25}})},
        {"Kovra Pendrovane 06500", Cat({Span(1, 20), {25}})},
        {"kovra pendrovane 0614", Cat({Span(1, 20), {25}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(Rules(Build(Halvorine("HWIF", c.model)), "AddHWIFConstraintsOutputDestination"), c.rules);
    }
}

// Each rule's depth on the thread's context stack, in hand-over order;
// every rule is handed over under its builder's context of the family's
// number.
std::vector<size_t> Depths(const RuleSets::RecordingIntegrator& r, const std::string& builder)
{
    std::vector<size_t> depths;
    for (const auto& e : r.Entries()) {
        if (e.builder != "DeviceInterface::" + builder)
            continue;
        EXPECT_EQ(e.contextMethod, e.builder) << e.rule;
        EXPECT_EQ(e.contextId, CECIE_ADD_DI_HALV_CONSTRAINTS) << e.rule;
        depths.push_back(e.contextDepth);
    }
    return depths;
}

// The depths above the given one: 0 for a rule directly in a context at
// that depth.
std::vector<size_t> Relative(std::vector<size_t> depths, size_t outer)
{
    for (size_t& d : depths)
        d -= outer;
    return depths;
}

TEST_F(HalvorineModelTest, HalvorineBuildersNestTheirContextsAsGiven)
{
    const size_t base = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    {
        const auto& r = Build(Halvorine("HWIF", "Kovra Pendrovane 0650"));
        // The entry: outer context at base + 1, its base context above it.
        const std::vector<size_t> entry = Relative(Depths(r, kEntry), base + 1);
        const std::vector<size_t> expectedEntry{1, 2, 2, 2, 2, 2, 2, 4,  // rules 1-6, 8, 9
                                                2, 3, 3, 2,              // 13, 14, 15, 16
                                                2, 2, 2, 1,              // 17, 18, 19, 20
                                                2, 2, 2, 2, 2, 2, 2,     // 21-27
                                                2, 1, 1};                // 28, 29, 30
        EXPECT_EQ(entry, expectedEntry);
        // The tray dispatcher opens no context: the HWIF builders' own
        // contexts sit right above the entry's base context.
        const std::vector<size_t> tray = Relative(Depths(r, "AddHWIFConstraintsTray"), base + 3);
        std::vector<size_t> expectedTray(27, 0);
        expectedTray[5] = 1;
        for (size_t n = 16; n <= 27; ++n)
            expectedTray[n - 1] = 2;
        EXPECT_EQ(tray, expectedTray);
        const std::vector<size_t> output = Relative(Depths(r, "AddHWIFConstraintsOutputDestination"), base + 3);
        EXPECT_EQ(output, (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}));
    }
    {
        const auto& r = Build(Halvorine("HBSA"));
        std::vector<size_t> expected(32, 2);
        for (size_t n = 0; n < 4; ++n)
            expected[n] = 1;
        EXPECT_EQ(Relative(Depths(r, "AddHBSAConstraintsOutputDestination"), base + 3), expected);
        // The installable-option dispatcher's own rules: 1 alone, 2-4 together.
        EXPECT_EQ(Relative(Depths(r, kInstallable), base + 3), (std::vector<size_t>{1, 1, 1, 1}));
    }
    {
        const auto& r = Build(Halvorine("HJLG"));
        // Rule 10 two contexts deep inside the entry's step context, rule 11 three.
        EXPECT_EQ(Relative(Depths(r, kEntry), base + 1),
                  (std::vector<size_t>{1, 2, 2, 2, 2, 2, 2, 4, 5, 2, 3, 3, 2, 2, 1, 1}));
    }
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), base);
}

// An allocation failure in a builder of the entry's dispatch steps leaves the
// entry: the rules handed over before it stay, the entry's later rules are
// not built, and the thread's context stack is as it was.
TEST_F(HalvorineModelTest, AFailureInADispatchedBuilderLeavesTheEarlierHalvorineRules)
{
    const VontaPrinter printer = Halvorine("HAKV");
    Build(printer);
    FailingReintegration again(*model, "DeviceInterface::AddHAKVConstraintsOutputDestination", 4);
    const std::unique_ptr<DeviceInterface> second = MakeDeviceInterface(printer);
    const size_t depth = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    EXPECT_THROW(second->IntegrateSourceData(again), std::bad_alloc);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), depth);
    EXPECT_EQ(Rules(again.recorder, kEntry), Span(1, 6));
    EXPECT_EQ(Rules(again.recorder, kInstallable), Span(1, 4));
    EXPECT_EQ(Rules(again.recorder, "AddHAKVConstraintsTray"), Span(1, 7));
    EXPECT_EQ(Rules(again.recorder, "AddHAKVConstraintsOutputDestination"), Span(1, 3));
    EXPECT_TRUE(Rules(again.recorder, "AddHAKVConstraintsFinishing").empty());
}

// The interfaces of a second integration that note which builder (the
// innermost method on the thread's context stack) asks for which handler.
class HandlerLog : public Reintegration {
public:
    using Reintegration::Reintegration;
    std::vector<std::string> asked;
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler() override
    {
        Note("range");
        return Reintegration::GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler() override
    {
        Note("type");
        return Reintegration::GetMediaSizeTypeConditionHandler();
    }
    TrayMediaTypeHandler& GetTrayMediaTypeHandler() override
    {
        Note("tray");
        return Reintegration::GetTrayMediaTypeHandler();
    }

private:
    void Note(const char* kind)
    {
        const ConstraintExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        std::string method;
        for (size_t i = stack.GetSize(); i-- > 0 && method.empty();) {
            const auto* basic = dynamic_cast<const BasicConstraintExecutionContext*>(&stack.GetAt(i));
            if (basic && !basic->GetFunction().IsEmpty())
                method = basic->GetFunction().ToUtf8().substr(17);
        }
        if (method == kEntry || kBuilders.count(method) != 0)
            asked.push_back(method + ":" + kind);
    }
};

// Each builder asks for the handlers its rules need, once each and in its
// own order; the entry asks for the tray handler anew for rules 17 and 19.
TEST_F(HalvorineModelTest, BuildersAskForTheirHandlersInTheirOrder)
{
    const struct {
        const char* id;
        std::vector<std::string> asked;
    } cases[] = {
        {"HAKV",
         {"AddHAKVConstraintsTray:range", "AddHAKVConstraintsTray:type", "AddHAKVConstraintsOutputDestination:type",
          "AddHAKVConstraintsOutputDestination:range", "AddHAKVConstraintsFinishing:type",
          "AddHAKVConstraintsFinishing:range", "AddHalvorineConstraints:tray", "AddHalvorineConstraints:tray"}},
        {"HBSA",
         {"AddHBSAConstraintsOutputDestination:type", "AddHBSAConstraintsOutputDestination:range",
          "AddHalvorineConstraints:tray", "AddHalvorineConstraints:tray"}},
        {"HGYB",
         {"AddHGYBConstraintsTray:range", "AddHGYBConstraintsOutputDestination:range", "AddHGYBConstraintsFinishing:type",
          "AddHGYBConstraintsFinishing:range", "AddHalvorineConstraints:tray", "AddHalvorineConstraints:tray"}},
        {"HGEF", {"AddHGEFConstraintsFinishing:range", "AddHalvorineConstraints:tray", "AddHalvorineConstraints:tray"}},
        {"HWIF",
         {"AddHWIFConstraintsTray:range", "AddHWIFConstraintsTray:type", "AddHalvorineConstraints:tray",
          "AddHalvorineConstraints:tray"}},
        {"HNQA", {"AddHalvorineConstraints:tray", "AddHalvorineConstraints:tray"}},
        {"PO04", {"AddHalvorineConstraints:tray"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const VontaPrinter printer = Halvorine(c.id);
        Build(printer);
        HandlerLog again(*model);
        MakeDeviceInterface(printer)->IntegrateSourceData(again);
        EXPECT_EQ(again.asked, c.asked);
    }
}

} // namespace
